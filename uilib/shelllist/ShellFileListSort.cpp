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

IMPLEMENT_DYNAMIC(CShellResultData, CUIStrListCtrlData)

namespace {

int CompareWideTexts(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) - 2;
}

int CALLBACK CompareResultRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* list = reinterpret_cast<const CShellFileListCtrl*>(lParamSort);
    auto* a = reinterpret_cast<CUIListCtrlData*>(lParam1);
    auto* b = reinterpret_cast<CUIListCtrlData*>(lParam2);
    const bool resultA = a && a->IsKindOf(RUNTIME_CLASS(CShellResultData));
    const bool resultB = b && b->IsKindOf(RUNTIME_CLASS(CShellResultData));
    if (!resultA || !resultB)
        return resultA ? 1 : resultB ? -1 : 0;
    return CShellFileListCtrl::CompareResults(static_cast<CShellResultData*>(a), static_cast<CShellResultData*>(b),
                                              list->GetSortColumn(), list->GetSortAscending());
}

}  // namespace

int CShellFileListCtrl::CompareResults(const CShellResultData* a, const CShellResultData* b, int nColumn,
                                       BOOL bAscending)
{
    // A match's row is ordered by what it was found with, as it shows it:
    // the files are not read again (10,000 of them took half a second).
    int order = 0;
    switch (nColumn) {
    case 0:
        order = CompareWideTexts(a->m_path, b->m_path);
        break;
    case 1:
        order = a->m_ullBytes == b->m_ullBytes ? 0 : a->m_ullBytes < b->m_ullBytes ? -1 : 1;
        break;
    case 2:
        order = ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a->GetTextPtr(2), -1, b->GetTextPtr(2), -1) - 2;
        break;
    case 3: {
        const LONG time = ::CompareFileTime(&a->m_ftWritten, &b->m_ftWritten);
        order = time < 0 ? -1 : time > 0 ? 1 : 0;
        break;
    }
    default:
        break;
    }
    // Equal values keep the paths' order.
    if (order == 0)
        return (bAscending ? 1 : -1) * CompareWideTexts(a->m_path, b->m_path);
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
    return SortsByOwnValuesWhenRowsAsk() && RowsAskForTexts();
}

namespace {

// A row's value in the sort column: folders before files, then the size in
// bytes, the time of the last write, or the text shown (the type's name).
struct OwnSortKey {
    bool file = false;
    ULONGLONG number = 0;
    CString text;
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
        return CShellFileListCtrl::CompareRecords(ra, rb, 0, info->bAscending);
    return info->bAscending ? order : -order;
}

}  // namespace

void CShellFileListCtrl::Sort()
{
    if (m_bResults) {
        // The matches' rows come in where their order puts them: the end of
        // a search has nothing to sort, and a sort of thousands held the window.
        const int count = GetItemCount();
        bool inOrder = true;
        for (int row = 1; row < count && inOrder; row++)
            inOrder = CompareResultRows(reinterpret_cast<LPARAM>(GetListCtrlData(row - 1)),
                                        reinterpret_cast<LPARAM>(GetListCtrlData(row)),
                                        reinterpret_cast<LPARAM>(this)) <= 0;
        if (!inOrder)
            SortItems(CompareResultRows, reinterpret_cast<DWORD_PTR>(this));
        UpdateHeaderSort();
        return;
    }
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
        if (!data || !rec)
            continue;
        OwnSortKey key;
        // Read by its wide path, which every name has.
        WIN32_FILE_ATTRIBUTE_DATA fd;
        if (ReadFileFacts(ItemWidePath(rec), fd)) {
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
