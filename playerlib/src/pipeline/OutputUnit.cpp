// Pipeline: the output unit base.
#include "OutputUnit.h"

#include <windows.h>

#include "EngineContext.h"
#include "EngineResult.h"
#include "DecoderUnit.h"
#include "Mutex.h"
#include "EventTarget.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "RegistrySettings.h"
#include "Semaphore.h"
#include "SettingsStore.h"
#include "StreamBuffer.h"
#include "Thread.h"
#include "WaveDisplay.h"

namespace {

// Called for every block an output writes. The C runtime's time() re-reads the
// time zone on each call (a file-system trip under Wine); whole seconds of the
// tick counter serve the once-a-second rule just as well.
time_t SystemClock()
{
    return static_cast<time_t>(GetTickCount() / 1000);
}

PMO::Clock g_clock = SystemClock;

}  // namespace

PMO::Clock PMO::SetClock(Clock clock)
{
    Clock previous = g_clock;
    g_clock = clock ? clock : SystemClock;
    return previous;
}

PMO::PMO(EngineContext* context) : PipelineUnit(context)
{
    if (context && context->settings)
        prebufferMs_ = PrebufferMs(context->settings);
}

PMO::~PMO()
{
    ShutDownChain();
}

void PMO::ShutDownChain()
{
    if (chainDown_)
        return;
    chainDown_ = true;
    exiting_ = true;
    if (decoder_)
        decoder_->Pause();
    if (input_)
        input_->Pause();
    pauseSemaphore_->Signal();
    sleepSemaphore_->Signal();
    PipelineUnit::Clear();
    if (decoder_)
        decoder_->Clear();
    if (input_)
        input_->Clear();
    delete decoder_;
    decoder_ = nullptr;
    delete input_;
    input_ = nullptr;
    WaveDisplayHold display(eventTarget_);
    if (display.get()) {
        display.get()->Stop();
        display.get()->Clear();
    }
}

void PMO::StartWaveDisplay(int channels, uint32_t sampleRate, int bits)
{
    WaveDisplayHold hold(eventTarget_);
    CWaveDisplay* display = hold.get();
    if (!display)
        return;
    PCMWAVEFORMAT shown = {};
    shown.wf.wFormatTag = WAVE_FORMAT_PCM;
    shown.wf.nChannels = static_cast<WORD>(channels);
    shown.wf.nSamplesPerSec = sampleRate;
    shown.wf.nAvgBytesPerSec = bits == 16 ? sampleRate * 2 : sampleRate;
    shown.wBitsPerSample = static_cast<WORD>(bits);
    display->SetFormat(&shown);
    display->Start();
}

void PMO::FeedWaveDisplay(const void* data, uint32_t length)
{
    WaveDisplayHold hold(eventTarget_);
    if (CWaveDisplay* display = hold.get())
        display->AddData(data, static_cast<int>(length));
}

void PMO::RunWorker(void* self)
{
    PMO* output = static_cast<PMO*>(self);
    output->workerBody_(output);
    output->MarkWorkerGone();
}

void PMO::StartWorker(void (*body)(void* self))
{
    workerBody_ = body;
    worker_ = Thread::CreateThread();
    if (worker_ && !worker_->Create(RunWorker, this)) {
        delete worker_;
        worker_ = nullptr;
    }
}

void PMO::JoinWorker()
{
    if (worker_) {
        worker_->Join();
        delete worker_;
        worker_ = nullptr;
    }
}

bool PMO::EndsItem(int32_t code)
{
    return code == kStreamEndOfStream || code == kStreamDecoderQuit;
}

PMO::EarlyEvent PMO::TakeEarlyEvent(EventStreamBuffer* events)
{
    PlayerEvent* event = events->GetEvent();
    if (!event) {
        if (decoder_)
            decoder_->Wake();
        IsExiting();
        return EarlyEvent::None;
    }
    int32_t code = event->code;
    int result = code == kStreamOutputInfo ? Init(&static_cast<OutputInfoEvent*>(event)->format) : kResultOk;
    delete event;
    if (result != kResultOk)
        return EarlyEvent::OpenFailed;
    // A decoder that quits quietly (a converter's) leaves the item's end to
    // the output. One that ends its stream before the format has failed and
    // says so itself: a TrackEnd racing its Error would decide the item instead.
    if (code == kStreamDecoderQuit)
        PostEvent(new (std::nothrow) PlayerEvent(kEventTrackEnd));
    if (code == kStreamEndOfStream || code == kStreamDecoderQuit)
        return EarlyEvent::Ended;
    return EarlyEvent::Taken;
}

