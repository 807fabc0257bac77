// The AC-3 decoder against ffmpeg's decode of the same files, and against damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "Ac3Decoder.h"
#include "Ac3FrameBuilder.h"
#include "VobReader.h"
#include "VobTestMedia.h"

namespace kova::vob {
namespace {

using testing::DecodeFile;
using testing::Fixture;
using testing::ReadBytes;
using testing::ReadFloats;
using testing::WriteBytes;

// ffmpeg writes its channels as L, R, then C, LFE and the surrounds where present.
struct Layout {
    const char* name;
    int rate;
    bool mono;
    bool centre;
    bool lfe;
    int surrounds;
    double minSnrDb;
};

// The stereo downmix of ffmpeg's channels with this decoder's gains; the streams carry
// ffmpeg's default mix levels (centre -4.5 dB, surround -6 dB).
std::vector<double> Downmix(const Layout& lay, const std::vector<float>& ref) {
    const double g = 32767.0, c = 0.5946 * 32767.0, s = 0.5 * 32767.0;
    const double e = 0.70710677 * 103618.35208522;
    const int n = lay.mono ? 1 : 2 + lay.centre + lay.lfe + lay.surrounds;
    std::vector<double> out;
    for (size_t i = 0; i + n <= ref.size(); i += n) {
        const float* x = &ref[i];
        if (lay.mono) {
            out.push_back(g * x[0]);
            out.push_back(g * x[0]);
            continue;
        }
        int k = 2;
        const double cc = lay.centre ? c * x[k++] : 0.0;
        const double lf = lay.lfe ? e * x[k++] : 0.0;
        double ss = 0.0;
        if (lay.surrounds == 1) ss = 0.70710677 * s * x[k];
        if (lay.surrounds == 2) ss = s * (x[k] + x[k + 1]);
        double l = g * x[0] + cc - ss + lf, r = g * x[1] + cc + ss + lf;
        if (lay.centre || lay.lfe || lay.surrounds) {
            l /= 4;
            r /= 4;
        }
        out.push_back(l);
        out.push_back(r);
    }
    return out;
}

const Layout kLayouts[] = {
    {"mono", 48000, true, false, false, 0, 75},
    {"stereo", 48000, false, false, false, 0, 75},
    {"stereo_lo", 48000, false, false, false, 0, 75},
    {"stereo_441", 44100, false, false, false, 0, 75},
    {"stereo_32", 32000, false, false, false, 0, 75},
    {"l21", 48000, false, false, true, 0, 68},
    {"l30", 48000, false, true, false, 0, 68},
    {"l30back", 48000, false, false, false, 1, 68},
    {"l31", 48000, false, true, true, 0, 68},
    {"l40", 48000, false, true, false, 1, 68},
    {"quad", 48000, false, false, false, 2, 68},
    {"l50", 48000, false, true, false, 2, 68},
    {"l51", 48000, false, true, true, 2, 68},
    {"l51_cpl", 48000, false, true, true, 2, 68},
    {"l51_441", 44100, false, true, true, 2, 68},
    {"l51_32", 32000, false, true, true, 2, 68},
};

void PrintTo(const Layout& lay, std::ostream* os) { *os << lay.name; }

class Ac3Accuracy : public ::testing::TestWithParam<Layout> {};

TEST_P(Ac3Accuracy, MatchesFfmpegThroughTheDownmix) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const Layout& lay = GetParam();
    VobReader reader;
    ASSERT_TRUE(reader.Open(Fixture(std::string(lay.name) + ".ac3")));
    EXPECT_EQ(reader.SampleRate(), lay.rate);
    reader.Close();

