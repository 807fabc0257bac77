/*
 * Puts up a borderless window the size of its bitmap, then takes it down by a timer and brings the
 * main window forward. The splash is off until EnableSplashScreen turns it on, so that call must
 * precede ShowSplashScreen. A file-level pointer holds the current splash; the destructor clears
 * it, which lets another be shown later. KeepMainWindowHidden only matters if it is called before
 * the timer fires.
 */
#include "startup/Splash.h"

#include "win/ThreadState.h"

IMPLEMENT_DYNAMIC(CSplashWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

BOOL g_splashEnabled = FALSE;
CSplashWnd* g_splash = nullptr;
bool g_keepMainHidden = false;

const UINT kSplashBitmap = 102;

}  // namespace

void CSplashWnd::EnableSplashScreen(BOOL enable)
{
    g_splashEnabled = enable;
}

BOOL CSplashWnd::IsSplashEnabled()
{
    return g_splashEnabled;
}

CSplashWnd* CSplashWnd::GetInstance()
{
    return g_splash;
}

void CSplashWnd::KeepMainWindowHidden(bool keep)
{
    g_keepMainHidden = keep;
}

bool CSplashWnd::ShowSplashScreen(CWnd* parent)
{
    if (!g_splashEnabled || g_splash)
        return false;
    CSplashWnd* splash = new CSplashWnd;
    g_splash = splash;
    if (!splash->m_bitmap.LoadBitmap(kSplashBitmap) || !splash->Create(parent)) {
        // A window that was made deletes its object when it goes.
        if (splash->m_hWnd)
            splash->DestroyWindow();
        else
            delete splash;
        g_splash = nullptr;
        return false;
    }
    splash->UpdateWindow();
    return true;
}

CSplashWnd::~CSplashWnd()
{
    if (g_splash == this)
        g_splash = nullptr;
}

BOOL CSplashWnd::Create(CWnd* parent)
{
    BITMAP bm = {};
    // The window takes its size from the bitmap, so the bitmap must be loaded before this runs.
    if (!::GetObjectA(m_bitmap.m_hObject, sizeof bm, &bm))
        return FALSE;
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, cls, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, bm.bmWidth, bm.bmHeight,
                    parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

void CSplashWnd::PostNcDestroy()
{
    // Frees the object once its window is gone, so a splash must come from new and nobody else may
    // delete it afterwards.
    delete this;
}

int CSplashWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    CenterWindow();
    SetTimer(kTimer, kDelayMs);
    return 0;
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    BITMAP bm = {};
    ::GetObjectA(m_bitmap.m_hObject, sizeof bm, &bm);
    CBitmap* old = memory.SelectObject(&m_bitmap);
    dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before that DC goes, or the next paint could not select
    // it again.
    memory.SelectObject(old);
}

void CSplashWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimer)
        return;
    KillTimer(kTimer);
    // This ends in PostNcDestroy, which deletes the object: no member may be touched afterwards.
    // RevealMainWindow is static and needs none.
    DestroyWindow();
    RevealMainWindow();
}

void CSplashWnd::RevealMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd() || g_keepMainHidden)
        return;
    main->ShowWindow(SW_SHOWMAXIMIZED);
    main->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    // Start-up's tip or guide was opened over the still hidden window and
    // waits for an answer: the maximized window, disabled under it, must not
    // cover it, and the keys go to it.
    HWND modal = AfxGetWndThreadState().hWndModal;
    if (!modal || !::IsWindowVisible(modal))
        modal = ::GetLastActivePopup(main->GetSafeHwnd());
    // GetLastActivePopup returns the main window itself when it has no popup, hence the
    // comparison.
    if (modal && modal != main->GetSafeHwnd() && ::IsWindowVisible(modal)) {
        ::SetWindowPos(modal, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        ::SetForegroundWindow(modal);
        ::SetActiveWindow(modal);
    }
}
