// The player window on the real engine: its units, the MPEG decoder and the
// waveOut output (the null sound device), a generated MP3, and real clicks on
// the default theme; each step checked through the engine and the window.
#include "player/MainScreen.h"

#include "window/Win32Window.h"

#include "DropFiles.h"
#include "EngineContext.h"
#include "PlayListManager.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"
#include "PointerInput.h"
#include "Pump.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TestEnv.h"
#include "WindowPixels.h"
#include "UnitRegistration.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const DWORD kBound = 20000;
MainScreen* volatile g_screen = nullptr;

void* NewWatchedScreen(EngineContext* context)
{
    void* unit = NewMainScreen(context);
    g_screen = static_cast<MainScreen*>(static_cast<UiUnit*>(unit));
    return unit;
}

// Engine state changes on the engine's threads: looked at again until it
// holds or the bound runs out.
bool Eventually(const std::function<bool()>& condition, DWORD limitMs = kBound)
{
    return PumpUntil(condition, limitMs) != FALSE;
}

// Sent as the shell drops a file: a DROPFILES block.
void DropOn(HWND window, const std::string& path)
{
    SendMessageA(window, WM_DROPFILES,
                 reinterpret_cast<WPARAM>(kova::testing::DropFilesBlock(std::vector<std::string>{path})), 0);
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\'));
}

class MainScreenEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterMainScreen());
        EXPECT_EQ(GetUnitFactory(UnitName::kMainScreen), &NewMainScreen);
        SetUnitFactory(UnitName::kMainScreen, NewWatchedScreen);
        g_screen = nullptr;
    }
    void TearDown() override { SetUnitFactory(UnitName::kMainScreen, nullptr); }

    MainScreen* Screen() { return g_screen; }
    int32_t Int(const char* name)
    {
        int32_t value = -1;
        Screen()->HostWindow()->ControlIntValue(name, false, value);
        return value;
    }
    std::string Text(const char* name)
    {
        std::string text;
        Screen()->HostWindow()->ControlStringValue(name, false, text);
        return text;
    }
    bool Enabled(const char* name)
    {
        bool on = false;
        Screen()->HostWindow()->ControlEnable(name, false, on);
        return on;
    }
    // The screen names its window before the switch to it begins: a switch
    // has ended once the window's own control is there to be found.
    bool Shows(const char* window, const char* control)
    {
        SkinRect r;
        Screen()->HostWindow()->ControlRect(control, r);
        return Screen()->WindowName() == window && !Screen()->HostWindow()->IsChanging() && r.right > r.left;
    }
    POINT At(const char* name, double fx)
    {
        SkinRect r;
        Screen()->HostWindow()->ControlRect(name, r);
        RECT w;
        GetWindowRect(Screen()->HostWindow()->GetHandle(), &w);
        return POINT{w.left + r.left + LONG((r.right - r.left) * fx), w.top + (r.top + r.bottom) / 2};
    }
    // The script is given again (within the bound) until the condition holds.
    bool InputUntil(std::vector<INPUT> script, const std::function<bool()>& condition)
    {
        for (DWORD start = GetTickCount(); GetTickCount() - start < kBound;) {
            SendInput(UINT(script.size()), script.data(), sizeof(INPUT));
            if (Eventually(condition, 2000))
                return true;
        }
        return false;
    }
    bool Click(const char* name, const std::function<bool()>& condition)
    {
        POINT p = At(name, 0.5);
        if (InputUntil(pointer::Clicks(p), condition))
            return true;
        ADD_FAILURE() << "clicks on " << name << " changed nothing: " << WindowState(p);
        return false;
    }
    // What a failure says of the player window: shown or not, where, and
    // which window a point of it reaches.
    std::string WindowState(POINT p)
    {
        HWND window = Screen()->HostWindow()->GetHandle();
        RECT w = {};
        GetWindowRect(window, &w);
        HWND hit = WindowFromPoint(p);
        char text[256];
        std::snprintf(text, sizeof text, "window %p %s%s at (%ld,%ld)-(%ld,%ld); (%ld,%ld) reaches %p%s",
                      static_cast<void*>(window), IsWindowVisible(window) ? "shown" : "hidden",
                      IsIconic(window) ? " minimized" : "", w.left, w.top, w.right, w.bottom, p.x, p.y,
                      static_cast<void*>(hit), hit == window ? " (the player window)" : "");
        return text;
    }
    // What the window drew of a control: its pixels as the window's surface
    // holds them (the window paints on its own thread: callers wait for what
    // they expect).
    std::vector<COLORREF> Pixels(const char* name)
    {
        SkinRect r;
        Screen()->HostWindow()->ControlRect(name, r);
        HWND window = Screen()->HostWindow()->GetHandle();
        // The control's rectangle is the window's; the pixels are the client area's.
        RECT w;
        GetWindowRect(window, &w);
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        const int dx = w.left - origin.x, dy = w.top - origin.y;
        RECT area = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        return WindowPixels(window, WindowPixels::Painted).Area(area);
    }
    // What a failure says of a control's pixels: how many, the first, how many colours.
    static std::string Describe(const std::vector<COLORREF>& pixels)
    {
        if (pixels.empty())
            return "no pixels";
        std::vector<COLORREF> colours(pixels);
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        return std::to_string(pixels.size()) + " pixels of " + std::to_string(colours.size()) + " colours, first " +
               WindowPixels::Describe(0, 0, pixels[0]);
    }
    // The control's pixels once they stop changing (the window paints on its
    // own thread, after the engine's state has moved).
    std::vector<COLORREF> SettledPixels(const char* name, const std::vector<COLORREF>& expected)
    {
        std::vector<COLORREF> seen;
        Eventually([&] { return (seen = Pixels(name)) == expected; });
        return seen;
    }

    // A home folder of the case's own with the shipped theme in it.
    static std::string MakeHome(const char* name)
    {
        std::string home = kova::testing::ScratchDir() + name;
        CreateDirectoryA(home.c_str(), nullptr);
        CreateDirectoryA((home + "\\layout").c_str(), nullptr);
        EXPECT_TRUE(CopyFileA((ProgramFolder() + "\\layout\\Kova.dat").c_str(),
                              (home + "\\layout\\Kova.dat").c_str(), FALSE));
        return home;
    }

    // The engine started on `home` through waveOut, the generated song on its
    // list and the player window shown; null when any step failed.
    Player* StartWithSong(PlayerEngine& engine, const std::string& home)
    {
        std::string song = std::string(KOVA_PLAYER_FIXTURES) + "\\song.mp3";
        for (char& c : song)
            if (c == '/')
                c = '\\';
        EXPECT_NE(GetFileAttributesA(song.c_str()), INVALID_FILE_ATTRIBUTES) << song << " (sox and lame make it)";
        EngineContext* context = engine.GetContext();
        if (!context)
            return nullptr;
        context->settings->FillDefaults();
        context->settings->SetString(SettingName::kHome, home.c_str());
        context->settings->SetString(SettingName::kDefaultDevice, "MCIOuputDevice");
        context->settings->SetString(SettingName::kDatdir, "");
        if (!engine.CreatePlayer() || !engine.StartPlayer())
            return nullptr;
        Player* player = engine.MainPlayer();
        if (!Eventually([] { return g_screen && g_screen->IsRunning(); }) ||
            !engine.AddPlayListItem(player, song.c_str(), nullptr, -1, -1, nullptr))
            return nullptr;
        engine.ShowPlayer(true);
        HWND hwnd = Screen()->HostWindow()->GetHandle();
        return Eventually([&] { return IsWindowVisible(hwnd) != 0; }) ? player : nullptr;
    }
};

