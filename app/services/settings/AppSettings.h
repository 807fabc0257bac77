// The settings of the `Settings` section that more than one place reads or
// that Options changes while Kova runs: each one's section, name and default
// are written once here, and every reader and writer goes through them, so a
// missing value reads the same everywhere and what Options stores is what the
// next reader sees.
#pragma once

struct KovaSetting {
    const char* section;
    const char* name;
    int fallback;  // what a missing value reads as
};

namespace KovaSettings {
// Also the player window's, through the engine's own table of defaults,
// which fills the same values at start-up with the same defaults.
extern const KovaSetting kOnTop;
extern const KovaSetting kOnTaskbar;
extern const KovaSetting kDirectSound;
extern const KovaSetting kWaveFile;
// Read before every CDDB look-up and track-title answer.
extern const KovaSetting kCddb;
}  // namespace KovaSettings

// Through the application's profile.
int ReadSetting(const KovaSetting& setting);
void WriteSetting(const KovaSetting& setting, int value);
