#include "Win32Bitmap.h"

#include "ThemeLimits.h"
#include "gfx/BitmapCheck.h"

#include <algorithm>
#include <cstring>

namespace {

// RLE8 codes at worst two bytes for a pixel, past the 32-bit pixels of the
// largest bitmap a theme may hold.
constexpr uint64_t kMaxCompressedFileBytes = uint64_t(theme_limits::kMaxArea) * 4 + (1u << 20);

int StrideOf(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

uint16_t KeyOf(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint16_t((red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10));
}

// A bottom-up section, as a loaded file is.
HBITMAP CreateSection(int width, int height, int bitsPerPixel, const RGBQUAD* colors, int colorCount, void** bits)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bitsPerPixel);
    info.header.biCompression = BI_RGB;
    for (int i = 0; i < colorCount; ++i)
        info.colors[i] = colors[i];
    return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

// One copy, clipped: dst (dx, dy) and src (sx, sy), w by h pixels, all inside
// both bitmaps. Empty when nothing of the request lies inside them.
struct Win32Bitmap::Area {
    int sx, sy, dx, dy, w, h;

    static bool Clip(SkinPoint srcPoint, const SkinRect& dstRect, int srcW, int srcH, int dstW, int dstH, Area& a)
    {
        a.sx = srcPoint.x;
        a.sy = srcPoint.y;
        a.dx = dstRect.left;
        a.dy = dstRect.top;
        a.w = dstRect.right - dstRect.left;
        a.h = dstRect.bottom - dstRect.top;
        int shift = std::max({0, -a.sx, -a.dx});
        a.sx += shift;
        a.dx += shift;
        a.w -= shift;
        shift = std::max({0, -a.sy, -a.dy});
        a.sy += shift;
        a.dy += shift;
        a.h -= shift;
        a.w = std::min({a.w, srcW - a.sx, dstW - a.dx});
        a.h = std::min({a.h, srcH - a.sy, dstH - a.dy});
        return a.w > 0 && a.h > 0;
    }
};

Win32Bitmap::Win32Bitmap(const std::string& name) : Bitmap(name) {}

Win32Bitmap::Win32Bitmap(int width, int height, const std::string& name) : Bitmap(name)
{
    if (width > 0 && height > 0 && MakeImage(width, height, 24, nullptr))
        MakeMask();
}

Win32Bitmap::~Win32Bitmap()
{
    FreeMask();
    FreeImage();
}

bool Win32Bitmap::MakeImage(int width, int height, int bitsPerPixel, const RGBQUAD* colorTable)
{
    void* bits = nullptr;
    HBITMAP image = CreateSection(width, height, bitsPerPixel, colorTable, colorTable ? 256 : 0, &bits);
    if (!image)
        return false;
    FreeImage();
    image_ = image;
    bits_ = static_cast<uint8_t*>(bits);
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    stride_ = StrideOf(width, bitsPerPixel);
    if (colorTable)
        colorTable_.assign(colorTable, colorTable + 256);
    else
        colorTable_.clear();
    std::memset(bits_, 0, size_t(stride_) * size_t(height));
    return true;
}

bool Win32Bitmap::MakeMask()
{
    FreeMask();
    if (!image_)
        return false;
    const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};  // 1 is white: transparent
    void* bits = nullptr;
    mask_ = CreateSection(width_, height_, 1, blackWhite, 2, &bits);
    if (!mask_)
        return false;
    maskBits_ = static_cast<uint8_t*>(bits);
    maskStride_ = StrideOf(width_, 1);
    std::memset(maskBits_, 0, size_t(maskStride_) * size_t(height_));
    return true;
}

void Win32Bitmap::FreeImage()
{
    if (image_)
        DeleteObject(image_);
    image_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = stride_ = 0;
}

void Win32Bitmap::FreeMask()
{
    if (mask_)
        DeleteObject(mask_);
    mask_ = nullptr;
    maskBits_ = nullptr;
}

uint8_t* Win32Bitmap::Row(int y) const { return bits_ + size_t(height_ - 1 - y) * size_t(stride_); }

uint8_t* Win32Bitmap::MaskRowBits(int y) const { return maskBits_ + size_t(height_ - 1 - y) * size_t(maskStride_); }

