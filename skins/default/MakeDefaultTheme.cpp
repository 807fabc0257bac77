// Kova's own default theme, drawn in code: every bitmap, the markup and the
// title, packed into a tar.gz data file with our tar header code and zlib.
// The output is byte-identical on every build (fixed member times, the gzip
// header without a time). Runs on the build machine:
//
//   make_default_theme OUT.dat [SKIN.bmp]
//
// SKIN.bmp is the explorer's list background in the same colours, the skin
// the Options' Explorer page offers beside "None".
#include "Canvas.h"

#include "TarFormat.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- the palette ---------------------------------------------------------------

const Rgb kBodyTop{52, 66, 98}, kBodyBottom{24, 30, 46};
// Lamps and digits are painted straight onto this colour instead of the see-through key colour, so
// their cells blend into the display panel because Display() fills that panel with the same value.
const Rgb kDisplay{8, 14, 24}, kDisplayEdge{70, 92, 128};
// The markup repeats this colour as #82DCFF (130, 220, 255 in hex), in the default style of
// Markup::Text and in the Title line, so a change here has to be made there too.
const Rgb kText{130, 220, 255};
const Rgb kGlyph{228, 236, 248}, kGlyphDim{96, 108, 128};
const Rgb kButton{62, 78, 112}, kButtonHover{86, 106, 150}, kButtonDown{36, 46, 70}, kButtonOff{44, 52, 70};
const Rgb kLampOn{120, 255, 140}, kLampOff{28, 52, 40};
// Repeated in the markup as #FFB03C for the Info text.
const Rgb kAccent{255, 176, 60};

// Button, Lamp and Multi compute their bitmap Rects from these sizes, but the control positions in
// TheMarkup are plain numbers laid out for them, such as the 22 pixel step from Prev at 10 to Play
// at 32. A wider cell would need those moved as well.
const int kCellW = 20, kCellH = 14;  // a button's image
const int kLampW = 16, kLampH = 9;   // an indicator's image
// The cell includes a margin: DrawDigit is given 6 by 12 pixels starting one pixel in, which keeps
// neighbouring digits apart.
const int kDigitW = 9, kDigitH = 14;

// --- glyphs: drawn into a cell, centred on (cx, cy) ---------------------------

typedef std::function<void(Canvas&, int cx, int cy, Rgb)> Glyph;

