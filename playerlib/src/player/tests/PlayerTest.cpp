// The player with fake units: the event loop and its dispatch, the quit
// handshake, how items are started, advanced and ended, and what the notify
// target window and the user-interface units are told along the way.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "DecoderUnit.h"
#include "LogFile.h"
#include "Mutex.h"
#include "NotifyTarget.h"
#include "PlayListManager.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "OutputUnit.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "UiUnit.h"
#include "UnitRegistry.h"
#include "PlayListItem.h"
#include "Thread.h"
#include "WaveDisplay.h"
#include "PlayerTestKit.h"
#include "Pump.h"

namespace {

using namespace playertest;

bool Contains(const char* url, const char* part)
{
    return url && std::strstr(url, part) != nullptr;
}

// Another player that publishes itself while a pipeline is being built.
Player* g_hijack = nullptr;

class FakeInput : public PMI {
public:
    explicit FakeInput(EngineContext* context) : PMI(context)
    {
        if (g_hijack)
            context->currentPlayer = g_hijack;
    }
    int Open() override { return 0; }
    const char* GetUrl() override { return ""; }
    int CreateInputBuffer(StreamBuffer**) override { return 0; }
    bool CanHandle(const char* url, bool*) override { return !Contains(url, "noinput"); }
    std::vector<std::string>* GetProtocols() override { return new std::vector<std::string>{"file", "http"}; }
};

class FakeDecoder : public LMC {
public:
    using LMC::LMC;
    int InitDecoder(StreamBuffer*, EventStreamBuffer**) override { return 0; }
    int ChangePosition(int32_t) override { return 0; }
    int InitOutput() override { return 0; }
    int SetEqualizerOn(bool on) override
    {
        g_record->lastEqualizerOn = on;
        return 0;
    }
    int SetEqualizerData(const float* gains, float) override
    {
        g_record->lastGain = gains[0];
        return 0;
    }
    int SetDecodeInfo(const DecodeInfo*) override { return 0; }
    std::vector<std::string>* GetExtensions() override { return new std::vector<std::string>{"MP3", "MP2"}; }
    int32_t GetTotalTime(const char*) override { return 0; }
    int CanDecode() override { return 0; }
    int ExtractMediaInfo() override { return 0; }
};

// An output that "plays" by itself: an item whose URL holds "auto" ends as soon
// as it is resumed; "missing" cannot be opened (12), "broken" fails otherwise.
// With endOnDelete it posts a TrackEnd while it is being deleted, as a worker
// that reached the end just before the player stopped it would.
std::atomic<bool> g_endOnDelete{false};

template <const char* Name>
class FakeOutput : public PMO {
public:
    using PMO::PMO;
    ~FakeOutput() override
    {
        if (g_endOnDelete)
            PostEvent(new PlayerEvent(kEventTrackEnd));
        ShutDownChain();
    }
    int Init(const OutputFormat*) override { return 0; }
    int GetVolume(int32_t* left, int32_t* right) override
    {
        *left = 11;
        *right = 22;
        return 0;
    }
    int SetVolume(int32_t, int32_t) override { return 0; }
    int PauseDevice(bool) override { return 0; }
    int SetTo(const char* url) override
    {
        url_ = url;
        Note(&Record::outputs, std::string(Name) + " " + url);
        if (Contains(url, "missing")) {
            ReportError("%s: cannot open", url);
            return 12;
        }
        return Contains(url, "broken") ? 1 : 0;
    }
    void Resume() override
    {
        PMO::Resume();
        if (Contains(url_.c_str(), "auto"))
            PostEvent(new PlayerEvent(kEventTrackEnd));
        if (Contains(url_.c_str(), "endstop")) {  // the user stops just as the item ends
            PostEvent(new PlayerEvent(kEventTrackEnd));
            PostEvent(new PlayerEvent(kEventStop));
        }
    }

private:
    std::string url_;
};

char kEncodeName[] = "AudiosFileOuputDevice";
char kWaveOutName[] = "MCIOuputDevice";
char kFileName[] = "WfileOutputDevice";
char kCdName[] = "CDOuputDevice";

template <class Interface, class Unit>
void* Make(EngineContext* context)
{
    return NewUnitAs<Interface, Unit>(context);
}

class FailingUi : public UiUnit {
public:
    explicit FailingUi(EngineContext*) {}
    int Init(int) override { return 1; }
    int AcceptEvent(PlayerEvent*) override { return 0; }
};

// A unit that takes every event and never answers the quit, as one hung in
// its own work would.
class SilentUi : public UiUnit {
public:
    explicit SilentUi(EngineContext*) {}
    int Init(int) override { return 0; }
    int AcceptEvent(PlayerEvent*) override { return 0; }
};

class PlayerTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        g_endOnDelete = false;
    }

    // A started player with the fake units; outputs in registration order.
    Player* NewPlayer(std::vector<std::pair<const char*, UnitFactory>> outputs, int32_t mode = -1, int uiUnits = 1,
                      bool start = true)
    {
        players.emplace_back(new Player(context.get()));
        Player* player = players.back().get();
        UnitRegistry* lmc = new UnitRegistry;
        AddUnitEntry(lmc, "XingInputFormat", Make<PipelineUnit, FakeDecoder>);
        UnitRegistry* pmi = new UnitRegistry;
        AddUnitEntry(pmi, "FileInputDevice", Make<PipelineUnit, FakeInput>);
        UnitRegistry* pmo = new UnitRegistry;
        for (auto& output : outputs)
            AddUnitEntry(pmo, output.first, output.second);
        player->RegisterLmcs(lmc);
        player->RegisterPmis(pmi);
        player->RegisterPmos(pmo);
        RecordUi(player, uiUnits);
        player->SetConversionMode(mode);
        AttachTarget(player);
        if (start) {
            EXPECT_TRUE(player->Start());
        }
        return player;
    }

    Player* NewWaveOutPlayer(int32_t mode = -1)
    {
        return NewPlayer({{kEncodeName, Make<PipelineUnit, FakeOutput<kEncodeName>>},
                          {kWaveOutName, Make<PipelineUnit, FakeOutput<kWaveOutName>>}},
                         mode);
    }
};

