// Framework threads: a user-interface thread with its own loop that takes
// thread messages posted right after it was started, workers, and a thread
// whose main window closing ends its loop.
#include <gtest/gtest.h>

#include "KovaFx.h"

#include <vector>

namespace {

// Starts threads suspended, sets them up, lets them run and checks what they left behind. Clearing
// m_bAutoDelete before the thread first runs keeps the object alive after the thread ends, so each
// test can read it and must delete it. The fields are shared without a lock: events and the wait
// for the thread's end order the accesses. Waits for progress have a limit of ten seconds, so a
// hung thread fails the test instead of blocking it.
const UINT WM_TEST_PING = WM_APP + 10;
const UINT WM_TEST_QUIT = WM_APP + 11;

class CPingThread : public CWinThread {
    DECLARE_DYNCREATE(CPingThread)
public:
    // Written by the thread and read by the test after the thread has ended.
    std::vector<LPARAM> received;
    DWORD threadSeen = 0;
    int exits = 0;

    BOOL InitInstance() override
    {
        threadSeen = ::GetCurrentThreadId();
        return TRUE;
    }
    int ExitInstance() override
    {
        // The base result becomes the thread's exit code, so it must be passed on for the 7 from
        // OnQuit to arrive.
        ++exits;
        return CWinThread::ExitInstance();
    }

    DECLARE_MESSAGE_MAP()
public:
    // wParam is either zero or an event handle. The value is stored before the event is set, so
    // whoever waits on it finds the value already there.
    afx_msg void OnPing(WPARAM wParam, LPARAM lParam)
    {
        received.push_back(lParam);
        if (wParam)
            ::SetEvent(reinterpret_cast<HANDLE>(wParam));
    }
    // Ends this thread's own loop, as it runs on that thread; 7 becomes the exit code.
    afx_msg void OnQuit(WPARAM, LPARAM) { ::PostQuitMessage(7); }
};

IMPLEMENT_DYNCREATE(CPingThread, CWinThread)

BEGIN_MESSAGE_MAP(CPingThread, CWinThread)
    ON_THREAD_MESSAGE(WM_TEST_PING, OnPing)
    ON_THREAD_MESSAGE(WM_TEST_QUIT, OnQuit)
END_MESSAGE_MAP()

TEST(Threads, UserInterfaceThreadTakesMessagesPostedAtOnceAndQuits)
{
    // Suspended so that m_bAutoDelete can be changed before the thread has a chance to finish and
    // delete its object.
    CWinThread* created = AfxBeginThread(RUNTIME_CLASS(CPingThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(created, nullptr);
    CPingThread* thread = static_cast<CPingThread*>(created);
    thread->m_bAutoDelete = FALSE;
    // Posted before the thread ever ran: its queue exists already.
    for (LPARAM i = 1; i <= 5; ++i)
        EXPECT_TRUE(thread->PostThreadMessage(WM_TEST_PING, 0, i));
    thread->ResumeThread();
    CEvent done;
    // Messages are taken in the order they were posted, so when the event of ping 6 is set, pings
    // 1 to 5 have been handled too.
    EXPECT_TRUE(thread->PostThreadMessage(WM_TEST_PING, reinterpret_cast<WPARAM>(static_cast<HANDLE>(done)), 6));
    ASSERT_TRUE(done.Lock(10000));
    EXPECT_TRUE(thread->PostThreadMessage(WM_TEST_QUIT, 0, 0));
    ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);

    DWORD code = 0;
    ::GetExitCodeThread(thread->m_hThread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(thread->received, (std::vector<LPARAM>{1, 2, 3, 4, 5, 6}));
    // Shows that InitInstance ran on the new thread and not on the one that created it.
    EXPECT_EQ(thread->threadSeen, thread->m_nThreadID);
    EXPECT_EQ(thread->exits, 1);
    delete thread;
}

struct WorkerData {
    CEvent* go;
    UINT result;
    DWORD threadId;
};

UINT Worker(LPVOID param)
{
    WorkerData* data = static_cast<WorkerData*>(param);
    // Holds the worker until the test sets the event; its return value becomes the exit code.
    data->go->Lock();
    data->threadId = ::GetCurrentThreadId();
    return data->result;
}

TEST(Threads, WorkerRunsItsFunctionWithPriorityAndSuspension)
{
    // Starts unsignalled and is reset by hand, so it stays set once SetEvent has been called.
    CEvent go(FALSE, TRUE);
    // Lives on the test's stack, so the thread must have ended before the test returns.
    WorkerData data = {&go, 42, 0};
    CWinThread* thread = AfxBeginThread(Worker, &data, THREAD_PRIORITY_IDLE, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_IDLE);
    // With the event set, nothing but the suspension holds the worker back, so the timeout below
    // proves that it has not started.
    go.SetEvent();
    EXPECT_EQ(::WaitForSingleObject(thread->m_hThread, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still suspended
    thread->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeThread(thread->m_hThread, &code);
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(data.threadId, thread->m_nThreadID);
    delete thread;
}

class CWindowThread : public CWinThread {
    DECLARE_DYNCREATE(CWindowThread)
public:
    // Created in InitInstance and therefore owned by the new thread, whose loop receives its
    // messages.
    CWnd window;
    HANDLE ready = nullptr;

    BOOL InitInstance() override
    {
        // FALSE ends the thread without a loop. The event is then never set, and the test fails at
        // its wait.
        if (!window.CreateEx(0, nullptr, "Thread window", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr))
            return FALSE;
        // Set before the event, so the test cannot close the window before the framework knows it
        // as the main one.
        m_pMainWnd = &window;
        ::SetEvent(ready);
        return TRUE;
    }
};

IMPLEMENT_DYNCREATE(CWindowThread, CWinThread)

TEST(Threads, ClosingTheThreadsMainWindowEndsItsLoop)
{
    CWindowThread* thread =
        static_cast<CWindowThread*>(AfxBeginThread(RUNTIME_CLASS(CWindowThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    CEvent ready;
    // Handed over before ResumeThread, since InitInstance uses it.
    thread->ready = ready;
    thread->ResumeThread();
    ASSERT_TRUE(ready.Lock(10000));
    // Copied while the window exists, as the handle is needed for the check after it has gone.
    HWND h = thread->window.m_hWnd;
    ASSERT_NE(h, nullptr);
    ::PostMessageA(h, WM_CLOSE, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(::IsWindow(h));
    // The thread must not keep a pointer to a main window that has been destroyed.
    EXPECT_EQ(thread->m_pMainWnd, nullptr);
    delete thread;
}

}  // namespace
