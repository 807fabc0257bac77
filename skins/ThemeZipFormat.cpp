// Reading ZIP theme archives through a C stream: the end record, the central
// directory, a member's local header and its data. Plain C++ with zlib, so the
// checks also run natively under the sanitizers over archives in memory.
#include "ThemeZipFormat.h"

#include "TarFormat.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const uint32_t kEndSignature = 0x06054b50;
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kLocalSignature = 0x04034b50;
const size_t kEndRecordSize = 22;
// The end record and the longest comment it can announce.
const size_t kEndSearch = kEndRecordSize + 0xFFFF;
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

uint32_t Le16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

uint32_t Le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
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
bool ReadZipEndRecord(FILE* file, int64_t size, ZipEndRecord* end)
{
    if (size < static_cast<int64_t>(kEndRecordSize))
        return false;
    int64_t start = size > static_cast<int64_t>(kEndSearch) ? size - kEndSearch : 0;
    std::vector<unsigned char> tail(static_cast<size_t>(size - start));
    if (SeekTo(file, start, SEEK_SET) != 0 || std::fread(tail.data(), 1, tail.size(), file) != tail.size())
        return false;
    for (size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
        const unsigned char* p = &tail[at];
        if (Le32(p) != kEndSignature || at + kEndRecordSize + Le16(p + 20) != tail.size())
            continue;
        end->thisDisk = Le16(p + 4);
        end->directoryDisk = Le16(p + 6);
        end->entriesOnDisk = Le16(p + 8);
        end->totalEntries = Le16(p + 10);
        end->directorySize = Le32(p + 12);
        end->directoryOffset = Le32(p + 16);
        end->commentLength = Le16(p + 20);
        return true;
    }
    return false;
}

bool ReadZipCentralEntry(FILE* file, ZipCentralEntry* entry)
{
    unsigned char record[46];
    if (std::fread(record, 1, sizeof record, file) != sizeof record || Le32(record) != kCentralSignature)
        return false;
    const unsigned char* p = record + 4;
    entry->versionMadeBy = Le16(p);
    entry->versionNeeded = Le16(p + 2);
    entry->flags = Le16(p + 4);
    entry->method = Le16(p + 6);
    entry->time = Le16(p + 8);
    entry->date = Le16(p + 10);
    entry->crc = Le32(p + 12);
    entry->compressedSize = Le32(p + 16);
    entry->uncompressedSize = Le32(p + 20);
    entry->nameLength = Le16(p + 24);
    entry->extraLength = Le16(p + 26);
    entry->commentLength = Le16(p + 28);
    entry->diskStart = Le16(p + 30);
    entry->internalAttributes = Le16(p + 32);
    entry->externalAttributes = Le32(p + 34);
    entry->localHeaderOffset = Le32(p + 38);
    entry->name.assign(entry->nameLength, '\0');
    if (entry->nameLength && std::fread(&entry->name[0], 1, entry->nameLength, file) != entry->nameLength)
        return false;
    return SeekTo(file, entry->extraLength + entry->commentLength, SEEK_CUR) == 0;
}

namespace {

bool WriteAll(FILE* out, const unsigned char* data, size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, out) == size;
}

}  // namespace

// Copies or inflates the member's data into `out`, checking size and CRC.
int UnpackZipData(FILE* in, FILE* out, const ZipCentralEntry& entry)
{
    std::vector<unsigned char> input(kChunk), output(kChunk);
    uint32_t remaining = entry.compressedSize;
    uint64_t produced = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    if (entry.method == 0) {
        if (entry.compressedSize != entry.uncompressedSize)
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
        return crc == entry.crc ? kTarOk : kTarBadFormat;
    }
    if (entry.method != 8)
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
        if (produced > entry.uncompressedSize) {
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
    if (result == kTarOk && (produced != entry.uncompressedSize || crc != entry.crc))
        result = kTarBadFormat;
    return result;
}

int ReadZipDirectory(FILE* file, int64_t size, ThemeZip* zip)
{
    if (size < 0 || !ReadZipEndRecord(file, size, &zip->end))
        return 0;
    if (zip->end.directoryOffset > size || SeekTo(file, zip->end.directoryOffset, SEEK_SET) != 0)
        return 0;
    for (uint32_t i = 0; i < zip->end.entriesOnDisk; ++i) {
        std::unique_ptr<ZipCentralEntry> entry(new ZipCentralEntry);
        if (!ReadZipCentralEntry(file, entry.get())) {
            std::fputs("reading recorder error\n", stderr);
            // A lost record leaves the next one's position unknown.
            zip->failed.push_back("#" + std::to_string(i));
            if (!zip->firstFailure)
                zip->firstFailure = kTarBadFormat;
            break;
        }
        zip->entries.push_back(entry.release());
    }
    return 1;
}

int SeekZipEntryData(FILE* in, int64_t archiveSize, const ZipCentralEntry& entry)
{
    // Nothing is read or allocated for sizes the file cannot hold.
    if (static_cast<int64_t>(entry.localHeaderOffset) + 30 + entry.compressedSize > archiveSize)
        return kTarBadFormat;
    unsigned char local[30];
    if (SeekTo(in, entry.localHeaderOffset, SEEK_SET) != 0 || std::fread(local, 1, sizeof local, in) != sizeof local)
        return kTarReadFailed;
    if (Le32(local) != kLocalSignature)
        return kTarBadFormat;
    if (Le16(local + 6) & 8) {
        std::fputs("Ouhh, some header data is after ", stderr);
        std::fputs("compressed file\n", stderr);
    }
    if (SeekTo(in, Le16(local + 26) + Le16(local + 28), SEEK_CUR) != 0)
        return kTarReadFailed;
    if (Tell(in) + entry.compressedSize > archiveSize)
        return kTarBadFormat;
    return kTarOk;
}
