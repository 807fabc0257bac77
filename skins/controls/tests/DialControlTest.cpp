// Dials turned by pointer scripts through the window model: frames, value
// steps, messages, and the pointer hidden and restored once per drag.
#include "controls/DialControl.h"

#include "gfx/tests/BmpFile.h"
#include "window/tests/SkinFixtures.h"

#include <gtest/gtest.h>

namespace {

// A 20 x 20 dial at (10, 10) on a 60 x 40 panel; the window stands at (100, 100).
struct DialSkin {
    RecordingTheme theme;
    MemoryWindow window{&theme, "W"};
    std::unique_ptr<Win32Bitmap> ground = LoadPicture(Picture(60, 40, kGround));
    std::unique_ptr<Win32Bitmap> strip;
    DialControl* dial;

    DialSkin(int frames, int pixels, int value)
    {
        Picture p(80, 20);
        for (int i = 0; i < 4; ++i)
            p.Fill(i * 20, 0, i * 20 + 20, 20, kFrames[i]);
        strip = LoadPicture(p);
        dial = new DialControl(&window, "Volume", frames, pixels);
        dial->SetRect(SkinRect{10, 10, 29, 29});
        dial->SetBitmap(strip.get(), SkinRect{0, 0, 79, 19}, true);
        Panel* panel = new Panel("p");
        panel->SetBitmap(ground.get());
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, 60, 40});
        panel->AddControl(dial);
        window.AddPanel(panel);
        window.Init();
        int32_t v = value;
        dial->IntValue(true, v);
        theme.Clear();
    }
    static SkinPoint Screen(int x, int y) { return SkinPoint{x + 100, y + 100}; }
    SkinColor At(int x, int y) { return window.Pixel(x, y); }
    std::vector<int> Codes() { return theme.Codes(); }
};

TEST(DialDrag, PointerScripts)
{
    struct {
        const char* what;
        int frames, pixels, value;
        std::vector<int> moves;  // pointer rows after a press at row 20
        int frame, endValue;
        std::vector<int> codes;
    } cases[] = {
        // 3 up does nothing; 5 up in all turns one frame; the fifth pixel is not carried.
        {"step carry", 4, 4, 50, {17, 15, 14}, 1, 51, {1, 4, 5}},
        {"two steps down wrap round the frames", 4, 4, 50, {28}, 2, 48, {1, 4, 5}},
        {"two steps up", 4, 4, 50, {12}, 2, 52, {1, 4, 5}},
        {"at 100 the picture turns, the value stays", 4, 4, 100, {15, 10}, 2, 100, {1, 5}},
        {"no pixels per frame: no step", 4, 0, 50, {10, 0}, 0, 50, {1, 5}},
        {"no frames: the value moves, nothing drawn", 0, 4, 50, {15}, 0, 51, {1, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialSkin s(c.frames, c.pixels, c.value);
        s.window.MouseMove(DialSkin::Screen(20, 20));
        s.window.ButtonDown(DialSkin::Screen(20, 20));
        for (int y : c.moves)
            s.window.MouseMove(DialSkin::Screen(20, y));
        s.window.ButtonUp(DialSkin::Screen(20, c.moves.back()));
        EXPECT_EQ(c.frame, s.dial->Frame());
        int32_t v = -1;
        s.dial->IntValue(false, v);
        EXPECT_EQ(c.endValue, v);
        EXPECT_EQ(c.codes, s.Codes());
        EXPECT_EQ(c.frames > 0 ? kFrames[c.frame] : kGround, s.At(20, 20));
    }
}

TEST(DialDrag, PointerHiddenAndRestoredOncePerDrag)
{
    DialSkin s(4, 4, 50);
    s.window.pointer = SkinPoint{500, 400};
    s.window.MouseMove(DialSkin::Screen(20, 20));
    s.window.ButtonDown(DialSkin::Screen(20, 20));
    EXPECT_EQ(1, s.window.pointerHides);
    EXPECT_TRUE(s.window.captured);
    // The engine sets the value between the press and the first move.
    int32_t v = 70;
    s.dial->IntValue(true, v);
    s.window.pointer = SkinPoint{0, 0};
    s.window.MouseMove(DialSkin::Screen(20, 12));
    s.window.ButtonUp(DialSkin::Screen(20, 12));
    EXPECT_EQ(1, s.window.pointerHides);
    EXPECT_EQ(1, s.window.pointerShows);
    EXPECT_FALSE(s.window.captured);
    EXPECT_EQ((SkinPoint{500, 400}), s.window.pointer);
    s.dial->IntValue(false, v);
    EXPECT_EQ(72, v);
    EXPECT_EQ((std::vector<int>{1, 4, 5}), s.Codes());
    // A value set from outside does not move the picture.
    v = 10;
    s.dial->IntValue(true, v);
    EXPECT_EQ(2, s.dial->Frame());
}

}  // namespace
