#include "shell/ShellTreeCtrl.h"

#include "app/AnsiNames.h"
#include "app/UIApp.h"
#include "shell/ShellItemGuard.h"

#include <cstring>
#include <set>
#include <vector>

IMPLEMENT_DYNAMIC(CShellTreeCtrl, CUITreeCtrl)

BEGIN_MESSAGE_MAP(CShellTreeCtrl, CUITreeCtrl)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChangeMsg)
    ON_MESSAGE(WM_UITREE_DELETE, OnDeleteMsg)
    ON_NOTIFY_REFLECT(TVN_GETDISPINFOA, OnGetDispInfo)
    ON_NOTIFY_REFLECT(TVN_GETDISPINFOW, OnGetDispInfo)
END_MESSAGE_MAP()

namespace {

// Releases a COM pointer when it goes out of scope.
template <class T>
class Held {
public:
    explicit Held(T* p = nullptr) : p_(p) {}
    ~Held()
    {
        if (p_)
            p_->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* get() const { return p_; }
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_;
};

// The shell's order of two items of one folder: the low 16 bits of
// CompareIDs as a signed number.
int ShellOrder(IShellFolder* folder, LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    const HRESULT hr = folder->CompareIDs(0, a, b);
    if (FAILED(hr))
        return 0;
    return static_cast<short>(HRESULT_CODE(hr));
}

struct PidlSetEntry {
    LPCITEMIDLIST pidl;  // not owned
    IShellFolder* folder;
    HTREEITEM item;
};

struct PidlSetOrder {
    bool operator()(const PidlSetEntry& a, const PidlSetEntry& b) const { return ShellOrder(a.folder, a.pidl, b.pidl) < 0; }
};

}  // namespace

std::vector<char> ShellNameList(LPCSTR pszName)
{
    const size_t length = pszName ? std::strlen(pszName) : 0;
    std::vector<char> list(length + 2, '\0');
    if (length)
        std::memcpy(list.data(), pszName, length);
    return list;
}

CShellTreeCtrl::CShellTreeCtrl() : CUITreeCtrl(TRUE)
{
    ::SHGetMalloc(&m_pMalloc);
}

CShellTreeCtrl::~CShellTreeCtrl()
{
    if (m_pMalloc)
        m_pMalloc->Release();
}

BOOL CShellTreeCtrl::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    return CUITreeCtrl::PreCreateWindow(cs);
}

void CShellTreeCtrl::InitTree()
{
    CUITreeCtrl::InitTree();
    m_settings.Load();
    m_bTreeInitialised = true;
}

void CShellTreeCtrl::UseSystemImages()
{
    // Taken at the first fill, not when the window is made: the system's list
    // is built on its first use, a quarter of a second of start-up under
    // Wine, and the empty tree shows no icon. The tree's own list, of the same
    // icon size, gives the rows their height until then.
    SHFILEINFOA info = {};
    m_hSystemImages = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (m_hSystemImages)
        SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_hSystemImages));
}

void CShellTreeCtrl::OnDestroy()
{
    // The system's image list is shared: the tree must not destroy it.
    if (m_hSystemImages)
        SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    CUITreeCtrl::OnDestroy();
}

ShellTreeItem* CShellTreeCtrl::NewShellItem()
{
    if (!m_pMalloc)
        return nullptr;
    auto* item = static_cast<ShellTreeItem*>(m_pMalloc->Alloc(sizeof(ShellTreeItem)));
    if (item)
        std::memset(item, 0, sizeof *item);
    return item;
}

void CShellTreeCtrl::FreeShellItem(ShellTreeItem* pItem)
{
    if (!pItem)
        return;
    if (pItem->pParentFolder)
        pItem->pParentFolder->Release();
    m_pidls.FreePidl(pItem->pidlRel);
    m_pidls.FreePidl(pItem->pidlAbs);
    m_pMalloc->Free(pItem);
}

