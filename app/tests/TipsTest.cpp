// The tip of the day over a tips file of the scratch language folder, and the
// credits scroller driven tick by tick (WM_TIMER 150 sent directly, its own
// timer stopped) with its pixels read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <shlwapi.h>

#include <string>
#include <vector>

#include "ModalScript.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "audrel.h"
#include "tips/CreditsDlg.h"
#include "tips/TipDlg.h"

namespace {

// gtest builds a new fixture object for each case, so folder_ and lang_ start fresh. Everything
// outside the object, namely the registry key, theApp and the recorded message boxes, has to be
// reset by hand in SetUp and TearDown.
class TipsTest : public ::testing::Test {
protected:
    // The order matters: nls.ini must be on disk before Init reads the folder, and SetLang needs
    // the language that Init found. A failed ASSERT ends SetUp and gtest then skips the case's
    // body, but TearDown still runs.
    void SetUp() override
    {
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
        // The case's own folder: a tips file another case wrote is no file here.
        folder_ = CaseFolder("tips-app");
        ::CreateDirectoryA((folder_ + "\\nls").c_str(), nullptr);
        ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\nls.ini", "en,English\r\n"));
        ASSERT_EQ(0, lang_.Init(folder_.c_str()));
        ASSERT_EQ(0, lang_.SetLang("en"));
        theApp.m_pLang = &lang_;
        kova::testing::ClearMessageBoxes();
    }
    void TearDown() override
    {
        // theApp outlives the fixture and holds only a pointer to lang_, so the pointer goes
        // before lang_ is destroyed.
        theApp.m_pLang = nullptr;
        RemoveScratchTree(folder_);
    }

    // The extension is the language chosen in SetUp; with another SetLang the dialog would look
    // for another file.
    std::string TipsPath() { return folder_ + "\\nls\\tips.en"; }

