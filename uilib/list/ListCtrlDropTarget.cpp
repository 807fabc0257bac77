/*
 * Passes OLE drag events over a list window on to code that can answer them. Enter, drop and leave
 * are sent as messages carrying a CDD_OleDropTargetInfo, while drag-over asks m_pList directly.
 * The resulting effect comes back in that info or as the list's return value, and m_keys is fed
 * the key state along the way for use at the drop.
 */
#include "list/ListCtrlDropTarget.h"

#include "list/UIODListCtrl.h"

IMPLEMENT_DYNAMIC(CDD_ListCtrlDropTarget, CDD_OleDropTarget)

DROPEFFECT CDD_ListCtrlDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                               CPoint point)
{
    CDD_OleDropTarget::OnDragEnter(pWnd, pDataObject, dwKeyState, point);
    m_keys.Enter(dwKeyState);
    if (!pWnd)
        return DROPEFFECT_NONE;
    POINT pt = point;
    CDD_OleDropTargetInfo info(pWnd->GetSafeHwnd(), &pt, pDataObject, 0, dwKeyState);
    SendDragMessage(pWnd->GetSafeHwnd(), WM_APP_OLE_DD_ENTER, reinterpret_cast<WPARAM>(&info));
    return info.m_dropEffect;
}

DROPEFFECT CDD_ListCtrlDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    if (m_pImage)
        CDD_OleDropTarget::OnDragOver(pWnd, pDataObject, dwKeyState, point);
    m_keys.Over(dwKeyState);
    if (!pWnd || !m_pList)
        return DROPEFFECT_NONE;
    POINT pt = point;
    CDD_OleDropTargetInfo info(pWnd->GetSafeHwnd(), &pt, pDataObject, 0, dwKeyState);
    return m_pList->DragOverItem(&info);
}

DROPEFFECT CDD_ListCtrlDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                                            DROPEFFECT, CPoint point)
{
    CDD_OleDropTarget::OnDrop(pWnd, pDataObject, dropEffect, point);  // the drag image goes
    // No key state is passed to a drop, so it is taken from m_keys, before End() is called on it.
    const DWORD keys = m_keys.AtDrop();
    m_keys.End();
    if (!pWnd || !pWnd->GetSafeHwnd())
        return DROPEFFECT_NONE;
    // The hit test yields the row under the pointer, or -1 when there is none, and info carries it
    // along.
    LVHITTESTINFO hit = {};
    hit.pt = point;
    const int item = static_cast<int>(pWnd->SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    POINT pt = point;
    CDD_OleDropTargetInfo info(pWnd->GetSafeHwnd(), &pt, pDataObject, dropEffect, keys, nullptr, item);
    // A source that moves deletes its items when told "move": it hears what
    // the list or its parent says it did, and nothing when neither took it.
    if (SendDragMessage(pWnd->GetSafeHwnd(), WM_APP_OLE_DD_DROP, reinterpret_cast<WPARAM>(&info)) == 0)
        return DROPEFFECT_NONE;
    return info.m_dropEffect;
}

BOOL CDD_ListCtrlDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    // OnDropEx ignores its fourth argument, so repeating the effect there changes nothing.
    return OnDropEx(pWnd, pDataObject, dropEffect, dropEffect, point) != DROPEFFECT_NONE;
}

void CDD_ListCtrlDropTarget::OnDragLeave(CWnd* pWnd)
{
    CDD_OleDropTarget::OnDragLeave(pWnd);
    // Comes before the window check, so the key tracking ends even without a window.
    m_keys.End();
    if (!pWnd)
        return;
    CDD_OleDropTargetInfo info(pWnd->GetSafeHwnd(), nullptr, nullptr);
    SendDragMessage(pWnd->GetSafeHwnd(), WM_APP_OLE_DD_LEAVE, reinterpret_cast<WPARAM>(&info));
}
