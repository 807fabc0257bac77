#include "frame/ExplorerViews.h"

#include "app/UIApp.h"

IMPLEMENT_DYNCREATE(CFileListDoc, CDocument)
IMPLEMENT_DYNCREATE(CLeftView, CTreeView)
IMPLEMENT_DYNCREATE(CFileListView, CListView)

BOOL CLeftView::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    return CTreeView::PreCreateWindow(cs);
}

void CLeftView::OnInitialUpdate()
{
    CTreeView::OnInitialUpdate();
}

BOOL CFileListView::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= LVS_REPORT | LVS_SHOWSELALWAYS;
    return CListView::PreCreateWindow(cs);
}

void CFileListView::OnInitialUpdate()
{
    CListView::OnInitialUpdate();
    CListCtrl& list = GetListCtrl();
    if (list.GetHeaderCtrl() && list.GetHeaderCtrl()->GetItemCount() > 0)
        return;
    static const struct {
        const char* title;
        int format, width;
    } columns[] = {{"Name", LVCFMT_LEFT, 240}, {"Size", LVCFMT_RIGHT, 90}, {"Type", LVCFMT_LEFT, 140},
                   {"Modified", LVCFMT_LEFT, 140}};
    for (int i = 0; i < 4; ++i)
        list.InsertColumn(i, UITranslate(columns[i].title), columns[i].format, columns[i].width, i);
}
