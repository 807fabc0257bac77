// Playlist: the M3U and PLS formats.
#include "PlayListFormats.h"

#include <cstdio>
#include <new>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>

#include "CodePages.h"
#endif

#include "EngineResult.h"
#include "MediaUrl.h"
#include "PlayListText.h"

namespace {

struct FormatRow {
    const char* extension;
    const char* description;
};

// "m3u8" is the M3U other players write in UTF-8, which the reader takes as such.
const FormatRow kM3uFormats[] = {
    {"m3u", "M3U Playlist Format"}, {"gqmpeg", "M3U Playlist Format"}, {"m3u8", "M3U Playlist Format"}};
const FormatRow kPlsFormats[] = {{"pls", "PLS Playlist Format"}};

template <size_t N>
int FillInfo(const FormatRow (&rows)[N], PlayListFormatInfo* info, int32_t index)
{
    if (!info)
        return kResultBadArgument;
    if (index < 0 || static_cast<size_t>(index) >= N)
        return kResultPastTheEnd;
    info->extension = rows[index].extension;
    info->description = rows[index].description;
    return kResultOk;
}

int ReadWholeFile(const std::string& path, std::string* text)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return kResultCannotOpen;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text->append(chunk, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? kResultCannotOpen : kResultOk;
}

// The playlist's path from its "file://" URL; the PathFromUrl code otherwise.
int PlayListPath(const char* url, std::string* path)
{
    uint32_t length = 0;
    char probe[1];
    int result = PathFromUrl(url, probe, &length);
    if (result == kResultBadArgument)
        return result;
    std::string buffer(length, '\0');
    result = PathFromUrl(url, &buffer[0], &length);
    if (result != kResultOk)
        return result;
    buffer.resize(length - 1);
    *path = buffer;
    return kResultOk;
}

// A name that is a folder: another player's list may name one (or end a name
// with a backslash), and a folder is nothing to play.
bool IsFolder(const std::string& url)
{
    if (!IsFileUrl(url.c_str()))
        return false;
    std::string path = LocationPath(url);
    if (!path.empty() && path.back() == '\\')
        return true;
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == S_IFDIR;
}

#ifdef _WIN32
bool IsWideBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v';
}

// The ANSI path that reaches the file of an entry whose name the ANSI code
// page cannot hold: the entry read as its writer meant it (blanks around it
// are layout, "/" a separator, a relative name below the list's folder), made
// whole and then short. A URL is no file to reach.
bool ReachWideEntry(const std::string& utf8, const std::string& folder, std::string* ansi)
{
    std::wstring entry;
    if (!WideFromCodePage(utf8, CP_UTF8, &entry))
        return false;
    size_t first = 0, last = entry.size();
    while (first < last && IsWideBlank(entry[first]))
        ++first;
    while (last > first && IsWideBlank(entry[last - 1]))
        --last;
    entry = entry.substr(first, last - first);
    if (entry.empty() || entry.find(L"://") != std::wstring::npos)
        return false;
    for (wchar_t& c : entry)
        if (c == L'/')
            c = L'\\';
    const bool absolute = (entry.size() >= 3 && entry[1] == L':' && entry[2] == L'\\') || entry[0] == L'\\';
    const std::wstring path = absolute ? entry : WideFromAnsi(folder.c_str()) + entry;
    WCHAR full[2 * MAX_PATH] = L"";
    const DWORD length = ::GetFullPathNameW(path.c_str(), ARRAYSIZE(full), full, nullptr);
    return length != 0 && length < ARRAYSIZE(full) && ReachableAnsiForm(full, ansi);
}
#endif

