// Bitmap and font files as the tests make them: good ones of every kind the
// checks accept, and hostile ones whose headers promise more than the file
// holds. Plain C++, shared by the native check test and the loader's test
// under Wine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BmpSpec {
    uint32_t headerSize = 40;  // 12 for the old core header
    int32_t width = 8, height = 4;
    uint32_t planes = 1, bits = 24, compression = 0, colors = 0;
    // The pixel offset; 0 puts the pixels right after the colour table.
    uint32_t offset = 0;
    // The compressed stream's size in the header; 0 writes the stream's own.
    uint32_t sizeImage = 0;
    uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    // Entries of the colour table written (the depth's full table when the
    // header's count is 0 and the depth has one).
    int32_t tableEntries = -1;
    // The table's colours as 0xRRGGBB, black past them; none given, entry i
    // is a grey of its own.
    std::vector<uint32_t> palette;
    // The pixels (or the compressed stream) as they follow the table; none
    // given, as many zero bytes as the header promises.
    std::string pixels;
};

std::string MakeBmp(const BmpSpec& spec);

struct HostileFile {
    std::string name;   // the file's name in a theme
    std::string bytes;  // what it holds
    std::string says;   // words the refusal says
};

// Each bitmap's header promises what its bytes do not hold.
std::vector<HostileFile> HostileBitmaps();
// A good bitmap file and the picture it holds.
struct GoodBitmap {
    std::string name;
    std::string bytes;
    int width = 0, height = 0;
    std::string rgb;  // red, green, blue bytes a pixel, rows from the top
};
// Good bitmaps of every header, depth and compression the loader takes, each
// holding one picture of 13 x 7 pixels (in two colours at 1 bit a pixel)
// whose colours every depth holds exactly.
std::vector<GoodBitmap> GoodBitmaps();
// Empty when rgb is the bitmap's picture; else how many pixels differ and the
// first of them, "(x,y) #rrggbb, not #rrggbb".
std::string PictureDifference(const GoodBitmap& bitmap, const std::string& rgb);

// A font's table directory: the tables in the order given, each at its place.
struct FontTable {
    std::string tag;
    std::string bytes;
};
std::string MakeFont(const std::vector<FontTable>& tables);

// Fonts whose directory or tables reach outside the file or are missing;
// made from a good font's bytes.
std::vector<HostileFile> HostileFonts(const std::string& goodFont);
