// Test tooling: `kova_harness mpeg IN OUT.raw` decodes an MPEG audio file to
// 16-bit little-endian interleaved PCM at the stream's own rate and channels.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "MpegFile.h"

namespace {

// The whole file in one read, into memory that is not cleared first (clearing
// and growing a buffer cost more than decoding).
std::unique_ptr<uint8_t[]> ReadAll(const char* path, size_t* size) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    std::unique_ptr<uint8_t[]> data;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        data.reset(new (std::nothrow) uint8_t[size_t(length) + 1]);
        if (data && std::fread(data.get(), 1, size_t(length), f) != size_t(length)) data.reset();
    }
    std::fclose(f);
    *size = data ? size_t(length) : 0;
    return data;
}

int Mpeg(const char* in, const char* out) {
    size_t size = 0;
    std::unique_ptr<uint8_t[]> bytes = ReadAll(in, &size);
    if (!bytes) {
        std::fprintf(stderr, "cannot read %s\n", in);
        return 2;
    }
    FILE* f = std::fopen(out, "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 2;
    }
    MpegFileOptions options;
    options.sink = [f](const uint8_t* pcm, size_t n) { return std::fwrite(pcm, 1, n, f) == n; };
    MpegFileResult r = DecodeMpegFile(bytes.get(), size, options);
    bool closed = std::fclose(f) == 0;
    if (!r.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", in, r.error.c_str());
        std::remove(out);
        return 3;
    }
    if (!closed) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 2;
    }
    std::fprintf(stderr, "%s: %d frames, %d Hz, %d channel(s)\n", in, r.frames, r.info.sampleRate,
                 r.info.channels);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && !std::strcmp(argv[1], "mpeg")) return Mpeg(argv[2], argv[3]);
    std::fprintf(stderr, "usage: kova_harness mpeg IN OUT.raw\n");
    return 1;
}