// ---- life cycle ---------------------------------------------------------------

TEST_F(PlayerTest, QuitEndsTheLoopOnTheLastUnitsAnswer)
{
    struct Case {
        int units;
        bool failing;
    } cases[] = {{0, false}, {1, false}, {2, false}, {1, true}};
    for (const Case& c : cases) {
        Player* player = NewPlayer({}, -1, c.units, false);
        if (c.failing) {
            UnitRegistry* ui = new UnitRegistry;
            AddUnitEntry(ui, "MainScreen", Make<UiUnit, FailingUi>);
            player->RegisterUis(ui);
        }
        ASSERT_TRUE(player->Start());
        // Ignored while not quitting: the loop goes on.
        Post(player, kEventUiQuitDone);
        Settle(player);
        record.uiCodes.clear();
        EXPECT_TRUE(player->Quit()) << c.units;
        EXPECT_TRUE(player->IsQuitting());
        int expected = c.failing ? 0 : c.units;
        EXPECT_EQ(CountUi(kEventQuitUi), expected) << c.units;
        players.clear();
    }
}

// Nothing answers a player whose loop never ran: a Quit that waited for the
// loop's end would wait for ever, which the case's own bound reports by name.
TEST_F(PlayerTest, QuitNeverWaitsForAPlayerThatDidNotStart)
{
    Player* player = NewPlayer({}, -1, 1, false);
    EXPECT_TRUE(player->Quit());
    players.clear();
    EXPECT_EQ(CountUi(kEventQuitUi), 0) << "a loop that never ran told its units to quit";
}

// A loop that cannot end (a unit never answers the quit) holds Quit only
// for its bound: Quit says it failed, and the caller (the application on its
// way out) goes on. Once the loop ends after all, Quit ends it for good.
TEST_F(PlayerTest, QuitGivesUpOnALoopThatDoesNotEndWithinItsBound)
{
    Player* player = NewPlayer({}, -1, 0, false);
    UnitRegistry* ui = new UnitRegistry;
    AddUnitEntry(ui, "MainScreen", Make<UiUnit, SilentUi>);
    player->RegisterUis(ui);
    ASSERT_TRUE(player->Start());
    player->SetQuitBound(500);
    // On a thread of its own: a Quit that waited for ever fails the case
    // rather than holding it.
    struct Call {
        Player* player;
        std::atomic<int> result{-1};
        static DWORD WINAPI Run(void* self)
        {
            auto* call = static_cast<Call*>(self);
            call->result = call->player->Quit() ? 1 : 0;
            return 0;
        }
    } call{player};
    const DWORD start = ::GetTickCount();
    HANDLE thread = ::CreateThread(nullptr, 0, Call::Run, &call, 0, nullptr);
    ASSERT_TRUE(thread);
    EXPECT_TRUE(PumpUntilSignalled(thread, 5000)) << "Quit waited past its bound";
    const DWORD took = ::GetTickCount() - start;
    // The silent unit's answer after all: the loop ends, and the thread with it.
    Post(player, kEventUiQuitDone);
    EXPECT_TRUE(PumpUntilSignalled(thread, 10000));
    ::CloseHandle(thread);
    EXPECT_EQ(0, call.result.load());
    EXPECT_GE(took, 450u);
    EXPECT_LT(took, 3000u);
    EXPECT_TRUE(player->Quit());
    players.clear();
}

