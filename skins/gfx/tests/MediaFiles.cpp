/*
 * Builds in memory the bitmap and font files, good and hostile, that the media tests feed to the
 * checks. MakeBmp lays out what a BmpSpec says even when its fields contradict each other, which
 * is how nearly all the hostile bitmaps arise. The good bitmaps encode one small picture, computed
 * from pixel positions, and carry its expected RGB bytes for PictureDifference to compare with a
 * decoder's result. Hostile fonts are made from nothing or by damaging a copy of a real font.
 */
#include "MediaFiles.h"

#include <algorithm>
#include <cstdio>

namespace {

// Bitmap fields are little-endian and appended; bits above the low 16 are dropped.
void PutLe16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void PutLe32(std::string& s, uint32_t v)
{
    PutLe16(s, v & 0xFFFF);
    PutLe16(s, v >> 16);
}

// Font fields are big-endian and overwritten in place, so the bytes at the position must already
// exist.
void PutBe16(std::string& s, size_t at, uint32_t v)
{
    s[at] = char((v >> 8) & 0xFF);
    s[at + 1] = char(v & 0xFF);
}

void PutBe32(std::string& s, size_t at, uint32_t v)
{
    PutBe16(s, at, v >> 16);
    PutBe16(s, at + 2, v & 0xFFFF);
}

uint32_t Be16(const std::string& s, size_t at) { return (uint32_t(uint8_t(s[at])) << 8) | uint8_t(s[at + 1]); }

uint32_t Be32(const std::string& s, size_t at) { return (Be16(s, at) << 16) | Be16(s, at + 2); }

// The directory entry of the tag in a font's bytes; npos when it has none.
size_t EntryOf(const std::string& font, const char* tag)
{
    // The table count is at byte 4 and the 16-byte entries start at byte 12. The font must hold
    // the entries it declares, because compare throws for a start past the string's end. Callers
    // add 8 to the result for the table's offset field and 12 for its length.
    uint32_t count = Be16(font, 4);
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = 12 + size_t(i) * 16;
        if (font.compare(at, 4, tag) == 0)
            return at;
    }
    return std::string::npos;
}

// Fields not named here keep the defaults of BmpSpec, so assigning a new Spec also clears what the
// previous file changed.
BmpSpec Spec(int32_t width, int32_t height, uint32_t bits, uint32_t compression = 0)
{
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.compression = compression;
    return s;
}

// RLE8 rows of one run each, ended by the end-of-bitmap mark.
std::string Rle8Rows(int width, int height)
{
    // For a width of 8 each row is the four bytes 8, 1, 0, 0: eight pixels of index 1, then the
    // end-of-line mark.
    std::string s;
    for (int y = 0; y < height; ++y)
        s += std::string{char(width), 1, 0, 0};
    return s + std::string{0, 1};
}

}  // namespace

