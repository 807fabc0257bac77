#include "shelllist/ShellFileListCtrl.h"

#include "app/UIApp.h"
#include "list/LocaleInfo.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

IMPLEMENT_DYNCREATE(CShellFileListCtrl, CUIODListCtrl)

BEGIN_MESSAGE_MAP(CShellFileListCtrl, CUIODListCtrl)
    ON_MESSAGE(WM_UILIST_UPDATEHINT, OnUpdateHint)
    ON_MESSAGE(WM_UILIST_DELETE, OnDeleteMsg)
    ON_MESSAGE(WM_UILIST_PROPERTIES, OnPropertiesMsg)
    ON_MESSAGE(WM_SHELLLIST_FOLDERCHANGED, OnFolderChanged)
    ON_MESSAGE(WM_SHELLLIST_GETWATCHPATH, OnGetWatchPath)
    ON_MESSAGE(WM_SHELLLIST_FITNAME, OnFitName)
    ON_MESSAGE(WM_UILIST_REFRESH, OnRefreshKey)
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_WM_DESTROY()
    ON_WM_SETTINGCHANGE()
    ON_WM_ERASEBKGND()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

namespace {

// Hot tracking and one-click activation, off while the shell opens items
// with a double click.
const DWORD kHotTrackStyles = LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT;
// What the fill asks of every item: has sub-folder, folder, removable, link,
// share, read-only, ghosted, and compressed for the blue text.
const ULONG kFillAttributes = SFGAO_HASSUBFOLDER | SFGAO_FOLDER | SFGAO_REMOVABLE | SFGAO_LINK | SFGAO_SHARE |
                              SFGAO_READONLY | SFGAO_GHOSTED | SFGAO_COMPRESSED;
const COLORREF kCompressedText = RGB(0, 0, 255);

std::string UpperKey(LPCSTR text)
{
    std::string key(text ? text : "");
    ::CharUpperBuffA(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

// The floppy drive of the computer folder: its item ID names it, and asking
// the drive for attributes would spin it up.
bool IsFloppyItem(LPCITEMIDLIST pidl)
{
    return pidl->mkid.cb >= 5 && pidl->mkid.abID[1] == 'A' && pidl->mkid.abID[2] == ':';
}

}  // namespace

CShellFileListCtrl::CShellFileListCtrl()
{
    if (FAILED(::SHGetMalloc(&m_pMalloc)))
        m_pMalloc = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_INTERNET, &m_pidlInternet)))
        m_pidlInternet = nullptr;
}

CShellFileListCtrl::~CShellFileListCtrl()
{
    StopWatcher();
    FreeItems();
    ReleaseFolder();
    m_details.Attach(nullptr);
    m_pidls.FreePidl(m_pidlInternet);
    if (m_pMalloc)
        m_pMalloc->Release();
}

// ---------------------------------------------------------------------------
// Creation and set-up

BOOL CShellFileListCtrl::PreCreateWindow(CREATESTRUCTA& cs)
{
    // Rows are drawn by the list only over a background bitmap; without one
    // the control draws them with the system's icons and overlays.
    if (m_bitmap.GetSafeHandle())
        cs.style |= LVS_OWNERDRAWFIXED;
    return CUIODListCtrl::PreCreateWindow(cs);
}

void CShellFileListCtrl::AdjustCreateStyle(DWORD& dwStyle)
{
    CUIODListCtrl::AdjustCreateStyle(dwStyle);
    dwStyle |= LVS_EDITLABELS | LVS_SHAREIMAGELISTS;
}

void CShellFileListCtrl::PreSubclassWindow()
{
    CUIODListCtrl::PreSubclassWindow();
    StartWatcher();
}

void CShellFileListCtrl::Initialize()
{
    if (m_bInitialized)
        return;
    m_bInitialized = TRUE;
    LoadShellSettings();
    SetSystemImageLists();
}

BOOL CShellFileListCtrl::SetSystemImageLists()
{
    SHFILEINFOA sfi = {};
    HIMAGELIST small = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoA("C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    HIMAGELIST large = reinterpret_cast<HIMAGELIST>(::SHGetFileInfoA("C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX));
    if (!small || !large)
        return FALSE;
    ListView_SetImageList(GetSafeHwnd(), small, LVSIL_SMALL);
    ListView_SetImageList(GetSafeHwnd(), large, LVSIL_NORMAL);
    m_bImagesSet = TRUE;
    return TRUE;
}

void CShellFileListCtrl::ReapplySmallImageList()
{
    SHFILEINFOA sfi = {};
    HIMAGELIST small = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoA("C:\\", 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (small)
        ListView_SetImageList(GetSafeHwnd(), small, LVSIL_SMALL);
}

CString CShellFileListCtrl::GetHeadingString()
{
    CString heading;
    heading.Format("%s %s %s %s", UITranslate("Filename"), UITranslate("Filesize"), UITranslate("Filetype"),
                   UITranslate("Filedate"));
    return heading;
}

void CShellFileListCtrl::SetupColumns()
{
    CString heading = GetHeadingString();
    if (heading.IsEmpty())
        heading = m_strFallbackHeading;
    InitListCtrl(heading, nullptr);
}

void CShellFileListCtrl::UpdateColumnTitles()
{
    if (!m_HeaderCtrl.GetSafeHwnd())
        return;
    static const char* const kKeys[] = {"Filename", "Filesize", "Filetype", "Filedate"};
    for (int col = 0; col < 4; col++) {
        CString old;
        if (!GetHeaderText(&m_HeaderCtrl, col, old))
            continue;
        CString title = UITranslate(kKeys[col]);
        ReplaceText(m_strHeadings, old, title);
        HDITEMA hdi = {};
        hdi.mask = HDI_TEXT;
        hdi.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(title));
        m_HeaderCtrl.SetItem(col, &hdi);
    }
}

void CShellFileListCtrl::NotImplemented(LPCSTR)
{
    AfxMessageBox(UITranslate("Needs to be implemented"), MB_ICONINFORMATION);
}

