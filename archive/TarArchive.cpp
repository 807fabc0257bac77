#include "TarArchive.h"

#include "FileTree.h"
#include "TarFormat.h"
#include "ThemeArchiveLimits.h"
#include "ThemeZip.h"
#include "ThemeZipFormat.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <io.h>
#include <memory>

namespace {

const size_t kCopyChunk = 8192;
// After the last member: one zero block, then these zero bytes (every member
// ends on a block boundary), 5120 zero bytes in all.
const size_t kTrailerZeros = 4608;

struct GzCloser {
    void operator()(gzFile_s* file) const { gzclose(file); }
};
typedef std::unique_ptr<gzFile_s, GzCloser> GzPtr;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<FILE, FileCloser> FilePtr;

// Members' names are UTF-8, the caller's folders are in the ANSI code page:
// the files are made through the wide calls, so that every name an archive
// holds comes out as it is spelled there.
std::wstring WideOf(const std::string& text, UINT codePage)
{
    int chars = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(chars > 0 ? chars : 0), L'\0');
    if (chars > 0)
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], chars);
    return wide;
}

std::string NarrowOf(const std::wstring& wide, UINT codePage)
{
    int bytes = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], bytes, nullptr, nullptr);
    return text;
}

std::wstring WideFolder(const std::string& folder)
{
    return WideOf(folder, CP_ACP);
}

std::wstring WideMember(const std::string& utf8)
{
    return WideOf(utf8, CP_UTF8);
}

bool WriteZeros(gzFile file, uint64_t count)
{
    static const unsigned char zeros[kTarBlock] = {};
    while (count > 0) {
        unsigned step = static_cast<unsigned>(count < kTarBlock ? count : kTarBlock);
        if (gzwrite(file, zeros, step) != static_cast<int>(step))
            return false;
        count -= step;
    }
    return true;
}

// What the writing of one archive has done so far, told to its progress.
struct WriteCount {
    const TarWriteProgress& progress;
    size_t member;
    uint64_t bytes;
    bool Tell() const { return !progress || progress(member, bytes); }
};

int CopyMember(FILE* source, gzFile archive, uint64_t size, unsigned char* buffer, WriteCount& count)
{
    while (size > 0) {
        size_t step = size < kCopyChunk ? static_cast<size_t>(size) : kCopyChunk;
        if (std::fread(buffer, 1, step, source) != step)
            return kTarReadFailed;
        if (gzwrite(archive, buffer, static_cast<unsigned>(step)) != static_cast<int>(step))
            return kTarWriteFailed;
        size -= step;
        count.bytes += step;
        if (!count.Tell())
            return kTarStopped;
    }
    return kTarOk;
}

// A folder when its name ends in "/".
bool IsFolderName(const std::string& name)
{
    return !name.empty() && name[name.size() - 1] == '/';
}

bool WriteBlocks(gzFile archive, const std::vector<unsigned char>& blocks)
{
    return gzwrite(archive, blocks.data(), static_cast<unsigned>(blocks.size())) == static_cast<int>(blocks.size());
}

int WriteMember(gzFile archive, const TarSource& entry, unsigned char* buffer, std::vector<unsigned char>& headers,
                WriteCount& count)
{
    uint64_t now = static_cast<uint64_t>(std::time(nullptr));
    // Stored as UTF-8, as GNU tar reads a name beyond ASCII.
    std::string name = NarrowOf(entry.name, CP_UTF8);
    if (IsFolderName(name)) {
        if (!MakeTarMemberHeaders(name, 0, now, &headers))
            return kTarBadFormat;
        return WriteBlocks(archive, headers) ? kTarOk : kTarWriteFailed;
    }
    FilePtr source(_wfopen(entry.path.c_str(), L"rb"));
    if (!source)
        return kTarCannotOpen;
    if (_fseeki64(source.get(), 0, SEEK_END) != 0)
        return kTarReadFailed;
    int64_t size = _ftelli64(source.get());
    if (size < 0 || _fseeki64(source.get(), 0, SEEK_SET) != 0)
        return kTarReadFailed;
    // Names no header can hold are refused rather than cut, so that no member
    // comes back under another name.
    if (!MakeTarMemberHeaders(name, static_cast<uint64_t>(size), now, &headers))
        return kTarBadFormat;
    if (!WriteBlocks(archive, headers))
        return kTarWriteFailed;
    int result = CopyMember(source.get(), archive, static_cast<uint64_t>(size), buffer, count);
    if (result != kTarOk)
        return result;
    return WriteZeros(archive, TarPadding(static_cast<uint64_t>(size))) ? kTarOk : kTarWriteFailed;
}