std::string MakeBmp(const BmpSpec& spec)
{
    // The 12-byte header has 16-bit sizes, no compression or colour count, and colour table
    // entries of three bytes instead of four.
    const bool core = spec.headerSize == 12;
    std::string header;
    PutLe32(header, spec.headerSize);
    uint32_t height = uint32_t(spec.height);
    if (core) {
        PutLe16(header, uint32_t(spec.width));
        PutLe16(header, height);
        PutLe16(header, spec.planes);
        PutLe16(header, spec.bits);
    } else {
        PutLe32(header, uint32_t(spec.width));
        PutLe32(header, height);
        PutLe16(header, spec.planes);
        PutLe16(header, spec.bits);
        PutLe32(header, spec.compression);
        // A size given in the spec is written even if it is false. When the spec has no pixels, 0
        // is written, although filler rows are added below.
        PutLe32(header, spec.sizeImage ? spec.sizeImage : uint32_t(spec.pixels.size()));
        PutLe32(header, 2835);
        PutLe32(header, 2835);
        PutLe32(header, spec.colors);
        PutLe32(header, 0);
    }
    std::string masks;
    // A 40-byte header is followed by the masks only for bit fields, compression 3. Longer headers
    // contain them, whatever the compression.
    if (spec.compression == 3 || spec.headerSize > 40)
        for (uint32_t m : spec.masks)
            PutLe32(masks, m);
    // The masks move into the header and are cleared, so they are neither written nor counted
    // twice. 40 + 12 bytes fill a 52-byte header exactly; a 124-byte one gets 72 more zero bytes.
    if (spec.headerSize > 40) {
        header += masks;
        masks.clear();
        header.resize(spec.headerSize, '\0');
    }
    // A negative count means a table that fits the header: the declared colours, or 2 to the power
    // of the depth up to 8 bits. Setting the count makes the table disagree with the header.
    int32_t entries = spec.tableEntries;
    if (entries < 0)
        entries = spec.colors ? int32_t(spec.colors) : spec.bits <= 8 ? 1 << spec.bits : 0;
    std::string table;
    for (int32_t i = 0; i < entries; ++i) {
        // Entry i a grey of its own, so that indices show.
        uint8_t v = uint8_t(i * 37);
        // Entry 1 has v = 37 and becomes red 218, green 37, blue 37. As 37 is odd, 256 entries
        // give 256 different values of v.
        uint32_t rgb = (uint32_t(255 - v) << 16) | (uint32_t(v) << 8) | v;
        // A palette in the spec replaces these colours, and entries past its end are black.
        if (!spec.palette.empty())
            rgb = size_t(i) < spec.palette.size() ? spec.palette[size_t(i)] : 0;
        table += char(rgb & 0xFF);
        table += char((rgb >> 8) & 0xFF);
        table += char(rgb >> 16);
        if (!core)
            table += '\0';
    }
    std::string pixels = spec.pixels;
    if (pixels.empty()) {
        // Widened to 64 bits, so that large declared sizes do not wrap and the lowest negative
        // height can be negated.
        uint64_t stride = ((uint64_t(uint32_t(spec.width)) * spec.bits + 31) / 32) * 4;
        int64_t rows = spec.height < 0 ? -int64_t(spec.height) : spec.height;
        pixels.assign(size_t(stride * uint64_t(rows)), '\x55');
    }
    // The offset can be forced to a false value; the file size written below is the true one.
    uint32_t offset = spec.offset ? spec.offset : uint32_t(14 + header.size() + masks.size() + table.size());
    std::string file = "BM";
    PutLe32(file, uint32_t(14 + header.size() + masks.size() + table.size() + pixels.size()));
    PutLe32(file, 0);
    PutLe32(file, offset);
    return file + header + masks + table + pixels;
}