void CShellFileListCtrl::AutoSizeColumns()
{
    if (m_bCallbackMode)
        return;
    const int columns = GetColumnCount();
    for (int col = 0; col < columns; col++)
        SetColumnWidth(col, LVSCW_AUTOSIZE);
}

void CShellFileListCtrl::StripExtension(CString& text)
{
    // The last '.' that is a character of its own, not a trail byte.
    int cut = -1;
    for (LPCSTR p = text; *p; p = ::CharNextA(p))
        if (*p == '.')
            cut = static_cast<int>(p - static_cast<LPCSTR>(text));
    if (cut >= 0)
        text = text.Left(cut);
}

// ---------------------------------------------------------------------------
// The listed folder

void CShellFileListCtrl::ReleaseFolder()
{
    ReleaseInterface(m_pParentFolder);
    ReleaseInterface(m_pFolder);
    m_pParentFolder = m_pFolder = nullptr;
    m_pidls.FreePidl(m_pidlRel);
    m_pidls.FreePidl(m_pidlAbs);
    m_pidlRel = m_pidlAbs = nullptr;
}

BOOL CShellFileListCtrl::SetFolderFromItem(const ShellFolderRecord* pRecord)
{
    if (!pRecord)
        return FALSE;
    IShellFolder* folder = nullptr;
    if (pRecord->pParentFolder) {
        if (FAILED(pRecord->pParentFolder->BindToObject(pRecord->pidlRel, nullptr, IID_IShellFolder,
                                                         reinterpret_cast<void**>(&folder))))
            return FALSE;
    } else {
        LPITEMIDLIST desktopList = nullptr;
        const bool isDesktop = SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktopList)) &&
                               m_pidls.IsEqualPidl(nullptr, pRecord->pidlAbs, desktopList);
        m_pidls.FreePidl(desktopList);
        if (isDesktop || CPidlManager::CountItems(pRecord->pidlAbs) == 0) {
            folder = m_pidls.GetDesktop();
            if (folder)
                folder->AddRef();
        } else if (FAILED(m_pidls.GetDesktop()->BindToObject(pRecord->pidlAbs, nullptr, IID_IShellFolder,
                                                               reinterpret_cast<void**>(&folder)))) {
            folder = nullptr;
        }
    }
    if (!folder)
        return FALSE;
    BOOL done = SetFolder(pRecord, folder, TRUE);
    folder->Release();
    return done;
}

BOOL CShellFileListCtrl::SetFolderFromPath(LPCSTR pszPath, BOOL bCallbackMode)
{
    LPITEMIDLIST pidl = nullptr;
    if (FAILED(m_pidls.ParseDisplayName(pszPath, &pidl, nullptr)) || !pidl)
        return FALSE;
    IShellFolder* folder = m_pidls.BindToFolder(pidl);
    if (!folder) {
        m_pidls.FreePidl(pidl);
        return FALSE;
    }
    // The folder that holds it, too: drops on the list go to the folder's
    // item there, which the desktop cannot name for a folder deeper down.
    CPidl parentList, last;
    CPidl(m_pidls.CopyPidl(pidl)).SplitParent(parentList, last);
    IShellFolder* parent = CPidlManager::CountItems(pidl) > 1 ? m_pidls.BindToFolder(parentList) : nullptr;
    ShellFolderRecord record = {parent, m_pidls.CopyLastItem(pidl), pidl};
    BOOL done = SetFolder(&record, folder, bCallbackMode);
    folder->Release();
    if (parent)
        parent->Release();
    m_pidls.FreePidl(record.pidlRel);
    m_pidls.FreePidl(pidl);
    return done;
}

BOOL CShellFileListCtrl::SetFolder(const ShellFolderRecord* pRecord, IShellFolder* pFolder, BOOL bCallbackMode)
{
    // Any folder shown ends Find's results.
    m_bResults = FALSE;
    m_bCallbackMode = bCallbackMode;
    // The record may be our own state: copy before letting it go.
    LPITEMIDLIST rel = pRecord->pidlRel ? m_pidls.CopyPidl(pRecord->pidlRel) : nullptr;
    LPITEMIDLIST abs = pRecord->pidlAbs ? m_pidls.CopyPidl(pRecord->pidlAbs) : nullptr;
    IShellFolder* parent = pRecord->pParentFolder;
    if (parent)
        parent->AddRef();
    if (pFolder)
        pFolder->AddRef();
    ReleaseFolder();
    m_pidlRel = rel;
    m_pidlAbs = abs;
    m_pParentFolder = parent;
    m_pFolder = pFolder;
    FillWithWaitCursor();
    FitColumns();
    return TRUE;
}

BOOL CShellFileListCtrl::FillWithWaitCursor()
{
    CWaitCursor wait;
    ShellFolderRecord record = {m_pParentFolder, m_pidlRel, m_pidlAbs};
    return Fill(&record, m_bCallbackMode);
}

// ---------------------------------------------------------------------------
// Filling

