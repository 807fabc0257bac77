// Control bars in a real frame: a toolbar loaded from a resource, a status
// bar with an owner-drawn pane, a dialog bar, docking at the sides and
// floating, the bar commands, and the tooltip and status prompt of a button.
// The cases of BarsInput move the real mouse (SetCursorPos and SendInput),
// those of BarsPixels read the screen; both run alone on the display.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include "PointerInput.h"
#include "TestEnv.h"
#include "res/BarsIds.h"

#include <string>
#include <vector>

namespace {

class CBarsApp : public CWinApp {
public:
    CBarsApp() : CWinApp("KovaBarsTest") {}
};

CBarsApp theApp;

// Runs the thread's messages the way its loop does (tooltips and accelerators
// see them first), and its idle work when none are waiting, until done() holds
// or the time is up.
template <class Done>
bool PumpUntil(Done done, DWORD ms = 5000)
{
    DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > ms)
            return false;
        MSG msg;
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue;
            if (!theApp.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        } else {
            theApp.OnIdle(0);
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    return true;
}

// Everything that is waiting now, and the idle work after it.
void Drain()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT && !theApp.PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    theApp.OnIdle(0);
}

std::string Text(HWND h)
{
    char buf[256] = {};
    ::GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

// A rectangle of a child in its frame's client coordinates.
CRect RectIn(HWND child, HWND frame)
{
    CRect r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, frame, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

void MoveMouse(CPoint screen)
{
    pointer::Send({pointer::MoveTo(screen)});
}

void Click(CPoint screen, int times = 1)
{
    pointer::LeftClick(screen, times);
}

// The status bar's owner-drawn pane paints its text's length in a colour, so
// that the test can see that it was asked and with which text.
class CTestStatusBar : public CStatusBar {
public:
    std::vector<std::string> drawn;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        drawn.push_back(reinterpret_cast<LPCSTR>(dis->itemData));
        HBRUSH brush = ::CreateSolidBrush(RGB(0, 128, 255));
        ::FillRect(dis->hDC, &dis->rcItem, brush);
        ::DeleteObject(brush);
    }
};

// The client area's leftover: what the bars do not take.
class CPaneWnd : public CWnd {
};

class CBarsFrame : public CFrameWnd {
public:
    CToolBar toolbar;
    CTestStatusBar status;
    CToolBar side;
    CPaneWnd pane;
    std::vector<UINT> commands;
    int notifies = 0;
    int drawRequests = 0;
    BOOL playEnabled = FALSE;
    CString paneAText = "Alpha";

    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override
    {
        return pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST);
    }

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR, ID_BARS_PANE_A, ID_BARS_PANE_B};
        if (!status.Create(this) || !status.SetIndicators(indicators, 3))
            return -1;
        if (!toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY) ||
            !toolbar.LoadToolBar(IDR_BARS))
            return -1;
        if (!side.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_GRIPPER, CRect(0, 0, 0, 0),
                           ID_BARS_SIDEBAR) ||
            !side.LoadToolBar(IDR_BARS_SIDE))
            return -1;
        side.SetWindowText("Side");
        EnableDocking(CBRS_ALIGN_ANY);
        toolbar.EnableDocking(CBRS_ALIGN_ANY);
        side.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&toolbar, AFX_IDW_DOCKBAR_TOP);
        DockControlBar(&side, AFX_IDW_DOCKBAR_LEFT);
        return 0;
    }
    afx_msg void OnOpen() { commands.push_back(ID_BARS_OPEN); }
    afx_msg void OnPlay() { commands.push_back(ID_BARS_PLAY); }
    afx_msg void OnStop() { commands.push_back(ID_BARS_STOP); }
    afx_msg void OnUpdatePlay(CCmdUI* pCmdUI) { pCmdUI->Enable(playEnabled); }
    afx_msg void OnUpdateStop(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    afx_msg void OnUpdatePaneA(CCmdUI* pCmdUI) { pCmdUI->SetText(paneAText); }
    afx_msg void OnButtonClick(NMHDR*, LRESULT* pResult)
    {
        ++notifies;
        *pResult = 7;
    }
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
    {
        if (nIDCtl == IDC_BARS_BUTTON)
            ++drawRequests;
        CFrameWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
    }
};

