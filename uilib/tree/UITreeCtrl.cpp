/*
 * Extends the drag-and-drop tree with a record behind its items, reports of the selection to the
 * parent, keys, menus and a tiled background picture. The control stores a record pointer as an
 * item's data, and the handlers of the insert, get and set messages swap it with the caller's
 * value, so that callers work with their own value. m_bInternalCall turns this swap off while the
 * class itself talks to the control. A new selection reaches the parent through Refresh, at once
 * or, from the keyboard, after a timer. Keys become posted messages, which handlers further down
 * carry out.
 */
#include "tree/UITreeCtrl.h"

#include "app/UIApp.h"
#include "dragdrop/ClipboardFormats.h"

#include "CodePages.h"

#include <string>

#include <vector>

IMPLEMENT_DYNAMIC(CRefresh, CObject)
IMPLEMENT_DYNAMIC(CRefreshCategory, CRefresh)
IMPLEMENT_DYNAMIC(CUITreeCtrl, CUIDragDropTree)

BEGIN_MESSAGE_MAP(CUITreeCtrl, CUIDragDropTree)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_NOTIFY_REFLECT(TVN_DELETEITEMA, OnDeleteItemNotify)
    ON_NOTIFY_REFLECT(TVN_DELETEITEMW, OnDeleteItemNotify)
    ON_NOTIFY_REFLECT(TVN_ENDLABELEDITA, OnEndLabelEdit)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnOpenNotify)
    ON_NOTIFY_REFLECT(NM_RETURN, OnReturnNotify)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGA, OnItemExpanding)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGW, OnItemExpanding)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDEDA, OnItemExpanded)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDEDW, OnItemExpanded)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDA, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_KEYDOWN, OnKeyDownNotify)
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_MESSAGE(WM_UITREE_CONTEXTMENU, OnContextMenuMsg)
    ON_MESSAGE(WM_UITREE_RENAME, OnRenameMsg)
    ON_MESSAGE(WM_UITREE_REFRESH, OnRefreshMsg)
    ON_MESSAGE(WM_UITREE_DELETE, OnDeleteMsg)
    ON_MESSAGE(WM_UITREE_PROPERTIES, OnPropertiesMsg)
    ON_MESSAGE(WM_UITREE_SELCHANGED, OnSelChangedMsg)
    // The W forms share the A forms' layout in every field read here.
    ON_MESSAGE(TVM_INSERTITEMA, OnInsertItemMsg)
    ON_MESSAGE(TVM_INSERTITEMW, OnInsertItemMsg)
    ON_MESSAGE(TVM_GETITEMA, OnGetItemMsg)
    ON_MESSAGE(TVM_GETITEMW, OnGetItemMsg)
    ON_MESSAGE(TVM_SETITEMA, OnSetItemMsg)
    ON_MESSAGE(TVM_SETITEMW, OnSetItemMsg)
    ON_MESSAGE(WM_APP_OLE_DD_ENTER, OnDragMsg)
    ON_MESSAGE(WM_APP_OLE_DD_LEAVE, OnDragMsg)
    ON_MESSAGE(WM_APP_OLE_DD_DROP, OnDragMsg)
    ON_MESSAGE(WM_APP_OLE_DD_OVER, OnDragMsg)
    ON_MESSAGE(WM_APP_OLE_DD_BEGINDRAG, OnBeginDragMsg)
END_MESSAGE_MAP()

