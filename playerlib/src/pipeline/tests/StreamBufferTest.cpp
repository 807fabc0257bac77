// Pipeline: the stream buffers and their events.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "PlayerEvent.h"
#include "StreamBuffer.h"
#include "Thread.h"

namespace {

// Writes n bytes of value v through BeginWrite/EndWrite.
int Write(StreamBuffer& buffer, uint32_t n, unsigned char v = 0xAB)
{
    // A refused request returns its code before EndWrite, so the ring is left unchanged and tests
    // can check the refusal itself.
    void* p = nullptr;
    int result = buffer.BeginWrite(&p, n);
    if (result != kBufferOk)
        return result;
    std::memset(p, v, n);
    return buffer.EndWrite(n);
}

int Read(StreamBuffer& buffer, uint32_t n, std::vector<unsigned char>* out = nullptr)
{
    void* p = nullptr;
    int result = buffer.BeginRead(&p, n);
    if (result != kBufferOk)
        return result;
    // The copy is made before EndRead, because a released span may be overwritten by the writer.
    if (out)
        out->assign(static_cast<unsigned char*>(p), static_cast<unsigned char*>(p) + n);
    return buffer.EndRead(n);
}

// From index 60000 only 5536 bytes remain before the end of the ring. The other 2656 of the 8192
// go into the overflow zone, and the write index wraps to 68192 - 65536 = 2656.
TEST(StreamBuffer, WriteAcrossTheEndGoesThroughTheOverflowZone)
{
    StreamBuffer buffer(65536, 8192, nullptr);
    // Both indices at 60000, ring empty.
    ASSERT_EQ(Write(buffer, 60000), kBufferOk);
    // Reading everything back empties the ring without moving the indices back to zero, which is
    // what sets up the wrap.
    ASSERT_EQ(Read(buffer, 60000), kBufferOk);
    void* p;
    ASSERT_EQ(buffer.BeginWrite(&p, 8192), kBufferOk);
    for (int i = 0; i < 8192; ++i)
        static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(buffer.EndWrite(8192), kBufferOk);
    EXPECT_EQ(buffer.GetWriteIndex(), 2656);
    EXPECT_EQ(buffer.GetCount(), 8192u);
    std::vector<unsigned char> out;
    // The reader also gets one contiguous span across the end, so it never has to join two parts
    // itself.
    ASSERT_EQ(Read(buffer, 8192, &out), kBufferOk);
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(out[i], static_cast<unsigned char>(i * 7)) << i;
}

// BeginWrite and BeginRead only grant a span; nothing counts until EndWrite or EndRead. That is
// why several requests can be tried here in a row.
TEST(StreamBuffer, RoomAndDataRules)
{
    StreamBuffer buffer(65536, 8192, nullptr);
    void* p;
    EXPECT_EQ(buffer.BeginWrite(&p, 65536), kBufferOk) << "an empty ring grants the whole ring";
    EXPECT_EQ(buffer.BeginWrite(&p, 65537), kBufferNoRoom) << "but nothing past its memory";
    ASSERT_EQ(buffer.EndWrite(65536), kBufferOk);
    EXPECT_EQ(buffer.GetBufferPercentage(), 100u);
    // On a full ring the write index is back at the read index, just as on an empty one, so only
    // the count tells the two apart.
    EXPECT_EQ(buffer.BeginWrite(&p, 1), kBufferNoRoom) << "full";
    ASSERT_EQ(Read(buffer, 32768), kBufferOk);
    EXPECT_EQ(buffer.GetBufferPercentage(), 50u);

    StreamBuffer small(65536, 8192, nullptr);
    ASSERT_EQ(Write(small, 4000), kBufferOk);
    // The request is 323 bytes too long. While more may come this means "not enough yet"; once the
    // end flag is set, the same request reports the end of the stream. The 4000 bytes that are
    // there can still be read in both states.
    EXPECT_EQ(small.BeginRead(&p, 4323), kBufferNotEnoughData);
    small.SetEndOfStream(true);
    EXPECT_TRUE(small.IsEndOfStream());
    EXPECT_EQ(small.BeginRead(&p, 4323), kBufferEndOfStream);
    EXPECT_EQ(small.BeginRead(&p, 4000), kBufferOk);
    EXPECT_EQ(small.EndRead(0), kBufferOk);
    EXPECT_EQ(small.GetCount(), 4000u) << "EndRead(0) makes BeginRead a peek";
    EXPECT_EQ(small.GetReadIndex(), 0);
}

TEST(StreamBuffer, ReadAcrossTheEndCopiesTheWrappedPart)
{
    StreamBuffer buffer(65536, 8192, nullptr);
    ASSERT_EQ(Write(buffer, 64536), kBufferOk);
    ASSERT_EQ(Read(buffer, 64536), kBufferOk);  // read index 1000 bytes before the end
    // These 1000 bytes end exactly at 65536, so the write index wraps to 0 and the next write
    // starts at the front of the ring.
    ASSERT_EQ(Write(buffer, 1000, 1), kBufferOk);
    ASSERT_EQ(Write(buffer, 4000, 2), kBufferOk);  // write index 4000
    ASSERT_EQ(buffer.GetWriteIndex(), 4000);
    std::vector<unsigned char> out;
    // The span takes 1000 bytes before the end and 3323 from the front. The latter must be copied
    // into the overflow zone to make the span contiguous.
    ASSERT_EQ(Read(buffer, 4323, &out), kBufferOk);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 1000), std::vector<unsigned char>(1000, 1));
    EXPECT_EQ(std::vector<unsigned char>(out.begin() + 1000, out.end()), std::vector<unsigned char>(3323, 2));
}

