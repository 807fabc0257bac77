// The device scan against the simulated engine: records from the engine's
// list, drive letters from the drive-type and SCSI seams, capabilities, and
// the device log byte for byte.
#include <gmock/gmock.h>

#include <map>
#include <string>

#include "CdDevices.h"
#include "EngineFixture.h"
#include "TestEnv.h"
#include "tools/ToolEntries.h"

using testing::HasSubstr;

namespace {

std::string g_cdLetters;  // the CD-ROM drives of the test, "EG"
UINT FakeDriveType(const char* root)
{
    return g_cdLetters.find(root[0]) != std::string::npos ? DRIVE_CDROM : DRIVE_FIXED;
}

std::map<char, CdScsiAddress> g_scsi;  // drives that report an address
bool FakeScsiAddress(const char* root, CdScsiAddress* address)
{
    auto found = g_scsi.find(root[0]);
    if (found == g_scsi.end())
        return false;
    *address = found->second;
    return true;
}

// Seams for one test, restored at its end.
class DeviceScan : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousDrive = KovaSetDriveTypeHandler(FakeDriveType);
        m_previousScsi = CdSetScsiAddressHandler(FakeScsiAddress);
        g_scsi.clear();
        g_cdLetters = "EG";
        engine.MakeClient();
        devices.reset(new CdDevices(&engine.Client(), engine.Folder().c_str()));
    }
    void TearDown() override
    {
        KovaSetDriveTypeHandler(m_previousDrive);
        CdSetScsiAddressHandler(m_previousScsi);
    }
    std::string DeviceLog() { return kova::testing::ReadFile(engine.Folder() + "\\kovacdrom.log"); }

    EngineFixture engine;
    std::unique_ptr<CdDevices> devices;

private:
    KovaDriveTypeHandler m_previousDrive = nullptr;
    CdScsiAddressHandler m_previousScsi = nullptr;
};

const char kThreeDevices[] =
    "greet 0\n"
    "reply 41F a~'!b~'!3~'!1:0:0~'!KOVA~'!CD-RW 52x~'!1.0~'!1:1:0~'!ACME~'!DVD-ROM 16~'!2.1~'!"
    "2:0:0~'!OTHER~'!Reader~'!9~'!\n"
    "reply 42A@1:0:0 x~'!y~'!52~'!48~'!\n"
    "reply 42A@1:1:0 x~'!y~'!16~'!-1~'!\n"
    "result 42B@2:0:0 0\n";

}  // namespace

