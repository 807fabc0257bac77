// Test helpers: pictures written as .bmp files and loaded into bitmaps.
#pragma once

#include "gfx/Win32Bitmap.h"

#include <memory>
#include <string>
#include <vector>

struct Picture {
    int width = 0, height = 0;
    std::vector<SkinColor> pixels;  // rows from the top

    Picture(int w, int h, SkinColor fill = SkinColor()) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    SkinColor& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    void Fill(int left, int top, int right, int bottom, SkinColor color)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                At(x, y) = color;
    }
};

// bits 24, or 8 with a colour table of the picture's distinct colours.
bool WriteBmp(const std::string& path, const Picture& picture, int bits = 24);

// The picture loaded through a file in the scratch folder; trans, when given,
// is set before loading.
std::unique_ptr<Win32Bitmap> LoadPicture(const Picture& picture, const SkinColor* trans = nullptr,
                                         const std::string& name = "pic", int bits = 24);

inline SkinColor Rgb(int r, int g, int b) { return SkinColor{uint8_t(r), uint8_t(g), uint8_t(b)}; }
// The colour a theme's bitmaps mark what is see-through with.
const SkinColor kMagenta = Rgb(255, 0, 255);
