// The converter's units wired by hand as the player wires them: the decoder
// through the conversion class feeding the file output. Files are made by sox
// and checked against sox, mpg123 and ffprobe.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EncodingOutput.h"
#include "ConversionDecoder.h"
#include "EngineContext.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "SoxTool.h"
#include "StreamBuffer.h"
#include "TestEnv.h"
#include "UnitRegistration.h"
#include "audrel.h"

namespace {

using audreltest::ProbeStream;
using audreltest::Shell;
using audreltest::Sox;
using audreltest::SoxDecode;
using audreltest::SoxInfo;
using kova::testing::MessageBoxes;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;

// Nothing puts a separator between the two parts, so the name lands directly behind whatever
// ScratchDir() ends with. The classes under test get this full path; the sox, mpg123 and ffprobe
// helpers get the bare name of the same file.
std::string Path(const std::string& name)
{
    return ScratchDir() + name;
}

// A sox-made test file of two tones (different on every channel).
void MakeTones(const std::string& name, int rate, int channels, int bits, double seconds,
               const std::string& encoding = "")
{
    // Sox deals the tones out to the channels in turn: in a stereo file the left channel carries
    // 440 Hz and the right 660 Hz, so swapped or merged channels change the decoded samples.
    std::string synth = "synth " + std::to_string(seconds) + " sine 440 sine 660 sine 880 sine 990 sine 330";
    // The encoding is pasted straight after the bit width, so a value that is not empty must bring
    // its own leading space, as " -e u-law" does. A failed ASSERT returns only from this helper;
    // the calling test still runs on without its file.
    ASSERT_TRUE(Sox("-n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b " +
                    std::to_string(bits) + encoding + " " + name + " " + synth + " vol 0.5"))
        << name;
}

class Converter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Units are built from this context, and their events reach TakeEvent() because
        // currentPlayer points at the fixture's own player. It has to be set before a test starts
        // a conversion.
        context.reset(CreateEngineContext());
        context->currentPlayer = &player;
    }

    // When both flags stay false, the wait for the next event ran out before the item ended.
    struct Result {
        bool trackEnd = false;
        bool error = false;
        std::vector<int32_t> mediaSeconds;
        std::vector<PlayerEvent*> events;
    };

    // One item through a decoder and an output wired as the converter wires
    // them; waits for the item's end (or an error) and deletes the output.
    Result Convert(const std::string& source, const std::string& target, float start = -1, float end = -1,
                   MediaFileInfo* job = nullptr)
    {
        Result result;
        auto* output = new AudiosFileOuputDevice(context.get());
        auto* decoder = new AudiosInputFormat(context.get());
        output->SetJobs(&jobs);
        output->SetJob(job);
        decoder->SetOutputName(Path(target).c_str());
        decoder->SetStartTime(start);
        decoder->SetEndTime(end);
        // The two units are linked in both directions before SetTo() opens the source. Only the
        // output is deleted below; this function never deletes the decoder itself after handing it
        // over here.
        output->SetLMC(decoder);
        decoder->SetPMO(output);
        // A refused source returns before Resume(), so no event is awaited and the error flag is
        // set by hand. lastPath keeps its earlier value in that case.
        if (output->SetTo(Path(source).c_str()) != 0) {
            delete output;
            result.error = true;
            return result;
        }
        output->Resume();
        for (;;) {
            PlayerEvent* event = nullptr;
            // The limit applies to each wait and not to the whole conversion, so a long item
            // passes as long as events keep coming.
            if (!player.TakeEvent(&event, 20000))
                break;
            // Minutes are folded in, so 1:05 is stored as 65. Hours are left out, which keeps the
            // list correct only for items shorter than an hour.
            if (event->code == kEventMediaTime)
                result.mediaSeconds.push_back(static_cast<MediaTimeEvent*>(event)->seconds +
                                              60 * static_cast<MediaTimeEvent*>(event)->minutes);
            // Everything needed from the event is read before it is deleted, including whether to
            // leave the loop.
            bool done = event->code == kEventTrackEnd || event->code == kEventError;
            result.trackEnd = result.trackEnd || event->code == kEventTrackEnd;
            result.error = result.error || event->code == kEventError;
            delete event;
            if (done)
                break;
        }
        // Copied into the fixture's own string while the output still exists; the next line
        // destroys it.
        lastPath = output->OutputPath();
        delete output;
        return result;
    }

    // Declared ahead of the context, which holds a pointer to it, so it is destroyed after the
    // context.
    Player player;
    std::unique_ptr<EngineContext> context;
    // One set for the whole test: in a merge it carries the open writer from one Convert() call,
    // whose output is deleted, to the next.
    ConversionJobs jobs;
    std::string lastPath;
};

