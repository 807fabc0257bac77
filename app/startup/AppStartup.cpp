// CKovaApp's start-up and shutdown: one instance, the tables, the engine, the
// main window with its players bound, and the file of the command line.
#include "KovaApp.h"
#include "KovaAppServices.h"

#include "audrel.h"
#include "frame/ExplorerViews.h"
#include "frame/MainFrame.h"
#include "player/MainScreen.h"
#include "WaveDisplay.h"
#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "startup/SingleInstance.h"
#include "startup/Splash.h"
#include "startup/StartupTrace.h"
#include "types/FileTypeTable.h"
#include "tools/ToolEntries.h"
#include "CdEngineClient.h"
#include "views/PlayListView.h"
#include "CodePages.h"
#include "app/AnsiNames.h"

#include <stdlib.h>
#include <time.h>

namespace {

const char kVersion[] = "1.2.0";

// The command line: the file, whatever the framework would make of it.
class CKovaCommandLine : public CCommandLineInfo {
public:
    void ParseParam(LPCSTR param, BOOL flag, BOOL last) override
    {
        if (!flag && m_strFileName.IsEmpty())
            m_strFileName = param;
        CCommandLineInfo::ParseParam(param, flag, last);
    }
};

// The folder part of the program's path, "C:\folder" without a trailing
// backslash (the drive's root stays "C:").
CString ApplicationFolder(const CString& program)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(program, drive, dir, nullptr, nullptr);
    CString folder = dir;
    folder.Trim("\\");
    CString result = drive;
    if (!folder.IsEmpty())
        result += "\\" + folder;
    return result;
}

}  // namespace

BOOL CKovaApp::PreTranslateMessage(MSG* pMsg)
{
    return CUIApp::PreTranslateMessage(pMsg);
}

BOOL CKovaApp::InitInstance()
{
    StartupTraceMark("InitInstance");
    srand(static_cast<unsigned>(time(nullptr)));
    SetRegistryKey("KOVA");
    WriteProfileString(kSettings, "Version", kVersion);

    CKovaCommandLine commandLine;
    ParseCommandLine(commandLine);
    CString file = commandLine.m_strFileName;

    StartupTraceMark("command line");
    if (!StartSingleInstance(file))
        return FALSE;
    GetWindowsVersion(m_strOsName, &m_dwOsMajor, &m_dwOsMinor, &m_dwOsBuild, m_strServicePack);
    CSplashWnd::EnableSplashScreen(commandLine.m_bShowSplash);
    StartupTraceMark("windows version");
    StartHome();
    StartupTraceMark("home");
    if (!StartOle())
        return FALSE;
    StartupTraceMark("ole");
    StartLanguage();
    StartupTraceMark("language");
    StartTables();
    if (!StartEngine())
        return FALSE;
    StartupTraceMark("engine");

    bool withFile = !file.IsEmpty();
    CMainFrame* frame = MakeMainFrame(commandLine, file, withFile);
    if (!frame)
        return FALSE;
    StartMainFrame(frame, withFile);
    if (withFile)
        return OpenCommandLineFile(frame, file);
    ShowExplorer(frame);
    StartupTraceMark("InitInstance done");
    return TRUE;
}

