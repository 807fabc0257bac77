// The CD output against a scripted drive: the player's queue shows what it
// reported, the drive's log what it asked, and the CD lock is checked from
// other threads whenever something is reported.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CdOutput.h"
#include "CdTrackInfo.h"
#include "EngineContext.h"
#include "FakeMixer.h"
#include "WaveOutOutput.h"
#include "MessageBoxSeam.h"
#include "Mutex.h"
#include "EventInbox.h"
#include "PlayerEvent.h"
#include "PropertyStore.h"
#include "Pump.h"
#include "RegistrySettings.h"
#include "ScriptedCdDrive.h"
#include "TestEnv.h"
#include "UnitRegistration.h"

namespace {

// True when another thread gets the CD lock: false when the caller holds it
// (it waits here) or when the lock was left held. The bound is generous: a
// worker that holds the lock for a moment on a loaded machine is no fault.
bool CdLockFree()
{
    bool free = false;
    std::thread probe([&free] {
        free = CdOutputMutex().Acquire(10000);
        if (free)
            CdOutputMutex().Release();
    });
    // The join makes the caller wait while the probe tries, and it makes the probe's write to
    // `free` visible before the return.
    probe.join();
    return free;
}

// A player's inbox that checks the CD lock whenever a unit reports something.
class RecordingPlayer : public EventInbox {
public:
    // The check comes before the event is queued: once it is in the inbox, the test's thread may
    // take and delete it, and its code could no longer be read here. It runs on the reporting
    // thread, so a lock held by that thread makes the probe time out.
    int AcceptEvent(PlayerEvent* event) override
    {
        if (event && (event->code == kEventErrorText || event->code == kEventCdDiscInfo) && !CdLockFree())
            reportsUnderLock++;
        return EventInbox::AcceptEvent(event);
    }
    // Atomic because the output's worker reports from its own thread while the test's thread reads
    // the count in TearDown.
    std::atomic<int> reportsUnderLock{0};
};

std::atomic<int> g_boxesUnderLock{0};
// The handler that was installed before SetUp put CheckedBox in its place. CheckedBox passes each
// box on to it, so the recorded boxes stay complete, and TearDown puts it back.
KovaMessageBoxHandler g_recorder = nullptr;

int CheckedBox(HWND owner, const char* text, const char* caption, UINT type, const wchar_t* wide)
{
    if (!CdLockFree())
        g_boxesUnderLock++;
    return g_recorder(owner, text, caption, type, wide);
}

// The length of every track of the standard disc, in seconds.
const std::initializer_list<int> kDisc = {180, 240, 200, 150, 300, 60};

class CdOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.reset(CreateEngineContext());
        // Makes the recording inbox the place where the output's reports arrive. It is set before
        // a test calls Make.
        context->currentPlayer = &player;
        context->settings->SetString("CDROM", "D:");
        drive.Disc(kDisc);
        drive.requireOpen = true;
        kova::testing::ClearMessageBoxes();
        g_boxesUnderLock = 0;
        g_recorder = KovaSetMessageBoxHandler(CheckedBox);
    }
    void TearDown() override
    {
        // The outputs are locals of the tests and are gone by now, so their workers post nothing
        // more. What is still queued is deleted, and then the lock counts of the whole test are
        // judged.
        KovaSetMessageBoxHandler(g_recorder);
        SetCdTrackInfoHook(nullptr);
        DrainEvents();
        EXPECT_EQ(player.reportsUnderLock.load(), 0);
        EXPECT_EQ(g_boxesUnderLock.load(), 0);
        EXPECT_TRUE(CdLockFree());
    }

    std::unique_ptr<CDOuputDevice> Make() { return std::unique_ptr<CDOuputDevice>(new CDOuputDevice(context.get())); }

    // Takes events until one with `code` arrives. MediaTime events are only
    // counted and the last one kept; every other event is kept.
    PlayerEvent* WaitFor(int32_t code, DWORD timeoutMs = 5000)
    {
        // The unsigned difference of two tick counts stays right when the counter wraps. The inbox
        // is asked in slices of 20 ms, so the time limit is checked even when nothing arrives.
        DWORD start = GetTickCount();
        while (GetTickCount() - start < timeoutMs) {
            PlayerEvent* event = nullptr;
            if (!player.TakeEvent(&event, 20) || !event)
                continue;
            // Keep takes ownership, so the returned pointer is borrowed. A MediaTime event lives
            // until the next one is kept, any other until Forget or the end of the test.
            Keep(event);
            if (event->code == code)
                return event;
        }
        return nullptr;
    }
    // Takes what has been reported so far, without waiting for more.
    void TakeQueued()
    {
        PlayerEvent* event = nullptr;
        while (player.TakeEvent(&event, 0))
            if (event)
                Keep(event);
    }
    void Keep(PlayerEvent* event)
    {
        // The code is noted for MediaTime too, so Count and the order in `codes` cover it, while
        // First, which searches `kept`, cannot find one.
        codes.push_back(event->code);
        if (event->code == kEventMediaTime) {
            lastTime.reset(static_cast<MediaTimeEvent*>(event));
        } else {
            if (event->code == kEventErrorText)
                errors.push_back(static_cast<TextEvent*>(event)->text);
            kept.emplace_back(event);
        }
    }
    // Waits until MediaTime reports `seconds` into the track.
    bool WaitForTime(int seconds)
    {
        // Times other than the wanted one are passed over, and the events between them are kept by
        // WaitFor. The position is cut to whole seconds before it is compared.
        DWORD start = GetTickCount();
        while (GetTickCount() - start < 5000) {
            if (!WaitFor(kEventMediaTime, 5000))
                return false;
            if (static_cast<int>(lastTime->position) == seconds)
                return true;
        }
        return false;
    }
    // Waits until the worker has asked the drive for its status `polls` more
    // times, then takes what the polls before the last posted: the worker
    // posts what a poll found before it asks again.
    bool WaitForPolls(size_t polls)
    {
        // The target counts from the status commands already logged, which include those that read
        // the table of contents. With 20 in the log, 5 polls mean waiting for 25.
        size_t target = drive.Commands("status ").size() + polls;
        if (!PumpUntil([&] { return drive.Commands("status ").size() >= target; }, 30000))
            return false;
        TakeQueued();
        return true;
    }
    // Unit reports show their boxes from threads of their own: a test waits for
    // them, so that none turns up in the next test.
    void WaitForBoxes(size_t count)
    {
        kova::testing::WaitForMessageBoxes(count);
        EXPECT_EQ(kova::testing::MessageBoxes().size(), count);
    }
    void DrainEvents()
    {
        // Taking an event passes its ownership to the taker, so what no test looked at has to be
        // deleted here.
        PlayerEvent* event = nullptr;
        while (player.TakeEvent(&event, 0))
            delete event;
    }
    int Count(int32_t code) const
    {
        int n = 0;
        for (int32_t c : codes)
            n += c == code;
        return n;
    }
    template <class Event>
    Event* First(int32_t code) const
    {
        // Gives the oldest kept event with this code, or null. The cast is unchecked: the caller
        // has to name the event type that belongs to the code.
        for (const auto& e : kept)
            if (e->code == code)
                return static_cast<Event*>(e.get());
        return nullptr;
    }
    void Forget()
    {
        // Destroys the kept events, so pointers obtained from WaitFor or First must not be used
        // afterwards.
        codes.clear();
        kept.clear();
        errors.clear();
        lastTime.reset();
    }
    // The alias the output opened for its commands: the first one opened.
    std::string CommandAlias()
    {
        auto opens = drive.Commands("open ");
        if (opens.empty())
            return "";
        const std::string& open = opens.front();
        // " alias " has 7 characters and the closing " wait" has 5. In "open x alias D:7 wait" the
        // match is at 6, the alias starts at 13, and 21 - 13 - 5 leaves the 3 characters "D:7".
        size_t at = open.find(" alias ") + 7;
        return open.substr(at, open.size() - at - 5);
    }

    // Members are destroyed in reverse order: the context goes before the player it points to, and
    // the drive goes last.
    ScriptedCdDrive drive;
    RecordingPlayer player;
    std::unique_ptr<EngineContext> context;
    std::vector<int32_t> codes;
    std::vector<std::unique_ptr<PlayerEvent>> kept;
    std::vector<std::string> errors;
    std::unique_ptr<MediaTimeEvent> lastTime;
};

