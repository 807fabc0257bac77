// The focused pane refreshed after a file command, and what the explorer's
// controls ask of the application: the kinds of the files they show, a
// path's totals, the selection the frame's last command collected, the
// folder tree.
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

BOOL CKovaApp::IsPlayableFile(LPCSTR path)
{
    return static_cast<const CKovaApp*>(this)->IsPlayableFile(path);
}

BOOL CKovaApp::IsPlayListFile(LPCSTR path)
{
    return static_cast<const CKovaApp*>(this)->IsPlayListFile(path);
}

BOOL CKovaApp::IsArchiveFile(LPCSTR path)
{
    return static_cast<const CKovaApp*>(this)->IsArchiveFile(path);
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
