// Commands routed view -> frame -> application, and CCmdUI: menu items
// updated at WM_INITMENUPOPUP with items nobody handles disabled, controls
// updated at idle time.
#include <gtest/gtest.h>

#include "TestApp.h"

#include <string>
#include <vector>

// The one application object behind all these tests. CRouterWnd asks AfxGetApp() last, and the
// routing test then looks for the command in this object's handled list. It outlives each fixture,
// so SetUp clears that list, and a test that points m_pMainWnd at a window sets it back to null
// before the window goes.
CTestApp theTestApp;

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_TEST_APP_CMD, OnAppCommand)
END_MESSAGE_MAP()

namespace {

// Values run on from 32800, so ID_NOBODY_CMD is 32803 and ID_SUB_FIRST_CMD 32808. ID_NOBODY_CMD
// must stay out of the message maps, because tests use it as the command without a handler.
enum : UINT {
    ID_VIEW_CMD = 32800,
    ID_FRAME_CMD,
    ID_SHARED_CMD,
    ID_NOBODY_CMD,
    ID_DISABLED_CMD,
    ID_CHECKED_CMD,
    ID_TEXT_CMD,
    ID_PASSED_ON_CMD,
    ID_SUB_FIRST_CMD,
};

// Handlers append here as they run, so the order of the entries is the order of the calls. SetUp
// empties it before each fixture test.
std::vector<std::string> g_log;

class CRoutedView : public CWnd {
public:
    int idleUpdates = 0;
    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnViewCmd() { g_log.push_back("view"); }
    afx_msg void OnSharedCmd() { g_log.push_back("view shared"); }
    // FALSE from an ON_COMMAND_EX handler means "not handled", so the search goes on to the frame
    // although this handler has run.
    afx_msg BOOL OnPassedOn(UINT) { g_log.push_back("view declined"); return FALSE; }
    // Leaves the decision to the next target: the view gives no answer of its own and the frame's
    // OnUpdateShared gets the same CCmdUI.
    afx_msg void OnUpdateShared(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }
    afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM) { ++idleUpdates; return 0; }
};

BEGIN_MESSAGE_MAP(CRoutedView, CWnd)
    ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
    ON_COMMAND(ID_SHARED_CMD, OnSharedCmd)
    ON_COMMAND_EX(ID_PASSED_ON_CMD, OnPassedOn)
    ON_UPDATE_COMMAND_UI(ID_SHARED_CMD, OnUpdateShared)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()

// A frame-less stand-in for a frame: routes to its view, then itself, then the app.
class CRouterWnd : public CWnd {
public:
    // Not owned. Null takes the view out of the route, which one test uses to put its handlers out
    // of reach.
    CRoutedView* view = nullptr;

    // Command runs, update requests and handler queries all take this path, told apart by nCode
    // and pHandlerInfo. The first TRUE ends the search, so the order view, frame, application
    // decides who wins an ID that several of them handle.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return AfxGetApp()->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnFrameCmd() { g_log.push_back("frame"); }
    afx_msg void OnSharedCmd() { g_log.push_back("frame shared"); }
    afx_msg void OnPassedOn() { g_log.push_back("frame passed on"); }
    // This entry must never show up in g_log, since OnUpdateDisabled refuses the command first.
    afx_msg void OnDisabledCmd() { g_log.push_back("disabled ran"); }
    afx_msg void OnUpdateShared(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    afx_msg void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    afx_msg void OnUpdateText(CCmdUI* pCmdUI) { pCmdUI->SetText("&Renamed"); }
    afx_msg void OnUpdateSub(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // The system menu is left alone. For other popups the TRUE asks for items without a handler to
    // be greyed.
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
    {
        if (!bSysMenu)
            AfxUpdatePopupMenu(this, pPopupMenu, TRUE);
    }
};

BEGIN_MESSAGE_MAP(CRouterWnd, CWnd)
    ON_COMMAND(ID_FRAME_CMD, OnFrameCmd)
    ON_COMMAND(ID_SHARED_CMD, OnSharedCmd)
    ON_COMMAND(ID_PASSED_ON_CMD, OnPassedOn)
    ON_COMMAND(ID_DISABLED_CMD, OnDisabledCmd)
    ON_UPDATE_COMMAND_UI(ID_SHARED_CMD, OnUpdateShared)
    ON_UPDATE_COMMAND_UI(ID_DISABLED_CMD, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHECKED_CMD, OnUpdateChecked)
    ON_UPDATE_COMMAND_UI(ID_TEXT_CMD, OnUpdateText)
    ON_UPDATE_COMMAND_UI(ID_SUB_FIRST_CMD, OnUpdateSub)
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

struct RoutingFixture : ::testing::Test {
    // The frame is declared first, so the view, whose window is a child of the frame's, is
    // destroyed before it.
    CRouterWnd frame;
    CRoutedView view;

    void SetUp() override
    {
        g_log.clear();
        theTestApp.handled.clear();
        // The frame's window has to exist before the view can be created as its child. A failed
        // ASSERT here keeps the test body from running.
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(view.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 100, 100), &frame, 0xE900));
        frame.view = &view;
    }
    // Sends WM_COMMAND as Windows does: the ID in the low word, the source in the high word (0 for
    // a menu, 1 for an accelerator), and a zero lParam because no control is involved.
    void Command(UINT id, WORD source = 0)
    {
        frame.SendMessage(WM_COMMAND, MAKEWPARAM(id, source), 0);
    }
};

