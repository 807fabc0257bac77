// Polyphase synthesis filter bank (ISO/IEC 11172-3 2.4.3.2, Annex A figure A.2)
// at full, half or quarter rate, the equalizer gains and PCM conversion.
#include <cmath>

#include "MpegState.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Table 3-B.3, the synthesis window D[i] for i = 0 to 256 in units of 2^-16.
// The rest follows from the window's symmetry (see Tables()).
const int kWindowHalf[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3, -3, -4, -4, -5,
    -5, -6, -7, -7, -8, -9, -10, -11, -13, -14, -16, -17, -19, -21, -24, -26,
    -29, -31, -35, -38, -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183, -190, -196, -202, -208,
    213, 218, 222, 225, 227, 228, 228, 227, 224, 221, 215, 208, 200, 189, 177, 163,
    146, 127, 106, 83, 57, 29, -2, -36, -72, -111, -153, -197, -244, -294, -347, -401,
    -459, -519, -581, -645, -711, -779, -848, -919, -991, -1064, -1137, -1210, -1283, -1356, -1428, -1498,
    -1567, -1634, -1698, -1759, -1817, -1870, -1919, -1962, -2001, -2032, -2057, -2075, -2085, -2087, -2080, -2063,
    2037, 2000, 1952, 1893, 1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351, -3705, -4063, -4425, -4788,
    -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597, -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585,
    -9727, -9838, -9916, -9959, -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    6574, 5959, 5288, 4561, 3776, 2935, 2037, 1082, 70, -998, -2122, -3300, -4533, -5818, -7154, -8540,
    -9975, -11455, -12980, -14548, -16155, -17799, -19478, -21189, -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640,
    -37489, -39336, -41176, -43006, -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838, -61289, -62684,
    -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908, -74313, -74630, -74856, -74992,
    75038,
};

// Built once by Tables() and read-only afterwards. The row of window for reduction r fills only
// its first 32 >> r values per step; the rest stay zero and are not read.
struct SynthTables {
    float dctCoef[31];          // 0.5 / cos((2i + 1) pi / 4n), n = 16, 8, 4, 2, 1
    float window[3][16][32];    // [reduction][step][value]
};

// The static local makes the first caller build the tables; C++ guarantees that this happens once
// even when several threads arrive together.
const SynthTables& Tables() {
    static const SynthTables t = [] {
        SynthTables s{};
        int k = 0;
        // The coefficients for each halving lie one after another: 16 for the 32-point transform
        // at offset 0, 8 for the 16-point one at 16, 4 at 24, 2 at 28 and 1 at 30.
        for (int n = 16; n >= 1; n /= 2)
            for (int i = 0; i < n; ++i)
                s.dctCoef[k++] = float(0.5 / std::cos((2 * i + 1) * kPi / (4.0 * n)));
        // The window is the prototype filter with its sign flipped in every other
        // block of 64, mirrored around 256.
        double d[512];
        for (int i = 0; i <= 256; ++i) d[i] = kWindowHalf[i] / 65536.0;
        // Undoes the flip of the mirrored entry, then applies the flip of its own block. For i =
        // 257, m is 255 in block 3, so proto is -d[255] = 74992 / 65536; block 4 keeps that sign,
        // which continues the peak at 256 smoothly.
        for (int i = 257; i < 512; ++i) {
            int m = 512 - i;
            double proto = ((m / 64) & 1) ? -d[m] : d[m];
            d[i] = ((i / 64) & 1) ? -proto : proto;
        }
        // A reduced rate takes every f-th coefficient. Since f * n is 32, step t starts at d[32 *
        // t] at every rate: for r = 1, step 1 reads d[32], d[34] and so on.
        for (int r = 0; r < 3; ++r) {
            int n = 32 >> r, f = 1 << r;
            for (int t = 0; t < 16; ++t)
                for (int j = 0; j < n; ++j) s.window[r][t][j] = float(d[f * (n * t + j)]);
        }
        return s;
    }();
    return t;
}

// Unnormalised DCT-II by repeated halving: out[m] = sum in[k] cos((2k+1) m pi / 2N).
template <int N>
inline void Dct(const float* in, float* out, const float* coef) {
    float a[N / 2], b[N / 2], ea[N / 2], eb[N / 2];
    for (int k = 0; k < N / 2; ++k) {
        // The sums carry the even outputs, the weighted differences the odd ones. The weight 0.5 /
        // cos turns each odd cosine into the sum of two neighbouring outputs of the half-size
        // transform.
        a[k] = in[k] + in[N - 1 - k];
        b[k] = (in[k] - in[N - 1 - k]) * coef[k];
    }
    Dct<N / 2>(a, ea, coef + N / 2);
    Dct<N / 2>(b, eb, coef + N / 2);
    for (int m = 0; m < N / 2 - 1; ++m) {
        out[2 * m] = ea[m];
        out[2 * m + 1] = eb[m] + eb[m + 1];
    }
    out[N - 2] = ea[N / 2 - 1];
    // The missing neighbour eb[N / 2] is always zero, because its cosines are taken at odd
    // multiples of pi / 2.
    out[N - 1] = eb[N / 2 - 1];
}

