#include "views/PlayListView.h"

#include "KovaApp.h"
#include "frame/MainFrame.h"
#include "helpers/PathHelpers.h"
#include "helpers/TimeHelpers.h"
#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "res/Resource.h"

#include <memory>
#include <string.h>

IMPLEMENT_DYNCREATE(CPlayListView, CListViewEx)

BEGIN_MESSAGE_MAP(CPlayListView, CListViewEx)
    ON_MESSAGE(kNotifyItemStarted, OnItemPlaying)
    ON_MESSAGE(kNotifyStopped, OnPlayStopped)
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
enum { kColNumber, kColPath, kColTitle, kColArtist, kColTime, kColYear, kColGenre, kColDescription };
// Every row of the burning list shows the CD music type's icon.
const UINT kBurnRowIcon = 509;

const char* Text(const char* key)
{
    return UITranslate(key);
}

PlayerEngine* Engine()
{
    return KovaGetApp()->m_pEngine;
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

void CPlayListView::OnInitialUpdate()
{
    CListViewEx::OnInitialUpdate();
    CListCtrl& list = List();
    if (list.GetHeaderCtrl() && list.GetHeaderCtrl()->GetItemCount() > 0)
        return;  // a second initial update (a new document) keeps the columns
    for (int i = 0; i < kColumns; ++i)
        list.InsertColumn(i, Text(kColumnTable[i].key), kColumnTable[i].format, kColumnTable[i].width, i);
    CKovaApp* app = KovaGetApp();
    if (app->m_smallTypeIcons.GetSafeHandle()) {
        list.SetImageList(&app->m_largeTypeIcons, LVSIL_NORMAL);
        list.SetImageList(&app->m_smallTypeIcons, LVSIL_SMALL);
    }
    if (!m_stateImages.GetSafeHandle())
        m_stateImages.Create(IDB_PLAY_MARKS, 16, 1, RGB(255, 0, 0));
    if (m_stateImages.GetSafeHandle())
        list.SetImageList(&m_stateImages, LVSIL_STATE);
    DragAcceptFiles(TRUE);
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
    // The tab's name as the window's text: what tools outside the program find it by.
    static const char* const kTitles[] = {"Playlist", "Favorites", "Burning list"};
    if (m_hWnd && kind >= 0 && kind <= 2)
        SetWindowText(kTitles[kind]);
}

int CPlayListView::TypeImage(LPCSTR path) const
{
    CKovaApp* app = KovaGetApp();
    int icon = m_nKind == kBurningList ? static_cast<int>(kBurnRowIcon) : app->GetTypeIcon(path);
    int image = 0;
    if (!app->m_typeIconIndex.Lookup(icon, image))
        image = 0;
    return image;
}

int CPlayListView::AddItemRow(LPCSTR path, int flag)
{
    PlayerEngine* engine = Engine();
    if (!engine || !path)
        return -1;
    if ((flag & 1) && m_pPlayer) {
        char item[PlayerEngine::kPathBuffer];
        int count = engine->GetItemCount(m_pPlayer);
        for (int i = 0; i < count; ++i) {
            if (engine->GetItemPath(m_pPlayer, i, item) != 0 || strcmp(item, path) != 0)
                continue;
            if (m_nKind == kPlaylist)
                return i;
            CString question;
            question.Format("%s %s", path, Text("already in the list,continue?"));
            if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return i;
        }
    }
    std::unique_ptr<MediaFileInfo> info(new MediaFileInfo);
    if (engine->GetMediaFileInfo(path, info.get()) != 0)
        return -1;

    CListCtrl& list = List();
    list.SetRedraw(FALSE);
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
        FillItemInfo(index);
        if ((flag & 1) && m_pPlayer)
            engine->AddPlayListItem(m_pPlayer, path, "", -1, -1, nullptr);
    }
    list.SetRedraw(TRUE);
    return index;
}

