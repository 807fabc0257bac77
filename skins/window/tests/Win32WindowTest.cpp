// The Win32 skin window driven as a user and the engine would: its shape,
// the close paths, menu commands, the wheel, dropped files and shortcuts,
// tooltips, a window switch, and real clicks.
#include "window/Win32Window.h"

#include "CodePages.h"
#include "DropFiles.h"
#include "SkinFixtures.h"
#include "gfx/tests/BmpFile.h"

#include "PointerInput.h"
#include "Pump.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstring>
#include <memory>

namespace {

// Signals when the system window exists; optionally closes the window from
// inside a window switch (InitControls runs inside it).
class WindowTheme : public RecordingTheme {
public:
    // The event is manual-reset and starts unsignalled, so once the window exists every later wait
    // on it succeeds at once, however often it is asked.
    WindowTheme() : created(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~WindowTheme() override { CloseHandle(created); }
    void OnWindowCreated() override
    {
        // The base class records first and the event is set last, so a thread released by the
        // event finds the record already made.
        RecordingTheme::OnWindowCreated();
        SetEvent(created);
    }
    void InitControls() override
    {
        RecordingTheme::InitControls();
        // The pointer is null in tests that want no close, and is borrowed, so the window it names
        // must outlive the switch.
        if (closeDuringSwitch)
            closeDuringSwitch->Close();
    }
    HANDLE created;
    Win32Window* closeDuringSwitch = nullptr;
};

class SignallingControl : public RecordingControl {
public:
    SignallingControl(Window* w, const std::string& name, const SkinRect& r)
        : RecordingControl(w, name, r), released(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~SignallingControl() override { CloseHandle(released); }
    void HandleEvent(ControlEvent e, const SkinPoint& p) override
    {
        // The event is recorded before the signal, so a test that waited on `released` finds
        // ButtonUp already in the list.
        RecordingControl::HandleEvent(e, p);
        if (e == ControlEvent::ButtonUp)
            SetEvent(released);
    }
    HANDLE released;
};

// A 120 x 80 panel with a round transparent hole, on a window whose loop runs
// on its own thread.
struct RunningWindow {
    // Members are destroyed in reverse order: the window goes before the bitmap its panel draws
    // from and before the theme it was given a pointer to. Keep the theme and bitmap declared
    // above it.
    WindowTheme theme;
    std::unique_ptr<Win32Bitmap> bitmap;
    Win32Window window{&theme, "Main"};
    SignallingControl* button = nullptr;
    // Passed to Run as the starting place and overwritten with the final one, so read it only
    // after Ended has returned true.
    SkinPoint position;
    HANDLE thread = nullptr;
    // Starts at -1 so that a result of 0 can only have come from Run returning.
    int result = -1;

