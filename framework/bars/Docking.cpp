/*
 * Docks, floats and drags bars. A CDockBar lays its bars out in rows along a side of the frame, a
 * CMiniDockFrameWnd fits a small window around a floating bar, and a CDockContext turns the mouse
 * into the frame's DockControlBar and FloatControlBar calls. The list in the dock bar and the
 * bar's m_pDockBar are two ends of one link, so DockControlBar and RemoveControlBar change both.
 * On WM_SIZEPARENT the dock bar arranges its rows first and keeps the size, which the base class
 * then asks for to cut the strip.
 */
#include "bars/Docking.h"

#include <algorithm>

namespace {

// Sent to an emptied mini frame: it cannot destroy itself inside the handler
// that emptied it, which may still be running on its own object.
const UINT WM_KOVA_MINIFRAME_EMPTY = WM_USER + 0x7E01;

// How far from a side, inwards, a released bar still docks there.
const int kDockZone = 24;

// The size of the bar's window when it floats. A dynamic bar is asked for the width it last
// floated at, and a fixed one is laid out horizontally.
CSize FloatingSize(CControlBar* pBar)
{
    if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)
        return pBar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
    return pBar->CalcFixedLayout(FALSE, TRUE);
}

// The size is asked for unstretched, because several bars may share a row of the dock bar.
CSize DockedSize(CControlBar* pBar, BOOL bHorz)
{
    if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)
        return pBar->CalcDynamicLayout(-1, bHorz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK);
    return pBar->CalcFixedLayout(FALSE, bHorz);
}

}  // namespace

// ---- CDockBar ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // Windows sends double clicks only to classes with CS_DBLCLKS, and a double click is what
    // toggles docking.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    return CreateBar(0, cls, dwStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, pParentWnd, nID);
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect)
{
    // Taking the bar out first means that one moved within the same dock bar is compared with the
    // others only, not with its own old place.
    RemoveControlBar(pBar);
    int at = GetDockedCount();
    if (lpRect) {
        // Before the first bar that starts further along the side.
        BOOL horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        for (int i = 0; i < GetDockedCount(); ++i) {
            CRect r;
            GetDockedBar(i)->GetWindowRect(&r);
            // Both rectangles are in screen coordinates. On a horizontal side the order is by row
            // and then from left to right: with bars at left 0 and 200, a bar dropped at the same
            // top and left 120 stops at index 1 and lands between them. If no bar starts further
            // along, the new one goes to the end.
            if (horz ? (r.top > lpRect->top || (r.top == lpRect->top && r.left > lpRect->left))
                     : (r.left > lpRect->left || (r.left == lpRect->left && r.top > lpRect->top))) {
                at = i;
                break;
            }
        }
    }
    m_arrBars.InsertAt(at, pBar);
    // The parent changes only when it has to, as when the bar comes from another dock bar or a
    // floating window.
    if (pBar->GetParent() != this)
        pBar->SetParent(this);
    pBar->m_pDockBar = this;
}

void CDockBar::RemoveControlBar(CControlBar* pBar)
{
    for (int i = 0; i < GetDockedCount(); ++i) {
        if (GetDockedBar(i) == pBar) {
            m_arrBars.RemoveAt(i);
            break;
        }
    }
    // A bar that was not in the list is tolerated, and its link is cleared only if it points here,
    // so a bar held by another dock bar keeps its own.
    if (pBar->m_pDockBar == this)
        pBar->m_pDockBar = nullptr;
    // An emptied floating window disappears at once, while its destruction waits for the posted
    // message.
    if (m_bFloating && GetDockedCount() == 0 && m_hWnd) {
        CWnd* mini = GetParent();
        mini->ShowWindow(SW_HIDE);
        mini->PostMessage(WM_KOVA_MINIFRAME_EMPTY);
    }
}