// Builds the items of parsed entries; the items are appended only when all of
// them could be made, so a failed read leaves the caller's list as it was.
// Entries whose names the code page cannot hold go by their short forms;
// those left out (no file of that name) go to refused (when given).
int ReadEntries(const char* url, std::vector<PlayListItem*>* items, bool pls, std::vector<std::string>* refused)
{
    if (!url || !items)
        return kResultBadArgument;
    std::string path;
    int result = PlayListPath(url, &path);
    if (result != kResultOk)
        return result;
    std::string text;
    result = ReadWholeFile(path, &text);
    if (result != kResultOk)
        return result;
    std::string folder = PlayListFolder(path);
#ifdef _WIN32
    const ReachEntry reach = [&folder](const std::string& utf8, std::string* ansi) {
        return ReachWideEntry(utf8, folder, ansi);
    };
#else
    // Built natively for the sanitizer runs only, with no short forms to go by.
    const ReachEntry reach;
#endif
    std::vector<PlayListEntry> entries = ParsePlayListText(text, pls, refused, reach);
    std::vector<PlayListItem*> made;
    made.reserve(entries.size());
    for (const PlayListEntry& entry : entries) {
        std::string location;
        if (!EntryLocation(entry.location, folder, &location) || IsFolder(location))
            continue;
        TrackMetaData metaData;
        metaData.title = entry.title;
        if (entry.length > 0)
            metaData.length = entry.length;
        PlayListItem* item = new (std::nothrow) PlayListItem(location.c_str(), pls ? &metaData : nullptr);
        if (!item) {
            for (PlayListItem* done : made)
                delete done;
            return kResultOutOfMemory;
        }
        made.push_back(item);
    }
    items->insert(items->end(), made.begin(), made.end());
    return kResultOk;
}

int WriteText(const char* url, const std::string& text)
{
    std::string path;
    int result = PlayListPath(url, &path);
    if (result != kResultOk)
        return result;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return kResultAccessDenied;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // A full disk shows when the buffer goes out, for a short list only then:
    // the flush says so, where a close (under Wine) answered 0 and the list
    // was an empty file.
    written = std::fflush(file) == 0 && written;
    bool closed = std::fclose(file) == 0;
    return written && closed ? kResultOk : kResultAccessDenied;
}

bool WriteArgumentsGiven(const char* url, PlayListFormatInfo* info, const std::vector<PlayListItem*>* items)
{
    return url && info && items;
}

}  // namespace

int M3UPlayList::GetSupportedFormats(PlayListFormatInfo* info, int32_t index)
{
    return FillInfo(kM3uFormats, info, index);
}

int M3UPlayList::ReadPlayList(const char* url, std::vector<PlayListItem*>* items, void* refused, void*)
{
    return ReadEntries(url, items, false, static_cast<std::vector<std::string>*>(refused));
}

int M3UPlayList::WritePlayList(const char* url, PlayListFormatInfo* info, const std::vector<PlayListItem*>* items,
                               void*, void*)
{
    if (!WriteArgumentsGiven(url, info, items))
        return kResultBadArgument;
    // "gqmpeg" and "m3u8" lists are read only.
    if (strcasecmp(info->extension.c_str(), "m3u") != 0)
        return kResultNoFormat;
    std::string text;
    for (const PlayListItem* item : *items)
        text += LocationPath(item->Url()) + "\r\n";
    return WriteText(url, text);
}

int PLSPlayList::GetSupportedFormats(PlayListFormatInfo* info, int32_t index)
{
    return FillInfo(kPlsFormats, info, index);
}

int PLSPlayList::ReadPlayList(const char* url, std::vector<PlayListItem*>* items, void* refused, void*)
{
    return ReadEntries(url, items, true, static_cast<std::vector<std::string>*>(refused));
}

int PLSPlayList::WritePlayList(const char* url, PlayListFormatInfo* info, const std::vector<PlayListItem*>* items,
                               void*, void*)
{
    if (!WriteArgumentsGiven(url, info, items))
        return kResultBadArgument;
    if (strcasecmp(info->extension.c_str(), "pls") != 0)
        return kResultNoFormat;
    std::vector<PlsWriteEntry> entries;
    entries.reserve(items->size());
    for (const PlayListItem* item : *items) {
        PlsWriteEntry entry;
        entry.path = LocationPath(item->Url());
        entry.title = item->GetMetaData().title;
        entry.length = item->GetMetaData().length;
        entries.push_back(std::move(entry));
    }
    return WriteText(url, FormatPlsText(entries));
}
