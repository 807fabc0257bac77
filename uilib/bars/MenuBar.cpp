/*
 * Shows a menu as a row of toolbar buttons and drives it by mouse and keyboard like a window's own
 * menu. SetMenu makes the buttons, and TrackPopup opens the popup of one and stays in its loop
 * until no further popup is asked for. While a popup is open, a message filter hook passes input
 * to OnMenuInput, which names the next popup in m_iNewPopup and cancels the current one. With no
 * popup open, TranslateFrameMessage handles Alt, F10, arrows and mnemonics. Both ways share
 * m_iState, which SetState moves between idle, hot and open.
 */
#include "bars/MenuBar.h"

#include "app/UIApp.h"

#include <string>

IMPLEMENT_DYNAMIC(CMenuBar, CFlatToolBar)

HFONT CMenuBar::s_hFont = nullptr;
// The hook procedure is a plain callback without an object, so the bar being tracked is found
// through this pointer.
CMenuBar* CMenuBar::s_pTracking = nullptr;
HHOOK CMenuBar::s_hMsgHook = nullptr;

BEGIN_MESSAGE_MAP(CMenuBar, CFlatToolBar)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_MENUBAR_REMOVEFRAMEMENU, OnRemoveFrameMenu)
    ON_UPDATE_COMMAND_UI_RANGE(0, 256, OnUpdateMenuButton)
END_MESSAGE_MAP()

CMenuBar::CMenuBar()
{
    // The hook's WindowProc uses this pointer without a test, so it is set before OnCreate hooks a
    // window.
    m_frameHook.m_pMenuBar = this;
    if (ComCtlVersion <= 470)
        AfxMessageBox("Warning: This program requires comctl32.dll version 4.71 or greater.", MB_OK);
}

CMenuBar::~CMenuBar()
{
    m_frameHook.HookWindow(nullptr);
    // A filter call after this finds no bar and passes the input on.
    if (s_pTracking == this)
        s_pTracking = nullptr;
}

void CMenuBar::RecreateFont()
{
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    // The system's own menu font makes the buttons look like a menu. If it cannot be created, the
    // font in use stays.
    HFONT font = ::CreateFontIndirectA(&ncm.lfMenuFont);
    if (!font)
        return;
    // Bars that still use the old font get the new one at once.
    HFONT old = s_hFont;
    s_hFont = font;
    if (old)
        ::DeleteObject(old);
}

// This window receives the popups' messages and commands, and it is the one OnCreate hooks.
CWnd* CMenuBar::OwnerWindow() const
{
    CWnd* owner = GetOwner();
    return owner ? owner : GetParent();
}

int CMenuBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CFlatToolBar::OnCreate(lpcs) == -1)
        return -1;
    RecreateFont();
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(s_hFont), FALSE);
    if (CWnd* owner = OwnerWindow())
        m_frameHook.HookWindow(owner->m_hWnd);
    return 0;
}

// Watches the owner's messages. In a WM_MENUSELECT the right arrow is left to the menu when the
// selected item opens a submenu, and the left arrow when the selection is not in the first popup;
// otherwise OnMenuInput uses them to change popups. The messages are passed on in either case.
LRESULT CMenuBar::CFrameHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SYSCOLORCHANGE) {
        RecreateFont();
        m_pMenuBar->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(s_hFont), TRUE);
    } else if (msg == WM_MENUSELECT && m_pMenuBar->m_iState > kIdle && lp) {
        m_pMenuBar->m_bProcessRightArrow = !(HIWORD(wp) & MF_POPUP);
        m_pMenuBar->m_bProcessLeftArrow = reinterpret_cast<HMENU>(lp) == m_pMenuBar->m_hMenuTracking;
    }
    return CCSubclassWnd::WindowProc(msg, wp, lp);
}

// The resource module is tried first, then the program itself. If neither has the menu, SetMenu
// gets null and empties the bar. The result is the previous menu, not the new one.
HMENU CMenuBar::LoadMenu(UINT id)
{
    HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
    if (!menu)
        menu = ::LoadMenuA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
    return SetMenu(menu);
}

