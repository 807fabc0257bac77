// Bit reader over one whole AC-3 frame held in memory. Reading past the end of the
// frame yields zero bits and marks the reader overrun, so a damaged frame can never
// make the decoder read outside its buffer; the decoder abandons an overrun frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kova::vob {

class Ac3BitReader {
public:
    Ac3BitReader(const uint8_t* data, size_t bytes) : data_(data), bytes_(bytes), bits_(bytes * 8) {}

    // n from 1 to 24, most significant bit first.
    unsigned Read(int n) {
        if (pos_ + static_cast<size_t>(n) > bits_) {
            overrun_ = true;
            pos_ = bits_;
            left_ = 0;
            return 0;
        }
        if (left_ < n) Refill();
        const unsigned v = static_cast<unsigned>(cache_ >> (kWordBits - n));
        cache_ <<= n;
        left_ -= n;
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
        left_ = 0;
    }

    size_t Position() const { return pos_; }
    bool Overrun() const { return overrun_; }

private:
    // The bits from pos_ on are kept left-aligned in a machine word, refilled
    // a word at a time (fewer bytes at the end of the frame, zeros after it):
    // after a refill at least kWordBits - 7 bits are there, enough for any field.
    using Word = size_t;
    static constexpr int kWordBits = static_cast<int>(sizeof(Word) * 8);

    void Refill() {
        const size_t byte = pos_ >> 3;
        Word w = 0;
        if (byte + sizeof(Word) <= bytes_) {
            std::memcpy(&w, data_ + byte, sizeof w);
            if constexpr (sizeof(Word) == 8) w = static_cast<Word>(__builtin_bswap64(w));
            else w = static_cast<Word>(__builtin_bswap32(static_cast<uint32_t>(w)));
        } else {
            for (size_t i = 0; i < sizeof(Word); ++i) w = w << 8 | (byte + i < bytes_ ? data_[byte + i] : 0u);
        }
        const int used = static_cast<int>(pos_ & 7);
        cache_ = w << used;
        left_ = kWordBits - used;
    }

    const uint8_t* data_;
    size_t bytes_;
    size_t bits_;
    size_t pos_ = 0;
    bool overrun_ = false;
    Word cache_ = 0;
    int left_ = 0;
};

}  // namespace kova::vob
