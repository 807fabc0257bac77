/*
 * Keeps a list of pane records and shows the active ones as the indicators of a status bar.
 * UpdatePanes has to run after the list or an active flag changes, because the text calls find
 * their pane among the indicators it builds. A pane's text can live twice, as ANSI in the control
 * and wide in the record; the wide form counts while its ANSI form equals the control's. A
 * scrolling text is set first and started second; a timer tick then rotates it and passes it to
 * the ordinary text setters.
 */
#include "bars/UIStatusBar.h"

#include "app/UIApp.h"

#include "CodePages.h"

IMPLEMENT_SERIAL(CStatusBarPane, CObject, 1)
IMPLEMENT_DYNCREATE(CUIStatusBar, CStatusBar)
IMPLEMENT_DYNCREATE(CProgressBar, CProgressCtrl)

UINT CUIStatusBar::s_nScrollPos = 0;
UINT CUIStatusBar::s_nCodePage = CP_ACP;

namespace {
const UINT_PTR kPaneScrollTimer = 1;
const char kSection[] = "Settings\\StatusBar";
}  // namespace

// Stores id, style and active flag as DWORDs in this fixed order, which loading must repeat. Icons
// and the wide text are not stored.
void CStatusBarPane::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_nID) << static_cast<DWORD>(m_nStyle) << static_cast<DWORD>(m_bActive);
    } else {
        DWORD id = 0, style = 0, shown = 0;
        ar >> id >> style >> shown;
        m_nID = id;
        m_nStyle = style;
        m_bActive = static_cast<BOOL>(shown);
    }
}

BEGIN_MESSAGE_MAP(CUIStatusBar, CStatusBar)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_UI_SETPANETEXTWIDE, OnSetPaneTextWide)
END_MESSAGE_MAP()

CUIStatusBar::CUIStatusBar()
{
    m_nMinHeight = ::GetSystemMetrics(SM_CYSMICON) + 4;
    m_map.InitHashTable(17);
    m_pPaneIcons = new CImageList;
    // Starts empty and grows by ten images at a time. The size has to match the small-icon metrics
    // that DrawItem uses to step from icon to icon.
    m_pPaneIcons->Create(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), ILC_COLOR32 | ILC_MASK, 0, 10);
}

CUIStatusBar::~CUIStatusBar()
{
    // The array holds bare pointers and RemoveAll does not free what they point to, so the records
    // are deleted first.
    for (int i = 0; i < m_panes.GetSize(); ++i)
        delete m_panes[i];
    m_panes.RemoveAll();
    delete m_pPaneIcons;
}

void CUIStatusBar::Serialize(CArchive& ar)
{
    // The count, then each pane's own three values.
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_panes.GetSize()));
        for (int i = 0; i < m_panes.GetSize(); ++i)
            m_panes[i]->Serialize(ar);
        return;
    }
    // Loading replaces the list, so pointers got earlier from GetPane dangle afterwards. The
    // indicators stay as they were until UpdatePanes runs.
    for (int i = 0; i < m_panes.GetSize(); ++i)
        delete m_panes[i];
    m_panes.RemoveAll();
    DWORD count = ar.ReadCount();
    for (DWORD i = 0; i < count; ++i) {
        auto* pane = new CStatusBarPane;
        pane->Serialize(ar);
        m_panes.Add(pane);
    }
}

void CUIStatusBar::AddPane(UINT id, int shown)
{
    // Adds a record only; the pane appears with the next UpdatePanes.
    m_panes.Add(new CStatusBarPane(id, SBPS_OWNERDRAW, shown != 0));
}

// Returns the first record with this id, active or not, so a later duplicate is not reachable
// here. The bar keeps ownership.
CStatusBarPane* CUIStatusBar::GetPane(UINT id) const
{
    for (int i = 0; i < m_panes.GetSize(); ++i) {
        auto* pane = static_cast<CStatusBarPane*>(m_panes[i]);
        if (pane->m_nID == id)
            return pane;
    }
    return nullptr;
}

UINT CUIStatusBar::FirstPaneID() const
{
    return m_panes.GetSize() ? static_cast<CStatusBarPane*>(m_panes[0])->m_nID : 0;
}

// Turns an id into an indicator index, which counts shown panes and not records: with the first of
// three records inactive, the third has index 1.
int CUIStatusBar::PaneIndex(UINT id) const
{
    if (id == 0)
        id = FirstPaneID();
    CStatusBarPane* pane = GetPane(id);
    if (!pane || !pane->m_bActive)
        return -1;
    return CommandToIndex(id);
}

