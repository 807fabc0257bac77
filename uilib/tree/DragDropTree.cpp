/*
 * Builds drag and drop into a tree control, with two kinds of drag that meet in the same messages.
 * An OLE drag enters through the drop target, which finds the item with DragOverItem and sends
 * each step on as a record; a drag inside the control is driven by the mouse, key, timer and
 * capture handlers. Both share the drop item, the highlight and the scroll timer. The tree's own
 * drag runs from OnBeginDrag through OnMouseMove and ScrollTick to FinishOwnDrag and EndDrag.
 * CancelDrag stops a drag but leaves its two items set, so that a drop can still read them.
 */
#include "tree/DragDropTree.h"

#include "DroppedNames.h"
#include "app/UIApp.h"

IMPLEMENT_DYNAMIC(CDD_TreeCtrlDropTarget, CDD_OleDropTarget)
IMPLEMENT_DYNAMIC(CUIDragDropTree, CTreeCtrl)

BEGIN_MESSAGE_MAP(CUIDragDropTree, CTreeCtrl)
    ON_NOTIFY_REFLECT_EX(TVN_BEGINDRAGA, OnBeginDragNotify)
    ON_NOTIFY_REFLECT_EX(TVN_BEGINDRAGW, OnBeginDragNotify)
    ON_NOTIFY_REFLECT_EX(TVN_BEGINRDRAGA, OnBeginDragNotify)
    ON_NOTIFY_REFLECT_EX(TVN_BEGINRDRAGW, OnBeginDragNotify)
    ON_WM_TIMER()
    ON_WM_RBUTTONUP()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_CAPTURECHANGED()
    ON_WM_MOUSEMOVE()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

namespace {

// CUITreeCtrl runs a timer with identifier 2 on the same window, and the OnTimer handlers tell the
// two apart by identifier, so the numbers must stay different.
const UINT_PTR kDragScrollTimer = 1;
const UINT kScrollPeriod = 75;

}  // namespace

// ---------------------------------------------------------------------------
// CDD_TreeCtrlDropTarget

DROPEFFECT CDD_TreeCtrlDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                               CPoint point)
{
    if (!m_pTree || !pWnd)
        return DROPEFFECT_NONE;
    m_pTree->StartScrollTimer();
    POINT pt = point;
    // The record lives on the stack for this one send. A handler answers by writing m_dropEffect
    // into it and must not keep the pointer.
    CDD_OleDropTargetInfo info(pWnd->GetSafeHwnd(), &pt, pDataObject, 0, dwKeyState, m_pTree->GetDropHighlight());
    m_keys.Enter(dwKeyState);
    SendDragMessage(pWnd->GetSafeHwnd(), WM_APP_OLE_DD_ENTER, reinterpret_cast<WPARAM>(&info));
    return info.m_dropEffect;
}

DROPEFFECT CDD_TreeCtrlDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    if (!m_pTree || !pWnd)
        return DROPEFFECT_NONE;
    m_keys.Over(dwKeyState);
    POINT pt = point;
    CDD_OleDropTargetInfo info(pWnd->GetSafeHwnd(), &pt, pDataObject, 0, dwKeyState);
    return m_pTree->DragOverItem(&info);
}

// The drop goes to the highlighted item, not to a new hit test of the point. Without a highlight
// nothing is sent and the source is told DROPEFFECT_NONE; a handler that returns zero leads to the
// same answer, whatever it wrote into the record.
DROPEFFECT CDD_TreeCtrlDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                                            DROPEFFECT, CPoint point)
{
    if (!m_pTree || !pWnd)
        return DROPEFFECT_NONE;
    // Stopped before the message, since a handler may open a menu or a message box and the tree
    // would go on scrolling behind it.
    m_pTree->StopScrollTimer();
    DROPEFFECT done = DROPEFFECT_NONE;
    if (HTREEITEM item = m_pTree->GetDropHighlight()) {
        // A right-button drop offers a choice: the keys tell which button dragged.
        POINT pt = point;
        CDD_OleDropTargetInfo info(pWnd->GetSafeHwnd(), &pt, pDataObject, dropEffect, m_keys.AtDrop(), item);
        if (SendDragMessage(pWnd->GetSafeHwnd(), WM_APP_OLE_DD_DROP, reinterpret_cast<WPARAM>(&info)) != 0)
            done = info.m_dropEffect;
    }
    m_pTree->ClearDropHighlight();
    m_keys.End();
    return done;
}

// Passes the one effect in place of the list of allowed ones, which OnDropEx does not read.
BOOL CDD_TreeCtrlDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    return OnDropEx(pWnd, pDataObject, dropEffect, dropEffect, point) != DROPEFFECT_NONE;
}

