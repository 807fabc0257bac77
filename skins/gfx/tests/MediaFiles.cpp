#include "MediaFiles.h"

namespace {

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
    uint32_t count = Be16(font, 4);
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = 12 + size_t(i) * 16;
        if (font.compare(at, 4, tag) == 0)
            return at;
    }
    return std::string::npos;
}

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
    std::string s;
    for (int y = 0; y < height; ++y)
        s += std::string{char(width), 1, 0, 0};
    return s + std::string{0, 1};
}

}  // namespace

std::string MakeBmp(const BmpSpec& spec)
{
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
        PutLe32(header, spec.sizeImage ? spec.sizeImage : uint32_t(spec.pixels.size()));
        PutLe32(header, 2835);
        PutLe32(header, 2835);
        PutLe32(header, spec.colors);
        PutLe32(header, 0);
    }
    std::string masks;
    if (spec.compression == 3 || spec.headerSize > 40)
        for (uint32_t m : spec.masks)
            PutLe32(masks, m);
    if (spec.headerSize > 40) {
        header += masks;
        masks.clear();
        header.resize(spec.headerSize, '\0');
    }
    int32_t entries = spec.tableEntries;
    if (entries < 0)
        entries = spec.colors ? int32_t(spec.colors) : spec.bits <= 8 ? 1 << spec.bits : 0;
    std::string table;
    for (int32_t i = 0; i < entries; ++i) {
        // Entry i a grey of its own, so that indices show.
        uint8_t v = uint8_t(i * 37);
        table += char(v);
        table += char(v);
        table += char(255 - v);
        if (!core)
            table += '\0';
    }
    std::string pixels = spec.pixels;
    if (pixels.empty()) {
        uint64_t stride = ((uint64_t(uint32_t(spec.width)) * spec.bits + 31) / 32) * 4;
        int64_t rows = spec.height < 0 ? -int64_t(spec.height) : spec.height;
        pixels.assign(size_t(stride * uint64_t(rows)), '\x55');
    }
    uint32_t offset = spec.offset ? spec.offset : uint32_t(14 + header.size() + masks.size() + table.size());
    std::string file = "BM";
    PutLe32(file, uint32_t(14 + header.size() + masks.size() + table.size() + pixels.size()));
    PutLe32(file, 0);
    PutLe32(file, offset);
    return file + header + masks + table + pixels;
}

std::vector<HostileFile> HostileBitmaps()
{
    std::vector<HostileFile> files;
    auto add = [&](const char* name, BmpSpec spec, const char* says) { files.push_back({name, MakeBmp(spec), says}); };
    BmpSpec s;

    s = Spec(4096, 4096, 24);
    s.pixels = std::string(100, 'p');
    add("promise.bmp", s, "but the file holds only 154 bytes");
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
    s = Spec(640, -480, 24);
    s.pixels = std::string(1000, 'p');
    add("topdown.bmp", s, "640 x 480 pixels of 24 bits need");
    s = Spec(8, 4, 8);
    s.colors = 0x7FFFFFFF;
    s.tableEntries = 0;
    add("palette.bmp", s, "colour table of 2147483647 entries");
    s = Spec(8, 4, 8);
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
    s.pixels = std::string{0, 2, char(200), char(200), 0, 1};
    add("rle-jump.bmp", s, "reach outside its 8 x 4 pixels");
    s = Spec(8, 4, 4, 2);
    s.pixels = std::string{0, char(200)} + std::string(100, '\x12') + std::string{0, 1};
    add("rle-copy.bmp", s, "reach outside its 8 x 4 pixels");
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
    s.masks[0] = 0xFF00;
    s.masks[1] = 0x0FF0;
    s.masks[2] = 0x000F;
    add("masks.bmp", s, "colour masks");
    s = Spec(8, 4, 24);
    s.headerSize = 64;
    add("header.bmp", s, "header of 64 bytes");
    s = Spec(8, 0, 24);
    add("empty.bmp", s, "height of 0 pixels");
    files.push_back({"short.bmp", "BM" + std::string(10, '\0'), "not a bitmap"});
    return files;
}

std::vector<HostileFile> GoodBitmaps()
{
    std::vector<HostileFile> files;
    auto add = [&](const char* name, BmpSpec spec) { files.push_back({name, MakeBmp(spec), ""}); };
    for (uint32_t bits : {1u, 4u, 8u, 16u, 24u, 32u})
        add(("rgb" + std::to_string(bits) + ".bmp").c_str(), Spec(13, 5, bits));
    add("topdown.bmp", Spec(13, -5, 24));
    BmpSpec s = Spec(13, 5, 24);
    s.headerSize = 12;
    add("core24.bmp", s);
    s = Spec(13, 5, 8);
    s.headerSize = 12;
    add("core8.bmp", s);
    s = Spec(13, 5, 8);
    s.colors = 3;
    add("colors3.bmp", s);
    add("fields16.bmp", Spec(13, 5, 16, 3));
    s = Spec(13, 5, 32, 3);
    s.masks[0] = 0xFF0000;
    s.masks[1] = 0xFF00;
    s.masks[2] = 0xFF;
    add("fields32.bmp", s);
    s.headerSize = 108;
    add("v4.bmp", s);
    s.headerSize = 124;
    add("v5.bmp", s);
    s = Spec(13, 5, 8, 1);
    s.pixels = Rle8Rows(13, 5);
    add("rle8.bmp", s);
    s = Spec(13, 5, 4, 2);
    // A run of 10 and an uncompressed copy of 3 (two bytes, a word), then
    // the row's end, on each row.
    s.pixels.clear();
    for (int y = 0; y < 5; ++y)
        s.pixels += std::string{10, 0x12, 0, 3, 0x34, 0x50, 0, 0};
    s.pixels += std::string{0, 1};
    add("rle4.bmp", s);
    return files;
}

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
    for (size_t at = 12; at + 16 <= directory.size(); at += 16) {
        directory.replace(at, 4, "glyf");
        PutBe32(directory, at + 8, 0x7FFFFFF0);
        PutBe32(directory, at + 12, 0x1000);
    }
    files.push_back({"directory.ttf", directory, "lists 65535 tables"});
    std::string noise(3212, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 131 + 7);
    files.push_back({"noise.ttf", noise, "not a TrueType or OpenType font"});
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
    f[EntryOf(f, "cmap") + 3] = 'q';
    files.push_back({"missing.ttf", f, "no \"cmap\" table"});
    files.push_back({"truncated.ttf", good.substr(0, good.size() / 2), "does not lie inside the file"});
    f = good;
    PutBe16(f, Be32(f, EntryOf(f, "hhea") + 8) + 34, 0xFFFF);
    files.push_back({"metrics.ttf", f, "65535 glyph widths"});
    return files;
}
