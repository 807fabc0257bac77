// Playlist: the M3U and PLS texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayListText.h"

namespace {

// Reduces entries to their locations so that a whole result can be compared with an expected list
// in one step.
std::vector<std::string> Locations(const std::vector<PlayListEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& entry : entries)
        out.push_back(entry.location);
    return out;
}

// Lines starting with # and empty lines give no entry, and the last line counts without a line
// end. The two long rows guard against reading in pieces: a cut 700-character line would give
// several entries, and the tail of a cut comment, no longer starting with #, would pass for a
// name.
TEST(M3uText, CommentsEmptyLinesAndBothLineEnds)
{
    const struct {
        const char* label;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"LF", "a.mp3\nb.mp3\n", {"a.mp3", "b.mp3"}},
        {"CRLF", "a.mp3\r\nb.mp3\r\n", {"a.mp3", "b.mp3"}},
        {"no final end", "a.mp3\r\nb.mp3", {"a.mp3", "b.mp3"}},
        {"comments", "#EXTM3U\r\n#EXTINF:10,x\r\na.mp3\r\n", {"a.mp3"}},
        {"empty lines", "\r\n\na.mp3\r\n\r\n", {"a.mp3"}},
        {"empty file", "", {}},
        {"long line whole", std::string(700, 'x') + "\n", {std::string(700, 'x')}},
        {"long comment stays one", "#" + std::string(300, 'x') + "\n", {}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Locations(ParseM3uText(row.text)), row.expected) << row.label;
}

// Fields absent from a keyed text get an empty title and length -1, as b.mp3 shows, and a length
// that is no number counts as absent. Without a section line or keys each line is a whole
// location, so C:\b=c.mp3 is not split at its equals sign.
TEST(PlsText, KeyedAndPlainFormsAndDamagedLines)
{
    const struct {
        const char* label;
        std::string text;
        std::vector<std::string> locations;
        std::vector<std::string> titles;
        std::vector<int> lengths;
    } cases[] = {
        {"keyed",
         "[playlist]\r\nFile1=a.mp3\r\nTitle1=First\r\nLength1=61\r\nFile2=b.mp3\r\nNumberOfEntries=2\r\nVersion=2\r\n",
         {"a.mp3", "b.mp3"},
         {"First", ""},
         {61, -1}},
        {"keyed LF, spaced section", "  [playlist]  \nFile1=a.mp3\nLength1=-1\n", {"a.mp3"}, {""}, {-1}},
        {"plain lines of earlier versions", "C:\\a.mp3\r\nC:\\b=c.mp3\r\n", {"C:\\a.mp3", "C:\\b=c.mp3"}, {"", ""},
         {-1, -1}},
        {"line starting with equals is skipped", "[playlist]\n=oops\nFile1=a.mp3\n=\n", {"a.mp3"}, {""}, {-1}},
        {"unmatched lines skipped", "[playlist]\ngarbage\nFile1=a.mp3\n[x\n", {"a.mp3"}, {""}, {-1}},
        {"long key and value", "[playlist]\n" + std::string(1000, 'k') + "=" + std::string(1000, 'v') + "\nFile1=" +
                                   std::string(600, 'p') + "\n",
         {std::string(600, 'p')}, {""}, {-1}},
        {"length not a number", "[playlist]\nFile1=a\nLength1=abc\n", {"a"}, {""}, {-1}},
    };
    for (const auto& row : cases) {
        std::vector<PlayListEntry> entries = ParsePlsText(row.text);
        EXPECT_EQ(Locations(entries), row.locations) << row.label;
        // Bounded by both sizes, so a wrong number of entries is reported by the check above and
        // does not lead to a read past the end.
        for (size_t i = 0; i < entries.size() && i < row.titles.size(); ++i) {
            EXPECT_EQ(entries[i].title, row.titles[i]) << row.label << " " << i;
            EXPECT_EQ(entries[i].length, row.lengths[i]) << row.label << " " << i;
        }
    }
}

