/*
 * Implements an owner-drawn list box whose rows can be edited in place, moved and deleted, and a
 * bar of four buttons that drives it. BeginEdit lays an edit control, and with the browse style a
 * "..." button, over a row; their messages reach OnCtrlMsg, and EndEdit writes the text back.
 * m_nEditRow is the state they share: from 0 up while an edit runs, it holds off a second edit,
 * moves by key and drags. The bar holds a pointer to the list, set before its buttons can do
 * anything, and acts on it from DoAction when the mouse button is released.
 */
#include "listbox/ListBoxEx.h"

IMPLEMENT_DYNCREATE(CListBoxEx, CDragListBox)
IMPLEMENT_DYNAMIC(CListBoxExButtonBar, CWnd)

namespace {
// A named variable, as ON_REGISTERED_MESSAGE stores its address in the message map and the number
// is read from there when a message arrives.
const UINT s_nCtrlMsg = InPlaceCtrlMessage();
// LBS_EXTENDEDSEL makes this a multiple-selection box, which is why the code selects with SetSel
// and sets the caret separately. LBS_HASSTRINGS keeps the text in the box, so GetText works
// although the rows are owner-drawn.
const DWORD kListStyles = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                          LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT | LBS_EXTENDEDSEL | LBS_DISABLENOSCROLL;
}  // namespace

BEGIN_MESSAGE_MAP(CListBoxEx, CDragListBox)
    ON_WM_CREATE()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_REGISTERED_MESSAGE(s_nCtrlMsg, OnCtrlMsg)
END_MESSAGE_MAP()

CListBoxEx::~CListBoxEx()
{
    DestroyEditControls();
}

BOOL CListBoxEx::Create(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CWnd::CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", nullptr, kListStyles, rect, pParent, nID);
}

BOOL CListBoxEx::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= kListStyles;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CDragListBox::PreCreateWindow(cs);
}

void CListBoxEx::PreSubclassWindow()
{
    CDragListBox::PreSubclassWindow();
    // A window made elsewhere (a dialog's) gets the styles the rows need,
    // except those only creation can give (owner draw).
    ModifyStyle(0, kListStyles & ~(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS));
    ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    CreateEditControls();
}

int CListBoxEx::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CDragListBox::OnCreate(lpcs) == -1)
        return -1;
    CreateEditControls();
    return 0;
}

// Reached from both PreSubclassWindow and OnCreate, so that created and subclassed windows alike
// get the controls. The test of m_pEdit turns a second call into a no-op. Both controls start with
// an empty rectangle and without WS_VISIBLE; BeginEdit places and shows them.
void CListBoxEx::CreateEditControls()
{
    if (m_pEdit || !GetSafeHwnd())
        return;
    m_pEdit = new CCInPlaceEdit;
    m_pEdit->Create(WS_CHILD | WS_BORDER | m_dwEditStyle, CRect(0, 0, 0, 0), this, 1);
    m_pEdit->SetFont(GetFont());
    m_pBrowse = new CInPlaceButton;
    m_pBrowse->Create("...", WS_CHILD, CRect(0, 0, 0, 0), this, 2);
}

// The C++ objects belong to this class and are deleted here, but their windows may already be gone
// with the list's window, hence the handle tests. Resetting the pointers lets CreateEditControls
// build them again.
void CListBoxEx::DestroyEditControls()
{
    if (m_pEdit) {
        if (m_pEdit->GetSafeHwnd())
            m_pEdit->DestroyWindow();
        delete m_pEdit;
        m_pEdit = nullptr;
    }
    if (m_pBrowse) {
        if (m_pBrowse->GetSafeHwnd())
            m_pBrowse->DestroyWindow();
        delete m_pBrowse;
        m_pBrowse = nullptr;
    }
}

void CListBoxEx::SetEditStyle(DWORD dwStyle)
{
    if (dwStyle == m_dwEditStyle)
        return;
    // The style is passed when the edit control is created, so a change means building the
    // controls anew. The new value has to be stored first, because CreateEditControls reads it.
    m_dwEditStyle = dwStyle;
    DestroyEditControls();
    CreateEditControls();
}

