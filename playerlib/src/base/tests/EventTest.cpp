// Base: engine events, their dispositions and the event queue.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "EventQueue.h"
#include "PlayerEvent.h"
#include "Thread.h"

namespace {

// Counts live instances, to see who deletes what.
class CountedEvent : public PlayerEvent {
public:
    // The counter belongs to the test and must outlive the event, whose destructor still writes to
    // it.
    explicit CountedEvent(int32_t code, int* live) : PlayerEvent(code), live_(live) { ++*live_; }
    ~CountedEvent() override { --*live_; }

private:
    int* live_;
};

// Pushes an event, a null and another event. Since null is a valid entry, only the result of Pop
// tells a null event from an empty queue.
TEST(EventQueue, IsFirstInFirstOutAndCarriesNullEvents)
{
    EventQueue queue;
    PlayerEvent* first = new PlayerEvent(kEventPlay);
    PlayerEvent* third = new PlayerEvent(kEventStop);
    ASSERT_TRUE(queue.Push(first));
    ASSERT_TRUE(queue.Push(nullptr));
    ASSERT_TRUE(queue.Push(third));
    PlayerEvent* out = nullptr;
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out, first);
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(queue.Pop(&out));
    EXPECT_EQ(out, third);
    EXPECT_FALSE(queue.Pop(&out));
    EXPECT_TRUE(queue.IsEmpty());
    // A popped event belongs to whoever popped it, so the test deletes both itself.
    delete first;
    delete third;
    // A drained queue takes new entries: the tail was reset.
    ASSERT_TRUE(queue.Push(nullptr));
    EXPECT_FALSE(queue.IsEmpty());
}

// Covers both ownership modes: an owning queue deletes its events in Clear, a lending one leaves
// them to the caller.
TEST(EventQueue, ClearDeletesQueuedEventsOnlyWhenAskedTo)
{
    int live = 0;
    {
        EventQueue owning(true);
        owning.Push(new CountedEvent(kEventPlay, &live));
        owning.Push(new CountedEvent(kEventStop, &live));
        EXPECT_EQ(live, 2);
        owning.Clear();
        EXPECT_EQ(live, 0);
    }
    // This event lives on the stack, so a queue that deleted it would be freeing memory that never
    // came from new.
    CountedEvent kept(kEventPlay, &live);
    {
        EventQueue lending(false);
        lending.Push(&kept);
    }
    // The lending queue has been destroyed with the event still in it. A count of 1 shows that its
    // destructor left the event alone; 0 would mean it was deleted.
    EXPECT_EQ(live, 1);
}

// Four threads push 2000 events each into one queue. Their pushes may interleave freely, but the
// events of one thread must keep their order and none may be lost.
TEST(EventQueue, EventsFromManyThreadsComeOutInLinkOrderPerThread)
{
    EventQueue queue;
    const int kThreads = 4, kEach = 2000;
    struct Ctx {
        EventQueue* queue;
        int thread;
    };
    std::vector<std::unique_ptr<Thread>> threads;
    // Sized once before any thread starts, so the addresses handed to the threads stay valid; a
    // vector that grew could move its elements.
    std::vector<Ctx> ctx(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        ctx[t] = {&queue, t};
        threads.emplace_back(Thread::CreateThread());
        ASSERT_TRUE(threads.back()->Create(
            [](void* arg) {
                Ctx* c = static_cast<Ctx*>(arg);
                // The code carries both the thread and its sequence number: thread 3 with i = 1999
                // gives 301999, which the reader splits back into 3 and 1999.
                for (int i = 0; i < kEach; ++i)
                    c->queue->Push(new PlayerEvent(c->thread * 100000 + i));
            },
            &ctx[t]));
    }
    // Waits for every producer before draining, so an empty queue really means the end and not a
    // pause between pushes.
    for (auto& t : threads)
        t->Join();
    // Holds the sequence number expected next from each thread. A lost, repeated or swapped event
    // shows up as a mismatch.
    std::vector<int> next(kThreads, 0);
    PlayerEvent* out;
    int total = 0;
    while (queue.Pop(&out)) {
        int thread = out->code / 100000, seq = out->code % 100000;
        EXPECT_EQ(seq, next[thread]) << "thread " << thread;
        next[thread] = seq + 1;
        delete out;
        ++total;
    }
    EXPECT_EQ(total, kThreads * kEach);
}

