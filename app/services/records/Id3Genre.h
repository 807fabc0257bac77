// The genre of a tag as the application keeps it: a short byte string whose
// first byte is the ID3v1 genre number. Genre 0 ("Blues") is therefore a
// string whose first byte is NUL, which the text setters would take for an
// empty text and drop: these functions keep it.
#pragma once

class ID3Info;

// Stores the number as the tag's genre; a number outside 0..255 stores none.
void SetGenreNumber(ID3Info* tag, int number);
// The tag's genre number: the one-byte form, or a genre name of the table
// (any case, as the engine's tag reader stores it); -1 for no genre or a
// text that names none.
int GetGenreNumber(const ID3Info* tag);
// The genre of src onto dst; a tag without a genre leaves dst's as it was,
// like the other texts of a tag copy.
void CopyGenre(ID3Info* dst, const ID3Info* src);
