#include "views/PlayListView.h"

#include "CodePages.h"
#include "DroppedNames.h"
#include "KovaApp.h"
#include "KovaAppServices.h"
#include "hub/AppServices.h"
#include "bars/UIStatusBar.h"
#include "frame/MainFrame.h"
#include "helpers/PathHelpers.h"
#include "helpers/TimeHelpers.h"
#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "res/Resource.h"
#include "shell/ShellItemGuard.h"

#include <memory>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CPlayListView, CListViewEx)

BEGIN_MESSAGE_MAP(CPlayListView, CListViewEx)
    ON_MESSAGE(kNotifyItemStarted, OnItemPlaying)
    ON_MESSAGE(kNotifyStopped, OnPlayStopped)
    ON_MESSAGE(kMsgOpenFiles, OnOpenFiles)
    ON_MESSAGE(kMsgRunOpenFiles, OnRunOpenFiles)
    ON_MESSAGE(kMsgRebuildAndMark, OnRebuildAndMark)
    ON_COMMAND(ID_ADD_FILES, OnAddFiles)
    ON_COMMAND(ID_DELETE, OnDelete)
    ON_COMMAND(ID_MOVE_UP, OnMoveUp)
    ON_COMMAND(ID_MOVE_DOWN, OnMoveDown)
    ON_COMMAND(ID_SAVE_LIST, OnSaveList)
    ON_COMMAND(ID_COPY, OnCopy)
    ON_COMMAND(ID_PASTE, OnPaste)
    ON_UPDATE_COMMAND_UI(ID_PASTE, OnUpdatePaste)
    ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_REFRESH, OnRefresh)
    ON_COMMAND(ID_PLAY, OnPlay)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_WM_DROPFILES()
    ON_WM_SETFOCUS()
    ON_WM_LBUTTONDBLCLK()
    ON_COMMAND(ID_EDIT_CD_TEXT, OnEditCdText)
    ON_WM_ERASEBKGND()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITA, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDITA, OnEndLabelEdit)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

struct Column {
    const char* key;
    int format;
    int width;
};
const Column kColumnTable[CPlayListView::kColumns] = {
    {"No.", LVCFMT_CENTER, 80},  {"Path", LVCFMT_LEFT, 240}, {"Title", LVCFMT_LEFT, 180},
    {"Artist", LVCFMT_LEFT, 80}, {"Time", LVCFMT_CENTER, 80}, {"Year", LVCFMT_CENTER, 80},
    {"Genre", LVCFMT_LEFT, 80},  {"Description", LVCFMT_LEFT, 240},
};
// Every row of the burning list shows the CD music type's icon.
const UINT kBurnRowIcon = 509;

const char* Text(const char* key)
{
    return UITranslate(key);
}

PlayerEngine* Engine()
{
    return KovaPlayers().Engine();
}

// Windows file names ignore case, and so does the engine's playlist.
bool SamePath(LPCSTR a, LPCSTR b)
{
    return lstrcmpiA(a, b) == 0;
}

// Sizes past 4 GB count: a burning list may hold a DVD's files.
ULONGLONG FileSize64(LPCSTR path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !*path || !::GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void ShowPathMessage(LPCSTR path, const char* key)
{
    CString message;
    message.Format("%s:%s", path, Text(key));
    AfxMessageBox(message, MB_OK);
}

// What a play list gave that the user would otherwise miss: the entries left
// out because Kova cannot name their files, and a list that gave no row.
void ReportListEntries(LPCSTR path, const std::vector<std::string>& refused, bool anyRow)
{
    if (!refused.empty()) {
        CString message;
        message.Format("%s:%s", path, Text("These entries were left out:"));
        for (const std::string& name : refused)
            message += CString("\n") + name.c_str() + " (" + Text("a name that cannot be a file here") + ")";
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
    if (!anyRow)
        ShowPathMessage(path, "The play list holds no entry that can be played!");
}

}  // namespace

CPlayListView::CPlayListView()
{
    m_szListFile[0] = '\0';
}

CPlayListView::~CPlayListView() = default;

BOOL CPlayListView::PreCreateWindow(CREATESTRUCTA& cs)
{
    // The type icon lists are the application's: the control must not free them.
    cs.style |= LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_SHAREIMAGELISTS;
    return CListViewEx::PreCreateWindow(cs);
}

BOOL CPlayListView::PreTranslateMessage(MSG* pMsg)
{
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) && pMsg->wParam == VK_DELETE &&
        pMsg->hwnd == m_hWnd)
        OnDelete();
    return CListViewEx::PreTranslateMessage(pMsg);
}