void Play(Canvas& c, int cx, int cy, Rgb g) { c.Triangle(cx - 3, cy - 4, cx - 3, cy + 4, cx + 4, cy, g); }
void Pause(Canvas& c, int cx, int cy, Rgb g)
{
    // Fill stops short of its right and lower bounds, so cy + 5 makes the bars end on row cy + 4.
    c.Fill(cx - 4, cy - 4, cx - 1, cy + 5, g);
    c.Fill(cx + 1, cy - 4, cx + 4, cy + 5, g);
}
void Stop(Canvas& c, int cx, int cy, Rgb g) { c.Fill(cx - 4, cy - 4, cx + 4, cy + 4, g); }
void Prev(Canvas& c, int cx, int cy, Rgb g)
{
    c.Fill(cx - 5, cy - 4, cx - 3, cy + 5, g);
    c.Triangle(cx + 4, cy - 4, cx + 4, cy + 4, cx - 3, cy, g);
}
void Next(Canvas& c, int cx, int cy, Rgb g)
{
    c.Triangle(cx - 4, cy - 4, cx - 4, cy + 4, cx + 3, cy, g);
    c.Fill(cx + 3, cy - 4, cx + 5, cy + 5, g);
}
void Eject(Canvas& c, int cx, int cy, Rgb g)
{
    c.Triangle(cx - 5, cy + 1, cx + 5, cy + 1, cx, cy - 5, g);
    c.Fill(cx - 5, cy + 3, cx + 6, cy + 5, g);
}
void Folder(Canvas& c, int cx, int cy, Rgb g)
{
    c.Fill(cx - 6, cy - 3, cx - 1, cy - 1, g);
    c.Fill(cx - 6, cy - 1, cx + 6, cy + 5, g);
}
// A ring crossed by two bars three pixels thick. The upright bar covers rows cy - 6 to cy + 6, and
// ButtonCell puts cy on row 6 of 14, or row 7 when pressed, so it just fits. A taller glyph would
// run into the next cell of the picture.
void Gear(Canvas& c, int cx, int cy, Rgb g)
{
    c.Ring(cx, cy, 2, 4, g);
    c.Fill(cx - 1, cy - 6, cx + 2, cy + 7, g);
    c.Fill(cx - 6, cy - 1, cx + 7, cy + 2, g);
}
void WindowIcon(Canvas& c, int cx, int cy, Rgb g)
{
    c.Frame(cx - 6, cy - 4, cx + 7, cy + 5, g);
    c.Fill(cx - 6, cy - 4, cx + 7, cy - 2, g);
}
void SmallWindow(Canvas& c, int cx, int cy, Rgb g)
{
    c.Frame(cx - 5, cy - 1, cx + 6, cy + 4, g);
    c.Fill(cx - 5, cy - 1, cx + 6, cy + 1, g);
}
void Minus(Canvas& c, int cx, int cy, Rgb g) { c.Fill(cx - 4, cy + 2, cx + 5, cy + 4, g); }
// The order matters: the ring comes first, then a patch in the button's face colour opens a gap at
// its upper right, and the arrowhead goes into that gap.
void Reload(Canvas& c, int cx, int cy, Rgb g)
{
    c.Ring(cx, cy, 2, 4, g);
    c.Fill(cx + 1, cy - 5, cx + 5, cy, kButton);
    c.Triangle(cx + 1, cy - 6, cx + 1, cy, cx + 5, cy - 3, g);
}
void Lens(Canvas& c, int cx, int cy, Rgb g)
{
    c.Ring(cx - 1, cy - 1, 2, 4, g);
    c.Line(cx + 2, cy + 2, cx + 5, cy + 5, g);
    c.Line(cx + 3, cy + 2, cx + 6, cy + 5, g);
}
void Bars(Canvas& c, int cx, int cy, Rgb g)
{
    // Bars are two pixels wide with one between them, and stand on the common bottom row cy + 4.
    // The entry 8 starts at cy - 4, so a bar is one row taller than its number.
    static const int heights[] = {4, 7, 5, 8, 3};
    for (int i = 0; i < 5; ++i)
        c.Fill(cx - 6 + i * 3, cy + 4 - heights[i], cx - 4 + i * 3, cy + 5, g);
}
void Loop(Canvas& c, int cx, int cy, Rgb g)
{
    c.Frame(cx - 6, cy - 3, cx + 7, cy + 4, g);
    c.Triangle(cx + 1, cy - 5, cx + 1, cy - 1, cx + 4, cy - 3, g);
}
// Builds on Loop and marks "one" with a bar in kAccent instead of g, so the mark keeps its colour
// in the dimmed and hover images.
void LoopOne(Canvas& c, int cx, int cy, Rgb g)
{
    Loop(c, cx, cy, g);
    c.Fill(cx, cy - 1, cx + 2, cy + 3, kAccent);
}
void Cross(Canvas& c, int cx, int cy, Rgb g)
{
    c.Line(cx - 5, cy - 3, cx + 5, cy + 3, g);
    c.Line(cx - 5, cy + 3, cx + 5, cy - 3, g);
    c.Triangle(cx + 3, cy - 5, cx + 3, cy - 1, cx + 6, cy - 3, g);
    c.Triangle(cx + 3, cy + 1, cx + 3, cy + 5, cx + 6, cy + 3, g);
}
// The cone is a four-sided shape made of two triangles that share the edge from (cx - 3, cy + 2)
// to (cx + 1, cy - 5). Moving one of these points in a single triangle would leave a gap or a
// bump.
void Speaker(Canvas& c, int cx, int cy, Rgb g)
{
    c.Fill(cx - 6, cy - 2, cx - 3, cy + 3, g);
    c.Triangle(cx - 3, cy - 2, cx - 3, cy + 2, cx + 1, cy - 5, g);
    c.Triangle(cx - 3, cy + 2, cx + 1, cy + 5, cx + 1, cy - 5, g);
}
void SpeakerOn(Canvas& c, int cx, int cy, Rgb g)
{
    Speaker(c, cx, cy, g);
    c.Line(cx + 3, cy - 3, cx + 3, cy + 3, g);
    c.Line(cx + 5, cy - 4, cx + 5, cy + 4, g);
}
// The crossing strokes take kAccent and not g, so they stand out from the speaker in whatever
// colour the state gives it.
void SpeakerMuted(Canvas& c, int cx, int cy, Rgb g)
{
    Speaker(c, cx, cy, g);
    c.Line(cx + 2, cy - 3, cx + 6, cy + 2, kAccent);
    c.Line(cx + 2, cy + 2, cx + 6, cy - 3, kAccent);
}
// Like Reload, this draws a ring and then paints button face over part of it, here the top, before
// the upright stroke goes into the opening. Drawing the stroke earlier would let the patch erase
// it.
void Power(Canvas& c, int cx, int cy, Rgb g)
{
    c.Ring(cx, cy, 3, 5, g);
    c.Fill(cx - 2, cy - 6, cx + 3, cy, kButton);
    c.Fill(cx - 1, cy - 6, cx + 1, cy + 1, g);
}
void Dot(Canvas& c, int cx, int cy, Rgb g) { c.Disc(cx, cy, 2, g); }
void TwoDots(Canvas& c, int cx, int cy, Rgb g)
{
    c.Disc(cx - 3, cy, 2, g);
    c.Disc(cx + 3, cy, 2, g);
}
void SmallPlay(Canvas& c, int cx, int cy, Rgb g) { c.Triangle(cx - 2, cy - 3, cx - 2, cy + 3, cx + 3, cy, g); }
void SmallPause(Canvas& c, int cx, int cy, Rgb g)
{
    c.Fill(cx - 3, cy - 3, cx - 1, cy + 4, g);
    c.Fill(cx + 1, cy - 3, cx + 3, cy + 4, g);
}
void SmallStop(Canvas& c, int cx, int cy, Rgb g) { c.Fill(cx - 3, cy - 3, cx + 3, cy + 3, g); }
// Four steps of rising height on a common bottom row: the tops lie at cy + 3, cy + 1, cy - 1 and
// cy - 3, giving bars of 1, 3, 5 and 7 rows.
void Signal(Canvas& c, int cx, int cy, Rgb g)
{
    for (int i = 0; i < 4; ++i)
        c.Fill(cx - 5 + i * 3, cy + 3 - i * 2, cx - 3 + i * 3, cy + 4, g);
}

// --- cells ----------------------------------------------------------------------

// A button image in one of its four states: Normal, MouseOver, Pressed, Disabled.
void ButtonCell(Canvas& c, int x, int y, int state, const Glyph& glyph, bool lit = true)
{
    // Indexed by state, so the order is Normal, MouseOver, Pressed, Disabled, the same as the
    // columns of the picture.
    static const Rgb faces[4] = {kButton, kButtonHover, kButtonDown, kButtonOff};
    // The key colour goes down first so that the corners outside the rounded shape stay
    // see-through. The darker shape that follows shows as a one pixel border around the face.
    c.Fill(x, y, x + kCellW, y + kCellH, kKey);
    c.RoundRect(x, y, x + kCellW, y + kCellH, 3, Mix(faces[state], Rgb{0, 0, 0}, 1, 3));
    c.RoundRect(x + 1, y + 1, x + kCellW - 1, y + kCellH - 1, 3, faces[state]);
    if (state != 2)
        c.Fill(x + 3, y + 1, x + kCellW - 3, y + 2, Mix(faces[state], kGlyph, 1, 3));
    // A cell that is not lit gets the dim glyph in its four states, hover included. That is how
    // the "off" image of a switch such as Shuffle differs from its "on" image while using the same
    // glyph.
    Rgb g = state == 3 || !lit ? kGlyphDim : (state == 1 ? Rgb{255, 255, 255} : kGlyph);
    // A pressed button loses the highlight line along its top and moves its glyph one pixel right
    // and down, which together make it look pushed in.
    int shift = state == 2 ? 1 : 0;
    glyph(c, x + kCellW / 2 + shift, y + kCellH / 2 - 1 + shift, g);
}

