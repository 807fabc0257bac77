// The main frame's media and tool commands: the player commands on the main
// player, the tools opened on the selection (convert, extract, merge, record,
// compress), Info and Save As, and the one update that enables and relabels
// the whole command range. Every command reads the selection list, refilled
// from the focused pane when it runs.
#include "frame/MainFrame.h"

#include "CodePages.h"
#include "KovaApp.h"
#include "KovaAppServices.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"
#include "helpers/PathHelpers.h"
#include "hub/AppServices.h"
#include "res/Resource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shell/ShellItemGuard.h"
#include "shelllist/ShellFileListCtrl.h"
#include "tools/ToolEntries.h"
#include "views/PlayListView.h"
#include "wizard/WizardDlg.h"

#include "Id3v1.h"
#include "audrel.h"

#include <memory>
#include <stdlib.h>
#include <vector>

namespace {

const int kWizardBitmap = 196;
const int kExtractBitmap = 193;
const int kMergeBitmap = 194;
const UINT kMsgProperties = 0x8451;

// The tool pages by their templates.
enum : UINT { kConvertPage = 148, kConvertListPage = 154, kExtractPage = 151, kMergePage = 150 };


// "X:" or "X:\": a drive rather than a file or folder on it.
bool IsDriveRoot(const CString& path)
{
    return (path.GetLength() == 2 || (path.GetLength() == 3 && path[2] == '\\')) && path[1] == ':';
}

// A drive whose tracks play as a disc.
bool IsAudioCdDrive(const CString& path, char* root, size_t rootSize)
{
    return IsDriveRoot(path) && KovaIsCdDrive(path, root, rootSize) && KovaHasCdAudio(root);
}

bool HasWizardPage(UINT templateId)
{
    // The entry is asked for the page only when the command runs; a command
    // is offered while the piece that makes its pages is installed.
    (void)templateId;
    return KovaTools().NewWizardPage != nullptr && KovaTools().NewConvertProgressPage != nullptr;
}

// One job per path, each with a target record of its own for the pages to fill.
void FillJobs(const CStringArray& paths, int count)
{
    KovaJobs().ClearJobList();
    for (int i = 0; i < paths.GetSize() && i < count; ++i) {
        ConvertJob* job = KovaJobs().Add(std::make_unique<ConvertJob>(paths[i]));
        job->format = new MediaFileInfo;
    }
}

// A wizard of the tool pages with the progress page last: its result, or -1
// when a page could not be made (nothing runs then); done tells whether the
// progress page saw its batch end.
INT_PTR RunToolWizard(CWnd* parent, LPCSTR titleKey, int bitmap, const std::vector<UINT>& pages, int showSource,
                      int showTarget, int oneFile, bool* done = nullptr)
{
    if (done)
        *done = false;
    KovaToolEntries& tools = KovaTools();
    CWizardDlg wizard(parent);
    wizard.m_strTitle = titleKey;
    wizard.m_nBitmap = bitmap;
    std::vector<std::unique_ptr<CDialog>> made;
    for (UINT id : pages) {
        CDialog* page = tools.NewWizardPage ? tools.NewWizardPage(id, &wizard) : nullptr;
        if (!page)
            return -1;
        made.emplace_back(page);
        wizard.AddPage(titleKey, page, id);
    }
    UINT progressId = 0;
    CDialog* progress =
        tools.NewConvertProgressPage ? tools.NewConvertProgressPage(showSource, showTarget, oneFile, &progressId) : nullptr;
    if (!progress)
        return -1;
    made.emplace_back(progress);
    wizard.AddPage(titleKey, progress, progressId);
    INT_PTR result = wizard.DoModal();
    if (done)
        *done = tools.IsConvertPageDone && tools.IsConvertPageDone(progress);
    return result;
}

bool SameId3Flags(const ID3Info* a, const ID3Info* b)
{
    return a && b && a->crc == b->crc && a->copyrightBit == b->copyrightBit && a->original == b->original &&
           a->emphasis == b->emphasis;
}

// What CollectSelection would give: the first path and the count.
int PeekSelection(CMainFrame* frame, CString& first)
{
    first.Empty();
    if (frame->IsFileListFocused()) {
        CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(frame->GetFileList());
        int item = list->GetNextItem(-1, LVNI_SELECTED);
        if (item < 0)
            return 0;
        first = list->GetItemPath(item);
        // A name the ANSI code page cannot hold is handed on by its short form.
        if (first.IsEmpty())
            ReachableAnsiPath(list->GetItemWidePath(item).c_str(), first);
        return first.IsEmpty() ? 0 : static_cast<int>(list->GetSelectedCount());
    }
    if (frame->IsFolderTreeFocused()) {
        first = static_cast<CShellFolderTreeCtrl*>(frame->GetFolderTree())->GetSelectedPath();
        return first.IsEmpty() ? 0 : 1;
    }
    if (CPlayListView* view = frame->GetFocusedList()) {
        int row = view->List().GetNextItem(-1, LVNI_SELECTED);
        if (row < 0)
            return 0;
        view->GetItemPath(row, first);
        return first.IsEmpty() ? 0 : static_cast<int>(view->List().GetSelectedCount());
    }
    return 0;
}

// Whether the focused pane's selection holds a drive's or a share's root,
// which Copy to, Move to and Change Time refuse: they are not offered then.
bool SelectionHasRoot(CMainFrame* frame)
{
    if (frame->IsFileListFocused()) {
        auto* list = static_cast<CShellFileListCtrl*>(frame->GetFileList());
        for (int item = list->GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list->GetNextItem(item, LVNI_SELECTED)) {
            // A path only the wide form holds is judged by its form.
            CString path = list->GetItemPath(item);
            if (path.IsEmpty())
                path = CString(list->GetItemWidePath(item).c_str());
            if (IsProtectedRootPath(path))
                return true;
        }
        return false;
    }
    if (frame->IsFolderTreeFocused())
        return IsProtectedRootPath(static_cast<CShellFolderTreeCtrl*>(frame->GetFolderTree())->GetSelectedPath()) !=
               FALSE;
    return false;
}

// The first selected item's wide path when the focused file list's
// selection starts with one whose name the ANSI code page cannot hold (which
// PeekSelection does not count); empty otherwise. Copy to, Move to and Change
// Time reach such a file by this path.
std::wstring PeekWideSelection(CMainFrame* frame)
{
    if (!frame->IsFileListFocused())
        return std::wstring();
    auto* list = static_cast<CShellFileListCtrl*>(frame->GetFileList());
    const int item = list->GetNextItem(-1, LVNI_SELECTED);
    if (item < 0 || !list->GetItemPath(item).IsEmpty())
        return std::wstring();
    return list->GetItemWidePath(item);
}

}  // namespace

