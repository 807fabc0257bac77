// The byte layout of ZIP records (local header, central header, data
// descriptor, end record; all little-endian) and the checks made on them when
// an archive is read: the one ZIP directory reader. Plain C++, shared by the
// Compress tools' archive classes, the theme archives (ThemeZipFormat) and the
// native sanitizer and fuzz runs, which work on archives held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ByteOrder.h"

#include <zlib.h>

const size_t kZipLocalSize = 30;
const size_t kZipCentralSize = 46;
const size_t kZipEndSize = 22;
const size_t kZipDescriptorSize = 16;
// The end record search reaches back over the longest comment.
const size_t kZipEndSearch = 65535 + kZipEndSize;
const uint16_t kZipDescriptorFlag = 8;
const uint16_t kZipEncryptedFlag = 1;
// The name and comment are UTF-8 (else in the code page of the system that
// wrote them: the OEM one of DOS and Windows).
const uint16_t kZipUtf8Flag = 0x800;
const size_t kZipMaxName = 65535;

extern const unsigned char kZipLocalSignature[4];
extern const unsigned char kZipCentralSignature[4];
extern const unsigned char kZipEndSignature[4];
extern const unsigned char kZipDescriptorSignature[4];


// The fixed part of an entry's header, with the widths of the central header.
struct ZipHeaderFields {
    uint32_t m_uSignature = 0x02014b50;
    uint16_t m_uVersionMadeBy = 20;
    uint16_t m_uVersionNeeded = 20;
    uint16_t m_uFlag = 0;
    uint16_t m_uMethod = 8;
    uint16_t m_uModTime = 0;
    uint16_t m_uModDate = 0;
    uint32_t m_uCrc32 = 0;
    uint32_t m_uComprSize = 0;
    uint32_t m_uUncomprSize = 0;
    uint16_t m_uFileNameSize = 0;
    uint16_t m_uExtraFieldSize = 0;
    uint16_t m_uCommentSize = 0;
    uint16_t m_uDiskStart = 0;
    uint16_t m_uInternalAttr = 0;
    uint32_t m_uExternalAttr = 0x20;
    uint32_t m_uOffset = 0;

    // Name, extra field and comment, which follow the 46 bytes.
    size_t VariableSize() const { return size_t(m_uFileNameSize) + m_uExtraFieldSize + m_uCommentSize; }
};

// The 46 fixed bytes of a central header; false without its signature.
bool ParseCentralHeader(const unsigned char* record, ZipHeaderFields& fields);
// The 46 fixed bytes as written: no extra field (it went with the local header).
void FormatCentralHeader(const ZipHeaderFields& fields, unsigned char* record);
// The 30 fixed bytes of a local header; CRC-32 and sizes are 0 until the data is known.
void FormatLocalHeader(const ZipHeaderFields& fields, uint16_t extraLength, unsigned char* record);
// CRC-32, compressed and uncompressed size: 12 bytes as the local header (at
// offset 14) and the data descriptor (after its signature) keep them.
void PutCrcAndSizes(unsigned char* p, const ZipHeaderFields& fields);
bool CrcAndSizesMatch(const unsigned char* p, const ZipHeaderFields& fields);

// A local header read against its central header: signature, the same method
// (0 or 8), the same name length and, without a data descriptor, the same
// CRC-32 and sizes. Gives the local extra field's length and the descriptor bit.
bool CheckLocalHeader(const unsigned char* record, const ZipHeaderFields& central, uint16_t& extraLength,
                      bool& dataDescriptor);

// Fields for a new entry: versions 20, method 0 or 8, the flag bits of the
// level (and of a data descriptor in a spanned archive), CRC and sizes 0, the
// lengths of the texts. False when the name is too long for its field.
bool PrepareHeaderFields(ZipHeaderFields& fields, int level, bool spanned, size_t nameLength, size_t extraLength,
                         size_t commentLength);

// DOS date and time of a local time (month 1-12); years up to 1980 give year 0.
void PackDosDateTime(int year, int month, int day, int hour, int minute, int second, uint16_t& date,
                     uint16_t& time);

struct ZipEndRecord {
    uint16_t thisDisk = 0;
    uint16_t diskWithDirectory = 0;
    uint16_t diskEntries = 0;
    uint16_t totalEntries = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;
    uint16_t commentSize = 0;
};

