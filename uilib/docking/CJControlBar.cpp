/*
 * Runs a dockable bar from layout to mouse input. The parent's control id, cached in m_nDockBarID,
 * tells which side the bar is on; OnNcCalcSize turns it into the client area, the borders and the
 * sizing edge m_rcBorder, which hit testing, drawing and dragging then share. A drag goes from
 * OnNcLButtonDown through StartTracking and OnMouseMove to StopTracking, which stores a new docked
 * size and asks the frame for a layout; CalcFixedLayout then reports that size. Floating sizes are
 * kept apart and handled in CalcDynamicLayout.
 */
#include "docking/CJControlBar.h"

#include "bars/Docking.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CCJControlBar, CControlBar)

BEGIN_MESSAGE_MAP(CCJControlBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_NCCALCSIZE()
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
    ON_WM_SETCURSOR()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CAPTURECHANGED()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(CCJControlBar::kHideButtonId, OnButtonHide)
    ON_COMMAND(CCJControlBar::kMinimizeButtonId, OnButtonMinimize)
    ON_UPDATE_COMMAND_UI(CCJControlBar::kHideButtonId, OnUpdateButton)
    ON_UPDATE_COMMAND_UI(CCJControlBar::kMinimizeButtonId, OnUpdateButton)
END_MESSAGE_MAP()

namespace {

const int kButtonSize = 12;
const int kIconSize = 13;

// Updates of the bar's children ask the bar's own map first (its buttons are
// always enabled), then the frame's routing.
class CBarThenTarget : public CCmdTarget {
public:
    CBarThenTarget(CCmdTarget* bar, CCmdTarget* target) : bar_(bar), target_(target) {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        if (bar_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return target_ && target_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

private:
    CCmdTarget* bar_;
    CCmdTarget* target_;
};

}  // namespace

CCJControlBar::CCJControlBar() = default;

// The window is destroyed here, while the object is still a CCJControlBar, so that messages sent
// during destruction can reach this class's handlers.
CCJControlBar::~CCJControlBar()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CCJControlBar::Create(CWnd* pParentWnd, UINT nID, LPCSTR lpszTitle, CSize size, DWORD dwStyle)
{
    // Style and sizes are set before CreateEx, since creating the window already sends messages
    // such as WM_NCCALCSIZE, whose handler rewrites the border bits of m_dwStyle.
    m_dwStyle = (dwStyle & 0xFFFF) | (dwStyle & CBRS_GRIPPER);
    m_cxInit = m_cxVert = m_cxFloat = size.cx;
    m_cyInit = m_cyHorz = m_cyFloat = size.cy;
    // Without CS_DBLCLKS the window would get no double-click messages, and OnLButtonDblClk could
    // not toggle docking.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    return CWnd::CreateEx(0, cls, lpszTitle, dwStyle & (WS_CHILD | WS_VISIBLE), CRect(0, 0, 0, 0), pParentWnd, nID);
}

// Works from the cached id, so the answer is as fresh as the last OnNcCalcSize or
// OnWindowPosChanged. An id of 0, as for a bar without a parent, counts as floating.
BOOL CCJControlBar::IsFloating() const
{
    switch (m_nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP:
    case AFX_IDW_DOCKBAR_LEFT:
    case AFX_IDW_DOCKBAR_RIGHT:
    case AFX_IDW_DOCKBAR_BOTTOM:
        return FALSE;
    default:
        return TRUE;
    }
}

BOOL CCJControlBar::IsHorzDocked() const
{
    return m_nDockBarID == AFX_IDW_DOCKBAR_TOP || m_nDockBarID == AFX_IDW_DOCKBAR_BOTTOM;
}

BOOL CCJControlBar::IsVertDocked() const
{
    return m_nDockBarID == AFX_IDW_DOCKBAR_LEFT || m_nDockBarID == AFX_IDW_DOCKBAR_RIGHT;
}

BOOL CCJControlBar::PreTranslateMessage(MSG* pMsg)
{
    if (m_bButtons && m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(pMsg);
    return CControlBar::PreTranslateMessage(pMsg);
}

// The thickness comes from m_cyHorz or m_cxVert, the length from the dock bars. Stretched, the
// length is 32767; otherwise it is the width of the top dock bar or the height of the left one,
// plus 4, so a top dock bar 800 wide gives 804.
CSize CCJControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CFrameWnd* frame = DockFrame();
    CRect top, left;
    if (CControlBar* dock = frame ? frame->GetControlBar(AFX_IDW_DOCKBAR_TOP) : nullptr)
        dock->GetWindowRect(&top);
    if (CControlBar* dock = frame ? frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT) : nullptr)
        dock->GetWindowRect(&left);
    CSize size(bStretch ? 32767 : top.Width() + 4, bStretch ? 32767 : left.Height() + 4);
    if (bHorz)
        size.cy = m_cyHorz;
    else
        size.cx = m_cxVert;
    return size;
}

CSize CCJControlBar::CalcDynamicLayout(int nLength, DWORD nMode)
{
    if (nMode & (LM_HORZDOCK | LM_VERTDOCK)) {
        if (nLength == -1) {
            if (CFrameWnd* frame = DockFrame())
                frame->DelayRecalcLayout(TRUE);
        }
        return CControlBar::CalcDynamicLayout(nLength, nMode);
    }
    if (nMode & LM_MRUWIDTH)
        return CSize(m_cxFloat, m_cyFloat);
    // A height is asked for with LM_LENGTHY, committed or not: taking it
    // for a width would give the window dragged by its bottom edge a width
    // of that height.
    if (nMode & LM_LENGTHY) {
        m_cyFloat = std::max(nLength, m_cyMin);
        return CSize(m_cxFloat, m_cyFloat);
    }
    if (nMode & LM_COMMIT) {
        m_cxFloat = std::max(nLength, m_cxMin);
        return CSize(m_cxFloat, m_cyFloat);
    }
    // Not committed yet: the answer follows the drag while m_cxFloat keeps its value. With m_cxMin
    // at 32, a request for 20 yields 32.
    return CSize(std::max(nLength, m_cxMin), m_cyFloat);
}

void CCJControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CBarThenTarget route(this, pTarget);
    UpdateDialogControls(&route, bDisableIfNoHndler);
}

// Swaps the list and hands the old one back. The hide icon is set directly; PlaceButtons picks the
// minimize icon, as that depends on the side. Passing null leaves the present icons in place,
// since the buttons own the icons extracted for them.
CImageList* CCJControlBar::SetButtonImages(CImageList* pImages)
{
    CImageList* old = m_pImageList;
    m_pImageList = pImages;
    if (m_pImageList && m_btnHide.m_hWnd) {
        m_btnHide.SetIcon(m_pImageList->ExtractIcon(0), kIconSize, kIconSize);
        PlaceButtons();
    }
    return old;
}

int CCJControlBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CControlBar::OnCreate(lpcs) == -1)
        return -1;
    if (!m_bButtons)
        return 0;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY | BS_ICON | BS_OWNERDRAW;
    // Both start with empty rectangles; PlaceButtons gives them their place and size later.
    // Returning -1 makes the creation of the bar itself fail.
    if (!m_btnHide.Create(nullptr, style, CRect(0, 0, 0, 0), this, kHideButtonId) ||
        !m_btnMinim.Create(nullptr, style, CRect(0, 0, 0, 0), this, kMinimizeButtonId))
        return -1;
    m_btnHide.m_bFlatLook = false;
    m_btnMinim.m_bFlatLook = false;
    if (m_pImageList)
        m_btnHide.SetIcon(m_pImageList->ExtractIcon(0), kIconSize, kIconSize);
    // A bar without tips still works: their failure does not fail the bar.
    if (m_toolTip.Create(this)) {
        m_toolTip.Activate(TRUE);
        m_toolTip.AddTool(&m_btnHide, "Hide Docked Window");
        m_toolTip.AddTool(&m_btnMinim, "Minimize Docked Window");
    }
    return 0;
}

