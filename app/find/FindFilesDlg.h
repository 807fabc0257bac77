// CFindFilesDlg: "Find" (dialog 159). Searches a folder, and on request its
// subfolders, for files by name patterns, size, modification date and, for
// media files, tag texts, and lists every match in the main frame's file
// list. The search runs inside the "&Search" button's handler on the main
// thread and serves the waiting messages between folders and, inside a
// folder, every few hundredths of a second, so "&Stop", "&Exit" and a click
// in the dialog reach it while it runs, even inside a folder of many
// thousand files. The matches go into the list a few dozen together, as they
// are found, so that adding their rows counts in the time between two looks.
// Folders and files are walked by their names as the file system spells
// them: a name the ANSI code page cannot hold is listed and acted on as
// itself.
#pragma once

#include "KovaFx.h"
#include "combo/RecentEntryCombo.h"
#include "shelllist/ShellFileListCtrl.h"

#include <map>
#include <string>
#include <vector>

class CMainFrame;

class CFindFilesDlg : public CDialog {
public:
    explicit CFindFilesDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;

    // Inputs, and the state the caller keeps for the next run.
    // The folder searched, as the file system spells it.
    std::wstring m_folderWide;
    CString m_strTitle;
    int m_bSubdirs = 1;
    int m_bMediaOnly = 1;
    int m_bNoneFrom = 1;  // 1038 shows no date
    int m_bNoneTo = 1;    // 1039 shows no date
    CTime m_from;
    CTime m_to;

    // What a search ran with and found.
    int m_bSearching = 0;
    int m_bStopRequest = 0;
    int m_bFirstMatch = 0;
    // While the earlier rows go, before this search has begun.
    int m_bEmptying = 0;
    int m_nCount = 0;

    CRecentEntryCombo m_folder, m_name, m_title, m_artist, m_comment, m_size;
    CComboBox m_sizeOp, m_year, m_genre;
    CDateTimeCtrl m_fromPicker, m_toPicker;
    CProgressCtrl m_progress;
    CAnimateCtrl m_animation;

protected:
    // False stops the search at every level.
    BOOL SearchFolder(const std::wstring& folder, LPCSTR patterns);
    // False when the search stops: the queue, served before a new type's
    // questions to the shell, asked it to.
    BOOL MatchFile(const std::wstring& path, const WIN32_FIND_DATAW& found);
    // The matches found and not listed yet go into the list.
    void ListMatches();
    std::vector<ShellFoundFile> m_matches;
    // Whether the search stops before this waiting message is served: it was
    // asked to, the dialog has gone, or a click in the dialog (not on
    // "&Search") comes.
    bool StopsBefore(const MSG& msg);
    // The messages waiting now (a bounded number) handled one by one;
    // false when one of them stops the search.
    BOOL ServeWaitingMessages();
    // The earlier rows taken away in parts, the queue served between; false
    // when the program quits or the dialog has gone meanwhile.
    BOOL EmptyEarlierRows();
    void EndSearch();
    void ShowAddress(LPCSTR text);
    CShellFileListCtrl* ResultList();

    // The icon and the type name a match's row shows, by its extension: the
    // shell's answers for them cost a tenth of a second for four matches,
    // and thousands of matches share a few types. Files whose icon is their
    // own (programs, links, icons: the list's rule) are asked one by one.
    struct RowLook {
        int icon;  // -1 until asked
        CString type;
        bool sharedIcon;
    };
    RowLook LookOf(const std::wstring& path);
    std::map<std::string, RowLook> m_looks;
    // What the status bar says of the matches.
    void ShowMatchesStatus();
    ULONGLONG m_ullMatchedBytes = 0;
    // When the search last served the waiting messages.
    DWORD m_lastLook = 0;

    // The criteria, read once a search.
    CString m_strName, m_strTitleText, m_strArtist, m_strComment, m_strGenre;
    UINT m_nSizeKb = 0;
    int m_nSizeOp = 0;  // 0 none, 1 ">=", 2 "=", 3 "<="
    int m_nYear = 0;
    BOOL m_bHasFrom = FALSE, m_bHasTo = FALSE;
    ULONGLONG m_fromTime = 0, m_toTime = 0;  // local file times bounding whole days

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnSearch();
    afx_msg void OnBrowse();
};
