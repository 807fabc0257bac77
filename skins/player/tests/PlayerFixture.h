// A fake engine for the player window: a bare player queue as the context's
// current player, a playlist manager reporting to it, a property store, and a
// scratch Home whose layout folder holds the build's default theme.
#pragma once

#include "player/MainScreen.h"

#include "EngineContext.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "PlayListManager.h"
#include "PropertyStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The player window with its seams recorded.
class TestScreen : public MainScreen {
public:
    explicit TestScreen(EngineContext* context, FirstLoad firstLoad = FirstLoad::Now) : MainScreen(context, firstLoad)
    {
    }
    std::vector<std::string> opened;
    std::vector<DWORD> loadThreads;
    // When set, each load waits for it (bounded) before it reads the theme.
    HANDLE loadGate = nullptr;
    using MainScreen::HandleControlMessage;

    int LoadTheme(const std::string& path, const std::string& window) override
    {
        loadThreads.push_back(GetCurrentThreadId());
        if (loadGate)
            WaitForSingleObject(loadGate, 15000);
        return MainScreen::LoadTheme(path, window);
    }

protected:
    void OpenAddress(const std::string& url) override { opened.push_back(url); }
};

class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The built default theme, layout\Kova.dat beside the test program.
    static std::string BuiltDefaultTheme();
    void SetString(const char* name, const std::string& value);
    std::string GetString(const char* name);

    // Events the window posted so far (the playlist's own reports left out);
    // the inbox is emptied.
    std::vector<std::unique_ptr<PlayerEvent>> Take(long waitMs = 1);
    std::vector<int> Codes(long waitMs = 1);
    // Waits up to limitMs for a posted event of the code; the others are dropped.
    std::unique_ptr<PlayerEvent> WaitFor(int code, long limitMs);

    // Hands the event to the window as the player does, and frees it.
    void Send(PlayerEvent* event)
    {
        std::unique_ptr<PlayerEvent> hold(event);
        screen->AcceptEvent(event);
    }
    void Send(int code) { Send(new PlayerEvent(code)); }

    int32_t Int(const char* name);
    std::string Text(const char* name);
    bool Enabled(const char* name);
    void SetInt(const char* name, int32_t value);

    std::string home;
    std::unique_ptr<EngineContext> context;
    Player inbox;
    std::unique_ptr<PlayListManager> playlist;
    std::unique_ptr<PropertyStore> properties;
    std::unique_ptr<TestScreen> screen;
};
