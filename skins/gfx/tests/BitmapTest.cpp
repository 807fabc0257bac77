// Theme bitmaps: loading, the transparency mask and the clipped copies.
#include "BmpFile.h"
#include "MediaFiles.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Each colour has three different channels, so a loader that swaps red and blue gives a value that
// no longer compares equal.
const SkinColor kRed = Rgb(200, 10, 20);
const SkinColor kBlue = Rgb(10, 20, 230);

// 8 x 6: red with a magenta 4 x 2 hole at (2, 2).
Picture HolePicture()
{
    Picture p(8, 6, kRed);
    // Fill leaves out its right and bottom edges, so the hole covers x 2 to 5 and y 2 to 3. The
    // edge positions checked in the tests below depend on these limits.
    p.Fill(2, 2, 6, 4, kMagenta);
    return p;
}

// GetPixel's result is dropped, so a position outside the bitmap reads as the default SkinColor
// rather than as a failure. Tests of the bounds call GetPixel themselves.
SkinColor PixelOf(const Bitmap& b, int x, int y)
{
    SkinColor c;
    b.GetPixel(SkinPoint{x, y}, c);
    return c;
}

TEST(BitmapLoad, ReadsEveryDepthAsItsColours)
{
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        auto bitmap = LoadPicture(HolePicture(), nullptr, "pic", bits);
        ASSERT_TRUE(bitmap);
        SkinPoint size;
        bitmap->GetSize(size);
        EXPECT_EQ(8, size.x);
        EXPECT_EQ(6, size.y);
        EXPECT_EQ(kRed, PixelOf(*bitmap, 0, 0));
        EXPECT_EQ(kMagenta, PixelOf(*bitmap, 2, 2));
        // (7, 5) ends the last row, which a bottom-up file stores first.
        EXPECT_EQ(kRed, PixelOf(*bitmap, 7, 5));
    }
}

// Pictures larger than the loader reads at once, bottom-up and top-down, in
// 24 and 8 bits: every row lands where the picture has it.
TEST(BitmapLoad, LargePicturesKeepEveryRowInPlace)
{
    struct Case {
        int width, height, bits;
        bool topDown;
    };
    // The rows take 700 * 3 * 600 = 1260000 bytes in 24 bits and 1100 * 1000 = 1100000 bytes in 8
    // bits.
    for (const Case& c : {Case{700, 600, 24, false}, Case{700, 600, 24, true}, Case{1100, 1000, 8, false}}) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.topDown ? " top-down" : " bottom-up"));
        Picture p(c.width, c.height);
        // In 8 bits the pattern has 16 * 16 = 256 colours, as many as WriteBmp's table holds. In
        // 24 bits no two pixels are alike: where red and green repeat, 251 columns or 241 rows
        // further on, blue differs, so a misplaced row cannot match.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                p.At(x, y) = c.bits == 8 ? Rgb(x % 16 * 16, y % 16 * 16, 40) : Rgb(x % 251, y % 241, (x + 3 * y) % 256);
        std::unique_ptr<Win32Bitmap> bitmap;
        if (c.topDown) {
            // The file's rows from the top: the picture's own order.
            std::string rows;
            const int stride = (c.width * 3 + 3) & ~3;
            for (int y = 0; y < c.height; ++y) {
                std::string row(size_t(stride), '\0');
                for (int x = 0; x < c.width; ++x) {
                    const SkinColor& at = p.At(x, y);
                    row.replace(size_t(x) * 3, 3, {char(at.blue), char(at.green), char(at.red)});
                }
                rows += row;
            }
            BmpSpec spec;
            spec.width = c.width;
            // A negative height marks rows stored from the top. WriteBmp writes bottom-up files
            // only, so this case builds its file with MakeBmp.
            spec.height = -c.height;
            spec.pixels = rows;
            const std::string path = kova::testing::ScratchDir() + "topdown.bmp";
            kova::testing::WriteFile(path, MakeBmp(spec));
            bitmap = std::make_unique<Win32Bitmap>("pic");
            ASSERT_EQ(0, bitmap->LoadBitmapFromDisk(path));
        } else {
            bitmap = LoadPicture(p, nullptr, "pic", c.bits);
            ASSERT_TRUE(bitmap);
        }
        std::vector<SkinColor> shown(p.pixels.size());
        // ReadPixels fills the buffer row by row from the top, the order of Picture::pixels, so
        // equal positions can be compared directly.
        ASSERT_TRUE(bitmap->ReadPixels(SkinRect{0, 0, c.width, c.height}, shown.data()));
        // Differences are counted and checked once, since an expectation for each pixel could
        // report hundreds of thousands of failures.
        int wrong = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            wrong += !(shown[i] == p.pixels[i]);
        EXPECT_EQ(0, wrong);
    }
}

