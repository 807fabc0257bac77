// Playlist: M3U and PLS text.
#include "PlayListText.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "AnsiText.h"
#include "MediaUrl.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string TrimRight(std::string text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.pop_back();
    return text;
}

std::string TrimLeft(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

// Lines without their CR/LF ends; a final line without an end counts too.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool IsUrlEntry(const std::string& entry)
{
    return entry.compare(0, 7, "http://") == 0 || entry.compare(0, 6, "rtp://") == 0 ||
           entry.compare(0, 7, "file://") == 0;
}

// Other players write the keys in any case ("file1=", "FILE1="): they mean
// the same key.
bool KeyIs(const std::string& key, const char* name)
{
    return strncasecmp(key.c_str(), name, std::strlen(name)) == 0;
}

// A decimal value with an optional sign; -1 when the text holds no number.
int32_t ParseLength(const std::string& value)
{
    const char* p = value.c_str();
    char* end = nullptr;
    long n = std::strtol(p, &end, 10);
    if (end == p)
        return -1;
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < -1)
        return -1;
    return static_cast<int32_t>(n);
}

bool IsSectionLine(const std::string& trimmed)
{
    return trimmed.size() >= 2 && trimmed[0] == '[' && trimmed.find(']') != std::string::npos;
}

// The path without its "." and ".." steps; a ".." above the root (or above
// the start of a relative path) stays where nothing is left to climb out of.
std::string CollapseDots(const std::string& path)
{
    size_t rootLength = 0;
    if (path.compare(0, 2, "\\\\") == 0) {
        // \\server\share\ is the root of a network path.
        size_t server = path.find('\\', 2);
        size_t share = server == std::string::npos ? std::string::npos : path.find('\\', server + 1);
        rootLength = share == std::string::npos ? path.size() : share + 1;
    } else if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') {
        rootLength = 3;
    } else if (!path.empty() && path[0] == '\\') {
        rootLength = 1;
    }
    const bool rooted = rootLength > 0;
    std::vector<std::string> steps;
    size_t start = rootLength;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        std::string step = path.substr(start, end - start);
        if (step == "..") {
            if (!steps.empty() && steps.back() != "..")
                steps.pop_back();
            else if (!rooted)
                steps.push_back(step);
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string result = path.substr(0, rootLength);
    for (size_t i = 0; i < steps.size(); ++i)
        result += (i ? "\\" : "") + steps[i];
    // A name ending in a backslash names a folder, and stays one.
    if (!path.empty() && path.back() == '\\' && !steps.empty())
        result += '\\';
    return result;
}

}  // namespace

