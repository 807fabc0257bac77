/*
 * Tests how a newly started program passes its file to an instance already running, with a plain
 * window playing that instance. A test publishes the window's handle in the settings, then calls
 * HandOverToRunningInstance, which is expected to question the window, store the file name under
 * Pfile and send the play message. The window's procedure reads Pfile back and counts the message,
 * so the test can compare what arrived. The settings and the static members of Instance are shared
 * by the tests, and constructing an Instance resets the ones it uses.
 */
#include "TestKovaApp.h"
#include "startup/SingleInstance.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// A stand-in for a running instance's main window: answers 0x4D2 as told and
// records the file named in Pfile when 0x4CF comes.
struct Instance {
    // Static because a window procedure has no object to work on. Change it after constructing an
    // Instance, since the constructor sets it back to kAliveAnswer.
    static LRESULT answer;
    static int handOvers;
    static std::string file;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kMsgAreYouThere)
            return answer;
        if (message == kMsgPlayHandOver) {
            ++handOvers;
            // Read while the message is being handled, so a name stored only after sending would
            // be missed.
            file = static_cast<LPCSTR>(theApp.GetProfileString("Settings", "Pfile", ""));
            return 0;
        }
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }

    // From the second object on, RegisterClassA fails because the class name is already
    // registered, and the window is made from the existing class.
    Instance()
    {
        answer = kAliveAnswer;
        handOvers = 0;
        file.clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "KovaHandOverTarget";
        ::RegisterClassA(&wc);
        hwnd = ::CreateWindowA("KovaHandOverTarget", "instance", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr,
                               nullptr, wc.hInstance, nullptr);
        // Empties the name a former test left, so an empty Pfile later means nothing was written.
        theApp.WriteProfileString("Settings", "Pfile", "");
    }
    ~Instance() { ::DestroyWindow(hwnd); }
    HWND hwnd;
};
LRESULT Instance::answer;
int Instance::handOvers;
std::string Instance::file;

// Test programs run side by side: each takes turns on a lock of its own.
const std::string& LockName()
{
    // Static, because ShortLimits hands out a bare pointer to its characters that must outlive the
    // call.
    static const std::string name = "KOVA hand-over test " + std::to_string(::GetCurrentProcessId());
    return name;
}

HandOverLimits ShortLimits()
{
    HandOverLimits limits;
    limits.lockName = LockName().c_str();
    limits.lockWaitMs = 300;
    limits.readyWaitMs = 300;
    limits.answerWaitMs = 200;
    limits.sendWaitMs = 1000;
    limits.pollMs = 20;
    return limits;
}

TEST(HandOver, OnlyAWindowThatAnswersIsSentTheFile)
{
    const char kFile[] = "C:\\music\\tone.mp3";
    struct Case {
        const char* name;
        bool publish;      // Phand names the window (else 0)
        LRESULT answer;    // its answer to 0x4D2
        bool destroyed;    // the window is gone (a stale handle)
        HandOver result;
    } cases[] = {
        {"running", true, kAliveAnswer, false, HandOver::Done},
        {"no window recorded", false, kAliveAnswer, false, HandOver::NoInstance},
        {"another program's window", true, 0, false, HandOver::NoInstance},
        {"stale handle", true, kAliveAnswer, true, HandOver::NoInstance},
    };
    for (const Case& c : cases) {
        Instance instance;
        Instance::answer = c.answer;
        // Published before the window is destroyed, so the stale case leaves a handle in the
        // settings that names no window.
        PublishMainWindow(&theApp, c.publish ? instance.hwnd : nullptr);
        if (c.destroyed)
            ::DestroyWindow(instance.hwnd);
        // A look for a window that never answers ends with the short limits;
        // one that went on looking is reported by the case's own bound.
        EXPECT_EQ(HandOverToRunningInstance(&theApp, kFile, ShortLimits()), c.result) << c.name;
        bool sent = c.result == HandOver::Done;
        EXPECT_EQ(Instance::handOvers, sent ? 1 : 0) << c.name;
        EXPECT_EQ(Instance::file, sent ? kFile : "") << c.name;
    }
}