TEST_F(PlayerTest, QuitServesMessagesTheEventThreadSendsToTheWaitingThread)
{
    // ShowExplorer sends WM_COMMAND to the main window, which belongs to the
    // thread that is about to wait for the quit: without a pump both hang.
    context->settings->SetInt(SettingName::kPhand, static_cast<int32_t>(reinterpret_cast<INT_PTR>(window)));
    Player* player = NewPlayer({}, -1, 1);
    Post(player, kEventShowExplorer);
    EXPECT_TRUE(player->Quit());
    EXPECT_EQ(CountMessages(WM_COMMAND), 1u);
}

TEST_F(PlayerTest, QuitLeavesPostedMessagesToTheThreadsOwnLoop)
{
    // The waiting thread's own loop must still find what was posted to it,
    // its WM_QUIT above all, after the quit wait.
    const UINT kMine = WM_APP + 7;
    Player* player = NewPlayer({}, -1, 1);
    Settle(player);
    PostMessageA(window, kMine, 0, 0);
    PostQuitMessage(3);
    EXPECT_TRUE(player->Quit());
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, window, kMine, kMine, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(PlayerTest, APlayerThatNeverStartsKeepsNoReportsOfItsList)
{
    // A list-holding player: its list changes all the time, nothing serves it.
    Player* player = NewPlayer({}, -1, 0, false);
    for (int i = 0; i < 10000; ++i)
        player->GetPlayList()->AddItem(new PlayListItem(("file:///C:/" + std::to_string(i) + ".mp3").c_str()), false);
    player->GetPlayList()->RemoveAt(5);
    player->GetPlayList()->SetCurrentIndex(7);
    EXPECT_EQ(player->GetPlayList()->CountItems(), 9999);
    // What is queued are the setters of NewPlayer, which the loop would take.
    int queued = 0;
    for (PlayerEvent* event = nullptr; player->TakeEvent(&event, 0); delete event)
        ++queued;
    EXPECT_LE(queued, 2);
}

TEST_F(PlayerTest, TheCallerMayRunTheHandshakeItself)
{
    for (int units : {0, 1}) {
        Player* player = NewPlayer({}, -1, units);
        Semaphore* quit = new Semaphore(0);
        player->SetQuitSemaphore(quit);
        Post(player, kEventQuitPlayer);
        Player::WaitPumpingMessages(quit);
        players.clear();  // joins the ended loop; must not start a second handshake
    }
    SUCCEED();
}

TEST_F(PlayerTest, DeletingARunningPlayerQuitsItFirst)
{
    Player* player = NewWaveOutPlayer();
    Add(player, {"file:///C:/auto-never/one.mp3"});
    players.clear();  // must neither hang nor crash
    SUCCEED();
}

TEST_F(PlayerTest, TheLogIsSwitchedOnOnlyByWarning712)
{
    for (int32_t value : {711, 712}) {
        context.reset(CreateEngineContext());
        context->settings->SetInt(SettingName::kWarning, value);
        NewPlayer({}, -1, 0);
        EXPECT_EQ(context->log->IsEnabled(), value == 712) << value;
        players.clear();
    }
}

TEST_F(PlayerTest, GetInstanceGivesOneMainPlayerPerContext)
{
    std::unique_ptr<EngineContext> other(CreateEngineContext());
    Player* first = Player::GetInstance(context.get());
    EXPECT_EQ(Player::GetInstance(context.get()), first);
    Player* second = Player::GetInstance(other.get());
    EXPECT_NE(second, first);
    delete first;
    delete second;
    Player* again = Player::GetInstance(context.get());
    EXPECT_NE(again, nullptr);
    delete again;
}

// ---- dispatch -----------------------------------------------------------------

TEST_F(PlayerTest, RelayTableAndWindowRequests)
{
    context->settings->SetInt(SettingName::kPhand, static_cast<int32_t>(reinterpret_cast<INT_PTR>(window)));
    Player* player = NewWaveOutPlayer();
    for (int code : std::vector<int>{kEventErrorText, kEventStatusText, 55, kEventStopped, kEventQuitUi, 39, kEventHidePlayer,
                     kEventRefreshState, kEventOpenFiles}) {
        if (code == kEventErrorText || code == kEventStatusText)
            player->AcceptEvent(new TextEvent(code, "x"));
        else
            Post(player, code);
    }
    Settle(player);
    player->GetProperties()->SetProperty("MainWindow", new IntPropertyValue(0x1234));
    player->AcceptEvent(new ShowOptionsEvent());
    Settle(player);
    std::vector<int> expected = {kEventErrorText, kEventStatusText, kEventHidePlayer, kEventStopped};
    EXPECT_EQ(UiCodes(), expected);
    EXPECT_TRUE(player->IsHidden());
    // OpenFiles before the player window named itself sends 0; the options get it.
    WaitFor([&] { return record.messages.size() >= 2; });
    EXPECT_EQ(Messages(), (std::vector<Message>{{0x4D0, 0}, {0x4D1, 0x1234}}));
    Post(player, kEventShowPlayer);
    Settle(player);
    EXPECT_FALSE(player->IsHidden());
}

TEST_F(PlayerTest, MediaReportsCountOnlyWhilePlaying)
{
    Player* player = NewWaveOutPlayer();
    Add(player, {"file:///C:/a.mp3", "file:///C:/b.mp3"});
    player->AcceptEvent(new MediaTimeEvent(0, 0, 5, 5));  // stopped: dropped
    Post(player, kEventPlay);
    player->AcceptEvent(new MediaTimeEvent(0, 0, 6, 6));
    MediaInfoEvent* info = new MediaInfoEvent(10, "x");
    info->Attach(new StreamInfoEvent);
    player->AcceptEvent(info);
    Settle(player);
    std::vector<int> expected = {kEventPlaying, kEventMediaTime, kEventMediaInfo, kEventStreamInfo};
    EXPECT_EQ(PlayCodes(), expected);
    EXPECT_EQ(record.seen, std::vector<std::string>{"item 1/2"});
}

TEST_F(PlayerTest, EqualizerSettingsReachTheNextDecoder)
{
    Player* player = NewWaveOutPlayer();
    Add(player, {"file:///C:/a.mp3"});
    float gains[32] = {};
    gains[0] = 7.5f;
    player->AcceptEvent(new EqualizerChangeEvent(gains, false, true, 1.0f));
    player->AcceptEvent(new EqualizerChangeEvent(nullptr, true, false, 0.0f));
    Post(player, kEventPlay);
    Settle(player);
    EXPECT_EQ(record.lastGain, 7.5f);
    EXPECT_TRUE(record.lastEqualizerOn);
    Post(player, kEventVolumeQuery);
    Settle(player);
    EXPECT_EQ(CountUi(kEventVolumeInfo), 1);
}

// ---- items --------------------------------------------------------------------

TEST_F(PlayerTest, AListPlaysToItsEndWithTheMessagesOfAnInteractivePlayer)
{
    Player* player = NewWaveOutPlayer();
    Add(player, {"file:///C:/auto1.mp3", "file:///C:/auto2.mp2", "file:///C:/auto3.mp3"});
    Post(player, kEventPlay);
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlayListEnd) == 1; }));
    Settle(player);
    std::vector<Message> expected = {{0x4CC, 0}, {0x4CA, 0}, {0x4CC, 1}, {0x4CA, 1},
                                     {0x4CC, 2}, {0x4CA, 2}, {0x4C9, 0}};
    EXPECT_EQ(Messages(), expected);
    std::vector<int> ui;
    for (int i = 0; i < 3; ++i)
        ui.insert(ui.end(), {kEventPlaying, kEventStopped, kEventTrackEnd});
    ui.push_back(kEventPlayListEnd);
    EXPECT_EQ(PlayCodes(), ui);
    EXPECT_EQ(player->GetPlayList()->GetCurrentIndex(), 0);
    EXPECT_EQ(player->GetState(), kStateStopped);
}