    // Writes the tips file with a modification time of its own, so that a
    // rewrite within the same second still counts as a change.
    void WriteTips(const std::string& text, int stamp)
    {
        ASSERT_TRUE(kova::testing::WriteFile(TipsPath(), text));
        // FILE_WRITE_ATTRIBUTES is all the access SetFileTime needs, and the text just written is
        // left alone.
        HANDLE file = ::CreateFileA(TipsPath().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        SYSTEMTIME when = {2020, 1, 0, 1, 12, 0, 0, 0};
        // The stamp becomes the minute, so it must stay within 0 to 59: stamps 1 and 2 give 12:01
        // and 12:02 of the same day. Two writes that should count as different files need
        // different stamps.
        when.wMinute = static_cast<WORD>(stamp);
        FILETIME time;
        ::SystemTimeToFileTime(&when, &time);
        ::SetFileTime(file, nullptr, nullptr, &time);
        ::CloseHandle(file);
    }

    std::string folder_;
    CLang lang_;
};

// What the dialog holds for one tip, as plain values that one EXPECT_EQ can compare. The cases
// fill it by position, so the order of the fields matters.
struct TipSeen {
    std::string tip;
    std::string header;
    std::string footer;
    int context;
    bool operator==(const TipSeen& o) const
    {
        return tip == o.tip && header == o.header && footer == o.footer && context == o.context;
    }
};

// Lets gtest print the four fields when a comparison fails, instead of the object's raw bytes.
std::ostream& operator<<(std::ostream& out, const TipSeen& t)
{
    return out << "{" << t.tip << "|" << t.header << "|" << t.footer << "|" << t.context << "}";
}

// Copies the strings out of the dialog, so a result stays valid after NextTip has replaced the
// members.
TipSeen Seen(const CTipDlg& tip)
{
    return {static_cast<LPCSTR>(tip.m_strTip), static_cast<LPCSTR>(tip.m_strHeader),
            static_cast<LPCSTR>(tip.m_strFooter), tip.m_nHelpContext};
}

TEST_F(TipsTest, LinesAreSkippedSplitAndReadRoundTheFile)
{
    WriteTips("; comments, blanks and lines that begin with a TAB are no tips\r\n"
              "\r\n"
              " an indented line\r\n"
              "\tafter a TAB\r\n"
              "Plain tip\r\n"
              "With header\tHeader one\r\n"
              "All fields\tHeader two\tFooter two\t42\r\n"
              "Empty header\t\tFooter three\r\n"
              "Last line without a line end",
              1);
    // Five of the nine lines are tips; the last two entries repeat the first two to prove the
    // wrap. An empty header field falls back to the default header just as a missing one does.
    const TipSeen expected[] = {
        {"Plain tip", "Did you know?", "", 0},
        {"With header", "Header one", "", 0},
        {"All fields", "Header two", "Footer two", 42},
        {"Empty header", "Did you know?", "Footer three", 0},
        {"Last line without a line end", "Did you know?", "", 0},
        // Round the end to the first tip again.
        {"Plain tip", "Did you know?", "", 0},
        {"With header", "Header one", "", 0},
    };
    // The constructor already reads the first tip, so expected[0] is checked before NextTip is
    // called at all.
    CTipDlg tip;
    ASSERT_TRUE(tip.HasFile());
    EXPECT_EQ(expected[0], Seen(tip));
    // Seven entries mean six calls, call i giving entry i; the fifth call passes the end of the
    // file and returns to "Plain tip".
    for (size_t i = 1; i < sizeof expected / sizeof expected[0]; ++i) {
        EXPECT_TRUE(tip.NextTip());
        EXPECT_EQ(expected[i], Seen(tip)) << i;
    }
}

// The tips Kova.exe ships: every line that is no comment is one tip, shown in
// turn with the default header and no help context (no help file ships to
// open one), and the file reads round to its first tip again.
TEST_F(TipsTest, TheShippedTipsAreReadOneByOne)
{
    const std::string text = kova::testing::ReadFile(KOVA_SHIPPED_TIPS);
    ASSERT_FALSE(text.empty());
    // The shipped text goes into the scratch language folder because that is where the dialog
    // looks.
    WriteTips(text, 1);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        // A last line without '\n' gives npos; the line then runs to the end of the text, and at
        // is set to the size to end the loop.
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The same rules as the dialog's: a line that is empty or begins with ';', a space or a
        // TAB is no tip. Tips are kept whole, so a shipped line with a TAB further on would fail
        // below, where the dialog splits it.
        if (!line.empty() && line[0] != ';' && line[0] != ' ' && line[0] != '\t')
            lines.push_back(line);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    // Keeps the loop below from passing on a file with hardly a tip in it.
    ASSERT_GE(lines.size(), 10u);

    CTipDlg tip;
    ASSERT_TRUE(tip.HasTips());
    // The bound is <= on purpose: with 10 lines, pass 10 expects lines[0] again and so checks the
    // wrap.
    for (size_t i = 0; i <= lines.size(); ++i) {
        const std::string& want = lines[i % lines.size()];
        EXPECT_LT(want.size(), 1000u);
        EXPECT_EQ((TipSeen{want, "Did you know?", "", 0}), Seen(tip)) << i;
        EXPECT_TRUE(tip.NextTip());
    }
}

TEST_F(TipsTest, RunsContinueWhereTheLastStoppedAndAChangedFileStartsAgain)
{
    WriteTips("one\r\ntwo\r\nthree\r\n", 1);
    std::vector<std::string> shown;
    for (int run = 0; run < 4; ++run) {
        // One pass is one run: constructing the dialog reads a tip, and the object is gone at the
        // end of the pass, so the place reached must be kept outside it.
        CTipDlg tip;
        shown.push_back(static_cast<LPCSTR>(tip.m_strTip));
    }
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three", "one"}), shown);

    // The fourth run showed "one", so a mere continuation would take the second line next. The new
    // stamp marks the file as changed, and reading starts at its first line.
    WriteTips("new one\r\nnew two\r\n", 2);
    CTipDlg changed;
    EXPECT_EQ("new one", std::string(changed.m_strTip));
}

TEST_F(TipsTest, AMissingFileNamesItsPathAndHasNoNextTip)
{
    CTipDlg tip;
    EXPECT_FALSE(tip.HasFile());
    EXPECT_EQ("No tips file:" + TipsPath(), std::string(tip.m_strHeader));
    // The script has to be registered before DoModal, which blocks until the dialog closes. It
    // therefore ends with IDOK, without which DoModal would not return.
    WhenModal([&] {
        HWND dialog = tip.GetSafeHwnd();
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 2002)));
        Command(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, tip.DoModal());
}

TEST_F(TipsTest, AFileWithoutATipLineOpensWithAnEmptyTipAndNoNextTip)
{
    WriteTips("; only comments\r\n\r\n\tand a TAB line\r\n", 1);
    CTipDlg tip;
    // A file that exists but holds no tip keeps the default header, unlike a missing file, whose
    // header names the path.
    EXPECT_TRUE(tip.HasFile());
    EXPECT_FALSE(tip.HasTips());
    EXPECT_EQ((TipSeen{"", "Did you know?", "", 0}), Seen(tip));
    WhenModal([&] {
        HWND dialog = tip.GetSafeHwnd();
        EXPECT_EQ(dialog, FindThreadWindow("Tip of the day"));
        EXPECT_EQ("Did you know?", ControlText(dialog, 1267));
        EXPECT_EQ("", ControlText(dialog, 1003));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 2002)));
        // Control 1266 depends on the help context: it is disabled here with 0 and enabled in the
        // next case for a tip with context 7.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 1266)));
        Command(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, tip.DoModal());
}

