// Sliders driven by pointer scripts through the window model: thumb
// positions and rows, drags with the notch, the pointer hidden and put back on
// the thumb, the trough, and tracks too short to drag.
#include "controls/SliderControl.h"

#include "gfx/tests/BmpFile.h"
#include "window/tests/SkinFixtures.h"

#include <gtest/gtest.h>

namespace {

// Thumb image of row r, column c (Normal, MouseOver/Dragging, Disabled).
SkinColor ThumbColor(int row, int col) { return Rgb(50 + 50 * row, col * 100, 200); }
SkinColor TroughColor(int frame) { return Rgb(10 + 40 * frame, 10, 10); }

struct SliderSpec {
    bool vertical = false;
    int length = 110;  // along the axis, thumb included
    int thumbStates = 1;
    int notch = -1, notchWidth = -1;
    int troughFrames = 0;
    bool maxInCenter = false;
};

// One 10 x 10 thumb per row and column; the slider lies at (10, 10) on a
// panel of 240 x 240; the window stands at (100, 100).
struct SliderSkin {
    RecordingTheme theme;
    MemoryWindow window{&theme, "W"};
    std::unique_ptr<Win32Bitmap> ground = LoadPicture(Picture(240, 240, kGround));
    std::unique_ptr<Win32Bitmap> thumbs, trough;
    SliderControl* slider;
    SliderSpec spec;

    explicit SliderSkin(const SliderSpec& s, int value = -1) : spec(s)
    {
        int rows = std::max(s.thumbStates, 1);
        Picture p(30, 10 * rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                p.Fill(c * 10, r * 10, c * 10 + 10, r * 10 + 10, ThumbColor(r, c));
        thumbs = LoadPicture(p);
        if (s.vertical)
            slider = new VSliderControl(&window, "Volume", s.thumbStates, 3, s.notch, s.notchWidth);
        else
            slider = new SliderControl(&window, "Volume", s.thumbStates, 3, s.notch, s.notchWidth);
        slider->SetRect(s.vertical ? SkinRect{10, 10, 19, 9 + s.length} : SkinRect{10, 10, 9 + s.length, 19});
        slider->SetBitmap(thumbs.get(), SkinRect{0, 0, 29, 10 * rows - 1}, true);
        if (s.troughFrames > 0) {
            // Frames side by side, each the control's size, 2 pixels apart.
            int w = s.vertical ? 10 : s.length, h = s.vertical ? s.length : 10;
            Picture t(s.troughFrames * (w + 2), h);
            for (int f = 0; f < s.troughFrames; ++f)
                t.Fill(f * (w + 2), 0, f * (w + 2) + w, h, TroughColor(f));
            trough = LoadPicture(t);
            slider->SetTroughBitmap(trough.get(), SkinRect{0, 0, t.width - 3, h - 1}, s.troughFrames, true, 2,
                                    s.maxInCenter);
        }
        Panel* panel = new Panel("p");
        panel->SetBitmap(ground.get());
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, 240, 240});
        panel->AddControl(slider);
        window.AddPanel(panel);
        window.Init();
        if (value >= 0)
            Set(value);
        theme.Clear();
    }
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
    // A window point at `along` on the axis, in the middle across it.
    SkinPoint At(int along) const { return spec.vertical ? SkinPoint{15, along} : SkinPoint{along, 15}; }
    static SkinPoint Screen(const SkinPoint& p) { return SkinPoint{p.x + 100, p.y + 100}; }
    void Drag(int from, const std::vector<int>& moves)
    {
        window.MouseMove(Screen(At(from)));
        window.ButtonDown(Screen(At(from)));
        for (int m : moves)
            window.MouseMove(Screen(At(m)));
        window.ButtonUp(Screen(At(moves.empty() ? from : moves.back())));
    }
    SkinColor Pixel(int along)
    {
        SkinPoint p = At(along);
        return window.Pixel(p.x, p.y);
    }
    std::vector<int> Codes() { return theme.Codes(); }
};

