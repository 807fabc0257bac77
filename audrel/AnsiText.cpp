/*
 * Recognises UTF-8 text and converts it to 8-bit text, through UTF-16 on Windows and code point by
 * code point elsewhere. The conversion decodes the whole input first, so malformed bytes are
 * refused before the output is touched. It does not take off a byte-order mark, so SkipUtf8Mark
 * has to run before it.
 */
#include "AnsiText.h"

#include "Utf8.h"

#include <cstdint>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The code points of well-formed UTF-8; false for anything else.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>* points)
{
    uint32_t point = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceAt(text, at, &point);
        if (length == 0)
            return false;
        points->push_back(point);
        at += length;
    }
    return true;
}

}  // namespace

bool SkipUtf8Mark(std::string* text)
{
    // A text shorter than three bytes, even an empty one, simply compares unequal.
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
    return beyondAscii && IsValidUtf8(text);
}

bool Utf8ToAnsi(const std::string& utf8, std::string* ansi)
{
    std::vector<uint32_t> points;
    if (!DecodeUtf8(utf8, &points))
        return false;
#ifdef _WIN32
    // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
    if (utf8.empty()) {
        ansi->clear();
        return true;
    }
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], wideLength);
    // No best fit: "ă" made "a" would name another file than the list means.
    BOOL lost = FALSE;
    // This first call only measures; the second fills a buffer of exactly that length.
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
        // U+00E9 is stored as the byte 0xE9, while U+0103 becomes "?" and makes the result false,
        // though the text is still handed over.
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
