// A skin window built in code for scripts/screenshot.sh: a shaped panel with
// a round hole, a toggled panel beside it, and every control kind: a button,
// a dial, a multi-state control, a slider with a trough, a vertical slider, a
// pixel slider revealing a wedge, a scrolling title, and a time made of pixmap
// font digits; all drawn from bitmaps made here.
//
//   skins_showcase.exe [skin|pressed|dragged] [marker file]
//
// Once the window is up the marker file is written; its removal ends the
// program (or a minute passes).
#include "controls/ButtonControl.h"
#include "controls/DialControl.h"
#include "controls/MultiStateControl.h"
#include "controls/PixSliderControl.h"
#include "controls/PixmapFontControl.h"
#include "controls/PixmapTimeControl.h"
#include "controls/SliderControl.h"
#include "controls/TextControl.h"
#include "gfx/Win32Bitmap.h"
#include "gfx/Win32Font.h"
#include "window/ThemeOps.h"
#include "window/Win32Window.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// These are globals because a timer callback gets no pointer of the caller's to carry them.
std::string g_marker;
std::string g_shot;
// Points at a local of WinMain, so it is valid only while WinMain runs. It must be set before the
// window is created, as OnWindowCreated uses it.
Win32Window* g_window = nullptr;
int g_ticks = 0;

// Runs every 100 ms. The marker is written on tick 3, about 0.3 s in; from tick 13 on its absence
// closes the window, and after tick 600, about a minute, the window closes in any case.
void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    // Tested for equality so that the marker is written once; writing it again would undo the
    // removal that asks the program to end. If it cannot be created, it counts as removed from
    // tick 13 on.
    if (g_ticks == 3) {
        HANDLE h = CreateFileA(g_marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    } else if ((g_ticks > 12 && GetFileAttributesA(g_marker.c_str()) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        g_window->Close();
    }
}

// The callbacks the window needs, left empty except for the one that shows the window. The
// controls are built in WinMain, so InitControls has nothing to do.
class ShowcaseTheme : public ThemeOps {
public:
    int HandleControlMessage(const std::string&, int) override { return 0; }
    void OnKeyChar(int) override {}
    bool OnSystemCommand(int) override { return false; }
    void ChangeVolume(int) override {}
    void ToggleMute() override {}
    void QueryVolume() override {}
    void InitControls() override {}
    void ApplyWindowSettings() override {}
    void OnWindowCreated() override { g_window->Show(); }
    void DropFiles(const std::vector<std::string>&) override {}
};

// A picture drawn pixel by pixel and loaded as a theme bitmap would be.
struct Canvas {
    int w, h;
    // Rows from top to bottom, three bytes a pixel in the order blue, green, red, without padding.
    // Load adds the padding and turns the row order round.
    std::vector<unsigned char> bgr;
    Canvas(int width, int height) : w(width), h(height), bgr(size_t(width) * height * 3, 0) {}
    // The caller must keep x and y inside the canvas and each colour within 0 to 255, as neither
    // is checked. On a canvas 300 wide, pixel (2, 1) starts at byte (300 + 2) * 3 = 906.
    void Put(int x, int y, int r, int g, int b)
    {
        unsigned char* p = &bgr[(size_t(y) * w + x) * 3];
        p[0] = (unsigned char)b;
        p[1] = (unsigned char)g;
        p[2] = (unsigned char)r;
    }
    // Writes the canvas as a 24-bit BMP into a temporary file, loads that through Win32Bitmap and
    // deletes it. The caller owns the bitmap, which is used long after the file is gone. With
    // magentaClear, pure magenta marks the pixels that are not drawn.
    std::unique_ptr<Win32Bitmap> Load(const std::string& name, bool magentaClear)
    {
        char temp[MAX_PATH], path[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // With 0 as the number, Windows picks an unused name and creates the file, which the
        // stream below then overwrites.
        GetTempFileNameA(temp, "ksk", 0, path);
        // BMP rows take a multiple of four bytes: the digits are 78 pixels wide, 234 bytes, and
        // get a stride of 236.
        int stride = (w * 3 + 3) & ~3;
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(file) + sizeof(info);
        file.bfSize = file.bfOffBits + DWORD(stride * h);
        info.biSize = sizeof(info);
        info.biWidth = w;
        info.biHeight = h;
        info.biPlanes = 1;
        info.biBitCount = 24;
        {
            // The inner block closes the stream, so all bytes are on disk before the bitmap is
            // loaded.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(&file), sizeof(file));
            out.write(reinterpret_cast<const char*>(&info), sizeof(info));
            // Zeroed once; the copy below fills only w * 3 bytes, so the padding at the end stays
            // zero in each row.
            std::vector<char> row(size_t(stride), 0);
            // A positive biHeight means that the bottom row comes first in the file.
            for (int y = h - 1; y >= 0; --y) {
                std::copy(bgr.begin() + std::ptrdiff_t(size_t(y) * w * 3),
                          bgr.begin() + std::ptrdiff_t(size_t(y + 1) * w * 3), row.begin());
                out.write(row.data(), stride);
            }
        }
        std::unique_ptr<Win32Bitmap> bitmap(new Win32Bitmap(name));
        if (magentaClear)
            bitmap->SetTransColor(SkinColor{255, 0, 255});
        bitmap->LoadBitmapFromDisk(path);
        DeleteFileA(path);
        return bitmap;
    }
};

// The main panel: a rounded slab with a round hole, shaded top to bottom.
std::unique_ptr<Win32Bitmap> MainPanel()
{
    Canvas c(300, 170);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // How far x reaches into a corner zone, and 0 between the zones: 20 at x = 0, 1 at x =
            // 19, 1 at x = 280, 20 at x = 299. With dy made the same way, the test below cuts all
            // four corners with one circle of radius 20.
            int dx = x < 20 ? 20 - x : x >= c.w - 20 ? x - (c.w - 21) : 0;
            int dy = y < 20 ? 20 - y : y >= c.h - 20 ? y - (c.h - 21) : 0;
            bool corner = dx * dx + dy * dy > 400;
            bool hole = (x - 250) * (x - 250) + (y - 60) * (y - 60) < 18 * 18;
            if (corner || hole)
                c.Put(x, y, 255, 0, 255);
            else
                c.Put(x, y, 40 + y / 4, 60 + y / 3, 110 + y * 2 / 3);
        }
    return c.Load("main", true);
}

// Four button images side by side: a round face in four shades.
std::unique_ptr<Win32Bitmap> ButtonImages()
{
    const int shades[4][3] = {{200, 60, 60}, {240, 110, 110}, {140, 30, 30}, {120, 120, 120}};
    Canvas c(128, 32);
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // At most 225 inside the circle, so the shading takes at most 28 off the red; the
                // darkest red, 120, stays at 92.
                int d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
                if (d > 15 * 15)
                    c.Put(i * 32 + x, y, 255, 0, 255);
                else
                    c.Put(i * 32 + x, y, shades[i][0] - d / 8, shades[i][1], shades[i][2]);
            }
    return c.Load("button", true);
}

