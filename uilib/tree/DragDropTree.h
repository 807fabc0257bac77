// CUIDragDropTree: a tree control with drag and drop built in. It starts
// drags of its items (through OLE when an owner answers the begin-drag
// message, otherwise as a drag of its own inside the control), takes OLE
// drops, scrolls while a drag hovers near its edges and reports files
// dropped from the shell. What a drop means is never decided here: every
// step is a message with a CDD_OleDropTargetInfo record, sent to the control
// and then to its parent.
#pragma once

#include "KovaFx.h"
#include "dragdrop/DragDropImage.h"

class CUIDragDropTree;

// The OLE side: turns each drag event over the tree into its message. It
// never makes a drag image of its own.
class CDD_TreeCtrlDropTarget : public CDD_OleDropTarget {
    DECLARE_DYNAMIC(CDD_TreeCtrlDropTarget)
public:
    explicit CDD_TreeCtrlDropTarget(CUIDragDropTree* pTree = nullptr) : m_pTree(pTree) {}

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    // As the list's: the source is told what the tree or its parent says it
    // did with the drop, or no effect.
    DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, DROPEFFECT dropList,
                        CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

    CUIDragDropTree* m_pTree;
    CDD_DragKeys m_keys;
};

// The drag menu (resource 208) and its commands.
enum : UINT {
    IDR_UITREE_DRAGMENU = 208,
    ID_UITREE_DRAG_MOVE = 42768,
    ID_UITREE_DRAG_COPY = 42769,
    ID_UITREE_DRAG_CANCEL = 42770,
};

class CUIDragDropTree : public CTreeCtrl {
    DECLARE_DYNAMIC(CUIDragDropTree)
public:
    explicit CUIDragDropTree(BOOL bDragDrop = TRUE);
    ~CUIDragDropTree() override;

    virtual DROPEFFECT DragOverItem(CDD_OleDropTargetInfo* pInfo);
    virtual BOOL IsDescendantOf(HTREEITEM hItem, HTREEITEM hAncestor) const;
    virtual BOOL IsInScrollZone(int x, int y) const;
    virtual int GetScrollDirection(int x, int y) const;
    virtual BOOL CopyBranch(HTREEITEM hItem, HTREEITEM hNewParent);
    virtual void EndDrag(BOOL bMove);
    virtual void OnDropFile(HTREEITEM hItem, LPCSTR pszPath, UINT nFlags) {}
    virtual void OnItemCopied(HTREEITEM hNewItem) {}
    virtual BOOL OnBeginDrag(NMTREEVIEWA* pNMTreeView);
    virtual BOOL ShowDragMenu(CMenu* pMenu) { return TRUE; }
    virtual void CancelDrag();

    BOOL IsDragDropEnabled() const { return m_bDragDrop; }
    BOOL IsOwnDrag() const { return m_bOwnDrag; }
    HTREEITEM GetDragItem() const { return m_hDragItem; }
    HTREEITEM GetDropItem() const { return m_hDropItem; }
    UINT_PTR GetScrollTimer() const { return m_nScrollTimer; }
    COleDataSource* GetDataSource() { return &m_dataSource; }

    // The item drawn as the drop target, or null; clearing also works where
    // the control keeps its record of the last one while nothing is selected.
    HTREEITEM GetDropHighlight() const;
    void ClearDropHighlight();

    // Starts the scroll timer (identifier 1, 75 ms) unless it runs, taking
    // the client area's edges on the screen; StopScrollTimer kills it.
    void StartScrollTimer();
    void StopScrollTimer();

    BYTE m_bAcceptDropFiles = 1;

protected:
    // Ends a drag of the control's own with a drop through the Move/Copy
    // menu, or as a move without it.
    void FinishOwnDrag(CPoint screen, BOOL bMenu);
    void ScrollTick(CPoint screen);

    BYTE m_bDragDrop;
    CImageList* m_pDragImage = nullptr;
    BOOL m_bOwnDrag = FALSE;
    BOOL m_bOwnDragLeft = FALSE;  // the own drag began with the left button
    HTREEITEM m_hDragItem = nullptr;
    HTREEITEM m_hDropItem = nullptr;
    UINT_PTR m_nScrollTimer = 0;
    int m_nSlowScroll = 0;
    int m_nClientTop = 0;
    int m_nClientBottom = 0;
    int m_nScrollMargin;
    CDD_TreeCtrlDropTarget m_dropTarget;
    COleDataSource m_dataSource;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg BOOL OnBeginDragNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnDropFiles(HDROP hDropInfo);
};
