// The progress page as the one-file conversion runs it (Save As, the
// recorder): the real converter, the page's controls read back while the batch
// runs, the outputs checked by ffprobe and decoded by sox.
#include "ConvertFixture.h"
#include "WindowPixels.h"

#include <commctrl.h>

#include "ConvertResource.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "SoxTool.h"
#include "WaveDisplay.h"
#include "wizard/WizardDlg.h"

namespace {


const char kTitle[] = "Transforming:";

// The wizard that ConvertFile runs, and its one page.
HWND Wizard()
{
    return FindOwnWindow(kTitle);
}

CWnd* Page()
{
    HWND page = ::FindWindowExA(Wizard(), nullptr, "#32770", nullptr);
    return page ? CWnd::FromHandle(page) : nullptr;
}

CWnd* WizardWnd()
{
    return CWnd::FromHandle(Wizard());
}

class ProgressPage : public ConvertTest {
protected:
    INT_PTR ConvertFile(const std::string& source, const std::string& target, const MediaFileInfo& format)
    {
        int result = 0;
        script.RunCall(
            [&] {
                result = KovaJobs().ConvertFile(kTitle, Path(source).c_str(), Path(target).c_str(), &format, nullptr);
                return static_cast<INT_PTR>(result);
            },
            [] { ::PostMessageA(Wizard(), WM_COMMAND, IDCANCEL, 0); }, 60000);
        return result;
    }

    static bool PageUp() { return Wizard() && Page() && ::IsWindowVisible(Wizard()); }
    static bool EndEnabled() { return ::IsWindowEnabled(::GetDlgItem(Wizard(), IDOK)) != FALSE; }
};

TEST_F(ProgressPage, AOneFileConversionRunsToTheEndAndReportsIt)
{
    MakeSource("one.wav", 2.0);
    MediaFileInfo format;
    KovaPlayers().Engine()->GetMediaFileInfo(Path("one.wav").c_str(), &format);
    format.SetFormatName("mp3");
    CWaveDisplay display;
    kova::appfixture::SetWaveDisplay(&display);
    script.Wait("the page is up", PageUp);
    script.Do("the batch runs with the way out closed", [&] {
        CWnd* page = Page();
        // The visualiser draws a line; a click on it goes on to bars, then off.
        EXPECT_EQ(CWaveDisplay::kModeLine, display.GetMode());
        for (int mode : {CWaveDisplay::kModeBars, CWaveDisplay::kModeOff}) {
            page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROG_WAVE, STN_CLICKED),
                              reinterpret_cast<LPARAM>(Item(page, IDC_PROG_WAVE)));
            EXPECT_EQ(mode, display.GetMode());
        }
        // Save As and the recorder show no names.
        EXPECT_FALSE(Shown(page, IDC_PROG_FROM));
        EXPECT_FALSE(Shown(page, IDC_PROG_SOURCE));
        EXPECT_FALSE(Shown(page, IDC_PROG_TARGET));
        EXPECT_FALSE(Shown(page, IDC_PROG_COUNTER));
        EXPECT_EQ("Pause", Text(page, IDC_PROG_PAUSE));
        // The way out is closed exactly while the batch runs, which Pause
        // shows: on a loaded machine the batch may have ended before this
        // step, and then the way out is open again.
        EXPECT_NE(Enabled(page, IDC_PROG_PAUSE), Enabled(WizardWnd(), IDCANCEL));
    });
    script.Wait("the batch ends", EndEnabled);
    script.Do("the page shows the end, End closes", [] {
        CWnd* page = Page();
        EXPECT_FALSE(Enabled(page, IDC_PROG_PAUSE));
        EXPECT_TRUE(Enabled(WizardWnd(), IDCANCEL));
        EXPECT_EQ(0, KovaJobs().ConvertState());
        HWND bar = Item(page, IDC_PROG_BAR);
        int top = static_cast<int>(::SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
        EXPECT_EQ(top, static_cast<int>(::SendMessageA(bar, PBM_GETPOS, 0, 0)));
        EXPECT_EQ("(1/1)", Text(page, IDC_PROG_COUNTER));
        Click(WizardWnd(), IDOK);
    });
    EXPECT_EQ(0, ConvertFile("one.wav", "one.mp3", format));
    // The converter lets go of the visualiser before it goes.
    EXPECT_TRUE(kova::appfixture::WaitForConverter(10000));
    kova::appfixture::SetWaveDisplay(nullptr);
    EXPECT_EQ("mp3", Probe("one.mp3", "codec_name"));
    EXPECT_EQ("44100", Probe("one.mp3", "sample_rate"));
    EXPECT_NEAR(2.0, Seconds("one.mp3"), 0.1);
}