// Eight dial frames: a knob with its mark turned by 45 degrees each.
std::unique_ptr<Win32Bitmap> DialFrames()
{
    Canvas c(8 * 32, 32);
    for (int f = 0; f < 8; ++f) {
        // Frame f turns the mark clockwise by f * 45 degrees from the top: in frame 0 "along" is
        // -dy, which points up, and in frame 2 it is dx, which points right.
        double a = f * 3.14159265 / 4;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The centre lies between pixels 15 and 16, which keeps the knob symmetric in its
                // 32 pixels.
                double dx = x - 15.5, dy = y - 15.5;
                double d = std::sqrt(dx * dx + dy * dy);
                double along = dx * std::sin(a) - dy * std::cos(a);
                double across = dx * std::cos(a) + dy * std::sin(a);
                if (d > 15)
                    c.Put(f * 32 + x, y, 255, 0, 255);
                else if (along > 3 && along < 13 && std::fabs(across) < 2)
                    c.Put(f * 32 + x, y, 250, 230, 90);
                else
                    c.Put(f * 32 + x, y, 70 + int(d * 4), 70 + int(d * 4), 80 + int(d * 4));
            }
    }
    return c.Load("dial", true);
}

// Three state sets of four images: a bar with one, two or three lit lamps.
std::unique_ptr<Win32Bitmap> MultiStates()
{
    Canvas c(4 * 48, 3 * 16);
    for (int set = 0; set < 3; ++set)
        for (int col = 0; col < 4; ++col)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 48; ++x) {
                    int lamp = x / 16;
                    // Set 0 lights the first lamp, set 2 all three. A lit lamp covers columns 3 to
                    // 12 and rows 4 to 11 of its 16 x 16 cell.
                    bool lit = lamp <= set && (x % 16) > 2 && (x % 16) < 13 && y > 3 && y < 12;
                    int glow = col == 1 ? 40 : 0;
                    if (lit)
                        c.Put(col * 48 + x, set * 16 + y, 90 + glow, 230, 90 + glow);
                    else
                        c.Put(col * 48 + x, set * 16 + y, 30 + glow, 40 + glow, 50 + glow);
                }
    return c.Load("multi", false);
}