BEGIN_MESSAGE_MAP(CBarsFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_BARS_OPEN, OnOpen)
    ON_COMMAND(ID_BARS_PLAY, OnPlay)
    ON_COMMAND(ID_BARS_STOP, OnStop)
    ON_UPDATE_COMMAND_UI(ID_BARS_PLAY, OnUpdatePlay)
    ON_UPDATE_COMMAND_UI(ID_BARS_STOP, OnUpdateStop)
    ON_UPDATE_COMMAND_UI(ID_BARS_PANE_A, OnUpdatePaneA)
    ON_NOTIFY(NM_CLICK, IDC_BARS_BUTTON, OnButtonClick)
    ON_WM_DRAWITEM()
    // The side bar's id is its command, as the standard bars' ids are theirs.
    ON_COMMAND_EX(ID_BARS_SIDEBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_BARS_SIDEBAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

// A dialog bar that handles one command itself; its button may draw itself.
class COwnDrawButton : public CButton {
public:
    int draws = 0;
    void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
};

class CTestDialogBar : public CDialogBar {
public:
    int own = 0;
    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnStop() { ++own; }
};
BEGIN_MESSAGE_MAP(CTestDialogBar, CDialogBar)
    ON_COMMAND(ID_BARS_STOP, OnStop)
END_MESSAGE_MAP()

class Bars : public ::testing::Test {
protected:
    CBarsFrame* frame = nullptr;

    void SetUp() override
    {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        frame = new CBarsFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_BARS, WS_OVERLAPPEDWINDOW));
        theApp.m_pMainWnd = frame;
        frame->SetWindowPos(nullptr, 60, 60, 640, 420, SWP_NOZORDER);
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->UpdateWindow();
        frame->SetForegroundWindow();
        Drain();
    }
    void TearDown() override
    {
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        theApp.m_pMainWnd = nullptr;
        Drain();
    }

    CPoint ButtonCentre(CToolBar& bar, int index)
    {
        CRect r;
        bar.GetItemRect(index, &r);
        bar.ClientToScreen(&r);
        return r.CenterPoint();
    }
    CRect Client(CWnd& wnd) { return RectIn(wnd.m_hWnd, frame->m_hWnd); }
};

class BarsInput : public Bars {};
// Pixels read back from the screen: no other test's window may lie over the frame.
class BarsPixels : public Bars {};

}  // namespace

TEST_F(BarsPixels, ToolBarFromResourceHasItsButtonsSizesAndImages)
{
    CToolBar& bar = frame->toolbar;
    ASSERT_EQ(bar.GetCount(), 6);
    const UINT ids[] = {ID_BARS_OPEN, ID_SEPARATOR, ID_BARS_PLAY, ID_BARS_STOP, ID_BARS_RECORD, ID_BARS_INFO};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar.GetItemID(i), ids[i]) << i;
    EXPECT_EQ(bar.GetButtonStyle(1) & TBBS_SEPARATOR, static_cast<UINT>(TBBS_SEPARATOR));
    EXPECT_EQ(bar.CommandToIndex(ID_BARS_STOP), 3);
    EXPECT_EQ(bar.m_sizeImage, CSize(16, 15));
    EXPECT_EQ(bar.m_sizeButton, CSize(23, 22));
    CRect r;
    bar.GetItemRect(0, &r);
    EXPECT_EQ(r.Size(), CSize(23, 22));
    // Images in order, the separator taking none: "stop" is the third image.
    UINT id = 0, style = 0;
    int image = -1;
    bar.GetButtonInfo(3, id, style, image);
    EXPECT_EQ(image, 2);

    // The bitmap's grey background became the button face.
    bar.RedrawWindow();
    HDC dc = ::GetDC(bar.m_hWnd);
    CRect open;
    bar.GetItemRect(0, &open);
    COLORREF corner = ::GetPixel(dc, open.left + 4, open.top + 4);
    COLORREF folder = ::GetPixel(dc, open.CenterPoint().x, open.CenterPoint().y);
    ::ReleaseDC(bar.m_hWnd, dc);
    EXPECT_EQ(corner, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(folder, RGB(255, 255, 0));
}