int WriteMembers(gzFile archive, const std::vector<TarSource>& sources, size_t* failedAt,
                 const TarWriteProgress& progress)
{
    std::vector<unsigned char> buffer(kCopyChunk);
    std::vector<unsigned char> headers;
    WriteCount count = {progress, 0, 0};
    for (size_t i = 0; i < sources.size(); ++i) {
        count.member = i;
        if (!count.Tell())
            return kTarStopped;
        int result = WriteMember(archive, sources[i], buffer.data(), headers, count);
        // A stop is no failure of the entry it came in.
        if (result == kTarStopped)
            return result;
        if (result != kTarOk) {
            *failedAt = i;
            return result;
        }
    }
    if (!WriteZeros(archive, kTarBlock + kTrailerZeros))
        return kTarWriteFailed;
    return kTarOk;
}

bool IsFolder(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A fresh folder inside the target, on the same volume, so that the finished
// members can be moved in place.
std::string MakeStagingFolder(const std::string& folder)
{
    static volatile LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        // Short: the members' paths below it must fit the system's limit as
        // they will in the target.
        std::snprintf(name, sizeof name, "\\~u%lx-%lx", GetCurrentProcessId() & 0xFFFFul,
                      static_cast<unsigned long>(InterlockedIncrement(&counter)));
        std::string path = folder + name;
        if (CreateDirectoryA(path.c_str(), nullptr))
            return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return std::string();
}

// Calls visit(name, isFolder) for every entry of the folder but "." and "..",
// until one answers a failure; that result, or 0.
template <class Visit>
int ForEachEntry(const std::wstring& folder, Visit visit)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return kTarOk;
    int result = kTarOk;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            result = visit(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (result == kTarOk && FindNextFileW(find, &found));
    FindClose(find);
    return result;
}

// How the staged members are moved into the target folder.
struct MoveRules {
    bool replace;                     // files of the folder with a member's name are replaced
    std::vector<std::string>* moved;  // the files moved in
    TarRefusedList* refused;          // what could not go in without leaving the folder
};

// Moves what the staging folder holds into the target, folders merged, files
// of the same name replaced or kept as the rules say. `stored` is the
// members' path so far ("/" between levels), for naming what is refused.
int MoveStaged(const std::wstring& from, const std::wstring& to, const std::string& stored, const MoveRules& rules)
{
    return ForEachEntry(from, [&](const std::wstring& name, bool isFolder) {
        std::wstring source = from + L"\\" + name;
        std::wstring target = to + L"\\" + name;
        std::string member = stored + NarrowOf(name, CP_UTF8) + (isFolder ? "/" : "");
        DWORD there = GetFileAttributesW(target.c_str());
        // A link or junction already in the folder leads somewhere else: nothing
        // goes through it, and it is not replaced either.
        if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_REPARSE_POINT)) {
            rules.refused->Add(member, kTarRefusedThroughLink);
            return static_cast<int>(kTarOk);
        }
        if (isFolder) {
            if (!CreateDirectoryW(target.c_str(), nullptr) && !IsFolder(target))
                return static_cast<int>(kTarWriteFailed);
            return MoveStaged(source, target, member, rules);
        }
        if (!MoveFileExW(source.c_str(), target.c_str(), rules.replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
            DWORD error = GetLastError();
            // A file the user keeps (there before, or come meanwhile) stays.
            if (!rules.replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
                return static_cast<int>(kTarOk);
            return static_cast<int>(kTarWriteFailed);
        }
        rules.moved->push_back(NarrowOf(target, CP_UTF8));
        return static_cast<int>(kTarOk);
    });
}

class GzTarStream : public TarStream {
public:
    explicit GzTarStream(gzFile file, const std::function<bool()>* keepGoing = nullptr)
        : file_(file), keepGoing_(keepGoing)
    {
    }
    // A stop asked meanwhile reads as a failed read: the unpacking ends there.
    int Read(unsigned char* data, unsigned size) override
    {
        if (keepGoing_ && *keepGoing_ && !(*keepGoing_)()) {
            stopped = true;
            return -1;
        }
        return gzread(file_, data, size);
    }
    bool stopped = false;

private:
    gzFile file_;
    const std::function<bool()>* keepGoing_;
};

// Members become files of the staging folder under their UTF-8 names. The
// paths must fit the system's limit both there and in the final folder they
// are moved to.
class FolderSink : public TarMemberSink {
public:
    // keepFirst: a member whose file an earlier member already made keeps that
    // file, as a file of the folder is kept when the user did not ask to
    // replace it.
    FolderSink(const std::string& folder, size_t finalLength, bool keepFirst = false)
        : folder_(WideFolder(folder)), finalLength_(finalLength), keepFirst_(keepFirst)
    {
    }
    ~FolderSink() override { Close(); }
    bool Fits(const std::string& name, bool isFolder) const override
    {
        return EntryPathFits(folder_.size() > finalLength_ ? folder_.size() : finalLength_, name, isFolder);
    }
    int Open(const std::string& name) override
    {
        if (!Fits(name, false))
            return kTarBadFormat;
        size_t slash = name.find_last_of('\\');
        if (slash != std::string::npos) {
            int made = MakeFolder(name.substr(0, slash));
            if (made != kTarOk)
                return made;
        }
        std::wstring path = folder_ + L"\\" + WideMember(name);
        modified_ = TarTime();
        // Two members of one name, or of names that differ only in case
        // (one file on Windows): the later one would overwrite the earlier
        // unasked.
        if (keepFirst_ && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            discard_ = true;
            return kTarOk;
        }
        out_ = _wfopen(path.c_str(), L"wb");
        return out_ ? kTarOk : kTarCannotOpen;
    }
    void SetModified(const TarTime& time) override { modified_ = time; }
    int Write(const unsigned char* data, unsigned size) override
    {
        if (discard_)
            return kTarOk;
        return std::fwrite(data, 1, size, out_) == size ? kTarOk : kTarWriteFailed;
    }
    int Close() override
    {
        discard_ = false;
        if (!out_)
            return kTarOk;
        // A small file goes out whole when its buffer does: on a full disk
        // only the flush says so, where the close (under Wine) answers 0 and
        // an empty file passed for the entry.
        bool flushed = std::fflush(out_) == 0;
        // The time goes on after the last byte, which would otherwise be the
        // file's time.
        if (flushed && modified_.known)
            StampTime(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out_))));
        int closed = std::fclose(out_);
        out_ = nullptr;
        return flushed && closed == 0 ? kTarOk : kTarWriteFailed;
    }
    int MakeFolder(const std::string& name) override
    {
        if (!Fits(name, true))
            return kTarBadFormat;
        // Every level on the way, each made now or a folder already.
        std::wstring wide = WideMember(name);
        size_t at = 0;
        do {
            at = wide.find(L'\\', at + 1);
            std::wstring path = folder_ + L"\\" + wide.substr(0, at);
            if (!CreateDirectoryW(path.c_str(), nullptr) && !IsFolder(path))
                return kTarCannotOpen;
        } while (at != std::wstring::npos);
        return kTarOk;
    }

