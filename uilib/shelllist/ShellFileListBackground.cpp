// The rows over a tiled background bitmap: the list draws them itself
// (owner-drawn, one line high), with the palette the bitmap needs.
#include "shelllist/ShellFileListCtrl.h"

// A row is as high as the taller of the list's font and the small icon, plus two pixels: a
// 13-pixel font beside a 16-pixel icon gives 18.
void CShellFileListCtrl::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    HDC dc = ::GetDC(m_hWnd);
    // WM_GETFONT answers null while no font has been set; the stock GUI font is then measured in
    // its place.
    HGDIOBJ font = m_hWnd ? reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    const int icon = ::GetSystemMetrics(SM_CYSMICON);
    mis->itemHeight = static_cast<UINT>((tm.tmHeight > icon ? tm.tmHeight : icon) + 2);
}

// ---------------------------------------------------------------------------
// Background bitmap

int CShellFileListCtrl::SetBackgroundBitmap(HBITMAP hBitmap)
{
    // The previous bitmap and palette go first, since Attach needs an empty object. After Attach
    // the list owns hBitmap: the caller must not delete it, and the next call here does.
    m_bitmap.DeleteObject();
    m_palette.DeleteObject();
    m_nBitmapWidth = m_nBitmapHeight = 0;
    if (!hBitmap) {
        // Without a bitmap the control draws its rows itself again.
        if (GetSafeHwnd())
            ModifyStyle(LVS_OWNERDRAWFIXED, 0);
        Invalidate();
        return 0;
    }
    if (GetSafeHwnd())
        ModifyStyle(0, LVS_OWNERDRAWFIXED);
    m_bitmap.Attach(hBitmap);
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof bm, &bm);
    m_nBitmapWidth = bm.bmWidth;
    m_nBitmapHeight = bm.bmHeight;

    DIBSECTION ds = {};
    int colours = 0;
    // Only a DIB section fills the whole structure; for another bitmap colours stays 0. With
    // biClrUsed at 0 the depth decides: 4 bits give 16 colours, 8 bits give 256, and 24 bits give
    // 0, which leads to the halftone palette below.
    if (::GetObjectA(hBitmap, sizeof ds, &ds) == sizeof ds)
        colours = ds.dsBmih.biClrUsed ? static_cast<int>(ds.dsBmih.biClrUsed)
                                      : (ds.dsBmih.biBitCount <= 8 ? 1 << ds.dsBmih.biBitCount : 0);
    if (colours > 0 && colours <= 256) {
        RGBQUAD table[256];
        HDC mem = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(mem, hBitmap);
        // The table is read through a DC that has the bitmap selected. The returned count replaces
        // the expected one, so only entries really read reach the palette; at 0 none is created.
        colours = static_cast<int>(::GetDIBColorTable(mem, 0, static_cast<UINT>(colours), table));
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(colours);
        for (int i = 0; i < colours; i++)
            lp->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
        if (colours > 0)
            m_palette.CreatePalette(lp);
    } else {
        HDC screen = ::GetDC(nullptr);
        m_palette.CreateHalftonePalette(screen);
        ::ReleaseDC(nullptr, screen);
    }
    Invalidate();
    return 1;
}

