/*
 * Runs one long archive job on a worker thread while the window's thread goes on handling
 * messages. StartWork stores the job and starts the thread; RunWork performs it and posts its end,
 * upon which the window's thread joins the worker, applies what is still to be shown and calls
 * WorkEnded. Status and progress travel through m_shown under m_shownLock, while calls that need
 * the window's thread are sent and block the worker until they return. Stopping is cooperative:
 * OnCancel and OnDestroy raise m_stop, and the job has to look at StopAsked.
 */
#include "ArchiveDlg.h"

#include <algorithm>

#include "CodePages.h"
#include "app/UIApp.h"
#include "app/WinThread.h"
#include "hub/AppServices.h"
#include "MessageWait.h"
#include "ToolsResource.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"

namespace {

// The worker's messages to its dialog: a call sent to run on the window's
// thread, what it shows now (posted once until taken), and its end.
const UINT kMsgWorkerCall = WM_APP + 0x163;
const UINT kMsgWorkerShown = WM_APP + 0x164;
const UINT kMsgWorkerEnded = WM_APP + 0x165;

}  // namespace

BEGIN_MESSAGE_MAP(CArchiveDlg, CDialog)
    ON_WM_DESTROY()
    ON_MESSAGE(kMsgWorkerCall, OnWorkerCall)
    ON_MESSAGE(kMsgWorkerShown, OnWorkerShown)
    ON_MESSAGE(kMsgWorkerEnded, OnWorkerEnded)
END_MESSAGE_MAP()

void CArchivePathList::OnBrowseButton(int)
{
    if (m_pOwner)
        m_pOwner->BrowseForRow();
}

CArchiveDlg::CArchiveDlg(LPCSTR caption, CWnd* pParent) : CDialog(IDD_ARCHIVE, pParent), m_strCaption(caption)
{
    m_list.m_pOwner = this;
    m_zip.SetProgressCallback(KeepGoing, this);
    m_zip.SetWorkingNameCallback(NoteWorkingName, this);
}

void CArchiveDlg::NoteWorkingName(void* dialog, const std::wstring& path, bool taken)
{
    // The notes are the application's, kept on the window's thread; they are
    // kept wide: a working name in a folder beyond the ANSI code page is
    // noted as it is.
    auto note = [&] {
        CUIApp* app = UIGetApp();
        if (!app)
            return;
        if (taken)
            app->NoteWorkingFile(path.c_str());
        else
            app->ForgetWorkingFile(path.c_str());
    };
    // Without a dialog there is no window to hand the note to, so it runs on the calling thread.
    if (dialog)
        static_cast<CArchiveDlg*>(dialog)->OnWindowThread(note);
    else
        note();
}

bool CArchiveDlg::KeepGoing(void* dialog)
{
    // The pointer is used unchecked: unlike NoteWorkingName, this callback needs a dialog.
    return !static_cast<CArchiveDlg*>(dialog)->StopAsked();
}

bool CArchiveDlg::StartWork(std::function<void()> work)
{
    // One job at a time: m_work and the stop flag belong to the running worker until JoinWorker
    // has cleared it.
    if (m_worker)
        return false;
    m_stop = false;
    m_closeWhenEnded = false;
    {
        std::lock_guard<std::mutex> hold(m_shownLock);
        // No real position or range is -1, so the first ShowProgress of the new job always gets
        // past the comparison there.
        m_barPos = m_barRange = -1;
    }
    m_work = std::move(work);
    // Started suspended so that auto-delete is off and m_worker and m_workerId are set before the
    // job's first step. OnWorker compares against them without a lock; they change only while no
    // worker runs.
    CWinThread* thread = AfxBeginThread(RunWork, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread) {
        m_work = nullptr;
        return false;
    }
    // Kept until the dialog has waited for its end.
    thread->m_bAutoDelete = FALSE;
    m_worker = thread;
    m_workerId = thread->m_nThreadID;
    thread->ResumeThread();
    return true;
}

UINT CArchiveDlg::RunWork(LPVOID param)
{
    auto* dialog = static_cast<CArchiveDlg*>(param);
    dialog->m_work();
    // The dialog lives until it has waited for this thread.
    ::PostMessageA(dialog->m_hWnd, kMsgWorkerEnded, 0, 0);
    return 0;
}

// Called on the window's thread. A worker inside OnWindowThread cannot end until this thread has
// run its call, so a wait that served nothing would leave both threads waiting for each other.
void CArchiveDlg::JoinWorker()
{
    if (!m_worker)
        return;
    // The worker may be handing a call over: the sent messages are served.
    KovaWait wait;
    wait.handle = m_worker->m_hThread;
    wait.sentOnly = true;
    KovaWaitMessages(wait);
    // With auto-delete off the thread object is ours, and deleting it also closes the handle just
    // waited on.
    delete m_worker;
    m_worker = nullptr;
    m_workerId = 0;
    // Dropping the job releases what its lambda captured, such as a copy of the rows.
    m_work = nullptr;
}

