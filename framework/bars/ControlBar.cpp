/*
 * Runs a bar's window from creation to destruction. OnCreate finds the frame and enters the bar in
 * its list, and OnDestroy takes it out again. In between, one AFX_SIZEPARENTPARAMS carries the
 * room still free, and OnSizeParent cuts this bar's strip from it. NonClientInsets is the one
 * measure of borders and gripper, used for the layout size, the client area and the gripper's
 * place, so these agree. WindowProc offers child messages to the bar or the sending control first
 * and then to the owner, while mouse presses that hit no item go to the docking context.
 */
#include "bars/ControlBar.h"

#include "bars/Docking.h"
#include "gdi/DC.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

namespace {

const int kGripper = 8;  // room of the gripper across the bar

// The control that sent an owner-draw request, for reflection.
HWND OwnerDrawSender(HWND hWndBar, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null result means that no control can take the request, and WindowProc then passes it
    // straight to the owner. Menus share WM_DRAWITEM and WM_MEASUREITEM with controls but have no
    // control window to reflect to.
    switch (message) {
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        return dis->CtlType == ODT_MENU ? nullptr : dis->hwndItem;
    }
    case WM_DELETEITEM:
        return reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem;
    case WM_COMPAREITEM:
        return reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem;
    // WM_MEASUREITEM carries no window handle, only the control's id in wParam, so the child is
    // looked up by that id.
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        return mis->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(hWndBar, static_cast<int>(wParam));
    }
    default:  // WM_VKEYTOITEM, WM_CHARTOITEM
        return reinterpret_cast<HWND>(lParam);
    }
}

}  // namespace

// While the destructor runs, virtual calls resolve to this class, so messages sent by
// DestroyWindow no longer reach overrides of a derived bar. A derived class that needs its own
// handlers at that point has to destroy the window earlier.
CControlBar::~CControlBar()
{
    delete m_pDockContext;
    if (m_hWnd)
        DestroyWindow();
}

BOOL CControlBar::CreateBar(DWORD dwExStyle, LPCSTR lpszClassName, DWORD dwStyle, DWORD dwCtrlStyle,
                            CWnd* pParentWnd, UINT nID)
{
    // The bar bits are stored before CreateEx because OnCreate and OnNcCalcSize read them while
    // the window is being created. They must also leave the window style: the low word belongs to
    // the control, and CBRS_GRIPPER has the same value as WS_DLGFRAME. For example, WS_VISIBLE |
    // CBRS_TOP is 0x10002800; m_dwStyle gets 0x2800 and the window gets 0x50000000 plus the low
    // word of dwCtrlStyle.
    m_dwStyle = dwStyle & CBRS_ALL;
    DWORD windowStyle = (dwStyle & ~CBRS_ALL) | (dwCtrlStyle & 0xFFFF) | WS_CHILD;
    return CWnd::CreateEx(dwExStyle, lpszClassName, nullptr, windowStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    CWnd* parent = GetParent();
    // A frame as parent is the dock site itself; under another parent the enclosing frame is
    // looked up. Moving the bar to another parent later does not run this again, so a bar that is
    // floated or docked keeps its site.
    m_pDockSite = parent && parent->IsFrameWnd() ? reinterpret_cast<CFrameWnd*>(parent) : GetParentFrame();
    if (m_pDockSite)
        m_pDockSite->m_listControlBars.AddTail(this);
    EnableToolTips((m_dwStyle & CBRS_TOOLTIPS) != 0);
    return 0;
}

void CControlBar::OnDestroy()
{
    // The frame's list holds plain pointers, so the bar has to leave it before the object can go
    // away.
    if (m_pDockSite) {
        if (POSITION pos = m_pDockSite->m_listControlBars.Find(this))
            m_pDockSite->m_listControlBars.RemoveAt(pos);
    }
    // RemoveControlBar also hides a floating dock bar's window when this was its last bar.
    if (m_pDockBar)
        m_pDockBar->RemoveControlBar(this);
    m_pDockBar = nullptr;
    CWnd::OnDestroy();
}

void CControlBar::PostNcDestroy()
{
    // This is the last call for the window, so nothing may touch the object after the delete. With
    // the default FALSE the object stays with whoever holds it.
    if (m_bAutoDelete)
        delete this;
}

CWnd* CControlBar::GetOwner() const
{
    // The order is the window set by SetOwner, then the dock site, then the parent. The site comes
    // before the parent because a docked bar's parent is the dock bar, not the frame.
    if (m_hWndOwner)
        return FromHandle(m_hWndOwner);
    if (m_pDockSite)
        return m_pDockSite;
    return GetParent();
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    return m_pDockSite ? m_pDockSite : GetParentFrame();
}

BOOL CControlBar::IsFloating() const
{
    return (m_dwStyle & CBRS_FLOATING) != 0;
}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    DWORD old = m_dwStyle;
    // The new bits replace all the old ones. To change a single bit, combine it with GetBarStyle,
    // or the sides, borders and gripper are lost.
    m_dwStyle = dwStyle & CBRS_ALL;
    // Without a window only the bits are stored, and OnBarStyleChange is not called. With one,
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, so OnNcCalcSize measures again with the
    // new bits before the bar is told.
    if (m_hWnd) {
        EnableToolTips((m_dwStyle & CBRS_TOOLTIPS) != 0);
        if (old != m_dwStyle) {
            // The border bits live in the non-client area.
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            OnBarStyleChange(old, m_dwStyle);
        }
    }
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    // Only the numbers are stored; they show once the frame is next laid out and the non-client
    // area is measured again.
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
    // The context is made once and kept by later calls, so the positions it remembers survive. The
    // destructor frees it.
    if (m_dwDockStyle && !m_pDockContext)
        m_pDockContext = new CDockContext(this);
}

