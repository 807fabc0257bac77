// Pixel sliders through the window model: rows chosen by the grey of the
// activation pixel, values from a release, transparent activation pixels
// outside the control, and the reveal of a shape up to a level.
#include "controls/PixSliderControl.h"

#include "gfx/tests/BmpFile.h"
#include "window/tests/SkinFixtures.h"

#include <gtest/gtest.h>

namespace {

const SkinColor kNormal = Rgb(0, 0, 220);
const SkinColor kPressed = Rgb(220, 0, 0);

SkinColor SliderCell(int row, int col) { return Rgb(40 + 50 * row, 30 * col, 90); }

// The grey of activation column x (the control spans x 10 to 49); 128 and
// 129 lie side by side at x 30 and 31.
int GreyAt(int x)
{
    if (x == 30)
        return 128;
    if (x == 31)
        return 129;
    return (x - 10) * 255 / 39;
}

// A 40 x 20 pixel slider at (10, 10) on a 60 x 40 panel; its activation map
// and its reveal images are aligned with the window. The activation map is
// transparent (magenta) in the control's top-left 3 x 3 corner.
struct PixSkin {
    RecordingTheme theme;
    MemoryWindow window{&theme, "W"};
    std::unique_ptr<Win32Bitmap> ground = LoadPicture(Picture(60, 40, kGround));
    std::unique_ptr<Win32Bitmap> strip, map, normal, pressed;
    PixSliderControl* slider;

    PixSkin(bool reveal, bool transparentKey = true)
    {
        Picture cells(160, 80);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                cells.Fill(c * 40, r * 20, c * 40 + 40, r * 20 + 20, SliderCell(r, c));
        strip = LoadPicture(cells);
        Picture activation(60, 40, kMagenta);
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 50; ++x) {
                int g = GreyAt(x);
                activation.At(x, y) = (x < 13 && y < 13) ? kMagenta : Rgb(g, g, g);
            }
        map = LoadPicture(activation, transparentKey ? &kMagenta : nullptr);
        slider = new PixSliderControl(&window, "Balance", 4, reveal);
        slider->SetRect(SkinRect{10, 10, 49, 29});
        if (reveal) {
            normal = LoadPicture(Picture(60, 40, kNormal));
            pressed = LoadPicture(Picture(60, 40, kPressed));
            slider->SetStateBitmap(normal.get(), SkinRect{0, 0, 59, 39}, ControlState::Normal, 0);
            slider->SetStateBitmap(pressed.get(), SkinRect{0, 0, 59, 39}, ControlState::Pressed, 0);
        } else {
            slider->SetBitmap(strip.get(), SkinRect{0, 0, 159, 79}, true);
        }
        slider->SetActivationBitmap(map.get(), SkinRect{0, 0, 59, 39});
        Panel* panel = new Panel("p");
        panel->SetBitmap(ground.get());
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, 60, 40});
        panel->AddControl(slider);
        window.AddPanel(panel);
        window.Init();
        theme.Clear();
    }
    static SkinPoint Screen(int x, int y) { return SkinPoint{x + 100, y + 100}; }
    void Set(int value)
    {
        int32_t v = value;
        slider->IntValue(true, v);
    }
    int Value()
    {
        int32_t v = -5;
        slider->IntValue(false, v);
        return v;
    }
    SkinColor At(int x, int y) { return window.Pixel(x, y); }
    std::vector<int> Codes() { return theme.Codes(); }
};

