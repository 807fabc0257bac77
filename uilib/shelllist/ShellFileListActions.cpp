// What the user does with the file list (open, delete, rename, properties,
// cut, copy, paste, copy to, move to, drag and drop, menus, the status text).
#include "shelllist/ShellFileListCtrl.h"

#include "CodePages.h"

#include "app/AnsiNames.h"
#include "app/UIApp.h"
#include "dragdrop/ClipboardFormats.h"
#include "list/LocaleInfo.h"
#include "ole/DataSource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shell/ShellItemGuard.h"
#include "tree/UITreeCtrl.h"

#include <cstring>
#include <ctime>
#include <string>

namespace {

// Main-window commands of the open action.
enum { ID_PLAY = 32779, ID_COMPRESS = 32866 };

// NUL-separated names ended by an extra NUL, as SHFileOperation reads them;
// wide, so that a name the ANSI code page cannot hold reaches its own file.
class CNameList {
public:
    void Add(const std::wstring& name)
    {
        m_text.append(name);
        m_text.push_back(L'\0');
        m_count++;
    }
    LPCWSTR Get() const
    {
        m_terminated = m_text;
        m_terminated.push_back(L'\0');
        return m_terminated.c_str();
    }
    int Count() const { return m_count; }

private:
    std::wstring m_text;
    mutable std::wstring m_terminated;
    int m_count = 0;
};

int RunShellOperation(SHFILEOPSTRUCTW& op)
{
    CUIApp* app = UIGetApp();
    return app ? app->RunShellOperationW(op) : ::SHFileOperationW(&op);
}

bool PathIsFolder(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool PathIsFolder(LPCSTR path)
{
    // A missing or virtual item has no attributes at all, which is not a folder.
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file-system path of a folder, empty for one without: the desktop's
// namespace root answers with the folder behind it, but shows the computer
// and the other namespace items too, and is no folder of the file system.
std::wstring WideFileSystemPathOf(LPCITEMIDLIST pidlAbs)
{
    WCHAR path[MAX_PATH] = L"";
    if (!pidlAbs || CPidlManager::CountItems(pidlAbs) == 0 || !::SHGetPathFromIDListW(pidlAbs, path))
        path[0] = 0;
    return path;
}

}  // namespace

// ---------------------------------------------------------------------------
// Open, status text, rename

BOOL CShellFileListCtrl::OnDblClick(NMHDR* pHdr)
{
    const int item = GetNextItem(-1, LVNI_SELECTED);
    CString path = GetItemPath(item);
    CUIApp* app = UIGetApp();
    CWnd* main = AfxGetMainWnd();
    // A name the ANSI code page cannot hold: a folder opens by its item-ID
    // list; a file goes to the application's commands, which take ANSI
    // paths, by its short form when the volume keeps one.
    ShellListItem* rec = item >= 0 && path.IsEmpty() ? GetShellItem(item) : nullptr;
    // A match of Find is named by its path alone: one the ANSI code page
    // cannot hold is opened by the shell or refused as such a file is.
    const CShellResultData* found = item >= 0 && path.IsEmpty() ? GetResult(item) : nullptr;
    if (found && !m_settings.DoubleClickInWebView() && app) {
        const CString name(found->m_path.c_str());
        if (app->IsPlayableFile(name) || app->IsPlayListFile(name) || app->IsArchiveFile(name)) {
            ShowNameRefused(0, found->m_path.c_str());
            return TRUE;
        }
    }
    if (rec && PathIsFolder(ItemWidePath(rec))) {
        CWnd* tree = app ? app->GetFolderTree() : nullptr;
        if (tree && tree->GetSafeHwnd())
            tree->SendMessage(WM_SHELLLIST_SELECTFOLDER, reinterpret_cast<WPARAM>(m_pidls.CopyPidl(AbsoluteList(rec))));
        return TRUE;
    }
    if (rec)
        ReachableAnsiPath(ItemWidePath(rec).c_str(), path);
    if (app && !path.IsEmpty() && (app->IsPlayableFile(path) || app->IsPlayListFile(path))) {
        if (main)
            main->SendMessage(WM_COMMAND, ID_PLAY);
        return TRUE;
    }
    if (app && !path.IsEmpty() && app->IsArchiveFile(path)) {
        if (main)
            main->SendMessage(WM_COMMAND, ID_COMPRESS);
        return TRUE;
    }
    if (!path.IsEmpty() && PathIsFolder(path)) {
        if (CWnd* tree = app ? app->GetFolderTree() : nullptr)
            tree->SendMessage(WM_SHELLLIST_OPENFOLDER, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(path)));
        return TRUE;
    }
    // No short form either: what the application would open is refused by
    // name; other files open through the shell when the click setting says so.
    if (rec && path.IsEmpty() && !m_settings.DoubleClickInWebView() && app &&
        (app->IsPlayableFile(CString(ShownNameWide(rec).c_str())) ||
         app->IsPlayListFile(CString(ShownNameWide(rec).c_str())) ||
         app->IsArchiveFile(CString(ShownNameWide(rec).c_str())))) {
        ShowNameRefused(0, ItemWidePath(rec).c_str());
        return TRUE;
    }
    if (item >= 0 && m_settings.DoubleClickInWebView()) {
        ExecuteItem(item, nullptr);
        return TRUE;
    }
    return CUIODListCtrl::OnDblClick(pHdr);
}

BOOL CShellFileListCtrl::OnReturn(NMHDR* pHdr)
{
    // Enter names no item: it opens the first selected one as a double click
    // does, a folder in this list. The shell's default verb opened a folder
    // in a window of the system's own, which then took the keys.
    const int item = GetNextItem(-1, LVNI_SELECTED);
    ShellListItem* rec = item >= 0 ? GetShellItem(item) : nullptr;
    if (rec && (rec->ulAttribs & SFGAO_FOLDER) && GetItemPath(item).IsEmpty()) {
        // A folder of no path (the computer): the tree opens it by its list.
        CUIApp* app = UIGetApp();
        CWnd* tree = app ? app->GetFolderTree() : nullptr;
        if (LPITEMIDLIST pidl = tree ? m_pidls.CopyPidl(AbsoluteList(rec)) : nullptr)
            tree->SendMessage(WM_SHELLTREE_SELECTPIDL, reinterpret_cast<WPARAM>(pidl));
        return TRUE;
    }
    OnDblClick(pHdr);
    return TRUE;
}

BOOL CShellFileListCtrl::ExecuteItem(int nItem, LPCSTR pszVerb)
{
    SHELLEXECUTEINFOA sei = {};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_INVOKEIDLIST;
    sei.hwnd = GetSafeHwnd();
    ShellListItem* rec = nItem >= 0 ? GetShellItem(nItem) : nullptr;
    // A match of Find by its path as the file system spells it.
    const CShellResultData* found = nItem >= 0 && !rec ? GetResult(nItem) : nullptr;
    CPidl parsed(found ? found->m_path.c_str() : nullptr, nullptr);
    sei.lpIDList = rec ? const_cast<LPITEMIDLIST>(AbsoluteList(rec)) : parsed.Get();
    if (!sei.lpIDList)
        return FALSE;
    sei.lpVerb = pszVerb;
    sei.nShow = SW_SHOW;
    return ::ShellExecuteExA(&sei);
}

BOOL CShellFileListCtrl::OnSelChanged(int nItem, LRESULT* pResult)
{
    *pResult = 0;
    CUIApp* app = UIGetApp();
    // The focused pane is not taken here: a refresh selects again, and only
    // the user's focus decides which pane the commands act on.
    if (!app)
        return FALSE;
    // The application reads the file by a path it can take; the pane shows
    // the file's own name, whatever the ANSI code page holds.
    const std::wstring wide = GetItemWidePath(nItem);
    CString path;
    UIPathInfo info = {};
    if (!ReachableAnsiPath(wide.c_str(), path) || app->GetPathInfo(path, info) != 0 || info.bFolder)
        return FALSE;
    const size_t slash = wide.find_last_of(L"\\/:");
    const std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
    CString size;
    size.Format("%lu", static_cast<unsigned long>(info.nSize));
    FormatNumber(size);
    char when[64] = "";
    const time_t t = static_cast<time_t>(info.tLastWrite);
    if (const struct tm* local = localtime(&t))
        strftime(when, sizeof when, "%m/%d/%Y %H:%M:%S", local);
    CString text;
    text.Format(" %s (%s)", static_cast<LPCSTR>(size), when);
    app->SetStatusPaneText(UI_STATUS_FILEPANE, name + WideFromAnsi(text));
    *pResult = 1;
    return TRUE;
}

BOOL CShellFileListCtrl::OnRename(int nItem, int nCol, const CString& text)
{
    if (nCol != 0)
        return CUIODListCtrl::OnRename(nItem, nCol, text);
    // The old name is the file's own, wide: one the ANSI code page cannot
    // hold is renamed all the same.
    const std::wstring path = GetItemWidePath(nItem);
    // A result of Find shows its whole path: the label's last part is the
    // new name, in the folder it is in (a label naming another folder is no
    // rename).
    CShellResultData* found = GetShellItem(nItem) == nullptr ? GetResult(nItem) : nullptr;
    const bool isResult = GetShellItem(nItem) == nullptr;
    CString label = text;
    if (isResult && label.ReverseFind('\\') >= 0) {
        const int slash = label.ReverseFind('\\');
        const std::wstring folder = WideFromAnsi(label.Left(slash + 1));
        if (path.size() < folder.size() || path.rfind(L'\\') + 1 != folder.size() ||
            ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, path.c_str(), static_cast<int>(folder.size()),
                             folder.c_str(), -1) != CSTR_EQUAL)
            return FALSE;
        label = label.Mid(slash + 1);
    }
    // "..\x" or "a/b" would move the item elsewhere, "." and ".." name folders.
    if (path.empty() || !IsPlainFileName(label))
        return FALSE;
    if (!ItemAllows(nItem, SFGAO_CANRENAME)) {
        ShowActionRefused(SFGAO_CANRENAME, path.c_str());
        return FALSE;
    }
    WCHAR drive[_MAX_DRIVE] = L"", dir[_MAX_DIR] = L"", title[_MAX_FNAME] = L"", ext[_MAX_EXT] = L"";
    _wsplitpath(path.c_str(), drive, dir, title, ext);
    std::wstring name = WideFromAnsi(label);
    // With extensions hidden the label is the title alone, unless the shell
    // showed this item's extension anyway (a type it does not know): then
    // the label already carries it.
    const std::wstring shown = GetItemTextWide(nItem, 0);
    const std::wstring oldExt(ext);
    const bool labelHasExt = !oldExt.empty() && shown.size() >= oldExt.size() &&
                             lstrcmpiW(shown.c_str() + (shown.size() - oldExt.size()), oldExt.c_str()) == 0;
    if (!m_settings.ShowExtensions() && !labelHasExt)
        name += oldExt;
    CString nameAnsi;
    if (AnsiFormOf(name.c_str(), nameAnsi) && !IsPlainFileName(nameAnsi))
        return FALSE;
    // The new name replaces the last part of the path only: the folders on
    // the way keep their names even when they are called the same.
    const std::wstring target = std::wstring(drive) + dir + name;
    if (target == path)
        return FALSE;
    if (RefuseTakenName(path.c_str(), target.c_str()))
        return FALSE;
    CNameList from, to;
    from.Add(path);
    to.Add(target);
    SHFILEOPSTRUCTW op = {};
    op.hwnd = GetSafeHwnd();
    op.wFunc = FO_RENAME;
    op.pFrom = from.Get();
    LPCWSTR toText = to.Get();
    op.pTo = toText;
    // The list fills itself again: the change the rename causes is its own.
    m_bNotifyOnChange = false;
    const int result = RunShellOperation(op);
    const bool done = result == 0 && !op.fAnyOperationsAborted && PathExists(target);
    if (isResult) {
        // A result's row is no folder's item to read again: it takes the new path.
        m_bNotifyOnChange = true;
        if (done) {
            if (found)
                found->m_path = target;
            CUIODListCtrl::SetItemText(nItem, 0, static_cast<LPCSTR>(CString(target.c_str())));
        }
        return FALSE;
    }
    // The renamed item stays the selected one under its new name; after a
    // failure the selection stays what it was.
    if (done)
        m_strSelectAfterRefresh = CString(name.c_str());
    Refresh();
    m_strSelectAfterRefresh.Empty();
    if (done && PathIsFolder(target))
        if (CUIApp* app = UIGetApp())
            app->RefreshFolderTree(TRUE);
    return FALSE;
}

