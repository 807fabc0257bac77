// The rip dialog against the simulated engine, which sends the PCM of WAV
// files the test makes: WAV output sample-equal to its source, MP3 output
// checked by mpg123 and ffprobe, the names a pattern gives, a stop in the
// second track, PCM after the stop, a failing track, Escape while ripping.
#include "DialogFixture.h"
#include "KovaAppFixture.h"
#include "LocalEngine.h"
#include "RipDlg.h"
#include "RipNames.h"
#include "SoxTool.h"
#include "TempNames.h"
#include "TestEnv.h"
#include "ToolsResource.h"
#include "helpers/PathHelpers.h"
#include "tools/ToolEntries.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <functional>
#include <cstring>

using testing::HasSubstr;

namespace {

std::string WavFile(const std::vector<int16_t>& words)
{
    std::string bytes = WavHeader(static_cast<unsigned>(words.size() / 2));
    bytes.append(reinterpret_cast<const char*>(words.data()), words.size() * 2);
    return bytes;
}

// The bytes of a RIFF file's data chunk.
std::string DataChunk(const std::string& file)
{
    std::string bytes = kova::testing::ReadFile(file);
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = static_cast<unsigned char>(bytes[at + 4]) | static_cast<unsigned char>(bytes[at + 5]) << 8 |
                        static_cast<unsigned char>(bytes[at + 6]) << 16 |
                        static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 7])) << 24;
        if (bytes.compare(at, 4, "data") == 0)
            return bytes.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return std::string();
}

void TheBandsAlbum(CdDevices*, CdDeviceInfo* device)
{
    device->cddbDone = 1;
    std::strcpy(device->cddbTitle, "Live Album");
    std::strcpy(device->cddbArtist, "The Band");
    device->trackTitles[0] = MallocText("First Song");
    device->trackTitles[1] = MallocText("Second");
}

class Rip : public DiscDialogTest {
protected:
    void SetUp() override
    {
        DiscDialogTest::SetUp();
        // A folder of each test's own: the tests of one program share a process.
        folder = kova::testing::ScratchDir() + "rips-" + testing::UnitTest::GetInstance()->current_test_info()->name();
        sources.clear();
        pcm = "block 16384\n";
    }
    // Source n (0-based engine track) of the given seconds.
    void Source(int track, double seconds)
    {
        std::vector<int16_t> words = audreltest::Tones(44100, 2, seconds);
        std::string path = kova::testing::ScratchDir() + "source" + std::to_string(track) + ".wav";
        kova::testing::WriteFile(path, WavFile(words));
        sources.push_back(path);
        pcm += "pcm " + std::to_string(track) + " " + path + "\n";
    }
    void Jobs(std::initializer_list<int> tracks)
    {
        KovaJobs().ClearJobList();
        for (int n : tracks) {
            char source[32];
            std::snprintf(source, sizeof source, "R:\\Track%02d.cda", n);
            KovaJobs().Jobs().Add(new ConvertJob(source));
        }
    }
    // Folder, pattern and format as the user sets them, then "&Begin".
    void Begin(CRipDlg& dialog, const char* pattern, const char* format)
    {
        ::SetWindowTextA(Item(&dialog, IDC_RIP_FOLDER), folder.c_str());
        ::SetWindowTextA(Item(&dialog, IDC_RIP_PATTERN), pattern);
        int item = static_cast<int>(
            ::SendMessageA(Item(&dialog, IDC_RIP_FORMAT), CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(format)));
        ASSERT_GE(item, 0) << format;
        ::SendMessageA(Item(&dialog, IDC_RIP_FORMAT), CB_SETCURSEL, item, 0);
        Press(&dialog, IDOK);
    }
    void RunRip(CRipDlg& dialog, const char* pattern, const char* format, int ends)
    {
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&, pattern, format] { Begin(dialog, pattern, format); });
        script.Wait("the last track's end", [&, ends] { return engine.CountLogLines("end 420") == ends && !dialog.m_nRipping; });
        script.Do("exit", [&] {
            status = Text(&dialog, IDC_DISC_STATUS_TEXT);
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
    }

    // Begin, then "&Stop" (answered Yes) once the second track runs, then
    // "&Exit" after the engine's end of it; checks runs right after the stop.
    void StopInTheSecondTrack(CRipDlg& dialog, std::function<void()> checks)
    {
        QueueAnswers({IDYES});
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(dialog, "", "(.wav)"); });
        script.Wait("the second track", [&] { return engine.CountLogLines("msg 420") == 2; });
        script.Do("stop", [&, checks] {
            Press(&dialog, IDOK);
            checks();
        });
        script.Wait("the engine's end", [&] { return engine.CountLogLines("end 420") == 2; });
        script.Do("exit", [&] { Press(&dialog, IDCANCEL); });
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
        ASSERT_TRUE(PathExists(out)) << out;
        EXPECT_TRUE(DataChunk(out) == DataChunk(sources[n])) << out;
    }
    std::string log = engine.EngineLog();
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
    ASSERT_TRUE(PathExists(first));
    ASSERT_TRUE(PathExists(folder + "\\The Band\\Live Album\\02.Second.mp3"));
    std::string unix = audreltest::UnixPath(first);
    ASSERT_TRUE(audreltest::Shell("mpg123 -q -O decoded.raw '" + unix + "'"));
    std::string raw = kova::testing::ReadFile(kova::testing::ScratchDir() + "decoded.raw");
    std::vector<int16_t> decoded(raw.size() / 2);
    std::memcpy(decoded.data(), raw.data(), decoded.size() * 2);
    // Two seconds, give or take the encoder's delay and padding.
    EXPECT_NEAR(2.0, decoded.size() / 2 / 44100.0, 0.1);
    std::vector<int16_t> words = audreltest::Tones(44100, 2, 2.0);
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

