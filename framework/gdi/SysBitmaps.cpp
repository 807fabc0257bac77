/*
 * Builds two kinds of bitmap for the interface. A packed bitmap resource is checked, copied,
 * recoloured in memory by MapColour and turned into a device bitmap that belongs to the caller.
 * The radio dot is drawn once into a monochrome bitmap held by a static object, so callers share
 * that handle and must not delete it.
 */
#include "gdi/SysBitmaps.h"

#include <cstring>
#include <vector>

namespace {

struct ColourPair {
    BYTE r, g, b;
    int sysColor;
};

const ColourPair kButtonColours[] = {
    {0x00, 0x00, 0x00, COLOR_BTNTEXT},
    {0x80, 0x80, 0x80, COLOR_BTNSHADOW},
    {0xC0, 0xC0, 0xC0, COLOR_BTNFACE},
    {0xFF, 0xFF, 0xFF, COLOR_BTNHIGHLIGHT},
};

// Replaces a blue, green, red triple in place when it is one of the four.
void MapColour(BYTE* bgr)
{
    for (const ColourPair& c : kButtonColours) {
        // Colour table entries and 24 or 32-bit pixels both start with blue, green, red, so one
        // function serves both.
        if (bgr[0] == c.b && bgr[1] == c.g && bgr[2] == c.r) {
            COLORREF to = ::GetSysColor(c.sysColor);
            bgr[0] = GetBValue(to);
            bgr[1] = GetGValue(to);
            bgr[2] = GetRValue(to);
            // Stops at the first match; otherwise a new colour equal to a later row, say black
            // turned into 0x808080, would be replaced again.
            return;
        }
    }
}

}  // namespace

HBITMAP AfxLoadSysColorBitmap(HINSTANCE hInst, HRSRC hRsrc)
{
    HGLOBAL mem = hRsrc ? ::LoadResource(hInst, hRsrc) : nullptr;
    const BYTE* data = mem ? static_cast<const BYTE*>(::LockResource(mem)) : nullptr;
    // Stays 0 when the resource is missing or cannot be loaded, so the size test below covers
    // those cases too.
    DWORD size = data ? ::SizeofResource(hInst, hRsrc) : 0;
    BITMAPINFOHEADER head;
    if (size < sizeof head)
        return nullptr;
    std::memcpy(&head, data, sizeof head);
    // Everything read below is checked against the resource's size first.
    const WORD bits = head.biBitCount;
    if (head.biSize < sizeof head || head.biSize > size || head.biCompression != BI_RGB || head.biPlanes != 1 ||
        head.biWidth <= 0 || head.biHeight == 0 || head.biWidth > 0x8000 || head.biHeight > 0x8000 ||
        head.biHeight < -0x8000 || !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32))
        return nullptr;
    // A zero biClrUsed means a full table, 16 entries at 4 bits. Above 8 bits a table is optional,
    // but its entries still have to be skipped to reach the pixels.
    DWORD colours = bits <= 8 ? (head.biClrUsed ? head.biClrUsed : (1u << bits)) : head.biClrUsed;
    if (colours > 256)
        return nullptr;
    DWORD headerBytes = head.biSize + colours * sizeof(RGBQUAD);
    // Rows are padded to 4 bytes: 17 pixels at 4 bits are 68 bits, and (68 + 31) / 32 * 4 gives 12
    // bytes.
    DWORD stride = ((static_cast<DWORD>(head.biWidth) * bits + 31) / 32) * 4;
    DWORD rows = static_cast<DWORD>(head.biHeight < 0 ? -head.biHeight : head.biHeight);
    DWORD pixelBytes = stride * rows;
    if (headerBytes > size || pixelBytes > size - headerBytes)
        return nullptr;

    // Resource memory is read-only, so the colours are changed in a copy.
    std::vector<BYTE> copy(data, data + headerBytes + pixelBytes);
    BYTE* table = copy.data() + head.biSize;
    BYTE* pixels = copy.data() + headerBytes;
    if (bits <= 8) {
        for (DWORD i = 0; i < colours; ++i)
            MapColour(table + i * sizeof(RGBQUAD));
    } else {
        // 3 or 4 bytes per pixel; a fourth byte is left as it was.
        DWORD step = bits / 8;
        for (DWORD y = 0; y < rows; ++y)
            for (LONG x = 0; x < head.biWidth; ++x)
                MapColour(pixels + y * stride + static_cast<DWORD>(x) * step);
    }

    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateDIBitmap(screen, reinterpret_cast<BITMAPINFOHEADER*>(copy.data()), CBM_INIT, pixels,
                                      reinterpret_cast<BITMAPINFO*>(copy.data()), DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

namespace {

// Equal margins centre the dot: a width of 15 gives dx = 5 and an ellipse from 5 to 10, five
// pixels; 16 gives 6 to 10, four pixels.
HBITMAP MakeRadioCheckBitmap()
{
    int cx = ::GetSystemMetrics(SM_CXMENUCHECK);
    int cy = ::GetSystemMetrics(SM_CYMENUCHECK);
    HBITMAP bitmap = ::CreateBitmap(cx, cy, 1, 1, nullptr);
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!bitmap || !dc) {
        if (dc)
            ::DeleteDC(dc);
        return bitmap;
    }
    // Kept so it can be put back: the new bitmap must be out of this DC before other code can
    // select it.
    HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
    ::PatBlt(dc, 0, 0, cx, cy, WHITENESS);
    // A dot of four or five pixels in the middle, as a radio button's.
    int dx = cx / 2 - 2, dy = cy / 2 - 2;
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    ::Ellipse(dc, dx, dy, cx - dx, cy - dy);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);
    return bitmap;
}

struct RadioCheckBitmap {
    HBITMAP handle = MakeRadioCheckBitmap();
    ~RadioCheckBitmap()
    {
        if (handle)
            ::DeleteObject(handle);
    }
};

}  // namespace

HBITMAP AfxGetRadioCheckBitmap()
{
    // Built on the first call only; a null handle from a failed attempt is kept too and not tried
    // again.
    static RadioCheckBitmap bitmap;
    return bitmap.handle;
}
