// Base: the settings in the registry, their defaults and their types.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngineResult.h"
#include "RegistrySettings.h"

namespace {

// Path below HKEY_CURRENT_USER of the key that RegistrySettings itself opens.
const char kKey[] = "SOFTWARE\\KOVA\\KOVA\\Settings";

// A value exactly as the registry holds it. The flag tells a missing value from one that is there
// but empty.
struct RawValue {
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> data;
    // Keeps all the stored bytes, including the terminating zero if there is one, so expected
    // texts go through Terminated.
    std::string Text() const { return std::string(data.begin(), data.end()); }
    DWORD Dword() const
    {
        DWORD value = 0;
        // At most four bytes are taken; a shorter value fills the low bytes and the rest stay
        // zero.
        std::memcpy(&value, data.data(), data.size() < 4 ? data.size() : 4);
        return value;
    }
};

// Reads past RegistrySettings, so a test sees the stored type and bytes and not what the accessors
// make of them. An empty name reads the key's unnamed value, and a missing key gives the same
// answer as a missing value.
RawValue ReadRaw(const char* name, const char* key = kKey)
{
    RawValue raw;
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return raw;
    DWORD size = 0;
    // The first query has no buffer and only learns the size; the second fetches the bytes into a
    // vector of that size.
    if (RegQueryValueExA(handle, name, nullptr, &raw.type, nullptr, &size) == ERROR_SUCCESS) {
        raw.data.resize(size);
        raw.present = RegQueryValueExA(handle, name, nullptr, &raw.type, raw.data.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(handle);
    return raw;
}

// Creates the key if needed, so a test can plant values before RegistrySettings is constructed for
// the first time. The size is stored as given: for a text, the caller decides whether its
// terminating zero is counted.
void WriteRaw(const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(handle);
}

std::string Cwd()
{
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof folder, folder);
    return folder;
}

std::string Terminated(const std::string& text)
{
    // The zero is added as a counted character; appending it as a plain literal would add nothing,
    // since that stops at the first zero.
    return text + std::string(1, '\0');
}

// Every test starts from an empty registry and a folder without kova.exe.
class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes the key with everything below it, so the settings and the "Tip" section both
        // start out missing. This is the current user's real registry, and whatever was stored
        // there is gone after the run.
        SHDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\KOVA");
        // Whether this file is in the current folder decides if the constructor records "Home", so
        // a leftover would change the other tests.
        DeleteFileA("kova.exe");
    }
    void TearDown() override { DeleteFileA("kova.exe"); }
};

TEST_F(RegistrySettingsTest, FirstConstructionWritesEveryDefaultWithItsType)
{
    // Constructing the object is the whole action: it creates the key and fills in the defaults.
    RegistrySettings settings;
    ASSERT_TRUE(settings.HasKey());

    // Each row uses the text or the number, as its type says, and leaves the other empty or 0. The
    // row with the empty name is the key's unnamed value, and "DefaultDir" depends on the folder
    // the test runs in.
    const struct {
        const char* name;
        DWORD type;
        std::string text;
        DWORD number;
    } cases[] = {
        {"", REG_SZ, "MainScreen", 0},
        {"DefaultDevice", REG_SZ, "MCIOuputDevice", 0},
        {"DefaultDir", REG_SZ, Cwd(), 0},
        {"OnTop", REG_DWORD, "", 0},
        {"OnTaskbar", REG_DWORD, "", 1},
        {"IS", REG_DWORD, "", 64},
        {"OS", REG_DWORD, "", 512},
        {"SBI", REG_DWORD, "", 3},
        {"TP", REG_DWORD, "", 5},
        {"Warning", REG_DWORD, "", 0},
        {"PB", REG_DWORD, "", 0},
        {"Datdir", REG_SZ, "", 0},
        {"PlayerLocation", REG_SZ, "-1,-1", 0},
        {"PlayerFont", REG_SZ, "Arial", 0},
        {"RepeatMode", REG_DWORD, "", 0},
        {"ShuffleMode", REG_DWORD, "", 0},
        {"TimeFormat", REG_DWORD, "", 0},
        {"PlayerVol", REG_DWORD, "", 85},
        {"CDROM", REG_SZ, "D:", 0},
        {"PlayMode", REG_DWORD, "", 1},
        {"Tasks", REG_DWORD, "", 0},
        {"WI1", REG_DWORD, "", 1},
        {"IW2", REG_DWORD, "", 1},
        {"EData", REG_SZ, "0 2222222222", 0},
    };
    for (const auto& row : cases) {
        RawValue raw = ReadRaw(row.name);
        ASSERT_TRUE(raw.present) << row.name;
        EXPECT_EQ(raw.type, row.type) << row.name;
        if (row.type == REG_SZ) {
            // The comparison covers the zero at the end, so a text stored without it would fail.
            EXPECT_EQ(raw.Text(), Terminated(row.text)) << row.name;
        } else {
            EXPECT_EQ(raw.data.size(), 4u) << row.name;
            EXPECT_EQ(raw.Dword(), row.number) << row.name;
        }
    }
    EXPECT_FALSE(ReadRaw("Home").present);  // never filled: the application writes it

    // The accessors read the same values back.
    int32_t tp = 0;
    bool onTaskbar = false;
    EXPECT_EQ(settings.GetInt("TP", &tp), kResultOk);
    EXPECT_EQ(tp, 5);
    EXPECT_EQ(settings.GetBool("OnTaskbar", &onTaskbar), kResultOk);
    EXPECT_TRUE(onTaskbar);
}

