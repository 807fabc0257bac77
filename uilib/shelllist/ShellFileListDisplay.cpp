// What a row shows when the list asks for it: the texts of its columns and
// its icon and overlays, each looked up once and kept in the record's
// display cache; the sizes and dates of files; the paths of items.
#include "shelllist/ShellFileListCtrl.h"

#include "list/LocaleInfo.h"

bool ShellItemDisplayCache::Get(int col, CString& text) const
{
    if (col < 0 || static_cast<size_t>(col) >= known.size() || !known[static_cast<size_t>(col)])
        return false;
    text = texts[static_cast<size_t>(col)];
    return true;
}

void ShellItemDisplayCache::Set(int col, const CString& text)
{
    if (col < 0)
        return;
    const size_t at = static_cast<size_t>(col);
    if (at >= known.size()) {
        texts.resize(at + 1);
        known.resize(at + 1, 0);
    }
    texts[at] = text;
    known[at] = 1;
}

ShellItemDisplayCache* CShellFileListCtrl::CacheOf(ShellListItem* pItem)
{
    if (!pItem->pCache) {
        pItem->pCache = new ShellItemDisplayCache;
        const int columns = GetColumnCount();
        pItem->pCache->texts.resize(static_cast<size_t>(columns));
        pItem->pCache->known.assign(static_cast<size_t>(columns), 0);
    }
    if (!pItem->pCache->pidlAbs)
        pItem->pCache->pidlAbs = m_pidls.Concatenate(m_pidlAbs, pItem->pidlRel);
    return pItem->pCache;
}


BOOL CShellFileListCtrl::OnGetDispInfo(NMLVDISPINFOA* pDispInfo)
{
    LVITEMA& item = pDispInfo->item;
    auto* data = reinterpret_cast<CUIListCtrlData*>(item.lParam);
    if (!data)
        data = GetListCtrlData(item.iItem);
    // A row that holds its texts (an immediate fill's, a search result)
    // shows them; one that asks for them is answered from its record.
    auto* rec = data && !RowHoldsTexts(data) ? reinterpret_cast<ShellListItem*>(data->GetExtData()) : nullptr;
    if (!m_pFolder || !rec)
        return CUIODListCtrl::OnGetDispInfo(pDispInfo);
    DisplayRecord(rec, item);
    return TRUE;
}

void CShellFileListCtrl::DisplayRecord(ShellListItem* rec, LVITEMA& item)
{
    ShellItemDisplayCache* cache = CacheOf(rec);

    if (item.mask & LVIF_IMAGE) {
        if (cache->nIcon < 0)
            cache->nIcon = m_pidls.GetIconIndex(cache->pidlAbs);
        item.iImage = cache->nIcon;
        item.state = 0;
        item.stateMask = 0;
        if (rec->ulAttribs & SFGAO_GHOSTED) {
            item.state |= LVIS_CUT;
            item.stateMask |= LVIS_CUT;
        }
        if (rec->ulAttribs & (SFGAO_SHARE | SFGAO_LINK)) {
            item.state |= INDEXTOOVERLAYMASK((rec->ulAttribs & SFGAO_SHARE) ? 1 : 2);
            item.stateMask |= LVIS_OVERLAYMASK;
        }
    }
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return;

    CString text;
    const int col = item.iSubItem;
    if (m_details.IsValid()) {
        if (col == 0) {
            if (!cache->Get(0, text)) {
                m_pidls.StrRetToCString(rec->pFolder, rec->pidlRel, SHGDN_NORMAL, text);
                cache->Set(0, text);
                NoteShownName(text);
            }
        } else if (col == 1 && m_bFileSystemFolder) {
            // A file's size in the one form Find's rows show too.
            if (!cache->Get(1, text)) {
                CString date;
                SizeAndDateOfPath(ItemFileSystemPath(rec), text, date);
                cache->Set(1, text);
            }
        } else if (!cache->Get(col, text)) {
            SHELLDETAILS sd = {};
            IUnknown* details = m_details.Get();
            IShellFolder2* folder2 = nullptr;
            HRESULT hr = E_FAIL;
            if (SUCCEEDED(details->QueryInterface(IID_IShellFolder2, reinterpret_cast<void**>(&folder2)))) {
                hr = folder2->GetDetailsOf(rec->pidlRel, static_cast<UINT>(col), &sd);
                folder2->Release();
            } else {
                hr = static_cast<IShellDetails*>(static_cast<void*>(details))
                         ->GetDetailsOf(rec->pidlRel, static_cast<UINT>(col), &sd);
            }
            LPSTR out = nullptr;
            if (SUCCEEDED(hr) && SUCCEEDED(m_pidls.StrRetToStr(&sd.str, rec->pidlRel, &out)) && out) {
                text = out;
                m_pMalloc->Free(out);
            }
        }
    } else {
        GetColumnText(col, rec, text);
    }
    lstrcpynA(item.pszText, text, item.cchTextMax);
}

