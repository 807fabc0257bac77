/*
 * Checks how an ID3v1 block is merged into track data that may already hold texts. The merge tests
 * shape a block in memory with chained setters, pass its bytes to MergeId3v1Block and compare the
 * fields that come out, so no file is needed. The genre table is checked by index too, since the
 * merged genre names depend on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MP3ID3v1.h"

namespace {

// Starts zeroed behind the TAG mark, so an untouched genre byte means index 0, Blues; rows that
// expect no genre set byte 127 to 148 or 255.
struct Block {
    uint8_t bytes[kId3v1BlockSize];
    Block() { std::memset(bytes, 0, sizeof bytes); std::memcpy(bytes, "TAG", 3); }
    // Pads the whole field before copying, so a text as long as the field ends without a
    // terminator. at + length has to stay within the block.
    Block& Text(size_t at, size_t length, const std::string& text, char pad = ' ')
    {
        std::memset(bytes + at, pad, length);
        std::memcpy(bytes + at, text.data(), std::min(text.size(), length));
        return *this;
    }
    Block& Byte(size_t at, uint8_t value)
    {
        bytes[at] = value;
        return *this;
    }
};

TEST(Id3v1Block, FieldsTrackAndGenre)
{
    // Fills the v1.0 comment, bytes 97 to 126: byte 125 is then 'c' and not zero, so no track is
    // read.
    const std::string long30(30, 'c');
    const struct {
        const char* label;
        Block block;
        std::string title, comment, genre;
        int32_t year, track;
    } cases[] = {
        {"padded with spaces", Block().Text(3, 30, "Let It Be").Byte(127, 17).Byte(125, ' '), "Let It Be", "", "Rock",
         0, 0},
        {"padded with NULs", Block().Text(3, 30, "Help", '\0').Byte(127, 0), "Help", "", "Blues", 0, 0},
        {"v1.1 track 7", Block().Text(97, 28, "note").Byte(125, 0).Byte(126, 7).Byte(127, 147), "", "note",
         "Synthpop", 0, 7},
        {"unsigned track 200", Block().Byte(125, 0).Byte(126, 200).Byte(127, 148), "", "", "", 0, 200},
        {"v1 full comment", Block().Text(97, 30, long30).Byte(127, 255), "", long30, "", 0, 0},
        {"v1.1 cuts comment at 28", Block().Text(97, 28, long30).Byte(125, 0).Byte(127, 255), "",
         std::string(28, 'c'), "", 0, 0},
        {"year digits", Block().Text(93, 4, "1969").Byte(127, 255), "", "", "", 1969, 0},
        {"year 19ab", Block().Text(93, 4, "19ab").Byte(127, 255), "", "", "", 19, 0},
        {"year letters", Block().Text(93, 4, "abcd").Byte(127, 255), "", "", "", 0, 0},
        {"trailing spaces and inner spaces", Block().Text(3, 30, " a  b  ").Byte(127, 255), " a  b", "", "", 0, 0},
    };
    for (const auto& row : cases) {
        TrackMetaData data;
        ASSERT_TRUE(MergeId3v1Block(row.block.bytes, &data)) << row.label;
        EXPECT_EQ(data.title, row.title) << row.label;
        EXPECT_EQ(data.comment, row.comment) << row.label;
        EXPECT_EQ(data.genre, row.genre) << row.label;
        EXPECT_EQ(data.year, row.year) << row.label;
        EXPECT_EQ(data.track, row.track) << row.label;
    }
}

TEST(Id3v1Block, MergesIntoWhatIsThere)
{
    TrackMetaData data;
    data.artist = "A much longer artist name";
    data.album = "x";
    data.genre = "Own";
    data.track = 3;
    Block block;
    // The 25-character artist outlasts the 5-character "Short", while "Album" replaces "x". The
    // blank in byte 125 makes this a v1.0 block.
    block.Text(33, 30, "Short").Text(63, 30, "Album").Byte(125, ' ').Byte(127, 200);
    ASSERT_TRUE(MergeId3v1Block(block.bytes, &data));
    EXPECT_EQ(data.artist, "A much longer artist name");
    EXPECT_EQ(data.album, "Album");
    EXPECT_EQ(data.genre, "Own");  // unknown index keeps the genre there
    EXPECT_EQ(data.track, 3);      // a v1.0 tag has no track

    Block notATag;
    notATag.bytes[0] = 'X';
    TrackMetaData untouched;
    untouched.title = "kept";
    EXPECT_FALSE(MergeId3v1Block(notATag.bytes, &untouched));
    EXPECT_EQ(untouched.title, "kept");
    EXPECT_FALSE(MergeId3v1Block(block.bytes, nullptr));
}

TEST(Id3v1Block, GenreTableEnds)
{
    EXPECT_STREQ(kId3v1Genres[0], "Blues");
    EXPECT_STREQ(kId3v1Genres[79], "Hard Rock");
    EXPECT_STREQ(kId3v1Genres[80], "Folk");
    EXPECT_STREQ(kId3v1Genres[147], "Synthpop");
    // Reads one past the last name, so the table needs an empty entry there.
    EXPECT_STREQ(kId3v1Genres[148], "");
}

}  // namespace
