// Outputs: the DirectSound output.
#include "DirectSoundOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "EngineContext.h"
#include "EngineResult.h"
#include "DecoderUnit.h"
#include "WaveOutOutput.h"
#include "LogFile.h"
#include "Mutex.h"
#include "PlayerEvent.h"
#include "PropertyStore.h"
#include "RegistrySettings.h"
#include "Semaphore.h"
#include "SettingsStore.h"
#include "StreamBuffer.h"
#include "SystemLibrary.h"
#include "Thread.h"
#include "UnitRegistration.h"
#include "WaveDisplay.h"

namespace {

const uint32_t kBufferBlocks = 32;
// One block short of the ring: a state below this mark leaves room for a whole block, so a write
// never reaches sound that has yet to play.
const uint32_t kFullBlocks = 31;
const uint32_t kLowBlocks = 1;
const uint32_t kStartBlocks = 3;
const uint32_t kSilenceBlocks = 4;
const DWORD kPollMs = 50;
const DWORD kDrainPollMs = 10;
// A playing buffer whose cursor has not moved for this long is taken as dead,
// so that the end of a track never waits for ever.
const DWORD kStalledMs = 2000;
// The stream buffer's answer when a cleared ring took the peeked block away.
const int kBlockGone = -2;
// Kept apart from kBlockGone because the worker gives up on a failed write but simply goes round
// again when the block is gone.
const int kWriteFailed = -3;

}  // namespace

DSoundOuputDevice::DSoundOuputDevice(EngineContext* context) : PMO(context), deviceLock_(new Mutex(false))
{
    HWND found = nullptr;
    // The callback stores each window it sees, so without a title match the last window enumerated
    // is used.
    EnumWindows(FindPlayerWindowProc, reinterpret_cast<LPARAM>(&found));
    // Without any top-level window the desktop still gives DirectSound a focus.
    cooperativeWindow_ = found ? found : GetDesktopWindow();
    // Found at the first output made, not bound at the program's start.
    using EnumerateFn = HRESULT(WINAPI*)(LPDSENUMCALLBACKA, LPVOID);
    static const auto enumerate = KovaSystemProc<EnumerateFn>("dsound.dll", "DirectSoundEnumerateA");
    if (!enumerate || FAILED(enumerate(DSoundEnumProc, this)))
        noDirectSound_ = true;
    // Started only after the enumeration, because the worker's Init reads devices_ and the lock
    // does not guard the filling of that list.
    StartWorker(WorkerThread);
    int32_t window = 0;
    if (properties_ && properties_->GetIntProperty("MainWindow", &window) == 0) {
        HWND mainWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
        // The same wave-output line the waveOut output turns.
        mixer_ = new (std::nothrow) MixerVolume(MixerVolume::kWaveOut, mainWindow);
        // A missing mixer does not stop the output from playing; only the volume calls then answer
        // kResultNotSupported.
        if (!mixer_ || !mixer_->IsOpen()) {
            delete mixer_;
            mixer_ = nullptr;
            if (context_ && context_->log)
                context_->log->Log(kLogOutput, "No mixer.");
        }
    }
}

DSoundOuputDevice::~DSoundOuputDevice()
{
    ReleaseWorker();
    delete mixer_;
    // The worker writes to the secondary buffer, so it must have ended before the buffers go. They
    // in turn go before the sound objects that made them, and the lock goes last because
    // ReleaseSecondary still takes it.
    JoinWorker();
    ShutDownChain();
    ReleaseSecondary();
    if (primary_)
        primary_->Release();
    for (DeviceEntry* entry : devices_) {
        if (entry->sound)
            entry->sound->Release();
        delete entry->guid;
        delete entry;
    }
    delete deviceLock_;
}

BOOL CALLBACK DSoundOuputDevice::FindPlayerWindowProc(HWND window, LPARAM found)
{
    *reinterpret_cast<HWND*>(found) = window;
    char title[128] = {};
    GetWindowTextA(window, title, sizeof title);
    // A zero result ends the enumeration, so the window with the wanted title, compared without
    // regard to case, is the last one stored.
    return lstrcmpiA(title, "Corvina") != 0;
}