TEST(StreamBuffer, ResizeKeepsTheContents)
{
    StreamBuffer buffer(0xFC00, 0, nullptr);
    ASSERT_EQ(Write(buffer, 1000, 9), kBufferOk);
    // A size that cannot hold the 1000 unread bytes is refused, and the old size stays.
    EXPECT_EQ(buffer.Resize(999, 0), kBufferNoRoom);
    EXPECT_EQ(buffer.GetSize(), 0xFC00u);
    ASSERT_EQ(buffer.Resize(4608 * 20, 0), kBufferOk);
    EXPECT_EQ(buffer.GetSize(), 4608u * 20);
    EXPECT_EQ(buffer.GetWriteIndex(), 1000);
    std::vector<unsigned char> out;
    ASSERT_EQ(Read(buffer, 1000, &out), kBufferOk);
    EXPECT_EQ(out, std::vector<unsigned char>(1000, 9));
    // Once something has been read the resize is refused, even though the ring is now empty and
    // the new size would be ample.
    EXPECT_EQ(buffer.Resize(4608 * 10, 0), kBufferResizeWhileReading);
}

// Of 900 bytes the oldest 400 go, leaving 500, half of the ring's size of 1000. What remains is
// the last 100 bytes of value 1 followed by the 400 of value 2.
TEST(StreamBuffer, DiscardKeepsTheNewestHalf)
{
    StreamBuffer buffer(1000, 0, nullptr);
    ASSERT_EQ(Write(buffer, 500, 1), kBufferOk);
    ASSERT_EQ(Write(buffer, 400, 2), kBufferOk);
    ASSERT_EQ(buffer.DiscardBytes(), kBufferOk);
    EXPECT_EQ(buffer.GetCount(), 500u);
    std::vector<unsigned char> out;
    ASSERT_EQ(Read(buffer, 100, &out), kBufferOk);
    EXPECT_EQ(out, std::vector<unsigned char>(100, 1));
}

// The read was granted before the Clear, so its EndRead must release nothing. Subtracting 2000
// from the new count of 100 would wrap the unsigned count to 4294965396.
TEST(StreamBuffer, ClearDuringAPendingReadReleasesNothingLater)
{
    StreamBuffer buffer(4096, 1024, nullptr);
    ASSERT_EQ(Write(buffer, 3000), kBufferOk);
    void* p;
    ASSERT_EQ(buffer.BeginRead(&p, 2000), kBufferOk);
    buffer.Clear();  // a seek, while the decoder holds its span
    ASSERT_EQ(Write(buffer, 100, 5), kBufferOk);
    EXPECT_EQ(buffer.EndRead(2000), kBufferOk);
    EXPECT_EQ(buffer.GetCount(), 100u) << "the count must not wrap";
    std::vector<unsigned char> out;
    ASSERT_EQ(Read(buffer, 100, &out), kBufferOk);
    EXPECT_EQ(out, std::vector<unsigned char>(100, 5));
}

