// The player with its real units under Wine (waveOut on the null sound device):
// a playlist of generated MP3 and MP2 files played to the end, the controls on
// a playing item, the WAV-file output, and the converter's batches.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "EncodingOutput.h"
#include "CdOutput.h"
#include "WaveOutOutput.h"
#include "MediaUrl.h"
#include "NotifyTarget.h"
#include "PlayListManager.h"
#include "PlayerTestKit.h"
#include "InputUnit.h"
#include "RegistrySettings.h"
#include "ScriptedCdDrive.h"
#include "SettingsStore.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "UnitRegistration.h"
#include "WfileOutput.h"
#include "MpegDecoderUnit.h"
#include "PlayListItem.h"

namespace {

using audreltest::Shell;
using kova::testing::MessageBoxes;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using namespace playertest;

// The name is appended straight to the scratch directory with nothing put between. Shell commands
// here use bare file names while checks read through this function, so the tests rely on both
// meaning the same directory.
std::string Path(const std::string& name)
{
    return ScratchDir() + name;
}

// The length variable goes in holding the buffer's capacity, 1024, so it has to be set before the
// call.
std::string Url(const std::string& name)
{
    char url[1024];
    uint32_t length = sizeof url;
    EXPECT_EQ(UrlFromPath(Path(name).c_str(), url, &length), 0);
    return url;
}

// Assembles a little-endian 32-bit value: bytes 44 AC 00 00 (hex) give 0x44 + 0xAC00 = 44100. Each
// char goes through uint8_t first, since a signed char of 0x80 or more would otherwise extend its
// sign over the higher bytes, and the top byte is widened so that the shift by 24 stays unsigned.
// There is no bounds check: at + 3 must lie inside the string.
uint32_t Le32(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

class PlayerRoad : public PlayerFixture {
protected:
    // Runs once for the whole suite, so these factories are shared by its tests. The name strings
    // are keys, spelling included: the device names passed to NewMainPlayer must match them
    // exactly.
    static void SetUpTestSuite()
    {
        SetUnitFactory("XingInputFormat", [](EngineContext* c) -> void* { return NewXingInputFormat(c); });
        SetUnitFactory("FileInputDevice", [](EngineContext* c) -> void* { return NewFileInputDevice(c); });
        SetUnitFactory("MCIOuputDevice", [](EngineContext* c) -> void* { return NewMCIOuputDevice(c); });
        SetUnitFactory("WfileOutputDevice", [](EngineContext* c) -> void* { return NewWfileOutputDevice(c); });
        RegisterConverterUnits();
    }

    // Short MPEG-1 Layer III, MPEG-1 Layer II and MPEG-2 Layer III items.
    static void MakeItems(double seconds)
    {
        std::string length = std::to_string(seconds);
        // Two sine arguments give the two channels different tones, so swapped or merged channels
        // would change the decoded samples.
        ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 tone.wav synth " + length + " sine 440 sine 660 vol 0.5"));
        // The 22050 Hz rate is what makes the third item MPEG-2 Layer III, since MPEG-1 has no
        // rate below 32000 Hz.
        ASSERT_TRUE(Shell("sox -n -r 22050 -c 1 -b 16 low.wav synth " + length + " sine 330 vol 0.5"));
        // The -t switch keeps lame from writing its info tag, so the file holds no extra header
        // frame.
        ASSERT_TRUE(Shell("lame --quiet -t -b 128 tone.wav one.mp3"));
        ASSERT_TRUE(Shell("twolame --quiet -b 192 tone.wav two.mp2"));
        ASSERT_TRUE(Shell("lame --quiet -t -b 32 low.wav three.mp3"));
    }

    // The main player with every unit, started with a recording unit.
    Player* NewMainPlayer(const char* device)
    {
        // The device is chosen through the settings, so the name is stored before the player is
        // built and started.
        context->settings->SetString(SettingName::kDefaultDevice, device);
        players.emplace_back(new Player(context.get()));
        Player* player = players.back().get();
        EXPECT_TRUE(RegisterUnits(player, context.get(), true));
        RecordUi(player);
        // The target is attached before Start, so messages sent from the very start are recorded
        // too.
        AttachTarget(player);
        EXPECT_TRUE(player->Start());
        return player;
    }

    // The converter: the reduced set, conversion mode 0, no user-interface units.
    Player* NewConverter()
    {
        // No notify target is attached here; a test that counts messages attaches one itself
        // before it posts the play event.
        players.emplace_back(new Player(context.get()));
        Player* player = players.back().get();
        EXPECT_TRUE(RegisterUnits(player, context.get(), false));
        player->SetConversionMode(0);
        EXPECT_TRUE(player->StartEventThread());
        return player;
    }

    // The source is given as a URL but the target as a plain path. The new item is handed over to
    // the play list and is not deleted here.
    static void AddJob(Player* player, const std::string& source, const std::string& target)
    {
        PlayListItem* item = new PlayListItem(Url(source).c_str());
        item->SetOutputName(Path(target).c_str());
        player->GetPlayList()->AddItem(item, false);
    }
};

// Opening a CD track sets the drive playing: a track started paused, or reached
// by Next or Previous while paused, must leave the drive paused as the player says.
TEST_F(PlayerRoad, ACdTrackReachedWhilePausedLeavesTheDrivePaused)
{
    ScriptedCdDrive drive;
    drive.Disc({180, 240, 200});
    context->settings->SetString("CDROM", "D:");
    ASSERT_TRUE(RegisterCDOuputDevice());
    SetUnitFactory("CDInputFormat", [](EngineContext* c) -> void* { return NewCDInputFormat(c); });
    Player* player = NewMainPlayer("MCIOuputDevice");
    Add(player, {"file://D|/Track01.cda", "file://D|/Track02.cda", "file://D|/Track03.cda"});
    // The steps run on one player and each begins where the last one ended, so their order
    // matters: the list goes 1, 2, 1 while paused, plays and pauses on track 1, then moves to 2
    // while paused again.
    const struct {
        int32_t event;
        const char* mode;
        int track;
    } steps[] = {{kEventPlayPaused, "paused", 1}, {kEventNext, "paused", 2}, {kEventPrevious, "paused", 1},
                 {kEventPlay, "playing", 1},      {kEventPause, "paused", 1}, {kEventNext, "paused", 2}};
    for (const auto& step : steps) {
        Post(player, step.event);
        Settle(player);
        EXPECT_EQ(drive.Mode(), step.mode) << "after event " << step.event;
        std::vector<std::string> plays = drive.Commands("play ");
        // Stops the test before back() is called on an empty vector.
        ASSERT_FALSE(plays.empty());
        // Only the latest play command counts. The space before the number and the colon after it
        // make the match exact: " from 1:" is found neither in " from 11:" nor in " from 12:".
        EXPECT_NE(plays.back().find(" from " + std::to_string(step.track) + ":"), std::string::npos) << plays.back();
    }
    Post(player, kEventStop);
    Settle(player);
    // The suite's setup does not run again between tests, so the CD factories are reset here to
    // keep them out of later ones.
    SetUnitFactory("CDOuputDevice", nullptr);
    SetUnitFactory("CDInputFormat", nullptr);
}

TEST_F(PlayerRoad, AThreeItemListPlaysToItsEndThroughWaveOut)
{
    MakeItems(0.4);
    Player* player = NewMainPlayer("MCIOuputDevice");
    Add(player, {Url("one.mp3"), Url("two.mp2"), Url("three.mp3")});
    Post(player, kEventPlay);
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlayListEnd) == 1; }, 30000));
    Settle(player);
    // Comparing the whole vector checks order and also rules out extra messages. The second number
    // of the item messages is the zero-based index, while the texts recorded below count from one.
    std::vector<Message> expected = {{0x4CC, 0}, {0x4CA, 0}, {0x4CC, 1}, {0x4CA, 1},
                                     {0x4CC, 2}, {0x4CA, 2}, {0x4C9, 0}};
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(record.seen, (std::vector<std::string>{"item 1/3", "item 2/3", "item 3/3"}));
    EXPECT_EQ(CountUi(kEventTrackEnd), 3);
    EXPECT_EQ(CountUi(kEventPlaying), 3);
    EXPECT_EQ(CountUi(kEventError), 0);
    EXPECT_EQ(CountUi(kEventErrorText), 0);
    EXPECT_EQ(player->GetState(), kStateStopped);
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(PlayerRoad, PauseNextPreviousAndStopOnAPlayingItem)
{
    MakeItems(3);
    Player* player = NewMainPlayer("MCIOuputDevice");
    Add(player, {Url("one.mp3"), Url("two.mp2"), Url("three.mp3")});
    Post(player, kEventPlay);
    // Waits until the first item has reported its media information, so the steps act on an opened
    // item and not on one still starting.
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventMediaInfo) == 1; }));
    // Each row gives the event, then the state and list index expected after it. Stop keeps the
    // index, so the final play begins again at item 0.
    struct Step {
        int code;
        int32_t state;
        int32_t index;
    } steps[] = {
        {kEventPause, kStatePaused, 0},  {kEventTogglePause, kStatePlaying, 0}, {kEventNext, kStatePlaying, 1},
        {kEventPrevious, kStatePlaying, 0}, {kEventStop, kStateStopped, 0},     {kEventPlay, kStatePlaying, 0},
    };
    for (const Step& step : steps) {
        Post(player, step.code);
        Settle(player);
        EXPECT_EQ(player->GetState(), step.state) << step.code;
        EXPECT_EQ(player->GetPlayList()->GetCurrentIndex(), step.index) << step.code;
    }
    // Every item was stopped by hand: none ended, none failed.
    EXPECT_EQ(CountMessages(kNotifyItemEnded), 0u);
    EXPECT_EQ(CountUi(kEventError), 0);
    // The four starts are the first play, Next, Previous and the play after Stop; pausing and
    // resuming add none.
    EXPECT_EQ(CountMessages(kNotifyItemStarted), 4u);
}

