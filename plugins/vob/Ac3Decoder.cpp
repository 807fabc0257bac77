#include "Ac3Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "Ac3Tables.h"

namespace kova::vob {

namespace {

// 2^-e for the exponents 0 to 24.
struct ExponentScale {
    float v[25];
    ExponentScale() {
        for (int e = 0; e < 25; ++e) v[e] = std::ldexp(1.0f, -e);
    }
};
const ExponentScale kScale;

// What 8 steps of a 16-bit shift register with the given feedback, most significant
// bit first, do to each high byte: 8 steps at a time for the dither generator and
// for the CRC.
struct ShiftTable {
    uint16_t v[256];
    explicit ShiftTable(unsigned feedback) {
        for (int h = 0; h < 256; ++h) {
            unsigned s = static_cast<unsigned>(h) << 8;
            for (int i = 0; i < 8; ++i) s = (s & 0x8000) ? ((s << 1) ^ feedback) : (s << 1);
            v[h] = static_cast<uint16_t>(s);
        }
    }
};
const ShiftTable kDither(0xA011);
// CRC-16 with generator x^16 + x^15 + x^2 + 1.
const ShiftTable kCrc(0x8005);
// 16 steps for a high byte: the byte followed by a zero byte.
struct ShiftTable16 {
    uint16_t v[256];
    explicit ShiftTable16(const ShiftTable& eight) {
        for (int h = 0; h < 256; ++h) {
            const unsigned once = eight.v[h];
            v[h] = static_cast<uint16_t>(((once << 8) & 0xffff) ^ eight.v[once >> 8]);
        }
    }
};
const ShiftTable16 kCrc16Steps(kCrc);

// Symmetric quantiser levels (Tables 7.19 to 7.22): code c of an n-level quantiser
// stands for (2c - (n - 1)) / n; the grouped codes carry three or two of them.
struct QuantiserLevels {
    float group1[27][3];   // 3 levels, three per 5-bit code
    float group2[125][3];  // 5 levels, three per 7-bit code
    float group4[121][2];  // 11 levels, two per 7-bit code
    float level7[8];
    float level15[16];
    float asymmetric[16];  // 2^-(bits - 1) of the asymmetric quantisers (Table 7.23)
    static float Level(int c, int n) { return static_cast<float>(2 * c - (n - 1)) / n; }
    QuantiserLevels() {
        for (int c = 0; c < 27; ++c) {
            group1[c][0] = Level(c / 9, 3);
            group1[c][1] = Level(c % 9 / 3, 3);
            group1[c][2] = Level(c % 3, 3);
        }
        for (int c = 0; c < 125; ++c) {
            group2[c][0] = Level(c / 25, 5);
            group2[c][1] = Level(c % 25 / 5, 5);
            group2[c][2] = Level(c % 5, 5);
        }
        for (int c = 0; c < 121; ++c) {
            group4[c][0] = Level(c / 11, 11);
            group4[c][1] = Level(c % 11, 11);
        }
        for (int c = 0; c < 8; ++c) level7[c] = Level(c, 7);
        for (int c = 0; c < 16; ++c) level15[c] = Level(c, 15);
        for (int bap = 6; bap < 16; ++bap) asymmetric[bap] = std::ldexp(1.0f, -(AsymmetricBits(bap) - 1));
    }
    static int AsymmetricBits(int bap) { return bap < 14 ? bap - 1 : (bap == 14 ? 14 : 16); }
};
const QuantiserLevels kLevels;

// The values of one grouped code still to be handed out.
struct MantissaGroup {
    const float* values = nullptr;
    int left = 0;
};

// The next value of a grouped quantiser, reading a new code of 'bits' bits when
// the last one is used up; a code past the table marks the frame damaged.
template <size_t Codes, int Count>
float NextGrouped(Ac3BitReader& br, MantissaGroup& g, const float (&table)[Codes][Count], int bits,
                  bool& bad) {
    if (g.left == 0) {
        unsigned c = br.Read(bits);
        if (c >= Codes) {
            bad = true;
            c = 0;
        }
        g.values = table[c];
        g.left = Count;
    }
    return g.values[Count - g.left--];
}

// Downmix levels (Table 5.9, 5.10) with the reserved codes as this decoder plays them.
const float kCentreMix[4] = {0.70710677f, 0.5946f, 0.5f, 0.5946f};
const float kSurroundMix[4] = {0.70710677f, 0.5f, 0.0f, 1.0f};

// Two bytes a step: the register's next value is linear in the 16 bits it
// holds after taking them in, high byte and low byte apart.
unsigned Crc16(const uint8_t* p, size_t n) {
    unsigned crc = 0;
    size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const unsigned x = crc ^ (unsigned{p[i]} << 8 | p[i + 1]);
        crc = kCrc16Steps.v[x >> 8] ^ kCrc.v[x & 0xff];
    }
    for (; i < n; ++i) crc = ((crc << 8) & 0xffff) ^ kCrc.v[((crc >> 8) ^ p[i]) & 0xff];
    return crc;
}

inline int16_t Saturate(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

// A gain times a sample as an integer; bounded (NaN included) so that the
// conversion is always defined, far outside the 16-bit range but inside 32
// bits: a 32-bit conversion is one SSE instruction on i686 too, where a 64-bit
// one goes through the x87 unit and a change of its rounding mode.
inline int64_t Scaled(float v) {
    constexpr float kLimit = 1.0e9f;
    if (!(v > -kLimit)) return -static_cast<int64_t>(kLimit);
    if (!(v < kLimit)) return static_cast<int64_t>(kLimit);
    return static_cast<int32_t>(v);
}

}  // namespace

int Ac3ProbeFrame(const uint8_t* p, size_t n, Ac3FrameHeader* header) {
    if (n < 6 || p[0] != 0x0B || p[1] != 0x77) return 0;
    const int fscod = p[4] >> 6;
    const int frmsizecod = p[4] & 0x3f;
    const int bsid = p[5] >> 3;
    // bsid above 8 is a later, incompatible syntax (E-AC-3 and its kin).
    if (bsid > 8) return 0;
    const int bytes = Ac3FrameBytes(fscod, frmsizecod);
    if (bytes && header) {
        header->fscod = fscod;
        header->frmsizecod = frmsizecod;
        header->frameBytes = bytes;
        header->sampleRate = kAc3SampleRates[fscod];
        header->bitRateKbps = kAc3BitRates[frmsizecod >> 1];
        header->bsid = bsid;
    }
    return bytes;
}

bool Ac3CheckCrc(const uint8_t* frame, size_t bytes) {
    if (bytes < 8 || (bytes & 1)) return false;
    const size_t words = bytes / 2;
    const size_t first = ((words >> 1) + (words >> 3)) * 2;
    // Each part, CRC word included, leaves a zero remainder.
    return Crc16(frame + 2, first - 2) == 0 && Crc16(frame + first, bytes - first) == 0;
}

bool Ac3ParseHeader(Ac3BitReader& br, Ac3FrameHeader& h) {
    if (br.Read(16) != 0x0B77) return false;
    br.Read(16);  // crc1, checked over the whole frame beforehand
    h.fscod = static_cast<int>(br.Read(2));
    h.frmsizecod = static_cast<int>(br.Read(6));
    h.frameBytes = Ac3FrameBytes(h.fscod, h.frmsizecod);
    if (!h.frameBytes) return false;
    h.sampleRate = kAc3SampleRates[h.fscod];
    h.bitRateKbps = kAc3BitRates[h.frmsizecod >> 1];
    h.bsid = static_cast<int>(br.Read(5));
    if (h.bsid > 8) return false;
    br.Read(3);  // bsmod
    h.acmod = static_cast<int>(br.Read(3));
    h.nfchans = kAc3FullChannels[h.acmod];
    h.cmixlev = 1;  // -4.5 dB where the stream names none
    h.surmixlev = 1;
    if ((h.acmod & 1) && h.acmod != 1) h.cmixlev = static_cast<int>(br.Read(2));
    if (h.acmod & 4) h.surmixlev = static_cast<int>(br.Read(2));
    if (h.acmod == 2) br.Read(2);  // dsurmod
    h.lfeon = br.Read(1);
    for (int pass = 0; pass < (h.acmod == 0 ? 2 : 1); ++pass) {
        br.Read(5);                     // dialnorm
        if (br.Bit()) br.Read(8);       // compr
        if (br.Bit()) br.Read(8);       // langcod
        if (br.Bit()) br.Read(7);       // mixlevel, roomtyp
    }
    br.Read(2);                         // copyrightb, origbs
    if (br.Bit()) br.Read(14);          // timecod1 or xbsi1
    if (br.Bit()) br.Read(14);          // timecod2 or xbsi2
    if (br.Bit()) {                     // addbsi
        const unsigned len = br.Read(6) + 1;
        br.Skip(len * 8);
    }
    return !br.Overrun();
}

namespace {

// The dither generator's whole cycle: from the state 1 its register, stepped 8
// bits at a time, comes back to 1 after 65535 steps. The values it gives on
// the way, in order, so that a run of dithered bins reads them one after the
// other instead of waiting on each step of the register.
struct DitherCycle {
    static constexpr int kLength = 65535;
    float v[kLength];
    DitherCycle() {
        uint16_t state = 1;
        for (int i = 0; i < kLength; ++i) {
            state = static_cast<uint16_t>(kDither.v[state >> 8] ^ (state << 8));
            const int value = (static_cast<int16_t>(state) * 181) >> 8;
            v[i] = static_cast<float>(value) * (1.0f / 32768.0f);
        }
    }
};

// Made by the first decoder, not when the plug-in loads.
const DitherCycle& TheDitherCycle() {
    static const DitherCycle cycle;
    return cycle;
}

}  // namespace

Ac3Decoder::Ac3Decoder() : dither_(TheDitherCycle().v) { Reset(); }

void Ac3Decoder::Reset() {
    ditherAt_ = 0;
    std::memset(delay_, 0, sizeof delay_);
}

float Ac3Decoder::Dither() {
    const float v = dither_[ditherAt_];
    if (++ditherAt_ == DitherCycle::kLength) ditherAt_ = 0;
    return v;
}

void Ac3Decoder::StartFrame() {
    cplinu_ = cplSet_ = phsflginu_ = cplLeakSet_ = baSet_ = snrSet_ = false;
    std::fill(std::begin(chincpl_), std::end(chincpl_), false);
    std::fill(std::begin(cplcoSet_), std::end(cplcoSet_), false);
    std::fill(std::begin(phsflg_), std::end(phsflg_), false);
    std::fill(std::begin(rematflg_), std::end(rematflg_), false);
    std::fill(std::begin(expSet_), std::end(expSet_), false);
    std::fill(std::begin(endmant_), std::end(endmant_), 0);
    std::fill(std::begin(bapStale_), std::end(bapStale_), true);
    for (Delta& d : delta_) d.active = false;
    rematBands_ = 0;
    cplBands_ = 0;
}

int Ac3Decoder::DecodeFrame(const uint8_t* frame, size_t bytes, int16_t* out) {
    Ac3BitReader br(frame, bytes);
    Ac3FrameHeader h;
    if (!Ac3ParseHeader(br, h) || static_cast<size_t>(h.frameBytes) > bytes) return 0;
    h_ = h;
    StartFrame();
    int block = 0;
    for (; block < 6; ++block) {
        if (!ParseBlock(br, block) || br.Overrun()) break;
        Transform(out + block * 512);
    }
    if (block > 0) std::memset(out + block * 512, 0, (6 - block) * 512 * sizeof(int16_t));
    return block;
}

bool Ac3Decoder::ParseBlock(Ac3BitReader& br, int block) {
    const int nfch = h_.nfchans;
    for (int ch = 0; ch < nfch; ++ch) blksw_[ch] = br.Bit();
    for (int ch = 0; ch < nfch; ++ch) dithflag_[ch] = br.Bit();
    // Dynamic range words are read but not applied.
    if (br.Bit()) br.Read(8);
    if (h_.acmod == 0 && br.Bit()) br.Read(8);
    if (!ParseCoupling(br, block)) return false;
    if (h_.acmod == 2) {
        if (br.Bit()) {
            rematBands_ = (!cplinu_ || cplbegf_ > 2) ? 4 : (cplbegf_ > 0 ? 3 : 2);
            for (int i = 0; i < rematBands_; ++i) rematflg_[i] = br.Bit();
        }
    }
    if (!ParseExponents(br, block) || !ParseBitAllocation(br)) return false;
    if (br.Bit()) br.Skip(br.Read(9) * 8);  // skip field
    if (br.Overrun()) return false;

    // All offsets zero: the encoder sent no mantissa bits at all in this block.
    bool silent = csnroffst_ == 0;
    for (int ch = 0; ch < nfch; ++ch) silent = silent && fsnroffst_[ch] == 0;
    if (cplinu_) silent = silent && fsnroffst_[kCpl] == 0;
    if (h_.lfeon) silent = silent && fsnroffst_[kLfe] == 0;
    // A channel's allocation follows from its exponents and the parameters
    // alone: blocks that reuse both reuse it.
    const auto allocate = [&](int ch, int start, int end) {
        if (!bapStale_[ch]) return;
        bapStale_[ch] = false;
        if (silent) std::memset(bap_[ch], 0, sizeof bap_[ch]);
        else Allocate(ch, start, end, fgaincod_[ch], fsnroffst_[ch]);
    };
    for (int ch = 0; ch < nfch; ++ch) allocate(ch, 0, endmant_[ch]);
    if (cplinu_) allocate(kCpl, cplStart_, cplEnd_);
    if (h_.lfeon) allocate(kLfe, 0, 7);
    if (!ReadMantissas(br)) return false;
    if (cplinu_) Uncouple();
    if (h_.acmod == 2) Rematrix();
    return true;
}

bool Ac3Decoder::ParseCoupling(Ac3BitReader& br, int block) {
    const int nfch = h_.nfchans;
    if (br.Bit()) {
        cplSet_ = true;
        std::fill(std::begin(bapStale_), std::end(bapStale_), true);  // new bands, new ends
        cplinu_ = br.Bit();
        std::fill(std::begin(cplcoSet_), std::end(cplcoSet_), false);
        cplLeakSet_ = false;
        if (cplinu_) {
            if (h_.acmod < 2) return false;  // coupling needs two channels
            for (int ch = 0; ch < nfch; ++ch) chincpl_[ch] = br.Bit();
            phsflginu_ = h_.acmod == 2 ? br.Bit() : false;
            cplbegf_ = static_cast<int>(br.Read(4));
            const int cplendf = static_cast<int>(br.Read(4));
            const int subbands = 3 + cplendf - cplbegf_;
            if (subbands < 1) return false;
            cplStart_ = cplbegf_ * 12 + 37;
            cplEnd_ = (cplendf + 3) * 12 + 37;
            cplBands_ = 0;
            int end = cplStart_ + 12;
            for (int s = 1; s < subbands; ++s) {
                if (br.Bit()) {
                    end += 12;  // joined to the band before
                } else {
                    cplBandEnd_[cplBands_++] = end;
                    end += 12;
                }
            }
            cplBandEnd_[cplBands_++] = end;
        } else {
            std::fill(std::begin(chincpl_), std::end(chincpl_), false);
            phsflginu_ = false;
        }
    } else if (!cplSet_ || block == 0) {
        return false;
    }
    if (!cplinu_) return true;

    bool anyNew = false;
    for (int ch = 0; ch < nfch; ++ch) {
        if (!chincpl_[ch]) continue;
        if (br.Bit()) {
            anyNew = true;
            const int mstrcplco = static_cast<int>(br.Read(2));
            for (int b = 0; b < cplBands_; ++b) {
                const int e = static_cast<int>(br.Read(4));
                const int m = static_cast<int>(br.Read(4));
                const float mant = e == 15 ? m / 16.0f : (m + 16) / 32.0f;
                // Uncoupling multiplies by 8 (section 7.4.3).
                cplco_[ch][b] = mant * std::ldexp(8.0f, -(e + 3 * mstrcplco));
            }
            cplcoSet_[ch] = true;
        } else if (!cplcoSet_[ch]) {
            return false;
        }
    }
    if (h_.acmod == 2 && phsflginu_ && anyNew) {
        for (int b = 0; b < cplBands_; ++b) phsflg_[b] = br.Bit();
    }
    return true;
}

namespace {

// Differential exponents, three per 7-bit group (section 7.1.3). false when a group
// code or an exponent is out of range.
bool ReadExponentGroups(Ac3BitReader& br, int strategy, int groups, int absexp,
                        uint8_t* dst, int room) {
    const int size = strategy == 1 ? 1 : (strategy == 2 ? 2 : 4);
    if (groups * 3 * size > room) return false;
    int prev = absexp;
    int at = 0;
    for (int g = 0; g < groups; ++g) {
        const int code = static_cast<int>(br.Read(7));
        if (code >= 125) return false;
        const int d[3] = {code / 25, (code % 25) / 5, code % 5};
        for (int j = 0; j < 3; ++j) {
            prev += d[j] - 2;
            if (prev < 0 || prev > 24) return false;
            for (int k = 0; k < size; ++k) dst[at++] = static_cast<uint8_t>(prev);
        }
    }
    return true;
}

}  // namespace

bool Ac3Decoder::ParseExponents(Ac3BitReader& br, int block) {
    const int nfch = h_.nfchans;
    int cplexpstr = 0, chexpstr[5] = {}, lfeexpstr = 0;
    if (cplinu_) cplexpstr = static_cast<int>(br.Read(2));
    for (int ch = 0; ch < nfch; ++ch) chexpstr[ch] = static_cast<int>(br.Read(2));
    if (h_.lfeon) lfeexpstr = static_cast<int>(br.Read(1));
    for (int ch = 0; ch < nfch; ++ch) {
        if (chincpl_[ch]) {
            endmant_[ch] = cplStart_;
        } else if (chexpstr[ch] != 0) {
            const int chbwcod = static_cast<int>(br.Read(6));
            if (chbwcod > 60) return false;
            endmant_[ch] = (chbwcod + 12) * 3 + 37;
        }
    }
    if (cplinu_) {
        if (cplexpstr != 0) {
            const int absexp = static_cast<int>(br.Read(4)) << 1;
            const int size = cplexpstr == 1 ? 1 : (cplexpstr == 2 ? 2 : 4);
            const int groups = (cplEnd_ - cplStart_) / (3 * size);
            if (!ReadExponentGroups(br, cplexpstr, groups, absexp, exps_[kCpl] + cplStart_,
                                    256 - cplStart_))
                return false;
            expSet_[kCpl] = bapStale_[kCpl] = true;
        } else if (!expSet_[kCpl]) {
            return false;
        }
    }
    for (int ch = 0; ch < nfch; ++ch) {
        if (chexpstr[ch] != 0) {
            const int end = endmant_[ch];
            const int groups = chexpstr[ch] == 1 ? (end - 1) / 3
                             : chexpstr[ch] == 2 ? (end - 1 + 3) / 6
                                                 : (end - 1 + 9) / 12;
            exps_[ch][0] = static_cast<uint8_t>(br.Read(4));
            if (exps_[ch][0] > 24) return false;
            if (!ReadExponentGroups(br, chexpstr[ch], groups, exps_[ch][0], exps_[ch] + 1, 255))
                return false;
            br.Read(2);  // gainrng
            expSet_[ch] = bapStale_[ch] = true;
        } else if (!expSet_[ch] || block == 0) {
            return false;
        }
    }
    if (h_.lfeon) {
        if (lfeexpstr) {
            exps_[kLfe][0] = static_cast<uint8_t>(br.Read(4));
            if (exps_[kLfe][0] > 24) return false;
            if (!ReadExponentGroups(br, 1, 2, exps_[kLfe][0], exps_[kLfe] + 1, 255)) return false;
            endmant_[kLfe] = 7;
            expSet_[kLfe] = bapStale_[kLfe] = true;
        } else if (!expSet_[kLfe]) {
            return false;
        }
    }
    return true;
}

bool Ac3Decoder::ReadDelta(Ac3BitReader& br, Delta& d) {
    d.segments = static_cast<int>(br.Read(3)) + 1;
    int band = 0;
    for (int s = 0; s < d.segments; ++s) {
        d.offset[s] = static_cast<uint8_t>(br.Read(5));
        d.length[s] = static_cast<uint8_t>(br.Read(4));
        d.ba[s] = static_cast<uint8_t>(br.Read(3));
        band += d.offset[s] + d.length[s];
    }
    // Segments reaching past the last band are damage, not a bigger mask.
    if (band > 50) return false;
    d.active = true;
    return true;
}

bool Ac3Decoder::ParseBitAllocation(Ac3BitReader& br) {
    const int nfch = h_.nfchans;
    if (br.Bit()) {
        sdcycod_ = static_cast<int>(br.Read(2));
        fdcycod_ = static_cast<int>(br.Read(2));
        sgaincod_ = static_cast<int>(br.Read(2));
        dbpbcod_ = static_cast<int>(br.Read(2));
        floorcod_ = static_cast<int>(br.Read(3));
        baSet_ = true;
        std::fill(std::begin(bapStale_), std::end(bapStale_), true);
    } else if (!baSet_) {
        return false;
    }
    if (br.Bit()) {
        csnroffst_ = static_cast<int>(br.Read(6));
        if (cplinu_) {
            fsnroffst_[kCpl] = static_cast<int>(br.Read(4));
            fgaincod_[kCpl] = static_cast<int>(br.Read(3));
        }
        for (int ch = 0; ch < nfch; ++ch) {
            fsnroffst_[ch] = static_cast<int>(br.Read(4));
            fgaincod_[ch] = static_cast<int>(br.Read(3));
        }
        if (h_.lfeon) {
            fsnroffst_[kLfe] = static_cast<int>(br.Read(4));
            fgaincod_[kLfe] = static_cast<int>(br.Read(3));
        }
        snrSet_ = true;
        std::fill(std::begin(bapStale_), std::end(bapStale_), true);
    } else if (!snrSet_) {
        return false;
    }
    if (cplinu_) {
        if (br.Bit()) {
            cplfleak_ = static_cast<int>(br.Read(3));
            cplsleak_ = static_cast<int>(br.Read(3));
            cplLeakSet_ = bapStale_[kCpl] = true;
        } else if (!cplLeakSet_) {
            return false;
        }
    }
    if (br.Bit()) {
        int strategy[kChannels] = {};
        if (cplinu_) strategy[kCpl] = static_cast<int>(br.Read(2));
        for (int ch = 0; ch < nfch; ++ch) strategy[ch] = static_cast<int>(br.Read(2));
        const int order[6] = {kCpl, 0, 1, 2, 3, 4};
        for (int ch : order) {
            if (ch == kCpl && !cplinu_) continue;
            if (ch != kCpl && ch >= nfch) continue;
            if (strategy[ch] == 3) return false;
            if (strategy[ch] == 2) delta_[ch].active = false;
            if (strategy[ch] == 1 && !ReadDelta(br, delta_[ch])) return false;
            if (strategy[ch] != 0) bapStale_[ch] = true;
        }
    }
    return true;
}

namespace {

int LowComp(int a, int b0, int b1, int bin) {
    if (bin < 7) {
        if (b0 + 256 == b1) a = 384;
        else if (b0 > b1) a = std::max(0, a - 64);
    } else if (bin < 20) {
        if (b0 + 256 == b1) a = 320;
        else if (b0 > b1) a = std::max(0, a - 64);
    } else {
        a = std::max(0, a - 128);
    }
    return a;
}

inline int LogAdd(int a, int b) {
    const int c = a - b;
    const int address = std::min(std::abs(c) >> 1, 255);
    return c >= 0 ? a + kAc3LogAdd[address] : b + kAc3LogAdd[address];
}

}  // namespace

// Parametric bit allocation (section 7.2.2).
void Ac3Decoder::Allocate(int ch, int start, int end, int fgaincod, int fsnroffst) {
    uint8_t* bap = bap_[ch];
    if (end <= start) return;
    const int sdecay = kAc3SlowDecay[sdcycod_];
    const int fdecay = kAc3FastDecay[fdcycod_];
    const int sgain = kAc3SlowGain[sgaincod_];
    const int dbknee = kAc3DbPerBit[dbpbcod_];
    const int floor = kAc3Floor[floorcod_];
    const int fgain = kAc3FastGain[fgaincod];
    const int snroffset = ((csnroffst_ - 15) * 16 + fsnroffst) * 4;

    int psd[256];
    for (int bin = start; bin < end; ++bin) psd[bin] = 3072 - (exps_[ch][bin] << 7);

    int bndpsd[50];
    int j = start;
    int k = kAc3BinToBand[start];
    int lastbin;
    do {
        lastbin = std::min<int>(kAc3BandStart[k + 1], end);
        bndpsd[k] = psd[j++];
        for (; j < lastbin; ++j) bndpsd[k] = LogAdd(bndpsd[k], psd[j]);
        ++k;
    } while (end > lastbin);

    const int bndstrt = kAc3BinToBand[start];
    const int bndend = kAc3BinToBand[end - 1] + 1;
    int excite[50];
    int fastleak = 0, slowleak = 0;
    int begin;
    if (bndstrt == 0) {
        int lowcomp = LowComp(0, bndpsd[0], bndend > 1 ? bndpsd[1] : 0, 0);
        excite[0] = bndpsd[0] - fgain - lowcomp;
        if (bndend > 1) {
            lowcomp = LowComp(lowcomp, bndpsd[1], bndend > 2 ? bndpsd[2] : 0, 1);
            excite[1] = bndpsd[1] - fgain - lowcomp;
        }
        begin = 7;
        for (int bin = 2; bin < std::min(7, bndend); ++bin) {
            const bool last = bin + 1 >= bndend;
            if (!last) lowcomp = LowComp(lowcomp, bndpsd[bin], bndpsd[bin + 1], bin);
            fastleak = bndpsd[bin] - fgain;
            slowleak = bndpsd[bin] - sgain;
            excite[bin] = fastleak - lowcomp;
            if (!last && bndpsd[bin] <= bndpsd[bin + 1]) {
                begin = bin + 1;
                break;
            }
        }
        for (int bin = begin; bin < std::min(bndend, 22); ++bin) {
            if (bin + 1 < bndend) lowcomp = LowComp(lowcomp, bndpsd[bin], bndpsd[bin + 1], bin);
            fastleak = std::max(fastleak - fdecay, bndpsd[bin] - fgain);
            slowleak = std::max(slowleak - sdecay, bndpsd[bin] - sgain);
            excite[bin] = std::max(fastleak - lowcomp, slowleak);
        }
        begin = 22;
    } else {
        begin = bndstrt;
        fastleak = (cplfleak_ << 8) + 768;
        slowleak = (cplsleak_ << 8) + 768;
    }
    for (int bin = begin; bin < bndend; ++bin) {
        fastleak = std::max(fastleak - fdecay, bndpsd[bin] - fgain);
        slowleak = std::max(slowleak - sdecay, bndpsd[bin] - sgain);
        excite[bin] = std::max(fastleak, slowleak);
    }

    int mask[50];
    for (int bin = bndstrt; bin < bndend; ++bin) {
        if (bndpsd[bin] < dbknee) excite[bin] += (dbknee - bndpsd[bin]) >> 2;
        mask[bin] = std::max(excite[bin], static_cast<int>(kAc3HearingThreshold[h_.fscod][bin]));
    }

    const Delta& d = delta_[ch];
    if (d.active) {
        int band = 0;
        for (int s = 0; s < d.segments; ++s) {
            band += d.offset[s];
            const int delta = (d.ba[s] >= 4 ? d.ba[s] - 3 : d.ba[s] - 4) * 128;
            for (int n = 0; n < d.length[s] && band < 50; ++n, ++band) {
                if (band >= bndstrt && band < bndend) mask[band] += delta;
            }
        }
    }

    int i = start;
    j = kAc3BinToBand[start];
    do {
        lastbin = std::min<int>(kAc3BandStart[j + 1], end);
        int m = mask[j] - snroffset - floor;
        if (m < 0) m = 0;
        m = (m & 0x1fe0) + floor;
        for (; i < lastbin; ++i) {
            const int address = std::clamp((psd[i] - m) >> 5, 0, 63);
            bap[i] = kAc3BapTable[address];
        }
        ++j;
    } while (end > lastbin);
}

bool Ac3Decoder::ReadMantissas(Ac3BitReader& br) {
    // Grouped mantissas of the 3-, 5- and 11-level quantisers run on across the
    // channels of a block.
    MantissaGroup g1, g2, g4;
    bool bad = false;
    // Out-of-range codes mark the frame damaged; their values stay in the tables' range.
    // bap 0 is the caller's.
    auto mantissa = [&](int bap) -> float {
        switch (bap) {
            case 1:
                return NextGrouped(br, g1, kLevels.group1, 5, bad);
            case 2:
                return NextGrouped(br, g2, kLevels.group2, 7, bad);
            case 3: {
                const unsigned c = br.Read(3);
                if (c == 7) bad = true;
                return kLevels.level7[c];
            }
            case 4:
                return NextGrouped(br, g4, kLevels.group4, 7, bad);
            case 5: {
                const unsigned c = br.Read(4);
                if (c == 15) bad = true;
                return kLevels.level15[c];
            }
            default:
                // Asymmetric quantisers: two's complement fractions.
                return static_cast<float>(br.ReadSigned(QuantiserLevels::AsymmetricBits(bap))) *
                       kLevels.asymmetric[bap];
        }
    };

    // The dither position lives in a register while the bins are read.
    int ditherAt = ditherAt_;
    bool cplDone = false;
    for (int ch = 0; ch < h_.nfchans; ++ch) {
        const int end = endmant_[ch];
        const bool dither = dithflag_[ch];
        const uint8_t* bap = bap_[ch];
        const uint8_t* exps = exps_[ch];
        float* coefs = coefs_[ch];
        for (int bin = 0; bin < end; ++bin) {
            float v = 0.0f;
            if (bap[bin] != 0) {
                v = mantissa(bap[bin]);
            } else if (dither) {
                v = dither_[ditherAt];
                if (++ditherAt == DitherCycle::kLength) ditherAt = 0;
            }
            coefs[bin] = v * kScale.v[exps[bin]];
        }
        std::fill(coefs + end, coefs + 256, 0.0f);
        if (chincpl_[ch] && !cplDone) {
            // Bins without bits are dithered per channel when uncoupled; NaN marks them.
            for (int bin = cplStart_; bin < cplEnd_; ++bin) {
                cplMant_[bin] = bap_[kCpl][bin] == 0
                                    ? NAN
                                    : mantissa(bap_[kCpl][bin]) * kScale.v[exps_[kCpl][bin]];
            }
            cplDone = true;
        }
    }
    ditherAt_ = ditherAt;
    if (h_.lfeon) {
        for (int bin = 0; bin < 7; ++bin) {
            const int bap = bap_[kLfe][bin];
            coefs_[kLfe][bin] = (bap == 0 ? 0.0f : mantissa(bap)) * kScale.v[exps_[kLfe][bin]];
        }
        std::fill(coefs_[kLfe] + 7, coefs_[kLfe] + 256, 0.0f);
    }
    return !bad && !br.Overrun();
}

void Ac3Decoder::Uncouple() {
    for (int ch = 0; ch < h_.nfchans; ++ch) {
        if (!chincpl_[ch]) continue;
        int bin = cplStart_;
        for (int b = 0; b < cplBands_; ++b) {
            float co = cplco_[ch][b];
            if (ch == 1 && h_.acmod == 2 && phsflginu_ && phsflg_[b]) co = -co;
            for (; bin < cplBandEnd_[b]; ++bin) {
                float v = cplMant_[bin];
                if (std::isnan(v)) {
                    v = dithflag_[ch] ? Dither() * kScale.v[exps_[kCpl][bin]] : 0.0f;
                }
                coefs_[ch][bin] = v * co;
            }
        }
        std::fill(coefs_[ch] + cplEnd_, coefs_[ch] + 256, 0.0f);
    }
}

void Ac3Decoder::Rematrix() {
    static const int kBandStart[5] = {13, 25, 37, 61, 253};
    const int limit = cplinu_ ? cplStart_ : std::min(endmant_[0], endmant_[1]);
    for (int b = 0; b < rematBands_; ++b) {
        if (!rematflg_[b]) continue;
        const int end = std::min(kBandStart[b + 1], limit);
        for (int bin = kBandStart[b]; bin < end; ++bin) {
            const float l = coefs_[0][bin], r = coefs_[1][bin];
            coefs_[0][bin] = l + r;
            coefs_[1][bin] = l - r;
        }
    }
}

// Inverse transform of every channel and the stereo downmix of one block.
void Ac3Decoder::Transform(int16_t* out) {
    const int nfch = h_.nfchans;
    for (int ch = 0; ch < nfch; ++ch) {
        if (blksw_[ch]) imdct_.Short(coefs_[ch], delay_[ch], pcm_[ch]);
        else imdct_.Long(coefs_[ch], delay_[ch], pcm_[ch]);
    }
    if (h_.lfeon) imdct_.Long(coefs_[kLfe], delay_[5], pcm_[5]);
    Downmix(out);
}

namespace {

// The gains of the downmix, as integer-valued floats ready to be truncated.
constexpr float kFullGain = 32767.0f;
constexpr float kLfeGain = 0.70710677f * 103618.35208522f;
constexpr float kSingleSurround = 0.70710677f;

}  // namespace

// Sample n of the stereo downmix, with every bound of Scaled and Saturate: the
// reference of the vector loop in Downmix, and its path for the samples outside
// its range.
void Ac3Decoder::DownmixSample(int n, int16_t* out) const {
    const float g = kFullGain;
    const float c = kCentreMix[h_.cmixlev] * kFullGain;
    const float s = kSurroundMix[h_.surmixlev] * kFullGain;
    const float s1 = kSingleSurround * s;
    const float e = kLfeGain;
    const float* p0 = pcm_[0];
    const float* p1 = pcm_[1];
    const float* p2 = pcm_[2];
    const float* p3 = pcm_[3];
    const float* p4 = pcm_[4];
    const float* lfe = pcm_[5];
    const bool withLfe = h_.lfeon != 0;
    int64_t l = 0, r = 0;
    const int64_t lf = withLfe ? Scaled(e * lfe[n]) : 0;
    switch (h_.acmod) {
        case 0:  // 1+1: the two programmes side by side
        case 2:
            l = Scaled(g * p0[n]);
            r = Scaled(g * p1[n]);
            if (withLfe) {
                l = (l + lf + 2) >> 2;
                r = (r + lf + 2) >> 2;
            }
            break;
        case 1:  // 1/0: the centre on both sides
            l = r = Scaled(g * p0[n]);
            if (withLfe) l = r = (l + lf + 2) >> 2;
            break;
        case 3: {  // L C R
            const int64_t cc = Scaled(c * p1[n]);
            l = (Scaled(g * p0[n]) + cc + lf + 2) >> 2;
            r = (Scaled(g * p2[n]) + cc + lf + 2) >> 2;
            break;
        }
        case 4: {  // L R S
            const int64_t ss = Scaled(s1 * p2[n]);
            l = (Scaled(g * p0[n]) - ss + lf + 2) >> 2;
            r = (Scaled(g * p1[n]) + ss + lf + 2) >> 2;
            break;
        }
        case 5: {  // L C R S
            const int64_t cc = Scaled(c * p1[n]);
            const int64_t ss = Scaled(s1 * p3[n]);
            l = (Scaled(g * p0[n]) + cc - ss + lf + 2) >> 2;
            r = (Scaled(g * p2[n]) + cc + ss + lf + 2) >> 2;
            break;
        }
        case 6: {  // L R Ls Rs
            const int64_t ss = Scaled(s * (p2[n] + p3[n]));
            l = (Scaled(g * p0[n]) - ss + lf + 2) >> 2;
            r = (Scaled(g * p1[n]) + ss + lf + 2) >> 2;
            break;
        }
        default: {  // L C R Ls Rs
            const int64_t cc = Scaled(c * p1[n]);
            const int64_t ss = Scaled(s * (p3[n] + p4[n]));
            l = (Scaled(g * p0[n]) + cc - ss + lf + 2) >> 2;
            r = (Scaled(g * p2[n]) + cc + ss + lf + 2) >> 2;
            break;
        }
    }
    out[2 * n] = Saturate(l);
    out[2 * n + 1] = Saturate(r);
}

// The downmix four samples at a time. Where every scaled term of the four lies
// within 2^28, truncation needs no bounds and the sum of at most four terms and
// the rounding fits 32 bits, so the integer sums, the shift and the saturation to
// 16 bits are those of DownmixSample; any other sample (a damaged stream's huge
// value, NaN) takes DownmixSample itself.
void Ac3Decoder::Downmix(int16_t* out) const {
    const int acmod = h_.acmod;
    const bool withLfe = h_.lfeon != 0;
    // Where the left and right channels, the centre and the surround come from.
    const float* left = pcm_[0];
    const float* right = acmod == 1 ? pcm_[0] : (acmod == 0 || acmod == 2 || acmod == 4 || acmod == 6) ? pcm_[1] : pcm_[2];
    const float* centre = (acmod == 3 || acmod == 5 || acmod == 7) ? pcm_[1] : nullptr;
    const float* surround = nullptr;  // a single surround channel, or the first of two
    const float* surround2 = nullptr;
    float surroundGain = kSurroundMix[h_.surmixlev] * kFullGain;
    if (acmod == 4) surround = pcm_[2];
    if (acmod == 5) surround = pcm_[3];
    if (acmod == 4 || acmod == 5) surroundGain = kSingleSurround * surroundGain;
    if (acmod == 6) surround = pcm_[2], surround2 = pcm_[3];
    if (acmod == 7) surround = pcm_[3], surround2 = pcm_[4];
    const bool mixed = acmod >= 3 || withLfe;  // four parts summed, rounded and shifted

    const __m128 g = _mm_set1_ps(kFullGain);
    const __m128 c = _mm_set1_ps(kCentreMix[h_.cmixlev] * kFullGain);
    const __m128 s = _mm_set1_ps(surroundGain);
    const __m128 e = _mm_set1_ps(kLfeGain);
    const __m128 limit = _mm_set1_ps(268435456.0f);  // 2^28
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128i round = _mm_set1_epi32(mixed ? 2 : 0);
    const __m128i shift = _mm_cvtsi32_si128(mixed ? 2 : 0);
    for (int n = 0; n < 256; n += 4) {
        const __m128 fl = _mm_mul_ps(g, _mm_loadu_ps(left + n));
        const __m128 fr = _mm_mul_ps(g, _mm_loadu_ps(right + n));
        __m128 fc = _mm_setzero_ps(), fs = _mm_setzero_ps(), fe = _mm_setzero_ps();
        if (centre) fc = _mm_mul_ps(c, _mm_loadu_ps(centre + n));
        if (surround2) fs = _mm_mul_ps(s, _mm_add_ps(_mm_loadu_ps(surround + n), _mm_loadu_ps(surround2 + n)));
        else if (surround) fs = _mm_mul_ps(s, _mm_loadu_ps(surround + n));
        if (withLfe) fe = _mm_mul_ps(e, _mm_loadu_ps(pcm_[5] + n));
        const __m128 largest = _mm_max_ps(_mm_max_ps(_mm_and_ps(fl, magnitude), _mm_and_ps(fr, magnitude)),
                                          _mm_max_ps(_mm_max_ps(_mm_and_ps(fc, magnitude), _mm_and_ps(fs, magnitude)),
                                                     _mm_and_ps(fe, magnitude)));
        // NaN fails the comparison too.
        if (_mm_movemask_ps(_mm_cmplt_ps(largest, limit)) != 0xf) {
            for (int k = n; k < n + 4; ++k) DownmixSample(k, out);
            continue;
        }
        const __m128i cc = _mm_cvttps_epi32(fc);
        const __m128i ss = _mm_cvttps_epi32(fs);
        const __m128i common = _mm_add_epi32(_mm_add_epi32(cc, _mm_cvttps_epi32(fe)), round);
        const __m128i l = _mm_sra_epi32(_mm_add_epi32(_mm_sub_epi32(_mm_cvttps_epi32(fl), ss), common), shift);
        const __m128i r = _mm_sra_epi32(_mm_add_epi32(_mm_add_epi32(_mm_cvttps_epi32(fr), ss), common), shift);
        const __m128i l16 = _mm_packs_epi32(l, l);
        const __m128i r16 = _mm_packs_epi32(r, r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * n), _mm_unpacklo_epi16(l16, r16));
    }
}

}  // namespace kova::vob
