/*
 * Keeps several views behind one tab control in a docking bar and shows one at a time. A view's
 * index ties together its record in m_views, its tab, its tab image and its tool in the tip
 * window, so AddView appends to them in the same order. SetActiveView does the switching, whether
 * called directly or from a tab click through OnTabSelChange. Size changes run through
 * LayoutChildren, which places the tab control, gives the views one common rectangle and refreshes
 * the tip areas.
 */
#include "docking/CJViewTabBar.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CCJViewTabBar, CCJControlBar)

BEGIN_MESSAGE_MAP(CCJViewTabBar, CCJControlBar)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_WINDOWPOSCHANGED()
    ON_NOTIFY(TCN_SELCHANGE, CCJViewTabBar::kTabCtrlId, OnTabSelChange)
END_MESSAGE_MAP()

namespace {

// Where the tab control and the views sit in the bar's client area, for a
// window of cx by cy.
struct TabLayout {
    CRect tab;
    CRect view;
};

// The view lies inside the tab control, 3 pixels from its left, top and right and 24 above its
// bottom, where the tabs are. Docked at the top at 200 by 100, the tab control is 175 by 83 at
// 17,5 and the view 169 by 56 at 20,8.
TabLayout LayoutFor(int dockBarId, int cx, int cy)
{
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP:
    case AFX_IDW_DOCKBAR_BOTTOM:
        return {CRect(CPoint(17, 5), CSize(cx - 25, cy - 17)), CRect(CPoint(20, 8), CSize(cx - 31, cy - 44))};
    case AFX_IDW_DOCKBAR_LEFT:
    case AFX_IDW_DOCKBAR_RIGHT:
        return {CRect(CPoint(5, 20), CSize(cx - 17, cy - 31)), CRect(CPoint(8, 23), CSize(cx - 23, cy - 58))};
    default:
        return {CRect(CPoint(5, 5), CSize(cx - 10, cy - 7)), CRect(CPoint(8, 8), CSize(cx - 16, cy - 34))};
    }
}

void MoveTo(CWnd* wnd, const CRect& r)
{
    // In a small bar the layout goes negative: at a height of 40, a top bar's view would be -4
    // high and becomes 0.
    wnd->SetWindowPos(nullptr, r.left, r.top, std::max<int>(r.Width(), 0), std::max<int>(r.Height(), 0),
                      SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CCJViewTabBar::CCJViewTabBar() = default;

CCJViewTabBar::~CCJViewTabBar()
{
    // The window is destroyed before the records, because OnDestroy still walks m_views through
    // GetView.
    if (m_hWnd)
        DestroyWindow();
    for (POSITION pos = m_views.GetHeadPosition(); pos;)
        delete static_cast<CCJTabRecord*>(m_views.GetNext(pos));
    m_views.RemoveAll();
}

int CCJViewTabBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CCJControlBar::OnCreate(lpcs) == -1)
        return -1;
    if (!m_tabCtrl.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_TOOLTIPS | TCS_BOTTOM, CRect(0, 0, 0, 0), this, kTabCtrlId))
        return -1;
    m_tabCtrl.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // TCS_TOOLTIPS makes the tab control create its own tip window. Should the handle be null, the
    // tip methods do nothing.
    m_hWndToolTip = reinterpret_cast<HWND>(m_tabCtrl.SendMessage(TCM_GETTOOLTIPS));
    return 0;
}

void CCJViewTabBar::OnDestroy()
{
    // A frame must not keep one of these views active once they are gone
    // (a view finds only the mini frame while the bar floats).
    CFrameWnd* frame = ViewFrame();
    if (frame && frame->m_hWnd) {
        // WM_DESTROY reaches the bar before its child windows are destroyed, so the views can
        // still be compared here.
        for (int i = 0; i < GetViewCount(); ++i) {
            if (frame->GetActiveView() && static_cast<CWnd*>(frame->GetActiveView()) == GetView(i))
                frame->SetActiveView(nullptr, FALSE);
        }
    }
    m_pActiveView = nullptr;
    CCJControlBar::OnDestroy();
}

CFrameWnd* CCJViewTabBar::ViewFrame() const
{
    return GetDockingFrame();
}

CCJTabRecord* CCJViewTabBar::Record(int nView) const
{
    if (nView < 0 || nView >= GetViewCount())
        return nullptr;
    POSITION pos = m_views.FindIndex(nView);
    return pos ? static_cast<CCJTabRecord*>(m_views.GetAt(pos)) : nullptr;
}

CWnd* CCJViewTabBar::GetView(int nView) const
{
    CCJTabRecord* record = Record(nView);
    return record ? record->pWnd : nullptr;
}

