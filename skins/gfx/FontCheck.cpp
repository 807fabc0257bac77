/*
 * Decides from a font file's bytes alone whether its directory and main tables stay inside the
 * file, and words the first problem found. Control runs from the file header, through each font of
 * a collection, to that font's directory, and then to the counts inside the tables it noted. The
 * order matters: a length is tested before the bytes it covers are read, so the later steps can
 * index the data directly. Nothing is kept between calls, and the problem text is written only on
 * refusal.
 */
#include "gfx/FontCheck.h"

#include <cstring>
#include <set>

namespace {

uint32_t Be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
// Be16 returns 32 bits, so the upper half survives the shift by 16.
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }

// The result is always false, so a check can store its reason and leave in one return statement.
bool Refuse(std::string& problem, const std::string& text)
{
    problem = text;
    return false;
}

std::string Num(uint64_t v) { return std::to_string(v); }

// Bytes outside printable ASCII become '?', so a damaged tag still gives four readable characters:
// 0x676C7966 gives "glyf", 0x006C7966 gives "?lyf".
std::string TagName(uint32_t tag)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((tag >> shift) & 0xFF);
        name += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return name;
}

// Being constexpr lets the tags serve as case labels. The array of five takes four characters and
// the terminator, which is why "CFF " carries its space. The uint8_t casts keep a negative char
// from spreading its sign over the higher bytes.
constexpr uint32_t Tag(const char (&t)[5])
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

// The fields are 64-bit, though the file stores 32-bit values, so sums made with them do not wrap.
struct Table {
    uint64_t offset = 0, length = 0;
    bool present = false;
};

// The tables a font cannot be drawn without, and whose counts the system
// trusts when it reads the others.
struct Required {
    Table head, hhea, hmtx, maxp, cmap, name, glyf, loca, cff, cff2;
};

// One table of the directory; the first of a tag counts.
void Note(Required& r, uint32_t tag, uint64_t offset, uint64_t length)
{
    Table* t = nullptr;
    switch (tag) {
    case Tag("head"): t = &r.head; break;
    case Tag("hhea"): t = &r.hhea; break;
    case Tag("hmtx"): t = &r.hmtx; break;
    case Tag("maxp"): t = &r.maxp; break;
    case Tag("cmap"): t = &r.cmap; break;
    case Tag("name"): t = &r.name; break;
    case Tag("glyf"): t = &r.glyf; break;
    case Tag("loca"): t = &r.loca; break;
    case Tag("CFF "): t = &r.cff; break;
    case Tag("CFF2"): t = &r.cff2; break;
    default: return;
    }
    if (!t->present)
        *t = Table{offset, length, true};
}

// The tables' own counts against their lengths.
bool CheckTables(const uint8_t* data, const Required& r, std::string& problem)
{
    // Each least length covers the fixed fields read below: "hhea", for one, is read at bytes 34
    // and 35 and so needs 36. "hmtx" has 0 here because its length depends on counts known only
    // later.
    static const struct {
        const Table Required::*table;
        const char* tag;
        uint64_t least;
    } kNeeded[] = {
        {&Required::head, "head", 54}, {&Required::hhea, "hhea", 36}, {&Required::hmtx, "hmtx", 0},
        {&Required::maxp, "maxp", 6},  {&Required::cmap, "cmap", 4},  {&Required::name, "name", 6},
    };
    for (const auto& n : kNeeded) {
        const Table& t = r.*n.table;
        if (!t.present)
            return Refuse(problem, "it has no \"" + std::string(n.tag) + "\" table, which every font needs");
        if (t.length < n.least)
            return Refuse(problem, "its \"" + std::string(n.tag) + "\" table of " + Num(t.length) +
                                       " bytes is shorter than that table is");
    }
    // "glyf" and "loca" count only as a pair, since "loca" holds the positions of the glyphs
    // within "glyf".
    const bool outlines = r.glyf.present && r.loca.present;
    if (!outlines && !r.cff.present && !r.cff2.present)
        return Refuse(problem, "it has no glyph outlines (neither \"glyf\" with \"loca\" nor \"CFF \")");

    const uint8_t* head = data + r.head.offset;
    if (Be32(head + 12) != 0x5F0F3CF5)
        return Refuse(problem, "its \"head\" table lacks the font's magic number");
    const uint32_t locaFormat = Be16(head + 50);
    if (locaFormat > 1)
        return Refuse(problem, "its \"head\" table names an index format " + Num(locaFormat) + " no font has");

    const uint32_t glyphs = Be16(data + r.maxp.offset + 4);
    if (glyphs == 0)
        return Refuse(problem, "its \"maxp\" table counts no glyphs");
    const uint32_t metrics = Be16(data + r.hhea.offset + 34);
    // More widths than glyphs would also make the unsigned glyphs - metrics below wrap to a huge
    // number.
    if (metrics == 0 || metrics > glyphs)
        return Refuse(problem, "its \"hhea\" table counts " + Num(metrics) + " glyph widths for " + Num(glyphs) +
                                   " glyphs");
    // A full entry takes 4 bytes and each remaining glyph 2: 100 glyphs with 60 widths need 60 * 4
    // + 40 * 2 = 320 bytes.
    if (r.hmtx.length < uint64_t(metrics) * 4 + uint64_t(glyphs - metrics) * 2)
        return Refuse(problem, "its \"hmtx\" table of " + Num(r.hmtx.length) + " bytes is too short for " +
                                   Num(glyphs) + " glyphs");
    // The index has one entry more than there are glyphs, to mark the last one's end: 100 glyphs
    // need 202 bytes in format 0 and 404 in format 1.
    if (outlines && r.loca.length < uint64_t(glyphs + 1) * (locaFormat ? 4 : 2))
        return Refuse(problem, "its \"loca\" table of " + Num(r.loca.length) + " bytes is too short for " +
                                   Num(glyphs) + " glyphs");

    // The character map: its encodings' subtables inside the table.
    const uint8_t* cmap = data + r.cmap.offset;
    const uint64_t encodings = Be16(cmap + 2);
    if (4 + encodings * 8 > r.cmap.length)
        return Refuse(problem, "its \"cmap\" table lists " + Num(encodings) + " encodings past its end");
    for (uint64_t i = 0; i < encodings; ++i) {
        // The record's last four bytes give the subtable's offset, counted from the start of
        // "cmap", not of the file.
        uint64_t at = Be32(cmap + 4 + i * 8 + 4);
        // Four bytes cover the format and a 16-bit length; the longer length fields get their own
        // test below.
        if (at + 4 > r.cmap.length)
            return Refuse(problem, "an encoding of its \"cmap\" table lies past the table's end");
        uint32_t format = Be16(cmap + at);
        // The formats with a 16-bit length, format 14 with a 32-bit one
        // right after it, and the others with one after a reserved word.
        uint64_t length = 0;
        if (format < 8)
            length = Be16(cmap + at + 2);
        else if (format == 14)
            length = at + 6 <= r.cmap.length ? Be32(cmap + at + 2) : 0;
        else
            length = at + 8 <= r.cmap.length ? Be32(cmap + at + 4) : 0;
        // A length field that did not fit was left as 0, so it is refused here too.
        if (length < 4 || at + length > r.cmap.length)
            return Refuse(problem, "an encoding of its \"cmap\" table runs past the table's end");
    }

    // The names: their records and strings inside the table.
    const uint8_t* name = data + r.name.offset;
    const uint64_t records = Be16(name + 2), strings = Be16(name + 4);
    if (6 + records * 12 > r.name.length || strings > r.name.length)
        return Refuse(problem, "its \"name\" table lists " + Num(records) + " names past its end");
    for (uint64_t i = 0; i < records; ++i) {
        const uint8_t* rec = name + 6 + i * 12;
        // A record holds the string's length at 8 and its offset at 10, counted from the string
        // storage: storage at 78, offset 20 and length 10 need a table of 108 bytes.
        if (strings + Be16(rec + 10) + Be16(rec + 8) > r.name.length)
            return Refuse(problem, "a name of its \"name\" table lies past the table's end");
    }
    return true;
}

