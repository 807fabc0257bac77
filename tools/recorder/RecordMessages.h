// The messages between the recorder dialog and its three threads, the
// recording format, and the blocks that travel with the messages. A block
// or wave buffer posted to a thread belongs to the receiver, which frees it.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <functional>
#include <string>

#include "MessageWait.h"

enum : UINT {
    // The capture thread.
    kRecStart = 0x5F4,
    kRecStop = 0x5F5,
    kRecLinkMonitor = 0x5F6,  // lParam: CPlaySound* or 0
    kRecQuit = 0x5F7,
    kRecLinkWriter = 0x5F8,   // lParam: CWriteSoundFile*
    kRecPause = 0x5F9,        // the input stops; the run goes on
    kRecContinue = 0x5FA,
    kRecWriterFailed = 0x5FB, // wParam: the file's error
    kRecPrepare = 0x5FC,      // lParam: RecordRun* (a new format and file)
    // The monitor thread.
    kPlayOpen = 0x658,
    kPlayStop = 0x659,
    kPlayBuffer = 0x65A,      // lParam: WAVEHDR* with its data
    kPlayQuit = 0x65B,
    kPlayFormat = 0x65C,      // lParam: WAVEFORMATEX*
    // The writer thread.
    kWriteOpen = 0x6BC,       // wParam: the capture thread's id; lParam: RecordOpenBlock*
    kWriteData = 0x6BD,       // lParam: WAVEHDR* with its data
    kWriteClose = 0x6BE,
    kWriteQuit = 0x6BF,
    // To the dialog: the recording has ended (wParam 1 when the capture
    // thread holds an error text), and the bytes recorded so far (lParam).
    kRecordEnded = 0x4C9,
    kRecordedBytes = WM_APP + 0x116,
};

// PCM: block align channels x bits / 8, average bytes rate x block align.
WAVEFORMATEX MakeWaveFormat(int rate, int channels, int bits);

// What the writer opens: the file name and the 18-byte format.
struct RecordOpenBlock {
    char name[260];
    WAVEFORMATEX format;
};

// A new run's format and file, handed to the capture thread.
struct RecordRun {
    WAVEFORMATEX format;
    std::string path;
};

// A buffer with its own data block of the given size (its bytes recorded 0).
WAVEHDR* NewWaveBuffer(DWORD size);
// A buffer holding a copy of the first bytes of the data.
WAVEHDR* CopyWaveBuffer(const WAVEHDR* from, DWORD bytes);
void FreeWaveBuffer(WAVEHDR* buffer);

// Serves the thread's own messages of one kind (a device's buffer-done
// message, through the thread's message map) until done() holds or the bound
// passes; false at the bound. The thread's other messages stay queued for its
// loop: the handler that waits must not be entered again.
inline bool ServeOnly(UINT message, const std::function<bool()>& done, DWORD boundMs)
{
    KovaWait wait;
    wait.until = done;
    wait.boundMs = boundMs;
    wait.first = message;
    wait.last = message;
    return KovaWaitMessages(wait) == KovaWaitEnd::Met;
}
