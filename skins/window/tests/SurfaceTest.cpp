// Window surfaces: the background composed from panels, its mask as the
// window's region, and text drawn into the back buffer.
#include "SkinFixtures.h"

#include "gfx/tests/BmpFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const SkinColor kRed = Rgb(200, 0, 0);
const SkinColor kGreen = Rgb(0, 160, 0);
const SkinColor kBlue = Rgb(0, 0, 200);

// The rectangle starts at 0,0, so w and h give both the part of the bitmap that is shown and the
// panel's size in the window.
Panel* AddPanel(Window& window, const std::string& name, Bitmap* bitmap, SkinPoint pos, int w, int h, int z)
{
    Panel* panel = new Panel(name);
    panel->SetBitmap(bitmap);
    panel->SetPos(pos);
    panel->SetRect(SkinRect{0, 0, w, h});
    panel->SetZOrder(z);
    window.AddPanel(panel);
    return panel;
}

// Reads what was drawn, not the background bitmap, so the window must have its back buffer first;
// the tests call Init before this.
SkinColor BackPixel(MemoryWindow& window, int x, int y)
{
    SkinColor c;
    window.Surface()->GetBackBuffer()->GetPixel(SkinPoint{x, y}, c);
    return c;
}

TEST(SurfaceCompose, PanelsMoveToTheOriginWithTheirControls)
{
    RecordingTheme theme;
    MemoryWindow window(&theme, "W");
    auto top = LoadPicture(Picture(50, 50, kRed));
    auto bottom = LoadPicture(Picture(50, 40, kGreen));
    auto hidden = LoadPicture(Picture(30, 30, kBlue));
    // The visible panels cover 10,10 to 60,60 and 10,60 to 60,100. Their union is 10,10 to 60,100,
    // so the composed area is 50 wide and 90 high once its corner moves to the origin.
    Panel* p1 = AddPanel(window, "top", top.get(), SkinPoint{10, 10}, 50, 50, 1);
    Panel* p2 = AddPanel(window, "bottom", bottom.get(), SkinPoint{10, 60}, 50, 40, 1);
    Panel* p3 = AddPanel(window, "hidden", hidden.get(), SkinPoint{200, 200}, 30, 30, 5);
    p3->SetHidden(true);
    auto* c1 = new RecordingControl(&window, "c1", SkinRect{10, 10, 19, 19});
    auto* c2 = new RecordingControl(&window, "c2", SkinRect{10, 10, 19, 19});
    auto* c3 = new RecordingControl(&window, "c3", SkinRect{0, 0, 4, 4});
    p1->AddControl(c1);
    p2->AddControl(c2);
    p3->AddControl(c3);
    window.Init();

    SkinRect area;
    window.GetSurface()->GetRect(area);
    EXPECT_EQ((SkinRect{0, 0, 50, 90}), area);  // the hidden panel adds nothing
    SkinRect r;
    c1->GetRect(r);
    EXPECT_EQ((SkinRect{10, 10, 19, 19}), r);
    c2->GetRect(r);
    // Control rectangles start out relative to their panel. The bottom panel lands at 10 - 10, 60
    // - 10 = 0,50, which moves c2 down by 50, while c1's panel lands at 0,0 and leaves it in
    // place.
    EXPECT_EQ((SkinRect{10, 60, 19, 69}), r);
    EXPECT_EQ(kRed, BackPixel(window, 0, 0));
    // The last pixel of the 50 x 90 area, which belongs to the bottom panel.
    EXPECT_EQ(kGreen, BackPixel(window, 49, 89));
    // Controls of a hidden panel are not shown.
    EXPECT_EQ((std::vector<ControlEvent>{ControlEvent::Initialised}), c3->events);

    // Shown and laid out again, the hidden panel widens the background.
    p3->SetHidden(false);
    window.Relayout();
    window.GetSurface()->GetRect(area);
    // The third panel reaches 230,230, so the union now runs from 10 to 230 both ways, 220 pixels.
    // Blue fills the last 30 of them, from 190 to 219.
    EXPECT_EQ((SkinRect{0, 0, 220, 220}), area);
    EXPECT_EQ(kBlue, BackPixel(window, 219, 219));
    EXPECT_EQ(220, window.rect.right - window.rect.left);  // the window follows
}

TEST(SurfaceCompose, HigherPanelReplacesLowerOneAndShapesTheRegion)
{
    RecordingTheme theme;
    MemoryWindow window(&theme, "W");
    Picture upperPicture(20, 20, kRed);
    upperPicture.Fill(5, 5, 15, 15, kMagenta);
    auto upper = LoadPicture(upperPicture, &kMagenta);
    Picture lowerPicture(40, 30, kGreen);
    lowerPicture.Fill(30, 0, 40, 10, kMagenta);  // a transparent corner
    lowerPicture.At(35, 20) = kMagenta;           // and one pixel
    auto lower = LoadPicture(lowerPicture, &kMagenta);
    // Compose copies lower first and upper over it, pixels and mask alike, so upper's hole also
    // replaces the opaque green below. Neither bitmap can be shared as the background: the topmost
    // panel is only 20 x 20 in a 40 x 30 window.
    AddPanel(window, "upper", upper.get(), SkinPoint{0, 0}, 20, 20, 2);
    AddPanel(window, "lower", lower.get(), SkinPoint{0, 0}, 40, 30, 1);
    window.Init();
    // Sorted by descending z-order.
    EXPECT_EQ("upper", window.Panels().front()->GetName());

    Bitmap* background = window.GetSurface()->GetBackground();
    EXPECT_FALSE(background->IsOpaqueAt(SkinPoint{10, 10}));  // upper's hole, though lower is opaque there
    EXPECT_TRUE(background->IsOpaqueAt(SkinPoint{2, 2}));
    EXPECT_TRUE(background->IsOpaqueAt(SkinPoint{25, 25}));
    EXPECT_FALSE(background->IsOpaqueAt(SkinPoint{35, 5}));
    HRGN region = window.Surface()->MakeRegion();
    ASSERT_NE(nullptr, region);
    // Compares the region with the mask at every pixel, so an error at the edge of the hole, the
    // corner or the single pixel shows up with its coordinates.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(background->IsOpaqueAt(SkinPoint{x, y}), bool(PtInRegion(region, x, y))) << x << "," << y;
    EXPECT_FALSE(PtInRegion(region, 40, 0));
    // The region handle belongs to the caller, who has to free it.
    DeleteObject(region);
}

