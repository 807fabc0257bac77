// How much a theme may ask for. A theme comes from anywhere, and every table,
// rectangle, bitmap, font and unpacked file it sizes is refused past these
// figures before anything of that size is made: a 32-bit process has 2 GB,
// and the player must keep the theme it shows when a new one is too big.
#pragma once

#include <cstdint>

namespace theme_limits {

// Any coordinate of a rectangle or position, and any side of a rectangle,
// panel, window or bitmap (pixels). With these, sums and products of two
// coordinates stay far inside 32 bits.
constexpr int32_t kMaxCoordinate = 32767;
constexpr int32_t kMaxSide = 16384;
// Pixels of one bitmap or of one composed window: 48 MB at 24 bits a pixel.
constexpr int64_t kMaxArea = 4096 * 4096;
// Pixels of all the bitmaps of one theme together: each is loaded, copied
// to 24 bits and masked before the window shows.
constexpr int64_t kMaxThemePixels = kMaxArea;

// Pixels composed and drawn for a theme's windows: each panel's part and
// each control's picture (all its states) is copied and masked over its
// window before the window shows, so a count times an area is work the user
// waits for (a thousand buttons each covering one 4096 x 4096 bitmap took
// minutes). Room for four windows' worth at the largest.
constexpr int64_t kMaxComposedPixels = 4 * kMaxArea;

// Rectangles of a window's shape (its transparent pixels cut out, rows of
// equal runs merged). Under Wine every paint and every device context of a
// shaped window works through its shape at a cost that grows faster than its
// rectangles: 8192 cost a tenth of a second a paint, 32768 stopped the window
// from showing at all. A smooth outline of the largest window needs two a row
// (8192 for a ring 4096 high); a shape of more (a checkerboard of transparent
// pixels) is shown as its bounding rectangle, every pixel as drawn.
constexpr int32_t kMaxShapeRects = 8192;

// State sets of a multi-state control or a pixmap slider, thumb states of a
// slider (each is a table the control keeps), and a ControlStateBitmap's set.
constexpr int32_t kMaxStates = 1024;
// Frames of a dial or a trough, a dial's pixels per frame, the gap between
// trough frames.
constexpr int32_t kMaxFrames = kMaxSide;

// Elements of one theme that each make an object. A player window shows a
// few dozen controls on a few panels and bitmaps; these leave ten times that
// room, and a theme at every one of them is on screen within seconds (every
// bitmap is loaded and masked, every control drawn and given its tooltip
// before the window shows: 16384 controls took 45 s, 4090 panels 3.5 s).
constexpr int32_t kMaxBitmaps = 256;
constexpr int32_t kMaxFonts = 256;
constexpr int32_t kMaxWindows = 64;
constexpr int32_t kMaxPanels = 512;
constexpr int32_t kMaxControls = 1024;
// The character height of a text control's font (pixels): its control's
// height, but no more. The system renders and caches every glyph at that
// size; a font 16384 pixels high took more than a 32-bit process has.
constexpr int32_t kMaxTextHeight = 256;
// Lines of one pixmap font's map, parts of one time control.
constexpr int32_t kMaxFontMapLines = 256;
constexpr int32_t kMaxTimeParts = 64;

// A font file is read whole into memory, as is the theme file stfile.txt
// (its limit, kMaxMarkupBytes, with those of the theme archives in
// ThemeArchiveLimits.h, which the archive library unpacks by).
constexpr uint64_t kMaxFontBytes = 32u << 20;
constexpr uint64_t kMaxThemeFontBytes = 64u << 20;

}  // namespace theme_limits
