// The rip dialog against the simulated engine, which sends the PCM of WAV
// files the test makes: WAV output sample-equal to its source, MP3 output
// checked by mpg123 and ffprobe, the names a pattern gives, a stop in the
// second track, PCM after the stop, a failing track, Escape while ripping.
#include "DialogFixture.h"
#include "KovaApp.h"
#include "LocalEngine.h"
#include "RipDlg.h"
#include "RipNames.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "ToolsResource.h"
#include "tools/ToolEntries.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>

using testing::HasSubstr;

namespace {

std::string WavFile(const std::vector<int16_t>& words)
{
    // Words are interleaved stereo, so two make a frame: 1.5 seconds are 132,300 words, 66,150
    // frames and 264,600 bytes.
    std::string bytes = WavHeader(static_cast<unsigned>(words.size() / 2));
    bytes.append(reinterpret_cast<const char*>(words.data()), words.size() * 2);
    return bytes;
}

// The bytes of a RIFF file's data chunk.
std::string DataChunk(const std::string& file)
{
    std::string bytes = kova::testing::ReadFile(file);
    // The first chunk comes after "RIFF", the file's size and "WAVE".
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        // The size is little-endian. Without the unsigned casts a byte of 0x80 or more would be
        // sign-extended and spoil the higher bytes.
        uint32_t size = static_cast<unsigned char>(bytes[at + 4]) | static_cast<unsigned char>(bytes[at + 5]) << 8 |
                        static_cast<unsigned char>(bytes[at + 6]) << 16 |
                        static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 7])) << 24;
        if (bytes.compare(at, 4, "data") == 0)
            return bytes.substr(at + 8, size);
        // Chunks start at even offsets: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return std::string();
}

bool Exists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

char* Copy(const char* text)
{
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

void TheBandsAlbum(CdDevices*, CdDeviceInfo* device)
{
    // Answers for the CDDB look-up. Only tracks 1 and 2 get titles, which is all that the tests
    // using it rip.
    device->cddbDone = 1;
    std::strcpy(device->cddbTitle, "Live Album");
    std::strcpy(device->cddbArtist, "The Band");
    device->trackTitles[0] = Copy("First Song");
    device->trackTitles[1] = Copy("Second");
}

class Rip : public DiscDialogTest {
protected:
    void SetUp() override
    {
        DiscDialogTest::SetUp();
        folder = kova::testing::ScratchDir() + "rips";
        sources.clear();
        // The first line of the scenario part that Source extends. Tests that want other blocks
        // replace it by cutting pcm at its first line break.
        pcm = "block 16384\n";
    }
    // Source n (0-based engine track) of the given seconds.
    void Source(int track, double seconds)
    {
        std::vector<int16_t> words = audreltest::Tones(44100, 2, seconds);
        std::string path = kova::testing::ScratchDir() + "source" + std::to_string(track) + ".wav";
        kova::testing::WriteFile(path, WavFile(words));
        // In order of the calls, not by track number: after Source(0) and Source(2), sources[1]
        // belongs to engine track 2.
        sources.push_back(path);
        pcm += "pcm " + std::to_string(track) + " " + path + "\n";
    }
    void Jobs(std::initializer_list<int> tracks)
    {
        // The jobs live in the application, so those of an earlier test have to go first. Track
        // numbers here count from 1, Source's from 0.
        KovaGetApp()->ClearJobList();
        for (int n : tracks) {
            char source[32];
            std::snprintf(source, sizeof source, "R:\\Track%02d.cda", n);
            KovaGetApp()->m_jobs.Add(new ConvertJob(source));
        }
    }
    // Folder, pattern and format as the user sets them, then "&Begin".
    void Begin(CRipDlg& dialog, const char* pattern, const char* format)
    {
        ::SetWindowTextA(Item(&dialog, IDC_RIP_FOLDER), folder.c_str());
        ::SetWindowTextA(Item(&dialog, IDC_RIP_PATTERN), pattern);
        int item = static_cast<int>(
            ::SendMessageA(Item(&dialog, IDC_RIP_FORMAT), CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(format)));
        // ASSERT leaves only this helper: with a format missing from the list, the button is never
        // pressed.
        ASSERT_GE(item, 0) << format;
        ::SendMessageA(Item(&dialog, IDC_RIP_FORMAT), CB_SETCURSEL, item, 0);
        Press(&dialog, IDOK);
    }
    void RunRip(CRipDlg& dialog, const char* pattern, const char* format, int ends)
    {
        // Steps are queued here and played while script.Run has the dialog open; the captured
        // references stay good because Run is the last call.
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&, pattern, format] { Begin(dialog, pattern, format); });
        // Both conditions count: the engine can log its last end before the dialog has finished
        // the track.
        script.Wait("the last track's end", [&, ends] { return engine.CountLogLines("end 420") == ends && !dialog.m_nRipping; });
        script.Do("exit", [&] {
            // Read before the exit, as the text goes with the window.
            status = Text(&dialog, IDC_DISC_STATUS_TEXT);
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
    }

    std::string folder;
    std::vector<std::string> sources;
    std::string pcm;
    std::string status;
};

}  // namespace

