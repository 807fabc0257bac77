// MP3 encoding through CAudrel, checked by peers: mpg123 decodes the files
// (signal-to-noise against the input) and ffprobe reads their stream format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "PcmInput.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "audrel.h"

namespace {


using audreltest::BestSnr;
using audreltest::ProbeStream;
using audreltest::Shell;
using audreltest::Tones;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;

// mpg123's decode of a file as interleaved 16-bit words.
std::vector<int16_t> Mpg123Decode(const std::string& file)
{
    std::vector<int16_t> words;
    if (!Shell("mpg123 -q -O " + file + ".raw " + file))
        return words;
    std::string bytes = ReadFile(ScratchDir() + file + ".raw");
    words.resize(bytes.size() / 2);
    memcpy(words.data(), bytes.data(), words.size() * 2);
    return words;
}

struct EncodeCase {
    const char* name;
    int rate, channels, size, outChannels;
    const char* layout;  // ffprobe's channel layout of the result
    int bitrate;
};

class Mp3WriteTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Mp3WriteTest, EncodesWhatPeersDecode)
{
    const EncodeCase& c = GetParam();
    std::vector<int16_t> words = Tones(c.rate, c.channels, 2.0);
    std::string file = std::string(c.name) + ".mp3";
    CAudrel audrel;
    SetPcmInput(audrel, c.rate, c.channels, c.size);
    ASSERT_EQ(0, audrel.WriteToFile((ScratchDir() + file).c_str()));
    audrel.outformat.channels = c.outChannels;
    ASSERT_EQ(0, audrel.PrepareToWrite(0, nullptr));
    ASSERT_EQ(0, audrel.WriteAudioHeader());
    // 8-bit PCM goes in as unsigned bytes, two per counted word.
    std::vector<uint8_t> bytes;
    for (int16_t w : words)
        bytes.push_back(static_cast<uint8_t>((w >> 8) + 128));
    // Blocks of an odd length, far from a frame, show nothing is lost at the seams.
    const size_t block = 1002 * static_cast<size_t>(c.channels);
    for (size_t at = 0; at < words.size(); at += block) {
        size_t n = std::min(block, words.size() - at);
        int result = c.size == kSizeByte
                         ? audrel.WriteAudioData(reinterpret_cast<short*>(&bytes[at]), static_cast<int>(n / 2))
                         : audrel.WriteAudioData(&words[at], static_cast<int>(n));
        ASSERT_GE(result, 0);
    }
    ASSERT_EQ(0, audrel.EndWriting());

    EXPECT_EQ(std::to_string(c.rate), ProbeStream(file, "sample_rate"));
    EXPECT_EQ(c.layout, ProbeStream(file, "channel_layout"));
    EXPECT_EQ(std::to_string(c.bitrate), ProbeStream(file, "bit_rate"));

    std::string data = ReadFile(ScratchDir() + file);
    ASSERT_GT(data.size(), 4u);
    // The file starts with a frame: no ID3v2 tag, no VBR header frame, no tag at the end.
    EXPECT_EQ('\xFF', data[0]);
    EXPECT_EQ(std::string::npos, data.find("Xing"));
    EXPECT_EQ(std::string::npos, data.find("Info"));
    EXPECT_NE("TAG", data.substr(data.size() - 128, 3));

    std::vector<int16_t> decoded = Mpg123Decode(file);
    int decChannels = std::string(c.layout) == "mono" ? 1 : 2;
    size_t inFrames = words.size() / c.channels;
    size_t outFrames = decoded.size() / decChannels;
    EXPECT_GE(outFrames, inFrames);
    EXPECT_LT(outFrames, inFrames + 3 * 1152 + 2000);
    std::vector<int16_t> reference = words;
    if (c.size == kSizeByte)
        for (int16_t& w : reference)
            w = static_cast<int16_t>((w >> 8) * 256);
    int refChannels = c.channels;
    if (c.channels > 2) {
        // More channels than an MP3 file holds come out as sox mixes them
        // down ("-c 2"): sox is the oracle of the mixdown.
        ASSERT_TRUE(audreltest::WriteWords(file + ".in.raw", reference));
        ASSERT_TRUE(audreltest::Sox("-t s16 -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " " +
                                    file + ".in.raw -t s16 -c " + std::to_string(decChannels) + " " + file +
                                    ".mix.raw"));
        std::string mixed = ReadFile(ScratchDir() + file + ".mix.raw");
        reference.assign(mixed.size() / 2, 0);
        memcpy(reference.data(), mixed.data(), reference.size() * 2);
        refChannels = decChannels;
    } else if (c.channels == 2 && decChannels == 1) {
        // A downmix is compared with the mean of the channels.
        std::vector<int16_t> mono(inFrames);
        for (size_t f = 0; f < inFrames; ++f)
            mono[f] = static_cast<int16_t>((reference[2 * f] + reference[2 * f + 1]) / 2);
        reference.swap(mono);
        refChannels = 1;
    }
    for (int channel = 0; channel < decChannels; ++channel)
        EXPECT_GT(BestSnr(reference, refChannels, decoded, decChannels, channel), 20.0) << channel;
}

