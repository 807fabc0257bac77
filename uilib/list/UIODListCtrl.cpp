// CUIODListCtrl: the message map, creation and destruction of the window,
// the routing of the list's notifications, and the items: their data, their
// texts and the image lists they draw from. The other concerns each have a
// file of their own (UIODList*.cpp).
#include "list/UIODListCtrl.h"

#include <shellapi.h>

#include <climits>

IMPLEMENT_DYNCREATE(CUIODListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CUIODListCtrl, CListCtrl)
    ON_MESSAGE(WM_UILIST_PROPERTIES, OnPropertiesMsg)
    ON_MESSAGE(WM_UILIST_DELETE, OnDeleteMsg)
    ON_MESSAGE(WM_UILIST_CONTEXTMENU, OnContextMenuMsg)
    ON_MESSAGE(WM_UILIST_RENAME, OnRenameMsg)
    ON_MESSAGE(WM_UILIST_REFRESH, OnRefreshMsg)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_DROPFILES()
    ON_MESSAGE(LVM_SETCOLUMNWIDTH, OnSetColumnWidthMsg)
    ON_MESSAGE(LVM_DELETEALLITEMS, OnDeleteAllItemsMsg)
    ON_MESSAGE(WM_UILIST_COLUMNWIDTH, OnColumnWidth)
    ON_WM_CONTEXTMENU()
    ON_WM_INITMENUPOPUP()
    ON_COMMAND_RANGE(42771, 42786, OnViewCommand)
    ON_MESSAGE(WM_APP_OLE_DD_DROP, OnDragMsg)
    ON_MESSAGE(WM_APP_OLE_DD_BEGINDRAG, OnBeginDragMsg)
    ON_MESSAGE(WM_APP_OLE_DD_OVER, OnDragMsg)
    ON_MESSAGE(WM_APP_OLE_DD_ENTER, OnDragMsg)
    ON_MESSAGE(WM_APP_OLE_DD_LEAVE, OnDragMsg)
    ON_MESSAGE(LVM_GETITEMTEXTA, OnGetItemText)
END_MESSAGE_MAP()

CUIODListCtrl::CUIODListCtrl(BOOL bDropTarget)
    : m_bDropTarget(bDropTarget ? 1 : 0)
{
}

// The item data and both image lists belong to this object. Either image pointer may still be null
// if no icon was ever added, which delete accepts.
CUIODListCtrl::~CUIODListCtrl()
{
    m_objList.DeleteAll();
    delete m_pSmallImages;
    delete m_pLargeImages;
}

void CUIODListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    EnableToolTips(m_bCellTips);
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    // The header may already be attached, and a CWnd can hold just one window. InitListCtrl makes
    // the same test for a header that appears later.
    if (header && !m_HeaderCtrl.GetSafeHwnd())
        m_HeaderCtrl.SubclassWindow(header);
}

int CUIODListCtrl::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CListCtrl::OnCreate(lpcs) == -1)
        return -1;
    if (m_bDropTarget) {
        // Without OLE in the thread there are no OLE drops, only the shell's files.
        m_OleDropTarget.Register(this);
        if (m_bAcceptFiles)
            ::DragAcceptFiles(GetSafeHwnd(), TRUE);
    }
    return 0;
}

void CUIODListCtrl::OnDestroy()
{
    // Saved before the base class handles the message, while the window and its columns can still
    // be queried.
    SaveProfile();
    CListCtrl::OnDestroy();
}

CUIListCtrlData* CUIODListCtrl::NewItemData(CObject* pExtData, int nColumns)
{
    auto* data = new CUIListCtrlData(nColumns);
    // FALSE leaves pExtData with the caller: deleting the row's data does not delete it.
    data->SetExtData(pExtData, FALSE);
    return data;
}

