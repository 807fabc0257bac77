// Frames built bit by bit for what ffmpeg's encoder never writes: dual mono,
// short blocks, phase flags and delta bit allocation. Each is checked by its
// values, and natively against ffmpeg's decode of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Ac3Decoder.h"
#include "Ac3FrameBuilder.h"
#include "VobTestMedia.h"

namespace kova::vob {
namespace {

using testing::Ac3BuildFrame;
using testing::BuildAc3Frame;

constexpr int kFrames = 10;

// Random mantissas in one bin out of `every`, loud enough that the 16-bit
// output does not limit the comparison, quiet enough that no sum reaches full
// scale.
void Fill(testing::Ac3BuildChannel& c, std::mt19937& rng, int from, int to, unsigned every = 6) {
    for (auto& block : c.mantissa) {
        for (int bin = from; bin < to; ++bin) {
            if (rng() % every == 0) block[bin] = static_cast<int16_t>(static_cast<int>(rng() % 24001) - 12000);
        }
    }
}

// kFrames frames made by `make` (given the frame index) into one file; its PCM.
template <typename Make>
std::vector<int16_t> Decode(const std::string& file, Make make) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kFrames; ++i) {
        const std::vector<uint8_t> frame = BuildAc3Frame(make(i));
        EXPECT_FALSE(frame.empty()) << file << " frame " << i;
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    EXPECT_TRUE(testing::WriteBytes(file, bytes));
    int frames = 0;
    std::vector<int16_t> pcm = testing::DecodeFile(file, &frames);
    EXPECT_EQ(frames, kFrames) << file;
    return pcm;
}

int Peak(const std::vector<int16_t>& pcm, int channel) {
    int peak = 0;
    for (size_t i = channel; i < pcm.size(); i += 2) peak = std::max(peak, std::abs(int{pcm[i]}));
    return peak;
}

// ffmpeg's decode of the file through the 2/0 rule (left = 32767 x first
// channel, right = 32767 x second), sample by sample against ours; natively
// only, where ffmpeg runs.
void ExpectFfmpegAgrees(const std::string& file, const std::vector<int16_t>& pcm) {
#ifdef _WIN32
    (void)file;
    (void)pcm;
#else
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) return;
    const std::string ref = file + ".f32"; std::system(("cp " + file + " /tmp/hb/").c_str());
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -drc_scale 0 -i " + file + " -f f32le -c:a pcm_f32le " + ref;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<float> floats = testing::ReadFloats(ref);
    ASSERT_EQ(floats.size(), pcm.size()) << "ffmpeg decodes every frame";
    // Ours truncates toward zero; a frame read otherwise would be off by the
    // size of the signal itself.
    double worst = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i) worst = std::max(worst, std::abs(floats[i] * 32767.0 - pcm[i]));
    EXPECT_LE(worst, 2.0) << file;
#endif
}

// 1+1 carries two programmes: they come out left and right as the two channels
// of a 2/0 stream do, each on its own side.
TEST(Ac3HandBuilt, DualMonoPlaysTheFirstProgrammeLeftAndTheSecondRight) {
    std::mt19937 rng(3);
    std::vector<Ac3BuildFrame> frames(kFrames);
    for (auto& f : frames) {
        f.acmod = 0;
        Fill(f.ch[0], rng, 0, 73);
        Fill(f.ch[1], rng, 0, 73);
    }
    const std::vector<int16_t> dual = Decode("dual.ac3", [&](int i) { return frames[i]; });
    ExpectFfmpegAgrees("dual.ac3", dual);
    const std::vector<int16_t> stereo = Decode("dual-as-stereo.ac3", [&](int i) {
        Ac3BuildFrame f = frames[i];
        f.acmod = 2;
        return f;
    });
    EXPECT_EQ(dual, stereo);

    for (int silent = 0; silent < 2; ++silent) {
        SCOPED_TRACE(silent ? "second programme silent" : "first programme silent");
        const std::vector<int16_t> one = Decode("dual-one.ac3", [&](int i) {
            Ac3BuildFrame f = frames[i];
            f.ch[silent] = testing::Ac3BuildChannel{};
            return f;
        });
        EXPECT_EQ(Peak(one, silent), 0);
        EXPECT_GT(Peak(one, 1 - silent), 1000);
        for (size_t i = 1 - silent; i < one.size(); i += 2) ASSERT_EQ(one[i], dual[i]) << "sample " << i;
    }
}

