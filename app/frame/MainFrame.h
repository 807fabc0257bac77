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
class CShellFileListCtrl;
class CShellFolderTreeCtrl;
class CLeftView;
class CFileListView;
class MediaFileInfo;

// The private messages the frame answers.
enum : UINT {
    kMsgTrayCallback = 0x40A,
    kMsgEngineWindow = 0x41E,  // wParam: the outside CD/DVD engine's window
    kMsgEngineWindowAnswer = 0x400,
    kMsgNothing = 0x4CB,
    kMsgOpenFiles = 0x4D0,     // wParam: the owner of the file dialog
    kMsgShowOptions = 0x4D1,   // wParam: page, lParam: parent
    kMsgViewHint = 0x83E9,
    // Start-up's last steps (the tray icon, the file types' icon lists, the
    // skin behind the lists, the folder tree's fill and the start folder, the
    // floating wizard window with CMainFrame::kFinishWithWizard), posted so
    // that they come after the window's first answer and before anything a
    // user posts.
    // wParam: CMainFrame::kFinish* flags; lParam: the first step to run.
    kMsgFinishStartup = WM_APP + 0x140,
};

class CMainFrame : public CUIExplorerFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    enum { kWorkspaceTabs = 3 };
    // kMsgFinishStartup's wParam: the floating wizard window is made too (a
    // start without a file); each step is a message of its own.
    enum { kFinishWithWizard = 1, kFinishInSteps = 2 };

    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // The title is the product's name, never a document's.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The main window's band set: menu bar, both toolbars, animation, address box.
    void OnCreateCoolBar() override;
    // While held, a frame made leaves to start-up's finishing step what no
    // one sees before the window shows: the tree's first fill, the address
    // band, the busy animation's clip, the drop targets' registrations and
    // the CD menu's items for each drive.
    static void HoldLateWork(bool hold);
    static bool HoldsLateWork();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Counts the frame's handlers on the thread's stack, and sends a close
    // that had to wait once the last of them has returned.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // True while closing would pull the frame from under code that still
    // runs: a handler of the frame below this one, or a modal dialog or
    // message box over it (the tray's Exit and the floating window's close
    // arrive through such a dialog's loop).
    bool IsBusyWithModal();

    // ---- the workspace and the panes
    CPlayListView* GetPlayList(int n);
    int GetActiveWorkspaceIndex() { return m_wndWorkspace.GetActiveTab(); }
    // The folder tree and the file list controls of the two panes, or null.
    CWnd* GetFolderTree();
    CWnd* GetFileList();
    CWebBrowserCoolBar* GetBrowserCoolBar() const;
    CSystemTray& GetTray() { return m_tray; }
    // The tray icon shown or not as "OnTaskbar" says (shown while the
    // explorer is hidden); the window only makes the tray, start-up's
    // finishing step shows its icon.
    void ShowTrayIconAsSet();
    void BindWorkspaceLists();
    void RepaintWorkspace();
    // The two list-holding players go with their saved lists.
    void SaveAndReleaseWorkspaceLists();
    // What closing keeps for the next start (the wizard's place, the working
    // folder, the Favorites and Burning lists, the active tab), the lists
    // staying bound: for a close, and for the end of the session, which ends
    // the program without one.
    void SaveWorkspace();
    // The list-holding player of tab 1 or 2 goes; the tab keeps its list file.
    void ReleaseWorkspaceList(int tab);

    // ---- the focused pane (FrameSelection.cpp)
    // The pane the frame's commands act on, and its only writer. What
    // decides it is the user's focus alone: the file list, the folder tree
    // and each workspace list view call this from their WM_SETFOCUS (a
    // click, Tab, F6, or a command that hands the pane the focus, as Rename
    // does). A selection that changes, a refresh, a fill or a watcher's
    // report never does: a folder another program writes into must not turn
    // Delete from the tree's folder to the list's file. Windows that are not
    // these panes are ignored.
    void SetFocusedPane(CWnd* pane);

    // ---- the Edit and View commands on the panes (FrameEditCommands.cpp)
    // The file list or the folder tree when it is the focused pane, else null.
    CShellFileListCtrl* FocusedFileList();
    CShellFolderTreeCtrl* FocusedFolderTree();

    // ---- file commands (FrameFileCommands.cpp, FrameSelection.cpp)
    // Copy (7) or move (8) the selection into a folder chosen in the dialog.
    void CopyMoveSelection(int operation);
    // The file list or the folder tree filled again, when it has the focus.
    void RefreshFocusedPane();

    // ---- start-up and the hand-over (0x4CF)
    void SetExplorerHidden(bool hidden) { m_bExplorerHidden = hidden ? 1 : 0; }
    bool IsExplorerHidden() const { return m_bExplorerHidden != 0; }
    int PlayHandOverFile();
    // Adds a playable file or a play list to the Playlist tab and plays it.
    int PlayFile(LPCSTR file);

    // ---- appearance (FrameAppearance.cpp)
    // The list, tree, skin and tray settings: ApplyViewSettings, ApplySkin
    // and the tray icon.
    void ApplySettings();
    // The file list's and the folder tree's flags, grid and row settings.
    void ApplyViewSettings();
    // The chosen skin behind the tree and the lists.
    void ApplySkin();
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
    // The burn dialog for a music (0), data (1) or MP3 CD (2): the Burning
    // list (only its rows of these paths, when given), or for a data CD the
    // current folder. The dialog's result, or -1 when it does not open.
    int BurnFromList(int mode, const CStringArray* only = nullptr);
    // True when a drive that writes is known; otherwise the user is told,
    // once: "No support drives found!", or by the tools that the engine is
    // missing.
    bool HasCdWriterOrSays();

    // ---- the selection, the media and tool commands (FrameMediaCommands.cpp)
    // Refills the selection list from the focused pane; its size. The wide
    // list holds every selected item, also one whose name the ANSI code page
    // cannot hold (which the ANSI list leaves out).
    int CollectSelection();
    bool IsFileListFocused();
    bool IsFolderTreeFocused();
    // The focused pane when it is a workspace list, else null.
    CPlayListView* GetFocusedList();
    // The file list's playable files and play lists added to the tab: the
    // last result, or -1 when none was added.
    int AddSelectionToTab(int tab);
    // Tells the user why media files got no row (one box for them all).
    void ReportUnplayable(const CStringArray& refused);
    // Info on one playable file once it is chosen: the format dialog, then the
    // file converted in place or its tag rewritten. 0 when the file was
    // changed, 1 when nothing was to be done or the user stopped, -1 on failure.
    int ChangeFileFormat(LPCSTR path);
    // Save As once the target is chosen: nothing onto the source itself (0),
    // a copy for the same type (1), else one conversion (2); -1 on failure.
    int SaveFileAs(LPCSTR source, LPCSTR target, const MediaFileInfo* format);

    // ---- options, guide, language, tips and credits (FrameOptions.cpp)
    // The Options sheet at a page (0 to 2) over the parent (or the frame);
    // a second call while the sheet is open returns at once.
    void OnOptions(int page, CWnd* parent);
    void RunGuide();
    // What the guide's task (CGuideDlg::Task) starts.
    void RunGuideTask(int task);
    // The menu bar's menu loaded again (texts of the current language), with
    // the CD/DVD menu's per-drive items.
    void ReloadMenus();
    // Every text the user sees, in the current language.
    void RefreshLanguage();

    CString m_strWindowTitle;
    char* m_pEngineReply = nullptr;
    int m_bExplorerHidden = 0;
    bool m_bStartFolderOpened = false;  // start-up's finishing step opened it
    bool m_bTrayIconSet = false;        // the tray icon was shown or hidden as set
    DWORD m_dwTicks[2];
    CWnd* m_pFocusPane = nullptr;  // written through SetFocusedPane
    CWnd* m_pWizard = nullptr;
    CString m_strText;
    CStringArray m_selection;
    std::vector<std::wstring> m_selectionWide;
    CSystemTray m_tray;
    // The find dialog's dates, kept for its next run (0: none).
    CTime m_findFrom;
    CTime m_findTo;

