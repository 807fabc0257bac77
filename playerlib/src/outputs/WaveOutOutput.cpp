// Outputs: the waveOut output.
#include "WaveOutOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "EngineContext.h"
#include "EngineResult.h"
#include "DecoderUnit.h"
#include "LogFile.h"
#include "Mutex.h"
#include "PlayerEvent.h"
#include "PropertyStore.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "StreamBuffer.h"
#include "Thread.h"
#include "WaveDisplay.h"

namespace {

// The initialisers are positional, so their order has to follow the field order of WaveOutApi; an
// entry moved on one side only can still compile when two signatures match, as with reset and
// close.
const WaveOutApi kWinmm = {waveOutOpen,    waveOutPrepareHeader, waveOutUnprepareHeader, waveOutWrite,
                           waveOutReset,   waveOutClose,         waveOutPause,           waveOutRestart,
                           waveOutGetPosition, mixerOpen,        mixerClose,             mixerGetLineInfoA,
                           mixerGetLineControlsA, mixerGetControlDetailsA, mixerSetControlDetails};
// The waveOut and mixer calls below go through this pointer, so a swap also reaches devices that
// are already open: a handle opened by one table would be closed by the other.
const WaveOutApi* g_api = &kWinmm;

const uint32_t kHeaderSize = sizeof(WAVEHDR);

// The signed view of dwUser carries the header's state: 0 is free, n > 0 means write number n is
// with the device, and -n means the device has returned it but its bytes are still held in the
// ring.
LONG_PTR UserOf(const WAVEHDR* header)
{
    return static_cast<LONG_PTR>(header->dwUser);
}

}  // namespace

// Hands back the table that was in force, so that a caller can put it back afterwards.
const WaveOutApi* SetWaveOutApi(const WaveOutApi* api)
{
    const WaveOutApi* previous = g_api;
    g_api = api ? api : &kWinmm;
    return previous;
}

const WaveOutApi& RealWaveOutApi()
{
    return kWinmm;
}

// --- mixer -------------------------------------------------------------------

MixerVolume::MixerVolume(int kind, HWND window)
{
    Open(kind, window);
}

MixerVolume::~MixerVolume()
{
    if (mixer_)
        g_api->mixerClose(mixer_);
}

