// CShellFileListCtrl: the file list of the explorer window. It shows the
// items of one shell folder in four columns (name, size, type, date) with the
// system's icons and overlays, optionally only the files that match a
// pattern, optionally over a tiled bitmap, and a directory watcher keeps it
// current. Its code is split by concern (ShellFileListCtrl.cpp names the
// files): filling, pattern, display, sorting, columns, background, the
// user's actions and the watcher.
#pragma once

#include "KovaFx.h"
#include "list/UIODListCtrl.h"
#include "shell/PidlManager.h"
#include "shell/ShellDropHelper.h"
#include "shell/ShellItemGuard.h"
#include "shell/WatcherThread.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Private messages of the list and its watcher.
enum : UINT {
    WM_SHELLLIST_OPENFOLDER = 0x83ED,     // to the folder tree: lParam a folder path
    WM_SHELLLIST_SELECTFOLDER = 0x83EF,   // to the folder tree: wParam an item-ID list (the tree frees it)
    WM_SHELLLIST_FOLDERCHANGED = 0x9389,  // watcher -> list (posted)
    WM_SHELLLIST_GETWATCHPATH = 0x938A,   // wParam a 260-byte buffer for the folder's path
    WM_SHELLLIST_FITNAME = 0x938B,        // posted to itself: a name shown is wider than its column
};
// Update hints of 0x83E9.
enum { UI_HINT_FOLDERSELECTED = 1001, UI_HINT_SHOWHTML = 1002 };
// The status-bar pane that shows the selected file.
enum { UI_STATUS_FILEPANE = 57633 };
// FileOperation's operations.
enum { UI_FILEOP_CUT = 2, UI_FILEOP_COPY = 3, UI_FILEOP_PASTE = 6, UI_FILEOP_COPYTO = 7, UI_FILEOP_MOVETO = 8 };

// The first three fields of the folder tree's item record: what the list
// needs of a folder to show it.
struct ShellFolderRecord {
    IShellFolder* pParentFolder;  // null for a root
    LPITEMIDLIST pidlRel;
    LPITEMIDLIST pidlAbs;
};

// Texts and icon of one item, looked up when it is first drawn.
struct ShellItemDisplayCache {
    std::vector<CString> texts;  // one per column
    std::vector<char> known;     // whether the column's text is there
    LPITEMIDLIST pidlAbs = nullptr;
    int nIcon = -1;
    // The name as the folder gives it, wide: what the row shows. Asked only
    // of names the ANSI text cannot be trusted to hold.
    std::wstring wideName;
    bool wideNameKnown = false;

    // The column's text when it is there.
    bool Get(int col, CString& text) const;
    void Set(int col, const CString& text);
};

// What the list shares with its watcher thread, co-owned: a watcher the list
// abandoned (stuck on a drive that does not answer) may outlive the list.
struct ShellListWatchState {
    ShellListWatchState() { ::InitializeCriticalSection(&lock); }
    ~ShellListWatchState() { ::DeleteCriticalSection(&lock); }
    ShellListWatchState(const ShellListWatchState&) = delete;
    ShellListWatchState& operator=(const ShellListWatchState&) = delete;

    CRITICAL_SECTION lock;  // over the path and the generation
    std::string path;       // the folder to watch (empty: none)
    LONG nGeneration = 0;   // counts the fills
    std::atomic<LONG> nWatching{-1};  // the fill whose folder the watcher watches
    // 1; 0 while the list refreshes or deletes itself: the change that
    // follows is its own, and is swallowed.
    std::atomic<bool> bNotifyOnChange{true};
    // When the watcher may post the next refresh.
    CRefreshPacer pacer;
};
struct ShellListWatcherRun;

// One listed item (shell allocator, 20 bytes in the 32-bit build).
struct ShellListItem {
    IShellFolder* pFolder;  // the listed folder, one reference
    LPITEMIDLIST pidlRel;   // the item's own ID
    LPITEMIDLIST pidlAbs;   // the listed folder's list and the item; null until asked (AbsoluteList)
    ULONG ulAttribs;
    ShellItemDisplayCache* pCache;
};

