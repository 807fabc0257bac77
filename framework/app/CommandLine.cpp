#include "app/CommandLine.h"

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
        if (printToArgs_ <= 3)
            *field[printToArgs_ - 1] = pszParam;
        ++printToArgs_;
    } else if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}