BOOL CShellFileListCtrl::Fill(const ShellFolderRecord* pRecord, BOOL bCallbackMode)
{
    Initialize();
    if (!m_pFolder)
        return FALSE;

    m_details.Attach(nullptr);
    IUnknown* details = nullptr;
    if (FAILED(m_pFolder->QueryInterface(IID_IShellFolder2, reinterpret_cast<void**>(&details))) &&
        FAILED(m_pFolder->CreateViewObject(GetSafeHwnd(), IID_IShellDetails, reinterpret_cast<void**>(&details))))
        details = nullptr;
    if (details) {
        m_details.Attach(details);
        details->Release();
    }

    SetupColumns();
    ApplyColumnTitles();
    SetExtendedStyleBits(kHotTrackStyles, !m_settings.DoubleClickInWebView());
    Invalidate();

    IEnumIDList* items = nullptr;
    CWnd* owner = GetParent();
    if (m_pFolder->EnumObjects(owner ? owner->GetSafeHwnd() : nullptr, m_dwEnumFlags, &items) != S_OK || !items)
        return FALSE;

    const bool beganFill = !m_bFilling;
    if (beganFill)
        BeginFill();
    // The control lays out and repaints once, after the last item, not after each.
    SetRedraw(FALSE);
    const bool showCompressed = m_settings.ShowCompColor() != FALSE;
    const int columns = GetColumnCount();
    LPITEMIDLIST pidl = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &pidl, &fetched) == S_OK && fetched == 1 && pidl) {
        ULONG attribs = 0;
        if (IsFloppyItem(pidl)) {
            attribs = SFGAO_FOLDER | SFGAO_REMOVABLE;
        } else {
            attribs = kFillAttributes;
            LPCITEMIDLIST one[1] = {pidl};
            if (FAILED(m_pFolder->GetAttributesOf(1, one, &attribs)))
                attribs = 0;
        }
        if (IncludeItem(m_pFolder, pidl, attribs)) {
            ShellListItem* rec = NewRecord();
            if (!rec) {  // out of memory: the list shows what it has
                m_pidls.FreePidl(pidl);
                break;
            }
            rec->ulAttribs = attribs;
            rec->pidlAbs = m_pidls.Concatenate(pRecord->pidlAbs, pidl);
            rec->pFolder = m_pFolder;
            m_pFolder->AddRef();
            // The enumerator's ID is one item long: the record keeps it
            // rather than a copy (an allocation less for each item).
            if (CPidlManager::CountItems(pidl) == 1) {
                rec->pidlRel = pidl;
                pidl = nullptr;
            } else {
                rec->pidlRel = m_pidls.CopyItemAt(pidl, 0);
            }
            int index = -1;
            if (bCallbackMode) {
                index = AddItem(reinterpret_cast<CObject*>(rec), I_IMAGECALLBACK);
                NoteFilledItem(index >= 0 ? rec : nullptr);
                if (index >= 0 && showCompressed && (attribs & SFGAO_COMPRESSED))
                    if (CUIListCtrlData* data = GetListCtrlData(index))
                        data->SetTextColor(0, kCompressedText);
            } else {
                m_bFilledInOrder = false;  // sorted by the texts, not through the folder
                index = AddItem(-1);
                if (index >= 0) {
                    SetItemData(index, reinterpret_cast<CObject*>(rec), FALSE);
                    char text[MAX_PATH];
                    m_bCallbackMode = TRUE;
                    for (int col = 0; col < columns; col++) {
                        NMLVDISPINFOA info = {};
                        info.item.mask = LVIF_TEXT | (col == 0 ? LVIF_IMAGE : 0);
                        info.item.iItem = index;
                        info.item.iSubItem = col;
                        info.item.lParam = reinterpret_cast<LPARAM>(GetListCtrlData(index));
                        text[0] = 0;
                        info.item.pszText = text;
                        info.item.cchTextMax = sizeof text;
                        OnGetDispInfo(&info);
                        if (col == 0)
                            SetIcon(index, info.item.iImage);
                        CUIODListCtrl::SetItemText(index, col, static_cast<LPCSTR>(info.item.pszText), e_Text);
                    }
                    m_bCallbackMode = FALSE;
                }
            }
            if (index >= 0) {
                UINT state = 0;
                if (attribs & SFGAO_GHOSTED)
                    state |= LVIS_CUT;
                if (attribs & SFGAO_SHARE)
                    state |= INDEXTOOVERLAYMASK(1);
                else if (attribs & SFGAO_LINK)
                    state |= INDEXTOOVERLAYMASK(2);
                if (state)
                    SetItemState(index, state, LVIS_CUT | LVIS_OVERLAYMASK);
            }
        }
        m_pidls.FreePidl(pidl);
        pidl = nullptr;
    }
    items->Release();
    if (beganFill)
        EndFill();
    SetRedraw(TRUE);
    Invalidate();
    return TRUE;
}

void CShellFileListCtrl::BeginFill()
{
    m_bFilling = TRUE;
    char path[MAX_PATH] = "";
    m_bFileSystemFolder = m_pidlAbs && ::SHGetPathFromIDListA(m_pidlAbs, path) && path[0];
    DeleteAllItems();  // which starts the order over (FreeItems)
    PublishWatchPath();
    if (!m_strPattern.IsEmpty())
        CollectPatternMatches();
}

void CShellFileListCtrl::EndFill()
{
    m_bFilling = FALSE;
    if (m_bFilledInOrder && m_nFilledItems == GetItemCount())
        UpdateHeaderSort();
    else
        Sort();
    m_pLastFilled = nullptr;
    AutoSizeColumns();
}

void CShellFileListCtrl::NoteFilledItem(const ShellListItem* pItem)
{
    if (!pItem) {
        m_bFilledInOrder = false;
        return;
    }
    if (m_bFilledInOrder && (SortsByOwnValues() || (m_pLastFilled && CompareRecords(m_pLastFilled, pItem,
                                                                                     GetSortColumn(),
                                                                                     GetSortAscending()) > 0)))
        m_bFilledInOrder = false;
    m_pLastFilled = pItem;
    m_nFilledItems++;
}

void CShellFileListCtrl::FreeItems()
{
    for (size_t block = 0; block < m_recordBlocks.size(); block++) {
        const size_t used = block + 1 == m_recordBlocks.size() ? m_recordsInLastBlock : kRecordsPerBlock;
        for (size_t i = 0; i < used; i++) {
            ShellListItem* rec = &m_recordBlocks[block][i];
            if (rec->pFolder)
                rec->pFolder->Release();
            m_pidls.FreePidl(rec->pidlRel);
            m_pidls.FreePidl(rec->pidlAbs);
            if (rec->pCache) {
                m_pidls.FreePidl(rec->pCache->pidlAbs);
                delete rec->pCache;
            }
        }
    }
    m_recordBlocks.clear();
    m_recordsInLastBlock = 0;
    // An empty list is in order; the last record compared is gone.
    m_bFilledInOrder = true;
    m_nFilledItems = 0;
    m_pLastFilled = nullptr;
}

