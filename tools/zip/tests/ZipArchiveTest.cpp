#include "ZipArchive.h"
#include "MessageWait.h"
#include "ZipTestFiles.h"

#include "TestEnv.h"
#include "app/WinApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using kova::testing::ReadFile;
using kova::testing::WriteFile;
using namespace ziptest;

namespace {

bool HaveZipTools()
{
    return HaveHostTool("sh") && HaveHostTool("zip") && HaveHostTool("unzip") && HaveHostTool("zipinfo");
}

#define REQUIRE_ZIP_TOOLS()                                         \
    if (!HaveZipTools())                                            \
    GTEST_SKIP() << "zip, unzip or zipinfo missing on the host"

// Adds the paths (relative to the current folder) to a new archive.
void CreateArchive(const std::string& archivePath, const std::vector<std::string>& paths, int level = -1)
{
    CZipArchive zip;
    zip.Open(archivePath.c_str(), CZipArchive::create, 1457500);
    for (const std::string& path : paths)
        ASSERT_TRUE(zip.AddFile(path.c_str(), level)) << path;
    zip.Close();
}

void CreateSpanned(const std::string& archivePath, const std::vector<std::string>& paths, int volumeSize)
{
    CZipArchive zip;
    zip.Open(archivePath.c_str(), CZipArchive::createSpanned, volumeSize);
    for (const std::string& path : paths)
        ASSERT_TRUE(zip.AddFile(path.c_str())) << path;
    zip.Close();
}

// A tree with the kinds of entries that matter: folders, an empty file, a
// large compressible file, incompressible data and a long name.
struct SampleTree {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> folders;

    SampleTree()
    {
        folders = {"src", "src\\deep", "src\\empty-folder"};
        files = {{"src\\empty.txt", ""},
                 {"src\\text.txt", CompressibleText(1024 * 1024)},
                 {"src\\deep\\random.bin", RandomBytes(200000, 3)},
                 {"src\\one.txt", "x"},
                 {"src\\deep\\" + std::string(180, 'n') + ".txt", "long name"}};
        for (const std::string& folder : folders)
            MakeFolder(folder);
        for (const auto& file : files)
            WriteFile(file.first, file.second);
    }

    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths = folders;
        for (const auto& file : files)
            paths.push_back(file.first);
        return paths;
    }

    void ExpectExtractedUnder(const std::string& root) const
    {
        for (const std::string& folder : folders)
            EXPECT_EQ(GetFileAttributesA((root + "\\" + folder).c_str()) & FILE_ATTRIBUTE_DIRECTORY,
                      static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
                << folder;
        for (const auto& file : files)
            EXPECT_TRUE(ReadFile(root + "\\" + file.first) == file.second) << file.first;
    }
};

}  // namespace

// Ours -> Debian's unzip and zipinfo, at the default level and at levels 0 and 9.
TEST(ZipArchive, ArchivesWeWritePassUnzipAndExtractTheSame)
{
    REQUIRE_ZIP_TOOLS();
    SampleTree tree;
    for (int level : {-1, 0, 9}) {
        SCOPED_TRACE(level);
        std::string name = "ours" + std::to_string(level + 1) + ".zip";
        CreateArchive(name, tree.Paths(), level);

        std::string test = Shell("unzip -t " + Host(name));
        EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
        std::string list = Shell("unzip -l " + Host(name));
        EXPECT_NE(list.find(" src/empty-folder/\n"), std::string::npos) << list;
        EXPECT_NE(list.find(" src/deep/" + std::string(180, 'n') + ".txt"), std::string::npos) << list;
        std::string info = Shell("zipinfo -v " + Host(name));
        EXPECT_NE(info.find("compression method:                             deflated"), std::string::npos) << info;
        EXPECT_NE(info.find("compression method:                             none (stored)"), std::string::npos);

        std::string peerOut = "peer" + std::to_string(level + 1);
        std::string unzipRun = Shell("unzip -q -o " + Host(name) + " -d " + Host(peerOut));
        EXPECT_EQ(unzipRun, "");
        tree.ExpectExtractedUnder(peerOut);

        std::string ourOut = "back" + std::to_string(level + 1);
        ExtractAll(name, ourOut);
        tree.ExpectExtractedUnder(ourOut);
    }
}

TEST(ZipArchive, EmptyFileIsAnEmptyDeflateStream)
{
    REQUIRE_ZIP_TOOLS();
    WriteFile("nothing.txt", "");
    CreateArchive("empty.zip", {"nothing.txt"});
    CZipArchive zip;
    zip.Open("empty.zip", CZipArchive::openReadOnly);
    CZipEntryHeader header;
    ASSERT_TRUE(zip.GetEntryInfo(header, 0));
    EXPECT_EQ(header.m_uMethod, 8);
    EXPECT_EQ(header.m_uUncomprSize, 0u);
    EXPECT_GT(header.m_uComprSize, 0u);
    zip.Close();
    std::string test = Shell("unzip -t " + Host("empty.zip"));
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
}