// Goes from mixer to line to volume control. A failure after mixerOpen leaves the handle open but
// opened_ false, so IsOpen says no and the next Open or the destructor closes the handle.
bool MixerVolume::Open(int kind, HWND window)
{
    if (mixer_) {
        g_api->mixerClose(mixer_);
        mixer_ = nullptr;
    }
    opened_ = false;
    lineName_.clear();
    controlName_.clear();
    if (g_api->mixerOpen(&mixer_, 0, reinterpret_cast<DWORD_PTR>(window), 0, window ? CALLBACK_WINDOW : 0) !=
        MMSYSERR_NOERROR) {
        mixer_ = nullptr;
        return false;
    }
    MIXERLINEA line = {};
    line.cbStruct = sizeof line;
    line.dwComponentType = kind == kWaveOut ? MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT
                           : kind == kCdAudio ? MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC
                                              : MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    if (g_api->lineInfo(reinterpret_cast<HMIXEROBJ>(mixer_), &line,
                        MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return false;
    MIXERLINECONTROLSA controls = {};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control_;
    // The control's description is written straight into the member, which is why cControls is 1
    // and cbmxctrl is the size of that one structure.
    controls.pamxctrl = &control_;
    if (g_api->lineControls(reinterpret_cast<HMIXEROBJ>(mixer_), &controls,
                            MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
        return false;
    lineName_ = line.szName;
    controlName_ = control_.szName;
    minimum_ = control_.Bounds.dwMinimum;
    maximum_ = control_.Bounds.dwMaximum;
    controlId_ = control_.dwControlID;
    // A control with an empty range counts as not open, because GetVolume divides by maximum_ -
    // minimum_.
    opened_ = maximum_ > minimum_;
    return opened_;
}

int MixerVolume::GetVolume(int32_t* left, int32_t* right)
{
    if (!IsOpen())
        return MMSYSERR_INVALHANDLE;
    MIXERCONTROLDETAILS_UNSIGNED values[2] = {};
    MIXERCONTROLDETAILS details = {};
    details.cbStruct = sizeof details;
    details.dwControlID = controlId_;
    details.cChannels = 2;
    details.cbDetails = sizeof values[0];
    details.paDetails = values;
    MMRESULT result = g_api->getDetails(reinterpret_cast<HMIXEROBJ>(mixer_), &details, MIXER_OBJECTF_HMIXER);
    if (result != MMSYSERR_NOERROR)
        return static_cast<int>(result);
    double range = static_cast<double>(maximum_ - minimum_);
    int32_t percent[2];
    for (int i = 0; i < 2; ++i) {
        // A value below the minimum would wrap in the unsigned subtraction, so it is raised first.
        // The added 0.5 rounds to the nearest percent: with a range of 0 to 65535, 32768 gives
        // 50.0008 and reads as 50.
        uint32_t value = values[i].dwValue < minimum_ ? minimum_ : values[i].dwValue;
        percent[i] = static_cast<int32_t>((value - minimum_) * 100.0 / range + 0.5);
    }
    if (left)
        *left = percent[0];
    if (right)
        *right = percent[1];
    return percent[1];
}

int MixerVolume::SetVolume(uint32_t left, uint32_t right)
{
    if (!IsOpen())
        return MMSYSERR_INVALHANDLE;
    // Only the upper end needs a limit here, as the parameters are unsigned; a negative number
    // cast to them would come out as 100, so MCIOuputDevice::SetVolume turns negatives into 0
    // before the call.
    uint32_t percent[2] = {left > 100 ? 100 : left, right > 100 ? 100 : right};
    MIXERCONTROLDETAILS_UNSIGNED values[2];
    // The minimum belongs in the value, and 64-bit products cannot wrap: a read
    // gives back the percent that was set.
    for (int i = 0; i < 2; ++i)
        values[i].dwValue = minimum_ + static_cast<uint32_t>((uint64_t(maximum_ - minimum_) * percent[i] + 50) / 100);
    MIXERCONTROLDETAILS details = {};
    details.cbStruct = sizeof details;
    details.dwControlID = controlId_;
    details.cChannels = 2;
    details.cbDetails = sizeof values[0];
    details.paDetails = values;
    return static_cast<int>(g_api->setDetails(reinterpret_cast<HMIXEROBJ>(mixer_), &details, MIXER_OBJECTF_HMIXER));
}

// --- debug trace ---------------------------------------------------------------

HWND FindDebugWindow()
{
    return FindWindowA("#32770", "Debug32");
}

// Passes the text to the debug window as a global atom, since a plain pointer would mean nothing
// in another process. Without such a window the call does nothing.
void DebugTrace(const char* format, ...)
{
    // The window found is kept between calls and looked up again once IsWindow says that it has
    // gone.
    static HWND window = nullptr;
    if (!window || !IsWindow(window))
        window = FindDebugWindow();
    if (!window || !format)
        return;
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A global atom name holds at most 255 characters, so longer text is cut to 254 instead of
    // making GlobalAddAtomA fail.
    text[254] = '\0';
    ATOM atom = GlobalAddAtomA(text);
    if (!atom)
        return;
    // SendMessageA returns only after the window has handled the message, so the atom can be
    // deleted right after it; a posted message might arrive when the atom is already gone.
    SendMessageA(window, 0x401, 0, atom);
    GlobalDeleteAtom(atom);
}

// --- waveOut output ------------------------------------------------------------

PMO* NewMCIOuputDevice(EngineContext* context)
{
    return new (std::nothrow) MCIOuputDevice(context);
}

MCIOuputDevice::MCIOuputDevice(EngineContext* context) : PMO(context)
{
    paused_ = true;  // the worker parks until the first Resume
    ringLock_ = new CriticalSection;
    // Auto-reset and initially unset: a SetEvent made while the worker is busy is kept, and the
    // next WaitForDevice returns at once.
    deviceEvent_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // With the player window's handle the mixer tells that window of every
    // volume change, whoever makes it (MM_MIXM_CONTROL_CHANGE).
    int32_t window = 0;
    HWND mainWindow = nullptr;
    if (properties_ && properties_->GetIntProperty("MainWindow", &window) == 0)
        mainWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
    mixer_ = new (std::nothrow) MixerVolume(MixerVolume::kWaveOut, mainWindow);
    // Comes last, because the worker may run immediately and uses the lock and the event created
    // above.
    StartWorker(WorkerThread);
}

// The worker is released and joined before the device is closed, as it works on the headers that
// CloseDevice frees. The event outlives the device because the callback sets it.
MCIOuputDevice::~MCIOuputDevice()
{
    ReleaseWorker();
    // The worker may be sitting in WaitForDevice; this ends that wait at once instead of after its
    // timeout.
    if (deviceEvent_)
        SetEvent(deviceEvent_);
    JoinWorker();
    CloseDevice();
    if (deviceEvent_)
        CloseHandle(deviceEvent_);
    delete ringLock_;
    delete mixer_;
    if (context_ && context_->log)
        context_->log->Log(kLogDecode, "sound card thread exited.\n");
    ShutDownChain();
}

// Does nothing when no device is open, so Init and the destructor can call it freely. The counters
// are left as they are; Init restarts them.
void MCIOuputDevice::CloseDevice()
{
    if (!deviceOpen_)
        return;
    // The reset makes the device give back its queued buffers. A header still queued cannot be
    // unprepared, and its memory must not be freed while the device may use it.
    g_api->reset(device_);
    for (uint32_t i = 0; i < headerCount_; ++i)
        if (headers_[i].dwFlags & WHDR_PREPARED)
            g_api->unprepare(device_, &headers_[i], kHeaderSize);
    // A device that still reports buffers playing is tried again every 100 ms, for about five
    // seconds at most.
    for (int tries = 0; g_api->close(device_) == WAVERR_STILLPLAYING && tries < 50; ++tries)
        ::Sleep(100);
    deviceOpen_ = false;
    device_ = nullptr;
    delete[] headers_;
    headers_ = nullptr;
    headerCount_ = 0;
}

// Runs on the device's side while the worker may be inside GetFreeHeader. It only marks the header
// as returned and wakes the worker; unpreparing it and freeing its ring bytes are left to
// GetFreeHeader.
void CALLBACK MCIOuputDevice::WaveOutProc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR)
{
    if (message != WOM_DONE || !header)
        return;
    WAVEHDR* done = reinterpret_cast<WAVEHDR*>(header);
    // No lock here: the device thread must never wait for the worker. A stale
    // notice (the header was reset and handed out again) finds no DONE flag.
    if (!(done->dwFlags & WHDR_DONE))
        return;
    volatile LONG_PTR* user = reinterpret_cast<volatile LONG_PTR*>(&done->dwUser);
    LONG_PTR n = *user;
    // Number 7 becomes -7, but only if the field still holds 7 at the moment of the exchange. If
    // the header was cleared or numbered anew in between, the newer value stays.
    if (n > 0)
        InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(user), reinterpret_cast<void*>(-n),
                                          reinterpret_cast<void*>(n));
    // SetEvent is one of the few calls a device callback may make.
    if (instance)
        if (HANDLE event = reinterpret_cast<MCIOuputDevice*>(instance)->deviceEvent_)
            SetEvent(event);
}

// Sets up the device for a new format, closing an earlier one first. The worker calls it when an
// output-info event comes out of the stream.
int MCIOuputDevice::Init(const OutputFormat* info)
{
    // The block size and the sample rate are divisors further on, so zero or negative values are
    // refused before any state changes.
    if (!info || info->blockSize <= 0 || info->channels <= 0 || info->sampleRate <= 0 || !inputBuffer_)
        return kResultFailure;
    CloseDevice();
    channels_ = info->channels;
    sampleRate_ = static_cast<uint32_t>(info->sampleRate);
    samplesPerFrame_ = info->samplesPerFrame;
    blockSize_ = static_cast<uint32_t>(info->blockSize);
    bytesPerSampleFrame_ = static_cast<uint32_t>(info->bits / 8 * info->channels);
    // One header fewer than the whole blocks in the ring, but at least one: a ring of 65536 bytes
    // with blocks of 4608 holds 14 blocks and gets 13 headers.
    headerCount_ = inputBuffer_->GetSize() / blockSize_;
    headerCount_ = headerCount_ > 1 ? headerCount_ - 1 : 1;
    format_.wFormatTag = WAVE_FORMAT_PCM;
    format_.nChannels = static_cast<WORD>(channels_);
    format_.nSamplesPerSec = sampleRate_;
    format_.nBlockAlign = static_cast<WORD>(info->bits / 8 * channels_);
    format_.nAvgBytesPerSec = format_.nBlockAlign * sampleRate_;
    format_.wBitsPerSample = static_cast<WORD>(info->bits);
    format_.cbSize = 0;
    // The result is checked only after the headers are set up, so a failed allocation has to close
    // the device itself if the open worked.
    MMRESULT opened = g_api->open(&device_, WAVE_MAPPER, &format_, reinterpret_cast<DWORD_PTR>(&WaveOutProc),
                                  reinterpret_cast<DWORD_PTR>(this),
                                  CALLBACK_FUNCTION | WAVE_ALLOWSYNC);
    headers_ = new (std::nothrow) WAVEHDR[headerCount_];
    if (!headers_) {
        if (opened == MMSYSERR_NOERROR)
            g_api->close(device_);
        return kResultFailure;
    }
    std::memset(headers_, 0, sizeof(WAVEHDR) * headerCount_);
    for (uint32_t i = 0; i < headerCount_; ++i)
        headers_[i].dwBufferLength = blockSize_;
    // GetFreeHeader expects the numbering of writes to start from equal counters, and the new
    // device holds none of the ring's bytes.
    writesIssued_ = writesReleased_ = bytesInUse_ = 0;
    if (opened != MMSYSERR_NOERROR)
        return kResultFailure;
    deviceOpen_ = true;
    StartWaveDisplay(format_.nChannels, sampleRate_, info->bits);
    return kResultOk;
}

int MCIOuputDevice::GetVolume(int32_t* left, int32_t* right)
{
    return mixer_ ? mixer_->GetVolume(left, right) : 0;
}

int MCIOuputDevice::SetVolume(int32_t left, int32_t right)
{
    return mixer_ ? mixer_->SetVolume(left < 0 ? 0 : left, right < 0 ? 0 : right) : 0;
}

// The flag is not looked at: either value pauses the device, and Resume is what restarts it.
int MCIOuputDevice::PauseDevice(bool)
{
    if (deviceOpen_)
        g_api->pause(device_);
    return kResultOk;
}

// A worker in WaitForDevice waits on deviceEvent_, so that event is set as well as the base class
// being told.
void MCIOuputDevice::Wake()
{
    PipelineUnit::Wake();
    if (deviceEvent_)
        SetEvent(deviceEvent_);
}

void MCIOuputDevice::WaitForDevice()
{
    // Nothing changes for the worker between two headers coming back, except
    // new data from the decoder, which says nothing. The wait is a quarter of
    // what the device still has queued, so new data is written long before the
    // device runs dry; with nothing queued there is no hurry.
    DWORD timeout = 10;
    uint32_t queued = bytesInUse_;
    if (queued > 0 && format_.nAvgBytesPerSec > 0) {
        // At 176400 bytes a second, 17640 queued bytes last 100 ms and give a wait of 25 ms. A
        // full second would give 250 ms, which is cut to 50; the lower limit of 1 keeps the loop
        // from spinning.
        uint64_t ms = uint64_t(queued) * 1000 / format_.nAvgBytesPerSec / 4;
        timeout = ms < 1 ? 1 : ms > 50 ? 50 : static_cast<DWORD>(ms);
    }
    if (deviceEvent_)
        WaitForSingleObject(deviceEvent_, timeout);
    else
        ::Sleep(timeout);
}

// Dropping the time base makes UpdateTime stay quiet until the next timestamp event anchors the
// position again.
void MCIOuputDevice::Pause()
{
    timeBase_ = kTimeBaseUnset;
    PMO::Pause();
}

// The device is restarted before the base class resumes, so it is already running when the worker
// goes on to write.
void MCIOuputDevice::Resume()
{
    if (deviceOpen_)
        g_api->restart(device_);
    PMO::Resume();
}

// Throws away what is queued, for example on a change of position. Headers, counters and the
// buffer's in-use count go back to zero together, as the release order in GetFreeHeader depends on
// their agreement.
void MCIOuputDevice::Clear()
{
    if (deviceOpen_) {
        g_api->reset(device_);
        CriticalSectionLock lock(*ringLock_);
        for (uint32_t i = 0; i < headerCount_; ++i) {
            if (headers_[i].dwFlags & WHDR_PREPARED)
                g_api->unprepare(device_, &headers_[i], kHeaderSize);
            // Wiping the header clears both the DONE flag and the write number, so a late callback
            // for it finds nothing to mark.
            std::memset(&headers_[i], 0, sizeof(WAVEHDR));
            headers_[i].dwBufferLength = blockSize_;
        }
        writesIssued_ = writesReleased_ = bytesInUse_ = 0;
        if (inputBuffer_)
            static_cast<EventStreamBuffer*>(inputBuffer_)->SetBytesInUse(0);
        // A device reset while paused may stay paused whatever follows: a fresh
        // device starts the new position in a known state (and at position 0).
        if (g_api->close(device_) == MMSYSERR_NOERROR) {
            device_ = nullptr;
            if (g_api->open(&device_, WAVE_MAPPER, &format_, reinterpret_cast<DWORD_PTR>(&WaveOutProc),
                                  reinterpret_cast<DWORD_PTR>(this),
                            CALLBACK_FUNCTION | WAVE_ALLOWSYNC) != MMSYSERR_NOERROR) {
                device_ = nullptr;
                deviceOpen_ = false;
                // The failure is only noted here; the worker sees the flag on its next round,
                // reports the error and ends.
                reopenFailed_ = true;
            }
        }
    }
    timeBase_ = kTimeBaseUnset;
    PipelineUnit::Clear();
}

// Gives the oldest bytes back to the ring, so calls must come in the order of the writes and with
// ringLock_ held, as GetFreeHeader does. The in-use count drops only if the buffer accepted the
// release.
int MCIOuputDevice::ReleaseBlock(uint32_t bytes)
{
    auto* events = static_cast<EventStreamBuffer*>(inputBuffer_);
    int result = events->EndRead(bytes);
    if (result != kBufferOk)
        return result;
    bytesInUse_ -= bytes;
    events->SetBytesInUse(static_cast<int>(bytesInUse_));
    return kResultOk;
}

void MCIOuputDevice::WakeDecoderForRoom()
{
    // A header gives back one block: the decoder is woken when a quarter of the
    // ring is free, so that it makes a run of blocks per wake instead of one.
    // The ring then still holds three quarters of queued sound.
    auto* events = static_cast<EventStreamBuffer*>(inputBuffer_);
    if (!decoder_ || !events)
        return;
    uint32_t size = events->GetSize();
    uint32_t count = events->GetCount();
    // With a ring of 65536 bytes the wake comes once 16384 are free, that is at a count of 49152
    // or less. The check of count against size keeps the unsigned subtraction from wrapping.
    if (count <= size && (size - count) * 4 >= size)
        decoder_->Wake();
}

// Takes back returned headers in write order and, unless releaseOnly is set, hands out a free one
// with the next number. With releaseOnly it makes one pass and returns null, which is then no
// error. Otherwise it waits for a header, and null means pause, exit or a failed release.
WAVEHDR* MCIOuputDevice::GetFreeHeader(bool releaseOnly)
{
    while (!exiting_) {
        bool roomFreed = false;
        {
            CriticalSectionLock lock(*ringLock_);
            for (uint32_t i = 0; i < headerCount_; ++i) {
                WAVEHDR* header = &headers_[i];
                LONG_PTR user = UserOf(header);
                // The ring can only be freed from its front, so a header is taken when it is the
                // next in line. With 4 writes released, -6 has to wait until -5 has been handled,
                // even if it comes first in the array.
                if (user < 0 && static_cast<uint32_t>(-user) == writesReleased_ + 1) {
                    g_api->unprepare(device_, header, kHeaderSize);
                    if (ReleaseBlock(header->dwBufferLength) != kResultOk)
                        return nullptr;
                    header->dwUser = 0;
                    header->dwFlags = 0;
                    ++writesReleased_;
                    user = 0;
                    roomFreed = true;
                }
                if (!releaseOnly && user == 0) {
                    // The number is set before the header reaches the device, so that a callback
                    // which comes right after the write already finds a positive value to flip.
                    header->dwUser = ++writesIssued_;
                    if (roomFreed)
                        WakeDecoderForRoom();
                    return header;
                }
            }
        }
        // Only a returned header makes room in the ring: that is when a decoder
        // waiting for room has something to do.
        if (roomFreed)
            WakeDecoderForRoom();
        if (releaseOnly)
            return nullptr;
        // A second pass picks up headers that stand earlier in the array than the one just
        // released and have become next in line through it.
        GetFreeHeader(true);
        // Equal counters mean that the device has nothing left to play, so the position is
        // anchored afresh by the next timestamp.
        if (writesIssued_ == writesReleased_)
            timeBase_ = kTimeBaseUnset;
        WaitForPrebuffer(false);
        WaitForDevice();
        // Leaving on a pause lets Work get back to WaitWhilePaused; the bytes ReadBlock had
        // counted are given back there.
        if (paused_)
            return nullptr;
    }
    return nullptr;
}

// Queues a stretch that ReadBlock has already counted in bytesInUse_. On kResultShuttingDown the
// caller must give those bytes back; on kResultFailure they have been given back here.
int MCIOuputDevice::WriteBlock(uint8_t* data, uint32_t bytes)
{
    WAVEHDR* header = GetFreeHeader(false);
    if (!header)
        return kResultShuttingDown;
    // The device plays from the ring's own memory, so these bytes must not be released before the
    // header returns.
    header->lpData = reinterpret_cast<LPSTR>(data);
    header->dwBufferLength = bytes;
    header->dwFlags = 0;
    MMRESULT result = g_api->prepare(device_, header, kHeaderSize);
    if (result == MMSYSERR_NOERROR)
        result = g_api->write(device_, header, kHeaderSize);
    if (result != MMSYSERR_NOERROR) {
        CriticalSectionLock lock(*ringLock_);
        header->dwUser = 0;
        // The number withdrawn is the latest one issued. Left in place, it would be a gap that the
        // in-order release could never pass.
        --writesIssued_;
        bytesInUse_ -= bytes;
        static_cast<EventStreamBuffer*>(inputBuffer_)->SetBytesInUse(static_cast<int>(bytesInUse_));
        return kResultFailure;
    }
    return kResultOk;
}

// Finds the next stretch to play, without copying, and counts it as in use. It reports an event as
// due only when the data before it has been handed out.
int MCIOuputDevice::ReadBlock(uint8_t** data, uint32_t* bytes)
{
    auto* events = static_cast<EventStreamBuffer*>(inputBuffer_);
    uint32_t size = events->GetSize();
    // Bytes still with the device remain in the ring, so the new stretch starts behind them. In a
    // ring of 65536, read index 60000 with 8000 in use gives 68000 % 65536 = 2464.
    uint32_t start = (static_cast<uint32_t>(events->GetReadIndex()) + bytesInUse_) % size;
    // A stretch never runs past the ring's end: the device reads it in place.
    uint32_t room = size - start;
    uint32_t n = room / blockSize_;
    // At most 8 blocks go into one header, so that headers keep coming back and free the ring in
    // steps.
    if (n > 8)
        n = 8;
    uint32_t available = events->GetCount() - bytesInUse_;
    bool tail = false;
    if (n == 0 || available < blockSize_) {
        PlayerEvent* next = events->PeekEvent();
        if (next && available == 0)
            return kBufferEventDue;
        // Less than a block is normally left until more data arrives. Only before the end of the
        // stream is the short rest played, and only if it lies in one piece before the ring's end.
        if (!next || next->code != kStreamEndOfStream || available > room)
            return kBufferNotEnoughData;
        tail = true;  // the last bytes before the end, shorter than a block
    }
    for (;;) {
        uint32_t want = tail ? available : n * blockSize_;
        void* pointer = nullptr;
        // The read begins at the read index, so the request covers the bytes still with the device
        // as well as the new stretch.
        int result = events->BeginRead(&pointer, bytesInUse_ + want);
        if (result == kBufferNotEnoughData && !tail) {
            // Asks for half as many blocks each time, 8, 4, 2, 1, before it gives up.
            n /= 2;
            if (n == 0)
                return kBufferNotEnoughData;
            continue;
        }
        if (result == kBufferEventDue && !tail && n > 1) {
            // Play what lies before the event first.
            n = 1;
            continue;
        }
        if (result != kBufferOk)
            return result;
        // Ends the read without releasing anything; the bytes are released in ReleaseBlock once
        // the device has returned them.
        result = events->EndRead(0);
        if (result != kBufferOk)
            return result;
        // The pointer belongs to the read index, so adding the bytes in use can lead past the
        // ring's end; WrapPointer brings it back inside.
        uint8_t* at = static_cast<uint8_t*>(pointer) + bytesInUse_;
        void* wrapped = at;
        events->WrapPointer(&wrapped);
        *data = static_cast<uint8_t*>(wrapped);
        *bytes = want;
        CriticalSectionLock lock(*ringLock_);
        bytesInUse_ += want;
        events->SetBytesInUse(static_cast<int>(bytesInUse_));
        return kResultOk;
    }
}

// True once no header carries a positive number. The returned ones still hold ring bytes, so the
// caller has to run GetFreeHeader(true) afterwards. False means a pause or an exit came first.
bool MCIOuputDevice::WaitForDrain()
{
    while (!exiting_ && !paused_) {
        int busy = 0;
        {
            CriticalSectionLock lock(*ringLock_);
            for (uint32_t i = 0; i < headerCount_; ++i)
                if (UserOf(&headers_[i]) > 0)
                    ++busy;
        }
        if (busy == 0)
            return true;
        WaitForDevice();
        UpdateTime(nullptr);
    }
    return false;
}

void MCIOuputDevice::UpdateTime(const PlayerEvent* timestamp)
{
    if (!deviceOpen_)
        return;
    MMTIME time = {};
    time.wType = TIME_BYTES;
    // A driver may answer in another unit than the one asked for, so the type is checked again
    // before the byte count is used.
    if (g_api->position(device_, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_BYTES)
        return;
    if (sampleRate_ == 0 || bytesPerSampleFrame_ == 0)
        return;
    // Whole seconds played since the device was opened or reset: 1764000 bytes of 16-bit stereo at
    // 44100 Hz are 1764000 / (4 * 44100) = 10.
    uint32_t played = time.u.cb / (bytesPerSampleFrame_ * sampleRate_);
    if (timeBase_ == kTimeBaseUnset) {
        if (!timestamp)
            return;
        int32_t frame = static_cast<const TimestampEvent*>(timestamp)->frame;
        // The base is the stream's time minus what the device has played. Frame 1000 with 1152
        // samples a frame at 44100 Hz is second 26; with 3 seconds played the base is 23. The
        // product is taken in 64 bits because it can outgrow 32.
        timeBase_ = static_cast<int32_t>(int64_t(samplesPerFrame_) * frame / sampleRate_) - static_cast<int32_t>(played);
        lastReportedSecond_ = -1;
    }
    int32_t current = timeBase_ + static_cast<int32_t>(played);
    // A time that runs backwards, is negative or rests on a base above one day (86400 seconds) is
    // not posted; the base is dropped and the next timestamp sets a new one.
    if (current < lastReportedSecond_ || timeBase_ > 86400 || current < 0) {
        DebugTrace("Reset: %d %d %d", current, lastReportedSecond_, timeBase_);
        timeBase_ = kTimeBaseUnset;
        return;
    }
    int32_t hours = current / 3600;
    int32_t minutes = (current - hours * 3600) / 60;
    int32_t seconds = current % 60;
    if (hours > 24) {
        timeBase_ = kTimeBaseUnset;
        return;
    }
    // The worker calls this far more often than once a second, so an unchanged second posts
    // nothing.
    if (current == lastReportedSecond_)
        return;
    PostEvent(new (std::nothrow) MediaTimeEvent(hours, minutes, seconds, static_cast<float>(current)));
    lastReportedSecond_ = current;
}

// The prefix in the form tells the failed step: 00 for opening, 01 for a new format, 02 for
// writing.
void MCIOuputDevice::ReportDeviceError(const char* form)
{
    ReportError(form, Text("Sound device Error!"));
    PostEvent(new (std::nothrow) PlayerEvent(kEventError));
}

void MCIOuputDevice::WorkerThread(void* self)
{
    static_cast<MCIOuputDevice*>(self)->Work();
}

void MCIOuputDevice::Work()
{
    if (WaitWhilePaused())
        return;
    PrebufferSleep();
    if (worker_)
        worker_->SetPriority(WorkerPriorityIndex(context_ ? context_->settings : nullptr));
    while (!WaitWhilePaused()) {
        auto* events = static_cast<EventStreamBuffer*>(inputBuffer_);
        if (!events) {
            IsExiting();
            continue;
        }
        // Set by Clear when the device could not be opened again. It is tested before deviceOpen_,
        // which is false in that case too.
        if (reopenFailed_) {
            ReportDeviceError("00:%s");
            return;
        }
        // Without an open device there is nowhere to write sound, so only events are dealt with; a
        // failed open or an early end finishes the worker.
        if (!deviceOpen_) {
            EarlyEvent early = TakeEarlyEvent(events);
            if (early == EarlyEvent::OpenFailed)
                ReportDeviceError("00:%s");
            if (early == EarlyEvent::OpenFailed || early == EarlyEvent::Ended)
                return;
            continue;
        }
        uint8_t* data = nullptr;
        uint32_t bytes = 0;
        int result = ReadBlock(&data, &bytes);
        if (result == kBufferShuttingDown)
            return;
        if (result == kBufferNotEnoughData) {
            // With three quarters of the ring queued there is nothing to hurry
            // the decoder for; headers coming back wake it in time.
            WakeDecoderForRoom();
            GetFreeHeader(true);
            UpdateTime(nullptr);
            if (writesIssued_ == writesReleased_)
                timeBase_ = kTimeBaseUnset;
            WaitForDevice();
            WaitForPrebuffer(false);
            continue;
        }
        if (result == kBufferEventDue) {
            PlayerEvent* next = events->PeekEvent();
            if (!next)
                continue;
            // The ending event stays in the buffer while the device plays out. The loop then comes
            // back to it, and it is taken only when bytesInUse_ has reached 0, so the track end is
            // not posted early.
            if (EndsItem(next->code) && bytesInUse_ > 0) {
                // The last headers must come back before the track ends.
                GetFreeHeader(true);
                if (WaitForDrain()) {
                    GetFreeHeader(true);
                    if (bytesInUse_ == 0)
                        continue;
                }
                continue;
            }
            PlayerEvent* event = events->GetEvent();
            if (!event)
                continue;
            // The code is copied because the event is deleted before the code is tested for the
            // last time.
            int32_t code = event->code;
            int initResult = kResultOk;
            if (code == kStreamOutputInfo)
                initResult = Init(&static_cast<OutputInfoEvent*>(event)->format);
            else if (code == kStreamPauseOutput)
                PauseDevice(true);
            else if (code == kStreamTimestamp)
                UpdateTime(event);
            delete event;
            if (initResult != kResultOk) {
                ReportDeviceError("01:%s");
                return;
            }
            if (EndsItem(code)) {
                PostEvent(new (std::nothrow) PlayerEvent(kEventTrackEnd));
                return;
            }
            continue;
        }
        if (result != kResultOk) {
            ReportError("03:%s", Text("Read media buffer Error!"));
            if (context_ && context_->log)
                context_->log->Error("Read media buffer Error!");
            return;
        }
        if (paused_ || exiting_) {
            // The stretch was not handed over: give its bytes back.
            CriticalSectionLock lock(*ringLock_);
            // ReadBlock has already counted the stretch; without this the next read would start
            // behind it and the sound would be skipped.
            bytesInUse_ -= bytes;
            events->SetBytesInUse(static_cast<int>(bytesInUse_));
            continue;
        }
        result = WriteBlock(data, bytes);
        if (result == kResultShuttingDown) {
            CriticalSectionLock lock(*ringLock_);
            bytesInUse_ -= bytes;
            events->SetBytesInUse(static_cast<int>(bytesInUse_));
            continue;
        }
        // No bytes are given back here, since WriteBlock has already done so for a failed write.
        if (result != kResultOk) {
            ReportDeviceError("02:%s");
            return;
        }
        FeedWaveDisplay(data, bytes);
        BufferStatus();
    }
}
