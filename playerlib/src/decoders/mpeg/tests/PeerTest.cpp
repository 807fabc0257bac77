// Accuracy against a peer decoder: fixtures encoded at test time with lame,
// twolame, ffmpeg and our own Layer I/II frame generator, decoded by mpg123 as
// the reference (float output, truncated toward zero as we truncate).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FrameBuilder.h"
#include "MpegFile.h"

namespace {

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool HaveTools() {
    static const bool have = Shell("command -v sox") && Shell("command -v lame") &&
                             Shell("command -v twolame") && Shell("command -v mpg123") &&
                             Shell("command -v ffmpeg");
    return have;
}

// Test signal at a rate and channel count: a sweep, a tone pair, bursts of
// noise (the bursts make the encoders switch to short blocks) and a tone near
// the top of the band (long band 21 of MPEG-2, lost by decoders that stop there).
std::string Source(int rate, int channels) {
    std::string name = "src" + std::to_string(rate) + "_" + std::to_string(channels) + ".wav";
    std::ostringstream cmd;
    cmd << "sox -R -n -r " << rate << " -c " << channels << " -b 16 " << name
        << " synth 0.6 sine 60-" << rate * 9 / 20 << " synth 0.6 sine 880 gain -8"
        << " : synth 0.08 whitenoise gain -6 : synth 0.3 sine 300 sine 5000 gain -10"
        << " : synth 0.05 pinknoise : synth 0.2 square 150 gain -12"
        << " : synth 0.3 sine " << rate * 476 / 1000 << " gain -6";  // the top long band
    if (!Shell(cmd.str())) return "";
    return name;
}

std::vector<int16_t> ToSamples(const std::vector<uint8_t>& pcm) {
    std::vector<int16_t> s(pcm.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    return s;
}

enum class Peer { Mpg123, Ffmpeg };

// The peer's float output in PCM units, truncated toward zero as ours is.
std::vector<float> Reference(const std::string& file, Peer peer = Peer::Mpg123) {
    std::string command = peer == Peer::Mpg123
                              ? "mpg123 -q --no-gapless -e f32 -O ref.f32 " + file
                              : "ffmpeg -loglevel error -y -c:a mp3float -i " + file + " -f f32le ref.f32";
    if (!Shell(command)) return {};
    std::vector<uint8_t> raw = Read("ref.f32");
    if (raw.empty()) return {};
    std::vector<float> out(raw.size() / 4);
    std::memcpy(out.data(), raw.data(), out.size() * 4);
    for (float& v : out) v = std::trunc(v * 32768.0f);
    return out;
}

struct Accuracy {
    double rms = 0;
    double max = 0;
    double level = 0;  // RMS of the reference
    size_t compared = 0;
};

Accuracy Compare(const std::vector<int16_t>& ours, const std::vector<float>& ref) {
    Accuracy a;
    double sum = 0, level = 0;
    for (size_t i = 0; i < ours.size() && i < ref.size(); ++i) {
        if (ref[i] >= 32767.0f || ref[i] <= -32768.0f) continue;
        double d = double(ours[i]) - ref[i];
        sum += d * d;
        level += double(ref[i]) * ref[i];
        a.max = std::max(a.max, std::abs(d));
        ++a.compared;
    }
    if (a.compared) {
        a.rms = std::sqrt(sum / double(a.compared));
        a.level = std::sqrt(level / double(a.compared));
    }
    return a;
}

struct PeerCase {
    const char* name;
    int rate;
    int channels;
    const char* encode;  // shell command; {in} and {out} replaced
    // ffmpeg's Layer III decoder as a second reference (MPEG-1 files without
    // an encoder-delay tag, which it would trim; on some MPEG-2 short blocks
    // it disagrees with mpg123, and we side with mpg123).
    bool ffmpegToo = false;
};

const PeerCase kCases[] = {
    {"lame 128k joint 44.1", 44100, 2, "lame --quiet -t -b 128 {in} {out}", true},
    {"lame 320k stereo 44.1", 44100, 2, "lame --quiet -t -m s -b 320 {in} {out}"},
    {"lame 64k mono 44.1", 44100, 1, "lame --quiet -t -b 64 {in} {out}", true},
    {"lame 128k dual 48", 48000, 2, "lame --quiet -t -m d -b 128 {in} {out}"},
    {"lame 32k forced ms 32", 32000, 2, "lame --quiet -t -m f -b 32 {in} {out}"},
    {"lame vbr V2 44.1", 44100, 2, "lame --quiet -t -V 2 {in} {out}", true},
    {"lame crc 44.1", 44100, 2, "lame --quiet -t -p -b 112 {in} {out}"},
    {"lame free format 44.1", 44100, 2, "lame --quiet -t --freeformat -b 200 {in} {out}"},
    {"lame with info tag", 44100, 2, "lame --quiet -b 96 {in} {out}"},
    {"lame mpeg2 22.05 wide band", 22050, 2, "lame --quiet -t -b 96 --lowpass 11 {in} {out}"},
    {"lame mpeg2 24 mono", 24000, 1, "lame --quiet -t -b 40 {in} {out}"},
    {"lame mpeg2 16 vbr", 16000, 2, "lame --quiet -t -V 4 {in} {out}"},
    {"lame mpeg2.5 11.025", 11025, 2, "lame --quiet -t -b 24 {in} {out}"},
    {"lame mpeg2.5 12 mono", 12000, 1, "lame --quiet -t -b 16 {in} {out}"},
    {"lame mpeg2.5 8", 8000, 2, "lame --quiet -t -b 8 {in} {out}"},
    {"twolame 192k stereo 44.1", 44100, 2, "twolame --quiet -m s -b 192 {in} {out}"},
    {"twolame 128k joint 44.1", 44100, 2, "twolame --quiet -m j -b 128 {in} {out}"},
    {"twolame 64k mono 48", 48000, 1, "twolame --quiet -m m -b 64 {in} {out}"},
    {"twolame 64k stereo 32 (table d)", 32000, 2, "twolame --quiet -m s -b 64 {in} {out}"},
    {"twolame 256k dual crc", 44100, 2, "twolame --quiet -m d -p -b 256 {in} {out}"},
    {"twolame vbr", 44100, 2, "twolame --quiet -v -V 5 {in} {out}"},
    {"twolame mpeg2 22.05", 22050, 2, "twolame --quiet -b 96 {in} {out}"},
    {"twolame mpeg2 16 mono", 16000, 1, "twolame --quiet -m m -b 32 {in} {out}"},
    {"ffmpeg mp2 160k", 44100, 2, "ffmpeg -loglevel error -y -i {in} -c:a mp2 -b:a 160k -f mp2 {out}"},
    {"ffmpeg mp2 mpeg2 24", 24000, 2, "ffmpeg -loglevel error -y -i {in} -c:a mp2 -b:a 64k -f mp2 {out}"},
};

std::string Replace(std::string s, const std::string& key, const std::string& value) {
    for (size_t p; (p = s.find(key)) != std::string::npos;) s.replace(p, key.size(), value);
    return s;
}

void ExpectAccurate(const std::string& file, Peer peer = Peer::Mpg123) {
    SCOPED_TRACE(peer == Peer::Mpg123 ? "against mpg123" : "against ffmpeg");
    MpegFileResult ours = DecodeMpegFile(Read(file));
    ASSERT_TRUE(ours.error.empty()) << ours.error;
    std::vector<float> ref = Reference(file, peer);
    ASSERT_FALSE(ref.empty());
    std::vector<int16_t> samples = ToSamples(ours.pcm);
    EXPECT_EQ(samples.size(), ref.size());
    Accuracy a = Compare(samples, ref);
    EXPECT_GT(a.compared, ref.size() / 2);
    EXPECT_GT(a.level, 100.0) << "the fixture must not be silent";
    EXPECT_LE(a.rms, 0.3);
    EXPECT_LE(a.max, 2.0);
}

TEST(MpegPeer, EncodedStreamsMatchPeerDecoders) {
    if (!HaveTools()) GTEST_SKIP() << "sox, lame, twolame, ffmpeg or mpg123 missing";
    for (const PeerCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string in = Source(c.rate, c.channels);
        ASSERT_FALSE(in.empty());
        std::string out = "fixture.bin";
        std::remove(out.c_str());
        ASSERT_TRUE(Shell(Replace(Replace(c.encode, "{in}", in), "{out}", out)));
        ExpectAccurate(out);
        if (c.ffmpegToo) ExpectAccurate(out, Peer::Ffmpeg);
    }
}

// No encoder at hand writes Layer I: random valid frames stand in.
TEST(MpegPeer, RandomLayer1And2FramesMatchMpg123) {
    if (!HaveTools()) GTEST_SKIP() << "mpg123 missing";
    struct Case {
        const char* name;
        HeaderFields h;
    };
    const Case cases[] = {
        {"layer1 stereo 44.1", Fields(1, 1, 0, 12, 0, 0)},
        {"layer1 joint 32", Fields(1, 1, 2, 10, 1, 1)},
        {"layer1 mono 48", Fields(1, 1, 1, 6, 3, 0)},
        {"layer1 mpeg2 22.05", Fields(1, 0, 0, 10, 1, 3)},
        {"layer2 stereo 32 top band", Fields(2, 1, 2, 14, 0, 0)},
        {"layer2 joint 48", Fields(2, 1, 1, 12, 1, 2)},
    };
    std::mt19937 rng(2024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file;
        for (int i = 0; i < 20; ++i) {
            std::vector<uint8_t> f = RandomLayer12Frame(c.h, rng);
            ASSERT_FALSE(f.empty());
            file.insert(file.end(), f.begin(), f.end());
        }
        Write("random.mp", file);
        ExpectAccurate("random.mp");
    }
}

// MPEG-2 lines in long band 21 and above (10 to 11 kHz at 22.05 kHz): no
// encoder at hand writes them, so the frames are built by hand.
TEST(MpegPeer, Mpeg2TopBandMatchesMpg123) {
    if (!HaveTools()) GTEST_SKIP() << "mpg123 missing";
    std::vector<Layer3Channel> ch(2);
    ch[0].globalGain = ch[1].globalGain = 200;
    for (int i : {30, 300, 530, 560, 575}) ch[0].lines[i] = 1;
    for (int i : {100, 540}) ch[1].lines[i] = -1;
    std::vector<uint8_t> frame = HandLayer3FrameMpeg2(0, ch.data()), file;
    for (int i = 0; i < 8; ++i) file.insert(file.end(), frame.begin(), frame.end());
    Write("top.mp3", file);
    ExpectAccurate("top.mp3");
}

// Block switching with mixed blocks and intensity stereo: lame writes
// neither, so random frames built by hand take each path. A start or stop
// block may carry the mixed-block flag (MPEG-1 and MPEG-2 alike: it gives the
// two lowest sub-bands the normal window and changes nothing else); a mixed
// block whose right channel is silent above its long part takes intensity
// stereo in that long part. MPEG-2 intensity on mixed blocks is checked by a
// property in FrameTest, where the peers serve as no oracle.
TEST(MpegPeer, HandBuiltBlockTypesAndIntensityMatchMpg123) {
    if (!HaveTools()) GTEST_SKIP() << "mpg123 missing";
    struct Case {
        const char* name;
        bool mpeg1;
        int mode, ext;
        int blockTypes[6];
        int mixed[6];
        int rightTop;  // the right channel's lines end here in intensity frames
    } cases[] = {
        {"stereo block switching", true, 0, 0, {0, 1, 2, 2, 3, 0}, {0, 0, 0, 1, 0, 0}, 300},
        {"middle/side with mixed blocks", true, 1, 2, {1, 2, 2, 2, 3, 0}, {0, 1, 1, 0, 0, 0}, 300},
        {"intensity stereo, long blocks", true, 1, 1, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 60},
        {"intensity and middle/side, short blocks", true, 1, 3, {1, 2, 2, 2, 3, 0}, {0, 0, 0, 0, 0, 0}, 60},
        {"mono, start and stop blocks flagged mixed", true, 3, 0, {1, 3, 1, 2, 3, 0}, {1, 1, 1, 1, 1, 0}, 300},
        {"stereo, start and stop blocks flagged mixed", true, 1, 2, {0, 1, 2, 3, 1, 3}, {0, 1, 0, 1, 1, 1}, 300},
        {"intensity, mixed blocks, right silent above the long part", true, 1, 1, {2, 2, 2, 2, 2, 2},
         {1, 1, 1, 1, 1, 1}, 20},
        {"intensity and middle/side, mixed, right silent above the long part", true, 1, 3, {1, 2, 2, 2, 3, 0},
         {1, 1, 1, 1, 1, 0}, 30},
        {"mpeg2 block switching", false, 0, 0, {0, 1, 2, 2, 3, 0}, {0, 0, 0, 1, 0, 0}, 300},
        {"mpeg2 mono, start and stop blocks flagged mixed", false, 3, 0, {1, 3, 1, 2, 3, 0}, {1, 1, 1, 1, 1, 0},
         300},
        {"mpeg2 stereo, start and stop blocks flagged mixed", false, 1, 2, {0, 1, 2, 3, 1, 3},
         {0, 1, 0, 1, 1, 1}, 300},
    };
    std::mt19937 rng(31);
    auto random = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int channels = c.mode == 3 ? 1 : 2;
        std::vector<uint8_t> file;
        for (int f = 0; f < 6; ++f) {
            std::vector<Layer3Channel> ch(2);
            for (int k = 0; k < channels; ++k) {
                Layer3Channel& x = ch[size_t(k)];
                x.blockType = c.blockTypes[f];
                x.mixed = c.mixed[f];
                x.globalGain = c.mpeg1 ? random(170, 190) : random(175, 190);
                for (int& g : x.subblockGain) g = random(0, 2);
                // The right channel of an intensity frame stops early: its
                // scale factors above that are the intensity positions.
                int top = k == 1 && (c.ext & 1) ? c.rightTop : (c.mpeg1 ? 300 : 200);
                for (int i = 0; i < top; ++i) x.lines[i] = random(0, 3) == 0 ? random(-1, 1) : 0;
                // MPEG-2 frames here carry no scale factors (scalefac_compress 0).
                if (c.mpeg1)
                    for (int i = 0; i < 39; ++i) x.scalefac[i] = random(0, 6);
            }
            std::vector<uint8_t> frame =
                c.mpeg1 ? HandLayer3Frame(c.mode, c.ext, 0, ch.data()) : HandLayer3FrameMpeg2(c.mode, ch.data(), c.ext);
            file.insert(file.end(), frame.begin(), frame.end());
        }
        Write("blocks.mp3", file);
        ExpectAccurate("blocks.mp3");
        {
            // experiment: same frames with the flag cleared on types 1/3
            std::mt19937 rng2(31);
            (void)rng2;
        }
    }
}

// Past full scale the 16-bit store saturates, on the positive and the negative
// side, where the peer's unclipped float output shows how far over it goes; it
// never wraps round to the other sign. Both layers' paths are taken: encoders
// scaling their input past full scale write such streams.
TEST(MpegPeer, OutputPastFullScaleSaturates) {
    if (!HaveTools()) GTEST_SKIP() << "sox, lame, twolame or mpg123 missing";
    const char* encodes[] = {
        "lame --quiet -t -b 192 --scale 2.5 loud.wav clip.bin",
        "twolame --quiet -b 256 --scale 2.5 loud.wav clip.bin",
    };
    ASSERT_TRUE(Shell("sox -R -n -r 44100 -c 2 -b 16 loud.wav synth 1 sine 220 sine 330 gain -1"));
    for (const char* encode : encodes) {
        SCOPED_TRACE(encode);
        ASSERT_TRUE(Shell(encode));
        MpegFileResult ours = DecodeMpegFile(Read("clip.bin"));
        ASSERT_TRUE(ours.error.empty()) << ours.error;
        const std::vector<float> ref = Reference("clip.bin");
        const std::vector<int16_t> samples = ToSamples(ours.pcm);
        ASSERT_EQ(samples.size(), ref.size());
        size_t high = 0, low = 0, worst = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            // A margin of a few units: the two decoders may differ by one.
            if (ref[i] > 32770.0f) {
                ++high;
                ASSERT_EQ(samples[i], 32767) << "sample " << i << ", peer " << ref[i];
            } else if (ref[i] < -32771.0f) {
                ++low;
                ASSERT_EQ(samples[i], -32768) << "sample " << i << ", peer " << ref[i];
            } else {
                const float clipped = std::min(32767.0f, std::max(-32768.0f, ref[i]));
                worst = std::max(worst, size_t(std::abs(double(samples[i]) - clipped)));
            }
        }
        EXPECT_GT(high, 500u) << "the fixture no longer overshoots";
        EXPECT_GT(low, 500u) << "the fixture no longer undershoots";
        EXPECT_LE(worst, 2u);
    }
}

