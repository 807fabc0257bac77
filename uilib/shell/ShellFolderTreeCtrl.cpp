#include "shell/ShellFolderTreeCtrl.h"

#include "CodePages.h"
#include "app/AnsiNames.h"
#include "app/UIApp.h"
#include "dragdrop/ClipboardFormats.h"
#include "shell/ShellItemGuard.h"

#include <cstdio>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CShellFolderTreeCtrl, CShellTreeCtrl)

BEGIN_MESSAGE_MAP(CShellFolderTreeCtrl, CShellTreeCtrl)
    ON_MESSAGE(WM_SHELLTREE_GOTOPATH, OnGoToPath)
    ON_MESSAGE(WM_SHELLTREE_SELECTPIDL, OnSelectPidl)
    ON_MESSAGE(WM_SHELLTREE_DRIVECHANGED, OnDriveChanged)
    ON_MESSAGE(WM_SHELLTREE_AFTERFILL, OnAfterFill)
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDA, OnSelChangedNotify)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, OnSelChangedNotify)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
END_MESSAGE_MAP()

namespace {

// What a watcher thread is started with; the thread keeps its own copy. It
// shares nothing with the tree but these co-owned records: a watcher stuck
// on a drive that does not answer may outlive the tree.
struct TreeWatcherStart {
    std::shared_ptr<CWatcherRun> run;
    std::shared_ptr<ShellTreeWatchState> state;
    char path[MAX_PATH];
};

// Whether Wine maps the drive's root to the Unix root: watching it would
// watch the whole machine.
bool IsUnixRoot(LPCSTR root)
{
    typedef char*(CDECL * UnixName)(LPCWSTR);
    static const auto unixName =
        reinterpret_cast<UnixName>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return false;
    WCHAR wide[MAX_PATH] = {};
    ::MultiByteToWideChar(CP_ACP, 0, root, -1, wide, MAX_PATH);
    char* name = unixName(wide);
    if (!name)
        return false;
    const bool unixRoot = std::strcmp(name, "/") == 0;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unixRoot;
}

UINT WatcherProc(LPVOID pParam)
{
    auto* start = static_cast<TreeWatcherStart*>(pParam);
    const TreeWatcherStart mine = *start;
    delete start;
    HANDLE change = g_pfnOpenChangeNotification(mine.path, TRUE, FILE_NOTIFY_CHANGE_DIR_NAME);
    mine.run->Armed();
    HANDLE waits[2] = {mine.run->StopEvent(), change};
    // A drive that cannot be watched ends its watcher; one whose opening
    // took so long that the tree stopped meanwhile ends too.
    while (change != INVALID_HANDLE_VALUE) {
        const DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, 5000);
        if (which == WAIT_OBJECT_0 + 1) {
            ::FindNextChangeNotification(change);
            // A change that follows the tree's own work is swallowed once,
            // which arms the reporting again.
            BYTE expected = 0;
            if (mine.state->bNotifyOnChange.compare_exchange_strong(expected, 1))
                continue;
            // A program writing many folders anywhere on the drive would
            // keep the window refreshing the whole tree, its timers starved:
            // the changes that come meanwhile wait in the handle and ask for
            // one refresh once it is the tree's turn.
            if (mine.state->pacer.WaitTurn(waits, 1) != WAIT_TIMEOUT)
                break;
            mine.state->pacer.Asked();
            ::PostMessageA(mine.state->hTree, WM_SHELLTREE_DRIVECHANGED, 0, 0);
        } else if (which != WAIT_TIMEOUT) {
            break;
        }
    }
    if (change != INVALID_HANDLE_VALUE)
        ::FindCloseChangeNotification(change);
    mine.run->Ended();
    return change != INVALID_HANDLE_VALUE ? 0 : 1;
}

// Holds a list from the shell allocator.
class OwnedPidl {
public:
    OwnedPidl(CPidlManager& pidls, LPITEMIDLIST pidl = nullptr) : pidls_(pidls), pidl_(pidl) {}
    ~OwnedPidl() { pidls_.FreePidl(pidl_); }
    OwnedPidl(const OwnedPidl&) = delete;
    OwnedPidl& operator=(const OwnedPidl&) = delete;
    LPITEMIDLIST get() const { return pidl_; }
    LPITEMIDLIST* out() { return &pidl_; }
    void reset(LPITEMIDLIST pidl)
    {
        pidls_.FreePidl(pidl_);
        pidl_ = pidl;
    }

private:
    CPidlManager& pidls_;
    LPITEMIDLIST pidl_;
};

}  // namespace

