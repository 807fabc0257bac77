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

bool MakeTarHeader(unsigned char* block, const std::string& name, uint64_t size, uint64_t mtime)
{
    if (name.empty() || name.size() > kTarNameMax || name.find('\0') != std::string::npos || size > kTarSizeMax)
        return false;
    std::memset(block, 0, kTarBlock);
    char* text = reinterpret_cast<char*>(block);
    std::memcpy(text, name.data(), name.size());
    std::memcpy(text + 100, "100644 ", 8);
    std::memcpy(text + 108, "   764 ", 8);
    std::memcpy(text + 116, "   144 ", 8);
    char field[16];
    std::snprintf(field, sizeof field, "%11llo ", static_cast<unsigned long long>(size));
    std::memcpy(text + 124, field, 12);
    std::snprintf(field, sizeof field, "%11llo ", static_cast<unsigned long long>(mtime & kTarSizeMax));
    std::memcpy(text + 136, field, 12);
    text[156] = '0';
    std::memcpy(text + 257, "ustar  ", 8);
    std::memset(text + 148, ' ', 8);
    // A name of many bytes above 0x7F makes the signed sum negative: its low 18
    // bits are what fits the six digits and what the reader compares.
    std::snprintf(field, sizeof field, "%6o", static_cast<unsigned>(TarSignedSum(block)) & 0777777u);
    std::memcpy(text + 148, field, 6);
    text[154] = '\0';
    text[155] = ' ';
    return true;
}

bool TarHeaderIsValid(unsigned char* block)
{
    if (block[264] != 0 || std::memcmp(block + 257, "ustar  ", 7) != 0)
        return false;
    int64_t stored = parse_octal(6, reinterpret_cast<const char*>(block + 148));
    if (stored < 0)
        return false;
    unsigned char saved[8];
    std::memcpy(saved, block + 148, 8);
    std::memset(block + 148, ' ', 8);
    int sum = TarSignedSum(block);
    std::memcpy(block + 148, saved, 8);
    // Some writers store the checksum of unsigned bytes; both forms are sums of
    // the same block, so only the signed one is this format's.
    return stored == static_cast<int64_t>(static_cast<unsigned>(sum) & 0777777u) || stored == sum;
}

std::string TarHeaderName(const unsigned char* block)
{
    const char* text = reinterpret_cast<const char*>(block);
    size_t length = 0;
    while (length < 100 && text[length] != '\0')
        ++length;
    return std::string(text, length);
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

}  // namespace

