#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "KovaAppServices.h"
#include "hub/AppServices.h"
#include "frame/ExplorerViews.h"
#include "shell/ShellTreeView.h"
#include "shelllist/IEShellListView.h"
#include "shelllist/ShellFileListCtrl.h"
#include "CdEngineClient.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "startup/SingleInstance.h"
#include "startup/Splash.h"
#include "startup/StartupTrace.h"
#include "tools/ToolEntries.h"
#include "views/PlayListView.h"
#include "wizard/WizardFloat.h"
#include "ModalHold.h"
#include "ole/DropTarget.h"
#include "win/ThreadState.h"

IMPLEMENT_DYNCREATE(CMainFrame, CUIExplorerFrameWnd)

namespace {

const UINT kTaskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");

// What the tools may do with the main window's lists (KovaShell).
void ReloadPlayingList()
{
    CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (CPlayListView* view = frame ? frame->GetPlayList(0) : nullptr)
        view->ReloadFromPlayer();
}

bool ReadListRow(CPlayListView* list, int row, CString& path, CString& title, CString& artist, CString& time)
{
    if (!list || !list->GetSafeHwnd() || row < 0 || row >= list->List().GetItemCount())
        return false;
    list->GetItemPath(row, path);
    list->GetItemTitle(row, title);
    list->GetItemArtist(row, artist);
    list->GetItemTime(row, time);
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CUIExplorerFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_ACTIVATE()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_SETTINGCHANGE()
    ON_WM_COPYDATA()
    ON_WM_DEVICECHANGE()
    ON_MESSAGE(kMsgPlayHandOver, OnPlayHandOver)
    ON_MESSAGE(kMsgOpenFiles, OnOpenFiles)
    ON_MESSAGE(kMsgShowOptions, OnShowOptions)
    ON_MESSAGE(kMsgEngineWindow, OnEngineWindow)
    ON_MESSAGE(kMsgAreYouThere, OnAreYouThere)
    ON_MESSAGE(kMsgFinishStartup, OnFinishStartup)
    ON_MESSAGE(kMsgNothing, OnNothing)
    ON_REGISTERED_MESSAGE(kTaskbarCreated, OnTaskbarCreated)
    // The view and window commands (FrameWindowCommands.cpp).
    ON_COMMAND(ID_OPEN_FILES, OnOpenFilesCommand)
    ON_COMMAND(ID_ADD_FILES, OnOpenFilesCommand)
    ON_COMMAND(ID_SHOW_EXPLORER, OnShowExplorer)
    ON_COMMAND(ID_SHOW_TRAY, OnShowTray)
    ON_UPDATE_COMMAND_UI(ID_SHOW_TRAY, OnUpdateShowTray)
    ON_COMMAND(ID_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(ID_RESTORE_WINDOW, OnRestoreWindow)
    ON_COMMAND(ID_SHOW_PLAYER, OnShowPlayer)
    ON_COMMAND(ID_BRING_OUT_PLAYER, OnBringOutPlayer)
    ON_COMMAND(ID_SHOW_WIZARD, OnShowWizard)
    ON_COMMAND(32820, OnNothingCommand)
    ON_COMMAND(32802, OnNothingCommand)
    ON_COMMAND(42906, OnNothingCommand)
    // The Edit and View commands on the panes (FrameEditCommands.cpp).
    ON_COMMAND(ID_PROPERTIES, OnProperties)
    ON_COMMAND(ID_COPY, OnEditCopy)
    ON_COMMAND(ID_CUT, OnEditCut)
    ON_COMMAND(ID_PASTE, OnEditPaste)
    ON_COMMAND(ID_DELETE, OnEditDelete)
    ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_RENAME, OnRenameItem)
    ON_COMMAND(ID_REFRESH, OnRefreshPane)
    ON_COMMAND_RANGE(ID_VIEW_SMALL_ICONS, ID_VIEW_LINE_UP, OnViewStyle)
    ON_COMMAND(ID_SHOW_GRID, OnShowGrid)
    ON_COMMAND(ID_WHOLE_ROW, OnWholeRow)
    ON_COMMAND_RANGE(ID_SORT_NAME, ID_SORT_DESCEND, OnSortBy)
    ON_UPDATE_COMMAND_UI(ID_PROPERTIES, OnUpdatePaneCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_COPY, ID_SELECT_ALL, OnUpdatePaneCommand)
    ON_UPDATE_COMMAND_UI(ID_RENAME, OnUpdatePaneCommand)
    ON_UPDATE_COMMAND_UI(ID_REFRESH, OnUpdatePaneCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_SMALL_ICONS, ID_VIEW_LINE_UP, OnUpdatePaneCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SHOW_GRID, ID_WHOLE_ROW, OnUpdatePaneCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_SORT_NAME, ID_SORT_DESCEND, OnUpdatePaneCommand)
    // The file commands and find (FrameFileCommands.cpp).
    ON_COMMAND(ID_COPY_TO, OnCopyTo)
    ON_COMMAND(ID_MOVE_TO, OnMoveTo)
    ON_COMMAND(ID_CHANGE_TIME, OnChangeTime)
    ON_COMMAND(ID_NEW_FOLDER, OnNewFolder)
    ON_COMMAND(ID_ADD_TO_BURNING, OnAddToBurningList)
    ON_COMMAND(ID_FIND, OnFind)
    ON_COMMAND_EX(ID_SHOW_PLAYLIST, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_SHOW_PLAYLIST, OnUpdateControlBarMenu)
    // Appearance (FrameAppearance.cpp).
    ON_COMMAND(ID_SHOW_TOOLBAR, OnShowToolbar)
    ON_UPDATE_COMMAND_UI(ID_SHOW_TOOLBAR, OnUpdateShowToolbar)
    ON_COMMAND(ID_LARGE_TOOLBAR, OnLargeToolbar)
    ON_UPDATE_COMMAND_UI(ID_LARGE_TOOLBAR, OnUpdateLargeToolbar)
    ON_COMMAND(ID_TOOLBAR_TEXT, OnToolbarText)
    ON_UPDATE_COMMAND_UI(ID_TOOLBAR_TEXT, OnUpdateToolbarText)
    ON_COMMAND(ID_WEBSITE, OnWebsite)
    // The CD/DVD menu (FrameCdCommands.cpp).
    ON_COMMAND_RANGE(ID_CD_PLAY, ID_CD_PLAY, OnCdPlay)
    ON_COMMAND_RANGE(ID_CD_PLAY_DRIVE, ID_CD_PLAY_DRIVE + 23, OnCdPlay)
    ON_UPDATE_COMMAND_UI(ID_CD_PLAY, OnUpdateCdPlay)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CD_PLAY_DRIVE, ID_CD_PLAY_DRIVE + 23, OnUpdateCdPlay)
    ON_COMMAND_RANGE(ID_CD_EJECT, ID_CD_EJECT, OnCdEject)
    ON_COMMAND_RANGE(ID_CD_EJECT_DRIVE, ID_CD_EJECT_DRIVE + 23, OnCdEject)
    ON_UPDATE_COMMAND_UI(ID_CD_EJECT, OnUpdateCdEject)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CD_EJECT_DRIVE, ID_CD_EJECT_DRIVE + 23, OnUpdateCdEject)
    ON_COMMAND_RANGE(ID_CD_INFO, ID_CD_BLANK, OnCdDialog)
    ON_UPDATE_COMMAND_UI_RANGE(ID_CD_INFO, ID_CD_BLANK, OnUpdateCdDialog)
    ON_COMMAND(ID_CD_RIP, OnRip)
    // The media and tool commands (FrameMediaCommands.cpp).
    ON_COMMAND(ID_PLAY, OnPlay)
    ON_COMMAND(ID_PAUSE, OnPause)
    ON_COMMAND(ID_STOP, OnStop)
    ON_COMMAND(ID_BACKWARD, OnBackward)
    ON_COMMAND(ID_FORWARD, OnForward)
    ON_COMMAND(ID_REPEAT, OnRepeat)
    ON_COMMAND(ID_SHUFFLE, OnShuffle)
    ON_COMMAND(ID_RECORD, OnRecord)
    ON_COMMAND(ID_ADD_TO_FAVORITE, OnAddToFavorite)
    ON_COMMAND(ID_FORMAT_CONVERT, OnFormatConvert)
    ON_COMMAND(ID_EXTRACT, OnExtract)
    ON_COMMAND(ID_MERGE, OnMerge)
    ON_COMMAND(ID_INFO, OnInfo)
    ON_COMMAND(ID_SAVE_AS, OnSaveAs)
    ON_COMMAND(ID_COMPRESS, OnCompress)
    // The burn commands (FrameCdCommands.cpp).
    ON_COMMAND(ID_BURN_MUSIC, OnBurnMusic)
    ON_COMMAND(ID_CD_MENU, OnBurnMusic)
    ON_COMMAND(ID_BURN_MP3, OnBurnMp3)
    ON_COMMAND(ID_BURN_DATA, OnBurnData)
    ON_COMMAND(ID_MAKE_ISO, OnMakeIso)
    ON_UPDATE_COMMAND_UI_RANGE(ID_BURN_MUSIC, ID_MAKE_ISO, OnUpdateBurn)
    // Options, guide, language, tips and credits (FrameOptions.cpp).
    ON_COMMAND(ID_OPTIONS, OnOptionsCommand)
    ON_COMMAND(ID_GUIDE, OnGuide)
    ON_COMMAND(ID_LANGUAGE, OnLanguage)
    ON_COMMAND(ID_TIP_OF_THE_DAY, OnTipOfTheDay)
    ON_COMMAND(ID_CREDITS, OnCredits)
    // Last: every command of the range that has no update of its own above.
    ON_UPDATE_COMMAND_UI_RANGE(ID_PLAY, ID_EXTRACT, OnUpdateCommandRange)