TEST_F(RegistrySettingsTest, ExistingValuesOfAnotherTypeAreLeftAndReadAsTheyAre)
{
    // The size 5 counts the zero after the four letters. A number has room for four bytes, so
    // neither this value nor the next can be read as one.
    WriteRaw("OnTop", REG_SZ, "true", 5);
    WriteRaw("IS", REG_SZ, "64KB", 5);
    WriteRaw("TP", REG_SZ, "7", 2);  // two bytes: read as the number 0x37
    const DWORD aaaa = 0x41414141;
    WriteRaw("PlayerFont", REG_DWORD, &aaaa, 4);
    WriteRaw("CDROM", REG_SZ, "E:", 2);  // written by another program without its zero
    // Constructed only after the values were planted, so its defaults meet names that are already
    // taken.
    RegistrySettings settings;

    EXPECT_EQ(ReadRaw("OnTop").type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(ReadRaw("IS").Text(), Terminated("64KB"));
    EXPECT_EQ(ReadRaw("PlayerFont").type, static_cast<DWORD>(REG_DWORD));

    bool flag = false;
    int32_t number = -2;
    // Five bytes do not fit into the four of a DWORD, so the answer is kResultNoRoom and the flag
    // and number keep what they held.
    EXPECT_EQ(settings.GetBool("OnTop", &flag), kResultNoRoom);
    EXPECT_FALSE(flag);
    EXPECT_EQ(settings.GetInt("IS", &number), kResultNoRoom);
    EXPECT_EQ(number, -2);
    EXPECT_EQ(InputBufferKb(&settings, 8), 64);
    EXPECT_EQ(settings.GetInt("TP", &number), kResultOk);
    // The stored bytes are 0x37, the character '7', and its zero; with the low byte first they
    // make 0x0037.
    EXPECT_EQ(number, 0x37);
    // 0x37 is 55, which is outside the range of priorities, so the fallback 5 comes back.
    EXPECT_EQ(WorkerPriorityIndex(&settings), 5);

    // Texts always come back terminated, whatever was stored.
    char text[16];
    std::memset(text, 'x', sizeof text);
    uint32_t size = sizeof text;
    // The DWORD is four bytes of 0x41, the letter 'A', with no zero among them. The accessor adds
    // one, so the size reported is 5.
    EXPECT_EQ(settings.GetString("PlayerFont", text, &size), kResultOk);
    EXPECT_STREQ(text, "AAAA");
    EXPECT_EQ(size, 5u);
    // Enough for the stored bytes but not for the added zero. The call reports the 5 it needs and
    // leaves an empty text, not a cut one.
    size = 4;
    EXPECT_EQ(settings.GetString("PlayerFont", text, &size), kResultNoRoom);
    EXPECT_EQ(size, 5u);
    EXPECT_STREQ(text, "");
    size = sizeof text;
    // Only two bytes were stored, and the rest of the buffer still holds other characters, so the
    // comparison passes only if a zero was added.
    EXPECT_EQ(settings.GetString("CDROM", text, &size), kResultOk);
    EXPECT_STREQ(text, "E:");
    // A null buffer with size 0 asks for the size alone: two characters and the zero that is
    // added.
    size = 0;
    EXPECT_EQ(settings.GetString("CDROM", nullptr, &size), kResultNoRoom);
    EXPECT_EQ(size, 3u);
}

// Every setting stored with the other type before the first run: nothing is
// repaired, and its reader reports what it finds.
TEST_F(RegistrySettingsTest, EverySettingOfTheWrongTypeIsKeptAndReported)
{
    // Stored low byte first as 0x31, 0x32, 0x33 and 0, so this DWORD already ends in a zero and
    // needs none added.
    const DWORD number = 0x00333231;  // reads as the text "123"
    // Walks the library's own table of defaults, so a setting added there is covered without a
    // change here.
    for (int i = 0; i < kEngineDefaultCount; ++i) {
        const SettingDefault& row = kEngineDefaults[i];
        // Text settings get a four-byte number; the others get the ten characters of "wrong type"
        // and a zero, 11 bytes, which is too long for a number.
        if (row.type == SettingType::Text)
            WriteRaw(row.name, REG_DWORD, &number, 4);
        else
            WriteRaw(row.name, REG_SZ, "wrong type", 11);
    }
    RegistrySettings settings;
    for (int i = 0; i < kEngineDefaultCount; ++i) {
        const SettingDefault& row = kEngineDefaults[i];
        RawValue raw = ReadRaw(row.name);
        if (row.type == SettingType::Text) {
            EXPECT_EQ(raw.type, static_cast<DWORD>(REG_DWORD)) << row.name;
            char text[32];
            uint32_t size = sizeof text;
            // A number under a text setting is not an error: the accessor returns its bytes as
            // text and does not look at the type.
            EXPECT_EQ(settings.GetString(row.name, text, &size), kResultOk) << row.name;
            EXPECT_STREQ(text, "123") << row.name;
        } else {
            EXPECT_EQ(raw.Text(), Terminated("wrong type")) << row.name;
            bool flag = false;
            int32_t value = 0;
            // Both readers meet the same 11 bytes and must fail the same way, whether they look
            // for a flag or a number.
            int result = row.type == SettingType::Bool ? settings.GetBool(row.name, &flag)
                                                        : settings.GetInt(row.name, &value);
            EXPECT_EQ(result, kResultNoRoom) << row.name;
        }
    }
}

TEST_F(RegistrySettingsTest, UntrustedSizesAndPrioritiesFallBack)
{
    RegistrySettings settings;
    const struct {
        const char* name;
        int32_t stored;
        // A plain function pointer, so the readers with one parameter go in directly, and
        // InputBufferKb, which takes a second one, is wrapped in a lambda that captures nothing.
        int32_t (*read)(SettingsStore*);
        int32_t expected;
    } cases[] = {
        {"IS", 0, [](SettingsStore* s) { return InputBufferKb(s, 8); }, 64},
        {"IS", 4, [](SettingsStore* s) { return InputBufferKb(s, 8); }, 64},
        {"IS", -64, [](SettingsStore* s) { return InputBufferKb(s, 8); }, 64},
        {"IS", 128, [](SettingsStore* s) { return InputBufferKb(s, 8); }, 128},
        {"OS", 0, OutputBufferKb, 64},
        {"OS", 2048, OutputBufferKb, 2048},
        {"TP", 7, WorkerPriorityIndex, 5},
        {"TP", -1, WorkerPriorityIndex, 5},
        {"TP", 1000, WorkerPriorityIndex, 5},
        {"TP", 1, WorkerPriorityIndex, 1},
    };
    for (const auto& row : cases) {
        // The store accepts any number; the limits are applied when the value is read. So 0, 4 and
        // -64 are stored as they are, and InputBufferKb still answers 64, while 128 passes
        // unchanged. For priorities, 7, -1 and 1000 turn into 5, and 1 is kept.
        ASSERT_EQ(settings.SetInt(row.name, row.stored), kResultOk);
        EXPECT_EQ(row.read(&settings), row.expected) << row.name << "=" << row.stored;
    }
}

TEST_F(RegistrySettingsTest, ResultCodesOfTheAccessors)
{
    RegistrySettings settings;
    // No name still gives an object, but one without a key behind it. The caller owns what
    // OpenSection returns.
    std::unique_ptr<SettingsStore> keyless(settings.OpenSection(nullptr));
    ASSERT_TRUE(keyless);
    char text[8] = "abc";
    uint32_t size = sizeof text;
    int32_t number = 99;
    bool flag = true;

    // 2: bad arguments.
    EXPECT_EQ(settings.GetString(nullptr, text, &size), kResultBadArgument);
    EXPECT_EQ(settings.GetString("PlayerFont", text, nullptr), kResultBadArgument);
    // A null buffer is an error only when the size claims there is room; with size 0, further
    // down, it is a question about the size.
    size = 4;
    EXPECT_EQ(settings.GetString("PlayerFont", nullptr, &size), kResultBadArgument);
    EXPECT_EQ(settings.SetString(nullptr, "x"), kResultBadArgument);
    EXPECT_EQ(settings.SetString("X", nullptr), kResultBadArgument);
    EXPECT_EQ(settings.GetInt(nullptr, &number), kResultBadArgument);
    EXPECT_EQ(settings.GetInt("TP", nullptr), kResultBadArgument);
    EXPECT_EQ(settings.GetBool("OnTop", nullptr), kResultBadArgument);
    EXPECT_EQ(settings.SetInt(nullptr, 1), kResultBadArgument);

    // 6: no key.
    size = sizeof text;
    EXPECT_EQ(keyless->GetString("PlayerFont", text, &size), kResultNoSettingsKey);
    EXPECT_EQ(keyless->SetString("PlayerFont", "x"), kResultNoSettingsKey);
    EXPECT_EQ(keyless->GetInt("TP", &number), kResultNoSettingsKey);
    EXPECT_EQ(keyless->SetInt("TP", 1), kResultNoSettingsKey);
    EXPECT_EQ(keyless->GetBool("OnTop", &flag), kResultNoSettingsKey);
    EXPECT_EQ(keyless->SetBool("OnTop", true), kResultNoSettingsKey);
    EXPECT_EQ(keyless->FillDefaults(), kResultOk);  // writes nothing, fails nothing

    // 7: buffer too small, or no buffer at all.
    std::strcpy(text, "abc");
    // "Arial" needs 6 bytes with its zero. The buffer held "abc" and must be empty after the
    // failed call, so a caller that ignores the result does not use old text.
    size = 3;
    EXPECT_EQ(settings.GetString("PlayerFont", text, &size), kResultNoRoom);
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(text, "");
    size = 0;
    EXPECT_EQ(settings.GetString("PlayerFont", nullptr, &size), kResultNoRoom);
    EXPECT_EQ(size, 6u);
    // Exactly the size reported before, so the boundary itself is accepted.
    size = 6;
    EXPECT_EQ(settings.GetString("PlayerFont", text, &size), kResultOk);
    EXPECT_STREQ(text, "Arial");

    // 14: not offered.
    size = sizeof text;
    // The buffer still holds "Arial" from the call above, so the empty text proves that this
    // answer clears it.
    EXPECT_EQ(settings.QueryNotOffered(text, &size), kResultNotOffered);
    EXPECT_STREQ(text, "");

    // 31: missing; outputs untouched.
    number = 99;
    // Set to values a failed call would hardly produce, so that any write to them shows.
    flag = true;
    size = sizeof text;
    EXPECT_EQ(settings.GetInt("NoSuchValue", &number), kResultMissingSetting);
    EXPECT_EQ(number, 99);
    EXPECT_EQ(settings.GetBool("NoSuchValue", &flag), kResultMissingSetting);
    EXPECT_TRUE(flag);
    EXPECT_EQ(settings.GetString("NoSuchValue", text, &size), kResultMissingSetting);
    char home[MAX_PATH];
    size = sizeof home;
    // "Home" is not among the defaults and there is no kova.exe here, so nothing has written it
    // and the answer is false.
    EXPECT_FALSE(settings.GetHome(home, &size));
}

TEST_F(RegistrySettingsTest, BooleansAndIntegersAreStoredAsDwords)
{
    RegistrySettings settings;
    ASSERT_EQ(settings.SetBool("ShuffleMode", true), kResultOk);
    ASSERT_EQ(settings.SetInt("Warning", 712), kResultOk);
    // A negative number goes into the unsigned DWORD as 0xFFFFFFFF and has to come back as -1.
    ASSERT_EQ(settings.SetInt("RepeatMode", -1), kResultOk);
    EXPECT_EQ(ReadRaw("ShuffleMode").type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(ReadRaw("ShuffleMode").Dword(), 1u);
    EXPECT_EQ(ReadRaw("Warning").Dword(), 712u);
    int32_t number = 0;
    EXPECT_EQ(settings.GetInt("RepeatMode", &number), kResultOk);
    EXPECT_EQ(number, -1);
    // Any number other than 0 reads as true, not just the 1 that SetBool writes.
    const DWORD seven = 7;
    WriteRaw("OnTop", REG_DWORD, &seven, 4);
    bool flag = false;
    EXPECT_EQ(settings.GetBool("OnTop", &flag), kResultOk);
    EXPECT_TRUE(flag);
}

TEST_F(RegistrySettingsTest, FirstRunFromTheProgramFolderRecordsHome)
{
    // An empty file is enough, since only its presence in the folder counts. It is opened without
    // sharing, so the handle is closed before the settings are constructed.
    HANDLE program = CreateFileA("kova.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(program, INVALID_HANDLE_VALUE);
    CloseHandle(program);
    // A "Home" that names another folder, stored with its zero: 12 characters and 1. The
    // constructor has to replace it.
    WriteRaw("Home", REG_SZ, "C:\\elsewhere", 13);
    {
        RegistrySettings settings;
        EXPECT_EQ(ReadRaw("Home").Text(), Terminated(Cwd()));
        EXPECT_EQ(ReadRaw("").Text(), Terminated(Cwd() + "\\db"));  // "MainScreen" is not written
        char home[MAX_PATH];
        uint32_t size = sizeof home;
        // The accessor has to agree with the raw value checked above.
        EXPECT_TRUE(settings.GetHome(home, &size));
        EXPECT_EQ(std::string(home), Cwd());
    }
    // Home already right: the unnamed value is left as it is.
    WriteRaw("", REG_SZ, "custom", 7);
    { RegistrySettings again; }
    // The second construction finds "Home" equal to the current folder and so does not write the
    // "\db" path again; the defaults do not replace "custom" either.
    EXPECT_EQ(ReadRaw("").Text(), Terminated("custom"));
}

TEST_F(RegistrySettingsTest, WithoutTheProgramInTheFolderHomeIsLeftAlone)
{
    // The same wrong "Home" as in the test before, but without kova.exe in the folder, so this
    // time it has to stay.
    WriteRaw("Home", REG_SZ, "C:\\elsewhere", 13);
    RegistrySettings settings;
    EXPECT_EQ(ReadRaw("Home").Text(), Terminated("C:\\elsewhere"));
    // With no program found, the unnamed value gets its ordinary default instead of a path ending
    // in "\db".
    EXPECT_EQ(ReadRaw("").Text(), Terminated("MainScreen"));
    // Finding no program is not a failure: FirstRun can be called again and still answers
    // kResultOk.
    EXPECT_EQ(settings.FirstRun(), kResultOk);
}

TEST_F(RegistrySettingsTest, SectionsAreSiblingKeysWithoutDefaults)
{
    RegistrySettings settings;
    // The section opens beside "Settings", not below it, as the path in the raw read below shows.
    std::unique_ptr<SettingsStore> tip(settings.OpenSection("Tip"));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->SetInt("StartUpShow", 1), kResultOk);
    EXPECT_EQ(ReadRaw("StartUpShow", "SOFTWARE\\KOVA\\Tip").Dword(), 1u);
    // "TP" is one of the defaults, so its absence shows that opening a section fills in nothing.
    EXPECT_FALSE(ReadRaw("TP", "SOFTWARE\\KOVA\\Tip").present);
    int32_t value = 0;
    // A second object for the same section, opened while the first still exists, reads what the
    // first one wrote.
    std::unique_ptr<SettingsStore> reopened(settings.OpenSection("Tip"));
    EXPECT_EQ(reopened->GetInt("StartUpShow", &value), kResultOk);
    EXPECT_EQ(value, 1);
}

}  // namespace