void CShellTreeCtrl::OnDeleteItemData(DWORD_PTR dwValue)
{
    FreeShellItem(reinterpret_cast<ShellTreeItem*>(dwValue));
}

LPCITEMIDLIST CShellTreeCtrl::GetItemPidl(HTREEITEM hItem) const
{
    ShellTreeItem* item = GetShellItem(hItem);
    return item ? item->pidlAbs : nullptr;
}

std::wstring CShellTreeCtrl::GetItemWidePath(HTREEITEM hItem) const
{
    if (!hItem)
        hItem = GetSelectedItem();
    LPCITEMIDLIST pidl = GetItemPidl(hItem);
    WCHAR buffer[MAX_PATH] = L"";
    if (!pidl || !::SHGetPathFromIDListW(pidl, buffer))
        buffer[0] = 0;
    return buffer;
}

void CShellTreeCtrl::GetItemPath(CString& path, HTREEITEM hItem) const
{
    // The ANSI form of a folder the code page cannot hold would hold "?",
    // a wildcard that reaches its siblings: its short form, or nothing.
    ReachableAnsiPath(GetItemWidePath(hItem).c_str(), path);
}

BOOL CShellTreeCtrl::IsFloppyItem(HTREEITEM hItem) const
{
    CString path;
    GetItemPath(path, hItem);
    if (path.IsEmpty())
        return FALSE;
    const char c = path[0] >= 'a' && path[0] <= 'z' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
    return c == 'A' || c == 'B';
}

int CALLBACK CShellTreeCtrl::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    // The tree sorts by the items' raw data: their records.
    auto* a = reinterpret_cast<CUIListCtrlData*>(lParam1);
    auto* b = reinterpret_cast<CUIListCtrlData*>(lParam2);
    auto* folder = reinterpret_cast<IShellFolder*>(lParamSort);
    if (!a || !b || !folder)
        return 0;
    auto* ia = reinterpret_cast<ShellTreeItem*>(a->GetExtData());
    auto* ib = reinterpret_cast<ShellTreeItem*>(b->GetExtData());
    if (!ia || !ib)
        return 0;
    return ShellOrder(folder, ia->pidlRel, ib->pidlRel);
}

void CShellTreeCtrl::SortChildren(HTREEITEM hItem, IShellFolder* pFolder)
{
    TVSORTCB sort = {};
    sort.hParent = hItem;
    sort.lpfnCompare = CompareItems;
    sort.lParam = reinterpret_cast<LPARAM>(pFolder);
    SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
}

