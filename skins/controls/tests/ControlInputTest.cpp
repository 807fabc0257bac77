// Every control kind on a real skin window, driven by the system's input: a
// table of pointer scripts (SendInput moves and clicks) against the messages
// the theme receives, the state, the value and the back buffer's pixels. Also
// the window's icon and its two menus, one of them opened by a right click.
#include "controls/ButtonControl.h"
#include "controls/DialControl.h"
#include "controls/MultiStateControl.h"
#include "controls/PixSliderControl.h"
#include "controls/PixmapFontControl.h"
#include "controls/PixmapTimeControl.h"
#include "controls/SliderControl.h"
#include "controls/TextControl.h"
#include "gfx/Win32Font.h"
#include "gfx/tests/BmpFile.h"
#include "res/SkinResource.h"
#include "window/Win32Window.h"
#include "window/tests/SkinFixtures.h"

#include "PointerInput.h"
#include "TestEnv.h"
#include "audrel.h"

#include <gtest/gtest.h>

#include <direct.h>

#include <memory>

namespace {

const SkinColor kInputGround = Rgb(0, 90, 60);
const DWORD kBound = 5000;  // ms for any one step to show

SkinColor RowColor(int row, int col) { return Rgb(40 + 50 * row, 30 + 60 * col, 120); }

// Pointer input is given on the window's own thread. Given on another thread,
// Wine moves the display's pointer from that thread's connection, and the
// window's thread may read the display's report of the move after the next
// move was given: the pointer then seemed to go back, and a slider or dial
// took a step the script never made (seen under load).
const UINT kInjectMessage = WM_APP + 0x2A1;
WNDPROC g_skinProc = nullptr;

LRESULT CALLBACK InjectingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kInjectMessage)
        return SendInput(UINT(wParam), reinterpret_cast<INPUT*>(lParam), sizeof(INPUT));
    return CallWindowProcA(g_skinProc, hwnd, message, wParam, lParam);
}