TEST_F(Rip, AStopInTheSecondTrackKeepsTheFirstAndRefusesLatePcm)
{
    Source(0, 0.5);
    Source(1, 20.0);
    pcm = "block 4096\npcmafterstop 2\nstopdelay 200\n" + pcm.substr(pcm.find('\n') + 1);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    Jobs({1, 2});
    CRipDlg dialog(devices.get());
    StopInTheSecondTrack(dialog, [&] {
        EXPECT_EQ(0, dialog.m_nRipping);
        EXPECT_EQ("&Begin", Text(&dialog, IDOK));
        EXPECT_TRUE(Enabled(&dialog, IDCANCEL));
    });
    EXPECT_TRUE(DataChunk(folder + "\\track01.wav") == DataChunk(sources[0]));
    EXPECT_FALSE(PathExists(folder + "\\track02.wav"));
    // The two blocks the engine sent after the stop, and any that were on
    // their way when it came, are refused.
    std::string tail = LogFrom("msg 424");
    long bytes = 0;
    int refused = 0;
    ASSERT_EQ(2, std::sscanf(tail.c_str(), "msg 424 0\nripped %ld bytes, %d blocks refused", &bytes, &refused)) << tail;
    EXPECT_GE(refused, 2);
    EXPECT_THAT(tail, HasSubstr(" blocks refused\nend 420 0\n"));
}

