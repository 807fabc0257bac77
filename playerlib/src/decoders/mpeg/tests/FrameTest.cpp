// Decoding frames built in memory: bounds, set-up choices, output variants,
// the equalizer and the Layer III paths encoders rarely take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "FrameBuilder.h"
#include "Layer3Huffman.h"
#include "MpegFile.h"
#include "MpegState.h"

namespace {

using DecoderPtr = std::unique_ptr<MpegDecoder, void (*)(MpegDecoder*)>;

DecoderPtr NewDecoder() {
    DecoderPtr d(MpegDecoderCreate(), MpegDecoderDestroy);
    DecoderInit(d.get(), true);
    return d;
}

MpegFrameHeader Parse(const std::vector<uint8_t>& frame, int* size) {
    MpegFrameHeader h;
    *size = ParseFrameHeader(frame.data(), frame.size(), &h);
    return h;
}

// Decodes one frame from a heap block of exactly its length (ASan sees any
// read past it).
MpegDecodeResult DecodeExact(MpegDecoder* d, const std::vector<uint8_t>& frame, std::vector<uint8_t>* pcm,
                             size_t count = 0) {
    if (!count) count = frame.size();
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[count]);
    std::memcpy(bytes.get(), frame.data(), std::min(count, frame.size()));
    pcm->assign(kMpegMaxPcmBytes, 0xEE);
    MpegDecodeResult r = DecodeFrame(d, bytes.get(), count, pcm->data());
    pcm->resize(size_t(r.produced));
    return r;
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& pcm) {
    std::vector<int16_t> s(pcm.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    return s;
}

struct StreamCase {
    const char* name;
    HeaderFields h;
    int pcmBytes;  // per frame, both channels, 16-bit
};

const StreamCase kStreams[] = {
    {"layer2 stereo 192k 44.1", Fields(2, 1, 0, 10, 0), 4608},
    {"layer2 joint 128k 48 bound 8", Fields(2, 1, 1, 8, 1, 1), 4608},
    {"layer2 mono 64k 32 table d", Fields(2, 1, 2, 4, 3), 2304},
    {"layer2 stereo 64k 44.1 table c crc", Fields(2, 1, 0, 4, 0, 0, 0), 4608},
    {"layer2 mono 80k 44.1 padded", Fields(2, 1, 0, 5, 3, 0, 1, 1), 2304},
    {"layer2 mpeg2 joint 96k 22.05", Fields(2, 0, 0, 10, 1, 3), 4608},
    {"layer1 stereo 384k 44.1", Fields(1, 1, 0, 12, 0), 1536},
    {"layer1 joint 256k 32 padded", Fields(1, 1, 2, 8, 1, 2, 1, 1), 1536},
    {"layer1 mono 128k 48 crc", Fields(1, 1, 1, 4, 3, 0, 0), 768},
    {"layer1 mpeg2 stereo 128k 16", Fields(1, 0, 2, 8, 0), 1536},
};

TEST(MpegLayer12, RandomFramesDecodeAtTheirOwnLength) {
    std::mt19937 rng(1234);
    for (const StreamCase& c : kStreams) {
        SCOPED_TRACE(c.name);
        DecoderPtr d = NewDecoder();
        std::vector<uint8_t> frame = RandomLayer12Frame(c.h, rng);
        ASSERT_FALSE(frame.empty());
        int size = 0;
        MpegFrameHeader h = Parse(frame, &size);
        ASSERT_EQ(DecoderSetup(d.get(), &h, size, 0, 0, 0, 24000), 1);
        std::vector<uint8_t> pcm;
        for (int i = 0; i < 4; ++i) {
            frame = RandomLayer12Frame(c.h, rng);
            MpegDecodeResult r = DecodeExact(d.get(), frame, &pcm);
            EXPECT_EQ(r.consumed, int(frame.size()));
            EXPECT_EQ(r.produced, c.pcmBytes);
        }
    }
}

// Every byte after a valid header random: reads stay inside the frame.
TEST(MpegDecode, DamagedFramesStayInsideTheirBytes) {
    std::mt19937 rng(99);
    const HeaderFields headers[] = {
        Fields(1, 1, 0, 14, 1, 3), Fields(2, 1, 0, 14, 1, 0), Fields(2, 0, 0, 14, 0),
        Fields(3, 1, 0, 14, 1, 3), Fields(3, 0, 0, 14, 1, 3), Fields(3, 1, 1, 1, 3),
    };
    for (const HeaderFields& f : headers) {
        std::vector<uint8_t> frame = HeaderBytes(f);
        int size = 0;
        MpegFrameHeader h = Parse(frame, &size);
        ASSERT_GT(size, 0);
        DecoderPtr d = NewDecoder();
        ASSERT_EQ(DecoderSetup(d.get(), &h, size, 0, 0, 0, 24000), 1);
        std::vector<uint8_t> pcm;
        for (int i = 0; i < 200; ++i) {
            frame.resize(4);
            for (int k = 4; k < size; ++k) frame.push_back(uint8_t(rng()));
            MpegDecodeResult r = DecodeExact(d.get(), frame, &pcm);
            EXPECT_TRUE(r.consumed == 0 || r.consumed == size);
            // Handed fewer bytes than the frame needs: nothing beyond them is read.
            DecodeExact(d.get(), frame, &pcm, size_t(size) / 2);
        }
    }
}

TEST(MpegLayer12, SetupChoosesTablesAndRefusesForbiddenRates) {
    struct Case {
        const char* name;
        HeaderFields h;
        int reduction;
        int ok;
        int subbands;
        int decoded;
        int rate;
        int values;
    } cases[] = {
        {"stereo 128k 44.1: table a", Fields(2, 1, 0, 8, 0), 0, 1, 27, 27, 44100, 2304},
        {"half rate", Fields(2, 1, 0, 8, 0), 1, 1, 27, 15, 22050, 1152},
        {"quarter rate", Fields(2, 1, 0, 8, 0), 2, 1, 27, 8, 11025, 576},
        {"stereo 256k 44.1: table b", Fields(2, 1, 0, 12, 0), 0, 1, 30, 30, 44100, 2304},
        {"stereo 64k 32: table d", Fields(2, 1, 2, 4, 0), 0, 1, 12, 12, 32000, 2304},
        {"mono 48k 48: table c", Fields(2, 1, 1, 2, 3), 0, 1, 8, 8, 48000, 1152},
        {"free format 44.1: table b", Fields(2, 1, 0, 0, 0), 0, 1, 30, 30, 44100, 2304},
        {"mpeg2 low rate table", Fields(2, 0, 1, 3, 3), 0, 1, 30, 30, 24000, 1152},
        {"mono 224k refused", Fields(2, 1, 0, 11, 3), 0, 0, 0, 0, 0, 0},
        {"stereo 48k refused", Fields(2, 1, 0, 2, 0), 0, 0, 0, 0, 0, 0},
        {"stereo 80k refused", Fields(2, 1, 0, 5, 1), 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = HeaderBytes(c.h);
        MpegFrameHeader h;
        ParseFrameHeader(bytes.data(), bytes.size(), &h);
        ASSERT_NE(h.syncKind, 0);
        DecoderPtr d = NewDecoder();
        ASSERT_EQ(DecoderSetup(d.get(), &h, 600, c.reduction, 0, 0, 24000), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(d->l12.subbands, c.subbands);
        EXPECT_EQ(d->l12.decodedLimit, c.decoded);
        MpegDecodeInfo info;
        GetDecodeInfo(d.get(), &info);
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.valuesPerFrame, c.values);
    }
}

// A decoder set up for the stream that `frame` starts.
DecoderPtr SetUpFor(const std::vector<uint8_t>& frame, int conversion) {
    DecoderPtr d = NewDecoder();
    int size = 0;
    MpegFrameHeader h = Parse(frame, &size);
    EXPECT_EQ(DecoderSetup(d.get(), &h, size, 0, 0, conversion, 24000), 1);
    return d;
}

// Decodes `frames` with one set-up; returns the PCM of all of them.
std::vector<uint8_t> DecodeAll(const std::vector<std::vector<uint8_t>>& frames, int conversion,
                               void (*configure)(MpegEqualizer*) = nullptr) {
    DecoderPtr d = SetUpFor(frames[0], conversion);
    if (configure) configure(DecoderEqualizer(d.get()));
    std::vector<uint8_t> all, pcm;
    for (const auto& f : frames) {
        MpegDecodeResult r = DecodeExact(d.get(), f, &pcm);
        EXPECT_EQ(r.consumed, int(f.size()));
        all.insert(all.end(), pcm.begin(), pcm.end());
    }
    return all;
}

std::vector<std::vector<uint8_t>> RandomStream(const HeaderFields& h, int count) {
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < count; ++i) frames.push_back(RandomLayer12Frame(h, rng));
    return frames;
}

TEST(MpegOutput, ChannelConversionsAndEightBit) {
    for (int layer : {1, 2}) {
        SCOPED_TRACE(layer);
        auto frames = RandomStream(Fields(layer, 1, 0, layer == 1 ? 12 : 10, 0), 3);
        std::vector<int16_t> both = Samples(DecodeAll(frames, 0));
        std::vector<int16_t> left = Samples(DecodeAll(frames, 2));
        std::vector<int16_t> right = Samples(DecodeAll(frames, 3));
        std::vector<int16_t> mixed = Samples(DecodeAll(frames, 1));
        std::vector<uint8_t> eight = DecodeAll(frames, 8);
        ASSERT_EQ(left.size() * 2, both.size());
        ASSERT_EQ(right.size(), left.size());
        ASSERT_EQ(mixed.size(), left.size());
        ASSERT_EQ(eight.size(), both.size());
        for (size_t i = 0; i < left.size(); ++i) {
            EXPECT_EQ(left[i], both[2 * i]);
            EXPECT_EQ(right[i], both[2 * i + 1]);
            if (std::abs(both[2 * i]) < 32767 && std::abs(both[2 * i + 1]) < 32767) {
                EXPECT_NEAR(mixed[i], (both[2 * i] + both[2 * i + 1]) / 2.0, 1.5);
            }
        }
        for (size_t i = 0; i < both.size(); ++i) ASSERT_EQ(eight[i], uint8_t((both[i] >> 8) + 128));
    }
}

TEST(MpegOutput, EightBitSilenceIs128) {
    // A Layer II frame with every allocation 0 is silence.
    HeaderFields f = Fields(2, 1, 0, 10, 0);
    std::vector<uint8_t> frame = HeaderBytes(f);
    int size = 0;
    Parse(frame, &size);
    frame.resize(size_t(size), 0);
    std::vector<uint8_t> pcm = DecodeAll({frame}, 8);
    ASSERT_EQ(pcm.size(), 2304u);
    for (uint8_t v : pcm) ASSERT_EQ(v, 128);
}

void EqualizerUnity(MpegEqualizer* eq) { eq->enabled = 1; }
void EqualizerNoBass(MpegEqualizer* eq) {
    eq->enabled = 1;
    eq->gains[0] = 0.0f;
}

TEST(MpegEqualizer, UnityGainsEqualNoEqualizerAndGainsActInStereo) {
    for (int mode : {0, 3}) {
        SCOPED_TRACE(mode);
        auto frames = RandomStream(Fields(2, 1, 0, mode == 3 ? 8 : 12, mode), 3);
        std::vector<uint8_t> off = DecodeAll(frames, 0);
        EXPECT_EQ(DecodeAll(frames, 0, EqualizerUnity), off);
        EXPECT_NE(DecodeAll(frames, 0, EqualizerNoBass), off);
    }
    MpegEqualizer fresh;
    EXPECT_EQ(fresh.enabled.load(), 0);
    EXPECT_EQ(fresh.preamp.load(), 0.0f);
    EXPECT_EQ(fresh.gains[31].load(), 1.0f);
}

// The player changes gains while the decoder runs: every frame still decodes
// whole (atomics keep the reads defined; ASan/UBSan watch the native run).
TEST(MpegEqualizer, GainsChangeWhileDecoding) {
    auto frames = RandomStream(Fields(2, 1, 0, 12, 0), 4);
    DecoderPtr d = SetUpFor(frames[0], 0);
    MpegEqualizer* eq = DecoderEqualizer(d.get());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            eq->enabled = i & 1;
            eq->gains[i & 31] = float(i % 7) * 0.25f;
            eq->preamp = float(i % 5);
        }
    });
    std::vector<uint8_t> pcm;
    for (int round = 0; round < 50; ++round)
        for (const auto& f : frames) EXPECT_EQ(DecodeExact(d.get(), f, &pcm).produced, 4608);
    stop = true;
    writer.join();
}