// One of Find's matches as its row shows it: the file's path as the file
// system spells it (a name the ANSI code page cannot hold is a file all the
// same), its icon, size, type and time written.
struct ShellFoundFile {
    std::wstring path;
    int nIcon = -1;
    CString type;
    ULONGLONG ullBytes = 0;
    FILETIME ftWritten = {};
};

// The row of a match: its texts, and the path and facts it was found with,
// which it is ordered by and acted on through.
class CShellResultData : public CUIStrListCtrlData {
    DECLARE_DYNAMIC(CShellResultData)
public:
    explicit CShellResultData(int nColumns) : CUIStrListCtrlData(nColumns) {}
    std::wstring m_path;
    ULONGLONG m_ullBytes = 0;
    FILETIME m_ftWritten = {};
};

class CShellFileListCtrl : public CUIODListCtrl {
    DECLARE_DYNCREATE(CShellFileListCtrl)
public:
    CShellFileListCtrl();
    ~CShellFileListCtrl() override;

    // Overrides of the list
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void AdjustCreateStyle(DWORD& dwStyle) override;
    void Initialize() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    PFNLVCOMPARE GetCompareFunc() const override;
    void Sort() override;
    // The order of two records in a column through their folder's
    // CompareIDs, negated for descending: what the list sorts by.
    static int CompareRecords(const ShellListItem* a, const ShellListItem* b, int nColumn, BOOL bAscending);
    // Whether every file of the extension (".MP3") shows one icon, so that
    // the icon can be asked once a type.
    static bool TypeSharesItsIcon(const std::string& extension);
    BOOL OnGetDispInfo(NMLVDISPINFOA* pDispInfo) override;
    void Refresh() override;
    void OnDeleteAllItems() override { FreeItems(); }
    // One line high: the small icon beside its name (rows drawn over a skin
    // are owner-drawn, and the base's row holds three icons' height).
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void PreSubclassWindow() override;
    void NotImplemented(LPCSTR pszWhat) override;
    // Actions (ShellFileListActions.cpp)
    BOOL OnDblClick(NMHDR*) override;
    BOOL OnReturn(NMHDR*) override;
    BOOL OnSelChanged(int nItem, LRESULT* pResult) override;
    BOOL OnRename(int nItem, int nCol, const CString& text) override;
    void ShowContextMenu(int nItem, int nCol, CPoint ptScreen) override;
    LRESULT OnDrop(CDD_OleDropTargetInfo* pInfo) override;
    LRESULT OnDragOver(CDD_OleDropTargetInfo* pInfo) override;
    LRESULT OnDragEnter(CDD_OleDropTargetInfo* pInfo) override;
    LRESULT OnDragLeave(CDD_OleDropTargetInfo* pInfo) override;
    DROPEFFECT OnBeginDrag(const int* pItems, COleDataSource* pDataSource) override;

