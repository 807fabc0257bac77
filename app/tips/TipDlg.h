// The tip of the day: one line of the language's tips file ("tips.<code>" in
// the language folder) a run, going on where the last run stopped. A line
// is "tip[TAB header[TAB footer[TAB help context]]]"; lines that begin with
// a TAB, a blank, a newline or ";" are skipped.
#pragma once

#include "KovaFx.h"

#include <stdio.h>

class CTipDlg : public CDialog {
public:
    enum { IDD = 113 };
    explicit CTipDlg(CWnd* parent = nullptr);
    ~CTipDlg() override;

    // Reads the next tip into the texts, wrapping at the end of the file.
    // False when the file holds no tip line at all: the tip is then empty
    // under the default header and there is no next one.
    bool NextTip();

    CString m_strPath;  // the tips file
    int m_bStartup = 1;
    CString m_strTip;
    CString m_strFooter;
    CString m_strHeader;
    int m_nHelpContext = 0;
    bool HasFile() const { return m_file != nullptr; }
    bool HasTips() const { return m_file != nullptr && m_bHasTips; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnNextTip();
    afx_msg void OnTellMore();
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    void EnableButtons();
    void SplitTip(char* line);

    FILE* m_file = nullptr;
    bool m_bHasTips = true;
};
