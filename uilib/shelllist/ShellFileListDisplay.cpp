// What a row shows when the list asks for it: the texts of its columns and
// its icon and overlays, each looked up once and kept in the record's
// display cache; the sizes and dates of files; the paths of items.
#include "shelllist/ShellFileListCtrl.h"

#include "CodePages.h"

#include "list/LocaleInfo.h"
#include "shell/ShellItemGuard.h"

namespace {

// The default value of a key under HKEY_CLASSES_ROOT; false when the key is not there.
bool ReadClassValue(const std::string& key, std::string& value)
{
    value.clear();
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return false;
    char text[MAX_PATH * 2] = "";
    DWORD type = 0, size = sizeof text - 1;
    if (::RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        text[size < sizeof text ? size : sizeof text - 1] = 0;
        value = text;
    }
    ::RegCloseKey(handle);
    return true;
}

bool ClassHasValue(const std::string& key, LPCSTR pszName)
{
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return false;
    const bool has = ::RegQueryValueExA(handle, pszName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    ::RegCloseKey(handle);
    return has;
}

}  // namespace

// Whether every file of the extension (".MP3") shows one icon: the shell
// gives a file its own icon when its type names "%1" (the file's own, as
// programs and icon files do), has an icon handler (which chooses for each
// file) or is a shortcut (the target's icon). A type of no registration
// shows the generic icon, as does a type without an icon of its own.
bool CShellFileListCtrl::TypeSharesItsIcon(const std::string& extension)
{
    std::string type;
    if (!ReadClassValue(extension, type))
        return true;
    std::vector<std::string> keys = {extension};
    if (!type.empty())
        keys.push_back(type);
    for (const std::string& key : keys) {
        std::string dummy, icon;
        if (ReadClassValue(key + "\\shellex\\IconHandler", dummy) || ClassHasValue(key, "IsShortcut"))
            return false;
        if (ReadClassValue(key + "\\DefaultIcon", icon) && icon.find('%') != std::string::npos)
            return false;
    }
    return true;
}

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
            cache->nIcon = IconOf(rec, cache);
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
                text = ShownName(rec);
                cache->Set(0, text);
                NoteShownName(text);
            }
        } else if ((col == 1 || col == 3) && IsFileSystemFolder()) {
            // A file's size and a file's or folder's time in the one form
            // Find's rows show them too, read from the file system as Find
            // reads them: the folder's own date text left out the seconds.
            if (!cache->Get(col, text)) {
                CString size, date;
                SizeAndDateOfPath(ItemWidePath(rec), size, date);
                cache->Set(1, size);
                cache->Set(3, date);
                text = col == 1 ? size : date;
            }
        } else if (!cache->Get(col, text)) {
            // A file's type is named by its type's registration, the same
            // for every file of the type: the details are asked once a type
            // (a twentieth of a millisecond under Wine, for each row in view).
            std::string spelled;
            if (col == 2) {
                CString file;
                const size_t length = FileTypeOf(rec, file).size();
                if (length)
                    spelled = static_cast<LPCSTR>(file) + (static_cast<size_t>(file.GetLength()) - length);
            }
            const auto known = spelled.empty() ? m_typeNames.end() : m_typeNames.find(spelled);
            if (known != m_typeNames.end())
                text = known->second;
            else if (DetailsText(rec, col, text) && !spelled.empty())
                m_typeNames[spelled] = text;
        }
    } else {
        GetColumnText(col, rec, text);
    }
    lstrcpynA(item.pszText, text, item.cchTextMax);
}

BOOL CShellFileListCtrl::DetailsText(ShellListItem* rec, int nCol, CString& text)
{
    text.Empty();
    SHELLDETAILS sd = {};
    IUnknown* details = m_details.Get();
    IShellFolder2* folder2 = nullptr;
    HRESULT hr = E_FAIL;
    if (SUCCEEDED(details->QueryInterface(IID_IShellFolder2, reinterpret_cast<void**>(&folder2)))) {
        hr = folder2->GetDetailsOf(rec->pidlRel, static_cast<UINT>(nCol), &sd);
        folder2->Release();
    } else {
        hr = static_cast<IShellDetails*>(static_cast<void*>(details))
                 ->GetDetailsOf(rec->pidlRel, static_cast<UINT>(nCol), &sd);
    }
    LPSTR out = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(m_pidls.StrRetToStr(&sd.str, rec->pidlRel, &out)) && out) {
        text = out;
        m_pMalloc->Free(out);
    }
    return SUCCEEDED(hr);
}