namespace {

// Covers the area with copies on a grid anchored at origin, so separate calls with the same origin
// join without a seam. The outer tiles may reach past the area: a caller that minds must set a
// clip region first.
void TileBitmap(HDC dc, HBITMAP bitmap, int width, int height, const CRect& area, CPoint origin)
{
    // A zero size would divide by zero below and never advance the loops.
    if (width <= 0 || height <= 0)
        return;
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    // Finds the grid line at or before the area's edge. Division rounds towards zero, so an origin
    // to the right of the area lands too far in: origin 30, width 100 and left 0 give 30, which
    // the check below moves back to -70.
    int startX = origin.x + ((area.left - origin.x) / width) * width;
    int startY = origin.y + ((area.top - origin.y) / height) * height;
    if (startX > area.left)
        startX -= width;
    if (startY > area.top)
        startY -= height;
    for (int y = startY; y < area.bottom; y += height)
        for (int x = startX; x < area.right; x += width)
            ::BitBlt(dc, x, y, width, height, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

}  // namespace

BOOL CShellFileListCtrl::OnEraseBkgnd(CDC* pDC)
{
    // With no bitmap the control erases as usual; otherwise TRUE tells Windows that the background
    // is already painted.
    if (!m_bitmap.GetSafeHandle())
        return static_cast<BOOL>(Default());
    HDC dc = pDC->GetSafeHdc();
    HPALETTE oldPal = nullptr;
    if (m_palette.GetSafeHandle() && (::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        oldPal = ::SelectPalette(dc, static_cast<HPALETTE>(m_palette.GetSafeHandle()), FALSE);
        ::RealizePalette(dc);
    }
    CRect client;
    GetClientRect(&client);
    TileBitmap(dc, static_cast<HBITMAP>(m_bitmap.GetSafeHandle()), m_nBitmapWidth, m_nBitmapHeight, client,
               CPoint(0, 0));
    if (oldPal)
        ::SelectPalette(dc, oldPal, FALSE);
    return TRUE;
}

// Paints a row in layers, each over the last: the bitmap's band, the highlight, the icons and
// name, the other columns, then the focus frame.
void CShellFileListCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!m_bitmap.GetSafeHandle()) {
        CUIODListCtrl::DrawItem(dis);
        return;
    }
    const int item = static_cast<int>(dis->itemID);
    // An item ID of -1 stands for no row, as in an empty list.
    if (item < 0)
        return;
    HDC dc = dis->hDC;
    const UINT state = GetItemState(item, static_cast<UINT>(-1));
    const bool focus = ::GetFocus() == GetSafeHwnd();
    // A drop target is lit whatever has the focus; a selected row only while the list has it or
    // its style keeps the selection shown.
    const bool highlighted =
        (state & LVIS_DROPHILITED) || ((state & LVIS_SELECTED) && (focus || (GetStyle() & LVS_SHOWSELALWAYS)));
    SIZE blank = {};
    ::GetTextExtentPoint32A(dc, " ", 1, &blank);
    const int margin = blank.cx * 2;

    CRect bounds, label, client;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    GetItemRect(item, &label, LVIR_LABEL);
    GetClientRect(&client);
    // The name as the item has it, drawn wide: the ANSI text loses what the
    // code page cannot hold.
    const std::wstring name = GetItemTextWide(item, 0);
    // Across the row or on the name, as the list's whole-row bit says and as
    // the rows without a background show it.
    const bool whole = GetFullRowSel() != FALSE;
    CRect highlight = label;
    if (whole) {
        highlight.right = bounds.right;
    } else {
        SIZE extent = {};
        ::GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &extent);
        // The highlight shrinks to the name but never grows past the label: a name of 80 with a
        // margin of 8 in a label of 200 lights 88.
        if (extent.cx + margin < highlight.Width())
            highlight.right = highlight.left + extent.cx + margin;
    }