// Filling a list sends it one insert a row. Through the system's message
// passing and our own procedure, which hands it on untouched, that took a
// fifth of what a 10,000-file fill adds to reading the folder. Procedures put
// in front of ours (the drop target's destroy watch) see no inserts: none
// takes one. Another thread's insert is sent as before, for the window's own
// thread to make.
int CUIODListCtrl::InsertRow(LVITEMA* pItem)
{
    // The thread id and the map search are cached for one window handle; a new handle makes them
    // be looked up again.
    if (m_hWnd && m_hWndOfThread != m_hWnd) {
        m_dwWindowThread = ::GetWindowThreadProcessId(m_hWnd, nullptr);
        m_hWndOfThread = m_hWnd;
        // The maps are the class's, fixed for the object's life: searched
        // once, not for each of a fill's rows.
        m_bInsertMapped = FindMessageEntry(GetMessageMap(), LVM_INSERTITEMA) != nullptr;
    }
    // The direct call needs a window, its own thread and a superclass procedure to call: without
    // one, DefWindowProc would end in the system's default procedure, which knows no list
    // messages. A class that maps the insert must also still see it. Failing any of these, the
    // ordinary message is sent.
    if (!m_hWnd || m_dwWindowThread != ::GetCurrentThreadId() || !*GetSuperWndProcAddr() || m_bInsertMapped)
        return InsertItem(pItem);
    return static_cast<int>(DefWindowProc(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

int CUIODListCtrl::AddItem(CObject* pExtData, int nImage)
{
    const int columns = GetColumnCount();
    // Nothing is created here when there are no columns, so pExtData stays untouched with the
    // caller.
    if (columns == 0)
        return -1;
    return AddRow(NewItemData(pExtData, columns), nImage);
}

int CUIODListCtrl::AddItem(int nImage)
{
    return AddRow(new CUIStrListCtrlData(GetColumnCount()), nImage);
}

// Takes ownership of pData whatever the outcome: it is deleted if the insert fails and joins
// m_objList if it succeeds. The row's lParam points to it, which is how GetListCtrlData finds it
// again. The text is a callback, so the list holds no copy and asks for it when needed.
int CUIODListCtrl::AddRow(CUIListCtrlData* pData, int nImage, int nAt)
{
    LVITEMA row = {};
    row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    row.iItem = nAt;  // past the last: the list takes its count
    row.pszText = LPSTR_TEXTCALLBACKA;
    row.iImage = nImage;
    row.lParam = reinterpret_cast<LPARAM>(pData);
    const int index = InsertRow(&row);
    if (index < 0) {
        delete pData;
        return -1;
    }
    // m_objList is there for ownership and follows the order of creation, not the order of rows;
    // an item index must not be used to look into it.
    m_objList.AddTail(pData);
    return index;
}

// Goes through the list's own lParam, so the answer stays right after sorting or deleting moves
// rows. A negative or unknown index gives null, and the methods that take an item index rely on
// that.
CUIListCtrlData* CUIODListCtrl::GetListCtrlData(int nItem) const
{
    if (nItem < 0)
        return nullptr;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    if (!GetItem(&item))
        return nullptr;
    return reinterpret_cast<CUIListCtrlData*>(item.lParam);
}

CUIStrListCtrlData* CUIODListCtrl::GetStrListCtrlData(int nItem) const
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    // Rows made by NewItemData carry the plain data class; the runtime check gives null for those
    // instead of a wrong cast.
    return data && data->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData)) ? static_cast<CUIStrListCtrlData*>(data) : nullptr;
}

BOOL CUIODListCtrl::SetItemData(int nItem, CObject* pExtData, BOOL bAutoDelete)
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    if (!data)
        return FALSE;
    data->SetExtData(pExtData, bAutoDelete);
    return TRUE;
}

CObject* CUIODListCtrl::GetItemObject(int nItem) const
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    return data ? data->GetExtData() : nullptr;
}

int CUIODListCtrl::SetIcon(int nItem, int nImage)
{
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = nItem;
    item.iImage = nImage;
    SetItem(&item);
    return nImage;
}

void CUIODListCtrl::CreateImageLists()
{
    const CSize sizeSmall(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
    const CSize sizeLarge(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
    // The list may still hold the old ones: install the new lists first.
    auto* small = new CImageList;
    auto* large = new CImageList;
    small->Create(sizeSmall.cx, sizeSmall.cy, ILC_COLOR16 | ILC_MASK, 1, 1);
    large->Create(sizeLarge.cx, sizeLarge.cy, ILC_COLOR16 | ILC_MASK, 1, 1);
    if (GetSafeHwnd()) {
        SetImageList(small, LVSIL_SMALL);
        SetImageList(large, LVSIL_NORMAL);
    }
    // Deleting a CImageList destroys its handle, so this has to wait until the window has been
    // given the new lists.
    delete m_pSmallImages;
    delete m_pLargeImages;
    m_pSmallImages = small;
    m_pLargeImages = large;
}

void CUIODListCtrl::GetImageLists(CImageList*& pSmall, CImageList*& pLarge)
{
    // A window without a small image list gets both lists here, on first use.
    if (!GetSafeHwnd() || !SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL))
        CreateImageLists();
    pSmall = GetSafeHwnd() ? GetImageList(LVSIL_SMALL) : m_pSmallImages;
    pLarge = GetSafeHwnd() ? GetImageList(LVSIL_NORMAL) : m_pLargeImages;
}

// Adds one icon to the small and large lists together. An item has a single image index for both
// views, so the two lists must be filled in step; an icon added to one alone would shift the later
// ones against each other.
int CUIODListCtrl::AddIcon(UINT nIconId)
{
    HICON icon = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIconId), IMAGE_ICON, 0, 0, 0));
    if (!icon)
        return -1;
    CImageList* small = nullptr;
    CImageList* large = nullptr;
    GetImageLists(small, large);
    const int index = small && small->GetSafeHandle() ? small->Add(icon) : -1;
    const int normal = large && large->GetSafeHandle() ? large->Add(icon) : -1;
    ::DestroyIcon(icon);
    // Id 0 is not recorded. It also ends the id array given to InitListCtrl, so it names no icon
    // there.
    if (nIconId && index >= 0)
        m_iconMap[nIconId] = index;
    return index < 0 || normal < 0 ? -1 : index;
}

