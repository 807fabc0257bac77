// Throughput of the engine's plumbing: a stream buffer between two threads next
// to plain memcpy of the same bytes, and events per second through a player's
// queue from four posting threads. Prints its figures; judges nothing.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "EventQueue.h"
#include "PlayerEvent.h"
#include "Semaphore.h"
#include "StreamBuffer.h"
#include "Thread.h"

namespace {

// The cast makes the division a floating one, keeping fractions: 25,000,000 ticks at 10,000,000 a
// second give 2.5.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

const uint32_t kBlock = 4608;
// 67,108,864 bytes, not a whole number of blocks: each loop runs 14,564 rounds and moves 2,048
// bytes more. Writer and reader round up alike, so neither waits for a block that never comes.
const uint64_t kBytes = 64ull << 20;

struct Pipe {
    StreamBuffer buffer{65536, 8192, nullptr};
};

double StreamBufferMBps()
{
    Pipe pipe;
    std::unique_ptr<Thread> writer(Thread::CreateThread());
    writer->Create(
        [](void* arg) {
            Pipe* p = static_cast<Pipe*>(arg);
            static unsigned char source[kBlock];
            for (uint64_t written = 0; written < kBytes;) {
                void* span;
                // No room yet: the thread yields and tries again with the count unchanged, so no
                // block is lost.
                if (p->buffer.BeginWrite(&span, kBlock) != kBufferOk) {
                    SwitchToThread();
                    continue;
                }
                std::memcpy(span, source, kBlock);
                p->buffer.EndWrite(kBlock);
                written += kBlock;
            }
            p->buffer.SetEndOfStream(true);
        },
        &pipe);
    static unsigned char sink[kBlock];
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (uint64_t read = 0; read < kBytes;) {
        void* span;
        if (pipe.buffer.BeginRead(&span, kBlock) != kBufferOk) {
            SwitchToThread();
            continue;
        }
        std::memcpy(sink, span, kBlock);
        pipe.buffer.EndRead(kBlock);
        read += kBlock;
    }
    QueryPerformanceCounter(&end);
    // The pipe is on this stack and the writer still uses it to set the end of stream, so it must
    // finish before the return.
    writer->Join();
    return kBytes / Seconds(start, end) / 1e6;
}

double MemcpyMBps()
{
    // The same bytes copied in and out once each, through a 64 KB ring.
    std::vector<unsigned char> ring(65536 + 8192), source(kBlock), sink(kBlock);
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    uint32_t at = 0;
    for (uint64_t done = 0; done < kBytes; done += kBlock) {
        std::memcpy(ring.data() + at, source.data(), kBlock);
        std::memcpy(sink.data(), ring.data() + at, kBlock);
        // The offset stays below 65536 and the spare 8192 bytes take a block that runs past it:
        // the block at 64512 ends at 69120, and the next starts at 3584.
        at = (at + kBlock) % 65536;
    }
    QueryPerformanceCounter(&end);
    // The volatile read uses the result, so the copies cannot be dropped as having no effect.
    volatile unsigned char keep = sink[0];
    (void)keep;
    return kBytes / Seconds(start, end) / 1e6;
}

struct Queue {
    EventQueue queue;
    Semaphore wake{0};
};

const int kPosters = 4;
const int kEventsEach = 20000;

double EventsPerSecond()
{
    Queue q;
    std::vector<std::unique_ptr<Thread>> posters;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < kPosters; ++i) {
        posters.emplace_back(Thread::CreateThread());
        posters.back()->Create(
            [](void* arg) {
                Queue* q = static_cast<Queue*>(arg);
                for (int n = 0; n < kEventsEach; ++n) {
                    q->queue.Push(new PlayerEvent(kEventMediaTime));
                    // Signalled after the push: the other way round, the taker could use up the
                    // wake, find the queue empty and sleep although an event follows.
                    q->wake.Signal();
                }
            },
            &q);
    }
    // Ends by count, 80,000 events, because an empty queue may only mean the posters are behind.
    // Surplus wakes cost no more than another failed Pop.
    for (int taken = 0; taken < kPosters * kEventsEach;) {
        PlayerEvent* event;
        if (q.queue.Pop(&event)) {
            delete event;
            ++taken;
        } else {
            q.wake.Wait(-1);
        }
    }
    QueryPerformanceCounter(&end);
    // The last event can be taken before its poster has returned from Signal, so the threads are
    // joined while the queue still exists.
    for (auto& t : posters)
        t->Join();
    return kPosters * kEventsEach / Seconds(start, end);
}

}  // namespace

int main()
{
    double buffer = StreamBufferMBps();
    double copy = MemcpyMBps();
    std::printf("stream buffer, one writer and one reader: %.0f MB/s\n", buffer);
    std::printf("plain memcpy of the same bytes:           %.0f MB/s\n", copy);
    std::printf("ratio buffer/memcpy:                      %.2f\n", buffer / copy);
    std::printf("player queue, %d posting threads:          %.0f events/s\n", kPosters, EventsPerSecond());
    return 0;
}