// Attached events die with the info event by default, and survive it when keepAttached is set.
TEST(MediaInfoEvent, OwnsItsAttachedEventsUnlessTold)
{
    int live = 0;
    {
        MediaInfoEvent info(12.5f, "C:\\music\\a.mp3");
        info.Attach(new CountedEvent(kEventStreamInfo, &live));
        info.Attach(new CountedEvent(kEventTrackInfo, &live));
        // Attaching null adds nothing, which is why the size below is 2 after three calls.
        info.Attach(nullptr);
        ASSERT_EQ(info.attached.size(), 2u);
        EXPECT_EQ(info.attached[0]->code, kEventStreamInfo);
        EXPECT_EQ(info.attached[1]->code, kEventTrackInfo);
        EXPECT_EQ(info.flag, 1);
        EXPECT_STREQ(info.location, "C:\\music\\a.mp3");
    }
    EXPECT_EQ(live, 0);

    CountedEvent borrowed(kEventStreamInfo, &live);
    {
        MediaInfoEvent info(-1.0f, nullptr);
        // Set before the info event goes out of scope, because the attached event is a stack
        // object that must not be deleted.
        info.keepAttached = 1;
        info.Attach(&borrowed);
    }
    EXPECT_EQ(live, 1);
}

// A path of 700 characters keeps its first 511. Comparing the whole text also shows that the cut
// location is still terminated.
TEST(MediaInfoEvent, LocationIsCutAt511Characters)
{
    std::string longPath(700, 'x');
    MediaInfoEvent info(1.0f, longPath.c_str());
    EXPECT_EQ(std::string(info.location), std::string(511, 'x'));
}

// Goes through the three treated dispositions and then codes that must be ignored, among them 0
// and a negative one. The bare numbers are codes checked by value.
TEST(PlayerEventCatalogue, EveryCodeHasItsDisposition)
{
    struct Case {
        int32_t code;
        EventDisposition expected;
    };
    const Case cases[] = {
        {kEventStop, EventDisposition::Handle},       {kEventPlay, EventDisposition::Handle},
        {kEventQuitPlayer, EventDisposition::Handle}, {kEventTrackEnd, EventDisposition::Handle},
        {kEventStopAndRelease, EventDisposition::Handle},
        {kEventQuitUi, EventDisposition::UnitOnly},   {kEventPlayListEnd, EventDisposition::UnitOnly},
        {kEventStopped, EventDisposition::UnitOnly},  {kEventPaused, EventDisposition::UnitOnly},
        {kEventPlaying, EventDisposition::UnitOnly},  {kEventStreamInfo, EventDisposition::UnitOnly},
        {kEventVolumeInfo, EventDisposition::UnitOnly},
        {kEventErrorText, EventDisposition::Relay},   {kEventStatusText, EventDisposition::Relay},
        {35, EventDisposition::Relay},                {95, EventDisposition::Relay},
        {kEventTrackInfo, EventDisposition::Relay},   {kEventPlayListRefresh, EventDisposition::Relay},
        {0, EventDisposition::Ignore},                {9, EventDisposition::Ignore},
        {150, EventDisposition::Ignore},              {205, EventDisposition::Ignore},
        {-1, EventDisposition::Ignore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DispositionOf(c.code), c.expected) << "code " << c.code;
}

TEST(SignatureObjectEvent, ReleasesItsObjectThroughTheDeleter)
{
    // Static, so that the lambda can reach it without a capture and still convert to a plain
    // function pointer.
    static int released = 0;
    int object = 7;
    {
        SignatureObjectEvent event(kEventSignatureResult, &object, [](void* p) { released += *static_cast<int*>(p); });
    }
    // The deleter adds the value it finds at the pointer, so 7 shows that it ran exactly once and
    // on the right object; two runs would give 14.
    EXPECT_EQ(released, 7);
}

}  // namespace