std::string CShellFileListCtrl::FileTypeOf(ShellListItem* rec, CString& file)
{
    // Folders (their desktop.ini's icon and name), links and names without
    // an extension are no type's.
    file.Empty();
    if (!IsFileSystemFolder() || (rec->ulAttribs & (SFGAO_FOLDER | SFGAO_LINK)) ||
        FAILED(m_pidls.GetDisplayName(rec->pidlRel, file, rec->pFolder, SHGDN_INFOLDER | SHGDN_FORPARSING)))
        return std::string();
    const int dot = file.ReverseFind('.');
    if (dot <= 0 || dot + 1 >= file.GetLength() || file.Find('\\', dot) >= 0)
        return std::string();
    return UpperKey(static_cast<LPCSTR>(file) + dot);
}

int CShellFileListCtrl::IconOf(ShellListItem* rec, ShellItemDisplayCache* cache)
{
    // The shell's icon of one file is some milliseconds under Wine, a
    // screen of rows a tenth of a second: files of a type whose icon is the
    // same for each are asked once a fill.
    CString file;
    const std::string extension = FileTypeOf(rec, file);
    TypeFacts* facts = extension.empty() ? nullptr : &m_types[extension];
    if (facts && facts->nIcon >= 0)
        return facts->nIcon;
    const int icon = m_pidls.GetIconIndex(cache->pidlAbs);
    if (facts && facts->nIcon == kUnknown)
        facts->nIcon = TypeSharesItsIcon(extension) && icon >= 0 ? icon : kEachFile;
    return icon;
}

CString CShellFileListCtrl::ShownName(ShellListItem* rec)
{
    // The shell's name of a file is its file name with the extension shown
    // or hidden as its type says: asked of the shell (a fifth of a
    // millisecond under Wine, a read of the type's registration each) once
    // a type, its file name read for the others. A folder's desktop.ini
    // may rename its files one by one: there each is asked.
    CString file;
    const std::string extension = m_bLocalizedNames ? std::string() : FileTypeOf(rec, file);
    TypeFacts* facts = extension.empty() ? nullptr : &m_types[extension];
    const int stem = file.GetLength() - static_cast<int>(extension.size());
    if (facts && facts->nNaming == kShowsExtension)
        return file;
    if (facts && facts->nNaming == kHidesExtension)
        return file.Left(stem);
    CString name;
    m_pidls.StrRetToCString(rec->pFolder, rec->pidlRel, SHGDN_NORMAL, name);
    if (facts && facts->nNaming == kUnknown)
        facts->nNaming = name == file ? kShowsExtension : name == file.Left(stem) ? kHidesExtension : kEachFile;
    return name;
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
        text = ShownName(pItem);
        cache->Set(0, text);
        NoteShownName(text);
        return TRUE;
    case 1:
    case 3: {
        CString size, date;
        SizeAndDateOfPath(ItemWidePath(pItem), size, date);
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
    std::wstring path;
    LPWSTR wide = nullptr;
    if (SUCCEEDED(m_pidls.GetDisplayNameWide(pidlAbs, nullptr, SHGDN_FORPARSING, &wide)) && wide)
        path = wide;
    ::CoTaskMemFree(wide);
    SizeAndDateOfPath(path, size, date);
}

BOOL CShellFileListCtrl::ReadFileFacts(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& facts)
{
    // Drive roots ("C:\") have no size or date of their own. The file's own
    // entry is read, not searched for: under Wine a search for one name
    // reads the whole folder, half a millisecond in a folder of 10,000 files.
    return path.size() > 3 && ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &facts);
}

BOOL CShellFileListCtrl::ReadFileFacts(const CString& path, WIN32_FILE_ATTRIBUTE_DATA& facts)
{
    return path.GetLength() > 3 && ::GetFileAttributesExA(path, GetFileExInfoStandard, &facts);
}

