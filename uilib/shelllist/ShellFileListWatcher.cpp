// The directory watcher that keeps the list current: one thread per list
// that watches the listed folder, re-armed at each fill, and the refresh it
// asks for when something changes there behind the list's back.
#include "shelllist/ShellFileListCtrl.h"

#include <memory>
#include <string>

// A watcher thread's own events: its stop, and the re-arm the list signals
// at each fill so that it watches the folder listed now.
struct ShellListWatcherRun : CWatcherRun {
    ShellListWatcherRun() : hRearm(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~ShellListWatcherRun()
    {
        if (hRearm)
            ::CloseHandle(hRearm);
    }
    HANDLE hRearm;
};

namespace {

// What the watcher thread starts with: everything it touches, co-owned.
struct ListWatcherStart {
    std::shared_ptr<ShellListWatcherRun> run;
    std::shared_ptr<ShellListWatchState> state;
    HWND hList;
};

}  // namespace

void CShellFileListCtrl::EnableWatcher(BOOL bOn)
{
    if (bOn)
        StartWatcher();
    else
        StopWatcher();
}

void CShellFileListCtrl::PublishWatchPath()
{
    const std::string path = m_bResults ? std::string() : std::string(m_strFolderPath);
    ::EnterCriticalSection(&m_watch->lock);
    m_watch->path = path;
    m_watch->nGeneration++;
    ::LeaveCriticalSection(&m_watch->lock);
    if (m_watcher)
        ::SetEvent(m_watcher->hRearm);
}

LRESULT CShellFileListCtrl::OnGetWatchPath(WPARAM wParam, LPARAM)
{
    auto* buffer = reinterpret_cast<LPSTR>(wParam);
    if (!buffer)
        return 0;
    if (m_bResults || !m_pidlAbs || !::SHGetPathFromIDListA(m_pidlAbs, buffer))
        buffer[0] = 0;
    return 1;
}

void CShellFileListCtrl::StartWatcher()
{
    if (m_nWatchers != 0 || !GetSafeHwnd())
        return;
    auto run = std::make_shared<ShellListWatcherRun>();
    if (!run->hRearm)
        return;
    auto* start = new ListWatcherStart{run, m_watch, GetSafeHwnd()};
    // A folder listed before the watcher started is watched at once.
    ::SetEvent(run->hRearm);
    if (!run->Start(WatcherProc, start)) {
        delete start;
        return;
    }
    m_watcher = run;
    m_nWatchers = 1;
}

int CShellFileListCtrl::StopWatcher()
{
    if (m_nWatchers == 0)
        return 0;
    // A watcher stuck on a drive that does not answer is left behind after
    // the bound: it shares nothing with the list that the list frees.
    CWatcherRun::StopAll({m_watcher}, m_dwStopWait);
    m_watcher.reset();
    const int previous = m_nWatchers;
    m_nWatchers = 0;
    m_watch->nWatching = -1;
    return previous;
}

UINT CShellFileListCtrl::WatcherProc(LPVOID pParam)
{
    const ListWatcherStart start = *static_cast<ListWatcherStart*>(pParam);
    delete static_cast<ListWatcherStart*>(pParam);
    ShellListWatchState& state = *start.state;
    HANDLE change = INVALID_HANDLE_VALUE;
    LONG generation = 0;  // of the fill whose folder is watched
    for (;;) {
        HANDLE handles[3] = {start.run->hRearm, start.run->StopEvent(), change};
        const DWORD count = change != INVALID_HANDLE_VALUE ? 3 : 2;
        const DWORD result = ::WaitForMultipleObjects(count, handles, FALSE, 5000);
        if (result == WAIT_TIMEOUT)
            continue;
        // A stop wins over a re-arm that came with it.
        if (::WaitForSingleObject(start.run->StopEvent(), 0) == WAIT_OBJECT_0)
            break;
        if (result == WAIT_OBJECT_0) {
            if (change != INVALID_HANDLE_VALUE)
                ::FindCloseChangeNotification(change);
            change = INVALID_HANDLE_VALUE;
            ::EnterCriticalSection(&state.lock);
            const std::string path = state.path;
            generation = state.nGeneration;
            ::LeaveCriticalSection(&state.lock);
            if (!path.empty())
                change = g_pfnOpenChangeNotification(
                    path.c_str(), FALSE,
                    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
            state.nWatching = generation;
            continue;
        }
        if (result == WAIT_OBJECT_0 + 2) {
            ::FindNextChangeNotification(change);
            // A change while the list was busy with its own is swallowed; the
            // reporting starts again with the next one.
            if (!state.bNotifyOnChange.exchange(true))
                continue;
            // Changes that come while a refresh is asked for, or too soon
            // after the last, wait in the handle and ask for one more. A
            // re-arm meanwhile wins: the folder's handle is let go at once
            // (a delete of the folder waits for it), and the new fill shows
            // what changed.
            const DWORD turn = state.pacer.WaitTurn(handles, 2);
            if (turn == WAIT_OBJECT_0) {
                ::SetEvent(start.run->hRearm);
                continue;
            }
            if (turn != WAIT_TIMEOUT)
                break;
            state.pacer.Asked();
            ::PostMessageA(start.hList, WM_SHELLLIST_FOLDERCHANGED, static_cast<WPARAM>(generation), 0);
            continue;
        }
        break;  // a wait that failed
    }
    if (change != INVALID_HANDLE_VALUE)
        ::FindCloseChangeNotification(change);
    start.run->Ended();
    return 0;
}

LRESULT CShellFileListCtrl::OnFolderChanged(WPARAM wParam, LPARAM)
{
    // A report of a fill that has been replaced since is already in the list.
    ::EnterCriticalSection(&m_watch->lock);
    const bool current = static_cast<LONG>(wParam) == m_watch->nGeneration;
    ::LeaveCriticalSection(&m_watch->lock);
    const DWORD began = ::GetTickCount();
    m_watch->pacer.Began();
    if (current && m_bNotifyOnChange && !m_bResults)
        Refresh();
    m_watch->pacer.Ended(began);
    return 1;
}
