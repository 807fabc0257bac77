// The compress dialog: packs the listed files and folders, folders with their
// whole tree, into a tar.gz archive through the engine (".tgz" or ".tar.gz")
// or a ZIP archive (any other extension). Names are stored below the rows'
// common parent folder. The packing runs on the dialog's worker. A failure or
// "&Finish" part-way abandons the unfinished archive: nothing half-written is
// left under the archive's name, and an earlier archive of that name stays.
#pragma once

#include "ArchiveDlg.h"
#include "ArchiveNames.h"

#include <functional>
#include <string>
#include <vector>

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
    int m_nFiles = 0;  // files of the folder being added so far (the worker's)

protected:
    afx_msg void OnBrowse();
    void WorkEnded() override;
    DECLARE_MESSAGE_MAP()

    // On the worker. False when the work stopped: a stop was asked, or a file
    // could not be added (then it was reported and the archive abandoned).
    bool CompressZip(const std::vector<CString>& rows);
    bool AddOne(const std::wstring& path, const std::wstring& name);
    void CompressTgz(const std::vector<CString>& rows, PlayerEngine* engine);
    // One entry for the tar.gz archive unless it is the archive's own file;
    // the path and the stored name ("\" between levels) as the files have them.
    void AddTgzEntry(PlayerEngine* engine, const std::wstring& path, std::wstring name, bool folder);

    // The walk of a folder's tree for either kind of archive: each file, then
    // each subfolder (its entry, then its tree; a link to a folder is not
    // followed), stored below the folder's own name. visit(path, stored name,
    // is a folder) answers false to stop the walk, which then answers false;
    // so does a stop asked. A folder that cannot be listed goes to m_unlisted.
    // The walk lists with the wide calls: names beyond the ANSI code page
    // reach the visit as they are.
    using EntryVisit = std::function<bool(const std::wstring&, const std::wstring&, bool)>;
    bool WalkFolder(std::wstring folder, const std::wstring& name, const EntryVisit& visit);
    // Names the folders the walk could not list, in place of "Compressed Ok.";
    // false when there were none.
    bool ReportUnlisted();

    CString m_strBase;  // the rows' common parent: stored names start below it
    ArchiveOwnFiles m_own;
    std::vector<std::wstring> m_unlisted;  // folders whose contents are not in the archive
};
