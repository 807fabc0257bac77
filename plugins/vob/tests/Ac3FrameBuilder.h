// AC-3 frames written bit by bit for the syntax paths the encoder at hand never
// takes: dual mono (1+1), short blocks, coupling with phase flags, delta bit
// allocation. Every frame is 48 kHz at 640 kbit/s with both CRC words right.
//
// The writer sizes each mantissa by the parametric allocation with the mask
// taken as the hearing threshold plus the deltas, which is what it is for the
// spectra written here: either the SNR offsets are so large that the mask,
// whatever it is, stays under the floor (the defaults, with exponents of at
// most 4: every bin takes 16 bits), or the fast gain is so large and the
// exponents so high that the excitation never reaches the threshold. Only the
// asymmetric quantisers are written (bap 0 or 6 to 15).
#pragma once

#include <cstdint>
#include <vector>

namespace kova::vob::testing {

struct Ac3BuildChannel {
    int exponent = 4;                  // every bin's
    int16_t mantissa[6][256] = {};     // per block and bin: value about mantissa / 32768 * 2^-exponent,
                                       // the bits below the bin's size dropped
    bool blksw[6] = {};                // the block is a pair of short transforms
};

struct Ac3BuildDelta {
    int offset, length, ba;  // deltoffst, deltlen, deltba of one segment
};

struct Ac3BuildFrame {
    int acmod = 2;  // 0 (1+1) or 2 (2/0)
    Ac3BuildChannel ch[2];
    // Coupling (2/0 only): both channels from bin 37 to bin 73 (three bands of
    // 12 bins), coordinates set in block 0 and reused.
    bool coupling = false;
    Ac3BuildChannel cpl;                // the coupling channel's mantissas and exponent (even)
    int cplcoexp[2][3] = {};            // per channel and band (mstrcplco 0)
    int cplcomant[2][3] = {};
    bool phaseFlagsInUse = false;
    bool phsflg[3] = {};
    // Delta bit allocation for both full-bandwidth channels, sent in block 0.
    std::vector<Ac3BuildDelta> delta;
    // Allocation parameters of every channel.
    int csnroffst = 63;
    int fsnroffst = 15;
    int floorcod = 0;
    int fgaincod = 0;
};

// Empty when a bin would need a quantiser the writer does not write.
std::vector<uint8_t> BuildAc3Frame(const Ac3BuildFrame& frame);

// Rewrites both CRC words of a whole frame as an encoder would have written them.
void FixAc3Crc(std::vector<uint8_t>& frame);

}  // namespace kova::vob::testing
