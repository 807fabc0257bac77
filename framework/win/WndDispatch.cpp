// The typed dispatcher: unpacks a window message into the arguments of the
// handler its map entry names.
#include "win/Wnd.h"

#include "gdi/DC.h"
#include "gdi/Menu.h"

namespace {

bool IsCtlColor(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// A drag list reports to its parent through a registered message, not
// through WM_NOTIFY: the parent hands it back to the list box object.
bool IsDragListMessage(UINT message)
{
    static const UINT dragListMsg = ::RegisterWindowMessageA(DRAGLISTMSGSTRING);
    return message == dragListMsg && dragListMsg != 0;
}

}  // namespace

// Calls the entry's handler as the member type it was stored from.
#define KOVA_CALL(type, ...) (this->*AfxPmsgTo<type>(e->pfn))(__VA_ARGS__)

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        r = 1;
    } else if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
    } else if (IsDragListMessage(message) && lParam &&
               ReflectLastMsg(reinterpret_cast<DRAGLISTINFO*>(lParam)->hWnd, &r)) {
        // answered by the list box
    } else {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), IsCtlColor(message) ? WM_CTLCOLOR : message);
        if (!e)
            return FALSE;
        switch (e->nSig) {
        case AfxSig_v_v:
            KOVA_CALL(void (CWnd::*)());
            break;
        case AfxSig_b_v:
            r = KOVA_CALL(BOOL (CWnd::*)());
            break;
        case AfxSig_u_v:
            r = KOVA_CALL(UINT (CWnd::*)());
            break;
        case AfxSig_v_b:
            KOVA_CALL(void (CWnd::*)(BOOL), static_cast<BOOL>(wParam));
            break;
        case AfxSig_v_bw:
            KOVA_CALL(void (CWnd::*)(BOOL, UINT), static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
            break;
        case AfxSig_v_bh:
            KOVA_CALL(void (CWnd::*)(BOOL, DWORD), static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
            break;
        case AfxSig_v_bNCCALC:
            KOVA_CALL(void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), static_cast<BOOL>(wParam),
                      reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
            break;
        case AfxSig_i_CREATE:
            r = KOVA_CALL(int (CWnd::*)(LPCREATESTRUCT), reinterpret_cast<LPCREATESTRUCT>(lParam));
            break;
        case AfxSig_b_CREATE:
            r = KOVA_CALL(BOOL (CWnd::*)(LPCREATESTRUCT), reinterpret_cast<LPCREATESTRUCT>(lParam));
            break;
        case AfxSig_b_D:
            r = KOVA_CALL(BOOL (CWnd::*)(CDC*), CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
            break;
        case AfxSig_b_W_COPY:
            r = KOVA_CALL(BOOL (CWnd::*)(CWnd*, COPYDATASTRUCT*), FromHandle(reinterpret_cast<HWND>(wParam)),
                          reinterpret_cast<COPYDATASTRUCT*>(lParam));
            break;
        case AfxSig_b_w_up:
            r = KOVA_CALL(BOOL (CWnd::*)(UINT, DWORD_PTR), static_cast<UINT>(wParam), static_cast<DWORD_PTR>(lParam));
            break;
        case AfxSig_b_wsp:
            r = KOVA_CALL(BOOL (CWnd::*)(UINT, short, CPoint), LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                          CPoint(lParam));
            break;
        case AfxSig_b_Www:
            r = KOVA_CALL(BOOL (CWnd::*)(CWnd*, UINT, UINT), FromHandle(reinterpret_cast<HWND>(wParam)),
                          LOWORD(lParam), HIWORD(lParam));
            break;
        case AfxSig_i_Www:
            r = KOVA_CALL(int (CWnd::*)(CWnd*, UINT, UINT), FromHandle(reinterpret_cast<HWND>(wParam)),
                          LOWORD(lParam), HIWORD(lParam));
            break;
        case AfxSig_h_DWw: {
            HBRUSH brush = KOVA_CALL(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                     FromHandle(reinterpret_cast<HWND>(lParam)), message - WM_CTLCOLORMSGBOX);
            r = reinterpret_cast<LRESULT>(brush);
            break;
        }
        case AfxSig_l_p:
            r = KOVA_CALL(LRESULT (CWnd::*)(CPoint), CPoint(lParam));
            break;
        case AfxSig_l_wwM:
            r = KOVA_CALL(LRESULT (CWnd::*)(UINT, UINT, CMenu*), LOWORD(wParam), HIWORD(wParam),
                          CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
            break;
        case AfxSig_v_W:
            KOVA_CALL(void (CWnd::*)(CWnd*), FromHandle(reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? lParam : static_cast<LPARAM>(wParam))));
            break;
        case AfxSig_v_Wp:
            KOVA_CALL(void (CWnd::*)(CWnd*, CPoint), FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(lParam));
            break;
        case AfxSig_v_wWb:
            KOVA_CALL(void (CWnd::*)(UINT, CWnd*, BOOL), LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)),
                      static_cast<BOOL>(HIWORD(wParam)));
            break;
        case AfxSig_v_wii:
            KOVA_CALL(void (CWnd::*)(UINT, int, int), static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                      static_cast<short>(HIWORD(lParam)));
            break;
        case AfxSig_v_ii:
            KOVA_CALL(void (CWnd::*)(int, int), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            break;
        case AfxSig_v_wp:
            KOVA_CALL(void (CWnd::*)(UINT, CPoint), static_cast<UINT>(wParam), CPoint(lParam));
            break;
        case AfxSig_v_www:
            KOVA_CALL(void (CWnd::*)(UINT, UINT, UINT), static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            break;
        case AfxSig_v_wwW:
            KOVA_CALL(void (CWnd::*)(UINT, UINT, CScrollBar*), LOWORD(wParam), static_cast<UINT>(static_cast<short>(HIWORD(wParam))),
                      reinterpret_cast<CScrollBar*>(lParam ? FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr));
            break;
        case AfxSig_v_ww:
            KOVA_CALL(void (CWnd::*)(UINT, UINT), LOWORD(wParam), HIWORD(wParam));
            break;
        case AfxSig_v_wl:
            KOVA_CALL(void (CWnd::*)(UINT, LPARAM), static_cast<UINT>(wParam), lParam);
            break;
        case AfxSig_v_up:
            KOVA_CALL(void (CWnd::*)(UINT_PTR), static_cast<UINT_PTR>(wParam));
            break;
        case AfxSig_v_Mwb:
            KOVA_CALL(void (CWnd::*)(CMenu*, UINT, BOOL), CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                      LOWORD(lParam), static_cast<BOOL>(HIWORD(lParam)));
            break;
        case AfxSig_v_wwh:
            KOVA_CALL(void (CWnd::*)(UINT, UINT, HMENU), LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
            break;
        case AfxSig_v_ws:
            KOVA_CALL(void (CWnd::*)(UINT, LPCSTR), static_cast<UINT>(wParam), reinterpret_cast<LPCSTR>(lParam));
            break;
        case AfxSig_v_s:
            KOVA_CALL(void (CWnd::*)(LPCSTR), reinterpret_cast<LPCSTR>(lParam));
            break;
        case AfxSig_v_POS:
            KOVA_CALL(void (CWnd::*)(WINDOWPOS*), reinterpret_cast<WINDOWPOS*>(lParam));
            break;
        case AfxSig_v_MMI:
            KOVA_CALL(void (CWnd::*)(MINMAXINFO*), reinterpret_cast<MINMAXINFO*>(lParam));
            break;
        case AfxSig_v_HDROP:
            KOVA_CALL(void (CWnd::*)(HDROP), reinterpret_cast<HDROP>(wParam));
            break;
        case AfxSig_v_wr:
            KOVA_CALL(void (CWnd::*)(UINT, LPRECT), static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam));
            r = TRUE;
            break;
        case AfxSig_v_iDRAW:
            KOVA_CALL(void (CWnd::*)(int, LPDRAWITEMSTRUCT), static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            r = TRUE;
            break;
        case AfxSig_v_iMEASURE:
            KOVA_CALL(void (CWnd::*)(int, LPMEASUREITEMSTRUCT), static_cast<int>(wParam),
                      reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
            r = TRUE;
            break;
        case AfxSig_v_DRAW:
            KOVA_CALL(void (CWnd::*)(LPDRAWITEMSTRUCT), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            r = TRUE;
            break;
        case AfxSig_v_MEASURE:
            KOVA_CALL(void (CWnd::*)(LPMEASUREITEMSTRUCT), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
            r = TRUE;
            break;
        case AfxSig_l_wl:
            r = KOVA_CALL(LRESULT (CWnd::*)(WPARAM, LPARAM), wParam, lParam);
            break;
        default:
            return FALSE;
        }
    }
    if (pResult)
        *pResult = r;
    return TRUE;
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT ignored = 0;
    LRESULT* result = pResult ? pResult : &ignored;
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    case WM_COMMAND: {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam));
        if (!e)
            return FALSE;
        if (e->nSig == AfxSig_b_v)
            return KOVA_CALL(BOOL (CCmdTarget::*)());
        KOVA_CALL(void (CCmdTarget::*)());
        return TRUE;
    }
    case WM_NOTIFY: {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, hdr->code);
        if (!e)
            return FALSE;
        if (e->nSig == AfxSig_b_NMHDR_pl)
            return KOVA_CALL(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), hdr, result);
        KOVA_CALL(void (CCmdTarget::*)(NMHDR*, LRESULT*), hdr, result);
        return TRUE;
    }
    default:
        if (IsCtlColor(message)) {
            const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR);
            if (!e)
                return FALSE;
            // A control that returns no brush leaves the colours to its parent.
            HBRUSH brush = KOVA_CALL(HBRUSH (CWnd::*)(CDC*, UINT), CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                     message - WM_CTLCOLORMSGBOX);
            if (!brush)
                return FALSE;
            *result = reinterpret_cast<LRESULT>(brush);
            return TRUE;
        }
        return FALSE;
    }
}