INSTANTIATE_TEST_SUITE_P(Formats, Mp3WriteTest,
                         ::testing::Values(EncodeCase{"stereo44", 44100, 2, kSizeWord, 2, "stereo", 128000},
                                           EncodeCase{"mono44", 44100, 1, kSizeWord, 1, "mono", 128000},
                                           EncodeCase{"byte22", 22050, 1, kSizeByte, 1, "mono", 128000},
                                           EncodeCase{"downmix48", 48000, 2, kSizeWord, 1, "mono", 128000},
                                           // 4.0 and 5.1 sources: an MP3 holds two channels, the
                                           // record asking for the source's own or for two.
                                           EncodeCase{"quad44", 44100, 4, kSizeWord, 4, "stereo", 128000},
                                           EncodeCase{"six48", 48000, 6, kSizeWord, 2, "stereo", 128000}),
                         [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.name); });

TEST(Mp3DirectTest, SettingsAreAppliedAndDerivedFieldsFilled)
{
    CAudrel audrel;
    ASSERT_EQ(0, audrel.MP3InitInfo(0, nullptr));
    EXPECT_EQ(Mp3EncoderSettings::kSamplesUnknown, audrel.mp3Settings.sampleCount);
    EXPECT_EQ(5, audrel.mp3Settings.quality);
    audrel.mp3Settings.inChannels = 2;
    audrel.mp3Settings.inRate = 44100;
    audrel.mp3Settings.outRate = 22050;
    audrel.mp3Settings.mode = 3;
    audrel.mp3Settings.outChannels = 1;
    audrel.mp3Settings.errorProtection = 1;
    audrel.mp3Settings.copyright = 1;
    ASSERT_EQ(0, audrel.MP3SetParams());
    EXPECT_EQ(22050, audrel.mp3Settings.outRate);
    EXPECT_EQ(1, audrel.mp3Settings.granules);
    EXPECT_FLOAT_EQ(2.0f, audrel.mp3Settings.resampleRatio);
    ASSERT_EQ(0, audrel.MP3WriteTo((ScratchDir() + "direct.mp3").c_str()));
    std::vector<int16_t> words = Tones(44100, 2, 1.0);
    ASSERT_EQ(0, audrel.MP3EncodeBuffer(words.data(), static_cast<int>(words.size())));
    ASSERT_EQ(0, audrel.MP3EncodeFinish());
    EXPECT_EQ("22050", ProbeStream("direct.mp3", "sample_rate"));
    EXPECT_EQ("mono", ProbeStream("direct.mp3", "channel_layout"));
    std::string data = ReadFile(ScratchDir() + "direct.mp3");
    ASSERT_GT(data.size(), 4u);
    // MPEG-2 layer III with CRC (protection bit 0) and the copyright bit set.
    EXPECT_EQ(0xF2, static_cast<unsigned char>(data[1]));
    EXPECT_EQ(0x08, static_cast<unsigned char>(data[3]) & 0x08);
}

TEST(Mp3DirectTest, MisuseFailsCleanly)
{
    CAudrel audrel;
    EXPECT_EQ(-1, audrel.MP3EncodeFinish());
    EXPECT_EQ(-1, audrel.MP3WriteTo((ScratchDir() + "early.mp3").c_str()));  // no parameters yet
    short words[4] = {};
    EXPECT_EQ(-1, audrel.MP3EncodeBuffer(words, 4));
    audrel.mp3Settings.inChannels = 3;
    EXPECT_EQ(-1, audrel.MP3SetParams());
    audrel.mp3Settings.inChannels = 2;
    ASSERT_EQ(0, audrel.MP3SetParams());
    EXPECT_EQ(-1, audrel.MP3WriteTo((ScratchDir() + "no-such-folder\\x.mp3").c_str()));
    // A write preparation for MP3 into a folder that does not exist reports it.
    CAudrel writer;
    SetPcmInput(writer, 44100, 2);
    ASSERT_EQ(0, writer.WriteToFile((ScratchDir() + "no-such-folder\\y.mp3").c_str()));
    EXPECT_NE(0, writer.PrepareToWrite(0, nullptr));
}

}  // namespace