TEST_F(RoutingFixture, CommandsReachTheFirstTargetThatHandlesThem)
{
    Command(ID_VIEW_CMD);
    Command(ID_FRAME_CMD);
    Command(ID_SHARED_CMD, 1);  // accelerator: the view's update handler passes on, the frame disables
    Command(ID_PASSED_ON_CMD);
    Command(ID_TEST_APP_CMD);
    Command(ID_NOBODY_CMD);
    Command(ID_DISABLED_CMD, 1);  // disabled: the handler must not run
    // Seven commands leave four entries. The shared and disabled ones are stopped by update
    // handlers, nobody takes ID_NOBODY_CMD, and the application's own goes to its handled list.
    EXPECT_EQ(g_log, (std::vector<std::string>{"view", "frame", "view declined", "frame passed on"}));
    EXPECT_EQ(theTestApp.handled, std::vector<UINT>{ID_TEST_APP_CMD});

    // With a handler info passed in, OnCmdMsg only reports the target it finds, here the view by
    // way of the frame.
    AFX_CMDHANDLERINFO info = {};
    ASSERT_TRUE(frame.OnCmdMsg(ID_VIEW_CMD, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &view);
    EXPECT_EQ(g_log.size(), 4u);  // asking for the handler does not run it
}

TEST_F(RoutingFixture, PopupMenuItemsWithoutHandlersAreDisabled)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    // The 0 stands for a separator. SC_CLOSE has no handler in these maps either, yet as a system
    // command it must stay enabled, unlike ID_NOBODY_CMD.
    const UINT items[] = {ID_VIEW_CMD, ID_FRAME_CMD, ID_TEST_APP_CMD, ID_NOBODY_CMD, 0,
                          ID_DISABLED_CMD, ID_CHECKED_CMD, ID_TEXT_CMD, ID_SHARED_CMD, SC_CLOSE};
    for (UINT id : items) {
        if (id == 0)
            popup.AppendMenu(MF_SEPARATOR);
        else
            popup.AppendMenu(MF_STRING, id, "item");
    }
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, ID_SUB_FIRST_CMD, "first");
    // Detach gives the handle up to the popup, which destroys its submenus along with itself.
    // Otherwise sub's destructor would destroy the same menu a second time.
    popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "More");

    // The high word of lParam is the system menu flag. With TRUE there, OnInitMenuPopup would skip
    // the update.
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), MAKELPARAM(0, FALSE));

    struct Expect {
        UINT id;
        bool grayed;
        bool checked;
    };
    const Expect expected[] = {
        {ID_VIEW_CMD, false, false},   {ID_FRAME_CMD, false, false},   {ID_TEST_APP_CMD, false, false},
        {ID_NOBODY_CMD, true, false},  {ID_DISABLED_CMD, true, false}, {ID_CHECKED_CMD, false, true},
        {ID_TEXT_CMD, false, false},   {ID_SHARED_CMD, true, false},   {SC_CLOSE, false, false},
    };
    for (const Expect& e : expected) {
        UINT state = popup.GetMenuState(e.id, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) != 0, e.grayed) << e.id;
        EXPECT_EQ((state & MF_CHECKED) != 0, e.checked) << e.id;
    }
    CString text;
    popup.GetMenuString(ID_TEXT_CMD, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Renamed");
    // The cascading entry follows the update of its first item.
    EXPECT_TRUE(popup.GetMenuState(popup.GetMenuItemCount() - 1, MF_BYPOSITION) & MF_GRAYED);
}

// A command's handler can be out of reach for a while (its view is not the
// one the frame routes to); the item greyed meanwhile must come back.
TEST_F(RoutingFixture, ItemsGreyedWhileTheirHandlerWasOutOfReachComeBack)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, ID_VIEW_CMD, "view item");
    // The button shares its ID with the menu item, so one command is followed through both update
    // paths, menu and control.
    CWnd button;
    ASSERT_TRUE(button.Create("BUTTON", "v", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 10, 10), &frame, ID_VIEW_CMD));

    auto update = [&] {
        frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), MAKELPARAM(0, FALSE));
        frame.UpdateDialogControls(&frame, TRUE);
    };
    struct Step {
        CRoutedView* routed;
        bool enabled;
    };
    // The null step comes twice so that an update also meets an item that is already grey before
    // the view returns.
    const Step steps[] = {{&view, true}, {nullptr, false}, {nullptr, false}, {&view, true}};
    for (const Step& step : steps) {
        frame.view = step.routed;
        update();
        EXPECT_EQ((popup.GetMenuState(ID_VIEW_CMD, MF_BYCOMMAND) & MF_GRAYED) == 0, step.enabled);
        EXPECT_EQ(button.IsWindowEnabled() != FALSE, step.enabled);
    }
}

