// Layer III: side information, the bit reservoir, scale factors, Huffman data,
// requantisation, stereo processing, alias reduction and the hybrid filter bank
// (ISO/IEC 11172-3 2.4.1.7, 2.4.2.7, 2.4.3.4; ISO/IEC 13818-3 for the low
// sampling frequencies, MPEG 2.5 following the same rules at half the rates).
#include <cmath>
#include <cstring>

#include "Layer3Huffman.h"
#include "MpegState.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Table B.8, scale-factor band widths: long blocks (22 bands), short blocks
// (13 bands, one window). Order: MPEG-1 44.1, 48, 32 kHz; MPEG-2 22.05, 24,
// 16 kHz; MPEG 2.5 11.025, 12, 8 kHz.
const int kLongWidths[9][22] = {
    {4, 4, 4, 4, 4, 4, 6, 6, 8, 8, 10, 12, 16, 20, 24, 28, 34, 42, 50, 54, 76, 158},
    {4, 4, 4, 4, 4, 4, 6, 6, 6, 8, 10, 12, 16, 18, 22, 28, 34, 40, 46, 54, 54, 192},
    {4, 4, 4, 4, 4, 4, 6, 6, 8, 10, 12, 16, 20, 24, 30, 38, 46, 56, 68, 84, 102, 26},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 18, 22, 26, 32, 38, 46, 54, 62, 70, 76, 36},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {12, 12, 12, 12, 12, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 76, 90, 2, 2, 2, 2, 2},
};
const int kShortWidths[9][13] = {
    {4, 4, 4, 4, 6, 8, 10, 12, 14, 18, 22, 30, 56},
    {4, 4, 4, 4, 6, 6, 10, 12, 14, 16, 20, 26, 66},
    {4, 4, 4, 4, 6, 8, 12, 16, 20, 26, 34, 42, 12},
    {4, 4, 4, 6, 6, 8, 10, 14, 18, 26, 32, 42, 18},
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 32, 44, 12},
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18},
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18},
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18},
    {8, 8, 8, 12, 16, 20, 24, 28, 36, 2, 2, 2, 26},
};

// Table B.6, pre-emphasis of the long bands.
const int kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

// 2.4.2.7, scale-factor lengths by scalefac_compress (MPEG-1).
const int kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                          {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};

// ISO/IEC 13818-3 Table 2.4.3.2 (nr_of_sfb): [slen variant][long, short, mixed][part].
const int kSfbCounts[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// Table B.9, alias-reduction coefficients c[i].
const double kAliasC[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};

constexpr int kSideBytes[2][2] = {{9, 17}, {17, 32}};  // [MPEG-1][stereo]

struct Layer3Tables {
    float gain[262];       // 2^((i - 156) / 4): global gain + 6, in PCM units
    float pow43[8207];
    float cs[8], ca[8];
    // The 36-point IMDCT as an 18-point DCT-IV, done as a DCT-II after a
    // prescale, the DCT-II split into two 9-point DCT-IIs (the odd half a
    // 9-point DCT-IV, prescaled again).
    float pre18[18];             // 1 / (2 cos((2k + 1) pi / 72))
    float pre9[9];               // 1 / (2 cos((2k + 1) pi / 36))
    float cos9Even[4][4];        // cos(pi / 9 (k + 1/2) p), [k][p / 2 - 1], p = 2, 4, 6, 8
    float cos9Odd[4][4];         // the same, [k][(p - 1) / 2], p = 1, 3, 5, 7
    float longWindow[4][36];
    float shortImdct[6][12];     // [input][output], the short window folded in
    float isRatio[2][7][2];      // MPEG-1 [with middle/side][position][left, right]
    float lsfRatio[2][2][32][2]; // MPEG-2 [with middle/side][scale][position][left, right]
};

const Layer3Tables& Tables() {
    static const Layer3Tables t = [] {
        static Layer3Tables s;
        for (int i = 0; i < 262; ++i) s.gain[i] = float(std::pow(2.0, (i - 156) / 4.0));
        for (int i = 0; i < 8207; ++i) s.pow43[i] = float(std::pow(double(i), 4.0 / 3.0));
        for (int i = 0; i < 8; ++i) {
            double root = std::sqrt(1.0 + kAliasC[i] * kAliasC[i]);
            s.cs[i] = float(1.0 / root);
            s.ca[i] = float(kAliasC[i] / root);
        }
        double window[4][36];
        for (int i = 0; i < 36; ++i) window[0][i] = std::sin(kPi / 36 * (i + 0.5));
        for (int i = 0; i < 36; ++i) {
            double w1, w3;
            if (i < 18) w1 = window[0][i];
            else if (i < 24) w1 = 1.0;
            else if (i < 30) w1 = std::sin(kPi / 12 * (i - 18 + 0.5));
            else w1 = 0.0;
            if (i < 6) w3 = 0.0;
            else if (i < 12) w3 = std::sin(kPi / 12 * (i - 6 + 0.5));
            else if (i < 18) w3 = 1.0;
            else w3 = window[0][i];
            window[1][i] = w1;
            window[3][i] = w3;
            window[2][i] = window[0][i];  // the long part of a mixed block
        }
        for (int bt = 0; bt < 4; ++bt)
            for (int i = 0; i < 36; ++i) s.longWindow[bt][i] = float(window[bt][i]);
        for (int k = 0; k < 18; ++k) s.pre18[k] = float(0.5 / std::cos(kPi * (2 * k + 1) / 72));
        for (int k = 0; k < 9; ++k) s.pre9[k] = float(0.5 / std::cos(kPi * (2 * k + 1) / 36));
        for (int k = 0; k < 4; ++k) {
            for (int q = 0; q < 4; ++q) {
                s.cos9Even[k][q] = float(std::cos(kPi / 9 * (k + 0.5) * (2 * q + 2)));
                s.cos9Odd[k][q] = float(std::cos(kPi / 9 * (k + 0.5) * (2 * q + 1)));
            }
        }
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < 6; ++k)
                s.shortImdct[k][i] = float(std::sin(kPi / 12 * (i + 0.5)) *
                                           std::cos(kPi / 24 * (2 * i + 1 + 6) * (2 * k + 1)));
        for (int ms = 0; ms < 2; ++ms) {
            double boost = ms ? std::sqrt(2.0) : 1.0;
            for (int p = 0; p < 7; ++p) {
                double sn = std::sin(p * kPi / 12), cn = std::cos(p * kPi / 12);
                s.isRatio[ms][p][0] = float(boost * sn / (sn + cn));
                s.isRatio[ms][p][1] = float(boost * cn / (sn + cn));
            }
            for (int scale = 0; scale < 2; ++scale) {
                double io = scale ? std::pow(2.0, -0.5) : std::pow(2.0, -0.25);
                for (int p = 0; p < 32; ++p) {
                    double l = 1.0, r = 1.0;
                    if (p & 1) l = std::pow(io, (p + 1) / 2);
                    else r = std::pow(io, p / 2);
                    s.lsfRatio[ms][scale][p][0] = float(boost * l);
                    s.lsfRatio[ms][scale][p][1] = float(boost * r);
                }
            }
        }
        return s;
    }();
    return t;
}

