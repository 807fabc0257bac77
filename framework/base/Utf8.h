// The one reading of UTF-8: what is well-formed (no overlong forms, no
// surrogates, nothing past U+10FFFF) and the characters it holds. Plain C++,
// for the archive names, the play lists and language files, and the native
// sanitizer runs; the conversions between code pages are in CodePages.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The length of the well-formed UTF-8 sequence at `at` (1 to 4) and its code
// point; 0 when the bytes there are no well-formed sequence.
size_t Utf8SequenceAt(const std::string& text, size_t at, uint32_t* point);

// True when the bytes are well-formed UTF-8. Plain ASCII is.
bool IsValidUtf8(const std::string& text);
