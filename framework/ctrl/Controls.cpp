/*
 * Wraps Windows controls: the methods pack their arguments into the form a control message
 * expects, send it to the window and unpack the answer. Owner-draw and drag-list messages come in
 * through OnChildNotify, which hands them to handlers such as DrawItem or Dropped; the drag list
 * box also remembers the last insert mark it drew. Text whose length is known beforehand, image
 * lists and tooltip records go through shared helpers, so that the calls using them agree.
 */
#include "ctrl/Controls.h"

#include <vector>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CDragListBox, CListBox)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CReBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// Sends a set-image-list message and wraps the handle the control returns, which is the list used
// before. A null pImageList sends a null handle and so takes the list away. wParam carries the
// kind of list for the list and tree controls and is 0 for the others.
CImageList* SwapImageList(CWnd* wnd, UINT message, WPARAM wParam, CImageList* pImageList)
{
    HIMAGELIST h = pImageList ? pImageList->m_hImageList : nullptr;
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(wnd->SendMessage(message, wParam, reinterpret_cast<LPARAM>(h))));
}

// Text of any length from a control that reports its length first.
CString TextOfLength(CWnd const* wnd, UINT getText, WPARAM index, int length)
{
    CString out;
    // A bad index makes the length message return -1, which ends here as an empty string.
    if (length <= 0)
        return out;
    LPSTR buf = out.GetBuffer(length + 1);
    wnd->SendMessage(getText, index, reinterpret_cast<LPARAM>(buf));
    buf[length] = '\0';
    out.ReleaseBuffer();
    return out;
}

}  // namespace

// ---- owner-drawn buttons and list boxes -----------------------------------
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Windows addresses WM_DRAWITEM to the parent; it is passed on to here so that the button
    // draws itself. Returning TRUE marks it as handled.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    } else if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    } else {
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    rString = TextOfLength(this, LB_GETTEXT, nIndex, GetTextLen(nIndex));
}

int CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    // The reply packs two values: 0x00010004 means item 4 is the nearest, but the point lies
    // outside the client area.
    DWORD r = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
}

// ---- drag list ------------------------------------------------------------
void CDragListBox::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    ::MakeDragList(m_hWnd);
}

BOOL CDragListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The number is assigned at run time, so it cannot be a case label; the static registers it
    // once.
    static const UINT dragListMsg = ::RegisterWindowMessageA(DRAGLISTMSGSTRING);
    if (message != dragListMsg)
        return CListBox::OnChildNotify(message, wParam, lParam, pResult);
    auto* info = reinterpret_cast<DRAGLISTINFO*>(lParam);
    LRESULT result = 0;
    switch (info->uNotification) {
    case DL_BEGINDRAG:
        result = BeginDrag(info->ptCursor);
        break;
    case DL_CANCELDRAG:
        CancelDrag(info->ptCursor);
        break;
    case DL_DRAGGING:
        result = Dragging(info->ptCursor);
        break;
    case DL_DROPPED:
        // The record holds no source index; the item being dragged is the selected one.
        Dropped(GetCurSel(), info->ptCursor);
        break;
    }
    if (pResult)
        *pResult = result;
    return TRUE;
}

BOOL CDragListBox::BeginDrag(CPoint pt)
{
    // No mark is on screen yet. Without the reset, DrawInsert could take a leftover index for the
    // current mark and skip the first drawing.
    m_nLast = -1;
    return ItemFromPt(pt, FALSE) != -1;
}

void CDragListBox::CancelDrag(CPoint)
{
    DrawInsert(-1);
}

UINT CDragListBox::Dragging(CPoint pt)
{
    int item = ItemFromPt(pt);
    DrawInsert(item);
    return item == -1 ? DL_STOPCURSOR : DL_MOVECURSOR;
}

