// CNewDirDlg: the name of a new folder under the path it shows (dialog 155).
#pragma once

#include "KovaFx.h"

class CNewDirDlg : public CDialog {
public:
    explicit CNewDirDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_strTitle;
    CString m_strPath;  // shown in 1086
    CString m_strName;  // typed in 1000
};
