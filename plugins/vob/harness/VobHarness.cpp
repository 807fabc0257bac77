// Decodes one raw AC-3 file or program stream to 16-bit little-endian stereo PCM
// through the plug-in's pi* functions, in the host's order of calls.
//
//   vob_harness IN OUT.raw     (OUT "-" writes nothing: for timing)
#include <cstdio>
#include <cstring>
#include <vector>

#include "VobPlugin.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT.raw\n", argv[0]);
        return 2;
    }
    int handle = 0;
    PluginWaveFormat format;
    std::memset(&format, 0, sizeof format);
    int seconds = 0;
    if (piNewFile(&handle, argv[1], "ac3") != 0 || piInitReader(handle, 0) == -1 ||
        piGetMediaInfo(handle, &format, &seconds) == -1 || piStartReader(handle, 0) == -1) {
        std::fprintf(stderr, "%s: no AC-3 audio\n", argv[1]);
        piEndReading(handle, 0);
        return 1;
    }
    std::FILE* out = std::strcmp(argv[2], "-") == 0 ? nullptr : std::fopen(argv[2], "wb");
    if (std::strcmp(argv[2], "-") != 0 && !out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        piEndReading(handle, 0);
        return 1;
    }
    std::vector<char> buf(16384);
    long long total = 0;
    int n;
    while ((n = piGetData(handle, buf.data(), static_cast<int>(buf.size()))) > 0) {
        if (out && std::fwrite(buf.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            std::fprintf(stderr, "%s: write failed\n", argv[2]);
            std::fclose(out);
            piEndReading(handle, 0);
            return 1;
        }
        total += n;
    }
    piEndReading(handle, 0);
    if (out && std::fclose(out) != 0) return 1;
    std::fprintf(stderr, "%u Hz, %d s reported, %lld bytes of PCM\n",
                 static_cast<unsigned>(format.samplesPerSec), seconds, total);
    return 0;
}
