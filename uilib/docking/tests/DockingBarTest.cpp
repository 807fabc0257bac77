// The docking control bar and the tab bar in a real frame: the non-client
// layout of each side, the buttons and the gripper, floating and docking
// again, sizing by dragging the edge with the real mouse, and the tab bar's
// views (exactly one shown after each click) and their layout.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "PointerInput.h"
#include "WindowPixels.h"
#include "TestUIApp.h"
#include "UiTestIds.h"
#include "docking/CJViewTabBar.h"

#include <string>
#include <vector>

namespace {

const UINT kBarId = 32840;

class CDockTestFrame : public CFrameWnd {
public:
    CWnd pane;
    std::vector<UINT> commands;
    CRect menuRect;  // of the popup open when a menu loop fell idle; the loop is ended then
    void PostNcDestroy() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
            HWND popup = ::FindWindowA("#32768", nullptr);
            if (popup && ::IsWindowVisible(popup)) {
                ::GetWindowRect(popup, &menuRect);
                ::EndMenu();
            }
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam == 0)
            commands.push_back(LOWORD(wParam));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
};

// A view of the tab bar that paints nothing of its own.
class CTabTestView : public CView {
    DECLARE_DYNCREATE(CTabTestView)
};
IMPLEMENT_DYNCREATE(CTabTestView, CView)

// A rectangle of a window in another window's client coordinates.
void DoubleClick(CPoint screen)
{
    ::SetCursorPos(screen.x, screen.y);
    INPUT in[4] = {};
    for (int i = 0; i < 4; ++i) {
        in[i].type = INPUT_MOUSE;
        in[i].mi.dwFlags = (i % 2) ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    }
    ::SendInput(4, in, sizeof(INPUT));
}

CRect RectIn(HWND child, HWND parent)
{
    CRect r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

// How far the client area lies inside the window on each side.
CRect ClientInsets(CWnd& wnd)
{
    CRect window, client;
    wnd.GetWindowRect(&window);
    wnd.GetClientRect(&client);
    wnd.ClientToScreen(&client);
    return CRect(client.left - window.left, client.top - window.top, window.right - client.right,
                 window.bottom - client.bottom);
}

const char* SideName(UINT id)
{
    switch (id) {
    case AFX_IDW_DOCKBAR_TOP:
        return "top";
    case AFX_IDW_DOCKBAR_LEFT:
        return "left";
    case AFX_IDW_DOCKBAR_RIGHT:
        return "right";
    case AFX_IDW_DOCKBAR_BOTTOM:
        return "bottom";
    default:
        return "floating";
    }
}

template <class Bar>
class DockingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame_.Create(nullptr, "Docking", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 800, 600)));
        ASSERT_TRUE(frame_.pane.Create("STATIC", "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), &frame_,
                                       AFX_IDW_PANE_FIRST));
        ASSERT_TRUE(bar_.Create(&frame_, kBarId, "Workspace", CSize(220, 150),
                                WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER));
        bar_.SetBarStyle(bar_.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        bar_.EnableDocking(CBRS_ALIGN_ANY);
        frame_.EnableDocking(CBRS_ALIGN_ANY);
        Dock(AFX_IDW_DOCKBAR_BOTTOM);
    }
    void TearDown() override
    {
        bar_.DestroyWindow();
        frame_.DestroyWindow();
    }
    void Dock(UINT side)
    {
        if (side == 0)
            frame_.FloatControlBar(&bar_, CPoint(300, 250));
        else
            frame_.DockControlBar(&bar_, side);
        frame_.RecalcLayout();
    }
    // Lets the frame lay out what the bar asked for at idle time.
    void Idle() { frame_.SendMessage(WM_IDLEUPDATECMDUI, TRUE); }
    bool Pump(const std::function<bool()>& done) { return uitest::PumpUntil(frame_.m_hWnd, done, 5000); }
    CPoint Screen(CWnd& wnd, CPoint client)
    {
        wnd.ClientToScreen(&client);
        return client;
    }
    CPoint EdgeCentre()
    {
        CRect window;
        bar_.GetWindowRect(&window);
        return bar_.GetSizingEdge().CenterPoint() + window.TopLeft();
    }

    CDockTestFrame frame_;
    Bar bar_;
};

using DockingBar = DockingFixture<CCJControlBar>;
using DockingBarInput = DockingFixture<CCJControlBar>;
using TabBar = DockingFixture<CCJViewTabBar>;
using TabBarInput = DockingFixture<CCJViewTabBar>;

