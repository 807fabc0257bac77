// Test tooling: `kova_harness mpeg IN OUT.raw` decodes an MPEG audio file to
// 16-bit little-endian interleaved PCM at the stream's own rate and channels.
#include <cstdio>
#include <cstring>
#include <vector>

#include "MpegFile.h"

namespace {

bool ReadAll(const char* path, std::vector<uint8_t>* out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    // One read of the whole file: growing the buffer chunk by chunk cost more
    // than decoding.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(size_t(size));
        ok = std::fread(out->data(), 1, out->size(), f) == out->size();
    }
    std::fclose(f);
    return ok;
}

int Mpeg(const char* in, const char* out) {
    std::vector<uint8_t> bytes;
    if (!ReadAll(in, &bytes)) {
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
    MpegFileResult r = DecodeMpegFile(bytes, options);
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