int UnpackTarStream(TarStream& in, TarMemberSink& out, std::vector<std::string>* failed,
                    const UnpackLimits& limits, UnpackTotals* totals)
{
    UnpackTotals counted;
    if (!totals)
        totals = &counted;
    *totals = UnpackTotals();
    std::vector<unsigned char> buffer(kUnpackChunk);
    unsigned char header[kTarBlock];
    bool folderSeen = false;
    bool lastAligned = false;
    for (;;) {
        if (!ReadExactly(in, header, kTarBlock))
            return kTarReadFailed;
        if (TarSignedSum(header) == 0 && TarBlockIsZero(header)) {
            // Older archives of ours follow a member that ends on a block
            // boundary with a whole zero block: look past that one.
            if (!lastAligned)
                return kTarOk;
            int got = in.Read(header, kTarBlock);
            if (got == 0 || (got == static_cast<int>(kTarBlock) && TarBlockIsZero(header)))
                return kTarOk;
            if (got != static_cast<int>(kTarBlock))
                return kTarReadFailed;
        }
        lastAligned = false;
        if (!TarHeaderIsValid(header))
            return kTarBadFormat;
        std::string name = TarHeaderName(header);
        char type = static_cast<char>(header[156]);
        if (totals->entries >= limits.maxEntries) {
            totals->entries += 1;
            failed->push_back(name);
            return kTarNoRoom;
        }
        totals->entries += 1;
        if (type == '5') {
            if (folderSeen)
                return kTarBadFormat;
            folderSeen = true;
            continue;
        }
        if (type != '0' && type != '\0')
            return kTarBadFormat;
        int64_t size = parse_octal(11, reinterpret_cast<const char*>(header + 124));
        if (size < 0)
            return kTarBadFormat;
        // A header costs a few bytes of the archive and may announce gigabytes
        // of zeros: its size is weighed before anything is written.
        if (static_cast<uint64_t>(size) > limits.maxBytes - totals->bytes) {
            totals->bytes += static_cast<uint64_t>(size);
            failed->push_back(name);
            return kTarNoRoom;
        }
        totals->bytes += static_cast<uint64_t>(size);
        std::string base = name.substr(name.find_last_of('/') + 1);
        int result = IsSafeEntryName(base) ? out.Open(base) : kTarBadFormat;
        if (result != kTarOk) {
            failed->push_back(name);
            return result;
        }
        for (uint64_t remaining = static_cast<uint64_t>(size); remaining > 0 && result == kTarOk;) {
            unsigned step = static_cast<unsigned>(remaining < kUnpackChunk ? remaining : kUnpackChunk);
            if (!ReadExactly(in, buffer.data(), step))
                result = kTarReadFailed;
            else if (out.Write(buffer.data(), step) != kTarOk)
                result = kTarWriteFailed;
            remaining -= step;
        }
        if (out.Close() != kTarOk && result == kTarOk)
            result = kTarWriteFailed;
        if (result == kTarOk && !SkipExactly(in, TarPadding(static_cast<uint64_t>(size)), buffer.data()))
            result = kTarReadFailed;
        if (result != kTarOk) {
            failed->push_back(name);
            return result;
        }
        lastAligned = size % kTarBlock == 0;
    }
}

int ReadTarThemeTitle(TarStream& in, std::string* title)
{
    title->clear();
    std::vector<unsigned char> buffer(kUnpackChunk);
    unsigned char header[kTarBlock];
    bool lastAligned = false;
    for (;;) {
        if (!ReadExactly(in, header, kTarBlock))
            return kTarReadFailed;
        if (TarBlockIsZero(header)) {
            // The same look past one zero block as the unpacking.
            if (!lastAligned)
                return kTarOk;
            int got = in.Read(header, kTarBlock);
            if (got == 0 || (got == static_cast<int>(kTarBlock) && TarBlockIsZero(header)))
                return kTarOk;
            if (got != static_cast<int>(kTarBlock))
                return kTarReadFailed;
        }
        lastAligned = false;
        if (!TarHeaderIsValid(header))
            return kTarBadFormat;
        std::string name = TarHeaderName(header);
        if (header[156] == '5') {
            while (!name.empty() && name[name.size() - 1] == '/')
                name.erase(name.size() - 1);
            name = name.substr(name.find_last_of('/') + 1);
            size_t dat = name.rfind(".dat");
            *title = dat == std::string::npos ? name : name.substr(0, dat);
            return kTarOk;
        }
        int64_t size = parse_octal(11, reinterpret_cast<const char*>(header + 124));
        if (size < 0)
            return kTarBadFormat;
        uint64_t left = static_cast<uint64_t>(size) + TarPadding(static_cast<uint64_t>(size));
        if (size > 0 && SameAsciiNoCase(name, "title.txt")) {
            // Only the first line matters: the rest is never held in memory.
            unsigned keep = static_cast<unsigned>(static_cast<uint64_t>(size) < kUnpackChunk ? size : kUnpackChunk);
            if (!ReadExactly(in, buffer.data(), keep))
                return kTarReadFailed;
            std::string text(reinterpret_cast<char*>(buffer.data()), keep);
            text = text.substr(0, text.find('\n'));
            *title = text.substr(0, text.find('\r'));
            return kTarOk;
        }
        if (!SkipExactly(in, left, buffer.data()))
            return kTarReadFailed;
        lastAligned = size % kTarBlock == 0;
    }
}
