/*
 * Moves bytes in and out of a circular buffer with at most two copies each way, one up to the end
 * of the storage and one from its start, while the count of held bytes tells a full ring from an
 * empty one.
 */
#include "InputRing.h"

#include <algorithm>
#include <cstring>

namespace kova::vob {

InputRing::InputRing() : ring_(kSize) {}

void InputRing::Reset() {
    read_ = write_ = level_ = 0;
    ended_ = false;
}

int InputRing::Read(uint8_t* dst, int n) {
    if (n <= 0) return 0;
    while (level_ < n && !ended_ && fill_) {
        const int added = fill_(*this);
        // A refused write ends the input too, until Reset; bytes already held are still delivered.
        if (added <= 0) ended_ = true;
    }
    const int take = std::min(n, level_);
    const int first = std::min(take, kSize - read_);
    std::memcpy(dst, ring_.data() + read_, static_cast<size_t>(first));
    std::memcpy(dst + first, ring_.data(), static_cast<size_t>(take - first));
    read_ = (read_ + take) % kSize;
    level_ -= take;
    return take;
}

int InputRing::Write(const uint8_t* src, int n) {
    if (n < 0 || level_ > kWriteLimit || n > kSize - level_) return -2;
    const int first = std::min(n, kSize - write_);
    std::memcpy(ring_.data() + write_, src, static_cast<size_t>(first));
    std::memcpy(ring_.data(), src + first, static_cast<size_t>(n - first));
    write_ = (write_ + n) % kSize;
    level_ += n;
    return n;
}

}  // namespace kova::vob
