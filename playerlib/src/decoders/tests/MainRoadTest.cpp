// The main road's units wired by hand: a real file input, the MPEG decoder unit
// and the waveOut or WAV-file output, with a player as the event target.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "EncodingOutput.h"
#include "EngineContext.h"
#include "WaveOutOutput.h"
#include "MpegFile.h"
#include "tests/FrameBuilder.h"
#include "MediaUrl.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "StreamBuffer.h"
#include "TestEnv.h"
#include "UnitRegistration.h"
#include "WfileOutput.h"
#include "MpegDecoderUnit.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return bytes;
}

// A fixture copied into the test's scratch folder, so the output lands there.
std::string Fixture(const char* name)
{
    std::string from = std::string(KOVA_MAINROAD_FIXTURES) + "\\" + name;
    for (char& c : from)
        if (c == '/')
            c = '\\';
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    std::string to = std::string(here) + "\\" + name;
    CopyFileA(from.c_str(), to.c_str(), FALSE);
    return to;
}

uint32_t Le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// The PCM of a RIFF file's data chunk (empty when there is none).
std::vector<int16_t> WavData(const std::vector<uint8_t>& file)
{
    for (size_t at = 12; at + 8 <= file.size();) {
        uint32_t size = Le32(&file[at + 4]);
        if (std::memcmp(&file[at], "data", 4) == 0) {
            size_t end = std::min(file.size(), at + 8 + static_cast<size_t>(size));
            std::vector<int16_t> pcm((end - at - 8) / 2);
            std::memcpy(pcm.data(), &file[at + 8], pcm.size() * 2);
            return pcm;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

struct Events {
    std::vector<int32_t> codes;
    std::vector<PlayerEvent*> kept;
    ~Events()
    {
        for (PlayerEvent* e : kept)
            delete e;
    }
    int Count(int32_t code) const
    {
        int n = 0;
        for (int32_t c : codes)
            n += c == code;
        return n;
    }
    PlayerEvent* First(int32_t code) const
    {
        for (PlayerEvent* e : kept)
            if (e->code == code)
                return e;
        return nullptr;
    }
};

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.reset(CreateEngineContext());
        context->currentPlayer = &player;
    }

    // Wires the chain the way the player does and opens it.
    PMO* Build(PMO* output, const std::string& path)
    {
        PMI* input = NewFileInputDevice(context.get());
        LMC* decoder = NewXingInputFormat(context.get());
        decoder->SetPMI(input);
        decoder->SetPMO(output);
        output->SetPMI(input);
        output->SetLMC(decoder);
        char url[1024];
        uint32_t length = sizeof url;
        EXPECT_EQ(UrlFromPath(path.c_str(), url, &length), 0);
        EXPECT_EQ(output->SetTo(url), 0);
        return output;
    }

    // Collects events until TrackEnd or Error (or the time limit).
    void Collect(Events* events, long limitMs, bool stopAtEnd = true)
    {
        CollectUntil(events, limitMs, [stopAtEnd](const Events& got) {
            if (!stopAtEnd || got.codes.empty())
                return false;
            return got.codes.back() == kEventTrackEnd || got.codes.back() == kEventError;
        });
    }
    // Collects events until what came is enough (or the time limit).
    void CollectUntil(Events* events, long limitMs, const std::function<bool(const Events&)>& enough)
    {
        DWORD until = GetTickCount() + limitMs;
        while (!enough(*events) && GetTickCount() < until) {
            PlayerEvent* event = nullptr;
            if (!player.TakeEvent(&event, 50))
                continue;
            if (!event)
                continue;
            events->codes.push_back(event->code);
            events->kept.push_back(event);
        }
    }

    // Plays a file into the WAV-file output to its end: the PCM written.
    std::vector<int16_t> PlayIntoWav(const std::string& path, Events* events)
    {
        std::unique_ptr<PMO> output(Build(NewWfileOutputDevice(context.get()), path));
        output->Resume();
        Collect(events, 30000);
        EXPECT_EQ(events->Count(kEventTrackEnd), 1);
        EXPECT_EQ(events->Count(kEventError), 0);
        output.reset();
        return WavData(ReadAll(path + ".out.wav"));
    }

    Player player;
    std::unique_ptr<EngineContext> context;
};

TEST(MainRoadRegistration, TheUnitsRegisterUnderTheirNames)
{
    EXPECT_TRUE(SetUnitFactory("XingInputFormat", [](EngineContext* c) -> void* { return NewXingInputFormat(c); }));
    EXPECT_TRUE(SetUnitFactory("MCIOuputDevice", [](EngineContext* c) -> void* { return NewMCIOuputDevice(c); }));
    EXPECT_TRUE(SetUnitFactory("WfileOutputDevice", [](EngineContext* c) -> void* { return NewWfileOutputDevice(c); }));
}

TEST(XingRecordTest, TableAndFlagsDecideSeeking)
{
    uint8_t frame[300] = {0xFF, 0xFB, 0x90, 0x00};
    std::memcpy(frame + 36, "Xing", 4);
    frame[43] = 0x0F;  // frames, bytes, table, scale
    frame[44 + 2] = 0x27;
    frame[44 + 3] = 0x10;  // 10000 frames
    for (int i = 0; i < 100; ++i)
        frame[52 + i] = static_cast<uint8_t>(i * 2);
    XingRecord record;
    ASSERT_TRUE(ParseXingHeader(&record, frame, sizeof frame));
    EXPECT_EQ(record.frames, 10000);
    EXPECT_EQ(record.sampleRate, 44100);
    EXPECT_TRUE(record.CanSeek());
    // Frame 5000 of 10000 seeks through entry 50 (100 of 256).
    EXPECT_EQ(SeekPoint(record.toc, 256000, 50.0f), 100000);
    EXPECT_EQ(SeekPoint(record.toc, 256000, 150.0f), SeekPoint(record.toc, 256000, 100.0f));
    frame[43] = 0x02;  // a byte count alone cannot place a seek
    ASSERT_TRUE(ParseXingHeader(&record, frame, sizeof frame));
    EXPECT_FALSE(record.CanSeek());
    frame[36] = 'x';
    EXPECT_FALSE(ParseXingHeader(&record, frame, sizeof frame));
}

// Every sample the peer decodes and no more: with or without the record frame
// an encoder puts first (the peer skips it; so must we).
TEST_F(MainRoad, TheWavFileHoldsThePcmOfThePeerDecoder)
{
    const struct {
        const char* mp3;
        const char* reference;
        const char* junk;  // put before the file's bytes
    } cases[] = {{"cbr.mp3", "ref.wav", ""},
                 {"tagged.mp3", "ref-tagged.wav", ""},
                 // Junk before the record frame, with a sync in it that starts no stream.
                 {"tagged.mp3", "ref-tagged.wav", "JUNKjunk"},
                 {"tagged.mp3", "ref-tagged.wav", "JUNK\xFF\xFB\x90\x44junk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mp3) + (*c.junk ? " behind junk" : ""));
        std::string mp3 = Fixture(c.mp3);
        if (*c.junk) {
            std::vector<uint8_t> bytes(c.junk, c.junk + std::strlen(c.junk)), file = ReadAll(mp3);
            bytes.insert(bytes.end(), file.begin(), file.end());
            mp3 += ".junk.mp3";
            ASSERT_TRUE(WriteBytes(mp3, bytes));
        }
        Events events;
        std::vector<int16_t> a = PlayIntoWav(mp3, &events);
        auto* info = static_cast<MediaInfoEvent*>(events.First(kEventMediaInfo));
        ASSERT_NE(info, nullptr);
        EXPECT_NEAR(info->totalSeconds, 4.0f, 0.1f);
        ASSERT_EQ(info->attached.size(), 1u);
        auto* stream = static_cast<StreamInfoEvent*>(info->attached[0]);
        EXPECT_EQ(stream->sampleRate, 44100);
        EXPECT_EQ(stream->layer, 3);
        EXPECT_EQ(stream->bitRate, 128000);
        EXPECT_EQ(stream->channels, 2);
        EXPECT_GE(events.Count(kEventMediaTime), 1);

        std::vector<uint8_t> ours = ReadAll(mp3 + ".out.wav");
        ASSERT_GT(ours.size(), 44u);
        EXPECT_EQ(Le32(&ours[4]), ours.size() - 8);
        EXPECT_EQ(Le32(&ours[40]), ours.size() - 44);
        EXPECT_EQ(Le32(&ours[24]), 44100u);
        EXPECT_EQ(Le32(&ours[28]), 44100u * 4);
        std::vector<int16_t> b = WavData(ReadAll(Fixture(c.reference)));
        ASSERT_EQ(a.size(), b.size());
        double signal = 0, noise = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            signal += double(b[i]) * b[i];
            noise += double(a[i] - b[i]) * (a[i] - b[i]);
        }
        EXPECT_GT(10 * std::log10(signal / (noise + 1e-9)), 60.0);
    }
}

// The largest MPEG-1 frames (Layer II, 384 kbit/s, 32 kHz: 1728 bytes) are
// decoded, not skipped as damage.
TEST_F(MainRoad, TheLargestFramesPlay)
{
    Events events;
    std::vector<int16_t> ours = PlayIntoWav(Fixture("big-frames.mp2"), &events);
    std::vector<int16_t> ref = WavData(ReadAll(Fixture("big-frames.ref.wav")));
    ASSERT_EQ(ours.size(), ref.size());
    ASSERT_GT(ref.size(), 32000u * 2);
    int most = 0;
    for (size_t i = 0; i < ref.size(); ++i)
        most = std::max(most, std::abs(ours[i] - ref[i]));
    EXPECT_LE(most, 1);
}

// The unit claims "MP1": a Layer I stream plays, every frame as the core decodes it.
TEST_F(MainRoad, LayerOneStreamsPlay)
{
    std::mt19937 rng(1);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 100; ++i) {
        std::vector<uint8_t> frame = RandomLayer12Frame(Fields(1, 1, 0, 12, 0, 0, 1, i % 2), rng);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    std::string mp1 = std::string(here) + "\\layer1.mp1";
    ASSERT_TRUE(WriteBytes(mp1, bytes));
    Events events;
    std::vector<int16_t> ours = PlayIntoWav(mp1, &events);
    MpegFileResult core = DecodeMpegFile(bytes);
    ASSERT_EQ(core.frames, 100);
    ASSERT_EQ(ours.size() * 2, core.pcm.size());
    EXPECT_EQ(std::memcmp(ours.data(), core.pcm.data(), core.pcm.size()), 0);
}

TEST_F(MainRoad, AFileShorterThanThreeLargeFramesStillPlays)
{
    std::string mp3 = Fixture("short.mp3");
    ASSERT_LT(ReadAll(mp3).size(), 4323u);
    Events events;
    EXPECT_GT(PlayIntoWav(mp3, &events).size(), 4608u / 2);
}

TEST_F(MainRoad, WaveOutPlaysToTheEndWithOneMediaTimePerSecond)
{
    std::string mp3 = Fixture("cbr.mp3");
    std::unique_ptr<PMO> output(Build(NewMCIOuputDevice(context.get()), mp3));
    output->Resume();
    Events events;
    Collect(&events, 30000);
    std::string codes;
    for (int32_t c : events.codes)
        codes += std::to_string(c) + " ";
    ASSERT_EQ(events.Count(kEventTrackEnd), 1) << codes;
    EXPECT_EQ(events.Count(kEventError), 0);
    ASSERT_NE(events.First(kEventMediaInfo), nullptr);
    int times = events.Count(kEventMediaTime);
    EXPECT_GE(times, 3);
    EXPECT_LE(times, 6);
    float last = -1.0f;
    for (PlayerEvent* e : events.kept)
        if (e->code == kEventMediaTime) {
            auto* t = static_cast<MediaTimeEvent*>(e);
            EXPECT_GT(t->position, last);
            last = t->position;
        }
}

TEST_F(MainRoad, PauseSeekAndResumeOnAVbrFile)
{
    std::string mp3 = Fixture("vbr.mp3");
    for (bool wave : {true, false}) {
        std::unique_ptr<PMO> output(Build(wave ? NewMCIOuputDevice(context.get()) : NewWfileOutputDevice(context.get()), mp3));
        output->Resume();
        Events before;
        // The stream's record is read before its length is announced; a busy
        // machine can take longer than the time played here to get there.
        CollectUntil(&before, 10000, [](const Events& got) { return got.Count(kEventMediaInfo) > 0; });
        ASSERT_GT(before.Count(kEventMediaInfo), 0) << "no length announced";
        Collect(&before, 600, false);
        auto* decoder = static_cast<XingInputFormat*>(output->Decoder());
        ASSERT_NE(decoder->Xing(), nullptr);
        EXPECT_TRUE(decoder->Xing()->CanSeek());
        output->Pause();
        ASSERT_EQ(output->ChangePosition(115), 0);  // about 3 seconds in
        EXPECT_TRUE(output->IsPaused());
        // What the units queued before the seek speaks of the old position:
        // taken out here, however slowly this machine played up to now.
        Events stale;
        DWORD drainUntil = GetTickCount() + 2000;
        for (PlayerEvent* event = nullptr; GetTickCount() < drainUntil && player.TakeEvent(&event, 1);) {
            if (!event)
                continue;
            stale.codes.push_back(event->code);
            stale.kept.push_back(event);
        }
        output->Resume();
        Events after;
        // An item that has ended must not end again: a short look is enough then.
        bool ended = before.Count(kEventTrackEnd) + stale.Count(kEventTrackEnd) > 0;
        Collect(&after, ended ? 500 : 20000, !ended);
        std::string codes;
        for (int32_t c : after.codes)
            codes += std::to_string(c) + " ";
        // The file output may have written the whole item before the seek.
        EXPECT_EQ(before.Count(kEventTrackEnd) + stale.Count(kEventTrackEnd) + after.Count(kEventTrackEnd), 1)
            << "waveOut " << wave << ": " << codes;
        EXPECT_EQ(after.Count(kEventError), 0);
        if (wave) {
            auto* first = static_cast<MediaTimeEvent*>(after.First(kEventMediaTime));
            ASSERT_NE(first, nullptr);
            std::string times;
            for (PlayerEvent* e : after.kept)
                if (e->code == kEventMediaTime)
                    times += std::to_string(static_cast<MediaTimeEvent*>(e)->position) + " ";
            EXPECT_GE(first->position, 2.0f) << times;
        }
    }
    // The WAV file went on in the same file after the seek: what was written
    // before it and the second after it, under one consistent header.
    std::vector<uint8_t> wav = ReadAll(mp3 + ".out.wav");
    ASSERT_GT(wav.size(), 44u + 44100u * 4u / 2u);
    EXPECT_EQ(Le32(&wav[40]), wav.size() - 44);
}

// The largest difference between `count` samples of `ours` from `from` and
// `ref` from `at` (-1 when either has fewer).
int MaxDiff(const std::vector<int16_t>& ours, size_t from, size_t count, const std::vector<int16_t>& ref, size_t at)
{
    if (from + count > ours.size() || at + count > ref.size())
        return -1;
    int most = 0;
    for (size_t i = 0; i < count; ++i)
        most = std::max(most, std::abs(ours[from + i] - ref[at + i]));
    return most;
}

// Where the first few frames from `from` on lie in `ref`, in stereo samples,
// looked for within 50 frames of stereo sample `around` (also for a failure's
// message: how far a seek went wrong). The search starts at `around` and
// widens, so that a match near it ends every later candidate's sum within a
// few samples: 115,200 candidates summed in full took minutes where floating
// point is emulated.
long BestLag(const std::vector<int16_t>& ours, size_t from, const std::vector<int16_t>& ref, size_t around)
{
    const long span = 4 * 2304, radius = 50 * 1152;
    if (ours.size() < from + span)
        return -1;
    long best = -1;
    int64_t bestNoise = 0;
    auto consider = [&](long lag) {
        if (lag < 0 || static_cast<size_t>(2 * lag + span) > ref.size())
            return;
        int64_t noise = 0;
        // (A sum that reaches the best one goes on: a tie is a whole sum.)
        for (long i = 0; i < span && (best < 0 || noise <= bestNoise); ++i) {
            int64_t d = int64_t(ours[from + i]) - ref[2 * lag + i];
            noise += d * d;
        }
        // Of equal matches the earlier one, as a plain walk from the start finds.
        if (best < 0 || noise < bestNoise || (noise == bestNoise && lag < best)) {
            best = lag;
            bestNoise = noise;
        }
    };
    const long centre = static_cast<long>(around);
    consider(centre);
    for (long step = 1; step <= radius; ++step) {
        consider(centre - step);
        consider(centre + step);
    }
    return best;
}

// A decoder that has queued the given stream events and makes nothing else.
class ScriptedDecoder : public LMC {
public:
    ScriptedDecoder(EngineContext* context, const std::vector<PlayerEvent*>& events) : LMC(context)
    {
        SetOwnBuffer(new EventStreamBuffer(8192, 0, nullptr));
        for (PlayerEvent* event : events)
            OutputBuffer()->AcceptEvent(event);
    }
    int InitDecoder(StreamBuffer*, EventStreamBuffer** output) override
    {
        *output = OutputBuffer();
        return 0;
    }
    int ChangePosition(int32_t) override { return 0; }
    int InitOutput() override { return 0; }
    int SetEqualizerOn(bool) override { return 0; }
    int SetEqualizerData(const float*, float) override { return 0; }
    int SetDecodeInfo(const DecodeInfo*) override { return 0; }
    std::vector<std::string>* GetExtensions() override { return new std::vector<std::string>; }
    int32_t GetTotalTime(const char*) override { return 0; }
    int CanDecode() override { return 0; }
    int ExtractMediaInfo() override { return 0; }

protected:
    int DecodeBlock() override { return 33; }
};

// What an output does with the stream's events before it knows the format: a
// decoder's quiet quit ends the item; an end of stream ends only the worker (the
// decoder that failed reports that itself); a file that cannot be made is an error.
TEST_F(MainRoad, EventsBeforeTheFormatEndTheItemOnce)
{
    OutputFormat format;
    format.bits = 16;
    format.channels = 2;
    format.sampleRate = 44100;
    format.blockSize = 4608;
    const struct {
        const char* name;
        int32_t first;
        bool unwritable;
        int trackEnds;
        int errors;
    } cases[] = {
        {"quiet quit", kStreamDecoderQuit, false, 1, 0},
        {"end of stream", kStreamEndOfStream, false, 0, 0},
        {"no file", kStreamOutputInfo, true, 0, 1},
    };
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    for (bool wave : {false, true}) {
        for (const auto& c : cases) {
            if (wave && c.unwritable)
                continue;
            SCOPED_TRACE(std::string(c.name) + (wave ? " (waveOut)" : " (WAV file)"));
            PlayerEvent* first = c.first == kStreamOutputInfo ? new OutputInfoEvent(format) : new PlayerEvent(c.first);
            auto* decoder = new ScriptedDecoder(context.get(), {first});
            PMO* output = wave ? NewMCIOuputDevice(context.get()) : NewWfileOutputDevice(context.get());
            std::unique_ptr<PMO> chain(output);
            decoder->SetPMO(output);
            output->SetLMC(decoder);
            std::string name = std::string(here) + (c.unwritable ? "\\no such folder\\x.mp3" : "\\early.mp3");
            ASSERT_EQ(output->SetTo(name.c_str()), 0);
            output->Resume();
            Events events;
            // What must come is waited for; then any more is given a while to
            // show itself. None can from a sound output, so that while cannot
            // fail one on a slow machine.
            CollectUntil(&events, 20000, [&](const Events& got) {
                return got.Count(kEventTrackEnd) >= c.trackEnds && got.Count(kEventError) >= c.errors;
            });
            Collect(&events, 1000, false);
            EXPECT_EQ(events.Count(kEventTrackEnd), c.trackEnds);
            EXPECT_EQ(events.Count(kEventError), c.errors);
        }
    }
    kova::testing::ClearMessageBoxes();
}

// A decoder that quits after the format (a converter's decoder on a damaged
// file) ends the item in every output, as the end of its stream would.
TEST_F(MainRoad, AQuitAfterTheFormatEndsTheItemInEveryOutput)
{
    OutputFormat format;
    format.bits = 16;
    format.channels = 2;
    format.sampleRate = 44100;
    format.blockSize = 4608;
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    const struct {
        const char* name;
        PMO* (*make)(EngineContext*);
    } outputs[] = {{"waveOut", NewMCIOuputDevice}, {"WAV file", NewWfileOutputDevice},
                   {"encoding", NewAudiosFileOuputDevice}};
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.name);
        auto* decoder = new ScriptedDecoder(context.get(), {new OutputInfoEvent(format), new PlayerEvent(kStreamDecoderQuit)});
        PMO* output = o.make(context.get());
        std::unique_ptr<PMO> chain(output);
        decoder->SetPMO(output);
        decoder->SetOutputName((std::string(here) + "\\quit.wav").c_str());
        output->SetLMC(decoder);
        ASSERT_EQ(output->SetTo((std::string(here) + "\\quit.mp3").c_str()), 0);
        output->Resume();
        Events events;
        Collect(&events, 10000);
        EXPECT_EQ(events.Count(kEventTrackEnd), 1);
        EXPECT_EQ(events.Count(kEventError), 0);
    }
}

