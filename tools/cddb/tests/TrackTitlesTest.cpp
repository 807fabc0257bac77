// The track titles the player engine asks for, on the main thread and from a
// worker thread, against device records filled as a look-up leaves them.
#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "CdDevices.h"
#include "CdTrackInfo.h"
#include "CdTrackTitles.h"
#include "CddbLookUp.h"
#include "EngineFixture.h"
#include "Pump.h"
#include "tools/ToolEntries.h"

namespace {

// G: gets the titled disc, while E: is a device whose record stays without titles.
UINT DrivesEandG(const char* root)
{
    return root[0] == 'E' || root[0] == 'G' ? DRIVE_CDROM : DRIVE_FIXED;
}

// A malloc'ed copy for a record's title slot; the tests do not free it themselves.
char* HeapText(const char* text)
{
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// Scans two scripted drives, fills the record of G: by hand as a finished look-up would, and sets
// up CdTrackTitles over the records.
class TrackTitles : public testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the scan, which has to see E: and G: as the CD-ROM drives.
        m_previousDrive = KovaSetDriveTypeHandler(DrivesEandG);
        engine.WriteScenario(
            "greet 0\nreply 41F a~'!b~'!2~'!1:0:0~'!KOVA~'!CD-RW~'!1.0~'!1:1:0~'!ACME~'!DVD-RW~'!2.0~'!\n");
        engine.MakeClient();
        devices.reset(new CdDevices(&engine.Client(), engine.Folder().c_str()));
        devices->ScanCdDevices();
        ASSERT_EQ(devices->Count(), 2u);
        CdDeviceInfo* disc = devices->FindByDriveRoot("G:");
        disc->mediaPresent = 1;
        disc->cddbDone = 1;
        CopyBounded(disc->cddbTitle, "Some Title");
        CopyBounded(disc->cddbArtist, "Some Artist");
        // Slots count from 0 and tracks from 1, so track 2 is slot 1 and track 3 has no title.
        disc->trackTitles[0] = HeapText("First");
        disc->trackTitles[1] = HeapText("A second track with a long title");
        titles.reset(new CdTrackTitles(devices.get()));
    }
    void TearDown() override
    {
        // Goes before the devices, to which it was given a pointer.
        titles.reset();
        KovaSetDriveTypeHandler(m_previousDrive);
        // The timeout is static and would otherwise stay short for later tests.
        CdTrackTitles::SetAskTimeout(10000);
    }

    // Declared in order of dependence: members are destroyed in reverse, so the titles go before
    // the devices and these before the engine.
    EngineFixture engine;
    std::unique_ptr<CdDevices> devices;
    std::unique_ptr<CdTrackTitles> titles;

private:
    KovaDriveTypeHandler m_previousDrive = nullptr;
};

}  // namespace

