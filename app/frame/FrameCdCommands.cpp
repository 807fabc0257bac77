// The CD/DVD menu: one play and one eject item per CD-ROM drive when there
// are several, and the commands that open the disc tools' dialogs. The
// dialogs and the tray belong to tools/, reached through the tool entries.
#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "res/Resource.h"
#include "bars/MenuBar.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "tools/ToolEntries.h"
#include "views/PlayListView.h"
#include "helpers/PathHelpers.h"
#include "hub/AppServices.h"
#include "types/FileTypeInfo.h"

#include <commctrl.h>
#include <memory>
#include <dbt.h>
#include <shlobj.h>

namespace {

// Drive letters C: to Z:, by their position from C:.
const int kCdDrivePositions = 24;

// The CD-ROM drives, bit n for the drive at position n, in one look: only the
// letters the system has are asked for their type. Each question is a round
// trip to the system's mount manager, and the menu, start-up and every
// update of the CD commands asked all 24 letters, one by one.
DWORD CdDrivePositions()
{
    DWORD drives = KovaGetLogicalDrives() >> 2;
    DWORD cd = 0;
    for (int i = 0; i < kCdDrivePositions; ++i) {
        char root[4] = {static_cast<char>('C' + i), ':', '\\', '\0'};
        if ((drives >> i) & 1 && KovaGetDriveType(root) == DRIVE_CDROM)
            cd |= 1u << i;
    }
    return cd;
}

int CountCdDrives(DWORD cd, int* onlyPosition)
{
    int count = 0;
    for (int i = 0; i < kCdDrivePositions; ++i) {
        if ((cd >> i) & 1) {
            if (onlyPosition)
                *onlyPosition = i;
            ++count;
        }
    }
    return count;
}

// The drive ("X:") a play or eject command acts on: the only CD-ROM drive
// whatever the id, or with several the drive of a per-drive id. False when
// the command has no drive.
bool CdDriveOfCommand(UINT id, UINT firstDriveId, char* drive)
{
    DWORD cd = CdDrivePositions();
    int only = -1;
    int count = CountCdDrives(cd, &only);
    int position = -1;
    if (count == 1)
        position = only;
    else if (count > 1 && id >= firstDriveId && id < firstDriveId + kCdDrivePositions &&
             (cd >> (id - firstDriveId)) & 1)
        position = static_cast<int>(id - firstDriveId);
    if (position < 0)
        return false;
    drive[0] = static_cast<char>('C' + position);
    drive[1] = ':';
    drive[2] = '\0';
    return true;
}

// Puts one item per CD-ROM drive before the plain item, then removes it.
void SplitItemByDrive(HMENU menu, DWORD cd, UINT plainId, UINT firstDriveId, LPCSTR word)
{
    for (int i = 0; i < kCdDrivePositions; ++i) {
        if (!((cd >> i) & 1))
            continue;
        CString text;
        text.Format("%s %c:", UITranslate(word), 'C' + i);
        ::InsertMenuA(menu, plainId, MF_BYCOMMAND | MF_STRING, firstDriveId + i, text);
    }
    ::DeleteMenu(menu, plainId, MF_BYCOMMAND);
}

// The popup of the menu that holds the item, searched one level deep.
HMENU FindPopupWithItem(HMENU menu, UINT id)
{
    int count = menu ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        HMENU popup = ::GetSubMenu(menu, i);
        if (popup && ::GetMenuState(popup, id, MF_BYCOMMAND) != static_cast<UINT>(-1))
            return popup;
    }
    return nullptr;
}

}  // namespace

int KovaCountCdDrives()
{
    return CountCdDrives(CdDrivePositions(), nullptr);
}

