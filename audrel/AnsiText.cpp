#include "AnsiText.h"

#include <cstdint>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The code points of well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF); false for anything else.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>* points)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int more;
        uint32_t point;
        if (lead < 0x80) {
            more = 0;
            point = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + more >= text.size() && more > 0)
            return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        if ((more == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
            (more == 3 && (point < 0x10000 || point > 0x10FFFF)))
            return false;
        if (points)
            points->push_back(point);
        i += more + 1;
    }
    return true;
}

}  // namespace

bool SkipUtf8Mark(std::string* text)
{
    if (text->compare(0, 3, "\xEF\xBB\xBF") != 0)
        return false;
    text->erase(0, 3);
    return true;
}

bool LooksLikeUtf8(const std::string& text)
{
    bool beyondAscii = false;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            beyondAscii = true;
            break;
        }
    return beyondAscii && DecodeUtf8(text, nullptr);
}

bool Utf8ToAnsi(const std::string& utf8, std::string* ansi)
{
    std::vector<uint32_t> points;
    if (!DecodeUtf8(utf8, &points))
        return false;
#ifdef _WIN32
    if (utf8.empty()) {
        ansi->clear();
        return true;
    }
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], wideLength);
    // No best fit: "ă" made "a" would name another file than the list means.
    BOOL lost = FALSE;
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0,
                                             nullptr, &lost);
    std::string text(static_cast<size_t>(length), '\0');
    lost = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, &text[0], length, nullptr, &lost);
    *ansi = text;
    return !lost;
#else
    // Built natively for the sanitizer runs only: Latin-1 stands in for the
    // ANSI code page there.
    std::string text;
    bool whole = true;
    for (uint32_t point : points) {
        if (point > 0xFF) {
            whole = false;
            point = '?';
        }
        text += static_cast<char>(point);
    }
    *ansi = text;
    return whole;
#endif
}