TEST_F(Rip, WavFilesAreSampleEqualToTheirTracks)
{
    Source(0, 1.5);
    Source(1, 0.7);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    Jobs({1, 2});
    CRipDlg dialog(devices.get());
    RunRip(dialog, "<artist>\\<album>\\<number>.<title>", "(.wav)", 2);
    EXPECT_EQ("Ripping finished.", status);
    // No CDDB data: the track number names the file, whatever the pattern.
    for (int n = 0; n < 2; ++n) {
        std::string out = folder + "\\track0" + std::to_string(n + 1) + ".wav";
        ASSERT_TRUE(Exists(out)) << out;
        EXPECT_TRUE(DataChunk(out) == DataChunk(sources[n])) << out;
    }
    std::string log = engine.EngineLog();
    // The first track whole: 1.5 s * 44100 frames * 4 bytes = 264,600, with no block refused.
    EXPECT_THAT(log, HasSubstr("msg 420 0\nripped 264600 bytes, 0 blocks refused\nend 420 55AA\n"));
    EXPECT_THAT(log, HasSubstr("text 5~'!1:0:0~'!1~'!"));
    // The temporary names go with each track.
    EXPECT_EQ(2, engine.CountLogLines("text 5~'!1:0:0~'!"));
}

TEST_F(Rip, Mp3FilesCarryTheCddbTagsAndDecodeToTheirTracks)
{
    Source(0, 2.0);
    Source(1, 1.0);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    PutTracks({1, 2});
    devices->SetLookUp(TheBandsAlbum);
    Jobs({1, 2});
    CRipDlg dialog(devices.get());
    RunRip(dialog, "<artist>\\<album>\\<number>.<title>", "(.mp3)", 2);
    EXPECT_EQ("Ripping finished.", status);
    std::string first = folder + "\\The Band\\Live Album\\01.First Song.mp3";
    ASSERT_TRUE(Exists(first));
    ASSERT_TRUE(Exists(folder + "\\The Band\\Live Album\\02.Second.mp3"));
    std::string unix = audreltest::UnixPath(first);
    ASSERT_TRUE(audreltest::Shell("mpg123 -q -O decoded.raw '" + unix + "'"));
    std::string raw = kova::testing::ReadFile(kova::testing::ScratchDir() + "decoded.raw");
    // The decoded output is 16-bit stereo: half the number of bytes gives the words, and half of
    // those the frames.
    std::vector<int16_t> decoded(raw.size() / 2);
    std::memcpy(decoded.data(), raw.data(), decoded.size() * 2);
    // Two seconds, give or take the encoder's delay and padding.
    EXPECT_NEAR(2.0, decoded.size() / 2 / 44100.0, 0.1);
    std::vector<int16_t> words = audreltest::Tones(44100, 2, 2.0);
    // MP3 loses detail, so the decoded sound is compared by signal-to-noise ratio and not byte by
    // byte.
    EXPECT_GT(audreltest::BestSnr(words, 2, decoded, 2), 20.0);
    std::string tags;
    ASSERT_TRUE(audreltest::Shell(
        "ffprobe -v quiet -show_entries format_tags=artist,album,title -of default=nw=1 '" + unix + "'", &tags));
    // The tags have "_" for every blank; the names keep theirs.
    EXPECT_THAT(tags, HasSubstr("TAG:artist=The_Band"));
    EXPECT_THAT(tags, HasSubstr("TAG:album=Live_Album"));
    EXPECT_THAT(tags, HasSubstr("TAG:title=First_Song"));
}

