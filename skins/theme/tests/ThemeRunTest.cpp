// A theme on screen: a reload that fails leaves it drawing and answering
// clicks; one that succeeds switches what the running window shows.
#include "ThemeFixture.h"

#include "gfx/tests/BmpFile.h"
#include "gfx/tests/MediaFiles.h"
#include "window/Win32Window.h"

#include "Pump.h"
#include "TestEnv.h"
#include "WindowPixels.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

namespace {

const char kTheme[] =
    "<Bitmap Name=\"bg\" File=\"bg.bmp\" TransColor=\"#FF00FF\"/>\n"
    "<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\">"
    "<ButtonControl Name=\"%s\"><Position Rect=\"30,10,49,25\"/><ControlBitmap Rect=\"0,0,39,15\" Name=\"bg\"/>"
    "<Info/></ButtonControl></Panel></Window>\n";

std::string ThemeWith(const char* button)
{
    char text[1024];
    std::snprintf(text, sizeof text, kTheme, button);
    return text;
}

// Signals when the window shows and when a control reports a message.
class ShownTheme : public TestTheme {
public:
    explicit ShownTheme(EngineContext* context)
        : TestTheme(context),
          shown(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          message(CreateEventA(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~ShownTheme() override
    {
        CloseHandle(shown);
        CloseHandle(message);
    }
    void OnWindowCreated() override
    {
        host->Show();
        SetEvent(shown);
    }
    int HandleControlMessage(const std::string& name, int code) override
    {
        TestTheme::HandleControlMessage(name, code);
        // As the player window answers a window switch and a panel toggle.
        if (code == 6) {
            std::string target;
            host->ControlStringValue(name, false, target);
            host->Unlock();
            host->Unlock();
            SelectWindow(target);
            host->Lock();
            host->Lock();
        } else if (code == 9) {
            host->Relayout();
        }
        if (code == 0 || code == 6 || code == 9)
            SetEvent(message);
        return 0;
    }
    HANDLE shown, message;
};

COLORREF PixelAt(HWND hwnd, int x, int y)
{
    HDC dc = GetDC(hwnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

// A click as the window receives it: pointer over the control, press, release.
void Click(HWND hwnd, int x, int y)
{
    LPARAM at = MAKELPARAM(x, y);
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, at);
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
}

TEST(ThemeRunTest, AFailedReloadKeepsTheShownThemeDrawingAndClickable)
{
    auto context = MakeContext(kova::testing::ScratchDir() + "home");
    ShownTheme theme(context.get());
    std::string folder = WriteThemeFolder(kova::testing::ScratchDir() + "running", ThemeWith("Play"));
    ASSERT_EQ(0, theme.LoadTheme(folder, "MainWindow"));
    std::thread window([&] {
        SkinPoint at{100, 100};
        theme.Run(at);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.shown, 10000));
    HWND hwnd = theme.HostWindow()->GetHandle();
    ASSERT_NE(nullptr, hwnd);

    WriteThemeFolder(kova::testing::ScratchDir() + "broken", "<Window Name=\"MainWindow\"><Window Name=\"x\">");
    EXPECT_EQ(39, theme.LoadTheme(kova::testing::ScratchDir() + "broken", "MainWindow"));
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The yellow square of the background and the panel's blue are still
    // drawn; the magenta corner is outside the window's shape.
    EXPECT_EQ(RGB(250, 250, 40), PixelAt(hwnd, 12, 12));
    EXPECT_EQ(RGB(40, 80, 160), PixelAt(hwnd, 60, 28));
    Click(hwnd, 20 + 20, 18);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.message, 10000));
    bool played = false;
    for (const auto& m : theme.messages)
        played = played || (m.first == "Play" && m.second == 0);
    EXPECT_TRUE(played);

    // A good reload switches the running window to the new theme's controls.
    WriteThemeFolder(folder, ThemeWith("Stop"));
    ASSERT_EQ(0, theme.LoadTheme(folder, "MainWindow"));
    theme.messages.clear();
    Click(hwnd, 40, 18);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.message, 10000));
    bool stopped = false;
    for (const auto& m : theme.messages)
        stopped = stopped || (m.first == "Stop" && m.second == 0);
    EXPECT_TRUE(stopped);

