#include "NameRules.h"

#include "NameEncoding.h"

#include <cstring>

namespace {

// Whether the path ends with the suffix (ASCII, in any case) and has a name
// before it.
bool EndsWithNoCase(const char* path, size_t length, const char* suffix)
{
    size_t n = std::strlen(suffix);
    if (length <= n)
        return false;
    const char* tail = path + length - n;
    for (size_t i = 0; i < n; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    // "C:\music\.zip" has no name before its ending.
    char before = tail[-1];
    return before != '\\' && before != '/' && before != ':';
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Every ending of every kind of archive, a kind's first ending first.
static const struct {
    const char* ending;
    ArchiveKind kind;
} kArchiveEndings[] = {
    {".zip", kArchiveZip},
    {".tgz", kArchiveTarGz},
    {".tar.gz", kArchiveTarGz},
};

ArchiveKind ArchiveKindOf(const char* path)
{
    if (!path)
        return kArchiveNone;
    size_t length = std::strlen(path);
    for (const auto& e : kArchiveEndings) {
        if (EndsWithNoCase(path, length, e.ending))
            return e.kind;
    }
    return kArchiveNone;
}

std::string ArchivePatternOf(ArchiveKind kind)
{
    std::string pattern;
    for (const auto& e : kArchiveEndings) {
        if (e.kind == kind)
            pattern += (pattern.empty() ? "*" : ";*") + std::string(e.ending);
    }
    return pattern;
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

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || NameUnits(name) > 255 || name == "." || name == "..")
        return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr)
            return false;
    }
    // Windows drops trailing dots and spaces: "..." or ".. " would climb, and
    // "name." would be another entry's "name".
    char last = name[name.size() - 1];
    if (last == '.' || last == ' ')
        return false;
    return !IsDeviceName(name);
}

EntryLevel EntryLevelOf(const std::string& level)
{
    if (level.empty() || level == ".")
        return kEntryLevelSkip;
    // Trailing blanks go, as Windows drops them: ".. " climbs as ".." does.
    size_t end = level.find_last_not_of(' ');
    if (end != std::string::npos && end >= 1 && level.find_first_not_of('.') > end)
        return kEntryLevelOutside;
    return IsSafeEntryName(level) ? kEntryLevelName : kEntryLevelUnusable;
}

EntryLevel EntryPathOf(const std::string& name, std::string* path, bool* isFolder)
{
    path->clear();
    *isFolder = !name.empty() && (name[name.size() - 1] == '/' || name[name.size() - 1] == '\\');
    if (name.empty())
        return kEntryLevelUnusable;
    bool drive = name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (name[0] == '/' || name[0] == '\\' || drive)
        return kEntryLevelOutside;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        std::string level = name.substr(start, end - start);
        start = end + 1;
        EntryLevel verdict = EntryLevelOf(level);
        if (verdict == kEntryLevelSkip)
            continue;
        if (verdict != kEntryLevelName)
            return verdict;
        if (!path->empty())
            *path += '\\';
        *path += level;
    }
    return kEntryLevelName;
}

namespace {

// The characters a name takes in a path of the system: a wide name is one
// already, a stored one is counted as its encoding spells it.
size_t PathUnits(const std::string& name) { return NameUnits(name); }
size_t PathUnits(const std::wstring& name) { return name.size(); }

template <class Text>
bool PathFits(size_t folderLength, const Text& below, bool isFolder, size_t besideLength)
{
    // A UTF-8 name takes a character of the path for each of its letters.
    size_t length = folderLength + 1 + PathUnits(below);
    if (isFolder)
        return length < kFolderPathLimit;
    size_t slash = below.find_last_of('\\');
    size_t parent = slash == Text::npos ? folderLength : folderLength + 1 + PathUnits(below.substr(0, slash));
    // The folder itself is there already; a level below it is made.
    if (slash != Text::npos && parent >= kFolderPathLimit)
        return false;
    return length < kPathLimit && parent + besideLength < kPathLimit;
}

}  // namespace

bool EntryPathFits(size_t folderLength, const std::string& below, bool isFolder, size_t besideLength)
{
    return PathFits(folderLength, below, isFolder, besideLength);
}

bool EntryPathFits(size_t folderLength, const std::wstring& below, bool isFolder, size_t besideLength)
{
    return PathFits(folderLength, below, isFolder, besideLength);
}

EntryKind EntryKindOfUnixMode(uint32_t mode)
{
    switch (mode & 0170000) {
    case 0120000:  // a symbolic link
        return kEntryKindLink;
    case 0040000:
        return kEntryKindFolder;
    case 0020000:  // character and block devices, pipes and sockets
    case 0060000:
    case 0010000:
    case 0140000:
        return kEntryKindDevice;
    default:  // a regular file, or no type recorded at all
        return kEntryKindFile;
    }
}

bool IsUsablePath(const std::string& path, std::string* bad)
{
    bad->clear();
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        start = 2;
    } else if (path.compare(0, 2, "\\\\") == 0) {
        // The server and the share are the network's names, not ours.
        size_t server = path.find_first_of("\\/", 2);
        size_t share = server == std::string::npos ? server : path.find_first_of("\\/", server + 1);
        start = share == std::string::npos ? path.size() : share;
    }
    while (start < path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        std::string level = path.substr(start, end - start);
        start = end + 1;
        if (level.empty() || level == "." || level == "..")
            continue;
        if (!IsSafeEntryName(level)) {
            *bad = level;
            return false;
        }
    }
    return true;
}