void CPlayListView::OnInitialUpdate()
{
    CListViewEx::OnInitialUpdate();
    CListCtrl& list = List();
    if (list.GetHeaderCtrl() && list.GetHeaderCtrl()->GetItemCount() > 0)
        return;  // a second initial update (a new document) keeps the columns
    for (int i = 0; i < kColumns; ++i)
        list.InsertColumn(i, Text(kColumnTable[i].key), kColumnTable[i].format, kColumnTable[i].width, i);
    ShowTypeImages();
    if (!m_stateImages.GetSafeHandle())
        m_stateImages.Create(IDB_PLAY_MARKS, 16, 1, RGB(255, 0, 0));
    if (m_stateImages.GetSafeHandle())
        list.SetImageList(&m_stateImages, LVSIL_STATE);
    DragAcceptFiles(TRUE);
}

void CPlayListView::ShowTypeImages()
{
    KovaFileTypeService& types = KovaFileTypes();
    if (!types.SmallIcons()->GetSafeHandle())
        return;
    List().SetImageList(types.LargeIcons(), LVSIL_NORMAL);
    List().SetImageList(types.SmallIcons(), LVSIL_SMALL);
}

void CPlayListView::TranslateColumns()
{
    for (int i = 0; i < kColumns; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<char*>(Text(kColumnTable[i].key));
        List().SendMessage(LVM_SETCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
}

void CPlayListView::Bind(int kind, Player* player, LPCSTR listFile)
{
    m_nKind = kind;
    m_pPlayer = player;
    lstrcpynA(m_szListFile, listFile ? listFile : "", MAX_PATH);
    m_bListUnread = false;
    // The tab's name as the window's text: what tools outside the program find it by.
    static const char* const kTitles[] = {"Playlist", "Favorites", "Burning list"};
    if (m_hWnd && kind >= 0 && kind <= 2)
        SetWindowText(kTitles[kind]);
}

int CPlayListView::TypeImage(LPCSTR path) const
{
    KovaFileTypeService& types = KovaFileTypes();
    int icon = m_nKind == kBurningList ? static_cast<int>(kBurnRowIcon) : types.GetTypeIcon(path);
    int image = 0;
    if (!types.IconImage(icon, image))
        image = 0;
    return image;
}

int CPlayListView::AddItemRow(LPCSTR path, int flag)
{
    PlayerEngine* engine = Engine();
    if (!engine || !path || !*path)
        return -1;
    if ((flag & 1) && m_pPlayer) {
        char item[PlayerEngine::kPathBuffer];
        int count = engine->GetItemCount(m_pPlayer);
        for (int i = 0; i < count; ++i) {
            if (engine->GetItemPath(m_pPlayer, i, item) != 0 || !SamePath(item, path))
                continue;
            if (m_nKind == kPlaylist)
                return i;
            CString question;
            question.Format("%s %s", path, Text("already in the list,continue?"));
            if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return i;
            break;
        }
    }
    std::unique_ptr<MediaFileInfo> info(new MediaFileInfo);
    if (engine->GetMediaFileInfo(path, info.get()) != 0)
        return -1;

    CListCtrl& list = List();
    list.SetRedraw(FALSE);
    int index = InsertRow(path, true);
    // A row the engine's playlist cannot take would put every later row off
    // its item by one.
    if (index >= 0 && (flag & 1) && m_pPlayer && !engine->AddPlayListItem(m_pPlayer, path, "", -1, -1, nullptr)) {
        list.DeleteItem(index);
        index = -1;
    }
    list.SetRedraw(TRUE);
    return index;
}

int CPlayListView::InsertRow(LPCSTR path, bool loud)
{
    CListCtrl& list = List();
    int count = list.GetItemCount();
    char number[16];
    wsprintfA(number, "%03d", count + 1);
    LVITEMA row = {};
    row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    row.iItem = count;
    row.pszText = number;
    row.iImage = TypeImage(path);
    row.state = INDEXTOSTATEIMAGEMASK(1);
    row.stateMask = LVIS_STATEIMAGEMASK;
    int index = list.InsertItem(&row);
    if (index >= 0) {
        list.SetItemText(index, kColPath, path);
        FillItemInfo(index, loud);
    }
    return index;
}

bool CPlayListView::FillItemInfo(int row, bool loud)
{
    CListCtrl& list = List();
    CString path = list.GetItemText(row, kColPath);
    std::unique_ptr<MediaFileInfo> info(new MediaFileInfo);
    if (Engine()->GetMediaFileInfo(path, info.get()) != 0) {
        if (loud)
            ShowPathMessage(path, "Error in getting file information!");
        return false;
    }
    ID3Info* tag = info->id3v1;
    if (tag) {
        list.SetItemText(row, kColTitle, tag->title ? tag->title : "");
        list.SetItemText(row, kColArtist, tag->artist ? tag->artist : "");
        list.SetItemText(row, kColGenre, tag->genre ? tag->genre : "");
        char year[16] = "";
        if (tag->year > 1900 && tag->year < 2050)
            wsprintfA(year, "%d", tag->year);
        list.SetItemText(row, kColYear, year);
        list.SetItemText(row, kColDescription, tag->comment ? tag->comment : "");
    } else {
        list.SetItemText(row, kColDescription, info->comment);
    }
    if (info->duration > 0) {
        char time[32];
        FormatHms(info->duration, time);
        list.SetItemText(row, kColTime, time);
    }
    return true;
}

int CPlayListView::AddFile(LPCSTR path, int flag)
{
    if (!path || !*path)
        return -1;
    if (m_nKind == kBurningList && !KovaFileTypes().IsBurnableFile(path) && !KovaFileTypes().IsPlayListFile(path))
        return -1;
    CWaitCursor wait;
    int result = -1;
    if (KovaFileTypes().IsPlayableFile(path)) {
        result = AddItemRow(path, flag);
    } else if (KovaFileTypes().IsPlayListFile(path)) {
        // An added play list is only read: the tab keeps its own list file,
        // so "Sa&ve list" and an emptied list never touch what was dropped.
        DWORD attributes = ::GetFileAttributesA(path);
        bool there = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        // A list that is there but does not open (another program holds it)
        // is not read: the engine would take its name for a song.
        bool readable = there && FileExists(path);
        if (there && !readable && lstrcmpiA(path, m_szListFile) == 0)
            m_bListUnread = true;
        if (m_pPlayer && readable) {
            int before = Engine()->GetItemCount(m_pPlayer);
            std::vector<std::string> refused;
            Engine()->AddUrl(m_pPlayer, path, &refused);
            int count = Engine()->GetItemCount(m_pPlayer);
            // The handed-over list plays its first entry, not its last.
            result = count > before ? before : -1;
            if (count - 1 >= 0)
                ReloadFromPlayer();
            // The tab's own list file is empty whenever the user emptied the
            // tab: that is no news at start-up.
            ReportListEntries(path, refused, count > before || lstrcmpiA(path, m_szListFile) == 0);
        }
    }
    UpdateTotals();
    return m_nKind == kBurningList ? -1 : result;
}

int CPlayListView::RemoveRow(int index, int flag)
{
    CString path;
    GetItemPath(index, path);
    List().DeleteItem(index);
    if ((flag & 1) && m_pPlayer)
        Engine()->RemoveItemsByPath(m_pPlayer, path);
    return 1;
}

int CPlayListView::GetColumnText(int index, int column, CString& text)
{
    if (index < 0)
        return -1;
    text = List().GetItemText(index, column);
    return 0;
}

int CPlayListView::GetItemPath(int index, CString& text)
{
    return GetColumnText(index, kColPath, text);
}

int CPlayListView::GetItemTitle(int index, CString& text)
{
    return GetColumnText(index, kColTitle, text);
}

int CPlayListView::GetItemArtist(int index, CString& text)
{
    return GetColumnText(index, kColArtist, text);
}

int CPlayListView::GetItemTime(int index, CString& text)
{
    return GetColumnText(index, kColTime, text);
}

int CPlayListView::ReloadFromPlayer()
{
    if (!m_pPlayer)
        return -1;
    CListCtrl& list = List();
    list.SetRedraw(FALSE);
    list.DeleteAllItems();
    char item[PlayerEngine::kPathBuffer];
    int count = Engine()->GetItemCount(m_pPlayer);
    // Row n stays engine item n: an item whose media cannot be read keeps its
    // row with the path alone.
    for (int i = 0; i < count; ++i) {
        if (Engine()->GetItemPath(m_pPlayer, i, item) != 0)
            item[0] = '\0';
        InsertRow(item, false);
    }
    list.SetRedraw(TRUE);
    return 0;
}

void CPlayListView::Renumber()
{
    CListCtrl& list = List();
    char number[16];
    for (int i = 0; i < list.GetItemCount(); ++i) {
        wsprintfA(number, "%03d", i + 1);
        list.SetItemText(i, kColNumber, number);
    }
}

int CPlayListView::SyncToPlayer()
{
    if (!m_pPlayer)
        return -1;
    PlayerEngine* engine = Engine();
    char current[PlayerEngine::kPathBuffer];
    bool hasCurrent = engine->GetCurrentItemPath(m_pPlayer, current) == 0;
    engine->ClearPlayList(m_pPlayer);
    CListCtrl& list = List();
    for (int i = 0; i < list.GetItemCount(); ++i)
        engine->AddPlayListItem(m_pPlayer, list.GetItemText(i, kColPath), "", -1, -1, nullptr);
    if (hasCurrent)
        engine->SelectItemByPath(m_pPlayer, current);
    return 0;
}

int CPlayListView::SaveList()
{
    if (m_bListUnread)
        return -1;
    if (List().GetItemCount() == 0) {
        if (m_szListFile[0])
            ::DeleteFileA(m_szListFile);
        return -1;
    }
    const char* dot = strrchr(m_szListFile, '.');
    if (!m_pPlayer || !dot || lstrcmpiA(dot + 1, "m3u") != 0)
        return -1;
    return WriteListFile(m_szListFile);
}

int CPlayListView::WriteListFile(LPCSTR path)
{
    if (!m_pPlayer || !path || !*path)
        return -1;
    // A list file the user made read-only stays as it is, whatever the file
    // system lets through.
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return -1;
    // Written under a working name beside the list file, noted until it has
    // the list file's name or is gone, so that a Kova ended meanwhile leaves
    // no file of its own for good. The engine takes the format from the
    // extension, which the working name keeps.
    KovaFileService& files = KovaFiles();
    SaveBesideRun run;
    const int begun = files.BeginSaveBeside(path, &run);
    if (begun <= 0)
        return begun;
    const int written = Engine()->WritePlayList(m_pPlayer, run.made.c_str()) == 0 ? 1 : -1;
    const int placed = files.EndSaveBeside(&run, written);
    return placed > 0 ? 0 : placed;
}

void CPlayListView::ClearList()
{
    List().DeleteAllItems();
    if (m_pPlayer)
        Engine()->ClearPlayList(m_pPlayer);
    UpdateTotals();
}

int CPlayListView::RefreshTotals()
{
    UpdateTotals();
    return 1;
}

void CPlayListView::UpdateTotals()
{
    CListCtrl& list = List();
    int rows = list.GetItemCount();
    int seconds = 0;
    ULONGLONG bytes = 0;
    for (int i = 0; i < rows; ++i) {
        int time = ParseHms(list.GetItemText(i, kColTime));
        if (time > 0)
            seconds += time;
        bytes += FileSize64(list.GetItemText(i, kColPath));
    }
    m_nTotalSeconds = seconds;
    char kilobytes[64];
    CKovaApp::FormatThousands(static_cast<int>(bytes / 1024), kilobytes);
    char time[32];
    FormatHms(seconds, time);
    m_strTotals.Format("%d %s,%sKB,%s", rows, Text(m_nKind == kBurningList ? "track(s)" : "file(s)"), kilobytes,
                       time);
    // Only the list the user works in speaks in the status bar: adding to a
    // list in the background must not take the pane from it.
    CMainFrame* frame = KovaGetMainFrame();
    if (frame && frame->m_pFocusPane == this && frame->GetStatusBar()->GetSafeHwnd())
        frame->GetStatusBar()->SetPaneText(ID_INDICATOR_FILE, m_strTotals, true);
}

void CPlayListView::OnSetFocus(CWnd* pOldWnd)
{
    CListViewEx::OnSetFocus(pOldWnd);
    if (CMainFrame* frame = KovaGetMainFrame())
        frame->SetFocusedPane(this);
    UpdateTotals();
}

int CPlayListView::FirstSelected()
{
    return List().GetNextItem(-1, LVNI_SELECTED);
}

void CPlayListView::OnDelete()
{
    CListCtrl& list = List();
    if (list.GetNextItem(-1, LVNI_SELECTED) < 0)
        return;
    CWaitCursor wait;
    for (int row; (row = list.GetNextItem(-1, LVNI_SELECTED)) >= 0;)
        RemoveRow(row, 1);
    Renumber();
    SyncToPlayer();
    UpdateTotals();
}

void CPlayListView::SwapRows(int a, int b)
{
    if (a == b)
        return;
    CListCtrl& list = List();
    LVITEMA items[2] = {};
    int rows[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
        items[k].mask = LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
        items[k].iItem = rows[k];
        items[k].stateMask = static_cast<UINT>(-1);
        list.GetItem(&items[k]);
    }
    for (int column = 0; column < kColumns; ++column) {
        CString first = list.GetItemText(a, column);
        CString second = list.GetItemText(b, column);
        list.SetItemText(a, column, second);
        list.SetItemText(b, column, first);
    }
    for (int k = 0; k < 2; ++k) {
        LVITEMA item = items[1 - k];
        item.iItem = rows[k];
        item.stateMask = static_cast<UINT>(-1);
        list.SetItem(&item);
    }
}

void CPlayListView::MoveRow(int from, int to)
{
    // Adjacent swaps carry the row whole, whatever the length of its texts.
    for (; from < to; ++from)
        SwapRows(from, from + 1);
    for (; from > to; --from)
        SwapRows(from, from - 1);
}

void CPlayListView::OnMoveUp()
{
    int row = FirstSelected();
    if (row <= 0)
        return;
    CListCtrl& list = List();
    MoveRow(row, row - 1);
    list.SetItemState(row - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Renumber();
    SyncToPlayer();
}

void CPlayListView::OnMoveDown()
{
    int row = FirstSelected();
    CListCtrl& list = List();
    if (row < 0 || row >= list.GetItemCount() - 1)
        return;
    MoveRow(row, row + 1);
    list.SetItemState(row + 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Renumber();
    SyncToPlayer();
}

void CPlayListView::SortTextItems(int column, BOOL ascending, int low, int high)
{
    CListCtrl& list = List();
    CHeaderCtrl* header = list.GetHeaderCtrl();
    if (!header || column >= header->GetItemCount() || low >= high)
        return;
    int lo = low, hi = high;
    CString pivot = list.GetItemText((low + high) / 2, column);
    auto compare = [&](int row) { return strcmp(list.GetItemText(row, column), pivot); };
    while (lo <= hi) {
        if (ascending) {
            while (lo < high && compare(lo) < 0)
                ++lo;
            while (hi > low && compare(hi) > 0)
                --hi;
        } else {
            while (lo < high && compare(lo) > 0)
                ++lo;
            while (hi > low && compare(hi) < 0)
                --hi;
        }
        if (lo <= hi) {
            if (strcmp(list.GetItemText(lo, column), list.GetItemText(hi, column)) != 0)
                SwapRows(lo, hi);
            ++lo;
            --hi;
        }
    }
    if (low < hi)
        SortTextItems(column, ascending, low, hi);
    if (lo < high)
        SortTextItems(column, ascending, lo, high);
}

int CPlayListView::SortColumn(int column)
{
    m_bSortAscending = column != m_nSortColumn ? TRUE : !m_bSortAscending;
    m_nSortColumn = column;
    SortTextItems(column, m_bSortAscending, 0, List().GetItemCount() - 1);
    Renumber();
    SyncToPlayer();
    return 0;
}

void CPlayListView::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    SortColumn(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
    *pResult = 0;
}

void CPlayListView::OnSaveList()
{
    if (List().GetItemCount() == 0)
        return;
    KovaFileDialogService& dialogs = KovaFileDialogs();
    if (m_nKind != kPlaylist)
        SaveList();
    if (dialogs.DoFileDialog(this, 2, TRUE, Text("Please input the file name(s)"), m_szListFile, "m3u", nullptr) &&
        dialogs.Results().GetSize() > 0) {
        CString name = dialogs.Results()[0];
        if (KovaFileTypes().IsPlayListFile(name)) {
            const char* dot = strrchr(name, '.');
            if (!dot || lstrcmpiA(dot + 1, "m3u") != 0) {
                ShowPathMessage(name, "Unsupported file format!");
                return;
            }
            // The Favorites and the Burning list keep their own files: the
            // chosen name gets a copy, the tab's file stays the one read at start.
            // A list that did not reach its file is no saved list: the user
            // is told (a full disk, a name that is a device).
            if (m_nKind == kPlaylist) {
                lstrcpynA(m_szListFile, name, MAX_PATH);
                if (SaveList() == -1)
                    ShowPathMessage(name, "Create file error!");
                return;
            }
            if (m_pPlayer && WriteListFile(name) == -1)
                ShowPathMessage(name, "Create file error!");
            return;
        }
    }
    // A cancel writes nothing: the Playlist's list file is one the user
    // chose in an earlier Save list, and the Favorites and the Burning list
    // went to their own files before the dialog.
}

void CPlayListView::OnCopy()
{
    CListCtrl& list = List();
    if (list.GetSelectedCount() == 0)
        return;
    std::vector<std::wstring> paths;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
        paths.push_back(WideFromAnsi(list.GetItemText(row, kColPath)));
    // The same list the explorer's panes copy into and paste from.
    KovaGetApp()->SetTransferList(UI_TRANSFER_COPY, paths);
}

void CPlayListView::OnPaste()
{
    CKovaApp* app = KovaGetApp();
    if (!app->m_pTransferList)
        return;
    CWaitCursor wait;
    for (const std::wstring& wide : app->GetTransferPaths()) {
        // The rows hold the paths the player opens, which are ANSI: a name
        // the code page cannot hold comes by its short form, when it has one.
        CString path;
        if (!ReachableAnsiPath(wide.c_str(), path)) {
            ShowNameRefused(0, wide.c_str());
            continue;
        }
        if (m_nKind == kBurningList && !KovaFileTypes().IsBurnableFile(path))
            continue;
        AddItemRow(path, 1);
    }
    UpdateTotals();
}

void CPlayListView::OnUpdatePaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(KovaGetApp()->m_pTransferList != nullptr);
}

void CPlayListView::OnSelectAll()
{
    CListCtrl& list = List();
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, LVIS_SELECTED, static_cast<UINT>(-1));
}

void CPlayListView::OnRefresh()
{
    ReloadFromPlayer();
    UpdateTotals();
}

void CPlayListView::OnDropFiles(HDROP hDropInfo)
{
    // Read wide and added as a paste adds: an ANSI read gave "?" for a name
    // the code page cannot hold, which reaches no file.
    int last = -1;
    for (const std::wstring& wide : KovaDroppedNames(hDropInfo)) {
        CString path;
        if (!ReachableAnsiPath(wide.c_str(), path)) {
            ShowNameRefused(0, wide.c_str());
            continue;
        }
        last = AddFile(path, 1);
    }
    ::DragFinish(hDropInfo);
    if (m_nKind == kPlaylist && last >= 0)
        PlayItem(last);
}

int CPlayListView::PlayItem(int row)
{
    KovaPlayerHolder& players = KovaGetApp()->Services().players;
    PlayerEngine* engine = players.Engine();
    Player* main = players.MainPlayer();
    if (!engine || !main)
        return -1;
    if (engine->GetPlayState(main) == 1) {
        players.ResumeIfPaused(main);
        return -1;
    }
    CString path;
    if (row >= 0)
        GetItemPath(row, path);
    if (!KovaFileTypes().IsPlayableFile(path))
        return -1;
    if (!FileExists(path)) {
        ShowPathMessage(path, "Error in getting file information!");
        return -1;
    }
    char current[PlayerEngine::kPathBuffer];
    if (engine->GetCurrentItemPath(main, current) != 0 || !SamePath(current, path))
        engine->PostEvent(main, 1);
    engine->SelectItemByPath(main, path);
    engine->ShowPlayer(true);
    engine->PostEvent(main, 2);
    players.SetPlayState(1);
    return 0;
}

void CPlayListView::OnPlay()
{
    if (!m_pPlayer)
        return;
    CListCtrl& list = List();
    if (m_nKind == kPlaylist) {
        int row = FirstSelected();
        if (row >= 0)
            PlayItem(row);
        return;
    }
    CMainFrame* frame = KovaGetMainFrame();
    CPlayListView* playlist = frame ? frame->GetPlayList(kPlaylist) : nullptr;
    if (!playlist)
        return;
    int last = -1;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
        last = playlist->AddItemRow(list.GetItemText(row, kColPath), 1);
    playlist->UpdateTotals();
    if (last >= 0)
        playlist->PlayItem(last);
}

void CPlayListView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CListViewEx::OnLButtonDblClk(nFlags, point);
    if (m_nKind == kBurningList) {
        int row = List().HitTest(point);
        if (row >= 0)
            List().EditLabel(row);
        return;
    }
    OnPlay();
}

void CPlayListView::OnAddFiles()
{
    RunOpenFiles(this);
}

LRESULT CPlayListView::OnOpenFiles(WPARAM wParam, LPARAM)
{
    // The player's thread waits in SendMessage: answer now, ask the user later.
    PostMessage(kMsgRunOpenFiles, wParam);
    return 0;
}

LRESULT CPlayListView::OnRunOpenFiles(WPARAM wParam, LPARAM)
{
    HWND owner = reinterpret_cast<HWND>(wParam);
    RunOpenFiles(owner && ::IsWindow(owner) ? CWnd::FromHandle(owner) : this);
    return 0;
}

void CPlayListView::RunOpenFiles(CWnd* owner)
{
    int first = -1;
    if (AskForFiles(owner, &first) && m_nKind == kPlaylist && first >= 0)
        PlayItem(first);
}

bool CPlayListView::AskForFiles(CWnd* owner, int* first, CStringArray* rows)
{
    KovaFileChooser& dialogs = KovaGetApp()->Services().fileDialogs;
    char caption[MAX_PATH];
    lstrcpynA(caption, Text("Please input the file name(s)"), MAX_PATH);
    if (dialogs.DoOpenFilesDialog(owner, 7, 0, OFN_ALLOWMULTISELECT, caption, MAX_PATH, "", "MP3") != IDOK)
        return false;
    CStringArray chosen;
    chosen.Copy(dialogs.Results());
    CListCtrl& list = List();
    int before = list.GetItemCount();
    for (int i = 0; i < chosen.GetSize(); ++i) {
        int index = AddFile(chosen[i], 1);
        if (i == 0 && first)
            *first = index;
    }
    if (!rows)
        return true;
    rows->RemoveAll();
    for (int i = 0; i < list.GetItemCount(); ++i) {
        CString path = list.GetItemText(i, kColPath);
        bool wanted = i >= before;
        for (int c = 0; !wanted && c < chosen.GetSize(); ++c)
            wanted = SamePath(path, chosen[c]) != 0;
        if (wanted)
            rows->Add(path);
    }
    return true;
}

std::wstring CPlayListView::PlayingText(int row)
{
    CListCtrl& list = List();
    CString artist = list.GetItemText(row, kColArtist);
    CString title = list.GetItemText(row, kColTitle);
    CString text = artist;
    if (!title.IsEmpty()) {
        if (!text.IsEmpty())
            text += " - ";
        text += title;
    }
    // Untagged, the song goes by its file's name as the row shows it.
    std::wstring shown = artist.IsEmpty() && title.IsEmpty() ? ShownPath(row) : WideFromAnsi(text);
    CString year = list.GetItemText(row, kColYear);
    if (!year.IsEmpty())
        shown += L"(" + WideFromAnsi(year) + L")";
    return shown;
}

std::wstring CPlayListView::ShownPath(int row)
{
    // The row holds the path the player opens, the short form for a name
    // the ANSI code page cannot hold; the user knows the file by its name.
    return ShownNameOf(List().GetItemText(row, kColPath));
}

void CPlayListView::MarkPlaying(int n)
{
    CListCtrl& list = List();
    if (n >= 0 && n < list.GetItemCount()) {
        list.SetItemState(n, LVIS_SELECTED | LVIS_FOCUSED, static_cast<UINT>(-1));
        list.SetItemState(n, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    }
    CMainFrame* frame = KovaGetMainFrame();
    if (!frame)
        return;
    frame->StartTrayAnimation();
    frame->AnimateToolbar(true);
    if (n >= 0 && n < list.GetItemCount() && frame->GetStatusBar()->GetSafeHwnd()) {
        frame->GetStatusBar()->SetScrollingText(PlayingText(n));
        frame->GetStatusBar()->StartScrolling();
    }
}

LRESULT CPlayListView::OnItemPlaying(WPARAM wParam, LPARAM)
{
    int n = static_cast<int>(wParam);
    if (m_pPlayer) {
        char item[PlayerEngine::kPathBuffer] = "";
        CString row;
        Engine()->GetItemPath(m_pPlayer, n, item);
        GetItemPath(n, row);
        if (n >= List().GetItemCount() || !SamePath(row, item)) {
            // The player's thread waits for this answer: rebuilding reads
            // every file and may ask the user, so it runs after the reply.
            PostMessage(kMsgRebuildAndMark, static_cast<WPARAM>(n));
            return 0;
        }
    }
    MarkPlaying(n);
    return 0;
}

LRESULT CPlayListView::OnRebuildAndMark(WPARAM wParam, LPARAM)
{
    ReloadFromPlayer();
    UpdateTotals();
    MarkPlaying(static_cast<int>(wParam));
    return 0;
}

LRESULT CPlayListView::OnPlayStopped(WPARAM, LPARAM)
{
    if (CMainFrame* frame = KovaGetMainFrame()) {
        frame->StopTrayAnimation();
        frame->AnimateToolbar(false);
        if (frame->GetStatusBar()->GetSafeHwnd())
            frame->GetStatusBar()->StopScrolling();
    }
    CListCtrl& list = List();
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, 0, static_cast<UINT>(-1));
    return 0;
}
