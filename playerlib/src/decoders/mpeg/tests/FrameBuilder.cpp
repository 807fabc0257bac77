#include "FrameBuilder.h"

#include <memory>

#include "MpegState.h"

// Appends the low bits of value, most significant first; higher bits are ignored. A zero byte is
// added at each byte boundary and only ones are set in it: Put(5, 3) on an empty writer gives
// 0xA0.
void BitWriter::Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (bits_ % 8));
        ++bits_;
    }
}

// Fills with zero bits up to the given size and moves the write position there too. Content that
// is already longer is left as it is, not cut.
void BitWriter::PadTo(size_t bytes) {
    while (bytes_.size() < bytes) bytes_.push_back(0);
    if (bits_ < bytes * 8) bits_ = bytes * 8;
}

HeaderFields Fields(int layer, int id, int rateIndex, int bitRateIndex, int mode, int ext,
                    int protection, int padding) {
    HeaderFields h;
    h.layer = layer;
    h.idBit = id;
    h.rateIndex = rateIndex;
    h.bitRateIndex = bitRateIndex;
    h.mode = mode;
    h.modeExtension = ext;
    h.protection = protection;
    h.padding = padding;
    return h;
}

// Writes exactly 32 bits. Sync kind 2 clears the twelfth sync bit, as MPEG-2.5 does.
void PutHeader(BitWriter& w, const HeaderFields& h) {
    w.Put(h.syncKind == 2 ? 0xFFE : 0xFFF, 12);
    w.Put(uint32_t(h.idBit), 1);
    w.Put(uint32_t(4 - h.layer), 2);
    w.Put(uint32_t(h.protection), 1);
    w.Put(uint32_t(h.bitRateIndex), 4);
    w.Put(uint32_t(h.rateIndex), 2);
    w.Put(uint32_t(h.padding), 1);
    w.Put(0, 1);
    w.Put(uint32_t(h.mode), 2);
    w.Put(uint32_t(h.modeExtension), 2);
    w.Put(0, 4);
}

std::vector<uint8_t> HeaderBytes(const HeaderFields& h) {
    BitWriter w;
    PutHeader(w, h);
    return w.Bytes();
}

