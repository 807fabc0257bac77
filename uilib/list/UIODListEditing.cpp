// Editing in place: a label, a sub-item or a column title, and what the end
// of an edit does with the text.
#include "list/UIODListCtrl.h"

#include "list/ODInPlaceEdit.h"

// Serves cells and column titles alike. OnRename decides whether the new text is accepted, and
// only then is it written to the item or the header.
BOOL CUIODListCtrl::OnEndLabelEdit(NMLVDISPINFOA* pDispInfo, LRESULT* pResult)
{
    *pResult = 0;  // the list never takes the text itself
    const LVITEMA& item = pDispInfo->item;
    // A null text means that the edit was cancelled.
    if (!item.pszText)
        return TRUE;
    CString text(item.pszText);
    // Row -1 marks a column title: EditHeaderItem creates its edit with that row and the column as
    // sub-item.
    if (item.iItem == -1) {
        CString old;
        // The old title is read before SetItem overwrites it, because ReplaceText needs both to
        // update m_strHeadings.
        if (GetHeaderText(&m_HeaderCtrl, item.iSubItem, old) && OnRename(-1, item.iSubItem, text)) {
            HDITEMA hdi = {};
            hdi.mask = HDI_TEXT;
            hdi.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(text));
            m_HeaderCtrl.SetItem(item.iSubItem, &hdi);
            ReplaceText(m_strHeadings, old, text);
        }
    } else if (OnRename(item.iItem, item.iSubItem, text)) {
        SetItemText(item.iItem, item.iSubItem, static_cast<LPCSTR>(text), e_Text);
    }
    return TRUE;
}

// Returns null when editing is switched off, the cell does not exist, its column is 4 pixels wide
// or less, or the edit window cannot be made. The row is scrolled into view first, so the
// rectangles below are those of its final place.
CEdit* CUIODListCtrl::EditSubItem(int nItem, int nCol)
{
    if (!m_bSubItemEdit || !(GetStyle() & LVS_EDITLABELS) || !EnsureVisible(nItem, TRUE))
        return nullptr;
    if (!reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)) || nCol < 0 || nCol >= GetColumnCount() ||
        GetColumnWidth(nCol) <= 4)
        return nullptr;
    CRect rc;
    if (!GetItemRect(nItem, &rc, LVIR_BOUNDS))
        return nullptr;
    // The row's left edge goes negative as the list scrolls sideways. With -50 and columns of 100
    // and 80 before it, column 2 starts at 130.
    int left = rc.left;
    for (int i = 0; i < nCol; i++)
        left += GetColumnWidth(i);
    CRect client;
    GetClientRect(&client);
    if (left < 0 || left > client.right) {
        Scroll(CSize(left, 0));
        // Scrolling moved the row, so its rectangle is read again and the column's start summed
        // anew.
        GetItemRect(nItem, &rc, LVIR_BOUNDS);
        left = rc.left;
        for (int i = 0; i < nCol; i++)
            left += GetColumnWidth(i);
    }
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT;
    GetColumn(nCol, &col);
    DWORD align = ES_LEFT;
    if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
        align = ES_RIGHT;
    else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
        align = ES_CENTER;
    // The edit stays inside the cell: for a column from 130 and 80 wide it runs from 134 to 207,
    // or to the client edge if that comes first.
    int right = left + GetColumnWidth(nCol) - 3;
    if (right > client.right)
        right = client.right;
    auto* edit = new CUIODInPlaceEdit(nItem, nCol, GetItemText(nItem, nCol));
    if (!edit->CreateEx(0, "EDIT", nullptr, WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | align,
                        CRect(left + 4, rc.top, right, rc.bottom), this, 0)) {
        delete edit;
        return nullptr;
    }
    // Set only once the window exists. Until then this method owns the object, and deletes it
    // itself on failure.
    edit->m_bAutoDelete = TRUE;
    return edit;
}

// The edit is a child of the list, not of the header, so the column's place is worked out in the
// list's client coordinates.
CEdit* CUIODListCtrl::EditHeaderItem(int nCol)
{
    if (nCol < 0 || nCol >= GetColumnCount() || !m_HeaderCtrl.GetSafeHwnd())
        return nullptr;
    int left = 0;
    for (int i = 0; i < nCol; i++)
        left += GetColumnWidth(i);
    // The header moves left as the rows scroll.
    CRect header;
    m_HeaderCtrl.GetWindowRect(&header);
    ScreenToClient(&header);
    left += header.left;
    CString title;
    GetHeaderText(&m_HeaderCtrl, nCol, title);
    // Row -1 is how OnEndLabelEdit recognises the text as a column title.
    auto* edit = new CUIODInPlaceEdit(-1, nCol, title);
    const CRect rc(left, 0, left + GetColumnWidth(nCol), ::GetSystemMetrics(SM_CXHSCROLL));
    if (!edit->CreateEx(0, "EDIT", nullptr, WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rc, this, 0)) {
        delete edit;
        return nullptr;
    }
    ::SetWindowPos(edit->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    edit->m_bAutoDelete = TRUE;
    return edit;
}
