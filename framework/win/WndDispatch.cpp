// The typed dispatcher: unpacks a window message into the arguments of the
// handler its map entry names.
#include "win/Wnd.h"

#include "gdi/DC.h"
#include "gdi/Menu.h"

namespace {

// True for the seven contiguous Win32 messages from 0x0132 (message box) to 0x0138 (static). Both
// users rely on the range being contiguous: they look up one WM_CTLCOLOR map entry for the whole
// group and get the control type by subtracting the first message.
bool IsCtlColor(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// A drag list reports to its parent through a registered message, not
// through WM_NOTIFY: the parent hands it back to the list box object.
bool IsDragListMessage(UINT message)
{
    // Registered on the first call and kept for the life of the process, so later messages cost a
    // comparison.
    static const UINT dragListMsg = ::RegisterWindowMessageA(DRAGLISTMSGSTRING);
    // RegisterWindowMessageA returns 0 on failure, and 0 is also WM_NULL. Without the second test
    // a failed registration would make WM_NULL look like a drag list message.
    return message == dragListMsg && dragListMsg != 0;
}

}  // namespace

// Calls the entry's handler as the member type it was stored from.
#define KOVA_CALL(type, ...) (this->*AfxPmsgTo<type>(e->pfn))(__VA_ARGS__)
// Expects a local named e holding the map entry. The type must match the one the handler was
// stored with, because nothing checks it here: a wrong type calls the function with the wrong
// arguments. Commas within the type are harmless to the preprocessor, as they sit inside its
// parentheses.
#define KOVA_CALL_ON(wnd, type, ...) ((wnd)->*AfxPmsgTo<type>(e->pfn))(__VA_ARGS__)

namespace {

// The message the map entry answers, as the dispatcher received it.
struct WndMessage {
    // The number as received, not the WM_CTLCOLOR used for the map lookup. The colour and capture
    // cases below need the real one.
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Each family below calls the handlers of its signatures and returns false
// for a signature it does not know.

// Handlers that take nothing or the message's flags.
bool CallWithFlags(CWnd* wnd, const AFX_MSGMAP_ENTRY* e, const WndMessage& m, LRESULT& r)
{
    // Void handlers leave r alone, so the message is answered with the 0 that OnWndMsg starts
    // from.
    switch (e->nSig) {
    case AfxSig_v_v:
        KOVA_CALL_ON(wnd, void (CWnd::*)());
        return true;
    case AfxSig_b_v:
        r = KOVA_CALL_ON(wnd, BOOL (CWnd::*)());
        return true;
    case AfxSig_u_v:
        r = KOVA_CALL_ON(wnd, UINT (CWnd::*)());
        return true;
    case AfxSig_v_b:
        KOVA_CALL_ON(wnd, void (CWnd::*)(BOOL), static_cast<BOOL>(m.wParam));
        return true;
    case AfxSig_v_bw:
        KOVA_CALL_ON(wnd, void (CWnd::*)(BOOL, UINT), static_cast<BOOL>(m.wParam), static_cast<UINT>(m.lParam));
        return true;
    // The DWORD takes the low 32 bits of lParam, also in a 64-bit build.
    case AfxSig_v_bh:
        KOVA_CALL_ON(wnd, void (CWnd::*)(BOOL, DWORD), static_cast<BOOL>(m.wParam), static_cast<DWORD>(m.lParam));
        return true;
    default:
        return false;
    }
}

// Handlers that take a structure or a text the message points to.
bool CallWithStruct(CWnd* wnd, const AFX_MSGMAP_ENTRY* e, const WndMessage& m, LRESULT& r)
{
    // The pointers go through uncopied, so what a handler writes, such as new size limits in
    // MINMAXINFO, lands directly in the sender's structure.
    switch (e->nSig) {
    // When the flag is FALSE, Windows passes a single RECT here. It coincides with rgrc[0], so a
    // handler may touch no other member in that case.
    case AfxSig_v_bNCCALC:
        KOVA_CALL_ON(wnd, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), static_cast<BOOL>(m.wParam),
                     reinterpret_cast<NCCALCSIZE_PARAMS*>(m.lParam));
        return true;
    // The int is sign-extended into r, so the -1 with which a WM_CREATE handler refuses creation
    // is still -1 in a 64-bit LRESULT.
    case AfxSig_i_CREATE:
        r = KOVA_CALL_ON(wnd, int (CWnd::*)(LPCREATESTRUCT), reinterpret_cast<LPCREATESTRUCT>(m.lParam));
        return true;
    case AfxSig_b_CREATE:
        r = KOVA_CALL_ON(wnd, BOOL (CWnd::*)(LPCREATESTRUCT), reinterpret_cast<LPCREATESTRUCT>(m.lParam));
        return true;
    case AfxSig_v_ws:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, LPCSTR), static_cast<UINT>(m.wParam), reinterpret_cast<LPCSTR>(m.lParam));
        return true;
    case AfxSig_v_s:
        KOVA_CALL_ON(wnd, void (CWnd::*)(LPCSTR), reinterpret_cast<LPCSTR>(m.lParam));
        return true;
    case AfxSig_v_POS:
        KOVA_CALL_ON(wnd, void (CWnd::*)(WINDOWPOS*), reinterpret_cast<WINDOWPOS*>(m.lParam));
        return true;
    case AfxSig_v_MMI:
        KOVA_CALL_ON(wnd, void (CWnd::*)(MINMAXINFO*), reinterpret_cast<MINMAXINFO*>(m.lParam));
        return true;
    // The drop handle travels in wParam, unlike the pointers above, which come in lParam.
    case AfxSig_v_HDROP:
        KOVA_CALL_ON(wnd, void (CWnd::*)(HDROP), reinterpret_cast<HDROP>(m.wParam));
        return true;
    default:
        return false;
    }
}

