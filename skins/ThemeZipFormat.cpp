// Reading ZIP theme archives through a C stream: the end record, the central
// directory and a member's local header go through the one ZIP directory
// reader; the member's data is inflated here. Plain C++ with zlib, so the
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

// Copies or inflates the member's data into `out`, checking size and CRC.
int UnpackZipData(FILE* in, FILE* out, const ZipHeaderFields& fields)
{
    std::vector<unsigned char> input(kChunk), output(kChunk);
    uint32_t remaining = fields.m_uComprSize;
    uint64_t produced = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    if (fields.m_uMethod == 0) {
        if (fields.m_uComprSize != fields.m_uUncomprSize)
            return kTarBadFormat;
        while (remaining > 0) {
            size_t step = remaining < kChunk ? remaining : kChunk;
            if (std::fread(input.data(), 1, step, in) != step)
                return kTarReadFailed;
            if (!WriteAll(out, input.data(), step))
                return kTarWriteFailed;
            crc = crc32(crc, input.data(), static_cast<uInt>(step));
            remaining -= static_cast<uint32_t>(step);
        }
        return crc == fields.m_uCrc32 ? kTarOk : kTarBadFormat;
    }
    if (fields.m_uMethod != 8)
        return kTarBadFormat;
    z_stream stream = {};
    if (inflateInit2(&stream, -15) != Z_OK)
        return kTarBadFormat;
    int result = kTarOk;
    int status = Z_OK;
    size_t got = 0;
    while (status != Z_STREAM_END && result == kTarOk) {
        // A full output buffer may leave output pending without input.
        if (stream.avail_in == 0 && got < kChunk) {
            // Deflate data that runs out before its end marker is damaged.
            if (remaining == 0) {
                result = kTarBadFormat;
                break;
            }
            size_t step = remaining < kChunk ? remaining : kChunk;
            if (std::fread(input.data(), 1, step, in) != step) {
                result = kTarReadFailed;
                break;
            }
            remaining -= static_cast<uint32_t>(step);
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(step);
        }
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(kChunk);
        status = inflate(&stream, Z_SYNC_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            result = kTarBadFormat;
            break;
        }
        got = kChunk - stream.avail_out;
        produced += got;
        // Never write more than the directory announced: a member that inflates
        // beyond it is damaged or hostile.
        if (produced > fields.m_uUncomprSize) {
            result = kTarBadFormat;
            break;
        }
        if (!WriteAll(out, output.data(), got))
            result = kTarWriteFailed;
        crc = crc32(crc, output.data(), static_cast<uInt>(got));
        if (status == Z_BUF_ERROR && got == 0 && stream.avail_in != 0)
            result = kTarBadFormat;
    }
    inflateEnd(&stream);
    if (result == kTarOk && (produced != fields.m_uUncomprSize || crc != fields.m_uCrc32))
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
