/*
 * Lets MFC create the document and views by class, and defers filling the tree while late work is
 * held.
 */
#include "frame/ExplorerViews.h"

#include "frame/MainFrame.h"

IMPLEMENT_DYNCREATE(CFileListDoc, CDocument)
IMPLEMENT_DYNCREATE(CLeftView, CIEShellTreeView)
IMPLEMENT_DYNCREATE(CFileListView, CIEShellListView)

BOOL CLeftView::PopulateTree(LPCSTR pszPath)
{
    if (CMainFrame::HoldsLateWork() && !m_bFilled)
        return FALSE;
    return CIEShellTreeView::PopulateTree(pszPath);
}
