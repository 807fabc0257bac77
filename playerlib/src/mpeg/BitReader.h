// Big-endian bit reader bounded by an end position: reads past the end give
// zero bits and raise the overrun flag instead of touching memory beyond it.
#pragma once

#include <cstddef>
#include <cstdint>

struct MpegBitReader {
    const uint8_t* data = nullptr;
    size_t pos = 0;  // in bits
    size_t end = 0;  // in bits; never beyond the bytes behind data
    bool overrun = false;

    void Start(const uint8_t* bytes, size_t byteCount) {
        data = bytes;
        pos = 0;
        end = byteCount * 8;
        overrun = false;
    }

    // Up to 25 bits, left-aligned in a 32-bit value's low n bits.
    uint32_t Peek(int n) const {
        if (n == 0) return 0;
        size_t byte = pos >> 3;
        size_t lastByte = (end + 7) >> 3;
        uint32_t word = 0;
        if (byte + 4 <= lastByte) {
            word = (uint32_t(data[byte]) << 24) | (uint32_t(data[byte + 1]) << 16) |
                   (uint32_t(data[byte + 2]) << 8) | uint32_t(data[byte + 3]);
        } else {
            for (int i = 0; i < 4; ++i) {
                word <<= 8;
                if (byte + i < lastByte) word |= data[byte + i];
            }
        }
        word <<= (pos & 7);
        uint32_t bits = word >> (32 - n);
        // Bits between the end position and the next byte boundary count as zero.
        if (pos + n > end) {
            size_t valid = pos < end ? end - pos : 0;
            bits &= valid == 0 ? 0u : ~((1u << (n - valid)) - 1u);
        }
        return bits;
    }

    void Skip(int n) {
        pos += n;
        if (pos > end) overrun = true;
    }

    uint32_t Read(int n) {
        uint32_t bits = Peek(n);
        Skip(n);
        return bits;
    }

    size_t Left() const { return pos < end ? end - pos : 0; }
};
