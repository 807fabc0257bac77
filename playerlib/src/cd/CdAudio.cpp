// CD: the MCI cdaudio helpers.
#include "CdAudio.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MessageBoxSeam.h"

namespace {

// Controls an audio CD with MCI command strings and turns the text replies into numbers. Commands
// are formatted and sent by Send through the current MciStringApi, so a table installed with
// SetMciApi sees them all. CdGetStatus takes a snapshot, CdSetState merges it into the caller's
// CdInfo, and CdReadInfo does both and can also read the track table. An alias must be open before
// it is used. The time format is a setting of the device that decides how positions are read and
// written, so functions set the one they need and leave msf behind.
unsigned long SystemSendString(const char* command, char* reply, unsigned replySize)
{
    return mciSendStringA(command, reply, replySize, nullptr);
}

int SystemErrorString(unsigned long error, char* text, unsigned size)
{
    return mciGetErrorStringA(error, text, size);
}

const MciStringApi kSystemApi = {SystemSendString, SystemErrorString};
// Never null: SetMciApi puts the system table in place of a null argument.
const MciStringApi* volatile g_api = &kSystemApi;

// Shared by commands and replies. A reply buffer passed to Send must have this full size, because
// Send clears all of it.
enum { kTextSize = 128 };

// One MCI exchange. A command that does not fit the 128-character buffer is not
// sent at all (a cut command could address another device or do another thing),
// and the reply is cleared first so that a failed query never reads stale text.
unsigned long Send(char* reply, const char* format, ...)
{
    char command[kTextSize];
    va_list args;
    va_start(args, format);
    // The result is the length the whole text needs without its terminator, so 127 characters
    // still fit and 128 are refused.
    int n = std::vsnprintf(command, sizeof command, format, args);
    va_end(args);
    if (reply)
        std::memset(reply, 0, kTextSize);
    if (n < 0 || n >= kTextSize)
        return MCIERR_PARAM_OVERFLOW;
    unsigned long result = CurrentMciApi().sendString(command, reply, reply ? kTextSize : 0);
    if (reply) {
        reply[kTextSize - 1] = '\0';
        // Most callers ignore the result code and read the reply; an empty one gives them 0 or
        // matches no word.
        if (result != 0)
            reply[0] = '\0';
    }
    return result;
}

// The decimal number at a position of a reply, 0 past its end.
int NumberAt(const char* reply, size_t index)
{
    size_t length = std::strlen(reply);
    if (index >= length)
        return 0;
    return std::atoi(reply + index);
}

// Expects two-digit fields: "02:15:40" is read at 0, 3 and 6, and as each number ends at the colon
// this gives 2, 15 and 40. An empty reply gives three zeros.
void ReadMsf(const char* reply, int32_t* m, int32_t* s, int32_t* f)
{
    *m = NumberAt(reply, 0);
    *s = NumberAt(reply, 3);
    *f = NumberAt(reply, 6);
}

}  // namespace

const MciStringApi& CurrentMciApi()
{
    return *g_api;
}

// Keeps the pointer and not a copy, so the table must outlive its use. The previous one is
// returned so that a caller can put it back.
const MciStringApi* SetMciApi(const MciStringApi* api)
{
    const MciStringApi* previous = g_api;
    g_api = api ? api : &kSystemApi;
    return previous;
}

int CdOpen(const char* device, const char* alias, unsigned long* error)
{
    // Stays in force when the device or alias is null; nothing is sent in that case.
    unsigned long failure = MCIERR_MISSING_PARAMETER;
    if (device && alias) {
        char reply[kTextSize];
        failure = Send(reply, "sysinfo cdaudio quantity wait");
        // A count of zero, or a reply that is no number, ends the attempt before any open command
        // is sent.
        if (failure == 0 && std::atoi(reply) <= 0)
            failure = MCIERR_DEVICE_NOT_INSTALLED;
        if (failure == 0)
            failure = Send(nullptr, "open %s type cdaudio shareable alias %s wait", device, alias);
    }
    if (error)
        *error = failure;
    return failure == 0 ? 0 : -1;
}