// Where the end record lies in a block of the file's last bytes: the last
// signature whose whole record fits, or -1. With `commentToEnd`, the last one
// whose comment ends exactly at the block's end (the themes take no bytes after
// the archive).
long long FindEndRecord(const unsigned char* tail, size_t size, bool commentToEnd = false);
void ParseEndRecord(const unsigned char* record, ZipEndRecord& end);
void FormatEndRecord(const ZipEndRecord& end, unsigned char* record);

// The end record found at `position` of a file of `fileLength` bytes, checked
// against the file: its comment inside the file, entry counts that the
// directory size can hold, and for an unspanned archive a directory that ends
// before the record and holds every entry. Gives the bytes before the archive
// (data such as a program stub in front of it; 0 when spanned).
bool CheckEndRecord(const ZipEndRecord& end, uint64_t position, uint64_t fileLength, bool spanned,
                    uint32_t& bytesBefore);

// One header of a directory block: its fields and where its texts start.
struct ZipCentralEntry {
    ZipHeaderFields fields;
    size_t nameAt = 0;
    size_t extraAt = 0;
    size_t commentAt = 0;
};

// Parses `count` central headers, one after the other, from a block of `size`
// bytes. False when a header lacks its signature or does not fit the block;
// `entries` then holds the headers before it.
bool ParseCentralDirectory(const unsigned char* block, size_t size, unsigned count,
                           std::vector<ZipCentralEntry>& entries);

// A spanned archive that fits on its first volume becomes an ordinary one in
// place: the span marker and every data descriptor go, each local header gets
// its CRC-32 and sizes and loses the descriptor bit, and the offsets follow.
// `volume` holds the whole volume; false (nothing trusted) when a header or its
// data lies outside it or out of order. Gives the new length.
bool RemoveSpanData(unsigned char* volume, size_t length, const std::vector<ZipHeaderFields*>& headers,
                    size_t& newLength);

// The entries of an unspanned archive, by their local header offsets (relative
// to the archive's start): each takes at least its 30-byte header, its name and
// its data, and none may share a byte with another or reach into the
// directory. Entries that point into each other's data let a small archive
// unpack into many copies of itself.
bool CheckEntryRanges(const std::vector<const ZipHeaderFields*>& entries, uint64_t directoryOffset);
// The local header offsets of such entries, sorted, for the check below.
std::vector<uint32_t> SortedEntryOffsets(const std::vector<const ZipHeaderFields*>& entries);
// Once an entry's local extra field is known: its data, ending at `end`
// (relative to the archive's start), still stops before the next entry's
// header (or the directory). A long local extra field would otherwise push
// the data of one entry over another's.
bool EntryEndsInPlace(const std::vector<uint32_t>& sortedOffsets, uint32_t offset, uint64_t end,
                      uint64_t directoryOffset);

// What a directory's entries declare: how many, and the bytes they unpack to
// (entries that share one compressed stream count each time). Weighed against
// the free space or a limit before anything is written.
struct ZipDeclaredTotals {
    uint64_t entries = 0;
    uint64_t bytes = 0;
};
ZipDeclaredTotals DeclaredTotals(const std::vector<const ZipHeaderFields*>& entries);

// A deflated entry that declares far more than any honest data of its size
// gives: more than 1000 times its compressed size, for entries of 16 MB and
// up. Refused before anything is extracted.
const uint32_t kZipRatioCheckSize = 16u * 1024 * 1024;
const uint32_t kZipMaxRatio = 1000;
bool ZipRatioAbsurd(const ZipHeaderFields& fields);
// An entry the archive classes open for extraction: stored or deflated, a
// stored one as large as its data, and no absurd ratio.
bool ZipEntryExtractable(const ZipHeaderFields& fields);

// The host "version made by" names for an entry whose name is UTF-8: NTFS.
// unzip takes a flagged name from a FAT host for OEM all the same.
const uint16_t kZipMadeByNtfs = (11 << 8) | 20;

// An entry's name in UTF-8, when the archive says its bytes are: the UTF-8
// flag, Info-ZIP's Unicode path field (0x7075) made for this very name (its
// CRC-32 of the stored name matches), or a name made on Unix that is valid
// UTF-8 (Info-ZIP's zip writes a UTF-8 locale's names so, and unzip reads
// them so). False for a name in the OEM code page.
bool ZipNameAsUtf8(const ZipHeaderFields& fields, const std::string& name, const unsigned char* extra,
                   size_t extraLength, std::string* utf8);

