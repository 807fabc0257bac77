// Track times from the "disc" in the session's CD-ROM drive R: (a folder
// behind the drive that the test fills with track files), and from a scripted
// MCI drive when the drive has no usable track file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CdQueries.h"
#include "ScriptedCdDrive.h"
#include "TestEnv.h"

namespace {

// A track file as a drive lists it: RIFF header, then the start and length
// as frames, seconds, minutes (and a zero byte) at 36 and 40.
std::string TrackFile(int startMin, int startSec, int startFrame, int lenMin, int lenSec, int lenFrame, size_t size = 44)
{
    std::string bytes(44, '\0');
    bytes.replace(0, 4, "RIFF");
    bytes.replace(8, 8, "CDDAfmt ");
    bytes[36] = static_cast<char>(startFrame);
    bytes[37] = static_cast<char>(startSec);
    bytes[38] = static_cast<char>(startMin);
    bytes[40] = static_cast<char>(lenFrame);
    bytes[41] = static_cast<char>(lenSec);
    bytes[42] = static_cast<char>(lenMin);
    bytes.resize(size);
    return bytes;
}

class TrackTimes : public testing::Test {
protected:
    void SetUp() override
    {
        ::DeleteFileA("R:\\track03.cda");
    }
    void TearDown() override { ::DeleteFileA("R:\\track03.cda"); }
    // Answers only what the case gives of track 3.
    void Track3(const std::string& position, const std::string& length)
    {
        mci.Set([&] {
            mci.answers.clear();
            if (!position.empty())
                mci.answers["status position track 3"] = position;
            if (!length.empty())
                mci.answers["status length track 3"] = length;
        });
    }
    ScriptedCdDrive mci;
};

TEST_F(TrackTimes, ComeFromTheTrackFileElseFromMci)
{
    ASSERT_EQ(DRIVE_CDROM, ::GetDriveTypeA("R:\\")) << "the session's CD-ROM drive R: is missing";
    struct Case {
        const char* what;
        std::string file;  // empty: none
        const char* position;
        const char* length;
        int result, fromFile;
        const char* start;
        const char* shownLength;
        int seconds;
    } cases[] = {
        {"track file", TrackFile(2, 35, 10, 4, 10, 74), "", "", 0, 1, "02:35.10", "04:10.74", 250},
        {"track file at its limits", TrackFile(99, 59, 74, 99, 59, 74), "", "", 0, 1, "99:59.74", "99:59.74", 5999},
        // Not a track file: MCI gives the times, in its own form.
        {"no file", "", "02:35:10", "04:10:74", 0, 0, "00:02:35", "00:04:10", 250},
        {"short file", TrackFile(1, 1, 1, 1, 1, 1, 40), "02:35:10", "04:10:74", 0, 0, "00:02:35", "00:04:10", 250},
        {"impossible times", TrackFile(2, 60, 0, 255, 255, 255), "02:35:10", "04:10:74", 0, 0, "00:02:35",
         "00:04:10", 250},
        // Neither knows the track: no times, not zeros.
        {"nothing", "", "", "", -1, 0, "", "", 0},
    };
    for (const Case& c : cases) {
        ::DeleteFileA("R:\\track03.cda");
        if (!c.file.empty()) {
            ASSERT_TRUE(kova::testing::WriteFile("R:\\track03.cda", c.file)) << c.what;
        }
        Track3(c.position, c.length);
        CdTrackTimes times;
        EXPECT_EQ(c.result, GetCdTrackTimes("R:\\", 3, &times)) << c.what;
        EXPECT_EQ(3, times.track) << c.what;
        EXPECT_EQ(c.fromFile, times.fromTrackFile) << c.what;
        EXPECT_STREQ(c.start, times.start) << c.what;
        EXPECT_STREQ(c.shownLength, times.length) << c.what;
        EXPECT_EQ(c.seconds, times.lengthSeconds) << c.what;
        EXPECT_EQ(c.seconds * 176400, times.lengthBytes) << c.what;
    }
    // MCI is asked on the drive for that track.
    ASSERT_GE(mci.log.size(), 2u);
    EXPECT_EQ(0u, mci.log.front().find("open R: type cdaudio shareable alias cd"));
    EXPECT_NE(std::string::npos, mci.log[1].find(" position track 3 wait"));
}

TEST_F(TrackTimes, NeedACdDriveAndATrackNumber)
{
    ASSERT_TRUE(kova::testing::WriteFile("R:\\track03.cda", TrackFile(0, 2, 0, 3, 0, 0)));
    Track3("00:02:00", "03:00:00");
    struct Case {
        const char* drive;
        int track;
    } cases[] = {{"C:\\", 3}, {"", 3}, {"R:", 0}, {"R:", 100}, {"R:", -3}};
    for (const Case& c : cases) {
        CdTrackTimes times;
        EXPECT_EQ(-1, GetCdTrackTimes(c.drive, c.track, &times)) << c.drive << " " << c.track;
    }
    EXPECT_TRUE(mci.log.empty());
    CdTrackTimes times;
    EXPECT_EQ(0, GetCdTrackTimes("R:", 3, &times));
    EXPECT_STREQ("00:02.00", times.start);
}

}  // namespace
