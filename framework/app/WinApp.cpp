#include "app/WinApp.h"

#include "app/RecentFileList.h"
#include "core/Module.h"
#include "win/ThreadState.h"
#include "MessageBoxSeam.h"
#include "core/Exception.h"
#include "doc/DocTemplate.h"
#include "doc/Document.h"

#include <shlwapi.h>

#include <ole2.h>

#include <cstdlib>
#include <vector>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
CWinApp* g_app = nullptr;
bool g_oleInitialized = false;
const UINT kFileMru1 = 0xE110;  // the first recent-file command id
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
    while (!docTemplates_.IsEmpty())
        delete static_cast<CDocTemplate*>(docTemplates_.RemoveHead());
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
    if (g_oleInitialized) {
        ::OleUninitialize();
        g_oleInitialized = false;
    }
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    return CWinThread::OnIdle(lCount);
}

// ---- settings --------------------------------------------------------------
void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    registryKey_ = lpszRegistryKey;
    m_pszRegistryKey = registryKey_;
    // The profile name becomes the application's key below the company key.
    profileName_ = appName_;
    m_pszProfileName = profileName_;
    if (m_pRecentFileList)
        m_pRecentFileList->ReadList();
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey)
        return nullptr;
    CString path = CString("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(LPCSTR lpszSection)
{
    HKEY app = GetAppRegistryKey();
    if (!app || !lpszSection)
        return nullptr;
    HKEY key = nullptr;
    LONG rc = ::RegCreateKeyExA(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                                &key, nullptr);
    ::RegCloseKey(app);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

namespace {

// Reading must not create keys: opens "Software\<key>\<app>\<section>" as it is.
HKEY OpenSectionForReading(LPCSTR company, LPCSTR app, LPCSTR section)
{
    CString path = CString("Software\\") + company + "\\" + app + "\\" + section;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// A value of the type asked for, or false; any size, since strings may be long.
bool QueryValue(HKEY key, LPCSTR entry, DWORD wantType, std::vector<BYTE>& data)
{
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    if (type != wantType && !(wantType == REG_SZ && type == REG_EXPAND_SZ))
        return false;
    data.assign(size + 1, 0);
    if (::RegQueryValueExA(key, entry, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return false;
    data.resize(size);
    return true;
}

}  // namespace

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    if (!m_pszRegistryKey)
        return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
    if (!key)
        return static_cast<UINT>(nDefault);
    std::vector<BYTE> data;
    UINT value = static_cast<UINT>(nDefault);
    if (QueryValue(key, lpszEntry, REG_DWORD, data) && data.size() == sizeof(DWORD))
        value = *reinterpret_cast<const DWORD*>(data.data());
    ::RegCloseKey(key);
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    if (!m_pszRegistryKey) {
        CString text;
        text.Format("%d", nValue);
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return FALSE;
    DWORD value = static_cast<DWORD>(nValue);
    LONG rc = ::RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    CString fallback(lpszDefault);
    if (!m_pszRegistryKey) {
        std::vector<char> buf(4096);
        for (;;) {
            DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, fallback, buf.data(),
                                                 static_cast<DWORD>(buf.size()), m_pszProfileName);
            if (n < buf.size() - 2 || buf.size() >= (1u << 20))
                return CString(buf.data(), static_cast<int>(n));
            buf.resize(buf.size() * 2);
        }
    }
    HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
    if (!key)
        return fallback;
    std::vector<BYTE> data;
    CString value = fallback;
    if (QueryValue(key, lpszEntry, REG_SZ, data)) {
        data.push_back(0);
        value = reinterpret_cast<const char*>(data.data());
    }
    ::RegCloseKey(key);
    return value;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    if (!m_pszRegistryKey)
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
    if (!lpszEntry) {
        HKEY app = GetAppRegistryKey();
        if (!app)
            return FALSE;
        LONG rc = static_cast<LONG>(::SHDeleteKeyA(app, lpszSection));
        ::RegCloseKey(app);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key)
        return FALSE;
    LONG rc;
    if (!lpszValue) {
        rc = ::RegDeleteValueA(key, lpszEntry);
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    } else {
        rc = ::RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                              static_cast<DWORD>(lstrlenA(lpszValue) + 1));
    }
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes)
{
    *ppData = nullptr;
    *pBytes = 0;
    if (!m_pszRegistryKey)
        return FALSE;
    HKEY key = OpenSectionForReading(m_pszRegistryKey, m_pszProfileName, lpszSection);
    if (!key)
        return FALSE;
    std::vector<BYTE> data;
    bool ok = QueryValue(key, lpszEntry, REG_BINARY, data);
    ::RegCloseKey(key);
    if (!ok)
        return FALSE;
    *ppData = new BYTE[data.empty() ? 1 : data.size()];
    if (!data.empty())
        memcpy(*ppData, data.data(), data.size());
    *pBytes = static_cast<UINT>(data.size());
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    HKEY key = m_pszRegistryKey ? GetSectionKey(lpszSection) : nullptr;
    if (!key)
        return FALSE;
    LONG rc = ::RegSetValueExA(key, lpszEntry, 0, REG_BINARY, pData, nBytes);
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (nMaxMRU == 0)
        return;
    delete m_pRecentFileList;
    m_pRecentFileList = new CRecentFileList(kFileMru1, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

// ---- command line ----------------------------------------------------------
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (int i = 1; i < __argc; ++i) {
        LPCSTR param = __argv[i];
        BOOL flag = FALSE;
        if (param[0] == '-' || param[0] == '/') {
            flag = TRUE;
            ++param;
        }
        rCmdInfo.ParseParam(param, flag, i == __argc - 1);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(0xE100, CN_COMMAND, nullptr, nullptr))  // the "new file" command
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
        return FALSE;  // nothing to register: the program ends
    default:
        return TRUE;
    }
}

// ---- small services -------------------------------------------------------
void CWinApp::DoWaitCursor(int nCode)
{
    waitCount_ += nCode;
    if (waitCount_ < 0)
        waitCount_ = 0;
    ::SetCursor(::LoadCursor(nullptr, waitCount_ > 0 ? IDC_WAIT : IDC_ARROW));
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

CWaitCursor::CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

CWinApp* AfxGetApp()
{
    return g_app;
}

LPCSTR AfxGetAppName()
{
    return g_app ? g_app->m_pszAppName : "";
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    CWnd* main = AfxGetMainWnd();
    HWND owner = main && main->m_hWnd ? main->m_hWnd : ::GetActiveWindow();
    return KovaMessageBox(owner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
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
    return result;
}

// ---- documents ------------------------------------------------------------
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate)
        docTemplates_.AddTail(pTemplate);
}

void CWinApp::OnFileNew()
{
    POSITION pos = GetFirstDocTemplatePosition();
    if (pos)
        GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    POSITION pos = GetFirstDocTemplatePosition();
    if (!pos || !lpszFileName)
        return nullptr;
    return GetNextDocTemplate(pos)->OpenDocumentFile(lpszFileName);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::SaveAllModified()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}
