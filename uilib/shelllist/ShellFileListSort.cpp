// The order of the rows: through the folder's own compare for rows that ask
// for their texts, by the files' own values in the size, type and date
// columns of a folder of the file system and for a search's results, and by
// the texts for rows that hold them. Which applies is read from the rows.
#include "shelllist/ShellFileListCtrl.h"

#include <unordered_map>

namespace {

int CALLBACK CompareShellItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    const auto* info = reinterpret_cast<const CUIODListCtrl::SortInfo*>(lParamSort);
    auto* a = reinterpret_cast<CUIListCtrlData*>(lParam1);
    auto* b = reinterpret_cast<CUIListCtrlData*>(lParam2);
    auto* ra = a ? reinterpret_cast<ShellListItem*>(a->GetExtData()) : nullptr;
    auto* rb = b ? reinterpret_cast<ShellListItem*>(b->GetExtData()) : nullptr;
    return CShellFileListCtrl::CompareRecords(ra, rb, info->nColumn, info->bAscending);
}

}  // namespace

int CShellFileListCtrl::CompareRecords(const ShellListItem* a, const ShellListItem* b, int nColumn, BOOL bAscending)
{
    if (!a || !b || !a->pFolder)
        return -1;
    HRESULT hr = a->pFolder->CompareIDs(static_cast<LPARAM>(nColumn), a->pidlRel, b->pidlRel);
    if (FAILED(hr))
        return 0;
    const int order = static_cast<short>(HRESULT_CODE(hr));
    return bAscending ? order : -order;
}

BOOL CShellFileListCtrl::RowHoldsTexts(const CUIListCtrlData* pData)
{
    return pData->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData));
}

BOOL CShellFileListCtrl::RowsAskForTexts() const
{
    // A fill makes all its rows one way, so the first row mostly answers;
    // rows of mixed fills are sorted through their records.
    const int count = GetItemCount();
    for (int row = 0; row < count; row++) {
        const CUIListCtrlData* data = GetListCtrlData(row);
        if (data && !RowHoldsTexts(data))
            return TRUE;
    }
    return FALSE;
}

PFNLVCOMPARE CShellFileListCtrl::GetCompareFunc() const
{
    // Rows that hold their texts (an immediate fill's) sort by the texts;
    // rows that ask for them through their folder's order.
    return RowsAskForTexts() ? CompareShellItems : CUIODListCtrl::GetCompareFunc();
}

BOOL CShellFileListCtrl::SortsByOwnValuesWhenRowsAsk() const
{
    // The folder's own compare is asked for the name; for size, type and
    // date it is not trusted (Wine's orders by name whatever the column), so
    // a folder of the file system is sorted by the values themselves.
    return m_nSortCol >= 1 && m_nSortCol <= 3 && IsFileSystemFolder();
}

BOOL CShellFileListCtrl::SortsByOwnValues() const
{
    // Find's results have no folder to ask: every column is theirs.
    if (m_bResults)
        return TRUE;
    return SortsByOwnValuesWhenRowsAsk() && RowsAskForTexts();
}

namespace {

// A row's value in the sort column: folders before files, then the size in
// bytes, the time of the last write, or the text shown (the type's name; a
// result's path for the name).
struct OwnSortKey {
    bool file = false;
    ULONGLONG number = 0;
    CString text;
    CString path;  // a result's: what equal values are ordered by
};

struct OwnSortInfo {
    BOOL bAscending;
    int nColumn;
    const std::unordered_map<const void*, OwnSortKey>* keys;
};

int CompareTexts(const CString& a, const CString& b)
{
    return ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) - 2;
}

int CALLBACK CompareOwnValues(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    const auto* info = reinterpret_cast<const OwnSortInfo*>(lParamSort);
    auto* a = reinterpret_cast<CUIListCtrlData*>(lParam1);
    auto* b = reinterpret_cast<CUIListCtrlData*>(lParam2);
    auto* ra = a ? reinterpret_cast<ShellListItem*>(a->GetExtData()) : nullptr;
    auto* rb = b ? reinterpret_cast<ShellListItem*>(b->GetExtData()) : nullptr;
    auto ka = info->keys->find(a), kb = info->keys->find(b);
    if (ka == info->keys->end() || kb == info->keys->end())
        return CShellFileListCtrl::CompareRecords(ra, rb, 0, info->bAscending);
    int order = 0;
    if (ka->second.file != kb->second.file)
        order = ka->second.file ? 1 : -1;
    else if (info->nColumn == 0 || info->nColumn == 2)
        order = CompareTexts(ka->second.text, kb->second.text);
    else if (ka->second.number != kb->second.number)
        order = ka->second.number < kb->second.number ? -1 : 1;
    // Equal values keep the names' order.
    if (order == 0)
        return ra && rb ? CShellFileListCtrl::CompareRecords(ra, rb, 0, info->bAscending)
                        : (info->bAscending ? 1 : -1) * CompareTexts(ka->second.path, kb->second.path);
    return info->bAscending ? order : -order;
}

}  // namespace

void CShellFileListCtrl::Sort()
{
    if (!SortsByOwnValues()) {
        CUIODListCtrl::Sort();
        return;
    }
    std::unordered_map<const void*, OwnSortKey> keys;
    const int count = GetItemCount();
    keys.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; row++) {
        CUIListCtrlData* data = GetListCtrlData(row);
        ShellListItem* rec = GetShellItem(row);
        if (!data || (!rec && !m_bResults))
            continue;
        OwnSortKey key;
        // A result's row holds its path as its text; an item's is read by
        // its wide path, which every name has.
        WIN32_FILE_ATTRIBUTE_DATA fd;
        bool known = false;
        if (rec) {
            known = ReadFileFacts(ItemWidePath(rec), fd) != FALSE;
        } else {
            key.path = GetItemText(row, 0);
            known = ReadFileFacts(key.path, fd) != FALSE;
        }
        if (known) {
            key.file = !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
            if (m_nSortCol == 1 && key.file)
                key.number = (static_cast<ULONGLONG>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
            if (m_nSortCol == 3) {
                const FILETIME when = fd.ftLastWriteTime.dwLowDateTime || fd.ftLastWriteTime.dwHighDateTime
                                          ? fd.ftLastWriteTime
                                          : fd.ftCreationTime;
                key.number = (static_cast<ULONGLONG>(when.dwHighDateTime) << 32) | when.dwLowDateTime;
            }
        }
        if (m_nSortCol == 0 || m_nSortCol == 2)
            key.text = GetItemText(row, m_nSortCol);
        keys[data] = key;
    }
    OwnSortInfo info = {m_bSortAsc, m_nSortCol, &keys};
    SortItems(CompareOwnValues, reinterpret_cast<DWORD_PTR>(&info));
    UpdateHeaderSort();
}
