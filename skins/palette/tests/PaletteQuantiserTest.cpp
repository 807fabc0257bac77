// The palette steps of the bitmaps and the shared palette they end with.
#include "palette/PaletteQuantiser.h"

#include "gfx/tests/BmpFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Packs a colour the way the histogram is indexed, five bits per channel with red lowest; the low
// three bits of each channel are lost.
uint16_t Key(SkinColor c) { return uint16_t((c.red >> 3) | ((c.green >> 3) << 5) | ((c.blue >> 3) << 10)); }

const SkinColor kBlack = Rgb(0, 0, 0);
const SkinColor kGreen = Rgb(16, 200, 40);

// A null transparent colour and a black one must differ: without one the 6 black pixels are
// counted, with black set they are left out and just the 2 magenta ones remain.
TEST(PaletteHistogram, LeavesOutOnlyATransparentColourThatWasSet)
{
    Picture p(4, 2, kBlack);
    p.Fill(0, 0, 1, 2, kMagenta);  // 2 magenta, 6 black
    struct {
        const char* what;
        const SkinColor* trans;
        int black, magenta;
    } cases[] = {
        {"no transparent colour: black counts", nullptr, 6, 2},
        {"magenta transparent", &kMagenta, 6, 0},
        {"black set as transparent", &kBlack, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bitmap = LoadPicture(p, c.trans);
        std::vector<uint16_t> histogram(kHistogramSize, 0);
        bitmap->AddToHistogram(histogram.data());
        EXPECT_EQ(c.black, histogram[Key(kBlack)]);
        EXPECT_EQ(c.magenta, histogram[Key(kMagenta)]);
    }
}

TEST(PaletteHistogram, CountersStopAt65535)
{
    // One colour sends all 90000 pixels to a single counter; a 16-bit count that wrapped would end
    // at 24464 instead.
    auto bitmap = LoadPicture(Picture(300, 300, kGreen));
    std::vector<uint16_t> histogram(kHistogramSize, 0);
    bitmap->AddToHistogram(histogram.data());
    EXPECT_EQ(65535, histogram[Key(kGreen)]);
}

// The first picture adds 16 green pixels and no magenta, the second 8 yellow and 1 black, so the
// shared histogram has three keys and each gets a box of its own.
TEST(PaletteQuantise, RemapsEveryBitmapToOneSharedPalette)
{
    Picture a(6, 4, kGreen);
    a.Fill(0, 0, 2, 4, kMagenta);
    Picture b(3, 3, Rgb(248, 248, 0));
    b.At(1, 1) = kBlack;  // black of a bitmap without transparent colour is a colour
    auto first = LoadPicture(a, &kMagenta);
    auto second = LoadPicture(b);
    std::vector<Win32Bitmap*> bitmaps = {first.get(), second.get()};
    HPALETTE palette = QuantiseBitmaps(bitmaps);
    ASSERT_NE(nullptr, palette);
    EXPECT_EQ(palette, first->GetPalette());
    EXPECT_EQ(palette, second->GetPalette());

    PALETTEENTRY entries[256];
    ASSERT_EQ(256u, GetPaletteEntries(palette, 0, 256, entries));
    // Three colours made (magenta was transparent): 10-12, then black up to 245.
    for (int i = 10; i < 246; ++i) {
        EXPECT_EQ(PC_NOCOLLAPSE, entries[i].peFlags) << i;
        // Entries 10-12 are checked for their flag only, since which colour lands where depends on
        // the order of the splits; the pixel checks below cover the colours.
        if (i >= 13) {
            EXPECT_TRUE(entries[i].peRed == 0 && entries[i].peGreen == 0 && entries[i].peBlue == 0) << i;
        }
    }
    // Each pixel shows its own colour through the table (all three are exact
    // multiples of 8), and the mask made before remapping stays.
    SkinColor c;
    ASSERT_TRUE(first->GetPixel(SkinPoint{4, 1}, c));
    EXPECT_EQ(kGreen, c);
    // (0, 0) lies in the magenta strip, two pixels wide, and (4, 1) in the green beside it.
    EXPECT_FALSE(first->IsOpaqueAt(SkinPoint{0, 0}));
    EXPECT_TRUE(first->IsOpaqueAt(SkinPoint{4, 1}));
    ASSERT_TRUE(second->GetPixel(SkinPoint{1, 1}, c));
    EXPECT_EQ(kBlack, c);
    ASSERT_TRUE(second->GetPixel(SkinPoint{0, 0}, c));
    EXPECT_EQ(Rgb(248, 248, 0), c);
    // The palette belongs to the caller of QuantiseBitmaps, so the test deletes it.
    DeleteObject(palette);
}

// All 25 pixels are transparent, so the histogram stays empty and the median cut makes no colour.
// A palette must still come back, with its 236 middle entries black, and the bitmap must stay
// transparent after remapping.
TEST(PaletteQuantise, BitmapOfOnlyItsTransparentColourAddsNothing)
{
    auto only = LoadPicture(Picture(5, 5, kMagenta), &kMagenta);
    std::vector<Win32Bitmap*> bitmaps = {only.get()};
    HPALETTE palette = QuantiseBitmaps(bitmaps);
    ASSERT_NE(nullptr, palette);
    PALETTEENTRY entries[256];
    GetPaletteEntries(palette, 0, 256, entries);
    for (int i = 10; i < 246; ++i)
        EXPECT_TRUE(entries[i].peRed == 0 && entries[i].peGreen == 0 && entries[i].peBlue == 0) << i;
    EXPECT_FALSE(only->IsOpaqueAt(SkinPoint{2, 2}));
    DeleteObject(palette);
}

}  // namespace
