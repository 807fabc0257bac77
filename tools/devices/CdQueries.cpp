/*
 * Answers questions about a CD drive and its disc from three sources: Windows file and volume
 * calls, MCI command strings, and the outside engine reached through CdDevices. RefreshDiscInfo
 * gathers them into a CdDeviceInfo record, which the formatting functions and AppendSpeedItems
 * later read, so a refresh should come first. Tray states live apart from the records, in a table
 * indexed by drive position.
 */
#include "CdQueries.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CdAudio.h"
#include "CdDevices.h"
#include "CdEngineClient.h"
#include "app/UIApp.h"
#include "tools/ToolEntries.h"

namespace {

// GetCdDriveIndex counts letters C: to Z:, so its highest result is 23 and 32 entries hold them
// all.
constexpr int kTrayEntries = 32;
int g_trayOpen[kTrayEntries] = {};

// The drive ("X:") of a path or drive text, without trailing backslashes.
std::string DriveOf(const char* drive)
{
    std::string text = drive ? drive : "";
    while (!text.empty() && (text.back() == '\\' || text.back() == '/'))
        text.pop_back();
    return text;
}

bool VolumeLabel(const char* drive, char* label, size_t size)
{
    // The call needs the trailing backslash. An empty drive would leave a bare "\", the current
    // drive's root, so callers check driveRoot first.
    std::string root = DriveOf(drive).substr(0, 2) + "\\";
    label[0] = '\0';
    return ::GetVolumeInformationA(root.c_str(), label, static_cast<DWORD>(size), nullptr, nullptr, nullptr, nullptr,
                                   0) != 0;
}

}  // namespace

// The index is the drive's place among the CD drives, not its letter: with CD drives at D: and F:,
// "F:\x" gives 1 and "E:" gives -1.
int GetCdDriveIndex(const char* path)
{
    if (!path || !std::isalpha(static_cast<unsigned char>(path[0])))
        return -1;
    int letter = std::toupper(static_cast<unsigned char>(path[0]));
    int index = 0;
    for (int candidate = 'C'; candidate <= 'Z'; ++candidate) {
        char root[4] = {static_cast<char>(candidate), ':', '\\', '\0'};
        bool cd = KovaIsCdDrive(root);
        if (candidate == letter)
            return cd ? index : -1;
        if (cd)
            ++index;
    }
    return -1;
}