void CDragListBox::DrawInsert(int nItem)
{
    // Drawing only on a change avoids repainting the mark at each mouse move; -1 erases it. The
    // mark is drawn on the parent, beside the list.
    if (nItem != m_nLast)
        ::DrawInsert(::GetParent(m_hWnd), m_hWnd, nItem);
    m_nLast = nItem;
}

// Moves the item to just before the one it is dropped on. Dragging B (1) in A B C D E onto E (4):
// deleting B shifts E to 3, so dest drops to 3 and the list becomes A C D B E.
void CDragListBox::Dropped(int nSrcIndex, CPoint pt)
{
    DrawInsert(-1);
    int dest = ItemFromPt(pt, FALSE);
    // Before itself and before its successor are both the place it already has.
    if (nSrcIndex < 0 || dest < 0 || dest == nSrcIndex || dest == nSrcIndex + 1)
        return;
    CString text;
    // Text and data have to be read before DeleteString removes them; InsertString brings back
    // only the text.
    GetText(nSrcIndex, text);
    DWORD_PTR data = GetItemData(nSrcIndex);
    DeleteString(nSrcIndex);
    if (nSrcIndex < dest)
        --dest;
    dest = InsertString(dest, text);
    SetItemData(dest, data);
    SetCurSel(dest);
}

// ---- combo boxes, headers -------------------------------------------------
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString = TextOfLength(this, CB_GETLBTEXT, nIndex, GetLBTextLen(nIndex));
}

CImageList* CComboBoxEx::SetImageList(CImageList* pImageList)
{
    return SwapImageList(this, CBEM_SETIMAGELIST, 0, pImageList);
}

CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList)
{
    return SwapImageList(this, HDM_SETIMAGELIST, 0, pImageList);
}

// ---- list control ---------------------------------------------------------
int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage)
{
    LVITEMA item = {};
    // The mask tells the control which members to read; without LVIF_IMAGE the index in iImage
    // would be ignored.
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // The control does not report a length: grow until the text fits.
    CString out;
    // Tries 256, 1024, 4096 and so on up to 1048576 bytes; text that does not fit the last size
    // gives an empty string.
    for (int size = 256; size <= (1 << 20); size *= 4) {
        std::vector<char> buf(size);
        LVITEMA item = {};
        item.iSubItem = nSubItem;
        item.pszText = buf.data();
        item.cchTextMax = size;
        int n = static_cast<int>(SendMessage(LVM_GETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&item)));
        // A count of size - 1 fills the buffer and may be a cut text, so even an exact fit of 255
        // characters is read again with 1024.
        if (n < size - 1) {
            // The control may point pszText at its own copy instead of filling buf, so the result
            // is read through the record.
            out = item.pszText ? item.pszText : "";
            break;
        }
    }
    return out;
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const
{
    LVITEMA item = {};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    LVITEMA item = {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // The result is not checked: a failed call leaves the zeroed lParam, so 0 can mean no data or
    // no such item.
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

// Only the bits in nMask change: state 0 with mask LVIS_SELECTED deselects the item. An nItem of
// -1 applies the change to the whole list.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMA item = {};
    item.state = nState;
    item.stateMask = nMask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, nItem, reinterpret_cast<LPARAM>(&item)));
}

// Positions are the item index plus one, so that null ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int first = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}

// pos must not be null. With items 2 and 5 selected, positions run 3, 6, null while the calls
// return 2, then 5. The next item is looked up before returning, so the caller may deselect the
// returned one; deleting it shifts later indexes and makes pos stale.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int item = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    int next = GetNextItem(item, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
    return item;
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT | LVCF_TEXT;
    col.fmt = nFormat;
    col.pszText = const_cast<LPSTR>(lpszColumnHeading);
    // -1 means not given: the mask bit stays off and the control uses its own default. 0 is passed
    // on as a real value.
    if (nWidth != -1) {
        col.mask |= LVCF_WIDTH;
        col.cx = nWidth;
    }
    if (nSubItem != -1) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &col);
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    // The message reads the wanted part, such as LVIR_LABEL, from left and then overwrites the
    // rectangle with the answer.
    lpRect->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int nItem, int nSubItem, int nArea, CRect& ref) const
{
    // Here too the input travels in the rectangle, the column in top and the area in left, so both
    // must be set before sending.
    ref.top = nSubItem;
    ref.left = nArea;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, nItem, reinterpret_cast<LPARAM>(static_cast<RECT*>(&ref))));
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info = {};
    info.pt = pt;
    int item = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