// ---------------------------------------------------------------------------
// Delete and properties

void CShellFileListCtrl::DeleteRowsGoneFromDisk(const std::vector<int>& rows)
{
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const std::wstring path = GetItemWidePath(*row);
        if (!path.empty() && !PathExists(path))
            DeleteItem(*row);
    }
}

BOOL CShellFileListCtrl::ItemAllows(int nItem, ULONG ulCapability)
{
    CString path = GetItemPath(nItem);
    // A path the ANSI code page cannot hold is judged by its form (a drive's
    // root, a share's): the item itself is asked of its folder.
    if (path.IsEmpty())
        path = CString(GetItemWidePath(nItem).c_str());
    ShellListItem* rec = GetShellItem(nItem);
    // A row without a record (a search's result) is named by its path alone.
    return MayActOnItem(ulCapability, rec ? rec->pFolder : nullptr, rec ? rec->pidlRel : nullptr, path);
}

BOOL CShellFileListCtrl::SelectionAllows(ULONG ulCapability, std::wstring* pRefused)
{
    int item = GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return FALSE;
    for (; item >= 0; item = GetNextItem(item, LVNI_SELECTED)) {
        if (!ItemAllows(item, ulCapability)) {
            if (pRefused) {
                *pRefused = GetItemWidePath(item);
                if (pRefused->empty())
                    *pRefused = GetItemTextWide(item, 0);
            }
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CShellFileListCtrl::HasFileSystemFolder()
{
    return !GetFolderWidePath().empty();
}

std::wstring CShellFileListCtrl::GetFolderWidePath()
{
    // A search's results, or a folder of no path, are no folder to write into.
    if (m_bResults)
        return std::wstring();
    return WideFileSystemPathOf(m_pidlAbs);
}

LRESULT CShellFileListCtrl::OnDeleteMsg(WPARAM, LPARAM)
{
    if (GetSelectedCount() == 0)
        return 0;
    // One item the shell may not delete (a drive, the desktop, what the
    // folder refuses) stops the whole delete: the user chose them together.
    std::wstring refused;
    if (!SelectionAllows(SFGAO_CANDELETE, &refused)) {
        ShowActionRefused(SFGAO_CANDELETE, refused.c_str());
        return 1;
    }
    CNameList paths;
    std::vector<int> rows;
    bool anyFolder = false;
    for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED)) {
        const std::wstring path = GetItemWidePath(item);
        if (path.empty())
            continue;
        anyFolder = anyFolder || PathIsFolder(path);
        paths.Add(path);
        rows.push_back(item);
    }
    if (paths.Count() == 0)
        return 1;
    SHFILEOPSTRUCTW op = {};
    op.hwnd = GetSafeHwnd();
    op.wFunc = FO_DELETE;
    op.pFrom = paths.Get();
    // Shift deletes for good, after the shell's own question.
    op.fFlags = ::GetKeyState(VK_SHIFT) < 0 ? 0 : FOF_ALLOWUNDO;
    m_bNotifyOnChange = false;
    const int result = RunShellOperation(op);
    // Rows follow the disk: what is gone goes from the list, whatever the
    // shell answered (a failed or cancelled delete may have done a part).
    const int before = GetItemCount();
    DeleteRowsGoneFromDisk(rows);
    const bool anyGone = GetItemCount() != before;
    if (anyGone && anyFolder)
        if (CUIApp* app = UIGetApp())
            app->RefreshFolderTree(FALSE);
    // The watcher swallows the change of the delete and reports again after
    // it; a delete that changed nothing must not swallow the next outside one.
    if (result != 0 || op.fAnyOperationsAborted || !anyGone)
        m_bNotifyOnChange = true;
    return 1;
}

LRESULT CShellFileListCtrl::OnPropertiesMsg(WPARAM, LPARAM)
{
    const int item = GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return 0;
    CString path = GetItemPath(item);
    SHELLEXECUTEINFOA sei = {};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_INVOKEIDLIST;
    sei.hwnd = GetSafeHwnd();
    sei.lpVerb = "properties";
    // The item by its item-ID list: every name has one.
    ShellListItem* rec = GetShellItem(item);
    const CShellResultData* found = rec ? nullptr : GetResult(item);
    CPidl parsed(found ? found->m_path.c_str() : nullptr, nullptr);
    if (rec)
        sei.lpIDList = const_cast<LPITEMIDLIST>(AbsoluteList(rec));
    else if (found)
        sei.lpIDList = parsed.Get();
    else
        sei.lpFile = path;
    if (found && !sei.lpIDList)
        return 1;
    sei.nShow = SW_SHOW;
    ::ShellExecuteExA(&sei);
    return 1;
}

// ---------------------------------------------------------------------------
// Cut, copy, paste, copy to, move to

int CShellFileListCtrl::FileOperation(LPCSTR pszTarget, int nOperation)
{
    CUIApp* app = UIGetApp();
    if (!app)
        return -1;
    switch (nOperation) {
    case UI_FILEOP_CUT:
    case UI_FILEOP_COPY: {
        if (GetSelectedCount() == 0)
            return -1;
        // What may not be moved is not cut: the paste would move it.
        const ULONG capability = nOperation == UI_FILEOP_CUT ? SFGAO_CANMOVE : SFGAO_CANCOPY;
        std::wstring refused;
        if (!SelectionAllows(capability, &refused)) {
            ShowActionRefused(capability, refused.c_str());
            return -1;
        }
        // Each item by its wide path: a name the ANSI code page cannot hold
        // is pasted as itself.
        std::vector<std::wstring> paths;
        for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED)) {
            const std::wstring path = GetItemWidePath(item);
            if (!path.empty())
                paths.push_back(path);
        }
        if (!app->SetTransferList(nOperation, paths))
            return -1;
        if (nOperation == UI_FILEOP_CUT)
            for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED))
                SetItemState(item, LVIS_CUT, LVIS_CUT);
        return 0;
    }
    case UI_FILEOP_PASTE: {
        if (!app->m_pTransferList ||
            (app->m_nTransferMode != UI_TRANSFER_COPY && app->m_nTransferMode != UI_TRANSFER_CUT))
            return -1;
        // A folder of no file-system path (the computer, the desktop's
        // namespace) or a search's results take nothing. The application's
        // current folder goes as the file system spells it.
        const std::wstring shown = GetFolderWidePath();
        const std::wstring current = app->GetCurrentFolderWide();
        const std::wstring target = current.empty() ? shown : current;
        if (shown.empty() || target.empty() || !PathIsFolder(target))
            return -1;
        std::vector<std::wstring> sources;
        for (const std::wstring& source : app->GetTransferPaths()) {
            // A source a cut's paste moved away is not asked for again.
            if (source.find(L'\\') == std::wstring::npos || !PathExists(source))
                continue;
            sources.push_back(source);
        }
        if (sources.empty())
            return -1;
        const BOOL move = app->m_nTransferMode == UI_TRANSFER_CUT;
        ShellTransfer transfer;
        const int count = PlanShellTransfer(sources, target.c_str(), move, transfer);
        if (count < 0)
            return -1;
        if (count > 0) {
            m_bNotifyOnChange = false;
            const bool failed = app->ShellFileOperationW(transfer.from.c_str(), transfer.to.c_str(), move ? 1 : 2, TRUE) != 0;
            if (!FinishTransfer(transfer, move, failed)) {
                m_bNotifyOnChange = true;
                Refresh();  // what a part of the operation did
                return -1;
            }
        }
        SetFocus();
        Refresh();
        return 0;
    }
    case UI_FILEOP_COPYTO:
    case UI_FILEOP_MOVETO:
        return TransferSelectionTo(pszTarget ? WideFromAnsi(pszTarget) : std::wstring(), nOperation);
    default:
        return -1;
    }
}

