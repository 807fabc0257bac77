// The decoder for every format the conversion class reads: it reads the file
// itself, block by block, into its own stream buffer (no input unit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DecoderUnit.h"

class CAudrel;
class Thread;

class AudiosInputFormat : public LMC {
public:
    explicit AudiosInputFormat(EngineContext* context);
    ~AudiosInputFormat() override;

    int InitDecoder(StreamBuffer* input, EventStreamBuffer** output) override;
    int ChangePosition(int32_t frame) override;
    int InitOutput() override;
    void SetPMO(PMO* output) override;
    int SetEqualizerOn(bool on) override;
    int SetEqualizerData(const float* gains, float preamp) override;
    int SetDecodeInfo(const DecodeInfo* info) override;
    std::vector<std::string>* GetExtensions() override;
    int32_t GetTotalTime(const char* url) override;
    int CanDecode() override;
    int ExtractMediaInfo() override;

    // Bytes of PCM per block; a frame number counts blocks of the stream, so
    // seeking, time stamps and extract ends all use the same unit.
    int32_t BlockBytes() const { return blockBytes_; }
    float SecondsPerFrame() const { return secondsPerFrame_; }
    int32_t TotalFrames() const { return totalFrames_; }

private:
    static void ThreadEntry(void* self);
    void DecodeThread();
    // Bytes of the PCM that ReadAudioData delivers: one per sample for 8-bit files.
    int32_t PcmSampleBytes() const;
    int32_t PcmFrameBytes() const;
    int64_t PcmLength() const;
    void EndOfStreamAndWait();

    CAudrel* audrel_ = nullptr;
    int32_t blockBytes_ = 0;
    int32_t totalFrames_ = -1;
    Thread* thread_ = nullptr;
    int32_t frameCounter_ = 0;
    int64_t position_ = 0;  // PCM bytes of the next read
    float secondsPerFrame_ = 0.0f;
};

LMC* NewAudiosInputFormat(EngineContext* context);