IShellFolder* CShellTreeCtrl::GetItemFolder(HTREEITEM hItem)
{
    ShellTreeItem* item = GetShellItem(hItem);
    if (!item)
        return nullptr;
    IShellFolder* folder = nullptr;
    if (item->pParentFolder)
        item->pParentFolder->BindToObject(item->pidlRel, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
    else if (m_pidls.CountItems(item->pidlAbs) > 0)
        folder = m_pidls.BindToFolder(item->pidlAbs);  // a root below the desktop: its own folder
    if (!folder && m_pidls.GetDesktop()) {
        folder = m_pidls.GetDesktop();
        folder->AddRef();
    }
    return folder;
}

HTREEITEM CShellTreeCtrl::AddFolderItem(HTREEITEM hParent, LPITEMIDLIST pidl, IShellFolder* pFolder)
{
    if (!pidl || !pFolder)
        return nullptr;
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
    LPCITEMIDLIST one = pidl;
    // Every folder is shown, also one answering SFGAO_FOLDER alone (a leaf
    // folder), or going to it would end in "No path:".
    if (FAILED(pFolder->GetAttributesOf(1, &one, &attributes)) || !(attributes & (SFGAO_FOLDER | SFGAO_HASSUBFOLDER)))
        return nullptr;
    // The control keeps its texts wide: a name the ANSI code page cannot
    // hold is given to it as it is, and the ANSI one serves where it can.
    LPWSTR wide = nullptr;
    std::wstring wideName;
    if (SUCCEEDED(m_pidls.GetDisplayNameWide(pidl, pFolder, SHGDN_INFOLDER, &wide)) && wide)
        wideName = wide;
    ::CoTaskMemFree(wide);
    CString name;
    const bool ansiName = AnsiFormOf(wideName.c_str(), name) != FALSE;
    if (!ansiName)
        m_pidls.StrRetToCString(pFolder, pidl, SHGDN_INFOLDER, name);
    ShellTreeItem* parent = GetShellItem(hParent);
    ShellTreeItem* record = NewShellItem();
    if (!record)
        return nullptr;
    record->pidlAbs = m_pidls.Concatenate(parent ? parent->pidlAbs : nullptr, pidl);
    record->pidlRel = pidl;
    record->pParentFolder = pFolder;
    pFolder->AddRef();
    // The icons are asked for when the item is first drawn (OnGetDispInfo):
    // two shell look-ups for each folder made filling a folder of a few
    // hundred folders take seconds, though only a screenful is ever seen.
    HTREEITEM item = InsertItem(hParent, name, reinterpret_cast<DWORD_PTR>(record), TVI_FIRST, I_IMAGECALLBACK,
                                I_IMAGECALLBACK, (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0);
    if (!item) {
        // The list stays the caller's, who frees it.
        record->pidlRel = nullptr;
        FreeShellItem(record);
        return nullptr;
    }
    if (!ansiName && !wideName.empty()) {
        TVITEMW text = {};
        text.mask = TVIF_HANDLE | TVIF_TEXT;
        text.hItem = item;
        text.pszText = const_cast<LPWSTR>(wideName.c_str());
        SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&text));
    }
    if (!IsFloppyItem(item))
        ApplyItemAttributes(item, pFolder, pidl);
    return item;
}

HTREEITEM CShellTreeCtrl::AddChildByPath(HTREEITEM hParent, LPCSTR pszPath)
{
    ShellTreeItem* parent = GetShellItem(hParent);
    LPITEMIDLIST pidl = nullptr;
    if (!parent || FAILED(m_pidls.ParseDisplayName(pszPath, &pidl, nullptr)) || !pidl)
        return nullptr;
    LPITEMIDLIST last = m_pidls.CopyLastItem(pidl);
    m_pidls.FreePidl(pidl);
    Held<IShellFolder> folder(GetItemFolder(hParent));
    HTREEITEM item = folder ? AddFolderItem(hParent, last, folder.get()) : nullptr;
    if (!item)
        m_pidls.FreePidl(last);
    return item;
}

void CShellTreeCtrl::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The image fields lie alike in the ANSI and the wide form.
    TVITEMA& item = reinterpret_cast<NMTVDISPINFOA*>(pNMHDR)->item;
    if (!(item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)))
        return;
    int normal = 0, open = 0;
    if (ShellTreeItem* record = GetShellItem(item.hItem))
        m_pidls.GetIcons(record->pidlAbs, normal, open);
    item.iImage = normal < 0 ? 0 : normal;
    item.iSelectedImage = open < 0 ? 0 : open;
    // Kept by the control: the shell is asked once for each item.
    item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_DI_SETITEM;
}

void CShellTreeCtrl::ApplyItemAttributes(HTREEITEM hItem, IShellFolder* pFolder, LPCITEMIDLIST pidl)
{
    // The compressed bit is asked for too: a folder need not answer more
    // than it was asked, and the colour depends on it.
    SFGAOF attributes = SFGAO_REMOVABLE | SFGAO_LINK | SFGAO_SHARE | SFGAO_READONLY | SFGAO_GHOSTED | SFGAO_COMPRESSED;
    if (!pFolder || FAILED(pFolder->GetAttributesOf(1, &pidl, &attributes)))
        return;
    if ((attributes & SFGAO_COMPRESSED) && ShowCompColor())
        SetItemTextColor(hItem, RGB(0, 0, 255));
    else
        ResetItemTextColor(hItem);
    UINT state = (attributes & SFGAO_GHOSTED) ? TVIS_CUT : 0;
    if (attributes & SFGAO_SHARE)
        state |= INDEXTOOVERLAYMASK(1);
    else if (attributes & SFGAO_LINK)
        state |= INDEXTOOVERLAYMASK(2);
    SetItemState(hItem, state, TVIS_CUT | TVIS_OVERLAYMASK);
}