    // The band of the row shows the bitmap as the background does.
    CRect band(bounds.left, bounds.top, client.right, bounds.bottom);
    // The last row also paints the space below it down to the window's edge.
    if (item == GetItemCount() - 1)
        band.bottom = client.bottom;
    // The grid hangs on the first row's corner, which moves out of view as the list scrolls, so
    // the picture moves with the rows.
    CRect first;
    GetItemRect(0, &first, LVIR_BOUNDS);
    HPALETTE oldPal = nullptr;
    if (m_palette.GetSafeHandle() && (::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
        oldPal = ::SelectPalette(dc, static_cast<HPALETTE>(m_palette.GetSafeHandle()), FALSE);
        ::RealizePalette(dc);
    }
    int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
    TileBitmap(dc, static_cast<HBITMAP>(m_bitmap.GetSafeHandle()), m_nBitmapWidth, m_nBitmapHeight, band,
               CPoint(first.left, first.top));
    ::RestoreDC(dc, saved);

    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldText;
    if (highlighted) {
        ::FillRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
        oldText = ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        CUIListCtrlData* data = GetListCtrlData(item);
        oldText = ::SetTextColor(dc, data ? data->GetTextColor(0) : ::GetSysColor(COLOR_WINDOWTEXT));
    }

    // Icons and the first column's label, clipped to the first column.
    saved = ::SaveDC(dc);
    // The name is drawn with DT_NOCLIP, so this region is what keeps it and the icons out of the
    // second column.
    CRect col0(bounds.left, bounds.top, bounds.left + GetColumnWidth(0), bounds.bottom);
    ::IntersectClipRect(dc, col0.left, col0.top, col0.right, col0.bottom);
    CRect icon;
    GetItemRect(item, &icon, LVIR_ICON);
    if (HIMAGELIST states = ListView_GetImageList(GetSafeHwnd(), LVSIL_STATE)) {
        // The state image is stored from one, with zero for none: state bits of 0x2000 give 2, so
        // image 1 is drawn.
        const int stateImage = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1;
        if (stateImage >= 0)
            ImageList_Draw(states, stateImage, dc, bounds.left, bounds.top, ILD_TRANSPARENT);
    }
    LVITEMA lvi = {};
    lvi.mask = LVIF_IMAGE | LVIF_STATE;
    lvi.iItem = item;
    lvi.stateMask = LVIS_OVERLAYMASK;
    GetItem(&lvi);
    if (HIMAGELIST smalls = ListView_GetImageList(GetSafeHwnd(), LVSIL_SMALL)) {
        // The overlay index sits in the same bits of the item state and of the draw style, so it
        // passes over unshifted.
        UINT style = ILD_TRANSPARENT | (lvi.state & LVIS_OVERLAYMASK);
        if (highlighted)
            style |= ILD_BLEND50;
        ImageList_Draw(smalls, lvi.iImage, dc, icon.left, icon.top, style);
    }
    CRect text(label.left + margin / 2, label.top, label.right - margin, label.bottom);
    ::DrawTextW(dc, name.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP);
    ::RestoreDC(dc, saved);

    // A highlight on the name alone leaves the other columns on the bitmap, where highlighted text
    // colour would not suit.
    if (highlighted && !whole)
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    const int columns = GetColumnCount();
    int left = bounds.left + GetColumnWidth(0);
    for (int col = 1; col < columns; col++) {
        const int width = GetColumnWidth(col);
        LVCOLUMNA lvc = {};
        lvc.mask = LVCF_FMT;
        GetColumn(col, &lvc);
        UINT align = DT_LEFT;
        if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
            align = DT_RIGHT;
        else if ((lvc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
            align = DT_CENTER;
        // With the first column 200 wide, the second 80 and a margin of 8, the second cell's text
        // runs from 208 to 272.
        CRect cell(left + margin, bounds.top, left + width - margin, bounds.bottom);
        CString cellText = GetItemText(item, col);
        ::DrawTextA(dc, cellText, -1, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        left += width;
    }
    if ((state & LVIS_FOCUSED) && focus)
        ::DrawFocusRect(dc, &highlight);
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
    if (oldPal)
        ::SelectPalette(dc, oldPal, FALSE);
}

BOOL CShellFileListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // The header may send either the ANSI or the wide code, so both are matched. The base class
    // still gets the message afterwards.
    if (m_bitmap.GetSafeHandle() && hdr && (hdr->code == HDN_ITEMCHANGINGA || hdr->code == HDN_ITEMCHANGINGW)) {
        // The columns right of the pointer move: their tiles must be drawn again.
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        CRect client;
        GetClientRect(&client);
        client.left = pt.x;
        InvalidateRect(&client);
    }
    return CUIODListCtrl::OnNotify(wParam, lParam, pResult);
}

BOOL CShellFileListCtrl::OnQueryNewPalette()
{
    if (!m_palette.GetSafeHandle())
        return FALSE;
    HDC dc = ::GetDC(GetSafeHwnd());
    HPALETTE old = ::SelectPalette(dc, static_cast<HPALETTE>(m_palette.GetSafeHandle()), FALSE);
    // RealizePalette returns how many entries were mapped anew; only then do the colours on screen
    // need a repaint.
    const UINT changed = ::RealizePalette(dc);
    ::SelectPalette(dc, old, FALSE);
    ::ReleaseDC(GetSafeHwnd(), dc);
    if (changed)
        Invalidate();
    return TRUE;
}

void CShellFileListCtrl::OnPaletteChanged(CWnd* pFocusWnd)
{
    // The list's own realizing sends this message too; answering it would start the exchange over
    // again.
    if (pFocusWnd != this)
        OnQueryNewPalette();
}
