/*
 * Supplies the constants that turn AC-3 header codes and bit allocation parameters into rates,
 * decays, gains and thresholds, and computes a frame's size from two of those codes. The data is
 * read-only, and the bin-to-band map is derived from the band starts, so the two stay in step. The
 * tables carry no range check: an index must be validated before the lookup, as Ac3FrameBytes
 * does.
 */
#include "Ac3Tables.h"

namespace kova::vob {

const int kAc3SampleRates[3] = {48000, 44100, 32000};

// Table 5.18
const int kAc3BitRates[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                              192, 224, 256, 320, 384, 448, 512, 576, 640};

// Table 5.8: 1+1, 1/0, 2/0, 3/0, 2/1, 3/1, 2/2, 3/2
const int kAc3FullChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};

// Table 7.6 to 7.11
const int kAc3SlowDecay[4] = {0x0f, 0x11, 0x13, 0x15};
const int kAc3FastDecay[4] = {0x3f, 0x53, 0x67, 0x7b};
const int kAc3SlowGain[4] = {0x540, 0x4d8, 0x478, 0x410};
const int kAc3DbPerBit[4] = {0x000, 0x700, 0x900, 0xb00};
// The last floor is negative, so the entries and what is computed from them must stay signed.
const int kAc3Floor[8] = {0x2f0, 0x2b0, 0x270, 0x230, 0x1f0, 0x170, 0x0f0, -0x800};
const int kAc3FastGain[8] = {0x080, 0x100, 0x180, 0x200, 0x280, 0x300, 0x380, 0x400};

// Table 7.35: first bin of each band; the last entry closes band 49.
constexpr uint8_t kAc3BandStart[51] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,
    17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  31,  34,  37,  40,  43,
    46,  49,  55,  61,  67,  73,  79,  85,  97,  109, 121, 133, 157, 181, 205, 229, 253};

namespace {
// Walks the bins upwards with a band index that only moves forward, so the band starts must be
// ascending. Bin 30 stays in band 28, which covers bins 28 to 30, and bin 31 moves on to band 29.
constexpr std::array<uint8_t, 256> MakeBinToBand() {
    std::array<uint8_t, 256> band{};
    int b = 0;
    for (int bin = 0; bin < 256; ++bin) {
        while (b < 49 && bin >= kAc3BandStart[b + 1]) ++b;
        // The limit on b keeps bins 253 to 255, which lie past the closing entry, in band 49.
        band[bin] = static_cast<uint8_t>(b);
    }
    return band;
}
}  // namespace

// Constant-initialised, since the function and kAc3BandStart are both constexpr: the map is ready
// before any dynamic initialiser runs.
const std::array<uint8_t, 256> kAc3BinToBand = MakeBinToBand();

// Table 7.36
const uint8_t kAc3LogAdd[256] = {
    64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 52, 51, 50,
    49, 48, 47, 47, 46, 45, 44, 44, 43, 42, 41, 41, 40, 39, 38, 38,
    37, 36, 36, 35, 35, 34, 33, 33, 32, 32, 31, 30, 30, 29, 29, 28,
    28, 27, 27, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22, 21, 21, 21,
    20, 20, 19, 19, 19, 18, 18, 18, 17, 17, 17, 16, 16, 16, 15, 15,
    15, 14, 14, 14, 13, 13, 13, 13, 12, 12, 12, 12, 11, 11, 11, 11,
    10, 10, 10, 10, 10, 9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 8,
    7, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 6, 5, 5,
    5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Table 7.37
const int16_t kAc3HearingThreshold[3][50] = {
    {0x04d0, 0x04d0, 0x0440, 0x0400, 0x03e0, 0x03c0, 0x03b0, 0x03b0, 0x03a0, 0x03a0,
     0x03a0, 0x03a0, 0x03a0, 0x0390, 0x0390, 0x0390, 0x0380, 0x0380, 0x0370, 0x0370,
     0x0360, 0x0360, 0x0350, 0x0350, 0x0340, 0x0340, 0x0330, 0x0320, 0x0310, 0x0300,
     0x02f0, 0x02f0, 0x02f0, 0x02f0, 0x0300, 0x0310, 0x0340, 0x0390, 0x03e0, 0x0420,
     0x0460, 0x0490, 0x04a0, 0x0460, 0x0440, 0x0440, 0x0520, 0x0800, 0x0840, 0x0840},
    {0x04f0, 0x04f0, 0x0460, 0x0410, 0x03e0, 0x03d0, 0x03c0, 0x03b0, 0x03b0, 0x03a0,
     0x03a0, 0x03a0, 0x03a0, 0x03a0, 0x0390, 0x0390, 0x0390, 0x0380, 0x0380, 0x0380,
     0x0370, 0x0370, 0x0360, 0x0360, 0x0350, 0x0350, 0x0340, 0x0340, 0x0320, 0x0310,
     0x0300, 0x02f0, 0x02f0, 0x02f0, 0x02f0, 0x0300, 0x0320, 0x0350, 0x0390, 0x03e0,
     0x0420, 0x0450, 0x04a0, 0x0490, 0x0460, 0x0440, 0x0480, 0x0630, 0x0840, 0x0840},
    {0x0580, 0x0580, 0x04b0, 0x0450, 0x0420, 0x03f0, 0x03e0, 0x03d0, 0x03c0, 0x03b0,
     0x03b0, 0x03b0, 0x03a0, 0x03a0, 0x03a0, 0x03a0, 0x03a0, 0x03a0, 0x03a0, 0x03a0,
     0x0390, 0x0390, 0x0390, 0x0390, 0x0380, 0x0380, 0x0380, 0x0370, 0x0360, 0x0350,
     0x0340, 0x0330, 0x0320, 0x0310, 0x0300, 0x02f0, 0x02f0, 0x02f0, 0x0300, 0x0310,
     0x0330, 0x0350, 0x03c0, 0x0410, 0x0470, 0x04a0, 0x0460, 0x0440, 0x0450, 0x04e0},
};

// Table 7.38
const uint8_t kAc3BapTable[64] = {
    0,  1,  1,  1,  1,  1,  2,  2,  3,  3,  3,  4,  4,  5,  5,  6,
    6,  6,  6,  7,  7,  7,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10,
    10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 13, 14,
    14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 15, 15, 15, 15,
};

int Ac3FrameBytes(int fscod, int frmsizecod) {
    // Two size codes share each bit rate, so codes 0 to 37 cover the 19 entries. Rejecting fscod 3
    // here also keeps it out of the default case, which would size it as 44.1 kHz.
    if (fscod < 0 || fscod > 2 || frmsizecod < 0 || frmsizecod > 37) return 0;
    const int kbps = kAc3BitRates[frmsizecod >> 1];
    switch (fscod) {
        case 0: return kbps * 4;  // 48 kHz: 2 words per kbit/s
        case 2: return kbps * 6;  // 32 kHz: 3 words per kbit/s
        default:                  // 44.1 kHz: one padding word on odd codes
            // Both divisions round down. For 192 kbit/s, 294912000 / 44100 gives 6687 bits and /
            // 16 gives 417 words: 834 bytes for code 20, 836 for code 21. The largest product,
            // 983040000 at 640 kbit/s, fits a 32-bit int.
            return ((kbps * 1000 * 1536 / 44100 / 16) + (frmsizecod & 1)) * 2;
    }
}

}  // namespace kova::vob
