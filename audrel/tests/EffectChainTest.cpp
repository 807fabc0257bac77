// The effect chain with an effect whose per-channel instances run out of step,
// as two resamplers may: only complete frames may leave, each sample in its
// own channel and place.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EffectChain.h"

namespace {

// Passes samples through; the instance of the last channel holds one sample
// back on every call and gives it out on the next one or at the drain.
struct Lagging {
    bool holding;
    sox_sample_t held;
};

int LSX_API LaggingFlow(sox_effect_t* effect, const sox_sample_t* in, sox_sample_t* out, size_t* isamp,
                        size_t* osamp)
{
    Lagging* lag = static_cast<Lagging*>(effect->priv);
    size_t n = std::min(*isamp, *osamp);
    bool lags = effect->flow + 1 == effect->flows;
    if (!lags || n == 0) {
        std::copy(in, in + n, out);
        *isamp = *osamp = n;
        return SOX_SUCCESS;
    }
    size_t produced = 0;
    if (lag->holding)
        out[produced++] = lag->held;
    size_t passed = std::min(n - 1, *osamp - produced);
    std::copy(in, in + passed, out + produced);
    produced += passed;
    lag->held = in[passed];
    lag->holding = true;
    *isamp = passed + 1;
    *osamp = produced;
    return SOX_SUCCESS;
}

int LSX_API LaggingDrain(sox_effect_t* effect, sox_sample_t* out, size_t* osamp)
{
    Lagging* lag = static_cast<Lagging*>(effect->priv);
    if (lag->holding && *osamp > 0) {
        out[0] = lag->held;
        lag->holding = false;
        *osamp = 1;
        return SOX_SUCCESS;
    }
    *osamp = 0;
    return SOX_EOF;
}

const sox_effect_handler_t kLagging = {
    "lagging", nullptr, 0, nullptr, nullptr, LaggingFlow, LaggingDrain, nullptr, nullptr, sizeof(Lagging)};

bool Collect(void* context, const sox_sample_t* samples, size_t count)
{
    std::vector<sox_sample_t>* out = static_cast<std::vector<sox_sample_t>*>(context);
    out->insert(out->end(), samples, samples + count);
    return true;
}

TEST(EffectChain, OutOfStepChannelsLeaveOnlyCompleteFrames)
{
    sox_init();
    for (unsigned channels : {2u, 4u}) {
        SCOPED_TRACE(channels);
        sox_signalinfo_t signal = {8000, channels, 16, SOX_UNSPEC, nullptr};
        EffectChain chain;
        ASSERT_EQ(chain.Add(&kLagging, 0, nullptr, signal, signal), 0);
        // Frame f, channel c carries (f << 8) | c + 1: any sample out of its
        // place shows.
        const size_t frames = 1000;
        std::vector<sox_sample_t> input(frames * channels);
        for (size_t f = 0; f < frames; ++f)
            for (unsigned c = 0; c < channels; ++c)
                input[f * channels + c] = static_cast<sox_sample_t>((f << 8) | (c + 1));
        std::vector<sox_sample_t> output;
        for (size_t at = 0; at < input.size(); at += 30 * channels) {
            size_t n = std::min<size_t>(30 * channels, input.size() - at);
            ASSERT_TRUE(chain.Process(input.data() + at, n, Collect, &output));
            EXPECT_EQ(output.size() % channels, 0u) << "a partial frame left the chain";
        }
        ASSERT_TRUE(chain.Drain(Collect, &output));
        EXPECT_TRUE(output == input);
    }
    sox_quit();
}

}  // namespace
