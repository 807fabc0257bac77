/*
 * Asks for a folder name and hands it back in m_strName; the caller sets title and path before
 * DoModal and makes the folder itself.
 */
#include "filecmds/NewDirDlg.h"

#include "app/UIApp.h"
#include "helpers/DialogHelpers.h"
#include "res/Resource.h"

CNewDirDlg::CNewDirDlg(CWnd* pParent) : CDialog(IDD_NEW_DIR, pParent) {}

BOOL CNewDirDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_NEWDIR_PATH_LABEL, IDC_NEWDIR_NAME_LABEL, IDOK, IDCANCEL, 0};
    KovaTranslateDialog(this, translated);
    SetWindowText(m_strTitle);
    SetDlgItemText(IDC_NEWDIR_PATH, m_strPath);
    m_strName.Empty();
    SetDlgItemText(IDC_NEWDIR_NAME, "");
    return TRUE;
}

void CNewDirDlg::OnOK()
{
    CString name;
    GetDlgItemText(IDC_NEWDIR_NAME, name);
    // Blanks alone name no folder the system would make.
    CString trimmed = name;
    trimmed.Trim();
    // The dialog stays open with the focus in the name field. The trimmed copy serves this test
    // only.
    if (trimmed.IsEmpty()) {
        GotoDlgCtrl(GetDlgItem(IDC_NEWDIR_NAME));
        return;
    }
    m_strName = name;
    EndDialog(IDOK);
}
