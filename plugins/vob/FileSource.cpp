/*
 * Reads a file as a stream of bytes through a buffer, decoding on the fly a file whose bytes are
 * written as hexadecimal digits. Open picks the mode once from the start of the file; Read drains
 * the buffer and refills it when empty, while Skip and Seek move the position. base_ is the stream
 * position of the buffer's first byte in decoded bytes, whereas rawPos_ counts characters of the
 * hexadecimal text.
 */
#include "FileSource.h"

#include <algorithm>

namespace kova::vob {

namespace {

constexpr size_t kBufferBytes = 65536;
constexpr size_t kHexProbeBytes = 4096;

int Seek64(std::FILE* f, uint64_t pos) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<__int64>(pos), SEEK_SET);
#else
    return fseeko(f, static_cast<off_t>(pos), SEEK_SET);
#endif
}

uint64_t FileSize(std::FILE* f) {
#ifdef _WIN32
    if (_fseeki64(f, 0, SEEK_END) != 0) return 0;
    const __int64 size = _ftelli64(f);
#else
    if (fseeko(f, 0, SEEK_END) != 0) return 0;
    const off_t size = ftello(f);
#endif
    Seek64(f, 0);
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

// Lower-case digits are not accepted, so a file with them in its probed part is read as raw bytes.
int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool LooksLikeHexText(std::FILE* file) {
    uint8_t probe[kHexProbeBytes];
    const size_t n = std::fread(probe, 1, sizeof probe, file);
    Seek64(file, 0);
    if (n == 0) return false;
    return std::all_of(probe, probe + n, [](uint8_t c) {
        return HexValue(c) >= 0 || c == '\r' || c == '\n' || c == 0x1A;
    });
}

FileSource::~FileSource() { Close(); }

bool FileSource::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    size_ = FileSize(file_);
    hex_ = LooksLikeHexText(file_);
    // Line ends are counted as digits here, so this is an upper bound: 100 characters with 4 line
    // ends give 50, but decode to 48 bytes.
    if (hex_) size_ /= 2;
    buffer_.resize(kBufferBytes);
    at_ = end_ = 0;
    base_ = rawPos_ = 0;
    return true;
}

void FileSource::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
    at_ = end_ = 0;
    base_ = 0;
}

bool FileSource::Refill() {
    if (!file_) return false;
    // Must come before end_ is cleared: the old buffer's length carries base_ on to the first byte
    // of the next one.
    base_ += end_;
    at_ = end_ = 0;
    if (hex_) return RefillHex();
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    return end_ > 0;
}

bool FileSource::RefillHex() {
    raw_.resize(buffer_.size() * 2);
    // Kept outside the read loop, so a pair split between two reads is still joined; an odd digit
    // at the end of the file is dropped.
    int high = -1;
    while (end_ < buffer_.size()) {
        const size_t n = std::fread(raw_.data(), 1, raw_.size(), file_);
        if (n == 0) break;
        rawPos_ += n;
        for (size_t i = 0; i < n; ++i) {
            const int v = HexValue(raw_[i]);
            if (v < 0) continue;
            if (high < 0) {
                high = v;
            } else {
                buffer_[end_++] = static_cast<uint8_t>(high << 4 | v);
                high = -1;
                if (end_ == buffer_.size()) {
                    // Give the unused text back to the file for the next refill.
                    const uint64_t back = rawPos_ - (n - i - 1);
                    Seek64(file_, back);
                    rawPos_ = back;
                    return true;
                }
            }
        }
    }
    return end_ > 0;
}

size_t FileSource::Read(uint8_t* dst, size_t n) {
    size_t got = 0;
    while (got < n) {
        if (at_ == end_ && !Refill()) break;
        const size_t take = std::min(n - got, end_ - at_);
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(at_),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(at_ + take), dst + got);
        at_ += take;
        got += take;
    }
    return got;
}

bool FileSource::Skip(uint64_t n) {
    const uint64_t inBuffer = end_ - at_;
    if (n <= inBuffer) {
        at_ += static_cast<size_t>(n);
        return true;
    }
    const uint64_t target = Tell() + n;
    if (target > size_) {
        // The position stops at the end, and false tells the caller that the skip fell short.
        Seek(size_);
        return false;
    }
    return Seek(target);
}

bool FileSource::Seek(uint64_t pos) {
    if (!file_) return false;
    pos = std::min(pos, size_);
    // Hexadecimal text: two digits per byte, line ends ignored, so the position
    // is close rather than exact; the readers resynchronise anyway.
    const uint64_t filePos = hex_ ? pos * 2 : pos;
    if (Seek64(file_, filePos) != 0) return false;
    rawPos_ = filePos;
    base_ = pos;
    // The buffer is dropped even when pos lies inside it. end_ has to be zero because the next
    // Refill adds it to base_.
    at_ = end_ = 0;
    return true;
}

}  // namespace kova::vob