// ---------------------------------------------------------------------------
// The selection

bool CMainFrame::IsFileListFocused()
{
    CWnd* list = GetFileList();
    return list && m_pFocusPane == list;
}

bool CMainFrame::IsFolderTreeFocused()
{
    CWnd* tree = GetFolderTree();
    return tree && m_pFocusPane == tree;
}

CPlayListView* CMainFrame::GetFocusedList()
{
    for (int i = 0; i < kWorkspaceTabs; ++i) {
        CPlayListView* view = GetPlayList(i);
        if (view && m_pFocusPane == view)
            return view;
    }
    return nullptr;
}

int CMainFrame::CollectSelection()
{
    m_selection.RemoveAll();
    m_selectionWide.clear();
    if (IsFileListFocused()) {
        CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList());
        for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED)) {
            CString path = list->GetItemPath(i);
            const std::wstring wide = list->GetItemWidePath(i);
            // What takes ANSI paths alone (the player, the format readers)
            // reaches a name the code page cannot hold by its short form;
            // a file without one is left out of those commands.
            if (path.IsEmpty())
                ReachableAnsiPath(wide.c_str(), path);
            if (!path.IsEmpty())
                m_selection.Add(path);
            if (!wide.empty())
                m_selectionWide.push_back(wide);
        }
    } else if (IsFolderTreeFocused()) {
        CString path = static_cast<CShellFolderTreeCtrl*>(GetFolderTree())->GetSelectedPath();
        if (!path.IsEmpty())
            m_selection.Add(path);
    } else if (CPlayListView* view = GetFocusedList()) {
        CListCtrl& rows = view->List();
        for (int i = rows.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = rows.GetNextItem(i, LVNI_SELECTED)) {
            CString path;
            view->GetItemPath(i, path);
            if (!path.IsEmpty())
                m_selection.Add(path);
        }
    }
    // The tree and the lists hold ANSI paths alone.
    if (!IsFileListFocused())
        for (int i = 0; i < m_selection.GetSize(); ++i)
            m_selectionWide.push_back(WideFromAnsi(m_selection[i]));
    return static_cast<int>(m_selection.GetSize());
}

