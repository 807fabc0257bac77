// The disc copy dialog (218): the engine reads the source disc into a
// temporary image and TOC, then writes that TOC to the target, once per copy,
// after or instead of a test run. Source and target may be one drive.
#pragma once

#include <string>

#include "DiscWriteDlg.h"

class CCopyDiscDlg : public CDiscWriteDlg {
public:
    CCopyDiscDlg(CdDevices* devices, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    // "&Copy", and "&Stop" while busy.
    void OnOK() override;

    CdDeviceInfo* m_pSource = nullptr;
    CdDeviceInfo* m_pTarget = nullptr;
    std::string m_imagePath;
    std::string m_tocPath;
    int m_nReading = 0;
    int m_nImageRead = 0;

protected:
    afx_msg void OnSelChange();
    afx_msg LRESULT OnNeedBlank(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void Refresh() override;
    void EndOperation(WPARAM result) override;
    void DeleteFiles() override;
    void StartRead();
    void StartWrite(int test);
    void ToIdle();
    bool SameDrive() const;

    CComboBox m_source;
    CComboBox m_target;
};

// The main frame's "Copy".
INT_PTR RunCopyDiscDialog(CdDevices* devices, CWnd* parent);