END_MESSAGE_MAP()

CMainFrame* KovaGetMainFrame()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(main) : nullptr;
}

CMainFrame::CMainFrame()
{
    m_dwTicks[0] = m_dwTicks[1] = ::GetTickCount();
    m_nToolbarID = IDR_MAINFRAME;
    m_pListViewClass = RUNTIME_CLASS(CFileListView);
    m_pWorkspaceViewClass = RUNTIME_CLASS(CPlayListView);
}

CMainFrame::~CMainFrame()
{
    free(m_pEngineReply);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs)
{
    // Start-up shows the frame itself (the splash's end, or Show Explorer).
    cs.style &= ~WS_VISIBLE;
    return CUIExplorerFrameWnd::PreCreateWindow(cs);
}

void CMainFrame::OnUpdateFrameTitle(BOOL)
{
    SetWindowTitle();
}

void CMainFrame::OnCreateCoolBar()
{
    if (m_pCoolBar)
        return;
    auto* bar = new CWebBrowserCoolBar;
    if (HoldsLateWork())
        bar->FinishBandsLater();
    m_pCoolBar = bar;
}

namespace {

bool g_holdLateWork = false;

}  // namespace

void CMainFrame::HoldLateWork(bool hold)
{
    g_holdLateWork = hold;
    COleDropTarget::HoldRegistrations(hold);
}

