// What the tools ask of one drive: its place among the CD-ROM drives, its
// tray, its disc (through MCI and the engine) and the texts that describe the
// disc and the burn options.
#pragma once

#include <cstddef>

#include "CdDeviceInfo.h"

class CdDevices;
struct CdEngineCommand;

// The number of CD-ROM drives before the path's drive (letters C: to Z:, the
// letter without case), or -1 when the path's drive is not a CD-ROM drive.
int GetCdDriveIndex(const char* path);
// True when "<drive>\Track01.cda" exists.
bool HasCdAudio(const char* drive);

// The tray as the program last moved it (1 open), by CD drive index.
int IsCdTrayOpen(const char* drive);
// Records the tray's state without moving it (a disc arrived: closed).
void RecordCdTrayState(const char* drive, int open);
// Opens or closes the tray through the engine; 0, or -1 when no device of
// the drive is known or the engine refuses.
int SetCdTray(CdDevices* devices, const char* drive, int open);

// Where one audio track lies on the disc. The texts differ with their source:
// "mm:ss.ff" (minutes, seconds, frames) from the track file, "00:mm:ss" from MCI.
struct CdTrackTimes {
    int track = 0;          // 1-based
    int fromTrackFile = 0;  // 1: the track's .cda file, 0: MCI
    int reserved1 = 0;
    int reserved2 = 0;
    int lengthSeconds = 0;
    int lengthBytes = 0;  // seconds of 44.1 kHz 16-bit stereo
    char start[10] = {};
    char length[10] = {};
};

// The start and length of track n of the drive's disc: from the drive's
// "trackNN.cda" file, else from MCI. -1 when the drive is no CD-ROM drive or
// neither source knows the track.
int GetCdTrackTimes(const char* drive, int track, CdTrackTimes* times);

// One MCI "cdaudio" command on the drive; the reply (empty on failure).
int SendMciCdCommand(const char* drive, const char* command, const char* argument, char* reply, size_t replySize);

// MCI, the engine's disc query and the volume label into the record.
int RefreshDiscInfo(CdDevices* devices, CdDeviceInfo* device);

int FormatDiscStatus(const CdDeviceInfo* device, char* out, size_t outSize);
int FormatBurnOptions(const CdDeviceInfo* device, char* out, size_t outSize);
// "speed::<n>" when a speed is chosen, then "fly::0" or "fly::1".
int AppendSpeedItems(const CdDeviceInfo* device, CdEngineCommand* block);
// Forgets the disc's titles.
int ClearCddbInfo(CdDeviceInfo* device);
