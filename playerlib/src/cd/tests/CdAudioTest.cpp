// CD: the MCI helpers against a scripted drive.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CdAudio.h"
#include "ScriptedCdDrive.h"
#include "TestEnv.h"

namespace {

// Runs the MCI helpers against a scripted drive and checks both the values they hand back and the
// exact command text the drive logged. Tests that send commands create the drive first, then set
// its tracks, position, mode or failures before calling a helper. Structures passed in are zeroed
// or filled with known values, so that a field the helper wrote can be told from one it left
// alone. Track searching from a position is checked directly, without a drive.
CdInfo Blank()
{
    CdInfo info;
    std::memset(&info, 0, sizeof info);
    return info;
}

TEST(CdOpen, OpensOnlyWhenADeviceIsInstalled)
{
    ScriptedCdDrive drive;
    // Starts non-zero, so the check below proves that a successful open writes 0.
    unsigned long error = 1;
    EXPECT_EQ(CdOpen("D:", "D:12_34", &error), 0);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(drive.log.back(), "open D: type cdaudio shareable alias D:12_34 wait");
    // The caller shows the system's text for the error that refused the open.
    EXPECT_EQ(CdOpen("D:", "D:12_34", &error), -1);
    EXPECT_EQ(error, 289u) << "the alias is in use";
    // With no device the helper gives up after asking for the quantity, so the last command logged
    // is the query and not an open.
    drive.drives = 0;
    EXPECT_EQ(CdOpen("D:", "D:12_35", &error), -1);
    EXPECT_EQ(error, 306u) << "no CD audio device installed";
    EXPECT_EQ(drive.log.back(), "sysinfo cdaudio quantity wait");
    // The drive count is still 0, yet another error is expected: a query that fails must not be
    // taken for an answer of none.
    drive.silent = true;
    EXPECT_EQ(CdOpen("D:", "D:12_36", &error), -1);
    EXPECT_EQ(error, 277u);
}

TEST(CdOpen, AnAliasThatDoesNotFitTheCommandIsNeverSent)
{
    ScriptedCdDrive drive;
    // The alias built from this is longer still. The command must be refused whole, not sent cut
    // short.
    std::string device(200, 'D');  // a damaged CDROM setting
    EXPECT_EQ(CdOpen(device.c_str(), (device + "1_2").c_str()), -1);
    EXPECT_TRUE(drive.Commands("open").empty());
    // CdStop returns nothing, so the empty log is the only evidence that it sent no command.
    CdStop(std::string(150, 'x').c_str());
    EXPECT_TRUE(drive.Commands("stop").empty());
}

TEST(CdStatus, ReadsPositionTrackAndMode)
{
    ScriptedCdDrive drive;
    drive.Disc({180, 240, 200});
    // Track 2 starts at 150 + 180 * 75 = 13650, so the disc position is 18537 frames, or 04:07:12.
    // It differs from the track position, so mixing up the two would show.
    drive.positionFrames = drive.tracks[1].startFrames + 75 * 65 + 12;  // track 2 at 1:05:12
    struct Case {
        const char* mode;
        // "seeking" stands for any mode text outside the three that have their own value.
        int32_t expected;
    } modes[] = {{"playing", kCdPlaying}, {"paused", kCdPaused}, {"stopped", kCdStopped}, {"seeking", kCdOtherMode}};
    for (const Case& c : modes) {
        drive.mode = c.mode;
        CdStatus status;
        ASSERT_EQ(CdGetStatus("cd", &status), 0);
        EXPECT_EQ(status.mediaPresent, 1);
        EXPECT_EQ(status.mode, c.expected) << c.mode;
        EXPECT_EQ(status.track, 2);
        // Packs minutes, seconds and frames into one number: 1 * 10000 + 5 * 100 + 12 = 10512.
        EXPECT_EQ(status.trackPosM * 10000 + status.trackPosS * 100 + status.trackPosF, 10512);
        EXPECT_EQ(MsfToFrames(status.posM, status.posS, status.posF), drive.positionFrames);
    }
}

TEST(CdStatus, NoDiscAndSilentDrivesReadAsEmpty)
{
    ScriptedCdDrive drive;
    drive.Disc({180});
    drive.present = false;
    CdStatus status;
    // The filler makes sure that the 0 in mediaPresent was written by the call.
    memset(&status, 0x55, sizeof status);
    EXPECT_EQ(CdGetStatus("cd", &status), 0);
    EXPECT_EQ(status.mediaPresent, 0);
    EXPECT_EQ(drive.log.size(), 1u) << "nothing more is asked of an empty drive";

    drive.present = true;
    drive.silent = true;
    // Silence is not an error to the caller: the result is 0 with no disc present, the same as for
    // an empty drive.
    EXPECT_EQ(CdGetStatus("cd", &status), 0);
    EXPECT_EQ(status.mediaPresent, 0);
}

TEST(CdStatus, AFailedTmsfQueryNeverParsesTheEarlierReply)
{
    ScriptedCdDrive drive;
    drive.Disc({180, 240});
    drive.positionFrames = drive.tracks[1].startFrames + 75 * 10;
    // Only the track-relative query fails. The position asked for otherwise still gets a reply,
    // which must not leak into the track fields.
    drive.tmsfPositionFails = true;
    CdStatus status;
    CdGetStatus("cd", &status);
    EXPECT_EQ(status.track, 0);
    EXPECT_EQ(status.trackPosM + status.trackPosS + status.trackPosF, 0);

    // Without a track from the drive, the position tells it.
    CdInfo info = Blank();
    ASSERT_EQ(CdReadInfo("cd", &info, true), 0);
    // The position is 13650 + 750 = 14400 frames, past the start of track 2 at 13650.
    EXPECT_EQ(info.currentTrack, 2);
}

TEST(CdReadInfo, BuildsTheTableOfContents)
{
    ScriptedCdDrive drive;
    drive.Disc({180, 240, 200});
    drive.tracks[2].audio = false;
    drive.positionFrames = 150;
    CdInfo info = Blank();
    ASSERT_EQ(CdReadInfo("cd", &info, true), 0);
    EXPECT_EQ(info.mediaPresent, 1);
    EXPECT_EQ(info.firstTrack, 1);
    ASSERT_EQ(info.trackCount, 3);
    EXPECT_EQ(info.tracks[0].startLba, 0) << "a first track at 00:02:00 starts at LBA 0";
    // Track 2 starts at 13650 frames, and taking off the 150-frame pre-gap leaves 13500.
    EXPECT_EQ(info.tracks[1].startLba, 180 * 75);
    EXPECT_EQ(info.tracks[1].lengthM * 60 + info.tracks[1].lengthS, 240);
    EXPECT_EQ(info.tracks[0].dataTrack, 0);
    EXPECT_EQ(info.tracks[2].dataTrack, 1);
    // 150 + 620 * 75 = 46650 frames, or 10:22:00. It must appear both in the length fields and in
    // the entry after the third track.
    int32_t leadOut = 150 + (180 + 240 + 200) * 75;
    EXPECT_EQ(MsfToFrames(info.lengthM, info.lengthS, info.lengthF), leadOut);
    EXPECT_EQ(MsfToFrames(info.tracks[3].startM, info.tracks[3].startS, info.tracks[3].startF), leadOut);
    EXPECT_EQ(info.currentTrack, 1);
}

TEST(CdReadInfo, AnEmptyDriveChangesNothingButPresence)
{
    ScriptedCdDrive drive;
    drive.Disc({180});
    drive.present = false;
    CdInfo info = Blank();
    // Non-zero values let the checks tell fields left alone from fields cleared.
    info.mediaPresent = 1;
    info.trackCount = 7;
    info.mode = kCdPaused;
    EXPECT_EQ(CdReadInfo("cd", &info, true), 0);
    EXPECT_EQ(info.mediaPresent, 0);
    EXPECT_EQ(info.trackCount, 7);
    EXPECT_EQ(info.mode, kCdPaused);
}

TEST(CdReadInfo, MoreTracksThanTheTableHoldsAreCut)
{
    ScriptedCdDrive drive;
    std::vector<int> lengths(120, 30);
    drive.tracks.clear();
    // Starts include the pre-gap, so the first track begins at frame 150 and the others follow
    // 2250 frames apart.
    int frame = 150;
    for (int s : lengths) {
        drive.tracks.push_back({frame, s * 75, true});
        frame += s * 75;
    }
    CdInfo info = Blank();
    ASSERT_EQ(CdReadInfo("cd", &info, true), 0);
    EXPECT_EQ(info.trackCount, kCdMaxTracks);
    // Track 100 must not even be asked for, since the hundredth entry belongs to the lead-out.
    EXPECT_TRUE(drive.Commands("status cd position track 100 ").empty());
}

TEST(CdReadInfo, AStartBeforeThePreviousTrackIsReportedOutsideTheLock)
{
    ScriptedCdDrive drive;
    drive.Disc({180, 240});
    // Frame 100 is 00:01:25, ahead of track 1 at frame 150.
    drive.tracks[1].startFrames = 100;
    // Cleared first so that the counts below cover this test's calls alone.
    kova::testing::ClearMessageBoxes();
    CdInfo info = Blank();
    std::string warning;
    ASSERT_EQ(CdReadInfo("cd", &info, true, &warning), 0);
    EXPECT_EQ(warning, "00:01:25");
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
    EXPECT_EQ(info.trackCount, 2) << "the table is built anyway";

    ASSERT_EQ(CdReadInfo("cd", &info, true), 0);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "00:01:25");
    EXPECT_EQ(boxes[0].caption, "Track pos < lastpos");
}