BOOL CShellFileListCtrl::GetColumnText(int nCol, ShellListItem* pItem, CString& text)
{
    ShellItemDisplayCache* cache = CacheOf(pItem);
    if (cache->Get(nCol, text))
        return TRUE;
    if (GetCustomColumnText(nCol, cache->pidlAbs, pItem, text)) {
        cache->Set(nCol, text);
        return TRUE;
    }
    switch (nCol) {
    case 0:
        m_pidls.StrRetToCString(pItem->pFolder, pItem->pidlRel, SHGDN_NORMAL, text);
        cache->Set(0, text);
        NoteShownName(text);
        return TRUE;
    case 1:
    case 3: {
        CString size, date;
        SizeAndDateOfPath(ItemFileSystemPath(pItem), size, date);
        cache->Set(1, size);
        cache->Set(3, date);
        text = nCol == 1 ? size : date;
        return TRUE;
    }
    case 2: {
        SHFILEINFOA sfi = {};
        if (::SHGetFileInfoA(reinterpret_cast<LPCSTR>(cache->pidlAbs), 0, &sfi, sizeof sfi,
                             SHGFI_TYPENAME | SHGFI_PIDL))
            text = sfi.szTypeName;
        cache->Set(2, text);
        return TRUE;
    }
    default:
        text.Empty();
        return FALSE;
    }
}

void CShellFileListCtrl::GetSizeAndDate(LPCITEMIDLIST pidlAbs, CString& size, CString& date)
{
    CString path;
    if (FAILED(m_pidls.GetDisplayName(pidlAbs, path, nullptr, SHGDN_FORPARSING)))
        path.Empty();
    SizeAndDateOfPath(path, size, date);
}

BOOL CShellFileListCtrl::ReadFileFacts(const CString& path, WIN32_FILE_ATTRIBUTE_DATA& facts)
{
    // Drive roots ("C:\") have no size or date of their own. The file's own
    // entry is read, not searched for: under Wine a search for one name
    // reads the whole folder, half a millisecond in a folder of 10,000 files.
    return path.GetLength() > 3 && ::GetFileAttributesExA(path, GetFileExInfoStandard, &facts);
}

void CShellFileListCtrl::SizeAndDateOfPath(const CString& path, CString& size, CString& date)
{
    size.Empty();
    date.Empty();
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (!ReadFileFacts(path, facts))
        return;
    if (!(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        size = FormatFileSize((static_cast<ULONGLONG>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow);
    FILETIME when = facts.ftLastWriteTime;
    if (when.dwLowDateTime == 0 && when.dwHighDateTime == 0)
        when = facts.ftCreationTime;
    date = CUILocaleInfo::Get()->FormatFileTime(when);
}

CString CShellFileListCtrl::ItemFileSystemPath(const ShellListItem* pItem)
{
    // The item's own folder names it in a few microseconds; the system's
    // path of the whole list (the desktop's parsing name of it) took six
    // milliseconds an item under Wine in a folder of 10,000 files, and a
    // sort by size asks it of every row. Items of no file-system path (the
    // computer's, the desktop's namespace) answer in the system's way.
    CString path;
    if (pItem->pFolder &&
        SUCCEEDED(m_pidls.GetDisplayName(pItem->pidlRel, path, pItem->pFolder, SHGDN_FORPARSING)) &&
        path.GetLength() >= 3 &&
        ((path[1] == ':' && path[2] == '\\' && ::IsCharAlphaA(path[0])) || (path[0] == '\\' && path[1] == '\\')))
        return path;
    char buffer[MAX_PATH] = "";
    if (!::SHGetPathFromIDListA(pItem->pidlAbs, buffer))
        buffer[0] = 0;
    return CString(buffer);
}

CString CShellFileListCtrl::FormatFileSize(ULONGLONG ullBytes)
{
    return CUILocaleInfo::Get()->FormatFileSize(ullBytes);
}

CString CShellFileListCtrl::GetItemPath(int nItem)
{
    if (nItem < 0)
        nItem = GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0 || nItem >= GetItemCount())
        return CString();
    ShellListItem* rec = GetShellItem(nItem);
    if (!rec)
        return GetItemText(nItem, 0);
    return ItemFileSystemPath(rec);
}
