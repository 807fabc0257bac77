// Buffered, seekable reading of an input file, with 64-bit positions (a DVD VOB is
// up to 1 GB, a program stream may be larger), and the hexadecimal-text form of an
// input that the demultiplexer also accepts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kova::vob {

class FileSource {
public:
    FileSource() = default;
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Reads up to n bytes; fewer only at the end of the file.
    size_t Read(uint8_t* dst, size_t n);
    // -1 at the end of the file.
    int ReadByte() {
        if (at_ == end_ && !Refill()) return -1;
        return buffer_[at_++];
    }
    // Skips n bytes; false when the file ends first.
    bool Skip(uint64_t n);
    bool Seek(uint64_t pos);
    uint64_t Tell() const { return base_ + at_; }
    uint64_t Size() const { return size_; }

private:
    bool Refill();
    // In hexadecimal-text mode a byte is two digits of the file, anything else skipped.
    bool RefillHex();

    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
    bool hex_ = false;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> raw_;  // hexadecimal text before decoding
    size_t at_ = 0, end_ = 0;
    uint64_t base_ = 0;         // logical position of buffer_[0]
    uint64_t rawPos_ = 0;       // file position behind the text read so far
};

// True when the first bytes of the file are only hexadecimal digits, CR, LF and
// 0x1A: such a file carries its bytes as text. Only the start is read.
bool LooksLikeHexText(std::FILE* file);

}  // namespace kova::vob
