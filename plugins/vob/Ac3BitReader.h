// Bit reader over one whole AC-3 frame held in memory. Reading past the end of the
// frame yields zero bits and marks the reader overrun, so a damaged frame can never
// make the decoder read outside its buffer; the decoder abandons an overrun frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kova::vob {

class Ac3BitReader {
public:
    Ac3BitReader(const uint8_t* data, size_t bytes) : data_(data), bytes_(bytes), bits_(bytes * 8) {}

    // n from 1 to 24, most significant bit first.
    unsigned Read(int n) {
        if (pos_ + static_cast<size_t>(n) > bits_) {
            overrun_ = true;
            pos_ = bits_;
            return 0;
        }
        // The four bytes around the field (fewer at the end of the frame), then
        // the field shifted out of them: at most 7 + 24 bits.
        const size_t byte = pos_ >> 3;
        uint32_t w;
        if (byte + 4 <= bytes_) {
            w = uint32_t{data_[byte]} << 24 | uint32_t{data_[byte + 1]} << 16 |
                uint32_t{data_[byte + 2]} << 8 | data_[byte + 3];
        } else {
            w = 0;
            for (size_t i = 0; i < 4; ++i) w = w << 8 | (byte + i < bytes_ ? data_[byte + i] : 0u);
        }
        const unsigned v = (w << (pos_ & 7)) >> (32 - n);
        pos_ += static_cast<size_t>(n);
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
    size_t bytes_;
    size_t bits_;
    size_t pos_ = 0;
    bool overrun_ = false;
};

}  // namespace kova::vob
