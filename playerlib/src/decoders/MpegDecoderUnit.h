// The decoder unit for MPEG audio files (MP1, MP2, MP3): finds and checks the
// frames in the input's bytes, reads an optional Xing VBR record for the frame
// count and seeking, and decodes one frame per block into its own buffer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "DecoderUnit.h"
#include "mpeg/FrameIndex.h"
#include "mpeg/MpegDecoder.h"

struct XingRecord {
    int32_t mpeg1 = 0;
    int32_t sampleRate = 0;
    int32_t flags = 0;
    int32_t frames = 0;
    int32_t bytes = 0;
    int32_t vbrScale = -1;
    uint8_t toc[100] = {};

    enum { kFrames = 1, kBytes = 2, kToc = 4, kScale = 8 };
    // Only a record with a frame count and a table of contents can place a seek.
    bool CanSeek() const { return (flags & kFrames) && (flags & kToc) && frames > 0; }
};

// The Xing record in the first frame's bytes, or false when there is none.
bool ParseXingHeader(XingRecord* record, const uint8_t* frame, size_t count);
// The byte offset of `percent` of the stream through the table of contents.
int32_t SeekPoint(const uint8_t* toc, int32_t fileBytes, float percent);

class XingInputFormat : public LMC {
public:
    // A frame is decoded from one look at the input: the longest any stream has.
    enum { kPeekBytes = kMpegMaxFrameBytes, kHeadAttempts = 32, kOwnBufferBytes = 0xFC00 };

    explicit XingInputFormat(EngineContext* context);
    ~XingInputFormat() override;

    int InitDecoder(StreamBuffer* input, EventStreamBuffer** output) override;
    int ChangePosition(int32_t frame) override;
    int InitOutput() override;
    int SetEqualizerOn(bool on) override;
    int SetEqualizerData(const float* gains, float preamp) override;
    int SetDecodeInfo(const DecodeInfo* info) override;
    std::vector<std::string>* GetExtensions() override;
    int32_t GetTotalTime(const char* url) override;
    int CanDecode() override;
    int ExtractMediaInfo() override;

    // Total seconds, milliseconds per frame, frames, sample rate and layer.
    int ComputeTimes(float* seconds, float* msPerFrame, int32_t* frames, int32_t* sampleRate, int32_t* layer);
    const XingRecord* Xing() const { return xing_; }
    // How far one seek may walk the frame index past its end (tests shorten it).
    void SetSeekWalkLimit(int64_t bytes) { seekWalkLimit_ = bytes; }
    int32_t BlockBytes() const { return blockBytes_; }

protected:
    int DecodeBlock() override;

private:
    static void DecodeThread(void* self);
    static void ResumeThread(void* self);
    void RunDecoder();
    int Read(uint8_t** data, int32_t n);
    int ReadUpTo(uint8_t** data, int32_t* n);
    void Consume(int32_t n);
    int AdvanceFrame();
    int GetHeadInfo();
    int SetUpCore();
    int SamplesPerFrame() const;
    bool IndexReady();
    void StartFrom(int32_t frame);
    void FailureA();
    void FailureB(const char* text);

    StreamBuffer* pmiBuffer_ = nullptr;
    int32_t blockBytes_ = 0;
    int32_t frameSize_ = -1;
    int32_t fileLength_ = 0;
    int32_t bitRate_ = 0;
    int32_t totalFrames_ = -1;
    Thread* thread_ = nullptr;
    volatile int32_t frameCounter_ = 0;
    XingRecord* xing_ = nullptr;
    MpegDecoder* core_ = nullptr;
    uint8_t* peek_ = nullptr;
    float secondsPerFrame_ = 0.0f;
    MpegFrameHeader header_ = {};
    int32_t samplesPerFrame_ = 0;  // from the core once it is set up
    FILE* file_ = nullptr;
    bool restarting_ = false;
    // The next frame decoded is the stream's first: a Xing/Info/VBRI frame
    // there is skipped (it holds no sound).
    volatile bool atStreamStart_ = false;
    uint8_t* scratch_ = nullptr;   // for blocks smaller than the core's largest output

    // Seeks go to exact frames through an index of the file's frames, read on a
    // handle of the decoder's own as far as the seeks need it.
    MpegFrameIndex index_;
    FILE* indexFile_ = nullptr;
    bool indexTried_ = false;
    int64_t seekWalkLimit_ = 64 << 20;
    // After a seek the decoder starts a few frames early and drops their sound,
    // so that the target frame comes out as a straight decode makes it. Set
    // while the decode thread is parked.
    int32_t primeFrames_ = 0;
    bool resetCore_ = false;
    // Until the decode thread has read the stream's start the input must stay
    // there: a seek then only names the frame to start from (kSeekNone: none).
    enum : long { kSeekNone = -2, kSeekReady = -1 };
    volatile long startSeek_ = kSeekNone;
};

LMC* NewXingInputFormat(EngineContext* context);
