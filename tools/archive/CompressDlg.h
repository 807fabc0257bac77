// The compress dialog: packs the listed files and folders, folders with their
// whole tree, into a tar.gz archive through the engine (".tgz" or ".tar.gz")
// or a ZIP archive (any other extension). Names are stored below the rows'
// common parent folder. A failure or "&Finish" part-way abandons the
// unfinished archive: nothing half-written is left under the archive's name.
#pragma once

#include "ArchiveDlg.h"
#include "ArchiveNames.h"

class PlayerEngine;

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
    // A folder's tree, each entry stored below the folder's own name.
    bool AddFolder(CString folder, const CString& name);
    bool AddOne(LPCSTR path, const CString& name);
    void CompressTgz(const std::vector<CString>& rows);
    // The files and folders below a folder for a tar.gz archive.
    void ListFolder(CString folder, const CString& name, PlayerEngine* engine);
    // One entry for the tar.gz archive unless it is the archive's own file.
    void AddTgzEntry(PlayerEngine* engine, const CString& path, const CString& name, bool folder);

    CString m_strBase;  // the rows' common parent: stored names start below it
    ArchiveOwnFiles m_own;
};

// ".tgz" or ".tar.gz", in any case: written and read as tar.gz.
bool IsTarGzName(LPCSTR path);