    explicit RunningWindow(SkinPoint start = SkinPoint{40, 50}) : position(start)
    {
        Picture p(120, 80, Rgb(30, 60, 200));
        // The hole is centred on (80, 40) and the comparison is strict: at (94, 40) the square is
        // 196, below 225, so the pixel turns magenta, while (95, 40) gives exactly 225 and keeps
        // its blue.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
                if ((x - 80) * (x - 80) + (y - 40) * (y - 40) < 15 * 15)
                    p.At(x, y) = kMagenta;
        p.Fill(10, 10, 30, 30, Rgb(250, 250, 0));
        // The colour painted into the hole is also the one named as transparent here, which is
        // what turns those pixels into a hole in the mask.
        bitmap = LoadPicture(p, &kMagenta);
        Panel* panel = new Panel("main");
        panel->SetBitmap(bitmap.get());
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, 120, 80});
        button = new SignallingControl(&window, "Play", SkinRect{10, 10, 29, 29});
        // The two tips stand on either side of the tooltip buffer's limit: szText holds 80
        // characters, so 79 and a terminator just fit and 80 do not.
        button->SetTip(std::string(79, 't'));
        panel->AddControl(button);
        auto* second = new RecordingControl(&window, "Stop", SkinRect{40, 10, 49, 19});
        second->SetTip(std::string(80, 's'));
        panel->AddControl(second);
        window.AddPanel(panel);
        window.Init();
        // The thread starts last because it uses this object at once through the raw pointer;
        // everything Run needs, panels and Init included, must be in place by then.
        thread = CreateThread(nullptr, 0, Loop, this, 0, nullptr);
    }
    ~RunningWindow()
    {
        if (thread) {
            // A test may have closed the window already; Close then only returns an error code,
            // which is ignored here. The wait that follows keeps the members alive until the loop
            // has stopped using them.
            window.Close();
            WaitForSingleObject(thread, 10000);
            CloseHandle(thread);
        }
    }
    static DWORD WINAPI Loop(void* self)
    {
        auto* me = static_cast<RunningWindow*>(self);
        // Run blocks for the whole life of the loop. The result is stored before the thread ends,
        // so waiting on the thread handle is enough to read it.
        me->result = me->window.Run(me->position);
        return 0;
    }
    bool Created() { return WaitForSingleObject(theme.created, 10000) == WAIT_OBJECT_0; }
    bool Ended() { return WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0; }
    HWND Handle() { return window.GetHandle(); }
};

TEST(SkinWindow, RegionFollowsTheMaskAtEveryPixel)
{
    RunningWindow w;
    ASSERT_TRUE(w.Created());
    // GetWindowRgn copies into a region that must already exist, hence the empty one. The copy
    // belongs to the test, which deletes it at the end.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(w.Handle(), region));
    Bitmap* background = w.window.GetSurface()->GetBackground();
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(background->IsOpaqueAt(SkinPoint{x, y}), bool(PtInRegion(region, x, y))) << x << "," << y;
    // The loop only shows that mask and region agree, which would also hold if both were solid;
    // this point proves that the hole is really there.
    EXPECT_FALSE(PtInRegion(region, 80, 40));  // the hole
    DeleteObject(region);
}

TEST(SkinWindow, OnlyCloseEndsTheLoopAndGivesThePositionBack)
{
    RunningWindow w(SkinPoint{40, 50});
    ASSERT_TRUE(w.Created());
    // What the user does to close the window only hides the player.
    SendMessageA(w.Handle(), WM_CLOSE, 0, 0);
    SendMessageA(w.Handle(), WM_COMMAND, 6906, 0);
    SendMessageA(w.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(w.Handle()));
    // SendMessage returns only after the window's thread has handled the message, so the theme's
    // list is complete here without any further wait.
    auto messages = w.theme.Messages();
    ASSERT_EQ(3u, messages.size());
    for (const auto& m : messages)
        EXPECT_EQ(std::make_pair(std::string("Hide"), 0), m);
    // The rectangle is taken while the window still exists, to compare with the position Run hands
    // back after the close.
    RECT r;
    GetWindowRect(w.Handle(), &r);
    EXPECT_EQ(0, w.window.Close());
    // Both the result and the position are written by the loop's thread, so they are read only
    // after it has ended.
    ASSERT_TRUE(w.Ended());
    EXPECT_EQ(0, w.result);
    EXPECT_EQ(r.left, w.position.x);
    EXPECT_EQ(r.top, w.position.y);
    EXPECT_EQ(nullptr, w.Handle());
    EXPECT_EQ(30, w.window.Close());  // no window any more
    EXPECT_EQ(30, w.window.Show());
}

TEST(SkinWindow, StartPositionsOffTheScreen)
{
    HDC screen = GetDC(nullptr);
    int sw = GetDeviceCaps(screen, HORZRES), sh = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    // The window is 120 x 80. A start of -121 puts its right edge at -1, wholly off the screen, so
    // only x becomes 0 and y stays 30. A start of -5 leaves part of it visible and is centred
    // instead: on a 1920 x 1080 screen that gives (900, 500), and the given y of 30 is dropped.
    struct {
        SkinPoint start;
        int x, y;
    } cases[] = {
        {{sw + 1, 30}, 0, 30},            // beyond the width
        {{-121, 30}, 0, 30},              // entirely left of the screen
        {{30, sh + 5}, 30, 0},
        {{-5, 30}, (sw - 120) / 2, (sh - 80) / 2},  // negative: centred on both axes
        {{30, 40}, 30, 40},
    };
    for (const auto& c : cases) {
        RunningWindow w(c.start);
        ASSERT_TRUE(w.Created());
        RECT r;
        GetWindowRect(w.Handle(), &r);
        EXPECT_EQ(c.x, r.left) << c.start.x << "," << c.start.y;
        EXPECT_EQ(c.y, r.top) << c.start.x << "," << c.start.y;
    }
}

TEST(SkinWindow, MenuCommandsWheelAndVolumeMessage)
{
    RunningWindow w;
    ASSERT_TRUE(w.Created());
    struct {
        WPARAM id;
        const char* name;
        int code;
    } cases[] = {
        {6900, "Explorer", 0}, {40013, "Files", 0}, {40014, "Related Playlist", 0},
        {40015, "TrackLookup", 0}, {40016, "Title", 3},
    };
    for (const auto& c : cases) {
        // Cleared for each command, so that the single message found afterwards must come from
        // this one.
        w.theme.Clear();
        SendMessageA(w.Handle(), WM_COMMAND, c.id, 0);
        auto messages = w.theme.Messages();
        ASSERT_EQ(1u, messages.size()) << c.id;
        EXPECT_EQ(std::make_pair(std::string(c.name), c.code), messages[0]);
    }
    w.theme.Clear();
    // An id outside the known commands must pass without a message to the theme.
    SendMessageA(w.Handle(), WM_COMMAND, 12345, 0);
    EXPECT_TRUE(w.theme.Messages().empty());

    // The high word carries the signed wheel distance, 120 to a notch: -240 becomes -2 and 120
    // becomes 1. The cast to WORD stores -240 as 65296, so the receiver has to read it back as
    // signed.
    SendMessageA(w.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-240)), 0);
    SendMessageA(w.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ((std::vector<int>{-2, 1}), w.theme.wheel);
    // What the mixer posts to the window it was opened with.
    SendMessageA(w.Handle(), 0x3D1, 0, 9);
    EXPECT_EQ(1, w.theme.volumeQueries);
    SendMessageA(w.Handle(), WM_KEYDOWN, VK_F1, 0);
    SendMessageA(w.Handle(), WM_CHAR, 'x', 0);
    // F1 has no character of its own and is expected to reach the theme as 'h', in the same list
    // as typed characters.
    EXPECT_EQ((std::vector<int>{'h', 'x'}), w.theme.keys);
    // As a system command, 6900 is looked for by number in the theme's command list, whereas the
    // same id sent as WM_COMMAND above was checked by name.
    SendMessageA(w.Handle(), WM_SYSCOMMAND, 6900, 0);
    EXPECT_EQ(std::vector<int>{6900}, w.theme.commands);
}