int CUIODListCtrl::GetIconIndex(UINT nIconId) const
{
    int index = -1;
    return m_iconMap.Lookup(nIconId, index) ? index : -1;
}

int CUIODListCtrl::GetStateImageOffset() const
{
    // Asked of the list, which is the one owner of its state list.
    HIMAGELIST states = GetSafeHwnd() ? ListView_GetImageList(m_hWnd, LVSIL_STATE) : nullptr;
    int cx = 0, cy = 0;
    // Without a state image list the offset is 0, and cell contents start at their usual place.
    return states && ImageList_GetIconSize(states, &cx, &cy) ? cx : 0;
}

int CUIODListCtrl::SetCurSel(int nItem)
{
    if (GetItemCount() == 0)
        return -1;
    // Returns 1 or -1, not the item's index. Selection and focus are set in one call because
    // OnChildNotify calls OnSelChanged only for a change that carries both. Other selected rows
    // are not cleared here.
    return SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED) ? 1 : -1;
}

LRESULT CUIODListCtrl::OnDeleteAllItemsMsg(WPARAM, LPARAM)
{
    // The hook runs first, while the rows and their data are both still there to be read.
    OnDeleteAllItems();
    // The list lets its items go first: none of them points at freed data.
    LRESULT result = Default();
    m_objList.DeleteAll();
    return result;
}

// The window must have no rows left when this is called, or their lParam would point at freed
// data; InitListCtrl deletes the rows and columns first. The per-column arrays go too, since they
// describe columns that are gone.
void CUIODListCtrl::FreeItemData()
{
    m_objList.DeleteAll();
    m_widths.RemoveAll();
    m_order.RemoveAll();
    m_types.RemoveAll();
}

int CUIODListCtrl::CopyItemText(int nItem, int nCol, LPSTR pszBuffer, int cchMax)
{
    if (!pszBuffer || cchMax <= 0)
        return 0;
    // The buffer is a valid empty string from here on, whichever way the method returns.
    pszBuffer[0] = 0;
    CUIListCtrlData* data = GetListCtrlData(nItem);
    if (!data)
        return 0;
    if (data->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData))) {
        CString text = static_cast<CUIStrListCtrlData*>(data)->GetText(nCol);
        // Cuts to cchMax - 1 characters and terminates: with cchMax 5, "Folder" becomes "Fold" and
        // the method returns 4.
        lstrcpynA(pszBuffer, text, cchMax);
    } else {
        // A derived list answers through its own display information.
        NMLVDISPINFOA info = {};
        info.hdr.hwndFrom = GetSafeHwnd();
        info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        info.hdr.code = LVN_GETDISPINFOA;
        info.item.mask = LVIF_TEXT;
        info.item.iItem = nItem;
        info.item.iSubItem = nCol;
        info.item.lParam = reinterpret_cast<LPARAM>(data);
        info.item.pszText = pszBuffer;
        info.item.cchTextMax = cchMax;
        OnGetDispInfo(&info);
        // OnGetDispInfo may write into the buffer or point pszText at a string of its own; the
        // second case still needs the copy. LPSTR_TEXTCALLBACKA is a marker, not an address, and
        // must not be read.
        if (info.item.pszText && info.item.pszText != pszBuffer && info.item.pszText != LPSTR_TEXTCALLBACKA)
            lstrcpynA(pszBuffer, info.item.pszText, cchMax);
        pszBuffer[cchMax - 1] = 0;
    }
    return lstrlenA(pszBuffer);
}

// Rows are inserted with callback text, which the list would normally fetch by notifying its
// parent. Answering here reads the row's data directly, so getting a text does not depend on the
// parent.
LRESULT CUIODListCtrl::OnGetItemText(WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<LVITEMA*>(lParam);
    if (!item)
        return 0;
    // The characters copied, without the terminator, as the list's own answer.
    return CopyItemText(static_cast<int>(wParam), item->iSubItem, item->pszText, item->cchTextMax);
}

