// CControlBar: a window that takes a strip of its frame's client area (the
// frame lays its bars out through WM_SIZEPARENT), updates its items through
// CCmdUI at idle time, and hands the commands and notifications of its
// children to its owner (normally the frame) exactly once. Its borders and
// its gripper live in the non-client area, so the control it wraps (a
// toolbar, a status bar, a rebar) paints only its own client area.
#pragma once

#include "doc/FrameWnd.h"

// Bar styles (m_dwStyle; the low bits of the dwStyle given at creation).
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Layout modes of CalcDynamicLayout.
#define LM_STRETCH 0x01    // the bar fills the length of its side
#define LM_HORZ 0x02       // horizontal, else vertical
#define LM_MRUWIDTH 0x04   // the floating width used last
#define LM_HORZDOCK 0x08   // docked at the top or bottom
#define LM_VERTDOCK 0x10   // docked at the left or right
#define LM_LENGTHY 0x20    // nLength is a height, else a width
#define LM_COMMIT 0x40     // remember the result (the floating width)

class CDockBar;
class CDockContext;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    // The size the bar needs: bStretch fills the side (32767 along it).
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // A bar with CBRS_SIZE_DYNAMIC is asked this way; nLength -1 means "as it is".
    virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);
    // Updates the bar's items (buttons, panes, controls) through the target.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    // Told after SetBarStyle changed m_dwStyle.
    virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {}
    // Shrinks a window-sized rectangle by the borders and the gripper.
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;
    virtual void DrawBorders(CDC* pDC, CRect& rect);
    virtual void DrawGripper(CDC* pDC, const CRect& rect);
    virtual BOOL IsDockBar() const { return FALSE; }

    void SetBarStyle(DWORD dwStyle);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
    // The sides (CBRS_ALIGN_*) the bar may be docked at; 0 keeps it where it is.
    void EnableDocking(DWORD dwDockStyle);
    BOOL IsFloating() const;
    BOOL IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE); }
    BOOL IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) || (m_dwStyle & CBRS_FLOATING); }
    // The frame the bar belongs to (floating or docked): the one that lays it out and docks it.
    CFrameWnd* GetDockingFrame() const;
    // Commands, notifications and owner-draw requests of the bar go to the owner:
    // the frame that created it unless another window is set.
    void SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd->GetSafeHwnd(); }
    CWnd* GetOwner() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    int m_cxLeftBorder = 0, m_cyTopBorder = 0, m_cxRightBorder = 0, m_cyBottomBorder = 0;
    int m_nMRUWidth = 32767;  // the last floating width of a dynamic bar
    BOOL m_bAutoDelete = FALSE;
    CFrameWnd* m_pDockSite = nullptr;
    CDockBar* m_pDockBar = nullptr;
    CDockContext* m_pDockContext = nullptr;

protected:
    // The creation shared by the bars: dwStyle holds the window style and, in
    // its low word, the bar style (CBRS_*); dwCtrlStyle the control's own style.
    BOOL CreateBar(DWORD dwExStyle, LPCSTR lpszClassName, DWORD dwStyle, DWORD dwCtrlStyle, CWnd* pParentWnd,
                   UINT nID);
    // A stretched bar takes the whole length of its side.
    static CSize Stretched(CSize size, BOOL bStretch, BOOL bHorz)
    {
        if (bStretch)
            (bHorz ? size.cx : size.cy) = 32767;
        return size;
    }
    // Sizes of the edges drawn for the border bits and of the gripper.
    CRect NonClientInsets(BOOL bHorz) const;
    void ShowFlyBy(UINT nID);

    HWND m_hWndOwner = nullptr;
    UINT m_nFlyByID = 0;  // the command whose prompt the status bar shows for this bar

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcHitTest(CPoint point);
};
