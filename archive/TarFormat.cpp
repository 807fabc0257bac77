#include "TarFormat.h"

#include "NameEncoding.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

int64_t parse_octal(int digits, const char* text)
{
    int i = 0;
    while (i < digits && IsAsciiSpace(text[i]))
        ++i;
    if (i == digits)
        return -1;
    int64_t value = 0;
    while (i < digits && text[i] >= '0' && text[i] <= '7') {
        value = value * 8 + (text[i] - '0');
        ++i;
    }
    if (i < digits && text[i] != '\0' && !IsAsciiSpace(text[i]))
        return -1;
    return value;
}

int TarSignedSum(const unsigned char* block)
{
    int sum = 0;
    for (size_t i = 0; i < kTarBlock; ++i)
        sum += static_cast<signed char>(block[i]);
    return sum;
}

bool TarBlockIsZero(const unsigned char* block)
{
    for (size_t i = 0; i < kTarBlock; ++i) {
        if (block[i] != 0)
            return false;
    }
    return true;
}

namespace {

// A header block of any type; the name is cut at the field's 100 bytes (a long
// name has gone into the member before). A size past the octal digits goes
// in GNU's base-256 form. The checksum is the sum of signed bytes (the theme
// archives' own) or, for headers of names beyond ASCII and of large sizes, of
// unsigned bytes as POSIX has it; for plain ASCII headers the two are one.
void FillTarHeader(unsigned char* block, const std::string& name, char type, const char* mode, uint64_t size,
                   uint64_t mtime, bool unsignedSum = false)
{
    std::memset(block, 0, kTarBlock);
    char* text = reinterpret_cast<char*>(block);
    std::memcpy(text, name.data(), name.size() < 100 ? name.size() : 100);
    std::memcpy(text + 100, mode, 8);
    std::memcpy(text + 108, "   764 ", 8);
    std::memcpy(text + 116, "   144 ", 8);
    char field[16];
    if (size > kTarSizeMax) {
        block[124] = 0x80;
        for (int i = 11; i >= 1; --i, size >>= 8)
            block[124 + i] = static_cast<unsigned char>(size & 0xFF);
    } else {
        std::snprintf(field, sizeof field, "%11llo ", static_cast<unsigned long long>(size));
        std::memcpy(text + 124, field, 12);
    }
    std::snprintf(field, sizeof field, "%11llo ", static_cast<unsigned long long>(mtime & kTarSizeMax));
    std::memcpy(text + 136, field, 12);
    text[156] = type;
    std::memcpy(text + 257, "ustar  ", 8);
    std::memset(text + 148, ' ', 8);
    unsigned sum = 0;
    if (unsignedSum) {
        for (size_t i = 0; i < kTarBlock; ++i)
            sum += block[i];
    } else {
        // A name of many bytes above 0x7F makes the signed sum negative: its low
        // 18 bits are what fits the six digits and what the reader compares.
        sum = static_cast<unsigned>(TarSignedSum(block)) & 0777777u;
    }
    std::snprintf(field, sizeof field, "%6o", sum);
    std::memcpy(text + 148, field, 6);
    text[154] = '\0';
    text[155] = ' ';
}

const char kFileMode[8] = "100644 ";
const char kFolderMode[8] = "040755 ";

bool IsAscii(const std::string& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    }
    return true;
}

// One pax record, "<length> <key>=<value>\n", its length counting itself.
std::string PaxRecord(const std::string& key, const std::string& value)
{
    std::string body = " " + key + "=" + value + "\n";
    size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length)
        ++length;
    return std::to_string(length) + body;
}

