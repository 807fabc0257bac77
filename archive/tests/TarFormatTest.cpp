#include "TarFormat.h"

#include "HostTool.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
    // Another magic, or the POSIX one under a checksum of the GNU one.
    std::memcpy(block + 257, "ustar\0" "00", 8);
    EXPECT_FALSE(TarHeaderIsValid(block));
    std::memcpy(block + 257, "tar\0\0\0\0\0", 8);
    EXPECT_FALSE(TarHeaderIsValid(block));
    // The forms other writers leave, each under its own checksum: POSIX's
    // version "00" or two NULs, and no magic at all (V7 headers, GNU's
    // volume label).
    const char* const others[] = {"ustar\0" "00", "ustar\0\0\0", "\0\0\0\0\0\0\0\0", "ustar\0" "0\0"};
    const bool valid[] = {true, true, true, false};
    for (size_t i = 0; i < 4; ++i) {
        std::memcpy(block + 257, others[i], 8);
        std::memset(block + 148, ' ', 8);
        std::snprintf(reinterpret_cast<char*>(block + 148), 8, "%06o", TarSignedSum(block) & 0777777);
        EXPECT_EQ(valid[i], TarHeaderIsValid(block)) << i;
    }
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

// GNU tar sums the header's bytes unsigned: a name with bytes above 0x7F has
// another sum than ours, and both are read.
TEST(TarFormatTest, UnsignedChecksumsAreReadToo)
{
    unsigned char block[kTarBlock];
    ASSERT_TRUE(MakeTarHeader(block, "caf\xE9.txt", 1, 0));
    std::memset(block + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char byte : block)
        sum += byte;
    std::snprintf(reinterpret_cast<char*>(block + 148), 8, "%06o", sum);
    EXPECT_TRUE(TarHeaderIsValid(block));
}

TEST(TarFormatTest, SizesInOctalAndBase256)
{
    unsigned char block[kTarBlock] = {};
    std::memcpy(block + 124, "00000001750\0", 12);
    EXPECT_EQ(01750, TarHeaderSize(block));
    std::memcpy(block + 124, "777777777777", 12);  // twelve digits, no end
    EXPECT_EQ(0777777777777LL, TarHeaderSize(block));
    unsigned char big[12] = {0x80, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1};  // 8 GB + 1
    std::memcpy(block + 124, big, 12);
    EXPECT_EQ((2LL << 32) + 1, TarHeaderSize(block));
    big[0] = 0xFF;  // negative
    std::memcpy(block + 124, big, 12);
    EXPECT_EQ(-1, TarHeaderSize(block));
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
        // Empty and "." levels pass over, as in every unpacker.
        {"a//b", true, 2, false},
        {"./here/x", true, 2, false},
        {"./", false, 0, true},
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

namespace {

// Tar blocks put together in memory, as a stream for the walk.
class Blocks : public TarStream {
public:
    // A member as our writer lays it out (a long name first when needed).
    Blocks& Member(const std::string& name, const std::string& data = "")
    {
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
        std::memset(block + 148, ' ', 8);
        std::snprintf(reinterpret_cast<char*>(block + 148), 8, "%06o", TarSignedSum(block) & 0777777);
        bytes_.insert(bytes_.end(), block, block + kTarBlock);
        return Data(data);
    }
    Blocks& End()
    {
        bytes_.resize(bytes_.size() + 2 * kTarBlock, 0);
        return *this;
    }
    // Bytes as they are: a block made elsewhere, data without padding.
    Blocks& Raw(const std::string& bytes)
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Data padded to the next block.
    Blocks& Padded(const std::string& data) { return Data(data); }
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
    bool Fits(const std::string& name, bool) const override { return name.size() < 200; }
    std::vector<std::string> made;
};

typedef std::vector<std::string> Names;

// One pax record, its length counting its own digits.
std::string PaxRecord(const std::string& key, const std::string& value)
{
    size_t body = key.size() + value.size() + 3;  // blank, "=", line end
    size_t length = body + std::to_string(body).size();
    length = body + std::to_string(length).size();
    return std::to_string(length) + " " + key + "=" + value + "\n";
}

// Puts the checksum of the block's bytes into its field.
void Resum(std::string* block)
{
    std::memset(&(*block)[148], ' ', 8);
    std::snprintf(&(*block)[148], 8, "%06o",
                  TarSignedSum(reinterpret_cast<const unsigned char*>(block->data())) & 0777777);
}

// A header of any type that declares `declared` bytes, whatever follows it.
std::string Declaring(const std::string& name, char type, uint64_t declared)
{
    std::string block(kTarBlock, '\0');
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&block[0]);
    EXPECT_TRUE(MakeTarHeader(bytes, name, declared, 0));
    block[156] = type;
    Resum(&block);
    return block;
}

void PutOctal(std::string* block, size_t at, uint64_t value)
{
    std::snprintf(&(*block)[at], 13, "%011llo", static_cast<unsigned long long>(value));
}

typedef std::vector<std::pair<uint64_t, uint64_t>> Chunks;  // offset, bytes

// An old GNU sparse header ("S") of `stored` bytes of data: the first four
// chunks in the header, the rest in extension blocks of 21 after it.
std::string OldSparse(const std::string& name, uint64_t stored, uint64_t realSize, const Chunks& chunks)
{
    std::string blocks = Declaring(name, 'S', stored);
    for (size_t i = 0; i < chunks.size() && i < 4; ++i) {
        PutOctal(&blocks, 386 + 24 * i, chunks[i].first);
        PutOctal(&blocks, 386 + 24 * i + 12, chunks[i].second);
    }
    blocks[482] = chunks.size() > 4 ? 1 : 0;
    PutOctal(&blocks, 483, realSize);
    Resum(&blocks);
    for (size_t first = 4; first < chunks.size(); first += 21) {
        std::string extension(kTarBlock, '\0');
        for (size_t i = first; i < chunks.size() && i < first + 21; ++i) {
            PutOctal(&extension, 24 * (i - first), chunks[i].first);
            PutOctal(&extension, 24 * (i - first) + 12, chunks[i].second);
        }
        extension[504] = first + 21 < chunks.size() ? 1 : 0;
        blocks += extension;
    }
    return blocks;
}

}  // namespace