CShellFolderTreeCtrl::CShellFolderTreeCtrl() = default;

CShellFolderTreeCtrl::~CShellFolderTreeCtrl()
{
    StopWatchers();
}

void CShellFolderTreeCtrl::InitTree()
{
    ModifyStyle(0, TVS_EDITLABELS);
    CShellTreeCtrl::InitTree();
}

void CShellFolderTreeCtrl::OnDestroy()
{
    StopWatchers();
    CShellTreeCtrl::OnDestroy();
}

void CShellFolderTreeCtrl::OnSetFocus(CWnd* pOldWnd)
{
    if (CUIApp* app = UIGetApp())
        app->SetFocusedPane(this);
    CShellTreeCtrl::OnSetFocus(pOldWnd);
}

LRESULT CShellFolderTreeCtrl::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    HWND parent = ::GetParent(m_hWnd);
    return parent ? ::SendMessageA(parent, WM_SETMESSAGESTRING, wParam, lParam) : 0;
}

// ---------------------------------------------------------------------------
// Finding and opening folders

HTREEITEM CShellFolderTreeCtrl::FindChildByPidl(HTREEITEM hItem, LPCITEMIDLIST pidl)
{
    // Only the branch leading to the folder is searched, one level at a
    // time, each child compared by its own folder on its one item. Comparing
    // whole lists against every open item took seconds below a folder of a
    // few hundred folders, and each level of a path searched it again.
    ShellTreeItem* start = hItem ? GetShellItem(hItem) : nullptr;
    if (!start || !pidl)
        return nullptr;
    const UINT levels = m_pidls.CountItems(pidl);
    UINT level = m_pidls.CountItems(start->pidlAbs);
    if (level >= levels)
        return nullptr;  // nothing below the item can be the folder
    if (level > 0) {
        OwnedPidl head(m_pidls, m_pidls.CopyFirstItems(pidl, level));
        if (!m_pidls.IsEqualPidl(nullptr, head.get(), start->pidlAbs))
            return nullptr;
    }
    HTREEITEM item = hItem;
    while (item && level < levels) {
        OwnedPidl step(m_pidls, m_pidls.CopyItemAt(pidl, ++level));
        HTREEITEM below = nullptr;
        for (HTREEITEM child = GetChildItem(item); child && !below; child = GetNextSiblingItem(child)) {
            ShellTreeItem* record = GetShellItem(child);
            if (record && record->pParentFolder && m_pidls.IsEqualPidl(record->pParentFolder, record->pidlRel, step.get()))
                below = child;
        }
        item = below;
    }
    return item;
}

HTREEITEM CShellFolderTreeCtrl::FindAndExpand(LPCITEMIDLIST pidl)
{
    HTREEITEM item = FindChildByPidl(GetRootItem(), pidl);
    if (item)
        Expand(item, TVE_EXPAND);
    return item;
}

void CShellFolderTreeCtrl::ExpandDrivesFor(LPCITEMIDLIST pidl)
{
    LPITEMIDLIST drives = nullptr;
    if (!pidl || FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)) || !drives)
        return;
    OwnedPidl first(m_pidls, m_pidls.CopyItemAt(pidl, 1));
    if (first.get() && m_pidls.IsEqualPidl(nullptr, first.get(), drives))
        FindAndExpand(drives);
    m_pidls.FreePidl(drives);
}

HTREEITEM CShellFolderTreeCtrl::SelectByPidl(LPCITEMIDLIST pidl, BOOL bSelect)
{
    HTREEITEM item = pidl ? FindChildByPidl(GetRootItem(), pidl) : GetRootItem();
    if (item && bSelect && item != GetSelectedItem())
        SelectItem(item);
    return item;
}

