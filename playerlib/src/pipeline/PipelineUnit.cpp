// Pipeline: the unit base.
#include "PipelineUnit.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "EngineContext.h"
#include "MessageBoxSeam.h"
#include "Mutex.h"
#include "EventTarget.h"
#include "PlayerEvent.h"
#include "Semaphore.h"
#include "StreamBuffer.h"
#include "Thread.h"
#include "audrel.h"

namespace {

enum { kReportSize = 4096 };

// The user still sees a unit's error, but no worker thread waits for the box:
// the player stops and joins its units while the box is open.
void ShowErrorBox(void* text)
{
    std::string* message = static_cast<std::string*>(text);
    KovaMessageBox(nullptr, message->c_str(), nullptr, MB_OK | MB_ICONERROR);
    delete message;
}

}  // namespace

void FormatReport(char* text, unsigned size, const char* format, va_list args)
{
    if (!format) {
        text[0] = '\0';
        return;
    }
    std::vsnprintf(text, size, format, args);
    text[size - 1] = '\0';
}

PipelineUnit::PipelineUnit(EngineContext* context)
    : sleepSemaphore_(new Semaphore(0)), pauseSemaphore_(new Semaphore(0)), lock_(new Mutex(false)),
      eventTarget_(context ? context->currentPlayer : nullptr), context_(context), lang_(GetLangPointer()),
      parkedEvent_(CreateEventA(nullptr, TRUE, TRUE, nullptr)), exitEvent_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
    if (context)
        properties_ = context->properties;
}

PipelineUnit::~PipelineUnit()
{
    ReleaseWorker();
    delete ownBuffer_;
    ownBuffer_ = nullptr;
    delete lock_;
    delete sleepSemaphore_;
    delete pauseSemaphore_;
    if (parkedEvent_)
        CloseHandle(parkedEvent_);
    if (exitEvent_)
        CloseHandle(exitEvent_);
}

void PipelineUnit::Pause()
{
    MutexLock lock(*lock_);
    paused_ = true;
    Wake();
}

void PipelineUnit::Resume()
{
    MutexLock lock(*lock_);
    paused_ = false;
    pauseSemaphore_->Signal();
}

void PipelineUnit::Wake()
{
    // The semaphore is its own lock; a neighbour wakes this unit for every
    // block, and a kernel mutex around the signal would double what that costs.
    sleepSemaphore_->Signal();
}

void PipelineUnit::Clear()
{
    MutexLock lock(*lock_);
    if (ownBuffer_)
        ownBuffer_->Clear();
}

void PipelineUnit::SetPropertyInterface(PropertyStore* properties)
{
    MutexLock lock(*lock_);
    properties_ = properties;
}

void PipelineUnit::SetInputBuffer(StreamBuffer* buffer)
{
    MutexLock lock(*lock_);
    inputBuffer_ = buffer;
}

void PipelineUnit::ReportError(const char* format, ...)
{
    char text[kReportSize];
    va_list args;
    va_start(args, format);
    FormatReport(text, sizeof text, format, args);
    va_end(args);

    // Nobody joins the box's thread: it ends when the user closes the box.
    std::string* boxed = new (std::nothrow) std::string(text);
    if (boxed && !Thread::StartDetached(ShowErrorBox, boxed))
        delete boxed;
    TextEvent* said = new TextEvent(kEventErrorText, text);
    said->shown = true;
    PostEvent(said);
    PostEvent(new PlayerEvent(kEventError));
}

void PipelineUnit::ReportStatus(const char* format, ...)
{
    char text[kReportSize];
    va_list args;
    va_start(args, format);
    FormatReport(text, sizeof text, format, args);
    va_end(args);
    PostEvent(new TextEvent(kEventStatusText, text));
}

void PipelineUnit::FormatDebug(char* text, unsigned size)
{
    unsigned percent = ownBuffer_ ? ownBuffer_->GetBufferPercentage() : 0;
    std::snprintf(text, size, "[%c %c %ld]", 'S', paused_ ? 'P' : 'R', static_cast<long>(percent));
}

void PipelineUnit::DebugPrint()
{
    char text[64];
    FormatDebug(text, sizeof text);
    std::fputs(text, stdout);
}

bool PipelineUnit::Sleep()
{
    SetParked(true);
    sleepSemaphore_->Wait(-1);
    // A worker woken while paused must not touch a buffer that a seek is about
    // to clear: it parks before it returns to its work.
    return ParkWhilePaused();
}

bool PipelineUnit::WaitWhilePaused()
{
    if (!paused_ || exiting_)
        return exiting_;
    SetParked(true);
    return ParkWhilePaused();
}

bool PipelineUnit::ParkWhilePaused()
{
    for (;;) {
        while (paused_ && !exiting_)
            pauseSemaphore_->Wait(-1);
        if (exiting_)
            return true;
        SetParked(false);
        // A Pause that came between the check above and the reset found the
        // worker parked and went on to clear the buffers: the worker must see
        // it, and park again, before it touches them.
        if (!paused_)
            return exiting_;
        SetParked(true);
    }
}

bool PipelineUnit::Nap(unsigned long ms)
{
    if (!exiting_ && exitEvent_)
        WaitForSingleObject(exitEvent_, ms);
    return exiting_;
}

bool PipelineUnit::WaitUntilParked(unsigned long timeoutMs)
{
    if (exiting_ || !parkedEvent_)
        return true;
    return WaitForSingleObject(parkedEvent_, timeoutMs) == WAIT_OBJECT_0;
}

void PipelineUnit::SetParked(bool parked)
{
    if (!parkedEvent_)
        return;
    if (parked)
        SetEvent(parkedEvent_);
    else
        ResetEvent(parkedEvent_);
}

void PipelineUnit::ReleaseWorker()
{
    MutexLock lock(*lock_);
    exiting_ = true;
    paused_ = false;
    if (exitEvent_)
        SetEvent(exitEvent_);
    pauseSemaphore_->Signal();
    sleepSemaphore_->Signal();
}

void PipelineUnit::MarkExiting()
{
    MutexLock lock(*lock_);
    exiting_ = true;
    if (exitEvent_)
        SetEvent(exitEvent_);
    SetParked(true);
}

void PipelineUnit::MarkWorkerGone()
{
    SetParked(true);
}

void PipelineUnit::SetOwnBuffer(StreamBuffer* buffer)
{
    MutexLock lock(*lock_);
    if (ownBuffer_ != buffer)
        delete ownBuffer_;
    ownBuffer_ = buffer;
}

const char* PipelineUnit::Text(const char* key) const
{
    return lang_ ? lang_->GetText(key) : key;
}

void PipelineUnit::SetEventTarget(EventTarget* target, unsigned pipeline)
{
    eventTarget_ = target;
    pipeline_ = pipeline;
}

void PipelineUnit::PostEvent(PlayerEvent* event)
{
    if (event)
        event->pipeline = pipeline_;
    if (eventTarget_)
        eventTarget_->AcceptEvent(event);
    else
        delete event;
}