// Every header counts as an entry (long names and extended headers too) and
// every byte of data a header declares counts, in each walk: a
// theme archive of a few megabytes must not make the loader, or the store's
// title reader at every start, inflate gigabytes.
TEST(TarWalkTest, EveryHeaderAndEveryDeclaredByteIsCounted)
{
    UnpackLimits limits;
    limits.maxBytes = 3000;
    limits.maxEntries = 3;
    const std::string longName(120, 'n');
    const std::string pax = PaxRecord("mtime", "1.5");
    struct Case {
        const char* label;
        Blocks archive;  // closed by title.txt and the end blocks
        int result;
        uint32_t entries;
        uint64_t bytes;
        size_t made;  // files unpacked before the walk ended
    } cases[] = {
        // A folder carries no data, whatever size its header declares: GNU tar
        // reads the next header right after it, and so nothing is read or
        // counted for it (a size once hid the next member, or refused a theme).
        {"folder declaring gigabytes", Blocks().Raw(Declaring("big/", '5', uint64_t(8000) << 20)), kTarOk, 2, 4, 1},
        {"folder by its slash declaring gigabytes", Blocks().Raw(Declaring("big/", '0', uint64_t(8000) << 20)), kTarOk,
         2, 4, 1},
        {"volume label declaring gigabytes", Blocks().Raw(Declaring("label", 'V', uint64_t(8000) << 20)), kTarNoRoom, 1,
         uint64_t(8000) << 20, 0},
        {"long names", Blocks().Member(longName, "a").Member(longName + "b", "b"), kTarNoRoom, 4,
         121 + 1 + 122, 1},
        {"extended headers", Blocks().Header("x", 'x', pax).Header("g", 'g', pax).Header("x", 'x', pax),
         kTarNoRoom, 4, 3 * pax.size(), 0},
        {"long name past the bytes", Blocks().Header("././@LongLink", 'L', std::string(3001, 'l')),
         kTarNoRoom, 1, 3001, 0},
        {"within both", Blocks().Header("x", 'x', pax).Member("d/"), kTarOk, 3, pax.size() + 4, 1},
    };
    for (const Case& c : cases) {
        Blocks archive = c.archive;
        archive.Header("title.txt", '0', "Name").End();
        Blocks copy1 = archive, copy2 = archive;
        CountingSink flat;
        std::vector<std::string> failed;
        UnpackTotals totals;
        EXPECT_EQ(c.result, UnpackTarStream(archive, flat, &failed, limits, &totals)) << c.label;
        EXPECT_EQ(c.entries, totals.entries) << c.label;
        EXPECT_EQ(c.bytes, totals.bytes) << c.label;
        EXPECT_EQ(c.made, flat.opened.size()) << c.label;
        EXPECT_EQ(c.result == kTarOk ? 0u : 1u, failed.size()) << c.label;

        Recorder tree;
        TarRefusedList refused;
        EXPECT_EQ(c.result, UnpackTarTree(copy1, tree, &failed, &refused, limits, &totals)) << c.label;
        EXPECT_EQ(c.bytes, totals.bytes) << c.label;
        EXPECT_EQ(c.made, tree.made.size() - (c.result == kTarOk ? 1 : 0)) << c.label;

        std::string title;
        EXPECT_EQ(c.result, ReadTarThemeTitle(copy2, &title, limits)) << c.label;
    }
}

