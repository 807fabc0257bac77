// The output-format dialog (153): channels, sample size and rate of a
// conversion target and the comment written with it. On an existing file's
// record it also reads out the size, duration, title and artist, and its OK
// button says "&Modify"; on a target (file size 0) it says "&Ok".
#pragma once

#include "KovaFx.h"

class MediaFileInfo;

class COutputFormatDlg : public CDialog {
public:
    COutputFormatDlg(MediaFileInfo* format, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Writes the choice into the record; the change mode becomes 3 only when
    // something differs from what the dialog opened with.
    void OnOK() override;

    int m_nStereo = 1;
    int m_n16Bits = 1;
    int m_nMono = 0;
    int m_n8Bits = 0;
    int m_nRateIndex = 6;
    CString m_strComment;

protected:
    afx_msg void OnSelChangeRate();
    DECLARE_MESSAGE_MAP()

    void ShowReadOut();

    MediaFileInfo* m_pFormat;
    // The most the converter's pipeline delivers for this type.
    int m_nOutChannels = 2;
    int m_nOutBits = 16;
    int m_nOutRate = 48000;
    int m_nStartStereo = 1;
    int m_nStart16Bits = 1;
    int m_nStartRateIndex = 6;
    CString m_strStartComment;
};

// The application's entry: IDOK when the record took the choice, else
// IDCANCEL (the record untouched).
INT_PTR RunOutputFormatDialog(CWnd* parent, MediaFileInfo* format);
