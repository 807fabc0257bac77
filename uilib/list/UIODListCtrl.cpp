#include "list/UIODListCtrl.h"

#include "app/UIApp.h"
#include "res/UiLibIds.h"
#include "list/LocaleInfo.h"
#include "shell/ClipboardFormats.h"
#include "list/ODInPlaceEdit.h"

#include <shellapi.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_DYNAMIC(CUIODHeaderCtrl, CHeaderCtrl)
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
    ON_MESSAGE(LVM_SETTEXTCOLOR, OnSetColorMsg)
    ON_MESSAGE(LVM_SETTEXTBKCOLOR, OnSetColorMsg)
    ON_MESSAGE(LVM_SETBKCOLOR, OnSetColorMsg)
    ON_MESSAGE(LVM_SETIMAGELIST, OnSetImageListMsg)
    ON_MESSAGE(LVM_INSERTCOLUMNA, OnInsertColumnMsg)
    ON_MESSAGE(LVM_INSERTCOLUMNW, OnInsertColumnMsg)
    ON_MESSAGE(LVM_DELETECOLUMN, OnDeleteColumnMsg)
    ON_MESSAGE(LVM_GETITEMTEXTA, OnGetItemText)
END_MESSAGE_MAP()

namespace {

// A whole number of the text's leading characters, as atoi reads them.
long long LeadingInteger(const CString& text)
{
    return std::strtoll(text, nullptr, 10);
}

CString KeepChars(const CString& text, const char* keep)
{
    CString out;
    for (int i = 0; i < text.GetLength(); i++) {
        char c = text[i];
        if ((c >= '0' && c <= '9') || std::strchr(keep, c))
            out += c;
    }
    return out;
}

// A grouped number ("1,234.5" in the user's formats) as its value.
double GroupedValue(const CString& text)
{
    const CUILocaleInfo* locale = CUILocaleInfo::Get();
    const char thousand = locale->m_strThousand.IsEmpty() ? 0 : locale->m_strThousand[0];
    const char decimal = locale->m_strDecimal.IsEmpty() ? '.' : locale->m_strDecimal[0];
    std::string plain;
    for (int i = 0; i < text.GetLength(); i++) {
        char c = text[i];
        if (c == thousand && thousand != decimal)
            continue;
        plain += c == decimal ? '.' : c;
    }
    return std::strtod(plain.c_str(), nullptr);
}

// A duration shown as minutes:seconds, or a plain number of seconds.
long long DurationValue(const CString& text)
{
    const char* s = text;
    char* end = nullptr;
    long long first = std::strtoll(s, &end, 10);
    if (end && *end == ':')
        return first * 60 + std::strtoll(end + 1, nullptr, 10);
    return first;
}

template <class T>
int Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

double DateValue(const CString& text)
{
    if (text.IsEmpty())
        return 0;
    COleDateTime date;
    if (!date.ParseDateTime(text))
        return 0;
    return date.m_dt;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header

BOOL CUIODHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CHeaderCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

void CUIODHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    CRect rc(dis->rcItem);
    int saved = ::SaveDC(dc);
    HRGN clip = ::CreateRectRgnIndirect(&rc);
    ::SelectClipRgn(dc, clip);
    ::DeleteObject(clip);
    ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    SIZE space{};
    ::GetTextExtentPoint32A(dc, " ", 1, &space);
    const int s = space.cx > 0 ? space.cx : 3;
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
    const bool sorted = static_cast<int>(dis->itemID) == m_nSortCol;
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

// ---------------------------------------------------------------------------
// Construction

CUIODListCtrl::CUIODListCtrl(BOOL bDropTarget)
    : m_crBkColor(::GetSysColor(COLOR_WINDOW)),
      m_crTextBkColor(::GetSysColor(COLOR_WINDOW)),
      m_crTextColor(::GetSysColor(COLOR_WINDOWTEXT)),
      m_bDropTarget(bDropTarget ? 1 : 0)
{
}

CUIODListCtrl::~CUIODListCtrl()
{
    m_objList.DeleteAll();
    delete m_pSmallImages;
    delete m_pLargeImages;
}

void CUIODListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    m_nColumns = CountColumns();  // a list of a dialog may have its columns already
    EnableToolTips(m_bCellTips);
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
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

void CUIODListCtrl::OnDropFiles(HDROP hDrop)
{
    POINT pt = {0, 0};
    ::DragQueryPoint(hDrop, &pt);
    UINT flags = 0;
    const int item = HitTest(CPoint(pt), &flags);
    const UINT count = ::DragQueryFileA(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; i++) {
        // A name longer than a path can be would arrive cut: it is left out.
        char path[MAX_PATH];
        const UINT length = ::DragQueryFileA(hDrop, i, nullptr, 0);
        if (length == 0 || length >= MAX_PATH || ::DragQueryFileA(hDrop, i, path, MAX_PATH) != length)
            continue;
        OnDropFile(item, path, flags);
    }
    // The drop's memory is the receiver's to free.
    ::DragFinish(hDrop);
}

void CUIODListCtrl::OnDestroy()
{
    SaveProfile();
    CListCtrl::OnDestroy();
}

// The column count follows what the list did with each insert and delete
// (a refused one changes nothing), so the many callers that check a column
// need not ask the header every time.
LRESULT CUIODListCtrl::OnInsertColumnMsg(WPARAM, LPARAM)
{
    const LRESULT index = Default();
    if (index >= 0)
        m_nColumns++;
    return index;
}

LRESULT CUIODListCtrl::OnDeleteColumnMsg(WPARAM, LPARAM)
{
    const LRESULT done = Default();
    if (done && m_nColumns > 0)
        m_nColumns--;
    return done;
}

int CUIODListCtrl::CountColumns() const
{
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header)
        return static_cast<int>(::SendMessage(header, HDM_GETITEMCOUNT, 0, 0));
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT;
    int n = 0;
    while (GetColumn(n, &col))
        n++;
    return n;
}

// ---------------------------------------------------------------------------
// Items

CUIListCtrlData* CUIODListCtrl::NewItemData(CObject* pExtData, int nColumns)
{
    auto* data = new CUIListCtrlData(nColumns);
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
    if (m_hWnd && m_hWndOfThread != m_hWnd) {
        m_dwWindowThread = ::GetWindowThreadProcessId(m_hWnd, nullptr);
        m_hWndOfThread = m_hWnd;
    }
    if (!m_hWnd || m_dwWindowThread != ::GetCurrentThreadId() || !*GetSuperWndProcAddr() ||
        FindMessageEntry(GetMessageMap(), LVM_INSERTITEMA))
        return InsertItem(pItem);
    return static_cast<int>(DefWindowProc(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

namespace {
LVITEMA RowWithData(CUIListCtrlData* data, int image)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = INT_MAX;  // after the last: the list takes its count
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.iImage = image;
    item.lParam = reinterpret_cast<LPARAM>(data);
    return item;
}
}  // namespace

int CUIODListCtrl::AddItem(CObject* pExtData, int nImage)
{
    const int columns = GetColumnCount();
    if (columns == 0)
        return -1;
    CUIListCtrlData* data = NewItemData(pExtData, columns);
    LVITEMA row = RowWithData(data, nImage);
    int index = InsertRow(&row);
    if (index < 0) {
        delete data;
        return -1;
    }
    m_objList.AddTail(data);
    return index;
}

int CUIODListCtrl::AddItem(int nImage)
{
    auto* data = new CUIStrListCtrlData(GetColumnCount());
    LVITEMA row = RowWithData(data, nImage);
    int index = InsertRow(&row);
    if (index < 0) {
        delete data;
        return -1;
    }
    m_objList.AddTail(data);
    return index;
}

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
    m_sizeSmall = CSize(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
    m_sizeLarge = CSize(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
    // The list may still hold the old ones: install the new lists first.
    auto* small = new CImageList;
    auto* large = new CImageList;
    small->Create(m_sizeSmall.cx, m_sizeSmall.cy, ILC_COLOR16 | ILC_MASK, 1, 1);
    large->Create(m_sizeLarge.cx, m_sizeLarge.cy, ILC_COLOR16 | ILC_MASK, 1, 1);
    if (GetSafeHwnd()) {
        SetImageList(small, LVSIL_SMALL);
        SetImageList(large, LVSIL_NORMAL);
    }
    delete m_pSmallImages;
    delete m_pLargeImages;
    m_pSmallImages = small;
    m_pLargeImages = large;
}

void CUIODListCtrl::GetImageLists(CImageList*& pSmall, CImageList*& pLarge)
{
    if (!GetSafeHwnd() || !SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL))
        CreateImageLists();
    pSmall = GetSafeHwnd() ? GetImageList(LVSIL_SMALL) : m_pSmallImages;
    pLarge = GetSafeHwnd() ? GetImageList(LVSIL_NORMAL) : m_pLargeImages;
}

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
    if (nIconId && index >= 0)
        m_iconMap[nIconId] = index;
    return index < 0 || normal < 0 ? -1 : index;
}

int CUIODListCtrl::GetIconIndex(UINT nIconId) const
{
    int index = -1;
    return m_iconMap.Lookup(nIconId, index) ? index : -1;
}

LRESULT CUIODListCtrl::OnSetImageListMsg(WPARAM wParam, LPARAM lParam)
{
    if (wParam == LVSIL_STATE) {
        int cx = 0, cy = 0;
        m_nStateOffset = lParam && ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(lParam), &cx, &cy) ? cx : 0;
    }
    return Default();
}

int CUIODListCtrl::SetCurSel(int nItem)
{
    if (GetItemCount() == 0)
        return -1;
    return SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED) ? 1 : -1;
}

