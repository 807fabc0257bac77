// The player window running on its own thread with the default theme: real
// clicks post engine events, work the engine hands over (reloads, installs,
// showing) runs on the window thread, and the quit handshake ends it.
#include "PlayerFixture.h"

#include "TarArchive.h"
#include "ThemeLimits.h"
#include "store/ThemeStore.h"
#include "ThemeArchiveLimits.h"
#include "theme/tests/ArchiveFixture.h"
#include "window/Win32Window.h"

#include "DropFiles.h"
#include "MediaUrl.h"
#include "Mutex.h"
#include "PointerInput.h"
#include "Pump.h"
#include "RegistrySettings.h"
#include "SmallVolume.h"
#include "SoxTool.h"
#include "TempNames.h"
#include "TestEnv.h"
#include "WaveOutOutput.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace {

const DWORD kBound = 15000;

// The system's mixer behind the platform call table, doing what Windows' own
// mixer does and Wine's does not: when a volume is set through any handle,
// every window that opened the mixer as its callback gets
// MM_MIXM_CONTROL_CHANGE (the handle it opened, the control's id).
struct Notified {
    HMIXER mixer;
    HWND window;
};
Mutex g_notifiedLock;
std::vector<Notified> g_notified;

MMRESULT WINAPI NotifyingOpen(LPHMIXER mixer, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    MMRESULT result = RealWaveOutApi().mixerOpen(mixer, id, callback, instance, flags);
    if (result == MMSYSERR_NOERROR && callback && (flags & CALLBACK_TYPEMASK) == CALLBACK_WINDOW) {
        MutexLock hold(g_notifiedLock);
        g_notified.push_back({*mixer, reinterpret_cast<HWND>(callback)});
    }
    return result;
}

MMRESULT WINAPI NotifyingClose(HMIXER mixer)
{
    {
        MutexLock hold(g_notifiedLock);
        for (auto it = g_notified.begin(); it != g_notified.end();)
            it = it->mixer == mixer ? g_notified.erase(it) : it + 1;
    }
    return RealWaveOutApi().mixerClose(mixer);
}

MMRESULT WINAPI NotifyingSet(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    MMRESULT result = RealWaveOutApi().setDetails(mixer, details, flags);
    if (result == MMSYSERR_NOERROR) {
        MutexLock hold(g_notifiedLock);
        for (const Notified& n : g_notified)
            PostMessageA(n.window, MM_MIXM_CONTROL_CHANGE, reinterpret_cast<WPARAM>(n.mixer), details->dwControlID);
    }
    return result;
}

class NotifyingMixerScope {
public:
    NotifyingMixerScope() : api_(RealWaveOutApi())
    {
        api_.mixerOpen = NotifyingOpen;
        api_.mixerClose = NotifyingClose;
        api_.setDetails = NotifyingSet;
        previous_ = SetWaveOutApi(&api_);
    }
    ~NotifyingMixerScope() { SetWaveOutApi(previous_); }
    NotifyingMixerScope(const NotifyingMixerScope&) = delete;
    NotifyingMixerScope& operator=(const NotifyingMixerScope&) = delete;

private:
    WaveOutApi api_;
    const WaveOutApi* previous_;
};

bool MakeShortcut(const std::string& link, const std::string& target)
{
    CoInitialize(nullptr);
    IShellLinkA* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell))))
        return false;
    shell->SetPath(target.c_str());
    IPersistFile* file = nullptr;
    bool saved = false;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
        saved = SUCCEEDED(file->Save(wide, TRUE));
        file->Release();
    }
    shell->Release();
    return saved;
}

// A folder's entries, "." and ".." left out.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

// A file of the size that takes no room on the disk: its bytes are a hole.
bool MakeHollowFile(const std::string& path, uint64_t size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    bool made = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return made;
}

// A file that holds more than its size says, as one growing while it is read
// does: a link to the kernel's page map of a process, which says it is empty
// and holds gigabytes.
bool MakeOutgrowingFile(const std::string& path)
{
    std::string unix = audreltest::UnixPath(path);
    return !unix.empty() && audreltest::Shell("ln -s /proc/self/pagemap '" + unix + "'");
}

