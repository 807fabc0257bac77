// Engine base: the thread wrapper.
#include "Thread.h"

#include <new>
#include <windows.h>

// Wraps Win32 threads behind the Thread interface, in joinable and detached form. A joinable
// thread comes from CreateThread, which only builds the object; Create then starts Entry, and the
// remaining calls work on the handle it stored, with a fixed answer or no effect while there is
// none. A detached start hands its function and argument over in a heap record, as no object
// outlives the call to hold them. Priorities cross the interface as indexes into this table,
// lowest first: index 3 is normal, index 5 highest.
const int kThreadPriorities[kThreadPriorityCount] = {
    THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
    THREAD_PRIORITY_NORMAL,       THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
    THREAD_PRIORITY_TIME_CRITICAL,
};

// Searches the table for the Win32 value: THREAD_PRIORITY_NORMAL gives 3. The error value of
// GetThreadPriority is not in the table, so it comes back unchanged and GetPriority passes it on.
int ThreadPriorityIndex(int win32Priority)
{
    for (int i = 0; i < kThreadPriorityCount; ++i)
        if (kThreadPriorities[i] == win32Priority)
            return i;
    return win32Priority;
}

Thread* Thread::CreateThread()
{
    return new (std::nothrow) Win32Thread();
}

namespace {

struct DetachedStart {
    ThreadFunction function;
    void* argument;
};

// Copies the record to its own stack and frees it before the call, so nothing stays allocated
// however long the function runs.
unsigned long __stdcall DetachedEntry(void* record)
{
    DetachedStart start = *static_cast<DetachedStart*>(record);
    delete static_cast<DetachedStart*>(record);
    start.function(start.argument);
    return 0;
}

}  // namespace

bool Thread::StartDetached(ThreadFunction function, void* argument)
{
    if (!function)
        return false;
    DetachedStart* start = new (std::nothrow) DetachedStart{function, argument};
    if (!start)
        return false;
    // Once the thread has started, the record belongs to DetachedEntry; it is deleted here only
    // when no thread was created.
    HANDLE handle = ::CreateThread(nullptr, 0, DetachedEntry, start, 0, nullptr);
    if (!handle) {
        delete start;
        return false;
    }
    // Closing the handle does not stop the thread; it only gives up the means to wait for it.
    CloseHandle(handle);
    return true;
}

Win32Thread::Win32Thread() = default;

Win32Thread::~Win32Thread()
{
    if (handle_)
        CloseHandle(handle_);
}

unsigned long __stdcall Win32Thread::Entry(void* self)
{
    Win32Thread* thread = static_cast<Win32Thread*>(self);
    thread->function_(thread->argument_);
    return 0;
}

bool Win32Thread::Create(ThreadFunction function, void* argument, int)
{
    // One object starts at most one thread: handle_ is never reset, so a second Create fails even
    // after the first thread has ended.
    if (!function || handle_)
        return false;
    // Both fields are set before the thread starts, because Entry reads them through the object
    // and may run at once. The object must therefore outlive that read.
    function_ = function;
    argument_ = argument;
    DWORD id = 0;
    HANDLE handle = ::CreateThread(nullptr, 0, Entry, this, 0, &id);
    if (!handle)
        return false;
    handle_ = handle;
    threadId_ = id;
    return true;
}

void Win32Thread::Destroy()
{
    if (handle_)
        TerminateThread(handle_, 0);
}

unsigned long Win32Thread::Suspend()
{
    // Without a thread the answer is the same (DWORD)-1 that SuspendThread gives on failure;
    // otherwise it is the previous suspend count.
    return handle_ ? SuspendThread(handle_) : static_cast<DWORD>(-1);
}

unsigned long Win32Thread::Resume()
{
    return handle_ ? ResumeThread(handle_) : static_cast<DWORD>(-1);
}

void Win32Thread::Join()
{
    if (handle_)
        WaitForSingleObject(handle_, INFINITE);
}

int Win32Thread::GetPriority()
{
    if (!handle_)
        return ThreadPriorityIndex(THREAD_PRIORITY_ERROR_RETURN);
    return ThreadPriorityIndex(GetThreadPriority(handle_));
}

int Win32Thread::SetPriority(int index)
{
    // Read before the change, so the caller gets the old index back and can restore it later.
    int previous = GetPriority();
    // The index comes from a registry setting: one outside the table changes nothing.
    if (handle_ && index >= 0 && index < kThreadPriorityCount)
        SetThreadPriority(handle_, kThreadPriorities[index]);
    return previous;
}