// Makes a button for each menu item that has a text. The bar keeps the handle and takes the popups
// from it later, so the menu must live as long as it is shown; the previous one is returned and
// not destroyed here.
HMENU CMenuBar::SetMenu(HMENU menu)
{
    // The frame's own menu would show the same items twice. Its removal is posted, so it happens
    // after the current work.
    if (m_bAutoRemoveFrameMenu) {
        CFrameWnd* frame = GetParentFrame();
        if (frame && ::GetMenu(frame->m_hWnd))
            PostMessage(WM_MENUBAR_REMOVEFRAMEMENU, reinterpret_cast<WPARAM>(frame->m_hWnd));
    }
    // Deletes the first button until the control reports that there is none.
    while (SendMessage(TB_DELETEBUTTON, 0))
        ;
    SendMessage(TB_SETIMAGELIST, 0, 0);
    m_arStrings.RemoveAll();

    LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
    int count = menu ? ::GetMenuItemCount(menu) : 0;
    for (int pos = 0; pos < count; ++pos) {
        char text[64] = {};
        if (::GetMenuStringA(menu, pos, text, sizeof text, MF_BYPOSITION) <= 0)
            continue;
        CString shown = UITranslate(text);
        int index = -1;
        // Equal texts share one string in the control.
        for (int i = 0; i < m_arStrings.GetSize(); ++i)
            if (m_arStrings[i] == shown)
                index = i;
        if (index < 0) {
            // The control takes a list of strings ending in an empty one.
            std::string twoNulls(static_cast<LPCSTR>(shown));
            twoNulls.push_back('\0');
            twoNulls.push_back('\0');
            index = static_cast<int>(SendMessage(TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(twoNulls.data())));
            if (index < 0)
                continue;
            // The control keeps its strings when buttons are deleted, so a second menu may start
            // at an index above 0; the array grows to match, with empty entries before it.
            m_arStrings.SetAtGrow(index, shown);
        }
        TBBUTTON b = {};
        b.iBitmap = I_IMAGENONE;
        // The id is the position in the menu, which the mnemonic lookup hands back to TrackPopup.
        b.idCommand = pos;
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = TBSTYLE_AUTOSIZE;
        b.iString = index;
        SendMessage(TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&b));
    }
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style);

    if (menu) {
        SendMessage(TB_AUTOSIZE);
        CWnd* owner = OwnerWindow();
        // New texts change the bar's width, so the frame lays out again. For a floating bar the
        // owner and the parent frame differ, and both need it.
        CFrameWnd* ownerFrame = owner && owner->IsFrameWnd() ? static_cast<CFrameWnd*>(owner) : GetParentFrame();
        if (ownerFrame)
            ownerFrame->RecalcLayout();
        CFrameWnd* parentFrame = GetParentFrame();
        if (parentFrame && parentFrame != ownerFrame)
            parentFrame->RecalcLayout();  // the floating bar's own frame
    }
    HMENU old = m_hmenu;
    m_hmenu = menu;
    return old;
}

LRESULT CMenuBar::OnRemoveFrameMenu(WPARAM wParam, LPARAM)
{
    ::SetMenu(reinterpret_cast<HWND>(wParam), nullptr);
    return 0;
}

void CMenuBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    // The buttons are menu positions, not commands: the frame has no
    // handlers for them, so the bar answers for itself.
    CCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
        // The bar itself is the target, so the update ends in OnUpdateMenuButton.
        state.DoUpdate(this, FALSE);
    }
}

void CMenuBar::OnUpdateMenuButton(CCmdUI* pCmdUI)
{
    SendMessage(TB_ENABLEBUTTON, pCmdUI->m_nID, pCmdUI->m_nID < static_cast<UINT>(GetCount()));
    // Tells the update mechanism that the enabled state is settled.
    pCmdUI->m_bEnableChanged = TRUE;
}

void CMenuBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle)
{
    CFlatToolBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
    // Nothing moves or changes size; SWP_FRAMECHANGED makes Windows calculate the frame anew for
    // the new style.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CMenuBar::OnSize(UINT nType, int cx, int cy)
{
    CFlatToolBar::OnSize(nType, cx, cy);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Keeps m_iState and the control's hot button together. The early return also asks the control for
// its hot button, since that one may have changed on its own.
void CMenuBar::SetState(int state, int button)
{
    if (state == m_iState && (state == kIdle || button == static_cast<int>(SendMessage(TB_GETHOTITEM))))
        return;
    m_iState = state;
    if (state == kIdle) {
        SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(-1));
        return;
    }
    SendMessage(TB_SETHOTITEM, button);
    if (state == kOpen) {
        m_bEscapeWasPressed = FALSE;
        // Both arrows switch popups until the first WM_MENUSELECT says otherwise.
        m_bProcessRightArrow = m_bProcessLeftArrow = TRUE;
        m_iPopupTracking = button;
    }
}

// Gives -1 for anything but a button inside the client area, so callers need to test the sign
// only.
int CMenuBar::HitTestButton(CPoint point) const
{
    int hit = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&point)));
    CRect client;
    GetClientRect(&client);
    if (hit < 0 || !client.PtInRect(point))
        return -1;
    return hit;
}

// Gives the popup's corner and the area it must not cover. The area starts as the whole screen and
// is cut at the button's edge: for a bottom bar with its button at 700 on a screen 768 high, the
// strip from 700 to 768 stays free.
POINT CMenuBar::ComputeTrackPoint(const RECT& button, TPMPARAMS& tpm)
{
    tpm.cbSize = sizeof(TPMPARAMS);
    ::GetWindowRect(::GetDesktopWindow(), &tpm.rcExclude);
    POINT pt;
    // A bar that may dock at the top or the bottom (both bits) is a top bar
    // until it is docked at the bottom alone.
    DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    if (align == CBRS_ALIGN_BOTTOM) {
        pt = {button.left, button.top};
        tpm.rcExclude.top = button.top;
    } else if (align == CBRS_ALIGN_LEFT) {
        pt = {button.right, button.top};
        tpm.rcExclude.right = button.right;
    } else if (align == CBRS_ALIGN_RIGHT) {
        pt = {button.left, button.top};
        tpm.rcExclude.left = button.left;
    } else {
        // The popup hangs below the button, or above it when there is no room.
        pt = {button.left, button.bottom};
        tpm.rcExclude.bottom = button.bottom;
    }
    return pt;
}

// TRUE swallows the input, so the menu does not see it; what OnMenuInput leaves alone goes to the
// next hook.
LRESULT CALLBACK CMenuBar::MenuInputFilter(int code, WPARAM wp, LPARAM lp)
{
    if (code == MSGF_MENU && s_pTracking && s_pTracking->OnMenuInput(reinterpret_cast<MSG*>(lp)))
        return TRUE;
    return ::CallNextHookEx(s_hMsgHook, code, wp, lp);
}

