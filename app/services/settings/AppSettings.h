// Every setting the Options sheet writes, and the ones beside them that the
// same readers share: each one's section, name and default are written once
// here, and every reader and writer goes through them, so a missing value
// reads the same everywhere and what Options stores is what the next reader
// sees. Each entry says where its value takes effect.
#pragma once

#include "KovaFx.h"

struct KovaSetting {
    const char* section;
    const char* name;
    int fallback;  // what a missing value reads as
};

struct KovaTextSetting {
    const char* section;
    const char* name;
    const char* fallback;
};

namespace KovaSettings {
// Explorer page. The start location is read when Kova starts: it says where
// a session begins (only the fixed one has a reader; the other is kept as
// its opposite).
extern const KovaSetting kFromLastLocation;
extern const KovaSetting kFromFixLocation;
extern const KovaTextSetting kFixedLocation;
// The page's box is disabled: nothing reads it.
extern const KovaSetting kShowPath;
// Read by the frame's ApplySettings, which runs after Options.
extern const KovaSetting kShowMedia;
extern const KovaTextSetting kFileTypes;
extern const KovaSetting kShowHidden;
extern const KovaTextSetting kSkin;
// The toolbar band, rebuilt after Options and after each View command.
extern const KovaSetting kShowToolBar;
extern const KovaSetting kLargeToolBar;
extern const KovaSetting kButtonText;
extern const KovaSetting kFlatButtons;

// Player page. Also the player window's, through the engine's own table of
// defaults, which fills the same values at start-up with the same defaults:
// the window takes OnTop and OnTaskbar when its theme reloads (after Options
// and the Always-on-top command), the engine the output unit when the next
// item starts, and the theme named by Datdir on that reload.
extern const KovaSetting kOnTop;
extern const KovaSetting kOnTaskbar;
extern const KovaSetting kDirectSound;
extern const KovaSetting kWaveFile;
extern const KovaTextSetting kDefaultDevice;
extern const KovaTextSetting kTheme;
// Read before every CDDB look-up and track-title answer.
extern const KovaSetting kCddb;

// Misc page: read when Kova starts, whose question it answers.
extern const KovaSetting kClaimType;
}  // namespace KovaSettings

// Through the application's profile.
int ReadSetting(const KovaSetting& setting);
void WriteSetting(const KovaSetting& setting, int value);
CString ReadSetting(const KovaTextSetting& setting);
void WriteSetting(const KovaTextSetting& setting, LPCSTR value);
