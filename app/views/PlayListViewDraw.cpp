// CPlayListView's look: rows drawn over the optional tiled picture, the
// palette, the in-place editing of the Burning list's Title and Artist cells
// (the CD-TEXT), and the row drag.
#include "views/PlayListView.h"

#include <vector>

// Paints the list's rows over an optional tiled picture, and handles cell editing and row dragging
// with the mouse. Setting a picture stores its bitmap, size and palette; erasing and row drawing
// then tile from these, realizing the palette first. Editing runs from the begin handler, which
// picks a cell and subclasses the list's editor, to the end handler, which releases it and stores
// the text. A drag likewise runs from begin through mouse moves to button up, sharing the drag
// image, the dragged index and a flag; the drop moves the row, renumbers and syncs the player.
BEGIN_MESSAGE_MAP(CPlayListCellEdit, CEdit)
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

void CPlayListCellEdit::OnWindowPosChanging(WINDOWPOS* pos)
{
    // The list proposes a position over column 0; overwriting it in the structure before default
    // handling makes the editor stay on the edited cell. The size is left as proposed.
    pos->x = m_x;
    pos->y = m_y;
    // Default() handles the current message with its original parameters, whose pointer is this
    // same structure, so it sees the changed position.
    Default();
}

namespace {

// A memory DC holding a bitmap for the time of one paint.
class BitmapDC {
public:
    BitmapDC(HDC screen, HBITMAP bitmap) : dc_(::CreateCompatibleDC(screen))
    {
        old_ = ::SelectObject(dc_, bitmap);
    }
    // The old bitmap goes back in before the DC is deleted, because a bitmap can be selected into
    // one DC at a time and cannot be deleted while selected. The caller keeps ownership of the
    // bitmap.
    ~BitmapDC()
    {
        ::SelectObject(dc_, old_);
        ::DeleteDC(dc_);
    }
    HDC get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace

// Replaces picture and palette together, so the palette always belongs to the bitmap held. The
// previous bitmap is deleted first, therefore the handle passed in must not be the one already
// attached. Works before the window exists: repainting is requested only when there is one.
int CPlayListView::SetBackgroundBitmap(HBITMAP bitmap)
{
    m_bitmap.DeleteObject();
    m_palette.DeleteObject();
    m_cxBitmap = m_cyBitmap = 0;
    if (!bitmap) {
        if (m_hWnd)
            Invalidate(TRUE);
        return 0;
    }
    m_bitmap.Attach(bitmap);
    DIBSECTION dib = {};
    BITMAP info = {};
    int colours = 0;
    // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
    // smaller size and the plain BITMAP is read instead.
    if (::GetObjectA(bitmap, sizeof dib, &dib) == sizeof dib) {
        info = dib.dsBm;
        // A biClrUsed of 0 means the full count for the depth: 8 bits give 1 << 8 = 256 colours, 4
        // bits give 16. Depths above 8 bits count as 1 << 24, which leads to the halftone palette
        // below.
        colours = dib.dsBmih.biClrUsed ? static_cast<int>(dib.dsBmih.biClrUsed)
                                       : (dib.dsBmih.biBitCount <= 8 ? 1 << dib.dsBmih.biBitCount : 1 << 24);
    } else {
        ::GetObjectA(bitmap, sizeof info, &info);
        colours = info.bmBitsPixel <= 8 ? 1 << info.bmBitsPixel : 1 << 24;
    }
    m_cxBitmap = info.bmWidth;
    m_cyBitmap = info.bmHeight;
    HDC screen = ::GetDC(nullptr);
    if (colours <= 256) {
        // The picture's own colours make the palette.
        std::vector<RGBQUAD> table(static_cast<size_t>(colours));
        {
            // The inner block ends the selection as soon as the table is read, leaving the bitmap
            // free for TileBackground to select.
            BitmapDC memory(screen, bitmap);
            // The count becomes what was really read. It is 0 when the bitmap has no colour table,
            // and then no palette is created.
            colours = static_cast<int>(::GetDIBColorTable(memory.get(), 0, static_cast<UINT>(colours), table.data()));
        }
        // LOGPALETTE is a variable-length structure that already contains one entry, so this
        // buffer has room for one more than needed. The minimum of 1 keeps the size valid for an
        // empty table.
        std::vector<char> bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(colours > 0 ? colours : 1));
        auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
        palette->palVersion = 0x300;
        palette->palNumEntries = static_cast<WORD>(colours);
        for (int i = 0; i < colours; ++i) {
            palette->palPalEntry[i].peRed = table[i].rgbRed;
            palette->palPalEntry[i].peGreen = table[i].rgbGreen;
            palette->palPalEntry[i].peBlue = table[i].rgbBlue;
            palette->palPalEntry[i].peFlags = 0;
        }
        if (colours > 0)
            m_palette.CreatePalette(palette);
    } else {
        m_palette.CreateHalftonePalette(screen);
    }
    ::ReleaseDC(nullptr, screen);
    if (m_hWnd)
        Invalidate(TRUE);
    return 1;
}

// Does nothing without a palette or on a device that is not palette based. The old palette is not
// put back here; DrawItem relies on its RestoreDC for that.
void CPlayListView::RealizePalette(CDC* dc)
{
    if (m_palette.GetSafeHandle() && (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE)) {
        ::SelectPalette(dc->GetSafeHdc(), static_cast<HPALETTE>(m_palette.GetSafeHandle()), FALSE);
        dc->RealizePalette();
    }
}

// Fills the area with whole tiles aligned to origin. Tiles may begin before the area and run past
// its right and bottom edges, so a caller that must not paint outside it has to set a clip, as
// DrawItem does.
void CPlayListView::TileBackground(CDC* dc, const CRect& area, CPoint origin)
{
    // Also keeps the modulo below from dividing by zero and the loops from standing still.
    if (m_cxBitmap <= 0 || m_cyBitmap <= 0)
        return;
    BitmapDC memory(dc->GetSafeHdc(), static_cast<HBITMAP>(m_bitmap.GetSafeHandle()));
    // The first tile at or before the area's corner, on the grid from origin.
    auto start = [](int from, int origin, int size) {
        // With from 50, origin -30 and size 64, the offset is 80 % 64 = 16 and the tile starts at
        // 34. With from 0 and origin 20, -20 % 64 stays -20 in C++, so adding 64 gives 44 and a
        // start of -44, which is 20 - 64.
        int offset = (from - origin) % size;
        if (offset < 0)
            offset += size;
        return from - offset;
    };
    for (int y = start(area.top, origin.y, m_cyBitmap); y < area.bottom; y += m_cyBitmap)
        for (int x = start(area.left, origin.x, m_cxBitmap); x < area.right; x += m_cxBitmap)
            ::BitBlt(dc->GetSafeHdc(), x, y, m_cxBitmap, m_cyBitmap, memory.get(), 0, 0, SRCCOPY);
}

BOOL CPlayListView::OnEraseBkgnd(CDC* pDC)
{
    // Without a picture the base class erases. With one, the tiles cover the whole client area,
    // and TRUE tells Windows that nothing is left to erase.
    if (!m_bitmap.GetSafeHandle())
        return CListViewEx::OnEraseBkgnd(pDC);
    RealizePalette(pDC);
    CRect client;
    GetClientRect(&client);
    TileBackground(pDC, client, CPoint(0, 0));
    return TRUE;
}

BOOL CPlayListView::OnQueryNewPalette()
{
    if (!m_palette.GetSafeHandle())
        return CListViewEx::OnQueryNewPalette();
    CClientDC dc(this);
    if (!(dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE))
        return CListViewEx::OnQueryNewPalette();
    ::SelectPalette(dc.GetSafeHdc(), static_cast<HPALETTE>(m_palette.GetSafeHandle()), FALSE);
    // The number of entries whose mapping changed; the pixels on screen need repainting only when
    // it is not 0. It is also the answer to the message.
    UINT changed = dc.RealizePalette();
    if (changed)
        Invalidate(TRUE);
    return static_cast<BOOL>(changed);
}

void CPlayListView::OnPaletteChanged(CWnd* pFocusWnd)
{
    CListViewEx::OnPaletteChanged(pFocusWnd);
    // When this window caused the change, realizing again would answer its own notification and
    // could start another round.
    if (pFocusWnd != this)
        OnQueryNewPalette();
}

BOOL CPlayListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    // A column being resized: the tiles right of the pointer follow.
    if ((header->code == HDN_ITEMCHANGINGA || header->code == HDN_ITEMCHANGINGW) && m_bitmap.GetSafeHandle()) {
        CPoint pointer;
        ::GetCursorPos(&pointer);
        ScreenToClient(&pointer);
        CRect client;
        GetClientRect(&client);
        // GetCursorPos reports screen coordinates, hence the conversion above. Everything left of
        // the pointer keeps its pixels, which limits flicker during the resize.
        client.left = pointer.x;
        InvalidateRect(&client, TRUE);
    }
    return CListViewEx::OnNotify(wParam, lParam, pResult);
}