private:
    // A time the system cannot hold (before 1601) leaves the file's own.
    void StampTime(HANDLE file) const
    {
        const int64_t kSecondsTo1970 = 11644473600LL;
        if (modified_.seconds < -kSecondsTo1970 || modified_.seconds > INT64_MAX / 10000000 - kSecondsTo1970)
            return;
        uint64_t ticks = static_cast<uint64_t>(modified_.seconds + kSecondsTo1970) * 10000000u + modified_.nanos / 100;
        FILETIME time;
        time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
        time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        SetFileTime(file, nullptr, nullptr, &time);
    }

    std::wstring folder_;
    size_t finalLength_;
    bool keepFirst_;
    bool discard_ = false;  // the open member is one kept out
    FILE* out_ = nullptr;
    TarTime modified_;
};

// Members listed, never written: a tree unpacking's plan.
class PlanSink : public TarMemberSink {
public:
    PlanSink(size_t folderLength, std::vector<TarArchive::PlannedEntry>* entries)
        : folderLength_(folderLength), entries_(entries)
    {
    }
    bool Fits(const std::string& name, bool isFolder) const override
    {
        return EntryPathFits(folderLength_, name, isFolder);
    }
    int Reserve(uint64_t size) override
    {
        declared_ = size;
        return kTarOk;
    }
    int Open(const std::string& name) override
    {
        entries_->push_back({name, declared_, false});
        return kTarOk;
    }
    int Write(const unsigned char*, unsigned) override { return kTarOk; }
    int Close() override { return kTarOk; }
    int MakeFolder(const std::string& name) override
    {
        entries_->push_back({name, 0, true});
        return kTarOk;
    }

private:
    size_t folderLength_;
    std::vector<TarArchive::PlannedEntry>* entries_;
    uint64_t declared_ = 0;
};

