// CWinApp's small services: the wait cursor, cursors and icons from the
// resources. Help is a no-op: Kova installs no help files.
#include "app/WinApp.h"

#include "core/Module.h"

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