class InputTheme : public RecordingTheme {
public:
    InputTheme()
        : created(CreateEventA(nullptr, TRUE, FALSE, nullptr)), messaged(CreateEventA(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~InputTheme() override
    {
        CloseHandle(created);
        CloseHandle(messaged);
    }
    void OnWindowCreated() override { SetEvent(created); }
    int HandleControlMessage(const std::string& name, int code) override
    {
        RecordingTheme::HandleControlMessage(name, code);
        SetEvent(messaged);
        return 0;
    }
    HANDLE created;
    HANDLE messaged;
};

// Counts the pointer input the window has handled, so that a test waits for
// its own input to arrive instead of for a time.
class ProbeWindow : public Win32Window {
public:
    ProbeWindow(ThemeOps* theme) : Win32Window(theme, "Main"), seen(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~ProbeWindow() override { CloseHandle(seen); }
    void MouseMove(const SkinPoint& p) override
    {
        Win32Window::MouseMove(p);
        Note(&last, p);
    }
    void ButtonDown(const SkinPoint& p) override
    {
        Win32Window::ButtonDown(p);
        Note(&downs, p);
    }
    void DoubleClick(const SkinPoint& p) override
    {
        Win32Window::DoubleClick(p);
        Note(&downs, p);
    }
    void ButtonUp(const SkinPoint& p) override
    {
        Win32Window::ButtonUp(p);
        Note(&ups, p);
    }
    // Waits until the condition holds, each input handled waking it; false
    // when the bound passes first.
    template <typename Done>
    bool WaitFor(Done done, DWORD bound = kBound)
    {
        DWORD start = GetTickCount();
        for (;;) {
            {
                CriticalSectionLock hold(mutex);
                if (done())
                    return true;
            }
            DWORD spent = GetTickCount() - start;
            if (spent >= bound || WaitForSingleObject(seen, bound - spent) != WAIT_OBJECT_0) {
                CriticalSectionLock hold(mutex);
                return done();
            }
        }
    }

    CriticalSection mutex;
    SkinPoint last{-1, -1};
    int downs = 0, ups = 0;

private:
    void Note(void* field, const SkinPoint& p)
    {
        {
            CriticalSectionLock hold(mutex);
            if (field == &last)
                last = p;
            else
                ++*static_cast<int*>(field);
        }
        SetEvent(seen);
    }
    HANDLE seen;
};

// The skin: a 240 x 140 panel with one control of each kind.
struct InputSkin {
    InputTheme theme;
    ProbeWindow window{&theme};
    std::vector<std::unique_ptr<Win32Bitmap>> bitmaps;
    Win32Font font{"f", "DejaVu Sans", "", "Tahoma"};
    HANDLE thread = nullptr;
    SkinPoint origin;
    POINT at{};  // where the last move took the pointer, on the screen

    Win32Bitmap* Keep(std::unique_ptr<Win32Bitmap> b)
    {
        bitmaps.push_back(std::move(b));
        return bitmaps.back().get();
    }
    // Strips of cells: `cols` states across, `rows` state sets down.
    Win32Bitmap* Grid(int w, int h, int cols, int rows)
    {
        Picture p(w * cols, h * rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                p.Fill(c * w, r * h, c * w + w, r * h + h, rows == 1 && cols == 4 ? kFrames[c] : RowColor(r, c));
        return Keep(LoadPicture(p));
    }

    InputSkin()
    {
        Panel* panel = new Panel("main");
        panel->SetBitmap(Keep(LoadPicture(Picture(240, 140, kInputGround))));
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, 240, 140});

        auto* button = new ButtonControl(&window, "Play");
        button->SetRect(SkinRect{10, 10, 29, 29});
        button->SetBitmap(Grid(20, 20, 4, 1), SkinRect{0, 0, 79, 19}, true);
        panel->AddControl(button);

        auto* dial = new DialControl(&window, "Dial", 4, 4);
        dial->SetRect(SkinRect{50, 10, 69, 29});
        dial->SetBitmap(Grid(20, 20, 4, 1), SkinRect{0, 0, 79, 19}, true);
        panel->AddControl(dial);

        auto* repeat = new MultiStateControl(&window, "Repeat", 3);
        repeat->SetRect(SkinRect{80, 10, 99, 29});
        repeat->SetBitmap(Grid(20, 20, 4, 3), SkinRect{0, 0, 79, 59}, true);
        panel->AddControl(repeat);

        auto* seek = new SliderControl(&window, "Seek", 1, 3, -1, -1);
        seek->SetRect(SkinRect{10, 40, 119, 49});
        seek->SetBitmap(Grid(10, 10, 3, 1), SkinRect{0, 0, 29, 9}, true);
        panel->AddControl(seek);

        auto* volume = new VSliderControl(&window, "Volume", 1, 3, -1, -1);
        volume->SetRect(SkinRect{130, 10, 139, 119});
        volume->SetBitmap(Grid(10, 10, 3, 1), SkinRect{0, 0, 29, 9}, true);
        panel->AddControl(volume);

        // Activation greys rise from 0 to 255 across the pixel slider.
        Picture map(240, 140);
        for (int y = 10; y < 30; ++y)
            for (int x = 150; x < 190; ++x) {
                int g = (x - 150) * 255 / 39;
                map.At(x, y) = Rgb(g, g, g);
            }
        auto* balance = new PixSliderControl(&window, "Balance", 4, false);
        balance->SetRect(SkinRect{150, 10, 189, 29});
        balance->SetBitmap(Grid(40, 20, 4, 4), SkinRect{0, 0, 159, 79}, true);
        balance->SetActivationBitmap(Keep(LoadPicture(map)), SkinRect{0, 0, 239, 139});
        panel->AddControl(balance);

        auto* info = new TextControl(&window, "HeadlineStreamInfo");
        info->SetRect(SkinRect{10, 60, 90, 74});
        info->SetStyle(&font, "left", Rgb(255, 255, 0), false, false, false);
        panel->AddControl(info);

        auto* remaining = new PixmapFontControl(&window, "TimeRemaining");
        remaining->SetRect(SkinRect{10, 90, 49, 95});
        remaining->SetBitmap(Grid(4, 6, 4, 1), SkinRect{0, 0, 15, 5}, true);
        remaining->AddMapLine("01: ");
        panel->AddControl(remaining);

        auto* time = new PixmapTimeControl(&window, "Time");
        time->SetRect(SkinRect{60, 90, 89, 99});
        time->SetPart("MinuteOne", "TimeRemaining");
        panel->AddControl(time);

        window.AddPanel(panel);
        window.Init();
        int32_t v = 50;
        window.ControlIntValue("Dial", true, v);
        v = 7;
        window.ControlIntValue("Repeat", true, v);
        v = 20;
        window.ControlIntValue("Seek", true, v);
        v = 50;
        window.ControlIntValue("Volume", true, v);
        std::string text = "News of the day";
        window.ControlStringValue("HeadlineStreamInfo", true, text);
        thread = CreateThread(nullptr, 0, Loop, this, 0, nullptr);
    }
    ~InputSkin()
    {
        window.Close();
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
    }
    static DWORD WINAPI Loop(void* self)
    {
        SkinPoint at{60, 60};
        static_cast<InputSkin*>(self)->window.Run(at);
        return 0;
    }
    bool Start()
    {
        if (WaitForSingleObject(theme.created, 10000) != WAIT_OBJECT_0)
            return false;
        window.Show();
        SkinRect r;
        window.GetRect(r);
        origin = SkinPoint{r.left, r.top};
        g_skinProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window.GetHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InjectingProc)));
        return g_skinProc != nullptr;
    }
    void Give(INPUT* inputs, UINT count)
    {
        SendMessageA(window.GetHandle(), kInjectMessage, count, reinterpret_cast<LPARAM>(inputs));
    }

    // Pointer steps in window coordinates; each waits until the window handled it.
    bool MoveTo(int x, int y)
    {
        SkinPoint screen{origin.x + x, origin.y + y};
        // A move onto the point where the pointer already is makes no message
        // (an earlier test may have left it there): come from beside it.
        POINT now;
        if (GetCursorPos(&now) && now.x == screen.x && now.y == screen.y && !MoveTo(x + 1, y))
            return false;
        at = POINT{screen.x, screen.y};
        INPUT in = pointer::MoveTo(at);
        // The display may drop a move that comes while the window is still
        // being mapped: the move is given again, within the same bound. The
        // pointer itself may have got there all the same, and a move to where
        // it is makes no message: it steps aside first.
        INPUT aside = pointer::MoveTo(POINT{screen.x + 1, screen.y});
        for (DWORD start = GetTickCount(); GetTickCount() - start < kBound;) {
            if (GetCursorPos(&now) && now.x == screen.x && now.y == screen.y)
                Give(&aside, 1);
            Give(&in, 1);
            if (window.WaitFor([&] { return window.last == screen; }, 1000))
                return true;
        }
        return false;
    }
    bool Button(bool down)
    {
        int before;
        {
            CriticalSectionLock hold(window.mutex);
            before = down ? window.downs : window.ups;
        }
        INPUT in = pointer::MoveTo(at, down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
        Give(&in, 1);
        return window.WaitFor([&] { return (down ? window.downs : window.ups) > before; });
    }
    SkinColor Pixel(int x, int y)
    {
        SkinColor c;
        static_cast<Win32WindowSurface*>(window.GetSurface())->GetBackBuffer()->GetPixel(SkinPoint{x, y}, c);
        return c;
    }
};