TEST_F(Rip, TwoTracksOfOneNameKeepBoth)
{
    // Different lengths tell the tracks apart: 0.3 s is 52,920 bytes, 0.2 s is 35,280. The pattern
    // has no track number, so both jobs ask for Live Album.wav and the second is given a name of
    // its own.
    Source(0, 0.3);
    Source(1, 0.2);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    PutTracks({1, 2});
    devices->SetLookUp(TheBandsAlbum);
    Jobs({1, 2});
    CRipDlg dialog(devices.get());
    RunRip(dialog, "<album>", "(.wav)", 2);
    EXPECT_TRUE(DataChunk(folder + "\\Live Album.wav") == DataChunk(sources[0]));
    EXPECT_TRUE(DataChunk(folder + "\\Live Album 02.wav") == DataChunk(sources[1]));
}

TEST(RipNames, PatternsWithAndWithoutCddbTexts)
{
    // Null stands for a text CDDB does not have. With no texts at all the pattern is dropped for
    // trackNN, as it is when empty; with only the title missing, TrackNN takes the title's place.
    struct Case {
        const char* pattern;
        const char* artist;
        const char* album;
        const char* title;
        int track;
        const char* name;
    } cases[] = {
        {"<artist>\\<album>\\<number>.<title>", nullptr, nullptr, nullptr, 3, "track03"},
        {"", "A", "B", "C", 4, "track04"},
        {"Track<number>", "A", "B", "C", 4, "Track04"},
        {"<artist>\\<album>\\<number>.<title>", "The Band", "Live", "Song", 1, "The Band\\Live\\01.Song"},
        {"<artist>\\<album>.<number>", "AC/DC", "Back: In * Black?", "x", 2, "AC_DC\\Back_ In _ Black_.02"},
        // A title CDDB does not have, and texts that would climb out of the folder.
        {"<number>.<title>", "A", "B", nullptr, 7, "07.Track07"},
        {"<artist>\\<title>", "..", "B", "..\\..\\evil", 1, "_.._evil"},
        {"<artist>\\<album>\\<title>", " . ", "...", "x", 5, "x"},
        {"..\\<title>", "A", "B", "t", 1, "t"},
        {"\\\\<artist>\\\\", "A", "B", "t", 1, "A"},
        {"<artist>", "<\"|>", "B", "t", 9, "____"},
    };
    // A separator inside a text turns into "_" and makes no folder, while one in the pattern does.
    // With its separators replaced "..\..\evil" is ".._.._evil", and without the leading dots
    // "_.._evil". The artist ".." has nothing left, so its folder is left out.
    for (const Case& c : cases) {
        RipNameParts parts;
        parts.pattern = c.pattern;
        parts.artist = c.artist;
        parts.album = c.album;
        parts.title = c.title;
        parts.track = c.track;
        EXPECT_EQ(c.name, MakeRipName(parts)) << c.pattern << " " << (c.artist ? c.artist : "(none)");
    }
}

TEST_F(Rip, AStopInTheSecondTrackKeepsTheFirstAndRefusesLatePcm)
{
    Source(0, 0.5);
    Source(1, 20.0);
    // Replaces the "block 16384" line. Small blocks and a 20-second track, 3,528,000 bytes or some
    // 860 blocks, leave time for the stop to land in the middle.
    pcm = "block 4096\npcmafterstop 2\nstopdelay 200\n" + pcm.substr(pcm.find('\n') + 1);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    Jobs({1, 2});
    CRipDlg dialog(devices.get());
    QueueAnswers({IDYES});
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(dialog, "", "(.wav)"); });
    // One "msg 420" is logged per track, so the second means that track 2 has begun.
    script.Wait("the second track", [&] { return engine.CountLogLines("msg 420") == 2; });
    script.Do("stop", [&] {
        Press(&dialog, IDOK);
        // The dialog is idle again at once, without waiting for the engine, whose end comes later.
        EXPECT_EQ(0, dialog.m_nRipping);
        EXPECT_EQ("&Begin", Text(&dialog, IDOK));
        EXPECT_TRUE(Enabled(&dialog, IDCANCEL));
    });
    // Leaving only after the engine's end makes the log checked below complete.
    script.Wait("the engine's end", [&] { return engine.CountLogLines("end 420") == 2; });
    script.Do("exit", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    EXPECT_TRUE(DataChunk(folder + "\\track01.wav") == DataChunk(sources[0]));
    EXPECT_FALSE(Exists(folder + "\\track02.wav"));
    // The two blocks the engine sent after the stop, and any that were on
    // their way when it came, are refused.
    std::string tail = LogFrom("msg 424");
    long bytes = 0;
    int refused = 0;
    // sscanf returns 2 only if both numbers were there, so the checks below do not run on the
    // zeros.
    ASSERT_EQ(2, std::sscanf(tail.c_str(), "msg 424 0\nripped %ld bytes, %d blocks refused", &bytes, &refused)) << tail;
    EXPECT_GE(refused, 2);
    // A stopped track ends with 0, a finished one with 55AA.
    EXPECT_THAT(tail, HasSubstr(" blocks refused\nend 420 0\n"));
}

