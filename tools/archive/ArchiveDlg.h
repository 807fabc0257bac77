// What the compress and uncompress dialogs share on template 163: the list of
// paths with its button bar, the target combo with its history, the status
// line, the ZIP archive and the cancel flag that "&Finish" sets while the
// archive pumps messages between its reads and writes.
#pragma once

#include "KovaFx.h"

#include <vector>

#include "ZipArchive.h"
#include "combo/RecentEntryCombo.h"
#include "listbox/ListBoxEx.h"

class CArchiveDlg;

// The list's in-place edit hands its "..." button to the dialog.
class CArchivePathList : public CListBoxEx {
public:
    void OnBrowseButton(int nRow) override;
    CArchiveDlg* m_pOwner = nullptr;
};

class CArchiveDlg : public CDialog {
public:
    CArchiveDlg(LPCSTR caption, CWnd* pParent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "&Finish", Escape and the close box: the work stops before the next file.
    void OnCancel() override;

    // The "..." of the list's edit: chosen paths go into the edit in turn.
    virtual void BrowseForRow() = 0;

    // The rows as the list holds them now.
    std::vector<CString> Rows() const;
    // The status line.
    void ShowStatus(LPCSTR text);

    CString m_strTarget;
    CString m_strCaption;
    int m_nCancel = 0;
    CZipArchive m_zip;

    // A working name beside the user's files (the archive's, an unpacked
    // entry's) goes to the application's notes of working files while it is
    // there: the next start removes what an ended run left.
    static void NoteWorkingName(void* dialog, const std::wstring& path, bool taken);

protected:
    // The archive's progress callback: the dialog's messages are served.
    static bool KeepAnswering(void* dialog);
    // The stop-icon message of the tools: the texts as given.
    int ShowError(LPCSTR text);
    // The same for a text naming entries whose names the ANSI code page
    // cannot hold: the user reads the names the files have.
    int ShowError(const std::wstring& text);
    // A list a screen can show, one item a line after the text: the first
    // twenty, then how many more there are.
    static void AppendList(std::wstring& text, const std::vector<std::wstring>& items, size_t total = 0);
    static void AppendList(CString& text, const std::vector<CString>& items, size_t total = 0);
    // An error the ZIP classes raised: the archive has been abandoned already;
    // the report names the archive and what went wrong. The error is deleted.
    void ReportZipError(CException* error, LPCSTR archive);
    // Shows the paths the file dialog chose, one after the other, in the
    // list's edit.
    void PutChosenIntoEdit();
    // Every row names something that exists (a folder only when allowed),
    // else the row and "Error in getting file information!" are shown.
    bool CheckRows(bool allowFolders);
    void AddRowsFromJobs(bool archivesOnly);

    CArchivePathList m_list;
    CListBoxExButtonBar m_bar;
    CRecentEntryCombo m_target;
};
