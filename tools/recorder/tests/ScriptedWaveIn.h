// A wave input for the recorder's tests, put into the recorder's call table:
// it fills the buffers it is given with a counting pattern up to the number
// of bytes the test allows, leaves the last one part-filled, and returns
// buffers as a sound card does: full ones at once, the part-filled one at a
// stop, every one at a reset.
#pragma once

#include "RecorderApi.h"

#include <deque>
#include <mutex>
#include <string>

class ScriptedWaveIn {
public:
    ScriptedWaveIn();
    ~ScriptedWaveIn();

    // The byte at a place of the pattern.
    static char PatternByte(size_t at) { return static_cast<char>((at * 7 + at / 251) & 0xFF); }
    std::string Pattern(size_t bytes) const;

    // Lets the input deliver up to this many bytes in all.
    void Allow(size_t bytes);
    // Set when the allowed bytes are delivered, and at each stop or reset.
    HANDLE DeliveredEvent() const { return delivered_; }
    HANDLE StoppedEvent() const { return stopped_; }
    size_t Delivered();

    MMRESULT openResult = MMSYSERR_NOERROR;
    MMRESULT startResult = MMSYSERR_NOERROR;
    int opens = 0, closes = 0;
    size_t buffersHeld = 0;  // at the close

private:
    static MMRESULT WINAPI Open(LPHWAVEIN, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);
    static MMRESULT WINAPI Prepare(HWAVEIN, LPWAVEHDR, UINT);
    static MMRESULT WINAPI Unprepare(HWAVEIN, LPWAVEHDR, UINT);
    static MMRESULT WINAPI Add(HWAVEIN, LPWAVEHDR, UINT);
    static MMRESULT WINAPI Start(HWAVEIN);
    static MMRESULT WINAPI Stop(HWAVEIN);
    static MMRESULT WINAPI Reset(HWAVEIN);
    static MMRESULT WINAPI Close(HWAVEIN);

    void Fill();
    void Return(WAVEHDR* buffer);

    RecorderApi saved_;
    std::mutex lock_;
    std::deque<WAVEHDR*> queue_;
    DWORD thread_ = 0;
    bool started_ = false;
    size_t allowed_ = 0;
    size_t delivered_bytes_ = 0;
    HANDLE delivered_;
    HANDLE stopped_;
};
