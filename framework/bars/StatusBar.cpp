/*
 * Keeps the list of panes in m_panes and mirrors it into the common status control. The list is
 * the master copy: setters change it first, then ShowPaneText sends one pane's text and style, or
 * UpdateAllPanes works out the right edges of the whole row. Command updates enter through
 * OnUpdateCmdUI, whose CStatusCmdUI turns a handler's answer into a style or text change of the
 * pane at the current index. Window text messages are answered from pane 0 once there are panes,
 * and by the control itself before that.
 */
#include "bars/StatusBar.h"

#include "gdi/DC.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

namespace {

// Room of a pane's edges around its text, and between panes.
const int kPaneEdges = 10;

// A pane's CCmdUI: disabled panes show no text, checked ones pop out.
class CStatusCmdUI : public CCmdUI {
public:
    // Has to be set before DoUpdate runs, since the overrides below reach their pane through it.
    CStatusBar* bar = nullptr;

    // Flips only the disabled bit. The pane's text stays in m_panes, so enabling the pane brings
    // it back.
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        bar->SetPaneStyle(static_cast<int>(m_nIndex), bOn ? style & ~SBPS_DISABLED : style | SBPS_DISABLED);
    }
    void SetCheck(int nCheck) override
    {
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        bar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? style | SBPS_POPOUT : style & ~SBPS_POPOUT);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn); }
    void SetText(LPCSTR lpszText) override { bar->SetPaneText(static_cast<int>(m_nIndex), lpszText); }
};

}  // namespace

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // A resizable frame gets the size grip in the bar's corner.
    DWORD ctrl = (pParentWnd && (pParentWnd->GetStyle() & WS_THICKFRAME)) ? SBARS_SIZEGRIP : 0;
    return CreateEx(pParentWnd, ctrl, dwStyle, nID);
}

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    // The frame places the bar; the control must not move itself.
    DWORD ctrl = dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
    if (!CreateBar(0, STATUSCLASSNAMEA, dwStyle, ctrl, pParentWnd, nID))
        return FALSE;
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return TRUE;
}

// Measures with the control's own font, or the stock GUI font if it reports none, so the widths
// match what is drawn. The old font goes back into the DC before the DC is released.
int CStatusBar::TextWidth(LPCSTR lpszText) const
{
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, lpszText, lstrlenA(lpszText), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cx;
}

// Replaces the whole list. A null lpIDArray gives nIDCount separator panes. An id without a string
// clears the result, but its pane is still added, so later indexes match the caller's list.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    BOOL all = TRUE;
    m_panes.RemoveAll();
    for (int i = 0; i < nIDCount; ++i) {
        AFX_STATUSPANE pane;
        pane.nID = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        pane.nStyle = SBPS_NORMAL;
        pane.cxText = 0;
        if (pane.nID == ID_SEPARATOR) {
            pane.nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
        } else {
            if (!pane.strText.LoadString(pane.nID))
                all = FALSE;
            pane.cxText = TextWidth(pane.strText);
        }
        m_panes.Add(pane);
    }
    UpdateAllPanes(TRUE, TRUE);
    return all;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[i].nID == nIDFind)
            return i;
    }
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].nID : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    ::SetRectEmpty(lpRect);
    SendMessage(SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

// An index out of range leaves the three outputs as they were, so a caller should set them
// beforehand.
void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    nID = m_panes[nIndex].nID;
    nStyle = m_panes[nIndex].nStyle;
    cxWidth = m_panes[nIndex].cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    AFX_STATUSPANE& pane = m_panes[nIndex];
    // The edges are worked out again if the width, the stretch bit or a bit of the control's own
    // low word differs. A change of SBPS_DISABLED alone only sends the pane's text again.
    BOOL rects = pane.cxText != cxWidth || ((pane.nStyle ^ nStyle) & (SBPS_STRETCH | 0xFFFF));
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = cxWidth;
    if (rects)
        UpdateAllPanes(TRUE, TRUE);
    else
        ShowPaneText(nIndex);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount() || m_panes[nIndex].nStyle == nStyle)
        return;
    UINT old = m_panes[nIndex].nStyle;
    m_panes[nIndex].nStyle = nStyle;
    // Stretching moves this pane's right edge and those after it. The text is sent in either case,
    // because the control takes a pane's style bits along with its text.
    if ((old ^ nStyle) & SBPS_STRETCH)
        UpdateAllPanes(TRUE, FALSE);
    ShowPaneText(nIndex);
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[nIndex].strText : CString();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    CString text = lpszNewText ? lpszNewText : "";
    // An unchanged text ends here, so command updates that repeat the same text cause no repaint.
    if (m_panes[nIndex].strText == text)
        return TRUE;
    m_panes[nIndex].strText = text;
    ShowPaneText(nIndex);
    if (bUpdate)
        UpdateWindow();
    return TRUE;
}