protected:

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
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
    afx_msg LRESULT OnFinishStartup(WPARAM wParam, LPARAM lParam);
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
    afx_msg void OnShowWizard();

    // FrameEditCommands.cpp
    afx_msg void OnProperties();
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnEditDelete();
    afx_msg void OnSelectAll();
    afx_msg void OnRenameItem();
    afx_msg void OnRefreshPane();
    afx_msg void OnViewStyle(UINT id);
    afx_msg void OnShowGrid();
    afx_msg void OnWholeRow();
    afx_msg void OnSortBy(UINT id);
    afx_msg void OnUpdatePaneCommand(CCmdUI* pCmdUI);

    // FrameFileCommands.cpp
    afx_msg void OnCopyTo();
    afx_msg void OnMoveTo();
    afx_msg void OnChangeTime();
    afx_msg void OnNewFolder();
    afx_msg void OnAddToBurningList();
    afx_msg void OnFind();

    // FrameCdCommands.cpp
    afx_msg void OnCdPlay(UINT id);
    afx_msg void OnUpdateCdPlay(CCmdUI* pCmdUI);
    afx_msg void OnCdEject(UINT id);
    afx_msg void OnUpdateCdEject(CCmdUI* pCmdUI);
    afx_msg void OnCdDialog(UINT id);
    afx_msg void OnUpdateCdDialog(CCmdUI* pCmdUI);
    afx_msg void OnBurnMusic();
    afx_msg void OnBurnMp3();
    afx_msg void OnBurnData();
    afx_msg void OnMakeIso();
    afx_msg void OnUpdateBurn(CCmdUI* pCmdUI);

    // FrameMediaCommands.cpp
    afx_msg void OnPlay();
    afx_msg void OnPause();
    afx_msg void OnStop();
    afx_msg void OnBackward();
    afx_msg void OnForward();
    afx_msg void OnRepeat();
    afx_msg void OnShuffle();
    afx_msg void OnRecord();
    afx_msg void OnAddToFavorite();
    afx_msg void OnFormatConvert();
    afx_msg void OnExtract();
    afx_msg void OnMerge();
    afx_msg void OnInfo();
    afx_msg void OnSaveAs();
    afx_msg void OnCompress();
    afx_msg void OnRip();
    // Every command of the range without an update of its own.
    afx_msg void OnUpdateCommandRange(CCmdUI* pCmdUI);

    // FrameAppearance.cpp
    afx_msg void OnShowToolbar();
    afx_msg void OnUpdateShowToolbar(CCmdUI* pCmdUI);
    afx_msg void OnLargeToolbar();
    afx_msg void OnUpdateLargeToolbar(CCmdUI* pCmdUI);
    afx_msg void OnToolbarText();
    afx_msg void OnUpdateToolbarText(CCmdUI* pCmdUI);
    afx_msg void OnWebsite();

    // FrameOptions.cpp
    afx_msg void OnOptionsCommand();
    afx_msg void OnGuide();
    afx_msg void OnLanguage();
    afx_msg void OnTipOfTheDay();
    afx_msg void OnCredits();

private:
    // The list's message to the file list, the tree's to the folder tree,
    // whichever is the focused pane.
    void SendToFocusedPane(UINT listMessage, UINT treeMessage);
    // Cut (2) or copy (3) of the focused pane's selection.
    void TransferSelection(int operation);
    // Whether every selected item of the focused pane lets the shell do the
    // action (and, for a change, can be written).
    bool FocusedPaneAllows(ULONG capability, bool writes);

    bool m_bOptionsOpen = false;
};

// The running main frame, or null.
CMainFrame* KovaGetMainFrame();

// The CD-ROM drives from C: to Z:.
int KovaCountCdDrives();
// True when the drive ("X:") holds an audio CD: its first track file exists.
bool KovaHasCdAudio(const char* drive);