TEST_F(DeviceScan, ZeroOneAndThreeDevicesAndTheirLog)
{
    struct Case {
        const char* name;
        const char* scenario;
        const char* letters;
        size_t count;
        const char* log;
        const char* shortLog;
    } cases[] = {
        {"none", "greet 0\nreply 41F a~'!b~'!0~'!\n", "EG", 0, "", ""},
        {"one", "greet 0\nreply 41F a~'!b~'!1~'!1:0:0~'!KOVA~'!CD-RW 52x~'!1.0~'!\nreply 42A x~'!y~'!52~'!0~'!\n",
         "D", 1, "D: 1:0:0 \"KOVA\" \"CD-RW 52x\" 1.0 \n", "D: 1:0:0 \"KOVA\" \"CD-RW 52x\" 1.0 "},
        // Three devices and two drives: the third keeps no drive, and the
        // device that does not answer the test is marked in the log.
        {"three", kThreeDevices, "EG", 3,
         "E: 1:0:0 \"KOVA\" \"CD-RW 52x\" 1.0 \n"
         "G: 1:1:0 \"ACME\" \"DVD-ROM 16\" 2.1 \n"
         " 2:0:0 \"OTHER\" \"Reader\" 9 no\n",
         "E: 1:0:0 \"KOVA\" \"CD-RW 52x\" 1.0 G: 1:1:0 \"ACME\" \"DVD-ROM 16\" 2.1  2:0:0 \"OTHER\" \"Reader\" 9 \n"},
    };
    // E: and G: sit where the first two devices are; D: gives no address.
    g_scsi = {{'E', {1, 0, 0}}, {'G', {1, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.WriteScenario(c.scenario);
        g_cdLetters = c.letters;
        EXPECT_EQ(devices->ScanCdDevices(), 0);
        ASSERT_EQ(devices->Count(), c.count);
        EXPECT_EQ(DeviceLog(), c.log);
        EXPECT_EQ(devices->RescanCdDevices(), 0);
        EXPECT_EQ(DeviceLog(), c.shortLog);
        EXPECT_EQ(devices->EnsureCdEngine(), c.count ? 1 : 0);
    }
    // The scan sends the empty text, then asks for the list.
    EXPECT_THAT(engine.EngineLog(), HasSubstr("text \nmsg 41F 0\n"));

    CdDeviceInfo* writer = devices->At(0);
    EXPECT_EQ(writer->usable, 1);
    EXPECT_EQ(writer->maxReadSpeed, 52);
    EXPECT_EQ(writer->maxWriteSpeed, 48);
    EXPECT_EQ(writer->writeSpeed, 48);
    EXPECT_EQ(writer->writer, 1);
    EXPECT_EQ(writer->dvd, 0);
    CdDeviceInfo* reader = devices->At(1);
    EXPECT_EQ(reader->writer, 0);
    EXPECT_EQ(reader->dvd, 1);
    EXPECT_EQ(devices->At(2)->usable, 0);
}

TEST_F(DeviceScan, ReadsOnlyTheDevicesThatAreThereAndBoundsTheirTexts)
{
    std::string longVendor(200, 'V');
    engine.WriteScenario("greet 0\nreply 41F a~'!b~'!9999999~'!1:0:0123456789~'!" + longVendor +
                         "~'!P~'!1.0-with-a-long-tail~'!1:1:0~'!half a device~'!\n");
    devices->ScanCdDevices();
    ASSERT_EQ(devices->Count(), 1u);
    CdDeviceInfo* device = devices->At(0);
    EXPECT_STREQ(device->engineAddress, "1:0:01234");
    EXPECT_EQ(std::string(device->vendor), std::string(63, 'V'));
    EXPECT_STREQ(device->revision, "1.0-with-");
}

// Windows' SCSI addresses pair the drives with the engine's devices only when
// every drive meets a device of its own; otherwise the engine's order pairs
// them all. (Numbers one off from Windows' ports met for one drive and gave
// the other drive that drive's device: a burn went to the wrong drive.)
TEST_F(DeviceScan, DrivesPairByAddressOnlyWhenEveryDriveMeetsItsOwnDevice)
{
    // The engine's devices: 1:0:0, 1:1:0, 2:0:0 in the scenario's form; with
    // "aspi <n>" named "a,t,l" as an ASPI layer does, adapters n higher. A
    // device whose drive is not certain gets no letter ("").
    struct Case {
        const char* name;
        const char* engine;
        const char* letters;
        std::map<char, CdScsiAddress> scsi;
        const char* roots[3];
    } cases[] = {
        // Without any address only the order is known: not enough for three
        // devices and two drives.
        {"addresses absent", "", "EG", {}, {"", "", ""}},
        {"addresses absent, as many drives as devices", "", "EFG", {}, {"E:", "F:", "G:"}},
        {"addresses equal, in the other order", "", "EG", {{'E', {1, 1, 0}}, {'G', {1, 0, 0}}}, {"G:", "E:", ""}},
        {"ASPI addresses equal", "aspi 0\n", "EG", {{'E', {1, 1, 0}}, {'G', {1, 0, 0}}}, {"G:", "E:", ""}},
        // Windows' ports one lower than the engine's adapters: G: at port 1 is
        // adapter 2, and the device 1,1,0 has no drive.
        {"ASPI adapters shifted by one", "aspi 0\n", "EG", {{'E', {0, 0, 0}}, {'G', {1, 0, 0}}}, {"E:", "", "G:"}},
        // The letters not in bus order: E: at 1:0:0 matches "1,0,0" by number,
        // but F: at 0:0:0 then meets nothing; shifted by one both meet theirs.
        {"letters not in bus order", "aspi 0\n", "EF", {{'E', {1, 0, 0}}, {'F', {0, 0, 0}}}, {"F:", "", "E:"}},
        {"ASPI adapters shifted past each other", "aspi 2\n", "EG", {{'E', {1, 0, 0}}, {'G', {1, 1, 0}}},
         {"E:", "G:", ""}},
        // One drive at 0:0:0 could be "1,0,0" or "2,0,0": no guess.
        {"two shifts fit", "aspi 0\n", "E", {{'E', {0, 0, 0}}}, {"", "", ""}},
        {"partly matching, the other unknown", "", "EG", {{'E', {1, 1, 0}}}, {"", "E:", ""}},
        {"two drives meeting one device", "", "EG", {{'E', {1, 1, 0}}, {'G', {1, 1, 0}}}, {"", "", ""}},
        // The engine's "p:t:l" are Windows' own numbers: never shifted, so F:
        // at 3:0:0 meets nothing and nothing is certain.
        {"matched, unmatched and unknown", "", "EFH", {{'F', {3, 0, 0}}, {'H', {2, 0, 0}}}, {"", "", ""}},
        {"three drives, each its own", "aspi 0\n", "EFH", {{'E', {2, 0, 0}}, {'F', {1, 0, 0}}, {'H', {1, 1, 0}}},
         {"F:", "H:", "E:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.WriteScenario(std::string(kThreeDevices) + c.engine);
        g_cdLetters = c.letters;
        g_scsi = c.scsi;
        devices->ScanCdDevices();
        ASSERT_EQ(devices->Count(), 3u);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_STREQ(devices->At(k)->driveRoot, c.roots[k]) << k;
    }
    // The devices keep the engine's own names, and it answers to them.
    EXPECT_STREQ("1,0,0", devices->At(0)->engineAddress);
    EXPECT_EQ(48, devices->At(0)->maxWriteSpeed);
    EXPECT_EQ(devices->FindByDriveRoot("h:"), devices->At(1));
    EXPECT_EQ(devices->FindByDriveRoot("H:\\Track01.cda"), devices->At(1));
    EXPECT_EQ(devices->FindByDriveRoot("e:\\"), devices->At(2));
    EXPECT_EQ(devices->FindByDriveRoot("G:"), nullptr);
    EXPECT_EQ(devices->FindByDriveRoot(""), nullptr);
    EXPECT_EQ(devices->FindByDriveRoot("x"), nullptr);
}

TEST_F(DeviceScan, TheChosenWriteSpeedSurvivesTheCapabilityQuery)
{
    struct Case {
        const char* name;
        const char* speeds;  // reply fields 2 and 3
        int chosen;
        int maxWrite;
        int writer;
        int after;
    } cases[] = {
        {"none chosen takes the maximum", "52~'!48~'!", 0, 48, 1, 48},
        {"a choice stays", "52~'!48~'!", 8, 48, 1, 8},
        {"a choice above the maximum is lowered", "52~'!16~'!", 32, 16, 1, 16},
        {"maximum 0: writer without a known maximum", "52~'!0~'!", 8, -1, 1, 8},
        {"no writer", "52~'!-1~'!", 0, -1, 0, -1},
    };
    engine.WriteScenario("greet 0\nreply 41F a~'!b~'!1~'!1:0:0~'!KOVA~'!CD-RW~'!1.0~'!\n");
    devices->ScanCdDevices();
    ASSERT_EQ(devices->Count(), 1u);
    CdDeviceInfo* device = devices->At(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.WriteScenario(std::string("greet 0\nreply 42A x~'!y~'!") + c.speeds + "\n");
        device->writer = 0;
        device->writeSpeed = c.chosen;
        ASSERT_EQ(devices->QueryCdDeviceCaps(device), 0);
        EXPECT_EQ(device->maxWriteSpeed, c.maxWrite);
        EXPECT_EQ(device->writer, c.writer);
        EXPECT_EQ(device->writeSpeed, c.after);
        // A second refresh changes nothing.
        ASSERT_EQ(devices->QueryCdDeviceCaps(device), 0);
        EXPECT_EQ(device->writeSpeed, c.after);
    }
    engine.WriteScenario("greet 0\nresult 42B 0\n");
    EXPECT_EQ(devices->QueryCdDeviceCaps(device), -1);
}
