// The player window: the engine's user-interface unit "MainScreen" and the
// theme that runs the skin's windows. It loads the theme the settings name
// (falling back to Kova's own), keeps the skin's controls in step with the
// engine's events, and turns clicks, drags, the system menu and dropped files
// into engine events and playlist calls.
//
// Threads: the engine's player thread builds the unit and hands it events;
// the window thread runs the skin window, and first loads the theme when the
// unit was made to (the engine's own factory does: then neither the player
// thread nor the start-up that waits for it waits for the theme). Anything
// that replaces the theme's windows or waits for the user (reloads, installs,
// error boxes, showing and hiding) is handed to the window thread, so the
// player thread never waits for the user and two threads never swap the
// theme's windows at once.
#pragma once

#include "equalizer/Equalizer.h"
#include "headlines/HeadlineReader.h"
#include "theme/Theme.h"

#include "Mutex.h"
#include "UiUnit.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

class CLang;
enum class ControlMessageCode : int32_t;
class CWaveDisplay;
class Player;
class PlayerEvent;
class PlayListItem;
class PlayListManager;
class Thread;

class MainScreen : public UiUnit, public Theme {
public:
    // When the first theme loads: as the unit is made, or as its window
    // thread starts (Init), where every later load happens too. Events that
    // show on the theme wait for that load.
    enum class FirstLoad { Now, OnWindowThread };
    explicit MainScreen(EngineContext* context, FirstLoad firstLoad = FirstLoad::Now);
    ~MainScreen() override;
    MainScreen(const MainScreen&) = delete;
    MainScreen& operator=(const MainScreen&) = delete;

    // UiUnit
    int AcceptEvent(PlayerEvent* event) override;
    int Init(int flag) override;

    virtual void LoadThemeFromSettings();
    // Loads the theme "Datdir" names again; 0 when it shows.
    virtual int ReloadTheme();
    // Ends the window and waits for its thread.
    int Close() override;

    // ThemeOps
    int HandleControlMessage(const std::string& name, int code) override;
    void OnKeyChar(int) override {}
    bool OnSystemCommand(int id) override;
    void ChangeVolume(int steps) override;
    void ToggleMute() override;
    void QueryVolume() override;
    void InitControls() override;
    void ApplyWindowSettings() override;
    void OnWindowCreated() override;
    void DropFiles(const std::vector<std::string>& files) override;

    void SetVolume(int volume, int balance);
    void DisplayTime(int seconds);
    // 1 when the window has no "Cvolumes" control, else 0.
    virtual int SetupWaveDisplay();

    // The window thread has its window and serves handed-over work.
    bool IsRunning() const { return running; }
    Equalizer* GetEqualizer() { return equalizer; }
    HeadlineReader* GetHeadlineReader() { return headlineReader; }
    CWaveDisplay* GetWaveDisplay() { return waveDisplay; }
    const std::string& WindowName() const { return windowName; }
    bool ShowsRemainingTime() const { return remainingTime; }

    // Where headline documents come from (nothing fetches them); for readers
    // made after it is set.
    static HeadlineReader::DocumentSource headlineDocuments;

    // An http:// or https:// address a theme's logo may open: a theme is
    // outside input and may not start programs.
    static bool IsWebAddress(const std::string& text);

    // The setting that keeps the window shown last.
    static const char kPlayerWindowSetting[];

protected:
    // Seams for tests: a box that waits for the user, and the shell's open of
    // a web address.
    virtual int Ask(const std::string& text, int kind);
    virtual void OpenAddress(const std::string& url);
    // A piece of work handed to the window thread has run.
    virtual void HandedOverDone() {}

private:
    static void WindowThreadEntry(void* self);
    void WindowThread();
    // Runs fn on the window thread (at once when called there).
    void OnWindowThread(std::function<void()> fn);
    void RunHandedOver();
    static LRESULT CALLBACK RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int TakeEvent(PlayerEvent* event);
    // The first theme, loaded here unless it has been or is being loaded
    // (then it waits for that load).
    void LoadFirstTheme();
    // Returns once the first theme has loaded (or failed to): the window
    // thread loads it, or this thread when there is no window thread.
    void WaitForFirstTheme();
    // Handlers of the engine's events (player thread unless said).
    void OnPlayState(int code);
    void OnMediaTime(int position);
    void OnReloadRequest();        // window thread
    void OnInstallTheme(const std::string& copy, const std::string& previous);  // window thread
    // Has the player copy a dropped theme file and install it (the answer
    // comes as the InstallTheme event), or says why it was not taken.
    void InstallDroppedTheme(Player* target, const std::string& path);
    // Says why a dropped theme file was not taken (InstallTheme's answer).
    void RefuseDroppedTheme(const std::string& path, int result);
    // A dropped file the player could not read (ItemOpenFailed) leaves the
    // play list: it neither plays nor is a theme, its unit has said so, and
    // a later drop's Play would only fail on it again (window thread).
    void ForgetUnreadDrop(PlayListManager* manager, uint32_t serial);
    void ShowItemInfo(const PlayListItem& item);
    void ShowStreamText(const std::string& text, int bitRate, int sampleRate, int channels);