// Why an entry is left out of an unpacking, by what its central record
// says: a link (by the Unix file type of an entry made on Unix), an
// encrypted entry (traditional or AES), a Zip64 extra field, or another
// compression method than stored and deflated (LZMA, bzip2 ...).
enum ZipEntryProblem {
    kZipEntryFine,
    kZipEntryLink,
    kZipEntryEncrypted,
    kZipEntryZip64,
    kZipEntryMethod,
};
ZipEntryProblem ZipEntryProblemOf(const ZipHeaderFields& fields, const unsigned char* extra, size_t extraLength);
// A local header whose sizes are Zip64's marks where its central record has
// the real ones (zip writes a file read from a pipe so, and Python when asked).
bool ZipLocalSizesAreZip64(const unsigned char* localRecord, const ZipHeaderFields& central);

// An unspanned archive held whole in memory, read as the archive classes read
// a file: end record, directory, and every entry's local header and data.
struct ZipImage {
    ZipEndRecord end;
    uint64_t endPosition = 0;
    uint32_t bytesBefore = 0;
    std::string comment;
    std::vector<ZipCentralEntry> entries;  // positions relative to the image
    std::vector<uint64_t> dataAt;          // where each entry's data starts
};
// False for anything the archive classes refuse with their "damaged archive"
// code, on opening or on extracting an entry.
bool ReadZipImage(const unsigned char* data, size_t size, ZipImage& image);

// What is left of one entry's data while it is read, stored or deflated, with
// the bounds every reader keeps (ZipDataReader below reads through these).
struct ZipDataState {
    uint16_t method = 0;
    uint32_t compressedLeft = 0;    // not yet taken from the archive
    uint32_t uncompressedLeft = 0;  // declared bytes not yet given
    uint32_t crc = 0;               // CRC-32 of what was given
};
// Data that ends before the size its directory record declares, or goes on
// past it: damaged or crafted, never half-trusted.
const int kZipDataDamaged = -100;
// The compressed bytes could not be read.
const int kZipDataReadFailed = -101;

// Starts the entry's data; a deflated one on `stream`, which the caller has
// set up for raw inflate (window bits -15) and reset.
void StartZipData(const ZipHeaderFields& fields, z_stream& stream, ZipDataState& state);
// Gives up to `size` more bytes of the entry into out, never past what it
// declares, taking compressed bytes through fill(input, count) -> bool into
// `input` (room for inputSize) whenever the stream has none; *got is the
// count given. Once the last declared byte is given, the deflate data must
// end there. Z_OK, or kZipDataDamaged, kZipDataReadFailed, or inflate's own
// error (Z_DATA_ERROR, Z_NEED_DICT, Z_MEM_ERROR ...). The CRC-32 of what was
// given is in state.crc, for the caller to compare once the entry is whole.
typedef bool (*ZipDataFill)(void* context, unsigned char* data, uint32_t count);
int ReadZipData(z_stream& stream, ZipDataState& state, unsigned char* input, uint32_t inputSize, unsigned char* out,
                uint32_t size, uint32_t* got, ZipDataFill fill, void* context);

// An entry that no archive class opens (ZipEntryExtractable says no).
const int kZipDataRefused = -102;

// One entry's data at a time, read as above from start to CRC: the one
// inflate path of the Compress tools' archive class and the theme archives.
// The inflate state lives from entry to entry (reset, not made anew: a fresh
// one per entry costs more than a small entry's data).
class ZipDataReader {
public:
    ZipDataReader() = default;
    ~ZipDataReader() { End(); }
    ZipDataReader(const ZipDataReader&) = delete;
    ZipDataReader& operator=(const ZipDataReader&) = delete;

    // zlib's allocations go through these (Z_NULL: zlib's own); a change ends
    // the inflate state made with the others.
    void SetAllocator(alloc_func alloc, free_func release, voidpf opaque);
    // Starts the entry's data: Z_OK; kZipDataRefused for an entry that is not
    // extractable; inflate's own error when it cannot start.
    int Start(const ZipHeaderFields& fields);
    // ReadZipData on the entry started.
    int Read(unsigned char* input, uint32_t inputSize, unsigned char* out, uint32_t size, uint32_t* got,
             ZipDataFill fill, void* context);
    // Every declared byte was given; and every compressed byte taken too.
    bool Whole() const { return state_.uncompressedLeft == 0; }
    bool AllTaken() const { return Whole() && state_.compressedLeft == 0; }
    // The entry was given whole and its CRC-32 is not the declared one (an
    // entry left before its end is not compared).
    bool CrcDiffers() const { return Whole() && state_.crc != declaredCrc_; }
    // Frees the inflate state.
    void End();

private:
    z_stream stream_ = {};
    bool inflating_ = false;
    ZipDataState state_;
    uint32_t declaredCrc_ = 0;
};