// A track being ripped is written under a working name beside its own,
// noted for the next start: a Kova that ended in the middle of a track leaves
// no part of it under the track's name, as it did, and the next start removes
// what it left. A stop removes the working file and its note.
TEST_F(Rip, ATrackUnderWayIsNoFileOfItsNameYet)
{
    Source(0, 0.3);
    Source(1, 20.0);
    pcm = "block 4096\n" + pcm.substr(pcm.find('\n') + 1);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    Jobs({1, 2});
    QueueAnswers({IDYES});
    CRipDlg dialog(devices.get());
    auto noted = [&] {
        std::vector<std::string> inFolder;
        for (const std::string& path : kova::appfixture::NotedWorkingFiles())
            if (path.rfind(folder + "\\", 0) == 0)
                inFolder.push_back(path.substr(folder.size() + 1));
        return inFolder;
    };
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(dialog, "", "(.wav)"); });
    script.Wait("the second track under way", [&] {
        return engine.CountLogLines("msg 420") == 2 && !KovaTempNamesIn(folder.c_str()).empty() &&
               kova::testing::ReadFile(folder + "\\" + KovaTempNamesIn(folder.c_str())[0]).size() > 4096;
    });
    script.Do("no track02 yet; stop", [&] {
        EXPECT_EQ(folder + "\\track02.wav", Text(&dialog, IDC_DISC_STATUS_TEXT));
        EXPECT_FALSE(PathExists(folder + "\\track02.wav"));
        EXPECT_EQ(KovaTempNamesIn(folder.c_str()), noted());
        Press(&dialog, IDOK);
    });
    script.Wait("the engine's end", [&] { return engine.CountLogLines("end 420") == 2; });
    script.Do("exit", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    EXPECT_TRUE(DataChunk(folder + "\\track01.wav") == DataChunk(sources[0]));
    EXPECT_FALSE(PathExists(folder + "\\track02.wav"));
    EXPECT_EQ(std::vector<std::string>{}, KovaTempNamesIn(folder.c_str()));
    EXPECT_EQ(std::vector<std::string>{}, noted());
}

namespace {

// What a first disc without CDDB data left in the folder.
void FirstDisc(const std::string& folder)
{
    ::CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* name : {"track01.wav", "track02.wav", "track03.wav"})
        kova::testing::WriteFile(folder + "\\" + name, std::string("first disc's ") + name);
}

void ExpectFirstDiscKept(const std::string& folder)
{
    for (const char* name : {"track01.wav", "track02.wav", "track03.wav"})
        EXPECT_EQ(std::string("first disc's ") + name, kova::testing::ReadFile(folder + "\\" + name)) << name;
}

}  // namespace

