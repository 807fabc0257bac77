#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "frame/ExplorerViews.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "res/Resource.h"
#include "startup/SingleInstance.h"
#include "startup/Splash.h"
#include "views/PlayListView.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace {

const char kSettings[] = "Settings";
const UINT kTaskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_ACTIVATE()
    ON_WM_QUERYENDSESSION()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_SETTINGCHANGE()
    ON_MESSAGE(kMsgPlayHandOver, OnPlayHandOver)
    ON_MESSAGE(kMsgOpenFiles, OnOpenFiles)
    ON_MESSAGE(kMsgShowOptions, OnShowOptions)
    ON_MESSAGE(kMsgEngineWindow, OnEngineWindow)
    ON_MESSAGE(kMsgAreYouThere, OnAreYouThere)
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
    ON_COMMAND(32820, OnNothingCommand)
    ON_COMMAND(32802, OnNothingCommand)
    ON_COMMAND(42906, OnNothingCommand)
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
END_MESSAGE_MAP()

CMainFrame* KovaGetMainFrame()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(main) : nullptr;
}

CMainFrame::CMainFrame()
{
    m_dwTicks[0] = m_dwTicks[1] = ::GetTickCount();
}

CMainFrame::~CMainFrame()
{
    free(m_pEngineReply);
    delete m_pCoolBar;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs)
{
    // Start-up shows the frame itself (the splash's end, or Show Explorer).
    cs.style &= ~WS_VISIBLE;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // The cool bar's menu bar shows the menu: the window keeps none of its own.
    ::SetMenu(m_hWnd, nullptr);
    return TRUE;
}

void CMainFrame::OnUpdateFrameTitle(BOOL)
{
    SetWindowTitle();
}