// The temporary folder of the process, moved to another one for a while.
class TemporaryFolderScope {
public:
    explicit TemporaryFolderScope(const std::string& folder)
    {
        for (const char* variable : {"TMP", "TEMP"}) {
            char value[MAX_PATH] = "";
            GetEnvironmentVariableA(variable, value, sizeof value);
            saved_.push_back(value);
            SetEnvironmentVariableA(variable, folder.c_str());
        }
    }
    ~TemporaryFolderScope()
    {
        SetEnvironmentVariableA("TMP", saved_[0].empty() ? nullptr : saved_[0].c_str());
        SetEnvironmentVariableA("TEMP", saved_[1].empty() ? nullptr : saved_[1].c_str());
    }
    TemporaryFolderScope(const TemporaryFolderScope&) = delete;
    TemporaryFolderScope& operator=(const TemporaryFolderScope&) = delete;

private:
    std::vector<std::string> saved_;
};

class RunningScreen : public TestScreen {
public:
    explicit RunningScreen(EngineContext* context, FirstLoad firstLoad = FirstLoad::Now)
        : TestScreen(context, firstLoad),
          created(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          done(CreateEventA(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~RunningScreen() override
    {
        Close();
        CloseHandle(created);
        CloseHandle(done);
    }
    void OnWindowCreated() override
    {
        TestScreen::OnWindowCreated();
        windowThreadId = GetCurrentThreadId();
        SetEvent(created);
    }
    void HandedOverDone() override { SetEvent(done); }
    HANDLE created, done;
    DWORD windowThreadId = 0;
};

class MainScreenRunTest : public PlayerWindowTest {
protected:
    RunningScreen* Start()
    {
        auto* running = new RunningScreen(context.get());
        screen.reset(running);
        Take();
        EXPECT_EQ(running->Init(0), 0);
        EXPECT_EQ(WaitForSingleObject(running->created, kBound), WAIT_OBJECT_0);
        Hand(new PlayerEvent(kEventShowPlayer));
        hwnd = running->HostWindow()->GetHandle();
        EXPECT_TRUE(IsWindowVisible(hwnd));
        return running;
    }
    // An event whose work runs on the window thread; returns when it ran.
    void Hand(PlayerEvent* event)
    {
        std::unique_ptr<PlayerEvent> hold(event);
        auto* running = static_cast<RunningScreen*>(screen.get());
        running->AcceptEvent(event);
        ASSERT_EQ(WaitForSingleObject(running->done, kBound), WAIT_OBJECT_0);
    }
    // Real input at the middle of a named control, given again (within the
    // bound) until the expected event arrives: the display may drop input
    // while the window is being mapped.
    std::unique_ptr<PlayerEvent> ClickFor(const char* name, int code)
    {
        POINT at{};
        for (DWORD start = GetTickCount(); GetTickCount() - start < kBound;) {
            // Where the control is now, each time: a click that went astray
            // says where it was aimed.
            at = At(name, 0.5, 0.5);
            pointer::LeftClick(at);
            if (auto event = WaitFor(code, 1500))
                return event;
        }
        ADD_FAILURE() << "no event " << code << " from clicks on " << name << " (enabled " << Enabled(name)
                      << "): " << pointer::WhatTheClickMet(hwnd, at);
        return nullptr;
    }
    // Screen position of a point of a named control: fx, fy from 0 (left,
    // top) to 1 (right, bottom).
    POINT At(const char* name, double fx, double fy)
    {
        SkinRect r;
        screen->HostWindow()->ControlRect(name, r);
        RECT w;
        GetWindowRect(hwnd, &w);
        return POINT{w.left + r.left + LONG((r.right - r.left) * fx), w.top + r.top + LONG((r.bottom - r.top) * fy)};
    }
    // Sends the script again (within the bound) until the event arrives.
    std::unique_ptr<PlayerEvent> InputFor(std::vector<INPUT> script, int code)
    {
        for (DWORD start = GetTickCount(); GetTickCount() - start < kBound;) {
            SendInput(UINT(script.size()), script.data(), sizeof(INPUT));
            if (auto event = WaitFor(code, 1500))
                return event;
        }
        return nullptr;
    }
    // Looks again (bounded) until the window's state holds.
    bool Until(const std::function<bool()>& condition, DWORD limitMs = 2000)
    {
        return PumpUntil(
                   [&] {
                       if (condition())
                           return true;
                       // Sent: answered once the window handled the input before it.
                       SendMessageA(hwnd, WM_NULL, 0, 0);
                       return condition();
                   },
                   limitMs) != FALSE;
    }
    // Files dropped as the shell drops them: a DROPFILES block of ANSI names.
    bool Drop(const std::vector<std::string>& paths)
    {
        HGLOBAL block = kova::testing::DropFilesBlock(paths);
        // Sent: the window has handled the drop when this returns (false when
        // it did not within the bound).
        DWORD_PTR answer = 0;
        return SendMessageTimeoutA(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0, SMTO_NORMAL, kBound,
                                   &answer) != 0;
    }
    // The window started with a real engine to post to: the fake one has no
    // settings of its own, and the engine copies a dropped theme.
    RunningScreen* StartWithEngine()
    {
        engineContext = std::make_unique<EngineContext>(new RegistrySettings(), nullptr);
        engine = std::make_unique<Player>(engineContext.get());
        context->currentPlayer = engine.get();
        return Start();
    }
    // The theme copies the engine was handed; the other events are dropped.
    std::vector<std::string> InstalledCopies()
    {
        std::vector<std::string> copies;
        PlayerEvent* event = nullptr;
        while (engine->TakeEvent(&event, 1)) {
            std::unique_ptr<PlayerEvent> hold(event);
            if (event && event->code == kEventInstallTheme)
                copies.push_back(static_cast<InstallThemeEvent*>(event)->tempPath);
        }
        return copies;
    }
    // A copy nobody installs: the copy and the folder made for it go.
    static void RemoveCopy(const std::string& copy)
    {
        DeleteFileA(copy.c_str());
        RemoveDirectoryA(copy.substr(0, copy.find_last_of('\\')).c_str());
    }
    HWND hwnd = nullptr;
    std::unique_ptr<EngineContext> engineContext;
    std::unique_ptr<Player> engine;
};

TEST_F(MainScreenRunTest, ClicksPostEventsAndQuitEndsTheWindow)
{
    playlist->AddUrl("file://C:\\m\\a.mp3");
    Start();
    EXPECT_TRUE(ClickFor("Play", kEventPlay) != nullptr);
    // Stop, volume and mute answer only while something plays.
    Send(new VolumeEvent(kEventVolumeInfo, 70, 70));
    Send(new PlayerEvent(kEventPlaying));
    EXPECT_TRUE(ClickFor("Stop", kEventStop) != nullptr);
    auto muted = ClickFor("Mute", kEventSetVolume);
    ASSERT_TRUE(muted != nullptr);
    EXPECT_EQ(static_cast<VolumeEvent*>(muted.get())->left, 0);

    std::unique_ptr<PlayerEvent> quit(new PlayerEvent(kEventQuitUi));
    screen->AcceptEvent(quit.get());  // returns once the window thread ended
    EXPECT_TRUE(WaitFor(kEventUiQuitDone, 1000) != nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(GetString("PlayerWindow"), "MainWindow");
    EXPECT_NE(GetString("PlayerLocation"), "<missing>");
}

TEST_F(MainScreenRunTest, DragsTheWheelThePanelAndTheTime)
{
    playlist->AddUrl("file://C:\\m\\a.mp3");
    Start();
    Send(new MediaInfoEvent(200.0f, "file://C:/a.mp3"));
    auto* info = new StreamInfoEvent();
    info->secondsPerFrame = 0.5f;
    Send(info);
    Send(new VolumeEvent(kEventVolumeInfo, 40, 40));
    Send(new PlayerEvent(kEventPlaying));
    Take();

    // A seek drag from the thumb at 0 to three quarters of the track, each
    // step seen by the window before the next (moves may be merged).
    std::unique_ptr<PlayerEvent> seek;
    for (DWORD start = GetTickCount(); !seek && GetTickCount() - start < kBound;) {
        SetInt("Seek", 0);
        pointer::Send({pointer::MoveTo(At("Seek", 0.01, 0.5), MOUSEEVENTF_LEFTDOWN)});
        const POINT half = At("Seek", 0.5, 0.5);
        pointer::Send({pointer::MoveTo(half)});
        if (!Until([&] { return Int("Seek") >= 40; })) {
            pointer::Send({pointer::MoveTo(half, MOUSEEVENTF_LEFTUP)});
            continue;
        }
        const POINT further = At("Seek", 0.75, 0.5);
        pointer::Send({pointer::MoveTo(further)});
        bool moved = Until([&] { return Int("Seek") > 60; });
        pointer::Send({pointer::MoveTo(further, MOUSEEVENTF_LEFTUP)});
        seek = WaitFor(kEventChangePosition, 1500);
        if (!moved)
            seek.reset();
    }
    ASSERT_TRUE(seek != nullptr);
    int32_t value = Int("Seek");
    EXPECT_GT(value, 60);
    EXPECT_EQ(static_cast<ChangePositionEvent*>(seek.get())->position, int32_t(200.0 * value / 50.0) + 1);

    // The wheel over the window: one notch up is 5 more.
    auto wheel = InputFor({pointer::MoveTo(At("Title", 0.5, 0.5), MOUSEEVENTF_WHEEL, WHEEL_DELTA)},
                          kEventSetVolume);
    ASSERT_TRUE(wheel != nullptr);
    EXPECT_EQ(static_cast<VolumeEvent*>(wheel.get())->left, 45);

    // The equalizer panel opens below: the window takes the new size.
    RECT before;
    GetWindowRect(hwnd, &before);
    POINT eq = At("EqPanel", 0.5, 0.5);
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBound;) {
        pointer::LeftClick(eq);
        RECT after;
        // Sent: answered once the clicks before it were handled.
        SendMessageA(hwnd, WM_NULL, 0, 0);
        GetWindowRect(hwnd, &after);
        if (after.bottom - after.top != before.bottom - before.top)
            break;
    }
    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 74);
    EXPECT_TRUE(screen->HostWindow()->HasControl("Preamp"));
}

TEST_F(MainScreenRunTest, DroppedFilesReachThePlaylist)
{
    Start();
    std::string folder = home + "\\drop";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* name : {"a.mp3", "b.mp2", "c.txt"})
        kova::testing::WriteFile(folder + "\\" + name, "x");
    kova::testing::WriteFile(home + "\\list.m3u", "C:\\x\\one.mp3\r\nC:\\x\\two.mp3\r\n");
    Drop({folder});
    EXPECT_EQ(playlist->CountItems(), 2);
    EXPECT_EQ(Codes(), std::vector<int>{kEventPlay});
    Drop({home + "\\list.m3u"});
    EXPECT_EQ(playlist->CountItems(), 4);
    EXPECT_TRUE(Codes().empty());

    // A shortcut to the folder counts as the folder.
    std::string link = home + "\\music.lnk";
    ASSERT_TRUE(MakeShortcut(link, folder));
    Drop({link});
    EXPECT_EQ(playlist->CountItems(), 6);
}

// The engine's own window loads its first theme on the window thread, not
// while the engine (and start-up with it) waits for the unit; an event that
// shows on the controls waits for that load instead of racing it.
TEST_F(MainScreenRunTest, AFirstThemeLoadedOnTheWindowThreadHoldsTheEventsBackUntilItIsIn)
{
    // Left open if the case fails early: the window thread may still wait on it.
    HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE shown = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto* running = new RunningScreen(context.get(), MainScreen::FirstLoad::OnWindowThread);
    screen.reset(running);
    running->loadGate = gate;
    EXPECT_TRUE(running->loadThreads.empty()) << "the making of the unit loaded the theme";
    EXPECT_FALSE(running->IsLoaded());
    ASSERT_EQ(running->Init(0), 0);

    std::thread player([&] {
        Send(kEventPlaying);
        SetEvent(shown);
    });
    // A short look for an event that must not come; a slow machine only
    // makes it pass.
    EXPECT_EQ(WaitForSingleObject(shown, 300), WAIT_TIMEOUT) << "the event reached controls not yet loaded";
    SetEvent(gate);
    EXPECT_EQ(WaitForSingleObject(shown, kBound), WAIT_OBJECT_0);
    player.join();
    EXPECT_TRUE(Enabled("Pause"));
    EXPECT_TRUE(Enabled("PlayIndicator"));
    ASSERT_EQ(WaitForSingleObject(running->created, kBound), WAIT_OBJECT_0);
    ASSERT_EQ(running->loadThreads.size(), 1u);
    EXPECT_EQ(running->loadThreads[0], running->windowThreadId);
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
    screen.reset();
    CloseHandle(gate);
    CloseHandle(shown);
}

// A first theme that does not load there says so once, ends the player,
// and lets an event that waited for it go.
TEST_F(MainScreenRunTest, AFirstThemeThatFailsOnTheWindowThreadQuitsAndReleasesTheEvents)
{
    kova::testing::WriteFile(home + "\\layout\\Kova.dat", "not a theme");
    SetString("Datdir", "");
    kova::testing::ClearMessageBoxes();
    auto* running = new RunningScreen(context.get(), MainScreen::FirstLoad::OnWindowThread);
    screen.reset(running);
    ASSERT_EQ(running->Init(0), 0);
    Send(kEventPlaying);
    EXPECT_FALSE(running->IsLoaded());
    EXPECT_TRUE(WaitFor(kEventQuitPlayer, kBound) != nullptr);
    EXPECT_EQ(kova::testing::MessageBoxes().size(), 1u);
    EXPECT_EQ(WaitForSingleObject(running->created, 0), WAIT_TIMEOUT) << "a window without a theme";
}

TEST_F(MainScreenRunTest, ReloadsFromTheEngineRunOnTheWindowThread)
{
    RunningScreen* running = Start();
    CopyFileA((home + "\\layout\\Kova.dat").c_str(), (home + "\\layout\\Other.dat").c_str(), FALSE);
    SetString("Datdir", "Other.dat");
    running->loadThreads.clear();
    Hand(new PlayerEvent(kEventReloadTheme));
    ASSERT_EQ(running->loadThreads.size(), 1u);
    EXPECT_EQ(running->loadThreads[0], running->windowThreadId);
    EXPECT_NE(running->loadThreads[0], GetCurrentThreadId());
    // The same name again: nothing to load.
    Hand(new PlayerEvent(kEventReloadTheme));
    EXPECT_EQ(running->loadThreads.size(), 1u);
    EXPECT_EQ(GetString("Datdir"), "Other.dat");

    // A reload request applies the window settings again, changed or not
    // (the tool-window style shows it; Wine's display reports no topmost).
    context->settings->SetBool("OnTop", true);
    context->settings->SetBool("OnTaskbar", true);
    Hand(new PlayerEvent(kEventReloadTheme));
    EXPECT_EQ(running->loadThreads.size(), 1u);
    EXPECT_NE(GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    context->settings->SetBool("OnTop", false);
    context->settings->SetBool("OnTaskbar", false);
    Hand(new PlayerEvent(kEventReloadTheme));
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);

    // Boxes and hiding run there too: the engine's thread does not wait.
    kova::testing::ClearMessageBoxes();
    Hand(new TextEvent(kEventErrorText, "Cannot open the file"));
    ASSERT_EQ(kova::testing::MessageBoxes().size(), 1u);
    EXPECT_EQ(kova::testing::MessageBoxes()[0].text, "Cannot open the file");
    EXPECT_EQ(kova::testing::MessageBoxes()[0].owner, static_cast<void*>(hwnd));
    Hand(new PlayerEvent(kEventHidePlayer));
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(MainScreenRunTest, InstallingADroppedTheme)
{
    struct Case {
        const char* name;
        bool broken;
        int answer;
        bool asked, installed;
    } cases[] = {
        {"yes", false, IDYES, true, true},
        {"no", false, IDNO, true, false},
        {"broken", true, IDYES, false, false},
    };
    RunningScreen* running = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string copy = kova::testing::ScratchDir() + "kth" + c.name + ".tmp";
        if (c.broken)
            kova::testing::WriteFile(copy, "not a theme at all");
        else
            CopyFileA(BuiltDefaultTheme().c_str(), copy.c_str(), FALSE);
        SetString("Datdir", "Kova.dat");
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(c.answer);
        Hand(new InstallThemeEvent(copy.c_str(), "Kova.dat"));
        bool asked = false;
        for (const auto& box : kova::testing::MessageBoxes())
            asked = asked || box.text.find("Are you sure?\nInstall the theme kth" + std::string(c.name) + ".tmp ") == 0;
        EXPECT_EQ(asked, c.asked);
        if (c.broken) {
            // One box says what is wrong; no second one follows with the
            // default theme's last line.
            ASSERT_EQ(kova::testing::MessageBoxes().size(), 1u);
            EXPECT_EQ(kova::testing::MessageBoxes()[0].text.find("Get player config file error!"), 0u);
        }
        std::string datdir = GetString("Datdir");
        if (c.installed) {
            EXPECT_NE(datdir, "Kova.dat");
            EXPECT_EQ(datdir.compare(0, home.size(), home), 0) << datdir;
            EXPECT_EQ(kova::testing::ReadFile(datdir), kova::testing::ReadFile(BuiltDefaultTheme()));
        } else {
            EXPECT_EQ(datdir, "Kova.dat");
        }
        EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES) << "the copy is gone";
        EXPECT_TRUE(running->IsLoaded());
    }
}

