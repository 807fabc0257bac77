/*
 * Draws the rows of a report list and keeps the state needed for it. Drawing requests and item
 * changes come back from the parent through OnChildNotify: the first go to DrawItem, the second to
 * InvalidateRow, which marks a whole row for repainting. Size and colour messages are noted on
 * their way to the control, and DrawItem reads those copies, so a handler that skipped its copy
 * would leave rows drawn with old values.
 */
#include "views/ListViewEx.h"

#include "list/UIODListCtrl.h"

IMPLEMENT_DYNCREATE(CListViewEx, CListView)

BEGIN_MESSAGE_MAP(CListViewEx, CListView)
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_MESSAGE(LVM_SETTEXTCOLOR, OnSetColor)
    ON_MESSAGE(LVM_SETTEXTBKCOLOR, OnSetColor)
    ON_MESSAGE(LVM_SETBKCOLOR, OnSetColor)
END_MESSAGE_MAP()

CListViewEx::CListViewEx()
    : m_clrText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_clrTextBk(::GetSysColor(COLOR_WINDOW)),
      m_clrBkgnd(::GetSysColor(COLOR_WINDOW))
{
}

BOOL CListViewEx::PreCreateWindow(CREATESTRUCTA& cs)
{
    // The view type sits in two bits, and this forces report for each value: icon 0, small icon 2
    // and list 3 become 1. Clearing only the small icon bit is enough because the report bit is
    // then set.
    cs.style = (cs.style & ~static_cast<DWORD>(LVS_SMALLICON)) | LVS_REPORT | LVS_OWNERDRAWFIXED;
    m_bFullRowSel = TRUE;
    return CListView::PreCreateWindow(cs);
}

BOOL CListViewEx::SetFullRowSel(BOOL bFullRowSel)
{
    SetRedraw(FALSE);
    m_bFullRowSel = bFullRowSel;
    // ModifyStyle returns zero when no bit changes, so a repeated call with the same value reports
    // FALSE and skips the repaint.
    BOOL changed = bFullRowSel ? ModifyStyle(0, LVS_OWNERDRAWFIXED) : ModifyStyle(LVS_OWNERDRAWFIXED, 0);
    SetRedraw(TRUE);
    if (changed && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT)
        Invalidate(TRUE);
    return changed;
}

void CListViewEx::OnSize(UINT nType, int cx, int cy)
{
    // DrawItem stretches the highlight to this width.
    m_cxClient = cx;
    Default();
}

void CListViewEx::OnSetFocus(CWnd*)
{
    // The control handles the focus first; the marked rows are then repainted because DrawItem
    // chooses their look by asking who has the focus.
    Default();
    InvalidateMarkedRows();
}

void CListViewEx::OnKillFocus(CWnd*)
{
    Default();
    InvalidateMarkedRows();
}

void CListViewEx::InvalidateRow(int nItem)
{
    CRect row;
    // Nothing to widen when full rows are off, or when the control has no rectangle for the item.
    if (!m_bFullRowSel || !GetListCtrl().GetItemRect(nItem, &row, LVIR_BOUNDS))
        return;
    CRect client;
    GetClientRect(&client);
    // With columns ending at 300 in a client area 500 wide, the repaint reaches 500, as the
    // highlight does.
    row.left = client.left;
    row.right = client.right;
    InvalidateRect(&row, FALSE);
}

// The rows drawn differently with and without the focus: the selected ones
// and the one with the focus rectangle.
void CListViewEx::InvalidateMarkedRows()
{
    CListCtrl& list = GetListCtrl();
    for (int item = list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list.GetNextItem(item, LVNI_SELECTED))
        InvalidateRow(item);
    const int focused = list.GetNextItem(-1, LVNI_FOCUSED);
    if (focused >= 0)
        InvalidateRow(focused);
}

