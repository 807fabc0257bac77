// Context menus: the list menu, a derived list's own menus, the item menu of
// the explorer's file list and the header menu.
#include "list/UIODListCtrl.h"

#include "app/UIApp.h"
#include "res/UiLibIds.h"

void CUIODListCtrl::OnContextMenu(CWnd*, CPoint point)
{
    if (point.x == -1 && point.y == -1) {
        // The menu key: the menu of the selection, as Shift+F10 gives it.
        OnContextMenuMsg(0, 0);
        return;
    }
    CPoint client(point);
    ScreenToClient(&client);
    int col = 0;
    int item = HitTestEx(client, &col);
    if (item == -2) {
        ShowHeaderMenu(point);
        return;
    }
    ShowContextMenu(item, col, point);
}

LRESULT CUIODListCtrl::OnContextMenuMsg(WPARAM, LPARAM)
{
    int item = GetNextItem(-1, LVNI_SELECTED);
    CPoint pt(0, 0);
    if (item >= 0)
        SendMessage(LVM_GETITEMPOSITION, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&pt));
    ClientToScreen(&pt);
    ShowContextMenu(item, 0, pt);
    return 1;
}

namespace {
// The first popup of a menu resource, translated; false when the resource
// does not load.
bool LoadPopup(CMenu& menu, UINT id, CMenu*& popup)
{
    if (!menu.LoadMenu(id))
        return false;
    popup = menu.GetSubMenu(0);
    if (!popup)
        return false;
    if (CUIApp* app = UIGetApp())
        app->TranslateMenu(popup);
    return true;
}
}  // namespace

CWnd* CUIODListCtrl::FrameForMenus()
{
    // The application's commands reach it through the frame; a list outside
    // any frame hands them to its parent.
    CWnd* owner = GetParentFrame();
    if (!owner)
        owner = GetParent();
    return owner ? owner : this;
}

void CUIODListCtrl::ShowContextMenu(int nItem, int nCol, CPoint ptScreen)
{
    CMenu menu;
    CMenu* popup = nullptr;
    if (!LoadPopup(menu, IDR_LISTCTRL, popup))
        return;
    m_ptMenu = CPoint(0, 0);
    if (TrackCustomMenu(nItem, nCol, ptScreen))
        return;
    m_ptMenu = ptScreen;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, FrameForMenus());
}

void CUIODListCtrl::ShowItemMenu(int, int, CPoint ptScreen)
{
    CMenu menu;
    CMenu* popup = nullptr;
    if (!LoadPopup(menu, IDR_RIGHTCLICK, popup))
        return;
    m_ptMenu = ptScreen;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, FrameForMenus());
}

void CUIODListCtrl::ShowHeaderMenu(CPoint ptScreen)
{
    // The title under the point; the header's own hit test names the column
    // left of a border for points just right of it.
    m_nHeaderMenuCol = -1;
    if (m_HeaderCtrl.GetSafeHwnd()) {
        CPoint pt(ptScreen);
        m_HeaderCtrl.ScreenToClient(&pt);
        const int count = m_HeaderCtrl.GetItemCount();
        for (int i = 0; i < count && m_nHeaderMenuCol < 0; i++) {
            CRect rc;
            if (m_HeaderCtrl.GetItemRect(i, &rc) && rc.PtInRect(pt))
                m_nHeaderMenuCol = i;
        }
    }
    CMenu menu;
    CMenu* popup = nullptr;
    if (!LoadPopup(menu, IDR_LISTHEADER, popup))
        return;
    m_ptMenu = ptScreen;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
}

BOOL CUIODListCtrl::TrackCustomMenu(int nItem, int nCol, CPoint ptScreen)
{
    const UINT selected = GetSelectedCount();
    const UINT id = selected <= 1 ? m_nSingleMenuID : m_nMultiMenuID;
    if (!id || nCol != 0 || nItem < 0)
        return selected >= 2;
    CMenu menu;
    if (!menu.LoadMenu(id))
        return TRUE;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y,
                              m_pMenuOwner ? m_pMenuOwner : this);
    return TRUE;
}