TEST_F(MainScreenEngineTest, PlayPauseSeekVolumeMuteAndStopOnAGeneratedMp3)
{
    PlayerEngine engine;
    Player* player = StartWithSong(engine, MakeHome("enginehome"));
    ASSERT_TRUE(player);

    // Play: the engine plays, the window names the track and its stream.
    ASSERT_TRUE(Click("Play", [&] { return engine.GetPlayState(player) == kStatePlaying; }));
    EXPECT_TRUE(Eventually([&] { return Text("StreamInfo") == "128kbps 44kHz "; })) << Text("StreamInfo");
    EXPECT_TRUE(Eventually([&] { return Text("Title") == "Kova - Sines"; })) << Text("Title");
    EXPECT_TRUE(Enabled("PlayIndicator"));
    EXPECT_TRUE(Eventually([&] { return Int("Seek") > 0; }));

    // Pause and play on.
    ASSERT_TRUE(Click("Pause", [&] { return engine.GetPlayState(player) == kStatePaused; }));
    EXPECT_TRUE(Eventually([&] { return Enabled("PauseIndicator"); }));
    ASSERT_TRUE(Click("Play", [&] { return engine.GetPlayState(player) == kStatePlaying; }));

    // Volume: a click on the slider, then mute and back.
    EXPECT_TRUE(Click("Volume", [&] { return Text("VolumeText") != ""; }));
    EXPECT_TRUE(Click("Mute", [&] { return Int("Mute") == 1; }));
    EXPECT_TRUE(Click("Mute", [&] { return Int("Mute") == 0; }));

    // A seek drag to near the end: the time display follows the engine there.
    // A press on the track takes the thumb there; the drag carries it on,
    // each step seen by the window before the next (moves may be merged).
    bool dragged = false;
    for (DWORD start = GetTickCount(); !dragged && GetTickCount() - start < kBound;) {
        const POINT grab = At("Seek", 0.5), further = At("Seek", 0.85);
        pointer::Send({pointer::MoveTo(grab, MOUSEEVENTF_LEFTDOWN)});
        if (!Eventually([&] { return Int("Seek") >= 40; }, 2000)) {
            pointer::Send({pointer::MoveTo(grab, MOUSEEVENTF_LEFTUP)});
            continue;
        }
        pointer::Send({pointer::MoveTo(further)});
        dragged = Eventually([&] { return Int("Seek") >= 75; }, 2000);
        pointer::Send({pointer::MoveTo(further, MOUSEEVENTF_LEFTUP)});
    }
    EXPECT_TRUE(dragged);
    EXPECT_TRUE(Eventually([&] {
        int minutes = -1, seconds = -1;
        return std::sscanf(Text("Time").c_str(), "%d:%d", &minutes, &seconds) == 2 && minutes == 0 && seconds >= 15;
    })) << Text("Time");

    // Stop.
    ASSERT_TRUE(Click("Stop", [&] { return engine.GetPlayState(player) == kStateStopped; }));
    EXPECT_TRUE(Eventually([&] { return Enabled("StopIndicator") && Int("Seek") == 0; }));
}

TEST_F(MainScreenEngineTest, AWindowShownAgainAfterAStopShowsTheStop)
{
    // Paused, then off to the compact window, stopped there, and back: the main
    // window must show the stop (lamps, clock, thumb), not the pause it left.
    PlayerEngine engine;
    Player* player = StartWithSong(engine, MakeHome("stophome"));
    ASSERT_TRUE(player);
    // What the lamps look like stopped, before anything played.
    ASSERT_TRUE(Eventually([&] { return Enabled("StopIndicator") && !Enabled("PauseIndicator"); }));
    // Drawn once two reads agree and the lit lamp differs from the one out
    // (before the first paint both are the same blank).
    std::vector<COLORREF> stopLamp, pauseLamp;
    ASSERT_TRUE(Eventually([&] {
        std::vector<COLORREF> a = Pixels("StopIndicator"), b = Pixels("PauseIndicator");
        bool same = a == stopLamp && b == pauseLamp;
        stopLamp = a;
        pauseLamp = b;
        return same && a != b;
    })) << "the lamps never showed apart: " << Describe(stopLamp) << " and " << Describe(pauseLamp) << "; "
        << WindowState(At("StopIndicator", 0.5));

    ASSERT_TRUE(Click("Play", [&] { return engine.GetPlayState(player) == kStatePlaying; }));
    ASSERT_TRUE(Eventually([&] { return !Text("Time").empty() && Text("Time") != "0:00"; })) << Text("Time");
    ASSERT_TRUE(Click("Pause", [&] { return engine.GetPlayState(player) == kStatePaused; }));
    ASSERT_TRUE(Eventually([&] { return Enabled("PauseIndicator"); }));
    ASSERT_TRUE(Click("ToCompact", [&] { return Shows("Compact", "Back"); }));
    // The compact window's thumb stands where the pause left the song...
    ASSERT_TRUE(Eventually([&] { return Int("Seek") > 0; })) << Int("Seek");
    engine.PostEvent(player, kEventStop);
    ASSERT_TRUE(Eventually([&] { return engine.GetPlayState(player) == kStateStopped; }));
    // ...and goes back when the screen hears of the stop, before the Back click.
    ASSERT_TRUE(Eventually([&] { return Int("Seek") == 0; })) << Int("Seek");
    ASSERT_TRUE(Click("Back", [&] { return Shows("MainWindow", "ToCompact"); }));

    // The window thread draws what InitControls set.
    EXPECT_TRUE(Eventually([&] {
        return Enabled("StopIndicator") && !Enabled("PauseIndicator") && !Enabled("PlayIndicator") &&
               Text("Time") == "0:00" && Int("Seek") == 0;
    })) << Text("Time") << " " << Int("Seek");
    EXPECT_EQ(SettledPixels("StopIndicator", stopLamp), stopLamp) << "the stop lamp is drawn lit";
    EXPECT_EQ(SettledPixels("PauseIndicator", pauseLamp), pauseLamp) << "the pause lamp is drawn out";
}