LRESULT CUIODListCtrl::OnDeleteAllItemsMsg(WPARAM, LPARAM)
{
    OnDeleteAllItems();
    // The list lets its items go first: none of them points at freed data.
    LRESULT result = Default();
    m_objList.DeleteAll();
    return result;
}

void CUIODListCtrl::FreeItemData()
{
    m_objList.DeleteAll();
    m_widths.RemoveAll();
    m_order.RemoveAll();
    m_types.RemoveAll();
    m_bHasWidths = m_bHasOrder = FALSE;
}

// ---------------------------------------------------------------------------
// Appearance

void CUIODListCtrl::SetItemTextColor(int nItem, int nCol, COLORREF cr)
{
    if (CUIListCtrlData* data = GetListCtrlData(nItem)) {
        data->SetTextColor(nCol, cr);
        RedrawItem(nItem);
    }
}

void CUIODListCtrl::ResetItemTextColor(int nItem, int nCol)
{
    SetItemTextColor(nItem, nCol, ::GetSysColor(COLOR_WINDOWTEXT));
}

void CUIODListCtrl::SetItemBkColor(int nItem, int nCol, COLORREF cr)
{
    if (CUIListCtrlData* data = GetListCtrlData(nItem)) {
        data->SetBkColor(nCol, cr);
        RedrawItem(nItem);
    }
}

BOOL CUIODListCtrl::SetItemFont(int nItem, CFont* pFont)
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    return data && pFont ? data->SetFont(pFont, -1) : FALSE;
}

BOOL CUIODListCtrl::SetSubItemFont(int nItem, int nCol, CFont* pFont)
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    return data && pFont ? data->SetFont(pFont, nCol) : FALSE;
}

void CUIODListCtrl::SetItemBold(int nItem, BOOL bBold)
{
    SetSubItemBold(nItem, -1, bBold);
}

void CUIODListCtrl::SetSubItemBold(int nItem, int nCol, BOOL bBold)
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    if (!data)
        return;
    if (!data->HasFonts(nCol))
        data->SetFont(GetFont(), nCol);
    LOGFONTA lf{};
    CFont* font = data->GetFont(nCol < 0 ? 0 : nCol);
    if (!font || !font->GetLogFont(&lf)) {
        HGDIOBJ stock = ::GetStockObject(DEFAULT_GUI_FONT);
        ::GetObjectA(stock, sizeof lf, &lf);
    }
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    if (nCol >= 0)
        data->CreateFont(nCol, lf);
    else
        for (int i = 0; i < data->GetFontSlots(); i++)
            data->CreateFont(i, lf);
    RedrawItem(nItem);
    UpdateWindow();
}

void CUIODListCtrl::SetItemExtraText(int nItem, LPCSTR pszText)
{
    if (CUIStrListCtrlData* data = GetStrListCtrlData(nItem))
        data->SetExtraText(pszText);
}

BOOL CUIODListCtrl::SetColumnFormat(int nCol, int nFormat)
{
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT;
    col.fmt = nFormat;
    return SetColumn(nCol, &col);
}

BOOL CUIODListCtrl::RedrawItem(int nItem)
{
    CRect rc;
    if (!GetItemRect(nItem, &rc, LVIR_BOUNDS))
        return FALSE;
    RedrawItems(nItem, nItem);
    return TRUE;
}

LRESULT CUIODListCtrl::OnSetColorMsg(WPARAM, LPARAM lParam)
{
    const MSG* msg = GetCurrentMessage();
    const COLORREF cr = static_cast<COLORREF>(lParam);
    if (msg->message == LVM_SETBKCOLOR)
        m_crBkColor = cr;
    else if (msg->message == LVM_SETTEXTBKCOLOR)
        m_crTextBkColor = cr;
    else
        m_crTextColor = cr;
    return Default();
}

void CUIODListCtrl::SetFullRowSel(BOOL bOn)
{
    if (!bOn == !m_bFullRowSel)
        return;
    m_bFullRowSel = bOn;
    if (!(GetStyle() & LVS_OWNERDRAWFIXED))
        SetExtendedStyleBits(LVS_EX_FULLROWSELECT, bOn);
    int first = GetNextItem(-1, LVNI_SELECTED);
    if (first >= 0)
        RedrawItem(first);
    SaveProfile();
}

int CUIODListCtrl::GetViewType() const
{
    return static_cast<int>(GetStyle() & LVS_TYPEMASK);
}

void CUIODListCtrl::SetViewType(int nType)
{
    DWORD style = GetStyle();
    if ((style & LVS_TYPEMASK) == static_cast<DWORD>(nType & LVS_TYPEMASK))
        return;
    ModifyStyle(LVS_TYPEMASK, static_cast<DWORD>(nType & LVS_TYPEMASK));
    m_nViewType = nType & LVS_TYPEMASK;
    SaveProfile();
}

void CUIODListCtrl::SetExtendedStyleBits(DWORD dwBits, BOOL bOn)
{
    DWORD previous = GetExtendedStyle();
    SetExtendedStyle(bOn ? (previous | dwBits) : (previous & ~dwBits));
    if (previous != 0)
        SaveProfile();
}

// ---------------------------------------------------------------------------
// Columns and values

void CUIODListCtrl::EnsureColumnArrays(int nColumns)
{
    for (int i = m_types.GetSize(); i < nColumns; i++)
        m_types.Add(0);
    for (int i = m_order.GetSize(); i < nColumns; i++)
        m_order.Add(i);
    for (int i = m_widths.GetSize(); i < nColumns; i++)
        m_widths.Add(GetColumnWidth(i));
}

int CUIODListCtrl::InitListCtrl(UINT nIconId, LPCSTR pszHeadings, LPCSTR pszProfile)
{
    const UINT ids[2] = {nIconId, 0};
    return InitListCtrl(ids, pszHeadings, pszProfile);
}