// Handlers that take another window, a device context or a scroll bar.
bool CallWithWindow(CWnd* wnd, const AFX_MSGMAP_ENTRY* e, const WndMessage& m, LRESULT& r)
{
    WPARAM wParam = m.wParam;
    LPARAM lParam = m.lParam;
    switch (e->nSig) {
    case AfxSig_b_D:
        r = KOVA_CALL_ON(wnd, BOOL (CWnd::*)(CDC*), CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        return true;
    case AfxSig_b_W_COPY:
        r = KOVA_CALL_ON(wnd, BOOL (CWnd::*)(CWnd*, COPYDATASTRUCT*), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                         reinterpret_cast<COPYDATASTRUCT*>(lParam));
        return true;
    // Both words of lParam arrive unsigned. For WM_SETCURSOR, 0x02010001 gives hit test 1
    // (HTCLIENT) and mouse message 0x0201 (WM_LBUTTONDOWN), while a hit test of -2 arrives as
    // 65534.
    case AfxSig_b_Www:
        r = KOVA_CALL_ON(wnd, BOOL (CWnd::*)(CWnd*, UINT, UINT), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                         LOWORD(lParam), HIWORD(lParam));
        return true;
    case AfxSig_i_Www:
        r = KOVA_CALL_ON(wnd, int (CWnd::*)(CWnd*, UINT, UINT), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                         LOWORD(lParam), HIWORD(lParam));
        return true;
    // The subtraction turns the message into the CTLCOLOR_ type: 0x0138 - 0x0132 = 6,
    // CTLCOLOR_STATIC. A null brush becomes the result 0, yet the message still counts as handled.
    case AfxSig_h_DWw: {
        HBRUSH brush = KOVA_CALL_ON(wnd, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                    CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), m.message - WM_CTLCOLORMSGBOX);
        r = reinterpret_cast<LRESULT>(brush);
        return true;
    }
    // WM_CAPTURECHANGED names the other window in lParam; focus messages such as WM_SETFOCUS name
    // it in wParam.
    case AfxSig_v_W:
        KOVA_CALL_ON(wnd, void (CWnd::*)(CWnd*),
                     CWnd::FromHandle(reinterpret_cast<HWND>(m.message == WM_CAPTURECHANGED ? lParam : static_cast<LPARAM>(wParam))));
        return true;
    case AfxSig_v_Wp:
        KOVA_CALL_ON(wnd, void (CWnd::*)(CWnd*, CPoint), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(lParam));
        return true;
    // The high word becomes the BOOL unchanged, so true may be any nonzero value and should not be
    // compared with TRUE.
    case AfxSig_v_wWb:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, CWnd*, BOOL), LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),
                     static_cast<BOOL>(HIWORD(wParam)));
        return true;
    // The position goes through short to keep its sign: 0xFFFB becomes -5, then 0xFFFFFFFB as
    // UINT, which a handler can convert back to int -5. Without that step it would read 65531. A
    // zero lParam means the window's own scroll bar, and the handler gets a null pointer.
    case AfxSig_v_wwW:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, UINT, CScrollBar*), LOWORD(wParam), static_cast<UINT>(static_cast<short>(HIWORD(wParam))),
                     reinterpret_cast<CScrollBar*>(lParam ? CWnd::FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr));
        return true;
    default:
        return false;
    }
}