struct Step {
    char what;  // 'm' move to (x, y), 'd' press, 'u' release
    int x = 0, y = 0;
};

TEST(SkinControlInput, PointerScriptsPerKind)
{
    InputSkin s;
    ASSERT_TRUE(s.Start());
    struct {
        const char* kind;
        const char* name;
        std::vector<Step> script;
        std::vector<int> codes;  // messages of the control, in order
        ControlState state;
        int value;  // -2: not checked
        SkinPoint pixel;
        SkinColor color;
    } cases[] = {
        {"button", "Play", {{'m', 20, 20}, {'d'}, {'u'}}, {1, 0}, ControlState::MouseOver, -2, {20, 20}, kFrames[1]},
        // 6 pixels up at 4 per frame: one step, the rest not carried.
        {"dial", "Dial", {{'m', 60, 20}, {'d'}, {'m', 60, 14}, {'u'}}, {1, 4, 5}, ControlState::MouseOver, 51,
         {60, 20}, kFrames[1]},
        // Value 7 shows set 2; a click does not change the value.
        {"multi-state", "Repeat", {{'m', 90, 20}, {'d'}, {'u'}}, {1, 0}, ControlState::MouseOver, 7, {90, 20},
         RowColor(2, 1)},
        // Grabbed at 35 on position 20, moved 44 pixels.
        {"slider", "Seek", {{'m', 35, 45}, {'d'}, {'m', 69, 45}, {'m', 79, 45}, {'u'}}, {1, 4, 4, 5},
         ControlState::MouseOver, 64, {78, 45}, RowColor(0, 1)},
        {"vertical slider", "Volume", {{'m', 135, 65}, {'d'}, {'m', 135, 39}, {'u'}}, {1, 4, 5},
         ControlState::MouseOver, 76, {135, 38}, RowColor(0, 1)},
        // Released over grey 228: row 3 of 4.
        {"pixel slider", "Balance", {{'m', 160, 20}, {'d'}, {'m', 185, 20}, {'u'}}, {1, 0, 5},
         ControlState::MouseOver, 75, {170, 20}, RowColor(3, 0)},
        {"text", "HeadlineStreamInfo", {{'m', 30, 67}, {'d'}, {'u'}, {'d'}, {'u'}}, {1, 0, 3}, ControlState::MouseOver,
         -2, {5, 67}, kInputGround},
        // Showing "0", written by the time control into its minute digit.
        {"pixmap font", "TimeRemaining", {{'m', 12, 92}, {'d'}, {'u'}}, {1, 0}, ControlState::MouseOver, -2, {12, 92},
         kFrames[0]},
        {"pixmap time", "Time", {{'m', 70, 95}, {'d'}, {'u'}}, {1, 0}, ControlState::MouseOver, -2, {70, 95},
         kInputGround},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(s.MoveTo(220, 130));  // on the panel, off every control
        s.theme.Clear();
        for (const Step& step : c.script) {
            bool done = step.what == 'm' ? s.MoveTo(step.x, step.y) : s.Button(step.what == 'd');
            ASSERT_TRUE(done) << step.what << " " << step.x << "," << step.y;
        }
        std::vector<int> codes;
        for (const auto& m : s.theme.Messages()) {
            if (m.first == "WindowStatus")
                continue;  // the window's own, when its timer sees the pointer come in
            EXPECT_EQ(c.name, m.first);
            codes.push_back(m.second);
        }
        EXPECT_EQ(c.codes, codes);
        Control* control = s.window.ControlAt(c.script[0].what == 'm' ? SkinPoint{c.script[0].x, c.script[0].y}
                                                                       : SkinPoint{});
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(c.state, control->GetState());
        if (c.value != -2) {
            int32_t v = -5;
            s.window.ControlIntValue(c.name, false, v);
            EXPECT_EQ(c.value, v);
        }
        EXPECT_EQ(c.color, s.Pixel(c.pixel.x, c.pixel.y));
    }
}

