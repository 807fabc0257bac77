// What the showcases of scripts/screenshot.sh share: how one tells the script
// it is ready, and its answer to every question. Header only: a showcase links
// no test library.
#pragma once

#include <windows.h>

// On the ready tick of its watch (100 ms each: time for the first paints, or
// for the work the picture shows) the showcase writes the marker file the
// script named; when the script has taken its picture and removed the file,
// or after a minute, the program ends.
class CShowcaseMarker {
public:
    explicit CShowcaseMarker(int readyTick = 12) : readyTick_(readyTick) {}
    void SetPath(const char* path) { path_ = path; }
    void SetReadyTick(int tick) { readyTick_ = tick; }
    // Call on every tick of the watch timer.
    void Tick()
    {
        ++ticks_;
        if (ticks_ == readyTick_) {
            HANDLE h = ::CreateFileA(path_, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle(h);
        } else if ((ticks_ > readyTick_ && ::GetFileAttributesA(path_) == INVALID_FILE_ATTRIBUTES) || ticks_ > 600) {
            ::ExitProcess(0);
        }
    }

private:
    const char* path_ = "showcase.ready";
    int readyTick_;
    int ticks_ = 0;
};

namespace showcase_kit {

inline CShowcaseMarker& Marker()
{
    static CShowcaseMarker marker;
    return marker;
}

inline void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    Marker().Tick();
}

}  // namespace showcase_kit

// The watch on a thread timer, for a showcase whose windows do not tick a
// marker of their own. The path must outlive the program (argv does).
inline CShowcaseMarker& WatchShowcase(const char* markerPath, int readyTick)
{
    CShowcaseMarker& marker = showcase_kit::Marker();
    marker.SetPath(markerPath);
    marker.SetReadyTick(readyTick);
    ::SetTimer(nullptr, 0, 100, showcase_kit::Tick);
    return marker;
}

// The shot's window moved to the screen's corner, where the pictures are
// taken; false while it is not up.
inline bool PlaceForPicture(HWND window)
{
    if (!window)
        return false;
    ::SetWindowPos(window, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return true;
}

namespace showcase_kit {

template <class Dialog>
struct Shot {
    static inline Dialog* dialog = nullptr;
    static inline void (*start)(Dialog*) = nullptr;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD)
    {
        ::KillTimer(nullptr, timer);
        if (dialog && PlaceForPicture(dialog->GetSafeHwnd()))
            start(dialog);
    }
};

}  // namespace showcase_kit

// The work a modal dialog's picture shows, started once the dialog is up:
// after the delay the dialog is placed for the picture and start acts on it
// as the user would. Call before DoModal; nothing runs if the dialog is gone.
template <class Dialog>
void StartShotWhenUp(Dialog* dialog, void (*start)(Dialog*), UINT delayMs = 300)
{
    showcase_kit::Shot<Dialog>::dialog = dialog;
    showcase_kit::Shot<Dialog>::start = start;
    ::SetTimer(nullptr, 0, delayMs, showcase_kit::Shot<Dialog>::Tick);
}

// The message box handler of a showcase: every question is answered yes, so
// that the operations the pictures show start.
inline int ShowcaseAnswersYes(HWND, const char*, const char*, UINT type, const wchar_t*)
{
    UINT kind = type & MB_TYPEMASK;
    return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDYES : IDOK;
}