TEST(EventStreamBuffer, EventsComeBetweenTheRightBytes)
{
    EventStreamBuffer buffer(9216, 0, nullptr);
    ASSERT_EQ(buffer.AcceptEvent(new TimestampEvent(1)), kBufferOk);  // at the read position
    void* p;
    // The ring is empty, but an event at the read position takes precedence over the lack of data.
    EXPECT_EQ(buffer.BeginRead(&p, 1), kBufferEventDue);
    // GetEvent removes the event from the queue and passes ownership to the caller, whereas
    // PeekEvent below leaves it with the buffer.
    std::unique_ptr<PlayerEvent> event(buffer.GetEvent());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->code, kStreamTimestamp);

    ASSERT_EQ(Write(buffer, 4608), kBufferOk);
    ASSERT_EQ(Write(buffer, 10), kBufferOk);
    ASSERT_EQ(buffer.GetWriteIndex(), 4618);
    ASSERT_EQ(buffer.AcceptEvent(new PlayerEvent(kStreamEndOfStream)), kBufferOk);
    // The event lies at byte 4618. A span of 4619 would reach past it and is refused as a whole;
    // it is not shortened, so the reader must ask for less.
    EXPECT_EQ(buffer.BeginRead(&p, 4619), kBufferEventDue);
    ASSERT_EQ(buffer.BeginRead(&p, 4608), kBufferOk);
    ASSERT_EQ(buffer.EndRead(4608), kBufferOk);
    // The last block before the end is delivered before the end itself.
    EXPECT_EQ(buffer.BeginRead(&p, 11), kBufferEventDue);
    ASSERT_EQ(buffer.BeginRead(&p, 10), kBufferOk);
    ASSERT_EQ(buffer.EndRead(10), kBufferOk);
    EXPECT_EQ(buffer.BeginRead(&p, 1), kBufferEventDue);
    EXPECT_EQ(buffer.PeekEvent()->code, kStreamEndOfStream);
}

// With 9216 bytes in the ring, the event's position and the read index are both 0. The event
// belongs behind those bytes, so equal positions alone must not make it due. It falls due when the
// second read brings the index round to 0 with nothing left.
TEST(EventStreamBuffer, AnEventQueuedOnAFullRingWaitsForTheWholeRing)
{
    EventStreamBuffer buffer(9216, 0, nullptr);
    ASSERT_EQ(Write(buffer, 4608, 1), kBufferOk);
    ASSERT_EQ(Write(buffer, 4608, 2), kBufferOk);  // exactly full: write index = read index
    ASSERT_EQ(buffer.AcceptEvent(new PlayerEvent(kStreamEndOfStream)), kBufferOk);
    void* p;
    ASSERT_EQ(buffer.BeginRead(&p, 4608), kBufferOk) << "an end queued on a full ring is not due yet";
    ASSERT_EQ(buffer.EndRead(4608), kBufferOk);
    ASSERT_EQ(buffer.BeginRead(&p, 4608), kBufferOk);
    ASSERT_EQ(buffer.EndRead(4608), kBufferOk);
    EXPECT_EQ(buffer.BeginRead(&p, 1), kBufferEventDue);
}

TEST(EventStreamBuffer, ClearDropsTheEvents)
{
    int live = 0;
    // Counts its living instances, so the test can see that queued events are deleted and not
    // merely forgotten.
    struct Counted : PlayerEvent {
        explicit Counted(int* live) : PlayerEvent(kStreamTimestamp), live(live) { ++*live; }
        ~Counted() override { --*live; }
        int* live;
    };
    {
        EventStreamBuffer buffer(9216, 0, nullptr);
        buffer.AcceptEvent(new Counted(&live));
        Write(buffer, 100);
        buffer.AcceptEvent(new Counted(&live));
        // Cleared as a unit clears its own buffer: through the base.
        static_cast<StreamBuffer&>(buffer).Clear();
        EXPECT_EQ(live, 0);
        EXPECT_EQ(buffer.GetCount(), 0u);
        // Left in the queue on purpose, for the destructor to delete at the end of the scope.
        buffer.AcceptEvent(new Counted(&live));
    }
    EXPECT_EQ(live, 0) << "the destructor deletes queued events";
}

