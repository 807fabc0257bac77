// The theme loader's benchmark (scripts/bench/theme-load.sh): a theme of large
// generated bitmaps loaded and reloaded from an archive, each step of the load
// timed: unpack, parse with the bitmaps, removal of the temporary folder, and
// the switch of the shown window.
//
//   skins_theme_bench make FOLDER       writes the theme into FOLDER and packs
//                                       it as FOLDER.tgz with our writer
//   skins_theme_bench load ARCHIVE...   times loads and reloads of each
//   skins_theme_bench limits FOLDER [THEME...]
//                                       writes a theme at each limit of the
//                                       loader (or only those named) into
//                                       FOLDER and times each from the load to
//                                       its window's first paint
#include "TarArchive.h"
#include "ThemeLimits.h"
#include "theme/Theme.h"
#include "window/Win32Window.h"

#include "EngineContext.h"
#include "RegistrySettings.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

// A picture with texture, so that the archives compress as real art does.
void WriteBmp(const std::string& path, int w, int h, uint32_t seed)
{
    int stride = (w * 3 + 3) & ~3;
    std::string data(54 + size_t(stride) * h, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, uint32_t(data.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    data[26] = 1;
    data[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
            data[at] = char((x * 255 / w) ^ ((seed >> 16) & 0x0F));
            data[at + 1] = char((y * 255 / h) ^ ((seed >> 20) & 0x0F));
            data[at + 2] = char(((x + y) & 0xFF) ^ ((seed >> 24) & 0x0F));
        }
    std::ofstream(path, std::ios::binary) << data;
}

int Make(const std::string& folder)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteBmp(folder + "\\main.bmp", 640, 400, 1);
    WriteBmp(folder + "\\second.bmp", 640, 400, 2);
    WriteBmp(folder + "\\controls.bmp", 480, 160, 3);
    std::ostringstream m;
    m << "<Version Version=\"1.0\"/>\n"
         "<Bitmap Name=\"main\" File=\"main.bmp\" TransColor=\"#FF00FF\"/>\n"
         "<Bitmap Name=\"second\" File=\"second.bmp\"/>\n"
         "<Bitmap Name=\"controls\" File=\"controls.bmp\"/>\n"
         "<Font Name=\"f\" Face=\"Tahoma\"/>\n";
    for (const char* window : {"MainWindow", "Second"}) {
        m << "<Window Name=\"" << window << "\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,640,400\" Pos=\"0,0\" Bitmap=\""
          << (std::string(window) == "MainWindow" ? "main" : "second") << "\">\n";
        for (int i = 0; i < 40; ++i)
            m << "<ButtonControl Name=\"B" << i << "\"><Position Pos=\"" << (i % 20) * 30 << "," << (i / 20) * 30
              << "\"/><ControlBitmap Name=\"controls\" Rect=\"0," << (i % 8) * 20 << ",95," << (i % 8) * 20 + 19
              << "\"/><Info Tip=\"b\"/></ButtonControl>\n";
        for (int i = 0; i < 11; ++i)
            m << "<VSliderControl Name=\"Eq" << i << "\"><Position Rect=\"" << 20 + i * 30 << ",100,"
              << 31 + i * 30 << ",220\"/><ControlBitmap Name=\"controls\" Rect=\"96,0,131,5\"/><Info/></VSliderControl>\n";
        for (int i = 0; i < 10; ++i)
            m << "<TextControl Name=\"T" << i << "\"><Position Rect=\"400," << 100 + i * 14 << ",630,"
              << 111 + i * 14 << "\"/><Style Font=\"f\" Color=\"#FFFFFF\"/></TextControl>\n";
        m << "</Panel></Window>\n";
    }
    std::ofstream(folder + "\\stfile.txt", std::ios::binary) << m.str();
    TarArchive tar;
    return tar.WriteTgz(folder + ".tgz", {folder + "\\stfile.txt", folder + "\\main.bmp", folder + "\\second.bmp",
                                          folder + "\\controls.bmp"});
}

struct Steps {
    double unpack = 0, parse = 0, cleanup = 0, switchWindow = 0, total = 0;
    double unpacked = 0, cleaned = 0;  // when those steps ended
};

// Times the archive's two steps from inside the load.
class TimedArchive : public TarArchive {
public:
    explicit TimedArchive(Steps& steps) : steps(steps) {}
    int ExtractThemeData(const std::string& archive, const std::string& folder) override
    {
        double start = Now();
        unpacking = true;
        int result = TarArchive::ExtractThemeData(archive, folder);
        unpacking = false;
        steps.unpacked = Now();
        steps.unpack += steps.unpacked - start;
        return result;
    }
    // Also called by the unpacking itself (its staging folder) and for
    // subfolders: only the outermost call after the parse counts.
    int RemoveTree(const std::string& folder) override
    {
        if (unpacking || removing)
            return TarArchive::RemoveTree(folder);
        double start = Now();
        steps.parse += start - steps.unpacked;
        removing = true;
        int result = TarArchive::RemoveTree(folder);
        removing = false;
        steps.cleaned = Now();
        steps.cleanup += steps.cleaned - start;
        return result;
    }
    Steps& steps;
    bool unpacking = false, removing = false;
};

class BenchTheme : public Theme {
public:
    explicit BenchTheme(EngineContext* context) : Theme(context) {}
    int Load(const std::string& path, Steps& steps)
    {
        current = &steps;
        double start = Now();
        int result = LoadTheme(path, "MainWindow");
        double end = Now();
        steps.total = end - start;
        // The folder is removed (and the directory itself) right before the
        // switch; what follows is the switch and the old theme's deletion.
        steps.switchWindow = end - steps.cleaned;
        return result;
    }

    // Loads the theme and runs its window until it has been shown and
    // painted once: the time from the load's start to the end of that first
    // paint, and the load's part of it.
    int Show(const std::string& path, double& loaded, double& painted)
    {
        double start = Now();
        int result = LoadTheme(path, "MainWindow");
        loaded = Now() - start;
        if (result != 0)
            return result;
        SkinPoint at{0, 0};
        showStart = start;
        paintedAt = 0;
        Run(at);
        painted = paintedAt;
        return 0;
    }
    // The window is shown as the player shows it; its procedure is wrapped to
    // see the first paint end.
    void OnWindowCreated() override
    {
        HWND hwnd = HostWindow()->GetHandle();
        SetPropA(hwnd, kBenchProp, this);
        windowProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, LONG_PTR(FirstPaint)));
        HostWindow()->Show();
    }

    int HandleControlMessage(const std::string&, int) override { return 0; }
    void OnKeyChar(int) override {}
    bool OnSystemCommand(int) override { return false; }
    void ChangeVolume(int) override {}
    void ToggleMute() override {}
    void QueryVolume() override {}
    void InitControls() override {}
    void ApplyWindowSettings() override {}
    void DropFiles(const std::vector<std::string>&) override {}

