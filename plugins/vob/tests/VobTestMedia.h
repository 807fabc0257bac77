// Test media of the VOB plug-in: the files tests/make_fixtures.sh made with ffmpeg,
// and helpers to read, damage and compare them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kova::vob::testing {

// Full path of a fixture file.
std::string Fixture(const std::string& name);
// True when the fixtures were made (ffmpeg was there at build time).
bool HaveFixtures();

std::vector<uint8_t> ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// ffmpeg's decode: interleaved 32-bit floats.
std::vector<float> ReadFloats(const std::string& path);

// Everything the reader decodes from a file (interleaved left/right); empty when it
// cannot be opened. frames counts the decoded frames.
std::vector<int16_t> DecodeFile(const std::string& path, int* frames = nullptr);

// Signal-to-noise ratio in dB of 'test' against 'ref' over one interleaved channel.
double SnrDb(const std::vector<double>& ref, const std::vector<int16_t>& test, int channel);

}  // namespace kova::vob::testing

#define KOVA_REQUIRE_VOB_FIXTURES()                                              \
    do {                                                                         \
        if (!kova::vob::testing::HaveFixtures())                                 \
            GTEST_SKIP() << "no test media: ffmpeg was missing at build time";   \
    } while (0)
