// Big-endian bit reader bounded by an end position: reads past the end give
// zero bits and raise the overrun flag instead of touching memory beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct MpegBitReader {
    const uint8_t* data = nullptr;
    size_t bytes = 0;  // readable bytes behind data
    size_t pos = 0;    // in bits
    size_t end = 0;    // in bits; reads beyond it give zeros
    bool overrun = false;

    void Start(const uint8_t* buffer, size_t byteCount) {
        data = buffer;
        bytes = byteCount;
        pos = 0;
        end = byteCount * 8;
        overrun = false;
    }

    // The next n bits (n <= 25) without consuming them.
    uint32_t Peek(int n) const {
        size_t byte = pos >> 3;
        uint32_t word;
        if (byte + 4 <= bytes) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            std::memcpy(&word, data + byte, 4);
            word = __builtin_bswap32(word);
#else
            word = (uint32_t(data[byte]) << 24) | (uint32_t(data[byte + 1]) << 16) |
                   (uint32_t(data[byte + 2]) << 8) | uint32_t(data[byte + 3]);
#endif
        } else {
            word = 0;
            for (size_t i = 0; i < 4; ++i) word = (word << 8) | (byte + i < bytes ? data[byte + i] : 0u);
        }
        word <<= (pos & 7);
        uint32_t bits = uint32_t(uint64_t(word) >> (32 - n));
        if (pos + size_t(n) > end) {
            // Bits past the end position count as zero.
            size_t valid = pos < end ? end - pos : 0;
            bits &= valid == 0 ? 0u : ~((1u << (n - valid)) - 1u);
        }
        return bits;
    }

    void Skip(int n) {
        pos += size_t(n);
        if (pos > end) overrun = true;
    }

    uint32_t Read(int n) {
        uint32_t bits = Peek(n);
        Skip(n);
        return bits;
    }
};
