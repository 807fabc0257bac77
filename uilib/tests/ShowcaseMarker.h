// How a showcase of scripts/screenshot.sh tells the script it is ready: on
// its twelfth tick (100 ms each, time for the first paints) it writes the
// marker file the script named; when the script has taken its picture and
// removed the file, or after a minute, the program ends.
#pragma once

#include <windows.h>

class CShowcaseMarker {
public:
    void SetPath(const char* path) { path_ = path; }
    // Call on every tick of the watch timer.
    void Tick()
    {
        ++ticks_;
        if (ticks_ == 12) {
            HANDLE h = ::CreateFileA(path_, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle(h);
        } else if ((ticks_ > 12 && ::GetFileAttributesA(path_) == INVALID_FILE_ATTRIBUTES) || ticks_ > 600) {
            ::ExitProcess(0);
        }
    }

private:
    const char* path_ = "showcase.ready";
    int ticks_ = 0;
};
