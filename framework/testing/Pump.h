// Waiting in window tests: messages are pumped until a condition holds or a
// bound runs out. Never a sleep: the wait wakes on every message.
#pragma once

#include <windows.h>

#include <functional>

// TRUE as soon as done() holds; FALSE when it still does not after ms. What
// is queued runs before the condition is looked at, but the bound is looked
// at between any two messages: on a busy machine a stream of posts (a folder
// watcher's, while other programs write folders) can keep the queue from ever
// running empty, and a wait that drained it first outlasted its bound by
// minutes.
inline BOOL PumpUntil(const std::function<bool()>& done, DWORD ms = 5000)
{
    DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::GetTickCount() - start < ms && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (done())
            return TRUE;
        DWORD spent = ::GetTickCount() - start;
        if (spent >= ms)
            return FALSE;
        // A condition another thread changes wakes no message: look again now and then.
        DWORD wait = ms - spent < 50 ? ms - spent : 50;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
}
