// Tray, disc and text queries of one device against the simulated engine and
// a scripted MCI drive.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CdDevices.h"
#include "CdQueries.h"
#include "EngineFixture.h"
#include "ScriptedCdDrive.h"
#include "TestEnv.h"
#include "tools/ToolEntries.h"

using testing::HasSubstr;

namespace {

// Answers for the upper-case letters E and G only, so a query has to raise the letter before it
// asks: "e:\music" counts as a CD-ROM path although 'e' itself would be told a fixed disk here.
UINT DrivesEandG(const char* root)
{
    return root[0] == 'E' || root[0] == 'G' ? DRIVE_CDROM : DRIVE_FIXED;
}

// Gives each test two CD-ROM drives and two engine devices, which the scan pairs so that E: is
// 1:0:0 and G: is 1:1:0. The drive-type handler and the scenario must be in place before the scan,
// which reads both.
class DiscQuery : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousDrive = KovaSetDriveTypeHandler(DrivesEandG);
        // Twelve tracks of 6:11, 74:12 in all.
        mci.Disc({371, 371, 371, 371, 371, 371, 371, 371, 371, 371, 371, 371});
        engine.WriteScenario(
            "greet 0\nreply 41F a~'!b~'!2~'!1:0:0~'!KOVA~'!CD-RW~'!1.0~'!1:1:0~'!ACME~'!DVD-RW~'!2.0~'!\n"
            "reply 42A x~'!y~'!52~'!48~'!\n");
        engine.MakeClient();
        devices.reset(new CdDevices(&engine.Client(), engine.Folder().c_str()));
        devices->ScanCdDevices();
        ASSERT_EQ(devices->Count(), 2u);
    }
    void TearDown() override
    {
        // The handler outlives the fixture, so later tests would inherit these two drives if it
        // stayed.
        KovaSetDriveTypeHandler(m_previousDrive);
    }

    ScriptedCdDrive mci;
    EngineFixture engine;
    std::unique_ptr<CdDevices> devices;

private:
    KovaDriveTypeHandler m_previousDrive = nullptr;
};

}  // namespace

