// The decoder and output bases with fake units: the wiring order of SetTo, the
// seek sequence, buffer status once a second, the prebuffer wait and the frame
// every decode thread follows.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "EngineResult.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "DecoderUnit.h"
#include "EventInbox.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "OutputUnit.h"
#include "StreamBuffer.h"
#include "Thread.h"

namespace {

// Set only while a Chain test runs. In the other tests it is null and the fakes log nothing. The
// vector has no lock, so calls made from worker threads should not be noted while the test reads
// it.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& text)
{
    if (g_log)
        g_log->push_back(text);
}

// An input that logs the calls it gets but keeps a real ring, so tests can fill it and read its
// percentage.
class FakeInput : public PMI {
public:
    explicit FakeInput(EngineContext* context, bool streaming = false) : PMI(context), streaming_(streaming) {}
    ~FakeInput() override { Note("input deleted"); }
    int SetTo(const char* url) override { Note(std::string("input SetTo ") + url); return 0; }
    int Open() override { return 0; }
    const char* GetUrl() override { return ""; }
    int CreateInputBuffer(StreamBuffer** buffer) override
    {
        Note("input CreateInputBuffer");
        // The size of 10000 makes percentages easy to check: 8000 bytes are 80 %. The ring is
        // handed out even when result is set to a failure, so a caller has to go by the return
        // value, not by the pointer.
        StreamBuffer* ring = new StreamBuffer(10000, 0, nullptr);
        SetOwnBuffer(ring);
        *buffer = ring;
        return result;
    }
    void Pause() override { Note("input Pause"); PMI::Pause(); }
    void Resume() override { Note("input Resume"); PMI::Resume(); }
    void Clear() override { Note("input Clear"); PMI::Clear(); }
    bool IsStreaming() override { return streaming_; }
    std::vector<std::string>* GetProtocols() override { return new std::vector<std::string>{"fake"}; }
    int result = 0;

private:
    bool streaming_;
};

// A decoder whose ring exists from construction on, so the decode frame tests can run it and read
// its events without SetTo or InitDecoder.
class FakeDecoder : public LMC {
public:
    explicit FakeDecoder(EngineContext* context) : LMC(context)
    {
        SetOwnBuffer(new EventStreamBuffer(8000, 0, nullptr));
    }
    ~FakeDecoder() override { Note("decoder deleted"); }
    int InitDecoder(StreamBuffer* input, EventStreamBuffer** output) override
    {
        // The log tells a null input from a real one, which is how the tests see whether the chain
        // had an input unit.
        Note(input ? "decoder InitDecoder with input" : "decoder InitDecoder without input");
        *output = OutputBuffer();
        return 0;
    }
    int ChangePosition(int32_t frame) override { Note("decoder ChangePosition " + std::to_string(frame)); return 0; }
    int InitOutput() override { return 0; }
    int SetEqualizerOn(bool) override { return 0; }
    int SetEqualizerData(const float*, float) override { return 0; }
    int SetDecodeInfo(const DecodeInfo*) override { return 0; }
    std::vector<std::string>* GetExtensions() override { return new std::vector<std::string>{"FAK"}; }
    int32_t GetTotalTime(const char*) override { return 0; }
    // Logs the URL as it arrived and then calls the base, which stores the name the tests read
    // back through InputName.
    int SetInputName(const char* url) override { Note(std::string("decoder SetInputName ") + url); return LMC::SetInputName(url); }
    int CanDecode() override { return 0; }
    int ExtractMediaInfo() override { return 0; }
    void Pause() override { Note("decoder Pause"); LMC::Pause(); }
    void Resume() override { Note("decoder Resume"); LMC::Resume(); }
    void Clear() override { Note("decoder Clear"); LMC::Clear(); }
    // Counted instead of logged, since a worker thread may call it while the test thread uses the
    // log; hence the atomic.
    void Wake() override { ++wakes; LMC::Wake(); }