// Draws one row in layers: picture, highlight or window colour, column 0 with its images, the
// other columns, then the focus frame. Each layer covers the one before, so the order matters.
// SaveDC and RestoreDC bracket the work, so the clip, colours and palette set here do not leak to
// the caller.
void CPlayListView::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CListCtrl& list = List();
    const int item = static_cast<int>(dis->itemID);
    // An item ID of -1 comes as a negative number and means there is no row to draw. Returning
    // before SaveDC keeps the saves and restores paired.
    if (item < 0)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int saved = dc->SaveDC();
    LVITEMA row = {};
    row.mask = LVIF_IMAGE | LVIF_STATE;
    row.iItem = item;
    // The mask has to include the overlay and state image bits as well as selected and focused,
    // since all of them are read below.
    row.stateMask = 0xFFFF;
    list.GetItem(&row);
    const bool focus = ::GetFocus() == m_hWnd;
    // A drop target is highlighted regardless of focus; a selected row only while the list has the
    // focus or its style keeps the selection visible.
    const bool highlighted =
        (row.state & LVIS_DROPHILITED) || ((row.state & LVIS_SELECTED) && (focus || (GetStyle() & LVS_SHOWSELALWAYS)));

    CRect bounds, label, icon;
    list.GetItemRect(item, &bounds, LVIR_BOUNDS);
    list.GetItemRect(item, &label, LVIR_LABEL);
    list.GetItemRect(item, &icon, LVIR_ICON);
    // Starts at the label, so the state and type images to its left stay on the plain background.
    CRect highlight(label.left, bounds.top, bounds.right, bounds.bottom);
    CRect client;
    GetClientRect(&client);

    if (m_bitmap.GetSafeHandle()) {
        CRect area(bounds.left, bounds.top, client.right, bounds.bottom);
        // The last row also paints the space below it, so the picture continues there on the same
        // grid as the rows.
        if (item == list.GetItemCount() - 1)
            area.bottom = client.bottom;
        dc->IntersectClipRect(&area);
        RealizePalette(dc);
        // Tiles laid from row 0's corner move with the rows.
        CRect first;
        list.GetItemRect(0, &first, LVIR_BOUNDS);
        TileBackground(dc, area, first.TopLeft());
        dc->SelectClipRgn(nullptr);
    }
    if (highlighted) {
        ::SetTextColor(dis->hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        ::SetBkColor(dis->hDC, ::GetSysColor(COLOR_HIGHLIGHT));
        ::FillRect(dis->hDC, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    } else {
        ::SetTextColor(dis->hDC, m_clrText);
        // Over a picture the unselected row is not filled, as that would hide the tiles just
        // drawn.
        if (!m_bitmap.GetSafeHandle())
            ::FillRect(dis->hDC, &highlight, ::GetSysColorBrush(COLOR_WINDOW));
    }
    ::SetBkMode(dis->hDC, TRANSPARENT);

    // Column 0: the playing mark, the type image and the number.
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH;
    list.GetColumn(0, &column);
    CRect first(bounds.left, bounds.top, bounds.left + column.cx, bounds.bottom);
    dc->IntersectClipRect(&first);
    // The state image index sits in bits 12 to 15 and counts from 1, with 0 for none. A state of
    // 0x2000 gives 2, which draws image 1 of the list.
    UINT stateImage = (row.state & LVIS_STATEIMAGEMASK) >> 12;
    if (stateImage && m_stateImages.GetSafeHandle())
        ImageList_Draw(static_cast<HIMAGELIST>(m_stateImages.GetSafeHandle()), static_cast<int>(stateImage) - 1,
                       dis->hDC, bounds.left, bounds.top, ILD_TRANSPARENT);
    HIMAGELIST small = reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
    if (small)
        ImageList_Draw(small, row.iImage, dis->hDC, icon.left, icon.top,
                       ILD_TRANSPARENT | (row.state & LVIS_OVERLAYMASK) | (highlighted ? ILD_BLEND50 : 0));
    SIZE blank = {};
    ::GetTextExtentPoint32A(dis->hDC, " ", 1, &blank);
    const int offset = blank.cx * 2;
    CString text = list.GetItemText(item, 0);
    CRect cell(label.left + offset / 2, label.top, label.right - offset, label.bottom);
    ::DrawTextA(dis->hDC, text, -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS);
    dc->SelectClipRgn(nullptr);

    CRect rest = bounds;
    if (rest.right < highlight.right)
        rest.right = highlight.right;
    dc->IntersectClipRect(&rest);
    // Column 0's label ends where column 1 begins, so the remaining cells are placed by adding up
    // column widths from here. The loop ends when GetColumn fails past the last column.
    int left = label.right;
    for (int i = 1; list.GetColumn(i, &column); ++i) {
        text = list.GetItemText(item, i);
        if (!text.IsEmpty()) {
            UINT align = DT_LEFT;
            if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
                align = DT_RIGHT;
            else if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
                align = DT_CENTER;
            // The margin is taken from both sides: with left 100, width 80 and offset 6 the text
            // gets 106 to 174.
            CRect box(left + offset, bounds.top, left + column.cx - offset, bounds.bottom);
            const UINT format = align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            // The path is drawn as wide text from ShownPath; the row's own text only decides
            // whether the cell is drawn at all.
            if (i == kColPath)
                ::DrawTextW(dis->hDC, ShownPath(item).c_str(), -1, &box, format);
            else
                ::DrawTextA(dis->hDC, text, -1, &box, format);
        }
        // Advances for empty cells too, otherwise later columns would shift left.
        left += column.cx;
    }
    if ((row.state & LVIS_FOCUSED) && focus)
        ::DrawFocusRect(dis->hDC, &highlight);
    dc->RestoreDC(saved);
}

// Reads the current style, sets or clears just the given bits and writes it all back, so other
// extended styles survive. m_bGridLines follows only when the grid line bit is among them.
void CPlayListView::SetExtendedStyle(DWORD bits, BOOL on)
{
    DWORD style = static_cast<DWORD>(List().SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
    style = on ? style | bits : style & ~bits;
    List().SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style);
    if (bits & LVS_EX_GRIDLINES)
        m_bGridLines = on;
}

// Gives the control the small image list it already has; no list is created or destroyed.
void CPlayListView::RefreshImageList()
{
    CListCtrl& list = List();
    LPARAM small = list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL);
    list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, small);
}