// Stops a walk at a file member's Reserve, recording what it would unpack.
class Reserver : public TarMemberSink {
public:
    int Reserve(uint64_t size) override
    {
        reserved = size;
        return kTarNoRoom;
    }
    int Open(const std::string&) override { return kTarOk; }
    int Write(const unsigned char*, unsigned) override { return kTarOk; }
    int Close() override { return kTarOk; }
    uint64_t reserved = 0;
};

// A file past the eleven octal digits of the size field (8 GiB) is stored
// with its size as GNU tar reads it (a pax "size" record), under names of
// every kind; it was once refused as if its name were too long. The headers
// alone are enough to see it: GNU tar lists the member before it finds the
// data missing.
TEST(TarWalkTest, AMemberPastEightGigabytesKeepsItsSize)
{
    const uint64_t size = uint64_t(9) << 30;
    const std::string names[] = {"big9g.bin", std::string(120, 'b') + ".bin", "gro\xc3\x9f 9g.bin"};
    int n = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> headers;
        ASSERT_TRUE(MakeTarMemberHeaders(name, size, 1700000000, &headers));
        Blocks ours;
        ours.Raw(std::string(headers.begin(), headers.end()));
        Reserver sink;
        std::vector<std::string> failed;
        TarRefusedList refused;
        EXPECT_EQ(kTarNoRoom, UnpackTarTree(ours, sink, &failed, &refused, UnpackLimits()));
        EXPECT_EQ(size, sink.reserved);
        ASSERT_EQ(1u, failed.size());
        EXPECT_EQ(name, failed[0]);

        if (!HaveHostTool("tar"))
            continue;
        std::string path = kova::testing::ScratchDir() + "big" + std::to_string(n++) + ".tar";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(headers.data(), 1, headers.size(), file);
        std::fclose(file);
        HostToolRun run = RunHostTool("tar", {"--quoting-style=literal", "-tvf", HostPath(path)});
        EXPECT_NE(std::string::npos, run.output.find(" 9663676416 ")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(" " + name + "\n")) << run.output;
    }
}

TEST(TarWalkTest, TreeKeepsFoldersLongNamesAndPosixPaths)
{
    const std::string longName = "dir/" + std::string(150, 'l') + ".txt";
    Blocks archive;
    archive.Member("dir/").Member("dir/sub/").Member("dir/sub/f.txt", "one").Member(longName, "long")
        .Header("./", '5').Header("./top.txt", '0', "dot")
        .Header("p.txt", '0', "prefixed", true, "pre/fix")
        .Header("PaxHeaders/x", 'x', PaxRecord("mtime", "1.5") + PaxRecord("path", "pax/\xC3\xA9t\xC3\xA9.txt"), true)
        .Header("short-name", '0', "pax", true)
        .End();
    Recorder out;
    std::vector<std::string> failed;
    TarRefusedList refused;
    ASSERT_EQ(kTarOk, UnpackTarTree(archive, out, &failed, &refused, UnpackLimits()));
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
    ASSERT_EQ(kTarOk, UnpackTarTree(archive, out, &failed, &refused, UnpackLimits()));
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
    ASSERT_EQ(sizeof expected / sizeof expected[0], refused.listed.size());
    EXPECT_EQ(refused.listed.size(), refused.total);
    for (size_t i = 0; i < refused.listed.size(); ++i) {
        EXPECT_EQ(expected[i].name, refused.listed[i].name) << i;
        EXPECT_EQ(expected[i].why, refused.listed[i].why) << expected[i].name;
    }
}

