/*
 * Converts ZIP headers between bytes and field structs, checks that an archive's records agree
 * with each other, and unpacks member data in bounded steps. The end record is found and checked
 * first, because its count, size and offset bound the directory parse; the parsed entries then
 * give the ranges and sorted offsets against which each member's local header and data are
 * checked. ReadZipImage runs that chain over an archive in memory, while stream readers make the
 * same calls one by one. Unpacking is separate: ZipDataReader keeps a zlib stream and a count of
 * the bytes still due between calls, and pulls input through a callback.
 */
#include "ZipFormat.h"

#include "NameEncoding.h"
#include "NameRules.h"

#include <algorithm>
#include <cstring>

const unsigned char kZipLocalSignature[4] = {'P', 'K', 3, 4};
const unsigned char kZipCentralSignature[4] = {'P', 'K', 1, 2};
const unsigned char kZipEndSignature[4] = {'P', 'K', 5, 6};
const unsigned char kZipDescriptorSignature[4] = {'P', 'K', 7, 8};

// The caller must have the whole fixed part of the header readable at record, since no length is
// checked here. A wrong signature returns false before fields is touched. The name, extra and
// comment sizes are only read; whether they fit is for ParseCentralDirectory to decide.
bool ParseCentralHeader(const unsigned char* record, ZipHeaderFields& fields)
{
    if (std::memcmp(record, kZipCentralSignature, 4) != 0)
        return false;
    fields.m_uSignature = GetLe32(record);
    fields.m_uVersionMadeBy = GetLe16(record + 4);
    fields.m_uVersionNeeded = GetLe16(record + 6);
    fields.m_uFlag = GetLe16(record + 8);
    fields.m_uMethod = GetLe16(record + 10);
    fields.m_uModTime = GetLe16(record + 12);
    fields.m_uModDate = GetLe16(record + 14);
    fields.m_uCrc32 = GetLe32(record + 16);
    fields.m_uComprSize = GetLe32(record + 20);
    fields.m_uUncomprSize = GetLe32(record + 24);
    fields.m_uFileNameSize = GetLe16(record + 28);
    fields.m_uExtraFieldSize = GetLe16(record + 30);
    fields.m_uCommentSize = GetLe16(record + 32);
    fields.m_uDiskStart = GetLe16(record + 34);
    fields.m_uInternalAttr = GetLe16(record + 36);
    fields.m_uExternalAttr = GetLe32(record + 38);
    fields.m_uOffset = GetLe32(record + 42);
    return true;
}

// Writes the fixed part alone; the name and the comment are the caller's to append.
void FormatCentralHeader(const ZipHeaderFields& fields, unsigned char* record)
{
    std::memcpy(record, kZipCentralSignature, 4);
    PutLe16(record + 4, fields.m_uVersionMadeBy);
    PutLe16(record + 6, fields.m_uVersionNeeded);
    PutLe16(record + 8, fields.m_uFlag);
    PutLe16(record + 10, fields.m_uMethod);
    PutLe16(record + 12, fields.m_uModTime);
    PutLe16(record + 14, fields.m_uModDate);
    PutCrcAndSizes(record + 16, fields);
    PutLe16(record + 28, fields.m_uFileNameSize);
    // The extra length is 0 whatever fields holds, so a reader expects the comment right after the
    // name.
    PutLe16(record + 30, 0);
    PutLe16(record + 32, fields.m_uCommentSize);
    PutLe16(record + 34, fields.m_uDiskStart);
    PutLe16(record + 36, fields.m_uInternalAttr);
    PutLe32(record + 38, fields.m_uExternalAttr);
    PutLe32(record + 42, fields.m_uOffset);
}

void FormatLocalHeader(const ZipHeaderFields& fields, uint16_t extraLength, unsigned char* record)
{
    std::memcpy(record, kZipLocalSignature, 4);
    PutLe16(record + 4, fields.m_uVersionNeeded);
    PutLe16(record + 6, fields.m_uFlag);
    PutLe16(record + 8, fields.m_uMethod);
    PutLe16(record + 10, fields.m_uModTime);
    PutLe16(record + 12, fields.m_uModDate);
    // Bytes 14 to 25 hold the CRC and both sizes, which may not be known before the data is
    // written. They stay zero until PutCrcAndSizes fills them in at record + 14, or a descriptor
    // after the data carries them.
    std::memset(record + 14, 0, 12);
    PutLe16(record + 26, fields.m_uFileNameSize);
    PutLe16(record + 28, extraLength);
}

