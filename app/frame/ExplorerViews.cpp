#include "frame/ExplorerViews.h"

IMPLEMENT_DYNCREATE(CFileListDoc, CDocument)
IMPLEMENT_DYNCREATE(CLeftView, CIEShellTreeView)
IMPLEMENT_DYNCREATE(CFileListView, CIEShellListView)
