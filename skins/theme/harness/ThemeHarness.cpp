// Test tooling: loads a theme as the player would and prints what it built,
// or runs it; also the program scripts/screenshot.sh photographs the default
// theme with.
//
//   skins_theme_harness theme PATH [WINDOW] [--show]
//       the load's result, error line and text (and, for a failure, what it
//       means in words), then every window with its panels and controls
//       (kind, name, rectangle); a box the load shows is printed (box
//       "CAPTION": TEXT) and answered; --show runs the window
//   skins_theme_harness SHOT MARKER [THEME]
//       SHOT is theme-main, theme-equalizer or theme-compact: the default
//       theme beside the program (or THEME), shown until MARKER (made once it
//       shows) is deleted
#include "theme/Theme.h"

#include "TarArchive.h"

#include "controls/ButtonControl.h"
#include "controls/DialControl.h"
#include "controls/MultiStateControl.h"
#include "controls/PixSliderControl.h"
#include "controls/PixmapFontControl.h"
#include "controls/PixmapTimeControl.h"
#include "controls/SliderControl.h"
#include "controls/TextControl.h"
#include "window/Win32Window.h"

#include "EngineContext.h"
#include "MessageBoxSeam.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string g_marker;
Win32Window* g_host = nullptr;
int g_ticks = 0;

