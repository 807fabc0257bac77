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
    for (int k = 0; k < half / 2; ++k) {
        plan.roots[k] = std::polar(1.0f, static_cast<float>(-2.0 * kPi * k / half));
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
void Ac3Imdct::DctIV(const Plan& plan, const float* in, float* out) {
    const int m = plan.m;
    const int half = m / 2;
    std::complex<float> t[128];
    for (int k = 0; k < half; ++k) {
        t[plan.reverse[k]] = std::complex<float>(in[2 * k], in[m - 1 - 2 * k]) * plan.pre[k];
    }
    for (int size = 2; size <= half; size <<= 1) {
        const int step = half / size;
        for (int start = 0; start < half; start += size) {
            for (int j = 0; j < size / 2; ++j) {
                std::complex<float> w = plan.roots[j * step] * t[start + j + size / 2];
                std::complex<float> a = t[start + j];
                t[start + j] = a + w;
                t[start + j + size / 2] = a - w;
            }
        }
    }
    for (int p = 0; p < half; ++p) {
        std::complex<float> u = t[p] * plan.post[p];
        out[2 * p] = u.real();
        out[m - 1 - 2 * p] = -u.imag();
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
    float x[512];
    // The long transform's phase is that of a DCT-IV shifted by a quarter block.
    for (int n = 0; n < 512; ++n) x[n] = Extended(c, 256, n + 128);
    WindowAndOverlap(x, delay, out);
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
    // First half transform without phase shift, second shifted by half its length.
    for (int n = 0; n < 256; ++n) {
        x[n] = Extended(c1, 128, n);
        x[256 + n] = Extended(c2, 128, n + 64);
    }
    WindowAndOverlap(x, delay, out);
}

}  // namespace kova::vob