// One font: its directory at the offset, every table inside the file.
bool CheckFont(const uint8_t* data, size_t size, uint64_t at, std::string& problem)
{
    if (at + 12 > size)
        return Refuse(problem, "the file of " + Num(size) + " bytes ends inside its table directory");
    const uint32_t version = Be32(data + at);
    if (version != 0x00010000 && version != Tag("OTTO") && version != Tag("true"))
        return Refuse(problem, "it is not a TrueType or OpenType font");
    const uint32_t count = Be16(data + at + 4);
    if (count == 0 || count > kMaxFontTables)
        return Refuse(problem, "its directory lists " + Num(count) + " tables; a font has 1 to " +
                                   Num(kMaxFontTables));
    // The header takes 12 bytes and each entry 16, so 10 tables at offset 0 end at 172.
    const uint64_t directoryEnd = at + 12 + uint64_t(count) * 16;
    if (directoryEnd > size)
        return Refuse(problem, "its directory of " + Num(count) + " tables runs past the end of the file of " +
                                   Num(size) + " bytes");
    Required required;
    // The set belongs to one font, so the fonts of a collection may each list the same tags.
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + at + 12 + uint64_t(i) * 16;
        const uint32_t tag = Be32(entry);
        const uint64_t offset = Be32(entry + 8), length = Be32(entry + 12);
        if (!seen.insert(tag).second)
            return Refuse(problem, "its directory lists the \"" + TagName(tag) + "\" table twice");
        // A collection's fonts may share tables stored before a later
        // font's directory: only the file's first header is never a table.
        if (offset < 12 || offset > size || length > size - offset)
            return Refuse(problem, "its \"" + TagName(tag) + "\" table of " + Num(length) + " bytes at offset " +
                                       Num(offset) + " does not lie inside the file of " + Num(size) + " bytes");
        // Reached only with the range inside the file, which lets CheckTables add the offset to
        // data unchecked.
        Note(required, tag, offset, length);
    }
    return CheckTables(data, required, problem);
}

}  // namespace

// With a size of 0 the data is not touched, so the pointer may then be null.
bool CheckFontFile(const uint8_t* data, size_t size, std::string& problem)
{
    if (size == 0)
        return Refuse(problem, "it is empty (0 bytes)");
    if (size < 12)
        return Refuse(problem, "it is not a TrueType or OpenType font");
    if (Be32(data) != Tag("ttcf"))
        return CheckFont(data, size, 0, problem);
    // A collection: a list of fonts, each checked.
    const uint32_t fonts = Be32(data + 8);
    if (fonts == 0 || fonts > kMaxCollectionFonts)
        return Refuse(problem, "its collection lists " + Num(fonts) + " fonts; a collection has 1 to " +
                                   Num(kMaxCollectionFonts));
    if (12 + uint64_t(fonts) * 4 > size)
        return Refuse(problem, "its collection's list of " + Num(fonts) + " fonts runs past the end of the file");
    // Offsets count from the start of the file, so each font is checked against the whole of it.
    // The first bad font refuses the collection, and a collection listed inside another fails
    // CheckFont's version test.
    for (uint32_t i = 0; i < fonts; ++i) {
        if (!CheckFont(data, size, Be32(data + 12 + i * 4), problem))
            return false;
    }
    return true;
}
