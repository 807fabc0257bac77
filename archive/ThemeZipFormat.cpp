// Reading ZIP theme archives through a C stream: the end record, the central
// directory, a member's local header and its data go through the one ZIP
// reader (ZipFormat), which the Compress tools' archive class reads with too. Plain C++ with zlib, so the
// checks also run natively under the sanitizers over archives in memory.
#include "ThemeZipFormat.h"

#include "TarFormat.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const size_t kChunk = 32768;

int SeekTo(FILE* file, int64_t offset, int origin)
{
#ifdef _WIN32
    return _fseeki64(file, offset, origin);
#else
    return fseeko(file, static_cast<off_t>(offset), origin);
#endif
}

int64_t Tell(FILE* file)
{
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<int64_t>(ftello(file));
#endif
}

}  // namespace

int64_t ZipFileSize(FILE* file)
{
    if (SeekTo(file, 0, SEEK_END) != 0)
        return -1;
    return Tell(file);
}

// Finds the end record from the back, so that a comment of any length is
// allowed, and takes the last candidate whose comment reaches exactly to the end.
bool ReadZipEndRecord(FILE* file, int64_t size, ZipEndRecord* end, uint32_t* bytesBefore)
{
    if (size < static_cast<int64_t>(kZipEndSize))
        return false;
    int64_t start = size > static_cast<int64_t>(kZipEndSearch) ? size - static_cast<int64_t>(kZipEndSearch) : 0;
    std::vector<unsigned char> tail(static_cast<size_t>(size - start));
    if (SeekTo(file, start, SEEK_SET) != 0 || std::fread(tail.data(), 1, tail.size(), file) != tail.size())
        return false;
    long long found = FindEndRecord(tail.data(), tail.size(), true);
    if (found < 0)
        return false;
    ParseEndRecord(&tail[static_cast<size_t>(found)], *end);
    // A theme is one file: another volume is not there to read.
    if (end->thisDisk != 0 || end->diskWithDirectory != 0)
        return false;
    uint32_t before = 0;
    if (!CheckEndRecord(*end, static_cast<uint64_t>(start + found), static_cast<uint64_t>(size), false, before))
        return false;
    if (bytesBefore)
        *bytesBefore = before;
    return true;
}

namespace {

bool WriteAll(FILE* out, const unsigned char* data, size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, out) == size;
}

}  // namespace

namespace {

bool FillFromFile(void* context, unsigned char* data, uint32_t count)
{
    return std::fread(data, 1, count, static_cast<FILE*>(context)) == count;
}

}  // namespace

// Copies or inflates the member's data into `out` through the one ZIP data
// reader: never more than the directory declares, all of it, and its CRC.
int UnpackZipData(FILE* in, FILE* out, const ZipHeaderFields& fields)
{
    ZipDataReader reader;
    if (reader.Start(fields) != Z_OK)
        return kTarBadFormat;
    std::vector<unsigned char> input(kChunk), output(kChunk);
    int result = kTarOk;
    do {
        uint32_t got = 0;
        int read = reader.Read(input.data(), static_cast<uint32_t>(kChunk), output.data(),
                               static_cast<uint32_t>(kChunk), &got, FillFromFile, in);
        if (read != Z_OK)
            result = read == kZipDataReadFailed ? kTarReadFailed : kTarBadFormat;
        else if (!WriteAll(out, output.data(), got))
            result = kTarWriteFailed;
    } while (result == kTarOk && !reader.Whole());
    if (result == kTarOk && reader.CrcDiffers())
        result = kTarBadFormat;
    return result;
}

int ReadZipDirectory(FILE* file, int64_t size, ThemeZip* zip)
{
    if (size < 0 || !ReadZipEndRecord(file, size, &zip->end, &zip->bytesBefore))
        return 0;
    // The end record was checked to lie after the directory, inside the file.
    std::vector<unsigned char> block(zip->end.directorySize);
    if (SeekTo(file, int64_t(zip->bytesBefore) + zip->end.directoryOffset, SEEK_SET) != 0 ||
        (!block.empty() && std::fread(block.data(), 1, block.size(), file) != block.size()))
        return 0;
    std::vector<ZipCentralEntry> parsed;
    bool whole = ParseCentralDirectory(block.data(), block.size(), zip->end.totalEntries, parsed);
    std::vector<const ZipHeaderFields*> headers;
    for (const ZipCentralEntry& record : parsed) {
        std::unique_ptr<ThemeZipEntry> entry(new ThemeZipEntry);
        entry->fields = record.fields;
        entry->name.assign(reinterpret_cast<const char*>(block.data() + record.nameAt), record.fields.m_uFileNameSize);
        headers.push_back(&entry->fields);
        zip->entries.push_back(entry.release());
    }
    if (!whole) {
        std::fputs("reading recorder error\n", stderr);
        // A lost record leaves the next one's position unknown.
        zip->failed.push_back("#" + std::to_string(parsed.size()));
        zip->firstFailure = kTarBadFormat;
    }
    zip->declared = DeclaredTotals(headers);
    // Members that share bytes would unpack one stream into many copies: none
    // of them is trusted.
    if (!CheckEntryRanges(headers, zip->end.directoryOffset)) {
        for (ThemeZipEntry* entry : zip->entries) {
            zip->failed.push_back(entry->name);
            delete entry;
        }
        zip->entries.clear();
        zip->firstFailure = kTarBadFormat;
        return 1;
    }
    zip->sortedOffsets = SortedEntryOffsets(headers);
    return 1;
}

int SeekZipEntryData(FILE* in, int64_t archiveSize, const ThemeZip& zip, const ThemeZipEntry& entry)
{
    const ZipHeaderFields& fields = entry.fields;
    if (!ZipEntryExtractable(fields))
        return kTarBadFormat;
    // Nothing is read or allocated for sizes the file cannot hold.
    const uint64_t local = uint64_t(zip.bytesBefore) + fields.m_uOffset;
    if (local + kZipLocalSize + fields.m_uComprSize > static_cast<uint64_t>(archiveSize))
        return kTarBadFormat;
    unsigned char header[kZipLocalSize];
    if (SeekTo(in, static_cast<int64_t>(local), SEEK_SET) != 0 ||
        std::fread(header, 1, sizeof header, in) != sizeof header)
        return kTarReadFailed;
    uint16_t extraLength = 0;
    bool descriptor = false;
    if (!CheckLocalHeader(header, fields, extraLength, descriptor))
        return kTarBadFormat;
    const uint64_t dataAt = local + kZipLocalSize + fields.m_uFileNameSize + extraLength;
    if (dataAt + fields.m_uComprSize > static_cast<uint64_t>(archiveSize) ||
        !EntryEndsInPlace(zip.sortedOffsets, fields.m_uOffset, dataAt - zip.bytesBefore + fields.m_uComprSize,
                          zip.end.directoryOffset))
        return kTarBadFormat;
    if (SeekTo(in, static_cast<int64_t>(dataAt), SEEK_SET) != 0)
        return kTarReadFailed;
    return kTarOk;
}
