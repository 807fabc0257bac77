// Start-up's finishing step (kMsgFinishStartup): what waits for the window's
// first answer reaches the window once, and a window that is gone before the
// step runs is left alone.
#include "ShellFixture.h"

#include "TestEnv.h"
#include "TestKovaApp.h"
#include "ole/DropTarget.h"
#include "res/Resource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"
#include "views/PlayListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The skin "Blue" chosen, as a profile that chose it has it.
void ChooseBlueSkin()
{
    ASSERT_NO_FATAL_FAILURE(UseBlueSkinFolder(ScratchPath("finish")));
    theApp.WriteProfileString("Settings", "Skinno", "blue");
}

void PumpPosted()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
}

bool HasSetting(const char* name)
{
    const int missing = -12345;
    return static_cast<int>(theApp.GetProfileInt("Settings", name, missing)) != missing;
}

TEST(FinishStartup, TheSkinAndTheWizardWindowArriveOnceWithTheStep)
{
    struct Case {
        const char* start;
        WPARAM finish;
        bool wizard;
    } cases[] = {
        {"without a file", CMainFrame::kFinishWithWizard, true},
        {"with a file", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        RecordingShell shell;
        ChooseBlueSkin();
        MainFrameHost host;
        ASSERT_NE(host.frame(), nullptr);
        CMainFrame* frame = host.frame();
        frame->InitialUpdateFrame(nullptr, FALSE);
        auto* tree = static_cast<CShellFolderTreeCtrl*>(frame->GetFolderTree());
        ASSERT_NE(tree, nullptr);

        // What start-up applies before the first answer leaves the skin out.
        frame->ApplyViewSettings();
        EXPECT_FALSE(tree->HasBackgroundBitmap());
        ASSERT_EQ(theApp.WizardFloat(), nullptr);

        frame->SendMessage(kMsgFinishStartup, c.finish);
        CWnd* wizard = theApp.WizardFloat();
        // A second step (another program's message) makes no second window.
        frame->SendMessage(kMsgFinishStartup, c.finish);
        EXPECT_EQ(theApp.WizardFloat(), wizard);

        EXPECT_TRUE(tree->HasBackgroundBitmap());
        // The file list draws its rows itself over a picture.
        EXPECT_NE(frame->GetFileList()->GetStyle() & LVS_OWNERDRAWFIXED, 0u);
        for (int tab = CPlayListView::kPlaylist; tab <= CPlayListView::kBurningList; ++tab)
            EXPECT_TRUE(frame->GetPlayList(tab)->HasBackgroundBitmap()) << tab;
        EXPECT_EQ(wizard != nullptr, c.wizard);
        if (wizard) {
            // Hidden until Show Wizard, owned by the main window.
            EXPECT_FALSE(wizard->IsWindowVisible());
            EXPECT_EQ(::GetWindow(wizard->GetSafeHwnd(), GW_OWNER), frame->GetSafeHwnd());
            frame->SendMessage(WM_COMMAND, ID_SHOW_WIZARD);
            EXPECT_TRUE(wizard->IsWindowVisible());
        }
        theApp.CloseWizardFloat();
    }
    theApp.WriteProfileString("Settings", "Skinno", "None");
}

// The window makes its tray without the icon; the step shows the icon as
// "OnTaskbar" says, or whatever it says while the explorer is hidden (a
// start with a file lives in the tray), and only once: a later step leaves
// the user's choice since.
TEST(FinishStartup, TheTrayIconComesWithTheStepAsTheSettingSays)
{
    struct Case {
        int onTaskbar;
        bool explorerHidden;
        bool shown;
    } cases[] = {{1, false, true}, {0, false, false}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onTaskbar << (c.explorerHidden ? " hidden" : ""));
        RecordingShell shell;
        theApp.WriteProfileInt("Settings", "OnTaskbar", c.onTaskbar);
        MainFrameHost host;
        ASSERT_NE(host.frame(), nullptr);
        CSystemTray& tray = host.frame()->GetTray();
        EXPECT_TRUE(::IsWindow(tray.GetSafeHwnd()));
        EXPECT_FALSE(tray.IsIconShown());
        EXPECT_TRUE(shell.IconsOf(NIM_ADD).empty()) << "the icon was added before the first answer";
        host.frame()->SetExplorerHidden(c.explorerHidden);
        host.frame()->SendMessage(kMsgFinishStartup, 0);
        EXPECT_EQ(tray.IsIconShown(), c.shown);
        EXPECT_EQ(shell.IconsOf(NIM_ADD).size(), c.shown ? 1u : 0u);
        // The user's Hide Tray, then another step.
        if (!c.explorerHidden) {
            host.frame()->SendMessage(WM_COMMAND, ID_SHOW_TRAY);
            host.frame()->SendMessage(kMsgFinishStartup, 0);
            EXPECT_EQ(tray.IsIconShown(), !c.shown);
        }
    }
    theApp.WriteProfileString("Settings", "OnTaskbar", nullptr);
}

