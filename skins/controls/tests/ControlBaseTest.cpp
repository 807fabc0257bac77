// The control base: values and their events, the transition table, placement,
// state and frame drawing, and translated texts.
#include "window/tests/SkinFixtures.h"

#include "gfx/tests/BmpFile.h"

#include <gtest/gtest.h>

namespace {

using E = ControlEvent;

// RecordingControl keeps the events it receives, so each check reads the list and clears it before
// the next kind of value.
TEST(ControlValues, EventsOnlyWhenAValueChanges)
{
    RecordingTheme theme;
    MemoryWindow window(&theme, "W");
    RecordingControl c(&window, "c", SkinRect{0, 0, 9, 9});
    int32_t v = 0;
    // Passing true stores v; the value equals the stored 0, so no event may follow.
    c.IntValue(true, v);  // already 0
    EXPECT_TRUE(c.events.empty());
    v = 5;
    c.IntValue(true, v);
    EXPECT_EQ((std::vector<E>{E::ValueChanged}), c.events);
    c.events.clear();
    std::string s;
    c.StringValue(true, s);  // empty stored text: always raised, even for ""
    s = "x";
    c.StringValue(true, s);
    c.StringValue(true, s);  // unchanged
    // Three writes give two events: one for the empty text, one for "x", none for the repeated
    // "x".
    EXPECT_EQ((std::vector<E>{E::ValueChanged, E::ValueChanged}), c.events);
    c.events.clear();
    bool on = true;
    c.Show(true, on);
    c.Show(true, on);  // raised again though already shown
    EXPECT_EQ((std::vector<E>{E::Show, E::Show}), c.events);
    c.events.clear();
    c.SetColor(SkinColor{1, 2, 3});
    EXPECT_EQ((std::vector<E>{E::ValueChanged}), c.events);
}

// The rows form one sequence: each starts in the state the row before it left, so their order
// matters. ButtonDown shows this, ignored in Normal but leading to Pressed from MouseOver.
TEST(ControlStates, TableDrivesStateAndUnmatchedEventsAreIgnored)
{
    RecordingTheme theme;
    MemoryWindow window(&theme, "W");
    RecordingControl c(&window, "c", SkinRect{0, 0, 9, 9});
    struct {
        E event;
        ControlState after;
        bool handled;
    } script[] = {
        {E::ButtonDown, ControlState::Normal, false},  // no row: nothing happens
        {E::MouseEnter, ControlState::MouseOver, true},
        {E::ButtonDown, ControlState::Pressed, true},
        {E::Tick, ControlState::Pressed, true},  // any state, kept
        {E::ButtonUp, ControlState::MouseOver, true},
        {E::MouseLeave, ControlState::Normal, true},
        {E::Disable, ControlState::Disabled, true},
        {E::MouseEnter, ControlState::Disabled, false},
        {E::Enable, ControlState::Normal, true},
    };
    for (const auto& step : script) {
        // Cleared at each step, so that a recorded event can only come from this transition; an
        // empty list means the table had no matching row.
        c.events.clear();
        c.Transition(step.event);
        EXPECT_EQ(step.after, c.GetState()) << int(step.event);
        EXPECT_EQ(step.handled, !c.events.empty()) << int(step.event);
    }
}

TEST(ControlPlacement, OffsetKeepsAPositionOnlyRectangle)
{
    RecordingTheme theme;
    MemoryWindow window(&theme, "W");
    RecordingControl c(&window, "c", SkinRect{1, 2, 11, 12});
    // Both corners move: left 1 + 10 = 11, top 2 + 20 = 22, right 11 + 10 = 21, bottom 12 + 20 =
    // 32.
    c.Offset(SkinPoint{10, 20});
    SkinRect r;
    c.GetRect(r);
    EXPECT_EQ((SkinRect{11, 22, 21, 32}), r);
    c.Offset(SkinPoint{0, 0});  // from the place the theme gave, not cumulative
    c.GetRect(r);
    EXPECT_EQ((SkinRect{1, 2, 11, 12}), r);
    // SetPos gives a new base place and leaves the size open, marked by -1 in right and bottom.
    // The next Offset moves only left and top, 4 + 10 and 5 + 20; adding to the -1 values too
    // would turn the mark into a false size.
    c.SetPos(SkinPoint{4, 5});
    c.Offset(SkinPoint{10, 20});
    c.GetRect(r);
    EXPECT_EQ((SkinRect{14, 25, -1, -1}), r);
    EXPECT_TRUE(c.HitTest(SkinPoint{14, 25}) == false);  // an empty rectangle hits nothing
}

// A window of one 40 x 20 green panel holding the control at (0, 0)-(9, 9),
// and a strip of four 10 x 10 frames: red, blue, white, yellow.
struct Drawing {
    // The theme stands before the window because members are built in this order and the window is
    // given its address.
    RecordingTheme theme;
    MemoryWindow window{&theme, "W"};
    std::unique_ptr<Win32Bitmap> ground = LoadPicture(Picture(40, 20, Rgb(0, 160, 0)));
    std::unique_ptr<Win32Bitmap> strip;
    RecordingControl* control = new RecordingControl(&window, "c", SkinRect{0, 0, 9, 9});
    Panel* panel = new Panel("p");