// An output that keeps the PCM it is given and takes no more after `gate` blocks
// until the test raises the gate: a seek comes at a known frame of the item.
class TapOutput : public PMO {
public:
    TapOutput(EngineContext* context, std::vector<int16_t>* pcm) : PMO(context), pcm_(pcm)
    {
        paused_ = true;
        StartWorker(Body);
    }
    ~TapOutput() override
    {
        ReleaseWorker();
        JoinWorker();
        ShutDownChain();
    }
    int Init(const OutputFormat* format) override
    {
        blockSize_ = static_cast<uint32_t>(format->blockSize);
        return 0;
    }
    int GetVolume(int32_t*, int32_t*) override { return 0; }
    int SetVolume(int32_t, int32_t) override { return 0; }
    int PauseDevice(bool) override { return 0; }

    volatile LONG gate = LONG_MAX;
    volatile LONG blocks = 0;

private:
    static void Body(void* self) { static_cast<TapOutput*>(self)->Work(); }

    void Keep(EventStreamBuffer* events, uint32_t bytes)
    {
        void* span = nullptr;
        if (events->BeginRead(&span, bytes) != kBufferOk)
            return;
        const int16_t* values = static_cast<const int16_t*>(span);
        pcm_->insert(pcm_->end(), values, values + bytes / 2);
        events->EndRead(bytes);
        InterlockedIncrement(&blocks);
        decoder_->Wake();
    }

