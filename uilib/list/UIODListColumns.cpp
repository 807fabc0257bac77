// The columns: made from the heading string, added by title, counted, and
// their widths as the user drags the header's borders; the header texts
// derived lists translate.
#include "list/UIODListCtrl.h"

#include <vector>

void CUIODListCtrl::EnsureColumnArrays(int nColumns)
{
    for (int i = m_types.GetSize(); i < nColumns; i++)
        m_types.Add(0);
    for (int i = m_order.GetSize(); i < nColumns; i++)
        m_order.Add(i);
    for (int i = m_widths.GetSize(); i < nColumns; i++)
        m_widths.Add(GetColumnWidth(i));
}

int CUIODListCtrl::InitListCtrl(UINT nIconId, LPCSTR pszHeadings, LPCSTR pszProfile)
{
    const UINT ids[2] = {nIconId, 0};
    return InitListCtrl(ids, pszHeadings, pszProfile);
}

int CUIODListCtrl::InitListCtrl(const UINT* pIconIds, LPCSTR pszHeadings, LPCSTR pszProfile)
{
    CString headings(pszHeadings ? pszHeadings : "");
    if (headings.GetLength() > kMaxHeadingBytes)
        headings = headings.Left(kMaxHeadingBytes);
    const bool named = pszProfile && *pszProfile;
    if (named) {
        SaveProfile();
        m_strSection = CString("Settings\\") + pszProfile;
    }
    int columns = GetColumnCount();
    if (columns > 0) {
        if (m_strHeadings == headings)
            return columns;
        // Set up before, the window's style is what the user chose since (the
        // whole-row and grid commands change only the window's): new columns
        // keep it unless a saved layout has its own.
        m_dwExStyle = GetExtendedStyle();
        DeleteAllItems();
        for (int i = 0; i < columns; i++)
            DeleteColumn(0);
        FreeItemData();
    }
    if (!m_strSection.IsEmpty()) {
        LoadProfile();
        if (!m_strHeadings.IsEmpty() && m_strHeadings != headings) {
            // The saved layout belongs to other columns: keep none of it.
            m_strHeadings = headings;
            m_order.RemoveAll();
            m_widths.RemoveAll();
            SaveProfile();
        }
    }
    if (m_dwExStyle)
        SetExtendedStyle(m_dwExStyle);

    for (const UINT* id = pIconIds; id && *id; id++)
        AddIcon(*id);  // an icon that does not load is skipped

    // Every space ends a title: two in a row make an empty one.
    int col = 0, start = 0;
    for (int i = 0; i <= headings.GetLength(); i++) {
        if (i < headings.GetLength() && headings[i] != ' ')
            continue;
        CString title = headings.Mid(start, i - start);
        if (InsertColumn(col, title, LVCFMT_LEFT, 100, col) >= 0)
            col++;
        start = i + 1;
    }
    m_strHeadings = headings;
    ApplySavedLayout();
    if (named)
        SaveProfile();
    if (!m_HeaderCtrl.GetSafeHwnd()) {
        HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
        if (header)
            m_HeaderCtrl.SubclassWindow(header);
    }
    return GetColumnCount();
}

int CUIODListCtrl::AddColumn(LPCSTR pszTitle)
{
    CString title(pszTitle ? pszTitle : "");
    // Titles are whole words of the heading string: "Size" is not "Filesize".
    int col = 0, start = 0;
    for (int i = 0; i <= m_strHeadings.GetLength() && !m_strHeadings.IsEmpty(); i++) {
        if (i < m_strHeadings.GetLength() && m_strHeadings[i] != ' ')
            continue;
        if (m_strHeadings.Mid(start, i - start).CompareNoCase(title) == 0)
            return col;
        col++;
        start = i + 1;
    }
    const int columns = GetColumnCount();
    int index = InsertColumn(columns, title, LVCFMT_LEFT, -1, columns);
    if (index < 0)
        return -1;
    if (m_strHeadings.IsEmpty() && columns == 0)
        m_strHeadings = title;
    else
        m_strHeadings += " " + title;
    EnsureColumnArrays(columns + 1);
    m_order[index] = index;
    m_widths[index] = GetColumnWidth(index);
    m_types[index] = 0;
    SaveProfile();
    LoadProfile();
    return index;
}

// Asked of the header each time, as the item count is of the list: a count
// kept beside it missed every column that came or went without reaching this
// class's own map (a derived class mapping the insert, for one).
int CUIODListCtrl::GetColumnCount() const
{
    if (!GetSafeHwnd())
        return 0;
    HWND header = m_HeaderCtrl.GetSafeHwnd();
    if (!header)
        header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header)
        return static_cast<int>(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0));
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT;
    int n = 0;
    while (GetColumn(n, &col))
        n++;
    return n;
}

LRESULT CUIODListCtrl::OnSetColumnWidthMsg(WPARAM, LPARAM)
{
    Default();
    return TRUE;
}

LRESULT CUIODListCtrl::OnColumnWidth(WPARAM, LPARAM lParam)
{
    const int col = static_cast<int>(lParam);
    if (col < 0 || col >= GetColumnCount())
        return 0;
    EnsureColumnArrays(col + 1);
    m_widths[col] = GetColumnWidth(col);
    if (!m_strSection.IsEmpty()) {
        char key[16];
        wsprintfA(key, "%s%d", "W", col + 1);
        AfxGetApp()->WriteProfileInt(m_strSection, key, m_widths[col]);
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_UILIST_WIDTHCHANGED, reinterpret_cast<WPARAM>(GetSafeHwnd()), col);
    return 0;
}

void CUIODListCtrl::ReplaceText(CString& text, LPCSTR pszOld, LPCSTR pszNew)
{
    if (!pszOld || !*pszOld)
        return;
    int at = text.Find(pszOld);
    if (at < 0)
        return;
    text = text.Left(at) + (pszNew ? pszNew : "") + text.Mid(at + lstrlenA(pszOld));
}

BOOL CUIODListCtrl::GetHeaderText(CHeaderCtrl* pHeader, int nCol, CString& text)
{
    if (!pHeader || !pHeader->GetSafeHwnd())
        return FALSE;
    for (int room = 256;; room *= 2) {
        std::vector<char> buf(static_cast<size_t>(room));
        HDITEMA hdi = {};
        hdi.mask = HDI_TEXT;
        hdi.pszText = buf.data();
        hdi.cchTextMax = room;
        BOOL ok = pHeader->GetItem(nCol, &hdi);
        if (!ok)
            return FALSE;
        if (lstrlenA(hdi.pszText) < room - 1 || room >= (1 << 16)) {
            text = hdi.pszText;
            return TRUE;
        }
    }
}

BOOL CUIODListCtrl::OnHeaderTrack(NMHEADERA* pNM, LRESULT* pResult)
{
    switch (pNM->hdr.code) {
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
        if (!m_bColumnsResizable) {
            if (pResult)
                *pResult = TRUE;  // the border stays where it is
            return TRUE;
        }
        break;
    case HDN_ENDTRACKA:
    case HDN_ENDTRACKW:
        if (m_bColumnsResizable)
            PostMessage(WM_UILIST_COLUMNWIDTH, reinterpret_cast<WPARAM>(pNM->hdr.hwndFrom), pNM->iItem);
        break;
    }
    return FALSE;
}
