// One running Kova at a time. The first instance owns the mutex "KOVA is
// here." and publishes its main window in Settings\Phand once that window can
// play (the tabs are bound), and 0 when it ends. A later instance hands its
// file over: it names it in Settings\Pfile and sends 0x4CF, or without a file
// shows the running window maximized, then ends.
//
// Every wait is bounded: an instance that is starting gets a while to publish
// its window, a window that does not answer 0x4D2 with 1234 (a stale or
// reused handle, or a hung program) is never sent the file, and instances
// started together take turns through a second named mutex, so that one's
// Pfile is read before the next one writes its own.
#pragma once

#include "KovaFx.h"

enum : UINT {
    kMsgPlayHandOver = 0x4CF,  // play the file named in Settings\Pfile
    kMsgAreYouThere = 0x4D2,   // answered with kAliveAnswer by a running main window
};
enum { kAliveAnswer = 1234 };

extern const char kInstanceMutexName[];
extern const char kHandOverLockName[];

struct HandOverLimits {
    DWORD lockWaitMs = 15000;   // for the instances ahead of this one
    DWORD readyWaitMs = 10000;  // for a starting instance to publish its window
    DWORD answerWaitMs = 2000;  // for one 0x4D2 answer
    DWORD sendWaitMs = 15000;   // for the running instance to take the file
    DWORD pollMs = 100;
    const char* lockName = kHandOverLockName;
};

enum class HandOver {
    Done,        // the running instance has the file, or was shown
    NoInstance,  // no window answered within the bound: nothing was sent
    Busy,        // the other instances did not let go of the lock in time
    PathTooLong, // refused: nothing was sent
};

// True when the window answers 0x4D2 with 1234 within the time.
bool IsInstanceWindowReady(HWND hwnd, DWORD timeoutMs);

// The second instance's part: file may be null or empty. A relative path is
// made absolute against this process's current folder before it goes over.
HandOver HandOverToRunningInstance(CWinApp* app, LPCSTR file, const HandOverLimits& limits = HandOverLimits());

// The running instance's part when it was started with a file: the file
// goes the way a second instance's goes, named in Pfile and played (0x4CF to
// the window) under the lock, so that the Pfile of an instance handing its
// file over at that moment is never overwritten before it is read. Waiting,
// the window answers what is sent to it (that instance's 0x4D2 and 0x4CF).
// False when the lock was not had in time: nothing was written or sent.
bool HandOverToSelf(CWinApp* app, HWND window, LPCSTR file, const HandOverLimits& limits = HandOverLimits());

// Paths that fit the 260-character buffers of the playlists and Pfile.
bool IsHandOverPathAcceptable(LPCSTR path);

// Settings\Phand: the window (0 for none).
void PublishMainWindow(CWinApp* app, HWND hwnd);
HWND ReadPublishedWindow(CWinApp* app);
