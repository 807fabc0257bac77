// Pipeline: stream buffers.
#include "StreamBuffer.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "Mutex.h"
#include "PlayerEvent.h"
#include "EngineContext.h"
#include "LogFile.h"

// A byte ring between one writer and one reader, with overflow memory behind its end so that a
// span crossing the end is still handed out in one piece. Each side reserves a span with a Begin
// call, works on it outside the lock and commits with the matching End call; only the commit moves
// the index and the count. The running totals never restart, which lets the event variant queue
// each event at a write position and refuse reads that would cross it. Calls that move or replace
// the bytes wait for open spans, except Clear, which cancels them.
StreamBuffer::StreamBuffer(uint32_t size, uint32_t overflowSize, EngineContext* context)
    : context_(context), lock_(new CriticalSection), overflowSize_(overflowSize), size_(size),
      data_(new (std::nothrow) unsigned char[static_cast<size_t>(size) + overflowSize])
{
    // Without memory the ring has size zero: requests for bytes are then refused by the ordinary
    // checks, and the modulo steps test for zero first.
    if (!data_)
        size_ = overflowSize_ = 0;
}

StreamBuffer::~StreamBuffer()
{
    exiting_ = true;
    // Let a neighbour that is inside a call leave it before the memory goes.
    lock_->Enter();
    lock_->Leave();
    delete[] data_;
    delete lock_;
}

int StreamBuffer::BeginWrite(void** pointer, uint32_t n)
{
    CriticalSectionLock lock(*lock_);
    if (exiting_)
        return kBufferShuttingDown;
    *pointer = data_ + writeIndex_;
    uint32_t room;
    if (writeIndex_ > readIndex_) {
        // Bytes written into the overflow are later copied to the front, so they may not reach the
        // read index. With size 100, overflow 20, read index 10 and write index 90, the room is 10
        // + 10 = 20.
        uint32_t wrap = static_cast<uint32_t>(readIndex_) < overflowSize_ ? readIndex_ : overflowSize_;
        room = size_ - writeIndex_ + wrap;
    } else if (writeIndex_ == readIndex_) {
        // An empty ring: the whole ring, but never past the memory behind the pointer.
        room = count_ > 0 ? 0 : size_ - writeIndex_ + overflowSize_;
        // With size 100 and overflow 20, indices at 50 give 70 bytes, while indices at 0 would
        // give 120, more than the ring can count.
        if (room > size_)
            room = size_;
    } else {
        room = readIndex_ - writeIndex_;
    }
    if (n > room)
        return kBufferNoRoom;
    writeRequest_ = n;
    return kBufferOk;
}

int StreamBuffer::EndWrite(uint32_t n)
{
    CriticalSectionLock lock(*lock_);
    // Never commit more than was reserved: the rest was not checked for room.
    if (n > writeRequest_)
        n = writeRequest_;
    uint32_t end = writeIndex_ + n;
    // The part that ran into the overflow belongs at the front. With size 100, a write of 15 at
    // index 90 ends at 105: five bytes move to the front and the index becomes 5.
    if (end > size_)
        std::memmove(data_, data_ + size_, end - size_);
    writeIndex_ = size_ ? static_cast<int32_t>(end % size_) : 0;
    count_ += n;
    writeTotal_ += n;
    writeRequest_ = 0;
    return kBufferOk;
}

int StreamBuffer::BeginRead(void** pointer, uint32_t n)
{
    if (exiting_)
        return kBufferShuttingDown;
    CriticalSectionLock lock(*lock_);
    // The end of the stream is reported only when fewer than n bytes remain, so a reader can still
    // fetch the rest with a smaller request.
    if (n > count_)
        return endOfStream_ ? kBufferEndOfStream : kBufferNotEnoughData;
    uint32_t contiguous;
    if (readIndex_ > writeIndex_) {
        uint32_t wrap = overflowSize_ == 0
                            ? static_cast<uint32_t>(writeIndex_)
                            : (static_cast<uint32_t>(writeIndex_) < overflowSize_ ? writeIndex_ : overflowSize_);
        contiguous = size_ - readIndex_ + wrap;
    } else if (readIndex_ == writeIndex_) {
        // Equal indices mean full or empty, and only the count tells which. When full, n has
        // already been held to the count.
        contiguous = count_ > 0 ? UINT32_MAX : 0;
    } else {
        contiguous = writeIndex_ - readIndex_;
    }
    if (n > contiguous)
        return kBufferNotEnoughData;
    if (overflowSize_ > 0) {
        // k is how far the span runs past the ring's end. With size 100, reading 15 at index 90
        // gives 5, so the first five bytes are copied behind the end to make the span contiguous.
        int64_t k = static_cast<int64_t>(readIndex_) + n - size_;
        if (k > static_cast<int64_t>(overflowSize_))
            return kBufferBeyondOverflow;
        if (k > 0)
            std::memcpy(data_ + size_, data_, static_cast<size_t>(k));
    }
    readRequest_ = n;
    readSpanCleared_ = false;
    *pointer = data_ + readIndex_;
    return kBufferOk;
}

