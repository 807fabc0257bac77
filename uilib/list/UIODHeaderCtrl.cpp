// CUIODHeaderCtrl: the list's header, drawing the sorted column's title with
// the direction of the sort.
#include "list/UIODHeaderCtrl.h"

IMPLEMENT_DYNAMIC(CUIODHeaderCtrl, CHeaderCtrl)

BOOL CUIODHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The header's parent reflects its owner-draw request back here. Returning TRUE marks it
    // handled, so the parent does no drawing of its own.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CHeaderCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// Draws one header item: background, title, then the sort arrow. Distances across and down are
// multiples of the width of a space, so they scale with the font. The DC state is saved first and
// restored at the end, which undoes the clipping, colours and text mode set here.
void CUIODHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    CRect rc(dis->rcItem);
    int saved = ::SaveDC(dc);
    // SelectClipRgn works on a copy of the region, so the handle can be deleted at once.
    HRGN clip = ::CreateRectRgnIndirect(&rc);
    ::SelectClipRgn(dc, clip);
    ::DeleteObject(clip);
    ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    SIZE space{};
    ::GetTextExtentPoint32A(dc, " ", 1, &space);
    const int s = space.cx > 0 ? space.cx : 3;
    // A pressed item shifts its title and arrow together; the background and the clip keep the
    // unshifted rectangle.
    if (dis->itemState & ODS_SELECTED)
        rc.OffsetRect(1, 2);

    char title[260] = {};
    HDITEMA hdi = {};
    hdi.mask = HDI_TEXT | HDI_FORMAT;
    hdi.pszText = title;
    hdi.cchTextMax = sizeof title;
    GetItem(static_cast<int>(dis->itemID), &hdi);
    UINT align = DT_LEFT;
    if ((hdi.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
        align = DT_CENTER;
    else if ((hdi.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
        align = DT_RIGHT;
    // m_nSortCol is -1 when no column is sorted, which matches no item.
    const bool sorted = static_cast<int>(dis->itemID) == m_nSortCol;
    // A sorted column gives up eight spaces on the right so the title cannot run into the arrow.
    // With s = 4 and an item from 0 to 100, the text spans 8 to 68 and the arrow 80 to 88.
    CRect text(rc.left + 2 * s, rc.top, rc.right - (sorted ? 8 : 2) * s, rc.bottom);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextA(dc, title, -1, &text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);

    if (sorted) {
        const int left = rc.right - 5 * s, right = rc.right - 3 * s;
        const int top = rc.top + 2 * s, bottom = rc.bottom - 2 * s;
        const int mid = (left + right) / 2;
        HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        HPEN shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
        // The old pen is kept so that both new pens are out of the DC when they are deleted; GDI
        // does not delete a selected pen.
        HGDIOBJ old = ::SelectObject(dc, light);
        if (m_bSortAsc) {  // point up: the lit base and right edge, the shaded left edge
            ::MoveToEx(dc, right, bottom, nullptr);
            ::LineTo(dc, left, bottom);
            ::MoveToEx(dc, right, bottom, nullptr);
            ::LineTo(dc, mid, top);
            ::SelectObject(dc, shadow);
            ::LineTo(dc, left, bottom);
        } else {  // point down: the lit right edge, the shaded top and left edge
            ::MoveToEx(dc, mid, bottom, nullptr);
            ::LineTo(dc, right, top);
            ::SelectObject(dc, shadow);
            ::LineTo(dc, left, top);
            ::LineTo(dc, mid, bottom);
        }
        ::SelectObject(dc, old);
        ::DeleteObject(light);
        ::DeleteObject(shadow);
    }
    ::RestoreDC(dc, saved);
}