// Into an empty folder, and into the folder of a first disc without CDDB data
// (a second disc's tracks then get names of their own): a failed track
// deletes only its own file.
TEST_F(Rip, AFailedTrackLeavesNoFileAndFailsTheRip)
{
    // The engine has no PCM for the second track: it ends it as failed.
    Source(0, 0.3);
    Source(2, 0.3);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    const std::string base = folder;
    for (bool firstDisc : {false, true}) {
        SCOPED_TRACE(firstDisc ? "a first disc's files there" : "an empty folder");
        script = ModalScript();
        folder = base + (firstDisc ? "-second" : "");
        if (firstDisc)
            FirstDisc(folder);
        Jobs({1, 2, 3});
        CRipDlg dialog(devices.get());
        RunRip(dialog, "", "(.wav)", firstDisc ? 6 : 3);
        EXPECT_EQ("Ripping failed.", status);
        const char* const names[] = {"\\track01", "\\track02", "\\track03"};
        const char* const numbers[] = {" 01", " 02", " 03"};
        auto output = [&](int n) { return folder + names[n] + (firstDisc ? numbers[n] : "") + ".wav"; };
        EXPECT_TRUE(DataChunk(output(0)) == DataChunk(sources[0]));
        EXPECT_FALSE(PathExists(output(1)));
        EXPECT_TRUE(DataChunk(output(2)) == DataChunk(sources[1]));
        if (firstDisc)
            ExpectFirstDiscKept(folder);
    }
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
    script.Do("escape", [&] { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    script.Run(&dialog);
    EXPECT_THAT(LogFrom("msg 424"), HasSubstr("end 420 0\n"));
    EXPECT_FALSE(PathExists(folder + "\\track01.wav"));
    EXPECT_EQ(std::vector<std::string>{"Are you sure?"}, BoxTexts());
}

namespace {

int g_formatRuns = 0;

INT_PTR MonoAt22k(CWnd*, MediaFileInfo* format)
{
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
        Begin(dialog, "", "(.wav)");
    });
    script.Wait("the end", [&] { return engine.CountLogLines("end 420") == 1 && !dialog.m_nRipping; });
    script.Do("exit", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    KovaTools() = saved;
    EXPECT_EQ(1, g_formatRuns);
    std::string out = audreltest::UnixPath(folder + "\\track01.wav");
    EXPECT_EQ("22050", audreltest::SoxInfo("r", out));
    EXPECT_EQ("1", audreltest::SoxInfo("c", out));
}

// A stop deletes the track this rip made, never the file of that name it
// found there.
TEST_F(Rip, ASecondDiscKeepsTheFirstDiscsFilesThroughAStop)
{
    FirstDisc(folder);
    // A file that a third disc's track would take after the first disc's.
    kova::testing::WriteFile(folder + "\\track01 01.wav", "second disc's track01");
    Source(0, 0.5);
    Source(1, 20.0);
    pcm = "block 4096\nstopdelay 200\n" + pcm.substr(pcm.find('\n') + 1);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    Jobs({1, 2});
    CRipDlg dialog(devices.get());
    StopInTheSecondTrack(dialog, [] {});
    ExpectFirstDiscKept(folder);
    EXPECT_EQ("second disc's track01", kova::testing::ReadFile(folder + "\\track01 01.wav"));
    EXPECT_TRUE(DataChunk(folder + "\\track01 01 (2).wav") == DataChunk(sources[0]));
    EXPECT_FALSE(PathExists(folder + "\\track02 02.wav"));
}

namespace {

// Titles that name devices, and one too long for the path limit.
void DevicesAndALongTitle(CdDevices*, CdDeviceInfo* device)
{
    device->cddbDone = 1;
    std::strcpy(device->cddbTitle, "Album");
    std::strcpy(device->cddbArtist, "Artist");
    device->trackTitles[0] = MallocText("nul");
    device->trackTitles[1] = MallocText("Com1.Live");
    device->trackTitles[2] = MallocText(std::string(240, 't').c_str());
}

}  // namespace

TEST_F(Rip, DeviceNamesAndLongTitlesBecomeFilesOfTheirOwn)
{
    Source(0, 0.3);
    Source(1, 0.2);
    Source(2, 0.2);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    PutTracks({1, 2, 3});
    devices->SetLookUp(DevicesAndALongTitle);
    Jobs({1, 2, 3});
    CRipDlg dialog(devices.get());
    RunRip(dialog, "<artist>\\<title>", "(.wav)", 3);
    EXPECT_EQ("Ripping finished.", status);
    const std::string album = folder + "\\Artist\\";
    EXPECT_TRUE(DataChunk(album + "nul_.wav") == DataChunk(sources[0]));
    EXPECT_TRUE(DataChunk(album + "Com1_.Live.wav") == DataChunk(sources[1]));
    // The long title is cut so that the whole path fits, and the user is told.
    std::string cut = album + std::string(kMaxPathText - album.size() - 4, 't') + ".wav";
    EXPECT_TRUE(DataChunk(cut) == DataChunk(sources[2]));
    EXPECT_EQ(std::vector<std::string>{"These names were shortened to fit the path limit:\n" + cut}, BoxTexts());
}

namespace {

void ConwayTwitty(CdDevices*, CdDeviceInfo* device)
{
    device->cddbDone = 1;
    std::strcpy(device->cddbTitle, "Greatest Hits");
    std::strcpy(device->cddbArtist, "Conway Twitty");
    device->trackTitles[0] = MallocText("Hello Darlin'");
}

}  // namespace

// Under a folder of 241 characters the name has 13 left: cut level by level it
// reaches "Con", a device stem, and goes on below it (the rip thread spun for
// ever there). A pattern of more levels than the room can hold fails the rip
// and says which name did not fit; nothing is made and the engine rips nothing.
TEST_F(Rip, NamesCutToTheFolderRoomEndAndSayWhenTheyCannotFit)
{
    Source(0, 0.3);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    PutTracks({1});
    devices->SetLookUp(ConwayTwitty);
    std::string deep = folder + "-";
    deep += std::string(241 - deep.size(), 'd');
    ASSERT_EQ(241u, deep.size());
    folder = deep;
    struct Case {
        const char* pattern;
        const char* status;
        std::string box;
    } cases[] = {
        {"<artist>\\<album>\\<title>", "Ripping finished.",
         "These names were shortened to fit the path limit:\n" + deep + "\\Co\\Grea\\Hell.wav"},
        {"<artist>\\a\\b\\c\\d\\e\\f\\<title>", "Ripping failed.",
         deep + "\\Conway Twitty\\a\\b\\c\\d\\e\\f\\Hello Darlin'.wav:The name cannot be shortened to fit the path limit!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        ClearBoxes();
        script = ModalScript();
        Jobs({1});
        CRipDlg dialog(devices.get());
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(dialog, c.pattern, "(.wav)"); });
        // The rip's end, and what it says once it is over.
        script.Wait("the end", [&] {
            return engine.CountLogLines("end 420") == 1 && !dialog.m_nRipping && !BoxTexts().empty();
        });
        script.Do("exit", [&] {
            status = Text(&dialog, IDC_DISC_STATUS_TEXT);
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(std::vector<std::string>{c.box}, BoxTexts());
    }
    EXPECT_TRUE(DataChunk(deep + "\\Co\\Grea\\Hell.wav") == DataChunk(sources[0]));
    EXPECT_FALSE(PathExists(deep + "\\Conway Twitty"));
    // The engine ripped the first case's track only.
    EXPECT_EQ(1, engine.CountLogLines("msg 420"));
}

TEST_F(Rip, AnEmptyRelativeTooLongOrUnusableFolderIsRefusedBeforeAnythingStarts)
{
    Source(0, 0.3);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm);
    Jobs({1});
    const std::string deep = "C:\\" + std::string(250, 'd');
    struct Case {
        std::string folder;
        std::string box;
    } cases[] = {
        {"", "Please select a folder"},
        {"  ", "Please select a folder"},
        {"music", "music:This is not a full folder path!"},
        {"C:music", "C:music:This is not a full folder path!"},
        {"\\music", "\\music:This is not a full folder path!"},
        {deep, deep + ":This folder's path is too long!"},
        // A colon inside the path would make a folder of that name.
        {"C:\\rips\\scratZ:\\music", "C:\\rips\\scratZ:\\music:This name cannot be a file or folder here: scratZ:"},
        {"C:\\rips\\con", "C:\\rips\\con:This name cannot be a file or folder here: con"},
    };
    CRipDlg dialog(devices.get());
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin with each folder", [&] {
        for (const Case& c : cases) {
            ClearBoxes();
            folder = c.folder;
            Begin(dialog, "", "(.wav)");
            EXPECT_EQ(std::vector<std::string>{c.box}, BoxTexts()) << c.folder;
            EXPECT_EQ("&Begin", Text(&dialog, IDOK)) << c.folder;
            EXPECT_TRUE(Enabled(&dialog, IDCANCEL)) << c.folder;
        }
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ(0, engine.CountLogLines("msg 420"));
    EXPECT_FALSE(PathExists("track01.wav"));
    EXPECT_FALSE(PathExists("music"));
}

// Stop, then Begin again: the stopped track's end (0x423) may still be on its
// way. Until it has come nothing new starts, so it cannot end the new track;
// an engine that keeps it back past the bound is said to the user and ended,
// and the next Begin rips on a fresh engine.
TEST_F(Rip, AStoppedTracksEndNeverEndsTheNextRip)
{
    struct Case {
        const char* name;
        const char* engine;  // how the stopped track ends
        bool restarted;
    } cases[] = {
        {"the end comes late", "stopdelay 400\n", false},
        {"the end is held until the next rip", "stoplate\n", true},
    };
    ShortBounds();
    Source(0, 20.0);
    Source(1, 0.4);
    const std::string longTrack = "block 4096\npcm 0 " + sources[0] + "\n";
    const std::string shortTrack = "block 4096\npcm 0 " + sources[1] + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBoxes();
        QueueAnswers({IDYES});
        ::DeleteFileA((folder + "\\track01.wav").c_str());
        ::DeleteFileA((engine.Folder() + "\\tarvex.log").c_str());
        Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + c.engine + longTrack);
        Jobs({1});
        CRipDlg dialog(devices.get());
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(dialog, "", "(.wav)"); });
        script.Wait("ripping", [&] { return engine.CountLogLines("msg 420") == 1 && dialog.m_nRipping; });
        script.Do("stop, and Begin at once", [&] {
            Press(&dialog, IDOK);
            EXPECT_EQ("&Begin", Text(&dialog, IDOK));
            EXPECT_FALSE(Enabled(&dialog, IDOK));
            Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + c.engine + shortTrack);
            Press(&dialog, IDOK);
            EXPECT_EQ(0, dialog.m_nRipping);
        });
        script.Wait("Begin again", [&] { return Enabled(&dialog, IDOK); });
        script.Do("begin", [&] { Press(&dialog, IDOK); });
        script.Wait("the rip's end", [&] { return engine.CountLogLines("end 420 55AA") == 1 && !dialog.m_nRipping; });
        script.Do("exit", [&] {
            status = Text(&dialog, IDC_DISC_STATUS_TEXT);
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ("Ripping finished.", status);
        EXPECT_TRUE(DataChunk(folder + "\\track01.wav") == DataChunk(sources[1]));
        std::vector<std::string> boxes{"Are you sure?"};
        if (c.restarted)
            boxes.push_back("The CD/DVD engine has not ended the stopped operation. It will be started again.");
        EXPECT_EQ(boxes, BoxTexts());
        // An engine that kept the end back was ended, and a fresh one ripped.
        EXPECT_EQ(c.restarted ? 1 : 0, engine.CountLogLines("start "));
        EXPECT_EQ(c.restarted ? 1 : 0, engine.CountLogLines("destroy"));
    }
}