bool CKovaApp::StartSingleInstance(const CString& file)
{
    m_hInstanceMutex = ::CreateMutexA(nullptr, TRUE, kInstanceMutexName);
    if (m_hInstanceMutex && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return true;
    HandOver result = HandOverToRunningInstance(this, file);
    if (result == HandOver::PathTooLong) {
        CString message;
        message.Format("%s:%s", static_cast<LPCSTR>(file), UITranslate("The path is too long!"));
        AfxMessageBox(message, MB_OK | MB_ICONSTOP);
    }
    if (m_hInstanceMutex)
        ::CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
    return false;
}

void CKovaApp::StartHome()
{
    // The player, the layouts and the associations reach the program's files
    // by ANSI paths: in a folder the code page cannot name, the ANSI call's
    // "?" names no file, where the short form names the program's own.
    WCHAR wide[MAX_PATH] = L"";
    const DWORD length = ::GetModuleFileNameW(nullptr, wide, MAX_PATH);
    CString program;
    if (length == 0 || length >= MAX_PATH || !ReachableAnsiPath(wide, program)) {
        char narrow[MAX_PATH] = "";
        ::GetModuleFileNameA(nullptr, narrow, MAX_PATH);
        program = narrow;
    }
    KovaProgramFiles& files = m_services->files;
    files.SetProgramPath(program);
    files.SetAppFolder(ApplicationFolder(program));
    WriteProfileString(kSettings, "Home", files.AppFolder());
}

bool CKovaApp::StartOle()
{
    AfxEnableControlContainer();
    if (!AfxOleInit()) {
        AfxMessageBox("COM Failed to initialize");
        return false;
    }
    Enable3dControls();
    LoadStdProfileSettings(4);
    return true;
}

void CKovaApp::StartLanguage()
{
    m_pLang = new CLang;
    CString language = GetProfileString(kSettings, "Working_language", "en");
    if (m_pLang->Init(m_services->files.AppFolder()) == -1 || m_pLang->SetLang(language) == -1) {
        CString message;
        message.Format("%s:%s", static_cast<LPCSTR>(language), m_pLang->GetText("Error in get language data!"));
        AfxMessageBox(message, MB_OK | MB_ICONSTOP);
        m_pLang->SetLang("en");
        WriteProfileString(kSettings, "Working_language", "en");
    }
}

int CKovaApp::BuildFileTypeTable()
{
    DeleteTempFiles();
    StartupTraceMark("temp files");
    m_services->fileTypes.Build();
    return 1;
}

void CKovaApp::StartTables()
{
    // The icon lists wait for the window's first answer (kMsgFinishStartup).
    KovaHoldTypeIcons(true);
    BuildFileTypeTable();
    KovaHoldTypeIcons(false);
    StartupTraceMark("file types");
    m_skinLists.LoadSkins();
    m_skinLists.LoadLayouts();
    StartupTraceMark("skin lists");
}

bool CKovaApp::StartEngine()
{
    PlayerEngine* engine = new PlayerEngine;
    m_services->players.SetEngine(engine);
    if (!engine->GetContext())
        return false;
    // The skinned player window is the main player's user-interface unit.
    RegisterMainScreen();
    return true;
}

CMainFrame* CKovaApp::MakeMainFrame(CCommandLineInfo& commandLine, const CString& file, bool& withFile)
{
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CFileListDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CLeftView)));
    // The file of the command line is handed over below; the framework only
    // makes the window, so that a file it cannot read never stops start-up.
    commandLine.m_nShellCommand = CCommandLineInfo::FileNew;
    m_nCmdShow = SW_HIDE;
    if (withFile && !IsHandOverPathAcceptable(file)) {
        CString message;
        message.Format("%s:%s", static_cast<LPCSTR>(file), UITranslate("The path is too long!"));
        AfxMessageBox(message, MB_OK | MB_ICONSTOP);
        withFile = false;
    }
    // The splash's end shows the explorer only when no file keeps it hidden.
    CSplashWnd::KeepMainWindowHidden(withFile);
    StartupTraceMark("template");
    CMainFrame::HoldLateWork(true);
    BOOL made = ProcessShellCommand(commandLine);
    CMainFrame::HoldLateWork(false);
    if (!made)
        return nullptr;
    StartupTraceMark("main frame");
    CMainFrame* frame = KovaGetMainFrame();
    if (frame)
        frame->ShowWindow(SW_HIDE);
    return frame;
}

