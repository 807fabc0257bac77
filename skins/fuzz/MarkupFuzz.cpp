// libFuzzer target: the markup parser over string and file input. Besides the
// sanitizers, it checks that nothing handed to the owner breaks the limits.
#include "MarkupParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

class CheckingParser : public MarkupParser {
protected:
    int BeginElement(const std::string& name, AttributeSet& attributes) override
    {
        Check(!name.empty() && name.size() <= MaxName);
        for (const auto& attribute : attributes) {
            Check(!attribute.first.empty() && attribute.first.size() <= MaxName);
            Check(attribute.second.size() <= MaxName);
        }
        return name == "stop" ? 1 : 0;
    }
    int EndElement(const std::string& name) override
    {
        Check(!name.empty() && name.size() <= MaxName);
        return 0;
    }
    int PCData(const std::string& text) override
    {
        Check(!text.empty() && text.size() <= MaxTextRun);
        return 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the input: odd reads a file, even a string.
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckingParser parser;
    int result;
    if (data[0] & 1) {
        // An anonymous in-memory file: the run leaves nothing behind, however it ends.
        static const int fd = memfd_create("markup", 0);
        static const std::string path = "/proc/self/fd/" + std::to_string(fd);
        if (fd < 0 || ftruncate(fd, 0) != 0)
            return 0;
        if (!text.empty() && pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
            return 0;
        result = parser.ParseFile(path);
    } else {
        result = parser.ParseString(text);
    }
    Check(result == MarkupParser::ParseOk || result == MarkupParser::ParseFailed);
    std::string line;
    parser.GetErrorLine(line);
    return 0;
}