// Pause gives End (a paused batch can be ended); Continue takes it back.
TEST_F(ProgressPage, PauseAndContinueTurnTheLabelTheStateAndTheWayOut)
{
    MakeSource("long.wav", 120.0);
    MediaFileInfo format;
    KovaPlayers().Engine()->GetMediaFileInfo(Path("long.wav").c_str(), &format);
    format.SetFormatName("mp3");
    script.Wait("the page is up", PageUp);
    script.Do("Pause", [] {
        EXPECT_EQ(1, KovaJobs().ConvertState());
        Click(Page(), IDC_PROG_PAUSE);
        EXPECT_EQ("Continue", Text(Page(), IDC_PROG_PAUSE));
        EXPECT_EQ(2, KovaJobs().ConvertState());
        EXPECT_TRUE(EndEnabled());
    });
    script.Wait("the converter pauses",
                [this] { return engine->GetPlayState(KovaPlayers().Converter()) == kStatePaused; });
    script.Do("Continue", [] {
        Click(Page(), IDC_PROG_PAUSE);
        EXPECT_EQ("Pause", Text(Page(), IDC_PROG_PAUSE));
        EXPECT_EQ(1, KovaJobs().ConvertState());
        EXPECT_FALSE(EndEnabled());
    });
    script.Wait("the converter plays again",
                [this] { return engine->GetPlayState(KovaPlayers().Converter()) != kStatePaused; });
    script.Do("Pause again, then End", [] {
        Click(Page(), IDC_PROG_PAUSE);
        ASSERT_TRUE(EndEnabled());
        Click(WizardWnd(), IDOK);
    });
    // Ended before the batch did: not a finished conversion.
    EXPECT_EQ(-1, ConvertFile("long.wav", "long.mp3", format));
    EXPECT_EQ(0, KovaJobs().ConvertState());
}

// A batch that an item's failure ended is over but not done: the page says
// so, and its caller (Save As, Info) keeps nothing of it. It was reported
// done, and Save As put a one-byte file in place of the user's.
TEST_F(ProgressPage, ABatchAFailureEndedIsNotDone)
{
    MakeSource("one.wav", 0.5);
    struct Case {
        const char* source;
        const char* target;
        const char* type;
    } cases[] = {
        {"one.wav", "layer2.mp2", "mp2"},    // a type the encoder does not make: its output does not start
        {"missing.wav", "none.wav", "wav"},  // a source that does not open
    };
    // Each case runs the same steps from the first.
    script.Wait("the page is up", PageUp);
    script.Wait("the batch ends", EndEnabled);
    script.Do("the page says that it failed", [] {
        EXPECT_EQ("Convert error!", Text(Page(), IDC_PROG_STATUS));
        Click(WizardWnd(), IDOK);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        MediaFileInfo format;
        format.SetFormatName(c.type);
        EXPECT_EQ(-1, ConvertFile(c.source, c.target, format));
        EXPECT_FALSE(Exists(c.target));
        TakeBoxes();
    }
}

TEST_F(ProgressPage, ABatchThatCannotStartSaysSoAndGivesCancelBack)
{
    MakeSource("one.wav", 0.5);
    MediaFileInfo format;
    format.SetFormatName("wav");
    Player* converter = KovaPlayers().Converter();
    kova::appfixture::SetConverter(nullptr);
    script.Wait("the page is up", PageUp);
    script.Do("the error shows", [] {
        CWnd* page = Page();
        EXPECT_EQ("Convert error!", Text(page, IDC_PROG_STATUS));
        EXPECT_FALSE(Enabled(page, IDC_PROG_PAUSE));
        EXPECT_TRUE(Enabled(WizardWnd(), IDCANCEL));
        EXPECT_FALSE(EndEnabled());
        Click(WizardWnd(), IDCANCEL);
    });
    EXPECT_EQ(-1, ConvertFile("one.wav", "none.wav", format));
    kova::appfixture::SetConverter(converter);
    EXPECT_FALSE(Exists("none.wav"));
}

}  // namespace

namespace {

// The rightmost pixel column of the control's client area that holds ink
// (dark pixels) as the control paints itself, or -1; width gets the area's.
int LastInkColumn(HWND control, int& width)
{
    WindowPixels printed(control, WindowPixels::Printed);
    width = printed.Width();
    int last = -1;
    for (int y = 0; y < printed.Height(); ++y)
        for (int x = last + 1; x < printed.Width(); ++x) {
            COLORREF c = printed.At(x, y);
            if (GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60)
                last = x;
        }
    return last;
}

}  // namespace

// The elapsed time is drawn whole: its last digit was cut at the control's
// edge ("00:00:0(").
TEST_F(ProgressPage, TheElapsedTimeIsDrawnWhole)
{
    MakeSource("short.wav", 1.0);
    MediaFileInfo format;
    KovaPlayers().Engine()->GetMediaFileInfo(Path("short.wav").c_str(), &format);
    format.SetFormatName("wav");
    script.Wait("the batch ends", [] { return PageUp() && EndEnabled(); });
    script.Do("the time is drawn, End closes", [] {
        HWND time = Item(Page(), IDC_PROG_ELAPSED);
        for (const char* text : {"00:00:00", "00:00:03", "12:59:58"}) {
            SCOPED_TRACE(text);
            ::SetWindowTextA(time, text);
            int width = 0;
            int last = LastInkColumn(time, width);
            EXPECT_GT(last, 0);
            EXPECT_LT(last, width - 1);
        }
        Click(WizardWnd(), IDOK);
    });
    EXPECT_EQ(0, ConvertFile("short.wav", "short-out.wav", format));
    EXPECT_TRUE(kova::appfixture::WaitForConverter(10000));
}
