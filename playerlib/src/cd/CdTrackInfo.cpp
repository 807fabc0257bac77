// CD: track titles.
#include "CdTrackInfo.h"

#include <atomic>

namespace {
// Keeps one process-wide look-up pointer, atomic so that it can be swapped while other threads
// ask.
std::atomic<CdTrackInfoHook> g_hook{nullptr};
}

void SetCdTrackInfoHook(CdTrackInfoHook hook) { g_hook.store(hook); }

bool HasCdTrackInfoHook() { return g_hook.load() != nullptr; }

int GetCdTrackInfo(char* title, const char* path, int track, char* artist, char* album,
                   size_t textSize) {
    // Loaded once, so the pointer tested is also the one called.
    CdTrackInfoHook hook = g_hook.load();
    if (hook == nullptr || title == nullptr || textSize == 0) return -1;
    return hook(title, path, track, artist, album, textSize);
}
