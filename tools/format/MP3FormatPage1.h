// The MP3 format sheet's "Basic format" page (157): channels, sample rate,
// the four MPEG header flags and the encoder quality 1 (best) to 9.
#pragma once

#include "KovaFx.h"

class MediaFileInfo;

class CMP3FormatPage1 : public CPropertyPage {
public:
    CMP3FormatPage1();
    void SetFormat(MediaFileInfo* format) { m_pFormat = format; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Channels, rate, the first tag's flags and the quality into the record;
    // the record's bits stay as they are.
    void OnOK() override;

    int m_nStereo = 1;
    int m_nMono = 0;
    int m_nRateIndex = 6;
    int m_nCrc = 0;
    int m_nCopyright = 0;
    int m_nOriginal = 0;
    int m_nEmphasis = 0;
    int m_nQuality = 3;

protected:
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

    void ShowQuality();

    MediaFileInfo* m_pFormat = nullptr;
    CString m_strCaption;
    CSliderCtrl m_quality;
};
