#include "frame/ExplorerViews.h"

IMPLEMENT_DYNCREATE(CFileListDoc, CDocument)
IMPLEMENT_DYNCREATE(CLeftView, CIEShellTreeView)
IMPLEMENT_DYNCREATE(CFileListView, CIEShellListView)

namespace {

bool g_holdFirstFill = false;

}  // namespace

void CLeftView::HoldFirstFill(bool hold)
{
    g_holdFirstFill = hold;
}

BOOL CLeftView::PopulateTree(LPCSTR pszPath)
{
    if (g_holdFirstFill && !m_bFilled)
        return FALSE;
    return CIEShellTreeView::PopulateTree(pszPath);
}