TEST_F(Bars, MissingOrDamagedToolBarResourceFails)
{
    // IDR_BARS_SHORT and IDR_BARS_VERSION have no bitmap either: they must fail before it.
    for (UINT id : {999u, static_cast<UINT>(IDR_BARS_SHORT), static_cast<UINT>(IDR_BARS_VERSION)}) {
        SCOPED_TRACE(id);
        CToolBar bar;
        ASSERT_TRUE(bar.Create(frame));
        EXPECT_FALSE(bar.LoadToolBar(id));
        EXPECT_EQ(bar.GetCount(), 0);
    }
}

TEST_F(Bars, IndicatorWithoutAStringGivesAnEmptyPane)
{
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | CBRS_BOTTOM, AFX_IDW_STATUS_BAR + 0x10));
    const UINT ids[] = {ID_SEPARATOR, ID_BARS_NO_STRING, ID_BARS_PANE_A};
    EXPECT_FALSE(bar.SetIndicators(ids, 3));
    ASSERT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(std::string(bar.GetPaneText(1)), "");
    EXPECT_EQ(std::string(bar.GetPaneText(2)), "Alpha");
}

TEST_F(Bars, IdleUpdatesButtonsThroughCCmdUI)
{
    CToolBar& bar = frame->toolbar;
    auto enabled = [&](UINT id) { return bar.SendMessage(TB_ISBUTTONENABLED, id) != 0; };
    auto checked = [&](UINT id) { return bar.SendMessage(TB_ISBUTTONCHECKED, id) != 0; };
    frame->playEnabled = FALSE;
    theApp.OnIdle(0);
    EXPECT_FALSE(enabled(ID_BARS_PLAY));             // its handler says no
    EXPECT_TRUE(enabled(ID_BARS_OPEN));              // has a command handler
    EXPECT_FALSE(enabled(ID_BARS_RECORD));           // nobody handles it
    EXPECT_TRUE(checked(ID_BARS_STOP));              // checked by its handler
    EXPECT_TRUE(bar.GetButtonStyle(3) & TBBS_CHECKED);
    EXPECT_TRUE(bar.GetButtonStyle(2) & TBBS_DISABLED);

    frame->playEnabled = TRUE;
    theApp.OnIdle(0);
    EXPECT_TRUE(enabled(ID_BARS_PLAY));
}

TEST_F(Bars, StatusBarPanesFromIndicators)
{
    CStatusBar& bar = frame->status;
    ASSERT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.CommandToIndex(ID_BARS_PANE_B), 2);
    EXPECT_EQ(bar.CommandToIndex(12345), -1);
    EXPECT_EQ(std::string(bar.GetPaneText(1)), "Alpha");
    EXPECT_EQ(std::string(bar.GetPaneText(2)), "Beta, wider");

    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(id, static_cast<UINT>(ID_SEPARATOR));
    EXPECT_EQ(style, static_cast<UINT>(SBPS_NOBORDERS | SBPS_STRETCH));
    int alpha = 0, beta = 0;
    bar.GetPaneInfo(1, id, style, alpha);
    bar.GetPaneInfo(2, id, style, beta);
    EXPECT_GT(beta, alpha);  // wide enough for its text

    // The stretching pane takes the rest: the last pane ends near the right.
    CRect client, last, first;
    bar.GetClientRect(&client);
    bar.GetItemRect(2, &last);
    bar.GetItemRect(0, &first);
    EXPECT_GT(first.Width(), client.Width() / 2);
    EXPECT_LE(last.right, client.right);
    EXPECT_GE(last.right, client.right - client.Height() - 2);

    // A pane's text goes to the control; the window text is pane 0's.
    ASSERT_TRUE(bar.SetPaneText(2, "Changed"));
    char text[64] = {};
    bar.SendMessage(SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Changed");
    bar.SetWindowText("Message");
    EXPECT_EQ(std::string(bar.GetPaneText(0)), "Message");
    EXPECT_EQ(Text(bar.m_hWnd), "Message");
    EXPECT_FALSE(bar.SetPaneText(7, "nowhere"));

    // Panes answer CCmdUI at idle: a handler's text, a width that stays.
    frame->paneAText = "Alpha 2";
    theApp.OnIdle(0);
    EXPECT_EQ(std::string(bar.GetPaneText(1)), "Alpha 2");
}

