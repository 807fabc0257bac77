// AfxMessageBox: the application's message boxes, through the seam that tests
// answer, captioned with the application's name.
#include "app/WinApp.h"

#include "MessageBoxSeam.h"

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
