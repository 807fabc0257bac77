/*
 * Implements CMenu's handle ownership, resource loading and text lookup. Loaded menus go through
 * Attach, which refuses null before it destroys the menu held, so a failed load keeps the old one.
 */
#include "gdi/Menu.h"

#include "core/Module.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {
typedef KovaHandleOps<CMenu, HMENU, &CMenu::m_hMenu, KovaHandleKind::Menu> MenuOps;
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    return MenuOps::FromHandle(hMenu);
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
    // Detach comes first so that the wrapper no longer holds the handle when the menu dies.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu)
        return FALSE;
    if (m_hMenu)
        DestroyMenu();
    return MenuOps::Attach(this, hMenu);
}

HMENU CMenu::Detach()
{
    return MenuOps::Detach(this);
}

HMENU CMenu::GetSafeHmenu() const
{
    return this ? m_hMenu : nullptr;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // With no buffer the call returns the length without the closing zero: "Open" gives 4, so 5
    // characters are requested below.
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (n <= 0) {
        rString.Empty();
        return 0;
    }
    n = ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(n + 1), n + 1, nFlags);
    rString.ReleaseBuffer();
    return n;
}

