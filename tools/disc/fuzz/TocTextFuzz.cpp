// libFuzzer target: TOC string escaping. Whatever a title holds, its escaped
// form must stay one string on one line and read back to the same bytes.
#include "TocWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads a TOC string body back the way the TOC syntax defines its escapes.
std::string Unescape(const std::string& body)
{
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            Check(body[i] != '"' && static_cast<unsigned char>(body[i]) >= 0x20 && body[i] != 0x7F);
            text += body[i];
            continue;
        }
        Check(i + 1 < body.size());
        char next = body[i + 1];
        if (next == '"' || next == '\\') {
            text += next;
            ++i;
            continue;
        }
        Check(i + 3 < body.size());
        int value = 0;
        for (int k = 1; k <= 3; ++k) {
            Check(body[i + k] >= '0' && body[i + k] <= '7');
            value = value * 8 + (body[i + k] - '0');
        }
        text += static_cast<char>(value);
        i += 3;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // titles are C strings
    Check(Unescape(TocEscapeText(text.c_str())) == text);
    return 0;
}
