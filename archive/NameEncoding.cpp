/*
 * Converts stored names to UTF-8 and measures names in UTF-16 units; neither function reports an
 * error, each falling back in the end to taking the name byte by byte.
 */
#include "NameEncoding.h"

#ifdef _WIN32
#include <windows.h>
#endif

std::string NameToUtf8(const std::string& stored)
{
    if (IsValidUtf8(stored))
        return stored;
#ifdef _WIN32
    // Explicit lengths keep a terminator out of both counts; a conversion that yields nothing
    // falls through to the loop below.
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
            // The shift binds before the OR: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            utf8 += static_cast<char>(0xC0 | u >> 6);
            utf8 += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return utf8;
}

size_t NameUnits(const std::string& name)
{
    size_t total = 0;
    uint32_t point = 0;
    for (size_t at = 0; at < name.size();) {
        size_t length = Utf8SequenceAt(name, at, &point);
        // One bad sequence discards the running total: "a" and a lone 0xE9 count as 2, the bytes.
        if (length == 0)
            return name.size();
        at += length;
        // Past the basic plane a character takes a surrogate pair.
        total += point >= 0x10000 ? 2 : 1;
    }
    return total;
}