int CShellFileListCtrl::TransferSelectionTo(const std::wstring& target, int nOperation)
{
    CUIApp* app = UIGetApp();
    if (!app || (nOperation != UI_FILEOP_COPYTO && nOperation != UI_FILEOP_MOVETO))
        return -1;
    std::vector<std::wstring> selection;
    if (target.empty() || app->GetSelectionList(selection) == 0 || selection.empty())
        return -1;
    ShellTransfer transfer;
    const int count = PlanShellTransfer(selection, target.c_str(), nOperation == UI_FILEOP_MOVETO, transfer);
    if (count < 0)
        return -1;
    // Every item skipped as the user asked is done, not failed.
    if (count == 0)
        return 0;
    const bool failed = app->ShellFileOperationW(transfer.from.c_str(), transfer.to.c_str(),
                                                 nOperation == UI_FILEOP_COPYTO ? 2 : 1, TRUE) != 0;
    if (!FinishTransfer(transfer, nOperation == UI_FILEOP_MOVETO, failed))
        return -1;
    SetFocus();
    return 0;
}

bool CShellFileListCtrl::FinishTransfer(const ShellTransfer& transfer, BOOL bMove, bool failed)
{
    // The shell stops at the first file it cannot write and leaves that
    // file cut short: it goes, and the user hears which one; a file of the
    // user's it was to replace stays as it was.
    std::wstring first;
    PlaceReplacingCopies(transfer, bMove, &first);
    if (failed)
        RemovePartialCopies(transfer, bMove, &first);
    if (first.empty())
        return !failed;
    const char* key = bMove ? "%s could not be moved whole: the part written was removed."
                            : "%s could not be copied whole: the part written was removed.";
    AfxMessageBox(MessageNaming(UITranslate(key), first.c_str()).c_str(), MB_OK | MB_ICONSTOP);
    return false;
}