BOOL CUIStatusBar::UpdatePanes(bool save)
{
    CArray<UINT, UINT> ids;
    for (int i = 0; i < m_panes.GetSize(); ++i) {
        auto* pane = static_cast<CStatusBarPane*>(m_panes[i]);
        if (pane->m_bActive)
            ids.Add(pane->m_nID);
    }
    // Rebuilds the whole row of indicators, which is why styles and texts are set again below.
    BOOL result = SetIndicators(ids.GetSize() ? &ids[0] : nullptr, static_cast<int>(ids.GetSize()));
    for (int i = 0; i < m_panes.GetSize(); ++i) {
        auto* pane = static_cast<CStatusBarPane*>(m_panes[i]);
        if (!pane->m_bActive || pane->m_nID == 0)
            continue;
        int index = CommandToIndex(pane->m_nID);
        if (index < 0)
            continue;
        UINT id = 0, style = 0;
        int width = 0;
        GetPaneInfo(index, id, style, width);
        SetPaneInfo(index, id, style | pane->m_nStyle, width);
        // Empties the text the indicator got from its string resource; the width measured from it
        // stays. A wide text left in the record no longer matches the empty ANSI text and so is
        // not drawn.
        CStatusBar::SetPaneText(index, "", FALSE);
    }
    // Index 0 takes m_nFirstPaneStyle in place of the style set in the loop; OnMenuClosed puts the
    // same style back.
    if (GetCount() > 0) {
        UINT id = 0, style = 0;
        int width = 0;
        GetPaneInfo(0, id, style, width);
        SetPaneInfo(0, id, m_nFirstPaneStyle, width);
    }
    if (save)
        SavePanes();
    return result;
}

// The key is the record's position and not its id, so saved flags fit only a list built in the
// same order.
void CUIStatusBar::SavePanes()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < m_panes.GetSize(); ++i) {
        CString name;
        name.Format("%s%d", "Pane", i);
        app->WriteProfileInt(kSection, name, static_cast<CStatusBarPane*>(m_panes[i])->m_bActive);
    }
}

void CUIStatusBar::SetPaneText(UINT id, const char* text, bool update)
{
    int index = PaneIndex(id);
    if (index < 0)
        return;
    // Without this, a wide text that happens to have the same ANSI form would be drawn instead: if
    // the code page turns a character into "?", a later plain "?" would still show that character.
    if (CStatusBarPane* pane = GetPane(GetItemID(index) ? GetItemID(index) : FirstPaneID()))
        pane->m_wideText.clear();
    CStatusBar::SetPaneText(index, text, update);
    if (update)
        UpdateWindow();
}

// lParam points to a std::wstring of the sender's, which must live until the handler is done: the
// message is for sending, not posting.
LRESULT CUIStatusBar::OnSetPaneTextWide(WPARAM wParam, LPARAM lParam)
{
    SetPaneTextWide(static_cast<UINT>(wParam), *reinterpret_cast<const std::wstring*>(lParam), true);
    return TRUE;
}

void CUIStatusBar::SetPaneTextWide(UINT id, const std::wstring& text, bool update)
{
    int index = PaneIndex(id);
    if (index < 0)
        return;
    const CString ansi(text.c_str());
    CStatusBarPane* pane = GetPane(GetItemID(index) ? GetItemID(index) : FirstPaneID());
    // The control redraws the pane only when its ANSI text changes: a wide
    // text of the same ANSI form is drawn anew.
    const bool redraw = pane && pane->m_wideText != text && GetPaneText(index) == ansi;
    // The redraw test above has to come before this call, because afterwards the control's text
    // equals ansi in either case.
    CStatusBar::SetPaneText(index, ansi, update);
    if (pane)
        pane->m_wideText = text;
    if (redraw) {
        CRect rect;
        GetItemRect(index, &rect);
        InvalidateRect(&rect);
    }
    if (update)
        UpdateWindow();
}

std::wstring CUIStatusBar::GetPaneTextWide(UINT id) const
{
    const int index = PaneIndex(id);
    if (index < 0)
        return std::wstring();
    const CString ansi = GetPaneText(index);
    const CStatusBarPane* pane = GetPane(GetItemID(index) ? GetItemID(index) : FirstPaneID());
    // The control's text can change without the record, as in UpdatePanes, so a wide text that no
    // longer matches is passed over and the ANSI text converted.
    if (pane && !pane->m_wideText.empty() && CString(pane->m_wideText.c_str()) == ansi)
        return pane->m_wideText;
    return WideFromAnsi(ansi);
}

