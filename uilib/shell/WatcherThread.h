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

    // Starts fn(param) suspended, then lets it run; FALSE when no thread
    // could be made.
    BOOL Start(AFX_THREADPROC fn, LPVOID param);
    // The thread function, once it has opened its folder's notification or
    // failed to: what changes from here on, it sees. Its thread goes on at
    // idle priority.
    void Armed();
    // Waits until each watcher is armed, all together at most dwWaitMs; false
    // when one was not by then (a drive that does not answer).
    static bool WaitArmed(const std::vector<std::shared_ptr<CWatcherRun>>& runs, DWORD dwWaitMs);

    // Asks each watcher to stop and waits for all of them together, at most
    // dwWaitMs; those still running are abandoned. The number that ended.
    static int StopAll(const std::vector<std::shared_ptr<CWatcherRun>>& runs, DWORD dwWaitMs);
    // Watcher threads of the process that have not ended yet (abandoned
    // ones included).
    static int LiveCount();

private:
    enum { kRunning, kEnded, kAbandoned };
    HANDLE m_hStop;
    HANDLE m_hArmed;
    CWinThread* m_pThread = nullptr;
    std::atomic<int> m_nPhase{kRunning};
};

// Paces the refreshes a watcher asks of its control. A burst of changes asks
// for one refresh, and the window gets at least as long between two of them
// as the last one took: a program that writes on and on in a watched folder
// would otherwise keep the window refreshing, with a refresh always queued
// before its timers and its input.
class CRefreshPacer {
public:
    CRefreshPacer() : m_nextAt(::GetTickCount()) {}
    // Watcher thread: waits until a refresh may be asked for (none asked and
    // not yet begun, the gap after the last one over): WAIT_TIMEOUT then, or
    // WAIT_OBJECT_0 + i once events[i] came first (a stop, a re-arm).
    DWORD WaitTurn(const HANDLE* events, DWORD count) const;
    // Watcher thread: a refresh was asked for (posted).
    void Asked();
    // The control's thread, around the refresh a watcher asked for (also when
    // it finds nothing to do): a change from Began on asks for the next one.
    void Began();
    void Ended(DWORD beganAt);

    // The least gap, and the most: a refresh that took longer does not hold
    // the watcher for longer than this.
    static const DWORD kMinGapMs = 250;
    static const DWORD kMaxGapMs = 10000;
    // An ask the control never took (its window gone, the message dropped)
    // no longer holds the next one after this.
    static const DWORD kLostAskMs = 5000;

private:
    std::atomic<bool> m_asked{false};
    std::atomic<bool> m_running{false};
    std::atomic<DWORD> m_askedAt{0};
    std::atomic<DWORD> m_nextAt;
};

// Opens a folder's change notification: the call that blocks on a drive
// that does not answer. Tests put a call of theirs here.
typedef HANDLE(WINAPI* UIChangeNotificationOpener)(LPCSTR pszPath, BOOL bSubtree, DWORD dwFilter);
extern UIChangeNotificationOpener g_pfnOpenChangeNotification;

// How long a control waits for its watchers to stop before abandoning them.
const DWORD kWatcherStopWait = 5000;
// How long a fill waits for its watchers to open their notifications.
const DWORD kWatcherArmWait = 2000;
