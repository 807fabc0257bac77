// Frame header parsing, frame sizes and the free-format frame search.
#include "MpegDecoder.h"

#include <cstring>

namespace {

// ISO/IEC 11172-3 2.4.2.3 and ISO/IEC 13818-3 2.4.2.3: bit rates in kbit/s by
// [MPEG-1 ? 1 : 0][layer - 1][index].
const int kBitRates[2][3][16] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
};

// The column is the header's two-bit rate index; DecodeFields refuses index 3, so three columns
// are enough.
const int kSampleRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};

// Sample rate / 50, the unit of the frame-size arithmetic (MPEG 2.5 uses the
// MPEG-2 values; its halved rate is folded into the Layer III factor).
const int kRateUnits[2][3] = {{441, 480, 320}, {882, 960, 640}};

constexpr size_t kFreeFormatWindow = 10000;

int LayerNumber(const MpegFrameHeader& h) { return 4 - h.layerCode; }

// Clears the header first, so short or unsynced input leaves it at its defaults. On true, the
// fields can index the tables above. Bytes FF FB, for instance, give syncKind 1, idBit 1,
// layerCode 1 (Layer III) and protectionBit 1, meaning no CRC.
bool DecodeFields(const uint8_t* b, size_t count, MpegFrameHeader* h) {
    *h = MpegFrameHeader{};
    if (count < 4 || b[0] != 0xFF) return false;
    int top = b[1] >> 4;
    if (top == 0xF) {
        h->syncKind = 1;
    } else if (top == 0xE) {
        // 0xFFE followed by a 1 is the reserved version code, not MPEG 2.5.
        if (b[1] & 0x08) return false;
        h->syncKind = 2;
    } else {
        return false;
    }
    h->idBit = (b[1] >> 3) & 1;
    h->layerCode = (b[1] >> 1) & 3;
    h->protectionBit = b[1] & 1;
    h->bitRateIndex = b[2] >> 4;
    h->sampleRateIndex = (b[2] >> 2) & 3;
    h->paddingBit = (b[2] >> 1) & 1;
    h->privateBit = b[2] & 1;
    h->mode = b[3] >> 6;
    h->modeExtension = (b[3] >> 4) & 3;
    h->copyrightBit = (b[3] >> 3) & 1;
    h->originalBit = (b[3] >> 2) & 1;
    h->emphasis = b[3] & 3;
    // Bit rate index 0 passes, because it marks free format. The other fields stay filled after a
    // refusal here, so callers must look at syncKind and not at them.
    if (h->bitRateIndex == 15 || h->sampleRateIndex == 3 || h->layerCode == 0) {
        h->syncKind = 0;
        return false;
    }
    return true;
}

int RateUnit(const MpegFrameHeader& h) { return kRateUnits[h.idBit][h.sampleRateIndex]; }

// Size in bytes without padding. Layer III of MPEG-1 at 128 kbit/s and 44100 Hz gives 2880 * 128 /
// 882 = 417.
int SizeFromBitRate(const MpegFrameHeader& h, int kbits) {
    int r = RateUnit(h);
    switch (LayerNumber(h)) {
        case 1: return 4 * (240 * kbits / r);
        case 2: return 2880 * kbits / r;
        default:
            if (h.idBit) return 2880 * kbits / r;
            return (h.syncKind == 2 ? 2880 : 1440) * kbits / r;
    }
}

// Two positions hold the same kind of frame when their first two bytes agree.
bool SameStart(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1]; }

// Free format states no rate, so the size is the distance to the next matching start, accepted
// only if stepping on by it keeps landing on frame headers. Returns 0 when no distance holds up.
int FreeFormatSize(const uint8_t* bytes, size_t count, const MpegFrameHeader& h) {
    if (count > kFreeFormatWindow) count = kFreeFormatWindow;
    if (count < 4) return 0;
    size_t start = 24;
    while (start < 2000 && start + 2 <= count) {
        size_t pos = start;
        while (pos + 2 <= count && !SameStart(bytes, bytes + pos)) ++pos;
        if (pos + 2 > count) return 0;
        // Padding varies from frame to frame, so it is taken out here and added back per frame
        // below. A padded Layer III frame whose successor starts at 418 has size 417.
        long size = long(pos) - (h.paddingBit ? MpegPaddingBytes(h) : 0);
        if (size <= 0) return 0;
        // Step frame by frame with each frame's own padding until the end.
        size_t at = pos;
        int matched = 0;
        bool failed = false;
        // Runs only while a whole four-byte header is left, so a last frame that is cut off does
        // not count as a failure.
        while (at + 3 < count) {
            if (!SameStart(bytes, bytes + at)) {
                failed = true;
                break;
            }
            ++matched;
            MpegFrameHeader next;
            if (!DecodeFields(bytes + at, count - at, &next)) {
                failed = true;
                break;
            }
            at += size_t(size) + (next.paddingBit ? MpegPaddingBytes(next) : 0);
        }
        // A match in the last three bytes never enters the loop above; without the count it would
        // pass unchecked.
        if (!failed && matched >= 1) return int(size);
        // The match was only audio data that looks like a header, so the search goes on one byte
        // later.
        start = pos + 1;
    }
    return 0;
}

}  // namespace

