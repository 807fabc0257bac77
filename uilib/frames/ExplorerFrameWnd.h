// CUIExplorerFrameWnd: the explorer-style frame. Its client area is a
// splitter "DirList" with the folder tree (the creation context's view) on
// the left and the file list (m_pListViewClass) on the right; below them
// docks the "Workspace" tab bar with one view per tab: "Playlist",
// "Favorites" and "Burning list", each of m_pWorkspaceViewClass. The derived
// frame names both classes before the window is created; without a list
// view class the frame is a plain one-view frame.
#pragma once

#include "KovaFx.h"
#include "docking/CJViewTabBar.h"
#include "frames/TabSplitterWnd.h"
#include "frames/UIFrameWnd.h"

enum : UINT {
    kWorkspaceBarId = 32840,  // also the View menu's "&Show playlist"
    kWorkspaceTabImages = 190,
    kWorkspaceButtonImages = 191,
    kWorkspaceBarMenu = 211,
    kFolderTreeMenu = 209,
};
const int kWorkspaceTabCount = 3;

class CUIExplorerFrameWnd : public CUIFrameWnd {
    DECLARE_DYNCREATE(CUIExplorerFrameWnd)
public:
    CUIExplorerFrameWnd();
    ~CUIExplorerFrameWnd() override;

    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    CWnd* GetListPane();
    CWnd* GetTreePane();
    CCJViewTabBar* GetWorkspaceBar() { return &m_wndWorkspace; }
    CWnd* GetActiveWorkspaceView();
    // The view of tab 0 to 2; null for any other index.
    CWnd* GetWorkspaceView(int index);
    int SetActiveWorkspaceView(int index);
    // The three titles and their tips in the current language.
    int UpdateWorkspaceTabTitles();

    CImageList m_tabImages;
    CImageList m_buttonImages;
    CCJViewTabBar m_wndWorkspace;
    CTabSplitterWnd m_wndSplitter;
    CRuntimeClass* m_pListViewClass = nullptr;       // the right pane's view
    CRuntimeClass* m_pWorkspaceViewClass = nullptr;  // the view of each tab

private:
    BOOL CreateWorkspaceBar(CCreateContext* pContext);
};