    // Runs the decode frame with `blocks` blocks of data available.
    void Run(float secondsPerFrame, int blocks)
    {
        // Runs on the calling thread, so a test can look at the queued events as soon as this
        // returns.
        blocksLeft_ = blocks;
        RunDecodeFrames(secondsPerFrame);
    }
    std::atomic<int> wakes{0};

protected:
    int DecodeBlock() override
    {
        // The value 33 equals kBufferEndOfStream and stands for the end of the data. Each block
        // before it writes 4 bytes, so even 100 blocks take only 400 of the ring's 8000 bytes and
        // nothing has to read them.
        if (blocksLeft_-- <= 0)
            return 33;
        void* span;
        if (OutputBuffer()->BeginWrite(&span, 4) == 0)
            OutputBuffer()->EndWrite(4);
        return 0;
    }

private:
    int blocksLeft_ = 0;
};

class FakeOutput : public PMO {
public:
    using PMO::PMO;
    // Called here and not left to the base: once this destructor has finished, virtual calls no
    // longer reach the overrides of this class.
    ~FakeOutput() override { ShutDownChain(); }
    int Init(const OutputFormat*) override { return 0; }
    int GetVolume(int32_t*, int32_t*) override { return 0; }
    int SetVolume(int32_t, int32_t) override { return 0; }
    int PauseDevice(bool paused) override { Note(paused ? "device paused" : "device running"); return 0; }
    void Pause() override { Note("output Pause"); PMO::Pause(); }
    void Resume() override { Note("output Resume"); PMO::Resume(); }
    void Clear() override { Note("output Clear"); PMO::Clear(); }
    // What a concrete output's destructor does first.
    void End() { ReleaseWorker(); }
};

// Gives each test a fresh context whose current player is the test's inbox, where the status
// events arrive. The context is declared last and so destroyed first, while the inbox it points to
// still exists.
class Chain : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = &log;
        context.reset(CreateEngineContext());
        context->currentPlayer = &inbox;
    }
    // The log belongs to the fixture object, so the global pointer must be dropped before that
    // object goes.
    void TearDown() override { g_log = nullptr; }

    std::vector<std::string> log;
    EventInbox inbox;
    std::unique_ptr<EngineContext> context;
};

