// Playlist: M3U and PLS files read and written through the formats.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "EngineResult.h"
#include "MP3ID3v1.h"
#include "MediaUrl.h"
#include "PlayListFormats.h"
#include "PlayListManager.h"
#include "PlayListText.h"
#include "EventInbox.h"
#include "PlayerEvent.h"
#include "TestEnv.h"

namespace {

// The current directory with a trailing backslash. The tests write their files by bare name and
// read them back through URLs built on this folder, so both have to mean the same place.
std::string Folder()
{
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    return std::string(folder) + "\\";
}

// length goes in as the buffer's size. The buffer has to hold the URL of the 300-character file
// name used by the Id3v1File test.
std::string Url(const std::string& path)
{
    char url[2048];
    uint32_t length = sizeof url;
    EXPECT_EQ(UrlFromPath(path.c_str(), url, &length), kResultOk);
    return url;
}

using kova::testing::ReadFile;

// ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the calling
// test is marked failed but runs on.
void WriteFile(const std::string& name, const std::string& bytes)
{
    ASSERT_TRUE(kova::testing::WriteFile(name, bytes));
}

std::vector<std::string> UrlsOf(const std::vector<PlayListItem*>& items)
{
    std::vector<std::string> urls;
    for (const PlayListItem* item : items)
        urls.push_back(item->Url());
    return urls;
}

// Items read into a vector belong to the test. Clearing it as well lets the same vector take the
// next read without keeping dead pointers.
void Free(std::vector<PlayListItem*>* items)
{
    for (PlayListItem* item : *items)
        delete item;
    items->clear();
}

TEST(PlayListFiles, M3uEntriesBecomeItemUrls)
{
    const std::string folder = Folder();
    // Eight lines for six items: the # line and the line of blanks give none. CR LF and bare LF
    // ends are mixed on purpose, as are both kinds of slash.
    WriteFile("list.m3u",
              "#EXTM3U\r\n..\\b.mp3\r\nsub/c.mp3\nD:\\d.mp3\r\n\\\\srv\\share\\u.mp3\r\n"
              "http://127.0.0.1/live\r\nfile://E|/f.mp3\r\n   \r\n");
    M3UPlayList format(nullptr);
    std::vector<PlayListItem*> items;
    ASSERT_EQ(format.ReadPlayList(Url(folder + "list.m3u").c_str(), &items), kResultOk);
    // Searching from size() - 2 skips the trailing backslash: for "C:\work\run\" the search starts
    // at index 10, finds the backslash at 7 and leaves "C:\work\".
    std::string parent = folder.substr(0, folder.find_last_of('\\', folder.size() - 2) + 1);
    std::vector<std::string> expected = {Url(parent + "b.mp3"), Url(folder + "sub\\c.mp3"), "file://D|/d.mp3",
                                         "file:////srv/share/u.mp3", "http://127.0.0.1/live", "file://E|/f.mp3"};
    EXPECT_EQ(UrlsOf(items), expected);
    Free(&items);

    // A missing file and a URL that is no local file fail with different codes, and no failure may
    // leave an item behind.
    EXPECT_EQ(format.ReadPlayList(Url(folder + "missing.m3u").c_str(), &items), kResultCannotOpen);
    EXPECT_EQ(format.ReadPlayList("http://127.0.0.1/list.m3u", &items), kResultBadArgument);
    EXPECT_EQ(format.ReadPlayList(nullptr, &items), kResultBadArgument);
    EXPECT_EQ(format.ReadPlayList(Url(folder + "list.m3u").c_str(), nullptr), kResultBadArgument);
    EXPECT_TRUE(items.empty());
}

TEST(PlayListFiles, OtherPlayersListsReachTheRealFiles)
{
    // Each entry as the player that wrote it means it: the item names the file
    // that is there (its name in the ANSI code page), once, and no folder.
    const std::string folder = Folder();
    // The byte E9 is the accented letter in an ANSI code page such as Windows-1252; the UTF-8 rows
    // spell the same letter C3 A9. The expected names hold only under a code page that maps it so.
    WriteFile("s1.wav", "RIFF");
    WriteFile("caf\xE9.wav", "RIFF");
    ::CreateDirectoryA((folder + "sub").c_str(), nullptr);
    // The mark row fails if the byte-order mark sticks to the first name. In the ANSI row, E9
    // followed by a dot is not well-formed UTF-8, so the bytes stay as they are. The wide row has
    // a name the code page cannot hold: it is refused, and the entry after it still arrives. The
    // folder row drops three spellings of a directory, and the dots row keeps both entries though
    // they name one file.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> files;  // the files the items name, in order
        std::vector<std::string> refused;
    } cases[] = {
        {"mark.m3u", "\xEF\xBB\xBFs1.wav\r\n", {"s1.wav"}, {}},
        {"utf8.m3u", "caf\xC3\xA9.wav\n", {"caf\xE9.wav"}, {}},
        {"ansi.m3u", "caf\xE9.wav\n", {"caf\xE9.wav"}, {}},
        {"blanks.m3u", "  s1.wav  \r\n", {"s1.wav"}, {}},
        {"folders.m3u", "sub\r\nsub\\\r\nsub/\r\ns1.wav\r\n", {"s1.wav"}, {}},
        {"dots.m3u", "sub\\..\\s1.wav\r\n.\\s1.wav\r\n", {"s1.wav", "s1.wav"}, {}},
        {"wide.m3u", "\xE6\x97\xA5.wav\r\ncaf\xC3\xA9.wav\r\n", {"caf\xE9.wav"}, {"?.wav"}},
        {"lower.pls", "[playlist]\r\nfile1=s1.wav\r\ntitle1=One\r\nFILE2=caf\xE9.wav\r\n", {"s1.wav", "caf\xE9.wav"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.bytes);
        std::unique_ptr<PlayListFormat> format;
        if (std::string(c.name).find(".pls") != std::string::npos)
            format.reset(new PLSPlayList(nullptr));
        else
            format.reset(new M3UPlayList(nullptr));
        std::vector<PlayListItem*> items;
        std::vector<std::string> refused;
        ASSERT_EQ(format->ReadPlayList(Url(folder + c.name).c_str(), &items, &refused), kResultOk);
        std::vector<std::string> expected;
        for (const std::string& file : c.files)
            expected.push_back(Url(folder + file));
        EXPECT_EQ(UrlsOf(items), expected);
        // Comparing URLs alone would not show that the name works on disk, so each location is
        // turned back into a path and looked up.
        for (const PlayListItem* item : items)
            EXPECT_NE(::GetFileAttributesA(LocationPath(item->Url()).c_str()), INVALID_FILE_ATTRIBUTES) << item->Url();
        EXPECT_EQ(refused, c.refused);
        Free(&items);
    }
}

TEST(PlayListFiles, PlsBothFormsRead)
{
    const std::string folder = Folder();
    // The second entry has no title or length key, so its item must not take over the values of
    // the first.
    WriteFile("keyed.pls", "[playlist]\r\nFile1=a.mp3\r\nTitle1=Alpha\r\nLength1=61\r\nFile2=b.mp3\r\n"
                           "NumberOfEntries=2\r\nVersion=2\r\n");
    // Without a section or a File key, each line counts as a location.
    WriteFile("plain.pls", "C:\\a.mp3\r\nC:\\b.mp3\r\n");
    PLSPlayList format(nullptr);
    std::vector<PlayListItem*> items;
    ASSERT_EQ(format.ReadPlayList(Url(folder + "keyed.pls").c_str(), &items), kResultOk);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Url(), Url(folder + "a.mp3"));
    EXPECT_EQ(items[0]->GetMetaData().title, "Alpha");
    EXPECT_EQ(items[0]->GetMetaData().length, 61);
    EXPECT_EQ(items[1]->GetMetaData().title, "");
    // The parser's -1 for a length not given reaches the item as 0.
    EXPECT_EQ(items[1]->GetMetaData().length, 0);
    Free(&items);
    ASSERT_EQ(format.ReadPlayList(Url(folder + "plain.pls").c_str(), &items), kResultOk);
    EXPECT_EQ(UrlsOf(items), (std::vector<std::string>{"file://C|/a.mp3", "file://C|/b.mp3"}));
    Free(&items);
}

