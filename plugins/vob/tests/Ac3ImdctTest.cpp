// The inverse transform against the forward transforms of A/52 section 8.2.3 (an
// encoder's side, written out directly here): any mix of long and switched blocks
// reconstructs the input, so the short transforms' phases and gains fit the long one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Ac3Imdct.h"

namespace kova::vob {
namespace {

constexpr double kPi = 3.14159265358979323846;

// X[k] = -2/N sum x[n] w[n] cos(2pi/4N (2n+1)(2k+1) + pi/4 (2k+1)(1 + alpha)).
void Forward(const Ac3Imdct& t, const double* x, bool shortBlocks, float* coefs) {
    if (!shortBlocks) {
        for (int k = 0; k < 256; ++k) {
            double sum = 0.0;
            for (int n = 0; n < 512; ++n)
                sum += x[n] * t.Window(n) * std::cos(2 * kPi / 2048 * (2 * n + 1) * (2 * k + 1) + kPi / 4 * (2 * k + 1));
            coefs[k] = static_cast<float>(-2.0 / 512 * sum);
        }
        return;
    }
    for (int half = 0; half < 2; ++half) {
        const double alpha = half ? 1.0 : -1.0;
        for (int k = 0; k < 128; ++k) {
            double sum = 0.0;
            for (int n = 0; n < 256; ++n) {
                const int at = 256 * half + n;
                sum += x[at] * t.Window(at) *
                       std::cos(2 * kPi / 1024 * (2 * n + 1) * (2 * k + 1) + kPi / 4 * (2 * k + 1) * (1 + alpha));
            }
            coefs[2 * k + half] = static_cast<float>(-2.0 / 256 * sum);
        }
    }
}

TEST(Ac3Imdct, ReconstructsAcrossEveryBlockSwitch) {
    const Ac3Imdct t;
    const bool pattern[] = {false, false, true, true, false, true, false, false, true};
    const int blocks = sizeof pattern;
    std::mt19937 random(9);
    std::uniform_real_distribution<double> amplitude(-0.5, 0.5);
    std::vector<double> signal(256 * (blocks + 1));
    for (double& v : signal) v = amplitude(random);

    float delay[256] = {};
    for (int b = 0; b < blocks; ++b) {
        float coefs[256], out[256];
        Forward(t, &signal[256 * b], pattern[b], coefs);
        if (pattern[b]) t.Short(coefs, delay, out);
        else t.Long(coefs, delay, out);
        if (b == 0) continue;  // no block before the first to cancel its aliasing
        double worst = 0.0;
        for (int n = 0; n < 256; ++n) worst = std::max(worst, std::fabs(out[n] - signal[256 * b + n]));
        EXPECT_LT(worst, 1e-4) << "block " << b << (pattern[b] ? " (short)" : " (long)");
    }
}

}  // namespace
}  // namespace kova::vob