void CDD_TreeCtrlDropTarget::OnDragLeave(CWnd* pWnd)
{
    m_keys.End();
    if (!m_pTree || !pWnd)
        return;
    m_pTree->StopScrollTimer();
    m_pTree->ClearDropHighlight();
    CDD_OleDropTargetInfo info(pWnd->GetSafeHwnd(), nullptr, nullptr, 0, 0, m_pTree->GetDropHighlight());
    SendDragMessage(pWnd->GetSafeHwnd(), WM_APP_OLE_DD_LEAVE, reinterpret_cast<WPARAM>(&info));
}

// ---------------------------------------------------------------------------
// CUIDragDropTree

CUIDragDropTree::CUIDragDropTree(BOOL bDragDrop)
    : m_bDragDrop(bDragDrop ? 1 : 0), m_nScrollMargin(::GetSystemMetrics(SM_CYHSCROLL)), m_dropTarget(this)
{
}

CUIDragDropTree::~CUIDragDropTree()
{
    delete m_pDragImage;
}

int CUIDragDropTree::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CTreeCtrl::OnCreate(lpcs) == -1)
        return -1;
    // Both settings are read once, as the window is created: changing m_bAcceptDropFiles later has
    // no effect on it. A tree without drag and drop takes no files from the shell either.
    if (m_bDragDrop) {
        m_dropTarget.Register(this);
        if (m_bAcceptDropFiles)
            DragAcceptFiles(TRUE);
    }
    return 0;
}

void CUIDragDropTree::OnDestroy()
{
    // CancelDrag does nothing unless the drag is the tree's own, so the timer is stopped
    // separately: an OLE drag may have started it. The drop target is revoked while the window
    // still exists.
    CancelDrag();
    StopScrollTimer();
    m_dropTarget.Revoke();
    // Messages sent above replaced the current one: name this one again.
    DefWindowProc(WM_DESTROY, 0, 0);
}

// The control can go on naming an item whose highlight ClearDropHighlight removed by its state
// alone. The state bit is therefore checked too, or OnDropEx would drop on a folder that no longer
// looks chosen.
HTREEITEM CUIDragDropTree::GetDropHighlight() const
{
    HTREEITEM item = GetDropHilightItem();
    return item && (GetItemState(item, TVIS_DROPHILITED) & TVIS_DROPHILITED) ? item : nullptr;
}

void CUIDragDropTree::ClearDropHighlight()
{
    SelectDropTarget(nullptr);
    // Wine's tree ignores the null drop target while no item is selected:
    // the highlight at least goes from the item.
    if (HTREEITEM stale = GetDropHilightItem())
        SetItemState(stale, 0, TVIS_DROPHILITED);
}

void CUIDragDropTree::StartScrollTimer()
{
    // Repeated calls keep the running timer and the edges measured first. The edges are screen
    // coordinates because ScrollTick compares them with the cursor's position on the screen.
    if (m_nScrollTimer)
        return;
    CRect rc;
    GetClientRect(&rc);
    ClientToScreen(&rc);
    m_nClientTop = rc.top;
    m_nClientBottom = rc.bottom;
    m_nScrollTimer = SetTimer(kDragScrollTimer, kScrollPeriod);
}

void CUIDragDropTree::StopScrollTimer()
{
    if (m_nScrollTimer)
        KillTimer(m_nScrollTimer);
    m_nScrollTimer = 0;
    // With the count back at 0, the next slow scroll moves a line on its first tick.
    m_nSlowScroll = 0;
    m_nClientTop = m_nClientBottom = 0;
}

// The walk starts at hItem itself, so an item counts as its own descendant; EndDrag and CopyBranch
// rely on this to refuse the dragged item as its own target. A null hItem gives FALSE, which lets
// CopyBranch take a null parent.
BOOL CUIDragDropTree::IsDescendantOf(HTREEITEM hItem, HTREEITEM hAncestor) const
{
    if (!hAncestor)
        return FALSE;
    for (HTREEITEM item = hItem; item; item = GetParentItem(item))
        if (item == hAncestor)
            return TRUE;
    return FALSE;
}

// The tree's own drag holds the mouse capture, so it scrolls once the pointer is outside the
// client area. An OLE drag that leaves the window stops the timer, so its zones lie inside: with
// edges at 100 and 500 it scrolls above 110 and below 470.
BOOL CUIDragDropTree::IsInScrollZone(int, int y) const
{
    if (m_bOwnDrag)
        return y < m_nClientTop || y > m_nClientBottom;
    return y < m_nClientTop + 10 || y > m_nClientBottom - 30;
}

