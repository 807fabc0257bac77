// The disc tools as the application's tool entries reach them: on the
// application's device list, against the simulated engine.
#include "DialogFixture.h"

#include "DiscOperation.h"
#include "DiscTools.h"
#include "KovaAppFixture.h"
#include "TestEnv.h"
#include "tools/ToolEntries.h"

#include <gmock/gmock.h>

#include <cstring>

using ::testing::HasSubstr;

namespace {

// Windows' view of the session's drives: the ports and targets of a SCSI
// bus, numbered its own way.
bool WindowsAddresses(const char* root, CdScsiAddress* address)
{
    if (root[0] != 'R' && root[0] != 'S')
        return false;
    *address = {1, root[0] == 'R' ? 0 : 1, 0};
    return true;
}

// A dialog box that shows on this thread is noted and closed.
bool g_dialogOpened = false;

BOOL CALLBACK CloseIfDialog(HWND window, LPARAM)
{
    char name[16] = "";
    ::GetClassNameA(window, name, sizeof name);
    if (::IsWindowVisible(window) && std::strcmp(name, "#32770") == 0) {
        g_dialogOpened = true;
        ::PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

void CALLBACK CloseAnyDialog(HWND, UINT, UINT_PTR, DWORD)
{
    ::EnumThreadWindows(::GetCurrentThreadId(), CloseIfDialog, 0);
}

class DiscTools : public DiscDialogTest {
protected:
    void SetUp() override
    {
        DiscDialogTest::SetUp();
        saved_ = KovaTools();
        KovaDiscs().Set(KovaDiscs().Client(), devices.get());
        InstallDiscTools();
    }
    void TearDown() override
    {
        KovaDiscs().Set(KovaDiscs().Client(), nullptr);
        KovaTools() = saved_;
        DiscDialogTest::TearDown();
    }
    KovaToolEntries saved_{};
};

TEST_F(DiscTools, EjectTogglesTheTrayThroughTheEngine)
{
    KovaToolEntries& tools = KovaTools();
    ASSERT_NE(tools.SetCdTray, nullptr);
    ASSERT_NE(tools.IsCdTrayOpen, nullptr);
    // What the menu's Eject does twice.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(tools.SetCdTray("S:", tools.IsCdTrayOpen("S:") ? 0 : 1), 0);
    EXPECT_EQ(tools.IsCdTrayOpen("S:"), 0);
    std::string log = LogFrom("text 3~'!1:1:0~'!eject::1");
    EXPECT_THAT(log, HasSubstr("eject::1~'!sim::0~'!\nmsg 42B 0\n"));
    EXPECT_THAT(log, HasSubstr("text 3~'!1:1:0~'!eject::0~'!sim::1~'!\nmsg 42B 0\n"));
    // A drive without a device is refused.
    EXPECT_EQ(tools.SetCdTray("T:", 1), -1);
}

TEST_F(DiscTools, CopyAndBlankNeedAUsableWriter)
{
    ASSERT_NE(KovaTools().HasCdWriter, nullptr);
    struct Case {
        int usable0, writer0, usable1, writer1, expected;
    } cases[] = {
        {1, 1, 1, 1, 1},
        {1, 0, 1, 1, 1},
        {1, 0, 1, 0, 0},
        {0, 1, 1, 0, 0},  // a writer the engine cannot use
    };
    for (const Case& c : cases) {
        devices->At(0)->usable = c.usable0;
        devices->At(0)->writer = c.writer0;
        devices->At(1)->usable = c.usable1;
        devices->At(1)->writer = c.writer1;
        EXPECT_EQ(KovaTools().HasCdWriter(), c.expected) << c.usable0 << c.writer0 << c.usable1 << c.writer1;
    }
}

TEST_F(DiscTools, EveryDialogOfTheMenuHasItsEntry)
{
    KovaToolEntries& tools = KovaTools();
    EXPECT_NE(tools.RunCdInfoDialog, nullptr);
    EXPECT_NE(tools.RunRipDialog, nullptr);
    EXPECT_NE(tools.RunCopyDiscDialog, nullptr);
    EXPECT_NE(tools.RunDiscImageDialog, nullptr);
    EXPECT_NE(tools.RunBlankDialog, nullptr);
    EXPECT_NE(tools.StartDiscTools, nullptr);
    EXPECT_NE(tools.EndDiscTools, nullptr);
}

TEST_F(DiscTools, ADiscThatLeavesOpensTheTrayAndForgetsItsTitles)
{
    KovaToolEntries& tools = KovaTools();
    ASSERT_NE(tools.DiscChanged, nullptr);
    CdDeviceInfo* s = devices->At(1);
    s->cddbDone = 1;
    s->cddbTried = 1;
    tools.DiscChanged("S:", 0);
    EXPECT_EQ(tools.IsCdTrayOpen("S:"), 1);
    EXPECT_EQ(s->cddbDone, 0);
    EXPECT_EQ(s->cddbTried, 0);
    // A data disc arrives: nothing to look up, the tray is closed.
    tools.DiscChanged("s:", 1);
    EXPECT_EQ(tools.IsCdTrayOpen("S:"), 0);
    EXPECT_EQ(s->cddbDone, 0);
    // A drive without a device changes nothing else.
    tools.DiscChanged("T:", 0);
    EXPECT_EQ(devices->At(0)->cddbDone, 0);
}


// Without the engine's program in the application folder, CD/DVD Info says
// once where Kova looks for it and opens nothing; a disc that arrives then
// says nothing at all.
TEST_F(DiscTools, WithoutTheEngineInstalledInfoSaysSoOnceAndOpensNothing)
{
    std::string bare = kova::testing::ScratchDir() + "no engine";
    ::CreateDirectoryA(bare.c_str(), nullptr);
    CdEngineClient client(engine.MainWindow(), bare.c_str());
    CdDevices none(&client, bare.c_str());
    KovaDiscs().Set(KovaDiscs().Client(), &none);
    ClearBoxes();
    g_dialogOpened = false;
    UINT_PTR watch = ::SetTimer(nullptr, 0, 100, CloseAnyDialog);
    EXPECT_EQ(IDCANCEL, KovaTools().RunCdInfoDialog(nullptr));
    ::KillTimer(nullptr, watch);
    EXPECT_FALSE(g_dialogOpened);
    EXPECT_EQ(std::vector<std::string>{"The CD/DVD engine is not installed. Kova looks for it here:\n" + bare +
                                       "\\tarvex.exe"},
              BoxTexts());
    ClearBoxes();
    PutTracks({1, 2});
    KovaTools().DiscChanged("R:", 1);
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
    EXPECT_EQ(nullptr, client.EngineWindow());
    ::RemoveDirectoryA(bare.c_str());
}

// An engine that names its devices as an ASPI layer does, with adapter
// numbers that are not Windows' port numbers: the drives still find their
// devices (under the one shift that pairs both), and the tray of S: opens and
// closes.
TEST_F(DiscTools, DrivesWhoseAddressesTheEngineNamesOtherwiseStillWork)
{
    Scenario("aspi 2\n");
    CdSetScsiAddressHandler(WindowsAddresses);
    devices->ScanCdDevices();
    ASSERT_EQ(2u, devices->Count());
    EXPECT_STREQ("3,0,0", devices->At(0)->engineAddress);
    EXPECT_STREQ("R:", devices->At(0)->driveRoot);
    EXPECT_STREQ("S:", devices->At(1)->driveRoot);
    KovaToolEntries& tools = KovaTools();
    EXPECT_EQ(0, tools.SetCdTray("S:", 1));
    EXPECT_EQ(0, tools.SetCdTray("S:", 0));
    EXPECT_THAT(engine.EngineLog(), HasSubstr("text 3~'!3,1,0~'!eject::1~'!sim::0~'!\nmsg 42B 0\n"));
}

// Both drives say they sit where one device is: which drive is which device
// is not known, and the device lists say so instead of guessing.
TEST_F(DiscTools, ADeviceWhoseDriveIsNotCertainGoesByTheEnginesName)
{
    CdSetScsiAddressHandler([](const char*, CdScsiAddress* address) {
        *address = {1, 0, 0};
        return true;
    });
    devices->ScanCdDevices();
    ASSERT_EQ(2u, devices->Count());
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 180, 150), &parent, 1));
    ASSERT_EQ(2, FillDeviceCombo(&combo, devices.get(), kAllDevices));
    CString first, second;
    combo.GetLBText(0, first);
    combo.GetLBText(1, second);
    EXPECT_STREQ("1:0:0 (drive letter unknown)  KOVA CD-RW 52", first);
    EXPECT_STREQ("1:1:0 (drive letter unknown)  ACME DVD-RW", second);
    EXPECT_EQ(nullptr, devices->FindByDriveRoot("R:"));
    parent.DestroyWindow();
}

}  // namespace
