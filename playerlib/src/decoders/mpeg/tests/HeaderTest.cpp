// Frame headers: sizes, bit rates, refusals, the sync search and free format.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MpegDecoder.h"

namespace {

// Checks how a four-byte MPEG audio header becomes a frame size and bit rate, and when it is
// refused with size 0. A table drives the fixed-rate cases, and separate tests cover single header
// fields, inputs under four bytes and the search past junk. Free format has no rate in its header,
// so those tests build whole streams whose frame spacing is the only source of the size. Sizes are
// compared without the padding slot.
struct SizeCase {
    const char* name;
    uint8_t bytes[4];
    int size;       // without padding, 0 = refused
    int bitRate;
    int syncKind;
};

const SizeCase kSizeCases[] = {
    {"mpeg1 layer3 128k 44.1", {0xFF, 0xFB, 0x90, 0x00}, 417, 128000, 1},
    {"mpeg1 layer3 128k 48", {0xFF, 0xFB, 0x94, 0x00}, 384, 128000, 1},
    {"mpeg2 layer3 64k 22.05", {0xFF, 0xF3, 0x80, 0x00}, 208, 64000, 1},
    {"mpeg2.5 layer3 8k 11.025", {0xFF, 0xE3, 0x10, 0x00}, 52, 8000, 2},
    {"mpeg1 layer1 384k 48", {0xFF, 0xFF, 0xC4, 0x00}, 384, 384000, 1},
    {"mpeg1 layer2 192k 44.1", {0xFF, 0xFD, 0xA0, 0x00}, 626, 192000, 1},
    {"bit-rate index 15", {0xFF, 0xFB, 0xF0, 0x00}, 0, 0, 0},
    {"sampling index 3", {0xFF, 0xFB, 0x9C, 0x00}, 0, 0, 0},
    {"layer code 0", {0xFF, 0xF9, 0x90, 0x00}, 0, 0, 0},
    {"reserved version 0xFFE + 1", {0xFF, 0xEB, 0x90, 0x00}, 0, 0, 0},
    {"no sync", {0xFF, 0x03, 0x90, 0x00}, 0, 0, 0},
};

TEST(MpegHeader, SizesRatesAndRefusals) {
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(c.name);
        // Exactly four bytes on the heap: an over-read shows under ASan.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[4]);
        std::copy(c.bytes, c.bytes + 4, bytes.get());
        MpegFrameHeader h;
        // Starting at -1 proves that a refusal writes 0 to the rate rather than leaving it
        // untouched.
        int rate = -1;
        EXPECT_EQ(ParseFrameHeaderRate(bytes.get(), 4, &h, &rate), c.size);
        EXPECT_EQ(rate, c.bitRate);
        // A refused header has no sync kind to compare.
        if (c.size) {
            EXPECT_EQ(h.syncKind, c.syncKind);
        }
    }
}

TEST(MpegHeader, FieldsOfMpeg2AndMpeg25Headers) {
    const uint8_t mpeg2[4] = {0xFF, 0xF3, 0x84, 0x64};
    MpegFrameHeader h;
    ASSERT_GT(ParseFrameHeader(mpeg2, 4, &h), 0);
    EXPECT_EQ(h.idBit, 0);
    EXPECT_EQ(h.layerCode, 1);
    EXPECT_EQ(h.protectionBit, 1);
    EXPECT_EQ(h.sampleRateIndex, 1);
    EXPECT_EQ(h.mode, 1);
    EXPECT_EQ(h.modeExtension, 2);
    EXPECT_EQ(MpegSampleRate(h), 24000);
    // The sampling index is 2 here, which means 8000 Hz only under MPEG-2.5, so the rate must
    // depend on the sync kind too.
    const uint8_t mpeg25[4] = {0xFF, 0xE3, 0x18, 0xC0};
    ASSERT_GT(ParseFrameHeader(mpeg25, 4, &h), 0);
    EXPECT_EQ(h.syncKind, 2);
    EXPECT_EQ(MpegSampleRate(h), 8000);
    EXPECT_EQ(h.mode, 3);
}

TEST(MpegHeader, NeverReadsFewerThanFourBytes) {
    for (size_t n = 0; n < 4; ++n) {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[n + 1]);
        const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
        // These are the first bytes of a header that is valid when whole, so only the length can
        // cause the refusal.
        std::copy(header, header + n, bytes.get());
        MpegFrameHeader h;
        EXPECT_EQ(ParseFrameHeader(bytes.get(), n, &h), 0) << n;
        int rate;
        size_t offset;
        EXPECT_EQ(FindFrameHeader(bytes.get(), n, &h, &rate, &offset), 0) << n;
    }
}

TEST(MpegHeader, FindSkipsJunkBeforeTheFirstSync) {
    // The 0xFF at offset 2 is followed by 0x00 and must be passed over; the real header starts at
    // offset 4.
    std::vector<uint8_t> bytes = {0x00, 0x12, 0xFF, 0x00, 0xFF, 0xFB, 0x90, 0x00, 0, 0};
    MpegFrameHeader h;
    int rate = 0;
    size_t offset = 99;
    EXPECT_EQ(FindFrameHeader(bytes.data(), bytes.size(), &h, &rate, &offset), 417);
    EXPECT_EQ(offset, 4u);
    EXPECT_EQ(rate, 128000);
    EXPECT_EQ(FindFrameHeader(bytes.data(), 3, &h, &rate, &offset), 0);
}

// Frames of `distance` bytes (plus padding where a frame's bit is set), with
// bytes between headers that never look like the frame start.
std::vector<uint8_t> FreeFormatStream(uint8_t b1, int distance, int padBytes, int frames,
                                      bool padFirst) {
    std::vector<uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        bool pad = padFirst && f == 0;
        size_t start = out.size();
        out.push_back(0xFF);
        out.push_back(b1);
        out.push_back(uint8_t(0x00 | (pad ? 0x02 : 0x00)));  // bit rate 0, 44.1 kHz
        out.push_back(0xC0);
        // The length counts from the frame's start, so `distance` includes the four header bytes.
        // The 0x55 filler holds no 0xFF and cannot imitate a sync.
        out.resize(start + size_t(distance + (pad ? padBytes : 0)), 0x55);
    }
    return out;
}

TEST(MpegHeader, FreeFormatSizeIsTheFrameDistance) {
    struct Case {
        const char* name;
        uint8_t b1;
        int pad;
        bool padFirst;
    } cases[] = {
        {"layer3", 0xFB, 1, false},
        {"layer3 padded first frame", 0xFB, 1, true},
        {"layer2 padded first frame", 0xFD, 1, true},
        // A Layer I padding slot is 4 bytes.
        {"layer1 padded first frame", 0xFF, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> s = FreeFormatStream(c.b1, 700, c.pad, 6, c.padFirst);
        MpegFrameHeader h;
        int rate = 0;
        // With a padded first frame the second header lies at 701, or 704 for Layer I, yet 700 is
        // expected because the padding is taken off.
        EXPECT_EQ(ParseFrameHeaderRate(s.data(), s.size(), &h, &rate), 700);
        EXPECT_GT(rate, 0);
    }
    // A lone frame with nothing after it has no measurable size.
    std::vector<uint8_t> lone = FreeFormatStream(0xFB, 700, 1, 1, false);
    MpegFrameHeader h;
    EXPECT_EQ(ParseFrameHeader(lone.data(), lone.size(), &h), 0);
}

}  // namespace
