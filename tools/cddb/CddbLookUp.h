// The CDDB look-up of an audio CD's titles into its device record: the table
// of contents from MCI, one echo to decide between the server and the local
// cache, the library's query and read, and the parsed xmcd record. Runs on
// the main thread, one look-up at a time.
#pragma once

#include <string>

class CdDevices;

struct CddbLookUpConfig {
    // The setting "Cddb", asked before every look-up and every track title so
    // that switching it off stops the next one; null: on.
    bool (*enabled)() = nullptr;
    std::string server = "gnudb.gnudb.org";
    int port = 0;  // 0: the library's own
    std::string user = "kova@localhost";
    // A numeric address that answers echoes when the network is up.
    std::string echoAddress = "8.8.8.8";
    // The status texts (already translated), for the main frame's message bar.
    void (*status)(const char* text) = nullptr;
};
void SetCddbLookUpConfig(const CddbLookUpConfig& config);
// The switch of the config installed now.
bool CddbLookUpEnabled();

// 0, or -1 when the engine does not run or the drive has no device record.
int LookUpCddbTitles(CdDevices* devices, const char* root);
// Makes the disc refresh of these devices run the look-up.
void InstallCddbLookUp(CdDevices* devices);
