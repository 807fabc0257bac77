/*
 * Stores, reads and copies a tag's genre as a number held in one byte, with genre names accepted
 * on reading.
 */
#include "Id3Genre.h"

#include <stdlib.h>
#include <string.h>

#include "PlayerEngine.h"
#include "audrel.h"

void SetGenreNumber(ID3Info* tag, int number)
{
    if (!tag)
        return;
    if (number < 0 || number > 255) {
        tag->SetGenre("");
        return;
    }
    // The record frees its texts with free(): the block comes from malloc.
    char* block = static_cast<char*>(malloc(2));
    if (!block)
        return;
    block[0] = static_cast<char>(number);
    block[1] = '\0';
    free(tag->genre);
    tag->genre = block;
}

int GetGenreNumber(const ID3Info* tag)
{
    if (!tag || !tag->genre)
        return -1;
    const char* text = tag->genre;
    // An empty first byte counts as genre 0, not as no genre. The unsigned cast keeps byte 200
    // from coming back as -56.
    if (text[0] == '\0' || text[1] == '\0')
        return static_cast<unsigned char>(text[0]);
    const char* const* names = PlayerEngine::GetGenreNames();
    for (int i = 0; names && names[i]; ++i) {
        if (_stricmp(names[i], text) == 0)
            return i;
    }
    return -1;
}

void CopyGenre(ID3Info* dst, const ID3Info* src)
{
    if (!dst || !src || !src->genre)
        return;
    // SetGenreNumber writes the block itself, so genre 0 survives the copy.
    if (src->genre[0] == '\0')
        SetGenreNumber(dst, 0);
    else
        dst->SetGenre(src->genre);
}
