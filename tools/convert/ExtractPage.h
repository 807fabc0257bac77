// The extract wizard's page (151): a time range of the one source chosen with
// two sliders, the size of the piece estimated, the range previewed in the
// main player, and the output file named. Left forward, it gives the job its
// output, range and format.
#pragma once

#include <stdint.h>

#include "KovaFx.h"
#include "audrel.h"
#include "combo/RecentEntryCombo.h"

class CWizardDlg;

class CExtractPage : public CDialog {
public:
    enum { IDD = 151 };
    CExtractPage();
    ~CExtractPage() override;

    CString m_strOutput;
    CWizardDlg* m_pWizard = nullptr;
    int m_nBegin = -1;
    int m_nEnd = -1;
    float m_fBytesPerSecond = 0;
    MediaFileInfo m_format;
    BOOL m_bPreviewing = FALSE;

    // Leaves no preview behind (also when the page goes while one runs).
    void StopPreview();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg LRESULT OnMayLeave(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBrowse();
    afx_msg void OnFormat();
    afx_msg void OnPreview();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CWizardDlg* Wizard();
    const char* Source() const;
    void ReadSliders();
    void Refresh();
    bool Check();
    void EnableWayOut(BOOL enable);

    CRecentEntryCombo m_output;
    CSliderCtrl m_beginSlider;
    CSliderCtrl m_endSlider;
    bool m_bSourceRead = false;
    // The playlist item the preview added, by its serial (0: none).
    uint32_t m_previewItem = 0;
};
