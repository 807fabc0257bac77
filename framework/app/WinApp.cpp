// CWinApp: the application object and its main thread's life: construction,
// the framework's WinMain (InitApplication, InitInstance, Run, ExitInstance)
// and OLE's start and end. Its other concerns live in files of their own:
// AppProfile.cpp, RecentFileList.cpp, CommandLine.cpp, MessageBox.cpp,
// WinAppCursorsAndPrint.cpp, and doc/AppDocuments.cpp for its documents.
#include "app/WinApp.h"

#include "app/RecentFileList.h"
#include "core/Exception.h"
#include "core/Module.h"
#include "win/CommandIds.h"
#include "win/ThreadState.h"

#include <ole2.h>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
END_MESSAGE_MAP()

namespace {
CWinApp* g_app = nullptr;
bool g_oleInitialized = false;
}  // namespace

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    g_app = this;
    m_bAutoDelete = FALSE;
    m_hInstance = AfxGetInstanceHandle();
    m_nThreadID = ::GetCurrentThreadId();
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    CString file(path);
    int slash = file.ReverseFind('\\');
    exeName_ = file.Mid(slash + 1);
    int dot = exeName_.ReverseFind('.');
    if (dot > 0)
        exeName_ = exeName_.Left(dot);
    appName_ = lpszAppName ? CString(lpszAppName) : exeName_;
    m_pszAppName = appName_;
    m_pszExeName = exeName_;
    profileName_ = exeName_ + ".INI";
    m_pszProfileName = profileName_;
}

CWinApp::~CWinApp()
{
    delete m_pRecentFileList;
    if (m_hDevMode)
        ::GlobalFree(m_hDevMode);
    if (m_hDevNames)
        ::GlobalFree(m_hDevNames);
    while (!docTemplates_.IsEmpty())
        delete docTemplates_.RemoveHead();
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run()
{
    // Without a main window nothing could ever end the loop.
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd)
        return ExitInstance();
    return CWinThread::Run();
}

int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    return CWinThread::OnIdle(lCount);
}

CWinApp* AfxGetApp()
{
    return g_app;
}

LPCSTR AfxGetAppName()
{
    return g_app ? g_app->m_pszAppName : "";
}

BOOL AfxOleInit()
{
    if (g_oleInitialized)
        return TRUE;
    HRESULT hr = ::OleInitialize(nullptr);
    g_oleInitialized = SUCCEEDED(hr);
    return g_oleInitialized;
}

void AfxEnableControlContainer()
{
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    app->m_hInstance = hInstance;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    app->m_nThreadID = ::GetCurrentThreadId();
    AfxGetWndThreadState().pThread = app;
    int result;
    try {
        if (!app->InitApplication() || !app->InitInstance()) {
            // A main window left by a failed start-up is closed before leaving.
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
                app->m_pMainWnd->DestroyWindow();
            result = app->ExitInstance();
        } else {
            result = app->Run();
        }
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        result = -1;
    }
    AfxDeleteTempMaps();
    AfxGetWndThreadState().pThread = nullptr;
    // Last, whatever path the start-up took: every window, and so every
    // registered drop target and hosted control, is gone by now.
    if (g_oleInitialized) {
        ::OleUninitialize();
        g_oleInitialized = false;
    }
    return result;
}
