// libFuzzer target: the outside engine's replies, read field by field as the
// client reads them, and command blocks built from the same bytes and read
// back. Every field the client asks for, at every buffer size it uses, stays
// inside its buffer; a command item without the separator in it comes back
// from the block unchanged, at its place, and the count in front is the
// number of items.
#include "CdEngineCommand.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void ReadReply(const std::string& reply)
{
    // Buffers of the client's sizes, a byte past each filled with a guard.
    static const size_t kSizes[] = {0, 1, 2, 8, 32, 260, kCdReplyCopyLimit + 1};
    bool missing = false;
    for (int n = 0; n < 48; ++n) {
        for (size_t size : kSizes) {
            std::vector<char> dst(size + 1, '\x5a');
            int result = ReadReplyField(reply.c_str(), n, size ? dst.data() : nullptr, size);
            Check(dst[size] == '\x5a');
            if (size)
                Check(std::strlen(dst.data()) < size);
            // A field exists only while every field before it does.
            Check(!missing || result == -1);
            if (result == -1)
                missing = true;
        }
        ReadReplyInt(reply.c_str(), n, -7);
    }
    Check(ReadReplyField(reply.c_str(), -1, nullptr, 0) == -1);
    CdEngineCommand block;
    CopyReplyToBlock(reply.c_str(), &block);
    Check(std::strlen(block.text) <= static_cast<size_t>(kCdReplyCopyLimit));
    Check(std::strncmp(block.text, reply.c_str(), std::strlen(block.text)) == 0);
}

void BuildCommand(const std::string& bytes)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= bytes.size() && items.size() < 64) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        items.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    CdEngineCommand block;
    CdCommandBegin(&block);
    size_t added = 0;
    for (const std::string& item : items) {
        if (!CdCommandAddItem(&block, item.c_str()))
            break;
        ++added;
    }
    Check(std::memchr(block.text, '\0', sizeof block.text) != nullptr);
    if (!CdCommandFinish(&block)) {
        Check(block.refused);
        Check(!CdCommandAddItem(&block, ""));
        return;
    }
    Check(ReadReplyInt(block.text, 0, -1) == static_cast<int>(added));
    for (size_t k = 0; k < added; ++k) {
        if (items[k].find(kCdFieldSeparator) != std::string::npos)
            return;  // the separator inside an item splits it: nothing to compare from here
        char field[kCdCommandTextSize];
        Check(ReadReplyField(block.text, static_cast<int>(k + 1), field, sizeof field) == 0);
        Check(items[k] == field);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Replies are C strings: the engine's text ends at its first NUL.
    std::string text(reinterpret_cast<const char*>(data), size);
    ReadReply(text.c_str());
    BuildCommand(text.c_str());
    return 0;
}
