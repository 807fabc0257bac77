// What the shell list's and the shell tree's tests share about the folder
// watchers, through the watcher's seam (shell/WatcherThread.h).
#pragma once

#include "shell/WatcherThread.h"

#include <windows.h>

#include <atomic>

namespace uitest {

// A drive that does not answer, for the watchers: while one of these lives,
// opening a folder's change notification blocks until Release (or the
// object goes) and then fails. Counts the openings that blocked.
class StuckDriveOpener {
public:
    StuckDriveOpener()
    {
        Release().Reset();
        Opens() = 0;
        Answers() = 0;
        g_pfnOpenChangeNotification = Open;
    }
    ~StuckDriveOpener()
    {
        g_pfnOpenChangeNotification = ::FindFirstChangeNotificationA;
        Let();
    }
    StuckDriveOpener(const StuckDriveOpener&) = delete;
    StuckDriveOpener& operator=(const StuckDriveOpener&) = delete;

    int Blocked() const { return Opens().load(); }
    // Opens that have returned (the drive answered, or the opener's own bound
    // of 30 s passed).
    int Answered() const { return Answers().load(); }
    // The drive answers at last (with a failure).
    void Let() { Release().Set(); }

private:
    class Event {
    public:
        Event() : h_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
        ~Event() { ::CloseHandle(h_); }
        void Set() { ::SetEvent(h_); }
        void Reset() { ::ResetEvent(h_); }
        void Wait() { ::WaitForSingleObject(h_, 30000); }

    private:
        HANDLE h_;
    };
    static Event& Release()
    {
        static Event event;
        return event;
    }
    static std::atomic<int>& Opens()
    {
        static std::atomic<int> opens{0};
        return opens;
    }
    static std::atomic<int>& Answers()
    {
        static std::atomic<int> answers{0};
        return answers;
    }
    static HANDLE WINAPI Open(LPCSTR, BOOL, DWORD)
    {
        Opens()++;
        Release().Wait();
        Answers()++;
        return INVALID_HANDLE_VALUE;
    }
};

// A drive slow to answer, for the watchers: while one of these lives, opening
// a folder's change notification answers after the delay.
class SlowDriveOpener {
public:
    explicit SlowDriveOpener(DWORD delayMs)
    {
        Delay() = delayMs;
        g_pfnOpenChangeNotification = Open;
    }
    ~SlowDriveOpener() { g_pfnOpenChangeNotification = ::FindFirstChangeNotificationA; }
    SlowDriveOpener(const SlowDriveOpener&) = delete;
    SlowDriveOpener& operator=(const SlowDriveOpener&) = delete;

private:
    static std::atomic<DWORD>& Delay()
    {
        static std::atomic<DWORD> delay{0};
        return delay;
    }
    static HANDLE WINAPI Open(LPCSTR path, BOOL subtree, DWORD filter)
    {
        ::Sleep(Delay());  // the drive's own slowness, not a wait for a result
        return ::FindFirstChangeNotificationA(path, subtree, filter);
    }
};

}  // namespace uitest