int CUIODListCtrl::InitListCtrl(const UINT* pIconIds, LPCSTR pszHeadings, LPCSTR pszProfile)
{
    CString headings(pszHeadings ? pszHeadings : "");
    if (headings.GetLength() > kMaxHeadingBytes)
        headings = headings.Left(kMaxHeadingBytes);
    const bool named = pszProfile && *pszProfile;
    if (named) {
        SaveProfile();
        m_strSection = CString("Settings\\") + pszProfile;
    }
    int columns = GetColumnCount();
    if (columns > 0) {
        if (m_strHeadings == headings)
            return columns;
        DeleteAllItems();
        for (int i = 0; i < columns; i++)
            DeleteColumn(0);
        FreeItemData();
    }
    if (!m_strSection.IsEmpty()) {
        LoadProfile();
        if (!m_strHeadings.IsEmpty() && m_strHeadings != headings) {
            // The saved layout belongs to other columns: keep none of it.
            m_strHeadings = headings;
            m_order.RemoveAll();
            m_widths.RemoveAll();
            m_bHasOrder = m_bHasWidths = FALSE;
            SaveProfile();
        }
    }
    if (m_dwExStyle)
        SetExtendedStyle(m_dwExStyle);

    for (const UINT* id = pIconIds; id && *id; id++)
        AddIcon(*id);  // an icon that does not load is skipped

    // Every space ends a title: two in a row make an empty one.
    int col = 0, start = 0;
    for (int i = 0; i <= headings.GetLength(); i++) {
        if (i < headings.GetLength() && headings[i] != ' ')
            continue;
        CString title = headings.Mid(start, i - start);
        if (InsertColumn(col, title, LVCFMT_LEFT, 100, col) >= 0)
            col++;
        start = i + 1;
    }
    m_strHeadings = headings;
    ApplySavedLayout();
    if (named)
        SaveProfile();
    if (!m_HeaderCtrl.GetSafeHwnd()) {
        HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
        if (header)
            m_HeaderCtrl.SubclassWindow(header);
    }
    return GetColumnCount();
}

void CUIODListCtrl::ApplySavedLayout()
{
    const int columns = GetColumnCount();
    if (m_bHasOrder && m_order.GetSize() == columns && columns > 0)
        SendMessage(LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(m_order.GetData()));
    if (m_bHasWidths) {
        for (int i = 0; i < columns && i < m_widths.GetSize(); i++)
            if (LOWORD(m_widths[i]))
                SetColumnWidth(i, LOWORD(m_widths[i]));
    } else {
        m_widths.RemoveAll();
        for (int i = 0; i < columns; i++)
            m_widths.Add(GetColumnWidth(i));
        m_bHasWidths = TRUE;
    }
    m_order.SetSize(columns);
    if (columns > 0)
        SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(m_order.GetData()));
    m_bHasOrder = TRUE;
    m_widths.SetSize(columns);
    while (m_types.GetSize() > columns)
        m_types.RemoveAt(m_types.GetSize() - 1);
    EnsureColumnArrays(columns);
}

int CUIODListCtrl::AddColumn(LPCSTR pszTitle)
{
    CString title(pszTitle ? pszTitle : "");
    // Titles are whole words of the heading string: "Size" is not "Filesize".
    int col = 0, start = 0;
    for (int i = 0; i <= m_strHeadings.GetLength() && !m_strHeadings.IsEmpty(); i++) {
        if (i < m_strHeadings.GetLength() && m_strHeadings[i] != ' ')
            continue;
        if (m_strHeadings.Mid(start, i - start).CompareNoCase(title) == 0)
            return col;
        col++;
        start = i + 1;
    }
    const int columns = GetColumnCount();
    int index = InsertColumn(columns, title, LVCFMT_LEFT, -1, columns);
    if (index < 0)
        return -1;
    if (m_strHeadings.IsEmpty() && columns == 0)
        m_strHeadings = title;
    else
        m_strHeadings += " " + title;
    EnsureColumnArrays(columns + 1);
    m_order[index] = index;
    m_widths[index] = GetColumnWidth(index);
    m_types[index] = 0;
    m_bHasOrder = m_bHasWidths = TRUE;
    SaveProfile();
    LoadProfile();
    return index;
}

int CUIODListCtrl::GetColumnType(int nCol) const
{
    return nCol >= 0 && nCol < m_types.GetSize() ? m_types[nCol] : 0;
}

BOOL CUIODListCtrl::SetItemText(int nItem, int nCol, LPCSTR pszText, int nType)
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return FALSE;
    CUIStrListCtrlData* data = GetStrListCtrlData(nItem);  // none without items
    if (!data)
        return FALSE;
    EnsureColumnArrays(nCol + 1);
    m_types[nCol] = nType;
    CString text(pszText ? pszText : "");
    if (nType == e_NumericFormat || nType == e_NumericFormatComma)
        FormatNumber(text);
    else if (nType == e_DurationFormat || nType == e_DurationFormatSecs)
        FormatDuration(text);
    BOOL had = data->SetText(nCol, text);
    // The list asks for its texts when it paints: a hidden one needs no nudge.
    if (IsWindowVisible())
        RedrawItems(nItem, nItem);
    return had;
}

BOOL CUIODListCtrl::SetItemText(int nItem, int nCol, int nValue, int nType)
{
    CString text;
    text.Format("%d", nValue);
    return SetItemText(nItem, nCol, static_cast<LPCSTR>(text), nType);
}

BOOL CUIODListCtrl::SetItemText(int nItem, int nCol, double dValue, int nType)
{
    char buf[64];
    _snprintf(buf, sizeof buf, "%.32g", dValue);
    buf[sizeof buf - 1] = 0;
    return SetItemText(nItem, nCol, static_cast<LPCSTR>(buf), nType);
}

BOOL CUIODListCtrl::SetItemText(int nItem, int nCol, const COleDateTime& date, int nType)
{
    SYSTEMTIME st{};
    char text[128] = "";
    if (date.GetAsSystemTime(st)) {
        char day[64] = "", time[64] = "";
        ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, day, sizeof day);
        ::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time);
        _snprintf(text, sizeof text, "%s %s", day, time);
        text[sizeof text - 1] = 0;
    }
    return SetItemText(nItem, nCol, static_cast<LPCSTR>(text), nType);
}

void CUIODListCtrl::FormatNumber(CString& text) const
{
    const CUILocaleInfo* locale = CUILocaleInfo::Get();
    CString sign, integer, fraction;
    int dec = locale->m_strDecimal.IsEmpty() ? -1 : text.Find(locale->m_strDecimal);
    if (dec >= 0) {
        integer = text.Left(dec);
        fraction = text.Mid(dec);
    } else if (!locale->m_strNegativeSign.IsEmpty() && text.Find(locale->m_strNegativeSign) == 0) {
        sign = text.Left(1);
        integer = text.Mid(1);
    } else {
        integer = text;
    }
    // A sign still in front of the digits stays there, without a separator after it.
    if (!locale->m_strNegativeSign.IsEmpty() && integer.Find(locale->m_strNegativeSign) == 0) {
        sign += integer.Left(1);
        integer = integer.Mid(1);
    }
    text = sign + locale->GroupDigits(integer) + fraction;
}

