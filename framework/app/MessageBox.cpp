// AfxMessageBox: the application's message boxes, through the seam that tests
// answer, captioned with the application's name.
#include "app/WinApp.h"

#include "MessageBoxSeam.h"

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    // A box shown while a dialog runs (a failed validation) belongs to the
    // dialog: the system disables it under the box.
    HWND owner = AfxGetSafeOwner(nullptr);
    if (!owner)
        owner = ::GetActiveWindow();
    return KovaMessageBox(owner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
