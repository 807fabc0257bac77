// Times Kova's start-up for scripts/bench/startup.sh: from CreateProcess to
// the first answer 1234 to 0x4D2 from the window Settings\Phand names, then
// closes the program and waits for it. Run it in a prefix of its own.
//
//   kova_start_probe.exe PROGRAM RUNS
//
// Prints one line per run ("run N: MS ms") and exits non-zero when a run
// does not answer within 60 s.
#include "startup/SingleInstance.h"

#include <shlwapi.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

HWND Published()
{
    DWORD value = 0, size = sizeof value;
    if (::SHGetValueA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", "Phand", nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(value));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    int runs = atoi(argv[2]);
    DWORD none = 0;
    for (int run = 1; run <= runs; ++run) {
        ::SHSetValueA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", "Phand", REG_DWORD, &none, sizeof none);
        char line[MAX_PATH + 8];
        wsprintfA(line, "\"%s\"", argv[1]);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        LARGE_INTEGER frequency, begin, end;
        ::QueryPerformanceFrequency(&frequency);
        ::QueryPerformanceCounter(&begin);
        if (!::CreateProcessA(argv[1], line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return 3;
        HWND hwnd = nullptr;
        for (;;) {
            hwnd = Published();
            if (hwnd && IsInstanceWindowReady(hwnd, 1000))
                break;
            ::QueryPerformanceCounter(&end);
            if ((end.QuadPart - begin.QuadPart) / frequency.QuadPart > 60 ||
                ::WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0) {
                fprintf(stderr, "run %d: no answer\n", run);
                ::TerminateProcess(process.hProcess, 1);
                return 1;
            }
        }
        ::QueryPerformanceCounter(&end);
        printf("run %d: %.0f ms\n", run, 1000.0 * (end.QuadPart - begin.QuadPart) / frequency.QuadPart);
        fflush(stdout);
        ::PostMessageA(hwnd, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
            ::TerminateProcess(process.hProcess, 1);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    return 0;
}
