// The record every player and every unit receives at construction. The engine
// facade owns it; the settings and the log die with it. The other fields are
// overwritten by each new player and are not owned.
#pragma once

#include <cstdint>

class RegistrySettings;
class LogFile;
class PropertyStore;
class PlayListManager;
class EventTarget;

struct EngineContext {
    // Takes ownership of both.
    EngineContext(RegistrySettings* settings, LogFile* log);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    int32_t firstWord = 1;  // always 1; nothing in the engine reads it
    RegistrySettings* settings;
    LogFile* log;
    PropertyStore* properties = nullptr;  // of the player constructed last
    PlayListManager* playlist = nullptr;  // of the player constructed last
    // The player that new units and playlists report to (in a unit's test, an
    // inbox of the test's own).
    EventTarget* currentPlayer = nullptr;
};

// The log's file name, relative to the process's current folder.
extern const char kLogFileName[];

// A context with the engine's RegistrySettings and a disabled log on "kova.log";
// null when memory runs out.
EngineContext* CreateEngineContext();

// The log switch of a starting main player: when `Warning` reads as 712, enables
// the log and the kinds Input, Output, Decode and Perf (never Main) and tries the
// file once, so that one that cannot be created is reported on the console.
// True when it switched the log on.
bool ApplyLogSwitch(EngineContext* context);