// Runs once for each sound device while the constructor enumerates. Returning FALSE ends the
// enumeration but keeps the devices already listed; if the very first one fails, the list stays
// empty and Init refuses every format.
BOOL CALLBACK DSoundOuputDevice::DSoundEnumProc(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID self)
{
    DSoundOuputDevice* output = static_cast<DSoundOuputDevice*>(self);
    DeviceEntry* entry = new (std::nothrow) DeviceEntry;
    if (!entry) {
        output->Log("No sound memory!\n");
        return FALSE;
    }
    // Copied because the entry outlives this callback. The default device comes with a null GUID.
    if (guid)
        entry->guid = new GUID(*guid);
    entry->module = module ? module : "";
    entry->description = description ? description : "";
    using CreateFn = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);
    static const auto create = KovaSystemProc<CreateFn>("dsound.dll", "DirectSoundCreate");
    if (!create || FAILED(create(guid, &entry->sound, nullptr)) || !entry->sound) {
        output->Log("No sound object.\n");
        delete entry->guid;
        delete entry;
        return FALSE;
    }
    output->devices_.push_back(entry);
    return TRUE;
}

void DSoundOuputDevice::Log(const char* format, ...)
{
    if (!context_ || !context_->log)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes in as an argument, so a percent sign in it is not read as a format.
    // Text beyond 511 characters is cut.
    context_->log->Log(kLogOutput, "%s", text);
}

// Runs on the worker for each format the stream announces. A refused format leaves the present
// buffer untouched; a later failure leaves the output closed. The ring may take 0x10000000 bytes,
// so blocks of up to 8388608 bytes pass, and the 64-bit product cannot wrap.
int DSoundOuputDevice::Init(const OutputFormat* format)
{
    if (noDirectSound_ || devices_.empty() || !format)
        return kResultFailure;
    // A format the buffer cannot be sized for is refused before any buffer exists.
    if ((format->bits != 8 && format->bits != 16) || format->channels < 1 || format->channels > 2 ||
        format->sampleRate <= 0 || format->blockSize <= 0 ||
        static_cast<uint64_t>(format->blockSize) * kBufferBlocks > 0x10000000u)
        return kResultFailure;
    // Held to the end of the set-up. ReleaseSecondary and ResetBuffer take it again on this
    // thread, so the mutex has to allow nested locking.
    MutexLock lock(*deviceLock_);
    open_ = false;
    ReleaseSecondary();
    // With -1 here, frame 0 counts as the expected next frame and UpdateTime leaves the byte count
    // alone.
    lastFrame_ = -1;
    playedBytes_ = 0;
    sampleRate_ = static_cast<uint32_t>(format->sampleRate);
    samplesPerFrame_ = format->samplesPerFrame;
    blockSize_ = static_cast<uint32_t>(format->blockSize);
    bytesPerSampleFrame_ = static_cast<uint32_t>(format->bits / 8 * format->channels);
    device_ = devices_.front();
    fillState_ = kFilling;
    // The primary buffer is set up once and then kept for later formats. Where the flag goes back
    // to 0, a later Init tries again.
    if (InterlockedExchange(&device_->inUse, 1) == 0) {
        // Priority level is what entitles the output to set the primary buffer's format below.
        if (FAILED(device_->sound->SetCooperativeLevel(cooperativeWindow_, DSSCL_PRIORITY))) {
            Log("No cooperative level\n");
            device_->inUse = 0;
            return kResultFailure;
        }
        DSBUFFERDESC primaryDesc = {};
        primaryDesc.dwSize = sizeof primaryDesc;
        primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        if (FAILED(device_->sound->CreateSoundBuffer(&primaryDesc, &primary_, nullptr)) || !primary_) {
            Log("No sound buffer.\n");
            primary_ = nullptr;
            device_->inUse = 0;
            return kResultFailure;
        }
        // This is the mixing format, 44100 * 4 = 176400 bytes a second. DirectSound converts a
        // secondary buffer of another format to it, so it need not follow the stream.
        WAVEFORMATEX primaryFormat = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
        if (FAILED(primary_->SetFormat(&primaryFormat))) {
            Log("Sound buffer format error.\n");
            return kResultFailure;
        }
    }
    // With blocks of 4608 bytes the ring has 147456 bytes, is full from 142848, starts to play
    // above 13824, runs low below 4608 and gets 18432 bytes of zeros on an underrun.
    lowMark_ = kLowBlocks * blockSize_;
    bufferSize_ = kBufferBlocks * blockSize_;
    fullMark_ = kFullBlocks * blockSize_;
    startMark_ = kStartBlocks * blockSize_;
    silenceSize_ = kSilenceBlocks * blockSize_;
    waveFormat_.wFormatTag = WAVE_FORMAT_PCM;
    waveFormat_.nChannels = static_cast<WORD>(format->channels);
    waveFormat_.nSamplesPerSec = sampleRate_;
    waveFormat_.nAvgBytesPerSec = bytesPerSampleFrame_ * sampleRate_;
    waveFormat_.nBlockAlign = static_cast<WORD>(bytesPerSampleFrame_);
    waveFormat_.wBitsPerSample = static_cast<WORD>(format->bits);
    waveFormat_.cbSize = 0;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    // Global focus keeps the sound audible while another program's window is active, and the
    // position flag asks for the more exact play cursor that UpdateState counts with.
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                   DSBCAPS_CTRLFREQUENCY;
    desc.dwBufferBytes = bufferSize_;
    desc.lpwfxFormat = &waveFormat_;
    if (FAILED(device_->sound->CreateSoundBuffer(&desc, &secondary_, nullptr)) || !secondary_) {
        Log("Sound 2nd buffer error.\n");
        secondary_ = nullptr;
        return kResultFailure;
    }
    StartWaveDisplay(format->channels, sampleRate_, format->bits);
    open_ = true;
    // The memory of a new buffer is not cleared by its creation, so the reset zeroes it as well as
    // setting the offsets.
    ResetBuffer();
    return kResultOk;
}