TEST_F(CdOutput, PlaysTheTrackTheItemNamesAndClosesTheDriveAfterwards)
{
    struct Case {
        const char* item;
        const char* play;  // after the alias
    } cases[] = {
        {"D:\\Track05.cda", "from 5:0 to 6:0"},
        {"D:\\Track5.cda", "from 5:0 to 6:0"},
        {"file://D|/Track03.cda", "from 3:0 to 4:0"},
        {"file://D|/Disc 2/Track04.cda", "from 4:0 to 5:0"},  // digits of a folder do not count
        {"D:\\Track06.cda", "from 6"},                         // the last track plays to the end
    };
    for (const Case& c : cases) {
        // Log and aliases start empty for each item, since CommandAlias takes the first open in
        // the log and the checks below compare whole lists.
        drive.Set([&] {
            drive.log.clear();
            drive.aliases.clear();
        });
        Forget();
        std::string alias;
        {
            // The output lives in a scope of its own: its destructor has to run before the stop
            // command and the closed aliases are checked below.
            auto output = Make();
            ASSERT_EQ(output->SetTo(c.item), 0) << c.item;
            alias = CommandAlias();
            EXPECT_EQ(alias.compare(0, 2, "D:"), 0) << alias;
            // The whole list is compared, so a second play command would fail the test as well.
            EXPECT_EQ(drive.Commands("play "), std::vector<std::string>{"play " + alias + " " + c.play}) << c.item;

            auto* disc = WaitFor(kEventCdDiscInfo) ? First<CdDiscInfoEvent>(kEventCdDiscInfo) : nullptr;
            ASSERT_NE(disc, nullptr);
            EXPECT_EQ(disc->trackCount, 6);
            // Starts 2, 182, 422, 622, 772, 1072 s: digit sums 57; 1130 s from
            // the first track to the lead-out.
            EXPECT_EQ(disc->freedbId, 0x39046A06u);
            // The getter has to agree with the event. The id is put together from 57 = 0x39 in the
            // top byte, 1130 = 0x046A in the middle two and 6 tracks in the lowest.
            EXPECT_EQ(output->GetCddbId(), 0x39046A06u);
            EXPECT_EQ(disc->cdIndexId.size(), 28u);
            EXPECT_EQ(disc->cdIndexId, output->GetCdIndexId());
            EXPECT_EQ(output->GetCdInfo()->trackCount, 6);
            // The first time report shows that the polling has begun, so both aliases have been
            // opened before the output is destroyed.
            ASSERT_TRUE(WaitFor(kEventMediaTime)) << c.item;
            EXPECT_EQ(drive.Mode(), "playing");
        }
        // One stop only, sent through the command alias and not the polling one.
        EXPECT_EQ(drive.Commands("stop "), std::vector<std::string>{"stop " + alias + " wait"});
        EXPECT_EQ(drive.Aliases("open"), std::vector<std::string>{}) << c.item;
        EXPECT_EQ(drive.Aliases("closed").size(), 2u) << "the command and the polling alias";
        EXPECT_TRUE(kova::testing::MessageBoxes().empty());
    }
}

