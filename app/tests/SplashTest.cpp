#include "ShellFixture.h"

#include "TestKovaApp.h"
#include "startup/Splash.h"

#include <gtest/gtest.h>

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

}  // namespace
