/*
 * Checks how tar headers are written and read, and how a tar stream is unpacked. The header tests
 * work on a bare block of kTarBlock bytes, filled by MakeTarHeader or patched by hand at the field
 * offsets. The unpacking tests build an archive in memory, pass it as a TarStream and compare what
 * a recording TarMemberSink received with what was expected. A stream keeps its read position, so
 * an archive object serves for one walk. UnpackTarTree keeps the folders and lists the members it
 * refuses, while UnpackTarStream hands out base names and fails on a second folder or on a link.
 */
#include "TarFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The digit count is the width of the field, not a promise of that many digits: blanks around the
// number and a NUL inside the width are accepted. A failed parse gives -1, which no valid field
// can give, so callers can tell it from an empty file's 0.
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

// Each change to the block is made after the checksum was stored, so the header has to fail until
// the byte is put back.
TEST(TarFormatTest, HeaderRoundTripsAndChecksumIsChecked)
{
    unsigned char block[kTarBlock];
    ASSERT_TRUE(MakeTarHeader(block, "song.mp3", 1234567, 1700000000));
    EXPECT_EQ("song.mp3", TarHeaderName(block));
    EXPECT_EQ(1234567, parse_octal(11, reinterpret_cast<char*>(block + 124)));
    EXPECT_EQ(0, std::memcmp(block + 257, "ustar  \0", 8));
    EXPECT_EQ('0', block[156]);
    EXPECT_TRUE(TarHeaderIsValid(block));
    // Byte 10 lies behind the NUL of the eight-character name. The name still reads the same, yet
    // the sum moves by one, so the check must cover the whole block and not just the visible text.
    block[10] ^= 1;
    EXPECT_FALSE(TarHeaderIsValid(block));
    block[10] ^= 1;
    // Another magic, or the POSIX one under a checksum of the GNU one.
    std::memcpy(block + 257, "ustar\0" "00", 8);
    EXPECT_FALSE(TarHeaderIsValid(block));
    std::memcpy(block + 257, "tar\0\0\0\0\0", 8);
    EXPECT_FALSE(TarHeaderIsValid(block));
}

