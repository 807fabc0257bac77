// The record of every drag message of the library's controls, and the five
// messages: each goes to the control first and, when it answers 0, to the
// control's parent, whose answer then counts.
#pragma once

#include "KovaFx.h"

enum : UINT {
    WM_APP_OLE_DD_ENTER = 0x87D1,
    WM_APP_OLE_DD_LEAVE = 0x87D2,
    WM_APP_OLE_DD_DROP = 0x87D3,
    WM_APP_OLE_DD_OVER = 0x87D4,
    WM_APP_OLE_DD_BEGINDRAG = 0x87D5,  // wParam what is dragged, lParam the data source; result the allowed effects
};

// The registered format of the drag image block a list puts on its drags:
// view mode, count n, n entries of label rectangle, icon rectangle and drag
// point, then 16 unused bytes.
#ifndef APP_CF_DD_LISTCTRL_IMAGE
#define APP_CF_DD_LISTCTRL_IMAGE "APP_CF_DD_LISTCTRL_IMAGE"
#endif

class COleDataObject;

class CDD_OleDropTargetInfo : public CObject {
    DECLARE_DYNAMIC(CDD_OleDropTargetInfo)
public:
    CDD_OleDropTargetInfo(HWND hWnd, const POINT* pPoint, COleDataObject* pDataObject, DWORD dwEffect = 0,
                          DWORD dwKeyState = 0, HTREEITEM hItem = nullptr, int nItem = -1)
        : m_hWnd(hWnd), m_dropEffect(dwEffect), m_pDataObject(pDataObject), m_dwKeyState(dwKeyState),
          m_hTreeItem(hItem), m_nListItem(nItem)
    {
        if (pPoint)
            m_point = *pPoint;
    }

    HWND m_hWnd;
    POINT m_point = {0, 0};  // client coordinates of the control
    DWORD m_dropEffect;
    COleDataObject* m_pDataObject;
    DWORD m_dwKeyState;
    HTREEITEM m_hTreeItem;
    int m_nListItem;
};

// The keys of one OLE drag over a drop target, which the drop carries to
// whoever takes it: that decides a copy from a move by them (Ctrl copies).
// The buttons are up at the drop: it carries the last drag-over's keys with
// the button of the enter, which tells which one dragged. Each drag starts
// with nothing of the last one: a drag with Ctrl, then one without it that
// ends before any drag-over, is not a copy.
class CDD_DragKeys {
public:
    void Enter(DWORD dwKeyState)
    {
        m_dwEnter = dwKeyState;
        m_dwOver = 0;
    }
    void Over(DWORD dwKeyState) { m_dwOver = dwKeyState; }
    DWORD AtDrop() const { return m_dwOver | (m_dwEnter & (MK_LBUTTON | MK_RBUTTON)); }
    // The drag is over: dropped or left.
    void End() { m_dwEnter = m_dwOver = 0; }

private:
    DWORD m_dwEnter = 0;
    DWORD m_dwOver = 0;
};

// Sends a drag message to the control, then, when it answers 0, to its parent.
inline LRESULT SendDragMessage(HWND hControl, UINT message, WPARAM wParam, LPARAM lParam = 0)
{
    LRESULT result = ::SendMessageA(hControl, message, wParam, lParam);
    if (result == 0) {
        HWND parent = ::GetParent(hControl);
        if (parent)
            result = ::SendMessageA(parent, message, wParam, lParam);
    }
    return result;
}
