// CTimeStampDlg: new creation and modification times (dialog 142), each from
// a date picker and a time picker, under the old times. The access time's
// group is there but hidden: the time it starts with comes back unchanged.
#pragma once

#include "KovaFx.h"

class CTimeStampDlg : public CDialog {
public:
    explicit CTimeStampDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CDateTimeCtrl m_pickers[6];  // date and time: creation, modification, access
    CTime m_creation;
    CTime m_modification;
    CTime m_access;
    CString m_strTitle;
    CString m_strOldCreation;      // 1123
    CString m_strOldModification;  // 1066
    CString m_strOldAccess;        // 1067
};
