// The text controls through the window model: glyph maps, scrolling that
// stays inside the control, texts on hidden panels, system-font texts and
// their alignment, and time texts split over digit controls.
#include "controls/PixmapFontControl.h"
#include "controls/PixmapTimeControl.h"
#include "controls/TextControl.h"

#include "gfx/Win32Font.h"
#include "gfx/tests/BmpFile.h"
#include "window/tests/SkinFixtures.h"

#include <gtest/gtest.h>

namespace {

// With cells of 4 x 6 the expected positions can be worked out by hand: three glyphs take 12
// pixels, and a control of 8 holds exactly two.
constexpr int kGlyphW = 4, kGlyphH = 6;

// Each cell of the map gets its own colour, so reading one pixel tells which glyph was drawn
// there. The row changes only red and the column only green: row 1, column 1 is (120, 40, 200).
SkinColor GlyphColor(int row, int col) { return Rgb(60 + 60 * row, 20 + 20 * col, 200); }

// A window of 100 x 30 (or the size given) with one panel; controls are
// added before Init.
struct TextSkin {
    // The window is built with the theme's address, so the theme has to be declared first; it is
    // then also destroyed after the window.
    RecordingTheme theme;
    MemoryWindow window{&theme, "W"};
    std::unique_ptr<Win32Bitmap> ground;
    // Holds the picture of one font. A second AddFont on the same skin would free the bitmap that
    // the first font still points to.
    std::unique_ptr<Win32Bitmap> glyphs;
    Panel* panel = new Panel("p");

    explicit TextSkin(int width = 100, int height = 30) : ground(LoadPicture(Picture(width, height, kGround)))
    {
        panel->SetBitmap(ground.get());
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, width, height});
        window.AddPanel(panel);
    }
    // A font of 4 x 6 glyphs, one cell per character of the map lines.
    PixmapFontControl* AddFont(const std::string& name, const std::vector<std::string>& lines, int width,
                               bool ignoreCase = false)
    {
        // The first line alone sets the number of columns, so a longer later line would have
        // characters without a cell in the picture. An empty map still gets one cell, because the
        // picture needs a size.
        size_t columns = lines.empty() ? 1 : std::max<size_t>(lines[0].size(), 1);
        int rows = std::max<int>(int(lines.size()), 1);
        Picture p(int(columns) * kGlyphW, rows * kGlyphH);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < int(columns); ++c)
                p.Fill(c * kGlyphW, r * kGlyphH, c * kGlyphW + kGlyphW, r * kGlyphH + kGlyphH, GlyphColor(r, c));
        glyphs = LoadPicture(p);
        auto* font = new PixmapFontControl(&window, name);
        // SkinRect includes its right and bottom edges, unlike Picture's Fill: a width of 8 gives
        // x 10 to 17, and y 10 to 15 is just the six rows of a glyph.
        font->SetRect(SkinRect{10, 10, 9 + width, 15});
        font->SetBitmap(glyphs.get(), SkinRect{0, 0, p.width - 1, p.height - 1}, true);
        for (const std::string& line : lines)
            font->AddMapLine(line);
        // Set after the map lines, so the case folding has to hold for lines that were already
        // added.
        font->SetIgnoreCase(ignoreCase);
        panel->AddControl(font);
        return font;
    }
    // Call it once all controls are on the panel. The theme is cleared last, so that a test finds
    // there only what it caused itself and nothing from the start-up.
    void Init()
    {
        window.Init();
        window.SetTimerEnabled(true);
        theme.Clear();
    }
    // StringValue works both ways through one reference: true writes the text, false reads it
    // back. The reference isn't const, hence the copy.
    static void SetText(Control* control, const std::string& text)
    {
        std::string copy = text;
        control->StringValue(true, copy);
    }
    SkinColor At(int x, int y) { return window.Pixel(x, y); }
    // Columns of row y that differ from the panel, from x0 up to x1 (exclusive).
    std::vector<int> Painted(int y, int x0 = 0, int x1 = 100)
    {
        // A pixel painted in the panel's own colour counts as unpainted, so glyph and text colours
        // in these tests must differ from kGround.
        std::vector<int> xs;
        for (int x = x0; x < x1; ++x)
            if (At(x, y) != kGround)
                xs.push_back(x);
        return xs;
    }
};