int BandTableIndex(const MpegFrameHeader& h) {
    if (h.idBit) return h.sampleRateIndex;
    return (h.syncKind == 2 ? 6 : 3) + h.sampleRateIndex;
}

bool IsShort(const MpegGranuleChannel& g) { return g.windowSwitching && g.blockType == 2; }

// Lines carried as long blocks at the start of a granule.
int LongLines(const MpegLayer3State& s, const MpegGranuleChannel& g) {
    if (!IsShort(g)) return 576;
    return g.mixedBlock ? s.longBandEnd[s.mpeg1 ? 8 : 6] : 0;
}

bool ReadSideInfo(MpegDecoder* d, const MpegFrameHeader& h, MpegBitReader& br, int channels) {
    MpegLayer3State& s = d->l3;
    const bool mpeg1 = s.mpeg1;
    s.mainDataBegin = int(br.Read(mpeg1 ? 9 : 8));
    br.Skip(mpeg1 ? (channels == 1 ? 5 : 3) : (channels == 1 ? 1 : 2));
    if (mpeg1)
        for (int ch = 0; ch < channels; ++ch)
            for (int band = 0; band < 4; ++band) s.scfsi[ch][band] = int(br.Read(1));
    const bool ms = h.mode == 1 && (h.modeExtension & 2);
    for (int gr = 0; gr < (mpeg1 ? 2 : 1); ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            MpegGranuleChannel& g = s.side[gr][ch];
            g.part23Length = int(br.Read(12));
            g.bigValues = int(br.Read(9));
            if (g.bigValues > 288) return false;
            g.globalGain = int(br.Read(8)) + s.gainAdjust - (ms ? 2 : 0);
            g.scalefacCompress = int(br.Read(mpeg1 ? 4 : 9));
            g.windowSwitching = int(br.Read(1));
            if (g.windowSwitching) {
                g.blockType = int(br.Read(2));
                // On a start or stop block the flag only gives the two lowest
                // sub-bands the normal window; its scale factors, regions and
                // alias reduction stay those of a long block.
                const int mixed = int(br.Read(1));
                g.mixedBlock = g.blockType == 2 ? mixed : 0;
                g.mixedStartStop = g.blockType != 2 ? mixed : 0;
                g.tableSelect[0] = int(br.Read(5));
                g.tableSelect[1] = int(br.Read(5));
                g.tableSelect[2] = 0;
                for (int w = 0; w < 3; ++w) g.subblockGain[w] = int(br.Read(3));
                // Fixed region boundaries: pure short blocks split at line 36.
                if (g.blockType == 2 && !g.mixedBlock) {
                    g.region0Count = -1;
                } else {
                    g.region0Count = 7;
                }
                g.region1Count = 36;
            } else {
                g.blockType = 0;
                g.mixedBlock = 0;
                g.mixedStartStop = 0;
                for (int i = 0; i < 3; ++i) g.tableSelect[i] = int(br.Read(5));
                for (int w = 0; w < 3; ++w) g.subblockGain[w] = 0;
                g.region0Count = int(br.Read(4));
                g.region1Count = int(br.Read(3));
            }
            g.preflag = mpeg1 ? int(br.Read(1)) : 0;
            g.scalefacScale = int(br.Read(1));
            g.count1Table = int(br.Read(1));
        }
    }
    return !br.overrun;
}

