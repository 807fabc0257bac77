/*
 * Moves a window's position and show state between the live window, this WINDOWPLACEMENT record
 * and ten profile integers. Saving fills the record from the system and then writes it out;
 * restoring reads the profile into the record and hands it to the system once its rectangle passes
 * a screen check. Both directions use the same entry names, so a name changed in the reader must
 * change in the writer too.
 */
#include "frames/WindowPlacement.h"

namespace {

// GetProfileInt returns an unsigned value; the cast brings negatives back, so a fallback of -1
// arrives as -1 and not as 4294967295.
int ReadInt(CWinApp* app, const char* section, const char* entry, int fallback)
{
    return static_cast<int>(app->GetProfileInt(section, entry, fallback));
}

}  // namespace

CUIWindowPlacement::CUIWindowPlacement()
{
    length = sizeof(WINDOWPLACEMENT);
    flags = WPF_SETMINPOSITION;
    showCmd = 0;
    ptMinPosition = {0, 0};
    ptMaxPosition = {0, 0};
    rcNormalPosition = {0, 0, 0, 0};
}

bool CUIWindowPlacement::ReadProfile(const char* section)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return false;
    m_nStoredCmd = ReadInt(app, section, "WindowCmd", -1);
    // Leaves before any field is assigned, so the constructor's defaults stay. Past this point
    // each missing entry falls back to the field's present value.
    if (m_nStoredCmd == -1)
        return false;
    showCmd = static_cast<UINT>(m_nStoredCmd);
    flags = static_cast<UINT>(ReadInt(app, section, "WindowFlag", static_cast<int>(flags)));
    ptMinPosition.x = ReadInt(app, section, "WindowMinx", ptMinPosition.x);
    ptMinPosition.y = ReadInt(app, section, "WindowMiny", ptMinPosition.y);
    ptMaxPosition.x = ReadInt(app, section, "WindowMaxx", ptMaxPosition.x);
    ptMaxPosition.y = ReadInt(app, section, "WindowMaxy", ptMaxPosition.y);
    rcNormalPosition.left = ReadInt(app, section, "WindowLeft", rcNormalPosition.left);
    rcNormalPosition.right = ReadInt(app, section, "WindowRight", rcNormalPosition.right);
    rcNormalPosition.top = ReadInt(app, section, "WindowTop", rcNormalPosition.top);
    rcNormalPosition.bottom = ReadInt(app, section, "WindowBottom", rcNormalPosition.bottom);
    return true;
}

void CUIWindowPlacement::WriteProfile(const char* section)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    app->WriteProfileInt(section, "WindowCmd", static_cast<int>(showCmd));
    app->WriteProfileInt(section, "WindowFlag", static_cast<int>(flags));
    app->WriteProfileInt(section, "WindowMinx", ptMinPosition.x);
    app->WriteProfileInt(section, "WindowMiny", ptMinPosition.y);
    app->WriteProfileInt(section, "WindowMaxx", ptMaxPosition.x);
    app->WriteProfileInt(section, "WindowMaxy", ptMaxPosition.y);
    app->WriteProfileInt(section, "WindowLeft", rcNormalPosition.left);
    app->WriteProfileInt(section, "WindowRight", rcNormalPosition.right);
    app->WriteProfileInt(section, "WindowTop", rcNormalPosition.top);
    app->WriteProfileInt(section, "WindowBottom", rcNormalPosition.bottom);
}

bool CUIWindowPlacement::Restore(const char* section, CWnd* wnd)
{
    if (!ReadProfile(section) || !wnd || !wnd->GetSafeHwnd())
        return false;
    // A rectangle left on a monitor that is gone would open the window where
    // nobody sees it.
    RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    RECT common;
    // The overlap must have an area: on a screen 1024 wide, a rectangle from 1000 to 1800 passes,
    // one from 1024 to 1824 does not.
    if (!::IntersectRect(&common, &rcNormalPosition, &screen))
        return false;
    ::SetWindowPlacement(wnd->m_hWnd, this);
    return true;
}

void CUIWindowPlacement::Save(const char* section, CWnd* wnd)
{
    if (!wnd || !wnd->GetSafeHwnd())
        return;
    // GetWindowPlacement needs the size set beforehand. When it fails, the placement stored
    // earlier stays as it was.
    length = sizeof(WINDOWPLACEMENT);
    if (!::GetWindowPlacement(wnd->m_hWnd, this))
        return;
    WriteProfile(section);
}
