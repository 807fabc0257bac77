// The focused pane refreshed after a file command, and what the explorer's
// controls ask of the application: the kinds of the files they show, a
// path's totals, the selection the frame's last command collected, the
// folder tree.
#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "hub/AppServices.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"
#include "views/PlayListView.h"

void CMainFrame::SetFocusedPane(CWnd* pane)
{
    if (!pane)
        return;
    if (pane == GetFileList() || pane == GetFolderTree()) {
        m_pFocusPane = pane;
        // Commands go to the active view first: a workspace list left
        // active by an earlier click would take the commands meant for this
        // pane (Play would play the list's rows instead of the selected files).
        CWnd* view = pane == GetFileList() ? GetListPane() : GetTreePane();
        if (view && view->IsKindOf(RUNTIME_CLASS(CView)) && GetActiveView() != view)
            SetActiveView(static_cast<CView*>(view), FALSE);
        return;
    }
    for (int i = 0; i < kWorkspaceTabs; ++i)
        if (pane == GetPlayList(i))
            m_pFocusPane = pane;
}

void CMainFrame::RefreshFocusedPane()
{
    CWnd* pane = m_pFocusPane;
    if (!pane || !pane->GetSafeHwnd())
        return;
    if (pane == GetFileList())
        static_cast<CShellFileListCtrl*>(pane)->Refresh();
    else if (pane == GetFolderTree())
        static_cast<CShellFolderTreeCtrl*>(pane)->Refresh();
}

// ---- what the explorer's controls ask of the application

BOOL CKovaApp::IsPlayableFile(LPCSTR path)
{
    return KovaFileTypes().IsPlayableFile(path);
}

BOOL CKovaApp::IsPlayListFile(LPCSTR path)
{
    return KovaFileTypes().IsPlayListFile(path);
}

BOOL CKovaApp::IsArchiveFile(LPCSTR path)
{
    return KovaFileTypes().IsArchiveFile(path);
}

int CKovaApp::GetPathInfo(LPCSTR path, UIPathInfo& info)
{
    PathInfo found = {};
    if (GetPathInfo(path, &found) != 0)
        return -1;
    info.dwReserved = static_cast<DWORD>(found.reserved);
    info.bFolder = static_cast<DWORD>(found.isFolder);
    info.nFiles = static_cast<DWORD>(found.files);
    info.nFolders = static_cast<DWORD>(found.folders);
    info.tLastWrite = static_cast<DWORD>(found.lastWrite);
    info.nSize = static_cast<DWORD>(found.size);
    return 0;
}

int CKovaApp::GetSelectionList(std::vector<std::wstring>& paths)
{
    paths.clear();
    CMainFrame* frame = KovaGetMainFrame();
    if (!frame)
        return 0;
    paths = frame->m_selectionWide;
    return static_cast<int>(paths.size());
}

CWnd* CKovaApp::GetFolderTree()
{
    CMainFrame* frame = KovaGetMainFrame();
    return frame ? frame->GetFolderTree() : nullptr;
}

void CKovaApp::RefreshFolderTree(BOOL bQuiet)
{
    CMainFrame* frame = KovaGetMainFrame();
    auto* tree = frame ? static_cast<CShellFolderTreeCtrl*>(frame->GetFolderTree()) : nullptr;
    if (!tree)
        return;
    if (bQuiet)
        tree->Refresh();
    else
        tree->RefreshTree();
}
