// Benchmarks of the skin graphics, run under Wine by scripts/bench/skins-gfx.sh:
//   region               the window region of a 1024 x 768 mask with a round
//                        hole, made in one call from the mask's runs, beside
//                        one CombineRgn per run;
//   quantise DIR         the palette quantiser on a 256 x 256 photo-like
//                        picture; writes DIR/photo.ppm (for the peer) and
//                        DIR/ours.ppm (our result) and prints our time;
//   reveal               a 200 x 40 and a 500 x 500 reveal slider (a pixmap
//                        slider painting its shape up to a level) redrawn at
//                        changing levels: the time of one redraw.
#include "controls/PixSliderControl.h"
#include "gfx/Win32Bitmap.h"
#include "palette/PaletteQuantiser.h"
#include "window/Panel.h"
#include "window/Win32Window.h"
#include "window/Win32WindowSurface.h"

#include <algorithm>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Milliseconds from the performance counter. The starting point is arbitrary, so only differences
// mean anything: 25000 ticks at 10 MHz are 2.5 ms.
double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) * 1000.0 / double(f.QuadPart);
}

// Times both ways of building a region on the same mask and prints the mean of each, with their
// ratio.
int Region()
{
    const int w = 1024, h = 768, r = 200;
    Win32Bitmap mask(w, h, "mask");
    for (int y = 0; y < h; ++y) {
        int dy = y - h / 2;
        // Rows the circle does not reach are skipped, which also keeps the square root's argument
        // positive. Rows 185 to 583 remain.
        if (dy * dy >= r * r)
            continue;
        // Half the circle's width in this row: 200 in the middle row, giving columns 312 to 712,
        // and 19 in the outermost rows.
        int dx = int(std::sqrt(double(r * r - dy * dy)));
        mask.ClearMask(SkinRect{w / 2 - dx, y, w / 2 + dx, y + 1});
    }
    Win32WindowSurface surface;
    surface.SetBackground(&mask);
    const int rounds = 20;
    double start = Now();
    // The regions are deleted inside the timed loop, here and in the slower variant below, so both
    // means include that cost.
    for (int i = 0; i < rounds; ++i)
        DeleteObject(surface.MakeRegion());
    double ours = (Now() - start) / rounds;

    start = Now();
    // Fewer rounds, as this way makes one GDI call after another for each run. Each total is
    // divided by its own count, so the means stay comparable.
    const int slowRounds = 2;
    for (int i = 0; i < slowRounds; ++i) {
        // CombineRgn needs an existing region as its destination, so the union starts from an
        // empty one.
        HRGN all = CreateRectRgn(0, 0, 0, 0);
        for (int y = 0; y < h; ++y) {
            int x = 0;
            while (x < w) {
                while (x < w && mask.MaskBit(x, y))
                    ++x;
                int begin = x;
                while (x < w && !mask.MaskBit(x, y))
                    ++x;
                if (x > begin) {
                    // Right and bottom edges are exclusive: x already stands on the first pixel
                    // behind the run.
                    HRGN run = CreateRectRgn(begin, y, x, y + 1);
                    CombineRgn(all, all, run, RGN_OR);
                    // The union holds its own copy of the area, so the run can go at once; kept,
                    // these handles would pile up by the hundred.
                    DeleteObject(run);
                }
            }
        }
        DeleteObject(all);
    }
    double peer = (Now() - start) / slowRounds;
    std::printf("MakeRegion 1024x768 with a round hole: %.2f ms (one ExtCreateRegion)\n", ours);
    std::printf("CombineRgn per run:                    %.2f ms\n", peer);
    std::printf("ratio CombineRgn / MakeRegion: %.1f\n", peer / ours);
    return 0;
}