    const std::vector<int16_t> pcm = DecodeFile(Fixture(std::string(lay.name) + ".ac3"));
    const std::vector<double> ref = Downmix(lay, ReadFloats(Fixture(std::string(lay.name) + ".ref.f32")));
    ASSERT_EQ(pcm.size(), ref.size()) << "every frame ffmpeg decodes is decoded";
    for (int ch = 0; ch < 2; ++ch) {
        const double snr = testing::SnrDb(ref, pcm, ch);
        EXPECT_GE(snr, lay.minSnrDb) << lay.name << " channel " << ch;
        RecordProperty(std::string("snr_db_") + (ch ? "right" : "left"), std::to_string(snr));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, Ac3Accuracy, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// Overshoot past full scale is clipped, never wrapped round to the other sign (at a
// bit rate high enough that the two decoders' different dither does not matter).
TEST(Ac3Decoder, SaturatesInsteadOfWrapping) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const std::vector<int16_t> pcm = DecodeFile(Fixture("clip.ac3"));
    const std::vector<float> ref = ReadFloats(Fixture("clip.ref.f32"));
    ASSERT_EQ(pcm.size(), ref.size());
    int over = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        if (ref[i] > 1.02f) {
            ++over;
            ASSERT_EQ(pcm[i], 32767) << "sample " << i;
        } else if (ref[i] < -1.02f) {
            ++over;
            ASSERT_EQ(pcm[i], -32768) << "sample " << i;
        }
    }
    EXPECT_GT(over, 1000) << "the fixture no longer overshoots";
}

// Whole frames of a raw AC-3 fixture, split at the sync words the sizes lead to.
std::vector<std::vector<uint8_t>> Frames(const std::vector<uint8_t>& file) {
    std::vector<std::vector<uint8_t>> frames;
    size_t at = 0;
    Ac3FrameHeader h;
    while (at + 6 <= file.size()) {
        const int bytes = Ac3ProbeFrame(file.data() + at, file.size() - at, &h);
        if (!bytes || at + bytes > file.size()) break;
        frames.emplace_back(file.begin() + at, file.begin() + at + bytes);
        at += bytes;
    }
    return frames;
}

// Damage that the CRC cannot catch (the decoder is also fed frames that never saw a
// CRC check): whatever the bits say, the decoder stays inside its buffers, and the
// blocks behind an abandoned one are silent.
TEST(Ac3Decoder, SurvivesDamagedFramesAndSilencesWhatItAbandons) {
    KOVA_REQUIRE_VOB_FIXTURES();
    std::mt19937 random(12);
    for (const char* name : {"stereo", "stereo_lo", "l51_cpl", "l21", "mono"}) {
        const auto frames = Frames(ReadBytes(Fixture(std::string(name) + ".ac3")));
        ASSERT_GT(frames.size(), 10u);
        Ac3Decoder decoder;
        int partial = 0;
        for (int round = 0; round < 600; ++round) {
            std::vector<uint8_t> frame = frames[round % frames.size()];
            const int flips = 1 + round % 4;
            for (int f = 0; f < flips; ++f) {
                const size_t byte = 6 + random() % (frame.size() - 6);
                frame[byte] ^= static_cast<uint8_t>(1u << (random() % 8));
            }
            if (round % 5 == 0) frame.resize(6 + random() % (frame.size() - 6));
            std::vector<int16_t> out(kAc3FrameSamples * 2, 0x5555);
            const int blocks = decoder.DecodeFrame(frame.data(), frame.size(), out.data());
            ASSERT_GE(blocks, 0);
            ASSERT_LE(blocks, 6);
            if (blocks > 0 && blocks < 6) {
                ++partial;
                EXPECT_TRUE(std::all_of(out.begin() + blocks * 512, out.end(),
                                        [](int16_t v) { return v == 0; }))
                    << name << " round " << round;
            }
            if (blocks == 0) {
                EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0x5555; }));
            }
        }
        EXPECT_GT(partial, 0) << name << ": no frame was abandoned part way";
    }
}

// The frame reader checks both CRC words: a damaged frame of a file is dropped, and
// the frames around it play.
TEST(Ac3FrameReader, DropsFramesWithBadCrc) {
    KOVA_REQUIRE_VOB_FIXTURES();
    std::vector<uint8_t> file = ReadBytes(Fixture("stereo.ac3"));
    int clean = 0;
    DecodeFile(Fixture("stereo.ac3"), &clean);
    const auto frames = Frames(file);
    const size_t frameBytes = frames[0].size();
    struct Case {
        const char* what;
        size_t offset;  // within frame 10
    } cases[] = {{"first 5/8", 40}, {"last 3/8", frameBytes - 40}, {"crc2 word", frameBytes - 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = file;
        damaged[10 * frameBytes + c.offset] ^= 0x10;
        ASSERT_TRUE(WriteBytes("damaged.ac3", damaged));
        int frames = 0;
        DecodeFile("damaged.ac3", &frames);
        EXPECT_EQ(frames, clean - 1) << c.what;
    }
}

// A frame that passes both CRC checks but whose first audio block is nonsense is
// replaced by the next frame; one whose later blocks fail keeps its good blocks.
TEST(Ac3FrameReader, ReplacesFramesWhoseFirstBlockIsDamaged) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const std::vector<uint8_t> file = ReadBytes(Fixture("stereo.ac3"));
    int clean = 0;
    DecodeFile(Fixture("stereo.ac3"), &clean);
    const size_t frameBytes = Frames(file)[0].size();
    for (size_t from : {size_t{9}, frameBytes / 2}) {
        std::vector<uint8_t> damaged = file;
        std::vector<uint8_t> frame(damaged.begin() + 10 * frameBytes, damaged.begin() + 11 * frameBytes);
        std::fill(frame.begin() + static_cast<long>(from), frame.end() - 2, 0xFF);
        testing::FixAc3Crc(frame);
        ASSERT_TRUE(Ac3CheckCrc(frame.data(), frame.size()));
        std::copy(frame.begin(), frame.end(), damaged.begin() + 10 * frameBytes);
        ASSERT_TRUE(WriteBytes("nonsense.ac3", damaged));
        int frames = 0;
        const std::vector<int16_t> pcm = DecodeFile("nonsense.ac3", &frames);
        if (from == 9) {
            EXPECT_EQ(frames, clean - 1);
        } else {
            EXPECT_EQ(frames, clean);
            // The last block of frame 10 is silent.
            const auto silent = pcm.begin() + (10 * kAc3FrameSamples + 5 * 256) * 2;
            EXPECT_TRUE(std::all_of(silent, silent + 512, [](int16_t v) { return v == 0; }));
        }
    }
}

