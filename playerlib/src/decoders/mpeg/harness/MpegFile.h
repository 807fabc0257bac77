// Whole-file decoding for the test harness and the tests: skips tags and junk,
// finds the stream, decodes every frame in order and resynchronises on damage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MpegDecoder.h"

struct MpegFileOptions {
    int reduction = 0;
    int conversion = 0;
    int frequencyLimit = 24000;
    // Called once after set-up, e.g. to switch the equalizer on.
    std::function<void(MpegDecoder*)> configure;
    // Takes each frame's PCM instead of the result's buffer; false stops decoding.
    std::function<bool(const uint8_t*, size_t)> sink;
};

struct MpegFileResult {
    std::vector<uint8_t> pcm;
    MpegDecodeInfo info{};
    MpegFrameHeader header{};
    int frames = 0;
    std::string error;  // empty on success (the sink's refusal sets it too)
};

// Reads n bytes at offset into dst; false when they cannot be read.
using MpegReadAt = std::function<bool(uint64_t offset, uint8_t* dst, size_t n)>;

// Decodes a source of `size` bytes through a small window that slides along it,
// so that a long file is never held in memory as a whole.
MpegFileResult DecodeMpegSource(const MpegReadAt& read, uint64_t size,
                                const MpegFileOptions& options = {});
MpegFileResult DecodeMpegFile(const uint8_t* bytes, size_t size, const MpegFileOptions& options = {});
inline MpegFileResult DecodeMpegFile(const std::vector<uint8_t>& bytes, const MpegFileOptions& options = {}) {
    return DecodeMpegFile(bytes.data(), bytes.size(), options);
}