const uint8_t* Win32Bitmap::MaskRow(int y) const
{
    if (!maskBits_ || y < 0 || y >= height_)
        return nullptr;
    GdiFlush();
    return MaskRowBits(y);
}

bool Win32Bitmap::MaskBit(int x, int y) const
{
    return (MaskRowBits(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

unsigned Win32Bitmap::MaskBits(const uint8_t* row, int x, int n)
{
    // The n bits from x, the first in the highest bit; the byte after x's is
    // read only when those bits reach into it (it may lie past the row).
    unsigned first = unsigned(x >> 3), last = unsigned((x + n - 1) >> 3);
    unsigned pair = unsigned(row[first]) << 8 | (last != first ? row[last] : 0u);
    return (pair << (x & 7)) >> 8 & (0xFF00u >> n & 0xFFu);
}

void Win32Bitmap::PutMaskBits(uint8_t* row, int x, int n, unsigned bits)
{
    unsigned shift = unsigned(x & 7);
    unsigned keep = (0xFF00u >> n & 0xFFu) << 8 >> shift;  // the n places, over two bytes
    unsigned put = (bits << 8 >> shift) & keep;
    unsigned at = unsigned(x >> 3);
    row[at] = uint8_t((row[at] & ~(keep >> 8)) | (put >> 8));
    if (keep & 0xFFu)
        row[at + 1] = uint8_t((row[at + 1] & ~keep) | put);
}

void Win32Bitmap::ReadRgb(int x, int y, uint8_t bgr[3]) const
{
    const uint8_t* row = Row(y);
    if (bitsPerPixel_ == 24) {
        std::memcpy(bgr, row + x * 3, 3);
    } else {
        const RGBQUAD& c = colorTable_[row[x]];
        bgr[0] = c.rgbBlue;
        bgr[1] = c.rgbGreen;
        bgr[2] = c.rgbRed;
    }
}

bool Win32Bitmap::IsOpaqueAt(const SkinPoint& point) const
{
    if (!image_ || point.x < 0 || point.y < 0 || point.x >= width_ || point.y >= height_)
        return false;
    if (!mask_)
        return true;
    GdiFlush();
    return !MaskBit(point.x, point.y);
}

bool Win32Bitmap::GetPixel(const SkinPoint& point, SkinColor& out) const
{
    out = SkinColor();
    if (!image_ || point.x < 0 || point.y < 0 || point.x >= width_ || point.y >= height_)
        return false;
    GdiFlush();
    uint8_t bgr[3];
    ReadRgb(point.x, point.y, bgr);
    out.blue = bgr[0];
    out.green = bgr[1];
    out.red = bgr[2];
    return true;
}

bool Win32Bitmap::ReadPixels(const SkinRect& area, SkinColor* out) const
{
    if (!image_ || area.left < 0 || area.top < 0 || area.right > width_ || area.bottom > height_ ||
        area.left > area.right || area.top > area.bottom)
        return false;
    GdiFlush();
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x, ++out) {
            uint8_t bgr[3];
            ReadRgb(x, y, bgr);
            out->blue = bgr[0];
            out->green = bgr[1];
            out->red = bgr[2];
        }
    }
    return true;
}

void Win32Bitmap::GetSize(SkinPoint& out) const
{
    out.x = width_;
    out.y = height_;
}

namespace {

// The file's bytes that the check needs (its head, or all of it for a
// compressed stream), checked: 0 with the layout, or 47 with what is wrong.
// With pixels, the layout is also weighed as one to load; an uncompressed
// file's pixels past the head are left for the loader to read a band at a
// time.
int ReadCheckedFile(const std::string& path, bool pixels, std::vector<uint8_t>& bytes, BitmapLayout& layout,
                    std::string& message)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        message = "File " + path + " not found";
        return 47;
    }
    LARGE_INTEGER fileSize{};
    bool read = GetFileSizeEx(file, &fileSize) && fileSize.QuadPart >= 0;
    auto readUpTo = [&](uint64_t count) {
        bytes.resize(size_t(std::min<uint64_t>(count, uint64_t(fileSize.QuadPart))));
        DWORD got = 0;
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        return ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size();
    };
    read = read && readUpTo(kBitmapHeadBytes);
    bool whole = read && BitmapNeedsWholeFile(bytes.data(), bytes.size()) && bytes.size() < uint64_t(fileSize.QuadPart);
    // A compressed stream is walked whole; no stream of a bitmap the theme
    // may hold is larger than its pixels uncompressed.
    if (whole && uint64_t(fileSize.QuadPart) > kMaxCompressedFileBytes) {
        CloseHandle(file);
        message = "its " + std::to_string(fileSize.QuadPart) + " bytes are more than any compressed bitmap the player "
                  "shows";
        return 47;
    }
    if (whole)
        read = readUpTo(uint64_t(fileSize.QuadPart));
    bool good = read && CheckBitmapFile(bytes.data(), bytes.size(), uint64_t(fileSize.QuadPart), layout, message);
    // Whoever loads a bitmap has weighed its size first (the theme's limits);
    // this only keeps an image of any other size from being made, and the
    // read of its pixels bounded.
    if (read && good && pixels &&
        (layout.width > theme_limits::kMaxSide || layout.height > theme_limits::kMaxSide ||
         int64_t(layout.width) * layout.height > theme_limits::kMaxArea ||
         layout.pixelOffset > kMaxCompressedFileBytes)) {
        CloseHandle(file);
        message = "its " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                  " pixels from offset " + std::to_string(layout.pixelOffset) +
                  " are more than a player bitmap may hold";
        return 47;
    }
    CloseHandle(file);
    if (!read) {
        message = "it cannot be read";
        return 47;
    }
    return good ? 0 : 47;
}

}  // namespace

