// The tar header block of the theme archives and the checks that keep unpacked
// member names inside the target folder. Plain C++, shared by the Windows
// archive code and the native sanitizer runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "NameRules.h"

enum TarArchiveResult : int {
    kTarOk = 0,
    kTarStopped = 4,  // the writer's progress (or the unpacker's stop) asked it to stop
    kTarNoRoom = 7,  // more bytes or members than the unpacking allows
    kTarCannotCreate = 9,
    kTarCannotOpen = 12,
    kTarBadFormat = 24,
    kTarWriteFailed = 57,
    kTarReadFailed = 58,
    kTarCannotDelete = 61,
};

// Told by the tar.gz writer before each member (its position in the list)
// and after each chunk of a member's data (the bytes of data written so far,
// all members counted); false stops the writing.
using TarWriteProgress = std::function<bool(size_t member, uint64_t bytes)>;

const size_t kTarBlock = 512;
// Longest name the 100-byte name field holds with its terminating NUL.
const size_t kTarNameMax = 99;
// The size field holds eleven octal digits.
const uint64_t kTarSizeMax = 077777777777ULL;
// Longest member name written or read through a long-name or extended header;
// longer ones are taken for damage (no folder of any system holds them).
const size_t kTarLongNameMax = 32768;

// The value of an octal header field of at most `digits` characters, or -1.
int64_t parse_octal(int digits, const char* text);

// Sum of the block's bytes taken as signed values, the checksum field included.
int TarSignedSum(const unsigned char* block);
bool TarBlockIsZero(const unsigned char* block);

// Fills a header for a regular file; false when the name cannot be stored or
// the size does not fit the field.
bool MakeTarHeader(unsigned char* block, const std::string& name, uint64_t size, uint64_t mtime);

// The header blocks of one member as we write it: a folder when the name ends
// in "/", else a regular file of that size. The name is UTF-8. An ASCII name
// past the 100-byte field goes first into a GNU long-name member
// ("././@LongLink", type "L"), which GNU tar and our reader take as the next
// member's name. A name beyond ASCII, and a size past the eleven octal
// digits (8 GiB), go into a pax extended header before the member ("path"
// and "size" records, as GNU tar reads them); the header's own size field
// then holds GNU's base-256 form. False when the name is empty, holds a NUL
// or is longer than kTarLongNameMax.
bool MakeTarMemberHeaders(const std::string& name, uint64_t size, uint64_t mtime, std::vector<unsigned char>* blocks);

// Magic and checksum of a header as read: GNU's magic ("ustar" and two
// spaces, as we write it), POSIX's ("ustar" NUL and the version "00", or two
// NULs as some writers leave it), or none at all (the old V7 header, and the
// volume label GNU tar writes); the checksum as a sum of signed bytes (ours)
// or of unsigned ones (POSIX, GNU tar).
bool TarHeaderIsValid(unsigned char* block);
// The name field (at most 100 characters, NUL-terminated or not).
std::string TarHeaderName(const unsigned char* block);
// A numeric field of `length` bytes: octal, or GNU's base-256 form for values
// past what the digits hold; -1 when it is neither.
int64_t TarNumber(const unsigned char* field, int length);
// The size field, read as TarNumber reads it.
int64_t TarHeaderSize(const unsigned char* block);

// Zero bytes after a member's data: up to the next block, none when the size
// already ends on one.
uint64_t TarPadding(uint64_t size);

// The part of a source path after its last folder separator.
std::string TarBaseName(const std::string& path);

// The levels of an archive member path by the one entry-name rule
// (EntryPathOf): false for a name it refuses and for one that names only the
// folder itself. A trailing separator (a folder member) sets *isFolder.
bool SplitMemberPath(const std::string& path, std::vector<std::string>* parts, bool* isFolder);

// A member's modification time: seconds since 1970 (before it when
// negative) and the nanoseconds a pax "mtime" record adds.
struct TarTime {
    bool known = false;
    int64_t seconds = 0;
    uint32_t nanos = 0;
};

// The inflated tar stream of a tar.gz archive. Read answers the number of bytes
// read (fewer only at the end) or -1 for damaged data.
class TarStream {
public:
    virtual ~TarStream() = default;
    virtual int Read(unsigned char* data, unsigned size) = 0;
};