int CUIODListCtrl::FormatDuration(CString& text) const
{
    const CUILocaleInfo* locale = CUILocaleInfo::Get();
    long long n;
    if (!locale->m_strDecimal.IsEmpty() && text.Find(locale->m_strDecimal) >= 0)
        n = static_cast<long long>(GroupedValue(text));
    else
        n = LeadingInteger(text);
    if (n != 0) {
        // Negative numbers of seconds have no duration: they are shown as they are.
        if (n < 0)
            return static_cast<int>(n);
        text.Format("%u:%u", static_cast<unsigned>(n / 60), static_cast<unsigned>(n % 60));
    }
    return static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// Sorting

double CUIODListCtrl::SortValue(const CString& text, int nType)
{
    switch (nType) {
    case e_Numeric:
        return static_cast<double>(LeadingInteger(text));
    case e_NumericDigits:
        return static_cast<double>(LeadingInteger(KeepChars(text, "-+")));
    // Grouped numbers and durations are shown as text but sort by value:
    // "1,200" after "999", "10:0" after "9:59".
    case e_NumericFormat:
    case e_NumericFormatComma:
        return GroupedValue(text);
    case e_DurationFormat:
    case e_DurationFormatSecs:
        return static_cast<double>(DurationValue(text));
    case e_Double:
        return std::strtod(text, nullptr);
    case e_DoubleDigits:
        return std::strtod(KeepChars(text, ".-+"), nullptr);
    case e_DateTime:
        return DateValue(text);
    default:
        return 0;
    }
}

int CALLBACK CUIODListCtrl::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* info = reinterpret_cast<const SortInfo*>(lParamSort);
    auto* a = reinterpret_cast<CUIListCtrlData*>(lParam1);
    auto* b = reinterpret_cast<CUIListCtrlData*>(lParam2);
    if (!a || !b || !a->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData)) || !b->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData)))
        return 0;
    int result;
    const bool text = info->nType <= e_Text || info->nType > e_DateTime;
    if (!text && info->pValues) {
        auto va = info->pValues->find(a), vb = info->pValues->find(b);
        result = Order(va != info->pValues->end() ? va->second : 0.0, vb != info->pValues->end() ? vb->second : 0.0);
    } else {
        // Read in place: a sort compares each text many times.
        LPCSTR ta = static_cast<CUIStrListCtrlData*>(a)->GetTextPtr(info->nColumn);
        LPCSTR tb = static_cast<CUIStrListCtrlData*>(b)->GetTextPtr(info->nColumn);
        if (text)
            result = ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, ta, -1, tb, -1) - 2;
        else
            result = Order(SortValue(ta, info->nType), SortValue(tb, info->nType));
    }
    return info->bAscending ? result : -result;
}

void CUIODListCtrl::SortWithValues()
{
    SortInfo info = {m_bSortAsc, m_nSortCol, GetColumnType(m_nSortCol)};
    std::unordered_map<const void*, double> values;
    if (info.nType > e_Text && info.nType <= e_DateTime) {
        const int count = GetItemCount();
        values.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; i++)
            if (CUIStrListCtrlData* data = GetStrListCtrlData(i))
                values[data] = SortValue(data->GetText(m_nSortCol), info.nType);
        info.pValues = &values;
    }
    SortItems(GetCompareFunc(), reinterpret_cast<DWORD_PTR>(&info));
}

void CUIODListCtrl::UpdateHeaderSort()
{
    if (!m_HeaderCtrl.GetSafeHwnd())
        return;
    m_HeaderCtrl.m_nSortCol = m_nSortCol;
    m_HeaderCtrl.m_bSortAsc = m_bSortAsc;
    HDITEMA hdi = {};
    hdi.mask = HDI_FORMAT;
    if (m_HeaderCtrl.GetItem(m_nSortCol, &hdi)) {
        hdi.fmt |= HDF_OWNERDRAW;
        m_HeaderCtrl.SetItem(m_nSortCol, &hdi);
    }
    m_HeaderCtrl.Invalidate();
}

void CUIODListCtrl::Sort()
{
    SortWithValues();
    UpdateHeaderSort();
}

void CUIODListCtrl::SortBy(int nCol, BOOL bAscending)
{
    m_nSortCol = nCol;
    m_bSortAsc = bAscending ? TRUE : FALSE;
    Sort();
}

BOOL CUIODListCtrl::OnColumnClick(NMLISTVIEW* pNMListView)
{
    const int col = pNMListView->iSubItem;
    m_bSortAsc = col != m_nSortCol ? TRUE : !m_bSortAsc;
    m_nSortCol = col;
    // Through the virtual sort: a list that orders some columns its own way
    // does so for a click on their titles too.
    Sort();
    int first = GetNextItem(-1, LVNI_SELECTED);
    if (first >= 0)
        EnsureVisible(first, FALSE);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Hit tests

int CUIODListCtrl::HitTestEx(CPoint point, int* pCol) const
{
    if (pCol)
        *pCol = 0;
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return HitTest(point);
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header) {
        CRect hr;
        ::GetWindowRect(header, &hr);
        if (::IsWindowVisible(header) && point.y >= 0 && point.y <= hr.Height())
            return -2;
    }
    const int columns = GetColumnCount();
    int last = GetTopIndex() + GetCountPerPage();
    if (last > GetItemCount())
        last = GetItemCount();
    for (int item = GetTopIndex(); item <= last && item < GetItemCount(); item++) {
        CRect rc;
        if (!GetItemRect(item, &rc, LVIR_BOUNDS) || point.y < rc.top || point.y >= rc.bottom)
            continue;
        int left = rc.left;
        for (int col = 0; col < columns; col++) {
            int width = GetColumnWidth(col);
            if (point.x >= left && point.x <= left + width) {
                if (pCol)
                    *pCol = col;
                return item;
            }
            left += width;
        }
    }
    return -1;
}

int CUIODListCtrl::HitTestCell(CPoint point, CRect* pCell, int* pCol) const
{
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return -1;
    LVHITTESTINFO hit = {};
    hit.pt = point;
    int item = static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (item < 0 || hit.iItem < 0)
        return -1;
    CRect cell;
    if (!GetSubItemRect(hit.iItem, hit.iSubItem, LVIR_LABEL, cell))
        return -1;
    if (hit.iSubItem == 0) {
        // The label of column 0 ends where the column ends, not where the row does.
        cell.right = cell.left + GetColumnWidth(0);
    }
    CRect client;
    GetClientRect(&client);
    if (cell.right > client.right)
        cell.right = client.right;
    if (pCell)
        *pCell = cell;
    if (pCol)
        *pCol = hit.iSubItem;
    return hit.iItem;
}

// ---------------------------------------------------------------------------
// Saved layout

void CUIODListCtrl::LoadProfile()
{
    if (m_strSection.IsEmpty())
        return;
    CWinApp* app = AfxGetApp();
    const char* section = m_strSection;
    m_strHeadings = app->GetProfileString(section, "Title");
    if (m_strHeadings.GetLength() > kMaxHeadingBytes)
        m_strHeadings = m_strHeadings.Left(kMaxHeadingBytes);
    m_dwExStyle = app->GetProfileInt(section, "Ext", static_cast<int>(m_dwExStyle));
    m_bFullRowSel = app->GetProfileInt(section, "Whole", m_bFullRowSel) != 0;
    m_nViewType = static_cast<int>(app->GetProfileInt(section, "Like", m_nViewType)) & LVS_TYPEMASK;
    m_bColumnsResizable = app->GetProfileInt(section, "Reset", m_bColumnsResizable) != 0;
    int sortCol = static_cast<int>(app->GetProfileInt(section, "Orderno", m_nSortCol));
    m_nSortCol = sortCol >= 0 && sortCol < kMaxSavedColumns ? sortCol : 0;
    // A count past what a heading string can hold, or an order that is not
    // a permutation of the columns, is not a layout of this control.
    const int number = static_cast<int>(app->GetProfileInt(section, "Number", 0));
    if (number <= 0 || number > kMaxSavedColumns)
        return;
    std::vector<int> order(static_cast<size_t>(number)), widths(static_cast<size_t>(number));
    std::vector<bool> seen(static_cast<size_t>(number), false);
    bool permutation = true;
    char key[16];
    for (int n = 1; n <= number; n++) {
        wsprintfA(key, "%s%d", "O", n);
        int o = static_cast<int>(app->GetProfileInt(section, key, 0));
        if (o < 0 || o >= number || seen[static_cast<size_t>(o)])
            permutation = false;
        else
            seen[static_cast<size_t>(o)] = true;
        order[static_cast<size_t>(n - 1)] = o;
        wsprintfA(key, "%s%d", "W", n);
        int w = static_cast<int>(app->GetProfileInt(section, key, 0));
        widths[static_cast<size_t>(n - 1)] = w > 0 ? (w & 0xFFFF) : 0;
    }
    m_widths.SetSize(number);
    for (int i = 0; i < number; i++)
        m_widths[i] = widths[static_cast<size_t>(i)];
    m_bHasWidths = TRUE;
    if (permutation) {
        m_order.SetSize(number);
        for (int i = 0; i < number; i++)
            m_order[i] = order[static_cast<size_t>(i)];
        m_bHasOrder = TRUE;
    }
}

