// CStatusBar: the common status control as a control bar. Its panes are set
// from a list of indicator ids (each pane's first text is the id's string
// resource); pane 0 is the frame's message pane: its window text is pane 0's
// text, so the frame's menu prompts and "Ready" land there. Pane widths are
// the texts' widths; a SBPS_STRETCH pane takes what the bar has left.
// Owner-drawn panes are drawn by DrawItem with the pane's text as item data.
#pragma once

#include "bars/ControlBar.h"

// Pane styles: the low word goes to the control (SBT_*), the high word is ours.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS SBT_NOBORDERS
#define SBPS_POPOUT SBT_POPOUT
#define SBPS_OWNERDRAW SBT_OWNERDRAW
#define SBPS_DISABLED 0x04000000  // shows no text (CCmdUI::Enable(FALSE))
#define SBPS_STRETCH 0x08000000   // takes the room left

struct AFX_STATUSPANE {
    UINT nID;
    UINT nStyle;
    int cxText;  // width of the text area, without the pane's edges
    CString strText;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT nID = AFX_IDW_STATUS_BAR);

    // One pane per id (ID_SEPARATOR: a stretching pane without borders). FALSE
    // when an id other than ID_SEPARATOR has no string; its pane is empty then.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return static_cast<int>(m_panes.GetSize()); }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
    // bUpdate repaints the pane now, else at the next paint.
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);

    // Owner-drawn panes (SBPS_OWNERDRAW): itemData is the pane's text (LPCSTR).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    int m_nMinHeight = 0;  // the bar is at least this high (the text's height otherwise)

protected:
    // Gives the control the panes' right edges, texts and styles.
    void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);
    void ShowPaneText(int nIndex);
    int TextWidth(LPCSTR lpszText) const;

    CArray<AFX_STATUSPANE, const AFX_STATUSPANE&> m_panes;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
};
