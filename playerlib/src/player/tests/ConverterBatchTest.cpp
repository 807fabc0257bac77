// Conversion batches run as the application runs them, through the engine
// facade into the converter player with its real units: every job ends in
// exactly the file it asked for, or in a clear error and no file. Sources are
// made by sox; results are checked with sox, mpg123 and ffprobe.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MpegDecoderUnit.h"
#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"
#include "PlayerTestKit.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "WfileOutput.h"
#include "audrel.h"

namespace {

using audreltest::ProbeStream;
using audreltest::Shell;
using audreltest::SoxDecode;
using audreltest::SoxInfo;
using kova::testing::ClearMessageBoxes;
using kova::testing::MessageBoxes;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using namespace playertest;

std::string Path(const std::string& name)
{
    return ScratchDir() + name;
}

bool Exists(const std::string& name)
{
    return GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A tone of `seconds` made by sox; the rest of the arguments go before the name.
void MakeTone(const std::string& name, double seconds, const std::string& format = "-r 22050 -c 2 -b 16")
{
    ASSERT_TRUE(Shell("sox -n " + format + " " + name + " synth " + std::to_string(seconds) +
                      " sine 440 sine 660 vol 0.5"))
        << name;
}

double Seconds(const std::string& name)
{
    return std::stod(SoxInfo("D", name));
}

struct Job {
    std::string source, target;
    int mergeLink = -1;
};

class ConverterBatch : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        engine.reset(new PlayerEngine);
        ASSERT_TRUE(engine->CreateConverter());
        ASSERT_TRUE(engine->StartConverter());
        converter = engine->Converter();
        ClearMessageBoxes();
    }

    void TearDown() override
    {
        engine.reset();
        PlayerFixture::TearDown();
    }

    // Hands the converter a batch the way the application does and returns at
    // once; `jobMode` is each record's tag mode, `mode` the converter's.
    void Start(const std::vector<Job>& jobs, int mode = 0, int jobMode = 0, int bits = 16)
    {
        {
            MutexLock hold(record.lock);
            record.messages.clear();
        }
        engine->SetConversionMode(converter, mode);
        engine->PostEvent(converter, kEventStopAndRelease);
        NotifyTarget* target = new NotifyTarget;
        target->owner = window;
        engine->SetNotifyTarget(converter, target);
        engine->ClearPlayList(converter);
        for (const Job& job : jobs) {
            records.emplace_back(new MediaFileInfo);
            MediaFileInfo& info = *records.back();
            // The tag as the application takes it from a file it shows.
            if (!tagSource.empty()) {
                EXPECT_EQ(engine->GetMediaFileInfo(Path(tagSource).c_str(), &info), 0);
            }
            info.changeMode = jobMode;
            info.mergeLink = job.mergeLink;
            info.bits = bits;
            info.channels = 0;  // as the source
            info.rate = 0;
            info.volume = 1.0f;
            engine->AddPlayListItem(converter, Path(job.source).c_str(), Path(job.target).c_str(), -1, -1, &info);
        }
        engine->PostEvent(converter, kEventPlay);
    }

    // Runs a batch to its end (0x4C8); false when it never ends.
    bool Run(const std::vector<Job>& jobs, int mode = 0, int jobMode = 0, int bits = 16)
    {
        Start(jobs, mode, jobMode, bits);
        return WaitForBatchEnd();
    }

    bool WaitForBatchEnd()
    {
        bool done = WaitFor([&] { return CountMessages(kNotifyBatchDone) == 1; }, 60000);
        Settle(converter);
        return done;
    }

    // The message boxes come from threads of their own.
    std::vector<kova::testing::RecordedMessageBox> Boxes(size_t atLeast)
    {
        kova::testing::WaitForMessageBoxes(atLeast);
        return MessageBoxes();
    }

    std::unique_ptr<PlayerEngine> engine;
    Player* converter = nullptr;
    std::vector<std::unique_ptr<MediaFileInfo>> records;
    std::string tagSource;  // a file whose tag every job record takes
};

// Each item of a batch of jobs that leave the list when they end is converted
// once and in order: none is passed over.
TEST_F(ConverterBatch, EveryJobOfModeOneEndsInItsOwnFile)
{
    struct Case {
        const char* source;
        double seconds;
        const char* target;
    } cases[] = {{"a.wav", 1.0, "a.out.wav"}, {"b.wav", 1.5, "b.out.aiff"}, {"c.wav", 0.5, "c.out.au"}};
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        MakeTone(c.source, c.seconds);
        jobs.push_back({c.source, c.target});
    }
    ASSERT_TRUE(Run(jobs, 0, 1));
    for (const Case& c : cases) {
        ASSERT_TRUE(Exists(c.target)) << c.target;
        EXPECT_NEAR(c.seconds, Seconds(c.target), 0.001) << c.target;
    }
    std::vector<Message> expected = {{0x4CA, 0}, {0x4CA, 0}, {0x4CA, 0}, {0x4C9, 0}, {0x4C8, 0}};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(engine->GetItemCount(converter), 0);
    EXPECT_TRUE(MessageBoxes().empty());
}

