// The equalizer's stored text: the decimal form round trips every position,
// and the older one-character-per-position form still reads, blanks and
// control characters included.
#include "equalizer/EqualizerData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

EqualizerState State(bool on, std::initializer_list<int> bands, int preamp)
{
    EqualizerState s;
    s.enabled = on;
    int i = 0;
    for (int b : bands)
        s.bands[i++] = b;
    s.preampDb = preamp;
    return s;
}

void ExpectSame(const EqualizerState& want, const EqualizerState& got)
{
    EXPECT_EQ(want.enabled, got.enabled);
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(want.bands[b], got.bands[b]) << "band " << b;
    EXPECT_EQ(want.preampDb, got.preampDb);
}

TEST(EqualizerData, DecimalFormRoundTrips)
{
    const EqualizerState cases[] = {
        State(false, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}, 0),
        // Positions the old form lost: 0 ended the text, 32 and 9 to 13 read as blanks.
        State(true, {32, 0, 9, 10, 13, 100, 1, 50, 0, 32}, -3),
        State(true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -10),
        State(false, {100, 99, 98, 97, 96, 95, 94, 93, 92, 91}, 10),
    };
    for (const EqualizerState& s : cases) {
        std::string text = FormatEqualizerData(s);
        EqualizerState back;
        ASSERT_TRUE(ParseEqualizerData(text, back)) << text;
        ExpectSame(s, back);
    }
    EXPECT_EQ(FormatEqualizerData(State(true, {32, 0, 9, 10, 13, 100, 1, 50, 0, 32}, -3)),
              "1 32 0 9 10 13 100 1 50 0 32 -3");
}

TEST(EqualizerData, OldFormReadsByPlace)
{
    struct Case {
        const char* name;
        std::string text;
        EqualizerState want;
    };
    std::string blanks = std::string("1 ") + char(32) + char(9) + char(13) + "2222222" + char(static_cast<char>(-3));
    const Case cases[] = {
        {"the engine's default", "0 2222222222", State(false, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}, 0)},
        {"a blank, a tab and a return are positions", blanks,
         State(true, {32, 9, 13, 50, 50, 50, 50, 50, 50, 50}, -3)},
        {"a preamp of -3 dB", std::string("1 dddddddddd") + char(static_cast<char>(253)),
         State(true, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, -3)},
        // A band at 0 ended the text: the rest keep what they had.
        {"cut short", std::string("1 22\0" "22", 6), State(true, {50, 50, 7, 7, 7, 7, 7, 7, 7, 7}, 0)},
    };
    for (const Case& c : cases) {
        EqualizerState got;
        for (int& b : got.bands)
            b = 7;
        ASSERT_TRUE(ParseEqualizerData(c.text, got)) << c.name;
        SCOPED_TRACE(c.name);
        ExpectSame(c.want, got);
    }
}

TEST(EqualizerData, TextWithoutAFlagIsRefused)
{
    for (const char* text : {"", "x 2222222222", " 1 50"}) {
        EqualizerState got = State(true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4);
        EXPECT_FALSE(ParseEqualizerData(text, got)) << text;
        ExpectSame(State(true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4), got);
    }
    // Twelve numbers out of range are no decimal form: read as the old one.
    EqualizerState got;
    EXPECT_TRUE(ParseEqualizerData("1 500 50 50 50 50 50 50 50 50 50 0", got));
    EXPECT_EQ(got.bands[0], '5');
}

}  // namespace
