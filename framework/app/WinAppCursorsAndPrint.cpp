// CWinApp's small services: the wait cursor, cursors and icons from the
// resources, print setup. Help is a no-op: Kova installs no help files.
#include "app/WinApp.h"

#include "ModalHold.h"
#include "SystemLibrary.h"
#include "core/Module.h"

#include <commdlg.h>
#include <winspool.h>

void CWinApp::DoWaitCursor(int nCode)
{
    AfxWaitCursor(nCode);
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
    AfxWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    AfxWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    AfxWaitCursor(0);
}

namespace {

BOOL AnyPrinter()
{
    using EnumFn = BOOL(WINAPI*)(DWORD, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
    static const auto enumPrinters = KovaSystemProc<EnumFn>("winspool.drv", "EnumPrintersA");
    DWORD needed = 0, count = 0;
    if (enumPrinters)
        enumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    return needed > 0;
}

}  // namespace

void CWinApp::OnFilePrintSetup()
{
    // Without a printer some systems' dialogs show a warning of their own,
    // which the seam would never see: tell the user here instead.
    if (!AnyPrinter()) {
        AfxMessageBox("No printers are installed.", MB_ICONEXCLAMATION);
        return;
    }
    using PrintFn = BOOL(WINAPI*)(LPPRINTDLGA);
    using ErrorFn = DWORD(WINAPI*)();
    static const auto printDialog = KovaSystemProc<PrintFn>("comdlg32.dll", "PrintDlgA");
    static const auto lastError = KovaSystemProc<ErrorFn>("comdlg32.dll", "CommDlgExtendedError");
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = AfxGetSafeOwner(nullptr);
    pd.hDevMode = m_hDevMode;
    pd.hDevNames = m_hDevNames;
    // The system's own warning would be a box the seam never sees.
    pd.Flags = PD_PRINTSETUP | PD_NOWARNING;
    BOOL ok;
    {
        ModalHold hold;
        ok = printDialog ? printDialog(&pd) : FALSE;
    }
    DWORD error = ok ? 0 : lastError ? lastError() : CDERR_INITIALIZATION;
    // The dialog may have replaced the handles it was given, chosen or not.
    m_hDevMode = pd.hDevMode;
    m_hDevNames = pd.hDevNames;
    if (error == PDERR_NODEFAULTPRN || error == PDERR_NODEVICES)
        AfxMessageBox("No printers are installed.", MB_ICONEXCLAMATION);
    else if (error != 0) {
        CString text;
        text.Format("The printer settings could not be shown (error 0x%lX).", static_cast<unsigned long>(error));
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
}