int StreamBuffer::EndRead(uint32_t n)
{
    CriticalSectionLock lock(*lock_);
    // A Clear came while this span was out and has already counted its bytes as read. Committing
    // it now would drop bytes written since.
    if (readSpanCleared_) {
        readSpanCleared_ = false;
        readRequest_ = 0;
        return kBufferOk;
    }
    if (n > count_)
        n = count_;
    readIndex_ = size_ ? static_cast<int32_t>((readIndex_ + n) % size_) : 0;
    count_ -= n;
    readTotal_ += n;
    readRequest_ = 0;
    return kBufferOk;
}

unsigned StreamBuffer::GetBufferPercentage()
{
    CriticalSectionLock lock(*lock_);
    // The product needs 64 bits: in 32 it would overflow from about 43 million bytes.
    return size_ ? static_cast<unsigned>(static_cast<uint64_t>(count_) * 100 / size_) : 0;
}

uint32_t StreamBuffer::GetCount()
{
    CriticalSectionLock lock(*lock_);
    return count_;
}

void StreamBuffer::Clear()
{
    CriticalSectionLock lock(*lock_);
    endOfStream_ = false;
    writeIndex_ = readIndex_ = 0;
    // Dropped bytes count as read, so the write total minus the read total stays equal to the
    // count and queued event positions stay comparable.
    readTotal_ += count_;
    count_ = 0;
    // An EndWrite still to come is capped to zero, so a block begun before the Clear is not
    // committed after it.
    writeRequest_ = 0;
    if (readRequest_)
        readSpanCleared_ = true;
}

// Waits until the other side has no span reserved, polling every 10 ms.
int StreamBuffer::WaitForNoRequest(bool read, uint64_t* position, int* index)
{
    // The lock is released between polls, or the other side could never commit. A thread that
    // holds the awaited span itself would wait until shutdown.
    for (;;) {
        if (exiting_)
            return kBufferShuttingDown;
        {
            CriticalSectionLock lock(*lock_);
            if ((read ? readRequest_ : writeRequest_) == 0) {
                if (position)
                    *position = read ? readTotal_ : writeTotal_;
                if (index)
                    *index = read ? readIndex_ : writeIndex_;
                return kBufferOk;
            }
        }
        ::Sleep(10);
    }
}

int StreamBuffer::GetReadIndex()
{
    int index = 0;
    int result = WaitForNoRequest(true, nullptr, &index);
    return result == kBufferOk ? index : result;
}

int StreamBuffer::GetWriteIndex()
{
    int index = 0;
    int result = WaitForNoRequest(false, nullptr, &index);
    return result == kBufferOk ? index : result;
}

uint64_t StreamBuffer::ReadPosition()
{
    uint64_t position = 0;
    WaitForNoRequest(true, &position, nullptr);
    return position;
}

uint64_t StreamBuffer::WritePosition()
{
    uint64_t position = 0;
    WaitForNoRequest(false, &position, nullptr);
    return position;
}

void StreamBuffer::WrapPointer(void** pointer)
{
    unsigned char* p = static_cast<unsigned char*>(*pointer);
    if (p >= data_ + size_)
        *pointer = p - size_;
}

int StreamBuffer::Resize(uint32_t newSize, uint32_t newOverflowSize)
{
    for (;;) {
        if (exiting_)
            return kBufferShuttingDown;
        {
            CriticalSectionLock lock(*lock_);
            if (newSize < count_)
                return kBufferNoRoom;
            // The copy below takes the bytes from the front in one run, which is right only when
            // reading starts at index 0.
            if (readIndex_ != 0)
                return kBufferResizeWhileReading;
            if (readRequest_ == 0 && writeRequest_ == 0) {
                unsigned char* data = new (std::nothrow) unsigned char[static_cast<size_t>(newSize) + newOverflowSize];
                if (!data)
                    return kBufferNoRoom;
                std::memcpy(data, data_, count_);
                delete[] data_;
                data_ = data;
                size_ = newSize;
                overflowSize_ = newOverflowSize;
                // 100 bytes moved into a ring of 100 give index 0, which with a nonzero count
                // means full; in a ring of 200 they give 100.
                writeIndex_ = newSize ? static_cast<int32_t>(count_ % newSize) : 0;
                return kBufferOk;
            }
        }
        ::Sleep(10);
    }
}

