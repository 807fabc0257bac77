// The player window against a fake engine, without showing it: the theme it
// loads, each engine event's effect on the default theme's controls, the
// time display, the volume arithmetic, the control messages and drops.
#include "PlayerFixture.h"

#include "theme/tests/ThemeFixture.h"

#include "controls/Control.h"
#include "window/Win32Window.h"

#include "PlayListItem.h"
#include "RegistrySettings.h"
#include "TestEnv.h"
#include "WaveDisplay.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

// Gives each test a way to build a screen on the shared fixture state, drive it by sending engine
// events or control messages, and read the effect back from controls, playlist and posted events.
// Settings that choose the theme, window or time format must be set before Make(), because the
// screen is built there. Reading the posted events also empties them, so each check sees only what
// was posted since the previous read.
class MainScreenTest : public PlayerWindowTest {
protected:
    // Builds the screen from the current context, then throws away the events posted while it
    // started, so a later Codes() or Take() reports only what the test itself caused.
    void Make()
    {
        screen = std::make_unique<TestScreen>(context.get());
        Take();
    }
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i)
            playlist->AddUrl(("file://C:\\m\\" + std::to_string(i) + ".mp3").c_str());
    }
    // Passes the message code straight to the handler without taking the window's lock. In the
    // tests below 0 is a press, 4 a value still being dragged and 5 a value that has been set.
    void Control(const char* name, int code) { screen->HandleControlMessage(name, code); }
};

