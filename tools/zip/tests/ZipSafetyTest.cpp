// What the archive classes do when things go wrong: failures in the middle of
// an add (through the file seam), archives past 2 and 4 GB (sparse files), and
// hostile archives.
#include "ZipArchive.h"
#include "ZipTestFiles.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using kova::testing::ReadFile;
using kova::testing::WriteFile;
using namespace ziptest;

namespace {

bool HaveUnzip()
{
    return HaveHostTool("sh") && HaveHostTool("unzip");
}

// One line per entry (name, size, CRC, the extracted bytes' CRC): an archive
// that lists and extracts the same gives the same lines.
std::vector<std::string> Describe(const std::string& archive, const std::string& folder)
{
    std::vector<std::string> lines;
    CZipArchive zip;
    zip.Open(archive.c_str(), CZipArchive::openReadOnly);
    for (int i = 0; i < zip.GetEntryCount(); ++i) {
        CZipEntryHeader header;
        zip.GetEntryInfo(header, i);
        std::string line = std::string(header.m_szFileName) + "|" + std::to_string(header.m_uUncomprSize) + "|" +
                           std::to_string(header.m_uCrc32);
        if (zip.ExtractEntry(i, folder.c_str()) && !header.IsDirectory()) {
            std::string bytes = ReadFile(folder + "\\" + std::string(header.m_szFileName));
            line += "|" + std::to_string(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                               static_cast<uInt>(bytes.size())));
        }
        lines.push_back(line);
    }
    zip.Close();
    return lines;
}

// The fault the seam plays from a point on: writes of the archive that would
// make it longer than `from` (a full disk), reads of the source past `from`
// bytes, or another exception.
enum FaultKind { diskFull, unreadable, outOfMemory };
struct FaultPlan {
    int io;
    ULONGLONG from;
    FaultKind kind;
};
FaultPlan g_plan;

void PlayFault(int io, ULONGLONG position, UINT size)
{
    if (io != g_plan.io || position + size <= g_plan.from)
        return;
    switch (g_plan.kind) {
    case diskFull: throw new CFileException(CFileException::diskFull, ERROR_DISK_FULL, "archive");
    case unreadable: throw new CFileException(CFileException::lockViolation, ERROR_LOCK_VIOLATION, "source");
    case outOfMemory: throw new CMemoryException;
    }
}

class ZipFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile("one.txt", CompressibleText(50000));
        WriteFile("two.bin", RandomBytes(30000, 5));
        WriteFile("small.txt", CompressibleText(3000));
        WriteFile("big.bin", RandomBytes(400000, 6));
        CZipArchive zip;
        zip.Open("base.zip", CZipArchive::create);
        ASSERT_TRUE(zip.AddFile("one.txt"));
        ASSERT_TRUE(zip.AddFile("two.bin"));
        zip.Close();
    }
    void TearDown() override { ZipSetIoFault(nullptr); }
};

struct FaultCase {
    const char* name;
    int io;
    long long from;  // archive writes: bytes the archive may grow by; source reads: bytes read
    FaultKind kind;
    bool smallFirst;  // a small file goes in first in the same session, and stays
    bool atClose;     // the add itself succeeds; writing the directory fails
};

// Whatever fails while a file is being added to an existing archive, the
// archive afterwards lists and extracts exactly as before (with the adds of
// the session that finished), passes unzip, and takes the next add.
TEST_F(ZipFaults, AFailedAddNeverDestroysTheArchive)
{
    const ULONGLONG length = ReadFile("base.zip").size();
    const long long bigStored = 30 + 7 + 400000;  // local header, "big.bin", the data at level 0
    const FaultCase cases[] = {
        {"disk full at once", zipArchiveWrite, 0, diskFull, false, false},
        {"disk full half-way through the data", zipArchiveWrite, 150000, diskFull, false, false},
        {"disk full after an earlier add", zipArchiveWrite, 150000, diskFull, true, false},
        {"source unreadable mid-copy", zipSourceRead, 200000, unreadable, false, false},
        {"source unreadable after an earlier add", zipSourceRead, 100000, unreadable, true, false},
        {"exception in the middle", zipArchiveWrite, 70000, outOfMemory, false, false},
        {"disk full for the directory at close", zipArchiveWrite, bigStored + 10, diskFull, false, true},
    };
    const std::vector<std::string> before = Describe("base.zip", "before");
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        CopyFileA("base.zip", "work.zip", FALSE);
        CZipArchive zip;
        zip.Open("work.zip", CZipArchive::openExisting);
        if (c.smallFirst)
            ASSERT_TRUE(zip.AddFile("small.txt"));
        g_plan = {c.io, c.io == zipArchiveWrite ? length + static_cast<ULONGLONG>(c.from)
                                                : static_cast<ULONGLONG>(c.from),
                  c.kind};
        ZipSetIoFault(PlayFault);
        if (c.atClose) {
            EXPECT_TRUE(zip.AddFile("big.bin", 0));
            EXPECT_NE(0, ZipErrorOf([&] { zip.Close(); }));
        } else {
            EXPECT_NE(0, ZipErrorOf([&] { zip.AddFile("big.bin"); }));
        }
        ZipSetIoFault(nullptr);
        EXPECT_TRUE(zip.IsClosed());

        std::vector<std::string> after = Describe("work.zip", std::string("after-") + c.name);
        ASSERT_EQ(after.size(), before.size() + (c.smallFirst ? 1 : 0));
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]);
        if (c.smallFirst)
            EXPECT_EQ(after.back().substr(0, 10), "small.txt|");
        if (HaveUnzip()) {
            std::string test = Shell("unzip -t " + Host("work.zip"));
            EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
        }

        zip.Open("work.zip", CZipArchive::openExisting);
        EXPECT_TRUE(zip.AddFile("big.bin"));
        zip.Close();
        EXPECT_EQ(Describe("work.zip", std::string("again-") + c.name).size(), after.size() + 1);
    }
}

// A new archive that fails half-way is not left behind as if it were whole.
TEST_F(ZipFaults, ANewArchiveThatFailsIsRemoved)
{
    for (FaultKind kind : {diskFull, outOfMemory}) {
        SCOPED_TRACE(kind);
        CZipArchive zip;
        zip.Open("new.zip", CZipArchive::create);
        ASSERT_TRUE(zip.AddFile("one.txt"));
        g_plan = {zipArchiveWrite, 100000, kind};
        ZipSetIoFault(PlayFault);
        EXPECT_NE(0, ZipErrorOf([&] { zip.AddFile("big.bin"); }));
        ZipSetIoFault(nullptr);
        EXPECT_TRUE(zip.IsClosed());
        EXPECT_FALSE(Exists("new.zip"));
    }
}

}  // namespace