// Short blocks between long ones, at every place in the frame. Where both
// channels switch together ffmpeg is the reference; where only the left
// switches (ffmpeg decodes the right of such a block otherwise), each channel
// must come out as it does in the decode where it has the same blocks: the
// left as with both switching, the right as with neither.
TEST(Ac3HandBuilt, ShortBlocksSwitchEachChannelOnItsOwn) {
    const auto make = [](int switching) {
        return [switching](int i) {
            std::mt19937 rng(static_cast<unsigned>(100 + i));
            Ac3BuildFrame f;
            for (int ch = 0; ch < 2; ++ch) {
                Fill(f.ch[ch], rng, 0, 73);
                for (int blk = 0; blk < 6; ++blk) f.ch[ch].blksw[blk] = ch < switching && (i * 6 + blk) % 4 == 1;
            }
            return f;
        };
    };
    const std::vector<int16_t> both = Decode("short2.ac3", make(2));
    ExpectFfmpegAgrees("short2.ac3", both);
    const std::vector<int16_t> none = Decode("long.ac3", make(0));
    ExpectFfmpegAgrees("long.ac3", none);
    EXPECT_NE(both, none);
    const std::vector<int16_t> left = Decode("short1.ac3", make(1));
    ASSERT_EQ(left.size(), both.size());
    ASSERT_EQ(left.size(), none.size());
    for (size_t i = 0; i < left.size(); i += 2) {
        ASSERT_EQ(left[i], both[i]) << "sample " << i;
        ASSERT_EQ(left[i + 1], none[i + 1]) << "sample " << i + 1;
    }
}

// A coupled 2/0 stream whose channels carry nothing below the coupling range:
// a phase flag turns the right channel's band over, so flags on every band
// give exactly the negated right channel, and the left stays as it was.
TEST(Ac3HandBuilt, PhaseFlagsNegateTheRightChannelsCoupledBands) {
    std::mt19937 rng(21);
    std::vector<Ac3BuildFrame> frames(kFrames);
    for (auto& f : frames) {
        f.coupling = true;
        Fill(f.cpl, rng, 37, 73);
        for (int ch = 0; ch < 2; ++ch) {
            for (int b = 0; b < 3; ++b) {
                f.cplcoexp[ch][b] = 1 + ch;
                f.cplcomant[ch][b] = 4 + 3 * b;
            }
        }
    }
    const std::vector<int16_t> plain = Decode("cpl.ac3", [&](int i) { return frames[i]; });
    ExpectFfmpegAgrees("cpl.ac3", plain);
    const std::vector<int16_t> flagged = Decode("cpl-phase.ac3", [&](int i) {
        Ac3BuildFrame f = frames[i];
        f.phaseFlagsInUse = true;
        f.phsflg[0] = f.phsflg[1] = f.phsflg[2] = true;
        return f;
    });
    ExpectFfmpegAgrees("cpl-phase.ac3", flagged);
    ASSERT_EQ(plain.size(), flagged.size());
    EXPECT_GT(Peak(plain, 1), 1000);
    for (size_t i = 0; i < plain.size(); i += 2) {
        ASSERT_EQ(flagged[i], plain[i]) << "sample " << i;
        // Truncation toward zero keeps the negation exact.
        ASSERT_EQ(flagged[i + 1], -plain[i + 1]) << "sample " << i + 1;
    }
    // Flags in use but one band flagged: ffmpeg agrees band by band.
    const std::vector<int16_t> one = Decode("cpl-phase1.ac3", [&](int i) {
        Ac3BuildFrame f = frames[i];
        f.phaseFlagsInUse = true;
        f.phsflg[1] = true;
        return f;
    });
    ExpectFfmpegAgrees("cpl-phase1.ac3", one);
}

// Delta bit allocation segments in block 0 move the mask of their bands up or
// down, and with it the mantissa sizes: the exponents are high and the fast
// gain large, so the mask is the hearing threshold plus the deltas, and the
// offsets leave it above the floor, where every delta counts.
TEST(Ac3HandBuilt, DeltaBitAllocationMovesTheMaskOfItsBands) {
    std::mt19937 rng(40);
    std::vector<Ac3BuildFrame> frames(kFrames);
    for (auto& f : frames) {
        f.csnroffst = 31;
        f.fsnroffst = 0;
        f.floorcod = 7;
        f.fgaincod = 7;
        for (auto& c : f.ch) {
            c.exponent = 12;
            Fill(c, rng, 0, 73, 1);
        }
    }
    const std::vector<int16_t> plain = Decode("nodelta.ac3", [&](int i) { return frames[i]; });
    EXPECT_GT(Peak(plain, 0), 40);
    ExpectFfmpegAgrees("nodelta.ac3", plain);
    const std::vector<std::vector<testing::Ac3BuildDelta>> cases = {
        {{3, 5, 7}},
        {{0, 2, 0}, {4, 15, 6}, {1, 1, 3}},
        {{10, 15, 4}, {0, 15, 1}, {0, 9, 7}},
    };
    for (const auto& delta : cases) {
        const std::vector<int16_t> with = Decode("delta.ac3", [&](int i) {
            Ac3BuildFrame f = frames[i];
            f.delta = delta;
            return f;
        });
        EXPECT_NE(with, plain) << delta.size() << " segments";
        ExpectFfmpegAgrees("delta.ac3", with);
    }
}

}  // namespace
}  // namespace kova::vob