// The CRC, compressed size and uncompressed size stand in this order in both headers, at byte 16
// of the central one and byte 14 of the local one, so one function serves both.
void PutCrcAndSizes(unsigned char* p, const ZipHeaderFields& fields)
{
    PutLe32(p, fields.m_uCrc32);
    PutLe32(p + 4, fields.m_uComprSize);
    PutLe32(p + 8, fields.m_uUncomprSize);
}

bool CrcAndSizesMatch(const unsigned char* p, const ZipHeaderFields& fields)
{
    return GetLe32(p) == fields.m_uCrc32 && GetLe32(p + 4) == fields.m_uComprSize &&
           GetLe32(p + 8) == fields.m_uUncomprSize;
}

// Compares a local header with its directory record. The two outputs are set only on success. The
// local extra length is handed out because it may differ from the central one, and the data starts
// after the local one.
bool CheckLocalHeader(const unsigned char* record, const ZipHeaderFields& central, uint16_t& extraLength,
                      bool& dataDescriptor)
{
    if (std::memcmp(record, kZipLocalSignature, 4) != 0)
        return false;
    uint16_t method = GetLe16(record + 8);
    if (method != central.m_uMethod || (method != 0 && method != 8))
        return false;
    // Callers work out where the data starts from the central name length, so a different local
    // length would shift the data.
    if (GetLe16(record + 26) != central.m_uFileNameSize)
        return false;
    // With the descriptor flag the real values follow the data and the local ones may be zero, so
    // they are not compared and the central record counts.
    bool descriptor = (GetLe16(record + 6) & kZipDescriptorFlag) != 0;
    if (!descriptor && !CrcAndSizesMatch(record + 14, central))
        return false;
    dataDescriptor = descriptor;
    extraLength = GetLe16(record + 28);
    return true;
}

// Resets the fields for a member about to be written; CRC and sizes stay zero until the data is
// done. A name that is too long returns false after the earlier fields have already been changed,
// while extra and comment lengths are capped at 65535 instead.
bool PrepareHeaderFields(ZipHeaderFields& fields, int level, bool spanned, size_t nameLength, size_t extraLength,
                         size_t commentLength)
{
    // The bytes 'P', 'K', 1, 2 read as a little-endian number, as ParseCentralHeader would store
    // them.
    fields.m_uSignature = 0x02014b50;
    // The upper byte is the host, here 0, so MadeOnUnix is false for these members.
    fields.m_uVersionMadeBy = 20;
    fields.m_uVersionNeeded = 20;
    if (fields.m_uMethod != 0 && fields.m_uMethod != 8)
        fields.m_uMethod = 8;
    // Bits 1 and 2 tell a reader how hard the deflater worked.
    fields.m_uFlag = 0;
    // Levels not named here leave both bits clear, which stands for normal compression.
    if (fields.m_uMethod == 8) {
        if (level == 1)
            fields.m_uFlag = 6;
        else if (level == 2)
            fields.m_uFlag = 4;
        else if (level == 8 || level == 9)
            fields.m_uFlag = 2;
    }
    // A descriptor after the data lets a spanned member be written without going back to a header
    // in an earlier volume.
    if (spanned)
        fields.m_uFlag |= kZipDescriptorFlag;
    fields.m_uCrc32 = 0;
    fields.m_uComprSize = 0;
    fields.m_uUncomprSize = 0;
    if (nameLength > kZipMaxName)
        return false;
    fields.m_uFileNameSize = static_cast<uint16_t>(nameLength);
    fields.m_uExtraFieldSize = static_cast<uint16_t>(std::min<size_t>(extraLength, 0xFFFF));
    fields.m_uCommentSize = static_cast<uint16_t>(std::min<size_t>(commentLength, 0xFFFF));
    return true;
}