// A merge that an error ends leaves no half file behind, and the next merge
// writes its own file from its own first item.
TEST_F(ConverterBatch, AMergeAfterAFailedMergeWritesItsOwnFile)
{
    MakeTone("m1.wav", 1.0);
    MakeTone("m3.wav", 1.0);
    MakeTone("n1.wav", 0.5);
    MakeTone("n2.wav", 0.75);
    ASSERT_TRUE(kova::testing::WriteFile(Path("m2.wav"), std::string(3000, 'x')));
    ASSERT_TRUE(Run({{"m1.wav", "first.wav", 0}, {"m2.wav", "first.wav", 1}, {"m3.wav", "first.wav", -1}}, 1));
    EXPECT_EQ(Boxes(1).size(), 1u);
    EXPECT_FALSE(Exists("first.wav"));

    ClearMessageBoxes();
    ASSERT_TRUE(Run({{"n1.wav", "second.wav", 0}, {"n2.wav", "second.wav", -1}}, 1));
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_FALSE(Exists("first.wav"));
    ASSERT_TRUE(Exists("second.wav"));
    EXPECT_NEAR(1.25, Seconds("second.wav"), 0.001);
    std::vector<int32_t> whole = SoxDecode("second.wav");
    std::vector<int32_t> head = SoxDecode("n1.wav");
    ASSERT_GE(whole.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), whole.begin()));
}