// ---- the Burning list's cells

void CPlayListView::OnEditCdText()
{
    int row = FirstSelected();
    // Starting the edit makes the list send the notification that OnBeginLabelEdit handles, and
    // the column is chosen there from the mouse position.
    if (m_nKind == kBurningList && row >= 0)
        List().EditLabel(row);
}

void CPlayListView::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_nKind != kBurningList)
        return;
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
    CListCtrl& list = List();
    int row = info->item.iItem;
    m_nEditColumn = -1;
    CPoint pointer;
    ::GetCursorPos(&pointer);
    // The notification names only the row, so the column is found by testing the pointer against
    // each cell's rectangle.
    ScreenToClient(&pointer);
    CRect label;
    list.GetItemRect(row, &label, LVIR_LABEL);
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    int left = label.right;
    CRect cells[kColumns];
    for (int i = 1; i < kColumns && list.GetColumn(i, &column); ++i) {
        cells[i] = CRect(left, label.top, left + column.cx, label.bottom);
        if (cells[i].PtInRect(pointer))
            m_nEditColumn = i;
        left += column.cx;
    }
    // Only Title and Artist can be edited. A pointer over another column, or outside the row when
    // the edit came from a command, falls back to Title.
    if (m_nEditColumn != kColTitle && m_nEditColumn != kColArtist)
        m_nEditColumn = kColTitle;
    HWND editor = reinterpret_cast<HWND>(list.SendMessage(LVM_GETEDITCONTROL));
    if (!editor)
        return;
    // A CWnd can be attached to one window at a time, so an editor still held must be released
    // before the new one is subclassed.
    if (m_cellEdit.GetSafeHwnd())
        m_cellEdit.UnsubclassWindow();
    // Set before subclassing, because the position handler uses these values as soon as the
    // editor's messages reach it.
    m_cellEdit.m_x = cells[m_nEditColumn].left;
    m_cellEdit.m_y = cells[m_nEditColumn].top - 1;
    m_cellEdit.SubclassWindow(editor);
    // The list opened the editor with column 0's text; this swaps in the text of the cell being
    // edited.
    m_cellEdit.SetWindowText(list.GetItemText(row, m_nEditColumn));
}