namespace {

// Identifier 1 on this window is the scroll timer of the base class, to which OnTimer hands on
// ticks that are not this one.
const UINT_PTR kSelectionTimer = 2;
const UINT kSelectionPeriod = 100;

// True only for a display that draws through a colour palette, such as one with 256 colours.
// Elsewhere the painting and the palette messages skip the palette work.
bool DisplayUsesPalette()
{
    HDC screen = ::GetDC(nullptr);
    const bool palette = screen && (::GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return palette;
}

// A memory device context with a bitmap of its own, both freed with it.
class MemoryCanvas {
public:
    // The bitmap is made to match the given context, not dc_: a new memory context holds a
    // one-pixel monochrome bitmap, and a bitmap compatible with that would be monochrome too.
    MemoryCanvas(HDC like, int cx, int cy, bool mono = false)
    {
        dc_ = ::CreateCompatibleDC(like);
        bitmap_ = mono ? ::CreateBitmap(cx, cy, 1, 1, nullptr) : ::CreateCompatibleBitmap(like, cx, cy);
        if (dc_ && bitmap_)
            old_ = ::SelectObject(dc_, bitmap_);
    }
    ~MemoryCanvas()
    {
        // The bitmap goes out of the context first, as GDI does not delete a bitmap that is still
        // selected.
        if (old_)
            ::SelectObject(dc_, old_);
        if (bitmap_)
            ::DeleteObject(bitmap_);
        if (dc_)
            ::DeleteDC(dc_);
    }
    // A copy would free the same handles a second time.
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    // old_ is set only when the context and the bitmap were both made and the selection worked, so
    // this one test covers the three steps.
    bool Ok() const { return old_ != nullptr; }
    HDC Dc() const { return dc_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

CUITreeCtrl::CUITreeCtrl(BOOL bDragDrop) : CUIDragDropTree(bDragDrop) {}

CUITreeCtrl::~CUITreeCtrl()
{
    DeleteBackground();
}

BOOL CUITreeCtrl::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= kExtraStyles;
    return CUIDragDropTree::PreCreateWindow(cs);
}

int CUITreeCtrl::OnCreate(LPCREATESTRUCT lpcs)
{
    // The base class comes first; its failure ends the creation before any icon is loaded.
    if (CUIDragDropTree::OnCreate(lpcs) == -1)
        return -1;
    InitTree();
    return 0;
}

void CUITreeCtrl::InitTree()
{
    const int cx = ::GetSystemMetrics(SM_CXSMICON);
    const int cy = ::GetSystemMetrics(SM_CYSMICON);
    if (!m_imageList.GetSafeHandle())
        m_imageList.Create(cx, cy, ILC_COLOR24 | ILC_MASK, 2, 0);
    // Adds one icon and returns its index, or -1 when the resource is missing. The image list
    // keeps its own copy, so the loaded icon can be destroyed at once.
    auto addIcon = [&](UINT id) {
        HICON icon = static_cast<HICON>(
            ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
        if (!icon)
            return -1;
        const int index = m_imageList.Add(icon);
        ::DestroyIcon(icon);
        return index;
    };
    const int folder = addIcon(GetFolderIconId());
    // A missing folder icon leaves m_nDefaultImage as it was, so InsertItem does not get -1 from
    // here.
    if (folder >= 0)
        m_nDefaultImage = folder;
    if (UINT second = GetSecondIconId())
        m_nSecondImage = addIcon(second);
    SetImageList(&m_imageList, TVSIL_NORMAL);
    // Without a background colour the icons are drawn through their masks. PaintWithPicture needs
    // this, since it finds the background by the window colour around them.
    m_imageList.SetBkColor(CLR_NONE);
    ModifyStyle(0, kExtraStyles);
}

// ---------------------------------------------------------------------------
// Items and their records

CUIListCtrlData* CUITreeCtrl::CreateItemData(DWORD_PTR dwValue, HTREEITEM)
{
    auto* record = new CUIListCtrlData(1);
    // The value is only stored in the pointer's type and need not point to an object. FALSE leaves
    // it out of the record's ownership: OnDeleteItemNotify hands it to OnDeleteItemData when the
    // item goes.
    record->SetExtData(reinterpret_cast<CObject*>(dwValue), FALSE);
    return record;
}

// Asks the control for the raw data of the item. The flag makes OnGetItemMsg let the request
// through, or it would answer with the caller's value and call back here without end. The old flag
// is put back instead of 0, so that a call made during another internal one does not end that
// one's protection. The result is null for a null item, a failed request or an item without a
// record.
CUIListCtrlData* CUITreeCtrl::RecordOf(HTREEITEM hItem) const
{
    if (!hItem)
        return nullptr;
    TVITEMA item = {};
    item.mask = TVIF_HANDLE | TVIF_PARAM;
    item.hItem = hItem;
    const BYTE was = m_bInternalCall;
    m_bInternalCall = 1;
    const BOOL ok = CTreeCtrl::GetItem(&item);
    m_bInternalCall = was;
    return ok ? reinterpret_cast<CUIListCtrlData*>(item.lParam) : nullptr;
}

CUIListCtrlData* CUITreeCtrl::GetItemDataRecord(HTREEITEM hItem) const
{
    return RecordOf(hItem);
}

// Returns 0 for an item without a record as well as for a stored 0; a caller that must tell them
// apart can use GetItemDataRecord.
DWORD_PTR CUITreeCtrl::GetItemValue(HTREEITEM hItem) const
{
    CUIListCtrlData* record = RecordOf(hItem);
    return record ? reinterpret_cast<DWORD_PTR>(record->GetExtData()) : 0;
}

HTREEITEM CUITreeCtrl::InsertItem(HTREEITEM hParent, LPCSTR pszText, DWORD_PTR dwValue, HTREEITEM hInsertAfter,
                                  int nImage, int nSelectedImage, int nChildren)
{
    TVINSERTSTRUCTA ins = {};
    ins.hParent = hParent;
    ins.hInsertAfter = hInsertAfter;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    ins.item.pszText = const_cast<LPSTR>(pszText ? pszText : "");
    ins.item.cchTextMax = lstrlenA(ins.item.pszText);
    // Image 0 stands for "not given": with a default image of 2, nImage 0 gives 2, and
    // nSelectedImage 0 then takes the 2 as well.
    ins.item.iImage = nImage ? nImage : (m_nDefaultImage >= 0 ? m_nDefaultImage : 0);
    ins.item.iSelectedImage = nSelectedImage ? nSelectedImage : ins.item.iImage;
    // A zero count leaves TVIF_CHILDREN out, so the control is told nothing about children.
    if (nChildren) {
        ins.item.mask |= TVIF_CHILDREN;
        ins.item.cChildren = nChildren;
    }
    CUIListCtrlData* record = CreateItemData(dwValue, hParent);
    ins.item.lParam = reinterpret_cast<LPARAM>(record);
    // lParam already holds a record here. Without the flag OnInsertItemMsg would take it for a
    // caller's value and wrap it in a second record.
    const BYTE was = m_bInternalCall;
    m_bInternalCall = 1;
    HTREEITEM item = CTreeCtrl::InsertItem(&ins);
    m_bInternalCall = was;
    // A failed insertion leaves no item whose deletion would free the record.
    if (!item)
        delete record;
    return item;
}

LRESULT CUITreeCtrl::OnInsertItemMsg(WPARAM wParam, LPARAM lParam)
{
    // The messages sent below replace the current one: Default() would run
    // the last of them again.
    const UINT message = GetCurrentMessage()->message;
    auto* ins = reinterpret_cast<TVINSERTSTRUCTA*>(lParam);
    // Internal calls bring their own record. An insertion without TVIF_PARAM gets none, so the
    // other methods must allow for a null record.
    if (m_bInternalCall || !ins || !(ins->item.mask & TVIF_PARAM))
        return DefWindowProc(message, wParam, lParam);
    // The record goes into a copy, so the caller's structure keeps the caller's value.
    TVINSERTSTRUCTA copy = *ins;
    CUIListCtrlData* record = CreateItemData(static_cast<DWORD_PTR>(ins->item.lParam), ins->hParent);
    copy.item.lParam = reinterpret_cast<LPARAM>(record);
    const LRESULT item = DefWindowProc(message, wParam, reinterpret_cast<LPARAM>(&copy));
    if (!item)
        delete record;
    return item;
}

// Gives callers back the value they stored: after an insertion with 7 the control holds a record
// pointer, and a request for the data still answers 7.
LRESULT CUITreeCtrl::OnGetItemMsg(WPARAM wParam, LPARAM lParam)
{
    const UINT message = GetCurrentMessage()->message;
    auto* item = reinterpret_cast<TVITEMA*>(lParam);
    if (m_bInternalCall || !item || !(item->mask & TVIF_PARAM))
        return DefWindowProc(message, wParam, lParam);
    CUIListCtrlData* record = RecordOf(item->hItem);
    if (!record)
        return DefWindowProc(message, wParam, lParam);
    // Some tree controls write the data field whatever the mask says: the
    // caller's value goes in after the control has answered.
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    item->lParam = reinterpret_cast<LPARAM>(record->GetExtData());
    return result;
}

LRESULT CUITreeCtrl::OnSetItemMsg(WPARAM wParam, LPARAM lParam)
{
    const UINT message = GetCurrentMessage()->message;
    auto* item = reinterpret_cast<TVITEMA*>(lParam);
    if (m_bInternalCall || !item || !(item->mask & TVIF_PARAM))
        return DefWindowProc(message, wParam, lParam);
    CUIListCtrlData* record = RecordOf(item->hItem);
    if (!record)
        return DefWindowProc(message, wParam, lParam);
    // The new value goes into the existing record, which keeps its colours, its fonts and its
    // choice of automatic deletion.
    record->SetExtData(reinterpret_cast<CObject*>(item->lParam), record->GetAutoDelete());
    // The control must not see the data field, or it would replace its record pointer with the
    // caller's value. The bit is put back afterwards because the structure belongs to the caller.
    item->mask &= ~TVIF_PARAM;
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    item->mask |= TVIF_PARAM;
    return result;
}

// The one place where the record of an inserted item is freed. The control sends this for children
// and at its own destruction too. The notification carries the record itself, not the value.
void CUITreeCtrl::OnDeleteItemNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    if (auto* record = reinterpret_cast<CUIListCtrlData*>(nm->itemOld.lParam)) {
        // The value is handed out before the record that holds it is deleted.
        if (!record->GetAutoDelete())
            OnDeleteItemData(reinterpret_cast<DWORD_PTR>(record->GetExtData()));
        delete record;
    }
    *pResult = 0;
}

void CUITreeCtrl::SetItemTextColor(HTREEITEM hItem, COLORREF cr)
{
    // An item without a record has nowhere to keep a colour and stays as it is.
    if (CUIListCtrlData* record = RecordOf(hItem)) {
        record->SetTextColor(-1, cr);
        Invalidate();
    }
}

void CUITreeCtrl::ResetItemTextColor(HTREEITEM hItem)
{
    // Stores the system colour as it is now, as a fixed value.
    SetItemTextColor(hItem, ::GetSysColor(COLOR_WINDOWTEXT));
}

// Uses the pointer's present position, not that of a message. The indent, the expand button and
// the space beyond the label count as no item. pPoint receives client coordinates, and only when
// an item is found.
HTREEITEM CUITreeCtrl::GetItemUnderCursor(CPoint* pPoint) const
{
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    UINT flags = 0;
    HTREEITEM item = HitTest(CPoint(pt), &flags);
    if (!item)
        return nullptr;
    if (!(flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) {
        // Wine's hit test ends the label where its text ends, while the
        // label's box, highlighted and reported by the item's text rectangle,
        // runs a few pixels further: a click on that box is on the item (with
        // a narrow font a one-letter name had almost no label left to click).
        CRect label;
        if (!(flags & TVHT_ONITEMRIGHT) || !GetItemRect(item, &label, TRUE) || !label.PtInRect(CPoint(pt)))
            return nullptr;
    }
    if (pPoint)
        *pPoint = CPoint(pt);
    return item;
}

// ---------------------------------------------------------------------------
// Drawing of the items

void CUITreeCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(pNMHDR);
    switch (cd->nmcd.dwDrawStage) {
    // The control sends the stages for single items only when this answer asks for them.
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT:
        *pResult = OnItemPrePaint(cd, 0);
        break;
    case CDDS_ITEMPOSTPAINT:
        *pResult = OnItemPostPaint(cd, 0);
        break;
    default:
        *pResult = 0;
    }
}

LRESULT CUITreeCtrl::OnItemPrePaint(NMTVCUSTOMDRAW* pCD, LRESULT result)
{
    // The selection (also without the focus, where the control does not
    // say selected) and the drop target keep the control's highlight.
    HTREEITEM item = reinterpret_cast<HTREEITEM>(pCD->nmcd.dwItemSpec);
    if ((pCD->nmcd.uItemState & CDIS_SELECTED) || (item && GetItemState(item, TVIS_SELECTED | TVIS_DROPHILITED)))
        return result;
    // The custom draw data comes straight from the control, so it is the record and needs no
    // RecordOf.
    auto* record = reinterpret_cast<CUIListCtrlData*>(pCD->nmcd.lItemlParam);
    if (!record)
        return result;
    // Asks for the stage in which OnItemPostPaint puts the font back.
    result |= CDRF_NOTIFYPOSTPAINT;
    if (record->HasFonts(-1)) {
        if (CFont* font = record->GetFont(0)) {
            // One field is enough for the old font, since an item's paint stages are finished
            // before the next item starts. CDRF_NEWFONT tells the control that the font in the
            // context has changed.
            m_hSavedFont = static_cast<HFONT>(::SelectObject(pCD->nmcd.hdc, font->GetSafeHandle()));
            result |= CDRF_NEWFONT;
        }
    }
    pCD->clrText = record->GetTextColor(0);
    pCD->clrTextBk = record->GetBkColor(0);
    return result;
}

LRESULT CUITreeCtrl::OnItemPostPaint(NMTVCUSTOMDRAW* pCD, LRESULT)
{
    if (m_hSavedFont)
        ::SelectObject(pCD->nmcd.hdc, m_hSavedFont);
    m_hSavedFont = nullptr;
    return 0;
}

// ---------------------------------------------------------------------------
// Notifications

BOOL CUITreeCtrl::CanRename(HTREEITEM hItem, LPCSTR pszNewText)
{
    // The wide overload decides, the same one that OnEndLabelEdit asks; a null name is refused.
    return pszNewText ? CanRename(hItem, WideFromAnsi(pszNewText).c_str()) : FALSE;
}

void CUITreeCtrl::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTVDISPINFOA*>(pNMHDR);
    *pResult = 0;
    // The end told again for the same box, as it goes, would rename once
    // more, or say twice why it cannot.
    HWND edit = reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL));
    // The edit box is recognised by its window handle, remembered from the first notification
    // whether or not the name was accepted.
    if (edit && edit == m_hAnsweredEdit)
        return;
    m_hAnsweredEdit = edit;
    // A cancelled edit has no text.
    if (!info->item.pszText)
        return;
    // The name as typed: the notification's ANSI text holds "?" for each
    // character the code page cannot hold. The box is there until the
    // notification returns.
    std::wstring typed = WideFromAnsi(info->item.pszText);
    if (edit) {
        // The buffer has one place more than the text for the closing zero, and the second resize
        // cuts it to what was really copied: "Docs" has length 4, a buffer of 5 and ends at 4
        // again.
        const int length = ::GetWindowTextLengthW(edit);
        std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowTextW(edit, &text[0], static_cast<int>(text.size()))));
        typed = text;
    }
    // A refusal needs no more than a return: the zero result set above already tells the control
    // to keep the old label.
    if (!CanRename(info->item.hItem, typed.c_str()))
        return;
    // The label takes the new name here, whole; the control would set the
    // ANSI text with its "?".
    TVITEMW label = {};
    // Without TVIF_PARAM in the mask, OnSetItemMsg passes this straight to the control and the
    // item's record stays untouched.
    label.mask = TVIF_HANDLE | TVIF_TEXT;
    label.hItem = info->item.hItem;
    label.pszText = &typed[0];
    SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&label));
}