// Writes a shell link through COM, so the calling thread must have initialised COM first. Returns
// false if the link object cannot be made or the file cannot be saved.
bool MakeShortcut(const std::string& link, const std::string& target)
{
    IShellLinkA* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell))))
        return false;
    shell->SetPath(target.c_str());
    IPersistFile* file = nullptr;
    bool ok = SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
    if (ok) {
        wchar_t wide[MAX_PATH];
        // IPersistFile takes wide paths only; the length of -1 converts the terminator as well.
        MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
        ok = SUCCEEDED(file->Save(wide, TRUE));
        file->Release();
    }
    shell->Release();
    return ok;
}

TEST(SkinWindow, DroppedFilesWithShortcutsResolved)
{
    CoInitialize(nullptr);
    const std::string dir = kova::testing::ScratchDir();
    const std::string target = dir + "song.mp3";
    ASSERT_TRUE(kova::testing::WriteFile(target, "data"));
    ASSERT_TRUE(MakeShortcut(dir + "Song.LNK", target));
    ASSERT_TRUE(kova::testing::WriteFile(dir + "broken.lnk", "not a shortcut"));
    RunningWindow w;
    ASSERT_TRUE(w.Created());
    // One name for each case: an ordinary file, a shortcut with its extension in capitals, a name
    // that is merely "lnk" without a dot, and a .lnk file with no shortcut inside. Only the second
    // is replaced by its target; the others must come through unchanged and in the same order.
    std::vector<std::string> dropped = {dir + "a.wav", dir + "Song.LNK", dir + "lnk", dir + "broken.lnk"};
    SendMessageA(w.Handle(), WM_DROPFILES, WPARAM(kova::testing::DropFilesBlock(dropped)), 0);
    ASSERT_EQ(1u, w.theme.drops.size());
    std::vector<std::string> expect = {dir + "a.wav", target, dir + "lnk", dir + "broken.lnk"};
    ASSERT_EQ(expect.size(), w.theme.drops[0].size());
    // Case is ignored, so a resolved path may differ from the target in its capitals alone.
    for (size_t i = 0; i < expect.size(); ++i)
        EXPECT_EQ(0, lstrcmpiA(expect[i].c_str(), w.theme.drops[0][i].c_str())) << w.theme.drops[0][i];
    CoUninitialize();
}

