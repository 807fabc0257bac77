// A scripted CD drive answering the MCI strings the way winmm's cdaudio device
// does: "mm:ss:ff" in MSF, "tt:mm:ss:ff" in TMSF, "true"/"false", mode words.
// It plays: a play command moves the head and sets where it stops, and the test
// moves the clock on with Advance. Installed as the MCI table while it lives.
// Every exchange and every change the test makes goes through one lock, since
// the CD output's poll talks to it from a thread of its own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CdAudio.h"

class ScriptedDrive {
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

    ScriptedDrive()
    {
        current_ = this;
        previous_ = SetMciApi(&kApi);
    }
    ~ScriptedDrive()
    {
        SetMciApi(previous_);
        current_ = nullptr;
    }

    // A disc with tracks of the given lengths in seconds, the first at 00:02:00.
    void Disc(std::initializer_list<int> seconds)
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        tracks.clear();
        int frame = 150;
        for (int s : seconds) {
            tracks.push_back({frame, s * 75, true});
            frame += s * 75;
        }
    }

    int LeadOut() const { return tracks.empty() ? 150 : tracks.back().startFrames + tracks.back().lengthFrames; }

    // Runs a change of the script under the drive's lock.
    template <class Change>
    void Set(Change change)
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        change();
    }

    // Moves the clock on: a playing drive reads on and stops where its play ends.
    void Advance(int frames)
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (mode != "playing")
            return;
        positionFrames += frames;
        if (positionFrames >= playEndFrames) {
            positionFrames = playEndFrames;
            mode = "stopped";
        }
    }

    std::string Mode()
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        return mode;
    }

    std::vector<std::string> Commands(const std::string& prefix)
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        std::vector<std::string> out;
        for (const auto& c : log)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    // Aliases in the given state ("open" or "closed").
    std::vector<std::string> Aliases(const std::string& state)
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        std::vector<std::string> out;
        for (const auto& a : aliases)
            if (a.second == state)
                out.push_back(a.first);
        return out;
    }

private:
    static unsigned long Send(const char* command, char* reply, unsigned size)
    {
        return current_->Answer(command, reply, size);
    }
    static int ErrorText(unsigned long error, char* text, unsigned size)
    {
        std::snprintf(text, size, "MCI error %lu", error);
        return 1;
    }

    static std::string Msf(int frames)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", frames / 4500, frames % 4500 / 75, frames % 75);
        return text;
    }

    unsigned long Answer(const std::string& command, char* reply, unsigned size)
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        log.push_back(command);
        if (silent)
            return 277;  // the device does not answer
        std::istringstream words(command);
        std::string verb, alias;
        words >> verb;
        std::string text;
        if (command == "sysinfo cdaudio quantity wait") {
            text = std::to_string(drives);
        } else if (verb == "open") {
            size_t at = command.find(" alias ");
            std::string name = command.substr(at + 7, command.size() - at - 12);
            if (aliases.count(name) && aliases[name] == "open")
                return 289;  // the alias is already in use
            if (opensLeft == 0)
                return 262;  // the device is busy
            if (opensLeft > 0)
                --opensLeft;
            aliases[name] = "open";
            formats_[name] = "msf";
        } else {
            words >> alias;
            std::string rest = command.substr(verb.size() + alias.size() + 2);
            if (requireOpen && (!aliases.count(alias) || aliases[alias] != "open"))
                return 263;  // no such device
            std::string& format = formats_[alias];
            if (format.empty())
                format = "msf";
            if (verb == "close")
                aliases[alias] = "closed";
            else if (verb == "set" && rest == "time format msf wait")
                format = "msf";
            else if (verb == "set" && rest == "time format tmsf wait")
                format = "tmsf";
            else if (verb == "status" && rest == "media present wait")
                text = present ? "true" : "false";
            else if ((verb == "status" || verb == "play") && !present)
                return 256;
            else if (verb == "status" && rest == "position wait")
                text = format == "msf" ? Msf(positionFrames) : TmsfPosition();
            else if (verb == "status" && rest == "mode wait")
                text = mode;
            else if (verb == "status" && rest == "number of tracks wait")
                text = std::to_string(tracks.size());
            else if (verb == "status") {
                int n = 0;
                char what[32] = {};
                if (std::sscanf(rest.c_str(), "position track %d wait", &n) == 1)
                    text = Msf(tracks.at(n - 1).startFrames);
                else if (std::sscanf(rest.c_str(), "length track %d wait", &n) == 1)
                    text = Msf(tracks.at(n - 1).lengthFrames);
                else if (std::sscanf(rest.c_str(), "cdaudio type track %d %31s", &n, what) == 2)
                    text = tracks.at(n - 1).audio ? "audio" : "other";
            } else if (verb == "play") {
                if (!Play(rest, format))
                    return 282;  // out of range
            } else if (verb == "pause" && mode == "playing") {
                mode = "paused";
            } else if (verb == "resume" && mode == "paused") {
                mode = "playing";
            } else if (verb == "stop") {
                mode = "stopped";
            }
        }
        if (text == "\x01")
            return 277;
        if (reply && size)
            std::snprintf(reply, size, "%s", text.c_str());
        return 0;
    }

    // "from t[:m[:s[:f]]] [to t[:m...]]" in TMSF, as the helpers send it.
    bool Play(const std::string& rest, const std::string& format)
    {
        if (format != "tmsf")
            return false;
        std::istringstream words(rest);
        std::string from, start, to, end;
        words >> from >> start >> to >> end;
        int startFrames = 0, endFrames = LeadOut();
        if (from != "from" || !Tmsf(start, &startFrames))
            return false;
        if (to == "to" && !Tmsf(end, &endFrames))
            return false;
        positionFrames = startFrames;
        playEndFrames = endFrames;
        mode = "playing";
        return true;
    }

    bool Tmsf(const std::string& text, int* frames)
    {
        int parts[4] = {0, 0, 0, 0};
        std::istringstream in(text);
        std::string part;
        for (int i = 0; i < 4 && std::getline(in, part, ':'); ++i)
            parts[i] = std::atoi(part.c_str());
        if (parts[0] < 1 || parts[0] > static_cast<int>(tracks.size()))
            return false;
        *frames = tracks[parts[0] - 1].startFrames + parts[1] * 4500 + parts[2] * 75 + parts[3];
        return true;
    }

    std::string TmsfPosition()
    {
        if (tmsfPositionFails)
            return "\x01";
        for (size_t i = tracks.size(); i-- > 0;) {
            if (positionFrames >= tracks[i].startFrames) {
                char text[32];
                int in = positionFrames - tracks[i].startFrames;
                std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", static_cast<int>(i + 1), in / 4500,
                              in % 4500 / 75, in % 75);
                return text;
            }
        }
        return "01:00:00:00";
    }

    static const MciStringApi kApi;
    static ScriptedDrive* current_;
    const MciStringApi* previous_;
    std::recursive_mutex lock_;
    std::map<std::string, std::string> formats_;  // time format per alias
};

inline const MciStringApi ScriptedDrive::kApi = {ScriptedDrive::Send, ScriptedDrive::ErrorText};
inline ScriptedDrive* ScriptedDrive::current_ = nullptr;