// ---------------------------------------------------------------------------
// Menus

void CShellFileListCtrl::ShowContextMenu(int nItem, int nCol, CPoint ptScreen)
{
    if (nCol != 0 || nItem < 0 || m_nSingleMenuID || m_nMultiMenuID) {
        if (!TrackCustomMenu(nItem, nCol, ptScreen))
            CUIODListCtrl::ShowContextMenu(nItem, nCol, ptScreen);
        return;
    }
    ShowShellContextMenu(ptScreen);
}

void CShellFileListCtrl::ShowShellContextMenu(CPoint ptScreen)
{
    const UINT count = GetSelectedCount();
    if (count == 0)
        return;
    auto* lists = static_cast<LPCITEMIDLIST*>(m_pMalloc->Alloc(sizeof(LPCITEMIDLIST) * count));
    if (!lists)
        return;
    UINT n = 0;
    IShellFolder* folder = nullptr;
    for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0 && n < count; item = GetNextItem(item, LVNI_SELECTED)) {
        if (ShellListItem* rec = GetShellItem(item)) {
            lists[n++] = rec->pidlRel;
            folder = rec->pFolder;
        }
    }
    if (n > 0)
        m_pidls.ShowContextMenu(GetSafeHwnd(), folder, lists, n, ptScreen);
    m_pMalloc->Free(lists);
}