CSize CDockBar::Arrange(int nLength, BOOL bCommit)
{
    BOOL horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    // along is the position in the current row, across the depth of the finished rows, line the
    // thickest bar of the current row and longest the longest row. On a horizontal side with
    // nLength 300, bars of 200 by 26 and 150 by 30 do not fit together: the second goes to 0, 26
    // and the result is 200 by 56.
    int along = 0, across = 0, line = 0, longest = 0;
    for (int i = 0; i < GetDockedCount(); ++i) {
        CControlBar* bar = GetDockedBar(i);
        // A hidden bar takes no room but stays in the list, so it comes back in its old order.
        if (!(bar->GetStyle() & WS_VISIBLE))
            continue;
        CSize size = DockedSize(bar, horz);
        // A bar longer than the side is cut to it and so fills a row alone.
        int length = std::min<int>(horz ? size.cx : size.cy, nLength);
        int thick = horz ? size.cy : size.cx;
        if (along > 0 && along + length > nLength) {
            across += line;
            along = 0;
            line = 0;
        }
        // Without bCommit the same pass only measures and no window moves.
        if (bCommit) {
            CRect place = horz ? CRect(along, across, along + length, across + thick)
                               : CRect(across, along, across + thick, along + length);
            bar->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE);
        }
        along += length;
        line = std::max(line, thick);
        longest = std::max(longest, along);
    }
    // A wrap adds only the row it closes, so the last one is added here. With no visible bar the
    // result is 0 by 0.
    across += line;
    return horz ? CSize(longest, across) : CSize(across, longest);
}

CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The answer is what the last OnSizeParent arranged, so it is current only after that has run.
    CSize size = m_sizeLayout;
    return Stretched(size, bStretch, bHorz);
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    BOOL horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CRect avail = layout->rect;
    int length = std::max<int>(horz ? avail.Width() : avail.Height(), 0);
    // This must come before the base class call, which asks CalcFixedLayout for m_sizeLayout; in
    // the other order the strip would have the previous layout's thickness. The bars are moved
    // only when hDWP shows a real layout and not a measurement.
    m_sizeLayout = Arrange(length, layout->hDWP != nullptr);
    return CControlBar::OnSizeParent(wParam, lParam);
}

// ---- CMiniDockFrameWnd -------------------------------------------------------

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CFrameWnd)
    ON_WM_CLOSE()
    ON_WM_SIZING()
    ON_WM_GETMINMAXINFO()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONDBLCLK()
    ON_MESSAGE(WM_KOVA_MINIFRAME_EMPTY, OnDestroyIfEmpty)
END_MESSAGE_MAP()

BOOL CMiniDockFrameWnd::Create(CFrameWnd* pParent, CControlBar* pBar)
{
    CString title;
    pBar->GetWindowText(title);
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // Only a dynamic bar can take another shape, so only its window gets a sizing border.
    if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)
        style |= WS_THICKFRAME;
    // For a WS_POPUP window the handle given as parent is its owner, so it stays above the frame
    // and goes away with it.
    if (!CreateEx(WS_EX_TOOLWINDOW, cls, title, style, 0, 0, 0, 0, pParent->GetSafeHwnd(), nullptr))
        return FALSE;
    // The style carries no side bits, so the dock bar takes no strip through OnSizeParent;
    // RecalcLayout places it instead.
    return m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE, AFX_IDW_DOCKBAR_FLOAT);
}