void DSoundOuputDevice::ReleaseSecondary()
{
    MutexLock lock(*deviceLock_);
    if (secondary_) {
        secondary_->Stop();
        secondary_->Release();
        secondary_ = nullptr;
    }
}

// Copies into the ring, or writes zeros when source is null. The caller holds deviceLock_ and has
// checked that secondary_ exists.
bool DSoundOuputDevice::LockedWrite(uint32_t offset, const void* source, uint32_t bytes)
{
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    HRESULT result = secondary_->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0);
    // A lost buffer has to be restored before it can be locked again; one retry is made.
    if (result == DSERR_BUFFERLOST) {
        if (FAILED(secondary_->Restore())) {
            Log("Write sound buffer error.\n");
            return false;
        }
        result = secondary_->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0);
    }
    if (FAILED(result)) {
        Log("Sound 2nd buffer error.\n");
        return false;
    }
    const unsigned char* bytesIn = static_cast<const unsigned char*>(source);
    if (bytesIn)
        std::memcpy(first, bytesIn, firstBytes);
    else
        std::memset(first, 0, firstBytes);
    // A span that crosses the end of the ring comes back in two parts: in a ring of 147456 bytes,
    // 1000 bytes from offset 147000 split into 456 at the end and 544 at the start.
    if (second && secondBytes) {
        if (bytesIn)
            std::memcpy(second, bytesIn + firstBytes, secondBytes);
        else
            std::memset(second, 0, secondBytes);
    }
    return SUCCEEDED(secondary_->Unlock(first, firstBytes, second, secondBytes));
}

void DSoundOuputDevice::ResetBuffer()
{
    MutexLock lock(*deviceLock_);
    // Both offsets must match the cursor set to 0 below, or the next UpdateState would count sound
    // as played that never was.
    writeOffset_ = 0;
    lastPlayCursor_ = 0;
    queued_ = 0;
    fillState_ = kFilling;
    if (secondary_) {
        secondary_->SetCurrentPosition(0);
        LockedWrite(0, nullptr, bufferSize_);
    }
    stoppedAndCleared_ = true;
}

// The play position and the queued data stay as they are, so a later Play goes on from the same
// spot.
void DSoundOuputDevice::StopBuffer()
{
    MutexLock lock(*deviceLock_);
    if (secondary_)
        secondary_->Stop();
}

int DSoundOuputDevice::PauseDevice(bool stop)
{
    if (stop)
        StopBuffer();
    return kResultOk;
}

void DSoundOuputDevice::Pause()
{
    {
        // The flag and the stop change under one lock; otherwise an UpdateState in between could
        // still see resumed_ set and start the buffer again.
        MutexLock lock(*deviceLock_);
        resumed_ = false;
        StopBuffer();
    }
    PMO::Pause();
}

void DSoundOuputDevice::Resume()
{
    {
        MutexLock lock(*deviceLock_);
        resumed_ = true;
        // What was queued at the pause plays on; a cleared buffer waits for the
        // fill machine.
        if (secondary_ && !stoppedAndCleared_ && fillState_ != kFilling)
            secondary_->Play(0, 0, DSBPLAY_LOOPING);
    }
    PMO::Resume();
}

