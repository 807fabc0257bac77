// CMainFrame: the main window. The folder tree and the file list, the
// "Workspace" lists (Playlist, Favorites, Burning list), the cool bar with the
// menu bar, toolbars, busy animation and address box, the status bar and the
// tray icon. Its handle is what Settings\Phand publishes: the engine and a
// second instance address it. Its parts live beside it: MainFrame.cpp
// (creation, private messages, closing), FrameWindowCommands.cpp (the view
// and window commands), FrameAppearance.cpp (settings, toolbar band, title,
// animations).
#pragma once

#include "KovaFx.h"
#include "bars/CoolBar.h"
#include "frames/ExplorerFrameWnd.h"
#include "tray/SystemTray.h"

class CPlayListView;
class CLeftView;
class CFileListView;

// The private messages the frame answers.
enum : UINT {
    kMsgTrayCallback = 0x40A,
    kMsgEngineWindow = 0x41E,  // wParam: the outside CD/DVD engine's window
    kMsgEngineWindowAnswer = 0x400,
    kMsgNothing = 0x4CB,
    kMsgOpenFiles = 0x4D0,     // wParam: the owner of the file dialog
    kMsgShowOptions = 0x4D1,   // wParam: page, lParam: parent
    kMsgViewHint = 0x83E9,
};

class CMainFrame : public CUIExplorerFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    enum { kWorkspaceTabs = 3 };

    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // The title is the product's name, never a document's.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The main window's band set: menu bar, both toolbars, animation, address box.
    void OnCreateCoolBar() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ---- the workspace and the panes
    CPlayListView* GetPlayList(int n);
    int GetActiveWorkspaceIndex() { return m_wndWorkspace.GetActiveTab(); }
    // The folder tree and the file list controls of the two panes, or null.
    CWnd* GetFolderTree();
    CWnd* GetFileList();
    CWebBrowserCoolBar* GetBrowserCoolBar() const;
    CSystemTray& GetTray() { return m_tray; }
    void BindWorkspaceLists();
    void RepaintWorkspace();
    // The two list-holding players go with their saved lists.
    void SaveAndReleaseWorkspaceLists();

    // ---- start-up and the hand-over (0x4CF)
    void SetExplorerHidden(bool hidden) { m_bExplorerHidden = hidden ? 1 : 0; }
    bool IsExplorerHidden() const { return m_bExplorerHidden != 0; }
    int PlayHandOverFile();

    // ---- appearance (FrameAppearance.cpp)
    void ApplySettings();
    void ApplyToolbarSettings();
    void SetWindowTitle();
    void ReloadTheme();
    void StartTrayAnimation();
    void StopTrayAnimation();
    void AnimateToolbar(bool run);
    // The toolbar band of the cool bar (4 large, 5 small), or 0 when none.
    int ToolbarBandCount(int* id = nullptr) const;

    // ---- the CD/DVD menu (FrameCdCommands.cpp)
    // With two CD-ROM drives or more, one play and one eject item per drive
    // in place of "Play" and "Eject/close": 0, or -1 (the menu unchanged).
    int BuildCdMenu();
    // Adds the drive's ("X:") tracks to the Playlist and plays the first:
    // its index, or -1.
    int PlayCdTracks(LPCSTR drive);
    // The menu the menu bar shows.
    HMENU GetBarMenu();

    CString m_strWindowTitle;
    char* m_pEngineReply = nullptr;
    int m_bExplorerHidden = 0;
    DWORD m_dwTicks[2];
    CWnd* m_pFocusPane = nullptr;
    CWnd* m_pWizard = nullptr;
    CString m_strText;
    CStringArray m_selection;
    CSystemTray m_tray;

protected:

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg BOOL OnQueryEndSession();
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
    afx_msg LRESULT OnPlayHandOver(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpenFiles(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowOptions(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEngineWindow(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    // FrameCdCommands.cpp: a disc that arrives or leaves.
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg LRESULT OnAreYouThere(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNothing(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTaskbarCreated(WPARAM wParam, LPARAM lParam);

    // FrameWindowCommands.cpp
    afx_msg void OnOpenFilesCommand();
    afx_msg void OnShowExplorer();
    afx_msg void OnShowTray();
    afx_msg void OnUpdateShowTray(CCmdUI* pCmdUI);
    afx_msg void OnAlwaysOnTop();
    afx_msg void OnUpdateAlwaysOnTop(CCmdUI* pCmdUI);
    afx_msg void OnRestoreWindow();
    afx_msg void OnShowPlayer();
    afx_msg void OnBringOutPlayer();
    afx_msg void OnNothingCommand();

    // FrameCdCommands.cpp
    afx_msg void OnCdPlay(UINT id);
    afx_msg void OnUpdateCdPlay(CCmdUI* pCmdUI);
    afx_msg void OnCdEject(UINT id);
    afx_msg void OnUpdateCdEject(CCmdUI* pCmdUI);
    afx_msg void OnCdDialog(UINT id);
    afx_msg void OnUpdateCdDialog(CCmdUI* pCmdUI);

    // FrameAppearance.cpp
    afx_msg void OnShowToolbar();
    afx_msg void OnUpdateShowToolbar(CCmdUI* pCmdUI);
    afx_msg void OnLargeToolbar();
    afx_msg void OnUpdateLargeToolbar(CCmdUI* pCmdUI);
    afx_msg void OnToolbarText();
    afx_msg void OnUpdateToolbarText(CCmdUI* pCmdUI);
    afx_msg void OnWebsite();
};

// The running main frame, or null.
CMainFrame* KovaGetMainFrame();
