// Median-cut colour quantisation over a histogram of 15-bit colour keys (red
// / 8 in bits 0-4, green / 8 in bits 5-9, blue / 8 in bits 10-14).
#pragma once

#include <cstdint>

constexpr int kHistogramSize = 32768;
constexpr int kMaxPaletteColors = 236;

struct PaletteColor {
    uint8_t red, green, blue;
};

// Fills palette with up to wanted colours (at most 236), turns histogram into
// the map from colour key to palette index, and returns the number of colours
// made: 0 for an empty histogram (every key then maps to 0).
int MedianCut(uint16_t* histogram, PaletteColor* palette, int wanted);