TEST_F(PlayerTest, PauseStopNextAndPreviousFollowTheStateTable)
{
    Player* player = NewWaveOutPlayer();
    Add(player, {"file:///C:/a.mp3", "file:///C:/b.mp3", "file:///C:/c.mp3"});
    struct Step {
        int code;
        int32_t state;
        int32_t index;
    } steps[] = {
        {kEventNext, kStateStopped, 1},      // stopped: only the index moves
        {kEventPrevious, kStateStopped, 0},
        {kEventPlay, kStatePlaying, 0},
        {kEventPause, kStatePaused, 0},
        {kEventNext, kStatePaused, 1},       // paused stays paused on the next item
        {kEventTogglePause, kStatePlaying, 1},
        {kEventNext, kStatePlaying, 2},
        {kEventNext, kStatePlaying, 0},      // forced: the end wraps
        {kEventPrevious, kStatePlaying, 2},
        {kEventStop, kStateStopped, 2},
        {kEventPlayPaused, kStatePaused, 2},
        {kEventPlay, kStatePlaying, 2},
    };
    for (const Step& step : steps) {
        Post(player, step.code);
        Settle(player);
        EXPECT_EQ(player->GetState(), step.state) << step.code;
        EXPECT_EQ(player->GetPlayList()->GetCurrentIndex(), step.index) << step.code;
    }
}

