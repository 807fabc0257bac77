/*
 * Joins a C++ object to a window handle and carries messages between the two. A handle map ties
 * the HWND to its object, and subclassing puts AfxWndProc in front of the window's former
 * procedure, kept in m_pfnSuper. A message enters WindowProc, is offered to OnWndMsg, and falls
 * through to DefWindowProc when unhandled; a handler reaches the same end through Default, which
 * reads the message from per-thread state. Notifications sent to a parent are first offered to the
 * child control that caused them. Teardown ends in OnNcDestroy, where the object is detached
 * before PostNcDestroy may delete it.
 */
#include "win/Wnd.h"

#include "core/HandleMap.h"
#include "gdi/DC.h"
#include "gdi/Menu.h"
#include "win/ThreadState.h"
#include "MessageBoxSeam.h"

#include <shellapi.h>

#include <atomic>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_CTLCOLOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

namespace {
typedef KovaHandleOps<CWnd, HWND, &CWnd::m_hWnd, KovaHandleKind::Wnd> WndOps;
// One slot for the whole process, read on whichever thread destroys a window, hence atomic. Null
// means no hook.
std::atomic<KOVA_WNDDESTROYHOOK> g_wndDestroyHook{nullptr};
}  // namespace

void AfxSetWndDestroyHook(KOVA_WNDDESTROYHOOK pfnHook)
{
    g_wndDestroyHook = pfnHook;
}

// Virtual calls made while this destructor runs stop at CWnd's versions, because the derived part
// is already gone. PostNcDestroy is then the empty one, so a derived `delete this` does not run a
// second time.
CWnd::~CWnd()
{
    // A window outliving its object would call into freed memory.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

HWND CWnd::GetSafeHwnd() const
{
    return this ? m_hWnd : nullptr;
}

// For a window without an attached object this goes through the temporary side of the map, which
// DeleteTempMap clears. Keep the HWND rather than the pointer across messages.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    return WndOps::FromHandle(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd ? static_cast<CWnd*>(CHandleMap::LookupPermanent(KovaHandleKind::Wnd, hWnd)) : nullptr;
}

void CWnd::DeleteTempMap()
{
    CHandleMap::DeleteTemporaries(KovaHandleKind::Wnd);
}

// Fails for a null handle and for a window that another object already holds; attaching the same
// object again is let through.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew)
        return FALSE;
    CWnd* owner = FromHandlePermanent(hWndNew);
    if (owner && owner != this)
        return FALSE;  // one object per window
    return WndOps::Attach(this, hWndNew);
}

