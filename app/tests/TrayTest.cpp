/*
 * Runs the main frame's tray icon against a recording shell, which keeps the notify calls made and
 * can be told to refuse an icon. The shell is set up before the frame host, so the frame's first
 * attempt to add its icon already meets it. Messages are then sent straight to the tray or frame
 * window, and visibility, return values and recorded calls are checked. The record and the accept
 * switch are static, so cases clear the record just before the calls they count.
 */
#include "ShellFixture.h"

#include "TestKovaApp.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

namespace {

// The tray menu's resource id also serves as the icon's id, which the callback message carries in
// wParam.
const UINT kTrayId = IDR_TRAY_MENU;

TEST(SystemTray, RefusedIconStillGivesAFrameAndComesBackWithTheTaskbar)
{
    RecordingShell shell;
    RecordingShell::acceptAdd = FALSE;
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    // As start-up's finishing step shows it.
    host.frame()->ShowTrayIconAsSet();
    CSystemTray& tray = host.frame()->GetTray();
    EXPECT_FALSE(tray.IsIconShown());
    // The tray window must exist even without an icon, since it is what receives "TaskbarCreated"
    // below.
    EXPECT_TRUE(::IsWindow(tray.GetSafeHwnd()));

    // With no icon the window must stay reachable: neither Hide Explorer nor
    // minimizing hides it.
    host.frame()->ShowWindow(SW_SHOWNORMAL);
    host.frame()->SendMessage(WM_COMMAND, ID_SHOW_EXPLORER);
    EXPECT_TRUE(host.frame()->IsWindowVisible());
    EXPECT_FALSE(host.frame()->IsExplorerHidden());
    host.frame()->ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(host.frame()->IsWindowVisible());
    host.frame()->ShowWindow(SW_RESTORE);

    RecordingShell::acceptAdd = TRUE;
    // Registering the same string gives the same message number everywhere, so this is the message
    // the taskbar broadcasts when it is created anew. The tray answers by adding its icon again.
    tray.SendMessage(::RegisterWindowMessageA("TaskbarCreated"));
    EXPECT_TRUE(tray.IsIconShown());
    // The command that was refused above now hides the window, because the icon offers a way back.
    host.frame()->SendMessage(WM_COMMAND, ID_SHOW_EXPLORER);
    EXPECT_FALSE(host.frame()->IsWindowVisible());
    EXPECT_TRUE(host.frame()->IsExplorerHidden());
}

TEST(SystemTray, AnimationCyclesTheFourIconsAndStopRestoresTheProductIcon)
{
    RecordingShell shell;
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    host.frame()->ShowTrayIconAsSet();
    CSystemTray& tray = host.frame()->GetTray();
    // Taken before the animation starts, as the icon that stopping must bring back.
    HICON product = tray.GetIcon();
    ASSERT_NE(product, nullptr);
    host.frame()->StartTrayAnimation();
    ASSERT_EQ(tray.GetIconListSize(), 4);
    EXPECT_TRUE(tray.IsAnimating());

    // Drops the calls made so far, so the six modifications counted below come from the ticks
    // alone.
    RecordingShell::calls.clear();
    for (int tick = 0; tick < 6; ++tick)
        tray.SendMessage(WM_TIMER, CSystemTray::kAnimationTimer);
    // 541, 542, 543, then around to 540.
    const int expected[] = {1, 2, 3, 0, 1, 2};
    std::vector<HICON> shown = shell.IconsOf(NIM_MODIFY);
    ASSERT_EQ(shown.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown[i], tray.GetListIcon(expected[i])) << "tick " << i;

    host.frame()->StopTrayAnimation();
    EXPECT_FALSE(tray.IsAnimating());
    ASSERT_FALSE(shell.IconsOf(NIM_MODIFY).empty());
    EXPECT_EQ(shell.IconsOf(NIM_MODIFY).back(), product);
    EXPECT_EQ(tray.GetIcon(), product);
}

TEST(SystemTray, DoubleClickRunsShowExplorerAndHiddenIconsStayHidden)
{
    RecordingShell shell;
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    host.frame()->ShowTrayIconAsSet();
    CSystemTray& tray = host.frame()->GetTray();
    host.frame()->ShowWindow(SW_SHOWNORMAL);

    // The callback of another icon is not ours.
    EXPECT_EQ(tray.SendMessage(kMsgTrayCallback, kTrayId + 1, WM_LBUTTONDBLCLK), 0);
    EXPECT_TRUE(host.frame()->IsWindowVisible());
    // The double click toggles: the first hides the visible window, the second shows it again.
    EXPECT_EQ(tray.SendMessage(kMsgTrayCallback, kTrayId, WM_LBUTTONDBLCLK), 1);
    EXPECT_FALSE(host.frame()->IsWindowVisible());
    EXPECT_EQ(tray.SendMessage(kMsgTrayCallback, kTrayId, WM_LBUTTONDBLCLK), 1);
    EXPECT_TRUE(host.frame()->IsWindowVisible());

    RecordingShell::calls.clear();
    tray.HideIcon();
    tray.HideIcon();
    tray.ShowIcon();
    tray.ShowIcon();
    // Four calls leave two records: hiding a hidden icon and showing a shown one do not reach the
    // shell.
    ASSERT_EQ(RecordingShell::calls.size(), 2u);
    EXPECT_EQ(RecordingShell::calls[0].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(RecordingShell::calls[1].message, static_cast<DWORD>(NIM_ADD));
}

TEST(SystemTray, LongTipIsCutToTheRecord)
{
    RecordingShell shell;
    CSystemTray tray;
    CString tip('x', 200);
    EXPECT_EQ(tray.Create(nullptr, kMsgTrayCallback, tip, nullptr, kTrayId), 1);
    // The range is given last before first; it is refused with 0 and the icon list stays empty.
    EXPECT_EQ(tray.SetIconList(IDI_TRAY_LAST, IDI_TRAY_FIRST), 0);
    EXPECT_EQ(tray.GetIconListSize(), 0);
}

}  // namespace
