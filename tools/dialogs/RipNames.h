// The file name of a ripped track below the chosen folder, from the user's
// pattern and the disc's CDDB texts. Plain C++.
#pragma once

#include <string>

struct RipNameParts {
    const char* pattern = "";  // "<artist>\<album>\<number>.<title>" and the like
    const char* artist = nullptr;  // null: the disc has no CDDB data
    const char* album = nullptr;
    const char* title = nullptr;  // null: the track has no CDDB title
    int track = 1;
};

// The relative name without extension. The pattern's backslashes alone make
// folders: what CDDB says is made a plain name (the characters Windows
// forbids in names become "_", dots and blanks are trimmed from its ends),
// a folder level that comes out empty or as dots is dropped, so nothing
// lands outside the chosen folder. Without CDDB data, or with an empty
// pattern, "track%02d"; a track without title is "Track%02d" in the pattern.
std::string MakeRipName(const RipNameParts& parts);

// A text made fit for one level of a path: the characters Windows forbids
// become "_", dots and blanks go from its ends, and a device name (CON, NUL,
// COM1, LPT1, ... with or without an extension, in any case) gets a "_" after
// it, so that "nul.wav" is a file and not the device.
std::string CleanNamePart(const std::string& text);

// Cuts the levels of a name ("\" between them), the longest first, until it
// has at most `room` characters; every level keeps one at least and none
// becomes a device name. False when even that does not fit. Each cut makes
// the name shorter; `steps`, when given, counts the cuts.
bool FitRipName(std::string* name, size_t room, size_t* steps = nullptr);
