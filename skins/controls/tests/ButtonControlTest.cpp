// Buttons driven through the window model: what a click sends, what it draws,
// and where a round button reacts.
#include "controls/ButtonControl.h"

#include "gfx/tests/BmpFile.h"
#include "window/tests/SkinFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class HookedTheme : public RecordingTheme {
public:
    int HandleControlMessage(const std::string& name, int code) override
    {
        RecordingTheme::HandleControlMessage(name, code);
        if (hook)
            hook(name, code);
        return 0;
    }
    std::function<void(const std::string&, int)> hook;
};

// A 60 x 40 panel with one 20 x 20 button at (10, 10) whose four images have
// transparent corners.
struct ButtonSkin {
    HookedTheme theme;
    MemoryWindow window{&theme, "W"};
    std::unique_ptr<Win32Bitmap> ground = LoadPicture(Picture(60, 40, kGround));
    std::unique_ptr<Win32Bitmap> images;
    Panel* panel = new Panel("p");
    Panel* extra = new Panel("extra");
    ButtonControl* button;

    explicit ButtonSkin(const std::string& name)
    {
        Picture strip(80, 20);
        for (int i = 0; i < 4; ++i) {
            strip.Fill(i * 20, 0, i * 20 + 20, 20, kFrames[i]);
            strip.Fill(i * 20, 0, i * 20 + 3, 3, kMagenta);  // a transparent corner
        }
        images = LoadPicture(strip, &kMagenta);
        button = new ButtonControl(&window, name);
        button->SetPos(SkinPoint{10, 10});  // placed by position: sized by its image
        button->SetBitmap(images.get(), SkinRect{0, 0, 79, 19}, true);
        panel->SetBitmap(ground.get());
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, 60, 40});
        panel->AddControl(button);
        window.AddPanel(panel);
        window.AddPanel(extra);
        extra->SetHidden(true);
        window.Init();
        theme.Clear();
    }
    static SkinPoint Screen(int x, int y) { return SkinPoint{x + 100, y + 100}; }
    void Click()
    {
        window.MouseMove(Screen(20, 20));
        window.ButtonDown(Screen(20, 20));
        window.ButtonUp(Screen(20, 20));
    }
    SkinColor At(int x, int y) { return window.Pixel(x, y); }
};

TEST(ButtonClick, WhatAClickSends)
{
    struct {
        const char* what;
        const char* name;
        const char* target;
        bool toggle;
        std::vector<int> codes;
        bool toggled;
        int image;  // shown afterwards; a window switch replaces the window, so it draws nothing
    } cases[] = {
        {"plain", "Play", "", false, {1, 0}, false, 1},
        {"target window", "Mini", "MiniWindow", false, {1, 6}, false, 2},
        {"target window wins over a toggle panel", "Mini", "MiniWindow", true, {1, 6}, false, 2},
        {"toggle panel", "More", "", true, {1, 9}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonSkin s(c.name);
        if (*c.target)
            s.button->SetTargetWindow(c.target);
        if (c.toggle)
            s.button->SetTogglePanel(s.panel);
        s.Click();
        std::vector<int> codes;
        for (const auto& m : s.theme.Messages()) {
            EXPECT_EQ(c.name, m.first);
            codes.push_back(m.second);
        }
        EXPECT_EQ(c.codes, codes);
        EXPECT_EQ(c.toggled, s.panel->IsOpen());
        std::string value;
        s.button->StringValue(false, value);
        EXPECT_EQ(c.target, value);
        EXPECT_EQ(ControlState::MouseOver, s.button->GetState());
        EXPECT_EQ(kFrames[c.image], s.At(20, 20));
    }
}

TEST(ButtonClick, ReloadButtonTouchesNothingAfterItsMessage)
{
    ButtonSkin s("ReloadTheme");
    // The reload replaces the theme while the message is handled: it paints
    // the place over, and the button must not draw there again.
    s.theme.hook = [&s](const std::string&, int code) {
        if (code == 0)
            s.window.Surface()->GetBackBuffer()->CopyFrom(*s.ground, SkinPoint{0, 0}, SkinRect{0, 0, 60, 40});
    };
    s.Click();
    auto messages = s.theme.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(std::make_pair(std::string("ReloadTheme"), 0), messages.back());
    EXPECT_EQ(kGround, s.At(20, 20));
}

TEST(ButtonDrawing, ImagesFollowTheState)
{
    ButtonSkin s("Play");
    SkinRect r;
    s.button->GetRect(r);
    EXPECT_EQ((SkinRect{10, 10, 29, 29}), r);  // sized by its Normal image
    EXPECT_EQ(kFrames[0], s.At(20, 20));
    EXPECT_EQ(kGround, s.At(10, 10));  // a transparent corner shows the panel
    s.window.MouseMove(ButtonSkin::Screen(20, 20));
    EXPECT_EQ(kFrames[1], s.At(20, 20));
    s.window.ButtonDown(ButtonSkin::Screen(20, 20));
    EXPECT_EQ(kFrames[2], s.At(20, 20));
    bool off = false;
    s.button->Enable(true, off);
    EXPECT_EQ(kFrames[3], s.At(20, 20));
    bool hidden = false;
    s.button->Show(true, hidden);  // Disabled ignores Hide: still drawn disabled
    EXPECT_EQ(kFrames[3], s.At(20, 20));
}

TEST(ButtonHit, TransparentCornersDoNotReact)
{
    ButtonSkin s("Play");
    EXPECT_EQ(nullptr, s.window.ControlAt(SkinPoint{11, 11}));  // the corner
    EXPECT_EQ(s.button, s.window.ControlAt(SkinPoint{14, 11}));
    EXPECT_EQ(s.button, s.window.ControlAt(SkinPoint{29, 29}));
    EXPECT_EQ(nullptr, s.window.ControlAt(SkinPoint{30, 30}));
    EXPECT_FALSE(s.button->IsDragArea());
    ButtonSkin drag("WindowStatus");
    EXPECT_TRUE(drag.button->IsDragArea());
    drag.window.ButtonDown(ButtonSkin::Screen(20, 20));
    EXPECT_TRUE(drag.window.IsDragging());
}

}  // namespace