void CListBoxEx::SetEditText(LPCSTR pszText)
{
    // Does nothing unless the edit control is on screen. Taking the focus back matters after the
    // "..." button was used, since typing would otherwise go to the button.
    if (m_pEdit && m_pEdit->IsWindowVisible()) {
        m_pEdit->SetWindowText(pszText);
        m_pEdit->SetFocus();
    }
}

void CListBoxEx::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    TEXTMETRICA tm{};
    HDC dc = ::GetDC(GetSafeHwnd());
    HGDIOBJ old = ::SelectObject(dc, GetFont() ? GetFont()->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(GetSafeHwnd(), dc);
    // The row is as high as one line of the font, plus its external leading: a font with tmHeight
    // 16 and leading 1 gives 17 pixels. A fixed owner-drawn box uses this one height for its rows.
    mis->itemHeight = static_cast<UINT>(tm.tmHeight + tm.tmExternalLeading);
}

void CListBoxEx::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // An empty list box can ask for item -1 to show its focus, which there is no row to draw for.
    // A pure focus change (ODA_FOCUS) is skipped too, as the focus frame here follows the
    // selection and not the caret.
    if (static_cast<int>(dis->itemID) < 0 || !(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    HDC dc = dis->hDC;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    ::FillRect(dc, &dis->rcItem, ::GetSysColorBrush(selected ? COLOR_ACTIVECAPTION : COLOR_WINDOW));
    CString text;
    if (dis->itemData == kEndMarker)
        text = "--- Last Item";
    else
        GetText(static_cast<int>(dis->itemID), text);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CRect rc(dis->rcItem);
    rc.left += 8;
    ::DrawTextA(dc, text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
    if (selected)
        ::DrawFocusRect(dc, &dis->rcItem);
}

// Starts editing a row: -1 stands for the current row, and an index at or past the end appends an
// empty row and edits that. With 3 rows, BeginEdit(3) adds row 3. It returns without effect when
// editing is off or an edit is already running. CanEditItem is not asked here; the keyboard and
// double-click handlers ask it before they call.
void CListBoxEx::BeginEdit(int nRow)
{
    if (!m_bAllowEdit || m_nEditRow >= 0 || !m_pEdit)
        return;
    if (nRow == -1)
        nRow = GetCurrentRow();
    if (nRow < 0)
        return;
    m_bNewRow = FALSE;
    if (nRow >= GetCount()) {
        nRow = AddString("");
        if (nRow < 0)
            return;
        // Remembered for EndEdit, which removes an appended row again if the edit is cancelled.
        m_bNewRow = TRUE;
    }
    // In a multiple-selection box, index -1 clears the selection of every row. The edited row is
    // then the single one selected, and the caret follows it.
    SetSel(-1, FALSE);
    SetSel(nRow, TRUE);
    SendMessage(LB_SETCARETINDEX, nRow);
    m_nCurRow = m_nEditRow = nRow;

    CRect row;
    GetItemRect(nRow, &row);
    const bool browse = (m_dwEditStyle & kBrowseStyle) != 0;
    // The field is two pixels taller than the row at top and bottom. For a row from x = 0 to 200
    // it spans 5 to 195 without a button; with one it spans 5 to 170 and the button takes 170 to
    // 195.
    m_rcEdit.SetRect(row.left + 5, row.top - 2, row.right - (browse ? 30 : 5), row.bottom + 2);
    CString text;
    GetText(nRow, text);
    m_pEdit->SetWindowText(text);
    m_pEdit->ShowAt(m_rcEdit);
    if (browse) {
        m_rcButton.SetRect(m_rcEdit.right, row.top - 2, row.right - 5, row.bottom + 2);
        m_pBrowse->ShowAt(m_rcButton);
    }
}

void CListBoxEx::EndEdit(BOOL bCancelled)
{
    // Over before the controls go: hiding them moves the focus, and the loss
    // of the focus they report must not end the edit a second time (with Esc
    // on the "..." button, as a commit).
    const int row = m_nEditRow;
    m_nEditRow = -1;
    if (m_pEdit)
        m_pEdit->Hide();
    if (m_pBrowse)
        m_pBrowse->Hide();
    // The row is tested against the count again, since OnEndEdit runs before this and may have
    // changed the list.
    if (row >= 0 && row < GetCount() && m_pEdit) {
        CString text;
        m_pEdit->GetWindowText(text);
        // A cancel takes back only what the edit did: the row it appended.
        // An existing row keeps its text, even if the user had cleared it.
        if (bCancelled) {
            if (m_bNewRow)
                DeleteString(static_cast<UINT>(row));
        } else if (text.IsEmpty()) {
            // Committing an empty text deletes the row, whether it was just appended or already
            // there.
            DeleteString(static_cast<UINT>(row));
        } else {
            // The box cannot change a string in place, so the row is deleted and inserted at the
            // same index. Its item data would be lost with the old row and is carried over;
            // drawing is off meanwhile so that the gap does not show.
            DWORD_PTR data = GetItemData(row);
            SetRedraw(FALSE);
            DeleteString(static_cast<UINT>(row));
            InsertString(row, text);
            SetItemData(row, data);
            SetSel(row, TRUE);
            SendMessage(LB_SETCARETINDEX, row);
            SetRedraw(TRUE);
        }
    }
    m_bNewRow = FALSE;
    Invalidate();
}

// Commits the edit if OnEndEdit agrees: a return of FALSE becomes bCancelled = TRUE, so the old
// text stays and an appended row goes.
void CListBoxEx::FinishEdit()
{
    EndEdit(!OnEndEdit(m_nEditRow, FALSE));
}

LRESULT CListBoxEx::OnCtrlMsg(WPARAM, LPARAM lParam)
{
    auto* msg = reinterpret_cast<const CInPlaceCtrlMsg*>(lParam);
    // With no edit running there is nothing to end. This also stops the focus messages that arrive
    // while EndEdit hides the controls, as it has set m_nEditRow to -1 by then.
    if (!msg || m_nEditRow < 0)
        return 1;
    switch (msg->nCode) {
    case CInPlaceCtrlMsg::Key:
        if (msg->nValue == VK_ESCAPE) {
            // On Esc, OnEndEdit is told of the cancel but its answer is not used. Any other key
            // reported by the controls commits.
            OnEndEdit(m_nEditRow, TRUE);
            EndEdit(TRUE);
        } else {
            FinishEdit();
        }
        return 1;
    case CInPlaceCtrlMsg::Browse:
        OnBrowseButton(m_nEditRow);
        return 0;
    case CInPlaceCtrlMsg::FocusLost: {
        HWND to = reinterpret_cast<HWND>(msg->nValue);
        // Moving between the edit field and its "..." button stays inside the same edit. Focus
        // going anywhere else, including to no window at all (a null handle), commits it.
        if (to && ((m_pEdit && to == m_pEdit->GetSafeHwnd()) || (m_pBrowse && to == m_pBrowse->GetSafeHwnd())))
            return 0;
        FinishEdit();
        return 1;
    }
    default:
        return 1;
    }
}

// Exchanges text and item data of two rows by deleting and inserting each at its own index, so the
// rows between them keep their places. For a = 1 and b = 3, row 3 receives the text of row 1, then
// row 1 the saved text of row 3. Both indexes must be valid; MoveRow checks them.
void CListBoxEx::SwapRows(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    CString ta, tb;
    GetText(a, ta);
    GetText(b, tb);
    DWORD_PTR da = GetItemData(a), db = GetItemData(b);
    // The lower row is rewritten first.
    DeleteString(static_cast<UINT>(b));
    InsertString(b, ta);
    SetItemData(b, da);
    DeleteString(static_cast<UINT>(a));
    InsertString(a, tb);
    SetItemData(a, db);
}

void CListBoxEx::MoveRow(int nRow, int nDelta)
{
    // A move past either end is ignored: row 0 with -1 gives -1, and the last of 4 rows with +1
    // gives 4, which equals the count. The check of nRow covers a call without a current row.
    const int other = nRow + nDelta;
    if (nRow < 0 || other < 0 || other >= GetCount() || nRow >= GetCount())
        return;
    SwapRows(nRow, other);
    SetSel(-1, FALSE);
    SetSel(other, TRUE);
    SendMessage(LB_SETCARETINDEX, other);
    m_nCurRow = other;
}

void CListBoxEx::DeleteRow(int nRow)
{
    if (nRow >= 0 && nRow < GetCount())
        DeleteString(static_cast<UINT>(nRow));
}

void CListBoxEx::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The list box handles the key first, so the row read below is the current one after its own
    // processing.
    Default();
    if (nChar == VK_F2) {
        int row = GetCurrentRow();
        if (m_bAllowEdit && row >= 0 && CanEditItem(row))
            BeginEdit(row);
    } else if (nChar == VK_DELETE) {
        DeleteRow(GetCurrentRow());
    }
}

void CListBoxEx::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Alt with an arrow key moves the current row by one: up or left towards the start, down or
    // right towards the end.
    if (m_bAllowMove && m_nEditRow < 0) {
        const int row = GetCurrentRow();
        if (nChar == VK_UP || nChar == VK_LEFT)
            MoveRow(row, -1);
        else if (nChar == VK_DOWN || nChar == VK_RIGHT)
            MoveRow(row, 1);
    }
    Default();
}

