// The guide: "What are you going to do?" The user picks one of six tasks;
// the main frame runs it (CMainFrame::RunGuide).
#pragma once

#include "KovaFx.h"

class CGuideDlg : public CDialog {
public:
    enum { IDD = 226 };
    enum Task { kBurnMusic, kBurnMp3, kRip, kRecord, kConvert, kPlay, kTasks };

    explicit CGuideDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    ~CGuideDlg() override
    {
        if (m_hBitmap)
            ::DeleteObject(m_hBitmap);
    }

    // The task chosen, or -1.
    int ChosenTask() const;

    // One per task, exactly one of them 1.
    int m_tasks[kTasks] = {1, 0, 0, 0, 0, 0};
    int m_bShowGuide = 1;
    int m_nBitmap = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnDescription(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void StoreShowGuide();
    HBITMAP m_hBitmap = nullptr;
};