    // Own operations
    virtual void ShowShellContextMenu(CPoint ptScreen);
    virtual BOOL ExecuteItem(int nItem, LPCSTR pszVerb);
    virtual void EnableWatcher(BOOL bOn);
    virtual BOOL SetFolderFromItem(const ShellFolderRecord* pRecord);
    virtual BOOL SetFolderFromPath(LPCSTR pszPath, BOOL bCallbackMode);
    virtual BOOL SetFolder(const ShellFolderRecord* pRecord, IShellFolder* pFolder, BOOL bCallbackMode);
    virtual void BeginFill();
    virtual void EndFill();
    virtual int StopWatcher();
    virtual BOOL FillWithWaitCursor();
    virtual void AutoSizeColumns();
    virtual void StripExtension(CString& text);
    virtual void SetupColumns();
    virtual CString GetHeadingString();
    virtual BOOL SetSystemImageLists();
    // The system's image lists, once: from the first fill on.
    void UseSystemImages();
    virtual BOOL Fill(const ShellFolderRecord* pRecord, BOOL bCallbackMode);
    virtual BOOL LoadShellSettings() { return m_settings.Load(); }
    virtual BOOL IncludeItem(IShellFolder* pFolder, LPCITEMIDLIST pidl, ULONG ulAttribs);
    bool IsWorkingFile(IShellFolder* pFolder, LPCITEMIDLIST pidl);
    virtual BOOL GetCustomColumnText(int nCol, LPCITEMIDLIST pidlAbs, ShellListItem* pItem, CString& text)
    {
        return FALSE;
    }
    virtual BOOL GetColumnText(int nCol, ShellListItem* pItem, CString& text);
    virtual void GetSizeAndDate(LPCITEMIDLIST pidlAbs, CString& size, CString& date);
    // The same of a path: empty for a drive root or a path that is not there.
    void SizeAndDateOfPath(const std::wstring& path, CString& size, CString& date);
    // The size, times and attributes of a file or folder; FALSE for a drive
    // root or a path that is not there. Read by the wide path: a name the
    // ANSI code page cannot hold is a file all the same.
    static BOOL ReadFileFacts(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& facts);
    static BOOL ReadFileFacts(const CString& path, WIN32_FILE_ATTRIBUTE_DATA& facts);
    // The size column's text of them: empty for a folder.
    CString SizeText(const WIN32_FILE_ATTRIBUTE_DATA& facts);
    virtual void StartWatcher();
    virtual void ReleaseFolder();
    virtual void ReleaseInterface(IUnknown* p)
    {
        if (p)
            p->Release();
    }
    virtual BOOL HasDetailsProvider() const { return m_details.IsValid(); }
    // The next pattern of a list separated by ';' or ',' into out (at most
    // 259 characters); the rest of the list, or null at its end.
    virtual LPCSTR NextPattern(LPCSTR pszList, CString& out);

    BOOL SetEnumFlags(DWORD dwFlags)
    {
        m_dwEnumFlags = dwFlags;
        return TRUE;
    }
    DWORD GetEnumFlags() const { return m_dwEnumFlags; }
    // The item's file-system path (-1: the first selected item); an item
    // without a record gives its text; empty when there is no such item, and
    // for an item whose path the ANSI code page cannot hold (GetItemWidePath
    // has it): a path with a replaced character names other files.
    CString GetItemPath(int nItem);
    // The same, wide: the path as the file system spells it.
    std::wstring GetItemWidePath(int nItem);
    // The text of a cell as the row shows it, wide (the name column: the
    // item's own name, whatever the ANSI code page holds).
    std::wstring GetItemTextWide(int nItem, int nCol);
    void UpdateColumnTitles();
    // Sizes the name column to the widest name it shows (a search's full
    // paths too), within the pane; in the details view only. The column
    // grows later for wider names as they are first shown.
    void FitNameColumn();
    // The name column fitted, and the size, type and date columns grown to
    // their title and to the texts of the rows in view (a date column to any
    // date, whose text is as wide as the next), within the pane.
    void FitColumns();
    // The size column's text of a file of that many bytes, for a folder's
    // rows and Find's alike: kilobytes rounded up (1 at least), digits
    // grouped, " KB".
    CString FormatFileSize(ULONGLONG ullBytes);