TEST(PixSlider, PointerScriptsPickRowsAndSetTheValue)
{
    struct {
        const char* what;
        std::vector<int> xs;  // press at the first, move through the rest, release at the last
        int index, value;
        std::vector<int> codes;
    } cases[] = {
        {"release over grey 0", {14}, 0, 0, {1, 0, 5}},
        {"moves while held show the row under the pointer", {14, 30, 45}, 3, 75, {1, 0, 5}},
        {"grey 129 is the third row", {31}, 2, 50, {1, 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PixSkin s(false);
        s.window.MouseMove(PixSkin::Screen(c.xs[0], 20));
        s.window.ButtonDown(PixSkin::Screen(c.xs[0], 20));
        for (size_t i = 1; i < c.xs.size(); ++i) {
            s.window.MouseMove(PixSkin::Screen(c.xs[i], 20));
            int row = std::min(4 * GreyAt(c.xs[i]) / 255, 3);
            EXPECT_EQ(SliderCell(row, 0), s.At(20, 20)) << "held at " << c.xs[i];
        }
        s.window.ButtonUp(PixSkin::Screen(c.xs.back(), 20));
        EXPECT_EQ(c.index, s.slider->Index());
        EXPECT_EQ(c.value, s.Value());
        EXPECT_EQ(c.codes, s.Codes());
        EXPECT_EQ(SliderCell(c.index, 0), s.At(40, 25));
    }
}

TEST(PixSlider, ValuesPickRows)
{
    struct {
        std::vector<int> values;
        int index;
    } cases[] = {{{0}, 0}, {{24}, 0}, {{25}, 1}, {{99}, 3}, {{100}, 3}, {{50, 101}, 2}, {{50, -1}, 2}};
    for (const auto& c : cases) {
        PixSkin s(false);
        for (int v : c.values)
            s.Set(v);
        EXPECT_EQ(c.index, s.slider->Index()) << c.values.back();
        EXPECT_EQ(SliderCell(c.index, 0), s.At(30, 20)) << c.values.back();
        EXPECT_TRUE(s.theme.Messages().empty());
    }
}

TEST(PixSlider, TransparentActivationPixelsAreOutside)
{
    PixSkin keyed(false);
    EXPECT_EQ(nullptr, keyed.window.ControlAt(SkinPoint{11, 11}));
    EXPECT_EQ(keyed.slider, keyed.window.ControlAt(SkinPoint{14, 11}));
    EXPECT_EQ(nullptr, keyed.window.ControlAt(SkinPoint{50, 20}));
    // Neither hover nor press there.
    keyed.window.MouseMove(PixSkin::Screen(11, 11));
    keyed.window.ButtonDown(PixSkin::Screen(11, 11));
    keyed.window.ButtonUp(PixSkin::Screen(11, 11));
    EXPECT_TRUE(keyed.theme.Messages().empty());
    EXPECT_EQ(ControlState::Normal, keyed.slider->GetState());

    // Without a transparent colour every pixel of the map is inside; black
    // (grey 0 at x 10) gives the first row.
    PixSkin plain(false, false);
    EXPECT_EQ(plain.slider, plain.window.ControlAt(SkinPoint{11, 11}));
    plain.window.MouseMove(PixSkin::Screen(10, 20));
    plain.window.ButtonDown(PixSkin::Screen(10, 20));
    plain.window.ButtonUp(PixSkin::Screen(10, 20));
    EXPECT_EQ(0, plain.slider->Index());
}

TEST(PixSliderReveal, ShapeShownPressedUpToTheLevel)
{
    PixSkin s(true);
    EXPECT_EQ(kGround, s.At(30, 20));  // nothing drawn before a value
    // Held over grey 128: level 128.
    s.window.MouseMove(PixSkin::Screen(30, 20));
    s.window.ButtonDown(PixSkin::Screen(30, 20));
    EXPECT_EQ(128, s.slider->RevealLevel());
    for (int x = 10; x < 50; ++x)
        EXPECT_EQ(GreyAt(x) <= 128 ? kPressed : kNormal, s.At(x, 20)) << x;
    EXPECT_EQ(kPressed, s.At(30, 29));  // the control's last row
    EXPECT_EQ(kNormal, s.At(49, 29));  // and its last column
    EXPECT_EQ(kGround, s.At(11, 11));  // transparent: untouched
    s.window.ButtonUp(PixSkin::Screen(30, 20));
    EXPECT_EQ(128 * 100 / 255, s.Value());
    EXPECT_EQ((std::vector<int>{1, 0, 5}), s.Codes());

    struct {
        int value, level;
    } levels[] = {{100, 254}, {50, 127}, {1, 2}, {99, 252}};
    for (const auto& l : levels) {
        s.Set(l.value);
        EXPECT_EQ(l.level, s.slider->RevealLevel()) << l.value;
    }
    s.Set(100);
    EXPECT_EQ(kNormal, s.At(49, 20));  // grey 255 stays above 254

    // Released over grey 255: value 100.
    s.window.MouseMove(PixSkin::Screen(49, 20));
    s.window.ButtonDown(PixSkin::Screen(49, 20));
    s.window.ButtonUp(PixSkin::Screen(49, 20));
    EXPECT_EQ(100, s.Value());
    EXPECT_EQ(kPressed, s.At(49, 20));

    // A panel shown again draws its level again.
    s.window.MouseMove(PixSkin::Screen(55, 35));  // off the control: Normal
    s.window.Surface()->EraseRect(SkinRect{0, 0, 60, 40});
    bool on = true;
    s.slider->Show(true, on);
    EXPECT_EQ(kPressed, s.At(40, 20));
    EXPECT_EQ(254, s.slider->RevealLevel());  // from the value 100

    // Level 0 shows the shape unrevealed again, not the last level.
    s.Set(0);
    EXPECT_EQ(0, s.slider->RevealLevel());
    EXPECT_EQ(kGround, s.At(40, 20));
}

TEST(PixSliderReveal, ARectangleToTheLargestCoordinateWalksOnlyTheActivationMap)
{
    // The walk ends at the map's last pixel, not at a coordinate no pixel
    // lies past: this redraw used to step on for ever, which the case's own
    // bound reports by name.
    PixSkin s(true);
    s.slider->SetRect(SkinRect{10, 10, INT32_MAX, INT32_MAX});
    s.Set(100);
    EXPECT_EQ(254, s.slider->RevealLevel());
    EXPECT_EQ(kPressed, s.At(40, 20));
    EXPECT_EQ(kNormal, s.At(49, 20));
    EXPECT_EQ(kGround, s.At(55, 35));  // transparent in the map
}

}  // namespace