    void Work()
    {
        while (!WaitWhilePaused()) {
            auto* events = static_cast<EventStreamBuffer*>(inputBuffer_);
            if (!events || blocks >= gate) {
                IsExiting();
                continue;
            }
            void* span = nullptr;
            int result = blockSize_ ? events->BeginRead(&span, blockSize_) : kBufferEventDue;
            if (result == kBufferOk) {
                events->EndRead(0);
                Keep(events, blockSize_);
                continue;
            }
            if (result == kBufferShuttingDown)
                return;
            PlayerEvent* next = result == kBufferEventDue ? events->PeekEvent() : nullptr;
            if (!next) {
                decoder_->Wake();
                IsExiting();
                continue;
            }
            bool end = next->code == kStreamEndOfStream || next->code == kStreamDecoderQuit;
            if (end && events->GetCount() > 0) {
                Keep(events, events->GetCount());
                continue;
            }
            PlayerEvent* event = events->GetEvent();
            if (event && event->code == kStreamOutputInfo)
                Init(&static_cast<OutputInfoEvent*>(event)->format);
            delete event;
            if (end) {
                PostEvent(new PlayerEvent(kEventTrackEnd));
                return;
            }
        }
    }

    uint32_t blockSize_ = 0;
    std::vector<int16_t>* pcm_;  // the test's, read once the output is gone
};

