// The tar header block of the theme archives and the checks that keep unpacked
// member names inside the target folder. Plain C++, shared by the Windows
// archive code and the native sanitizer runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum TarArchiveResult : int {
    kTarOk = 0,
    kTarNoRoom = 7,  // more bytes or members than the unpacking allows
    kTarCannotCreate = 9,
    kTarCannotOpen = 12,
    kTarBadFormat = 24,
    kTarWriteFailed = 57,
    kTarReadFailed = 58,
    kTarCannotDelete = 61,
};

const size_t kTarBlock = 512;
// Longest name the 100-byte name field holds with its terminating NUL.
const size_t kTarNameMax = 99;
// The size field holds eleven octal digits.
const uint64_t kTarSizeMax = 077777777777ULL;

// The value of an octal header field of at most `digits` characters, or -1.
int64_t parse_octal(int digits, const char* text);

// Sum of the block's bytes taken as signed values, the checksum field included.
int TarSignedSum(const unsigned char* block);
bool TarBlockIsZero(const unsigned char* block);

// Fills a header for a regular file; false when the name cannot be stored or
// the size does not fit the field.
bool MakeTarHeader(unsigned char* block, const std::string& name, uint64_t size, uint64_t mtime);

// Magic ("ustar" and two spaces) and checksum of a header as read.
bool TarHeaderIsValid(unsigned char* block);
// The name field (at most 100 characters, NUL-terminated or not).
std::string TarHeaderName(const unsigned char* block);

// Zero bytes after a member's data: up to the next block, none when the size
// already ends on one.
uint64_t TarPadding(uint64_t size);

// The part of a source path after its last folder separator.
std::string TarBaseName(const std::string& path);

// True when the name can be created as one entry of a folder on Windows
// without leaving it or naming a device: not empty, not "." or "..", no
// separators, drive colons or reserved characters, no trailing dot or space,
// no device name (CON, NUL, COM1, ...) with or without an extension.
bool IsSafeEntryName(const std::string& name);

// Splits an archive member path on "/" and "\" into safe entry names. False
// for absolute paths, drive letters, "..", unsafe entries and empty paths. A
// trailing separator (a folder member) sets *isFolder.
bool SplitMemberPath(const std::string& path, std::vector<std::string>* parts, bool* isFolder);

// The inflated tar stream of a tar.gz archive. Read answers the number of bytes
// read (fewer only at the end) or -1 for damaged data.
class TarStream {
public:
    virtual ~TarStream() = default;
    virtual int Read(unsigned char* data, unsigned size) = 0;
};

// Takes the regular members of an archive being unpacked, one at a time.
class TarMemberSink {
public:
    virtual ~TarMemberSink() = default;
    // A member under its base name, already found safe: kTarOk, or the code
    // that ends the unpacking.
    virtual int Open(const std::string& base) = 0;
    virtual int Write(const unsigned char* data, unsigned size) = 0;
    // After the member's bytes, or after a failure while it was open.
    virtual int Close() = 0;
};

// What one unpacking may write, and what it met. A member is refused (with
// kTarNoRoom) before its first byte is written when its size, or its count,
// would pass the limit; totals then hold the figures that passed it.
struct UnpackLimits {
    uint64_t maxBytes = UINT64_MAX;
    uint32_t maxEntries = UINT32_MAX;
};
struct UnpackTotals {
    uint64_t bytes = 0;
    uint32_t entries = 0;
};

// Unpacks a theme archive's members flat into the sink: regular members under
// their base names, at most one folder member. kTarOk at the archive's end; the
// names refused or not unpacked go to failed.
int UnpackTarStream(TarStream& in, TarMemberSink& out, std::vector<std::string>* failed,
                    const UnpackLimits& limits = UnpackLimits(), UnpackTotals* totals = nullptr);

// The title a theme archive gives itself, read without unpacking it: the name
// of its folder member without ".dat", else the first line of its "title.txt";
// empty when it has neither. kTarOk, or the code of the damage that ended the
// walk first.
int ReadTarThemeTitle(TarStream& in, std::string* title);
