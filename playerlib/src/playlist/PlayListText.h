// The text side of the playlist files: splitting M3U and PLS text into entries,
// turning an entry into an item location, and writing both layouts. Nothing here
// touches a file, so the parsers are tested on plain strings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PlayListEntry {
    std::string location;  // as written in the file
    std::string title;     // PLS only
    int32_t length = -1;   // seconds, PLS only; -1 when not given
};

// M3U: every non-comment line; lines longer than 259 characters come in pieces
// of 259, as the fixed line buffer of earlier versions read them.
std::vector<PlayListEntry> ParseM3uText(const std::string& text);

// PLS: the "[playlist]" form with FileN=/TitleN=/LengthN= keys, or, when the
// text has no section and no File key, the plain lines earlier versions wrote.
std::vector<PlayListEntry> ParsePlsText(const std::string& text);

// Finds the ANSI path that reaches the file an entry names whose name the
// ANSI code page cannot hold (the entry as written, in UTF-8); false when
// there is none.
using ReachEntry = std::function<bool(const std::string& utf8, std::string* ansi)>;

// The entries of a list file's bytes, M3U or PLS. A file written in UTF-8
// (the byte-order mark, or well-formed UTF-8 beyond ASCII) has its entries in
// the ANSI code page; an entry whose name the code page cannot hold takes the
// path reach finds for it, else it is left out and added to refused in the
// code page's stand-in form (reach may be empty, refused null).
std::vector<PlayListEntry> ParsePlayListText(std::string text, bool pls, std::vector<std::string>* refused,
                                             const ReachEntry& reach = ReachEntry());

// The playlist's folder: its path up to and including the last backslash.
std::string PlayListFolder(const std::string& playListPath);

// The item location of an entry: URLs ("http://", "rtp://", "file://") as
// written, paths as "file://" URLs, relative ones below folder, without their
// "." and ".." steps. Blanks at either end are no part of the entry. False for
// an entry that is empty after trimming.
bool EntryLocation(const std::string& entry, const std::string& folder, std::string* location);

// The location as a local path for writing (the URL itself when it is none).
std::string LocationPath(const std::string& url);

struct PlsWriteEntry {
    std::string path;
    std::string title;
    int32_t length = -1;
};

// The "[playlist]" layout (Version=2) with CR LF line ends.
std::string FormatPlsText(const std::vector<PlsWriteEntry>& entries);