// A drop as the shell makes one, in UTF-16, of a song and a folder named
// beyond the ANSI code page: the theme gets paths that reach them.
TEST(SkinWindow, DroppedNamesBeyondTheCodePageReachTheirFiles)
{
    // The names are built wide from the start, since a narrow string could lose their characters
    // before the drop is even made.
    const std::wstring dir = WideFromAnsi(kova::testing::ScratchDir().c_str());
    const std::wstring folder = dir + L"\u041f\u0430\u043f\u043a\u0430";
    const std::wstring song = folder + L"\\\u65e5\u672c.mp3";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(kova::testing::WriteFile(song, "data"));
    RunningWindow w;
    ASSERT_TRUE(w.Created());
    SendMessageW(w.Handle(), WM_DROPFILES, WPARAM(kova::testing::DropFilesBlock(std::vector<std::wstring>{song, folder})),
                 0);
    ASSERT_EQ(1u, w.theme.drops.size());
    ASSERT_EQ(2u, w.theme.drops[0].size());
    const std::wstring expect[] = {song, folder};
    for (size_t i = 0; i < 2; ++i) {
        // The theme's path need not be spelled like the original, since a short name also reaches
        // the file. GetLongPathNameW expands it for the comparison, and it returns 0 if the path
        // leads nowhere.
        WCHAR reached[MAX_PATH] = L"";
        EXPECT_NE(0u, GetLongPathNameW(WideFromAnsi(w.theme.drops[0][i].c_str()).c_str(), reached, MAX_PATH))
            << w.theme.drops[0][i];
        EXPECT_EQ(expect[i], reached) << w.theme.drops[0][i];
    }
}

TEST(SkinWindow, TooltipTextsAreCutToTheBuffer)
{
    RunningWindow w;
    ASSERT_TRUE(w.Created());
    // The ids follow the order in which the controls were added. Tool 0 has the 79-character tip,
    // which arrives whole; tool 1 has 80 characters and is expected to come back as 78.
    struct {
        UINT_PTR id;
        size_t length;
    } cases[] = {{0, 79}, {1, 78}};
    for (const auto& c : cases) {
        NMTTDISPINFOA info{};
        info.hdr.hwndFrom = nullptr;
        info.hdr.idFrom = c.id;
        info.hdr.code = TTN_GETDISPINFOA;
        SendMessageA(w.Handle(), WM_NOTIFY, 0, LPARAM(&info));
        EXPECT_EQ(c.length, std::strlen(info.szText)) << c.id;
    }
    // The structure starts zeroed, so for an unknown tool the text must still be empty after the
    // call.
    NMTTDISPINFOA past{};
    past.hdr.idFrom = 9;  // no such tool
    past.hdr.code = TTN_GETDISPINFOA;
    SendMessageA(w.Handle(), WM_NOTIFY, 0, LPARAM(&past));
    EXPECT_EQ(0u, std::strlen(past.szText));
}

// Makes a panel at the origin. The bitmap is only borrowed and must outlive the panel; the panel
// itself is passed on by the callers to a window through AddPanel.
Panel* PanelOf(Bitmap* bitmap, int width, int height)
{
    Panel* panel = new Panel("p");
    panel->SetBitmap(bitmap);
    panel->SetPos(SkinPoint{0, 0});
    panel->SetRect(SkinRect{0, 0, width, height});
    return panel;
}