// One pass per popup. If popup 0 is open and the right arrow is pressed, OnMenuInput sets
// m_iNewPopup to 1 and cancels the menu, the tracking call returns, and the loop opens popup 1. A
// value of -1 ends it.
void CMenuBar::TrackPopup(int button)
{
    CWnd* owner = OwnerWindow();
    while (button >= 0 && m_hmenu && owner) {
        m_iNewPopup = -1;
        SendMessage(TB_PRESSBUTTON, button, TRUE);
        // Paints the pressed button now, before the menu's own loop takes over.
        UpdateWindow();
        // The popup opens with its first item selected, as a menu opened
        // from the keyboard does.
        owner->PostMessage(WM_KEYDOWN, VK_DOWN, 1);
        // Posted ahead, because the tracking call does not return until the popup closes; its loop
        // takes the keys from the queue.
        owner->PostMessage(WM_KEYUP, VK_DOWN, 1);
        SetState(kOpen, button);

        s_pTracking = this;
        // The menu's loop does not run through the program's own message loop, so input is caught
        // by a hook on this thread.
        s_hMsgHook = ::SetWindowsHookExA(WH_MSGFILTER, MenuInputFilter, nullptr, ::GetCurrentThreadId());
        CRect rc;
        SendMessage(TB_GETITEMRECT, button, reinterpret_cast<LPARAM>(&rc));
        ClientToScreen(&rc);
        TPMPARAMS tpm;
        POINT pt = ComputeTrackPoint(rc, tpm);
        // An item without a popup gives null; tracking is then skipped and the cleanup below still
        // runs.
        m_hMenuTracking = ::GetSubMenu(m_hmenu, button);
        if (m_hMenuTracking)
            ::TrackPopupMenuEx(m_hMenuTracking, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, pt.x, pt.y,
                               owner->m_hWnd, &tpm);
        ::UnhookWindowsHookEx(s_hMsgHook);
        s_hMsgHook = nullptr;
        s_pTracking = nullptr;
        m_hMenuTracking = nullptr;
        SendMessage(TB_PRESSBUTTON, button, FALSE);
        UpdateWindow();

        // Escape goes back to the highlighted button, where the arrow keys still work; other ways
        // of closing leave the menu mode.
        if (m_bEscapeWasPressed)
            SetState(kHot, button);
        else
            SetState(kIdle, -1);
        button = m_iNewPopup;
    }
    m_iPopupTracking = -1;
}

