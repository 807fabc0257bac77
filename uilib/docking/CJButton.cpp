/*
 * Draws an icon button in a flat or a classic 3D look and runs its hover effect by polling. A
 * mouse move arms a timer; each tick compares the cursor with the window, paints the raised frame
 * straight onto the client area when needed, and stops the timer once the cursor has left or a
 * press has begun. DrawItem knows nothing of the hover state, so erasing the hot frame takes just
 * an Invalidate.
 */
#include "docking/CJButton.h"

IMPLEMENT_DYNAMIC(CCJButton, CButton)

BEGIN_MESSAGE_MAP(CCJButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CCJButton::s_bHotFrame = FALSE;

namespace {

const UINT_PTR kHotTimer = 1;

void Frame3d(HDC hdc, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    CDC::FromHandle(hdc)->Draw3dRect(&r, topLeft, bottomRight);
}

}  // namespace

// The window goes first, while the icon it was given through BM_SETIMAGE still exists.
CCJButton::~CCJButton()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

// Takes ownership of the new icon. The control is handed the new handle before the old one is
// destroyed, and passing the current handle again destroys nothing.
void CCJButton::SetIcon(HICON hIcon, int cx, int cy)
{
    m_cxIcon = cx;
    m_cyIcon = cy;
    if (m_hWnd)
        SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon));
    if (m_hIcon && m_hIcon != hIcon)
        ::DestroyIcon(m_hIcon);
    m_hIcon = hIcon;
}

void CCJButton::DrawIcon(HDC hdc, const CRect& rect) const
{
    if (m_hIcon)
        ::DrawIconEx(hdc, rect.left, rect.top, m_hIcon, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
}

void CCJButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    HDC hdc = lpDIS->hDC;
    m_rcItem = lpDIS->rcItem;
    m_nState = lpDIS->itemState;
    const bool selected = (m_nState & ODS_SELECTED) != 0;
    ::FillRect(hdc, &m_rcItem, ::GetSysColorBrush(COLOR_BTNFACE));

    GetClientRect(&m_rcIcon);
    if (selected)
        m_rcIcon.OffsetRect(1, 1);

    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW);
    CRect frame = m_rcItem;
    if (m_bFlatLook) {
        if (selected)
            Frame3d(hdc, frame, shadow, light);
        else
            Frame3d(hdc, frame, face, face);
    } else {
        Frame3d(hdc, frame, selected ? dark : light, selected ? light : dark);
        frame.DeflateRect(1, 1);
        Frame3d(hdc, frame, selected ? shadow : face, selected ? face : shadow);
    }
    DrawIcon(hdc, m_rcIcon);
}

void CCJButton::OnMouseMove(UINT nFlags, CPoint point)
{
    // Setting a timer with an id in use replaces the running one, so repeated moves leave a single
    // timer, restarted by each move.
    SetTimer(kHotTimer, 10, nullptr);
    CButton::OnMouseMove(nFlags, point);
}

void CCJButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bLBtnDown = true;
    CButton::OnLButtonDown(nFlags, point);
}

void CCJButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_bLBtnDown = false;
    CButton::OnLButtonUp(nFlags, point);
}

void CCJButton::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHotTimer) {
        CButton::OnTimer(nIDEvent);
        return;
    }
    if (m_bLBtnDown) {
        KillTimer(kHotTimer);
        if (s_bHotFrame)
            Invalidate();
        return;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    if (window.PtInRect(cursor)) {
        // While the cursor stays inside, the timer keeps running, but the flag makes the frame be
        // painted once rather than on each tick.
        if (m_bFlatLook && !s_bHotFrame) {
            CClientDC dc(this);
            CRect client;
            GetClientRect(&client);
            ::FillRect(dc.m_hDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
            DrawIcon(dc.m_hDC, client);
            Frame3d(dc.m_hDC, client, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
            s_bHotFrame = TRUE;
        }
        return;
    }
    KillTimer(kHotTimer);
    if (s_bHotFrame)
        Invalidate();
    s_bHotFrame = FALSE;
}
