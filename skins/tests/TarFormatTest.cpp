#include "TarFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// The inflated stream of an archive held in memory.
class MemoryStream : public TarStream {
public:
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
    int Read(unsigned char* data, unsigned size) override
    {
        size_t n = std::min<size_t>(size, bytes_.size() - at_);
        std::memcpy(data, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }

private:
    std::string bytes_;
    size_t at_ = 0;
};

// Members opened and bytes written, as the folder would receive them.
class CountingSink : public TarMemberSink {
public:
    int Open(const std::string& base) override
    {
        opened.push_back(base);
        return kTarOk;
    }
    int Write(const unsigned char*, unsigned size) override
    {
        written += size;
        return kTarOk;
    }
    int Close() override { return kTarOk; }
    std::vector<std::string> opened;
    uint64_t written = 0;
};

// A member: its header announcing `declared` bytes, then `data` bytes.
std::string Member(const std::string& name, uint64_t declared, size_t data)
{
    unsigned char header[kTarBlock];
    EXPECT_TRUE(MakeTarHeader(header, name, declared, 0));
    return std::string(reinterpret_cast<char*>(header), kTarBlock) + std::string(data, 'x') +
           std::string(TarPadding(data), '\0');
}

TEST(TarFormatTest, UnpackingStopsBeforeAMemberPastItsLimits)
{
    UnpackLimits limits;
    limits.maxBytes = 3000;
    limits.maxEntries = 3;
    struct Case {
        std::string archive;
        int result;
        std::vector<std::string> opened;
        uint64_t written, counted;
        uint32_t entries;
    } cases[] = {
        {Member("a", 1000, 1000) + Member("b", 2000, 2000) + std::string(1024, '\0'), kTarOk, {"a", "b"}, 3000, 3000, 2},
        // A header announcing gigabytes is refused on its own figure: nothing
        // of it is written, whatever the stream holds.
        {Member("a", 1000, 1000) + Member("zeros", uint64_t(8000) << 20, 0), kTarNoRoom, {"a"}, 1000,
         1000 + (uint64_t(8000) << 20), 2},
        {Member("a", 1, 1) + Member("b", 1, 1) + Member("c", 1, 1) + Member("d", 1, 1), kTarNoRoom, {"a", "b", "c"}, 3,
         3, 4},
    };
    for (const Case& c : cases) {
        MemoryStream in(c.archive);
        CountingSink out;
        std::vector<std::string> failed;
        UnpackTotals totals;
        EXPECT_EQ(c.result, UnpackTarStream(in, out, &failed, limits, &totals));
        EXPECT_EQ(c.opened, out.opened);
        EXPECT_EQ(c.written, out.written);
        EXPECT_EQ(c.counted, totals.bytes);
        EXPECT_EQ(c.entries, totals.entries);
    }
}

}  // namespace
