// The uncompress dialog: unpacks the listed archives into one folder, ZIP
// archives through the ZIP classes (opened read-only, so an archive on a CD
// or a read-only file unpacks) and tar.gz ones (".tgz", ".tar.gz") through
// the engine, with their folders. A damaged archive, or a row of neither
// kind, is reported and the others still unpack; the members that are left
// out (links, devices, names that would leave the folder, paths through a
// link or junction already in it, and ZIP entries that are encrypted, Zip64
// or of another compression method) are named. Files are made by the names
// the archive means, with the wide file calls. Before anything of an archive
// is written its declared size is weighed against the folder's free space,
// and the user is asked before files already there are replaced. The
// archives are unpacked on the dialog's worker, one after the other; a stop
// asked comes between two entries of a ZIP archive, and after a tar.gz one.
#pragma once

#include "ArchiveDlg.h"
#include "TarFormat.h"

#include <string>

class PlayerEngine;

class CUncompressDlg : public CArchiveDlg {
public:
    explicit CUncompressDlg(LPCSTR caption, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    // "&Uncompress".
    void OnOK() override;
    void BrowseForRow() override;

    // The rows exist and the folder is completed (made when missing).
    bool Check();

    int m_nUnpacked = 0;  // archives unpacked by the last run (the worker's until it ends)

protected:
    afx_msg void OnBrowse();
    void WorkEnded() override;
    // The rows one after the other, on the worker.
    void Uncompress(const std::vector<CString>& rows, PlayerEngine* engine);
    DECLARE_MESSAGE_MAP()

    // One file or folder an archive would make, by its path below the folder.
    struct UnpackEntry {
        std::wstring path;  // "\" between levels, made by the wide file calls
        std::wstring stored;  // as the archive names it
        ULONGLONG size;  // as the archive declares it
        bool folder;
        int index;  // the ZIP entry's number
        bool skip;  // left out: its path leads through a link
    };

    // The folder chosen, without a trailing backslash.
    CString Folder() const;
    bool ExtractZip(LPCSTR archive);
    bool ExtractTgz(LPCSTR archive, PlayerEngine* engine);
    // Before an archive is unpacked: entries whose path goes through a link
    // or junction of the folder are marked and (when given) added to the
    // refusals; an archive whose files the folder's volume cannot take (less
    // a reserve) is refused with a message; files of the folder the archive
    // would replace are named and the user asked. IDYES to replace them,
    // IDNO to keep them (or none there), IDCANCEL to leave the archive alone.
    int CheckPlan(LPCSTR archive, std::vector<UnpackEntry>& entries, TarRefusedList* refused);
    void ShowNoRoom(LPCSTR archive, ULONGLONG needed, ULONGLONG usable);
    void ReportRefused(LPCSTR archive, const TarRefusedList& refused);
};
