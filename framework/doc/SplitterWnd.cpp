/*
 * Divides a window into a fixed grid of panes separated by bars that the user can drag. Each row
 * and column has a wanted size, a minimum and a current size; RecalcLayout works out the current
 * sizes from the other two and moves the panes. A drag changes only the wanted size of the row or
 * column before the bar and then lays out again. Panes are found by their child window ids, so
 * CreateStatic must come before CreateView.
 */
#include "doc/SplitterWnd.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CSplitterWnd::~CSplitterWnd()
{
    delete[] rowInfo_;
    delete[] colInfo_;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // Pane ids leave room for 16 rows of 16 columns.
    if (nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16 || (nRows == 1 && nCols == 1) || m_hWnd)
        return FALSE;
    rows_ = nRows;
    cols_ = nCols;
    // The arrays may be left from an earlier attempt whose window was not made.
    delete[] rowInfo_;
    delete[] colInfo_;
    rowInfo_ = new Info[nRows];
    colInfo_ = new Info[nCols];
    // Sized by the parent's layout once the panes exist.
    CRect rect(0, 0, 0, 0);
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // Clipping the children keeps the background from being painted over the panes; it shows only
    // where no pane covers it.
    return CWnd::Create(cls, nullptr, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_ || !pViewClass || GetPane(row, col))
        return FALSE;
    // The sizes belong to the whole column and row, so among panes sharing a column the one
    // created last sets its width.
    colInfo_[col].idealSize = sizeInit.cx;
    rowInfo_[row].idealSize = sizeInit.cy;
    auto* view = static_cast<CWnd*>(KovaCreateObjectOfKind(pViewClass, RUNTIME_CLASS(CWnd)));
    if (!view)
        return FALSE;
    // Works on a copy, so the caller's context keeps its own view class.
    CCreateContext context;
    if (pContext)
        context = *pContext;
    context.m_pNewViewClass = pViewClass;
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, IdFromRowCol(row, col),
                      &context))
        return FALSE;  // the view deleted itself
    RecalcLayout();
    return TRUE;
}

// No list of panes is kept: whichever child window bears the id of the place is the pane. An empty
// place gives null.
CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (!m_hWnd || row < 0 || col < 0 || row >= rows_ || col >= cols_)
        return nullptr;
    HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return h ? FromHandle(h) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol)
{
    if (!pWnd || !pWnd->m_hWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd)
        return FALSE;
    // Undoes the id numbering of 16 columns to a row: an offset of 18 is row 1, column 2. Only
    // direct children pass the test above, so a view nested deeper is not a pane, and the outputs
    // stay untouched on FALSE.
    int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    if (id < 0 || id / 16 >= rows_ || id % 16 >= cols_)
        return FALSE;
    if (pRow)
        *pRow = id / 16;
    if (pCol)
        *pCol = id % 16;
    return TRUE;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = (col >= 0 && col < cols_) ? colInfo_[col].curSize : 0;
    cxMin = (col >= 0 && col < cols_) ? colInfo_[col].minSize : 0;
}

// Only stores the sizes, with negative ones raised to zero; they take effect at the next
// RecalcLayout.
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (col < 0 || col >= cols_)
        return;
    colInfo_[col].idealSize = cxIdeal < 0 ? 0 : cxIdeal;
    colInfo_[col].minSize = cxMin < 0 ? 0 : cxMin;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = (row >= 0 && row < rows_) ? rowInfo_[row].curSize : 0;
    cyMin = (row >= 0 && row < rows_) ? rowInfo_[row].minSize : 0;
}

// As with columns, the windows do not move until the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (row < 0 || row >= rows_)
        return;
    rowInfo_[row].idealSize = cyIdeal < 0 ? 0 : cyIdeal;
    rowInfo_[row].minSize = cyMin < 0 ? 0 : cyMin;
}

