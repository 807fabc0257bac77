// What the player window does with the events the engine hands it.
#include "player/MainScreen.h"

#include "window/Win32Window.h"

#include "EngineContext.h"
#include "PlayerEvent.h"
#include "PlayListItem.h"
#include "PlayListManager.h"

#include <cstdio>
#include <new>

namespace {

// A switch builds a window's controls from the theme: far less than this.
const unsigned long kChangeWaitMs = 5000;

// Sixteen characters hold any 32-bit int: the longest, -2147483648, takes eleven and the closing
// null.
std::string Number(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

// The answer is 0 on every path, whether the event was shown, dropped or threw, so the caller
// learns nothing from it.
int MainScreen::AcceptEvent(PlayerEvent* event)
{
    // The engine's player thread calls this: nothing the theme's controls
    // throw while they show the event may end that thread.
    try {
        return TakeEvent(event);
    } catch (...) {
        return 0;
    }
}

// Works in two stages. The first switch takes events at once or hands them to the window thread,
// and returns before any wait. What it does not know falls through to the two waits, and then the
// second switch sets controls from the calling thread. A new event that must survive a window
// switch belongs in the first stage; one that sets controls directly belongs in the second.
int MainScreen::TakeEvent(PlayerEvent* event)
{
    if (!event)
        return 0;
    switch (event->code) {
    // The quit handshake and the work handed to the window thread touch no
    // control here: they are taken even while a window switch runs (a quit
    // dropped then would leave the player waiting for its answer for ever).
    case kEventQuitUi:
        // Close comes first, so the quit is answered only once it has returned.
        Close();
        Post(kEventUiQuitDone);
        return 0;
    case kEventErrorText: {
        auto* error = static_cast<TextEvent*>(event);
        // The lambdas carry a copy of the text, not the event pointer, so the work on the window
        // thread does not depend on how long the event lives.
        std::string key = error->text;
        // A unit that showed its own box is not answered with a second one:
        // the window's line says it once more, quietly.
        if (error->shown)
            OnWindowThread([this, key] { SetText("Info", Lang(key.c_str())); });
        else
            OnWindowThread([this, key] { Ask(Lang(key.c_str()), 0); });
        return 0;
    }
    case kEventItemOpenFailed: {
        auto* failed = static_cast<ItemEvent*>(event);
        // An event without a manager means the engine's own play list. That may be null too, and
        // the pointer is handed on unchecked.
        PlayListManager* manager = failed->manager ? failed->manager : engine->playlist;
        uint32_t serial = failed->serial;
        OnWindowThread([this, manager, serial] { ForgetUnreadDrop(manager, serial); });
        return 0;
    }
    case kEventReloadTheme:
        OnWindowThread([this] { OnReloadRequest(); });
        return 0;
    case kEventInstallTheme: {
        auto* install = static_cast<InstallThemeEvent*>(event);
        std::string copy = install->tempPath, previous = install->themeName;
        OnWindowThread([this, copy, previous] { OnInstallTheme(copy, previous); });
        return 0;
    }
    case kEventHidePlayer:
        OnWindowThread([this] { host->Hide(); });
        return 0;
    case kEventShowPlayer:
        OnWindowThread([this] {
            host->Show();
            SetupWaveDisplay();
        });
        return 0;
    default:
        break;
    }
    // What follows shows on the theme's controls: a first load still running
    // on the window thread ends first.
    WaitForFirstTheme();
    // A window switch replaces the controls on the window thread: the event
    // waits for it to end. Dropped, a stop that came during the switch to the
    // compact window left both windows showing a pause for good.
    if (host->IsChanging() && !host->WaitForChange(kChangeWaitMs))
        return 0;
    // Reached with no switch running, or after one that ended within kChangeWaitMs. A longer
    // switch costs the event, so the player thread is held for a bounded time.
    switch (event->code) {
    case kEventTrackEnd:
        // -1 stands for an unknown time. The total is reset before DisplayTime, which reads it:
        // with -1 there, remaining-time mode is passed over and the clock shows 0:00.
        seekPercent = 0;
        totalSeconds = -1;
        currentSeconds = -1;
        SetInt("Seek", 0);
        DisplayTime(-1);
        break;
    case kEventMediaInfo: {
        auto* info = static_cast<MediaInfoEvent*>(event);
        bool empty;
        std::string title;
        {
            // The file name only stands in while there is no title: one already stored by
            // ShowItemInfo is kept. The lock covers titleText alone and is released before the
            // controls are set.
            MutexLock hold(textLock);
            empty = titleText.empty();
            if (empty) {
                std::string location = info->location;
                // File URLs here keep the path's backslashes.
                size_t slash = location.find_last_of("/\\");
                // "C:\music\a.mp3" gives "a.mp3"; a location with no separator is taken whole.
                titleText = slash == std::string::npos ? location : location.substr(slash + 1);
                title = titleText;
            }
        }
        if (empty) {
            SetText("Title", title);
            SetTitle("KOVA: " + title);
        }
        // A negative total means the length is unknown, and the seek slider is disabled, since no
        // position could be worked out from it.
        totalSeconds = static_cast<int32_t>(info->totalSeconds);
        Enable("Seek", totalSeconds >= 0);
        Post(kEventVolumeQuery);
        break;
    }
    case kEventMediaTime: {
        auto* time = static_cast<MediaTimeEvent*>(event);
        OnMediaTime(time->hours * 3600 + time->minutes * 60 + time->seconds);
        break;
    }
    case kEventStopped:
    case kEventPaused:
    case kEventPlaying:
        OnPlayState(event->code);
        break;
    case kEventStreamInfo: {
        auto* info = static_cast<StreamInfoEvent*>(event);
        secondsPerFrame = info->secondsPerFrame;
        std::string text;
        // Rates are cut to whole thousands: 128000 and 44100 give "128kbps 44kHz ". A bit rate of
        // 0 is named VBR, and the division is skipped for that text.
        if (info->bitRate == 1411200)
            text = "CD Audio";
        else if (info->bitRate == 0)
            text = "VBR " + Number(info->sampleRate / 1000) + "kHz ";
        else
            text = Number(info->bitRate / 1000) + "kbps " + Number(info->sampleRate / 1000) + "kHz ";
        ShowStreamText(text, info->bitRate, info->sampleRate, info->channels);
        break;
    }
    case kEventTrackInfo: {
        auto* info = static_cast<TrackInfoEvent*>(event);
        secondsPerFrame = info->secondsPerFrame;
        std::string text = Number(info->sampleRate / 1000) + "kHz " + (info->channels == 2 ? "Stereo" : "Mono");
        // secondRate goes in the bit rate's place here, so the BitRate control shows it divided by
        // 1000.
        ShowStreamText(text, info->secondRate, info->sampleRate, info->channels);
        break;
    }
    case kEventRepeatChanged:
        SetInt("Repeat", static_cast<RepeatChangedEvent*>(event)->repeatMode);
        break;
    case kEventShuffleChanged:
        SetInt("Shuffle", static_cast<ShuffleChangedEvent*>(event)->shuffle ? 1 : 0);
        break;
    case kEventMetaDataUpdated: {
        auto* list = static_cast<ItemListEvent*>(event);
        PlayListManager* manager = list->manager ? list->manager : engine->playlist;
        uint32_t current = 0;
        if (!manager || !manager->GetCurrentItem(&current) || current == 0)
            break;
        // The event may name many items, but the window shows only the current one. The others are
        // passed over, and the search ends once the current item has been copied and shown.
        for (uint32_t serial : list->serials) {
            PlayListItem copy;
            if (serial == current && manager->CopyItem(serial, &copy)) {
                ShowItemInfo(copy);
                break;
            }
        }
        break;
    }
    case kEventBufferStatus: {
        auto* status = static_cast<BufferStatusEvent*>(event);
        if (status->prebuffering) {
            // The fill is shown half as large again and capped: 40 shows as 60%, and from 67 on it
            // shows 100%.
            int fill = status->inputPercent * 3 / 2;
            char text[64];
            std::snprintf(text, sizeof text, "Buffering up [%d%%]", fill < 100 ? fill : 100);
            SetText("Info", text);
            // Remembers that the buffering line is up, so "Playing stream..." is written once when
            // prebuffering ends and later reports leave the Info line alone.
            buffering = true;
        } else if (buffering) {
            SetText("Info", "Playing stream...");
            buffering = false;
        }
        char text[64];
        std::snprintf(text, sizeof text, "I: %3ld O: %3ld %c", static_cast<long>(status->inputPercent),
                      static_cast<long>(status->outputPercent), buffering ? '^' : ' ');
        SetText("BufferInfo", text);
        break;
    }
    case kEventStatusText:
        SetText("Info", Lang(static_cast<TextEvent*>(event)->text.c_str()));
        break;
    case kEventVolumeInfo: {
        auto* levels = static_cast<VolumeEvent*>(event);
        int left = levels->left, right = levels->right;
        // The louder side is the volume, and the balance runs from 0 (left only) through 50 (even)
        // to 100 (right only). Left 80 and right 40 give volume 80, balance 25; swapped, they give
        // balance 75. With both at 0 the balance is set to 50 without dividing.
        if (left > right) {
            volume = left;
            balance = right * 50 / left;
        } else {
            volume = right;
            balance = right == 0 ? 50 : 100 - left * 50 / right;
        }
        SetInt("Volume", volume);
        SetInt("Balance", balance);
        SetText("VolumeText", Number(volume) + "%");
        break;
    }
    case kEventCurrentItemChanged: {
        auto* item = static_cast<ItemEvent*>(event);
        PlayListManager* manager = item->manager ? item->manager : engine->playlist;
        PlayListItem copy;
        // Serial 0 means no item. Then, or when the copy fails, the window keeps what it showed.
        if (manager && item->serial != 0 && manager->CopyItem(item->serial, &copy))
            ShowItemInfo(copy);
        break;
    }
    default:
        break;
    }
    return 0;
}

// Stores the line under the lock for other readers, then sets the controls with the lock released.
// Any channel count other than 2 lights the mono indicator.
void MainScreen::ShowStreamText(const std::string& text, int bitRate, int sampleRate, int channels)
{
    {
        MutexLock hold(textLock);
        streamInfoText = text;
    }
    SetText("StreamInfo", text);
    SetText("BitRate", Number(bitRate / 1000));
    SetText("SampleRate", Number(sampleRate / 1000));
    Enable("StereoIndicator", channels == 2);
    Enable("MonoIndicator", channels != 2);
}

// Playing is handled first and returns. Pause and stop share the middle part; a pause then returns
// early, and only a stop goes on to clear the times and the sliders.
void MainScreen::OnPlayState(int code)
{
    if (code == kEventPlaying) {
        SetInt("PlayPause", 1);
        SetInt("PlayStop", 1);
        SetInt("MPause", 0);
        Enable("Play", false);
        for (const char* name : {"Pause", "Stop", "Volume", "Mute", "Balance"})
            Enable(name, true);
        Enable("StopIndicator", false);
        Enable("PauseIndicator", false);
        Enable("PlayIndicator", true);
        notPlaying = false;
        paused = false;
        return;
    }
    bool isPaused = code == kEventPaused;
    // PlayPause, PlayStop and MPause read 1, 1, 0 while playing, 0, 1, 1 in a pause and 0, 0, 0
    // after a stop.
    SetInt("PlayPause", 0);
    SetInt("PlayStop", isPaused ? 1 : 0);
    SetInt("MPause", isPaused ? 1 : 0);
    Enable("Play", true);
    Enable("Pause", false);
    Enable("Stop", false);
    SetText("BufferInfo", "");
    SetText("StreamInfo", "");
    {
        MutexLock hold(textLock);
        streamInfoText.clear();
    }
    // notPlaying is true in a pause as well as after a stop; paused tells the two apart.
    paused = isPaused;
    notPlaying = true;
    // A pause leaves seekPercent and both times alone, so the clock and the thumb stay where the
    // song was held.
    if (isPaused) {
        Enable("PlayIndicator", false);
        Enable("StopIndicator", false);
        Enable("PauseIndicator", true);
        return;
    }
    seekPercent = 0;
    totalSeconds = -1;
    currentSeconds = -1;
    SetInt("Seek", 0);
    DisplayTime(-1);
    if (!engine->playlist || !engine->playlist->GetCurrentItem()) {
        SetText("Title", "KOVA");
        SetTitle("KOVA");
    }
    for (const char* name : {"Volume", "Balance", "Mute", "StereoIndicator", "MonoIndicator"})
        Enable(name, false);
    SetText("SampleRate", "");
    SetText("BitRate", "");
    Enable("PlayIndicator", false);
    Enable("PauseIndicator", false);
    Enable("StopIndicator", true);
}

void MainScreen::OnMediaTime(int position)
{
    // A repeated position is skipped unless it is 0, and during a drag reports are ignored so that
    // they do not pull the thumb away. Reports dropped here do not count towards timeSkip below.
    if ((position == currentSeconds && position > 0) || seekDragging)
        return;
    // The first report after a seek may still carry the old position.
    if (timeSkip++ < 1)
        return;
    currentSeconds = position;
    DisplayTime(position);
    if (totalSeconds > 0) {
        // Widened to 64 bits before multiplying, so a large position cannot overflow. Rounds down:
        // 90 of 240 seconds gives 37.
        seekPercent = static_cast<int32_t>(static_cast<int64_t>(position) * 100 / totalSeconds);
        SetInt("Seek", seekPercent);
    }
}

void MainScreen::DisplayTime(int s)
{
    char text[32];
    // Read once, so the test and the subtraction below use the same total.
    int32_t total = totalSeconds;
    bool remaining = remainingTime && total >= 0;
    if (remaining) {
        // At 90 of 240 seconds, r is 149 and the text "-2:29". An unknown position of -1 gives the
        // full length, "-4:00". Once r falls below 1 the text is "0:00" without a sign.
        int r = total - s - 1;
        if (r >= 3600)
            std::snprintf(text, sizeof text, "-%d:%02d:%02d", r / 3600, r / 60 % 60, r % 60);
        else if (r >= 1)
            std::snprintf(text, sizeof text, "-%d:%02d", r / 60, r % 60);
        else
            std::snprintf(text, sizeof text, "0:00");
    } else if (s < 0) {
        std::snprintf(text, sizeof text, "0:00");
    } else if (s < 3600) {
        std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    }
    bool both = Has("TimeRemaining");
    // A theme without a TimeRemaining control gets the remaining time in Time.
    SetText(remaining && both ? "TimeRemaining" : "Time", text);
    // Of two displays only one shows a time: the other would keep the last
    // item's (after a Stop in remaining-time mode the clock went on showing
    // where the song had been).
    if (both)
        SetText(remaining ? "Time" : "TimeRemaining", "");
}

void MainScreen::ShowItemInfo(const PlayListItem& item)
{
    const TrackMetaData& meta = item.GetMetaData();
    // Only the track name, artist and album fall back to "Unknown". A year or track number of 0
    // shows as empty text, and genre and comment are shown as they are.
    auto orUnknown = [](const std::string& s) { return s.empty() ? std::string("Unknown") : s; };
    std::string trackName = orUnknown(meta.title), artist = orUnknown(meta.artist), album = orUnknown(meta.album);
    std::string year = meta.year ? Number(meta.year) : std::string();
    std::string track = meta.track ? Number(meta.track) : std::string();
    const std::string& url = item.Url();
    int disc = 0;
    char rest = 0;
    bool remote = url.compare(0, 7, "http://") == 0 || url.compare(0, 6, "rtp://") == 0 ||
                  (std::sscanf(url.c_str(), "file://%d.cd%c", &disc, &rest) == 2 && rest == 'a');
    // With an artist the line reads "Kova - Sines"; without one the title stands alone.
    std::string line = artist != "Unknown" ? artist + " - " + meta.title : meta.title;
    {
        // titleText keeps the bare title, without the artist. If that is empty, the next media
        // info event puts the file name in its place.
        MutexLock hold(textLock);
        titleText = meta.title;
        localFileUrl = remote ? std::string() : url;
    }
    Enable("TrackLookup", !remote);
    SetText("Title", line);
    SetText("TrackName", trackName);
    SetText("TrackNo", track);
    SetText("Artist", artist);
    SetText("Album", album);
    SetText("Year", year);
    SetText("Genre", meta.genre);
    SetText("Comment", meta.comment);
}