    theme.Close();
    window.join();
}

// The middle of a control, in the window's coordinates.
POINT Middle(Win32Window* host, const char* name)
{
    SkinRect r;
    host->ControlRect(name, r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

SIZE WindowSize(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

TEST(ThemeRunTest, TheDefaultThemesEqualizerOpensAndItsCompactWindowComesAndGoes)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string themePath = path;
    themePath = themePath.substr(0, themePath.find_last_of('\\') + 1) + "layout\\Kova.dat";
    auto context = MakeContext(kova::testing::ScratchDir() + "home");
    ShownTheme theme(context.get());
    ASSERT_EQ(0, theme.LoadTheme(themePath, "MainWindow")) << theme.ErrorText();
    std::thread window([&] {
        SkinPoint at{50, 50};
        theme.Run(at);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.shown, 10000));
    Win32Window* host = theme.HostWindow();
    HWND hwnd = host->GetHandle();
    EXPECT_EQ(360, WindowSize(hwnd).cx);
    EXPECT_EQ(132, WindowSize(hwnd).cy);

    POINT eq = Middle(host, "EqPanel");
    Click(hwnd, eq.x, eq.y);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.message, 10000));
    EXPECT_EQ(132 + 74, WindowSize(hwnd).cy) << "the equalizer opened below";

    POINT compact = Middle(host, "ToCompact");
    Click(hwnd, compact.x, compact.y);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.message, 10000));
    EXPECT_TRUE(host->HasControl("PlayPause"));
    EXPECT_EQ(244, WindowSize(hwnd).cx);
    EXPECT_EQ(40, WindowSize(hwnd).cy);

    POINT back = Middle(host, "Back");
    Click(hwnd, back.x, back.y);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.message, 10000));
    EXPECT_TRUE(host->HasControl("Preamp"));
    EXPECT_EQ(360, WindowSize(hwnd).cx);

    theme.Close();
    window.join();
}

// A theme whose one window is one panel showing the bitmap file's picture.
std::string PictureTheme(const std::string& name, const std::string& bytes, int width, int height)
{
    std::string folder = kova::testing::ScratchDir() + "picture-" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    kova::testing::WriteFile(folder + "\\" + name, bytes);
    std::string rect = "0,0," + std::to_string(width) + "," + std::to_string(height);
    kova::testing::WriteFile(folder + "\\stfile.txt",
                             "<Bitmap Name=\"pic\" File=\"" + name + "\"/>\n<Window Name=\"MainWindow\"><Panel Name=\"p\" "
                             "ZOrder=\"1\" Rect=\"" + rect + "\" Pos=\"0,0\" Bitmap=\"pic\"/></Window>\n");
    return folder;
}

// The window's own pixels as red, green, blue bytes, rows from the top.
std::string ShownRgb(HWND hwnd, int width, int height)
{
    WindowPixels shown(hwnd, WindowPixels::Painted);
    std::string rgb;
    for (COLORREF c : shown.Area({0, 0, width, height}))
        rgb += {char(GetRValue(c)), char(GetGValue(c)), char(GetBValue(c))};
    return rgb;
}

// Every kind of bitmap file the check passes shows in the running window as
// the picture it holds. A plain grey theme is shown between two kinds, so
// that each kind's picture is drawn anew and not left from the one before.
TEST(ThemeRunTest, EveryKindOfBitmapShowsAsThePictureItHolds)
{
    auto context = MakeContext(kova::testing::ScratchDir() + "home");
    ShownTheme theme(context.get());
    const std::vector<GoodBitmap> kinds = GoodBitmaps();
    const int w = kinds[0].width, h = kinds[0].height;
    BmpSpec grey;
    grey.width = w;
    grey.height = h;
    const std::string greyTheme = PictureTheme("grey.bmp", MakeBmp(grey), w, h);
    ASSERT_EQ(0, theme.LoadTheme(greyTheme, "MainWindow")) << theme.ErrorText();
    std::thread window([&] {
        SkinPoint at{40, 40};
        theme.Run(at);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.shown, 10000));
    HWND hwnd = theme.HostWindow()->GetHandle();
    for (const GoodBitmap& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_EQ(0, theme.LoadTheme(greyTheme, "MainWindow")) << theme.ErrorText();
        // MakeBmp fills the pixels with bytes of 0x55.
        ASSERT_TRUE(PumpUntil([&] { return ShownRgb(hwnd, w, h) == std::string(size_t(w) * h * 3, '\x55'); }))
            << "the grey theme did not show";
        ASSERT_EQ(0, theme.LoadTheme(PictureTheme(kind.name, kind.bytes, w, h), "MainWindow")) << theme.ErrorText();
        std::string rgb;
        PumpUntil([&] { return PictureDifference(kind, rgb = ShownRgb(hwnd, w, h)).empty(); });
        EXPECT_EQ("", PictureDifference(kind, rgb));
    }
    theme.Close();
    window.join();
}

