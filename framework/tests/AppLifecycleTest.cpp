// The framework's WinMain end to end: a program whose main window closes
// ends its message loop and returns ExitInstance's code.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include <shlwapi.h>

#include <string>

namespace {

std::string FixturePath()
{
    char path[MAX_PATH];
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    return dir.substr(0, dir.find_last_of('\\') + 1) + "kovafx_app_fixture.exe";
}

DWORD ReadDword(const char* name)
{
    HKEY key;
    DWORD value = 0, size = sizeof value;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KovaFxTests\\KovaFxFixture\\Run", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    ::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    return value;
}

TEST(AppLifecycle, MainWindowClosingEndsTheProgramWithExitInstancesCode)
{
    // The child writes to the prefix's real HKEY_CURRENT_USER, not to this
    // process's scratch key: look there, after clearing what an earlier run left.
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KovaFxTests\\KovaFxFixture");

    std::string command = "\"" + FixturePath() + "\" song.mp3";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 3u);

    EXPECT_EQ(ReadDword("Timer"), 1u);
    EXPECT_EQ(ReadDword("Destroyed"), 1u);
    EXPECT_EQ(ReadDword("Idle"), 1u);
    HKEY key;
    char file[64] = {};
    DWORD size = sizeof file;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KovaFxTests\\KovaFxFixture\\Run", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        ::RegQueryValueExA(key, "File", nullptr, nullptr, reinterpret_cast<BYTE*>(file), &size);
        ::RegCloseKey(key);
    }
    EXPECT_STREQ(file, "song.mp3");
    ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KovaFxTests\\KovaFxFixture");
}

}  // namespace