// An indicator lamp on the display: lit in every state but Disabled.
void LampCell(Canvas& c, int x, int y, int state, const Glyph& glyph, bool lit = true)
{
    // Filled with the display's colour and not the key colour, since lamps sit on the display
    // panel.
    c.Fill(x, y, x + kLampW, y + kLampH, kDisplay);
    glyph(c, x + kLampW / 2, y + kLampH / 2, state == 3 || !lit ? kLampOff : kLampOn);
}

// --- the markup ---------------------------------------------------------------

class Markup {
public:
    // Returns the markup collected so far; the overload further down with arguments adds a text
    // control instead.
    std::string Text() const { return out.str(); }
    // Ends the line with CR LF. The text is written as it stands, without XML escaping, so names,
    // tips and descriptions passed to the methods below must not contain a double quote, an
    // ampersand or a less-than sign.
    Markup& Line(const std::string& text)
    {
        out << text << "\r\n";
        return *this;
    }

    // Writes a button whose four state images lie side by side in one row of buttons.bmp. The
    // extra argument is a complete child element, used for actions such as TogglePanel or
    // ChangeWindow; when it is empty, no line is written for it.
    void Button(const std::string& name, int x, int y, int row, const std::string& tip,
                const std::string& extra = std::string())
    {
        Line("<ButtonControl Name=\"" + name + "\">");
        Line("  <Position Pos=\"" + Pos(x, y) + "\"/>");
        // The Rect names the last pixel inside the area, hence the - 1, unlike the canvas calls.
        // For kOpenRow, which is 5, it comes to 0,70,79,83.
        Line("  <ControlBitmap Name=\"buttons\" Rect=\"" + Rect(0, row * kCellH, 4 * kCellW - 1, row * kCellH + kCellH - 1) +
             "\"/>");
        if (!extra.empty())
            Line("  " + extra);
        Line("  <Info Desc=\"" + tip + "\" Tip=\"" + tip + "\"/>");
        Line("</ButtonControl>");
    }
    // The same element as Button, but cut from lamps.bmp with the smaller lamp cell.
    void Lamp(const std::string& name, int x, int y, int row, const std::string& tip)
    {
        Line("<ButtonControl Name=\"" + name + "\">");
        Line("  <Position Pos=\"" + Pos(x, y) + "\"/>");
        Line("  <ControlBitmap Name=\"lamps\" Rect=\"" + Rect(0, row * kLampH, 4 * kLampW - 1, row * kLampH + kLampH - 1) +
             "\"/>");
        Line("  <Info Desc=\"" + tip + "\" Tip=\"" + tip + "\"/>");
        Line("</ButtonControl>");
    }
    // Takes a block of consecutive rows, one per state, from the named bitmap. Repeat starts at
    // row 6 and has 3 states, so with cells of 20 by 14 its Rect is 0,84,79,125. The tips argument
    // holds one text per state, in row order, separated by two bars.
    void Multi(const std::string& name, const std::string& bitmap, int x, int y, int firstRow, int states, int cw,
               int ch, const std::string& tips)
    {
        Line("<MultiStateControl Name=\"" + name + "\" NumStates=\"" + std::to_string(states) + "\">");
        Line("  <Position Pos=\"" + Pos(x, y) + "\"/>");
        Line("  <ControlBitmap Name=\"" + bitmap + "\" Rect=\"" +
             Rect(0, firstRow * ch, 4 * cw - 1, (firstRow + states) * ch - 1) + "\"/>");
        Line("  <Info Desc=\"" + tips + "\" Tip=\"" + tips + "\"/>");
        Line("</MultiStateControl>");
    }
    // Takes a full rectangle where the buttons take a corner, because a text has no bitmap to give
    // it a size. A style passed in replaces the whole default, so it has to name the font and the
    // colour again.
    void Text(const std::string& name, int l, int t, int r, int b, const std::string& desc,
              const std::string& style = "Font=\"small\" Color=\"#82DCFF\"")
    {
        Line("<TextControl Name=\"" + name + "\">");
        Line("  <Position Rect=\"" + Rect(l, t, r, b) + "\"/>");
        Line("  <Style " + style + "/>");
        Line("  <Info Desc=\"" + desc + "\"/>");
        Line("</TextControl>");
    }

    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    static std::string Rect(int l, int t, int r, int b) { return Pos(l, t) + "," + Pos(r, b); }

private:
    std::ostringstream out;
};

// One archive entry. The data may be binary, with zero bytes in it, so its length has to come from
// size() and not from a terminator.
struct Member {
    std::string name;
    std::string data;
};

// --- the pictures and the markup ----------------------------------------------

const int kMainW = 360, kMainH = 132, kEqH = 74, kCompactW = 244, kCompactH = 40;

// The values are row numbers in buttons.bmp, used by Buttons() to draw and by TheMarkup() to cut
// out. A new row goes before kButtonRows, which counts them, and needs its glyph at the same place
// in Buttons().
enum ButtonRow {
    kPrevRow, kPlayRow, kPauseRow, kStopRow, kNextRow, kOpenRow, kFilesRow, kOptionsRow, kExplorerRow,
    kHideRow, kReloadRow, kLookupRow, kEqRow, kCompactRow, kBackRow, kButtonRows
};

Canvas Buttons()
{
    // Must follow the order of ButtonRow. An entry too few would leave an empty std::function at
    // the end, and calling it throws. Explorer and Back share WindowIcon but keep separate rows.
    const Glyph glyphs[kButtonRows] = {Prev, Play, Pause, Stop, Next, Eject, Folder, Gear, WindowIcon,
                                       Minus, Reload, Lens, Bars, SmallWindow, WindowIcon};
    Canvas c(4 * kCellW, kButtonRows * kCellH, kKey);
    for (int row = 0; row < kButtonRows; ++row)
        for (int s = 0; s < 4; ++s)
            ButtonCell(c, s * kCellW, row * kCellH, s, glyphs[row]);
    return c;
}

// Multi-state images: rows of state sets, 4 state columns each.
struct MultiSet {
    const char* name;
    std::vector<std::pair<Glyph, bool>> sets;  // glyph, lit
};