TEST_F(TipsTest, NextTipAndTheStartUpBoxThroughTheDialog)
{
    WriteTips("first\r\nsecond\tSecond header\tSecond footer\t7\r\n", 1);
    CTipDlg tip;
    WhenModal([&] {
        HWND dialog = tip.GetSafeHwnd();
        EXPECT_EQ("first", ControlText(dialog, 1003));
        EXPECT_TRUE(IsChecked(dialog, 2001));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 1266)));
        // The command is handled before the call returns, so the controls can be read at once.
        Command(dialog, 2002);
        EXPECT_EQ("second", ControlText(dialog, 1003));
        EXPECT_EQ("Second header", ControlText(dialog, 1267));
        EXPECT_EQ("Second footer", ControlText(dialog, 1264));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, 1266)));
        SetCheck(dialog, 2001, false);
        Command(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, tip.DoModal());
    // The default of -1 tells a value that was never written from the stored 0 expected here.
    EXPECT_EQ(0, static_cast<int>(theApp.GetProfileInt("Tip", "StartUpShow", -1)));
}

// ---- credits

// Ticks until the next table line starts (the next-line index moves).
int TicksToNextLine(CCreditsDlg& credits)
{
    // The count includes the tick that moves the index, so the result is how many ticks the line
    // current at the call still had.
    int before = credits.m_nNextLine;
    // At most 199 ticks are sent, so a scroller that stands still gives -1 instead of a test that
    // hangs.
    for (int ticks = 1; ticks < 200; ++ticks) {
        credits.SendMessage(WM_TIMER, CCreditsDlg::kTimer);
        if (credits.m_nNextLine != before)
            return ticks;
    }
    return -1;
}

// The rows of the scrolling area holding red pixels, top first.
std::vector<int> RedRows(CCreditsDlg& credits, int* blackElsewhere)
{
    // Paints what the last tick invalidated; otherwise GetPixel would read the picture from before
    // it.
    credits.UpdateWindow();
    HDC dc = ::GetDC(credits.GetSafeHwnd());
    std::vector<int> rows;
    *blackElsewhere = 1;
    const CRect& area = credits.m_area;
    for (int y = area.top; y < area.bottom; ++y) {
        bool red = false;
        for (int x = area.left; x < area.right; x += 1) {
            // GetPixel answers CLR_INVALID for a point outside the clipping region. That is
            // neither red nor black, so a covered area clears blackElsewhere.
            COLORREF c = ::GetPixel(dc, x, y);
            if (c == RGB(255, 0, 0))
                red = true;
            else if (c != RGB(0, 0, 0))
                *blackElsewhere = 0;
        }
        if (red)
            rows.push_back(y - area.top);
    }
    ::ReleaseDC(credits.GetSafeHwnd(), dc);
    return rows;
}