// Slider thumbs: Normal, MouseOver (and Dragging), Disabled; round knobs.
std::unique_ptr<Win32Bitmap> Thumbs()
{
    const int shades[3] = {190, 250, 110};
    Canvas c(36, 12);
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                // Coordinates are doubled so that the centre at 5.5 can be reckoned in whole
                // numbers. Pixel (1, 5) gives 81 + 1 = 82 and is drawn; (0, 5) gives 121 + 1 = 122
                // and is clear.
                int d = (2 * x - 11) * (2 * x - 11) + (2 * y - 11) * (2 * y - 11);
                if (d > 121)
                    c.Put(i * 12 + x, y, 255, 0, 255);
                else
                    c.Put(i * 12 + x, y, shades[i] - d / 6, shades[i] - d / 6, shades[i] + 5 - d / 8);
            }
    return c.Load("thumbs", true);
}

// Four trough frames of 200 x 12 side by side: a groove lit up to its frame.
std::unique_ptr<Win32Bitmap> Trough()
{
    Canvas c(4 * 200, 12);
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 200; ++x) {
                bool groove = y >= 4 && y < 8;
                // The lit part ends at column 25, 75, 125 or 175, the middle of the quarter that
                // belongs to the frame.
                bool lit = groove && x < f * 50 + 25;
                if (!groove)
                    c.Put(f * 200 + x, y, 255, 0, 255);
                else if (lit)
                    c.Put(f * 200 + x, y, 60 + f * 40, 200, 120);
                else
                    c.Put(f * 200 + x, y, 20, 30, 40);
            }
    return c.Load("trough", true);
}

// The vertical slider's groove, one frame of 12 x 60.
std::unique_ptr<Win32Bitmap> Groove()
{
    Canvas c(12, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 12; ++x) {
            // The groove is tested first, so the notch at rows 29 and 30 shows only on either side
            // of it.
            if (x >= 4 && x < 8)
                c.Put(x, y, 20, 30, 40);
            else if (y == 29 || y == 30)
                c.Put(x, y, 150, 170, 190);  // the notch
            else
                c.Put(x, y, 255, 0, 255);
        }
    return c.Load("groove", true);
}

// A wedge from (140, 109) rising to (219, 80): the pixel slider's activation
// map (grey rising to the right, magenta outside) and its two looks, all of
// the panel's size so that they line up with the window.
bool InWedge(int x, int y) { return x >= 140 && x < 220 && y < 110 && y >= 109 - (x - 140) * 29 / 79; }

// Look 0 is the activation map, 1 the unlit wedge, 2 the lit one. All three share InWedge, so
// their outlines agree pixel for pixel.
std::unique_ptr<Win32Bitmap> Wedge(int look)
{
    Canvas c(300, 170);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (!InWedge(x, y)) {
                c.Put(x, y, 255, 0, 255);
                continue;
            }
            // Runs from 0 at x = 140 to 255 at x = 219; in the activation map this grey tells how
            // far along the slider a pixel lies.
            int g = (x - 140) * 255 / 79;
            if (look == 0)
                c.Put(x, y, g, g, g);
            else if (look == 1)
                c.Put(x, y, 50, 60, 70);
            else
                c.Put(x, y, 60 + g * 3 / 4, 220 - g / 3, 60);
        }
    return c.Load(look == 0 ? "activation" : look == 1 ? "wedge" : "wedgelit", true);
}

// Digit glyphs of 6 x 10 for "0123456789:- ", from 3 x 5 patterns doubled.
const char kGlyphMap[] = "0123456789:- ";
std::unique_ptr<Win32Bitmap> Digits()
{
    // In the order of kGlyphMap, one pattern for each of its 13 characters. A change to one needs
    // the same change to the other and to the 13s below.
    static const char* const patterns[13] = {
        "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
        "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111",
        "000010000010000", "000000111000000", "000000000000000"};
    Canvas c(13 * 6, 10);
    for (int g = 0; g < 13; ++g)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 6; ++x) {
                // A pattern is read row by row, three characters to a row, and each covers 2 x 2
                // pixels: pixel (5, 9) reads character 4 * 3 + 2 = 14, the last.
                bool on = patterns[g][(y / 2) * 3 + x / 2] == '1';
                if (on)
                    c.Put(g * 6 + x, y, 150, 250, 140);
                else
                    c.Put(g * 6 + x, y, 255, 0, 255);
            }
    return c.Load("digits", true);
}

