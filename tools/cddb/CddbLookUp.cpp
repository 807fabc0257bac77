/*
 * Fills a drive's device record with the disc title, artist and track titles found through CDDB.
 * LookUpCddbTitles decides whether to ask at all, gathers the table of contents and volume serial,
 * and clears the old information; RunCddbLookup then queries the server, or the local database
 * when the host does not answer, picks one match and parses its disc record. The server, user,
 * status callback and on/off switch come from the shared configuration, so it has to be set before
 * the first look-up.
 */
#include "CddbLookUp.h"

#include "HostReach.h"  // winsock2.h before windows.h

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdQueries.h"
#include "CddbToc.h"
#include "XmcdDiscRecord.h"
#include "app/UIApp.h"
#include "cddb.h"

namespace {

CddbLookUpConfig g_config;
// True while a look-up runs, so a nested call returns -1 instead of starting another.
bool g_busy = false;

void Status(const char* english)
{
    if (g_config.status)
        g_config.status(UITranslate(english));
}

// Allocated with malloc because the record's titles are released with free. A failed allocation
// gives null, which Answer treats as no title.
char* HeapCopy(const char* text)
{
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// Reports through the record and the status texts alone. cddbDone is set as soon as the disc
// record arrives, even if parsing it then yields no track titles.
void RunCddbLookup(CdDeviceInfo* device, const int* toc, int cacheKey)
{
    std::vector<char> record(32000, '\0');
    CddbMatch matches[32] = {};
    // The count goes in as the capacity of matches and is read afterwards as the number found.
    CddbMatchList list = {32, matches};

    CDDBSet(CDDB_SET_USE_CACHE, nullptr, 1);
    CDDBSet(CDDB_SET_SERVER, g_config.server.c_str(), 0);
    if (g_config.port > 0)
        CDDBSet(CDDB_SET_SERVER_PORT, nullptr, g_config.port);
    CDDBSet(CDDB_SET_QUERY_PATH, "/~cddb/cddb.cgi", 0);
    CDDBSet(CDDB_SET_USE_PROXY, nullptr, 0);
    CDDBSet(CDDB_SET_USER, g_config.user.c_str(), 0);
    CDDBSet(CDDB_SET_CLIENT, "Kova tool", 0);

    int reply[2] = {};
    bool online = IsHostReachable(g_config.echoAddress.c_str(), reply, 10, 1000, 32);
    Status(online ? "Connecting to CDDB Server..." : "Get CD information from local database...");
    if (CDDBGet(0, toc, &cacheKey, &list, online ? 0 : 1) != CDDB_SUCCESS)
        return;
    if (list.count <= 0) {
        Status("Return nothing from CDDB database.");
        return;
    }
    // Of several matches, the first exact one, else the first.
    int chosen = 0;
    // Exact flags 0, 0, 1 choose index 2; with none set, index 0 stays. The limit of 32 keeps the
    // loop inside the array whatever count says.
    for (int i = 0; i < list.count && i < 32; ++i) {
        if (matches[i].exact) {
            chosen = i;
            break;
        }
    }
    Status(list.count == 1 ? "Receiving CDDB information..." : "Getting CDDB information...");
    if (CDDBGetDisk(&matches[chosen], record.data(), static_cast<int>(record.size())) != CDDB_SUCCESS) {
        Status(list.count == 1 ? "Error in receiving CDDB information." : "Error int getting CDDB information.");
        return;
    }
    Status("Receiving CDDB information done.");
    device->cddbDone = 1;
    CopyBounded(device->cddbTitle, matches[chosen].title);
    CopyBounded(device->cddbArtist, matches[chosen].artist);
    CddbCategoryToGenre(matches[chosen].category);

    // Create receives no length, so the text must end inside the buffer.
    record.back() = '\0';
    XmcdDiscRecord* parsed = XmcdDiscRecord::Create(record.data());
    if (!parsed)
        return;
    XmcdDiscRecord::SetOption(parsed, XmcdDiscRecord::OptionCheck, 0);
    if (XmcdDiscRecord::Parse(parsed) == 1) {
        int count = XmcdDiscRecord::GetTrackCount(parsed);
        if (count > kCdTrackTitles)
            count = kCdTrackTitles;
        for (int i = 0; i < count; ++i) {
            char title[81] = "";
            XmcdDiscRecord::GetTrackTitle(parsed, i, title, sizeof title);
            // The old title is freed before its pointer is overwritten; free accepts null for a
            // slot never filled.
            std::free(device->trackTitles[i]);
            device->trackTitles[i] = HeapCopy(title);
        }
        device->trackCount = count;
    }
    XmcdDiscRecord::Destroy(parsed);
}

}  // namespace

void SetCddbLookUpConfig(const CddbLookUpConfig& config)
{
    g_config = config;
}

bool CddbLookUpEnabled()
{
    // Without a callback the look-up counts as switched on.
    return !g_config.enabled || g_config.enabled();
}

// Returns 0 once a look-up has run, whether or not it found anything, and -1 when none was
// started.
int LookUpCddbTitles(CdDevices* devices, const char* root)
{
    // A disc that arrives is no question of the user's: without an engine
    // installed nothing is said.
    if (!CddbLookUpEnabled() || g_busy || !devices->Client()->Installed() || !devices->EnsureCdEngine())
        return -1;
    CdDeviceInfo* device = devices->FindByDriveRoot(root);
    if (!device)
        return -1;
    g_busy = true;
    CdDevices::BusyScope busy(devices);
    // Root "D:" becomes "D:\", since GetVolumeInformation needs the trailing backslash. If that
    // call fails, the serial stays 0 and the look-up goes on with it as cache key.
    char volume[4] = {root[0], ':', '\\', '\0'};
    DWORD serial = 0;
    ::GetVolumeInformationA(volume, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    int toc[CDDB_TOC_INTS] = {};
    GetCddbToc(toc, root);
    // Cleared first because RunCddbLookup can return early without writing to the record.
    ClearCddbInfo(device);
    RunCddbLookup(device, toc, static_cast<int>(serial));
    // Found or not, the disc is not asked about again until it leaves: a
    // refresh before every operation would otherwise rerun the look-up.
    device->cddbTried = 1;
    g_busy = false;
    return 0;
}

void InstallCddbLookUp(CdDevices* devices)
{
    devices->SetLookUp([](CdDevices* owner, CdDeviceInfo* device) { LookUpCddbTitles(owner, device->driveRoot); });
}
