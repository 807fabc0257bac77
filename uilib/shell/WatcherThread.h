// The directory watchers' threads, which a stop waits for no longer than its
// bound. A watcher blocked in a call to a drive that does not answer (a
// network drive gone away) is abandoned: it shares what it uses with its
// control through a co-owned record, so the control may go, and it deletes
// its own thread object when the call returns at last and it ends.
#pragma once

#include "KovaFx.h"

#include <atomic>
#include <memory>
#include <vector>

class CWatcherRun {
public:
    CWatcherRun();
    ~CWatcherRun();
    CWatcherRun(const CWatcherRun&) = delete;
    CWatcherRun& operator=(const CWatcherRun&) = delete;

    // Set by a stop; stays set, so a watcher that sees it late still ends.
    HANDLE StopEvent() const { return m_hStop; }
    // The thread function's last act: from here on the thread's object is
    // its own to delete when the stop gave up waiting for it.
    void Ended();

    // Starts fn(param) suspended at idle priority, then lets it run; FALSE
    // when no thread could be made.
    BOOL Start(AFX_THREADPROC fn, LPVOID param);

    // Asks each watcher to stop and waits for all of them together, at most
    // dwWaitMs; those still running are abandoned. The number that ended.
    static int StopAll(const std::vector<std::shared_ptr<CWatcherRun>>& runs, DWORD dwWaitMs);
    // Watcher threads of the process that have not ended yet (abandoned
    // ones included).
    static int LiveCount();

private:
    enum { kRunning, kEnded, kAbandoned };
    HANDLE m_hStop;
    CWinThread* m_pThread = nullptr;
    std::atomic<int> m_nPhase{kRunning};
};

// Opens a folder's change notification: the call that blocks on a drive
// that does not answer. Tests put a call of theirs here.
typedef HANDLE(WINAPI* UIChangeNotificationOpener)(LPCSTR pszPath, BOOL bSubtree, DWORD dwFilter);
extern UIChangeNotificationOpener g_pfnOpenChangeNotification;

// How long a control waits for its watchers to stop before abandoning them.
const DWORD kWatcherStopWait = 5000;
