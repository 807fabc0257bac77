// Layer I and Layer II: bit allocation, scale factors, requantisation
// (ISO/IEC 11172-3 2.4.1.5, 2.4.1.6, 2.4.3.2, 2.4.3.3; ISO/IEC 13818-3 for the
// low sampling frequencies).
#include <cmath>
#include <cstring>

#include "MpegState.h"

namespace {

// The 17 quantisation classes of Table 3-B.4: levels and bits per code (one code
// for three samples in the grouped classes).
using QuantClass = MpegQuantClass;
// Grouped classes pack three samples into one base-levels number: 3 levels have 27 combinations,
// which fit in 5 bits, and 9 levels have 729, which fit in 10.
const QuantClass kClasses[17] = {
    {3, 5, true},       {5, 7, true},       {7, 3, false},      {9, 10, true},
    {15, 4, false},     {31, 5, false},     {63, 6, false},     {127, 7, false},
    {255, 8, false},    {511, 9, false},    {1023, 10, false},  {2047, 11, false},
    {4095, 12, false},  {8191, 13, false},  {16383, 14, false}, {32767, 15, false},
    {65535, 16, false},
};

// A run of sub-bands sharing the allocation width and class list.
struct AllocGroup {
    int subbands;
    int bits;
    // Code 0 means no samples and has no entry, so code a is found at classes[a - 1].
    int classes[16];  // allocation code 1.. -> class index
};
struct AllocTable {
    int groupCount;
    AllocGroup groups[4];
};

// Table 3-B.2a (27 sub-bands).
const AllocTable kTableA = {4,
                            {{3, 4, {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                             {8, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16}},
                             {12, 3, {0, 1, 2, 3, 4, 5, 16}},
                             {4, 2, {0, 1, 16}}}};
// Table 3-B.2b (30 sub-bands).
const AllocTable kTableB = {4,
                            {{3, 4, {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                             {8, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16}},
                             {12, 3, {0, 1, 2, 3, 4, 5, 16}},
                             {7, 2, {0, 1, 16}}}};
// Table 3-B.2c (8 sub-bands).
const AllocTable kTableC = {2,
                            {{2, 4, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                             {6, 3, {0, 1, 3, 4, 5, 6, 7}}}};
// Table 3-B.2d (12 sub-bands).
const AllocTable kTableD = {2,
                            {{2, 4, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                             {10, 3, {0, 1, 3, 4, 5, 6, 7}}}};
// ISO/IEC 13818-3 Table B.1 (30 sub-bands).
const AllocTable kTableLsf = {3,
                              {{4, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
                               {7, 3, {0, 1, 3, 4, 5, 6, 7}},
                               {19, 2, {0, 1, 3}}}};

struct Layer12Tables {
    // Grouped codes of 3, 5 and 9 levels split into their three values.
    int8_t split3[32][3], split5[128][3], split9[1024][3];
    float scale[64];       // 65536 * 2^(-i/3): the standard's factors in PCM units
    float classFactor[17]; // 2 / levels
    // Indexed by allocation code; entry 0 stays zero, since code 0 carries no samples.
    float layer1Factor[16];
};

// Built on the first call and shared by all decoders afterwards. Layer12Setup calls it too, so the
// tables exist before a frame is decoded.
const Layer12Tables& Tables() {
    static const Layer12Tables t = [] {
        Layer12Tables s{};
        for (int i = 0; i < 64; ++i) s.scale[i] = float(65536.0 * std::pow(2.0, -i / 3.0));
        for (int c = 0; c < 17; ++c) s.classFactor[c] = float(2.0 / kClasses[c].levels);
        for (int n = 1; n < 16; ++n) s.layer1Factor[n] = float(2.0 / ((1 << (n + 1)) - 1));
        // Takes the digits of a code in base levels, lowest first, and centres them on zero. Code
        // 14 with 3 levels has the digits 2, 1, 1 and becomes 1, 0, 0.
        auto split = [](int8_t (*table)[3], int codes, int levels) {
            for (int c = 0; c < codes; ++c)
                for (int i = 0, rest = c; i < 3; ++i, rest /= levels)
                    table[c][i] = int8_t(rest % levels - (levels - 1) / 2);
        };
        // The code counts are full powers of two for the 5, 7 and 10 bits read, not just the valid
        // 27, 125 and 729, so damaged data still indexes inside the tables.
        split(s.split3, 32, 3);
        split(s.split5, 128, 5);
        split(s.split9, 1024, 9);
        return s;
    }();
    return t;
}

// 0 when the standard forbids the combination.
const AllocTable* SelectTable(const MpegFrameHeader& h) {
    if (!h.idBit) return &kTableLsf;
    static const int kLayer2Rates[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    int channels = h.mode == 3 ? 1 : 2;
    // Free format has no rate to choose by, so only the sampling rate decides; index 1 is 48 kHz.
    if (h.bitRateIndex == 0) return h.sampleRateIndex == 1 ? &kTableA : &kTableB;
    // The choice goes by the rate of one channel: 192 kbit/s in stereo counts as 96, which selects
    // table B at 44.1 kHz and table A at 48 kHz.
    int perChannel = kLayer2Rates[h.bitRateIndex] / channels;
    // These are the totals of 32, 48, 56 and 80 kbit/s, which Layer II allows in mono only.
    if (channels == 2 && (perChannel == 16 || perChannel == 24 || perChannel == 28 || perChannel == 40))
        return nullptr;
    // Index 10 is 192 kbit/s, the highest rate Layer II allows in mono.
    if (channels == 1 && h.bitRateIndex > 10) return nullptr;
    if (perChannel <= 48) return h.sampleRateIndex == 2 ? &kTableD : &kTableC;
    if (perChannel <= 80) return &kTableA;
    return h.sampleRateIndex == 1 ? &kTableA : &kTableB;
}

// In free format the size found at set-up is used, because four bytes are too few to search for
// the next frame. For the same reason a free-format frame inside an ordinary stream gets size 0
// here, and StartFrame refuses it.
int FrameBytes(MpegDecoder* d, const uint8_t* frame, size_t count, int* padding) {
    MpegFrameHeader h;
    // Each frame is consumed at its own length: bit rates change in VBR streams.
    int size = d->freeFormat ? d->frameSize : ParseFrameHeader(frame, count < 4 ? count : 4, &h);
    if (d->freeFormat) ParseFrameHeader(frame, 4, &h);
    *padding = h.syncKind && h.paddingBit ? MpegPaddingBytes(h) : 0;
    return size;
}

// First sub-band whose samples are shared by both channels. Extension 2 gives 12; with the 8
// sub-bands of table C that is cut to 8, so nothing is shared.
int JointBound(int mode, int modeExtension, int subbands) {
    if (mode != 1) return subbands;
    int bound = 4 * (modeExtension + 1);
    return bound < subbands ? bound : subbands;
}

// Hands the steps to the synthesis in the output variant of the set-up.
void Synthesise(MpegDecoder* d, int steps, uint8_t* pcm) {
    // Samples are laid out as [step][channel][sub-band], so stepping 64 floats from either pointer
    // reaches the same channel in the next step.
    const float* left = d->l12.samples[0][0];
    const float* right = d->l12.samples[0][1];
    constexpr size_t kStepStride = 64;  // both channels' 32 samples
    switch (d->outputKind) {
        case MpegOutputKind::Both:
            SynthesisSteps(d, 0, left, kStepStride, steps, pcm, 0, 2);
            SynthesisSteps(d, 1, right, kStepStride, steps, pcm, 1, 2);
            break;
        case MpegOutputKind::Mix: {
            float mixed[36][32];
            for (int s = 0; s < steps; ++s) {
                const size_t at = size_t(s) * kStepStride;
                for (int k = 0; k < 32; ++k) mixed[s][k] = (left[at + k] + right[at + k]) * 0.5f;
            }
            SynthesisSteps(d, 0, mixed[0], 32, steps, pcm, 0, 1);
            break;
        }
        case MpegOutputKind::Right:
            SynthesisSteps(d, 0, right, kStepStride, steps, pcm, 0, 1);
            break;
        default:
            SynthesisSteps(d, 0, left, kStepStride, steps, pcm, 0, 1);
            break;
    }
}

// Common start of a frame: sync, the header fields the layers use, the CRC.
// Returns false when the frame cannot be decoded at all.
bool StartFrame(MpegDecoder* d, const uint8_t* frame, size_t count, MpegFrameHeader* h,
                int* consumed) {
    MpegLayer12State& s = d->l12;
    // Only the full twelve-bit sync is taken, which shuts out MPEG 2.5 frames.
    if (frame[0] != 0xFF || (frame[1] >> 4) != 0xF) return false;
    int padding = 0;
    int size = FrameBytes(d, frame, count, &padding);
    ParseFrameHeader(frame, 4, h);
    if (size <= 0 || h->syncKind != 1) return false;
    *consumed = size + padding;
    // The reader ends at the frame's own end or at the end of the data, whichever comes first, so
    // a damaged allocation cannot draw bits from the next frame.
    size_t readable = size_t(*consumed) < count ? size_t(*consumed) : count;
    s.bits.Start(frame, readable);
    // Steps over the header and, when protectionBit is 0, the 16-bit CRC, which is not checked.
    // The allocation codes follow directly.
    s.bits.Skip(32);
    if (!h->protectionBit) s.bits.Skip(16);
    return true;
}

// Allocation codes; inside the joint-stereo region one code serves both channels.
void ReadAllocations(MpegLayer12State& s, int channels, int subbands, int bound) {
    // Codes are interleaved by channel within each sub-band. The shared code is stored for both
    // channels, so later steps can look at either without knowing the bound.
    for (int sb = 0; sb < subbands; ++sb) {
        if (sb < bound) {
            for (int ch = 0; ch < channels; ++ch) s.alloc[ch][sb] = uint8_t(s.bits.Read(s.allocBits[sb]));
        } else {
            s.alloc[0][sb] = s.alloc[1][sb] = uint8_t(s.bits.Read(s.allocBits[sb]));
        }
    }
}

// Stores one requantised value of sub-band sb into a step; inside the
// joint-stereo region it serves both channels, each with its own scale factor.
inline void StoreSample(float (&step)[2][32], const MpegLayer12State& s, int channels, int ch, int sb,
                        int bound, int part, float v) {
    // The test on the allocation is needed because a sub-band without one keeps the scale of an
    // earlier frame.
    if (sb < bound) {
        step[ch][sb] = s.alloc[ch][sb] ? v * s.scale[ch][sb][part] : 0.0f;
    } else {
        step[0][sb] = s.alloc[0][sb] ? v * s.scale[0][sb][part] : 0.0f;
        if (channels == 2) step[1][sb] = s.alloc[1][sb] ? v * s.scale[1][sb][part] : 0.0f;
    }
}

}  // namespace

// Takes a plain index from 0 to 16. Entries of quantClass are one higher, so callers subtract 1
// first.
const MpegQuantClass& Layer2QuantClass(int index) { return kClasses[index]; }

// Prepares what the frame functions read: bit widths, class map, sub-band count and limit. It must
// succeed before Layer1Frame or Layer2Frame runs. Returns 0 when the header's rate and mode have
// no allocation table.
int Layer12Setup(MpegDecoder* d, const MpegFrameHeader& h, int frameSize) {
    MpegLayer12State& s = d->l12;
    (void)Tables();
    const int limit = d->subbandLimit;
    std::memset(s.quantClass, 0, sizeof(s.quantClass));
    if (h.layerCode == 3) {
        d->routine = MpegRoutine::Layer1;
        s.subbands = 32;
        for (int sb = 0; sb < 32; ++sb) s.allocBits[sb] = 4;
    } else {
        const AllocTable* table = SelectTable(h);
        if (!table) return 0;
        d->routine = MpegRoutine::Layer2;
        int sb = 0;
        for (int g = 0; g < table->groupCount; ++g) {
            for (int i = 0; i < table->groups[g].subbands; ++i, ++sb) {
                s.allocBits[sb] = uint8_t(table->groups[g].bits);
                // Classes are stored plus one so that 0 can mean none. In the first group of table
                // A, code 2 maps to class 2, the one with 7 levels, and is stored as 3.
                for (int a = 1; a < (1 << table->groups[g].bits); ++a)
                    s.quantClass[sb][a] = uint8_t(table->groups[g].classes[a - 1] + 1);
            }
        }
        s.subbands = sb;
    }
    // The limit only decides which sub-bands are stored; the bits of the others are still read.
    s.decodedLimit = limit < s.subbands ? limit : s.subbands;
    // Frames never write the sub-bands from decodedLimit up, yet the synthesis is handed all 32,
    // so they must be cleared here.
    std::memset(s.samples, 0, sizeof(s.samples));
    (void)frameSize;
    return 1;
}

// Reads the frame strictly in stream order: allocations, scale factor selectors, scale factors,
// samples. Each part's length depends on the ones before it, so a wrong read early on shifts
// everything after it.
MpegDecodeResult Layer2Frame(MpegDecoder* d, const uint8_t* frame, size_t count, uint8_t* pcm) {
    MpegLayer12State& s = d->l12;
    const Layer12Tables& t = Tables();
    MpegFrameHeader h;
    int consumed = 0;
    if (!StartFrame(d, frame, count, &h, &consumed)) return {0, 0};
    MpegBitReader& br = s.bits;
    const int channels = d->channels;
    const int sblimit = s.subbands;
    const int bound = JointBound(h.mode, h.modeExtension, sblimit);

    ReadAllocations(s, channels, sblimit, bound);
    // All selectors come before the first scale factor in the stream, so this loop cannot be
    // merged with the next.
    for (int sb = 0; sb < sblimit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (s.alloc[ch][sb]) s.scfsi[ch][sb] = uint8_t(br.Read(2));
    for (int sb = 0; sb < sblimit; ++sb) {
        for (int ch = 0; ch < channels; ++ch) {
            if (!s.alloc[ch][sb]) continue;
            int f[3];
            // The selector tells which of the frame's three parts share a scale factor: 0 sends
            // three, 1 shares the first between parts 0 and 1, 2 sends one for all, and 3 shares
            // the second between parts 1 and 2.
            switch (s.scfsi[ch][sb]) {
                case 0: f[0] = br.Read(6); f[1] = br.Read(6); f[2] = br.Read(6); break;
                case 1: f[0] = f[1] = br.Read(6); f[2] = br.Read(6); break;
                case 2: f[0] = f[1] = f[2] = br.Read(6); break;
                default: f[0] = br.Read(6); f[1] = f[2] = br.Read(6); break;
            }
            // Folding the class factor into the scale leaves one multiplication per sample. Scale
            // index 3 is 32768, so with 3 levels a value of 1 becomes 32768 * 2 / 3, about 21845.
            float factor = t.classFactor[s.quantClass[sb][s.alloc[ch][sb]] - 1];
            for (int p = 0; p < 3; ++p) s.scale[ch][sb][p] = t.scale[f[p]] * factor;
        }
    }
    const int limit = s.decodedLimit;
    // Twelve granules of three samples make the 36 steps; granules 0 to 3 use the first scale
    // factor, 4 to 7 the second and 8 to 11 the third.
    for (int gr = 0; gr < 12; ++gr) {
        const int part = gr / 4;
        for (int sb = 0; sb < sblimit; ++sb) {
            int chCount = sb < bound ? channels : 1;
            for (int ch = 0; ch < chCount; ++ch) {
                int a = s.alloc[ch][sb];
                float v[3] = {0.0f, 0.0f, 0.0f};
                if (a) {
                    const QuantClass& q = kClasses[s.quantClass[sb][a] - 1];
                    // Centres the codes on zero: with 7 levels half is 3, and codes 0 to 6 become
                    // -3 to 3.
                    int half = (q.levels - 1) / 2;
                    if (q.grouped) {
                        const uint32_t code = br.Read(q.bits);
                        const int8_t* values = q.levels == 3 ? t.split3[code]
                                               : q.levels == 5 ? t.split5[code]
                                                               : t.split9[code];
                        for (int i = 0; i < 3; ++i) v[i] = float(values[i]);
                    } else {
                        for (int i = 0; i < 3; ++i) v[i] = float(int(br.Read(q.bits)) - half);
                    }
                }
                // This skip must stay after the reads: the bits of a sub-band that is not stored
                // still have to be consumed to keep the next one aligned.
                if (sb >= limit) continue;
                for (int i = 0; i < 3; ++i)
                    StoreSample(s.samples[gr * 3 + i], s, channels, ch, sb, bound, part, v[i]);
            }
        }
    }
    // A frame whose allocation claims more bits than it has is damaged: its
    // values past the end are zeros, which the synthesis turns into a fade.
    Synthesise(d, 36, pcm);
    return {consumed, d->pcmBytes};
}

// Unlike Layer II, there are no selectors or classes: each sub-band has one scale factor for the
// whole frame, and samples come singly over 12 steps.
MpegDecodeResult Layer1Frame(MpegDecoder* d, const uint8_t* frame, size_t count, uint8_t* pcm) {
    MpegLayer12State& s = d->l12;
    const Layer12Tables& t = Tables();
    MpegFrameHeader h;
    int consumed = 0;
    if (!StartFrame(d, frame, count, &h, &consumed)) return {0, 0};
    MpegBitReader& br = s.bits;
    const int channels = d->channels;
    const int bound = JointBound(h.mode, h.modeExtension, 32);

    ReadAllocations(s, channels, 32, bound);
    // Shared sub-bands also carry one scale factor per channel, so this loop ignores the bound.
    // Only part 0 is filled, the part StoreSample is given below.
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (s.alloc[ch][sb]) s.scale[ch][sb][0] = t.scale[br.Read(6)] * t.layer1Factor[s.alloc[ch][sb]];
    const int limit = s.decodedLimit;
    for (int step = 0; step < 12; ++step) {
        float(&out)[2][32] = s.samples[step];
        for (int sb = 0; sb < 32; ++sb) {
            int chCount = sb < bound ? channels : 1;
            for (int ch = 0; ch < chCount; ++ch) {
                int a = s.alloc[ch][sb];
                float v = 0.0f;
                // Allocation code a means a + 1 bits. Code 2 reads 3 bits and subtracts 3, so 0 to
                // 6 become -3 to 3, which fits the factor 2 / 7 applied above.
                if (a) v = float(int(br.Read(a + 1)) - ((1 << a) - 1));
                if (sb < limit) StoreSample(out, s, channels, ch, sb, bound, 0, v);
            }
        }
    }
    Synthesise(d, 12, pcm);
    return {consumed, d->pcmBytes};
}