// The bands of the frame, in order: each band's id, its window's and its
// colours.
std::vector<std::vector<DWORD>> Bands(CWebBrowserCoolBar& bar)
{
    std::vector<std::vector<DWORD>> bands;
    const int count = static_cast<int>(bar.SendMessage(RB_GETBANDCOUNT));
    for (int i = 0; i < count; ++i) {
        REBARBANDINFOA band = {};
        band.cbSize = sizeof band;
        band.fMask = RBBIM_ID | RBBIM_CHILD | RBBIM_COLORS;
        bar.SendMessage(RB_GETBANDINFOA, i, reinterpret_cast<LPARAM>(&band));
        bands.push_back({band.wID, static_cast<DWORD>(::GetDlgCtrlID(band.hwndChild)), band.clrFore, band.clrBack});
    }
    return bands;
}

// A frame start-up makes gets its address band and the busy animation's
// clip with the finishing step, not before the first answer, and ends with
// the bands a frame made at once has, in the same order, whatever the
// toolbar settings.
TEST(FinishStartup, TheAddressBandAndTheBusyClipComeWithTheStep)
{
    struct Case {
        const char* name;
        int showToolBar, largeBar;
    } cases[] = {{"small toolbar", 1, 0}, {"large toolbar", 1, 1}, {"no toolbar", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingShell shell;
        theApp.WriteProfileInt("Settings", "ShowToolBar", c.showToolBar);
        theApp.WriteProfileInt("Settings", "UseLargeImageBar", c.largeBar);
        std::vector<std::vector<DWORD>> atOnce;
        {
            MainFrameHost host;
            ASSERT_NE(host.frame(), nullptr);
            atOnce = Bands(*host.frame()->GetBrowserCoolBar());
        }
        CMainFrame::HoldLateWork(true);
        MainFrameHost host;
        CMainFrame::HoldLateWork(false);
        ASSERT_NE(host.frame(), nullptr);
        CWebBrowserCoolBar& bar = *host.frame()->GetBrowserCoolBar();
        EXPECT_EQ(bar.SendMessage(RB_IDTOINDEX, kAddressBand), -1) << "the address band before the first answer";
        EXPECT_FALSE(bar.m_wndAnimate.SendMessage(ACM_PLAY, 1, MAKELPARAM(0, 0))) << "a clip before the first answer";
        host.frame()->SendMessage(kMsgFinishStartup, 0);
        EXPECT_EQ(Bands(bar), atOnce);
        EXPECT_TRUE(bar.m_wndAnimate.SendMessage(ACM_PLAY, 1, MAKELPARAM(0, 0))) << "the clip never opened";
        bar.m_wndAnimate.SendMessage(ACM_STOP);
        // A later step (another program's message) makes no second band.
        host.frame()->SendMessage(kMsgFinishStartup, 0);
        EXPECT_EQ(Bands(bar), atOnce);
    }
    theApp.WriteProfileString("Settings", "ShowToolBar", nullptr);
    theApp.WriteProfileString("Settings", "UseLargeImageBar", nullptr);
}

// The folder tree and the file list take drops once the finishing step has
// run, and not before: their registrations wait for it.
TEST(FinishStartup, ThePanesTakeDropsFromTheStepOn)
{
    // As the program's start has it before the window is made.
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    {
        RecordingShell shell;
        CMainFrame::HoldLateWork(true);
        MainFrameHost host;
        CMainFrame::HoldLateWork(false);
        ASSERT_NE(host.frame(), nullptr);
        CMainFrame& frame = *host.frame();
        // The workspace's lists take the shell's dropped files instead.
        const std::pair<const char*, HWND> panes[] = {{"the folder tree", frame.GetFolderTree()->GetSafeHwnd()},
                                                      {"the file list", frame.GetFileList()->GetSafeHwnd()}};
        // Another target asks whether a window is taken: it is free when the
        // system lets it register there.
        COleDropTarget probe;
        IDropTarget* other = probe.GetIDropTarget(FALSE);
        for (const auto& pane : panes) {
            ASSERT_NE(pane.second, nullptr) << pane.first;
            EXPECT_EQ(::RegisterDragDrop(pane.second, other), S_OK) << pane.first << " took drops before the step";
            ::RevokeDragDrop(pane.second);
        }
        frame.SendMessage(kMsgFinishStartup, 0);
        for (const auto& pane : panes)
            EXPECT_EQ(::RegisterDragDrop(pane.second, other), DRAGDROP_E_ALREADYREGISTERED) << pane.first;
    }
    ::OleUninitialize();
}

TEST(FinishStartup, PostedStepsComeOneAMessageAndAWindowClosedBetweenThemKeepsTheStoredPlaces)
{
    struct Case {
        const char* name;
        bool closeAfterFirstStep;
    } cases[] = {{"left open", false}, {"closed after the first step", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingShell shell;
        ChooseBlueSkin();
        theApp.WriteProfileString("Settings", "WizardLeft", nullptr);
        theApp.WriteProfileString("Settings", "ShowWizard", nullptr);
        theApp.WriteProfileString("Settings", "Working_directory", "C:\\stored");
        {
            MainFrameHost host;
            ASSERT_NE(host.frame(), nullptr);
            HWND frame = host.frame()->GetSafeHwnd();
            auto* tree = static_cast<CShellFolderTreeCtrl*>(host.frame()->GetFolderTree());
            ASSERT_NE(tree, nullptr);
            host.frame()->PostMessage(kMsgFinishStartup, CMainFrame::kFinishWithWizard | CMainFrame::kFinishInSteps);
            MSG msg;
            ASSERT_TRUE(::PeekMessageA(&msg, frame, kMsgFinishStartup, kMsgFinishStartup, PM_REMOVE));
            ::DispatchMessageA(&msg);
            // One step ran; the next waits in the queue, so a message sent
            // now is answered before it.
            EXPECT_TRUE(::PeekMessageA(&msg, frame, kMsgFinishStartup, kMsgFinishStartup, PM_NOREMOVE));
            EXPECT_FALSE(tree->HasBackgroundBitmap());
            EXPECT_EQ(theApp.WizardFloat(), nullptr);
            if (c.closeAfterFirstStep) {
                // What the close keeps, then the window goes, the rest queued.
                host.frame()->SaveWorkspace();
            } else {
                PumpPosted();
                EXPECT_TRUE(tree->HasBackgroundBitmap());
                EXPECT_NE(theApp.WizardFloat(), nullptr);
            }
        }
        PumpPosted();
        EXPECT_EQ(theApp.WizardFloat() != nullptr, !c.closeAfterFirstStep);
        if (c.closeAfterFirstStep) {
            // No wizard window, no place of one; the working folder the last
            // session stored outlives a window that never opened one.
            EXPECT_FALSE(HasSetting("WizardLeft"));
            EXPECT_FALSE(HasSetting("ShowWizard"));
            EXPECT_STREQ(theApp.GetProfileString("Settings", "Working_directory", ""), "C:\\stored");
        }
        theApp.CloseWizardFloat();
    }
    theApp.WriteProfileString("Settings", "Skinno", "None");
}

}  // namespace