TEST_F(MainScreenRunTest, EveryRightClickMenuItemDoesSomething)
{
    Start();
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(201));
    ASSERT_NE(menu, nullptr);
    HMENU items = GetSubMenu(menu, 0);
    int chosen = 0;
    for (int i = 0; i < GetMenuItemCount(items); ++i) {
        UINT id = GetMenuItemID(items, i);
        if (id == 0 || id == UINT(-1))
            continue;
        SCOPED_TRACE(id);
        ++chosen;
        Take();
        SendMessageA(hwnd, WM_COMMAND, id, 0);
        // Each one tells the engine to do something.
        EXPECT_FALSE(Codes(500).empty());
    }
    DestroyMenu(menu);
    EXPECT_GE(chosen, 3);
}

TEST_F(MainScreenRunTest, ADroppedZipThemeIsInstalledUnderItsOwnName)
{
    Start();
    // The default theme's files as a ZIP theme, which has no title of its own.
    std::string parts = kova::testing::ScratchDir() + "blue-parts";
    CreateDirectoryA(parts.c_str(), nullptr);
    TarArchive tar;
    ASSERT_EQ(tar.ExtractTgz(BuiltDefaultTheme(), parts), 0);
    std::string zip = kova::testing::ScratchDir() + "Blue.zip";
    ASSERT_TRUE(kova::testing::WriteFile(zip, MakeZip(FolderMembers(parts))));
    // The player makes the temporary copy of a dropped theme.
    EngineContext dropContext(new RegistrySettings(), nullptr);
    Player dropper(&dropContext);
    char url[MAX_PATH + 16];
    uint32_t length = sizeof url;
    ASSERT_EQ(UrlFromPath(zip.c_str(), url, &length), 0);
    ASSERT_EQ(dropper.InstallTheme(url, theme_limits::kMaxArchiveFileBytes, theme_limits::kFreeSpaceReserve), 0);
    PlayerEvent* event = nullptr;
    ASSERT_TRUE(dropper.TakeEvent(&event, 1000));
    ASSERT_EQ(event->code, int(kEventInstallTheme));
    std::string copy = static_cast<InstallThemeEvent*>(event)->tempPath;

    SetString("Datdir", "Kova.dat");
    kova::testing::SetMessageBoxAnswer(IDYES);
    Hand(event);
    EXPECT_EQ(GetString("Datdir"), home + "\\layout\\Blue.dat");
    std::map<std::string, std::string> listed;
    ThemeStore(context.get()).ListThemes(listed);
    EXPECT_EQ(listed["Blue"], home + "\\layout\\Blue.dat");
    for (const auto& entry : listed)
        EXPECT_FALSE(KovaIsTempName(entry.first.c_str())) << entry.first;
    // The copy's folder bears one of the program's temporary names, in the
    // temporary folder: start-up clears it if the program ends before the
    // theme's window takes the copy.
    const std::string copyFolder = copy.substr(0, copy.find_last_of('\\'));
    EXPECT_STRCASEEQ(KovaTempFolder().c_str(), copyFolder.substr(0, copyFolder.find_last_of('\\') + 1).c_str());
    EXPECT_TRUE(KovaIsTempName(copyFolder.substr(copyFolder.find_last_of('\\') + 1).c_str())) << copy;
    // The copy and the folder the player made for it are gone.
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(copy.substr(0, copy.find_last_of('\\')).c_str()), INVALID_FILE_ATTRIBUTES);
}

