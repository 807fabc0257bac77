/*
 * Decodes UTF-8 one sequence at a time, and checks a whole string by stepping from sequence to
 * sequence until the text ends or one is refused.
 */
#include "Utf8.h"

size_t Utf8SequenceAt(const std::string& text, size_t at, uint32_t* point)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    *point = lead;
    if (lead < 0x80)
        return 1;
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size())
        return 0;
    // Keeps the payload bits of the lead: for E2 82 AC the mask is 0x0F, leaving 2, and the loop
    // makes that 0x82, then 0x20AC.
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    // The smallest code point for each length: E0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    *point = code;
    return length;
}

bool IsValidUtf8(const std::string& text)
{
    uint32_t point = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceAt(text, at, &point);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}
