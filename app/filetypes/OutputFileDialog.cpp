#include "OutputFileDialog.h"

#include "KovaApp.h"
#include "hub/AppServices.h"
#include "res/Resource.h"

#include "CodePages.h"

#include <dlgs.h>
#include <shlobj.h>
#include <string.h>

#include <vector>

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
    KovaFileDialogs().ChooseOutputFormat(m_pFormat, m_strSelectedExt);
}

BOOL COutputFileDialog::OnFileNameOK()
{
    m_folderWide.clear();
    m_typedWide.clear();
    HWND dialog = ::GetParent(m_hWnd);
    // The folder as an item-ID list, which no code page touches.
    LRESULT size = ::SendMessageA(dialog, CDM_GETFOLDERIDLIST, 0, 0);
    if (size > 0) {
        std::vector<BYTE> list(static_cast<size_t>(size), 0);
        WCHAR folder[MAX_PATH] = L"";
        if (::SendMessageA(dialog, CDM_GETFOLDERIDLIST, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(list.data())) >
                0 &&
            ::SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(list.data()), folder))
            m_folderWide = folder;
    }
    // The name box: a combo on some systems, an edit on others.
    HWND box = ::GetDlgItem(dialog, cmb13);
    if (!box)
        box = ::GetDlgItem(dialog, edt1);
    if (box) {
        WCHAR typed[2 * MAX_PATH] = L"";
        ::GetWindowTextW(box, typed, ARRAYSIZE(typed));
        m_typedWide = typed;
    }
    return CFileDialog::OnFileNameOK();
}

std::wstring COutputFileDialog::WidePathOf(const CString& path) const
{
    const std::wstring given = WideFromAnsi(path);
    if (m_folderWide.empty())
        return given;
    // A wide path stands for the ANSI one when the dialog would have given
    // that for it.
    auto stands = [&](const std::wstring& wide) { return CString(CodePageFromWide(wide, CP_ACP).c_str()) == path; };
    std::wstring folder = m_folderWide;
    if (folder.back() != L'\\')
        folder += L'\\';
    // The name as typed (bare, or a path whose last level it is), with the
    // default extension the dialog adds; the typed name first: the code page
    // may fold a letter it has no form for into one it has ("\u0101" into
    // "a") as well as into "?".
    std::wstring typed = m_typedWide;
    if (typed.size() >= 2 && typed.front() == L'"' && typed.back() == L'"')
        typed = typed.substr(1, typed.size() - 2);
    const size_t cut = typed.find_last_of(L"\\/:");
    if (cut != std::wstring::npos)
        typed = typed.substr(cut + 1);
    std::vector<std::wstring> names;
    if (!typed.empty()) {
        names.push_back(typed);
        if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt)
            names.push_back(typed + L"." + WideFromAnsi(m_ofn.lpstrDefExt));
    }
    const int slash = path.ReverseFind('\\');
    names.push_back(WideFromAnsi(path.Mid(slash + 1)));
    for (const std::wstring& name : names) {
        if (stands(folder + name))
            return folder + name;
    }
    return given;
}