TEST_F(RoutingFixture, ControlsAreUpdatedAtIdleTime)
{
    CWnd handled, orphan, autoCheck;
    ASSERT_TRUE(handled.Create("BUTTON", "a", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 10, 10), &frame, ID_FRAME_CMD));
    ASSERT_TRUE(orphan.Create("BUTTON", "b", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 10, 10), &frame, ID_NOBODY_CMD));
    // An auto check box keeps its own state, so it must stay enabled without a handler. Its ID,
    // 32903, lies beyond the enum and is handled nowhere here.
    ASSERT_TRUE(autoCheck.Create("BUTTON", "c", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 10, 10), &frame, ID_NOBODY_CMD + 100));
    frame.UpdateDialogControls(&frame, TRUE);
    EXPECT_TRUE(handled.IsWindowEnabled());
    EXPECT_FALSE(orphan.IsWindowEnabled());
    EXPECT_TRUE(autoCheck.IsWindowEnabled());

    // The idle loop sends WM_IDLEUPDATECMDUI down the main window's tree once,
    // then clears the temporary objects.
    frame.ShowWindow(SW_SHOWNOACTIVATE);
    theTestApp.m_pMainWnd = &frame;
    // TRUE asks for another idle round, and FALSE from the second call says the work is done.
    EXPECT_TRUE(theTestApp.OnIdle(0));
    EXPECT_EQ(view.idleUpdates, 1);
    // The desktop window has no CWnd of its own, so this makes a temporary one, which the next
    // OnIdle call has to drop.
    CWnd::FromHandle(::GetDesktopWindow());
    EXPECT_FALSE(theTestApp.OnIdle(1));
    EXPECT_EQ(CHandleMap::LookupTemporary(KovaHandleKind::Wnd, ::GetDesktopWindow()), nullptr);
    theTestApp.m_pMainWnd = nullptr;
}

}  // namespace

// A radio item shows the framework's dot as its checked bitmap, where menus
// drawn by their owner look for it.
TEST(CmdUI, RadioMenuItemsGetTheDotAsTheirCheckedBitmap)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 100, "one");
    popup.AppendMenu(MF_STRING, 101, "two");
    // Filled in by hand the way a menu update would do it, with m_nIndex being the item's
    // position. Only item 0 is switched on, but both must get the dot.
    CCmdUI state;
    state.m_pMenu = &popup;
    state.m_nIndexMax = 2;
    for (UINT index : {0u, 1u}) {
        state.m_nIndex = index;
        state.m_nID = 100 + index;
        state.SetRadio(index == 0);
    }
    HBITMAP dot = AfxGetRadioCheckBitmap();
    ASSERT_NE(nullptr, dot);
    for (UINT index : {0u, 1u}) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_CHECKMARKS;
        ASSERT_TRUE(popup.GetMenuItemInfo(index, &info, TRUE));
        EXPECT_TRUE(info.fType & MFT_RADIOCHECK) << index;
        EXPECT_EQ(index == 0, (info.fState & MFS_CHECKED) != 0) << index;
        EXPECT_EQ(dot, info.hbmpChecked) << index;
    }

    BITMAP bm = {};
    ::GetObjectA(dot, sizeof bm, &bm);
    EXPECT_EQ(::GetSystemMetrics(SM_CXMENUCHECK), bm.bmWidth);
    EXPECT_EQ(::GetSystemMetrics(SM_CYMENUCHECK), bm.bmHeight);
    // With one bit per pixel, GetPixel can only answer black or white here. The middle must be
    // black, while the corner and the spot above the dot stay white.
    EXPECT_EQ(1, bm.bmBitsPixel);
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The old object is kept so that the dot can be selected out again before the DC is deleted.
    HGDIOBJ old = ::SelectObject(dc, dot);
    EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc, bm.bmWidth / 2, bm.bmHeight / 2));
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(dc, 1, 1));
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(dc, bm.bmWidth / 2, 1));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
}

// The wait cursor is one for the thread, whichever way it is asked for: it
// shows while any of its nested users waits, comes back where something
// else set a cursor meanwhile, and after the last user the cursor there was
// before is back.
TEST(WaitCursor, NestedUsersShareItAndTheCursorBeforeComesBack)
{
    const HCURSOR before = ::LoadCursor(nullptr, IDC_CROSS);
    const HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
    ::SetCursor(before);
    {
        // Counts to 1. BeginWaitCursor makes it 2 and DoWaitCursor(1) makes it 3; the two releases
        // below bring it back to 1, so the wait cursor must still show until outer's destructor
        // ends the last use.
        CWaitCursor outer;
        EXPECT_EQ(::GetCursor(), wait);
        CCmdTarget target;
        target.BeginWaitCursor();
        theTestApp.DoWaitCursor(1);
        ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
        // Puts the wait cursor back over the I-beam without adding another user.
        outer.Restore();
        EXPECT_EQ(::GetCursor(), wait);
        theTestApp.DoWaitCursor(-1);
        target.EndWaitCursor();
        EXPECT_EQ(::GetCursor(), wait) << "one user still waits";
    }
    EXPECT_EQ(::GetCursor(), before);
}