// Packs the date as 7 bits of years since 1980, 4 of month and 5 of day, and the time as 5, 6 and
// 5 bits with seconds halved. 2024-03-15 13:45:30 gives 44 * 512 + 3 * 32 + 15 = 22639 and 13 *
// 2048 + 45 * 32 + 15 = 28079. An odd second is rounded down, and years before 1980 become 1980
// with month and day kept.
void PackDosDateTime(int year, int month, int day, int hour, int minute, int second, uint16_t& date,
                     uint16_t& time)
{
    int dosYear = year <= 1980 ? 0 : year - 1980;
    date = static_cast<uint16_t>(dosYear * 512 + month * 32 + day);
    time = static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
}

long long FindEndRecord(const unsigned char* tail, size_t size, bool commentToEnd)
{
    if (size < kZipEndSize)
        return -1;
    // The decrement in the condition makes the first position tried size - 22 and the last one 0,
    // without the unsigned index wrapping inside the loop. For 100 bytes the search starts at 78.
    for (size_t at = size - kZipEndSize + 1; at-- > 0;) {
        if (std::memcmp(tail + at, kZipEndSignature, 4) != 0)
            continue;
        // The signature may also occur inside a comment; asking that the record's own comment end
        // exactly at size passes over such chance matches.
        if (!commentToEnd || at + kZipEndSize + GetLe16(tail + at + 20) == size)
            return static_cast<long long>(at);
    }
    return -1;
}

// Does not look at the signature: record must be a position that FindEndRecord returned.
void ParseEndRecord(const unsigned char* record, ZipEndRecord& end)
{
    end.thisDisk = GetLe16(record + 4);
    end.diskWithDirectory = GetLe16(record + 6);
    end.diskEntries = GetLe16(record + 8);
    end.totalEntries = GetLe16(record + 10);
    end.directorySize = GetLe32(record + 12);
    end.directoryOffset = GetLe32(record + 16);
    end.commentSize = GetLe16(record + 20);
}

void FormatEndRecord(const ZipEndRecord& end, unsigned char* record)
{
    std::memcpy(record, kZipEndSignature, 4);
    PutLe16(record + 4, end.thisDisk);
    PutLe16(record + 6, end.diskWithDirectory);
    PutLe16(record + 8, end.diskEntries);
    PutLe16(record + 10, end.totalEntries);
    PutLe32(record + 12, end.directorySize);
    PutLe32(record + 16, end.directoryOffset);
    PutLe16(record + 20, end.commentSize);
}

// Checks the record at position against the file and works out the bytes in front of the archive;
// bytesBefore is set only on success. Unless spanned, bytesBefore + directoryOffset +
// directorySize then equals position, so callers can read the directory without another bounds
// check.
bool CheckEndRecord(const ZipEndRecord& end, uint64_t position, uint64_t fileLength, bool spanned,
                    uint32_t& bytesBefore)
{
    // Added in 64 bits, as two 32-bit values can sum past 32 bits. In a spanned archive the
    // directory may start in another volume, so position cannot be compared with it.
    uint64_t directoryEnd = uint64_t(end.directoryOffset) + end.directorySize;
    if (!spanned && position < directoryEnd)
        return false;
    if (position + kZipEndSize + end.commentSize > fileLength)
        return false;
    if ((end.directorySize == 0) != (end.totalEntries == 0))
        return false;
    // Every header takes at least its fixed part: a count the size cannot hold is damage.
    if (uint64_t(end.totalEntries) * kZipCentralSize > end.directorySize)
        return false;
    if (!spanned && end.diskEntries != end.totalEntries)
        return false;
    // The directory is taken to end right where the end record starts, so a gap is data in front
    // of the archive. With offset 1000, size 200 and position 1700, before is 500.
    uint64_t before = spanned ? 0 : position - directoryEnd;
    // Offsets are 32-bit: a stub that pushes the archive past 4 GB is not ours to read.
    if (before + directoryEnd > 0xFFFFFFFFull)
        return false;
    bytesBefore = static_cast<uint32_t>(before);
    return true;
}

