/*
 * Reads a bitmap file's bytes in two passes that share one BitmapLayout. CheckBitmapFile weighs
 * header, masks, colour table and pixel area against the sizes it is given, filling the layout as
 * it goes and wording the first problem it meets; for a run-length file it ends by walking the
 * stream with WalkRle. DecodeBitmapPixels then relies on that layout to write 24-bit rows, through
 * PaintRle for compressed files and directly for the others. The check must therefore have
 * returned true for the same bytes before decoding. BitmapNeedsWholeFile comes earlier still,
 * telling from the header whether the check will need more than the file's head.
 */
#include "gfx/BitmapCheck.h"

#include "ByteOrder.h"

#include <climits>

namespace {

// The file header: "BM", size, two reserved words, the pixels' offset.
constexpr size_t kFileHeader = 14;
// Header kinds by their size: the old core header with 16-bit sizes, and the
// info header with its longer versions (masks, then colour space).
constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kInfoHeaderMasks = 52;
constexpr uint32_t kInfoHeaderAlpha = 56;
constexpr uint32_t kV4Header = 108;
constexpr uint32_t kV5Header = 124;

// These are the raw values of the header's compression field, which the layout keeps unchanged;
// CheckBitmapFile refuses any other value.
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };


// Returns false every time, so a failed check can store its message and leave in a single return
// statement.
bool Refuse(std::string& problem, const std::string& text)
{
    problem = text;
    return false;
}

std::string Num(uint64_t v) { return std::to_string(v); }

// A colour mask: some bits, all in one run, inside the pixel.
bool MaskFits(uint32_t mask, int32_t bitCount)
{
    // An empty mask has to go first: it would pass the run test below.
    if (mask == 0)
        return false;
    // A shift by 32 is undefined for a 32-bit value, and a 32-bit pixel has no bits above it to
    // test anyway.
    if (bitCount < 32 && (mask >> bitCount) != 0)
        return false;
    // Isolates the lowest set bit. Adding it to an unbroken run carries right through: 0x7C00 +
    // 0x0400 = 0x8000, which shares no bit with the mask. With a gap, 0x0500 + 0x0100 = 0x0600
    // still shares 0x0400 and is refused. A run that reaches bit 31 wraps to 0 and passes.
    uint32_t low = mask & (~mask + 1);
    return ((mask + low) & mask) == 0;
}

// The run-length stream (bottom-up rows) walked over its bytes: every run,
// copy and jump must stay inside the image, and the stream must end with its
// end-of-bitmap mark before its bytes do.
bool WalkRle(const uint8_t* p, size_t size, const BitmapLayout& layout, std::string& problem)
{
    const bool four = layout.compression == kRle4;
    // Held in 64 bits so that adding a count or a jump to the position cannot wrap before it is
    // compared with the size.
    int64_t x = 0, y = 0;
    size_t at = 0;
    auto outside = [&] {
        return Refuse(problem, "its compressed pixels reach outside its " + Num(uint32_t(layout.width)) + " x " +
                                   Num(uint32_t(layout.height)) + " pixels");
    };
    // Each command is a pair of bytes: a count above 0 repeats the second byte, while a count of 0
    // makes the second byte an escape code.
    while (at + 2 <= size) {
        uint32_t count = p[at], value = p[at + 1];
        at += 2;
        if (count > 0) {
            // Only painting needs y below the height. Here x may reach the width exactly, which is
            // a full row; the next run must then follow an end of row or a jump.
            if (y >= layout.height || x + count > layout.width)
                return outside();
            x += count;
            continue;
        }
        if (value == 0) {  // end of the row
            x = 0;
            ++y;
            // y may equal the height, since a stream can close its last row before the
            // end-of-bitmap mark; a run painted there is refused above.
            if (y > layout.height)
                return outside();
        } else if (value == 1) {  // end of the bitmap
            return true;
        } else if (value == 2) {  // a jump right and up
            if (at + 2 > size)
                break;
            // Both distances are unsigned bytes, so a jump cannot go back left or down.
            x += p[at];
            y += p[at + 1];
            at += 2;
            if (x > layout.width || y > layout.height)
                return outside();
        } else {  // value pixels copied as they stand, padded to a word
            // RLE4 packs two pixels to a byte, rounded up: 5 pixels take 3 bytes, and the padding
            // below makes them 4. In RLE8, 5 pixels take 5 bytes, padded to 6.
            size_t bytes = four ? (value + 1) / 2 : value;
            bytes += bytes & 1;
            // The subtraction cannot wrap, because at never passes size here.
            if (bytes > size - at)
                break;
            if (y >= layout.height || x + value > layout.width)
                return outside();
            x += value;
            at += bytes;
        }
    }
    // Reached when a jump or copy is cut short, and also when the bytes run out without an
    // end-of-bitmap mark.
    return Refuse(problem, "its compressed pixels run past the end of their " + Num(size) + " bytes");
}

}  // namespace

