/*
 * Shows the shell's context menu for items of one folder and runs the command picked from it.
 * ShowContextMenu installs the shared menu manager on the window, then lets a CShellItemMenu fill
 * a local popup, tracks it and passes the returned id to Invoke. The menu object changes the
 * shared manager's image size and help source while it lives, and its destructor puts the size
 * back and clears the source. It holds only pointers to the caller's folder, item lists and popup,
 * so these must outlive it.
 */
#include "shell/ShellItemMenu.h"

#include "menus/CoolMenu.h"

CCCoolMenuManager& ShellMenuManager()
{
    // Statics end in the reverse order of their making: the hook map, made
    // first, outlives the manager, which unhooks through it.
    CCSubclassWnd::HookCount();
    static CCCoolMenuManager manager;
    return manager;
}

CShellItemMenu::CShellItemMenu(HWND hwnd, LPCSTR pszParsingName, LPCITEMIDLIST* ppidl, UINT count,
                               IShellFolder* pFolder)
    : m_pFolder(pFolder), m_pidl(ppidl && count ? ppidl[0] : nullptr), m_ppidl(ppidl), m_nCount(count),
      m_strParsingName(pszParsingName ? pszParsingName : ""), m_hwnd(hwnd)
{
    m_szOldImage = ShellMenuManager().SetImageSize(CSize(0, 0));
}

CShellItemMenu::~CShellItemMenu()
{
    CCCoolMenuManager& manager = ShellMenuManager();
    if (m_pContextMenu)
        m_pContextMenu->Release();
    for (CMenu* popup : m_popups) {
        manager.ConvertMenu(popup);
        // The records that tie the shell's own items to its menu object stay
        // on the items through the conversion: they end with this menu.
        const int count = ::GetMenuItemCount(popup->GetSafeHmenu());
        for (int i = 0; i < count; i++)
            CoolMenuItem::Destroy(manager.DetachItemData(popup, static_cast<UINT>(i), nullptr, true));
    }
    manager.SetHelpSource(nullptr, 0, 0);
    manager.SetImageSize(m_szOldImage);
}

BOOL CShellItemMenu::QueryMenu(CMenu* pPopup)
{
    if (m_strParsingName.IsEmpty() || !m_pFolder || m_nCount == 0)
        return FALSE;
    if (FAILED(m_pFolder->GetUIObjectOf(m_hwnd, m_nCount, m_ppidl, IID_IContextMenu, nullptr,
                                        reinterpret_cast<void**>(&m_pContextMenu))) ||
        !m_pContextMenu) {
        m_pContextMenu = nullptr;
        return FALSE;
    }
    CCCoolMenuManager& manager = ShellMenuManager();
    manager.ConvertMenu(pPopup);
    manager.SetHelpSource(m_pContextMenu, kFirstCommand, kLastCommand);
    m_pContextMenu->QueryContextMenu(pPopup->GetSafeHmenu(), 0, kFirstCommand, kLastCommand, CMF_EXPLORE);
    const int count = ::GetMenuItemCount(pPopup->GetSafeHmenu());
    for (int i = 0; i < count; i++) {
        // Only items the shell marked owner-drawn are tied to its menu object; the others are left
        // as they are.
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE;
        if (::GetMenuItemInfoA(pPopup->GetSafeHmenu(), static_cast<UINT>(i), TRUE, &mii) &&
            (mii.fType & MFT_OWNERDRAW))
            manager.AttachContextMenu(pPopup, m_pContextMenu, static_cast<UINT>(i));
    }
    m_popups.push_back(pPopup);
    return TRUE;
}

void CShellItemMenu::Invoke(UINT nCommand)
{
    if (nCommand == 0 || !m_pContextMenu)
        return;
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    CMINVOKECOMMANDINFO ici = {};
    ici.cbSize = sizeof ici;
    ici.hwnd = m_hwnd;
    // The shell takes a command as its offset from the first id given to QueryContextMenu, packed
    // into the verb pointer: id 20005 is passed as 5.
    ici.lpVerb = MAKEINTRESOURCEA(nCommand - kFirstCommand);
    ici.nShow = SW_SHOWNORMAL;
    m_pContextMenu->InvokeCommand(&ici);
    ::SetCursor(old);
}

BOOL CPidlManager::ShowContextMenu(HWND hwnd, IShellFolder* pFolder, LPCITEMIDLIST* ppidl, UINT count, POINT pt)
{
    CMenu popup;
    if (!popup.CreatePopupMenu())
        return TRUE;
    CCCoolMenuManager& manager = ShellMenuManager();
    manager.Install(CWnd::FromHandle(hwnd));
    if (!pFolder)
        pFolder = m_pDesktop;
    CString name;
    // Without items the name stays empty, QueryMenu then adds nothing, and Invoke returns early
    // for want of a context menu.
    if (ppidl && count > 0)
        GetDisplayName(ppidl[0], name, pFolder, SHGDN_FORPARSING);
    UINT command = 0;
    {
        // The inner block ends the menu object before DestroyMenu, because its destructor still
        // walks the popup's items. Invoke has to run inside it too, while the context menu is
        // still held.
        CShellItemMenu menu(hwnd, name, ppidl, count, pFolder);
        menu.QueryMenu(&popup);
        // TPM_RETURNCMD hands back the chosen id instead of posting WM_COMMAND, and 0 when the
        // menu is dismissed.
        command = static_cast<UINT>(
            ::TrackPopupMenu(popup.GetSafeHmenu(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0,
                             hwnd, nullptr));
        menu.Invoke(command);
        manager.Uninstall();
    }
    popup.DestroyMenu();
    return TRUE;
}
