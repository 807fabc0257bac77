// CCInPlaceEdit and CInPlaceButton: the edit box and the "..." button an
// owner places over one of its rows. They decide nothing: keys, clicks and the
// loss of the focus go to the owner as the registered message "ipc_CtrlMsg"
// with a CInPlaceCtrlMsg record; a nonzero answer means the editing is over.
#pragma once

#include "KovaFx.h"

struct CInPlaceCtrlMsg {
    enum { Key = 1, Browse = 2, FocusLost = 3 };
    HWND hwndSender;  // 0 for a button click
    int nCode;
    LPARAM nValue;    // the key, the button's id, or the window taking the focus
    int x;            // screen point of the message that caused it
    int y;
};
#ifndef _WIN64
static_assert(sizeof(CInPlaceCtrlMsg) == 20, "five 32-bit fields");
#endif

// The id of "ipc_CtrlMsg", the same in every window of the process.
UINT InPlaceCtrlMessage();

class CCInPlaceEdit : public CEdit {
    DECLARE_DYNCREATE(CCInPlaceEdit)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pOwner, UINT nID);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Shows a hidden edit there with all its text selected and the focus.
    void ShowAt(const CRect& rc);
    void Hide();

    CWnd* m_pOwner = nullptr;

protected:
    // TRUE when the key was Enter or Esc and went to the owner.
    BOOL ReportKey(UINT nKey, DWORD pos);
    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
};

class CInPlaceButton : public CButton {
    DECLARE_DYNCREATE(CInPlaceButton)
public:
    BOOL Create(LPCSTR pszCaption, DWORD dwStyle, const RECT& rect, CWnd* pOwner, UINT nID);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void ShowAt(const CRect& rc);
    void Hide();

    CWnd* m_pOwner = nullptr;
    BOOL m_bClicking = FALSE;

protected:
    void ReportEscape(DWORD pos);
    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnClicked();
};