bool CMainFrame::HoldsLateWork()
{
    return g_holdLateWork;
}

CWebBrowserCoolBar* CMainFrame::GetBrowserCoolBar() const
{
    return m_pCoolBar && m_pCoolBar->IsKindOf(RUNTIME_CLASS(CWebBrowserCoolBar))
               ? static_cast<CWebBrowserCoolBar*>(m_pCoolBar)
               : nullptr;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    StartupTraceMark("frame create");
    if (CUIExplorerFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    StartupTraceMark("explorer frame");
    KovaShellEntries& shell = KovaShell();
    shell.ReloadPlayingList = ReloadPlayingList;
    shell.ReadListRow = ReadListRow;

    // The tray icon itself comes with start-up's finishing step
    // (ShowTrayIconAsSet). A refused tray icon does not stop Kova: it starts
    // without one and adds it when the shell announces its taskbar.
    HICON product = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PRODUCT), IMAGE_ICON,
                                                    ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                                    LR_DEFAULTCOLOR));
    m_tray.Create(nullptr, kMsgTrayCallback, UITranslate("KOVA"), product, IDR_TRAY_MENU, false);
    m_tray.SetMenuDefaultItem(0, TRUE);
    StartupTraceMark("tray");
    ApplyToolbarSettings();
    // Which drives are CD drives the system answers drive by drive, through
    // its mount manager: held, start-up's finishing step splits the menu.
    if (!HoldsLateWork())
        BuildCdMenu();
    StartupTraceMark("toolbar settings");
    SetIcon(product, FALSE);
    // The list control starts with no enumeration flags and would list
    // nothing: it shows folders and files, the tree only folders.
    const DWORD hidden = ReadSetting(KovaSettings::kShowHidden) ? SHCONTF_INCLUDEHIDDEN : 0;
    if (CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList()))
        list->SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | hidden);
    if (CShellFolderTreeCtrl* tree = static_cast<CShellFolderTreeCtrl*>(GetFolderTree()))
        tree->SetEnumFlags(SHCONTF_FOLDERS | hidden);
    CSplashWnd::ShowSplashScreen(this);
    StartupTraceMark("splash");
    return 0;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The workspace list with the focus gets its commands first.
    if (m_pFocusPane && m_pFocusPane->GetSafeHwnd() && m_pFocusPane != GetActiveView() &&
        m_pFocusPane->IsKindOf(RUNTIME_CLASS(CPlayListView)) &&
        m_pFocusPane->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CUIExplorerFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A handler of the frame holds the close as a modal run does: the close
    // would delete the frame under it. Nothing of the frame is touched after
    // the call: the message may have closed it.
    ModalHold hold;
    return CUIExplorerFrameWnd::WindowProc(message, wParam, lParam);
}