bool KovaHasCdAudio(const char* drive)
{
    CString root = drive ? drive : "";
    root.TrimRight('\\');
    if (root.IsEmpty())
        return false;
    DWORD attributes = ::GetFileAttributesA(root + "\\Track01.cda");
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HMENU CMainFrame::GetBarMenu()
{
    CMenuBar* bar = GetMenuBar();
    return bar && bar->GetMenu() ? bar->GetMenu() : ::GetMenu(m_hWnd);
}

int CMainFrame::BuildCdMenu()
{
    DWORD cd = CdDrivePositions();
    if (CountCdDrives(cd, nullptr) < 2)
        return -1;
    HMENU menu = GetBarMenu();
    HMENU popup = FindPopupWithItem(menu, ID_CD_PLAY);
    if (popup)
        SplitItemByDrive(popup, cd, ID_CD_PLAY, ID_CD_PLAY_DRIVE, "Play");
    popup = FindPopupWithItem(menu, ID_CD_EJECT);
    if (popup)
        SplitItemByDrive(popup, cd, ID_CD_EJECT, ID_CD_EJECT_DRIVE, "Eject/close");
    return 0;
}

int CMainFrame::PlayCdTracks(LPCSTR drive)
{
    CPlayListView* playlist = GetPlayList(0);
    if (!playlist || !drive)
        return -1;
    CString root = drive;
    root.TrimRight('\\');
    int first = -1;
    for (int n = 1; n <= 99; ++n) {
        CString track;
        track.Format("%s\\%s%02d.cda", static_cast<LPCSTR>(root), "Track", n);
        if (::GetFileAttributesA(track) == INVALID_FILE_ATTRIBUTES)
            continue;
        int index = playlist->AddFile(track, 1);
        if (first < 0 && index >= 0)
            first = index;
    }
    if (first >= 0)
        playlist->PlayItem(first);
    return first;
}

void CMainFrame::OnCdPlay(UINT id)
{
    char drive[3];
    if (CdDriveOfCommand(id, ID_CD_PLAY_DRIVE, drive))
        PlayCdTracks(drive);
}

void CMainFrame::OnUpdateCdPlay(CCmdUI* pCmdUI)
{
    char drive[3];
    pCmdUI->Enable(CdDriveOfCommand(pCmdUI->m_nID, ID_CD_PLAY_DRIVE, drive) && KovaHasCdAudio(drive));
}

void CMainFrame::OnCdEject(UINT id)
{
    KovaToolEntries& tools = KovaTools();
    char drive[3];
    if (!tools.SetCdTray || !CdDriveOfCommand(id, ID_CD_EJECT_DRIVE, drive))
        return;
    int open = tools.IsCdTrayOpen && tools.IsCdTrayOpen(drive) ? 0 : 1;
    tools.SetCdTray(drive, open);
}

void CMainFrame::OnUpdateCdEject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(KovaTools().SetCdTray != nullptr);
}

// The dialog each command opens, or null while its piece is missing.
static INT_PTR (*CdDialogOf(UINT id))(CWnd*)
{
    KovaToolEntries& tools = KovaTools();
    switch (id) {
    case ID_CD_INFO:
        return tools.RunCdInfoDialog;
    case ID_CD_COPY:
        return tools.RunCopyDiscDialog;
    case ID_CD_IMAGE:
        return tools.RunDiscImageDialog;
    case ID_CD_BLANK:
        return tools.RunBlankDialog;
    default:
        return nullptr;
    }
}

void CMainFrame::OnCdDialog(UINT id)
{
    INT_PTR (*run)(CWnd*) = CdDialogOf(id);
    if (!run)
        return;
    // Copying and blanking need a drive that writes.
    if ((id == ID_CD_COPY || id == ID_CD_BLANK) && !HasCdWriterOrSays())
        return;
    run(this);
}

bool CMainFrame::HasCdWriterOrSays()
{
    KovaToolEntries& tools = KovaTools();
    int writer = tools.HasCdWriter ? tools.HasCdWriter() : 0;
    // An engine that could not be started has been reported by the tools:
    // once is enough, and its drives were never seen.
    if (writer == 0)
        AfxMessageBox(UITranslate("No support drives found!"), MB_OK | MB_ICONSTOP);
    return writer > 0;
}

void CMainFrame::OnUpdateCdDialog(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CdDialogOf(pCmdUI->m_nID) != nullptr && KovaCountCdDrives() > 0);
}

void CMainFrame::OnRip()
{
    CollectSelection();
    KovaJobService& jobs = KovaJobs();
    jobs.ClearJobList();
    for (int i = 0; i < m_selection.GetSize(); ++i)
        jobs.Add(std::make_unique<ConvertJob>(m_selection[i]));
    if (jobs.Count() == 0 || !jobs.At(0)->source || !KovaFileTypes().IsCdTrackFile(jobs.At(0)->source))
        return;
    if (KovaTools().RunRipDialog)
        KovaTools().RunRipDialog(this);
}

// The drive's item among the children of the tree's My Computer (special
// folder 17, found by its item ID whatever its text says, at the root or
// below it), or null. Only there: a walk over every group of the tree would
// take another item whose text holds the drive.
static HTREEITEM FindDriveItem(CShellFolderTreeCtrl* tree, const char* drive)
{
    LPITEMIDLIST drives = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)) || !drives)
        return nullptr;
    CPidlManager& pidls = tree->GetPidlManager();
    HTREEITEM root = tree->GetRootItem();
    HTREEITEM computer = root && pidls.IsEqualPidl(nullptr, tree->GetItemPidl(root), drives) ? root : nullptr;
    for (HTREEITEM child = root ? tree->GetChildItem(root) : nullptr; child && !computer;
         child = tree->GetNextSiblingItem(child)) {
        LPCITEMIDLIST pidl = tree->GetItemPidl(child);
        if (pidl && pidls.IsEqualPidl(nullptr, pidl, drives))
            computer = child;
    }
    ::CoTaskMemFree(drives);
    for (HTREEITEM item = computer ? tree->GetChildItem(computer) : nullptr; item; item = tree->GetNextSiblingItem(item))
        if (strstr(tree->GetItemText(item), drive))
            return item;
    return nullptr;
}