namespace {

// The value after a label of zipinfo -v, to the end of its line.
std::string InfoField(const std::string& block, const std::string& label)
{
    size_t at = block.find(label);
    if (at == std::string::npos)
        return "<missing " + label + ">";
    at = block.find_first_not_of(' ', at + label.size());
    std::string value = block.substr(at, block.find('\n', at) - at);
    return value.substr(0, value.find_last_not_of(' ') + 1);
}

}  // namespace

// What zipinfo reads in our archive is what we wrote, entry by entry: names
// (folders with their "/"), sizes and CRCs, and the archive comment; unzip and
// 7z test every entry.
TEST(ZipArchive, PeersCheckSizesCrcsCommentAndFolders)
{
    REQUIRE_ZIP_TOOLS();
    SampleTree tree;
    {
        CZipArchive zip;
        zip.Open("peers.zip", CZipArchive::create);
        for (const std::string& path : tree.Paths())
            ASSERT_TRUE(zip.AddFile(path.c_str())) << path;
        zip.SetGlobalComment("made by Kova for its peers");
        zip.Close();
    }
    std::string info = Shell("zipinfo -v " + Host("peers.zip"));
    EXPECT_NE(info.find("The zipfile comment is 26 bytes long"), std::string::npos) << info;
    EXPECT_NE(info.find("comment begins ==========================\nmade by Kova for its peers\n"), std::string::npos);

    std::vector<std::string> blocks;
    for (size_t at = info.find("Central directory entry #"); at != std::string::npos;) {
        size_t next = info.find("Central directory entry #", at + 1);
        blocks.push_back(info.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    CZipArchive zip;
    zip.Open("peers.zip", CZipArchive::openReadOnly);
    ASSERT_EQ(static_cast<int>(blocks.size()), zip.GetEntryCount());
    int folders = 0;
    for (int i = 0; i < zip.GetEntryCount(); ++i) {
        CZipEntryHeader header;
        ASSERT_TRUE(zip.GetEntryInfo(header, i));
        std::string name(header.m_szFileName);
        for (char& c : name)
            c = c == '\\' ? '/' : c;
        SCOPED_TRACE(name);
        const std::string& block = blocks[static_cast<size_t>(i)];
        EXPECT_NE(block.find("\n  " + name + "\n"), std::string::npos) << block;
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(header.m_uCrc32));
        EXPECT_EQ(InfoField(block, "32-bit CRC value (hex):"), crc);
        EXPECT_EQ(InfoField(block, "compressed size:"), std::to_string(header.m_uComprSize) + " bytes");
        EXPECT_EQ(InfoField(block, "uncompressed size:"), std::to_string(header.m_uUncomprSize) + " bytes");
        if (zip.IsDirectory(i)) {
            ++folders;
            EXPECT_EQ(name.back(), '/');
            EXPECT_EQ(InfoField(block, "compression method:"), "none (stored)");
            EXPECT_EQ(InfoField(block, "MS-DOS file attributes (10 hex):"), "dir");
        }
    }
    zip.Close();
    EXPECT_EQ(folders, 3);

    std::string test = Shell("unzip -t " + Host("peers.zip"));
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
    if (HaveHostTool("7z")) {
        std::string sevenZip = Shell("7z t " + Host("peers.zip"));
        EXPECT_NE(sevenZip.find("Everything is Ok"), std::string::npos) << sevenZip;
        EXPECT_NE(sevenZip.find("Files: 5"), std::string::npos) << sevenZip;
        EXPECT_NE(sevenZip.find("Folders: 3"), std::string::npos) << sevenZip;
    }
}

// Archives made by 7z (its own extra fields, deflated at its strongest and stored).
TEST(ZipArchive, ReadsArchivesMadeBy7z)
{
    if (!HaveHostTool("sh") || !HaveHostTool("7z"))
        GTEST_SKIP() << "7z missing on the host";
    SampleTree tree;
    std::string made = Shell("cd " + Host("") + " && 7z a -bd -tzip -mx=9 seven9.zip src >/dev/null && "
                             "7z a -bd -tzip -mx=0 seven0.zip src >/dev/null && echo made");
    ASSERT_EQ(made, "made\n");
    for (const char* name : {"seven9.zip", "seven0.zip"}) {
        SCOPED_TRACE(name);
        std::string out = std::string("out-") + name;
        ExtractAll(name, out);
        tree.ExpectExtractedUnder(out);
    }
}

// Archives made by zip, and by Python for descriptors and a stub before the archive.
TEST(ZipArchive, ReadsArchivesMadeByPeers)
{
    REQUIRE_ZIP_TOOLS();
    SampleTree tree;
    MakeFolder("many");
    for (int i = 0; i < 300; ++i)
        WriteFile("many\\f" + std::to_string(i) + ".txt", std::to_string(i));
    std::string stub(100, 'S');
    WriteFile("stub.bin", stub);
    WriteFile("comment.txt", std::string(1000, 'c'));
    WriteFile("stream.py",
              "import sys, zipfile\n"
              "class Pipe:\n"
              "    def __init__(self, f): self.f = f\n"
              "    def write(self, b): return self.f.write(b)\n"
              "    def flush(self): pass\n"
              "with open(sys.argv[1], 'wb') as raw:\n"
              "    with zipfile.ZipFile(Pipe(raw), 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "        z.writestr('streamed.txt', 'descriptor ' * 5000)\n"
              "        z.writestr('stored.txt', 'plain', compress_type=zipfile.ZIP_STORED)\n");
    std::string base = Host("");
    std::string made = Shell("cd " + base + " && zip -q -r deflated.zip src && zip -q -0 -r stored.zip src && "
                             "zip -q -r many.zip many && zip -q -z deflated.zip < comment.txt && "
                             "cat stub.bin deflated.zip > prefixed.zip && python3 stream.py streamed.zip");
    ASSERT_EQ(made, "");

    for (const char* name : {"deflated.zip", "stored.zip", "prefixed.zip"}) {
        SCOPED_TRACE(name);
        std::string out = std::string("out-") + name;
        ExtractAll(name, out);
        tree.ExpectExtractedUnder(out);
    }
    ExtractAll("many.zip", "out-many");
    EXPECT_EQ(Tree("out-many\\many").size(), 300u);
    EXPECT_EQ(ReadFile("out-many\\many\\f299.txt"), "299");

    ExtractAll("streamed.zip", "out-stream");
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += "descriptor ";
    EXPECT_TRUE(ReadFile("out-stream\\streamed.txt") == expected);
    EXPECT_EQ(ReadFile("out-stream\\stored.txt"), "plain");

    CZipArchive zip;
    zip.Open("prefixed.zip", CZipArchive::openReadOnly);
    // zip breaks a long comment into lines.
    CString comment = zip.GetGlobalComment();
    comment.Remove('\r');
    comment.Remove('\n');
    EXPECT_EQ(std::string(comment), std::string(1000, 'c'));
    zip.Close();
}

// Python's zipfile reads what we write, including the directory entries.
TEST(ZipArchive, PythonReadsOurArchive)
{
    REQUIRE_ZIP_TOOLS();
    SampleTree tree;
    CreateArchive("forpy.zip", tree.Paths());
    WriteFile("check.py",
              "import sys, zipfile\n"
              "z = zipfile.ZipFile(sys.argv[1])\n"
              "bad = z.testzip()\n"
              "dirs = sorted(i.filename for i in z.infolist() if i.is_dir())\n"
              "print(bad, dirs)\n");
    std::string out = Shell("python3 " + Host("check.py") + " " + Host("forpy.zip"));
    EXPECT_EQ(out, "None ['src/', 'src/deep/', 'src/empty-folder/']\n");
}

// Adding to an existing archive replaces its directory with one that holds both.
TEST(ZipArchive, AddingToAnExistingArchiveKeepsItsEntries)
{
    REQUIRE_ZIP_TOOLS();
    SampleTree tree;
    ASSERT_EQ(Shell("cd " + Host("") + " && zip -q -r grow.zip src"), "");
    WriteFile("added.txt", CompressibleText(5000));
    CZipArchive zip;
    zip.Open("grow.zip", CZipArchive::openExisting);
    int before = zip.GetEntryCount();
    ASSERT_TRUE(zip.AddFile("added.txt"));
    zip.Close();
    std::string test = Shell("unzip -t " + Host("grow.zip"));
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
    zip.Open("grow.zip", CZipArchive::openReadOnly);
    EXPECT_EQ(zip.GetEntryCount(), before + 1);
    zip.Close();
    ExtractAll("grow.zip", "grown");
    tree.ExpectExtractedUnder("grown");
    EXPECT_TRUE(ReadFile("grown\\added.txt") == CompressibleText(5000));
}

namespace {

// A one-entry archive whose bytes the damage cases change.
std::string OneEntryArchive(int level)
{
    WriteFile("victim.txt", CompressibleText(40000));
    CreateArchive("victim.zip", {"victim.txt"}, level);
    return ReadFile("victim.zip");
}

size_t FindRecord(const std::string& bytes, const char* signature)
{
    return bytes.rfind(std::string(signature, 4));
}

void PutLe32(std::string& bytes, size_t at, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct DamageCase {
    const char* name;
    int level;
    void (*damage)(std::string&);
    int openCode;
    int extractCode;
};

const char Central[] = "PK\1\2";
const char End[] = "PK\5\6";

const DamageCase DamageCases[] = {
    {"wrong CRC in both headers", -1,
     [](std::string& b) {
         PutLe32(b, 14, 0x12345678);
         PutLe32(b, FindRecord(b, Central) + 16, 0x12345678);
     },
     0, CZipException::badCrc},
    {"damaged deflate data", -1, [](std::string& b) { std::memset(&b[30 + 10 + 20], 0xFF, 40); }, 0,
     CZipException::dataError},
    {"cut in the middle", -1, [](std::string& b) { b.resize(b.size() / 2); }, CZipException::badZipFile, 0},
    {"local name length differs", -1, [](std::string& b) { b[26] = 11; }, 0, CZipException::badZipFile},
    // The data would run over the directory: refused with the directory.
    {"huge declared sizes", 0,
     [](std::string& b) {
         PutLe32(b, 18, 0x7FFFFFF0);
         PutLe32(b, 22, 0x7FFFFFF0);
         PutLe32(b, FindRecord(b, Central) + 20, 0x7FFFFFF0);
         PutLe32(b, FindRecord(b, Central) + 24, 0x7FFFFFF0);
     },
     CZipException::badZipFile, 0},
    {"uncompressed size beyond the data", -1,
     [](std::string& b) {
         PutLe32(b, 22, 90000);
         PutLe32(b, FindRecord(b, Central) + 24, 90000);
     },
     0, CZipException::badZipFile},
    {"entry count beyond the directory", -1,
     [](std::string& b) {
         size_t end = FindRecord(b, End);
         b[end + 8] = b[end + 10] = static_cast<char>(0xFF);
         b[end + 9] = b[end + 11] = static_cast<char>(0xFF);
     },
     CZipException::badZipFile, 0},
    {"directory offset beyond the end record", -1,
     [](std::string& b) { PutLe32(b, FindRecord(b, End) + 16, 0x7FFFFF00); }, CZipException::badZipFile, 0},
    // Would reopen the archive itself, read-only, as another volume.
    {"entry on another volume of an ordinary archive", -1,
     [](std::string& b) { b[FindRecord(b, Central) + 34] = 3; }, 0, CZipException::badZipFile},
    {"no end record", -1, [](std::string& b) { b = RandomBytes(5000, 9); }, CZipException::badZipFile, 0},
    {"end record signature too near the end", -1, [](std::string& b) { b = RandomBytes(50, 9) + "PK\5\6xx"; },
     CZipException::badZipFile, 0},
};

}  // namespace

// Damaged archives raise their codes and leave the archive closed, so the next
// Open works. The file the entry was to replace (the user said Yes) stays as it
// was, and nothing is left beside it.
TEST(ZipArchive, DamagedArchivesRaiseTheirCodes)
{
    const std::string own = "the user's own victim.txt";
    for (const DamageCase& c : DamageCases) {
        SCOPED_TRACE(c.name);
        std::string bytes = OneEntryArchive(c.level);
        c.damage(bytes);
        WriteFile("damaged.zip", bytes);
        MakeFolder("dmg");
        WriteFile("dmg\\victim.txt", own);
        CZipArchive zip;
        int openCode = ZipErrorOf([&] { zip.Open("damaged.zip", CZipArchive::openReadOnly); });
        EXPECT_EQ(openCode, c.openCode);
        if (openCode == 0) {
            int extractCode = ZipErrorOf([&] { zip.ExtractEntry(0, "dmg"); });
            EXPECT_EQ(extractCode, c.extractCode);
            EXPECT_EQ(ReadFile("dmg\\victim.txt"), own);
            EXPECT_EQ(Tree("dmg"), std::vector<std::string>{"victim.txt"});
        }
        EXPECT_TRUE(zip.IsClosed());
        // The object opens the next archive instead of staying on the failed one.
        zip.Open("victim.zip", CZipArchive::openReadOnly);
        EXPECT_EQ(zip.GetEntryCount(), 1);
        zip.Close();
    }
}

TEST(ZipArchive, WrongCrcIsRaisedOnlyAfterTheLastByte)
{
    std::string bytes = OneEntryArchive(-1);
    PutLe32(bytes, 14, 1);
    PutLe32(bytes, FindRecord(bytes, Central) + 16, 1);
    WriteFile("crc.zip", bytes);
    CZipArchive zip;
    zip.Open("crc.zip", CZipArchive::openReadOnly);
    ASSERT_TRUE(zip.OpenEntry(0));
    std::string data(50000, '\0');
    EXPECT_EQ(zip.ReadEntry(&data[0], 50000), 40000u);
    data.resize(40000);
    EXPECT_TRUE(data == CompressibleText(40000));
    EXPECT_EQ(ZipErrorOf([&] { zip.CloseEntry(); }), CZipException::badCrc);
    zip.Close(true);

    // An entry closed before its end is not compared.
    zip.Open("crc.zip", CZipArchive::openReadOnly);
    ASSERT_TRUE(zip.OpenEntry(0));
    char some[100];
    EXPECT_EQ(zip.ReadEntry(some, sizeof some), 100u);
    EXPECT_TRUE(zip.CloseEntry());
    zip.Close();
}

namespace {

// Writes an archive whose entries carry the given names, as a crafted archive would.
void ArchiveWithNames(const std::string& path, const std::vector<std::string>& names)
{
    CZipArchive zip;
    zip.m_bSlashChange = false;
    zip.Open(path.c_str(), CZipArchive::create);
    for (const std::string& name : names) {
        CZipEntryHeader header;
        header.m_szFileName = name.c_str();
        ASSERT_TRUE(zip.OpenNewEntry(header));
        ASSERT_TRUE(zip.WriteNewEntry("evil", 4));
        ASSERT_TRUE(zip.CloseNewEntry());
    }
    zip.Close();
}

}  // namespace

// Names that would leave the folder (climbing, absolute, a drive) or reach a
// device or a stream are refused, and nothing is written anywhere.
TEST(ZipArchive, UnsafeNamesAreRefused)
{
    const char* const unsafe[] = {"../evil.txt",  "a/../../evil.txt", "..\\evil.txt", "d:../evil.txt",
                                  "name:stream",  "aux",              "con.txt",      "sub/nul",
                                  "sub/COM1.log", "lpt9",             ".../evil.txt", "sub/.. /evil.txt",
                                  "CONOUT$",      "/abs.txt",         "\\abs.txt",   "c:/drive.txt",
                                  "c:bare.txt"};
    MakeFolder("target");
    for (const char* name : unsafe) {
        SCOPED_TRACE(name);
        ArchiveWithNames("unsafe.zip", {name});
        CZipArchive zip;
        zip.Open("unsafe.zip", CZipArchive::openReadOnly);
        std::string named;
        EXPECT_EQ(ZipErrorOf([&] {
                      try {
                          zip.ExtractEntry(0, "target");
                      } catch (CZipException* e) {
                          named = e->m_szFileName;
                          throw;
                      }
                  }),
                  CZipException::badZipFile);
        // The exception names the archive, never the entry.
        EXPECT_NE(named.find("unsafe.zip"), std::string::npos) << named;
        EXPECT_TRUE(zip.IsClosed());
    }
    EXPECT_TRUE(Tree("target").empty());
    EXPECT_FALSE(Exists("evil.txt"));
    EXPECT_FALSE(Exists("..\\evil.txt"));

    // An absolute name or a drive is refused like "..", never anchored in the
    // folder (the tar.gz side refuses them too); "." levels pass over.
    ArchiveWithNames("dotted.zip", {"./here/dot.txt", "./"});
    ExtractAll("dotted.zip", "target");
    EXPECT_EQ(Tree("target"), (std::vector<std::string>{"here\\", "here\\dot.txt"}));
}

TEST(ZipArchive, SpannedArchiveRoundTripsThroughVolumeFiles)
{
    std::string big = RandomBytes(250000, 5);
    WriteFile("big.bin", big);
    WriteFile("small.txt", CompressibleText(3000));
    WriteFile("backup.zip", "an older archive");
    CreateSpanned("backup.zip", {"big.bin", "small.txt"}, 100000);
    EXPECT_EQ(ReadFile("backup.000").substr(0, 4), std::string("PK\7\10", 4));
    EXPECT_EQ(ReadFile("backup.000").size(), 100000u);
    EXPECT_EQ(ReadFile("backup.001").size(), 100000u);
    // The third and last volume took the archive's own name.
    EXPECT_FALSE(Exists("backup.002"));
    EXPECT_GT(ReadFile("backup.zip").size(), 50000u);

    CZipArchive zip;
    zip.Open("backup.zip", CZipArchive::openReadOnly);
    ASSERT_EQ(zip.GetEntryCount(), 2);
    EXPECT_FALSE(zip.AddFile("small.txt"));  // an existing spanned archive is only read
    MakeFolder("restored");
    EXPECT_TRUE(zip.ExtractEntry(1, "restored"));
    EXPECT_TRUE(zip.ExtractEntry(0, "restored"));
    zip.Close();
    EXPECT_TRUE(ReadFile("restored\\big.bin") == big);
    EXPECT_TRUE(ReadFile("restored\\small.txt") == CompressibleText(3000));
}

// A spanned archive that fits on its first volume ends as an ordinary one, both
// when it is still in the write buffer and when part of it reached the file.
TEST(ZipArchive, SmallSpannedArchiveBecomesOrdinary)
{
    REQUIRE_ZIP_TOOLS();
    WriteFile("s1.txt", CompressibleText(3000));
    WriteFile("s2.bin", RandomBytes(150000, 8));
    WriteFile("s3.txt", "");
    const std::vector<std::vector<std::string>> cases = {{"s1.txt", "s3.txt"}, {"s1.txt", "s2.bin", "s3.txt"}};
    for (const std::vector<std::string>& paths : cases) {
        SCOPED_TRACE(paths.size());
        CreateSpanned("small.zip", paths, 1000000);
        EXPECT_FALSE(Exists("small.000"));
        std::string bytes = ReadFile("small.zip");
        EXPECT_EQ(bytes.find(std::string("PK\7\10", 4)), std::string::npos);
        std::string test = Shell("unzip -t " + Host("small.zip"));
        EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
        std::string out = "small" + std::to_string(paths.size());
        ExtractAll("small.zip", out);
        for (const std::string& path : paths)
            EXPECT_TRUE(ReadFile(out + "\\" + path) == ReadFile(path)) << path;
    }
}

TEST(ZipArchive, SpanningFailuresRaiseTheirCodes)
{
    CZipArchive zip;
    EXPECT_EQ(ZipErrorOf([&] { zip.Open("disk.zip", CZipArchive::createSpanned, 0); }), CZipException::noCallback);
    EXPECT_TRUE(zip.IsClosed());
    zip.SetSpanCallback([](int, int, void*) { return true; });
    // The scratch folder is on a fixed drive.
    EXPECT_EQ(ZipErrorOf([&] { zip.Open("disk.zip", CZipArchive::createSpanned, 0); }),
              CZipException::nonRemovable);
    EXPECT_TRUE(zip.IsClosed());

    // A missing volume of an existing spanned archive is a file error, not a crash.
    WriteFile("part.txt", RandomBytes(30000, 1));
    CreateSpanned("parts.zip", {"part.txt"}, 10000);
    ASSERT_TRUE(DeleteFileA("parts.001"));
    zip.Open("parts.zip", CZipArchive::openReadOnly);
    MakeFolder("parts");
    EXPECT_EQ(ZipErrorOf([&] { zip.ExtractEntry(0, "parts"); }), -1);
    EXPECT_TRUE(zip.IsClosed());
    EXPECT_FALSE(Exists("parts\\part.txt"));
}

// A source that cannot be read fails alone: the entry is not left open and the
// next file still goes in.
TEST(ZipArchive, UnreadableSourceFailsWithoutBlockingLaterFiles)
{
    REQUIRE_ZIP_TOOLS();
    WriteFile("good.txt", "good");
    WriteFile("locked.txt", "locked");
    HANDLE lock = CreateFileA("locked.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    CZipArchive zip;
    zip.Open("partial.zip", CZipArchive::create);
    EXPECT_FALSE(zip.AddFile("missing.txt"));
    EXPECT_FALSE(zip.AddFile("locked.txt"));
    EXPECT_FALSE(zip.AddFile("good.txt", -1, 0));
    EXPECT_TRUE(zip.AddFile("good.txt"));
    EXPECT_EQ(zip.GetEntryCount(), 1);
    zip.Close();
    CloseHandle(lock);
    std::string test = Shell("unzip -t " + Host("partial.zip"));
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
}

TEST(ZipArchive, StateRules)
{
    WriteFile("a.txt", "alpha");
    WriteFile("b.txt", "beta");
    CreateArchive("a.zip", {"a.txt"});
    CreateArchive("b.zip", {"b.txt", "a.txt"});

    CZipArchive zip;
    CZipEntryHeader header;
    char byte;
    EXPECT_FALSE(zip.GetEntryInfo(header, 0));
    EXPECT_FALSE(zip.OpenEntry(0));
    EXPECT_EQ(zip.ReadEntry(&byte, 1), 0u);
    EXPECT_FALSE(zip.AddFile("a.txt"));
    EXPECT_FALSE(zip.CloseEntry());
    zip.Close();

    std::string original = ReadFile("a.zip");
    zip.Open("a.zip", CZipArchive::openExisting);
    zip.Open("b.zip", CZipArchive::openExisting);  // already open: nothing changes
    EXPECT_EQ(zip.GetEntryCount(), 1);
    EXPECT_FALSE(zip.GetEntryInfo(header, 1));
    EXPECT_FALSE(zip.ExtractEntry(0, "x", 0));
    ASSERT_TRUE(zip.OpenEntry(0));
    EXPECT_FALSE(zip.OpenEntry(0));
    CZipEntryHeader fresh;
    EXPECT_FALSE(zip.OpenNewEntry(fresh));
    zip.Close();  // closes the open entry; the directory on disk is still current
    EXPECT_TRUE(ReadFile("a.zip") == original);
    zip.Open("a.zip", CZipArchive::openReadOnly);
    EXPECT_EQ(zip.GetEntryCount(), 1);
    zip.Close();
}

TEST(ZipArchive, HoldsAtMost65535Entries)
{
    CZipArchive zip;
    zip.Open("full.zip", CZipArchive::create);
    for (int i = 0; i < 65535; ++i) {
        CZipEntryHeader header;
        header.m_uMethod = 0;
        ASSERT_TRUE(zip.OpenNewEntry(header)) << i;
        ASSERT_TRUE(zip.CloseNewEntry());
    }
    CZipEntryHeader header;
    EXPECT_FALSE(zip.OpenNewEntry(header));
    zip.Close();
    zip.Open("full.zip", CZipArchive::openReadOnly);
    EXPECT_EQ(zip.GetEntryCount(), 65535);
    ASSERT_TRUE(zip.GetEntryInfo(header, 65534));
    EXPECT_EQ(std::string(header.m_szFileName), "file65534");
    zip.Close();
}

// One archive object keeps its compressor and decompressor from entry to entry:
// a change of level, stored entries between deflated ones, and extracting then
// adding in the same open archive must each still give exact data.
TEST(ZipArchive, EntriesInOneSessionDoNotShareState)
{
    REQUIRE_ZIP_TOOLS();
    struct Case {
        const char* name;
        int level;
        std::string data;
    };
    const Case cases[] = {{"l1.txt", 1, CompressibleText(70000)}, {"l9.txt", 9, CompressibleText(5000)},
                          {"l0.txt", 0, CompressibleText(3000)},  {"l9b.bin", 9, RandomBytes(40000, 4)},
                          {"ld.txt", -1, ""},                     {"ld2.txt", -1, CompressibleText(10)}};
    CZipArchive zip;
    zip.Open("levels.zip", CZipArchive::create);
    for (const Case& c : cases) {
        WriteFile(c.name, c.data);
        ASSERT_TRUE(zip.AddFile(c.name, c.level)) << c.name;
    }
    zip.Close();
    std::string test = Shell("unzip -t " + Host("levels.zip"));
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;

    // Read every entry, then add one more while the archive stays open.
    zip.Open("levels.zip", CZipArchive::openExisting);
    MakeFolder("mixed");
    for (int i = 0; i < zip.GetEntryCount(); ++i)
        ASSERT_TRUE(zip.ExtractEntry(i, "mixed")) << i;
    WriteFile("late.txt", CompressibleText(20000));
    ASSERT_TRUE(zip.AddFile("late.txt", 1));
    zip.Close();
    for (const Case& c : cases)
        EXPECT_TRUE(ReadFile(std::string("mixed\\") + c.name) == c.data) << c.name;
    ExtractAll("levels.zip", "again");
    EXPECT_TRUE(ReadFile("again\\late.txt") == CompressibleText(20000));
    EXPECT_TRUE(ReadFile("again\\l9b.bin") == RandomBytes(40000, 4));
}

namespace {

FILETIME LocalFileTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME local = {year, month, 0, day, hour, minute, second, 0};
    FILETIME localTime, utc;
    SystemTimeToFileTime(&local, &localTime);
    LocalFileTimeToFileTime(&localTime, &utc);
    return utc;
}

ULONGLONG ModifiedTime(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

}  // namespace

// Extracted files get the entry's modification time and its read-only flag, and
// an extracted file may be overwritten by the next extraction.
TEST(ZipArchive, ExtractedFilesTakeTheEntrysTimeAndAttributes)
{
    WriteFile("dated.txt", "dated");
    WriteFile("locked.txt", "read only");
    // An even second: DOS times keep two-second steps.
    FILETIME when = LocalFileTime(2001, 2, 3, 4, 5, 6);
    for (const char* name : {"dated.txt", "locked.txt"}) {
        HANDLE h = CreateFileA(name, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
        CloseHandle(h);
    }
    ASSERT_TRUE(SetFileAttributesA("locked.txt", FILE_ATTRIBUTE_READONLY));
    CreateArchive("dated.zip", {"dated.txt", "locked.txt"});
    ASSERT_TRUE(SetFileAttributesA("locked.txt", FILE_ATTRIBUTE_NORMAL));

    MakeFolder("when");
    ExtractAll("dated.zip", "when");
    ULONGLONG expected = (static_cast<ULONGLONG>(when.dwHighDateTime) << 32) | when.dwLowDateTime;
    for (const char* name : {"dated.txt", "locked.txt"})
        EXPECT_EQ(ModifiedTime(std::string("when\\") + name), expected) << name;
    EXPECT_NE(GetFileAttributesA("when\\locked.txt") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(GetFileAttributesA("when\\dated.txt") & FILE_ATTRIBUTE_READONLY, 0u);

    // A plain file left by an earlier extraction is replaced.
    WriteFile("when\\dated.txt", "older content that is longer");
    CZipArchive zip;
    zip.Open("dated.zip", CZipArchive::openReadOnly);
    EXPECT_TRUE(zip.ExtractEntry(0, "when"));
    zip.Close();
    EXPECT_EQ(ReadFile("when\\dated.txt"), "dated");
    EXPECT_EQ(ModifiedTime("when\\dated.txt"), expected);
    SetFileAttributesA("when\\locked.txt", FILE_ATTRIBUTE_NORMAL);
}

// Files of one folder follow each other in an archive; a folder removed between
// two extractions is made again rather than taken as still there.
TEST(ZipArchive, ExtractionMakesAgainAFolderRemovedMeanwhile)
{
    MakeFolder("same");
    WriteFile("same\\one.txt", "one");
    WriteFile("same\\two.txt", "two");
    CreateArchive("same.zip", {"same\\one.txt", "same\\two.txt"});
    CZipArchive zip;
    zip.Open("same.zip", CZipArchive::openReadOnly);
    ASSERT_TRUE(zip.ExtractEntry(0, "moved"));
    ASSERT_TRUE(DeleteFileA("moved\\same\\one.txt"));
    ASSERT_TRUE(RemoveDirectoryA("moved\\same"));
    EXPECT_TRUE(zip.ExtractEntry(1, "moved"));
    zip.Close();
    EXPECT_EQ(ReadFile("moved\\same\\two.txt"), "two");
}

namespace {

CZipArchive* g_closedByHandler = nullptr;

LRESULT CALLBACK ClosingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER && g_closedByHandler)
        g_closedByHandler->Close();
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Adding a file tells its progress callback between chunks; the dialogs serve
// their messages there. A quit message ends the file with false and is posted
// again; a handler that closes the archive meanwhile ends it too, without the
// file being read into the buffers the close released. Either way the archive
// left behind is sound.
TEST(ZipArchive, MessagesPumpedWhileAddingAFile)
{
    REQUIRE_ZIP_TOOLS();
    CWinApp app("ZipPumpTest");
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ClosingWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KovaZipPumpTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("KovaZipPumpTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    WriteFile("pumped.txt", CompressibleText(300000));
    WriteFile("before.txt", "before");

    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "handler closes");
        CZipArchive zip;
        zip.Open("pumped.zip", CZipArchive::create);
        zip.SetProgressCallback([](void*) { return KovaServePending(); });
        ASSERT_TRUE(zip.AddFile("before.txt"));
        g_closedByHandler = &zip;
        if (quit)
            PostQuitMessage(0);
        else
            PostMessageA(window, WM_USER, 0, 0);
        EXPECT_FALSE(zip.AddFile("pumped.txt"));
        g_closedByHandler = nullptr;
        MSG message;
        EXPECT_EQ(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, quit);
        EXPECT_EQ(zip.IsClosed(), !quit);
        zip.Close();
        std::string test = Shell("unzip -t " + Host("pumped.zip"));
        EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
        zip.Open("pumped.zip", CZipArchive::openReadOnly);
        EXPECT_EQ(zip.GetEntryCount(), 2);
        zip.Close();
    }
    DestroyWindow(window);
}

// With no callback the archive takes no message: a quit queued before a long
// file stays queued for the thread's loop, and the file goes in whole.
TEST(ZipArchive, NoCallbackLeavesTheQueueAlone)
{
    REQUIRE_ZIP_TOOLS();
    WriteFile("quiet.txt", CompressibleText(300000));
    CZipArchive zip;
    zip.Open("quiet.zip", CZipArchive::create);
    PostQuitMessage(5);
    EXPECT_TRUE(zip.AddFile("quiet.txt"));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 5u);
    zip.Close();
    std::string test = Shell("unzip -t " + Host("quiet.zip"));
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
}