// A seek goes on from exactly the frame it names, as the peer decodes that
// frame: behind an ID3v2 tag without a record frame, through LAME's record and
// table in a CBR file, and in a VBR file with a Xing table; made before the item
// plays (the decoder has not read the stream yet), while it plays, back to an
// earlier frame, to the first frame and past the last.
TEST_F(MainRoad, ASeekGoesOnFromTheFrameItNames)
{
    const struct {
        int32_t played;  // frames taken before the seek; -1: seek before playing
        int32_t target;
    } seeks[] = {{-1, 431}, {40, 612}, {300, 57}, {100, 0}, {20, 5000}};
    const size_t frameValues = 1152 * 2;
    for (const char* name : {"seek-cbr", "seek-info", "seek-vbr"}) {
        std::string mp3 = Fixture((std::string(name) + ".mp3").c_str());
        std::vector<int16_t> ref = WavData(ReadAll(Fixture((std::string(name) + ".ref.wav").c_str())));
        ASSERT_EQ(ref.size() % frameValues, 0u);
        const size_t frames = ref.size() / frameValues;
        for (const auto& c : seeks) {
            SCOPED_TRACE(std::string(name) + ": after " + std::to_string(c.played) + " frames to frame " +
                         std::to_string(c.target));
            std::vector<int16_t> ours;
            auto* tap = new TapOutput(context.get(), &ours);
            std::unique_ptr<PMO> output(Build(tap, mp3));
            size_t played = c.played < 0 ? 0 : static_cast<size_t>(c.played);
            if (c.played >= 0) {
                tap->gate = c.played;
                output->Resume();
                for (DWORD until = GetTickCount() + 20000; tap->blocks < c.played && GetTickCount() < until;)
                    Sleep(1);
                ASSERT_EQ(tap->blocks, c.played);
            }
            ASSERT_EQ(output->ChangePosition(c.target), 0);
            tap->gate = LONG_MAX;
            if (c.played < 0)
                output->Resume();
            Events events;
            Collect(&events, 30000);
            EXPECT_EQ(events.Count(kEventTrackEnd), 1);
            EXPECT_EQ(events.Count(kEventError), 0);
            output.reset();

            size_t target = std::min(static_cast<size_t>(c.target), frames);
            size_t from = played * frameValues, at = target * frameValues;
            EXPECT_EQ(ours.size(), from + ref.size() - at);
            // Our decode and the peer's round apart by one at most.
            int before = MaxDiff(ours, 0, from, ref, 0);
            EXPECT_TRUE(before >= 0 && before <= 1) << before;
            if (at < ref.size()) {
                int after = MaxDiff(ours, from, ref.size() - at, ref, at);
                EXPECT_TRUE(after >= 0 && after <= 1)
                    << after << ": the frames after the seek begin at stereo sample "
                    << BestLag(ours, from, ref, at / 2) << " of the peer's decode, the target at " << at / 2;
            }
        }
    }
}