// Names of bytes above 0x7F (other code pages) make the signed sum negative; the
// header written for one must still pass the check (found by the header fuzzer).
TEST(TarFormatTest, HeaderWithNegativeChecksumReadsBack)
{
    // As signed chars, the 78 bytes of 0xAD add 78 * -83 = -6474 to the sum, while 99 bytes of
    // 0xFF add just -99. The lengths stay within the 99 characters that MakeTarHeader takes.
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

// GNU tar sums the header's bytes unsigned: a name with bytes above 0x7F has
// another sum than ours, and both are read.
TEST(TarFormatTest, UnsignedChecksumsAreReadToo)
{
    unsigned char block[kTarBlock];
    ASSERT_TRUE(MakeTarHeader(block, "caf\xE9.txt", 1, 0));
    // The checksum field counts as eight blanks while the sum is taken. The old digits must go
    // first, or they would be summed too.
    std::memset(block + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char byte : block)
        sum += byte;
    // Six digits and the NUL take seven bytes, which leaves the eighth as the blank set above. The
    // largest possible sum, 512 * 255 = 130560, is 0377000 in octal and fits. For the one byte
    // 0xE9 this sum is 256 above the signed one, as it counts 233 instead of -23.
    std::snprintf(reinterpret_cast<char*>(block + 148), 8, "%06o", sum);
    EXPECT_TRUE(TarHeaderIsValid(block));
}

TEST(TarFormatTest, SizesInOctalAndBase256)
{
    unsigned char block[kTarBlock] = {};
    std::memcpy(block + 124, "00000001750\0", 12);
    EXPECT_EQ(01750, TarHeaderSize(block));
    // Twelve digits fill the field to its last byte, so the reader has to stop at the width and
    // not look for a NUL.
    std::memcpy(block + 124, "777777777777", 12);  // twelve digits, no end
    EXPECT_EQ(0777777777777LL, TarHeaderSize(block));
    // The top bit of the first byte marks a base-256 number with its highest byte first. The 2
    // stands four bytes before the end and weighs 256^4, which gives 2 * 2^32 + 1 = 8589934593.
    unsigned char big[12] = {0x80, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1};  // 8 GB + 1
    std::memcpy(block + 124, big, 12);
    EXPECT_EQ((2LL << 32) + 1, TarHeaderSize(block));
    big[0] = 0xFF;  // negative
    std::memcpy(block + 124, big, 12);
    EXPECT_EQ(-1, TarHeaderSize(block));
}

// The name needs room for its NUL in a field of 100 bytes: 99 characters pass and 100 do not. An
// empty name and a size one above kTarSizeMax are refused as well.
TEST(TarFormatTest, HeaderRefusesWhatItCannotHold)
{
    unsigned char block[kTarBlock];
    EXPECT_TRUE(MakeTarHeader(block, std::string(99, 'a'), 0, 0));
    EXPECT_FALSE(MakeTarHeader(block, std::string(100, 'a'), 0, 0));
    EXPECT_FALSE(MakeTarHeader(block, "", 0, 0));
    EXPECT_FALSE(MakeTarHeader(block, "big", kTarSizeMax + 1, 0));
    // A name that fills the field without its NUL is read back at 100 characters.
    std::memset(block, 'n', 120);
    // The 120 bytes run on past the name field, so a reader that went by the NUL alone would
    // return more than 100 characters.
    EXPECT_EQ(std::string(100, 'n'), TarHeaderName(block));
}

// The padding fills up the last block and is 0 for a size that already ends on one: 1023 needs 1
// byte to reach 1024, while 512 needs none rather than a whole extra block.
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

// Device names count in any case and with an extension or a blank behind them, as in "Nul .bmp",
// but com10 and console are ordinary names. A dot or blank at the end is refused because Windows
// drops it, which would make the file's name differ from the one tested.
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

// Both slashes separate parts, and each part has to pass as a name of its own, which is why
// "aux/x" and the empty part in "a//b" fail. A slash at the end marks a folder and adds no part.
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
        // The parts and the folder flag are compared for accepted paths alone; what a refused path
        // leaves in them is not part of the contract tested here.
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
        // At the end of the bytes this gives 0, which tells the reader that the stream is over.
        // at_ never passes the size, so the subtraction cannot wrap.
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
    // The padding follows the bytes really present, not the declared size. With data 0 the result
    // is a lone header, so a member can announce gigabytes in 512 bytes.
    return std::string(reinterpret_cast<char*>(header), kTarBlock) + std::string(data, 'x') +
           std::string(TarPadding(data), '\0');
}

