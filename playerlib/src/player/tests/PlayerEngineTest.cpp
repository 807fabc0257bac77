// The engine facade: media information of generated MP3 and WAV files and of
// hand-made CD track files, tags, the genre table, tar.gz archives, the
// playlist calls on list-holding players, the players' state and the quit
// sequence.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CdTrackInfo.h"
#include "EngineContext.h"
#include "NotifyTarget.h"
#include "PlayListManager.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "Pump.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TestEnv.h"
#include "Thread.h"
#include "WaveDisplay.h"
#include "audrel.h"

// The engine must never free the application's visualiser: every delete of the
// process is watched for the one block a test names.
namespace {
// Read by operator delete on whatever thread is deleting, hence atomic. Null means that no block
// is watched.
std::atomic<void*> g_watchedBlock{nullptr};
// Once set it stays set, so a test has to clear it before it names a block, or the result of an
// earlier round would count again.
std::atomic<bool> g_watchedBlockFreed{false};
}  // namespace

// Replaces the allocator of the whole program, and has to be changed together with operator
// delete: a block from HeapAlloc on the process heap may only go back through HeapFree on the same
// heap. The default array form of new ends here too.
void* operator new(size_t size)
{
    // A request for 0 bytes must still give a usable pointer of its own, so it takes one byte.
    void* block = HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// The watch compares addresses only, so it catches a delete of the block through whatever pointer
// type or thread it comes, as long as the pointer is the block's own start.
void operator delete(void* block) noexcept
{
    // This has to come before the comparison: with no block watched g_watchedBlock is null too,
    // and a harmless delete of null would set the flag.
    if (!block)
        return;
    // Compared while the block is still allocated. After HeapFree another thread could be given
    // the same address, and the match would say nothing about the watched object.
    if (block == g_watchedBlock.load())
        g_watchedBlockFreed = true;
    HeapFree(GetProcessHeap(), 0, block);
}

// Compilers may call this sized form when they know the type's size. It forwards, so that such
// deletes pass the watch as well.
void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}

namespace {

using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

// The folder comes from the build as a macro and may be written with forward slashes, so "C:/x/y"
// with the name "a.mp3" becomes "C:\x\y\a.mp3".
std::string FixturePath(const char* name)
{
    std::string path = std::string(KOVA_FACADE_FIXTURES) + "\\" + name;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string Fixture(const char* name)
{
    // An empty result counts as a missing fixture. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value; the test goes on with the empty
    // string and fails further down as well.
    std::string bytes = ReadFile(FixturePath(name));
    EXPECT_FALSE(bytes.empty()) << "fixture " << name << " is missing (sox and lame make it at configure time)";
    return bytes;
}

// A file in the scratch folder with the bytes given.
std::string Scratch(const char* name, const std::string& bytes)
{
    // The name is appended with no separator, so ScratchDir() has to end in one. The full path is
    // returned because some tests compare it with the path that the engine reports.
    std::string path = ScratchDir() + name;
    EXPECT_TRUE(WriteFile(path, bytes));
    return path;
}

// Turns a null text into an empty one, since building a std::string from null is undefined, and
// makes the EXPECT_EQ checks compare characters instead of pointers.
std::string Text(const char* text)
{
    return text ? text : "";
}

// A 44-byte CD track file whose length bytes (40 to 42) are frame, second, minute.
std::string CdTrackFile(unsigned char frame, unsigned char second, unsigned char minute)
{
    // Whatever is not set below stays zero, among it the RIFF size at bytes 4 to 7. 44 bytes are
    // just enough to hold the length bytes, and the tests cut this string to get files that are
    // too short.
    std::string bytes(44, '\0');
    std::memcpy(&bytes[0], "RIFF", 4);
    std::memcpy(&bytes[8], "CDDAfmt ", 8);
    bytes[40] = static_cast<char>(frame);
    bytes[41] = static_cast<char>(second);
    bytes[42] = static_cast<char>(minute);
    return bytes;
}

// gtest builds a new fixture for each test, so no test sees another's players or archive list. The
// engine is destroyed after the test body's locals, which means that a player held there in a
// unique_ptr goes before the engine that created it.
class Facade : public ::testing::Test {
protected:
    // The hook is set through a free function and not on the engine, so it would outlast the test.
    // TearDown also runs when an ASSERT has left the test body early.
    void TearDown() override { SetCdTrackInfoHook(nullptr); }
    PlayerEngine engine;
};

// --- MPEG audio -------------------------------------------------------------------

TEST_F(Facade, MpegFilesReportFormatLengthAndFirstFrameFlags)
{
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
        // A new record for each file, so that a field the engine did not fill cannot pass with the
        // value of the file before.
        MediaFileInfo info;
        ASSERT_EQ(engine.GetMediaFileInfo(path.c_str(), &info), 0);
        EXPECT_STREQ(info.type, "mp3");
        EXPECT_EQ(Text(info.path), path);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.bits, 16);
        EXPECT_EQ(info.rate, c.rate);
        EXPECT_EQ(info.fileSize, static_cast<int>(bytes.size()));
        // MP3 audio comes in whole frames and the encoder pads it, so the length need not be
        // exactly that of the source; one second either way is accepted.
        EXPECT_NEAR(info.duration, c.seconds, 1);
        EXPECT_EQ(info.quality, -1);
        EXPECT_EQ(info.id3v1->crc, c.crc);
        EXPECT_EQ(info.id3v1->original, c.original);
        EXPECT_EQ(info.id3v1->emphasis, c.emphasis);
        EXPECT_EQ(info.id3v1->copyrightBit, c.copyright);
        EXPECT_EQ(info.id3v1->tagFlag, 1);
    }
}

