// Layer III Huffman decoding of the big-values pairs and the count-1 quadruples.
#pragma once

#include "BitReader.h"

// Code tables kept: the 15 distinct pair tables and the two count-1 tables.
constexpr int kHuffCodeTables = 17;

void HuffInit();
// One pair with its linbits and signs; false on a bit pattern that is no code.
bool HuffDecodePair(MpegBitReader& br, int tableSelect, int* x, int* y);
// One quadruple v, w, x, y of count-1 table A (0) or B (1).
bool HuffDecodeQuad(MpegBitReader& br, int count1Table, int* values);
// True when code table `index` (0..16) is a complete prefix code.
bool HuffCodeTableIsComplete(int index);
