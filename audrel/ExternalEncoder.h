// The outside MP3 encoder library that CAudrel's DllMP3* operations drive:
// loaded by name, one stream at a time, writing to a file of its own.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// The library's interface as it publishes it: byte-packed records, cdecl
// entry points, 0 for success.
#pragma pack(push, 1)
struct ExternalEncoderConfig {
    enum : uint32_t { kMp3 = 0 };
    enum : uint8_t { kStereo = 0, kMono = 3 };
    uint32_t kind;
    uint32_t sampleRate;
    uint8_t mode;
    uint16_t bitrate;  // kbit/s
    int32_t privateBit;
    int32_t crc;
    int32_t copyright;
    int32_t original;
    // The record's other kinds make it larger; the library may look past the
    // MP3 part, so the rest is there and zero.
    uint8_t reserved[256];
};
#pragma pack(pop)
static_assert(offsetof(ExternalEncoderConfig, mode) == 8 && offsetof(ExternalEncoderConfig, bitrate) == 9 &&
                  offsetof(ExternalEncoderConfig, original) == 23,
              "the library reads the record byte-packed");

extern "C" {
typedef uint32_t(__cdecl* EncoderInitStreamProc)(ExternalEncoderConfig* config, uint32_t* samplesPerChunk,
                                                 uint32_t* outputSize, uint32_t* stream);
typedef uint32_t(__cdecl* EncoderEncodeChunkProc)(uint32_t stream, uint32_t samples, short* pcm, unsigned char* output,
                                                  uint32_t* produced);
typedef uint32_t(__cdecl* EncoderDeinitStreamProc)(uint32_t stream, unsigned char* output, uint32_t* produced);
typedef uint32_t(__cdecl* EncoderCloseStreamProc)(uint32_t stream);
}

class ExternalEncoder {
public:
    ExternalEncoder() = default;
    // Whatever the caller left open is closed; the library is released.
    ~ExternalEncoder();
    ExternalEncoder(const ExternalEncoder&) = delete;
    ExternalEncoder& operator=(const ExternalEncoder&) = delete;

    int Init(const char* path, int rate, int channels);
    int ReadSize() const;
    int EncodeChunk(unsigned char* buffer, int bytes);
    int Close();
    int SetFromFile(const char* path);
    int Process();

private:
    bool Load();
    // Encodes `samples` 16-bit values in pieces the stream accepts and writes
    // what comes out; the bytes written, or -1 (the stream is then closed).
    int Encode(short* pcm, uint32_t samples);
    bool WriteOut(uint32_t produced);
    void CloseStream();
    void CloseFiles();

    HMODULE library_ = nullptr;
    EncoderInitStreamProc initStream_ = nullptr;
    EncoderEncodeChunkProc encodeChunk_ = nullptr;
    EncoderDeinitStreamProc deinitStream_ = nullptr;
    EncoderCloseStreamProc closeStream_ = nullptr;

    bool streaming_ = false;
    uint32_t stream_ = 0;
    uint32_t chunkSamples_ = 0;
    uint32_t outputSize_ = 0;
    std::unique_ptr<unsigned char[]> output_;
    int outFile_ = -1;
    int rawFile_ = -1;
};
