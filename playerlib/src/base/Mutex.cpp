// Engine base: locks (mutex, critical section).
#include "Mutex.h"

#include <windows.h>

// Wraps two Win32 locks behind void pointers, so that the header needs no Windows types. Mutex
// owns a kernel handle and can wait with a time limit; CriticalSection owns a section on the heap
// and waits until it gets it. Each successful Acquire or Enter needs its own Release or Leave, on
// the same thread.
Mutex::Mutex(bool initiallyOwned)
    : handle_(CreateMutexA(nullptr, initiallyOwned ? TRUE : FALSE, nullptr))
{
}

Mutex::~Mutex()
{
    if (handle_)
        CloseHandle(handle_);
}

bool Mutex::Acquire(long timeoutMs)
{
    if (!handle_)
        return false;
    // A timeout of 0 tests the mutex and returns at once.
    DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    DWORD result = WaitForSingleObject(handle_, wait);
    // A lock whose owner ended without releasing it passes to us, still held.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void Mutex::Release()
{
    if (handle_)
        ReleaseMutex(handle_);
}

CriticalSection::CriticalSection() : section_(new CRITICAL_SECTION)
{
    InitializeCriticalSection(static_cast<CRITICAL_SECTION*>(section_));
}

CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(static_cast<CRITICAL_SECTION*>(section_));
    delete static_cast<CRITICAL_SECTION*>(section_);
}

void CriticalSection::Enter()
{
    EnterCriticalSection(static_cast<CRITICAL_SECTION*>(section_));
}

void CriticalSection::Leave()
{
    LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(section_));
}