// Sizes along one axis: ideal sizes in order, the last pane gets the rest;
// a pane below its minimum shrinks to nothing.
void CSplitterWnd::Distribute(int total, int gap, int count, Info* info)
{
    // With a total of 300, a gap of 4 and wanted sizes of 100 and 80, the third and last pane gets
    // 300 - 104 - 84 = 112.
    int left = total;
    for (int i = 0; i < count; ++i) {
        int size = (i == count - 1) ? left : info[i].idealSize;
        if (size > left)
            size = left;
        // The rest can fall below zero: with a total of 100 and a first pane wanting 120, that
        // pane gets 100, the gap leaves -4, and the last pane becomes 0.
        if (size < info[i].minSize || size < 0)
            size = 0;
        info[i].curSize = size;
        left -= size;
        // The gap is taken even after a pane that shrank to nothing, so its bar keeps its place
        // and can be dragged open again.
        if (i != count - 1)
            left -= gap;
    }
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    Distribute(client.Width(), m_cxSplitterGap, cols_, colInfo_);
    Distribute(client.Height(), m_cySplitterGap, rows_, rowInfo_);
    HDWP dwp = ::BeginDeferWindowPos(rows_ * cols_);
    int y = 0;
    for (int r = 0; r < rows_; ++r) {
        int x = 0;
        for (int c = 0; c < cols_; ++c) {
            CWnd* pane = GetPane(r, c);
            if (pane && dwp)
                dwp = ::DeferWindowPos(dwp, pane->m_hWnd, nullptr, x, y, colInfo_[c].curSize, rowInfo_[r].curSize,
                                       SWP_NOZORDER | SWP_NOACTIVATE);
            // The position moves on even where there is no pane, so later panes stay in their
            // columns.
            x += colInfo_[c].curSize + m_cxSplitterGap;
        }
        y += rowInfo_[r].curSize + m_cySplitterGap;
    }
    if (dwp)
        ::EndDeferWindowPos(dwp);
    // The bars are part of this window's own surface and must be repainted where they now lie.
    Invalidate();
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

// Returns 1 + c for the bar after column c, 101 + r for the bar after row r, and 0 elsewhere. With
// at most 16 rows and columns the two ranges cannot meet. Where bars cross, the column bar wins
// because it is tested first.
int CSplitterWnd::HitTest(CPoint pt) const
{
    int x = 0;
    for (int c = 0; c + 1 < cols_; ++c) {
        x += colInfo_[c].curSize;
        if (pt.x >= x && pt.x < x + m_cxSplitterGap)
            return 1 + c;
        x += m_cxSplitterGap;
    }
    int y = 0;
    for (int r = 0; r + 1 < rows_; ++r) {
        y += rowInfo_[r].curSize;
        if (pt.y >= y && pt.y < y + m_cySplitterGap)
            return 101 + r;
        y += m_cySplitterGap;
    }
    return 0;
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Panes pass this message up to their parent too; only the splitter's own surface may get the
    // sizing cursor.
    if (nHitTest == HTCLIENT && pWnd == this) {
        POINT pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        int hit = HitTest(CPoint(pt.x, pt.y));
        if (hit) {
            ::SetCursor(::LoadCursor(nullptr, hit > 100 ? IDC_SIZENS : IDC_SIZEWE));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    // Keeps the HitTest code for the whole drag; zero means no drag is running.
    tracking_ = HitTest(point);
    if (!tracking_)
        return;
    // Where in the bar it was grabbed, so the bar does not jump under the mouse.
    int start = 0;
    if (tracking_ > 100) {
        for (int r = 0; r <= tracking_ - 101; ++r)
            start += rowInfo_[r].curSize + (r ? m_cySplitterGap : 0);
        trackOffset_ = point.y - start;
        trackSaved_ = rowInfo_[tracking_ - 101].idealSize;
    } else {
        for (int c = 0; c <= tracking_ - 1; ++c)
            start += colInfo_[c].curSize + (c ? m_cxSplitterGap : 0);
        // With columns of 100 and 80 and a gap of 4, the second bar starts at 184, so a grab at
        // 186 gives an offset of 2.
        trackOffset_ = point.x - start;
        // The wanted size is saved so that a cancelled drag can put it back.
        trackSaved_ = colInfo_[tracking_ - 1].idealSize;
    }
    SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (!tracking_ || ::GetCapture() != m_hWnd)
        return;
    // The pane before the bar grows or shrinks; the panes after keep theirs, the last takes the rest.
    if (tracking_ > 100) {
        int r = tracking_ - 101;
        int before = 0;
        for (int i = 0; i < r; ++i)
            before += rowInfo_[i].curSize + m_cySplitterGap;
        int size = point.y - trackOffset_ - before;
        rowInfo_[r].idealSize = size < 0 ? 0 : size;
    } else {
        int c = tracking_ - 1;
        int before = 0;
        for (int i = 0; i < c; ++i)
            before += colInfo_[i].curSize + m_cxSplitterGap;
        // Continuing that example, moving to 206 gives 206 - 2 - 104 = 100: the column of 80 has
        // grown by the 20 the mouse travelled.
        int size = point.x - trackOffset_ - before;
        colInfo_[c].idealSize = size < 0 ? 0 : size;
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!tracking_)
        return;
    // Applies the point of release first; it has to happen while the capture is still held, as
    // OnMouseMove ignores moves without it.
    OnMouseMove(nFlags, point);
    StopTracking(TRUE);
}

void CSplitterWnd::OnCaptureChanged(CWnd* pWnd)
{
    // Another window took the mouse in the middle of a drag.
    if (tracking_)
        StopTracking(FALSE);
    CWnd::OnCaptureChanged(pWnd);
}

void CSplitterWnd::OnCancelMode()
{
    if (tracking_)
        StopTracking(FALSE);
    CWnd::OnCancelMode();
}

void CSplitterWnd::StopTracking(BOOL bAccept)
{
    int bar = tracking_;
    if (!bar)
        return;
    // Cleared first: releasing the capture comes back here through WM_CAPTURECHANGED.
    tracking_ = 0;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    // A cancelled drag returns to the size saved when the button went down.
    if (!bAccept) {
        if (bar > 100)
            rowInfo_[bar - 101].idealSize = trackSaved_;
        else
            colInfo_[bar - 1].idealSize = trackSaved_;
    }
    RecalcLayout();
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    CFrameWnd* frame = GetParentFrame();
    CWnd* view = frame ? frame->GetActiveView() : nullptr;
    // An active view that is not a direct child of this splitter gives null and leaves row and
    // column unset.
    if (view && IsChildPane(view, pRow, pCol))
        return view;
    return nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    // A given window takes precedence over row and column.
    CWnd* pane = pWnd ? pWnd : GetPane(row, col);
    if (!pane)
        return;
    CFrameWnd* frame = GetParentFrame();
    // A pane that is not a view only receives the focus; the frame's active view stays as it was.
    if (frame && pane->IsKindOf(RUNTIME_CLASS(CView)))
        frame->SetActiveView(static_cast<CView*>(pane));
    pane->SetFocus();
}

BOOL CSplitterWnd::CanActivateNext(BOOL)
{
    int panes = 0;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            if (GetPane(r, c))
                ++panes;
    return panes > 1;
}

void CSplitterWnd::ActivateNext(BOOL bPrev)
{
    int row = 0, col = 0;
    if (!GetActivePane(&row, &col)) {
        // With no active pane there is nothing to step from, so the first place is taken.
        SetActivePane(0, 0);
        return;
    }
    // Row by row; a place without a pane is passed over.
    int count = rows_ * cols_;
    int at = row * cols_ + col;
    for (int step = 1; step < count; ++step) {
        // Adding count - step instead of subtracting keeps the number from going negative. In a 2
        // by 2 grid, from place 1, forward gives 2 (row 1, column 0) and backward gives (1 + 3) %
        // 4 = 0. The loop ends before coming back to the start, so without another pane nothing
        // changes.
        int next = (at + (bPrev ? count - step : step)) % count;
        if (GetPane(next / cols_, next % cols_)) {
            SetActivePane(next / cols_, next % cols_);
            return;
        }
    }
}