// ---- Layer III ----

TEST(MpegLayer3, HuffmanTablesArePrefixCodes) {
    for (int t = 0; t < kHuffCodeTables; ++t) EXPECT_TRUE(HuffCodeTableIsComplete(t)) << t;
}

std::vector<Layer3Channel> Channels(int n) { return std::vector<Layer3Channel>(size_t(n)); }

std::vector<uint8_t> DecodeLayer3(const std::vector<std::vector<uint8_t>>& frames, int conversion = 0,
                                  void (*configure)(MpegEqualizer*) = nullptr) {
    return DecodeAll(frames, conversion, configure);
}

TEST(MpegLayer3, ReservoirBeforeTheStreamGivesAFrameOfSilence) {
    auto ch = Channels(2);
    ch[0].lines[20] = 1;
    std::vector<uint8_t> frame = HandLayer3Frame(0, 0, 10, ch.data());
    DecoderPtr d = SetUpFor(frame, 8);
    std::vector<uint8_t> pcm;
    MpegDecodeResult r = DecodeExact(d.get(), frame, &pcm);
    EXPECT_EQ(r.consumed, 417);
    ASSERT_EQ(r.produced, 2304);
    for (uint8_t v : pcm) ASSERT_EQ(v, 128);
}

TEST(MpegLayer3, BigValuesAbove288AreRefused) {
    auto ch = Channels(1);
    std::vector<uint8_t> frame = HandLayer3Frame(3, 0, 0, ch.data(), 289);
    DecoderPtr d = SetUpFor(frame, 0);
    std::vector<uint8_t> pcm;
    MpegDecodeResult r = DecodeExact(d.get(), frame, &pcm);
    EXPECT_EQ(r.consumed, 0);
    EXPECT_EQ(r.produced, 0);
}