TEST_F(DockingBar, NonClientLayoutOfEachSide)
{
    const int e = bar_.m_cxEdge;
    struct Row {
        UINT side;
        CRect insets;      // client inside the window: left, top, right, bottom
        DWORD borders;
    } rows[] = {
        {AFX_IDW_DOCKBAR_TOP, CRect(2, 2, 2, e + 2), CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_RIGHT},
        {AFX_IDW_DOCKBAR_LEFT, CRect(2, 2, e + 2, 6), CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM},
        {AFX_IDW_DOCKBAR_RIGHT, CRect(e + 2, 2, 2, 6), CBRS_BORDER_TOP | CBRS_BORDER_RIGHT | CBRS_BORDER_BOTTOM},
        {AFX_IDW_DOCKBAR_BOTTOM, CRect(2, e + 2, 2, 2), CBRS_BORDER_LEFT | CBRS_BORDER_RIGHT | CBRS_BORDER_BOTTOM},
        {0, CRect(0, 0, 0, 0), CBRS_BORDER_ANY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(SideName(row.side));
        Dock(row.side);
        EXPECT_EQ(bar_.IsFloating() != FALSE, row.side == 0);
        EXPECT_EQ(ClientInsets(bar_), row.insets);
        EXPECT_EQ(bar_.GetBarStyle() & CBRS_BORDER_ANY, row.borders);

        CRect window;
        bar_.GetWindowRect(&window);
        CRect edge = bar_.GetSizingEdge();
        CRect frameClient;
        frame_.GetClientRect(&frameClient);
        if (row.side == 0) {
            EXPECT_TRUE(edge.IsRectEmpty());
            // The default hit test: the whole window is client area.
            EXPECT_EQ(bar_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + 1, window.top + 1)), HTCLIENT);
            EXPECT_FALSE(bar_.m_btnHide.IsWindowVisible());
            EXPECT_FALSE(bar_.m_btnMinim.IsWindowVisible());
            continue;
        }
        // The edge is a strip of the window shrunk by 1, on the side that faces the client area.
        CRect inner(1, 1, window.Width() - 1, window.Height() - 1);
        switch (row.side) {
        case AFX_IDW_DOCKBAR_TOP:
            EXPECT_EQ(edge, CRect(inner.left, inner.bottom - e, inner.right, inner.bottom));
            EXPECT_EQ(window.Height(), bar_.GetDockedHeight());
            break;
        case AFX_IDW_DOCKBAR_BOTTOM:
            EXPECT_EQ(edge, CRect(inner.left, inner.top, inner.right, inner.top + e));
            EXPECT_EQ(window.Height(), bar_.GetDockedHeight());
            break;
        case AFX_IDW_DOCKBAR_LEFT:
            EXPECT_EQ(edge, CRect(inner.right - e, inner.top, inner.right, inner.bottom));
            EXPECT_EQ(window.Width(), bar_.GetDockedWidth());
            // A side bar takes the length of its side once the frame has been idle.
            Idle();
            bar_.GetWindowRect(&window);
            EXPECT_EQ(window.Height(), frameClient.Height());
            break;
        default:
            EXPECT_EQ(edge, CRect(inner.left, inner.top, inner.left + e, inner.bottom));
            EXPECT_EQ(window.Width(), bar_.GetDockedWidth());
            break;
        }
        CPoint onEdge = EdgeCentre();
        EXPECT_EQ(bar_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onEdge.x, onEdge.y)), HTSIZE);
        CPoint inside = Screen(bar_, CPoint(40, 40));
        EXPECT_EQ(bar_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);

        // Buttons: 12 by 12, stacked at the left of a horizontal bar, side
        // by side at the top right of a vertical one.
        ASSERT_TRUE(bar_.m_btnHide.IsWindowVisible());
        ASSERT_TRUE(bar_.m_btnMinim.IsWindowVisible());
        CRect hide = RectIn(bar_.m_btnHide, bar_), minim = RectIn(bar_.m_btnMinim, bar_);
        CRect client;
        bar_.GetClientRect(&client);
        if (row.side == AFX_IDW_DOCKBAR_TOP || row.side == AFX_IDW_DOCKBAR_BOTTOM) {
            EXPECT_EQ(hide, CRect(2, 3, 14, 15));
            EXPECT_EQ(minim, CRect(2, 17, 14, 29));
        } else {
            EXPECT_EQ(minim, CRect(CPoint(client.Width() - 31, 3), CSize(12, 12)));
            EXPECT_EQ(hide, CRect(CPoint(client.Width() - 17, 3), CSize(12, 12)));
        }
    }
}