TEST(Ac3FrameReader, FindsFramesAfterJunkAndCutsTheTruncatedLast) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const std::vector<uint8_t> file = ReadBytes(Fixture("stereo.ac3"));
    int clean = 0;
    const std::vector<int16_t> reference = DecodeFile(Fixture("stereo.ac3"), &clean);

    std::mt19937 random(7);
    std::vector<uint8_t> junk(5000);
    for (auto& b : junk) b = static_cast<uint8_t>(random());
    for (size_t i = 0; i + 1 < junk.size(); i += 97) {  // false sync words
        junk[i] = 0x0B;
        junk[i + 1] = 0x77;
    }
    std::vector<uint8_t> padded = junk;
    padded.insert(padded.end(), file.begin(), file.end());
    ASSERT_TRUE(WriteBytes("junk.ac3", padded));
    EXPECT_EQ(DecodeFile("junk.ac3"), reference);

    // Every cut through the last frames: no crash, whole frames only.
    const size_t frameBytes = Frames(file)[0].size();
    for (size_t cut = file.size() - 2 * frameBytes; cut <= file.size(); cut += 131) {
        ASSERT_TRUE(WriteBytes("cut.ac3", std::vector<uint8_t>(file.begin(), file.begin() + cut)));
        int frames = 0;
        DecodeFile("cut.ac3", &frames);
        EXPECT_EQ(static_cast<size_t>(frames), cut / frameBytes) << "cut at " << cut;
    }
}

TEST(Ac3FrameReader, KeepsTheSampleRateOfTheFirstFrame) {
    KOVA_REQUIRE_VOB_FIXTURES();
    int first = 0, second = 0;
    DecodeFile(Fixture("stereo.ac3"), &first);
    std::vector<uint8_t> joined = ReadBytes(Fixture("stereo.ac3"));
    const std::vector<uint8_t> other = ReadBytes(Fixture("stereo_441.ac3"));
    joined.insert(joined.end(), other.begin(), other.end());
    ASSERT_TRUE(WriteBytes("joined.ac3", joined));
    DecodeFile("joined.ac3", &second);
    // 44.1 kHz frames would play at the wrong speed in a 48 kHz output.
    EXPECT_EQ(second, first);
}

TEST(Ac3FrameReader, RefusesFilesWithoutPlayableFrames) {
    KOVA_REQUIRE_VOB_FIXTURES();
    std::vector<uint8_t> rate3 = ReadBytes(Fixture("stereo.ac3"));
    const size_t frameBytes = Frames(rate3)[0].size();
    for (size_t at = 0; at + frameBytes <= rate3.size(); at += frameBytes) rate3[at + 4] |= 0xC0;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"no sync word", std::vector<uint8_t>(100000, 0x42)},
        {"sample rate code 3", rate3},
        {"sync words only", std::vector<uint8_t>{0x0B, 0x77, 0x0B, 0x77, 0x0B, 0x77, 0, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBytes("bad.ac3", c.bytes));
        VobReader reader;
        EXPECT_FALSE(reader.Open("bad.ac3")) << c.what;
        int16_t out[kAc3FrameSamples * 2];
        EXPECT_FALSE(reader.DecodeFrame(out)) << c.what;
    }
    VobReader reader;
    EXPECT_FALSE(reader.Open("no such file.ac3"));
}

}  // namespace
}  // namespace kova::vob
