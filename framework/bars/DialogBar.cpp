#include "bars/DialogBar.h"

#include "core/Module.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace {

// The bar's messages go through its CWnd; the dialog manager needs a procedure all the same.
INT_PTR CALLBACK DialogBarProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

}  // namespace

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    m_dwStyle = nStyle & CBRS_ALL;
    BOOL own = AfxHookWindowCreate(this);
    HWND h = ::CreateDialogParamA(AfxGetResourceHandle(), lpszTemplateName, pParentWnd->GetSafeHwnd(), DialogBarProc, 0);
    AfxUnhookWindowCreate(own);
    if (!h || m_hWnd != h)
        return FALSE;
    SetDlgCtrlID(static_cast<int>(nID));
    CRect r;
    GetWindowRect(&r);
    m_sizeDefault = r.Size();
    // The border bits are the bar's non-client area.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (nStyle & WS_VISIBLE)
        ShowWindow(SW_SHOWNA);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize border = CControlBar::CalcFixedLayout(FALSE, bHorz);
    CSize size(m_sizeDefault.cx + border.cx, m_sizeDefault.cy + border.cy);
    return Stretched(size, bStretch, bHorz);
}