void CUITreeCtrl::OnOpenNotify(NMHDR*, LRESULT* pResult)
{
    // The item can be null when nothing is selected, so OnOpenItem has to accept that.
    OnOpenItem(GetSelectedItem());
    *pResult = 0;
}

void CUITreeCtrl::OnReturnNotify(NMHDR*, LRESULT* pResult)
{
    OnOpenItem(GetSelectedItem());
    *pResult = 0;
}

void CUITreeCtrl::OnRightClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

void CUITreeCtrl::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    // OnExpanding may take time to fill the branch, so the wait cursor is shown meanwhile. The
    // zero result lets the expansion go ahead.
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // The rows below move, and the picture must be drawn again across the client area, not just
    // where the control repaints.
    if (HasBackgroundBitmap())
        Invalidate();
    if (nm->action & TVE_EXPAND)
        OnExpanding(nm);
    else if (nm->action & TVE_COLLAPSE)
        OnCollapsing(nm);
    ::SetCursor(old);
    *pResult = 0;
}

void CUITreeCtrl::OnItemExpanded(NMHDR*, LRESULT* pResult)
{
    if (HasBackgroundBitmap())
        Invalidate();
    *pResult = 0;
}

void CUITreeCtrl::OnKeyDownNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    // OnTimer watches this key to learn when the user lets go.
    m_nLastKey = reinterpret_cast<NMTVKEYDOWN*>(pNMHDR)->wVKey;
    *pResult = 0;
}

