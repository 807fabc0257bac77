/*
 * Unpacks a ZIP archive into a folder in two passes over the file. zip_open finds the end record
 * at the back, goes to the central directory it points at and keeps one heap record per member;
 * zip_extract_all opens the file again by its stored path and writes the members out one after
 * another. Sizes and checksums are taken from the central directory, while the local header serves
 * to find where a member's data begins. The ThemeZip carries the state between the calls,
 * including the failures both passes add to it. Calls go zip_new, zip_open, zip_extract_all,
 * zip_close, the last also after a failed zip_open.
 */
#include "ThemeZip.h"

#include "TarArchive.h"
#include "TarFormat.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The signatures are written as Le32 returns them, low byte first, so the end record starts in the
// file with the bytes 50 4B 05 06.
const uint32_t kEndSignature = 0x06054b50;
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kLocalSignature = 0x04034b50;
const size_t kEndRecordSize = 22;
// The end record and the longest comment it can announce.
const size_t kEndSearch = kEndRecordSize + 0xFFFF;
// Size of both buffers in UnpackData, which also takes an output of exactly this many bytes as a
// sign that inflate may hold more.
const size_t kChunk = 32768;

// Closes the stream on every return path of the two public functions that read the archive. It
// drops the result of fclose, so ExtractEntry closes its output by hand, where that result
// matters.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<FILE, FileCloser> FilePtr;

uint32_t Le16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

// The top byte is widened to unsigned before the shift: as an int, a byte of 0x80 or more moved up
// by 24 bits would run into the sign.
uint32_t Le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Returns -1 when the stream cannot seek. It leaves the stream at the end, so callers must seek
// before they read.
int64_t FileSize(FILE* file)
{
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return -1;
    return _ftelli64(file);
}

// Finds the end record from the back, so that a comment of any length is
// allowed, and takes the last candidate whose comment reaches exactly to the end.
bool ReadEndRecord(FILE* file, int64_t size, ZipEndRecord* end)
{
    if (size < static_cast<int64_t>(kEndRecordSize))
        return false;
    // Reads at most the last 65557 bytes (22 + 65535), or the whole file when it is shorter; an
    // end record cannot start earlier than that.
    int64_t start = size > static_cast<int64_t>(kEndSearch) ? size - kEndSearch : 0;
    std::vector<unsigned char> tail(static_cast<size_t>(size - start));
    if (_fseeki64(file, start, SEEK_SET) != 0 || std::fread(tail.data(), 1, tail.size(), file) != tail.size())
        return false;
    // The test uses the old value and the body the decremented one, so the unsigned index stops
    // after 0 without wrapping. With a tail of 100 bytes the first position tried is 78, where a
    // record without a comment would start.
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

// Reads one record from the current position and leaves the stream at the next, so records can be
// read only in sequence. False means the position can no longer be relied on.
bool ReadCentralEntry(FILE* file, ZipCentralEntry* entry)
{
    unsigned char record[46];
    if (std::fread(record, 1, sizeof record, file) != sizeof record || Le32(record) != kCentralSignature)
        return false;
    // Offsets below count from behind the signature, four less than in the record itself: p + 38
    // is byte 42, the last field of the 46.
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
    // The extra field and the comment are not kept, but must be stepped over to reach the next
    // record.
    return _fseeki64(file, entry->extraLength + entry->commentLength, SEEK_CUR) == 0;
}

bool WriteAll(FILE* out, const unsigned char* data, size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, out) == size;
}

// Copies or inflates the member's data into `out`, checking size and CRC.
int UnpackData(FILE* in, FILE* out, const ZipCentralEntry& entry)
{
    std::vector<unsigned char> input(kChunk), output(kChunk);
    uint32_t remaining = entry.compressedSize;
    uint64_t produced = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Method 0 is stored data, which is copied as it is, so its two sizes must agree. A member of
    // 70000 bytes goes through in steps of 32768, 32768 and 4464.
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
    // Negative window bits select raw deflate: a ZIP member has no zlib header or trailer, and its
    // checksum is kept in the directory instead.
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
        // Z_BUF_ERROR is no damage here. It comes back when the previous call filled the output
        // exactly and nothing was left pending; got is then 0, and the next turn reads more input.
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
        // Input is left and the output buffer is empty, yet inflate made no progress. Another turn
        // would be the same, so the loop has to end here.
        if (status == Z_BUF_ERROR && got == 0 && stream.avail_in != 0)
            result = kTarBadFormat;
    }
    // Errors inside the loop break instead of returning so that zlib's state is released here in
    // every case.
    inflateEnd(&stream);
    if (result == kTarOk && (produced != entry.uncompressedSize || crc != entry.crc))
        result = kTarBadFormat;
    return result;
}

