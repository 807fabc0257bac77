// What the archive classes do when things go wrong: failures in the middle of
// an add (through the file seam), archives past 2 and 4 GB (sparse files), and
// hostile archives.
#include "ZipArchive.h"
#include "ZipTestFiles.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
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

// The fault the seam plays from a point on (or once): writes of the archive
// that would make it longer than `from` (a full disk), reads of the source
// past `from` bytes, or another exception.
enum FaultKind { diskFull, unreadable, outOfMemory };
struct FaultPlan {
    int io;
    ULONGLONG from;
    FaultKind kind;
    bool once;
    bool struck;
};
FaultPlan g_plan;

void PlayFault(int io, ULONGLONG position, UINT size)
{
    if (io != g_plan.io || position + size <= g_plan.from || (g_plan.once && g_plan.struck))
        return;
    g_plan.struck = true;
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
        // Stored, it leaves 10 bytes of the 65535-byte write buffer free.
        WriteFile("fill.bin", RandomBytes(65535 - 10 - 30 - 8, 7));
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
    const char* first;  // a file that goes in first in the same session, stored, and stays
    bool once;          // the disk has room again after the fault
    bool atClose;       // the add itself succeeds; writing the directory fails
};

// Whatever fails while a file is being added to an existing archive, the
// archive afterwards lists and extracts exactly as before (with the adds of
// the session that finished), passes unzip, and takes the next add.
TEST_F(ZipFaults, AFailedAddNeverDestroysTheArchive)
{
    const ULONGLONG length = ReadFile("base.zip").size();
    const long long bigStored = 30 + 7 + 400000;  // local header, "big.bin", the data at level 0
    const FaultCase cases[] = {
        {"disk full at once", zipArchiveWrite, 0, diskFull, nullptr, false, false},
        {"disk full half-way through the data", zipArchiveWrite, 150000, diskFull, nullptr, false, false},
        {"disk full after an earlier add", zipArchiveWrite, 150000, diskFull, "small.txt", false, false},
        // The next local header fills the buffer: the earlier entry's bytes fail to go out.
        {"the earlier entry's flush fails under the next header", zipArchiveWrite, 0, diskFull, "fill.bin", true,
         false},
        {"source unreadable mid-copy", zipSourceRead, 200000, unreadable, nullptr, false, false},
        {"source unreadable after an earlier add", zipSourceRead, 100000, unreadable, "small.txt", false, false},
        {"exception in the middle", zipArchiveWrite, 70000, outOfMemory, nullptr, false, false},
        {"disk full for the directory at close", zipArchiveWrite, bigStored + 10, diskFull, nullptr, false, true},
    };
    const std::vector<std::string> before = Describe("base.zip", "before");
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        CopyFileA("base.zip", "work.zip", FALSE);
        CZipArchive zip;
        zip.Open("work.zip", CZipArchive::openExisting);
        if (c.first) {
            CZipEntryHeader header;
            header.m_szFileName = c.first;
            header.m_uMethod = 0;
            const std::string data = ReadFile(c.first);
            ASSERT_TRUE(zip.OpenNewEntry(header, 0, c.first));
            ASSERT_TRUE(zip.WriteNewEntry(data.data(), static_cast<DWORD>(data.size())));
            ASSERT_TRUE(zip.CloseNewEntry());
        }
        g_plan = {c.io, c.io == zipArchiveWrite ? length + static_cast<ULONGLONG>(c.from)
                                                : static_cast<ULONGLONG>(c.from),
                  c.kind, c.once, false};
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
        ASSERT_EQ(after.size(), before.size() + (c.first ? 1 : 0));
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], before[i]);
        if (c.first) {
            EXPECT_EQ(after.back().substr(0, std::strlen(c.first) + 1), std::string(c.first) + "|");
        }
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