void CShellFileListCtrl::SizeAndDateOfPath(const std::wstring& path, CString& size, CString& date)
{
    size.Empty();
    date.Empty();
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (!ReadFileFacts(path, facts))
        return;
    size = SizeText(facts);
    FILETIME when = facts.ftLastWriteTime;
    if (when.dwLowDateTime == 0 && when.dwHighDateTime == 0)
        when = facts.ftCreationTime;
    date = CUILocaleInfo::Get()->FormatFileTime(when);
}

CString CShellFileListCtrl::SizeText(const WIN32_FILE_ATTRIBUTE_DATA& facts)
{
    if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return CString();
    return FormatFileSize((static_cast<ULONGLONG>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow);
}

LPCITEMIDLIST CShellFileListCtrl::AbsoluteList(ShellListItem* pItem)
{
    // Made when first asked: few of a large folder's items are ever opened
    // or lack a path, and the fill spared an allocation for each.
    if (!pItem->pidlAbs)
        pItem->pidlAbs = m_pidls.Concatenate(m_pidlAbs, pItem->pidlRel);
    return pItem->pidlAbs;
}

std::wstring CShellFileListCtrl::ItemWidePath(ShellListItem* pItem)
{
    // The item's own folder names it in a few microseconds; the system's
    // path of the whole list (the desktop's parsing name of it) took six
    // milliseconds an item under Wine in a folder of 10,000 files, and a
    // sort by size asks it of every row. Items of no file-system path (the
    // computer's, the desktop's namespace) answer in the system's way.
    std::wstring path;
    LPWSTR wide = nullptr;
    if (pItem->pFolder &&
        SUCCEEDED(m_pidls.GetDisplayNameWide(pItem->pidlRel, pItem->pFolder, SHGDN_FORPARSING, &wide)) && wide)
        path = wide;
    ::CoTaskMemFree(wide);
    if (path.size() >= 3 && ((path[1] == L':' && path[2] == L'\\' && ::IsCharAlphaW(path[0])) ||
                             (path[0] == L'\\' && path[1] == L'\\')))
        return path;
    WCHAR buffer[MAX_PATH] = L"";
    if (!::SHGetPathFromIDListW(AbsoluteList(pItem), buffer))
        buffer[0] = 0;
    return buffer;
}

CString CShellFileListCtrl::ItemFileSystemPath(ShellListItem* pItem)
{
    CString path;
    AnsiFormOf(ItemWidePath(pItem).c_str(), path);
    return path;
}

CString CShellFileListCtrl::FormatFileSize(ULONGLONG ullBytes)
{
    return CUILocaleInfo::Get()->FormatFileSize(ullBytes);
}

std::wstring CShellFileListCtrl::GetItemWidePath(int nItem)
{
    if (nItem < 0)
        nItem = GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0 || nItem >= GetItemCount())
        return std::wstring();
    if (ShellListItem* rec = GetShellItem(nItem))
        return ItemWidePath(rec);
    if (const CShellResultData* found = GetResult(nItem))
        return found->m_path;
    return WideFromAnsi(GetItemText(nItem, 0));
}

std::wstring CShellFileListCtrl::GetItemTextWide(int nItem, int nCol)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return std::wstring();
    const CUIListCtrlData* data = GetListCtrlData(nItem);
    ShellListItem* rec = data && !RowHoldsTexts(data) ? GetShellItem(nItem) : nullptr;
    if (nCol == 0 && rec && m_pFolder)
        return ShownNameWide(rec);
    if (nCol == 0 && data && data->IsKindOf(RUNTIME_CLASS(CShellResultData)))
        return static_cast<const CShellResultData*>(data)->m_path;
    return WideFromAnsi(GetItemText(nItem, nCol));
}

const std::wstring& CShellFileListCtrl::ShownNameWide(ShellListItem* rec)
{
    ShellItemDisplayCache* cache = CacheOf(rec);
    if (cache->wideNameKnown)
        return cache->wideName;
    CString text;
    if (!cache->Get(0, text)) {
        text = ShownName(rec);
        cache->Set(0, text);
        NoteShownName(text);
    }
    // A name of plain ASCII (most of them) is the same in both forms; any
    // other is asked again, wide: the ANSI one may have lost characters.
    bool ascii = true;
    for (LPCSTR p = text; *p && ascii; p++)
        ascii = static_cast<unsigned char>(*p) < 0x80 && *p != '?';
    LPWSTR wide = nullptr;
    if (ascii)
        cache->wideName = WideFromAnsi(text);
    else if (SUCCEEDED(m_pidls.GetDisplayNameWide(rec->pidlRel, rec->pFolder, SHGDN_NORMAL, &wide)) && wide)
        cache->wideName = wide;
    else
        cache->wideName = WideFromAnsi(text);
    ::CoTaskMemFree(wide);
    cache->wideNameKnown = true;
    return cache->wideName;
}

