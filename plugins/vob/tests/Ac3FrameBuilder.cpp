/*
 * Predicts how many bits a decoder will read for each mantissa, then writes header, side
 * information and mantissas in the exact order the syntax demands, pads to the frame size and
 * fills in the CRC words. Sizes supplies the widths, BitWriter packs the fields and FixAc3Crc runs
 * last because it covers all other bytes. Nothing in the stream states the mantissa widths, so a
 * width that differs from the decoder's own allocation shifts every field behind it.
 */
#include "Ac3FrameBuilder.h"

#include <cstddef>

#include "Ac3Tables.h"

namespace kova::vob::testing {
namespace {

class BitWriter {
public:
    // Most significant bit first, across byte boundaries: a 5-bit 8 followed by a 3-bit 0 gives
    // the byte 0x40. Each new byte starts as zero, so only one bits need setting. Bits of value
    // above the given width are dropped silently.
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
            ++bits_;
        }
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::size_t bits_ = 0;
};

constexpr int kFrmsizecod = 36;  // 640 kbit/s
constexpr int kFullEnd = 73;     // chbwcod 0: bins 0 to 72
constexpr int kCplStart = 37;    // cplbegf 0
constexpr int kCplEnd = 73;      // cplendf 0: three bands of 12 bins

// Exponents: the first absolute, then D15 groups of three unchanged values.
void PutExponents(BitWriter& w, int first, int groups) {
    w.Put(static_cast<uint32_t>(first), 4);
    // Three base-5 digits, each the change plus 2, so 2, 2, 2 packs to 62 and means no change.
    for (int g = 0; g < groups; ++g) w.Put(2 * 25 + 2 * 5 + 2, 7);
}

// Needs one to eight segments: the count is sent less one in 3 bits, so an empty list must not get
// here.
void PutDelta(BitWriter& w, const std::vector<Ac3BuildDelta>& delta) {
    w.Put(static_cast<uint32_t>(delta.size() - 1), 3);
    for (const Ac3BuildDelta& d : delta) {
        w.Put(static_cast<uint32_t>(d.offset), 5);
        w.Put(static_cast<uint32_t>(d.length), 4);
        w.Put(static_cast<uint32_t>(d.ba), 3);
    }
}

// Mantissa sizes of the bins start to end of one channel (see the header).
bool Sizes(const Ac3BuildFrame& f, int exponent, int start, int end, bool withDelta, int* bits) {
    int mask[50];
    // Row 0 belongs to the 48 kHz rate code that BuildAc3Frame writes; the two must change
    // together.
    for (int band = 0; band < 50; ++band) mask[band] = kAc3HearingThreshold[0][band];
    if (withDelta) {
        int band = 0;
        for (const Ac3BuildDelta& d : f.delta) {
            // Offsets count from the end of the previous segment. The segments {0,2,0}, {4,15,6},
            // {1,1,3} move bands 0 and 1 by -512, bands 6 to 20 by +384 and band 22 by -128; no
            // code stands for zero.
            band += d.offset;
            for (int n = 0; n < d.length && band < 50; ++n, ++band) mask[band] += (d.ba >= 4 ? d.ba - 3 : d.ba - 4) * 128;
        }
    }
    // The defaults 63 and 15 give ((63 - 15) * 16 + 15) * 4 = 3132; 31 and 0 give 1024.
    const int snroffset = ((f.csnroffst - 15) * 16 + f.fsnroffst) * 4;
    const int floor = kAc3Floor[f.floorcod];
    // An exponent step is worth 128: exponent 4 gives 2560, exponent 12 gives 1536.
    const int psd = 3072 - (exponent << 7);
    for (int bin = start; bin < end; ++bin) {
        int m = mask[kAc3BinToBand[bin]] - snroffset - floor;
        // The clamp and the rounding down to steps of 32 happen above the floor, which is taken
        // off first and put back after.
        m = ((m < 0 ? 0 : m) & 0x1fe0) + floor;
        int address = (psd - m) >> 5;
        address = address < 0 ? 0 : (address > 63 ? 63 : address);
        const int bap = kAc3BapTable[address];
        // These codes use symmetric quantisers, some of them packing several mantissas into one
        // code word, which putMantissa cannot write. The caller turns this into an empty frame.
        if (bap > 0 && bap < 6) return false;
        bits[bin] = bap == 0 ? 0 : (bap < 14 ? bap - 1 : (bap == 14 ? 14 : 16));
    }
    return true;
}

// Starts from zero with no final inversion, which makes the remainder linear in the message bits;
// FixAc3Crc depends on that.
unsigned Crc16(const uint8_t* p, std::size_t n) {
    unsigned crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= unsigned{p[i]} << 8;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) & 0xffff : (crc << 1) & 0xffff;
    }
    return crc;
}

}  // namespace

