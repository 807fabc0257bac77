#include "CodePages.h"

#include <windows.h>

#include <utility>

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

bool AnsiFormOfWide(const std::wstring& wide, std::string* ansi)
{
    ansi->clear();
    // No best fit either (the one conversion refuses it): "\u0101" made "a"
    // would name another file as surely as "?".
    bool lossless = false;
    std::string narrow = CodePageFromWide(wide, CP_ACP, &lossless);
    // What the code page composes or folds on the way back is no round trip.
    std::wstring back;
    if (!lossless || !WideFromCodePage(narrow, CP_ACP, &back) || back != wide)
        return false;
    *ansi = std::move(narrow);
    return true;
}

bool ReachableAnsiForm(const std::wstring& wide, std::string* ansi)
{
    if (AnsiFormOfWide(wide, ansi))
        return true;
    // The short form names the same file and no other: it holds no wildcard.
    WCHAR shortPath[2 * MAX_PATH] = L"";
    const DWORD length = ::GetShortPathNameW(wide.c_str(), shortPath, ARRAYSIZE(shortPath));
    return length != 0 && length < ARRAYSIZE(shortPath) && AnsiFormOfWide(shortPath, ansi);
}

std::wstring ShownNameOf(const char* ansiPath)
{
    const std::wstring wide = WideFromAnsi(ansiPath);
    // Only a short form has a "~" in it; the look-up costs a walk of the path,
    // which a list's rows would pay at every paint.
    if (wide.find(L'~') == std::wstring::npos)
        return wide;
    WCHAR longPath[2 * MAX_PATH] = L"";
    const DWORD length = ::GetLongPathNameW(wide.c_str(), longPath, ARRAYSIZE(longPath));
    return length != 0 && length < ARRAYSIZE(longPath) ? std::wstring(longPath, length) : wide;
}