TEST_F(TrackTitles, TitlesFromTheDeviceRecords)
{
    // The title buffer brings the drive in and takes the title out; after a failure it still holds
    // the drive. With a path the track is -1 and the file name gives the number: "Track02.cda" is
    // track 2. A size of 8 includes the terminating zero, so seven characters remain: "A secon".
    struct Case {
        const char* name;
        const char* titleIn;
        const char* path;
        int track;
        bool enabled;
        size_t size;
        int result;
        const char* title;
        const char* artist;
        const char* album;
    } cases[] = {
        {"by drive and track", "G:", nullptr, 1, true, 256, 0, "First", "", ""},
        {"by track file, without case", "", "g:\\Track02.cda", -1, true, 256, 0, "A second track with a long title",
         "Some Artist", "Some Title"},
        {"bounded by the hook's size", "", "G:\\Track02.cda", -1, true, 8, 0, "A secon", "Some Ar", "Some Ti"},
        {"a track without a title", "G:", nullptr, 3, true, 256, -1, "G:", "", ""},
        {"track 0", "G:", nullptr, 0, true, 256, -1, "G:", "", ""},
        {"a drive without titles", "E:", nullptr, 1, true, 256, -1, "E:", "", ""},
        {"no device", "F:", nullptr, 1, true, 256, -1, "F:", "", ""},
        {"Cddb off", "G:", nullptr, 1, false, 256, -1, "G:", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh config has no switch, which counts as on; only the "off" case installs one.
        CddbLookUpConfig config;
        if (!c.enabled)
            config.enabled = [] { return false; };
        SetCddbLookUpConfig(config);
        char title[256], artist[256] = "", album[256] = "";
        std::strcpy(title, c.titleIn);
        // Artist and album are asked for only in the path cases; elsewhere null is passed and the
        // buffers stay empty.
        EXPECT_EQ(GetCdTrackInfo(title, c.path, c.track, c.path ? artist : nullptr, c.path ? album : nullptr, c.size),
                  c.result);
        EXPECT_STREQ(title, c.title);
        EXPECT_STREQ(artist, c.artist);
        EXPECT_STREQ(album, c.album);
    }
    SetCddbLookUpConfig(CddbLookUpConfig());
}

TEST_F(TrackTitles, AnotherThreadAsksTheMainThread)
{
    // Atomic because the main thread polls it while the worker sets it; the plain result is read
    // only after the join.
    std::atomic<bool> done{false};
    int result = 0;
    char title[64] = "G:";
    std::thread worker([&] {
        result = GetCdTrackInfo(title, nullptr, 2, nullptr, nullptr, sizeof title);
        done = true;
    });
    // The worker's request is answered on this thread, so it must pump messages before it joins; a
    // join first would block the answer.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(title, "A second track with a long title");
}

TEST_F(TrackTitles, AThreadTheMainThreadDoesNotServeGivesUpAndLeavesItsBuffers)
{
    // Keeps the wait short, since in this test the worker can only end by giving up.
    CdTrackTitles::SetAskTimeout(200);
    int result = 0;
    char title[64] = "G:";
    std::thread worker([&] { result = GetCdTrackInfo(title, nullptr, 1, nullptr, nullptr, sizeof title); });
    worker.join();  // the main thread pumps nothing meanwhile; a worker that never gave up meets the case's bound
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(title, "G:");
    // The late request is answered into its own copy, not the gone buffer.
    PumpUntil([] { return false; }, 300);
    EXPECT_STREQ(title, "G:");
}

// The worker's request arrives while the device list is being replaced. It must fail and leave its
// buffer alone, and the scan must still end with both devices.
TEST_F(TrackTitles, AThreadAskingDuringARescanIsRefusedAndTheRecordsStayWhole)
{
    // The engine takes its time over the device list; meanwhile the main
    // thread answers the worker's request from inside its wait.
    engine.WriteScenario(
        "greet 0\nhang 300\nreply 41F a~'!b~'!2~'!1:0:0~'!KOVA~'!CD-RW~'!1.0~'!1:1:0~'!ACME~'!DVD-RW~'!2.0~'!\n");
    std::atomic<bool> asked{false};
    int result = 0;
    char title[64] = "G:";
    std::thread worker([&] {
        result = GetCdTrackInfo(title, nullptr, 1, nullptr, nullptr, sizeof title);
        asked = true;
    });
    // Does not pump for the worker explicitly; the loop after it covers a request that is still
    // open when the scan returns.
    devices->RescanCdDevices();
    EXPECT_TRUE(PumpUntil([&] { return asked.load(); }, 10000));
    worker.join();
    EXPECT_EQ(result, -1);
    EXPECT_STREQ(title, "G:");
    ASSERT_EQ(devices->Count(), 2u);
    EXPECT_STREQ(devices->At(1)->driveRoot, "G:");
    // The rescan made new records: their titles are gone until a look-up.
    char again[64] = "G:";
    EXPECT_EQ(GetCdTrackInfo(again, nullptr, 1, nullptr, nullptr, sizeof again), -1);
}