void CUIODListCtrl::SaveProfile()
{
    if (m_strSection.IsEmpty() || !GetSafeHwnd())
        return;
    CWinApp* app = AfxGetApp();
    const char* section = m_strSection;
    const int columns = GetColumnCount();
    app->WriteProfileString(section, "Title", m_strHeadings);
    app->WriteProfileInt(section, "Ext", static_cast<int>(GetExtendedStyle()));
    app->WriteProfileInt(section, "Whole", m_bFullRowSel);
    app->WriteProfileInt(section, "Like", GetViewType());
    app->WriteProfileInt(section, "Reset", m_bColumnsResizable);
    app->WriteProfileInt(section, "Number", columns);
    app->WriteProfileInt(section, "Orderno", m_nSortCol);
    if (columns == 0)
        return;
    m_order.SetSize(columns);
    SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(m_order.GetData()));
    char key[16];
    for (int n = 1; n <= columns; n++) {
        wsprintfA(key, "%s%d", "O", n);
        app->WriteProfileInt(section, key, m_order[n - 1]);
    }
    if (m_bHasWidths)
        for (int n = 1; n <= columns && n <= m_widths.GetSize(); n++) {
            wsprintfA(key, "%s%d", "W", n);
            app->WriteProfileInt(section, key, m_widths[n - 1]);
        }
}

void CUIODListCtrl::SetProfileName(LPCSTR pszName)
{
    if (!pszName || !*pszName) {
        m_strSection.Empty();
        return;
    }
    SaveProfile();
    m_strSection = CString("Settings\\") + pszName;
}

void CUIODListCtrl::AdjustCreateStyle(DWORD& dwStyle)
{
    LoadProfile();
    dwStyle = (dwStyle & ~static_cast<DWORD>(LVS_TYPEMASK)) | static_cast<DWORD>(m_nViewType) | LVS_SHOWSELALWAYS;
}

void CUIODListCtrl::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int columns = GetColumnCount();
        std::vector<int> order(static_cast<size_t>(columns > 0 ? columns : 1));
        if (columns > 0)
            SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(order.data()));
        ar << m_strHeadings;
        ar << columns;
        for (int i = 0; i < columns; i++)
            ar << order[static_cast<size_t>(i)] << GetColumnWidth(i);
        ar << static_cast<int>(GetExtendedStyle()) << m_bFullRowSel << GetViewType() << m_bColumnsResizable;
        return;
    }
    CString headings;
    int columns = 0;
    ar >> headings >> columns;
    if (columns < 0 || columns > kMaxSavedColumns)
        AfxThrowArchiveException(CArchiveException::badIndex);
    std::vector<int> order(static_cast<size_t>(columns)), widths(static_cast<size_t>(columns));
    for (int i = 0; i < columns; i++)
        ar >> order[static_cast<size_t>(i)] >> widths[static_cast<size_t>(i)];
    int ext = 0, whole = 0, view = 0, resizable = 0;
    ar >> ext >> whole >> view >> resizable;
    m_strHeadings = headings.Left(kMaxHeadingBytes);
    m_order.SetSize(columns);
    m_widths.SetSize(columns);
    for (int i = 0; i < columns; i++) {
        m_order[i] = order[static_cast<size_t>(i)];
        m_widths[i] = widths[static_cast<size_t>(i)];
    }
    m_bHasOrder = m_bHasWidths = TRUE;
    m_dwExStyle = static_cast<DWORD>(ext);
    m_bFullRowSel = whole;
    m_nViewType = view & LVS_TYPEMASK;
    m_bColumnsResizable = resizable;
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CUIODListCtrl::OnSetColumnWidthMsg(WPARAM, LPARAM)
{
    Default();
    return TRUE;
}

LRESULT CUIODListCtrl::OnColumnWidth(WPARAM, LPARAM lParam)
{
    const int col = static_cast<int>(lParam);
    if (col < 0 || col >= GetColumnCount())
        return 0;
    EnsureColumnArrays(col + 1);
    m_widths[col] = GetColumnWidth(col);
    m_bHasWidths = TRUE;
    if (!m_strSection.IsEmpty()) {
        char key[16];
        wsprintfA(key, "%s%d", "W", col + 1);
        AfxGetApp()->WriteProfileInt(m_strSection, key, m_widths[col]);
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_UILIST_WIDTHCHANGED, reinterpret_cast<WPARAM>(GetSafeHwnd()), col);
    return 0;
}

int CUIODListCtrl::CopyItemText(int nItem, int nCol, LPSTR pszBuffer, int cchMax)
{
    if (!pszBuffer || cchMax <= 0)
        return 0;
    pszBuffer[0] = 0;
    CUIListCtrlData* data = GetListCtrlData(nItem);
    if (!data)
        return 0;
    if (data->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData))) {
        CString text = static_cast<CUIStrListCtrlData*>(data)->GetText(nCol);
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
        if (info.item.pszText && info.item.pszText != pszBuffer && info.item.pszText != LPSTR_TEXTCALLBACKA)
            lstrcpynA(pszBuffer, info.item.pszText, cchMax);
        pszBuffer[cchMax - 1] = 0;
    }
    return lstrlenA(pszBuffer);
}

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
    if (!data)
        data = GetListCtrlData(pDispInfo->item.iItem);
    if (!data || !data->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData)))
        return FALSE;
    CString text = static_cast<CUIStrListCtrlData*>(data)->GetText(pDispInfo->item.iSubItem);
    if (pDispInfo->item.pszText && pDispInfo->item.cchTextMax > 0)
        lstrcpynA(pDispInfo->item.pszText, text, pDispInfo->item.cchTextMax);
    return TRUE;
}

BOOL CUIODListCtrl::OnEndLabelEdit(NMLVDISPINFOA* pDispInfo, LRESULT* pResult)
{
    *pResult = 0;  // the list never takes the text itself
    const LVITEMA& item = pDispInfo->item;
    if (!item.pszText)
        return TRUE;
    CString text(item.pszText);
    if (item.iItem == -1) {
        CString old;
        if (GetHeaderText(&m_HeaderCtrl, item.iSubItem, old) && OnRename(-1, item.iSubItem, text)) {
            HDITEMA hdi = {};
            hdi.mask = HDI_TEXT;
            hdi.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(text));
            m_HeaderCtrl.SetItem(item.iSubItem, &hdi);
            ReplaceText(m_strHeadings, old, text);
        }
    } else if (OnRename(item.iItem, item.iSubItem, text)) {
        SetItemText(item.iItem, item.iSubItem, static_cast<LPCSTR>(text), e_Text);
    }
    return TRUE;
}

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
        if ((nm->uNewState & (LVIS_SELECTED | LVIS_FOCUSED)) == (LVIS_SELECTED | LVIS_FOCUSED))
            return OnSelChanged(nm->iItem, result);
        return FALSE;
    }
    case NM_CUSTOMDRAW: {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        switch (cd->nmcd.dwDrawStage) {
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

BOOL CUIODListCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN)
        return CListCtrl::PreTranslateMessage(pMsg);
    UINT post = 0;
    switch (pMsg->wParam) {
    case VK_F10:
        if (::GetKeyState(VK_SHIFT) < 0)
            post = WM_UILIST_CONTEXTMENU;
        break;
    case VK_F2:
        post = WM_UILIST_RENAME;
        break;
    case VK_F5:
        post = WM_UILIST_REFRESH;
        break;
    case VK_DELETE:
        // Del in an open label edit deletes characters there.
        if (!GetEditControl())
            post = WM_UILIST_DELETE;
        break;
    case VK_RETURN:
        if (pMsg->message == WM_SYSKEYDOWN)
            post = WM_UILIST_PROPERTIES;
        break;
    }
    if (!post)
        return CListCtrl::PreTranslateMessage(pMsg);
    PostMessage(post);
    return TRUE;
}