HWND CWnd::Detach()
{
    // The link is cleared before the call, so a nested Detach does not notify twice, and the call
    // comes before the map lets go, while m_hWnd still names the window.
    if (CWndDropLink* link = m_pDropTarget) {
        m_pDropTarget = nullptr;
        link->OnWndDetach();
    }
    return WndOps::Detach(this);
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // The object must be in the map before the procedure changes, since AfxWndProc has only the
    // HWND to find it by. PreSubclassWindow therefore runs attached, but with the old procedure
    // still in place.
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    // If AfxWndProc was already installed, storing it as the super procedure would make
    // DefWindowProc call back into AfxWndProc without end.
    if (old != AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWnd = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
    return hWnd && SubclassWindow(hWnd);
}

HWND CWnd::UnsubclassWindow()
{
    // The procedure goes back while m_hWnd is still set, so this must precede Detach. With no
    // saved procedure the window keeps the one it has.
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    // Windows reads the menu argument of a child window as its control id, which is why nID
    // travels as an HMENU. The rectangle becomes position and size: {10, 20, 110, 50} gives x 10,
    // y 20, width 100, height 30.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // WS_CHILD is not added here. Without it in dwStyle, Windows takes nID as a menu handle, so
    // pass 0 for a top-level window with no menu of its own.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::DestroyWindow()
{
    // The handle and the permanent flag are kept in locals because WM_NCDESTROY arrives inside
    // ::DestroyWindow and PostNcDestroy may delete this object there. After that, a permanent
    // object is touched again only if the map still names it for h.
    HWND h = m_hWnd;
    if (!h)
        return FALSE;
    bool permanent = FromHandlePermanent(h) == this;
    BOOL ok = ::DestroyWindow(h);
    // An attached window that was never subclassed gets no WM_NCDESTROY through
    // us; one that was may have deleted this object already (compare only).
    // A window of another thread cannot be destroyed from here: it is handed
    // back to its own procedure, so it never calls into a dead object.
    if (permanent && FromHandlePermanent(h) == this) {
        if (m_pfnSuper && ::IsWindow(h))
            ::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
        Detach();
    } else if (!permanent) {
        m_hWnd = nullptr;
    }
    return ok;
}

void CWnd::OnNcDestroy()
{
    // Loaded once into a local, so a change from another thread cannot slip between the test and
    // the call. The hook runs while the object is still attached.
    if (KOVA_WNDDESTROYHOOK hook = g_wndDestroyHook)
        hook(this);
    // Remembers who holds the procedure before the default handling. If it changes during Default,
    // someone else has rearranged the chain and the saved procedure is not written over it.
    WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC));
    Default();
    if (m_pfnSuper && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC)) == current)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Detach();
    // Must stay last: an override may delete the object, so no member can be used afterwards.
    PostNcDestroy();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Our own classes' procedure is the system's default one: called
    // directly, a message ends without the second passage through the
    // system's procedure call (a third of what the framework adds to a
    // notification).
    if (m_pfnSuper && m_pfnSuper != ::DefWindowProcA)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    // Reached when there is no saved procedure or when it is the system's default. Other saved
    // procedures go through CallWindowProcA, since the stored value may be a handle rather than a
    // callable address.
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // The parameters come from the recorded message, not from the handler's arguments: a handler
    // that alters its own copy of a size or point and then calls Default still passes on the
    // original values. The target is this object's window; m.hwnd is not consulted.
    const MSG& m = AfxGetWndThreadState().lastSentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    // Points into the thread's state, which later messages overwrite. Copy the MSG to keep it
    // across a nested message.
    return &AfxGetWndThreadState().lastSentMsg;
}

void CWnd::SetCurrentMessage(const MSG& msg)
{
    AfxGetWndThreadState().lastSentMsg = msg;
}

namespace {

// Records what the update handlers say, to learn whether a command is enabled.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCSTR) override {}

    // Starts TRUE so that a command with no update handler counts as enabled.
    BOOL m_bEnabled = TRUE;
};

}  // namespace