// A big_values count larger than the granule's Huffman data makes the decoder
// read past part2_3_length: that granule is dropped, never decoded from the
// bits that follow it.
TEST(MpegLayer3, HuffmanDataPastItsLengthSilencesTheGranule) {
    auto ch = Channels(1);
    ch[0].globalGain = 170;
    ch[0].lines[0] = 1;
    ch[0].lines[5] = -1;
    ch[0].lines[20] = 1;
    for (int bigValues : {-1, 200}) {
        SCOPED_TRACE(bigValues);
        std::vector<uint8_t> frame = HandLayer3Frame(3, 0, 0, ch.data(), bigValues);
        DecoderPtr d = SetUpFor(frame, 0);
        std::vector<uint8_t> pcm;
        MpegDecodeResult r = DecodeExact(d.get(), frame, &pcm);
        ASSERT_EQ(r.produced, 2304);
        int loudest = 0;
        for (int16_t v : Samples(pcm)) loudest = std::max(loudest, std::abs(int(v)));
        if (bigValues < 0) {
            EXPECT_GT(loudest, 20);
        } else {
            EXPECT_EQ(loudest, 0);
        }
    }
}

// A count-1 quadruple whose code runs past part2_3_length is stuffing: it is
// dropped and the quadruples before it stay, as if its bits were not there.
TEST(MpegLayer3, AQuadrupleRunningPastTheDataIsDroppedAlone) {
    auto ch = Channels(1);
    ch[0].globalGain = 170;
    ch[0].lines[0] = 1;
    ch[0].count1TableB = 1;
    // Table B codes quadruple v w x y as 15 - (8v + 4w + 2x + y) in four bits:
    // (1, 0, 0, 0) is 0111 and its sign bit; then two bits of a third quadruple.
    const struct {
        uint32_t code;
        int bits;
    } tails[] = {{0x0E, 5}, {0x0E << 2 | 0x3, 7}};
    std::vector<std::vector<uint8_t>> pcm;
    for (const auto& tail : tails) {
        ch[0].count1Code = tail.code;
        ch[0].count1Bits = tail.bits;
        std::vector<uint8_t> frame = HandLayer3Frame(3, 0, 0, ch.data());
        DecoderPtr d = SetUpFor(frame, 0);
        pcm.emplace_back();
        ASSERT_EQ(DecodeExact(d.get(), frame, &pcm.back()).produced, 2304);
    }
    int loudest = 0;
    for (int16_t v : Samples(pcm[1])) loudest = std::max(loudest, std::abs(int(v)));
    EXPECT_GT(loudest, 20);
    EXPECT_EQ(pcm[0], pcm[1]);
}

