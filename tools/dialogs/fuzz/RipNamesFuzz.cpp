// libFuzzer target: the name of a ripped track from a pattern and CDDB texts,
// then cut to a room. Whatever the texts hold, the name stays below the
// chosen folder as plain names that are no devices, and the fitter ends
// within as many cuts as the name has characters.
//
// Input: two bytes of room (little-endian), one byte of track number, then
// pattern, artist, album and title, each ended by a line feed (a missing
// title is a track without one).
#include "RipNames.h"
#include "TarFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<std::string> Levels(const std::string& name)
{
    std::vector<std::string> levels;
    for (size_t start = 0;;) {
        size_t end = name.find('\\', start);
        levels.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return levels;
        start = end + 1;
    }
}

// A level Windows takes as the plain name it reads.
void CheckPlain(const std::string& level)
{
    Check(!level.empty());
    Check(CleanNamePart(level) == level);
    Check(!IsDeviceName(level));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    size_t room = data[0] | static_cast<size_t>(data[1]) << 8;
    int track = data[2];
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = 3; i < size; ++i) {
        if (data[i] == '\n') {
            fields.push_back(field);
            field.clear();
        } else {
            field += static_cast<char>(data[i]);
        }
    }
    if (fields.size() < 3)
        return 0;
    RipNameParts parts;
    parts.pattern = fields[0].c_str();
    parts.artist = fields[1].c_str();
    parts.album = fields[2].c_str();
    parts.title = fields.size() > 3 ? fields[3].c_str() : nullptr;
    parts.track = track;
    std::string name = MakeRipName(parts);
    std::vector<std::string> levels = Levels(name);
    for (const std::string& level : levels)
        CheckPlain(level);

    std::string fitted = name;
    size_t steps = 0;
    bool fits = FitRipName(&fitted, room, &steps);
    Check(steps <= name.size());
    // It fails only when every level is down to one character.
    Check(fits == (2 * levels.size() - 1 <= room || name.size() <= room));
    if (fits) {
        Check(fitted.size() <= room);
        std::vector<std::string> cut = Levels(fitted);
        Check(cut.size() == levels.size());
        for (const std::string& level : cut)
            CheckPlain(level);
    }

    // The raw texts as a name of their own: the fitter still ends, and fits.
    std::string raw = fields[1];
    fits = FitRipName(&raw, room, &steps);
    Check(steps <= fields[1].size());
    Check(!fits || raw.size() <= room);
    return 0;
}