TEST_F(CdOutput, AnEmptyDriveSettingUsesTheCdaudioDevice)
{
    context->settings->SetString("CDROM", "");
    {
        auto output = Make();
        ASSERT_EQ(output->SetTo("D:\\Track01.cda"), 0);
        ASSERT_TRUE(WaitFor(kEventMediaTime));
    }
    auto opens = drive.Commands("open ");
    ASSERT_EQ(opens.size(), 2u);
    // Exactly 40 characters are compared, which ends inside the word "alias": the name that
    // follows is not fixed.
    for (const std::string& open : opens)
        EXPECT_EQ(open.compare(0, 40, "open cdaudio type cdaudio shareable alia"), 0) << open;
    EXPECT_EQ(CommandAlias().compare(0, 7, "cdaudio"), 0);
}

TEST_F(CdOutput, MediaInfoOnceThenTheTimeEachSecond)
{
    // The second track is longer than an hour, so that the hours field of the time gets a value
    // other than 0.
    drive.Disc({100, 4000, 100});
    auto output = Make();
    ASSERT_EQ(output->SetTo("D:\\Track02.cda"), 0);
    ASSERT_NE(WaitFor(kEventMediaTime), nullptr);
    auto* info = First<MediaInfoEvent>(kEventMediaInfo);
    ASSERT_NE(info, nullptr);
    // `codes` keeps the order of arrival, so the first media info has to stand before the first
    // time.
    EXPECT_LT(std::find(codes.begin(), codes.end(), kEventMediaInfo),
              std::find(codes.begin(), codes.end(), kEventMediaTime));
    EXPECT_EQ(info->totalSeconds, 4000.0f);
    EXPECT_STREQ(info->location, "CD Track 2");
    ASSERT_EQ(info->attached.size(), 1u);
    ASSERT_EQ(info->attached[0]->code, kEventStreamInfo);
    auto* stream = static_cast<StreamInfoEvent*>(info->attached[0]);
    // The track is described as frames of one second each: 4000 frames of 1.0 s give the 4000 s of
    // the track.
    EXPECT_EQ(stream->totalFrames, 4000);
    EXPECT_EQ(stream->secondsPerFrame, 1.0f);
    EXPECT_EQ(stream->sampleRate, 44100);
    // 44100 samples * 16 bits * 2 channels = 1411200 bits a second.
    EXPECT_EQ(stream->bitRate, 1411200);
    EXPECT_EQ(stream->channels, 2) << "CD audio is stereo";

    struct Case {
        int seconds, hours, minutes, rest;
    } times[] = {{65, 0, 1, 5}, {3725, 1, 2, 5}, {3999, 1, 6, 39}};
    int at = 0;
    for (const Case& c : times) {
        // Advance moves by frames, 75 to a second, and relative to the present place: from 65 to
        // 3725 it is 3660 * 75 = 274500. The last stop, 3999 = 3600 + 6 * 60 + 39, is one second
        // short of the end, so no track end may show.
        drive.Advance((c.seconds - at) * 75);
        at = c.seconds;
        ASSERT_TRUE(WaitForTime(c.seconds)) << c.seconds;
        EXPECT_EQ(lastTime->hours, c.hours);
        EXPECT_EQ(lastTime->minutes, c.minutes);
        EXPECT_EQ(lastTime->seconds, c.rest);
    }
    EXPECT_EQ(Count(kEventMediaInfo), 1);
    EXPECT_EQ(Count(kEventTrackEnd), 0);
}

