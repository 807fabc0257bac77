// CWinApp: the application object (one per program), its main thread's loop,
// its settings under HKEY_CURRENT_USER\Software\<key>\<app>\<section> once
// SetRegistryKey was called (an INI file of the application's name before),
// the command line, the recent-file list and its document templates.
#pragma once

#include "app/CommandLine.h"
#include "app/WinThread.h"
#include "core/Collections.h"

class CDocument;
class CDocTemplate;
class CRecentFileList;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication() { return TRUE; }
    BOOL InitInstance() override { return TRUE; }
    int Run() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG lCount) override;

    // ---- settings
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    // HKEY_CURRENT_USER\Software\<key>\<app>, created when missing; the caller closes it.
    HKEY GetAppRegistryKey();
    // A section key below it ("Settings\StatusBar" nests), created when missing.
    HKEY GetSectionKey(LPCSTR lpszSection);
    // A value of another type (a string for an int) reads as the default.
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    // A null entry removes the section; a null value removes the entry.
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    // The caller frees *ppData with delete[].
    BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes);
    // Reads the recent-file list ("Recent File List", File1..FileN).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCSTR lpszPathName);

    // ---- command line and shell commands
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // ---- documents (through the templates, the first one for a new file)
    // The application owns the template from now on.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const { return docTemplates_.GetHeadPosition(); }
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    void CloseAllDocuments(BOOL bEndSession);
    BOOL SaveAllModified();

    // ---- standard commands. The recent-file items (ID_FILE_MRU_FILE1 and on)
    // are wired here; an application names the others in its own map, as in
    // ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen).
    virtual void OnFileNew();
    // Asks for a file of one of the templates' types and opens it.
    afx_msg void OnFileOpen();
    // The system's print setup, owned by the running modal window or the main
    // window; the choice is kept in m_hDevMode and m_hDevNames.
    afx_msg void OnFilePrintSetup();
    // Opens the list's file; a file that is gone leaves the list.
    afx_msg BOOL OnOpenRecentFile(UINT nID);
    // Puts the list into the menu in place of the first recent-file item.
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    // ---- services that are no-ops here
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) {}
    void DoWaitCursor(int nCode);
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszHelpFilePath = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CRecentFileList* m_pRecentFileList = nullptr;
    // The printer chosen in print setup (global memory; the application owns it).
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    CObList docTemplates_;
    CString appName_, registryKey_, profileName_, exeName_, helpPath_;
};

CWinApp* AfxGetApp();
LPCSTR AfxGetAppName();
// Shows a message box through the seam, captioned with the application's name.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same for a text that names a user's file: wide, so a name beyond the
// ANSI code page shows as it is on disk.
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
BOOL AfxOleInit();
void AfxEnableControlContainer();
// The framework's WinMain: InitApplication, InitInstance, Run, exit code.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();
};