BOOL CShellFileListCtrl::OnGetDispInfoWide(NMLVDISPINFOW* pDispInfo)
{
    LVITEMW& wide = pDispInfo->item;
    NMLVDISPINFOA ansi = {};
    ansi.hdr = pDispInfo->hdr;
    ansi.hdr.code = LVN_GETDISPINFOA;
    LVITEMA& item = ansi.item;
    item.mask = wide.mask;
    item.iItem = wide.iItem;
    item.iSubItem = wide.iSubItem;
    item.state = wide.state;
    item.stateMask = wide.stateMask;
    item.iImage = wide.iImage;
    item.lParam = wide.lParam;
    item.iIndent = wide.iIndent;
    const bool wantsText = (wide.mask & LVIF_TEXT) && wide.pszText && wide.cchTextMax > 0;
    char text[2 * MAX_PATH] = "";
    item.pszText = wantsText ? text : nullptr;
    item.cchTextMax = wantsText ? static_cast<int>(sizeof text) : 0;
    const BOOL handled = OnGetDispInfo(&ansi);
    wide.mask = item.mask;
    wide.state = item.state;
    wide.stateMask = item.stateMask;
    wide.iImage = item.iImage;
    wide.iIndent = item.iIndent;
    if (!wantsText)
        return handled;
    std::wstring shown;
    auto* data = reinterpret_cast<CUIListCtrlData*>(wide.lParam);
    if (!data)
        data = GetListCtrlData(wide.iItem);
    auto* rec = data && !RowHoldsTexts(data) ? reinterpret_cast<ShellListItem*>(data->GetExtData()) : nullptr;
    if (wide.iSubItem == 0 && rec && m_pFolder)
        shown = ShownNameWide(rec);
    else if (wide.iSubItem == 0 && data && data->IsKindOf(RUNTIME_CLASS(CShellResultData)))
        shown = static_cast<const CShellResultData*>(data)->m_path;  // the file's name, whatever the ANSI code page holds
    else if (item.pszText && item.pszText != LPSTR_TEXTCALLBACKA)
        shown = WideFromAnsi(item.pszText);
    lstrcpynW(wide.pszText, shown.c_str(), wide.cchTextMax);
    return handled;
}

BOOL CShellFileListCtrl::OnEndLabelEditWide(NMLVDISPINFOW* pDispInfo, LRESULT* pResult)
{
    *pResult = 0;
    NMLVDISPINFOA ansi = {};
    ansi.hdr = pDispInfo->hdr;
    ansi.hdr.code = LVN_ENDLABELEDITA;
    ansi.item.iItem = pDispInfo->item.iItem;
    ansi.item.iSubItem = pDispInfo->item.iSubItem;
    ansi.item.mask = pDispInfo->item.mask;
    ansi.item.lParam = pDispInfo->item.lParam;
    // A cancelled edit has no text.
    CString label;
    if (pDispInfo->item.pszText) {
        if (!AnsiFormOf(pDispInfo->item.pszText, label)) {
            ShowNameRefused(SFGAO_CANRENAME, pDispInfo->item.pszText);
            return TRUE;
        }
        ansi.item.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(label));
    }
    return OnEndLabelEdit(&ansi, pResult);
}

CString CShellFileListCtrl::GetItemPath(int nItem)
{
    if (nItem < 0)
        nItem = GetNextItem(-1, LVNI_SELECTED);
    if (nItem < 0 || nItem >= GetItemCount())
        return CString();
    ShellListItem* rec = GetShellItem(nItem);
    if (rec)
        return ItemFileSystemPath(rec);
    CString path;
    if (const CShellResultData* found = GetResult(nItem))
        AnsiFormOf(found->m_path.c_str(), path);
    else
        path = GetItemText(nItem, 0);
    return path;
}