// Answers 0 for slow up, 1 for slow down, 2 for fast up and 3 for fast down. Call it only for a
// point in the scroll zone, since one in the middle gets an upward answer too. With edges at 100
// and 500 and a margin of 17, an own drag at 510 gives 1, at 520 gives 3, at 90 gives 0 and at 80
// gives 2.
int CUIDragDropTree::GetScrollDirection(int, int y) const
{
    if (!m_bOwnDrag)
        return y > m_nClientBottom - 30 ? 3 : 2;
    if (y > m_nClientBottom + m_nScrollMargin)
        return 3;
    if (y > m_nClientBottom)
        return 1;
    if (y < m_nClientTop - m_nScrollMargin)
        return 2;
    return 0;
}

// The highlight set here is what OnDropEx later takes as the target. The handler of the message
// decides the effect: zero means no drop, otherwise the effect it left in the record goes back to
// OLE.
DROPEFFECT CUIDragDropTree::DragOverItem(CDD_OleDropTargetInfo* pInfo)
{
    HTREEITEM item = HitTest(CPoint(pInfo->m_point));
    if (!item) {
        // Nothing under the pointer: no folder stays highlighted for the drop.
        ClearDropHighlight();
        m_hDropItem = nullptr;
        return DROPEFFECT_NONE;
    }
    SelectDropTarget(item);
    m_hDropItem = item;
    pInfo->m_hTreeItem = item;
    if (!SendDragMessage(m_hWnd, WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(pInfo)))
        return DROPEFFECT_NONE;
    // With the left Ctrl key held, an accepted item opens under the pointer, so that the drag can
    // reach the folders inside.
    if ((::GetAsyncKeyState(VK_LCONTROL) & 0x8000) && ItemHasChildren(item))
        Expand(item, TVE_EXPAND);
    return pInfo->m_dropEffect;
}

// Copies the item, then its children by recursion, emptying the source branch on the way. hItem
// itself stays for the caller to delete. In CUITreeCtrl the data read here is the caller's value,
// and the insertion wraps it in a new record.
BOOL CUIDragDropTree::CopyBranch(HTREEITEM hItem, HTREEITEM hNewParent)
{
    // A branch copied into itself would grow while it is walked.
    if (!hItem || IsDescendantOf(hNewParent, hItem))
        return FALSE;
    char text[256] = {};
    TVITEMA item = {};
    item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    item.hItem = hItem;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!GetItem(&item))
        return FALSE;
    TVINSERTSTRUCTA ins = {};
    ins.hParent = hNewParent;
    ins.hInsertAfter = TVI_SORT;
    ins.item = item;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    HTREEITEM copy = InsertItem(&ins);
    if (!copy)
        return FALSE;
    OnItemCopied(copy);
    for (HTREEITEM child = GetChildItem(hItem); child;) {
        // Read before DeleteItem, which makes child invalid.
        HTREEITEM next = GetNextSiblingItem(child);
        CopyBranch(child, copy);
        DeleteItem(child);
        child = next;
    }
    return TRUE;
}

BOOL CUIDragDropTree::OnBeginDragNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // Kept for OnLButtonUp, which finishes only a drag begun with the left button.
    m_bOwnDragLeft = pNMHDR->code == TVN_BEGINDRAGA || pNMHDR->code == TVN_BEGINDRAGW;
    // The A and W notifications differ only in the type of the text pointer.
    return OnBeginDrag(reinterpret_cast<NMTREEVIEWA*>(pNMHDR));
}

BOOL CUIDragDropTree::OnBeginDrag(NMTREEVIEWA* pNMTreeView)
{
    if (!m_bDragDrop || !pNMTreeView || pNMTreeView->itemNew.hItem == GetRootItem())
        return FALSE;
    // The answer is a set of drop effects. Nonzero starts an OLE drag of what the handler put into
    // m_dataSource; zero starts the tree's own drag below.
    const LRESULT effects = SendDragMessage(m_hWnd, WM_APP_OLE_DD_BEGINDRAG, reinterpret_cast<WPARAM>(pNMTreeView),
                                            reinterpret_cast<LPARAM>(&m_dataSource));
    if (effects) {
        m_hDragItem = pNMTreeView->itemNew.hItem;
        CRect rc;
        GetItemRect(m_hDragItem, &rc, TRUE);
        ClientToScreen(&rc);
        // Returns when the drag is over. The item's rectangle, in screen coordinates, holds the
        // drag back until the pointer leaves it. Empty then removes the cached data, so the next
        // drag starts with none.
        m_dataSource.DoDragDrop(static_cast<DWORD>(effects), &rc);
        m_dataSource.Empty();
        return TRUE;
    }
    CancelDrag();
    m_bOwnDrag = TRUE;
    m_hDragItem = HitTest(CPoint(pNMTreeView->ptDrag));
    if (!m_hDragItem)
        m_hDragItem = pNMTreeView->itemNew.hItem;
    m_hDropItem = nullptr;
    delete m_pDragImage;
    m_pDragImage = CreateDragImage(m_hDragItem);
    if (m_pDragImage) {
        m_pDragImage->BeginDrag(0, CPoint(0, 0));
        CImageList::DragEnter(this, CPoint(pNMTreeView->ptDrag));
    }
    // Escape must reach the tree to cancel: the control's drag detection
    // leaves the focus where it was.
    SetFocus();
    // The capture brings mouse moves and the button release here even from outside the window,
    // where an own drag scrolls.
    SetCapture();
    StartScrollTimer();
    return TRUE;
}

