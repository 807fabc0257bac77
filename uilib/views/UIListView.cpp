/*
 * A view that holds a list control as its child and keeps it as large as itself. OnCreate builds
 * the control, after which focus and size are handed on to it, and an update message from the list
 * is spread to the document's views.
 */
#include "views/UIListView.h"

IMPLEMENT_DYNCREATE(CUIListView, CView)

BEGIN_MESSAGE_MAP(CUIListView, CView)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_SIZE()
    ON_MESSAGE(WM_UILIST_UPDATEHINT, OnUpdateHint)
END_MESSAGE_MAP()

CUIListView::CUIListView(UINT nCtrlID) : m_nCtrlID(nCtrlID) {}

CUIListView::~CUIListView()
{
    delete m_pListCtrl;
}

BOOL CUIListView::PreCreateWindow(CREATESTRUCTA& cs)
{
    // No background brush, so the view itself paints nothing behind the list.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, nullptr);
    return CView::PreCreateWindow(cs);
}

void CUIListView::CreateListCtrl()
{
    delete m_pListCtrl;
    m_pListCtrl = new CUIODListCtrl(TRUE);
    m_pListCtrl->SetDropTarget(m_bDropTarget);
}

int CUIListView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CreateListCtrl();
    if (!m_pListCtrl)
        return -1;
    // Uses the runtime class name, so a derived class with its own runtime class gets its own
    // profile name.
    m_pListCtrl->SetProfileName(GetRuntimeClass()->m_lpszClassName);
    DWORD style = m_dwCreateStyle;
    m_pListCtrl->AdjustCreateStyle(style);
    // Created empty; OnSize gives it its real size.
    if (!m_pListCtrl->Create(style, CRect(0, 0, 0, 0), this, m_nCtrlID))
        return -1;
    m_pListCtrl->Initialize();
    return 0;
}

void CUIListView::OnSetFocus(CWnd* pOldWnd)
{
    Default();
    if (m_pListCtrl && m_pListCtrl->GetSafeHwnd())
        m_pListCtrl->SetFocus();
}

void CUIListView::OnSize(UINT nType, int cx, int cy)
{
    Default();
    // A size message can arrive before the control has a window.
    if (m_pListCtrl && m_pListCtrl->GetSafeHwnd()) {
        m_pListCtrl->MoveWindow(0, 0, cx, cy, FALSE);
        m_pListCtrl->Invalidate();
    }
}

LRESULT CUIListView::OnUpdateHint(WPARAM wParam, LPARAM lParam)
{
    // A null sender means that this view is updated as well.
    if (CDocument* doc = GetDocument())
        doc->UpdateAllViews(nullptr, static_cast<LPARAM>(wParam), reinterpret_cast<CObject*>(lParam));
    return 1;
}