void ReadScalefactorsMpeg1(MpegLayer3State& s, MpegBitReader& br, int gr, int ch) {
    const MpegGranuleChannel& g = s.side[gr][ch];
    int* sf = s.scalefac[ch];
    const int slen1 = kSlen[0][g.scalefacCompress], slen2 = kSlen[1][g.scalefacCompress];
    if (IsShort(g)) {
        int at = 0;
        if (g.mixedBlock) {
            for (int sfb = 0; sfb < 8; ++sfb) sf[sfb] = int(br.Read(slen1));
            at = 9;
            for (int i = 0; i < 9; ++i) sf[at++] = int(br.Read(slen1));
        } else {
            for (int i = 0; i < 18; ++i) sf[at++] = int(br.Read(slen1));
        }
        for (int i = 0; i < 18; ++i) sf[at++] = int(br.Read(slen2));
        sf[36] = sf[37] = sf[38] = 0;
        return;
    }
    static const int kGroupStart[5] = {0, 6, 11, 16, 21};
    for (int group = 0; group < 4; ++group) {
        if (gr == 1 && s.scfsi[ch][group]) continue;  // granule 0's factors stand
        int len = group < 2 ? slen1 : slen2;
        for (int sfb = kGroupStart[group]; sfb < kGroupStart[group + 1]; ++sfb)
            sf[sfb] = int(br.Read(len));
    }
    sf[21] = 0;
}

void ReadScalefactorsMpeg2(MpegLayer3State& s, MpegBitReader& br, const MpegFrameHeader& h,
                           int ch, int* intensityScale) {
    MpegGranuleChannel& g = s.side[0][ch];
    int slen[4] = {0, 0, 0, 0};
    int variant;
    int sfc = g.scalefacCompress;
    if (ch == 1 && h.mode == 1 && (h.modeExtension & 1)) {
        *intensityScale = sfc & 1;
        int isc = sfc >> 1;
        if (isc < 180) {
            slen[0] = isc / 36; slen[1] = (isc % 36) / 6; slen[2] = isc % 6;
            variant = 3;
        } else if (isc < 244) {
            isc -= 180;
            slen[0] = (isc & 63) >> 4; slen[1] = (isc & 15) >> 2; slen[2] = isc & 3;
            variant = 4;
        } else {
            isc -= 244;
            slen[0] = isc / 3; slen[1] = isc % 3;
            variant = 5;
        }
    } else if (sfc < 400) {
        slen[0] = (sfc >> 4) / 5; slen[1] = (sfc >> 4) % 5; slen[2] = (sfc & 15) >> 2; slen[3] = sfc & 3;
        variant = 0;
    } else if (sfc < 500) {
        sfc -= 400;
        slen[0] = (sfc >> 2) / 5; slen[1] = (sfc >> 2) % 5; slen[2] = sfc & 3;
        variant = 1;
    } else {
        sfc -= 500;
        slen[0] = sfc / 3; slen[1] = sfc % 3;
        g.preflag = 1;
        variant = 2;
    }
    const int kind = IsShort(g) ? (g.mixedBlock ? 2 : 1) : 0;
    int values[39], maxima[39], n = 0;
    for (int part = 0; part < 4; ++part) {
        for (int i = 0; i < kSfbCounts[variant][kind][part] && n < 39; ++i, ++n) {
            values[n] = int(br.Read(slen[part]));
            maxima[n] = (1 << slen[part]) - 1;
        }
    }
    for (int i = n; i < 39; ++i) values[i] = maxima[i] = 0;
    int* sf = s.scalefac[ch];
    int* mx = s.isMax[ch];
    for (int i = 0; i < 39; ++i) sf[i] = mx[i] = 0;
    if (kind == 0) {
        for (int i = 0; i < 21; ++i) { sf[i] = values[i]; mx[i] = maxima[i]; }
    } else if (kind == 1) {
        for (int i = 0; i < 36; ++i) { sf[i] = values[i]; mx[i] = maxima[i]; }
    } else {
        for (int i = 0; i < 6; ++i) { sf[i] = values[i]; mx[i] = maxima[i]; }
        for (int i = 6; i < 33; ++i) { sf[i + 3] = values[i]; mx[i + 3] = maxima[i]; }
    }
}

