#include "Ac3Imdct.h"

#include <algorithm>
#include <cmath>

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
        plan.pre[k] = std::polar(1.0f, static_cast<float>(-kPi * (k + 0.25) / m));
        plan.post[k] = std::polar(1.0f, static_cast<float>(-kPi * k / m));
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

// c[n] = sum over k of in[k] cos(pi / m (n + 1/2)(k + 1/2)), through an m/2-point FFT.
// Complex products are written out: the library's operator* guards against
// infinities at a cost this loop cannot carry.
void Ac3Imdct::DctIV(const Plan& plan, const float* in, float* out) {
    const int m = plan.m;
    const int half = m / 2;
    float re[128], im[128];
    for (int k = 0; k < half; ++k) {
        const float a = in[2 * k], b = in[m - 1 - 2 * k];
        const float wr = plan.pre[k].real(), wi = plan.pre[k].imag();
        const int r = plan.reverse[k];
        re[r] = a * wr - b * wi;
        im[r] = a * wi + b * wr;
    }
    // The stages of size 2 and 4 together: their twiddles are 1 and -i.
    for (int p = 0; p < half; p += 4) {
        const float r0 = re[p] + re[p + 1], i0 = im[p] + im[p + 1];
        const float r1 = re[p] - re[p + 1], i1 = im[p] - im[p + 1];
        const float r2 = re[p + 2] + re[p + 3], i2 = im[p + 2] + im[p + 3];
        const float r3 = re[p + 2] - re[p + 3], i3 = im[p + 2] - im[p + 3];
        re[p] = r0 + r2;
        im[p] = i0 + i2;
        re[p + 2] = r0 - r2;
        im[p + 2] = i0 - i2;
        re[p + 1] = r1 + i3;
        im[p + 1] = i1 - r3;
        re[p + 3] = r1 - i3;
        im[p + 3] = i1 + r3;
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
            for (int j = 0; j < mid; ++j) {
                const float tr = wr[j] * qr[j] - wi[j] * qi[j];
                const float ti = wr[j] * qi[j] + wi[j] * qr[j];
                qr[j] = pr[j] - tr;
                qi[j] = pi[j] - ti;
                pr[j] += tr;
                pi[j] += ti;
            }
        }
    }
    for (int p = 0; p < half; ++p) {
        const float wr = plan.post[p].real(), wi = plan.post[p].imag();
        out[2 * p] = re[p] * wr - im[p] * wi;
        out[m - 1 - 2 * p] = -(re[p] * wi + im[p] * wr);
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
