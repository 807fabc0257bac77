// A text field of a plain record that owns its copy on the C heap (the media
// records, the job records): header-only and plain C++, so the conversion
// library, the application and the native sanitizer builds share one rule,
// and each module frees what its own code allocated.
#pragma once

#include <stdlib.h>
#include <string.h>

// null changes nothing (0); "" leaves the field empty (0); else the field
// becomes a heap copy and the result is its length + 1. A copy that cannot
// be made leaves the field empty (0).
inline int ReplaceHeapText(char** field, const char* text)
{
    if (!text)
        return 0;
    free(*field);
    *field = nullptr;
    size_t length = strlen(text);
    if (length == 0)
        return 0;
    char* copy = static_cast<char*>(malloc(length + 1));
    if (!copy)
        return 0;
    memcpy(copy, text, length + 1);
    *field = copy;
    return static_cast<int>(length + 1);
}
