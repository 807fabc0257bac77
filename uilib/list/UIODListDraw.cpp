// Drawing: whole rows of an owner-drawn list (LVS_OWNERDRAWFIXED) with their
// images, colours, fonts and second line, and the cell colours, fonts and
// cell controls of a list the system draws (custom draw).
#include "list/UIODListCtrl.h"

namespace {
// A colour the list was given, or the system's where the list keeps its
// default or has none (it is asked each time: the list is the one owner).
COLORREF OrSystem(COLORREF cr, int sysColor)
{
    return cr == CLR_DEFAULT || cr == CLR_NONE ? ::GetSysColor(sysColor) : cr;
}
}  // namespace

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

BOOL CUIODListCtrl::OnSubItemPrePaint(NMLVCUSTOMDRAW* pCD, LRESULT* pResult)
{
    *pResult = CDRF_DODEFAULT;
    auto* data = reinterpret_cast<CUIListCtrlData*>(pCD->nmcd.lItemlParam);
    if (!data)
        return TRUE;
    const int col = pCD->iSubItem;
    pCD->clrText = data->GetTextColor(col);
    pCD->clrTextBk = data->GetBkColor(col);
    if (data->HasFonts(col)) {
        m_hSavedFont = static_cast<HFONT>(::SelectObject(pCD->nmcd.hdc, data->GetFont(col)->GetSafeHandle()));
        *pResult = CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    }
    if (CUIODColumnCtrl* ctrl = data->GetColumnCtrl(col)) {
        CRect label;
        GetSubItemRect(static_cast<int>(pCD->nmcd.dwItemSpec), col, LVIR_LABEL, label);
        CDC* dc = CDC::FromHandle(pCD->nmcd.hdc);
        const BOOL selected = (GetItemState(static_cast<int>(pCD->nmcd.dwItemSpec), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        ctrl->Draw(dc, pCD->nmcd.rc.left, label.top, pCD->nmcd.rc.right, label.bottom, selected);
        *pResult = CDRF_SKIPDEFAULT;
    }
    return TRUE;
}

BOOL CUIODListCtrl::OnSubItemPostPaint(NMLVCUSTOMDRAW* pCD, LRESULT* pResult)
{
    if (m_hSavedFont) {
        ::SelectObject(pCD->nmcd.hdc, m_hSavedFont);
        m_hSavedFont = nullptr;
    }
    *pResult = 0;
    return TRUE;
}

void CUIODListCtrl::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    mis->itemHeight = static_cast<UINT>(3 * ::GetSystemMetrics(SM_CYSMICON) + 3);
}

CString CUIODListCtrl::ShortenText(HDC dc, const CString& text, int width, int margin)
{
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    if (size.cx + margin <= width)
        return text;
    SIZE dots{};
    ::GetTextExtentPoint32A(dc, "...", 3, &dots);
    int n = text.GetLength();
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
    if (stateImage >= 0 && stateList)
        ImageList_Draw(stateList, stateImage, dc, bounds.left, bounds.top, ILD_TRANSPARENT);
    HIMAGELIST small = ListView_GetImageList(hList, LVSIL_SMALL);
    if (!small || bounds.Width() <= 1)
        return;
    LVITEMA lvi = {};
    lvi.mask = LVIF_IMAGE;
    lvi.iItem = nItem;
    if (!::SendMessageA(hList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&lvi)) || lvi.iImage < 0)
        return;
    RECT icon = {LVIR_ICON, 0, 0, 0};
    ::SendMessageA(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&icon));
    // A cut item fades into the background, a selected row into the highlight.
    UINT style = ILD_TRANSPARENT;
    COLORREF blend = CLR_NONE;
    if (state & LVIS_CUT) {
        style = ILD_BLEND50;
        blend = background;
    } else if (selected) {
        style = ILD_BLEND50;
        blend = ::GetSysColor(COLOR_HIGHLIGHT);
    }
    ImageList_DrawEx(small, lvi.iImage, dc, icon.left, icon.top, 16, 16, background, blend,
                     style | (state & LVIS_OVERLAYMASK));
}

void CUIODListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const int item = static_cast<int>(dis->itemID);
    if (item < 0)
        return;
    HDC dc = dis->hDC;
    const UINT state = GetItemState(item, static_cast<UINT>(-1));
    const bool focus = ::GetFocus() == GetSafeHwnd();
    const bool selected = ((focus || (GetStyle() & LVS_SHOWSELALWAYS)) && (state & LVIS_SELECTED)) ||
                          (state & LVIS_DROPHILITED);
    CUIListCtrlData* data = GetListCtrlData(item);
    CRect bounds, label;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    GetItemRect(item, &label, LVIR_LABEL);
    CRect highlight(label.left, bounds.top, bounds.right, bounds.bottom);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = nullptr;
    if (data && data->HasFonts(-1))
        oldFont = ::SelectObject(dc, data->GetFont(0)->GetSafeHandle());
    COLORREF text = data ? data->GetTextColor(0) : OrSystem(ListView_GetTextColor(m_hWnd), COLOR_WINDOWTEXT);
    if (selected && focus) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        ::FillRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    } else {
        const COLORREF back = data ? data->GetBkColor(0) : OrSystem(ListView_GetTextBkColor(m_hWnd), COLOR_WINDOW);
        HBRUSH brush = ::CreateSolidBrush(back);
        ::FillRect(dc, &highlight, brush);
        ::DeleteObject(brush);
        if (selected)
            ::FrameRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    const COLORREF oldText = ::SetTextColor(dc, text);
    DrawRowImages(GetSafeHwnd(), dc, item, state, selected, bounds, OrSystem(ListView_GetBkColor(m_hWnd), COLOR_WINDOW));
    // Column 0 at the label, the others each over its width.
    label.right -= GetStateImageOffset();
    CString cell = GetItemText(item, 0);
    CRect rc(label.left + 2, bounds.top, label.right - 2, label.bottom);
    CString shown = ShortenText(dc, cell, label.Width(), 4);
    ::DrawTextA(dc, shown, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    int left = label.right;
    const int columns = GetColumnCount();
    for (int col = 1; col < columns; col++) {
        const int width = GetColumnWidth(col);
        cell = GetItemText(item, col);
        if (!cell.IsEmpty()) {
            LVCOLUMNA lvc = {};
            lvc.mask = LVCF_FMT;
            GetColumn(col, &lvc);
            shown = ShortenText(dc, cell, width, 12);
            UINT align = DT_LEFT;
            if (shown == cell && (lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
                align = DT_RIGHT;
            else if (shown == cell && (lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
                align = DT_CENTER;
            CRect cellRect(left + 6, bounds.top, left + width - 6, label.bottom);
            ::DrawTextA(dc, shown, -1, &cellRect, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
        }
        left += width;
    }
    if (CUIStrListCtrlData* str = GetStrListCtrlData(item)) {
        if (!str->GetExtraText().IsEmpty()) {
            CRect second(label.left + 2, bounds.top + ::GetSystemMetrics(SM_CYSMICON) + 1, bounds.right, bounds.bottom);
            ::DrawTextA(dc, str->GetExtraText(), -1, &second, DT_LEFT | DT_NOPREFIX);
        }
    }
    if ((state & LVIS_FOCUSED) && focus)
        ::DrawFocusRect(dc, &highlight);
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
    if (oldFont)
        ::SelectObject(dc, oldFont);
}
