// libFuzzer target for the header parser, the frame decoders and the frame
// index (native clang build; scripts/fuzz.sh SECONDS fuzz_mpeg_frame runs it).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "FrameIndex.h"
#include "MpegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the output variant, the rest is the stream.
    MpegFileOptions options;
    options.reduction = data[0] & 3;
    options.conversion = (data[0] >> 2) & 11;
    options.frequencyLimit = 1000 + (data[0] >> 4) * 2000;
    std::vector<uint8_t> bytes(data + 1, data + size);
    DecodeMpegFile(bytes, options);

    // Every position as a header, and a frame decoded from exactly its bytes.
    std::unique_ptr<MpegDecoder, void (*)(MpegDecoder*)> d(MpegDecoderCreate(), MpegDecoderDestroy);
    for (size_t pos = 0; pos + 4 <= bytes.size() && pos < 64; ++pos) {
        MpegFrameHeader h;
        int rate = 0;
        int frameSize = ParseFrameHeaderRate(bytes.data() + pos, bytes.size() - pos, &h, &rate);
        if (frameSize <= 0) continue;
        DecoderInit(d.get(), true);
        if (!DecoderSetup(d.get(), &h, frameSize, options.reduction, 0, options.conversion, 24000)) continue;
        size_t n = bytes.size() - pos;
        std::unique_ptr<uint8_t[]> frame(new uint8_t[n]);
        std::memcpy(frame.get(), bytes.data() + pos, n);
        std::vector<uint8_t> pcm(kMpegMaxPcmBytes);
        DecodeFrame(d.get(), frame.get(), n, pcm.data());
    }

    // The index walked to the end: offsets rise inside the bytes, and a seek's
    // first frame is never after its target.
    MpegFrameIndex index;
    index.Reset(
        [](void* source, int64_t offset, uint8_t* buffer, size_t count) -> size_t {
            auto* all = static_cast<std::vector<uint8_t>*>(source);
            if (offset < 0 || size_t(offset) >= all->size()) return 0;
            size_t n = std::min(count, all->size() - size_t(offset));
            std::memcpy(buffer, all->data() + offset, n);
            return n;
        },
        &bytes, data[0] & 7, int64_t(bytes.size()));
    index.Offset(1 << 30);
    int64_t last = -1;
    for (int32_t i = 0; i < index.Frames(); ++i) {
        int64_t at = index.Offset(i);
        if (at <= last || at >= int64_t(bytes.size())) __builtin_trap();
        last = at;
        if (index.PrimingStart(i) > i) __builtin_trap();
    }
    return 0;
}
