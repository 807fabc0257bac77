// Text that other programs wrote in UTF-8 (play lists, language files), made
// into the ANSI code page in which Kova names files and shows its texts.
#pragma once

#include <string>

// True when the text starts with the UTF-8 byte-order mark, which is then
// taken off.
bool SkipUtf8Mark(std::string* text);

// True when the bytes are well-formed UTF-8 and hold at least one character
// beyond ASCII: a text in an 8-bit code page almost never is, so such a text
// was written as UTF-8.
bool LooksLikeUtf8(const std::string& text);

// The UTF-8 text in the ANSI code page. False when it is no well-formed UTF-8,
// or when a character has no place in the code page: the text then holds the
// code page's stand-in character there ("?"), which names no file.
bool Utf8ToAnsi(const std::string& utf8, std::string* ansi);