CRect CControlBar::NonClientInsets(BOOL bHorz) const
{
    // The CRect returned holds four thicknesses, not a place. A horizontal docked bar with
    // CBRS_GRIPPER, CBRS_BORDER_BOTTOM and CBRS_BORDER_3D and no extra borders gives left 8, top
    // 0, right 0, bottom 2. The edge widths must match what DrawBorders draws.
    int edge = (m_dwStyle & CBRS_BORDER_3D) ? 2 : 1;
    CRect in(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder);
    if (m_dwStyle & CBRS_BORDER_LEFT)
        in.left += edge;
    if (m_dwStyle & CBRS_BORDER_TOP)
        in.top += edge;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        in.right += edge;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        in.bottom += edge;
    // A docked bar is grabbed by its gripper; a floating one by the mini frame's caption.
    if ((m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING)) {
        if (bHorz)
            in.left += kGripper;
        else
            in.top += kGripper;
    }
    return in;
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const
{
    // Nothing is clamped here, so a rectangle smaller than the insets comes back with its sides
    // crossed; OnNcCalcSize does its own clamping.
    CRect in = NonClientInsets(bHorz);
    rect.left += in.left;
    rect.top += in.top;
    rect.right -= in.right;
    rect.bottom -= in.bottom;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The borders alone; a bar with contents adds them.
    CRect in = NonClientInsets(bHorz);
    // Insets of left 8 and bottom 2 give 8 by 2, or 32767 by 2 when a horizontal bar is stretched.
    // OnSizeParent later cuts such a length to the room there is.
    CSize size(in.left + in.right, in.top + in.bottom);
    return Stretched(size, bStretch, bHorz);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD nMode)
{
    // The length is ignored here and the mode is reduced to the two flags, so a bar that overrides
    // only CalcFixedLayout also answers this call.
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    // A hidden, floating or unaligned bar leaves the shared rectangle untouched, so the next bar
    // gets its room.
    if (!(GetStyle() & WS_VISIBLE) || !align || (m_dwStyle & CBRS_FLOATING))
        return 0;
    BOOL horz = (align & CBRS_ORIENT_HORZ) != 0;
    CSize size;
    if (m_dwStyle & CBRS_SIZE_DYNAMIC)
        size = CalcDynamicLayout(-1, (layout->bStretch ? LM_STRETCH : 0) |
                                         (horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK));
    else
        size = CalcFixedLayout(layout->bStretch, horz);

    CRect avail = layout->rect;
    // The inner max keeps the size from going negative when earlier bars have used up the room.
    // With 800 by 600 free, a stretched top bar of 32767 by 28 becomes 800 by 28, and the next bar
    // finds 800 by 572.
    size.cx = std::min<LONG>(size.cx, std::max<LONG>(avail.Width(), 0));
    size.cy = std::min<LONG>(size.cy, std::max<LONG>(avail.Height(), 0));
    CRect place(avail.TopLeft(), size);
    if (horz) {
        // Thicknesses add up across the side, while along it only the longest bar counts.
        layout->sizeTotal.cy += size.cy;
        layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
        if (align & CBRS_ALIGN_TOP) {
            layout->rect.top += size.cy;
        } else {
            // The place starts at the top left of the free room, so a bottom bar is pushed down by
            // what is left over: 600 - 28 = 572 in the example above.
            place.OffsetRect(0, avail.Height() - size.cy);
            layout->rect.bottom -= size.cy;
        }
    } else {
        layout->sizeTotal.cx += size.cx;
        layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
        if (align & CBRS_ALIGN_LEFT) {
            layout->rect.left += size.cx;
        } else {
            place.OffsetRect(avail.Width() - size.cx, 0);
            layout->rect.right -= size.cx;
        }
    }
    // A null hDWP means the caller only measures: the strip is cut but no window moves.
    // DeferWindowPos may return another handle, or null on failure, so its result has to replace
    // the old one.
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, place.left, place.top, place.Width(),
                                        place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    CWnd* owner = GetOwner();
    // The update target must be a frame, so an owner of another kind is passed over for the
    // docking frame.
    CFrameWnd* target = owner && owner->IsFrameWnd() ? reinterpret_cast<CFrameWnd*>(owner) : GetDockingFrame();
    if (target)
        OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    return 0;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY: {
        // The bar's own map first (its own child buttons and tabs), then the
        // owner, which reflects to the sending control and routes the command:
        // reflecting here as well would run a declining reflection handler twice.
        BOOL handled = FALSE;
        if (message == WM_COMMAND) {
            // For a control lParam is its window and the high word of wParam its notification
            // code; a menu or accelerator command has lParam 0 and is routed as CN_COMMAND.
            handled = OnCmdMsg(LOWORD(wParam), lParam ? HIWORD(wParam) : CN_COMMAND, nullptr, nullptr);
        } else if (auto* hdr = reinterpret_cast<NMHDR*>(lParam)) {
            LRESULT result = 0;
            // The handler writes its answer through this structure, and it goes back to the
            // control as the result of WM_NOTIFY.
            AFX_NOTIFY notify = {&result, hdr};
            if (OnCmdMsg(static_cast<UINT>(hdr->idFrom), static_cast<int>(MAKELONG(LOWORD(hdr->code), WM_NOTIFY)),
                         &notify, nullptr))
                return result;
        }
        if (handled)
            return 0;
        CWnd* owner = GetOwner();
        // Without the test against the bar's own window, a bar that owns itself would send itself
        // the message forever.
        if (owner && owner->m_hWnd && owner->m_hWnd != m_hWnd)
            return owner->SendMessage(message, wParam, lParam);
        break;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
        // Owner-draw reflection cannot decline, so the control is asked here
        // and the owner only when the control does not take it.
        LRESULT result = 0;
        HWND sender = OwnerDrawSender(m_hWnd, message, wParam, lParam);
        if (sender && ReflectLastMsg(sender, &result))
            return result;
        CWnd* owner = GetOwner();
        if (owner && owner->m_hWnd && owner->m_hWnd != m_hWnd)
            return owner->SendMessage(message, wParam, lParam);
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    CRect in = NonClientInsets(IsHorz());
    // The first rectangle comes in as the whole window and goes out as the client area; it lies at
    // the same address in both forms of the message. The max keeps a tiny window valid: 5 wide
    // with a left inset of 8 gives left 8 and right 8, an empty client area.
    RECT& r = lpncsp->rgrc[0];
    r.left += in.left;
    r.top += in.top;
    r.right = std::max(r.left, r.right - in.right);
    r.bottom = std::max(r.top, r.bottom - in.bottom);
}

void CControlBar::OnNcPaint()
{
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc)
        return;
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    // A window DC starts at the window's corner, so both rectangles move from screen to window
    // coordinates. The client goes first because the next line sets the window's corner to 0, 0.
    // The client area is then clipped out, so the fill cannot paint over the control.
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
    ::ExcludeClipRect(hdc, client.left, client.top, client.right, client.bottom);
    CDC* dc = CDC::FromHandle(hdc);
    ::FillRect(hdc, &window, ::GetSysColorBrush(COLOR_BTNFACE));
    // DrawBorders shrinks the rectangle by the edges it draws (BF_ADJUST), so the gripper is drawn
    // inside them.
    DrawBorders(dc, window);
    if ((m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING))
        DrawGripper(dc, window);
    ::ReleaseDC(m_hWnd, hdc);
}

void CControlBar::DrawBorders(CDC* pDC, CRect& rect)
{
    HDC hdc = pDC->m_hDC;
    UINT sides = 0;
    if (m_dwStyle & CBRS_BORDER_LEFT)
        sides |= BF_LEFT;
    if (m_dwStyle & CBRS_BORDER_TOP)
        sides |= BF_TOP;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        sides |= BF_RIGHT;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        sides |= BF_BOTTOM;
    if (!sides)
        return;
    ::DrawEdge(hdc, &rect, (m_dwStyle & CBRS_BORDER_3D) ? EDGE_ETCHED : BDR_SUNKENOUTER, sides | BF_ADJUST);
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect)
{
    // Two raised lines along the bar, at the start of the inside.
    CRect in = NonClientInsets(IsHorz());
    HDC hdc = pDC->m_hDC;
    // The lines lie in the 8 pixels that NonClientInsets reserved. On a horizontal bar with a left
    // inset of 8 they run from x 1 to 4 and from 4 to 7.
    for (int i = 0; i < 2; ++i) {
        CRect line;
        if (IsHorz())
            line.SetRect(in.left - kGripper + 1 + i * 3, rect.top + 3, in.left - kGripper + 4 + i * 3, rect.bottom - 3);
        else
            line.SetRect(rect.left + 3, in.top - kGripper + 1 + i * 3, rect.right - 3, in.top - kGripper + 4 + i * 3);
        ::DrawEdge(hdc, &line, BDR_RAISEDINNER, BF_RECT);
    }
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
    CRect r;
    GetClientRect(&r);
    ::FillRect(pDC->m_hDC, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    // TRUE tells Windows that the background is done.
    return TRUE;
}

LRESULT CControlBar::OnNcHitTest(CPoint point)
{
    // The borders and the gripper are handles of the bar, not holes in it;
    // what the control says of its own (a status bar's size grip) stands.
    LRESULT hit = Default();
    CRect window;
    GetWindowRect(&window);
    // Answering HTCLIENT makes a press on a border or the gripper arrive as a client message, with
    // a point outside the client rectangle. OnLButtonDown and OnLButtonDblClk rely on this to
    // recognise the handles.
    if ((hit == HTNOWHERE || hit == HTBORDER) && window.PtInRect(point))
        return HTCLIENT;
    return hit;
}

void CControlBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // A press on no item of a dockable bar drags it; items get their clicks.
    if (m_pDockContext && m_pDockBar && (!client.PtInRect(point) || OnToolHitTest(point, nullptr) == -1)) {
        // StartDrag wants screen coordinates and returns only when the drag is over. By then the
        // bar may have another parent, so the press is not passed on.
        CPoint screen = point;
        ClientToScreen(&screen);
        m_pDockContext->StartDrag(screen);
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CControlBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // The same test as for a single press. The first click of the pair has already run through
    // StartDrag, which changes nothing when the mouse did not move.
    if (m_pDockContext && m_pDockBar && (!client.PtInRect(point) || OnToolHitTest(point, nullptr) == -1)) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CControlBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_dwStyle & CBRS_FLYBY) {
        CRect client;
        GetClientRect(&client);
        // Both -1 (no item) and 0 count as no command and bring back the idle message.
        INT_PTR hit = client.PtInRect(point) ? OnToolHitTest(point, nullptr) : -1;
        ShowFlyBy(hit > 0 ? static_cast<UINT>(hit) : 0);
        // A leave request is used up once WM_MOUSELEAVE has come, so each move asks again;
        // otherwise the prompt could stay after the mouse has gone.
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
    CWnd::OnMouseMove(nFlags, point);
}

LRESULT CControlBar::OnMouseLeave(WPARAM, LPARAM)
{
    ShowFlyBy(0);
    return Default();
}

void CControlBar::ShowFlyBy(UINT nID)
{
    // Moves within one item stop here, so the frame is told only when the command changes.
    if (nID == m_nFlyByID)
        return;
    m_nFlyByID = nID;
    CFrameWnd* frame = GetDockingFrame();
    if (frame && frame->m_hWnd)
        frame->SendMessage(WM_SETMESSAGESTRING, nID ? nID : AFX_IDS_IDLEMESSAGE, 0);
}