// Handlers that take a point or a position, and the menus'.
bool CallWithPointOrMenu(CWnd* wnd, const AFX_MSGMAP_ENTRY* e, const WndMessage& m, LRESULT& r)
{
    WPARAM wParam = m.wParam;
    LPARAM lParam = m.lParam;
    switch (e->nSig) {
    // The high word is a signed wheel distance: wParam 0xFF880004 gives flags 4 and distance -120,
    // one notch backwards.
    case AfxSig_b_wsp:
        r = KOVA_CALL_ON(wnd, BOOL (CWnd::*)(UINT, short, CPoint), LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                         CPoint(lParam));
        return true;
    case AfxSig_l_p:
        r = KOVA_CALL_ON(wnd, LRESULT (CWnd::*)(CPoint), CPoint(lParam));
        return true;
    case AfxSig_v_wii:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, int, int), static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                     static_cast<short>(HIWORD(lParam)));
        return true;
    // The casts to short keep coordinates left of or above the origin negative: a low word of
    // 0xFFF6 arrives as -10, not 65526.
    case AfxSig_v_ii:
        KOVA_CALL_ON(wnd, void (CWnd::*)(int, int), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return true;
    case AfxSig_v_wp:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, CPoint), static_cast<UINT>(wParam), CPoint(lParam));
        return true;
    case AfxSig_l_wwM:
        r = KOVA_CALL_ON(wnd, LRESULT (CWnd::*)(UINT, UINT, CMenu*), LOWORD(wParam), HIWORD(wParam),
                         CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
        return true;
    case AfxSig_v_Mwb:
        KOVA_CALL_ON(wnd, void (CWnd::*)(CMenu*, UINT, BOOL), CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                     LOWORD(lParam), static_cast<BOOL>(HIWORD(lParam)));
        return true;
    // This signature takes the raw menu handle, where the two above wrap it in a CMenu.
    case AfxSig_v_wwh:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, UINT, HMENU), LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return true;
    default:
        return false;
    }
}

// Handlers that take the message's words as they come.
bool CallWithWords(CWnd* wnd, const AFX_MSGMAP_ENTRY* e, const WndMessage& m, LRESULT& r)
{
    WPARAM wParam = m.wParam;
    LPARAM lParam = m.lParam;
    switch (e->nSig) {
    case AfxSig_b_w_up:
        r = KOVA_CALL_ON(wnd, BOOL (CWnd::*)(UINT, DWORD_PTR), static_cast<UINT>(wParam), static_cast<DWORD_PTR>(lParam));
        return true;
    // Key messages pack the repeat count in the low word of lParam and the flags in the high word:
    // 0x001E0001 gives count 1 and flags 0x1E.
    case AfxSig_v_www:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, UINT, UINT), static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return true;
    // Both values come from wParam; lParam is not passed on.
    case AfxSig_v_ww:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, UINT), LOWORD(wParam), HIWORD(wParam));
        return true;
    case AfxSig_v_wl:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, LPARAM), static_cast<UINT>(wParam), lParam);
        return true;
    // Kept at full pointer width, since an identifier such as a timer's may not fit in a UINT.
    case AfxSig_v_up:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT_PTR), static_cast<UINT_PTR>(wParam));
        return true;
    case AfxSig_l_wl:
        r = KOVA_CALL_ON(wnd, LRESULT (CWnd::*)(WPARAM, LPARAM), wParam, lParam);
        return true;
    default:
        return false;
    }
}