// What cannot be a theme the loader takes is refused when it is dropped,
// before anything of it is copied: a device or a pipe of a theme's name, a
// file another program is writing, a file larger than a theme archive
// can be, and one that says it is small and then holds more (the copy stops
// at the same bound). One box says what is wrong and names the file; the
// engine gets nothing, the temporary folder keeps nothing of it, and the
// theme shown stays.
TEST_F(MainScreenRunTest, ADroppedFileThatCannotBeAThemeIsRefused)
{
    RunningScreen* running = StartWithEngine();
    const std::string folder = home + "\\dropped\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string theme = kova::testing::ReadFile(BuiltDefaultTheme());
    const std::string notAFile = ThemeReader::kGeneric;
    HANDLE writer = INVALID_HANDLE_VALUE;
    struct WriterCloser {
        HANDLE& writer;
        ~WriterCloser()
        {
            if (writer != INVALID_HANDLE_VALUE)
                CloseHandle(writer);
        }
    } closeWriter{writer};
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;
        std::string firstLine;  // of the box; none when the theme is taken
    } cases[] = {
        {"Blue.fat", [&](const std::string& path) { return kova::testing::WriteFile(path, theme); }, ""},
        // A theme by its content, whatever its name.
        {"Green", [&](const std::string& path) { return kova::testing::WriteFile(path, theme); }, ""},
        {"NUL.zip", [](const std::string&) { return true; }, notAFile},
        {"COM1.zip", [](const std::string&) { return true; }, notAFile},
        {"Pipe.zip",
         [](const std::string& path) { return audreltest::Shell("mkfifo '" + audreltest::UnixPath(path) + "'"); },
         notAFile},
        {"Written.zip",
         [&](const std::string& path) {
             // Another program has it open and is writing it.
             writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
             DWORD written = 0;
             return writer != INVALID_HANDLE_VALUE &&
                    WriteFile(writer, theme.data(), DWORD(theme.size()), &written, nullptr);
         },
         notAFile},
        {"Past.zip",
         [](const std::string& path) { return MakeHollowFile(path, theme_limits::kMaxArchiveFileBytes + 1); },
         "Error!0088Past.zip"},
        {"Huge.zip", [](const std::string& path) { return MakeHollowFile(path, 3ull << 30); }, "Error!0088Huge.zip"},
        {"Outgrows.zip", MakeOutgrowingFile, "Error!0088Outgrows.zip"},
    };
    SetString("Datdir", "Kova.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + c.name;
        ASSERT_TRUE(c.make(path));
        const std::vector<std::string> before = Entries(KovaTempFolder());
        kova::testing::ClearMessageBoxes();
        ASSERT_TRUE(Drop({path})) << "the drop did not end";
        const auto boxes = kova::testing::MessageBoxes();
        const std::vector<std::string> copies = InstalledCopies();
        if (c.firstLine.empty()) {
            EXPECT_TRUE(boxes.empty());
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_TRUE(kova::testing::ReadFile(copies[0]) == theme) << "the copy is the dropped theme";
            RemoveCopy(copies[0]);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.substr(0, boxes[0].text.find('\n')), c.firstLine);
            EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
            EXPECT_TRUE(copies.empty());
        }
        EXPECT_EQ(Entries(KovaTempFolder()), before) << "what the drop left in the temporary folder";
        EXPECT_EQ(GetString("Datdir"), "Kova.dat");
        EXPECT_TRUE(running->IsLoaded());
        if (writer != INVALID_HANDLE_VALUE) {
            CloseHandle(writer);
            writer = INVALID_HANDLE_VALUE;
        }
        // The dropped file is as it was.
        if (c.firstLine.empty() || c.name == std::string("Written.zip")) {
            EXPECT_TRUE(kova::testing::ReadFile(path) == theme);
        }
        DeleteFileA(path.c_str());
    }
}

