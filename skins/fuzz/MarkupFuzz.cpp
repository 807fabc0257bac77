// libFuzzer target: the markup parser over string and file input. Besides the
// sanitizers, it checks that nothing handed to the owner breaks the limits.
#include "MarkupParser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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
        static const std::string path = "/tmp/kova-fuzz-markup-" + std::to_string(getpid()) + ".txt";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return 0;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        result = parser.ParseFile(path);
    } else {
        result = parser.ParseString(text);
    }
    Check(result == MarkupParser::ParseOk || result == MarkupParser::ParseFailed);
    std::string line;
    parser.GetErrorLine(line);
    return 0;
}
