// CD track titles come from the disc tools, which sit above the engine: the
// application installs their look-up here at start-up, so the engine never
// links against the tools. Without one, callers fall back to default titles.
#pragma once

#include <cstddef>

// Fills `title` (and, when given, `artist` and `album`) and answers 0, or answers
// -1 and leaves the buffers alone. With track -1 the drive and track number come
// from `path` (a ".cda" track file); otherwise `title` holds the drive ("D:") on
// entry and `track` names the track. Every buffer is `textSize` bytes and is
// written NUL-terminated within that size. May block (CD engine, CDDB look-up).
using CdTrackInfoHook = int (*)(char* title, const char* path, int track, char* artist,
                                char* album, size_t textSize);

// Installs (or, with nullptr, removes) the look-up; any thread.
void SetCdTrackInfoHook(CdTrackInfoHook hook);

// True while a look-up is installed.
bool HasCdTrackInfoHook();

// Calls the installed look-up; -1 when there is none.
int GetCdTrackInfo(char* title, const char* path, int track, char* artist, char* album,
                   size_t textSize);
