// The equalizer against a bare player inbox: what it sends, the gains of each
// band's sub-bands, and its state kept in "EData" across instances.
#include "equalizer/Equalizer.h"

#include "EngineContext.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A copy of one event's fields that stays valid after the event is deleted.
struct Sent {
    bool gainsPresent;
    bool enabled;
    float preamp;
    std::vector<float> gains;
};

class EqualizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = std::make_unique<EngineContext>(new RegistrySettings(), nullptr);
        // Must be set before a test builds an Equalizer, whose constructor reads the player once.
        context->currentPlayer = &inbox;
    }
    // Everything sent so far; the events are freed here.
    std::vector<Sent> Drain()
    {
        std::vector<Sent> out;
        PlayerEvent* event = nullptr;
        while (inbox.TakeEvent(&event, 1)) {
            EXPECT_EQ(event->code, kEventEqualizerChange);
            auto* change = static_cast<EqualizerChangeEvent*>(event);
            // The gains are copied out here because they live inside the event, which is deleted
            // next.
            out.push_back({change->gainsPresent != 0, change->enabled != 0, change->preamp,
                           std::vector<float>(change->gains, change->gains + 32)});
            delete event;
        }
        return out;
    }

    // Declared before the context, so it is destroyed after the context that holds its address.
    Player inbox;
    std::unique_ptr<EngineContext> context;
};

float Gain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

TEST_F(EqualizerTest, DefaultSettingStartsOffAndFlat)
{
    context->settings->FillDefaults();
    Equalizer eq(context.get());
    eq.Load();
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(sent.size(), 12u);  // ten bands, the preamp, off
    // SetBand and SetPreamp both send the gains along; the twelfth event comes from Enable, which
    // marks them absent.
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(sent[i].gainsPresent);
    EXPECT_FALSE(sent[11].gainsPresent);
    EXPECT_FALSE(sent[11].enabled);
    EXPECT_FALSE(eq.IsEnabled());
    // Event 10 follows all ten bands, so its gains are the complete set: position 50 is 0 dB, a
    // factor of 1.
    EXPECT_EQ(sent[10].preamp, 0.0f);
    for (float g : sent[10].gains)
        EXPECT_FLOAT_EQ(g, 1.0f);
}

TEST_F(EqualizerTest, PositionsGiveWholeDecibelGainsOnTheirSubBands)
{
    struct Case {
        int band, position;
        double db;
        // Positions 74 and 79 show the rounding toward zero: 48 / 10 is 4 dB and 58 / 10 is 5 dB.
        int first, last;
    } cases[] = {
        {0, 75, 5, 0, 0}, {3, 74, 4, 3, 3}, {6, 79, 5, 6, 7}, {7, 25, -5, 8, 11}, {8, 100, 10, 12, 19},
        {9, 0, -10, 20, 31}, {5, 50, 0, 5, 5},
    };
    for (const Case& c : cases) {
        // A new instance for each case puts every gain back to 1, so sub-bands outside the band
        // under test must still read 1.
        Equalizer eq(context.get());
        eq.SetBand(c.band, c.position);
        std::vector<Sent> sent = Drain();
        ASSERT_EQ(sent.size(), 1u);
        for (int i = 0; i < 32; ++i) {
            float want = i >= c.first && i <= c.last ? Gain(c.db) : 1.0f;
            EXPECT_NEAR(sent[0].gains[i], want, 1e-5) << "band " << c.band << " position " << c.position << " sub-band " << i;
        }
    }
    Equalizer eq(context.get());
    // The result alone proves little, since posting may return 0 too; the empty inbox shows that
    // nothing was sent.
    EXPECT_EQ(eq.SetBand(10, 60), 0);
    EXPECT_EQ(eq.SetBand(-1, 60), 0);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(EqualizerTest, EachEventCarriesItsOwnGains)
{
    Equalizer eq(context.get());
    eq.SetBand(0, 100);
    eq.SetBand(0, 0);  // the window thread moves on before the player copies
    // Drained only after both calls: if the events shared one array, the first would show -10 dB
    // as well.
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NEAR(sent[0].gains[0], Gain(10), 1e-5);
    EXPECT_NEAR(sent[1].gains[0], Gain(-10), 1e-5);
}

TEST_F(EqualizerTest, StateSurvivesInTheSetting)
{
    {
        Equalizer eq(context.get());
        eq.Load();
        // Positions the older stored form could not keep.
        eq.SetBand(0, 32);
        eq.SetBand(1, 0);
        eq.SetBand(2, 10);
        // (35 - 50) / 5 is -3.
        eq.SetPreamp(35);  // -3 dB
        eq.Enable(true);
        eq.Save();
    }
    char text[256] = "";
    uint32_t size = sizeof text;
    ASSERT_EQ(context->settings->GetString("EData", text, &size), 0);
    // Bands 3 to 9 were not set here, and a new EqualizerState holds 0, so their 50 came through
    // Load.
    EXPECT_STREQ(text, "1 32 0 10 50 50 50 50 50 50 50 -3");
    // Throws away the first instance's events, so that the count of twelve below covers the second
    // Load alone.
    Drain();
    Equalizer eq(context.get());
    eq.Load();
    EXPECT_TRUE(eq.IsEnabled());
    EXPECT_EQ(eq.Band(0), 32);
    EXPECT_EQ(eq.Band(1), 0);
    EXPECT_EQ(eq.Band(2), 10);
    EXPECT_EQ(eq.Band(3), 50);
    EXPECT_EQ(eq.PreampDb(), -3.0f);
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent[10].preamp, -3.0f);
    EXPECT_TRUE(sent[11].enabled);
}

TEST_F(EqualizerTest, OldStoredFormLoadsAndNothingChangedIsNotWritten)
{
    // Read by place: two "d" are 100, "2" is 50, the blank is 32, six more "2" complete the ten
    // bands, and byte 253 is a preamp of -3. Splitting at blanks gives three tokens, not twelve,
    // so the decimal form refuses it.
    std::string old = std::string("1 dd2") + char(32) + "222222" + char(static_cast<char>(253));
    context->settings->SetString("EData", old.c_str());
    Equalizer eq(context.get());
    eq.Load();
    EXPECT_TRUE(eq.IsEnabled());
    EXPECT_EQ(eq.Band(0), 100);
    EXPECT_EQ(eq.Band(3), 32);
    EXPECT_EQ(eq.PreampDb(), -3.0f);
    // A write would replace the text with the decimal form, so finding the old bytes below proves
    // that Save did nothing.
    eq.Save();  // loaded, not changed: the old text stays
    char text[256] = "";
    uint32_t size = sizeof text;
    ASSERT_EQ(context->settings->GetString("EData", text, &size), 0);
    EXPECT_EQ(std::string(text), old);
}

}  // namespace
