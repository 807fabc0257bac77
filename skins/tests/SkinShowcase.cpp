// A skin window built in code for scripts/screenshot.sh: a shaped panel with
// a round hole, a toggled panel beside it, a button, a dial and a multi-state
// control, all drawn from bitmaps made here.
//
//   skins_showcase.exe [skin|pressed] [marker file]
//
// Once the window is up the marker file is written; its removal ends the
// program (or a minute passes).
#include "controls/ButtonControl.h"
#include "controls/DialControl.h"
#include "controls/MultiStateControl.h"
#include "gfx/Win32Bitmap.h"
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

std::string g_marker;
std::string g_shot;
Win32Window* g_window = nullptr;
int g_ticks = 0;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    if (g_ticks == 3) {
        HANDLE h = CreateFileA(g_marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    } else if ((g_ticks > 12 && GetFileAttributesA(g_marker.c_str()) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        g_window->Close();
    }
}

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
    std::vector<unsigned char> bgr;
    Canvas(int width, int height) : w(width), h(height), bgr(size_t(width) * height * 3, 0) {}
    void Put(int x, int y, int r, int g, int b)
    {
        unsigned char* p = &bgr[(size_t(y) * w + x) * 3];
        p[0] = (unsigned char)b;
        p[1] = (unsigned char)g;
        p[2] = (unsigned char)r;
    }
    std::unique_ptr<Win32Bitmap> Load(const std::string& name, bool magentaClear)
    {
        char temp[MAX_PATH], path[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        GetTempFileNameA(temp, "ksk", 0, path);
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
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(&file), sizeof(file));
            out.write(reinterpret_cast<const char*>(&info), sizeof(info));
            std::vector<char> row(size_t(stride), 0);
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
    Canvas c(300, 120);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            int dx = x < 20 ? 20 - x : x >= c.w - 20 ? x - (c.w - 21) : 0;
            int dy = y < 20 ? 20 - y : y >= c.h - 20 ? y - (c.h - 21) : 0;
            bool corner = dx * dx + dy * dy > 400;
            bool hole = (x - 250) * (x - 250) + (y - 60) * (y - 60) < 18 * 18;
            if (corner || hole)
                c.Put(x, y, 255, 0, 255);
            else
                c.Put(x, y, 40 + y / 3, 60 + y / 2, 110 + y);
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
        double a = f * 3.14159265 / 4;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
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
                    bool lit = lamp <= set && (x % 16) > 2 && (x % 16) < 13 && y > 3 && y < 12;
                    int glow = col == 1 ? 40 : 0;
                    if (lit)
                        c.Put(col * 48 + x, set * 16 + y, 90 + glow, 230, 90 + glow);
                    else
                        c.Put(col * 48 + x, set * 16 + y, 30 + glow, 40 + glow, 50 + glow);
                }
    return c.Load("multi", false);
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
    g_shot = __argc > 1 ? __argv[1] : "skin";
    g_marker = __argc > 2 ? __argv[2] : "skins_showcase.ready";
    ShowcaseTheme theme;
    auto main = MainPanel();
    auto buttons = ButtonImages();
    auto dial = DialFrames();
    auto multi = MultiStates();
    auto extra = ExtraPanel();

    Win32Window window(&theme, "Showcase");
    g_window = &window;
    Panel* panel = new Panel("main");
    panel->SetBitmap(main.get());
    panel->SetPos(SkinPoint{0, 0});
    panel->SetRect(SkinRect{0, 0, 300, 120});
    panel->SetZOrder(2);
    Panel* side = new Panel("extra");
    side->SetBitmap(extra.get());
    side->SetPos(SkinPoint{290, 15});
    side->SetRect(SkinRect{0, 0, 120, 90});
    side->SetZOrder(1);
    side->SetHidden(true);

    auto* play = new ButtonControl(&window, "More");
    play->SetPos(SkinPoint{24, 44});
    play->SetBitmap(buttons.get(), SkinRect{0, 0, 127, 31}, true);
    play->SetTogglePanel(panel);
    panel->SetOnOpenShow(side);
    panel->AddControl(play);
    auto* knob = new DialControl(&window, "Volume", 8, 4);
    knob->SetRect(SkinRect{80, 44, 111, 75});
    knob->SetBitmap(dial.get(), SkinRect{0, 0, 255, 31}, true);
    panel->AddControl(knob);
    auto* lamps = new MultiStateControl(&window, "Repeat", 3);
    lamps->SetPos(SkinPoint{140, 52});
    lamps->SetBitmap(multi.get(), SkinRect{0, 0, 191, 47}, true);
    panel->AddControl(lamps);
    window.AddPanel(panel);
    window.AddPanel(side);

    if (g_shot == "pressed") {
        // The toggle opened the side panel; the lamps show their third set.
        panel->Toggle();
        int32_t v = 2;
        lamps->IntValue(true, v);
    }
    window.Init();
    if (g_shot == "pressed") {
        // The button held down.
        window.MouseMove(SkinPoint{40, 60});
        window.ButtonDown(SkinPoint{40, 60});
    }
    SetTimer(nullptr, 0, 100, Watch);
    SkinPoint at{40, 30};
    window.Run(at);
    return 0;
}