void CKovaApp::StartMainFrame(CMainFrame* frame, bool withFile)
{
    frame->BindWorkspaceLists();
    StartupTraceMark("workspace lists");
    InitPlayers();
    StartupTraceMark("players");
    m_services->players.SetWaveDisplay(new CWaveDisplay);
    StartupTraceMark("visualiser");
    // The skin waits for the finishing step, as the icon lists do.
    frame->ApplyViewSettings();
    StartupTraceMark("settings");
    if (KovaTools().StartDiscTools)
        KovaTools().StartDiscTools(frame);
    StartupTraceMark("disc tools");
    // The icon lists, the skin, the tree's fill and the start folder's list
    // and the floating wizard window, the longest steps here, wait until the
    // window has answered when nothing shows the window before the message
    // loop: the splash covers it, or a file keeps it hidden. Posted, they
    // come before the splash's end (a timer) and before anything a user
    // posts, in the tip's or the guide's loop when one opens first. A window
    // that shows now shows with its icons, skin and folders.
    WPARAM finish = withFile ? 0 : CMainFrame::kFinishWithWizard;
    if (CSplashWnd::GetInstance() || withFile)
        frame->PostMessage(kMsgFinishStartup, finish | CMainFrame::kFinishInSteps);
    else
        frame->SendMessage(kMsgFinishStartup, finish);
    // Only now can the window play what a second instance hands over.
    PublishMainWindow(this, frame->GetSafeHwnd());
}

BOOL CKovaApp::OpenCommandLineFile(CMainFrame* frame, const CString& file)
{
    frame->SetExplorerHidden(true);
    frame->GetTray().ShowIcon();
    m_services->players.Engine()->ShowPlayer(true);
    // The window is published: other instances may be handing theirs
    // over through Pfile already.
    if (!HandOverToSelf(this, frame->GetSafeHwnd(), file))
        frame->PlayFile(file);
    return TRUE;
}

void CKovaApp::ShowExplorer(CMainFrame* frame)
{
    frame->SetExplorerHidden(false);
    int tab = static_cast<int>(GetProfileInt(kSettings, "ActiveTabView", 0));
    if (tab >= 0 && tab <= 2)
        frame->SetActiveWorkspaceView(tab);
    if (!CSplashWnd::GetInstance())
        CSplashWnd::RevealMainWindow();
    if (GetProfileInt("Tip", "StartUpShow", 1))
        ShowTipOfTheDay();
    // The window may have been closed while the tip was open.
    frame = KovaGetMainFrame();
    ReclaimAssociations(frame);
    StartupTraceMark("associations");
    if (frame && GetProfileInt(kSettings, "ShowGuide", 1))
        frame->RunGuide();
}

int CKovaApp::InitPlayers()
{
    KovaPlayerHolder& players = m_services->players;
    PlayerEngine* engine = players.Engine();
    if (!engine)
        return 0;
    if (engine->CreateConverter()) {
        players.SetConverter(engine->Converter());
        engine->StartConverter();
        engine->SetRepeatMode(players.Converter(), 0);
        engine->SetShuffle(players.Converter(), false);
    }
    KovaJobs().SetConvertState(0);
    if (engine->CreatePlayer()) {
        players.SetMainPlayer(engine->MainPlayer());
        players.SetContext(engine->GetContext());
        engine->StartPlayer();
    }
    players.SetPlayState(0);
    Player* main = players.MainPlayer();
    CMainFrame* frame = KovaGetMainFrame();
    CPlayListView* playlist = frame ? frame->GetPlayList(0) : nullptr;
    if (playlist && main) {
        playlist->Bind(CPlayListView::kPlaylist, main, playlist->GetListFile());
        NotifyTarget* target = new NotifyTarget;
        target->owner = playlist->GetSafeHwnd();
        engine->SetNotifyTarget(main, target);
    }
    return 0;
}

bool CKovaApp::StartsFromFixedLocation()
{
    return ReadSetting(KovaSettings::kFromFixLocation) != 0;
}

void CKovaApp::OpenStartFolder()
{
    CString folder = StartsFromFixedLocation()
                         ? ReadSetting(KovaSettings::kFixedLocation)
                         : GetProfileString(kSettings, "Working_directory", "");
    CMainFrame* frame = KovaGetMainFrame();
    if (!frame)
        return;
    frame->SetCurrentFolder(WideFromAnsi(folder));
    // Start-up's tree is filled here, not at the views' first update.
    CWnd* pane = frame->GetTreePane();
    if (pane && pane->IsKindOf(RUNTIME_CLASS(CIEShellTreeView)) && !static_cast<CIEShellTreeView*>(pane)->IsFilled())
        static_cast<CIEShellTreeView*>(pane)->PopulateTree(nullptr);
    auto* tree = static_cast<CShellFolderTreeCtrl*>(frame->GetFolderTree());
    if (!tree)
        return;
    if (!folder.IsEmpty())
        tree->SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(folder)));
    // With no start folder, or one that is gone, the list shows the tree's
    // top folder rather than an empty pane.
    if (!tree->GetSelectedItem())
        if (HTREEITEM root = tree->GetRootItem())
            tree->SelectItem(root);
}