protected:
    TarArchive* NewArchive() override { return new TimedArchive(*current); }

private:
    static constexpr const char* kBenchProp = "KovaThemeBench";
    static LRESULT CALLBACK FirstPaint(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<BenchTheme*>(GetPropA(hwnd, kBenchProp));
        LRESULT result = CallWindowProcA(self->windowProc, hwnd, message, wParam, lParam);
        if (message == WM_PAINT && self->paintedAt == 0) {
            self->paintedAt = Now() - self->showStart;
            self->Close();
        }
        if (message == WM_NCDESTROY)
            RemovePropA(hwnd, kBenchProp);
        return result;
    }

    Steps* current = nullptr;
    double showStart = 0, paintedAt = 0;
    WNDPROC windowProc = nullptr;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(const char* what, const std::vector<Steps>& runs)
{
    auto pick = [&](double Steps::*field) {
        std::vector<double> v;
        for (const Steps& s : runs)
            v.push_back(s.*field);
        return Median(v);
    };
    std::printf("  %-6s total %7.2f ms  (unpack %6.2f, parse with bitmaps %6.2f, temporary folder removed %5.2f, "
                "switch %5.2f)\n",
                what, pick(&Steps::total), pick(&Steps::unpack), pick(&Steps::parse), pick(&Steps::cleanup),
                pick(&Steps::switchWindow));
}

int Load(int count, char** archives)
{
    EngineContext context(new RegistrySettings(), nullptr);
    const int kRuns = 9;
    for (int i = 0; i < count; ++i) {
        std::vector<Steps> loads, reloads;
        for (int run = 0; run < kRuns; ++run) {
            BenchTheme theme(&context);
            Steps first, second;
            if (theme.Load(archives[i], first) != 0 || theme.Load(archives[i], second) != 0) {
                std::fprintf(stderr, "%s did not load: %s\n", archives[i], theme.ErrorText().c_str());
                return 1;
            }
            loads.push_back(first);
            reloads.push_back(second);
        }
        std::printf("%s (median of %d):\n", archives[i], kRuns);
        Report("load", loads);
        Report("reload", reloads);
    }
    return 0;
}

// Themes at the loader's limits: as many controls, panels, windows and bitmap
// pixels as a theme may have, each of the controls with a tooltip.
struct LimitTheme {
    const char* name;
    std::string markup;
};

// The side of the square bitmap the "bitmaps" theme loads again and again.
int tileSide = 1;
// The side of the one bitmap of the "cover-" themes: all a theme may hold.
const int kBigSide = 4096;

