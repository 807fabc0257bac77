// Waiting in window tests: messages are pumped until a condition holds or a
// bound runs out, the way the product waits (KovaWaitMessages). Never a
// sleep: the wait wakes on every message.
#pragma once

#include <windows.h>

#include <functional>

#include "MessageWait.h"

namespace pump_detail {
// The wait as the test's thread loop: a WM_QUIT met is taken and the wait
// goes on for what is left of ms.
inline KovaWaitEnd Run(KovaWait& wait, DWORD ms)
{
    const DWORD start = ::GetTickCount();
    wait.takesQuit = true;
    for (;;) {
        DWORD spent = ::GetTickCount() - start;
        wait.boundMs = spent < ms ? ms - spent : 0;
        KovaWaitEnd end = KovaWaitMessages(wait);
        if (end != KovaWaitEnd::Quit)
            return end;
    }
}
}  // namespace pump_detail

// TRUE as soon as done() holds; FALSE when it still does not after ms. What
// is queued runs before the condition is looked at, but the bound is looked
// at between any two messages: on a busy machine a stream of posts (a folder
// watcher's, while other programs write folders) can keep the queue from ever
// running empty, and a wait that drained it first outlasted its bound by
// minutes. A WM_QUIT met on the way (a test's main window destroyed) is
// taken: the test is the thread's loop.
inline BOOL PumpUntil(const std::function<bool()>& done, DWORD ms = 5000)
{
    KovaWait wait;
    wait.until = done;
    return pump_detail::Run(wait, ms) == KovaWaitEnd::Met;
}

// TRUE as soon as the handle is signalled (an event set, a thread ended), FALSE
// when it is not after ms; messages are pumped meanwhile as in PumpUntil, and
// the handle wakes the wait at once. A semaphore's count or a mutex is taken.
inline BOOL PumpUntilSignalled(HANDLE handle, DWORD ms = 5000)
{
    KovaWait wait;
    wait.handle = handle;
    return pump_detail::Run(wait, ms) == KovaWaitEnd::Signalled;
}

namespace pump_detail {
inline int& Ticks()
{
    static int ticks;
    return ticks;
}
inline void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++Ticks();
}
}  // namespace pump_detail

// The ticks a thread timer of intervalMs gives while the thread takes its
// messages, until `want` have come or ms ran out. A timer comes only when
// nothing is posted: a stream of posted work that never lets the queue run
// empty shows as no ticks.
inline int TimerTicksWithin(UINT intervalMs, int want, DWORD ms)
{
    pump_detail::Ticks() = 0;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, intervalMs, pump_detail::CountTick);
    PumpUntil([&] { return pump_detail::Ticks() >= want; }, ms);
    ::KillTimer(nullptr, timer);
    return pump_detail::Ticks();
}