LRESULT CArchiveDlg::OnWorkerEnded(WPARAM, LPARAM)
{
    if (!m_worker)
        return 0;
    JoinWorker();
    // Puts the last status and progress on the screen before WorkEnded runs; with nothing new
    // pending it changes nothing.
    ApplyShown();
    WorkEnded();
    // A cancel that came during the work is carried out here, when no thread uses the dialog's
    // members any more.
    if (m_closeWhenEnded)
        CDialog::OnCancel();
    return 0;
}

void CArchiveDlg::OnDestroy()
{
    // Gone from under a running worker (the program ends): the worker stops,
    // and nothing more is asked of a window that is going.
    if (m_worker) {
        // Both flags are set before the join, because the join still serves the worker's calls:
        // Ask then returns IDCANCEL without opening a box.
        m_stop = true;
        m_closing = true;
        JoinWorker();
    }
    CDialog::OnDestroy();
}

// Only the address of the call crosses threads. That holds because SendMessage returns after
// OnWorkerCall has run it, so the caller's locals captured by reference are still alive.
void CArchiveDlg::OnWindowThread(const std::function<void()>& call)
{
    if (!OnWorker()) {
        call();
        return;
    }
    ::SendMessageA(m_hWnd, kMsgWorkerCall, 0, reinterpret_cast<LPARAM>(&call));
}

LRESULT CArchiveDlg::OnWorkerCall(WPARAM, LPARAM call)
{
    (*reinterpret_cast<const std::function<void()>*>(call))();
    return 0;
}

int CArchiveDlg::Ask(LPCSTR text, UINT type)
{
    int answer = IDCANCEL;
    OnWindowThread([&] {
        // Tested inside the call, so m_closing is read on the thread that sets it and needs no
        // lock.
        if (!m_closing)
            answer = AfxMessageBox(text, type);
    });
    return answer;
}

int CArchiveDlg::Ask(const std::wstring& text, UINT type)
{
    int answer = IDCANCEL;
    OnWindowThread([&] {
        if (!m_closing)
            answer = AfxMessageBox(text.c_str(), type);
    });
    return answer;
}

void CArchiveDlg::ShowProgress(int pos, int range)
{
    {
        // Told again and again while a member's chunks go in: only a change
        // is shown, so that the dialog's queue runs empty between changes
        // (its timers and its painting come only then).
        std::lock_guard<std::mutex> hold(m_shownLock);
        // For example, (3, 10) told twice is shown once, and (4, 10) is then shown as a change.
        if (pos == m_barPos && range == m_barRange)
            return;
        m_barPos = pos;
        m_barRange = range;
        m_shown.progressNew = true;
        m_shown.pos = pos;
        m_shown.range = range;
    }
    // Called after the lock is released: Show and ApplyShown take the same mutex, which is not
    // recursive.
    Show();
}

void CArchiveDlg::Show()
{
    if (!OnWorker()) {
        ApplyShown();
        return;
    }
    // One post at a time: a worker that shows faster than the dialog takes
    // it never fills the queue, and the dialog shows the latest.
    std::lock_guard<std::mutex> hold(m_shownLock);
    if (!m_shownPosted) {
        m_shownPosted = true;
        ::PostMessageA(m_hWnd, kMsgWorkerShown, 0, 0);
    }
}

LRESULT CArchiveDlg::OnWorkerShown(WPARAM, LPARAM)
{
    ApplyShown();
    return 0;
}

void CArchiveDlg::ApplyShown()
{
    Shown shown;
    {
        std::lock_guard<std::mutex> hold(m_shownLock);
        // Values and flag are taken in one step: whatever the worker shows afterwards finds
        // m_shownPosted false and posts anew, so no update is lost. The controls are updated
        // outside the lock.
        shown = m_shown;
        m_shown = Shown();
        m_shownPosted = false;
    }
    if (!GetSafeHwnd())
        return;
    if (shown.progressNew) {
        // The range goes first because the bar clamps a position to its current range: moving from
        // range 3 to position 200 of 500 the other way round would stop at 3.
        HWND bar = ::GetDlgItem(m_hWnd, IDC_ARCHIVE_PROGRESS);
        ::SendMessageA(bar, PBM_SETRANGE32, 0, shown.range);
        ::SendMessageA(bar, PBM_SETPOS, shown.pos, 0);
        ::ShowWindow(bar, shown.range > 0 ? SW_SHOW : SW_HIDE);
    }
    if (shown.statusNew)
        SetDlgItemText(IDC_ARCHIVE_STATUS, shown.status);
}

void CArchiveDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_ARCHIVE_LIST, m_list);
    DDX_Control(pDX, IDC_ARCHIVE_TARGET, m_target);
    DDX_CBString(pDX, IDC_ARCHIVE_TARGET, m_strTarget);
}