// On damage this returns false but keeps the entries parsed so far, which ReadZipDirectory still
// uses.
bool ParseCentralDirectory(const unsigned char* block, size_t size, unsigned count,
                           std::vector<ZipCentralEntry>& entries)
{
    entries.clear();
    // The count was checked against the size: this reserves at most size / 46 entries.
    entries.reserve(std::min<size_t>(count, size / kZipCentralSize));
    size_t at = 0;
    for (unsigned i = 0; i < count; ++i) {
        // at never passes size, so the subtraction cannot wrap, as at + kZipCentralSize > size
        // might.
        if (size - at < kZipCentralSize)
            return false;
        ZipCentralEntry entry;
        if (!ParseCentralHeader(block + at, entry.fields))
            return false;
        at += kZipCentralSize;
        if (size - at < entry.fields.VariableSize())
            return false;
        // These positions count from the start of block, not of the file; ReadZipImage adds the
        // directory's start to them later.
        entry.nameAt = at;
        entry.extraAt = at + entry.fields.m_uFileNameSize;
        entry.commentAt = entry.extraAt + entry.fields.m_uExtraFieldSize;
        at += entry.fields.VariableSize();
        entries.push_back(entry);
    }
    return true;
}

// Slides the members of a volume together in place, dropping the descriptor behind each and moving
// its values into the local header. The headers must come in ascending offset order. A false
// return can leave earlier members already moved and their headers changed.
bool RemoveSpanData(unsigned char* volume, size_t length, const std::vector<ZipHeaderFields*>& headers,
                    size_t& newLength)
{
    size_t target = 0;
    for (ZipHeaderFields* header : headers) {
        size_t offset = header->m_uOffset;
        // An offset below target means members out of order or overlapping. Refusing it keeps each
        // move downwards, so no member still to be handled is overwritten.
        if (offset < target || offset > length || length - offset < kZipLocalSize)
            return false;
        unsigned char* local = volume + offset;
        size_t size = kZipLocalSize + GetLe16(local + 26) + GetLe16(local + 28) + size_t(header->m_uComprSize);
        // The descriptor must be there too, though it is not copied: size leaves it out, so the
        // next member lands on it. After a first member of 100 bytes at 0, the second moves to
        // 100.
        if (length - offset < size + kZipDescriptorSize)
            return false;
        // The flag is cleared in the directory fields and the local header alike, since readers
        // would otherwise look for a descriptor that is gone.
        header->m_uFlag = static_cast<uint16_t>(header->m_uFlag & ~kZipDescriptorFlag);
        PutLe16(local + 6, header->m_uFlag);
        PutCrcAndSizes(local + 14, *header);
        // Source and target can overlap when a member is longer than the distance it moves, which
        // rules out memcpy.
        std::memmove(volume + target, local, size);
        header->m_uOffset = static_cast<uint32_t>(target);
        target += size;
    }
    newLength = target;
    return true;
}

// Tells whether the members lie apart from each other and before the directory. Local extra
// lengths are not known yet, so each range is the least a member can take; EntryEndsInPlace later
// checks the exact end. An empty list passes.
bool CheckEntryRanges(const std::vector<const ZipHeaderFields*>& entries, uint64_t directoryOffset)
{
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    ranges.reserve(entries.size());
    for (const ZipHeaderFields* entry : entries) {
        uint64_t start = entry->m_uOffset;
        ranges.emplace_back(start, start + kZipLocalSize + entry->m_uFileNameSize + entry->m_uComprSize);
    }
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 0; i < ranges.size(); ++i) {
        // After sorting, comparing neighbours is enough. A member at 0 with a 5-byte name and 100
        // data bytes ends at 30 + 5 + 100 = 135, so the next may start at 135 but not at 134. Two
        // members at one offset fail.
        uint64_t limit = i + 1 < ranges.size() ? ranges[i + 1].first : directoryOffset;
        if (ranges[i].second > limit)
            return false;
    }
    return true;
}