TEST_F(Facade, TheQualityByteCountsOnlyFromOneToNine)
{
    // The quality is one byte at the very end of the audio: the last byte of the file, or the byte
    // just before a 128-byte tag (3 letters and 125 bytes). The tag is recognised in lower case
    // too. With the tail 05 and then the tag, the byte at size - 129 is read and gives 5; 0 and 10
    // lie outside the range and give -1.
    const std::string mp3 = Fixture("plain.mp3");
    const std::string tag = "TAG" + std::string(125, 'x');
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
        // The tail is put behind a complete MP3 file, so the byte under test is the one set here
        // and not whatever the encoder wrote last.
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
    const ID3Info& tag = *info.id3v1;
    EXPECT_EQ(Text(tag.title), "Title");
    EXPECT_EQ(Text(tag.artist), "Artist");
    EXPECT_EQ(Text(tag.album), "Album");
    EXPECT_EQ(Text(tag.comment), "Remark");
    EXPECT_EQ(Text(tag.genre), "Rock");
    EXPECT_EQ(tag.year, 1999);
    EXPECT_EQ(tag.track, 7);
    EXPECT_NEAR(info.duration, 3, 1);
}

TEST_F(Facade, ReadId3InfoReadsOnlyWhenAskedAndReplacesEveryText)
{
    std::string path = Scratch("tagged.mp3", Fixture("tagged.mp3"));
    ID3Info asked;
    // tagFlag is an input here: it asks for the tag to be read.
    asked.tagFlag = 1;
    EXPECT_EQ(engine.ReadId3Info(path.c_str(), &asked), 0);
    EXPECT_EQ(Text(asked.title), "Title");
    EXPECT_EQ(asked.year, 1999);

    // Without the flag the record ends up empty: the old texts do not survive.
    ID3Info notAsked;
    notAsked.SetTitle("old title");
    notAsked.year = 1980;
    // The result is 0 as well when nothing was read, so a caller can tell the two cases apart only
    // by the record's contents.
    EXPECT_EQ(engine.ReadId3Info(path.c_str(), &notAsked), 0);
    EXPECT_EQ(notAsked.title, nullptr);
    EXPECT_EQ(notAsked.comment, nullptr);
    EXPECT_EQ(notAsked.year, 0);
}

TEST_F(Facade, FilesThatAreNoReadableMpegAudioReportFailure)
{
    // The rows fail for different reasons: content that is no audio, no content at all, and an
    // extension that is not taken for MPEG audio although the bytes behind it are a good MP3 file.
    // The result is -1 for each of them.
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
    EXPECT_EQ(engine.GetMediaFileInfo((ScratchDir() + "missing.mp3").c_str(), &info), -1);
    // An empty path and a null path are ordinary failures with the same -1 as a file that does not
    // exist.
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
    // Checked exactly, unlike the MP3 lengths: the fixture's samples are not padded to encoder
    // frames.
    EXPECT_EQ(info.duration, 3);
    EXPECT_EQ(info.quality, -1);

    MediaFileInfo missing;
    EXPECT_EQ(engine.GetMediaFileInfo((ScratchDir() + "missing.wav").c_str(), &missing), -1);
}