BOOL CArchiveDlg::OnInitDialog()
{
    // Comes first: its data exchange attaches m_list and m_target to their controls, which the
    // button bar below and the derived dialogs rely on.
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_ARCHIVE_FROM_GROUP, IDC_ARCHIVE_TO_GROUP, IDC_ARCHIVE_BROWSE, IDOK, IDCANCEL,
                                      0};
    KovaTranslateDialog(this, translated);
    SetWindowText(m_strCaption);
    m_bar.SubclassDlgItem(IDC_ARCHIVE_LIST_BAR, this);
    m_bar.SetListBox(&m_list);
    return TRUE;
}

void CArchiveDlg::AddRowsFromJobs(bool archivesOnly)
{
    for (int i = 0; i < KovaJobs().Count(); ++i) {
        const char* source = KovaJobs().At(i)->source;
        // Jobs without a source path are skipped in either mode.
        if (!source || (archivesOnly && !KovaFileTypes().IsArchiveFile(source)))
            continue;
        m_list.AddString(source);
    }
    if (m_list.GetCount() > 0) {
        m_list.SetSel(0, TRUE);
        m_list.SendMessage(LB_SETCARETINDEX, 0);
    }
}

void CArchiveDlg::OnCancel()
{
    m_nCancel = 1;
    // While a worker runs the window stays open; OnWorkerEnded closes it later.
    if (m_worker) {
        m_stop = true;
        m_closeWhenEnded = true;
        return;
    }
    CDialog::OnCancel();
}

std::vector<CString> CArchiveDlg::Rows() const
{
    std::vector<CString> rows;
    CListBox& list = const_cast<CArchivePathList&>(m_list);
    for (int i = 0; i < list.GetCount(); ++i) {
        CString row;
        list.GetText(i, row);
        rows.push_back(row);
    }
    return rows;
}

void CArchiveDlg::ShowStatus(LPCSTR text)
{
    {
        std::lock_guard<std::mutex> hold(m_shownLock);
        m_shown.statusNew = true;
        m_shown.status = text;
    }
    Show();
}

int CArchiveDlg::ShowError(LPCSTR text)
{
    return Ask(text, MB_OK | MB_ICONSTOP);
}

int CArchiveDlg::ShowError(const std::wstring& text)
{
    return Ask(text, MB_OK | MB_ICONSTOP);
}

void CArchiveDlg::AppendList(std::wstring& text, const std::vector<std::wstring>& items, size_t total)
{
    const size_t shown = 20;
    // The default total of 0 becomes the item count: 25 items give twenty lines and "... (5
    // more)", exactly 20 give no last line. A caller holding only the first items passes the full
    // count.
    total = std::max(total, items.size());
    for (size_t i = 0; i < items.size() && i < shown; ++i)
        text += L"\n" + items[i];
    if (total > shown) {
        CString more;
        more.Format("\n... (%d %s)", static_cast<int>(total - shown), UITranslate("more"));
        text += WideFromAnsi(more);
    }
}

namespace {

// What each cause of CZipException means to the user, by its code.
const char* const kZipCauses[] = {
    "Unknown error in the archive",
    "Unknown error in the archive",
    "The compressed data ends early",
    "The compressed data needs a dictionary",
    "The system failed while compressing",
    "The compression stream is inconsistent",
    "The compressed data is damaged",
    "Not enough memory",
    "The compression buffer is too small",
    "The compression library does not match",
    "The archive is damaged or not a ZIP archive",
    "The extracted data is damaged (CRC error)",
    "A spanned archive needs a disk-change handler",
    "The work was aborted",
    "A spanned archive needs a removable disk",
    "The archive has too many volumes",
    "A file name is too long for the archive",
    "A file is too large for a ZIP archive",
};

}  // namespace

void CArchiveDlg::ReportZipError(CException* error, LPCSTR archive)
{
    CString text;
    if (error->IsKindOf(RUNTIME_CLASS(CZipException))) {
        int cause = static_cast<CZipException*>(error)->m_iCause;
        // The code is the index into kZipCauses: 11 gives the CRC text, while -1 or 18 falls
        // outside and takes the text of 0.
        if (cause < 0 || cause >= static_cast<int>(sizeof kZipCauses / sizeof kZipCauses[0]))
            cause = 0;
        text = UITranslate(kZipCauses[cause]);
    } else {
        char message[512] = "";
        if (error->GetErrorMessage(message, sizeof message))
            text = message;
        else
            text = UITranslate("Error!");
    }
    // The text has been copied by now, so the error can go before the box opens; the caller must
    // not touch it afterwards.
    error->Delete();
    ShowError(CString(archive) + ":" + text);
}

void CArchiveDlg::PutChosenIntoEdit()
{
    for (int i = 0; i < KovaFileDialogs().Results().GetSize(); ++i)
        m_list.SetEditText(KovaFileDialogs().Results()[i]);
}

// Stops at the first row that fails, so one message is shown at most. An empty list passes;
// callers that need a row test for that themselves.
bool CArchiveDlg::CheckRows(bool allowFolders)
{
    for (const CString& row : Rows()) {
        if (FileExists(row) || (allowFolders && FolderExists(row)))
            continue;
        ShowError(row + ":" + UITranslate("Error in getting file information!"));
        return false;
    }
    return true;
}