TEST_F(Chain, SetToOpensTheInputThenTheDecoder)
{
    FakeOutput output(context.get());
    auto* input = new FakeInput(context.get());
    auto* decoder = new FakeDecoder(context.get());
    output.SetPMI(input);
    output.SetLMC(decoder);
    ASSERT_EQ(output.SetTo("file://C|/a.fak"), 0);
    // The input must be set and have made its ring before the decoder is initialised, because the
    // decoder receives that ring. The log keeps the URL; only the stored name is turned into a
    // path.
    std::vector<std::string> expected = {"input SetTo file://C|/a.fak", "input CreateInputBuffer",
                                         "decoder SetInputName file://C|/a.fak", "decoder InitDecoder with input"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(output.InputBuffer(), decoder->OwnBuffer());
    EXPECT_STREQ(decoder->InputName(), "C:\\a.fak");
}

TEST_F(Chain, SetToPassesTheInputsFailureAndSkipsTheDecoder)
{
    FakeOutput output(context.get());
    auto* input = new FakeInput(context.get());
    input->result = 12;
    output.SetPMI(input);
    output.SetLMC(new FakeDecoder(context.get()));
    EXPECT_EQ(output.SetTo("file://C|/gone.fak"), 12);
    // The decoder still gets its name, but no InitDecoder follows, and SetTo returns the input's
    // 12 unchanged.
    EXPECT_EQ(log.back(), "decoder SetInputName file://C|/gone.fak");
}

TEST_F(Chain, ADecoderWithoutInputGetsNoInputBuffer)
{
    FakeOutput output(context.get());
    output.SetLMC(new FakeDecoder(context.get()));
    ASSERT_EQ(output.SetTo("file://C|/a.wav"), 0);
    EXPECT_EQ(log.back(), "decoder InitDecoder without input");
}

TEST_F(Chain, SeekingFollowsItsSequenceAndKeepsThePauseState)
{
    for (bool paused : {false, true}) {
        FakeOutput output(context.get());
        output.SetPMI(new FakeInput(context.get()));
        output.SetLMC(new FakeDecoder(context.get()));
        ASSERT_EQ(output.SetTo("file://C|/a.fak"), 0);
        if (paused)
            output.Pause();
        // Drops the notes of SetTo and Pause, and in the second round also those left by the first
        // round's destructors.
        log.clear();
        ASSERT_EQ(output.ChangePosition(1234), 0);
        // All three units are paused before any ring is cleared, and all clears come before the
        // new position. The output is resumed last, and only if it was playing before the seek;
        // the decoder and input resume either way.
        std::vector<std::string> expected = {"input Pause",  "decoder Pause", "output Pause",
                                             "device paused", "input Clear",   "output Clear",
                                             "decoder Clear", "decoder ChangePosition 1234", "decoder Resume",
                                             "input Resume"};
        if (!paused)
            expected.push_back("output Resume");
        EXPECT_EQ(log, expected) << "paused " << paused;
        EXPECT_EQ(output.IsPaused(), paused);
        log.clear();
    }
}

TEST_F(Chain, ASeekWhoseWorkerDoesNotParkClearsNothing)
{
    // The decoder's worker holds a block that does not end (a hung disk):
    // the seek must not clear the rings under it.
    FakeOutput output(context.get());
    output.SetPMI(new FakeInput(context.get()));
    auto* decoder = new FakeDecoder(context.get());
    output.SetLMC(decoder);
    ASSERT_EQ(output.SetTo("file://C|/a.fak"), 0);
    HANDLE inBlock = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Lives on the test's stack and is used by the worker, so the Join below must come before the
    // test returns.
    struct Hold {
        FakeDecoder* decoder;
        HANDLE inBlock, release;
    } hold{decoder, inBlock, release};
    std::unique_ptr<Thread> worker(Thread::CreateThread());
    worker->Create(
        [](void* argument) {
            Hold* h = static_cast<Hold*>(argument);
            h->decoder->Wake();
            h->decoder->Sleep();  // leaves the parked state with a block in hand
            SetEvent(h->inBlock);
            // The test sets release only after the seek has returned, so the seek must give up by
            // itself. The 30 second limit ends the worker even if release never comes.
            WaitForSingleObject(h->release, 30000);
            h->decoder->WaitWhilePaused();
        },
        &hold);
    // The seek may start only once the worker has a block in hand; earlier it could still find the
    // worker parked and succeed.
    ASSERT_EQ(WaitForSingleObject(inBlock, 10000), WAIT_OBJECT_0);
    log.clear();
    EXPECT_EQ(output.ChangePosition(1234), kResultPositionError);
    SetEvent(release);
    worker->Join();
    // No Clear and no ChangePosition appear: the seek stops after the pauses and resumes all three
    // units, so playback goes on from where it was.
    std::vector<std::string> expected = {"input Pause",    "decoder Pause", "output Pause", "device paused",
                                         "decoder Resume", "input Resume",  "output Resume"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(output.IsPaused());
    CloseHandle(inBlock);
    CloseHandle(release);
}

TEST_F(Chain, StreamingInputsCannotSeek)
{
    FakeOutput output(context.get());
    output.SetPMI(new FakeInput(context.get(), true));
    output.SetLMC(new FakeDecoder(context.get()));
    // Refused with 20 although SetTo was never called: the input's answer to IsStreaming is
    // enough.
    EXPECT_EQ(output.ChangePosition(10), 20);
}

// A clock the test moves by hand, so the once-a-second rule can be checked without waiting.
time_t g_now = 1000;
time_t FakeClock()
{
    return g_now;
}

TEST_F(Chain, BufferStatusIsPostedOnceASecond)
{
    // The clock is set through the class and not through one output, so the previous one is put
    // back below for the tests that follow.
    PMO::Clock previous = PMO::SetClock(FakeClock);
    FakeOutput output(context.get());
    output.SetPMI(new FakeInput(context.get()));
    output.SetLMC(new FakeDecoder(context.get()));
    ASSERT_EQ(output.SetTo("file://C|/a.fak"), 0);
    output.BufferStatus();
    output.BufferStatus();
    // Two calls fall in second 1000 and one in 1001, so three calls must post two events.
    g_now = 1001;
    output.BufferStatus();
    PMO::SetClock(previous);
    int statuses = 0;
    PlayerEvent* event;
    // A timeout of 0 takes what is already queued and stops at an empty inbox. Whoever takes an
    // event deletes it.
    while (inbox.TakeEvent(&event, 0)) {
        if (event->code == kEventBufferStatus) {
            ++statuses;
            EXPECT_EQ(static_cast<BufferStatusEvent*>(event)->prebuffering, 0);
        }
        delete event;
    }
    EXPECT_EQ(statuses, 2);
}

TEST_F(Chain, PrebufferWithoutAPauseOnlyWakesTheDecoder)
{
    FakeOutput output(context.get());
    auto* decoder = new FakeDecoder(context.get());
    output.SetLMC(decoder);
    output.PrebufferSleep();
    // Exactly one wake is expected; SetTo is left out, so the count comes from PrebufferSleep
    // alone.
    EXPECT_EQ(decoder->wakes.load(), 1);
}

TEST_F(Chain, AStreamingInputIsPrebufferedToThreeQuarters)
{
    FakeOutput output(context.get());
    auto* input = new FakeInput(context.get(), true);
    output.SetPMI(input);
    output.SetLMC(new FakeDecoder(context.get()));
    ASSERT_EQ(output.SetTo("http://host/stream"), 0);
    // The stream arrives once the output has said it waits for it (its first
    // prebuffering report, at 0 %); the wait then ends on the next report.
    struct Feed {
        EventInbox* inbox;
        StreamBuffer* ring;
        // The ring is made during SetTo, so it can be fetched only after that call. The -1 remains
        // if no prebuffering report arrives, which the check for 0 below then catches.
        int firstPercent = -1;
    } feed{&inbox, input->OwnBuffer()};
    std::unique_ptr<Thread> filler(Thread::CreateThread());
    filler->Create(
        [](void* argument) {
            Feed* f = static_cast<Feed*>(argument);
            PlayerEvent* event = nullptr;
            // Taking the first report here removes it from the inbox, so the test thread later
            // finds just the second one.
            if (f->inbox->TakeEvent(&event, 20000) && event && event->code == kEventBufferStatus &&
                static_cast<BufferStatusEvent*>(event)->prebuffering)
                f->firstPercent = static_cast<BufferStatusEvent*>(event)->inputPercent;
            delete event;
            void* span;
            // One write of 8000 bytes takes the ring from 0 to 80 % in a single step, past the
            // three quarters the output waits for, so no report can show a value in between.
            f->ring->BeginWrite(&span, 8000);
            f->ring->EndWrite(8000);
        },
        &feed);
    output.WaitForPrebuffer(false);
    filler->Join();
    EXPECT_EQ(feed.firstPercent, 0);
    PlayerEvent* event;
    ASSERT_TRUE(inbox.TakeEvent(&event, 0));
    ASSERT_EQ(event->code, kEventBufferStatus);
    auto* status = static_cast<BufferStatusEvent*>(event);
    EXPECT_EQ(status->prebuffering, 1);
    EXPECT_EQ(status->inputPercent, 80);
    delete event;
    // An empty inbox shows that the wait ended on the 80 % report.
    EXPECT_FALSE(inbox.TakeEvent(&event, 0));
}

TEST_F(Chain, APrebufferPauseIsBoundedAndEndsWithTheOutput)
{
    // An absurd PB counts as none; the longest one allowed ends as soon as the
    // output is told to end, as a stop does.
    struct Case {
        int32_t pb;
        bool waits;
    } cases[] = {{2000000000, false}, {-5, false}, {kMaxPrebufferMs, true}};
    for (const Case& c : cases) {
        context->settings->SetInt(SettingName::kPrebuffer, c.pb);
        FakeOutput output(context.get());
        output.SetLMC(new FakeDecoder(context.get()));
        // Manual reset: the event stays set after a successful wait, which lets the cases that do
        // not pause pass the second wait below as well.
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        struct Nap {
            FakeOutput* output;
            HANDLE done;
        } nap{&output, done};
        std::unique_ptr<Thread> worker(Thread::CreateThread());
        worker->Create(
            [](void* argument) {
                Nap* n = static_cast<Nap*>(argument);
                n->output->PrebufferSleep();
                SetEvent(n->done);
            },
            &nap);
        if (c.waits)
            EXPECT_EQ(WaitForSingleObject(done, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << c.pb;
        else
            EXPECT_EQ(WaitForSingleObject(done, 5000), WAIT_OBJECT_0) << c.pb;
        // Ends the longest pause early: the worker must come back within 5 seconds of this call.
        output.End();
        EXPECT_EQ(WaitForSingleObject(done, 5000), WAIT_OBJECT_0) << c.pb;
        // The worker uses nap, the output and the event handle, so it has to be finished before
        // any of them goes.
        worker->Join();
        CloseHandle(done);
    }
}

TEST(DecoderRange, StartAndEndTimesGiveFrames)
{
    // A negative time means not given, and a last of -1 means play to the end. Frames are rounded
    // down: 10 / 0.026 = 384.6 gives 384 and 20 / 0.026 = 769.2 gives 769. Equal times make an
    // empty range, and an end without a start is ignored.
    struct Case {
        float start, end, spf;
        int32_t first, last;
        bool empty;
    } cases[] = {
        {10.0f, 20.0f, 0.026f, 384, 769, false},
        {30.0f, 30.0f, 0.026f, 0, -1, true},
        {-1.0f, -1.0f, 0.026f, 0, -1, false},
        {12.0f, -1.0f, 0.026f, 461, -1, false},  // a start without an end plays to the end
        {-1.0f, 20.0f, 0.026f, 0, -1, false},
    };
    for (const Case& c : cases) {
        FakeDecoder decoder(nullptr);
        decoder.SetStartTime(c.start);
        decoder.SetEndTime(c.end);
        LMC::FrameRange range = decoder.RangeFor(c.spf);
        EXPECT_EQ(range.first, c.first) << c.start << "-" << c.end;
        EXPECT_EQ(range.end, c.last) << c.start << "-" << c.end;
        EXPECT_EQ(range.empty, c.empty) << c.start << "-" << c.end;
    }
}

TEST(DecoderRange, NamesTakeThePathFormOfFileUrls)
{
    FakeDecoder decoder(nullptr);
    decoder.SetInputName("file://C|/music/a.mp3");
    EXPECT_STREQ(decoder.InputName(), "C:\\music\\a.mp3");
    // Only file URLs are rewritten; other protocols keep their form.
    decoder.SetInputName("http://host/a.mp3");
    EXPECT_STREQ(decoder.InputName(), "http://host/a.mp3");
    decoder.SetOutputName("file://D|/out.wav");
    EXPECT_STREQ(decoder.OutputName(), "D:\\out.wav");
}

// Takes the stream events the decode frame queued, in order.
std::vector<int32_t> StreamEvents(FakeDecoder& decoder)
{
    // Time stamps become 100 plus their frame, so one list shows both the frames and their order
    // relative to the other events. The cast holds because FakeDecoder creates its own ring as an
    // EventStreamBuffer.
    std::vector<int32_t> codes;
    auto* buffer = static_cast<EventStreamBuffer*>(decoder.OwnBuffer());
    while (PlayerEvent* event = buffer->GetEvent()) {
        codes.push_back(event->code == kStreamTimestamp ? 100 + static_cast<TimestampEvent*>(event)->frame
                                                        : event->code);
        delete event;
    }
    return codes;
}

TEST(DecodeFrame, PlaysToTheEndOfTheDataWhenNoEndIsGiven)
{
    FakeDecoder decoder(nullptr);
    decoder.Run(0.026f, 3);
    // Three blocks give four time stamps, because each is queued before its block is tried: frame
    // 3 is announced, then DecodeBlock reports the end. The decoder has marked itself as exiting
    // by then.
    EXPECT_EQ(StreamEvents(decoder), (std::vector<int32_t>{100, 101, 102, 103, kStreamEndOfStream}));
    EXPECT_TRUE(decoder.IsUnitExiting());
}

TEST(DecodeFrame, StopsAtTheEndFrameAndSeeksToTheStart)
{
    FakeDecoder decoder(nullptr);
    decoder.SetStartTime(1.0f);
    decoder.SetEndTime(2.0f);
    decoder.Run(0.25f, 100);  // frames 4 to 8
    // 1.0 / 0.25 = 4 and 2.0 / 0.25 = 8. The end frame itself is not played, so the last stamp is
    // 107, and with 100 blocks on offer it is the range that stops the decoding.
    EXPECT_EQ(StreamEvents(decoder), (std::vector<int32_t>{104, 105, 106, 107, kStreamEndOfStream}));
}

TEST(DecodeFrame, AnEmptyRangeQueuesOnlyTheEnd)
{
    FakeDecoder decoder(nullptr);
    decoder.SetStartTime(30.0f);
    decoder.SetEndTime(30.0f);
    decoder.Run(0.026f, 100);
    // No time stamp is queued, but the end of the stream still is, so a reader learns that nothing
    // will come.
    EXPECT_EQ(StreamEvents(decoder), (std::vector<int32_t>{kStreamEndOfStream}));
}

TEST(CdInput, ClaimsCdaAndDecodesNothing)
{
    CDInputFormat cd(nullptr);
    // GetExtensions hands over a new vector that the caller has to delete.
    std::unique_ptr<std::vector<std::string>> extensions(cd.GetExtensions());
    EXPECT_EQ(*extensions, std::vector<std::string>{"CDA"});
    // A marker value that is never dereferenced: it shows that InitDecoder reports success with 0
    // and yet leaves the output pointer as it was.
    EventStreamBuffer* untouched = reinterpret_cast<EventStreamBuffer*>(0x1234);
    EXPECT_EQ(cd.InitDecoder(nullptr, &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<EventStreamBuffer*>(0x1234));
}

}  // namespace
