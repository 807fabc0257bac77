// How the fields of an ID3v1 block read. One rule for the engine's tag reader
// and for the writer, which keeps the bytes of every field whose reading an
// edit left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The text up to its first zero byte, without the blanks at its end.
std::string Id3v1FieldText(const uint8_t* field, size_t length);

// The year field's leading decimal digits ("19ab" is 19, "abcd" is 0).
int32_t Id3v1YearValue(const uint8_t* field);