// The minus sign as a button whose Disabled image alone shows the dash.
std::unique_ptr<Win32Bitmap> MinusImages()
{
    Canvas c(4 * 6, 10);
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 6; ++x) {
                if (i == 3 && y >= 4 && y < 6)
                    c.Put(i * 6 + x, y, 150, 250, 140);
                else
                    c.Put(i * 6 + x, y, 255, 0, 255);
            }
    return c.Load("minus", true);
}

// The panel that the button toggles open beside the main one.
std::unique_ptr<Win32Bitmap> ExtraPanel()
{
    Canvas c(120, 90);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            c.Put(x, y, 90 + x / 2, 50, 70 + y);
    return c.Load("extra", false);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The words come from __argc and __argv, since WinMain itself is handed the command line as
    // one string. An argument that is left out gets its default.
    g_shot = __argc > 1 ? __argv[1] : "skin";
    g_marker = __argc > 2 ? __argv[2] : "skins_showcase.ready";
    ShowcaseTheme theme;
    // The bitmaps and the font are declared before the window because the controls get plain
    // pointers to them. Locals are destroyed in reverse order, so the window goes first.
    auto main = MainPanel();
    auto buttons = ButtonImages();
    auto dial = DialFrames();
    auto multi = MultiStates();
    auto extra = ExtraPanel();
    auto thumbs = Thumbs();
    auto trough = Trough();
    auto groove = Groove();
    auto activation = Wedge(0), wedge = Wedge(1), wedgeLit = Wedge(2);
    auto digits = Digits();
    auto minusImages = MinusImages();
    Win32Font font("title", "DejaVu Sans", "", "Tahoma");

    Win32Window window(&theme, "Showcase");
    g_window = &window;
    Panel* panel = new Panel("main");
    panel->SetBitmap(main.get());
    panel->SetPos(SkinPoint{0, 0});
    panel->SetRect(SkinRect{0, 0, 300, 170});
    panel->SetZOrder(2);
    Panel* side = new Panel("extra");
    side->SetBitmap(extra.get());
    // The side panel starts at x = 290 while the main one reaches to 299, so they overlap by ten
    // columns and their z orders matter.
    side->SetPos(SkinPoint{290, 15});
    side->SetRect(SkinRect{0, 0, 120, 90});
    side->SetZOrder(1);
    side->SetHidden(true);

    auto* play = new ButtonControl(&window, "More");
    play->SetPos(SkinPoint{24, 44});
    // The rectangles of controls and bitmaps include their last pixel: 0 to 127 by 0 to 31 is the
    // whole 128 x 32 picture.
    play->SetBitmap(buttons.get(), SkinRect{0, 0, 127, 31}, true);
    // The button toggles the main panel, and the main panel in turn is told to show the side panel
    // when open. That is how one click brings up the side panel.
    play->SetTogglePanel(panel);
    panel->SetOnOpenShow(side);
    panel->AddControl(play);
    // The 8 must match the number of frames that DialFrames draws, as the 3 of the lamps below
    // must match the sets of MultiStates.
    auto* knob = new DialControl(&window, "Volume", 8, 4);
    knob->SetRect(SkinRect{80, 44, 111, 75});
    knob->SetBitmap(dial.get(), SkinRect{0, 0, 255, 31}, true);
    panel->AddControl(knob);
    auto* lamps = new MultiStateControl(&window, "Repeat", 3);
    lamps->SetPos(SkinPoint{140, 52});
    lamps->SetBitmap(multi.get(), SkinRect{0, 0, 191, 47}, true);
    panel->AddControl(lamps);

    auto* seek = new SliderControl(&window, "Seek", 1, 3, -1, -1);
    seek->SetRect(SkinRect{20, 130, 219, 141});
    seek->SetBitmap(thumbs.get(), SkinRect{0, 0, 35, 11}, true);
    // The trough bitmap holds 4 frames of 200 x 12, the size of the rectangle from 20 to 219 and
    // 130 to 141 set above.
    seek->SetTroughBitmap(trough.get(), SkinRect{0, 0, 799, 11}, 4, true, 0, false);
    panel->AddControl(seek);
    auto* preamp = new VSliderControl(&window, "Preamp", 1, 3, 50, 10);
    preamp->SetRect(SkinRect{272, 90, 283, 149});
    preamp->SetBitmap(thumbs.get(), SkinRect{0, 0, 35, 11}, true);
    preamp->SetTroughBitmap(groove.get(), SkinRect{0, 0, 11, 59}, 1, false, 0, false);
    panel->AddControl(preamp);
    auto* level = new PixSliderControl(&window, "Volume2", 1, true);
    // The box around the wedge, in panel coordinates. The bitmaps have the size of the whole
    // panel, so the same coordinates hold in them.
    level->SetRect(SkinRect{140, 80, 219, 109});
    level->SetStateBitmap(wedge.get(), SkinRect{0, 0, 299, 169}, ControlState::Normal, 0);
    level->SetStateBitmap(wedgeLit.get(), SkinRect{0, 0, 299, 169}, ControlState::Pressed, 0);
    level->SetActivationBitmap(activation.get(), SkinRect{0, 0, 299, 169});
    panel->AddControl(level);
    auto* title = new TextControl(&window, "Title");
    title->SetRect(SkinRect{20, 12, 219, 27});
    title->SetStyle(&font, "left", SkinColor{255, 240, 160}, true, false, false);
    panel->AddControl(title);
    auto* minus = new ButtonControl(&window, "Minus");
    minus->SetRect(SkinRect{20, 95, 25, 104});
    minus->SetBitmap(minusImages.get(), SkinRect{0, 0, 23, 9}, true);
    panel->AddControl(minus);
    const char* places[] = {"MinuteTen", "MinuteOne", "SecondColon", "SecondTen", "SecondOne"};
    auto* time = new PixmapTimeControl(&window, "Time");
    time->SetRect(SkinRect{20, 95, 67, 104});
    // The time control finds its parts by control name, so this must match the name given to the
    // minus button above, and the digits below must match in the same way.
    time->SetPart("Minus", "Minus");
    for (int i = 0; i < 5; ++i) {
        auto* digit = new PixmapFontControl(&window, std::string("Digit") + places[i]);
        // Each digit is 6 pixels wide in steps of 8: the first covers 28 to 33 and the last 60 to
        // 65, inside the rectangle of the time control.
        digit->SetRect(SkinRect{28 + 8 * i, 95, 33 + 8 * i, 104});
        digit->SetBitmap(digits.get(), SkinRect{0, 0, 77, 9}, true);
        digit->AddMapLine(kGlyphMap);
        panel->AddControl(digit);
        time->SetPart(places[i], std::string("Digit") + places[i]);
    }
    panel->AddControl(time);
    window.AddPanel(panel);
    window.AddPanel(side);
    window.SetTimerEnabled(true);

    if (g_shot == "pressed") {
        // The toggle opened the side panel; the lamps show their third set.
        panel->Toggle();
        int32_t v = 2;
        lamps->IntValue(true, v);
    }
    window.Init();
    std::string text = "Kova skins: a title too long for its box scrolls sideways";
    window.ControlStringValue("Title", true, text);
    // The negative time is there to bring out the minus sign.
    std::string clock = g_shot == "pressed" ? "-1:05" : "12:34";
    window.ControlStringValue("Time", true, clock);
    int32_t v = g_shot == "skin" ? 30 : 65;
    window.ControlIntValue("Seek", true, v);
    v = 50;
    window.ControlIntValue("Preamp", true, v);
    v = g_shot == "skin" ? 40 : 75;
    window.ControlIntValue("Volume2", true, v);
    if (g_shot == "dragged") {
        // The seek thumb grabbed and dragged 40 pixels to the right.
        int at = 20 + 187 * 65 / 100 + 6;
        // At the value 65, "at" is 20 + 121 + 6 = 147: the left edge of the trough, the thumb's
        // offset along it, and half a thumb. Row 136 is the middle of the slider, so the press
        // lands on the thumb.
        window.MouseMove(SkinPoint{at, 136});
        window.ButtonDown(SkinPoint{at, 136});
        window.MouseMove(SkinPoint{at + 40, 136});
    }
    if (g_shot == "pressed") {
        // The button held down.
        window.MouseMove(SkinPoint{40, 60});
        // The middle of the 32 x 32 button placed at (24, 44).
        window.ButtonDown(SkinPoint{40, 60});
    }
    // A timer without a window delivers its ticks through the thread's message loop, so Watch
    // starts to run only once Run is pumping messages. The counts in Watch rest on the 100 ms
    // given here.
    SetTimer(nullptr, 0, 100, Watch);
    SkinPoint at{40, 30};
    window.Run(at);
    return 0;
}
