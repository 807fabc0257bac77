// The byte rings between pipeline units: one writer thread, one reader thread.
// Spans are handed out in place (BeginWrite/EndWrite, BeginRead/EndRead) and no
// call blocks: too little data or room is answered at once with a code, and the
// caller wakes its neighbour and sleeps.
#pragma once

#include <cstdint>

class EngineContext;
class CriticalSection;
class PlayerEvent;

enum StreamBufferResult {
    kBufferOk = 0,
    kBufferBeyondOverflow = 2,
    kBufferNoRoom = 7,
    kBufferResizeWhileReading = 16,
    kBufferNotEnoughData = 24,
    kBufferShuttingDown = 28,
    kBufferEventDue = 29,
    kBufferEndOfStream = 33,
};

class StreamBuffer {
public:
    StreamBuffer(uint32_t size, uint32_t overflowSize, EngineContext* context);
    virtual ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    virtual int BeginWrite(void** pointer, uint32_t n);
    virtual int EndWrite(uint32_t n);
    virtual int BeginRead(void** pointer, uint32_t n);
    virtual int EndRead(uint32_t n);
    virtual int DiscardBytes();
    virtual unsigned GetBufferPercentage();
    // Empties the ring (and, in an EventStreamBuffer, its events) whichever
    // type the caller holds it by: a unit clears its own buffer as a StreamBuffer.
    virtual void Clear();
    int GetReadIndex();
    int GetWriteIndex();
    void WrapPointer(void** pointer);
    int Resize(uint32_t newSize, uint32_t newOverflowSize);
    bool IsEndOfStream();
    void SetEndOfStream(bool endOfStream);

    uint32_t GetSize() const { return size_; }
    uint32_t GetCount();

protected:
    // Absolute stream positions: they only grow, so a position tells a full ring
    // from an empty one and events stay tied to the bytes they follow.
    uint64_t ReadPosition();
    uint64_t WritePosition();
    bool IsExiting() const { return exiting_; }
    void SetExiting() { exiting_ = true; }

private:
    int WaitForNoRequest(bool read, uint64_t* position, int* index);

    EngineContext* context_;
    CriticalSection* lock_;
    volatile bool exiting_ = false;
    uint32_t count_ = 0;
    uint32_t overflowSize_;
    uint32_t size_;
    int32_t readIndex_ = 0;
    int32_t writeIndex_ = 0;
    bool endOfStream_ = false;
    uint32_t writeRequest_ = 0;
    uint32_t readRequest_ = 0;
    // A Clear while the reader holds a span makes its EndRead release nothing.
    bool readSpanCleared_ = false;
    uint64_t readTotal_ = 0;
    uint64_t writeTotal_ = 0;
    unsigned char* data_;
};

// A StreamBuffer that also carries stream events, each tied to the position of
// the bytes written before it: format changes, time stamps and the end of the
// stream reach the reader exactly between the right bytes.
class EventStreamBuffer : public StreamBuffer {
public:
    EventStreamBuffer(uint32_t size, uint32_t overflowSize, EngineContext* context);
    ~EventStreamBuffer() override;

    int BeginRead(void** pointer, uint32_t n) override;
    virtual int AcceptEvent(PlayerEvent* event);
    void Clear() override;
    virtual PlayerEvent* GetEvent();
    virtual PlayerEvent* PeekEvent();
    virtual int GetBytesInUse();
    virtual void SetBytesInUse(int bytes);

private:
    struct Entry {
        Entry* next;
        uint64_t position;
        PlayerEvent* event;
    };

    CriticalSection* queueLock_;
    Entry* head_ = nullptr;
    Entry* tail_ = nullptr;
    volatile int bytesInUse_ = 0;
};
