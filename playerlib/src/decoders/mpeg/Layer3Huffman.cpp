// Layer III Huffman code tables (ISO/IEC 11172-3 Table B.7) and their decoder.
#include "Layer3Huffman.h"

#include <cstring>
#include <vector>

namespace {

// Table B.7, each table's codes (hcod) and lengths (hlen), row x, column y.
const uint16_t kCode1[] = {1, 1, 1, 0};
// A code is the low hlen bits of its value, so leading zeros exist only through the length. Here
// index 1 (x 0, y 1) has code 1 in 3 bits, which is 001, while index 2 (x 1, y 0) has code 1 in 2
// bits, which is 01. The two arrays of a table must therefore stay in step, entry by entry.
const uint8_t kLen1[] = {1, 3, 2, 3};
const uint16_t kCode2[] = {1, 2, 1, 3, 1, 1, 3, 2, 0};
const uint8_t kLen2[] = {1, 3, 6, 3, 3, 5, 5, 5, 6};
const uint16_t kCode3[] = {3, 2, 1, 1, 1, 1, 3, 2, 0};
const uint8_t kLen3[] = {2, 2, 6, 3, 2, 5, 5, 5, 6};
// Numbers follow the standard's table_select values, so 4 and 14 are absent here and kChoices maps
// them to -1.
const uint16_t kCode5[] = {1, 2, 6, 5, 3, 1, 4, 4, 7, 5, 7, 1, 6, 1, 1, 0};
const uint8_t kLen5[] = {1, 3, 6, 7, 3, 3, 6, 7, 6, 6, 7, 8, 7, 6, 7, 8};
const uint16_t kCode6[] = {7, 3, 5, 1, 6, 2, 3, 2, 5, 4, 4, 1, 3, 3, 2, 0};
const uint8_t kLen6[] = {3, 3, 5, 7, 3, 2, 4, 5, 4, 4, 5, 6, 6, 5, 6, 7};
const uint16_t kCode7[] = {1,  2,  10, 19, 16, 10, 3, 3, 7, 10, 5, 3, 11, 4, 13, 17, 8, 4,
                           12, 11, 18, 15, 11, 2,  7, 6, 9, 14, 3, 1, 6,  4, 5,  3,  2, 0};
const uint8_t kLen7[] = {1, 3, 6, 8, 8, 9, 3, 4, 6, 7, 7, 8, 6, 5, 7, 8,  8,  9,
                         7, 7, 8, 9, 9, 9, 7, 7, 8, 9, 9, 10, 8, 8, 9, 10, 10, 10};
const uint16_t kCode8[] = {3,  4,  6,  18, 12, 5, 5,  1, 2, 16, 9, 3, 7,  3, 5, 14, 7, 3,
                           19, 17, 15, 13, 10, 4, 13, 5, 8, 11, 5, 1, 12, 4, 4, 1,  1, 0};
const uint8_t kLen8[] = {2, 3, 6, 8, 8, 9,  3, 2, 4, 8, 8,  8,  6, 4, 6, 8, 8,  9,
                         8, 8, 8, 9, 9, 10, 8, 7, 8, 9, 10, 10, 9, 8, 9, 9, 11, 11};
const uint16_t kCode9[] = {7,  5, 9, 14, 15, 7, 6,  4, 5, 5, 6, 7, 7,  6, 8, 8, 8, 5,
                           15, 6, 9, 10, 5,  1, 11, 7, 9, 6, 4, 1, 14, 4, 6, 2, 6, 0};
const uint8_t kLen9[] = {3, 3, 5, 6, 8, 9, 3, 3, 4, 5, 6, 8, 4, 4, 5, 6, 7, 8,
                         6, 5, 6, 7, 7, 8, 7, 6, 7, 7, 8, 9, 8, 7, 8, 8, 9, 9};
const uint16_t kCode10[] = {1,  2,  10, 23, 35, 30, 12, 17, 3,  3,  8,  12, 18, 21, 12, 7,
                            11, 9,  15, 21, 32, 40, 19, 6,  14, 13, 22, 34, 46, 23, 18, 7,
                            20, 19, 33, 47, 27, 22, 9,  3,  31, 22, 41, 26, 21, 20, 5,  3,
                            14, 13, 10, 11, 16, 6,  5,  1,  9,  8,  7,  8,  4,  4,  2,  0};
const uint8_t kLen10[] = {1, 3, 6,  8,  9,  9,  9,  10, 3, 4, 6,  7,  8,  9,  8,  8,
                          6, 6, 7,  8,  9,  10, 9,  9,  7, 7, 8,  9,  10, 10, 9,  10,
                          8, 8, 9,  10, 10, 10, 10, 10, 9, 9, 10, 10, 11, 11, 10, 11,
                          8, 8, 9,  10, 10, 10, 11, 11, 9, 8, 9,  10, 10, 11, 11, 11};
const uint16_t kCode11[] = {3,  4,  10, 24, 34, 33, 21, 15, 5,  3,  4,  10, 32, 17, 11, 10,
                            11, 7,  13, 18, 30, 31, 20, 5,  25, 11, 19, 59, 27, 18, 12, 5,
                            35, 33, 31, 58, 30, 16, 7,  5,  28, 26, 32, 19, 17, 15, 8,  14,
                            14, 12, 9,  13, 14, 9,  4,  1,  11, 4,  6,  6,  6,  3,  2,  0};
const uint8_t kLen11[] = {2, 3, 5, 7, 8, 9,  8,  9,  3, 3, 4, 6,  8,  8,  7,  8,
                          5, 5, 6, 7, 8, 9,  8,  8,  7, 6, 7, 9,  8,  10, 8,  9,
                          8, 8, 8, 9, 9, 10, 9,  10, 8, 8, 9, 10, 10, 11, 10, 11,
                          8, 7, 7, 8, 9, 10, 10, 10, 8, 7, 8, 9,  10, 10, 10, 10};
const uint16_t kCode12[] = {9,  6,  16, 33, 41, 39, 38, 26, 7,  5,  6,  9,  23, 16, 26, 11,
                            17, 7,  11, 14, 21, 30, 10, 7,  17, 10, 15, 12, 18, 28, 14, 5,
                            32, 13, 22, 19, 18, 16, 9,  5,  40, 17, 31, 29, 17, 13, 4,  2,
                            27, 12, 11, 15, 10, 7,  4,  1,  27, 12, 8,  12, 6,  3,  1,  0};
const uint8_t kLen12[] = {4, 3, 5, 7, 8, 9, 9, 9, 3, 3, 4, 5, 7, 7, 8, 8,
                          5, 4, 5, 6, 7, 8, 7, 8, 6, 5, 6, 6, 7, 8, 8, 8,
                          7, 6, 7, 7, 8, 8, 8, 9, 8, 7, 8, 8, 8, 9, 8, 9,
                          8, 7, 7, 8, 8, 9, 9, 10, 9, 8, 8, 9, 9, 9, 9, 10};
const uint16_t kCode13[] = {
    1,  5,  14, 21, 34, 51, 46, 71,  42, 52, 68, 52, 67, 44, 43, 19,
    3,  4,  12, 19, 31, 26, 44, 33,  31, 24, 32, 24, 31, 35, 22, 14,
    15, 13, 23, 36, 59, 49, 77, 65,  29, 40, 30, 40, 27, 33, 42, 16,
    22, 20, 37, 61, 56, 79, 73, 64,  43, 76, 56, 37, 26, 31, 25, 14,
    35, 16, 60, 57, 97, 75, 114, 91, 54, 73, 55, 41, 48, 53, 23, 24,
    58, 27, 50, 96, 76, 70, 93, 84,  77, 58, 79, 29, 74, 49, 41, 17,
    47, 45, 78, 74, 115, 94, 90, 79, 69, 83, 71, 50, 59, 38, 36, 15,
    72, 34, 56, 95, 92, 85, 91, 90,  86, 73, 77, 65, 51, 44, 43, 42,
    43, 20, 30, 44, 55, 78, 72, 87,  78, 61, 46, 54, 37, 30, 20, 16,
    53, 25, 41, 37, 44, 59, 54, 81,  66, 76, 57, 54, 37, 18, 39, 11,
    35, 33, 31, 57, 42, 82, 72, 80,  47, 58, 55, 21, 22, 26, 38, 22,
    53, 25, 23, 38, 70, 60, 51, 36,  55, 26, 34, 23, 27, 14, 9,  7,
    34, 32, 28, 39, 49, 75, 30, 52,  48, 40, 52, 28, 18, 17, 9,  5,
    45, 21, 34, 64, 56, 50, 49, 45,  31, 19, 12, 15, 10, 7,  6,  3,
    48, 23, 20, 39, 36, 35, 53, 21,  16, 23, 13, 10, 6,  1,  4,  2,
    16, 15, 17, 27, 25, 20, 29, 11,  17, 12, 16, 8,  1,  1,  0,  1};
// The longest codes of all the tables are here: 19 bits for x 15 with y 12 or 14. They set the
// limit that HuffCodeTableIsComplete checks against and take three look-ups in DecodeSymbol.
const uint8_t kLen13[] = {
    1,  4,  6,  7,  8,  9,  9,  10, 9,  10, 11, 11, 12, 12, 13, 13,
    3,  4,  6,  7,  8,  8,  9,  9,  9,  9,  10, 10, 11, 12, 12, 12,
    6,  6,  7,  8,  9,  9,  10, 10, 9,  10, 10, 11, 11, 12, 13, 13,
    7,  7,  8,  9,  9,  10, 10, 10, 10, 11, 11, 11, 11, 12, 13, 13,
    8,  7,  9,  9,  10, 10, 11, 11, 10, 11, 11, 12, 12, 13, 13, 14,
    9,  8,  9,  10, 10, 10, 11, 11, 11, 11, 12, 11, 13, 13, 14, 14,
    9,  9,  10, 10, 11, 11, 11, 11, 11, 12, 12, 12, 13, 13, 14, 14,
    10, 9,  10, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 14, 16, 16,
    9,  8,  9,  10, 10, 11, 11, 12, 12, 12, 12, 13, 13, 14, 15, 15,
    10, 9,  10, 10, 11, 11, 11, 13, 12, 13, 13, 14, 14, 14, 16, 15,
    10, 10, 10, 11, 11, 12, 12, 13, 12, 13, 14, 13, 14, 15, 16, 17,
    11, 10, 10, 11, 12, 12, 12, 12, 13, 13, 13, 14, 15, 15, 15, 16,
    11, 11, 11, 12, 12, 13, 12, 13, 14, 14, 15, 15, 15, 16, 16, 16,
    12, 11, 12, 13, 13, 13, 14, 14, 14, 14, 14, 15, 16, 15, 16, 16,
    13, 12, 12, 13, 13, 13, 15, 14, 14, 17, 15, 15, 15, 17, 16, 16,
    12, 12, 13, 14, 14, 14, 15, 14, 15, 15, 16, 16, 19, 18, 19, 16};
const uint16_t kCode15[] = {
    7,   12, 18, 53, 47, 76, 124, 108, 89, 123, 108, 119, 107, 81, 122, 63,
    13,  5,  16, 27, 46, 36, 61,  51,  42, 70,  52,  83,  65,  41, 59,  36,
    19,  17, 15, 24, 41, 34, 59,  48,  40, 64,  50,  78,  62,  80, 56,  33,
    29,  28, 25, 43, 39, 63, 55,  93,  76, 59,  93,  72,  54,  75, 50,  29,
    52,  22, 42, 40, 67, 57, 95,  79,  72, 57,  89,  69,  49,  66, 46,  27,
    77,  37, 35, 66, 58, 52, 91,  74,  62, 48,  79,  63,  90,  62, 40,  38,
    125, 32, 60, 56, 50, 92, 78,  65,  55, 87,  71,  51,  73,  51, 70,  30,
    109, 53, 49, 94, 88, 75, 66,  122, 91, 73,  56,  42,  64,  44, 21,  25,
    90,  43, 41, 77, 73, 63, 56,  92,  77, 66,  47,  67,  48,  53, 36,  20,
    71,  34, 67, 60, 58, 49, 88,  76,  67, 106, 71,  54,  38,  39, 23,  15,
    109, 53, 51, 47, 90, 82, 58,  57,  48, 72,  57,  41,  23,  27, 62,  9,
    86,  42, 40, 37, 70, 64, 52,  43,  70, 55,  42,  25,  29,  18, 11,  11,
    118, 68, 30, 55, 50, 46, 74,  65,  49, 39,  24,  16,  22,  13, 14,  7,
    91,  44, 39, 38, 34, 63, 52,  45,  31, 52,  28,  19,  14,  8,  9,   3,
    123, 60, 58, 53, 47, 43, 32,  22,  37, 24,  17,  12,  15,  10, 2,   1,
    71,  37, 34, 30, 28, 20, 17,  26,  21, 16,  10,  6,   8,   6,  2,   0};
const uint8_t kLen15[] = {
    3,  4,  5,  7,  7,  8,  9,  9,  9,  10, 10, 11, 11, 11, 12, 13,
    4,  3,  5,  6,  7,  7,  8,  8,  8,  9,  9,  10, 10, 10, 11, 11,
    5,  5,  5,  6,  7,  7,  8,  8,  8,  9,  9,  10, 10, 11, 11, 11,
    6,  6,  6,  7,  7,  8,  8,  9,  9,  9,  10, 10, 10, 11, 11, 11,
    7,  6,  7,  7,  8,  8,  9,  9,  9,  9,  10, 10, 10, 11, 11, 11,
    8,  7,  7,  8,  8,  8,  9,  9,  9,  9,  10, 10, 11, 11, 11, 12,
    9,  7,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 11, 11, 12, 12,
    9,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 11, 12,
    9,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 11, 11, 12, 12, 12,
    9,  8,  9,  9,  9,  9,  10, 10, 10, 11, 11, 11, 11, 12, 12, 12,
    10, 9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 11, 11, 12, 13, 12,
    10, 9,  9,  9,  10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 13,
    11, 10, 9,  10, 10, 10, 11, 11, 11, 11, 11, 11, 12, 12, 13, 13,
    11, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 12, 13, 13,
    12, 11, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 12, 13,
    12, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12, 13, 13, 13, 13};
// One set of codes serves table_select 16 to 23, which differ only in their linbits. A 15 in the
// last row or column is then an escape, not a final value.
const uint16_t kCode16[] = {
    1,   5,   14,  44,  74,  63,  110, 93,  172,  149,  138, 242, 225, 195,  376, 17,
    3,   4,   12,  20,  35,  62,  53,  47,  83,   75,   68,  119, 201, 107,  207, 9,
    15,  13,  23,  38,  67,  58,  103, 90,  161,  72,   127, 117, 110, 209,  206, 16,
    45,  21,  39,  69,  64,  114, 99,  87,  158,  140,  252, 212, 199, 387,  365, 26,
    75,  36,  68,  65,  115, 101, 179, 164, 155,  264,  246, 226, 395, 382,  362, 9,
    66,  30,  59,  56,  102, 185, 173, 265, 142,  253,  232, 400, 388, 378,  445, 16,
    111, 54,  52,  100, 184, 178, 160, 133, 257,  244,  228, 217, 385, 366,  715, 10,
    98,  48,  91,  88,  165, 157, 148, 261, 248,  407,  397, 372, 380, 889,  884, 8,
    85,  84,  81,  159, 156, 143, 260, 249, 427,  401,  392, 383, 727, 713,  708, 7,
    154, 76,  73,  141, 131, 256, 245, 426, 406,  394,  384, 735, 359, 710,  352, 11,
    139, 129, 67,  125, 247, 233, 229, 219, 393,  743,  737, 720, 885, 882,  439, 4,
    243, 120, 118, 115, 227, 223, 396, 746, 742,  736,  721, 712, 706, 223,  436, 6,
    202, 224, 222, 218, 216, 389, 386, 381, 364,  888,  443, 707, 440, 437,  1728, 4,
    747, 211, 210, 208, 370, 379, 734, 723, 714,  1735, 883, 877, 876, 3459, 865, 2,
    377, 369, 102, 187, 726, 722, 358, 711, 709,  866,  1734, 871, 3458, 870, 434, 0,
    12,  10,  7,   11,  10,  17,  11,  9,   13,   12,   10,  7,   5,   3,    1,   3};
const uint8_t kLen16[] = {
    1,  4,  6,  8,  9,  9,  10, 10, 11, 11, 11, 12, 12, 12, 13, 9,
    3,  4,  6,  7,  8,  9,  9,  9,  10, 10, 10, 11, 12, 11, 12, 8,
    6,  6,  7,  8,  9,  9,  10, 10, 11, 10, 11, 11, 11, 12, 12, 9,
    8,  7,  8,  9,  9,  10, 10, 10, 11, 11, 12, 12, 12, 13, 13, 10,
    9,  8,  9,  9,  10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 9,
    9,  8,  9,  9,  10, 11, 11, 12, 11, 12, 12, 13, 13, 13, 14, 10,
    10, 9,  9,  10, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 14, 10,
    10, 9,  10, 10, 11, 11, 11, 12, 12, 13, 13, 13, 13, 15, 15, 10,
    10, 10, 10, 11, 11, 11, 12, 12, 13, 13, 13, 13, 14, 14, 14, 10,
    11, 10, 10, 11, 11, 12, 12, 13, 13, 13, 13, 14, 13, 14, 13, 11,
    11, 11, 10, 11, 12, 12, 12, 12, 13, 14, 14, 14, 15, 15, 14, 10,
    12, 11, 11, 11, 12, 12, 13, 14, 14, 14, 14, 14, 14, 13, 14, 11,
    12, 12, 12, 12, 12, 13, 13, 13, 13, 15, 14, 14, 14, 14, 16, 11,
    14, 12, 12, 12, 13, 13, 14, 14, 14, 16, 15, 15, 15, 17, 15, 11,
    13, 13, 11, 12, 14, 14, 13, 14, 14, 15, 16, 15, 17, 15, 14, 11,
    9,  8,  8,  9,  9,  10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 8};
// Shared by table_select 24 to 31 in the same way. The pair of two escapes (15, 15) takes only 4
// bits here, as few as the pair (0, 0), whereas kLen16 gives it 8.
const uint16_t kCode24[] = {
    15,   13,  46,  80,  146, 262, 248, 434, 426, 669, 653, 649, 621, 517, 1032, 88,
    14,   12,  21,  38,  71,  130, 122, 216, 209, 198, 327, 345, 319, 297, 279,  42,
    47,   22,  41,  74,  68,  128, 120, 221, 207, 194, 182, 340, 315, 295, 541,  18,
    81,   39,  75,  70,  134, 125, 116, 220, 204, 190, 178, 325, 311, 293, 271,  16,
    147,  72,  69,  135, 127, 118, 112, 210, 200, 188, 352, 323, 306, 285, 540,  14,
    263,  66,  129, 126, 119, 114, 214, 202, 192, 180, 341, 317, 301, 281, 262,  12,
    249,  123, 121, 117, 113, 215, 206, 195, 185, 347, 330, 308, 291, 272, 520,  10,
    435,  115, 111, 109, 211, 203, 196, 187, 353, 332, 313, 298, 283, 531, 381,  17,
    427,  212, 208, 205, 201, 193, 186, 177, 169, 320, 303, 286, 268, 514, 377,  16,
    335,  199, 197, 191, 189, 181, 174, 333, 321, 305, 289, 275, 521, 379, 371,  11,
    668,  184, 183, 179, 175, 344, 331, 314, 304, 290, 277, 530, 383, 373, 366,  10,
    652,  346, 171, 168, 164, 318, 309, 299, 287, 276, 263, 513, 375, 368, 362,  6,
    648,  322, 316, 312, 307, 302, 292, 284, 269, 261, 512, 376, 370, 364, 359,  4,
    620,  300, 296, 294, 288, 282, 273, 266, 515, 380, 374, 369, 365, 361, 357,  2,
    1033, 280, 278, 274, 267, 264, 259, 382, 378, 372, 367, 363, 360, 358, 356,  0,
    43,   20,  19,  17,  15,  13,  11,  9,   7,   6,   4,   7,   5,   3,   1,    3};
const uint8_t kLen24[] = {
    4,  4,  6,  7,  8,  9,  9,  10, 10, 11, 11, 11, 11, 11, 12, 9,
    4,  4,  5,  6,  7,  8,  8,  9,  9,  9,  10, 10, 10, 10, 10, 8,
    6,  5,  6,  7,  7,  8,  8,  9,  9,  9,  9,  10, 10, 10, 11, 7,
    7,  6,  7,  7,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 7,
    8,  7,  7,  8,  8,  8,  8,  9,  9,  9,  10, 10, 10, 10, 11, 7,
    9,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 7,
    9,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 7,
    10, 8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 8,
    10, 9,  9,  9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 11, 11, 8,
    10, 9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 11, 8,
    11, 9,  9,  9,  9,  10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 8,
    11, 10, 9,  9,  9,  10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 8,
    11, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 8,
    11, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 8,
    12, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11, 8,
    8,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  8,  8,  8,  8,  4};
// Table B.7, count-1 table A (quadruples v w x y, index 8v + 4w + 2x + y).
const uint16_t kCodeA[] = {1, 5, 4, 5, 6, 5, 4, 4, 7, 3, 6, 0, 7, 2, 3, 1};
const uint8_t kLenA[] = {1, 4, 4, 5, 4, 6, 5, 6, 4, 5, 5, 6, 5, 6, 6, 6};
// Each 4-bit code is 15 minus its index, so the values come out as the inverted bits: code 1010 is
// index 5, meaning w and y are 1.
const uint16_t kCodeB[] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
const uint8_t kLenB[] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

// Points at the static arrays above without owning them. A quadruple table is told from a 16-wide
// pair table only by its entry count, 16 against 256, and Build relies on that.
struct CodeTable {
    const uint16_t* code;
    const uint8_t* len;
    int size;     // values per row (pair tables) or 16 (quad tables)
    int entries;
};

// Pair tables are square, so one side gives both the row width and the entry count.
#define KOVA_TABLE(n, side) {kCode##n, kLen##n, side, side * side}
// The order is an index used elsewhere: kChoices names pair tables by position (table 13 is at 11,
// table 24 at 14), and HuffDecodeQuads expects table A and table B to be the last two.
const CodeTable kCodeTables[kHuffCodeTables] = {
    KOVA_TABLE(1, 2),  KOVA_TABLE(2, 3),   KOVA_TABLE(3, 3),   KOVA_TABLE(5, 4),
    KOVA_TABLE(6, 4),  KOVA_TABLE(7, 6),   KOVA_TABLE(8, 6),   KOVA_TABLE(9, 6),
    KOVA_TABLE(10, 8), KOVA_TABLE(11, 8),  KOVA_TABLE(12, 8),  KOVA_TABLE(13, 16),
    KOVA_TABLE(15, 16), KOVA_TABLE(16, 16), KOVA_TABLE(24, 16),
    {kCodeA, kLenA, 16, 16}, {kCodeB, kLenB, 16, 16},
};
#undef KOVA_TABLE

// Which code table and how many linbits each table_select value uses.
struct TableChoice {
    int codeTable;  // -1: table 0 (all zeros) or an unused number
    int linbits;
};
// Indexed by the 5-bit table_select. With 13 linbits a value reaches 15 + 8191 = 8206, so the
// pow43 array passed to HuffDecodePairs must cover indexes 0 to 8206. Number 20, for instance, is
// table 16 with 6 linbits and reaches 15 + 63 = 78.
const TableChoice kChoices[32] = {
    {-1, 0}, {0, 0},  {1, 0},  {2, 0},  {-1, 0}, {3, 0},  {4, 0},   {5, 0},
    {6, 0},  {7, 0},  {8, 0},  {9, 0},  {10, 0}, {11, 0}, {-1, 0},  {12, 0},
    {13, 1}, {13, 2}, {13, 3}, {13, 4}, {13, 6}, {13, 8}, {13, 10}, {13, 13},
    {14, 4}, {14, 5}, {14, 6}, {14, 7}, {14, 8}, {14, 9}, {14, 11}, {14, 13},
};

// Multi-level look-up: an entry is a symbol with its length, or a link to a
// sub-table indexed by the next bits.
struct Entry {
    // For a pair x * 16 + y whatever the table's width, for a quadruple its index 8v + 4w + 2x +
    // y.
    uint16_t symbol;
    // Counts only the bits used at this level, not the whole code: the bits of the levels above
    // are added up while DecodeSymbol follows the links.
    uint8_t len;      // 0: link (or an unused code when subBits is 0)
    uint8_t subBits;
    // A position in Decoder::entries, counted from the start of the whole vector and not from the
    // current table.
    uint32_t sub;
};

// All tables and sub-tables lie one after another in a single vector. They refer to each other by
// index, since the vector moves in memory while it grows during the build.
struct Decoder {
    std::vector<Entry> entries;
    uint32_t root[kHuffCodeTables];
    uint8_t rootBits[kHuffCodeTables];
};

// Root tables of up to 9 bits hold nearly every code of a granule; longer codes
// go through sub-tables of up to 7 bits.
constexpr int kRootBits = 9;
// Must not exceed kRootBits, because Build sizes its array of longest remainders for a root table
// and uses it for sub-tables too.
constexpr int kLevelBits = 7;

// Appends a table of 2^bits entries for the codes of t that begin with the prefixLen bits in
// prefix, then recurses for codes that don't end within it. Returns the table's position in
// d.entries. Every 19-bit code of table 13 starts with 16 zeros and is reached through levels of
// 9, 7 and 3 bits.
uint32_t Build(Decoder& d, const CodeTable& t, uint32_t prefix, int prefixLen, int bits) {
    uint32_t offset = uint32_t(d.entries.size());
    // New entries start with len and subBits both 0, which marks a bit pattern that is no code
    // until something overwrites it.
    d.entries.resize(offset + (size_t(1) << bits), Entry{0, 0, 0, 0});
    // For each index of this table, how many bits the longest code passing through it still needs
    // beyond this level; 0 means that no sub-table is needed.
    int longest[1 << kRootBits] = {};
    for (int i = 0; i < t.entries; ++i) {
        int len = t.len[i];
        // Skips codes that already ended in a level above or that belong to another branch. The
        // length test comes first because it keeps the shift count positive. At the root prefix
        // and prefixLen are 0, so every code that fits its length passes.
        if (len <= prefixLen || (uint32_t(t.code[i]) >> (len - prefixLen)) != prefix) continue;
        int rest = len - prefixLen;
        uint32_t restCode = t.code[i] & ((1u << rest) - 1);
        // Spreads narrow tables to a row width of 16, so that the decoder can split any pair with
        // a shift and a mask. In 4-wide table 5, entry 6 is x 1, y 2 and becomes 18.
        uint16_t symbol = uint16_t(t.size == 16 && t.entries == 16 ? i : (i / t.size) * 16 + i % t.size);
        if (rest <= bits) {
            // A code shorter than the index leaves the low index bits free, so it fills a run of
            // entries. In table 1, with a 3-bit root, the 2-bit code 01 fills indexes 2 and 3, and
            // both report a length of 2.
            uint32_t first = restCode << (bits - rest);
            for (uint32_t k = 0; k < (1u << (bits - rest)); ++k)
                d.entries[offset + first + k] = Entry{symbol, uint8_t(rest), 0, 0};
        } else {
            // The code goes on below this level: only its first bits choose the index, and the
            // entry becomes a link once the longest remainder under it is known.
            uint32_t index = restCode >> (rest - bits);
            if (rest - bits > longest[index]) longest[index] = rest - bits;
        }
    }
    // Runs after the scan of all codes, since a sub-table can only be sized when the longest code
    // below its index has been found.
    for (int index = 0; index < (1 << bits); ++index) {
        if (!longest[index]) continue;
        int subBits = longest[index] < kLevelBits ? longest[index] : kLevelBits;
        // The result goes into a local before the link is stored, because the recursive call grows
        // d.entries and may move it; a reference to the entry taken earlier would dangle.
        uint32_t sub = Build(d, t, (prefix << bits) | uint32_t(index), prefixLen + bits, subBits);
        d.entries[offset + index] = Entry{0, 0, uint8_t(subBits), sub};
    }
    return offset;
}

const Decoder& Tables() {
    static const Decoder decoder = [] {
        Decoder d;
        for (int t = 0; t < kHuffCodeTables; ++t) {
            int longest = 0;
            for (int i = 0; i < kCodeTables[t].entries; ++i)
                if (kCodeTables[t].len[i] > longest) longest = kCodeTables[t].len[i];
            // A table with short codes gets a smaller root: table 1 needs 3 bits and 8 entries,
            // not 512. The width must be at least 1, as DecodeSymbol shifts a 64-bit word right by
            // 64 minus this number.
            d.rootBits[t] = uint8_t(longest < kRootBits ? longest : kRootBits);
            d.root[t] = Build(d, kCodeTables[t], 0, 0, d.rootBits[t]);
        }
        return d;
    }();
    return decoder;
}

// Built during static initialisation, so the per-symbol path has no guard to
// check and no thread can see it half-built.
const Decoder& kDecoder = Tables();

// The 64 bits at p, first byte highest.
inline uint64_t Load64(const uint8_t* p) {
    // Copied with memcpy because p can have any alignment.
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(v);
#else
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r = (r << 8) | p[i];
    return r;
#endif
}

// The bits from `pos` on, left-aligned: at least 57 of them are valid, more
// than the longest pair (19-bit code, two 13-bit linbits and two signs) or
// quadruple needs, so each symbol costs one load.
inline uint64_t BitsAt(const uint8_t* data, size_t pos) {
    // At position 13 this loads from byte 1 and shifts out 5 bits, leaving 59 valid ones above 5
    // zeros. The load touches 8 bytes from the one holding pos, so callers check pos against the
    // end first; the readable bytes beyond the end cover the rest.
    return Load64(data + (pos >> 3)) << (pos & 7);
}

// The symbol at the top of w; its code length in *used, -1 for a bit pattern
// that is no code of the table.
inline int DecodeSymbol(const Entry* entries, uint32_t root, int rootBits, uint64_t w, int* used) {
    const Entry* e = entries + root + (w >> (64 - rootBits));
    int bits = rootBits, skipped = 0;
    while (!e->len) {
        if (!e->subBits) return -1;
        // Drops the bits that indexed the table just read, so the next index is again at the top
        // of w. A 19-bit code ends with skipped at 9 + 7 = 16 and a last entry of length 3.
        w <<= bits;
        skipped += bits;
        bits = e->subBits;
        e = entries + e->sub + (w >> (64 - bits));
    }
    *used = skipped + e->len;
    return e->symbol;
}

// |v|^(4/3) of a decoded magnitude, negated when the sign bit at the top of w
// is set; the sign bit is consumed only for a non-zero value. Signs and zeros
// are coin tosses to a branch predictor, so neither is a branch here.
inline float Signed(const float* pow43, int v, uint64_t& w, int& used) {
    // Serves as mask, shift count and bit count at once: for a zero value the sign is masked off,
    // w stays put and nothing is counted.
    const uint32_t nonZero = v != 0;
    uint32_t bits;
    std::memcpy(&bits, &pow43[v], 4);
    // Flips bit 31, the sign bit of a 32-bit IEEE float, through its integer image. A value of 1
    // followed by a set bit thus turns 1.0 into -1.0.
    bits ^= (uint32_t(w >> 63) & nonZero) << 31;
    w <<= nonZero;
    used += int(nonZero);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A value of 15 in a table with linbits continues in the next linbits bits.
inline int Escaped(int v, int linbits, uint64_t& w, int& used) {
    const int n = v == 15 ? linbits : 0;
    // The top linbits bits are always extracted, and the mask turns them into 0 when v is not 15.
    // The right shift is split in two so that its count stays below 64 even for linbits 0, where a
    // single shift by 64 would be undefined.
    const int extra = int(w >> (63 - linbits) >> 1) & ((1 << n) - 1);
    w <<= n;
    used += n;
    return v + extra;
}

}  // namespace

// Builds nothing itself: it only names the reference, whose initialiser has built the tables, so
// calling it again has no further effect.
void HuffInit() { (void)kDecoder; }

bool HuffDecodePairs(const uint8_t* data, size_t* pos, size_t end, int tableSelect, const float* pow43,
                     float* out, int count) {
    // The mask keeps any number inside the 32 choices.
    const TableChoice& c = kChoices[tableSelect & 31];
    // These choices take no bits from the stream, so *pos is left alone and only the position
    // passed in is judged.
    if (c.codeTable < 0) {
        for (int i = 0; i < count; ++i) out[i] = 0.0f;
        return *pos <= end;
    }
    const Entry* entries = kDecoder.entries.data();
    const uint32_t root = kDecoder.root[c.codeTable];
    const int rootBits = kDecoder.rootBits[c.codeTable];
    const int linbits = c.linbits;
    size_t p = *pos;
    // Each round writes two lines, so count must be even. An early return of false leaves *pos as
    // it was and out partly written.
    for (int i = 0; i < count; i += 2) {
        // Past the end the granule is dropped whatever follows.
        if (p > end) return false;
        // Loaded only after the check above, which bounds how far past the data the load can
        // reach. A position equal to end is let through: a pair decoded from there moves p beyond
        // end and is caught by the next check or the final one.
        uint64_t w = BitsAt(data, p);
        int used;
        const int symbol = DecodeSymbol(entries, root, rootBits, w, &used);
        if (symbol < 0) return false;
        w <<= used;
        int x = symbol >> 4, y = symbol & 15;
        // The stream holds the linbits of x, the sign of x, the linbits of y and the sign of y, in
        // that order. Each call shifts w on to the next field, so swapping any two of them would
        // misread the rest of the granule.
        if (linbits) x = Escaped(x, linbits, w, used);
        out[i] = Signed(pow43, x, w, used);
        if (linbits) y = Escaped(y, linbits, w, used);
        out[i + 1] = Signed(pow43, y, w, used);
        p += size_t(used);
    }
    *pos = p;
    // The check in the loop looks only at where a pair starts, so an overrun by the last pair
    // shows up here.
    return p <= end;
}

int HuffDecodeQuads(const uint8_t* data, size_t* pos, size_t end, int count1Table, float* out, int from,
                    int limit) {
    const Entry* entries = kDecoder.entries.data();
    // Relies on tables A and B being the last two entries of kCodeTables.
    const int table = count1Table ? kHuffCodeTables - 1 : kHuffCodeTables - 2;
    const uint32_t root = kDecoder.root[table];
    const int rootBits = kDecoder.rootBits[table];
    // Stands in for the power table, since a count-1 magnitude is only ever 0 or 1; this lets
    // Signed handle the signs here as well.
    static const float kOne[2] = {0.0f, 1.0f};
    size_t p = *pos;
    int i = from;
    while (i + 4 <= limit && p < end) {
        uint64_t w = BitsAt(data, p);
        int used;
        const int symbol = DecodeSymbol(entries, root, rootBits, w, &used);
        // Leaves *pos unchanged, and quadruples decoded before this one stay in out.
        if (symbol < 0) return -1;
        w <<= used;
        // The bits go out from v down to y, and the signs follow the code in the same order, for
        // non-zero values only. Symbol 5 of table A is 6 bits long and sets w and y, so two sign
        // bits bring it to 8.
        for (int k = 0; k < 4; ++k) out[i + k] = Signed(kOne, (symbol >> (3 - k)) & 1, w, used);
        p += size_t(used);
        // A quadruple running past the granule's data is stuffing: it alone
        // is dropped.
        if (p > end) {
            // Clears the four lines just written. As i isn't advanced, the returned line is the
            // first of the dropped quadruple, and the position is pulled back to end.
            for (int k = 0; k < 4; ++k) out[i + k] = 0.0f;
            p = end;
            break;
        }
        i += 4;
    }
    *pos = p;
    return i;
}

// Checks the source arrays, not the built look-up tables. It compares every code with every other,
// up to 256 * 256 pairs for a 16-wide table, so it is too slow for the decoding path.
bool HuffCodeTableIsComplete(int index) {
    if (index < 0 || index >= kHuffCodeTables) return false;
    const CodeTable& t = kCodeTables[index];
    // Kraft sum in units of 2^-19 (the longest code), and no code a prefix of another.
    uint64_t sum = 0;
    for (int i = 0; i < t.entries; ++i) {
        // Rejects lengths that would make the shifts below negative, and codes with bits above
        // their length, which Build could not place under any prefix.
        if (t.len[i] == 0 || t.len[i] > 19 || (t.code[i] >> t.len[i]) != 0) return false;
        // A code of n bits covers 2^(19 - n) of all 19-bit patterns. For table 1 the lengths 1, 3,
        // 2 and 3 give 1/2 + 1/8 + 1/4 + 1/8, exactly the whole.
        sum += uint64_t(1) << (19 - t.len[i]);
        for (int j = 0; j < t.entries; ++j) {
            // Only codes at least as long as code i can begin with it, and the shift below needs
            // that order. Equal lengths are still compared, with a shift of 0, so duplicate codes
            // are found too.
            if (i == j || t.len[j] < t.len[i]) continue;
            if ((uint32_t(t.code[j]) >> (t.len[j] - t.len[i])) == t.code[i]) return false;
        }
    }
    // With no code a prefix of another, an exact sum means every bit pattern starts with some
    // code, so DecodeSymbol finds no unused entry in this table. A smaller sum would leave gaps
    // that it reports as -1.
    return sum == (uint64_t(1) << 19);
}
