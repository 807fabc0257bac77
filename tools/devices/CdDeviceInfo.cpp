/*
 * Releases a record's heap-owned track titles and copies text into fixed arrays, cutting it to
 * fit.
 */
#include "CdDeviceInfo.h"

#include <cstdlib>
#include <cstring>

void CdDeviceInfo::FreeCddbStrings()
{
    for (char*& title : trackTitles) {
        std::free(title);
        title = nullptr;
    }
}

void CopyBounded(char* dst, size_t size, const char* src)
{
    if (!size)
        return;
    size_t length = src ? std::strlen(src) : 0;
    // With size 4, "abcdef" becomes "abc".
    if (length > size - 1)
        length = size - 1;
    if (length)
        std::memcpy(dst, src, length);
    dst[length] = '\0';
}
