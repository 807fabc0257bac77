// CUITreeView: a document view whose whole client area is one CUITreeCtrl.
// The control follows the view's size and takes its focus; its update hints
// (0x83E9) go to every view of the document, and hint 1001 hands the tree's
// CRefresh to OnRefresh of each tree view there.
#pragma once

#include "KovaFx.h"
#include "tree/UITreeCtrl.h"

class CUITreeView : public CView {
    DECLARE_DYNAMIC(CUITreeView)
public:
    explicit CUITreeView(UINT nCtrlID = 1);
    ~CUITreeView() override;

    virtual CUITreeCtrl* GetTreeCtrl() const { return m_pTreeCtrl; }
    // Makes the control object (not its window); derived views make their own.
    virtual void CreateTreeCtrl();
    virtual void OnRefresh(CObject* pObject) {}

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC*) override {}

    DWORD m_dwCreateStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS;

protected:
    CUITreeCtrl* m_pTreeCtrl = nullptr;
    UINT m_nCtrlID;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnUpdateHint(WPARAM wParam, LPARAM lParam);
};