bool CMainFrame::IsBusyWithModal()
{
    // One hold is the handler asking.
    return ModalHold::Count() > 1 || !IsWindowEnabled();
}

CPlayListView* CMainFrame::GetPlayList(int n)
{
    CWnd* view = GetWorkspaceView(n);
    return view && view->IsKindOf(RUNTIME_CLASS(CPlayListView)) ? static_cast<CPlayListView*>(view) : nullptr;
}

CWnd* CMainFrame::GetFolderTree()
{
    CWnd* pane = GetTreePane();
    return pane && pane->IsKindOf(RUNTIME_CLASS(CIEShellTreeView)) ? static_cast<CIEShellTreeView*>(pane)->GetFolderTree()
                                                                   : nullptr;
}

CWnd* CMainFrame::GetFileList()
{
    CWnd* pane = GetListPane();
    return pane && pane->IsKindOf(RUNTIME_CLASS(CIEShellListView))
               ? static_cast<CIEShellListView*>(pane)->GetShellListCtrl()
               : nullptr;
}

void CMainFrame::RepaintWorkspace()
{
    if (m_wndWorkspace.GetSafeHwnd()) {
        m_wndWorkspace.Invalidate();
        m_wndWorkspace.UpdateWindow();
    }
}

void CMainFrame::BindWorkspaceLists()
{
    PlayerEngine* engine = KovaPlayers().Engine();
    if (CPlayListView* playlist = GetPlayList(0))
        playlist->Bind(CPlayListView::kPlaylist, KovaPlayers().MainPlayer(), "");
    static const char* const kListFiles[] = {nullptr, "kvfavorite.m3u", "kvworkingfile.m3u"};
    for (int i = 1; i < kWorkspaceTabs; ++i) {
        CPlayListView* view = GetPlayList(i);
        if (!view || !engine)
            continue;
        CString path;
        path.Format("%s\\%s", static_cast<LPCSTR>(KovaFiles().AppFolder()), kListFiles[i]);
        view->Bind(i, engine->CreateDumbPlayer(), path);
        view->AddFile(path, 1);
    }
}