// An engine that answered the ping and then stops answering: every message
// of a rip's start is bounded, and the one that is not answered fails the rip
// with a message. Nothing hangs, and the track's new file goes.
TEST_F(Rip, AnEngineThatStopsAnsweringFailsTheStartWithAMessage)
{
    const char* const silentAt[] = {"4A", "422", "421"};
    ShortBounds(1000);
    Source(0, 0.3);
    for (const char* message : silentAt) {
        SCOPED_TRACE(message);
        ClearBoxes();
        // (A rip that went on anyway would be stopped by the Exit.)
        QueueAnswers({}, IDYES);
        // Frozen far longer than the bounds it meets add up to, so a slow
        // machine's bounded start still ends well before the engine would.
        Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + pcm + "freeze " + message + " 40000\n");
        ::DeleteFileA((engine.Folder() + "\\tarvex.log").c_str());
        // A fresh engine for each: the one that froze is forgotten.
        ASSERT_TRUE(devices->EnsureCdEngine());
        Jobs({1});
        CRipDlg dialog(devices.get());
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] {
            Begin(dialog, "", "(.wav)");
            // Bounded: had Kova waited until the engine answered again, the
            // rip would have gone on (420 and the track, below) instead of failing.
            EXPECT_GE(engine.CountLogLines("frozen"), 1);
            EXPECT_EQ("Ripping failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
            EXPECT_EQ("&Begin", Text(&dialog, IDOK));
            EXPECT_TRUE(Enabled(&dialog, IDOK));
            EXPECT_TRUE(Enabled(&dialog, IDCANCEL));
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ(std::vector<std::string>{"The CD/DVD engine does not answer!"}, BoxTexts());
        EXPECT_FALSE(PathExists(folder + "\\track01.wav"));
        EXPECT_EQ(0, engine.CountLogLines("msg 420"));
    }
}