void CListBoxEx::OnLButtonDown(UINT nFlags, CPoint point)
{
    CPoint screen(point);
    ClientToScreen(&screen);
    // ItemFromPt expects screen coordinates; FALSE keeps it from scrolling the list. The row is
    // noted before Default, as the list box may start its drag handling in there.
    m_nCurRow = ItemFromPt(screen, FALSE);
    Default();
}

void CListBoxEx::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    Default();
    CPoint screen(point);
    ClientToScreen(&screen);
    int row = ItemFromPt(screen, FALSE);
    if (m_bAllowEdit && row >= 0 && CanEditItem(row))
        BeginEdit(row);
}

BOOL CListBoxEx::BeginDrag(CPoint pt)
{
    if (m_nEditRow >= 0 || !m_bAllowMove)
        return FALSE;
    // No insertion mark is on screen yet, so the first DrawInsert of this drag has nothing to
    // erase.
    m_nLast = -1;
    return TRUE;
}

UINT CListBoxEx::Dragging(CPoint pt)
{
    if (m_nEditRow >= 0 || !m_bAllowMove)
        return 0;
    return CDragListBox::Dragging(pt);
}

void CListBoxEx::CancelDrag(CPoint pt)
{
    CDragListBox::CancelDrag(pt);
}

void CListBoxEx::Dropped(int nSrcIndex, CPoint pt)
{
    if (m_nEditRow >= 0 || !m_bAllowMove)
        return;
    // The drag's own row: the caret, as the list box has several selected.
    CDragListBox::Dropped(GetCurrentRow(), pt);
    // The base class has moved the row by now. The selection is cleared and set again so that the
    // moved row alone is selected and has the caret.
    const int row = GetCurSel();
    if (row >= 0) {
        SetSel(-1, FALSE);
        SetSel(row, TRUE);
        SendMessage(LB_SETCARETINDEX, row);
    }
}

