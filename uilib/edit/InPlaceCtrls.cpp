/*
 * Turns keys, clicks and focus changes of an in-place edit box and button into reports to their
 * owner window, and shows or hides the two controls. Report sends each one synchronously and hands
 * back the owner's answer. The edit hides itself when the answer to a key or a focus loss is
 * nonzero, the button only for a focus loss. Hiding passes the focus to the owner, so the handlers
 * test visibility before they report and again before they hide.
 */
#include "edit/InPlaceCtrls.h"

IMPLEMENT_DYNCREATE(CCInPlaceEdit, CEdit)
IMPLEMENT_DYNCREATE(CInPlaceButton, CButton)

BEGIN_MESSAGE_MAP(CCInPlaceEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CInPlaceButton, CButton)
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

UINT InPlaceCtrlMessage()
{
    static const UINT id = ::RegisterWindowMessageA("ipc_CtrlMsg");
    return id;
}

namespace {

// Returns 0 when there is no owner window, which the callers take as "not over". The record lies
// on the stack, so an owner may use the pointer only until its handler returns.
LRESULT Report(CWnd* owner, HWND sender, int code, LPARAM value, DWORD pos)
{
    if (!owner || !owner->GetSafeHwnd())
        return 0;
    // The casts to short keep screen coordinates signed: a low word of 0xFFF6 gives x = -10, a
    // point left of the primary monitor, and not 65526.
    CInPlaceCtrlMsg msg = {sender, code, value, static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    return owner->SendMessage(InPlaceCtrlMessage(), 0, reinterpret_cast<LPARAM>(&msg));
}

void ShowWindowAt(CWnd& wnd, const CRect& rc)
{
    if (wnd.IsWindowVisible() || rc.IsRectEmpty())
        return;
    // SWP_NOREDRAW holds back the painting of the move; the two calls below then paint the control
    // once, at its new place.
    wnd.SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
    wnd.Invalidate();
    wnd.UpdateWindow();
}

void HideWindow(CWnd& wnd, CWnd* owner)
{
    // A control that is already hidden must not pull the focus to the owner a second time.
    if (!wnd.IsWindowVisible())
        return;
    // Hidden before the focus moves: the WM_KILLFOCUS that SetFocus causes then finds the control
    // invisible and reports nothing.
    wnd.SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    if (owner && owner->GetSafeHwnd())
        owner->SetFocus();
}

}  // namespace

// ---------------------------------------------------------------------------

BOOL CCInPlaceEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pOwner, UINT nID)
{
    m_pOwner = pOwner;
    return CEdit::Create(dwStyle, rect, pOwner, nID);
}

BOOL CCInPlaceEdit::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= WS_CHILD | ES_MULTILINE | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_WANTRETURN;
    return CEdit::PreCreateWindow(cs);
}

void CCInPlaceEdit::ShowAt(const CRect& rc)
{
    // Tested here as well as in ShowWindowAt, which does not tell whether it showed anything;
    // otherwise a visible edit would lose its selection.
    if (IsWindowVisible() || rc.IsRectEmpty())
        return;
    ShowWindowAt(*this, rc);
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(2, 0));
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
    SetFocus();
}

void CCInPlaceEdit::Hide()
{
    HideWindow(*this, m_pOwner);
}

BOOL CCInPlaceEdit::ReportKey(UINT nKey, DWORD pos)
{
    if (nKey != VK_RETURN && nKey != VK_ESCAPE)
        return FALSE;
    // The owner may have hidden the edit while handling the report, hence the visibility test
    // after it. The key counts as used even when the owner answers 0.
    if (Report(m_pOwner, GetSafeHwnd(), CInPlaceCtrlMsg::Key, static_cast<LPARAM>(nKey), pos) && IsWindowVisible())
        Hide();
    return TRUE;
}

BOOL CCInPlaceEdit::PreTranslateMessage(MSG* pMsg)
{
    // Before a dialog takes Enter or Esc as its buttons.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() &&
        ReportKey(static_cast<UINT>(pMsg->wParam), static_cast<DWORD>(::GetMessagePos())))
        return TRUE;
    return CEdit::PreTranslateMessage(pMsg);
}

// Catches the keys that reach the window without passing PreTranslateMessage.
void CCInPlaceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!ReportKey(nChar, static_cast<DWORD>(::GetMessagePos())))
        Default();
}

void CCInPlaceEdit::OnKillFocus(CWnd* pNewWnd)
{
    if (IsWindowVisible() &&
        Report(m_pOwner, GetSafeHwnd(), CInPlaceCtrlMsg::FocusLost,
               reinterpret_cast<LPARAM>(pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr),
               static_cast<DWORD>(::GetMessagePos())) &&
        IsWindowVisible())
        Hide();
    Default();
}

// ---------------------------------------------------------------------------

BOOL CInPlaceButton::Create(LPCSTR pszCaption, DWORD dwStyle, const RECT& rect, CWnd* pOwner, UINT nID)
{
    m_pOwner = pOwner;
    return CButton::Create(pszCaption, dwStyle, rect, pOwner, nID);
}

BOOL CInPlaceButton::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= WS_CHILD;
    return CButton::PreCreateWindow(cs);
}

void CInPlaceButton::ShowAt(const CRect& rc)
{
    ShowWindowAt(*this, rc);
}

void CInPlaceButton::Hide()
{
    HideWindow(*this, m_pOwner);
}

void CInPlaceButton::ReportEscape(DWORD pos)
{
    // The owner ends the editing and hides both controls; the button does
    // not decide that itself.
    Report(m_pOwner, GetSafeHwnd(), CInPlaceCtrlMsg::Key, VK_ESCAPE, pos);
}

BOOL CInPlaceButton::PreTranslateMessage(MSG* pMsg)
{
    // Before a dialog takes Esc as its Cancel button and closes, with the
    // list the user built.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() && pMsg->wParam == VK_ESCAPE) {
        ReportEscape(static_cast<DWORD>(::GetMessagePos()));
        return TRUE;
    }
    return CButton::PreTranslateMessage(pMsg);
}

void CInPlaceButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE) {
        ReportEscape(static_cast<DWORD>(::GetMessagePos()));
        return;
    }
    Default();
}

void CInPlaceButton::OnKillFocus(CWnd* pNewWnd)
{
    // While OnClicked is reporting, a focus loss belongs to the click, as when the owner opens a
    // dialog, and must not end the editing.
    if (IsWindowVisible() && !m_bClicking &&
        Report(m_pOwner, GetSafeHwnd(), CInPlaceCtrlMsg::FocusLost,
               reinterpret_cast<LPARAM>(pNewWnd ? pNewWnd->GetSafeHwnd() : nullptr),
               static_cast<DWORD>(::GetMessagePos())) &&
        IsWindowVisible())
        Hide();
    Default();
}

BOOL CInPlaceButton::OnClicked()
{
    m_bClicking = TRUE;
    Report(m_pOwner, nullptr, CInPlaceCtrlMsg::Browse, static_cast<LPARAM>(GetDlgCtrlID()),
           static_cast<DWORD>(::GetMessagePos()));
    m_bClicking = FALSE;
    // TRUE ends the reflected BN_CLICKED here, so the parent does not handle it too.
    return TRUE;
}