TEST_F(Rip, AFailedTrackLeavesNoFileAndFailsTheRip)
{
    // The engine has no PCM for the second track: it ends it as failed.
    Source(0, 0.3);
    Source(2, 0.3);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    Jobs({1, 2, 3});
    CRipDlg dialog(devices.get());
    // A failed track logs its end too, hence 3. The rip goes on to the third track, yet one
    // failure decides the final status.
    RunRip(dialog, "", "(.wav)", 3);
    EXPECT_EQ("Ripping failed.", status);
    EXPECT_TRUE(Exists(folder + "\\track01.wav"));
    EXPECT_FALSE(Exists(folder + "\\track02.wav"));
    EXPECT_TRUE(DataChunk(folder + "\\track03.wav") == DataChunk(sources[1]));
}

TEST_F(Rip, EscapeWhileRippingStopsAndWaitsForTheEngine)
{
    Source(0, 20.0);
    pcm = "block 4096\nstopdelay 200\n" + pcm.substr(pcm.find('\n') + 1);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    Jobs({1});
    CRipDlg dialog(devices.get());
    QueueAnswers({IDYES});
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(dialog, "", "(.wav)"); });
    script.Wait("ripping", [&] { return engine.CountLogLines("msg 420") == 1; });
    // Escape reaches a dialog as the IDCANCEL command. No exit step follows: the dialog closes by
    // itself once the engine has ended.
    script.Do("escape", [&] { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    script.Run(&dialog);
    // The log holds the end by the time Run returns, so the dialog did not close ahead of the
    // engine.
    EXPECT_THAT(LogFrom("msg 424"), HasSubstr("end 420 0\n"));
    EXPECT_FALSE(Exists(folder + "\\track01.wav"));
    EXPECT_EQ(std::vector<std::string>{"Are you sure?"}, BoxTexts());
}

namespace {

int g_formatRuns = 0;

INT_PTR MonoAt22k(CWnd*, MediaFileInfo* format)
{
    // Counts the calls, so that the test can tell a press that opened nothing.
    ++g_formatRuns;
    EXPECT_STREQ("wav", format->type);
    format->channels = 1;
    format->rate = 22050;
    return IDOK;
}

}  // namespace

TEST_F(Rip, FormatChoosesTheOutputThroughTheFormatDialog)
{
    Source(0, 0.5);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    Jobs({1});
    // KovaTools() is one table shared by the program, so the whole of it is saved and put back
    // after the run.
    KovaToolEntries saved = KovaTools();
    g_formatRuns = 0;
    CRipDlg dialog(devices.get());
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("format", [&] {
        int item = static_cast<int>(::SendMessageA(Item(&dialog, IDC_RIP_FORMAT), CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>("(.wav)")));
        ::SendMessageA(Item(&dialog, IDC_RIP_FORMAT), CB_SETCURSEL, item, 0);
        // Until the format dialog is there, the choice stays as it was.
        KovaTools().RunOutputFormatDialog = nullptr;
        Press(&dialog, IDC_RIP_FORMAT_OPTIONS);
        EXPECT_EQ(2, dialog.m_pFormat->channels);
        EXPECT_EQ(44100, dialog.m_pFormat->rate);
        KovaTools().RunOutputFormatDialog = MonoAt22k;
        Press(&dialog, IDC_RIP_FORMAT_OPTIONS);
        EXPECT_EQ(1, dialog.m_pFormat->channels);
        EXPECT_EQ(22050, dialog.m_pFormat->rate);
        // Begin selects "(.wav)" again; the rate and channels chosen before must survive that.
        Begin(dialog, "", "(.wav)");
    });
    script.Wait("the end", [&] { return engine.CountLogLines("end 420") == 1 && !dialog.m_nRipping; });
    script.Do("exit", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    KovaTools() = saved;
    // Only the second press ran it: the first found no entry.
    EXPECT_EQ(1, g_formatRuns);
    std::string out = audreltest::UnixPath(folder + "\\track01.wav");
    // Read from the file itself, so the conversion and not just the setting is checked.
    EXPECT_EQ("22050", audreltest::SoxInfo("r", out));
    EXPECT_EQ("1", audreltest::SoxInfo("c", out));
}