    // Find's results: the list shows rows of files from anywhere that the
    // caller adds (AddItem and SetItemText, the full path in column 0)
    // instead of its folder's items. The folder is kept: F5 and the Refresh
    // command (LeaveResults) show it again, as does any folder shown next.
    // Takes the rows away from the last until none is left (TRUE) or ms
    // have passed (FALSE): the caller looks at the message queue between.
    BOOL EmptyRowsFor(DWORD ms);
    void ShowResults();
    BOOL IsShowingResults() const { return m_bResults; }
    // Adds the matches' rows, each where the list's order puts it, in one
    // paint: a row added and drawn at a time cost a millisecond, and a
    // sort of all of them at the search's end held the window.
    void AddResults(const std::vector<ShellFoundFile>& files);
    // The order of two matches' rows in a column, negated for descending;
    // equal values go by their paths.
    static int CompareResults(const CShellResultData* a, const CShellResultData* b, int nColumn, BOOL bAscending);
    // Back from the results to a folder: the one the folder tree selects
    // for it (so that the tree and the address box follow), else the kept one.
    void LeaveResults();
    int SetBackgroundBitmap(HBITMAP hBitmap);
    void ReapplySmallImageList();
    // 0 done, -1 not done.
    virtual int FileOperation(LPCSTR pszTarget, int nOperation);
    // Copy to or Move to (UI_FILEOP_COPYTO, UI_FILEOP_MOVETO) of the frame's
    // selection into a folder named wide; 0 done, -1 not done.
    int TransferSelectionTo(const std::wstring& target, int nOperation);
    // Whether every selected item lets the shell do the action (one of
    // SFGAO_CANDELETE, SFGAO_CANRENAME, SFGAO_CANMOVE, SFGAO_CANCOPY) and
    // none is a drive's root or a namespace root; FALSE without a selection.
    // pRefused receives the first item that does not. Asks nothing of the
    // user: the menus' enabling uses it, and each action checks again.
    BOOL SelectionAllows(ULONG ulCapability, std::wstring* pRefused = nullptr);
    // Whether the list shows a folder of the file system, which paste and
    // New folder can write into: not a folder without a path (the computer,
    // the desktop's namespace) and not a search's results.
    BOOL HasFileSystemFolder();
    // That folder's path as the file system spells it; empty when the list
    // shows none (paste goes there, whatever the ANSI code page holds).
    std::wstring GetFolderWidePath();
    void CollectPatternMatches();
    ShellListItem* GetShellItem(int nItem) const;
    // The row's match, null for a row that is not one.
    CShellResultData* GetResult(int nItem) const;
    // The record's file-system path; empty for an item that has none, or
    // one the ANSI code page cannot hold.
    CString ItemFileSystemPath(ShellListItem* pItem);
    // The same, wide.
    std::wstring ItemWidePath(ShellListItem* pItem);
    // The record's absolute item-ID list (the listed folder's and the item's).
    LPCITEMIDLIST AbsoluteList(ShellListItem* pItem);
    IShellFolder* GetFolder() const { return m_pFolder; }
    // The folder that holds the listed one, where drops on the list go (the
    // desktop cannot name a folder deeper down); null for a root.
    IShellFolder* ParentFolder();
    LPCITEMIDLIST GetFolderPidl() const { return m_pidlAbs; }
    BOOL IsWatching() const { return m_nWatchers != 0; }
    BOOL GetNotifyOnChange() const { return m_bNotifyOnChange.load(); }
    // Whether the watcher watches the folder of the last fill already (a
    // change before that is in the fill or lost).
    BOOL IsWatcherArmed() const { return m_watch->nWatching == m_watch->nGeneration && m_nWatchers != 0; }
    // How long stopping the watcher waits before it abandons the thread.
    void SetWatcherStopWait(DWORD dwMs) { m_dwStopWait = dwMs; }