// The one list behind both the picture and the markup: MultiStates() draws its sets from top to
// bottom and MultiRow() counts through it the same way, so entries can be added or moved without
// editing row numbers.
const std::vector<MultiSet>& MultiSets()
{
    // The first set of an entry is the image for value 0, the next for value 1, and so on. Their
    // order has to match the tips given to Multi, for example off, one, all for Repeat.
    static const std::vector<MultiSet> sets = {
        {"PlayPause", {{Play, true}, {Pause, true}}},
        {"PlayStop", {{Play, true}, {Stop, true}}},
        {"MPause", {{Pause, true}, {Play, true}}},
        {"Repeat", {{Loop, false}, {LoopOne, true}, {Loop, true}}},
        {"Shuffle", {{Cross, false}, {Cross, true}}},
        {"Mute", {{SpeakerOn, true}, {SpeakerMuted, true}}},
        // The equalizer is on while the value is 0.
        {"EqEnable", {{Power, true}, {Power, false}}},
    };
    return sets;
}

// Adds up the sets that come before the entry: PlayPause, PlayStop and MPause take two rows
// apiece, so Repeat starts at 6, Shuffle at 9 and Mute at 11. An unknown name gives -1, which
// Multi would turn into a negative Rect.
int MultiRow(const std::string& name)
{
    int row = 0;
    for (const MultiSet& s : MultiSets()) {
        if (name == s.name)
            return row;
        row += int(s.sets.size());
    }
    return -1;
}

Canvas MultiStates()
{
    int rows = 0;
    for (const MultiSet& s : MultiSets())
        rows += int(s.sets.size());
    Canvas c(4 * kCellW, rows * kCellH, kKey);
    // Runs on across the entries instead of starting again for each, which makes it agree with the
    // sum in MultiRow().
    int row = 0;
    for (const MultiSet& s : MultiSets())
        for (const auto& set : s.sets) {
            for (int state = 0; state < 4; ++state)
                ButtonCell(c, state * kCellW, row * kCellH, state, set.first, set.second);
            ++row;
        }
    return c;
}

// Row numbers in lamps.bmp, in the order of the glyphs in Lamps(). kSigOff and kSigOn must stay
// next to each other in this order, because SigIndicator is a two-state control whose block starts
// at kSigOff.
enum LampRow { kPlayLamp, kPauseLamp, kStopLamp, kStereoLamp, kMonoLamp, kSigOff, kSigOn, kLampRows };

Canvas Lamps()
{
    const Glyph glyphs[kLampRows] = {SmallPlay, SmallPause, SmallStop, TwoDots, Dot, Signal, Signal};
    Canvas c(4 * kLampW, kLampRows * kLampH, kDisplay);
    // Both signal rows use the same glyph; the last argument keeps the kSigOff row dark in its
    // four columns.
    for (int row = 0; row < kLampRows; ++row)
        for (int s = 0; s < 4; ++s)
            LampCell(c, s * kLampW, row * kLampH, s, glyphs[row], row != kSigOff);
    return c;
}

// Digits "0123456789:- " in one line of glyphs, and the sign control's four
// images (its Disabled image shows the minus).
const char kDigitMap[] = "0123456789:- ";

Canvas Digits()
{
    // The - 1 drops the terminating zero, leaving 13 characters and a picture 117 pixels wide. The
    // markup's digit Rect, 0,0,116,13, is written out by hand and depends on that count.
    int n = int(sizeof kDigitMap - 1);
    Canvas c(n * kDigitW, 2 * kDigitH, kDisplay);
    // Cell i shows character i of kDigitMap, and the same string goes into the markup as the
    // FontMap, so pictures and characters stay in step.
    for (int i = 0; i < n; ++i)
        DrawDigit(c, i * kDigitW + 1, 1, kDigitW - 3, kDigitH - 2, kDigitMap[i], kText, Rgb{16, 34, 46});
    // The second row belongs to TimeSign, a button used as the sign: three blank images, then the
    // minus in the fourth, Disabled, column.
    for (int s = 0; s < 4; ++s)
        DrawDigit(c, s * kDigitW + 1, kDigitH + 1, kDigitW - 3, kDigitH - 2, s == 3 ? '-' : ' ', kText,
                  Rgb{16, 34, 46});
    return c;
}

// Slider thumbs, three images each (Normal, MouseOver and Dragging, Disabled).
const int kSeekThumbW = 14, kSeekThumbH = 9, kSmallThumbW = 8, kEqThumbW = 12, kEqThumbH = 6;

// Three kinds of thumb stacked in one picture: seek on rows 0 to 8, the small one for volume and
// balance on 9 to 17, the equalizer's on 18 to 23. The sliders in TheMarkup name these areas as
// plain numbers, such as 0,18,35,23, so a change of size has to be carried over there.
Canvas Thumbs()
{
    Canvas c(3 * kSeekThumbW, kSeekThumbH + kSeekThumbH + kEqThumbH, kKey);
    const Rgb faces[3] = {Rgb{200, 210, 228}, Rgb{255, 255, 255}, Rgb{90, 100, 120}};
    for (int s = 0; s < 3; ++s) {
        c.RoundRect(s * kSeekThumbW, 0, (s + 1) * kSeekThumbW, kSeekThumbH, 3, faces[s]);
        // A dark grip two pixels wide at the middle of the 14 pixel thumb.
        c.Fill(s * kSeekThumbW + 6, 2, s * kSeekThumbW + 8, kSeekThumbH - 2, kButtonDown);
        c.RoundRect(s * kSmallThumbW, kSeekThumbH, (s + 1) * kSmallThumbW, 2 * kSeekThumbH, 2, faces[s]);
        c.RoundRect(s * kEqThumbW, 2 * kSeekThumbH, (s + 1) * kEqThumbW, 2 * kSeekThumbH + kEqThumbH, 2, faces[s]);
        c.Fill(s * kEqThumbW + 2, 2 * kSeekThumbH + 2, (s + 1) * kEqThumbW - 2, 2 * kSeekThumbH + 4, kAccent);
    }
    return c;
}

// The volume slider's trough: a wedge filled further in each of 8 frames.
const int kVolumeW = 80, kVolumeH = 9, kVolumeFrames = 8;