TEST_F(PlayerTest, RepeatHoldsOrWrapsTheItemAtItsEnd)
{
    struct Case {
        int32_t repeat;
        std::vector<WPARAM> started;
    } cases[] = {
        {kRepeatOff, {0, 1}},
        {kRepeatItem, {0, 0, 0}},
        {kRepeatList, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        Player* player = NewWaveOutPlayer();
        player->GetPlayList()->SetShuffle(false);
        player->GetPlayList()->SetRepeatMode(c.repeat);
        // Each ending item is checked before the next one starts.
        Add(player, {"file:///C:/auto-a.mp3", "file:///C:/auto-b.mp3"});
        Post(player, kEventPlay);
        WaitFor([&] { return CountMessages(kNotifyItemStarted) >= c.started.size(); });
        Post(player, kEventStop);
        Settle(player);
        std::vector<WPARAM> started;
        for (auto& m : Messages())
            if (m.first == kNotifyItemStarted)
                started.push_back(m.second);
        started.resize(std::min(started.size(), c.started.size()));
        EXPECT_EQ(started, c.started) << c.repeat;
        ForgetPlayers();
    }
}

TEST_F(PlayerTest, ShuffledListPlaysEveryItemOnce)
{
    Player* player = NewWaveOutPlayer();
    player->GetPlayList()->SetRepeatMode(kRepeatOff);
    player->GetPlayList()->SetShuffle(true);
    std::vector<std::string> urls;
    for (int i = 0; i < 12; ++i)
        urls.push_back("file:///C:/auto" + std::to_string(i) + ".mp3");
    Add(player, urls);
    player->GetPlayList()->SetCurrentIndex(0);
    Post(player, kEventPlay);
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlayListEnd) == 1; }));
    std::vector<std::string> opened = record.outputs;
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(std::unique(opened.begin(), opened.end()), opened.end());
    EXPECT_EQ(opened.size(), urls.size());
}

TEST_F(PlayerTest, ATrackEndOfAPipelineAlreadyStoppedIsDropped)
{
    // The output's worker reached its end just as Next stopped it: that
    // TrackEnd must not end the item Next started.
    g_endOnDelete = true;
    Player* player = NewWaveOutPlayer();
    Add(player, {"file:///C:/a.mp3", "file:///C:/b.mp3", "file:///C:/c.mp3"});
    Post(player, kEventPlay);
    Post(player, kEventNext);
    Settle(player);
    Settle(player);
    EXPECT_EQ(player->GetPlayList()->GetCurrentIndex(), 1);
    EXPECT_EQ(player->GetState(), kStatePlaying);
    EXPECT_EQ(CountUi(kEventTrackEnd), 0);
    // A TrackEnd or Error of the current pipeline is handled as before.
    g_endOnDelete = false;
    Post(player, kEventStop);
    Settle(player);
}

TEST_F(PlayerTest, AStopQueuedBehindATrackEndStopsTheNextItem)
{
    Player* player = NewWaveOutPlayer();
    Add(player, {"file:///C:/endstop.mp3", "file:///C:/b.mp3"});
    Post(player, kEventPlay);
    Settle(player);
    EXPECT_EQ(player->GetState(), kStateStopped);
    EXPECT_EQ(player->GetPlayList()->GetCurrentIndex(), 1);
    EXPECT_EQ(Messages(), (std::vector<Message>{{0x4CC, 0}, {0x4CA, 0}, {0x4CC, 1}, {0x4C9, 0}}));
}

// An item whose file cannot be opened, or for which no unit can be made (here
// no input claims it), is reported once and passed over: the list goes on and
// ends, so a converter's batch is always told it is done.
TEST_F(PlayerTest, AnItemThatCannotBeOpenedIsReportedOnceAndPassedOver)
{
    const struct {
        const char* url;
        size_t outputs;
    } cases[] = {{"file:///C:/missing.mp3", 3}, {"file:///C:/noinput.mp3", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Player* player = NewWaveOutPlayer();
        Add(player, {"file:///C:/auto1.mp3", c.url, "file:///C:/auto3.mp3"});
        Post(player, kEventPlay);
        ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlayListEnd) == 1; }));
        Settle(player);
        EXPECT_EQ(CountUi(kEventItemOpenFailed), 1);
        EXPECT_EQ(CountUi(kEventErrorText), 1);
        EXPECT_EQ(CountMessages(kNotifyItemStarted), 2u);
        EXPECT_EQ(CountMessages(kNotifyStopped), 1u);
        EXPECT_EQ(record.outputs.size(), c.outputs);
        ForgetPlayers();
    }
}

