// Bit reader over one whole AC-3 frame held in memory. Reading past the end of the
// frame yields zero bits and marks the reader overrun, so a damaged frame can never
// make the decoder read outside its buffer; the decoder abandons an overrun frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kova::vob {

class Ac3BitReader {
public:
    Ac3BitReader(const uint8_t* data, size_t bytes) : data_(data), bits_(bytes * 8) {}

    // n from 0 to 24, most significant bit first.
    unsigned Read(int n) {
        unsigned v = 0;
        if (pos_ + static_cast<size_t>(n) <= bits_) {
            // Whole bytes around the field, then shift it out.
            size_t byte = pos_ >> 3;
            int skip = static_cast<int>(pos_ & 7);
            uint32_t w = 0;
            int have = 0;
            while (have < skip + n) {
                w = (w << 8) | (byte < bits_ / 8 ? data_[byte] : 0);
                ++byte;
                have += 8;
            }
            v = (w >> (have - skip - n)) & ((n == 32) ? 0xffffffffu : ((1u << n) - 1));
            pos_ += static_cast<size_t>(n);
        } else {
            overrun_ = true;
            pos_ = bits_;
        }
        return v;
    }
    // Two's complement field of n bits.
    int ReadSigned(int n) {
        unsigned v = Read(n);
        return static_cast<int>(v << (32 - n)) >> (32 - n);
    }
    bool Bit() { return Read(1) != 0; }
    void Skip(size_t n) {
        if (pos_ + n <= bits_) {
            pos_ += n;
        } else {
            overrun_ = true;
            pos_ = bits_;
        }
    }

    size_t Position() const { return pos_; }
    bool Overrun() const { return overrun_; }

private:
    const uint8_t* data_;
    size_t bits_;
    size_t pos_ = 0;
    bool overrun_ = false;
};

}  // namespace kova::vob