CControlBar* CMiniDockFrameWnd::GetBar() const
{
    return m_wndDockBar.GetDockedCount() ? m_wndDockBar.GetDockedBar(0) : nullptr;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL)
{
    CControlBar* bar = GetBar();
    // Resizing the window sends size messages that can lead back here, and the flag stops that
    // second round.
    if (m_bInRecalcLayout || !bar || !m_wndDockBar.m_hWnd)
        return;
    m_bInRecalcLayout = TRUE;
    // The window fits the bar.
    CSize size = FloatingSize(bar);
    // The bar's size is the client area wanted, so the caption and the edges are added to get the
    // window's size.
    CRect want(0, 0, size.cx, size.cy);
    ::AdjustWindowRectEx(&want, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, want.Width(), want.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The client area is read back because the system may not have granted the exact size. The
    // dock bar fills it, while the bar keeps the size it asked for.
    CRect client;
    GetClientRect(&client);
    m_wndDockBar.MoveWindow(&client);
    bar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    m_bInRecalcLayout = FALSE;
}

void CMiniDockFrameWnd::OnClose()
{
    // The close box hides the bar; the bar's command shows it again.
    CControlBar* bar = GetBar();
    // The frame's own close handling is not called, so the window is not destroyed. Hiding goes
    // through the dock site when the bar has one.
    if (bar && bar->m_pDockSite)
        bar->m_pDockSite->ShowControlBar(bar, FALSE, FALSE);
    else
        ShowWindow(SW_HIDE);
}

void CMiniDockFrameWnd::OnSizing(UINT nSide, LPRECT lpRect)
{
    CControlBar* bar = GetBar();
    if (!bar || !(bar->m_dwStyle & CBRS_SIZE_DYNAMIC)) {
        CFrameWnd::OnSizing(nSide, lpRect);
        return;
    }
    // Growing an empty rectangle gives the total thickness of caption and edges, which separates
    // the window size from the bar's size below.
    CRect edges(0, 0, 0, 0);
    ::AdjustWindowRectEx(&edges, GetStyle(), FALSE, GetExStyle());
    // With edges of 16 by 39, a window dragged to 216 wide asks the bar for a width of 200. If the
    // bar answers 184 by 52, the window becomes 200 by 91, so it snaps to sizes the bar can really
    // take.
    int cx = (lpRect->right - lpRect->left) - edges.Width();
    int cy = (lpRect->bottom - lpRect->top) - edges.Height();
    // Dragging the top or bottom edge asks for a height, the others for a width.
    CSize size = (nSide == WMSZ_TOP || nSide == WMSZ_BOTTOM)
                     ? bar->CalcDynamicLayout(cy, LM_HORZ | LM_LENGTHY | LM_COMMIT)
                     : bar->CalcDynamicLayout(cx, LM_HORZ | LM_COMMIT);
    int width = size.cx + edges.Width(), height = size.cy + edges.Height();
    // The side being dragged is the one that moves and the opposite side stays put. Correcting the
    // wrong one would make the window creep across the screen.
    if (nSide == WMSZ_LEFT || nSide == WMSZ_TOPLEFT || nSide == WMSZ_BOTTOMLEFT)
        lpRect->left = lpRect->right - width;
    else
        lpRect->right = lpRect->left + width;
    if (nSide == WMSZ_TOP || nSide == WMSZ_TOPLEFT || nSide == WMSZ_TOPRIGHT)
        lpRect->top = lpRect->bottom - height;
    else
        lpRect->bottom = lpRect->top + height;
}

void CMiniDockFrameWnd::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // A bar of one button is narrower than the system's smallest window.
    CFrameWnd::OnGetMinMaxInfo(lpMMI);
    CRect edges(0, 0, 0, 0);
    ::AdjustWindowRectEx(&edges, GetStyle(), FALSE, GetExStyle());
    // The client area may shrink to 8 by 8 pixels whatever the edges measure.
    lpMMI->ptMinTrackSize.x = edges.Width() + 8;
    lpMMI->ptMinTrackSize.y = edges.Height() + 8;
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    CControlBar* bar = GetBar();
    // A press on the caption starts the docking drag in place of the system's window move, which
    // could not dock the bar. The point is already in screen coordinates, as StartDrag expects.
    if (nHitTest == HTCAPTION && bar && bar->m_pDockContext) {
        // The default handling that would activate the window is skipped, so it is done here.
        SetActiveWindow();
        bar->m_pDockContext->StartDrag(point);
        return;
    }
    CFrameWnd::OnNcLButtonDown(nHitTest, point);
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint point)
{
    CControlBar* bar = GetBar();
    // A double click on the caption docks the bar instead of reaching the default handling.
    if (nHitTest == HTCAPTION && bar && bar->m_pDockContext) {
        bar->m_pDockContext->ToggleDocking();
        return;
    }
    CFrameWnd::OnNcLButtonDblClk(nHitTest, point);
}

LRESULT CMiniDockFrameWnd::OnDestroyIfEmpty(WPARAM, LPARAM)
{
    // The message was posted, so a bar may have been put back since then; the window goes only if
    // it is still empty.
    if (!GetBar())
        DestroyWindow();
    return 0;
}

// ---- CDockContext ------------------------------------------------------------

