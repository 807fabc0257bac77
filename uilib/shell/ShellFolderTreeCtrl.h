// CShellFolderTreeCtrl: the explorer's folder tree. On top of the shell tree
// it opens a path typed or chosen elsewhere level by level, tells the frame
// and the views which folder is selected, shows the folder's totals in the
// status bar, renames, deletes and moves folders through the shell, offers
// a dragged folder to other programs, and keeps the expanded folders current
// with up to 32 watcher threads, one per fixed, network or RAM drive.
#pragma once

#include "shell/ShellDropHelper.h"
#include "shell/ShellTreeCtrl.h"
#include "shell/WatcherThread.h"

#include <atomic>
#include <memory>

enum : UINT {
    WM_SHELLTREE_GOTOPATH = 0x83ED,     // lParam the path text; 1 done, 0 not parsed
    WM_SHELLTREE_LOCATION = 0x83EE,     // to the frame: wParam a copy of the selected folder's list (the frame frees it)
    WM_SHELLTREE_SELECTPIDL = 0x83EF,   // wParam an absolute list the tree frees
    WM_SHELLTREE_DRIVECHANGED = 0x8FA6, // posted by a watcher
};

enum : LPARAM { UITREE_HINT_WATCHED = 1004 };

// What the tree shares with its watcher threads, read by them without
// waiting for the main thread; co-owned, since a watcher stuck on a drive
// that does not answer may outlive the tree.
struct UIPathInfo;

struct ShellTreeWatchState {
    // 1; 0 while the tree refreshes itself: the change that follows is its own.
    std::atomic<BYTE> bNotifyOnChange{1};
    // When a watcher may post the next refresh.
    CRefreshPacer pacer;
    HWND hTree = nullptr;
};

class CShellFolderTreeCtrl : public CShellTreeCtrl {
    DECLARE_DYNAMIC(CShellFolderTreeCtrl)
public:
    static const int kMaxWatchers = 32;

    CShellFolderTreeCtrl();
    ~CShellFolderTreeCtrl() override;

    void InitTree() override;
    // The watchers start here, armed before the folders are read.
    BOOL Populate(LPCSTR pszPath, int nCSIDL) override;
    BOOL CopyBranch(HTREEITEM hItem, HTREEITEM hNewParent) override;
    using CUITreeCtrl::CanRename;
    BOOL CanRename(HTREEITEM hItem, LPCWSTR pszNewText) override;
    LRESULT OnExpanding(NMTREEVIEWA* pNMTreeView) override;
    LRESULT NotifyParentView(LPARAM lHint, CObject* pObject) override;
    CRefresh* CreateRefresh(HTREEITEM hItem, DWORD_PTR dwValue) override;
    LRESULT OnDropData(CDD_OleDropTargetInfo* pInfo) override;
    LRESULT OnDragOverData(CDD_OleDropTargetInfo* pInfo) override;
    LRESULT OnDragEnterData(CDD_OleDropTargetInfo* pInfo) override;
    LRESULT OnDragLeaveData(CDD_OleDropTargetInfo* pInfo) override;
    DROPEFFECT OnBeginDragData(NMTREEVIEWA* pNMTreeView, COleDataSource* pDataSource) override;
    void OnDeleteRequest(HTREEITEM hItem) override;
    void ShowContextMenu(HTREEITEM hItem, int x, int y) override;
    void ShowProperties(HTREEITEM hItem) override;
    void RefreshTree() override;
    void OnTreeCommand(HTREEITEM hItem) override;

    virtual HTREEITEM FindChildByPidl(HTREEITEM hItem, LPCITEMIDLIST pidl);
    virtual HTREEITEM SelectParent(HTREEITEM hItem = nullptr);
    virtual BOOL ExecuteVerb(HTREEITEM hItem, LPCSTR pszVerb);
    virtual void EnableWatchers(BOOL bOn);
    virtual BOOL PopulateFromPath(LPCSTR pszPath);
    virtual BOOL GetItemNames(HTREEITEM hItem, CString& name, CString& fileName);
    virtual HTREEITEM SelectByPidl(LPCITEMIDLIST pidl, BOOL bSelect);
    virtual HTREEITEM FindAndExpand(LPCITEMIDLIST pidl);
    virtual void ExpandDrivesFor(LPCITEMIDLIST pidl);
    virtual int DeleteChildren(HTREEITEM hItem);
    virtual BOOL ShowFolderStatus(HTREEITEM hItem);
    // The desktop's folders and files as the namespace lists them.
    void CountNamespaceItems(UIPathInfo& info);
    virtual void PostLocation(const ShellTreeItem* pItem);
    virtual int StopWatchers();
    virtual void StartWatchers();
    virtual BOOL StartWatcher(LPCSTR pszPath);
    virtual HTREEITEM FindSiblingByText(HTREEITEM hItem, LPCSTR pszText);
    virtual BOOL MoveFolder(HTREEITEM hSource, HTREEITEM hTarget);

    // Fills the tree again from its root and opens the selected folder
    // again; the watchers report nothing of it.
    void Refresh();
    using CShellTreeCtrl::Refresh;  // the announcement of an item
    CString GetSelectedPath() const;
    // 2 cut, 3 copy (the application's transfer list), 7 copy to, 8 move to
    // the target folder; 0 done, -1 failed or nothing selected.
    int FileOperation(LPCSTR pszTarget, int nOperation);

    int GetWatcherCount() const { return m_nWatchers; }
    BOOL IsNotifyOnChange() const { return m_watch->bNotifyOnChange.load() != 0; }
    // How long stopping the watchers waits before it abandons them.
    void SetWatcherStopWait(DWORD dwMs) { m_dwStopWait = dwMs; }
    void SetFrameWnd(HWND hWnd) { m_hFrameWnd = hWnd; }
    HWND GetFrameWnd() const { return m_hFrameWnd; }

protected:
    // The deepest item of the tree on the way to the list, level by level
    // from the root; null unless every level was found.
    HTREEITEM OpenLevels(LPCITEMIDLIST pidl);
    // Starts the watchers unless they run, and waits until they are armed.
    void ArmWatchers();
    CString ParsingName(HTREEITEM hItem);
    // After a rename: the lists and folders of every item below follow the
    // item's new list.
    void RebaseChildren(HTREEITEM hItem);

    std::shared_ptr<ShellTreeWatchState> m_watch = std::make_shared<ShellTreeWatchState>();
    std::shared_ptr<CWatcherRun> m_watchers[kMaxWatchers];
    int m_nWatchers = 0;
    bool m_bWatch = true;        // EnableWatchers
    bool m_bArmWaited = false;  // for the watchers running now
    DWORD m_dwStopWait = kWatcherStopWait;
    CShellDropHelper m_dropHelper;
    HWND m_hFrameWnd = nullptr;
    int m_nGoToDepth = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnGoToPath(WPARAM, LPARAM lParam);
    afx_msg LRESULT OnSelectPidl(WPARAM wParam, LPARAM);
    afx_msg LRESULT OnDriveChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnAfterFill(WPARAM wParam, LPARAM);
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSelChangedNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
};