// Huffman data of one granule and channel into signed |v|^(4/3) values; returns
// the count of lines up to the last non-zero one, or -1 when the data overran
// `end` (bits) or held no valid code.
int ReadLines(MpegLayer3State& s, const uint8_t* data, size_t* pos, size_t end, const MpegGranuleChannel& g,
              float* lines) {
    const Layer3Tables& t = Tables();
    int bigEnd = g.bigValues * 2;
    if (bigEnd > 576) bigEnd = 576;
    int region1, region2;
    if (g.region0Count < 0) {
        // Pure short blocks: MPEG-1 splits at line 36, MPEG-2 and 2.5 after
        // long band 5 (line 36 too, except at 8 kHz).
        region1 = s.mpeg1 ? 36 : s.longBandEnd[6];
        region2 = 576;
    } else if (g.windowSwitching) {
        region1 = s.longBandEnd[8];
        region2 = 576;
    } else {
        int r1 = g.region0Count + 1, r2 = g.region0Count + g.region1Count + 2;
        region1 = s.longBandEnd[r1 > 22 ? 22 : r1];
        region2 = s.longBandEnd[r2 > 22 ? 22 : r2];
    }
    // Regions end on even lines (band edges), so each region is whole pairs.
    const int bounds[4] = {0, region1 < bigEnd ? region1 : bigEnd, region2 < bigEnd ? region2 : bigEnd, bigEnd};
    int i = 0;
    for (int r = 0; r < 3; ++r) {
        const int stop = bounds[r + 1] > i ? bounds[r + 1] : i;
        if (stop > i && !HuffDecodePairs(data, pos, end, g.tableSelect[r], t.pow43, lines + i, stop - i))
            return -1;
        i = stop;
    }
    if (*pos > end) return -1;
    i = HuffDecodeQuads(data, pos, end, g.count1Table, lines, i, 576);
    if (i < 0) return -1;
    // Lines from i on are never read: the count below bounds every later stage.
    int count = i;
    while (count > 0 && lines[count - 1] == 0.0f) --count;
    return count;
}

float BandFactor(const Layer3Tables& t, int gain, float scaleExponent) {
    int index = gain + 6;
    if (index < 0) index = 0;
    if (index > 261) index = 261;
    return t.gain[index] * std::exp2(scaleExponent);
}

// Scales the lines (|v|^(4/3) with their signs) by their bands' factors.
void Requantise(MpegLayer3State& s, const MpegGranuleChannel& g, int ch, const float* lines,
                int count, int gain) {
    const Layer3Tables& t = Tables();
    const int* sf = s.scalefac[ch];
    float* xr = s.xr[ch];
    const float mult = g.scalefacScale ? -1.0f : -0.5f;
    const int longLines = LongLines(s, g);
    if (longLines == 576) {
        for (int i = count; i < 576; ++i) xr[i] = 0.0f;
    } else {
        std::memset(xr, 0, sizeof(s.xr[ch]));
    }
    for (int sfb = 0; sfb < 22 && s.longBandEnd[sfb] < count && s.longBandEnd[sfb] < longLines; ++sfb) {
        int start = s.longBandEnd[sfb], stop = s.longBandEnd[sfb + 1];
        if (stop > count) stop = count;
        float factor = BandFactor(t, gain, mult * float(sf[sfb] + (g.preflag ? kPretab[sfb] : 0)));
        for (int i = start; i < stop; ++i) xr[i] = lines[i] * factor;
    }
    if (longLines == 576) return;
    // Short blocks: the bit stream orders lines by band, window, frequency; the
    // filter bank wants each sub-band's 18 lines interleaved by window.
    for (int sfb = g.mixedBlock ? 3 : 0; sfb < 13; ++sfb) {
        int start = s.shortBandEnd[sfb], width = s.shortBandEnd[sfb + 1] - start;
        for (int w = 0; w < 3; ++w) {
            int from = 3 * start + w * width;
            if (from >= count) break;
            int scale = sfb < 12 ? sf[sfb * 3 + w] : 0;
            float factor = BandFactor(t, gain - 8 * g.subblockGain[w], mult * float(scale));
            for (int j = 0; j < width && from + j < count; ++j)
                if (lines[from + j] != 0.0f) xr[3 * start + 3 * j + w] = lines[from + j] * factor;
        }
    }
}

