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
    std::atomic<int> stage{0};
    Worker w([&] {
        stage = 1;
        unit.Sleep();
        stage = 2;
    });
    while (stage.load() < 1)
        ::Sleep(1);
    unit.Pause();
    EXPECT_TRUE(unit.WaitUntilParked(5000));
    ::Sleep(50);
    EXPECT_EQ(stage.load(), 1) << "a paused worker stays parked";
    unit.Resume();
    for (int i = 0; i < 500 && stage.load() < 2; ++i)
        ::Sleep(10);
    EXPECT_EQ(stage.load(), 2);
}

TEST(PipelineUnit, WaitUntilParkedWaitsForTheBlockInHand)
{
    Unit unit(nullptr);
    std::atomic<bool> inBlock{false}, blockDone{false};
    Worker w([&] {
        unit.Wake();
        unit.Sleep();  // leaves the parked state
        inBlock = true;
        ::Sleep(200);  // a block in hand
        blockDone = true;
        unit.WaitWhilePaused();
    });
    while (!inBlock.load())
        ::Sleep(1);
    unit.Pause();
    ASSERT_TRUE(unit.WaitUntilParked(5000));
    EXPECT_TRUE(blockDone.load()) << "parked only after the block was finished";
    unit.Resume();
}

TEST(PipelineUnit, AResumeWithoutPauseLetsOnePauseCheckPass)
{
    Unit unit(nullptr);
    unit.Resume();
    EXPECT_FALSE(unit.WaitWhilePaused());
}

TEST(PipelineUnit, DestructionEndsEveryWait)
{
    auto* unit = new Unit(nullptr);
    std::atomic<int> result{-1};
    {
        Worker w([&] { result = unit->Sleep() ? 1 : 0; });
        ::Sleep(50);
        delete unit;
    }
    EXPECT_EQ(result.load(), 1);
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
    for (int i = 0; i < 500 && kova::testing::MessageBoxes().empty(); ++i)
        ::Sleep(10);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "C:\\a.mp3:Read media file Error!");
    EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
}

}  // namespace