Canvas VolumeTrough()
{
    Canvas c(kVolumeFrames * kVolumeW, kVolumeH, kKey);
    for (int f = 0; f < kVolumeFrames; ++f)
        for (int x = 0; x < kVolumeW; ++x) {
            // The wedge rises from 1 pixel at the left to 7 at x = 79 (1 + 553 / 80), which leaves
            // the top and bottom rows of the 9 in the key colour.
            int height = 1 + x * (kVolumeH - 2) / kVolumeW;
            // Multiplied out to avoid rounding: frame f is filled up to column 10 * (f + 1), so
            // frame 0 has 10 coloured columns and frame 7 has the full 80.
            bool filled = x * kVolumeFrames < (f + 1) * kVolumeW;
            Rgb col = filled ? Mix(Rgb{60, 200, 120}, kAccent, x, kVolumeW) : Rgb{40, 50, 70};
            c.Fill(f * kVolumeW + x, kVolumeH - 1 - height, f * kVolumeW + x + 1, kVolumeH - 1, col);
        }
    return c;
}

// The compact window's volume knob: 16 frames of its marker turning.
const int kDialSize = 24, kDialFrames = 16;

Canvas Dial()
{
    Canvas c(kDialFrames * kDialSize, kDialSize, kKey);
    // The marker starts at 225 degrees and goes back 270 / 15 = 18 degrees per frame, ending at
    // -45 in frame 15. Dividing by kDialFrames - 1 puts the last frame exactly on the end stop.
    for (int f = 0; f < kDialFrames; ++f) {
        int cx = f * kDialSize + kDialSize / 2, cy = kDialSize / 2;
        c.Disc(cx, cy, 10, Rgb{30, 38, 56});
        c.Disc(cx, cy, 9, kButton);
        c.Ring(cx, cy, 7, 9, kButtonHover);
        // 16 steps around 300 degrees, from lower left to lower right.
        double angle = (225.0 - f * 270.0 / (kDialFrames - 1)) * 3.14159265358979 / 180.0;
        int mx = cx + int(std::lround(6.0 * std::cos(angle)));
        // Subtracted because y grows downwards in the picture. Frame 0 puts the marker 4 pixels
        // left of and 4 below the centre, frame 15 puts it 4 right and 4 below.
        int my = cy - int(std::lround(6.0 * std::sin(angle)));
        c.Disc(mx, my, 1, kAccent);
    }
    return c;
}

// The compact window's position bar: a pixel slider of 10 rows, each filled
// one tenth further; its activation map grows from black to white along it.
const int kPixW = 100, kPixH = 8, kPixStates = 10, kPixX = 112, kPixY = 16;

Canvas PixSeek()
{
    Canvas c(4 * kPixW, kPixStates * kPixH, kKey);
    const Rgb fills[4] = {Rgb{80, 190, 255}, Rgb{150, 225, 255}, Rgb{60, 140, 200}, Rgb{80, 90, 110}};
    for (int row = 0; row < kPixStates; ++row)
        for (int s = 0; s < 4; ++s) {
            int x0 = s * kPixW, y0 = row * kPixH;
            c.RoundRect(x0, y0, x0 + kPixW, y0 + kPixH, 3, Rgb{20, 28, 42});
            // The fill grows inside a one pixel rim: 98 * 1 / 10 gives 9 pixels in the first row
            // and 98 in the last. The first row already shows a short fill, so there is no empty
            // image.
            c.RoundRect(x0 + 1, y0 + 1, x0 + 1 + (kPixW - 2) * (row + 1) / kPixStates, y0 + kPixH - 1, 2, fills[s]);
        }
    return c;
}

// As large as the compact window, with the ramp at the very place where the Seek control is
// positioned, since both use kPixX and kPixY. Outside the bar it holds the key colour.
Canvas Activation()
{
    Canvas c(kCompactW, kCompactH, kKey);
    for (int x = 0; x < kPixW; ++x) {
        // Divided by kPixW - 1 so that the last column reaches full white: column 0 gives 0,
        // column 50 gives 128 and column 99 gives 255.
        uint8_t grey = uint8_t(x * 255 / (kPixW - 1));
        c.Fill(kPixX + x, kPixY, kPixX + x + 1, kPixY + kPixH, Rgb{grey, grey, grey});
    }
    return c;
}

// Four state images side by side, with three thin ridges on rows 2, 5 and 8 and the key colour
// between them. The MouseOver image has the lighter ridges.
Canvas WindowBar(int width)
{
    Canvas c(4 * width, 10, kKey);
    for (int s = 0; s < 4; ++s) {
        Rgb ridge = s == 1 ? Rgb{150, 170, 210} : Rgb{100, 118, 156};
        for (int y = 2; y < 9; y += 3)
            c.Fill(s * width + 2, y, (s + 1) * width - 2, y + 1, ridge);
    }
    return c;
}

// Draws the edge colour first and the panel one pixel smaller on top, leaving a thin outline.
void Display(Canvas& c, int x0, int y0, int x1, int y1)
{
    c.RoundRect(x0, y0, x1, y1, 5, kDisplayEdge);
    c.RoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 5, kDisplay);
}

Canvas MainBackground()
{
    Canvas c(kMainW, kMainH);
    c.VGradient(0, 0, kMainW, kMainH, kBodyTop, kBodyBottom);
    c.Fill(0, 0, kMainW, 1, Rgb{110, 128, 170});
    Display(c, 8, 19, 352, 80);
    // The tracks of the seek and balance sliders.
    c.Fill(12, 85, 348, 87, Rgb{14, 20, 32});
    // The balance track spans the slider's Rect in the markup, 268 to 327, and the small mark
    // after it sits on its middle, where the slider has its notch at 50.
    c.Fill(268, 102, 328, 104, Rgb{14, 20, 32});
    c.Fill(297, 99, 299, 107, Rgb{90, 100, 120});
    // Comes last, since the gradient and the light line along the top would otherwise paint over
    // the cut corners.
    c.CutCorners(10, true, true);
    return c;
}