std::vector<uint32_t> SortedEntryOffsets(const std::vector<const ZipHeaderFields*>& entries)
{
    std::vector<uint32_t> offsets;
    offsets.reserve(entries.size());
    for (const ZipHeaderFields* entry : entries)
        offsets.push_back(entry->m_uOffset);
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

// Both offset and end count from the start of the archive, so callers subtract bytesBefore first.
// sortedOffsets must be in ascending order for the binary search.
bool EntryEndsInPlace(const std::vector<uint32_t>& sortedOffsets, uint32_t offset, uint64_t end,
                      uint64_t directoryOffset)
{
    // upper_bound skips the member's own offset and finds the next one; the last member is held to
    // the directory instead. With offsets 0 and 135, a member at 0 whose local extra field pushes
    // its end to 140 is refused.
    std::vector<uint32_t>::const_iterator next = std::upper_bound(sortedOffsets.begin(), sortedOffsets.end(), offset);
    return end <= (next == sortedOffsets.end() ? directoryOffset : uint64_t(*next));
}

ZipDeclaredTotals DeclaredTotals(const std::vector<const ZipHeaderFields*>& entries)
{
    ZipDeclaredTotals totals;
    totals.entries = entries.size();
    // The sum also bounds the real output, because ReadZipData hands out no more than a member's
    // declared size.
    for (const ZipHeaderFields* entry : entries)
        totals.bytes += entry->m_uUncomprSize;
    return totals;
}

bool ZipRatioAbsurd(const ZipHeaderFields& fields)
{
    // Multiplying in 64 bits avoids both overflow and a division by a compressed size of 0.
    // Members below kZipRatioCheckSize are exempt, as short repetitive data can reach high ratios
    // harmlessly.
    return fields.m_uMethod == 8 && fields.m_uUncomprSize >= kZipRatioCheckSize &&
           uint64_t(fields.m_uUncomprSize) > uint64_t(kZipMaxRatio) * fields.m_uComprSize;
}

namespace {

// The data of the first block of the extra field with this id; null when none.
const unsigned char* FindExtraBlock(const unsigned char* extra, size_t length, uint16_t id, size_t* size)
{
    size_t at = 0;
    while (extra && at + 4 <= length) {
        uint16_t blockId = GetLe16(extra + at);
        size_t blockSize = GetLe16(extra + at + 2);
        // A block that runs past the field ends the search even if its id matches, since neither
        // its data nor the next block's position can be relied on.
        if (at + 4 + blockSize > length)
            return nullptr;
        if (blockId == id) {
            *size = blockSize;
            return extra + at + 4;
        }
        // Each block is a 2-byte id, a 2-byte size and the data, so one with 5 data bytes at 0
        // puts the next at 9.
        at += 4 + blockSize;
    }
    return nullptr;
}

// Hosts whose external attributes carry a Unix mode in their upper half.
bool MadeOnUnix(const ZipHeaderFields& fields)
{
    // The upper byte names the host system: 0x0314 is host 3 with version 20.
    unsigned host = fields.m_uVersionMadeBy >> 8;
    return host == 3 || host == 19;  // Unix, OS X
}

}  // namespace

// Tries the sources of a UTF-8 name in order: the entry's flag, the Unicode path extra field, then
// a Unix-made name that happens to be valid UTF-8. On false *utf8 is untouched and the caller has
// to pick an encoding for the stored bytes.
bool ZipNameAsUtf8(const ZipHeaderFields& fields, const std::string& name, const unsigned char* extra,
                   size_t extraLength, std::string* utf8)
{
    if (fields.m_uFlag & kZipUtf8Flag) {
        *utf8 = name;
        return true;
    }
    size_t size = 0;
    const unsigned char* unicode = FindExtraBlock(extra, extraLength, 0x7075, &size);
    // Version 1, the CRC-32 of the name as stored, then the name in UTF-8. A
    // CRC that differs says the name was changed by a program that did not
    // know the field: the stored name is the newer.
    if (unicode && size > 5 && unicode[0] == 1 &&
        GetLe32(unicode + 1) == static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(name.data()),
                                                             static_cast<uInt>(name.size())))) {
        *utf8 = std::string(reinterpret_cast<const char*>(unicode + 5), size - 5);
        return true;
    }
    if (MadeOnUnix(fields) && IsValidUtf8(name)) {
        *utf8 = name;
        return true;
    }
    return false;
}

