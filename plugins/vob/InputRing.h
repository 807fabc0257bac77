// Byte ring between the input (raw AC-3 reads or the program-stream demultiplexer)
// and the AC-3 frame reader. It pulls data on demand through a fill callback; each
// open input owns its ring, and Reset empties it at every open and seek, so no byte
// of an earlier file or position is ever read again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kova::vob {

class InputRing {
public:
    static constexpr int kSize = 32768;
    // A write is refused while more than this is held, so one packet always fits.
    static constexpr int kWriteLimit = 16384;

    // Adds bytes with Write; returns how many it added, or 0 or less at the end of
    // the input.
    using Fill = std::function<int(InputRing&)>;

    InputRing();

    void SetFill(Fill fill) { fill_ = std::move(fill); }
    void Reset();

    // Up to n bytes, pulling through the fill callback while fewer are held.
    int Read(uint8_t* dst, int n);
    // n bytes, or -2 when refused (too much held or not enough room).
    int Write(const uint8_t* src, int n);

    int Level() const { return level_; }
    bool Ended() const { return ended_; }

private:
    std::vector<uint8_t> ring_;
    int read_ = 0, write_ = 0, level_ = 0;
    bool ended_ = false;
    Fill fill_;
};

}  // namespace kova::vob