// Smooth gradients, a few soft blobs and a little noise: the colour spread
// of a photograph without being one.
std::vector<unsigned char> Photo(int w, int h)
{
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    // A fixed seed gives the same picture on each run, so timings and results can be compared.
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Takes the upper bits, since the low bits of such a generator repeat after a short
            // period. The result lies between -6 and 6.
            int noise = int((seed >> 16) % 13) - 6;
            double blob = std::exp(-((x - 80) * (x - 80) + (y - 90) * (y - 90)) / 2000.0);
            double blob2 = std::exp(-((x - 190) * (x - 190) + (y - 170) * (y - 170)) / 3500.0);
            // The same noise goes into all three channels, so it varies the brightness more than
            // the hue.
            int r = int(40 + 150.0 * x / w + 60 * blob) + noise;
            int g = int(30 + 120.0 * y / h + 90 * blob2) + noise;
            int b = int(90 + 100.0 * std::sin(x * 0.03 + y * 0.02) * 0.5 + 80 * blob) + noise;
            unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            // Clamped before the cast, which would otherwise wrap 256 round to 0.
            p[0] = (unsigned char)std::min(255, std::max(0, r));
            p[1] = (unsigned char)std::min(255, std::max(0, g));
            p[2] = (unsigned char)std::min(255, std::max(0, b));
        }
    return rgb;
}

bool WritePpm(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return bool(out);
}

bool WriteBmp(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb)
{
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
    // 16, while 256 gives 768 and needs no padding.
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
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    std::vector<char> row(size_t(stride), 0);
    // A positive biHeight means the bottom row comes first in the file, so the rows are written
    // from the last to the first.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            // BMP stores blue, green, red, the reverse of the buffer. The padding behind the
            // pixels keeps the zeros the row was created with.
            row[size_t(x) * 3] = char(p[2]);
            row[size_t(x) * 3 + 1] = char(p[1]);
            row[size_t(x) * 3 + 2] = char(p[0]);
        }
        out.write(row.data(), stride);
    }
    return bool(out);
}

int Quantise(const std::string& dir)
{
    const int w = 256, h = 256;
    std::vector<unsigned char> rgb = Photo(w, h);
    // The same pixels are written twice: the PPM for the peer, the BMP for the bitmap loader used
    // below.
    if (!WritePpm(dir + "\\photo.ppm", w, h, rgb) || !WriteBmp(dir + "\\photo.bmp", w, h, rgb)) {
        std::fprintf(stderr, "cannot write the pictures in %s\n", dir.c_str());
        return 1;
    }
    const int rounds = 10;
    double total = 0;
    std::vector<unsigned char> result(rgb.size());
    for (int i = 0; i < rounds; ++i) {
        // The result is read back from the bitmap itself, so each round loads a fresh one;
        // otherwise later rounds would start from colours already reduced. Loading stays outside
        // the timed part.
        Win32Bitmap bitmap("photo");
        if (bitmap.LoadBitmapFromDisk(dir + "\\photo.bmp") != 0)
            return 1;
        double start = Now();
        HPALETTE palette = QuantiseBitmaps({&bitmap});
        total += Now() - start;
        // Every round overwrites the result, so ours.ppm shows the last one.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                SkinColor c;
                bitmap.GetPixel(SkinPoint{x, y}, c);
                unsigned char* p = &result[(size_t(y) * w + x) * 3];
                p[0] = c.red;
                p[1] = c.green;
                p[2] = c.blue;
            }
        // The palette handle belongs to the caller and is released once per round.
        DeleteObject(palette);
    }
    WritePpm(dir + "\\ours.ppm", w, h, result);
    std::printf("quantiser 256x256 photo-like, 236 colours: %.2f ms\n", total / rounds);
    return 0;
}

}  // namespace

// Fills a bitmap column by column with the colour each column is given.
void PaintColumns(Win32Bitmap& bitmap, const std::function<COLORREF(int x, int y)>& colour)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap.GetImage());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            SetPixelV(dc, x, y, colour(x, y));
    // The bitmap must be out of the device context before that is deleted; a bitmap still selected
    // in one cannot be selected into another.
    SelectObject(dc, old);
    DeleteDC(dc);
    // GDI may batch drawing calls, so they are finished here before the pixels are read in another
    // way.
    GdiFlush();
}

