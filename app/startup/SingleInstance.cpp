#include "startup/SingleInstance.h"

#include "MessageWait.h"

#include <string.h>

const char kInstanceMutexName[] = "KOVA is here.";
const char kHandOverLockName[] = "KOVA hand-over";

namespace {

// The section of the program's settings where the hand-over's values live.
const char kHandOverSection[] = "Settings";

// Holds the hand-over lock for one scope; an abandoned lock (an instance that
// died holding it) is ours as well.
class HandOverLock {
public:
    // answerSent: the thread answers the messages sent to its windows while
    // it waits (the running instance's window must answer the instance that
    // holds the lock, or that one waits for it in vain).
    HandOverLock(const char* name, DWORD waitMs, bool answerSent = false)
    {
        handle_ = ::CreateMutexA(nullptr, FALSE, name);
        if (!handle_)
            return;
        if (!answerSent) {
            DWORD wait = ::WaitForSingleObject(handle_, waitMs);
            held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
            return;
        }
        // Only what is sent: posted messages wait for the message loop.
        KovaWait wait;
        wait.handle = handle_;
        wait.boundMs = waitMs;
        wait.sentOnly = true;
        held_ = KovaWaitMessages(wait) == KovaWaitEnd::Signalled;
    }
    ~HandOverLock()
    {
        if (held_)
            ::ReleaseMutex(handle_);
        if (handle_)
            ::CloseHandle(handle_);
    }
    bool held() const { return held_; }

private:
    HANDLE handle_ = nullptr;
    bool held_ = false;
};

}  // namespace

bool IsInstanceWindowReady(HWND hwnd, DWORD timeoutMs)
{
    if (!hwnd || !::IsWindow(hwnd))
        return false;
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutA(hwnd, kMsgAreYouThere, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeoutMs, &answer))
        return false;
    return answer == kAliveAnswer;
}

bool IsHandOverPathAcceptable(LPCSTR path)
{
    return path && strlen(path) < MAX_PATH;
}

void PublishMainWindow(CWinApp* app, HWND hwnd)
{
    app->WriteProfileInt(kHandOverSection, "Phand", static_cast<int>(reinterpret_cast<INT_PTR>(hwnd)));
}

HWND ReadPublishedWindow(CWinApp* app)
{
    // Window handles keep their meaning in 32 bits, also in a 64-bit process.
    int value = static_cast<int>(app->GetProfileInt(kHandOverSection, "Phand", 0));
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(value));
}

HandOver HandOverToRunningInstance(CWinApp* app, LPCSTR given, const HandOverLimits& limits)
{
    bool withFile = given && *given;
    // The running instance has a current folder of its own: a name relative
    // to this one's ("s1.wav", "..\\b.mp3") would name another file there, or
    // none. A URL goes as it is.
    char full[MAX_PATH];
    LPCSTR file = given;
    if (withFile && !strstr(given, "://")) {
        DWORD length = ::GetFullPathNameA(given, sizeof full, full, nullptr);
        if (length == 0 || length >= sizeof full)
            return HandOver::PathTooLong;
        file = full;
    }
    if (withFile && !IsHandOverPathAcceptable(file))
        return HandOver::PathTooLong;

    HandOverLock lock(limits.lockName, limits.lockWaitMs);
    if (!lock.held())
        return HandOver::Busy;

    // A starting instance publishes its window only when it can play: wait
    // for that, a bounded time.
    HWND target = nullptr;
    DWORD start = ::GetTickCount();
    for (;;) {
        HWND published = ReadPublishedWindow(app);
        if (published && IsInstanceWindowReady(published, limits.answerWaitMs)) {
            target = published;
            break;
        }
        if (::GetTickCount() - start >= limits.readyWaitMs)
            return HandOver::NoInstance;
        ::Sleep(limits.pollMs);
    }

    if (withFile) {
        app->WriteProfileString(kHandOverSection, "Pfile", file);
        DWORD_PTR result = 0;
        // Sent, not posted: the running instance reads Pfile before the lock
        // lets the next instance write its own.
        if (!::SendMessageTimeoutA(target, kMsgPlayHandOver, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, limits.sendWaitMs,
                                   &result))
            return HandOver::NoInstance;
    } else {
        ::ShowWindowAsync(target, SW_MAXIMIZE);
    }
    ::SetForegroundWindow(target);
    return HandOver::Done;
}

bool HandOverToSelf(CWinApp* app, HWND window, LPCSTR file, const HandOverLimits& limits)
{
    HandOverLock lock(limits.lockName, limits.lockWaitMs, true);
    if (!lock.held())
        return false;
    app->WriteProfileString(kHandOverSection, "Pfile", file);
    ::SendMessageA(window, kMsgPlayHandOver, 0, 0);
    return true;
}
