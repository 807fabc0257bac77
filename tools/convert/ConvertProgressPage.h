// The conversion progress page (147): the last page of the convert, extract
// and merge wizards and the only page of a one-file conversion. Shown, it
// hands the application's job list to the converter player; the converter
// writes the names, the counter and the progress into the page's controls and
// reports the end of the batch with 0x4C8.
#pragma once

#include "KovaFx.h"
#include "helpers/PathHelpers.h"

class CWaveDisplay;
class CWizardDlg;
struct NotifyTarget;

class CConvertProgressPage : public CDialog {
public:
    enum { IDD = 147 };
    enum { kTimerId = 100 };

    CConvertProgressPage();

    // Set by the opener before the wizard runs: the names of the source and
    // of the target show unless told otherwise; the one-file flag is the
    // opener's and not read here.
    int m_nShowTarget = 1;
    int m_nShowSource = 1;
    int m_nOneFile = 0;
    // Set by the opener when the batch writes one file the user named
    // (extract, merge): it is written under a working name beside it and
    // takes the user's name only when the batch finished, so a failed or
    // stopped batch leaves the user's earlier file as it was.
    int m_nSaveBeside = 0;
    CWizardDlg* m_pWizard = nullptr;

    // Set once the converter reported the end of the batch.
    bool IsDone() const { return m_bDone != 0; }
    bool IsRunning() const { return m_bRunning != 0; }
    int GetElapsed() const { return m_nElapsed; }

protected:
    BOOL OnInitDialog() override;
    // The wizard ends (End) or is cancelled: the converter is stopped either way.
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPause();
    afx_msg void OnWaveClicked();
    afx_msg LRESULT OnBatchDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShown(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CWizardDlg* Wizard();
    void StartBatch();
    // The batch did not start: "Convert error!" and the way back.
    void ShowStartError();
    void StopConverting();
    // End or Cancel: the converter is stopped; the page is done only when the
    // batch ended before.
    void EndBatch();
    void PlayAnimation(bool play);
    // The working name for the batch's file, the jobs showing the user's
    // name; false when the name was refused (said already, or by the caller).
    bool BeginSave();
    // The working file takes the user's name (finished) or goes; true only
    // when the user's file now holds the batch's output.
    bool EndSave(bool finished);

    int m_nElapsed = 0;
    BYTE m_bRunning = 0;
    BYTE m_bDone = 0;
    CWaveDisplay* m_pWaveDisplay = nullptr;
    CAnimateCtrl m_animation;
    CProgressCtrl m_progress;
    SaveBesideRun m_save;
};

// The tool entries: a page for a wizard, and whether it saw its batch end.
CDialog* NewConvertProgressPage(int showSource, int showTarget, int oneFile, UINT* templateId);
bool IsConvertPageDone(CDialog* page);