// The index counts the CD-ROM letters before the path's own. G: is 1 because only E: comes before
// it; F: and C: are fixed disks here, and "" and "1:" name no drive letter, so these four give -1.
TEST_F(DiscQuery, DriveIndexesCountCdDrivesWithoutCase)
{
    struct Case {
        const char* path;
        int index;
    } cases[] = {{"E:", 0}, {"e:\\music", 0}, {"G:\\", 1}, {"g:", 1}, {"F:", -1}, {"C:", -1}, {"", -1}, {"1:", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GetCdDriveIndex(c.path), c.index) << c.path;
}

TEST_F(DiscQuery, TheTrayTogglesThroughTheEngine)
{
    engine.WriteScenario("greet 0\n");
    EXPECT_EQ(SetCdTray(devices.get(), "g:", 1), 0);
    EXPECT_EQ(IsCdTrayOpen("G:"), 1);
    EXPECT_EQ(IsCdTrayOpen("E:"), 0);
    EXPECT_EQ(SetCdTray(devices.get(), "G:\\", 0), 0);
    EXPECT_EQ(IsCdTrayOpen("g:"), 0);
    std::string log = engine.EngineLog();
    // The leading 3 counts the items: address, eject and sim. In both commands sim is the opposite
    // of eject, 0 when opening and 1 when closing, and 1:1:0 shows that "g:" found the second
    // device.
    EXPECT_THAT(log, HasSubstr("text 3~'!1:1:0~'!eject::1~'!sim::0~'!\nmsg 42B 0\n"));
    EXPECT_THAT(log, HasSubstr("text 3~'!1:1:0~'!eject::0~'!sim::1~'!\nmsg 42B 0\n"));
    // No device for the drive, or an engine that refuses.
    EXPECT_EQ(SetCdTray(devices.get(), "F:", 1), -1);
    // With result 0 for message 42B the engine refuses, which SetCdTray has to report as -1.
    engine.WriteScenario("greet 0\nresult 42B 0\n");
    EXPECT_EQ(SetCdTray(devices.get(), "E:", 1), -1);
    EXPECT_EQ(IsCdTrayOpen("E:"), 1);  // recorded whatever the outcome
}

// Reply fields count from 0: 2 tells rewritable, 3 the length, 7 the type, 9 the disc speed and 10
// blank. A reply that ends before field 10 makes blank -1, unknown, rather than 0. The last row
// overruns the texts: of 15 characters of length 11 are kept, and of 150 of type 99.
TEST_F(DiscQuery, DiscRefreshJoinsMciAndTheEngineReply)
{
    struct Case {
        const char* name;
        bool mciDisc;
        std::string engineLines;
        int mediaPresent;
        int rewritable;
        const char* length;
        const char* type;
        int discSpeed;
        int blank;
    } cases[] = {
        {"full reply", false, "reply 428 a~'!b~'!1~'!79:59~'!0~'!5~'!6~'!CD-RW (blank)~'!8~'!24~'!1~'!\n", 1, 1,
         "79:59", "CD-RW (blank)", 24, 1},
        {"no field 10", false, "reply 428 a~'!b~'!0~'!12:00~'!0~'!0~'!0~'!CD-ROM~'!0~'!0~'!\n", 0, 0, "12:00",
         "CD-ROM", 0, -1},
        {"engine refuses: MCI alone", true, "result 428 0\n", 1, 0, "74:12", "", -1, 1},
        {"an absurd type is cut", false,
         "reply 428 a~'!b~'!0~'!123456789012345~'!1~'!0~'!0~'!" + std::string(150, 'T') + "~'!0~'!0~'!0~'!\n",
         1, 0, "12345678901", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.WriteScenario(std::string("greet 0\nreply 42A x~'!y~'!52~'!48~'!\n") + c.engineLines);
        CdDeviceInfo* device = devices->FindByDriveRoot("E:");
        ASSERT_NE(device, nullptr);
        // The row in which the engine refuses expects exactly these values back, which shows that
        // a refused query leaves them alone; the rows with a reply expect their own.
        device->discType[0] = '\0';
        device->discSpeed = -1;
        device->blank = 1;
        // The drive still counts the tracks when it tells of no disc.
        mci.Set([&] {
            mci.answers.clear();
            if (!c.mciDisc)
                mci.answers["status media present"] = "false";
        });
        // The refresh reports success in the refused row too, since MCI alone can fill the record.
        EXPECT_EQ(RefreshDiscInfo(devices.get(), device), 0);
        EXPECT_EQ(device->mediaPresent, c.mediaPresent);
        EXPECT_EQ(device->rewritable, c.rewritable);
        EXPECT_STREQ(device->discLength, c.length);
        if (c.type) {
            EXPECT_STREQ(device->discType, c.type);
        } else {
            EXPECT_EQ(std::string(device->discType), std::string(99, 'T'));
        }
        EXPECT_EQ(device->discSpeed, c.discSpeed);
        EXPECT_EQ(device->blank, c.blank);
        EXPECT_EQ(device->trackCount, 12);
    }
    EXPECT_THAT(mci.log, testing::Contains(testing::StartsWith("open E: type cdaudio shareable alias cd")));
}

// A speed item is sent only for a speed above 0, so 0 and -1 leave just the fly item and the
// leading count is 1 instead of 2. The text shows the speed as it stands. When testOnly and
// testAndBurn are both set, "Test and burn" wins; with no mode set, the place between the commas
// stays empty.
TEST_F(DiscQuery, TextsAndSpeedItemsOfTheBurnOptions)
{
    CdDeviceInfo* device = devices->At(0);
    char text[128];
    struct Case {
        int testOnly, testAndBurn, burn, cdText, speed, fly;
        const char* options;
        const char* items;
    } cases[] = {
        {0, 0, 1, 1, 16, 0, "Speed:16,Copys:1,Burn,CD-TEXT", "2~'!speed::16~'!fly::0~'!"},
        {1, 0, 0, 0, 0, 1, "Speed:0,Copys:1,Test only", "1~'!fly::1~'!"},
        {1, 1, 0, 0, -1, 0, "Speed:-1,Copys:1,Test and burn", "1~'!fly::0~'!"},
        {0, 0, 0, 1, 4, 1, "Speed:4,Copys:1,,CD-TEXT", "2~'!speed::4~'!fly::1~'!"},
    };
    for (const Case& c : cases) {
        device->testOnly = c.testOnly;
        device->testAndBurn = c.testAndBurn;
        device->burn = c.burn;
        device->cdText = c.cdText;
        device->writeSpeed = c.speed;
        device->onTheFly = c.fly;
        FormatBurnOptions(device, text, sizeof text);
        EXPECT_STREQ(text, c.options);
        CdEngineCommand block;
        CdCommandBegin(&block);
        AppendSpeedItems(device, &block);
        CdCommandFinish(&block);
        EXPECT_STREQ(block.text, c.items);
    }
    device->mediaPresent = 0;
    FormatDiscStatus(device, text, sizeof text);
    EXPECT_STREQ(text, "Can not find a disc!");
    device->mediaPresent = 1;
    device->blank = 1;
    device->rewritable = 1;
    FormatDiscStatus(device, text, sizeof text);
    EXPECT_STREQ(text, "Empty (CD-RW)");
    // A short buffer is never overrun.
    char small[8];
    // The device still holds the last row's speed of 4: "Speed:4" has 7 characters and with its
    // terminator fills the 8 bytes exactly.
    FormatBurnOptions(device, small, sizeof small);
    EXPECT_STREQ(small, "Speed:4");
}
