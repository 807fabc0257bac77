// libFuzzer target: the check a theme's font file passes before the system
// is given it. A font it accepts has every table of its directory inside the
// bytes, which the sanitizer sees read here.
#include "gfx/FontCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// Every byte of every table of the font whose directory is at the offset.
void ReadTables(const uint8_t* data, size_t size, uint64_t at)
{
    uint32_t count = (uint32_t(data[at + 4]) << 8) | data[at + 5];
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + at + 12 + uint64_t(i) * 16;
        uint64_t offset = Be32(entry + 8), length = Be32(entry + 12);
        if (offset + length > size)
            std::abort();
        for (uint64_t b = 0; b < length; ++b)
            sum = uint8_t(sum + data[offset + b]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem;
    if (!CheckFontFile(data, size, problem))
        return 0;
    if (Be32(data) != 0x74746366) {  // "ttcf"
        ReadTables(data, size, 0);
        return 0;
    }
    uint32_t fonts = Be32(data + 8);
    for (uint32_t i = 0; i < fonts; ++i)
        ReadTables(data, size, Be32(data + 12 + i * 4));
    return 0;
}