BOOL CMainFrame::OnDeviceChange(UINT nEventType, DWORD_PTR dwData)
{
    if (nEventType != DBT_DEVICEARRIVAL && nEventType != DBT_DEVICEREMOVECOMPLETE)
        return CUIExplorerFrameWnd::OnDeviceChange(nEventType, dwData);
    const DEV_BROADCAST_HDR* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(dwData);
    if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return TRUE;
    const DEV_BROADCAST_VOLUME* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header);
    if (!(volume->dbcv_flags & DBTF_MEDIA) || !(volume->dbcv_unitmask & 0x3FFFFFF))
        return TRUE;
    int unit = 0;
    while (!(volume->dbcv_unitmask & (1u << unit)))
        ++unit;
    char drive[3] = {static_cast<char>('A' + unit), ':', '\0'};
    bool arrived = nEventType == DBT_DEVICEARRIVAL;

    CWnd* treeWnd = GetFolderTree();
    HWND tree = treeWnd ? treeWnd->GetSafeHwnd() : nullptr;
    if (HTREEITEM item = tree ? FindDriveItem(static_cast<CShellFolderTreeCtrl*>(treeWnd), drive) : nullptr) {
        CString text;
        if (arrived) {
            CString label, fileSystem;
            DWORD serial = 0;
            CString root = CString(drive) + "\\";
            KovaGetApp()->GetVolumeInfo(root, label, &serial, fileSystem);
            text.Format("%s (%s)", static_cast<LPCSTR>(label), drive);
        } else {
            while (HTREEITEM child = TreeView_GetChild(tree, item))
                TreeView_DeleteItem(tree, child);
            text.Format(" (%s)", drive);
        }
        TVITEMA tv = {};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(text));
        TreeView_SetItem(tree, &tv);
    }
    if (KovaTools().DiscChanged)
        KovaTools().DiscChanged(drive, arrived ? 1 : 0);
    // The folder shown on that drive is shown again.
    if (tree && !m_strCurrentFolder.IsEmpty() && toupper(m_strCurrentFolder[0]) == drive[0])
        treeWnd->SendMessage(0x83ED, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_strCurrentFolder)));
    return TRUE;
}

int CMainFrame::BurnFromList(int mode, const CStringArray* only)
{
    KovaToolEntries& tools = KovaTools();
    if (!tools.RunBurnDialog)
        return -1;
    CPlayListView* list = GetPlayList(CPlayListView::kBurningList);
    if (mode != 1 && (!list || list->List().GetItemCount() == 0 || (only && only->GetSize() == 0))) {
        AfxMessageBox(UITranslate("No items on burning list!"), MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    if (!HasCdWriterOrSays())
        return -1;
    if (mode != 1) {
        // The user sees the list the disc is made of.
        m_wndWorkspace.SetActiveView(CPlayListView::kBurningList);
        RepaintWorkspace();
    }
    return static_cast<int>(tools.RunBurnDialog(this, mode, m_strCurrentFolder, list, only));
}

void CMainFrame::OnBurnMusic()
{
    BurnFromList(0);
}

void CMainFrame::OnBurnMp3()
{
    BurnFromList(2);
}

// The folder a data CD or an image is made of: the folder tree's, when the
// tree has the focus and the folder can be written (not a CD, not read-only).
static bool DiscSourceFolder(CMainFrame* frame, const CString& current)
{
    if (frame->IsFolderTreeFocused() && !current.IsEmpty() && !KovaIsCdDrive(current) && IsPathWritable(current))
        return true;
    AfxMessageBox(UITranslate("Please select a directory!"), MB_OK | MB_ICONINFORMATION);
    return false;
}

void CMainFrame::OnBurnData()
{
    if (DiscSourceFolder(this, m_strCurrentFolder))
        BurnFromList(1);
}

void CMainFrame::OnMakeIso()
{
    KovaToolEntries& tools = KovaTools();
    if (!tools.RunMakeIsoDialog || !DiscSourceFolder(this, m_strCurrentFolder))
        return;
    KovaFileDialogService& dialogs = KovaFileDialogs();
    if (!dialogs.DoFileDialog(this, kTypeImage, TRUE, UITranslate("Please select a file"), "", "iso", nullptr) ||
        dialogs.Results().GetSize() == 0)
        return;
    CString image = dialogs.Results()[0];
    tools.RunMakeIsoDialog(this, m_strCurrentFolder, image);
}

void CMainFrame::OnUpdateBurn(CCmdUI* pCmdUI)
{
    KovaToolEntries& tools = KovaTools();
    bool present = pCmdUI->m_nID == ID_MAKE_ISO ? tools.RunMakeIsoDialog != nullptr : tools.RunBurnDialog != nullptr;
    if (!present)
        pCmdUI->Enable(FALSE);
    else if (pCmdUI->m_nID == ID_BURN_DATA)
        OnUpdateCommandRange(pCmdUI);
    else if (pCmdUI->m_nID == ID_MAKE_ISO)
        // An image is a file: it needs no drive.
        pCmdUI->Enable(TRUE);
    else
        pCmdUI->Enable(KovaCountCdDrives() > 0);
}
