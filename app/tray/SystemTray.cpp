/*
 * Puts an icon in the notification area, animates it and turns mouse messages on it into menu
 * commands. Create fills one record, m_nid, and Notify hands it to the shell, so a change is made
 * by setting fields and flags first and calling Notify after. Three flags keep apart that the
 * record is filled (m_bCreated), that the shell took the last add (m_bEnabled) and that the icon
 * is withdrawn (m_bHidden). WindowProc sorts the window's messages into tray callbacks, animation
 * ticks and the shell's restart message. Create has to come first: it makes the window the timer
 * needs and stores the id the menu is loaded by.
 */
#include "tray/SystemTray.h"

#include <string.h>

IMPLEMENT_DYNAMIC(CSystemTray, CWnd)

namespace {

CSystemTray::NotifyFunction g_notify = ::Shell_NotifyIconA;

// The hidden window's class: no cursor, icon or background.
LPCSTR TrayClass()
{
    static CString name;
    // Registered on first use and kept; the static string also keeps the returned pointer valid
    // after the call.
    if (name.IsEmpty())
        name = AfxRegisterWndClass(0);
    return name;
}

}  // namespace

// Null puts the real shell function back. The pointer is shared by all trays, so a caller that
// swaps it should hand the old one back afterwards.
CSystemTray::NotifyFunction CSystemTray::SetNotifyFunction(NotifyFunction function)
{
    NotifyFunction old = g_notify;
    g_notify = function ? function : ::Shell_NotifyIconA;
    return old;
}

CSystemTray::CSystemTray()
{
    memset(&m_nid, 0, sizeof m_nid);
}

CSystemTray::~CSystemTray()
{
    if (m_nAnimationTimer && m_hWnd)
        KillTimer(m_nAnimationTimer);
    // The icon goes while m_nid still describes it, and before RemoveIconList destroys the handle
    // an animation may have left in the record.
    if (m_bEnabled && !m_bHidden)
        Notify(NIM_DELETE);
    m_bEnabled = 0;
    RemoveIconList();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSystemTray::Notify(DWORD message)
{
    return g_notify(message, &m_nid);
}

int CSystemTray::Create(CWnd* parent, UINT callbackMessage, LPCSTR tip, HICON icon, UINT id, bool addIcon)
{
    if (LOBYTE(LOWORD(::GetVersion())) < 4)
        return 0;
    if (!m_hWnd && !CreateEx(0, TrayClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr))
        return 0;
    m_nTaskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");
    memset(&m_nid, 0, sizeof m_nid);
    m_nid.cbSize = sizeof m_nid;
    // With a parent, the callbacks go to the parent's window and not to this one, so WindowProc
    // here sees them only without a parent.
    m_nid.hWnd = parent ? parent->GetSafeHwnd() : m_hWnd;
    m_nid.uID = id;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = callbackMessage;
    m_nid.hIcon = icon;
    // A longer tip would not fit the record: it is cut, never overrun.
    lstrcpynA(m_nid.szTip, tip ? tip : "", kTipLength + 1);
    // Set before the shell is asked, so that a refused icon can still be added by ShowIcon or on
    // "TaskbarCreated".
    m_bCreated = true;
    if (!addIcon) {
        m_bHidden = 1;
        m_bEnabled = 0;
        return 0;
    }
    m_bHidden = 0;
    m_bEnabled = Notify(NIM_ADD) ? 1 : 0;
    return m_bEnabled;
}

void CSystemTray::HideIcon()
{
    if (!m_bCreated || m_bHidden)
        return;
    if (m_bEnabled)
        Notify(NIM_DELETE);
    // m_bEnabled stays as it was: after a hide it may still be 1, which is why the tests for a
    // visible icon look at both flags.
    m_bHidden = 1;
}

void CSystemTray::ShowIcon()
{
    if (!m_bCreated)
        return;
    if (m_bEnabled && !m_bHidden)
        return;
    // A refused icon is tried again: the notification area may be there by now.
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_bEnabled = Notify(NIM_ADD) ? 1 : 0;
    m_bHidden = 0;
}

void CSystemTray::RemoveIconList()
{
    for (int i = 0; i < m_icons.GetSize(); ++i)
        ::DestroyIcon(m_icons[i]);
    m_icons.RemoveAll();
}

int CSystemTray::SetIconList(UINT firstId, UINT lastId)
{
    // The old icons go first, so a reversed range or a failed load leaves an empty list. The range
    // includes both ends: 200 to 203 loads four icons.
    RemoveIconList();
    if (lastId < firstId)
        return 0;
    HINSTANCE module = AfxGetResourceHandle();
    for (UINT id = firstId; id <= lastId; ++id) {
        // Loaded without LR_SHARED, so the list owns each handle and RemoveIconList has to destroy
        // it.
        HICON icon = static_cast<HICON>(::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON,
                                                     ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        if (!icon) {
            RemoveIconList();
            return 0;
        }
        m_icons.Add(icon);
    }
    return 1;
}

int CSystemTray::Animate(UINT intervalMs, int durationSeconds)
{
    // Stopping first puts the resting icon back into m_nid. Otherwise a second Animate would save
    // a frame of the running animation as the icon to return to.
    StopAnimation();
    m_nAnimationIndex = 0;
    m_dwAnimationStart = ::GetTickCount();
    m_nAnimationSeconds = durationSeconds;
    m_hSavedIcon = m_nid.hIcon;
    m_nAnimationTimer = m_hWnd ? SetTimer(kAnimationTimer, intervalMs) : 0;
    return m_nAnimationTimer != 0;
}

int CSystemTray::StopAnimation()
{
    if (m_nAnimationTimer) {
        KillTimer(m_nAnimationTimer);
        m_nAnimationTimer = 0;
    }
    if (m_hSavedIcon) {
        m_nid.hIcon = m_hSavedIcon;
        // Only the icon changes here, so the flags are narrowed. Every later NIM_ADD has to set
        // all three again, or the icon would come back without its callback message and tip.
        m_nid.uFlags = NIF_ICON;
        if (m_bEnabled && !m_bHidden)
            Notify(NIM_MODIFY);
        m_hSavedIcon = nullptr;
    }
    return 1;
}

void CSystemTray::OnAnimationTick()
{
    // A duration of 0 or less runs until StopAnimation is called.
    if (m_nAnimationSeconds > 0) {
        // The unsigned difference stays right when the tick count wraps past zero.
        DWORD elapsedMs = ::GetTickCount() - m_dwAnimationStart;
        // Rounded to the nearest second and compared with "greater than": for a duration of 5,
        // 5499 ms gives 5 and goes on, 5500 ms gives 6 and stops.
        if (static_cast<int>((elapsedMs + 500) / 1000) > m_nAnimationSeconds) {
            StopAnimation();
            return;
        }
    }
    if (m_icons.GetSize() == 0)
        return;
    // The first tick shows the second icon: the cycle runs on from the one
    // shown before, and wraps after the last.
    m_nAnimationIndex = (m_nAnimationIndex + 1) % static_cast<int>(m_icons.GetSize());
    m_nid.hIcon = m_icons[m_nAnimationIndex];
    m_nid.uFlags = NIF_ICON;
    if (m_bEnabled && !m_bHidden)
        Notify(NIM_MODIFY);
}

int CSystemTray::SetMenuDefaultItem(UINT item, BOOL byPosition)
{
    if (m_nDefaultItem == item && m_bDefaultByPosition == byPosition)
        return 1;
    m_nDefaultItem = item;
    m_bDefaultByPosition = byPosition;
    // The icon's id is also the resource id of its menu. The menu is loaded only to report whether
    // it exists; the choice is stored either way and applied when the menu is shown.
    HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nid.uID));
    if (!menu)
        return 0;
    ::DestroyMenu(menu);
    return 1;
}

