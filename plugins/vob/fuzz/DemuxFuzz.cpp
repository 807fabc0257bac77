// libFuzzer target: any bytes as a program stream file, demultiplexed and decoded.
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "VobReader.h"

using namespace kova::vob;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An anonymous in-memory file: the run leaves nothing behind, however it ends.
    static const int fd = memfd_create("vob", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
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