// A selection made by mouse or by code is reported at once. One made with a key is only saved:
// holding Down across 20 items overwrites m_savedSelChange 20 times under one timer, and after the
// release the parent hears of the last item alone.
void CUITreeCtrl::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEWA*>(pNMHDR);
    *pResult = 0;
    HTREEITEM item = nm->itemNew.hItem;
    if (m_bFocusChoosing || !item || !(GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED))
        return;
    if (nm->action != TVC_BYKEYBOARD) {
        Refresh(item, GetItemValue(item));
        return;
    }
    // A held arrow key moves the selection over many items: the views
    // follow only the one where the key is let go.
    m_savedSelChange = *nm;
    // A running timer is not started again, since a key that repeats faster than the period would
    // put its tick off.
    if (m_nLastKey && !m_nSelTimer)
        m_nSelTimer = SetTimer(kSelectionTimer, kSelectionPeriod);
}

void CUITreeCtrl::OnSetFocus(CWnd*)
{
    // With no item chosen (the list beside shows Find's results), the
    // control chooses its first visible item as it takes the focus, and the
    // views would follow it over what they show: the focus alone chooses
    // nothing.
    const bool none = GetSelectedItem() == nullptr;
    // While this is set, OnSelChanged ignores the choice the control makes inside Default.
    m_bFocusChoosing = none;
    Default();
    m_bFocusChoosing = false;
    // Taking the choice back is silent without the flag, because OnSelChanged returns for a null
    // item.
    if (none && GetSelectedItem())
        SelectItem(nullptr);
}

