/*
 * Replaces the wave-in calls in the recorder's table while an object lives, and plays the sound
 * card without a thread of its own: data moves only inside Add and Start, which call Fill. Buffers
 * wait in a first-in, first-out queue, and Return posts each finished one to the thread named at
 * Open. One mutex guards the queue, the counts and the started flag between the test's thread and
 * the recorder's. The object must outlive every wave-in call the recorder makes.
 */
#include "ScriptedWaveIn.h"

#include <algorithm>

namespace {
// The table's functions are static and get no object pointer, so they find the live input here;
// only one can serve at a time.
ScriptedWaveIn* g_input = nullptr;
HWAVEIN const kHandle = reinterpret_cast<HWAVEIN>(static_cast<INT_PTR>(0x5E1));
}  // namespace

// The table is copied into saved_ before it is changed, so the destructor can put it back. Both
// events are auto-reset: one successful wait consumes the signal, and the next wait needs a new
// delivery or stop.
ScriptedWaveIn::ScriptedWaveIn()
    : saved_(RecorderCalls()),
      delivered_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      stopped_(::CreateEventA(nullptr, FALSE, FALSE, nullptr))
{
    g_input = this;
    RecorderApi& api = RecorderCalls();
    api.waveInOpen = Open;
    api.waveInPrepareHeader = Prepare;
    api.waveInUnprepareHeader = Unprepare;
    api.waveInAddBuffer = Add;
    api.waveInStart = Start;
    api.waveInStop = Stop;
    api.waveInReset = Reset;
    api.waveInClose = Close;
}

ScriptedWaveIn::~ScriptedWaveIn()
{
    RecorderCalls() = saved_;
    g_input = nullptr;
    ::CloseHandle(delivered_);
    ::CloseHandle(stopped_);
}

std::string ScriptedWaveIn::Pattern(size_t bytes) const
{
    std::string pattern(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        pattern[i] = PatternByte(i);
    return pattern;
}

// The allowance is a running total, not an increment: after 100 bytes, Allow(150) lets 50 more
// through. Nothing is delivered here; filling resumes at the next Start or Add.
void ScriptedWaveIn::Allow(size_t bytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    allowed_ = bytes;
}

size_t ScriptedWaveIn::Delivered()
{
    std::lock_guard<std::mutex> hold(lock_);
    return delivered_bytes_;
}

// Called with lock_ held. The flags change before the post, since the receiving thread may look at
// the header at once.
void ScriptedWaveIn::Return(WAVEHDR* buffer)
{
    buffer->dwFlags |= WHDR_DONE;
    buffer->dwFlags &= ~WHDR_INQUEUE;
    ::PostThreadMessageA(thread_, MM_WIM_DATA, reinterpret_cast<WPARAM>(kHandle), reinterpret_cast<LPARAM>(buffer));
}

// Called with lock_ held, as the mutex is not recursive. With 100 bytes allowed and 40-byte
// buffers, two go back full and the third stays at the front with 20.
void ScriptedWaveIn::Fill()
{
    const size_t before = delivered_bytes_;
    // Testing the allowance first also keeps the unsigned subtraction below from wrapping when the
    // allowance is under the count.
    while (started_ && !queue_.empty() && delivered_bytes_ < allowed_) {
        WAVEHDR* buffer = queue_.front();
        size_t room = buffer->dwBufferLength - buffer->dwBytesRecorded;
        size_t take = std::min(room, allowed_ - delivered_bytes_);
        for (size_t i = 0; i < take; ++i)
            buffer->lpData[buffer->dwBytesRecorded + i] = PatternByte(delivered_bytes_ + i);
        buffer->dwBytesRecorded += static_cast<DWORD>(take);
        delivered_bytes_ += take;
        if (buffer->dwBytesRecorded == buffer->dwBufferLength) {
            queue_.pop_front();
            Return(buffer);
        }
    }
    // Only the call that reaches the allowance says so.
    if (delivered_bytes_ > before && delivered_bytes_ >= allowed_)
        ::SetEvent(delivered_);
}

MMRESULT WINAPI ScriptedWaveIn::Open(LPHWAVEIN handle, UINT, LPCWAVEFORMATEX, DWORD_PTR callback, DWORD_PTR,
                                     DWORD flags)
{
    ScriptedWaveIn* self = g_input;
    if (self->openResult != MMSYSERR_NOERROR)
        return self->openResult;
    // The callback value is a thread id only under this flag, and Return posts to it as such.
    if ((flags & CALLBACK_TYPEMASK) != CALLBACK_THREAD)
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> hold(self->lock_);
    self->thread_ = static_cast<DWORD>(callback);
    ++self->opens;
    *handle = kHandle;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI ScriptedWaveIn::Prepare(HWAVEIN, LPWAVEHDR buffer, UINT)
{
    buffer->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI ScriptedWaveIn::Unprepare(HWAVEIN, LPWAVEHDR buffer, UINT)
{
    if (buffer->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    buffer->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI ScriptedWaveIn::Add(HWAVEIN, LPWAVEHDR buffer, UINT)
{
    ScriptedWaveIn* self = g_input;
    if (!(buffer->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    std::lock_guard<std::mutex> hold(self->lock_);
    buffer->dwFlags = (buffer->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    // Fill appends after the bytes already recorded, so a reused buffer must start from zero.
    buffer->dwBytesRecorded = 0;
    self->queue_.push_back(buffer);
    self->Fill();
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI ScriptedWaveIn::Start(HWAVEIN)
{
    ScriptedWaveIn* self = g_input;
    if (self->startResult != MMSYSERR_NOERROR)
        return self->startResult;
    std::lock_guard<std::mutex> hold(self->lock_);
    self->started_ = true;
    self->Fill();
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI ScriptedWaveIn::Stop(HWAVEIN)
{
    ScriptedWaveIn* self = g_input;
    std::lock_guard<std::mutex> hold(self->lock_);
    self->started_ = false;
    // The buffer being filled comes back with what it holds; the empty ones stay.
    if (!self->queue_.empty() && self->queue_.front()->dwBytesRecorded > 0) {
        self->Return(self->queue_.front());
        self->queue_.pop_front();
    }
    ::SetEvent(self->stopped_);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI ScriptedWaveIn::Reset(HWAVEIN)
{
    ScriptedWaveIn* self = g_input;
    std::lock_guard<std::mutex> hold(self->lock_);
    self->started_ = false;
    // Empty buffers go back too, with a recorded count of zero.
    while (!self->queue_.empty()) {
        self->Return(self->queue_.front());
        self->queue_.pop_front();
    }
    ::SetEvent(self->stopped_);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI ScriptedWaveIn::Close(HWAVEIN)
{
    ScriptedWaveIn* self = g_input;
    std::lock_guard<std::mutex> hold(self->lock_);
    // A refused close is not counted, so opens and closes agree only once the queue has been
    // emptied.
    if (!self->queue_.empty())
        return WAVERR_STILLPLAYING;
    ++self->closes;
    return MMSYSERR_NOERROR;
}