// A picture whose every other pixel is the transparent colour shows with a
// hole at each of those pixels, up to as fine a shape as a window may have;
// a finer one shows its whole picture in its rectangle. (The window's shape
// was made as one region of a rectangle a run: the 512 x 512 picture's took
// the system minutes, and its window did not show.) The finer one follows the
// shaped one in the same window, so it must also drop that window's shape.
TEST(ThemeRunTest, ACheckerboardOfTransparentPixelsShowsItsPicture)
{
    struct Case {
        const char* name;
        int width, height;
        bool shaped;
    };
    const Case cases[] = {{"fine.bmp", 128, 64, true}, {"finer.bmp", 512, 512, false}};
    auto context = MakeContext(kova::testing::ScratchDir() + "home");
    ShownTheme theme(context.get());
    std::thread window;
    struct Ended {
        ShownTheme& theme;
        std::thread& window;
        ~Ended()
        {
            if (window.joinable()) {
                theme.Close();
                window.join();
            }
        }
    } ended{theme, window};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                picture.At(x, y) = (x + y) % 2 == 0 ? kMagenta : Rgb(x % 256, y % 256, 90);
        std::string folder = kova::testing::ScratchDir() + "checker-" + c.name;
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteBmp(folder + "\\" + c.name, picture));
        std::string rect = "0,0," + std::to_string(c.width) + "," + std::to_string(c.height);
        kova::testing::WriteFile(folder + "\\stfile.txt",
                                 "<Bitmap Name=\"pic\" File=\"" + std::string(c.name) +
                                     "\" TransColor=\"#FF00FF\"/>\n<Window Name=\"MainWindow\"><Panel Name=\"p\" "
                                     "ZOrder=\"1\" Rect=\"" + rect + "\" Pos=\"0,0\" Bitmap=\"pic\"/></Window>\n");
        ASSERT_EQ(0, theme.LoadTheme(folder, "MainWindow")) << theme.ErrorText();
        if (!window.joinable()) {
            window = std::thread([&] {
                SkinPoint at{20, 20};
                theme.Run(at);
            });
            ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.shown, 60000));
        }
        HWND hwnd = theme.HostWindow()->GetHandle();
        // The picture's pixels where the window is drawn (all of it without
        // a shape; outside its shape a window shows what lies below).
        auto differences = [&] {
            WindowPixels shown(hwnd, WindowPixels::Painted);
            int wrong = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const SkinColor& want = picture.At(x, y);
                    if ((!c.shaped || (x + y) % 2 != 0) && shown.At(x, y) != RGB(want.red, want.green, want.blue))
                        ++wrong;
                }
            return wrong;
        };
        PumpUntil([&] { return differences() == 0; });
        EXPECT_EQ(0, differences());
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        if (c.shaped) {
            ASSERT_NE(ERROR, GetWindowRgn(hwnd, shape));
            int wrong = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    wrong += bool(PtInRegion(shape, x, y)) != ((x + y) % 2 != 0);
            EXPECT_EQ(0, wrong) << "pixels on the wrong side of the window's shape";
        } else {
            EXPECT_EQ(ERROR, GetWindowRgn(hwnd, shape)) << "the window kept a shape";
        }
        DeleteObject(shape);
    }
}

}  // namespace