TEST(PlayListFiles, WrittenListsReadBack)
{
    const std::string folder = Folder();
    std::unique_ptr<EngineContext> context(CreateEngineContext());
    EventInbox inbox;
    // The list's reports go to the context's current player, here a plain inbox. It is declared
    // before the manager and so outlives it.
    context->currentPlayer = &inbox;
    PlayListManager manager(context.get());
    TrackMetaData tagged;
    tagged.title = "Alpha";
    tagged.length = 200;
    // A title from a tag may hold line ends; a stream's URL may be long.
    TrackMetaData twoLines;
    // Written unchanged, the line end would put a second File2 key into the PLS file and could
    // redirect that entry to another path.
    twoLines.title = "Beta\r\nFile2=C:\\injected.mp3";
    const std::string longUrl = "http://127.0.0.1/" + std::string(600, 'u');
    std::vector<PlayListItem*> items = {new PlayListItem("file://C|/a.mp3", &tagged),
                                        new PlayListItem("file://C|/b.mp3", &twoLines),
                                        new PlayListItem("http://127.0.0.1/live"), new PlayListItem(longUrl.c_str())};
    // From here on the test leaves deleting these items to the manager, yet it reads them through
    // this vector to the end, so they must stay in the list.
    ASSERT_EQ(manager.AddItems(&items, false), kResultOk);

    ASSERT_EQ(manager.WritePlayList(Url(folder + "out.m3u").c_str(), nullptr), kResultOk);
    // M3U output carries locations only: local items as paths, streams as their URLs, with no
    // header line and no titles.
    EXPECT_EQ(ReadFile("out.m3u"), "C:\\a.mp3\r\nC:\\b.mp3\r\nhttp://127.0.0.1/live\r\n" + longUrl + "\r\n");
    ASSERT_EQ(manager.WritePlayList(Url(folder + "out.pls").c_str(), nullptr), kResultOk);
    EXPECT_EQ(ReadFile("out.pls").compare(0, 12, "[playlist]\r\n"), 0);

    for (const char* name : {"out.m3u", "out.pls"}) {
        // Given a vector, ReadPlayList hands the items to the caller, so the loop frees them after
        // each layout.
        std::vector<PlayListItem*> read;
        ASSERT_EQ(manager.ReadPlayList(Url(folder + name).c_str(), &read), kResultOk) << name;
        EXPECT_EQ(UrlsOf(read), UrlsOf(items)) << name;
        // Titles and lengths survive only in PLS. The size test guards the indexing below, because
        // the EXPECT_EQ above does not stop the test.
        if (std::string(name) == "out.pls" && read.size() == items.size()) {
            EXPECT_EQ(read[0]->GetMetaData().title, "Alpha");
            EXPECT_EQ(read[0]->GetMetaData().length, 200);
            // CR and LF each turn into one blank, hence the two blanks after Beta.
            EXPECT_EQ(read[1]->GetMetaData().title, "Beta  File2=C:\\injected.mp3");
        }
        Free(&read);
    }
    // The extension picks the writer and has to match as a whole: "m3u8" is not taken for "m3u".
    EXPECT_EQ(manager.WritePlayList(Url(folder + "out.gqmpeg").c_str(), nullptr), kResultNoFormat);
    EXPECT_EQ(manager.WritePlayList(Url(folder + "out.m3u8").c_str(), nullptr), kResultNoFormat);
    EXPECT_EQ(manager.WritePlayList(Url(folder + "out.txt").c_str(), nullptr), kResultNoFormat);
    EXPECT_EQ(manager.WritePlayList(Url(folder + "noextension").c_str(), nullptr), kResultNoFormat);
    // Here the format is known, so the failure comes from opening a file in a folder that does not
    // exist.
    EXPECT_EQ(manager.WritePlayList(Url(folder + "no\\such\\folder\\x.m3u").c_str(), nullptr),
              kResultAccessDenied);
    EXPECT_EQ(manager.WritePlayList(nullptr, nullptr), kResultBadArgument);
    PlayListFormatInfo info;
    info.extension = "pls";
    M3UPlayList m3u(nullptr);
    // Called directly, the format goes by the info it is given: a "pls" info is refused, and a
    // null info is an error even when the URL ends in ".m3u".
    EXPECT_EQ(m3u.WritePlayList(Url(folder + "x.pls").c_str(), &info, &items), kResultNoFormat);
    EXPECT_EQ(m3u.WritePlayList(Url(folder + "x.m3u").c_str(), nullptr, &items), kResultBadArgument);
}