bool LeftOvers()
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("~~rrrp~*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// A new archive that fails half-way is not left behind as if it were whole,
// and an archive that had its name stays as it was; one that succeeds takes
// the name.
TEST_F(ZipFaults, ANewArchiveThatFailsLeavesWhatHadItsName)
{
    for (bool existed : {false, true}) {
        for (FaultKind kind : {diskFull, outOfMemory}) {
            SCOPED_TRACE(std::to_string(existed) + " " + std::to_string(kind));
            DeleteFileA("new.zip");
            if (existed)
                CopyFileA("base.zip", "new.zip", FALSE);
            CZipArchive zip;
            zip.Open("new.zip", CZipArchive::create);
            ASSERT_TRUE(zip.AddFile("one.txt"));
            g_plan = {zipArchiveWrite, 100000, kind, false, false};
            ZipSetIoFault(PlayFault);
            EXPECT_NE(0, ZipErrorOf([&] { zip.AddFile("big.bin"); }));
            ZipSetIoFault(nullptr);
            EXPECT_TRUE(zip.IsClosed());
            if (existed)
                EXPECT_TRUE(ReadFile("new.zip") == ReadFile("base.zip"));
            else
                EXPECT_FALSE(Exists("new.zip"));
            EXPECT_FALSE(LeftOvers());
        }
    }
    CZipArchive zip;
    zip.Open("new.zip", CZipArchive::create);
    ASSERT_TRUE(zip.AddFile("small.txt"));
    zip.Close();
    EXPECT_EQ(Describe("new.zip", "replaced").size(), 1u);
    EXPECT_FALSE(LeftOvers());
}

// The working names the storage holds (taken and not let go yet), and what
// was there and held when the n-th write of the archive failed.
std::vector<std::wstring> g_held;
void HoldName(void*, const std::wstring& path, bool taken)
{
    if (taken)
        g_held.push_back(path);
    else
        g_held.erase(std::remove(g_held.begin(), g_held.end(), path), g_held.end());
}
int g_writesLeft = -1;
std::vector<std::string> g_workingAtFault;
std::vector<std::wstring> g_heldAtFault;

std::vector<std::string> WorkingFiles()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("~~rrrp~*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Every working file there is held, and its full name is what was told.
void ExpectHeld(const std::vector<std::string>& there, const std::vector<std::wstring>& held)
{
    EXPECT_EQ(there.size(), held.size());
    for (const std::wstring& path : held) {
        const std::string narrow(path.begin(), path.end());
        const std::string name = narrow.substr(narrow.find_last_of('\\') + 1);
        EXPECT_NE(std::find(there.begin(), there.end(), name), there.end()) << narrow;
    }
}

void FailTheNthWrite(int io, ULONGLONG, UINT)
{
    if (io != zipArchiveWrite || g_writesLeft < 0 || g_writesLeft-- != 0)
        return;
    g_workingAtFault = WorkingFiles();
    g_heldAtFault = g_held;
    throw new CFileException(CFileException::diskFull, ERROR_DISK_FULL, "archive");
}

// A spanned archive of volume files that fails or is stopped half-way leaves
// the files that had its volumes' names and its own name byte for byte, and
// no volume of its own: each is written under a working name, held (so that
// a program ended meanwhile can find it) until the whole set is placed.
TEST_F(ZipFaults, ASpannedArchiveThatFailsLeavesTheEarlierVolumes)
{
    const std::vector<std::string> names = {"backup.000", "backup.001", "backup.007", "backup.zip"};
    struct Case {
        const char* what;
        int failingWrite;  // the archive write that fails (-1: none)
        bool atClose;      // the failing write is the first at close
    } cases[] = {
        {"disk full in the second volume", 2, false},
        {"disk full at close", 0, true},
        {"stopped after a file", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : names)
            ASSERT_TRUE(WriteFile(name, "the user's " + name));
        g_held.clear();
        g_workingAtFault.clear();
        g_heldAtFault.clear();
        CZipArchive zip;
        zip.SetWorkingNameCallback(HoldName);
        zip.Open("backup.zip", CZipArchive::createSpanned, 100000);
        ZipSetIoFault(FailTheNthWrite);
        if (c.atClose) {
            ASSERT_TRUE(zip.AddFile("big.bin"));
            g_writesLeft = c.failingWrite;
            EXPECT_NE(0, ZipErrorOf([&] { zip.Close(); }));
        } else if (c.failingWrite >= 0) {
            g_writesLeft = c.failingWrite;
            EXPECT_NE(0, ZipErrorOf([&] { zip.AddFile("big.bin"); }));
        } else {
            ASSERT_TRUE(zip.AddFile("big.bin"));
            g_workingAtFault = WorkingFiles();
            g_heldAtFault = g_held;
            zip.Close(true);
        }
        ZipSetIoFault(nullptr);
        g_writesLeft = -1;
        EXPECT_TRUE(zip.IsClosed());
        // Half-way there were volumes of its own, each held.
        EXPECT_GE(g_workingAtFault.size(), 2u);
        ExpectHeld(g_workingAtFault, g_heldAtFault);
        for (const std::string& name : names)
            EXPECT_TRUE(ReadFile(name) == "the user's " + name) << name;
        EXPECT_EQ(WorkingFiles(), std::vector<std::string>());
        EXPECT_EQ(g_held, std::vector<std::wstring>());
    }

    // Whole, it takes the names of its volumes (the last the archive's own);
    // a file of a volume's name it did not need stays as it was.
    CZipArchive zip;
    zip.SetWorkingNameCallback(HoldName);
    zip.Open("backup.zip", CZipArchive::createSpanned, 100000);
    ASSERT_TRUE(zip.AddFile("big.bin"));
    ASSERT_TRUE(zip.AddFile("small.txt"));
    zip.Close();
    EXPECT_EQ(WorkingFiles(), std::vector<std::string>());
    EXPECT_EQ(g_held, std::vector<std::wstring>());
    EXPECT_EQ(ReadFile("backup.000").substr(0, 4), std::string("PK\7\10", 4));
    for (const char* name : {"backup.000", "backup.001", "backup.002", "backup.003"})
        EXPECT_EQ(ReadFile(name).size(), 100000u) << name;
    EXPECT_FALSE(Exists("backup.004"));
    EXPECT_EQ(ReadFile("backup.007"), "the user's backup.007");
    EXPECT_EQ(Describe("backup.zip", "whole").size(), 2u);
    // Info-ZIP joins a split archive whose volumes are named .z01, .z02, ...
    // and the last .zip: the same set under those names joins into an
    // archive that unzip tests clean and that holds the same bytes.
    if (HaveUnzip() && HaveHostTool("zip")) {
        MakeFolder("split");
        for (int volume = 0; volume < 4; ++volume) {
            const std::string from = "backup.00" + std::to_string(volume);
            ASSERT_TRUE(CopyFileA(from.c_str(), ("split\\set.z0" + std::to_string(volume + 1)).c_str(), FALSE));
        }
        ASSERT_TRUE(CopyFileA("backup.zip", "split\\set.zip", FALSE));
        std::string joined =
            Shell("cd " + Host("split") + " && zip -s 0 set.zip --out joined.zip && unzip -t joined.zip");
        EXPECT_NE(joined.find("No errors detected"), std::string::npos) << joined;
        EXPECT_EQ(Describe("split\\joined.zip", "joined"), Describe("backup.zip", "whole-again"));
    }
}

// An archive written record by record: local headers with the bytes given at
// their offsets (what is not given stays a hole of zeros, so gigabytes cost
// nothing on disk), the directory and the end record after them.
struct RawEntry {
    std::string name;
    uint16_t method;
    uint32_t crc;
    uint32_t compressed;
    uint32_t uncompressed;
    ULONGLONG offset;
    std::string data;  // the first bytes of the entry's data
};

bool WriteAt(HANDLE file, ULONGLONG at, const void* bytes, size_t size)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(at);
    DWORD written = 0;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
           WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

void WriteRawArchive(const std::string& path, const std::vector<RawEntry>& entries, ULONGLONG directoryAt)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string directory;
    for (const RawEntry& entry : entries) {
        ZipHeaderFields fields;
        fields.m_uMethod = entry.method;
        fields.m_uCrc32 = entry.crc;
        fields.m_uComprSize = entry.compressed;
        fields.m_uUncomprSize = entry.uncompressed;
        fields.m_uFileNameSize = static_cast<uint16_t>(entry.name.size());
        fields.m_uOffset = static_cast<uint32_t>(entry.offset);
        unsigned char record[kZipCentralSize];
        FormatLocalHeader(fields, 0, record);
        PutCrcAndSizes(record + 14, fields);
        std::string local = std::string(reinterpret_cast<char*>(record), kZipLocalSize) + entry.name + entry.data;
        ASSERT_TRUE(WriteAt(file, entry.offset, local.data(), local.size()));
        FormatCentralHeader(fields, record);
        directory += std::string(reinterpret_cast<char*>(record), kZipCentralSize) + entry.name;
    }
    ZipEndRecord end;
    end.diskEntries = end.totalEntries = static_cast<uint16_t>(entries.size());
    end.directorySize = static_cast<uint32_t>(directory.size());
    end.directoryOffset = static_cast<uint32_t>(directoryAt);
    unsigned char record[kZipEndSize];
    FormatEndRecord(end, record);
    directory += std::string(reinterpret_cast<char*>(record), kZipEndSize);
    ASSERT_TRUE(WriteAt(file, directoryAt, directory.data(), directory.size()));
    CloseHandle(file);
}

uLong Crc(const std::string& bytes)
{
    return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
}

// The CRC-32 of that many zero bytes (a whole number of megabytes), put
// together from powers of two: zlib's lengths are 32-bit signed here.
uLong ZeroCrc(ULONGLONG size)
{
    const ULONGLONG mb = 1024 * 1024;
    std::vector<uLong> powers = {Crc(std::string(static_cast<size_t>(mb), '\0'))};
    for (ULONGLONG length = mb; length * 2 <= size; length *= 2)
        powers.push_back(crc32_combine(powers.back(), powers.back(), static_cast<z_off_t>(length)));
    ULONGLONG megabytes = size / mb;
    uLong crc = 0;
    bool first = true;
    for (size_t i = powers.size(); i-- > 0;) {
        if (!(megabytes & (1ull << i)))
            continue;
        crc = first ? powers[i] : crc32_combine(crc, powers[i], static_cast<z_off_t>(mb << i));
        first = false;
    }
    return crc;
}

// Raw deflate of the bytes, as an entry of method 8 holds them.
std::string Deflate(const std::string& bytes)
{
    z_stream stream = {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// An archive of 2.1 GB: its second entry, its directory and an entry added to
// it lie past 2 GB, where 32-bit seeks fail.
TEST(ZipLarge, ArchivesPast2GbOpenExtractAndGrow)
{
    const ULONGLONG zeros = (1ull << 31) + (1ull << 27);
    const std::string text = "past two gigabytes";
    const ULONGLONG second = 30 + 9 + zeros;
    WriteRawArchive("big.zip",
                    {{"zeros.bin", 0, static_cast<uint32_t>(ZeroCrc(zeros)), static_cast<uint32_t>(zeros),
                      static_cast<uint32_t>(zeros), 0, ""},
                     {"after.txt", 0, static_cast<uint32_t>(Crc(text)), static_cast<uint32_t>(text.size()),
                      static_cast<uint32_t>(text.size()), second, text}},
                    second + 30 + 9 + text.size());
    if (HaveUnzip()) {
        std::string list = Shell("unzip -l " + Host("big.zip"));
        EXPECT_NE(list.find(" after.txt\n"), std::string::npos) << list;
    }
    WriteFile("grow.bin", RandomBytes(300000, 11));
    CZipArchive zip;
    zip.Open("big.zip", CZipArchive::openExisting);
    ASSERT_EQ(zip.GetEntryCount(), 2);
    ASSERT_TRUE(zip.ExtractEntry(1, "big-out"));
    EXPECT_EQ(ReadFile("big-out\\after.txt"), text);
    // Its local header is patched once its data left the write buffer.
    ASSERT_TRUE(zip.AddFile("grow.bin"));
    zip.Close();

    zip.Open("big.zip", CZipArchive::openReadOnly);
    ASSERT_EQ(zip.GetEntryCount(), 3);
    CZipEntryHeader header;
    ASSERT_TRUE(zip.GetEntryInfo(header, 2));
    EXPECT_GT(header.m_uOffset, 0x80000000u);
    ASSERT_TRUE(zip.ExtractEntry(2, "big-out"));
    zip.Close();
    EXPECT_TRUE(ReadFile("big-out\\grow.bin") == RandomBytes(300000, 11));
    if (HaveUnzip()) {
        // unzip reads all 2 GB: on a busy machine that takes a while.
        std::string test = Shell("unzip -tq " + Host("big.zip"), 240);
        EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
    }
}

// What the classic format cannot hold is refused with code 17 before it is
// written, and the archive stays as it was.
TEST(ZipLarge, WhatTheFormatCannotHoldIsRefused)
{
    WriteFile("small.txt", "small");
    {
        CZipArchive zip;
        zip.Open("keep.zip", CZipArchive::create);
        ASSERT_TRUE(zip.AddFile("small.txt"));
        zip.Close();
    }
    const std::string kept = ReadFile("keep.zip");
    // A source of 4 GB and one byte.
    HANDLE huge = CreateFileA("huge.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(huge, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = (1ll << 32) + 1;
    ASSERT_TRUE(SetFilePointerEx(huge, size, nullptr, FILE_BEGIN) && SetEndOfFile(huge));
    CloseHandle(huge);
    CZipArchive zip;
    zip.Open("keep.zip", CZipArchive::openExisting);
    EXPECT_EQ(ZipErrorOf([&] { zip.AddFile("huge.bin"); }), CZipException::tooLarge);
    EXPECT_TRUE(zip.IsClosed());
    EXPECT_TRUE(ReadFile("keep.zip") == kept);

    // An archive that already reaches near 4 GB: an entry that would end past
    // it would leave the directory at an offset no field can hold.
    const ULONGLONG zeros = 0xFFF00000ull;
    WriteRawArchive("edge.zip",
                    {{"zeros.bin", 0, 0, static_cast<uint32_t>(zeros), static_cast<uint32_t>(zeros), 0, ""}},
                    30 + 9 + zeros);
    HANDLE edge = CreateFileA("edge.zip", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER before;
    GetFileSizeEx(edge, &before);
    CloseHandle(edge);
    WriteFile("two-mb.bin", RandomBytes(2 * 1024 * 1024, 12));
    zip.Open("edge.zip", CZipArchive::openExisting);
    EXPECT_EQ(ZipErrorOf([&] { zip.AddFile("two-mb.bin"); }), CZipException::tooLarge);
    EXPECT_TRUE(zip.IsClosed());
    zip.Open("edge.zip", CZipArchive::openReadOnly);
    EXPECT_EQ(zip.GetEntryCount(), 1);
    zip.Close();
    edge = CreateFileA("edge.zip", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER after;
    GetFileSizeEx(edge, &after);
    CloseHandle(edge);
    EXPECT_EQ(after.QuadPart, before.QuadPart);
}

// Archives made to hurt: local headers that overlap (a small archive that
// unpacks into many copies of itself), a ratio no honest file gives, and more
// declared than the disk can take. Nothing of them reaches the disk.
TEST(ZipBombs, HostileArchivesAreRefused)
{
    const std::string text = "quine";
    const uint32_t crc = static_cast<uint32_t>(Crc(text));
    const uint32_t n = static_cast<uint32_t>(text.size());
    struct Overlap {
        const char* name;
        std::vector<RawEntry> entries;
    };
    const Overlap overlaps[] = {
        {"two entries, one local header",
         {{"a.txt", 0, crc, n, n, 0, text}, {"a.txt", 0, crc, n, n, 0, text}}},
        // The first entry's data takes in the second's header.
        {"a header inside another entry's data",
         {{"a.txt", 0, crc, 80, 80, 0, text}, {"b.txt", 0, crc, n, n, 40, text}}},
    };
    for (const Overlap& c : overlaps) {
        SCOPED_TRACE(c.name);
        WriteRawArchive("overlap.zip", c.entries, 200);
        CZipArchive zip;
        EXPECT_EQ(ZipErrorOf([&] { zip.Open("overlap.zip", CZipArchive::openReadOnly); }), CZipException::badZipFile);
        EXPECT_TRUE(zip.IsClosed());
    }
    // A long local extra field pushes the first entry's data over the second
    // entry, which the directory alone does not show.
    WriteRawArchive("pushed.zip", {{"a.txt", 0, crc, n, n, 0, text}, {"b.txt", 0, crc, n, n, 60, text}}, 200);
    std::string pushed = ReadFile("pushed.zip");
    pushed[28] = 40;  // the first local header's extra field length
    WriteFile("pushed.zip", pushed);
    CZipArchive zip;
    zip.Open("pushed.zip", CZipArchive::openReadOnly);
    EXPECT_EQ(ZipErrorOf([&] { zip.ExtractEntry(0, "pushed"); }), CZipException::badZipFile);
    EXPECT_FALSE(Exists("pushed\\a.txt"));

    // 20 MB of zeros deflate to about 20 KB: far past 1000:1. 8 MB of them is
    // small enough to pass.
    for (uint32_t megabytes : {20u, 8u}) {
        SCOPED_TRACE(megabytes);
        const std::string zeros(megabytes * 1024 * 1024, '\0');
        const std::string packed = Deflate(zeros);
        WriteRawArchive("ratio.zip",
                        {{"zeros.bin", 8, static_cast<uint32_t>(Crc(zeros)), static_cast<uint32_t>(packed.size()),
                          static_cast<uint32_t>(zeros.size()), 0, packed}},
                        30 + 9 + packed.size());
        CZipArchive zip;
        zip.Open("ratio.zip", CZipArchive::openReadOnly);
        const std::string folder = "ratio" + std::to_string(megabytes);
        int code = ZipErrorOf([&] { zip.ExtractEntry(0, folder.c_str()); });
        if (megabytes == 20) {
            EXPECT_EQ(code, CZipException::badZipFile);
            EXPECT_FALSE(Exists(folder + "\\zeros.bin"));
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(ReadFile(folder + "\\zeros.bin") == zeros);
            zip.Close();
        }
    }

    // Entries of 4 GB each, enough of them to pass the free space of this disk.
    ULARGE_INTEGER available;
    ASSERT_TRUE(GetDiskFreeSpaceExA(nullptr, &available, nullptr, nullptr));
    const ULONGLONG count = std::min<ULONGLONG>(available.QuadPart / 0xFFFFFFFFull + 2, 60000);
    const std::string empty = "\x03\x00";  // an empty deflate stream
    std::vector<RawEntry> entries;
    for (ULONGLONG i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "b%05u.bin", static_cast<unsigned>(i));
        entries.push_back({name, 8, 0, 2, 0xFFFFFFFFu, i * (30 + 10 + 2), empty});
    }
    WriteRawArchive("total.zip", entries, count * (30 + 10 + 2));
    zip.Open("total.zip", CZipArchive::openReadOnly);
    int cause = 0;
    try {
        zip.ExtractEntry(0, "total");
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CFileException::diskFull);
    EXPECT_TRUE(zip.IsClosed());
    EXPECT_FALSE(Exists("total\\b00000.bin"));
}

}  // namespace

// An entry whose deflate data holds more than its directory record declares
// (with the CRC of the declared part) is damaged: nothing of it is written.
// The theme reader refused it; the archive class wrote the declared part and
// took it for the entry. Both read through one inflate path now.
TEST(ZipBombs, AnEntryHoldingMoreThanItDeclaresIsRefused)
{
    const std::string text = "declared part, and a tail the directory does not admit";
    const std::string packed = Deflate(text);
    const uint32_t declared = 14;
    WriteRawArchive("longer.zip",
                    {{"longer.txt", 8, static_cast<uint32_t>(Crc(text.substr(0, declared))),
                      static_cast<uint32_t>(packed.size()), declared, 0, packed}},
                    30 + 10 + packed.size());
    CZipArchive zip;
    zip.Open("longer.zip", CZipArchive::openReadOnly);
    EXPECT_EQ(ZipErrorOf([&] { zip.ExtractEntry(0, "longer"); }), CZipException::badZipFile);
    EXPECT_FALSE(Exists("longer\\longer.txt"));
}