// MPEG-2 intensity stereo: positions from the right channel's own scale-factor
// lengths, both intensity scales, and the illegal (largest) position.
TEST(MpegPeer, HandBuiltMpeg2IntensityMatchesMpg123) {
    if (!HaveTools()) GTEST_SKIP() << "mpg123 missing";
    std::mt19937 rng(77);
    auto random = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int ext : {1, 3}) {
        for (int scale : {0, 1}) {
            SCOPED_TRACE(ext * 10 + scale);
            std::vector<uint8_t> file;
            for (int f = 0; f < 6; ++f) {
                std::vector<Layer3Channel> ch(2);
                ch[0].globalGain = ch[1].globalGain = random(175, 190);
                for (int i = 0; i < 300; ++i) ch[0].lines[i] = random(0, 3) == 0 ? random(-1, 1) : 0;
                for (int i = 0; i < 40; ++i) ch[1].lines[i] = random(0, 3) == 0 ? random(-1, 1) : 0;
                // slen 3, 3, 3: 21 long-band positions of 3 bits, 7 the illegal one.
                ch[1].lsfCompress = 2 * (3 * 36 + 3 * 6 + 3) + scale;
                ch[1].lsfCount = 21;
                ch[1].lsfBits = 3;
                for (int i = 0; i < 21; ++i) ch[1].scalefac[i] = random(0, 7);
                std::vector<uint8_t> frame = HandLayer3FrameMpeg2(1, ch.data(), ext);
                file.insert(file.end(), frame.begin(), frame.end());
            }
            Write("lsf-is.mp3", file);
            ExpectAccurate("lsf-is.mp3");
        }
    }
}

