// The convert wizard's first page (148): the target type, the folder the
// outputs go to, and the sources. Left forward, it makes one job per source.
#pragma once

#include "KovaFx.h"
#include "audrel.h"
#include "combo/RecentEntryCombo.h"

class CWizardDlg;

class CConvertPage : public CDialog {
public:
    enum { IDD = 148 };
    CConvertPage();

    CString m_strFolder;
    CWizardDlg* m_pWizard = nullptr;
    // The sources the jobs will be made of.
    CStringArray m_sources;
    // The format chosen through "Format...", for every job.
    MediaFileInfo m_format;
    int m_nFormatChosen = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg LRESULT OnMayLeave(WPARAM wParam, LPARAM lParam);
    afx_msg void OnOpen();
    afx_msg void OnBrowse();
    afx_msg void OnFormat();
    DECLARE_MESSAGE_MAP()

private:
    bool MayLeave();
    void ShowSources();
    // The type of the selected row of the type list, or -1.
    int SelectedType();

    CRecentEntryCombo m_folder;
    CListCtrl m_types;
};
