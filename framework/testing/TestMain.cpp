#include <gmock/gmock.h>

#include "TestEnv.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

namespace {

// A crash ends the test program at once with a line saying where. Left to Wine,
// an unhandled fault starts its debugger, which waits until the test's timeout
// and prints nothing useful.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info)
{
    std::fprintf(stderr, "test program crashed: exception 0x%08lx at %p\n",
                 static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                 info->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace
#endif

int main(int argc, char** argv)
{
#ifdef _WIN32
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(ReportCrash);
#endif
    ::testing::InitGoogleMock(&argc, argv);
    kova::testing::ScratchDir();  // set up before the first test, torn down at exit
    return RUN_ALL_TESTS();
}