int Win32Bitmap::ProbeFile(const std::string& path, int32_t& width, int32_t& height, std::string& message)
{
    std::vector<uint8_t> bytes;
    BitmapLayout layout;
    int code = ReadCheckedFile(path, false, bytes, layout, message);
    width = layout.width;
    height = layout.height;
    return code;
}

// The pixels of a checked uncompressed file that lie past its head, read and
// decoded a band of rows at a time into the image: a 4096 x 4096 file read
// whole first is 48 MB more of fresh memory, which took longer than the
// decoding itself (0.6 to 1.2 s against 0.1 s on a busy machine). The colour
// table (inside the head) is put before each band, so each band decodes as a
// bitmap of its own rows.
bool Win32Bitmap::DecodeInBands(const std::string& path, const std::vector<uint8_t>& head, const BitmapLayout& layout)
{
    const uint64_t tableEnd = layout.tableOffset + uint64_t(layout.tableEntries) * layout.tableEntryBytes;
    if (tableEnd > head.size())
        return false;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const uint64_t stride = layout.pixelBytes / uint64_t(layout.height);
    const int32_t rowsPerBand = int32_t(std::max<uint64_t>(1, (uint64_t(1) << 20) / stride));
    std::vector<uint8_t> band(size_t(tableEnd + stride * uint64_t(std::min(rowsPerBand, layout.height))));
    std::copy(head.begin(), head.begin() + ptrdiff_t(tableEnd), band.begin());
    bool read = true;
    for (int32_t first = 0; read && first < layout.height; first += rowsPerBand) {
        const int32_t rows = std::min(rowsPerBand, layout.height - first);
        BitmapLayout part = layout;
        part.height = rows;
        part.pixelOffset = tableEnd;
        part.pixelBytes = stride * uint64_t(rows);
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(layout.pixelOffset + stride * uint64_t(first));
        DWORD got = 0;
        read = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
               ReadFile(file, band.data() + tableEnd, DWORD(part.pixelBytes), &got, nullptr) &&
               got == part.pixelBytes;
        // The file's rows from first on are the picture's from the top in a
        // top-down file, from the bottom in a bottom-up one.
        const int32_t topRow = layout.topDown ? first : layout.height - first - rows;
        if (read)
            DecodeBitmapPixels(band.data(), size_t(tableEnd + part.pixelBytes), part, Row(topRow), -ptrdiff_t(stride_));
    }
    CloseHandle(file);
    return read;
}