// Reports the first problem found, so the order matters: an AES entry would otherwise come out as
// an unknown method.
ZipEntryProblem ZipEntryProblemOf(const ZipHeaderFields& fields, const unsigned char* extra, size_t extraLength)
{
    // A device or pipe has no data of its own in a ZIP archive: what it holds
    // is a file's bytes (zip records standard input's pipe so), made as a file.
    if (MadeOnUnix(fields) && EntryKindOfUnixMode(fields.m_uExternalAttr >> 16) == kEntryKindLink)
        return kZipEntryLink;
    // AES marks its entries with both: the flag and a method of its own (99).
    if (fields.m_uFlag & kZipEncryptedFlag)
        return kZipEntryEncrypted;
    // The marks (0xFFFFFFFF sizes or offset) mean "in the Zip64 field" only
    // when there is one; without it they are the values themselves.
    size_t size = 0;
    if (FindExtraBlock(extra, extraLength, 0x0001, &size))
        return kZipEntryZip64;
    if (fields.m_uMethod != 0 && fields.m_uMethod != 8)
        return kZipEntryMethod;
    return kZipEntryFine;
}

// Tells whether a local header has moved its sizes to a Zip64 field while the directory gives them
// directly. A mark counts only where the central value differs, because equal values say nothing.
// Without a descriptor, CheckLocalHeader sees such a header as a plain mismatch.
bool ZipLocalSizesAreZip64(const unsigned char* localRecord, const ZipHeaderFields& central)
{
    uint32_t compressed = GetLe32(localRecord + 18);
    uint32_t uncompressed = GetLe32(localRecord + 22);
    return std::memcmp(localRecord, kZipLocalSignature, 4) == 0 &&
           ((compressed == 0xFFFFFFFFu && central.m_uComprSize != compressed) ||
            (uncompressed == 0xFFFFFFFFu && central.m_uUncomprSize != uncompressed));
}

bool ZipEntryExtractable(const ZipHeaderFields& fields)
{
    if (fields.m_uMethod != 0 && fields.m_uMethod != 8)
        return false;
    // Stored data is copied byte for byte, so two different sizes cannot both be right.
    if (fields.m_uMethod == 0 && fields.m_uComprSize != fields.m_uUncomprSize)
        return false;
    return !ZipRatioAbsurd(fields);
}

// Reads and checks a whole archive in memory. Unlike ReadZipDirectory, which keeps the records
// before a damaged one, a single bad member makes this return false, and image may then be partly
// filled.
bool ReadZipImage(const unsigned char* data, size_t size, ZipImage& image)
{
    image = ZipImage();
    size_t span = std::min(size, kZipEndSearch);
    long long found = FindEndRecord(data + size - span, span);
    if (found < 0)
        return false;
    // found counts from the start of the searched tail; this turns it into a position in data.
    image.endPosition = size - span + static_cast<uint64_t>(found);
    ParseEndRecord(data + image.endPosition, image.end);
    // Other volumes are not in memory.
    if (image.end.thisDisk != 0)
        return false;
    if (!CheckEndRecord(image.end, image.endPosition, size, false, image.bytesBefore))
        return false;
    image.comment.assign(reinterpret_cast<const char*>(data + image.endPosition + kZipEndSize),
                         image.end.commentSize);
    // CheckEndRecord has shown that the directory ends at the end record, so the block from start
    // lies inside data.
    size_t start = size_t(image.bytesBefore) + image.end.directoryOffset;
    if (!ParseCentralDirectory(data + start, image.end.directorySize, image.end.totalEntries, image.entries))
        return false;
    std::vector<const ZipHeaderFields*> headers;
    for (const ZipCentralEntry& entry : image.entries)
        headers.push_back(&entry.fields);
    if (!CheckEntryRanges(headers, image.end.directoryOffset))
        return false;
    const std::vector<uint32_t> offsets = SortedEntryOffsets(headers);
    for (ZipCentralEntry& entry : image.entries) {
        // From here on the entry's positions index data directly.
        entry.nameAt += start;
        entry.extraAt += start;
        entry.commentAt += start;
        const ZipHeaderFields& fields = entry.fields;
        if (fields.m_uDiskStart != 0)
            return false;
        uint64_t local = uint64_t(image.bytesBefore) + fields.m_uOffset;
        // Testing local > size first keeps the subtraction from wrapping.
        if (local > size || size - local < kZipLocalSize)
            return false;
        uint16_t extraLength = 0;
        bool descriptor = false;
        if (!CheckLocalHeader(data + local, fields, extraLength, descriptor))
            return false;
        if (!ZipEntryExtractable(fields))
            return false;
        uint64_t dataAt = local + kZipLocalSize + fields.m_uFileNameSize + extraLength;
        if (dataAt > size || size - dataAt < fields.m_uComprSize)
            return false;
        if (!EntryEndsInPlace(offsets, fields.m_uOffset, dataAt - image.bytesBefore + fields.m_uComprSize,
                              image.end.directoryOffset))
            return false;
        // Appended once per entry in directory order, so on success dataAt[i] belongs to
        // entries[i].
        image.dataAt.push_back(dataAt);
    }
    return true;
}