TEST_F(CdOutput, ThePollAsksOnlyForTheStatus)
{
    auto output = Make();
    ASSERT_EQ(output->SetTo("D:\\Track02.cda"), 0);
    ASSERT_TRUE(WaitFor(kEventMediaTime));
    // The drive is not advanced during these polls, so the position stays in the same second.
    ASSERT_TRUE(WaitForPolls(30));
    // The time goes out when its second changes, not on every poll.
    EXPECT_EQ(Count(kEventMediaTime), 1);
    // The table of contents is read once, when the disc is opened.
    int tableQueries = 0;
    for (const std::string& c : drive.Commands("status "))
        tableQueries += c.find(" position track ") != std::string::npos ||
                        c.find(" length track ") != std::string::npos || c.find(" type track ") != std::string::npos;
    // Position, length and type are asked once for each of the 6 tracks, 18 questions in all. A
    // poll that read the table again would push the count past that.
    EXPECT_EQ(tableQueries, 3 * 6);
}

TEST_F(CdOutput, TheItemEndsOnceWhenTheDriveLeavesTheTrack)
{
    // Each case says how the drive leaves the track. 240 * 75 frames take it through all of track
    // 2 to the start of track 3, and 60 * 75 through the last track to the end of the disc.
    struct Case {
        const char* what;
        const char* item;
        std::function<void(ScriptedCdDrive&)> then;
        // False for the drive that has gone silent: whether its aliases were closed is then not
        // checked.
        bool aliasesClosed;
        // False for the track the disc lacks: no time is ever reported for it, so waiting for one
        // would fail the case.
        bool plays = true;
    } cases[] = {
        {"plays into the next track", "D:\\Track02.cda", [](ScriptedCdDrive& d) { d.Advance(240 * 75); }, true},
        {"plays the last track to the end of the disc", "D:\\Track06.cda",
         [](ScriptedCdDrive& d) { d.Advance(60 * 75); }, true},
        {"the disc is taken out", "D:\\Track02.cda", [](ScriptedCdDrive& d) { d.Set([&] { d.present = false; }); },
         true},
        {"the drive stops answering", "D:\\Track02.cda", [](ScriptedCdDrive& d) { d.Set([&] { d.silent = true; }); },
         false},
        {"a track the disc does not have", "D:\\Track100.cda", [](ScriptedCdDrive&) {}, true, false},
    };
    for (const Case& c : cases) {
        // A case may leave the disc out or the drive silent, so everything is put back before the
        // next output is made.
        drive.Set([&] {
            drive.Disc(kDisc);
            drive.present = true;
            drive.silent = false;
            drive.aliases.clear();
            drive.log.clear();
        });
        Forget();
        {
            auto output = Make();
            ASSERT_EQ(output->SetTo(c.item), 0) << c.what;
            if (c.plays) {
                ASSERT_TRUE(WaitFor(kEventMediaTime)) << c.what;
            }
            c.then(drive);
            ASSERT_TRUE(WaitFor(kEventTrackEnd)) << c.what;
            // The poll has ended: nothing follows the end. Nothing can, so the
            // wait only gives a poll that went on the time to show itself.
            size_t seen = codes.size();
            // No event is expected to carry the code -1, so this runs its full 200 ms and keeps
            // whatever turns up, which the comparison of sizes then shows.
            WaitFor(-1, 200);
            EXPECT_EQ(codes.size(), seen) << c.what;
        }
        // Counted after the output is gone, so an end posted by its destructor would be noticed
        // only if it had been taken; the count covers what the waits above collected.
        EXPECT_EQ(Count(kEventTrackEnd), 1) << c.what;
        EXPECT_EQ(Count(kEventError), 0) << c.what;
        if (c.aliasesClosed) {
            EXPECT_EQ(drive.Aliases("open"), std::vector<std::string>{}) << c.what;
        }
    }
}