// Takes the members of an archive being unpacked, one at a time.
class TarMemberSink {
public:
    virtual ~TarMemberSink() = default;
    // A member under its name in the folder, already found safe: its base name
    // when unpacked flat, else its path with "\" between the folders (the
    // sink makes the folders on the way). kTarOk, or the code that ends the
    // unpacking.
    virtual int Open(const std::string& name) = 0;
    virtual int Write(const unsigned char* data, unsigned size) = 0;
    // The time the member's header gives it, after Open and before its
    // bytes; the file is to keep it once it is closed.
    virtual void SetModified(const TarTime&) {}
    // After the member's bytes, or after a failure while it was open.
    virtual int Close() = 0;
    // A folder member of a tree unpacking ("\" between the folders).
    virtual int MakeFolder(const std::string&) { return kTarOk; }
    // Before a file member of a tree unpacking is opened: the bytes it
    // unpacks to (already counted against the limits by the walk). An answer
    // other than kTarOk ends the unpacking before the member is written.
    virtual int Reserve(uint64_t) { return kTarOk; }
    // Whether a file or folder member of this name can be created at all (a
    // path the system can take, EntryPathFits); one that cannot is left out
    // of a tree unpacking by name.
    virtual bool Fits(const std::string&, bool /*isFolder*/) const { return true; }
};

// What one walk of an archive may meet, and what it met. Every header counts
// as an entry (long names, extended headers, folders and volume labels too),
// and every byte a header declares counts, whether it is unpacked, skipped
// or read as a long name; a sparse member counts the bytes it unpacks to when
// they are more. The walk ends with kTarNoRoom at the header that passes a
// limit, before its data is read or anything of it written; totals then hold
// the figures that passed it.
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
// Each member refused for what it is (a link, a device, a name that cannot
// be a file's) also goes to refused, with the reason. With anyFolders, every
// folder member is passed over (a theme packed with the folders it lies in).
struct TarRefusedList;
int UnpackTarStream(TarStream& in, TarMemberSink& out, std::vector<std::string>* failed, const UnpackLimits& limits,
                    UnpackTotals* totals = nullptr, TarRefusedList* refused = nullptr, bool anyFolders = false);

// Why a member was left out of a tree unpacking.
enum TarRefusal {
    kTarRefusedLink,       // a hard or symbolic link
    kTarRefusedDevice,     // a character or block device, a FIFO
    kTarRefusedOutside,    // a name that leaves the folder: absolute, "..", a drive
    kTarRefusedName,       // a name that names a device or cannot be a file name
    kTarRefusedTooLong,    // a name past the system's path limit in the folder
    kTarRefusedType,       // a kind of member we do not unpack (multi-volume, a sparse map that does not fit, ...)
    kTarRefusedThroughLink,  // a path through a link or junction already in the folder
    // Entries only a ZIP archive holds, named in the same list:
    kTarRefusedEncrypted,    // encrypted (traditional or AES)
    kTarRefusedZip64,        // Zip64 sizes or offsets
    kTarRefusedMethod,       // a compression method other than stored and deflated
};

struct TarRefusedMember {
    std::string name;  // as stored in the archive
    TarRefusal why;
};

// The members a tree unpacking left out: the first ones by name, all counted.
struct TarRefusedList {
    static const size_t kListed = 1000;
    std::vector<TarRefusedMember> listed;
    size_t total = 0;
    void Add(const std::string& name, TarRefusal why);
};

// Why a member's name cannot be unpacked under a folder (kTarRefusedOutside,
// kTarRefusedName); -1 when it can.
int MemberNameRefusal(const std::string& name);

// What a refused member is, in words ("a link", "a name outside the
// folder" ...), for the messages that name it.
const char* TarRefusalText(TarRefusal why);

// Unpacks an archive as GNU tar and our writer make them: members under
// their paths with their folders, GNU long names, POSIX headers with their
// prefix and extended "path", V7 headers, and sparse members (old GNU and
// POSIX 0.0, 0.1 and 1.0) with their holes filled with zeros. A member is left out by name (into refused)
// when it is a link, a device or another kind of special member, or when its
// name would leave the folder (absolute, "..", a drive) or cannot be a file
// name there; the others still come out. kTarOk at the archive's end; a
// damaged archive or a member that cannot be written gives its code, and its
// name goes to failed.
int UnpackTarTree(TarStream& in, TarMemberSink& out, std::vector<std::string>* failed, TarRefusedList* refused,
                  const UnpackLimits& limits, UnpackTotals* totals = nullptr);

// The title a theme archive gives itself, read without unpacking it: the name
// of its folder member without ".dat", else the first line of its "title.txt";
// empty when it has neither. kTarOk, kTarNoRoom when the headers before it
// pass the limits, or the code of the damage that ended the walk first.
int ReadTarThemeTitle(TarStream& in, std::string* title, const UnpackLimits& limits);
