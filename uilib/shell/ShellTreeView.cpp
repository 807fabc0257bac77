/*
 * Fills the tree at the first update, after handing it the parent frame's window, unless an
 * earlier PopulateTree already succeeded. m_bFilled carries that result, and a failed fill leaves
 * it 0, so a later initial update tries again. Status-line messages sent to the view go on to the
 * parent frame.
 */
#include "shell/ShellTreeView.h"

IMPLEMENT_DYNCREATE(CIEShellTreeView, CUITreeView)

BEGIN_MESSAGE_MAP(CIEShellTreeView, CUITreeView)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

CIEShellTreeView::CIEShellTreeView() : CUITreeView(228) {}

void CIEShellTreeView::CreateTreeCtrl()
{
    delete m_pTreeCtrl;
    m_pTreeCtrl = new CShellFolderTreeCtrl;
}

BOOL CIEShellTreeView::PopulateTree(LPCSTR pszPath)
{
    CShellFolderTreeCtrl* tree = GetFolderTree();
    m_bFilled = tree && tree->PopulateFromPath(pszPath) ? 1 : 0;
    return m_bFilled;
}

void CIEShellTreeView::OnInitialUpdate()
{
    CUITreeView::OnInitialUpdate();
    if (m_bFilled)
        return;
    if (CShellFolderTreeCtrl* tree = GetFolderTree()) {
        CFrameWnd* frame = GetParentFrame();
        tree->SetFrameWnd(frame ? frame->GetSafeHwnd() : nullptr);
    }
    PopulateTree(nullptr);
}

void CIEShellTreeView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    // Focus moves only when a different view was active before; reactivating this view leaves it
    // where it is.
    if (bActivate && pDeactiveView && pDeactiveView != this && m_pTreeCtrl && m_pTreeCtrl->GetSafeHwnd())
        m_pTreeCtrl->SetFocus();
    CUITreeView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

LRESULT CIEShellTreeView::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    CFrameWnd* frame = GetParentFrame();
    return frame ? frame->SendMessage(WM_SETMESSAGESTRING, wParam, lParam) : 0;
}