// Lines up to the last one that can be non-zero once short blocks are
// reordered: reordering keeps each line within its band, so the band holding
// the last coded line bounds them. The intensity search of a mixed block's long
// part needs the right channel's true count, not all 576.
int ReorderedExtent(const MpegLayer3State& s, const MpegGranuleChannel& g, int count) {
    if (count <= LongLines(s, g)) return count;
    int sfb = 0;
    while (3 * s.shortBandEnd[sfb + 1] < count) ++sfb;
    return 3 * s.shortBandEnd[sfb + 1];
}

// Last short band of window w holding a non-zero right-channel line, or -1.
int LastShortBand(const MpegLayer3State& s, const float* xr, int w, int firstBand) {
    for (int sfb = 12; sfb >= firstBand; --sfb) {
        int start = s.shortBandEnd[sfb], width = s.shortBandEnd[sfb + 1] - start;
        for (int j = 0; j < width; ++j)
            if (xr[3 * start + 3 * j + w] != 0.0f) return sfb;
    }
    return firstBand - 1;
}

struct IntensityBand {
    bool valid;
    float left, right;
};

IntensityBand IntensityFor(const MpegLayer3State& s, int index, bool ms, int intensityScale) {
    const Layer3Tables& t = Tables();
    int pos = s.scalefac[1][index];
    if (s.mpeg1) {
        if (pos >= 7) return {false, 1.0f, ms ? 1.0f : 0.0f};
        return {true, t.isRatio[ms][pos][0], t.isRatio[ms][pos][1]};
    }
    if (pos >= s.isMax[1][index]) return {false, 1.0f, ms ? 1.0f : 0.0f};
    return {true, t.lsfRatio[ms][intensityScale][pos & 31][0], t.lsfRatio[ms][intensityScale][pos & 31][1]};
}

void ApplyIntensity(float* l, float* r, int from, int to, const IntensityBand& b) {
    for (int i = from; i < to; ++i) {
        float v = l[i];
        l[i] = v * b.left;
        r[i] = v * b.right;
    }
}

void MiddleSide(float* l, float* r, int from, int to) {
    for (int i = from; i < to; ++i) {
        float m = l[i], sd = r[i];
        l[i] = m + sd;
        r[i] = m - sd;
    }
}

void Stereo(MpegLayer3State& s, const MpegFrameHeader& h, const MpegGranuleChannel& g, int intensityScale) {
    float* l = s.xr[0];
    float* r = s.xr[1];
    const bool ms = h.mode == 1 && (h.modeExtension & 2);
    const bool is = h.mode == 1 && (h.modeExtension & 1);
    int top = s.nonZero[0] > s.nonZero[1] ? s.nonZero[0] : s.nonZero[1];
    if (!is) {
        if (ms) MiddleSide(l, r, 0, top);
        s.nonZero[0] = s.nonZero[1] = top;
        return;
    }
    if (!IsShort(g)) {
        // The band after the right channel's last non-zero line starts the
        // intensity region; band 21 has no factor of its own and uses band 20's.
        int first = 0;
        while (first < 22 && s.longBandEnd[first] < s.nonZero[1]) ++first;
        int edge = first < 22 ? s.longBandEnd[first] : 576;
        if (ms) MiddleSide(l, r, 0, edge);
        for (int sfb = first; sfb < 22; ++sfb) {
            IntensityBand b = IntensityFor(s, sfb < 21 ? sfb : 20, ms, intensityScale);
            ApplyIntensity(l, r, s.longBandEnd[sfb], s.longBandEnd[sfb + 1], b);
        }
        s.nonZero[0] = s.nonZero[1] = 576;
        return;
    }
    const int firstShort = g.mixedBlock ? 3 : 0;
    int highest = firstShort - 1;
    for (int w = 0; w < 3; ++w) {
        int last = LastShortBand(s, r, w, firstShort);
        if (last > highest) highest = last;
        for (int sfb = firstShort; sfb < 13; ++sfb) {
            int start = s.shortBandEnd[sfb], width = s.shortBandEnd[sfb + 1] - start;
            int base = sfb < 12 ? sfb : 11;
            IntensityBand b = sfb > last ? IntensityFor(s, base * 3 + w, ms, intensityScale)
                                         : IntensityBand{false, 0.0f, 0.0f};
            for (int j = 0; j < width; ++j) {
                int i = 3 * start + 3 * j + w;
                if (sfb > last) {
                    ApplyIntensity(l, r, i, i + 1, b);
                } else if (ms) {
                    MiddleSide(l, r, i, i + 1);
                }
            }
        }
    }
    if (g.mixedBlock) {
        int longEnd = s.longBandEnd[s.mpeg1 ? 8 : 6];
        int bands = s.mpeg1 ? 8 : 6;
        if (highest < firstShort) {
            int first = 0;
            while (first < bands && s.longBandEnd[first] < s.nonZero[1]) ++first;
            if (ms) MiddleSide(l, r, 0, s.longBandEnd[first]);
            for (int sfb = first; sfb < bands; ++sfb)
                ApplyIntensity(l, r, s.longBandEnd[sfb], s.longBandEnd[sfb + 1],
                               IntensityFor(s, sfb, ms, intensityScale));
        } else if (ms) {
            MiddleSide(l, r, 0, longEnd);
        }
    }
    s.nonZero[0] = s.nonZero[1] = 576;
}