// Free-format frames of any size: the reservoir takes up to 8192 bytes of main
// data and refuses more, never writing past its buffer.
TEST(MpegLayer3, FreeFormatFramesUpToTheReservoirSize) {
    auto ch = Channels(2);
    std::vector<uint8_t> frame = HandLayer3Frame(0, 0, 0, ch.data());
    frame[2] &= 0x0F;  // bit-rate index 0
    for (int size : {8000, 8192 + 4 + 32, 8192 + 4 + 32 + 1, 20000}) {
        SCOPED_TRACE(size);
        MpegFrameHeader h;
        ParseFrameHeader(frame.data(), 4, &h);
        DecoderPtr d = NewDecoder();
        ASSERT_EQ(DecoderSetup(d.get(), &h, size, 0, 0, 0, 24000), 1);
        std::vector<uint8_t> big = frame;
        big.resize(size_t(size), 0);
        std::vector<uint8_t> pcm;
        for (int i = 0; i < 3; ++i) {
            MpegDecodeResult r = DecodeExact(d.get(), big, &pcm);
            bool fits = size - 4 - 32 <= 8192;
            EXPECT_EQ(r.consumed, fits ? size : 0);
            EXPECT_EQ(r.produced, fits ? 4608 : 0);
        }
    }
}

TEST(MpegLayer3, MiddleSideEqualsPlainStereoAtTheLoweredGain) {
    auto ms = Channels(2);
    for (int i : {5, 40, 41, 200}) ms[0].lines[i] = (i & 1) ? -1 : 1;
    ms[0].globalGain = 190;
    auto plain = Channels(2);
    for (int c = 0; c < 2; ++c) {
        std::copy(ms[0].lines, ms[0].lines + 576, plain[c].lines);
        plain[c].globalGain = ms[0].globalGain - 2;
    }
    std::vector<uint8_t> a = DecodeLayer3({HandLayer3Frame(1, 2, 0, ms.data()), HandLayer3Frame(1, 2, 0, ms.data())});
    std::vector<uint8_t> b = DecodeLayer3({HandLayer3Frame(0, 0, 0, plain.data()), HandLayer3Frame(0, 0, 0, plain.data())});
    EXPECT_EQ(a, b);
    std::vector<int16_t> s = Samples(a);
    int loud = 0;
    for (size_t i = 0; i < s.size(); i += 2) {
        EXPECT_EQ(s[i], s[i + 1]);
        loud = std::max(loud, std::abs(int(s[i])));
    }
    EXPECT_GT(loud, 100);
}

