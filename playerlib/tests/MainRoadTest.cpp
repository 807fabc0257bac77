// The main road's units wired by hand: a real file input, the MPEG decoder unit
// and the waveOut or WAV-file output, with a player as the event target.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "MciOutput.h"
#include "MediaUrl.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "Pmi.h"
#include "UnitRegistration.h"
#include "WfileOutput.h"
#include "XingInputFormat.h"

namespace {

// A file that cannot be opened gives an empty vector, just like an empty file, so the tests check
// the size before they index into the result.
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
    // The folder from the build macro may hold forward slashes; each one becomes a backslash
    // before the path goes to CopyFileA.
    for (char& c : from)
        if (c == '/')
            c = '\\';
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    std::string to = std::string(here) + "\\" + name;
    // FALSE allows overwriting, since more than one test copies cbr.mp3 into the same folder.
    CopyFileA(from.c_str(), to.c_str(), FALSE);
    return to;
}

// Reads a little-endian number as WAV headers store it: bytes 44 AC 00 00 give 0xAC44, which is
// 44100. The top byte is widened to unsigned first, because 0x80 or more shifted by 24 does not
// fit a signed int.
uint32_t Le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// Owns the events it holds: the destructor deletes them, so a pointer from First is good only
// while this object lives. codes and kept are filled in step, in order of arrival.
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
    // Gives the earliest event with this code, or null when none came, which callers must check
    // before casting to the event's own type.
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
        // The decoder and the output each need their links to the others before SetTo opens the
        // item. The caller gets just the output back and reaches the decoder through its Decoder
        // method.
        decoder->SetPMI(input);
        decoder->SetPMO(output);
        output->SetPMI(input);
        output->SetLMC(decoder);
        char url[1024];
        uint32_t length = sizeof url;
        // EXPECT is used because the fatal ASSERT macros need a function that returns void, and
        // this one returns the output.
        EXPECT_EQ(UrlFromPath(path.c_str(), url, &length), 0);
        EXPECT_EQ(output->SetTo(url), 0);
        return output;
    }

    // Collects events until TrackEnd or Error (or the time limit).
    void Collect(Events* events, long limitMs, bool stopAtEnd = true)
    {
        DWORD until = GetTickCount() + limitMs;
        while (GetTickCount() < until) {
            PlayerEvent* event = nullptr;
            if (!player.TakeEvent(&event, 50))
                continue;
            // A take can succeed and still hand over no event. Skipping it keeps null out of kept,
            // which First and Count's callers walk without a check.
            if (!event)
                continue;
            events->codes.push_back(event->code);
            events->kept.push_back(event);
            // The closing event is stored before this test, so Count sees it. With stopAtEnd false
            // the loop runs for the whole limit, even past a track end.
            if (stopAtEnd && (event->code == kEventTrackEnd || event->code == kEventError))
                return;
        }
    }

    // Declared before the context, so it is destroyed after it: the context holds a pointer to
    // this player.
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
    // Offset 36 is the 4 header bytes plus the 32 bytes of side information in an MPEG-1 stereo
    // frame, which is where the Xing mark stands.
    std::memcpy(frame + 36, "Xing", 4);
    frame[43] = 0x0F;  // frames, bytes, table, scale
    // The count is big-endian in bytes 44 to 47: 0x2710 is 10000.
    frame[44 + 2] = 0x27;
    frame[44 + 3] = 0x10;  // 10000 frames
    // The table starts at 52, after the frame count and the byte count. Entry 50 becomes 100, so
    // in 256000 bytes it points to 100 * 256000 / 256 = 100000.
    for (int i = 0; i < 100; ++i)
        frame[52 + i] = static_cast<uint8_t>(i * 2);
    XingRecord record;
    ASSERT_TRUE(ParseXingHeader(&record, frame, sizeof frame));
    EXPECT_EQ(record.frames, 10000);
    EXPECT_EQ(record.sampleRate, 44100);
    EXPECT_TRUE(record.CanSeek());
    // Frame 5000 of 10000 seeks through entry 50 (100 of 256).
    EXPECT_EQ(SeekPoint(record.toc, 256000, 50.0f), 100000);
    // A percentage above 100 has to land where 100 does, not read past the table's end.
    EXPECT_EQ(SeekPoint(record.toc, 256000, 150.0f), SeekPoint(record.toc, 256000, 100.0f));
    frame[43] = 0x02;  // a byte count alone cannot place a seek
    ASSERT_TRUE(ParseXingHeader(&record, frame, sizeof frame));
    EXPECT_FALSE(record.CanSeek());
    frame[36] = 'x';
    EXPECT_FALSE(ParseXingHeader(&record, frame, sizeof frame));
}