void DSoundOuputDevice::Clear()
{
    ResetBuffer();
    PipelineUnit::Clear();
}

int DSoundOuputDevice::GetVolume(int32_t* left, int32_t* right)
{
    return mixer_ ? mixer_->GetVolume(left, right) : kResultNotSupported;
}

int DSoundOuputDevice::SetVolume(int32_t left, int32_t right)
{
    if (!mixer_)
        return kResultNotSupported;
    // Negative values are raised to 0 first, since -1 converted to unsigned would become
    // 4294967295.
    return mixer_->SetVolume(left < 0 ? 0 : static_cast<uint32_t>(left), right < 0 ? 0 : static_cast<uint32_t>(right));
}

// The step that drives playback: it measures how far the cursor has moved, frees that room,
// advances the fill state and starts or stops the buffer to suit. It returns the new state, or -1
// when there is no buffer or position. While the buffer plays, calls must come more often than
// once per turn of the ring, because a full turn looks like no movement; 147456 bytes last about
// 0.84 seconds at 176400 bytes a second.
int DSoundOuputDevice::UpdateState()
{
    MutexLock lock(*deviceLock_);
    if (!secondary_)
        return -1;
    DWORD playCursor = 0;
    if (FAILED(secondary_->GetCurrentPosition(&playCursor, nullptr)))
        return -1;
    playCursor %= bufferSize_;
    // When the cursor has wrapped, both pieces count: from 147000 to 544 in a ring of 147456 bytes
    // is 456 + 544 = 1000.
    uint32_t played = playCursor >= lastPlayCursor_ ? playCursor - lastPlayCursor_
                                                    : bufferSize_ - lastPlayCursor_ + playCursor;
    if (played > 0) {
        // What has been played is free room: zero it so that a cursor running
        // past the data plays silence.
        LockedWrite(lastPlayCursor_, nullptr, played);
    }
    lastPlayCursor_ = playCursor;
    playedBytes_ += played;
    // The cursor may have run past the data, so the count stops at 0 instead of wrapping round.
    queued_ = played >= queued_ ? 0 : queued_ - played;
    switch (fillState_) {
    case kFilling:
        // Playback starts with the fourth block, as three only reach the mark. At the end of the
        // stream any rest is enough, or a short tail would never be heard.
        if (queued_ > startMark_ || (draining_ && queued_ > 0)) {
            stoppedAndCleared_ = false;
            fillState_ = queued_ < fullMark_ ? kRoom : kFull;
        }
        break;
    case kRoom:
    case kFull:
        // Zeros go in behind the last sound, so the cursor does not run off the data before the
        // next poll. While draining nothing more is due, so the ring may simply run empty.
        if (queued_ < lowMark_ && !draining_) {
            WriteBuffer(false, silenceSize_);
            fillState_ = kUnderrun;
        } else if (queued_ == 0) {
            fillState_ = kUnderrun;
        } else {
            fillState_ = queued_ < fullMark_ ? kRoom : kFull;
        }
        break;
    case kUnderrun:
        // Below the size of the zeros, the last real sound has played. With 1000 bytes left at the
        // underrun the count was 19432, so the reset comes once more than 1000 bytes have gone;
        // filling then starts afresh.
        if (queued_ < silenceSize_ || (draining_ && queued_ == 0)) {
            StopBuffer();
            ResetBuffer();
        }
        break;
    }
    // The buffer plays exactly while the unit runs and the machine is past
    // filling: a pause or a seek racing this step cannot leave it stopped.
    if (fillState_ != kFilling) {
        DWORD status = 0;
        secondary_->GetStatus(&status);
        bool run = resumed_ && !paused_;
        if (run && !(status & DSBSTATUS_PLAYING))
            secondary_->Play(0, 0, DSBPLAY_LOOPING);
        else if (!run && (status & DSBSTATUS_PLAYING))
            secondary_->Stop();
    }
    return fillState_;
}

