// The settings Options changes reach their readers without a restart: a
// setting absent reads one default, whichever reader asks; and the CDDB switch, unticked on the Options sheet, stops the next
// look-up and track title against the fake CDDB server on 127.0.0.1, the
// simulated engine and a scripted drive.
#include "FakeHttpServer.h"  // winsock2.h before windows.h

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <cstring>
#include <string>

#include "CdDevices.h"
#include "CdQueries.h"
#include "CdTrackInfo.h"
#include "CdTrackTitles.h"
#include "CddbLookUp.h"
#include "CmdUIProbe.h"
#include "DiscTools.h"
#include "EngineFixture.h"
#include "ModalScript.h"
#include "ScriptedDisc.h"
#include "ScriptedEcho.h"
#include "ShellFixture.h"
#include "TestKovaApp.h"
#include "frame/MainFrame.h"
#include "options/OptionSheet.h"
#include "res/Resource.h"
#include "tools/ToolEntries.h"

namespace {

HWND CurrentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// The Player page opened, the script run on it, OK pressed.
void OnPlayerPage(std::function<void(HWND page)> script)
{
    COptionPropertySheet sheet(nullptr, 1);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    WhenModal([&] {
        HWND page = CurrentPage(sheet.GetSafeHwnd());
        script(page);
        ::SendMessageA(sheet.GetSafeHwnd(), PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    sheet.DoModal();
}

std::string HttpOk(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

}  // namespace

// With the Settings key empty, each reader of a setting sees its one default:
// the Options page's box, the frame's menu check, the tray icon, the disc
// tools' switch.
TEST(SettingsTable, EachSettingReadsItsOneDefaultEverywhere)
{
    ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
    const struct {
        const char* name;
        int box;  // the Player page's check box
        bool ticked;
    } rows[] = {
        {"OnTop", 1017, false}, {"OnTaskbar", 1018, true}, {"DirectSound", 1019, false},
        {"Wfile", 1020, false}, {"Cddb", 1022, true},
    };
    OnPlayerPage([&](HWND page) {
        for (const auto& row : rows)
            EXPECT_EQ(IsChecked(page, row.box), row.ticked) << row.name;
    });
    // OK wrote them back; empty again for the other readers.
    ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");

    RecordingShell shell;
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    EXPECT_EQ(UpdateCommand(host.frame(), ID_ALWAYS_ON_TOP).checked, 0);
    host.frame()->ShowTrayIconAsSet();
    EXPECT_TRUE(host.frame()->GetTray().IsIconShown());
    EXPECT_TRUE(CddbSwitchedOn());
}

TEST(CddbSwitch, UntickedInOptionsTheNextDiscAsksNoServer)
{
    ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
    KovaDriveTypeHandler previousDrive = KovaSetDriveTypeHandler(DriveG);
    ScopedEcho echo;
    DiscInG disc;
    char windows[MAX_PATH];
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string cache = std::string(windows) + "\\cdplayer.ini";

    EngineFixture engine;
    engine.WriteScenario("greet 0\nreply 41F a~'!b~'!1~'!1:0:0~'!KOVA~'!CD-RW~'!1.0~'!\n");
    engine.MakeClient();
    CdDevices devices(&engine.Client(), engine.Folder().c_str());
    devices.ScanCdDevices();
    ASSERT_EQ(devices.Count(), 1u);
    CdDeviceInfo* device = devices.At(0);
    CdTrackTitles titles(&devices);

    FakeHttpServer server;
    CddbLookUpConfig config;
    config.server = "127.0.0.1";
    config.port = server.port();
    config.echoAddress = "127.0.0.1";
    config.enabled = CddbSwitchedOn;  // as the disc tools install it at start-up
    SetCddbLookUpConfig(config);

    // Unticked: neither a disc's look-up nor the player's track title asks.
    OnPlayerPage([](HWND page) {
        EXPECT_TRUE(IsChecked(page, 1022));
        SetCheck(page, 1022, false);
    });
    ::DeleteFileA(cache.c_str());
    EXPECT_EQ(LookUpCddbTitles(&devices, "G:"), -1);
    char title[256] = "G:";
    EXPECT_EQ(GetCdTrackInfo(title, nullptr, 1, nullptr, nullptr, sizeof title), -1);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(device->cddbDone, 0);

    // Ticked again: the next disc asks the server, and its titles come.
    OnPlayerPage([](HWND page) {
        EXPECT_FALSE(IsChecked(page, 1022));
        SetCheck(page, 1022, true);
    });
    server.Script(HttpOk("200 rock 0800f302 Some Artist / Some Title\r\n"));
    server.Script(HttpOk("210 rock 0800f302 CD database entry follows (until terminating `.')\r\n"
                         "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t18042\r\n#\r\n"
                         "# Disc length: 245 seconds\r\n#\r\n# Revision: 1\r\n#\r\nDISCID=0800f302\r\n"
                         "DTITLE=Some Artist / Some Title\r\nTTITLE0=One\r\nTTITLE1=Two\r\n.\r\n"));
    EXPECT_EQ(LookUpCddbTitles(&devices, "G:"), 0);
    EXPECT_EQ(server.RequestCount(), 2u);
    std::strcpy(title, "G:");
    EXPECT_EQ(GetCdTrackInfo(title, nullptr, 1, nullptr, nullptr, sizeof title), 0);
    EXPECT_STREQ(title, "One");

    ::DeleteFileA(cache.c_str());
    SetCddbLookUpConfig(CddbLookUpConfig());
    KovaSetDriveTypeHandler(previousDrive);
}
