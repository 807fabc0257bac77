// A bitmap file checked whole before the system is given it. The system's
// loader trusts the header: a header that promises more pixels than the file
// holds, a pixel offset far past its end or a compressed stream that runs off
// it makes the loader read outside the file and end the program, where no
// handler of ours can catch it. So every number the loader will use is
// checked against the file's own bytes here, in plain C++ that the fuzzer
// runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct BitmapLayout {
    int32_t width = 0;
    int32_t height = 0;  // rows, also for a top-down file
    bool topDown = false;
    int32_t bitCount = 0;
    uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    // Where the pixels (or the compressed stream) lie in the file.
    uint64_t pixelOffset = 0, pixelBytes = 0;
    // The colour table of a bitmap of up to 8 bits: its place, its entries
    // and their size (3 bytes in the old core header, else 4).
    uint64_t tableOffset = 0;
    uint32_t tableEntries = 0, tableEntryBytes = 4;
    // Red, green and blue of a 16- or 32-bit pixel: the file's bit fields,
    // or the fixed layout of an uncompressed one.
    uint32_t masks[3] = {0, 0, 0};
};

// Bytes of the file's start that hold its header, masks and colour table
// whatever its kind: enough for the check of an uncompressed bitmap.
constexpr size_t kBitmapHeadBytes = 14 + 124 + 12 + 256 * 4;

// Whether the check needs the whole file: a compressed stream is walked.
bool BitmapNeedsWholeFile(const uint8_t* data, size_t size);

// True when the file makes a bitmap whose every pixel lies inside the file;
// otherwise false with what is wrong, as words that follow "File x cannot be
// read: ". data holds the file's first size bytes (at least kBitmapHeadBytes
// of it, or all of it when it is shorter or BitmapNeedsWholeFile), fileSize
// is the whole file's.
bool CheckBitmapFile(const uint8_t* data, size_t size, uint64_t fileSize, BitmapLayout& layout,
                     std::string& problem);

// The checked file's pixels as 24-bit blue, green, red rows: the picture's top
// row at top, each next row rowStep bytes on (negative for a bottom-up
// section). data and size are the file's bytes up to its pixels' end at least
// (pixelOffset + pixelBytes); layout is what CheckBitmapFile gave for them.
// Pixels a compressed stream leaves out take colour table entry 0; an index
// past the table is black.
void DecodeBitmapPixels(const uint8_t* data, size_t size, const BitmapLayout& layout, uint8_t* top,
                        ptrdiff_t rowStep);
