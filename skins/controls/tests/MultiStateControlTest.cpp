// Multi-state controls: the set shown follows the value, tips follow the set,
// and a control without state sets draws nothing.
#include "controls/MultiStateControl.h"

#include "gfx/tests/BmpFile.h"
#include "window/tests/SkinFixtures.h"

#include <gtest/gtest.h>

namespace {

// Cell (set r, state c) of the 40 x 30 picture is 10 x 10 of colour (r, c).
SkinColor StateCell(int set, int state) { return Rgb(40 + set * 60, 40 + state * 50, 7); }

struct MultiSkin {
    RecordingTheme theme;
    MemoryWindow window{&theme, "W"};
    std::unique_ptr<Win32Bitmap> ground = LoadPicture(Picture(60, 40, kGround));
    std::unique_ptr<Win32Bitmap> cells;
    Panel* panel = new Panel("p");
    MultiStateControl* control;

    MultiSkin(int states, const std::string& tip = "")
    {
        Picture p(40, 30);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.Fill(c * 10, r * 10, c * 10 + 10, r * 10 + 10, StateCell(r, c));
        cells = LoadPicture(p);
        control = new MultiStateControl(&window, "Repeat", states);
        control->SetPos(SkinPoint{10, 10});
        control->SetBitmap(cells.get(), SkinRect{0, 0, 39, 29}, true);
        control->SetTip(tip);
        panel->SetBitmap(ground.get());
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, 60, 40});
        panel->AddControl(control);
        window.AddPanel(panel);
        window.Init();
        theme.Clear();
    }
    SkinColor At(int x, int y) { return window.Pixel(x, y); }
    void Set(int32_t v) { control->IntValue(true, v); }
};

TEST(MultiState, ValueChoosesTheSetShown)
{
    struct {
        int value, set;
    } cases[] = {{1, 1}, {7, 2}, {2, 2}, {-1, 0}, {0, 0}};
    MultiSkin s(3);
    SkinRect r;
    s.control->GetRect(r);
    EXPECT_EQ((SkinRect{10, 10, 19, 19}), r);  // sized by its first cell
    EXPECT_EQ(StateCell(0, 0), s.At(15, 15));
    for (const auto& c : cases) {
        s.Set(c.value);
        EXPECT_EQ(c.set, s.control->Index()) << c.value;
        EXPECT_EQ(StateCell(c.set, 0), s.At(15, 15)) << c.value;
    }
    // A click sends 0 and leaves the value to the player window.
    s.Set(1);
    s.window.MouseMove(SkinPoint{115, 115});
    s.window.ButtonDown(SkinPoint{115, 115});
    EXPECT_EQ(StateCell(1, 2), s.At(15, 15));
    s.window.ButtonUp(SkinPoint{115, 115});
    EXPECT_EQ(StateCell(1, 1), s.At(15, 15));
    auto messages = s.theme.Messages();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(1, messages[0].second);
    EXPECT_EQ(0, messages[1].second);
    EXPECT_EQ(1, s.control->Index());
    // While its panel is hidden the set still follows, for when it opens.
    s.panel->SetHidden(true);
    s.Set(2);
    EXPECT_EQ(2, s.control->Index());
}

TEST(MultiState, NoStateSetsDrawNothing)
{
    MultiSkin s(0);
    s.Set(5);
    EXPECT_EQ(0, s.control->Index());
    EXPECT_EQ(kGround, s.At(15, 15));
    s.window.MouseMove(SkinPoint{111, 111});
    s.window.ButtonDown(SkinPoint{111, 111});
    s.window.ButtonUp(SkinPoint{111, 111});
    EXPECT_EQ(kGround, s.At(11, 11));
}

TEST(MultiState, TipsFollowTheSet)
{
    struct {
        std::string tip;
        int value;
        std::string shown;
    } cases[] = {
        {"Off||On", 0, "Off"}, {"Off||On", 1, "On"},
        {"Off|On", 1, "n"},             // a single bar: the next entry starts one character late
        {"Off||On", 2, "Off"},          // past the entries: the first one
        {"", 1, ""},
    };
    for (const auto& c : cases) {
        MultiSkin s(3, c.tip);
        s.Set(c.value);
        std::string tip;
        s.control->GetTip(tip);
        EXPECT_EQ(c.shown, tip) << c.tip << " " << c.value;
        std::vector<ControlTip> tips;
        s.window.CollectTips(tips);
        ASSERT_EQ(1u, tips.size());
        EXPECT_EQ(c.shown, tips[0].tip);
    }
}

}  // namespace