// Stripes of the transparent colour 37 pixels wide every 100, askew
// by one pixel every 8 rows: runs of both kinds, bytes of the mask that hold
// both, and a window shape of some 40 runs a row (a shape of millions of single
// pixels is a cost of its own, that of the system's region).
// With checker, every other pixel is of the transparent colour instead: a
// window shape of as many runs as a row has pixels, the most a bitmap makes.
void WriteStripedBmp(const std::string& path, int side, bool checker = false)
{
    WriteBmp(path, side, side, 5);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int stride = (side * 3 + 3) & ~3;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            if (checker ? (x + y) % 2 != 0 : (x + y / 8) % 100 >= 37)
                continue;
            size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
            data[at] = char(0xFF);
            data[at + 1] = 0;
            data[at + 2] = char(0xFF);
        }
    file.seekp(0);
    file.write(data.data(), std::streamsize(data.size()));
}

std::string ButtonAt(int i, int x, int y)
{
    return "<ButtonControl Name=\"B" + std::to_string(i) + "\"><Position Pos=\"" + std::to_string(x) + "," +
           std::to_string(y) + "\"/><ControlBitmap Name=\"controls\" Rect=\"0,0,15,11\"/><Info Tip=\"b" +
           std::to_string(i) + "\"/></ButtonControl>\n";
}

std::string TextAt(int i, int x, int y)
{
    return "<TextControl Name=\"T" + std::to_string(i) + "\"><Position Rect=\"" + std::to_string(x) + "," +
           std::to_string(y) + "," + std::to_string(x + 30) + "," + std::to_string(y + 9) +
           "\"/><Style Font=\"f\" Color=\"#FFFFFF\"/></TextControl>\n";
}

std::vector<LimitTheme> LimitThemes()
{
    using namespace theme_limits;
    const std::string head = "<Version Version=\"1.0\"/>\n<Bitmap Name=\"main\" File=\"main.bmp\"/>\n"
                             "<Bitmap Name=\"controls\" File=\"controls.bmp\"/>\n<Font Name=\"f\" Face=\"Tahoma\"/>\n";
    const std::string panel = "<Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,640,400\" Pos=\"0,0\" Bitmap=\"main\">\n";
    std::vector<LimitTheme> themes;
    // Every control a theme may have, on one window.
    std::string m = head + "<Window Name=\"MainWindow\">" + panel;
    for (int i = 0; i < kMaxControls; ++i)
        m += ButtonAt(i, (i % 40) * 16, (i / 40) % 33 * 12);
    themes.push_back({"buttons", m + "</Panel></Window>\n"});
    m = head + "<Window Name=\"MainWindow\">" + panel;
    for (int i = 0; i < kMaxControls; ++i)
        m += TextAt(i, (i % 20) * 32, (i / 20) % 39 * 10);
    themes.push_back({"texts", m + "</Panel></Window>\n"});
    // Every panel, with a control each.
    m = head + "<Window Name=\"MainWindow\">\n";
    for (int i = 0; i + 5 <= kMaxPanels; ++i)
        m += "<Panel Name=\"p" + std::to_string(i) + "\" ZOrder=\"" + std::to_string(i % 7) + "\" Rect=\"0,0,16,12\" Pos=\"" +
             std::to_string((i % 40) * 16) + "," + std::to_string((i / 40) % 33 * 12) + "\" Bitmap=\"controls\">" +
             ButtonAt(i, 0, 0) + "</Panel>\n";
    themes.push_back({"panels", m + "</Window>\n"});
    // Every window, the controls shared out among them.
    m = head;
    for (int w = 0; w < kMaxWindows; ++w) {
        m += "<Window Name=\"" + (w ? "W" + std::to_string(w) : std::string("MainWindow")) + "\">" + panel;
        for (int i = 0; i < kMaxControls / kMaxWindows; ++i)
            m += ButtonAt(w * 1000 + i, (i % 40) * 16, (i / 40) * 12);
        m += "</Panel></Window>\n";
    }
    themes.push_back({"windows", m});
    // Every bitmap, together as many pixels as a theme may hold.
    m = head;
    int side = 1;
    while (int64_t(side + 1) * (side + 1) * (kMaxBitmaps - 2) <= kMaxThemePixels - 640 * 400 - 480 * 160)
        ++side;
    for (int i = 0; i < kMaxBitmaps - 2; ++i)
        m += "<Bitmap Name=\"x" + std::to_string(i) + "\" File=\"tile.bmp\" TransColor=\"#FF00FF\"/>\n";
    m += "<Window Name=\"MainWindow\">" + panel + ButtonAt(0, 0, 0) + "</Panel></Window>\n";
    themes.push_back({"bitmaps", m});
    tileSide = side;
    // One bitmap as large as a theme may hold, with a transparent colour, and
    // as many panels or control pictures over it as the composed pixels
    // allow: whole-window panels; whole-window buttons; and every control a
    // theme may have, sharing what is left after one whole-window panel.
    const int64_t area = int64_t(kBigSide) * kBigSide;
    const std::string cover = "<Version Version=\"1.0\"/>\n<Bitmap Name=\"big\" File=\"big.bmp\" "
                              "TransColor=\"#FF00FF\"/>\n<Window Name=\"MainWindow\">\n";
    const std::string whole = "Rect=\"0,0," + std::to_string(kBigSide) + "," + std::to_string(kBigSide) + "\"";
    auto button = [](int i, int side) {
        return "<ButtonControl Name=\"B" + std::to_string(i) + "\"><Position Pos=\"0,0\"/><ControlBitmap Name=\"big\" " +
               "Rect=\"0,0," + std::to_string(side) + "," + std::to_string(side) + "\"/><Info Tip=\"b" +
               std::to_string(i) + "\"/></ButtonControl>\n";
    };
    // The floor of the three: the one whole-window panel alone; and the same
    // window over a checkerboard of the transparent colour.
    themes.push_back({"cover-window", cover + "<Panel Name=\"p\" ZOrder=\"1\" " + whole +
                                          " Pos=\"0,0\" Bitmap=\"big\"></Panel></Window>\n"});
    themes.push_back({"cover-checker", cover + "<Panel Name=\"p\" ZOrder=\"1\" " + whole +
                                           " Pos=\"0,0\" Bitmap=\"big\"></Panel></Window>\n"});
    m = cover;
    for (int i = 0; i < kMaxComposedPixels / area; ++i)
        m += "<Panel Name=\"p" + std::to_string(i) + "\" ZOrder=\"" + std::to_string(i % 7) + "\" " + whole +
             " Pos=\"0,0\" Bitmap=\"big\"></Panel>\n";
    themes.push_back({"cover-panels", m + "</Window>\n"});
    const std::string onePanel = cover + "<Panel Name=\"p\" ZOrder=\"1\" " + whole + " Pos=\"0,0\" Bitmap=\"big\">\n";
    m = onePanel;
    for (int i = 0; i < kMaxComposedPixels / area - 1; ++i)
        m += button(i, kBigSide);
    themes.push_back({"cover-buttons", m + "</Panel></Window>\n"});
    int coverSide = 1;
    while (int64_t(coverSide + 1) * (coverSide + 1) * kMaxControls <= kMaxComposedPixels - area)
        ++coverSide;
    m = onePanel;
    for (int i = 0; i < kMaxControls; ++i)
        m += button(i, coverSide);
    themes.push_back({"many-covers", m + "</Panel></Window>\n"});
    return themes;
}