TEST_F(CdOutput, PauseResumeSeekAndStopDriveTheDrive)
{
    auto output = Make();
    ASSERT_EQ(output->SetTo("D:\\Track03.cda"), 0);
    std::string alias = CommandAlias();
    // Ten seconds into the track, so that the pause is tested at a place other than its start.
    drive.Advance(10 * 75);
    ASSERT_TRUE(WaitForTime(10));

    output->Pause();
    EXPECT_EQ(drive.Commands("pause ").back(), "pause " + alias + " wait");
    EXPECT_EQ(drive.Mode(), "paused");
    // The scripted drive is told to move on while paused; the position must not follow.
    drive.Advance(20 * 75);
    ASSERT_TRUE(WaitForPolls(5));
    EXPECT_EQ(lastTime->position, 10.0f) << "a paused drive keeps its place";

    // A seek while paused leaves the drive paused at the new place.
    EXPECT_EQ(output->ChangePosition(50), 0);
    // The target is written as track:minute:second, so 50 seconds into track 3 is 3:0:50. Playing
    // up to "4" stops at the start of the next track.
    EXPECT_EQ(drive.Commands("play ").back(), "play " + alias + " from 3:0:50 to 4");
    EXPECT_EQ(drive.Mode(), "paused");
    ASSERT_TRUE(WaitForTime(50));

    output->Resume();
    EXPECT_EQ(drive.Commands("resume ").back(), "resume " + alias + " wait");
    EXPECT_EQ(drive.Mode(), "playing");
    EXPECT_EQ(output->ChangePosition(125), 0);
    // 125 seconds are 2 minutes and 5 seconds, hence 3:2:5. This time the drive was playing before
    // the seek and has to play on after it.
    EXPECT_EQ(drive.Commands("play ").back(), "play " + alias + " from 3:2:5 to 4");
    EXPECT_EQ(drive.Mode(), "playing");
    ASSERT_TRUE(WaitForTime(125));

    // PauseDevice sends a stop, where Pause above sent a pause.
    EXPECT_EQ(output->PauseDevice(true), 0);
    EXPECT_EQ(drive.Commands("stop ").back(), "stop " + alias + " wait");
    EXPECT_EQ(drive.Mode(), "stopped");
    // The polls go on after the stop. Several are awaited, because it is a poll that could mistake
    // the stopped drive for the end of the track.
    ASSERT_TRUE(WaitForPolls(5));
    EXPECT_EQ(Count(kEventTrackEnd), 0) << "a stop by the player is no end of the track";

    output.reset();
    // The close of the command alias is the last command of all, so the polling alias has been
    // closed before it.
    EXPECT_EQ(drive.log.back(), "close " + alias + " wait");
    EXPECT_EQ(drive.Aliases("open"), std::vector<std::string>{});
}