int ExtractEntry(FILE* in, int64_t archiveSize, const std::string& folder, const ZipCentralEntry& entry, int flags)
{
    // Works on a copy, so the failure list still shows the name as the archive spells it. Only
    // ASCII letters are lowered, whatever the locale.
    std::string name = entry.name;
    if (flags & kZipLowerCase) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    }
    std::vector<std::string> parts;
    bool isFolder = false;
    if (!SplitMemberPath(name, &parts, &isFolder))
        return kTarBadFormat;
    std::string path = folder;
    for (size_t i = 0; i < parts.size(); ++i) {
        path += "\\" + parts[i];
        if (path.size() >= MAX_PATH)
            return kTarBadFormat;
        // Each part before the last is a folder, and the last one too when the member itself is a
        // folder. Parts "a" and "b.bmp" create a and leave a\b.bmp to be opened below.
        if (i + 1 < parts.size() || isFolder) {
            if (!CreateDirectoryA(path.c_str(), nullptr) &&
                !(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
                return kTarWriteFailed;
        }
    }
    if (isFolder)
        return kTarOk;
    // Nothing is read or allocated for sizes the file cannot hold.
    if (static_cast<int64_t>(entry.localHeaderOffset) + 30 + entry.compressedSize > archiveSize)
        return kTarBadFormat;
    unsigned char local[30];
    if (_fseeki64(in, entry.localHeaderOffset, SEEK_SET) != 0 || std::fread(local, 1, sizeof local, in) != sizeof local)
        return kTarReadFailed;
    if (Le32(local) != kLocalSignature)
        return kTarBadFormat;
    // This flag bit says that sizes and CRC follow the data. The message is all that comes of it,
    // since those values are taken from the directory record.
    if (Le16(local + 6) & 8) {
        std::fputs("Ouhh, some header data is after ", stderr);
        std::fputs("compressed file\n", stderr);
    }
    // Uses the local header's own name and extra lengths, because its extra field may differ in
    // length from the one in the directory.
    if (_fseeki64(in, Le16(local + 26) + Le16(local + 28), SEEK_CUR) != 0)
        return kTarReadFailed;
    if (_ftelli64(in) + entry.compressedSize > archiveSize)
        return kTarBadFormat;
    // Opened after the header checks, as "wb" empties an existing file at once: a member refused
    // above leaves that file as it was.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return kTarCannotOpen;
    int result = UnpackData(in, out, entry);
    // Buffered bytes may reach the disk only in fclose, so a full disk can first show here. An
    // earlier error code is kept.
    if (std::fclose(out) != 0 && result == kTarOk)
        result = kTarWriteFailed;
    // A partly written or damaged file is not left behind. The stream must be closed first, since
    // Windows does not delete a file held open this way.
    if (result != kTarOk)
        DeleteFileA(path.c_str());
    return result;
}

}  // namespace

ThemeZip* zip_new()
{
    return new (std::nothrow) ThemeZip;
}

// Returns 1 even if a record was damaged: the entries before it stay usable, and the loss is noted
// in zip->failed.
int zip_open(const char* path, ThemeZip* zip)
{
    FilePtr file(std::fopen(path, "rb"));
    if (!file)
        return 0;
    int64_t size = FileSize(file.get());
    if (size < 0 || !ReadEndRecord(file.get(), size, &zip->end))
        return 0;
    if (zip->end.directoryOffset > size || _fseeki64(file.get(), zip->end.directoryOffset, SEEK_SET) != 0)
        return 0;
    for (uint32_t i = 0; i < zip->end.entriesOnDisk; ++i) {
        std::unique_ptr<ZipCentralEntry> entry(new ZipCentralEntry);
        if (!ReadCentralEntry(file.get(), entry.get())) {
            std::fputs("reading recorder error\n", stderr);
            // A lost record leaves the next one's position unknown.
            zip->failed.push_back("#" + std::to_string(i));
            if (!zip->firstFailure)
                zip->firstFailure = kTarBadFormat;
            break;
        }
        // From here the zip owns the record through a plain pointer, which zip_close deletes.
        zip->entries.push_back(entry.release());
    }
    // The stream closes on return, so the path is kept for zip_extract_all to open the archive
    // again.
    zip->path = path;
    zip->open = true;
    return 1;
}

int zip_extract_all(const char* folder, ThemeZip* zip, int flags)
{
    FilePtr file(std::fopen(zip->path.c_str(), "rb"));
    if (!file)
        return 0;
    int64_t size = FileSize(file.get());
    // Starts from the records zip_open lost, so a damaged directory gives a negative result even
    // if every listed member unpacks.
    int failures = static_cast<int>(zip->failed.size());
    for (ZipCentralEntry* entry : zip->entries) {
        // A failed member does not stop the others; firstFailure keeps the earliest code,
        // including one set by zip_open.
        int result = ExtractEntry(file.get(), size, folder, *entry, flags);
        if (result != kTarOk) {
            ++failures;
            zip->failed.push_back(entry->name);
            if (!zip->firstFailure)
                zip->firstFailure = result;
        }
    }
    // Two failures give -2. An archive without entries or failures gives 1, as 0 is kept for a
    // file that cannot be opened.
    return failures ? -failures : 1;
}

// Frees the records and the zip itself, so the pointer must not be used afterwards. Null is
// accepted.
void zip_close(ThemeZip* zip)
{
    if (!zip)
        return;
    for (ZipCentralEntry* entry : zip->entries)
        delete entry;
    delete zip;
}
