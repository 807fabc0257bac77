/*
 * Gives each row its own heap copies of its four texts, freed with the row, so the strings passed
 * in, none of them null, need not outlive it.
 */
#include "FileTypeInfo.h"

#include <string.h>

namespace {

char* Copy(const char* text)
{
    size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

FileTypeInfo::FileTypeInfo(const char* e, const char* p, const char* m, const char* d, int i, int k)
    : ext(Copy(e)), progId(Copy(p)), mime(Copy(m)), description(Copy(d)), icon(i), kind(k)
{
}

FileTypeInfo::~FileTypeInfo()
{
    delete[] ext;
    delete[] progId;
    delete[] mime;
    delete[] description;
}