// ---------------------------------------------------------------------------
// Drag and drop

// Find's results are files of many folders, none of them the one shown
// before the search: a drop on them is refused (answered, with no effect).

LRESULT CShellFileListCtrl::OnDrop(CDD_OleDropTargetInfo* pInfo)
{
    if (m_bResults) {
        pInfo->m_dropEffect = DROPEFFECT_NONE;
        return TRUE;
    }
    return m_dropHelper.Drop(pInfo, ParentFolder(), m_pidlRel);
}

LRESULT CShellFileListCtrl::OnDragOver(CDD_OleDropTargetInfo* pInfo)
{
    if (m_bResults) {
        pInfo->m_dropEffect = DROPEFFECT_NONE;
        return TRUE;
    }
    return m_dropHelper.DragOver(pInfo, ParentFolder(), m_pidlRel);
}

LRESULT CShellFileListCtrl::OnDragEnter(CDD_OleDropTargetInfo* pInfo)
{
    if (m_bResults) {
        pInfo->m_dropEffect = DROPEFFECT_NONE;
        return TRUE;
    }
    return m_dropHelper.DragEnter(pInfo, ParentFolder(), m_pidlRel);
}

LRESULT CShellFileListCtrl::OnDragLeave(CDD_OleDropTargetInfo* pInfo)
{
    if (m_bResults)
        return TRUE;
    return m_dropHelper.DragLeave(pInfo, ParentFolder(), m_pidlRel);
}

