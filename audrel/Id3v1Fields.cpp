/*
 * Decodes raw tag fields by length, since a full field carries no terminating zero.
 */
#include "Id3v1Fields.h"

std::string Id3v1FieldText(const uint8_t* field, size_t length)
{
    size_t n = 0;
    while (n < length && field[n] != 0)
        ++n;
    while (n > 0 && field[n - 1] == ' ')
        --n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

int32_t Id3v1YearValue(const uint8_t* field)
{
    int32_t year = 0;
    // The index is tested first, so "1999" ends the loop without reading a fifth byte.
    for (size_t i = 0; i < 4 && field[i] >= '0' && field[i] <= '9'; ++i)
        year = year * 10 + (field[i] - '0');
    return year;
}
