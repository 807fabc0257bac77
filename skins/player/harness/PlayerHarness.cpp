// Test tooling: the engine with its real units and the player window, as the
// application will start them; scripts/harness player and the player window's
// photograph in scripts/screenshot.sh run it.
//
//   skins_player_harness play FILE
//       plays FILE through waveOut with the default theme beside the program
//       (layout\Kova.dat), prints what the window shows once the time runs,
//       and ends when the player is told to quit (its Quit menu entry)
//   skins_player_harness player-playing MARKER
//       plays a generated tone and makes MARKER once the time runs and the
//       seek thumb has moved; ends when MARKER is deleted
//   skins_player_harness player-error MARKER
//       starts with a saved theme that asks for two thousand million states:
//       makes MARKER once the error box shows, at the screen's corner; ends
//       when MARKER is deleted
#include "player/MainScreen.h"

#include "window/Win32Window.h"

#include "EngineContext.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "UnitRegistration.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

MainScreen* volatile g_screen = nullptr;

void* NewWatchedScreen(EngineContext* context)
{
    auto* screen = new MainScreen(context);
    g_screen = screen;
    return static_cast<UiUnit*>(screen);
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\'));
}

// A 440 Hz tone, 16-bit stereo at 44.1 kHz.
bool WriteTone(const std::string& path, int seconds)
{
    const uint32_t rate = 44100, frames = rate * seconds, bytes = frames * 4;
    std::vector<int16_t> samples(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(samples.data(), 1, bytes, f);
    return std::fclose(f) == 0;
}

int32_t Value(const char* name)
{
    int32_t value = -1;
    if (g_screen)
        g_screen->HostWindow()->ControlIntValue(name, false, value);
    return value;
}

std::string Text(const char* name)
{
    std::string text;
    if (g_screen)
        g_screen->HostWindow()->ControlStringValue(name, false, text);
    return text;
}

// Waits (bounded) until the window runs and the seek thumb has left 0.
bool WaitUntilPlaying(PlayerEngine& engine, int seek, DWORD limitMs)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < limitMs; Sleep(100)) {
        if (g_screen && g_screen->IsRunning() && engine.GetPlayState(engine.MainPlayer()) == kStatePlaying &&
            Value("Seek") >= seek)
            return true;
    }
    return false;
}

// The saved theme of "player-error": a folder in the temporary folder.
std::string WriteHostileTheme()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "kova-hostile-theme";
    CreateDirectoryA(folder.c_str(), nullptr);
    FILE* f = std::fopen((folder + "\\stfile.txt").c_str(), "wb");
    if (!f)
        return folder;
    std::fputs("<Window Name=\"MainWindow\">\n"
               "  <MultiStateControl Name=\"Repeat\" NumStates=\"2147483647\">\n",
               f);
    std::fclose(f);
    return folder;
}

// The settings the hostile theme was saved in, and its folder.
SettingsStore* g_errorSettings = nullptr;
std::string g_hostileTheme;

// The program ends with the box still up, before the player could name its
// default theme again: the saved theme and its folder are put away here, so
// that the next Kova started in this session does not begin with this box.
[[noreturn]] void EndAfterErrorBox(UINT code)
{
    g_errorSettings->SetString(SettingName::kDatdir, "Kova.dat");
    DeleteFileA((g_hostileTheme + "\\stfile.txt").c_str());
    RemoveDirectoryA(g_hostileTheme.c_str());
    ExitProcess(code);
}

// Waits (bounded) for the theme's error box, moves it where the photograph
// looks, makes the marker and ends the program once the marker is gone.
DWORD WINAPI WatchErrorBox(void* marker)
{
    const std::string path = static_cast<const char*>(marker);
    HWND box = nullptr;
    for (DWORD start = GetTickCount(); !box && GetTickCount() - start < 60000; Sleep(100))
        box = FindWindowA("#32770", "KOVA");
    if (!box)
        EndAfterErrorBox(1);
    SetWindowPos(box, HWND_TOP, 40, 30, 0, 0, SWP_NOSIZE);
    Sleep(500);
    if (FILE* f = std::fopen(path.c_str(), "w"))
        std::fclose(f);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 120000; Sleep(100))
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
    EndAfterErrorBox(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: skins_player_harness play FILE | player-playing MARKER | player-error MARKER\n");
        return 2;
    }
    std::string mode = argv[1];
    SetUnitFactory(UnitName::kMainScreen, NewWatchedScreen);
    PlayerEngine engine;
    EngineContext* context = engine.GetContext();
    if (!context || !context->settings)
        return 1;
    context->settings->FillDefaults();
    context->settings->SetString(SettingName::kHome, ProgramFolder().c_str());
    context->settings->SetString(SettingName::kDatdir, "Kova.dat");
    context->settings->SetString(SettingName::kDefaultDevice, "MCIOuputDevice");
    context->settings->SetString(SettingName::kPlayerLocation, "40,40");
    context->settings->SetString(MainScreen::kPlayerWindowSetting, "MainWindow");
    std::string file = argv[2];
    if (mode == "player-error") {
        g_errorSettings = context->settings;
        g_hostileTheme = WriteHostileTheme();
        context->settings->SetString(SettingName::kDatdir, g_hostileTheme.c_str());
        CreateThread(nullptr, 0, WatchErrorBox, argv[2], 0, nullptr);
    }
    if (mode == "player-playing") {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        file = std::string(temp) + "kova-player-tone.wav";
        if (!WriteTone(file, 20))
            return 1;
    }
    if (!engine.CreatePlayer() || !engine.StartPlayer()) {
        std::fprintf(stderr, "the player did not start\n");
        return 1;
    }
    Player* player = engine.MainPlayer();
    engine.AddPlayListItem(player, file.c_str(), nullptr, -1, -1, nullptr);
    engine.ShowPlayer(true);
    engine.PostEvent(player, kEventPlay);
    // The photograph waits until the thumb has visibly moved.
    bool playing = WaitUntilPlaying(engine, mode == "play" ? 1 : 15, 30000);
    std::printf("playing=%d seek=%d volume=%d title=%s\n", playing ? 1 : 0, Value("Seek"), Value("Volume"),
                Text("Title").c_str());
    std::fflush(stdout);
    if (mode == "player-playing") {
        std::string marker = argv[2];
        if (playing) {
            FILE* f = std::fopen(marker.c_str(), "w");
            if (f)
                std::fclose(f);
            for (DWORD start = GetTickCount(); GetTickCount() - start < 120000; Sleep(100))
                if (GetFileAttributesA(marker.c_str()) == INVALID_FILE_ATTRIBUTES)
                    break;
        }
        DeleteFileA(file.c_str());
        return playing ? 0 : 1;
    }
    while (engine.IsPlayerAlive(player))
        Sleep(200);
    return playing ? 0 : 1;
}