// The UTF-8 name cut to the header's field at a character's start, for
// readers that know no extended headers.
std::string FieldCut(const std::string& name)
{
    size_t cut = name.size() < 100 ? name.size() : 100;
    while (cut < name.size() && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

void AppendBlocks(std::vector<unsigned char>* blocks, const std::string& data)
{
    blocks->insert(blocks->end(), data.begin(), data.end());
    blocks->resize(blocks->size() + TarPadding(data.size()), 0);
}

}  // namespace

bool MakeTarHeader(unsigned char* block, const std::string& name, uint64_t size, uint64_t mtime)
{
    if (name.empty() || name.size() > kTarNameMax || name.find('\0') != std::string::npos || size > kTarSizeMax)
        return false;
    FillTarHeader(block, name, '0', kFileMode, size, mtime);
    return true;
}

bool MakeTarMemberHeaders(const std::string& name, uint64_t size, uint64_t mtime, std::vector<unsigned char>* blocks)
{
    blocks->clear();
    if (name.empty() || name.size() > kTarLongNameMax || name.find('\0') != std::string::npos)
        return false;
    bool folder = name[name.size() - 1] == '/';
    if (folder)
        size = 0;
    bool ascii = IsAscii(name);
    unsigned char block[kTarBlock];
    std::string records;
    bool big = size > kTarSizeMax;
    if (!ascii || (big && name.size() > kTarNameMax))
        records += PaxRecord("path", name);
    if (big)
        records += PaxRecord("size", std::to_string(size));
    if (!records.empty()) {
        FillTarHeader(block, "././@PaxHeader", 'x', "000644 ", records.size(), mtime, true);
        blocks->insert(blocks->end(), block, block + kTarBlock);
        AppendBlocks(blocks, records);
    } else if (name.size() > kTarNameMax) {
        // The name with its NUL as the data of a member before the real one.
        FillTarHeader(block, "././@LongLink", 'L', "000644 ", name.size() + 1, 0);
        blocks->insert(blocks->end(), block, block + kTarBlock);
        AppendBlocks(blocks, name + '\0');
    }
    FillTarHeader(block, ascii ? name : FieldCut(name), folder ? '5' : '0', folder ? kFolderMode : kFileMode, size,
                  mtime, !records.empty());
    blocks->insert(blocks->end(), block, block + kTarBlock);
    return true;
}

bool TarHeaderIsValid(unsigned char* block)
{
    static const unsigned char none[8] = {};
    bool gnu = std::memcmp(block + 257, "ustar  \0", 8) == 0;
    bool posix = std::memcmp(block + 257, "ustar\0", 6) == 0 &&
                 (std::memcmp(block + 263, "00", 2) == 0 || std::memcmp(block + 263, "\0\0", 2) == 0);
    bool v7 = std::memcmp(block + 257, none, 8) == 0;
    if (!gnu && !posix && !v7)
        return false;
    int64_t stored = parse_octal(8, reinterpret_cast<const char*>(block + 148));
    if (stored < 0)
        return false;
    unsigned char saved[8];
    std::memcpy(saved, block + 148, 8);
    std::memset(block + 148, ' ', 8);
    int sum = TarSignedSum(block);
    unsigned unsignedSum = 0;
    for (size_t i = 0; i < kTarBlock; ++i)
        unsignedSum += block[i];
    std::memcpy(block + 148, saved, 8);
    // Our writer stores the sum of signed bytes, POSIX and GNU tar that of
    // unsigned ones; they differ only for names with bytes above 0x7F.
    return stored == static_cast<int64_t>(static_cast<unsigned>(sum) & 0777777u) || stored == sum ||
           stored == static_cast<int64_t>(unsignedSum);
}

std::string TarHeaderName(const unsigned char* block)
{
    const char* text = reinterpret_cast<const char*>(block);
    size_t length = 0;
    while (length < 100 && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

int64_t TarNumber(const unsigned char* field, int length)
{
    if (field[0] & 0x80) {
        // GNU's base-256: the rest of the field big-endian. Values that do not
        // fit 63 bits are damage.
        if (field[0] != 0x80)
            return -1;
        uint64_t value = 0;
        for (int i = 1; i < length; ++i) {
            if (value >> 55)
                return -1;
            value = value << 8 | field[i];
        }
        return value > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(value);
    }
    return parse_octal(length, reinterpret_cast<const char*>(field));
}

int64_t TarHeaderSize(const unsigned char* block)
{
    return TarNumber(block + 124, 12);
}

uint64_t TarPadding(uint64_t size)
{
    return (kTarBlock - size % kTarBlock) % kTarBlock;
}

std::string TarBaseName(const std::string& path)
{
    // Windows takes "/" as a separator too, and "C:name" names a file in drive C's
    // current folder.
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool SplitMemberPath(const std::string& path, std::vector<std::string>* parts, bool* isFolder)
{
    parts->clear();
    std::string joined;
    if (EntryPathOf(path, &joined, isFolder) != kEntryLevelName || joined.empty())
        return false;
    size_t start = 0;
    for (;;) {
        size_t end = joined.find('\\', start);
        parts->push_back(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

namespace {

const unsigned kUnpackChunk = 8192;

bool ReadExactly(TarStream& in, unsigned char* data, unsigned size)
{
    return in.Read(data, size) == static_cast<int>(size);
}

bool SkipExactly(TarStream& in, uint64_t count, unsigned char* buffer)
{
    while (count > 0) {
        unsigned step = static_cast<unsigned>(count < kUnpackChunk ? count : kUnpackChunk);
        if (!ReadExactly(in, buffer, step))
            return false;
        count -= step;
    }
    return true;
}

bool SameAsciiNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    }
    return true;
}

bool IsRegularType(char type)
{
    return type == '0' || type == '\0' || type == '7';
}

// One stretch of a sparse member's data: where it lies in the file, and how
// many bytes of the archive fill it there. The rest of the file is zeros.
struct SparseChunk {
    uint64_t offset;
    uint64_t bytes;
};
typedef std::vector<SparseChunk> SparseMap;

// A sparse map is held in memory while its member is read: more chunks than
// this are taken for damage (4 MB of map; GNU tar writes one chunk for each
// stretch of data between holes).
const size_t kSparseChunksMax = 1u << 18;
// Longest extended header held in memory: a long path, or the sparse map of
// a member with many holes.
const uint64_t kTarPaxMax = 1u << 20;

// Whether the map lays its chunks in order inside the file's size and holds
// exactly the bytes stored for it.
bool SparseMapFits(const SparseMap& map, uint64_t realSize, uint64_t stored)
{
    uint64_t end = 0;
    uint64_t sum = 0;
    for (const SparseChunk& chunk : map) {
        if (chunk.offset < end || chunk.offset > realSize || chunk.bytes > realSize - chunk.offset)
            return false;
        end = chunk.offset + chunk.bytes;
        sum += chunk.bytes;
    }
    return sum == stored;
}

// One member as the walk hands it out.
struct TarMember {
    std::string stored;  // the whole stored path: a long name or a POSIX prefix applied
    std::string name;    // the same as UTF-8 (NameToUtf8)
    char type = '0';     // a sparse member that can be read is handed out as a regular one
    uint64_t size = 0;   // bytes it unpacks to, a sparse member's holes included
    TarTime modified;
};

// The kinds of member that carry no data, whatever size their header
// declares: GNU tar reads the next header right after them (old writers put
// a hard link's file size there, and V7 ones a size on a folder).
bool CarriesNoData(char type)
{
    return type == '1' || type == '2' || type == '3' || type == '4' || type == '5' || type == '6';
}

bool ParseDecimal(const std::string& text, uint64_t* value)
{
    if (text.empty() || text.size() > 18)
        return false;
    uint64_t parsed = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        parsed = parsed * 10 + static_cast<uint64_t>(c - '0');
    }
    *value = parsed;
    return true;
}

// What an extended header says of the next member: its path and size, and
// for a GNU sparse member its real name and size with the map (versions 0.0
// and 0.1), or the version that puts the map in front of the data (1.0).
struct PaxHeader {
    std::string path;
    int64_t size = -1;
    TarTime modified;
    bool sparse = false;
    bool sparseDamaged = false;
    std::string sparseName;
    int64_t sparseSize = -1;
    uint64_t sparseMajor = 0;
    SparseMap map;
    bool offsetPending = false;  // 0.0: an offset still waiting for its byte count
};

void ReadSparseRecord(const std::string& key, const std::string& value, PaxHeader* pax)
{
    if (key == "name") {
        pax->sparseName = value;
        return;
    }
    pax->sparse = true;
    uint64_t number = 0;
    bool numeric = ParseDecimal(value, &number);
    if (key == "size" || key == "realsize") {
        pax->sparseDamaged |= !numeric;
        pax->sparseSize = numeric ? static_cast<int64_t>(number) : -1;
    } else if (key == "major") {
        pax->sparseDamaged |= !numeric;
        pax->sparseMajor = number;
    } else if (key == "offset") {
        if (!numeric || pax->offsetPending || pax->map.size() >= kSparseChunksMax)
            pax->sparseDamaged = true;
        else
            pax->map.push_back({number, 0});
        pax->offsetPending = true;
    } else if (key == "numbytes") {
        if (!numeric || !pax->offsetPending || pax->map.empty())
            pax->sparseDamaged = true;
        else
            pax->map.back().bytes = number;
        pax->offsetPending = false;
    } else if (key == "map") {
        // "offset,bytes,offset,bytes,...".
        pax->map.clear();
        size_t start = 0;
        bool offset = true;
        while (start <= value.size() && !pax->sparseDamaged) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos)
                comma = value.size();
            if (!ParseDecimal(value.substr(start, comma - start), &number) ||
                (offset && pax->map.size() >= kSparseChunksMax))
                pax->sparseDamaged = true;
            else if (offset)
                pax->map.push_back({number, 0});
            else
                pax->map.back().bytes = number;
            offset = !offset;
            start = comma + 1;
        }
        pax->sparseDamaged |= !offset;
    }
    // The counts (numblocks) and the minor version add nothing the map does
    // not say.
}

// A pax time: "-"? digits, then "." and up to nine digits of the fraction
// that count (more are cut, as GNU tar does).
void ParsePaxTime(const std::string& value, TarTime* time)
{
    bool negative = !value.empty() && value[0] == '-';
    size_t dot = value.find('.');
    uint64_t seconds = 0;
    if (!ParseDecimal(value.substr(negative ? 1 : 0, dot == std::string::npos ? std::string::npos
                                                                               : dot - (negative ? 1 : 0)),
                      &seconds))
        return;
    uint32_t nanos = 0;
    if (dot != std::string::npos) {
        std::string fraction = value.substr(dot + 1);
        if (fraction.empty())
            return;
        for (size_t i = 0; i < fraction.size(); ++i) {
            if (fraction[i] < '0' || fraction[i] > '9')
                return;
            if (i < 9)
                nanos = nanos * 10 + static_cast<uint32_t>(fraction[i] - '0');
        }
        for (size_t i = fraction.size(); i < 9; ++i)
            nanos *= 10;
    }
    time->known = true;
    time->seconds = negative ? -static_cast<int64_t>(seconds) : static_cast<int64_t>(seconds);
    time->nanos = nanos;
    // -1.25 is 2 seconds before and 0.75 after: the fraction counts forward.
    if (negative && nanos > 0) {
        time->seconds -= 1;
        time->nanos = 1000000000u - nanos;
    }
}

// The pax records "length key=value\n" of an extended header. False when the
// records are malformed.
bool ReadPaxRecords(const std::string& data, PaxHeader* pax)
{
    size_t at = 0;
    while (at < data.size()) {
        if (data[at] == '\0')
            break;  // padding some writers leave
        size_t length = 0;
        size_t digits = at;
        while (digits < data.size() && data[digits] >= '0' && data[digits] <= '9' && length < data.size())
            length = length * 10 + static_cast<size_t>(data[digits++] - '0');
        if (digits == at || digits >= data.size() || data[digits] != ' ' || length <= digits - at + 1 ||
            length > data.size() - at || data[at + length - 1] != '\n')
            return false;
        std::string record = data.substr(digits + 1, at + length - 1 - (digits + 1));
        size_t equals = record.find('=');
        if (equals == std::string::npos)
            return false;
        std::string key = record.substr(0, equals);
        std::string value = record.substr(equals + 1);
        if (key == "path") {
            pax->path = value;
        } else if (key == "mtime") {
            // Seconds since 1970 with a fraction, as GNU tar writes them; one
            // it cannot read leaves the header's own time.
            ParsePaxTime(value, &pax->modified);
        } else if (key == "size") {
            uint64_t parsed = 0;
            if (!ParseDecimal(value, &parsed))
                return false;
            pax->size = static_cast<int64_t>(parsed);
        } else if (key.compare(0, 11, "GNU.sparse.") == 0) {
            ReadSparseRecord(key.substr(11), value, pax);
        }
        at += length;
    }
    return true;
}

// Walks the members of an inflated tar stream. The members that only carry
// the next one's long name (GNU "L" and "K") or extended header (pax "x" and
// "g"), and the volume label ("V"), are read and never handed out. Every
// header and every byte a header declares is counted against the limits
// before it is read, so that no caller can forget them.
class TarWalker {
public:
    TarWalker(TarStream& in, const UnpackLimits& limits, UnpackTotals& totals)
        : in_(in), limits_(limits), totals_(totals), buffer_(kUnpackChunk)
    {
    }

    // The next member: kTarOk with *end false, kTarOk with *end true at the
    // archive's end, kTarNoRoom when a header passes the limits (member->name
    // names it), or the code of the damage. What is left of the last
    // member's data is skipped first.
    int Next(TarMember* member, bool* end)
    {
        *end = false;
        int skipped = SkipRest();
        if (skipped != kTarOk)
            return skipped;
        std::string longName;
        PaxHeader pax;
        unsigned char header[kTarBlock];
        for (;;) {
            if (!ReadExactly(in_, header, kTarBlock))
                return kTarReadFailed;
            if (TarBlockIsZero(header)) {
                // Older archives of ours follow a member that ends on a block
                // boundary with a whole zero block: look past that one.
                if (!lastAligned_) {
                    *end = true;
                    return kTarOk;
                }
                int got = in_.Read(header, kTarBlock);
                if (got == 0 || (got == static_cast<int>(kTarBlock) && TarBlockIsZero(header))) {
                    *end = true;
                    return kTarOk;
                }
                if (got != static_cast<int>(kTarBlock))
                    return kTarReadFailed;
            }
            lastAligned_ = false;
            if (!TarHeaderIsValid(header))
                return kTarBadFormat;
            int64_t size = TarHeaderSize(header);
            if (size < 0)
                return kTarBadFormat;
            char type = static_cast<char>(header[156]);
            // An extended header's path is the newest word on the name, then
            // GNU's long name, then the header's own field.
            member->stored = !pax.path.empty() ? pax.path : !longName.empty() ? longName : TarHeaderName(header);
            member->name = NameToUtf8(member->stored);
            int counted = Count(1, 0);
            if (counted != kTarOk)
                return counted;
            if (type == 'L' || type == 'K' || type == 'x' || type == 'g' || type == 'V') {
                counted = Count(0, static_cast<uint64_t>(size));
                if (counted != kTarOk)
                    return counted;
                if (type == 'V') {
                    // The archive's volume label names no member.
                    if (!SkipExactly(in_, static_cast<uint64_t>(size) + TarPadding(static_cast<uint64_t>(size)),
                                     buffer_.data()))
                        return kTarReadFailed;
                    continue;
                }
                std::string data;
                int read = ReadSmall(static_cast<uint64_t>(size), type == 'x' || type == 'g' ? kTarPaxMax
                                                                                            : kTarLongNameMax + 1024,
                                     &data);
                if (read != kTarOk)
                    return read;
                if (type == 'L')
                    longName = data.substr(0, data.find('\0'));
                else if (type == 'x' && !ReadPaxRecords(data, &pax))
                    return kTarBadFormat;
                continue;
            }
            if (longName.empty() && pax.path.empty()) {
                // POSIX headers keep the front of a long path in the prefix field.
                if (std::memcmp(header + 257, "ustar\0", 6) == 0 && header[345] != 0) {
                    const char* prefix = reinterpret_cast<const char*>(header + 345);
                    size_t length = 0;
                    while (length < 155 && prefix[length] != '\0')
                        ++length;
                    member->stored = std::string(prefix, length) + "/" + member->stored;
                }
            }
            int64_t mtime = TarNumber(header + 136, 12);
            member->modified = pax.modified;
            if (!member->modified.known && mtime >= 0) {
                member->modified.known = true;
                member->modified.seconds = mtime;
            }
            if (IsRegularType(type) && !pax.sparse && !member->stored.empty() &&
                member->stored[member->stored.size() - 1] == '/')
                type = '5';  // a folder as V7 headers, which have no type for it, store one
            if (pax.size >= 0)
                size = pax.size;
            if (CarriesNoData(type))
                size = 0;
            uint64_t stored = static_cast<uint64_t>(size);
            counted = Count(0, stored);
            if (counted != kTarOk)
                return counted;
            storedLeft_ = stored;
            padding_ = TarPadding(stored);
            map_.assign(1, SparseChunk{0, stored});
            uint64_t unpacked = stored;
            int read = kTarOk;
            if (type == 'S')
                read = ReadOldSparse(header, &type, &unpacked);
            else if (pax.sparse && IsRegularType(type))
                read = ReadPaxSparse(pax, &type, &unpacked, &member->stored);
            member->name = NameToUtf8(member->stored);
            if (read == kTarOk && unpacked > stored)
                read = Count(0, unpacked - stored);
            if (read != kTarOk)
                return read;
            member->type = type;
            member->size = unpacked;
            unpackedLeft_ = unpacked;
            position_ = 0;
            chunk_ = 0;
            // The next zero block may be the old writer's padding after this member.
            lastAligned_ = padding_ == 0;
            return kTarOk;
        }
    }

    // Up to size bytes of the member's data, its holes as zeros; fewer only
    // at its end. -1 when the archive ends early.
    int Read(unsigned char* data, unsigned size)
    {
        unsigned want = static_cast<unsigned>(unpackedLeft_ < size ? unpackedLeft_ : size);
        for (unsigned done = 0; done < want;) {
            while (chunk_ < map_.size() && position_ >= map_[chunk_].offset &&
                   position_ - map_[chunk_].offset >= map_[chunk_].bytes)
                ++chunk_;
            bool inChunk = chunk_ < map_.size() && position_ >= map_[chunk_].offset;
            uint64_t until = chunk_ == map_.size() ? position_ + unpackedLeft_
                             : inChunk            ? map_[chunk_].offset + map_[chunk_].bytes
                                                  : map_[chunk_].offset;
            unsigned step = static_cast<unsigned>(until - position_ < want - done ? until - position_ : want - done);
            if (inChunk) {
                if (!ReadExactly(in_, data + done, step))
                    return -1;
                storedLeft_ -= step;
            } else {
                std::memset(data + done, 0, step);
            }
            position_ += step;
            unpackedLeft_ -= step;
            done += step;
        }
        return static_cast<int>(want);
    }

private:
    // Counts headers and declared bytes; kTarNoRoom once either passes its limit.
    int Count(uint32_t headers, uint64_t bytes)
    {
        if (headers > 0) {
            totals_.entries = totals_.entries > UINT32_MAX - headers ? UINT32_MAX : totals_.entries + headers;
            if (totals_.entries > limits_.maxEntries)
                return kTarNoRoom;
        }
        totals_.bytes = totals_.bytes > UINT64_MAX - bytes ? UINT64_MAX : totals_.bytes + bytes;
        return totals_.bytes > limits_.maxBytes ? static_cast<int>(kTarNoRoom) : static_cast<int>(kTarOk);
    }

    // An old GNU sparse header ("S"): four chunks in the header, more in the
    // extension blocks that follow it, the real size at 483. A map that does
    // not fit leaves the member of type "S", refused by name.
    int ReadOldSparse(const unsigned char* header, char* type, uint64_t* unpacked)
    {
        SparseMap map;
        bool fits = true;
        auto take = [&](const unsigned char* entries, int count) {
            for (int i = 0; i < count && entries[24 * i] != 0; ++i) {
                int64_t offset = TarNumber(entries + 24 * i, 12);
                int64_t bytes = TarNumber(entries + 24 * i + 12, 12);
                if (offset < 0 || bytes < 0 || map.size() >= kSparseChunksMax)
                    fits = false;
                else
                    map.push_back({static_cast<uint64_t>(offset), static_cast<uint64_t>(bytes)});
            }
        };
        take(header + 386, 4);
        bool extended = header[482] != 0;
        int64_t realSize = TarNumber(header + 483, 12);
        while (extended) {
            int counted = Count(0, kTarBlock);
            if (counted != kTarOk)
                return counted;
            unsigned char block[kTarBlock];
            if (!ReadExactly(in_, block, kTarBlock))
                return kTarReadFailed;
            take(block, 21);
            extended = block[504] != 0;
        }
        if (fits && realSize >= 0 && SparseMapFits(map, static_cast<uint64_t>(realSize), storedLeft_)) {
            map_.swap(map);
            *unpacked = static_cast<uint64_t>(realSize);
            *type = '0';
        }
        return kTarOk;
    }

    // A POSIX sparse member as GNU tar writes it: the map in the extended
    // header (0.0, 0.1) or in front of the data (1.0), the real name in
    // GNU.sparse.name. A map that does not fit makes the member of type "S",
    // refused by name.
    int ReadPaxSparse(const PaxHeader& pax, char* type, uint64_t* unpacked, std::string* name)
    {
        if (!pax.sparseName.empty())
            *name = pax.sparseName;
        *type = 'S';
        SparseMap map = pax.map;
        bool fits = !pax.sparseDamaged && !pax.offsetPending && pax.sparseSize >= 0;
        if (fits && pax.sparseMajor == 1) {
            int read = ReadDataMap(&map, &fits);
            if (read != kTarOk)
                return read;
        } else if (pax.sparseMajor != 0) {
            fits = false;
        }
        if (fits && SparseMapFits(map, static_cast<uint64_t>(pax.sparseSize), storedLeft_)) {
            map_.swap(map);
            *unpacked = static_cast<uint64_t>(pax.sparseSize);
            *type = '0';
        }
        return kTarOk;
    }

    // Version 1.0's map: decimal numbers a line each (the count of chunks,
    // then offset and size of each), padded to a whole block.
    int ReadDataMap(SparseMap* map, bool* fits)
    {
        map->clear();
        *fits = false;
        bool counted = false;
        uint64_t chunks = 0;
        uint64_t numbers = 0;
        std::string digits;
        unsigned char block[kTarBlock];
        for (;;) {
            if (storedLeft_ < kTarBlock)
                return kTarOk;
            if (!ReadExactly(in_, block, kTarBlock))
                return kTarReadFailed;
            storedLeft_ -= kTarBlock;
            for (size_t i = 0; i < kTarBlock; ++i) {
                char c = static_cast<char>(block[i]);
                if (c != '\n') {
                    digits += c;
                    if (digits.size() > 18)
                        return kTarOk;
                    continue;
                }
                uint64_t value = 0;
                if (!ParseDecimal(digits, &value))
                    return kTarOk;
                digits.clear();
                if (!counted) {
                    if (value > kSparseChunksMax)
                        return kTarOk;
                    chunks = value;
                    counted = true;
                } else if (numbers++ % 2 == 0) {
                    map->push_back({value, 0});
                } else {
                    map->back().bytes = value;
                }
                if (counted && numbers == 2 * chunks) {
                    *fits = true;
                    return kTarOk;
                }
            }
        }
    }

    int SkipRest()
    {
        if (storedLeft_ == 0 && padding_ == 0)
            return kTarOk;
        uint64_t total = storedLeft_ + padding_;
        storedLeft_ = padding_ = unpackedLeft_ = 0;
        return SkipExactly(in_, total, buffer_.data()) ? kTarOk : kTarReadFailed;
    }

    // The data of a long-name or extended member, which is held whole.
    int ReadSmall(uint64_t size, uint64_t most, std::string* data)
    {
        if (size > most)
            return kTarBadFormat;
        data->resize(static_cast<size_t>(size));
        if (size > 0 && !ReadExactly(in_, reinterpret_cast<unsigned char*>(&(*data)[0]), static_cast<unsigned>(size)))
            return kTarReadFailed;
        return SkipExactly(in_, TarPadding(size), buffer_.data()) ? kTarOk : kTarReadFailed;
    }

    TarStream& in_;
    const UnpackLimits& limits_;
    UnpackTotals& totals_;
    std::vector<unsigned char> buffer_;
    uint64_t storedLeft_ = 0;    // bytes of the member's data still in the stream
    uint64_t padding_ = 0;
    uint64_t unpackedLeft_ = 0;  // bytes it still unpacks to
    uint64_t position_ = 0;      // in the unpacked member
    size_t chunk_ = 0;           // the map's chunk at or after the position
    SparseMap map_;              // one chunk of all the data when the member is not sparse
    bool lastAligned_ = false;
};

// Copies the member's data into the open sink member and closes it.
int CopyMemberData(TarWalker& walker, const TarMember& member, TarMemberSink& out, std::vector<unsigned char>& buffer)
{
    if (member.modified.known)
        out.SetModified(member.modified);
    int result = kTarOk;
    for (uint64_t remaining = member.size; remaining > 0 && result == kTarOk;) {
        unsigned step = static_cast<unsigned>(remaining < kUnpackChunk ? remaining : kUnpackChunk);
        if (walker.Read(buffer.data(), step) != static_cast<int>(step))
            result = kTarReadFailed;
        else if (out.Write(buffer.data(), step) != kTarOk)
            result = kTarWriteFailed;
        remaining -= step;
    }
    if (out.Close() != kTarOk && result == kTarOk)
        result = kTarWriteFailed;
    return result;
}

// A visit's answer that the walk goes on with the next member.
const int kNextMember = -1;

// Hands every member to visit(walker, member) until a visit answers other
// than kNextMember (its answer is the result), the archive ends (kTarOk),
// a header passes the limits (kTarNoRoom, its name into failed) or damage
// ends the walk (its code). totals, when given, get what the walk counted.
template <class Visit>
int WalkMembers(TarStream& in, const UnpackLimits& limits, UnpackTotals* totals, std::vector<std::string>* failed,
                Visit visit)
{
    UnpackTotals counted;
    if (!totals)
        totals = &counted;
    *totals = UnpackTotals();
    TarWalker walker(in, limits, *totals);
    for (;;) {
        TarMember member;
        bool end = false;
        int walked = walker.Next(&member, &end);
        if (walked == kTarNoRoom && failed)
            failed->push_back(member.name);
        if (walked != kTarOk || end)
            return walked;
        int visited = visit(walker, member);
        if (visited != kNextMember)
            return visited;
    }
}

// The member's path inside the folder by the one entry-name rule, with the
// refusal a tree unpacking names: -1 when it stays inside.
int TreePath(const std::string& name, std::string* path, bool* isFolder)
{
    switch (EntryPathOf(name, path, isFolder)) {
    case kEntryLevelName:
        return -1;
    case kEntryLevelOutside:
        return kTarRefusedOutside;
    default:
        return kTarRefusedName;
    }
}

}  // namespace

int MemberNameRefusal(const std::string& name)
{
    std::string path;
    bool isFolder = false;
    return TreePath(name, &path, &isFolder);
}

const char* TarRefusalText(TarRefusal why)
{
    switch (why) {
    case kTarRefusedLink:
        return "a link";
    case kTarRefusedDevice:
        return "a device";
    case kTarRefusedOutside:
        return "a name outside the folder";
    case kTarRefusedName:
        return "a name that cannot be a file here";
    case kTarRefusedTooLong:
        return "a name too long for the folder";
    case kTarRefusedThroughLink:
        return "a path through a link out of the folder";
    case kTarRefusedEncrypted:
        return "encrypted";
    case kTarRefusedZip64:
        return "a Zip64 entry, which is not supported";
    case kTarRefusedMethod:
        return "a compression method that is not supported";
    default:
        return "a kind of entry that is not unpacked";
    }
}

void TarRefusedList::Add(const std::string& name, TarRefusal why)
{
    ++total;
    if (listed.size() < kListed)
        listed.push_back({name, why});
}

namespace {

// A member a tree unpacking makes: a file or a folder.
const int kMakeMember = -2;

// What a tree unpacking does with a member of this type: kMakeMember, else
// the refusal that leaves it out.
int SpecialMember(char type)
{
    if (type == '1' || type == '2')
        return kTarRefusedLink;
    if (type == '3' || type == '4' || type == '6')
        return kTarRefusedDevice;
    if (type == '5' || type == 'D' || IsRegularType(type))
        return kMakeMember;
    return kTarRefusedType;
}

}  // namespace

int UnpackTarStream(TarStream& in, TarMemberSink& out, std::vector<std::string>* failed, const UnpackLimits& limits,
                    UnpackTotals* totals, TarRefusedList* refused, bool anyFolders)
{
    TarRefusedList unlisted;
    if (!refused)
        refused = &unlisted;
    std::vector<unsigned char> buffer(kUnpackChunk);
    bool folderSeen = false;
    return WalkMembers(in, limits, totals, failed, [&](TarWalker& walker, const TarMember& member) {
        if (member.type == '5') {
            if (folderSeen && !anyFolders)
                return static_cast<int>(kTarBadFormat);
            folderSeen = true;
            return kNextMember;
        }
        if (!IsRegularType(member.type)) {
            // A folder of another kind ('D') has no place in a flat theme either.
            int special = SpecialMember(member.type);
            refused->Add(member.name, static_cast<TarRefusal>(special == kMakeMember ? kTarRefusedType : special));
            return static_cast<int>(kTarBadFormat);
        }
        std::string base = member.name.substr(member.name.find_last_of('/') + 1);
        if (!IsSafeEntryName(base)) {
            refused->Add(member.name, kTarRefusedName);
            failed->push_back(member.name);
            return static_cast<int>(kTarBadFormat);
        }
        int result = out.Open(base);
        if (result == kTarOk)
            result = CopyMemberData(walker, member, out, buffer);
        if (result == kTarOk)
            return kNextMember;
        failed->push_back(member.name);
        return result;
    });
}

int UnpackTarTree(TarStream& in, TarMemberSink& out, std::vector<std::string>* failed, TarRefusedList* refused,
                  const UnpackLimits& limits, UnpackTotals* totals)
{
    std::vector<unsigned char> buffer(kUnpackChunk);
    return WalkMembers(in, limits, totals, failed, [&](TarWalker& walker, const TarMember& member) {
        int special = SpecialMember(member.type);
        if (special != kMakeMember) {
            refused->Add(member.name, static_cast<TarRefusal>(special));
            return kNextMember;
        }
        std::string path;
        bool isFolder = false;
        int refusal = TreePath(member.name, &path, &isFolder);
        isFolder = isFolder || member.type == '5' || member.type == 'D';
        // "./" is the folder itself; a file cannot have no name.
        if (refusal < 0 && path.empty() && !isFolder)
            refusal = kTarRefusedName;
        else if (refusal < 0 && !path.empty() && !out.Fits(path, isFolder))
            refusal = kTarRefusedTooLong;
        if (refusal >= 0)
            refused->Add(member.name, static_cast<TarRefusal>(refusal));
        if (refusal >= 0 || path.empty())
            return kNextMember;
        int result = isFolder ? out.MakeFolder(path) : out.Reserve(member.size);
        if (result == kTarOk && !isFolder)
            result = out.Open(path);
        if (result == kTarOk && !isFolder)
            result = CopyMemberData(walker, member, out, buffer);
        if (result == kTarOk)
            return kNextMember;
        failed->push_back(member.name);
        return result;
    });
}

int ReadTarThemeTitle(TarStream& in, std::string* title, const UnpackLimits& limits)
{
    title->clear();
    std::vector<unsigned char> buffer(kUnpackChunk);
    return WalkMembers(in, limits, nullptr, nullptr, [&](TarWalker& walker, const TarMember& member) {
        // The title is shown as the theme stores it.
        std::string name = member.stored;
        if (member.type == '5') {
            while (!name.empty() && name[name.size() - 1] == '/')
                name.erase(name.size() - 1);
            name = name.substr(name.find_last_of('/') + 1);
            size_t dat = name.rfind(".dat");
            *title = dat == std::string::npos ? name : name.substr(0, dat);
            return static_cast<int>(kTarOk);
        }
        if (member.size == 0 || !SameAsciiNoCase(name, "title.txt"))
            return kNextMember;
        // Only the first line matters: the rest is never held in memory.
        int keep = walker.Read(buffer.data(), kUnpackChunk);
        if (keep < 0)
            return static_cast<int>(kTarReadFailed);
        std::string text(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(keep));
        text = text.substr(0, text.find('\n'));
        *title = text.substr(0, text.find('\r'));
        return static_cast<int>(kTarOk);
    });
}