std::vector<uint8_t> BuildAc3Frame(const Ac3BuildFrame& f) {
    const bool cpl = f.coupling && f.acmod == 2;
    // With coupling the channels stop at bin 37 and the shared coupling channel carries the bins
    // above.
    const int chEnd = cpl ? kCplStart : kFullEnd;
    int bits[3][256] = {};
    for (int ch = 0; ch < 2; ++ch)
        if (!Sizes(f, f.ch[ch].exponent, 0, chEnd, true, bits[ch])) return {};
    if (cpl && !Sizes(f, f.cpl.exponent, kCplStart, kCplEnd, false, bits[2])) return {};
    const auto putMantissa = [&](BitWriter& out, int16_t mantissa, int size) {
        // Keeps the top bits of the two's complement value: -12000 is 0xD120, and in 5 bits
        // becomes 11010.
        if (size) out.Put(static_cast<uint16_t>(mantissa) >> (16 - size), size);
    };
    BitWriter w;
    // Synchronisation information: crc1 is written last.
    w.Put(0x0B77, 16);
    w.Put(0, 16);
    w.Put(0, 2);  // 48 kHz
    w.Put(kFrmsizecod, 6);
    // Bit stream information.
    w.Put(8, 5);  // bsid
    w.Put(0, 3);  // bsmod
    w.Put(static_cast<uint32_t>(f.acmod), 3);
    if (f.acmod == 2) w.Put(0, 2);  // dsurmod
    w.Put(0, 1);                    // lfeon
    // A dual mono stream repeats these fields for its second programme.
    for (int pass = 0; pass < (f.acmod == 0 ? 2 : 1); ++pass) w.Put(27 << 3, 8);  // dialnorm, no compr, langcod, mixlevel
    w.Put(0, 5);  // copyrightb, origbs, timecod1e, timecod2e, addbsie

    // Block 0 sends every parameter and the later blocks reuse them, so one set of mantissa sizes
    // holds for all six. Only the block switches and the mantissas vary from block to block.
    for (int blk = 0; blk < 6; ++blk) {
        for (const auto& c : f.ch) w.Put(c.blksw[blk], 1);
        w.Put(0, 2);  // dithflag
        w.Put(0, f.acmod == 0 ? 2 : 1);  // dynrnge (dynrng2e)
        w.Put(blk == 0, 1);               // cplstre
        if (blk == 0) {
            w.Put(cpl, 1);
            if (cpl) {
                w.Put(3, 2);  // both channels in coupling
                w.Put(f.phaseFlagsInUse, 1);
                w.Put(0, 4);  // cplbegf
                w.Put(0, 4);  // cplendf
                w.Put(0, 2);  // cplbndstrc: three bands
            }
        }
        if (cpl) {
            for (int ch = 0; ch < 2; ++ch) {
                w.Put(blk == 0, 1);  // cplcoe
                if (blk != 0) continue;
                w.Put(0, 2);  // mstrcplco
                for (int b = 0; b < 3; ++b) {
                    w.Put(static_cast<uint32_t>(f.cplcoexp[ch][b]), 4);
                    w.Put(static_cast<uint32_t>(f.cplcomant[ch][b]), 4);
                }
            }
            if (f.phaseFlagsInUse && blk == 0)
                for (bool flag : f.phsflg) w.Put(flag, 1);
        }
        if (f.acmod == 2) {
            w.Put(blk == 0, 1);  // rematstr, every band off
            // The number of rematrixing flags depends on where coupling begins: two for cplbegf 0,
            // four without coupling.
            if (blk == 0) w.Put(0, cpl ? 2 : 4);
        }
        // Exponent strategies: D15 in block 0, reused after.
        const uint32_t strategy = blk == 0 ? 1 : 0;
        if (cpl) w.Put(strategy, 2);
        w.Put(strategy, 2);
        w.Put(strategy, 2);
        if (blk == 0) {
            if (!cpl) w.Put(0, 6), w.Put(0, 6);  // chbwcod 0
            if (cpl) {
                // Coupling exponents are sent halved and doubled by the decoder, hence the even
                // value; an odd one would come back one lower than Sizes assumed.
                w.Put(static_cast<uint32_t>(f.cpl.exponent / 2), 4);
                for (int g = 0; g < (kCplEnd - kCplStart) / 3; ++g) w.Put(62, 7);
            }
            for (const auto& c : f.ch) {
                PutExponents(w, c.exponent, (chEnd - 1) / 3);
                w.Put(0, 2);  // gainrng
            }
        }
        // Allocation parameters in block 0 (see the header).
        w.Put(blk == 0, 1);  // baie
        if (blk == 0) {
            // Sizes models none of the decay and gain codes, so other values may let the
            // excitation pass the threshold and make the widths wrong.
            w.Put(2, 2);  // sdcycod
            w.Put(1, 2);  // fdcycod
            w.Put(1, 2);  // sgaincod
            w.Put(0, 2);  // dbpbcod
            w.Put(static_cast<uint32_t>(f.floorcod), 3);
        }
        w.Put(blk == 0, 1);  // snroffste
        if (blk == 0) {
            w.Put(static_cast<uint32_t>(f.csnroffst), 6);
            for (int n = 0; n < (cpl ? 3 : 2); ++n) {
                w.Put(static_cast<uint32_t>(f.fsnroffst), 4);
                w.Put(static_cast<uint32_t>(f.fgaincod), 3);
            }
        }
        if (cpl) {
            w.Put(blk == 0, 1);  // cplleake
            if (blk == 0) w.Put(0, 6);
        }
        const bool delta = blk == 0 && !f.delta.empty();
        w.Put(delta, 1);  // deltbaie
        if (delta) {
            // Matches the call to Sizes that leaves the deltas out for the coupling channel.
            if (cpl) w.Put(2, 2);  // no coupling delta
            w.Put(1, 2);
            w.Put(1, 2);
            PutDelta(w, f.delta);
            PutDelta(w, f.delta);
        }
        w.Put(0, 1);  // skiple
        for (int ch = 0; ch < 2; ++ch) {
            for (int bin = 0; bin < chEnd; ++bin) putMantissa(w, f.ch[ch].mantissa[blk][bin], bits[ch][bin]);
            // The coupling mantissas come once, right behind those of the first coupled channel.
            if (cpl && ch == 0)
                for (int bin = kCplStart; bin < kCplEnd; ++bin) putMantissa(w, f.cpl.mantissa[blk][bin], bits[2][bin]);
        }
    }
    std::vector<uint8_t> bytes = w.Bytes();
    // Even 16 bits in each of 73 bins, two channels and six blocks come to 1752 bytes, so the
    // 2560-byte frame holds them and the rest is zero padding.
    bytes.resize(static_cast<std::size_t>(Ac3FrameBytes(0, kFrmsizecod)), 0);
    FixAc3Crc(bytes);
    return bytes;
}