DROPEFFECT CShellFileListCtrl::OnBeginDrag(const int* pItems, COleDataSource* pDataSource)
{
    CCF_ShellIDList ids;
    CCF_HDROP files;
    CString text;
    ids.Add(m_pidls.IsDesktopFolder(m_pFolder) ? m_pidls.GetDesktopPidl() : m_pidlAbs);
    ShellListItem* last = nullptr;
    for (const int* item = pItems; item && *item >= 0; item++) {
        ShellListItem* rec = GetShellItem(*item);
        if (!rec)
            continue;
        last = rec;
        ids.Add(rec->pidlRel);
        // The file list carries each name wide when the ANSI code page cannot
        // hold it; the text is ANSI, and such a name stays out of it rather
        // than stand there with a "?" that names other files.
        LPWSTR wide = nullptr;
        if (SUCCEEDED(m_pidls.GetDisplayNameWide(rec->pidlRel, rec->pFolder, SHGDN_FORPARSING, &wide)) && wide &&
            *wide) {
            files.AddFile(static_cast<LPCWSTR>(wide));
            CString path;
            if (AnsiFormOf(wide, path))
                text += path + "\r\n";
        }
        ::CoTaskMemFree(wide);
    }
    if (!last)
        return DROPEFFECT_NONE;
    if (COleDataSource* source = pDataSource) {
        CClipboardFormats& formats = CClipboardFormats::Instance();
        CCF_String string(text);
        formats.CacheObject(source, &string, CClipboardFormats::kText);
        formats.CacheObject(source, &ids, CClipboardFormats::kShellIdList);
        formats.CacheObject(source, &files, CClipboardFormats::kHDrop);
    }
    return m_pidls.GetAttributes(CPidlAttributeRequest{last->pFolder, last->pidlRel});
}