void CUITreeCtrl::OnTimer(UINT_PTR nIDEvent)
{
    // Other ticks, the scroll timer's among them, belong to the base class. So does a late tick of
    // this timer, which the base passes on to the control.
    if (nIDEvent != kSelectionTimer || !m_nSelTimer) {
        CUIDragDropTree::OnTimer(nIDEvent);
        return;
    }
    // The key is still down: the timer runs on and looks again 100 ms later.
    if (m_nLastKey && (::GetAsyncKeyState(m_nLastKey) & 0x8000))
        return;
    KillTimer(m_nSelTimer);
    m_nSelTimer = 0;
    m_nLastKey = 0;
    // Posted, so that the views are refreshed after this tick has been dealt with.
    PostMessage(WM_UITREE_SELCHANGED);
}

LRESULT CUITreeCtrl::OnSelChangedMsg(WPARAM, LPARAM)
{
    // A selection that moved on since (a click, a deleted item) has been
    // reported on its own; the saved one is stale then.
    HTREEITEM item = m_savedSelChange.itemNew.hItem;
    // The value is read again through GetItemValue because the saved notification carries the
    // item's record in its data field, not the caller's value.
    if (item && item == GetSelectedItem())
        Refresh(item, GetItemValue(item));
    return 0;
}

// ---------------------------------------------------------------------------
// The parent view

LRESULT CUITreeCtrl::NotifyParentView(LPARAM lHint, CObject* pObject)
{
    // The hint is sent, not posted, so the parent has finished with the object when this returns.
    // Without a parent the answer is 0.
    HWND parent = ::GetParent(m_hWnd);
    return parent ? ::SendMessageA(parent, WM_UITREE_UPDATEHINT, static_cast<WPARAM>(lHint),
                                   reinterpret_cast<LPARAM>(pObject))
                  : 0;
}

CRefresh* CUITreeCtrl::CreateRefresh(HTREEITEM hItem, DWORD_PTR dwValue)
{
    return new CRefresh(dwValue, hItem);
}

// The refresh object exists only for the length of the send; the parent must copy what it wants to
// keep. A null from CreateRefresh means that nothing is reported.
void CUITreeCtrl::Refresh(HTREEITEM hItem, DWORD_PTR dwValue)
{
    CRefresh* refresh = CreateRefresh(hItem, dwValue);
    if (!refresh)
        return;
    NotifyParentView(UITREE_HINT_SELECTED, refresh);
    delete refresh;
}

void CUITreeCtrl::RefreshSelection()
{
    if (HTREEITEM item = GetSelectedItem())
        Refresh(item, GetItemValue(item));
}

// Reports the selected item again though it has not changed, and tells the caller whether there
// was one.
BOOL CUITreeCtrl::ReselectCaret()
{
    HTREEITEM item = GetSelectedItem();
    if (!item)
        return FALSE;
    Refresh(item, GetItemValue(item));
    return TRUE;
}

// ---------------------------------------------------------------------------
// Keys and their messages