TEST(CdPlay, CommandsForTracksAndOffsets)
{
    ScriptedCdDrive drive;
    drive.Disc({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
    // The end of a play command is the start of the track after the last one; for the disc's final
    // track there is none, so "to" is left out. Offsets are split into minutes and seconds without
    // zero padding: 125 becomes 2:5 and 61 becomes 1:1.
    struct Case {
        int track, last, offset;  // offset < 0: CdPlayTracks
        const char* play;
    } cases[] = {
        {1, 1, -1, "play cd from 1:0 to 2:0"},
        {9, 9, -1, "play cd from 9:0 to 10:0"},
        {10, 10, -1, "play cd from 10"},
        {3, 3, 125, "play cd from 3:2:5 to 4"},
        {10, 10, 61, "play cd from 10:1:1"},
        {12, 12, -1, "play cd from 12"},  // past the disc: sent unchanged
    };
    for (const Case& c : cases) {
        drive.log.clear();
        if (c.offset < 0)
            CdPlayTracks("cd", c.track, c.last);
        else
            CdPlayFrom("cd", c.track, c.last, c.offset);
        // The whole log is compared, so order counts: the track count is asked first, tmsf is set
        // before the play command that names tracks, and msf is restored afterwards.
        std::vector<std::string> expected = {"status cd number of tracks wait", "set cd time format tmsf wait", c.play,
                                             "set cd time format msf wait"};
        EXPECT_EQ(drive.log, expected);
    }
}

TEST(CdPlay, TransportCommandsWait)
{
    ScriptedCdDrive drive;
    CdStop("cd");
    CdPause("cd");
    CdResume("cd");
    CdClose("cd");
    // Each command ends in "wait", which makes MCI return only once the device has carried it out.
    std::vector<std::string> expected = {"stop cd wait", "pause cd wait", "resume cd wait", "close cd wait"};
    EXPECT_EQ(drive.log, expected);
}

TEST(CdSetState, FindsTheTrackFromThePositionWhenTheDriveNamesNone)
{
    CdInfo info = Blank();
    info.trackCount = 3;
    int starts[] = {150, 1000, 5000};
    for (int i = 0; i < 3; ++i)
        FramesToMsf(starts[i], &info.tracks[i].startM, &info.tracks[i].startS, &info.tracks[i].startF);
    struct Case {
        // The positions sit on both sides of each start: 999 is still track 1 and 1000 is track 2.
        // Anything before the first start gives 0, and anything after the last start stays on
        // track 3.
        int position, track;
    } cases[] = {{100, 0}, {150, 1}, {999, 1}, {1000, 2}, {4999, 2}, {5000, 3}, {90000, 3}};
    for (const Case& c : cases) {
        // Zeroed, so the track is 0 and has to be found from the position. The same info serves
        // all cases, so each call must replace the track found before.
        CdStatus status = {};
        status.mediaPresent = 1;
        FramesToMsf(c.position, &status.posM, &status.posS, &status.posF);
        ASSERT_EQ(CdSetState(&info, status), 0);
        EXPECT_EQ(info.currentTrack, c.track) << c.position;
    }
    CdStatus none = {};
    EXPECT_EQ(CdSetState(&info, none), -1);
    EXPECT_EQ(info.mediaPresent, 0);
}

}  // namespace