BOOL CShellTreeCtrl::PopulateChildren(HTREEITEM hItem, IShellFolder* pFolder)
{
    Held<IEnumIDList> list;
    if (!pFolder || pFolder->EnumObjects(nullptr, m_nEnumFlags, list.out()) != S_OK || !list)
        return FALSE;
    for (;;) {
        LPITEMIDLIST pidl = nullptr;
        ULONG fetched = 0;
        const HRESULT hr = list->Next(1, &pidl, &fetched);
        if (hr != S_OK || !pidl) {
            m_pidls.FreePidl(pidl);
            break;
        }
        if (!AddFolderItem(hItem, pidl, pFolder))
            m_pidls.FreePidl(pidl);
    }
    SortChildren(hItem, pFolder);
    return TRUE;
}

void CShellTreeCtrl::UpdateChildFlag(HTREEITEM hItem)
{
    Held<IShellFolder> folder(GetItemFolder(hItem));
    Held<IEnumIDList> list;
    if (!folder || folder->EnumObjects(nullptr, SHCONTF_FOLDERS | (m_nEnumFlags & SHCONTF_INCLUDEHIDDEN), list.out()) != S_OK ||
        !list)
        return;
    if (GetChildItem(hItem))
        return;
    // The button goes only when no sub-folder enumerates: the shell's
    // "has sub-folders" is a guess, an empty enumeration is not.
    LPITEMIDLIST pidl = nullptr;
    ULONG fetched = 0;
    const bool any = list->Next(1, &pidl, &fetched) == S_OK && pidl;
    m_pidls.FreePidl(pidl);
    TVITEMA item = {};
    item.mask = TVIF_HANDLE | TVIF_CHILDREN;
    item.hItem = hItem;
    item.cChildren = any ? 1 : 0;
    SetItem(&item);
}

void CShellTreeCtrl::RefreshChildren(HTREEITEM hItem)
{
    if (!hItem)
        return;
    if (!(GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED)) {
        UpdateChildFlag(hItem);
        return;
    }
    Held<IShellFolder> folder(GetItemFolder(hItem));
    if (!folder)
        return;
    std::set<PidlSetEntry, PidlSetOrder> present;
    for (HTREEITEM child = GetChildItem(hItem); child; child = GetNextSiblingItem(child))
        if (ShellTreeItem* record = GetShellItem(child))
            present.insert({record->pidlRel, folder.get(), child});
    std::vector<LPITEMIDLIST> added;
    Held<IEnumIDList> list;
    if (folder->EnumObjects(nullptr, m_nEnumFlags, list.out()) == S_OK && list) {
        for (;;) {
            LPITEMIDLIST pidl = nullptr;
            ULONG fetched = 0;
            if (list->Next(1, &pidl, &fetched) != S_OK || !pidl) {
                m_pidls.FreePidl(pidl);
                break;
            }
            auto found = present.find({pidl, folder.get(), nullptr});
            if (found != present.end()) {
                ApplyItemAttributes(found->item, folder.get(), pidl);
                present.erase(found);
            } else {
                added.push_back(m_pidls.CopyPidl(pidl));
            }
            m_pidls.FreePidl(pidl);
        }
    }
    // A folder removed while it is selected, or one holding the selected
    // folder: the selection goes up to this folder, which is there still.
    // Left to the control, it went to a sibling, whose files the list then
    // showed.
    HTREEITEM selected = GetSelectedItem();
    for (const PidlSetEntry& gone : present) {
        for (HTREEITEM up = selected; up; up = GetParentItem(up)) {
            if (up == gone.item) {
                SelectItem(hItem);
                selected = hItem;
                break;
            }
        }
        DeleteItem(gone.item);
    }
    present.clear();
    bool any = false;
    for (LPITEMIDLIST pidl : added) {
        if (AddFolderItem(hItem, pidl, folder.get()))
            any = true;
        else
            m_pidls.FreePidl(pidl);
    }
    if (any)
        SortChildren(hItem, folder.get());
    for (HTREEITEM child = GetChildItem(hItem); child; child = GetNextSiblingItem(child)) {
        if (IsFloppyItem(child))
            break;
        RefreshChildren(child);
    }
}