void CPlayListView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    // Column 0 keeps its number whatever was typed.
    *pResult = 0;
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
    int column = m_nEditColumn;
    // The editor goes back to the list whatever the outcome: an edit left
    // attached makes the next one fail.
    m_nEditColumn = -1;
    if (m_cellEdit.GetSafeHwnd())
        m_cellEdit.UnsubclassWindow();
    // The text is null when the edit was cancelled. An empty text is treated the same way, so a
    // cell cannot be cleared by editing.
    if (column < 0 || !info->item.pszText || !*info->item.pszText)
        return;
    CListCtrl& list = List();
    list.SetItemText(info->item.iItem, column, info->item.pszText);
    list.SetItemState(info->item.iItem, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

// ---- the row drag

int CPlayListView::DropRowAt(CPoint client)
{
    LVHITTESTINFO hit = {};
    hit.pt = CPoint(0, client.y + 10);
    int row = static_cast<int>(List().SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row < 0) {
        // Beside the rows' text: the row of that height still counts.
        hit.pt.x = 10;
        row = static_cast<int>(List().SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    }
    return row < 0 ? List().GetItemCount() : row;
}

void CPlayListView::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    m_nDragIndex = info->iItem;
    POINT origin = {8, 8};
    // The image list made by this message belongs to the caller; OnLButtonUp destroys it. It may
    // be null, in which case the drag goes on without a picture.
    m_hDragImage = reinterpret_cast<HIMAGELIST>(
        List().SendMessage(LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(m_nDragIndex), reinterpret_cast<LPARAM>(&origin)));
    if (m_hDragImage) {
        ImageList_BeginDrag(m_hDragImage, 0, 8, 8);
        CPoint at = info->ptAction;
        // The image is dragged over the desktop window, so its positions are screen coordinates.
        ClientToScreen(&at);
        ImageList_DragEnter(::GetDesktopWindow(), at.x, at.y);
    }
    m_bDragging = TRUE;
    m_nDropIndex = -1;
    m_pDropWnd = this;
    // With the mouse captured, moves and the button release arrive here even when the pointer
    // leaves the view, so the drag can be ended.
    SetCapture();
}

void CPlayListView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bDragging) {
        CListViewEx::OnMouseMove(nFlags, point);
        return;
    }
    m_ptDrop = point;
    CPoint screen = point;
    ClientToScreen(&screen);
    if (m_hDragImage)
        ImageList_DragMove(screen.x, screen.y);
    CWnd* under = WindowFromPoint(screen);
    m_pDropWnd = under;
    if (under != this)
        return;
    CListCtrl& list = List();
    int row = list.HitTest(CPoint(10, point.y));
    int top = list.GetTopIndex();
    int last = top + list.GetCountPerPage() - 1;
    // Scrolling is asked for when the pointer is on the first or last visible row and more rows
    // lie beyond it. With top 10 and 20 rows per page, those are rows 10 and 29.
    if (row >= 0 && row == top && row > 0)
        list.Scroll(CSize(0, -1));
    else if (row >= 0 && row == last && row < list.GetItemCount() - 1)
        list.Scroll(CSize(0, 1));
}

