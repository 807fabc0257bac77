#include "settings/AppSettings.h"

#include "KovaFx.h"

namespace KovaSettings {
const KovaSetting kOnTop = {"Settings", "OnTop", 0};
const KovaSetting kOnTaskbar = {"Settings", "OnTaskbar", 1};
const KovaSetting kDirectSound = {"Settings", "DirectSound", 0};
const KovaSetting kWaveFile = {"Settings", "Wfile", 0};
const KovaSetting kCddb = {"Settings", "Cddb", 1};
}  // namespace KovaSettings

int ReadSetting(const KovaSetting& setting)
{
    return static_cast<int>(AfxGetApp()->GetProfileInt(setting.section, setting.name, setting.fallback));
}

void WriteSetting(const KovaSetting& setting, int value)
{
    AfxGetApp()->WriteProfileInt(setting.section, setting.name, value);
}
