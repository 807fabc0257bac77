// Drawing: the rows of an owner-drawn list (LVS_OWNERDRAWFIXED) with their
// highlight, images, colours, fonts and second line, and the cell colours,
// fonts and cell controls of a list the system draws (custom draw).
#include "list/UIODListCtrl.h"

namespace {
// A colour the list was given, or the system's where the list keeps its
// default or has none (it is asked each time: the list is the one owner).
COLORREF OrSystem(COLORREF cr, int sysColor)
{
    return cr == CLR_DEFAULT || cr == CLR_NONE ? ::GetSysColor(sysColor) : cr;
}
}  // namespace

// The answer asks the control for a notification per cell; these arrive in OnSubItemPrePaint,
// where the colours, fonts and cell controls are set.
BOOL CUIODListCtrl::OnItemPrePaint(NMLVCUSTOMDRAW*, LRESULT* pResult)
{
    *pResult = CDRF_NOTIFYSUBITEMDRAW;
    return TRUE;
}

BOOL CUIODListCtrl::OnItemPostPaint(NMLVCUSTOMDRAW*, LRESULT* pResult)
{
    *pResult = 0;
    return TRUE;
}

// Colours travel back in the notification structure, a font is selected straight into the DC, and
// *pResult tells the control how much of the cell is left for it to draw.
BOOL CUIODListCtrl::OnSubItemPrePaint(NMLVCUSTOMDRAW* pCD, LRESULT* pResult)
{
    *pResult = CDRF_DODEFAULT;
    // A row's item data is its CUIListCtrlData. A row without any is drawn by the control with its
    // defaults.
    auto* data = reinterpret_cast<CUIListCtrlData*>(pCD->nmcd.lItemlParam);
    if (!data)
        return TRUE;
    const int col = pCD->iSubItem;
    pCD->clrText = data->GetTextColor(col);
    pCD->clrTextBk = data->GetBkColor(col);
    if (data->HasFonts(col)) {
        // The font that this call replaces is kept in m_hSavedFont, for OnSubItemPostPaint to
        // select back into the DC. CDRF_NEWFONT tells the control that the DC's font has changed.
        m_hSavedFont = static_cast<HFONT>(::SelectObject(pCD->nmcd.hdc, data->GetFont(col)->GetSafeHandle()));
        *pResult = CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    if (CUIODColumnCtrl* ctrl = data->GetColumnCtrl(col)) {
        CRect label;
        GetSubItemRect(static_cast<int>(pCD->nmcd.dwItemSpec), col, LVIR_LABEL, label);
        CDC* dc = CDC::FromHandle(pCD->nmcd.hdc);
        const BOOL selected = (GetItemState(static_cast<int>(pCD->nmcd.dwItemSpec), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        // The cell control takes its left and right from the notification and its top and bottom
        // from the label rectangle. CDRF_SKIPDEFAULT then keeps the list from drawing the cell's
        // text over it.
        ctrl->Draw(dc, pCD->nmcd.rc.left, label.top, pCD->nmcd.rc.right, label.bottom, selected);
        *pResult = CDRF_SKIPDEFAULT;
    }
    return TRUE;
}

BOOL CUIODListCtrl::OnSubItemPostPaint(NMLVCUSTOMDRAW* pCD, LRESULT* pResult)
{
    if (m_hSavedFont) {
        ::SelectObject(pCD->nmcd.hdc, m_hSavedFont);
        // Cleared after use, so that a later cell without a font of its own does not select an old
        // handle.
        m_hSavedFont = nullptr;
    }
    *pResult = 0;
    return TRUE;
}

void CUIODListCtrl::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    mis->itemHeight = static_cast<UINT>(3 * ::GetSystemMetrics(SM_CYSMICON) + 3);
}

// Measures with the font selected in dc, so the caller must select the row's font first. A text
// that fits with its margin comes back unchanged, which DrawItem uses to tell whether a cell was
// cut.
CString CUIODListCtrl::ShortenText(HDC dc, const CString& text, int width, int margin)
{
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    if (size.cx + margin <= width)
        return text;
    SIZE dots{};
    ::GetTextExtentPoint32A(dc, "...", 3, &dots);
    int n = text.GetLength();
    // Drops one character at a time from the end until the rest, the dots and the margin fit. With
    // width 60, margin 4 and dots 9 wide, the rest may take 47. The first character stays even
    // where it does not fit.
    while (n > 1) {
        --n;
        ::GetTextExtentPoint32A(dc, text, n, &size);
        if (size.cx + dots.cx + margin <= width)
            break;
    }
    return text.Left(n) + "...";
}

void CUIODListCtrl::DrawRowImages(HWND hList, HDC dc, int nItem, UINT state, bool selected, const CRect& bounds,
                                  COLORREF background)
{
    // The state image (check boxes) at the row's top-left.
    const int stateImage = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1;
    HIMAGELIST stateList = ListView_GetImageList(hList, LVSIL_STATE);
    // The state holds the image number counted from 1, with 0 for none, hence the minus one above:
    // 0x2000 gives 2 - 1 = 1, the second image, and a row without a state image gives -1 and is
    // skipped.
    if (stateImage >= 0 && stateList)
        ImageList_Draw(stateList, stateImage, dc, bounds.left, bounds.top, ILD_TRANSPARENT);
    HIMAGELIST small = ListView_GetImageList(hList, LVSIL_SMALL);
    if (!small || bounds.Width() <= 1)
        return;
    LVITEMA lvi = {};
    lvi.mask = LVIF_IMAGE;
    lvi.iItem = nItem;
    // A negative image index stands for no image or one still to be asked for, not for a place in
    // the image list.
    if (!::SendMessageA(hList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&lvi)) || lvi.iImage < 0)
        return;
    // LVM_GETITEMRECT reads the wanted part of the item from the left member before it fills the
    // rectangle.
    RECT icon = {LVIR_ICON, 0, 0, 0};
    ::SendMessageA(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&icon));
    // A cut item fades into the background, a selected row into the highlight.
    UINT style = ILD_TRANSPARENT;
    COLORREF blend = CLR_NONE;
    // Tested before the selection, so an item that is both cut and selected looks cut.
    if (state & LVIS_CUT) {
        style = ILD_BLEND50;
        blend = background;
    } else if (selected) {
        style = ILD_BLEND50;
        blend = ::GetSysColor(COLOR_HIGHLIGHT);
    }
    // The overlay index sits in the same bits of the item state as of the draw style, so it is
    // passed on without a shift.
    ImageList_DrawEx(small, lvi.iImage, dc, icon.left, icon.top, 16, 16, background, blend,
                     style | (state & LVIS_OVERLAYMASK));
}