TEST(PlayListFiles, AddUrlExpandsPlayListsOnly)
{
    const std::string folder = Folder();
    std::unique_ptr<EngineContext> context(CreateEngineContext());
    EventInbox inbox;
    context->currentPlayer = &inbox;
    PlayListManager manager(context.get());
    WriteFile("three.m3u", "a.mp3\r\nb.mp3\r\nc.mp3\r\n");
    ASSERT_EQ(manager.AddUrl(Url(folder + "three.m3u").c_str()), kResultOk);
    EXPECT_EQ(manager.CountItems(), 3);
    EXPECT_EQ(manager.ItemAt(0)->Url(), Url(folder + "a.mp3"));
    // A playlist that cannot be opened is added as an item of its own.
    ASSERT_EQ(manager.AddUrl(Url(folder + "gone.m3u").c_str()), kResultOk);
    EXPECT_EQ(manager.ItemAt(3)->Url(), Url(folder + "gone.m3u"));
    // The list adds three again and x.mp3 one, so the four items present become eight. The test
    // creates none of the mp3 files: adding does not require them to exist.
    ASSERT_EQ(manager.AddUrls({Url(folder + "three.m3u"), Url(folder + "x.mp3")}), kResultOk);
    EXPECT_EQ(manager.CountItems(), 8);
    EXPECT_EQ(manager.AddUrl(""), kResultBadArgument);
    EXPECT_EQ(manager.AddUrl(nullptr), kResultBadArgument);
    EXPECT_EQ(manager.ReadPlayList(nullptr, nullptr), kResultBadArgument);
    // With no extension there is nothing to choose a reader by.
    EXPECT_EQ(manager.ReadPlayList("file://C|/x", nullptr), kResultNoFormat);
}

