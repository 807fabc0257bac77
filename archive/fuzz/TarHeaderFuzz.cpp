// libFuzzer target: tar header blocks and member paths of theme archives. The
// input is read as a header block as it comes from an archive, and its bytes
// are also made into a name and a size for a header we write. Besides the
// sanitizers it checks that checking a header leaves it as it was, that a
// header we write passes our own check and reads back the same name and size,
// and that a member path split into safe names and joined again splits the
// same way.
#include "TarFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, what);
    std::abort();
}
// The broken promise is named in the log beside the input that broke it.
#define Check(condition) ((condition) ? (void)0 : Fail(#condition, __LINE__))

void CheckWritten(const std::string& name, uint64_t size, uint64_t mtime)
{
    unsigned char block[kTarBlock];
    const bool made = MakeTarHeader(block, name, size, mtime);
    Check(made == (!name.empty() && name.size() <= kTarNameMax && name.find('\0') == std::string::npos &&
                   size <= kTarSizeMax));
    if (!made)
        return;
    Check(TarHeaderIsValid(block));
    Check(TarHeaderName(block) == name);
    Check(parse_octal(11, reinterpret_cast<const char*>(block + 124)) == int64_t(size));
    Check(!TarBlockIsZero(block));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input as a header block read from an archive.
    unsigned char block[kTarBlock] = {};
    std::memcpy(block, data, size < kTarBlock ? size : kTarBlock);
    unsigned char before[kTarBlock];
    std::memcpy(before, block, kTarBlock);
    const bool valid = TarHeaderIsValid(block);
    Check(std::memcmp(before, block, kTarBlock) == 0);
    const std::string name = TarHeaderName(block);
    Check(name.size() <= 100 && name.find('\0') == std::string::npos);
    const int64_t length = parse_octal(11, reinterpret_cast<const char*>(block + 124));
    Check(length >= -1 && length <= int64_t(kTarSizeMax));
    if (length >= 0) {
        const uint64_t padding = TarPadding(uint64_t(length));
        Check(padding < kTarBlock && (uint64_t(length) + padding) % kTarBlock == 0);
    }
    if (valid && length >= 0 && !name.empty() && name.size() <= kTarNameMax)
        CheckWritten(name, uint64_t(length), 0);

    // The input's bytes as a name and a size of a header we write.
    if (size >= 8) {
        uint64_t value = 0;
        std::memcpy(&value, data, 8);
        CheckWritten(std::string(reinterpret_cast<const char*>(data) + 8, size - 8), value >> (data[0] & 63),
                     value);
    }

    // The input as a member path.
    const std::string path(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    bool folder = false;
    if (SplitMemberPath(path, &parts, &folder)) {
        Check(!parts.empty());
        std::string joined;
        for (const std::string& part : parts) {
            Check(IsSafeEntryName(part));
            joined += (joined.empty() ? "" : "/") + part;
        }
        if (folder)
            joined += "/";
        std::vector<std::string> again;
        bool folderAgain = false;
        Check(SplitMemberPath(joined, &again, &folderAgain));
        Check(again == parts && folderAgain == folder);
    }
    return 0;
}