// The owner-drawn controls' handlers and the sizing rectangle's: the message
// is answered TRUE.
bool CallOwnerDraw(CWnd* wnd, const AFX_MSGMAP_ENTRY* e, const WndMessage& m, LRESULT& r)
{
    WPARAM wParam = m.wParam;
    LPARAM lParam = m.lParam;
    // A known signature breaks out to the shared answer below; an unknown one returns before r is
    // touched.
    switch (e->nSig) {
    case AfxSig_v_wr:
        KOVA_CALL_ON(wnd, void (CWnd::*)(UINT, LPRECT), static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam));
        break;
    case AfxSig_v_iDRAW:
        KOVA_CALL_ON(wnd, void (CWnd::*)(int, LPDRAWITEMSTRUCT), static_cast<int>(wParam),
                     reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case AfxSig_v_iMEASURE:
        KOVA_CALL_ON(wnd, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), static_cast<int>(wParam),
                     reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case AfxSig_v_DRAW:
        KOVA_CALL_ON(wnd, void (CWnd::*)(LPDRAWITEMSTRUCT), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case AfxSig_v_MEASURE:
        KOVA_CALL_ON(wnd, void (CWnd::*)(LPMEASUREITEMSTRUCT), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    default:
        return false;
    }
    r = TRUE;
    return true;
}

}  // namespace

// Routes a message to its handler and reports whether it was handled. Commands and notifications
// go to OnCommand and OnNotify, and a drag list message is first offered to the list box.
// Everything else is looked up in the message map, and the entry's signature picks the call. On
// FALSE, *pResult is left unwritten, so the caller must not read an answer from it.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        r = 1;
    } else if (message == WM_NOTIFY) {
        // OnNotify writes its answer into r, so a caller that passes no pResult needs no special
        // case.
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
    } else if (IsDragListMessage(message) && lParam &&
               ReflectLastMsg(reinterpret_cast<DRAGLISTINFO*>(lParam)->hWnd, &r)) {
        // answered by the list box
    } else {
        // A drag list message that the list box did not answer also ends up here, so the window's
        // own map can still handle it.
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), IsCtlColor(message) ? WM_CTLCOLOR : message);
        if (!e)
            return FALSE;
        WndMessage m = {message, wParam, lParam};
        // The families are tried until one knows the signature. No signature is listed in two of
        // them, so their order does not decide which call is made. If none knows it, the message
        // is reported as not handled although an entry was found.
        if (!CallWithFlags(this, e, m, r) && !CallWithStruct(this, e, m, r) && !CallWithWindow(this, e, m, r) &&
            !CallWithPointOrMenu(this, e, m, r) && !CallWithWords(this, e, m, r) && !CallOwnerDraw(this, e, m, r))
            return FALSE;
    }
    if (pResult)
        *pResult = r;
    return TRUE;
}

// Lets a control answer a message about itself through its own map, where such entries are stored
// at WM_REFLECT_BASE plus the message number. FALSE means the control left it unanswered.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT ignored = 0;
    // Handlers and OnWndMsg get a valid place for the answer even when the caller wants none.
    LRESULT* result = pResult ? pResult : &ignored;
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        // These signatures are ones the ordinary dispatch unpacks, so only the message number has
        // to be shifted.
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    case WM_COMMAND: {
        // The high word of wParam is the notification code, which selects among the control's
        // command entries.
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam));
        if (!e)
            return FALSE;
        // A BOOL handler decides for itself whether the message is answered. Any other signature
        // is called as void with no arguments and counts as answered, so entries here must have
        // one of these two shapes.
        if (e->nSig == AfxSig_b_v)
            return KOVA_CALL(BOOL (CCmdTarget::*)());
        KOVA_CALL(void (CCmdTarget::*)());
        return TRUE;
    }
    case WM_NOTIFY: {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The header is read before the lookup, so lParam must point to a valid NMHDR.
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, hdr->code);
        if (!e)
            return FALSE;
        // The handler writes its answer through result. Its BOOL return says only whether the
        // notification was handled, and a void handler counts as having handled it.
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
            // The handler has already run by now, so whatever it set in the device context stays
            // set even though FALSE is returned.
            if (!brush)
                return FALSE;
            *result = reinterpret_cast<LRESULT>(brush);
            return TRUE;
        }
        return FALSE;
    }
}
