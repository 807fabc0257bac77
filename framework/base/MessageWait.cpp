#include "MessageWait.h"

namespace {

KovaMessageTranslator g_translator = nullptr;

bool IsPlainDialog(HWND window)
{
    char name[16] = "";
    return ::GetClassNameA(window, name, sizeof name) && lstrcmpA(name, "#32770") == 0;
}

bool Elapsed(DWORD start, DWORD boundMs)
{
    return boundMs != INFINITE && ::GetTickCount() - start >= boundMs;
}

// Serves what is queued; true when the wait ends here (WM_QUIT, stopAt).
bool ServeQueued(const KovaWait& wait, DWORD start, KovaWaitEnd* end)
{
    MSG msg;
    if (wait.sentOnly) {
        // Serves the sent messages only; posted ones stay queued.
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        return false;
    }
    while (!Elapsed(start, wait.boundMs)) {
        if (wait.stopAt) {
            if (!::PeekMessageA(&msg, nullptr, wait.first, wait.last, PM_NOREMOVE))
                return false;
            if (wait.stopAt(msg)) {
                *end = KovaWaitEnd::Stopped;
                return true;
            }
        }
        if (!::PeekMessageA(&msg, nullptr, wait.first, wait.last, PM_REMOVE))
            return false;
        if (msg.message == WM_QUIT) {
            if (!wait.takesQuit)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            *end = KovaWaitEnd::Quit;
            return true;
        }
        KovaDispatchMessage(&msg);
    }
    return false;
}

}  // namespace

KovaMessageTranslator KovaSetMessageTranslator(KovaMessageTranslator translator)
{
    KovaMessageTranslator previous = g_translator;
    g_translator = translator;
    return previous;
}

void KovaDispatchMessage(MSG* msg)
{
    int handled = g_translator ? g_translator(msg) : -1;
    if (handled > 0)
        return;
    // A dialog of no framework thread moves between its controls as any dialog box.
    if (handled < 0 && msg->hwnd && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        HWND root = ::GetAncestor(msg->hwnd, GA_ROOT);
        if (root && IsPlainDialog(root) && ::IsDialogMessageA(root, msg))
            return;
    }
    ::TranslateMessage(msg);
    ::DispatchMessageA(msg);
}

KovaWaitEnd KovaWaitMessages(const KovaWait& wait)
{
    const DWORD start = ::GetTickCount();
    const DWORD mask = wait.sentOnly                ? QS_SENDMESSAGE
                       : (wait.first || wait.last) ? QS_POSTMESSAGE | QS_SENDMESSAGE
                                                   : QS_ALLINPUT;
    HANDLE handle = wait.handle;
    bool signalled = false;
    for (;;) {
        // Seen before the messages are served: what the other side posted
        // before it signalled is handled before the wait ends.
        if (handle && !signalled) {
            DWORD state = ::WaitForSingleObject(handle, 0);
            signalled = state == WAIT_OBJECT_0 || state == WAIT_ABANDONED;
        }
        KovaWaitEnd end = KovaWaitEnd::TimedOut;
        if (ServeQueued(wait, start, &end))
            return end;
        if (wait.until && wait.until())
            return KovaWaitEnd::Met;
        if (signalled)
            return KovaWaitEnd::Signalled;
        DWORD slice = INFINITE;
        if (wait.boundMs != INFINITE) {
            DWORD spent = ::GetTickCount() - start;
            if (spent >= wait.boundMs)
                return KovaWaitEnd::TimedOut;
            slice = wait.boundMs - spent;
        }
        if (wait.until && slice > wait.lookMs)
            slice = wait.lookMs;
        DWORD woke = ::MsgWaitForMultipleObjects(handle ? 1 : 0, handle ? &handle : nullptr, FALSE, slice, mask);
        if (handle && (woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED_0))
            signalled = true;  // taken by the wait itself: not looked at again
        else if (woke == WAIT_FAILED)
            return KovaWaitEnd::TimedOut;  // a handle that is no handle would wake it for ever
    }
}

bool KovaIsQueued(HWND window, UINT message)
{
    MSG msg;
    return ::PeekMessageA(&msg, window, message, message, PM_NOREMOVE) != FALSE;
}

bool KovaServePending(DWORD boundMs)
{
    KovaWait wait;
    wait.until = [] { return true; };
    wait.boundMs = boundMs;
    return KovaWaitMessages(wait) != KovaWaitEnd::Quit;
}