void CUIDragDropTree::CancelDrag()
{
    if (!m_bOwnDrag)
        return;
    // Cleared first: ReleaseCapture sends WM_CAPTURECHANGED at once, and OnCaptureChanged would
    // take it for a lost drag and clear the items EndDrag still needs.
    m_bOwnDrag = FALSE;
    if (m_pDragImage) {
        CImageList::DragLeave(this);
        CImageList::EndDrag();
        delete m_pDragImage;
        m_pDragImage = nullptr;
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    StopScrollTimer();
}

void CUIDragDropTree::EndDrag(BOOL bMove)
{
    CancelDrag();
    HTREEITEM drag = m_hDragItem;
    HTREEITEM drop = m_hDropItem;
    // Nothing is sent when an item is missing, when the target is the dragged item or lies in its
    // branch, or when the target is already its parent.
    if (!drag || !drop || IsDescendantOf(drop, drag) || drop == GetParentItem(drag)) {
        m_hDragItem = m_hDropItem = nullptr;
        return;
    }
    // The null data object marks the drop as the tree's own; CUITreeCtrl::OnDropData tests for it.
    CDD_OleDropTargetInfo info(m_hWnd, nullptr, nullptr, bMove ? DROPEFFECT_MOVE : DROPEFFECT_COPY, 0, drop);
    SendDragMessage(m_hWnd, WM_APP_OLE_DD_DROP, reinterpret_cast<WPARAM>(&info));
    m_hDragItem = m_hDropItem = nullptr;
}

void CUIDragDropTree::FinishOwnDrag(CPoint screen, BOOL bMenu)
{
    // The drag ends before the menu opens. The menu takes the mouse, and with m_bOwnDrag still set
    // OnCaptureChanged would forget the items. The CancelDrag inside EndDrag then finds nothing to
    // do.
    CancelDrag();
    if (!bMenu) {
        EndDrag(TRUE);
        ClearDropHighlight();
        return;
    }
    CMenu menu;
    if (menu.LoadMenu(IDR_UITREE_DRAGMENU)) {
        CMenu* popup = menu.GetSubMenu(0);
        if (popup) {
            ::SetMenuDefaultItem(popup->GetSafeHmenu(), ID_UITREE_DRAG_MOVE, FALSE);
            if (CUIApp* app = UIGetApp())
                app->TranslateMenu(popup);
            if (ShowDragMenu(popup)) {
                // A dismissed menu returns 0, which like the cancel command drops nothing.
                const UINT cmd = popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, screen.x,
                                                       screen.y, this);
                if (cmd == ID_UITREE_DRAG_MOVE || cmd == ID_UITREE_DRAG_COPY)
                    EndDrag(cmd == ID_UITREE_DRAG_MOVE);
            } else {
                EndDrag(TRUE);
            }
        }
    }
    // A drag that nothing ended leaves no items behind for a later one.
    m_hDragItem = m_hDropItem = nullptr;
    ClearDropHighlight();
}

