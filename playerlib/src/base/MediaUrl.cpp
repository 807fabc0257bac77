// Engine base: media URLs.
#include "MediaUrl.h"

#include <cstdlib>

#include <cctype>
#include <cstring>
#include <strings.h>

#ifdef _WIN32
#include <direct.h>
#endif

#include "EngineResult.h"

namespace {

const char kFilePrefix[] = "file://";
const size_t kFilePrefixLength = sizeof kFilePrefix - 1;

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool IsFileUrl(const char* text)
{
    return text && strncasecmp(text, kFilePrefix, kFilePrefixLength) == 0;
}

int UrlFromPathOnDrive(const char* path, int drive, char* buffer, uint32_t* length)
{
    if (!path || !buffer || !length)
        return kResultBadArgument;
    // Two leading backslashes begin a network path, which has no drive to add.
    bool driveRelative = path[0] == '\\' && path[1] != '\\';
    bool addDrive = driveRelative && drive >= 1 && drive <= 26;
    size_t pathLength = std::strlen(path);
    size_t needed = pathLength + kFilePrefixLength + 1 + (addDrive ? 2 : 0);
    if (needed > UINT32_MAX)
        return kResultBadArgument;
    // The caller's size has to be read before the needed size overwrites it.
    uint32_t given = *length;
    *length = static_cast<uint32_t>(needed);
    if (given < needed)
        return kResultNoRoom;

    char* out = buffer;
    std::memcpy(out, kFilePrefix, kFilePrefixLength);
    out += kFilePrefixLength;
    if (addDrive) {
        *out++ = static_cast<char>('A' + drive - 1);
        *out++ = '|';
    }
    std::memcpy(out, path, pathLength + 1);
    if (pathLength > 1 && path[1] == ':')
        out[1] = '|';
    for (char* p = buffer; *p; ++p)
        if (*p == '\\')
            *p = '/';
    return kResultOk;
}

int UrlFromPath(const char* path, char* buffer, uint32_t* length)
{
#ifdef _WIN32
    int drive = _getdrive();
#else
    int drive = 0;
#endif
    return UrlFromPathOnDrive(path, drive, buffer, length);
}

int PathFromUrl(const char* url, char* buffer, uint32_t* length)
{
    if (!url || !buffer || !length || !IsFileUrl(url))
        return kResultBadArgument;
    const char* rest = url + kFilePrefixLength;
    // "file:///C:/x" and "file:///C|/x": the slash before the drive belongs to the
    // URL, not to the path.
    if (rest[0] == '/' && IsDriveLetter(rest[1]) && (rest[2] == ':' || rest[2] == '|') &&
        (rest[3] == '/' || rest[3] == '\\' || rest[3] == '\0'))
        ++rest;
    size_t restLength = std::strlen(rest);
    size_t needed = restLength + 1;
    if (needed > UINT32_MAX)
        return kResultBadArgument;
    uint32_t given = *length;
    *length = static_cast<uint32_t>(needed);
    if (given < needed)
        return kResultNoRoom;

    std::memcpy(buffer, rest, needed);
    // Only a bar in second place stands for the drive colon; one further along is kept as it is.
    if (restLength > 1 && buffer[1] == '|')
        buffer[1] = ':';
    for (char* p = buffer; *p; ++p)
        if (*p == '/')
            *p = '\\';
    return kResultOk;
}

void StringToUpper(char* text)
{
    if (!text)
        return;
    // toupper takes the byte as unsigned: a plain char above 127 is negative.
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
        *p = static_cast<unsigned char>(std::toupper(*p));
}

char* MediaPathCopy(const char* url)
{
    if (!url)
        return nullptr;
    size_t size = std::strlen(url) + 1;
    char* text = static_cast<char*>(std::malloc(size));
    if (!text)
        return nullptr;
    if (std::strncmp(url, "file://", 7) == 0) {
        // The path is at least 7 bytes shorter than its URL, so a buffer of the URL's size holds
        // either form.
        uint32_t length = static_cast<uint32_t>(size);
        if (PathFromUrl(url, text, &length) == 0)
            return text;
    }
    std::memcpy(text, url, size);
    return text;
}
