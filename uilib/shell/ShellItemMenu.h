// The shell's context menu of items of one folder, shown with the process's
// cool menu manager so that it looks like the program's own menus.
#pragma once

#include "KovaFx.h"
#include "shell/PidlManager.h"

#include <vector>

class CCCoolMenuManager;

// The manager of the shell context menus, one for the process. It is torn
// down before the hook map it uses.
CCCoolMenuManager& ShellMenuManager();

// The state of one shown menu; it lives while the menu is shown.
class CShellItemMenu {
public:
    CShellItemMenu(HWND hwnd, LPCSTR pszParsingName, LPCITEMIDLIST* ppidl, UINT count, IShellFolder* pFolder);
    virtual ~CShellItemMenu();
    CShellItemMenu(const CShellItemMenu&) = delete;
    CShellItemMenu& operator=(const CShellItemMenu&) = delete;

    // Fills the popup with the shell's commands (20000-29999); FALSE when
    // the items have no parsing name or the folder gives no menu.
    BOOL QueryMenu(CMenu* pPopup);
    // Carries out a command the popup returned; nothing for 0.
    void Invoke(UINT nCommand);

    enum : UINT { kFirstCommand = 20000, kLastCommand = 29999 };

private:
    IContextMenu* m_pContextMenu = nullptr;
    IShellFolder* m_pFolder;  // not referenced
    LPCITEMIDLIST m_pidl;
    LPCITEMIDLIST* m_ppidl;
    UINT m_nCount;
    CString m_strParsingName;
    HWND m_hwnd;
    CMenu* m_pSubMenu = nullptr;
    std::vector<CMenu*> m_popups;
    CSize m_szOldImage;
};