// ---------------------------------------------------------------------------
// Messages

const ShellFolderRecord* CShellFileListCtrl::RecordOfSelection(LPARAM lParam)
{
    auto* object = reinterpret_cast<CObject*>(lParam);
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CRefresh)))
        return nullptr;
    return reinterpret_cast<const ShellFolderRecord*>(static_cast<CRefresh*>(object)->m_dwValue);
}

LRESULT CShellFileListCtrl::OnUpdateHint(WPARAM wParam, LPARAM lParam)
{
    if (wParam != UI_HINT_FOLDERSELECTED)
        return 1;
    const ShellFolderRecord* record = RecordOfSelection(lParam);
    if (!record)
        return 1;
    CUIApp* app = UIGetApp();
    // A folder without a file-system path (the computer, the desktop's
    // namespace) is no current folder: paste and New folder must not write
    // into the folder shown before it.
    if (app)
        app->SetCurrentFolder(WideFileSystemPathOf(record->pidlAbs));
    const bool internet = m_pidlInternet && m_pidls.IsEqualPidl(nullptr, record->pidlAbs, m_pidlInternet);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_SHOWHTML, internet ? 1 : 0);
    if (!internet)
        SetFolderFromItem(record);
    return 1;
}

BOOL CShellFileListCtrl::EmptyRowsFor(DWORD ms)
{
    // The control lets each row go at a cost that grows with the rows it
    // holds: ten thousand at once held the window for a fifth of a second.
    // Taken in parts, the window answers between them.
    const DWORD start = ::GetTickCount();
    int count = GetItemCount();
    if (count > 0) {
        SetRedraw(FALSE);
        do {
            DeleteItem(--count);
        } while (count > 0 && (count % 32 != 0 || ::GetTickCount() - start < ms));
        SetRedraw(TRUE);
        if (count > 0)
            return FALSE;
    }
    // What the rows pointed at (texts, records) goes with the last of them.
    DeleteAllItems();
    return TRUE;
}