BOOL CUITreeCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Only keys meant for the tree's own window are translated. The box that edits a label is a
    // window of its own, so F2 or Del typed there goes on to it.
    if ((pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN) || pMsg->hwnd != m_hWnd)
        return CUIDragDropTree::PreTranslateMessage(pMsg);
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    UINT post = 0;
    switch (pMsg->wParam) {
    case VK_F10:
        // F10 without Shift is left alone and goes on to the menu bar.
        if (shift)
            post = WM_UITREE_CONTEXTMENU;
        break;
    case VK_F2:
        post = WM_UITREE_RENAME;
        break;
    case VK_F5:
        post = WM_UITREE_REFRESH;
        break;
    case VK_DELETE:
        // Shift+Del is the frame's key for Cut: it goes on to the frame.
        if (!shift && !SendMessage(TVM_GETEDITCONTROL))
            post = WM_UITREE_DELETE;
        break;
    case VK_RETURN:
        // Alt+Enter arrives as WM_SYSKEYDOWN and asks for the properties. Plain Enter goes on to
        // the control, which answers with NM_RETURN and so reaches OnReturnNotify.
        if (pMsg->message == WM_SYSKEYDOWN)
            post = WM_UITREE_PROPERTIES;
        break;
    }
    if (!post)
        return CUIDragDropTree::PreTranslateMessage(pMsg);
    // Posting lets the key's own handling finish before a menu or an edit box opens. TRUE stops
    // the key here.
    PostMessage(post);
    return TRUE;
}

LRESULT CUITreeCtrl::OnContextMenuMsg(WPARAM, LPARAM)
{
    HTREEITEM item = GetSelectedItem();
    CRect rc(0, 0, 0, 0);
    // FALSE asks for the whole row, so the menu opens at its middle: a row from 0 to 200 across
    // and 40 to 60 down gives (100, 50). With nothing selected the rectangle stays empty and the
    // menu opens at the client area's top left corner.
    if (item)
        GetItemRect(item, &rc, FALSE);
    CPoint pt = rc.CenterPoint();
    ClientToScreen(&pt);
    ShowContextMenu(item, pt.x, pt.y);
    return 0;
}

LRESULT CUITreeCtrl::OnRenameMsg(WPARAM, LPARAM)
{
    if (HTREEITEM item = GetSelectedItem())
        EditLabel(item);
    return 0;
}

LRESULT CUITreeCtrl::OnRefreshMsg(WPARAM, LPARAM)
{
    RefreshTree();
    return 0;
}

LRESULT CUITreeCtrl::OnDeleteMsg(WPARAM, LPARAM)
{
    if (HTREEITEM item = GetSelectedItem())
        DeleteItem(item);
    return 0;
}

LRESULT CUITreeCtrl::OnPropertiesMsg(WPARAM, LPARAM)
{
    // Passed on even when null, so ShowProperties must cope with no selection.
    ShowProperties(GetSelectedItem());
    return 0;
}

void CUITreeCtrl::ShowContextMenu(HTREEITEM, int x, int y)
{
    // An identifier of 0 means that the tree has no menu.
    const UINT id = GetPopupMenuId();
    if (!id)
        return;
    CMenu menu;
    if (!menu.LoadMenu(id))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    if (CUIApp* app = UIGetApp())
        app->TranslateMenu(popup);
    // The owner receives the commands chosen in the menu; the tree takes them itself when no owner
    // is named.
    CWnd* owner = GetMenuOwner();
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, x, y, owner ? owner : this);
}

// ---------------------------------------------------------------------------
// Drag and drop

LRESULT CUITreeCtrl::OnDragMsg(WPARAM wParam, LPARAM)
{
    auto* info = reinterpret_cast<CDD_OleDropTargetInfo*>(wParam);
    // One handler serves four messages, so the number has to come from the current message.
    const UINT message = GetCurrentMessage()->message;
    if (!m_bDragDrop || !info)
        return 1;
    // A drag of the tree's own carries no data object; its drop still comes
    // here, where the branch is moved.
    if (message == WM_APP_OLE_DD_DROP)
        return OnDropData(info);
    // This is also the way of an own drag as it passes over items: the 1 makes OnMouseMove accept
    // the item under the pointer.
    if (!info->m_pDataObject)
        return 1;
    switch (message) {
    case WM_APP_OLE_DD_ENTER:
        return OnDragEnterData(info);
    case WM_APP_OLE_DD_LEAVE:
        return OnDragLeaveData(info);
    default:
        return OnDragOverData(info);
    }
}

LRESULT CUITreeCtrl::OnBeginDragMsg(WPARAM wParam, LPARAM lParam)
{
    if (!m_bDragDrop)
        return 1;
    // The effects returned here decide the kind of drag in OnBeginDrag: nonzero runs it through
    // OLE, 0 keeps it inside the tree.
    return static_cast<LRESULT>(
        OnBeginDragData(reinterpret_cast<NMTREEVIEWA*>(wParam), reinterpret_cast<COleDataSource*>(lParam)));
}

// Handles only drops of the tree's own; FALSE for one with a data object says that nothing was
// done with it. To move B with child B1 onto A, CopyBranch makes B under A, copies B1 below it and
// deletes the old B1, after which the old B is deleted here.
LRESULT CUITreeCtrl::OnDropData(CDD_OleDropTargetInfo* pInfo)
{
    if (pInfo->m_pDataObject)
        return FALSE;
    if (pInfo->m_dropEffect != DROPEFFECT_MOVE) {
        AfxMessageBox(UITranslate("Copy not supported!"), MB_OK | MB_ICONINFORMATION);
    } else if (m_hDragItem && CopyBranch(m_hDragItem, pInfo->m_hTreeItem)) {
        DeleteItem(m_hDragItem);
        // The handle died with the item, so it must not stay behind as the drag item.
        m_hDragItem = nullptr;
    }
    return TRUE;
}