    Drawing()
    {
        // Fill takes exclusive ends while SkinRect includes its last pixel: the blue frame is
        // filled from 10 to 20 and later named as 10 to 19.
        Picture frames(40, 10);
        frames.Fill(0, 0, 10, 10, Rgb(255, 0, 0));
        frames.Fill(10, 0, 20, 10, Rgb(0, 0, 255));
        frames.Fill(20, 0, 30, 10, Rgb(255, 255, 255));
        frames.Fill(30, 0, 40, 10, Rgb(255, 255, 0));
        strip = LoadPicture(frames);
        panel->SetBitmap(ground.get());
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, 40, 20});
        panel->AddControl(control);
        window.AddPanel(panel);
        // The control has no image yet, so its place shows the green ground until a test draws
        // there. Green therefore means that nothing was drawn.
        window.Init();
    }
    SkinColor At(int x, int y) { return window.Pixel(x, y); }
};

TEST(ControlDrawing, FramesAcrossAndACountOfZero)
{
    Drawing d;
    d.control->SetBitmap(d.strip.get(), SkinRect{0, 0, 39, 9}, true);
    // The strip is 40 wide, so each of 4 frames takes 10 columns, and frame 2 starts at 20, the
    // white one.
    d.control->DrawFrame(2, 4, nullptr, false);
    EXPECT_EQ(Rgb(255, 255, 255), d.At(5, 5));
    d.control->DrawFrame(1, 4, nullptr, false);
    // (9, 9) is the frame's last pixel, which shows that the right and bottom edges are drawn too.
    EXPECT_EQ(Rgb(0, 0, 255), d.At(9, 9));
    d.control->DrawFrame(0, 0, nullptr, false);  // no frames: nothing drawn, no fault
    d.control->DrawFrame(0, -3, nullptr, false);
    // Still the blue of frame 1: the calls with counts 0 and -3 left the earlier picture alone.
    EXPECT_EQ(Rgb(0, 0, 255), d.At(5, 5));
    // Stacked frames: the same strip read as one frame of 10 rows.
    d.control->SetBitmap(d.strip.get(), SkinRect{30, 0, 39, 9}, false);
    d.control->DrawFrame(0, 1, nullptr, false);
    EXPECT_EQ(Rgb(255, 255, 0), d.At(0, 0));
    // A given rectangle gets the drawn area back.
    SkinRect place{20, 5, 29, 14};
    d.control->DrawFrame(0, 1, &place, false);
    // The rectangle goes in with inclusive corners and comes back with exclusive ones, so 29 and
    // 14 become 30 and 15.
    EXPECT_EQ((SkinRect{20, 5, 30, 15}), place);
    EXPECT_EQ(Rgb(255, 255, 0), d.At(29, 14));
}

// Each image has its own colour, so the pixel tells which one was chosen: white for Pressed, blue
// for Disabled, red for Normal.
TEST(ControlDrawing, MissingStateImagesFallBack)
{
    const SkinRect red{0, 0, 9, 9}, blue{10, 0, 19, 9}, white{20, 0, 29, 9};
    // withDisabled decides whether the Disabled image is given at all, which separates the first
    // fallback of DisabledMouseOver from the second.
    struct {
        const char* what;
        bool withDisabled;
        ControlState state;
        int stateNum;
        SkinColor expect;
    } cases[] = {
        {"own image", true, ControlState::Pressed, 0, Rgb(255, 255, 255)},
        {"disabled hover takes disabled", true, ControlState::DisabledMouseOver, 0, Rgb(0, 0, 255)},
        {"then normal", false, ControlState::DisabledMouseOver, 0, Rgb(255, 0, 0)},
        {"other states take normal", true, ControlState::MouseOver, 0, Rgb(255, 0, 0)},
        {"state number past the images", true, ControlState::Pressed, 7, Rgb(255, 255, 255)},
        {"negative state number", true, ControlState::Disabled, -1, Rgb(0, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so that neither images nor pixels of the case before can
        // make this one pass.
        Drawing d;
        d.control->SetStateBitmap(d.strip.get(), red, ControlState::Normal, 0);
        d.control->SetStateBitmap(d.strip.get(), white, ControlState::Pressed, 0);
        if (c.withDisabled)
            d.control->SetStateBitmap(d.strip.get(), blue, ControlState::Disabled, 0);
        // Images are given only for state number 0, so 7 and -1 both have to end at that set, with
        // the state's own image kept.
        d.control->DrawState(c.state, c.stateNum, nullptr, false);
        EXPECT_EQ(c.expect, d.At(4, 4));
    }
    // Without even a Normal image nothing is drawn.
    Drawing d;
    // Only a Pressed image exists here. Hidden has neither its own image nor a Normal one to fall
    // back on, and must not borrow the white one.
    d.control->SetStateBitmap(d.strip.get(), white, ControlState::Pressed, 0);
    d.control->DrawState(ControlState::Hidden, 0, nullptr, false);
    EXPECT_EQ(Rgb(0, 160, 0), d.At(4, 4));
    // A hidden panel draws nothing.
    d.panel->SetHidden(true);
    // Pressed does have an image, so only the hidden panel can keep the ground green.
    d.control->DrawState(ControlState::Pressed, 0, nullptr, false);
    EXPECT_EQ(Rgb(0, 160, 0), d.At(4, 4));
}

// Short texts come back unchanged with their bars in place, even where a piece between or after
// the bars is empty. The long one is cut: 300 characters go in and 259 come out.
TEST(ControlTexts, PiecesBetweenBarsAreTranslatedAlone)
{
    struct {
        std::string in, out;
    } cases[] = {
        {"Play", "Play"},
        {"Play||Pause", "Play||Pause"},
        {"||", "||"},
        {"A||", "A||"},
        {std::string(300, 'k'), std::string(259, 'k')},
    };
    for (const auto& c : cases) {
        // Starts with other content, so that a call that left the output alone or appended to it
        // would fail.
        std::string out = "old";
        Control::TranslateText(c.in, out);
        EXPECT_EQ(c.out, out);
    }
}

}  // namespace
