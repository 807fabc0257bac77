// CCJViewTabBar: a docking bar with a tab control along its bottom and one
// view per tab. Exactly one view is shown and enabled at a time: the first
// one added, then the one whose tab was chosen last. The views are child
// windows of the bar and go with it; the bar keeps only their tab records.
#pragma once

#include "KovaFx.h"
#include "docking/CJControlBar.h"

// One tab: its view and its title (cut to 31 characters).
struct CCJTabRecord {
    CWnd* pWnd = nullptr;
    char szLabel[32] = {};
};

class CCJViewTabBar : public CCJControlBar {
    DECLARE_DYNAMIC(CCJViewTabBar)
public:
    CCJViewTabBar();
    ~CCJViewTabBar() override;

    static const UINT kTabCtrlId = 1000;

    // Creates a view of the class in the bar (with the context, or an empty
    // one) and a tab for it; FALSE, with nothing added, when either fails.
    BOOL AddView(LPCSTR lpszTitle, CRuntimeClass* pViewClass, CCreateContext* pContext = nullptr);
    // Hides the shown view and shows the one of that tab; -1, the shown tab
    // or a tab that does not exist changes nothing.
    void SetActiveView(int nNewTab);
    CWnd* GetActiveView() const { return m_pActiveView; }
    // The view of a tab; null for any index that has none.
    CWnd* GetView(int nView) const;
    int GetViewCount() const { return static_cast<int>(m_views.GetCount()); }
    int GetActiveTab() const { return m_nActiveTab; }
    CImageList* SetTabImageList(CImageList* pImages);
    int SetTabText(int nTab, LPCSTR lpszText);
    int SetTabTooltip(int nTab, LPCSTR lpszText);
    CTabCtrl& GetTabCtrl() { return m_tabCtrl; }
    // The tab control's own tip window (not owned); null without one.
    HWND GetTabToolTip() const { return m_hWndToolTip; }

    int m_nActiveTab = 0;
    CTabCtrl m_tabCtrl;
    CWnd* m_pActiveView = nullptr;
    CPtrList m_views{10};  // of CCJTabRecord

protected:
    CCJTabRecord* Record(int nView) const;
    void LayoutChildren(int cx, int cy);
    void UpdateTipRects();
    CFrameWnd* ViewFrame() const;

    HWND m_hWndToolTip = nullptr;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnTabSelChange(NMHDR* pNMHDR, LRESULT* pResult);
};
