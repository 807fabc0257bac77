#include "gdi/Menu.h"

#include "core/Module.h"
#include "win/Wnd.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

CObject* CreateTemp(const void* handle)
{
    CMenu* menu = new CMenu;
    menu->m_hMenu = static_cast<HMENU>(const_cast<void*>(handle));
    return menu;
}

void ReleaseTemp(CObject* object)
{
    static_cast<CMenu*>(object)->m_hMenu = nullptr;
}

}  // namespace

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (CObject* p = CHandleMap::LookupPermanent(KovaHandleKind::Menu, hMenu))
        return static_cast<CMenu*>(p);
    return static_cast<CMenu*>(CHandleMap::Temporary(KovaHandleKind::Menu, hMenu, CreateTemp, ReleaseTemp));
}

void CMenu::DeleteTempMap()
{
    CHandleMap::DeleteTemporaries(KovaHandleKind::Menu);
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName)
{
    return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    return ::DestroyMenu(Detach());
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu)
        return FALSE;
    if (m_hMenu)
        DestroyMenu();
    m_hMenu = hMenu;
    CHandleMap::SetPermanent(KovaHandleKind::Menu, hMenu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h)
        CHandleMap::RemovePermanent(KovaHandleKind::Menu, h, this);
    m_hMenu = nullptr;
    return h;
}

HMENU CMenu::GetSafeHmenu() const
{
    return this ? m_hMenu : nullptr;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (n <= 0) {
        rString.Empty();
        return 0;
    }
    n = ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(n + 1), n + 1, nFlags);
    rString.ReleaseBuffer();
    return n;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
