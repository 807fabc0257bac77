// Layer III Huffman decoding of the big-values pairs and the count-1 quadruples.
#pragma once

#include <cstddef>
#include <cstdint>

// Code tables kept: the 15 distinct pair tables and the two count-1 tables.
constexpr int kHuffCodeTables = 17;

void HuffInit();
// Bit-level readers over `data`, which must have 8 readable bytes beyond
// byte end / 8. *pos and end are bit positions; any read past end makes the
// result a failure (the caller drops the granule).

// `count` big-values lines (pairs) of table_select `tableSelect` as signed
// |v|^(4/3) from `pow43`; false on a bit pattern that is no code or an overrun.
bool HuffDecodePairs(const uint8_t* data, size_t* pos, size_t end, int tableSelect, const float* pow43,
                     float* out, int count);
// Count-1 quadruples of table A (0) or B (1) as signed 1.0 values from line
// `from` while data remains and a whole quadruple fits below `limit`; the
// first line not written, or -1 on a bad code or an overrun.
int HuffDecodeQuads(const uint8_t* data, size_t* pos, size_t end, int count1Table, float* out, int from,
                    int limit);
// True when code table `index` (0..16) is a complete prefix code.
bool HuffCodeTableIsComplete(int index);