TEST_F(PlayerTest, AListOfItemsThatNeverOpenEndsEvenWhenRepeated)
{
    Player* player = NewWaveOutPlayer();
    player->GetPlayList()->SetRepeatMode(kRepeatList);
    Add(player, {"file:///C:/missing1.mp3", "file:///C:/broken2.mp3"});
    Post(player, kEventPlay);
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlayListEnd) == 1; }));
    Settle(player);
    EXPECT_EQ(record.outputs.size(), 2u);
    EXPECT_EQ(player->GetState(), kStateStopped);
}

TEST_F(PlayerTest, TheOutputFollowsDefaultDeviceButNeverEncodesAPlayingItem)
{
    struct Case {
        const char* device;
        int32_t mode;
        const char* chosen;
    } cases[] = {
        {"WfileOutputDevice", -1, "WfileOutputDevice"},
        {"NoSuchDevice", -1, "MCIOuputDevice"},
        {"AudiosFileOuputDevice", -1, "MCIOuputDevice"},
        {"NoSuchDevice", 0, "AudiosFileOuputDevice"},
    };
    for (const Case& c : cases) {
        record.outputs.clear();
        context->settings->SetString(SettingName::kDefaultDevice, c.device);
        Player* player = NewPlayer({{kEncodeName, Make<PipelineUnit, FakeOutput<kEncodeName>>},
                                    {kWaveOutName, Make<PipelineUnit, FakeOutput<kWaveOutName>>},
                                    {kFileName, Make<PipelineUnit, FakeOutput<kFileName>>}},
                                   c.mode);
        Add(player, {"file:///C:/a.xyz"});  // no decoder claims xyz: the MPEG decoder takes it
        Post(player, kEventPlay);
        Settle(player);
        ASSERT_EQ(record.outputs.size(), 1u) << c.device;
        EXPECT_EQ(record.outputs[0], std::string(c.chosen) + " file:///C:/a.xyz") << c.device << " " << c.mode;
        players.clear();
    }
}

TEST_F(PlayerTest, ACdTrackGoesToTheCdOutputAndNamesItsDrive)
{
    Player* player = NewPlayer({{kEncodeName, Make<PipelineUnit, FakeOutput<kEncodeName>>},
                                {kWaveOutName, Make<PipelineUnit, FakeOutput<kWaveOutName>>},
                                {kCdName, Make<PipelineUnit, FakeOutput<kCdName>>}});
    UnitRegistry* lmc = new UnitRegistry;
    AddUnitEntry(lmc, "XingInputFormat", Make<PipelineUnit, FakeDecoder>);
    AddUnitEntry(lmc, "CDInputFormat", [](EngineContext* c) -> void* {
        return static_cast<PipelineUnit*>(NewCDInputFormat(c));
    });
    player->RegisterLmcs(lmc);
    Add(player, {"file:///D:/Track01.cda"});
    Post(player, kEventPlay);
    Settle(player);
    ASSERT_EQ(record.outputs.size(), 1u);
    EXPECT_EQ(record.outputs[0], "CDOuputDevice file:///D:/Track01.cda");
    char drive[16] = "";
    uint32_t size = sizeof drive;
    context->settings->GetString(SettingName::kCdrom, drive, &size);
    EXPECT_STREQ(drive, "D:");
}

TEST_F(PlayerTest, LookupsByExtensionAndProtocol)
{
    Player* player = NewWaveOutPlayer();
    struct Case {
        const char* url;
        bool found;
        const char* extension;
    } cases[] = {
        {"file:///C:/a.mp3", true, "MP3"},
        {"file:///C:/a.Mp2", true, "MP2"},
        {"file:///C:/list.m3u", true, "M3U"},
        {"file:///C:/a.xyz", false, ""},
        {"file:///C:/dir.mp3/noext", false, ""},
        {"http://host/stream", true, "MP3"},  // a claimed non-file protocol
        {"ftp://host/stream", false, ""},
    };
    for (const Case& c : cases) {
        std::string extension;
        EXPECT_EQ(player->GetExtension(c.url, &extension), c.found) << c.url;
        EXPECT_EQ(extension, c.extension) << c.url;
    }
    std::string protocol;
    EXPECT_TRUE(player->GetProtocol("http://x", &protocol));
    EXPECT_EQ(protocol, "http");
    EXPECT_FALSE(player->GetProtocol("C:\\a.mp3", &protocol));
    EXPECT_TRUE(player->IsSupportedExtension("MP3"));
    EXPECT_FALSE(player->IsSupportedExtension("mp3"));
    EXPECT_TRUE(player->IsSupportedProtocol("file"));
    EXPECT_EQ(player->FindPmiEntry("C:\\noinput.mp3", false), nullptr);
    EXPECT_NE(player->FindPmiEntry("C:\\a.mp3", false), nullptr);
}