void CShellTreeCtrl::RefreshAll()
{
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    SetRedraw(FALSE);
    RefreshChildren(GetRootItem());
    SetRedraw(TRUE);
    ::SetCursor(old);
}

BOOL CShellTreeCtrl::Populate(LPCSTR pszPath, int nCSIDL)
{
    if (!m_bTreeInitialised)
        InitTree();
    if (!m_hSystemImages)
        UseSystemImages();
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    DeleteAllItems();
    IShellFolder* desktop = m_pidls.GetDesktop();
    LPITEMIDLIST root = nullptr;
    Held<IShellFolder> folder;
    if (nCSIDL) {
        if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, nCSIDL, &root)) && root && desktop)
            desktop->BindToObject(root, nullptr, IID_IShellFolder, reinterpret_cast<void**>(folder.out()));
    } else if (pszPath && *pszPath) {
        if (SUCCEEDED(m_pidls.ParseDisplayName(pszPath, &root, nullptr)) && root) {
            *folder.out() = m_pidls.BindToFolder(root);
            if (folder)
                m_strRootPath = pszPath;
        }
    }
    if (!root)
        ::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &root);
    if (!folder && desktop && m_pidls.CountItems(root) == 0) {
        desktop->AddRef();
        *folder.out() = desktop;
    }
    BOOL result = FALSE;
    if (root && folder) {
        SHFILEINFOA info = {};
        ::SHGetFileInfoA(reinterpret_cast<LPCSTR>(root), 0, &info, sizeof info,
                         SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES);
        int normal = 0, open = 0;
        m_pidls.GetIcons(root, normal, open);
        if (ShellTreeItem* record = NewShellItem()) {
            record->pidlRel = m_pidls.CopyLastItem(root);
            record->pidlAbs = m_pidls.CopyPidl(root);
            HTREEITEM item = InsertItem(TVI_ROOT, info.szDisplayName, reinterpret_cast<DWORD_PTR>(record), TVI_FIRST,
                                        normal < 0 ? 0 : normal, open < 0 ? 0 : open);
            if (item) {
                PopulateChildren(item, folder.get());
                Expand(item, TVE_EXPAND);
                PostMessage(WM_SHELLTREE_AFTERFILL, 0, 0);
                result = TRUE;
            } else {
                FreeShellItem(record);
            }
        }
    }
    m_pidls.FreePidl(root);
    ::SetCursor(old);
    return result;
}

void CShellTreeCtrl::RefreshTree()
{
    CString path;
    GetItemPath(path);
    // The same root again: a tree opened on a folder stays on it.
    const CString root = m_strRootPath;
    Populate(root.IsEmpty() ? nullptr : static_cast<LPCSTR>(root), 0);
    SendMessage(0x83ED, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(path)));
}

BOOL CShellTreeCtrl::OnItemActivated(HTREEITEM hItem)
{
    if (!hItem || hItem == GetRootItem() || GetChildItem(hItem))
        return FALSE;
    AfxMessageBox(GetItemText(hItem), MB_OK);
    return TRUE;
}

LRESULT CShellTreeCtrl::OnSettingChangeMsg(WPARAM, LPARAM lParam)
{
    auto section = reinterpret_cast<LPCSTR>(lParam);
    if (!section)
        return 0;
    if (lstrcmpiA(section, "ShellState") == 0) {
        m_settings.Load();
        RefreshTree();
    }
    return 1;
}