// Sets the counters for a new member but leaves the inflate state alone: for method 8 the stream
// must already be initialised or reset, as Start does.
void StartZipData(const ZipHeaderFields& fields, z_stream& stream, ZipDataState& state)
{
    state.method = fields.m_uMethod;
    state.compressedLeft = fields.m_uComprSize;
    state.uncompressedLeft = fields.m_uUncomprSize;
    state.crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    // Input left over from an earlier member would otherwise be decoded as the start of this one.
    stream.next_in = Z_NULL;
    stream.avail_in = 0;
}

namespace {

// Refills the stream's input from the archive: false when nothing is left
// to take (*failed when the read itself failed).
bool TakeInput(z_stream& stream, ZipDataState& state, unsigned char* input, uint32_t inputSize, ZipDataFill fill,
               void* context, bool* failed)
{
    *failed = false;
    if (state.compressedLeft == 0)
        return false;
    // Capping the chunk at compressedLeft keeps reads from running into the next member. inputSize
    // must be above zero, or the callers' loops would make no progress.
    uint32_t chunk = state.compressedLeft < inputSize ? state.compressedLeft : inputSize;
    if (!fill(context, input, chunk)) {
        *failed = true;
        return false;
    }
    stream.next_in = input;
    stream.avail_in = chunk;
    state.compressedLeft -= chunk;
    return true;
}

// After the last declared byte: the deflate data ends there, or the entry
// holds more than it says.
int CheckDeflateEnd(z_stream& stream, ZipDataState& state, unsigned char* input, uint32_t inputSize, ZipDataFill fill,
                    void* context)
{
    for (;;) {
        // One spare byte of output lets inflate go on to its end marker and shows up surplus data:
        // if the byte gets filled, the member is longer than declared.
        unsigned char extra;
        stream.next_out = &extra;
        stream.avail_out = 1;
        int result = inflate(&stream, Z_SYNC_FLUSH);
        if (stream.avail_out == 0)
            return kZipDataDamaged;  // one byte more than declared
        if (result == Z_STREAM_END)
            return Z_OK;
        // Z_BUF_ERROR here only means that inflate needs more input, which the lines below fetch.
        if (result != Z_OK && result != Z_BUF_ERROR)
            return result;
        bool failed = false;
        if (stream.avail_in == 0 && !TakeInput(stream, state, input, inputSize, fill, context, &failed))
            return failed ? kZipDataReadFailed : kZipDataDamaged;  // no end marker
    }
}

}  // namespace