Canvas EqBackground()
{
    Canvas c(kMainW, kEqH);
    c.VGradient(0, 0, kMainW, kEqH, Rgb{34, 42, 64}, kBodyBottom);
    Display(c, 8, 4, 352, 68);
    // Eleven tracks: the preamp at 30, then ten bands 28 apart and set off by 12 more, from 70 to
    // 322. The slider loop in TheMarkup() repeats this formula with its band counted from -1, so
    // the two must change together. The 5 centres a two pixel track under a 12 pixel thumb.
    for (int band = 0; band < 11; ++band) {
        int x = 30 + band * 28 + (band > 0 ? 12 : 0);
        c.Fill(x + 5, 10, x + 7, 62, Rgb{40, 52, 76});
    }
    // The centre line, drawn after the tracks so that it crosses them, at about the middle of the
    // sliders' range from 8 to 63.
    c.Fill(14, 36, 346, 37, Rgb{30, 40, 60});
    c.CutCorners(10, false, true);
    return c;
}

Canvas CompactBackground()
{
    Canvas c(kCompactW, kCompactH);
    c.VGradient(0, 0, kCompactW, kCompactH, kBodyTop, kBodyBottom);
    c.Fill(0, 0, kCompactW, 1, Rgb{110, 128, 170});
    c.CutCorners(8, true, true);
    return c;
}