LRESULT CUIODListCtrl::OnPropertiesMsg(WPARAM, LPARAM)
{
    for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED))
        ShowProperties(item);
    return 1;
}

LRESULT CUIODListCtrl::OnRenameMsg(WPARAM, LPARAM)
{
    int item = GetNextItem(-1, LVNI_SELECTED);
    if (item >= 0)
        EditLabel(item);
    return 1;
}

LRESULT CUIODListCtrl::OnRefreshMsg(WPARAM, LPARAM)
{
    Refresh();
    return 1;
}

LRESULT CUIODListCtrl::OnDeleteMsg(WPARAM, LPARAM)
{
    DeleteSelection();
    return 1;
}

void CUIODListCtrl::DeleteSelection()
{
    int last = -1;
    for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0; item = GetNextItem(item, LVNI_SELECTED)) {
        if (CUIListCtrlData* data = GetListCtrlData(item))
            data->SetDeleted(CanDeleteItem(item));
        last = item;
    }
    int start = -1;
    while (GetItemCount() > 0) {
        int item = GetNextItem(start, LVNI_SELECTED);
        if (item < 0)
            break;
        CUIListCtrlData* data = GetListCtrlData(item);
        if (data && data->IsDeleted() && DeleteItem(item)) {
            start = item - 1;
            continue;
        }
        SetItemState(item, 0, LVIS_SELECTED);
        start = item;
    }
    if (last >= 0 && GetItemCount() > 0) {
        if (last >= GetItemCount())
            last = GetItemCount() - 1;
        EnsureVisible(last, FALSE);
        SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

LRESULT CUIODListCtrl::SendUpdateHint(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(WM_UILIST_UPDATEHINT, wParam, lParam) : 0;
}

void CUIODListCtrl::ReplaceText(CString& text, LPCSTR pszOld, LPCSTR pszNew)
{
    if (!pszOld || !*pszOld)
        return;
    int at = text.Find(pszOld);
    if (at < 0)
        return;
    text = text.Left(at) + (pszNew ? pszNew : "") + text.Mid(at + lstrlenA(pszOld));
}

BOOL CUIODListCtrl::GetHeaderText(CHeaderCtrl* pHeader, int nCol, CString& text)
{
    if (!pHeader || !pHeader->GetSafeHwnd())
        return FALSE;
    for (int room = 256;; room *= 2) {
        std::vector<char> buf(static_cast<size_t>(room));
        HDITEMA hdi = {};
        hdi.mask = HDI_TEXT;
        hdi.pszText = buf.data();
        hdi.cchTextMax = room;
        BOOL ok = pHeader->GetItem(nCol, &hdi);
        if (!ok)
            return FALSE;
        if (lstrlenA(hdi.pszText) < room - 1 || room >= (1 << 16)) {
            text = hdi.pszText;
            return TRUE;
        }
    }
}

void CUIODListCtrl::OnContextMenu(CWnd*, CPoint point)
{
    if (point.x == -1 && point.y == -1) {
        // The menu key: the menu of the selection, as Shift+F10 gives it.
        OnContextMenuMsg(0, 0);
        return;
    }
    CPoint client(point);
    ScreenToClient(&client);
    int col = 0;
    int item = HitTestEx(client, &col);
    if (item == -2) {
        ShowHeaderMenu(point);
        return;
    }
    ShowContextMenu(item, col, point);
}

LRESULT CUIODListCtrl::OnContextMenuMsg(WPARAM, LPARAM)
{
    int item = GetNextItem(-1, LVNI_SELECTED);
    CPoint pt(0, 0);
    if (item >= 0)
        SendMessage(LVM_GETITEMPOSITION, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&pt));
    ClientToScreen(&pt);
    ShowContextMenu(item, 0, pt);
    return 1;
}

namespace {
// The first popup of a menu resource, translated; false when the resource
// does not load.
bool LoadPopup(CMenu& menu, UINT id, CMenu*& popup)
{
    if (!menu.LoadMenu(id))
        return false;
    popup = menu.GetSubMenu(0);
    if (!popup)
        return false;
    if (CUIApp* app = UIGetApp())
        app->TranslateMenu(popup);
    return true;
}
}  // namespace

CWnd* CUIODListCtrl::FrameForMenus()
{
    // The application's commands reach it through the frame; a list outside
    // any frame hands them to its parent.
    CWnd* owner = GetParentFrame();
    if (!owner)
        owner = GetParent();
    return owner ? owner : this;
}

void CUIODListCtrl::ShowContextMenu(int nItem, int nCol, CPoint ptScreen)
{
    CMenu menu;
    CMenu* popup = nullptr;
    if (!LoadPopup(menu, IDR_LISTCTRL, popup))
        return;
    m_ptMenu = CPoint(0, 0);
    if (TrackCustomMenu(nItem, nCol, ptScreen))
        return;
    m_ptMenu = ptScreen;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, FrameForMenus());
}

void CUIODListCtrl::ShowItemMenu(int, int, CPoint ptScreen)
{
    CMenu menu;
    CMenu* popup = nullptr;
    if (!LoadPopup(menu, IDR_RIGHTCLICK, popup))
        return;
    m_ptMenu = ptScreen;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, FrameForMenus());
}

void CUIODListCtrl::ShowHeaderMenu(CPoint ptScreen)
{
    // The title under the point; the header's own hit test names the column
    // left of a border for points just right of it.
    m_nHeaderMenuCol = -1;
    if (m_HeaderCtrl.GetSafeHwnd()) {
        CPoint pt(ptScreen);
        m_HeaderCtrl.ScreenToClient(&pt);
        const int count = m_HeaderCtrl.GetItemCount();
        for (int i = 0; i < count && m_nHeaderMenuCol < 0; i++) {
            CRect rc;
            if (m_HeaderCtrl.GetItemRect(i, &rc) && rc.PtInRect(pt))
                m_nHeaderMenuCol = i;
        }
    }
    CMenu menu;
    CMenu* popup = nullptr;
    if (!LoadPopup(menu, IDR_LISTHEADER, popup))
        return;
    m_ptMenu = ptScreen;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
}

void CUIODListCtrl::OnInitMenuPopup(CMenu* pPopup, UINT nIndex, BOOL bSysMenu)
{
    CListCtrl::OnInitMenuPopup(pPopup, nIndex, bSysMenu);
    if (bSysMenu || !pPopup || m_ptMenu == CPoint(0, 0))
        return;
    if (pPopup->GetMenuItemID(0) == ID_UILIST_HIDECOLUMN) {
        if (m_nHeaderMenuCol < 0) {
            pPopup->EnableMenuItem(ID_UILIST_RENAMECOLUMN, MF_BYCOMMAND | MF_GRAYED);
            pPopup->EnableMenuItem(ID_UILIST_RESTORECOLUMNS, MF_BYCOMMAND | MF_GRAYED);
        }
        return;
    }
    const DWORD style = GetStyle();
    const bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
    const UINT reportOnly = MF_BYCOMMAND | (report ? MF_ENABLED : MF_GRAYED);
    for (UINT id : {ID_UILIST_FULLROW, ID_UILIST_GRID, ID_UILIST_RESIZABLE, ID_UILIST_HEADERDRAG})
        pPopup->EnableMenuItem(id, reportOnly);
    const bool editable = report && m_bSubItemEdit && (style & LVS_EDITLABELS);
    pPopup->EnableMenuItem(ID_UILIST_EDITCELL, MF_BYCOMMAND | (editable ? MF_ENABLED : MF_GRAYED));
    if (style & LVS_OWNERDRAWFIXED)
        pPopup->EnableMenuItem(ID_UILIST_CHECKBOXES, MF_BYCOMMAND | MF_GRAYED);
    UINT current = ID_UILIST_DETAILS;
    switch (style & LVS_TYPEMASK) {
    case LVS_ICON:
        current = ID_UILIST_ICONS;
        break;
    case LVS_SMALLICON:
        current = ID_UILIST_SMALLICONS;
        break;
    case LVS_LIST:
        current = ID_UILIST_LIST;
        break;
    }
    pPopup->CheckMenuRadioItem(ID_UILIST_ICONS, ID_UILIST_LIST, current, MF_BYCOMMAND);
    const DWORD ext = GetExtendedStyle();
    const struct {
        UINT id;
        bool on;
    } checks[] = {
        {ID_UILIST_FULLROW, m_bFullRowSel != FALSE},
        {ID_UILIST_RESIZABLE, m_bColumnsResizable != FALSE},
        {ID_UILIST_HEADERDRAG, (ext & LVS_EX_HEADERDRAGDROP) != 0},
        {ID_UILIST_GRID, (ext & LVS_EX_GRIDLINES) != 0},
        {ID_UILIST_CHECKBOXES, (ext & LVS_EX_CHECKBOXES) != 0},
        {ID_UILIST_TRACKSELECT, (ext & LVS_EX_TRACKSELECT) != 0},
    };
    for (const auto& c : checks)
        pPopup->CheckMenuItem(c.id, MF_BYCOMMAND | (c.on ? MF_CHECKED : MF_UNCHECKED));
}