// Everything is measured first, then the background is filled, then images, cells, second line and
// focus rectangle go on top. The DC's font, text colour and background mode are put back at the
// end, since the DC belongs to the caller.
void CUIODListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int item = static_cast<int>(dis->itemID);
    // itemID is unsigned; the value for "no item" turns into -1 here.
    if (item < 0)
        return;
    HDC dc = dis->hDC;
    const UINT state = GetItemState(item, static_cast<UINT>(-1));
    const bool focus = ::GetFocus() == GetSafeHwnd();
    // A selection shows while the list has the focus or its style keeps it visible; a drop target
    // shows in either case.
    const bool selected = ((focus || (GetStyle() & LVS_SHOWSELALWAYS)) && (state & LVIS_SELECTED)) ||
                          (state & LVIS_DROPHILITED);
    // Only a list with the focus fills the highlight. Without it the row gets a frame and keeps
    // its own text colours.
    const bool filled = selected && focus;
    CUIListCtrlData* data = GetListCtrlData(item);
    CRect bounds, label;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    GetItemRect(item, &label, LVIR_LABEL);
    // Starts at the label, so the fills below leave the image area to its left alone.
    const CRect row(label.left, bounds.top, bounds.right, bounds.bottom);
    // Kept before the state image offset is taken off: the highlight may reach the full label
    // edge, while the name and the start of column 1 use the reduced one.
    const int firstRight = label.right;
    label.right -= GetStateImageOffset();
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = nullptr;
    // Selected before any text is measured, because ShortenText and the highlight width depend on
    // the font in the DC.
    if (data && data->HasFonts(-1))
        oldFont = ::SelectObject(dc, data->GetFont(0)->GetSafeHandle());
    const CString name = GetItemText(item, 0);
    const CString shown = ShortenText(dc, name, label.Width(), 4);
    CUIStrListCtrlData* str = GetStrListCtrlData(item);
    const CString extra = str ? str->GetExtraText() : CString();

    // Without whole rows the highlight is the name's (as wide as its lines,
    // within the first column), as the system highlights the rows it draws:
    // a list looks the same whoever draws its rows.
    const bool whole = GetFullRowSel() != FALSE;
    CRect highlight = row;
    if (!whole) {
        SIZE first{}, second{};
        ::GetTextExtentPoint32A(dc, shown, shown.GetLength(), &first);
        ::GetTextExtentPoint32A(dc, extra, extra.GetLength(), &second);
        // The wider of the two lines counts, plus 4 for the inset of 2 on either side. With the
        // label at 20, a name of 80 and a second line of 120 the edge is 20 + 120 + 4 = 144, cut
        // back to firstRight where the column ends earlier.
        highlight.right = label.left + (first.cx > second.cx ? first.cx : second.cx) + 4;
        if (highlight.right > firstRight)
            highlight.right = firstRight;
    }
    const COLORREF rowText = data ? data->GetTextColor(0) : OrSystem(ListView_GetTextColor(m_hWnd), COLOR_WINDOWTEXT);
    const COLORREF back = data ? data->GetBkColor(0) : OrSystem(ListView_GetTextBkColor(m_hWnd), COLOR_WINDOW);
    HBRUSH backBrush = ::CreateSolidBrush(back);
    if (filled) {
        ::FillRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
        // The part of the row past the highlight still needs its background; it is empty when the
        // highlight covers the whole row.
        const CRect rest(highlight.right, row.top, row.right, row.bottom);
        if (!rest.IsRectEmpty())
            ::FillRect(dc, &rest, backBrush);
    } else {
        ::FillRect(dc, &row, backBrush);
        if (selected)
            ::FrameRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    ::DeleteObject(backBrush);
    // Text on the highlight in its colour, text past it in the row's.
    const COLORREF onHighlight = filled ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : rowText;
    const COLORREF oldText = ::SetTextColor(dc, onHighlight);
    // The images lie outside the filled row, so they are given the list's background colour and
    // not the row's.
    DrawRowImages(GetSafeHwnd(), dc, item, state, selected, bounds, OrSystem(ListView_GetBkColor(m_hWnd), COLOR_WINDOW));
    // Column 0 at the label, the others each over its width.
    CRect rc(label.left + 2, bounds.top, label.right - 2, label.bottom);
    ::DrawTextA(dc, shown, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    ::SetTextColor(dc, whole ? onHighlight : rowText);
    int left = label.right;
    const int columns = GetColumnCount();
    for (int col = 1; col < columns; col++) {
        const int width = GetColumnWidth(col);
        const CString cell = GetItemText(item, col);
        if (!cell.IsEmpty()) {
            LVCOLUMNA lvc = {};
            lvc.mask = LVCF_FMT;
            GetColumn(col, &lvc);
            // The margin of 12 is the 6 pixels left free on each side of the cell: in a column of
            // 100 a text up to 88 wide stays whole.
            const CString fitted = ShortenText(dc, cell, width, 12);
            UINT align = DT_LEFT;
            // Only an uncut text follows the column's alignment. A shortened one stays
            // left-aligned, so that its beginning is at the cell's left edge.
            if (fitted == cell && (lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
                align = DT_RIGHT;
            else if (fitted == cell && (lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
                align = DT_CENTER;
            CRect cellRect(left + 6, bounds.top, left + width - 6, label.bottom);
            ::DrawTextA(dc, fitted, -1, &cellRect, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
        }
        // Advances for empty cells too, or the cells after them would slide to the left.
        left += width;
    }
    if (!extra.IsEmpty()) {
        CRect second(label.left + 2, bounds.top + ::GetSystemMetrics(SM_CYSMICON) + 1, bounds.right, bounds.bottom);
        // One pass will do here: without a fill onHighlight is the row's own colour, and with
        // whole rows the highlight lies under all of the line.
        if (!filled || whole) {
            ::SetTextColor(dc, onHighlight);
            ::DrawTextA(dc, extra, -1, &second, DT_LEFT | DT_NOPREFIX);
        } else {
            // The second line can run past a highlight that ends in the
            // first column: each part in the colour of what lies under it.
            int saved = ::SaveDC(dc);
            ::IntersectClipRect(dc, highlight.left, highlight.top, highlight.right, highlight.bottom);
            ::SetTextColor(dc, onHighlight);
            ::DrawTextA(dc, extra, -1, &second, DT_LEFT | DT_NOPREFIX);
            ::RestoreDC(dc, saved);
            // The second pass draws the same text at the same place with the highlight cut out of
            // the clip region. RestoreDC before it undid the first pass's clipping, which would
            // otherwise leave nothing to draw.
            saved = ::SaveDC(dc);
            ::ExcludeClipRect(dc, highlight.left, highlight.top, highlight.right, highlight.bottom);
            ::SetTextColor(dc, rowText);
            ::DrawTextA(dc, extra, -1, &second, DT_LEFT | DT_NOPREFIX);
            ::RestoreDC(dc, saved);
        }
    }
    if ((state & LVIS_FOCUSED) && focus)
        ::DrawFocusRect(dc, &highlight);
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
    if (oldFont)
        ::SelectObject(dc, oldFont);
}
