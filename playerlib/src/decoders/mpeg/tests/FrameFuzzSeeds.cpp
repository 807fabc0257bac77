// Writes the frame fuzzer's seeds into the folder named on the command line: a
// few short streams of the tests' own frames (Layer I and II, MPEG-1 and MPEG-2
// Layer III, CRC and padding), each behind the fuzzer's option byte.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "FrameBuilder.h"

namespace {

bool Write(const std::string& path, uint8_t options, const std::vector<uint8_t>& stream) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fputc(options, f);
    bool ok = std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
    return std::fclose(f) == 0 && ok;
}

void Append(std::vector<uint8_t>* stream, const std::vector<uint8_t>& frame) {
    stream->insert(stream->end(), frame.begin(), frame.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::mt19937 rng(1);
    const struct {
        const char* name;
        HeaderFields h;
    } layer12[] = {
        {"l1-stereo", Fields(1, 1, 0, 6, 0)},
        {"l2-joint", Fields(2, 1, 1, 8, 1, 1)},
        {"l2-mono-crc", Fields(2, 1, 2, 4, 3, 0, 0)},
        {"l2-mpeg2-padded", Fields(2, 0, 0, 8, 0, 0, 1, 1)},
    };
    int written = 0;
    for (const auto& c : layer12) {
        std::vector<uint8_t> stream;
        for (int i = 0; i < 3; ++i) Append(&stream, RandomLayer12Frame(c.h, rng));
        written += Write(dir + "/" + c.name, 0, stream);
    }

    Layer3Channel ch[2];
    for (int i = 0; i < 40; ++i) ch[0].lines[i] = ch[1].lines[i] = (i % 3) - 1;
    std::vector<uint8_t> stream;
    for (int i = 0; i < 3; ++i) Append(&stream, HandLayer3Frame(1, 2, 0, ch));
    written += Write(dir + "/l3-ms", 0x10, stream);
    ch[0].blockType = ch[1].blockType = 2;
    ch[0].mixed = 1;
    written += Write(dir + "/l3-short", 0x05, HandLayer3Frame(0, 0, 0, ch));
    written += Write(dir + "/l3-mpeg2", 0x20, HandLayer3FrameMpeg2(3, ch));
    return written == 7 ? 0 : 1;
}