    // What the skin's control messages do: kControlRoutes, rows of a control
    // name, a message and its handler, tried in order; the first row that
    // matches acts (MainScreenControls.cpp, handlers in the rows' order).
    using ControlHandler = void (MainScreen::*)(const std::string& name, ControlMessageCode code);
    struct ControlRoute;
    static const ControlRoute kControlRoutes[];
    void OnWindowStatus(const std::string& name, ControlMessageCode code);
    void OnPointerEntered(const std::string& name, ControlMessageCode code);
    void OnPointerLeft(const std::string& name, ControlMessageCode code);
    void OnPanelToggled(const std::string& name, ControlMessageCode code);
    // A button that only tells the player: the event of the template argument.
    template <int32_t event>
    void Posts(const std::string& name, ControlMessageCode code);
    void OnVolumeSlider(const std::string& name, ControlMessageCode code);
    void OnBalanceSlider(const std::string& name, ControlMessageCode code);
    void OnMute(const std::string& name, ControlMessageCode code);
    void OnWaveDisplay(const std::string& name, ControlMessageCode code);
    void OnListItem(const std::string& name, ControlMessageCode code);
    void OnEqualizerBand(const std::string& name, ControlMessageCode code);
    void OnSeekSet(const std::string& name, ControlMessageCode code);
    void OnSeekDrag(const std::string& name, ControlMessageCode code);
    void OnPreamp(const std::string& name, ControlMessageCode code);
    void OnPlayPause(const std::string& name, ControlMessageCode code);
    void OnPlayStop(const std::string& name, ControlMessageCode code);
    void OnPlay(const std::string& name, ControlMessageCode code);
    void OnMPause(const std::string& name, ControlMessageCode code);
    void OnNext(const std::string& name, ControlMessageCode code);
    void OnPrevious(const std::string& name, ControlMessageCode code);
    void OnOptions(const std::string& name, ControlMessageCode code);
    void OnChangeWindow(const std::string& name, ControlMessageCode code);
    void OnReloadButton(const std::string& name, ControlMessageCode code);
    void OnShuffle(const std::string& name, ControlMessageCode code);
    void OnRepeat(const std::string& name, ControlMessageCode code);
    void OnTimeClicked(const std::string& name, ControlMessageCode code);
    void OnLogo(const std::string& name, ControlMessageCode code);
    void OnEqEnable(const std::string& name, ControlMessageCode code);

    // Control shorthands on the shown window.
    void Enable(const char* name, bool on);
    void SetInt(const char* name, int32_t value);
    int32_t GetInt(const std::string& name);
    void SetText(const char* name, const std::string& text);
    bool Has(const char* name);
    void SetTitle(const std::string& text);

    void Post(PlayerEvent* event);
    void Post(int code);
    std::string Lang(const char* key);
    // The box of a theme that did not load: "Error!", the line and the error
    // text as the format has them, then what they mean in words.
    std::string LoadErrorText();
    std::string ReadString(const char* name, size_t limit);
    std::string ThemePath(const std::string& datdir);
    int PlaylistCount();

    EngineContext* engine;
    Thread* windowThread = nullptr;
    std::string windowName;
    int32_t position[2] = {0, 0};
    std::string themeName;
    std::string language;
    std::atomic<bool> remainingTime{false};
    Equalizer* equalizer = nullptr;
    CLang* lang = nullptr;
    HeadlineReader* headlineReader = nullptr;
    CWaveDisplay* waveDisplay = nullptr;

    // Display state, read and written by both threads (whole words).
    std::atomic<int32_t> currentSeconds{0};
    std::atomic<int32_t> totalSeconds{-1};
    std::atomic<float> secondsPerFrame{0.0f};
    std::atomic<int32_t> volume{-1};
    std::atomic<int32_t> balance{-1};
    std::atomic<int32_t> savedVolume{-1};
    std::atomic<int32_t> seekPercent{-1};
    std::atomic<int32_t> timeSkip{2};
    std::atomic<bool> seekDragging{false};
    std::atomic<bool> volumeDragging{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> notPlaying{true};
    std::atomic<bool> buffering{false};
    int32_t listHighlight = 0;
    // URLs of the media files drops added to the play list (window thread).
    std::set<std::string> droppedUrls;
    // The texts, copied in and out under textLock only.
    Mutex textLock;
    std::string titleText, streamInfoText, localFileUrl;

    // Work handed to the window thread.
    Mutex relayLock;
    std::deque<std::function<void()>> handedOver;
    HWND relay = nullptr;
    DWORD windowThreadId = 0;
    bool runningHandedOver = false;
    std::atomic<bool> running{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> threadDone{false};

    // A first load left to the window thread: pending until it has run (or
    // was skipped for a close), claimed by the thread that runs it, and the
    // event the others wait on.
    HANDLE firstThemeLoaded = nullptr;
    std::atomic<bool> firstThemePending{false};
    std::atomic<bool> firstThemeClaimed{false};
};

// The unit's factory, as the engine's registry calls it.
void* NewMainScreen(EngineContext* context);
// Makes the player window the engine's "MainScreen" unit; call once at
// start-up, before the main player starts. False when the engine refuses.
bool RegisterMainScreen();