namespace {

// Both ends are included. The standard does not fix how the distribution maps generator output, so
// a seed repeats the same frames only with the same standard library.
int RandomIn(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// From sub-band bound upward, both channels share one allocation and one set of samples but keep
// their own scalefactors. There alloc[1] must equal alloc[0], since sizes and scalefactor fields
// are derived from it.
struct Layer12Plan {
    int channels, subbands, bound;
    int allocBits[32];
    int alloc[2][32];
    int scfsi[2][32];
};

// Bits one sub-band's samples take for allocation code a (one channel).
int SampleBits(const MpegDecoder* d, int layer, int sb, int a) {
    if (!a) return 0;
    if (layer == 1) return 12 * (a + 1);
    // The stored class is one-based. Layer II has 12 groups of three samples, and a grouped class
    // codes all three in one word: 5 bits make 60 in total when grouped and 180 when not.
    const MpegQuantClass& q = Layer2QuantClass(d->l12.quantClass[sb][a] - 1);
    return 12 * (q.grouped ? q.bits : 3 * q.bits);
}

// Must count exactly the fields that RandomLayer12Frame writes, or the frame would outgrow its
// size.
int PlanBits(const MpegDecoder* d, int layer, const Layer12Plan& p, bool crc) {
    // Six bits for each transmitted scalefactor, of which the selection codes send 3, 2, 1 and 2.
    // Code 1 thus costs 2 + 12 = 14 bits with its own field.
    static const int kScfBits[4] = {18, 12, 6, 12};
    int bits = 32 + (crc ? 16 : 0);
    for (int sb = 0; sb < p.subbands; ++sb) {
        int chs = sb < p.bound ? p.channels : 1;
        bits += chs * p.allocBits[sb];
        for (int ch = 0; ch < p.channels; ++ch) {
            int a = p.alloc[ch][sb];
            if (!a) continue;
            bits += layer == 1 ? 6 : 2 + kScfBits[p.scfsi[ch][sb]];
            if (ch < chs) bits += SampleBits(d, layer, sb, a);
        }
    }
    return bits;
}

}  // namespace

// Returns an empty vector when the header yields no frame size or the decoder refuses the stream.
std::vector<uint8_t> RandomLayer12Frame(const HeaderFields& h, std::mt19937& rng) {
    std::vector<uint8_t> head = HeaderBytes(h);
    MpegFrameHeader parsed;
    int size = ParseFrameHeader(head.data(), head.size(), &parsed);
    if (size <= 0) return {};
    size += h.padding ? MpegPaddingBytes(parsed) : 0;
    std::unique_ptr<MpegDecoder, void (*)(MpegDecoder*)> d(MpegDecoderCreate(), MpegDecoderDestroy);
    if (!DecoderSetup(d.get(), &parsed, size, 0, 0, 0, 24000)) return {};

    Layer12Plan p{};
    p.channels = h.mode == 3 ? 1 : 2;
    p.subbands = d->l12.subbands;
    // Only joint stereo has a bound below the sub-band count: extension 0 gives 4 and extension 3
    // gives 16, capped at the sub-bands in use.
    p.bound = h.mode == 1 ? std::min(4 * (h.modeExtension + 1), p.subbands) : p.subbands;
    for (int sb = 0; sb < p.subbands; ++sb) {
        p.allocBits[sb] = h.layer == 1 ? 4 : d->l12.allocBits[sb];
        int top = h.layer == 1 ? 14 : (1 << p.allocBits[sb]) - 1;
        for (int ch = 0; ch < p.channels; ++ch) {
            p.alloc[ch][sb] = (sb < p.bound || ch == 0) ? RandomIn(rng, 0, top) : p.alloc[0][sb];
            p.scfsi[ch][sb] = RandomIn(rng, 0, 3);
        }
    }
    // Trim allocations until the frame holds them.
    while (PlanBits(d.get(), h.layer, p, h.protection == 0) > size * 8) {
        // Each pass lowers one random allocation by a step. Header and allocation fields cannot
        // shrink, so the frame must at least hold those.
        int sb = RandomIn(rng, 0, p.subbands - 1), ch = RandomIn(rng, 0, p.channels - 1);
        if (sb >= p.bound) ch = 0;
        if (p.alloc[ch][sb] > 0) {
            --p.alloc[ch][sb];
            if (sb >= p.bound && p.channels == 2) p.alloc[1][sb] = p.alloc[0][sb];
        }
    }

    BitWriter w;
    PutHeader(w, h);
    if (!h.protection) w.Put(0, 16);  // CRC, not checked by decoders in use here
    for (int sb = 0; sb < p.subbands; ++sb) {
        int chs = sb < p.bound ? p.channels : 1;
        for (int ch = 0; ch < chs; ++ch) w.Put(uint32_t(p.alloc[ch][sb]), p.allocBits[sb]);
    }
    // Index 63 is left out because the standard assigns it no scalefactor. A larger index means a
    // smaller factor.
    auto scale = [&] { w.Put(uint32_t(RandomIn(rng, 12, 62)), 6); };
    if (h.layer == 1) {
        for (int sb = 0; sb < 32; ++sb)
            for (int ch = 0; ch < p.channels; ++ch)
                if (p.alloc[ch][sb]) scale();
        for (int s = 0; s < 12; ++s)
            for (int sb = 0; sb < 32; ++sb) {
                int chs = sb < p.bound ? p.channels : 1;
                for (int ch = 0; ch < chs; ++ch) {
                    int a = p.alloc[ch][sb];
                    // The all-ones word is forbidden for samples, so the top value is one less:
                    // for a = 1 the two-bit codes are 0 to 2.
                    if (a) w.Put(uint32_t(RandomIn(rng, 0, (1 << (a + 1)) - 2)), a + 1);
                }
            }
    } else {
        static const int kScfCount[4] = {3, 2, 1, 2};
        // Layer II sends all selection codes before the first scalefactor, so these stay separate
        // loops.
        for (int sb = 0; sb < p.subbands; ++sb)
            for (int ch = 0; ch < p.channels; ++ch)
                if (p.alloc[ch][sb]) w.Put(uint32_t(p.scfsi[ch][sb]), 2);
        for (int sb = 0; sb < p.subbands; ++sb)
            for (int ch = 0; ch < p.channels; ++ch)
                if (p.alloc[ch][sb])
                    for (int i = 0; i < kScfCount[p.scfsi[ch][sb]]; ++i) scale();
        // Twelve rounds of three samples make the 36 samples of each sub-band.
        for (int gr = 0; gr < 12; ++gr)
            for (int sb = 0; sb < p.subbands; ++sb) {
                int chs = sb < p.bound ? p.channels : 1;
                for (int ch = 0; ch < chs; ++ch) {
                    int a = p.alloc[ch][sb];
                    if (!a) continue;
                    const MpegQuantClass& q = Layer2QuantClass(d->l12.quantClass[sb][a] - 1);
                    if (q.grouped) {
                        // One word holds three samples as digits in base levels, so with 3 levels
                        // the valid codes are 0 to 26.
                        w.Put(uint32_t(RandomIn(rng, 0, q.levels * q.levels * q.levels - 1)), q.bits);
                    } else {
                        for (int i = 0; i < 3; ++i) w.Put(uint32_t(RandomIn(rng, 0, (1 << q.bits) - 2)), q.bits);
                    }
                }
            }
    }
    w.PadTo(size_t(size));
    return w.Bytes();
}

namespace {

// Table B.7, table 1 codes for x, y in 0..1 (hcod, hlen).
void PutPair(BitWriter& w, int x, int y) {
    // Indexed by magnitude, so x and y must lie in -1 to 1. Sign bits follow for nonzero values
    // only, x first: the pair (-1, 1) becomes 000, then 1, then 0.
    static const int kCode[2][2] = {{1, 1}, {1, 0}};
    static const int kLen[2][2] = {{1, 3}, {2, 3}};
    int ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    w.Put(uint32_t(kCode[ax][ay]), kLen[ax][ay]);
    if (ax) w.Put(x < 0 ? 1 : 0, 1);
    if (ay) w.Put(y < 0 ? 1 : 0, 1);
}

int BigValues(const Layer3Channel& c) {
    int last = 0;
    for (int i = 0; i < 576; ++i)
        if (c.lines[i]) last = i + 1;
    return (last + 1) / 2;
}

void PutChannelData(BitWriter& w, const Layer3Channel& c, bool withScalefactors = true) {
    if (withScalefactors) {
        // The counts follow the MPEG-1 band layout: 12 short bands times 3 windows are 36 values,
        // while a mixed block has 8 long bands and 9 short ones times 3, which is 35. The widths 4
        // and 3 must agree with scalefac_compress 15 in the side information.
        int count = 21, wide = 11;  // long: bands 0..10 take slen1
        if (c.blockType == 2) {
            count = c.mixed ? 35 : 36;
            wide = c.mixed ? 17 : 18;
        }
        for (int i = 0; i < count; ++i) w.Put(uint32_t(c.scalefac[i]), i < wide ? 4 : 3);
    }
    for (int i = 0; i < 2 * BigValues(c); i += 2) PutPair(w, c.lines[i], c.lines[i + 1]);
    if (c.count1Bits) w.Put(c.count1Code, c.count1Bits);
}

// The block fields of the side information, table 1 in every region: with
// window switching for block types 1 to 3, else the regions as long as they
// can be.
void PutBlockFields(BitWriter& w, const Layer3Channel& c) {
    // Both forms take 23 bits, so the side information keeps its fixed length. With window
    // switching there are only two table numbers, and the three subblock gains take the place of
    // the region counts.
    if (c.blockType) {
        w.Put(1, 1);  // window switching
        w.Put(uint32_t(c.blockType), 2);
        w.Put(uint32_t(c.mixed), 1);
        w.Put(1, 5);
        w.Put(1, 5);
        for (int g : c.subblockGain) w.Put(uint32_t(g), 3);
        return;
    }
    w.Put(0, 1);
    for (int region = 0; region < 3; ++region) w.Put(1, 5);
    w.Put(15, 4);
    w.Put(7, 3);
}

// A Layer III header at 44.1 kHz (MPEG-1) or 22.05 kHz (MPEG-2), no CRC.
BitWriter Layer3Header(int id, int bitRateIndex, int mode, int modeExtension) {
    BitWriter w;
    PutHeader(w, Fields(3, id, 0, bitRateIndex, mode, modeExtension));
    return w;
}

}  // namespace

// Both granules carry the same content. mainDataBegin is only written to its field; the main data
// still follows the side information of this frame. A non-negative bigValuesOverride replaces the
// true pair count without changing the data.
std::vector<uint8_t> HandLayer3Frame(int mode, int modeExtension, int mainDataBegin,
                                     const Layer3Channel* channels, int bigValuesOverride) {
    const int chs = mode == 3 ? 1 : 2;
    // 144 * 128000 / 44100 rounded down, for bit rate index 9 without padding.
    const int frameBytes = 417;
    BitWriter w = Layer3Header(1, 9, mode, modeExtension);
    w.Put(uint32_t(mainDataBegin), 9);
    w.Put(0, chs == 1 ? 5 : 3);
    w.Put(0, 4 * chs);  // scfsi
    for (int gr = 0; gr < 2; ++gr) {
        for (int ch = 0; ch < chs; ++ch) {
            BitWriter data;
            // A trial encoding supplies the 12-bit length field. The same function writes the real
            // data later, so the two agree.
            PutChannelData(data, channels[ch]);
            w.Put(uint32_t(data.Bits()), 12);
            w.Put(uint32_t(bigValuesOverride >= 0 ? bigValuesOverride : BigValues(channels[ch])), 9);
            w.Put(uint32_t(channels[ch].globalGain), 8);
            w.Put(15, 4);  // scalefac_compress: 4 and 3 bits
            PutBlockFields(w, channels[ch]);
            w.Put(uint32_t(channels[ch].count1TableB), 3);  // preflag, scalefac_scale, count1 table
        }
    }
    for (int gr = 0; gr < 2; ++gr)
        for (int ch = 0; ch < chs; ++ch) PutChannelData(w, channels[ch]);
    w.PadTo(size_t(frameBytes));
    return w.Bytes();
}

// The MPEG-2 side information has one granule, no scfsi and a 9-bit scalefac_compress. The caller
// must choose lsfCompress to match lsfCount and lsfBits, as nothing here derives one from the
// other.
std::vector<uint8_t> HandLayer3FrameMpeg2(int mode, const Layer3Channel* channels, int modeExtension) {
    const int chs = mode == 3 ? 1 : 2;
    // 72 * 64000 / 22050 rounded down, for bit rate index 8 without padding.
    const int frameBytes = 208;
    BitWriter w = Layer3Header(0, 8, mode, modeExtension);
    w.Put(0, 8);
    w.Put(0, chs);
    // Writes scalefactors at one common width, then only the spectrum through PutChannelData. Used
    // for both the measurement and the output, which keeps the length field right.
    auto putData = [](BitWriter& out, const Layer3Channel& c) {
        for (int i = 0; i < c.lsfCount; ++i) out.Put(uint32_t(c.scalefac[i]), c.lsfBits);
        PutChannelData(out, c, false);
    };
    for (int ch = 0; ch < chs; ++ch) {
        BitWriter data;
        putData(data, channels[ch]);
        w.Put(uint32_t(data.Bits()), 12);
        w.Put(uint32_t(BigValues(channels[ch])), 9);
        w.Put(uint32_t(channels[ch].globalGain), 8);
        w.Put(uint32_t(channels[ch].lsfCompress), 9);
        PutBlockFields(w, channels[ch]);
        w.Put(0, 2);  // scalefac_scale, count1 table
    }
    for (int ch = 0; ch < chs; ++ch) putData(w, channels[ch]);
    w.PadTo(size_t(frameBytes));
    return w.Bytes();
}
