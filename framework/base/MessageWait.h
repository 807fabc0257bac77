// The one way a thread that owns windows waits: for a condition, a handle or a
// time bound, with its messages served meanwhile exactly as its own loop
// serves them. A message goes first through the window's own translation (the
// framework thread's PreTranslateMessage chain, so a dialog's Tab, Enter and
// Escape and the frame's accelerators work as in the main loop; a plain
// dialog of no framework through IsDialogMessage), then to its window. A wait
// that dispatched messages past that translation left a modeless dialog deaf
// to its keys while a long run pumped.
#pragma once

#include <windows.h>

#include <functional>

enum class KovaWaitEnd {
    Met,        // until() held
    Signalled,  // the handle was signalled (a semaphore's count or a mutex is now taken)
    TimedOut,   // the bound passed first
    Quit,       // WM_QUIT came; it is posted again for the loop that waits for it
    Stopped,    // stopAt() held for a queued message, which stays queued
};

// Each round serves what is queued (the bound looked at between any two
// messages, so that a stream of posts cannot hold the wait past it), then
// looks at the handle, the condition and the bound, then sleeps until a
// message, the handle or the bound wakes it.
struct KovaWait {
    // Looked at after what is queued has run; a condition that another
    // thread changes, which wakes no message, is looked at every lookMs too.
    std::function<bool()> until;
    DWORD lookMs = 50;
    HANDLE handle = nullptr;
    DWORD boundMs = INFINITE;
    // Only the messages other threads send are served: posted ones stay for
    // the thread's own loop (a wait inside a handler that must not re-enter
    // its window, or swallow the loop's WM_QUIT).
    bool sentOnly = false;
    // Only posted messages in this range are taken (0, 0: all of them).
    UINT first = 0;
    UINT last = 0;
    // Looked at before a queued message is taken: true leaves it queued for
    // the caller's loop and ends the wait.
    std::function<bool(const MSG&)> stopAt;
    // The caller is the thread's own loop: WM_QUIT ends the wait and is taken.
    bool takesQuit = false;
};

KovaWaitEnd KovaWaitMessages(const KovaWait& wait);

// Serves what is queued now and returns: between two steps of a long run on
// the thread that shows its progress. The bound is looked at between any two
// messages, so a stream of posts cannot hold the run. False when WM_QUIT came
// (posted again).
bool KovaServePending(DWORD boundMs = 50);

// Whether a message of this kind for the window waits in the thread's queue:
// a handler of a message posted once per change does its work for the last.
bool KovaIsQueued(HWND window, UINT message);

// The translation of one message before it is dispatched; TRUE when it has
// been handled. Answers -1 on a thread the translator knows nothing of (no
// framework thread runs there). The framework installs its own; null
// restores none.
typedef int (*KovaMessageTranslator)(MSG* msg);
KovaMessageTranslator KovaSetMessageTranslator(KovaMessageTranslator translator);

// Translates and dispatches one message taken from the queue, as the loops of
// Kova do.
void KovaDispatchMessage(MSG* msg);
