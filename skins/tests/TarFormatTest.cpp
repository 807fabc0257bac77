#include "TarFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TarFormatTest, ParseOctalFields)
{
    struct Case {
        const char* text;
        int digits;
        int64_t value;
    } cases[] = {
        {"   1234 ", 8, 01234},
        {"0000644\0", 8, 0644},
        {"        ", 8, -1},         // white space only
        {"12x4", 4, -1},             // a non-octal digit
        {"1238", 4, -1},             // 8 is no octal digit
        {"17777777777", 11, 017777777777LL},
        {"777", 2, 077},             // stops at the field width
        {"\t 7\0", 4, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, parse_octal(c.digits, c.text)) << c.text;
}

TEST(TarFormatTest, HeaderRoundTripsAndChecksumIsChecked)
{
    unsigned char block[kTarBlock];
    ASSERT_TRUE(MakeTarHeader(block, "song.mp3", 1234567, 1700000000));
    EXPECT_EQ("song.mp3", TarHeaderName(block));
    EXPECT_EQ(1234567, parse_octal(11, reinterpret_cast<char*>(block + 124)));
    EXPECT_EQ(0, std::memcmp(block + 257, "ustar  \0", 8));
    EXPECT_EQ('0', block[156]);
    EXPECT_TRUE(TarHeaderIsValid(block));
    block[10] ^= 1;
    EXPECT_FALSE(TarHeaderIsValid(block));
    block[10] ^= 1;
    std::memcpy(block + 257, "ustar\0" "00", 8);  // POSIX magic
    EXPECT_FALSE(TarHeaderIsValid(block));
}

// Names of bytes above 0x7F (other code pages) make the signed sum negative; the
// header written for one must still pass the check (found by the header fuzzer).
TEST(TarFormatTest, HeaderWithNegativeChecksumReadsBack)
{
    const std::string names[] = {
        "skin/in/mama" + std::string(78, '\xAD') + "in.bmp",
        std::string(99, '\xFF'),
        "caf\xE9.bmp",
    };
    for (const std::string& name : names) {
        unsigned char block[kTarBlock];
        ASSERT_TRUE(MakeTarHeader(block, name, 100, 0));
        EXPECT_TRUE(TarHeaderIsValid(block)) << TarSignedSum(block);
        EXPECT_EQ(name, TarHeaderName(block));
    }
}

TEST(TarFormatTest, HeaderRefusesWhatItCannotHold)
{
    unsigned char block[kTarBlock];
    EXPECT_TRUE(MakeTarHeader(block, std::string(99, 'a'), 0, 0));
    EXPECT_FALSE(MakeTarHeader(block, std::string(100, 'a'), 0, 0));
    EXPECT_FALSE(MakeTarHeader(block, "", 0, 0));
    EXPECT_FALSE(MakeTarHeader(block, "big", kTarSizeMax + 1, 0));
    // A name that fills the field without its NUL is read back at 100 characters.
    std::memset(block, 'n', 120);
    EXPECT_EQ(std::string(100, 'n'), TarHeaderName(block));
}

TEST(TarFormatTest, PaddingEndsOnTheNextBlock)
{
    EXPECT_EQ(0u, TarPadding(0));
    EXPECT_EQ(511u, TarPadding(1));
    EXPECT_EQ(0u, TarPadding(512));
    EXPECT_EQ(1u, TarPadding(1023));
}

TEST(TarFormatTest, BaseNameCutsAtEveryWindowsSeparator)
{
    EXPECT_EQ("a.txt", TarBaseName("C:\\x\\y\\a.txt"));
    EXPECT_EQ("a.txt", TarBaseName("C:/x/a.txt"));
    EXPECT_EQ("a.txt", TarBaseName("C:a.txt"));
    EXPECT_EQ("a.txt", TarBaseName("a.txt"));
}

TEST(TarFormatTest, EntryNamesThatLeaveTheFolderOrNameDevices)
{
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"main.bmp", true}, {"..", false}, {".", false}, {"", false}, {"a\\b", false}, {"a/b", false},
        {"c:x", false}, {"CON", false}, {"con.txt", false}, {"Nul .bmp", false}, {"com1", false},
        {"LPT9.x", false}, {"com10", true}, {"console", true}, {"name.", false}, {"name ", false},
        {"a|b", false}, {"tab\tname", false}, {"...", false}, {"..x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, IsSafeEntryName(c.name)) << c.name;
    EXPECT_FALSE(IsSafeEntryName(std::string(256, 'x')));
}

TEST(TarFormatTest, MemberPathsStayInsideTheFolder)
{
    struct Case {
        const char* path;
        bool ok;
        size_t parts;
        bool folder;
    } cases[] = {
        {"Skins/Main.BMP", true, 2, false},
        {"skins/", true, 1, true},
        {"a\\b\\c", true, 3, false},
        {"../evil", false, 0, false},
        {"a/../../evil", false, 0, false},
        {"/etc/passwd", false, 0, false},
        {"\\windows\\x", false, 0, false},
        {"C:/x", false, 0, false},
        {"C:x", false, 0, false},
        {"a//b", false, 0, false},
        {"aux/x", false, 0, false},
        {"", false, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> parts;
        bool folder = false;
        EXPECT_EQ(c.ok, SplitMemberPath(c.path, &parts, &folder)) << c.path;
        if (c.ok) {
            EXPECT_EQ(c.parts, parts.size()) << c.path;
            EXPECT_EQ(c.folder, folder) << c.path;
        }
    }
}

}  // namespace