TEST_F(PlayerTest, AnItemOfJobModeOneLeavesTheListWhenItEnds)
{
    Player* player = NewWaveOutPlayer(0);
    PlayListItem* job = new PlayListItem("file:///C:/auto-job.mp3");
    job->jobMode = 1;
    player->GetPlayList()->AddItem(job, false);
    Add(player, {"file:///C:/auto-kept.mp3"});
    Post(player, kEventPlay);
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlayListEnd) == 1; }));
    Settle(player);
    ASSERT_EQ(player->GetPlayList()->CountItems(), 1);
    EXPECT_EQ(player->GetPlayList()->ItemAt(0)->Url(), "file:///C:/auto-kept.mp3");
}

// ---- conversion batches -------------------------------------------------------

TEST_F(PlayerTest, ABatchEndsWithStoppedAndDoneOnceAndDropsItsTarget)
{
    Player* player = NewWaveOutPlayer(0);
    Add(player, {"file:///C:/auto1.wav", "file:///C:/auto2.mp3"});
    Post(player, kEventPlay);
    ASSERT_TRUE(WaitFor([&] { return CountMessages(kNotifyBatchDone) == 1; }));
    Settle(player);
    std::vector<Message> expected = {{0x4CA, 0}, {0x4CA, 1}, {0x4C9, 0}, {0x4C8, 0}};
    EXPECT_EQ(Messages(), expected);
    // The target is gone: the Stop and the Error that follow reach nobody.
    Post(player, kEventError);
    Post(player, kEventStop);
    Settle(player);
    EXPECT_EQ(Messages(), expected);
}

TEST_F(PlayerTest, ANewBatchAfterACancelGetsNoneOfTheOldBatchesMessages)
{
    Player* player = NewWaveOutPlayer(0);
    Add(player, {"file:///C:/long1.mp3", "file:///C:/long2.mp3"});
    Post(player, kEventPlay);
    Settle(player);
    // Cancel, then at once the next batch, as the application does it.
    HWND second = NewRecordingWindow();
    Post(player, kEventStopAndRelease);
    Post(player, kEventError);
    player->SetConversionMode(0);
    Post(player, kEventStopAndRelease);
    NotifyTarget* target = new NotifyTarget;
    target->owner = second;
    player->SetNotifyTarget(target);
    player->GetPlayList()->RemoveAll();
    Add(player, {"file:///C:/auto-new.mp3"});
    Post(player, kEventPlay);
    ASSERT_TRUE(WaitFor([&] { return CountMessages(kNotifyBatchDone) == 2; }));
    Settle(player);
    // The old target got the cancel's pair (an end that is no finished
    // batch), the new one its own batch's.
    EXPECT_EQ(Messages(), (std::vector<Message>{{0x4C9, 0}, {0x4C8, kBatchFailed}, {0x4CA, 0}, {0x4C9, 0},
                                                {0x4C8, kBatchFinished}}));
    DestroyWindow(second);
}

// ---- the players and their items ----------------------------------------------

TEST_F(PlayerTest, UnitsReportToThePlayerThatBuiltThemNotTheOneCreatedLast)
{
    Player* first = NewWaveOutPlayer();
    Player* second = NewPlayer({}, -1, 0);
    Add(first, {"file:///C:/auto-b.mp3"});
    // The second player becomes the context's current one in the middle of
    // the first player's build: the output must still report to the first.
    g_hijack = second;
    Post(first, kEventPlay);
    bool ended = WaitFor([&] { return CountUi(kEventPlayListEnd) == 1; });
    g_hijack = nullptr;
    EXPECT_TRUE(ended);
    Settle(first);
    EXPECT_EQ(Messages(), (std::vector<Message>{{0x4CC, 0}, {0x4CA, 0}, {0x4C9, 0}}));
}

TEST_F(PlayerTest, EventsNamingFreedItemsNeverReachTheUnits)
{
    Player* player = NewWaveOutPlayer();
    Settle(player);
    record.uiCodes.clear();
    g_gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Hold the event thread in a relay while items come and go behind it.
    player->AcceptEvent(new TextEvent(kEventStatusText, "hold"));
    ASSERT_TRUE(WaitFor([&] { return !record.uiCodes.empty(); }));
    Add(player, {"file:///C:/gone.mp3", "file:///C:/kept.mp3"});
    player->GetPlayList()->RemoveAt(0);
    SetEvent(g_gate);
    Settle(player);
    CloseHandle(g_gate);
    g_gate = nullptr;
    // ItemAdded of the removed item is dropped; the kept item's is relayed.
    EXPECT_EQ(CountUi(kEventItemAdded), 1);
    EXPECT_EQ(CountUi(kEventItemsRemoved), 1);
}

