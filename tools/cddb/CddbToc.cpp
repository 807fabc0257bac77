/*
 * Reads an audio CD's track layout through MCI command strings into the integer array a CDDB query
 * needs, and maps a CDDB category to a genre number. GetCddbToc opens the drive under its own
 * alias, switches it to minute:second:frame answers, looks for an audio track, then reads each
 * start and the last track's length. A refused or unreadable answer ends the read with 0, and the
 * device object closes the alias on the way out.
 */
#include "CddbToc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CdAudio.h"
#include "CdInfo.h"
#include "DiscId.h"

namespace {

// One MCI device of type cdaudio, closed by its destructor.
class MciCdDevice {
public:
    explicit MciCdDevice(const char* drive)
    {
        // Every later command addresses the device by this alias; the random number makes a clash
        // with another open one unlikely.
        std::snprintf(m_alias, sizeof m_alias, "cddb%d", std::rand());
        char line[300];
        if (drive && drive[0])
            std::snprintf(line, sizeof line, "open %.2s type cdaudio shareable alias %s wait", drive, m_alias);
        else
            std::snprintf(line, sizeof line, "open cdaudio shareable alias %s wait", m_alias);
        char reply[256];
        m_open = CurrentMciApi().sendString(line, reply, sizeof reply) == 0;
    }
    ~MciCdDevice()
    {
        // After a failed open the alias names nothing, so no close is sent.
        if (!m_open)
            return;
        char line[64];
        char reply[256];
        std::snprintf(line, sizeof line, "close %s wait", m_alias);
        CurrentMciApi().sendString(line, reply, sizeof reply);
    }
    bool IsOpen() const { return m_open; }
    // "<command> <alias> <argument> wait"; false when MCI refuses.
    bool Ask(const char* command, const std::string& argument, char* reply, unsigned size)
    {
        char line[300];
        std::snprintf(line, sizeof line, "%s %s %s wait", command, m_alias, argument.c_str());
        reply[0] = '\0';
        return CurrentMciApi().sendString(line, reply, size) == 0;
    }

private:
    char m_alias[32];
    bool m_open = false;
};

// "mm:ss:ff"; false for anything else.
bool ParseMsf(const char* text, int* m, int* s, int* f)
{
    // The extra %c catches trailing text: "04:00:42x" converts four items instead of three and is
    // refused.
    char tail = 0;
    return std::sscanf(text, "%d:%d:%d%c", m, s, f, &tail) == 3 && *m >= 0 && *s >= 0 && *s < 60 && *f >= 0 &&
           *f < 75;
}

}  // namespace

int GetCddbToc(int* toc, const char* drive)
{
    MciCdDevice device(drive);
    if (!device.IsOpen())
        return 0;
    char reply[256];
    // The format must be set before a position or length is asked, because ParseMsf accepts only
    // the three-part form.
    if (!device.Ask("set", "time format msf", reply, sizeof reply) ||
        !device.Ask("status", "number of tracks", reply, sizeof reply))
        return 0;
    int count = std::atoi(reply);
    if (count <= 0)
        return 0;
    // Tracks past the limit are dropped; the lead-out below is then that of the last track kept.
    if (count > CDDB_MAX_TRACKS)
        count = CDDB_MAX_TRACKS;

    // A mixed disc may begin with a data track: it still has a table of
    // contents as long as one track is audio.
    bool audio = false;
    for (int track = 1; track <= count && !audio; ++track) {
        if (!device.Ask("status", "type track " + std::to_string(track), reply, sizeof reply))
            return 0;
        audio = std::strcmp(reply, "audio") == 0;
    }
    if (!audio)
        return 0;

    CdInfo info = {};
    info.trackCount = count;
    info.firstTrack = 1;
    for (int track = 1; track <= count; ++track) {
        CdTrackEntry& entry = info.tracks[track - 1];
        if (!device.Ask("status", "position track " + std::to_string(track), reply, sizeof reply) ||
            !ParseMsf(reply, &entry.startM, &entry.startS, &entry.startF))
            return 0;
    }
    int lengthM, lengthS, lengthF;
    if (!device.Ask("status", "length track " + std::to_string(count), reply, sizeof reply) ||
        !ParseMsf(reply, &lengthM, &lengthS, &lengthF))
        return 0;
    const CdTrackEntry& last = info.tracks[count - 1];
    // In frames, 75 to the second: a last track at 04:00:42 lasting 00:05:00 gives 245 * 75 + 42 +
    // 0 + 1 = 18418, which splits into 4:05:43.
    int leadOut = ((last.startM + lengthM) * 60 + last.startS + lengthS) * 75 + last.startF + lengthF + 1;
    info.lengthM = leadOut / 4500;
    info.lengthS = leadOut / 75 % 60;
    info.lengthF = leadOut % 75;

    // Written only after every answer was read, so a return of 0 leaves the caller's array as it
    // was.
    toc[0] = static_cast<int>(ComputeCddbId(&info));
    toc[1] = count;
    // A start of 04:00:42 becomes 4 * 4500 + 0 * 75 + 42 = 18042.
    for (int i = 0; i < count; ++i)
        toc[2 + i] = info.tracks[i].startM * 4500 + info.tracks[i].startS * 75 + info.tracks[i].startF;
    toc[2 + count] = info.lengthM * 60 + info.lengthS;
    return 1;
}

int CddbCategoryToGenre(const char* category)
{
    static const struct {
        const char* category;
        int genre;
    } kGenres[] = {
        {"blues", 0}, {"classical", 32}, {"country", 2}, {"data", 17},  {"folk", 53},       {"jazz", 8},
        {"misc", 17}, {"newage", 10},    {"reggae", 16}, {"rock", 17},  {"soundtrack", 24},
    };
    // Stays for a null, empty or unlisted category.
    int genre = 17;
    for (const auto& row : kGenres)
        if (category && _stricmp(category, row.category) == 0)
            genre = row.genre;
    return genre;
}