    CString m_strPattern;    // ';' or ',' separated; empty, "*.*" or "*": everything
    CShellSettings m_settings;

protected:
    void FreeItems();
    // Whether the sort column's order comes from the items' own values
    // (size, type, date in a folder of the file system) rather than the
    // folder's compare.
    BOOL SortsByOwnValues() const;
    // The same for rows that ask for their texts: the sort column's.
    BOOL SortsByOwnValuesWhenRowsAsk() const;
    // Whether a row holds its texts (an immediate fill's row, a search
    // result) rather than asking for them through its record.
    static BOOL RowHoldsTexts(const CUIListCtrlData* pData);
    // Whether any row asks for its texts: what the sort and the column
    // sizing go by, read from the rows, not from how the last fill ran.
    BOOL RowsAskForTexts() const;
    // The display data of a record's row (texts, icon, state) as the list
    // asks for it.
    void DisplayRecord(ShellListItem* rec, LVITEMA& item);
    // The folder's details of the record in a column, as text; FALSE when
    // the folder gives none.
    BOOL DetailsText(ShellListItem* rec, int nCol, CString& text);
    // The text upper-cased: how names and patterns are compared.
    static std::string UpperKey(LPCSTR text);
    // The text in wide characters, upper-cased: how extensions are compared.
    static std::wstring UpperWide(LPCSTR text);
    // Whether a file name, as the shell gives it, matches the pattern list.
    bool MatchesPattern(LPCWSTR pszName) const;
    // Whether an upper-cased name matches one upper-cased pattern of '*' and '?'.
    static bool MatchesWildcards(LPCSTR pszName, LPCSTR pszPattern);
    // The folder's own column titles where they differ from a file folder's
    // (the computer lists type, total and free space), else the list's.
    void ApplyColumnTitles();
    // Counts an item the fill added (null: one it could not add, which
    // leaves the rows to be sorted).
    void NoteFilledItem(const ShellListItem* pItem);
    // Whether the records, in the order the fill made them (the rows'), are
    // in the list's order: the end of the fill then has nothing to sort.
    bool RecordsInOrder() const;
    ShellItemDisplayCache* CacheOf(ShellListItem* pItem);
    // The upper-cased extension (".MP3") of a file of the file system, and
    // its file name; empty for a folder, a link or a name without one.
    std::string FileTypeOf(ShellListItem* rec, CString& file);
    // The system image index of the record's icon, shared by the files of a
    // type that gives each the same icon.
    int IconOf(ShellListItem* rec, ShellItemDisplayCache* cache);
    // The record's name as the shell shows it (SHGDN_NORMAL).
    CString ShownName(ShellListItem* rec);
    // The same, wide: from the ANSI name when that is plain ASCII, else asked
    // of the folder once.
    const std::wstring& ShownNameWide(ShellListItem* rec);
    // The list's text requests in wide characters (the list notifies in
    // them, so a name beyond the ANSI code page reaches the screen whole),
    // answered through the ANSI ones for every text but the names.
    BOOL OnGetDispInfoWide(NMLVDISPINFOW* pDispInfo);
    BOOL OnEndLabelEditWide(NMLVDISPINFOW* pDispInfo, LRESULT* pResult);
    // The item's name in its folder as the file system spells it (a row
    // without a record: its text).
    CString ItemName(int nItem);
    // A name is first shown: the name column grows when it is wider.
    void NoteShownName(const CString& name);
    int TextWidth(const CString& text);
    // The width of the widest of the matches' paths, as the rows show them.
    int WidestPath(const std::vector<ShellFoundFile>& files);
    // The name column's width for a name this wide, within the pane.
    int NameColumnWidth(int nTextWidth);
    // After a copy or move (failed: the shell said so): a copy that
    // replaces a file of the user's takes its name when whole; the file it
    // left cut short goes, and the user is told which. True when every
    // item is where it was to go.
    bool FinishTransfer(const ShellTransfer& transfer, BOOL bMove, bool failed);
    // The rows of those whose file or folder is no longer on disk go.
    void DeleteRowsGoneFromDisk(const std::vector<int>& rows);
    BOOL ItemAllows(int nItem, ULONG ulCapability);
    // The folder record a selection in the folder tree announces: hint
    // 1001's object is a CRefresh whose value is the tree item's record.
    virtual const ShellFolderRecord* RecordOfSelection(LPARAM lParam);
    // What the watcher reads: the folder to watch (empty: none).
    void PublishWatchPath();
    static UINT WatcherProc(LPVOID pParam);

    // A new record for the fill, zeroed; null when memory runs out. The
    // list's records all go together (FreeItems).
    ShellListItem* NewRecord();
    // Where the next new record goes, and the rows of the records from one
    // such place on (a fill's), added in their order.
    struct RecordMark {
        size_t block;
        size_t index;
    };
    RecordMark MarkRecords() const;
    void AddRows(RecordMark from, BOOL bCallbackMode);
    // Hands each record from the mark on to fn, in order, while fn answers true.
    template <class Fn>
    void ForEachRecord(RecordMark from, Fn fn) const
    {
        for (size_t block = from.block; block < m_recordBlocks.size(); block++) {
            const size_t used = block + 1 == m_recordBlocks.size() ? m_recordsInLastBlock : kRecordsPerBlock;
            for (size_t i = block == from.block ? from.index : 0; i < used; i++)
                if (!fn(&m_recordBlocks[block][i]))
                    return;
        }
    }