void AliasReduce(MpegLayer3State& s, const MpegGranuleChannel& g, int ch) {
    const Layer3Tables& t = Tables();
    if (IsShort(g) && !g.mixedBlock) return;
    int boundaries = g.mixedBlock ? 1 : (s.nonZero[ch] + 7) / 18;
    if (boundaries > 31) boundaries = 31;
    float* x = s.xr[ch];
    for (int sb = 1; sb <= boundaries; ++sb) {
        for (int i = 0; i < 8; ++i) {
            float up = x[18 * sb - 1 - i], down = x[18 * sb + i];
            x[18 * sb - 1 - i] = up * t.cs[i] - down * t.ca[i];
            x[18 * sb + i] = down * t.cs[i] + up * t.ca[i];
        }
    }
    if (s.nonZero[ch] < 18 * boundaries + 8) s.nonZero[ch] = 18 * boundaries + 8;
    if (s.nonZero[ch] > 576) s.nonZero[ch] = 576;
}

// 9-point DCT-II, out[p] = sum of in[k] cos(pi / 9 (k + 1/2) p): the inputs
// paired around the middle one, whose factor is 1 for p = 0, 4, 8, -1 for
// p = 2, 6 and 0 for odd p. Four outputs at a time, so the loops run as
// vector code.
inline void Dct9(const Layer3Tables& t, const float* in, float* out) {
    float sum[4], diff[4];
    for (int k = 0; k < 4; ++k) {
        sum[k] = in[k] + in[8 - k];
        diff[k] = in[k] - in[8 - k];
    }
    const float mid = in[4];
    float even[4] = {-mid, mid, -mid, mid}, odd[4] = {};
    for (int k = 0; k < 4; ++k) {
        for (int q = 0; q < 4; ++q) {
            even[q] += sum[k] * t.cos9Even[k][q];
            odd[q] += diff[k] * t.cos9Odd[k][q];
        }
    }
    out[0] = sum[0] + sum[1] + sum[2] + sum[3] + mid;
    for (int q = 0; q < 4; ++q) {
        out[2 * q + 1] = odd[q];
        out[2 * q + 2] = even[q];
    }
}

// 18-point DCT-IV, out[n] = sum of in[k] cos(pi / 18 (n + 1/2)(k + 1/2)):
// with v = in / (2 cos(pi (k + 1/2) / 36)), out[n] = V[n] + V[n + 1] for the
// DCT-II V of v (V[18] = 0). V's even outputs are a 9-point DCT-II of the
// sums v[k] + v[17 - k], its odd ones a 9-point DCT-IV of the differences,
// which the same prescale turns into a DCT-II.
inline void Dct4of18(const Layer3Tables& t, const float* in, float* out) {
    float even[9], odd[9], ev[9], od[10];
    for (int k = 0; k < 9; ++k) {
        const float lo = in[k] * t.pre18[k], hi = in[17 - k] * t.pre18[17 - k];
        even[k] = lo + hi;
        odd[k] = (lo - hi) * t.pre9[k];
    }
    Dct9(t, even, ev);
    Dct9(t, odd, od);
    od[9] = 0.0f;
    float v[19];
    for (int p = 0; p < 9; ++p) {
        v[2 * p] = ev[p];
        v[2 * p + 1] = od[p] + od[p + 1];
    }
    v[18] = 0.0f;
    for (int n = 0; n < 18; ++n) out[n] = v[n] + v[n + 1];
}