void CShellFileListCtrl::ShowResults()
{
    m_bResults = TRUE;
    m_nWidestResult = 0;
    // The rows hold their texts (the caller's AddItem and SetItemText):
    // nothing of them is asked of a folder, and they sort by their files.
    DeleteAllItems();
    // The rows come in where the order the header shows puts them.
    UpdateHeaderSort();
    // The folder shown before is not watched meanwhile: its change would
    // refill the list over the results.
    PublishWatchPath();
}

void CShellFileListCtrl::AddResults(const std::vector<ShellFoundFile>& files)
{
    const int columns = GetColumnCount();
    if (!m_bResults || files.empty() || columns == 0 || !GetSafeHwnd())
        return;
    const int widest = WidestPath(files);
    if (widest > m_nWidestResult)
        m_nWidestResult = widest;
    CUILocaleInfo* locale = CUILocaleInfo::Get();
    SetRedraw(FALSE);
    for (const ShellFoundFile& file : files) {
        auto* data = new CShellResultData(columns);
        data->m_path = file.path;
        data->m_ullBytes = file.ullBytes;
        data->m_ftWritten = file.ftWritten;
        // The row shows the path itself (OnGetDispInfoWide); the text kept
        // beside it is for what reads the list in ANSI.
        data->SetText(0, CString(file.path.c_str()));
        if (columns > 1)
            data->SetText(1, FormatFileSize(file.ullBytes));
        if (columns > 2)
            data->SetText(2, file.type);
        if (columns > 3)
            data->SetText(3, locale->FormatFileTime(file.ftWritten));
        // After the last row that does not sort after it.
        int low = 0, high = GetItemCount();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const CShellResultData* there = GetResult(middle);
            if (there && CompareResults(data, there, m_nSortCol, m_bSortAsc) < 0)
                high = middle;
            else
                low = middle + 1;
        }
        AddRow(data, file.nIcon, low);
    }
    SetRedraw(TRUE);
    Invalidate();
}

void CShellFileListCtrl::LeaveResults()
{
    if (!m_bResults)
        return;
    // The tree selects the folder and announces it (hint 1001): the list,
    // the current folder and the address box follow as for a click there.
    CUIApp* app = UIGetApp();
    CWnd* tree = app ? app->GetFolderTree() : nullptr;
    const bool focused = ::GetFocus() == m_hWnd;
    if (tree && tree->GetSafeHwnd() && m_pidlAbs)
        tree->SendMessage(WM_SHELLLIST_SELECTFOLDER, reinterpret_cast<WPARAM>(m_pidls.CopyPidl(m_pidlAbs)));
    if (focused && ::GetFocus() != m_hWnd)
        SetFocus();  // the tree took it to select
    if (!m_bResults)
        return;
    m_bResults = FALSE;
    if (app)
        app->SetCurrentFolder(WideFileSystemPathOf(m_pidlAbs));
    FillWithWaitCursor();
    FitColumns();
}

LRESULT CShellFileListCtrl::OnRefreshKey(WPARAM, LPARAM)
{
    // F5 on Find's results shows the folder again.
    if (m_bResults)
        LeaveResults();
    else
        Refresh();
    return 1;
}

void CShellFileListCtrl::OnSetFocus(CWnd*)
{
    if (CUIApp* app = UIGetApp())
        app->SetFocusedPane(this);
    Default();
}

LRESULT CShellFileListCtrl::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(WM_SETMESSAGESTRING, wParam, lParam) : 0;
}

void CShellFileListCtrl::OnDestroy()
{
    // The image lists are the system's: the list must not destroy them.
    ListView_SetImageList(GetSafeHwnd(), nullptr, LVSIL_SMALL);
    ListView_SetImageList(GetSafeHwnd(), nullptr, LVSIL_NORMAL);
    StopWatcher();
    CUIODListCtrl::OnDestroy();
}
