// CView: a child window of a frame that shows a document. Views are made by
// their frame from a run-time class and delete themselves when destroyed.
// Commands go to the view first, then its document. CCtrlView makes a common
// control the view (CListView, CTreeView).
#pragma once

#include "win/CommandIds.h"
#include "doc/DocTemplate.h"
#include "doc/Document.h"
#include "win/Wnd.h"

class CListCtrl;
class CSplitterWnd;
class CTreeCtrl;

// Sent down a frame's windows when its document is ready to be shown.
#define WM_INITIALUPDATE 0x0364

// The style a frame gives the views it creates.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CDocument* GetDocument() const { return m_pDocument; }
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void PostNcDestroy() override;

    virtual void OnInitialUpdate();
    // The document changed (pSender did it; lHint/pHint say what).
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) {}
    virtual void OnDraw(CDC* pDC) {}

    CDocument* m_pDocument = nullptr;

protected:
    CView() = default;
    ~CView() override;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);
    // F6 and Shift+F6: the next or previous pane of the splitter the view
    // sits in. A view outside a splitter lets the command go on.
    afx_msg BOOL OnNextPaneCmd(UINT nID);
    afx_msg void OnUpdateNextPaneMenu(CCmdUI* pCmdUI);

    friend class CFrameWnd;
    friend class CDocument;
};

class CCtrlView : public CView {
    DECLARE_DYNAMIC(CCtrlView)
public:
    CCtrlView(LPCSTR lpszClass, DWORD dwStyle);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

protected:
    CString m_strClass;
    DWORD m_dwDefaultStyle;

    DECLARE_MESSAGE_MAP()
public:
    // The control paints itself.
    afx_msg void OnPaint() { Default(); }
};

class CListView : public CCtrlView {
    DECLARE_DYNCREATE(CListView)
public:
    CListView() : CCtrlView(WC_LISTVIEWA, AFX_WS_DEFAULT_VIEW) {}
    // The view is the control: the wrapper shares its object.
    CListCtrl& GetListCtrl() const;
};

class CTreeView : public CCtrlView {
    DECLARE_DYNCREATE(CTreeView)
public:
    CTreeView() : CCtrlView(WC_TREEVIEWA, AFX_WS_DEFAULT_VIEW) {}
    CTreeCtrl& GetTreeCtrl() const;
};
