// CTimeStampDlg: new creation and modification times (dialog 142), each from
// a date picker and a time picker, under the old times. The access time's
// group is there but hidden: the time it starts with comes back unchanged,
// and not set.
#pragma once

#include "KovaFx.h"

class CTimeStampDlg : public CDialog {
public:
    explicit CTimeStampDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // After "&Ok": whether the user set that time (touched its pickers or
    // left them at another time than they showed). A time not set is no
    // change: each file keeps its own.
    bool IsSet(int which) const { return which >= 0 && which < 3 && m_set[which]; }
    enum { kCreation, kModification, kAccess };

    CDateTimeCtrl m_pickers[6];  // date and time: creation, modification, access
    CTime m_creation;
    CTime m_modification;
    CTime m_access;
    CString m_strTitle;
    CString m_strOldCreation;      // 1123
    CString m_strOldModification;  // 1066
    CString m_strOldAccess;        // 1067

protected:
    afx_msg void OnPickerChange(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    bool m_shown = false;
    bool m_touched[3] = {};
    bool m_set[3] = {};
};