// An item that is always allocated in the same place: a new one takes the
// address of the one freed before it, as an allocator may do at any time.
class ReusedItem : public PlayListItem {
public:
    using PlayListItem::PlayListItem;
    static void* operator new(size_t size)
    {
        EXPECT_LE(size, sizeof storage_);
        return storage_;
    }
    static void operator delete(void*) {}

private:
    alignas(std::max_align_t) static unsigned char storage_[sizeof(PlayListItem) + 64];
};
alignas(std::max_align_t) unsigned char ReusedItem::storage_[sizeof(PlayListItem) + 64];

TEST_F(PlayerTest, EventsNamingAnItemGoneFromItsPlaceAreDroppedThoughANewItemTookIt)
{
    Player* player = NewWaveOutPlayer();
    PlayListManager* list = player->GetPlayList();
    Settle(player);
    record.uiCodes.clear();
    g_gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    player->AcceptEvent(new TextEvent(kEventStatusText, "hold"));
    ASSERT_TRUE(WaitFor([&] { return !record.uiCodes.empty(); }));
    // Behind the held relay: b becomes current, has its tags read, and is
    // removed; c is listed at the very address b had.
    list->AddItem(new PlayListItem("file:///C:/a.mp3"), false);
    PlayListItem* b = new ReusedItem("file:///C:/b.mp3");
    list->AddItem(b, false);
    uint32_t bSerial = b->serial;
    list->SetCurrentIndex(1);
    player->AcceptEvent(new ItemListEvent(kEventMetaDataUpdated, {b}, {bSerial}, list));
    list->RemoveAt(1);
    PlayListItem* c = new ReusedItem("file:///C:/c.mp3");
    list->AddItem(c, false);
    ASSERT_EQ(static_cast<void*>(c), static_cast<void*>(b));
    EXPECT_NE(c->serial, bSerial);
    player->AcceptEvent(new ItemListEvent(kEventMetaDataUpdated, {c}, {c->serial}, list));
    SetEvent(g_gate);
    Settle(player);
    CloseHandle(g_gate);
    g_gate = nullptr;
    // a's and c's ItemAdded, a made current on its add and again when b went,
    // c's tags; none of b's.
    EXPECT_EQ(CountUi(kEventItemAdded), 2);
    EXPECT_EQ(CountUi(kEventCurrentItemChanged), 2);
    EXPECT_EQ(CountUi(kEventMetaDataUpdated), 1);
    EXPECT_EQ(CountUi(kEventItemsRemoved), 1);
    list->RemoveAll();
}

}  // namespace

namespace {

// The visualisers alive, as their owner sees them.
struct LiveDisplays {
    Mutex lock;
    std::vector<const CWaveDisplay*> alive;
    bool Alive(const CWaveDisplay* display)
    {
        MutexLock hold(lock);
        return std::find(alive.begin(), alive.end(), display) != alive.end();
    }
};

}  // namespace

TEST_F(PlayerTest, NoOutputFeedsAVisualiserOnceItsOwnerHasSetNone)
{
    // An output feeds whatever it holds, block after block, while the owner
    // swaps visualisers and destroys each one as soon as it has set none.
    Player player(context.get());
    LiveDisplays live;
    std::atomic<bool> done{false};
    std::atomic<int> fedDead{0};
    std::atomic<int> fed{0};
    std::unique_ptr<Thread> feeder(Thread::CreateThread());
    struct Feed {
        Player* player;
        LiveDisplays* live;
        std::atomic<bool>* done;
        std::atomic<int>* fed;
        std::atomic<int>* fedDead;
    } feed{&player, &live, &done, &fed, &fedDead};
    ASSERT_TRUE(feeder->Create(
        [](void* argument) {
            Feed* f = static_cast<Feed*>(argument);
            while (!*f->done) {
                WaveDisplayHold hold(f->player);
                if (!hold.get())
                    continue;
                ++*f->fed;
                if (!f->live->Alive(hold.get()))
                    ++*f->fedDead;
            }
        },
        &feed));
    for (int round = 0; round < 2000 || (fed < 100 && round < 1000000); ++round) {
        CWaveDisplay* display = new CWaveDisplay;
        {
            MutexLock hold(live.lock);
            live.alive.push_back(display);
        }
        player.SetWaveDisplay(display);
        player.SetWaveDisplay(nullptr);
        {
            MutexLock hold(live.lock);
            live.alive.clear();
        }
        delete display;
    }
    done = true;
    feeder->Join();
    EXPECT_GT(fed.load(), 0);
    EXPECT_EQ(fedDead.load(), 0);
}
