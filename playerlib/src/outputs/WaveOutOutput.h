// The waveOut output: plays the decoder's PCM straight out of the ring of the
// stream buffer (no copy), releasing bytes only when the device has returned
// them, in the order they were written. Also the mixer volume helper and the
// debug text sink the outputs share.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <string>

#include "OutputUnit.h"

class CriticalSection;
class Thread;

// The waveOut and mixer calls, replaceable by tests.
struct WaveOutApi {
    MMRESULT(WINAPI* open)(LPHWAVEOUT, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);
    MMRESULT(WINAPI* prepare)(HWAVEOUT, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* unprepare)(HWAVEOUT, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* write)(HWAVEOUT, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* reset)(HWAVEOUT);
    MMRESULT(WINAPI* close)(HWAVEOUT);
    MMRESULT(WINAPI* pause)(HWAVEOUT);
    MMRESULT(WINAPI* restart)(HWAVEOUT);
    MMRESULT(WINAPI* position)(HWAVEOUT, LPMMTIME, UINT);
    MMRESULT(WINAPI* mixerOpen)(LPHMIXER, UINT, DWORD_PTR, DWORD_PTR, DWORD);
    MMRESULT(WINAPI* mixerClose)(HMIXER);
    MMRESULT(WINAPI* lineInfo)(HMIXEROBJ, LPMIXERLINEA, DWORD);
    MMRESULT(WINAPI* lineControls)(HMIXEROBJ, LPMIXERLINECONTROLSA, DWORD);
    MMRESULT(WINAPI* getDetails)(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD);
    MMRESULT(WINAPI* setDetails)(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD);
};
const WaveOutApi* SetWaveOutApi(const WaveOutApi* api);  // null restores winmm
const WaveOutApi& RealWaveOutApi();

class MixerVolume {
public:
    enum LineKind { kWaveOut = 0, kCdAudio = 1, kSpeakers = 2 };
    MixerVolume(int kind, HWND window);
    virtual ~MixerVolume();
    bool Open(int kind, HWND window);
    // The mixer error, or on success the right percent.
    int GetVolume(int32_t* left, int32_t* right);
    int SetVolume(uint32_t left, uint32_t right);
    bool IsOpen() const { return mixer_ != nullptr && opened_; }

private:
    HMIXER mixer_ = nullptr;
    bool opened_ = false;
    std::string lineName_;
    std::string controlName_;
    MIXERCONTROLA control_ = {};
    uint32_t minimum_ = 0;
    uint32_t maximum_ = 0;
    uint32_t controlId_ = 0;
};

void DebugTrace(const char* format, ...);
HWND FindDebugWindow();

class MCIOuputDevice : public PMO {
public:
    explicit MCIOuputDevice(EngineContext* context);
    ~MCIOuputDevice() override;

    void Pause() override;
    void Resume() override;
    void Clear() override;
    int Init(const OutputFormat* format) override;
    int GetVolume(int32_t* left, int32_t* right) override;
    int SetVolume(int32_t left, int32_t right) override;
    int PauseDevice(bool paused) override;
    void Wake() override;

    static void CALLBACK WaveOutProc(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR);
    uint32_t HeaderCount() const { return headerCount_; }

private:
    static void WorkerThread(void* self);
    void Work();
    WAVEHDR* GetFreeHeader(bool releaseOnly);
    int ReadBlock(uint8_t** data, uint32_t* bytes);
    int ReleaseBlock(uint32_t bytes);
    int WriteBlock(uint8_t* data, uint32_t bytes);
    void UpdateTime(const PlayerEvent* timestamp);
    bool WaitForDrain();
    void CloseDevice();
    void ReportDeviceError(const char* form);
    void WaitForDevice();
    void WakeDecoderForRoom();

    WAVEFORMATEX format_ = {};
    WAVEHDR* headers_ = nullptr;
    HWAVEOUT device_ = nullptr;
    int32_t channels_ = 0;
    uint32_t sampleRate_ = 0;
    uint32_t blockSize_ = 0;
    uint32_t headerCount_ = 0;
    int32_t samplesPerFrame_ = 0;
    bool deviceOpen_ = false;
    enum : int32_t { kTimeBaseUnset = 0x7FFFFFFF };
    int32_t timeBase_ = kTimeBaseUnset;
    uint32_t bytesPerSampleFrame_ = 0;
    uint32_t writesIssued_ = 0;
    uint32_t writesReleased_ = 0;
    uint32_t bytesInUse_ = 0;
    int32_t lastReportedSecond_ = -1;
    MixerVolume* mixer_ = nullptr;
    // Taken for every block: a critical section costs no trip to the server.
    CriticalSection* ringLock_ = nullptr;
    volatile bool reopenFailed_ = false;
    // Set by the device when it hands a header back, and by Wake: the worker
    // waits on it instead of polling.
    HANDLE deviceEvent_ = nullptr;
};

PMO* NewMCIOuputDevice(EngineContext* context);
