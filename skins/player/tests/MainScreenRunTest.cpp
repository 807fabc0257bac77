// The player window running on its own thread with the default theme: real
// clicks post engine events, work the engine hands over (reloads, installs,
// showing) runs on the window thread, and the quit handshake ends it.
#include "PlayerFixture.h"

#include "window/Win32Window.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

const DWORD kBound = 15000;

class RunningScreen : public TestScreen {
public:
    explicit RunningScreen(EngineContext* context)
        : TestScreen(context),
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
        SkinRect r;
        screen->HostWindow()->ControlRect(name, r);
        RECT w;
        GetWindowRect(hwnd, &w);
        int x = w.left + (r.left + r.right) / 2, y = w.top + (r.top + r.bottom) / 2;
        INPUT in[3] = {};
        for (INPUT& i : in)
            i.type = INPUT_MOUSE;
        in[0].mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
        in[0].mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
        in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        for (DWORD start = GetTickCount(); GetTickCount() - start < kBound;) {
            SendInput(3, in, sizeof(INPUT));
            if (auto event = WaitFor(code, 1500))
                return event;
        }
        return nullptr;
    }
    HWND hwnd = nullptr;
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
            asked = asked || box.text == "Are you sure?";
        EXPECT_EQ(asked, c.asked);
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

}  // namespace