BOOL CListCtrl::Scroll(CSize size)
{
    return static_cast<BOOL>(SendMessage(LVM_SCROLL, size.cx, size.cy));
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    return SwapImageList(this, LVM_SETIMAGELIST, nImageListType, pImageList);
}

// ---- tree control ---------------------------------------------------------
HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTA tvis = {};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    tvis.item.mask = TVIF_TEXT;
    tvis.item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&tvis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTA tvis = {};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tvis.item.pszText = const_cast<LPSTR>(lpszItem);
    tvis.item.iImage = nImage;
    tvis.item.iSelectedImage = nSelectedImage;
    return InsertItem(&tvis);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    CString out;
    for (int size = 256; size <= (1 << 20); size *= 4) {
        std::vector<char> buf(size);
        TVITEMA item = {};
        item.mask = TVIF_TEXT;
        item.hItem = hItem;
        item.pszText = buf.data();
        item.cchTextMax = size;
        // Unlike the list control's text message, this one reports only success, so the text
        // itself is measured below. A full buffer may hold a cut text and leads to a retry.
        if (!GetItem(&item))
            break;
        if (static_cast<int>(strlen(buf.data())) < size - 1) {
            out = buf.data();
            break;
        }
    }
    return out;
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCSTR lpszItem)
{
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMA item = {};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEMA item = {};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TVITEMA item = {};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    BOOL ok = GetItem(&item);
    // Written even when GetItem fails, and 0 is also a valid image index, so callers need the
    // return value to tell the two apart.
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return ok;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    TVITEMA item = {};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask));
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    TVITEMA item = {};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.state = nState;
    // Bits outside the mask keep their value: state 0 with mask TVIS_BOLD ends bold text and
    // leaves the expansion alone.
    item.stateMask = nStateMask;
    return SetItem(&item);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEMA item = {};
    item.mask = TVIF_CHILDREN;
    item.hItem = hItem;
    GetItem(&item);
    // Reads the item's children flag, not a count of nodes; a program can set it before adding any
    // children.
    return item.cChildren != 0;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info = {};
    info.pt = pt;
    HTREEITEM item = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    // The item goes in through the rectangle's first bytes.
    *reinterpret_cast<HTREEITEM*>(lpRect) = hItem;
    // The result is FALSE for an item that is not visible, such as one under a collapsed parent;
    // the rectangle then holds no usable coordinates.
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, bTextOnly, reinterpret_cast<LPARAM>(lpRect)));
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    return SwapImageList(this, TVM_SETIMAGELIST, nImageListType, pImageList);
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    HIMAGELIST h = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(hItem)));
    if (!h)
        return nullptr;
    // The caller owns this object and has to delete it after the drag.
    auto* list = new CImageList;
    list->Attach(h);
    return list;
}

// ---- tabs -----------------------------------------------------------------
LONG CTabCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage)
{
    TCITEMA item = {};
    // A negative nImage leaves the image bit off, so the tab has text only.
    item.mask = TCIF_TEXT | (nImage >= 0 ? TCIF_IMAGE : 0);
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(nItem, &item);
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    return SwapImageList(this, TCM_SETIMAGELIST, 0, pImageList);
}

CToolTipCtrl* CTabCtrl::GetToolTips() const
{
    return static_cast<CToolTipCtrl*>(FromHandle(reinterpret_cast<HWND>(SendMessage(TCM_GETTOOLTIPS))));
}