// One writer and one reader with random span sizes: every byte arrives once, in
// order, and each event arrives exactly where it was queued.
struct StressShared {
    // Two megabytes take the indices round the 65536-byte ring 32 times.
    static constexpr uint32_t kTotal = 2 * 1024 * 1024;
    EventStreamBuffer buffer{65536, 8192, nullptr};
    // Set when the reader gives up, so the writer never outlives the buffer.
    volatile bool stop = false;
};

void StressWriter(void* arg)
{
    StressShared* s = static_cast<StressShared*>(arg);
    // The seed is fixed, but a refused span draws a new size, so the sequence of sizes still
    // depends on the timing of the two threads.
    std::mt19937 rng(1);
    uint32_t written = 0;
    while (written < StressShared::kTotal && !s->stop) {
        // Spans are 1 to 8192 bytes, no longer than the overflow zone, so one can start anywhere
        // in the ring. The minimum trims the last span to end exactly at kTotal.
        uint32_t n = std::min<uint32_t>(1 + rng() % 8192, StressShared::kTotal - written);
        void* p;
        if (s->buffer.BeginWrite(&p, n) != kBufferOk) {
            Sleep(0);
            continue;
        }
        unsigned char* bytes = static_cast<unsigned char*>(p);
        for (uint32_t i = 0; i < n; ++i)
            bytes[i] = static_cast<unsigned char>((written + i) * 2654435761u >> 24);
        // The bytes are committed before the event is queued, so the event lies right behind them
        // and its frame equals the number of bytes written so far.
        s->buffer.EndWrite(n);
        written += n;
        if (rng() % 4 == 0)
            s->buffer.AcceptEvent(new TimestampEvent(static_cast<int32_t>(written)));
    }
    s->buffer.AcceptEvent(new PlayerEvent(kStreamEndOfStream));
    s->buffer.SetEndOfStream(true);
}

// A failed ASSERT_* returns from this function only, so the caller still gets to stop and join the
// writer.
void StressReader(StressShared& shared, int* events)
{
    std::mt19937 rng(2);
    uint32_t read = 0;
    bool ended = false;
    DWORD deadline = GetTickCount() + 50000;
    while (!ended && GetTickCount() < deadline) {
        uint32_t n = 1 + rng() % 8192;
        void* p;
        int result = shared.buffer.BeginRead(&p, n);
        // An event inside the span: read up to it in smaller pieces; when even one
        // byte is refused it lies at the read position and is taken.
        while (result == kBufferEventDue && n > 1) {
            // With an event 3 bytes ahead, a request for 9 goes to 4 and then 2, which is granted.
            // Later rounds read the last byte and then find the event at the read position.
            n /= 2;
            result = shared.buffer.BeginRead(&p, n);
        }
        // The loop above ends with this result only when n is 1, so the event is next in line and
        // GetEvent cannot overtake any bytes.
        if (result == kBufferEventDue) {
            std::unique_ptr<PlayerEvent> event(shared.buffer.GetEvent());
            ASSERT_TRUE(event);
            if (event->code == kStreamEndOfStream) {
                EXPECT_EQ(read, StressShared::kTotal);
                ended = true;
            } else {
                // The frame holds the writer's byte count at queuing time, so equality proves that
                // the event came neither early nor late.
                ASSERT_EQ(static_cast<TimestampEvent*>(event.get())->frame, static_cast<int32_t>(read));
                ++*events;
            }
            continue;
        }
        if (result != kBufferOk) {
            Sleep(0);
            continue;
        }
        const unsigned char* bytes = static_cast<const unsigned char*>(p);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(bytes[i], static_cast<unsigned char>((read + i) * 2654435761u >> 24)) << read + i;
        shared.buffer.EndRead(n);
        read += n;
    }
    EXPECT_TRUE(ended) << read << " of " << StressShared::kTotal << " bytes read before the bound ran out";
}

TEST(EventStreamBuffer, TwoThreadStressKeepsBytesAndEventsInOrder)
{
    StressShared shared;
    std::unique_ptr<Thread> writer(Thread::CreateThread());
    ASSERT_TRUE(writer->Create(StressWriter, &shared));
    int events = 0;
    StressReader(shared, &events);
    // If the reader gave up early, the ring stays full and the writer would retry forever; the
    // flag must be set before the join.
    shared.stop = true;
    writer->Join();
    // Spans average about 4096 bytes, which makes some 512 of them, and one in four is followed by
    // a timestamp: about 128 events.
    EXPECT_GT(events, 100);
}

}  // namespace