TEST_F(BarsPixels, OwnerDrawnPaneIsDrawnWithItsText)
{
    CTestStatusBar& bar = frame->status;
    bar.SetPaneText(1, "Drawn text");
    bar.SetPaneStyle(1, SBPS_OWNERDRAW);
    bar.drawn.clear();
    bar.RedrawWindow();
    ASSERT_FALSE(bar.drawn.empty());
    EXPECT_EQ(bar.drawn.back(), "Drawn text");
    CRect pane;
    bar.GetItemRect(1, &pane);
    HDC dc = ::GetDC(bar.m_hWnd);
    COLORREF c = ::GetPixel(dc, pane.CenterPoint().x, pane.CenterPoint().y);
    ::ReleaseDC(bar.m_hWnd, dc);
    EXPECT_EQ(c, RGB(0, 128, 255));
}

TEST_F(Bars, MenuPromptsAndReadyInTheMessagePane)
{
    HMENU menu = ::GetMenu(frame->m_hWnd);
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_BARS_OPEN, MF_STRING), reinterpret_cast<LPARAM>(menu));
    EXPECT_EQ(std::string(frame->status.GetPaneText(0)), "Opens a file");
    char shown[64] = {};
    frame->status.SendMessage(SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, "Opens a file");
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(std::string(frame->status.GetPaneText(0)), "Ready");
}