BOOL CMenuBar::OnMenuInput(MSG* pMsg)
{
    CWnd* owner = OwnerWindow();
    int count = GetCount();
    switch (pMsg->message) {
    case WM_KEYDOWN: {
        UINT key = static_cast<UINT>(pMsg->wParam);
        if ((key == VK_LEFT && m_bProcessLeftArrow) || (key == VK_RIGHT && m_bProcessRightArrow)) {
            // Wraps around at both ends: with five buttons, left from 0 gives (0 + 5 - 1) % 5 = 4
            // and right from 4 gives 0. With a single button the popup stays open.
            int next = key == VK_LEFT ? (m_iPopupTracking + count - 1) % count : (m_iPopupTracking + 1) % count;
            if (next != m_iPopupTracking) {
                owner->PostMessage(WM_CANCELMODE);
                m_iNewPopup = next;
            }
            return TRUE;
        }
        if (key == VK_ESCAPE)
            m_bEscapeWasPressed = TRUE;
        // The menu has to see Escape too, since it does the closing.
        return FALSE;
    }
    case WM_MOUSEMOVE: {
        CPoint pt = pMsg->pt;
        ScreenToClient(&pt);
        // Windows also sends mouse moves when the pointer rests. Without this test a still mouse
        // would undo a change made with the arrow keys.
        if (pt != m_ptMouse) {
            int hit = HitTestButton(pt);
            if (hit >= 0 && hit != m_iPopupTracking) {
                owner->PostMessage(WM_CANCELMODE);
                m_iNewPopup = hit;
            }
            m_ptMouse = pt;
        }
        return FALSE;
    }
    case WM_LBUTTONDOWN: {
        CPoint pt = pMsg->pt;
        ScreenToClient(&pt);
        if (HitTestButton(pt) == m_iPopupTracking) {
            // A click on the open button closes its popup.
            owner->PostMessage(WM_CANCELMODE);
            // No next popup, so the loop in TrackPopup ends. The click is swallowed so that it
            // cannot open the popup again.
            m_iNewPopup = -1;
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

namespace {

// The keys a mnemonic can stand for. Virtual-key codes are no characters:
// F1 has the code of 'p' and the keypad's 5 that of 'e'.
bool IsMnemonicKey(UINT key)
{
    // The codes of digits and letters equal the characters '0' to '9' and 'A' to 'Z'.
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
}

}  // namespace

// TRUE means the message is used up. Alt or F10 switches the highlight on and off, and a
// highlighted bar takes arrows, Escape and letters.
BOOL CMenuBar::TranslateFrameMessage(MSG* pMsg)
{
    UINT msg = pMsg->message;
    if (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) {
        // A click outside the bar ends the menu mode but still reaches its target.
        if (pMsg->hwnd != m_hWnd && m_iState > kIdle)
            SetState(kIdle, -1);
        return FALSE;
    }
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN && msg != WM_SYSKEYUP)
        return FALSE;
    UINT key = static_cast<UINT>(pMsg->wParam);
    BOOL alt = (HIWORD(pMsg->lParam) & KF_ALTDOWN) != 0;
    int count = GetCount();
    if (key == VK_MENU && msg == WM_SYSKEYUP && !m_bAltAlone)
        return FALSE;  // the end of a chord: the keys typed with Alt stand
    if (key == VK_MENU || (key == VK_F10 && !(::GetKeyState(VK_SHIFT) & 0x8000) &&
                           !(::GetKeyState(VK_CONTROL) & 0x8000) && !alt)) {
        // Repeats of a held Alt must not set the flag again. In Alt+F4 the F4 clears it, so
        // releasing Alt does not highlight the bar.
        if (key == VK_MENU && msg != WM_SYSKEYUP && !(HIWORD(pMsg->lParam) & KF_REPEAT))
            m_bAltAlone = TRUE;
        if (msg == WM_SYSKEYUP && count > 0) {
            m_bAltAlone = FALSE;
            if (m_iState == kIdle)
                SetState(kHot, 0);
            else
                SetState(kIdle, -1);
        }
        return TRUE;
    }
    if (msg == WM_SYSKEYUP)
        return FALSE;
    m_bAltAlone = FALSE;
    int hot = static_cast<int>(SendMessage(TB_GETHOTITEM));
    if (m_iState == kHot && count > 0) {
        switch (key) {
        case VK_ESCAPE:
            SetState(kIdle, -1);
            return TRUE;
        case VK_SPACE:
        case VK_UP:
        case VK_DOWN:
            TrackPopup(hot < 0 ? 0 : hot);
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
            // The arrows only move the highlight here and wrap around as in OnMenuInput.
            SetState(kHot, key == VK_LEFT ? (hot + count - 1) % count : (hot + 1) % count);
            return TRUE;
        default:
            break;
        }
    }
    if ((alt || m_iState == kHot) && IsMnemonicKey(key)) {
        UINT id = 0;
        // The control looks for the underlined letter and returns the button's id.
        if (SendMessage(TB_MAPACCELERATORA, key, reinterpret_cast<LPARAM>(&id))) {
            TrackPopup(static_cast<int>(id));
            return TRUE;
        }
        // A letter without a match beeps when typed without Alt; with Alt it goes on to the
        // program, which may have a use for it.
        if (m_iState == kHot && !alt) {
            ::MessageBeep(0);
            return TRUE;
        }
    }
    if (m_iState > kIdle)
        SetState(kIdle, -1);
    return FALSE;
}

// The popup opens on the press, not on the release, and the base class does not get the click.
void CMenuBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    int hit = HitTestButton(point);
    if (hit >= 0) {
        TrackPopup(hit);
        return;
    }
    CFlatToolBar::OnLButtonDown(nFlags, point);
}

void CMenuBar::OnMouseMove(UINT nFlags, CPoint point)
{
    // The highlight follows the mouse in menu mode, but just when the pointer really moved, so it
    // does not fight the arrow keys.
    if (m_iState == kHot && point != m_ptMouse) {
        int hit = HitTestButton(point);
        if (hit >= 0)
            SetState(kHot, hit);
    }
    m_ptMouse = point;
    CFlatToolBar::OnMouseMove(nFlags, point);
}