// Draws the insertion mark above a row by inverting pixels, so a second call with the same row and
// unchanged contents removes it. A negative row means no mark.
void CListBoxEx::InvertMarker(int nRow)
{
    if (nRow < 0)
        return;
    CRect row, client;
    GetClientRect(&client);
    // A row equal to the count stands for the place after the last row. With 3 rows 16 pixels high
    // and no scrolling, row 3 puts the mark at y = 48. An empty list has it at y = 0.
    if (nRow < GetCount())
        GetItemRect(nRow, &row);
    else if (GetCount() > 0) {
        GetItemRect(GetCount() - 1, &row);
        row.OffsetRect(0, row.Height());
    } else
        row.SetRect(0, 0, client.right, 0);
    HDC dc = ::GetDC(GetSafeHwnd());
    ::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    static const WORD kGray[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = ::CreateBitmap(8, 8, 1, 1, kGray);
    HBRUSH brush = ::CreatePatternBrush(pattern);
    HGDIOBJ old = ::SelectObject(dc, brush);
    // The mark is a bar 4 pixels thick, centred on the row's top edge, with ends 3 pixels wide and
    // 8 high. The ends are drawn as pieces above and below the bar, because an overlap would
    // invert twice and vanish.
    const int left = client.left + 5, right = client.right - 5, y = row.top;
    ::PatBlt(dc, left, y - 2, right - left, 4, PATINVERT);
    ::PatBlt(dc, left, y - 4, 3, 2, PATINVERT);
    ::PatBlt(dc, left, y + 2, 3, 2, PATINVERT);
    ::PatBlt(dc, right - 3, y - 4, 3, 2, PATINVERT);
    ::PatBlt(dc, right - 3, y + 2, 3, 2, PATINVERT);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
    ::DeleteObject(pattern);
    ::ReleaseDC(GetSafeHwnd(), dc);
}

void CListBoxEx::DrawInsert(int nItem)
{
    if (nItem == m_nLast)
        return;
    // Inverting the old place again erases it before the new one is drawn. The same item twice in
    // a row is filtered out above, or the mark would flicker off. With nItem = -1 the old mark is
    // just removed.
    InvertMarker(m_nLast);
    InvertMarker(nItem);
    m_nLast = nItem;
}

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CListBoxExButtonBar, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_NCMOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_NOTIFY_EX_RANGE(TTN_GETDISPINFOA, 1, 4, OnToolTipText)
END_MESSAGE_MAP()

namespace {

// The four glyphs, drawn in the button colours: a plus, a cross, an arrow up
// and an arrow down, each centred in its 22 x 20 cell.
HBITMAP DrawGlyphs()
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen DC, since a fresh memory DC holds a monochrome bitmap and one
    // compatible with it would have no colours.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 4 * CListBoxExButtonBar::kButtonWidth, CListBoxExButtonBar::kButtonHeight);
    ::ReleaseDC(nullptr, screen);
    if (!dc || !bmp) {
        if (dc)
            ::DeleteDC(dc);
        if (bmp)
            ::DeleteObject(bmp);
        return nullptr;
    }
    HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
    RECT all = {0, 0, 4 * CListBoxExButtonBar::kButtonWidth, CListBoxExButtonBar::kButtonHeight};
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    HBRUSH ink = ::CreateSolidBrush(::GetSysColor(COLOR_BTNTEXT));
    auto box = [&](int x, int y, int w, int h) {
        RECT r = {x, y, x + w, y + h};
        ::FillRect(dc, &r, ink);
    };
    // New: a plus.
    box(6, 9, 10, 2);
    box(10, 5, 2, 10);
    // Delete: a cross.
    for (int i = 0; i < 9; i++) {
        // Two strokes cross inside the second cell, which starts at x = 22. At i = 0 they are at x
        // = 28 and 36, at i = 4 they meet at 32, and at i = 8 they have changed sides.
        box(22 + 6 + i, 5 + i, 2, 1);
        box(22 + 6 + 8 - i, 5 + i, 2, 1);
    }
    // Move Up and Move Down: triangles.
    for (int i = 0; i < 6; i++) {
        // Each step adds a line two pixels wider: 1 pixel at i = 0, 11 at i = 5. The up arrow
        // grows downwards from its tip at y = 6, the down arrow upwards from its tip at y = 13.
        box(44 + 11 - i, 6 + i, 2 * i + 1, 1);
        box(66 + 11 - i, 13 - i, 2 * i + 1, 1);
    }
    ::DeleteObject(ink);
    ::SelectObject(dc, oldBmp);
    ::DeleteDC(dc);
    return bmp;
}

}  // namespace