TEST_F(TipsTest, CreditsPaceEachLineByItsHeightAndTheTitleRisesAPixelATick)
{
    CCreditsDlg credits;
    ASSERT_GT(credits.m_nLines, 10);
    // m_nLines leaves out the closing "END" entry, which stands at that very index.
    EXPECT_STREQ("END", CCreditsDlg::kLines[credits.m_nLines]);
    WhenModal([&] {
        // From here only the ticks sent by the script move the text, so the counts are exact.
        credits.KillTimer(CCreditsDlg::kTimer);
        // The first line starts after the opening height of 15 ticks.
        EXPECT_EQ(15, TicksToNextLine(credits));
        EXPECT_EQ("KOVA Ver 1.20 \n", std::string(credits.m_strLine));
        // Risen 10 pixels: red rows only in the bottom 10, the rest black.
        for (int i = 1; i < 10; ++i)
            credits.SendMessage(WM_TIMER, CCreditsDlg::kTimer);
        // The tick that started the title was its first pixel, and the loop added nine more.
        int black = 0;
        std::vector<int> rows = RedRows(credits, &black);
        int height = credits.m_area.Height();
        ASSERT_FALSE(rows.empty());
        EXPECT_GE(rows.front(), height - 10);
        EXPECT_TRUE(black);
        // This is the tenth tick after the one that started the title, so 11 of its 21 remain for
        // the count below.
        credits.SendMessage(WM_TIMER, CCreditsDlg::kTimer);
        std::vector<int> next = RedRows(credits, &black);
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(rows.front() - 1, next.front());
        // The title (21 pixels) holds 21 ticks from its start; 10 are gone.
        EXPECT_EQ(21, 10 + TicksToNextLine(credits));
        // Then two spacing lines of 15 and a section heading of 17.
        EXPECT_EQ(15, TicksToNextLine(credits));
        // Each call measures the line that was already running: the title's 21 ticks, then 15 and
        // 15 for the spacing lines. Only after these does "Design" become the current line, and
        // its own 17 are counted next.
        EXPECT_EQ(15, TicksToNextLine(credits));
        EXPECT_EQ("Design\t", std::string(credits.m_strLine));
        EXPECT_EQ(17, TicksToNextLine(credits));
        EXPECT_EQ(15, TicksToNextLine(credits));
        credits.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(IDOK, credits.DoModal());
}

TEST_F(TipsTest, CreditsCycleThroughTheTableWithoutEnd)
{
    CCreditsDlg credits;
    WhenModal([&] {
        credits.KillTimer(CCreditsDlg::kTimer);
        for (int line = 0; line < credits.m_nLines; ++line)
            ASSERT_GT(TicksToNextLine(credits), 0) << line;
        // After m_nLines line starts the index is already back at 0, so "END" is never started as
        // a line; one more start brings the title again.
        EXPECT_EQ(0, credits.m_nNextLine);
        EXPECT_GT(TicksToNextLine(credits), 0);
        EXPECT_EQ("KOVA Ver 1.20 \n", std::string(credits.m_strLine));
        credits.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(IDOK, credits.DoModal());
}

}  // namespace

namespace {

TEST_F(TipsTest, TheBulbStandsOnTheShadowColourInsideTheWhiteFrame)
{
    WriteTips("a tip\r\n", 1);
    CTipDlg tip;
    // Filled inside the script while the window exists, and compared once DoModal has returned.
    COLORREF centre = 0, corner = 0, paper = 0;
    WhenModal([&] {
        HWND dialog = tip.GetSafeHwnd();
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT place;
        ::GetWindowRect(::GetDlgItem(dialog, 112), &place);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        HDC dc = ::GetDC(dialog);
        // The points are relative to control 112: one well inside the picture, one at its top left
        // corner, and one three pixels left of it, on the frame's paper.
        centre = ::GetPixel(dc, place.left + 16, place.top + 17);
        corner = ::GetPixel(dc, place.left, place.top);
        paper = ::GetPixel(dc, place.left - 3, place.top + 2);
        ::ReleaseDC(dialog, dc);
        Command(dialog, IDOK);
    });
    tip.DoModal();
    EXPECT_EQ(RGB(255, 255, 0), centre);
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), corner);
    EXPECT_EQ(RGB(255, 255, 255), paper);
}

}  // namespace
