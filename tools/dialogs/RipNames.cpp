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

bool FitRipName(std::string* name, size_t room)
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
    while (length() > room) {
        std::string* longest = &levels[0];
        for (std::string& level : levels)
            if (level.size() > longest->size())
                longest = &level;
        if (longest->size() <= 1)
            return false;
        // One character at a time, so that long levels end up alike.
        std::string kept = CleanNamePart(longest->substr(0, longest->size() - 1));
        // A cut that leaves only dots or blanks keeps a character of its own.
        *longest = kept.empty() ? "_" : kept;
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