ShellListItem* CShellFileListCtrl::NewRecord()
{
    if (m_recordBlocks.empty() || m_recordsInLastBlock == kRecordsPerBlock) {
        try {
            std::unique_ptr<ShellListItem[]> block(new ShellListItem[kRecordsPerBlock]());
            m_recordBlocks.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        m_recordsInLastBlock = 0;
    }
    return &m_recordBlocks.back()[m_recordsInLastBlock++];
}

ShellListItem* CShellFileListCtrl::GetShellItem(int nItem) const
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    return data ? reinterpret_cast<ShellListItem*>(data->GetExtData()) : nullptr;
}

// ---------------------------------------------------------------------------
// Pattern

LPCSTR CShellFileListCtrl::NextPattern(LPCSTR pszList, CString& out)
{
    out.Empty();
    if (!pszList)
        return nullptr;
    while (*pszList == ';' || *pszList == ',' || *pszList == ' ')
        pszList++;
    if (!*pszList)
        return nullptr;
    LPCSTR end = pszList;
    while (*end && *end != ';' && *end != ',')
        end++;
    int length = static_cast<int>(end - pszList);
    if (length > MAX_PATH - 1)
        length = MAX_PATH - 1;
    out = CString(pszList, length);
    out.TrimRight();
    return end;
}

void CShellFileListCtrl::CollectPatternMatches()
{
    m_matchExtensions.clear();
    m_matchPatterns.clear();
    m_matchFolder.clear();
    CString folder;
    if (!m_pFolder || FAILED(m_pidls.GetDisplayName(m_pidlAbs, folder, nullptr, SHGDN_FORPARSING)) ||
        folder.IsEmpty())
        return;
    if (folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    m_matchFolder = UpperKey(folder);
    // The items' names are matched here rather than through a search of the
    // folder for each pattern: the shell's walk has read the folder already
    // (a search reads it again, once per pattern, and a media filter has
    // twenty), and the file system's search also matches the short aliases
    // it makes up, so "*.mp3" would list "a.mp3x" (alias "A~1.MP3").
    CString pattern;
    for (LPCSTR rest = NextPattern(m_strPattern, pattern); rest; rest = NextPattern(rest, pattern)) {
        if (pattern.IsEmpty())
            continue;
        const std::string key = UpperKey(pattern);
        if (key.size() > 2 && key.compare(0, 2, "*.") == 0 && key.find_first_of("*?.", 2) == std::string::npos)
            m_matchExtensions.insert(key.substr(2));
        else
            m_matchPatterns.push_back(key);
    }
}

bool CShellFileListCtrl::MatchesPattern(const std::string& upperName) const
{
    const size_t dot = upperName.rfind('.');
    if (dot != std::string::npos && m_matchExtensions.count(upperName.substr(dot + 1)) != 0)
        return true;
    for (const std::string& pattern : m_matchPatterns)
        if (MatchesWildcards(upperName.c_str(), pattern.c_str()))
            return true;
    return false;
}

bool CShellFileListCtrl::MatchesWildcards(LPCSTR pszName, LPCSTR pszPattern)
{
    // A double-byte character is one character for '?' and '*'.
    auto width = [](LPCSTR p) { return ::IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] ? 2 : 1; };
    // '*' takes any run of characters, '?' one. On a mismatch the last '*'
    // takes one character more and the match goes on from there.
    LPCSTR name = pszName;
    LPCSTR pattern = pszPattern;
    LPCSTR starPattern = nullptr;
    LPCSTR starName = nullptr;
    bool matched = true;
    while (*name) {
        const int n = width(name);
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?') {
            pattern++;
            name += n;
        } else if (std::strncmp(pattern, name, static_cast<size_t>(n)) == 0) {
            pattern += n;
            name += n;
        } else if (starPattern) {
            pattern = starPattern;
            starName += width(starName);
            name = starName;
        } else {
            matched = false;
            break;
        }
    }
    while (matched && *pattern == '*')
        pattern++;
    if (matched && !*pattern)
        return true;
    // As in the file system's search, "name.*" also takes "name" without
    // an extension, and "*." the names that have none.
    const size_t length = std::strlen(pszPattern);
    if (length > 2 && std::strcmp(pszPattern + length - 2, ".*") == 0)
        return MatchesWildcards(pszName, std::string(pszPattern, length - 2).c_str());
    if (length > 1 && pszPattern[length - 1] == '.' && pszPattern[length - 2] != '.' && !std::strchr(pszName, '.'))
        return MatchesWildcards(pszName, std::string(pszPattern, length - 1).c_str());
    return false;
}

