// Engine base: the counting semaphore.
#include "Semaphore.h"

#include <windows.h>

// Wraps a Win32 counting semaphore; if its creation failed, Wait returns true at once and Signal
// does nothing.
Semaphore::Semaphore(long initialCount)
    : initialCount_(initialCount), handle_(CreateSemaphoreA(nullptr, initialCount, 2147483647, nullptr))
{
}

Semaphore::~Semaphore()
{
    if (handle_)
        CloseHandle(handle_);
}

bool Semaphore::Wait(long timeoutMs)
{
    if (!handle_)
        return true;
    if (timeoutMs <= 0) {
        WaitForSingleObject(handle_, INFINITE);
        return true;
    }
    // Only a time-out gives false; any other outcome, a failed wait included, counts as true.
    return WaitForSingleObject(handle_, static_cast<DWORD>(timeoutMs)) != WAIT_TIMEOUT;
}

void Semaphore::Signal()
{
    if (handle_)
        ReleaseSemaphore(handle_, 1, nullptr);
}