// The longest staging folder name MakeStagingFolder makes, with its backslash.
const size_t kStagingNameMax = 16;

// Members read and let go: the walk that weighs an archive before anything
// of it is written.
class DiscardingSink : public TarMemberSink {
public:
    int Open(const std::string&) override { return kTarOk; }
    int Write(const unsigned char*, unsigned) override { return kTarOk; }
    int Close() override { return kTarOk; }
};

std::string LowerCase(std::string name)
{
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// Passes on only the members a theme uses, and no more bytes of them than
// it may write.
class WantedSink : public TarMemberSink {
public:
    WantedSink(TarMemberSink& out, const std::set<std::string>& wanted, uint64_t maxBytes)
        : out_(out), wanted_(wanted), maxBytes_(maxBytes)
    {
    }
    bool Fits(const std::string& name, bool isFolder) const override { return out_.Fits(name, isFolder); }
    int Open(const std::string& name) override
    {
        passing_ = wanted_.count(LowerCase(TarBaseName(name))) != 0;
        if (passing_)
            current = name;
        return passing_ ? out_.Open(name) : kTarOk;
    }
    int Write(const unsigned char* data, unsigned size) override
    {
        if (!passing_)
            return kTarOk;
        written += size;
        if (written > maxBytes_)
            return kTarNoRoom;
        return out_.Write(data, size);
    }
    int Close() override { return passing_ ? out_.Close() : kTarOk; }
    uint64_t written = 0;
    std::string current;  // the last member passed on

private:
    TarMemberSink& out_;
    const std::set<std::string>& wanted_;
    uint64_t maxBytes_;
    bool passing_ = false;
};

}  // namespace

std::string TarArchive::ReserveWorkingName(const std::string& archive)
{
    // Made new here (never opened over a file that is there): a file of the
    // user's that bears one of these names is neither written over nor, after
    // a failure, deleted.
    for (int n = 1; n < 1000 && !archive.empty(); ++n) {
        std::string name = n == 1 ? archive + ".part" : archive + "." + std::to_string(n) + ".part";
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return name;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
            break;
    }
    return std::string();
}

int TarArchive::WriteTgz(const std::string& archive, const std::vector<std::string>& sources)
{
    std::vector<TarSource> entries;
    for (const std::string& path : sources)
        entries.push_back({WideFolder(path), WideFolder(TarBaseName(path))});
    return WriteTgz(archive, entries, nullptr);
}

int TarArchive::WriteTgz(const std::string& archive, const std::vector<TarSource>& sources, size_t* failedAt,
                         const std::string& working)
{
    size_t failed = sources.size();
    if (failedAt)
        *failedAt = failed;
    // Written beside the archive first: a failure leaves no half archive and
    // keeps an archive of the same name that was there before.
    std::string partial = working.empty() ? ReserveWorkingName(archive) : working;
    if (partial.empty())
        return kTarCannotCreate;
    gzFile file = gzopen(partial.c_str(), "wb");
    if (!file) {
        DeleteFileA(partial.c_str());
        return kTarCannotCreate;
    }
    int result = WriteMembers(file, sources, &failed, writeProgress);
    if (gzclose(file) != Z_OK && result == kTarOk)
        result = kTarWriteFailed;
    if (result == kTarOk && !MoveFileExA(partial.c_str(), archive.c_str(), MOVEFILE_REPLACE_EXISTING))
        result = kTarCannotCreate;
    if (result != kTarOk)
        DeleteFileA(partial.c_str());
    if (failedAt)
        *failedAt = failed;
    return result;
}