bool BitmapNeedsWholeFile(const uint8_t* data, size_t size)
{
    // The compression field ends 20 bytes into the info header, so fewer bytes cannot answer the
    // question. The core header has no such field and is left out by its size.
    if (size < kFileHeader + 20 || GetLe32(data + kFileHeader) < kInfoHeader)
        return false;
    uint32_t compression = GetLe32(data + kFileHeader + 16);
    return compression == kRle8 || compression == kRle4;
}

// The order of the checks matters: each one makes the reads and subtractions after it valid. On
// false, the layout may be partly filled and must not be used; on true, problem is left as it was.
bool CheckBitmapFile(const uint8_t* data, size_t have, uint64_t fileSize, BitmapLayout& layout,
                     std::string& problem)
{
    layout = BitmapLayout();
    // What the header and table need lies in the bytes in hand; the pixels
    // are weighed against the whole file.
    const uint64_t size = fileSize;
    if (have > fileSize)
        have = size_t(fileSize);
    // The four extra bytes cover the header's own size field, so both reads below stay inside the
    // data, and have - kFileHeader cannot wrap later.
    if (have < kFileHeader + 4 || data[0] != 'B' || data[1] != 'M')
        return Refuse(problem, "it is not a bitmap (a bitmap file begins with \"BM\")");
    const uint32_t offset = GetLe32(data + 10);
    const uint32_t headerSize = GetLe32(data + kFileHeader);
    const uint8_t* h = data + kFileHeader;
    const bool core = headerSize == kCoreHeader;
    if (!core && headerSize != kInfoHeader && headerSize != kInfoHeaderMasks && headerSize != kInfoHeaderAlpha &&
        headerSize != kV4Header && headerSize != kV5Header)
        return Refuse(problem, "its header of " + Num(headerSize) + " bytes is of no kind of bitmap the player reads");
    if (have - kFileHeader < headerSize)
        return Refuse(problem, "the file of " + Num(size) + " bytes ends inside its header");

    uint32_t planes, clrUsed = 0;
    int64_t height;
    // The core header's sizes are unsigned 16-bit numbers, so such a file cannot be top-down. It
    // carries neither compression nor a colour count; both keep their 0.
    if (core) {
        layout.width = int32_t(GetLe16(h + 4));
        height = GetLe16(h + 6);
        planes = GetLe16(h + 8);
        layout.bitCount = int32_t(GetLe16(h + 10));
    } else {
        layout.width = int32_t(GetLe32(h + 4));
        height = int32_t(GetLe32(h + 8));
        planes = GetLe16(h + 12);
        layout.bitCount = int32_t(GetLe16(h + 14));
        layout.compression = GetLe32(h + 16);
        clrUsed = GetLe32(h + 32);
    }
    if (layout.width <= 0)
        return Refuse(problem, "its width of " + std::to_string(layout.width) + " pixels is not above 0");
    // INT32_MIN has no positive counterpart in 32 bits, so the negation below would not fit
    // layout.height.
    if (height == 0 || height == INT32_MIN)
        return Refuse(problem, "its height of " + std::to_string(height) + " pixels cannot be drawn");
    layout.topDown = height < 0;
    layout.height = int32_t(height < 0 ? -height : height);
    if (planes != 1)
        return Refuse(problem, "it has " + Num(planes) + " planes; a bitmap has 1");
    const int32_t bits = layout.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Refuse(problem, "it has " + Num(uint32_t(bits)) + " bits a pixel; a bitmap has 1, 4, 8, 16, 24 or 32");
    if (core && (bits == 16 || bits == 32))
        return Refuse(problem, "its old-style header cannot have " + Num(uint32_t(bits)) + " bits a pixel");

    const uint32_t c = layout.compression;
    const bool rle = c == kRle8 || c == kRle4;
    if (c != kRgb && !rle && c != kBitFields)
        return Refuse(problem, "its compression " + Num(c) + " is none the player reads (none, RLE8, RLE4, bit fields)");
    if ((c == kRle8 && bits != 8) || (c == kRle4 && bits != 4) || (c == kBitFields && bits != 16 && bits != 32))
        return Refuse(problem, "its compression " + Num(c) + " does not go with " + Num(uint32_t(bits)) +
                                   " bits a pixel");
    if (rle && layout.topDown)
        return Refuse(problem, "its compressed pixels are stored top-down, which a compressed bitmap cannot be");

    // The masks: inside a longer header, or right after the info header.
    size_t tableAt = kFileHeader + headerSize;
    if (c == kBitFields) {
        // The masks start 40 bytes into the header area in either case: the longer headers contain
        // them, and after a plain info header they come next. Only the plain one needs the table
        // moved on by 12 bytes.
        const uint8_t* masks = h + kInfoHeader;
        if (headerSize == kInfoHeader) {
            if (have - tableAt < 12)
                return Refuse(problem, "the file ends inside its colour masks");
            tableAt += 12;
        }
        uint32_t red = GetLe32(masks), green = GetLe32(masks + 4), blue = GetLe32(masks + 8);
        if (!MaskFits(red, bits) || !MaskFits(green, bits) || !MaskFits(blue, bits) || (red & green) ||
            (red & blue) || (green & blue))
            return Refuse(problem, "its colour masks are not three separate runs of bits inside its " +
                                       Num(uint32_t(bits)) + "-bit pixels");
    }
    if (c == kBitFields) {
        layout.masks[0] = GetLe32(h + kInfoHeader);
        layout.masks[1] = GetLe32(h + kInfoHeader + 4);
        layout.masks[2] = GetLe32(h + kInfoHeader + 8);
    } else if (bits == 16) {  // five bits each
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (bits == 32) {  // a byte each, the top byte unused
        layout.masks[0] = 0xFF0000;
        layout.masks[1] = 0xFF00;
        layout.masks[2] = 0xFF;
    }

    // The colour table: as many entries as the depth can index, or fewer.
    const uint64_t most = bits <= 8 ? (uint64_t(1) << bits) : 256;
    // The count comes straight from the file; the limit bounds the table's size, and for up to 8
    // bits it also keeps the count to what a pixel can index, such as 16 at 4 bits.
    if (clrUsed > most)
        return Refuse(problem, "its colour table of " + Num(clrUsed) + " entries is more than the " + Num(most) +
                                   " it may have");
    // A count of 0 means a full table up to 8 bits and no table above that. An 8-bit file with a
    // plain info header and count 0 has 256 entries of 4 bytes from offset 54, so its table ends
    // at 1078.
    const uint64_t entries = clrUsed ? clrUsed : (bits <= 8 ? most : 0);
    const uint64_t tableEnd = tableAt + entries * (core ? 3 : 4);
    if (tableEnd > have)
        return Refuse(problem, "the file of " + Num(size) + " bytes ends inside its colour table of " +
                                   Num(entries) + " entries");
    layout.tableOffset = tableAt;
    // Deeper pixels hold their colours themselves; a table in such a file is stepped over but not
    // reported.
    layout.tableEntries = bits <= 8 ? uint32_t(entries) : 0;
    layout.tableEntryBytes = core ? 3 : 4;

    // The pixels: where the header says, or right after the table.
    const uint64_t pixelsAt = offset ? offset : tableEnd;
    // A gap between table and pixels is accepted, an overlap is not. DecodeBitmapPixels relies on
    // this: bytes that reach the pixels' end also hold the table.
    if (pixelsAt < tableEnd)
        return Refuse(problem, "its pixel offset " + Num(offset) + " lies inside its header and colour table");
    if (pixelsAt > size)
        return Refuse(problem, "its pixel offset " + Num(offset) + " lies past the end of the file of " + Num(size) +
                                   " bytes");
    const uint64_t room = size - pixelsAt;
    if (rle) {
        const uint32_t streamSize = GetLe32(h + 20);
        if (streamSize == 0 || streamSize > room)
            return Refuse(problem, "its compressed pixels of " + Num(streamSize) + " bytes from offset " +
                                       Num(pixelsAt) + " do not lie inside the file of " + Num(size) + " bytes");
        // The stream may fit the file and still lie beyond the bytes in hand, when the caller
        // passed only the head; WalkRle needs all of it.
        if (pixelsAt + streamSize > have)
            return Refuse(problem, "its compressed pixels were not read");
        layout.pixelOffset = pixelsAt;
        layout.pixelBytes = streamSize;
        return WalkRle(data + pixelsAt, streamSize, layout, problem);
    }
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, rounded up to 3
    // words or 12 bytes. The 64-bit arithmetic keeps a huge width from wrapping.
    const uint64_t stride = ((uint64_t(uint32_t(layout.width)) * uint32_t(bits) + 31) / 32) * 4;
    // stride <= room keeps the product inside 64 bits.
    if (stride > room || stride * uint64_t(layout.height) > room)
        return Refuse(problem, "its " + Num(uint32_t(layout.width)) + " x " + Num(uint32_t(layout.height)) +
                                   " pixels of " + Num(uint32_t(bits)) + " bits need " +
                                   Num(stride * uint64_t(layout.height)) + " bytes from offset " + Num(pixelsAt) +
                                   ", but the file holds only " + Num(size) + " bytes");
    layout.pixelOffset = pixelsAt;
    layout.pixelBytes = stride * uint64_t(layout.height);
    return true;
}

namespace {

// A colour channel of a pixel: its bits under the mask, widened to eight by
// repeating them (five bits 10110 become 10110101), so that full is 255.
class Channel {
public:
    explicit Channel(uint32_t mask) : mask_(mask)
    {
        if (mask == 0)
            return;
        // Ends because the mask is known to have a set bit.
        while (!((mask >> shift_) & 1))
            ++shift_;
        while (shift_ + bits_ < 32 && ((mask >> (shift_ + bits_)) & 1))
            ++bits_;
    }
    uint8_t Of(uint32_t pixel) const
    {
        if (bits_ == 0)
            return 0;
        uint32_t v = (pixel & mask_) >> shift_;
        // A channel of eight bits or more keeps its top eight.
        if (bits_ >= 8)
            return uint8_t(v >> (bits_ - 8));
        uint32_t out = 0;
        // Copies of the value are laid down from the top bit until the byte is full. For 10110, at
        // is 3 and gives 10110000, then -2 and gives 101, together 10110101. A negative at shifts
        // right, keeping only the bits that still fit.
        for (int at = 8 - bits_;; at -= bits_) {
            out |= at >= 0 ? v << at : v >> -at;
            if (at <= 0)
                break;
        }
        return uint8_t(out);
    }

private:
    uint32_t mask_;
    int shift_ = 0, bits_ = 0;
};

// The order matches both the file's colour table entries and the output rows.
struct Bgr {
    uint8_t b, g, r;
};

void Put(uint8_t* row, int32_t x, const Bgr& c)
{
    row[size_t(x) * 3] = c.b;
    row[size_t(x) * 3 + 1] = c.g;
    row[size_t(x) * 3 + 2] = c.r;
}

// The run-length stream painted as WalkRle walks it: rows from the bottom,
// each pixel an index, two to a byte (high half first) in RLE4.
void PaintRle(const uint8_t* p, size_t size, const BitmapLayout& layout, const Bgr* table, uint8_t* top,
              ptrdiff_t rowStep)
{
    const bool four = layout.compression == kRle4;
    const int64_t w = layout.width, h = layout.height;
    // Stream row 0 is the picture's bottom: with h = 4 it lands on output row 3.
    auto row = [&](int64_t y) { return top + ptrdiff_t(h - 1 - y) * rowStep; };
    int64_t x = 0, y = 0;
    size_t at = 0;
    while (at + 2 <= size) {
        uint32_t count = p[at], value = p[at + 1];
        at += 2;
        if (count > 0) {
            // Jumps below are not tested when they are made, so this test before painting is what
            // keeps the writes inside the image.
            if (y >= h || x + count > w)
                return;
            // In RLE4 the two halves of value alternate: 0x3A with count 3 paints indexes 3, 10,
            // 3.
            for (uint32_t i = 0; i < count; ++i, ++x)
                Put(row(y), int32_t(x), table[four ? ((i & 1) ? value & 15 : value >> 4) : value]);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (at + 2 > size)
                return;
            x += p[at];
            y += p[at + 1];
            at += 2;
        } else {
            size_t bytes = four ? (value + 1) / 2 : value;
            if (bytes > size - at || y >= h || x + value > w)
                return;
            for (uint32_t i = 0; i < value; ++i, ++x) {
                uint32_t index = four ? ((i & 1) ? p[at + i / 2] & 15 : p[at + i / 2] >> 4) : p[at + i];
                Put(row(y), int32_t(x), table[index]);
            }
            // The padding byte is skipped but not painted; leaving it out would put the next
            // command one byte off.
            at += bytes + (bytes & 1);
        }
    }
}

}  // namespace

void DecodeBitmapPixels(const uint8_t* data, size_t size, const BitmapLayout& layout, uint8_t* top,
                        ptrdiff_t rowStep)
{
    const int32_t w = layout.width, h = layout.height, bits = layout.bitCount;
    // All 256 entries start black, so any index a byte can hold is a valid one, even with a
    // shorter table.
    Bgr table[256] = {};
    for (uint32_t i = 0; i < layout.tableEntries && i < 256; ++i) {
        const uint8_t* e = data + layout.tableOffset + size_t(i) * layout.tableEntryBytes;
        // The fourth byte of a 4-byte entry is ignored.
        table[i] = Bgr{e[0], e[1], e[2]};
    }
    if (layout.pixelOffset + layout.pixelBytes > size)
        return;
    const uint8_t* pixels = data + layout.pixelOffset;
    if (layout.compression == kRle8 || layout.compression == kRle4) {
        // The stream may jump over pixels or end early, so the whole picture gets its background
        // before PaintRle runs.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                Put(top + ptrdiff_t(y) * rowStep, x, table[0]);
        PaintRle(pixels, size_t(layout.pixelBytes), layout, table, top, rowStep);
        return;
    }
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
    // Must stay the same formula as in CheckBitmapFile, which measured the pixel area with it.
    const size_t stride = ((size_t(uint32_t(w)) * uint32_t(bits) + 31) / 32) * 4;
    for (int32_t stored = 0; stored < h; ++stored) {
        const uint8_t* in = pixels + size_t(stored) * stride;
        // Stored rows run from the bottom unless the file is top-down; either way top receives the
        // picture's first row.
        uint8_t* out = top + ptrdiff_t(layout.topDown ? stored : h - 1 - stored) * rowStep;
        for (int32_t x = 0; x < w; ++x) {
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const uint32_t perByte = 8 / uint32_t(bits);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; at 1 bit, x = 9 is in byte 1 and shifts by 6.
                const uint32_t shift = 8 - uint32_t(bits) * (uint32_t(x) % perByte + 1);
                Put(out, x, table[(in[uint32_t(x) / perByte] >> shift) & ((1u << bits) - 1)]);
                break;
            }
            case 16: {
                uint32_t v = GetLe16(in + size_t(x) * 2);
                Put(out, x, Bgr{blue.Of(v), green.Of(v), red.Of(v)});
                break;
            }
            case 24:
                Put(out, x, Bgr{in[size_t(x) * 3], in[size_t(x) * 3 + 1], in[size_t(x) * 3 + 2]});
                break;
            // Only 32 bits is left here, as the check admits no other depth.
            default: {
                uint32_t v = GetLe32(in + size_t(x) * 4);
                Put(out, x, Bgr{blue.Of(v), green.Of(v), red.Of(v)});
                break;
            }
            }
        }
    }
}
