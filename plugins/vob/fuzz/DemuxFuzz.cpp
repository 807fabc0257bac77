// libFuzzer target: any bytes as a program stream file, demultiplexed and decoded.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "VobReader.h"

using namespace kova::vob;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/vob_fuzz_" + std::to_string(getpid()) + ".vob";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    VobReader reader;
    if (reader.Open(path)) {
        int16_t out[kAc3FrameSamples * 2];
        for (int i = 0; i < 64 && reader.DecodeFrame(out); ++i) {
        }
        reader.SeekSeconds(0.01);
        reader.DecodeFrame(out);
    }
    return 0;
}