// Ends the recursion. The coefficient pointer may by now be one past the table, so it must not be
// read here.
template <>
inline void Dct<1>(const float* in, float* out, const float*) {
    out[0] = in[0];
}

// Into the 16-bit range first (a NaN lands on -32768), then truncation toward
// zero; written as one pass over the step so that it runs as vector code.
template <int N>
void StorePcm(const float* sum, uint8_t* pcm, size_t first, size_t stride, bool eightBit) {
    // Clamping comes before the cast because converting an out-of-range float to an integer is
    // undefined.
    int32_t v[N];
    for (int j = 0; j < N; ++j) {
        float x = sum[j];
        x = x > -32768.0f ? x : -32768.0f;
        x = x < 32767.0f ? x : 32767.0f;
        v[j] = int32_t(x);
    }
    if (eightBit) {
        // Eight-bit PCM is unsigned with silence at 128: -32768 gives 0, 0 gives 128 and 32767
        // gives 255.
        for (int j = 0; j < N; ++j) pcm[first + j * stride] = uint8_t((v[j] >> 8) + 128);
        return;
    }
    // first and stride count samples, so they are doubled for 16-bit output. The bytes are written
    // one by one, low byte first, whatever the byte order of the machine.
    uint8_t* out = pcm + 2 * first;
    const size_t step = 2 * stride;
    for (int j = 0; j < N; ++j) {
        out[j * step] = uint8_t(v[j] & 0xFF);
        out[j * step + 1] = uint8_t((v[j] >> 8) & 0xFF);
    }
}

// Turns each step of N sub-band values into N PCM samples for one channel. The channel's ring and
// position carry over between calls, so its steps must arrive in stream order.
template <int N>
void Steps(MpegDecoder* d, int ch, const float* subbands, size_t inStride, int steps, uint8_t* pcm,
           size_t first, size_t stride) {
    const SynthTables& t = Tables();
    constexpr int r = N == 32 ? 0 : N == 16 ? 1 : 2;
    const MpegEqualizer* eq = d->equalizer;
    for (int s = 0; s < steps; ++s, subbands += inStride) {
        float in[N], x[N];
        // The settings are read afresh for every step, so a change takes effect within a frame.
        // Relaxed loads give no order among the gains; one step may mix old and new ones.
        if (eq && eq->enabled.load(std::memory_order_relaxed)) {
            for (int k = 0; k < N; ++k) in[k] = subbands[k] * eq->gains[k].load(std::memory_order_relaxed);
        } else {
            for (int k = 0; k < N; ++k) in[k] = subbands[k];
        }
        // The offset 32 - N selects the coefficients of this size: 0, 16 or 24.
        Dct<N>(in, x, t.dctCoef + (32 - N));

        // Moves back one slot modulo 16, overwriting the oldest step, so that pos + step below is
        // the vector written step steps ago.
        int pos = d->synth.position[ch] = (d->synth.position[ch] + 15) & 15;
        float* v = d->synth.ring[ch][pos];
        // The 2N matrixing outputs are cosines of the same inputs with the index shifted by N / 2,
        // so symmetry gets them from the N transform outputs. For N = 32, v[0] is x[16], v[17] is
        // -x[31] and v[48] is -x[0].
        for (int i = 0; i < N / 2; ++i) v[i] = x[N / 2 + i];
        v[N / 2] = 0.0f;
        for (int i = N / 2 + 1; i < 3 * N / 2; ++i) v[i] = -x[3 * N / 2 - i];
        for (int i = 3 * N / 2; i < 2 * N; ++i) v[i] = -x[i - 3 * N / 2];

        float sum[N] = {};
        for (int step = 0; step < 16; ++step) {
            // Even ages use the first half of their vector and odd ages the second, as in the
            // standard's construction of U from V.
            const float* vs = d->synth.ring[ch][(pos + step) & 15] + (step & 1) * N;
            const float* w = t.window[r][step];
            for (int j = 0; j < N; ++j) sum[j] += vs[j] * w[j];
        }
        StorePcm<N>(sum, pcm, first + size_t(s) * N * stride, stride, d->eightBit);
    }
}

}  // namespace

// Clears the history of both channels; otherwise up to 15 earlier steps would sound into the new
// audio. Also builds the tables here, ahead of the first decoded step.
void SynthesisReset(MpegDecoder* d) {
    (void)Tables();
    for (auto& ch : d->synth.ring)
        for (auto& step : ch)
            for (float& v : step) v = 0.0f;
    d->synth.position[0] = d->synth.position[1] = 0;
}

// Writes steps * (32 >> reduction) samples, with any reduction other than 0 or 1 treated as 2. At
// reduction 2 with first 1 and stride 2, step 3 starts at sample 1 + 3 * 8 * 2 = 49. Only the
// lowest sub-bands are read at reduced rates.
void SynthesisSteps(MpegDecoder* d, int channel, const float* subbands, size_t inStride, int steps,
                    uint8_t* pcm, size_t first, size_t stride) {
    switch (d->reduction) {
        case 0: Steps<32>(d, channel, subbands, inStride, steps, pcm, first, stride); break;
        case 1: Steps<16>(d, channel, subbands, inStride, steps, pcm, first, stride); break;
        default: Steps<8>(d, channel, subbands, inStride, steps, pcm, first, stride); break;
    }
}
