// Test fixtures built in memory: a bit writer, syntactically valid random
// Layer I and Layer II frames, and hand-built Layer III frames.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "MpegDecoder.h"

class BitWriter {
public:
    void Put(uint32_t value, int bits);
    void PadTo(size_t bytes);
    size_t Bits() const { return bits_; }
    std::vector<uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

struct HeaderFields {
    int syncKind = 1;   // 1 MPEG-1/2, 2 MPEG 2.5
    int idBit = 1;
    int layer = 2;      // 1, 2 or 3
    int protection = 1;  // 1: no CRC
    int bitRateIndex = 8;
    int rateIndex = 0;
    int padding = 0;
    int mode = 0;
    int modeExtension = 0;
};

HeaderFields Fields(int layer, int id, int rateIndex, int bitRateIndex, int mode, int ext = 0,
                    int protection = 1, int padding = 0);
void PutHeader(BitWriter& w, const HeaderFields& h);
std::vector<uint8_t> HeaderBytes(const HeaderFields& h);

// A random but valid Layer I or Layer II frame of the header's size, sample
// codes never the forbidden all-ones, scale factors kept below full scale.
std::vector<uint8_t> RandomLayer12Frame(const HeaderFields& h, std::mt19937& rng);

// Layer III granule of one channel for HandLayer3Frame: every value is put in
// big values with table 1 (|v| <= 1) so the data stays easy to build.
struct Layer3Channel {
    int globalGain = 150;
    int lines[576] = {};  // in bit-stream order (short blocks: band, window, line)
    // Scale factors in bit-stream order, scalefac_compress 15 (4 bits for the
    // first part, 3 for the rest): 21 long bands; 36 short band-windows; or
    // 8 long bands and 27 short band-windows for a mixed block.
    int scalefac[39] = {};
    int blockType = 0;  // 0 normal, 1 start, 2 short, 3 stop
    int mixed = 0;
    int subblockGain[3] = {};
    // MPEG-2 frames: scalefac_compress and, for it, how many scale factors of
    // how many bits (long blocks) follow.
    int lsfCompress = 0;
    int lsfCount = 0;
    int lsfBits = 0;
    // Raw count-1 region bits after the big values (the newest bit lowest),
    // coded with table B when count1TableB is set.
    uint32_t count1Code = 0;
    int count1Bits = 0;
    int count1TableB = 0;
};

// One MPEG-1 Layer III frame at 44.1 kHz, 128 kbit/s, with the given mode and
// mode extension, main_data_begin as given, two identical granules.
std::vector<uint8_t> HandLayer3Frame(int mode, int modeExtension, int mainDataBegin,
                                     const Layer3Channel* channels, int bigValuesOverride = -1);
// One MPEG-2 Layer III frame at 22.05 kHz, 64 kbit/s, main_data_begin 0; the
// scale factors are the lsf fields' (scalefac_compress 0: none at all).
std::vector<uint8_t> HandLayer3FrameMpeg2(int mode, const Layer3Channel* channels, int modeExtension = 0);
