/*
 * Keeps one of two child windows on show, the shell file list or an HTML control, with
 * m_pCurrentChild pointing at the visible one. A UI_HINT_SHOWHTML message picks the child and
 * SwitchChild swaps them; other hints go to the base class. Sizing and navigation then follow
 * m_pCurrentChild, while folder selections go to the list even when it is hidden.
 */
#include "shelllist/IEShellListView.h"

IMPLEMENT_DYNCREATE(CIEShellListView, CUIListView)

BEGIN_MESSAGE_MAP(CIEShellListView, CUIListView)
    ON_MESSAGE(WM_UILIST_UPDATEHINT, OnUpdateHint)
    ON_WM_SIZE()
    ON_MESSAGE(WM_UI_NAVIGATE, OnNavigate)
    ON_MESSAGE(WM_UI_ADDRESSCHOSEN, OnNavigate)
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

namespace {
const UINT kListId = 229;
const UINT kHtmlId = 2000;
}

CIEShellListView::CIEShellListView() : CUIListView(kListId) {}

CIEShellListView::~CIEShellListView() = default;

BOOL CIEShellListView::PreCreateWindow(CREATESTRUCTA& cs)
{
    return CUIListView::PreCreateWindow(cs);
}

void CIEShellListView::CreateListCtrl()
{
    // Both pointers are replaced together, since m_pCurrentChild may still hold the list deleted
    // here.
    delete m_pListCtrl;
    m_pListCtrl = new CShellFileListCtrl;
    m_pCurrentChild = m_pListCtrl;
}

void CIEShellListView::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    if (lHint == UI_HINT_FOLDERSELECTED && m_pListCtrl && m_pListCtrl->GetSafeHwnd())
        m_pListCtrl->SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_FOLDERSELECTED, reinterpret_cast<LPARAM>(pHint));
}

void CIEShellListView::SetFolderFromRefresh(CObject* pRefresh)
{
    if (pRefresh && m_pListCtrl && m_pListCtrl->GetSafeHwnd())
        m_pListCtrl->SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_FOLDERSELECTED, reinterpret_cast<LPARAM>(pRefresh));
}

void CIEShellListView::SwitchChild(CWnd* pWnd)
{
    if (!pWnd || !pWnd->GetSafeHwnd() || pWnd == m_pCurrentChild)
        return;
    // Stays empty when no child has a window yet; the new child is then 0 by 0 until the next
    // OnSize.
    CRect rc(0, 0, 0, 0);
    if (m_pCurrentChild && m_pCurrentChild->GetSafeHwnd()) {
        m_pCurrentChild->GetWindowRect(&rc);
        // GetWindowRect answers in screen coordinates, MoveWindow takes the view's own: with the
        // client area at (200,100), (200,100)-(600,400) becomes (0,0)-(400,300).
        ScreenToClient(&rc);
        m_pCurrentChild->ShowWindow(SW_HIDE);
    }
    m_pCurrentChild = pWnd;
    pWnd->ShowWindow(SW_SHOW);
    pWnd->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
}

LRESULT CIEShellListView::OnUpdateHint(WPARAM wParam, LPARAM lParam)
{
    if (wParam != UI_HINT_SHOWHTML)
        return CUIListView::OnUpdateHint(wParam, lParam);
    if (lParam == 0) {
        SwitchChild(m_pListCtrl);
        return 1;
    }
    // Asking without creating tells a repeated request from the first one, so that only an
    // existing browser reports its location. If creation fails, html is null and SwitchChild
    // leaves the current child in place.
    CWnd* html = GetHtmlChild(FALSE);
    if (html && html->GetSafeHwnd())
        ReportHtmlLocation();
    else
        html = GetHtmlChild(TRUE);
    SwitchChild(html);
    return 1;
}

CWnd* CIEShellListView::GetHtmlChild(BOOL bCreate)
{
    if (!m_htmlCtrl.m_hWnd && bCreate)
        m_htmlCtrl.CreateInView(this, kHtmlId);
    return m_htmlCtrl.m_hWnd ? &m_htmlCtrl : nullptr;
}

void CIEShellListView::ReportHtmlLocation()
{
    m_htmlCtrl.ReportLocation();
}

void CIEShellListView::NavigateHtml(LPCSTR pszUrl)
{
    if (m_htmlCtrl.m_hWnd)
        m_htmlCtrl.Navigate(pszUrl);
}

void CIEShellListView::OnSize(UINT, int cx, int cy)
{
    if (m_pCurrentChild && m_pCurrentChild->GetSafeHwnd()) {
        // Only the visible child is resized; a hidden one takes over its rectangle in SwitchChild.
        m_pCurrentChild->MoveWindow(0, 0, cx, cy, TRUE);
        return;
    }
    Default();
}

LRESULT CIEShellListView::OnNavigate(WPARAM, LPARAM lParam)
{
    // Folder paths go to the tree; only the HTML control takes addresses here.
    if (m_pCurrentChild && m_pCurrentChild != m_pListCtrl && lParam)
        NavigateHtml(reinterpret_cast<LPCSTR>(lParam));
    return 1;
}

LRESULT CIEShellListView::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParentFrame();
    if (!parent)
        parent = GetParent();
    return parent ? parent->SendMessage(WM_SETMESSAGESTRING, wParam, lParam) : 0;
}