HTREEITEM CShellFolderTreeCtrl::OpenLevels(LPCITEMIDLIST pidl)
{
    HTREEITEM root = GetRootItem();
    ShellTreeItem* rootItem = GetShellItem(root);
    if (!rootItem)
        return nullptr;
    const UINT levels = m_pidls.CountItems(pidl);
    // A tree rooted below the desktop starts at its root's own level.
    const UINT rootLevels = m_pidls.CountItems(rootItem->pidlAbs);
    OwnedPidl prefix(m_pidls);
    if (rootLevels > 0) {
        OwnedPidl head(m_pidls, m_pidls.CopyFirstItems(pidl, rootLevels));
        if (rootLevels > levels || !m_pidls.IsEqualPidl(nullptr, head.get(), rootItem->pidlAbs))
            return nullptr;
        prefix.reset(m_pidls.CopyPidl(rootItem->pidlAbs));
    }
    HTREEITEM found = root;
    for (UINT level = rootLevels + 1; level <= levels; level++) {
        OwnedPidl step(m_pidls, m_pidls.CopyItemAt(pidl, level));
        prefix.reset(m_pidls.Concatenate(prefix.get(), step.get()));
        found = FindAndExpand(prefix.get());
        if (!found)
            return nullptr;
    }
    if (rootLevels == 0 && levels == 0)
        return root;
    return m_pidls.IsEqualPidl(nullptr, prefix.get() ? prefix.get() : m_pidls.GetDesktopPidl(), pidl) ? found : nullptr;
}

LRESULT CShellFolderTreeCtrl::OnGoToPath(WPARAM, LPARAM lParam)
{
    auto text = reinterpret_cast<LPCSTR>(lParam);
    if (!text || !*text)
        return 0;
    OwnedPidl pidl(m_pidls);
    if (FAILED(m_pidls.ParseDisplayName(text, pidl.out(), nullptr)) || !pidl.get())
        return 0;
    const CString path(text);  // the text may live in what a refresh frees
    // A request made while another runs (the tree opening its selection
    // again inside a refresh) refreshes nothing: one refresh per request.
    const bool nested = m_nGoToDepth > 0;
    m_nGoToDepth++;
    SetRedraw(FALSE);
    for (int attempt = 0;; attempt++) {
        if (HTREEITEM item = OpenLevels(pidl.get())) {
            if (item != GetSelectedItem())
                SelectItem(item);
            break;
        }
        if (attempt == 0 && !nested) {
            CUIApp* app = UIGetApp();
            CWnd* tree = app ? app->GetFolderTree() : nullptr;
            if (tree && tree != this)
                app->RefreshFolderTree(TRUE);
            else
                Refresh();
            pidl.reset(nullptr);
            if (FAILED(m_pidls.ParseDisplayName(path, pidl.out(), nullptr)) || !pidl.get())
                break;
            continue;
        }
        if (!nested) {
            CString message;
            message.Format(UITranslate("No path:%s"), static_cast<LPCSTR>(path));
            AfxMessageBox(message, MB_ICONHAND);
        }
        break;
    }
    SetRedraw(TRUE);
    Invalidate();
    m_nGoToDepth--;
    return 1;
}

LRESULT CShellFolderTreeCtrl::OnSelectPidl(WPARAM wParam, LPARAM)
{
    OwnedPidl pidl(m_pidls, reinterpret_cast<LPITEMIDLIST>(wParam));
    ExpandDrivesFor(pidl.get());
    SelectByPidl(pidl.get(), TRUE);
    SetFocus();
    return 1;
}

LRESULT CShellFolderTreeCtrl::OnAfterFill(WPARAM wParam, LPARAM)
{
    HTREEITEM item = wParam == 1 ? GetRootItem() : GetSelectedItem();
    if (!item)
        return 1;
    if (item != GetSelectedItem())
        SelectItem(item);
    else
        Refresh(item, GetItemValue(item));
    return 1;
}

BOOL CShellFolderTreeCtrl::Populate(LPCSTR pszPath, int nCSIDL)
{
    // Armed before the folders are read: a folder made between the reading
    // and a watcher's opening would be in neither. They start with the first
    // fill, not with the window, where asking each drive its type held up
    // the program's first answer.
    if (m_bWatch)
        ArmWatchers();
    return CShellTreeCtrl::Populate(pszPath, nCSIDL);
}

void CShellFolderTreeCtrl::ArmWatchers()
{
    StartWatchers();
    if (m_bArmWaited || !m_nWatchers)
        return;
    // A drive that does not answer is waited for once, this long.
    CWatcherRun::WaitArmed(std::vector<std::shared_ptr<CWatcherRun>>(m_watchers, m_watchers + m_nWatchers),
                           kWatcherArmWait);
    m_bArmWaited = true;
}

BOOL CShellFolderTreeCtrl::PopulateFromPath(LPCSTR pszPath)
{
    return Populate(pszPath, 0);
}