int Win32Bitmap::LoadBitmapFromDisk(const std::string& path)
{
    // The pixels are decoded here from the checked bytes, not by the system's
    // loader: that one trusts the header, and it drew top-down bitmaps as one
    // colour, read the old header's three-byte colour table as four-byte
    // entries and did not know the 52- and 56-byte headers at all.
    std::vector<uint8_t> bytes;
    BitmapLayout layout;
    std::string problem;
    if (ReadCheckedFile(path, true, bytes, layout, problem) != 0) {
        SetErrorText(problem);
        return 47;
    }
    if (!MakeImage(layout.width, layout.height, 24, nullptr)) {
        SetErrorText("there is no memory for its " + std::to_string(layout.width) + " x " +
                     std::to_string(layout.height) + " pixels");
        return 47;
    }
    GdiFlush();
    // The section is bottom-up: the picture's top row is its last.
    if (layout.pixelOffset + layout.pixelBytes <= bytes.size()) {
        DecodeBitmapPixels(bytes.data(), bytes.size(), layout, Row(0), -ptrdiff_t(stride_));
    } else if (!DecodeInBands(path, bytes, layout)) {
        FreeImage();
        SetErrorText("it cannot be read");
        return 47;
    }
    FreeMask();
    if (hasTransColor_)
        BuildMask();
    return 0;
}