int CShellTreeCtrl::RunFileOperation(UINT func, LPCSTR pszFrom, LPCSTR pszTo, FILEOP_FLAGS flags)
{
    std::vector<char> from = ShellNameList(pszFrom), to = ShellNameList(pszTo);
    SHFILEOPSTRUCTA op = {};
    op.hwnd = m_hWnd;
    op.wFunc = func;
    op.pFrom = from.data();
    op.pTo = pszTo ? to.data() : nullptr;
    op.fFlags = flags;
    CUIApp* app = UIGetApp();
    const int result = app ? app->RunShellOperation(op) : ::SHFileOperationA(&op);
    // A cancelled operation did nothing the tree may show as done.
    return result == 0 && op.fAnyOperationsAborted ? ERROR_CANCELLED : result;
}

int CShellTreeCtrl::RunFileOperationW(UINT func, const std::wstring& from, const std::wstring& to, FILEOP_FLAGS flags)
{
    const std::wstring fromList = from + L'\0', toList = to + L'\0';
    SHFILEOPSTRUCTW op = {};
    op.hwnd = m_hWnd;
    op.wFunc = func;
    op.pFrom = fromList.c_str();
    op.pTo = toList.c_str();
    op.fFlags = flags;
    CUIApp* app = UIGetApp();
    const int result = app ? app->RunShellOperationW(op) : ::SHFileOperationW(&op);
    return result == 0 && op.fAnyOperationsAborted ? ERROR_CANCELLED : result;
}

LRESULT CShellTreeCtrl::OnDeleteMsg(WPARAM, LPARAM)
{
    HTREEITEM item = GetSelectedItem();
    if (!item || SendMessage(TVM_GETEDITCONTROL))
        return 0;
    DeleteFolderItem(item);
    return 1;
}

BOOL CShellTreeCtrl::ItemAllows(HTREEITEM hItem, ULONG ulCapability)
{
    // The tree's root (the desktop, or the folder it was opened on) is the
    // namespace the tree shows, never an item to act on.
    ShellTreeItem* record = GetShellItem(hItem);
    if (!hItem || hItem == GetRootItem() || !record || !record->pParentFolder)
        return FALSE;
    return MayActOnItem(ulCapability, record->pParentFolder, record->pidlRel, GetItemWidePath(hItem).c_str());
}

BOOL CShellTreeCtrl::HasFileSystemFolder()
{
    HTREEITEM item = GetSelectedItem();
    ShellTreeItem* record = GetShellItem(item);
    if (!record || CPidlManager::CountItems(record->pidlAbs) == 0)
        return FALSE;
    CString path;
    GetItemPath(path, item);
    return !path.IsEmpty();
}

BOOL CShellTreeCtrl::RefuseUnless(HTREEITEM hItem, ULONG ulCapability)
{
    if (ItemAllows(hItem, ulCapability))
        return FALSE;
    CString name;
    GetItemPath(name, hItem);
    ShowActionRefused(ulCapability, name.IsEmpty() && hItem ? GetItemText(hItem) : name);
    return TRUE;
}

int CShellTreeCtrl::DeleteFolderItem(HTREEITEM hItem)
{
    if (RefuseUnless(hItem, SFGAO_CANDELETE))
        return -1;
    CString path;
    GetItemPath(path, hItem);
    const FILEOP_FLAGS flags = (::GetKeyState(VK_SHIFT) & 0x8000) ? 0 : FOF_ALLOWUNDO;
    const int result = RunFileOperation(FO_DELETE, path, nullptr, flags);
    // The item follows the disk: it goes when its folder went, whatever the
    // shell answered, and when the shell deleted it: a folder some handle
    // still holds open (the file list's watcher on the folder it shows, which
    // is this one) stays on disk until that handle closes, and the file list
    // lets go of it only once the selection has moved off the deleted item.
    // A folder a failed delete emptied in part shows what is left.
    if (result == 0 || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        DeleteItem(hItem);
    else
        RefreshChildren(hItem);
    return result == 0 ? 0 : -1;
}
