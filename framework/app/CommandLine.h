// CCommandLineInfo: what the command line asks for (a file to open, "/dde",
// "/p", ...), filled by CWinApp::ParseCommandLine one parameter at a time.
#pragma once

#include "core/Object.h"
#include "core/String.h"

class CCommandLineInfo : public CObject {
public:
    enum ShellCommand {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    };
    ShellCommand m_nShellCommand = FileNew;

    CCommandLineInfo() = default;
    // pszParam without its "/" or "-" when bFlag is set.
    virtual void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

private:
    int printToArgs_ = 0;
};
