// A DVD VOB played by the main player: the item goes to the conversion
// library's decoder unit, which reads it through the plug-in, and the WAV-file
// output writes what it hears. The file must hold exactly the plug-in's PCM.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"
#include "Pump.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TestEnv.h"
#include "VobTestMedia.h"

namespace {

using namespace kova::vob::testing;

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The finished WAV file's PCM; empty while the output has not closed it.
std::vector<uint8_t> FinishedPcm(const std::string& wav)
{
    std::vector<uint8_t> file = ReadBytes(wav);
    if (file.size() <= 44 || Le32(file, 4) != file.size() - 8 || Le32(file, 40) != file.size() - 44)
        return {};
    return std::vector<uint8_t>(file.begin() + 44, file.end());
}

TEST(VobThroughPlayer, TheMainPlayerPlaysAVobIntoAWavFile)
{
    KOVA_REQUIRE_VOB_FIXTURES();
    // The plug-in is looked for under Home: the folder this test was built into.
    char folder[MAX_PATH];
    GetModuleFileNameA(nullptr, folder, sizeof folder);
    *std::strrchr(folder, '\\') = '\0';

    const std::string vob = kova::testing::ScratchDir() + "film.vob";
    ASSERT_TRUE(WriteBytes(vob, ReadBytes(Fixture("two_tracks.vob"))));
    {
        PlayerEngine engine;
        RegistrySettings* settings = engine.GetContext()->settings;
        settings->SetString("Home", folder);
        settings->SetString(SettingName::kDefaultDevice, "WfileOutputDevice");
        ASSERT_TRUE(engine.CreatePlayer());
        Player* player = engine.MainPlayer();
        ASSERT_TRUE(engine.AddPlayListItem(player, vob.c_str(), "", -1, -1, nullptr));
        ASSERT_TRUE(engine.StartPlayer());
        ASSERT_EQ(engine.PostEvent(player, kEventPlay), 0);
        std::vector<uint8_t> pcm;
        PumpUntil(
            [&] {
                pcm = FinishedPcm(vob + ".out.wav");
                return !pcm.empty() && engine.GetPlayState(player) == 3;
            },
            60000);
        EXPECT_EQ(engine.GetPlayState(player), 3);
        std::vector<int16_t> expected = DecodeFile(Fixture("two_tracks.vob"));
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(pcm.size(), expected.size() * 2);
        EXPECT_EQ(std::memcmp(pcm.data(), expected.data(), pcm.size()), 0);
    }
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

}  // namespace
