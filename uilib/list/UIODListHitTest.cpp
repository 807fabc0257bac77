// Hit tests of cells in report view, and the cell tips that show a text too
// wide for its cell.
#include "list/UIODListCtrl.h"

// Returns the row, -1 for no cell, or -2 for a point at the height of a visible header, which
// OnContextMenu uses to choose the header menu. *pCol is 0 unless a cell is hit.
int CUIODListCtrl::HitTestEx(CPoint point, int* pCol) const
{
    if (pCol)
        *pCol = 0;
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return HitTest(point);
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header) {
        CRect hr;
        ::GetWindowRect(header, &hr);
        if (::IsWindowVisible(header) && point.y >= 0 && point.y <= hr.Height())
            return -2;
    }
    const int columns = GetColumnCount();
    int last = GetTopIndex() + GetCountPerPage();
    if (last > GetItemCount())
        last = GetItemCount();
    // Runs one row past the full page to include a row that is only partly visible: from top row
    // 10 with 5 per page it tries 10 to 15. The second condition stops it at the last item of a
    // short list.
    for (int item = GetTopIndex(); item <= last && item < GetItemCount(); item++) {
        CRect rc;
        if (!GetItemRect(item, &rc, LVIR_BOUNDS) || point.y < rc.top || point.y >= rc.bottom)
            continue;
        int left = rc.left;
        for (int col = 0; col < columns; col++) {
            int width = GetColumnWidth(col);
            // Both edges count, so a point on a border belongs to the column on its left: with
            // widths of 100, x = 100 is still column 0.
            if (point.x >= left && point.x <= left + width) {
                if (pCol)
                    *pCol = col;
                return item;
            }
            left += width;
        }
    }
    return -1;
}

// Lets the control find the cell, and returns its label rectangle cut to the client area. The
// outputs are written only on a hit, and either pointer may be null.
int CUIODListCtrl::HitTestCell(CPoint point, CRect* pCell, int* pCol) const
{
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return -1;
    LVHITTESTINFO hit = {};
    hit.pt = point;
    int item = static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (item < 0 || hit.iItem < 0)
        return -1;
    CRect cell;
    if (!GetSubItemRect(hit.iItem, hit.iSubItem, LVIR_LABEL, cell))
        return -1;
    if (hit.iSubItem == 0) {
        // The label of column 0 ends where the column ends, not where the row does.
        cell.right = cell.left + GetColumnWidth(0);
    }
    CRect client;
    GetClientRect(&client);
    if (cell.right > client.right)
        cell.right = client.right;
    if (pCell)
        *pCell = cell;
    if (pCol)
        *pCol = hit.iSubItem;
    return hit.iItem;
}

INT_PTR CUIODListCtrl::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    CRect cell;
    int col = 0;
    const int item = HitTestCell(point, &cell, &col);
    if (item < 0)
        return -1;
    const CString text = GetItemText(item, col);
    HDC dc = ::GetDC(GetSafeHwnd());
    // A DC from GetDC does not carry the list's font; without this the width would be that of
    // another font.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(GetSafeHwnd(), dc);
    // A tip appears only when the text is at least 10 pixels wider than the visible cell. For a
    // cell of 105, a text of 114 gives none and one of 115 does.
    if (size.cx - 10 < cell.Width())
        return -1;
    if (HWND tip = AfxGetToolTipWindow())
        ::SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 10000);
    // Row and column share one id, different for each cell and never 0. Row 3, column 2 gives 3 *
    // 1024 + 2 + 1 = 3075, and OnCellTipText gets them back from 3074 by / and % 1024. This holds
    // for columns below 1024.
    const INT_PTR id = static_cast<INT_PTR>(item) * 1024 + col + 1;
    if (pTI) {
        pTI->hwnd = GetSafeHwnd();
        pTI->uId = static_cast<UINT_PTR>(id);
        pTI->rect = cell;
        // The text is not handed over here; the tip asks for it when it is shown, and
        // OnCellTipText answers.
        pTI->lpszText = LPSTR_TEXTCALLBACKA;
    }
    return id;
}

BOOL CUIODListCtrl::OnCellTipText(NMHDR* hdr, LRESULT* pResult)
{
    if (hdr->idFrom == 0)
        return FALSE;
    const int id = static_cast<int>(hdr->idFrom) - 1;
    // Held in a member because the tip uses the pointer after this handler has returned.
    m_strTipText = GetItemText(id / 1024, id % 1024);
    if (hdr->code == TTN_GETDISPINFOA) {
        reinterpret_cast<NMTTDISPINFOA*>(hdr)->lpszText = const_cast<LPSTR>(static_cast<LPCSTR>(m_strTipText));
    } else {
        // Static for the same reason: the buffer must outlive the call. Each wide tip overwrites
        // the last.
        static WCHAR wide[511];
        wide[0] = 0;
        ::MultiByteToWideChar(CP_ACP, 0, m_strTipText, -1, wide, 511);
        // Ends the string even where the text fills the buffer and the conversion writes no
        // terminator.
        wide[510] = 0;
        reinterpret_cast<NMTTDISPINFOW*>(hdr)->lpszText = wide;
    }
    if (pResult)
        *pResult = 0;
    return TRUE;
}
