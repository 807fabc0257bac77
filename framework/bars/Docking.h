// Docking: a frame that calls EnableDocking gets a dock bar along each side
// it names (ids AFX_IDW_DOCKBAR_TOP ... _BOTTOM); a docked bar is a child of
// one of them and sits in its rows. A floating bar is a child of the dock bar
// of a small tool window of its own (CMiniDockFrameWnd). CDockContext moves a
// bar between the two: a double click toggles docked and floating, a drag
// docks it at the side the cursor is released over, or floats it there.
// The CFrameWnd functions that dock (EnableDocking, DockControlBar, ...) are
// defined in FrameDocking.cpp.
#pragma once

#include "bars/ControlBar.h"
#include "core/Collections.h"

class CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)
public:
    explicit CDockBar(BOOL bFloating = FALSE) : m_bFloating(bFloating) {}

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    BOOL IsDockBar() const override { return TRUE; }
    // Takes the bar as a child; lpRect (screen) chooses its place among the others.
    void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    void RemoveControlBar(CControlBar* pBar);
    int GetDockedCount() const { return static_cast<int>(m_arrBars.GetSize()); }
    CControlBar* GetDockedBar(int i) const { return static_cast<CControlBar*>(m_arrBars[i]); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

    BOOL m_bFloating;
    CPtrArray m_arrBars;

protected:
    // Places the visible bars in rows (columns when vertical) no longer than
    // nLength; moves them when bCommit. Returns the room they take.
    CSize Arrange(int nLength, BOOL bCommit);
    CSize m_sizeLayout;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
};

// The tool window of one floating bar: its caption drags the bar, a double
// click on it docks the bar again, its close box hides the bar. The window
// of a dynamic bar has a sizing border: the bar picks its size for the
// length dragged to (CalcDynamicLayout with LM_COMMIT).
class CMiniDockFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    BOOL Create(CFrameWnd* pParent, CControlBar* pBar);
    void RecalcLayout(BOOL bNotify = TRUE) override;
    CControlBar* GetBar() const;

    CDockBar m_wndDockBar{TRUE};

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnClose();
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg LRESULT OnDestroyIfEmpty(WPARAM, LPARAM);
};

class CDockContext {
public:
    explicit CDockContext(CControlBar* pBar) : m_pBar(pBar) {}

    // Follows the mouse until the button is released: docks the bar at the side
    // it is released over, floats it elsewhere. A press that does not move
    // leaves the bar where it is, so a double click can follow.
    void StartDrag(CPoint ptScreen);
    // Floats a docked bar where it stands (or where it floated last); docks a
    // floating bar at the side it was docked at last.
    void ToggleDocking();

    CControlBar* m_pBar;
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    BOOL m_bMRUFloat = FALSE;
    CPoint m_ptMRUFloatPos;

private:
    // The dock bar whose side the point is over, 0 for none.
    UINT DockTargetAt(CPoint ptScreen) const;
};
