// The frame that scripts/screenshot.sh photographs: the web-browser cool bar
// (menu bar, large toolbar with texts, busy animation, "Path" band), the
// status bar with a scrolling text, and, for the "popup" picture, the Edit
// menu open with its images, a checked and a disabled item. Not a test.
//
//   uilib_showcase.exe [coolbar|popup] [marker file]
#include "KovaFx.h"
#include "ShowcaseKit.h"
#include "UiTestIds.h"
#include "app/UIApp.h"
#include "bars/CoolBar.h"
#include "bars/UIStatusBar.h"
#include "menus/CoolMenu.h"

namespace {

const UINT_PTR kWatchTimer = 7;
const UINT WM_SHOW_STATE = WM_APP + 1;

// OnCreate builds the bars and the list, the posted WM_SHOW_STATE then sets up the picture, and
// the watch timer drives the marker until the program ends. The shot's name has to be in state
// before that message is handled.
class CShowFrame : public CFrameWnd {
public:
    CWebBrowserCoolBar coolBar;
    CUIStatusBar statusBar;
    CCCoolMenuManager menus;
    CListBox files;
    CString state;
    CShowcaseMarker marker{12};

    DECLARE_MESSAGE_MAP()
public:
    // Returning -1 makes the frame's Create fail, which ends InitInstance with FALSE.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        coolBar.m_nToolbarID = IDR_TEST_TOOLBAR;
        if (!coolBar.Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_BANDBORDERS |
                                      RBS_VARHEIGHT,
                            CBRS_ALIGN_TOP))
            return -1;
        coolBar.SetupLargeToolBar(true, true);
        coolBar.InsertLargeToolBarBand(1);
        // The -1 in wParam repeats the clip without end; the lParam plays from frame 0 to the last
        // one, which -1 stands for.
        coolBar.m_wndAnimate.SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, -1));
        coolBar.m_wndAddress.SetWindowText("C:\\Music\\Concerts");

        if (!statusBar.Create(this))
            return -1;
        statusBar.AddPane(0, 1);
        statusBar.AddPane(ID_PANE_A, 1);
        statusBar.AddPane(ID_PANE_C, 1);
        statusBar.UpdatePanes(false);
        statusBar.SetPaneText(ID_PANE_A, "44.1 kHz", true);
        statusBar.SetPaneText(ID_PANE_C, "03:12 / 05:47", true);

        // The empty rectangle is enough: the frame's layout gives the child with the id
        // AFX_IDW_PANE_FIRST the room the bars leave.
        if (!files.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 0, 0), this,
                          AFX_IDW_PANE_FIRST))
            return -1;
        // Without SWP_FRAMECHANGED the window would keep its old frame measurements and the new
        // edge would not show properly.
        files.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
        files.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        for (const char* name : {"01 - Overture.mp3", "02 - Allegro.mp3", "03 - Andante.mp3", "04 - Finale.mp3",
                                 "cover.jpg", "concert.m3u"})
            files.AddString(name);

        menus.Install(this);
        menus.LoadToolbar(IDR_TEST_TOOLBAR);
        return 0;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // The menu bar sees each message before the frame's own accelerator handling; TRUE means
        // it is used up and is not dispatched.
        if (coolBar.m_wndMenuBar.TranslateFrameMessage(pMsg))
            return TRUE;
        return CFrameWnd::PreTranslateMessage(pMsg);
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (id != kWatchTimer) {
            CFrameWnd::OnTimer(id);
            return;
        }
        // A moment for the scrolling text to move and everything to paint,
        // then the marker; its removal ends the program.
        marker.Tick();
    }
    afx_msg LRESULT OnShowState(WPARAM, LPARAM)
    {
        statusBar.SetScrollPane(0);
        statusBar.SetScrollingText("Now playing: Concert in the park - 02 - Allegro");
        statusBar.StartScrolling();
        // Any other name leaves the menu closed, so a mistyped shot gives the plain cool bar
        // picture.
        if (state == "popup")
            coolBar.m_wndMenuBar.TrackPopup(1);
        return 0;
    }
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    afx_msg void OnUpdateChecked(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(1);
    }
    // MFC greys a command that has neither a handler nor an update handler enabling it; this gives
    // the test commands a handler that does nothing when they are chosen.
    afx_msg void OnNothing() {}
};

// The ids in the ranges have no command handler here, so OnUpdateEnabled alone keeps their buttons
// and items from being greyed. Both ends of a range count: 42900 to 42910 covers eleven ids.
BEGIN_MESSAGE_MAP(CShowFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SHOW_STATE, OnShowState)
    ON_COMMAND(ID_TEST_COPY, OnNothing)
    ON_COMMAND(ID_TEST_PLAY, OnNothing)
    ON_COMMAND(ID_TEST_WRAP, OnNothing)
    ON_COMMAND(ID_TEST_PLAIN, OnNothing)
    ON_UPDATE_COMMAND_UI(ID_TEST_COPY, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(ID_TEST_PLAY, OnUpdateChecked)
    ON_UPDATE_COMMAND_UI(ID_TEST_WRAP, OnUpdateChecked)
    ON_UPDATE_COMMAND_UI(ID_TEST_PLAIN, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI_RANGE(32700, 32899, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI_RANGE(42900, 42910, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(57666, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(kAddressBoxId, OnUpdateEnabled)
END_MESSAGE_MAP()

class CShowcaseApp : public CUIApp {
public:
    BOOL InitInstance() override
    {
        // The cool bar is a rebar control, whose window class comes with ICC_COOL_CLASSES; this
        // must run before the frame creates its children.
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_USEREX_CLASSES};
        ::InitCommonControlsEx(&icc);
        // Never deleted here: CFrameWnd deletes itself when its window is destroyed, and also when
        // Create fails, so the pointer must not be used after that.
        auto* frame = new CShowFrame;
        frame->state = __argc > 1 ? __argv[1] : "coolbar";
        frame->marker.SetPath(__argc > 2 ? __argv[2] : "uilib_showcase.ready");
        if (!frame->Create(nullptr, "Kova", WS_OVERLAPPEDWINDOW, CRect(40, 30, 800, 550)))
            return FALSE;
        m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->RecalcLayout();
        frame->UpdateWindow();
        // Started after UpdateWindow has painted the frame, so the ticks, ten a second, do not
        // count the time spent building it.
        frame->SetTimer(kWatchTimer, 100);
        // Posted rather than sent, so OnShowState runs from the message loop, once InitInstance
        // has returned.
        frame->PostMessage(WM_SHOW_STATE);
        return TRUE;
    }
};

// MFC's WinMain finds the application through this global, which has to be constructed before it
// runs, and calls InitInstance on it.
CShowcaseApp theApp;

}  // namespace
