// Engine base: settings in the registry.
#include "RegistrySettings.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <windows.h>

#include "EngineResult.h"
#include "Thread.h"

// Stores the engine's settings as values of one registry key, held open in key_ for the life of
// the object. The public constructor opens the key and runs FirstRun, which creates it if needed,
// records the program folder and then fills in missing defaults. The base class does that filling
// through the virtual getters and setters, so it ends up in the registry calls here. Without a
// key, reads and writes answer kResultNoSettingsKey. The assertion ties the range accepted for TP
// to the size of the priority table, so an accepted index cannot run past its end.
static_assert(static_cast<int>(kThreadPriorityIndexes) == static_cast<int>(kThreadPriorityCount), "TP indexes the thread priority table");

namespace {

const char kSettingsKey[] = "SOFTWARE\\KOVA\\KOVA\\Settings";

HKEY AsKey(void* key)
{
    return static_cast<HKEY>(key);
}

// Creates SOFTWARE, then KOVA under it, then the sub-path under KOVA; the last key
// is returned open (null when any step failed).
HKEY CreateUnderKova(const char* subPath)
{
    HKEY software = nullptr, kova = nullptr, last = nullptr;
    // RegCreateKeyExA opens a key that already exists, so this also works when only part of the
    // path is there.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &software, nullptr) == ERROR_SUCCESS) {
        if (RegCreateKeyExA(software, "KOVA", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &kova, nullptr) ==
            ERROR_SUCCESS) {
            if (RegCreateKeyExA(kova, subPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &last, nullptr) !=
                ERROR_SUCCESS)
                last = nullptr;
            // Closing a parent leaves the child's handle valid, so only the last key has to stay
            // open.
            RegCloseKey(kova);
        }
        RegCloseKey(software);
    }
    return last;
}

// "<folder>\<name>" without doubling the separator of a root folder ("C:\").
std::string JoinPath(const char* folder, const char* name)
{
    std::string path = folder;
    // An empty folder gets a separator as well, so joining it with "db" gives "\db", a path in the
    // root; FirstRun tests for an empty folder before it joins.
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path + name;
}

}  // namespace

RegistrySettings::RegistrySettings() : key_(nullptr)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS)
        key_ = key;
    // Has to run here and not in the base constructor: virtual calls reach this class's overrides
    // only once the base part is complete.
    FirstRun();
}

// Takes ownership of an open key, or null, and skips FirstRun; this is how OpenSection gets a
// store without defaults.
RegistrySettings::RegistrySettings(void* key) : key_(key) {}

RegistrySettings::~RegistrySettings()
{
    if (key_)
        RegCloseKey(AsKey(key_));
}

int RegistrySettings::FirstRun()
{
    char folder[MAX_PATH];
    CurrentFolder(folder, sizeof folder);

    int result;
    if (key_) {
        char home[MAX_PATH];
        uint32_t size = sizeof home;
        // A stored folder that does not fit the buffer counts as not known, and is then written
        // anew.
        bool haveHome = GetString(SettingName::kHome, home, &size) == kResultOk;
        WIN32_FIND_DATAA found;
        HANDLE search = INVALID_HANDLE_VALUE;
        // The search only tests whether the file exists; the data it finds is not used.
        if (folder[0])
            search = FindFirstFileA(JoinPath(folder, "kova.exe").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            // Both values are rewritten only when the folder changed, so an edited unnamed value
            // survives further starts from the same folder. The comparison is case-sensitive:
            // "C:\Kova" and "c:\kova" count as different.
            if (!haveHome || std::strcmp(home, folder) != 0) {
                SetString(SettingName::kHome, folder);
                SetString(SettingName::kUnnamed, JoinPath(folder, "db").c_str());
            }
        }
        result = kResultOk;
    } else {
        HKEY key = CreateUnderKova("KOVA\\Settings");
        key_ = key;
        // A freshly created key answers kResultFailure although the store is usable from here on;
        // the folder is not recorded in this run.
        result = key ? kResultFailure : kResultNoSettingsKey;
    }

    // Must come after the folder was recorded, because FillDefaults writes "MainScreen" only where
    // no unnamed value exists yet.
    FillDefaults();
    DefaultsFilled();
    return result;
}

int RegistrySettings::FillDefaults()
{
    uint32_t size = 0;
    // With no buffer and size 0 this is a pure existence test: a present value answers
    // kResultNoRoom, and only a missing one is filled in.
    if (GetString(SettingName::kUnnamed, nullptr, &size) == kResultMissingSetting)
        SetString(SettingName::kUnnamed, "MainScreen");
    return SettingsStore::FillDefaults();
}

int RegistrySettings::DefaultsFilled()
{
    return kResultOk;
}

SettingsStore* RegistrySettings::OpenSection(const char* name)
{
    HKEY key = nullptr;
    if (name) {
        std::string path = std::string("SOFTWARE\\KOVA\\") + name;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
            key = CreateUnderKova(name);
    }
    // The caller owns the result, which is null when memory runs out. With a null name or a failed
    // creation the store exists but holds no key.
    return new (std::nothrow) RegistrySettings(key);
}

