#include "TarFormat.h"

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

bool IsDeviceName(const std::string& name)
{
    // Windows maps these names to devices in every folder, whatever follows
    // the first dot and however the trailing spaces go.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem[stem.size() - 1] == ' ')
        stem.erase(stem.size() - 1);
    for (char& c : stem)
        c = AsciiUpper(c);
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* device : devices) {
        if (stem == device)
            return true;
    }
    if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
        stem[3] <= '9')
        return true;
    return false;
}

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
// name has gone into the member before).
void FillTarHeader(unsigned char* block, const std::string& name, char type, const char* mode, uint64_t size,
                   uint64_t mtime)
{
    std::memset(block, 0, kTarBlock);
    char* text = reinterpret_cast<char*>(block);
    std::memcpy(text, name.data(), name.size() < 100 ? name.size() : 100);
    std::memcpy(text + 100, mode, 8);
    std::memcpy(text + 108, "   764 ", 8);
    std::memcpy(text + 116, "   144 ", 8);
    char field[16];
    std::snprintf(field, sizeof field, "%11llo ", static_cast<unsigned long long>(size));
    std::memcpy(text + 124, field, 12);
    std::snprintf(field, sizeof field, "%11llo ", static_cast<unsigned long long>(mtime & kTarSizeMax));
    std::memcpy(text + 136, field, 12);
    text[156] = type;
    std::memcpy(text + 257, "ustar  ", 8);
    std::memset(text + 148, ' ', 8);
    // A name of many bytes above 0x7F makes the signed sum negative: its low 18
    // bits are what fits the six digits and what the reader compares.
    std::snprintf(field, sizeof field, "%6o", static_cast<unsigned>(TarSignedSum(block)) & 0777777u);
    std::memcpy(text + 148, field, 6);
    text[154] = '\0';
    text[155] = ' ';
}

const char kFileMode[8] = "100644 ";
const char kFolderMode[8] = "040755 ";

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
    if (name.empty() || name.size() > kTarLongNameMax || name.find('\0') != std::string::npos || size > kTarSizeMax)
        return false;
    bool folder = name[name.size() - 1] == '/';
    unsigned char block[kTarBlock];
    if (name.size() > kTarNameMax) {
        // The name with its NUL as the data of a member before the real one.
        uint64_t length = name.size() + 1;
        FillTarHeader(block, "././@LongLink", 'L', "000644 ", length, 0);
        blocks->insert(blocks->end(), block, block + kTarBlock);
        blocks->insert(blocks->end(), name.begin(), name.end());
        blocks->resize(blocks->size() + 1 + TarPadding(length), 0);
    }
    FillTarHeader(block, name, folder ? '5' : '0', folder ? kFolderMode : kFileMode, folder ? 0 : size, mtime);
    blocks->insert(blocks->end(), block, block + kTarBlock);
    return true;
}

bool TarHeaderIsValid(unsigned char* block)
{
    bool gnu = std::memcmp(block + 257, "ustar  \0", 8) == 0;
    bool posix = std::memcmp(block + 257, "ustar\0" "00", 8) == 0;
    if (!gnu && !posix)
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

int64_t TarHeaderSize(const unsigned char* block)
{
    const unsigned char* field = block + 124;
    if (field[0] & 0x80) {
        // GNU's base-256: the rest of the field big-endian. Sizes that do not
        // fit 63 bits are damage.
        if (field[0] != 0x80)
            return -1;
        uint64_t value = 0;
        for (int i = 1; i < 12; ++i) {
            if (value >> 55)
                return -1;
            value = value << 8 | field[i];
        }
        return value > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(value);
    }
    return parse_octal(12, reinterpret_cast<const char*>(field));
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

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr)
            return false;
    }
    char last = name[name.size() - 1];
    if (last == '.' || last == ' ')
        return false;
    return !IsDeviceName(name);
}

bool SplitMemberPath(const std::string& path, std::vector<std::string>* parts, bool* isFolder)
{
    parts->clear();
    *isFolder = false;
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return false;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (!IsSafeEntryName(part))
            return false;
        parts->push_back(part);
        if (end == path.size())
            break;
        start = end + 1;
        if (start == path.size())
            *isFolder = true;
    }
    return !parts->empty();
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