TEST(TarFormatTest, UnpackingStopsBeforeAMemberPastItsLimits)
{
    // The limits are inclusive: 1000 + 2000 bytes reach maxBytes exactly and still pass. The
    // totals include the member that broke the limit, as with the 8000 MB announced by "zeros". In
    // the last case the fourth entry is counted but its byte is not, so the expected totals are 4
    // entries and 3 bytes.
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

namespace {

// Tar blocks put together in memory, as a stream for the walk.
class Blocks : public TarStream {
public:
    // A member as our writer lays it out (a long name first when needed).
    Blocks& Member(const std::string& name, const std::string& data = "")
    {
        // The builders return the object itself so that calls can be chained in archive order.
        std::vector<unsigned char> headers;
        EXPECT_TRUE(MakeTarMemberHeaders(name, data.size(), 0, &headers)) << name;
        bytes_.insert(bytes_.end(), headers.begin(), headers.end());
        return Data(data);
    }
    // A header of any type, magic and prefix, its checksum made again.
    Blocks& Header(const std::string& name, char type, const std::string& data = "", bool posix = false,
                   const std::string& prefix = "")
    {
        unsigned char block[kTarBlock];
        EXPECT_TRUE(MakeTarHeader(block, name, data.size(), 0));
        block[156] = static_cast<unsigned char>(type);
        if (posix)
            std::memcpy(block + 257, "ustar\0" "00", 8);
        std::memcpy(block + 345, prefix.data(), prefix.size());
        // The checksum comes last, since the type, magic and prefix set above change the sum that
        // MakeTarHeader stored.
        std::memset(block + 148, ' ', 8);
        // The mask keeps 18 bits, which is six octal digits, so that even a negative sum fits the
        // field.
        std::snprintf(reinterpret_cast<char*>(block + 148), 8, "%06o", TarSignedSum(block) & 0777777);
        bytes_.insert(bytes_.end(), block, block + kTarBlock);
        return Data(data);
    }
    Blocks& End()
    {
        // Two zero blocks end an archive. A test that leaves them out gets kTarReadFailed from the
        // walk.
        bytes_.resize(bytes_.size() + 2 * kTarBlock, 0);
        return *this;
    }
    int Read(unsigned char* data, unsigned size) override
    {
        size_t n = std::min<size_t>(size, bytes_.size() - at_);
        std::memcpy(data, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }

private:
    Blocks& Data(const std::string& data)
    {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        bytes_.resize(bytes_.size() + TarPadding(data.size()), 0);
        return *this;
    }
    std::vector<unsigned char> bytes_;
    size_t at_ = 0;
};

// What a walk made: "folder\sub/" for folders, "name=data" for files.
class Recorder : public TarMemberSink {
public:
    // Write appends to the last entry, so it relies on Open having been called for that file and
    // on no MakeFolder in between.
    int Open(const std::string& name) override
    {
        made.push_back(name + "=");
        return kTarOk;
    }
    int Write(const unsigned char* data, unsigned size) override
    {
        made.back().append(reinterpret_cast<const char*>(data), size);
        return kTarOk;
    }
    int Close() override { return kTarOk; }
    int MakeFolder(const std::string& name) override
    {
        made.push_back(name + "/");
        return kTarOk;
    }
    // A limit of the test's own, standing for a path too long for the target folder. It lets the
    // 158-character long name through and turns away the one of 210.
    bool Fits(const std::string& name) const override { return name.size() < 200; }
    std::vector<std::string> made;
};

typedef std::vector<std::string> Names;

// One pax record, its length counting its own digits.
std::string PaxRecord(const std::string& key, const std::string& value)
{
    // The length includes its own digits, so adding them may lengthen it; the second pass settles
    // that. For "path" and "ab" the body is 9, the first pass gives 10, the second 11, and "11
    // path=ab" with its line end is 11 bytes long.
    size_t body = key.size() + value.size() + 3;  // blank, "=", line end
    size_t length = body + std::to_string(body).size();
    length = body + std::to_string(length).size();
    return std::to_string(length) + " " + key + "=" + value + "\n";
}

}  // namespace

TEST(TarWalkTest, TreeKeepsFoldersLongNamesAndPosixPaths)
{
    const std::string longName = "dir/" + std::string(150, 'l') + ".txt";
    Blocks archive;
    // Each way of naming a member occurs once: a plain name, a long name in a header of its own, a
    // leading "./", a POSIX prefix and a pax path that replaces "short-name". The "./" folder
    // itself must leave no trace in the result.
    archive.Member("dir/").Member("dir/sub/").Member("dir/sub/f.txt", "one").Member(longName, "long")
        .Header("./", '5').Header("./top.txt", '0', "dot")
        .Header("p.txt", '0', "prefixed", true, "pre/fix")
        .Header("PaxHeaders/x", 'x', PaxRecord("mtime", "1.5") + PaxRecord("path", "pax/\xC3\xA9t\xC3\xA9.txt"), true)
        .Header("short-name", '0', "pax", true)
        .End();
    Recorder out;
    std::vector<std::string> failed;
    TarRefusedList refused;
    ASSERT_EQ(kTarOk, UnpackTarTree(archive, out, &failed, &refused));
    Names expected = {"dir/", "dir\\sub/", "dir\\sub\\f.txt=one", "dir\\" + std::string(150, 'l') + ".txt=long",
                      "top.txt=dot", "pre\\fix\\p.txt=prefixed", "pax\\\xC3\xA9t\xC3\xA9.txt=pax"};
    EXPECT_EQ(expected, out.made);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(0u, refused.total);
}

TEST(TarWalkTest, SpecialAndOutsideMembersAreLeftOutByNameAndTheRestComesOut)
{
    Blocks archive;
    archive.Header("hard", '1').Header("soft", '2').Header("tty", '3').Header("disk", '4').Header("pipe", '6')
        .Header("sparse", 'S', "x").Member("../up.txt", "x").Member("/abs.txt", "x").Member("C:/drive.txt", "x")
        .Member("a/CON.txt", "x").Member("a\\..\\..\\b.txt", "x").Member(std::string(210, 'w'), "x")
        .Member("kept.txt", "kept").End();
    Recorder out;
    std::vector<std::string> failed;
    TarRefusedList refused;
    ASSERT_EQ(kTarOk, UnpackTarTree(archive, out, &failed, &refused));
    EXPECT_EQ(Names{"kept.txt=kept"}, out.made);
    struct Expected {
        std::string name;
        TarRefusal why;
    } expected[] = {
        {"hard", kTarRefusedLink}, {"soft", kTarRefusedLink}, {"tty", kTarRefusedDevice},
        {"disk", kTarRefusedDevice}, {"pipe", kTarRefusedDevice}, {"sparse", kTarRefusedType},
        {"../up.txt", kTarRefusedOutside}, {"/abs.txt", kTarRefusedOutside}, {"C:/drive.txt", kTarRefusedOutside},
        {"a/CON.txt", kTarRefusedName}, {"a\\..\\..\\b.txt", kTarRefusedOutside},
        {std::string(210, 'w'), kTarRefusedTooLong},
    };
    // This has to be an ASSERT: the loop below indexes expected by the length of the refused list
    // and would run past its end if that list were longer.
    ASSERT_EQ(sizeof expected / sizeof expected[0], refused.listed.size());
    EXPECT_EQ(refused.listed.size(), refused.total);
    for (size_t i = 0; i < refused.listed.size(); ++i) {
        EXPECT_EQ(expected[i].name, refused.listed[i].name) << i;
        EXPECT_EQ(expected[i].why, refused.listed[i].why) << expected[i].name;
    }
}

TEST(TarWalkTest, DamageEndsTheWalkWithItsCode)
{
    // A long name with no member after it, but with a proper end, counts as a finished archive. In
    // the last case the length 10 matches the bytes present, yet the tenth is "b" where the line
    // end belongs.
    struct Case {
        const char* label;
        Blocks archive;
        int result;
    } cases[] = {
        {"no end", Blocks().Member("a.txt", "a"), kTarReadFailed},
        {"long name past the bound", Blocks().Header("././@LongLink", 'L', std::string(kTarLongNameMax + 2000, 'n')),
         kTarBadFormat},
        {"long name cut short", Blocks().Header("././@LongLink", 'L', "abc").End(), kTarOk},
        {"malformed pax record", Blocks().Header("x", 'x', "99 path=a\n").Member("a.txt", "a").End(), kTarBadFormat},
        {"pax record without its line end", Blocks().Header("x", 'x', "10 path=ab").Member("a", "a").End(),
         kTarBadFormat},
    };
    // The reference is not const because reading moves the archive's position.
    for (Case& c : cases) {
        Recorder out;
        std::vector<std::string> failed;
        TarRefusedList refused;
        EXPECT_EQ(c.result, UnpackTarTree(c.archive, out, &failed, &refused)) << c.label;
    }
}

TEST(TarWalkTest, FlatLayoutTakesBaseNamesAndOneFolder)
{
    Blocks one;
    one.Member("theme/").Member("theme/main.bmp", "bmp").Member("theme/" + std::string(120, 'q'), "q").End();
    Recorder out;
    std::vector<std::string> failed;
    ASSERT_EQ(kTarOk, UnpackTarStream(one, out, &failed));
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ((Names{"main.bmp=bmp", std::string(120, 'q') + "=q"}), out.made);

    Blocks two;
    two.Member("a/").Member("b/").End();
    EXPECT_EQ(kTarBadFormat, UnpackTarStream(two, out, &failed));
    // The tree walk lists a link as refused and goes on; the flat layout gives up the whole
    // archive.
    Blocks link;
    link.Header("l", '2').End();
    EXPECT_EQ(kTarBadFormat, UnpackTarStream(link, out, &failed));
}
