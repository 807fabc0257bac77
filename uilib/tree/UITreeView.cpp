/*
 * Ties a tree control to MFC's document updates. OnCreate makes the control object, then its
 * window at zero size, which later size messages stretch over the client area. A hint from the
 * tree goes through the document and returns by OnUpdate.
 */
#include "tree/UITreeView.h"

IMPLEMENT_DYNAMIC(CUITreeView, CView)

BEGIN_MESSAGE_MAP(CUITreeView, CView)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_SIZE()
    ON_MESSAGE(WM_UITREE_UPDATEHINT, OnUpdateHint)
END_MESSAGE_MAP()

CUITreeView::CUITreeView(UINT nCtrlID) : m_nCtrlID(nCtrlID) {}

CUITreeView::~CUITreeView()
{
    delete m_pTreeCtrl;
}

BOOL CUITreeView::PreCreateWindow(CREATESTRUCTA& cs)
{
    // Set before the base call, which supplies its own class only when none is given; without a
    // brush the background isn't erased beneath the tree.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, nullptr);
    if (!CView::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

void CUITreeView::CreateTreeCtrl()
{
    // A repeated call replaces the object; the new one has no window yet.
    delete m_pTreeCtrl;
    m_pTreeCtrl = new CUITreeCtrl(TRUE);
}

int CUITreeView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CreateTreeCtrl();
    if (!m_pTreeCtrl || !m_pTreeCtrl->Create(m_dwCreateStyle, CRect(0, 0, 0, 0), this, m_nCtrlID))
        return -1;
    return 0;
}

void CUITreeView::OnSetFocus(CWnd*)
{
    Default();
    if (m_pTreeCtrl && m_pTreeCtrl->GetSafeHwnd())
        m_pTreeCtrl->SetFocus();
}

void CUITreeView::OnSize(UINT, int cx, int cy)
{
    Default();
    if (m_pTreeCtrl && m_pTreeCtrl->GetSafeHwnd()) {
        m_pTreeCtrl->MoveWindow(0, 0, cx, cy, FALSE);
        m_pTreeCtrl->Invalidate();
    }
}

void CUITreeView::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    if (lHint == UITREE_HINT_SELECTED)
        OnRefresh(pHint);
}

LRESULT CUITreeView::OnUpdateHint(WPARAM wParam, LPARAM lParam)
{
    // The null sender keeps this view among those updated, so its own OnRefresh runs too.
    if (CDocument* doc = GetDocument())
        doc->UpdateAllViews(nullptr, static_cast<LPARAM>(wParam), reinterpret_cast<CObject*>(lParam));
    return 1;
}