// A theme is known by its name (.fat) or by its content: Kova's own themes are
// .dat files, which a sound format claims too, and one dropped is installed,
// not listed as a song that then fails to play.
TEST_F(MainScreenEngineTest, ADroppedThemeIsInstalledThroughThePlayer)
{
    PlayerEngine engine;
    EngineContext* context = engine.GetContext();
    ASSERT_TRUE(context);
    context->settings->FillDefaults();
    context->settings->SetString(SettingName::kHome, MakeHome("installhome").c_str());
    context->settings->SetString(SettingName::kDatdir, "");
    ASSERT_TRUE(engine.CreatePlayer());
    ASSERT_TRUE(engine.StartPlayer());
    ASSERT_TRUE(Eventually([] { return g_screen && g_screen->IsRunning(); }));
    auto datdir = [&] {
        char text[600] = "";
        uint32_t length = sizeof text;
        context->settings->GetString(SettingName::kDatdir, text, &length);
        return std::string(text);
    };
    for (const char* name : {"Dropped.fat", "green.dat"}) {
        SCOPED_TRACE(name);
        // A home of each theme's own: the same theme is installed twice.
        std::string home = MakeHome((std::string("home-") + name).c_str());
        context->settings->SetString(SettingName::kHome, home.c_str());
        std::string dropped = kova::testing::ScratchDir() + name;
        ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\layout\\Kova.dat").c_str(), dropped.c_str(), FALSE));
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(IDYES);

        DropOn(Screen()->HostWindow()->GetHandle(), dropped);

        // The player copies the file and hands the install to the window.
        ASSERT_TRUE(Eventually([&] { return datdir().compare(0, home.size(), home) == 0; })) << datdir();
        // One question, which says what it asks, of the dropped theme.
        const auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(0u, boxes[0].text.find("Are you sure?\nInstall the theme " + std::string(name) + " ")) << boxes[0].text;
        EXPECT_EQ(kova::testing::ReadFile(datdir()), kova::testing::ReadFile(dropped));
        EXPECT_NE(GetFileAttributesA(dropped.c_str()), INVALID_FILE_ATTRIBUTES) << "the user's file stays";
        EXPECT_EQ(0, context->playlist->CountItems()) << "the theme is no song";
        EXPECT_TRUE(Screen()->IsLoaded());
    }
}

// A .dat file that is neither a sound nor a theme: the sound format that
// claims the extension cannot read it. That is said once (the unit's box, not
// a second box of the window's), and the file leaves the play list, so a
// later drop does not try it again.
TEST_F(MainScreenEngineTest, ADroppedFileThatNeitherPlaysNorInstallsIsSaidOnceAndNotKept)
{
    PlayerEngine engine;
    EngineContext* context = engine.GetContext();
    ASSERT_TRUE(context);
    context->settings->FillDefaults();
    context->settings->SetString(SettingName::kHome, MakeHome("unreadhome").c_str());
    context->settings->SetString(SettingName::kDatdir, "");
    ASSERT_TRUE(engine.CreatePlayer());
    ASSERT_TRUE(engine.StartPlayer());
    ASSERT_TRUE(Eventually([] { return g_screen && g_screen->IsRunning(); }));
    const std::string dropped = kova::testing::ScratchDir() + "noise.dat";
    ASSERT_TRUE(kova::testing::WriteFile(dropped, std::string(4000, 'n')));
    for (int drop = 1; drop <= 2; ++drop) {
        SCOPED_TRACE("drop " + std::to_string(drop));
        kova::testing::ClearMessageBoxes();
        DropOn(Screen()->HostWindow()->GetHandle(), dropped);
        EXPECT_TRUE(Eventually([&] { return context->playlist->CountItems() == 0; }))
            << context->playlist->CountItems() << " rows stay";
        ASSERT_TRUE(kova::testing::WaitForMessageBoxes(1));
        const auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(1u, boxes.size()) << boxes.back().text;
        EXPECT_EQ(dropped + ":Read media file Error!", boxes[0].text);
        EXPECT_NE(GetFileAttributesA(dropped.c_str()), INVALID_FILE_ATTRIBUTES) << "the user's file stays";
    }
}

}  // namespace
