// CUIListView: a view whose whole client area is one CUIODListCtrl. The list
// keeps its layout under "Settings\<the view's class name>", follows the
// view's size and takes its focus; the view-update hint goes to the document.
#pragma once

#include "KovaFx.h"
#include "list/UIODListCtrl.h"

class CUIListView : public CView {
    DECLARE_DYNCREATE(CUIListView)
public:
    explicit CUIListView(UINT nCtrlID = 1);
    ~CUIListView() override;

    virtual CUIODListCtrl* GetListCtrl() const { return m_pListCtrl; }
    // Makes the list object (not its window); derived views make their own.
    virtual void CreateListCtrl();
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

    DWORD m_dwCreateStyle = WS_CHILD | WS_VISIBLE | LVS_SHOWSELALWAYS | LVS_REPORT;
    BOOL m_bDropTarget = TRUE;

protected:
    CUIODListCtrl* m_pListCtrl = nullptr;
    UINT m_nCtrlID;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnUpdateHint(WPARAM wParam, LPARAM lParam);
};