TEST_F(Bars, FrameLaysOutTheClientAreaAroundTheBars)
{
    CRect client;
    frame->GetClientRect(&client);
    CRect top = Client(*frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
    CRect left = Client(*frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    CRect status = Client(frame->status);
    CRect pane = Client(frame->pane);
    // The status bar spans the bottom; the top dock bar the width above the rest.
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.Width(), client.Width());
    EXPECT_EQ(top.top, 0);
    EXPECT_EQ(top.Width(), client.Width());
    EXPECT_EQ(left.top, top.bottom);
    EXPECT_EQ(left.bottom, status.top);
    EXPECT_EQ(pane, CRect(left.right, top.bottom, client.right, status.top));
    // The docked toolbar sits in its dock bar, as wide as its buttons.
    EXPECT_EQ(frame->toolbar.GetParent(), frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
    CRect bar = Client(frame->toolbar);
    EXPECT_EQ(bar.Height(), top.Height());
    EXPECT_LT(bar.Width(), client.Width() / 2);
    // The side bar is a column: taller than wide.
    CRect sideBar = Client(frame->side);
    EXPECT_GT(sideBar.Height(), sideBar.Width());
    EXPECT_EQ(sideBar.Width(), left.Width());

    // Docking it at the right moves the room there.
    frame->DockControlBar(&frame->side, AFX_IDW_DOCKBAR_RIGHT);
    CRect right = Client(*frame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT));
    pane = Client(frame->pane);
    EXPECT_EQ(right.right, client.right);
    EXPECT_EQ(pane.left, 0);
    EXPECT_EQ(pane.right, right.left);
}

TEST_F(Bars, BarCommandHidesAndShowsItsBar)
{
    CToolBar& side = frame->side;
    auto checked = [&]() {
        CMenu* view = frame->GetMenu()->GetSubMenu(1);
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view->m_hMenu), 1);
        return (::GetMenuState(view->m_hMenu, ID_BARS_SIDEBAR, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    EXPECT_TRUE(checked());
    frame->SendMessage(WM_COMMAND, ID_BARS_SIDEBAR);
    EXPECT_FALSE(side.IsWindowVisible());
    EXPECT_FALSE(checked());
    EXPECT_EQ(Client(frame->pane).left, 0);  // the left dock bar is empty now

    frame->SendMessage(WM_COMMAND, ID_BARS_SIDEBAR);
    EXPECT_TRUE(side.IsWindowVisible());
    EXPECT_TRUE(checked());
    EXPECT_EQ(Client(frame->pane).left, Client(side).right);

    // The standard bars' ids are commands of the frame itself.
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(frame->status.IsWindowVisible());
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(Client(frame->pane).bottom, client.bottom);
}

TEST_F(Bars, FloatingBarLivesInAToolWindowAndDocksBack)
{
    CToolBar& side = frame->side;
    frame->FloatControlBar(&side, CPoint(300, 300));
    EXPECT_TRUE(side.IsFloating());
    HWND mini = ::GetAncestor(side.m_hWnd, GA_ROOT);
    ASSERT_NE(mini, frame->m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(mini));
    EXPECT_EQ(::GetWindow(mini, GW_OWNER), frame->m_hWnd);
    CRect miniRect;
    ::GetWindowRect(mini, &miniRect);
    EXPECT_EQ(miniRect.TopLeft(), CPoint(300, 300));
    // Floating, the bar is a row and the tool window fits it.
    CRect bar;
    side.GetWindowRect(&bar);
    EXPECT_GT(bar.Width(), bar.Height());
    CRect miniClient;
    ::GetClientRect(mini, &miniClient);
    EXPECT_EQ(miniClient.Size(), bar.Size());
    EXPECT_EQ(Client(frame->pane).left, 0);

    // Floating bars are updated at idle too.
    frame->playEnabled = FALSE;
    Drain();
    EXPECT_FALSE(side.SendMessage(TB_ISBUTTONENABLED, ID_BARS_PLAY));

    // Its command hides the tool window with it.
    frame->SendMessage(WM_COMMAND, ID_BARS_SIDEBAR);
    EXPECT_FALSE(::IsWindowVisible(mini));
    frame->SendMessage(WM_COMMAND, ID_BARS_SIDEBAR);
    EXPECT_TRUE(::IsWindowVisible(mini));

    side.m_pDockContext->ToggleDocking();
    EXPECT_FALSE(side.IsFloating());
    EXPECT_EQ(side.GetParent(), frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    Drain();
    EXPECT_FALSE(::IsWindow(mini));  // the emptied tool window is gone
}

TEST_F(Bars, BarForwardsItsChildrensCommandsToTheFrameOnce)
{
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, IDD_BARS_DIALOGBAR, CBRS_BOTTOM | WS_VISIBLE, AFX_IDW_DIALOGBAR));
    frame->RecalcLayout();
    // The dialog bar takes its template's height above the status bar.
    CRect dlg = Client(bar);
    EXPECT_EQ(dlg.bottom, Client(frame->status).top);
    EXPECT_EQ(dlg.Height(), bar.m_sizeDefault.cy + 1);  // and its top border

    // A button of the bar reaches the frame's handler once.
    frame->commands.clear();
    HWND button = ::GetDlgItem(bar.m_hWnd, IDC_BARS_BUTTON);
    ::SetWindowLongPtrA(button, GWLP_ID, ID_BARS_OPEN);
    ::SendMessageA(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_BARS_OPEN, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(frame->commands, std::vector<UINT>{ID_BARS_OPEN});
    // ... and is enabled by the frame's handlers at idle.
    ::SetWindowLongPtrA(button, GWLP_ID, ID_BARS_PLAY);
    frame->playEnabled = FALSE;
    theApp.OnIdle(0);
    EXPECT_FALSE(::IsWindowEnabled(button));
    bar.DestroyWindow();
}

TEST_F(BarsInput, ClickOnAButtonRunsItsCommandOnce)
{
    frame->commands.clear();
    Click(ButtonCentre(frame->toolbar, 0));
    EXPECT_TRUE(PumpUntil([&] { return !frame->commands.empty(); }));
    Drain();
    EXPECT_EQ(frame->commands, std::vector<UINT>{ID_BARS_OPEN});

    // A disabled button runs nothing.
    frame->playEnabled = FALSE;
    theApp.OnIdle(0);
    Click(ButtonCentre(frame->toolbar, 2));
    Click(ButtonCentre(frame->toolbar, 3));  // a command after it tells when input has been handled
    EXPECT_TRUE(PumpUntil([&] { return frame->commands.size() == 2; }));
    EXPECT_EQ(frame->commands, (std::vector<UINT>{ID_BARS_OPEN, ID_BARS_STOP}));
}

TEST_F(BarsInput, ButtonShowsItsTipAndItsPrompt)
{
    MoveMouse(ButtonCentre(frame->toolbar, 3));
    MoveMouse(ButtonCentre(frame->toolbar, 3) + CPoint(1, 0));
    HWND tip = AfxGetToolTipWindow();
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(tip); }));
    TOOLINFOA ti = {};
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    ASSERT_TRUE(::SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(ti.hwnd, frame->toolbar.m_hWnd);
    EXPECT_EQ(ti.uId, static_cast<UINT_PTR>(ID_BARS_STOP));
    EXPECT_EQ(Text(tip), "Stop");
    // Fly-by: the status bar shows the button's prompt while the mouse is on it.
    EXPECT_EQ(std::string(frame->status.GetPaneText(0)), "Stops playing");

    CRect pane = Client(frame->pane);
    CPoint away = pane.CenterPoint();
    frame->ClientToScreen(&away);
    MoveMouse(away);
    EXPECT_TRUE(PumpUntil([&] { return std::string(frame->status.GetPaneText(0)) == "Ready"; }));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindowVisible(tip); }));
}

