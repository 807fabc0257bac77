#include "Ac3Imdct.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include <emmintrin.h>

namespace kova::vob {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Zeroth-order modified Bessel function, for the Kaiser-Bessel-derived window.
double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1e-12) break;
    }
    return sum;
}

// Samples of the periodic extension y of the DCT-IV output c (length m): y has
// period 4m with y[2m - 1 - n] = -y[n] and y[n + 2m] = -y[n].
inline float Extended(const float* c, int m, int n) {
    if (n < m) return c[n];
    if (n < 2 * m) return -c[2 * m - 1 - n];
    if (n < 3 * m) return -c[n - 2 * m];
    return c[4 * m - 1 - n];
}

}  // namespace

Ac3Imdct::Ac3Imdct() {
    MakePlan(long_, 256);
    MakePlan(short_, 128);
    // The A/52 window: Kaiser-Bessel derived, alpha 5, over 512 samples.
    double kernel[257];
    double total = 0.0;
    for (int j = 0; j <= 256; ++j) {
        double r = 2.0 * j / 256.0 - 1.0;
        kernel[j] = BesselI0(kPi * 5.0 * std::sqrt(std::max(0.0, 1.0 - r * r)));
        total += kernel[j];
    }
    double run = 0.0;
    for (int n = 0; n < 256; ++n) {
        run += kernel[n];
        // The synthesis gain of -2 that matches the forward transform's -2/N scaling
        // rides on the window.
        window_[n] = static_cast<float>(-2.0 * std::sqrt(run / total));
        window_[511 - n] = window_[n];
    }
}

void Ac3Imdct::MakePlan(Plan& plan, int m) {
    plan.m = m;
    const int half = m / 2;
    for (int k = 0; k < half; ++k) {
        // The gather of DctIV reads the four twiddles of an aligned group in the
        // order k, k + 2, k + 1, k + 3.
        static const int kGatherOrder[4] = {0, 2, 1, 3};
        const int from = (k & ~3) + kGatherOrder[k & 3];
        const std::complex<float> pre = std::polar(1.0f, static_cast<float>(-kPi * (from + 0.25) / m));
        const std::complex<float> post = std::polar(1.0f, static_cast<float>(-kPi * k / m));
        plan.preRe[k] = pre.real();
        plan.preIm[k] = pre.imag();
        plan.postRe[k] = post.real();
        plan.postIm[k] = post.imag();
    }
    for (int size = 8; size <= half; size <<= 1) {
        for (int j = 0; j < size / 2; ++j) {
            plan.rootRe[size / 2 + j] = static_cast<float>(std::cos(-2.0 * kPi * j / size));
            plan.rootIm[size / 2 + j] = static_cast<float>(std::sin(-2.0 * kPi * j / size));
        }
    }
    int bits = 0;
    while ((1 << bits) < half) ++bits;
    for (int k = 0; k < half; ++k) {
        int r = 0;
        for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1) << (bits - 1 - b);
        plan.reverse[k] = r;
    }
}

