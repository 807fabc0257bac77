// Base: the settings as text and their defaults.
// and the worker priority, over a store that keeps its values in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "EngineResult.h"
#include "SettingsStore.h"

namespace {

// Checks how SettingsStore turns text into booleans, integers, defaults and bounded values. The
// store under test supplies little more than GetString and SetString over a map, so the typed
// calls inherited from the base must pass through those two, and a test can plant a raw text in
// the map or look at the one written there. The table-driven tests feed one text per row and
// compare both the result code and the output value. The last group goes through free functions
// that read a setting and replace unusable numbers.
class MemorySettings : public SettingsStore {
public:
    int DefaultsFilled() override { return kResultOk; }
    SettingsStore* OpenSection(const char*) override { return nullptr; }
    int Reserved() override { return kResultOk; }

    // The size is the capacity on entry and the bytes needed, terminator included, on return.
    // "true" with a size of 32 is copied and sets 5; with a size of 4 it gives kResultNoRoom, an
    // empty buffer and still 5. A null buffer is allowed only with size 0, which makes the call a
    // length query.
    int GetString(const char* name, char* buffer, uint32_t* size) override
    {
        if (!name || !size || (!buffer && *size != 0))
            return kResultBadArgument;
        // Emptied before the lookup, so a missing or oversized value leaves an empty text and not
        // the caller's old one.
        if (buffer && *size > 0)
            buffer[0] = '\0';
        auto found = values.find(name);
        if (found == values.end())
            return kResultMissingSetting;
        uint32_t needed = static_cast<uint32_t>(found->second.size() + 1);
        bool fits = buffer && needed <= *size;
        *size = needed;
        if (!fits)
            return kResultNoRoom;
        std::memcpy(buffer, found->second.c_str(), needed);
        return kResultOk;
    }

    int SetString(const char* name, const char* text) override
    {
        if (!name || !text)
            return kResultBadArgument;
        values[name] = text;
        return kResultOk;
    }

