/*
 * Builds one 256-entry palette for a set of bitmaps and remaps them to it. The pixels of all
 * bitmaps are counted into a single histogram, which the median cut turns into colours and a key
 * map; the colours are then placed between the system's static entries, and each bitmap receives
 * the palette, the map and the colour table.
 */
#include "PaletteQuantiser.h"

#include "gfx/Win32Bitmap.h"

#include <memory>

namespace {

// The twenty static colours: the screen's own on a palette screen, otherwise
// those of the stock default palette (its first and last ten entries).
void SystemEntries(PALETTEENTRY entries[256])
{
    HDC screen = GetDC(nullptr);
    UINT got = GetSystemPaletteEntries(screen, 0, 256, entries);
    ReleaseDC(nullptr, screen);
    if (got == 256)
        return;
    PALETTEENTRY stock[20] = {};
    GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, stock);
    for (int i = 0; i < 10; ++i) {
        // Stock entries 10-19 land at 246-255, leaving 10-245 free for the caller's colours.
        entries[i] = stock[i];
        entries[246 + i] = stock[10 + i];
    }
}

}  // namespace

HPALETTE CreateSkinPalette(const PaletteColor* colors, int count, RGBQUAD colorTable[256])
{
    // Laid out like LOGPALETTE, which declares room for just one entry, so that the cast below can
    // pass all 256.
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } logical{};
    logical.version = 0x300;
    logical.count = 256;
    SystemEntries(logical.entries);
    for (int i = 0; i < kMaxPaletteColors; ++i) {
        PALETTEENTRY& e = logical.entries[10 + i];
        // PC_NOCOLLAPSE asks for a system palette slot of its own instead of a match to a colour
        // already there.
        e = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
        if (i < count)
            e = PALETTEENTRY{colors[i].red, colors[i].green, colors[i].blue, PC_NOCOLLAPSE};
    }
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = logical.entries[i];
        colorTable[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
}

HPALETTE QuantiseBitmaps(const std::vector<Win32Bitmap*>& bitmaps)
{
    std::unique_ptr<uint16_t[]> histogram(new uint16_t[kHistogramSize]());
    for (const Win32Bitmap* bitmap : bitmaps)
        bitmap->AddToHistogram(histogram.get());
    PaletteColor colors[kMaxPaletteColors] = {};
    // From here on the histogram holds indices counted from 0, while the colours themselves start
    // at entry 10 of the table.
    int count = MedianCut(histogram.get(), colors, kMaxPaletteColors);
    RGBQUAD table[256];
    HPALETTE palette = CreateSkinPalette(colors, count, table);
    if (!palette)
        return nullptr;
    for (Win32Bitmap* bitmap : bitmaps) {
        bitmap->SetPalette(palette);
        bitmap->RemapToPalette(histogram.get(), table);
    }
    return palette;
}