void CCJControlBar::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CControlBar::OnWindowPosChanged(lpwndpos);
    CWnd* parent = GetParent();
    m_nDockBarID = parent ? parent->GetDlgCtrlID() : 0;
    if (!m_bInRecalcNC) {
        // SWP_FRAMECHANGED brings a new WM_NCCALCSIZE but also sends WM_WINDOWPOSCHANGED back to
        // this handler; the flag stops that nested call from starting another round.
        m_bInRecalcNC = 1;
        // The sizing edge and the borders depend on the side.
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        m_bInRecalcNC = 0;
    }
    PlaceButtons();
    Invalidate();
}

// Stacks the buttons at the left end of a horizontally docked bar and sets them side by side at
// the top right of a vertical one. With a client width of 200, minimize goes to x 169 and hide to
// 183, ending at 195.
void CCJControlBar::PlaceButtons()
{
    if (!m_bButtons || !m_btnHide.m_hWnd || !m_btnMinim.m_hWnd)
        return;
    if (IsFloating()) {
        m_btnHide.ShowWindow(SW_HIDE);
        m_btnMinim.ShowWindow(SW_HIDE);
        return;
    }
    const BOOL horz = IsHorzDocked();
    if (horz) {
        m_btnHide.SetWindowPos(nullptr, 2, 3, kButtonSize, kButtonSize, SWP_NOZORDER | SWP_NOACTIVATE);
        m_btnMinim.SetWindowPos(nullptr, 2, 3 + 14, kButtonSize, kButtonSize, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        CRect client;
        GetClientRect(&client);
        const int x = client.Width() - 31;
        m_btnMinim.SetWindowPos(nullptr, x, 3, kButtonSize, kButtonSize, SWP_NOZORDER | SWP_NOACTIVATE);
        m_btnHide.SetWindowPos(nullptr, x + 14, 3, kButtonSize, kButtonSize, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // ExtractIcon makes a new icon at each call. SetIcon hands it to the button, which destroys
    // the one before, so repeated placement does not pile up icons.
    if (m_pImageList)
        m_btnMinim.SetIcon(m_pImageList->ExtractIcon(horz ? 2 : 1), kIconSize, kIconSize);
    m_btnHide.ShowWindow(SW_SHOWNA);
    m_btnMinim.ShowWindow(SW_SHOWNA);
}

// Works in window coordinates, with the window's corner at 0,0. A docked bar gets its sizing edge
// on the inner side, where the client area shrinks by m_cxEdge + 2. For a top bar 200 high with
// m_cxEdge 5, the edge spans 194 to 199 and the client area ends at 193. The BOOL is not needed:
// either form of the parameter begins with the window's rectangle.
void CCJControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    CWnd* parent = GetParent();
    m_nDockBarID = parent ? parent->GetDlgCtrlID() : 0;
    RECT& rc = lpncsp->rgrc[0];
    m_rcBorder.SetRect(0, 0, rc.right - rc.left, rc.bottom - rc.top);
    m_rcBorder.DeflateRect(1, 1);
    const int edge = m_cxEdge;
    CRect shrink(0, 0, 0, 0);
    DWORD borders = CBRS_BORDER_ANY;
    switch (m_nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP:
        shrink.SetRect(2, 2, 2, edge + 2);
        m_rcBorder.top = m_rcBorder.bottom - edge;
        borders = CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_RIGHT;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        shrink.SetRect(2, 2, edge + 2, 6);
        m_rcBorder.left = m_rcBorder.right - edge;
        borders = CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        shrink.SetRect(edge + 2, 2, 2, 6);
        m_rcBorder.right = m_rcBorder.left + edge;
        borders = CBRS_BORDER_TOP | CBRS_BORDER_RIGHT | CBRS_BORDER_BOTTOM;
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        shrink.SetRect(2, edge + 2, 2, 2);
        m_rcBorder.bottom = m_rcBorder.top + edge;
        borders = CBRS_BORDER_LEFT | CBRS_BORDER_RIGHT | CBRS_BORDER_BOTTOM;
        break;
    // Floating: nothing shrinks, and the empty edge makes DrawBorders skip its raised frame.
    default:
        m_rcBorder.SetRectEmpty();
        break;
    }
    // The side with the sizing edge has no border bit, so the base class draws no border line
    // there.
    m_dwStyle = (m_dwStyle & ~CBRS_BORDER_ANY) | borders;
    rc.left += shrink.left;
    rc.top += shrink.top;
    // A window smaller than its margins gets an empty client area instead of an inverted one.
    rc.right = std::max(rc.left, rc.right - shrink.right);
    rc.bottom = std::max(rc.top, rc.bottom - shrink.bottom);
}

void CCJControlBar::DrawBorders(CDC* pDC, CRect& rect)
{
    CControlBar::DrawBorders(pDC, rect);
    if (!m_rcBorder.IsRectEmpty())
        pDC->Draw3dRect(&m_rcBorder, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

void CCJControlBar::OnPaint()
{
    // Must come before the floating test: its BeginPaint validates the window, and without it
    // WM_PAINT would keep arriving.
    CPaintDC dc(this);
    if (IsFloating())
        return;
    if (m_bGripper) {
        const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
        const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
        CRect rc;
        GetClientRect(&rc);
        CRect line;
        CPoint step;
        if (IsHorzDocked()) {
            rc.DeflateRect(3, 3);
            // With buttons, the grip lines start 30 pixels further on: at y 33 after the deflation
            // by 3, below the minimize button, which ends at 29.
            line.SetRect(rc.left + 1, rc.top + (m_bButtons ? 30 : 1), rc.left + 4, rc.bottom - 1);
            step = CPoint(4, 0);
        } else {
            rc.DeflateRect(4, 4);
            line.SetRect(rc.left, rc.top + 2, rc.right - (m_bButtons ? 30 : 2), rc.top + 5);
            step = CPoint(0, 4);
        }
        dc.Draw3dRect(&line, light, shadow);
        line.OffsetRect(step);
        dc.Draw3dRect(&line, light, shadow);
    }
    // Asked for once the frame falls idle, not from inside the paint.
    if (CFrameWnd* frame = DockFrame())
        frame->DelayRecalcLayout();
}

LRESULT CCJControlBar::OnNcHitTest(CPoint point)
{
    if (IsFloating())
        return Default();
    CRect window;
    GetWindowRect(&window);
    point.Offset(-window.left, -window.top);
    // Whatever lies off the edge is reported as client, borders included, so a press there arrives
    // in OnLButtonDown and can drag the bar.
    return m_rcBorder.PtInRect(point) ? HTSIZE : HTCLIENT;
}

BOOL CCJControlBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTSIZE && !m_bTracking) {
        ::SetCursor(::LoadCursor(nullptr, IsHorzDocked() ? IDC_SIZENS : IDC_SIZEWE));
        return TRUE;
    }
    return CControlBar::OnSetCursor(pWnd, nHitTest, message);
}

void CCJControlBar::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    if (m_bTracking)
        return;
    if (nHitTest == HTSIZE && !IsFloating()) {
        StartTracking();
        return;
    }
    CControlBar::OnNcLButtonDown(nHitTest, point);
}

void CCJControlBar::OnNcLButtonDblClk(UINT nHitTest, CPoint point)
{
    // A second press on the edge soon after the first is a drag as well.
    if (nHitTest == HTSIZE && !IsFloating()) {
        OnNcLButtonDown(nHitTest, point);
        return;
    }
    CControlBar::OnNcLButtonDblClk(nHitTest, point);
}

// Pending paints are carried out before LockWindowUpdate, because the frame's normal drawing is
// then held back until StopTracking unlocks it. m_ptOld keeps the starting centre, from which
// StopTracking measures the distance.
void CCJControlBar::StartTracking()
{
    SetCapture();
    RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (CFrameWnd* frame = DockFrame())
        ::LockWindowUpdate(frame->m_hWnd);
    m_bTracking = TRUE;
    m_ptOld = m_rcBorder.CenterPoint();
    m_rcTracker = m_rcBorder;
    if (IsVertDocked())
        m_rcTracker.bottom -= 4;
    DrawTracker();
}

// Inverts the tracker's pixels, so a second call with the same m_rcTracker restores them. Calls
// must therefore be paired: erase before changing the rectangle, draw after. DCX_LOCKWINDOWUPDATE
// lets this DC draw despite the lock placed on the frame.
void CCJControlBar::DrawTracker()
{
    CFrameWnd* frame = DockFrame();
    if (!frame || !frame->m_hWnd)
        return;
    CRect bar, frameRect;
    GetWindowRect(&bar);
    frame->GetWindowRect(&frameRect);
    CRect r = m_rcTracker;
    r.OffsetRect(bar.left - frameRect.left, bar.top - frameRect.top);
    r.DeflateRect(1, 1);
    HDC hdc = ::GetDCEx(frame->m_hWnd, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!hdc)
        return;
    HGDIOBJ old = ::SelectObject(hdc, CDC::GetHalftoneBrush()->m_hObject);
    ::PatBlt(hdc, r.left, r.top, r.Width(), r.Height(), PATINVERT);
    ::SelectObject(hdc, old);
    ::ReleaseDC(frame->m_hWnd, hdc);
}

void CCJControlBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bTracking) {
        CControlBar::OnMouseMove(nFlags, point);
        return;
    }
    // From client to window coordinates.
    point.Offset(2, 2);
    // At the bottom and the right the sizing edge comes before the client area, whose origin then
    // lies at m_cxEdge + 2, or 7 with the default edge, instead of 2.
    if (m_nDockBarID == AFX_IDW_DOCKBAR_BOTTOM)
        point.y += m_cxEdge;
    else if (m_nDockBarID == AFX_IDW_DOCKBAR_RIGHT)
        point.x += m_cxEdge;
    CPoint centre = m_rcTracker.CenterPoint();
    CPoint move = IsHorzDocked() ? CPoint(0, point.y - centre.y) : CPoint(point.x - centre.x, 0);
    if (move.x == 0 && move.y == 0)
        return;
    DrawTracker();
    m_rcTracker.OffsetRect(move);
    DrawTracker();
}

void CCJControlBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bTracking) {
        StopTracking(TRUE);
        return;
    }
    CControlBar::OnLButtonUp(nFlags, point);
}

// Losing the capture to another window cancels the drag and leaves the docked size as it was.
void CCJControlBar::OnCaptureChanged(CWnd* pWnd)
{
    if (m_bTracking && pWnd != this)
        StopTracking(FALSE);
    CControlBar::OnCaptureChanged(pWnd);
}

void CCJControlBar::StopTracking(BOOL bAccept)
{
    DrawTracker();
    ::LockWindowUpdate(nullptr);
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED: with the flag still set,
    // OnCaptureChanged would call StopTracking again and invert the tracker once more.
    m_bTracking = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (!bAccept)
        return;
    CFrameWnd* frame = DockFrame();
    if (!frame)
        return;
    CPoint centre = m_rcTracker.CenterPoint();
    int grow = 0;
    // Moving the edge toward the frame's middle counts as growth, so the sign flips for bottom and
    // right. On a right bar, dragging the centre from x 3 to -47 gives a grow of 50.
    switch (m_nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP:
        grow = centre.y - m_ptOld.y;
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        grow = m_ptOld.y - centre.y;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        grow = centre.x - m_ptOld.x;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        grow = m_ptOld.x - centre.x;
        break;
    default:
        return;
    }
    CRect client;
    frame->GetClientRect(&client);
    // One drag can add at most the frame's client height or width, and the minimum is applied
    // last: 200 with a grow of -180 gives 20, raised to 32.
    if (IsHorzDocked())
        m_cyHorz = std::max(std::min(m_cyHorz + grow, client.Height() + m_cyHorz), m_cyMin);
    else
        m_cxVert = std::max(std::min(m_cxVert + grow, client.Width() + m_cxVert), m_cxMin);
    frame->DelayRecalcLayout();
}

void CCJControlBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Anywhere on a bar in a dock bar drags it; the children take their own clicks.
    if (m_pDockBar && m_pDockContext) {
        CPoint screen = point;
        ClientToScreen(&screen);
        m_pDockContext->StartDrag(screen);
        return;
    }
    CControlBar::OnLButtonDown(nFlags, point);
}

void CCJControlBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_pDockBar && m_pDockContext) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CControlBar::OnLButtonDblClk(nFlags, point);
}

void CCJControlBar::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!m_menuID) {
        CControlBar::OnContextMenu(pWnd, point);
        return;
    }
    // A position of -1, -1 means the menu was asked for from the keyboard; it then opens near the
    // bar's top left corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(5, 5);
        ClientToScreen(&point);
    }
    CMenu menu;
    if (!menu.LoadMenu(m_menuID))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    CWnd* owner = this;
    while (owner && (owner->GetStyle() & WS_CHILD))
        owner = owner->GetParent();
    // A floating bar's top-level window is its mini frame, which routes no
    // commands to views: the frame it docks in takes them.
    if (owner && owner->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) && DockFrame())
        owner = DockFrame();
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, owner ? owner : this);
}

void CCJControlBar::OnButtonHide()
{
    if (CFrameWnd* frame = DockFrame())
        frame->ShowControlBar(this, FALSE, FALSE);
}

// Switches a docked bar to floating, by the same call as a double click; PlaceButtons hides this
// button while the bar floats.
void CCJControlBar::OnButtonMinimize()
{
    if (m_pDockContext)
        m_pDockContext->ToggleDocking();
}

void CCJControlBar::OnUpdateButton(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}