// A type nothing can write (the VOB plug-in only reads; the MP3 encoder makes
// Layer III only) or a file that cannot be written ends the item with one
// error that says why, leaves no file, and ends the batch as failed.
TEST_F(ConverterBatch, ATargetTypeThatCannotBeWrittenIsRefused)
{
    MakeTone("tone.wav", 0.5);
    struct Case {
        const char* target;
        const char* type;
        int bits;
    } cases[] = {{"out.mpg", "\"mpg\"", 16}, {"out.vob", "\"vob\"", 16}, {"out.ac3", "\"ac3\"", 16},
                 {"out.mp2", "\"mp2\"", 16}, {"out.mp4", "\"mp4\"", 16}, {"out.MP1", "\"mp1\"", 16},
                 // u-law files hold 8-bit samples only: 16 bits are refused, not quietly made 8.
                 {"out.ul", "\"ul\"", 16},
                 // A disk that is full.
                 {"full.wav", "Write disk Error!", 16}};
    ASSERT_TRUE(Shell("ln -sf /dev/full full.wav"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ClearMessageBoxes();
        ASSERT_TRUE(Run({{"tone.wav", c.target}}, 0, 0, c.bits));
        auto boxes = Boxes(1);
        ASSERT_EQ(boxes.size(), 1u) << boxes.back().text;
        EXPECT_NE(boxes[0].text.find(c.type), std::string::npos) << boxes[0].text;
        EXPECT_FALSE(Exists(c.target));
        // The batch's end says that it failed: its page keeps nothing of it.
        EXPECT_EQ(Messages().back(), (Message{kNotifyBatchDone, kBatchFailed}));
    }
}

// A source of more channels than an MP3 file holds (4.0, 5.1, in WAV and
// AIFF) becomes a stereo MP3 whose channels are sox's own mixdown ("-c 2"):
// the encoder refused it, and the failed start left a file of one byte.
TEST_F(ConverterBatch, MoreChannelsThanAnMp3HoldsAreMixedDownAsSoxDoes)
{
    struct Case {
        const char* source;
        const char* format;
        const char* tones;  // one a channel
    } cases[] = {{"quad.wav", "-r 8000 -c 4 -b 16", "sine 440 sine 660 sine 880 sine 1100"},
                 {"six.wav", "-r 22050 -c 6 -b 16", "sine 300 sine 500 sine 700 sine 900 sine 1100 sine 1300"},
                 {"quad.aiff", "-r 44100 -c 4 -b 16", "sine 1000 sine 400 sine 600 sine 250"}};
    auto words = [](const std::vector<int32_t>& samples) {
        std::vector<int16_t> out(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            out[i] = static_cast<int16_t>(samples[i] >> 16);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ClearMessageBoxes();
        ASSERT_TRUE(Shell(std::string("sox -n ") + c.format + " " + c.source + " synth 1 " + c.tones + " vol 0.5"));
        const std::string target = std::string(c.source) + ".mp3", mixed = std::string(c.source) + ".mix.wav";
        ASSERT_TRUE(Shell(std::string("sox ") + c.source + " -c 2 " + mixed));
        ASSERT_TRUE(Run({{c.source, target}}));
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(Messages().back(), (Message{kNotifyBatchDone, kBatchFinished}));
        ASSERT_TRUE(Exists(target));
        EXPECT_EQ(ProbeStream(target, "channel_layout"), "stereo");
        std::vector<int16_t> reference = words(SoxDecode(mixed)), decoded = words(SoxDecode(target));
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT(audreltest::BestSnr(reference, 2, decoded, 2, channel), 20.0) << channel;
    }
}

// A file that stops short of its header's length is not a shorter song: the
// item ends with an error and its output is removed; finished items stay.
TEST_F(ConverterBatch, AFileThatEndsEarlyEndsTheItemWithAnError)
{
    MakeTone("good.wav", 0.5);
    MakeTone("whole.wav", 2.0);
    std::string whole = ReadFile(Path("whole.wav"));
    ASSERT_TRUE(kova::testing::WriteFile(Path("cut.wav"), whole.substr(0, whole.size() / 2)));
    ASSERT_TRUE(Run({{"good.wav", "good.out.wav"}, {"cut.wav", "cut.out.wav"}}));
    auto boxes = Boxes(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("cut.wav"), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(Exists("good.out.wav"));
    EXPECT_FALSE(Exists("cut.out.wav"));
}

// The same for a media plug-in whose read fails in the middle of the stream.
TEST_F(ConverterBatch, APlugInReadErrorEndsTheItemWithAnError)
{
    char exe[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, exe, MAX_PATH), 0u);
    std::string folder(exe);
    folder = folder.substr(0, folder.find_last_of('\\')) + "\\fakeplugins\\full";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Home", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
    HMODULE fake = LoadLibraryA((folder + "\\kovapivob.dll").c_str());
    ASSERT_NE(fake, nullptr);
    auto failAfter = reinterpret_cast<void(__cdecl*)(int)>(
        reinterpret_cast<void (*)()>(GetProcAddress(fake, "fakeFailReadsAfter")));
    ASSERT_NE(failAfter, nullptr);
    failAfter(4608 * 3);
    ASSERT_TRUE(kova::testing::WriteFile(Path("movie.vob"), "any"));
    ASSERT_TRUE(Run({{"movie.vob", "movie.wav"}}));
    auto boxes = Boxes(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("movie.vob"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(Exists("movie.wav"));
    FreeLibrary(fake);
}

// A cancel (StopAndRelease, then Error) removes the output of the item it
// stopped; an item that ended before it stays, whole. The long item converts
// in well under a second, so a test thread kept off the processor can miss
// its middle: the round then checks that its file is whole, and another round
// is made, until one stops the item in its middle.
TEST_F(ConverterBatch, ACancelledItemLeavesNoFile)
{
    MakeTone("short.wav", 0.5);
    MakeTone("long.wav", 60.0, "-r 44100 -c 2 -b 16");
    bool stoppedMidItem = false;
    for (int round = 0; round < 5 && !stoppedMidItem; ++round) {
        SCOPED_TRACE(round);
        DeleteFileA(Path("done.wav").c_str());
        DeleteFileA(Path("stopped.wav").c_str());
        Start({{"short.wav", "done.wav"}, {"long.wav", "stopped.wav"}});
        ASSERT_TRUE(WaitFor([&] {
            WIN32_FILE_ATTRIBUTE_DATA data;
            size_t ended = CountMessages(kNotifyItemEnded);
            return ended >= 2 ||
                   (ended == 1 && GetFileAttributesExA(Path("stopped.wav").c_str(), GetFileExInfoStandard, &data) &&
                    data.nFileSizeLow > 200000);
        }));
        engine->PostEvent(converter, kEventStopAndRelease);
        engine->PostEvent(converter, kEventError);
        ASSERT_TRUE(WaitForBatchEnd());
        ASSERT_TRUE(Exists("done.wav"));
        EXPECT_NEAR(0.5, Seconds("done.wav"), 0.001);
        if (CountMessages(kNotifyItemEnded) == 1) {
            EXPECT_FALSE(Exists("stopped.wav"));
            stoppedMidItem = true;
        } else {
            ASSERT_TRUE(Exists("stopped.wav"));
            EXPECT_NEAR(60.0, Seconds("stopped.wav"), 0.001);
        }
    }
    EXPECT_TRUE(stoppedMidItem) << "the long item had ended before the cancel in every round";
}

// Companded and compressed inputs are read at the precision they decode to:
// the 16-bit output holds exactly what sox decodes from the same file.
TEST_F(ConverterBatch, CompressedInputsDecodeAsSoxDecodesThem)
{
    const char* cases[][2] = {{"ulaw.wav", "-r 8000 -c 1 -e u-law"},
                              {"alaw.wav", "-r 8000 -c 2 -e a-law"},
                              {"ulaw.au", "-r 8000 -c 1 -e u-law"},
                              {"ima.wav", "-r 22050 -c 1 -e ima-adpcm"},
                              {"ms.wav", "-r 22050 -c 2 -e ms-adpcm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        MakeTone(c[0], 1.0, c[1]);
        std::string target = std::string(c[0]) + ".16.wav";
        ASSERT_TRUE(Run({{c[0], target}}));
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(SoxInfo("b", target), "16");
        std::vector<int32_t> expected = SoxDecode(c[0]), got = SoxDecode(target);
        EXPECT_EQ(expected.size(), got.size());
        EXPECT_TRUE(expected == got);
    }
}

// A tag read from a file by the engine and written into a converted MP3 comes
// back as it was, genre included.
TEST_F(ConverterBatch, AReadTagIsWrittenBackUnchanged)
{
    MakeTone("tone.wav", 1.0, "-r 44100 -c 2 -b 16");
    ASSERT_TRUE(Shell("lame --quiet -t -b 128 --id3v1-only --tt Title --ta Artist --tl Album --ty 1999 --tn 7 "
                      "--tg Jazz --tc Remark tone.wav tagged.mp3"));
    tagSource = "tagged.mp3";
    ASSERT_TRUE(Run({{"tone.wav", "retagged.mp3"}}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0]->id3v1->genre, "Jazz");
    EXPECT_TRUE(MessageBoxes().empty());
    for (const char* entry : {"title", "artist", "album", "date", "track", "genre", "comment"}) {
        std::string want, got;
        std::string probe = "ffprobe -v error -show_entries format_tags=" + std::string(entry) +
                            " -of default=noprint_wrappers=1:nokey=1 ";
        ASSERT_TRUE(Shell(probe + "tagged.mp3", &want));
        ASSERT_TRUE(Shell(probe + "retagged.mp3", &got));
        EXPECT_FALSE(want.empty()) << entry;
        EXPECT_EQ(want, got) << entry;
    }
}

// Layer I is MPEG audio like the others: the media query answers for it.
TEST_F(ConverterBatch, TheMediaQueryAnswersForLayerOne)
{
    // 1000 frames of MPEG-1 Layer I, 44100 Hz mono at 32 kbit/s, all silent:
    // a header, no bit allocation, 32 bytes a frame.
    std::string frame(32, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFF';
    frame[2] = '\x10';
    frame[3] = '\xC0';
    std::string stream;
    for (int i = 0; i < 1000; ++i)
        stream += frame;
    ASSERT_TRUE(kova::testing::WriteFile(Path("silence.mp1"), stream));
    std::string codec;
    ASSERT_TRUE(Shell("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 silence.mp1", &codec));
    EXPECT_EQ(codec.substr(0, 3), "mp1");
    MediaFileInfo info;
    ASSERT_EQ(engine->GetMediaFileInfo(Path("silence.mp1").c_str(), &info), 0);
    EXPECT_EQ(info.rate, 44100);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.duration, 1000 * 384 / 44100);
    EXPECT_EQ(info.fileSize, 32000);
    // A play time that cannot be worked out is no play time of 0 seconds.
    std::unique_ptr<LMC> decoder(NewXingInputFormat(context.get()));
    EXPECT_EQ(decoder->GetTotalTime("file:///C:/no/such/file.mp3"), -1);
}

// A WAV file whose end cannot be written (a full disk) is a failure, not a
// finished file.
TEST(WavWriterClose, AFullDiskIsReported)
{
    ASSERT_TRUE(Shell("ln -sf /dev/full full.wav"));
    WavWriter writer;
    WavFormat format = {};
    format.channels = 2;
    format.sampleRate = 44100;
    format.bitsPerSample = 16;
    ASSERT_EQ(writer.Open(Path("full.wav").c_str(), format), 0);
    std::string block(1000, '\x01');
    writer.Write(block.data(), static_cast<uint32_t>(block.size()));
    EXPECT_NE(writer.Close(), 0);
}

}  // namespace