BOOL CCJViewTabBar::AddView(LPCSTR lpszTitle, CRuntimeClass* pViewClass, CCreateContext* pContext)
{
    if (!m_hWnd || !m_tabCtrl.m_hWnd)
        return FALSE;
    auto* view = static_cast<CWnd*>(KovaCreateObjectOfKind(pViewClass, RUNTIME_CLASS(CWnd)));
    if (!view)
        return FALSE;
    CCreateContext empty;
    // A view that fails to be created has deleted itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, 0,
                      pContext ? pContext : &empty))
        return FALSE;

    const char* title = lpszTitle ? lpszTitle : "";
    // The record is made once the view exists, so a failed creation leaves neither record nor tab
    // behind. The label is cut to fit szLabel, while the tab is given the whole title.
    auto* record = new CCJTabRecord;
    record->pWnd = view;
    ::lstrcpynA(record->szLabel, title, sizeof record->szLabel);
    m_views.AddTail(record);
    const int index = GetViewCount() - 1;

    // The tool starts with an empty rectangle; LayoutChildren below gives it its area through
    // UpdateTipRects.
    if (m_hWndToolTip) {
        TOOLINFOA ti = {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        ti.hwnd = m_tabCtrl.m_hWnd;
        ti.uId = static_cast<UINT_PTR>(index);
        ti.lpszText = const_cast<LPSTR>(title);
        ::SendMessageA(m_hWndToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }

    // The first view is the one shown; the others wait, hidden, for their tab.
    if (index == 0) {
        m_pActiveView = view;
        m_nActiveTab = 0;
        CFrameWnd* frame = ViewFrame();
        if (frame && view->IsKindOf(RUNTIME_CLASS(CView)))
            frame->SetActiveView(static_cast<CView*>(view), TRUE);
    } else {
        view->EnableWindow(FALSE);
        view->ShowWindow(SW_HIDE);
    }

    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<LPSTR>(title);
    item.iImage = index;
    m_tabCtrl.InsertItem(index, &item);
    // Views are made after the tab control and so lie under it: the tab
    // control goes to the bottom, where it paints around them.
    ::SetWindowPos(m_tabCtrl.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    CRect window;
    GetWindowRect(&window);
    LayoutChildren(window.Width(), window.Height());
    return TRUE;
}

// Ignores -1, which GetCurSel returns when no tab is selected, the tab already shown, and an index
// without a view. The new view is enabled before SetFocus, as a disabled window cannot take the
// focus. SetCurSel sends no TCN_SELCHANGE, so the switch does not start itself again.
void CCJViewTabBar::SetActiveView(int nNewTab)
{
    if (nNewTab == -1 || nNewTab == m_nActiveTab)
        return;
    CWnd* next = GetView(nNewTab);
    if (!next)
        return;
    if (CWnd* current = GetView(m_nActiveTab)) {
        current->EnableWindow(FALSE);
        current->ShowWindow(SW_HIDE);
    }
    next->EnableWindow(TRUE);
    next->ShowWindow(SW_SHOW);
    next->SetFocus();
    m_pActiveView = next;
    CFrameWnd* frame = ViewFrame();
    if (frame && next->IsKindOf(RUNTIME_CLASS(CView)))
        frame->SetActiveView(static_cast<CView*>(next), TRUE);
    m_nActiveTab = nNewTab;
    m_tabCtrl.SetCurSel(nNewTab);
}

CImageList* CCJViewTabBar::SetTabImageList(CImageList* pImages)
{
    return m_tabCtrl.SetImageList(pImages);
}

int CCJViewTabBar::SetTabText(int nTab, LPCSTR lpszText)
{
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<LPSTR>(lpszText ? lpszText : "");
    item.iImage = nTab;
    m_tabCtrl.SetItem(nTab, &item);
    if (CCJTabRecord* record = Record(nTab))
        ::lstrcpynA(record->szLabel, item.pszText, sizeof record->szLabel);
    // A new label can change the tab's width and so shift the tabs after it.
    UpdateTipRects();
    return 0;
}

int CCJViewTabBar::SetTabTooltip(int nTab, LPCSTR lpszText)
{
    if (!m_hWndToolTip || nTab < 0)
        return 0;
    TOOLINFOA ti = {};
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    ti.hwnd = m_tabCtrl.m_hWnd;
    ti.uId = static_cast<UINT_PTR>(nTab);
    // Looks the tool up first, by tab control and index; a tab without a tool is left alone.
    if (::SendMessageA(m_hWndToolTip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&ti))) {
        ti.lpszText = const_cast<LPSTR>(lpszText ? lpszText : "");
        ::SendMessageA(m_hWndToolTip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    }
    return 0;
}

// The tools cover plain rectangles in the tab control and do not follow its tabs, so this has to
// run again after a layout or a change of label.
void CCJViewTabBar::UpdateTipRects()
{
    if (!m_hWndToolTip)
        return;
    for (int i = 0; i < GetViewCount(); ++i) {
        TOOLINFOA ti = {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        ti.hwnd = m_tabCtrl.m_hWnd;
        ti.uId = static_cast<UINT_PTR>(i);
        m_tabCtrl.GetItemRect(i, &ti.rect);
        ::SendMessageA(m_hWndToolTip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// The side is read from the parent, not from m_nDockBarID, which the base class's
// OnWindowPosChanged refreshes after this has run. Hidden views are moved too, so a switch needs
// no new layout.
void CCJViewTabBar::LayoutChildren(int cx, int cy)
{
    if (!m_tabCtrl.m_hWnd)
        return;
    CWnd* parent = GetParent();
    TabLayout layout = LayoutFor(parent ? parent->GetDlgCtrlID() : 0, cx, cy);
    MoveTo(&m_tabCtrl, layout.tab);
    for (int i = 0; i < GetViewCount(); ++i) {
        if (CWnd* view = GetView(i))
            MoveTo(view, layout.view);
    }
    UpdateTipRects();
}

void CCJViewTabBar::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    // The size the window has now: a frame-changed update carries none.
    CRect window;
    GetWindowRect(&window);
    LayoutChildren(window.Width(), window.Height());
    CCJControlBar::OnWindowPosChanged(lpwndpos);
}

void CCJViewTabBar::OnTabSelChange(NMHDR*, LRESULT* pResult)
{
    // The control has already changed its selection when it sends TCN_SELCHANGE, so GetCurSel
    // gives the new tab.
    SetActiveView(m_tabCtrl.GetCurSel());
    Invalidate();
    *pResult = 0;
}