TEST_F(BarsInput, DoubleClickFloatsADockedBarAndDocksItBack)
{
    CToolBar& side = frame->side;
    CRect bar;
    side.GetWindowRect(&bar);
    // The gripper: the top strip of a bar docked at the left.
    Click(CPoint(bar.CenterPoint().x, bar.top + 3), 2);
    ASSERT_TRUE(PumpUntil([&] { return side.IsFloating(); }));
    HWND mini = ::GetAncestor(side.m_hWnd, GA_ROOT);
    ASSERT_NE(mini, frame->m_hWnd);
    EXPECT_EQ(Client(frame->pane).left, 0);

    // A double click on the tool window's caption docks the bar where it was.
    CRect miniRect;
    ::GetWindowRect(mini, &miniRect);
    CRect miniClient;
    ::GetClientRect(mini, &miniClient);
    ::MapWindowPoints(mini, nullptr, reinterpret_cast<LPPOINT>(&miniClient), 2);
    Click(CPoint(miniRect.left + 8, (miniRect.top + miniClient.top) / 2), 2);
    ASSERT_TRUE(PumpUntil([&] { return !side.IsFloating(); }));
    EXPECT_EQ(side.GetParent(), frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(Client(frame->pane).left, Client(side).right);
}

TEST_F(BarsInput, DraggingAFloatingBarToASideDocksItThere)
{
    CToolBar& side = frame->side;
    frame->FloatControlBar(&side, CPoint(250, 200));
    HWND mini = ::GetAncestor(side.m_hWnd, GA_ROOT);
    CRect miniRect, miniClient;
    ::GetWindowRect(mini, &miniRect);
    ::GetClientRect(mini, &miniClient);
    ::MapWindowPoints(mini, nullptr, reinterpret_cast<LPPOINT>(&miniClient), 2);
    CPoint grab(miniRect.left + 8, (miniRect.top + miniClient.top) / 2);
    CRect right = Client(*frame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT));
    CPoint drop(right.left - 5, (right.top + right.bottom) / 2);
    frame->ClientToScreen(&drop);

    MoveMouse(grab);
    INPUT down = {};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ::SendInput(1, &down, sizeof down);
    MoveMouse(grab + CPoint(20, 10));
    MoveMouse(drop);
    INPUT up = down;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &up, sizeof up);
    ASSERT_TRUE(PumpUntil([&] { return !side.IsFloating(); }));
    EXPECT_EQ(side.GetParent(), frame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT));
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(Client(side).right, client.right);
}

