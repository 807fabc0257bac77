#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "TestEnv.h"

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#else
#include <unistd.h>
#endif

namespace {

// The case that runs now, for the line a crash leaves (a fixed buffer: the
// crash handler must not allocate).
char g_currentCase[512];

[[noreturn]] void EndProgramNow(int code)
{
    std::fflush(stderr);
    std::fflush(stdout);
#ifdef _WIN32
    ::TerminateProcess(::GetCurrentProcess(), code);
#endif
    _exit(code);
}

#ifdef _WIN32
// A crash ends the test program at once with a line saying where. Left to Wine,
// an unhandled fault starts its debugger, which waits until the test's timeout
// and prints nothing useful.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info)
{
    std::fprintf(stderr, "test program crashed: exception 0x%08lx at %p in %s\n",
                 static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                 info->ExceptionRecord->ExceptionAddress,
                 g_currentCase[0] ? g_currentCase : "no test case");
    EndProgramNow(3);
}

// The windows this process shows when a case overran: what the case waited
// on (a box, a file dialog, a wizard page) is usually among them. Dialog boxes
// are listed hidden too, and each says whether it takes input: a script that
// waits for a dialog sees only a visible, enabled one. The title is read
// without a message, the window's thread may be the one that hangs.
void ListWindows()
{
    DWORD self = ::GetCurrentProcessId();
    HWND window = nullptr;
    while ((window = ::FindWindowExA(nullptr, window, nullptr, nullptr)) != nullptr) {
        DWORD owner = 0;
        DWORD thread = ::GetWindowThreadProcessId(window, &owner);
        char type[64] = "";
        ::GetClassNameA(window, type, sizeof type);
        const bool visible = ::IsWindowVisible(window) != FALSE;
        if (owner != self || (!visible && std::strcmp(type, "#32770") != 0))
            continue;
        wchar_t wide[128] = L"";
        ::InternalGetWindowText(window, wide, 128);
        char title[256] = "";
        ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, title, sizeof title, nullptr, nullptr);
        std::fprintf(stderr, "  window %p \"%s\" (class %s, thread %lu%s%s)\n", static_cast<void*>(window), title,
                     type, static_cast<unsigned long>(thread), visible ? "" : ", hidden",
                     ::IsWindowEnabled(window) ? "" : ", disabled");
    }
}

unsigned long NowTick()
{
    return ::GetTickCount();
}

// The thread that runs the cases (main's), for the stack a hang leaves.
HANDLE g_testThread = nullptr;

struct StackWalk {
    HANDLE thread;
    void* frames[48];
    int count;
    DWORD error;  // of reading the thread's registers
};

// Walks a suspended thread's stack by the unwind tables (64-bit only: a
// 32-bit build has no frame pointers to follow, so it gives the one place).
DWORD WINAPI WalkThread(void* data)
{
    auto* walk = static_cast<StackWalk*>(data);
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    if (!::GetThreadContext(walk->thread, &context)) {
        walk->error = ::GetLastError();
        return 0;
    }
#if defined(_WIN64)
    while (walk->count < 48 && context.Rip) {
        walk->frames[walk->count++] = reinterpret_cast<void*>(context.Rip);
        DWORD64 base = 0;
        PRUNTIME_FUNCTION entry = ::RtlLookupFunctionEntry(context.Rip, &base, nullptr);
        if (!entry) {
            // A leaf function: its return address is on top of the stack.
            if (::IsBadReadPtr(reinterpret_cast<const void*>(context.Rsp), sizeof(DWORD64)))
                break;
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += 8;
            continue;
        }
        void* handlerData = nullptr;
        DWORD64 frame = 0;
        ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, context.Rip, entry, &context, &handlerData, &frame, nullptr);
    }
#else
    walk->frames[walk->count++] = reinterpret_cast<void*>(context.Eip);
#endif
    return 0;
}

// Where a thread is, as module+offset lines (the program's own map to names
// with nm). The walk runs on a thread of its own with a bound, and nothing
// is printed while the thread is held: a thread held amid the loader's or
// the heap's lock would otherwise hold this one too. A walk that outlives
// its bound keeps its record: it may still write there once the thread runs.
void PrintThreadStack(HANDLE thread)
{
    if (!thread || ::SuspendThread(thread) == static_cast<DWORD>(-1)) {
        std::fprintf(stderr, "    (not held: error %lu)\n", ::GetLastError());
        return;
    }
    auto* walk = new StackWalk{thread, {}, 0, 0};
    HANDLE walker = ::CreateThread(nullptr, 0, WalkThread, walk, 0, nullptr);
    const bool walked = walker && ::WaitForSingleObject(walker, 5000) == WAIT_OBJECT_0;
    ::ResumeThread(thread);
    if (!walked) {
        std::fprintf(stderr, "    (no walk within 5 s)\n");
        return;
    }
    ::CloseHandle(walker);
    if (walk->error)
        std::fprintf(stderr, "    (no registers: error %lu)\n", walk->error);
    for (int i = 0; i < walk->count; ++i) {
        HMODULE module = nullptr;
        char name[MAX_PATH] = "?";
        if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 static_cast<const char*>(walk->frames[i]), &module))
            ::GetModuleFileNameA(module, name, sizeof name);
        const char* base = std::strrchr(name, '\\');
        std::fprintf(stderr, "    %s+0x%llx\n", base ? base + 1 : name,
                     static_cast<unsigned long long>(static_cast<const char*>(walk->frames[i]) -
                                                     reinterpret_cast<const char*>(module)));
    }
    delete walk;
}

