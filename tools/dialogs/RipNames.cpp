#include "RipNames.h"

#include "TarFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string TrackName(const char* format, int track)
{
    char text[16];
    std::snprintf(text, sizeof text, format, track);
    return text;
}

void ReplaceAll(std::string& text, const std::string& key, const std::string& value)
{
    size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
        text.replace(at, key.size(), value);
        at += value.size();
    }
}

}  // namespace

std::string CleanNamePart(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
        out += c < 32 || std::strchr("\\/:*?\"<>|", c) ? '_' : static_cast<char>(c);
    size_t first = out.find_first_not_of(". ");
    if (first == std::string::npos)
        return std::string();
    size_t last = out.find_last_not_of(". ");
    out = out.substr(first, last - first + 1);
    // Windows opens the device for such a name in every folder: the file
    // would be written nowhere.
    if (IsDeviceName(out)) {
        size_t dot = out.find('.');
        out.insert(dot == std::string::npos ? out.size() : dot, "_");
    }
    return out;
}

namespace {

// The level cut by one character at least and made a plain name again; a cut
// that lands on a device stem ("Connie" to "Con", "COM12" to "COM1") would
// get its "_" back and be no shorter, so the cut goes on below the stem.
std::string CutLevel(const std::string& level)
{
    for (size_t keep = level.size() - 1; keep > 0; --keep) {
        std::string kept = CleanNamePart(level.substr(0, keep));
        // A cut that leaves only dots or blanks keeps a character of its own.
        if (kept.empty())
            return "_";
        if (kept.size() < level.size())
            return kept;
    }
    return "_";
}

}  // namespace

bool FitRipName(std::string* name, size_t room, size_t* steps)
{
    std::vector<std::string> levels;
    for (size_t start = 0;;) {
        size_t end = name->find('\\', start);
        levels.push_back(name->substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    auto length = [&levels] {
        size_t total = levels.size() - 1;
        for (const std::string& level : levels)
            total += level.size();
        return total;
    };
    if (steps)
        *steps = 0;
    // Every cut makes the name shorter, so there are never more cuts than
    // characters.
    for (size_t total = length(); total > room;) {
        std::string* longest = &levels[0];
        for (std::string& level : levels)
            if (level.size() > longest->size())
                longest = &level;
        if (longest->size() <= 1)
            return false;
        // One character at a time, so that long levels end up alike.
        *longest = CutLevel(*longest);
        if (steps)
            ++*steps;
        size_t shorter = length();
        if (shorter >= total)
            return false;
        total = shorter;
    }
    name->clear();
    for (const std::string& level : levels)
        *name += (name->empty() ? "" : "\\") + level;
    return true;
}

std::string MakeRipName(const RipNameParts& parts)
{
    std::string fallback = TrackName("track%02d", parts.track);
    if (!parts.artist || !parts.pattern || !parts.pattern[0])
        return fallback;
    std::string number = TrackName("%02d", parts.track);
    std::string artist = CleanNamePart(parts.artist);
    std::string album = CleanNamePart(parts.album ? parts.album : "");
    std::string title = parts.title ? CleanNamePart(parts.title) : std::string();
    if (title.empty())
        title = TrackName("Track%02d", parts.track);

    std::string name;
    std::string pattern = parts.pattern;
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t end = pattern.find('\\', start);
        if (end == std::string::npos)
            end = pattern.size();
        std::string level = pattern.substr(start, end - start);
        ReplaceAll(level, "<number>", number);
        ReplaceAll(level, "<artist>", artist);
        ReplaceAll(level, "<album>", album);
        ReplaceAll(level, "<title>", title);
        level = CleanNamePart(level);
        if (!level.empty())
            name += (name.empty() ? "" : "\\") + level;
        start = end + 1;
    }
    return name.empty() ? fallback : name;
}
