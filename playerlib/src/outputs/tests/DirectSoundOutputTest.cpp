// The DirectSound output on Wine's sound driver (ALSA's null device): a fake
// decoder feeds PCM and stream events into the decoded ring by hand, and the
// player's queue shows what the output reported.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "DirectSoundOutput.h"
#include "EngineContext.h"
#include "FakeMixer.h"
#include "DecoderUnit.h"
#include "WaveOutOutput.h"
#include "EventInbox.h"
#include "PlayerEvent.h"
#include "PropertyStore.h"
#include "StreamBuffer.h"
#include "Thread.h"
#include "UnitRegistration.h"

namespace {

const int32_t kBlock = 4608;  // 1152 stereo 16-bit samples
const int32_t kSamplesPerFrame = 1152;

class FakeDecoder : public LMC {
public:
    explicit FakeDecoder(EngineContext* context, EventStreamBuffer* ring = nullptr) : LMC(context)
    {
        SetOwnBuffer(ring ? ring : new EventStreamBuffer(32 * kBlock, 0, nullptr));
    }
    int InitDecoder(StreamBuffer*, EventStreamBuffer** output) override
    {
        *output = static_cast<EventStreamBuffer*>(OwnBuffer());
        return 0;
    }
    int ChangePosition(int32_t frame) override
    {
        seekedTo = frame;
        return 0;
    }
    int InitOutput() override { return 0; }
    int SetEqualizerOn(bool) override { return 0; }
    int SetEqualizerData(const float*, float) override { return 0; }
    int SetDecodeInfo(const DecodeInfo*) override { return 0; }
    std::vector<std::string>* GetExtensions() override { return new std::vector<std::string>{"FAK"}; }
    int32_t GetTotalTime(const char*) override { return 0; }
    int CanDecode() override { return 0; }
    int ExtractMediaInfo() override { return 0; }
    EventStreamBuffer* Ring() { return static_cast<EventStreamBuffer*>(OwnBuffer()); }
    std::atomic<int32_t> seekedTo{-1};
};

// Writes blocks of a quiet tone, each after its Timestamp, from a thread of
// its own, then EndOfStream; `tail` bytes after the last whole block.
struct Feeder {
    FakeDecoder* decoder;
    OutputFormat format;
    int blocks;
    int tail = 0;
    int32_t last = kStreamEndOfStream;  // or a decoder's quiet quit
    std::atomic<bool> stop{false};

    static void Run(void* self) { static_cast<Feeder*>(self)->Feed(); }

