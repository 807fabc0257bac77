// Where start-up's time goes. With the environment variable
// KOVA_STARTUP_TRACE naming a file, each mark appends a line "MS STEP" to it:
// the milliseconds since the process was created (so the loader's and the
// run-time's share before the first mark shows too) and the step reached.
// Without it a mark costs one test of a pointer.
#pragma once

#include <windows.h>

#include <stdio.h>

inline void StartupTraceMark(const char* step)
{
    static FILE* const file = [] {
        char path[MAX_PATH];
        DWORD length = ::GetEnvironmentVariableA("KOVA_STARTUP_TRACE", path, sizeof path);
        return length && length < sizeof path ? fopen(path, "a") : nullptr;
    }();
    if (!file)
        return;
    FILETIME created, exited, kernel, user, now;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
        return;
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER from, to;
    from.LowPart = created.dwLowDateTime;
    from.HighPart = created.dwHighDateTime;
    to.LowPart = now.dwLowDateTime;
    to.HighPart = now.dwHighDateTime;
    // One write a line, flushed: a start that hangs still shows its last step.
    fprintf(file, "%8.1f %s\n", (to.QuadPart - from.QuadPart) / 10000.0, step);
    fflush(file);
}
