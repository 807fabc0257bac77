// The compress dialog: packs the listed files and folders into a ZIP archive
// (any extension but "tgz", folders with their whole tree) or into a tar.gz
// archive through the engine (files only). A failure or "&Finish" part-way
// abandons the unfinished archive: nothing half-written is left under the
// archive's name.
#pragma once

#include "ArchiveDlg.h"

class CCompressDlg : public CArchiveDlg {
public:
    explicit CCompressDlg(LPCSTR caption, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    // "&Compress".
    void OnOK() override;
    void BrowseForRow() override;

    // The checks before compressing: the rows exist, the archive path is
    // completed and its folder made. The completed path goes to the combo.
    bool Check();

    CProgressCtrl m_progress;
    int m_nFiles = 0;  // files of the folder being added so far

protected:
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

    // False when the work stopped: cancelled, or a file could not be added
    // (then it was reported and the archive abandoned).
    bool CompressZip(const std::vector<CString>& rows);
    bool AddFolder(CString folder);
    bool AddOne(LPCSTR path);
    void CompressTgz(const std::vector<CString>& rows);
};