HTREEITEM CShellFolderTreeCtrl::SelectParent(HTREEITEM hItem)
{
    if (!hItem)
        hItem = GetSelectedItem();
    HTREEITEM parent = hItem ? GetParentItem(hItem) : nullptr;
    if (parent)
        SelectItem(parent);
    return parent;
}

int CShellFolderTreeCtrl::DeleteChildren(HTREEITEM hItem)
{
    int count = 0;
    for (HTREEITEM child = GetChildItem(hItem); child;) {
        HTREEITEM next = GetNextSiblingItem(child);
        DeleteItem(child);
        count++;
        child = next;
    }
    return count;
}

HTREEITEM CShellFolderTreeCtrl::FindSiblingByText(HTREEITEM hItem, LPCSTR pszText)
{
    for (HTREEITEM item = hItem; item; item = GetNextSiblingItem(item))
        if (GetItemText(item) == pszText)
            return item;
    return nullptr;
}

BOOL CShellFolderTreeCtrl::GetItemNames(HTREEITEM hItem, CString& name, CString& fileName)
{
    ShellTreeItem* record = GetShellItem(hItem);
    if (!record)
        return FALSE;
    m_pidls.GetDisplayName(record->pidlAbs, name, nullptr, SHGDN_NORMAL);
    m_pidls.GetFileInfoName(record->pidlAbs, fileName);
    return TRUE;
}

CString CShellFolderTreeCtrl::ParsingName(HTREEITEM hItem)
{
    // Never with a "?" for a character the code page lacks: renamed or
    // dropped by that name, a wildcard reaches the folder's siblings.
    CString name;
    LPWSTR wide = nullptr;
    ShellTreeItem* record = GetShellItem(hItem);
    if (record && SUCCEEDED(m_pidls.GetDisplayNameWide(record->pidlAbs, nullptr, SHGDN_FORPARSING, &wide)) && wide)
        ReachableAnsiPath(wide, name);
    ::CoTaskMemFree(wide);
    return name;
}

CString CShellFolderTreeCtrl::GetSelectedPath() const
{
    CString path;
    GetItemPath(path, GetSelectedItem());
    return path;
}

// ---------------------------------------------------------------------------
// Expanding and announcing

LRESULT CShellFolderTreeCtrl::OnExpanding(NMTREEVIEWA* pNMTreeView)
{
    HTREEITEM item = pNMTreeView->itemNew.hItem;
    if (!item || item == GetRootItem())
        return 0;
    DeleteChildren(item);
    ShellTreeItem* record = GetShellItem(item);
    if (!record || !record->pParentFolder)
        return 0;
    IShellFolder* folder = nullptr;
    if (SUCCEEDED(record->pParentFolder->BindToObject(record->pidlRel, nullptr, IID_IShellFolder,
                                                      reinterpret_cast<void**>(&folder))) &&
        folder) {
        if (!PopulateChildren(item, folder) || !GetChildItem(item))
            UpdateChildFlag(item);
        folder->Release();
    }
    return 0;
}

CRefresh* CShellFolderTreeCtrl::CreateRefresh(HTREEITEM hItem, DWORD_PTR dwValue)
{
    if (!GetShellItem(hItem))
        return nullptr;
    return new CRefresh(dwValue, hItem);
}

void CShellFolderTreeCtrl::PostLocation(const ShellTreeItem* pItem)
{
    if (!pItem || !m_hFrameWnd)
        return;
    // A copy: a refresh may free the item's own list before the frame reads it.
    LPITEMIDLIST copy = m_pidls.CopyPidl(pItem->pidlAbs);
    if (copy && !::PostMessageA(m_hFrameWnd, WM_SHELLTREE_LOCATION, reinterpret_cast<WPARAM>(copy), 0))
        m_pidls.FreePidl(copy);
}

LRESULT CShellFolderTreeCtrl::NotifyParentView(LPARAM lHint, CObject* pObject)
{
    if (lHint == UITREE_HINT_SELECTED && pObject && pObject->IsKindOf(RUNTIME_CLASS(CRefresh)))
        PostLocation(reinterpret_cast<const ShellTreeItem*>(static_cast<CRefresh*>(pObject)->m_dwValue));
    return CShellTreeCtrl::NotifyParentView(lHint, pObject);
}