// The look-up function has no argument for a context, so the test talks to it through this global:
// the first four fields record the call, the others are the answer to give. The texts are borrowed
// pointers and must outlive the call; the tests use string literals.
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

int FakeCdTrackInfo(char* title, const char* path, int track, char* artist, char* album, size_t size)
{
    ++g_hook.calls;
    g_hook.track = track;
    g_hook.size = size;
    g_hook.path = path ? path : "";
    // One size serves the three text buffers. snprintf cuts a longer text to fit and ends it with
    // a zero, and an empty answer leaves an empty string, not old bytes.
    snprintf(title, size, "%s", g_hook.title);
    snprintf(artist, size, "%s", g_hook.artist);
    snprintf(album, size, "%s", g_hook.album);
    return g_hook.result;
}

TEST_F(Facade, CdTrackFilesGiveTheirLengthFromBytes40To42)
{
    // The length is minute * 60 + second and the frames are dropped: 4:30 and 10 frames give 270
    // seconds, and 74 frames alone give 0. The size is the length as CD audio, 44100 * 2 channels
    // * 2 bytes = 176400 bytes a second. 255 minutes and 255 seconds are 15555 seconds, or
    // 2743902000 bytes, which is above INT_MAX. The 41-byte file has its frame byte but lacks the
    // second and the minute.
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
    // Second 1 and minute 2 make 2 * 60 + 1 = 121 seconds, the duration expected below whatever
    // the look-up answers.
    std::string path = Scratch("Track05.cda", CdTrackFile(0, 1, 2));
    // The title decides: when the look-up fails or gives no title, the three old texts stay, even
    // if artist and album were found. With a title, an empty artist or album leaves the old one in
    // place.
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
        // Clears the recorded call of the row before, so that a count of 1 belongs to this query
        // alone.
        g_hook = HookCall();
        g_hook.title = c.title;
        g_hook.artist = c.artist;
        g_hook.album = c.album;
        g_hook.result = c.result;
        MediaFileInfo info;
        // The record starts with texts of its own, so a field that was kept can be told from one
        // that was emptied.
        info.id3v1->SetTitle("old title");
        info.id3v1->SetArtist("old artist");
        info.id3v1->SetAlbum("old album");
        // A look-up that fails does not fail the query; the length from the file is still good.
        ASSERT_EQ(engine.GetMediaFileInfo(path.c_str(), &info), 0);
        EXPECT_EQ(info.duration, 121);
        EXPECT_EQ(g_hook.calls, 1);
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
    EXPECT_EQ(PlayerEngine::GetGenreCount(), 148);
    EXPECT_STREQ(names[0], "Blues");
    // 79 is the last entry of the original ID3v1 list and 80 the first of its later extension, so
    // a name lost or doubled where the two meet would shift the second check.
    EXPECT_STREQ(names[17], "Rock");
    EXPECT_STREQ(names[79], "Hard Rock");
    EXPECT_STREQ(names[80], "Folk");
    EXPECT_STREQ(names[147], "Synthpop");
    EXPECT_EQ(names[148], nullptr);
    // A null inside the table would end the walk of a caller that stops at the null entry, and the
    // names after it would be lost.
    for (int i = 0; i < 148; ++i)
        EXPECT_TRUE(names[i] && *names[i]) << i;
}

// --- archives -------------------------------------------------------------------------

TEST_F(Facade, ListedFilesGoIntoATgzArchiveAndComeBackOut)
{
    std::string one = Scratch("one.txt", "first file\n");
    std::string two = Scratch("two.bin", std::string(1000, '\x7f'));
    EXPECT_EQ(engine.AddArchiveFile(one.c_str()), 0);
    EXPECT_EQ(engine.AddArchiveFile(two.c_str()), 0);
    std::string archive = ScratchDir() + "both.tar.gz";
    ASSERT_TRUE(engine.WriteTgzArchive(archive.c_str()));

    std::string folder = ScratchDir() + "out";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(engine.ExtractArchive(archive.c_str(), folder.c_str()));
    // The files come out under their bare names: the folder they were added from is not rebuilt
    // below the target.
    EXPECT_EQ(ReadFile(folder + "\\one.txt"), "first file\n");
    EXPECT_EQ(ReadFile(folder + "\\two.bin"), std::string(1000, '\x7f'));

    // The list is kept until it is cleared.
    EXPECT_EQ(engine.ArchiveFiles().size(), 2u);
    EXPECT_EQ(engine.ClearArchiveFiles(), 0);
    EXPECT_TRUE(engine.ArchiveFiles().empty());
}

