// Driving an audio CD through the MCI cdaudio string interface. Every command
// names the drive by the alias its caller opened it under; the functions keep no
// state (the CD output serialises its calls).
#pragma once

#include <string>

#include "CdInfo.h"

// 0, or -1 with the MCI error that refused the open in *error when given
// (MCIERR_DEVICE_NOT_INSTALLED when the system has no CD audio device), so that
// the caller can show the system's text for it.
int CdOpen(const char* device, const char* alias, unsigned long* error = nullptr);
void CdClose(const char* alias);
int CdGetStatus(const char* alias, CdStatus* status);
// Reads the status and, with tracks, the table of contents. A start that lies
// before the previous track's is reported: into positionWarning when given (the
// CD output's lock is held then, and its poll must never show a box), otherwise
// in a message box.
int CdReadInfo(const char* alias, CdInfo* info, bool withTracks, std::string* positionWarning = nullptr);
void CdPlayTracks(const char* alias, int first, int last);
void CdPlayFrom(const char* alias, int track, int last, int offsetSeconds);
void CdStop(const char* alias);
void CdPause(const char* alias);
void CdResume(const char* alias);
int CdSetState(CdInfo* info, const CdStatus& status);

// The MCI calls the helpers make: tests replace them with a scripted drive,
// since there is no CD drive to talk to.
struct MciStringApi {
    // As mciSendStringA: 0 on success, an MCI error otherwise.
    unsigned long (*sendString)(const char* command, char* reply, unsigned replySize);
    // As mciGetErrorStringA.
    int (*getErrorString)(unsigned long error, char* text, unsigned size);
};
const MciStringApi& CurrentMciApi();
// Null restores the system's. Returns the previous table.
const MciStringApi* SetMciApi(const MciStringApi* api);