// Writes the theme's header, its bitmaps and font, then the two windows. Controls are tied to the
// pictures by bitmap name and Rect, and to each other by name, as with the equalizer panel and the
// window that a button opens.
std::string TheMarkup()
{
    Markup m;
    m.Line("<?xml version=\"1.0\"?>");
    m.Line("<Version Version=\"1.0\"/>");
    m.Line("<ThemeInfo Name=\"Kova\" Author=\"The Kova developers\" Misc=\"Kova's own default theme\"/>");
    // Each name here must have a member called name.bmp in Members().
    for (const char* b : {"main", "equalizer", "compact", "buttons", "multistate", "lamps", "digits", "thumbs",
                          "volume", "dial", "pixseek", "activation", "bar", "compactbar"})
        m.Line(std::string("<Bitmap Name=\"") + b + "\" File=\"" + b + ".bmp\" TransColor=\"#FF00FF\"/>");
    m.Line("<Font Name=\"small\" Face=\"Tahoma,Arial\"/>");

    m.Line("<Window Name=\"MainWindow\">");
    m.Line("<Panel Name=\"Main\" ZOrder=\"1\" Rect=\"0,0,360,132\" Pos=\"0,0\" Bitmap=\"main\">");
    // The Rect covers the four images of WindowBar(290): 4 * 290 - 1 = 1159.
    m.Line("<ButtonControl Name=\"WindowStatus\"><Position Pos=\"14,4\"/>"
           "<ControlBitmap Name=\"bar\" Rect=\"0,0,1159,9\"/><Info Desc=\"KOVA\"/></ButtonControl>");
    m.Button("Explorer", 310, 2, kExplorerRow, "Explorer");
    m.Button("Hide", 332, 2, kHideRow, "Hide the player");
    // The display.
    m.Text("Title", 14, 22, 236, 34, "Title", "Font=\"small\" Color=\"#82DCFF\" Bold=\"yes\"");
    m.Text("Artist", 14, 37, 118, 47, "Artist");
    m.Text("Album", 122, 37, 236, 47, "Album");
    m.Text("TrackNo", 14, 49, 34, 59, "Track number");
    m.Text("TrackName", 38, 49, 118, 59, "Track");
    m.Text("Year", 122, 49, 150, 59, "Year");
    m.Text("Genre", 154, 49, 236, 59, "Genre");
    m.Text("Info", 14, 63, 120, 73, "Status", "Font=\"small\" Color=\"#FFB03C\"");
    m.Text("BufferInfo", 124, 63, 196, 73, "Buffers");
    m.Text("Comment", 200, 63, 236, 73, "Comment");
    // The time: the time control hands its digits to the digit controls; it
    // lies over them so that a click on the time reaches it.
    m.Line("<PixmapTimeControl Name=\"Time\">");
    m.Line("  <Position Rect=\"244,22,303,35\"/>");
    // Pairs a part of the time control with the name of the control that shows it. The names are
    // used again below to create those controls, so they match by construction except for
    // TimeSign, which is written out by hand.
    static const char* const parts[][2] = {{"Minus", "TimeSign"},       {"MinuteTen", "TimeMinuteTen"},
                                           {"MinuteOne", "TimeMinuteOne"}, {"SecondColon", "TimeColon"},
                                           {"SecondTen", "TimeSecondTen"}, {"SecondOne", "TimeSecondOne"}};
    for (const auto& p : parts)
        m.Line(std::string("  <PartName Part=\"") + p[0] + "\" Name=\"" + p[1] + "\"/>");
    m.Line("  <Info Desc=\"Elapsed or remaining time\"/>");
    m.Line("</PixmapTimeControl>");
    m.Line("<ButtonControl Name=\"TimeSign\"><Position Pos=\"244,22\"/>"
           "<ControlBitmap Name=\"digits\" Rect=\"0,14,35,27\"/><Info/></ButtonControl>");
    // The five digit controls start at 254, 264, 274, 284 and 294; the last ends at 302, inside
    // the time control's own Rect, which ends at 303.
    int x = 254;
    for (const auto& p : parts) {
        // The sign has its own ButtonControl above, so it gets no font control.
        if (std::string(p[0]) == "Minus")
            continue;
        m.Line(std::string("<PixmapFontControl Name=\"") + p[1] + "\"><Position Rect=\"" +
               Markup::Rect(x, 22, x + kDigitW - 1, 35) + "\"/><ControlBitmap Name=\"digits\" Rect=\"0,0,116,13\"/>" +
               "<FontMap Map=\"" + kDigitMap + "\"/></PixmapFontControl>");
        x += kDigitW + 1;
    }
    m.Text("TimeRemaining", 306, 24, 348, 34, "Remaining time");
    m.Lamp("PlayIndicator", 242, 39, kPlayLamp, "Playing");
    m.Lamp("PauseIndicator", 259, 39, kPauseLamp, "Paused");
    m.Lamp("StopIndicator", 276, 39, kStopLamp, "Stopped");
    m.Lamp("StereoIndicator", 296, 39, kStereoLamp, "Stereo");
    m.Lamp("MonoIndicator", 313, 39, kMonoLamp, "Mono");
    // A multi-state control cut from the lamp picture, so it passes the lamp cell size instead of
    // the button's.
    m.Multi("SigIndicator", "lamps", 332, 39, kSigOff, 2, kLampW, kLampH, "No signal||Signal");
    m.Text("StreamInfo", 242, 50, 348, 60, "Stream");
    // The default theme test reads this control's text colour by name and requires it not to be
    // black.
    m.Text("Cvolumes", 242, 63, 296, 76, "Click: line, bars or off", "Font=\"small\" Color=\"#0C1C2E\"");
    m.Text("BitRate", 300, 64, 322, 74, "Bit rate (kbps)");
    m.Text("SampleRate", 326, 64, 348, 74, "Sample rate (kHz)");
    // Position, transport and volume.
    m.Line("<SliderControl Name=\"Seek\"><Position Rect=\"10,82,349,90\"/>"
           "<ControlBitmap Name=\"thumbs\" Rect=\"0,0,41,8\"/><Info Desc=\"Position\" Tip=\"Position\"/>"
           "</SliderControl>");
    m.Button("Prev", 10, 96, kPrevRow, "Previous");
    m.Button("Play", 32, 96, kPlayRow, "Play");
    m.Button("Pause", 54, 96, kPauseRow, "Pause");
    m.Button("Stop", 76, 96, kStopRow, "Stop");
    m.Button("Next", 98, 96, kNextRow, "Next");
    m.Button("Open", 124, 96, kOpenRow, "Open files");
    // The trough's numbers follow VolumeTrough(): 8 frames of 80 pixels end at 639, and NumFrames
    // has to equal kVolumeFrames.
    m.Line("<SliderControl Name=\"Volume\"><Position Rect=\"152,98,231,106\"/>"
           "<ControlBitmap Name=\"thumbs\" Rect=\"0,9,23,17\"/>"
           "<SliderTroughBitmap Name=\"volume\" Rect=\"0,0,639,8\" NumFrames=\"8\"/>"
           "<Info Desc=\"Volume\" Tip=\"Volume\"/></SliderControl>");
    m.Text("VolumeText", 234, 98, 264, 108, "Volume");
    m.Line("<SliderControl Name=\"Balance\" Notch=\"50\" NotchWidth=\"6\"><Position Rect=\"268,99,327,107\"/>"
           "<ControlBitmap Name=\"thumbs\" Rect=\"0,9,23,17\"/><Info Desc=\"Balance\" Tip=\"Balance\"/>"
           "</SliderControl>");
    m.Multi("Mute", "multistate", 332, 96, MultiRow("Mute"), 2, kCellW, kCellH, "Mute||Sound on");
    m.Multi("Repeat", "multistate", 10, 114, MultiRow("Repeat"), 3, kCellW, kCellH,
            "Repeat off||Repeat one||Repeat all");
    m.Multi("Shuffle", "multistate", 32, 114, MultiRow("Shuffle"), 2, kCellW, kCellH, "Shuffle off||Shuffle on");
    m.Multi("EqEnable", "multistate", 54, 114, MultiRow("EqEnable"), 2, kCellW, kCellH,
            "Equalizer on||Equalizer off");
    // The panel name must be that of the equalizer panel further down, which starts closed.
    m.Button("EqPanel", 76, 114, kEqRow, "Show or hide the equalizer", "<TogglePanel Panel=\"Equalizer\"/>");
    m.Button("Files", 110, 114, kFilesRow, "Playlist files");
    m.Button("Options", 132, 114, kOptionsRow, "Options");
    m.Button("TrackLookup", 154, 114, kLookupRow, "Look up the track");
    m.Button("ReloadTheme", 176, 114, kReloadRow, "Reload the theme");
    m.Button("ToCompact", 330, 114, kCompactRow, "Compact player", "<ChangeWindow Window=\"Compact\"/>");
    m.Line("</Panel>");

    // The equalizer: a panel below the main one that opens and closes itself.
    m.Line("<Panel Name=\"Equalizer\" ZOrder=\"2\" Rect=\"0,0,360,74\" Pos=\"0,132\" Bitmap=\"equalizer\" Open=\"no\" "
           "Hide=\"yes\" OnOpenShow=\"Equalizer\" OnCloseHide=\"Equalizer\">");
    // Band -1 is the preamp and 0 to 9 become Eq0 to Eq9. The places are those of the tracks drawn
    // in EqBackground().
    for (int band = -1; band < 10; ++band) {
        int bx = 30 + (band + 1) * 28 + (band >= 0 ? 12 : 0);
        std::string name = band < 0 ? "Preamp" : "Eq" + std::to_string(band);
        m.Line("<VSliderControl Name=\"" + name + "\" Notch=\"50\" NotchWidth=\"4\"><Position Rect=\"" +
               Markup::Rect(bx, 8, bx + kEqThumbW - 1, 63) + "\"/><ControlBitmap Name=\"thumbs\" Rect=\"0,18,35,23\"/>" +
               "<Info Desc=\"" + (band < 0 ? "Preamp" : "Band " + std::to_string(band)) + "\"/></VSliderControl>");
    }
    m.Line("</Panel>");
    m.Line("</Window>");

    // The second window uses the names Volume, Seek and WindowStatus again, with a dial in place
    // of the volume slider and a pixel slider in place of the position slider.
    m.Line("<Window Name=\"Compact\">");
    m.Line("<Panel Name=\"CompactMain\" ZOrder=\"1\" Rect=\"" + Markup::Rect(0, 0, kCompactW, kCompactH) +
           "\" Pos=\"0,0\" Bitmap=\"compact\">");
    m.Line("<ButtonControl Name=\"WindowStatus\"><Position Pos=\"8,3\"/>"
           "<ControlBitmap Name=\"compactbar\" Rect=\"0,0,399,9\"/><Info Desc=\"KOVA\"/></ButtonControl>");
    m.Multi("PlayPause", "multistate", 8, 16, MultiRow("PlayPause"), 2, kCellW, kCellH, "Play||Pause");
    m.Multi("PlayStop", "multistate", 30, 16, MultiRow("PlayStop"), 2, kCellW, kCellH, "Play||Stop");
    m.Multi("MPause", "multistate", 52, 16, MultiRow("MPause"), 2, kCellW, kCellH, "Pause||Resume");
    // The 24 pixel square from 80,10 to 103,33 is one frame of the dial, and 383 is 16 * 24 - 1.
    m.Line("<DialControl Name=\"Volume\" NumFrames=\"16\" PixelsPerFrame=\"3\"><Position Rect=\"80,10,103,33\"/>"
           "<ControlBitmap Name=\"dial\" Rect=\"0,0,383,23\"/><Info Desc=\"Volume\" Tip=\"Volume\"/></DialControl>");
    // NumStates and the bitmap Rect repeat kPixStates and the size of PixSeek(), four columns of
    // 100 by ten rows of 8, while the position comes from the constants.
    m.Line("<PixSliderControl Name=\"Seek\" NumStates=\"10\" Reveal=\"no\"><Position Pos=\"" +
           Markup::Pos(kPixX, kPixY) + "\"/><ControlBitmap Name=\"pixseek\" Rect=\"0,0,399,79\"/>" +
           "<ActivationBitmap Name=\"activation\" Rect=\"" + Markup::Rect(0, 0, kCompactW, kCompactH) + "\"/><Info Desc=\"Position\" Tip=\"Position\"/>" +
           "</PixSliderControl>");
    m.Button("Back", 218, 16, kBackRow, "Full player", "<ChangeWindow Window=\"MainWindow\"/>");
    m.Line("</Panel>");
    m.Line("</Window>");
    return m.Text();
}