// Ends a drag. The flag, capture and drag image are cleaned up before the drop is judged, so a
// release over another window also leaves nothing behind; the rows then stay as they were.
void CPlayListView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bDragging) {
        CListViewEx::OnLButtonUp(nFlags, point);
        return;
    }
    m_bDragging = FALSE;
    ::ReleaseCapture();
    if (m_hDragImage) {
        ImageList_DragLeave(::GetDesktopWindow());
        ImageList_EndDrag();
        ImageList_Destroy(m_hDragImage);
        m_hDragImage = nullptr;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    CWnd* under = WindowFromPoint(screen);
    if (under != this || m_nDragIndex < 0)
        return;
    CListCtrl& list = List();
    int drop = DropRowAt(point);
    // Dragging row 1 onto row 4 gives to = 3, since the rows after it move up by one. Dragging row
    // 4 onto row 1 gives 1. Dropping row 2 on 2 or 3 gives 2, so nothing moves.
    int from = m_nDragIndex;
    // Inserting before row `drop` puts the row at drop - 1 once it left its place.
    int to = drop > from ? drop - 1 : drop;
    if (to >= list.GetItemCount())
        to = list.GetItemCount() - 1;
    m_nDropIndex = drop;
    if (to != from)
        MoveRow(from, to);
    // Visits every row so that the dropped one ends up as the sole selected and focused row.
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, i == to ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Numbers are redone once the row is in its final place, and the player is then brought in
    // line with the new order.
    Renumber();
    SyncToPlayer();
}
