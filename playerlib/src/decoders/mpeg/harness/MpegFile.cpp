// MPEG harness: whole-file decoding.
#include "MpegFile.h"

#include <cstring>
#include <memory>

namespace {

// Everything one step of the frame walk looks at lies within this many bytes of
// its position: a frame (at most 3457 bytes), the next header, and a
// free-format search of up to 10000 bytes from either.
constexpr size_t kLookahead = 16384;
// Bytes kept before the position when the window slides: a frame confirmed by
// its successor sends the scan back to just after its own start.
constexpr size_t kBehind = 4096;
constexpr size_t kWindowBytes = 256 * 1024;

// The part of the source around the current position. Holding the whole file
// instead costs more than decoding it where first touches of fresh memory are
// slow, and a reused buffer is what the player's input gives the decoder too.
class Window {
public:
    Window(const MpegReadAt& read, uint64_t end) : read_(read), end_(end), buffer_(new uint8_t[kWindowBytes]) {}

    uint64_t End() const { return end_; }
    bool Failed() const { return failed_; }

    // Makes [pos, pos + kLookahead) (or up to the end) readable; false on a
    // read error.
    bool Ensure(uint64_t pos) {
        const uint64_t want = pos + kLookahead < end_ ? pos + kLookahead : end_;
        if (pos >= base_ && want <= base_ + length_) return true;
        if (failed_ || pos > end_) return false;
        const uint64_t base = pos > kBehind ? pos - kBehind : 0;
        const uint64_t limit = base + kWindowBytes < end_ ? base + kWindowBytes : end_;
        size_t kept = 0;
        if (base >= base_ && base < base_ + length_) {
            kept = size_t(base_ + length_ - base);
            std::memmove(buffer_.get(), buffer_.get() + (base - base_), kept);
        }
        base_ = base;
        length_ = kept;
        if (limit > base + kept && !read_(base + kept, buffer_.get() + kept, size_t(limit - base - kept))) {
            failed_ = true;
            return false;
        }
        length_ = size_t(limit - base);
        return true;
    }

    // Valid after Ensure(pos) until the next Ensure.
    const uint8_t* At(uint64_t pos) const { return buffer_.get() + (pos - base_); }
    size_t Avail(uint64_t pos) const { return size_t(base_ + length_ - pos); }

private:
    const MpegReadAt& read_;
    uint64_t end_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t base_ = 0;
    size_t length_ = 0;
    bool failed_ = false;
};

// Frame length at pos (with padding), 0 when no header of the stream starts there.
size_t FrameAt(Window& w, uint64_t pos, const MpegFrameHeader* stream, int freeSize, MpegFrameHeader* h) {
    if (pos + 4 > w.End() || !w.Ensure(pos)) return 0;
    const uint8_t* data = w.At(pos);
    int bytes;
    if (stream && freeSize > 0) {
        bytes = ParseFrameHeader(data, 4, h);
        if (!h->syncKind) return 0;
        if (h->bitRateIndex == 0) bytes = freeSize;
    } else {
        bytes = ParseFrameHeader(data, w.Avail(pos), h);
    }
    if (bytes <= 0 || (stream && !MpegSameStream(*stream, *h))) return 0;
    return size_t(bytes) + (h->paddingBit ? MpegPaddingBytes(*h) : 0);
}

// The first header that the next frame confirms (or that ends the data exactly).
bool FindStream(Window& w, uint64_t from, const MpegFrameHeader* stream, int freeSize, uint64_t* at,
                MpegFrameHeader* h) {
    for (uint64_t pos = from; pos + 4 <= w.End(); ++pos) {
        if (!w.Ensure(pos)) return false;
        if (*w.At(pos) != 0xFF) continue;
        size_t len = FrameAt(w, pos, stream, freeSize, h);
        if (!len) continue;
        MpegFrameHeader next;
        uint64_t nextPos = pos + len;
        if (nextPos == w.End() || (nextPos + 4 <= w.End() && FrameAt(w, nextPos, h, freeSize, &next))) {
            *at = pos;
            return true;
        }
    }
    return false;
}

// Byte range of the audio between leading and trailing tags; false when the
// source cannot be read.
bool AudioRange(const MpegReadAt& read, uint64_t size, uint64_t* begin, uint64_t* end) {
    uint64_t b = 0, e = size;
    uint8_t d[32];
    // ID3v2 tags (one after another is possible).
    while (e - b >= 10) {
        if (!read(b, d, 10)) return false;
        if (std::memcmp(d, "ID3", 3) || d[3] == 0xFF || ((d[6] | d[7] | d[8] | d[9]) & 0x80)) break;
        uint64_t len = (uint64_t(d[6]) << 21) | (uint64_t(d[7]) << 14) | (uint64_t(d[8]) << 7) | d[9];
        len += 10 + ((d[5] & 0x10) ? 10 : 0);
        b += len < e - b ? len : e - b;
    }
    bool changed = true;
    while (changed) {
        changed = false;
        if (e - b >= 128) {
            if (!read(e - 128, d, 3)) return false;
            if (!std::memcmp(d, "TAG", 3)) {
                e -= 128;
                changed = true;
            }
        }
        if (e - b >= 32) {
            if (!read(e - 32, d, 32)) return false;
            if (!std::memcmp(d, "APETAGEX", 8)) {
                uint64_t len = uint64_t(d[12]) | (uint64_t(d[13]) << 8) | (uint64_t(d[14]) << 16) |
                               (uint64_t(d[15]) << 24);
                // The size counts the footer itself: a smaller one is no tag,
                // and taking it would never move the end (a hang).
                if (len >= 32) {
                    if (d[23] & 0x80) len += 32;  // a header precedes the items
                    e -= len < e - b ? len : e - b;
                    changed = true;
                }
            }
        }
    }
    *begin = b;
    *end = e;
    return true;
}

}  // namespace

