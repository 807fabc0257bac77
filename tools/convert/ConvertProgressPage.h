// The conversion progress page (147): the last page of the convert, extract
// and merge wizards and the only page of a one-file conversion. Shown, it
// hands the application's job list to the converter player; the converter
// writes the names, the counter and the progress into the page's controls and
// reports the end of the batch with 0x4C8.
#pragma once

#include "KovaFx.h"
#include "helpers/PathHelpers.h"

#include <vector>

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
    // Set by the opener when the batch writes files the user named: each is
    // written under a working name beside it and takes the user's name only
    // once whole, so a failed or stopped batch leaves the user's earlier file
    // as it was. kSaveOneFile: the batch makes one file (extract, merge) and
    // it is whole when the batch finished; kSaveEachItem: every item makes
    // its own (convert), whole when the item ended.
    enum { kSaveNone = 0, kSaveOneFile = 1, kSaveEachItem = 2 };
    int m_nSaveBeside = kSaveNone;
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
    afx_msg LRESULT OnItemEnded(WPARAM wParam, LPARAM lParam);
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
    // when the user's file now holds the batch's output. With a file for each
    // item, what no ended item placed goes.
    bool EndSave(bool finished);
    // The item's working file, whole, takes its user's name.
    void PlaceItem(size_t index);

    int m_nElapsed = 0;
    BYTE m_bRunning = 0;
    BYTE m_bDone = 0;
    CWaveDisplay* m_pWaveDisplay = nullptr;
    CAnimateCtrl m_animation;
    CProgressCtrl m_progress;
    SaveBesideRun m_save;
    // kSaveEachItem: one for each item the converter was given, in its
    // order, and whether its file failed to take the user's name.
    struct ItemSave {
        SaveBesideRun run;
        bool refused = false;
    };
    std::vector<ItemSave> m_items;
};

// The tool entries: a page for a wizard, and whether it saw its batch end.
CDialog* NewConvertProgressPage(int showSource, int showTarget, int oneFile, UINT* templateId);
bool IsConvertPageDone(CDialog* page);