TEST_F(Facade, ArchiveFailuresAreReportedAsFailures)
{
    // The result is left unchecked here, because the missing file has to show when the archive is
    // written. That failure must also leave no partial archive on disk.
    engine.AddArchiveFile((ScratchDir() + "not-there.txt").c_str());
    std::string archive = ScratchDir() + "broken.tar.gz";
    EXPECT_FALSE(engine.WriteTgzArchive(archive.c_str()));
    EXPECT_EQ(GetFileAttributesA(archive.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(engine.WriteTgzArchive(""));
    // A null name gives 2, not the -1 of many other calls, so callers should compare with 0
    // instead of testing for a negative value.
    EXPECT_EQ(engine.AddArchiveFile(nullptr), 2);

    std::string folder = ScratchDir() + "target";
    CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_FALSE(engine.ExtractArchive((ScratchDir() + "missing.tar.gz").c_str(), folder.c_str()));
    std::string junk = Scratch("junk.tar.gz", std::string(3000, 'j'));
    EXPECT_FALSE(engine.ExtractArchive(junk.c_str(), folder.c_str()));
    EXPECT_FALSE(engine.ExtractArchive(junk.c_str(), ""));
}

// --- list-holding players -----------------------------------------------------------

std::string PathOf(Player* player, PlayerEngine& engine, int index)
{
    char buffer[PlayerEngine::kPathBuffer] = "unchanged";
    return engine.GetItemPath(player, index, buffer) == 0 ? buffer : "<none>";
}

std::string CurrentPath(Player* player, PlayerEngine& engine)
{
    char buffer[PlayerEngine::kPathBuffer] = "unchanged";
    return engine.GetCurrentItemPath(player, buffer) == 0 ? buffer : "<none>";
}

TEST_F(Facade, ADumbPlayerHoldsAListAndNothingElse)
{
    // The caller owns a dumb player, hence the unique_ptr here and in the tests below; the main
    // player and the converter are held as plain pointers because they stay with the engine.
    std::unique_ptr<Player> dumb(engine.CreateDumbPlayer());
    ASSERT_NE(dumb, nullptr);
    EXPECT_EQ(dumb->GetName(), "dumb");
    EXPECT_FALSE(dumb->IsStarted());
    EXPECT_EQ(engine.GetRepeatMode(dumb.get()), 0);
    EXPECT_FALSE(engine.GetShuffle(dumb.get()));
    EXPECT_EQ(engine.GetPlayState(dumb.get()), 3);
    EXPECT_TRUE(engine.IsPlayerHidden(dumb.get()));
    EXPECT_TRUE(engine.IsPlayerAlive(dumb.get()));
    EXPECT_EQ(engine.GetItemCount(dumb.get()), 0);
    EXPECT_EQ(CurrentPath(dumb.get(), engine), "<none>");

    EXPECT_EQ(engine.SetRepeatMode(dumb.get(), 2), 0);
    EXPECT_EQ(engine.SetShuffle(dumb.get(), true), 0);
    EXPECT_EQ(engine.GetRepeatMode(dumb.get()), 2);
    EXPECT_TRUE(engine.GetShuffle(dumb.get()));
}

TEST_F(Facade, ListHoldingPlayersLeaveTheContextToTheMainPlayer)
{
    ASSERT_TRUE(engine.CreatePlayer());
    EngineContext* context = engine.GetContext();
    Player* main = engine.MainPlayer();
    // Made after the main player on purpose: if creating a player set the context's pointers
    // again, they would now point at the dumb one, and would dangle once it is destroyed.
    std::unique_ptr<Player> dumb(engine.CreateDumbPlayer());
    EXPECT_EQ(context->currentPlayer, main);
    EXPECT_EQ(context->properties, main->GetProperties());
    EXPECT_EQ(context->playlist, main->GetPlayList());
}

TEST_F(Facade, PlaylistCallsWorkOnPathsAndComeBackAsPaths)
{
    std::unique_ptr<Player> dumb(engine.CreateDumbPlayer());
    Player* list = dumb.get();
    const std::string a = "C:\\music\\a.mp3", b = "C:\\music\\b.mp3", c = "C:\\music\\c.wav";
    for (const std::string& path : {a, b, b, c})
        ASSERT_TRUE(engine.AddPlayListItem(list, path.c_str(), "", -1, -1, nullptr));
    ASSERT_EQ(engine.GetItemCount(list), 4);
    EXPECT_EQ(PathOf(list, engine, 0), a);
    EXPECT_EQ(PathOf(list, engine, 3), c);
    // The list holds indices 0 to 3, so 4 is the first one past the end. Both it and -1 are
    // refused, not clamped to the nearest item.
    EXPECT_EQ(PathOf(list, engine, 4), "<none>");
    EXPECT_EQ(PathOf(list, engine, -1), "<none>");
    // The first item added becomes the current one.
    EXPECT_EQ(CurrentPath(list, engine), a);

    // The later of two matches wins, compared without regard to case.
    EXPECT_EQ(engine.SelectItemByPath(list, "c:\\MUSIC\\B.mp3"), 0);
    EXPECT_EQ(list->GetPlayList()->GetCurrentIndex(), 2);
    EXPECT_EQ(engine.SelectItemByPath(list, "C:\\music\\none.mp3"), -1);
    EXPECT_EQ(list->GetPlayList()->GetCurrentIndex(), 2);

    // Neighbours of the same path go together.
    EXPECT_EQ(engine.RemoveItemsByPath(list, "C:\\Music\\b.MP3"), 0);
    ASSERT_EQ(engine.GetItemCount(list), 2);
    EXPECT_EQ(PathOf(list, engine, 0), a);
    EXPECT_EQ(PathOf(list, engine, 1), c);

    // Written out and read into another list: the same paths.
    std::string m3u = ScratchDir() + "list.m3u";
    EXPECT_EQ(engine.WritePlayList(list, m3u.c_str()), 0);
    std::unique_ptr<Player> other(engine.CreateDumbPlayer());
    EXPECT_EQ(engine.AddUrl(other.get(), m3u.c_str()), 0);
    ASSERT_EQ(engine.GetItemCount(other.get()), 2);
    EXPECT_EQ(PathOf(other.get(), engine, 1), c);
    // Any other file is one item.
    EXPECT_EQ(engine.AddUrl(other.get(), "C:\\music\\d.ogg"), 0);
    EXPECT_EQ(engine.GetItemCount(other.get()), 3);
    // The kind of list is chosen by the file's extension, and one that is not known is an error.
    EXPECT_EQ(engine.WritePlayList(list, (ScratchDir() + "list.xyz").c_str()), -1);

    EXPECT_EQ(engine.ClearPlayList(list), 0);
    EXPECT_EQ(engine.GetItemCount(list), 0);
    EXPECT_EQ(CurrentPath(list, engine), "<none>");
}

TEST_F(Facade, AConversionItemCarriesItsJob)
{
    std::unique_ptr<Player> dumb(engine.CreateDumbPlayer());
    // The item keeps the address of this record and does not copy it, so the record must live as
    // long as the item. Locals are destroyed in reverse order, which would take the record before
    // the player; the list is therefore cleared at the end of the test.
    MediaFileInfo job;
    job.changeMode = 1;
    ASSERT_TRUE(engine.AddPlayListItem(dumb.get(), "C:\\in.wav", "C:\\out.mp3", 10, 20, &job));
    PlayListItem* item = dumb->GetPlayList()->ItemAt(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->OutputName(), "C:\\out.mp3");
    EXPECT_EQ(item->start, 10);
    EXPECT_EQ(item->end, 20);
    EXPECT_EQ(item->job, &job);
    // Unlike the record itself, the mode is held in the item as a value of its own, taken from
    // changeMode.
    EXPECT_EQ(item->jobMode, 1);
    // Nothing can drop the item before the record goes.
    EXPECT_EQ(engine.ClearPlayList(dumb.get()), 0);
}

// An item added for a while (a preview) leaves alone, by its serial: other
// items of its path stay, wherever they stand, and a second removal finds none.
TEST_F(Facade, AnItemRemovedByItsSerialLeavesItsNamesakesListed)
{
    std::unique_ptr<Player> dumb(engine.CreateDumbPlayer());
    ASSERT_TRUE(engine.AddPlayListItem(dumb.get(), "C:\\Music\\a.mp3", "", -1, -1, nullptr));
    uint32_t serial = 0;
    // Only this item has a start of 5, while its namesakes have -1, so the start values show
    // afterwards which of the three was removed. Its path differs in case only, which would still
    // match a removal by path.
    ASSERT_TRUE(engine.AddPlayListItem(dumb.get(), "C:\\Music\\A.MP3", "", 5, 9, nullptr, &serial));
    ASSERT_TRUE(engine.AddPlayListItem(dumb.get(), "C:\\Music\\a.mp3", "", -1, -1, nullptr));
    ASSERT_NE(serial, 0u);
    EXPECT_EQ(engine.RemoveItemBySerial(dumb.get(), serial), 0);
    ASSERT_EQ(engine.GetItemCount(dumb.get()), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dumb->GetPlayList()->ItemAt(i)->start, -1);
    EXPECT_EQ(engine.RemoveItemBySerial(dumb.get(), serial), -1);
    // 0 stands for no serial: it is refused and removes nothing.
    EXPECT_EQ(engine.RemoveItemBySerial(dumb.get(), 0), -1);
    EXPECT_EQ(engine.GetItemCount(dumb.get()), 2);
}

TEST_F(Facade, AddingThatCannotHappenReportsFailure)
{
    std::unique_ptr<Player> dumb(engine.CreateDumbPlayer());
    // 3 + 300 + 4 = 307 characters, more than a path buffer holds.
    std::string tooLong = "C:\\" + std::string(300, 'x') + ".mp3";
    EXPECT_FALSE(engine.AddPlayListItem(dumb.get(), tooLong.c_str(), "", -1, -1, nullptr));
    EXPECT_FALSE(engine.AddPlayListItem(dumb.get(), nullptr, "", -1, -1, nullptr));
    EXPECT_FALSE(engine.AddPlayListItem(nullptr, "C:\\a.mp3", "", -1, -1, nullptr));
    EXPECT_EQ(engine.AddUrl(dumb.get(), tooLong.c_str()), -1);
    EXPECT_EQ(engine.GetItemCount(dumb.get()), 0);
}

// Every path a path buffer holds goes in and comes back whole, whatever the
// URL adds to it; a longer one is refused, never cut.
TEST_F(Facade, PathsUpToTheLongestAPathBufferHoldsGoInAndComeBackWhole)
{
    std::unique_ptr<Player> dumb(engine.CreateDumbPlayer());
    Player* list = dumb.get();
    auto pathOf = [](size_t length) {
        // "C:\" takes 3 characters and ".wav" 4, so length - 7 letters fill the path to exactly
        // the length asked for.
        std::string path = "C:\\" + std::string(length - 3 - 4, 'p') + ".wav";
        return path;
    };
    struct Case {
        size_t length;
        bool added;
    };
    const Case cases[] = {{250, true}, {252, true}, {253, true}, {259, true}, {260, false}, {400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string path = pathOf(c.length);
        ASSERT_EQ(path.size(), c.length);
        EXPECT_EQ(engine.ClearPlayList(list), 0);
        EXPECT_EQ(engine.AddPlayListItem(list, path.c_str(), "", -1, -1, nullptr), c.added);
        EXPECT_EQ(engine.GetItemCount(list), c.added ? 1 : 0);
        if (!c.added)
            continue;
        EXPECT_EQ(PathOf(list, engine, 0), path);
        EXPECT_EQ(CurrentPath(list, engine), path);
        EXPECT_EQ(engine.SelectItemByPath(list, path.c_str()), 0);
        EXPECT_EQ(engine.RemoveItemsByPath(list, path.c_str()), 0);
        EXPECT_EQ(engine.GetItemCount(list), 0);
    }
    // A drive-relative path comes back with its drive: two characters more.
    for (size_t length : {257u, 258u}) {
        SCOPED_TRACE(length);
        std::string relative = "\\" + std::string(length - 1 - 4, 'r') + ".wav";
        EXPECT_EQ(engine.ClearPlayList(list), 0);
        bool added = engine.AddPlayListItem(list, relative.c_str(), "", -1, -1, nullptr);
        // The drive counts towards the limit: 257 + 2 = 259 characters still fit, 258 + 2 = 260 do
        // not.
        EXPECT_EQ(added, length == 257u);
        if (added) {
            // Skips the drive letter and the colon, because the drive depends on where the test
            // runs.
            EXPECT_EQ(PathOf(list, engine, 0).substr(2), relative);
        }
    }
}

TEST_F(Facade, WithoutAPlayerTheGettersAnswerTheirDefaults)
{
    char buffer[PlayerEngine::kPathBuffer] = "unchanged";
    EXPECT_EQ(engine.GetPlayState(nullptr), 3);
    EXPECT_TRUE(engine.IsPlayerHidden(nullptr));
    EXPECT_FALSE(engine.IsPlayerAlive(nullptr));
    EXPECT_EQ(engine.GetItemCount(nullptr), 0);
    EXPECT_EQ(engine.GetRepeatMode(nullptr), 0);
    EXPECT_FALSE(engine.GetShuffle(nullptr));
    // The setters quietly accept a null player and return 0, while PostEvent reports an error, so
    // a 0 from a setter does not show that there was a player.
    EXPECT_EQ(engine.SetRepeatMode(nullptr, 2), 0);
    EXPECT_EQ(engine.SetShuffle(nullptr, true), 0);
    EXPECT_EQ(engine.GetCurrentItemPath(nullptr, buffer), -1);
    EXPECT_EQ(engine.GetItemPath(nullptr, 0, buffer), -1);
    // A getter that fails leaves the caller's buffer as it was.
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_NE(engine.PostEvent(nullptr, 2), 0);
    // No main player yet: nothing to show.
    EXPECT_NE(engine.ShowPlayer(true), 0);
    // A target handed over with no player to take it is not lost.
    EXPECT_NE(engine.SetNotifyTarget(nullptr, new NotifyTarget), 0);
}

// --- the main player and the converter ---------------------------------------------------

TEST_F(Facade, CreatePlayerTwiceKeepsTheMainPlayer)
{
    ASSERT_TRUE(engine.CreatePlayer());
    Player* first = engine.MainPlayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "player");
    EXPECT_TRUE(first->IsSupportedExtension("MP3"));
    ASSERT_TRUE(engine.CreatePlayer());
    EXPECT_EQ(engine.MainPlayer(), first);
    // Asked again after the second call, to show that the player kept is still fully equipped and
    // not merely the same pointer.
    EXPECT_TRUE(first->IsSupportedExtension("MP3"));
}

TEST_F(Facade, ShowAndHideReachTheMainPlayer)
{
    ASSERT_TRUE(engine.CreatePlayer());
    ASSERT_TRUE(engine.StartPlayer());
    EXPECT_TRUE(engine.StartPlayer());  // once is enough
    Player* main = engine.MainPlayer();
    EXPECT_TRUE(engine.IsPlayerHidden(main));
    EXPECT_EQ(engine.ShowPlayer(true), 0);
    // The change need not have happened when ShowPlayer returns, so the state is polled for up to
    // 30 seconds while this thread goes on handling its messages.
    EXPECT_TRUE(PumpUntil([&] { return !engine.IsPlayerHidden(main); }, 30000));
    EXPECT_EQ(engine.ShowPlayer(false), 0);
    EXPECT_TRUE(PumpUntil([&] { return engine.IsPlayerHidden(main); }, 30000));
    EXPECT_TRUE(engine.IsPlayerAlive(main));
}

TEST_F(Facade, TheConverterTakesItsModeThroughItsQueue)
{
    ASSERT_TRUE(engine.CreateConverter());
    Player* converter = engine.Converter();
    EXPECT_EQ(converter->GetName(), "converter");
    ASSERT_TRUE(engine.StartConverter());
    // Waits for the starting mode 0 first, so that the 1 seen later is surely the result of the
    // call below.
    EXPECT_TRUE(PumpUntil([&] { return converter->GetConversionMode() == 0; }, 30000));
    EXPECT_EQ(engine.SetConversionMode(converter, 1), 0);
    EXPECT_TRUE(PumpUntil([&] { return converter->GetConversionMode() == 1; }, 30000));
    EXPECT_EQ(engine.SetNotifyTarget(converter, new NotifyTarget), 0);
    EXPECT_EQ(engine.PostEvent(converter, 204), 0);
}

// Fails the run, rather than letting it hang, when the engine is not gone in time.
class Deadline {
public:
    // The event has to exist before the thread starts, because Watch waits on it at once. It is a
    // manual-reset event, so it stays signalled even if it is set before Watch gets to its wait.
    explicit Deadline(DWORD ms) : ms_(ms), done_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        thread_.reset(Thread::CreateThread());
        thread_->Create(Watch, this);
    }
    ~Deadline()
    {
        // The order matters: the signal ends the wait, the join makes sure that Watch no longer
        // uses the object, and only then may the handle be closed.
        SetEvent(done_);
        thread_->Join();
        CloseHandle(done_);
    }

private:
    static void Watch(void* self)
    {
        auto* deadline = static_cast<Deadline*>(self);
        if (WaitForSingleObject(deadline->done_, deadline->ms_) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "the quit sequence did not end within %lu ms\n", deadline->ms_);
            std::fflush(stderr);
            // A thread that hangs in the engine's destructor cannot be unwound, so the process is
            // ended at once, without running destructors. That skips the flushing of C streams
            // too, hence the fflush before it.
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
    DWORD ms_;
    HANDLE done_;
    std::unique_ptr<Thread> thread_;
};

// Records the WM_COMMAND the main player sends while this thread waits for it.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Keeps the command's number in the window itself, where the test reads it once the engine is
    // gone. The value is 0 in a new window, so 0 means that no command came.
    if (message == WM_COMMAND)
        SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(FacadeQuit, EndsForStartedAndUnstartedPlayersAndLeavesTheVisualiser)
{
    struct Case {
        const char* what;
        bool createMain, startMain, createConverter, startConverter;
    } cases[] = {
        {"both started", true, true, true, true},
        {"both created, never started", true, false, true, false},
        {"main started, converter never", true, true, true, false},
        {"converter alone", false, false, true, true},
        {"no players", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto engine = std::make_unique<PlayerEngine>();
        // Each line calls the engine only when the row asks for the step: with false the && stops
        // before the call and false equals false, with true the call has to succeed.
        EXPECT_EQ(c.createMain, c.createMain && engine->CreatePlayer());
        EXPECT_EQ(c.startMain, c.startMain && engine->StartPlayer());
        EXPECT_EQ(c.createConverter, c.createConverter && engine->CreateConverter());
        EXPECT_EQ(c.startConverter, c.startConverter && engine->StartConverter());
        CWaveDisplay* display = new CWaveDisplay;
        // The same display goes to both players, and in some rows one or both of them are null, so
        // the call has to cope with that too.
        engine->SetWaveDisplay(engine->MainPlayer(), display);
        engine->SetWaveDisplay(engine->Converter(), display);
        // Cleared before the block is named; the other way round, a delete of the block between
        // the two lines would be wiped out.
        g_watchedBlockFreed = false;
        g_watchedBlock = display;
        {
            // The inner scope ends the deadline as soon as the engine is gone, so the limit of 20
            // seconds covers the quit alone.
            Deadline deadline(20000);
            engine.reset();
        }
        // The watch ends before the test's own delete below, which would otherwise count as a
        // delete by the engine.
        g_watchedBlock = nullptr;
        EXPECT_FALSE(g_watchedBlockFreed);
        delete display;
    }
}

TEST(FacadeQuit, TheWaitServesWhatTheEventThreadSendsToThisThread)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KovaFacadeQuitTest";
    RegisterClassA(&windowClass);
    // Created without WS_VISIBLE, so nothing appears on screen. What counts is that this thread
    // owns the window: a message sent from another thread is handled only when this one looks for
    // messages.
    HWND window = CreateWindowA("KovaFacadeQuitTest", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    auto engine = std::make_unique<PlayerEngine>();
    // The setting holds 32 bits. That is enough for a window handle, of which Windows uses only
    // the low 32 bits in 64-bit programs too. It is stored before the players are made, so that
    // they find it from the start.
    engine->GetContext()->settings->SetInt(SettingName::kPhand,
                                           static_cast<int32_t>(reinterpret_cast<INT_PTR>(window)));
    ASSERT_TRUE(engine->CreateConverter());
    ASSERT_TRUE(engine->StartConverter());
    ASSERT_TRUE(engine->CreatePlayer());
    ASSERT_TRUE(engine->StartPlayer());
    // ShowExplorer makes the event thread SendMessage to the main window, which
    // only this thread can serve, and the quit comes right behind it.
    EXPECT_EQ(engine->PostEvent(engine->MainPlayer(), 57), 0);
    {
        Deadline deadline(20000);
        // The event thread is blocked in SendMessage until this thread answers, and this thread is
        // waiting for the event thread to end. If the wait did not serve sent messages, neither
        // could go on, and the deadline would end the process.
        engine.reset();
    }
    // The number can only have come through MainWindowProc, so it shows that the message was
    // handled during the quit and not dropped.
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 32861);
    DestroyWindow(window);
}

}  // namespace