// Each file has a fault that the check must name, and its last field is text that the refusal must
// contain. The numbers in those texts follow from the layout of MakeBmp, so changing a spec can
// change them.
std::vector<HostileFile> HostileBitmaps()
{
    std::vector<HostileFile> files;
    auto add = [&](const char* name, BmpSpec spec, const char* says) { files.push_back({name, MakeBmp(spec), says}); };
    BmpSpec s;

    // The header promises 4096 * 4096 * 3 = 50331648 bytes of pixels, but the file is 14 + 40 +
    // 100 = 154 bytes long.
    s = Spec(4096, 4096, 24);
    s.pixels = std::string(100, 'p');
    add("promise.bmp", s, "but the file holds only 154 bytes");
    // Here the short header gives 14 + 12 + 48 = 74 bytes.
    s = Spec(4000, 4000, 24);
    s.headerSize = 12;
    s.pixels = std::string(48, 'p');
    add("core.bmp", s, "but the file holds only 74 bytes");
    s = Spec(64, 32, 24);
    s.offset = 0x7FFFFFF0;
    add("offset.bmp", s, "pixel offset 2147483632 lies past the end");
    // The largest bitmap a theme may hold, cut after its first megabyte.
    s = Spec(4096, 4096, 24);
    s.pixels = std::string(1u << 20, 'p');
    add("area.bmp", s, "need 50331648 bytes");
    // The refusal gives the height as 480, without the sign that marks top-down rows.
    s = Spec(640, -480, 24);
    s.pixels = std::string(1000, 'p');
    add("topdown.bmp", s, "640 x 480 pixels of 24 bits need");
    s = Spec(8, 4, 8);
    s.colors = 0x7FFFFFFF;
    // Without this MakeBmp would try to write all the declared entries.
    s.tableEntries = 0;
    add("palette.bmp", s, "colour table of 2147483647 entries");
    s = Spec(8, 4, 8);
    // 8 bits call for 256 entries or 1024 bytes, but after the 54 bytes of headers only 40 bytes
    // of table and 10 of pixels follow.
    s.tableEntries = 10;
    s.pixels = std::string(10, 'p');
    add("table.bmp", s, "ends inside its colour table");
    s = Spec(8, 4, 8, 1);
    // Every row, but no end-of-bitmap mark.
    s.pixels = Rle8Rows(8, 4).substr(0, 16);
    add("rle-end.bmp", s, "run past the end");
    s = Spec(8, 4, 8, 1);
    s.pixels = Rle8Rows(8, 4);
    s.sizeImage = 0x7FFFFFF0;
    add("rle-size.bmp", s, "do not lie inside the file");
    s = Spec(8, 4, 8, 1);
    // The stream jumps 200 pixels right and 200 rows up, then ends the bitmap.
    s.pixels = std::string{0, 2, char(200), char(200), 0, 1};
    add("rle-jump.bmp", s, "reach outside its 8 x 4 pixels");
    s = Spec(8, 4, 4, 2);
    // 200 pixels are to be copied as they stand, two to a byte, into a row of 8.
    s.pixels = std::string{0, char(200)} + std::string(100, '\x12') + std::string{0, 1};
    add("rle-copy.bmp", s, "reach outside its 8 x 4 pixels");
    // Run-length streams are defined for bottom-up bitmaps only.
    s = Spec(8, -4, 8, 1);
    s.pixels = Rle8Rows(8, 4);
    add("rle-topdown.bmp", s, "top-down");
    s = Spec(8, 4, 24);
    s.planes = 3;
    add("planes.bmp", s, "3 planes");
    s = Spec(8, 4, 7);
    add("depth.bmp", s, "7 bits a pixel");
    s = Spec(8, 4, 24, 4);
    add("jpeg.bmp", s, "compression 4");
    s = Spec(8, 4, 16, 3);
    // The first two masks share the bits 0x0F00.
    s.masks[0] = 0xFF00;
    s.masks[1] = 0x0FF0;
    s.masks[2] = 0x000F;
    add("masks.bmp", s, "colour masks");
    s = Spec(8, 4, 24);
    s.headerSize = 64;
    add("header.bmp", s, "header of 64 bytes");
    s = Spec(8, 0, 24);
    add("empty.bmp", s, "height of 0 pixels");
    // 12 bytes are fewer than the file header's 14. MakeBmp cannot produce this, so the bytes are
    // given directly.
    files.push_back({"short.bmp", "BM" + std::string(10, '\0'), "not a bitmap"});
    return files;
}

