/*
 * Turns stored names into UTF-8 and measures names in UTF-16 units. One strict decoder of a single
 * sequence drives both the validity check and the count, which step through the string by the
 * length it returns. Text that is already valid passes unchanged; other bytes are read in the
 * Windows ANSI code page, or one by one as Latin-1 on other platforms or when that conversion
 * fails.
 */
#include "NameEncoding.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The length of the UTF-8 sequence at `at` and the UTF-16 units it makes;
// 0 when it is not well-formed.
size_t SequenceAt(const std::string& text, size_t at, size_t* units)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    *units = 1;
    if (lead < 0x80)
        return 1;
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size())
        return 0;
    // The mask keeps the lead's payload bits: for E2 82 AC it is 0x0F, leaving 2, and the loop
    // builds 0x20AC.
    unsigned long code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Smallest code point each length may carry; E0 80 80 decodes to 0, below 0x800, and is
    // refused as overlong.
    static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    *units = code >= 0x10000 ? 2 : 1;
    return length;
}

}  // namespace

bool IsValidUtf8(const std::string& text)
{
    size_t units = 0;
    for (size_t at = 0; at < text.size();) {
        size_t length = SequenceAt(text, at, &units);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string NameToUtf8(const std::string& stored)
{
    if (IsValidUtf8(stored))
        return stored;
#ifdef _WIN32
    int chars = MultiByteToWideChar(CP_ACP, 0, stored.data(), static_cast<int>(stored.size()), nullptr, 0);
    if (chars > 0) {
        std::wstring wide(static_cast<size_t>(chars), L'\0');
        MultiByteToWideChar(CP_ACP, 0, stored.data(), static_cast<int>(stored.size()), &wide[0], chars);
        int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), chars, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(bytes), '\0');
        if (bytes > 0 && WideCharToMultiByte(CP_UTF8, 0, wide.data(), chars, &utf8[0], bytes, nullptr, nullptr) == bytes)
            return utf8;
    }
#endif
    std::string utf8;
    for (char c : stored) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            utf8 += c;
        } else {
            // Latin-1 bytes equal their code points, so two bytes always suffice: 0xE9 becomes C3
            // A9.
            utf8 += static_cast<char>(0xC0 | u >> 6);
            utf8 += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return utf8;
}

size_t NameUnits(const std::string& name)
{
    size_t total = 0;
    size_t units = 0;
    for (size_t at = 0; at < name.size();) {
        size_t length = SequenceAt(name, at, &units);
        // One malformed sequence drops the units counted so far and makes the result the byte
        // count.
        if (length == 0)
            return name.size();
        at += length;
        total += units;
    }
    return total;
}
