/*
 * Turns the program's arguments into one shell command and then carries it out. ParseCommandLine
 * strips a leading "-" or "/" and hands each argument to ParseParam, which collects the command,
 * the file name and the printer fields in the CCommandLineInfo. ProcessShellCommand must run after
 * that; its result tells whether the program should go on.
 */
#include "app/CommandLine.h"

#include "app/WinApp.h"
#include "win/CommandIds.h"

#include <cstdlib>

void CCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag) {
        if (lstrcmpiA(pszParam, "pt") == 0) {
            m_nShellCommand = FilePrintTo;
            printToArgs_ = 1;
        } else if (lstrcmpiA(pszParam, "p") == 0) {
            m_nShellCommand = FilePrint;
        } else if (lstrcmpiA(pszParam, "dde") == 0) {
            m_nShellCommand = FileDDE;
        } else if (lstrcmpiA(pszParam, "embedding") == 0) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (lstrcmpiA(pszParam, "automation") == 0) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        } else if (lstrcmpiA(pszParam, "unregister") == 0 || lstrcmpiA(pszParam, "unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        } else if (lstrcmpiA(pszParam, "register") == 0 || lstrcmpiA(pszParam, "regserver") == 0) {
            m_nShellCommand = AppRegister;
        }
    } else if (printToArgs_ > 0 && !m_strFileName.IsEmpty()) {
        // "/pt file printer driver port"
        CString* field[] = {&m_strPrinterName, &m_strDriverName, &m_strPortName};
        // For "/pt a.txt P D T" the file name comes first, then the counter runs 1, 2, 3 and
        // selects printer, driver and port. Later arguments are counted but ignored.
        if (printToArgs_ <= 3)
            *field[printToArgs_ - 1] = pszParam;
        ++printToArgs_;
    } else if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        // A file name turns only the plain "new" command into "open"; a print or DDE command given
        // earlier stays.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}

// ---- the application's command line ------------------------------------------
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // Starts at 1, since the first entry is the program itself.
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
        // Command handlers get the first chance; OnFileNew is the fallback when none takes the
        // command.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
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