MpegFileResult DecodeMpegSource(const MpegReadAt& read, uint64_t size, const MpegFileOptions& options) {
    MpegFileResult result;
    const char* const kReadError = "cannot read the file";
    uint64_t begin = 0, end = 0;
    if (!AudioRange(read, size, &begin, &end)) {
        result.error = kReadError;
        return result;
    }
    Window w(read, end);
    uint64_t pos = 0;
    MpegFrameHeader stream;
    if (!FindStream(w, begin, nullptr, 0, &pos, &stream)) {
        result.error = w.Failed() ? kReadError : "no MPEG audio frame found";
        return result;
    }
    w.Ensure(pos);
    const int frameSize = ParseFrameHeader(w.At(pos), w.Avail(pos), &stream);
    const int freeSize = stream.bitRateIndex == 0 ? frameSize : 0;

    std::unique_ptr<MpegDecoder, void (*)(MpegDecoder*)> decoder(MpegDecoderCreate(), MpegDecoderDestroy);
    if (!decoder) {
        result.error = "out of memory";
        return result;
    }
    DecoderInit(decoder.get(), true);
    if (!DecoderSetup(decoder.get(), &stream, frameSize, options.reduction, 0, options.conversion,
                      options.frequencyLimit)) {
        result.error = "unsupported MPEG audio stream";
        return result;
    }
    if (options.configure) options.configure(decoder.get());
    GetDecodeInfo(decoder.get(), &result.info);
    result.header = stream;

    std::vector<uint8_t> pcm(kMpegMaxPcmBytes);
    bool first = true;
    while (pos + 4 <= end) {
        MpegFrameHeader h;
        size_t len = FrameAt(w, pos, &stream, freeSize, &h);
        if (!len) {
            if (w.Failed()) break;
            // Damage or junk between frames: look for the next confirmed header.
            if (!FindStream(w, pos + 1, &stream, freeSize, &pos, &h)) break;
            continue;
        }
        if (pos + len > end) break;  // a truncated last frame
        const uint8_t* frame = w.At(pos);
        if (first && IsStreamInfoFrame(frame, len, h)) {
            first = false;
            pos += len;
            continue;
        }
        first = false;
        MpegDecodeResult r = DecodeFrame(decoder.get(), frame, len, pcm.data());
        if (r.consumed <= 0) {
            ++pos;
            continue;
        }
        if (options.sink) {
            if (!options.sink(pcm.data(), size_t(r.produced))) {
                result.error = "cannot write the decoded audio";
                return result;
            }
        } else {
            result.pcm.insert(result.pcm.end(), pcm.begin(), pcm.begin() + r.produced);
        }
        ++result.frames;
        pos += size_t(r.consumed);
    }
    if (w.Failed()) {
        result.error = kReadError;
    } else if (result.frames == 0) {
        result.error = "no decodable MPEG audio frame";
    }
    return result;
}

MpegFileResult DecodeMpegFile(const uint8_t* bytes, size_t size, const MpegFileOptions& options) {
    MpegReadAt read = [bytes, size](uint64_t offset, uint8_t* dst, size_t n) {
        if (offset > size || n > size - offset) return false;
        if (n) std::memcpy(dst, bytes + offset, n);
        return true;
    };
    return DecodeMpegSource(read, size, options);
}