namespace {

// The picture of the good bitmaps: indices into a table of 16 colours whose
// channels are all held exactly by 5-, 6- and 8-bit fields alike, so every
// depth and layout of bits gives the same pixels back. Its rows have runs,
// lone pixels, and stretches of colour 0 in the middle and at the end of a
// row that a compressed stream leaves out.
constexpr int kPicW = 13, kPicH = 7;

uint32_t PictureColour(int i)
{
    // Five bits of 231 are 11100; repeating their top three below them gives 11100111, which is
    // 231 again.
    static const uint8_t level[8] = {0, 8, 16, 24, 231, 239, 247, 255};
    // Colours i and i + 8 share their red, but their greens are four levels apart, so all 16
    // differ. Colour 0 is (0, 0, 16) and not black, so a skipped pixel left black shows as wrong.
    return (uint32_t(level[i % 8]) << 16) | (uint32_t(level[(i / 2 + i) % 8]) << 8) | level[(i * 5 + 2) % 8];
}

int PictureIndex(int x, int y, int colours)
{
    // Pixels change every three columns, which makes runs. Row 3 changes at each pixel, and its 13
    // indices are all different.
    int i = ((x / 3) * 5 + y * 3 + 1) % 16;
    if (y == 3)
        i = (x * 7 + 1) % 16;
    // Six pixels in the middle of row 2 and the last five of row 5 are index 0, for the jump and
    // the early row end in PictureRle.
    if ((y == 2 && x >= 4 && x < 10) || (y == 5 && x >= 8))
        i = 0;
    return colours == 2 ? (i & 1) : i;
}

std::vector<uint32_t> PicturePalette(int colours)
{
    std::vector<uint32_t> palette;
    // With two colours the table holds colours 0 and 9, which differ in every channel.
    for (int i = 0; i < colours; ++i)
        palette.push_back(PictureColour(colours == 2 ? i * 9 : i));
    return palette;
}

// Gives the expected pixels as red, green, blue, with rows from the top, whatever order the file
// stores them in.
std::string PictureRgb(int colours)
{
    std::vector<uint32_t> palette = PicturePalette(colours);
    std::string rgb;
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            uint32_t c = palette[size_t(PictureIndex(x, y, colours))];
            rgb += char(c >> 16);
            rgb += char((c >> 8) & 0xFF);
            rgb += char(c & 0xFF);
        }
    return rgb;
}

// A channel's 8 bits put under a mask of 8 bits or fewer.
uint32_t UnderMask(uint32_t value, uint32_t mask)
{
    // Finds the mask's lowest bit and width, then keeps that many top bits of the value. For mask
    // 0x07E0 the shift is 5 and the width 6, so 231 becomes 57 << 5. The mask must not be 0, or
    // the first loop finds no bit to stop at.
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1))
        ++bits;
    return (value >> (8 - bits)) << shift;
}

// The picture's uncompressed rows, bottom-up unless topDown; 16- and 32-bit
// pixels through the masks, their other bits set, which no reader may use.
std::string PicturePixels(uint32_t bits, const uint32_t masks[3], bool topDown, int colours)
{
    std::vector<uint32_t> palette = PicturePalette(colours);
    size_t stride = ((size_t(kPicW) * bits + 31) / 32) * 4;
    std::string out;
    for (int r = 0; r < kPicH; ++r) {
        int y = topDown ? r : kPicH - 1 - r;
        std::string row(stride, '\0');
        for (int x = 0; x < kPicW; ++x) {
            int index = PictureIndex(x, y, colours);
            uint32_t c = palette[size_t(index)];
            if (bits <= 8) {
                size_t bit = size_t(x) * bits;
                // The first pixel takes the highest bits of a byte: at 4 bits, pixel 0 is shifted
                // by 4 and pixel 1 by 0.
                row[bit / 8] = char(uint8_t(row[bit / 8]) | (index << (8 - bits - bit % 8)));
                continue;
            }
            if (bits == 24) {
                row[size_t(x) * 3] = char(c & 0xFF);
                row[size_t(x) * 3 + 1] = char((c >> 8) & 0xFF);
                row[size_t(x) * 3 + 2] = char(c >> 16);
                continue;
            }
            uint32_t used = masks[0] | masks[1] | masks[2];
            // With 5-5-5 masks only bit 15 is unused, and the filler sets it; a reader that took
            // it for colour would give a different picture.
            uint32_t v = UnderMask(c >> 16, masks[0]) | UnderMask((c >> 8) & 0xFF, masks[1]) |
                         UnderMask(c & 0xFF, masks[2]) | (0xA5A5A5A5u & ~used);
            for (uint32_t b = 0; b < bits / 8; ++b)
                row[size_t(x) * (bits / 8) + b] = char((v >> (8 * b)) & 0xFF);
        }
        out += row;
    }
    return out;
}