TEST_F(DockingBar, ButtonsKeepTheirTipsAndStayEnabledAtIdle)
{
    HWND tip = bar_.m_toolTip.m_hWnd;
    ASSERT_TRUE(tip);
    EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    for (CCJButton* button : {&bar_.m_btnHide, &bar_.m_btnMinim}) {
        char text[80] = {};
        TOOLINFOA ti = {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        ti.hwnd = bar_.m_hWnd;
        ti.uId = reinterpret_cast<UINT_PTR>(button->m_hWnd);
        ti.lpszText = text;
        ::SendMessageA(tip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
        EXPECT_STREQ(text, button == &bar_.m_btnHide ? "Hide Docked Window" : "Minimize Docked Window");
    }
    // The frame has no handler for 1000 and 1001; the bar's own map enables them.
    Idle();
    bar_.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(bar_.m_btnHide.IsWindowEnabled());
    EXPECT_TRUE(bar_.m_btnMinim.IsWindowEnabled());
}

TEST_F(DockingBar, HideButtonHidesTheBar)
{
    bar_.SendMessage(WM_COMMAND, MAKEWPARAM(CCJControlBar::kHideButtonId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(bar_.m_btnHide.m_hWnd));
    EXPECT_FALSE(bar_.IsWindowVisible());
    CRect pane = RectIn(frame_.pane, frame_), client;
    frame_.GetClientRect(&client);
    EXPECT_EQ(pane.bottom, client.bottom) << "the pane takes the room back";
    EXPECT_TRUE(frame_.commands.empty()) << "the command stays with the bar";
}

TEST_F(DockingBar, FloatingSizeFollowsTheMiniFrame)
{
    struct Row {
        int length;
        DWORD mode;
        CSize expected;
    } rows[] = {
        {-1, LM_HORZ | LM_MRUWIDTH, CSize(220, 150)},
        {300, LM_HORZ | LM_COMMIT, CSize(300, 150)},
        {10, LM_HORZ | LM_LENGTHY | LM_COMMIT, CSize(300, 32)},
        {120, LM_HORZ | LM_LENGTHY, CSize(300, 120)},
        {10, LM_HORZ, CSize(32, 120)},
        {400, LM_HORZ, CSize(400, 120)},
        {5, LM_HORZ | LM_COMMIT, CSize(32, 120)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        EXPECT_EQ(bar_.CalcDynamicLayout(row.length, row.mode), row.expected);
    }
    CRect top;
    frame_.GetControlBar(AFX_IDW_DOCKBAR_TOP)->GetWindowRect(&top);
    EXPECT_EQ(bar_.CalcFixedLayout(FALSE, TRUE), CSize(top.Width() + 4, bar_.GetDockedHeight()));
    EXPECT_EQ(bar_.CalcFixedLayout(TRUE, FALSE), CSize(bar_.GetDockedWidth(), 32767));
}

// Drags of the sizing edge, on every side: a drag grows the bar, the client
// area bounds it, and 32 pixels is the least it keeps.
TEST_F(DockingBarInput, DraggingTheSizingEdgeResizesTheBar)
{
    struct Row {
        UINT side;
        CRect frameRect;
        int toward;     // pixels towards the client area; 0: as far as the screen goes
        int expected;   // -1: the frame's client extent plus the old size
    } rows[] = {
        {AFX_IDW_DOCKBAR_BOTTOM, CRect(100, 100, 800, 600), 50, 200},
        {AFX_IDW_DOCKBAR_BOTTOM, CRect(100, 100, 800, 600), -140, 32},
        {AFX_IDW_DOCKBAR_BOTTOM, CRect(100, 500, 800, 900), 0, -1},
        {AFX_IDW_DOCKBAR_TOP, CRect(100, 100, 800, 600), 60, 210},
        {AFX_IDW_DOCKBAR_TOP, CRect(100, 100, 800, 600), -130, 32},
        {AFX_IDW_DOCKBAR_TOP, CRect(100, 100, 800, 500), 0, -1},
        {AFX_IDW_DOCKBAR_LEFT, CRect(100, 100, 800, 600), 40, 260},
        {AFX_IDW_DOCKBAR_LEFT, CRect(100, 100, 800, 600), -200, 32},
        {AFX_IDW_DOCKBAR_LEFT, CRect(100, 100, 600, 600), 0, -1},
        {AFX_IDW_DOCKBAR_RIGHT, CRect(100, 100, 800, 600), 30, 250},
        {AFX_IDW_DOCKBAR_RIGHT, CRect(100, 100, 800, 600), -210, 32},
        {AFX_IDW_DOCKBAR_RIGHT, CRect(700, 100, 1200, 600), 0, -1},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(SideName(row.side)) + " by " + std::to_string(row.toward));
        // Rows go in pairs pressing one point: the second press is a double
        // click, which drags as well.
        const int along = (index++ / 2) * 12;
        frame_.MoveWindow(&row.frameRect);
        bar_.m_cyHorz = 150;
        bar_.m_cxVert = 220;
        Dock(row.side);
        const bool horz = row.side == AFX_IDW_DOCKBAR_TOP || row.side == AFX_IDW_DOCKBAR_BOTTOM;
        const int old = horz ? bar_.GetDockedHeight() : bar_.GetDockedWidth();
        CRect client;
        frame_.GetClientRect(&client);

        CPoint from = EdgeCentre() + (horz ? CPoint(along - 60, 0) : CPoint(0, along - 60)), to = from;
        const int screenW = ::GetSystemMetrics(SM_CXSCREEN), screenH = ::GetSystemMetrics(SM_CYSCREEN);
        switch (row.side) {
        case AFX_IDW_DOCKBAR_BOTTOM:
            to.y = row.toward ? from.y - row.toward : 0;
            break;
        case AFX_IDW_DOCKBAR_TOP:
            to.y = row.toward ? from.y + row.toward : screenH - 1;
            break;
        case AFX_IDW_DOCKBAR_LEFT:
            to.x = row.toward ? from.x + row.toward : screenW - 1;
            break;
        default:
            to.x = row.toward ? from.x - row.toward : 0;
            break;
        }
        bool pressed = false;
        uitest::Drag(from, to, 4, [&] {
            // The press starts the tracking; each move is given a moment.
            if (!pressed)
                pressed = Pump([&] { return bar_.m_bTracking != 0; });
            else
                uitest::PumpUntil(frame_.m_hWnd, [] { return false; }, 50);
        });
        EXPECT_TRUE(pressed);
        ASSERT_TRUE(Pump([&] { return !bar_.m_bTracking && ::GetCapture() == nullptr; }));
        const int expected = row.expected == -1 ? (horz ? client.Height() : client.Width()) + old : row.expected;
        EXPECT_EQ(horz ? bar_.GetDockedHeight() : bar_.GetDockedWidth(), expected);
        // The frame lays the new size out when it falls idle.
        Idle();
        CRect window;
        bar_.GetWindowRect(&window);
        if (row.expected != -1) {
            EXPECT_EQ(horz ? window.Height() : window.Width(), expected);
        }
    }
}

TEST_F(DockingBarInput, MinimizeButtonFloatsTheBarAndItsCommandDocksItBack)
{
    Dock(AFX_IDW_DOCKBAR_LEFT);
    CRect minim;
    bar_.m_btnMinim.GetWindowRect(&minim);
    uitest::Click(minim.CenterPoint());
    ASSERT_TRUE(Pump([&] { return bar_.IsFloating() == TRUE; }));
    HWND mini = ::GetAncestor(bar_.m_hWnd, GA_ROOT);
    EXPECT_NE(mini, frame_.m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(mini));
    EXPECT_FALSE(bar_.m_btnHide.IsWindowVisible());
    EXPECT_FALSE(bar_.m_btnMinim.IsWindowVisible());
    EXPECT_TRUE(bar_.GetSizingEdge().IsRectEmpty());

    // The same command on the floating bar docks it where it was.
    bar_.SendMessage(WM_COMMAND, CCJControlBar::kMinimizeButtonId);
    EXPECT_FALSE(bar_.IsFloating());
    EXPECT_EQ(bar_.GetParent(), frame_.GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_TRUE(bar_.m_btnMinim.IsWindowVisible());

    // A double click on the docked bar floats it, one on the floating bar docks it.
    DoubleClick(Screen(bar_, CPoint(40, 60)));
    ASSERT_TRUE(Pump([&] { return bar_.IsFloating() == TRUE; }));
    DoubleClick(Screen(bar_, CPoint(100, 120)));
    ASSERT_TRUE(Pump([&] { return bar_.IsFloating() == FALSE; }));
    EXPECT_EQ(bar_.GetParent(), frame_.GetControlBar(AFX_IDW_DOCKBAR_LEFT));
}

// The gripper's first line, as the bar painted it: the highlight at its left
// edge while docked, nothing but the face colour while floating.
TEST_F(DockingBarInput, GripperOnlyWhileDocked)
{
    auto pixel = [&](CPoint client) {
        bar_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return WindowPixels(bar_.m_hWnd, WindowPixels::Painted).At(client);
    };
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), face = ::GetSysColor(COLOR_BTNFACE);
    // Bottom: the line starts at (3 + 1, 3 + 30), below the buttons.
    EXPECT_EQ(pixel(CPoint(4, 50)), light);
    EXPECT_EQ(pixel(CPoint(8, 50)), light) << "the second line, 4 pixels on";
    Dock(AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(pixel(CPoint(20, 6)), light);
    Dock(0);
    EXPECT_EQ(pixel(CPoint(4, 50)), face);
    EXPECT_EQ(pixel(CPoint(20, 6)), face);
}

void MoveMouseTo(CPoint screen)
{
    ::SetCursorPos(screen.x, screen.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;
    ::SendInput(1, &in, sizeof in);
}

// A flat button polls the cursor once the mouse moved over it: a raised frame
// while the cursor stays, gone when it leaves.
TEST_F(DockingBarInput, FlatButtonShowsItsHotFrameWhileTheCursorIsOnIt)
{
    CCJButton button;
    ASSERT_TRUE(button.Create(nullptr, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(60, 40, 84, 64), &bar_, 77));
    ASSERT_TRUE(button.m_bFlatLook);
    button.UpdateWindow();
    CRect r;
    button.GetWindowRect(&r);
    // The frame is drawn on the button's own DC as the cursor is polled: its
    // corners as the button's surface holds them.
    const CPoint first(0, 0), last(r.Width() - 1, r.Height() - 1);
    WindowPixels seen(button.m_hWnd, WindowPixels::Painted);
    auto shows = [&](COLORREF topLeft, COLORREF bottomRight) {
        return Pump([&] {
            seen = WindowPixels(button.m_hWnd, WindowPixels::Painted);
            return seen.At(first) == topLeft && (bottomRight == CLR_INVALID || seen.At(last) == bottomRight);
        });
    };
    EXPECT_TRUE(shows(::GetSysColor(COLOR_BTNFACE), CLR_INVALID))
        << "flat: no frame of its own; seen " << seen.Describe(first.x, first.y);
    MoveMouseTo(r.CenterPoint());
    ASSERT_TRUE(Pump([] { return CCJButton::IsHotFrameShown() != FALSE; }));
    EXPECT_TRUE(shows(::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW)))
        << "seen " << seen.Describe(first.x, first.y) << " and " << seen.Describe(last.x, last.y);
    MoveMouseTo(r.BottomRight() + CPoint(30, 30));
    ASSERT_TRUE(Pump([] { return CCJButton::IsHotFrameShown() == FALSE; }));
    EXPECT_TRUE(shows(::GetSysColor(COLOR_BTNFACE), CLR_INVALID)) << "seen " << seen.Describe(first.x, first.y);
}

// A press anywhere on the bar drags it (no button of its own is asked
// first): dropped at the frame's right side it docks there.
TEST_F(DockingBarInput, DraggingTheBarDocksItAtAnotherSide)
{
    CPoint from = Screen(bar_, CPoint(60, 60));
    CRect right;
    frame_.GetControlBar(AFX_IDW_DOCKBAR_RIGHT)->GetWindowRect(&right);
    CPoint to(right.left - 5, right.CenterPoint().y);
    // The drag runs a loop of its own from the press on: the whole gesture is
    // queued at once.
    auto at = [](CPoint p, DWORD flags) { return pointer::MoveTo(p, flags); };
    INPUT gesture[] = {at(from, 0), at(from, MOUSEEVENTF_LEFTDOWN), at(from + CPoint(20, -10), 0),
                       at(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), 0), at(to, 0), at(to, MOUSEEVENTF_LEFTUP)};
    ::SendInput(6, gesture, sizeof(INPUT));
    ASSERT_TRUE(Pump([&] { return bar_.GetParent() == frame_.GetControlBar(AFX_IDW_DOCKBAR_RIGHT); }));
    EXPECT_FALSE(bar_.IsFloating());
    frame_.RecalcLayout();
    CRect window;
    bar_.GetWindowRect(&window);
    EXPECT_EQ(window.Width(), bar_.GetDockedWidth());
    EXPECT_TRUE(bar_.m_btnMinim.IsWindowVisible());
    CRect minim = RectIn(bar_.m_btnMinim, bar_), client;
    bar_.GetClientRect(&client);
    EXPECT_EQ(minim.left, client.Width() - 31) << "the buttons moved to the top right";
}

// Ends a menu loop that nobody ended: the bound of the context menu test.
void CALLBACK EndForgottenMenu(HWND, UINT, UINT_PTR, DWORD)
{
    ::EndMenu();
}

// The popup's owner hears the menu loop fall idle: the frame, docked or
// floating (a floating bar's own top-level window is its mini frame, which
// would route the commands to no view).
TEST_F(DockingBarInput, KeyboardContextMenuOpensInsideTheTopLeftCorner)
{
    bar_.SetContextMenu(IDR_TEST_MENU);
    for (UINT side : {static_cast<UINT>(AFX_IDW_DOCKBAR_BOTTOM), 0u}) {
        SCOPED_TRACE(SideName(side));
        Dock(side);
        frame_.menuRect.SetRectEmpty();
        UINT_PTR bound = ::SetTimer(nullptr, 0, 5000, &EndForgottenMenu);
        bar_.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar_.m_hWnd), MAKELPARAM(-1, -1));
        ::KillTimer(nullptr, bound);
        EXPECT_FALSE(frame_.menuRect.IsRectEmpty()) << "the frame owns the menu";
        EXPECT_EQ(frame_.menuRect.TopLeft(), Screen(bar_, CPoint(5, 5)));
    }
}

TEST_F(TabBar, OnlyTheFirstViewIsActiveAfterAdding)
{
    for (const char* title : {"Playlist", "Favorites", "Burning list"})
        ASSERT_TRUE(bar_.AddView(title, RUNTIME_CLASS(CTabTestView)));
    ASSERT_EQ(bar_.GetViewCount(), 3);
    EXPECT_EQ(bar_.GetTabCtrl().GetItemCount(), 3);
    CWnd* first = bar_.GetView(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(bar_.GetActiveView(), first);
    EXPECT_EQ(static_cast<CWnd*>(frame_.GetActiveView()), first);
    EXPECT_EQ(bar_.GetActiveTab(), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar_.GetView(i)->IsWindowVisible() != FALSE, i == 0);
        EXPECT_EQ(bar_.GetView(i)->IsWindowEnabled() != FALSE, i == 0);
        EXPECT_EQ(bar_.GetView(i)->GetParent(), &bar_);
    }
    // Indexes that have no view give none.
    for (int index : {-1, -2, 3, 100})
        EXPECT_EQ(bar_.GetView(index), nullptr) << index;

    // Tab texts, images and tips change together; a long title is cut to 31.
    EXPECT_EQ(bar_.SetTabText(1, "Favoriten"), 0);
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    bar_.GetTabCtrl().GetItem(1, &item);
    EXPECT_STREQ(text, "Favoriten");
    EXPECT_EQ(item.iImage, 1);
    EXPECT_TRUE(bar_.AddView("A title far longer than thirty-one characters", RUNTIME_CLASS(CTabTestView)));
    EXPECT_FALSE(bar_.GetView(3)->IsWindowVisible());

    // A class that is not a window adds nothing.
    EXPECT_FALSE(bar_.AddView("Nothing", RUNTIME_CLASS(CObject)));
    EXPECT_EQ(bar_.GetViewCount(), 4);
}

TEST_F(TabBar, EachTabHasATipOverItsItem)
{
    for (const char* title : {"Playlist", "Favorites", "Burning list"})
        ASSERT_TRUE(bar_.AddView(title, RUNTIME_CLASS(CTabTestView)));
    HWND tip = bar_.GetTabToolTip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(bar_.SetTabTooltip(1, "Your favourite files"), 0);
    EXPECT_EQ(bar_.SetTabTooltip(7, "no such tab"), 0);
    const char* expected[] = {"Playlist", "Your favourite files", "Burning list"};
    for (int i = 0; i < 3; ++i) {
        char text[80] = {};
        TOOLINFOA ti = {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        ti.hwnd = bar_.GetTabCtrl().m_hWnd;
        ti.uId = static_cast<UINT_PTR>(i);
        ASSERT_TRUE(::SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti))) << i;
        CRect item;
        bar_.GetTabCtrl().GetItemRect(i, &item);
        EXPECT_EQ(CRect(ti.rect), item) << i;
        ti.lpszText = text;
        ::SendMessageA(tip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
        EXPECT_STREQ(text, expected[i]);
    }
}

TEST_F(TabBar, SetActiveViewShowsExactlyOneView)
{
    for (const char* title : {"Playlist", "Favorites", "Burning list"})
        ASSERT_TRUE(bar_.AddView(title, RUNTIME_CLASS(CTabTestView)));
    for (int next : {2, 1, 1, 0, -1, 7, 2}) {
        SCOPED_TRACE(next);
        int expected = (next >= 0 && next < 3) ? next : bar_.GetActiveTab();
        bar_.SetActiveView(next);
        EXPECT_EQ(bar_.GetActiveTab(), expected);
        EXPECT_EQ(bar_.GetTabCtrl().GetCurSel(), expected);
        EXPECT_EQ(bar_.GetActiveView(), bar_.GetView(expected));
        EXPECT_EQ(static_cast<CWnd*>(frame_.GetActiveView()), bar_.GetView(expected));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bar_.GetView(i)->IsWindowVisible() != FALSE, i == expected) << "view " << i;
    }
}

