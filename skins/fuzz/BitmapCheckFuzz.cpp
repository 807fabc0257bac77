// libFuzzer target: the check a theme's bitmap file passes before the system
// loads it. A file it accepts has every pixel (or its whole compressed stream)
// inside the bytes, which the sanitizer sees read here; a reader holding only
// the file's head gets the same answer for an uncompressed file.
#include "gfx/BitmapCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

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
    return 0;
}