void CShellFolderTreeCtrl::OnSelChangedNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    CShellTreeCtrl::OnSelChanged(pNMHDR, pResult);
    // The status of the folder just selected: the frame's current folder
    // follows a keyboard selection only when the key is let go.
    ShowFolderStatus(reinterpret_cast<NMTREEVIEWA*>(pNMHDR)->itemNew.hItem);
    *pResult = 0;
}

BOOL CShellFolderTreeCtrl::ShowFolderStatus(HTREEITEM hItem)
{
    CUIApp* app = UIGetApp();
    CString path;
    GetItemPath(path, hItem);
    UIPathInfo info = {};
    if (!app || path.IsEmpty() || app->GetPathInfo(path, info) != 0)
        return FALSE;
    // The desktop lists the namespace's own items (the computer, the
    // documents) beside its folder's: the count is of what the list shows.
    if (hItem && hItem == GetRootItem() && m_strRootPath.IsEmpty())
        CountNamespaceItems(info);
    app->ShowListedStatus(info);
    return TRUE;
}

void CShellFolderTreeCtrl::CountNamespaceItems(UIPathInfo& info)
{
    IShellFolder* desktop = m_pidls.GetDesktop();
    IEnumIDList* items = nullptr;
    const DWORD flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | (m_nEnumFlags & SHCONTF_INCLUDEHIDDEN);
    if (!desktop || desktop->EnumObjects(m_hWnd, flags, &items) != S_OK || !items)
        return;
    info.nFolders = info.nFiles = 0;
    for (;;) {
        LPITEMIDLIST pidl = nullptr;
        ULONG fetched = 0;
        if (items->Next(1, &pidl, &fetched) != S_OK || !pidl) {
            m_pidls.FreePidl(pidl);
            break;
        }
        ULONG attributes = SFGAO_FOLDER;
        LPCITEMIDLIST one = pidl;
        if (SUCCEEDED(desktop->GetAttributesOf(1, &one, &attributes)) && (attributes & SFGAO_FOLDER))
            info.nFolders++;
        else
            info.nFiles++;
        m_pidls.FreePidl(pidl);
    }
    items->Release();
}

void CShellFolderTreeCtrl::OnRightClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CPoint client;
    HTREEITEM item = GetItemUnderCursor(&client);
    if (!item)
        return;
    // The menu's commands act on the pane the user is in: a right click
    // takes the tree there, as a left click does.
    if (::GetFocus() != m_hWnd)
        SetFocus();
    SelectItem(item);
    CPoint screen(client);
    ClientToScreen(&screen);
    ShowContextMenu(item, screen.x, screen.y);
}

void CShellFolderTreeCtrl::ShowContextMenu(HTREEITEM hItem, int x, int y)
{
    if (GetPopupMenuId())
        CShellTreeCtrl::ShowContextMenu(hItem, x, y);
}

// ---------------------------------------------------------------------------
// Folder operations through the shell

