// Engine base: settings defaults, bounds and text forms.
#include "SettingsStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

#include "EngineResult.h"

namespace SettingName {
// Holds the setting names, the table of engine defaults and the parts of a settings store that do
// not depend on where it keeps its data. FillDefaults walks the table and writes what the getters
// report as missing. The getters and setters for booleans and integers here convert to and from
// text through GetString and SetString, and a derived store may replace them with its own forms.
// The free functions at the end read single settings and turn absent or out-of-range values into
// usable ones, so their callers need no checks of their own.
const char* const kUnnamed = "";
const char* const kDefaultDevice = "DefaultDevice";
const char* const kDefaultDir = "DefaultDir";
const char* const kOnTop = "OnTop";
const char* const kOnTaskbar = "OnTaskbar";
const char* const kInputBuffer = "IS";
const char* const kOutputBuffer = "OS";
const char* const kSbi = "SBI";
const char* const kThreadPriority = "TP";
const char* const kWarning = "Warning";
const char* const kPrebuffer = "PB";
const char* const kDatdir = "Datdir";
const char* const kPlayerLocation = "PlayerLocation";
const char* const kPlayerFont = "PlayerFont";
const char* const kRepeatMode = "RepeatMode";
const char* const kShuffleMode = "ShuffleMode";
const char* const kTimeFormat = "TimeFormat";
const char* const kPlayerVol = "PlayerVol";
const char* const kCdrom = "CDROM";
const char* const kPlayMode = "PlayMode";
const char* const kTasks = "Tasks";
const char* const kWi1 = "WI1";
const char* const kIw2 = "IW2";
const char* const kEData = "EData";
const char* const kHome = "Home";
const char* const kPhand = "Phand";
}  // namespace SettingName

using namespace SettingName;

// The type decides which column counts: text for Text rows, number for Bool and Int rows. A null
// text in a Text row stands for the current folder, as for DefaultDir.
const SettingDefault kEngineDefaults[] = {
    {kDefaultDevice, SettingType::Text, "MCIOuputDevice", 0},
    {kDefaultDir, SettingType::Text, nullptr, 0},
    {kOnTop, SettingType::Bool, nullptr, 0},
    {kOnTaskbar, SettingType::Bool, nullptr, 1},
    {kInputBuffer, SettingType::Int, nullptr, kDefaultInputBufferKb},
    {kOutputBuffer, SettingType::Int, nullptr, kDefaultOutputBufferKb},
    {kSbi, SettingType::Int, nullptr, 3},
    {kThreadPriority, SettingType::Int, nullptr, kDefaultThreadPriority},
    {kWarning, SettingType::Int, nullptr, 0},
    {kPrebuffer, SettingType::Int, nullptr, 0},
    {kDatdir, SettingType::Text, "", 0},
    {kPlayerLocation, SettingType::Text, "-1,-1", 0},
    {kPlayerFont, SettingType::Text, "Arial", 0},
    {kRepeatMode, SettingType::Int, nullptr, 0},
    {kShuffleMode, SettingType::Bool, nullptr, 0},
    {kTimeFormat, SettingType::Int, nullptr, 0},
    {kPlayerVol, SettingType::Int, nullptr, 85},
    {kCdrom, SettingType::Text, "D:", 0},
    {kPlayMode, SettingType::Bool, nullptr, 1},
    {kTasks, SettingType::Bool, nullptr, 0},
    {kWi1, SettingType::Bool, nullptr, 1},
    {kIw2, SettingType::Bool, nullptr, 1},
    {kEData, SettingType::Text, "0 2222222222", 0},
};
// Derived from the table, so a new row is picked up by FillDefaults without further changes.
const int kEngineDefaultCount = sizeof kEngineDefaults / sizeof kEngineDefaults[0];

// Leaves an empty text when the folder cannot be read or does not fit, so callers test the first
// character instead of a result.
void CurrentFolder(char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
#ifdef _WIN32
    if (!_getcwd(buffer, static_cast<int>(size)))
#else
    if (!getcwd(buffer, size))
#endif
        buffer[0] = '\0';
}

// Writes only where a getter answers kResultMissingSetting; other failures, such as no key or no
// room, leave the setting alone. Write errors are ignored and the answer is always kResultOk.
int SettingsStore::FillDefaults()
{
    char folder[260];
    CurrentFolder(folder, sizeof folder);
    for (int i = 0; i < kEngineDefaultCount; ++i) {
        const SettingDefault& row = kEngineDefaults[i];
        switch (row.type) {
        case SettingType::Text: {
            uint32_t size = 0;
            // Asks with no buffer, so the length of a stored text does not matter; only its
            // absence does.
            if (GetString(row.name, nullptr, &size) == kResultMissingSetting)
                SetString(row.name, row.text ? row.text : folder);
            break;
        }
        case SettingType::Bool: {
            bool value;
            // With the text form in this class, a text that is neither "true" nor "false" is also
            // reported as missing, and so gets replaced by the default.
            if (GetBool(row.name, &value) == kResultMissingSetting)
                SetBool(row.name, row.number != 0);
            break;
        }
        case SettingType::Int: {
            int32_t value;
            if (GetInt(row.name, &value) == kResultMissingSetting)
                SetInt(row.name, row.number);
            break;
        }
        }
    }
    return kResultOk;
}

