// Pipeline: the decoder unit base and the CD track decoder.
#include "DecoderUnit.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "EngineContext.h"
#include "EngineResult.h"
#include "MediaUrl.h"
#include "PlayerEvent.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "StreamBuffer.h"

// Holds what decoders share: the names, the start and end times, the queueing of stream events and
// the decode loop. RunDecodeFrames turns the times into a frame range, seeks through the derived
// class's ChangePosition, then queues a timestamp before each DecodeBlock until the range or the
// data ends. Events go into the unit's own buffer. The CD unit at the end merely fills in the
// interface, mostly with stubs that report success.
LMC::LMC(EngineContext* context) : PipelineUnit(context) {}

LMC::~LMC()
{
    std::free(inputName_);
    std::free(outputName_);
}

void LMC::SetPMI(PMI* input)
{
    input_ = input;
}

void LMC::SetPMO(PMO* output)
{
    output_ = output;
}

int LMC::SetInputName(const char* url)
{
    // The copy is made before the old name is freed, so running out of memory keeps the old name.
    // A null URL is stored as an empty name.
    char* name = MediaPathCopy(url ? url : "");
    if (!name)
        return kResultOutOfMemory;
    std::free(inputName_);
    inputName_ = name;
    return kResultOk;
}

int LMC::SetOutputName(const char* url)
{
    char* name = MediaPathCopy(url ? url : "");
    if (!name)
        return kResultOutOfMemory;
    std::free(outputName_);
    outputName_ = name;
    return kResultOk;
}

int LMC::SetEndTime(float seconds)
{
    endTime_ = seconds;
    return kResultOk;
}

int LMC::SetStartTime(float seconds)
{
    startTime_ = seconds;
    return kResultOk;
}

LMC::FrameRange LMC::RangeFor(float secondsPerFrame) const
{
    FrameRange range = {0, -1, false};
    bool startSet = startTime_ >= 0.0f;
    bool endSet = endTime_ >= 0.0f;
    // Tested before the frame length, so equal times give an empty range even when that length is
    // unknown.
    if (startSet && endSet && startTime_ == endTime_) {
        range.empty = true;
        return range;
    }
    if (secondsPerFrame <= 0.0f)
        return range;
    // Without a start time the whole item plays.
    if (!startSet)
        return range;
    // Both ends are cut down to whole frames, and end itself is not played: at 0.026 seconds per
    // frame, 10 to 20 seconds gives first 384 and end 769.
    range.first = static_cast<int32_t>(startTime_ / secondsPerFrame);
    if (endSet)
        range.end = static_cast<int32_t>(endTime_ / secondsPerFrame);
    return range;
}

EventStreamBuffer* LMC::OutputBuffer() const
{
    // The cast is unchecked, so a derived decoder must install an EventStreamBuffer as its own
    // buffer.
    return static_cast<EventStreamBuffer*>(ownBuffer_);
}

// The caller gives the event up here and must not use it afterwards.
void LMC::QueueStreamEvent(PlayerEvent* event)
{
    EventStreamBuffer* buffer = OutputBuffer();
    if (buffer)
        buffer->AcceptEvent(event);
    else
        delete event;
}

void LMC::QueueEndOfStream()
{
    QueueStreamEvent(new (std::nothrow) PlayerEvent(kStreamEndOfStream));
    MarkExiting();
}

void LMC::RunDecodeFrames(float secondsPerFrame)
{
    FrameRange range = RangeFor(secondsPerFrame);
    if (range.empty) {
        QueueEndOfStream();
        return;
    }
    // Set before the seek, because ChangePosition may store its own value here.
    nextFrame_ = range.first;
    if (range.first > 0)
        ChangePosition(range.first);
    while (!exiting_) {
        // Kept for the exchange below: if a seek stores 500 while frame 100 is decoded, the
        // exchange finds 500 instead of 100 and leaves it, where a plain increment would lose the
        // seek.
        int32_t frame = nextFrame_;
        if (range.end >= 0 && frame >= range.end)
            break;
        QueueStreamEvent(new (std::nothrow) TimestampEvent(frame));
        if (WaitWhilePaused())
            return;
        int result = DecodeBlock();
        // Shutting down leaves without an end-of-stream event; the end of the data and errors both
        // break out and queue one.
        if (result == kResultShuttingDown)
            return;
        if (result != kResultOk)
            break;
        // A seek while the block was being made has already set the next frame.
        InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(&nextFrame_), frame + 1, frame);
    }
    if (!exiting_)
        QueueEndOfStream();
}

CDInputFormat::CDInputFormat(EngineContext* context) : LMC(context) {}

LMC* NewCDInputFormat(EngineContext* context)
{
    return new (std::nothrow) CDInputFormat(context);
}

void CDInputFormat::Clear() {}

int CDInputFormat::InitDecoder(StreamBuffer*, EventStreamBuffer**)
{
    return kResultOk;
}

int CDInputFormat::ChangePosition(int32_t)
{
    return kResultOk;
}

int CDInputFormat::InitOutput()
{
    return kResultOk;
}

int CDInputFormat::SetEqualizerOn(bool)
{
    return kResultOk;
}

int CDInputFormat::SetEqualizerData(const float*, float)
{
    return kResultOk;
}

int CDInputFormat::SetDecodeInfo(const DecodeInfo* info)
{
    if (info)
        decodeInfo_ = *info;
    return kResultOk;
}

std::vector<std::string>* CDInputFormat::GetExtensions()
{
    // A new vector on each call; the unit keeps no pointer to it.
    return new (std::nothrow) std::vector<std::string>{"CDA"};
}

int32_t CDInputFormat::GetTotalTime(const char*)
{
    return 0;
}

int CDInputFormat::CanDecode()
{
    return kResultOk;
}

int CDInputFormat::ExtractMediaInfo()
{
    return kResultOk;
}