TEST(Id3v1File, ReadsTheLastBlockOfAnyFile)
{
    const std::string folder = Folder();
    // A v1.1 block: the zero at 125 marks the byte after it as a track number. 200 is above 127
    // and checks that the track is read as unsigned.
    std::string block(128, '\0');
    block.replace(0, 3, "TAG");
    block.replace(3, 9, "Let It Be");
    block[125] = 0;
    block[126] = static_cast<char>(200);
    block[127] = 17;
    // The file has 4 + 300 + 128 = 432 bytes, so the block starts at 304. Neither the wav
    // extension nor the RIFF start may keep the reader from it.
    WriteFile("song.wav", "RIFF" + std::string(300, 'w') + block);
    // Begins with TAG but has only 100 bytes, so it cannot hold a whole block.
    WriteFile("short.mp3", block.substr(0, 100));
    WriteFile("untagged.mp3", std::string(500, 'x'));
    MP3ID3v1 reader(nullptr);
    EXPECT_EQ(reader.Order(), 50);
    TrackMetaData data;
    ASSERT_TRUE(reader.ReadMetaData(Url(folder + "song.wav").c_str(), &data));
    EXPECT_EQ(data.title, "Let It Be");
    EXPECT_EQ(data.track, 200);
    EXPECT_EQ(data.genre, "Rock");

    // The long name alone exceeds MAX_PATH, so that row must fail before a file can be opened.
    const struct {
        const char* label;
        std::string url;
    } failures[] = {
        {"short", Url(folder + "short.mp3")},
        {"untagged", Url(folder + "untagged.mp3")},
        {"missing", Url(folder + "missing.mp3")},
        {"not a file URL", "http://127.0.0.1/song.mp3"},
        {"no dot", "file://C|/nodot"},
        {"path too long", Url(folder + std::string(300, 'n') + ".mp3")},
    };
    for (const auto& row : failures) {
        // Starts afresh for each row, so a failed read that touches the caller's data shows up
        // under its own label.
        TrackMetaData kept;
        kept.title = "kept";
        EXPECT_FALSE(reader.ReadMetaData(row.url.c_str(), &kept)) << row.label;
        EXPECT_EQ(kept.title, "kept") << row.label;
    }
    EXPECT_FALSE(reader.ReadMetaData(Url(folder + "song.wav").c_str(), nullptr));
    EXPECT_FALSE(reader.ReadMetaData(nullptr, &data));
}

}  // namespace