void CdClose(const char* alias)
{
    Send(nullptr, "close %s wait", alias);
}

// Returns 0 without a disc as well, so callers must look at mediaPresent; all other fields are
// then zero.
int CdGetStatus(const char* alias, CdStatus* status)
{
    std::memset(status, 0, sizeof *status);
    char reply[kTextSize];
    Send(reply, "status %s media present wait", alias);
    if (std::strcmp(reply, "true") != 0 && std::strcmp(reply, "TRUE") != 0)
        return 0;
    status->mediaPresent = 1;

    Send(nullptr, "set %s time format msf wait", alias);
    Send(reply, "status %s position wait", alias);
    ReadMsf(reply, &status->posM, &status->posS, &status->posF);

    // The same question in tmsf tells the track and the time within it. In "03:01:20:10" the first
    // colon is at 2, so the fields are read at 3, 6 and 9: track 3, 1:20:10. A reply without a
    // colon leaves the track at 0.
    Send(nullptr, "set %s time format tmsf wait", alias);
    Send(reply, "status %s position wait", alias);
    if (const char* colon = std::strchr(reply, ':')) {
        status->track = std::atoi(reply);
        size_t at = static_cast<size_t>(colon - reply);
        status->trackPosM = NumberAt(reply, at + 1);
        status->trackPosS = NumberAt(reply, at + 4);
        status->trackPosF = NumberAt(reply, at + 7);
    }

    Send(nullptr, "set %s time format msf wait", alias);
    Send(reply, "status %s mode wait", alias);
    if (std::strcmp(reply, "playing") == 0)
        status->mode = kCdPlaying;
    else if (std::strcmp(reply, "paused") == 0)
        status->mode = kCdPaused;
    else if (std::strcmp(reply, "stopped") == 0)
        status->mode = kCdStopped;
    else
        status->mode = kCdOtherMode;
    return 0;
}

int CdSetState(CdInfo* info, const CdStatus& status)
{
    info->mediaPresent = status.mediaPresent;
    // Only mediaPresent has changed at this point; the other fields keep the values of the last
    // disc.
    if (!status.mediaPresent)
        return -1;
    info->mode = status.mode;
    info->trackPosM = status.trackPosM;
    info->trackPosS = status.trackPosS;
    info->trackPosF = status.trackPosF;
    info->posM = status.posM;
    info->posS = status.posS;
    info->posF = status.posF;
    // Track 0 means that the device named none, and the track is then worked out from the disc
    // position.
    if (status.track) {
        info->currentTrack = status.track;
        return 0;
    }
    int32_t position = MsfToFrames(status.posM, status.posS, status.posF);
    int count = info->trackCount > kCdMaxTracks ? kCdMaxTracks : info->trackCount;
    int current = 0;
    // Counts the tracks that start at or before the position, relying on ascending starts. With
    // starts 00:02:00 and 04:00:00, a position of 03:00:00 gives track 1; before the first start
    // the answer is 0.
    for (int i = 0; i < count; ++i) {
        const CdTrackEntry& track = info->tracks[i];
        if (MsfToFrames(track.startM, track.startS, track.startF) > position)
            break;
        ++current;
    }
    info->currentTrack = current;
    return 0;
}

