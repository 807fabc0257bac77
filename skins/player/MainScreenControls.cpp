// What the player window does with the skin's control messages, the first
// values of the controls, the volume arithmetic and dropped files.
#include "player/MainScreen.h"

#include "ThemeLimits.h"
#include "controls/Control.h"
#include "theme/ThemeErrors.h"
#include "ThemeArchiveLimits.h"
#include "theme/ThemeMessageBox.h"
#include "window/Win32Window.h"

#include "EngineContext.h"
#include "EngineResult.h"
#include "MediaFiles.h"
#include "MediaUrl.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "TarArchive.h"
#include "PlayListItem.h"
#include "PlayListManager.h"
#include "SettingsStore.h"
#include "RegistrySettings.h"
#include "TempNames.h"
#include "WaveDisplay.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A literal percent sign needs "%%" here. The 16 bytes hold the longest int, 11 characters with
// its sign, plus the sign and the terminator.
std::string Percent(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", value);
    return text;
}

std::string Db(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d db", value);
    return text;
}

// A theme archive by its content, whatever its name says (Kova's own themes
// are .dat files, which a sound format claims too). Only a file on a disk is
// read: a device or a pipe of any name might never answer.
bool IsThemeFile(const std::string& path)
{
    // Sharing for reading alone makes the open fail while another program has the file open for
    // writing, so a half-written file counts as no theme here.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The type is taken and the handle closed before the archive check, which gets the path and
    // not this handle.
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return disk && TarArchive::IsThemeArchive(path);
}