TEST(HandOver, ARelativeNameGoesOverAbsoluteAgainstThisInstancesFolder)
{
    // The running instance's current folder is not this one's: the name it is
    // handed must name the file this instance was started with.
    const std::string folder = kova::testing::ScratchPath("second");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
    char previous[MAX_PATH];
    ::GetCurrentDirectoryA(sizeof previous, previous);
    // Relative names resolve against the current folder, so it is switched for the loop and put
    // back after it.
    ASSERT_TRUE(::SetCurrentDirectoryA(folder.c_str()));
    // The name is also normalised: "sub\\..\\s1.wav" loses its detour and "sub/s2.mp3" gets
    // backslashes. A full path and a URL must arrive unchanged.
    struct Case {
        const char* given;
        std::string handed;
    } cases[] = {
        {"s1.wav", folder + "\\s1.wav"},
        {"sub\\..\\s1.wav", folder + "\\s1.wav"},
        {"sub/s2.mp3", folder + "\\sub\\s2.mp3"},
        {"C:\\music\\tone.mp3", "C:\\music\\tone.mp3"},
        {"http://127.0.0.1/a.mp3", "http://127.0.0.1/a.mp3"},
    };
    for (const Case& c : cases) {
        Instance instance;
        PublishMainWindow(&theApp, instance.hwnd);
        EXPECT_EQ(HandOverToRunningInstance(&theApp, c.given, ShortLimits()), HandOver::Done) << c.given;
        EXPECT_EQ(Instance::file, c.handed) << c.given;
    }
    ::SetCurrentDirectoryA(previous);
}

TEST(HandOver, WithoutAFileTheRunningWindowShowsMaximized)
{
    Instance instance;
    PublishMainWindow(&theApp, instance.hwnd);
    EXPECT_EQ(HandOverToRunningInstance(&theApp, "", ShortLimits()), HandOver::Done);
    MSG msg;
    // Handles whatever the hand-over left in this thread's queue, so that a show request which was
    // not carried out at once takes effect before IsZoomed looks.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
    EXPECT_TRUE(::IsZoomed(instance.hwnd));
    EXPECT_EQ(Instance::handOvers, 0);
}

TEST(HandOver, OverlongPathIsRefusedAndNothingIsWritten)
{
    Instance instance;
    PublishMainWindow(&theApp, instance.hwnd);
    std::string path = "C:\\" + std::string(300, 'a') + ".mp3";
    EXPECT_EQ(HandOverToRunningInstance(&theApp, path.c_str(), ShortLimits()), HandOver::PathTooLong);
    EXPECT_EQ(Instance::handOvers, 0);
    EXPECT_STREQ(theApp.GetProfileString("Settings", "Pfile", ""), "");
    // 259 characters and the closing NUL fill MAX_PATH, 260, exactly; one more is refused. The
    // path above has 3 + 300 + 4 = 307.
    EXPECT_TRUE(IsHandOverPathAcceptable(std::string(259, 'a').c_str()));
    EXPECT_FALSE(IsHandOverPathAcceptable(std::string(260, 'a').c_str()));
}

TEST(HandOver, AnInstanceHoldingTheLockMakesTheNextGiveUpInItsBound)
{
    Instance instance;
    PublishMainWindow(&theApp, instance.hwnd);
    HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // A mutex lets the thread that owns it take it again, so another thread has to hold it for the
    // hand-over to find it busy.
    std::thread other([&] {
        HANDLE lock = ::CreateMutexA(nullptr, FALSE, LockName().c_str());
        ::WaitForSingleObject(lock, 5000);
        ::SetEvent(held);
        ::WaitForSingleObject(release, 10000);
        ::ReleaseMutex(lock);
        ::CloseHandle(lock);
    });
    // Without this wait the hand-over could reach the lock before the other thread has it.
    ASSERT_EQ(::WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(HandOverToRunningInstance(&theApp, "C:\\a.mp3", ShortLimits()), HandOver::Busy);
    EXPECT_EQ(Instance::handOvers, 0);
    ::SetEvent(release);
    // After the join the mutex has surely been released, so the second try cannot meet it still
    // held.
    other.join();
    // Let go, the lock is free again.
    EXPECT_EQ(HandOverToRunningInstance(&theApp, "C:\\a.mp3", ShortLimits()), HandOver::Done);
    ::CloseHandle(held);
    ::CloseHandle(release);
}

TEST(HandOver, PublishedWindowReadsBack)
{
    Instance instance;
    PublishMainWindow(&theApp, instance.hwnd);
    EXPECT_EQ(ReadPublishedWindow(&theApp), instance.hwnd);
    EXPECT_TRUE(IsInstanceWindowReady(instance.hwnd, 200));
    PublishMainWindow(&theApp, nullptr);
    EXPECT_EQ(ReadPublishedWindow(&theApp), nullptr);
    // The default of -1 shows that a null window is stored as 0, not left out.
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Phand", -1), 0u);
}

}  // namespace
