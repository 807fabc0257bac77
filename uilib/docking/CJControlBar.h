// CCJControlBar: a docking bar that keeps a size of its own. Docked at a side
// of its frame it shows a gripper, a hide and a minimize button, and a sizing
// edge on the side that faces the frame's client area; dragging that edge
// changes the bar's docked height (top, bottom) or width (left, right).
// Floating, it sizes like the mini frame asks and shows neither gripper nor
// buttons. The docked sizes live in memory only.
#pragma once

#include "KovaFx.h"
#include "docking/CJButton.h"

class CCJControlBar : public CControlBar {
    DECLARE_DYNAMIC(CCJControlBar)
public:
    CCJControlBar();
    ~CCJControlBar() override;

    // Ids of the two buttons, also the commands they send.
    static const UINT kHideButtonId = 1000;
    static const UINT kMinimizeButtonId = 1001;

    // style: the bar style (CBRS_*) in its low word and CBRS_GRIPPER; of the
    // window style only WS_CHILD and WS_VISIBLE count. size gives the first
    // docked and floating sizes.
    virtual BOOL Create(CWnd* pParentWnd, UINT nID, LPCSTR lpszTitle, CSize size, DWORD dwStyle);
    // TRUE unless the bar sits in one of the frame's four dock bars.
    virtual BOOL IsFloating() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // The framework's borders, then a raised frame around the sizing edge.
    void DrawBorders(CDC* pDC, CRect& rect) override;
    // The gripper is painted in the client area (WM_PAINT), not here.
    void DrawGripper(CDC*, const CRect&) override {}

    // Image 0 the hide icon; 1 the minimize icon of a bar docked at the left
    // or right, 2 of a bar docked at the top or bottom. Not owned.
    CImageList* SetButtonImages(CImageList* pImages);
    // The menu resource whose first popup is the bar's context menu; 0: none.
    void SetContextMenu(UINT nID) { m_menuID = nID; }

    BOOL IsHorzDocked() const;
    BOOL IsVertDocked() const;
    // The docked height (top, bottom) or width (left, right).
    int GetDockedHeight() const { return m_cyHorz; }
    int GetDockedWidth() const { return m_cxVert; }
    CRect GetSizingEdge() const { return m_rcBorder; }

    int m_bInRecalcNC = 0;  // guards the frame update of WM_WINDOWPOSCHANGED
    int m_bTracking = 0;
    int m_bGripper = 1;
    int m_bButtons = 1;  // create the buttons; set before Create
    int m_cxEdge = 5;
    UINT m_menuID = 0;
    int m_nDockBarID = 0;
    int m_cxMin = 32;
    int m_cyMin = 32;
    int m_cxInit = 200;
    int m_cyHorz = 200;
    int m_cxVert = 200;
    int m_cyInit = 200;
    int m_cxFloat = 200;
    int m_cyFloat = 200;
    CRect m_rcBorder;    // the sizing edge, window coordinates
    CRect m_rcTracker;   // the inverted rectangle while dragging
    CPoint m_ptOld;      // centre of the sizing edge when the drag began
    CCJButton m_btnHide;
    CCJButton m_btnMinim;
    CImageList* m_pImageList = nullptr;
    CToolTipCtrl m_toolTip;

protected:
    void StartTracking();
    void StopTracking(BOOL bAccept);
    void DrawTracker();
    void PlaceButtons();
    // The frame the bar docks in (also while it floats).
    CFrameWnd* DockFrame() const { return GetDockingFrame(); }

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnButtonHide();
    afx_msg void OnButtonMinimize();
    afx_msg void OnUpdateButton(CCmdUI* pCmdUI);
};