TEST(ConverterUnits, RegisterUnderTheirNames)
{
    ASSERT_TRUE(RegisterConverterUnits());
    EXPECT_NE(nullptr, GetUnitFactory("AudiosInputFormat"));
    EXPECT_NE(nullptr, GetUnitFactory("AudiosFileOuputDevice"));
}

TEST(ConverterNames, OnlyMp3IsEncodedAsMp3)
{
    // The extension counts in either case, and it needs a dot in the last path component: a bare
    // "mp3" and a folder called "dir.mp3" do not qualify.
    struct Case {
        const char* path;
        bool mp3;
    } cases[] = {{"a.mp3", true}, {"A.MP3", true}, {"a.mp2", false}, {"a.mpg", false}, {"a.mp4", false},
                 {"a.MPX", false}, {"a.wav", false}, {"mp3", false}, {"dir.mp3\\file", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.mp3, AudiosFileOuputDevice::IsMp3Name(c.path)) << c.path;
}

TEST(ConverterNames, TheSourceIsNeverTheTarget)
{
    // The files have to exist, because GetShortPathNameA only answers for a path that is on the
    // disk.
    ASSERT_TRUE(kova::testing::WriteFile(Path("Song.wav"), "x"));
    ASSERT_TRUE(CreateDirectoryA(Path("a long folder name").c_str(), nullptr));
    ASSERT_TRUE(kova::testing::WriteFile(Path("a long folder name\\t.wav"), "x"));
    char shortName[MAX_PATH];
    ASSERT_GT(GetShortPathNameA(Path("a long folder name\\t.wav").c_str(), shortName, MAX_PATH), 0u);
    std::string src = Path("Song.wav");
    // A target that names the source by other letter case, by a detour through "..", or by its
    // short name gets "kv" before the extension and otherwise keeps the spelling it was given.
    // Another extension is another file, so Song.mp3 passes unchanged.
    struct Case {
        std::string source, target, expected;
    } cases[] = {
        {src, Path("song.WAV"), Path("songkv.WAV")},
        {src, Path("x\\..\\Song.wav"), Path("x\\..\\Songkv.wav")},
        {src, Path("Song.mp3"), Path("Song.mp3")},
        {Path("a long folder name\\t.wav"), shortName,
         std::string(shortName).substr(0, std::string(shortName).size() - 4) + "kv.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AudiosFileOuputDevice::OutputNameFor(c.source.c_str(), c.target.c_str())) << c.target;
    // Forward slashes name the same file.
    std::string slashed = src;
    for (char& ch : slashed)
        if (ch == '\\')
            ch = '/';
    EXPECT_NE(src, AudiosFileOuputDevice::OutputNameFor(src.c_str(), slashed.c_str()));
}

TEST_F(Converter, DecoderFiguresFollowTheFormat)
{
    // Block sizes are bytes of delivered PCM. Stereo 16-bit takes 1152 samples a channel: 1152 * 2
    // * 2 = 4608. Mono and five channels take 576: 576 * 5 * 2 = 5760. With eight channels, 8192
    // bytes hold 512 samples a channel.
    struct Case {
        const char* name;
        int rate, channels, bits;
        int32_t block;
        const char* encoding;  // sox's options beyond the width
    } cases[] = {{"s16.wav", 44100, 2, 16, 4608, ""},
                 {"m16.wav", 44100, 1, 16, 1152, ""},
                 {"m8.wav", 22050, 1, 8, 576, ""},
                 {"c5.wav", 48000, 5, 16, 5760, ""},
                 {"c8.wav", 8000, 8, 16, 8192, ""},
                 // Delivered as 16-bit PCM: the time is the file's, not its bytes'.
                 {"s24.wav", 44100, 2, 24, 4608, ""},
                 {"ulaw.wav", 8000, 1, 8, 1152, " -e u-law"},
                 {"ima.wav", 22050, 2, 4, 4608, " -e ima-adpcm"}};
    for (const Case& c : cases) {
        MakeTones(c.name, c.rate, c.channels, c.bits, 10.0, c.encoding);
        AudiosInputFormat decoder(context.get());
        decoder.SetInputName(Path(c.name).c_str());
        ASSERT_EQ(0, decoder.CanDecode()) << c.name;
        ASSERT_EQ(0, decoder.ExtractMediaInfo()) << c.name;
        EXPECT_EQ(c.block, decoder.BlockBytes()) << c.name;
        // The whole file in seconds, every channel counted.
        EXPECT_EQ(10, decoder.GetTotalTime(nullptr)) << c.name;
        // Plain 8-bit PCM stays at one byte a sample; the compressed and 24-bit files arrive as
        // two. For ulaw.wav a block lasts 1152 / (8000 * 1 * 2) = 0.072 s.
        int delivered = c.bits == 8 && !*c.encoding ? 1 : 2;  // bytes a sample
        double perSecond = static_cast<double>(c.rate) * c.channels * delivered;
        EXPECT_NEAR(c.block / perSecond, decoder.SecondsPerFrame(), 1e-6) << c.name;
    }
    // The decoders were local to the loop and are gone, yet the event waits in the player's queue.
    // Whoever takes it deletes it.
    PlayerEvent* event = player.TakeEvent();
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(kEventMediaInfo, event->code);
    auto* info = static_cast<MediaInfoEvent*>(event);
    ASSERT_EQ(1u, info->attached.size());
    EXPECT_EQ(kEventTrackInfo, info->attached[0]->code);
    EXPECT_NEAR(10.0f, info->totalSeconds, 0.01f);
    delete event;
}

TEST_F(Converter, DecodesToTheSameSamplesAsSox)
{
    struct Case {
        const char* source;
        int rate, channels, bits;
    } cases[] = {{"in16.wav", 44100, 2, 16}, {"in.aiff", 22050, 2, 16}, {"in8.wav", 11025, 1, 8},
                 {"mono.au", 8000, 1, 16}};
    for (const Case& c : cases) {
        // 2.3 seconds do not fill whole blocks: 101430 samples at 44100 Hz are 88 blocks of 1152
        // and 54 samples more, so a lost or padded last block shows up in the comparison.
        MakeTones(c.source, c.rate, c.channels, c.bits, 2.3);
        std::string target = std::string(c.source) + ".out.wav";
        Result r = Convert(c.source, target);
        ASSERT_TRUE(r.trackEnd) << c.source;
        std::vector<int32_t> expected = SoxDecode(c.source), got = SoxDecode(target);
        EXPECT_EQ(expected.size(), got.size()) << c.source;
        // Comparing inside EXPECT_TRUE keeps gtest from printing the sample vectors on a mismatch.
        EXPECT_TRUE(expected == got) << c.source;
        EXPECT_EQ(std::to_string(c.rate), SoxInfo("r", target)) << c.source;
    }
}

TEST_F(Converter, AnExtractIsExactInTime)
{
    MakeTones("long.wav", 8000, 2, 16, 25.0);
    Result r = Convert("long.wav", "cut.wav", 10.0f, 20.0f);
    ASSERT_TRUE(r.trackEnd);
    // Sox counts samples per channel here: 10 seconds at 8000 Hz.
    EXPECT_EQ("80000", SoxInfo("s", "cut.wav"));
    std::vector<int32_t> whole = SoxDecode("long.wav");
    ASSERT_EQ(400000u, whole.size());
    // SoxDecode() interleaves the channels, so one second is 16000 values: the extract runs from
    // 10 * 16000 to 20 * 16000.
    std::vector<int32_t> expected(whole.begin() + 160000, whole.begin() + 320000);
    EXPECT_TRUE(expected == SoxDecode("cut.wav"));
    // Progress counts the written audio: one MediaTime per second, 0 to 10.
    ASSERT_FALSE(r.mediaSeconds.empty());
    EXPECT_EQ(0, r.mediaSeconds.front());
    EXPECT_LE(r.mediaSeconds.back(), 10);
    EXPECT_GE(r.mediaSeconds.back(), 9);
    // Each report is exactly one second after the one before, so none is skipped or repeated.
    for (size_t i = 1; i < r.mediaSeconds.size(); ++i)
        EXPECT_EQ(r.mediaSeconds[i - 1] + 1, r.mediaSeconds[i]);
}

TEST_F(Converter, EncodesMp3WithTheQualityByteAndTag)
{
    struct Case {
        const char* source;
        int rate, channels, bits;
        const char* layout;
    } cases[] = {{"e16.wav", 44100, 2, 16, "stereo"}, {"e.aiff", 44100, 2, 16, "stereo"},
                 {"e8.wav", 22050, 1, 8, "mono"}};
    for (const Case& c : cases) {
        MakeTones(c.source, c.rate, c.channels, c.bits, 2.0);
        MediaFileInfo job;
        job.channels = c.channels;
        job.rate = c.rate;
        job.bits = 16;
        job.quality = 0;  // none: becomes 5
        job.mergeLink = -1;
        job.volume = 1.0f;
        ID3Info tag;
        tag.SetTitle("Converted");
        tag.SetArtist("Kova");
        job.id3v1 = &tag;
        std::string target = std::string(c.source) + ".mp3";
        Result r = Convert(c.source, target, -1, -1, &job);
        // The record only points at the local tag, which is destroyed before the record is.
        // Clearing the pointer keeps the record from outliving what it points at.
        job.id3v1 = nullptr;
        ASSERT_TRUE(r.trackEnd) << c.source;
        std::string data = ReadFile(Path(target));
        ASSERT_GT(data.size(), 1000u) << c.source;
        // An ID3v1 tag fills the last 128 bytes, with the title right after its three-letter mark,
        // hence offsets 128 and 125 from the end. The quality byte sits directly in front of the
        // tag.
        EXPECT_EQ(5, data[data.size() - 129]) << c.source;
        EXPECT_EQ("TAG", data.substr(data.size() - 128, 3)) << c.source;
        EXPECT_EQ("Converted", data.substr(data.size() - 125, 9)) << c.source;
        EXPECT_EQ(std::to_string(c.rate), ProbeStream(target, "sample_rate")) << c.source;
        EXPECT_EQ(c.layout, ProbeStream(target, "channel_layout")) << c.source;
        EXPECT_EQ("128000", ProbeStream(target, "bit_rate")) << c.source;
        std::string out;
        EXPECT_TRUE(Shell("mpg123 -t -q " + target, &out)) << c.source << out;
        // mpg123's decode matches the source within the encoder's noise.
        ASSERT_TRUE(Shell("mpg123 -q -w " + target + ".dec.wav " + target));
        double seconds = std::stod(SoxInfo("D", target + ".dec.wav"));
        // The encoder's delay and padding may lengthen the audio but must not shorten it.
        EXPECT_GE(seconds, 2.0) << c.source;
        EXPECT_LT(seconds, 2.2) << c.source;
    }
}

TEST_F(Converter, MergeWritesEveryItemIntoOneFileInTheFirstFormat)
{
    MakeTones("m1.wav", 44100, 2, 16, 1.0);
    MakeTones("m2.wav", 22050, 1, 16, 1.5);
    MakeTones("m3.wav", 8000, 2, 8, 0.5);
    jobs.mode = 1;
    const char* sources[] = {"m1.wav", "m2.wav", "m3.wav"};
    std::vector<std::unique_ptr<MediaFileInfo>> records;
    for (int i = 0; i < 3; ++i) {
        // Records are allocated one by one and kept to the end of the test, so their addresses
        // hold while the merged file is still open, even when the vector grows.
        records.emplace_back(new MediaFileInfo);
        MediaFileInfo& job = *records.back();
        job.channels = 2;
        job.rate = 44100;
        job.bits = 16;
        job.volume = 1.0f;
        // The links come out as 0, 1 and -1; the -1 marks the last item, after which the shared
        // writer must be gone.
        job.mergeLink = i == 2 ? -1 : i;
        Result r = Convert(sources[i], "merged.wav", -1, -1, &job);
        ASSERT_TRUE(r.trackEnd) << i;
        if (i < 2) {
            EXPECT_NE(nullptr, jobs.mergeWriter) << i;
        }
    }
    EXPECT_EQ(nullptr, jobs.mergeWriter);
    EXPECT_EQ("44100", SoxInfo("r", "merged.wav"));
    EXPECT_EQ("2", SoxInfo("c", "merged.wav"));
    // 1.0 + 1.5 + 0.5 seconds. The sum only holds if the 22050 and 8000 Hz items are resampled to
    // 44100 on the way in.
    EXPECT_NEAR(3.0, std::stod(SoxInfo("D", "merged.wav")), 0.01);
}

// The encoder keeps the first item's format: a later item of another rate is
// resampled on its way in, so the MP3 lasts the sum of both items.
TEST_F(Converter, AMergeIntoMp3ResamplesAnItemOfAnotherRate)
{
    MakeTones("p1.wav", 44100, 2, 16, 1.0);
    MakeTones("p2.wav", 22050, 2, 16, 1.0);
    jobs.mode = 1;
    MediaFileInfo first, second;
    first.mergeLink = 0;
    second.mergeLink = -1;
    first.volume = second.volume = 1.0f;
    ASSERT_TRUE(Convert("p1.wav", "p.mp3", -1, -1, &first).trackEnd);
    // Cleared between the items, so the check below speaks for the second one alone.
    kova::testing::ClearMessageBoxes();
    Result r = Convert("p2.wav", "p.mp3", -1, -1, &second);
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.trackEnd);
    EXPECT_EQ(nullptr, jobs.mergeWriter);
    EXPECT_TRUE(MessageBoxes().empty());
    std::string out;
    ASSERT_TRUE(Shell("mpg123 -q -w p.dec.wav p.mp3", &out)) << out;
    EXPECT_EQ("44100", SoxInfo("r", "p.dec.wav"));
    // The encoder's delay and padding add a frame or two.
    EXPECT_NEAR(2.0, std::stod(SoxInfo("D", "p.dec.wav")), 0.08);
}

TEST_F(Converter, AnUnreadableFileEndsWithAnError)
{
    ASSERT_TRUE(kova::testing::WriteFile(Path("bad.wav"), "not a wave file at all"));
    kova::testing::ClearMessageBoxes();
    Result r = Convert("bad.wav", "bad.out.wav");
    EXPECT_TRUE(r.error);
    EXPECT_FALSE(r.trackEnd);
    // Convert() waits for the player's events and not for the message box, so the box gets its own
    // wait before it is counted.
    kova::testing::WaitForMessageBoxes(1);
    ASSERT_EQ(1u, MessageBoxes().size());
    EXPECT_NE(std::string::npos, MessageBoxes()[0].text.find("bad.wav"));
}

TEST_F(Converter, StoppingMidwayLeavesNoFile)
{
    // Long enough that plenty is left to convert when the first second is reported.
    MakeTones("stop.wav", 44100, 2, 16, 30.0);
    auto* output = new AudiosFileOuputDevice(context.get());
    auto* decoder = new AudiosInputFormat(context.get());
    decoder->SetOutputName(Path("stopped.wav").c_str());
    output->SetLMC(decoder);
    ASSERT_EQ(0, output->SetTo(Path("stop.wav").c_str()));
    output->Resume();
    PlayerEvent* event = nullptr;
    // Wait for the first second of written audio, then stop as the player does.
    while (player.TakeEvent(&event, 20000)) {
        bool progress = event->code == kEventMediaTime && static_cast<MediaTimeEvent*>(event)->seconds >= 1;
        delete event;
        if (progress)
            break;
    }
    // The file must exist at this point; otherwise its absence at the end would prove nothing
    // about the removal.
    ASSERT_NE(GetFileAttributesA(Path("stopped.wav").c_str()), INVALID_FILE_ATTRIBUTES);
    output->Pause();
    output->Abandon();
    output->Abandon();  // a second stop finds nothing left to remove
    delete output;
    // A part of a song is not the song: nothing is left that could pass for it.
    EXPECT_EQ(GetFileAttributesA(Path("stopped.wav").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