int CdReadInfo(const char* alias, CdInfo* info, bool withTracks, std::string* positionWarning)
{
    CdStatus status;
    CdGetStatus(alias, &status);
    if (!status.mediaPresent) {
        info->mediaPresent = 0;
        return 0;
    }
    if (!withTracks)
        return CdSetState(info, status);

    char reply[kTextSize];
    Send(reply, "status %s number of tracks wait", alias);
    int count = std::atoi(reply);
    // The table has room for 99 tracks and the lead-out entry.
    if (count < 0)
        count = 0;
    if (count > kCdMaxTracks)
        count = kCdMaxTracks;
    info->firstTrack = 1;
    info->trackCount = count;

    int32_t previousStart = 0;
    for (int n = 1; n <= count; ++n) {
        CdTrackEntry& track = info->tracks[n - 1];
        Send(nullptr, "set %s time format msf wait", alias);
        Send(reply, "status %s position track %d wait", alias, n);
        ReadMsf(reply, &track.startM, &track.startS, &track.startF);
        int32_t start = MsfToFrames(track.startM, track.startS, track.startF);
        // A start that goes backwards is reported but does not stop the reading. The message is
        // the raw reply, and a later one replaces an earlier one in positionWarning. Without that
        // string a message box is shown.
        if (start < previousStart) {
            if (positionWarning)
                *positionWarning = reply;
            else
                KovaMessageBox(nullptr, reply, "Track pos < lastpos", MB_OK);
        }
        previousStart = start;
        Send(reply, "status %s cdaudio type track %d wait", alias, n);
        // Anything but "audio" counts as data, including the empty reply of a failed query.
        track.dataTrack = std::strcmp(reply, "audio") != 0 ? 1 : 0;
        track.startLba = MsfToLba(track.startM, track.startS, track.startF);
        Send(nullptr, "set %s time format msf wait", alias);
        Send(reply, "status %s length track %d wait", alias, n);
        ReadMsf(reply, &track.lengthM, &track.lengthS, &track.lengthF);
    }

    // One place after the last track, which is why the count is limited first. It is the last
    // start plus its length: 40:00:00 and 05:30:00 give 45:30:00, which also becomes the disc
    // length below.
    CdTrackEntry& leadOut = info->tracks[count];
    if (count > 0) {
        const CdTrackEntry& last = info->tracks[count - 1];
        FramesToMsf(MsfToFrames(last.startM, last.startS, last.startF) +
                        MsfToFrames(last.lengthM, last.lengthS, last.lengthF),
                    &leadOut.startM, &leadOut.startS, &leadOut.startF);
    }
    info->lengthM = leadOut.startM;
    info->lengthS = leadOut.startS;
    info->lengthF = leadOut.startF;
    return CdSetState(info, status);
}

namespace {

// A failed query gives 0; the play functions then leave out the end and play on to the end of the
// disc.
int TrackCountOf(const char* alias)
{
    char reply[kTextSize];
    Send(reply, "status %s number of tracks wait", alias);
    return std::atoi(reply);
}

}  // namespace

void CdPlayTracks(const char* alias, int first, int last)
{
    int count = TrackCountOf(alias);
    Send(nullptr, "set %s time format tmsf wait", alias);
    // Playing stops where the "to" position begins, so the track after the last is named: 3 to 5
    // of 12 is sent as "from 3:0 to 6:0". The final track has no successor, so no end is given.
    if (last < count)
        Send(nullptr, "play %s from %d:0 to %d:0", alias, first, last + 1);
    else
        Send(nullptr, "play %s from %d", alias, first);
    Send(nullptr, "set %s time format msf wait", alias);
}

void CdPlayFrom(const char* alias, int track, int last, int offsetSeconds)
{
    int count = TrackCountOf(alias);
    // A negative offset would put minus signs into the minute and second fields.
    if (offsetSeconds < 0)
        offsetSeconds = 0;
    Send(nullptr, "set %s time format tmsf wait", alias);
    // An offset of 95 seconds in track 4 with last track 5 of 12 becomes "from 4:1:35 to 6".
    if (last < count)
        Send(nullptr, "play %s from %d:%d:%d to %d", alias, track, offsetSeconds / 60, offsetSeconds % 60, last + 1);
    else
        Send(nullptr, "play %s from %d:%d:%d", alias, track, offsetSeconds / 60, offsetSeconds % 60);
    Send(nullptr, "set %s time format msf wait", alias);
}

void CdStop(const char* alias)
{
    // The result is dropped, as in the pause and resume calls below; CdGetStatus shows the mode
    // that was reached.
    Send(nullptr, "stop %s wait", alias);
}

void CdPause(const char* alias)
{
    Send(nullptr, "pause %s wait", alias);
}

void CdResume(const char* alias)
{
    Send(nullptr, "resume %s wait", alias);
}