// Intensity stereo with position 3 gives both channels half the left lines,
// in band 21 too (above 16 kHz), which has no intensity position of its own.
TEST(MpegLayer3, IntensityStereoCoversTheLastBand) {
    auto ch = Channels(2);
    ch[0].lines[100] = 1;
    ch[0].lines[450] = 1;  // long band 21 at 44.1 kHz
    ch[0].globalGain = 190;
    for (int sfb = 0; sfb < 21; ++sfb) ch[1].scalefac[sfb] = 3;
    auto frame = HandLayer3Frame(1, 1, 0, ch.data());
    std::vector<int16_t> s = Samples(DecodeLayer3({frame, frame}));
    double left = 0, right = 0;
    for (size_t i = 0; i < s.size(); i += 2) {
        left += double(s[i]) * s[i];
        right += double(s[i + 1]) * s[i + 1];
        EXPECT_EQ(s[i], s[i + 1]);
    }
    EXPECT_GT(right, 0.0);
    EXPECT_DOUBLE_EQ(left, right);
    // Only the band-21 line: the right channel still carries it.
    auto high = Channels(2);
    high[0].lines[450] = 1;
    high[0].globalGain = 190;
    for (int sfb = 0; sfb < 21; ++sfb) high[1].scalefac[sfb] = 3;
    auto hf = HandLayer3Frame(1, 1, 0, high.data());
    std::vector<int16_t> hs = Samples(DecodeLayer3({hf, hf}));
    int peakRight = 0;
    for (size_t i = 1; i < hs.size(); i += 2) peakRight = std::max(peakRight, std::abs(int(hs[i])));
    EXPECT_GT(peakRight, 50);
}

