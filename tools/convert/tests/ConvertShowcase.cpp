// The conversion wizards' pages to look at, for scripts/screenshot.sh, each
// with the real converter at work: the convert wizard's type and folder page,
// its list page and its progress page while a batch runs, the extract page
// with a range chosen and its progress, the merge page with three rows and
// its progress.
//
//   kova_convert_showcase.exe [convert|convlist|convprogress|extract|extractprogress|merge|mergeprogress] [marker]
//
// Once the page is up the marker file is written; its removal ends the
// program (so does a minute).
#include "ConvertResource.h"
#include "ConvertWizards.h"
#include "KovaAppFixture.h"
#include "PlayerEngine.h"
#include "WaveDisplay.h"

#include <commctrl.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

const UINT_PTR kWatchTimer = 5;
CString g_marker;
CString g_shot;
int g_ticks = 0;
const char* const kTitles[] = {"Convert file", "Extract from file", "Merge to file"};

HWND Wizard()
{
    for (const char* title : kTitles) {
        if (HWND wizard = ::FindWindowA("#32770", title))
            return wizard;
    }
    return nullptr;
}

HWND PageWith(int id)
{
    for (HWND page = ::FindWindowExA(Wizard(), nullptr, "#32770", nullptr); page;
         page = ::FindWindowExA(Wizard(), page, "#32770", nullptr)) {
        if (::GetDlgItem(page, id))
            return page;
    }
    return nullptr;
}

void Next()
{
    ::SendMessageA(Wizard(), WM_COMMAND, IDOK, 0);
}

// What each shot does on its way to the picture, by tick (a tenth of a second).
void Drive()
{
    HWND wizard = Wizard();
    if (!wizard)
        return;
    if (g_ticks == 3) {
        if (HWND page = PageWith(IDC_CONV_TYPES)) {
            HWND list = ::GetDlgItem(page, IDC_CONV_TYPES);
            LVFINDINFOA find = {LVFI_STRING | LVFI_PARTIAL, "(.mp3)", 0, {0, 0}, 0};
            int row = static_cast<int>(::SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(&find)));
            ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
            ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(list, row, FALSE);
        }
        if (HWND page = PageWith(IDC_EXT_BEGIN)) {
            HWND begin = ::GetDlgItem(page, IDC_EXT_BEGIN), end = ::GetDlgItem(page, IDC_EXT_END);
            ::SendMessageA(begin, TBM_SETPOS, TRUE, 95);
            ::SendMessageA(end, TBM_SETPOS, TRUE, 410);
            ::SendMessageA(page, WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(end));
        }
    }
    if (g_ticks == 5 && g_shot != "convert" && g_shot != "extract" && g_shot != "merge")
        Next();
    if (g_ticks == 7 && g_shot == "convprogress")
        Next();
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    // The wizard centres itself; the pictures are taken of the screen's corner.
    if (HWND wizard = Wizard())
        ::SetWindowPos(wizard, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Drive();
    if (g_ticks == 14) {
        HANDLE h = ::CreateFileA(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    } else if ((g_ticks > 16 && ::GetFileAttributesA(g_marker) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        ::ExitProcess(0);
    }
}

// A tone of two notes, 16-bit stereo at 44100 Hz, written here so that the
// showcase needs no outside tool.
std::string WriteTone(const char* name, int seconds, double pitch)
{
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + name;
    const int rate = 44100, frames = rate * seconds;
    std::vector<short> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        double swell = 0.5 + 0.5 * std::sin(2 * 3.14159265 * 0.5 * t);
        samples[2 * i] = static_cast<short>(12000 * swell * std::sin(2 * 3.14159265 * pitch * t));
        samples[2 * i + 1] = static_cast<short>(12000 * swell * std::sin(2 * 3.14159265 * pitch * 1.5 * t));
    }
    DWORD data = static_cast<DWORD>(samples.size() * 2);
    struct {
        char riff[4];
        DWORD size;
        char wave[8];
        DWORD fmtSize;
        WORD tag, channels;
        DWORD rate, bytesPerSecond;
        WORD align, bits;
        char dataTag[4];
        DWORD dataSize;
    } header = {{'R', 'I', 'F', 'F'}, 36 + data, {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}, 16, 1, 2,
                44100, 44100 * 4, 4, 16, {'d', 'a', 't', 'a'}, data};
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, &header, sizeof header, &written, nullptr);
    ::WriteFile(file, samples.data(), data, &written, nullptr);
    ::CloseHandle(file);
    return path;
}

BOOL Start()
{
    kova::appfixture::UseRegistry("KOVA");
    kova::appfixture::BuildFileTypes();
    InstallConvertPages();
    g_shot = __argc > 1 ? __argv[1] : "convert";
    g_marker = __argc > 2 ? __argv[2] : "kova_convert_showcase.ready";
    PlayerEngine* engine = new PlayerEngine;
    kova::appfixture::SetEngine(engine);
    if (engine->CreateConverter() && engine->StartConverter())
        kova::appfixture::SetConverter(engine->Converter());
    kova::appfixture::SetWaveDisplay(new CWaveDisplay);
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    std::string out = std::string(folder) + "kova-showcase-out";
    ::CreateDirectoryA(out.c_str(), nullptr);
    const std::pair<const char*, std::string> histories[] = {{"ConvertDirs", out},
                                                             {"ExtractFiles", out + "\\Piece of the evening.mp3"},
                                                             {"MergeFiles", out + "\\All three.mp3"}};
    for (const auto& history : histories) {
        AfxGetApp()->WriteProfileString(history.first, "HistoryPath0", history.second.c_str());
        AfxGetApp()->WriteProfileString(history.first, "HistoryPath", history.second.c_str());
    }
    std::string sources[] = {WriteTone("Evening song.wav", 600, 330), WriteTone("Morning song.wav", 40, 440),
                             WriteTone("Night song.wav", 30, 262)};
    for (const std::string& source : sources)
        KovaJobs().Add(std::make_unique<ConvertJob>(source.c_str()));
    ::SetTimer(nullptr, kWatchTimer, 100, Watch);
    if (g_shot.Left(7) == "extract")
        RunExtractWizard(nullptr);
    else if (g_shot.Left(5) == "merge")
        RunMergeWizard(nullptr);
    else
        RunConvertWizard(nullptr);
    return FALSE;
}

const KovaAppStart start(Start);

}  // namespace
