#include "shell/WatcherThread.h"

namespace {

std::atomic<int> g_nLiveWatchers{0};

}  // namespace

UIChangeNotificationOpener g_pfnOpenChangeNotification = ::FindFirstChangeNotificationA;

CWatcherRun::CWatcherRun()
    : m_hStop(::CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_hArmed(::CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

CWatcherRun::~CWatcherRun()
{
    if (m_hStop)
        ::CloseHandle(m_hStop);
    if (m_hArmed)
        ::CloseHandle(m_hArmed);
}

void CWatcherRun::Armed()
{
    // Only the waiting runs at idle priority: a fill waits for the opening,
    // which a busy machine must not starve.
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE);
    if (m_hArmed)
        ::SetEvent(m_hArmed);
}

bool CWatcherRun::WaitArmed(const std::vector<std::shared_ptr<CWatcherRun>>& runs, DWORD dwWaitMs)
{
    std::vector<HANDLE> events;
    for (const auto& run : runs) {
        if (!run || !run->m_hArmed)
            return false;
        events.push_back(run->m_hArmed);
    }
    return events.empty() || ::WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), TRUE,
                                                      dwWaitMs) < WAIT_OBJECT_0 + events.size();
}

BOOL CWatcherRun::Start(AFX_THREADPROC fn, LPVOID param)
{
    if (!m_hStop || !m_hArmed || m_pThread)
        return FALSE;
    CWinThread* thread = AfxBeginThread(fn, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread)
        return FALSE;
    // Known before the thread runs: its end reads it.
    thread->m_bAutoDelete = FALSE;
    m_pThread = thread;
    g_nLiveWatchers++;
    thread->ResumeThread();
    return TRUE;
}

void CWatcherRun::Ended()
{
    g_nLiveWatchers--;
    int running = kRunning;
    if (!m_nPhase.compare_exchange_strong(running, kEnded))
        m_pThread->m_bAutoDelete = TRUE;  // abandoned: nobody else will delete it
}

int CWatcherRun::StopAll(const std::vector<std::shared_ptr<CWatcherRun>>& runs, DWORD dwWaitMs)
{
    std::vector<HANDLE> threads;
    for (const auto& run : runs) {
        if (!run || !run->m_pThread)
            continue;
        ::SetEvent(run->m_hStop);
        threads.push_back(run->m_pThread->m_hThread);
    }
    if (threads.empty())
        return 0;
    // Together, not one after another: the bound is the whole stop's.
    ::WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, dwWaitMs);
    int ended = 0;
    for (const auto& run : runs) {
        if (!run || !run->m_pThread)
            continue;
        CWinThread* thread = run->m_pThread;
        if (::WaitForSingleObject(thread->m_hThread, 0) != WAIT_OBJECT_0) {
            int running = kRunning;
            if (run->m_nPhase.compare_exchange_strong(running, kAbandoned))
                continue;  // stuck: it deletes its object when it gets out
            // It finished its work this instant and is on its way out.
            if (::WaitForSingleObject(thread->m_hThread, dwWaitMs) != WAIT_OBJECT_0)
                continue;  // its object is left rather than deleted under it
        }
        delete thread;
        run->m_pThread = nullptr;
        ended++;
    }
    return ended;
}

int CWatcherRun::LiveCount()
{
    return g_nLiveWatchers.load();
}

DWORD CRefreshPacer::WaitTurn(const HANDLE* events, DWORD count) const
{
    const DWORD kPollMs = 50;
    for (;;) {
        const DWORD now = ::GetTickCount();
        DWORD wait = 0;
        if (m_running || (m_asked && now - m_askedAt < kLostAskMs)) {
            wait = kPollMs;
        } else {
            // Unsigned: a next time past (or further off than any gap, after
            // the tick count wrapped) is no wait.
            const DWORD left = m_nextAt - now;
            wait = left <= kMaxGapMs ? left : 0;
        }
        if (wait == 0)
            return WAIT_TIMEOUT;
        const DWORD which = ::WaitForMultipleObjects(count, events, FALSE, wait);
        if (which != WAIT_TIMEOUT)
            return which;
    }
}

void CRefreshPacer::Asked()
{
    m_askedAt = ::GetTickCount();
    m_asked = true;
}

void CRefreshPacer::Began()
{
    m_running = true;
    m_asked = false;
}

void CRefreshPacer::Ended(DWORD beganAt)
{
    const DWORD now = ::GetTickCount();
    DWORD gap = now - beganAt;
    if (gap < kMinGapMs)
        gap = kMinGapMs;
    if (gap > kMaxGapMs)
        gap = kMaxGapMs;
    m_nextAt = now + gap;
    m_running = false;
}