// Answers 0 for indexes outside the table, such as the rate index 3 that a refused header still
// carries.
int MpegSampleRate(const MpegFrameHeader& h) {
    if (h.sampleRateIndex < 0 || h.sampleRateIndex > 2 || h.idBit < 0 || h.idBit > 1) return 0;
    int rate = kSampleRates[h.idBit][h.sampleRateIndex];
    return h.syncKind == 2 ? rate / 2 : rate;
}

int MpegPaddingBytes(const MpegFrameHeader& h) { return h.layerCode == 3 ? 4 : 1; }

// Returns the frame's size without padding; callers add MpegPaddingBytes themselves when
// paddingBit is set. The header is written on failure too.
int ParseFrameHeader(const uint8_t* bytes, size_t count, MpegFrameHeader* header) {
    MpegFrameHeader h;
    if (!bytes || !DecodeFields(bytes, count, &h)) {
        *header = h;
        return 0;
    }
    // MPEG 2.5 has no MPEG-1 variant.
    if (h.syncKind == 2 && h.idBit) {
        h.syncKind = 0;
        *header = h;
        return 0;
    }
    *header = h;
    // A 0 from here still leaves syncKind set: the header is valid, but the bytes given were too
    // few or did not show the size.
    if (h.bitRateIndex == 0) return FreeFormatSize(bytes, count, h);
    return SizeFromBitRate(h, kBitRates[h.idBit][LayerNumber(h) - 1][h.bitRateIndex]);
}

int ParseFrameHeaderRate(const uint8_t* bytes, size_t count, MpegFrameHeader* header,
                         int* bitRate) {
    int size = ParseFrameHeader(bytes, count, header);
    if (bitRate) *bitRate = 0;
    if (size <= 0) return 0;
    const MpegFrameHeader& h = *header;
    int rate = 0;
    if (h.bitRateIndex != 0) {
        rate = kBitRates[h.idBit][LayerNumber(h) - 1][h.bitRateIndex] * 1000;
    } else {
        // The size formulas turned round, with 64-bit arithmetic because 2500 * 960 * 1000 already
        // overflows an int. Truncated sizes make the rate approximate: 417 bytes at 44100 Hz give
        // 127706 bit/s.
        long long r = RateUnit(h);
        switch (LayerNumber(h)) {
            case 1: rate = int(size * r * 1000 / 960); break;
            case 2: rate = int(size * r * 1000 / 2880); break;
            default:
                if (h.idBit) {
                    rate = int(size * r * 1000 / 2880);
                } else {
                    rate = int(size * r * 1000 / 1440);
                    if (h.syncKind == 2) rate /= 2;
                }
        }
    }
    if (bitRate) *bitRate = rate;
    return size;
}

// Stops at the first sync pattern even if its header is then refused. In that case the result is 0
// but the offset is set; with no sync at all the offset is left alone.
int FindFrameHeader(const uint8_t* bytes, size_t count, MpegFrameHeader* header, int* bitRate,
                    size_t* offset) {
    if (bitRate) *bitRate = 0;
    *header = MpegFrameHeader{};
    for (size_t i = 0; bytes && i + 1 < count; ++i) {
        if (bytes[i] == 0xFF && ((bytes[i + 1] >> 4) == 0xF || (bytes[i + 1] >> 4) == 0xE)) {
            if (offset) *offset = i;
            return ParseFrameHeaderRate(bytes + i, count - i, header, bitRate);
        }
    }
    return 0;
}

// Bit rate, padding and mode extension may change within a stream. Modes are compared only as mono
// or not, so plain and joint stereo frames can mix.
bool MpegSameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.syncKind == b.syncKind && a.idBit == b.idBit && a.layerCode == b.layerCode &&
           a.sampleRateIndex == b.sampleRateIndex && (a.mode == 3) == (b.mode == 3);
}

bool IsStreamInfoFrame(const uint8_t* frame, size_t count, const MpegFrameHeader& h) {
    if (!frame || h.layerCode != 1) return false;
    // The record follows the side information (and the CRC when there is one).
    static const int kSide[2][2] = {{9, 17}, {17, 32}};
    // MPEG-1 stereo without a CRC gives 4 + 32 = 36, mono 4 + 17 = 21.
    size_t off = 4 + (h.protectionBit ? 0 : 2) + size_t(kSide[h.idBit ? 1 : 0][h.mode == 3 ? 0 : 1]);
    if (off + 4 <= count && (!std::memcmp(frame + off, "Xing", 4) || !std::memcmp(frame + off, "Info", 4)))
        return true;
    // The VBRI tag sits 32 bytes after the header whatever the mode, so this offset does not use
    // the side information size.
    return count >= 40 && !std::memcmp(frame + 36, "VBRI", 4);
}