// Serves three messages and tells them apart by number. Default then passes the same message on,
// so the control keeps its own colour in step.
LRESULT CListViewEx::OnSetColor(WPARAM, LPARAM lParam)
{
    const UINT message = GetCurrentMessage()->message;
    if (message == LVM_SETTEXTCOLOR)
        m_clrText = static_cast<COLORREF>(lParam);
    else if (message == LVM_SETTEXTBKCOLOR)
        m_clrTextBk = static_cast<COLORREF>(lParam);
    else
        m_clrBkgnd = static_cast<COLORREF>(lParam);
    return Default();
}

BOOL CListViewEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The exclusive or leaves only the bits that changed: from selected and focused (3) to
        // focused (1) gives 2, the selected bit, so the row is repainted. Other state changes are
        // ignored here.
        if (change->hdr.code == LVN_ITEMCHANGED && (change->uChanged & LVIF_STATE) &&
            ((change->uOldState ^ change->uNewState) & (LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED))) {
            if (change->iItem >= 0)
                InvalidateRow(change->iItem);
            else if (m_bFullRowSel)
                Invalidate(FALSE);  // every item at once
        }
    }
    return CListView::OnChildNotify(message, wParam, lParam, pResult);
}

void CListViewEx::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CListCtrl& list = GetListCtrl();
    const int item = static_cast<int>(dis->itemID);
    // An item number of all one bits means no item and turns into -1 in the cast.
    if (item < 0)
        return;
    HDC dc = dis->hDC;
    const UINT state = list.GetItemState(item, static_cast<UINT>(-1));
    const bool focus = ::GetFocus() == GetSafeHwnd();
    // A selection shows without the focus only if the list has LVS_SHOWSELALWAYS; a drop highlight
    // shows regardless.
    const bool selected = ((focus || (GetStyle() & LVS_SHOWSELALWAYS)) && (state & LVIS_SELECTED)) ||
                          (state & LVIS_DROPHILITED);
    CRect bounds, label;
    list.GetItemRect(item, &bounds, LVIR_BOUNDS);
    list.GetItemRect(item, &label, LVIR_LABEL);
    // Starts at the label, so the images to its left stay outside the highlight.
    CRect highlight(label.left, bounds.top, bounds.right, bounds.bottom);
    if (m_bClientWidthSel && highlight.right < m_cxClient)
        highlight.right = m_cxClient;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText = ::SetTextColor(dc, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : m_clrText);
    if (selected) {
        ::FillRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    } else {
        HBRUSH brush = ::CreateSolidBrush(m_clrTextBk);
        ::FillRect(dc, &highlight, brush);
        ::DeleteObject(brush);
    }
    CUIODListCtrl::DrawRowImages(GetSafeHwnd(), dc, item, state, selected, bounds, m_clrBkgnd);
    CString cell = list.GetItemText(item, 0);
    CRect rc(label.left + 2, bounds.top, label.right - 2, bounds.bottom);
    ::DrawTextA(dc, CUIODListCtrl::ShortenText(dc, cell, label.Width(), 4), -1, &rc,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    int left = label.right;
    LVCOLUMNA lvc = {};
    lvc.mask = LVCF_FMT | LVCF_WIDTH;
    // GetColumn fails past the last column and ends the loop. Column 0 was drawn above as the
    // label.
    for (int col = 1; list.GetColumn(col, &lvc); col++) {
        cell = list.GetItemText(item, col);
        if (!cell.IsEmpty()) {
            CString shown = CUIODListCtrl::ShortenText(dc, cell, lvc.cx, 12);
            UINT align = DT_LEFT;
            // The column's alignment applies only to text that fitted unchanged; shortened text
            // stays left-aligned.
            if (shown == cell && (lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
                align = DT_RIGHT;
            else if (shown == cell && (lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
                align = DT_CENTER;
            CRect cellRect(left + 6, bounds.top, left + lvc.cx - 6, bounds.bottom);
            ::DrawTextA(dc, shown, -1, &cellRect, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
        }
        // Advances for empty cells too, or later columns would shift. With the label ending at 120
        // and widths 80 and 60, text runs from 126 to 194, then from 206 to 254.
        left += lvc.cx;
    }
    if ((state & LVIS_FOCUSED) && focus)
        ::DrawFocusRect(dc, &highlight);
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
}