TEST_F(TabBar, LayoutOfTabsAndViewsForEachState)
{
    for (const char* title : {"Playlist", "Favorites"})
        ASSERT_TRUE(bar_.AddView(title, RUNTIME_CLASS(CTabTestView)));
    struct Row {
        UINT side;
        CRect tab, view;  // left, top, then width and height less cx and cy
    } rows[] = {
        {0, CRect(5, 5, 10, 7), CRect(8, 8, 16, 34)},
        {AFX_IDW_DOCKBAR_TOP, CRect(17, 5, 25, 17), CRect(20, 8, 31, 44)},
        {AFX_IDW_DOCKBAR_BOTTOM, CRect(17, 5, 25, 17), CRect(20, 8, 31, 44)},
        {AFX_IDW_DOCKBAR_LEFT, CRect(5, 20, 17, 31), CRect(8, 23, 23, 58)},
        {AFX_IDW_DOCKBAR_RIGHT, CRect(5, 20, 17, 31), CRect(8, 23, 23, 58)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(SideName(row.side));
        Dock(row.side);
        CRect window;
        bar_.GetWindowRect(&window);
        const int cx = window.Width(), cy = window.Height();
        auto place = [&](const CRect& r) { return CRect(CPoint(r.left, r.top), CSize(cx - r.right, cy - r.bottom)); };
        EXPECT_EQ(RectIn(bar_.GetTabCtrl(), bar_), place(row.tab));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(RectIn(*bar_.GetView(i), bar_), place(row.view)) << "view " << i;
    }
}

TEST_F(TabBarInput, ClickingEachTabShowsExactlyItsView)
{
    for (const char* title : {"Playlist", "Favorites", "Burning list"})
        ASSERT_TRUE(bar_.AddView(title, RUNTIME_CLASS(CTabTestView)));
    for (UINT side : {static_cast<UINT>(AFX_IDW_DOCKBAR_BOTTOM), 0u}) {
        SCOPED_TRACE(SideName(side));
        Dock(side);
        for (int tab : {1, 2, 0, 2}) {
            SCOPED_TRACE(tab);
            CRect item;
            bar_.GetTabCtrl().GetItemRect(tab, &item);
            uitest::Click(Screen(bar_.GetTabCtrl(), item.CenterPoint()));
            ASSERT_TRUE(Pump([&] { return bar_.GetActiveTab() == tab; }));
            int visible = 0;
            for (int i = 0; i < 3; ++i)
                visible += bar_.GetView(i)->IsWindowVisible() ? 1 : 0;
            EXPECT_EQ(visible, 1);
            EXPECT_TRUE(bar_.GetView(tab)->IsWindowVisible());
            EXPECT_TRUE(bar_.GetView(tab)->IsWindowEnabled());
            EXPECT_EQ(bar_.GetActiveView(), bar_.GetView(tab));
        }
    }
}

}  // namespace