void CUIDragDropTree::ScrollTick(CPoint screen)
{
    // The scrolling below sends messages: the tick is passed on by name.
    auto passOn = [this] { DefWindowProc(WM_TIMER, kDragScrollTimer, 0); };
    if (m_pDragImage) {
        CPoint client(screen);
        ScreenToClient(&client);
        CImageList::DragMove(client);
    }
    if (!IsInScrollZone(screen.x, screen.y)) {
        passOn();
        return;
    }
    const int direction = GetScrollDirection(screen.x, screen.y);
    const bool up = direction == 0 || direction == 2;
    if (direction >= 2) {
        SendMessage(WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN);
    } else {
        // Slow scrolling moves on one tick in three: the count runs 0, 1, 2, 0 and only 0 scrolls,
        // so at 75 ms a tick a line passes about every 225 ms.
        if (m_nSlowScroll == 0)
            SendMessage(WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN);
        m_nSlowScroll = (m_nSlowScroll + 1) % 3;
    }
    if (!m_bOwnDrag)
        return;
    // The drag image is hidden while the highlight is redrawn beneath it, or it would leave
    // traces.
    if (m_pDragImage)
        CImageList::DragShowNolock(FALSE);
    // The drop item becomes the row at the edge: the first visible one when scrolling up, the last
    // when scrolling down. With 10 rows visible, nine steps lead from the first to the tenth; a
    // shorter tree stops at its last item.
    HTREEITEM item = GetFirstVisibleItem();
    if (!up && item) {
        const UINT visible = static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT));
        for (UINT i = 1; i < visible; i++) {
            HTREEITEM next = GetNextVisibleItem(item);
            if (!next)
                break;
            item = next;
        }
    }
    SelectDropTarget(item);
    m_hDropItem = item;
    if (m_pDragImage)
        CImageList::DragShowNolock(TRUE);
    passOn();
}

void CUIDragDropTree::OnTimer(UINT_PTR nIDEvent)
{
    // KillTimer leaves ticks already posted in the queue, so one that arrives after the timer has
    // stopped goes to the control and scrolls nothing.
    if (nIDEvent != kDragScrollTimer || !m_nScrollTimer) {
        Default();
        return;
    }
    // Where the pointer is now: a tick that waited in the queue has the
    // position of its posting, which a fast drag has left behind.
    POINT pt;
    ::GetCursorPos(&pt);
    ScrollTick(CPoint(pt));
}

void CUIDragDropTree::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bOwnDrag)
        return;
    if (m_pDragImage) {
        CImageList::DragMove(point);
        CImageList::DragShowNolock(FALSE);
    }
    // The drop item is the one under the pointer now: over empty space, or
    // over an item the owner refuses, a release drops nowhere (the folder
    // highlighted last is not the one the user let go on).
    HTREEITEM item = HitTest(point);
    POINT pt = point;
    CDD_OleDropTargetInfo info(m_hWnd, &pt, nullptr, 0, 0, item);
    if (item && SendDragMessage(m_hWnd, WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(&info))) {
        SelectDropTarget(item);
        m_hDropItem = item;
    } else if (m_hDropItem) {
        ClearDropHighlight();
        m_hDropItem = nullptr;
    }
    if (m_pDragImage)
        CImageList::DragShowNolock(TRUE);
    DefWindowProc(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
}

void CUIDragDropTree::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bOwnDrag)
        return;
    // Taken before ClientToScreen changes the point, since the control expects client coordinates.
    const LPARAM at = MAKELPARAM(point.x, point.y);
    ClientToScreen(&point);
    FinishOwnDrag(point, TRUE);
    DefWindowProc(WM_RBUTTONUP, nFlags, at);
}

// A drag begun with the left button ends when it is released, as a move;
// the drop still goes through the messages, so the owner decides.
void CUIDragDropTree::OnLButtonUp(UINT, CPoint point)
{
    if (m_bOwnDrag && m_bOwnDragLeft) {
        ClientToScreen(&point);
        FinishOwnDrag(point, FALSE);
        return;
    }
    Default();
}

void CUIDragDropTree::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (m_bOwnDrag && nChar == VK_ESCAPE) {
        CancelDrag();
        m_hDragItem = m_hDropItem = nullptr;
        ClearDropHighlight();
        return;
    }
    Default();
}

void CUIDragDropTree::OnCaptureChanged(CWnd* pWnd)
{
    // Another window took the mouse (a menu, a message box, a task switch):
    // the drag can no longer end where the user meant it to.
    if (m_bOwnDrag && pWnd != this) {
        CancelDrag();
        m_hDragItem = m_hDropItem = nullptr;
        ClearDropHighlight();
    }
    DefWindowProc(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(pWnd->GetSafeHwnd()));
}

void CUIDragDropTree::OnDropFiles(HDROP hDropInfo)
{
    POINT pt = {0, 0};
    ::DragQueryPoint(hDropInfo, &pt);
    UINT flags = 0;
    // The item is null for files dropped on empty space; the flags tell OnDropFile where the point
    // lay.
    HTREEITEM item = HitTest(CPoint(pt), &flags);
    // Read wide: an ANSI read gave "?" for a name the code page cannot hold.
    for (const std::string& path : KovaDroppedAnsiPaths(hDropInfo))
        OnDropFile(item, path.c_str(), flags);
    ::DragFinish(hDropInfo);
}
