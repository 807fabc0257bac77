// The merge wizard's page (150): the files to join in list order, their total
// size and length, and the one output file. Left forward, it makes one job per
// row, all writing into that output.
#pragma once

#include "KovaFx.h"
#include "audrel.h"
#include "combo/RecentEntryCombo.h"
#include "listbox/ListBoxEx.h"

class CWizardDlg;
class CMergePage;

// The rows are plain paths; the in-place edit's browse button picks a file.
class CMergeListBox : public CListBoxEx {
public:
    CMergePage* m_pPage = nullptr;
    void OnBrowseButton(int nRow) override;

protected:
    // Rows added or deleted (New, Delete, an edit) change the totals.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CMergePage : public CDialog {
public:
    enum { IDD = 150 };
    CMergePage();

    CString m_strOutput;
    CWizardDlg* m_pWizard = nullptr;
    MediaFileInfo m_format;

    void BrowseRow(int row);
    // Posted by the list when rows come or go: the totals once it has settled.
    enum : UINT { kMsgRowsChanged = WM_APP + 0x150 };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg LRESULT OnMayLeave(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSelectRow();
    afx_msg LRESULT OnRowsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBrowse();
    afx_msg void OnFormat();
    DECLARE_MESSAGE_MAP()

private:
    void ShowTotals();
    bool Check();

    CRecentEntryCombo m_output;
    CMergeListBox m_list;
    CListBoxExButtonBar m_bar;
};
