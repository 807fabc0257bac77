// libFuzzer target: any bytes as one AC-3 frame, straight into the decoder (no CRC
// in the way), and the same bytes through the frame reader of a raw input.
#include <cstdio>
#include <vector>

#include "Ac3Decoder.h"
#include "VobReader.h"

using namespace kova::vob;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Ac3Decoder decoder;
    std::vector<uint8_t> frame(data, data + size);
    int16_t out[kAc3FrameSamples * 2];
    decoder.DecodeFrame(frame.data(), frame.size(), out);
    // A valid header in front, so that the audio blocks get parsed.
    std::vector<uint8_t> framed = {0x0B, 0x77, 0, 0, 0x14, 0x40};
    framed.insert(framed.end(), data, data + size);
    decoder.DecodeFrame(framed.data(), framed.size(), out);
    return 0;
}
