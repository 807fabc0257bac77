// How much a theme archive may hold and write: the bounds the archive
// library unpacks a theme by, and the player window and the theme loader
// refuse a theme past. The rest of a theme's limits are in the skins'
// theme/ThemeLimits.h.
#pragma once

#include <cstdint>

namespace theme_limits {

// The theme file stfile.txt is read whole into memory.
constexpr uint64_t kMaxMarkupBytes = 8u << 20;

// A theme archive read for a load: at most this many bytes and members in
// all, of which only what the theme uses is written (kMaxThemeFolderBytes),
// and never more than the free space of the temporary folder's volume, of
// which this much is always left over.
constexpr uint64_t kMaxArchiveBytes = 256u << 20;
constexpr uint32_t kMaxArchiveEntries = 1024;
constexpr uint64_t kFreeSpaceReserve = 16u << 20;
// Of an archive, only the markup and the files it names are written to the
// temporary folder, at most this much: a window's bitmaps at 32 bits a pixel
// (64 MB), with room for its fonts and markup.
constexpr uint64_t kMaxThemeFolderBytes = 96u << 20;
// The archive's own file: its members' bytes (stored as they are, or
// compressed, which never makes them more than a little larger) with the
// headers and names around each member. A file larger than this holds more
// than the unpacking above takes; a dropped theme is refused past it before
// it is copied.
constexpr uint64_t kMaxArchiveFileBytes =
    kMaxArchiveBytes + kMaxArchiveBytes / 64 + uint64_t(kMaxArchiveEntries) * 4096;

}  // namespace theme_limits
