// libFuzzer target: playlist text as M3U and as PLS (both forms), every entry
// turned into an item location. The first byte picks the playlist's folder; the
// rest is the file. Besides the sanitizers it checks that entries are pieces of
// the text, that a PLS list written and read again gives the same entries, and
// that a location made from a path goes back to a path that makes it again.
#include "PlayListText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, what);
    std::abort();
}
// The broken promise is named in the log beside the input that broke it.
#define Check(condition) ((condition) ? (void)0 : Fail(#condition, __LINE__))

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::string(prefix).size(), prefix) == 0;
}

// What the writer does to a title, and the reader after it.
std::string WrittenTitle(std::string title)
{
    for (char& c : title)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    while (!title.empty() && (title.back() == ' ' || title.back() == '\t'))
        title.pop_back();
    return title;
}

void CheckLocations(const std::vector<PlayListEntry>& entries, const std::string& folder)
{
    size_t n = 0;
    for (const PlayListEntry& entry : entries) {
        if (++n > 64)
            break;
        std::string location;
        if (!EntryLocation(entry.location, folder, &location))
            continue;
        Check(!location.empty());
        // Blanks before an entry are no part of it.
        const std::string written = entry.location.substr(entry.location.find_first_not_of(" \t\r\n\f\v"));
        const bool url = StartsWith(written, "http://") || StartsWith(written, "rtp://") || StartsWith(written, "file://");
        if (url)
            continue;
        Check(StartsWith(location, "file://"));
        // A drive-relative location (no current drive here) shares its form with
        // the one other programs write, "file:///C:/": a path like "\C:\x" or
        // "\C|", which Windows refuses anyway, does not come back as itself.
        if (StartsWith(location, "file:///") && location.size() > 9 && (location[9] == ':' || location[9] == '|'))
            continue;
        // The path the writer puts in a playlist reads back to the same item.
        const std::string path = LocationPath(location);
        std::string again;
        Check(EntryLocation(path, folder, &again));
        Check(again == location);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kFolders[] = {"C:\\Lists\\", "", "\\\\server\\share\\lists\\", "D:\\"};
    const std::string folder = kFolders[data[0] & 3];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<PlayListEntry> m3u = ParseM3uText(text);
    size_t total = 0;
    for (const PlayListEntry& entry : m3u) {
        Check(!entry.location.empty() && entry.location[0] != '#');
        Check(entry.location.find('\n') == std::string::npos);
        total += entry.location.size();
    }
    Check(total <= text.size());
    CheckLocations(m3u, folder);

    std::vector<PlayListEntry> pls = ParsePlsText(text);
    total = 0;
    std::vector<PlsWriteEntry> written;
    for (const PlayListEntry& entry : pls) {
        Check(entry.location.find('\n') == std::string::npos && entry.title.find('\n') == std::string::npos);
        Check(entry.length >= -1);
        total += entry.location.size() + entry.title.size();
        PlsWriteEntry w;
        w.path = entry.location;
        w.title = entry.title;
        w.length = entry.length;
        written.push_back(w);
    }
    Check(total <= text.size());
    CheckLocations(pls, folder);

    std::vector<PlayListEntry> reread = ParsePlsText(FormatPlsText(written));
    Check(reread.size() == pls.size());
    for (size_t i = 0; i < pls.size(); ++i) {
        Check(reread[i].location == pls[i].location);
        Check(reread[i].title == WrittenTitle(pls[i].title));
        Check(reread[i].length == (pls[i].length > 0 ? pls[i].length : -1));
    }
    return 0;
}
