// The ID3v1 writer against hand-made 128-byte blocks.
#include <gtest/gtest.h>

#include <string>

#include "Id3v1.h"
#include "TestEnv.h"
#include "audrel.h"

namespace {

using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

// Filling up first and cutting afterwards covers both cases: "abc" at width 4 becomes "abc ", a
// longer text loses its end, and an empty one becomes all spaces.
std::string Pad(const std::string& text, size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

// The block as the format lays it out, built independently of the writer.
std::string Block(const std::string& title, const std::string& artist, const std::string& album,
                  const std::string& year, const std::string& comment, int track, int genre)
{
    // The fields make 3 + 30 + 30 + 30 + 4 + 30 = 127 bytes; the genre added at the end completes
    // the 128.
    std::string block = "TAG" + Pad(title, 30) + Pad(artist, 30) + Pad(album, 30) + Pad(year, 4) + Pad(comment, 30);
    // A track number takes the last two bytes of the comment field: a zero at 125 and the number
    // at 126, which leaves 28 characters for the comment. Track 0 means none, and the comment
    // keeps all 30.
    if (track != 0) {
        block[125] = '\0';
        block[126] = static_cast<char>(track);
    }
    block += static_cast<char>(genre);
    return block;
}

struct TagCase {
    const char* name;
    const char* title;
    const char* artist;
    const char* album;
    const char* comment;
    // Year 0 stands for no year and leaves the field blank.
    int year;
    int track;
    const char* genre;  // null: none
    std::string expected;
};

TEST(Id3v1Writer, BuildsTheBlockOfEachRecord)
{
    const std::string c30 = "0123456789abcdefghijABCDEFGHIJ";
    const std::string t40 = c30 + "KLMNOPQRST";
    // Some values are worked out on the way: year 99 is written as "0099", 12345 keeps "1234", and
    // track 0x103 keeps its low byte, 3. A genre is either one byte with the number ("\x11" is
    // 17), a decimal text or a name; none or an unknown name gives 255.
    const TagCase cases[] = {
        {"plain", "Song", "Band", "Disc", "Nice", 2001, 0, "\x11", Block("Song", "Band", "Disc", "2001", "Nice", 0, 17)},
        {"short year", "abc", nullptr, nullptr, nullptr, 99, 0, nullptr, Block("abc", "", "", "0099", "", 0, 255)},
        {"track with full comment", "", "", "", c30.c_str(), 0, 7, "\x01",
         Block("", "", "", "", c30.substr(0, 28), 7, 1)},
        {"long title cut", t40.c_str(), nullptr, nullptr, nullptr, 0, 0, nullptr, Block(c30, "", "", "", "", 0, 255)},
        {"five-digit year keeps four", nullptr, nullptr, nullptr, nullptr, 12345, 0, nullptr,
         Block("", "", "", "1234", "", 0, 255)},
        {"empty record", nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, Block("", "", "", "", "", 0, 255)},
        {"track past a byte", "t", nullptr, nullptr, nullptr, 0, 0x103, nullptr, Block("t", "", "", "", "", 3, 255)},
        // The tag reader stores names: they go back to their numbers.
        {"genre name", "n", nullptr, nullptr, nullptr, 0, 0, "Rock", Block("n", "", "", "", "", 0, 17)},
        {"genre name of the extension, any case", "n", nullptr, nullptr, nullptr, 0, 0, "sYNTHPOP",
         Block("n", "", "", "", "", 0, 147)},
        {"first genre name", "n", nullptr, nullptr, nullptr, 0, 0, "Blues", Block("n", "", "", "", "", 0, 0)},
        {"genre as decimal text", "n", nullptr, nullptr, nullptr, 0, 0, "80", Block("n", "", "", "", "", 0, 80)},
        {"unknown genre name", "n", nullptr, nullptr, nullptr, 0, 0, "Polka Noir", Block("n", "", "", "", "", 0, 255)},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = ScratchDir() + "tag.mp3";
        ASSERT_TRUE(WriteFile(path, std::string(300, 'x')));
        ID3Info info;
        info.SetComment(nullptr);
        // A new record carries the comment "KOVA", and a null given to a setter changes nothing.
        // So the default is freed by hand, and the field cleared so that no freed pointer stays
        // behind; otherwise the cases without a comment would not get blanks.
        free(info.comment);
        info.comment = nullptr;
        info.SetTitle(c.title);
        info.SetArtist(c.artist);
        info.SetAlbum(c.album);
        info.SetComment(c.comment);
        info.SetGenre(c.genre);
        info.year = c.year;
        info.track = c.track;
        ASSERT_EQ(MP3SetID3v1Info(path.c_str(), &info), 0);
        std::string file = ReadFile(path);
        // 300 bytes of audio and one block of 128. The audio must come through unchanged in front
        // of the tag.
        ASSERT_EQ(file.size(), 428u);
        EXPECT_EQ(file.substr(0, 300), std::string(300, 'x'));
        EXPECT_EQ(file.substr(300), c.expected);
    }
}

// A first byte of 0 looks like an empty text, but the pointer is not null, so it must count as
// genre 0. Only a missing genre is written as 255.
TEST(Id3v1Writer, GenreZeroIsWrittenAsZero)
{
    std::string path = ScratchDir() + "genre0.mp3";
    ASSERT_TRUE(WriteFile(path, "frames"));
    ID3Info info;
    // Genre 0 ("Blues") as the application stores it: a byte block whose
    // first byte is the number.
    info.genre = static_cast<char*>(calloc(2, 1));
    ASSERT_EQ(MP3SetID3v1Info(path.c_str(), &info), 0);
    std::string file = ReadFile(path);
    ASSERT_EQ(file.size(), 6u + 128u);
    // The genre is the last byte of the block, number 127, behind the 6 bytes of "frames".
    EXPECT_EQ(file[6 + 127], '\0');
}

TEST(Id3v1Writer, ReplacesOnlyAnExactTag)
{
    struct Case {
        const char* name;
        std::string before;
        // Size after both writes. The old tag of "tagged once" is replaced, 500 + 128; the
        // lower-case one counts as audio, so its 128 bytes stay and a new block follows, 628 +
        // 128.
        size_t expectedSize;
    };
    const std::string audio(500, 'a');
    const std::string oldTag = Block("old", "", "", "", "", 0, 3);
    const Case cases[] = {
        {"untagged", audio, 500 + 128},
        {"tagged once", audio + oldTag, 500 + 128},
        // Audio whose last 128 bytes happen to start with "tag" is no tag.
        {"lower-case tag is audio", audio + "tag" + std::string(125, 'z'), 628 + 128},
        {"shorter than a block", "abc", 3 + 128},
        {"empty", "", 128},
    };
    ID3Info info;
    info.SetTitle("new");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = ScratchDir() + "retag.mp3";
        ASSERT_TRUE(WriteFile(path, c.before));
        ASSERT_EQ(MP3SetID3v1Info(path.c_str(), &info), 0);
        ASSERT_EQ(MP3SetID3v1Info(path.c_str(), &info), 0);  // twice: still one tag
        std::string file = ReadFile(path);
        ASSERT_EQ(file.size(), c.expectedSize);
        // The record's comment was not set, so the default "KOVA" is written.
        EXPECT_EQ(file.substr(file.size() - 128), Block("new", "", "", "", "KOVA", 0, 255));
        // Everything in front of the new block must be the old content. For "tagged once" that is
        // the 500 bytes of audio without the old tag.
        size_t kept = c.expectedSize - 128;
        EXPECT_EQ(file.substr(0, kept), c.before.substr(0, kept));
    }
}

TEST(Id3v1Writer, AnEditChangesOnlyTheFieldsEdited)
{
    // A tag another program wrote, padded with zero bytes, year "0": read as
    // Info reads it, one field changed, written back.
    auto zeros = [](const std::string& text, size_t width) { return (text + std::string(width, '\0')).substr(0, width); };
    // Zero padding and the year "0" are forms the writer would not produce itself: it pads with
    // spaces and leaves year 0 blank. So any field it rewrites needlessly shows up as a
    // difference.
    std::string theirs = "TAG" + zeros("Heroes", 30) + zeros("Bowie", 30) + zeros("Heroes", 30) + zeros("0", 4) +
                         zeros("nice", 28) + std::string(1, '\0') + std::string(1, '\x05') + std::string(1, '\x11');
    ASSERT_EQ(theirs.size(), 128u);
    struct Case {
        const char* name;
        // Changes one field of the record as read; the lambdas capture nothing, so they convert to
        // a plain function pointer.
        void (*edit)(ID3Info*);
        // The offsets follow the block: title from 3, year from 93, comment from 97, track at 126.
        // The edited comment is padded to 28 and not 30, because the track bytes behind it must
        // survive.
        std::string expected;
    } cases[] = {
        {"nothing", [](ID3Info*) {}, theirs},
        {"title", [](ID3Info* i) { i->SetTitle("Helden"); }, theirs.substr(0, 3) + Pad("Helden", 30) + theirs.substr(33)},
        {"year", [](ID3Info* i) { i->year = 1977; }, theirs.substr(0, 93) + "1977" + theirs.substr(97)},
        {"track", [](ID3Info* i) { i->track = 6; }, theirs.substr(0, 126) + "\x06" + theirs.substr(127)},
        {"comment", [](ID3Info* i) { i->SetComment("great"); }, theirs.substr(0, 97) + Pad("great", 28) + theirs.substr(125)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = ScratchDir() + "edit.mp3";
        ASSERT_TRUE(WriteFile(path, std::string(200, 'a') + theirs));
        // The fields as the tag reader gives them to the Info dialog.
        ID3Info info;
        // The record holds the same values as the tag in another form: "Rock" for byte 17, the
        // number 0 for the text "0". An unedited field must compare equal in spite of that and
        // keep its old bytes.
        info.SetTitle("Heroes");
        info.SetArtist("Bowie");
        info.SetAlbum("Heroes");
        info.SetComment("nice");
        info.SetGenre("Rock");
        info.year = 0;
        info.track = 5;
        c.edit(&info);
        ASSERT_EQ(MP3SetID3v1Info(path.c_str(), &info), 0);
        std::string file = ReadFile(path);
        ASSERT_EQ(file.size(), 328u);
        EXPECT_EQ(file.substr(200), c.expected);
    }
}

TEST(Id3v1Writer, RefusesWhatItCannotWrite)
{
    ID3Info info;
    EXPECT_EQ(MP3SetID3v1Info((ScratchDir() + "missing.mp3").c_str(), &info), -1);
    EXPECT_EQ(MP3SetID3v1Info((ScratchDir() + "x.mp3").c_str(), nullptr), -1);
    ID3TAGDATA tag = {};
    EXPECT_EQ(MP3id3v1_write((ScratchDir() + "x.mp3").c_str(), &tag), -1);  // never made
}

TEST(Id3v1Writer, SetPadsOnlyShorterTexts)
{
    char field[8] = "ab";
    // The text grows in place to 5 characters plus the end mark, so the buffer needs at least 6
    // bytes.
    MP3id3v1_set(field, 5);
    EXPECT_STREQ(field, "ab   ");
    char full[8] = "abcdefg";
    // A text that is already longer is left whole, not cut to the width. Cutting a long title to
    // its field is up to the code that builds the block.
    MP3id3v1_set(full, 5);
    EXPECT_STREQ(full, "abcdefg");
}

TEST(MediaRecords, SettersFollowTheTextRule)
{
    ID3Info info;
    EXPECT_STREQ(info.comment, "KOVA");
    // A setter returns the size stored, end mark included: "abc" gives 4. Null returns 0 and keeps
    // the old text, while an empty text also returns 0 but clears the field to null.
    EXPECT_EQ(info.SetArtist("abc"), 4);
    EXPECT_EQ(info.SetArtist(nullptr), 0);
    EXPECT_STREQ(info.artist, "abc");
    EXPECT_EQ(info.SetArtist(""), 0);
    EXPECT_EQ(info.artist, nullptr);
    MediaFileInfo media;
    EXPECT_EQ(media.SetPath("C:\\a.wav"), 9);
    EXPECT_STREQ(media.path, "C:\\a.wav");
    // These are the values a new record starts with, apart from the path set above. It also comes
    // with an ID3 record of its own.
    EXPECT_EQ(media.quality, -1);
    EXPECT_EQ(media.volume, 1.0f);
    EXPECT_STREQ(media.comment, "KOVA");
    EXPECT_NE(media.id3v1, nullptr);
}

}  // namespace