// ---- tooltips -------------------------------------------------------------
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr);
}

// Builds the key by which the control finds a tool: the pair hwnd and uId. Adding, deleting and
// changing a tool come through here, so the same pWnd and nIDTool must be passed each time. For a
// button with nIDTool 0 the pair is its parent and the button's own handle; with nIDTool 7 it is
// pWnd and 7, an area inside pWnd.
void CToolTipCtrl::FillInToolInfo(TOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    ti = TOOLINFOA{};
    // The size of the first edition of the record: every comctl32 accepts it.
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    ti.hwnd = ::GetParent(pWnd->GetSafeHwnd()) ? ::GetParent(pWnd->GetSafeHwnd()) : pWnd->GetSafeHwnd();
    if (nIDTool == 0) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(pWnd->GetSafeHwnd());
    } else {
        ti.hwnd = pWnd->GetSafeHwnd();
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Without a rectangle an area tool covers the client area as it is now; after a resize it
    // needs SetToolRect. A tool that is a whole window needs no rectangle.
    if (lpRectTool)
        ti.rect = *lpRectTool;
    else if (nIDTool != 0)
        ::GetClientRect(pWnd->GetSafeHwnd(), &ti.rect);
    // TTF_SUBCLASS lets the control watch the mouse messages of the window itself. Area tools do
    // not get it, so their messages have to be relayed to the tip control.
    if (nIDTool == 0)
        ti.uFlags |= TTF_SUBCLASS;
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    // The number is packed into the pointer; a zero high part tells the control to load the string
    // from hinst.
    return AddTool(pWnd, MAKEINTRESOURCEA(nIDText), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = const_cast<LPSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // lpRect must not be null; the coordinates are relative to the client area of the window in
    // hwnd.
    ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- toolbar and rebar controls -------------------------------------------
BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CWnd::Create(TOOLBARCLASSNAMEA, nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The control has to know the size of TBBUTTON, which tells it the version in use, before
    // bitmaps or buttons are added.
    SetButtonStructSize(sizeof(TBBUTTON));
    return TRUE;
}

int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID)
{
    TBADDBITMAP tbab = {AfxGetResourceHandle(), nBitmapID};
    return static_cast<int>(SendMessage(TB_ADDBITMAP, nNumButtons, reinterpret_cast<LPARAM>(&tbab)));
}

int CToolBarCtrl::AddBitmap(int nNumButtons, HBITMAP hBitmap)
{
    // A null instance tells the control that the second member is a bitmap handle and not a
    // resource number.
    TBADDBITMAP tbab = {nullptr, reinterpret_cast<UINT_PTR>(hBitmap)};
    return static_cast<int>(SendMessage(TB_ADDBITMAP, nNumButtons, reinterpret_cast<LPARAM>(&tbab)));
}

CSize CToolBarCtrl::GetMaxSize() const
{
    SIZE size = {};
    SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return CSize(size.cx, size.cy);
}

CImageList* CToolBarCtrl::SetImageList(CImageList* pImageList)
{
    return SwapImageList(this, TB_SETIMAGELIST, 0, pImageList);
}

CImageList* CToolBarCtrl::SetHotImageList(CImageList* pImageList)
{
    return SwapImageList(this, TB_SETHOTIMAGELIST, 0, pImageList);
}

CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* pImageList)
{
    return SwapImageList(this, TB_SETDISABLEDIMAGELIST, 0, pImageList);
}

CToolTipCtrl* CToolBarCtrl::GetToolTips() const
{
    return static_cast<CToolTipCtrl*>(FromHandle(reinterpret_cast<HWND>(SendMessage(TB_GETTOOLTIPS))));
}

BOOL CReBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The rebar class must have been registered by the common controls library beforehand, or
    // creation fails.
    return CWnd::Create(REBARCLASSNAMEA, nullptr, dwStyle, rect, pParentWnd, nID);
}