void Win32Bitmap::BuildMask()
{
    FreeMask();
    if (!hasTransColor_ || !MakeMask())
        return;
    GdiFlush();
    for (int y = 0; y < height_; ++y) {
        uint8_t* maskRow = MaskRowBits(y);
        for (int x = 0; x < width_; ++x) {
            uint8_t bgr[3];
            ReadRgb(x, y, bgr);
            if (bgr[0] == transColor_.blue && bgr[1] == transColor_.green && bgr[2] == transColor_.red)
                maskRow[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
}

int Win32Bitmap::Copy(const Win32Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect, bool transparent)
{
    if (!src.image_)
        return 1;
    Area a;
    if (!image_ || !Area::Clip(srcPoint, dstRect, src.width_, src.height_, width_, height_, a))
        return 0;
    // An 8-bit target only takes the bytes of a source that shares its table.
    if (bitsPerPixel_ == 8 && src.bitsPerPixel_ != 8)
        return 0;
    GdiFlush();
    bool masked = transparent && src.mask_;
    int bytes = bitsPerPixel_ / 8;
    bool sameForm = src.bitsPerPixel_ == bitsPerPixel_;
    for (int row = 0; row < a.h; ++row) {
        uint8_t* out = Row(a.dy + row) + a.dx * bytes;
        const uint8_t* in = src.Row(a.sy + row) + (sameForm ? a.sx * bytes : 0);
        if (!masked && sameForm) {
            std::memmove(out, in, size_t(a.w) * size_t(bytes));
            continue;
        }
        // Eight pixels at a time by their mask bits: a control drawn over a
        // whole window passes millions of them, most in runs that are all
        // shown or all transparent.
        const uint8_t* maskRow = masked ? src.MaskRowBits(a.sy + row) : nullptr;
        for (int col = 0; col < a.w; col += 8) {
            int n = std::min(8, a.w - col);
            unsigned clear = maskRow ? MaskBits(maskRow, a.sx + col, n) : 0;
            if (clear == (0xFF00u >> n & 0xFFu))
                continue;
            if (clear == 0 && sameForm) {
                std::memcpy(out + size_t(col) * bytes, in + size_t(col) * bytes, size_t(n) * size_t(bytes));
                continue;
            }
            for (int k = 0; k < n; ++k) {
                if (clear & (0x80u >> k))
                    continue;
                uint8_t* at = out + size_t(col + k) * bytes;
                if (sameForm)
                    std::memcpy(at, in + size_t(col + k) * bytes, size_t(bytes));
                else
                    src.ReadRgb(a.sx + col + k, a.sy + row, at);
            }
        }
    }
    return 0;
}

int Win32Bitmap::CopyFrom(const Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect)
{
    return Copy(static_cast<const Win32Bitmap&>(src), srcPoint, dstRect, false);
}

int Win32Bitmap::DrawTransparent(const Bitmap& src, const SkinPoint& srcPoint, const SkinRect& dstRect)
{
    return Copy(static_cast<const Win32Bitmap&>(src), srcPoint, dstRect, true);
}

int Win32Bitmap::CopyMaskFrom(const Bitmap& bitmap, const SkinPoint& srcPoint, const SkinRect& dstRect)
{
    const Win32Bitmap& src = static_cast<const Win32Bitmap&>(bitmap);
    if (!mask_)
        return 1;
    Area a;
    // A source without an image still has a size of 0: nothing to copy.
    int srcW = src.image_ ? src.width_ : 0;
    int srcH = src.image_ ? src.height_ : 0;
    if (!src.mask_) {
        srcW = dstRect.right - dstRect.left + std::max(0, srcPoint.x);
        srcH = dstRect.bottom - dstRect.top + std::max(0, srcPoint.y);
    }
    if (!Area::Clip(srcPoint, dstRect, srcW, srcH, width_, height_, a))
        return 0;
    GdiFlush();
    for (int row = 0; row < a.h; ++row) {
        uint8_t* out = MaskRowBits(a.dy + row);
        const uint8_t* in = src.mask_ ? src.MaskRowBits(a.sy + row) : nullptr;
        for (int col = 0; col < a.w; col += 8) {
            int n = std::min(8, a.w - col);
            PutMaskBits(out, a.dx + col, n, in ? MaskBits(in, a.sx + col, n) : 0);
        }
    }
    return 0;
}

Bitmap* Win32Bitmap::Clone() const
{
    Win32Bitmap* copy = new Win32Bitmap(width_, height_, name_);
    if (hasTransColor_)
        copy->SetTransColor(transColor_);
    SkinRect whole{0, 0, width_, height_};
    copy->CopyFrom(*this, SkinPoint{0, 0}, whole);
    copy->CopyMaskFrom(*this, SkinPoint{0, 0}, whole);
    return copy;
}

int Win32Bitmap::ClearMask(const SkinRect& rect)
{
    if (!mask_)
        return 1;
    int left = std::max(0, rect.left), right = std::min(width_, rect.right);
    int top = std::max(0, rect.top), bottom = std::min(height_, rect.bottom);
    GdiFlush();
    for (int y = top; y < bottom; ++y) {
        uint8_t* row = MaskRowBits(y);
        for (int x = left; x < right; x += 8) {
            int n = std::min(8, right - x);
            PutMaskBits(row, x, n, 0xFF00u >> n & 0xFFu);
        }
    }
    return 0;
}

void Win32Bitmap::AddToHistogram(uint16_t* histogram) const
{
    if (!image_)
        return;
    GdiFlush();
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            uint8_t bgr[3];
            ReadRgb(x, y, bgr);
            // Only a transparent colour that was set is left out: black is an
            // ordinary colour of a bitmap without one.
            if (hasTransColor_ && bgr[0] == transColor_.blue && bgr[1] == transColor_.green &&
                bgr[2] == transColor_.red)
                continue;
            uint16_t& counter = histogram[KeyOf(bgr[2], bgr[1], bgr[0])];
            if (counter != 0xFFFF)
                ++counter;
        }
    }
}

int Win32Bitmap::RemapToPalette(const uint16_t* map, const RGBQUAD* colorTable)
{
    if (!image_)
        return 1;
    if (bitsPerPixel_ != 24)
        return 0;
    GdiFlush();
    Win32Bitmap remapped(name_);
    if (!remapped.MakeImage(width_, height_, 8, colorTable))
        return 2;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* in = Row(y);
        uint8_t* out = remapped.Row(y);
        for (int x = 0; x < width_; ++x, in += 3)
            out[x] = uint8_t(map[KeyOf(in[2], in[1], in[0])] + 10);
    }
    // The mask made from the colours before remapping stays.
    std::swap(image_, remapped.image_);
    std::swap(bits_, remapped.bits_);
    std::swap(stride_, remapped.stride_);
    std::swap(bitsPerPixel_, remapped.bitsPerPixel_);
    std::swap(colorTable_, remapped.colorTable_);
    return 0;
}
