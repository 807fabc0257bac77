#include "CodePages.h"

#include <windows.h>

bool WideFromCodePage(const std::string& text, unsigned codePage, std::wstring* wide)
{
    wide->clear();
    if (text.empty())
        return true;
    int length = static_cast<int>(text.size());
    int chars = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (chars <= 0)
        return false;
    wide->resize(static_cast<size_t>(chars));
    if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, &(*wide)[0], chars) != chars) {
        wide->clear();
        return false;
    }
    return true;
}

std::wstring WideFromAnsi(const char* text)
{
    std::wstring wide;
    WideFromCodePage(text ? text : "", CP_ACP, &wide);
    return wide;
}

std::string CodePageFromWide(const std::wstring& text, unsigned codePage, bool* lossless)
{
    if (lossless)
        *lossless = true;
    if (text.empty())
        return std::string();
    int length = static_cast<int>(text.size());
    // UTF-8 holds every character and takes neither flag nor default character.
    bool utf8 = codePage == CP_UTF8;
    DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* used = utf8 ? nullptr : &usedDefault;
    int bytes = ::WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, used);
    if (bytes <= 0) {
        if (lossless)
            *lossless = false;
        return std::string();
    }
    std::string result(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), length, &result[0], bytes, nullptr, used);
    if (lossless && usedDefault)
        *lossless = false;
    return result;
}
