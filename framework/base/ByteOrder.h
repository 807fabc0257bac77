// Little-endian fields of the file formats Kova reads and writes (ZIP
// records, WAV and BMP headers, AC-3 test media ...), read and written a byte
// at a time: the layout on disk, whatever the processor's order or the
// field's alignment. Header-only and plain C++, so every layer and the native
// sanitizer builds take it.
#pragma once

#include <cstdint>

inline uint16_t GetLe16(const void* at)
{
    const unsigned char* p = static_cast<const unsigned char*>(at);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t GetLe32(const void* at)
{
    const unsigned char* p = static_cast<const unsigned char*>(at);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void PutLe16(void* at, uint16_t value)
{
    unsigned char* p = static_cast<unsigned char*>(at);
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

inline void PutLe32(void* at, uint32_t value)
{
    unsigned char* p = static_cast<unsigned char*>(at);
    PutLe16(p, static_cast<uint16_t>(value));
    PutLe16(p + 2, static_cast<uint16_t>(value >> 16));
}
