// A scripted CD drive answering the MCI strings the way winmm's cdaudio device
// does: "mm:ss:ff" in MSF, "tt:mm:ss:ff" in TMSF, "true"/"false", mode words.
// It plays: a play command moves the head and sets where it stops, and the test
// moves the clock on with Advance. Installed as the MCI table while it lives,
// the previous one put back after it. A test that needs an answer no real disc
// gives (a damaged position, a query the drive refuses) scripts it in answers
// or refused. Every exchange and every change the test makes goes through one
// lock, since the CD output's poll talks to it from a thread of its own.
#pragma once

#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CdAudio.h"

class ScriptedCdDrive {
public:
    struct Track {
        int startFrames;
        int lengthFrames;
        bool audio;
    };

    std::vector<Track> tracks;
    int drives = 1;
    bool present = true;
    bool silent = false;            // answers every command with an error
    bool tmsfPositionFails = false; // the TMSF position query fails
    bool requireOpen = false;       // commands to an alias that is not open fail
    int opensLeft = -1;             // opens the drive still allows; -1 for any number
    int positionFrames = 150;
    int playEndFrames = 0;          // where a play stops by itself
    std::string mode = "stopped";
    std::vector<std::string> log;
    std::map<std::string, std::string> aliases;  // alias -> "open" or "closed"
    // By the command without its alias and its "wait" ("status position
    // track 2"): answered as given, or refused, whatever the disc holds.
    std::map<std::string, std::string> answers;
    std::set<std::string> refused;

    ScriptedCdDrive();
    ~ScriptedCdDrive();
    ScriptedCdDrive(const ScriptedCdDrive&) = delete;
    ScriptedCdDrive& operator=(const ScriptedCdDrive&) = delete;

    // A disc with audio tracks of the given lengths in seconds, the first at
    // 00:02:00.
    void Disc(std::initializer_list<int> seconds);

    int LeadOut() const { return tracks.empty() ? 150 : tracks.back().startFrames + tracks.back().lengthFrames; }

    // Runs a change of the script under the drive's lock.
    template <class Change>
    void Set(Change change)
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        change();
    }

    // Moves the clock on: a playing drive reads on and stops where its play ends.
    void Advance(int frames);
    std::string Mode();
    // The commands sent so far that begin with the prefix, in order.
    std::vector<std::string> Commands(const std::string& prefix);
    // Aliases in the given state ("open" or "closed").
    std::vector<std::string> Aliases(const std::string& state);

private:
    static unsigned long Send(const char* command, char* reply, unsigned size);
    static int ErrorText(unsigned long error, char* text, unsigned size);

    unsigned long Answer(const std::string& command, char* reply, unsigned size);
    // The reply to a command addressed to an alias; 0 or an MCI error.
    unsigned long AnswerAlias(const std::string& verb, const std::string& alias, const std::string& rest,
                              std::string* text);
    bool Play(const std::string& rest, const std::string& format);
    bool Tmsf(const std::string& text, int* frames);
    std::string TmsfPosition();
    const Track* TrackAt(int number) const;

    static const MciStringApi kApi;
    static ScriptedCdDrive* current_;
    const MciStringApi* previous_;
    std::recursive_mutex lock_;
    std::map<std::string, std::string> formats_;  // time format per alias
};