// Fills out with up to size bytes and keeps its place in stream and state for the next call.
// Unread input stays in the caller's buffer between calls, so the same input must be passed again
// unchanged. The CRC is only accumulated; comparing it is left to the caller once the member is
// whole.
int ReadZipData(z_stream& stream, ZipDataState& state, unsigned char* input, uint32_t inputSize, unsigned char* out,
                uint32_t size, uint32_t* got, ZipDataFill fill, void* context)
{
    *got = 0;
    // A 70000-byte member read with a 32768-byte buffer comes out as 32768, 32768 and 4464 bytes.
    const uint32_t wanted = size < state.uncompressedLeft ? size : state.uncompressedLeft;
    bool failed = false;
    while (*got < wanted) {
        if (stream.avail_in == 0 && !TakeInput(stream, state, input, inputSize, fill, context, &failed)) {
            // Once all input is in, inflate may still hold output of it.
            if (failed)
                return kZipDataReadFailed;
            if (state.method != 8)
                return kZipDataDamaged;  // stored data shorter than declared
        }
        uint32_t produced;
        if (state.method == 8) {
            stream.next_out = out + *got;
            stream.avail_out = wanted - *got;
            int result = inflate(&stream, Z_SYNC_FLUSH);
            produced = (wanted - *got) - stream.avail_out;
            if (result == Z_STREAM_END && *got + produced < wanted)
                return kZipDataDamaged;  // ends before its declared size
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return result;
            // Spent input alone is no error, since inflate can still hold output of it; only a
            // round that also produces nothing shows the data was cut short.
            if (produced == 0 && stream.avail_in == 0 && state.compressedLeft == 0)
                return kZipDataDamaged;  // all input spent, the data cut short
            if (produced == 0 && result == Z_BUF_ERROR && stream.avail_in != 0)
                return kZipDataDamaged;  // input that makes no progress
        } else {
            produced = stream.avail_in < wanted - *got ? stream.avail_in : wanted - *got;
            std::memcpy(out + *got, stream.next_in, produced);
            stream.next_in += produced;
            stream.avail_in -= produced;
        }
        state.crc = static_cast<uint32_t>(crc32(state.crc, out + *got, produced));
        *got += produced;
        state.uncompressedLeft -= produced;
    }
    // An empty deflate member skips the loop and still has its end marker checked here.
    if (state.uncompressedLeft == 0 && state.method == 8)
        return CheckDeflateEnd(stream, state, input, inputSize, fill, context);
    return Z_OK;
}

void ZipDataReader::SetAllocator(alloc_func alloc, free_func release, voidpf opaque)
{
    if (stream_.zalloc == alloc && stream_.zfree == release && stream_.opaque == opaque)
        return;
    // The inflate state has to be freed by the allocator that made it, so it is ended before the
    // functions change. This also drops a member in progress.
    End();
    stream_.zalloc = alloc;
    stream_.zfree = release;
    stream_.opaque = opaque;
}

int ZipDataReader::Start(const ZipHeaderFields& fields)
{
    if (!ZipEntryExtractable(fields))
        return kZipDataRefused;
    if (fields.m_uMethod == 8) {
        // One inflate state is reused across members to spare an allocation for each. The negative
        // window size selects raw deflate, as ZIP data has no zlib header or trailer.
        int result = inflating_ ? inflateReset(&stream_) : inflateInit2(&stream_, -MAX_WBITS);
        if (result != Z_OK) {
            // Dropping the state makes the next Start initialise afresh instead of resetting a
            // broken stream.
            End();
            return result;
        }
        inflating_ = true;
    }
    StartZipData(fields, stream_, state_);
    declaredCrc_ = fields.m_uCrc32;
    return Z_OK;
}

int ZipDataReader::Read(unsigned char* input, uint32_t inputSize, unsigned char* out, uint32_t size, uint32_t* got,
                        ZipDataFill fill, void* context)
{
    return ReadZipData(stream_, state_, input, inputSize, out, size, got, fill, context);
}

// Frees the inflate state but keeps the chosen allocator, so the reader can be started again. A
// second call changes nothing.
void ZipDataReader::End()
{
    if (inflating_)
        inflateEnd(&stream_);
    inflating_ = false;
    // Clearing the stream would also wipe the allocator, so it is saved first and put back.
    alloc_func alloc = stream_.zalloc;
    free_func release = stream_.zfree;
    voidpf opaque = stream_.opaque;
    stream_ = z_stream();
    stream_.zalloc = alloc;
    stream_.zfree = release;
    stream_.opaque = opaque;
}
