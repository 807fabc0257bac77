// Entry points of system libraries that only a rare command needs, found at
// their first use rather than bound at start: the common dialogs bring the
// print spooler's libraries with them, and under Wine loading those took some
// 30 ms of every start, for a file dialog or a print setup most runs never
// open. Loaded from the system folder by full path, never from the program's
// folder or the current one, and kept loaded for the rest of the run.
#pragma once

#include <windows.h>

// NAME of the system library LIBRARY, a bare file name ("comdlg32.dll"); null
// when either is missing or LIBRARY names a path.
FARPROC KovaSystemProcAddress(const char* library, const char* name);

template <typename Fn>
Fn KovaSystemProc(const char* library, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(KovaSystemProcAddress(library, name)));
}
