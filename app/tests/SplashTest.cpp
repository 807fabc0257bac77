#include "ShellFixture.h"

#include "TestKovaApp.h"
#include "startup/Splash.h"
#include "ModalScript.h"
#include "win/ThreadState.h"

#include <gtest/gtest.h>

#include <string>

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
        CSplashWnd::GetInstance()->SendMessage(WM_TIMER, CSplashWnd::kTimer);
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

}  // namespace