// A mixed block whose right channel holds nothing: intensity stereo starts at
// band 0 and, at a position that splits the left lines evenly, both channels
// come out alike, the long part of the block included (the search for the
// right channel's last line used to start past the long part and leave it to
// the left). MPEG-1 position 3 gives both halves; MPEG-2 position 0 gives both
// channels the whole left line.
TEST(MpegLayer3, IntensityStereoCoversTheLongPartOfMixedBlocks) {
    for (bool mpeg1 : {true, false}) {
        SCOPED_TRACE(mpeg1 ? "MPEG-1" : "MPEG-2");
        auto ch = Channels(2);
        std::mt19937 rng(5);
        for (auto& c : ch) {
            c.blockType = 2;
            c.mixed = 1;
            c.globalGain = 180;
        }
        for (int i = 0; i < 300; ++i) ch[0].lines[i] = int(rng() % 5) == 0 ? int(rng() % 3) - 1 : 0;
        std::vector<uint8_t> frame;
        if (mpeg1) {
            for (int& sf : ch[1].scalefac) sf = 3;
            frame = HandLayer3Frame(1, 1, 0, ch.data());
        } else {
            // Intensity scale-factor lengths 3, 3, 3: 33 positions of a mixed
            // block, all 0.
            ch[1].lsfCompress = 2 * (3 * 36 + 3 * 6 + 3);
            ch[1].lsfCount = 33;
            ch[1].lsfBits = 3;
            frame = HandLayer3FrameMpeg2(1, ch.data(), 1);
        }
        std::vector<int16_t> s = Samples(DecodeLayer3({frame, frame, frame}));
        ASSERT_FALSE(s.empty());
        int loud = 0, differ = 0;
        for (size_t i = 0; i < s.size(); i += 2) {
            differ += s[i] != s[i + 1];
            loud = std::max(loud, std::abs(int(s[i])));
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(loud, 100);
    }
}

void HugePreamp(MpegEqualizer* eq) {
    eq->enabled = 1;
    eq->preamp = 1000.0f;
}

TEST(MpegLayer3, GlobalGainPlusPreampIsClamped) {
    auto ch = Channels(1);
    ch[0].lines[30] = 1;
    ch[0].globalGain = 255;
    auto frame = HandLayer3Frame(3, 0, 0, ch.data());
    std::vector<int16_t> s = Samples(DecodeLayer3({frame, frame}, 0, HugePreamp));
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GE(peak, 32767);
}

TEST(MpegLayer3, UnityEqualizerEqualsOffAndMixAverages) {
    auto ch = Channels(2);
    ch[0].lines[10] = 1;
    ch[1].lines[60] = -1;
    ch[0].globalGain = ch[1].globalGain = 170;
    auto frame = HandLayer3Frame(0, 0, 0, ch.data());
    std::vector<uint8_t> off = DecodeLayer3({frame, frame});
    EXPECT_EQ(DecodeLayer3({frame, frame}, 0, EqualizerUnity), off);
    std::vector<int16_t> both = Samples(off);
    std::vector<int16_t> mixed = Samples(DecodeLayer3({frame, frame}, 1));
    ASSERT_EQ(mixed.size() * 2, both.size());
    for (size_t i = 0; i < mixed.size(); ++i)
        EXPECT_NEAR(mixed[i], (both[2 * i] + both[2 * i + 1]) / 2.0, 1.5);
}

// ---- Whole files: tags, junk, damage, truncation ----

TEST(MpegFile, TagsJunkDamageAndTruncationEndCleanly) {
    auto frames = RandomStream(Fields(2, 1, 0, 10, 0), 6);
    std::vector<uint8_t> clean;
    for (const auto& f : frames) clean.insert(clean.end(), f.begin(), f.end());
    MpegFileResult reference = DecodeMpegFile(clean);
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    ASSERT_EQ(reference.frames, 6);

    std::vector<uint8_t> file = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    file.resize(file.size() + 20, 0xFF);  // tag body that looks like sync bytes
    file.insert(file.end(), {0x00, 0xFF, 0xFB, 0x12, 0x34});  // junk with a false sync
    file.insert(file.end(), clean.begin(), clean.end());
    std::vector<uint8_t> id3v1(128, 0);
    std::memcpy(id3v1.data(), "TAG", 3);
    file.insert(file.end(), id3v1.begin(), id3v1.end());
    MpegFileResult tagged = DecodeMpegFile(file);
    ASSERT_TRUE(tagged.error.empty()) << tagged.error;
    EXPECT_EQ(tagged.pcm, reference.pcm);

    // An APE footer whose size is smaller than the footer itself is no tag: it
    // once kept the end from moving for ever (found by the frame fuzzer).
    for (uint8_t size : {0, 31}) {
        std::vector<uint8_t> ape = clean;
        std::vector<uint8_t> footer(32, 0);
        std::memcpy(footer.data(), "APETAGEX", 8);
        footer[12] = size;
        ape.insert(ape.end(), footer.begin(), footer.end());
        MpegFileResult taggedApe = DecodeMpegFile(ape);
        ASSERT_TRUE(taggedApe.error.empty()) << taggedApe.error;
        EXPECT_EQ(taggedApe.frames, 6);
    }

    // A damaged header in the middle and a truncated last frame.
    std::vector<uint8_t> damaged = clean;
    size_t third = frames[0].size() + frames[1].size() + frames[2].size();
    damaged[third + 1] = 0x00;
    damaged.resize(damaged.size() - 100);
    MpegFileResult broken = DecodeMpegFile(damaged);
    ASSERT_TRUE(broken.error.empty()) << broken.error;
    EXPECT_EQ(broken.frames, 4);

    EXPECT_FALSE(DecodeMpegFile({}).error.empty());
    std::vector<uint8_t> noise(5000);
    std::mt19937 rng(5);
    for (auto& b : noise) b = uint8_t(rng() & 0x7F);
    EXPECT_FALSE(DecodeMpegFile(noise).error.empty());
}

// Longer than the decoder's read window, with junk longer than its look-ahead
// where the window has to slide, and a source that fails part-way.
TEST(MpegFile, LongSourcesSlideTheWindowAndReadErrorsAreReported) {
    auto frames = RandomStream(Fields(2, 1, 0, 10, 0), 600);
    std::vector<uint8_t> clean;
    for (const auto& f : frames) clean.insert(clean.end(), f.begin(), f.end());
    ASSERT_GT(clean.size(), size_t(300000));
    MpegFileResult reference = DecodeMpegFile(clean);
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    ASSERT_EQ(reference.frames, 600);

    std::vector<uint8_t> junky;
    std::mt19937 rng(11);
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i == 390) {
            for (int j = 0; j < 40000; ++j) junky.push_back(uint8_t(rng() & 0x7F));
        }
        junky.insert(junky.end(), frames[i].begin(), frames[i].end());
    }
    MpegFileResult skipped = DecodeMpegFile(junky);
    ASSERT_TRUE(skipped.error.empty()) << skipped.error;
    EXPECT_EQ(skipped.frames, 600);
    EXPECT_EQ(skipped.pcm, reference.pcm);

    constexpr size_t failAt = 300000;  // inside the second window
    // The tag look-ups at the end still succeed; the audio in the middle fails.
    MpegReadAt failing = [&clean](uint64_t offset, uint8_t* dst, size_t n) {
        if (offset + n > failAt && offset < clean.size() - 128) return false;
        std::memcpy(dst, clean.data() + offset, n);
        return true;
    };
    MpegFileResult broken = DecodeMpegSource(failing, clean.size());
    EXPECT_EQ(broken.error, "cannot read the file");
    EXPECT_GT(broken.frames, 0);
    EXPECT_LT(size_t(broken.frames), failAt / frames[0].size() + 1);
}

}  // namespace