TEST(PixmapFontMap, FirstOccurrenceWinsAndCaseFolding)
{
    // With ignoreCase an upper-case letter claims both cases, wherever it stands. In {"ab", "AB"}
    // 'b' is first mapped to row 0, column 1, then 'B' takes it over at row 1, column 1; in
    // {"ABC", "abc"} the later lower-case line changes nothing.
    struct {
        const char* what;
        std::vector<std::string> lines;
        bool ignoreCase;
        char c;
        bool mapped;
        int row, column;
    } cases[] = {
        {"upper-case seen first takes the lower-case along", {"ABC", "abc"}, true, 'a', true, 0, 0},
        {"without ignoreCase each keeps its own cell", {"ABC", "abc"}, false, 'a', true, 1, 0},
        {"an earlier lower-case mapping is replaced", {"ab", "AB"}, true, 'b', true, 1, 1},
        {"the first occurrence wins", {"AA", "BA"}, false, 'A', true, 0, 0},
        {"unmapped", {"AB"}, false, 'Z', false, 300, 300},
        {"no map lines map nothing", {}, false, 'A', false, 300, 300},
        {"an empty first line maps nothing", {"", "AB"}, false, 'A', false, 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextSkin s;
        PixmapFontControl* font = s.AddFont("Title", c.lines, 40, c.ignoreCase);
        s.Init();
        TextSkin::SetText(font, "AB");
        // Both start at 0, while unmapped characters expect 300: GlyphOf has to write its outputs
        // even when it returns false.
        int row = 0, column = 0;
        EXPECT_EQ(c.mapped, font->GlyphOf(static_cast<unsigned char>(c.c), row, column));
        EXPECT_EQ(c.row, row);
        EXPECT_EQ(c.column, column);
        if (c.lines.empty() || c.lines[0].empty()) {
            EXPECT_TRUE(s.Painted(12).empty());  // draws nothing
        }
    }
}

TEST(PixmapFontDraw, GlyphsMissingCharactersAndTheScrollThreshold)
{
    // The text is compared with the control's width in whole glyphs: "AB" is 8 pixels and fits in
    // 8, "ABA" is 12 and scrolls. A space in the map is a glyph like the others, here column 2,
    // and stands in for characters the map lacks.
    struct {
        const char* what;
        std::vector<std::string> lines;
        int width;
        const char* text;
        std::vector<SkinColor> cells;  // the colour at the middle of each glyph cell
        bool scrolls;
    } cases[] = {
        {"exactly fits", {"AB "}, 8, "AB", {GlyphColor(0, 0), GlyphColor(0, 1)}, false},
        {"one glyph more scrolls", {"AB "}, 8, "ABA", {GlyphColor(0, 0), GlyphColor(0, 1)}, true},
        {"a missing character shows the space glyph", {"AB "}, 12, "AZB", {GlyphColor(0, 0), GlyphColor(0, 2),
                                                                          GlyphColor(0, 1)}, false},
        {"without a space glyph it leaves a gap", {"AB"}, 12, "AZB", {GlyphColor(0, 0), kGround, GlyphColor(0, 1)},
         false},
        {"a second line", {"AB", "CD"}, 8, "DA", {GlyphColor(1, 1), GlyphColor(0, 0)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextSkin s;
        PixmapFontControl* font = s.AddFont("Title", c.lines, c.width);
        s.Init();
        TextSkin::SetText(font, c.text);
        // No tick has run yet, so even a scrolling text is still at offset 0 and glyph i starts at
        // 10 + 4 * i. The third one is read at x 19, inside its cell of 18 to 21.
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(c.cells[i], s.At(10 + int(i) * kGlyphW + 1, 12)) << i;
        EXPECT_EQ(c.scrolls, font->WantsTimer());
        EXPECT_TRUE(s.Painted(12, 0, 10).empty());
        // The first column past the control: for a width of 8 the control ends at x 17 and the
        // check starts at 18.
        EXPECT_TRUE(s.Painted(12, 10 + c.width).empty());
    }
}

TEST(PixmapFontDraw, ScrollingGlyphsAreCutToTheControl)
{
    TextSkin s;
    PixmapFontControl* font = s.AddFont("Title", {"ABCDEF "}, 14);
    s.Init();
    TextSkin::SetText(font, "ABCDEF");  // 24 pixels in 14: scrolls; one loop is 24 + 20
    ASSERT_TRUE(font->WantsTimer());
    std::vector<int> offsets;
    for (int tick = 0; tick < 10; ++tick) {
        // A tick moves the text by 5 pixels. The eighth reaches 40; the ninth would reach 45,
        // which is past the loop of 44, so 1 is left over and the tenth gives 6.
        s.window.Timer();
        offsets.push_back(font->ScrollOffset());
        // Nothing beside the control, on any row of the glyphs.
        for (int y = 10; y < 16; ++y) {
            EXPECT_TRUE(s.Painted(y, 0, 10).empty()) << "tick " << tick;
            EXPECT_TRUE(s.Painted(y, 24).empty()) << "tick " << tick;
        }
        if (tick == 0) {  // offset 5: B's cell starts at 9, cut at 10
            EXPECT_EQ(GlyphColor(0, 1), s.At(10, 12));
        }
    }
    // Past the text and its gap the offset starts again by the excess.
    EXPECT_EQ((std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 1, 6}), offsets);
    TextSkin::SetText(font, "ABCDEF");
    EXPECT_EQ(6, font->ScrollOffset());  // the same text is not set again
    // A new text starts at offset 0; 12 pixels fit in 14 and stop the scrolling.
    TextSkin::SetText(font, "ABC");
    EXPECT_EQ(0, font->ScrollOffset());
    EXPECT_FALSE(font->WantsTimer());
    // A tick must not move a text that fits, even though the window's timer is still enabled.
    s.window.Timer();
    EXPECT_EQ(0, font->ScrollOffset());
}

TEST(PixmapFontDraw, HiddenPanelStoresWithoutDrawing)
{
    TextSkin s;
    PixmapFontControl* font = s.AddFont("Title", {"AB "}, 8);
    s.Init();
    // The baseline isn't empty, as the map has a space glyph and the control has already painted
    // it. The hidden panel is therefore checked against this row and not against bare ground.
    std::vector<int> blank = s.Painted(12);  // the space glyph of the empty text
    s.panel->SetHidden(true);
    // 16 pixels in 8 would scroll on a visible panel. While hidden, neither the new text nor the
    // tick may change a pixel or the offset, yet the value must be readable afterwards.
    TextSkin::SetText(font, "ABAB");
    s.window.Timer();
    EXPECT_EQ(blank, s.Painted(12));
    EXPECT_EQ(0, font->ScrollOffset());
    std::string value;
    font->StringValue(false, value);
    EXPECT_EQ("ABAB", value);
    s.panel->SetHidden(false);
    // Show takes its arguments like StringValue, with true to write. Showing the control has to
    // draw the text stored meanwhile, from its start, and ask for the timer that the hidden
    // control did without.
    bool on = true;
    font->Show(true, on);
    EXPECT_EQ(GlyphColor(0, 0), s.At(11, 12));
    EXPECT_TRUE(font->WantsTimer());
}

TEST(PixmapTime, TimeTextsSplitOverTheDigitControls)
{
    // The order matters in three places: the values of each case follow it, indexes 3 to 5 are
    // taken as the hour parts, and index 2 is read as Minus. Change them together.
    const char* keys[] = {"MinuteColon", "SecondColon", "Minus",     "HourHundred", "HourTen",
                          "HourOne",     "MinuteTen",   "MinuteOne", "SecondTen",   "SecondOne"};
    // Without hour parts the hours are added to the minutes: 1:02:03 becomes 62 minutes, "6" and
    // "2". The tens control takes all digits above the last, so 125 minutes give "12" and "5".
    // MinuteColon is written only when the text has three numbers and hour parts exist. Minus ends
    // up disabled for the negative texts and enabled for the others.
    struct {
        const char* what;
        const char* text;
        bool hourParts;
        bool minusEnabled;
        std::vector<std::string> values;  // in the order of keys; "" where nothing was written
    } cases[] = {
        {"negative, no hour parts", "-1:05", false, false, {"", ":", "", "", "", "", "0", "1", "0", "5"}},
        {"hours fold into minutes", "1:02:03", false, true, {"", ":", "", "", "", "", "6", "2", "0", "3"}},
        {"125 minutes", "125:07", false, true, {"", ":", "", "", "", "", "12", "5", "0", "7"}},
        {"hour parts", "1:02:03", true, true, {":", ":", "", "0", "0", "1", "0", "2", "0", "3"}},
        {"hundreds of hours", "-123:45:06", true, false, {":", ":", "", "1", "2", "3", "4", "5", "0", "6"}},
        {"two numbers leave the hour parts alone", "2:05", true, true, {"", ":", "", "", "", "", "0", "2", "0", "5"}},
        {"no numbers are zeros", "x", true, true, {"", ":", "", "", "", "", "0", "0", "0", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextSkin s;
        auto* time = new PixmapTimeControl(&s.window, "Time");
        time->SetRect(SkinRect{0, 0, 5, 5});
        std::vector<RecordingControl*> digits;
        for (int i = 0; i < 10; ++i) {
            bool hour = i >= 3 && i <= 5;
            if (hour && !c.hourParts) {
                // The empty entry keeps digits in step with keys. Its value later reads as "",
                // which is what the cases expect for a part that doesn't exist.
                digits.push_back(nullptr);
                continue;
            }
            std::string name = std::string("d") + keys[i];
            // The time control knows its parts by control name only, so the name given here must
            // be the one the digit control is created with.
            time->SetPart(keys[i], name);
            auto* d = new RecordingControl(&s.window, name, SkinRect{20 + 3 * i, 20, 21 + 3 * i, 21});
            s.panel->AddControl(d);
            digits.push_back(d);
        }
        time->SetPart("Seconds", "dSecondOne");  // not a key: ignored
        s.panel->AddControl(time);
        s.Init();
        // What Init wrote is no test of the text: start from empty values.
        for (RecordingControl* d : digits)
            if (d)
                TextSkin::SetText(d, "");
        TextSkin::SetText(time, c.text);
        for (int i = 0; i < 10; ++i) {
            std::string value;
            if (digits[size_t(i)])
                digits[size_t(i)]->StringValue(false, value);
            EXPECT_EQ(c.values[size_t(i)], value) << keys[i];
        }
        // Enable with false as its first argument only reads the state into the variable.
        bool enabled = false;
        digits[2]->Enable(false, enabled);
        EXPECT_EQ(c.minusEnabled, enabled);
    }
}

// A control that is a drag area moves the window instead of taking clicks. The answer depends on
// both name and kind: "HeadlineInfo" is a drag area for the time control but not for the other
// two.
TEST(TextControls, WhichNamesCanBeClicked)
{
    TextSkin s;
    struct {
        const char* name;
        bool text, font, time;  // IsDragArea of each kind
    } cases[] = {
        {"Title", true, true, true},
        {"Time", false, false, false},
        {"TimeRemaining", false, false, true},
        {"HeadlineInfo", false, false, true},
        {"HeadlineStreamInfo", false, true, true},
    };
    for (const auto& c : cases) {
        // These live on the stack and are never added to the panel; the name passed to the
        // constructor is enough for IsDragArea.
        TextControl text(&s.window, c.name);
        PixmapFontControl font(&s.window, c.name);
        PixmapTimeControl time(&s.window, c.name);
        EXPECT_EQ(c.text, text.IsDragArea()) << c.name;
        EXPECT_EQ(c.font, font.IsDragArea()) << c.name;
        EXPECT_EQ(c.time, time.IsDragArea()) << c.name;
    }
}

// System-font texts: the width at which a text starts to scroll, the
// alignment of the time texts, and scrolling inside the box.
struct SystemTextSkin : TextSkin {
    Win32Font font{"f", "DejaVu Sans", "", "Tahoma"};
    TextControl* text = nullptr;

    // Runs Init itself, so a test calls it once per skin and doesn't call Init again. A black back
    // means that no background colour is set at all.
    TextControl* Add(const std::string& name, int width, const SkinColor& back = SkinColor())
    {
        text = new TextControl(&window, name);
        // Both edges are included, so the control covers width + 1 columns, one more than AddFont
        // gives for the same width. Tests look past it from 11 + width on, and above and below it
        // at rows 4 and 20.
        text->SetRect(SkinRect{10, 5, 10 + width, 19});
        text->SetStyle(&font, "left", Rgb(255, 255, 255), false, false, false);
        panel->AddControl(text);
        Init();
        if (!back.IsBlack())
            text->SetColor(back);
        return text;
    }
    // The width the surface measures the text at: its font at the control's height.
    int TextWidth(const std::string& value)
    {
        std::string face;
        font.GetFace(face);
        // The height must follow the rectangle in Add: 19 - 5 = 14. It is negative because GDI
        // then takes it as the character height without the internal leading; a positive one would
        // give a smaller font and a wrong width.
        HFONT f = CreateFontA(-14, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0, 0, 0, face.c_str());
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, f);
        SIZE size{};
        GetTextExtentPoint32A(dc, value.c_str(), int(value.size()), &size);
        // A font may not be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(f);
        return int(size.cx);
    }
};

TEST(TextControlDraw, ScrollsFromOnePixelTooWide)
{
    const std::string value = "Kova plays";
    SystemTextSkin probe;
    int w = probe.TextWidth(value);
    // Guards the two widths below: if measuring failed and gave 0, the comparison at w and w - 1
    // would prove nothing.
    ASSERT_GT(w, 20);
    for (int width : {w, w - 1}) {
        SystemTextSkin s;
        TextControl* text = s.Add("Title", width);
        TextSkin::SetText(text, value);
        EXPECT_EQ(width < w, text->WantsTimer()) << width;
        EXPECT_FALSE(s.Painted(12, 10, 11 + width).empty());
    }
}

TEST(TextControlDraw, TimeTextsAlignRight)
{
    // The name alone doesn't decide the alignment: "Time" starts at the left while it fits and
    // moves to the right only when it is too wide, where "Title" would scroll.
    struct {
        const char* name;
        const char* text;
        int width;
        bool right, scrolls;
    } cases[] = {
        {"TimeRemaining", "1:05", 80, true, false},
        {"Time", "1:05", 80, false, false},
        {"Time", "12:34:56 long", 20, true, false},  // too wide: right-aligned instead of scrolling
        {"Title", "12:34:56 long", 20, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " " << c.text);
        SystemTextSkin s;
        TextControl* text = s.Add(c.name, c.width);
        TextSkin::SetText(text, c.text);
        std::vector<int> painted = s.Painted(12, 10, 11 + c.width);
        ASSERT_FALSE(painted.empty());
        if (c.right) {
            // The last column is 10 + width. A few pixels are allowed for the blank margin a
            // letter carries at its side.
            EXPECT_GT(painted.back(), 10 + c.width - 4);
        } else {
            EXPECT_LT(painted.front(), 18);
            // A scrolling text fills the box up to its right edge, so only a text that fits can be
            // expected to end well before it.
            if (!c.scrolls) {
                EXPECT_LT(painted.back(), 10 + c.width - 10);
            }
        }
        EXPECT_EQ(c.scrolls, text->WantsTimer());
    }
}

TEST(TextControlDraw, ScrollingStaysInItsBoxAndLoops)
{
    SystemTextSkin s;
    TextControl* text = s.Add("Title", 30);
    const std::string value = "A title much wider than thirty pixels";
    TextSkin::SetText(text, value);
    ASSERT_TRUE(text->WantsTimer());
    // One round is the text plus the same gap of 20 pixels that the pixmap font leaves.
    int loop = s.TextWidth(value) + 20;
    int last = 0;
    bool wrapped = false;
    // Enough ticks for one wrap and a little more. For a loop of 203 there are 42 ticks, which
    // make 210 pixels and leave the offset at 7; the rest is between 6 and 10 for any loop, hence
    // the limit on last.
    for (int tick = 0; tick < loop / 5 + 2; ++tick) {
        s.window.Timer();
        int offset = text->ScrollOffset();
        if (offset < last)
            wrapped = true;
        last = offset;
        for (int y = 0; y < 30; ++y) {
            // ASSERT stops at the first stray pixel; otherwise one fault would be reported for
            // every row of every tick.
            ASSERT_TRUE(s.Painted(y, 0, 10).empty()) << "tick " << tick << " row " << y;
            ASSERT_TRUE(s.Painted(y, 41).empty()) << "tick " << tick << " row " << y;
        }
        for (int x = 10; x <= 40; ++x) {
            ASSERT_EQ(kGround, s.At(x, 4)) << "above, tick " << tick;
            ASSERT_EQ(kGround, s.At(x, 20)) << "below, tick " << tick;
        }
    }
    EXPECT_TRUE(wrapped);
    EXPECT_LE(last, 10);
}

TEST(TextControlDraw, AnOpaqueBackgroundStaysInTheControl)
{
    SystemTextSkin s;
    // A colour unlike both the panel and the white letters, so that background, text and ground
    // can be told apart.
    TextControl* text = s.Add("Title", 60, Rgb(0, 0, 128));
    TextSkin::SetText(text, "Kova");
    EXPECT_EQ(Rgb(0, 0, 128), s.At(10, 6));  // behind the first letter, above its top
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(kGround, s.At(x, 4)) << "above, " << x;
        EXPECT_EQ(kGround, s.At(x, 20)) << "below, " << x;
    }
}

// The font is made at the control's height, but no higher than a few hundred
// pixels: the system renders and caches every glyph at that size, and a
// control 16384 pixels high took the player past 2 GB.
TEST(TextControlDraw, ATallControlDrawsItsTextAtMostAFewHundredPixelsHigh)
{
    // At 40 the letters grow with the control. At 700 a font of the full height would have
    // capitals of roughly 500 rows, so the upper limit of 300 shows that the height is capped, and
    // the lower one that the text hasn't become tiny.
    struct {
        int height;
        int least, most;  // rows the letters cover
    } cases[] = {
        {40, 20, 40},
        {700, 150, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // The picture is 400 wide here, so Painted needs its right limit spelled out; the default
        // stops at 100.
        TextSkin s(400, c.height);
        Win32Font font{"f", "DejaVu Sans", "", "Tahoma"};
        auto* text = new TextControl(&s.window, "Title");
        text->SetRect(SkinRect{0, 0, 399, c.height - 1});
        text->SetStyle(&font, "left", Rgb(255, 255, 255), false, false, false);
        s.panel->AddControl(text);
        s.Init();
        TextSkin::SetText(text, "HI");
        int top = -1, bottom = -1;
        for (int y = 0; y < c.height; ++y) {
            if (!s.Painted(y, 0, 400).empty()) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        // Without any painted row top and bottom are both -1 and would count as one row, so this
        // is checked first.
        ASSERT_GE(top, 0);
        EXPECT_GE(bottom - top + 1, c.least);
        EXPECT_LE(bottom - top + 1, c.most);
    }
}

TEST(TextControlInput, ClicksAndDoubleClicks)
{
    SystemTextSkin s;
    // The name has to be one that takes clicks: for a TextControl, "Time" is no drag area, while
    // "Title" is.
    TextControl* text = s.Add("Time", 40);
    TextSkin::SetText(text, "1:00");
    // The window point (20, 10) with 100 added on both axes; it lies inside the control's 10 to 50
    // by 5 to 19.
    SkinPoint at{100 + 20, 100 + 10};
    s.window.MouseMove(at);
    s.window.ButtonDown(at);
    // A value that arrives while the button is held is drawn at the release.
    TextSkin::SetText(text, "22:22:22");
    // Taken with the button still down, so it shows the old "1:00". The release must change the
    // row without another SetText.
    std::vector<int> before = s.Painted(12, 10, 51);
    s.window.ButtonUp(at);
    EXPECT_NE(before, s.Painted(12, 10, 51));
    s.window.DoubleClick(at);
    std::vector<int> codes;
    for (const auto& m : s.theme.Messages())
        codes.push_back(m.second);
    EXPECT_EQ((std::vector<int>{1, 0, 3}), codes);
    SkinColor color;
    // Looked up by the control's name; the answer is the colour that Add passed to SetStyle.
    s.window.ControlTextColor("Time", color);
    EXPECT_EQ(Rgb(255, 255, 255), color);
}

}  // namespace
