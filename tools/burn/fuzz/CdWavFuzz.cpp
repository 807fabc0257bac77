// libFuzzer target: the WAV header test of the burn dialog. Whatever the
// bytes, it reads only what it is given, and the answer does not change when
// bytes are added after the format chunk.
#include "BurnContent.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy: ASan catches a read past the end.
    std::vector<unsigned char> bytes(data, data + size);
    bool whole = IsCdAudioWav(bytes.data(), bytes.size());
    if (whole) {
        bytes.push_back(0);
        if (!IsCdAudioWav(bytes.data(), bytes.size()))
            std::abort();
    }
    return 0;
}
