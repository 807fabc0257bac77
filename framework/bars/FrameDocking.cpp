// The CFrameWnd functions that dock, float, show and find control bars. They
// belong to the frame, but they are built on the bars, which sit above the
// frame's folder: defined here, declared in doc/FrameWnd.h.
#include "bars/Docking.h"

namespace {

// The sides in the order the frame creates their dock bars and picks a default.
const struct {
    UINT id;
    DWORD align;
} kSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
              {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
              {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
              {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};

}  // namespace

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle |= dwDockStyle & CBRS_ALIGN_ANY;
    for (const auto& side : kSides) {
        if (!(dwDockStyle & side.align) || GetControlBar(side.id))
            continue;
        auto* dock = new CDockBar;
        dock->m_bAutoDelete = TRUE;
        if (!dock->Create(this, WS_CHILD | WS_VISIBLE | side.align, side.id)) {
            delete dock;
            continue;
        }
        // Bars made before (the status bar) are laid out first and keep the
        // full width; the dock bars share what is left.
        ::SetWindowPos(dock->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
            return bar;
    }
    return nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    if (nDockBarID == 0) {
        for (const auto& side : kSides) {
            if (pBar->m_dwDockStyle & m_dwDockStyle & side.align) {
                nDockBarID = side.id;
                break;
            }
        }
    }
    CControlBar* found = GetControlBar(nDockBarID);
    if (!found || !found->IsDockBar())
        return;
    auto* dock = static_cast<CDockBar*>(found);
    if (pBar->m_pDockBar && pBar->m_pDockBar != dock)
        pBar->m_pDockBar->RemoveControlBar(pBar);
    dock->DockControlBar(pBar, lpRect);
    pBar->SetBarStyle((pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (dock->m_dwStyle & CBRS_ALIGN_ANY));
    if (pBar->m_pDockContext) {
        pBar->m_pDockContext->m_uMRUDockID = nDockBarID;
        if (lpRect)
            pBar->m_pDockContext->m_rectMRUDockPos = *lpRect;
    }
    // A bar docked while the frame makes its panes is laid out with them,
    // once they are there: laid out now, the whole frame was twice (8 ms of
    // Kova's start-up under Wine).
    if (m_bMakingClient)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    CWnd* mini = nullptr;
    if (pBar->IsFloating() && pBar->m_pDockBar) {
        mini = pBar->m_pDockBar->GetParent();
    } else {
        if (pBar->m_pDockContext && pBar->m_pDockBar && !pBar->m_pDockBar->m_bFloating) {
            pBar->m_pDockContext->m_uMRUDockID = static_cast<UINT>(pBar->m_pDockBar->GetDlgCtrlID());
            pBar->GetWindowRect(&pBar->m_pDockContext->m_rectMRUDockPos);
        }
        auto* frame = new CMiniDockFrameWnd;
        if (!frame->Create(this, pBar))
            return;  // the frame deleted itself
        if (pBar->m_pDockBar)
            pBar->m_pDockBar->RemoveControlBar(pBar);
        frame->m_wndDockBar.DockControlBar(pBar);
        pBar->SetBarStyle((pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | CBRS_FLOATING | (dwStyle & CBRS_ALIGN_ANY));
        frame->RecalcLayout();
        mini = frame;
    }
    mini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (pBar->GetStyle() & WS_VISIBLE)
        mini->ShowWindow(SW_SHOWNA);
    if (pBar->m_pDockContext) {
        pBar->m_pDockContext->m_bMRUFloat = TRUE;
        pBar->m_pDockContext->m_ptMRUFloatPos = point;
    }
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    if (pBar->IsFloating() && pBar->m_pDockBar)
        pBar->m_pDockBar->GetParent()->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    if (bDelay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = GetControlBar(nID);
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !(bar->GetStyle() & WS_VISIBLE), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
}