// A box the load shows is printed and answered as its default button would
// be (OK, No), so an unattended run reports it instead of waiting on a box
// nobody sees.
int PrintBox(HWND, const char* text, const char* caption, UINT type, const wchar_t*)
{
    std::printf("box \"%s\": %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stdout);
    UINT buttons = type & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
}

// The bytes a folder holds, its subfolders included.
uint64_t FolderBytes(const std::string& folder)
{
    uint64_t bytes = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0)
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            bytes += FolderBytes(folder + "\\" + found.cFileName);
        else
            bytes += (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return bytes;
}

// What a theme archive left in the temporary folder for the load: the most
// the folder holds, as the files stay until the theme is read.
uint64_t g_tempPeak = 0;

class PeakArchive : public TarArchive {
public:
    int ExtractThemeData(const std::string& archive, const std::string& folder) override
    {
        int result = TarArchive::ExtractThemeData(archive, folder);
        g_tempPeak = std::max(g_tempPeak, FolderBytes(folder));
        return result;
    }
};

// What the player window would do with the messages the harness can answer
// itself: window switches, panel toggles and the shown window.
class HarnessTheme : public Theme {
public:
    explicit HarnessTheme(EngineContext* context) : Theme(context) {}

    int HandleControlMessage(const std::string& name, int code) override
    {
        if (code == 6) {
            std::string target;
            host->ControlStringValue(name, false, target);
            // The switch waits for every holder of the window's lock, this
            // thread's holds too.
            Window::Released released(*host);
            SelectWindow(target);
        } else if (code == 9) {
            host->Relayout();
        }
        return 0;
    }
    void OnKeyChar(int) override {}
    bool OnSystemCommand(int) override { return false; }
    void ChangeVolume(int) override {}
    void ToggleMute() override {}
    void QueryVolume() override {}
    TarArchive* NewArchive() override { return new PeakArchive(); }
    void InitControls() override
    {
        if (!sample)
            return;
        // A track playing, so that every kind of control shows something.
        const std::pair<const char*, const char*> texts[] = {
            {"Title", "Kova - the default theme"}, {"Artist", "The Kova developers"}, {"Album", "Made in code"},
            {"TrackNo", "3"}, {"TrackName", "Sines"}, {"Year", "2026"}, {"Genre", "Test"},
            {"Info", "Playing"}, {"BufferInfo", "I: 100 O: 98"}, {"Comment", "BMP"},
            {"StreamInfo", "128kbps 44kHz"}, {"BitRate", "128"}, {"SampleRate", "44"},
            {"VolumeText", "70%"}, {"Time", "3:07"}, {"TimeRemaining", "-1:12"}};
        for (const auto& t : texts) {
            std::string v = t.second;
            host->ControlStringValue(t.first, true, v);
        }
        const std::pair<const char*, int32_t> values[] = {
            {"Seek", 62}, {"Volume", 70}, {"Balance", 50}, {"Repeat", 2}, {"Shuffle", 1}, {"Mute", 0},
            {"EqEnable", 0}, {"SigIndicator", 1}, {"PlayPause", 1}, {"PlayStop", 1}, {"MPause", 0},
            {"Preamp", 55}, {"Eq0", 70}, {"Eq1", 64}, {"Eq2", 58}, {"Eq3", 50}, {"Eq4", 44},
            {"Eq5", 46}, {"Eq6", 54}, {"Eq7", 62}, {"Eq8", 68}, {"Eq9", 72}};
        for (const auto& v : values) {
            int32_t value = v.second;
            host->ControlIntValue(v.first, true, value);
        }
        for (const char* off : {"PauseIndicator", "StopIndicator", "MonoIndicator", "Play"}) {
            bool enabled = false;
            host->ControlEnable(off, true, enabled);
        }
    }
    void ApplyWindowSettings() override {}
    void OnWindowCreated() override { host->Show(); }
    void DropFiles(const std::vector<std::string>&) override {}

    bool sample = false;
};

const char* KindName(Control* c)
{
    if (dynamic_cast<ButtonControl*>(c))
        return "ButtonControl";
    if (dynamic_cast<TextControl*>(c))
        return "TextControl";
    if (dynamic_cast<VSliderControl*>(c))
        return "VSliderControl";
    if (dynamic_cast<SliderControl*>(c))
        return "SliderControl";
    if (dynamic_cast<DialControl*>(c))
        return "DialControl";
    if (dynamic_cast<MultiStateControl*>(c))
        return "MultiStateControl";
    if (dynamic_cast<PixmapFontControl*>(c))
        return "PixmapFontControl";
    if (dynamic_cast<PixmapTimeControl*>(c))
        return "PixmapTimeControl";
    if (dynamic_cast<PixSliderControl*>(c))
        return "PixSliderControl";
    return "Control";
}

void Print(HarnessTheme& theme, int result)
{
    std::string line;
    theme.GetErrorLine(line);
    std::printf("result %d\nline %s\nerror %s\n", result, line.c_str(), theme.ErrorText().c_str());
    std::printf("temporary folder peak %llu bytes\n", static_cast<unsigned long long>(g_tempPeak));
    if (result != 0)
        std::printf("says %s\n",
                    DescribeThemeError(theme.ErrorHelp(), [](const std::string& t) { return t; }).c_str());
    for (const auto& w : theme.Windows()) {
        std::printf("window %s\n", w.name.c_str());
        for (Panel* p : w.window->Panels()) {
            const SkinRect& r = p->GetRect();
            std::printf("  panel %s z %d pos %d,%d rect %d,%d,%d,%d%s%s\n", p->GetName().c_str(),
                        static_cast<int>(p->GetZOrder()), static_cast<int>(p->GetPos().x),
                        static_cast<int>(p->GetPos().y), static_cast<int>(r.left), static_cast<int>(r.top),
                        static_cast<int>(r.right), static_cast<int>(r.bottom), p->IsOpen() ? " open" : "",
                        p->IsHidden() ? " hidden" : "");
            for (Control* c : p->Controls()) {
                std::string name;
                SkinRect cr;
                c->GetName(name);
                c->GetRect(cr);
                std::printf("    %s %s %d,%d,%d,%d\n", KindName(c), name.c_str(), static_cast<int>(cr.left),
                            static_cast<int>(cr.top), static_cast<int>(cr.right), static_cast<int>(cr.bottom));
            }
        }
    }
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    if (g_ticks == 4) {
        HANDLE h = CreateFileA(g_marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    } else if ((g_ticks > 12 && GetFileAttributesA(g_marker.c_str()) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        g_host->Close();
    }
}

std::string BesideProgram(const char* name)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

int Usage()
{
    std::fprintf(stderr, "usage: skins_theme_harness theme PATH [WINDOW] [--show]\n"
                         "       skins_theme_harness theme-main|theme-equalizer|theme-compact MARKER [THEME]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    std::string mode = argv[1];
    auto context = std::make_unique<EngineContext>(new RegistrySettings(), nullptr);
    // The default theme is the one beside the program.
    std::string home = BesideProgram("");
    home.pop_back();
    context->settings->SetString(SettingName::kHome, home.c_str());
    HarnessTheme theme(context.get());
    g_host = theme.HostWindow();

    if (mode == "theme") {
        std::string window = "MainWindow";
        bool show = false;
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "--show") == 0)
                show = true;
            else
                window = argv[i];
        }
        if (!show)
            KovaSetMessageBoxHandler(PrintBox);
        int result = theme.LoadTheme(argv[2], window);
        Print(theme, result);
        std::fflush(stdout);
        if (show && theme.IsLoaded()) {
            SkinPoint at{-1, -1};
            theme.Run(at);
        }
        return result;
    }

    const char* window = mode == "theme-compact" ? "Compact" : "MainWindow";
    if (mode != "theme-main" && mode != "theme-equalizer" && mode != "theme-compact")
        return Usage();
    g_marker = argv[2];
    theme.sample = true;
    int result = theme.LoadTheme(argc > 3 ? std::string(argv[3]) : BesideProgram("layout\\Kova.dat"), window);
    if (result != 0) {
        std::fprintf(stderr, "the theme did not load: %d %s\n", result, theme.ErrorText().c_str());
        return 1;
    }
    if (mode == "theme-equalizer") {
        for (Panel* p : g_host->Panels())
            if (p->GetName() == "Equalizer")
                p->Toggle();
        g_host->Relayout();
    }
    SetTimer(nullptr, 0, 100, Watch);
    SkinPoint at{40, 30};
    return theme.Run(at);
}
