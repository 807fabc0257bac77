// The tooltip service: one tip window per thread, shared by every window that
// enables tips. The thread's PreTranslateMessage hands it each mouse message;
// the nearest window under the cursor with tips enabled names the tool there
// (OnToolHitTest), the tip window gets that one tool and the message relayed.
#include "win/Wnd.h"

#include "core/Module.h"

namespace {

struct ToolTipState {
    HWND tip;
    BOOL haveTool;
    TOOLINFOA tool;  // the tool the tip window holds now
};

thread_local ToolTipState t_tips = {};

BOOL IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

void DropTool()
{
    if (t_tips.haveTool && ::IsWindow(t_tips.tip)) {
        ::SendMessageA(t_tips.tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&t_tips.tool));
        ::SendMessageA(t_tips.tip, TTM_POP, 0, 0);
    }
    t_tips.haveTool = FALSE;
}

}  // namespace

HWND AfxGetToolTipWindow()
{
    if (!::IsWindow(t_tips.tip)) {
        // No owner: the tip stays when the window that asked for it goes.
        t_tips.tip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, AfxGetInstanceHandle(), nullptr);
        t_tips.haveTool = FALSE;
    }
    return t_tips.tip;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!child || child == m_hWnd)
        return -1;
    int id = ::GetDlgCtrlID(child);
    if (pTI) {
        pTI->hwnd = m_hWnd;
        pTI->lpszText = LPSTR_TEXTCALLBACKA;
        if (::IsWindowEnabled(child)) {
            pTI->uId = reinterpret_cast<UINT_PTR>(child);
            pTI->uFlags |= TTF_IDISHWND;
        } else {
            // A disabled child gets no mouse of its own: the tool is its place in this window.
            pTI->uId = static_cast<UINT_PTR>(id);
            ::GetWindowRect(child, &pTI->rect);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&pTI->rect), 2);
        }
    }
    return id;
}

void CWnd::FilterToolTipMessage(MSG* pMsg)
{
    if (!IsMouseMessage(pMsg->message))
        return;
    CWnd* owner = nullptr;
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* wnd = FromHandlePermanent(h);
        if (wnd && wnd->m_bEnableToolTips) {
            owner = wnd;
            break;
        }
        if (!(::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    if (!owner) {
        DropTool();
        return;
    }
    CPoint pt = pMsg->pt;
    owner->ScreenToClient(&pt);
    TOOLINFOA ti = {};
    ti.cbSize = TTTOOLINFOA_V1_SIZE;
    if (owner->OnToolHitTest(pt, &ti) == -1) {
        DropTool();
        return;
    }
    if (!ti.hwnd)
        ti.hwnd = owner->m_hWnd;
    if (!ti.lpszText)
        ti.lpszText = LPSTR_TEXTCALLBACKA;
    HWND tip = AfxGetToolTipWindow();
    if (!tip)
        return;
    if (!t_tips.haveTool || t_tips.tool.hwnd != ti.hwnd || t_tips.tool.uId != ti.uId) {
        DropTool();
        t_tips.tool = ti;
        t_tips.haveTool = static_cast<BOOL>(::SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
        ::SendMessageA(tip, TTM_ACTIVATE, TRUE, 0);
    } else if (!(ti.uFlags & TTF_IDISHWND) && !::EqualRect(&ti.rect, &t_tips.tool.rect)) {
        t_tips.tool.rect = ti.rect;
        ::SendMessageA(tip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&t_tips.tool));
    }
    // The tip window hit-tests the message against the tool: give it the
    // tool's window and its coordinates.
    MSG relay = *pMsg;
    HWND toolWnd = (ti.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti.uId) : ti.hwnd;
    if (relay.hwnd != toolWnd) {
        POINT p = pMsg->pt;
        ::ScreenToClient(toolWnd, &p);
        relay.hwnd = toolWnd;
        relay.lParam = MAKELPARAM(p.x, p.y);
    }
    ::SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}