// One member as the walk hands it out.
struct TarMember {
    std::string name;  // the whole stored path: a long name or a POSIX prefix applied
    char type = '0';
    uint64_t size = 0;  // bytes of data after the header
};

// The pax records "length key=value\n" of an extended header: the path and the
// size it gives the next member. False when the records are malformed.
bool ReadPaxRecords(const std::string& data, std::string* path, int64_t* size)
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
            *path = value;
        } else if (key == "size") {
            int64_t parsed = 0;
            if (value.empty() || value.size() > 18)
                return false;
            for (char c : value) {
                if (c < '0' || c > '9')
                    return false;
                parsed = parsed * 10 + (c - '0');
            }
            *size = parsed;
        }
        at += length;
    }
    return true;
}

// Walks the members of an inflated tar stream. The members that only carry
// the next one's long name (GNU "L" and "K") or extended header (pax "x" and
// "g") are read into that member and never handed out.
class TarWalker {
public:
    explicit TarWalker(TarStream& in) : in_(in), buffer_(kUnpackChunk) {}

    // The next member: kTarOk with *end false, kTarOk with *end true at the
    // archive's end, or the code of the damage. What is left of the last
    // member's data is skipped first.
    int Next(TarMember* member, bool* end)
    {
        *end = false;
        int skipped = SkipRest();
        if (skipped != kTarOk)
            return skipped;
        std::string longName;
        std::string paxPath;
        int64_t paxSize = -1;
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
            if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
                std::string data;
                int read = ReadSmall(static_cast<uint64_t>(size), &data);
                if (read != kTarOk)
                    return read;
                if (type == 'L')
                    longName = data.substr(0, data.find('\0'));
                else if (type == 'x' && !ReadPaxRecords(data, &paxPath, &paxSize))
                    return kTarBadFormat;
                continue;
            }
            if (!longName.empty()) {
                member->name = longName;
            } else if (!paxPath.empty()) {
                member->name = paxPath;
            } else {
                member->name = TarHeaderName(header);
                // POSIX headers keep the front of a long path in the prefix field.
                if (std::memcmp(header + 257, "ustar\0", 6) == 0 && header[345] != 0) {
                    const char* prefix = reinterpret_cast<const char*>(header + 345);
                    size_t length = 0;
                    while (length < 155 && prefix[length] != '\0')
                        ++length;
                    member->name = std::string(prefix, length) + "/" + member->name;
                }
            }
            member->type = type;
            if (paxSize >= 0)
                size = paxSize;
            member->size = static_cast<uint64_t>(size);
            remaining_ = member->size;
            padding_ = TarPadding(member->size);
            // The next zero block may be the old writer's padding after this member.
            lastAligned_ = padding_ == 0;
            return kTarOk;
        }
    }

    // Up to size bytes of the member's data; fewer only at its end. -1 when
    // the archive ends early.
    int Read(unsigned char* data, unsigned size)
    {
        unsigned step = static_cast<unsigned>(remaining_ < size ? remaining_ : size);
        if (step > 0 && !ReadExactly(in_, data, step))
            return -1;
        remaining_ -= step;
        return static_cast<int>(step);
    }

private:
    int SkipRest()
    {
        if (remaining_ == 0 && padding_ == 0)
            return kTarOk;
        uint64_t total = remaining_ + padding_;
        remaining_ = padding_ = 0;
        return SkipExactly(in_, total, buffer_.data()) ? kTarOk : kTarReadFailed;
    }

    // The data of a long-name or extended member, which is held whole.
    int ReadSmall(uint64_t size, std::string* data)
    {
        if (size > kTarLongNameMax + 1024)
            return kTarBadFormat;
        data->resize(static_cast<size_t>(size));
        if (size > 0 && !ReadExactly(in_, reinterpret_cast<unsigned char*>(&(*data)[0]), static_cast<unsigned>(size)))
            return kTarReadFailed;
        return SkipExactly(in_, TarPadding(size), buffer_.data()) ? kTarOk : kTarReadFailed;
    }

    TarStream& in_;
    std::vector<unsigned char> buffer_;
    uint64_t remaining_ = 0;
    uint64_t padding_ = 0;
    bool lastAligned_ = false;
};