TEST(BitmapLoad, MissingOrDamagedFileGives47)
{
    Win32Bitmap missing("m");
    EXPECT_EQ(47, missing.LoadBitmapFromDisk(kova::testing::ScratchDir() + "nothing.bmp"));
    std::string err;
    missing.GetErrorText(err);
    EXPECT_FALSE(err.empty());
    // The file mark is right, but the 22 bytes end before a 14-byte file header and a 40-byte info
    // header would.
    kova::testing::WriteFile(kova::testing::ScratchDir() + "bad.bmp", "BM not really a bitmap");
    Win32Bitmap bad("b");
    EXPECT_EQ(47, bad.LoadBitmapFromDisk(kova::testing::ScratchDir() + "bad.bmp"));
    // Neither has an image: copies from them change nothing and say so.
    Win32Bitmap target(4, 4, "t");
    // A source without an image gives 1, while a copy that is clipped away to nothing gives 0, as
    // the clipping test below expects.
    EXPECT_EQ(1, target.CopyFrom(bad, SkinPoint{0, 0}, SkinRect{0, 0, 4, 4}));
    EXPECT_EQ(1, target.DrawTransparent(bad, SkinPoint{0, 0}, SkinRect{0, 0, 4, 4}));
    EXPECT_FALSE(bad.IsOpaqueAt(SkinPoint{0, 0}));
}

