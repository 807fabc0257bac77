// The engine's result codes. Operations answer them as plain integers; nothing
// in the engine throws.
#pragma once

enum EngineResult : int {
    kResultOk = 0,
    kResultFailure = 1,
    kResultBadArgument = 2,
    kResultNoSettingsKey = 6,
    kResultNoRoom = 7,  // also: buffer too small
    kResultOutOfMemory = 8,
    kResultNotOffered = 14,
    kResultMissingSetting = 31,
};