TEST_F(CdOutput, ADriveThatCannotBeUsedIsReportedWithTheLockFree)
{
    // `init` is what Init returns, while SetTo returns 68 in every case. `reports` lists the error
    // texts of both calls together, in the order they arrive.
    struct Case {
        const char* what;
        std::function<void()> script;
        int init;
        std::vector<std::string> reports;
    } cases[] = {
        {"no CD audio device", [&] { drive.drives = 0; }, 4001, {"MCI error 306", "Can't open CD ROM!"}},
        {"a drive that answers nothing", [&] { drive.silent = true; }, 4001, {"MCI error 277", "Can't open CD ROM!"}},
        {"no disc", [&] { drive.present = false; }, 71, {"Can't open CD ROM!", "Can't open CD ROM!"}},
        {"no drive setting",
         [&] {
             HKEY key = nullptr;
             ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\KOVA\\KOVA\\Settings", 0, KEY_SET_VALUE, &key),
                       ERROR_SUCCESS);
             RegDeleteValueA(key, "CDROM");
             RegCloseKey(key);
         },
         4001, {"Can't open CD ROM!"}},
    };
    for (const Case& c : cases) {
        // The settings a script may change are restored first and the script runs after them, so
        // that the last case deletes a CDROM value that has just been written.
        drive.drives = 1;
        drive.silent = false;
        drive.present = true;
        drive.aliases.clear();
        drive.log.clear();
        context->settings->SetString("CDROM", "D:");
        c.script();
        Forget();
        kova::testing::ClearMessageBoxes();
        {
            auto output = Make();
            // Init is called directly and then again by way of SetTo, which is why two disc infos
            // are expected below.
            EXPECT_EQ(output->Init(nullptr), c.init) << c.what;
            EXPECT_EQ(output->SetTo("D:\\Track02.cda"), 68) << c.what;
            EXPECT_TRUE(CdLockFree()) << c.what;
            EXPECT_TRUE(drive.Commands("play ").empty()) << c.what;
            // A refused item starts no worker: all was reported before SetTo returned.
            TakeQueued();
            EXPECT_EQ(errors, c.reports) << c.what;
            // Each error text comes with one kEventError, so the two counts have to match.
            EXPECT_EQ(Count(kEventError), static_cast<int>(c.reports.size())) << c.what;
            auto* disc = First<CdDiscInfoEvent>(kEventCdDiscInfo);
            ASSERT_NE(disc, nullptr) << c.what;
            // A drive that cannot be read still gives a disc info, but an empty one: no tracks and
            // no ids.
            EXPECT_EQ(disc->trackCount, 0);
            EXPECT_EQ(disc->freedbId, 0u);
            EXPECT_EQ(disc->cdIndexId, "");
            EXPECT_EQ(Count(kEventCdDiscInfo), 2) << "one from Init, one from SetTo";
        }
        EXPECT_EQ(drive.Aliases("open"), std::vector<std::string>{}) << c.what;
        // As many boxes as error texts are awaited, so that a late one does not count towards the
        // next case.
        WaitForBoxes(c.reports.size());
    }
}

TEST_F(CdOutput, APollThatCannotOpenTheDriveStopsThePlayer)
{
    // Nothing could tell the end of the track: the item must not play for ever.
    drive.opensLeft = 1;
    // The one open the drive still allows goes to the command alias, so SetTo succeeds and only
    // the poll's own open is refused.
    auto output = Make();
    ASSERT_EQ(output->SetTo("D:\\Track02.cda"), 0);
    ASSERT_TRUE(WaitFor(kEventError));
    // The text has to come before kEventError: the list is compared as soon as that event is seen.
    EXPECT_EQ(errors, std::vector<std::string>{"Can't open CD ROM!"});
    EXPECT_EQ(Count(kEventTrackEnd), 0);
    output.reset();
    // The alias that was opened for the commands has to be closed even though the poll never got
    // one.
    EXPECT_EQ(drive.Aliases("open"), std::vector<std::string>{});
    WaitForBoxes(1);
}

TEST_F(CdOutput, ItemsWithoutATrackNumberFromOneToAHundredAreRefused)
{
    // The number is read from the file name: without digits it counts as 0, and the 1 of the
    // folder "cd1" is not used. Track 100 is within the limit and 101 is the first number above
    // it. Where `report` is null, only the refusal and the single error are checked, not the text.
    struct Case {
        const char* item;
        const char* report;
    } cases[] = {
        {"D:\\Track.cda", "Wrong track number:0"},
        {"D:\\Track0.cda", "Wrong track number:0"},
        {"D:\\Track101.cda", "Wrong track number:101"},
        {"file://D|/cd1/Track.cda", "Wrong track number:0"},
        {"D:\\Track99999999999999999999.cda", nullptr},  // no overflow; refused all the same
    };
    for (const Case& c : cases) {
        drive.Set([&] {
            drive.aliases.clear();
            drive.log.clear();
        });
        Forget();
        {
            auto output = Make();
            EXPECT_EQ(output->SetTo(c.item), 69) << c.item;
            // As above, the error text is expected ahead of kEventError. If no error comes, the
            // wait ends after 2 seconds and the size check fails.
            WaitFor(kEventError, 2000);
            ASSERT_EQ(errors.size(), 1u) << c.item;
            if (c.report) {
                EXPECT_EQ(errors[0], c.report);
            }
            EXPECT_TRUE(drive.Commands("play ").empty()) << c.item;
            EXPECT_TRUE(CdLockFree());
            WaitForBoxes(1);
            kova::testing::ClearMessageBoxes();
        }
        EXPECT_EQ(drive.Aliases("open"), std::vector<std::string>{}) << c.item;
    }
}

