/*
 * Lets the user edit three file times through pairs of date and time pickers and tells the caller
 * which of them were set. The caller fills the times and texts first; OnInitDialog puts them into
 * the controls, OnPickerChange notes each pair the user changes, and OnOK writes the picked values
 * back into the same members and fills the marks IsSet reads. Only OnOK writes the times, so a
 * cancelled dialog leaves them as they were.
 */
#include "filecmds/TimeStampDlg.h"

#include "helpers/DialogHelpers.h"
#include "res/Resource.h"

namespace {

// In the order of m_pickers: picker i belongs to time i / 2, so index 3, the modification time
// picker, gives 1, which is kModification.
const int kPickerIds[6] = {IDC_STAMP_CREATE_DATE, IDC_STAMP_CREATE_TIME, IDC_STAMP_MODIFY_DATE,
                           IDC_STAMP_MODIFY_TIME, IDC_STAMP_ACCESS_DATE, IDC_STAMP_ACCESS_TIME};

// The day of the date picker and the time of day of the time picker; the
// run-time decides on daylight saving. The time given back when a picker
// has nothing to give.
CTime FromPickers(CDateTimeCtrl& date, CDateTimeCtrl& time, const CTime& fallback)
{
    SYSTEMTIME day = {}, clock = {};
    if (date.GetTime(&day) != GDT_VALID || time.GetTime(&clock) != GDT_VALID)
        return fallback;
    CTime result(day.wYear, day.wMonth, day.wDay, clock.wHour, clock.wMinute, clock.wSecond, -1);
    return result.GetTime() == -1 ? fallback : result;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTimeStampDlg, CDialog)
    ON_NOTIFY_RANGE(DTN_DATETIMECHANGE, IDC_STAMP_CREATE_DATE, IDC_STAMP_ACCESS_TIME, OnPickerChange)
END_MESSAGE_MAP()

CTimeStampDlg::CTimeStampDlg(CWnd* pParent) : CDialog(IDD_TIME_STAMP, pParent) {}

BOOL CTimeStampDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_STAMP_CREATE_GROUP, IDC_STAMP_MODIFY_GROUP, IDC_STAMP_ACCESS_GROUP,
                                      IDC_STAMP_CREATE_FROM,  IDC_STAMP_MODIFY_FROM,  IDC_STAMP_ACCESS_FROM,
                                      IDC_STAMP_CREATE_TO,    IDC_STAMP_MODIFY_TO,    IDC_STAMP_ACCESS_TO,
                                      IDOK,                   IDCANCEL,               0};
    KovaTranslateDialog(this, translated);
    SetWindowText(m_strTitle);
    SetDlgItemText(IDC_STAMP_CREATE_OLD, m_strOldCreation);
    SetDlgItemText(IDC_STAMP_MODIFY_OLD, m_strOldModification);
    SetDlgItemText(IDC_STAMP_ACCESS_OLD, m_strOldAccess);
    const CTime* times[3] = {&m_creation, &m_modification, &m_access};
    for (int i = 0; i < 6; ++i) {
        m_pickers[i].SubclassDlgItem(kPickerIds[i], this);
        SYSTEMTIME shown = {};
        if (times[i / 2]->GetAsSystemTime(shown))
            m_pickers[i].SetTime(&shown);
    }
    // Set last: OnPickerChange ignores notices until then, so filling the pickers cannot mark a
    // time as touched.
    m_shown = true;
    return TRUE;
}

void CTimeStampDlg::OnPickerChange(UINT id, NMHDR*, LRESULT* pResult)
{
    for (int i = 0; i < 6; ++i)
        if (m_shown && kPickerIds[i] == static_cast<int>(id))
            m_touched[i / 2] = true;
    *pResult = 0;
}

void CTimeStampDlg::OnOK()
{
    CTime* times[3] = {&m_creation, &m_modification, &m_access};
    for (int i = 0; i < 3; ++i) {
        CTime picked = FromPickers(m_pickers[2 * i], m_pickers[2 * i + 1], *times[i]);
        // Must compare before the next line overwrites the starting time. A touched pair counts as
        // set even when it shows the old value again.
        m_set[i] = m_touched[i] || picked != *times[i];
        *times[i] = picked;
    }
    EndDialog(IDOK);
}