LRESULT CUITreeCtrl::OnDragOverData(CDD_OleDropTargetInfo* pInfo)
{
    if (!pInfo->m_pDataObject)
        return TRUE;
    // FALSE makes DragOverItem report no effect, so the pointer shows that a drop is refused.
    if (!CClipboardFormats::Instance().HasAnyFormat(pInfo->m_pDataObject->GetIDataObject(FALSE)))
        return FALSE;
    // Copying is the default, and Shift turns it into a move. DragOverItem returns this effect to
    // OLE.
    pInfo->m_dropEffect = (pInfo->m_dwKeyState & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    return TRUE;
}

DROPEFFECT CUITreeCtrl::OnBeginDragData(NMTREEVIEWA* pNMTreeView, COleDataSource* pDataSource)
{
    if (pNMTreeView && pDataSource) {
        // The label travels as text, so a program that accepts text can take the drop.
        CCF_String label(GetItemText(pNMTreeView->itemNew.hItem));
        CClipboardFormats::Instance().CacheObject(pDataSource, &label, CClipboardFormats::kText);
    }
    // Nonzero, so a drag from this tree runs through OLE unless a derived class answers otherwise.
    return DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
}

// ---------------------------------------------------------------------------
// Background picture

void CUITreeCtrl::DeleteBackground()
{
    m_bitmap.DeleteObject();
    m_palette.DeleteObject();
    m_nBitmapWidth = m_nBitmapHeight = 0;
}

// Takes over the bitmap: it is freed when another replaces it or the tree is destroyed, and the
// caller must not delete it. A null handle just removes the picture.
BOOL CUITreeCtrl::SetBackgroundBitmap(HBITMAP hBitmap)
{
    DeleteBackground();
    if (!hBitmap)
        return TRUE;
    m_bitmap.Attach(hBitmap);
    BITMAP bm = {};
    m_bitmap.GetBitmap(&bm);
    m_nBitmapWidth = bm.bmWidth;
    m_nBitmapHeight = bm.bmHeight;
    DIBSECTION ds = {};
    DWORD colours = 0;
    int bits = bm.bmBitsPixel * bm.bmPlanes;
    // GetObject fills a whole DIBSECTION only for a bitmap that has one. For others the size
    // differs, and the depth from the BITMAP stands.
    if (::GetObjectA(hBitmap, sizeof ds, &ds) == static_cast<int>(sizeof ds)) {
        colours = ds.dsBmih.biClrUsed;
        bits = ds.dsBmih.biBitCount;
    }
    // A count of 0 means the full range of the depth: 4 bits give 16 colours and 8 bits give 256.
    // From 24 bits on the number is merely too large for the test below, so no table is read.
    if (colours == 0)
        colours = bits < 24 ? (1u << bits) : 0x1000000;
    if (colours <= 256) {
        HDC memory = ::CreateCompatibleDC(nullptr);
        if (!memory)
            return FALSE;
        // The colour table can only be read from a bitmap selected into a context.
        HGDIOBJ old = ::SelectObject(memory, hBitmap);
        RGBQUAD table[256];
        const UINT read = ::GetDIBColorTable(memory, 0, colours, table);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        if (read > 0) {
            // LOGPALETTE already contains one entry, so the block has room for one more than is
            // used.
            std::vector<BYTE> block(sizeof(LOGPALETTE) + read * sizeof(PALETTEENTRY));
            auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
            palette->palVersion = 0x300;
            palette->palNumEntries = static_cast<WORD>(read);
            for (UINT i = 0; i < read; i++)
                palette->palPalEntry[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
            m_palette.CreatePalette(palette);
        }
    }
    // A picture whose colours cannot be read (no colour table of its own)
    // is shown through the screen's palette.
    if (!m_palette.GetSafeHandle()) {
        HDC screen = ::GetDC(nullptr);
        m_palette.CreateHalftonePalette(screen);
        ::ReleaseDC(nullptr, screen);
    }
    Invalidate(TRUE);
    return TRUE;
}

void CUITreeCtrl::OnPaint()
{
    // Without a picture the control paints itself.
    if (!HasBackgroundBitmap()) {
        Default();
        return;
    }
    PaintWithPicture();
}

// Lets the control draw into memory and puts the picture wherever it left the window colour. For a
// background pixel the mask bit is 1: the control's pixel becomes 0, the tile's stays, and OR
// gives the tile. For a pixel of text the bit is 0: the tile's becomes 0 and OR gives the text.
void CUITreeCtrl::PaintWithPicture()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (!dc)
        return;
    CRect box(ps.rcPaint);
    CRect client;
    GetClientRect(&client);
    const int cx = client.Width(), cy = client.Height();
    // The picture's canvas is needed only for its context, into which m_bitmap goes later, so the
    // check below asks for the context and not for Ok.
    MemoryCanvas image(dc, cx, cy), mask(dc, cx, cy, true), tiles(dc, cx, cy), picture(dc, 1, 1);
    if (cx <= 0 || cy <= 0 || !image.Ok() || !mask.Ok() || !tiles.Ok() || !picture.Dc()) {
        ::EndPaint(m_hWnd, &ps);
        // EndPaint has to run on this path too, or the area would stay invalid and WM_PAINT would
        // come again and again.
        return;
    }
    // The control paints into the memory bitmap over the plain window
    // colour, which the mask then marks as background.
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    HBRUSH plain = ::CreateSolidBrush(window);
    ::FillRect(image.Dc(), &client, plain);
    ::DeleteObject(plain);
    // Draws the whole client area, custom colours and fonts included. The copy into the one-bit
    // mask after it turns pixels of the context's background colour into 1 and others into 0, so
    // that colour is set to the window's first.
    DefWindowProc(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(image.Dc()), PRF_CLIENT);

    ::SetBkColor(image.Dc(), window);
    ::BitBlt(mask.Dc(), 0, 0, cx, cy, image.Dc(), 0, 0, SRCCOPY);

    HPALETTE palette = GetPalette();
    HPALETTE oldWindowPalette = nullptr, oldPicturePalette = nullptr;
    if (palette && DisplayUsesPalette()) {
        oldWindowPalette = ::SelectPalette(dc, palette, FALSE);
        ::RealizePalette(dc);
        oldPicturePalette = ::SelectPalette(picture.Dc(), palette, FALSE);
    }
    HGDIOBJ oldPicture = ::SelectObject(picture.Dc(), m_bitmap.GetSafeHandle());
    const int w = m_nBitmapWidth, h = m_nBitmapHeight;
    // The steps and divisions below need a size above zero; a zero width would keep the loop from
    // ending.
    if (w > 0 && h > 0) {
        // The tiling starts at the first row and the horizontal scroll position, so the picture
        // moves along with the items.
        int top = 0;
        if (HTREEITEM root = GetRootItem()) {
            CRect row;
            if (GetItemRect(root, &row, FALSE))
                top = row.top;
        }
        int left = -GetScrollPos(SB_HORZ);
        // Tiles wholly above or left of the client area draw nothing.
        if (top < 0)
            top += (-top / h) * h;
        // Whole tiles are skipped but the offset within one is kept: with a width of 100, -250
        // becomes -50, and the tiles start at -50, 50, 150 and so on.
        if (left < 0)
            left += (-left / w) * w;
        for (int x = left; x < client.right; x += w)
            for (int y = top; y < client.bottom; y += h)
                ::BitBlt(tiles.Dc(), x, y, w, h, picture.Dc(), 0, 0, SRCCOPY);
    }
    ::SelectObject(picture.Dc(), oldPicture);

    // Background pixels of the control's image become black, so do the
    // item pixels of the tiles; OR then joins the two.
    ::SetBkColor(image.Dc(), RGB(0, 0, 0));
    ::SetTextColor(image.Dc(), RGB(255, 255, 255));
    ::BitBlt(image.Dc(), box.left, box.top, box.Width(), box.Height(), mask.Dc(), box.left, box.top, SRCAND);
    ::SetBkColor(tiles.Dc(), RGB(255, 255, 255));
    ::SetTextColor(tiles.Dc(), RGB(0, 0, 0));
    ::BitBlt(tiles.Dc(), box.left, box.top, box.Width(), box.Height(), mask.Dc(), box.left, box.top, SRCAND);
    ::BitBlt(image.Dc(), box.left, box.top, box.Width(), box.Height(), tiles.Dc(), box.left, box.top, SRCPAINT);
    ::BitBlt(dc, box.left, box.top, box.Width(), box.Height(), image.Dc(), box.left, box.top, SRCCOPY);

    // The old palettes go back before the contexts are released.
    if (oldPicturePalette)
        ::SelectPalette(picture.Dc(), oldPicturePalette, FALSE);
    if (oldWindowPalette)
        ::SelectPalette(dc, oldWindowPalette, FALSE);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CUITreeCtrl::OnEraseBkgnd(CDC*)
{
    // TRUE claims the erasing as done. PaintWithPicture covers the whole area to be painted, and a
    // plain fill before it would flicker.
    if (HasBackgroundBitmap())
        return TRUE;
    return static_cast<BOOL>(Default());
}

void CUITreeCtrl::OnHScroll(UINT, UINT, CScrollBar*)
{
    // Scrolling by itself repaints only the strip that comes into view, while the picture has to
    // be put together again for the whole window. The ticks of a drag arrive in OnVScroll as well.
    if (HasBackgroundBitmap())
        Invalidate(FALSE);
    Default();
}

void CUITreeCtrl::OnVScroll(UINT, UINT, CScrollBar*)
{
    if (HasBackgroundBitmap())
        Invalidate(FALSE);
    Default();
}

BOOL CUITreeCtrl::OnQueryNewPalette()
{
    HPALETTE palette = GetPalette();
    if (!palette || !DisplayUsesPalette())
        return static_cast<BOOL>(Default());
    HDC dc = ::GetDC(m_hWnd);
    HPALETTE old = ::SelectPalette(dc, palette, FALSE);
    // Returns how many palette entries changed; with none the picture's colours still hold and no
    // repaint is needed.
    const UINT changed = ::RealizePalette(dc);
    ::SelectPalette(dc, old, FALSE);
    ::ReleaseDC(m_hWnd, dc);
    if (changed)
        Invalidate(TRUE);
    return static_cast<BOOL>(changed);
}

void CUITreeCtrl::OnPaletteChanged(CWnd* pFocusWnd)
{
    Default();
    // The test against this window prevents a loop: realizing the palette sends the message again,
    // with this window as its cause.
    if (pFocusWnd != this && GetPalette() && DisplayUsesPalette())
        OnQueryNewPalette();
}