UINT CDockContext::DockTargetAt(CPoint ptScreen) const
{
    CFrameWnd* frame = m_pBar->m_pDockSite;
    if (!frame || !frame->m_hWnd)
        return 0;
    static const struct {
        UINT id;
        DWORD align;
    } sides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                 {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                 {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                 {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};
    // The order decides where zones overlap: near a corner, top and bottom win over left and
    // right.
    for (const auto& side : sides) {
        // A side counts only if both the bar and the frame allow it.
        if (!(m_pBar->m_dwDockStyle & frame->m_dwDockStyle & side.align))
            continue;
        CControlBar* dock = frame->GetControlBar(side.id);
        if (!dock)
            continue;
        // The dock bar's own room, widened inwards: an empty one is a line.
        CRect zone;
        // An empty top dock bar lying at y 100 catches points from y 100 to 123, as PtInRect
        // leaves out the lower edge. Without the widening an empty side could never be hit.
        dock->GetWindowRect(&zone);
        if (side.align == CBRS_ALIGN_TOP)
            zone.bottom += kDockZone;
        else if (side.align == CBRS_ALIGN_BOTTOM)
            zone.top -= kDockZone;
        else if (side.align == CBRS_ALIGN_LEFT)
            zone.right += kDockZone;
        else
            zone.left -= kDockZone;
        if (zone.PtInRect(ptScreen))
            return side.id;
    }
    return 0;
}

void CDockContext::StartDrag(CPoint ptScreen)
{
    CFrameWnd* frame = m_pBar->m_pDockSite;
    if (!frame)
        return;
    // The rectangle that follows the cursor: the bar's, or its tool window's.
    HWND moved = m_pBar->IsFloating() ? ::GetAncestor(m_pBar->m_hWnd, GA_ROOT) : m_pBar->m_hWnd;
    CRect rect;
    ::GetWindowRect(moved, &rect);
    // last follows the cursor and is at first the point of the press, so the first step moves the
    // outline by the whole distance covered so far.
    CPoint last = ptScreen;
    BOOL dragging = FALSE, accept = FALSE;
    HDC screen = ::GetDC(nullptr);
    // The capture sends mouse input to the bar wherever the cursor is. Losing it to another window
    // ends the loop with accept still FALSE, which cancels the drag.
    m_pBar->SetCapture();
    MSG msg;
    while (::GetCapture() == m_pBar->m_hWnd) {
        // GetMessage returns 0 for WM_QUIT. The message is posted again so that the outer loop
        // sees it and ends too.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE) {
            CPoint pt = msg.pt;
            // A small tremor is not a drag: with both limits at 4, a move of 3 by 3 is ignored and
            // one of 5 by 0 starts it. Once started, every move counts.
            if (!dragging && std::abs(pt.x - ptScreen.x) < ::GetSystemMetrics(SM_CXDRAG) &&
                std::abs(pt.y - ptScreen.y) < ::GetSystemMetrics(SM_CYDRAG))
                continue;
            // DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes
            // it. The old outline must therefore go before the rectangle moves.
            if (dragging)
                ::DrawFocusRect(screen, &rect);
            dragging = TRUE;
            rect.OffsetRect(pt.x - last.x, pt.y - last.y);
            last = pt;
            ::DrawFocusRect(screen, &rect);
        } else if (msg.message == WM_LBUTTONUP) {
            accept = TRUE;
            break;
        } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            break;
        } else {
            ::DispatchMessageA(&msg);
        }
    }
    // However the loop ended, the last outline is still on the screen and is removed here.
    if (dragging)
        ::DrawFocusRect(screen, &rect);
    ::ReleaseDC(nullptr, screen);
    if (::GetCapture() == m_pBar->m_hWnd)
        ::ReleaseCapture();
    // A cancelled drag or a plain click leaves the bar where it was.
    if (!accept || !dragging)
        return;
    // The cursor decides whether and where the bar docks, not the outline. The outline's rectangle
    // is passed on as the wanted position, and its corner is used for floating.
    if (UINT dock = DockTargetAt(last))
        frame->DockControlBar(m_pBar, dock, &rect);
    else
        frame->FloatControlBar(m_pBar, rect.TopLeft());
}

void CDockContext::ToggleDocking()
{
    CFrameWnd* frame = m_pBar->m_pDockSite;
    if (!frame)
        return;
    if (m_pBar->IsFloating()) {
        // A position is passed only when a dock bar is remembered together with a rectangle that
        // is not empty; otherwise the frame gets null.
        frame->DockControlBar(m_pBar, m_uMRUDockID, m_uMRUDockID && !m_rectMRUDockPos.IsRectEmpty() ? &m_rectMRUDockPos
                                                                                                  : nullptr);
        return;
    }
    CPoint at = m_ptMRUFloatPos;
    // With no remembered floating position, the bar floats at the place on the screen where it is
    // docked now.
    if (!m_bMRUFloat) {
        CRect r;
        m_pBar->GetWindowRect(&r);
        at = r.TopLeft();
    }
    frame->FloatControlBar(m_pBar, at);
}
