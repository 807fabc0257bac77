#include "WizardFloat.h"

#include "app/UIApp.h"
#include "base/MessageBoxSeam.h"
#include "ole/DataObject.h"
#include "win/ThreadState.h"

namespace {

const UINT kAnimation = 59402;
const UINT kBusyAvi = 181;
const UINT kTrayMenu = 212;
const UINT kGuideCommand = 32924;
// The caption of the dropped-text box: two GB2312 characters.
const char kDropCaption[] = "\xC1\xB4\xBD\xD3";

}  // namespace

// Dropped text is only read and shown: the answer is always a copy, so that
// the source never deletes what was dropped.
DROPEFFECT CDropTextTarget::OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint)
{
    return data && data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT CDropTextTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint)
{
    return data && data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL CDropTextTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint)
{
    CString text;
    // GetText stops at the block's end when the text has no terminating zero.
    if (!data || !(effect & DROPEFFECT_COPY) || !data->GetText(text, CF_TEXT))
        return FALSE;
    KovaMessageBox(::GetForegroundWindow(), text, kDropCaption, MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

BEGIN_MESSAGE_MAP(CWizardFloatDlg, CDialog)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_WM_CLOSE()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CWizardFloatDlg::CWizardFloatDlg(CWnd* mainWindow) : m_pMainWindow(mainWindow), m_dropTarget(this) {}

BOOL CWizardFloatDlg::Create()
{
    if (!CDialog::Create(IDD, nullptr))
        return FALSE;
    if (!m_dropTarget.Register(this)) {
        KovaMessageBox(nullptr, "error in drag window!", "error", MB_OK | MB_ICONSTOP);
        DestroyWindow();
        return FALSE;
    }
    if (!m_animation.Create(WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT | ACS_AUTOPLAY, CRect(0, 0, 120, 120), this,
                            kAnimation) ||
        !m_animation.Open(kBusyAvi)) {
        m_dropTarget.Revoke();
        DestroyWindow();
        return FALSE;
    }
    // The control took the animation's frame size: the handle is as large.
    CRect frame;
    m_animation.GetWindowRect(&frame);
    SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_tips.Create(this)) {
        CRect whole;
        GetClientRect(&whole);
        m_tips.AddTool(this, "Wizard", &whole, 1);
        m_tips.Activate(TRUE);
    }
    return TRUE;
}

CPoint CWizardFloatDlg::StartPosition(int left, int top, int screenWidth, int screenHeight)
{
    int right = screenWidth - 100, bottom = screenHeight - 80;
    if (left < 1 || top < 1 || left >= right || top >= bottom)
        return CPoint(right, bottom);
    return CPoint(left, top);
}

CWizardFloatDlg* CWizardFloatDlg::CreateAtStart(CWnd* mainFrame)
{
    CWinApp* app = AfxGetApp();
    int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    CPoint place = StartPosition(static_cast<int>(app->GetProfileInt("Settings", "WizardLeft", width - 100)),
                                 static_cast<int>(app->GetProfileInt("Settings", "WizardTop", height - 80)), width,
                                 height);
    CWizardFloatDlg* window = new CWizardFloatDlg(mainFrame);
    // A window that could not be made is neither moved nor shown nor asked
    // for its place at close.
    if (!window->Create()) {
        delete window;
        return nullptr;
    }
    window->SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (mainFrame && mainFrame->GetSafeHwnd())
        ::SetWindowLongPtrA(window->GetSafeHwnd(), GWLP_HWNDPARENT,
                            reinterpret_cast<LONG_PTR>(mainFrame->GetSafeHwnd()));
    window->ShowWindow(SW_HIDE);
    return window;
}

BOOL CWizardFloatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CWizardFloatDlg::RaiseMainWindow()
{
    if (m_pMainWindow && m_pMainWindow->GetSafeHwnd() && m_pMainWindow->IsWindowVisible()) {
        m_pMainWindow->SetForegroundWindow();
        m_pMainWindow->SetFocus();
    }
}

void CWizardFloatDlg::OnLButtonDown(UINT, CPoint)
{
    RaiseMainWindow();
    // The window follows the mouse until the button is released.
    SendMessage(WM_LBUTTONUP);
    SendMessage(WM_SYSCOMMAND, 0xF012);
}

void CWizardFloatDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    // While a wizard or any other modal dialog runs (the main window is then
    // disabled), a guide started now would run inside that dialog's loop.
    if (m_pMainWindow && m_pMainWindow->GetSafeHwnd() && m_pMainWindow->IsWindowEnabled() &&
        !AfxGetWndThreadState().hWndModal)
        m_pMainWindow->SendMessage(WM_COMMAND, kGuideCommand);
    CDialog::OnLButtonDblClk(flags, point);
}

void CWizardFloatDlg::OnRButtonDown(UINT flags, CPoint point)
{
    RaiseMainWindow();
    CDialog::OnRButtonDown(flags, point);
}

void CWizardFloatDlg::OnContextMenu(CWnd*, CPoint point)
{
    if (point.x == -1 && point.y == -1) {
        CRect rect;
        GetWindowRect(&rect);
        point = CPoint(rect.left + 5, rect.top + 5);
    }
    HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTrayMenu));
    if (!menu)
        return;
    HWND owner = m_pMainWindow && m_pMainWindow->GetSafeHwnd() ? m_pMainWindow->GetSafeHwnd() : GetSafeHwnd();
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, point.x, point.y, 0, owner, nullptr);
    ::DestroyMenu(menu);
}

void CWizardFloatDlg::OnClose()
{
    // Closing the handle closes the application.
    if (m_pMainWindow && m_pMainWindow->GetSafeHwnd())
        m_pMainWindow->PostMessage(WM_CLOSE);
    CDialog::OnClose();
}

LRESULT CWizardFloatDlg::OnNcHitTest(CPoint)
{
    return HTCLIENT;
}

BOOL CWizardFloatDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Enter and Escape never close the window.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        return TRUE;
    return CDialog::OnCommand(wParam, lParam);
}
