// The look-up of a disc's titles against the CDDB tests' fake server on
// 127.0.0.1, a scripted drive and a scripted echo.
#include "FakeHttpServer.h"  // winsock2.h before windows.h

#include <gmock/gmock.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CdDevices.h"
#include "CdQueries.h"
#include "CddbLookUp.h"
#include "EngineFixture.h"
#include "HostReach.h"
#include "ScriptedDisc.h"
#include "ScriptedEcho.h"
#include "tools/ToolEntries.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The setting as the switch reads it at each look-up.
bool g_cddbOn = true;
bool CddbOn()
{
    return g_cddbOn;
}

std::vector<std::string> g_statuses;
void RecordStatus(const char* text)
{
    g_statuses.push_back(text);
}

std::string HttpOk(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

}  // namespace

TEST(CddbLookUp, TitlesOfTheDiscFromTheServer)
{
    KovaDriveTypeHandler previousDrive = KovaSetDriveTypeHandler(DriveG);
    ScopedEcho echo;
    DiscInG disc;
    // The CD Player cache of the test prefix must not answer for the server;
    // a disc read once is kept there.
    char windows[MAX_PATH];
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string cache = std::string(windows) + "\\cdplayer.ini";
    ::DeleteFileA(cache.c_str());

    EngineFixture engine;
    engine.WriteScenario("greet 0\nreply 41F a~'!b~'!1~'!1:0:0~'!KOVA~'!CD-RW~'!1.0~'!\n");
    engine.MakeClient();
    CdDevices devices(&engine.Client(), engine.Folder().c_str());
    devices.ScanCdDevices();
    ASSERT_EQ(devices.Count(), 1u);
    CdDeviceInfo* device = devices.At(0);

    FakeHttpServer server;
    CddbLookUpConfig config;
    config.server = "127.0.0.1";
    config.port = server.port();
    config.echoAddress = "127.0.0.1";
    config.status = RecordStatus;
    config.enabled = CddbOn;
    g_cddbOn = true;
    SetCddbLookUpConfig(config);

    // Found. (The library reads reply lines of at most 79 characters, so no
    // artist longer than the record's 63 can come through a query.)
    const std::string artist = "Some Artist";
    server.Script(HttpOk("200 rock 0800f302 " + artist + " / Some Title\r\n"));
    server.Script(HttpOk("210 rock 0800f302 CD database entry follows (until terminating `.')\r\n"
                         "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t18042\r\n#\r\n"
                         "# Disc length: 245 seconds\r\n#\r\n# Revision: 1\r\n#\r\nDISCID=0800f302\r\nDTITLE=" +
                         artist + " / Some Title\r\nTTITLE0=One\r\nTTITLE1=Two\r\n.\r\n"));
    g_statuses.clear();
    EXPECT_EQ(LookUpCddbTitles(&devices, "g:"), 0);
    EXPECT_THAT(g_statuses, ElementsAre("Connecting to CDDB Server...", "Receiving CDDB information...",
                                        "Receiving CDDB information done."));
    ASSERT_EQ(server.RequestCount(), 2u);
    EXPECT_THAT(server.Requests()[0], HasSubstr("cddb+query+0800f302+2+150+18042+245"));
    EXPECT_EQ(device->cddbDone, 1);
    EXPECT_STREQ(device->cddbTitle, "Some Title");
    EXPECT_STREQ(device->cddbArtist, "Some Artist");
    EXPECT_EQ(device->trackCount, 2);
    ASSERT_NE(device->trackTitles[1], nullptr);
    EXPECT_STREQ(device->trackTitles[0], "One");
    EXPECT_STREQ(device->trackTitles[1], "Two");

    // Nothing found: remembered as tried until the disc leaves.
    EXPECT_NE(::GetFileAttributesA(cache.c_str()), INVALID_FILE_ATTRIBUTES);
    ::DeleteFileA(cache.c_str());
    server.Script(HttpOk("202 No match for disc ID 0800f302.\r\n"));
    g_statuses.clear();
    EXPECT_EQ(LookUpCddbTitles(&devices, "G:"), 0);
    EXPECT_THAT(g_statuses, ElementsAre("Connecting to CDDB Server...", "Return nothing from CDDB database."));
    EXPECT_EQ(device->cddbDone, 0);
    EXPECT_EQ(device->trackTitles[0], nullptr);
    EXPECT_EQ(device->cddbTried, 1);
    ClearCddbInfo(device);
    EXPECT_EQ(device->cddbTried, 0);

    // No echo: the cache alone, which does not know the disc.
    ScopedEcho::Script().replies = 0;
    g_statuses.clear();
    size_t requests = server.RequestCount();
    EXPECT_EQ(LookUpCddbTitles(&devices, "G:"), 0);
    EXPECT_THAT(g_statuses,
                ElementsAre("Get CD information from local database...", "Return nothing from CDDB database."));
    EXPECT_EQ(server.RequestCount(), requests);
    ScopedEcho::Script().replies = 1;

    // Switched off after the config was installed: the next disc asks no
    // one; switched on again, it asks the server.
    ClearCddbInfo(device);
    g_cddbOn = false;
    requests = server.RequestCount();
    EXPECT_EQ(LookUpCddbTitles(&devices, "G:"), -1);
    EXPECT_EQ(server.RequestCount(), requests);
    g_cddbOn = true;
    server.Script(HttpOk("202 No match for disc ID 0800f302.\r\n"));
    EXPECT_EQ(LookUpCddbTitles(&devices, "G:"), 0);
    EXPECT_EQ(server.RequestCount(), requests + 1);

    // A drive without device.
    EXPECT_EQ(LookUpCddbTitles(&devices, "H:"), -1);

    SetCddbLookUpConfig(CddbLookUpConfig());
    KovaSetDriveTypeHandler(previousDrive);
}