TEST_F(Bars, BarHandsCommandsNotificationsAndDrawingToTheFrameOnce)
{
    CTestDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, IDD_BARS_DIALOGBAR, CBRS_BOTTOM | WS_VISIBLE, AFX_IDW_DIALOGBAR));
    HWND button = ::GetDlgItem(bar.m_hWnd, IDC_BARS_BUTTON);
    COwnDrawButton drawn;
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = IDC_BARS_BUTTON;
    dis.hwndItem = button;
    NMHDR click = {button, IDC_BARS_BUTTON, static_cast<UINT>(NM_CLICK)};
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool subclassed;
        std::vector<UINT> commands;  // the frame's command handlers run
        int notifies, frameDraws, buttonDraws, barOwn;
    } cases[] = {
        {"command of a child", WM_COMMAND, MAKEWPARAM(ID_BARS_OPEN, BN_CLICKED), reinterpret_cast<LPARAM>(button),
         false, {ID_BARS_OPEN}, 0, 0, 0, 0},
        {"command the bar handles", WM_COMMAND, MAKEWPARAM(ID_BARS_STOP, BN_CLICKED), reinterpret_cast<LPARAM>(button),
         false, {}, 0, 0, 0, 1},
        {"menu command", WM_COMMAND, ID_BARS_PLAY, 0, false, {ID_BARS_PLAY}, 0, 0, 0, 0},
        {"notification", WM_NOTIFY, IDC_BARS_BUTTON, reinterpret_cast<LPARAM>(&click), false, {}, 1, 0, 0, 0},
        {"drawing for the owner", WM_DRAWITEM, IDC_BARS_BUTTON, reinterpret_cast<LPARAM>(&dis), false, {}, 0, 1, 0, 0},
        {"drawing the button does", WM_DRAWITEM, IDC_BARS_BUTTON, reinterpret_cast<LPARAM>(&dis), true, {}, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.subclassed) {
            ASSERT_TRUE(drawn.SubclassWindow(button));
        }
        frame->commands.clear();
        frame->notifies = frame->drawRequests = drawn.draws = bar.own = 0;
        frame->playEnabled = TRUE;
        LRESULT result = ::SendMessageA(bar.m_hWnd, c.message, c.wParam, c.lParam);
        EXPECT_EQ(frame->commands, c.commands);
        EXPECT_EQ(frame->notifies, c.notifies);
        EXPECT_EQ(frame->drawRequests, c.frameDraws);
        EXPECT_EQ(drawn.draws, c.buttonDraws);
        EXPECT_EQ(bar.own, c.barOwn);
        if (c.message == WM_NOTIFY) {
            EXPECT_EQ(result, 7);  // the owner's answer comes back
        }
        if (c.subclassed) {
            drawn.UnsubclassWindow();
        }
    }
    bar.DestroyWindow();
}

TEST_F(Bars, ToolBarLayoutFollowsTheMode)
{
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    ASSERT_TRUE(bar.LoadToolBar(IDR_BARS));
    CRect in(0, 0, 0, 0);
    bar.CalcInsideRect(in, TRUE);
    const int button = 23, separator = 6;
    const int row = 5 * button + separator;
    // A separator that ends a row adds up to a row of its own (how much is the control's).
    struct Case {
        const char* what;
        int length;
        DWORD mode;
        int width;  // of the buttons alone
        int rows;   // of buttons
    } cases[] = {
        {"one row at the top", -1, LM_HORZ | LM_HORZDOCK, row, 1},
        {"one column at the side", -1, LM_VERTDOCK, button, 5},
        {"rows no wider than the length", 2 * button + 4, LM_HORZ | LM_COMMIT, 2 * button, 3},
        {"the width committed last", -1, LM_HORZ | LM_MRUWIDTH, 2 * button, 3},
        {"the narrowest rows no higher than the length", 2 * 22 + 5, LM_HORZ | LM_LENGTHY, 3 * button, 2},
    };
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_FLOATING);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSize size = bar.CalcDynamicLayout(c.length, c.mode);
        EXPECT_EQ(size.cx + in.Width(), c.width);
        int height = size.cy + in.Height();
        EXPECT_GE(height, c.rows * 22);
        EXPECT_LE(height, c.rows * 22 + (c.rows > 1 ? 22 + separator : 0));
    }
    // A stretched fixed layout fills the side.
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE).cx, 32767);
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, FALSE).cy, 32767);

    // Floating, its tool window's border sizes it: dragged narrow, it wraps.
    bar.EnableDocking(CBRS_ALIGN_ANY);
    bar.m_nMRUWidth = 32767;  // one row
    frame->FloatControlBar(&bar, CPoint(200, 200));
    HWND mini = ::GetAncestor(bar.m_hWnd, GA_ROOT);
    ASSERT_TRUE(::GetWindowLongPtrA(mini, GWL_STYLE) & WS_THICKFRAME);
    CRect window;
    ::GetWindowRect(mini, &window);
    CRect drag = window;
    drag.right = drag.left + window.Width() / 2;
    ::SendMessageA(mini, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&drag));
    EXPECT_LE(drag.Width(), window.Width() / 2);
    EXPECT_GT(drag.Height(), window.Height());
    ::MoveWindow(mini, drag.left, drag.top, drag.Width(), drag.Height(), TRUE);
    CRect after;
    ::GetWindowRect(mini, &after);
    EXPECT_EQ(after, drag);
    bar.DestroyWindow();
}