std::vector<PlayListEntry> ParseM3uText(const std::string& text)
{
    std::vector<PlayListEntry> entries;
    for (const std::string& line : SplitLines(text)) {
        // A line is one entry however long: the writer writes a long URL
        // whole, and reading it back in pieces would make several items of it.
        if (line.empty() || line[0] == '#')
            continue;
        PlayListEntry entry;
        entry.location = line;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<PlayListEntry> ParsePlsText(const std::string& text)
{
    std::vector<std::string> lines = SplitLines(text);
    bool keyed = false;
    for (const std::string& line : lines) {
        std::string trimmed = TrimLeft(line);
        if (IsSectionLine(trimmed) || (KeyIs(trimmed, "File") && trimmed.find('=') != std::string::npos)) {
            keyed = true;
            break;
        }
    }
    std::vector<PlayListEntry> entries;
    if (!keyed) {
        for (const std::string& line : lines) {
            PlayListEntry entry;
            entry.location = line;
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    // A Title or Length line belongs to the File line before it; the numbers
    // after the key names are not compared, as earlier readers did.
    bool pending = false;
    PlayListEntry entry;
    for (const std::string& line : lines) {
        std::string trimmed = TrimLeft(line);
        if (trimmed.empty() || IsSectionLine(trimmed))
            continue;
        size_t equals = trimmed.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        std::string key = trimmed.substr(0, equals);
        std::string value = trimmed.substr(equals + 1);
        if (KeyIs(key, "File")) {
            if (pending)
                entries.push_back(entry);
            entry = PlayListEntry();
            entry.location = value;
            pending = true;
        } else if (KeyIs(key, "Title")) {
            entry.title = TrimRight(value);
        } else if (KeyIs(key, "Length")) {
            entry.length = ParseLength(value);
        }
    }
    if (pending)
        entries.push_back(entry);
    return entries;
}

std::vector<PlayListEntry> ParsePlayListText(std::string text, bool pls, std::vector<std::string>* refused,
                                             const ReachEntry& reach)
{
    // Other players write their lists in UTF-8, often with the byte-order
    // mark, or in the ANSI code page as Kova does. Names go on in the ANSI
    // code page, in which the engine opens its files: a UTF-8 name it cannot
    // hold would come out with "?" in it, which names no file (or, as a
    // wildcard, another one), so such an entry goes by the path that reaches
    // its file (its short form), or is left out and named.
    const bool utf8 = SkipUtf8Mark(&text) || LooksLikeUtf8(text);
    std::vector<PlayListEntry> entries = pls ? ParsePlsText(text) : ParseM3uText(text);
    if (!utf8)
        return entries;
    std::vector<PlayListEntry> kept;
    for (PlayListEntry& entry : entries) {
        std::string location;
        std::string title;
        std::string reached;
        if (!Utf8ToAnsi(entry.location, &location)) {
            if (!reach || !reach(entry.location, &reached)) {
                // Named as the code page shows it: the message that names it
                // is shown in the code page as well.
                if (refused)
                    refused->push_back(location);
                continue;
            }
            location = reached;
        }
        // A title is only shown: the stand-in character does no harm there.
        Utf8ToAnsi(entry.title, &title);
        entry.location = location;
        entry.title = title;
        kept.push_back(std::move(entry));
    }
    return kept;
}

std::string PlayListFolder(const std::string& playListPath)
{
    size_t slash = playListPath.rfind('\\');
    return slash == std::string::npos ? std::string() : playListPath.substr(0, slash + 1);
}

bool EntryLocation(const std::string& raw, const std::string& folder, std::string* location)
{
    // Locations travel on as C strings: a zero byte in the line ends the entry,
    // and blanks before it are trimmed as final ones (else a path ending in a
    // CR or a blank would name a file that is not there).
    // Blanks before a name are the writer's layout too ("  s1.wav"): no
    // player means a file whose name starts with them.
    std::string entry = TrimLeft(TrimRight(raw.c_str()));
    bool url = IsUrlEntry(entry);
    if (!url)
        for (char& c : entry)
            if (c == '/')
                c = '\\';
    if (entry.empty())
        return false;
    if (url) {
        *location = entry;
        return true;
    }
    bool absolute = entry.compare(0, 2, "..") != 0 &&
                    ((entry.size() >= 3 && entry[1] == ':' && entry[2] == '\\') || entry[0] == '\\');
    // "sub\..\s1.wav" and "s1.wav" are one file: written as it stands, the
    // duplicate check would take them for two.
    // The steps left can end the path in blanks ("a\b \c\.."), and blanks
    // taken off can leave a step of "." ("a\.<tab>"): both go, until
    // nothing changes, so that the path written back reads as the same.
    std::string path = absolute ? entry : folder + entry;
    for (std::string before; before != path;) {
        before = path;
        path = TrimLeft(TrimRight(CollapseDots(path)));
    }
    // "." below a list without a folder: nothing is left to name.
    if (path.empty())
        return false;
    uint32_t length = 0;
    char probe[1];
    UrlFromPath(path.c_str(), probe, &length);
    std::string buffer(length, '\0');
    if (length == 0 || UrlFromPath(path.c_str(), &buffer[0], &length) != 0)
        return false;
    buffer.resize(length - 1);
    *location = buffer;
    return true;
}

std::string LocationPath(const std::string& url)
{
    uint32_t length = 0;
    char probe[1];
    if (PathFromUrl(url.c_str(), probe, &length) == 2 || length == 0)
        return url;
    std::string buffer(length, '\0');
    if (PathFromUrl(url.c_str(), &buffer[0], &length) != 0)
        return url;
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

namespace {

// A tag's title may hold line ends (or other control characters): written as
// they are, they would start lines of their own in the file (another File
// entry, say). They become spaces.
std::string OneLine(const std::string& text)
{
    std::string line = text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return line;
}

}  // namespace

std::string FormatPlsText(const std::vector<PlsWriteEntry>& entries)
{
    std::string text = "[playlist]\r\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string n = std::to_string(i + 1);
        text += "File" + n + "=" + entries[i].path + "\r\n";
        if (!entries[i].title.empty())
            text += "Title" + n + "=" + OneLine(entries[i].title) + "\r\n";
        if (entries[i].length > 0)
            text += "Length" + n + "=" + std::to_string(entries[i].length) + "\r\n";
    }
    text += "NumberOfEntries=" + std::to_string(entries.size()) + "\r\n";
    text += "Version=2\r\n";
    return text;
}
