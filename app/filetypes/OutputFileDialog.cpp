#include "OutputFileDialog.h"

#include "KovaApp.h"
#include "res/Resource.h"

#include <string.h>

IMPLEMENT_DYNAMIC(COutputFileDialog, CFileDialog)

BEGIN_MESSAGE_MAP(COutputFileDialog, CFileDialog)
    ON_BN_CLICKED(IDC_FORMAT_OPTION, OnOption)
END_MESSAGE_MAP()

COutputFileDialog::COutputFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                                     CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, nullptr, pParentWnd),
      m_bShowOption(!bOpenFileDialog)
{
    if (bOpenFileDialog) {
        m_ofn.Flags |= OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    } else {
        m_ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_ENABLETEMPLATE;
        m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_SAVE_OPTION);
    }
}

BOOL COutputFileDialog::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    CWnd* dialog = GetParent();
    if (!m_strCaption.IsEmpty())
        dialog->SetWindowText(m_strCaption);
    if (CWnd* option = GetDlgItem(IDC_FORMAT_OPTION)) {
        option->SetWindowText(UITranslate("&Option"));
        option->ShowWindow(m_bShowOption && m_pFormat ? SW_SHOW : SW_HIDE);
    }
    TakeSelectedExt();
    return TRUE;
}

void COutputFileDialog::OnInitDone()
{
    // Under the dialog's own buttons, as wide as they are, whatever width
    // the system gave the dialog.
    CWnd* option = GetDlgItem(IDC_FORMAT_OPTION);
    HWND ok = ::GetDlgItem(GetParent()->GetSafeHwnd(), IDOK);
    if (option && ok) {
        CRect okRect, optionRect;
        ::GetWindowRect(ok, &okRect);
        option->GetWindowRect(&optionRect);
        ScreenToClient(&okRect);
        ScreenToClient(&optionRect);
        option->MoveWindow(okRect.left, optionRect.top, okRect.Width(), okRect.Height());
    }
    ::SetWindowPos(GetParent()->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void COutputFileDialog::OnTypeChange() { TakeSelectedExt(); }

void COutputFileDialog::TakeSelectedExt()
{
    // The extension of the pattern of the selected pair ("*.wav" gives
    // "wav"); the pairs are counted in the filter itself, whatever kinds it
    // holds, and "*.*" gives none.
    m_strSelectedExt.Empty();
    const char* p = m_ofn.lpstrFilter;
    DWORD index = m_ofn.nFilterIndex ? m_ofn.nFilterIndex : 1;
    for (DWORD pair = 1; p && *p; ++pair) {
        const char* pattern = p + strlen(p) + 1;
        if (pair == index) {
            // A row of two endings ("*.tgz;*.tar.gz") is named by its first.
            if (strncmp(pattern, "*.", 2) == 0 && strcmp(pattern, "*.*") != 0)
                m_strSelectedExt = CString(pattern + 2, static_cast<int>(strcspn(pattern + 2, ";")));
            return;
        }
        p = pattern + strlen(pattern) + 1;
    }
}

void COutputFileDialog::OnOption()
{
    if (!m_pFormat)
        return;
    TakeSelectedExt();
    m_pFormat->fileSize = 0;
    CString headline = m_strSelectedExt + " " + UITranslate("Output format");
    m_pFormat->SetPath(headline);
    KovaGetApp()->ChooseOutputFormat(m_pFormat, m_strSelectedExt);
}
