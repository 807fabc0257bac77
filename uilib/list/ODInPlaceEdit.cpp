/*
 * Runs one edit of a cell's text from creation to the report of its result. OnCreate fills the
 * edit and takes the focus, OnChar widens it as the text grows, and losing the focus ends it.
 * Enter and Esc do no reporting themselves: they move the focus to the list, and OnKillFocus sends
 * the notification and destroys the window. m_bCancelled therefore has to be set before the focus
 * moves.
 */
#include "list/ODInPlaceEdit.h"

IMPLEMENT_DYNAMIC(CUIODInPlaceEdit, CEdit)

BEGIN_MESSAGE_MAP(CUIODInPlaceEdit, CEdit)
    ON_WM_CREATE()
    ON_WM_KILLFOCUS()
    ON_WM_CHAR()
END_MESSAGE_MAP()

CUIODInPlaceEdit::CUIODInPlaceEdit(int nItem, int nColumn, LPCSTR pszText)
    : m_nItem(nItem), m_nColumn(nColumn), m_strInitText(pszText ? pszText : "")
{
}

int CUIODInPlaceEdit::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CEdit::OnCreate(lpcs) == -1)
        return -1;
    if (CWnd* list = GetParent())
        SetFont(list->GetFont());
    SetWindowText(m_strInitText);
    SetFocus();
    // The whole text is selected, so the first character typed replaces it.
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
    return 0;
}

BOOL CUIODInPlaceEdit::PreTranslateMessage(MSG* pMsg)
{
    // Dialog keys and accelerators of the surrounding window never see these.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_DELETE || pMsg->wParam == VK_ESCAPE ||
         ::GetKeyState(VK_CONTROL) < 0)) {
        ::TranslateMessage(pMsg);
        ::DispatchMessageA(pMsg);
        // The message has been translated and dispatched here; TRUE keeps the message loop from
        // dispatching it a second time.
        return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}

void CUIODInPlaceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CWnd* list = GetParent();
    if (nChar == VK_ESCAPE || nChar == VK_RETURN) {
        if (nChar == VK_ESCAPE)
            m_bCancelled = TRUE;
        // SetFocus runs OnKillFocus before it returns, and that destroys this window and may
        // delete the object, so no member may be touched afterwards.
        if (list)
            list->SetFocus();
        return;
    }
    // The edit takes the character first, so the text measured below already includes it.
    Default();
    if (!list)
        return;
    // Widen the edit with its text, up to the list's right edge.
    CString text;
    GetWindowText(text);
    HDC dc = ::GetDC(GetSafeHwnd());
    HGDIOBJ old = ::SelectObject(dc, list->GetFont() ? list->GetFont()->GetSafeHandle() : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(GetSafeHwnd(), dc);
    CRect rc, client;
    GetWindowRect(&rc);
    list->ScreenToClient(&rc);
    list->GetClientRect(&client);
    if (rc.Width() < size.cx + 5) {
        // The edit grows but does not shrink. With left 30, text 80 wide and a client edge at 100,
        // right is 115, cut to 100, so the width becomes 70.
        int right = rc.left + size.cx + 5;
        if (right > client.right)
            right = client.right;
        SetWindowPos(nullptr, 0, 0, right - rc.left, rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CUIODInPlaceEdit::OnKillFocus(CWnd* pNewWnd)
{
    Default();
    if (m_bReported)
        return;
    // Set before the report goes out, because the owner's handler or DestroyWindow can take the
    // focus away again and re-enter this method.
    m_bReported = TRUE;
    CWnd* list = GetParent();
    CWnd* owner = list ? list->GetParent() : nullptr;
    if (owner) {
        CString text;
        GetWindowText(text);
        NMLVDISPINFOA info = {};
        info.hdr.hwndFrom = list->GetSafeHwnd();
        info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        info.hdr.code = LVN_ENDLABELEDITA;
        info.item.mask = LVIF_TEXT;
        info.item.iItem = m_nItem;
        info.item.iSubItem = m_nColumn;
        info.item.pszText = m_bCancelled ? nullptr : const_cast<LPSTR>(static_cast<LPCSTR>(text));
        info.item.cchTextMax = text.GetLength();
        owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
    }
    // Must stay last: PostNcDestroy deletes the object when m_bAutoDelete is set.
    DestroyWindow();
}