// On success size counts the terminating zero, so "abc" gives 4. A null buffer with size 0 asks
// for the room needed, which comes back in size with kResultNoRoom.
int RegistrySettings::GetString(const char* name, char* buffer, uint32_t* size)
{
    if (!name || !size || (!buffer && *size != 0))
        return kResultBadArgument;
    if (buffer && *size > 0)
        buffer[0] = '\0';
    if (!key_)
        return kResultNoSettingsKey;

    DWORD type = 0;
    DWORD bytes = *size;
    LONG status = RegQueryValueExA(AsKey(key_), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    if (status == ERROR_FILE_NOT_FOUND)
        return kResultMissingSetting;
    if (status == ERROR_MORE_DATA) {
        *size = bytes;
        if (buffer && *size > 0)
            buffer[0] = '\0';
        return kResultNoRoom;
    }
    if (status != ERROR_SUCCESS)
        return kResultFailure;

    // A value written by another program may lack its terminating zero (or not be
    // a text at all); the caller always gets a terminated text or 7.
    if (!buffer) {
        // The length alone does not tell whether the terminator was stored, so the content is read
        // too: "abc" stored as 3 bytes asks for 4, and stored as 4 bytes also asks for 4.
        std::vector<char> value(bytes + 1);
        DWORD read = bytes;
        if (bytes > 0 &&
            RegQueryValueExA(AsKey(key_), name, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &read) ==
                ERROR_SUCCESS)
            bytes = read;
        *size = bytes > 0 && read == bytes && value[bytes - 1] == '\0' ? bytes : bytes + 1;
        return kResultNoRoom;
    }
    if (bytes == 0 || buffer[bytes - 1] != '\0') {
        // The added terminator needs its own byte: 3 unterminated bytes in a 3-byte buffer are
        // refused with size 4, while a 10-byte buffer gets the zero at index 3.
        if (bytes + 1 > *size) {
            *size = bytes + 1;
            buffer[0] = '\0';
            return kResultNoRoom;
        }
        buffer[bytes] = '\0';
        ++bytes;
    }
    *size = bytes;
    return kResultOk;
}

int RegistrySettings::SetString(const char* name, const char* text)
{
    if (!name || !text)
        return kResultBadArgument;
    if (!key_)
        return kResultNoSettingsKey;
    // The terminator is stored with the text, so GetString finds it in place.
    DWORD bytes = static_cast<DWORD>(std::strlen(text) + 1);
    return RegSetValueExA(AsKey(key_), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) ==
                   ERROR_SUCCESS
               ? kResultOk
               : kResultFailure;
}

int RegistrySettings::ReadDword(const char* name, uint32_t* out)
{
    if (!name || !out)
        return kResultBadArgument;
    if (!key_)
        return kResultNoSettingsKey;
    // A shorter value (a 2-byte binary, a 1-character text) is read from its first
    // bytes, as the registry hands them out.
    DWORD value = 0;
    // Starting from zero leaves the unread high bytes clear: the text "5" is the bytes 35 00 and
    // reads as 53. Data longer than 4 bytes is refused with kResultNoRoom, and out stays
    // untouched.
    DWORD bytes = sizeof value;
    LONG status = RegQueryValueExA(AsKey(key_), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes);
    if (status == ERROR_FILE_NOT_FOUND)
        return kResultMissingSetting;
    if (status == ERROR_MORE_DATA)
        return kResultNoRoom;
    if (status != ERROR_SUCCESS)
        return kResultFailure;
    *out = value;
    return kResultOk;
}

int RegistrySettings::WriteDword(const char* name, uint32_t value)
{
    if (!name)
        return kResultBadArgument;
    if (!key_)
        return kResultNoSettingsKey;
    DWORD data = value;
    return RegSetValueExA(AsKey(key_), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
                   ERROR_SUCCESS
               ? kResultOk
               : kResultFailure;
}

int RegistrySettings::GetBool(const char* name, bool* out)
{
    if (!out)
        return kResultBadArgument;
    int32_t value;
    // The qualified call always uses the DWORD reader of this class, even if a derived class
    // overrides GetInt. Any non-zero number is true.
    int result = RegistrySettings::GetInt(name, &value);
    if (result == kResultOk)
        *out = value != 0;
    return result;
}

int RegistrySettings::SetBool(const char* name, bool value)
{
    return WriteDword(name, value ? 1 : 0);
}

int RegistrySettings::GetInt(const char* name, int32_t* out)
{
    if (!out)
        return kResultBadArgument;
    uint32_t value;
    int result = ReadDword(name, &value);
    if (result == kResultOk)
        *out = static_cast<int32_t>(value);
    return result;
}

int RegistrySettings::SetInt(const char* name, int32_t value)
{
    // The cast round-trips through GetInt: -1 is stored as 0xFFFFFFFF and comes back as -1.
    return WriteDword(name, static_cast<uint32_t>(value));
}

int RegistrySettings::Reserved()
{
    return kResultOk;
}