DWORD WINAPI RunDisplay(void* window)
{
    SkinPoint at{20, 20};
    static_cast<Win32Window*>(window)->Run(at);
    return 0;
}

TEST(SkinWindow, CloseDuringASwitchRunsAfterIt)
{
    // As the theme loader does: a display window that borrows the panels of
    // the theme's windows, switched while its loop runs.
    auto bitmap = LoadPicture(Picture(100, 60, Rgb(0, 90, 0)));
    WindowTheme theme;
    // The display window is declared last and so destroyed first, while the panels it borrows from
    // the other two still exist.
    Win32Window first(&theme, "First"), second(&theme, "Second"), display(&theme, "KOVAWindow");
    first.AddPanel(PanelOf(bitmap.get(), 100, 60));
    second.AddPanel(PanelOf(bitmap.get(), 60, 40));
    display.SetBorrowed(true);
    // This switch comes before Run, when no system window exists yet, and must succeed all the
    // same: it gives the display the panels it opens with.
    EXPECT_EQ(0, display.ChangeWindow(first));
    HANDLE thread = CreateThread(nullptr, 0, RunDisplay, &display, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(theme.created, 10000));
    RECT r;
    GetWindowRect(display.GetHandle(), &r);
    EXPECT_EQ(100, r.right - r.left);

    // Set only now, so that the first switch did not close the window. The next one calls
    // InitControls, which calls Close on the display while ChangeWindow is still at work.
    theme.closeDuringSwitch = &display;  // the engine closes while the switch runs
    EXPECT_EQ(0, display.ChangeWindow(second));
    // Kept in a variable so that, if the deferred close was lost, the window can still be closed
    // before the assertion leaves the test.
    bool ended = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    if (!ended)
        display.Close();
    ASSERT_TRUE(ended);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    // The surface has the second window's 60 x 40 and not the first's 100 x 60, so the switch was
    // carried through before the close took effect.
    SkinRect size;
    display.GetSurface()->GetRect(size);
    EXPECT_EQ((SkinRect{0, 0, 60, 40}), size);
}

TEST(SkinWindow, PumpingLeavesAQuitForTheLoop)
{
    WindowTheme theme;
    Win32Window window(&theme, "W");
    // The quit is posted to the test's own thread, the one that pumps next; no loop thread runs
    // here.
    PostQuitMessage(5);
    window.ServeMessages();
    MSG msg;
    // The message must still be queued with its exit code of 5. Removing it also keeps it from
    // later tests that pump on this thread.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(5u, msg.wParam);
}

TEST(SkinWindow, PaletteOnlyOnAPaletteScreen)
{
    // The check is a replaceable static shared by all windows, so the original is put back at the
    // end for the tests that follow.
    auto saved = Win32Window::IsPaletteScreen;
    auto bitmap = LoadPicture(Picture(4, 4, Rgb(8, 16, 24)));
    WindowTheme theme;
    Win32Window window(&theme, "W");
    Win32Window::IsPaletteScreen = [] { return false; };
    window.Quantise({bitmap.get()});
    EXPECT_EQ(nullptr, window.GetPalette());
    EXPECT_EQ(nullptr, bitmap->GetPalette());
    Win32Window::IsPaletteScreen = [] { return true; };
    window.Quantise({bitmap.get()});
    EXPECT_NE(nullptr, window.GetPalette());
    // Window and bitmap must share one palette, not hold two equal ones.
    EXPECT_EQ(window.GetPalette(), bitmap->GetPalette());
    SkinColor c;
    // With a single colour in the picture, reducing it to a palette must give back exactly that
    // colour.
    bitmap->GetPixel(SkinPoint{1, 1}, c);
    EXPECT_EQ(Rgb(8, 16, 24), c);
    Win32Window::IsPaletteScreen = saved;
}

