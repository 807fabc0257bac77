#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "TestEnv.h"

#ifdef _WIN32
#include <windows.h>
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
// on (a box, a file dialog, a wizard page) is usually among them. The title
// is read without a message, the window's thread may be the one that hangs.
void ListWindows()
{
    DWORD self = ::GetCurrentProcessId();
    HWND window = nullptr;
    while ((window = ::FindWindowExA(nullptr, window, nullptr, nullptr)) != nullptr) {
        DWORD owner = 0;
        DWORD thread = ::GetWindowThreadProcessId(window, &owner);
        if (owner != self || !::IsWindowVisible(window))
            continue;
        wchar_t wide[128] = L"";
        ::InternalGetWindowText(window, wide, 128);
        char title[256] = "", type[64] = "";
        ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, title, sizeof title, nullptr, nullptr);
        ::GetClassNameA(window, type, sizeof type);
        std::fprintf(stderr, "  window \"%s\" (class %s, thread %lu)\n", title, type,
                     static_cast<unsigned long>(thread));
    }
}
#else
void ListWindows() {}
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
            if (wake_.wait_until(lock, deadline) == std::cv_status::timeout && armed_ && !quit_ &&
                deadline_ == deadline) {
                std::fprintf(stderr, "test case %s did not end within %d s; ending the program\n",
                             current_.c_str(), seconds_);
                ListWindows();
                EndProgramNow(4);
            }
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
};

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(ReportCrash);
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