int CKovaApp::ExitInstance()
{
    CloseWizardFloat();
    KovaDiscHolder& discs = m_services->discs;
    if (CdEngineClient* engine = discs.Client())
        engine->StopEngine();
    else if (HWND window = discs.EngineWindow())
        ::PostMessageA(window, WM_DESTROY, 0, 0);
    discs.SetEngineWindow(nullptr);
    if (KovaTools().EndDiscTools)
        KovaTools().EndDiscTools();
    SavePlayerSettings();
    // The engine goes first: a conversion that still runs uses the jobs'
    // records, the visualiser and the language table until its player quits.
    KovaPlayerHolder& players = m_services->players;
    delete players.Engine();
    players.SetEngine(nullptr);
    players.SetMainPlayer(nullptr);
    players.SetConverter(nullptr);
    players.SetContext(nullptr);

    KovaJobs().ClearJobList();
    m_skinLists.Clear();
    m_services->fileTypes.Clear();
    delete players.WaveDisplay();
    players.SetWaveDisplay(nullptr);
    delete m_pLang;
    m_pLang = nullptr;
    if (m_hInstanceMutex) {
        // The window is gone: a second instance must not send it anything.
        PublishMainWindow(this, nullptr);
        ::CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
    }
    return CUIApp::ExitInstance();
}

void CKovaApp::SavePlayerSettings()
{
    PlayerEngine* engine = m_services->players.Engine();
    Player* main = m_services->players.MainPlayer();
    if (!engine || !main)
        return;
    WriteProfileInt(kSettings, "RepeatMode", engine->GetRepeatMode(main));
    WriteProfileInt(kSettings, "ShuffleMode", engine->GetShuffle(main) ? 1 : 0);
    WriteProfileInt(kSettings, "ShowPlayer", engine->IsPlayerHidden(main) ? 0 : 1);
}

void CKovaApp::CloseWizardFloat()
{
    if (!m_pWizardFloat)
        return;
    m_pWizardFloat->DestroyWindow();
    delete m_pWizardFloat;
    m_pWizardFloat = nullptr;
}

int CKovaApp::GetWindowsVersion(CString& name, DWORD* major, DWORD* minor, DWORD* build, CString& servicePack)
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!::GetVersionExA(&info)) {
        name = "Not able to get OS information";
        return -1;
    }
    *major = info.dwMajorVersion;
    *minor = info.dwMinorVersion;
    *build = info.dwBuildNumber;
    servicePack = info.szCSDVersion;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        HKEY key;
        char type[80] = "";
        DWORD size = sizeof type;
        LONG status = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\ProductOptions", 0,
                                      KEY_QUERY_VALUE, &key);
        if (status == ERROR_SUCCESS) {
            status = ::RegQueryValueExA(key, "ProductType", nullptr, nullptr, reinterpret_cast<BYTE*>(type), &size);
            ::RegCloseKey(key);
        }
        if (status != ERROR_SUCCESS) {
            ::SetLastError(static_cast<DWORD>(status));
            return -1;
        }
        if (lstrcmpiA(type, "WinNT") == 0)
            name = "Windows NT Workstation";
        else if (lstrcmpiA(type, "ServerNT") == 0)
            name = "Windows NT Server";
        else
            name = "Windows NT Server - Domain Controller";
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        name = info.dwMajorVersion > 4 || (info.dwMajorVersion == 4 && info.dwMinorVersion != 0) ? "Windows 98"
                                                                                                  : "Windows 95";
        *build = LOWORD(info.dwBuildNumber) & 0xFF;
    } else {
        name = "Windows 3.1";
    }
    return 0;
}