uint64_t TarArchive::FreeBytes(const std::string& folder)
{
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr))
        return 0;
    return available.QuadPart;
}

namespace {

// What a theme archive may hold, for its unpacking and for every walk that
// reads it.
UnpackLimits ThemeArchiveLimits()
{
    UnpackLimits limits;
    limits.maxBytes = theme_limits::kMaxArchiveBytes;
    limits.maxEntries = theme_limits::kMaxArchiveEntries;
    return limits;
}

// The first member at which the count passes maxEntries or the bytes the
// members declare pass maxBytes; empty when none does.
std::string MemberPassing(const std::vector<ThemeZipEntry*>& entries, uint64_t maxEntries, uint64_t maxBytes)
{
    uint64_t count = 0, bytes = 0;
    for (const ThemeZipEntry* entry : entries) {
        bytes += entry->fields.m_uUncomprSize;
        if (++count > maxEntries || bytes > maxBytes)
            return entry->name;
    }
    return std::string();
}

// A ZIP archive by its first bytes (a local header), as the unpacking tells
// the two kinds apart; false also when the file cannot be read.
bool IsZipFile(const std::string& archive)
{
    FilePtr file(std::fopen(archive.c_str(), "rb"));
    unsigned char magic[4] = {};
    return file && std::fread(magic, 1, sizeof magic, file.get()) == sizeof magic &&
           std::memcmp(magic, "PK\3\4", 4) == 0;
}

}  // namespace

int TarArchive::ExtractThemeData(const std::string& archive, const std::string& folder)
{
    // The archive is walked bounded by what a theme may hold; of it, only
    // the markup and the files the markup names are written, at most what a
    // player window needs, and never filling the disk.
    UnpackLimits limits = ThemeArchiveLimits();
    uint64_t free = FreeBytes(folder);
    uint64_t usable = free > theme_limits::kFreeSpaceReserve ? free - theme_limits::kFreeSpaceReserve : 0;
    bool shortOfSpace = usable < theme_limits::kMaxThemeFolderBytes;
    wantedBytes = shortOfSpace ? usable : theme_limits::kMaxThemeFolderBytes;
    onlyWanted = true;
    wanted = {"stfile.txt"};
    themeTop.clear();
    takeFolders = false;
    misplacedMarkup.clear();
    int result = ExtractArchive(archive, folder, limits);
    const std::string markup = folder + "\\stfile.txt";
    // No markup at the top, and nothing refused by name: the theme may have
    // been packed with the folder it lies in (tar czf theme.tgz themes), and
    // is taken from there; a markup lying anywhere else is said to be there.
    if ((result == kTarOk || result == kTarBadFormat) && refused.listed.empty() &&
        GetFileAttributesA(markup.c_str()) == INVALID_FILE_ATTRIBUTES) {
        UnpackTotals before = totals;
        std::vector<std::string> failedBefore = failed;
        UnlinkExtracted();
        std::string where;
        MarkupPlace place = LocateMarkup(archive, folder, limits, &where);
        if (place == kMarkupInTop) {
            themeTop = where;
            takeFolders = true;
            result = ExtractArchive(archive, folder, limits);
        } else {
            if (place == kMarkupElsewhere) {
                misplacedMarkup = where;
                result = kTarBadFormat;
            }
            totals = before;
            failed = failedBefore;
            allowed = limits;
        }
    }
    uint64_t markupBytes = 0;
    if (result == kTarOk) {
        std::vector<std::string> markupFirst = extracted;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(markup.c_str(), GetFileExInfoStandard, &data))
            markupBytes = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        wanted = NamedFiles(markup);
        wanted.erase("stfile.txt");
        wantedBytes -= std::min(wantedBytes, markupBytes);
        result = ExtractArchive(archive, folder, limits);
        extracted.insert(extracted.begin(), markupFirst.begin(), markupFirst.end());
    }
    onlyWanted = false;
    wanted.clear();
    themeTop.clear();
    takeFolders = false;
    bool byWhatItWrites = result == kTarNoRoom && allowed.maxBytes == wantedBytes;
    byFreeSpace = byWhatItWrites && shortOfSpace;
    if (byWhatItWrites) {
        // Said of the whole folder, the markup included.
        totals.bytes += markupBytes;
        allowed.maxBytes += markupBytes;
    }
    return result;
}