// The number after a name's prefix ("Eq7" -> 7); -1 when there is none.
int NumberAfter(const std::string& name, size_t prefix)
{
    // At least one and at most six characters may follow the prefix, so the value stays at or
    // below 999999 and the int below cannot overflow.
    if (name.size() <= prefix || name.size() > prefix + 6)
        return -1;
    int value = 0;
    for (size_t i = prefix; i < name.size(); ++i) {
        // One character that is no digit spoils the whole name, a sign included: "EqEnable" with
        // prefix 2 gives -1, not 0.
        if (name[i] < '0' || name[i] > '9')
            return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

// Gives an empty string when the path cannot be turned into a URL; callers test for that and leave
// the file alone.
std::string Url(const std::string& path)
{
    char url[1024];
    uint32_t length = sizeof url;
    if (UrlFromPath(path.c_str(), url, &length) != 0)
        return std::string();
    return url;
}

using M = ControlMessageCode;

// In the name column: every control; a name ending in '*' stands for every
// name that begins with what comes before it. In the message column: every
// message. A row without a handler takes the message and does nothing.
constexpr const char* kAnyControl = nullptr;
// No real message may have the code -1: a row meant for it would match every message.
constexpr ControlMessageCode kAnyMessage = ControlMessageCode(-1);

// The comparison is case-sensitive, and a trailing '*' may stand for nothing at all. "Eq*" also
// takes "EqEnable", which is why the order of the table's rows matters.
bool NameMatches(const char* pattern, const std::string& name)
{
    if (!pattern)
        return true;
    size_t length = std::strlen(pattern);
    if (length > 0 && pattern[length - 1] == '*')
        return name.compare(0, length - 1, pattern, length - 1) == 0;
    return name == pattern;
}

}  // namespace

// A null name means every control, and a null handler swallows the message. The handler is a
// member pointer, so it is called on the window that got the message.
struct MainScreen::ControlRoute {
    const char* name;
    ControlMessageCode code;
    ControlHandler handler;
};

// Order is part of the meaning. The "WindowStatus" rows stand before the rows for every control,
// or its pointer messages would change the "Info" text. The two empty "EqEnable" rows stand before
// "Eq*", or the switch would be set as a band. Its Activated row can stand last because the "Eq*"
// rows take value messages alone.
const MainScreen::ControlRoute MainScreen::kControlRoutes[] = {
    {"WindowStatus", M::WindowPointerEntered, &MainScreen::OnWindowStatus},
    {"WindowStatus", M::WindowPointerLeft, &MainScreen::OnWindowStatus},
    {"WindowStatus", kAnyMessage, nullptr},
    {kAnyControl, M::PointerEntered, &MainScreen::OnPointerEntered},
    {kAnyControl, M::PointerLeft, &MainScreen::OnPointerLeft},
    {kAnyControl, M::PanelToggled, &MainScreen::OnPanelToggled},
    {"Explorer", M::Activated, &MainScreen::Posts<kEventShowExplorer>},
    {"Hide", M::Activated, &MainScreen::Posts<kEventHidePlayer>},
    {"Open", M::Activated, &MainScreen::Posts<kEventOpenFiles>},
    {"Volume", M::ValueChanging, &MainScreen::OnVolumeSlider},
    {"Volume", M::ValueSet, &MainScreen::OnVolumeSlider},
    {"Balance", M::ValueChanging, &MainScreen::OnBalanceSlider},
    {"Balance", M::ValueSet, &MainScreen::OnBalanceSlider},
    {"Mute", M::Activated, &MainScreen::OnMute},
    // No row below answers a name of this family, so the search may end here.
    {"Cvolumes*", M::Activated, &MainScreen::OnWaveDisplay},
    {"Cvolumes*", M::DoubleClicked, &MainScreen::OnWaveDisplay},
    {"ListItem*", M::DoubleClicked, &MainScreen::OnListItem},
    // The equalizer's switch is no band.
    {"EqEnable", M::ValueChanging, nullptr},
    {"EqEnable", M::ValueSet, nullptr},
    {"Eq*", M::ValueChanging, &MainScreen::OnEqualizerBand},
    {"Seek", M::ValueSet, &MainScreen::OnSeekSet},
    {"Seek", M::ValueChanging, &MainScreen::OnSeekDrag},
    {"Preamp", M::ValueChanging, &MainScreen::OnPreamp},
    {"PlayPause", M::Activated, &MainScreen::OnPlayPause},
    {"PlayStop", M::Activated, &MainScreen::OnPlayStop},
    {"Play", M::Activated, &MainScreen::OnPlay},
    {"MPause", M::Activated, &MainScreen::OnMPause},
    {"Pause", M::Activated, &MainScreen::Posts<kEventPause>},
    {"Stop", M::Activated, &MainScreen::Posts<kEventStop>},
    {"Next", M::Activated, &MainScreen::OnNext},
    {"Prev", M::Activated, &MainScreen::OnPrevious},
    {"Files", M::Activated, &MainScreen::Posts<kEventOpenFiles>},
    {"Options", M::Activated, &MainScreen::OnOptions},
    {kAnyControl, M::ChangeWindow, &MainScreen::OnChangeWindow},
    {"ReloadTheme", M::Activated, &MainScreen::OnReloadButton},
    {"Shuffle", M::Activated, &MainScreen::OnShuffle},
    {"Repeat", M::Activated, &MainScreen::OnRepeat},
    {"Time", M::Activated, &MainScreen::OnTimeClicked},
    {"Logo", M::Activated, &MainScreen::OnLogo},
    {"Eq*", M::ValueSet, &MainScreen::OnEqualizerBand},
    {"Preamp", M::ValueSet, &MainScreen::OnPreamp},
    {"EqEnable", M::Activated, &MainScreen::OnEqEnable},
};

// Runs the handler of the first matching row and returns 0 whether or not a row matched. A message
// without a row is dropped.
int MainScreen::HandleControlMessage(const std::string& name, int code)
{
    const ControlMessageCode message = ControlMessageCode(code);
    for (const ControlRoute& route : kControlRoutes) {
        if ((route.code == message || route.code == kAnyMessage) && NameMatches(route.name, name)) {
            if (route.handler)
                (this->*route.handler)(name, message);
            // Leaves the search even when the row has no handler; going on would let a later,
            // wider row act on a message that was meant to be ignored.
            break;
        }
    }
    return 0;
}

void MainScreen::OnWindowStatus(const std::string&, ControlMessageCode code)
{
    Enable("WindowStatus", code == M::WindowPointerEntered);
}

// Shows the control's description in "Info" while the pointer is over it; OnPointerLeft empties it
// again.
void MainScreen::OnPointerEntered(const std::string& name, ControlMessageCode)
{
    std::string desc;
    std::string from = name;
    // The two clock controls count as one: the description follows the mode in use, not the
    // control under the pointer. A window without "TimeRemaining" shows both modes in "Time", so
    // that one is asked.
    if (name == "Time" || name == "TimeRemaining")
        from = remainingTime && Has("TimeRemaining") ? "TimeRemaining" : "Time";
    host->ControlDesc(from, desc);
    SetText("Info", desc);
}

void MainScreen::OnPointerLeft(const std::string&, ControlMessageCode) { SetText("Info", ""); }

void MainScreen::OnPanelToggled(const std::string&, ControlMessageCode) { host->Relayout(); }

// The event is a template argument, so each instance has the plain handler signature and fits in a
// table row without a function of its own.
template <int32_t event>
void MainScreen::Posts(const std::string&, ControlMessageCode)
{
    Post(event);
}

void MainScreen::OnVolumeSlider(const std::string& name, ControlMessageCode code)
{
    // Set during the drag and cleared by the final ValueSet. While it is set, QueryVolume posts no
    // query.
    volumeDragging = code == M::ValueChanging;
    SetVolume(GetInt(name), balance);
}

// A volume still unknown (-1) is raised to 0 by SetVolume.
void MainScreen::OnBalanceSlider(const std::string& name, ControlMessageCode) { SetVolume(volume, GetInt(name)); }

void MainScreen::OnMute(const std::string&, ControlMessageCode) { ToggleMute(); }

void MainScreen::OnWaveDisplay(const std::string&, ControlMessageCode)
{
    if (waveDisplay)
        waveDisplay->SetMode(-1);
}

void MainScreen::OnListItem(const std::string& name, ControlMessageCode)
{
    // 8 is the length of "ListItem". A name without a number after it changes neither the colours
    // nor the play list.
    int row = NumberAfter(name, 8);
    if (row < 0)
        return;
    char previous[32];
    std::snprintf(previous, sizeof previous, "ListItem%d", listHighlight);
    // The old row goes black before the new one goes green. In the other order a second double
    // click on the same row would leave it black.
    host->ControlColor(previous, SkinColor{0, 0, 0});
    host->ControlColor(name, SkinColor{0, 255, 0});
    listHighlight = row;
    if (engine->playlist)
        engine->playlist->SetCurrentIndex(row);
}

void MainScreen::OnEqualizerBand(const std::string& name, ControlMessageCode code)
{
    int value = GetInt(name);
    // 2 is the length of "Eq", so "Eq7" sets band 7. The band gets the slider's raw value, not the
    // decibels shown below.
    equalizer->SetBand(NumberAfter(name, 2), value);
    // The slider's 0 to 100 is shown as -20 to 20 db: 50 gives 0, 75 gives (150 - 100) / 5 = 10.
    // The division drops fractions, so 51 still shows 0.
    if (code == M::ValueChanging)
        SetText("Info", Db((value * 2 - 100) / 5));
}

// Ends a seek: turns the slider's percentage into a frame number and posts it. OnSeekDrag posts
// nothing, so the player moves when the thumb is let go.
void MainScreen::OnSeekSet(const std::string& name, ControlMessageCode)
{
    int value = GetInt(name);
    // Copied once, because the player thread may change both values between the test and the
    // division.
    float perFrame = secondsPerFrame;
    int32_t total = totalSeconds;
    // Without the stream's frame length (no StreamInfo or TrackInfo yet) or
    // its length there is no frame to go to.
    if (perFrame > 0.0f && total >= 0) {
        // Seconds sought divided by seconds per frame, counted from 1. With 200 seconds, the
        // slider at 50 and 0.026 seconds a frame: 10000 / 2.6 = 3846, plus 1 is frame 3847. The
        // slider at 0 gives frame 1.
        int32_t frame = static_cast<int32_t>(total * value / (perFrame * 100.0)) + 1;
        Post(new (std::nothrow) ChangePositionEvent(frame));
    }
    // Cleared even when no position could be posted, or the window would go on as if the thumb
    // were still held.
    seekDragging = false;
    timeSkip = 0;
    SetText("Info", "");
}

void MainScreen::OnSeekDrag(const std::string& name, ControlMessageCode)
{
    seekDragging = true;
    // Multiplied in 64 bits so that a long stream cannot overflow. 240 seconds with the slider at
    // 25 shows 60.
    DisplayTime(static_cast<int>(static_cast<int64_t>(totalSeconds) * GetInt(name) / 100));
}

void MainScreen::OnPreamp(const std::string& name, ControlMessageCode code)
{
    int value = GetInt(name);
    equalizer->SetPreamp(value);
    // The same scale as the bands, -20 to 20 db: 75 gives (750 - 500) / 25 = 10.
    if (code == M::ValueChanging)
        SetText("Info", Db((value * 10 - 500) / 25));
}

void MainScreen::OnPlayPause(const std::string& name, ControlMessageCode)
{
    // InitControls gives this button 1 while playing, so a value other than 0 asks for a pause.
    // With an empty play list the click does nothing.
    if (PlaylistCount() > 0)
        Post(GetInt(name) != 0 ? kEventPause : kEventPlay);
}

void MainScreen::OnPlayStop(const std::string& name, ControlMessageCode)
{
    // Plays when there are items and the button shows 0. In every other case it stops, so an empty
    // list still gets a Stop.
    Post(PlaylistCount() > 0 && GetInt(name) == 0 ? kEventPlay : kEventStop);
}

void MainScreen::OnPlay(const std::string&, ControlMessageCode)
{
    if (PlaylistCount() > 0)
        Post(kEventPlay);
}

void MainScreen::OnMPause(const std::string& name, ControlMessageCode)
{
    // Here 1 means paused, as InitControls sets it: 0 asks for a pause and any other value resumes
    // with Play. Unlike PlayPause it does not look at the play list.
    Post(GetInt(name) == 0 ? kEventPause : kEventPlay);
}

void MainScreen::OnNext(const std::string&, ControlMessageCode)
{
    // With fewer than two items there is no other one to go to.
    if (PlaylistCount() >= 2)
        Post(kEventNext);
}

void MainScreen::OnPrevious(const std::string&, ControlMessageCode)
{
    if (PlaylistCount() >= 2)
        Post(kEventPrevious);
}

void MainScreen::OnOptions(const std::string&, ControlMessageCode) { Post(new (std::nothrow) ShowOptionsEvent(0)); }

void MainScreen::OnChangeWindow(const std::string& name, ControlMessageCode)
{
    std::string target;
    host->ControlStringValue(name, false, target);
    // The control's string value names the window to show. It is kept in the member so that
    // WindowName() gives the new name.
    windowName = target;
    // The switch replaces the panels the lock guards and waits for every
    // holder of it, this thread's holds too.
    Window::Released released(*host);
    SelectWindow(windowName);
}

void MainScreen::OnReloadButton(const std::string&, ControlMessageCode)
{
    // As a window switch: the reload replaces the panels the lock guards.
    Window::Released released(*host);
    ReloadTheme();
}

void MainScreen::OnShuffle(const std::string& name, ControlMessageCode)
{
    // The next state comes from what the button shows, 0 to 1 and back, not from the play list;
    // the button changes even when there is no play list.
    int value = (GetInt(name) + 1) % 2;
    if (engine->playlist)
        engine->playlist->SetShuffle(value == 1);
    SetInt("Shuffle", value);
    std::string desc;
    // Asked after the new value is set, so a description that depends on the value is the new one.
    host->ControlDesc(name, desc);
    SetText("Info", desc);
}

void MainScreen::OnRepeat(const std::string& name, ControlMessageCode)
{
    // Steps through 0, 1, 2 and back to 0. The number is passed on as the play list's repeat mode,
    // and InitControls puts GetRepeatMode straight back on the button, so both must use the same
    // numbers.
    int value = (GetInt(name) + 1) % 3;
    SetInt("Repeat", value);
    if (engine->playlist)
        engine->playlist->SetRepeatMode(value);
    std::string desc;
    host->ControlDesc(name, desc);
    SetText("Info", desc);
}

void MainScreen::OnTimeClicked(const std::string&, ControlMessageCode)
{
    // Without a known length (-1) no remaining time can be worked out, so the mode stays.
    if (totalSeconds < 0)
        return;
    remainingTime = !remainingTime;
    // Where the window has a control for each mode, the one just left is emptied; DisplayTime
    // below then shows the time in the new mode.
    if (Has("TimeRemaining"))
        SetText(remainingTime ? "Time" : "TimeRemaining", "");
    SetText("Info", "");
    DisplayTime(currentSeconds);
}

void MainScreen::OnLogo(const std::string& name, ControlMessageCode)
{
    std::string address;
    host->ControlStringValue(name, false, address);
    // The address comes from the theme, so anything but a web address is dropped without a
    // message.
    if (!IsWebAddress(address))
        return;
    OpenAddress(address);
}

void MainScreen::OnEqEnable(const std::string& name, ControlMessageCode)
{
    // The control shows 0 while the equalizer is on.
    bool on = GetInt(name) == 1;
    equalizer->Enable(on);
    SetInt("EqEnable", on ? 0 : 1);
}

bool MainScreen::IsWebAddress(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    size_t scheme = lower.compare(0, 7, "http://") == 0 ? 7 : lower.compare(0, 8, "https://") == 0 ? 8 : 0;
    if (scheme == 0 || lower.size() == scheme)
        return false;
    // Nothing the shell could read as a second argument or a new line.
    return text.find_first_of("\" \r\n\t") == std::string::npos;
}

void MainScreen::ToggleMute()
{
    // savedVolume doubles as the mute flag: -1 means not muted, any other value is the level to
    // return to.
    if (savedVolume != -1) {
        volume = static_cast<int32_t>(savedVolume);
        // Cleared before SetVolume so that its own unmute branch has nothing to do. "Mute" is
        // reset below in any case, since that branch skips a saved level of 0.
        savedVolume = -1;
        SetVolume(volume, balance);
        SetInt("Mute", 0);
    } else {
        // Marked muted before SetVolume, which unmutes only for a level above 0.
        savedVolume = std::max(0, static_cast<int>(volume));
        SetVolume(0, balance);
        SetInt("Mute", 1);
    }
}

// Moves the volume by 5 for each step, held within 0 to 100: one step up from 98 gives 100. It
// starts from what the slider shows, so while muted a step up starts at 0 and SetVolume ends the
// mute at 5.
void MainScreen::ChangeVolume(int steps)
{
    bool enabled = false;
    host->ControlEnable("Volume", false, enabled);
    // InitControls disables the slider while the volume is unknown or the player is stopped; the
    // steps are then ignored as well.
    if (!enabled)
        return;
    int value = std::max(0, std::min(100, GetInt("Volume") + 5 * steps));
    SetVolume(value, balance);
}

void MainScreen::QueryVolume()
{
    if (!volumeDragging)
        Post(kEventVolumeQuery);
}

// The one place that changes volume and balance together: it limits both, works out the two
// channels, posts them to the player and updates the controls. Balance runs from 0 (left) through
// 50 (middle) to 100 (right).
void MainScreen::SetVolume(int v, int b)
{
    v = std::max(0, std::min(100, v));
    // A balance not yet known (-1) counts as the middle.
    if (b < 0)
        b = 50;
    b = std::min(100, b);
    int left, right;
    if (b < 50) {
        left = v;
        // The side turned away from loses in proportion, the other keeps the full level. Volume 80
        // with balance 25: left 80, right 80 - 25 * 80 * 2 / 100 = 40. Balance 0 silences the
        // right channel.
        right = v - (50 - b) * v * 2 / 100;
    } else {
        right = v;
        left = v - (b - 50) * v * 2 / 100;
    }
    // Any level above 0 ends a mute and forgets the saved level. ToggleMute's own call with 0
    // passes by here.
    if (savedVolume != -1 && v != 0) {
        savedVolume = -1;
        SetInt("Mute", 0);
    }
    // Kept before the member is overwritten: an unchanged balance means the volume was moved, and
    // that decides which text "Info" shows.
    int before = balance;
    volume = v;
    balance = b;
    Post(new (std::nothrow) VolumeEvent(kEventSetVolume, left, right));
    SetInt("Volume", v);
    SetInt("Balance", b);
    if (before == b) {
        SetText("Info", "Volume: " + Percent(v));
        SetText("VolumeText", Percent(v));
    } else if (b == 50) {
        SetText("Info", "Balance: Equal balance");
    } else if (b > 50) {
        // The distance from the middle as a percentage: 75 shows "50% Right", and below, 25 shows
        // "50% Left".
        SetText("Info", "Balance: " + Percent(b * 2 - 100) + " Right");
    } else {
        SetText("Info", "Balance: " + Percent((50 - b) * 2) + " Left");
    }
}

// Fills the controls of the window from the state kept in this object, the play list and the
// equalizer, so a switch of windows loses nothing. Later steps overrule earlier ones, so their
// order counts.
void MainScreen::InitControls()
{
    // A negative volume means it is not known yet, so there is nothing to turn.
    if (volume < 0) {
        SetInt("Balance", 50);
        Enable("Volume", false);
        Enable("Balance", false);
    } else {
        SetInt("Volume", volume);
        SetInt("Balance", balance);
        Enable("Volume", true);
        Enable("Balance", true);
    }
    // A window shown again (the compact one and back) still holds what it
    // showed when it went: the thumb and the clock are set from the player's
    // position, which a Stop meanwhile has taken back to the start.
    SetInt("Seek", totalSeconds >= 0 ? int32_t(seekPercent) : 0);
    Enable("Seek", totalSeconds >= 0);
    DisplayTime(currentSeconds);
    bool playing = !notPlaying;
    SetInt("PlayPause", playing ? 1 : 0);
    SetInt("PlayStop", playing ? 1 : 0);
    SetInt("MPause", paused ? 1 : 0);
    Enable("Play", !playing);
    Enable("Pause", playing);
    Enable("Stop", playing);
    std::string title, stream, local;
    {
        // The texts are copied out so that the lock is not held while the controls are set.
        MutexLock hold(textLock);
        title = titleText;
        stream = streamInfoText;
        local = localFileUrl;
    }
    SetText("Title", title.empty() ? std::string("KOVA") : title);
    if (engine->playlist) {
        SetInt("Repeat", engine->playlist->GetRepeatMode());
        SetInt("Shuffle", engine->playlist->GetShuffle() ? 1 : 0);
    }
    SetText("StreamInfo", stream);

    const HeadlineSource* source = Headlines();
    if ((Has("HeadlineInfo") || Has("HeadlineStreamInfo")) && source) {
        // The reader is made when a window first needs it and then kept; a window without headline
        // controls, or a theme without a source, pauses it. If memory runs out, headlines are left
        // out and the rest goes on.
        if (!headlineReader)
            headlineReader = new (std::nothrow) HeadlineReader(engine, headlineDocuments);
        if (headlineReader) {
            headlineReader->SetSource(*source);
            headlineReader->Resume();
        }
    } else if (headlineReader) {
        headlineReader->Pause();
    }

    Enable("StereoIndicator", false);
    Enable("MonoIndicator", false);
    // The lamps say what the player does now, not what it did when this
    // window was last shown.
    Enable("PlayIndicator", !notPlaying);
    // The pause flag counts only while nothing plays, so one of the three lamps is lit: play,
    // pause or stop.
    Enable("PauseIndicator", notPlaying && paused);
    Enable("StopIndicator", notPlaying && !paused);
    // Has to come after the volume controls were enabled above, since it disables them again for a
    // stopped player.
    if (notPlaying && !paused) {
        // As a Stop leaves the window it reached: no rates of the song, no volume to turn.
        SetText("SampleRate", "");
        SetText("BitRate", "");
        for (const char* name : {"Volume", "Balance", "Mute"})
            Enable(name, false);
    }
    SetInt("EqEnable", equalizer->IsEnabled() ? 0 : 1);
    SetInt("Mute", savedVolume != -1 ? 1 : 0);
    SetInt("SigIndicator", 1);
    // Offered only when a local file's URL is kept.
    Enable("TrackLookup", !local.empty());
    equalizer->UpdateControls(host);
}

// Sorts each dropped path into a folder, a theme, a play list or a sound file, in that order.
// Paths that fit none are passed over, and the rest of the drop goes on.
void MainScreen::DropFiles(const std::vector<std::string>& files)
{
    PlayListManager* list = engine->playlist;
    // Null when the player is not a Player; sound files and themes are then passed over, while
    // folders and play lists still work.
    Player* target = dynamic_cast<Player*>(player);
    if (!list)
        return;
    bool replace = false;
    if (engine->settings)
        engine->settings->GetBool(SettingName::kPlayMode, &replace);
    // Read before anything is added, because the decision to play at the end depends on it.
    bool wasEmpty = list->CountItems() == 0;
    bool cleared = false;
    // Empties the list at most once a drop, and just before the first addition. A drop with
    // nothing to add keeps the list, and a second file does not wipe out the first.
    auto clear = [&] {
        if (replace && !cleared) {
            Post(kEventStop);
            list->RemoveAll();
            cleared = true;
        }
    };
    for (const std::string& path : files) {
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            std::vector<std::string> urls;
            std::vector<std::string> patterns{"*.mp1", "*.mp2", "*.mp3"};
            FindFileUrls(path.c_str(), &urls, &patterns);
            // A folder without matching files must not empty the list.
            if (!urls.empty()) {
                clear();
                list->AddUrls(urls);
                // Remembered so that ForgetUnreadDrop can tell dropped files from items that came
                // another way.
                droppedUrls.insert(urls.begin(), urls.end());
            }
            continue;
        }
        // The content is tested before the extension, or a theme whose extension a sound format
        // claims would land in the play list.
        if (IsThemeFile(path)) {
            InstallDroppedTheme(target, path);
            continue;
        }
        size_t dot = path.rfind('.');
        size_t slash = path.find_last_of("\\/");
        // A dot before the last slash belongs to a folder: "C:\my.music\song" has no extension and
        // is passed over.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            continue;
        std::string extension = path.substr(dot + 1);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        std::string url = Url(path);
        if (url.empty())
            continue;
        bool isList = false;
        for (int32_t i = 0;; ++i) {
            PlayListFormatInfo info;
            // The formats are numbered from 0, and the first index that gives an error ends the
            // list.
            if (list->GetPlayListFormat(&info, i) != 0)
                break;
            std::string known = info.extension;
            std::transform(known.begin(), known.end(), known.begin(),
                           [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
            if (known == extension) {
                isList = true;
                break;
            }
        }
        if (isList) {
            clear();
            // The entries of a play list are not put in droppedUrls, so ForgetUnreadDrop does not
            // remove them on that account.
            list->ReadPlayList(url.c_str(), nullptr);
        } else if (target && target->IsSupportedExtension(extension.c_str())) {
            clear();
            list->AddUrl(url.c_str());
            droppedUrls.insert(url);
        } else if (extension == "FAT" || extension == "ZIP") {
            // Named as a theme: what cannot be one is refused with its reason.
            InstallDroppedTheme(target, path);
        }
    }
    // Files added to a list that already had items post no Play, so what is playing goes on.
    if (wasEmpty || replace)
        Post(kEventPlay);
}

void MainScreen::ForgetUnreadDrop(PlayListManager* manager, uint32_t serial)
{
    if (!manager || serial == 0)
        return;
    // Held from the lookup to the removal, so that no other thread can take the item away while
    // its pointer is in use.
    CriticalSectionLock hold(manager->ItemLock());
    PlayListItem* item = manager->FindLocked(serial);
    if (!item)
        return;
    auto dropped = droppedUrls.find(item->Url());
    // An item whose URL came from no drop stays in the list, even though it could not be read.
    if (dropped == droppedUrls.end())
        return;
    droppedUrls.erase(dropped);
    manager->RemoveItem(item);
}

void MainScreen::InstallDroppedTheme(Player* target, const std::string& path)
{
    std::string url = Url(path);
    if (!target || url.empty())
        return;
    // The size limit and the disk space to keep free go along with the request. A refusal comes
    // back at once as the result and is explained in a box.
    int copied = target->InstallTheme(url.c_str(), theme_limits::kMaxArchiveFileBytes, theme_limits::kFreeSpaceReserve);
    if (copied != kResultOk)
        RefuseDroppedTheme(path, copied);
}

void MainScreen::RefuseDroppedTheme(const std::string& path, int result)
{
    // In the words of a theme that did not load: the key of what went wrong,
    // then a sentence naming the file and, for a bound, the limit. The theme
    // shown stays.
    std::string text;
    // The result codes have a narrower sense here than their names: kResultNoRoom is a file above
    // the size limit, and kResultAccessDenied below is a temporary disk without enough free space.
    if (result == kResultNoRoom) {
        // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
        // taken as the name.
        std::string name = path.substr(path.find_last_of("\\/") + 1);
        text = Lang("Error!") + "0088" + name + "\n" +
               FillIn(Lang("The theme file %1 is larger than a theme file may be: at most %2 bytes."),
                      {path, std::to_string(theme_limits::kMaxArchiveFileBytes)});
    } else if (result == kResultAccessDenied) {
        text = Lang("Create file error!") + "\n" +
               FillIn(Lang("The theme file %1 cannot be copied to the temporary folder %2: its disk does not have "
                           "enough free space."),
                      {path, KovaTempFolder()});
    } else {
        text = Lang(kGeneric) + "\n" +
               FillIn(Lang("%1 cannot be read as a theme file: it is a folder, a device or a pipe, or another "
                           "program is writing it."),
                      {path});
    }
    // Waits for the user, so this belongs on the window thread; the box has a single answer and
    // the result is not used.
    Ask(text, ThemeMessageBox::Ok);
}