TEST(SkinWindowInput, ClickReachesTheControlUnderThePointer)
{
    RunningWindow w(SkinPoint{60, 70});
    ASSERT_TRUE(w.Created());
    // Created only tells that the window exists; a real click needs it visible on the screen.
    w.window.Show();
    RECT r;
    GetWindowRect(w.Handle(), &r);
    // An offset of 15 from the window's corner lies inside the button's 10 to 29 on both axes. The
    // corner is read from the system, not assumed from the start position.
    const POINT at{r.left + 15, r.top + 15};
    pointer::LeftClick(at);
    // Real input is queued and handled later on the window's thread, so the test waits for the
    // button's release before it looks at the events.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(w.button->released, 10000))
        << pointer::WhatTheClickMet(w.Handle(), at);
    std::vector<ControlEvent> seen = w.button->events;
    // Checks presence only, as a real pointer may add further moves between the expected events.
    auto has = [&seen](ControlEvent e) { return std::find(seen.begin(), seen.end(), e) != seen.end(); };
    EXPECT_TRUE(has(ControlEvent::MouseEnter));
    EXPECT_TRUE(has(ControlEvent::ButtonDown));
    EXPECT_TRUE(has(ControlEvent::ButtonUp));
}

// Handles what is queued for the calling thread and returns once the queue is empty, without
// waiting for more.
void PumpPending()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

DWORD WINAPI ShowFromAnotherThread(void* window)
{
    static_cast<Win32Window*>(window)->Show();
    return 0;
}

// The player shown while the user double-clicks a song in the maximized
// explorer: it comes over the explorer and stays there when the list takes
// the focus back as the button is released (the player took the activation,
// the release gave it back to the explorer, which came over the player: the
// user saw nothing). It is not kept on top: the explorer clicked comes over it.
TEST(SkinWindowInput, AShownWindowComesToTheFrontOnce)
{
    RunningWindow w(SkinPoint{60, 70});
    ASSERT_TRUE(w.Created());
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KovaExplorerStandIn";
    RegisterClassA(&wc);
    HWND explorer = CreateWindowExA(0, wc.lpszClassName, "explorer", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                    nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, explorer);
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, explorer,
                                nullptr, wc.hInstance, nullptr);
    // Maximized, the explorer covers the player, so the player can only be found at the probed
    // point if showing it brings it forward.
    ShowWindow(explorer, SW_SHOWMAXIMIZED);
    SetForegroundWindow(explorer);
    SetFocus(list);
    PumpPending();
    RECT r;
    GetWindowRect(w.Handle(), &r);
    const POINT inside{r.left + 15, r.top + 15};
    // WindowFromPoint may return a child such as the list, so the lookup climbs to the top-level
    // window before comparing.
    auto topmostAt = [&] { return GetAncestor(WindowFromPoint(inside), GA_ROOT); };

    // The player's own thread shows it, not the explorer's.
    HANDLE thread = CreateThread(nullptr, 0, ShowFromAnotherThread, &w.window, 0, nullptr);
    // The explorer belongs to this thread, and showing another window over it can send it
    // activation messages. Waiting without pumping could leave both threads stuck.
    ASSERT_TRUE(PumpUntilSignalled(thread, 10000));
    CloseHandle(thread);
    PumpPending();
    // As the list view does at the button's release.
    if (GetFocus() != list)
        SetFocus(list);
    PumpPending();
    EXPECT_EQ(w.Handle(), topmostAt());
    // Being in front must not come from the topmost style, or the explorer could not come over the
    // player afterwards.
    EXPECT_EQ(0, GetWindowLongA(w.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Once: the explorer chosen again comes over it (the player's thread may
    // still be taking its own messages of the show).
    SetWindowPos(explorer, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(explorer);
    // Each failed look raises the explorer again, for up to five seconds, because a late message
    // of the show may put the player back in front after the first try.
    bool over = PumpUntil(
        [&] {
            if (topmostAt() == explorer)
                return true;
            SetWindowPos(explorer, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            return false;
        },
        5000);
    EXPECT_TRUE(over) << topmostAt() << " over the explorer; the player is " << w.Handle();
    // Destroying the explorer takes its list along, and it must come first: a class cannot be
    // unregistered while a window of it exists.
    DestroyWindow(explorer);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

}  // namespace