// Copies the member's data into the open sink member and closes it.
int CopyMemberData(TarWalker& walker, const TarMember& member, TarMemberSink& out, std::vector<unsigned char>& buffer)
{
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
// than kNextMember (its answer is the result), the archive ends (kTarOk) or
// damage ends the walk (its code).
template <class Visit>
int WalkMembers(TarStream& in, Visit visit)
{
    TarWalker walker(in);
    for (;;) {
        TarMember member;
        bool end = false;
        int walked = walker.Next(&member, &end);
        if (walked != kTarOk || end)
            return walked;
        int visited = visit(walker, member);
        if (visited != kNextMember)
            return visited;
    }
}

bool IsRegularType(char type)
{
    return type == '0' || type == '\0' || type == '7';
}

// The member's path inside the folder, "\\" between its parts: "." parts (as in
// "./dir/file") dropped. kTarRefusedName when a part cannot be a name there,
// kTarRefusedOutside when the path leaves the folder, -1 when it stays inside;
// an empty result is the folder itself.
int TreePath(const std::string& name, std::string* path, bool* isFolder)
{
    path->clear();
    *isFolder = !name.empty() && (name[name.size() - 1] == '/' || name[name.size() - 1] == '\\');
    if (name.empty())
        return kTarRefusedName;
    if (name[0] == '/' || name[0] == '\\' ||
        (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))))
        return kTarRefusedOutside;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part == ".")
            continue;
        if (part == "..")
            return kTarRefusedOutside;
        if (!IsSafeEntryName(part))
            return kTarRefusedName;
        *path += (path->empty() ? "" : "\\") + part;
    }
    return -1;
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

// What a tree unpacking does with a member of this type: kMakeMember,
// kNextMember to pass over it silently, else the refusal that leaves it out.
int SpecialMember(char type)
{
    if (type == 'V')
        return kNextMember;  // the archive's volume label: nothing to unpack
    if (type == '1' || type == '2')
        return kTarRefusedLink;
    if (type == '3' || type == '4' || type == '6')
        return kTarRefusedDevice;
    if (type == '5' || type == 'D' || IsRegularType(type))
        return kMakeMember;
    return kTarRefusedType;
}

}  // namespace

int UnpackTarStream(TarStream& in, TarMemberSink& out, std::vector<std::string>* failed,
                    const UnpackLimits& limits, UnpackTotals* totals, TarRefusedList* refused)
{
    TarRefusedList unlisted;
    if (!refused)
        refused = &unlisted;
    UnpackTotals counted;
    if (!totals)
        totals = &counted;
    *totals = UnpackTotals();
    std::vector<unsigned char> buffer(kUnpackChunk);
    bool folderSeen = false;
    return WalkMembers(in, [&](TarWalker& walker, const TarMember& member) {
        if (totals->entries >= limits.maxEntries) {
            totals->entries += 1;
            failed->push_back(member.name);
            return static_cast<int>(kTarNoRoom);
        }
        totals->entries += 1;
        if (member.type == '5') {
            if (folderSeen)
                return static_cast<int>(kTarBadFormat);
            folderSeen = true;
            return kNextMember;
        }
        if (!IsRegularType(member.type)) {
            int special = SpecialMember(member.type);
            refused->Add(member.name, static_cast<TarRefusal>(special == kNextMember ? kTarRefusedType : special));
            return static_cast<int>(kTarBadFormat);
        }
        // A header costs a few bytes of the archive and may announce gigabytes
        // of zeros: its size is weighed before anything is written.
        if (member.size > limits.maxBytes - totals->bytes) {
            totals->bytes += member.size;
            failed->push_back(member.name);
            return static_cast<int>(kTarNoRoom);
        }
        totals->bytes += member.size;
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

int UnpackTarTree(TarStream& in, TarMemberSink& out, std::vector<std::string>* failed, TarRefusedList* refused)
{
    std::vector<unsigned char> buffer(kUnpackChunk);
    return WalkMembers(in, [&](TarWalker& walker, const TarMember& member) {
        int special = SpecialMember(member.type);
        if (special != kMakeMember) {
            if (special != kNextMember)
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
        else if (refusal < 0 && !path.empty() && !out.Fits(path))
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

int ReadTarThemeTitle(TarStream& in, std::string* title)
{
    title->clear();
    std::vector<unsigned char> buffer(kUnpackChunk);
    return WalkMembers(in, [&](TarWalker& walker, const TarMember& member) {
        std::string name = member.name;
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
