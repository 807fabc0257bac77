// The common base of the input, decoder and output units of a playing item. Each
// unit runs one worker thread; a unit that finds too little data or room wakes
// its neighbour (Wake) and parks in Sleep until it is woken in turn.
#pragma once

#include <cstdarg>

class CLang;
class EngineContext;
class Mutex;
class EventTarget;
class PropertyStore;
class Semaphore;
class StreamBuffer;

class PipelineUnit {
public:
    explicit PipelineUnit(EngineContext* context);
    virtual ~PipelineUnit();
    PipelineUnit(const PipelineUnit&) = delete;
    PipelineUnit& operator=(const PipelineUnit&) = delete;

    virtual void Pause();
    virtual void Resume();
    virtual void Wake();
    virtual void Clear();
    virtual void SetPropertyInterface(PropertyStore* properties);
    virtual void SetInputBuffer(StreamBuffer* buffer);
    // The player (or a test's inbox) this unit reports to, and the pipeline its
    // events are marked with. A unit not given one reports to the context's
    // current player.
    void SetEventTarget(EventTarget* target, unsigned pipeline);
    // Tells the player: the text travels as ErrorText (28) followed by Error (77),
    // and is shown in a message box that no worker waits for.
    virtual void ReportError(const char* format, ...);
    virtual void ReportStatus(const char* format, ...);
    virtual void DebugPrint();
    // Waits for a Wake (and, when paused, for Resume); true when the unit is
    // exiting and its worker should end.
    virtual bool Sleep();

    // A worker's pause check: while paused, parks on the pause semaphore (and
    // says so to WaitUntilParked). True when the unit is exiting.
    bool WaitWhilePaused();
    // A worker's timed pause that the unit's end cuts short; true when exiting.
    bool Nap(unsigned long ms);
    // After Pause: waits until the worker holds no buffer span, i.e. it is parked,
    // sleeping, not started or gone, so that the buffers can be cleared under it.
    // Bounded: false when the worker did not park within timeoutMs.
    bool WaitUntilParked(unsigned long timeoutMs = 5000);

    bool IsPaused() const { return paused_; }
    bool IsUnitExiting() const { return exiting_; }
    StreamBuffer* OwnBuffer() const { return ownBuffer_; }
    StreamBuffer* InputBuffer() const { return inputBuffer_; }
    ::EventTarget* Target() const { return eventTarget_; }
    EngineContext* Context() const { return context_; }

    // The text DebugPrint prints.
    void FormatDebug(char* text, unsigned size);

protected:
    void MarkExiting();
    // The last step of a worker that ends on its own (its item is done): a
    // worker gone holds no span, so a seek's WaitUntilParked must not wait for it.
    void MarkWorkerGone();
    // Marks the unit exiting and wakes a worker parked on either semaphore, so
    // that it ends: the first step of every unit's destruction.
    void ReleaseWorker();
    // Subclasses replace the own buffer (deleting the previous one).
    void SetOwnBuffer(StreamBuffer* buffer);
    const char* Text(const char* key) const;
    void PostEvent(class PlayerEvent* event);

    Semaphore* sleepSemaphore_;
    Semaphore* pauseSemaphore_;
    Mutex* lock_;
    ::EventTarget* eventTarget_;
    unsigned pipeline_ = 0;
    StreamBuffer* ownBuffer_ = nullptr;
    StreamBuffer* inputBuffer_ = nullptr;
    PropertyStore* properties_ = nullptr;
    volatile bool paused_ = false;
    volatile bool exiting_ = false;
    EngineContext* context_;
    CLang* lang_;

private:
    void SetParked(bool parked);
    // Entered parked; returns unparked and not paused, or exiting.
    bool ParkWhilePaused();

    void* parkedEvent_;  // signalled while the worker holds no span
    void* exitEvent_;    // signalled once the unit is exiting
};

// Formats into a fixed buffer the way the units' reports do (4096 characters).
void FormatReport(char* text, unsigned size, const char* format, va_list args);