// IMDCT, windowing and overlap of one channel into s.out (time step x sub-band).
void Hybrid(MpegLayer3State& s, const MpegGranuleChannel& g, int ch) {
    const Layer3Tables& t = Tables();
    const float* x = s.xr[ch];
    float* overlap = s.overlap[ch];
    int total = s.nonZero[ch];
    if (total > s.bandLimit) total = s.bandLimit;
    int longLines = LongLines(s, g);
    if (longLines > total) longLines = total;
    const int longSubbands = (longLines + 17) / 18;
    int subbands = (total + 17) / 18;
    if (longSubbands > subbands) subbands = longSubbands;
    const int bt = IsShort(g) ? 2 : g.blockType;
    int sb = 0;
    const float* window = t.longWindow[bt];
    for (; sb < longSubbands; ++sb) {
        const float* in = x + 18 * sb;
        float* ov = overlap + 18 * sb;
        // The 36 outputs are the DCT-IV's 18 shifted by a quarter period:
        // y[i] = c[i + 9] for i < 9, then -c[26 - i], then -c[i - 27].
        float c[18];
        Dct4of18(t, in, c);
        float y[36];
        for (int j = 0; j < 9; ++j) {
            y[j] = c[j + 9];
            y[17 - j] = -c[j + 9];
            y[j + 18] = -c[8 - j];
            y[35 - j] = -c[8 - j];
        }
        const float* w = sb < 2 && g.mixedStartStop ? t.longWindow[0] : window;
        for (int i = 0; i < 18; ++i) {
            s.out[i][sb] = y[i] * w[i] + ov[i];
            ov[i] = y[i + 18] * w[i + 18];
        }
    }
    for (; sb < subbands; ++sb) {
        const float* in = x + 18 * sb;
        float* ov = overlap + 18 * sb;
        float z[36] = {};
        for (int w = 0; w < 3; ++w) {
            float y[12] = {};
            for (int k = 0; k < 6; ++k) {
                const float* c = t.shortImdct[k];
                const float a = in[3 * k + w];
                for (int i = 0; i < 12; ++i) y[i] += a * c[i];
            }
            for (int i = 0; i < 12; ++i) z[6 + 6 * w + i] += y[i];
        }
        for (int i = 0; i < 18; ++i) {
            s.out[i][sb] = z[i] + ov[i];
            ov[i] = z[18 + i];
        }
    }
    // Sub-bands silent now but not in the previous granule still ring out.
    int previous = s.prevOutCount[ch] / 18;
    for (; sb < previous; ++sb) {
        float* ov = overlap + 18 * sb;
        for (int i = 0; i < 18; ++i) {
            s.out[i][sb] = ov[i];
            ov[i] = 0.0f;
        }
    }
    s.prevOutCount[ch] = 18 * subbands;
    for (int rest = sb; rest < 32; ++rest)
        for (int i = 0; i < 18; ++i) s.out[i][rest] = 0.0f;
    for (int odd = 1; odd < sb; odd += 2)
        for (int i = 1; i < 18; i += 2) s.out[i][odd] = -s.out[i][odd];
}

void Synthesise(MpegDecoder* d, int channel, uint8_t* pcm, size_t base, size_t stride) {
    SynthesisSteps(d, channel, d->l3.out[0], 32, 18, pcm, base, stride);
}

void DecodeGranule(MpegDecoder* d, const MpegFrameHeader& h, MpegBitReader& br, size_t dataEnd,
                   int gr, uint8_t* pcm, size_t base) {
    MpegLayer3State& s = d->l3;
    const int channels = d->channels;
    float lines[576];
    int intensityScale = 0;
    int preamp = 0;
    const MpegEqualizer* eq = d->equalizer;
    if (eq && eq->enabled.load(std::memory_order_relaxed))
        preamp = int(eq->preamp.load(std::memory_order_relaxed));
    for (int ch = 0; ch < channels; ++ch) {
        MpegGranuleChannel& g = s.side[gr][ch];
        size_t start = br.pos;
        size_t end = start + size_t(g.part23Length);
        br.end = end < dataEnd ? end : dataEnd;
        if (s.mpeg1) {
            ReadScalefactorsMpeg1(s, br, gr, ch);
        } else {
            ReadScalefactorsMpeg2(s, br, h, ch, &intensityScale);
        }
        int count = br.overrun ? -1 : ReadLines(s, br.data, &br.pos, br.end, g, lines);
        if (count < 0 || end > dataEnd) count = 0;
        const int dataLimit = IsShort(g) ? s.shortDataLimit : s.longDataLimit;
        if (count > dataLimit) count = dataLimit;
        Requantise(s, g, ch, lines, count, g.globalGain + preamp);
        s.nonZero[ch] = ReorderedExtent(s, g, count);
        br.overrun = false;
        br.end = dataEnd;
        br.pos = end;
    }
    if (channels == 2 && d->outputKind != MpegOutputKind::Mono) {
        if (h.mode == 1) Stereo(s, h, s.side[gr][1], intensityScale);
    }

    switch (d->outputKind) {
        case MpegOutputKind::Both:
            for (int ch = 0; ch < 2; ++ch) {
                AliasReduce(s, s.side[gr][ch], ch);
                Hybrid(s, s.side[gr][ch], ch);
                Synthesise(d, ch, pcm, base + size_t(ch), 2);
            }
            break;
        case MpegOutputKind::Mix: {
            float sum[18][32];
            for (int ch = 0; ch < 2; ++ch) {
                AliasReduce(s, s.side[gr][ch], ch);
                Hybrid(s, s.side[gr][ch], ch);
                if (ch == 0) std::memcpy(sum, s.out, sizeof(sum));
            }
            for (int i = 0; i < 18; ++i)
                for (int k = 0; k < 32; ++k) s.out[i][k] += sum[i][k];
            Synthesise(d, 0, pcm, base, 1);
            break;
        }
        case MpegOutputKind::Right:
            AliasReduce(s, s.side[gr][1], 1);
            Hybrid(s, s.side[gr][1], 1);
            Synthesise(d, 0, pcm, base, 1);
            break;
        default:
            AliasReduce(s, s.side[gr][0], 0);
            Hybrid(s, s.side[gr][0], 0);
            Synthesise(d, 0, pcm, base, 1);
            break;
    }
}

}  // namespace

