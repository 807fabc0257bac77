// CUIFrameWnd: the library's main frame. Before the framework's own creation
// it builds the status bar with its four panes, the cool bar (menu bar and
// toolbars, made by the virtual OnCreateCoolBar) and the cool menus, and on
// request the floating "Field Chooser" bar. The window placement lives in the
// profile section "Settings": its normal rectangle is the creation rectangle,
// and closing the frame stores it. Status prompts and tooltips are
// translated; the menu bar sees keyboard messages first. The handlers of the
// address box's navigation messages live in FrameNavigation.cpp.
#pragma once

#include "KovaFx.h"
#include "bars/UIStatusBar.h"
#include "frames/WindowPlacement.h"
#include "menus/CoolMenu.h"

#include <string>

class CCoolBar;
class CMenuBar;

// The explorer's private navigation messages.
enum : UINT {
    WM_UIFRAME_GOTOPATH = 0x83ED,      // wParam: nonzero for a URL; lParam: the text
    WM_UIFRAME_FILLADDRESS = 0x83EE,   // wParam: an item-ID list, posted as a copy the frame frees
    WM_UIFRAME_NAVIGATE = 0x83EF,      // wParam: an item-ID list the receiver frees, or 0; lParam: the text
    WM_UIFRAME_LOCATIONCHANGED = 0x83F0,  // wParam: the URL text
};

// Identifiers of the frame's bars and resources.
enum : UINT {
    kFieldChooserTemplate = 1004,
    kFieldChooserBarId = 216,
    kLargeToolBarResource = 211,
    kFilePaneId = 57633,
    kMediaPaneId = 57636,
    kLocationPaneId = 57638,
};

class CUIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CUIFrameWnd)
public:
    CUIFrameWnd();
    ~CUIFrameWnd() override;

    virtual CUIStatusBar* GetStatusBar() { return &m_wndStatusBar; }
    virtual CCoolBar* GetCoolBar() { return m_pCoolBar; }
    virtual CCCoolMenuManager* GetCoolMenuManager() { return &m_menuManager; }
    // Applies the stored placement when it is on the screen (1), else shows
    // the window with showCmd.
    virtual int ShowWindowWithPlacement(int showCmd);
    // Makes the cool bar object when there is none (a CReallyCoolBar here);
    // the frame creates its window. A failure leaves m_pCoolBar null.
    virtual void OnCreateCoolBar();

    // The cool bar's menu bar shows the resource's menu: the frame keeps no
    // menu of its own. One without a menu bar gets its menu back.
    BOOL ShowsMenuInBar() const override { return m_nToolbarID != 0; }
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void GetMessageString(UINT nID, CString& rMessage) const override;

    // The menu bar of the cool bar, null when the cool bar has none.
    CMenuBar* GetMenuBar();

    CDialogBar m_wndFieldChooser;
    // The folder the explorer shows, written by the application through
    // SetCurrentFolder: as the file system spells it, and the ANSI path by
    // which what takes ANSI paths reaches it (its short form when the code
    // page cannot hold its name, else empty: never a "?" wildcard).
    CString m_strCurrentFolder;
    std::wstring m_currentFolderWide;
    void SetCurrentFolder(const std::wstring& folder);
    UINT m_nToolbarID = 0;       // set by the derived frame before creation
    CCoolBar* m_pCoolBar = nullptr;  // owned
    CUIStatusBar m_wndStatusBar;
    CCCoolMenuManager m_menuManager;
    bool m_bShowFieldChooser = false;

    // "MSWHEEL_ROLLMSG" where the system sends it (Windows 95 and NT 3), else 0.
    static UINT s_nMsgMouseWheel;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg LRESULT OnRegisteredMouseWheel(WPARAM wParam, LPARAM lParam);
    // FrameNavigation.cpp
    afx_msg LRESULT OnGoToPath(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFillAddress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNavigate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLocationChanged(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);

private:
    bool CreateBars();
};
