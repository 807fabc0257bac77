// The uncompress dialog: unpacks the listed archives into one folder, ZIP
// archives through the ZIP classes (opened read-only, so an archive on a CD
// or a read-only file unpacks) and tar.gz ones (".tgz", ".tar.gz") through
// the engine, with their folders. A damaged archive, or a row of neither
// kind, is reported and the others still unpack; the members of a tar.gz
// archive that are left out (links, devices, names that would leave the
// folder) are named.
#pragma once

#include "ArchiveDlg.h"
#include "TarFormat.h"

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

    int m_nUnpacked = 0;  // archives unpacked by the last run

protected:
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

    bool ExtractZip(LPCSTR archive);
    bool ExtractTgz(LPCSTR archive, PlayerEngine* engine);
    void ReportRefused(LPCSTR archive, const TarRefusedList& refused);
};