// The glyph bitmap is drawn before the window exists and belongs to the bar until its destructor.
// It may be null, in which case OnPaint leaves the glyphs out.
CListBoxExButtonBar::CListBoxExButtonBar() : m_hBitmap(DrawGlyphs()) {}

CListBoxExButtonBar::~CListBoxExButtonBar()
{
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

BOOL CListBoxExButtonBar::Create(LPCSTR pszText, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), pszText,
                        WS_CHILD | WS_VISIBLE, rect, pParent, nID);
}

int CListBoxExButtonBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    CreateToolTips();
    return 0;
}

void CListBoxExButtonBar::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    CreateToolTips();
    CRect rc;
    GetClientRect(&rc);
    Layout(rc.Width(), rc.Height());
}

// Creates one tooltip window with four tools, ids 1 to 4. Both OnCreate and PreSubclassWindow call
// it, so an existing window is kept. The tools have no rectangle yet; Layout supplies those.
void CListBoxExButtonBar::CreateToolTips()
{
    if (m_hTips)
        return;
    m_hTips = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetSafeHwnd(), nullptr,
                                AfxGetInstanceHandle(), nullptr);
    if (!m_hTips)
        return;
    for (UINT id = 1; id <= 4; id++) {
        TOOLINFOA ti = {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = GetSafeHwnd();
        ti.uId = id;
        // The text is fetched on demand: the tooltip sends TTN_GETDISPINFOA, which the message map
        // routes to OnToolTipText for these same ids.
        ti.lpszText = LPSTR_TEXTCALLBACKA;
        ::SendMessage(m_hTips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
    ::SendMessage(m_hTips, TTM_ACTIVATE, TRUE, 0);
}

BOOL CListBoxExButtonBar::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    // The same four words whatever the user's language.
    static const char* const kTips[4] = {"New", "Delete", "Move Up", "Move Down"};
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
    const UINT_PTR id = pNMHDR->idFrom;
    if (id < 1 || id > 4)
        return FALSE;
    info->lpszText = const_cast<LPSTR>(kTips[id - 1]);
    if (pResult)
        *pResult = 0;
    return TRUE;
}

void CListBoxExButtonBar::Layout(int cx, int cy)
{
    // The buttons are flush with the right edge and centred vertically. For a client area of 260 x
    // 28, top is 4 and the buttons start at x = 172, 194, 216 and 238, the last ending at 260. The
    // tooltip rectangles are updated along with them, with tool ids one above the button index.
    const int top = (cy - kButtonHeight) / 2;
    for (int i = 0; i < 4; i++) {
        m_rcButtons[i].SetRect(cx - 88 + kButtonWidth * i, top, cx - 66 + kButtonWidth * i, top + kButtonHeight);
        if (m_hTips) {
            TOOLINFOA ti = {};
            ti.cbSize = TTTOOLINFOA_V1_SIZE;
            ti.hwnd = GetSafeHwnd();
            ti.uId = static_cast<UINT_PTR>(i + 1);
            ti.rect = m_rcButtons[i];
            ::SendMessage(m_hTips, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
}

void CListBoxExButtonBar::OnSize(UINT nType, int cx, int cy)
{
    Default();
    Layout(cx, cy);
}

void CListBoxExButtonBar::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
    CRect client;
    GetClientRect(&client);
    // The picture is composed in memory and copied in one go, so repaints do not flicker. The
    // title is drawn before the glyphs, which therefore cover a text that is too long.
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP image = ::CreateCompatibleBitmap(dc, client.Width(), client.Height());
    HGDIOBJ oldImage = ::SelectObject(mem, image);
    ::FillRect(mem, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    CString text;
    GetWindowText(text);
    HGDIOBJ oldFont = ::SelectObject(mem, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(mem, TRANSPARENT);
    ::SetTextColor(mem, ::GetSysColor(COLOR_WINDOWTEXT));
    CRect textRect(client);
    ::DrawTextA(mem, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER);
    ::SelectObject(mem, oldFont);
    const int top = (client.Height() - kButtonHeight) / 2;
    if (m_hBitmap) {
        HDC glyphs = ::CreateCompatibleDC(dc);
        HGDIOBJ oldGlyphs = ::SelectObject(glyphs, m_hBitmap);
        ::BitBlt(mem, client.Width() - 90, top, 4 * kButtonWidth, kButtonHeight, glyphs, 0, 0, SRCCOPY);
        ::SelectObject(glyphs, oldGlyphs);
        ::DeleteDC(glyphs);
    }
    if (m_nHot != kNone) {
        // Everything is placed 90 pixels from the right here, against 88 in Layout, because the
        // final copy shifts the picture by two. At a width of 260, button 0 is drawn at x = 170
        // and lands on 172.
        RECT edge = {client.Width() - 90 + kButtonWidth * m_nHot, top, client.Width() - 90 + kButtonWidth * (m_nHot + 1),
                     top + kButtonHeight};
        ::DrawEdge(mem, &edge, m_bPressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    // Two pixels to the right: the glyphs then sit on the button rectangles.
    ::BitBlt(dc, 2, 0, client.Width() - 2, client.Height(), mem, 0, 0, SRCCOPY);
    RECT strip = {0, 0, 2, client.Height()};
    ::FillRect(dc, &strip, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SelectObject(mem, oldImage);
    ::DeleteObject(image);
    ::DeleteDC(mem);
    ::EndPaint(GetSafeHwnd(), &ps);
}

int CListBoxExButtonBar::ButtonFromPoint(CPoint pt) const
{
    // PtInRect leaves out the right and bottom edges, so a point on the border of two buttons
    // belongs to the right one.
    for (int i = 0; i < 4; i++)
        if (m_rcButtons[i].PtInRect(pt))
            return i;
    return kNone;
}

void CListBoxExButtonBar::SetHot(int nButton)
{
    if (nButton == m_nHot)
        return;
    m_nHot = nButton;
    Invalidate(FALSE);
    UpdateWindow();
}

void CListBoxExButtonBar::OnMouseMove(UINT nFlags, CPoint point)
{
    // While a button is held down the highlight stays on it, so OnLButtonUp can compare the
    // release point with the button that was pressed.
    if (!m_bPressed)
        SetHot(ButtonFromPoint(point));
    Default();
}

void CListBoxExButtonBar::OnNcMouseMove(UINT nHitTest, CPoint point)
{
    // Non-client mouse messages carry screen coordinates, unlike WM_MOUSEMOVE.
    CPoint client(point);
    ScreenToClient(&client);
    SetHot(ButtonFromPoint(client));
    Default();
}

void CListBoxExButtonBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The capture brings the release here even when the mouse has left the bar. It is taken for a
    // press beside the buttons too, and OnLButtonUp gives it back in either case.
    SetCapture();
    m_nHot = ButtonFromPoint(point);
    if (m_nHot != kNone) {
        m_bPressed = TRUE;
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CListBoxExButtonBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    const int button = ButtonFromPoint(point);
    // Settled before m_bPressed and m_nHot are overwritten below. A press on one button released
    // over another, or outside, does nothing.
    const bool act = button != kNone && button == m_nHot && m_bPressed;
    m_bPressed = FALSE;
    m_nHot = button;
    Invalidate(FALSE);
    UpdateWindow();
    ::ReleaseCapture();
    // Comes after the repaint and the release of the capture, as the action may open an edit and
    // move the focus to another window.
    if (act)
        DoAction(button);
}

void CListBoxExButtonBar::DoAction(int nButton)
{
    CListBoxEx* list = m_pListBox;
    if (!list || !list->GetSafeHwnd())
        return;
    switch (nButton) {
    case kNew:
        // The count is one past the last index, which makes BeginEdit append a row.
        list->BeginEdit(list->GetCount());
        break;
    case kDelete: {
        const int row = list->GetCurrentRow();
        if (row < 0 || row >= list->GetCount() || list->IsEditing())
            break;
        list->DeleteString(static_cast<UINT>(row));
        if (list->GetCount() > 0) {
            // The row that moved up into the gap is selected next. After deleting row 1 of 3 that
            // is row 1; after deleting row 2, the last, the index equals the new count and the
            // selection goes to row 0.
            const int next = row < list->GetCount() ? row : 0;
            list->SetSel(-1, FALSE);
            list->SetSel(next, TRUE);
            list->SendMessage(LB_SETCARETINDEX, next);
        }
        list->SetFocus();
        break;
    }
    case kMoveUp:
        if (!list->IsEditing() && list->m_bAllowMove)
            list->MoveRow(list->GetCurrentRow(), -1);
        break;
    case kMoveDown:
        if (!list->IsEditing() && list->m_bAllowMove)
            list->MoveRow(list->GetCurrentRow(), 1);
        break;
    }
}