TEST(SkinControlInput, SliderPointerComesBackOnTheThumb)
{
    InputSkin s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.MoveTo(35, 45));
    ASSERT_TRUE(s.Button(true));
    ASSERT_TRUE(s.MoveTo(69, 130));  // off the slider: the capture keeps it
    ASSERT_TRUE(s.Button(false));
    POINT p;
    GetCursorPos(&p);
    // Window origin + control edge + position 54 + half the thumb; the row of the press.
    EXPECT_EQ(s.origin.x + 10 + 54 + 4, p.x);
    EXPECT_EQ(s.origin.y + 45, p.y);
    int32_t v = -1;
    s.window.ControlIntValue("Seek", false, v);
    EXPECT_EQ(54, v);
}

// --- resources -------------------------------------------------------------

struct MenuItem {
    UINT id;  // 0: a separator
    std::string text;
};

std::vector<MenuItem> ItemsOf(HMENU menu)
{
    std::vector<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        GetMenuStringA(menu, UINT(i), text, sizeof(text), MF_BYPOSITION);
        items.push_back(MenuItem{GetMenuItemID(menu, i) == UINT(-1) ? 0u : GetMenuItemID(menu, i), text});
    }
    return items;
}

TEST(SkinResources, MenusAndIcon)
{
    HINSTANCE self = GetModuleHandleA(nullptr);
    EXPECT_NE(nullptr, LoadIconA(self, MAKEINTRESOURCEA(IDI_SKIN_PLAYER)));
    struct {
        int menu;
        const char* popup;
        std::vector<MenuItem> items;
    } cases[] = {
        {IDR_SKIN_SYSTEM_MENU, "KOVA",
         {{6900, "Show &explorer"}, {0, ""}, {6901, "&Play"}, {6902, "&Stop"}, {6903, "P&ause"}, {6904, "&Next"},
          {6905, "Pre&vious"}, {0, ""}, {6906, "&Quit player"}}},
        {IDR_SKIN_CONTEXT_MENU, "Player",
         {{6900, "Show &explorer"}, {40013, "&Open files..."}, {0, ""}, {6906, "&Hide player"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        HMENU menu = LoadMenuA(self, MAKEINTRESOURCEA(c.menu));
        ASSERT_NE(nullptr, menu);
        ASSERT_EQ(1, GetMenuItemCount(menu));
        char popup[64] = {};
        GetMenuStringA(menu, 0, popup, sizeof(popup), MF_BYPOSITION);
        EXPECT_STREQ(c.popup, popup);
        std::vector<MenuItem> items = ItemsOf(GetSubMenu(menu, 0));
        ASSERT_EQ(c.items.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(c.items[i].id, items[i].id) << i;
            EXPECT_EQ(c.items[i].text, items[i].text) << i;
        }
        DestroyMenu(menu);
    }
}

TEST(SkinResources, SystemMenuEntryAndWindowIcon)
{
    // Menu texts are keys of the language table.
    std::string root = kova::testing::ScratchDir() + "lang";
    _mkdir(root.c_str());
    _mkdir((root + "\\nls").c_str());
    ASSERT_TRUE(kova::testing::WriteFile(root + "\\nls.ini", "en,English\r\nde,Deutsch\r\n"));
    ASSERT_TRUE(kova::testing::WriteFile(root + "\\nls\\de.txt", "&Play=&Abspielen\r\n"));
    CLang lang;
    ASSERT_EQ(0, lang.Init(root.c_str()));
    ASSERT_EQ(0, lang.SetLang("de"));
    InputSkin s;
    ASSERT_TRUE(s.Start());
    HWND hwnd = s.window.GetHandle();
    EXPECT_NE(0u, GetClassLongPtrA(hwnd, GCLP_HICON));
    HMENU system = GetSystemMenu(hwnd, FALSE);
    char entry[32] = {};
    GetMenuStringA(system, 0, entry, sizeof(entry), MF_BYPOSITION);
    EXPECT_STREQ("KOVA", entry);
    std::vector<MenuItem> items = ItemsOf(GetSubMenu(system, 0));
    ASSERT_EQ(9u, items.size());
    EXPECT_EQ(6900u, items.front().id);
    EXPECT_EQ(6906u, items.back().id);
    EXPECT_EQ("&Abspielen", items[2].text);
    EXPECT_EQ("&Stop", items[3].text);  // no translation: the key itself
    // A command of the submenu reaches the theme.
    SendMessageA(hwnd, WM_SYSCOMMAND, 6903, 0);
    EXPECT_EQ(std::vector<int>{6903}, s.theme.commands);
}

// Signals when a menu of the window's thread waits for the user.
HANDLE g_menuIdle = nullptr;
LRESULT CALLBACK WatchMenu(int code, WPARAM wParam, LPARAM lParam)
{
    auto* sent = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_ENTERIDLE && sent->wParam == MSGF_MENU)
        SetEvent(g_menuIdle);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(SkinControlInput, RightClickMenuChoiceReachesTheTheme)
{
    InputSkin s;
    ASSERT_TRUE(s.Start());
    g_menuIdle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchMenu, nullptr,
                                   GetWindowThreadProcessId(s.window.GetHandle(), nullptr));
    ASSERT_NE(nullptr, hook);
    ASSERT_TRUE(s.MoveTo(220, 130));
    s.theme.Clear();
    ResetEvent(s.theme.messaged);
    pointer::RightClick(s.at);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_menuIdle, kBound));
    HWND popup = FindWindowA("#32768", nullptr);
    ASSERT_NE(nullptr, popup);
    HMENU menu = HMENU(SendMessageA(popup, MN_GETHMENU, 0, 0));
    ASSERT_NE(nullptr, menu);
    RECT item;
    ASSERT_TRUE(GetMenuItemRect(nullptr, menu, 1, &item));  // "&Open files..."
    pointer::LeftClick(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s.theme.messaged, kBound));
    UnhookWindowsHookEx(hook);
    CloseHandle(g_menuIdle);
    auto messages = s.theme.Messages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(std::make_pair(std::string("Files"), 0), messages[0]);
}

}  // namespace