TEST_F(PlayerRoad, AStopIsNeverHeldUpByThePrebufferSetting)
{
    // The output's worker waits PB milliseconds before its first block. A
    // damaged value counts as none, and the longest one allowed ends with a
    // stop: either way the stop is done long before PB would have run out.
    MakeItems(3);
    // The cast gives both list elements the same type, which the braced list needs.
    for (int32_t pb : {2000000000, static_cast<int32_t>(kMaxPrebufferMs)}) {
        // Written before the player is created, and each round builds a new player, so each value
        // is tried from a fresh start.
        context->settings->SetInt(SettingName::kPrebuffer, pb);
        Player* player = NewMainPlayer("MCIOuputDevice");
        Add(player, {Url("one.mp3")});
        Post(player, kEventPlay);
        Settle(player);
        ASSERT_EQ(player->GetState(), kStatePlaying) << pb;
        Post(player, kEventStop);
        // The limit is half the longest prebuffer, so a stop that sat out the full wait would time
        // out here.
        EXPECT_TRUE(WaitFor([&] { return CountUi(kEventStopped) >= 1; }, kMaxPrebufferMs / 2)) << pb;
        ForgetPlayers();
    }
}

TEST_F(PlayerRoad, TheWavFileOutputWritesThePeerDecodersPcm)
{
    MakeItems(0.5);
    // Without --no-gapless the peer could trim encoder delay and padding, and the sample counts
    // would no longer match.
    ASSERT_TRUE(Shell("mpg123 -q --no-gapless -w peer.wav one.mp3"));
    Player* player = NewMainPlayer("WfileOutputDevice");
    Add(player, {Url("one.mp3")});
    Post(player, kEventPlay);
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlayListEnd) == 1; }, 30000));
    Settle(player);
    std::string ours = ReadFile(Path("one.mp3.out.wav"));
    std::string peer = ReadFile(Path("peer.wav"));
    // More than 44 bytes keeps the read at offset 40 in range and the unsigned subtraction of 44
    // from wrapping.
    ASSERT_GT(ours.size(), 44u);
    ASSERT_GT(peer.size(), 44u);
    EXPECT_EQ(Le32(ours, 40), ours.size() - 44);
    // Sample for sample the peer's decode, give or take one step of rounding.
    size_t samples = (ours.size() - 44) / 2;
    // Samples are counted as 16-bit values over both channels: 88200 data bytes give 44100. Equal
    // lengths are asserted because the loop below indexes both buffers with one counter.
    ASSERT_EQ(Le32(peer, 40), 2 * samples);  // the peer writes a plain 44-byte header
    const int16_t* a = reinterpret_cast<const int16_t*>(ours.data() + 44);
    const int16_t* b = reinterpret_cast<const int16_t*>(peer.data() + peer.size() - 2 * samples);
    // The int16_t operands are promoted to int, so even 32767 - (-32768) = 65535 does not
    // overflow.
    int worst = 0;
    for (size_t i = 0; i < samples; ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_LE(worst, 1);
}