void CMainFrame::SaveAndReleaseWorkspaceLists()
{
    for (int i = 1; i < kWorkspaceTabs; ++i) {
        CPlayListView* view = GetPlayList(i);
        if (!view || !view->GetPlayer())
            continue;
        view->SaveList();
        ReleaseWorkspaceList(i);
    }
}

void CMainFrame::ReleaseWorkspaceList(int i)
{
    if (CPlayListView* view = GetPlayList(i)) {
        Player* player = view->GetPlayer();
        view->Bind(i, nullptr, view->GetListFile());
        delete player;
    }
}

int CMainFrame::PlayHandOverFile()
{
    return PlayFile(KovaGetApp()->GetProfileString(kSettings, "Pfile", ""));
}

int CMainFrame::PlayFile(LPCSTR file)
{
    CPlayListView* playlist = GetPlayList(0);
    if (!playlist || !file || !*file)
        return -1;
    if (!KovaFileTypes().IsPlayableFile(file) && !KovaFileTypes().IsPlayListFile(file))
        return -1;
    int index = playlist->AddFile(file, 1);
    if (index == -1) {
        if (KovaFileTypes().IsPlayableFile(file)) {
            CStringArray refused;
            refused.Add(file);
            ReportUnplayable(refused);
        }
        return -1;
    }
    return playlist->PlayItem(index);
}

LRESULT CMainFrame::OnPlayHandOver(WPARAM, LPARAM)
{
    PlayHandOverFile();
    return 0;
}

LRESULT CMainFrame::OnOpenFiles(WPARAM wParam, LPARAM)
{
    if (CPlayListView* playlist = GetPlayList(0))
        playlist->SendMessage(kMsgOpenFiles, wParam);
    return 0;
}

LRESULT CMainFrame::OnShowOptions(WPARAM wParam, LPARAM lParam)
{
    HWND parent = reinterpret_cast<HWND>(lParam);
    OnOptions(static_cast<int>(wParam), parent && ::IsWindow(parent) ? CWnd::FromHandle(parent) : nullptr);
    return 0;
}

LRESULT CMainFrame::OnEngineWindow(WPARAM wParam, LPARAM)
{
    HWND engine = reinterpret_cast<HWND>(wParam);
    KovaGetApp()->Services().discs.SetEngineWindow(engine);
    CdEngineClient* client = KovaDiscs().Client();
    return client ? client->OnGreeting(engine) : static_cast<LRESULT>(kMsgEngineWindowAnswer);
}

BOOL CMainFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    // The engine's replies; any other block is not ours.
    CdEngineClient* engine = KovaDiscs().Client();
    if (engine && engine->OnCopyData(pCopyDataStruct))
        return TRUE;
    return CUIExplorerFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
}

LRESULT CMainFrame::OnAreYouThere(WPARAM, LPARAM)
{
    StartupTraceMark("answer");
    return kAliveAnswer;
}