    // The records, in blocks filled in order (all full but the last): one
    // allocation a row was a tenth of what a 10,000-file fill adds to reading
    // the folder.
    static constexpr size_t kRecordsPerBlock = 256;
    std::vector<std::unique_ptr<ShellListItem[]>> m_recordBlocks;
    size_t m_recordsInLastBlock = 0;
    // What the shell showed of the first file of each upper-cased extension
    // (".MP3") the fill's rows have shown: its icon, or kEachFile for a type
    // whose files each have their own; whether its name shows the extension.
    // A fill starts them over (FreeItems): a type registered meanwhile counts then.
    enum { kUnknown = -1, kEachFile = -2, kShowsExtension = 0, kHidesExtension = 1 };
    struct TypeFacts {
        int nIcon = kUnknown;
        int nNaming = kUnknown;
    };
    std::unordered_map<std::string, TypeFacts> m_types;
    // The type column's text of each extension as its files spell it
    // (".mp3"): the folder's details name a type of no registration after
    // the extension as written. Started over with m_types.
    std::unordered_map<std::string, CString> m_typeNames;
    // Whether the folder has a desktop.ini, which can name its files one by one.
    bool m_bLocalizedNames = false;
    CPidlManager m_pidls;
    IShellFolder* m_pParentFolder = nullptr;
    // Shown by its path: the folder that holds it is still to be bound.
    bool m_bBindParent = false;
    LPITEMIDLIST m_pidlRel = nullptr;
    LPITEMIDLIST m_pidlAbs = nullptr;
    IShellFolder* m_pFolder = nullptr;
    LPITEMIDLIST m_pidlInternet = nullptr;
    IMalloc* m_pMalloc = nullptr;
    std::shared_ptr<ShellListWatcherRun> m_watcher;
    DWORD m_dwStopWait = kWatcherStopWait;
    CShellDropHelper m_dropHelper;
    CInterfaceHolder m_details;
    CString m_strFallbackHeading = "N S T D";
    // The item a refresh selects instead of the selection it found (the
    // new name of a renamed item), by its name in the folder.
    CString m_strSelectAfterRefresh;
    // The pattern list, upper-cased: the extensions of its "*.ext" patterns
    // (wide, as the shell gives names) and its other patterns whole.
    std::unordered_set<std::wstring> m_matchExtensions;
    std::vector<std::string> m_matchPatterns;
    std::wstring m_matchFolder;  // upper-cased, with its '\\'; empty: no file-system folder
    // Kova's working files in the folder (KovaTempNamesIn), as the shell
    // names them: never shown, a save's half-made file is nobody's row.
    std::unordered_set<std::wstring> m_workingNames;
    int m_nWatchers = 0;
    // How fills of the kept folder add their rows (SetFolder's choice):
    // asking for their texts (TRUE) or holding them. Nothing else reads it:
    // the rows themselves tell how they show and sort.
    BOOL m_bCallbackMode = TRUE;
    std::shared_ptr<ShellListWatchState> m_watch = std::make_shared<ShellListWatchState>();
    std::atomic<bool>& m_bNotifyOnChange = m_watch->bNotifyOnChange;
    BOOL m_bFilling = FALSE;
    BOOL m_bResults = FALSE;  // Find's results are shown, not the folder's items
    // Whether the fill's rows may be in the list's order already: false once
    // a row could not be added or holds its texts; RecordsInOrder decides
    // the rest at the end. File systems mostly enumerate by name.
    bool m_bFilledInOrder = false;
    int m_nFilledItems = 0;  // the rows the fill added, in order or not
    // The kept folder's file-system path, asked once a folder (SetFolder):
    // the shell's answer was a third of a millisecond under Wine, and a fill
    // asked it four times. Empty for a folder of no path.
    CString m_strFolderPath;
    // The same as the file system spells it: the ANSI path of a folder
    // beyond the code page holds "?", a wildcard no file call takes.
    std::wstring m_folderWidePath;
    bool IsFileSystemFolder() const { return !m_strFolderPath.IsEmpty(); }
    int m_nWidestName = 0;             // the widest name shown since the name column was fitted
    int m_nWidestResult = 0;           // the widest path of the matches listed
    BOOL m_bFitPosted = FALSE;
    BOOL m_bInitialized = FALSE;
    bool m_bSystemImages = false;
    CPalette m_palette;
    CBitmap m_bitmap;
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;
    DWORD m_dwEnumFlags = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnUpdateHint(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPropertiesMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFolderChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetWatchPath(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFitName(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRefreshKey(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
};
