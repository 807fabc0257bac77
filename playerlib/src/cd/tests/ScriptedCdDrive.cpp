/*
 * Answers MCI command strings from a scripted disc instead of from hardware. Building a drive
 * installs a function table whose Send passes each command to the live object; Answer logs it,
 * applies the scripted failures and replies, and leaves the rest to AnswerAlias, which reads and
 * changes the disc state. Commands and the test's own calls take the same lock, so a test can move
 * the clock while another thread polls. Positions are held as absolute frames, 75 to the second,
 * and become text when a reply is written. A disc must be laid out before a play can succeed,
 * since Play looks its track numbers up in the track list.
 */
#include "ScriptedCdDrive.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The MCI errors the drive answers with, as winmm numbers them.
constexpr unsigned long kNoMedia = 256;
constexpr unsigned long kNoSuchDevice = 263;
constexpr unsigned long kBusy = 262;
constexpr unsigned long kUnsupported = 274;
constexpr unsigned long kNoAnswer = 277;
constexpr unsigned long kOutOfRange = 282;
constexpr unsigned long kAliasInUse = 289;

std::string Msf(int frames)
{
    char text[16];
    // 4500 frames make a minute, so 150 prints as 00:02:00 and 4650 as 01:02:00.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", frames / 4500, frames % 4500 / 75, frames % 75);
    return text;
}

}  // namespace

const MciStringApi ScriptedCdDrive::kApi = {ScriptedCdDrive::Send, ScriptedCdDrive::ErrorText};
// The table holds static functions with no object argument, so they find the drive through this
// pointer. One drive at a time can therefore be live.
ScriptedCdDrive* ScriptedCdDrive::current_ = nullptr;

ScriptedCdDrive::ScriptedCdDrive()
{
    // Set before the table goes in: Send uses the pointer unchecked, and a command can arrive as
    // soon as the table is installed. The destructor undoes the two in the opposite order for the
    // same reason.
    current_ = this;
    previous_ = SetMciApi(&kApi);
}

ScriptedCdDrive::~ScriptedCdDrive()
{
    SetMciApi(previous_);
    current_ = nullptr;
}

void ScriptedCdDrive::Disc(std::initializer_list<int> seconds)
{
    // The lock is recursive, so this can also run inside Set, which already holds it.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    tracks.clear();
    // Track one starts after a two-second lead-in. Disc({10, 20}) puts the tracks at frames 150
    // and 900 and the lead-out at 2400. The head and the mode stay as they were.
    int frame = 150;
    for (int s : seconds) {
        tracks.push_back({frame, s * 75, true});
        frame += s * 75;
    }
}

void ScriptedCdDrive::Advance(int frames)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (mode != "playing")
        return;
    positionFrames += frames;
    // The head is clamped to the end of the play: at frame 890 with the end at 900, Advance(75)
    // leaves it at 900 and stopped.
    if (positionFrames >= playEndFrames) {
        positionFrames = playEndFrames;
        mode = "stopped";
    }
}

std::string ScriptedCdDrive::Mode()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return mode;
}

std::vector<std::string> ScriptedCdDrive::Commands(const std::string& prefix)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    std::vector<std::string> out;
    for (const auto& c : log)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

std::vector<std::string> ScriptedCdDrive::Aliases(const std::string& state)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    std::vector<std::string> out;
    for (const auto& a : aliases)
        if (a.second == state)
            out.push_back(a.first);
    return out;
}

unsigned long ScriptedCdDrive::Send(const char* command, char* reply, unsigned size)
{
    return current_->Answer(command, reply, size);
}

int ScriptedCdDrive::ErrorText(unsigned long error, char* text, unsigned size)
{
    std::snprintf(text, size, "MCI error %lu", error);
    return 1;
}

unsigned long ScriptedCdDrive::Answer(const std::string& command, char* reply, unsigned size)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Logged before any check, so Commands also shows the commands that were refused or left
    // unanswered.
    log.push_back(command);
    if (reply && size)
        reply[0] = '\0';
    if (silent)
        return kNoAnswer;
    std::istringstream words(command);
    std::string verb;
    words >> verb;
    std::string text;
    if (command == "sysinfo cdaudio quantity wait") {
        text = std::to_string(drives);
    } else if (verb == "open") {
        size_t at = command.find(" alias ");
        // The 7 skips " alias " and the 12 also takes off the closing " wait". In "open cdaudio
        // alias cd1 wait" the match is at 12 and the length 27, which leaves the 3 characters of
        // "cd1". An open must carry both parts.
        std::string name = command.substr(at + 7, command.size() - at - 12);
        if (aliases.count(name) && aliases[name] == "open")
            return kAliasInUse;
        // Zero refuses the open. A negative count is not decremented and so sets no limit.
        if (opensLeft == 0)
            return kBusy;
        if (opensLeft > 0)
            --opensLeft;
        aliases[name] = "open";
        // An alias opened again is back in MSF, whatever format it was closed in.
        formats_[name] = "msf";
    } else {
        std::string alias;
        words >> alias;
        // The 2 stands for the spaces around the alias: "status cd1 mode wait" leaves "mode wait".
        // Words must be one space apart with something after the alias, or substr throws.
        std::string rest = command.substr(verb.size() + alias.size() + 2);
        if (requireOpen && (!aliases.count(alias) || aliases[alias] != "open"))
            return kNoSuchDevice;
        // Alias and wait are dropped, so a scripted "status position track 2" matches whichever
        // alias asks.
        std::string asked = verb + " " + rest;
        if (asked.size() >= 5 && asked.compare(asked.size() - 5, 5, " wait") == 0)
            asked.resize(asked.size() - 5);
        // A refusal wins over a scripted answer, and both come before AnswerAlias: a scripted play
        // or close changes neither the head nor the alias.
        if (refused.count(asked))
            return kUnsupported;
        auto scripted = answers.find(asked);
        if (scripted != answers.end()) {
            text = scripted->second;
        } else if (unsigned long error = AnswerAlias(verb, alias, rest, &text)) {
            return error;
        }
    }
    if (reply && size)
        std::snprintf(reply, size, "%s", text.c_str());
    return 0;
}