TEST_F(Bars, ChangedButtonsAreLaidOutAtIdle)
{
    CRect before = Client(frame->toolbar);
    const UINT fewer[] = {ID_BARS_OPEN, ID_BARS_PLAY};
    ASSERT_TRUE(frame->toolbar.SetButtons(fewer, 2));
    EXPECT_TRUE(frame->toolbar.m_bDelayedButtonLayout);
    EXPECT_EQ(Client(frame->toolbar), before);  // not yet
    theApp.OnIdle(0);
    CRect after = Client(frame->toolbar);
    EXPECT_EQ(after.Width(), before.Width() - 3 * 23 - 6);
    EXPECT_FALSE(frame->toolbar.m_bDelayedButtonLayout);
}

TEST_F(Bars, DisabledPaneShowsNoTextAndTheGripSizesTheFrame)
{
    CStatusBar& bar = frame->status;
    bar.SetPaneStyle(2, bar.GetPaneStyle(2) | SBPS_DISABLED);
    char shown[64] = {};
    bar.SendMessage(SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, "");
    EXPECT_EQ(std::string(bar.GetPaneText(2)), "Beta, wider");  // kept for later
    bar.SetPaneStyle(2, bar.GetPaneStyle(2) & ~SBPS_DISABLED);
    bar.SendMessage(SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, "Beta, wider");

    // The size grip in the bar's corner stays the control's.
    CRect r;
    bar.GetWindowRect(&r);
    LRESULT hit = bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, r.bottom - 2));
    EXPECT_EQ(hit, HTBOTTOMRIGHT);
}

TEST_F(BarsInput, ChildWindowOfABarShowsTheTipOfItsId)
{
    // No hit test of its own: the child under the mouse is the tool.
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(frame, IDD_BARS_DIALOGBAR, CBRS_BOTTOM | CBRS_TOOLTIPS | WS_VISIBLE, AFX_IDW_DIALOGBAR));
    frame->RecalcLayout();
    HWND button = ::GetDlgItem(bar.m_hWnd, IDC_BARS_BUTTON);
    ::SetWindowLongPtrA(button, GWLP_ID, ID_BARS_OPEN);  // a command the frame handles: enabled
    CRect r;
    ::GetWindowRect(button, &r);
    MoveMouse(r.CenterPoint());
    MoveMouse(r.CenterPoint() + CPoint(1, 1));
    HWND tip = AfxGetToolTipWindow();
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(tip); }));
    TOOLINFOA ti = {};
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    ASSERT_TRUE(::SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_TRUE(ti.uFlags & TTF_IDISHWND);
    EXPECT_EQ(ti.uId, reinterpret_cast<UINT_PTR>(button));
    EXPECT_EQ(Text(tip), "Open");

    // A disabled child still has its tip.
    ::SetWindowLongPtrA(button, GWLP_ID, ID_BARS_RECORD);  // no handler: disabled at idle
    CPoint away = Client(frame->pane).CenterPoint();
    frame->ClientToScreen(&away);
    MoveMouse(away);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindowVisible(tip) && !::IsWindowEnabled(button); }));
    MoveMouse(r.CenterPoint());
    MoveMouse(r.CenterPoint() + CPoint(1, 1));
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(tip); }));
    EXPECT_EQ(Text(tip), "Record");
    bar.DestroyWindow();
}