// Builds the complete contents in memory. The widths given to WindowBar must fit the Rects in the
// markup, where 290 ends at 1159 and 100 at 399.
std::vector<Member> Members()
{
    return {
        {"stfile.txt", TheMarkup()},
        {"title.txt", "Kova\r\n"},
        {"main.bmp", MainBackground().Bmp()},
        {"equalizer.bmp", EqBackground().Bmp()},
        {"compact.bmp", CompactBackground().Bmp()},
        {"buttons.bmp", Buttons().Bmp()},
        {"multistate.bmp", MultiStates().Bmp()},
        {"lamps.bmp", Lamps().Bmp()},
        {"digits.bmp", Digits().Bmp()},
        {"thumbs.bmp", Thumbs().Bmp()},
        {"volume.bmp", VolumeTrough().Bmp()},
        {"dial.bmp", Dial().Bmp()},
        {"pixseek.bmp", PixSeek().Bmp()},
        {"activation.bmp", Activation().Bmp()},
        {"bar.bmp", WindowBar(290).Bmp()},
        {"compactbar.bmp", WindowBar(100).Bmp()},
    };
}

// The tar.gz layout of our own archive writer: members, one zero block and
// the zero tail; every member dated 0 so that each build writes the same bytes.
bool WriteArchive(const std::string& path, const std::vector<Member>& members)
{
    gzFile out = gzopen(path.c_str(), "wb");
    if (!out)
        return false;
    // Once a step fails, the && chain skips the writes that remain, yet the function still runs on
    // to gzclose.
    bool ok = true;
    // One buffer of zeros serves the padding, the closing block and the tail, so it must be at
    // least as long as the longest of them.
    std::string zeros(4608, '\0');
    for (const Member& m : members) {
        unsigned char header[kTarBlock];
        ok = ok && MakeTarHeader(header, m.name, m.data.size(), 0);
        ok = ok && gzwrite(out, header, kTarBlock) == int(kTarBlock);
        // gzwrite returns the number of uncompressed bytes taken, or 0 on error. An empty write
        // also returns 0, which equals its size and so counts as success.
        ok = ok && gzwrite(out, m.data.data(), unsigned(m.data.size())) == int(m.data.size());
        // Tar entries fill whole blocks of 512 bytes: the 6 bytes of title.txt are followed by 506
        // zeros.
        unsigned pad = unsigned(TarPadding(m.data.size()));
        ok = ok && gzwrite(out, zeros.data(), pad) == int(pad);
    }
    ok = ok && gzwrite(out, zeros.data(), kTarBlock) == int(kTarBlock);
    ok = ok && gzwrite(out, zeros.data(), 4608) == 4608;
    // gzclose stands first so that it runs even after a failure. It also writes out what zlib
    // still holds, so its result decides whether the file is complete.
    return gzclose(out) == Z_OK && ok;
}

// Pale enough for black list text: the theme's blue washed out, with faint
// waves of its body colour.
Canvas ListSkin()
{
    const int size = 256;
    Canvas c(size, size);
    c.VGradient(0, 0, size, size, Rgb{248, 250, 253}, Rgb{232, 238, 248});
    const Rgb wave = Mix(Rgb{232, 238, 248}, kBodyTop, 1, 12);
    // Four waves with centre lines at 32, 96, 160 and 224, two pixels thick.
    for (int row = 0; row < 4; ++row) {
        int base = 32 + row * 64;
        for (int x = 0; x < size; ++x) {
            // One full sine period across the width, 10 pixels up and down, so a wave leaves the
            // right edge at the height where it enters on the left.
            int y = base + int(std::lround(10.0 * std::sin(x * 2.0 * 3.14159265358979 / size)));
            c.Fill(x, y, x + 1, y + 2, wave);
        }
    }
    return c;
}

// Binary mode keeps Windows from turning line feed bytes of the bitmap into CR LF. fclose comes
// first in the result, so the file is closed after a short write too, and an error while flushing
// counts as failure.
bool WriteFile(const std::string& path, const std::string& data)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace

// Returns 2 for a wrong number of arguments and 1 when a file cannot be written, so a build step
// can stop on it. The skin is written after the archive has succeeded.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_default_theme OUT.dat [SKIN.bmp]\n");
        return 2;
    }
    if (!WriteArchive(argv[1], Members())) {
        std::fprintf(stderr, "make_default_theme: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3 && !WriteFile(argv[2], ListSkin().Bmp())) {
        std::fprintf(stderr, "make_default_theme: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
