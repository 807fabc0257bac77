// Output units: the last unit of a chain and the one the player holds. A PMO
// owns the decoder and the input, opens the chain for an item, pauses, resumes
// and seeks it, and reports how full the buffers are.
#pragma once

#include <cstdint>
#include <ctime>

#include "PipelineUnit.h"

class EventStreamBuffer;
class LMC;
class PMI;
class Thread;
struct MediaFileInfo;
struct OutputFormat;

class PMO : public PipelineUnit {
public:
    explicit PMO(EngineContext* context);
    ~PMO() override;

    void Pause() override;
    void Resume() override;
    virtual int Init(const OutputFormat* format) = 0;
    virtual int GetVolume(int32_t* left, int32_t* right) = 0;
    virtual int SetVolume(int32_t left, int32_t right) = 0;
    virtual int PauseDevice(bool paused) = 0;
    virtual int ChangePosition(int32_t position);
    virtual void SetLMC(LMC* decoder);
    virtual void SetPMI(PMI* input);
    virtual int SetTo(const char* url);
    virtual int Unused(int32_t argument);
    virtual bool IsExiting();
    virtual void PrebufferSleep();
    virtual void BufferStatus();
    virtual void WaitForPrebuffer(bool force);

    void SetJob(MediaFileInfo* job) { job_ = job; }
    MediaFileInfo* Job() const { return job_; }
    LMC* Decoder() const { return decoder_; }
    PMI* Input() const { return input_; }

    // The clock BufferStatus reads, in whole seconds; tests replace it.
    typedef time_t (*Clock)();
    static Clock SetClock(Clock clock);

    // Once the format is known, the stream events that end the item: its end,
    // or a decoder that quit (a converter's decoder quits quietly on a damaged
    // file). Every output ends the item on either, so no batch waits for ever.
    static bool EndsItem(int32_t code);

protected:
    // Before an output has opened its device or file: takes the decoder's next
    // stream event, opening on the output information (Init). Nothing queued
    // wakes the decoder and naps; a decoder's quiet quit posts TrackEnd.
    enum class EarlyEvent { None, Taken, OpenFailed, Ended };
    EarlyEvent TakeEarlyEvent(EventStreamBuffer* events);

    // Concrete outputs call this first in their destructors, after their worker
    // has been joined: it stops and deletes the decoder and the input.
    void ShutDownChain();
    // The output's worker thread, started on this unit; JoinWorker waits for it
    // (after ReleaseWorker or MarkExiting told it to end) and deletes it.
    void StartWorker(void (*body)(void* self));
    void JoinWorker();
    // The visualiser, when the player has one: told the format once the device
    // or file is open, then fed each block as it goes out. Both hold it only
    // for the call, since its owner may set none and destroy it at any time.
    void StartWaveDisplay(int channels, uint32_t sampleRate, int bits);
    void FeedWaveDisplay(const void* data, uint32_t length);

    Thread* worker_ = nullptr;

    PMI* input_ = nullptr;
    LMC* decoder_ = nullptr;
    int32_t prebufferMs_ = 0;
    time_t lastStatusSecond_ = -1;
    StreamBuffer* pmiBuffer_ = nullptr;
    MediaFileInfo* job_ = nullptr;

private:
    static void RunWorker(void* self);

    void (*workerBody_)(void* self) = nullptr;
    bool chainDown_ = false;
};