// The copy of a dropped theme never takes the room on the temporary folder's
// disk that the theme's unpacking keeps free: a theme that would is refused
// before anything is written, a file that outruns the room while it is copied
// is stopped, and neither leaves anything on the disk. A theme that fits is
// copied there.
TEST_F(MainScreenRunTest, ADroppedThemeNeverFillsTheTemporaryDisk)
{
    SmallVolume volume(64 * 1024);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    RunningScreen* running = StartWithEngine();
    const std::string folder = home + "\\dropped\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string theme = kova::testing::ReadFile(BuiltDefaultTheme());
    ASSERT_TRUE(kova::testing::WriteFile(folder + "Blue.zip", theme));
    ASSERT_TRUE(MakeOutgrowingFile(folder + "Outgrows.zip"));
    const long long reserve = theme_limits::kFreeSpaceReserve;
    struct Case {
        const char* what;
        const char* name;
        long long free;  // on the temporary folder's disk
        bool taken;
    } cases[] = {
        {"a theme on a disk short of room", "Blue.zip", reserve + static_cast<long long>(theme.size()) / 2, false},
        {"a file that outruns the room", "Outgrows.zip", reserve + (4 << 20), false},
        {"a theme that fits", "Blue.zip", reserve + (4 << 20), true},
    };
    TemporaryFolderScope temporary(volume.Root());
    SetString("Datdir", "Kova.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(volume.Fill(c.free));
        const long long free = volume.FreeBytes();
        kova::testing::ClearMessageBoxes();
        ASSERT_TRUE(Drop({folder + c.name})) << "the drop did not end";
        const auto boxes = kova::testing::MessageBoxes();
        const std::vector<std::string> copies = InstalledCopies();
        if (c.taken) {
            EXPECT_TRUE(boxes.empty());
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies[0].compare(0, volume.Root().size(), volume.Root()), 0) << copies[0];
            EXPECT_TRUE(kova::testing::ReadFile(copies[0]) == theme) << "the copy is the dropped theme";
            RemoveCopy(copies[0]);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.substr(0, boxes[0].text.find('\n')), "Create file error!");
            EXPECT_NE(boxes[0].text.find(folder + c.name), std::string::npos) << boxes[0].text;
            EXPECT_TRUE(copies.empty());
        }
        EXPECT_EQ(Entries(volume.Root()), std::vector<std::string>{"filler"});
        EXPECT_EQ(volume.FreeBytes(), free);
        EXPECT_EQ(GetString("Datdir"), "Kova.dat");
        EXPECT_TRUE(running->IsLoaded());
    }
}

