// The focused pane refreshed after a file command, and what the explorer's
// controls ask of the application about the frame: the selection its last
// command collected, the folder tree.
#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"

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

int CKovaApp::GetSelectionList(CStringArray& paths)
{
    paths.RemoveAll();
    CMainFrame* frame = KovaGetMainFrame();
    if (!frame)
        return 0;
    paths.Append(frame->m_selection);
    return static_cast<int>(paths.GetSize());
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