UINT CSystemTray::DefaultCommand() const
{
    if (!m_bDefaultByPosition)
        return m_nDefaultItem;
    UINT command = 0;
    HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nid.uID));
    if (menu) {
        HMENU popup = ::GetSubMenu(menu, 0);
        if (popup)
            command = ::GetMenuItemID(popup, static_cast<int>(m_nDefaultItem));
        ::DestroyMenu(menu);
    }
    // GetMenuItemID gives -1 for a submenu or a position outside the menu; both become 0, which
    // the double click takes as no command.
    return command == static_cast<UINT>(-1) ? 0 : command;
}

LRESULT CSystemTray::OnTrayNotification(WPARAM wParam, LPARAM lParam)
{
    // The shell passes the icon's id in wParam and the mouse message in lParam.
    if (wParam != m_nid.uID)
        return 0;
    CWnd* target = AfxGetMainWnd();
    HWND main = target ? target->GetSafeHwnd() : nullptr;
    switch (LOWORD(lParam)) {
    case WM_RBUTTONUP: {
        HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nid.uID));
        if (!menu)
            return 0;
        HMENU popup = ::GetSubMenu(menu, 0);
        if (popup && main) {
            ::SetMenuDefaultItem(popup, m_nDefaultItem, m_bDefaultByPosition);
            POINT pt;
            ::GetCursorPos(&pt);
            ::SetForegroundWindow(main);
            ::TrackPopupMenu(popup, TPM_LEFTBUTTON, pt.x, pt.y, 0, main, nullptr);
            // Without it the menu would not close when the user clicks elsewhere.
            ::PostMessageA(main, WM_NULL, 0, 0);
        }
        ::DestroyMenu(menu);
        return 1;
    }
    case WM_LBUTTONDBLCLK: {
        UINT command = DefaultCommand();
        if (main && command) {
            ::SetForegroundWindow(main);
            ::SendMessageA(main, WM_COMMAND, command, 0);
        }
        return 1;
    }
    default:
        return 1;
    }
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The test for 0 keeps a tray created without a callback message from taking every WM_NULL for
    // a notification.
    if (m_bCreated && message == m_nid.uCallbackMessage && message != 0)
        return OnTrayNotification(wParam, lParam);
    if (message == WM_TIMER && wParam == kAnimationTimer) {
        OnAnimationTick();
        return 0;
    }
    // The shell restarted (or started after us): the icon goes back in.
    if (m_nTaskbarCreated && message == m_nTaskbarCreated) {
        if (m_bCreated && !m_bHidden) {
            // An animation tick may have left only NIF_ICON in the flags, and the new taskbar
            // knows nothing of the earlier icon.
            m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
            m_bEnabled = Notify(NIM_ADD) ? 1 : 0;
        }
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