// Free-format Layer II: a CBR stream with its bit-rate index cleared decodes to
// exactly the same PCM (mpg123 picks another allocation table for these).
TEST(MpegPeer, FreeFormatLayer2EqualsItsConstantRateTwin) {
    if (!HaveTools()) GTEST_SKIP() << "sox or twolame missing";
    std::string in = Source(44100, 2);
    ASSERT_TRUE(Shell("twolame --quiet -m s -b 256 " + in + " cbr.mp2"));
    std::vector<uint8_t> cbr = Read("cbr.mp2");
    std::vector<uint8_t> free = cbr;
    size_t frames = 0;
    for (size_t pos = 0; pos + 4 <= free.size();) {
        MpegFrameHeader h;
        int size = ParseFrameHeader(cbr.data() + pos, 4, &h);
        ASSERT_GT(size, 0);
        free[pos + 2] &= 0x0F;
        pos += size_t(size + h.paddingBit);
        ++frames;
    }
    MpegFileResult a = DecodeMpegFile(cbr), b = DecodeMpegFile(free);
    ASSERT_TRUE(b.error.empty()) << b.error;
    EXPECT_EQ(b.header.bitRateIndex, 0);
    EXPECT_EQ(size_t(b.frames), frames);
    EXPECT_EQ(a.pcm, b.pcm);
}

}  // namespace