// Needs w above 1, as the grey ramp divides by w - 1, and at least one round, as the median is
// read from the list of times.
void Reveal(const int w, const int h, const int rounds)
{
    // Declared before the window, so they are destroyed after it: the slider and the panel are
    // given pointers to these bitmaps.
    Win32Bitmap ground(w, h, "ground"), normal(w, h, "normal"), pressed(w, h, "pressed"), map(w, h, "map");
    Win32Window window(nullptr, "bench");
    PaintColumns(ground, [](int, int) { return RGB(0, 90, 0); });
    PaintColumns(normal, [](int, int) { return RGB(0, 0, 220); });
    PaintColumns(pressed, [](int, int) { return RGB(220, 0, 0); });
    // A rounded shape whose grey rises from left to right, magenta (outside
    // the shape) in its corners.
    PaintColumns(map, [&](int x, int y) {
        // Distances to the nearest edges, which handle four corners with one test. Pixel (2,2)
        // gives 36 + 36 = 72, above 64 and outside; (3,3) gives 50 and lies inside.
        int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
        if (dx < 8 && dy < 8 && (8 - dx) * (8 - dx) + (8 - dy) * (8 - dy) > 64)
            return RGB(255, 0, 255);
        // Runs from 0 in the first column to 255 in the last; with w = 200, column 100 gets 128.
        int g = x * 255 / (w - 1);
        return RGB(g, g, g);
    });
    // Must be the same colour the corners were painted with above, or they would count as part of
    // the shape.
    map.SetTransColor(SkinColor{255, 0, 255});
    map.BuildMask();
    auto* slider = new PixSliderControl(&window, "Volume", 4, true);
    slider->SetRect(SkinRect{0, 0, w - 1, h - 1});
    slider->SetStateBitmap(&normal, SkinRect{0, 0, w - 1, h - 1}, ControlState::Normal, 0);
    slider->SetStateBitmap(&pressed, SkinRect{0, 0, w - 1, h - 1}, ControlState::Pressed, 0);
    slider->SetActivationBitmap(&map, SkinRect{0, 0, w - 1, h - 1});
    auto* panel = new Panel("p");
    panel->SetBitmap(&ground);
    panel->SetPos(SkinPoint{0, 0});
    panel->SetRect(SkinRect{0, 0, w, h});
    panel->AddControl(slider);
    window.AddPanel(panel);
    // The window is put together and initialised before the clock starts, so setting up is not
    // part of the redraw times.
    window.Init();
    // Each value is a new level: every round redraws the whole shape.
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        // Goes from 1 to 99 and starts over, so two successive rounds never set the same value.
        int32_t value = 1 + round % 99;
        double start = Now();
        slider->IntValue(true, value);
        times.push_back(Now() - start);
    }
    // Sorted for the figures printed below: the middle element serves as the median (index 200 of
    // 400) and the last is the slowest.
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("reveal redraw %dx%d: median %.3f ms, mean %.3f ms, slowest %.3f ms (%zu redraws)\n", w, h,
                times[times.size() / 2], sum / double(times.size()), times.back(), times.size());
}

// Returns 2 with the usage text for an unknown mode or for quantise without its folder, and 1 when
// quantise fails on its files.
int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "region")
        return Region();
    if (mode == "quantise" && argc > 2)
        return Quantise(argv[2]);
    if (mode == "reveal") {
        // The large slider has about 31 times the pixels of the small one (250000 against 8000),
        // so it gets fewer rounds.
        Reveal(200, 40, 400);
        Reveal(500, 500, 100);
        return 0;
    }
    std::fprintf(stderr, "usage: skins_gfx_bench region | quantise DIR | reveal\n");
    return 2;
}