// No setting is written first, so this covers a first start: the screen picks the default theme
// and writes its name back to Datdir, without a message box.
TEST_F(MainScreenTest, AnEmptyDatdirLoadsTheDefaultThemeAndNamesIt)
{
    Make();
    EXPECT_TRUE(screen->IsLoaded());
    EXPECT_EQ(GetString("Datdir"), "Kova.dat");
    EXPECT_EQ(screen->WindowName(), "MainWindow");
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

// The fallback also replaces the setting: Datdir names the default theme afterwards, so the
// missing name is not tried again at the next start.
TEST_F(MainScreenTest, AMissingThemeFallsBackOnceWithOneMessage)
{
    SetString("Datdir", "Gone.dat");
    Make();
    EXPECT_TRUE(screen->IsLoaded());
    EXPECT_EQ(GetString("Datdir"), "Kova.dat");
    EXPECT_EQ(kova::testing::MessageBoxes().size(), 1u);
    EXPECT_TRUE(Codes().empty()) << "the player keeps running";
}

TEST_F(MainScreenTest, ABrokenThemeFallsBackToTheDefaultAndABrokenDefaultQuits)
{
    // The folder exists and its stfile.txt can be read, but it opens a second Window inside the
    // first. That separates a theme that fails to parse from the missing one in the previous test.
    std::string broken = home + "\\broken";
    CreateDirectoryA(broken.c_str(), nullptr);
    kova::testing::WriteFile(broken + "\\stfile.txt", "<Window Name=\"MainWindow\"><Window Name=\"x\">");
    SetString("Datdir", broken);
    Make();
    EXPECT_TRUE(screen->IsLoaded());
    EXPECT_EQ(GetString("Datdir"), "Kova.dat");
    ASSERT_EQ(kova::testing::MessageBoxes().size(), 1u);
    // The format's line and text, then in words which element is wrong and
    // how: the line stands once, and it is the line of the failing tag (no
    // line break follows it).
    EXPECT_EQ(kova::testing::MessageBoxes()[0].text,
              "Error!1.Get player config file error!\n"
              "Window: Windows cannot stand inside each other; end the open Window first.");
    // The first screen is torn down before the default theme is overwritten and a second screen is
    // built on the same context.
    screen.reset();

    kova::testing::WriteFile(home + "\\layout\\Kova.dat", "not a theme");
    SetString("Datdir", "");
    // Built directly and not through Make(), because Make() discards the events posted during
    // construction and the quit event counted below would be lost with them.
    screen = std::make_unique<TestScreen>(context.get());
    EXPECT_FALSE(screen->IsLoaded());
    std::vector<int> codes = Codes();
    // Counts the quit event instead of comparing the whole list, so other events posted at startup
    // do not matter, but a second quit request would fail the test.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), int(kEventQuitPlayer)), 1);
}

TEST_F(MainScreenTest, ThePlayerWindowsNameHasASettingOfItsOwn)
{
    SetString("PlayerWindow", "Compact");
    Make();
    EXPECT_EQ(screen->WindowName(), "Compact");
    // The two controls tell the windows apart: PlayPause is in the compact window, while Preamp
    // belongs to the main window and must be gone.
    EXPECT_TRUE(screen->HostWindow()->HasControl("PlayPause"));
    EXPECT_FALSE(screen->HostWindow()->HasControl("Preamp"));
}

// Each play state lights exactly one of the three indicators. Pause and Stop are enabled only
// while playing, and Volume stays usable when paused but not when stopped.
TEST_F(MainScreenTest, PlayStateEventsSetButtonsAndIndicators)
{
    Make();
    struct Row {
        int code;
        bool play, pause, stop, volume, playLamp, pauseLamp, stopLamp;
    } rows[] = {
        {kEventPlaying, false, true, true, true, true, false, false},
        {kEventPaused, true, false, false, true, false, true, false},
        {kEventStopped, true, false, false, false, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        Send(r.code);
        EXPECT_EQ(Enabled("Play"), r.play);
        EXPECT_EQ(Enabled("Pause"), r.pause);
        EXPECT_EQ(Enabled("Stop"), r.stop);
        EXPECT_EQ(Enabled("Volume"), r.volume);
        EXPECT_EQ(Enabled("PlayIndicator"), r.playLamp);
        EXPECT_EQ(Enabled("PauseIndicator"), r.pauseLamp);
        EXPECT_EQ(Enabled("StopIndicator"), r.stopLamp);
    }
    // The last row sent was the stop event, so this reads the title of a stopped player, which is
    // the player's own name and not that of an item.
    EXPECT_EQ(Text("Title"), "KOVA");
}

// The compact window's multi-state buttons follow the play state.
TEST_F(MainScreenTest, PlayStateSetsTheCompactWindowsButtons)
{
    SetString("PlayerWindow", "Compact");
    Make();
    // PlayPause is 1 only while playing, PlayStop is 1 only when stopped would be wrong to assume:
    // it is 1 while playing and while paused, and MPause is 1 only while paused.
    struct Row {
        int code;
        int playPause, playStop, mpause;
    } rows[] = {{kEventPlaying, 1, 1, 0}, {kEventPaused, 0, 1, 1}, {kEventStopped, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        Send(r.code);
        EXPECT_EQ(Int("PlayPause"), r.playPause);
        EXPECT_EQ(Int("PlayStop"), r.playStop);
        EXPECT_EQ(Int("MPause"), r.mpause);
    }
}

TEST_F(MainScreenTest, StreamAndTrackInformation)
{
    Make();
    // Builds a stream event from the fields that differ between the rows; the frame length is the
    // same for all of them and does not show in the texts checked here.
    auto stream = [](int bitRate, int sampleRate, int channels) {
        auto* e = new StreamInfoEvent();
        e->bitRate = bitRate;
        e->sampleRate = sampleRate;
        e->channels = channels;
        e->secondsPerFrame = 0.026f;
        return e;
    };
    // Rates are shown in thousands with the rest cut off: 44100 gives 44, 22050 gives 22 and
    // 1411200 gives 1411. A bit rate of 0 reads as VBR in the combined text but still as 0 in
    // BitRate. A track event names the channels instead of the bit rate, so 48000 Hz with one
    // channel gives "48kHz Mono".
    struct Row {
        PlayerEvent* event;
        const char* text;
        const char* bitRate;
        const char* sampleRate;
        bool stereo;
    } rows[] = {
        {stream(128000, 44100, 2), "128kbps 44kHz ", "128", "44", true},
        {stream(0, 22050, 1), "VBR 22kHz ", "0", "22", false},
        {stream(1411200, 44100, 2), "CD Audio", "1411", "44", true},
        {new TrackInfoEvent(48000, 192000, 1, 0.02f), "48kHz Mono", "192", "48", false},
        {new TrackInfoEvent(44100, 44100, 2, 0.02f), "44kHz Stereo", "44", "44", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Send(r.event);
        EXPECT_EQ(Text("StreamInfo"), r.text);
        EXPECT_EQ(Text("BitRate"), r.bitRate);
        EXPECT_EQ(Text("SampleRate"), r.sampleRate);
        EXPECT_EQ(Enabled("StereoIndicator"), r.stereo);
        // The two lamps are opposites, so a mono row after a stereo row also proves that the
        // stereo lamp was switched off again.
        EXPECT_EQ(Enabled("MonoIndicator"), !r.stereo);
    }
}

TEST_F(MainScreenTest, MediaInfoNamesTheItemAndAsksForTheVolume)
{
    Make();
    // With no title known, the part after the last slash of the address is shown. The known length
    // is what enables Seek.
    Send(new MediaInfoEvent(200.5f, "file://C:/music/song.mp3"));
    EXPECT_EQ(Text("Title"), "song.mp3");
    EXPECT_TRUE(Enabled("Seek"));
    // Compares the whole list: media information posts one volume query and nothing else.
    EXPECT_EQ(Codes(), std::vector<int>{kEventVolumeQuery});
    // A length of -1 stands for an unknown length, as with a radio stream, and Seek is disabled
    // because a percentage of it has no meaning.
    Send(new MediaInfoEvent(-1.0f, "http://radio/stream"));
    EXPECT_EQ(Text("Title"), "song.mp3") << "a shown title stays";
    EXPECT_FALSE(Enabled("Seek"));
    Send(kEventStopped);
    screen.reset();
    // A new screen has no title from an earlier item, so the next address can name it. This one
    // uses backslashes, which must be cut in the same way as forward slashes.
    Make();
    Send(new MediaInfoEvent(10.0f, "file://C:\\music\\other.mp3"));
    EXPECT_EQ(Text("Title"), "other.mp3");
}

TEST_F(MainScreenTest, TimeEventsMoveTheSeekAndSkipTheFirstAfterASeek)
{
    Make();
    Send(new MediaInfoEvent(200.0f, "file://C:/a.mp3"));
    // Turning a slider position into a frame number needs the frame length, which arrives in the
    // stream event and not with the media information.
    auto* info = new StreamInfoEvent();
    info->secondsPerFrame = 0.5f;
    Send(info);
    // 50 of 200 seconds is 25 percent. The next event, at one minute forty, is 100 seconds and
    // therefore 50 percent.
    Send(new MediaTimeEvent(0, 0, 50, 0));
    EXPECT_EQ(Int("Seek"), 25);
    Send(new MediaTimeEvent(0, 1, 40, 0));
    EXPECT_EQ(Int("Seek"), 50);
    // A drag shows the time under the thumb; time events leave it alone.
    SetInt("Seek", 75);
    Control("Seek", 4);
    Send(new MediaTimeEvent(0, 1, 41, 0));
    EXPECT_EQ(Int("Seek"), 75);
    // Empties the queue so that the release of the slider is the only source of the event counted
    // below.
    Take();
    Control("Seek", 5);
    auto events = Take();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0]->code, kEventChangePosition);
    // 200 s x 75 % / 0.5 s per frame = frame 300, plus one.
    EXPECT_EQ(static_cast<ChangePositionEvent*>(events[0].get())->position, 301);
    Send(new MediaTimeEvent(0, 1, 42, 0));  // may still be the old position
    EXPECT_EQ(Int("Seek"), 75);
    // 151 of 200 seconds is 75.5 percent, for which the slider is expected to show 75.
    Send(new MediaTimeEvent(0, 2, 31, 0));
    EXPECT_EQ(Int("Seek"), 75);
    // 160 of 200 seconds is 80 percent, which shows that time events move the slider again after
    // the skipped one.
    Send(new MediaTimeEvent(0, 2, 40, 0));
    EXPECT_EQ(Int("Seek"), 80);
}

// Only media information is sent, so the length is known but the seconds per frame are not. No
// target frame can be worked out, and releasing the slider must post nothing.
TEST_F(MainScreenTest, ASeekBeforeTheFrameLengthIsKnownGoesNowhere)
{
    Make();
    Send(new MediaInfoEvent(200.0f, "file://C:/a.mp3"));
    // Removes the volume query that the media information posted; otherwise the final check would
    // find it.
    Take();
    SetInt("Seek", 40);
    Control("Seek", 4);
    Control("Seek", 5);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(MainScreenTest, TimeDisplay)
{
    SetString("TimeFormat", "");
    Make();
    // Elapsed time is shown as it is, with hours only from 3600 seconds on, and -1 shows as 0:00.
    // Remaining time is length minus one minus elapsed: 200 - 1 - 0 is 199 seconds, or -3:19. At
    // 199 seconds nothing is left and the minus sign goes away.
    struct Row {
        bool remaining;
        float total;
        int seconds;
        const char* target;
        const char* text;
    } rows[] = {
        {false, 200, -1, "Time", "0:00"},
        {false, 200, 59, "Time", "0:59"},
        {false, 4000, 3599, "Time", "59:59"},
        {false, 4000, 3600, "Time", "1:00:00"},
        {false, 8000, 7384, "Time", "2:03:04"},
        {true, 200, 0, "TimeRemaining", "-3:19"},
        {true, 200, 198, "TimeRemaining", "-0:01"},
        {true, 200, 199, "TimeRemaining", "0:00"},
        {true, 5000, 0, "TimeRemaining", "-1:23:19"},
        {true, -1, 30, "Time", "0:30"},  // no length: elapsed time
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Send(new MediaInfoEvent(r.total, "file://C:/a.mp3"));
        // The mode carries over from row to row, so it is switched only where a row needs the
        // other one. A length of 100 seconds is in place for the press, and the row's own length
        // is sent again afterwards.
        if (screen->ShowsRemainingTime() != r.remaining) {
            Send(new MediaInfoEvent(100.0f, "file://C:/a.mp3"));
            Control("Time", 0);
            Send(new MediaInfoEvent(r.total, "file://C:/a.mp3"));
        }
        SetInt("Seek", 0);
        screen->DisplayTime(r.seconds);
        EXPECT_EQ(Text(r.target), r.text);
    }
}

// Stopped in remaining-time mode: the remaining time of the song that played
// is not left on the window; the clock shows the start.
TEST_F(MainScreenTest, StopLeavesNoTimeOfTheSongBehind)
{
    SetString("TimeFormat", "");
    Make();
    Send(new MediaInfoEvent(200.0f, "file://C:/a.mp3"));
    Send(kEventPlaying);
    Control("Time", 0);
    ASSERT_TRUE(screen->ShowsRemainingTime());
    screen->DisplayTime(42);
    // 200 - 1 - 42 leaves 157 seconds, which is 2:37. The text must be there before the stop, or
    // its disappearance would prove nothing.
    ASSERT_EQ(Text("TimeRemaining"), "-2:37");
    // Pausing first lights the pause lamp, so the stop below has a lamp to put out.
    Send(kEventPaused);
    EXPECT_TRUE(Enabled("PauseIndicator"));
    Send(kEventStopped);
    EXPECT_EQ(Text("TimeRemaining"), "");
    EXPECT_EQ(Text("Time"), "0:00");
    EXPECT_FALSE(Enabled("PauseIndicator"));
    EXPECT_TRUE(Enabled("StopIndicator"));
}

TEST_F(MainScreenTest, VolumeReportsAndSettings)
{
    Make();
    // Volume is the louder channel and 50 is the middle of the balance. For 80 and 40 the right
    // side has half the level, giving 50 x 40 / 80 = 25; the mirrored pair gives 75. With both
    // channels at 0 there is no ratio, and the balance reads 50.
    struct Report {
        int left, right, volume, balance;
    } reports[] = {{80, 40, 80, 25}, {0, 0, 0, 50}, {40, 80, 80, 75}, {60, 60, 60, 50}, {0, 60, 60, 100}};
    for (const Report& r : reports) {
        Send(new VolumeEvent(kEventVolumeInfo, r.left, r.right));
        EXPECT_EQ(Int("Volume"), r.volume) << r.left << "/" << r.right;
        EXPECT_EQ(Int("Balance"), r.balance) << r.left << "/" << r.right;
        EXPECT_EQ(Text("VolumeText"), std::to_string(r.volume) + "%");
    }
    // The reverse calculation: the louder side gets the full volume and the other is scaled, so
    // volume 80 at balance 25 gives 80 and 80 x 25 / 50 = 40. The order of the rows matters: Info
    // describes the balance when it changed since the last call, and the volume otherwise, which
    // is why the repeated 60 and 100 yields a volume text.
    struct Set {
        int volume, balance, left, right;
        const char* info;
    } sets[] = {
        {80, 25, 80, 40, "Balance: 50% Left"},
        {60, 100, 0, 60, "Balance: 100% Right"},
        {60, 100, 0, 60, "Volume: 60%"},
        {70, 50, 70, 70, "Balance: Equal balance"},
    };
    for (const Set& s : sets) {
        SCOPED_TRACE(s.info);
        screen->SetVolume(s.volume, s.balance);
        auto events = Take();
        ASSERT_EQ(events.size(), 1u);
        auto* v = static_cast<VolumeEvent*>(events[0].get());
        EXPECT_EQ(v->code, kEventSetVolume);
        EXPECT_EQ(v->left, s.left);
        EXPECT_EQ(v->right, s.right);
        EXPECT_EQ(Text("Info"), s.info);
    }
}

TEST_F(MainScreenTest, MuteTwiceRestoresTheVolume)
{
    Make();
    // The report gives the screen the level of 70 that the second press has to bring back.
    Send(new VolumeEvent(kEventVolumeInfo, 70, 70));
    Control("Mute", 0);
    auto events = Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(static_cast<VolumeEvent*>(events[0].get())->left, 0);
    EXPECT_EQ(Int("Mute"), 1);
    Control("Mute", 0);
    events = Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(static_cast<VolumeEvent*>(events[0].get())->left, 70);
    EXPECT_EQ(Int("Mute"), 0);
}

TEST_F(MainScreenTest, ButtonsPostWhatThePlaylistAllows)
{
    Make();
    // Play and PlayPause need at least one item, and Next needs a second one to go to. Pause, Stop
    // and the window commands are posted whatever the playlist holds.
    struct Row {
        const char* name;
        int items;
        std::vector<int> posted;
    } rows[] = {
        {"Play", 0, {}},
        {"Play", 1, {kEventPlay}},
        {"Next", 1, {}},
        {"Next", 2, {kEventNext}},
        {"Prev", 2, {kEventPrevious}},
        {"Pause", 0, {kEventPause}},
        {"Stop", 0, {kEventStop}},
        {"PlayPause", 0, {}},
        {"PlayPause", 1, {kEventPlay}},
        {"Explorer", 0, {kEventShowExplorer}},
        {"Hide", 0, {kEventHidePlayer}},
        {"Files", 0, {kEventOpenFiles}},
        {"Options", 0, {kEventShowOptions}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " with " + std::to_string(r.items));
        playlist->RemoveAll();
        AddItems(r.items);
        // Changing the playlist may post events of its own, so they are dropped before the control
        // is pressed.
        Take();
        Control(r.name, 0);
        EXPECT_EQ(Codes(), r.posted);
    }
}

TEST_F(MainScreenTest, SystemMenuCommands)
{
    Make();
    // Indexed by command id minus 6900, so the order must match the menu's ids: 6900 gives the
    // explorer event and 6906 the quit event.
    const int posted[] = {kEventShowExplorer, kEventPlay, kEventStop, kEventPause,
                          kEventNext,         kEventPrevious, kEventQuitPlayer};
    for (int id = 6900; id <= 6906; ++id) {
        EXPECT_TRUE(screen->OnSystemCommand(id));
        EXPECT_EQ(Codes(), std::vector<int>{posted[id - 6900]}) << id;
    }
    // The ids just outside the range are reported as not handled and post nothing.
    EXPECT_FALSE(screen->OnSystemCommand(6899));
    EXPECT_FALSE(screen->OnSystemCommand(6907));
    EXPECT_TRUE(Codes().empty());
}

TEST_F(MainScreenTest, RepeatShuffleAndTheEqualizerControls)
{
    Make();
    Control("Repeat", 0);
    EXPECT_EQ(Int("Repeat"), 1);
    EXPECT_EQ(playlist->GetRepeatMode(), 1);
    // Repeat has three modes, so after the first press two more lead through 2 back to 0.
    Control("Repeat", 0);
    Control("Repeat", 0);
    EXPECT_EQ(playlist->GetRepeatMode(), 0);
    Control("Shuffle", 0);
    EXPECT_TRUE(playlist->GetShuffle());
    EXPECT_EQ(Int("Shuffle"), 1);
    // The other direction: a change reported by event must reach the button without a press.
    Send(new RepeatChangedEvent(2, playlist.get()));
    EXPECT_EQ(Int("Repeat"), 2);
    Send(new ShuffleChangedEvent(false, playlist.get()));
    EXPECT_EQ(Int("Shuffle"), 0);

    // The text scale has its zero at the middle of the slider: 75 shows 10 db and 100 shows 20 db.
    // The preamp's own gain at 100 is 10, so text and gain are checked separately.
    SetInt("Eq7", 75);
    Control("Eq7", 4);
    EXPECT_EQ(Text("Info"), "10 db");
    EXPECT_EQ(screen->GetEqualizer()->Band(7), 75);
    SetInt("Preamp", 100);
    Control("Preamp", 4);
    EXPECT_EQ(Text("Info"), "20 db");
    EXPECT_EQ(screen->GetEqualizer()->PreampDb(), 10.0f);
    EXPECT_EQ(Int("EqEnable"), 1);
    // The button's value runs opposite to the equalizer's state: it reads 0 once the equalizer is
    // enabled.
    Control("EqEnable", 0);
    EXPECT_TRUE(screen->GetEqualizer()->IsEnabled());
    EXPECT_EQ(Int("EqEnable"), 0);
}

// Every control message the window answers, sent as the window sends it
// (under its lock), each read back where the user sees its effect: the
// events the player gets, the controls, the playlist, the equalizer, the
// visualiser and the window shown. A message that reached another control's
// action shows here as the wrong event or the wrong display.
TEST_F(MainScreenTest, EachControlMessageDoesItsOwnAction)
{
    using M = ControlMessageCode;
    // Names the place where a row's effect is read. The switch in the loop turns each of them into
    // text, so all rows can be compared with one string.
    enum Reads { kText, kValue, kEnabled, kBand3, kPreampDb, kCurrentRow, kWindow, kRemaining, kWaveMode };
    // Marks a row that leaves the control's value alone. It lies far outside the slider values
    // used here, so it cannot be mistaken for one; 0 could not serve, since some rows set it.
    const int32_t kAsItIs = -1000;
    // The rows run in order on one screen and build on each other. Mute and Time are pressed twice
    // to go there and back, and ToCompact must come before the rows for the compact buttons, which
    // stay in that window until Back.
    struct Row {
        const char* name;
        M message;
        int items;      // in the playlist when it is sent
        int32_t value;  // the control's value then
        std::vector<int> posted;
        Reads reads;
        const char* of;
        std::string shows;
    } rows[] = {
        {"WindowStatus", M::WindowPointerLeft, 0, kAsItIs, {}, kEnabled, "WindowStatus", "0"},
        {"WindowStatus", M::WindowPointerEntered, 0, kAsItIs, {}, kEnabled, "WindowStatus", "1"},
        {"WindowStatus", M::PointerEntered, 0, kAsItIs, {}, kText, "Info", "-"},
        {"Explorer", M::PointerEntered, 0, kAsItIs, {}, kText, "Info", "Explorer"},
        {"TimeRemaining", M::PointerEntered, 0, kAsItIs, {}, kText, "Info", "Elapsed or remaining time"},
        {"Explorer", M::PointerLeft, 0, kAsItIs, {}, kText, "Info", ""},
        {"Explorer", M::Activated, 0, kAsItIs, {kEventShowExplorer}, kText, "Info", "-"},
        {"Hide", M::Activated, 0, kAsItIs, {kEventHidePlayer}, kText, "Info", "-"},
        {"Open", M::Activated, 0, kAsItIs, {kEventOpenFiles}, kText, "Info", "-"},
        {"Volume", M::ValueChanging, 0, 30, {kEventSetVolume}, kText, "Info", "Volume: 30%"},
        {"Volume", M::ValueSet, 0, 40, {kEventSetVolume}, kText, "VolumeText", "40%"},
        {"Balance", M::ValueChanging, 0, 25, {kEventSetVolume}, kText, "Info", "Balance: 50% Left"},
        {"Balance", M::ValueSet, 0, 50, {kEventSetVolume}, kText, "Info", "Balance: Equal balance"},
        {"Mute", M::Activated, 0, kAsItIs, {kEventSetVolume}, kValue, "Mute", "1"},
        {"Mute", M::Activated, 0, kAsItIs, {kEventSetVolume}, kValue, "Mute", "0"},
        {"Cvolumes", M::Activated, 0, kAsItIs, {}, kWaveMode, "", "2"},
        {"Cvolumes", M::DoubleClicked, 0, kAsItIs, {}, kWaveMode, "", "0"},
        {"ListItem2", M::DoubleClicked, 3, kAsItIs, {}, kCurrentRow, "", "2"},
        {"EqEnable", M::ValueChanging, 0, kAsItIs, {}, kText, "Info", "-"},
        {"Eq3", M::ValueChanging, 0, 75, {}, kText, "Info", "10 db"},
        {"Eq3", M::ValueSet, 0, 25, {}, kBand3, "", "25"},
        {"Seek", M::ValueChanging, 0, 50, {}, kText, "Time", "1:40"},
        {"Seek", M::ValueSet, 0, 50, {kEventChangePosition}, kText, "Info", ""},
        {"Preamp", M::ValueChanging, 0, 100, {}, kText, "Info", "20 db"},
        {"Preamp", M::ValueSet, 0, 0, {}, kPreampDb, "", "-10"},
        {"Play", M::Activated, 0, kAsItIs, {}, kText, "Info", "-"},
        {"Play", M::Activated, 1, kAsItIs, {kEventPlay}, kText, "Info", "-"},
        {"Pause", M::Activated, 0, kAsItIs, {kEventPause}, kText, "Info", "-"},
        {"Stop", M::Activated, 0, kAsItIs, {kEventStop}, kText, "Info", "-"},
        {"Next", M::Activated, 1, kAsItIs, {}, kText, "Info", "-"},
        {"Next", M::Activated, 2, kAsItIs, {kEventNext}, kText, "Info", "-"},
        {"Prev", M::Activated, 1, kAsItIs, {}, kText, "Info", "-"},
        {"Prev", M::Activated, 2, kAsItIs, {kEventPrevious}, kText, "Info", "-"},
        {"Files", M::Activated, 0, kAsItIs, {kEventOpenFiles}, kText, "Info", "-"},
        {"Options", M::Activated, 0, kAsItIs, {kEventShowOptions}, kText, "Info", "-"},
        {"Shuffle", M::Activated, 0, kAsItIs, {}, kValue, "Shuffle", "1"},
        {"Repeat", M::Activated, 0, kAsItIs, {}, kValue, "Repeat", "1"},
        {"Time", M::Activated, 0, kAsItIs, {}, kRemaining, "", "1"},
        {"Time", M::Activated, 0, kAsItIs, {}, kRemaining, "", "0"},
        {"EqEnable", M::Activated, 0, 1, {}, kValue, "EqEnable", "0"},
        {"ToCompact", M::ChangeWindow, 0, kAsItIs, {}, kWindow, "", "Compact"},
        {"PlayPause", M::Activated, 0, 1, {}, kWindow, "", "Compact"},
        {"PlayPause", M::Activated, 1, 1, {kEventPause}, kWindow, "", "Compact"},
        {"PlayPause", M::Activated, 1, 0, {kEventPlay}, kWindow, "", "Compact"},
        {"PlayStop", M::Activated, 1, 0, {kEventPlay}, kWindow, "", "Compact"},
        {"PlayStop", M::Activated, 1, 1, {kEventStop}, kWindow, "", "Compact"},
        {"PlayStop", M::Activated, 0, 0, {kEventStop}, kWindow, "", "Compact"},
        {"MPause", M::Activated, 0, 0, {kEventPause}, kWindow, "", "Compact"},
        {"MPause", M::Activated, 0, 1, {kEventPlay}, kWindow, "", "Compact"},
        {"Back", M::ChangeWindow, 0, kAsItIs, {}, kWindow, "", "MainWindow"},
    };
    SetString("TimeFormat", "");
    Make();
    Send(new VolumeEvent(kEventVolumeInfo, 60, 60));
    // With 200 seconds as the length, the Seek row at 50 percent shows 100 seconds, or 1:40.
    Send(new MediaInfoEvent(200.0f, "file://C:/a.mp3"));
    auto* info = new StreamInfoEvent();
    info->secondsPerFrame = 0.5f;
    Send(info);
    // The Cvolumes rows read the mode of this display, so it has to exist before the loop starts.
    screen->SetupWaveDisplay();
    ASSERT_NE(screen->GetWaveDisplay(), nullptr);
    // The window sends a control's message holding its lock; a switch or a
    // reload in the handler must not wait for that hold for ever.
    auto send = [&](const char* name, M message) {
        screen->HostWindow()->Lock();
        Control(name, int(message));
        screen->HostWindow()->Unlock();
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " message " + std::to_string(int(r.message)));
        playlist->RemoveAll();
        AddItems(r.items);
        if (r.value != kAsItIs)
            SetInt(r.name, r.value);
        // Info is overwritten with a dash before each message. A row that expects "-" therefore
        // proves that the message wrote nothing there, while an empty string means that it cleared
        // the text.
        std::string dash = "-";
        screen->HostWindow()->ControlStringValue("Info", true, dash);
        // A button sends a window switch carrying its target as its text.
        std::string target = r.shows;
        // For these rows the expected window name is also the target, so the same string is put on
        // the button and compared afterwards.
        if (r.message == M::ChangeWindow)
            screen->HostWindow()->ControlStringValue(r.name, true, target);
        // Drops whatever filling the playlist and setting the value posted, so the row's list
        // holds only the effect of the message.
        Take();
        send(r.name, r.message);
        EXPECT_EQ(Codes(), r.posted);
        std::string shown;
        switch (r.reads) {
        case kText: shown = Text(r.of); break;
        case kValue: shown = std::to_string(Int(r.of)); break;
        case kEnabled: shown = Enabled(r.of) ? "1" : "0"; break;
        case kBand3: shown = std::to_string(screen->GetEqualizer()->Band(3)); break;
        case kPreampDb: shown = std::to_string(int(screen->GetEqualizer()->PreampDb())); break;
        case kCurrentRow: shown = std::to_string(playlist->GetCurrentIndex()); break;
        case kWindow: shown = screen->WindowName(); break;
        case kRemaining: shown = screen->ShowsRemainingTime() ? "1" : "0"; break;
        case kWaveMode: shown = std::to_string(screen->GetWaveDisplay()->GetMode()); break;
        }
        EXPECT_EQ(shown, r.shows);
    }
    // The switches gave back exactly the holds they took: nothing is left
    // held, and a switch from another thread gets in.
    HANDLE in = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The exclusive lock is asked for on another thread because it can only be granted there once
    // this thread has given up every hold of its own.
    std::thread switcher([&] {
        screen->HostWindow()->LockExclusive();
        screen->HostWindow()->UnlockExclusive();
        SetEvent(in);
    });
    int leftHeld = 0;
    // Each wait that times out counts as one leftover hold and releases it, up to eight, so that a
    // leak is reported as a number by the check below instead of blocking at the join.
    while (WaitForSingleObject(in, 5000) != WAIT_OBJECT_0 && leftHeld < 8) {
        screen->HostWindow()->Unlock();
        ++leftHeld;
    }
    // The thread still uses the event handle and the locals it captured by reference, so it must
    // have ended before the handle is closed.
    switcher.join();
    CloseHandle(in);
    EXPECT_EQ(leftHeld, 0);

    // The reload button shows the theme the settings name now.
    std::string other = WriteThemeFolder(home + "\\other",
        "<Bitmap Name=\"bg\" File=\"bg.bmp\"/>\n<Font Name=\"f\" Face=\"Arial\"/>\n"
        "<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\">"
        "<TextControl Name=\"Reloaded\"><Position Rect=\"2,2,60,12\"/><Style Font=\"f\" Color=\"#FFFFFF\"/>"
        "</TextControl></Panel></Window>\n");
    SetString("Datdir", other);
    // Sent under the lock like the rows above, since a reload replaces the window's contents while
    // the sender holds it. The new theme has Reloaded but no ReloadTheme, so the two checks show
    // that the old controls are gone.
    send("ReloadTheme", M::Activated);
    EXPECT_TRUE(screen->HostWindow()->HasControl("Reloaded"));
    EXPECT_FALSE(screen->HostWindow()->HasControl("ReloadTheme"));
}

// Needs no window, because the check is a static function on the text alone. The scheme may be in
// either case, but http: without an address is refused, and so is an address followed by a quote
// and further words.
TEST(MainScreenLogo, OnlyWebAddressesAreOpened)
{
    const struct {
        const char* value;
        bool opened;
    } rows[] = {{"http://kova.example/", true}, {"HTTPS://kova.example/x", true}, {"calc.exe", false},
                {"file://C:/windows/system32/calc.exe", false}, {"", false}, {"http:", false},
                {"http://a\" /c calc", false}, {"C:\\tools\\run.bat", false}};
    for (const auto& r : rows)
        EXPECT_EQ(MainScreen::IsWebAddress(r.value), r.opened) << r.value;
}

TEST_F(MainScreenTest, ItemTexts)
{
    Make();
    TrackMetaData meta;
    meta.title = "Song";
    meta.year = 1999;
    playlist->AddItem(new PlayListItem("file://C:/m/a.mp3", &meta), false);
    playlist->SetCurrentIndex(0);
    // The event carries the serial that the playlist reports for its current item, so it is read
    // after the index is set, and read again for the second item.
    uint32_t serial = 0;
    playlist->GetCurrentItem(&serial);
    Send(new ItemEvent(kEventCurrentItemChanged, playlist->ItemAt(0), serial, playlist.get()));
    // With no artist the title stands alone and the Artist field says Unknown, while a missing
    // track number leaves its field empty. Once an artist is set, the title becomes "Band - Song".
    EXPECT_EQ(Text("Title"), "Song");
    EXPECT_EQ(Text("Artist"), "Unknown");
    EXPECT_EQ(Text("Year"), "1999");
    EXPECT_EQ(Text("TrackNo"), "");
    EXPECT_TRUE(Enabled("TrackLookup"));

    meta.artist = "Band";
    playlist->AddItem(new PlayListItem("http://radio/x", &meta), false);
    playlist->SetCurrentIndex(1);
    playlist->GetCurrentItem(&serial);
    Send(new ItemEvent(kEventCurrentItemChanged, playlist->ItemAt(1), serial, playlist.get()));
    EXPECT_EQ(Text("Title"), "Band - Song");
    // The lookup is offered for the file item but not for the one with a web address.
    EXPECT_FALSE(Enabled("TrackLookup"));
}

TEST_F(MainScreenTest, BufferAndStatusTexts)
{
    Make();
    // The percentage is not simply the input level: 50 and 10 show 75, and 90 and 10 stop at 100.
    // BufferInfo shows the raw numbers, padded to three places, with a caret only while buffering
    // up.
    Send(new BufferStatusEvent(true, 50, 10));
    EXPECT_EQ(Text("Info"), "Buffering up [75%]");
    EXPECT_EQ(Text("BufferInfo"), "I:  50 O:  10 ^");
    Send(new BufferStatusEvent(true, 90, 10));
    EXPECT_EQ(Text("Info"), "Buffering up [100%]");
    Send(new BufferStatusEvent(false, 100, 100));
    EXPECT_EQ(Text("Info"), "Playing stream...");
    EXPECT_EQ(Text("BufferInfo"), "I: 100 O: 100  ");
    Send(new TextEvent(kEventStatusText, "Hello"));
    EXPECT_EQ(Text("Info"), "Hello");
}

TEST_F(MainScreenTest, DropsFillThePlaylist)
{
    Make();
    std::string folder = home + "\\music";
    CreateDirectoryA(folder.c_str(), nullptr);
    // Five names with different extensions, one of them in capitals, of which the drop is expected
    // to take three.
    for (const char* name : {"a.mp3", "b.MP2", "c.mp1", "d.wav", "e.txt"})
        kova::testing::WriteFile(folder + "\\" + name, "x");
    kova::testing::WriteFile(home + "\\list.m3u", "C:\\x\\one.mp3\r\nC:\\x\\two.mp3\r\n");

    screen->DropFiles({folder});
    EXPECT_EQ(playlist->CountItems(), 3);
    EXPECT_EQ(Codes(), std::vector<int>{kEventPlay}) << "the playlist was empty";
    // The list contributes its two entries, 3 + 2 = 5, and the text file adds nothing. The test
    // creates no files under C:\x, so entries are counted without the tracks being there.
    screen->DropFiles({home + "\\list.m3u", home + "\\notes.txt"});
    EXPECT_EQ(playlist->CountItems(), 5);
    EXPECT_TRUE(Codes().empty()) << "appended to a playlist that had items";

    // With this setting on, a drop replaces the playlist instead of adding to it: the count falls
    // from 5 to 2, and a stop is posted before the play.
    context->settings->SetBool("PlayMode", true);
    screen->DropFiles({home + "\\list.m3u"});
    EXPECT_EQ(playlist->CountItems(), 2);
    EXPECT_EQ(Codes(), (std::vector<int>{kEventStop, kEventPlay}));
}

TEST_F(MainScreenTest, AHeadlineControlStartsTheReaderAndAWindowWithoutOnePausesIt)
{
    // Two windows in one theme, of which only MainWindow has a HeadlineInfo control. The paths in
    // the Headlines element match the document returned below, so the title becomes the text and
    // the link the address.
    std::string folder = WriteThemeFolder(home + "\\news",
        "<Bitmap Name=\"bg\" File=\"bg.bmp\"/>\n<Font Name=\"f\" Face=\"Arial\"/>\n"
        "<Headlines URL=\"http://news.invalid/feed\" XMLPath=\"/news/item/title\" XMLURLPath=\"/news/item/link\" "
        "DownloadInterval=\"60\" ChangeInterval=\"1\"/>\n"
        "<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\">"
        "<TextControl Name=\"HeadlineInfo\"><Position Rect=\"2,2,60,12\"/><Style Font=\"f\" Color=\"#FFFFFF\"/>"
        "<Info Desc=\"News\"/></TextControl></Panel></Window>\n"
        "<Window Name=\"Plain\"><Panel Name=\"q\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\">"
        "</Panel></Window>\n");
    // The reader's thread fetches again whenever the window gives it its
    // source, possibly after this test has returned: what it writes must
    // outlive the test's frame.
    auto asked = std::make_shared<std::string>();
    // Stands in for the download, so no network is needed. It is set before Make() because the
    // reader is started while the screen is built, and cleared right after so that later tests do
    // not inherit it.
    MainScreen::headlineDocuments = [asked](const std::string& url, std::string& document) {
        *asked = url;
        document = "<news><item><title>one</title><link>http://a/1</link></item></news>";
        return true;
    };
    SetString("Datdir", folder);
    Make();
    MainScreen::headlineDocuments = nullptr;
    ASSERT_TRUE(screen->IsLoaded());
    ASSERT_NE(screen->GetHeadlineReader(), nullptr);
    // The headline comes from the reader's own thread, so the test waits for the event instead of
    // looking for it at once.
    auto headline = WaitFor(kEventHeadline, 10000);
    ASSERT_TRUE(headline != nullptr);
    EXPECT_EQ(static_cast<HeadlineEvent*>(headline.get())->text, "one");
    EXPECT_EQ(static_cast<HeadlineEvent*>(headline.get())->link, "http://a/1");
    EXPECT_EQ(*asked, "http://news.invalid/feed");
    EXPECT_FALSE(screen->GetHeadlineReader()->IsPaused());

    // SelectWindow returns 0 on success. Going back to MainWindow must also resume the reader, not
    // just leave it paused.
    ASSERT_EQ(screen->SelectWindow("Plain"), 0);
    EXPECT_TRUE(screen->GetHeadlineReader()->IsPaused());
    ASSERT_EQ(screen->SelectWindow("MainWindow"), 0);
    EXPECT_FALSE(screen->GetHeadlineReader()->IsPaused());
}

}  // namespace
