// Decoder units: read the input's bytes, write PCM and stream events into an
// EventStreamBuffer for the output, and tell the player the item's media facts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PipelineUnit.h"

class EventStreamBuffer;
class PMI;
class PMO;
class Thread;

struct DecodeInfo {
    int32_t value = 0;
    bool flag1 = false;
    bool flag2 = false;
    bool reportErrors = true;
};

class LMC : public PipelineUnit {
public:
    explicit LMC(EngineContext* context);
    ~LMC() override;

    virtual int InitDecoder(StreamBuffer* input, EventStreamBuffer** output) = 0;
    virtual int ChangePosition(int32_t frame) = 0;
    virtual int InitOutput() = 0;
    virtual void SetPMI(PMI* input);
    virtual void SetPMO(PMO* output);
    virtual int SetEqualizerOn(bool on) = 0;
    virtual int SetEqualizerData(const float* gains, float preamp) = 0;
    virtual int SetDecodeInfo(const DecodeInfo* info) = 0;
    virtual std::vector<std::string>* GetExtensions() = 0;
    virtual int32_t GetTotalTime(const char* url) = 0;
    virtual int SetInputName(const char* url);
    virtual int SetOutputName(const char* url);
    virtual int SetEndTime(float seconds);
    virtual int SetStartTime(float seconds);
    virtual int CanDecode() = 0;
    virtual int ExtractMediaInfo() = 0;

    const char* InputName() const { return inputName_ ? inputName_ : ""; }
    const char* OutputName() const { return outputName_ ? outputName_ : ""; }
    // The output's name as the user knows it: the one chosen, where the
    // output is written under a working name first; else the output's own.
    void SetShownOutputName(const char* name) { shownOutputName_ = name ? name : ""; }
    const char* ShownOutputName() const { return shownOutputName_.empty() ? OutputName() : shownOutputName_.c_str(); }
    float StartTime() const { return startTime_; }
    float EndTime() const { return endTime_; }

    // The frames a decode thread plays for the item's start and end times.
    // end < 0 means to the end of the data: a length estimated from the first
    // frames would cut off a variable-rate stream without a table of contents.
    struct FrameRange {
        int32_t first;
        int32_t end;
        bool empty;
    };
    FrameRange RangeFor(float secondsPerFrame) const;

protected:
    // The frame every decode thread follows once CanDecode, ExtractMediaInfo and
    // InitOutput have succeeded: range, seek to the start frame, then per block a
    // Timestamp, the pause check and DecodeBlock, until the range or the data
    // ends, when EndOfStream is queued and the unit marks itself exiting.
    // DecodeBlock answers 0 for a block, 33 at the end of the data, 28 when the
    // unit is shutting down, anything else on an error (already reported).
    void RunDecodeFrames(float secondsPerFrame);
    virtual int DecodeBlock() { return 33; }
    // Queues a stream event in the own buffer (deleted when there is none).
    void QueueStreamEvent(class PlayerEvent* event);
    void QueueEndOfStream();
    EventStreamBuffer* OutputBuffer() const;

    // The frame the decode frame stamps next; a decoder's ChangePosition sets it.
    volatile int32_t nextFrame_ = 0;
    float endTime_ = -1.0f;
    float startTime_ = -1.0f;
    char* inputName_ = nullptr;
    char* outputName_ = nullptr;
    std::string shownOutputName_;
    PMI* input_ = nullptr;
    PMO* output_ = nullptr;
    DecodeInfo decodeInfo_;
};

// Claims "CDA" so CD tracks are routed to the CD output; decodes nothing.
class CDInputFormat : public LMC {
public:
    explicit CDInputFormat(EngineContext* context);

    void Clear() override;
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
};

LMC* NewCDInputFormat(EngineContext* context);
