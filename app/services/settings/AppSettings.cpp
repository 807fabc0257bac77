/*
 * Names the application's settings with their fallbacks, and reads and writes them through the
 * profile of the MFC application object. The setting's type picks the number or the text overload.
 * All four functions go through AfxGetApp, so the application object must exist before the first
 * call.
 */
#include "settings/AppSettings.h"

namespace KovaSettings {
// The quoted names are the stored keys: changing one makes reads miss the value saved before and
// return the fallback, while the constant can be renamed freely.
const KovaSetting kFromLastLocation = {"Settings", "FromLastLocation", 0};
const KovaSetting kFromFixLocation = {"Settings", "FromFixLocation", 1};
const KovaTextSetting kFixedLocation = {"Settings", "FixedLocation", ""};
const KovaSetting kShowPath = {"Settings", "ShowPath", 1};
const KovaSetting kShowMedia = {"Settings", "ShowMedia", 0};
const KovaTextSetting kFileTypes = {"Settings", "FileTypes", ""};
const KovaSetting kShowHidden = {"Settings", "ShowHidden", 1};
const KovaTextSetting kSkin = {"Settings", "Skinno", "KOVA"};
const KovaSetting kShowToolBar = {"Settings", "ShowToolBar", 1};
const KovaSetting kLargeToolBar = {"Settings", "UseLargeImageBar", 0};
const KovaSetting kButtonText = {"Settings", "ShowButtonText", 0};
const KovaSetting kFlatButtons = {"Settings", "UseFlatButton", 1};
const KovaSetting kOnTop = {"Settings", "OnTop", 0};
const KovaSetting kOnTaskbar = {"Settings", "OnTaskbar", 1};
const KovaSetting kDirectSound = {"Settings", "DirectSound", 0};
const KovaSetting kWaveFile = {"Settings", "Wfile", 0};
const KovaTextSetting kDefaultDevice = {"Settings", "DefaultDevice", "MCIOuputDevice"};
const KovaTextSetting kTheme = {"Settings", "Datdir", ""};
const KovaSetting kCddb = {"Settings", "Cddb", 1};
const KovaSetting kClaimType = {"Settings", "ClaimType", 0};
}  // namespace KovaSettings

int ReadSetting(const KovaSetting& setting)
{
    // GetProfileInt returns an unsigned value; the cast gives a stored -1 back as -1.
    return static_cast<int>(AfxGetApp()->GetProfileInt(setting.section, setting.name, setting.fallback));
}

void WriteSetting(const KovaSetting& setting, int value)
{
    AfxGetApp()->WriteProfileInt(setting.section, setting.name, value);
}

CString ReadSetting(const KovaTextSetting& setting)
{
    return AfxGetApp()->GetProfileString(setting.section, setting.name, setting.fallback);
}

void WriteSetting(const KovaTextSetting& setting, LPCSTR value)
{
    // A null value deletes the entry, so the next read gives the fallback.
    AfxGetApp()->WriteProfileString(setting.section, setting.name, value);
}