    void Write(int bytes, int seed)
    {
        EventStreamBuffer* ring = decoder->Ring();
        void* span = nullptr;
        while (!stop && ring->BeginWrite(&span, static_cast<uint32_t>(bytes)) != 0)
            ::Sleep(5);
        if (stop)
            return;
        short* samples = static_cast<short*>(span);
        for (int i = 0; i < bytes / 2; ++i)
            samples[i] = static_cast<short>(((i + seed) % 100) * 20);
        ring->EndWrite(static_cast<uint32_t>(bytes));
    }
    void Feed()
    {
        EventStreamBuffer* ring = decoder->Ring();
        ring->AcceptEvent(new OutputInfoEvent(format));
        for (int i = 0; i < blocks && !stop; ++i) {
            ring->AcceptEvent(new TimestampEvent(i));
            Write(format.blockSize, i);
        }
        if (tail)
            Write(tail, 0);
        ring->AcceptEvent(new PlayerEvent(last));
    }
};

OutputFormat Cd(int32_t blockSize = kBlock)
{
    OutputFormat format;
    format.bits = 16;
    format.channels = 2;
    format.sampleRate = 44100;
    format.blockSize = blockSize;
    format.samplesPerFrame = kSamplesPerFrame;
    return format;
}

class DSoundOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.reset(CreateEngineContext());
        context->currentPlayer = &player;
    }

    // Builds the output with a fake decoder wired as the player would.
    std::unique_ptr<DSoundOuputDevice> MakeOutput(FakeDecoder** decoderOut, EventStreamBuffer* ring = nullptr)
    {
        std::unique_ptr<DSoundOuputDevice> output(new DSoundOuputDevice(context.get()));
        FakeDecoder* decoder = new FakeDecoder(context.get(), ring);
        output->SetLMC(decoder);
        EXPECT_EQ(output->SetTo("file://C|/a.fak"), 0);
        *decoderOut = decoder;
        return output;
    }

    void Start(Feeder* feeder)
    {
        thread.reset(Thread::CreateThread());
        thread->Create(Feeder::Run, feeder);
    }
    // Stops the feeder before the output and the ring it writes into go, also
    // when an assertion ends the test early.
    struct FeederGuard {
        DSoundOutput* test;
        Feeder* feeder;
        ~FeederGuard() { test->StopFeeder(feeder); }
    };
    void StopFeeder(Feeder* feeder)
    {
        feeder->stop = true;
        if (thread)
            thread->Join();
        thread.reset();
    }

    // Takes events until one with `code` arrives (true) or the time runs out;
    // every code seen is kept.
    bool WaitFor(int32_t code, DWORD timeoutMs)
    {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < timeoutMs) {
            PlayerEvent* event = nullptr;
            if (!player.TakeEvent(&event, 50) || !event)
                continue;
            seen.push_back(event->code);
            if (event->code == kEventMediaTime) {
                auto* time = static_cast<MediaTimeEvent*>(event);
                lastTime = {time->hours, time->minutes, time->seconds};
            }
            if (event->code == kEventErrorText)
                errorText = static_cast<TextEvent*>(event)->text;
            delete event;
            if (seen.back() == code)
                return true;
        }
        return false;
    }
    int Count(int32_t code) const
    {
        int n = 0;
        for (int32_t c : seen)
            n += c == code;
        return n;
    }

    EventInbox player;
    std::unique_ptr<EngineContext> context;
    std::unique_ptr<Thread> thread;
    std::vector<int32_t> seen;
    std::vector<int32_t> lastTime;
    std::string errorText;
};

TEST_F(DSoundOutput, PlaysEveryBlockToTheEndOfTheTrack)
{
    struct Case {
        int blocks;
        int tail;
        int32_t last;
    } cases[] = {
        {60, 0, kStreamEndOfStream},    // longer than the buffer: the fill machine runs through its states
        {2, 1000, kStreamEndOfStream},  // shorter than the start mark, with a part block at the end
        {5, 1000, kStreamDecoderQuit},  // a decoder that quits ends the item as its end would
    };
    for (const Case& c : cases) {
        seen.clear();
        FakeDecoder* decoder = nullptr;
        auto output = MakeOutput(&decoder);
        Feeder feeder{decoder, Cd(), c.blocks, c.tail, c.last};
        Start(&feeder);
        FeederGuard guard{this, &feeder};
        output->Resume();
        bool ended = WaitFor(kEventTrackEnd, 20000);
        StopFeeder(&feeder);
        ASSERT_TRUE(ended) << c.blocks;
        EXPECT_TRUE(output->IsOpen());
        EXPECT_EQ(output->BufferBytes(), 32u * kBlock);
        EXPECT_EQ(Count(kEventMediaTime), c.blocks) << c.blocks;
        EXPECT_EQ(Count(kEventError), 0);
        // Every byte reached the device, the part block at the end included, and
        // TrackEnd came once it had all been played.
        EXPECT_EQ(output->StreamBytesWritten(), uint64_t(c.blocks) * kBlock + c.tail) << c.blocks;
        EXPECT_EQ(output->QueuedBytes(), 0u) << c.blocks;
    }
}

