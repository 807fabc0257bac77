// A DVD VOB converted to WAV by the conversion library, which finds the plug-in
// through the setting Home and reads the file through its pi* functions.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SoxTool.h"
#include "TestEnv.h"
#include "VobTestMedia.h"
#include "audrel.h"

namespace {

using namespace kova::vob::testing;

// Home names the folder the plug-ins are looked for in: the one this test and
// KovaPIVob.dll were built into.
void SetHomeToOurFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    *std::strrchr(path, '\\') = '\0';
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Home", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), static_cast<DWORD>(strlen(path) + 1));
    RegCloseKey(key);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Reads the VOB through the plug-in and writes it out in the format of the
// target's extension, block by block as the converter does.
void Convert(const std::string& vob, const std::string& target)
{
    CAudrel audrel;
    ASSERT_EQ(audrel.GetFromFile(vob.c_str(), 0, nullptr), 0);
    ASSERT_EQ(audrel.ReadAudioHeader(), 0);
    EXPECT_EQ(audrel.informat.channels, 2);
    ASSERT_EQ(audrel.WriteToFile(target.c_str()), 0);
    ASSERT_EQ(audrel.PrepareToWrite(0, nullptr), 0);
    ASSERT_EQ(audrel.WriteAudioHeader(), 0);
    std::vector<unsigned char> block(16384);
    for (int guard = 0; guard < 100000; ++guard) {
        int bytes = audrel.ReadAudioData(block.data(), static_cast<int>(block.size()));
        if (bytes <= 0)
            break;
        ASSERT_GE(audrel.WriteAudioData(reinterpret_cast<short*>(block.data()), bytes / 2), 0);
    }
    ASSERT_EQ(audrel.EndWriting(), 0);
    audrel.EndReading();
}

TEST(VobThroughAudrel, ConvertsTheFirstAc3TrackToWav)
{
    KOVA_REQUIRE_VOB_FIXTURES();
    SetHomeToOurFolder();
    const std::string vob = Fixture("two_tracks.vob");
    const std::string wav = kova::testing::ScratchDir() + "two_tracks.wav";
    ASSERT_NO_FATAL_FAILURE(Convert(vob, wav));

    // The WAV holds exactly what the plug-in's reader decodes from the VOB.
    std::vector<int16_t> expected = DecodeFile(vob);
    ASSERT_FALSE(expected.empty());
    std::vector<uint8_t> file = ReadBytes(wav);
    ASSERT_GT(file.size(), 44u);
    ASSERT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    ASSERT_EQ(std::memcmp(file.data() + 8, "WAVE", 4), 0);
    size_t at = 12;
    uint32_t rate = 0, channels = 0, bits = 0;
    std::vector<uint8_t> data;
    while (at + 8 <= file.size()) {
        uint32_t size = Le32(file, at + 4);
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0) {
            channels = file[at + 10] | file[at + 11] << 8;
            rate = Le32(file, at + 12);
            bits = file[at + 22] | file[at + 23] << 8;
        } else if (std::memcmp(file.data() + at, "data", 4) == 0) {
            size_t end = std::min(file.size(), at + 8 + static_cast<size_t>(size));
            data.assign(file.begin() + at + 8, file.begin() + end);
        }
        at += 8 + size + (size & 1);
    }
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(rate, 48000u);
    ASSERT_EQ(data.size(), expected.size() * 2);
    EXPECT_EQ(std::memcmp(data.data(), expected.data(), data.size()), 0);
}

// The MP3 is checked by a peer: mpg123 must decode it at the VOB's rate and
// layout, and its decode must follow the plug-in's PCM (after the encoder's
// start delay) closely enough to be the same sound.
TEST(VobThroughAudrel, ConvertsTheFirstAc3TrackToMp3)
{
    KOVA_REQUIRE_VOB_FIXTURES();
    SetHomeToOurFolder();
    const std::string vob = Fixture("two_tracks.vob");
    ASSERT_NO_FATAL_FAILURE(Convert(vob, kova::testing::ScratchDir() + "two_tracks.mp3"));

    ASSERT_TRUE(audreltest::Shell("mpg123 -q -O two_tracks.raw two_tracks.mp3"));
    EXPECT_EQ(audreltest::ProbeStream("two_tracks.mp3", "sample_rate"), "48000");
    EXPECT_EQ(audreltest::ProbeStream("two_tracks.mp3", "channels"), "2");

    std::vector<int16_t> expected = DecodeFile(vob);
    std::vector<uint8_t> raw = ReadBytes(kova::testing::ScratchDir() + "two_tracks.raw");
    std::vector<int16_t> decoded(raw.size() / 2);
    std::memcpy(decoded.data(), raw.data(), decoded.size() * 2);
    ASSERT_GE(decoded.size(), expected.size());
    EXPECT_GT(audreltest::BestSnr(expected, 2, decoded, 2), 20.0);  // 26 dB measured at 128 kbit/s
}

}  // namespace