// Text that is valid UTF-8 is converted to the ANSI code page, other text is kept byte for byte.
// In the ANSI row E9 followed by a dot is not valid UTF-8, so the pair C3 A9 before it stays two
// bytes as well. The expected names need a code page that has é at E9.
TEST(PlayListText, OtherPlayersEncodingsAndKeys)
{
    // Names as the engine opens them: in the ANSI code page ("\xE9" is é).
    const struct {
        const char* label;
        std::string bytes;
        bool pls;
        std::vector<std::string> expected;
        std::vector<std::string> refused;
    } cases[] = {
        {"M3U with the UTF-8 mark", "\xEF\xBB\xBFs1.wav\r\ns2.wav\r\n", false, {"s1.wav", "s2.wav"}, {}},
        {"UTF-8 names", "#EXTM3U\ncaf\xC3\xA9.wav\n", false, {"caf\xE9.wav"}, {}},
        {"a name the code page cannot hold", "caf\xC3\xA9.wav\n\xE6\x97\xA5\xE6\x9C\xAC.wav\ns2.wav\n", false,
         {"caf\xE9.wav", "s2.wav"}, {"??.wav"}},
        {"combining mark", "cafe\xCC\x81.wav\n", false, {}, {"cafe?.wav"}},
        {"ANSI names as they are", "caf\xE9.wav\n\xC3\xA9\xE9.wav\n", false, {"caf\xE9.wav", "\xC3\xA9\xE9.wav"}, {}},
        {"PLS in lower case", "[playlist]\nfile1=a.wav\ntitle1=Alpha\nlength1=5\nFILE2=b.wav\nnumberofentries=2\n", true,
         {"a.wav", "b.wav"}, {}},
        {"PLS with the mark, UTF-8", "\xEF\xBB\xBF[playlist]\r\nFile1=caf\xC3\xA9.wav\r\nTitle1=Caf\xC3\xA9\r\n", true,
         {"caf\xE9.wav"}, {}},
    };
    for (const auto& row : cases) {
        std::vector<std::string> refused;
        std::vector<PlayListEntry> entries = ParsePlayListText(row.bytes, row.pls, &refused);
        EXPECT_EQ(Locations(entries), row.expected) << row.label;
        EXPECT_EQ(refused, row.refused) << row.label;
    }
    // Passing null for the refused names is allowed when the caller does not want them.
    std::vector<PlayListEntry> lower = ParsePlayListText("[playlist]\nfile1=a.wav\ntitle1=Alpha\nlength1=5\n", true, nullptr);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].title, "Alpha");
    EXPECT_EQ(lower[0].length, 5);
    // There is no section line here, yet the numbered keys are recognised. The title goes through
    // the same conversion as the names.
    std::vector<PlayListEntry> utf8 = ParsePlayListText("File1=a.wav\nTitle1=Caf\xC3\xA9\n", true, nullptr);
    ASSERT_EQ(utf8.size(), 1u);
    EXPECT_EQ(utf8[0].title, "Caf\xE9");
}

TEST(PlsText, WrittenTextReadsBack)
{
    std::vector<PlsWriteEntry> written(3);
    written[0].path = "C:\\a.mp3";
    written[0].title = "A";
    written[0].length = 200;
    written[1].path = "http://127.0.0.1/s";
    // Written as it is, this title would start a new line and add a ninth file to the list. Each
    // CR, LF and tab becomes one space, so CR LF leaves two spaces and the others one each.
    written[1].title = "Two\r\nFile9=C:\\injected.mp3\nTitle9=x\tz";
    written[2].path = "D:\\x\\c.mp3";
    std::string text = FormatPlsText(written);
    // A title with line ends from a tag stays on its own line.
    EXPECT_NE(text.find("\r\nTitle2=Two  File9=C:\\injected.mp3 Title9=x z\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\nFile9"), std::string::npos);
    // 12 is the length of the section line with its CR LF, so nothing may stand before it.
    EXPECT_EQ(text.compare(0, 12, "[playlist]\r\n"), 0);
    EXPECT_NE(text.find("NumberOfEntries=3\r\n"), std::string::npos);
    EXPECT_NE(text.find("Version=2\r\n"), std::string::npos);
    std::vector<PlayListEntry> read = ParsePlsText(text);
    // Three entries and not four: the File9 text inside the title is not taken for a key when read
    // back.
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].location, written[i].path);
        EXPECT_EQ(read[i].length, written[i].length);
    }
    EXPECT_EQ(read[0].title, "A");
    EXPECT_EQ(read[1].title, "Two  File9=C:\\injected.mp3 Title9=x z");
    EXPECT_EQ(read[2].title, "");
}

#ifdef _WIN32
// A path that starts with a single backslash names no drive. The expected URL on Windows has drive
// C, elsewhere it has none.
const char kDriveRelative[] = "file://C|/e.mp3";
#else
const char kDriveRelative[] = "file:///e.mp3";  // no current drive natively
#endif

