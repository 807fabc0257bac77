// libFuzzer target: the check a theme's bitmap file passes before the system
// loads it. A file it accepts has every pixel (or its whole compressed stream)
// inside the bytes, which the sanitizer sees read here; a reader holding only
// the file's head gets the same answer for an uncompressed file; the
// decoder turns what was accepted into pixels.
#include "gfx/BitmapCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BitmapLayout layout;
    std::string problem;
    bool whole = CheckBitmapFile(data, size, size, layout, problem);
    if (!BitmapNeedsWholeFile(data, size)) {
        BitmapLayout headLayout;
        std::string headProblem;
        size_t have = std::min(size, kBitmapHeadBytes);
        if (CheckBitmapFile(data, have, size, headLayout, headProblem) != whole || headProblem != problem)
            std::abort();
    }
    if (!whole)
        return 0;
    if (layout.width < 1 || layout.height < 1 || layout.pixelOffset + layout.pixelBytes > size)
        std::abort();
    volatile uint8_t sum = 0;
    for (uint64_t i = 0; i < layout.pixelBytes; ++i)
        sum = uint8_t(sum + data[layout.pixelOffset + i]);
    // The decoder writes every pixel of the picture and nothing past it: the
    // sanitizer sees a write outside the rows (a small picture only, as a
    // compressed stream of a few bytes may declare a huge one).
    if (uint64_t(layout.width) * uint64_t(layout.height) <= (1u << 20)) {
        const size_t stride = size_t(layout.width) * 3;
        std::vector<uint8_t> rows(stride * size_t(layout.height));
        DecodeBitmapPixels(data, size, layout, rows.data(), ptrdiff_t(stride));
    }
    return 0;
}
