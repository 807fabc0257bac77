// The value types every part of the skin code shares.
#pragma once

#include <cstdint>

// Control rectangles are inclusive (right - left + 1 columns); panel, window,
// surface and copy rectangles are exclusive. -1 in right and bottom marks a
// rectangle of which only the position was given.
struct SkinRect {
    int32_t left = -1;
    int32_t top = -1;
    int32_t right = -1;
    int32_t bottom = -1;
};

struct SkinPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Black stands for "no colour" where a colour is optional.
struct SkinColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool IsBlack() const { return red == 0 && green == 0 && blue == 0; }
    // The Windows colour reference of this colour (red in the low byte).
    uint32_t Ref() const { return red | (uint32_t(green) << 8) | (uint32_t(blue) << 16); }
};

inline bool operator==(const SkinColor& a, const SkinColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const SkinColor& a, const SkinColor& b) { return !(a == b); }

inline bool operator==(const SkinRect& a, const SkinRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool operator==(const SkinPoint& a, const SkinPoint& b) { return a.x == b.x && a.y == b.y; }