bool HasCdAudio(const char* drive)
{
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%s\\%s%02d.cda", DriveOf(drive).c_str(), "Track", 1);
    return ::GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

int IsCdTrayOpen(const char* drive)
{
    int index = GetCdDriveIndex(drive);
    return index >= 0 && index < kTrayEntries ? g_trayOpen[index] : 0;
}

void RecordCdTrayState(const char* drive, int open)
{
    int index = GetCdDriveIndex(drive);
    if (index >= 0 && index < kTrayEntries)
        g_trayOpen[index] = open ? 1 : 0;
}

int SetCdTray(CdDevices* devices, const char* drive, int open)
{
    // Recorded before the engine is asked, so the state stands even when the command below fails.
    RecordCdTrayState(drive, open);
    if (devices->Count() == 0)
        devices->ScanCdDevices();
    devices->Client()->StartCdEngine();
    CdDeviceInfo* device = devices->FindByDriveRoot(drive);
    if (!device)
        return -1;
    CdEngineCommand block;
    CdCommandBegin(&block);
    CdCommandAddItem(&block, device->engineAddress);
    // An open of 1 gives eject 1 and sim 0; 0 gives eject 0 and sim 1; another nonzero value gives
    // 0 for both.
    CdCommandAddSetting(&block, "eject", open == 1 ? 1 : 0);
    CdCommandAddSetting(&block, "sim", open ? 0 : 1);
    CdCommandFinish(&block);
    return devices->Client()->SendEngineCommand(block) &&
                   devices->Client()->Query(kEngineDeviceTest, &block) == kEngineSuccess
               ? 0
               : -1;
}

// Opens an MCI session, runs one command in it and closes it. The result is 0 even on failure, so
// callers must judge by the reply, which then stays empty. With alias cd41, "status" and "length
// track 3" are sent as "status cd41 length track 3 wait".
int SendMciCdCommand(const char* drive, const char* command, const char* argument, char* reply, size_t replySize)
{
    if (reply && replySize)
        reply[0] = '\0';
    char alias[32];
    std::snprintf(alias, sizeof alias, "cd%d", std::rand());
    char line[512];
    char answer[256];
    const MciStringApi& mci = CurrentMciApi();
    std::snprintf(line, sizeof line, "open %s type cdaudio shareable alias %s wait", DriveOf(drive).c_str(), alias);
    if (mci.sendString(line, answer, sizeof answer) != 0)
        return 0;
    std::snprintf(line, sizeof line, "%s %s %s wait", command, alias, argument);
    answer[0] = '\0';
    if (mci.sendString(line, answer, sizeof answer) == 0 && reply)
        CopyBounded(reply, replySize, answer);
    // Runs after a failed command too; otherwise the alias would keep the device open.
    std::snprintf(line, sizeof line, "close %s wait", alias);
    mci.sendString(line, answer, sizeof answer);
    return 0;
}

namespace {

// 44100 samples a second, 2 channels, 2 bytes a sample: 176400. The longest accepted length,
// 99:59, gives 1058223600 bytes, which still fits a 32-bit int.
constexpr int kCdBytesPerSecond = 44100 * 2 * 2;

// A track file is 44 bytes: the start's frames, seconds and minutes at 36, the
// length's at 40. Times no disc can hold mean it is no track file.
bool ReadTrackFile(const char* name, CdTrackTimes* times)
{
    FILE* file = std::fopen(name, "rb");
    if (!file)
        return false;
    unsigned char header[44];
    bool whole = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    if (!whole)
        return false;
    const unsigned char* start = header + 36;
    const unsigned char* length = header + 40;
    for (const unsigned char* t : {start, length}) {
        if (t[0] >= 75 || t[1] >= 60 || t[2] >= 100)
            return false;
    }
    times->fromTrackFile = 1;
    // Bytes 10, 25, 3 print as "03:25.10".
    std::snprintf(times->start, sizeof times->start, "%02d:%02d.%02d", start[2], start[1], start[0]);
    std::snprintf(times->length, sizeof times->length, "%02d:%02d.%02d", length[2], length[1], length[0]);
    // Frames are dropped, so 03:25.10 counts as 205 seconds and 36162000 bytes.
    times->lengthSeconds = length[2] * 60 + length[1];
    times->lengthBytes = times->lengthSeconds * kCdBytesPerSecond;
    return true;
}

}  // namespace

// The track file is tried first, then MCI. The output is reset before the checks, so after -1 it
// holds the track number and no old times.
int GetCdTrackTimes(const char* drive, int track, CdTrackTimes* times)
{
    *times = CdTrackTimes();
    times->track = track;
    std::string root = DriveOf(drive).substr(0, 2);
    if (track < 1 || track > 99 || !KovaIsCdDrive((root + "\\").c_str()))
        return -1;
    char name[32];
    std::snprintf(name, sizeof name, "%s\\track%02d.cda", root.c_str(), track);
    if (ReadTrackFile(name, times))
        return 0;

    char argument[32], position[256], length[256];
    std::snprintf(argument, sizeof argument, "position track %d", track);
    SendMciCdCommand(root.c_str(), "status", argument, position, sizeof position);
    std::snprintf(argument, sizeof argument, "length track %d", track);
    SendMciCdCommand(root.c_str(), "status", argument, length, sizeof length);
    int minutes = 0, seconds = 0;
    // A drive without that track answers nothing: no times rather than zeros.
    if (!position[0] || std::sscanf(length, "%02d:%02d", &minutes, &seconds) != 2)
        return -1;
    // Cut after the scan above: a reply of "03:25:10" (minutes, seconds, frames) shrinks to
    // "03:25" and is stored as "00:03:25".
    position[5] = length[5] = '\0';
    std::snprintf(times->start, sizeof times->start, "00:%s", position);
    std::snprintf(times->length, sizeof times->length, "00:%s", length);
    times->lengthSeconds = minutes * 60 + seconds;
    times->lengthBytes = times->lengthSeconds * kCdBytesPerSecond;
    return 0;
}

// A disc counts as present when MCI, the engine's reply or a readable volume says so, because one
// source alone can miss it: a blank disc, for instance, has no volume to read.
int RefreshDiscInfo(CdDevices* devices, CdDeviceInfo* device)
{
    CdDevices::BusyScope busy(devices);
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    device->mediaPresent = 0;
    char reply[256];
    SendMciCdCommand(device->driveRoot, "status", "media present", reply, sizeof reply);
    device->mediaPresent = std::strcmp(reply, "true") == 0 ? 1 : 0;
    SendMciCdCommand(device->driveRoot, "status", "length", reply, sizeof reply);
    reply[5] = '\0';
    CopyBounded(device->discLength, reply);
    SendMciCdCommand(device->driveRoot, "status", "number of tracks", reply, sizeof reply);
    std::sscanf(reply, "%d", &device->trackCount);

    // The device must belong to this list: the list is then not empty, and EnsureCdEngine does not
    // rescan, which would free the record.
    if (devices->EnsureCdEngine()) {
        devices->QueryCdDeviceCaps(device);
        CdEngineCommand block;
        CdCommandBegin(&block);
        CdCommandAddItem(&block, device->engineAddress);
        CdCommandFinish(&block);
        if (devices->Client()->SendEngineCommand(block) &&
            devices->Client()->Query(kEngineDiscQuery, &block) == kEngineSuccess) {
            devices->Client()->GetEngineReply(&block);
            device->rewritable = ReadReplyInt(block.text, 2, 0);
            ReadReplyField(block.text, 3, device->discLength, sizeof device->discLength);
            device->discValue4 = ReadReplyInt(block.text, 4, 0);
            device->discValue5 = ReadReplyInt(block.text, 5, 0);
            device->discValue6 = ReadReplyInt(block.text, 6, 0);
            ReadReplyField(block.text, 7, device->discType, sizeof device->discType);
            device->discValue8 = ReadReplyInt(block.text, 8, 0);
            device->discSpeed = ReadReplyInt(block.text, 9, 0);
            device->blank = ReadReplyInt(block.text, 10, -1);
            if (device->discValue4 > 0 || device->rewritable == 1 || device->blank == 1 || device->discSpeed > 0)
                device->mediaPresent = 1;
        }
    }
    char label[MAX_PATH];
    if (device->driveRoot[0] && VolumeLabel(device->driveRoot, label, sizeof label))
        device->mediaPresent = 1;
    // Either flag stops a repeat look-up on later refreshes, until ClearCddbInfo resets both.
    if (device->driveRoot[0] && HasCdAudio(device->driveRoot) && !device->cddbDone && !device->cddbTried)
        devices->LookUpCddbTitles(device);
    ::SetCursor(previous);
    return 0;
}

// Uses the flags the last refresh left, but reads the label fresh from the drive. A blank
// rewritable disc gives "Empty (CD-RW)" before translation.
int FormatDiscStatus(const CdDeviceInfo* device, char* out, size_t outSize)
{
    if (!device->mediaPresent) {
        CopyBounded(out, outSize, UITranslate("Can not find a disc!"));
        return 0;
    }
    char label[MAX_PATH] = "";
    if (device->driveRoot[0])
        VolumeLabel(device->driveRoot, label, sizeof label);
    std::snprintf(out, outSize, "%s %s", device->blank ? UITranslate("Empty") : label,
                  device->rewritable ? "(CD-RW)" : "");
    return 0;
}

int FormatBurnOptions(const CdDeviceInfo* device, char* out, size_t outSize)
{
    const char* mode = "";
    // Later tests overwrite earlier ones: burn wins over testAndBurn, which wins over testOnly.
    if (device->testOnly)
        mode = UITranslate("Test only");
    if (device->testAndBurn)
        mode = UITranslate("Test and burn");
    if (device->burn)
        mode = UITranslate("Burn");
    std::string cdText = device->cdText ? std::string(",") + UITranslate("CD-TEXT") : std::string();
    std::string speed = UITranslate("Speed:");
    std::string copies = UITranslate("Copys:");
    // A new record gives "Speed:0,Copys:1,Burn,CD-TEXT" before translation.
    std::snprintf(out, outSize, "%s%d,%s%d,%s%s", speed.c_str(), device->writeSpeed, copies.c_str(), device->copies,
                  mode, cdText.c_str());
    return 0;
}

// Adds to a block the caller has begun and must still finish. Without a chosen speed the "speed"
// setting is left out, while "fly" is added either way.
int AppendSpeedItems(const CdDeviceInfo* device, CdEngineCommand* block)
{
    if (device->writeSpeed > 0)
        CdCommandAddSetting(block, "speed", device->writeSpeed);
    CdCommandAddSetting(block, "fly", device->onTheFly ? 1 : 0);
    return 0;
}

// Frees the titles and lets the next refresh look the disc up again; with either flag left set,
// RefreshDiscInfo would skip it.
int ClearCddbInfo(CdDeviceInfo* device)
{
    device->cddbDone = 0;
    device->cddbTried = 0;
    device->FreeCddbStrings();
    return 0;
}