TEST_F(CdOutput, ATrackStartBeforeThePreviousOneIsShownWithTheLockFree)
{
    // Index 1 is the second track. Its start moves to frame 100, ahead of the first track, which
    // starts at 2 s or frame 150. The box shows that place as 00:01:25, because 100 frames are 1
    // second and 25 frames.
    drive.Set([&] { drive.tracks[1].startFrames = 100; });
    auto output = Make();
    ASSERT_EQ(output->SetTo("D:\\Track01.cda"), 0);
    WaitForBoxes(1);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Track pos < lastpos");
    EXPECT_EQ(boxes[0].text, "00:01:25");
    ASSERT_TRUE(WaitFor(kEventCdDiscInfo));
    EXPECT_EQ(First<CdDiscInfoEvent>(kEventCdDiscInfo)->trackCount, 6) << "the table is built anyway";
}

// Title look-ups the tests script.
struct Lookup {
    static std::atomic<int> calls;
    static std::string lastDrive;
    static int lastTrack;
    static const char* answer;  // null: no title
    static HANDLE entered;
    static std::atomic<HANDLE> release;  // null: answer at once

    static int Hook(char* title, const char* path, int track, char*, char*, size_t size)
    {
        // The title buffer works both ways: on entry it holds the drive, and the answer is written
        // over it.
        lastDrive = title;
        // A call with a path is noted as -2, so a check for a track number fails if the output
        // passes one.
        lastTrack = path ? -2 : track;
        calls++;
        // `release` is read once into a local, so the test can set it to null while a look-up is
        // still waiting on the handle.
        if (HANDLE wait = release.load()) {
            SetEvent(entered);
            WaitForSingleObject(wait, INFINITE);
        }
        if (!answer)
            return -1;
        std::snprintf(title, size, "%s", answer);
        return 0;
    }
};
std::atomic<int> Lookup::calls{0};
std::string Lookup::lastDrive;
int Lookup::lastTrack = 0;
const char* Lookup::answer = nullptr;
HANDLE Lookup::entered = nullptr;
std::atomic<HANDLE> Lookup::release{nullptr};

TEST_F(CdOutput, TheTitleComesFromTheLookUpOrNamesTheTrack)
{
    struct Case {
        const char* answer;
        const char* title;
    } cases[] = {{"Song Five", "Song Five"}, {nullptr, "CD Track 5"}};
    SetCdTrackInfoHook(Lookup::Hook);
    for (const Case& c : cases) {
        Forget();
        // The answer is set before SetTo, since the look-up may run as soon as the item has been
        // accepted.
        Lookup::answer = c.answer;
        Lookup::calls = 0;
        auto output = Make();
        ASSERT_EQ(output->SetTo("D:\\Track05.cda"), 0);
        ASSERT_TRUE(WaitFor(kEventMediaInfo));
        // Forget emptied the list at the start of the round, so this is the media info of the
        // present item and not that of the round before.
        EXPECT_STREQ(First<MediaInfoEvent>(kEventMediaInfo)->location, c.title);
        EXPECT_EQ(Lookup::calls.load(), 1);
        EXPECT_EQ(Lookup::lastDrive, "D:");
        EXPECT_EQ(Lookup::lastTrack, 5);
    }
}