BOOL CShellFileListCtrl::IncludeItem(IShellFolder* pFolder, LPCITEMIDLIST pidl, ULONG ulAttribs)
{
    if (m_strPattern.IsEmpty() || m_strPattern == "*.*" || m_strPattern == "*")
        return TRUE;
    if (m_matchFolder.empty())
        return FALSE;  // no file-system folder: nothing matches
    // The shell gives an item's name in its folder quicker than its whole path.
    CString name;
    if (FAILED(m_pidls.GetDisplayName(pidl, name, pFolder, SHGDN_INFOLDER | SHGDN_FORPARSING)) || name.IsEmpty())
        return FALSE;
    if (MatchesPattern(UpperKey(name)))
        return TRUE;
    // A sub-folder of the searched folder shows whatever the pattern. The
    // shell's folder attribute only preselects: it also marks files it can
    // open as folders (packed archives), which are no directories.
    if (!(ulAttribs & SFGAO_FOLDER))
        return FALSE;
    CString path;
    if (FAILED(m_pidls.GetDisplayName(pidl, path, pFolder, SHGDN_FORPARSING)) || path.IsEmpty())
        return FALSE;
    const std::string key = UpperKey(path);
    if (key.size() <= m_matchFolder.size() || key.compare(0, m_matchFolder.size(), m_matchFolder) != 0)
        return FALSE;
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---------------------------------------------------------------------------
// Display

namespace {

bool Cached(ShellItemDisplayCache* cache, int col, CString& text)
{
    if (col < 0 || static_cast<size_t>(col) >= cache->known.size() || !cache->known[static_cast<size_t>(col)])
        return false;
    text = cache->texts[static_cast<size_t>(col)];
    return true;
}

void Cache(ShellItemDisplayCache* cache, int col, const CString& text)
{
    if (col < 0)
        return;
    const size_t at = static_cast<size_t>(col);
    if (at >= cache->known.size()) {
        cache->texts.resize(at + 1);
        cache->known.resize(at + 1, 0);
    }
    cache->texts[at] = text;
    cache->known[at] = 1;
}

}  // namespace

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
    if (!m_pFolder || !m_bCallbackMode)
        return CUIODListCtrl::OnGetDispInfo(pDispInfo);
    LVITEMA& item = pDispInfo->item;
    auto* data = reinterpret_cast<CUIListCtrlData*>(item.lParam);
    if (!data)
        data = GetListCtrlData(item.iItem);
    auto* rec = data ? reinterpret_cast<ShellListItem*>(data->GetExtData()) : nullptr;
    if (!rec)
        return CUIODListCtrl::OnGetDispInfo(pDispInfo);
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
        return TRUE;

    CString text;
    const int col = item.iSubItem;
    if (m_details.IsValid()) {
        if (col == 0) {
            if (!Cached(cache, 0, text)) {
                m_pidls.StrRetToCString(rec->pFolder, rec->pidlRel, SHGDN_NORMAL, text);
                Cache(cache, 0, text);
                NoteShownName(text);
            }
        } else if (col == 1 && m_bFileSystemFolder) {
            // A file's size in the one form Find's rows show too.
            if (!Cached(cache, 1, text)) {
                CString date;
                GetSizeAndDate(cache->pidlAbs, text, date);
                Cache(cache, 1, text);
            }
        } else if (!Cached(cache, col, text)) {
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
    return TRUE;
}

BOOL CShellFileListCtrl::GetColumnText(int nCol, ShellListItem* pItem, CString& text)
{
    ShellItemDisplayCache* cache = CacheOf(pItem);
    if (Cached(cache, nCol, text))
        return TRUE;
    if (GetCustomColumnText(nCol, cache->pidlAbs, pItem, text)) {
        Cache(cache, nCol, text);
        return TRUE;
    }
    switch (nCol) {
    case 0:
        m_pidls.StrRetToCString(pItem->pFolder, pItem->pidlRel, SHGDN_NORMAL, text);
        Cache(cache, 0, text);
        NoteShownName(text);
        return TRUE;
    case 1:
    case 3: {
        CString size, date;
        GetSizeAndDate(cache->pidlAbs, size, date);
        Cache(cache, 1, size);
        Cache(cache, 3, date);
        text = nCol == 1 ? size : date;
        return TRUE;
    }
    case 2: {
        SHFILEINFOA sfi = {};
        if (::SHGetFileInfoA(reinterpret_cast<LPCSTR>(cache->pidlAbs), 0, &sfi, sizeof sfi,
                             SHGFI_TYPENAME | SHGFI_PIDL))
            text = sfi.szTypeName;
        Cache(cache, 2, text);
        return TRUE;
    }
    default:
        text.Empty();
        return FALSE;
    }
}

void CShellFileListCtrl::GetSizeAndDate(LPCITEMIDLIST pidlAbs, CString& size, CString& date)
{
    size.Empty();
    date.Empty();
    CString path;
    if (FAILED(m_pidls.GetDisplayName(pidlAbs, path, nullptr, SHGDN_FORPARSING)) || path.GetLength() <= 3)
        return;
    WIN32_FIND_DATAA fd;
    HANDLE find = ::FindFirstFileA(path, &fd);
    if (find == INVALID_HANDLE_VALUE)
        return;
    ::FindClose(find);
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        size = FormatFileSize((static_cast<ULONGLONG>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
    FILETIME when = fd.ftLastWriteTime;
    if (when.dwLowDateTime == 0 && when.dwHighDateTime == 0)
        when = fd.ftCreationTime;
    date = CUILocaleInfo::Get()->FormatFileTime(when);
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
    char path[MAX_PATH] = "";
    if (!::SHGetPathFromIDListA(rec->pidlAbs, path))
        path[0] = 0;
    return CString(path);
}

// ---------------------------------------------------------------------------
// Sorting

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

PFNLVCOMPARE CShellFileListCtrl::GetCompareFunc() const
{
    return m_bCallbackMode ? CompareShellItems : CUIODListCtrl::GetCompareFunc();
}

BOOL CShellFileListCtrl::SortsByOwnValues() const
{
    // The folder's own compare is asked for the name; for size, type and
    // date it is not trusted (Wine's orders by name whatever the column), so
    // a folder of the file system is sorted by the values themselves. Find's
    // results have no folder to ask: every column is theirs.
    if (m_bResults)
        return TRUE;
    return m_bCallbackMode && m_nSortCol >= 1 && m_nSortCol <= 3 && m_bFileSystemFolder;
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
        // A result's row holds its path as its text.
        const CString path = rec ? GetItemPath(row) : GetItemText(row, 0);
        key.path = path;
        WIN32_FIND_DATAA fd;
        HANDLE find = path.GetLength() > 3 ? ::FindFirstFileA(path, &fd) : INVALID_HANDLE_VALUE;
        if (find != INVALID_HANDLE_VALUE) {
            ::FindClose(find);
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

int CShellFileListCtrl::NameColumnWidth(int nTextWidth)
{
    // Room for the icon and the margins the list keeps around a label; no
    // wider than the pane, where the other columns still begin.
    CRect client;
    GetClientRect(&client);
    const int width = nTextWidth + ::GetSystemMetrics(SM_CXSMICON) + 4 * ::GetSystemMetrics(SM_CXEDGE) + 12;
    return client.Width() > 0 && width > client.Width() ? client.Width() : width;
}

int CShellFileListCtrl::TextWidth(const CString& text)
{
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cx;
}

void CShellFileListCtrl::NoteShownName(const CString& name)
{
    // Each name is measured once, when it is first shown: asking the shell
    // for all of a large folder's names at the fill took twenty times as
    // long as reading the folder. The column grows after the paint.
    const int width = TextWidth(name);
    if (width <= m_nWidestName)
        return;
    m_nWidestName = width;
    if (!m_bFitPosted && NameColumnWidth(width) > GetColumnWidth(0) && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT)
        m_bFitPosted = PostMessage(WM_SHELLLIST_FITNAME) != FALSE;
}

LRESULT CShellFileListCtrl::OnFitName(WPARAM, LPARAM)
{
    m_bFitPosted = FALSE;
    const int width = NameColumnWidth(m_nWidestName);
    if (width > GetColumnWidth(0))
        SetColumnWidth(0, width);
    return 0;
}

void CShellFileListCtrl::FitNameColumn()
{
    if (!GetSafeHwnd() || GetColumnCount() == 0 || (GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return;
    CString title;
    GetHeaderText(&m_HeaderCtrl, 0, title);
    m_nWidestName = TextWidth(title);
    // The rows of the first page are shown at once: their names are asked
    // now. Further down, a name counts once it has been shown (above); a
    // row of no folder (a search's result) holds its text already.
    const int page = GetTopIndex() + GetCountPerPage() + 1;
    const int count = GetItemCount();
    for (int row = 0; row < count; row++) {
        CString name;
        if (ShellListItem* rec = GetShellItem(row)) {
            if (row > page)
                break;  // a folder's rows all have records
            ShellItemDisplayCache* cache = CacheOf(rec);
            if (!Cached(cache, 0, name)) {
                m_pidls.StrRetToCString(rec->pFolder, rec->pidlRel, SHGDN_NORMAL, name);
                Cache(cache, 0, name);
            }
        } else {
            name = GetItemText(row, 0);
        }
        const int width = TextWidth(name);
        if (width > m_nWidestName)
            m_nWidestName = width;
    }
    SetColumnWidth(0, NameColumnWidth(m_nWidestName));
}

void CShellFileListCtrl::FitColumns()
{
    FitNameColumn();
    if (!GetSafeHwnd() || (GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return;
    CRect client;
    GetClientRect(&client);
    const int columns = GetColumnCount() < 4 ? GetColumnCount() : 4;
    const int first = GetTopIndex();
    const int last = GetItemCount() < first + GetCountPerPage() + 1 ? GetItemCount() : first + GetCountPerPage() + 1;
    // Any date is as wide as this one in the user's format: the rows further
    // down, not asked for now, fit too.
    SYSTEMTIME widest = {2000, 12, 0, 28, 20, 58, 58, 0};
    FILETIME sample = {};
    ::SystemTimeToFileTime(&widest, &sample);
    for (int col = 1; col < columns; col++) {
        CString title;
        GetHeaderText(&m_HeaderCtrl, col, title);
        int width = TextWidth(title);
        for (int row = first; row < last; row++) {
            const int cell = TextWidth(GetItemText(row, col));
            if (cell > width)
                width = cell;
        }
        if (col == 3 && !m_bResults && m_bFileSystemFolder) {
            const int date = TextWidth(CUILocaleInfo::Get()->FormatFileTime(sample));
            if (date > width)
                width = date;
        }
        // The margins of a cell and the header's sort mark.
        width += 4 * ::GetSystemMetrics(SM_CXEDGE) + 20;
        if (client.Width() > 0 && width > client.Width())
            width = client.Width();
        if (width > GetColumnWidth(col))
            SetColumnWidth(col, width);
    }
}

void CShellFileListCtrl::ApplyColumnTitles()
{
    if (!m_HeaderCtrl.GetSafeHwnd())
        return;
    static const char* const kKeys[] = {"Filename", "Filesize", "Filetype", "Filedate"};
    // A folder of no file-system path with its own details (the computer:
    // type, total size, free space) names its own columns. The Desktop lists
    // files and folders as any folder does, and keeps the file titles.
    char path[MAX_PATH] = "";
    const bool own = m_details.IsValid() && m_pidlAbs && CPidlManager::CountItems(m_pidlAbs) > 0 &&
                     (!::SHGetPathFromIDListA(m_pidlAbs, path) || !path[0]);
    IShellFolder2* folder2 = nullptr;
    if (own && FAILED(m_details.Get()->QueryInterface(IID_IShellFolder2, reinterpret_cast<void**>(&folder2))))
        folder2 = nullptr;
    const int columns = GetColumnCount() < 4 ? GetColumnCount() : 4;
    for (int col = 0; col < columns; col++) {
        CString title = UITranslate(kKeys[col]);
        SHELLDETAILS sd = {};
        LPSTR text = nullptr;
        if (folder2 && SUCCEEDED(folder2->GetDetailsOf(nullptr, static_cast<UINT>(col), &sd)) &&
            SUCCEEDED(m_pidls.StrRetToStr(&sd.str, nullptr, &text)) && text) {
            if (*text)
                title = text;
            m_pMalloc->Free(text);
        }
        CString shown;
        GetHeaderText(&m_HeaderCtrl, col, shown);
        if (shown == title)
            continue;
        HDITEMA hdi = {};
        hdi.mask = HDI_TEXT;
        hdi.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(title));
        m_HeaderCtrl.SetItem(col, &hdi);
    }
    if (folder2)
        folder2->Release();
}

void CShellFileListCtrl::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ font = m_hWnd ? reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    const int icon = ::GetSystemMetrics(SM_CYSMICON);
    mis->itemHeight = static_cast<UINT>((tm.tmHeight > icon ? tm.tmHeight : icon) + 2);
}

// ---------------------------------------------------------------------------
// Refresh and settings

CString CShellFileListCtrl::ItemName(int nItem)
{
    CString name;
    if (ShellListItem* rec = GetShellItem(nItem))
        m_pidls.GetDisplayName(rec->pidlRel, name, rec->pFolder, SHGDN_INFOLDER | SHGDN_FORPARSING);
    else
        name = GetItemText(nItem, 0);
    return name;
}

void CShellFileListCtrl::Refresh()
{
    if (m_bResults) {
        // Find's results are no folder to read again: the rows of files that
        // are gone (deleted, moved away) go.
        std::vector<int> rows;
        for (int row = 0; row < GetItemCount(); row++)
            rows.push_back(row);
        DeleteRowsGoneFromDisk(rows);
        return;
    }
    CUIApp* app = UIGetApp();
    if ((app && app->GetCurrentFolder().IsEmpty()) || !m_pFolder)
        return;
    m_bNotifyOnChange = false;
    SetRedraw(FALSE);
    // The selection is kept by the items' names in the folder, never by row
    // numbers: a file another program adds above it moves every row down,
    // and the next Delete would take the neighbour. An item that is gone
    // leaves nothing selected in its place.
    std::unordered_set<std::string> selected;
    if (!m_strSelectAfterRefresh.IsEmpty()) {
        selected.insert(UpperKey(m_strSelectAfterRefresh));
    } else {
        for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED))
            selected.insert(UpperKey(ItemName(item)));
    }
    FillWithWaitCursor();
    int first = -1;
    const int count = selected.empty() ? 0 : GetItemCount();
    for (int item = 0; item < count; item++) {
        if (selected.count(UpperKey(ItemName(item))) == 0)
            continue;
        const UINT state = first < 0 ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
        SetItemState(item, state, state);
        if (first < 0)
            first = item;
    }
    if (first >= 0) {
        EnsureVisible(first, FALSE);
        LRESULT result = 0;
        OnSelChanged(first, &result);
    }
    SetRedraw(TRUE);
    Invalidate();
    m_bNotifyOnChange = true;
}

void CShellFileListCtrl::OnSettingChange(UINT, LPCSTR)
{
    LoadShellSettings();
    Refresh();
}

// ---------------------------------------------------------------------------
// Background bitmap

int CShellFileListCtrl::SetBackgroundBitmap(HBITMAP hBitmap)
{
    m_bitmap.DeleteObject();
    m_palette.DeleteObject();
    m_nBitmapWidth = m_nBitmapHeight = 0;
    if (!hBitmap) {
        if (GetSafeHwnd())
            ModifyStyle(LVS_OWNERDRAWFIXED, 0);
        Invalidate();
        return 0;
    }
    if (GetSafeHwnd())
        ModifyStyle(0, LVS_OWNERDRAWFIXED);
    m_bitmap.Attach(hBitmap);
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof bm, &bm);
    m_nBitmapWidth = bm.bmWidth;
    m_nBitmapHeight = bm.bmHeight;

    DIBSECTION ds = {};
    int colours = 0;
    if (::GetObjectA(hBitmap, sizeof ds, &ds) == sizeof ds)
        colours = ds.dsBmih.biClrUsed ? static_cast<int>(ds.dsBmih.biClrUsed)
                                      : (ds.dsBmih.biBitCount <= 8 ? 1 << ds.dsBmih.biBitCount : 0);
    if (colours > 0 && colours <= 256) {
        RGBQUAD table[256];
        HDC mem = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(mem, hBitmap);
        colours = static_cast<int>(::GetDIBColorTable(mem, 0, static_cast<UINT>(colours), table));
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(colours);
        for (int i = 0; i < colours; i++)
            lp->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
        if (colours > 0)
            m_palette.CreatePalette(lp);
    } else {
        HDC screen = ::GetDC(nullptr);
        m_palette.CreateHalftonePalette(screen);
        ::ReleaseDC(nullptr, screen);
    }
    Invalidate();
    return 1;
}

namespace {

void TileBitmap(HDC dc, HBITMAP bitmap, int width, int height, const CRect& area, CPoint origin)
{
    if (width <= 0 || height <= 0)
        return;
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    int startX = origin.x + ((area.left - origin.x) / width) * width;
    int startY = origin.y + ((area.top - origin.y) / height) * height;
    if (startX > area.left)
        startX -= width;
    if (startY > area.top)
        startY -= height;
    for (int y = startY; y < area.bottom; y += height)
        for (int x = startX; x < area.right; x += width)
            ::BitBlt(dc, x, y, width, height, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

}  // namespace

BOOL CShellFileListCtrl::OnEraseBkgnd(CDC* pDC)
{
    if (!m_bitmap.GetSafeHandle())
        return static_cast<BOOL>(Default());
    HDC dc = pDC->GetSafeHdc();
    HPALETTE oldPal = nullptr;
    if (m_palette.GetSafeHandle() && (::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        oldPal = ::SelectPalette(dc, static_cast<HPALETTE>(m_palette.GetSafeHandle()), FALSE);
        ::RealizePalette(dc);
    }
    CRect client;
    GetClientRect(&client);
    TileBitmap(dc, static_cast<HBITMAP>(m_bitmap.GetSafeHandle()), m_nBitmapWidth, m_nBitmapHeight, client,
               CPoint(0, 0));
    if (oldPal)
        ::SelectPalette(dc, oldPal, FALSE);
    return TRUE;
}

void CShellFileListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!m_bitmap.GetSafeHandle()) {
        CUIODListCtrl::DrawItem(dis);
        return;
    }
    const int item = static_cast<int>(dis->itemID);
    if (item < 0)
        return;
    HDC dc = dis->hDC;
    const UINT state = GetItemState(item, static_cast<UINT>(-1));
    const bool focus = ::GetFocus() == GetSafeHwnd();
    const bool highlighted =
        (state & LVIS_DROPHILITED) || ((state & LVIS_SELECTED) && (focus || (GetStyle() & LVS_SHOWSELALWAYS)));
    SIZE blank = {};
    ::GetTextExtentPoint32A(dc, " ", 1, &blank);
    const int margin = blank.cx * 2;

    CRect bounds, label, client;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    GetItemRect(item, &label, LVIR_LABEL);
    GetClientRect(&client);
    CString name = GetItemText(item, 0);
    CRect highlight = label;
    if (m_nHighlight == 0) {
        SIZE extent = {};
        ::GetTextExtentPoint32A(dc, name, name.GetLength(), &extent);
        if (extent.cx + margin < highlight.Width())
            highlight.right = highlight.left + extent.cx + margin;
    } else {
        highlight.right = m_nHighlight == 1 ? bounds.right : client.right;
    }

    // The band of the row shows the bitmap as the background does.
    CRect band(bounds.left, bounds.top, client.right, bounds.bottom);
    if (item == GetItemCount() - 1)
        band.bottom = client.bottom;
    CRect first;
    GetItemRect(0, &first, LVIR_BOUNDS);
    HPALETTE oldPal = nullptr;
    if (m_palette.GetSafeHandle() && (::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        oldPal = ::SelectPalette(dc, static_cast<HPALETTE>(m_palette.GetSafeHandle()), FALSE);
        ::RealizePalette(dc);
    }
    int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
    TileBitmap(dc, static_cast<HBITMAP>(m_bitmap.GetSafeHandle()), m_nBitmapWidth, m_nBitmapHeight, band,
               CPoint(first.left, first.top));
    ::RestoreDC(dc, saved);

    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldText;
    if (highlighted) {
        ::FillRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
        oldText = ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        CUIListCtrlData* data = GetListCtrlData(item);
        oldText = ::SetTextColor(dc, data ? data->GetTextColor(0) : ::GetSysColor(COLOR_WINDOWTEXT));
    }

    // Icons and the first column's label, clipped to the first column.
    saved = ::SaveDC(dc);
    CRect col0(bounds.left, bounds.top, bounds.left + GetColumnWidth(0), bounds.bottom);
    ::IntersectClipRect(dc, col0.left, col0.top, col0.right, col0.bottom);
    CRect icon;
    GetItemRect(item, &icon, LVIR_ICON);
    if (HIMAGELIST states = ListView_GetImageList(GetSafeHwnd(), LVSIL_STATE)) {
        const int stateImage = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1;
        if (stateImage >= 0)
            ImageList_Draw(states, stateImage, dc, bounds.left, bounds.top, ILD_TRANSPARENT);
    }
    LVITEMA lvi = {};
    lvi.mask = LVIF_IMAGE | LVIF_STATE;
    lvi.iItem = item;
    lvi.stateMask = LVIS_OVERLAYMASK;
    GetItem(&lvi);
    if (HIMAGELIST smalls = ListView_GetImageList(GetSafeHwnd(), LVSIL_SMALL)) {
        UINT style = ILD_TRANSPARENT | (lvi.state & LVIS_OVERLAYMASK);
        if (highlighted)
            style |= ILD_BLEND50;
        ImageList_Draw(smalls, lvi.iImage, dc, icon.left, icon.top, style);
    }
    CRect text(label.left + margin / 2, label.top, label.right - margin, label.bottom);
    ::DrawTextA(dc, name, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP);
    ::RestoreDC(dc, saved);

    if (highlighted && m_nHighlight == 0) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    }
    const int columns = GetColumnCount();
    int left = bounds.left + GetColumnWidth(0);
    for (int col = 1; col < columns; col++) {
        const int width = GetColumnWidth(col);
        LVCOLUMNA lvc = {};
        lvc.mask = LVCF_FMT;
        GetColumn(col, &lvc);
        UINT align = DT_LEFT;
        if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
            align = DT_RIGHT;
        else if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
            align = DT_CENTER;
        CRect cell(left + margin, bounds.top, left + width - margin, bounds.bottom);
        CString cellText = GetItemText(item, col);
        ::DrawTextA(dc, cellText, -1, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += width;
    }
    if ((state & LVIS_FOCUSED) && focus)
        ::DrawFocusRect(dc, &highlight);
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
    if (oldPal)
        ::SelectPalette(dc, oldPal, FALSE);
}

BOOL CShellFileListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (m_bitmap.GetSafeHandle() && hdr && (hdr->code == HDN_ITEMCHANGINGA || hdr->code == HDN_ITEMCHANGINGW)) {
        // The columns right of the pointer move: their tiles must be drawn again.
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        CRect client;
        GetClientRect(&client);
        client.left = pt.x;
        InvalidateRect(&client);
    }
    return CUIODListCtrl::OnNotify(wParam, lParam, pResult);
}

BOOL CShellFileListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The records go all at once (FreeItems): a notification for each of a
    // folder's thousands of items, each on its way through the parent, would
    // only slow the refill.
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (message == WM_NOTIFY && hdr && hdr->hwndFrom == GetSafeHwnd() && hdr->code == LVN_DELETEALLITEMS) {
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CUIODListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CShellFileListCtrl::OnQueryNewPalette()
{
    if (!m_palette.GetSafeHandle())
        return FALSE;
    HDC dc = ::GetDC(GetSafeHwnd());
    HPALETTE old = ::SelectPalette(dc, static_cast<HPALETTE>(m_palette.GetSafeHandle()), FALSE);
    const UINT changed = ::RealizePalette(dc);
    ::SelectPalette(dc, old, FALSE);
    ::ReleaseDC(GetSafeHwnd(), dc);
    if (changed)
        Invalidate();
    return TRUE;
}

void CShellFileListCtrl::OnPaletteChanged(CWnd* pFocusWnd)
{
    if (pFocusWnd != this)
        OnQueryNewPalette();
}