void PrintTestThreadStack()
{
    PrintThreadStack(g_testThread);
}

// Every other thread of the program (but this one): a test thread that
// waits for a lock shows who holds it only beside them.
void PrintOtherThreadStacks()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    const DWORD self = ::GetCurrentThreadId(), test = ::GetThreadId(g_testThread);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != ::GetCurrentProcessId() || entry.th32ThreadID == self ||
            entry.th32ThreadID == test)
            continue;
        HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                                     entry.th32ThreadID);
        std::fprintf(stderr, "  thread %lu is at:\n", static_cast<unsigned long>(entry.th32ThreadID));
        PrintThreadStack(thread);
        if (thread)
            ::CloseHandle(thread);
    }
    ::CloseHandle(snapshot);
}
#else
void ListWindows() {}
unsigned long NowTick()
{
    return 0;
}
void PrintTestThreadStack() {}
void PrintOtherThreadStacks() {}
#endif

// Each case of a program runs in the one process the program has, so each
// gets a bound of its own (KOVA_CASE_TIMEOUT seconds): a case that hangs ends
// the program with its name, instead of the program's whole time running out
// with no word of which case it was. Every case starts from the same ground.
class CaseBoundary : public ::testing::EmptyTestEventListener {
public:
    explicit CaseBoundary(int seconds) : seconds_(seconds)
    {
        if (seconds_ > 0)
            watchdog_ = std::thread([this] { Watch(); });
    }

    ~CaseBoundary() override
    {
        {
            std::lock_guard<std::mutex> lock(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        if (watchdog_.joinable())
            watchdog_.join();
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        kova::testing::ResetBetweenCases();
        std::lock_guard<std::mutex> lock(lock_);
        current_ = std::string(info.test_suite_name()) + "." + info.name();
        std::snprintf(g_currentCase, sizeof g_currentCase, "%s", current_.c_str());
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
        armed_ = true;
        stallReported_ = false;
        wake_.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(lock_);
        armed_ = false;
        g_currentCase[0] = '\0';
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(lock_);
        while (!quit_) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            auto deadline = deadline_;
            // Looks in between too: a wait in a message loop that stops
            // looking says where the thread stopped, while it is there.
            auto look = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(2));
            if (wake_.wait_until(lock, look) != std::cv_status::timeout || !armed_ || quit_ ||
                deadline_ != deadline)
                continue;
            if (look < deadline) {
                const long long age = kova::testing::WaitNoteAgeMs();
                if (age > kStalledMs && !stallReported_) {
                    stallReported_ = true;
                    std::fprintf(stderr, "test case %s: the test thread took no message for %lld ms (at tick %lu: %s); "
                                 "it is at:\n", current_.c_str(), age, NowTick(), kova::testing::WaitNote());
                    PrintTestThreadStack();
                }
                continue;
            }
            std::fprintf(stderr, "test case %s did not end within %d s; ending the program\n", current_.c_str(),
                         seconds_);
            ListWindows();
            if (*kova::testing::WaitNote())
                std::fprintf(stderr, "  at tick %lu: %s\n", NowTick(), kova::testing::WaitNote());
            std::fprintf(stderr, "  the test thread is at:\n");
            PrintTestThreadStack();
            PrintOtherThreadStacks();
            EndProgramNow(4);
        }
    }

    const int seconds_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread watchdog_;
    std::string current_;
    std::chrono::steady_clock::time_point deadline_{};
    bool armed_ = false;
    bool quit_ = false;
    bool stallReported_ = false;
    // A message loop's helper looks every few milliseconds.
    static constexpr long long kStalledMs = 10000;
};

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(ReportCrash);
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &g_testThread, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
#endif
    ::testing::InitGoogleMock(&argc, argv);
    kova::testing::ScratchDir();  // set up before the first test, torn down at exit
    const char* bound = std::getenv("KOVA_CASE_TIMEOUT");
    // Appended, not owned by GoogleTest's list for longer than main: the
    // watchdog thread is joined before the program's statics go.
    auto* boundary = new CaseBoundary(bound ? std::atoi(bound) : 0);
    ::testing::UnitTest::GetInstance()->listeners().Append(boundary);
    int result = RUN_ALL_TESTS();
    ::testing::UnitTest::GetInstance()->listeners().Release(boundary);
    delete boundary;
    return result;
}
