#include "TempNames.h"

#include <windows.h>

#include <atomic>
#include <stdio.h>
#include <string.h>

namespace {

const char kPrefix[] = "~~rrrp~";
const unsigned kNumbers = 100000;

bool AnythingNamed(const std::string& pattern)
{
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(find);
    return true;
}

bool AnythingNamed(const std::wstring& pattern)
{
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(find);
    return true;
}

// Numbers go round from wherever the clock puts the first: two runs seldom
// try the same ones, and this process never gives one twice, so names asked
// for one after the other (a burn's TOC, folder and image, before any of them
// exists) differ.
unsigned NextNumber()
{
    static std::atomic<unsigned> next(::GetTickCount() ^ (::GetCurrentProcessId() << 7));
    return next++ % kNumbers;
}

}  // namespace

std::string KovaTempFolder()
{
    char folder[MAX_PATH + 1] = "";
    DWORD length = ::GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    std::string result = folder;
    if (result.back() != '\\')
        result += '\\';
    return result;
}

namespace {

// The one loop for both forms of a folder: the name itself ("~~rrrp~N" and
// the extension) is ASCII, so it reads alike in either.
template <class Path>
Path MakeNameIn(Path base, const char* ext)
{
    using Char = typename Path::value_type;
    if (base.empty())
        return Path();
    if (base.back() != Char('\\') && base.back() != Char('/'))
        base += Char('\\');
    const Path dot(1, Char('.'));
    for (unsigned tries = 0; tries < kNumbers; ++tries) {
        char number[32];
        snprintf(number, sizeof number, "%s%u", kPrefix, NextNumber());
        const Path stem = base + Path(number, number + strlen(number));
        const Path name = ext && *ext ? stem + dot + Path(ext, ext + strlen(ext)) : stem;
        if (name.size() >= MAX_PATH)
            return Path();
        // A name is free only when no sibling shares its number: callers
        // make companions of one name ("~~rrrp~7" and "~~rrrp~7.wav").
        if (AnythingNamed(stem) || AnythingNamed(stem + dot + Path(1, Char('*'))))
            continue;
        return name;
    }
    return Path();
}

}  // namespace

std::string KovaMakeTempName(const char* folder, const char* ext)
{
    return MakeNameIn(std::string(folder && *folder ? folder : KovaTempFolder()), ext);
}

std::wstring KovaMakeTempNameW(const std::wstring& folder, const char* ext)
{
    return MakeNameIn(folder, ext);
}

std::string KovaMakeTempFolder()
{
    // The name was free a moment ago; another program may take it before the
    // folder is made, and then the next one is tried.
    for (int tries = 0; tries < 8; ++tries) {
        std::string name = KovaMakeTempName();
        if (name.empty())
            return std::string();
        if (::CreateDirectoryA(name.c_str(), nullptr))
            return name;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return std::string();
    }
    return std::string();
}

bool KovaIsTempName(const char* name)
{
    if (!name || strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return false;
    const char* p = name + sizeof kPrefix - 1;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits || p - digits > 5)
        return false;
    if (*p == '\0')
        return true;
    // One extension, as the callers ask for it: "wav", "WAV", "mp3", "m3u".
    if (*p != '.' || p[1] == '\0')
        return false;
    return strchr(p + 1, '.') == nullptr && strpbrk(p + 1, "\\/") == nullptr;
}

bool KovaIsTempName(const wchar_t* name)
{
    // Such a name is ASCII: anything else is not one.
    std::string narrow;
    for (; name && *name; ++name) {
        if (*name > 0x7f)
            return false;
        narrow += static_cast<char>(*name);
    }
    return KovaIsTempName(narrow.c_str());
}

std::vector<std::string> KovaTempNamesIn(const char* folder)
{
    std::vector<std::string> names;
    if (!folder || !*folder)
        return names;
    std::string pattern = folder;
    if (pattern.back() != '\\' && pattern.back() != '/')
        pattern += '\\';
    pattern += kPrefix;
    pattern += '*';
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        // The search matches short aliases too, and look-alikes: the name
        // itself decides.
        if (KovaIsTempName(found.cFileName))
            names.push_back(found.cFileName);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return names;
}