int Layer3Setup(MpegDecoder* d, const MpegFrameHeader& h, int frameSize) {
    MpegLayer3State& s = d->l3;
    (void)Tables();
    HuffInit();
    std::memset(static_cast<void*>(&s), 0, sizeof(s));
    s.mpeg1 = h.idBit == 1;
    const int table = BandTableIndex(h);
    s.longBandEnd[0] = 0;
    for (int i = 0; i < 22; ++i) s.longBandEnd[i + 1] = s.longBandEnd[i] + kLongWidths[table][i];
    s.shortBandEnd[0] = 0;
    for (int i = 0; i < 13; ++i) s.shortBandEnd[i + 1] = s.shortBandEnd[i] + kShortWidths[table][i];

    const int lineLimit = 18 * d->subbandLimit;
    // Every band up to line 576 is decoded, in MPEG-2 and 2.5 too: the top bands
    // carry the treble of low-rate streams.
    s.bandLimit = lineLimit < 576 ? lineLimit : 576;
    s.longDataLimit = s.bandLimit;
    s.shortDataLimit = s.bandLimit;
    s.gainAdjust = d->outputKind == MpegOutputKind::Mix ? -4 : 0;
    d->routine = s.mpeg1 ? MpegRoutine::Layer3Mpeg1 : MpegRoutine::Layer3Mpeg2;
    (void)frameSize;
    return 1;
}

MpegDecodeResult Layer3Frame(MpegDecoder* d, const uint8_t* frame, size_t count, uint8_t* pcm) {
    MpegLayer3State& s = d->l3;
    if (frame[0] != 0xFF) return {0, 0};
    int top = frame[1] >> 4;
    if (!(top == 0xF || (top == 0xE && !s.mpeg1))) return {0, 0};
    MpegFrameHeader h;
    int size = ParseFrameHeader(frame, 4, &h);
    if (!h.syncKind || h.layerCode != 1 || (h.idBit == 1) != s.mpeg1) return {0, 0};
    if (d->freeFormat) size = d->frameSize;
    if (size <= 0) return {0, 0};
    const int channels = h.mode == 3 ? 1 : 2;
    if (channels != d->channels) return {0, 0};
    const int frameBytes = size + h.paddingBit;
    const int crc = h.protectionBit ? 0 : 2;
    const int side = kSideBytes[s.mpeg1][channels - 1];
    const int mainBytes = frameBytes - 4 - crc - side;
    if (mainBytes < 0 || mainBytes > kMaxMainDataBytes || size_t(frameBytes) > count) return {0, 0};

    MpegBitReader br;
    br.Start(frame + 4 + crc, size_t(side));
    if (!ReadSideInfo(d, h, br, channels)) return {0, 0};

    // Keep only what a later frame can reach back to (511 bytes at most).
    if (s.mainDataLength > kReservoirBytes) {
        std::memmove(s.mainData, s.mainData + s.mainDataLength - kReservoirBytes, kReservoirBytes);
        s.mainDataLength = kReservoirBytes;
    }
    const int available = s.mainDataLength;
    std::memcpy(s.mainData + s.mainDataLength, frame + 4 + crc + side, size_t(mainBytes));
    s.mainDataLength += mainBytes;

    if (s.mainDataBegin > available) {
        // The reservoir reaches before the data we have (start or seek): silence.
        std::memset(pcm, d->eightBit ? 128 : 0, size_t(d->pcmBytes));
        return {frameBytes, d->pcmBytes};
    }
    MpegBitReader data;
    data.Start(s.mainData, size_t(s.mainDataLength));
    data.pos = size_t(available - s.mainDataBegin) * 8;
    const size_t dataEnd = data.end;
    const size_t perGranule = size_t(576 >> d->reduction) * size_t(d->outChannels);
    const int granules = s.mpeg1 ? 2 : 1;
    for (int gr = 0; gr < granules; ++gr)
        DecodeGranule(d, h, data, dataEnd, gr, pcm, gr * perGranule);
    return {frameBytes, d->pcmBytes};
}
