// AfxMessageBox: the application's message boxes, through the seam that tests
// answer, captioned with the application's name.
#include "app/WinApp.h"

#include "MessageBoxSeam.h"

namespace {

// A box shown while a dialog runs (a failed validation) belongs to the
// dialog: the system disables it under the box.
HWND BoxOwner()
{
    HWND owner = AfxGetSafeOwner(nullptr);
    return owner ? owner : ::GetActiveWindow();
}

}  // namespace

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    return KovaMessageBox(BoxOwner(), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT)
{
    return KovaMessageBoxWide(BoxOwner(), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}