bool StreamBuffer::IsEndOfStream()
{
    CriticalSectionLock lock(*lock_);
    return endOfStream_;
}

void StreamBuffer::SetEndOfStream(bool endOfStream)
{
    CriticalSectionLock lock(*lock_);
    endOfStream_ = endOfStream;
}

int StreamBuffer::DiscardBytes()
{
    for (;;) {
        if (exiting_)
            return kBufferShuttingDown;
        // The loop is left with the lock held, so no span can open before the indices change.
        lock_->Enter();
        if (readRequest_ == 0 && writeRequest_ == 0)
            break;
        lock_->Leave();
        ::Sleep(0);
    }
    // Keeps the newest half: with size 100 and 80 bytes held, the oldest 30 go and 50 stay.
    int32_t excess = static_cast<int32_t>(count_) - static_cast<int32_t>(size_ / 2);
    if (excess > 0) {
        count_ = size_ / 2;
        readIndex_ = static_cast<int32_t>((readIndex_ + excess) % size_);
        readTotal_ += excess;
    }
    lock_->Leave();
    if (excess > 0 && context_ && context_->log)
        context_->log->Log(kLogInput, "Discarding %d bytes.\n", excess);
    return kBufferOk;
}

EventStreamBuffer::EventStreamBuffer(uint32_t size, uint32_t overflowSize, EngineContext* context)
    : StreamBuffer(size, overflowSize, context), queueLock_(new CriticalSection)
{
}

EventStreamBuffer::~EventStreamBuffer()
{
    SetExiting();
    while (PlayerEvent* event = GetEvent())
        delete event;
    delete queueLock_;
}

int EventStreamBuffer::AcceptEvent(PlayerEvent* event)
{
    // Waits for an open write span, so a writer must commit its block before it posts an event.
    // The queue lock is not yet held, so the reader is not blocked meanwhile.
    uint64_t position = WritePosition();
    Entry* entry = new (std::nothrow) Entry{nullptr, position, event};
    if (!entry) {
        // The buffer owns the event from the call on, even when queueing fails.
        delete event;
        return 8;
    }
    CriticalSectionLock lock(*queueLock_);
    if (tail_)
        tail_->next = entry;
    else
        head_ = entry;
    tail_ = entry;
    return kBufferOk;
}

int EventStreamBuffer::BeginRead(void** pointer, uint32_t n)
{
    // The queue stays locked until the span is handed out: a writer that queued
    // an event and wrote on past it between the look at the queue and the span
    // would otherwise let this read run over the event.
    CriticalSectionLock lock(*queueLock_);
    if (head_) {
        // ReadPosition yields 0 on shutdown, which must not be taken for a real position.
        if (IsExiting())
            return kBufferShuttingDown;
        // With an event at 1000 and the reader at 900, a request for 100 bytes passes and one for
        // 101 is refused.
        uint64_t eventPosition = head_->position;
        uint64_t readPosition = ReadPosition();
        // An event at or behind the read position is due now (the bytes before it
        // may have been cleared away). A span that ends exactly at the event is
        // served: refusing it would hand the reader the event before the last
        // bytes it follows, and an end of stream would drop the final block.
        if (eventPosition <= readPosition || n > eventPosition - readPosition)
            return kBufferEventDue;
    }
    return StreamBuffer::BeginRead(pointer, n);
}

// Hands over the oldest event without looking at its position, so a reader that calls this before
// BeginRead reports an event due takes it ahead of its bytes. The caller must delete the event.
PlayerEvent* EventStreamBuffer::GetEvent()
{
    Entry* entry;
    {
        CriticalSectionLock lock(*queueLock_);
        entry = head_;
        if (!entry)
            return nullptr;
        head_ = entry->next;
        // A tail left behind would point to the deleted entry, and the next AcceptEvent would link
        // to it.
        if (!head_)
            tail_ = nullptr;
    }
    PlayerEvent* event = entry->event;
    delete entry;
    return event;
}

// The queue keeps the event: the pointer holds only until GetEvent or Clear removes it.
PlayerEvent* EventStreamBuffer::PeekEvent()
{
    CriticalSectionLock lock(*queueLock_);
    return head_ ? head_->event : nullptr;
}

void EventStreamBuffer::Clear()
{
    while (PlayerEvent* event = GetEvent())
        delete event;
    StreamBuffer::Clear();
}

int EventStreamBuffer::GetBytesInUse()
{
    return bytesInUse_;
}

void EventStreamBuffer::SetBytesInUse(int bytes)
{
    bytesInUse_ = bytes;
}