TEST_F(PlayerRoad, AConverterBatchSendsStoppedThenDoneOnce)
{
    MakeItems(0.5);
    Player* converter = NewConverter();
    AttachTarget(converter);
    AddJob(converter, "tone.wav", "first.wav");
    AddJob(converter, "one.mp3", "second.wav");
    Post(converter, kEventPlay);
    ASSERT_TRUE(WaitFor([&] { return CountMessages(kNotifyBatchDone) == 1; }, 30000));
    Settle(converter);
    // Unlike the playing list, the batch is expected to send no 0x4CC messages, and the two
    // closing messages must come once each, in this order.
    std::vector<Message> expected = {{0x4CA, 0}, {0x4CA, 1}, {0x4C9, 0}, {0x4C8, 0}};
    EXPECT_EQ(Messages(), expected);
    for (const char* name : {"first.wav", "second.wav"}) {
        std::string wav = ReadFile(Path(name));
        // Half a second of 16-bit stereo at 44100 Hz is 88200 bytes. The bound asks for more than
        // half of that, which catches an empty or badly cut file without fixing the exact length.
        ASSERT_GT(wav.size(), 44u + 44100u) << name;
        EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0) << name;
    }
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(PlayerRoad, ABatchWithAFileThatCannotBeReadSaysSo)
{
    MakeItems(0.5);
    ASSERT_TRUE(kova::testing::WriteFile(Path("garbage.wav"), std::string(3000, 'x')));
    // Two different failures: a file that does not exist, and one that opens but holds 3000
    // letters and no RIFF header.
    struct Case {
        const char* bad;
    } cases[] = {{"missing.mp3"}, {"garbage.wav"}};
    for (const Case& c : cases) {
        kova::testing::ClearMessageBoxes();
        // The recorded messages live in the fixture, so they are emptied for each case; otherwise
        // the first batch's done message would satisfy the second wait at once.
        record.messages.clear();
        Player* converter = NewConverter();
        AttachTarget(converter);
        AddJob(converter, c.bad, std::string(c.bad) + ".out.wav");
        // A good job follows the bad one, so the batch still has work left after the failure.
        AddJob(converter, "tone.wav", "good.wav");
        Post(converter, kEventPlay);
        ASSERT_TRUE(WaitFor([&] { return CountMessages(kNotifyBatchDone) == 1; }, 30000)) << c.bad;
        Settle(converter);
        // The box is waited for separately, as the batch-done message alone does not show that it
        // has already appeared.
        kova::testing::WaitForMessageBoxes(1);
        auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.bad;
        EXPECT_NE(boxes[0].text.find(c.bad), std::string::npos) << boxes[0].text;
        EXPECT_EQ(CountMessages(kNotifyBatchDone), 1u) << c.bad;
        // Destroys this round's converter before the next round clears the records, so nothing it
        // sends late can be counted there.
        players.clear();
    }
}

}  // namespace