BOOL CMainFrame::CreateBars()
{
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return FALSE;
    static const struct {
        UINT id;
        int width;
    } panes[] = {{0, 300}, {ID_INDICATOR_FILE, 260}, {ID_INDICATOR_MEDIA, 200}, {ID_INDICATOR_LOCATION, 50}};
    for (const auto& pane : panes)
        m_wndStatusBar.AddPane(pane.id, 1);
    m_wndStatusBar.UpdatePanes(false);
    for (int i = 0; i < 4; ++i) {
        UINT id, style;
        int width;
        m_wndStatusBar.GetPaneInfo(i, id, style, width);
        m_wndStatusBar.SetPaneInfo(i, id, style, panes[i].width);
    }
    m_wndStatusBar.SetScrollPane(ID_INDICATOR_MEDIA);

    m_pCoolBar = new CWebBrowserCoolBar;
    m_pCoolBar->m_nToolbarID = IDR_MAINFRAME;
    m_pCoolBar->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | RBS_TOOLTIPS |
                                 RBS_VARHEIGHT | RBS_BANDBORDERS,
                       CBRS_ALIGN_TOP, AFX_IDW_TOOLBAR);
    m_pCoolBar->SetColors(::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (!m_wndOuter.CreateStatic(this, 2, 1))
        return FALSE;
    if (!m_wndSplitter.CreateStatic(&m_wndOuter, 1, 2, WS_CHILD | WS_VISIBLE, m_wndOuter.IdFromRowCol(0, 0)))
        return FALSE;
    int height = lpcs->cy > 0 ? lpcs->cy : 600;
    if (!m_wndSplitter.CreateView(0, 0, pContext->m_pNewViewClass, CSize(2 * height / 5, height), pContext) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CFileListView), CSize(0, 0), pContext))
        return FALSE;
    if (!m_wndOuter.CreateView(1, 0, RUNTIME_CLASS(CPlayListView), CSize(0, 200), pContext))
        return FALSE;
    m_wndOuter.SetRowInfo(0, height - 220, 50);
    m_pTabs[0] = static_cast<CPlayListView*>(m_wndOuter.GetPane(1, 0));
    // The other two lists exist from the start, hidden, as the tabs will hold them.
    for (int i = 1; i < kWorkspaceTabs; ++i) {
        auto* view = static_cast<CPlayListView*>(RUNTIME_CLASS(CPlayListView)->CreateObject());
        if (!view || !view->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, CRect(0, 0, 0, 0), this,
                                   AFX_IDW_PANE_LAST - i, pContext))
            return FALSE;
        m_pTabs[i] = view;
    }
    SetActiveView(static_cast<CView*>(m_wndSplitter.GetPane(0, 0)));
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (!CreateBars() || CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    for (CPlayListView* view : m_pTabs)
        view->SendMessage(WM_INITIALUPDATE);

    // A refused tray icon does not stop Kova: it starts without one and adds
    // it when the shell announces its taskbar.
    HICON product = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PRODUCT), IMAGE_ICON,
                                                    ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                                    LR_DEFAULTCOLOR));
    m_tray.Create(nullptr, kMsgTrayCallback, UITranslate("KOVA"), product, IDR_TRAY_MENU);
    m_tray.SetMenuDefaultItem(0, TRUE);
    ApplyToolbarSettings();
    if (AfxGetApp()->GetProfileInt(kSettings, "OnTaskbar", 1))
        m_tray.ShowIcon();
    else
        m_tray.HideIcon();
    SetIcon(product, FALSE);
    CSplashWnd::ShowSplashScreen(this);
    return 0;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The workspace list with the focus gets its commands first.
    if (m_pFocusPane && m_pFocusPane->GetSafeHwnd() && m_pFocusPane != GetActiveView() &&
        m_pFocusPane->IsKindOf(RUNTIME_CLASS(CPlayListView)) &&
        m_pFocusPane->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CPlayListView* CMainFrame::GetWorkspaceView(int n) const
{
    return n >= 0 && n < kWorkspaceTabs ? m_pTabs[n] : nullptr;
}

int CMainFrame::SetActiveWorkspaceView(int n)
{
    if (n >= 0 && n < kWorkspaceTabs)
        m_nActiveTab = n;
    return 0;
}

CLeftView* CMainFrame::GetTreePane() const
{
    CWnd* pane = m_wndSplitter.GetSafeHwnd() ? m_wndSplitter.GetPane(0, 0) : nullptr;
    return pane && pane->IsKindOf(RUNTIME_CLASS(CLeftView)) ? static_cast<CLeftView*>(pane) : nullptr;
}

CWnd* CMainFrame::GetListPane() const
{
    return m_wndSplitter.GetSafeHwnd() ? m_wndSplitter.GetPane(0, 1) : nullptr;
}

void CMainFrame::RepaintWorkspace()
{
    for (CPlayListView* view : m_pTabs)
        if (view && view->GetSafeHwnd() && view->IsWindowVisible())
            view->RedrawWindow();
}

void CMainFrame::BindWorkspaceLists()
{
    CKovaApp* app = KovaGetApp();
    if (m_pTabs[0])
        m_pTabs[0]->Bind(CPlayListView::kPlaylist, app->m_pMainPlayer, "");
    static const char* const kListFiles[] = {nullptr, "kvfavorite.m3u", "kvworkingfile.m3u"};
    for (int i = 1; i < kWorkspaceTabs; ++i) {
        CPlayListView* view = m_pTabs[i];
        if (!view || !app->m_pEngine)
            continue;
        CString path;
        path.Format("%s\\%s", static_cast<LPCSTR>(app->m_strAppFolder), kListFiles[i]);
        view->Bind(i, app->m_pEngine->CreateDumbPlayer(), path);
        view->AddFile(path, 1);
    }
}

void CMainFrame::SaveAndReleaseWorkspaceLists()
{
    for (int i = 1; i < kWorkspaceTabs; ++i) {
        CPlayListView* view = m_pTabs[i];
        if (!view || !view->GetPlayer())
            continue;
        view->SaveList();
        Player* player = view->GetPlayer();
        view->Bind(i, nullptr, view->GetListFile());
        delete player;
    }
}

int CMainFrame::PlayHandOverFile()
{
    CKovaApp* app = KovaGetApp();
    CString file = app->GetProfileString(kSettings, "Pfile", "");
    CPlayListView* playlist = m_pTabs[0];
    if (!playlist || file.IsEmpty())
        return -1;
    if (!app->IsPlayableFile(file) && !app->IsPlayListFile(file))
        return -1;
    int index = playlist->AddFile(file, 1);
    if (index == -1)
        return -1;
    return playlist->PlayItem(index);
}

LRESULT CMainFrame::OnPlayHandOver(WPARAM, LPARAM)
{
    PlayHandOverFile();
    return 0;
}

LRESULT CMainFrame::OnOpenFiles(WPARAM wParam, LPARAM)
{
    if (m_pTabs[0])
        m_pTabs[0]->SendMessage(kMsgOpenFiles, wParam);
    return 0;
}

LRESULT CMainFrame::OnShowOptions(WPARAM, LPARAM)
{
    // The options sheet comes with its own piece.
    return 0;
}

LRESULT CMainFrame::OnEngineWindow(WPARAM wParam, LPARAM)
{
    KovaGetApp()->m_hEngineWnd = reinterpret_cast<HWND>(wParam);
    return kMsgEngineWindowAnswer;
}

LRESULT CMainFrame::OnAreYouThere(WPARAM, LPARAM)
{
    return kAliveAnswer;
}

LRESULT CMainFrame::OnNothing(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CMainFrame::OnTaskbarCreated(WPARAM, LPARAM)
{
    // The tray's own window hears it too; the frame hears it as a top-level
    // window, so the icon is back whichever gets it first.
    if (AfxGetApp()->GetProfileInt(kSettings, "OnTaskbar", 1) && !m_tray.IsIconShown())
        m_tray.ShowIcon();
    return 0;
}

void CMainFrame::OnClose()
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
    app->WriteProfileString(kSettings, "Working_directory", app->m_strCurrentFolder);
    SaveAndReleaseWorkspaceLists();
    app->WriteProfileInt(kSettings, "ActiveTabView", m_nActiveTab == 2 ? 2 : m_nActiveTab == 1 ? 1 : 0);
    CFrameWnd::OnClose();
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
    CFrameWnd::OnSize(nType, cx, cy);
}

void CMainFrame::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CFrameWnd::Default();
    if (bShow)
        SetWindowTitle();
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

BOOL CMainFrame::OnQueryNewPalette()
{
    CFrameWnd::OnQueryNewPalette();
    CLeftView* tree = GetTreePane();
    return tree ? static_cast<BOOL>(tree->SendMessage(WM_QUERYNEWPALETTE)) : FALSE;
}

void CMainFrame::OnPaletteChanged(CWnd* pFocusWnd)
{
    CFrameWnd::OnPaletteChanged(pFocusWnd);
    CLeftView* tree = GetTreePane();
    if (tree)
        tree->SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(pFocusWnd->GetSafeHwnd()));
}

void CMainFrame::OnSettingChange(UINT uFlags, LPCSTR lpszSection)
{
    CWnd* list = GetListPane();
    if (list)
        list->SendMessage(WM_WININICHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
}
