// The output unit that plays decoded PCM through DirectSound: a looping
// secondary buffer of 32 blocks kept a few blocks ahead of the play cursor by a
// small fill machine. Played bytes are zeroed behind the cursor, so a cursor
// that overtakes the data plays silence, never old audio.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>
#include <string>
#include <vector>

#include "OutputUnit.h"

class MixerVolume;
class Mutex;
class PlayerEvent;
class Thread;
class TimestampEvent;

class DSoundOuputDevice : public PMO {
public:
    enum FillState { kFilling = 0, kRoom = 1, kFull = 2, kUnderrun = 3 };

    explicit DSoundOuputDevice(EngineContext* context);
    ~DSoundOuputDevice() override;

    void Pause() override;
    void Resume() override;
    void Clear() override;
    int Init(const OutputFormat* format) override;
    int GetVolume(int32_t* left, int32_t* right) override;
    int SetVolume(int32_t left, int32_t right) override;
    // Stops the buffer and keeps what it holds: a pause goes on where it stopped.
    int PauseDevice(bool stop) override;

    bool IsOpen() const { return open_; }
    uint32_t BufferBytes() const { return bufferSize_; }
    // Stream bytes that reached the secondary buffer, and bytes there not yet played.
    uint64_t StreamBytesWritten() const { return streamBytesWritten_; }
    uint32_t QueuedBytes() const { return queued_; }

private:
    struct DeviceEntry {
        GUID* guid = nullptr;
        std::string module;
        std::string description;
        IDirectSound* sound = nullptr;
        volatile LONG inUse = 0;
    };

    static void WorkerThread(void* self);
    static BOOL CALLBACK FindPlayerWindowProc(HWND window, LPARAM found);
    static BOOL CALLBACK DSoundEnumProc(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID self);

    void Work();
    // false when the worker must end.
    bool HandleEvent(PlayerEvent* event, const char* errorPrefix);
    void FailDevice(const char* prefix);
    void UpdateTime(const TimestampEvent* event);
    int PeekBlock();
    int WaitForRoom();
    // Writes a block of the stream, or silence; the block leaves the stream only
    // when it reached the buffer.
    int WriteBuffer(bool fromStream, uint32_t bytes);
    int UpdateState();
    void Drain();
    void StopBuffer();
    void ResetBuffer();
    void ReleaseSecondary();
    bool LockedWrite(uint32_t offset, const void* source, uint32_t bytes);
    void Log(const char* format, ...);

    int fillState_ = kFilling;
    uint32_t bufferSize_ = 0;
    uint32_t writeOffset_ = 0;
    uint32_t lastPlayCursor_ = 0;
    uint32_t fullMark_ = 0;
    uint32_t lowMark_ = 0;
    uint32_t startMark_ = 0;
    uint32_t silenceSize_ = 0;
    uint32_t queued_ = 0;  // written and not yet played, silence included
    uint64_t streamBytesWritten_ = 0;
    DeviceEntry* device_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    IDirectSoundBuffer* secondary_ = nullptr;
    HWND cooperativeWindow_ = nullptr;
    std::vector<DeviceEntry*> devices_;
    WAVEFORMATEX waveFormat_ = {};
    uint32_t sampleRate_ = 0;
    int32_t samplesPerFrame_ = 0;
    uint32_t blockSize_ = 0;
    volatile bool open_ = false;
    bool stoppedAndCleared_ = true;
    volatile bool resumed_ = false;
    bool draining_ = false;
    uint64_t playedBytes_ = 0;
    uint32_t bytesPerSampleFrame_ = 0;
    int32_t lastFrame_ = -1;
    // Serialises the fill machine, the time step, pause and resume and every
    // access to the secondary buffer (re-entrant).
    Mutex* deviceLock_;
    bool noDirectSound_ = false;
    MixerVolume* mixer_ = nullptr;  // the wave-output line; none without a main window
};

void* NewDSoundOuputDevice(EngineContext* context);
// Makes the unit known to the players (its factory in the unit table).
bool RegisterDSoundOuputDevice();
