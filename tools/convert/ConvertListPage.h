// The convert wizard's list page (154): the jobs as "source --> target" rows,
// each row's item data its job's index. A job's target name, type and format
// change here; rows are deleted, moved and added (a New row becomes a job of
// its own when the jobs are next put in row order).
#pragma once

#include "KovaFx.h"
#include "listbox/ListBoxEx.h"

class CWizardDlg;
class ConvertJob;
class CConvertListPage;

// The rows of the jobs: only a row added by New is edited in place; a double
// click on a job's row chooses its target file instead.
class CJobListBox : public CListBoxEx {
public:
    // The item data of a row that names no job yet.
    enum : DWORD_PTR { kNewRow = static_cast<DWORD_PTR>(-1) };

    CConvertListPage* m_pPage = nullptr;

    BOOL CanEditItem(int nRow) override;
    void OnBrowseButton(int nRow) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CConvertListPage : public CDialog {
public:
    enum { IDD = 154 };
    CConvertListPage();

    CWizardDlg* m_pWizard = nullptr;

    // The New row's browse button: the chosen file, " --> ", its MP3 target.
    void BrowseNewRow(int row);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg LRESULT OnMayLeave(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSelectJob();
    afx_msg void OnChooseTarget();
    afx_msg void OnTypeChanged();
    afx_msg void OnFormat();
    DECLARE_MESSAGE_MAP()

private:
    bool MayLeave();
    void Refill();
    // Makes a job of every New row, then puts the jobs in row order.
    void SyncJobs();
    // The job of the caret row, or -1.
    int SelectedJob();
    // Its record, with a format record of its own; null without one.
    ConvertJob* SelectedJobRecord();
    // A job's new output, in its format record too; the rows follow.
    void SetOutput(ConvertJob* job, const CString& output);

    CJobListBox m_list;
    CListBoxExButtonBar m_bar;
    CComboBox m_type;
};
