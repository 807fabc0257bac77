/*
 * Carries the size of the first column and row between the profile and the panes, and remembers
 * which pane was active when the splitter lost the focus. CreateView settles m_nColWidth and
 * m_nRowHeight once and reuses them for later panes. SaveSizes reads the live sizes from the
 * splitter and leaves those members alone. SetSection has to be called before CreateView for
 * stored sizes to be used.
 */
#include "frames/TabSplitterWnd.h"

IMPLEMENT_DYNAMIC(CTabSplitterWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(CTabSplitterWnd, CSplitterWnd)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CTabSplitterWnd::CTabSplitterWnd() : m_strSection("Settings") {}

void CTabSplitterWnd::Serialize(CArchive& ar)
{
    // Both branches must keep the same order, as the archive holds bare numbers. Nonzero sizes
    // loaded before CreateView win over the profile.
    if (ar.IsStoring())
        ar << m_nColWidth << m_nColMin << m_nRowHeight << m_nRowMin;
    else
        ar >> m_nColWidth >> m_nColMin >> m_nRowHeight >> m_nRowMin;
}

BOOL CTabSplitterWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    // The split bars are the class background: button face.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CSplitterWnd::PreCreateWindow(cs);
}

void CTabSplitterWnd::SetSection(const char* name)
{
    m_strSection = "Settings\\";
    m_strSection += name;
}

BOOL CTabSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    CWinApp* app = AfxGetApp();
    bool ownSection = m_strSection != "Settings" && app;
    if (GetColumnCount() > 1) {
        // With no "W" stored and a caller's width of 200, the first pane sets 200 and a second one
        // asking for 0 gets 200 too; a stored 260 would go to both.
        if (m_nColWidth == 0)
            m_nColWidth = ownSection ? static_cast<int>(app->GetProfileInt(m_strSection, "W", sizeInit.cx))
                                     : sizeInit.cx;
        sizeInit.cx = m_nColWidth;
    }
    if (GetRowCount() > 1) {
        if (m_nRowHeight == 0)
            m_nRowHeight = ownSection ? static_cast<int>(app->GetProfileInt(m_strSection, "H", sizeInit.cy))
                                      : sizeInit.cy;
        sizeInit.cy = m_nRowHeight;
    }
    return CSplitterWnd::CreateView(row, col, pViewClass, sizeInit, pContext);
}

void CTabSplitterWnd::StopTracking(BOOL bAccept)
{
    CWnd* before = GetActivePane();
    CSplitterWnd::StopTracking(bAccept);
    if (!bAccept)
        return;
    // A drag that ends with no pane active makes one active, so that the
    // keyboard has somewhere to go.
    if (!before && !GetActivePane()) {
        // In a 1 by 2 splitter the right pane becomes active; with several rows the second call
        // decides, and it is pane (0, 0).
        if (GetColumnCount() > 1)
            SetActivePane(0, 1);
        if (GetRowCount() > 1)
            SetActivePane(0, 0);
    }
    SaveSizes();
}

void CTabSplitterWnd::SaveSizes()
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_hWnd)
        return;
    int width = 0, widthMin = 0, height = 0, heightMin = 0;
    GetColumnInfo(0, width, widthMin);
    GetRowInfo(0, height, heightMin);
    // A size of 0 is not written, since CreateView takes 0 as none chosen; a column dragged shut
    // leaves the earlier width in the profile.
    if (width)
        app->WriteProfileInt(m_strSection, "W", width);
    if (widthMin)
        app->WriteProfileInt(m_strSection, "WA", widthMin);
    if (height)
        app->WriteProfileInt(m_strSection, "H", height);
    if (heightMin)
        app->WriteProfileInt(m_strSection, "HA", heightMin);
}

CWnd* CTabSplitterWnd::GetActivePaneOnly()
{
    return GetActivePane();
}

void CTabSplitterWnd::OnSetFocus(CWnd* pOldWnd)
{
    CSplitterWnd::OnSetFocus(pOldWnd);
    if (m_nFocusRow >= 0 && m_nFocusCol >= 0)
        SetActivePane(m_nFocusRow, m_nFocusCol);
}

void CTabSplitterWnd::OnKillFocus(CWnd* pNewWnd)
{
    CSplitterWnd::OnKillFocus(pNewWnd);
    int row = 0, col = 0;
    // Without an active pane the last remembered one stays.
    if (GetActivePane(&row, &col)) {
        m_nFocusRow = row;
        m_nFocusCol = col;
    }
}

void CTabSplitterWnd::OnClose()
{
    // Saved first, while the splitter still has its window and sizes to read.
    SaveSizes();
    CSplitterWnd::OnClose();
}

void CTabSplitterWnd::OnDestroy()
{
    CSplitterWnd::OnDestroy();
    // Negative indexes keep OnSetFocus from activating a pane that is gone.
    m_nFocusRow = -1;
    m_nFocusCol = -1;
}

BOOL CTabSplitterWnd::OnMouseWheel(UINT, short, CPoint)
{
    // TRUE marks the wheel as handled, so CUIFrameWnd::OnRegisteredMouseWheel stops climbing the
    // parents here.
    return TRUE;
}
