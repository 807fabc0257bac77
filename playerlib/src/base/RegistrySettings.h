// The engine's settings in HKEY_CURRENT_USER\SOFTWARE\KOVA\KOVA\Settings, the key
// the application keeps as its profile section "Settings". Texts are REG_SZ;
// booleans (0 or 1) and integers are REG_DWORD.
#pragma once

#include "SettingsStore.h"

class RegistrySettings : public SettingsStore {
public:
    // Opens the key (no key is held when it can neither be opened nor created),
    // then runs the first-run step, which fills in every missing default.
    RegistrySettings();
    ~RegistrySettings() override;
    RegistrySettings(const RegistrySettings&) = delete;
    RegistrySettings& operator=(const RegistrySettings&) = delete;

    int FillDefaults() override;
    int DefaultsFilled() override;
    // A store on HKEY_CURRENT_USER\SOFTWARE\KOVA\<name>, without defaults.
    SettingsStore* OpenSection(const char* name) override;

    int GetString(const char* name, char* buffer, uint32_t* size) override;
    int SetString(const char* name, const char* text) override;
    int GetBool(const char* name, bool* out) override;
    int SetBool(const char* name, bool value) override;
    int GetInt(const char* name, int32_t* out) override;
    int SetInt(const char* name, int32_t value) override;
    int Reserved() override;

    // Records "Home" (and the unnamed value "<folder>\db") when the program runs
    // from a folder holding kova.exe that differs from the stored one; creates the
    // key when none is held. 0, or 1/6 when the key had to be created/could not be.
    int FirstRun();

    bool HasKey() const { return key_ != nullptr; }

private:
    explicit RegistrySettings(void* key);
    int ReadDword(const char* name, uint32_t* out);
    int WriteDword(const char* name, uint32_t value);

    void* key_;
};
