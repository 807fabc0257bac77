// Times Kova's start-up for scripts/bench/startup.sh: from CreateProcess to
// the first answer 1234 to 0x4D2 from the window Settings\Phand names, then
// closes the program and waits for it. Run it in a prefix of its own: it
// turns the start-up's tip and guide off there, which would otherwise hold
// the window's close until someone answers them.
//
//   kova_start_probe.exe PROGRAM RUNS
//
// Prints one line per run ("run N: MS ms"). A run that does not answer within
// 30 s, does not end within 5 s of being asked to close, or ends with an exit
// code other than 0 is a fault: it is reported ("run N: ...") and the probe
// exits non-zero after the last run.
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
    ::SHSetValueA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Tip", "StartUpShow", REG_DWORD, &none, sizeof none);
    ::SHSetValueA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", "ShowGuide", REG_DWORD, &none, sizeof none);
    int faults = 0;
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
            if ((end.QuadPart - begin.QuadPart) / frequency.QuadPart > 30 ||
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
        DWORD code = 0;
        if (::WaitForSingleObject(process.hProcess, 5000) != WAIT_OBJECT_0) {
            fprintf(stderr, "run %d: still running 5 s after WM_CLOSE\n", run);
            ::TerminateProcess(process.hProcess, 1);
            ::WaitForSingleObject(process.hProcess, 5000);
            ++faults;
        } else if (!::GetExitCodeProcess(process.hProcess, &code) || code != 0) {
            fprintf(stderr, "run %d: exit code %lu\n", run, static_cast<unsigned long>(code));
            ++faults;
        }
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    return faults ? 1 : 0;
}