// The picture as a run-length stream (rows from the bottom): runs of one
// index, lone pixels three or more at a time copied as they stand, a
// stretch of index 0 jumped over, a row's last stretch of it ended early.
std::string PictureRle(bool four)
{
    std::string s;
    for (int y = kPicH - 1; y >= 0; --y) {
        int x = 0;
        while (x < kPicW) {
            int index = PictureIndex(x, y, 16);
            int run = 1;
            // Measures the run of equal indices from x, which decides how the stretch is encoded.
            while (x + run < kPicW && PictureIndex(x + run, y, 16) == index)
                ++run;
            if (index == 0 && x + run == kPicW)
                break;  // the row's end leaves the rest as index 0
            if (index == 0 && run >= 4) {
                // A jump of run pixels right and no rows up. For row 2 this is 0, 2, 6, 0.
                s += std::string{0, 2, char(run), 0};
                x += run;
                continue;
            }
            if (run == 1) {
                int lone = 1;
                // The stretch grows while the next pixel differs from both neighbours, so it stops
                // before a run of two or more.
                while (x + lone < kPicW &&
                       PictureIndex(x + lone, y, 16) != PictureIndex(x + lone - 1, y, 16) &&
                       (x + lone + 1 >= kPicW || PictureIndex(x + lone + 1, y, 16) != PictureIndex(x + lone, y, 16)))
                    ++lone;
                // A copy needs at least three pixels, because 0 followed by 0, 1 or 2 means end of
                // line, end of bitmap or jump. Shorter stretches go out as runs of one.
                if (lone >= 3) {
                    std::string copy;
                    for (int i = 0; i < lone; ++i) {
                        int v = PictureIndex(x + i, y, 16);
                        if (!four)
                            copy += char(v);
                        else if (i % 2 == 0)
                            copy += char(v << 4);
                        else
                            copy.back() = char(copy.back() | v);
                    }
                    // Copied bytes are padded to an even count: the 13 pixels of row 3 take 7
                    // bytes in 4 bits and are stored as 8.
                    if (copy.size() % 2)
                        copy += '\0';
                    s += std::string{0, char(lone)} + copy;
                    x += lone;
                    continue;
                }
            }
            // In 4 bits a run alternates between two indices, so both halves of the byte hold the
            // same one.
            s += std::string{char(run), char(four ? (index << 4) | index : index)};
            x += run;
        }
        s += std::string{0, 0};
    }
    return s + std::string{0, 1};
}

}  // namespace