// The text forms read at most 31 characters: no boolean or 32-bit number is longer.
int SettingsStore::ReadShortText(const char* name, char (&text)[32])
{
    // The array reference keeps sizeof at 32, terminator included; a plain pointer parameter would
    // give the size of a pointer.
    uint32_t size = sizeof text;
    return GetString(name, text, &size);
}

int SettingsStore::GetBool(const char* name, bool* out)
{
    if (!name || !out)
        return kResultBadArgument;
    char text[32];
    int result = ReadShortText(name, text);
    if (result != kResultOk)
        return result;
    // The comparison ignores case, so "TRUE" is accepted; "1" or "yes" is not and counts as
    // missing.
    if (strcasecmp(text, "true") == 0)
        *out = true;
    else if (strcasecmp(text, "false") == 0)
        *out = false;
    else
        return kResultMissingSetting;
    return kResultOk;
}

int SettingsStore::SetBool(const char* name, bool value)
{
    return SetString(name, value ? "true" : "false");
}

// Sets out to -1 before reading, so after a failed read it holds -1 and not the caller's earlier
// value; callers with their own fallback must look at the result.
int SettingsStore::GetInt(const char* name, int32_t* out)
{
    if (!name || !out)
        return kResultBadArgument;
    *out = -1;
    char text[32];
    int result = ReadShortText(name, text);
    if (result != kResultOk)
        return result;
    // An empty text or one that does not fit 32 bits is not a number either.
    char* end = nullptr;
    // strtoll sets errno only on overflow and never clears it, so an old ERANGE would otherwise
    // reject a good number.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    // Each test catches a different case: end == text an empty text, *end a tail as in "12x",
    // ERANGE a number beyond 64 bits, and the two bounds one like 3000000000 that fits 64 bits but
    // not 32.
    if (end == text || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return kResultMissingSetting;
    *out = static_cast<int32_t>(value);
    return kResultOk;
}

int SettingsStore::SetInt(const char* name, int32_t value)
{
    // The longest number, -2147483648, takes 11 characters and a terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return SetString(name, text);
}

bool SettingsStore::GetHome(char* buffer, uint32_t* size)
{
    // A buffer that is too small also gives false, not just a missing value.
    return GetString(kHome, buffer, size) == kResultOk;
}

int SettingsStore::QueryNotOffered(char* buffer, uint32_t* size)
{
    // Clears the buffer so that a caller who ignores the result reads an empty text; size is left
    // as it was.
    if (buffer && size && *size > 0)
        buffer[0] = '\0';
    return kResultNotOffered;
}

int SettingsStore::NotOffered(int32_t)
{
    return kResultOk;
}

int32_t GetBoundedInt(SettingsStore* store, const char* name, int32_t minimum, int32_t maximum,
                      int32_t fallback)
{
    int32_t value = fallback;
    // A value out of range is replaced by the fallback, not clamped: with bounds 0 to 10 and
    // fallback 5, a stored 12 gives 5. The fallback itself is returned without a range check.
    if (!store || store->GetInt(name, &value) != kResultOk || value < minimum || value > maximum)
        return fallback;
    return value;
}

int32_t InputBufferKb(SettingsStore* store, int32_t minimumKb)
{
    // A minimum of 0 or less is raised to 1, so a stored size of 0 or a negative one is never
    // accepted.
    if (minimumKb < 1)
        minimumKb = 1;
    return GetBoundedInt(store, kInputBuffer, minimumKb, kMaxBufferKb, kDefaultInputBufferKb);
}

int32_t OutputBufferKb(SettingsStore* store)
{
    int32_t value = kDefaultOutputBufferKb;
    if (!store || store->GetInt(kOutputBuffer, &value) != kResultOk || value > kMaxBufferKb)
        return kDefaultOutputBufferKb;
    // The two ends differ: a size above the maximum falls back to the default, while one that is
    // too small, even a negative one, is raised to the minimum.
    return value < kMinOutputBufferKb ? kMinOutputBufferKb : value;
}

int32_t WorkerPriorityIndex(SettingsStore* store)
{
    // The upper bound is the last valid index, one less than the number of entries.
    return GetBoundedInt(store, kThreadPriority, 0, kThreadPriorityIndexes - 1, kDefaultThreadPriority);
}

int32_t PrebufferMs(SettingsStore* store)
{
    // A missing, negative or too large value gives 0.
    return GetBoundedInt(store, kPrebuffer, 0, kMaxPrebufferMs, 0);
}
