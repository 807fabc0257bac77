// An output that writes the decoded PCM of the item into "<input>.out.wav"
// instead of playing it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "OutputUnit.h"

class Thread;

struct WavFormat {
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;
};

// A RIFF WAVE writer: a placeholder header first, the real one at Close.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    int Open(const char* path, const WavFormat& format);
    // 1 when the bytes were written, 0 on failure.
    int Write(const void* data, uint32_t length);
    // 0, or non-zero when the header or the buffered data could not be written.
    int Close();
    bool IsOpen() const { return file_ != nullptr; }
    static uint32_t FourCC(char a, char b, char c, char d);

private:
    void FillHeader(const WavFormat& format);
    FILE* file_ = nullptr;
    uint8_t header_[44] = {};
    uint32_t dataBytes_ = 0;
};

class WfileOutputDevice : public PMO {
public:
    explicit WfileOutputDevice(EngineContext* context);
    ~WfileOutputDevice() override;

    void Pause() override;
    void Resume() override;
    void Clear() override;
    int Init(const OutputFormat* format) override;
    int GetVolume(int32_t* left, int32_t* right) override;
    int SetVolume(int32_t left, int32_t right) override;
    int PauseDevice(bool paused) override;

    // "<input path>.out.wav", or an empty string when it would not fit a path.
    static bool OutputPath(const char* input, char* path, size_t size);

private:
    static void WorkerThread(void* self);
    void Work();
    void UpdateTime();
    bool WriteSpan(uint32_t bytes);

    uint32_t sampleRate_ = 0;
    uint32_t blockSize_ = 0;
    bool initialised_ = false;
    uint64_t bytesWritten_ = 0;
    uint32_t bytesPerSampleFrame_ = 0;
    int32_t lastReportedSecond_ = -1000;
    WavWriter* writer_ = nullptr;
};

PMO* NewWfileOutputDevice(EngineContext* context);
