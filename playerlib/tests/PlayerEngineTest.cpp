// The engine facade: media information of generated MP3 and WAV files and of
// hand-made CD track files, tags, the genre table and tar.gz archives.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CdTrackInfo.h"
#include "PlayerEngine.h"
#include "TestEnv.h"
#include "audrel.h"

namespace {

using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

// The build macro may give the folder with forward slashes, so the whole path is turned to
// backslashes.
std::string FixturePath(const char* name)
{
    std::string path = std::string(KOVA_FACADE_FIXTURES) + "\\" + name;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// A missing fixture marks the test as failed but does not stop it, as the fatal macros cannot be
// used in a function that returns a value. The test then goes on with an empty string.
std::string Fixture(const char* name)
{
    std::string bytes = ReadFile(FixturePath(name));
    EXPECT_FALSE(bytes.empty()) << "fixture " << name << " is missing (sox and lame make it at configure time)";
    return bytes;
}

// A file in the scratch folder with the bytes given.
std::string Scratch(const char* name, const std::string& bytes)
{
    // Joined without a separator, so ScratchDir has to end in one.
    std::string path = ScratchDir() + name;
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
}

// A std::string must not be built from a null pointer, so null reads as empty here. Tests that
// care about the difference compare with nullptr directly.
std::string Text(const char* text)
{
    return text ? text : "";
}

// A 44-byte CD track file whose length bytes (40 to 42) are frame, second, minute.
std::string CdTrackFile(unsigned char frame, unsigned char second, unsigned char minute)
{
    // All other bytes stay zero, including the RIFF size in bytes 4 to 7, so the length cannot
    // come from there.
    std::string bytes(44, '\0');
    std::memcpy(&bytes[0], "RIFF", 4);
    std::memcpy(&bytes[8], "CDDAfmt ", 8);
    bytes[40] = static_cast<char>(frame);
    bytes[41] = static_cast<char>(second);
    bytes[42] = static_cast<char>(minute);
    return bytes;
}

class Facade : public ::testing::Test {
protected:
    // The hook outlives the engine object, so it is removed after each test, also when an ASSERT
    // ended the test early.
    void TearDown() override { SetCdTrackInfoHook(nullptr); }
    PlayerEngine engine;
};

// --- MPEG audio -------------------------------------------------------------------

TEST_F(Facade, MpegFilesReportFormatLengthAndFirstFrameFlags)
{
    // The flags row is the reverse of the plain one in all four flag columns, so a flag that is
    // swapped or fixed to one value fails in one of the two.
    struct Case {
        const char* name;
        int channels, rate, seconds, crc, original, emphasis, copyright;
    } cases[] = {
        {"plain.mp3", 2, 44100, 3, 0, 1, 0, 0},
        {"flags.mp3", 2, 44100, 3, 1, 0, 1, 1},  // lame -p -c -o -e 5
        {"mono22.mp3", 1, 22050, 3, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = Fixture(c.name);
        std::string path = Scratch(c.name, bytes);
        MediaFileInfo info;
        ASSERT_EQ(engine.GetMediaFileInfo(path.c_str(), &info), 0);
        EXPECT_STREQ(info.type, "mp3");
        EXPECT_EQ(Text(info.path), path);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.bits, 16);
        EXPECT_EQ(info.rate, c.rate);
        EXPECT_EQ(info.fileSize, static_cast<int>(bytes.size()));
        // The length may be off by a second, since the encoder pads the sound to whole frames.
        EXPECT_NEAR(info.duration, c.seconds, 1);
        // -1 means that no quality byte was found.
        EXPECT_EQ(info.quality, -1);
        // The first frame's flags are reported in the first tag record, next to the title and the
        // artist, not in the file record itself.
        EXPECT_EQ(info.id3v1->crc, c.crc);
        EXPECT_EQ(info.id3v1->original, c.original);
        EXPECT_EQ(info.id3v1->emphasis, c.emphasis);
        EXPECT_EQ(info.id3v1->copyrightBit, c.copyright);
        // The test does not set this flag; the call is expected to leave it at 1 in each case.
        EXPECT_EQ(info.id3v1->tagFlag, 1);
    }
}

TEST_F(Facade, TheQualityByteCountsOnlyFromOneToNine)
{
    const std::string mp3 = Fixture("plain.mp3");
    // 3 + 125 bytes make the 128 of an ID3v1 tag.
    const std::string tag = "TAG" + std::string(125, 'x');
    // The byte looked at is the one just before a closing 128-byte tag, or else the file's last
    // byte. In the first case that is the 129th byte from the end. The mark counts in lower case
    // too, and a value outside 1 to 9, such as 0 or 10, is reported as -1.
    struct Case {
        const char* name;
        std::string tail;
        int quality;
    } cases[] = {
        {"before-tag.mp3", std::string(1, '\x05') + tag, 5},
        {"before-lower-tag.mp3", std::string(1, '\x09') + "tag" + std::string(125, '\0'), 9},
        {"last-byte.mp3", std::string(1, '\x05'), 5},
        {"zero.mp3", std::string(1, '\0'), -1},
        {"ten.mp3", std::string(1, '\x0a'), -1},
        {"zero-before-tag.mp3", std::string(1, '\0') + tag, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Scratch(c.name, mp3 + c.tail);
        MediaFileInfo info;
        ASSERT_EQ(engine.GetMediaFileInfo(path.c_str(), &info), 0);
        EXPECT_EQ(info.quality, c.quality);
    }
}

TEST_F(Facade, TheId3v1TagOfAnMp3FillsTheFirstTagRecord)
{
    std::string path = Scratch("tagged.mp3", Fixture("tagged.mp3"));
    MediaFileInfo info;
    ASSERT_EQ(engine.GetMediaFileInfo(path.c_str(), &info), 0);
    // A reference into info, which must stay alive for the checks below.
    const ID3Info& tag = *info.id3v1;
    EXPECT_EQ(Text(tag.title), "Title");
    EXPECT_EQ(Text(tag.artist), "Artist");
    EXPECT_EQ(Text(tag.album), "Album");
    EXPECT_EQ(Text(tag.comment), "Remark");
    // The tag stores the genre as a number, and the record is to hold its name from the genre
    // table, where Rock is entry 17.
    EXPECT_EQ(Text(tag.genre), "Rock");
    EXPECT_EQ(tag.year, 1999);
    EXPECT_EQ(tag.track, 7);
    EXPECT_NEAR(info.duration, 3, 1);
}

TEST_F(Facade, ReadId3InfoReadsOnlyWhenAskedAndReplacesEveryText)
{
    std::string path = Scratch("tagged.mp3", Fixture("tagged.mp3"));
    ID3Info asked;
    // On the way in, this flag is the request to read the tag.
    asked.tagFlag = 1;
    EXPECT_EQ(engine.ReadId3Info(path.c_str(), &asked), 0);
    EXPECT_EQ(Text(asked.title), "Title");
    EXPECT_EQ(asked.year, 1999);

    // Without the flag the record ends up empty: the old texts do not survive.
    ID3Info notAsked;
    notAsked.SetTitle("old title");
    notAsked.year = 1980;
    // This returns 0 as well, so the result does not tell whether a tag was read.
    EXPECT_EQ(engine.ReadId3Info(path.c_str(), &notAsked), 0);
    EXPECT_EQ(notAsked.title, nullptr);
    EXPECT_EQ(notAsked.comment, nullptr);
    EXPECT_EQ(notAsked.year, 0);
}

TEST_F(Facade, FilesThatAreNoReadableMpegAudioReportFailure)
{
    // The .mpga row holds a good MP3 stream, so it is the name alone that makes it fail. The other
    // rows have names that are accepted but contents without any MPEG audio.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.mp3", std::string(5000, 'a')},
        {"empty.mp3", std::string()},
        {"stream.mpga", Fixture("plain.mp3")},  // "mp" without a digit
        {"junk.mpg", std::string(5000, 'b')},   // the conversion class fails it: not success
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Scratch(c.name, c.bytes);
        MediaFileInfo info;
        EXPECT_EQ(engine.GetMediaFileInfo(path.c_str(), &info), -1);
    }
    MediaFileInfo info;
    // A missing file, an empty path and a null path all give the same -1 as unreadable contents.
    EXPECT_EQ(engine.GetMediaFileInfo((ScratchDir() + "missing.mp3").c_str(), &info), -1);
    EXPECT_EQ(engine.GetMediaFileInfo("", &info), -1);
    EXPECT_EQ(engine.GetMediaFileInfo(nullptr, &info), -1);
}

// --- other types --------------------------------------------------------------------

TEST_F(Facade, WavFilesGetWhatTheConversionClassFinds)
{
    std::string path = Scratch("tone.wav", Fixture("tone.wav"));
    MediaFileInfo info;
    ASSERT_EQ(engine.GetMediaFileInfo(path.c_str(), &info), 0);
    EXPECT_STREQ(info.type, "wav");
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.rate, 44100);
    // An exact match, unlike for MP3: the length of a WAV file follows from its data size.
    EXPECT_EQ(info.duration, 3);
    EXPECT_EQ(info.quality, -1);

    MediaFileInfo missing;
    EXPECT_EQ(engine.GetMediaFileInfo((ScratchDir() + "missing.wav").c_str(), &missing), -1);
}

// The first four fields record what the look-up was called with; the rest is what it answers. The
// texts are not copied, so they must outlive the call; the tests use literals.
struct HookCall {
    int calls = 0;
    int track = 0;
    size_t size = 0;
    std::string path;
    const char* title = "";
    const char* artist = "";
    const char* album = "";
    int result = 0;
} g_hook;

// Fills in the texts even when the result is a failure, so the test can show that the caller goes
// by the result and not by the buffers. size is the room in each of the three buffers, and
// snprintf cuts a longer text and ends it with a zero.
int FakeCdTrackInfo(char* title, const char* path, int track, char* artist, char* album, size_t size)
{
    ++g_hook.calls;
    g_hook.track = track;
    g_hook.size = size;
    g_hook.path = path ? path : "";
    snprintf(title, size, "%s", g_hook.title);
    snprintf(artist, size, "%s", g_hook.artist);
    snprintf(album, size, "%s", g_hook.album);
    return g_hook.result;
}

TEST_F(Facade, CdTrackFilesGiveTheirLengthFromBytes40To42)
{
    // Whole seconds count and frames are dropped: 4 minutes 30 seconds and 10 frames are 270
    // seconds, and 74 frames alone are 0. The size is seconds * 176400, the bytes of one second of
    // 16-bit stereo at 44100 Hz. For 15555 seconds that is 2743902000, above INT_MAX. The file cut
    // to 41 bytes still has its frame byte but no second or minute.
    struct Case {
        const char* name;
        std::string bytes;
        int result, seconds, size;
    } cases[] = {
        {"Track01.cda", CdTrackFile(10, 30, 4), 0, 270, 270 * 176400},
        {"Track02.CDA", CdTrackFile(74, 0, 0), 0, 0, 0},
        // 255 minutes do not fit 32 bits as bytes: the largest size instead.
        {"Track03.cda", CdTrackFile(0, 255, 255), 0, 255 * 60 + 255, INT_MAX},
        {"short.cda", CdTrackFile(10, 30, 4).substr(0, 41), -1, 0, 0},
        {"tiny.cda", std::string(30, 'x'), -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Scratch(c.name, c.bytes);
        MediaFileInfo info;
        ASSERT_EQ(engine.GetMediaFileInfo(path.c_str(), &info), c.result);
        // The length and the size are compared only after success; on failure just the result
        // counts.
        if (c.result == 0) {
            EXPECT_EQ(info.duration, c.seconds);
            EXPECT_EQ(info.fileSize, c.size);
        }
    }
    MediaFileInfo info;
    EXPECT_EQ(engine.GetMediaFileInfo((ScratchDir() + "Track09.cda").c_str(), &info), -1);
}

TEST_F(Facade, CdTrackTitlesComeFromTheInstalledLookUp)
{
    // 2 minutes and 1 second, the 121 seconds expected below.
    std::string path = Scratch("Track05.cda", CdTrackFile(0, 1, 2));
    // The title decides: without one, or with a failed look-up, all three old texts stay. With a
    // title, an empty artist or album leaves the old one in place.
    struct Case {
        const char* what;
        const char* title;
        const char* artist;
        const char* album;
        int result;
        const char* wantTitle;
        const char* wantArtist;
        const char* wantAlbum;
    } cases[] = {
        {"all three", "Song", "Band", "Disc", 0, "Song", "Band", "Disc"},
        {"title only", "Song", "", "", 0, "Song", "old artist", "old album"},
        {"no title", "", "Band", "Disc", 0, "old title", "old artist", "old album"},
        {"look-up failed", "Song", "Band", "Disc", -1, "old title", "old artist", "old album"},
    };
    SetCdTrackInfoHook(FakeCdTrackInfo);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with fresh counters, so one call means one call for this file.
        g_hook = HookCall();
        g_hook.title = c.title;
        g_hook.artist = c.artist;
        g_hook.album = c.album;
        g_hook.result = c.result;
        MediaFileInfo info;
        info.id3v1->SetTitle("old title");
        info.id3v1->SetArtist("old artist");
        info.id3v1->SetAlbum("old album");
        // A failed look-up does not fail the file: the length was read, so the result is still 0.
        ASSERT_EQ(engine.GetMediaFileInfo(path.c_str(), &info), 0);
        EXPECT_EQ(info.duration, 121);
        EXPECT_EQ(g_hook.calls, 1);
        // The look-up gets -1 in place of a track number, so it has to work from the path.
        EXPECT_EQ(g_hook.track, -1);
        EXPECT_EQ(g_hook.size, 260u);
        EXPECT_EQ(g_hook.path, path);
        EXPECT_EQ(Text(info.id3v1->title), c.wantTitle);
        EXPECT_EQ(Text(info.id3v1->artist), c.wantArtist);
        EXPECT_EQ(Text(info.id3v1->album), c.wantAlbum);
    }
}

// --- genres ---------------------------------------------------------------------------

TEST_F(Facade, TheGenreTableHolds148NamesAndANullEnd)
{
    const char* const* names = PlayerEngine::GetGenreNames();
    // The count leaves out the closing null: the names are entries 0 to 147 and entry 148 is the
    // null.
    EXPECT_EQ(PlayerEngine::GetGenreCount(), 148);
    EXPECT_STREQ(names[0], "Blues");
    EXPECT_STREQ(names[17], "Rock");
    // Entries 79 and 80 lie on either side of the border between the 80 genres of the first ID3v1
    // list and the later additions, so a missing or doubled name at the seam would show.
    EXPECT_STREQ(names[79], "Hard Rock");
    EXPECT_STREQ(names[80], "Folk");
    EXPECT_STREQ(names[147], "Synthpop");
    EXPECT_EQ(names[148], nullptr);
    for (int i = 0; i < 148; ++i)
        EXPECT_TRUE(names[i] && *names[i]) << i;
}

// --- archives -------------------------------------------------------------------------

TEST_F(Facade, ListedFilesGoIntoATgzArchiveAndComeBackOut)
{
    std::string one = Scratch("one.txt", "first file\n");
    // 1000 is not a multiple of the 512-byte tar block, so the padding of the last block must not
    // come back with the file.
    std::string two = Scratch("two.bin", std::string(1000, '\x7f'));
    EXPECT_EQ(engine.AddArchiveFile(one.c_str()), 0);
    EXPECT_EQ(engine.AddArchiveFile(two.c_str()), 0);
    std::string archive = ScratchDir() + "both.tar.gz";
    ASSERT_TRUE(engine.WriteTgzArchive(archive.c_str()));

    std::string folder = ScratchDir() + "out";
    // The target folder is made before extraction. The result is not checked, as a folder that is
    // already there serves as well.
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(engine.ExtractArchive(archive.c_str(), folder.c_str()));
    // The files come back under their bare names, without the folder they were added from.
    EXPECT_EQ(ReadFile(folder + "\\one.txt"), "first file\n");
    EXPECT_EQ(ReadFile(folder + "\\two.bin"), std::string(1000, '\x7f'));

    // The list is kept until it is cleared.
    EXPECT_EQ(engine.ArchiveFiles().size(), 2u);
    EXPECT_EQ(engine.ClearArchiveFiles(), 0);
    EXPECT_TRUE(engine.ArchiveFiles().empty());
}

TEST_F(Facade, ArchiveFailuresAreReportedAsFailures)
{
    // Adding a name does not need the file to exist; the failure shows when the archive is
    // written.
    engine.AddArchiveFile((ScratchDir() + "not-there.txt").c_str());
    std::string archive = ScratchDir() + "broken.tar.gz";
    EXPECT_FALSE(engine.WriteTgzArchive(archive.c_str()));
    // A failed write must not leave an unfinished archive behind.
    EXPECT_EQ(GetFileAttributesA(archive.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(engine.WriteTgzArchive(""));
    // A null name is refused with 2, where an accepted one gives 0.
    EXPECT_EQ(engine.AddArchiveFile(nullptr), 2);

    std::string folder = ScratchDir() + "target";
    CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_FALSE(engine.ExtractArchive((ScratchDir() + "missing.tar.gz").c_str(), folder.c_str()));
    // These bytes do not start with a gzip header, so the archive exists but cannot be unpacked.
    std::string junk = Scratch("junk.tar.gz", std::string(3000, 'j'));
    EXPECT_FALSE(engine.ExtractArchive(junk.c_str(), folder.c_str()));
    EXPECT_FALSE(engine.ExtractArchive(junk.c_str(), ""));
}

}  // namespace