// The mask is made during loading by exact comparison with the transparent colour, so a colour set
// afterwards makes none and a near miss stays opaque.
TEST(BitmapMask, FollowsTheTransparentColourSetBeforeLoading)
{
    auto late = LoadPicture(HolePicture());
    late->SetTransColor(kMagenta);  // too late: no mask, opaque everywhere
    EXPECT_EQ(nullptr, late->GetMask());
    EXPECT_TRUE(late->IsOpaqueAt(SkinPoint{3, 3}));

    Picture p = HolePicture();
    p.At(0, 0) = Rgb(254, 0, 255);  // one unit off in one channel
    p.At(1, 0) = Rgb(255, 1, 255);
    auto masked = LoadPicture(p, &kMagenta);
    ASSERT_NE(nullptr, masked->GetMask());
    // The hole is probed from both sides of its edge: (5, 3) is its last pixel, (6, 3) and (5, 4)
    // are the first ones beyond it.
    struct {
        int x, y;
        bool opaque;
    } cases[] = {{0, 0, true}, {1, 0, true}, {2, 2, false}, {5, 3, false}, {6, 3, true}, {5, 4, true},
                 // outside the bitmap counts as transparent
                 {-1, 0, false}, {0, -1, false}, {8, 0, false}, {0, 6, false}, {-100000, 100000, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.opaque, masked->IsOpaqueAt(SkinPoint{c.x, c.y})) << c.x << "," << c.y;
    // Starting from blue shows that the failed read resets the colour to the default instead of
    // leaving it alone.
    SkinColor out = kBlue;
    EXPECT_FALSE(masked->GetPixel(SkinPoint{8, 0}, out));
    EXPECT_EQ(SkinColor(), out);
    EXPECT_FALSE(masked->GetPixel(SkinPoint{0, -1}, out));
}

// The source point and the target rectangle's top left corner name the same pixel, so target x
// shows source from.x + x - to.left, also when clipping cuts the start. With from (6, 4) and a
// target starting at (8, 8), target (9, 9) shows source (7, 5), the last pixel, and (10, 10) has
// no source.
TEST(BitmapCopy, CopiesAreClippedToBothBitmaps)
{
    auto src = LoadPicture(HolePicture());
    struct {
        SkinPoint from;
        SkinRect to;
        int x, y;          // a target pixel
        SkinColor expect;  // its colour afterwards
    } cases[] = {
        {{0, 0}, {-4, -4, 4, 4}, 0, 0, kRed},        // source (4, 4) lands at (0, 0)
        {{0, 0}, {-4, -4, 4, 4}, 3, 3, kBlue},       // past the source's end: untouched
        {{-3, 0}, {0, 0, 5, 5}, 2, 0, kBlue},        // source left of 0: not read
        {{-3, 0}, {0, 0, 5, 5}, 3, 0, kRed},
        {{6, 4}, {8, 8, 20, 20}, 9, 9, kRed},        // only 2 x 2 of the source remain
        {{6, 4}, {8, 8, 20, 20}, 10, 10, kBlue},
        {{0, 0}, {10, 10, 100, 100}, 11, 11, kRed},  // runs off the target's edge
    };
    for (const auto& c : cases) {
        Picture blue(12, 12, kBlue);
        // A new blue target for each case keeps one copy from showing in the next.
        auto dst = LoadPicture(blue);
        EXPECT_EQ(0, dst->CopyFrom(*src, c.from, c.to));
        EXPECT_EQ(c.expect, PixelOf(*dst, c.x, c.y)) << c.x << "," << c.y;
    }
    auto dst = LoadPicture(Picture(12, 12, kBlue));
    // Entirely outside either bitmap, or an empty area: nothing, and no fault.
    EXPECT_EQ(0, dst->CopyFrom(*src, SkinPoint{100, 100}, SkinRect{0, 0, 12, 12}));
    EXPECT_EQ(0, dst->CopyFrom(*src, SkinPoint{0, 0}, SkinRect{50, 50, 60, 60}));
    // Right and bottom lie before left and top here, which counts as empty.
    EXPECT_EQ(0, dst->CopyFrom(*src, SkinPoint{0, 0}, SkinRect{5, 5, 2, 2}));
    EXPECT_EQ(kBlue, PixelOf(*dst, 5, 5));
    Win32Bitmap blank(12, 12, "blank");
    EXPECT_EQ(0, blank.ClearMask(SkinRect{-5, -5, 500, 500}));
    EXPECT_FALSE(blank.IsOpaqueAt(SkinPoint{11, 11}));
}

TEST(BitmapCopy, TransparentCopyKeepsTheTargetWhereTheSourceIsTransparent)
{
    auto src = LoadPicture(HolePicture(), &kMagenta);
    auto dst = LoadPicture(Picture(8, 6, kBlue));
    EXPECT_EQ(0, dst->DrawTransparent(*src, SkinPoint{0, 0}, SkinRect{0, 0, 8, 6}));
    EXPECT_EQ(kRed, PixelOf(*dst, 0, 0));
    EXPECT_EQ(kBlue, PixelOf(*dst, 3, 3));
    EXPECT_EQ(kRed, PixelOf(*dst, 6, 3));
    // Without a mask the transparent copy is an opaque one.
    auto plain = LoadPicture(HolePicture());
    // The same target is used again, so the masked result has to be checked before this copy
    // paints over the hole.
    EXPECT_EQ(0, dst->DrawTransparent(*plain, SkinPoint{0, 0}, SkinRect{0, 0, 8, 6}));
    EXPECT_EQ(kMagenta, PixelOf(*dst, 3, 3));
}

// The copies go eight pixels of the mask at a time: every source and target
// bit offset, and widths that end inside a byte, give what a pixel-by-pixel
// copy gives.
TEST(BitmapCopy, MaskedCopiesAgreeAtEveryBitOffset)
{
    const int w = 23, h = 3;
    Picture p(w, h, kRed);
    // Every third pixel is transparent. Row 1 is also transparent from x 8 to 17, which gives it
    // one whole mask byte, x 8 to 15, with nothing to show.
    auto transparentAt = [](int x, int y) { return (x * 7 + y) % 3 == 0 || (x >= 9 && x < 18 && y == 1); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Fill(x, y, x + 1, y + 1, transparentAt(x, y) ? kMagenta : Rgb(uint8_t(x * 10), uint8_t(y * 50), 100));
    auto src = LoadPicture(p, &kMagenta);
    // The offsets cover each pairing of source and target bits 0 to 7. The widest copy, 23 pixels
    // at target x 9, ends at 32 of 40, so nothing is clipped here.
    for (int sx = 0; sx <= 8; ++sx)
        for (int dx = 0; dx <= 9; ++dx)
            for (int width : {1, 7, 8, 9, w - sx}) {
                SCOPED_TRACE(std::to_string(sx) + " to " + std::to_string(dx) + ", " + std::to_string(width));
                auto dst = LoadPicture(Picture(40, h, kBlue));
                Win32Bitmap shape(40, h, "shape");
                // A new bitmap is opaque, so it is cleared first; otherwise a copy that failed to
                // set its bits would go unnoticed.
                ASSERT_EQ(0, shape.ClearMask(SkinRect{0, 0, 40, h}));
                SkinRect to{dx, 0, dx + width, h};
                ASSERT_EQ(0, dst->DrawTransparent(*src, SkinPoint{sx, 0}, to));
                ASSERT_EQ(0, shape.CopyMaskFrom(*src, SkinPoint{sx, 0}, to));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < 40; ++x) {
                        bool inside = x >= dx && x < dx + width;
                        bool shown = inside && !transparentAt(sx + x - dx, y);
                        EXPECT_EQ(shown ? PixelOf(*src, sx + x - dx, y) : kBlue, PixelOf(*dst, x, y)) << x << "," << y;
                        EXPECT_EQ(shown, shape.IsOpaqueAt(SkinPoint{x, y})) << x << "," << y;
                    }
            }
}

TEST(BitmapMask, MaskCopiesClearsAndClones)
{
    auto src = LoadPicture(HolePicture(), &kMagenta);
    Win32Bitmap blank(8, 6, "blank");  // starts black and opaque
    EXPECT_TRUE(blank.IsOpaqueAt(SkinPoint{3, 3}));
    EXPECT_EQ(SkinColor(), PixelOf(blank, 3, 3));
    EXPECT_EQ(0, blank.ClearMask(SkinRect{0, 0, 8, 6}));
    EXPECT_FALSE(blank.IsOpaqueAt(SkinPoint{0, 0}));
    EXPECT_EQ(0, blank.CopyMaskFrom(*src, SkinPoint{0, 0}, SkinRect{0, 0, 8, 6}));
    EXPECT_TRUE(blank.IsOpaqueAt(SkinPoint{0, 0}));
    EXPECT_FALSE(blank.IsOpaqueAt(SkinPoint{3, 3}));
    // A source without a mask marks its area opaque.
    auto plain = LoadPicture(HolePicture());
    // Only (2, 2) and (3, 2) are copied. (4, 2) and (3, 3) keep the transparency that the copy
    // from src gave them.
    EXPECT_EQ(0, blank.CopyMaskFrom(*plain, SkinPoint{2, 2}, SkinRect{2, 2, 4, 3}));
    EXPECT_TRUE(blank.IsOpaqueAt(SkinPoint{3, 2}));
    EXPECT_FALSE(blank.IsOpaqueAt(SkinPoint{4, 2}));
    EXPECT_FALSE(blank.IsOpaqueAt(SkinPoint{3, 3}));

    // The caller owns the clone, which carries the name, transparent colour, mask and pixels of
    // its source.
    std::unique_ptr<Bitmap> clone(src->Clone());
    std::string name;
    clone->GetName(name);
    EXPECT_EQ("pic", name);
    SkinColor trans;
    EXPECT_TRUE(clone->GetTransColor(trans));
    EXPECT_EQ(kMagenta, trans);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(src->IsOpaqueAt(SkinPoint{x, y}), clone->IsOpaqueAt(SkinPoint{x, y}));
            EXPECT_EQ(PixelOf(*src, x, y), PixelOf(*clone, x, y));
        }
    Win32Bitmap none("n");
    EXPECT_EQ(1, none.ClearMask(SkinRect{0, 0, 1, 1}));
    // A size that is not positive leaves the bitmap without an image, so ClearMask fails as it
    // does on one never loaded.
    Win32Bitmap empty(0, -3, "e");
    EXPECT_EQ(nullptr, empty.GetImage());
    EXPECT_EQ(1, empty.ClearMask(SkinRect{0, 0, 1, 1}));
}

}  // namespace