TEST_F(MainRoad, TheWavFileHoldsThePcmOfThePeerDecoder)
{
    std::string mp3 = Fixture("cbr.mp3");
    std::unique_ptr<PMO> output(Build(NewWfileOutputDevice(context.get()), mp3));
    output->Resume();
    Events events;
    Collect(&events, 30000);
    ASSERT_EQ(events.Count(kEventTrackEnd), 1);
    EXPECT_EQ(events.Count(kEventError), 0);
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
    // Destroys the output before the file is read back, so the header and the length are compared
    // after the writer is done.
    output.reset();

    std::vector<uint8_t> ours = ReadAll(mp3 + ".out.wav");
    std::vector<uint8_t> peer = ReadAll(Fixture("ref.wav"));
    ASSERT_GT(ours.size(), 44u);
    // The RIFF size leaves out the first 8 bytes of the file, and the data size at 40 leaves out
    // the whole 44-byte header.
    EXPECT_EQ(Le32(&ours[4]), ours.size() - 8);
    EXPECT_EQ(Le32(&ours[40]), ours.size() - 44);
    EXPECT_EQ(Le32(&ours[24]), 44100u);
    // Bytes per second: 2 channels of 2 bytes each make 4 bytes for one sample time.
    EXPECT_EQ(Le32(&ours[28]), 44100u * 4);
    // The peer's file has its own header length; compare the last n samples.
    size_t n = (ours.size() - 44) / 2;
    // n counts 16-bit values of both channels together. This check also keeps the start of the
    // compared stretch, 2 * n bytes from the end, from falling below offset 44.
    ASSERT_GE(peer.size(), 44u + 2 * n) << "ours " << ours.size() << " peer " << peer.size();
    const int16_t* a = reinterpret_cast<const int16_t*>(&ours[44]);
    const int16_t* b = reinterpret_cast<const int16_t*>(&peer[peer.size() - 2 * n]);
    double signal = 0, noise = 0;
    for (size_t i = 0; i < n; ++i) {
        signal += double(b[i]) * b[i];
        // The cast makes the product a double; a difference of 65535 squared would overflow an
        // int.
        noise += double(a[i] - b[i]) * (a[i] - b[i]);
    }
    // The signal must be over 60 dB above the difference, a million times its energy. The tiny
    // addend avoids a division by zero when both decoders agree exactly.
    EXPECT_GT(10 * std::log10(signal / (noise + 1e-9)), 60.0);
}

TEST_F(MainRoad, AFileShorterThanThreeLargeFramesStillPlays)
{
    std::string mp3 = Fixture("short.mp3");
    // 4323 is 3 * 1441, the three large frames of the test's name; a longer fixture would no
    // longer exercise the case.
    ASSERT_LT(ReadAll(mp3).size(), 4323u);
    std::unique_ptr<PMO> output(Build(NewWfileOutputDevice(context.get()), mp3));
    output->Resume();
    Events events;
    Collect(&events, 20000);
    EXPECT_EQ(events.Count(kEventTrackEnd), 1);
    EXPECT_EQ(events.Count(kEventError), 0);
    output.reset();
    // 4608 bytes are 1152 samples of 2 channels at 2 bytes, the PCM of one stereo Layer III frame.
    EXPECT_GT(ReadAll(mp3 + ".out.wav").size(), 44u + 4608u);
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
    // The file lasts about 4 seconds, so one report per second gives about four; the bounds leave
    // room for the reports at either end.
    EXPECT_GE(times, 3);
    EXPECT_LE(times, 6);
    // Starts below zero so that a first report at position 0 passes; after that each position must
    // be strictly later.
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
    // Each pass builds a new chain and destroys its output at the end, so the WAV file is finished
    // when it is read after the loop.
    for (bool wave : {true, false}) {
        std::unique_ptr<PMO> output(Build(wave ? NewMCIOuputDevice(context.get()) : NewWfileOutputDevice(context.get()), mp3));
        output->Resume();
        Events before;
        Collect(&before, 600, false);
        auto* decoder = static_cast<XingInputFormat*>(output->Decoder());
        ASSERT_NE(decoder->Xing(), nullptr);
        EXPECT_TRUE(decoder->Xing()->CanSeek());
        output->Pause();
        // The position is a frame number: 115 * 1152 / 44100 is about 3.0 seconds.
        ASSERT_EQ(output->ChangePosition(115), 0);  // about 3 seconds in
        EXPECT_TRUE(output->IsPaused());
        // What the units queued before the seek speaks of the old position:
        // taken out here, however slowly this machine played up to now.
        Events stale;
        DWORD drainUntil = GetTickCount() + 2000;
        for (PlayerEvent* event = nullptr; GetTickCount() < drainUntil && player.TakeEvent(&event, 1);) {
            if (!event)
                continue;
            // Old events are kept rather than dropped, because a track end among them still counts
            // in the sum below, and stale deletes them.
            stale.codes.push_back(event->code);
            stale.kept.push_back(event);
        }
        output->Resume();
        Events after;
        Collect(&after, 20000);
        std::string codes;
        for (int32_t c : after.codes)
            codes += std::to_string(c) + " ";
        // The file output may have written the whole item before the seek.
        EXPECT_EQ(before.Count(kEventTrackEnd) + stale.Count(kEventTrackEnd) + after.Count(kEventTrackEnd), 1)
            << "waveOut " << wave << ": " << codes;
        EXPECT_EQ(after.Count(kEventError), 0);
        // The file output is not held to this, as it may have reached the end before the seek and
        // then has no later time to report.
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
    // 88200 bytes are half a second of 16-bit stereo at 44100 Hz.
    ASSERT_GT(wav.size(), 44u + 44100u * 4u / 2u);
    EXPECT_EQ(Le32(&wav[40]), wav.size() - 44);
}

}  // namespace