TEST_F(DSoundOutput, PauseKeepsTheQueueAndParksTheWorker)
{
    FakeDecoder* decoder = nullptr;
    auto output = MakeOutput(&decoder);
    Feeder feeder{decoder, Cd(), 120};
    Start(&feeder);
    FeederGuard guard{this, &feeder};
    output->Resume();
    // A few blocks played: the pause comes with a queue to keep.
    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE(WaitFor(kEventMediaTime, 10000)) << block;
    output->Pause();
    EXPECT_TRUE(output->WaitUntilParked(3000));
    // Nothing is reported while paused (what came before is taken first).
    PlayerEvent* before = nullptr;
    while (player.TakeEvent(&before, 0))
        delete before;
    seen.clear();
    // A parked worker reports nothing, so the wait cannot fail a sound output
    // on a slow machine: it only gives one that played on the time to show it.
    ASSERT_FALSE(WaitFor(kEventMediaTime, 500));
    output->Resume();
    ASSERT_TRUE(WaitFor(kEventTrackEnd, 20000));
    StopFeeder(&feeder);
    EXPECT_EQ(Count(kEventError), 0);
}

TEST_F(DSoundOutput, SeekingParksClearsAndPlaysOn)
{
    FakeDecoder* decoder = nullptr;
    auto output = MakeOutput(&decoder);
    Feeder feeder{decoder, Cd(), 100};
    Start(&feeder);
    FeederGuard guard{this, &feeder};
    output->Resume();
    // A few blocks played: the seek comes while the worker plays.
    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE(WaitFor(kEventMediaTime, 10000)) << block;
    EXPECT_EQ(output->ChangePosition(40), 0);
    EXPECT_EQ(decoder->seekedTo.load(), 40);
    EXPECT_FALSE(output->IsPaused());
    // The feeder goes on with the blocks after the cleared ones; the end still comes.
    ASSERT_TRUE(WaitFor(kEventTrackEnd, 20000));
    StopFeeder(&feeder);
    EXPECT_EQ(Count(kEventError), 0);
}