std::set<std::string> TarArchive::NamedFiles(const std::string& markup)
{
    // Every File="..." value of the markup (bitmaps and fonts), by its base
    // name as the flat folder holds it; the reader itself refuses the names
    // that are no theme file's.
    std::set<std::string> names;
    FilePtr file(std::fopen(markup.c_str(), "rb"));
    if (!file)
        return names;
    std::string text;
    char buffer[65536];
    size_t got;
    while (text.size() <= theme_limits::kMaxMarkupBytes && (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, got);
    const std::string key = "File=\"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        at += key.size();
        size_t end = text.find('"', at);
        if (end == std::string::npos)
            break;
        names.insert(LowerCase(TarBaseName(text.substr(at, end - at))));
    }
    return names;
}

TarArchive::MarkupPlace TarArchive::LocateMarkup(const std::string& archive, const std::string& folder,
                                                 const UnpackLimits& limits, std::string* where)
{
    // Every member by its path ("/" between levels, none at the end), and
    // whether it is a folder.
    std::vector<std::pair<std::string, bool>> members;
    auto add = [&](std::string path, bool isFolder) {
        std::replace(path.begin(), path.end(), '\\', '/');
        while (!path.empty() && path[path.size() - 1] == '/') {
            path.erase(path.size() - 1);
            isFolder = true;
        }
        if (!path.empty())
            members.push_back({path, isFolder});
    };
    if (IsZipFile(archive)) {
        std::unique_ptr<ThemeZip, void (*)(ThemeZip*)> zip(zip_new(), zip_close);
        if (!zip || !zip_open(archive.c_str(), zip.get()))
            return kMarkupNowhere;
        for (const ThemeZipEntry* entry : zip->entries)
            add(entry->name, false);
    } else {
        std::vector<PlannedEntry> planned;
        int walked = PlanTree(archive, folder, limits.maxBytes, &planned);
        if (walked != kTarOk)
            return kMarkupNowhere;
        for (const PlannedEntry& entry : planned)
            add(entry.path, entry.folder);
    }
    // The markup nearest the top decides.
    bool found = false;
    for (const auto& member : members) {
        if (member.second || LowerCase(TarBaseName(member.first)) != "stfile.txt")
            continue;
        std::string in = member.first.substr(0, member.first.size() - TarBaseName(member.first).size());
        if (!found || std::count(in.begin(), in.end(), '/') < std::count(where->begin(), where->end(), '/'))
            *where = in;
        found = true;
    }
    if (!found)
        return kMarkupNowhere;
    // Everything lies in that folder, or is a folder on the way to it.
    for (const auto& member : members) {
        std::string path = member.first + (member.second ? "/" : "");
        bool inside = path.size() > where->size() && path.compare(0, where->size(), *where) == 0;
        bool onTheWay = member.second && where->compare(0, path.size(), path) == 0;
        if (!inside && !onTheWay)
            return kMarkupElsewhere;
    }
    return kMarkupInTop;
}

int TarArchive::ExtractArchive(const std::string& archive, const std::string& folder, const UnpackLimits& limits)
{
    return ExtractArchive(archive, folder, kTarFlat, limits);
}

int TarArchive::ExtractArchive(const std::string& archive, const std::string& folder, TarLayout layout,
                               const UnpackLimits& limits)
{
    if (!FilePtr(std::fopen(archive.c_str(), "rb")))
        return kTarCannotOpen;
    if (IsZipFile(archive))
        return ExtractZip(archive, folder, limits);
    return ExtractTgz(archive, folder, limits, layout);
}

bool TarArchive::IsThemeArchive(const std::string& path)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    unsigned char magic[4] = {};
    if (std::fread(magic, 1, sizeof magic, file.get()) != sizeof magic)
        return false;
    if (std::memcmp(magic, "PK\3\4", 4) == 0) {
        ZipEndRecord end;
        return ReadZipEndRecord(file.get(), ZipFileSize(file.get()), &end);
    }
    file.reset();
    if (magic[0] != 0x1F || magic[1] != 0x8B)
        return false;
    GzPtr gz(gzopen(path.c_str(), "rb"));
    unsigned char header[kTarBlock];
    return gz && gzread(gz.get(), header, kTarBlock) == static_cast<int>(kTarBlock) && TarHeaderIsValid(header);
}