    std::map<std::string, std::string> values;
};

TEST(SettingsText, BooleansAreTrueOrFalseInAnyCase)
{
    MemorySettings store;
    const struct {
        const char* text;
        int result;
        bool value;
    } cases[] = {
        {"true", kResultOk, true},           {"FALSE", kResultOk, false}, {"True", kResultOk, true},
        {"yes", kResultMissingSetting, true}, {"", kResultMissingSetting, true},
        {"a text much longer than the thirty-two bytes read", kResultNoRoom, true},
    };
    for (const auto& row : cases) {
        store.values["B"] = row.text;
        // Starts as true in each row, so only a real write can produce the false of "FALSE", and
        // the failing rows show that a failure does not clear it.
        bool value = true;
        EXPECT_EQ(store.GetBool("B", &value), row.result) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
    bool value = true;
    EXPECT_EQ(store.GetBool("Missing", &value), kResultMissingSetting);
    EXPECT_EQ(store.GetBool(nullptr, &value), kResultBadArgument);
    EXPECT_EQ(store.GetBool("B", nullptr), kResultBadArgument);

    store.SetBool("B", false);
    EXPECT_EQ(store.values["B"], "false");
    store.SetBool("B", true);
    EXPECT_EQ(store.values["B"], "true");
}

TEST(SettingsText, IntegersAreWholeDecimalTexts)
{
    MemorySettings store;
    const struct {
        const char* text;
        int result;
        int32_t value;
    } cases[] = {
        {"42", kResultOk, 42},
        {"-7", kResultOk, -7},
        {"2147483647", kResultOk, 2147483647},
        {"12x", kResultMissingSetting, -1},
        {"", kResultMissingSetting, -1},
        {"abc", kResultMissingSetting, -1},
        {"99999999999", kResultMissingSetting, -1},
    };
    for (const auto& row : cases) {
        store.values["I"] = row.text;
        // No row expects 5, so each expected value must have been written by GetInt. Unlike
        // GetBool above, a failed read is expected to change the output, to -1.
        int32_t value = 5;
        EXPECT_EQ(store.GetInt("I", &value), row.result) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
    store.SetInt("I", -123);
    EXPECT_EQ(store.values["I"], "-123");
}

TEST(SettingsText, DefaultsFillOnlyMissingValues)
{
    MemorySettings store;
    store.values["TP"] = "2";
    store.values["OnTop"] = "not a boolean";
    store.values["PlayerFont"] = "Tahoma";
    store.FillDefaults();
    EXPECT_EQ(store.values["TP"], "2");
    EXPECT_EQ(store.values["PlayerFont"], "Tahoma");
    // A text store reads an unreadable text as missing, so it is repaired.
    EXPECT_EQ(store.values["OnTop"], "false");
    EXPECT_EQ(store.values["IS"], "64");
    EXPECT_EQ(store.values["OnTaskbar"], "true");
    EXPECT_EQ(store.values["EData"], "0 2222222222");
    // Uses count because operator[] would insert the missing name and spoil the size check that
    // follows.
    EXPECT_EQ(store.values.count("Home"), 0u);
    // The three values set beforehand are themselves names from the defaults; a name outside that
    // list would make the map one entry too large.
    EXPECT_EQ(store.values.size(), static_cast<size_t>(kEngineDefaultCount));
}

TEST(SettingsText, OperationsNotOfferedAnswerFourteen)
{
    MemorySettings store;
    char buffer[8] = "abc";
    uint32_t size = sizeof buffer;
    EXPECT_EQ(store.QueryNotOffered(buffer, &size), kResultNotOffered);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(store.NotOffered(1), kResultOk);
}

struct BoundedCase {
    const char* text;  // null: the setting is missing
    int32_t expected;
};

// Each row gets a store of its own, so a null text really means a missing setting and not one left
// by the row before. The reader is a plain function pointer, so a lambda passed here must not
// capture anything.
void ExpectBounded(const char* name, const BoundedCase* cases, size_t count, int32_t (*read)(SettingsStore*))
{
    for (size_t i = 0; i < count; ++i) {
        MemorySettings store;
        if (cases[i].text)
            store.values[name] = cases[i].text;
        EXPECT_EQ(read(&store), cases[i].expected) << name << "=" << (cases[i].text ? cases[i].text : "(missing)");
    }
}

// The registry is not trusted: a buffer size of 0 would divide by zero in the
// reader, a priority index outside the table would read past it.
TEST(SettingsBounds, InputBufferBelowTheReadersMinimumFallsBack)
{
    const BoundedCase cases[] = {
        {nullptr, 64}, {"0", 64}, {"-5", 64}, {"7", 64}, {"8", 8}, {"256", 256}, {"65536", 65536},
        {"65537", 64}, {"2147483647", 64}, {"junk", 64},
    };
    // The lambda fixes the minimum at 8: "7" falls back to 64, while "8" is kept.
    ExpectBounded("IS", cases, sizeof cases / sizeof cases[0], [](SettingsStore* s) { return InputBufferKb(s, 8); });
    MemorySettings none;
    EXPECT_EQ(InputBufferKb(nullptr, 8), 64);
    EXPECT_EQ(InputBufferKb(&none, 0), 64);
}

TEST(SettingsBounds, OutputBufferIsAtLeast64KB)
{
    // The two ends differ here: "10" is raised to 64, but the far too large "1073741824" falls
    // back to the default 512.
    const BoundedCase cases[] = {
        {nullptr, 512}, {"0", 64}, {"-1", 64}, {"10", 64}, {"64", 64}, {"1024", 1024}, {"1073741824", 512},
    };
    ExpectBounded("OS", cases, sizeof cases / sizeof cases[0], OutputBufferKb);
}

TEST(SettingsBounds, PriorityOutsideTheTableFallsBackToFive)
{
    // Indexes 0 to 6 are kept; 7 and -1 are the nearest values outside and give 5, as a missing
    // setting does.
    const BoundedCase cases[] = {
        {nullptr, 5}, {"0", 0}, {"3", 3}, {"6", 6}, {"7", 5}, {"-1", 5}, {"-15", 5}, {"15", 5}, {"x", 5},
    };
    ExpectBounded("TP", cases, sizeof cases / sizeof cases[0], WorkerPriorityIndex);
}

}  // namespace