std::vector<GoodBitmap> GoodBitmaps()
{
    std::vector<GoodBitmap> files;
    // Fills in the palette and pixels that a spec leaves empty. The height is recorded as positive
    // for top-down files too, since the sign only tells the row order.
    auto add = [&](const std::string& name, BmpSpec spec, int colours) {
        const bool topDown = spec.height < 0;
        if (spec.bits <= 8 && spec.palette.empty())
            spec.palette = PicturePalette(colours);
        if (spec.pixels.empty())
            spec.pixels = PicturePixels(spec.bits, spec.masks, topDown, colours);
        files.push_back({name, MakeBmp(spec), kPicW, kPicH, PictureRgb(colours)});
    };
    const uint32_t rgb555[3] = {0x7C00, 0x03E0, 0x001F};
    const uint32_t bgr888[3] = {0xFF0000, 0xFF00, 0xFF};
    auto plain = [&](uint32_t bits, int32_t height) {
        BmpSpec s = Spec(kPicW, height, bits);
        // Uncompressed 16-bit pixels are 5-5-5 by definition. With a 40-byte header these masks
        // steer PicturePixels and are not written to the file.
        if (bits == 16)
            std::copy(rgb555, rgb555 + 3, s.masks);
        if (bits == 32)
            std::copy(bgr888, bgr888 + 3, s.masks);
        return s;
    };
    for (uint32_t bits : {1u, 4u, 8u, 16u, 24u, 32u}) {
        add("rgb" + std::to_string(bits) + ".bmp", plain(bits, kPicH), bits == 1 ? 2 : 16);
        if (bits != 4)
            add("topdown" + std::to_string(bits) + ".bmp", plain(bits, -kPicH), bits == 1 ? 2 : 16);
    }
    for (uint32_t bits : {1u, 4u, 8u, 24u}) {
        BmpSpec s = plain(bits, kPicH);
        s.headerSize = 12;
        add("core" + std::to_string(bits) + ".bmp", s, bits == 1 ? 2 : 16);
    }
    BmpSpec s = plain(8, kPicH);
    // The table has just 16 entries here; in the plain 8-bit file it has 256, the rest of them
    // black.
    s.colors = 16;
    add("colors16.bmp", s, 16);
    s = Spec(kPicW, kPicH, 16, 3);
    add("fields565.bmp", s, 16);
    s = Spec(kPicW, -kPicH, 16, 3);
    add("fields565-topdown.bmp", s, 16);
    s = Spec(kPicW, kPicH, 16, 3);
    std::copy(rgb555, rgb555 + 3, s.masks);
    add("fields555.bmp", s, 16);
    s = Spec(kPicW, kPicH, 32, 3);
    std::copy(bgr888, bgr888 + 3, s.masks);
    add("fields32.bmp", s, 16);
    // Red in the low byte: the masks, not the order, say which is which.
    s.masks[0] = 0xFF;
    s.masks[2] = 0xFF0000;
    add("fields32-rgb.bmp", s, 16);
    // The longer headers: masks inside them (used with bit fields only).
    s = Spec(kPicW, kPicH, 16, 3);
    s.headerSize = 52;
    add("h52.bmp", s, 16);
    s = Spec(kPicW, kPicH, 32, 3);
    std::copy(bgr888, bgr888 + 3, s.masks);
    s.headerSize = 56;
    add("h56.bmp", s, 16);
    s.headerSize = 108;
    add("v4.bmp", s, 16);
    s.headerSize = 124;
    add("v5.bmp", s, 16);
    // The masks inside this header must not disturb pixels that are indices.
    s = plain(8, kPicH);
    s.headerSize = 52;
    add("h52-8.bmp", s, 16);
    s = plain(24, -kPicH);
    s.headerSize = 56;
    add("h56-topdown24.bmp", s, 16);
    s = plain(24, kPicH);
    s.headerSize = 124;
    add("v5-24.bmp", s, 16);
    // The stream is supplied here, so add does not replace it with uncompressed rows.
    s = Spec(kPicW, kPicH, 8, 1);
    s.pixels = PictureRle(false);
    add("rle8.bmp", s, 16);
    s = Spec(kPicW, kPicH, 4, 2);
    s.pixels = PictureRle(true);
    add("rle4.bmp", s, 16);
    return files;
}

// Returns an empty string when the pixels agree, otherwise the number that differ and the first
// one with both colours. In a picture 13 wide, pixel 30 is reported as (4,2).
std::string PictureDifference(const GoodBitmap& bitmap, const std::string& rgb)
{
    if (rgb.size() != bitmap.rgb.size())
        return std::to_string(rgb.size()) + " bytes of pixels, not " + std::to_string(bitmap.rgb.size());
    auto hex = [](const std::string& s, size_t at) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", uint8_t(s[at]), uint8_t(s[at + 1]), uint8_t(s[at + 2]));
        return std::string(text);
    };
    size_t wrong = 0, first = 0;
    // The counter is raised only for a pixel that differs, and the first such pixel is remembered.
    for (size_t at = 0; at < rgb.size(); at += 3)
        if (rgb.compare(at, 3, bitmap.rgb, at, 3) != 0 && wrong++ == 0)
            first = at / 3;
    if (wrong == 0)
        return std::string();
    return std::to_string(wrong) + " of " + std::to_string(rgb.size() / 3) + " pixels differ, the first (" +
           std::to_string(first % size_t(bitmap.width)) + "," + std::to_string(first / size_t(bitmap.width)) + ") " +
           hex(rgb, first * 3) + ", not " + hex(bitmap.rgb, first * 3);
}