LRESULT CMainFrame::OnFinishStartup(WPARAM wParam, LPARAM lParam)
{
    enum { kTray, kBands, kDrops, kCdMenu, kIcons, kSkin, kStartFolder, kWizard, kSteps };
    CKovaApp* app = KovaGetApp();
    for (int step = static_cast<int>(lParam); step >= 0 && step < kSteps; ++step) {
        // One step a message, the next posted behind it: what another
        // instance sends meanwhile (its question whether this one answers,
        // its file) waits for one step, not for all of them.
        if ((wParam & kFinishInSteps) && step > lParam) {
            PostMessage(kMsgFinishStartup, wParam, step);
            break;
        }
        switch (step) {
        case kTray:
            // A round trip to the shell's process, for an icon that only
            // matters once the program answers. Once: a later step (another
            // program's message) leaves the user's choice since.
            if (!m_bTrayIconSet)
                ShowTrayIconAsSet();
            StartupTraceMark("tray icon");
            break;
        case kBands:
            // Before the start folder, which the address box shows.
            if (CWebBrowserCoolBar* bar = GetBrowserCoolBar())
                bar->FinishBands();
            StartupTraceMark("bands");
            break;
        case kDrops:
            // The folder tree's and the file list's drop targets: no drop
            // comes before the window shows.
            COleDropTarget::RegisterHeld();
            StartupTraceMark("drop targets");
            break;
        case kCdMenu:
            // An item a drive each when there are two CD drives or more; a
            // later step finds the items made and changes nothing.
            BuildCdMenu();
            StartupTraceMark("cd menu");
            break;
        case kIcons:
            if (KovaFileTypes().SmallIcons()->GetSafeHandle())
                break;
            KovaFileTypes().DrawIcons();
            for (int i = 0; i < kWorkspaceTabs; ++i)
                if (CPlayListView* view = GetPlayList(i))
                    view->ShowTypeImages();
            StartupTraceMark("icon lists");
            break;
        case kSkin:
            // Seen only once the window shows, which these steps come
            // before; loaded and copied for five windows it held the first
            // answer back.
            ApplySkin();
            RepaintWorkspace();
            StartupTraceMark("skin");
            break;
        case kStartFolder:
            app->OpenStartFolder();
            m_bStartFolderOpened = true;
            StartupTraceMark("start folder");
            break;
        case kWizard:
            // Made hidden, it waits for Show Wizard; a close before this step
            // leaves no window to delete and no place of one to store.
            if ((wParam & kFinishWithWizard) && !app->WizardFloat()) {
                app->AdoptWizardFloat(CWizardFloatDlg::CreateAtStart(this));
                m_pWizard = app->WizardFloat();
                StartupTraceMark("wizard window");
            }
            break;
        }
    }
    return 0;
}

void CMainFrame::ShowTrayIconAsSet()
{
    m_bTrayIconSet = true;
    // Hidden (a start with a file), the explorer lives in the tray: its icon
    // stays whatever the setting.
    if (m_bExplorerHidden || ReadSetting(KovaSettings::kOnTaskbar))
        m_tray.ShowIcon();
    else
        m_tray.HideIcon();
}