TEST(TarWalkTest, DamageEndsTheWalkWithItsCode)
{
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
    for (Case& c : cases) {
        Recorder out;
        std::vector<std::string> failed;
        TarRefusedList refused;
        EXPECT_EQ(c.result, UnpackTarTree(c.archive, out, &failed, &refused, UnpackLimits())) << c.label;
    }
}

TEST(TarWalkTest, FlatLayoutTakesBaseNamesAndOneFolder)
{
    Blocks one;
    one.Member("theme/").Member("theme/main.bmp", "bmp").Member("theme/" + std::string(120, 'q'), "q").End();
    Recorder out;
    std::vector<std::string> failed;
    ASSERT_EQ(kTarOk, UnpackTarStream(one, out, &failed, UnpackLimits()));
    EXPECT_EQ((Names{"main.bmp=bmp", std::string(120, 'q') + "=q"}), out.made);

    Blocks two;
    two.Member("a/").Member("b/").End();
    EXPECT_EQ(kTarBadFormat, UnpackTarStream(two, out, &failed, UnpackLimits()));
    Blocks link;
    link.Header("l", '2').End();
    EXPECT_EQ(kTarBadFormat, UnpackTarStream(link, out, &failed, UnpackLimits()));
}

namespace {

// A pax header saying the next member is sparse, from its records.
Blocks& SparsePax(Blocks& blocks, const std::vector<std::pair<std::string, std::string>>& records)
{
    std::string data;
    for (const auto& record : records)
        data += PaxRecord(record.first, record.second);
    return blocks.Header("PaxHeaders/s.bin", 'x', data, true);
}

// Version 1.0's map in front of the data, padded to a block.
std::string DataMap(const std::string& lines, const std::string& data)
{
    return lines + std::string(TarPadding(lines.size()), '\0') + data;
}

}  // namespace

// Sparse members come out whole, their holes as zeros, in each form GNU tar
// writes: the old GNU header with its extension blocks, and POSIX 0.0, 0.1
// and 1.0. They once came out as their stored bytes alone, or under GNU's
// stand-in name, and the unpacking said it went well.
TEST(TarWalkTest, SparseMembersComeOutWithTheirHoles)
{
    const Chunks chunks = {{2, 3}, {10, 2}};
    const std::string holes = std::string(2, '\0') + "abc" + std::string(5, '\0') + "de";
    Chunks many;
    std::string manyData;
    std::string manyFile(100, '\0');
    for (size_t i = 0; i < 30; ++i) {
        many.push_back({3 * i + 1, 1});
        manyData += static_cast<char>('A' + i % 26);
        manyFile[3 * i + 1] = manyData.back();
    }
    typedef std::vector<std::pair<std::string, std::string>> Records;
    Blocks old, ending, extended, pax00, pax01, pax10;
    old.Raw(OldSparse("s.bin", 5, 14, chunks)).Padded("abcde");
    ending.Raw(OldSparse("s.bin", 5, 12, chunks)).Padded("abcde");
    extended.Raw(OldSparse("s.bin", 30, 100, many)).Padded(manyData);
    SparsePax(pax00, Records{{"GNU.sparse.size", "14"}, {"GNU.sparse.numblocks", "2"}, {"GNU.sparse.offset", "2"},
                             {"GNU.sparse.numbytes", "3"}, {"GNU.sparse.offset", "10"}, {"GNU.sparse.numbytes", "2"}})
        .Header("s.bin", '0', "abcde", true);
    SparsePax(pax01, Records{{"GNU.sparse.size", "14"}, {"GNU.sparse.numblocks", "2"}, {"GNU.sparse.name", "s.bin"},
                             {"GNU.sparse.map", "2,3,10,2"}})
        .Header("GNUSparseFile.7/s.bin", '0', "abcde", true);
    SparsePax(pax10, Records{{"GNU.sparse.major", "1"}, {"GNU.sparse.minor", "0"}, {"GNU.sparse.name", "s.bin"},
                             {"GNU.sparse.realsize", "14"}})
        .Header("GNUSparseFile.7/s.bin", '0', DataMap("2\n2\n3\n10\n2\n", "abcde"), true);
    struct Case {
        const char* label;
        Blocks& archive;
        std::string content;
    } cases[] = {
        {"old GNU", old, holes + std::string(2, '\0')},
        {"old GNU ending in data", ending, holes},
        {"old GNU with extension blocks", extended, manyFile},
        {"POSIX 0.0", pax00, holes + std::string(2, '\0')},
        {"POSIX 0.1", pax01, holes + std::string(2, '\0')},
        {"POSIX 1.0", pax10, holes + std::string(2, '\0')},
    };
    for (Case& c : cases) {
        c.archive.Member("kept.txt", "kept").End();
        Blocks flatCopy = c.archive;
        Recorder tree;
        std::vector<std::string> failed;
        TarRefusedList refused;
        UnpackTotals totals;
        ASSERT_EQ(kTarOk, UnpackTarTree(c.archive, tree, &failed, &refused, UnpackLimits(), &totals)) << c.label;
        EXPECT_EQ((Names{"s.bin=" + c.content, "kept.txt=kept"}), tree.made) << c.label;
        EXPECT_EQ(0u, refused.total) << c.label;
        // What the member unpacks to counts, not only what it stores.
        EXPECT_LE(c.content.size() + 4, totals.bytes) << c.label;
        Recorder flat;
        ASSERT_EQ(kTarOk, UnpackTarStream(flatCopy, flat, &failed, UnpackLimits())) << c.label;
        EXPECT_EQ(tree.made, flat.made) << c.label;
    }
}