TEST(SliderValue, ValuesPlaceTheThumb)
{
    struct {
        const char* what;
        bool vertical;
        std::vector<int> values;
        int pos;
    } cases[] = {
        {"50 on a track of 100", false, {50}, 50},
        {"vertical 50", true, {50}, 50},
        {"vertical 100 at the top", true, {100}, 0},
        {"vertical 0 at the bottom", true, {0}, 100},
        {"out of range values are ignored", false, {30, 101, -1}, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SliderSpec spec;
        spec.vertical = c.vertical;
        SliderSkin s(spec);
        EXPECT_EQ(100, s.slider->Range());
        for (int v : c.values)
            s.Set(v);
        EXPECT_EQ(c.pos, s.slider->ThumbPos());
        // Painted: the Normal image over the thumb, the panel beside it.
        EXPECT_EQ(ThumbColor(0, 0), s.Pixel(10 + c.pos + 5));
        EXPECT_EQ(kGround, s.Pixel(10 + (c.pos + 50) % 110));
        EXPECT_TRUE(s.theme.Messages().empty());
    }
}

TEST(SliderDrag, PointerScripts)
{
    struct {
        const char* what;
        bool vertical;
        int value;
        int press;
        std::vector<int> moves;  // along the axis, window coordinates
        int pos, endValue;
        std::vector<int> codes;
    } cases[] = {
        // The thumb moves by the pointer's way from where it was grabbed.
        {"grab and drag", false, 20, 35, {69, 79}, 64, 64, {1, 4, 4, 5}},
        {"a move back to the press point moves nothing", false, 20, 35, {35, 45}, 30, 30, {1, 4, 5}},
        // A press beside the thumb centres it there; the next move anchors the drag.
        {"press beside the thumb jumps, then drags", false, 0, 80, {90, 100}, 76, 76, {1, 4, 5}},
        {"clamped at the end; a negative point is no position", false, 50, 65, {200, -5}, 100, 100, {1, 4, 5}},
        {"no move: only the end", false, 50, 65, {}, 50, 50, {1, 5}},
        {"vertical: up raises the value", true, 50, 65, {39}, 24, 76, {1, 4, 5}},
        {"vertical jump", true, 100, 80, {85, 90}, 71, 29, {1, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SliderSpec spec;
        spec.vertical = c.vertical;
        SliderSkin s(spec, c.value);
        s.window.pointer = SkinPoint{0, 0};
        s.Drag(c.press, c.moves);
        EXPECT_EQ(c.pos, s.slider->ThumbPos());
        EXPECT_EQ(c.endValue, s.Value());
        EXPECT_EQ(c.codes, s.Codes());
        EXPECT_EQ(ControlState::MouseOver, s.slider->GetState());
        EXPECT_FALSE(s.window.captured);
        EXPECT_EQ(s.window.pointerHides, s.window.pointerShows);
        EXPECT_EQ(ThumbColor(0, 1), s.Pixel(10 + c.pos + 5));  // MouseOver image
    }
}

TEST(SliderDrag, PointerComesBackOnTheThumbCentre)
{
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        SliderSpec spec;
        spec.vertical = vertical;
        SliderSkin s(spec, vertical ? 80 : 20);
        SkinPoint press = vertical ? SkinPoint{13, 35} : SkinPoint{35, 13};
        s.window.MouseMove(SliderSkin::Screen(press));
        s.window.ButtonDown(SliderSkin::Screen(press));
        EXPECT_EQ(1, s.window.pointerHides);
        EXPECT_TRUE(s.window.captured);
        // Dragged off the control: the capture keeps the moves coming.
        SkinPoint away = vertical ? SkinPoint{200, 69} : SkinPoint{69, 200};
        s.window.MouseMove(SliderSkin::Screen(away));
        s.window.ButtonUp(SliderSkin::Screen(away));
        EXPECT_EQ(54, s.slider->ThumbPos());
        EXPECT_EQ(1, s.window.pointerShows);
        // Window origin + control edge + position + half the thumb; across the
        // axis where the press was.
        SkinPoint expect = vertical ? SkinPoint{113, 100 + 10 + 54 + 4} : SkinPoint{100 + 10 + 54 + 4, 113};
        EXPECT_EQ(expect, s.window.pointer);
    }
}

TEST(SliderDrag, ReleaseAfterAJumpEndsTheDragAnywhere)
{
    SliderSkin s(SliderSpec{}, 0);
    s.window.MouseMove(SliderSkin::Screen(s.At(80)));
    s.window.ButtonDown(SliderSkin::Screen(s.At(80)));
    EXPECT_TRUE(s.window.captured);  // before any move
    s.window.ButtonUp(SkinPoint{900, 900});
    EXPECT_EQ(ControlState::MouseOver, s.slider->GetState());
    EXPECT_FALSE(s.window.captured);
    EXPECT_EQ(66, s.Value());
    EXPECT_EQ((std::vector<int>{1, 5}), s.Codes());
}

TEST(SliderDrag, NotchSnapsWithinHalfItsWidth)
{
    // Range 200, notch at 50 % (position 100), NotchWidth 10: tolerance 5.
    struct {
        int to, pos;
    } cases[] = {{94, 94}, {95, 100}, {100, 100}, {105, 100}, {106, 106}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        SliderSpec spec;
        spec.length = 210;
        spec.notch = 50;
        spec.notchWidth = 10;
        SliderSkin s(spec, 0);
        s.Drag(15, {c.to + 15});
        EXPECT_EQ(c.pos, s.slider->ThumbPos());
        EXPECT_EQ(c.pos * 100 / 200, s.Value());
    }
}

TEST(SliderDrag, ValueFromThePlayerWaitsForTheDrag)
{
    SliderSkin s(SliderSpec{}, 20);
    s.window.MouseMove(SliderSkin::Screen(s.At(35)));
    s.window.ButtonDown(SliderSkin::Screen(s.At(35)));
    s.Set(90);
    EXPECT_EQ(20, s.slider->ThumbPos());
    s.window.MouseMove(SliderSkin::Screen(s.At(49)));
    s.window.ButtonUp(SliderSkin::Screen(s.At(49)));
    EXPECT_EQ(34, s.Value());
    EXPECT_EQ(34, s.slider->ThumbPos());
}

TEST(SliderDrawing, ThumbRowsFollowThePosition)
{
    struct {
        bool vertical;
        int value, row;
    } cases[] = {
        {false, 0, 0}, {false, 24, 0}, {false, 25, 1}, {false, 74, 2}, {false, 75, 3}, {false, 100, 3},
        // Vertical: row 3 at the top (100), row 0 at the bottom (0).
        {true, 100, 3}, {true, 75, 3}, {true, 74, 2}, {true, 25, 1}, {true, 24, 0}, {true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.vertical ? "vertical " : "") << c.value);
        SliderSpec spec;
        spec.vertical = c.vertical;
        spec.thumbStates = 4;
        SliderSkin s(spec, c.value);
        EXPECT_EQ(c.row, s.Pixel(10 + s.slider->ThumbPos() + 5).red / 50 - 1);
    }
}

TEST(SliderDrawing, TroughFramesMirroredAroundTheCentre)
{
    struct {
        bool maxInCenter;
        int value, frame;
    } cases[] = {
        {true, 0, 4}, {true, 50, 0}, {true, 100, 4}, {true, 30, 1}, {true, 70, 2},
        {false, 0, 0}, {false, 50, 2}, {false, 100, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.maxInCenter << " " << c.value);
        SliderSpec spec;
        spec.troughFrames = 5;
        spec.maxInCenter = c.maxInCenter;
        SliderSkin s(spec, c.value);
        EXPECT_EQ(c.frame, s.slider->TroughFrame());
        int away = s.slider->ThumbPos() > 50 ? 12 : 100;
        EXPECT_EQ(TroughColor(c.frame), s.Pixel(away));
    }
}

TEST(SliderFaults, ShortTracksAndMissingRows)
{
    // A track no longer than its thumb: the thumb stays at 0 and a drag makes
    // no value.
    SliderSpec shortTrack;
    shortTrack.length = 10;
    SliderSkin s(shortTrack, 50);
    EXPECT_EQ(0, s.slider->Range());
    EXPECT_EQ(0, s.slider->ThumbPos());
    s.Drag(15, {40, 2});
    EXPECT_EQ(50, s.Value());
    EXPECT_EQ(0, s.slider->ThumbPos());
    EXPECT_EQ((std::vector<int>{1, 5}), s.Codes());

    SliderSpec narrower = shortTrack;
    narrower.length = 6;
    SliderSkin n(narrower, 70);
    EXPECT_EQ(0, n.slider->ThumbPos());
    n.Drag(12, {14});
    EXPECT_EQ(70, n.Value());

    // No thumb rows: nothing is drawn, nothing divides by zero.
    SliderSpec noRows;
    noRows.thumbStates = 0;
    noRows.troughFrames = 0;
    SliderSkin z(noRows, 40);
    EXPECT_EQ(kGround, z.Pixel(10 + z.slider->ThumbPos() + 5));
    z.Drag(55, {70});
    EXPECT_EQ(kGround, z.Pixel(60));
}

}  // namespace