TEST(SurfaceCompose, NothingToComposeFailsCleanly)
{
    RecordingTheme theme;
    MemoryWindow window(&theme, "W");
    Panel* p = AddPanel(window, "only", nullptr, SkinPoint{0, 0}, 10, 10, 0);
    p->SetHidden(true);
    // Compose sorts the vector it is given, and Panels() returns a const reference, so the test
    // passes a copy.
    std::vector<Panel*> panels = window.Panels();
    // With every panel hidden no area is ever gathered, and Compose returns 2 after dropping any
    // earlier composition, which leaves the background null.
    EXPECT_EQ(2, window.GetSurface()->Compose(panels));
    EXPECT_EQ(nullptr, window.GetSurface()->GetBackground());
    EXPECT_EQ(2, window.GetSurface()->CreateBackBuffer());
    EXPECT_EQ(nullptr, window.Surface()->MakeRegion());
    window.Init();  // draws nothing, and does not fail
    window.GetSurface()->EraseRect(SkinRect{0, 0, 5, 5});
    EXPECT_EQ(0, window.GetSurface()->DrawText(12, SkinRect{0, 0, 5, 5}, "x", 0, "DejaVu Sans", kRed,
                                               SkinColor(), false, false, false));
    // Without a window handle there is nothing to invalidate.
    EXPECT_EQ(30, window.GetSurface()->Invalidate(SkinRect{0, 0, 5, 5}));
    EXPECT_EQ(30, window.GetSurface()->Update());
}

// Measures the text with GDI itself, so the expected results below hold for whatever width the
// installed font gives. The negative height asks for a character height instead of a cell height,
// and 400 is the normal weight, matching the texts drawn without bold.
int TextWidth(const std::string& text, int height)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-height, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, 0, 0, "DejaVu Sans");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size.cx;
}

TEST(SurfaceText, OverflowAndScrollingResults)
{
    RecordingTheme theme;
    MemoryWindow window(&theme, "W");
    // The only panel fills the window with its whole bitmap, so Compose uses this bitmap itself as
    // the background instead of a copy.
    auto ground = LoadPicture(Picture(300, 60, kGreen));
    AddPanel(window, "p", ground.get(), SkinPoint{0, 0}, 300, 60, 0);
    window.Init();
    WindowSurface* surface = window.GetSurface();
    const std::string text = "Scrolling title";
    int w = TextWidth(text, 14);
    // A failed measurement leaves the width at 0 and stops here; it also keeps the narrow box, w -
    // 7 wide, from being empty or inverted.
    ASSERT_GT(w, 20);
    SkinRect narrow{10, 20, 10 + w - 7, 36};
    // DrawText returns by how many pixels the text exceeds its box, here 7, and 0 when it fits, as
    // in the next box with 3 to spare.
    EXPECT_EQ(7, surface->DrawText(14, narrow, text, 0, "DejaVu Sans", kRed, SkinColor(), false, false, false));
    SkinRect wide{10, 20, 10 + w + 3, 36};
    EXPECT_EQ(0, surface->DrawText(14, wide, text, 1, "DejaVu Sans", kRed, kBlue, false, false, false));

    // One scroll cycle is the text's width plus a gap of 20. An offset beyond it returns the
    // overshoot as a negative number: with a width of 100 the cycle is 120, and offset 125 gives
    // -5.
    int period = w + 20;
    SkinRect box{40, 42, 120, 58};
    EXPECT_EQ(-5, surface->DrawScrollingText(14, box, text, period + 5, "DejaVu Sans", kRed, false, false, false));
    EXPECT_EQ(kGreen, BackPixel(window, 60, 50));  // erased, nothing drawn
    EXPECT_EQ(0, surface->DrawScrollingText(14, box, text, 3, "DejaVu Sans", kRed, false, false, false));
    // Glyphs partly outside the box are cut at its edges: no trail beside it.
    bool drewInside = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            SkinColor c = BackPixel(window, x, y);
            // The first texts were drawn in boxes at rows 20 to 35, so rows above 40 are left out.
            // The scrolling box covers rows 42 to 57, which leaves the rows just above and below
            // it, and the columns beside it, to be checked.
            bool earlier = y < 40;  // the first texts, their leading included
            if (inside) {
                drewInside = drewInside || c != kGreen;
            } else if (!earlier) {
                ASSERT_EQ(kGreen, c) << x << "," << y;
            }
        }
    // Without this the loop would also pass if the scrolling call had drawn nothing.
    EXPECT_TRUE(drewInside);
}

}  // namespace
