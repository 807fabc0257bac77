// CSelectDirDlg: the target folder of Copy to and Move to (dialog 130). The
// folder is typed into a combo that remembers the last ten ("CopyDirs"),
// picked in a folder tree, or made on the spot with "&New dir"; the three
// options say what happens to files that are there already and are stored
// when the dialog ends with "&Ok". The uncompress dialog chooses its folder
// with it too and opens it on the folder it shows (m_strTarget set before
// the dialog runs); without one the stored folder is shown.
#pragma once

#include "KovaFx.h"
#include "combo/RecentEntryCombo.h"
#include "shell/ShellFolderTreeCtrl.h"

#include <string>

class CSelectDirDlg : public CDialog {
public:
    explicit CSelectDirDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CRecentEntryCombo m_target;   // 1034
    CString m_strTarget;          // the folder chosen (a short form when the ANSI code page cannot hold it)
    std::wstring m_targetWide;    // the same as the file system spells it
    CShellFolderTreeCtrl m_tree;  // 1000
    CString m_strTitle;
    CString m_strFile;    // 1083; the title shows there when it is empty
    CString m_strSource;  // 1030
    int m_bNewDirMade = 0;

protected:
    BOOL m_bOpening = FALSE;  // the tree's own first selections are not the user's
    // The combo's text, wide: a folder picked beyond the ANSI code page
    // as itself.
    std::wstring TypedTarget();

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnTreeSelection(WPARAM wParam, LPARAM lParam);
    afx_msg void OnNewDir();
    afx_msg LRESULT OnOpened(WPARAM wParam, LPARAM lParam);
};