// A sparse map that does not fit its member's data leaves that one member
// out by name (the stored bytes alone would be a wrong file); the members
// after it still come out. A theme, unpacked flat, is refused whole.
TEST(TarWalkTest, SparseMembersWithAMapThatDoesNotFitAreLeftOutByName)
{
    typedef std::vector<std::pair<std::string, std::string>> Records;
    const Chunks chunks = {{2, 3}, {10, 2}};
    std::vector<std::pair<const char*, Blocks>> cases;
    auto add = [&cases](const char* label) -> Blocks& {
        cases.emplace_back(label, Blocks());
        return cases.back().second;
    };
    add("old GNU chunk past the size").Raw(OldSparse("s.bin", 5, 11, chunks)).Padded("abcde");
    add("old GNU data past the chunks").Raw(OldSparse("s.bin", 6, 14, chunks)).Padded("abcdef");
    add("old GNU chunks out of order").Raw(OldSparse("s.bin", 5, 14, {{10, 2}, {2, 3}})).Padded("abcde");
    SparsePax(add("0.1 map of an odd count"), Records{{"GNU.sparse.size", "14"}, {"GNU.sparse.map", "2,3,10"}})
        .Header("s.bin", '0', "abcde", true);
    SparsePax(add("0.1 without a size"), Records{{"GNU.sparse.map", "2,3,10,2"}}).Header("s.bin", '0', "abcde", true);
    SparsePax(add("0.0 byte count before its offset"),
              Records{{"GNU.sparse.size", "14"}, {"GNU.sparse.numbytes", "3"}, {"GNU.sparse.offset", "2"}})
        .Header("s.bin", '0', "abc", true);
    SparsePax(add("1.0 map not of numbers"), Records{{"GNU.sparse.major", "1"}, {"GNU.sparse.realsize", "14"}})
        .Header("s.bin", '0', DataMap("2\n2\nthree\n10\n2\n", "abcde"), true);
    SparsePax(add("1.0 map past the data"), Records{{"GNU.sparse.major", "1"}, {"GNU.sparse.realsize", "14"}})
        .Header("s.bin", '0', DataMap("2\n2\n3\n", ""), true);
    SparsePax(add("unknown version"),
              Records{{"GNU.sparse.major", "2"}, {"GNU.sparse.realsize", "14"}, {"GNU.sparse.map", "2,3,10,2"}})
        .Header("s.bin", '0', "abcde", true);
    for (auto& c : cases) {
        c.second.Member("kept.txt", "kept").End();
        Blocks flatCopy = c.second;
        Recorder tree;
        std::vector<std::string> failed;
        TarRefusedList refused;
        ASSERT_EQ(kTarOk, UnpackTarTree(c.second, tree, &failed, &refused, UnpackLimits())) << c.first;
        EXPECT_EQ(Names{"kept.txt=kept"}, tree.made) << c.first;
        ASSERT_EQ(1u, refused.listed.size()) << c.first;
        EXPECT_EQ("s.bin", refused.listed[0].name) << c.first;
        EXPECT_EQ(kTarRefusedType, refused.listed[0].why) << c.first;
        Recorder flat;
        EXPECT_EQ(kTarBadFormat, UnpackTarStream(flatCopy, flat, &failed, UnpackLimits())) << c.first;
        EXPECT_TRUE(flat.made.empty()) << c.first;
    }
}
