// The keys the list turns into its own messages (Shift+F10, F2, F5, Del,
// Alt+Enter) and what those messages do: properties, rename, refresh and
// the deletion of the selection.
#include "list/UIODListCtrl.h"

BOOL CUIODListCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN)
        return CListCtrl::PreTranslateMessage(pMsg);
    UINT post = 0;
    switch (pMsg->wParam) {
    case VK_F10:
        if (::GetKeyState(VK_SHIFT) < 0)
            post = WM_UILIST_CONTEXTMENU;
        break;
    case VK_F2:
        post = WM_UILIST_RENAME;
        break;
    case VK_F5:
        post = WM_UILIST_REFRESH;
        break;
    case VK_DELETE:
        // Del in an open label edit deletes characters there. Shift+Del is
        // the frame's key for Cut: it goes on to the frame's accelerators.
        if (!GetEditControl() && ::GetKeyState(VK_SHIFT) >= 0)
            post = WM_UILIST_DELETE;
        break;
    case VK_RETURN:
        if (pMsg->message == WM_SYSKEYDOWN)
            post = WM_UILIST_PROPERTIES;
        break;
    }
    if (!post)
        return CListCtrl::PreTranslateMessage(pMsg);
    PostMessage(post);
    return TRUE;
}

LRESULT CUIODListCtrl::OnPropertiesMsg(WPARAM, LPARAM)
{
    for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED))
        ShowProperties(item);
    return 1;
}

LRESULT CUIODListCtrl::OnRenameMsg(WPARAM, LPARAM)
{
    int item = GetNextItem(-1, LVNI_SELECTED);
    if (item >= 0)
        EditLabel(item);
    return 1;
}

LRESULT CUIODListCtrl::OnRefreshMsg(WPARAM, LPARAM)
{
    Refresh();
    return 1;
}

LRESULT CUIODListCtrl::OnDeleteMsg(WPARAM, LPARAM)
{
    DeleteSelection();
    return 1;
}

void CUIODListCtrl::DeleteSelection()
{
    int last = -1;
    for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED)) {
        if (CUIListCtrlData* data = GetListCtrlData(item))
            data->SetDeleted(CanDeleteItem(item));
        last = item;
    }
    int start = -1;
    while (GetItemCount() > 0) {
        int item = GetNextItem(start, LVNI_SELECTED);
        if (item < 0)
            break;
        CUIListCtrlData* data = GetListCtrlData(item);
        if (data && data->IsDeleted() && DeleteItem(item)) {
            start = item - 1;
            continue;
        }
        SetItemState(item, 0, LVIS_SELECTED);
        start = item;
    }
    if (last >= 0 && GetItemCount() > 0) {
        if (last >= GetItemCount())
            last = GetItemCount() - 1;
        EnsureVisible(last, FALSE);
        SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}
