// What the compress and uncompress dialogs share on template 163: the list of
// paths with its button bar, the target combo with its history, the status
// line, the ZIP archive, and the worker the long work runs on. The worker
// posts what it shows (the status line, the progress bar) to the dialog,
// which keeps answering throughout; what must be asked or shown on the
// window's thread (a message box, a question, the notes of working names) is
// handed over and waited for. "&Finish" asks the worker to stop and closes
// the dialog once it has.
#pragma once

#include "KovaFx.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "ZipArchive.h"
#include "combo/RecentEntryCombo.h"
#include "listbox/ListBoxEx.h"

class CArchiveDlg;
class CWinThread;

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
    // "&Finish", Escape and the close box: the worker is asked to stop before
    // the next chunk, and the dialog closes once it has.
    void OnCancel() override;

    // The "..." of the list's edit: chosen paths go into the edit in turn.
    virtual void BrowseForRow() = 0;

    // The rows as the list holds them now.
    std::vector<CString> Rows() const;
    // The status line; from the worker it is posted.
    void ShowStatus(LPCSTR text);
    // Whether a worker runs the long work now.
    bool Working() const { return m_worker != nullptr; }

    CString m_strTarget;
    CString m_strCaption;
    int m_nCancel = 0;
    CZipArchive m_zip;

    // A working name beside the user's files (the archive's, an unpacked
    // entry's) goes to the application's notes of working files while it is
    // there: the next start removes what an ended run left.
    static void NoteWorkingName(void* dialog, const std::wstring& path, bool taken);

protected:
    // The long work on a worker thread; WorkEnded runs on the window's thread
    // once it is over. False when no thread could be started.
    bool StartWork(std::function<void()> work);
    virtual void WorkEnded() {}
    // True once "&Finish" asked the work to stop: the worker looks between
    // its steps.
    bool StopAsked() const { return m_stop.load(); }
    // Runs the call on the window's thread, the worker waiting for its end.
    void OnWindowThread(const std::function<void()>& call);
    // The progress bar, from either thread; a range of 0 hides it.
    void ShowProgress(int pos, int range);
    // The archive's progress callback: the worker goes on until a stop is asked.
    static bool KeepGoing(void* dialog);
    // The stop-icon message of the tools: the texts as given.
    int ShowError(LPCSTR text);
    // The same for a text naming entries whose names the ANSI code page
    // cannot hold: the user reads the names the files have.
    int ShowError(const std::wstring& text);
    // A message box on the window's thread, from either thread; IDCANCEL
    // when the dialog is closing and nobody can answer.
    int Ask(LPCSTR text, UINT type);
    int Ask(const std::wstring& text, UINT type);
    // A list a screen can show, one item a line after the text: the first
    // twenty, then how many more there are.
    static void AppendList(std::wstring& text, const std::vector<std::wstring>& items, size_t total = 0);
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

    afx_msg void OnDestroy();
    afx_msg LRESULT OnWorkerCall(WPARAM, LPARAM call);
    afx_msg LRESULT OnWorkerShown(WPARAM, LPARAM);
    afx_msg LRESULT OnWorkerEnded(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    static UINT RunWork(LPVOID dialog);
    bool OnWorker() const { return m_worker && ::GetCurrentThreadId() == m_workerId; }
    // Waits for the worker's end, serving what it sends meanwhile.
    void JoinWorker();
    // What the worker last showed, taken by the dialog when the post comes.
    struct Shown {
        bool statusNew = false;
        CString status;
        bool progressNew = false;
        int pos = 0;
        int range = 0;
    };
    // Shown now on the window's thread, posted from the worker.
    void Show();
    void ApplyShown();
    std::mutex m_shownLock;
    Shown m_shown;
    bool m_shownPosted = false;
    int m_barPos = -1;  // what the bar was last told
    int m_barRange = -1;

    std::function<void()> m_work;
    CWinThread* m_worker = nullptr;
    DWORD m_workerId = 0;
    std::atomic<bool> m_stop{false};
    bool m_closeWhenEnded = false;
    bool m_closing = false;
};
