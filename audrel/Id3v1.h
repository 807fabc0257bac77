// The ID3v1 tag writer: 128 bytes at the end of an MP3 file.
#pragma once

#include "audrel.h"

struct ID3TAGDATA {
    int valid;
    char title[31];
    char artist[31];
    char album[31];
    char year[5];
    char comment[31];
    unsigned char block[128];
    unsigned char genre;  // 255 for none
    unsigned char track;  // 0 for none
};

// Builds the tag from the record and writes it; 0, or -1 for a null record or a
// failed write.
AUDREL_API int MP3SetID3v1Info(const char* path, const ID3Info* info);
// Pads a text shorter than width with blanks up to width and ends it there.
AUDREL_API void MP3id3v1_set(char* field, int width);
AUDREL_API void MP3id3v1_make(ID3TAGDATA* tag);
// Overwrites a tag that is there ("TAG" exactly), else appends; 0 or -1.
AUDREL_API int MP3id3v1_write(const char* path, const ID3TAGDATA* tag);