// Puts one span into the ring, from the stream or as zeros. The size is not checked against the
// free room: callers first wait for a state that leaves enough.
int DSoundOuputDevice::WriteBuffer(bool fromStream, uint32_t bytes)
{
    StreamBuffer* input = inputBuffer_;
    void* block = nullptr;
    if (fromStream) {
        if (!input || input->BeginRead(&block, bytes) != kBufferOk)
            return kBlockGone;
    }
    bool written;
    {
        MutexLock lock(*deviceLock_);
        written = secondary_ && LockedWrite(writeOffset_, fromStream ? block : nullptr, bytes);
        if (written) {
            // Wraps at the end of the ring: 142848 + 4608 = 147456 gives offset 0.
            writeOffset_ = (writeOffset_ + bytes) % bufferSize_;
            queued_ += bytes;
            if (fromStream)
                streamBytesWritten_ += bytes;
        }
    }
    if (fromStream) {
        // The display reads the block before EndRead hands its space back to the stream's writer.
        if (written)
            FeedWaveDisplay(block, bytes);
        // A failed write consumes nothing. Once BeginRead has succeeded, each path must come
        // through here to close the read.
        input->EndRead(written ? bytes : 0);
    }
    return written ? kResultOk : kWriteFailed;
}

// Asks whether a whole block is ready and consumes nothing, so the worker learns of an event or
// the end of the stream before it waits for room.
int DSoundOuputDevice::PeekBlock()
{
    StreamBuffer* input = inputBuffer_;
    if (!input)
        return kBufferNotEnoughData;
    void* block = nullptr;
    int result = input->BeginRead(&block, blockSize_);
    if (result == kBufferOk)
        input->EndRead(0);
    return result;
}

int DSoundOuputDevice::WaitForRoom()
{
    for (;;) {
        if (exiting_)
            return kBufferShuttingDown;
        if (paused_)
            return kBlockGone;  // parks first, then peeks again
        int state = UpdateState();
        if (state == kRoom || state == kFilling)
            break;
        sleepSemaphore_->Wait(kPollMs);
    }
    // The block is fetched anew here, since the stream may have been cleared during the wait; the
    // answer is then kBlockGone.
    return WriteBuffer(true, blockSize_);
}

void DSoundOuputDevice::UpdateTime(const TimestampEvent* event)
{
    if (sampleRate_ == 0)
        return;
    uint32_t seconds;
    {
        MutexLock lock(*deviceLock_);
        // Only a jump in the frame numbers, such as after a seek, resets the count. Frame 100 with
        // 1152 samples of 4 bytes gives 460800 bytes, which at 176400 a second shows as 2 seconds.
        // Otherwise the cursor's own movement keeps the time.
        if (event->frame != lastFrame_ + 1 && event->frame >= 0)
            playedBytes_ = uint64_t(bytesPerSampleFrame_) * uint32_t(samplesPerFrame_) * uint32_t(event->frame);
        lastFrame_ = event->frame;
        seconds = static_cast<uint32_t>(playedBytes_ / (uint64_t(bytesPerSampleFrame_) * sampleRate_));
    }
    PostEvent(new MediaTimeEvent(static_cast<int32_t>(seconds / 3600), static_cast<int32_t>(seconds % 3600 / 60),
                                 static_cast<int32_t>(seconds % 60), static_cast<float>(seconds)));
}

void DSoundOuputDevice::Drain()
{
    // The rest of the stream that did not fill a whole block plays too.
    if (StreamBuffer* input = inputBuffer_) {
        // Cut down to whole sample frames: 4611 bytes of 16-bit stereo leave 4608, so the channels
        // cannot end up shifted.
        uint32_t rest = input->GetCount();
        if (bytesPerSampleFrame_)
            rest -= rest % bytesPerSampleFrame_;
        while (rest > 0 && !exiting_) {
            int state = UpdateState();
            // Neither state may take data: a full ring has no room for a block, and an underrun
            // must first reach its reset.
            if (state == kFull || state == kUnderrun) {
                sleepSemaphore_->Wait(kPollMs);
                continue;
            }
            uint32_t step = rest < blockSize_ ? rest : blockSize_;
            if (WriteBuffer(true, step) != kResultOk)
                break;
            rest -= step;
        }
    }
    // Set only after the rest has been written. From here UpdateState starts even a short tail and
    // adds no zeros.
    draining_ = true;
    DWORD stalledSince = GetTickCount();
    uint64_t lastPlayed = playedBytes_;
    while (!exiting_) {
        if (paused_) {
            if (WaitWhilePaused())
                break;
            // Time spent paused must not count as a stall.
            stalledSince = GetTickCount();
            continue;
        }
        int state = UpdateState();
        // An empty ring back in the filling state has played everything out.
        if (state < 0 || (state == kFilling && queued_ == 0))
            break;
        if (playedBytes_ != lastPlayed) {
            lastPlayed = playedBytes_;
            stalledSince = GetTickCount();
        } else if (GetTickCount() - stalledSince > kStalledMs) {
            Log("Sound device stalled.\n");
            break;
        }
        sleepSemaphore_->Wait(kDrainPollMs);
    }
    draining_ = false;
    StopBuffer();
}

