// A font file checked before the system is given it. The system's font code
// follows the file's table directory as it stands: a table count or offset
// past the file's end makes it read outside the file, and under Wine that
// leaves its font lock held, so every later font call of the program waits
// for ever. So the directory, and the few tables every font needs, are
// checked against the file's bytes here, in plain C++ that the fuzzer runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Most tables a font's directory may list; real fonts have a few dozen.
constexpr uint32_t kMaxFontTables = 256;
// Most fonts of one collection file.
constexpr uint32_t kMaxCollectionFonts = 64;

// True for a TrueType or OpenType font (or a collection of them) whose
// directory and required tables lie inside the file; otherwise false with
// what is wrong, as words that follow "File x cannot be used: ".
bool CheckFontFile(const uint8_t* data, size_t size, std::string& problem);
