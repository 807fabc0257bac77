// Test tooling: `kova_harness mpeg IN OUT.raw` decodes an MPEG audio file to
// 16-bit little-endian interleaved PCM at the stream's own rate and channels.
#include <cstdio>
#include <cstring>
#include <vector>

#include "MpegFile.h"

namespace {

// Random access reads for the decoder's sliding window; the window asks for
// the bytes in order, so the seek is skipped when the file is already there.
class FileReader {
public:
    explicit FileReader(const char* path) : file_(std::fopen(path, "rb")) {}
    ~FileReader() {
        if (file_) std::fclose(file_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

    bool Size(uint64_t* size) {
        if (!Seek(0, SEEK_END)) return false;
        const int64_t length = Tell();
        if (length < 0 || !Seek(0, SEEK_SET)) return false;
        *size = uint64_t(length);
        position_ = 0;
        return true;
    }

    bool ReadAt(uint64_t offset, uint8_t* dst, size_t n) {
        if (offset != position_) {
            if (!Seek(int64_t(offset), SEEK_SET)) return false;
            position_ = offset;
        }
        const size_t got = std::fread(dst, 1, n, file_);
        position_ += got;
        return got == n;
    }

private:
    // Files past 2 GB need the 64-bit calls where long has 32 bits.
    bool Seek(int64_t offset, int whence) {
#ifdef _WIN32
        return _fseeki64(file_, offset, whence) == 0;
#else
        return fseeko(file_, off_t(offset), whence) == 0;
#endif
    }
    int64_t Tell() {
#ifdef _WIN32
        return _ftelli64(file_);
#else
        return int64_t(ftello(file_));
#endif
    }

    FILE* file_;
    uint64_t position_ = 0;
};

int Mpeg(const char* in, const char* out) {
    FileReader reader(in);
    uint64_t size = 0;
    if (!reader.IsOpen() || !reader.Size(&size)) {
        std::fprintf(stderr, "cannot read %s\n", in);
        return 2;
    }
    FILE* f = std::fopen(out, "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 2;
    }
    // A frame's PCM is larger than the default buffer, which would make every
    // frame a system call of its own. (Some C libraries ignore the size unless
    // they are given the buffer too.) It lives until the fclose below.
    std::vector<char> buffer(size_t(1) << 18);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    MpegFileOptions options;
    options.sink = [f](const uint8_t* pcm, size_t n) { return std::fwrite(pcm, 1, n, f) == n; };
    MpegReadAt read = [&reader](uint64_t offset, uint8_t* dst, size_t n) { return reader.ReadAt(offset, dst, n); };
    MpegFileResult r = DecodeMpegSource(read, size, options);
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
