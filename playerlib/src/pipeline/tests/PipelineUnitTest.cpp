// Pipeline: the unit base, its sleeps, pauses and reports.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "EngineContext.h"
#include "EventInbox.h"
#include "PlayerEvent.h"
#include "PipelineUnit.h"
#include "StreamBuffer.h"
#include "TestEnv.h"
#include "Thread.h"

namespace {

class Unit : public PipelineUnit {
public:
    using PipelineUnit::PipelineUnit;
    using PipelineUnit::ReleaseWorker;
    using PipelineUnit::SetOwnBuffer;
};

// Runs a body on a Thread; joins at scope end.
class Worker {
public:
    explicit Worker(std::function<void()> body) : body_(std::move(body)), thread_(Thread::CreateThread())
    {
        thread_->Create([](void* self) { static_cast<Worker*>(self)->body_(); }, this);
    }
    ~Worker() { thread_->Join(); }

private:
    std::function<void()> body_;
    std::unique_ptr<Thread> thread_;
};

// A context whose units report to the given inbox.
std::unique_ptr<EngineContext> ContextFor(EventTarget* inbox)
{
    std::unique_ptr<EngineContext> context(CreateEngineContext());
    context->currentPlayer = inbox;
    return context;
}

TEST(PipelineUnit, WakesAccumulate)
{
    Unit unit(nullptr);
    unit.Wake();
    unit.Wake();
    unit.Wake();
    std::atomic<int> passed{0};
    {
        Worker w([&] {
            for (int i = 0; i < 3; ++i)
                if (!unit.Sleep())
                    ++passed;
        });
    }
    EXPECT_EQ(passed.load(), 3);
}

TEST(PipelineUnit, PauseWakesASleeperWhichParksUntilResume)
{
    Unit unit(nullptr);
    HANDLE asleep = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> resumeGiven{false};
    std::atomic<bool> returnedAfterResume{false};
    {
        Worker w([&] {
            SetEvent(asleep);
            unit.Sleep();
            returnedAfterResume = resumeGiven.load();
            SetEvent(returned);
        });
        ASSERT_EQ(WaitForSingleObject(asleep, 10000), WAIT_OBJECT_0);
        unit.Pause();
        EXPECT_TRUE(unit.WaitUntilParked(5000));
        // A parked worker cannot come back before the Resume below, so this
        // wait cannot fail a sound unit on a slow machine: it only gives a
        // worker that failed to park the time to show it.
        EXPECT_EQ(WaitForSingleObject(returned, 200), static_cast<DWORD>(WAIT_TIMEOUT)) << "a paused worker stays parked";
        resumeGiven = true;
        unit.Resume();
        EXPECT_EQ(WaitForSingleObject(returned, 10000), WAIT_OBJECT_0) << "the resumed worker did not come back";
        // Decided by order, not by time: the worker came back only after the Resume.
        EXPECT_TRUE(returnedAfterResume.load());
        if (WaitForSingleObject(returned, 0) != WAIT_OBJECT_0)
            unit.ReleaseWorker();  // so that the worker ends and the join below returns
    }
    CloseHandle(asleep);
    CloseHandle(returned);
}

TEST(PipelineUnit, WaitUntilParkedWaitsForTheBlockInHand)
{
    Unit unit(nullptr);
    HANDLE inBlock = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> blockDone{false};
    {
        Worker w([&] {
            unit.Wake();
            unit.Sleep();  // leaves the parked state
            SetEvent(inBlock);
            WaitForSingleObject(finish, 30000);  // a block in hand until the test lets go
            blockDone = true;
            unit.WaitWhilePaused();
        });
        ASSERT_EQ(WaitForSingleObject(inBlock, 10000), WAIT_OBJECT_0);
        unit.Pause();
        EXPECT_FALSE(unit.WaitUntilParked(0)) << "a worker with a block in hand is not parked";
        SetEvent(finish);
        EXPECT_TRUE(unit.WaitUntilParked(10000));
        EXPECT_TRUE(blockDone.load()) << "parked only after the block was finished";
        unit.Resume();
    }
    CloseHandle(inBlock);
    CloseHandle(finish);
}

TEST(PipelineUnit, AResumeWithoutPauseLetsOnePauseCheckPass)
{
    Unit unit(nullptr);
    unit.Resume();
    EXPECT_FALSE(unit.WaitWhilePaused());
}

TEST(PipelineUnit, ReleasingTheWorkerEndsEveryWait)
{
    // What a unit's destruction does first, before it joins its worker: a
    // worker asleep, parked by a pause or napping learns that it must end.
    enum Wait { kSleep, kPaused, kNap };
    for (Wait wait : {kSleep, kPaused, kNap}) {
        Unit unit(nullptr);
        if (wait == kPaused)
            unit.Pause();
        HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::atomic<int> result{-1};
        {
            Worker w([&] {
                SetEvent(started);
                bool exiting = wait == kSleep ? unit.Sleep() : wait == kPaused ? unit.WaitWhilePaused() : unit.Nap(60000);
                result = exiting ? 1 : 0;
            });
            ASSERT_EQ(WaitForSingleObject(started, 10000), WAIT_OBJECT_0);
            unit.ReleaseWorker();
        }
        EXPECT_EQ(result.load(), 1) << wait;
        CloseHandle(started);
    }
}

TEST(PipelineUnit, DebugTextShowsStateAndFill)
{
    Unit unit(nullptr);
    StreamBuffer* buffer = new StreamBuffer(100, 0, nullptr);
    void* span;
    buffer->BeginWrite(&span, 37);
    buffer->EndWrite(37);
    unit.SetOwnBuffer(buffer);
    char text[64];
    unit.FormatDebug(text, sizeof text);
    EXPECT_STREQ(text, "[S R 37]");
    unit.Pause();
    unit.FormatDebug(text, sizeof text);
    EXPECT_STREQ(text, "[S P 37]");
}

TEST(PipelineUnit, ErrorsReachThePlayerWithoutBlockingTheWorker)
{
    EventInbox inbox;
    auto context = ContextFor(&inbox);
    Unit unit(context.get());
    kova::testing::ClearMessageBoxes();
    unit.ReportError("%s:%s", "C:\\a.mp3", "Read media file Error!");
    unit.ReportStatus("Buffering %d%%", 40);

    std::unique_ptr<PlayerEvent> first(inbox.TakeEvent());
    ASSERT_EQ(first->code, kEventErrorText);
    EXPECT_EQ(static_cast<TextEvent*>(first.get())->text, "C:\\a.mp3:Read media file Error!");
    std::unique_ptr<PlayerEvent> second(inbox.TakeEvent());
    EXPECT_EQ(second->code, kEventError);
    std::unique_ptr<PlayerEvent> third(inbox.TakeEvent());
    ASSERT_EQ(third->code, kEventStatusText);
    EXPECT_EQ(static_cast<TextEvent*>(third.get())->text, "Buffering 40%");

    // The box is still shown to the user, on a thread of its own.
    EXPECT_TRUE(kova::testing::WaitForMessageBoxes(1));
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "C:\\a.mp3:Read media file Error!");
    EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
}

}  // namespace
