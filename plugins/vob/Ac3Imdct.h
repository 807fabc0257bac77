// Inverse transform of A/52 section 7.9: the 512-sample transform, or the pair of
// 256-sample transforms of a switched block, windowed and overlapped with the
// previous block. Both are computed through one DCT-IV and a half-length FFT.
#pragma once

namespace kova::vob {

class Ac3Imdct {
public:
    Ac3Imdct();

    // 256 coefficients in, 256 samples out; delay carries the second half over.
    void Long(const float* coefs, float* delay, float* out) const;
    void Short(const float* coefs, float* delay, float* out) const;

    // The A/52 window (section 7.9.4), n from 0 to 511.
    float Window(int n) const { return window_[n] / -2.0f; }

private:
    struct Plan {
        int m = 0;  // coefficients of the DCT-IV
        // exp(-i pi (k + 1/4) / m), each aligned group of four k in the order
        // k, k + 2, k + 1, k + 3 in which the bit-reversed gather reads them.
        float preRe[128];
        float preIm[128];
        float postRe[128];  // exp(-i pi p / m)
        float postIm[128];
        // FFT twiddles exp(-2 pi i j / size) of the stages of size 8 and up,
        // those of a stage at [size / 2 + j], real and imaginary parts apart so
        // that a stage's butterflies run as vector code.
        float rootRe[128];
        float rootIm[128];
        int reverse[128];
    };
    static void MakePlan(Plan& plan, int m);
    static void DctIV(const Plan& plan, const float* in, float* out);
    void WindowAndOverlap(const float* x, float* delay, float* out) const;

    Plan long_;
    Plan short_;
    float window_[512];
};

}  // namespace kova::vob