// crc2 closes the frame; crc1 opens its first 5/8 and is solved for bit by bit,
// the remainder being linear in the crc1 word.
void FixAc3Crc(std::vector<uint8_t>& f) {
    const std::size_t words = f.size() / 2;
    // For 2560 bytes this is (640 + 160) * 2 = 1600.
    const std::size_t first = ((words >> 1) + (words >> 3)) * 2;
    const unsigned crc2 = Crc16(f.data() + first, f.size() - first - 2);
    f[f.size() - 2] = static_cast<uint8_t>(crc2 >> 8);
    f[f.size() - 1] = static_cast<uint8_t>(crc2);
    // The old crc1 must be cleared first, or it would count in the remainder of the other bytes.
    f[2] = f[3] = 0;
    const unsigned rest = Crc16(f.data() + 2, first - 2);
    unsigned basis[16];
    for (int bit = 0; bit < 16; ++bit) {
        std::vector<uint8_t> unit(first - 2, 0);
        unit[0] = static_cast<uint8_t>((1u << bit) >> 8);
        unit[1] = static_cast<uint8_t>(1u << bit);
        // The remainder that this one bit of crc1 adds when all other bytes are zero.
        basis[bit] = Crc16(unit.data(), unit.size());
    }
    // Combining remainders by XOR tests each candidate without running over the 5/8 again. The
    // polynomial has a constant term, so exactly one word brings the remainder to zero.
    for (unsigned word = 0; word < 0x10000; ++word) {
        unsigned r = rest;
        for (int bit = 0; bit < 16; ++bit) {
            if (word >> bit & 1) r ^= basis[bit];
        }
        if (r == 0) {
            f[2] = static_cast<uint8_t>(word >> 8);
            f[3] = static_cast<uint8_t>(word);
            return;
        }
    }
}

}  // namespace kova::vob::testing