// Serves menu items, accelerators and controls, told apart by lParam, which is null for the first
// two. TRUE means the command is finished, including when it was dropped as disabled.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        if (nID == 0)
            return FALSE;
        // An accelerator can fire for a command whose menu item is disabled.
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        // For these commands the high word holds just 0 for a menu or 1 for an accelerator, so it
        // is replaced to give both the same code.
        nCode = CN_COMMAND;
    } else {
        CWnd* child = FromHandlePermanent(hWndCtrl);
        if (child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
        // Tested after the child has had its turn, so a control with id 0 still receives its own
        // notification.
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    CWnd* child = FromHandlePermanent(hdr->hwndFrom);
    if (child && child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify = {pResult, hdr};
    // Packs the message number into the high word to keep these codes apart from WM_COMMAND's,
    // whose high word is zero. NM_CLICK is -2, so its low word 0xFFFE with WM_NOTIFY (0x004E)
    // gives 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(hdr->idFrom), static_cast<int>(MAKELONG(LOWORD(hdr->code), WM_NOTIFY)), &notify,
                    nullptr);
}

// Runs on the control's object with the parameters the parent received. TRUE ends the parent's
// handling; pResult is null when it comes from OnCommand.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// FALSE tells the calling handler to go on with its own processing. A child without a permanent
// object is not offered the message.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* child = FromHandlePermanent(hWndChild);
    if (!child)
        return FALSE;
    const MSG& m = AfxGetWndThreadState().lastSentMsg;
    if (m.hwnd == hWndChild)
        return FALSE;  // the control's own message, not its parent's copy
    return child->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // The innermost window goes first. The stop test follows the call, so hWndStop itself gets its
    // turn; a null hWndStop lets the walk run to the top. GetParent returns the owner of a popup,
    // so the walk can cross from a popup to its owner.
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* wnd = FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    // Grows the client rectangle in place to the window size these styles need. A menu bar is not
    // counted, as the menu argument is FALSE, and an nAdjustType of 0 leaves out the client edge.
    DWORD exStyle = GetExStyle();
    if (nAdjustType == 0)
        exStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, exStyle);
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    CCmdUI state;
    for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        state.m_pOther = FromHandle(h);
        // Ids are compared as 16-bit values: a control with id -1 becomes 0xFFFF.
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(h)) & 0xFFFF;
        // Buttons that check themselves work without a handler: never auto-disable them.
        BOOL disable = bDisableIfNoHndler;
        if (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) {
            // The low four bits of a button's style are its type, not flags, so they are compared
            // as a number: 0x50010003 gives 3, BS_AUTOCHECKBOX.
            UINT style = static_cast<UINT>(::GetWindowLongPtrA(h, GWL_STYLE)) & 0x0F;
            if (style == BS_AUTOCHECKBOX || style == BS_AUTO3STATE || style == BS_AUTORADIOBUTTON ||
                style == BS_GROUPBOX)
                disable = FALSE;
        }
        state.DoUpdate(pTarget, disable);
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

void CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                    BOOL bOnlyPerm)
{
    for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (bOnlyPerm) {
            // Calls the object directly instead of sending to the window. Windows without an
            // object are skipped, yet the walk below still enters their children when bDeep is
            // set.
            if (CWnd* wnd = FromHandlePermanent(child))
                AfxCallWndProc(wnd, child, message, wParam, lParam);
        } else {
            ::SendMessageA(child, message, wParam, lParam);
        }
        // A child is served before its own children. The next sibling is looked up from child
        // afterwards, so handlers must not destroy it during the walk.
        if (bDeep && ::GetTopWindow(child))
            SendMessageToDescendants(child, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

namespace {

BOOL ModifyStyleBits(HWND hWnd, int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, index));
    // Removal comes before addition, so a bit named in both ends up set. Style 0x5 with remove 0x4
    // and add 0x2 gives 0x3.
    DWORD changed = (style & ~dwRemove) | dwAdd;
    // FALSE means nothing changed, not failure; nFlags is then ignored and no SetWindowPos takes
    // place.
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, index, static_cast<LONG_PTR>(changed));
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleBits(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleBits(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

void CWnd::GetWindowText(CString& rString) const
{
    // The length leaves out the terminating null, so "Open" gives 4 and asks for a buffer of 5.
    int n = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, rString.GetBuffer(n + 1), n + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Cleared first so that a missing control yields an empty string. The 0 returned then is the
    // same as for a control with no text.
    rString.Empty();
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h)
        return 0;
    FromHandle(h)->GetWindowText(rString);
    return rString.GetLength();
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    // Both ends are included: with 1001 to 1003 and the second button checked, the result is 1002.
    // 0 stands for none checked, so it cannot serve as a button id here.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id))
            return id;
    return 0;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // A null font puts the control back on the system font. The window does not own the font it is
    // given, so the font must outlive its use there.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? static_cast<HFONT>(*pFont) : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)));
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    // Null removes the menu. Windows does not destroy the menu being replaced; that stays with its
    // owner.
    return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return KovaMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = m_hWnd;
    for (HWND h = top; h; h = ::GetParent(h))
        top = h;
    return FromHandle(top);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        // The cast below relies on the CWnd part lying at the start of the frame object; another
        // base placed ahead of CWnd would break it.
        CWnd* wnd = FromHandlePermanent(h);
        // Frames report themselves through IsFrameWnd; their class derives from CWnd alone.
        if (wnd && wnd->IsFrameWnd())
            return reinterpret_cast<CFrameWnd*>(wnd);
    }
    return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    // Direct children are tried first, then each child's subtree in Z order. With bOnlyPerm a
    // match that has no permanent object is passed over and the search continues deeper.
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (h && ::GetParent(h) == m_hWnd) {
        CWnd* wnd = bOnlyPerm ? FromHandlePermanent(h) : FromHandle(h);
        if (wnd)
            return wnd;
    }
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Steps through FromHandle even when bOnlyPerm is set, since a window without an object
        // may still contain one that has it.
        CWnd* found = FromHandle(child)->GetDescendantWindow(nID, bOnlyPerm);
        if (found)
            return found;
    }
    return nullptr;
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null pWndInsertAfter equals HWND_TOP, so the window is raised unless nFlags holds
    // SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    bool child = (GetStyle() & WS_CHILD) != 0;
    HWND around = pAlternateOwner ? pAlternateOwner->m_hWnd : (child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    RECT me;
    ::GetWindowRect(m_hWnd, &me);
    int w = me.right - me.left, h = me.bottom - me.top;
    if (child) {
        // A child is placed in its parent's client coordinates, with no clamping: 100 by 50 inside
        // 400 by 300 lands at (150, 125).
        RECT area = {};
        if (around)
            ::GetClientRect(around, &area);
        ::SetWindowPos(m_hWnd, nullptr, (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A hidden or minimized owner has no place worth following: the screen's
    // middle then. Whatever the owner, the window stays on its screen (a large
    // dialog over a small owner would reach past the edges).
    RECT area;
    bool onOwner = around && ::IsWindowVisible(around) && !::IsIconic(around);
    if (onOwner)
        ::GetWindowRect(around, &area);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    // The owner's rectangle picks the monitor if the owner is visible and not minimized; otherwise
    // the owner's window, or this one without an owner, does.
    HMONITOR screen = onOwner ? ::MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST)
                              : ::MonitorFromWindow(around ? around : m_hWnd, MONITOR_DEFAULTTOPRIMARY);
    RECT work;
    if (!::GetMonitorInfoA(screen, &monitor))
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    else
        work = monitor.rcWork;
    if (!onOwner)
        area = work;
    int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
    // Right and bottom are corrected before left and top, so a window larger than the work area
    // keeps its top-left corner visible. With a work area from 0 to 1920 and a width of 2000, x
    // goes from -40 to -80 and then to 0.
    x = x + w > work.right ? work.right - w : x;
    y = y + h > work.bottom ? work.bottom - h : y;
    x = x < work.left ? work.left : x;
    y = y < work.top ? work.top : y;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(*pRgn) : nullptr, bErase);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? static_cast<HRGN>(*prgnUpdate) : nullptr, flags);
}

CDC* CWnd::GetDC()
{
    // Pair with ReleaseDC on this same window and thread once drawing is done.
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}

// ---- the handlers that offer a parent's notification to the control first
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // The pointer is null for the window's own built-in scroll bar, which has no control to ask.
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd))
        return;
    Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // For a menu, hwndItem carries an HMENU rather than a window, so the object is sought among
    // the menus. A menu without a permanent object falls through to Default.
    if (lpDrawItemStruct->CtlType == ODT_MENU) {
        CObject* menu = CHandleMap::LookupPermanent(KovaHandleKind::Menu, lpDrawItemStruct->hwndItem);
        if (menu) {
            static_cast<CMenu*>(menu)->DrawItem(lpDrawItemStruct);
            return;
        }
    } else if (ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
        return;
    }
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // This message carries a control id instead of a window handle, so the child must be looked up
    // by id before it can be asked. Menus go straight to Default.
    if (lpMeasureItemStruct->CtlType != ODT_MENU && nIDCtl != 0) {
        HWND child = ::GetDlgItem(m_hWnd, nIDCtl);
        if (child && ReflectLastMsg(child))
            return;
    }
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT result = 0;
    // The control's answer is a brush handle carried in the LRESULT; when the control declines,
    // the brush comes from the default handling.
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}
