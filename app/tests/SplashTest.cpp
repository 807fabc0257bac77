#include "ShellFixture.h"

#include "TestKovaApp.h"
#include "startup/Splash.h"
#include "ModalScript.h"
#include "MessageBoxSeam.h"
#include "theme/ThemeMessageBox.h"
#include "win/ThreadState.h"
#include "Pump.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

class Splash : public ::testing::Test {
protected:
    void SetUp() override { CSplashWnd::EnableSplashScreen(TRUE); }
    void TearDown() override
    {
        if (CSplashWnd* splash = CSplashWnd::GetInstance())
            splash->DestroyWindow();
        CSplashWnd::EnableSplashScreen(FALSE);
        CSplashWnd::KeepMainWindowHidden(false);
    }
    MainFrameHost host;
};

TEST_F(Splash, ItsTimerShowsTheMainWindowMaximized)
{
    ASSERT_NE(host.frame(), nullptr);
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(host.frame()));
    CSplashWnd* splash = CSplashWnd::GetInstance();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsWindowVisible());
    // One splash at a time.
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(host.frame()));
    EXPECT_FALSE(host.frame()->IsWindowVisible());

    splash->SendMessage(WM_TIMER, CSplashWnd::kTimer);
    EXPECT_EQ(CSplashWnd::GetInstance(), nullptr);
    EXPECT_TRUE(host.frame()->IsWindowVisible());
    EXPECT_TRUE(host.frame()->IsZoomed());
}

TEST_F(Splash, KeepsAHiddenExplorerHidden)
{
    ASSERT_NE(host.frame(), nullptr);
    CSplashWnd::KeepMainWindowHidden(true);
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(host.frame()));
    CSplashWnd::GetInstance()->SendMessage(WM_TIMER, CSplashWnd::kTimer);
    EXPECT_EQ(CSplashWnd::GetInstance(), nullptr);
    EXPECT_FALSE(host.frame()->IsWindowVisible());
}

TEST_F(Splash, WithoutItsBitmapThereIsNoneAndStartUpShowsTheWindow)
{
    ASSERT_NE(host.frame(), nullptr);
    HINSTANCE resources = AfxGetResourceHandle();
    // A module without bitmap 102.
    AfxSetResourceHandle(::GetModuleHandleA("kernel32.dll"));
    bool shown = CSplashWnd::ShowSplashScreen(host.frame());
    AfxSetResourceHandle(resources);
    EXPECT_FALSE(shown);
    EXPECT_EQ(CSplashWnd::GetInstance(), nullptr);
    CSplashWnd::RevealMainWindow();
    EXPECT_TRUE(host.frame()->IsZoomed());

    CSplashWnd::EnableSplashScreen(FALSE);
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(host.frame()));
}

// What a window is, for a failure's message: a window of another program on the
// display tells a different story from one of ours.
std::string Describe(HWND window)
{
    char name[128] = "";
    ::GetClassNameA(window, name, sizeof name);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return std::string(name) + (process == ::GetCurrentProcessId() ? " (this program's)" : " (another program's)");
}

// First start: the tip of the day opens over the still hidden window while the
// splash shows; when the splash ends and the window is maximized, the tip stays
// on top of it, owned by it, and keeps the keys. What a click reaches depends on
// every program's windows on the display: the case runs alone.
TEST_F(Splash, TheTipOpenedUnderTheSplashStaysAboveTheMaximizedWindow)
{
    ASSERT_NE(host.frame(), nullptr);
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(host.frame()));
    HWND frame = host.frame()->GetSafeHwnd();
    HWND tip = nullptr, owner = nullptr, hit = nullptr, active = nullptr, focus = nullptr;
    bool above = false;
    WhenModal([&] {
        tip = AfxGetWndThreadState().hWndModal;
        // Its own timer may have ended the splash already while the box was
        // awaited on a loaded machine; otherwise end it the same way now.
        if (CSplashWnd* splash = CSplashWnd::GetInstance())
            splash->SendMessage(WM_TIMER, CSplashWnd::kTimer);
        owner = ::GetWindow(tip, GW_OWNER);
        for (HWND below = ::GetWindow(tip, GW_HWNDNEXT); below && !above; below = ::GetWindow(below, GW_HWNDNEXT))
            above = below == frame;
        // What a click in the middle of the tip would reach.
        RECT rect;
        ::GetWindowRect(tip, &rect);
        POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        hit = ::GetAncestor(::WindowFromPoint(middle), GA_ROOT);
        active = ::GetActiveWindow();
        focus = ::GetAncestor(::GetFocus(), GA_ROOT);
        ::PostMessageA(tip, WM_COMMAND, IDOK, 0);
    });
    theApp.ShowTipOfTheDay();
    ASSERT_NE(nullptr, tip);
    EXPECT_TRUE(host.frame()->IsZoomed());
    EXPECT_EQ(frame, owner);
    EXPECT_TRUE(above);
    EXPECT_EQ(tip, hit) << Describe(hit);
    EXPECT_EQ(tip, active);
    EXPECT_EQ(tip, focus);
}

// The player's window runs on a thread of its own and, before it has a window,
// reports with a box of its own that its saved theme cannot be opened, while
// the splash still shows. The maximized window must not cover that box, even
// once the display has given it the focus, or the player waits on an answer
// nobody sees.
TEST_F(Splash, APlayersBoxShownUnderTheSplashStaysAboveTheMaximizedWindow)
{
    ASSERT_NE(host.frame(), nullptr);
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(host.frame()));
    HWND frame = host.frame()->GetSafeHwnd();
    static const char kCaption[] = "Kova player box";
    // A real box this time; the next case gets the recording one back.
    KovaSetMessageBoxHandler(nullptr);
    std::thread player([] { ThemeMessageBox(nullptr).Show("Player config file not found!", kCaption, ThemeMessageBox::Ok); });
    HWND box = nullptr;
    bool shown = PumpUntil([&] { return (box = ::FindWindowA("#32770", kCaption)) != nullptr && ::IsWindowVisible(box); },
                           20000);
    auto boxAboveFrame = [&] {
        for (HWND below = ::GetWindow(box, GW_HWNDNEXT); below; below = ::GetWindow(below, GW_HWNDNEXT))
            if (below == frame)
                return true;
        return false;
    };
    bool stayed = false;
    if (shown) {
        // Its own timer may have ended the splash already while the box was
        // awaited on a loaded machine; otherwise end it the same way now.
        if (CSplashWnd* splash = CSplashWnd::GetInstance())
            splash->SendMessage(WM_TIMER, CSplashWnd::kTimer);
        // What the display does once the window shows comes through here too:
        // a box kept above only at first would be covered within the bound.
        PumpUntil([&] { return !boxAboveFrame(); }, 2000);
        stayed = boxAboveFrame();
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        player.join();
    } else {
        // A box that never showed in time may still come: it must not hold
        // the program's end.
        player.detach();
    }
    ASSERT_TRUE(shown);
    EXPECT_TRUE(host.frame()->IsZoomed());
    EXPECT_TRUE(stayed);
}

}  // namespace