int CMainFrame::AddSelectionToTab(int tab)
{
    CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList());
    CPlayListView* view = GetPlayList(tab);
    if (!list || !view)
        return -1;
    int result = -1;
    CStringArray refused;
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED)) {
        CString path = list->GetItemPath(i);
        if (path.IsEmpty() || !KovaFileTypes().IsPluginTypeUsable(path))
            continue;
        if (!KovaFileTypes().IsPlayableFile(path) && !KovaFileTypes().IsPlayListFile(path))
            continue;
        result = view->AddFile(path, 1);
        // A media file gets a row unless the engine cannot read it.
        if (result == -1 && KovaFileTypes().IsPlayableFile(path))
            refused.Add(path);
    }
    ReportUnplayable(refused);
    return result;
}

void CMainFrame::ReportUnplayable(const CStringArray& refused)
{
    if (refused.GetSize() == 0)
        return;
    CString message;
    if (refused.GetSize() == 1) {
        // A file that opens holds something the engine does not know as media.
        message.Format("%s:%s", static_cast<LPCSTR>(refused[0]),
                       UITranslate(FileExists(refused[0]) ? "Unsupported file format!"
                                                          : "Error in getting file information!"));
    } else {
        message = UITranslate("These files cannot be read and are left out:");
        for (int i = 0; i < refused.GetSize(); ++i) {
            message += "\n";
            message += refused[i];
        }
    }
    AfxMessageBox(message, MB_OK | MB_ICONSTOP);
}

// ---------------------------------------------------------------------------
// The player commands

void CMainFrame::OnPlay()
{
    if (CollectSelection() == 0)
        return;
    char root[4] = "";
    if (IsAudioCdDrive(m_selection[0], root, sizeof root)) {
        PlayCdTracks(root);
        return;
    }
    int index = AddSelectionToTab(0);
    if (index != -1)
        if (CPlayListView* playlist = GetPlayList(0))
            playlist->PlayItem(index);
}

void CMainFrame::OnPause()
{
    KovaPlayerHolder& players = KovaGetApp()->Services().players;
    if (players.Engine() && players.MainPlayer())
        players.Engine()->PostEvent(players.MainPlayer(), kEventPause);
    players.SetPlayState(2);
}

void CMainFrame::OnStop()
{
    KovaPlayerHolder& players = KovaGetApp()->Services().players;
    if (players.Engine() && players.MainPlayer())
        players.Engine()->PostEvent(players.MainPlayer(), kEventStop);
    players.SetPlayState(0);
}

void CMainFrame::OnBackward()
{
    KovaPlayerService& players = KovaPlayers();
    if (players.Engine() && players.MainPlayer())
        players.Engine()->PostEvent(players.MainPlayer(), kEventPrevious);
}

void CMainFrame::OnForward()
{
    KovaPlayerService& players = KovaPlayers();
    if (players.Engine() && players.MainPlayer())
        players.Engine()->PostEvent(players.MainPlayer(), kEventNext);
}

void CMainFrame::OnRepeat()
{
    CKovaApp* app = KovaGetApp();
    PlayerEngine* engine = KovaPlayers().Engine();
    Player* main = KovaPlayers().MainPlayer();
    if (!engine || !main)
        return;
    int mode = engine->GetRepeatMode(main) == 0 ? 2 : 0;
    engine->SetRepeatMode(main, mode);
    app->WriteProfileInt(kSettings, "RepeatMode", mode);
}

