// The ID3v1 genre table: the published list (0-79), its common extension
// (80-147) and an empty name for the numbers above.
#pragma once

enum { kId3v1GenreCount = 149 };

// Genre names by tag number; the last entry is the empty name.
extern const char* const kId3v1Genres[kId3v1GenreCount];

// The tag number of a genre text: a one-byte text is the number itself, a
// name of the table (any case) or a decimal number gives its number; 255
// (none) for no text or a name the table does not hold.
int Id3v1GenreNumber(const char* text);
