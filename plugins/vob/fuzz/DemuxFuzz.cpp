// libFuzzer target: any bytes as a file the plug-in opens, both as a raw AC-3
// stream and as a program stream, demultiplexed and decoded.
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "VobReader.h"

using namespace kova::vob;

namespace {

// The input lives in an anonymous in-memory file. The reader picks the
// program-stream demultiplexer by the name's extension, so the same file is
// also reached through a link named .vob, in a folder of this process's own
// that goes when the run ends.
struct InputFile {
    int fd = memfd_create("vob", 0);
    std::string raw = "/proc/self/fd/" + std::to_string(fd);
    std::string folder;
    std::string stream;

    InputFile() {
        char name[] = "/tmp/kova-vob-fuzz-XXXXXX";
        if (fd >= 0 && mkdtemp(name)) {
            folder = name;
            stream = folder + "/input.vob";
            if (symlink(raw.c_str(), stream.c_str()) != 0) stream.clear();
        }
    }
    ~InputFile() {
        if (!stream.empty()) unlink(stream.c_str());
        if (!folder.empty()) rmdir(folder.c_str());
    }
};

void Decode(const std::string& path) {
    VobReader reader;
    if (reader.Open(path)) {
        int16_t out[kAc3FrameSamples * 2];
        for (int i = 0; i < 64 && reader.DecodeFrame(out); ++i) {
        }
        reader.SeekSeconds(0.01);
        reader.DecodeFrame(out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static InputFile input;
    if (input.fd < 0 || input.stream.empty() || ftruncate(input.fd, 0) != 0)
        abort();  // a run that cannot name its input would fuzz nothing
    if (size > 0 && pwrite(input.fd, data, size, 0) != static_cast<ssize_t>(size))
        abort();
    Decode(input.raw);
    Decode(input.stream);
    return 0;
}