void CStatusBar::ShowPaneText(int nIndex)
{
    if (!m_hWnd)
        return;
    const AFX_STATUSPANE& pane = m_panes[nIndex];
    // The control takes the pane index in the low byte and the drawing style in the bits above it.
    // SBPS_DISABLED and SBPS_STRETCH are masked out because the control doesn't know them.
    WPARAM how = static_cast<WPARAM>(nIndex) | (pane.nStyle & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW));
    LPCSTR text = (pane.nStyle & SBPS_DISABLED) ? "" : static_cast<LPCSTR>(pane.strText);
    // An owner-drawn pane's item data is its text; the control keeps the pointer.
    SendMessage(SB_SETTEXTA, how, reinterpret_cast<LPARAM>(text));
}

// The control wants right edges, not widths, so the widths are summed from left to right. With a
// client area of 400 by 20, a grip, and text widths of 0 (stretching), 30 and 40, used is 100,
// room is 380 and extra is 280; the edges become 290, 330 and 380.
void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText)
{
    if (!m_hWnd)
        return;
    int count = GetCount();
    if (bUpdateRects) {
        CRect client;
        GetClientRect(&client);
        int used = 0;
        for (int i = 0; i < count; ++i)
            used += m_panes[i].cxText + kPaneEdges;
        // The grip's square stays free.
        int room = client.Width() - ((GetStyle() & SBARS_SIZEGRIP) ? client.Height() : 0);
        // Panes too wide for the bar leave nothing to hand out, and keep their widths.
        int extra = std::max(room - used, 0);
        // An edge of -1 means up to the window's right border. It remains only when there are no
        // panes, where the control still gets one part.
        std::vector<int> edges(static_cast<size_t>(std::max(count, 1)), -1);
        int x = 0;
        for (int i = 0; i < count; ++i) {
            x += m_panes[i].cxText + kPaneEdges;
            if (m_panes[i].nStyle & SBPS_STRETCH) {
                x += extra;
                // The first stretching pane takes all the spare room; a later one keeps just its
                // text width.
                extra = 0;
            }
            edges[static_cast<size_t>(i)] = x;
        }
        SendMessage(SB_SETPARTS, static_cast<WPARAM>(std::max(count, 1)), reinterpret_cast<LPARAM>(edges.data()));
    }
    if (bUpdateText) {
        for (int i = 0; i < count; ++i)
            ShowPaneText(i);
    }
}

// The height depends on the font and m_nMinHeight, not on the panes. Their widths count only when
// the bar isn't stretched, as a stretched bar gets its length from the frame.
CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // The text, its pane's edges and a margin above and below.
    size.cy += std::max<int>(tm.tmHeight + 2 * ::GetSystemMetrics(SM_CYBORDER) + 6, m_nMinHeight);
    if (!bStretch) {
        for (int i = 0; i < GetCount(); ++i)
            size.cx += m_panes[i].cxText + kPaneEdges;
    }
    return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    // One object serves the whole loop. Its m_nIndex is both the loop counter and the pane that
    // the overrides change.
    CStatusCmdUI state;
    state.bar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[static_cast<int>(state.m_nIndex)].nID;
        // Panes show what their handlers say; one without a handler stays as it is.
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(pTarget, FALSE);
    }
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    // The control handles its new size first; the edges are then worked out from the new client
    // width. Texts don't depend on the size and are not sent again.
    Default();
    UpdateAllPanes(TRUE, FALSE);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    // The window text is the message pane's.
    if (GetCount() == 0)
        return Default();
    SetPaneText(0, reinterpret_cast<LPCSTR>(lParam), FALSE);
    return TRUE;
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    if (GetCount() == 0)
        return Default();
    if (wParam == 0 || !lParam)
        return 0;
    // wParam counts the terminating zero: "Ready" fits a buffer of 6 and returns 5, while a buffer
    // of 4 receives "Rea" and returns 3.
    lstrcpynA(reinterpret_cast<LPSTR>(lParam), m_panes[0].strText, static_cast<int>(wParam));
    return lstrlenA(reinterpret_cast<LPSTR>(lParam));
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    return GetCount() == 0 ? Default() : m_panes[0].strText.GetLength();
}