TEST(EntryLocation, RelativeAbsoluteAndUrlEntries)
{
    // The folder keeps its final backslash, so a relative entry can be put directly behind it.
    const std::string folder = PlayListFolder("C:\\lists\\x.m3u");
    EXPECT_EQ(folder, "C:\\lists\\");
    const struct {
        const char* entry;
        const char* expected;  // null: skipped
    } cases[] = {
        {"..\\b.mp3", "file://C|/b.mp3"},
        {"sub/c.mp3", "file://C|/lists/sub/c.mp3"},
        {"D:\\d.mp3", "file://D|/d.mp3"},
        {"D:/d.mp3", "file://D|/d.mp3"},
        {"\\e.mp3", kDriveRelative},
        {"\\\\server\\share\\f.mp3", "file:////server/share/f.mp3"},
        {"http://127.0.0.1/stream", "http://127.0.0.1/stream"},
        {"rtp://127.0.0.1:5004", "rtp://127.0.0.1:5004"},
        {"file://E|/g.mp3", "file://E|/g.mp3"},
        {"a.mp3   \t", "file://C|/lists/a.mp3"},
        // Blanks before a name, and "." and ".." steps, are the writer's way of
        // naming the same file.
        {"  \ts1.wav", "file://C|/lists/s1.wav"},
        {"  http://127.0.0.1/stream ", "http://127.0.0.1/stream"},
        {"sub\\..\\s1.wav", "file://C|/lists/s1.wav"},
        {".\\sub\\.\\c.mp3", "file://C|/lists/sub/c.mp3"},
        {"..\\..\\..\\b.mp3", "file://C|/b.mp3"},
        {"D:\\x\\..\\..\\d.mp3", "file://D|/d.mp3"},
        {"\\\\server\\share\\..\\f.mp3", "file:////server/share/f.mp3"},
        {"sub\\", "file://C|/lists/sub/"},
        {"    ", nullptr},
        {"", nullptr},
    };
    std::string none;
    // With no folder to start from, the steps cancel out and no name is left, so there is no
    // location to give.
    EXPECT_FALSE(EntryLocation("sub\\..\\.", "", &none)) << none;
    for (const auto& row : cases) {
        std::string location;
        bool made = EntryLocation(row.entry, folder, &location);
        EXPECT_EQ(made, row.expected != nullptr) << row.entry;
        if (row.expected) {
            EXPECT_EQ(location, row.expected) << row.entry;
        }
    }
}

// A zero byte inside a line ends the entry where the C string ends: the blanks
// and CR before it go as final ones do (found by the playlist fuzzer).
TEST(EntryLocation, ZeroByteEndsTheEntry)
{
    const std::string folder = "C:\\lists\\";
    // The lengths are given because a string built from the literal alone would end at its first
    // zero byte. They count every byte: a.mp3, a blank, the zero and junk make 5 + 1 + 1 + 4 = 11.
    // Cutting at the zero comes before trimming, so the blank is then the last character and goes
    // too. With the zero in front nothing remains and the entry is skipped.
    const struct {
        std::string entry;
        const char* expected;  // null: skipped
    } cases[] = {
        {std::string("Length1=61\r\0\0xttp://host/x", 26), "file://C|/lists/Length1=61"},
        {std::string("a.mp3 \0junk", 11), "file://C|/lists/a.mp3"},
        {std::string("http://127.0.0.1/s\0x", 20), "http://127.0.0.1/s"},
        {std::string("\0b.mp3", 6), nullptr},
    };
    for (const auto& row : cases) {
        std::string location;
        bool made = EntryLocation(row.entry, folder, &location);
        EXPECT_EQ(made, row.expected != nullptr) << row.entry;
        if (row.expected) {
            EXPECT_EQ(location, row.expected) << row.entry;
        }
    }
    // The line as the fuzzer gave it, read from an M3U text first.
    std::vector<PlayListEntry> entries =
        ParseM3uText(std::string("Length1=61\r\0\0\0\0\0\0\0xttp://host/x\r\n", 33));
    // The CR in the middle of the line and the zero bytes after it do not make a second entry.
    ASSERT_EQ(entries.size(), 1u);
    std::string location;
    // A different folder from the rows above, so the drive in the result must come from the
    // argument.
    ASSERT_TRUE(EntryLocation(entries[0].location, "D:\\", &location));
    EXPECT_EQ(location, "file://D|/Length1=61");
}

// Turns file URLs back into Windows paths, with the drive written as C| or as C:, and leaves other
// URLs unchanged.
TEST(EntryLocation, PathsOfUrlsForWriting)
{
    EXPECT_EQ(LocationPath("file://C|/a.mp3"), "C:\\a.mp3");
    EXPECT_EQ(LocationPath("file:///C:/b.mp3"), "C:\\b.mp3");
    EXPECT_EQ(LocationPath("http://127.0.0.1/s"), "http://127.0.0.1/s");
    // The name alone has 400 characters, more than the 260 of MAX_PATH, so a conversion through a
    // buffer of that size would cut it or fail.
    std::string longUrl = "file://C|/" + std::string(400, 'n') + ".mp3";
    EXPECT_EQ(LocationPath(longUrl), "C:\\" + std::string(400, 'n') + ".mp3");
}

}  // namespace