int TarArchive::ExtractZip(const std::string& archive, const std::string& folder, const UnpackLimits& limits)
{
    ForgetLastRun(limits);
    std::unique_ptr<ThemeZip, void (*)(ThemeZip*)> zip(zip_new(), zip_close);
    if (!zip || !zip_open(archive.c_str(), zip.get()))
        return kTarCannotOpen;
    // The directory says what every member unpacks to, and no member is
    // written past what it says: the sum is weighed before anything is
    // written. Members that share one compressed stream count each time.
    const ZipDeclaredTotals& declared = zip->declared;
    totals.entries = static_cast<uint32_t>(declared.entries);
    totals.bytes = declared.bytes;
    if (declared.entries > limits.maxEntries || declared.bytes > limits.maxBytes) {
        limitMember = MemberPassing(zip->entries, limits.maxEntries, limits.maxBytes);
        return kTarNoRoom;
    }
    if (!themeTop.empty()) {
        // A theme packed with the folders it lies in: its members are taken
        // from its folder, by their names there; the folders on the way go.
        std::vector<ThemeZipEntry*> inside;
        for (ThemeZipEntry* entry : zip->entries) {
            std::string name = entry->name;
            std::replace(name.begin(), name.end(), '\\', '/');
            if (name.size() > themeTop.size() && name.compare(0, themeTop.size(), themeTop) == 0) {
                entry->name = name.substr(themeTop.size());
                inside.push_back(entry);
            } else {
                delete entry;
            }
        }
        zip->entries = inside;
    }
    if (onlyWanted) {
        // What a theme does not use is never written; what it uses is
        // weighed as written.
        std::vector<ThemeZipEntry*> kept;
        std::vector<const ZipHeaderFields*> keptFields;
        for (ThemeZipEntry* entry : zip->entries) {
            // A name no file may have still refuses the archive, used or not.
            if (wanted.count(LowerCase(TarBaseName(entry->name))) || MemberNameRefusal(entry->name) >= 0) {
                kept.push_back(entry);
                keptFields.push_back(&entry->fields);
            } else {
                delete entry;
            }
        }
        zip->entries = kept;
        uint64_t used = DeclaredTotals(keptFields).bytes;
        if (used > wantedBytes) {
            totals.bytes = used;
            allowed.maxBytes = wantedBytes;
            limitMember = MemberPassing(zip->entries, UINT32_MAX, wantedBytes);
            return kTarNoRoom;
        }
        // A member that declares more than any honest data of its packed
        // size gives is a bound passed, said of that member, not damage.
        for (const ThemeZipEntry* entry : zip->entries) {
            if (ZipRatioAbsurd(entry->fields)) {
                limitMember = entry->name;
                byRatio = true;
                packedBytes = entry->fields.m_uComprSize;
                totals.bytes = entry->fields.m_uUncomprSize;
                return kTarNoRoom;
            }
        }
    }
    std::string staging = MakeStagingFolder(folder);
    if (staging.empty())
        return kTarCannotOpen;
    int unpacked = zip_extract_all(staging.c_str(), zip.get(), 3);
    int result = kTarOk;
    if (unpacked == 0)
        result = kTarBadFormat;
    else if (unpacked < 0)
        result = zip->firstFailure ? zip->firstFailure : kTarBadFormat;
    failed = zip->failed;
    for (const std::string& name : failed) {
        int why = MemberNameRefusal(name);
        if (why >= 0)
            refused.Add(name, static_cast<TarRefusal>(why));
    }
    if (result == kTarOk)
        result = MoveStaged(WideFolder(staging), WideFolder(folder), "", {replaceExisting, &extracted, &refused});
    RemoveTree(staging);
    RemoveDirectoryA(staging.c_str());
    return result;
}

