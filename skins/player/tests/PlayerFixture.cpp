/*
 * Gives a player window case a fresh Home with a copy of the default theme, and an engine whose
 * current player is a bare queue, the inbox. Events posted to that player are read out with Take,
 * Codes and WaitFor. Int, Text, Enabled and SetInt go through the host window's named controls and
 * need screen to be set, which SetUp leaves to the case.
 */
#include "PlayerFixture.h"

#include "window/Win32Window.h"

#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TestEnv.h"

#include <windows.h>

std::string PlayerWindowTest::BuiltDefaultTheme()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1) + "layout\\Kova.dat";
}

void PlayerWindowTest::SetUp()
{
    static int counter = 0;
    home = kova::testing::ScratchDir() + "home" + std::to_string(++counter);
    CreateDirectoryA(home.c_str(), nullptr);
    CreateDirectoryA((home + "\\layout").c_str(), nullptr);
    // A fatal failure ends SetUp here and the case body is skipped, but TearDown still runs; it
    // uses just screen and inbox, which need no context.
    ASSERT_TRUE(CopyFileA(BuiltDefaultTheme().c_str(), (home + "\\layout\\Kova.dat").c_str(), FALSE));
    context = std::make_unique<EngineContext>(new RegistrySettings(), nullptr);
    // Every case starts from the engine's defaults, as a first run does.
    context->settings->SetString("Datdir", "");
    context->settings->SetString("EData", "0 2222222222");
    context->settings->SetString("PlayerWindow", "");
    context->settings->SetBool("PlayMode", false);
    context->settings->SetString(SettingName::kHome, home.c_str());
    context->currentPlayer = &inbox;
    playlist = std::make_unique<PlayListManager>(context.get(), nullptr);
    properties = std::make_unique<PropertyStore>();
    context->playlist = playlist.get();
    context->properties = properties.get();
    kova::testing::ClearMessageBoxes();
    kova::testing::SetMessageBoxAnswer(IDOK);
}

void PlayerWindowTest::TearDown()
{
    // The window goes first, so that whatever it posts while closing is in the inbox when Take
    // drains and frees it.
    screen.reset();
    Take();
}

void PlayerWindowTest::SetString(const char* name, const std::string& value)
{
    context->settings->SetString(name, value.c_str());
}

std::string PlayerWindowTest::GetString(const char* name)
{
    char text[600] = "";
    uint32_t size = sizeof text;
    if (context->settings->GetString(name, text, &size) != 0)
        return "<missing>";
    return text;
}

std::vector<std::unique_ptr<PlayerEvent>> PlayerWindowTest::Take(long waitMs)
{
    std::vector<std::unique_ptr<PlayerEvent>> out;
    PlayerEvent* event = nullptr;
    while (inbox.TakeEvent(&event, waitMs)) {
        if (event)
            out.emplace_back(event);
        // Only the first wait may be long; once something has arrived, the rest of the queue is
        // drained with 1 ms waits.
        waitMs = 1;
    }
    return out;
}

std::vector<int> PlayerWindowTest::Codes(long waitMs)
{
    std::vector<int> codes;
    for (auto& e : Take(waitMs))
        if (e->code != kEventEqualizerChange)
            codes.push_back(e->code);
    return codes;
}

std::unique_ptr<PlayerEvent> PlayerWindowTest::WaitFor(int code, long limitMs)
{
    DWORD start = GetTickCount();
    PlayerEvent* event = nullptr;
    for (;;) {
        // The unsigned difference stays right when the tick count wraps to 0, and time spent on
        // other events comes off the limit.
        long left = limitMs - long(GetTickCount() - start);
        if (left <= 0 || !inbox.TakeEvent(&event, left))
            return nullptr;
        std::unique_ptr<PlayerEvent> hold(event);
        if (event && event->code == code)
            return hold;
    }
}

int32_t PlayerWindowTest::Int(const char* name)
{
    // This value is returned if the call leaves it untouched, so that outcome can't be mistaken
    // for a real 0.
    int32_t value = -12345;
    screen->HostWindow()->ControlIntValue(name, false, value);
    return value;
}

std::string PlayerWindowTest::Text(const char* name)
{
    std::string text = "<none>";
    screen->HostWindow()->ControlStringValue(name, false, text);
    return text;
}

bool PlayerWindowTest::Enabled(const char* name)
{
    bool on = false;
    screen->HostWindow()->ControlEnable(name, false, on);
    return on;
}

void PlayerWindowTest::SetInt(const char* name, int32_t value)
{
    screen->HostWindow()->ControlIntValue(name, true, value);
}