TEST_F(DSoundOutput, MediaTimeFollowsTheTimestamps)
{
    FakeDecoder* decoder = nullptr;
    auto output = MakeOutput(&decoder);
    // Frame 137813 starts an hour into the track (137813 * 1152 / 44100 =
    // 3600.01 s): a jump re-bases the time on the frame.
    decoder->Ring()->AcceptEvent(new OutputInfoEvent(Cd()));
    decoder->Ring()->AcceptEvent(new TimestampEvent(137813));
    decoder->Ring()->AcceptEvent(new PlayerEvent(kStreamEndOfStream));
    output->Resume();
    ASSERT_TRUE(WaitFor(kEventTrackEnd, 10000));
    EXPECT_EQ(lastTime, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(Count(kEventMediaTime), 1);
}

TEST_F(DSoundOutput, UnusableFormatsReportTheDeviceError)
{
    struct Case {
        int32_t bits, channels, rate, block;
    } cases[] = {{16, 2, 44100, 0}, {12, 2, 44100, kBlock}, {16, 0, 44100, kBlock}, {16, 2, 0, kBlock}};
    for (const Case& c : cases) {
        seen.clear();
        errorText.clear();
        FakeDecoder* decoder = nullptr;
        auto output = MakeOutput(&decoder);
        OutputFormat format = Cd(c.block);
        format.bits = c.bits;
        format.channels = c.channels;
        format.sampleRate = c.rate;
        EXPECT_EQ(output->Init(&format), 1);
        decoder->Ring()->AcceptEvent(new OutputInfoEvent(format));
        output->Resume();
        ASSERT_TRUE(WaitFor(kEventError, 5000));
        ASSERT_TRUE(WaitFor(kEventError, 2000)) << "a second Error follows";
        EXPECT_EQ(errorText.substr(0, 3), "01:");
        EXPECT_FALSE(output->IsOpen());
        EXPECT_FALSE(WaitFor(kEventTrackEnd, 200));
    }
}

// Before the format: a decoder's quiet quit ends the item; an end of stream
// ends only the worker (the decoder that failed posts its own Error).
TEST_F(DSoundOutput, EventsBeforeTheFormatEndTheItemOnlyOnAQuietQuit)
{
    for (int32_t code : {kStreamDecoderQuit, kStreamEndOfStream}) {
        seen.clear();
        FakeDecoder* decoder = nullptr;
        auto output = MakeOutput(&decoder);
        decoder->Ring()->AcceptEvent(new PlayerEvent(code));
        output->Resume();
        EXPECT_EQ(WaitFor(kEventTrackEnd, 1000), code == kStreamDecoderQuit) << code;
        EXPECT_FALSE(output->IsOpen());
    }
}

// A ring that answers an unexpected code once the output is open.
class BrokenRing : public EventStreamBuffer {
public:
    BrokenRing() : EventStreamBuffer(32 * kBlock, 0, nullptr) {}
    int BeginRead(void** pointer, uint32_t n) override
    {
        int result = EventStreamBuffer::BeginRead(pointer, n);
        return result == kBufferOk || result == kBufferNotEnoughData ? kBufferResizeWhileReading : result;
    }
};

TEST_F(DSoundOutput, AnUnexpectedRingAnswerEndsTheWorkerWithAnError)
{
    FakeDecoder* decoder = nullptr;
    auto output = MakeOutput(&decoder, new BrokenRing);
    decoder->Ring()->AcceptEvent(new OutputInfoEvent(Cd()));
    output->Resume();
    ASSERT_TRUE(WaitFor(kEventError, 5000));
    EXPECT_EQ(errorText, "Internal error occured.");
}

TEST_F(DSoundOutput, VolumeWithoutAMixerIsRefused)
{
    FakeDecoder* decoder = nullptr;
    auto output = MakeOutput(&decoder);
    int32_t left = 7, right = 7;
    EXPECT_NE(output->GetVolume(&left, &right), 0);
    EXPECT_EQ(left, 7);
    EXPECT_NE(output->SetVolume(50, 50), 0);
}

// The mixer's wave-output volume control spans 100..1100 here.
TEST_F(DSoundOutput, VolumeGoesThroughTheSharedMixerLineOfTheMainWindow)
{
    mixertest::FakeMixer mixer;
    mixer.minimum = 100;
    mixer.maximum = 1100;
    mixertest::FakeMixerScope scope(&mixer);
    PropertyStore properties;
    properties.SetProperty("MainWindow", new IntPropertyValue(0x1234));
    context->properties = &properties;
    {
        FakeDecoder* decoder = nullptr;
        auto output = MakeOutput(&decoder);
        EXPECT_EQ(mixer.opened, 1);
        EXPECT_EQ(mixer.callback, static_cast<DWORD_PTR>(0x1234));
        EXPECT_EQ(mixer.componentType, static_cast<DWORD>(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT));
        EXPECT_EQ(output->SetVolume(30, 120), 0);
        // The control's minimum is part of every value.
        EXPECT_EQ(mixer.values[0], 400u);
        EXPECT_EQ(mixer.values[1], 1100u);
        int32_t left = -1, right = -1;
        output->GetVolume(&left, &right);
        EXPECT_EQ(left, 30);
        EXPECT_EQ(right, 100);
    }
    EXPECT_EQ(mixer.closed, 1);
    context->properties = nullptr;
}

TEST_F(DSoundOutput, TheFactoryIsRegisteredUnderItsName)
{
    ASSERT_TRUE(RegisterDSoundOuputDevice());
    UnitFactory factory = GetUnitFactory("DSoundOuputDevice");
    ASSERT_NE(factory, nullptr);
    PMO* output = static_cast<PMO*>(factory(context.get()));
    ASSERT_NE(output, nullptr);
    EXPECT_NE(dynamic_cast<DSoundOuputDevice*>(output), nullptr);
    delete output;
    SetUnitFactory("DSoundOuputDevice", nullptr);
}

}  // namespace
