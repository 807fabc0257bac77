// CSplitterWnd: a fixed grid of panes (static splits only) with bars between
// them that the user drags. Pane (row, col) has the id
// AFX_IDW_PANE_FIRST + row * 16 + col. Every column but the last keeps its
// ideal width; the last takes what remains (rows alike).
#pragma once

#include "doc/FrameWnd.h"

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd() = default;
    ~CSplitterWnd() override;

    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    int GetRowCount() const { return rows_; }
    int GetColumnCount() const { return cols_; }
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    virtual void RecalcLayout();
    // The frame's active view when it is one of the panes, else null.
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    // Makes the pane the frame's active view (when it is a view) and gives it the focus.
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    // F6 and Shift+F6 (through the views' ID_NEXT_PANE and ID_PREV_PANE):
    // the next or previous pane row by row, wrapping around; with no active
    // pane, the first.
    virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
    virtual void ActivateNext(BOOL bPrev = FALSE);
    // Ends a drag of a split bar. Accepted (the button released) the new size
    // stays; otherwise (the capture lost, the drag cancelled) the size from
    // before the drag comes back.
    virtual void StopTracking(BOOL bAccept);

    int m_cxSplitterGap = 7;
    int m_cySplitterGap = 7;

protected:
    struct Info {
        int idealSize = 0;
        int minSize = 0;
        int curSize = 0;
    };
    // The bar under the point: 0 none, 1 + column for a vertical bar, 101 + row for a horizontal one.
    int HitTest(CPoint pt) const;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnCancelMode();

private:
    static void Distribute(int total, int gap, int count, Info* info);
    int rows_ = 0;
    int cols_ = 0;
    Info* rowInfo_ = nullptr;
    Info* colInfo_ = nullptr;
    int tracking_ = 0;
    int trackOffset_ = 0;
    int trackSaved_ = 0;  // the ideal size of the dragged row or column before the drag
};