int TarArchive::ExtractTgz(const std::string& archive, const std::string& folder, const UnpackLimits& limits,
                           TarLayout layout)
{
    ForgetLastRun(limits);
    if (archive.empty())
        return kTarCannotOpen;
    GzPtr file(gzopen(archive.c_str(), "rb"));
    if (!file)
        return kTarCannotOpen;
    // A tree unpacking is weighed by the walk member by member, and its
    // members come out one by one as a plan (PlanTree) showed them.
    if (layout == kTarFlat &&
        (limits.maxBytes != UnpackLimits().maxBytes || limits.maxEntries != UnpackLimits().maxEntries)) {
        // Only the headers say what a tar.gz holds: they are all read first,
        // so that an archive past the limits writes not one file (thousands of
        // small ones take as long as one large one).
        GzTarStream in(file.get());
        DiscardingSink nowhere;
        std::vector<std::string> over;
        if (UnpackTarStream(in, nowhere, &over, limits, &totals, nullptr, takeFolders) == kTarNoRoom) {
            failed = over;
            if (!over.empty())
                limitMember = over.front();
            return kTarNoRoom;
        }
        file.reset(gzopen(archive.c_str(), "rb"));
        if (!file)
            return kTarCannotOpen;
    }
    std::string staging = MakeStagingFolder(folder);
    if (staging.empty())
        return kTarCannotOpen;
    int result;
    {
        GzTarStream in(file.get(), &keepGoing_);
        // Theme archives are flat: a later member of one base name replaces the earlier.
        FolderSink out(staging, folder.size(), layout == kTarTree && !replaceExisting);
        WantedSink used(out, wanted, wantedBytes);
        if (layout == kTarTree)
            result = UnpackTarTree(in, out, &failed, &refused, limits, &totals);
        else if (!onlyWanted)
            result = UnpackTarStream(in, out, &failed, limits, &totals, &refused, takeFolders);
        else
            result = UnpackTarStream(in, used, &failed, limits, &totals, &refused, takeFolders);
        if (used.written > wantedBytes) {
            // Only the headers would say, and a walk of them all is as long
            // as the unpacking: the bytes a theme uses are weighed as written.
            totals.bytes = used.written;
            allowed.maxBytes = wantedBytes;
            limitMember = used.current;
            result = kTarNoRoom;
        }
        if (in.stopped)
            result = kTarStopped;
    }
    if (result == kTarOk)
        result = MoveStaged(WideFolder(staging), WideFolder(folder), "", {replaceExisting, &extracted, &refused});
    RemoveTree(staging);
    RemoveDirectoryA(staging.c_str());
    return result;
}

void TarArchive::ForgetLastRun(const UnpackLimits& limits)
{
    extracted.clear();
    failed.clear();
    totals = UnpackTotals();
    allowed = limits;
    refused = TarRefusedList();
    limitMember.clear();
    byRatio = false;
    packedBytes = 0;
}

int TarArchive::PlanTree(const std::string& archive, const std::string& folder, uint64_t maxBytes,
                         std::vector<PlannedEntry>* entries)
{
    entries->clear();
    ForgetLastRun(UnpackLimits());
    if (archive.empty())
        return kTarCannotOpen;
    GzPtr file(gzopen(archive.c_str(), "rb"));
    if (!file)
        return kTarCannotOpen;
    GzTarStream in(file.get());
    PlanSink plan(folder.size() + kStagingNameMax, entries);
    UnpackLimits limits;
    limits.maxBytes = maxBytes;
    return UnpackTarTree(in, plan, &failed, &refused, limits, &totals);
}

int TarArchive::ReadThemeTitle(const std::string& archive, std::string* title)
{
    title->clear();
    if (archive.empty())
        return kTarCannotOpen;
    GzPtr file(gzopen(archive.c_str(), "rb"));
    if (!file)
        return kTarCannotOpen;
    // Read for every theme in the store at each start: bounded as an
    // unpacking of the theme would be.
    GzTarStream in(file.get());
    return ReadTarThemeTitle(in, title, ThemeArchiveLimits());
}

int TarArchive::UnlinkExtracted()
{
    for (const std::string& path : extracted) {
        if (!DeleteFileW(WideMember(path).c_str()))
            return kTarCannotDelete;
    }
    return kTarOk;
}

int TarArchive::RemoveTree(const std::string& folder)
{
    return KovaEmptyFolder(WideFolder(folder)) ? kTarOk : kTarCannotDelete;
}

std::string TarNameForDisplay(const std::string& utf8)
{
    return NarrowOf(WideMember(utf8), CP_ACP);
}