void CPlayListView::FillItemInfo(int row)
{
    CListCtrl& list = List();
    CString path = list.GetItemText(row, kColPath);
    std::unique_ptr<MediaFileInfo> info(new MediaFileInfo);
    if (Engine()->GetMediaFileInfo(path, info.get()) != 0) {
        CString message;
        message.Format("%s:%s", static_cast<LPCSTR>(path), Text("Error in getting file information!"));
        AfxMessageBox(message, MB_OK);
        return;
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
}

int CPlayListView::AddFile(LPCSTR path, int flag)
{
    CKovaApp* app = KovaGetApp();
    if (!path || !*path)
        return -1;
    if (m_nKind == kBurningList && !app->IsBurnableFile(path) && !app->IsPlayListFile(path))
        return -1;
    CWaitCursor wait;
    int result = -1;
    if (app->IsPlayableFile(path)) {
        result = AddItemRow(path, flag);
    } else if (app->IsPlayListFile(path)) {
        lstrcpynA(m_szListFile, path, MAX_PATH);
        DWORD attributes = ::GetFileAttributesA(path);
        if (m_pPlayer && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            int before = Engine()->GetItemCount(m_pPlayer);
            Engine()->AddUrl(m_pPlayer, path);
            int count = Engine()->GetItemCount(m_pPlayer);
            // The handed-over list plays its first entry, not its last.
            result = count > before ? before : -1;
            if (count - 1 >= 0)
                ReloadFromPlayer();
        }
    }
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

int CPlayListView::GetItemPath(int index, CString& text)
{
    if (index < 0)
        return -1;
    text = List().GetItemText(index, kColPath);
    return 0;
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
    for (int i = 0; i < count; ++i) {
        if (Engine()->GetItemPath(m_pPlayer, i, item) == 0 && item[0])
            AddItemRow(item, 0);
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
    if (List().GetItemCount() == 0) {
        if (m_szListFile[0])
            ::DeleteFileA(m_szListFile);
        return -1;
    }
    const char* dot = strrchr(m_szListFile, '.');
    if (!m_pPlayer || !dot || lstrcmpiA(dot + 1, "m3u") != 0)
        return -1;
    return Engine()->WritePlayList(m_pPlayer, m_szListFile) == 0 ? 0 : -1;
}

void CPlayListView::ClearList()
{
    List().DeleteAllItems();
    if (m_pPlayer)
        Engine()->ClearPlayList(m_pPlayer);
}

int CPlayListView::PlayItem(int row)
{
    CKovaApp* app = KovaGetApp();
    PlayerEngine* engine = app->m_pEngine;
    Player* main = app->m_pMainPlayer;
    if (!engine || !main)
        return -1;
    if (engine->GetPlayState(main) == 1) {
        app->ResumeIfPaused(main);
        return -1;
    }
    CString path;
    if (row >= 0)
        GetItemPath(row, path);
    if (!app->IsPlayableFile(path))
        return -1;
    if (!FileExists(path)) {
        CString message;
        message.Format("%s:%s", static_cast<LPCSTR>(path), Text("Error in getting file information!"));
        AfxMessageBox(message, MB_OK);
        return -1;
    }
    char current[PlayerEngine::kPathBuffer];
    if (engine->GetCurrentItemPath(main, current) != 0 || strcmp(current, path) != 0)
        engine->PostEvent(main, 1);
    engine->SelectItemByPath(main, path);
    engine->ShowPlayer(true);
    engine->PostEvent(main, 2);
    app->m_nPlayState = 1;
    return 0;
}

LRESULT CPlayListView::OnItemPlaying(WPARAM wParam, LPARAM)
{
    int n = static_cast<int>(wParam);
    CListCtrl& list = List();
    if (m_pPlayer) {
        char item[PlayerEngine::kPathBuffer] = "";
        CString row;
        Engine()->GetItemPath(m_pPlayer, n, item);
        GetItemPath(n, row);
        if (row != item)
            ReloadFromPlayer();
    }
    if (list.GetItemCount() > 0 && n >= 0 && n < list.GetItemCount()) {
        list.SetItemState(n, LVIS_SELECTED | LVIS_FOCUSED, static_cast<UINT>(-1));
        list.SetItemState(n, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    }
    if (CMainFrame* frame = KovaGetMainFrame()) {
        frame->StartTrayAnimation();
        frame->AnimateToolbar(true);
    }
    return 0;
}

LRESULT CPlayListView::OnPlayStopped(WPARAM, LPARAM)
{
    if (CMainFrame* frame = KovaGetMainFrame()) {
        frame->StopTrayAnimation();
        frame->AnimateToolbar(false);
    }
    CListCtrl& list = List();
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, 0, static_cast<UINT>(-1));
    return 0;
}