// c[n] = sum over k of in[k] cos(pi / m (n + 1/2)(k + 1/2)), through an m/2-point
// FFT, four lanes at a time. Every value goes through the same products and sums
// in the same order as a plain complex FFT would take it (the output is checked
// bit for bit against that), only several at once.
void Ac3Imdct::DctIV(const Plan& plan, const float* in, float* out) {
    const int m = plan.m;
    const int half = m / 2;
    const int quarter = half / 4;
    alignas(16) float re[128];
    alignas(16) float im[128];

    // Pre-twiddle, bit-reversed order and the FFT stages of size 2 and 4 in one
    // pass. Element i of the FFT groups p, p + quarter, p + 2 quarter and
    // p + 3 quarter comes from k = reverse[p + i] plus 0, 2, 1 and 3: the four
    // groups go side by side in the lanes, their four elements in four vectors.
    for (int p = 0; p < quarter; p += 4) {
        __m128 xr[4], xi[4];
        for (int i = 0; i < 4; ++i) {
            const int k = plan.reverse[p + i];
            // in[2k] and in[m - 1 - 2k] for k, k + 2, k + 1, k + 3.
            const __m128 lo = _mm_loadu_ps(in + 2 * k);
            const __m128 hi = _mm_loadu_ps(in + 2 * k + 4);
            __m128 a = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
            a = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 2, 0));
            const __m128 top = _mm_loadu_ps(in + m - 4 - 2 * k);
            const __m128 below = _mm_loadu_ps(in + m - 8 - 2 * k);
            __m128 b = _mm_shuffle_ps(top, below, _MM_SHUFFLE(3, 1, 3, 1));
            b = _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 0, 3, 1));
            const __m128 wr = _mm_loadu_ps(plan.preRe + k);
            const __m128 wi = _mm_loadu_ps(plan.preIm + k);
            xr[i] = _mm_sub_ps(_mm_mul_ps(a, wr), _mm_mul_ps(b, wi));
            xi[i] = _mm_add_ps(_mm_mul_ps(a, wi), _mm_mul_ps(b, wr));
        }
        // Sizes 2 and 4: their twiddles are 1 and -i.
        const __m128 r0 = _mm_add_ps(xr[0], xr[1]), i0 = _mm_add_ps(xi[0], xi[1]);
        const __m128 r1 = _mm_sub_ps(xr[0], xr[1]), i1 = _mm_sub_ps(xi[0], xi[1]);
        const __m128 r2 = _mm_add_ps(xr[2], xr[3]), i2 = _mm_add_ps(xi[2], xi[3]);
        const __m128 r3 = _mm_sub_ps(xr[2], xr[3]), i3 = _mm_sub_ps(xi[2], xi[3]);
        __m128 yr0 = _mm_add_ps(r0, r2), yi0 = _mm_add_ps(i0, i2);
        __m128 yr2 = _mm_sub_ps(r0, r2), yi2 = _mm_sub_ps(i0, i2);
        __m128 yr1 = _mm_add_ps(r1, i3), yi1 = _mm_sub_ps(i1, r3);
        __m128 yr3 = _mm_sub_ps(r1, i3), yi3 = _mm_add_ps(i1, r3);
        _MM_TRANSPOSE4_PS(yr0, yr1, yr2, yr3);
        _MM_TRANSPOSE4_PS(yi0, yi1, yi2, yi3);
        _mm_store_ps(re + p, yr0);
        _mm_store_ps(im + p, yi0);
        _mm_store_ps(re + p + quarter, yr1);
        _mm_store_ps(im + p + quarter, yi1);
        _mm_store_ps(re + p + 2 * quarter, yr2);
        _mm_store_ps(im + p + 2 * quarter, yi2);
        _mm_store_ps(re + p + 3 * quarter, yr3);
        _mm_store_ps(im + p + 3 * quarter, yi3);
    }
    for (int size = 8; size <= half; size <<= 1) {
        const int mid = size / 2;
        const float* wr = plan.rootRe + mid;
        const float* wi = plan.rootIm + mid;
        for (int start = 0; start < half; start += size) {
            float* pr = re + start;
            float* pi = im + start;
            float* qr = pr + mid;
            float* qi = pi + mid;
            for (int j = 0; j < mid; j += 4) {
                const __m128 cr = _mm_loadu_ps(wr + j), ci = _mm_loadu_ps(wi + j);
                const __m128 ar = _mm_load_ps(pr + j), ai = _mm_load_ps(pi + j);
                const __m128 br = _mm_load_ps(qr + j), bi = _mm_load_ps(qi + j);
                const __m128 tr = _mm_sub_ps(_mm_mul_ps(cr, br), _mm_mul_ps(ci, bi));
                const __m128 ti = _mm_add_ps(_mm_mul_ps(cr, bi), _mm_mul_ps(ci, br));
                _mm_store_ps(qr + j, _mm_sub_ps(ar, tr));
                _mm_store_ps(qi + j, _mm_sub_ps(ai, ti));
                _mm_store_ps(pr + j, _mm_add_ps(ar, tr));
                _mm_store_ps(pi + j, _mm_add_ps(ai, ti));
            }
        }
    }
    // Post-twiddle: out[2p] from p, out[m - 1 - 2p] from p, so the eight outputs
    // from 2p take p to p + 3 on the even places and half - 1 - p down to
    // half - 4 - p on the odd ones.
    const __m128 sign = _mm_set1_ps(-0.0f);
    for (int p = 0; p < half; p += 4) {
        const int q = half - 4 - p;
        const __m128 ar = _mm_load_ps(re + p), ai = _mm_load_ps(im + p);
        const __m128 even = _mm_sub_ps(_mm_mul_ps(ar, _mm_loadu_ps(plan.postRe + p)),
                                       _mm_mul_ps(ai, _mm_loadu_ps(plan.postIm + p)));
        const __m128 br = _mm_load_ps(re + q), bi = _mm_load_ps(im + q);
        __m128 odd = _mm_xor_ps(_mm_add_ps(_mm_mul_ps(br, _mm_loadu_ps(plan.postIm + q)),
                                           _mm_mul_ps(bi, _mm_loadu_ps(plan.postRe + q))),
                                sign);
        odd = _mm_shuffle_ps(odd, odd, _MM_SHUFFLE(0, 1, 2, 3));
        _mm_storeu_ps(out + 2 * p, _mm_unpacklo_ps(even, odd));
        _mm_storeu_ps(out + 2 * p + 4, _mm_unpackhi_ps(even, odd));
    }
}

void Ac3Imdct::WindowAndOverlap(const float* x, float* delay, float* out) const {
    for (int n = 0; n < 256; ++n) {
        out[n] = x[n] * window_[n] + delay[n];
        delay[n] = x[256 + n] * window_[256 + n];
    }
}

void Ac3Imdct::Long(const float* coefs, float* delay, float* out) const {
    float c[256];
    DctIV(long_, coefs, c);
    // The long transform's phase is that of a DCT-IV shifted by a quarter block:
    // x[n] = c[n + 128], then -c[383 - n], then -c[n - 384] (see Extended).
    const float* w = window_;
    for (int n = 0; n < 128; ++n) out[n] = c[n + 128] * w[n] + delay[n];
    for (int n = 128; n < 256; ++n) out[n] = -c[383 - n] * w[n] + delay[n];
    for (int n = 0; n < 128; ++n) delay[n] = -c[127 - n] * w[256 + n];
    for (int n = 128; n < 256; ++n) delay[n] = -c[n - 128] * w[256 + n];
}

void Ac3Imdct::Short(const float* coefs, float* delay, float* out) const {
    float even[128], odd[128], c1[128], c2[128];
    for (int k = 0; k < 128; ++k) {
        even[k] = coefs[2 * k];
        odd[k] = coefs[2 * k + 1];
    }
    DctIV(short_, even, c1);
    DctIV(short_, odd, c2);
    float x[512];
    // The first transform has no phase shift, the second is shifted by its whole
    // length, so that its aliasing meets the next block's as a long block's does.
    for (int n = 0; n < 256; ++n) {
        x[n] = Extended(c1, 128, n);
        x[256 + n] = Extended(c2, 128, n + 128);
    }
    WindowAndOverlap(x, delay, out);
}

}  // namespace kova::vob
