// Base: the engine context, its settings and its log switch.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <memory>
#include <string>

#include "EngineContext.h"
#include "EngineResult.h"
#include "LogFile.h"
#include "RegistrySettings.h"
#include "TestEnv.h"

namespace {

// Checks what a new engine context contains and when its log writes. Each test starts without the
// settings key and the log file, because both outlive a context and would carry results from one
// test to the next. The tests create a real context, change its settings directly in the registry
// where needed, and judge the log by the file on disk. They delete the current user's settings
// under that key, and they cannot run in parallel with one another.
class EngineContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes the key with all its subkeys, so the next context has to write its defaults
        // again.
        SHDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\KOVA");
        DeleteFileA(kLogFileName);
    }
};

TEST_F(EngineContextTest, CreatesSettingsAndADisabledLog)
{
    std::unique_ptr<EngineContext> context(CreateEngineContext());
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->settings);
    ASSERT_TRUE(context->log);
    EXPECT_EQ(context->firstWord, 1);
    EXPECT_EQ(context->properties, nullptr);
    EXPECT_EQ(context->playlist, nullptr);
    EXPECT_EQ(context->currentPlayer, nullptr);
    EXPECT_FALSE(context->log->IsEnabled());
    context->log->Error("context created\n");
    // A disabled log must not even create the file; an empty one would fail here.
    EXPECT_EQ(GetFileAttributesA(kLogFileName), INVALID_FILE_ATTRIBUTES);
    int32_t tp = 0;
    EXPECT_EQ(context->settings->GetInt("TP", &tp), kResultOk);  // defaults are in
}

// Only the value 712, read as an integer, turns the log on; Main never logs.
TEST_F(EngineContextTest, TheLogRunsOnlyWhenWarningHolds712)
{
    // Each row is a stored type and value with the expected switch state. The neighbours 711 and
    // 713 rule out a range or a non-zero test, and the text row rules out conversion from REG_SZ.
    const struct {
        const char* label;
        DWORD type;
        DWORD number;
        const char* text;
        bool on;
    } cases[] = {
        {"712", REG_DWORD, 712, nullptr, true},  {"default 0", REG_DWORD, 0, nullptr, false},
        {"711", REG_DWORD, 711, nullptr, false}, {"713", REG_DWORD, 713, nullptr, false},
        {"text 712", REG_SZ, 0, "712", false},   {"missing", REG_NONE, 0, nullptr, false},
    };
    for (const auto& row : cases) {
        SHDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\KOVA");
        DeleteFileA(kLogFileName);
        // Creating the context fills in the defaults, so the row's value has to be written
        // afterwards or the key would not exist yet. The context dies at the end of each pass,
        // before the next one deletes the file.
        std::unique_ptr<EngineContext> context(CreateEngineContext());
        ASSERT_TRUE(context);
        HKEY key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\KOVA\\KOVA\\Settings", 0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        if (row.type == REG_DWORD)
            RegSetValueExA(key, "Warning", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&row.number), 4);
        else if (row.type == REG_SZ)
            RegSetValueExA(key, "Warning", 0, REG_SZ, reinterpret_cast<const BYTE*>(row.text), 4);
        else
            RegDeleteValueA(key, "Warning");
        RegCloseKey(key);

        EXPECT_EQ(ApplyLogSwitch(context.get()), row.on) << row.label;
        LogFile* log = context->log;
        log->Log(kLogMain, "main\n");
        log->Log(kLogDecode, "decode\n");
        log->Log(kLogInput, "input\n");
        log->Log(kLogOutput, "output\n");
        log->Log(kLogPerf, "perf %d\n", 1);
        log->Error("Cannot setup the audio decode process: %d\n", 12);
        // The context is still alive here, so the lines must have reached the file without waiting
        // for the log to be destroyed.
        std::string text = kova::testing::ReadFile(kLogFileName);
        if (row.on)
            EXPECT_EQ(text,
                      "Decode: decode\r\nInput: input\r\nOutput: output\r\nPerf: perf 1\r\n"
                      "Error: Cannot setup the audio decode process: 12\r\n")
                << row.label;
        else
            EXPECT_EQ(GetFileAttributesA(kLogFileName), INVALID_FILE_ATTRIBUTES) << row.label;
    }
}

}  // namespace
