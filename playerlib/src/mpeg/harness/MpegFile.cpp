/*
 * Decodes an MPEG audio file held in memory to PCM. Tags at both ends are cut off first, then the
 * first header that its successor confirms becomes the reference for the stream, and the decode
 * loop accepts a later frame only when its header agrees. Search and loop measure frames with the
 * same helper, so they agree on where the next one starts. PCM goes to the caller's sink, or
 * gathers in the result without one.
 */
#include "MpegFile.h"

#include <cstring>
#include <memory>

namespace {

// Bit rate and padding are left out because they may change from frame to frame. The mode counts
// only as mono (3) or not, so a switch between stereo and joint stereo stays within the stream.
bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.syncKind == b.syncKind && a.idBit == b.idBit && a.layerCode == b.layerCode &&
           a.sampleRateIndex == b.sampleRateIndex && (a.mode == 3) == (b.mode == 3);
}

// Frame length at pos (with padding), 0 when no header of the stream starts there.
size_t FrameAt(const uint8_t* data, size_t size, size_t pos, const MpegFrameHeader* stream,
               int freeSize, MpegFrameHeader* h) {
    if (pos + 4 > size) return 0;
    size_t window = size - pos;
    int bytes;
    if (stream && freeSize > 0) {
        bytes = ParseFrameHeader(data + pos, 4, h);
        if (!h->syncKind) return 0;
        // A free-format header (index 0) carries no length, so the size measured on the first
        // frame is used.
        if (h->bitRateIndex == 0) bytes = freeSize;
    } else {
        bytes = ParseFrameHeader(data + pos, window, h);
    }
    if (bytes <= 0 || (stream && !SameStream(*stream, *h))) return 0;
    // The parsed size lacks the padding: a 128 kbit/s Layer III frame at 44100 Hz has 417 bytes,
    // or 418 with the padding bit set.
    return size_t(bytes) + (h->paddingBit ? MpegPaddingBytes(*h) : 0);
}

// The first header that the next frame confirms (or that ends the data exactly).
bool FindStream(const uint8_t* data, size_t size, size_t from, const MpegFrameHeader* stream,
                int freeSize, size_t* at, MpegFrameHeader* h) {
    for (size_t pos = from; pos + 4 <= size; ++pos) {
        if (data[pos] != 0xFF) continue;
        size_t len = FrameAt(data, size, pos, stream, freeSize, h);
        if (!len) continue;
        MpegFrameHeader next;
        size_t nextPos = pos + len;
        // The follower is compared with the candidate, which weeds out a chance 0xFF inside sound
        // data. A frame that runs past the end, or leaves one to three stray bytes, is not
        // confirmed.
        if (nextPos == size || (nextPos + 4 <= size && FrameAt(data, size, nextPos, h, freeSize, &next))) {
            *at = pos;
            return true;
        }
    }
    return false;
}

// A Xing/Info or VBRI frame carries stream information, not sound.
bool IsInfoFrame(const uint8_t* frame, size_t len, const MpegFrameHeader& h) {
    if (h.layerCode != 1) return false;
    static const int kSide[2][2] = {{9, 17}, {17, 32}};
    // The tag follows the header, the CRC (present when the bit is 0) and the side information: 4
    // + 0 + 32 = 36 for MPEG-1 stereo without CRC.
    size_t off = 4 + (h.protectionBit ? 0 : 2) + size_t(kSide[h.idBit][h.mode == 3 ? 0 : 1]);
    if (off + 4 <= len && (!std::memcmp(frame + off, "Xing", 4) || !std::memcmp(frame + off, "Info", 4)))
        return true;
    return len >= 40 && !std::memcmp(frame + 36, "VBRI", 4);
}

}  // namespace

void MpegAudioRange(const uint8_t* bytes, size_t size, size_t* begin, size_t* end) {
    size_t b = 0, e = size;
    const uint8_t* d = bytes;
    // ID3v2 tags (one after another is possible).
    while (e - b >= 10 && !std::memcmp(d + b, "ID3", 3) && d[b + 3] != 0xFF &&
           !((d[b + 6] | d[b + 7] | d[b + 8] | d[b + 9]) & 0x80)) {
        // Each size byte holds seven bits: 00 00 02 01 gives 2 * 128 + 1 = 257, so with the
        // ten-byte tag header the next data starts 267 bytes on.
        size_t len = (size_t(d[b + 6]) << 21) | (size_t(d[b + 7]) << 14) | (size_t(d[b + 8]) << 7) | d[b + 9];
        len += 10 + ((d[b + 5] & 0x10) ? 10 : 0);
        if (len > e - b) len = e - b;
        b += len;
    }
    bool changed = true;
    while (changed) {
        changed = false;
        if (e - b >= 128 && !std::memcmp(d + e - 128, "TAG", 3)) {
            e -= 128;
            changed = true;
        }
        if (e - b >= 32 && !std::memcmp(d + e - 32, "APETAGEX", 8)) {
            const uint8_t* f = d + e - 32;
            size_t len = size_t(f[12]) | (size_t(f[13]) << 8) | (size_t(f[14]) << 16) | (size_t(f[15]) << 24);
            if (f[23] & 0x80) len += 32;  // a header precedes the items
            e -= len < e - b ? len : e - b;
            changed = true;
        }
    }
    *begin = b;
    *end = e;
}

MpegFileResult DecodeMpegFile(const uint8_t* bytes, size_t size, const MpegFileOptions& options) {
    MpegFileResult result;
    size_t begin = 0, end = 0;
    MpegAudioRange(bytes, size, &begin, &end);
    const uint8_t* data = bytes;
    size_t pos = 0;
    MpegFrameHeader stream;
    if (!FindStream(data, end, begin, nullptr, 0, &pos, &stream)) {
        result.error = "no MPEG audio frame found";
        return result;
    }
    // Free format is measured once over all the remaining data; later searches and length checks
    // reuse the figure.
    const int freeSize = stream.bitRateIndex == 0 ? ParseFrameHeader(data + pos, end - pos, &stream) : 0;
    const int frameSize = ParseFrameHeader(data + pos, end - pos, &stream);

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

    // Each frame overwrites this buffer, so a sink must copy what it wants to keep.
    std::vector<uint8_t> pcm(kMpegMaxPcmBytes);
    bool first = true;
    while (pos + 4 <= end) {
        MpegFrameHeader h;
        size_t len = FrameAt(data, end, pos, &stream, freeSize, &h);
        if (!len) {
            // Damage or junk between frames: look for the next confirmed header.
            if (!FindStream(data, end, pos + 1, &stream, freeSize, &pos, &h)) break;
            continue;
        }
        if (pos + len > end) break;  // a truncated last frame
        if (first && IsInfoFrame(data + pos, len, h)) {
            first = false;
            pos += len;
            continue;
        }
        first = false;
        MpegDecodeResult r = DecodeFrame(decoder.get(), data + pos, len, pcm.data());
        // Moving on one byte keeps the loop from trying the same frame for ever.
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
    // Damage after at least one decoded frame is not an error; the sound decoded so far stands.
    if (result.frames == 0) result.error = "no decodable MPEG audio frame";
    return result;
}
