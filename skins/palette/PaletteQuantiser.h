// One shared palette for all of a theme's bitmaps on a 256-colour screen:
// median cut over their pixels, then every bitmap remapped to 8-bit indices.
#pragma once

#include "MedianCut.h"

#include <windows.h>

#include <vector>

class Win32Bitmap;

// The logical palette: system entries 0-9 and 246-255 around the quantised
// colours at 10-245 (colours not made stay black), and the 256-entry colour
// table of the same entries. The caller owns the palette.
HPALETTE CreateSkinPalette(const PaletteColor* colors, int count, RGBQUAD colorTable[256]);

// Builds the palette from the bitmaps' pixels (their transparent colours left
// out), gives it to each bitmap and remaps them. The caller owns the result;
// null when the palette cannot be made (the bitmaps are then untouched).
HPALETTE QuantiseBitmaps(const std::vector<Win32Bitmap*>& bitmaps);