TEST_F(MainScreenRunTest, AVolumeChangedOutsideThePlayerIsShown)
{
    NotifyingMixerScope mixer;
    Start();
    // The waveOut output opens the mixer with the player window, as it does
    // whenever the engine makes it.
    MCIOuputDevice output(context.get());
    Take();
    // Another program turns the wave volume.
    MixerVolume outside(MixerVolume::kWaveOut, nullptr);
    ASSERT_TRUE(outside.IsOpen());
    int32_t left = 0;
    outside.GetVolume(&left, nullptr);
    outside.SetVolume(left > 50 ? 30 : 70, left > 50 ? 30 : 70);
    // The window asks the engine for the volume to show.
    EXPECT_TRUE(WaitFor(kEventVolumeQuery, 3000) != nullptr);
    outside.SetVolume(left, left);
}

TEST_F(MainScreenRunTest, AReloadDuringADragGivesBackTheMouseAndThePointer)
{
    CopyFileA(BuiltDefaultTheme().c_str(), (home + "\\layout\\Other.dat").c_str(), FALSE);
    struct Case {
        const char* window;
        const char* control;
    } cases[] = {{"MainWindow", "Seek"}, {"Compact", "Volume"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        SetString("PlayerWindow", c.window);
        SetString("Datdir", "Kova.dat");
        RunningScreen* running = Start();
        Send(new MediaInfoEvent(200.0f, "file://C:/a.mp3"));
        Send(new VolumeEvent(kEventVolumeInfo, 40, 40));
        Send(new PlayerEvent(kEventPlaying));
        DWORD thread = running->windowThreadId;
        auto captured = [&] {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(thread, &info) && info.hwndCapture == hwnd;
        };
        auto pointerShown = [&] {
            // The pointer's display count belongs to the window thread's input.
            AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
            CURSORINFO info{};
            info.cbSize = sizeof info;
            bool shown = GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING);
            AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
            return shown;
        };
        // Hold the control and drag: the control takes the mouse and hides
        // the pointer.
        bool dragging = false;
        POINT further{};
        for (DWORD start = GetTickCount(); !dragging && GetTickCount() - start < kBound;) {
            pointer::Send({pointer::MoveTo(At(c.control, 0.05, 0.5), MOUSEEVENTF_LEFTDOWN),
                           pointer::MoveTo(At(c.control, 0.3, 0.2))});
            further = At(c.control, 0.5, 0.1);
            pointer::Send({pointer::MoveTo(further)});
            dragging = Until([&] { return captured() && !pointerShown(); }, 1500);
            if (!dragging)
                pointer::Send({pointer::MoveTo(further, MOUSEEVENTF_LEFTUP)});
        }
        ASSERT_TRUE(dragging);
        // The theme is replaced while the button is still held.
        SetString("Datdir", "Other.dat");
        Hand(new PlayerEvent(kEventReloadTheme));
        EXPECT_TRUE(Until([&] { return !captured() && pointerShown(); }));
        pointer::Send({pointer::MoveTo(further, MOUSEEVENTF_LEFTUP)});
        EXPECT_TRUE(pointerShown());
        screen.reset();
    }
}

}  // namespace
