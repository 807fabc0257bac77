// The drop target of the owner-drawn list: the drag image of its base, and
// each drag event as the list's message, to the list and then its parent.
#pragma once

#include "dragdrop/DragDropImage.h"

class CUIODListCtrl;

class CDD_ListCtrlDropTarget : public CDD_OleDropTarget {
    DECLARE_DYNAMIC(CDD_ListCtrlDropTarget)
public:
    explicit CDD_ListCtrlDropTarget(CUIODListCtrl* pList = nullptr) : m_pList(pList) {}

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    // The drop message's record carries the drag's effect to the list and
    // back what it did: the source is told that, or no effect when neither
    // the list nor its parent took the drop.
    DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, DROPEFFECT dropList,
                        CPoint point) override;
    // Whether a drop took anything (OnDropEx's effect is not none).
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

    CUIODListCtrl* m_pList;
    CDD_DragKeys m_keys;
};