CEdit* CUIODListCtrl::EditSubItem(int nItem, int nCol)
{
    if (!m_bSubItemEdit || !(GetStyle() & LVS_EDITLABELS) || !EnsureVisible(nItem, TRUE))
        return nullptr;
    if (!reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)) || nCol < 0 || nCol >= GetColumnCount() ||
        GetColumnWidth(nCol) <= 4)
        return nullptr;
    CRect rc;
    if (!GetItemRect(nItem, &rc, LVIR_BOUNDS))
        return nullptr;
    int left = rc.left;
    for (int i = 0; i < nCol; i++)
        left += GetColumnWidth(i);
    CRect client;
    GetClientRect(&client);
    if (left < 0 || left > client.right) {
        Scroll(CSize(left, 0));
        GetItemRect(nItem, &rc, LVIR_BOUNDS);
        left = rc.left;
        for (int i = 0; i < nCol; i++)
            left += GetColumnWidth(i);
    }
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT;
    GetColumn(nCol, &col);
    DWORD align = ES_LEFT;
    if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
        align = ES_RIGHT;
    else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
        align = ES_CENTER;
    int right = left + GetColumnWidth(nCol) - 3;
    if (right > client.right)
        right = client.right;
    auto* edit = new CUIODInPlaceEdit(nItem, nCol, GetItemText(nItem, nCol));
    if (!edit->CreateEx(0, "EDIT", nullptr, WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | align,
                        CRect(left + 4, rc.top, right, rc.bottom), this, 0)) {
        delete edit;
        return nullptr;
    }
    edit->m_bAutoDelete = TRUE;
    return edit;
}

CEdit* CUIODListCtrl::EditHeaderItem(int nCol)
{
    if (nCol < 0 || nCol >= GetColumnCount() || !m_HeaderCtrl.GetSafeHwnd())
        return nullptr;
    int left = 0;
    for (int i = 0; i < nCol; i++)
        left += GetColumnWidth(i);
    // The header moves left as the rows scroll.
    CRect header;
    m_HeaderCtrl.GetWindowRect(&header);
    ScreenToClient(&header);
    left += header.left;
    CString title;
    GetHeaderText(&m_HeaderCtrl, nCol, title);
    auto* edit = new CUIODInPlaceEdit(-1, nCol, title);
    const CRect rc(left, 0, left + GetColumnWidth(nCol), ::GetSystemMetrics(SM_CXHSCROLL));
    if (!edit->CreateEx(0, "EDIT", nullptr, WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rc, this, 0)) {
        delete edit;
        return nullptr;
    }
    ::SetWindowPos(edit->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    edit->m_bAutoDelete = TRUE;
    return edit;
}

LRESULT CUIODListCtrl::OnDragMsg(WPARAM wParam, LPARAM)
{
    auto* info = reinterpret_cast<CDD_OleDropTargetInfo*>(wParam);
    if (!m_bDropTarget)
        return 1;  // a list that takes no drops answers for itself
    if (!info)
        return 0;
    const UINT message = GetCurrentMessage()->message;
    if (message != WM_APP_OLE_DD_LEAVE) {
        UINT flags = 0;
        info->m_nListItem = HitTest(CPoint(info->m_point), &flags);
    }
    switch (message) {
    case WM_APP_OLE_DD_ENTER:
        return OnDragEnter(info);
    case WM_APP_OLE_DD_LEAVE:
        return OnDragLeave(info);
    case WM_APP_OLE_DD_DROP:
        return OnDrop(info);
    default:
        return OnDragOver(info);
    }
}

LRESULT CUIODListCtrl::OnBeginDragMsg(WPARAM wParam, LPARAM lParam)
{
    if (!m_bDropTarget)
        return DROPEFFECT_COPY;
    return static_cast<LRESULT>(OnBeginDrag(reinterpret_cast<const int*>(wParam), reinterpret_cast<COleDataSource*>(lParam)));
}

std::vector<int> CUIODListCtrl::SelectedIndexes() const
{
    std::vector<int> items;
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        items.push_back(i);
    items.push_back(-1);
    return items;
}

namespace {
void PutInt(std::vector<BYTE>& block, size_t at, LONG value)
{
    for (int i = 0; i < 4; i++)
        block[at + static_cast<size_t>(i)] = static_cast<BYTE>(static_cast<DWORD>(value) >> (8 * i));
}
}  // namespace

std::vector<BYTE> CUIODListCtrl::BuildDragImage(CPoint ptDrag) const
{
    std::vector<int> items = SelectedIndexes();
    const size_t selected = items.size() - 1;
    std::vector<BYTE> block(40 * selected + 24, 0);
    PutInt(block, 0, GetViewType());
    size_t at = 8;
    LONG written = 0;
    CRect lastIcon, lastLabel;
    LONG iconBottoms = 0;
    for (size_t k = 0; k < selected; k++) {
        CRect label, icon;
        GetItemRect(items[k], &label, LVIR_LABEL);
        GetItemRect(items[k], &icon, LVIR_ICON);
        UINT flags = 0;
        HitTest(label.TopLeft(), &flags);
        if (flags & (LVHT_ABOVE | LVHT_BELOW))
            continue;
        const LONG fields[10] = {label.left, label.top, label.right, label.bottom, icon.left,
                                 icon.top,   icon.right, icon.bottom, ptDrag.x,   ptDrag.y};
        for (LONG f : fields) {
            PutInt(block, at, f);
            at += 4;
        }
        written++;
        iconBottoms += icon.bottom;
        lastIcon = icon;
        lastLabel = label;
    }
    PutInt(block, 4, written);
    // The closing rectangle no reader uses: kept for the block's layout.
    PutInt(block, at, lastIcon.left);
    PutInt(block, at + 4, lastLabel.right + lastIcon.right);
    PutInt(block, at + 8, lastIcon.top);
    PutInt(block, at + 12, iconBottoms);
    return block;
}

DROPEFFECT CUIODListCtrl::DragOverItem(CDD_OleDropTargetInfo* pInfo)
{
    if (!pInfo)
        return DROPEFFECT_NONE;
    UINT flags = 0;
    pInfo->m_nListItem = HitTest(CPoint(pInfo->m_point), &flags);
    const LRESULT answer = SendDragMessage(GetSafeHwnd(), WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(pInfo));
    return answer ? pInfo->m_dropEffect : DROPEFFECT_NONE;
}

DROPEFFECT CUIODListCtrl::BeginDrag(NMLISTVIEW* pNM, BOOL bRightButton)
{
    m_lastDragEffects = m_lastDropEffect = 0;
    if (!pNM || pNM->iItem < 0 || GetSelectedCount() == 0)
        return 0;
    std::vector<int> items = SelectedIndexes();
    m_OleDataSource.Empty();

    const std::vector<BYTE> image = BuildDragImage(pNM->ptAction);
    if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, image.size())) {
        std::memcpy(::GlobalLock(block), image.data(), image.size());
        ::GlobalUnlock(block);
        static const CLIPFORMAT imageFormat = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(APP_CF_DD_LISTCTRL_IMAGE));
        m_OleDataSource.CacheGlobalData(imageFormat, block);
    }
    const CClipboardFormats& formats = CClipboardFormats::Instance();
    // One text for the whole drag: that of the last selected item.
    CCF_String text(GetItemText(items[items.size() - 2], 0));
    formats.CacheObject(&m_OleDataSource, &text, CClipboardFormats::kText);
    CCF_RightMenu right;
    right.SetRightMenu(bRightButton);
    formats.CacheObject(&m_OleDataSource, &right, CClipboardFormats::kRightMenu);

    m_lastDragEffects = static_cast<DROPEFFECT>(SendDragMessage(GetSafeHwnd(), WM_APP_OLE_DD_BEGINDRAG,
                                                                reinterpret_cast<WPARAM>(items.data()),
                                                                reinterpret_cast<LPARAM>(&m_OleDataSource)));
    if (m_lastDragEffects)
        m_lastDropEffect = m_OleDataSource.DoDragDrop(m_lastDragEffects);
    m_OleDataSource.Empty();
    return m_lastDragEffects;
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