TEST_F(CdOutput, AStopNeverWaitsForABlockedTitleLookUp)
{
    Lookup::answer = "Late";
    Lookup::calls = 0;
    // `entered` resets itself after one wait. `release` is a manual-reset event: once set it stays
    // set, so a later look-up passes through without being released again.
    Lookup::entered = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    Lookup::release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetCdTrackInfoHook(Lookup::Hook);
    // Deletes the output on another thread and tells whether that was done in time. The future of
    // std::async waits in its destructor, so `output`, which the task uses by reference, outlives
    // the task.
    auto deleteWithin = [](std::unique_ptr<CDOuputDevice> output, int ms) {
        auto done = std::async(std::launch::async, [&output] { output.reset(); });
        return done.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
    };

    // Stopped while the look-up blocks.
    auto first = Make();
    ASSERT_EQ(first->SetTo("D:\\Track02.cda"), 0);
    // Waits until the hook has been entered, so that the deletion below really meets a blocked
    // look-up.
    ASSERT_EQ(WaitForSingleObject(Lookup::entered, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(deleteWithin(std::move(first), 3000));

    // The end of the track is still seen while the title is awaited.
    auto second = Make();
    ASSERT_EQ(second->SetTo("D:\\Track03.cda"), 0);
    // Track 3 lasts 200 s, so this takes the drive to its end while the first item's look-up still
    // blocks the second one's.
    drive.Advance(200 * 75);
    ASSERT_TRUE(WaitFor(kEventTrackEnd));
    EXPECT_EQ(Count(kEventMediaInfo), 0);
    EXPECT_TRUE(deleteWithin(std::move(second), 3000));

    // Once the look-up answers, the abandoned one ends quietly and the one
    // queued behind it is skipped; the next item gets its title.
    SetEvent(Lookup::release.load());
    auto third = Make();
    ASSERT_EQ(third->SetTo("D:\\Track04.cda"), 0);
    ASSERT_TRUE(WaitFor(kEventMediaInfo));
    EXPECT_STREQ(First<MediaInfoEvent>(kEventMediaInfo)->location, "Late");
    // Exactly one media info: neither of the two deleted outputs may deliver a title late.
    EXPECT_EQ(Count(kEventMediaInfo), 1);
    EXPECT_EQ(Lookup::calls.load(), 2) << "the first and the third item";
    EXPECT_EQ(Lookup::lastTrack, 4);
    // Later look-ups through the hook answer at once again.
    Lookup::release = nullptr;
}

TEST_F(CdOutput, TheVolumeIsTheMixersCdLine)
{
    mixertest::FakeMixer mixer;  // a CD line of 0..65535
    mixertest::FakeMixerScope scope(&mixer);
    // The store is a local and is destroyed before the context, so the pointer to it is cleared at
    // the end of the test.
    PropertyStore properties;
    context->properties = &properties;

    // Without the player window's handle there is no mixer.
    {
        auto output = Make();
        ASSERT_EQ(output->SetTo("D:\\Track01.cda"), 0);
        int32_t left = -1, right = -1;
        // Without a mixer both volume calls still return 0, and the mixer is not even opened.
        EXPECT_EQ(output->GetVolume(&left, &right), 0);
        EXPECT_EQ(output->SetVolume(40, 40), 0);
        EXPECT_EQ(mixer.opened, 0);
    }

    properties.SetProperty("MainWindow", new IntPropertyValue(0x1234));
    {
        auto output = Make();
        // The mixer is opened by the constructor, before any item is set, and is given the
        // window's handle as its callback.
        EXPECT_EQ(mixer.opened, 1);
        EXPECT_EQ(mixer.callback, static_cast<DWORD_PTR>(0x1234));
        EXPECT_EQ(mixer.componentType, static_cast<DWORD>(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC));
        // Before the drive is open, volume requests do nothing.
        EXPECT_EQ(output->SetVolume(10, 10), 0);
        // The mixer is open at this point, yet the request must leave the line at 0.
        EXPECT_EQ(mixer.values[0], 0u);

        ASSERT_EQ(output->SetTo("D:\\Track01.cda"), 0);
        EXPECT_EQ(output->SetVolume(30, 70), 0);
        // The percentages are scaled to 0..65535 and rounded: 30 % is 19660.5 and becomes 19661,
        // 70 % is 45874.5 and becomes 45875. Reading them back gives 30 and 70 again.
        EXPECT_EQ(mixer.values[0], 19661u);
        EXPECT_EQ(mixer.values[1], 45875u);
        int32_t left = -1, right = -1;
        EXPECT_EQ(output->GetVolume(&left, &right), 70);
        EXPECT_EQ(left, 30);
        EXPECT_EQ(right, 70);
    }
    context->properties = nullptr;
}

TEST_F(CdOutput, TheMainPlayerRegistersItUnderItsName)
{
    ASSERT_TRUE(RegisterCDOuputDevice());
    // With `full` true the registry has to hold the CD output, with false it must not, although
    // its factory is registered both times.
    for (bool full : {true, false}) {
        UnitRegistries registries;
        ASSERT_TRUE(CreateUnitRegistries(full, &registries));
        UnitRegistryItem* entry = registries.pmo->Find("CDOuputDevice");
        if (full) {
            ASSERT_NE(entry, nullptr);
            // The factory returns void*, so the cast has to name PMO, the type the pointer had
            // when it was converted. The dynamic_cast then shows which class was really made.
            PMO* output = static_cast<PMO*>(entry->Factory()(context.get()));
            EXPECT_NE(dynamic_cast<CDOuputDevice*>(output), nullptr);
            delete output;
        } else {
            EXPECT_EQ(entry, nullptr) << "the converter plays no CD tracks";
        }
        // The four registries belong to the caller, who deletes them in each round.
        delete registries.lmc;
        delete registries.pmi;
        delete registries.pmo;
        delete registries.ui;
    }
    // Takes the factory out again, so that the registration does not outlast this test.
    SetUnitFactory("CDOuputDevice", nullptr);
}

}  // namespace