// Room for the directory comes first, so each table's offset is the file's length when it is
// appended. Lengths leave out the padding to four bytes: one table of 5 bytes lies at 28, has
// length 5 and ends the file at 36. Tags must have four characters, or the replace would shift the
// bytes after them.
std::string MakeFont(const std::vector<FontTable>& tables)
{
    std::string font(12 + tables.size() * 16, '\0');
    PutBe32(font, 0, 0x00010000);
    PutBe16(font, 4, uint32_t(tables.size()));
    for (size_t i = 0; i < tables.size(); ++i) {
        size_t entry = 12 + i * 16;
        font.replace(entry, 4, tables[i].tag);
        PutBe32(font, entry + 8, uint32_t(font.size()));
        PutBe32(font, entry + 12, uint32_t(tables[i].bytes.size()));
        font += tables[i].bytes;
        font.resize((font.size() + 3) & ~size_t(3), '\0');
    }
    return font;
}

std::vector<HostileFile> HostileFonts(const std::string& good)
{
    std::vector<HostileFile> files;
    // 65535 tables declared by a file of 3212 bytes, all far past its end.
    std::string directory(3212, '\0');
    PutBe32(directory, 0, 0x00010000);
    PutBe16(directory, 4, 0xFFFF);
    // 12 + 200 * 16 = 3212, so 200 entries are really there.
    for (size_t at = 12; at + 16 <= directory.size(); at += 16) {
        directory.replace(at, 4, "glyf");
        PutBe32(directory, at + 8, 0x7FFFFFF0);
        PutBe32(directory, at + 12, 0x1000);
    }
    files.push_back({"directory.ttf", directory, "lists 65535 tables"});
    files.push_back({"empty.ttf", std::string(), "it is empty"});
    std::string noise(3212, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 131 + 7);
    files.push_back({"noise.ttf", noise, "not a TrueType or OpenType font"});
    // Without a usable font only the three files made from nothing are returned.
    if (good.size() < 12 || EntryOf(good, "cmap") == std::string::npos || EntryOf(good, "hhea") == std::string::npos)
        return files;

    std::string f = good;
    PutBe32(f, EntryOf(f, "cmap") + 8, 0x7FFFFFF0);
    files.push_back({"offset.ttf", f, "\"cmap\" table"});
    f = good;
    PutBe32(f, EntryOf(f, "glyf") + 12, 0x7FFFFFF0);
    files.push_back({"length.ttf", f, "\"glyf\" table of 2147483632 bytes"});
    f = good;
    PutBe16(f, 4, 300);
    files.push_back({"count.ttf", f, "lists 300 tables"});
    f = good;
    // The tag becomes "cmaq", so the directory no longer lists a "cmap".
    f[EntryOf(f, "cmap") + 3] = 'q';
    files.push_back({"missing.ttf", f, "no \"cmap\" table"});
    files.push_back({"truncated.ttf", good.substr(0, good.size() / 2), "does not lie inside the file"});
    f = good;
    // Follows the directory to the "hhea" table itself, where the 16 bits at 34 count the glyph
    // widths.
    PutBe16(f, Be32(f, EntryOf(f, "hhea") + 8) + 34, 0xFFFF);
    files.push_back({"metrics.ttf", f, "65535 glyph widths"});
    return files;
}