void CUIStatusBar::DrawItem(LPDRAWITEMSTRUCT dis)
{
    UINT id = GetItemID(static_cast<int>(dis->itemID));
    if (id == 0)
        id = FirstPaneID();
    CStatusBarPane* pane = GetPane(id);
    if (!pane)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    COLORREF oldBack = dc->SetBkColor(::GetSysColor(COLOR_BTNFACE));
    CRect rc(dis->rcItem);
    // Each icon moves the left edge on, so the text starts after the last one: with 16-pixel icons
    // the step is 21, and two icons put the text 42 pixels in.
    for (int i = 0; i < pane->m_iconList.GetSize(); ++i) {
        ImageList_Draw(*m_pPaneIcons, pane->m_iconList[i], dis->hDC, rc.left, rc.top, ILD_NORMAL);
        rc.left += ::GetSystemMetrics(SM_CXSMICON) + 5;
    }
    auto text = reinterpret_cast<LPCSTR>(dis->itemData);
    if (text && *text) {
        int oldMode = dc->SetBkMode(TRANSPARENT);
        // DT_NOPREFIX keeps an ampersand in the text as it is instead of underlining the next
        // letter.
        const UINT format = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX;
        if (!pane->m_wideText.empty() && CString(pane->m_wideText.c_str()) == text)
            ::DrawTextW(dis->hDC, pane->m_wideText.c_str(), -1, &rc, format);
        else
            dc->DrawText(text, -1, &rc, format);
        dc->SetBkMode(oldMode);
    }
    dc->SetBkColor(oldBack);
}

// Divides in whole pixels: 600 pixels over 100 characters average 6, and a pane 200 wide holds 33.
// An average below one pixel gives 0 and spares the division; a pane that is not shown keeps the
// empty rectangle and gives 0 too.
int CUIStatusBar::ScrollPaneChars(int extent, int length)
{
    const int average = length ? extent / length : 0;
    if (!average)
        return 0;
    const int index = PaneIndex(m_nScrollPane);
    // What the pane shows is its rectangle: a stretching pane is wider
    // than its own width.
    CRect pane(0, 0, 0, 0);
    if (index >= 0)
        GetItemRect(index, &pane);
    return pane.Width() / average;
}

// Pads the text to the pane's width and adds a four-space gap between its end and its next start:
// 10 characters in a pane for 33 become 37. An empty text changes nothing. The timer is stopped,
// so StartScrolling must follow.
void CUIStatusBar::SetScrollingText(const CString& text)
{
    if (text.IsEmpty())
        return;
    m_wideScrollText.clear();
    m_strScrollText = text;
    CClientDC dc(this);
    // A new DC has the system font; the width must be measured in the bar's own.
    CFont* old = dc.SelectObject(GetFont());
    CSize extent = dc.GetTextExtent(text);
    dc.SelectObject(old);
    const int visible = ScrollPaneChars(extent.cx, text.GetLength());
    while (m_strScrollText.GetLength() < visible)
        m_strScrollText += ' ';
    m_strScrollText += "    ";
    m_nVisibleChars = visible;
    KillTimer(kPaneScrollTimer);
}

void CUIStatusBar::SetScrollingText(const std::wstring& text)
{
    if (text.empty())
        return;
    std::wstring padded = text;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    SIZE extent = {};
    ::GetTextExtentPoint32W(dc.GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &extent);
    dc.SelectObject(old);
    const int visible = ScrollPaneChars(extent.cx, static_cast<int>(text.size()));
    if (static_cast<int>(padded.size()) < visible)
        padded.resize(static_cast<size_t>(visible), L' ');
    padded += L"    ";
    m_wideScrollText = padded;
    // OnTimer takes an empty m_strScrollText as the sign to stop, so the ANSI form is needed even
    // while the wide one scrolls.
    m_strScrollText = CString(padded.c_str());
    m_nVisibleChars = visible;
    KillTimer(kPaneScrollTimer);
}

void CUIStatusBar::StartScrolling()
{
    // Setting the same timer id again restarts the timer and adds no second one.
    SetTimer(kPaneScrollTimer, 200);
}

void CUIStatusBar::StopScrolling()
{
    KillTimer(kPaneScrollTimer);
    // KillTimer leaves a WM_TIMER already in the queue; with both texts empty, such a late tick
    // just blanks the pane.
    m_strScrollText.Empty();
    m_wideScrollText.clear();
    SetPaneText(m_nScrollPane, "", true);
}