BOOL CShellFolderTreeCtrl::CanRename(HTREEITEM hItem, LPCWSTR pszNewText)
{
    // "..\x" moved the folder to its grandparent; a separator anywhere moves it.
    if (!IsPlainFileName(pszNewText))
        return FALSE;
    if (RefuseUnless(hItem, SFGAO_CANRENAME))
        return FALSE;
    // Both paths wide: the folder and its new name as they are, whatever
    // the ANSI code page holds (a short form renamed would give the folder
    // that name).
    const std::wstring oldPath = GetItemWidePath(hItem);
    if (oldPath.empty())
        return FALSE;
    // The new name goes beside the old one: replacing the old text inside the
    // whole path also renamed a parent of the same name (C:\Music\Music).
    const size_t slash = oldPath.rfind(L'\\');
    const std::wstring newPath = (slash != std::wstring::npos ? oldPath.substr(0, slash + 1) : std::wstring()) + pszNewText;
    if (RefuseTakenName(oldPath.c_str(), newPath.c_str()))
        return FALSE;
    // The change the rename causes is the tree's own: the watcher swallows
    // it. The byte is cleared first, since the watcher may see the change
    // before the shell returns.
    m_watch->bNotifyOnChange = 0;
    if (RunFileOperationW(FO_RENAME, oldPath, newPath, 0) != 0 ||
        ::GetFileAttributesW(newPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        m_watch->bNotifyOnChange = 1;
        return FALSE;
    }
    // The item now stands for the new folder, and so does every item below
    // it: their lists and folders named the old path.
    ShellTreeItem* record = GetShellItem(hItem);
    LPITEMIDLIST pidl = nullptr;
    if (record && SUCCEEDED(m_pidls.ParseDisplayName(newPath.c_str(), &pidl, nullptr)) && pidl) {
        m_pidls.FreePidl(record->pidlAbs);
        m_pidls.FreePidl(record->pidlRel);
        record->pidlAbs = pidl;
        record->pidlRel = m_pidls.CopyLastItem(pidl);
        RebaseChildren(hItem);
    }
    return TRUE;
}

void CShellFolderTreeCtrl::RebaseChildren(HTREEITEM hItem)
{
    ShellTreeItem* record = GetShellItem(hItem);
    if (!record)
        return;
    IShellFolder* folder = m_pidls.BindToFolder(record->pidlAbs);
    for (HTREEITEM child = GetChildItem(hItem); child; child = GetNextSiblingItem(child)) {
        ShellTreeItem* inner = GetShellItem(child);
        if (!inner)
            continue;
        // A child keeps its own item ID: only the way to it changed.
        LPITEMIDLIST abs = m_pidls.Concatenate(record->pidlAbs, inner->pidlRel);
        if (abs) {
            m_pidls.FreePidl(inner->pidlAbs);
            inner->pidlAbs = abs;
        }
        if (folder) {
            folder->AddRef();
            if (inner->pParentFolder)
                inner->pParentFolder->Release();
            inner->pParentFolder = folder;
        }
        RebaseChildren(child);
    }
    if (folder)
        folder->Release();
}

BOOL CShellFolderTreeCtrl::MoveFolder(HTREEITEM hSource, HTREEITEM hTarget)
{
    if (RefuseUnless(hSource, SFGAO_CANMOVE))
        return FALSE;
    // The target must be a folder of the file system: a move "into" the
    // computer or the desktop's namespace names no place on disk.
    // Both wide: a folder moved by its short form would keep that as its name.
    const std::wstring from = GetItemWidePath(hSource), to = GetItemWidePath(hTarget);
    const DWORD target = to.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(to.c_str());
    if (from.empty() || target == INVALID_FILE_ATTRIBUTES || !(target & FILE_ATTRIBUTE_DIRECTORY) ||
        IsSamePath(from.c_str(), to.c_str()) || IsPathBelow(to.c_str(), from.c_str())) {
        ShowActionRefused(SFGAO_CANMOVE, CString(from.c_str()));
        return FALSE;
    }
    // Done only when the folder left its place: the tree takes its item away then.
    return RunFileOperationW(FO_MOVE, from, to, 0) == 0 && ::GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES;
}

BOOL CShellFolderTreeCtrl::CopyBranch(HTREEITEM hItem, HTREEITEM hNewParent)
{
    return MoveFolder(hItem, hNewParent);
}

void CShellFolderTreeCtrl::OnDeleteRequest(HTREEITEM hItem)
{
    DeleteFolderItem(hItem);
}

BOOL CShellFolderTreeCtrl::ExecuteVerb(HTREEITEM hItem, LPCSTR pszVerb)
{
    ShellTreeItem* record = GetShellItem(hItem);
    if (!record)
        return FALSE;
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_INVOKEIDLIST;
    info.hwnd = m_hWnd;
    info.lpIDList = record->pidlAbs;
    info.lpVerb = pszVerb;
    info.nShow = SW_SHOW;
    return ::ShellExecuteExA(&info);
}

void CShellFolderTreeCtrl::ShowProperties(HTREEITEM hItem)
{
    ExecuteVerb(hItem, "properties");
}

void CShellFolderTreeCtrl::OnTreeCommand(HTREEITEM hItem)
{
    SelectParent(hItem);
}

int CShellFolderTreeCtrl::FileOperation(LPCSTR pszTarget, int nOperation)
{
    HTREEITEM item = GetSelectedItem();
    // Wide: the folder copied by its short form would be named so.
    const std::wstring path = GetItemWidePath(item);
    CUIApp* app = UIGetApp();
    if (!item || path.empty() || !app)
        return -1;
    switch (nOperation) {
    case UI_TRANSFER_CUT:
    case UI_TRANSFER_COPY: {
        // What may not be moved is not cut: the paste would move it.
        if (RefuseUnless(item, nOperation == UI_TRANSFER_CUT ? SFGAO_CANMOVE : SFGAO_CANCOPY))
            return -1;
        return app->SetTransferList(nOperation, std::vector<std::wstring>{path}) ? 0 : -1;
    }
    case 7:
    case 8: {
        if (!pszTarget || !*pszTarget)
            return -1;
        const bool move = nOperation == 8;
        if (RefuseUnless(item, move ? SFGAO_CANMOVE : SFGAO_CANCOPY))
            return -1;
        // The folder lands inside the target under its own name (the target
        // alone merged the folder's contents into it), by the copy options.
        ShellTransfer transfer;
        const int count = PlanShellTransfer({path}, WideFromAnsi(pszTarget).c_str(), move, transfer);
        if (count < 0)
            return -1;
        if (count > 0 &&
            app->ShellFileOperationW(transfer.from.c_str(), transfer.to.c_str(), move ? FO_MOVE : FO_COPY, TRUE) != 0)
            return -1;
        SetFocus();
        return 0;
    }
    default:
        // Paste goes to the file list's folder; nothing here was done.
        return -1;
    }
}

// ---------------------------------------------------------------------------
// Drag and drop

// The folder under the pointer is the shell's drop target: the drop does
// what a drop on that folder in the shell does.
LRESULT CShellFolderTreeCtrl::OnDragEnterData(CDD_OleDropTargetInfo* pInfo)
{
    ShellTreeItem* record = GetShellItem(pInfo->m_hTreeItem);
    return record && m_dropHelper.DragEnter(pInfo, record->pParentFolder, record->pidlRel);
}

LRESULT CShellFolderTreeCtrl::OnDragOverData(CDD_OleDropTargetInfo* pInfo)
{
    if (!pInfo->m_pDataObject)
        return CShellTreeCtrl::OnDragOverData(pInfo);  // the tree's own drag
    pInfo->m_dropEffect = DROPEFFECT_NONE;
    ShellTreeItem* record = GetShellItem(pInfo->m_hTreeItem);
    return record && m_dropHelper.DragOver(pInfo, record->pParentFolder, record->pidlRel);
}

LRESULT CShellFolderTreeCtrl::OnDropData(CDD_OleDropTargetInfo* pInfo)
{
    // The tree's own drag moves the folder (CopyBranch is MoveFolder here).
    if (!pInfo->m_pDataObject)
        return CShellTreeCtrl::OnDropData(pInfo);
    ShellTreeItem* record = GetShellItem(pInfo->m_hTreeItem);
    return record && m_dropHelper.Drop(pInfo, record->pParentFolder, record->pidlRel);
}

LRESULT CShellFolderTreeCtrl::OnDragLeaveData(CDD_OleDropTargetInfo* pInfo)
{
    ShellTreeItem* record = GetShellItem(pInfo->m_hTreeItem);
    return record && m_dropHelper.DragLeave(pInfo, record->pParentFolder, record->pidlRel);
}

DROPEFFECT CShellFolderTreeCtrl::OnBeginDragData(NMTREEVIEWA* pNMTreeView, COleDataSource* pDataSource)
{
    HTREEITEM item = pNMTreeView ? pNMTreeView->itemNew.hItem : nullptr;
    ShellTreeItem* record = GetShellItem(item);
    if (!item || item == GetRootItem() || !record || !pDataSource)
        return DROPEFFECT_NONE;
    CClipboardFormats& formats = CClipboardFormats::Instance();
    HTREEITEM parent = GetParentItem(item);
    ShellTreeItem* parentRecord = GetShellItem(parent);
    CCF_ShellIDList lists;
    lists.Add(m_pidls.IsDesktopFolder(record->pParentFolder) || !parentRecord ? m_pidls.GetDesktopPidl()
                                                                               : parentRecord->pidlAbs);
    lists.Add(record->pidlRel);
    const CString name = ParsingName(item);
    // The file list by the folder's own name: a short form would be the
    // name of the copy a drop makes.
    LPWSTR wide = nullptr;
    std::wstring wideName;
    if (SUCCEEDED(m_pidls.GetDisplayNameWide(record->pidlAbs, nullptr, SHGDN_FORPARSING, &wide)) && wide)
        wideName = wide;
    ::CoTaskMemFree(wide);
    CCF_HDROP drop;
    drop.AddFile(wideName.c_str());
    drop.SetDropPoint(pNMTreeView->ptDrag, FALSE);
    CCF_String text(name + "\r\n");
    formats.CacheObject(pDataSource, &text, CClipboardFormats::kText);
    formats.CacheObject(pDataSource, &drop, CClipboardFormats::kHDrop);
    formats.CacheObject(pDataSource, &lists, CClipboardFormats::kShellIdList);
    const CPidlAttributeRequest request = {record->pParentFolder, record->pidlRel};
    return m_pidls.GetAttributes(request);
}

// ---------------------------------------------------------------------------
// Watchers

void CShellFolderTreeCtrl::StartWatchers()
{
    if (m_nWatchers)
        return;
    char drives[MAX_PATH] = {};
    const DWORD length = ::GetLogicalDriveStringsA(sizeof drives, drives);
    if (length == 0 || length > sizeof drives)
        return;
    for (const char* root = drives; *root; root += std::strlen(root) + 1) {
        const UINT type = ::GetDriveTypeA(root);
        if ((type == DRIVE_FIXED || type == DRIVE_REMOTE || type == DRIVE_RAMDISK) && !IsUnixRoot(root))
            StartWatcher(root);
    }
}

BOOL CShellFolderTreeCtrl::StartWatcher(LPCSTR pszPath)
{
    if (m_nWatchers >= kMaxWatchers || !pszPath || !m_hWnd)
        return FALSE;
    m_watch->hTree = m_hWnd;
    auto run = std::make_shared<CWatcherRun>();
    auto* start = new TreeWatcherStart{run, m_watch, {}};
    lstrcpynA(start->path, pszPath, sizeof start->path);
    if (!run->Start(WatcherProc, start)) {
        delete start;
        return FALSE;
    }
    m_watchers[m_nWatchers++] = run;
    return TRUE;
}

int CShellFolderTreeCtrl::StopWatchers()
{
    if (!m_nWatchers)
        return 0;
    // All together, for one bound: a watcher that stays stuck after it (on
    // a drive that does not answer) is left behind, and never hangs the exit.
    CWatcherRun::StopAll(std::vector<std::shared_ptr<CWatcherRun>>(m_watchers, m_watchers + m_nWatchers),
                         m_dwStopWait);
    for (int i = 0; i < m_nWatchers; i++)
        m_watchers[i].reset();
    const int stopped = m_nWatchers;
    m_nWatchers = 0;
    m_bArmWaited = false;
    return stopped;
}

void CShellFolderTreeCtrl::EnableWatchers(BOOL bOn)
{
    m_bWatch = bOn != FALSE;
    if (!bOn)
        StopWatchers();
    else if (GetRootItem())
        ArmWatchers();  // filled already: no fill to come arms them
}

LRESULT CShellFolderTreeCtrl::OnDriveChanged(WPARAM, LPARAM)
{
    // A change from now on, during the refresh too, asks for the next one.
    const DWORD began = ::GetTickCount();
    m_watch->pacer.Began();
    if (!m_watch->bNotifyOnChange) {
        m_watch->pacer.Ended(began);
        return 1;
    }
    RefreshTree();
    m_watch->pacer.Ended(began);
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::SendMessageA(parent, WM_UITREE_UPDATEHINT, static_cast<WPARAM>(UITREE_HINT_WATCHED),
                       reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_strRootPath)));
    return 1;
}

void CShellFolderTreeCtrl::RefreshTree()
{
    HTREEITEM root = GetRootItem();
    // A tree opened on a folder has no drives to spare: its whole expanded
    // part is refreshed from the root.
    if (!m_strRootPath.IsEmpty()) {
        RefreshChildren(root);
        return;
    }
    std::vector<HTREEITEM> visible;
    for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item))
        if (item != root && GetParentItem(item) != root)
            visible.push_back(item);
    // Refreshing one item may delete others of the list: each is checked
    // to be still in the tree before it is refreshed.
    for (HTREEITEM item : visible) {
        bool present = false;
        for (HTREEITEM v = GetFirstVisibleItem(); v && !present; v = GetNextVisibleItem(v))
            present = v == item;
        if (present && !IsFloppyItem(item))
            RefreshChildren(item);
    }
}

void CShellFolderTreeCtrl::Refresh()
{
    m_watch->bNotifyOnChange = 0;
    CShellTreeCtrl::RefreshTree();
    m_watch->bNotifyOnChange = 1;
}