int Limits(const std::string& folder, const std::vector<std::string>& only)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    EngineContext context(new RegistrySettings(), nullptr);
    std::vector<LimitTheme> themes = LimitThemes();
    // The player has its display open long before a theme loads: the first
    // theme timed should not pay for the system opening it.
    ReleaseDC(nullptr, GetDC(nullptr));
    for (const LimitTheme& t : themes) {
        if (!only.empty() && std::find(only.begin(), only.end(), t.name) == only.end())
            continue;
        std::string dir = folder + "\\" + t.name;
        CreateDirectoryA(dir.c_str(), nullptr);
        WriteBmp(dir + "\\main.bmp", 640, 400, 1);
        WriteBmp(dir + "\\controls.bmp", 480, 160, 3);
        if (std::string(t.name) == "bitmaps")
            WriteBmp(dir + "\\tile.bmp", tileSide, tileSide, 4);
        if (t.markup.find("big.bmp") != std::string::npos)
            WriteStripedBmp(dir + "\\big.bmp", kBigSide, std::string(t.name) == "cover-checker");
        std::ofstream(dir + "\\stfile.txt", std::ios::binary) << t.markup;
        BenchTheme theme(&context);
        double loaded = 0, shown = 0;
        if (int result = theme.Show(dir, loaded, shown)) {
            // A theme past a limit that weighs several at once is refused:
            // how long that took is what the user waits for.
            std::printf("  %-13s %7.0f ms to its refusal (%d): %s\n", t.name, loaded, result,
                        theme.ErrorText().c_str());
            std::fflush(stdout);
            continue;
        }
        std::printf("  %-13s %7.0f ms to its window's first paint (load %7.0f ms, window %7.0f ms)\n", t.name,
                    shown, loaded, shown - loaded);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "make")
        return Make(argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "load")
        return Load(argc - 2, argv + 2);
    if (argc >= 3 && std::string(argv[1]) == "limits")
        return Limits(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    std::fprintf(stderr, "usage: skins_theme_bench make FOLDER | load ARCHIVE... | limits FOLDER [THEME...]\n");
    return 2;
}