void PMO::Pause()
{
    PipelineUnit::Pause();
    if (input_)
        input_->PauseStream(true);
    PauseDevice(true);
}

void PMO::Resume()
{
    if (input_ && input_->PauseStream(false)) {
        // The input had to restart its stream: what the decoder holds is stale.
        if (decoder_)
            decoder_->Pause();
        input_->Pause();
        if (decoder_) {
            decoder_->WaitUntilParked();
            decoder_->Clear();
        }
        input_->Resume();
        if (decoder_)
            decoder_->Resume();
    }
    PipelineUnit::Resume();
}

int PMO::ChangePosition(int32_t position)
{
    bool wasPaused = paused_;
    if (input_ && input_->IsStreaming())
        return kResultNotSupported;
    MutexLock lock(*lock_);
    // Every worker holds no span of the buffers before any is cleared: the
    // input writes one ring, the decoder reads it and writes the next, this
    // output reads that. A worker that does not park in time (a disk or a
    // device that hangs) leaves the seek undone rather than a ring torn under it.
    if (input_)
        input_->Pause();
    if (decoder_)
        decoder_->Pause();
    Pause();
    bool parked = (!input_ || input_->WaitUntilParked()) && (!decoder_ || decoder_->WaitUntilParked()) &&
                  WaitUntilParked();
    if (parked) {
        if (input_)
            input_->Clear();
        Clear();
        if (decoder_) {
            decoder_->Clear();
            decoder_->ChangePosition(position);
        }
    }
    if (decoder_)
        decoder_->Resume();
    if (input_)
        input_->Resume();
    if (!wasPaused)
        Resume();
    return parked ? kResultOk : kResultPositionError;
}

void PMO::SetLMC(LMC* decoder)
{
    MutexLock lock(*lock_);
    decoder_ = decoder;
}

void PMO::SetPMI(PMI* input)
{
    MutexLock lock(*lock_);
    input_ = input;
}

int PMO::SetTo(const char* url)
{
    MutexLock lock(*lock_);
    if (!decoder_)
        return kResultMissingUnit;
    int result = kResultOk;
    if (input_) {
        result = input_->SetTo(url);
        if (result == kResultOk)
            result = input_->CreateInputBuffer(&pmiBuffer_);
    }
    decoder_->SetInputName(url);
    if (result == kResultOk) {
        EventStreamBuffer* decoded = nullptr;
        result = decoder_->InitDecoder(pmiBuffer_, &decoded);
        if (decoded)
            inputBuffer_ = decoded;
    }
    return result;
}

int PMO::Unused(int32_t)
{
    return kResultOk;
}

bool PMO::IsExiting()
{
    ::Sleep(1);
    return exiting_ || paused_;
}

void PMO::PrebufferSleep()
{
    if (decoder_)
        decoder_->Wake();
    WaitForPrebuffer(false);
    // Cut short by a stop: the player joins this worker to delete the item.
    if (prebufferMs_ > 0)
        Nap(static_cast<unsigned long>(prebufferMs_));
}

void PMO::BufferStatus()
{
    time_t now = g_clock();
    StreamBuffer* decoded = decoder_ ? decoder_->OwnBuffer() : nullptr;
    int32_t outputFill = decoded ? static_cast<int32_t>(decoded->GetBufferPercentage()) : 0;
    int32_t inputFill = input_ && pmiBuffer_ ? static_cast<int32_t>(pmiBuffer_->GetBufferPercentage()) : outputFill;
    if (now == lastStatusSecond_)
        return;
    PostEvent(new BufferStatusEvent(false, inputFill, outputFill));
    lastStatusSecond_ = now;
}

void PMO::WaitForPrebuffer(bool force)
{
    StreamBuffer* decoded = decoder_ ? decoder_->OwnBuffer() : nullptr;
    if (!input_ || !input_->IsStreaming() || !pmiBuffer_ || pmiBuffer_->IsEndOfStream() || !decoded)
        return;
    int32_t inputFill = static_cast<int32_t>(pmiBuffer_->GetBufferPercentage());
    int32_t outputFill = static_cast<int32_t>(decoded->GetBufferPercentage());
    if (!force && (inputFill > 5 || outputFill > 5))
        return;
    while (!exiting_ && inputFill < 75) {
        if (Nap(500))
            break;
        inputFill = static_cast<int32_t>(pmiBuffer_->GetBufferPercentage());
        outputFill = static_cast<int32_t>(decoded->GetBufferPercentage());
        PostEvent(new BufferStatusEvent(true, inputFill, outputFill));
        if (pmiBuffer_->IsEndOfStream())
            break;
    }
}