void CMainFrame::OnShuffle()
{
    CKovaApp* app = KovaGetApp();
    PlayerEngine* engine = KovaPlayers().Engine();
    Player* main = KovaPlayers().MainPlayer();
    if (!engine || !main)
        return;
    bool shuffle = !engine->GetShuffle(main);
    engine->SetShuffle(main, shuffle);
    app->WriteProfileInt(kSettings, "ShuffleMode", shuffle ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The tools

void CMainFrame::OnRecord()
{
    if (KovaTools().RunRecorderDialog)
        KovaTools().RunRecorderDialog(this);
}

void CMainFrame::OnAddToFavorite()
{
    AddSelectionToTab(1);
}

void CMainFrame::OnFormatConvert()
{
    FillJobs(m_selection, CollectSelection());
    if (RunToolWizard(this, "Convert file", kWizardBitmap, {kConvertPage, kConvertListPage}, 1, 1, 0) == IDOK)
        if (CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList()))
            list->Refresh();
}

void CMainFrame::OnExtract()
{
    if (CollectSelection() == 0)
        return;
    const CString& first = m_selection[0];
    if (!KovaFileTypes().IsPluginTypeUsable(first) || !KovaFileTypes().IsPlayableFile(first))
        return;
    FillJobs(m_selection, 1);
    RunToolWizard(this, "Extract from file", kExtractBitmap, {kExtractPage}, 1, 1, 0);
}

void CMainFrame::OnMerge()
{
    int count = CollectSelection();
    FillJobs(m_selection, count);
    if (count == 0)
        return;
    RunToolWizard(this, "Merge to file", kMergeBitmap, {kMergePage}, 1, 1, 0);
}

void CMainFrame::OnCompress()
{
    int count = CollectSelection();
    // The job list carries the file names to the dialog.
    KovaJobs().ClearJobList();
    for (int i = 0; i < count; ++i)
        KovaJobs().Add(std::make_unique<ConvertJob>(m_selection[i]));
    if (count == 0 || !KovaTools().RunCompressDialog)
        return;
    bool archive = KovaFileTypes().IsArchiveFile(m_selection[0]) != FALSE;
    KovaTools().RunCompressDialog(this, archive ? 1 : 0, UITranslate(archive ? "Uncompress file" : "Compress file"));
}

// ---------------------------------------------------------------------------
// Info and Save As

void CMainFrame::OnInfo()
{
    if (CollectSelection() == 0)
        return;
    CString path = m_selection[0];
    if (!KovaFileTypes().IsPlayableFile(path)) {
        CWnd* pane = IsFileListFocused() ? GetFileList() : IsFolderTreeFocused() ? GetFolderTree() : nullptr;
        if (pane)
            pane->SendMessage(kMsgProperties);
        return;
    }
    ChangeFileFormat(path);
}

int CMainFrame::ChangeFileFormat(LPCSTR path)
{
    PlayerEngine* engine = KovaPlayers().Engine();
    if (!engine || !path)
        return -1;
    MediaFileInfo edited;
    if (engine->GetMediaFileInfo(path, &edited) != 0) {
        AfxMessageBox(UITranslate("Error"), MB_OK | MB_ICONSTOP);
        return -1;
    }
    CString ext = GetPathExt(path);
    if (KovaFileDialogs().ChooseOutputFormat(&edited, ext) != 0)
        return 1;
    if (edited.changeMode != 0 &&
        AfxMessageBox(UITranslate("Continue to transform file format?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 1;
    MediaFileInfo current;
    if (engine->GetMediaFileInfo(path, &current) != 0) {
        AfxMessageBox(UITranslate("Error"), MB_OK | MB_ICONSTOP);
        return -1;
    }

    bool convert;
    if (edited.changeMode == 3) {
        bool same = edited.channels == current.channels && edited.bits == current.bits &&
                    edited.rate == current.rate && strcmp(edited.comment, current.comment) == 0;
        if (same)
            return 1;
        convert = true;
    } else if (edited.changeMode == 2) {
        convert = !(SameId3Flags(edited.id3v1, current.id3v1) && edited.channels >= current.channels &&
                    edited.rate == current.rate);
    } else {
        return 1;
    }

    // A file the user made read-only stays as it is: some file systems (and
    // Wine run by root) would let the rename or the tag through.
    if (!IsPathWritable(path)) {
        KovaProgramFiles::ShowPathError("%s cannot be changed.", path);
        return -1;
    }
    if (!convert) {
        // The tag alone, in place: a tag that does not go on whole leaves
        // the file as it was.
        if (edited.changeMode == 2 && edited.id3v1 && MP3SetID3v1Info(path, edited.id3v1) != 0) {
            AfxMessageBox(UITranslate("Error!"), MB_OK | MB_ICONSTOP);
            return -1;
        }
        return 0;
    }
    // The new file is made whole beside the old one, on its volume, and
    // takes its name by a rename: the old file is never opened for writing,
    // so a full disk or a failed conversion leaves it as it was, and another
    // program that saved the file (or took it away) while it was being
    // converted keeps its own.
    CString title = CString(UITranslate("Transforming:")) + path;
    const int result = KovaFiles().SaveBeside(path, [&](LPCSTR temp) -> int {
        if (KovaJobs().ConvertFile(title, path, temp, &edited, path) != 0)
            return -1;
        // The converter removes what it could not finish; what is left must
        // also read back as the whole sound before it takes the old file's
        // place.
        MediaFileInfo made;
        bool whole = engine->GetMediaFileInfo(temp, &made) == 0 && abs(made.duration - current.duration) <= 1;
        bool tagged = !(edited.changeMode == 2 && edited.id3v1) || MP3SetID3v1Info(temp, edited.id3v1) == 0;
        if (!whole || !tagged) {
            // The conversion itself went well: without a word the user
            // would take the unchanged file for the changed one.
            AfxMessageBox(UITranslate("Error!"), MB_OK | MB_ICONSTOP);
            return -2;
        }
        return 1;
    });
    return result > 0 ? 0 : -1;
}

void CMainFrame::OnSaveAs()
{
    if (CollectSelection() == 0)
        return;
    CString source = m_selection[0];
    CString ext = GetPathExt(source);
    if (!KovaFileTypes().IsPluginTypeUsable(source))
        return;
    if (KovaFileTypes().IsCdTrackFile(source)) {
        OnRip();
        return;
    }
    MediaFileInfo format;
    PlayerEngine* engine = KovaPlayers().Engine();
    if (!engine || engine->GetMediaFileInfo(source, &format) != 0)
        return;
    CString caption;
    caption.Format("%s(%s%s)", UITranslate("Please select a file"), UITranslate("Transforming:"),
                   static_cast<LPCSTR>(source));
    // Offered: the audio types this source can be written as.
    KovaFileDialogService& dialogs = KovaFileDialogs();
    if (!dialogs.DoFileDialog(this, kTypeAudio | kTypeWritable, TRUE, caption, source, ext, &format) ||
        dialogs.Results().GetSize() == 0)
        return;
    SaveFileAs(source, dialogs.Results()[0], &format);
}

int CMainFrame::SaveFileAs(LPCSTR source, LPCSTR target, const MediaFileInfo* format)
{
    CKovaApp* app = KovaGetApp();
    if (!source || !target || !format || !KovaFileTypes().IsPluginTypeUsable(target))
        return -1;
    // Windows names ignore case: "A.WAV" is "a.wav", and converting a file
    // onto itself would truncate the source it reads.
    // A name too long for the buffer leaves it empty: two such names would
    // pass for one file.
    char fullSource[MAX_PATH] = "", fullTarget[MAX_PATH] = "";
    const DWORD sourceLength = ::GetFullPathNameA(source, MAX_PATH, fullSource, nullptr);
    const DWORD targetLength = ::GetFullPathNameA(target, MAX_PATH, fullTarget, nullptr);
    if (!sourceLength || sourceLength >= MAX_PATH || !targetLength || targetLength >= MAX_PATH)
        return -1;
    if (_stricmp(fullSource, fullTarget) == 0)
        return 0;
    const bool replacing = ::GetFileAttributesA(fullTarget) != INVALID_FILE_ATTRIBUTES;
    KovaProgramFiles& files = app->Services().files;
    int result = files.SaveBeside(target, [&](LPCSTR made) -> int {
        // A copy only when nothing is to change: a rate, channels or tag
        // chosen with "&Option" is a conversion whatever the extension.
        if (GetPathExt(source).CompareNoCase(GetPathExt(target)) == 0 && format->changeMode == 0)
            return files.CopyToSave(source, made, fullTarget);
        KovaJobs().ClearJobList();
        ConvertJob* job = KovaJobs().Add(std::make_unique<ConvertJob>(source));
        job->SetOutput(made);
        job->SetShownOutput(fullTarget);
        job->mode = 0;
        job->format = new MediaFileInfo;
        app->CopyMediaFileInfo(job->format, format);
        // Finished, not merely ended: a cancelled batch, or one that an
        // item's failure ended, is no saved file, whatever it left (the
        // converter said why). A read-back cannot judge it: a headerless
        // type (raw, sb) does not read back.
        bool done = false;
        RunToolWizard(this, "Progress", kWizardBitmap, {}, 1, 1, 1, &done);
        return done && ::GetFileAttributesA(made) != INVALID_FILE_ATTRIBUTES ? 2 : -1;
    });
    if (result == 2 || replacing)
        if (CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList()))
            list->Refresh();
    return result < 0 ? -1 : result;
}

// ---------------------------------------------------------------------------
// The update of the command range

void CMainFrame::OnUpdateCommandRange(CCmdUI* pCmdUI)
{
    const UINT id = pCmdUI->m_nID;
    PlayerEngine* engine = KovaPlayers().Engine();
    Player* player = KovaPlayers().MainPlayer();
    bool alive = engine && engine->IsPlayerAlive(player);

    // The selection's first path and its size, read without building the
    // list: the toolbar asks at every idle moment, for every button.
    CString first;
    int count = PeekSelection(this, first);
    bool any = count > 0;
    bool listFocused = GetFocusedList() != nullptr;
    bool playable = any && (KovaFileTypes().IsPlayableFile(first) || KovaFileTypes().IsPlayListFile(first));
    bool burnable = any && KovaFileTypes().IsBurnableFile(first);
    bool writable = any && IsPathWritable(first);

    BOOL enable = TRUE;
    switch (id) {
    case ID_PLAY: {
        char root[4] = "";
        bool disc = any && (IsFileListFocused() || IsFolderTreeFocused()) && IsAudioCdDrive(first, root, sizeof root);
        enable = (playable || disc) && alive;
        break;
    }
    case ID_PAUSE:
        enable = engine && engine->GetPlayState(player) == kStatePlaying;
        break;
    case ID_STOP:
        enable = engine && engine->GetPlayState(player) != kStateStopped;
        break;
    case ID_BACKWARD:
    case ID_FORWARD:
        // Both act on the main player, whatever list has the focus.
        enable = engine && player && engine->GetItemCount(player) > 1;
        break;
    case ID_SHUFFLE:
        pCmdUI->SetCheck(engine && player && engine->GetShuffle(player) ? 1 : 0);
        break;
    case ID_REPEAT:
        pCmdUI->SetCheck(engine && player && engine->GetRepeatMode(player) != 0 ? 1 : 0);
        break;
    case ID_SAVE_AS:
        enable = any && (burnable || KovaFileTypes().IsCdTrackFile(first));
        break;
    case ID_COMPRESS:
        enable = any && KovaTools().RunCompressDialog != nullptr;
        pCmdUI->SetText(UITranslate(any && KovaFileTypes().IsArchiveFile(first) ? "Uncompre&ss ..." : "Compre&ss ..."));
        break;
    // The Edit commands on the panes have their own update
    // (FrameEditCommands.cpp).
    case 42906:
        enable = any;
        break;
    case 42908:
    case 42909:
        enable = (any || !PeekWideSelection(this).empty()) && !SelectionHasRoot(this);
        break;
    case ID_BURN_DATA:
        enable = any && (listFocused || writable);
        break;
    case ID_NEW_FOLDER:
        enable = !listFocused && IsPathWritable(m_strCurrentFolder);
        break;
    case 42903: {
        const std::wstring wide = any ? std::wstring() : PeekWideSelection(this);
        enable = (writable || (!wide.empty() && IsPathWritable(wide.c_str()))) && !SelectionHasRoot(this);
        break;
    }
    case ID_ADD_TO_FAVORITE:
    case 42910:
        enable = playable;
        break;
    case ID_FORMAT_CONVERT:
        enable = burnable && HasWizardPage(kConvertPage);
        break;
    case ID_EXTRACT:
        enable = burnable && HasWizardPage(kExtractPage);
        break;
    case ID_MERGE:
        enable = count > 1 && burnable && HasWizardPage(kMergePage);
        break;
    case ID_CD_RIP:
        enable = any && KovaFileTypes().IsCdTrackFile(first) && KovaTools().RunRipDialog != nullptr;
        break;
    case ID_EDIT_CD_TEXT: {
        CPlayListView* focused = GetFocusedList();
        enable = focused && focused->GetKind() == CPlayListView::kBurningList;
        break;
    }
    case ID_CD_MENU:
        enable = KovaCountCdDrives() > 0;
        break;
    case ID_RECORD:
        enable = KovaTools().RunRecorderDialog != nullptr;
        break;
    case ID_SHOW_PLAYER:
        enable = alive;
        pCmdUI->SetText(UITranslate(engine && !engine->IsPlayerHidden(player) ? "Hide &Player" : "Show &Player"));
        break;
    case ID_SHOW_EXPLORER:
        pCmdUI->SetText(UITranslate(m_bExplorerHidden ? "Show &Explorer" : "Hide &Explorer"));
        break;
    case ID_SHOW_WIZARD: {
        bool shown = m_pWizard && m_pWizard->GetSafeHwnd() && m_pWizard->IsWindowVisible();
        pCmdUI->SetText(UITranslate(shown ? "Hide &Wizard" : "Show &Wizard"));
        break;
    }
    case ID_BRING_OUT_PLAYER:
        enable = alive;
        break;
    default:
        break;
    }
    // A command whose handler is not there yet is not offered.
    AFX_CMDHANDLERINFO handler = {};
    if (enable && !OnCmdMsg(id, CN_COMMAND, nullptr, &handler))
        enable = FALSE;
    pCmdUI->Enable(enable);
}