// Far past the frames the index has walked (here past its first 20 KB), a seek
// is placed by the mean frame length instead of reading the file up to there:
// in a CBR file it still lands within a frame, and plays on exactly from there.
TEST_F(MainRoad, ASeekPastTheWalkLimitLandsWithinAFrame)
{
    for (const char* name : {"seek-cbr", "seek-info"}) {
        SCOPED_TRACE(name);
        std::string mp3 = Fixture((std::string(name) + ".mp3").c_str());
        std::vector<int16_t> ref = WavData(ReadAll(Fixture((std::string(name) + ".ref.wav").c_str())));
        std::vector<int16_t> ours;
        std::unique_ptr<PMO> output(Build(new TapOutput(context.get(), &ours), mp3));
        static_cast<XingInputFormat*>(output->Decoder())->SetSeekWalkLimit(20000);
        const long target = 612;
        ASSERT_EQ(output->ChangePosition(target), 0);
        output->Resume();
        Events events;
        Collect(&events, 30000);
        EXPECT_EQ(events.Count(kEventTrackEnd), 1);
        output.reset();
        long landed = BestLag(ours, 0, ref, target * 1152);
        EXPECT_EQ(landed % 1152, 0) << landed;
        EXPECT_LE(std::abs(landed - target * 1152), 1152) << landed;
        // The first frame may lack its reservoir; from the next on the decode is exact.
        size_t at = static_cast<size_t>(landed) * 2 + 2304;
        ASSERT_GT(ref.size(), at);
        int after = MaxDiff(ours, 2304, ref.size() - at, ref, at);
        EXPECT_TRUE(after >= 0 && after <= 1) << after;
    }
}

}  // namespace