LRESULT CMainFrame::OnNothing(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CMainFrame::OnTaskbarCreated(WPARAM, LPARAM)
{
    // The tray's own window hears it too; the frame hears it as a top-level
    // window, so the icon is back whichever gets it first.
    if (ReadSetting(KovaSettings::kOnTaskbar) && !m_tray.IsIconShown())
        m_tray.ShowIcon();
    return 0;
}

void CMainFrame::SaveWorkspace()
{
    CKovaApp* app = KovaGetApp();
    if (m_pWizard && m_pWizard->GetSafeHwnd()) {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        ::GetWindowPlacement(m_pWizard->GetSafeHwnd(), &placement);
        app->WriteProfileInt(kSettings, "ShowWizard", m_pWizard->IsWindowVisible() ? 1 : 0);
        app->WriteProfileInt(kSettings, "WizardTop", placement.rcNormalPosition.top);
        app->WriteProfileInt(kSettings, "WizardLeft", placement.rcNormalPosition.left);
    }
    // The folder last selected in the tree is the explorer's current one.
    if (CWnd* tree = GetFolderTree()) {
        auto* folders = static_cast<CShellFolderTreeCtrl*>(tree);
        const std::wstring selected = folders->GetItemWidePath(folders->GetSelectedItem());
        if (!selected.empty())
            SetCurrentFolder(selected);
    }
    // Closed before start-up opened the start folder, the window has no
    // folder of its own yet: the stored one is kept, not emptied.
    if (m_bStartFolderOpened)
        app->WriteProfileString(kSettings, "Working_directory", m_strCurrentFolder);
    for (int i = 1; i < kWorkspaceTabs; ++i)
        if (CPlayListView* view = GetPlayList(i))
            if (view->GetPlayer())
                view->SaveList();
    int tab = GetActiveWorkspaceIndex();
    app->WriteProfileInt(kSettings, "ActiveTabView", tab == 2 ? 2 : tab == 1 ? 1 : 0);
}

void CMainFrame::OnClose()
{
    if (IsBusyWithModal()) {
        // The close waits for the dialog's end; the user is shown what holds it.
        ModalHold::CloseWhenReleased(m_hWnd);
        HWND popup = ::GetLastActivePopup(m_hWnd);
        if (popup && popup != m_hWnd && ::IsWindowVisible(popup))
            ::SetForegroundWindow(popup);
        return;
    }
    SaveWorkspace();
    for (int i = 1; i < kWorkspaceTabs; ++i)
        ReleaseWorkspaceList(i);
    CUIExplorerFrameWnd::OnClose();
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    if (nType == SIZE_MINIMIZED) {
        // Without an icon the user could not bring the window back.
        m_tray.ShowIcon();
        if (m_tray.IsIconShown()) {
            m_bExplorerHidden = 1;
            ShowWindow(SW_HIDE);
        }
    }
    CUIExplorerFrameWnd::OnSize(nType, cx, cy);
}

void CMainFrame::OnShowWindow(BOOL bShow, UINT nStatus)
{
    Default();
    if (!bShow)
        return;
    SetWindowTitle();
    // The start folder was selected while the frame was hidden, at the size
    // it had then; shown smaller (a stored placement, a showcase) the tree
    // left the selected folder below its visible rows.
    auto* tree = static_cast<CTreeCtrl*>(GetFolderTree());
    if (HTREEITEM selected = tree && tree->GetSafeHwnd() ? tree->GetSelectedItem() : nullptr)
        tree->EnsureVisible(selected);
}

void CMainFrame::OnActivate(UINT nState, CWnd*, BOOL)
{
    Default();
    if (nState != WA_INACTIVE) {
        if (!m_strWindowTitle.IsEmpty())
            SetWindowText(m_strWindowTitle);
        RepaintWorkspace();
    }
}

BOOL CMainFrame::OnQueryEndSession()
{
    if (AfxMessageBox(UITranslate("Ready to Quit?"), MB_YESNO) != IDYES)
        return FALSE;
    return static_cast<BOOL>(Default());
}

void CMainFrame::OnEndSession(BOOL bEnding)
{
    // Windows ends the program once this returns: no WM_CLOSE comes and the
    // application never exits, so what they would keep is kept now.
    if (bEnding) {
        SaveWorkspace();
        CUIWindowPlacement placement;
        placement.Save(kSettings, this);
        KovaGetApp()->SavePlayerSettings();
    }
    Default();
}

BOOL CMainFrame::OnQueryNewPalette()
{
    CUIExplorerFrameWnd::OnQueryNewPalette();
    CWnd* tree = GetFolderTree();
    return tree ? static_cast<BOOL>(tree->SendMessage(WM_QUERYNEWPALETTE)) : FALSE;
}

void CMainFrame::OnPaletteChanged(CWnd* pFocusWnd)
{
    CUIExplorerFrameWnd::OnPaletteChanged(pFocusWnd);
    CWnd* tree = GetFolderTree();
    if (tree)
        tree->SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(pFocusWnd->GetSafeHwnd()));
}

void CMainFrame::OnSettingChange(UINT uFlags, LPCSTR lpszSection)
{
    CWnd* list = GetFileList();
    if (list)
        list->SendMessage(WM_WININICHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
}