BOOL CUIODListCtrl::OnGetDispInfo(NMLVDISPINFOA* pDispInfo)
{
    if (!(pDispInfo->item.mask & LVIF_TEXT))
        return FALSE;
    auto* data = reinterpret_cast<CUIListCtrlData*>(pDispInfo->item.lParam);
    // A request may come without lParam; the row's data is then looked up by its index.
    if (!data)
        data = GetListCtrlData(pDispInfo->item.iItem);
    // FALSE says the text was not supplied here, which leaves the request to a derived class or
    // the parent.
    if (!data || !data->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData)))
        return FALSE;
    CString text = static_cast<CUIStrListCtrlData*>(data)->GetText(pDispInfo->item.iSubItem);
    if (pDispInfo->item.pszText && pDispInfo->item.cchTextMax > 0)
        lstrcpynA(pDispInfo->item.pszText, text, pDispInfo->item.cchTextMax);
    return TRUE;
}

// Receives what the parent reflects back. TRUE ends the handling here, and FALSE lets the parent
// handle the message as well, so each case's return value decides who else sees it.
BOOL CUIODListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
        if (message == WM_DRAWITEM)
            DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        else
            MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->hwndFrom != GetSafeHwnd())
        return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    LRESULT dummy = 0;
    // pResult may be null; the dummy lets the handlers below write a result without testing for
    // that.
    LRESULT* result = pResult ? pResult : &dummy;
    switch (hdr->code) {
    case LVN_GETDISPINFOA:
        return OnGetDispInfo(reinterpret_cast<NMLVDISPINFOA*>(hdr));
    case LVN_COLUMNCLICK:
        *result = 0;
        return OnColumnClick(reinterpret_cast<NMLISTVIEW*>(hdr));
    case LVN_ENDLABELEDITA:
        return OnEndLabelEdit(reinterpret_cast<NMLVDISPINFOA*>(hdr), result);
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        // Both bits are needed: a row that only gains the focus, or loses its selection, is no new
        // current item.
        if ((nm->uNewState & (LVIS_SELECTED | LVIS_FOCUSED)) == (LVIS_SELECTED | LVIS_FOCUSED))
            return OnSelChanged(nm->iItem, result);
        return FALSE;
    }
    case NM_CUSTOMDRAW: {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        switch (cd->nmcd.dwDrawStage) {
        // Custom drawing is asked for stage by stage. Without this answer the list would send no
        // item stages, and the item handlers below would not run. The sub-item stages depend in
        // the same way on what OnItemPrePaint answers.
        case CDDS_PREPAINT:
            *result = CDRF_NOTIFYITEMDRAW;
            return TRUE;
        case CDDS_ITEMPREPAINT:
            return OnItemPrePaint(cd, result);
        case CDDS_ITEMPOSTPAINT:
            return OnItemPostPaint(cd, result);
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            return OnSubItemPrePaint(cd, result);
        case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
            return OnSubItemPostPaint(cd, result);
        default:
            return FALSE;
        }
    }
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG:
        BeginDrag(reinterpret_cast<NMLISTVIEW*>(hdr), hdr->code == LVN_BEGINRDRAG);
        *result = 0;
        return FALSE;  // the parent hears of it too
    case NM_RETURN:
        return OnReturn(hdr);
    case NM_DBLCLK:
        return OnDblClick(hdr);
    default:
        return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    }
}

// Handles notifications from the list's own child windows, the tooltip and the header, which reach
// the list as their parent; OnChildNotify handles the ones the list itself sends.
BOOL CUIODListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // The tooltip may ask in either character set, so both codes lead to the same handler.
    if (hdr && (hdr->code == TTN_GETDISPINFOA || hdr->code == TTN_GETDISPINFOW))
        return OnCellTipText(hdr, pResult);
    // OnHeaderTrack returns TRUE when it refuses a drag of a column border. At the end of a
    // permitted drag it posts WM_UILIST_COLUMNWIDTH and returns FALSE, so the base class still
    // gets the notification and the width is read afterwards.
    if (hdr && hdr->hwndFrom == m_HeaderCtrl.GetSafeHwnd() && OnHeaderTrack(reinterpret_cast<NMHEADERA*>(hdr), pResult))
        return TRUE;
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

LRESULT CUIODListCtrl::SendUpdateHint(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    // The parent's answer is passed back; without a parent the result is 0.
    return parent ? parent->SendMessage(WM_UILIST_UPDATEHINT, wParam, lParam) : 0;
}