void DSoundOuputDevice::FailDevice(const char* prefix)
{
    ReportError(prefix, Text("Sound device Error!"));
    PostEvent(new PlayerEvent(kEventError));
}

// Takes ownership of the event and deletes it on each path. False tells the worker to end: after a
// device failure, or once the track is over.
bool DSoundOuputDevice::HandleEvent(PlayerEvent* event, const char* errorPrefix)
{
    switch (event->code) {
    case kStreamOutputInfo: {
        int result = Init(&static_cast<OutputInfoEvent*>(event)->format);
        delete event;
        if (result != kResultOk) {
            FailDevice(errorPrefix);
            return false;
        }
        return true;
    }
    case kStreamPauseOutput:
        if (open_)
            PauseDevice(true);
        break;
    case kStreamTimestamp:
        if (open_)
            UpdateTime(static_cast<TimestampEvent*>(event));
        break;
    case kStreamEndOfStream:
    case kStreamDecoderQuit:
        delete event;
        if (open_)
            Drain();
        // A unit that is being shut down reports no track end, because the drain was broken off
        // rather than finished.
        if (!exiting_)
            PostEvent(new SimpleEvent(kEventTrackEnd));
        return false;
    default:
        break;
    }
    delete event;
    return true;
}

void DSoundOuputDevice::WorkerThread(void* self)
{
    static_cast<DSoundOuputDevice*>(self)->Work();
}

void DSoundOuputDevice::Work()
{
    // Nothing plays before the first Resume; the wake-up goes through Sleep so
    // that the unit counts as busy from here on.
    while (!resumed_ && !exiting_)
        pauseSemaphore_->Wait(-1);
    PipelineUnit::Wake();
    if (Sleep())
        return;
    PrebufferSleep();
    if (worker_ && context_)
        worker_->SetPriority(WorkerPriorityIndex(context_->settings));
    while (!exiting_) {
        if (WaitWhilePaused())
            break;
        EventStreamBuffer* events = static_cast<EventStreamBuffer*>(inputBuffer_);
        // Without a format there is no block size to read by, so only events are taken until Init
        // has opened the device.
        if (!open_) {
            if (!events) {
                sleepSemaphore_->Wait(kPollMs);
                continue;
            }
            EarlyEvent early = TakeEarlyEvent(events);
            if (early == EarlyEvent::OpenFailed)
                FailDevice("01:%s");
            if (early == EarlyEvent::OpenFailed || early == EarlyEvent::Ended)
                return;
            continue;
        }
        int result = PeekBlock();
        if (result == kBufferShuttingDown)
            break;
        if (result == kBufferNotEnoughData || result == kBufferEndOfStream) {
            if (decoder_)
                decoder_->Wake();
            WaitForPrebuffer(false);
            // Parks until the decoder has written more (or the unit is paused).
            sleepSemaphore_->Wait(kPollMs);
            // Even with no new data the ring needs this step: it zeroes what has played and
            // notices the underrun.
            UpdateState();
            continue;
        }
        if (result == kBufferEventDue) {
            PlayerEvent* event = events ? events->GetEvent() : nullptr;
            if (event && !HandleEvent(event, "00:%s"))
                return;
            continue;
        }
        if (result != kBufferOk) {
            ReportError("Internal error occured.");
            Log("Read buffer error: %d\n", result);
            return;
        }
        result = WaitForRoom();
        if (result == kBufferShuttingDown)
            break;
        if (result == kWriteFailed) {
            FailDevice("00:%s");
            return;
        }
        // A block has just left the stream, so the decoder can go on writing.
        if (decoder_)
            decoder_->Wake();
        BufferStatus();
    }
    Log("End palying\n");
}

void* NewDSoundOuputDevice(EngineContext* context)
{
    // The void pointer loses the type, so the conversion to PMO comes first; the receiver has to
    // cast back to that same base.
    return static_cast<PMO*>(new DSoundOuputDevice(context));
}

bool RegisterDSoundOuputDevice()
{
    return SetUnitFactory(UnitName::kDSoundOuputDevice, NewDSoundOuputDevice);
}
