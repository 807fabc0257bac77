// The shell file list: its creation and set-up, the folder it lists, and
// its refresh. The rest lives beside it by concern: ShellFileListFill.cpp
// (the walk of the folder and the rows' records), ShellFileListPattern.cpp,
// ShellFileListDisplay.cpp (what a row shows), ShellFileListSort.cpp,
// ShellFileListColumns.cpp, ShellFileListBackground.cpp,
// ShellFileListActions.cpp (what the user does) and ShellFileListWatcher.cpp.
#include "shelllist/ShellFileListCtrl.h"

#include "app/UIApp.h"

#include <string>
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

std::string CShellFileListCtrl::UpperKey(LPCSTR text)
{
    std::string key(text ? text : "");
    ::CharUpperBuffA(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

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
}

void CShellFileListCtrl::UseSystemImages()
{
    // Taken at the first fill, not when the window is made, as the folder
    // tree and the address box take theirs: the system's list is built on
    // its first use, a quarter of a second of start-up under Wine, and an
    // empty list shows no icon.
    if (!m_bSystemImages)
        m_bSystemImages = SetSystemImageLists() != FALSE;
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

void CShellFileListCtrl::NotImplemented(LPCSTR)
{
    AfxMessageBox(UITranslate("Needs to be implemented"), MB_ICONINFORMATION);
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

IShellFolder* CShellFileListCtrl::ParentFolder()
{
    if (m_bBindParent) {
        m_bBindParent = false;
        CPidl parentList, last;
        CPidl(m_pidls.CopyPidl(m_pidlAbs)).SplitParent(parentList, last);
        m_pParentFolder = m_pidls.BindToFolder(parentList);
    }
    return m_pParentFolder;
}

void CShellFileListCtrl::ReleaseFolder()
{
    m_bBindParent = false;
    ReleaseInterface(m_pParentFolder);
    ReleaseInterface(m_pFolder);
    m_pParentFolder = m_pFolder = nullptr;
    m_pidls.FreePidl(m_pidlRel);
    m_pidls.FreePidl(m_pidlAbs);
    m_pidlRel = m_pidlAbs = nullptr;
    m_strFolderPath.Empty();
    m_folderWidePath.clear();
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
    ShellFolderRecord record = {nullptr, m_pidls.CopyLastItem(pidl), pidl};
    BOOL done = SetFolder(&record, folder, bCallbackMode);
    folder->Release();
    // The folder that holds it is bound when a drag first asks for it
    // (ParentFolder): a third of a millisecond of every fill, for drops only.
    m_bBindParent = done && m_pFolder == folder && CPidlManager::CountItems(m_pidlAbs) > 1;
    m_pidls.FreePidl(record.pidlRel);
    m_pidls.FreePidl(pidl);
    return done;
}

BOOL CShellFileListCtrl::SetFolder(const ShellFolderRecord* pRecord, IShellFolder* pFolder, BOOL bCallbackMode)
{
    // Any folder shown ends Find's results.
    m_bResults = FALSE;
    m_bCallbackMode = bCallbackMode ? TRUE : FALSE;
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
    char path[MAX_PATH] = "";
    if (m_pidlAbs && ::SHGetPathFromIDListA(m_pidlAbs, path))
        m_strFolderPath = path;
    WCHAR widePath[MAX_PATH] = L"";
    if (m_pidlAbs && ::SHGetPathFromIDListW(m_pidlAbs, widePath))
        m_folderWidePath = widePath;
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
    // A folder of no file-system path (the computer) is not read again.
    if (GetFolderWidePath().empty() || !m_pFolder)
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