// Rotates by bytes: "abcd" at 1 shows "bcda" and returns 2; position 4 is past the end and starts
// again at 0.
UINT ScrollTextAt(const CString& text, UINT pos, UINT codePage, CString& shown)
{
    UINT n = static_cast<UINT>(text.GetLength());
    if (pos >= n)
        pos = 0;
    // Walk from the start: a byte with its high bit set may be a whole
    // character or the lead or trail byte of one, and only the walk knows.
    LPCSTR begin = text;
    UINT boundary = 0;
    while (boundary < pos) {
        // A lead byte at the very end has no partner and counts as one byte.
        UINT step = (::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(begin[boundary])) && boundary + 1 < n) ? 2 : 1;
        if (boundary + step > pos)
            break;
        boundary += step;
    }
    // For the bytes a, lead, trail, b and pos 2, the walk stops at 1 and pos becomes 3, so b comes
    // first. If the pair ends the text, pos wraps to 0.
    if (boundary < pos)
        pos = boundary + 2 >= n ? 0 : boundary + 2;  // on a trail byte: the next character
    shown = pos ? text.Mid(static_cast<int>(pos)) + text.Left(static_cast<int>(pos)) : text;
    return pos + 1;
}

// Positions count UTF-16 units; a pair at 1 and 2 makes position 2 move on to 3.
UINT ScrollWideTextAt(const std::wstring& text, UINT pos, std::wstring& shown)
{
    const size_t n = text.size();
    if (pos >= n)
        pos = 0;
    // Half a character is none: a tick never starts on a low surrogate.
    if (pos > 0 && text[pos] >= 0xDC00 && text[pos] <= 0xDFFF)
        pos = pos + 1 >= n ? 0 : pos + 1;
    shown = text.substr(pos) + text.substr(0, pos);
    return pos + 1;
}

void CUIStatusBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kPaneScrollTimer) {
        if (m_strScrollText.IsEmpty()) {
            KillTimer(kPaneScrollTimer);
            int index = CommandToIndex(m_nScrollPane ? m_nScrollPane : FirstPaneID());
            if (index >= 0)
                CStatusBar::SetPaneText(index, "", TRUE);
            return;
        }
        if (!m_wideScrollText.empty()) {
            std::wstring shown;
            // The position is shared and not reset by a new text, which goes on from there or
            // wraps if shorter.
            s_nScrollPos = ScrollWideTextAt(m_wideScrollText, s_nScrollPos, shown);
            SetPaneTextWide(m_nScrollPane, shown, true);
        } else {
            CString shown;
            s_nScrollPos = ScrollTextAt(m_strScrollText, s_nScrollPos, s_nCodePage, shown);
            SetPaneText(m_nScrollPane, shown, true);
        }
    }
    CStatusBar::OnTimer(nIDEvent);
}

void CUIStatusBar::OnDestroy()
{
    CStatusBar::OnDestroy();
    KillTimer(kPaneScrollTimer);
}

void CUIStatusBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    CStatusBar::OnLButtonDown(nFlags, point);
}

BOOL CUIStatusBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    return static_cast<BOOL>(Default());
}

// Swallows the message; the default handling would pass it on to the parent window.
void CUIStatusBar::OnContextMenu(CWnd*, CPoint) {}

void CUIStatusBar::OnMenuPopup()
{
    // A saved width other than -1 means the pane is already stretched. Saving again for the next
    // popup would overwrite the real width with 16384.
    if (!m_bMenuSelect || m_nSavedFirstWidth != -1 || GetCount() == 0)
        return;
    UINT style = 0;
    GetPaneInfo(0, m_nSavedFirstID, style, m_nSavedFirstWidth);
    SetPaneInfo(0, m_nSavedFirstID, SBPS_NOBORDERS | SBPS_STRETCH, 16384);
}

void CUIStatusBar::OnMenuClosed()
{
    m_bMenuSelect = FALSE;
    if (m_nSavedFirstWidth == -1 || GetCount() == 0)
        return;
    SetPaneInfo(0, m_nSavedFirstID, m_nFirstPaneStyle, m_nSavedFirstWidth);
    // Back to -1, so that the next menu can save the pane afresh.
    m_nSavedFirstWidth = -1;
}

BEGIN_MESSAGE_MAP(CProgressBar, CProgressCtrl)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CProgressBar::OnEraseBkgnd(CDC* pDC)
{
    // The control follows its pane whenever its background is erased. GetItemRect gives client
    // coordinates of the bar and MoveWindow expects the parent's, so the control must be a child
    // of that bar.
    if (m_pStatusBar && m_hWnd) {
        CRect rc;
        m_pStatusBar->GetItemRect(m_nPane, &rc);
        MoveWindow(&rc, TRUE);
    }
    return CProgressCtrl::OnEraseBkgnd(pDC);
}