void CUIODListCtrl::SetColumnCtrlValue(int nItem, int nCol, int nValue)
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    CUIODColumnCtrl* ctrl = data ? data->GetColumnCtrl(nCol) : nullptr;
    if (!ctrl)
        return;
    ctrl->SetValue(nValue);
    RedrawItem(nItem);
    UpdateWindow();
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
    COLORREF text = data ? data->GetTextColor(0) : m_crTextColor;
    if (selected && focus) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        ::FillRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    } else {
        HBRUSH brush = ::CreateSolidBrush(data ? data->GetBkColor(0) : m_crTextBkColor);
        ::FillRect(dc, &highlight, brush);
        ::DeleteObject(brush);
        if (selected)
            ::FrameRect(dc, &highlight, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    const COLORREF oldText = ::SetTextColor(dc, text);
    DrawRowImages(GetSafeHwnd(), dc, item, state, selected, bounds, m_crBkColor);
    // Column 0 at the label, the others each over its width.
    label.right -= m_nStateOffset;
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

BOOL CUIODListCtrl::TrackCustomMenu(int nItem, int nCol, CPoint ptScreen)
{
    const UINT selected = GetSelectedCount();
    const UINT id = selected <= 1 ? m_nSingleMenuID : m_nMultiMenuID;
    if (!id || nCol != 0 || nItem < 0)
        return selected >= 2;
    CMenu menu;
    if (!menu.LoadMenu(id))
        return TRUE;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y,
                              m_pMenuOwner ? m_pMenuOwner : this);
    return TRUE;
}

void CUIODListCtrl::OnViewCommand(UINT nID)
{
    static const struct {
        UINT id;
        DWORD bit;
    } kExtended[] = {{ID_UILIST_GRID, LVS_EX_GRIDLINES},
                     {ID_UILIST_CHECKBOXES, LVS_EX_CHECKBOXES},
                     {ID_UILIST_HEADERDRAG, LVS_EX_HEADERDRAGDROP},
                     {ID_UILIST_TRACKSELECT, LVS_EX_TRACKSELECT}};
    switch (nID) {
    case ID_UILIST_ICONS:
        SetViewType(LVS_ICON);
        return;
    case ID_UILIST_SMALLICONS:
        SetViewType(LVS_SMALLICON);
        return;
    case ID_UILIST_DETAILS:
        SetViewType(LVS_REPORT);
        return;
    case ID_UILIST_LIST:
        SetViewType(LVS_LIST);
        if (CWnd* frame = GetParentFrame())
            frame->SendMessage(WM_COMMAND, 59410);
        return;
    case ID_UILIST_FULLROW:
        SetFullRowSel(!m_bFullRowSel);
        return;
    case ID_UILIST_RESIZABLE:
        m_bColumnsResizable = !m_bColumnsResizable;
        SaveProfile();
        return;
    case ID_UILIST_RESTORECOLUMNS:
        for (int i = 0; i < GetColumnCount() && i < m_widths.GetSize(); i++)
            SetColumnWidth(i, LOWORD(m_widths[i]));
        m_nHeaderMenuCol = -1;
        return;
    case ID_UILIST_HIDECOLUMN:
        if (m_nHeaderMenuCol >= 0 && m_nHeaderMenuCol < GetColumnCount()) {
            EnsureColumnArrays(m_nHeaderMenuCol + 1);
            m_widths[m_nHeaderMenuCol] = GetColumnWidth(m_nHeaderMenuCol);
            m_bHasWidths = TRUE;
            SetColumnWidth(m_nHeaderMenuCol, 0);
        }
        m_nHeaderMenuCol = -1;
        return;
    case ID_UILIST_RENAMECOLUMN:
        EditHeaderItem(m_nHeaderMenuCol);
        m_nHeaderMenuCol = -1;
        return;
    case ID_UILIST_EDITCELL: {
        CPoint client(m_ptMenu);
        ScreenToClient(&client);
        int col = 0;
        const int item = HitTestEx(client, &col);
        if (item >= 0 && col != 0 && (GetItemState(item, LVIS_FOCUSED) & LVIS_FOCUSED))
            EditSubItem(item, col);
        return;
    }
    default:
        for (const auto& e : kExtended)
            if (e.id == nID) {
                SetExtendedStyleBits(e.bit, !(GetExtendedStyle() & e.bit));
                return;
            }
    }
}

BOOL CUIODListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && (hdr->code == TTN_GETDISPINFOA || hdr->code == TTN_GETDISPINFOW)) {
        if (hdr->idFrom == 0)
            return FALSE;
        const int id = static_cast<int>(hdr->idFrom) - 1;
        m_strTipText = GetItemText(id / 1024, id % 1024);
        if (hdr->code == TTN_GETDISPINFOA) {
            reinterpret_cast<NMTTDISPINFOA*>(lParam)->lpszText = const_cast<LPSTR>(static_cast<LPCSTR>(m_strTipText));
        } else {
            static WCHAR wide[511];
            wide[0] = 0;
            ::MultiByteToWideChar(CP_ACP, 0, m_strTipText, -1, wide, 511);
            wide[510] = 0;
            reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = wide;
        }
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    if (hdr && hdr->hwndFrom == m_HeaderCtrl.GetSafeHwnd()) {
        auto* nm = reinterpret_cast<NMHEADERA*>(lParam);
        switch (hdr->code) {
        case HDN_BEGINTRACKA:
        case HDN_BEGINTRACKW:
        case HDN_DIVIDERDBLCLICKA:
        case HDN_DIVIDERDBLCLICKW:
            if (!m_bColumnsResizable) {
                if (pResult)
                    *pResult = TRUE;  // the border stays where it is
                return TRUE;
            }
            break;
        case HDN_ENDTRACKA:
        case HDN_ENDTRACKW:
            if (m_bColumnsResizable)
                PostMessage(WM_UILIST_COLUMNWIDTH, reinterpret_cast<WPARAM>(hdr->hwndFrom), nm->iItem);
            break;
        }
    }
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

INT_PTR CUIODListCtrl::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    CRect cell;
    int col = 0;
    const int item = HitTestCell(point, &cell, &col);
    if (item < 0)
        return -1;
    const CString text = GetItemText(item, col);
    HDC dc = ::GetDC(GetSafeHwnd());
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(GetSafeHwnd(), dc);
    if (size.cx - 10 < cell.Width())
        return -1;
    if (HWND tip = AfxGetToolTipWindow())
        ::SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 10000);
    const INT_PTR id = static_cast<INT_PTR>(item) * 1024 + col + 1;
    if (pTI) {
        pTI->hwnd = GetSafeHwnd();
        pTI->uId = static_cast<UINT_PTR>(id);
        pTI->rect = cell;
        pTI->lpszText = LPSTR_TEXTCALLBACKA;
    }
    return id;
}
