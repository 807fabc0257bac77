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
    kResultAccessDenied = 9,  // also: the file cannot be created
    kResultInvalidArgument = 11,
    kResultCannotOpen = 12,  // no such file
    kResultTooManyFiles = 13,
    kResultNotOffered = 14,
    kResultMissingUnit = 15,
    kResultNoInputBuffer = 17,
    kResultNotSupported = 20,
    kResultNotEnoughData = 24,
    kResultPositionError = 25,
    kResultNoThread = 26,
    kResultShuttingDown = 28,
    kResultEventDue = 29,
    kResultNoQueue = 30,
    kResultMissingSetting = 31,
    kResultEndOfStream = 33,
    kResultPastTheEnd = 41,
    kResultNoFormat = 42,
};
