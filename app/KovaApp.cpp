#include "KovaApp.h"

#include "frame/MainFrame.h"

#include <stdlib.h>

IMPLEMENT_DYNAMIC(CKovaApp, CUIApp)

CKovaApp::CKovaApp()
{
    m_typeIconIndex.InitHashTable(17);
}

CKovaApp::~CKovaApp()
{
    // ExitInstance releases these in a running program; an object that never
    // ran (a test's) must not leak them.
    ClearJobList();
    FreeRetiredJobs();
    ClearFileTypes();
    ClearSkinLists();
}

void CKovaApp::ClearFileTypes()
{
    for (int i = 0; i < m_fileTypes.GetSize(); ++i)
        delete m_fileTypes[i];
    m_fileTypes.RemoveAll();
}

void CKovaApp::SetFocusedPane(CWnd* pane)
{
    CMainFrame* frame = KovaGetMainFrame();
    if (!frame || !pane || (pane != frame->GetFileList() && pane != frame->GetFolderTree()))
        return;
    frame->m_pFocusPane = pane;
    // Commands go to the active view first: a workspace list left active by
    // an earlier click would take the commands meant for this pane (Play
    // would play the list's rows instead of the selected files).
    CWnd* view = pane == frame->GetFileList() ? frame->GetListPane() : frame->GetTreePane();
    if (view && view->IsKindOf(RUNTIME_CLASS(CView)) && frame->GetActiveView() != view)
        frame->SetActiveView(static_cast<CView*>(view), FALSE);
}