unsigned long ScriptedCdDrive::AnswerAlias(const std::string& verb, const std::string& alias, const std::string& rest,
                                           std::string* text)
{
    // With requireOpen off, an alias that was never opened gets here too; its new, empty entry
    // becomes MSF.
    std::string& format = formats_[alias];
    if (format.empty())
        format = "msf";
    if (verb == "close") {
        aliases[alias] = "closed";
    } else if (verb == "set" && rest == "time format msf wait") {
        format = "msf";
    } else if (verb == "set" && rest == "time format tmsf wait") {
        format = "tmsf";
    } else if (verb == "status" && rest == "media present wait") {
        *text = present ? "true" : "false";
    } else if ((verb == "status" || verb == "play") && !present) {
        // Tested after the media query, so an empty drive can still say it is empty, while the
        // other status queries and play fail.
        return kNoMedia;
    } else if (verb == "status" && rest == "position wait") {
        if (format == "msf") {
            *text = Msf(positionFrames);
        } else {
            *text = TmsfPosition();
            if (text->empty())
                return kNoAnswer;
        }
    } else if (verb == "status" && rest == "mode wait") {
        *text = mode;
    } else if (verb == "status" && rest == "number of tracks wait") {
        *text = std::to_string(tracks.size());
    } else if (verb == "status" && rest == "length wait") {
        // Measured from the first track, so the lead-in is left out: with tracks of 10 and 20
        // seconds, 2400 - 150 gives 00:30:00. An empty disc answers with empty text and no error.
        if (!tracks.empty())
            *text = Msf(LeadOut() - tracks.front().startFrames);
    } else if (verb == "status") {
        // The type query comes with the device type ("cdaudio type track")
        // or without it.
        std::string query = rest.compare(0, 8, "cdaudio ") == 0 ? rest.substr(8) : rest;
        int n = 0;
        const Track* track = nullptr;
        if (std::sscanf(query.c_str(), "position track %d", &n) == 1) {
            if (!(track = TrackAt(n)))
                return kOutOfRange;
            *text = Msf(track->startFrames);
        } else if (std::sscanf(query.c_str(), "length track %d", &n) == 1) {
            if (!(track = TrackAt(n)))
                return kOutOfRange;
            *text = Msf(track->lengthFrames);
        } else if (std::sscanf(query.c_str(), "type track %d", &n) == 1) {
            if (!(track = TrackAt(n)))
                return kOutOfRange;
            *text = track->audio ? "audio" : "other";
        }
    } else if (verb == "play") {
        if (!Play(rest, format))
            return kOutOfRange;
    } else if (verb == "pause" && mode == "playing") {
        // A pause while not playing, or a resume while not paused, matches no branch and succeeds
        // without effect.
        mode = "paused";
    } else if (verb == "resume" && mode == "paused") {
        mode = "playing";
    } else if (verb == "stop") {
        mode = "stopped";
    }
    return 0;
}

const ScriptedCdDrive::Track* ScriptedCdDrive::TrackAt(int number) const
{
    return number >= 1 && number <= static_cast<int>(tracks.size()) ? &tracks[number - 1] : nullptr;
}

// "from t[:m[:s[:f]]] [to t[:m...]]" in TMSF, as the helpers send it.
bool ScriptedCdDrive::Play(const std::string& rest, const std::string& format)
{
    if (format != "tmsf")
        return false;
    std::istringstream words(rest);
    std::string from, start, to, end;
    words >> from >> start >> to >> end;
    // Without a "to" part the third word is "wait" or nothing, and the play runs to the lead-out.
    // Both ends are parsed before any state changes, so a refused play leaves head and mode alone.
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

bool ScriptedCdDrive::Tmsf(const std::string& text, int* frames)
{
    int parts[4] = {0, 0, 0, 0};
    std::istringstream in(text);
    std::string part;
    // Parts left out count as zero. With tracks at 150 and 900, "2:00:05" is 900 + 5 * 75 = 1275.
    for (int i = 0; i < 4 && std::getline(in, part, ':'); ++i)
        parts[i] = std::atoi(part.c_str());
    if (parts[0] < 1 || parts[0] > static_cast<int>(tracks.size()))
        return false;
    *frames = tracks[parts[0] - 1].startFrames + parts[1] * 4500 + parts[2] * 75 + parts[3];
    return true;
}

// Empty when the script makes the query fail.
std::string ScriptedCdDrive::TmsfPosition()
{
    if (tmsfPositionFails)
        return "";
    // Searched from the last track back, so the first start at or before the head names its track.
    // Frame 1275 with a track at 900 gives 02:00:05:00.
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
