/*
 * Finds the fixtures, moves whole files in and out of memory, decodes a file to interleaved stereo
 * samples and measures how far two signals differ. File errors come back as empty results or
 * false, so callers have to check for them. DecodeFile runs on VobReader, so a test that takes its
 * output as reference compares with the reader, not with another decoder.
 */
#include "VobTestMedia.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "VobReader.h"

namespace kova::vob::testing {

// The folder and name are joined as they are, so KOVA_VOB_FIXTURES must end in a separator.
std::string Fixture(const std::string& name) { return std::string(KOVA_VOB_FIXTURES) + name; }

bool HaveFixtures() {
    std::FILE* f = std::fopen(Fixture("stamp").c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close counts too, since buffered bytes may fail only then; it comes first so that the
    // file is closed even after a failed write.
    return std::fclose(f) == 0 && ok;
}

std::vector<float> ReadFloats(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<float> v(bytes.size() / 4);
    for (size_t i = 0; i < v.size(); ++i) {
        // Low byte first: 00 00 80 3F becomes 0x3F800000, which is 1.0.
        const uint32_t u = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                           uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24;
        static_assert(sizeof(float) == 4, "IEEE single");
        std::memcpy(&v[i], &u, 4);
    }
    return v;
}

std::vector<int16_t> DecodeFile(const std::string& path, int* frames) {
    std::vector<int16_t> pcm;
    int count = 0;
    VobReader reader;
    if (reader.Open(path)) {
        int16_t frame[kAc3FrameSamples * 2];
        while (reader.DecodeFrame(frame)) {
            pcm.insert(pcm.end(), frame, frame + kAc3FrameSamples * 2);
            ++count;
        }
    }
    if (frames) *frames = count;
    return pcm;
}

double SnrDb(const std::vector<double>& ref, const std::vector<int16_t>& test, int channel) {
    double signal = 0.0, noise = 0.0;
    const size_t pairs = std::min(ref.size(), test.size()) / 2;
    for (size_t i = 0; i < pairs; ++i) {
        const double r = ref[2 * i + channel];
        const double d = r - test[2 * i + channel];
        signal += r * r;
        noise += d * d;
    }
    // Identical or empty input would divide by zero.
    if (noise == 0.0) return 200.0;
    return 10.0 * std::log10(signal / noise);
}

}  // namespace kova::vob::testing
