// The skin window model on a window of memory: pointer and button scripts,
// drags with edge snapping, by-name operations, panel toggles, the window
// switch and the shared/exclusive lock.
#include "SkinFixtures.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

namespace {

using E = ControlEvent;

// One panel 200 x 100 at (0, 0); the window stands at (100, 100) on the screen.
struct Skin {
    RecordingTheme theme;
    MemoryWindow window{&theme, "Main"};
    Panel* panel = new Panel("Main");
    RecordingControl* a = new RecordingControl(&window, "A", SkinRect{10, 10, 29, 29});
    RecordingControl* b = new RecordingControl(&window, "B", SkinRect{50, 10, 69, 29});
    RecordingControl* drag = new RecordingControl(&window, "WindowStatus", SkinRect{100, 10, 119, 29});

    Skin()
    {
        panel->SetPos(SkinPoint{0, 0});
        panel->SetRect(SkinRect{0, 0, 200, 100});
        drag->dragArea = true;
        for (Control* c : {static_cast<Control*>(a), static_cast<Control*>(b), static_cast<Control*>(drag)})
            panel->AddControl(c);
        window.AddPanel(panel);
        window.Init();
        for (RecordingControl* c : {a, b, drag})
            c->events.clear();
    }
    static SkinPoint Screen(int x, int y) { return SkinPoint{x + 100, y + 100}; }
};

TEST(WindowPointer, PressLeaveAndReenterResumesThePress)
{
    Skin s;
    s.window.MouseMove(Skin::Screen(15, 15));
    EXPECT_EQ((std::vector<E>{E::MouseEnter, E::MouseMove}), s.a->events);
    s.window.ButtonDown(Skin::Screen(15, 15));
    EXPECT_EQ(ControlState::Pressed, s.a->GetState());
    s.a->events.clear();
    s.window.MouseMove(Skin::Screen(55, 15));  // onto B with the button held
    EXPECT_EQ((std::vector<E>{E::MouseLeave}), s.a->events);
    EXPECT_EQ((std::vector<E>{E::MouseMove}), s.b->events);  // B is not entered
    EXPECT_EQ(nullptr, s.window.Hovered());
    s.a->events.clear();
    s.window.MouseMove(Skin::Screen(16, 16));
    EXPECT_EQ((std::vector<E>{E::MouseEnter, E::ButtonDown, E::MouseMove}), s.a->events);
    EXPECT_EQ(ControlState::Pressed, s.a->GetState());
    s.a->events.clear();
    s.window.ButtonUp(Skin::Screen(16, 16));
    EXPECT_EQ((std::vector<E>{E::ButtonUp}), s.a->events);
    EXPECT_EQ(ControlState::MouseOver, s.a->GetState());
    // Off every control: the hovered one is left.
    s.a->events.clear();
    s.window.MouseMove(Skin::Screen(150, 80));
    EXPECT_EQ((std::vector<E>{E::MouseLeave}), s.a->events);
}

TEST(WindowPointer, ReleaseOutsideTheWindowClearsThePressOnTheNextMove)
{
    Skin s;
    s.window.ButtonDown(Skin::Screen(15, 15));
    EXPECT_EQ(s.a, s.window.PressedControl());
    s.window.leftDown = false;  // released somewhere else
    s.window.MouseMove(Skin::Screen(55, 15));
    EXPECT_EQ(nullptr, s.window.PressedControl());
    EXPECT_EQ(s.b, s.window.Hovered());
}

TEST(WindowPointer, PointerEnterLeaveWheelAndMiddleButtonReachTheTheme)
{
    Skin s;
    s.window.MouseMove(Skin::Screen(15, 15));
    s.window.PointerEntered();
    s.window.PointerLeft();
    auto messages = s.theme.Messages();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(std::make_pair(std::string("WindowStatus"), 7), messages[0]);
    EXPECT_EQ(std::make_pair(std::string("WindowStatus"), 8), messages[1]);
    EXPECT_EQ(E::MouseLeave, s.a->events.back());
    EXPECT_EQ(nullptr, s.window.Hovered());
    s.window.MouseWheel(-2);
    s.window.MiddleButtonUp(SkinPoint{});
    s.window.KeyChar('h');
    EXPECT_TRUE(s.window.SystemCommand(6900));
    EXPECT_FALSE(s.window.SystemCommand(6901));
    s.window.QueryVolume();
    EXPECT_EQ(std::vector<int>{-2}, s.theme.wheel);
    EXPECT_EQ(1, s.theme.mutes);
    EXPECT_EQ(std::vector<int>{'h'}, s.theme.keys);
    EXPECT_EQ(1, s.theme.volumeQueries);
    EXPECT_EQ(1, s.theme.initControls);
}

TEST(WindowDrag, EdgesSnapWithinTenPixels)
{
    struct {
        int dx, dy;
        bool workArea;
        int left, top;
    } cases[] = {
        {-91, 0, true, 0, 100},    // left edge at 9 lands at 0
        {-90, 0, true, 10, 100},   // at 10 it stays
        {-109, 0, true, 0, 100},   // -9 as well
        {-110, 0, true, -10, 100}, // -10 stays
        {713, 0, true, 813, 100},  // right edge 11 inside the work area stays
        {714, 0, true, 824, 100},  // 10 inside snaps onto 1024
        {734, 0, true, 824, 100},  // 10 outside too
        {0, -95, true, 100, 0},    // top
        {0, 535, true, 100, 640},  // bottom 5 inside 740
        {-91, 0, false, 9, 100},   // no work area: no snapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        Skin s;
        s.window.workAreaKnown = c.workArea;
        SkinPoint start = Skin::Screen(105, 15);  // the drag area
        s.window.ButtonDown(start);
        EXPECT_TRUE(s.window.IsDragging());
        EXPECT_TRUE(s.window.captured);
        s.window.MouseMove(SkinPoint{start.x + c.dx, start.y + c.dy});
        EXPECT_EQ(c.left, s.window.rect.left);
        EXPECT_EQ(c.top, s.window.rect.top);
        EXPECT_EQ(200, s.window.rect.right - s.window.rect.left);
        EXPECT_EQ(100, s.window.rect.bottom - s.window.rect.top);
        s.window.ButtonUp(start);
        EXPECT_FALSE(s.window.IsDragging());
        EXPECT_FALSE(s.window.captured);
        EXPECT_TRUE(s.drag->events.empty());  // a drag area only starts the drag
    }
}

TEST(WindowDrag, SnappedWindowSticksUntilThePointerMovesTenPixelsAway)
{
    Skin s;
    SkinPoint p = Skin::Screen(105, 15);
    s.window.ButtonDown(p);
    p.x -= 95;  // left edge 5: snapped to 0
    s.window.MouseMove(p);
    EXPECT_EQ(0, s.window.rect.left);
    p.x += 4;  // 9: still snapped
    s.window.MouseMove(p);
    EXPECT_EQ(0, s.window.rect.left);
    p.x += 1;  // 10: free
    s.window.MouseMove(p);
    EXPECT_EQ(10, s.window.rect.left);
}

TEST(WindowPlacement, FitRectKeepsTheWindowInsideAndOnItsEdges)
{
    struct {
        SkinRect old;
        int width, height;
        SkinRect expect;
    } cases[] = {
        {{100, 100, 300, 200}, 400, 300, {100, 100, 500, 400}},
        {{900, 100, 1000, 200}, 300, 100, {724, 100, 1024, 200}},   // shifted back inside
        {{824, 640, 1024, 740}, 100, 50, {924, 690, 1024, 740}},    // docked right and bottom
        {{0, 0, 200, 100}, 50, 50, {0, 0, 50, 50}},
        {{-50, -20, 150, 80}, 100, 100, {0, 0, 100, 100}},
        {{0, 300, 100, 400}, 1100, 50, {0, 300, 1100, 350}},       // wider than the screen: left edge wins
    };
    Skin s;
    for (const auto& c : cases) {
        SkinRect out;
        s.window.FitRect(c.old, c.width, c.height, out);
        EXPECT_EQ(c.expect, out) << c.old.left << "," << c.old.top << " -> " << out.left << "," << out.top << ","
                                 << out.right << "," << out.bottom;
    }
}

TEST(WindowByName, ValuesReachEveryControlOfTheName)
{
    RecordingTheme theme;
    MemoryWindow window(&theme, "W");
    Panel* first = new Panel("one");
    Panel* second = new Panel("two");
    RecordingControl* x1 = new RecordingControl(&window, "X", SkinRect{0, 0, 5, 5});
    RecordingControl* x2 = new RecordingControl(&window, "X", SkinRect{0, 0, 5, 5});
    RecordingControl* text = new RecordingControl(&window, "T", SkinRect{0, 0, 5, 5});
    RecordingControl* notText = new RecordingControl(&window, "T", SkinRect{0, 0, 5, 5});
    first->AddControl(x1);
    first->AddControl(notText);
    second->AddControl(x2);
    second->AddControl(text);
    text->textControl = true;
    window.AddPanel(first);
    window.AddPanel(second);

    int32_t value = 42;
    EXPECT_EQ(0, window.ControlIntValue("X", true, value));
    int32_t got = 0;
    x1->IntValue(false, got);
    EXPECT_EQ(42, got);
    value = 7;
    x2->IntValue(true, value);
    got = 0;
    window.ControlIntValue("X", false, got);
    EXPECT_EQ(7, got);  // the last one wins

    // A name no control has changes nothing.
    value = 99;
    EXPECT_EQ(0, window.ControlIntValue("Nobody", true, value));
    EXPECT_FALSE(window.HasControl("Nobody"));
    EXPECT_TRUE(window.HasControl("T"));
    SkinRect r{1, 2, 3, 4};
    EXPECT_EQ(2, window.ControlRect("Nobody", r));
    EXPECT_EQ((SkinRect{1, 2, 3, 4}), r);

    // Only a text control answers for its text colour, whichever comes first.
    text->SetColor(SkinColor{10, 20, 30});
    notText->SetColor(SkinColor{99, 99, 99});
    SkinColor colour;
    EXPECT_EQ(2, window.ControlTextColor("T", colour));
    EXPECT_EQ((SkinColor{10, 20, 30}), colour);
    SkinColor untouched{1, 1, 1};
    window.ControlTextColor("X", untouched);
    EXPECT_EQ((SkinColor{1, 1, 1}), untouched);

    std::string s = "hello";
    window.ControlStringValue("X", true, s);
    bool enabled = false;
    window.ControlEnable("X", true, enabled);
    EXPECT_EQ(ControlState::Disabled, x2->GetState());
}

TEST(WindowPanels, ToggleSwapsOnlyAGivenPositionAndFollowsItsLinks)
{
    Panel main("main"), extra("extra"), other("other"), plain("plain");
    main.SetPos(SkinPoint{5, 6});
    main.SetTogglePos(SkinPoint{50, 60});
    main.SetOnOpenShow(&extra);
    main.SetOnCloseHide(&extra);  // marks it hidden
    main.SetOnOpenHide(&other);
    EXPECT_TRUE(extra.IsHidden());
    main.Toggle();
    EXPECT_TRUE(main.IsOpen());
    EXPECT_FALSE(extra.IsHidden());
    EXPECT_TRUE(other.IsHidden());
    EXPECT_EQ((SkinPoint{50, 60}), main.GetPos());
    main.Toggle();
    EXPECT_TRUE(extra.IsHidden());
    EXPECT_EQ((SkinPoint{5, 6}), main.GetPos());

    // Without a toggle position the panel stays where it is.
    plain.SetPos(SkinPoint{7, 8});
    plain.Toggle();
    EXPECT_EQ((SkinPoint{7, 8}), plain.GetPos());
    EXPECT_TRUE(plain.IsOpen());
}

TEST(WindowSwitch, DisplayWindowTakesOverPanelsAndDeletesNone)
{
    RecordingTheme theme;
    auto* source = new MemoryWindow(&theme, "Source");
    Panel* panel = new Panel("p");
    panel->SetPos(SkinPoint{0, 0});
    panel->SetRect(SkinRect{0, 0, 40, 30});
    RecordingControl* c = new RecordingControl(source, "C", SkinRect{1, 1, 5, 5});
    panel->AddControl(c);
    source->AddPanel(panel);
    source->SetOnTop(true);
    source->SetPosition(SkinPoint{3, 4});
    {
        MemoryWindow display(&theme, "KOVAWindow");
        display.SetBorrowed(true);
        EXPECT_EQ(nullptr, display.GetSurface());
        display.CopyFrom(*source);
        std::string name;
        display.GetName(name);
        EXPECT_EQ("Source", name);
        EXPECT_EQ(source->GetSurface(), display.GetSurface());
        EXPECT_TRUE(display.IsOnTop());
        EXPECT_FALSE(display.IsChanging());
        ASSERT_EQ(1u, display.Panels().size());
        EXPECT_EQ(1, theme.initControls);
        EXPECT_EQ(E::Initialised, c->events.at(0));
        EXPECT_EQ(E::Show, c->events.at(1));
        // The controls now report to the display window.
        display.ControlMessage(c, 0);
        EXPECT_EQ(std::make_pair(std::string("C"), 0), theme.Messages().back());
    }
    // The display window deleted nothing it took over.
    EXPECT_TRUE(source->HasControl("C"));
    delete source;
}

// Shared holders run together; the exclusive lock waits for them (pumping
// the window's messages) and holds every shared locker off while it runs.
class PumpCountingWindow : public MemoryWindow {
public:
    using MemoryWindow::MemoryWindow;
    void ServeMessages() override
    {
        if (waiting)
            SetEvent(waiting);
    }
    HANDLE waiting = nullptr;
};

TEST(WindowLock, SharedAndExclusiveUnderTwoThreads)
{
    RecordingTheme theme;
    PumpCountingWindow window(&theme, "W");
    window.waiting = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    window.Lock();
    window.Lock();  // re-entrant by counting
    std::atomic<bool> exclusive{false};
    std::thread switcher([&] {
        window.LockExclusive();
        exclusive = true;
        window.UnlockExclusive();
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(window.waiting, 10000));
    EXPECT_FALSE(exclusive);  // it is waiting, pumping messages
    // Another shared holder gets in beside us.
    std::thread reader([&] {
        window.Lock();
        window.Unlock();
    });
    reader.join();
    window.Unlock();
    window.Unlock();
    switcher.join();
    EXPECT_TRUE(exclusive);
    EXPECT_EQ(0, window.LockCount());
    CloseHandle(window.waiting);
}

TEST(WindowLock, AllSharedWaitersWakeWhenTheExclusiveHoldEnds)
{
    RecordingTheme theme;
    MemoryWindow window(&theme, "W");
    window.LockExclusive();
    HANDLE inside[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> together{0};
    auto reader = [&](int i) {
        window.Lock();
        SetEvent(inside[i]);
        // Both must hold the shared lock at once.
        if (WaitForMultipleObjects(2, inside, TRUE, 10000) == WAIT_OBJECT_0)
            ++together;
        window.Unlock();
    };
    std::thread r0(reader, 0), r1(reader, 1);
    window.UnlockExclusive();
    r0.join();
    r1.join();
    EXPECT_EQ(2, together.load());
    EXPECT_EQ(0, window.LockCount());
    CloseHandle(inside[0]);
    CloseHandle(inside[1]);
}

// A control's message reaches the theme with as many holds of the lock on
// its thread as the calls it came through took (a click's press and message
// one each, a menu command none): a switch in its handler gives up exactly
// those, and never another thread's.
TEST(WindowLock, ReleasedGivesUpTheHoldsOfItsThreadAndTakesThemBack)
{
    for (int holds : {0, 1, 2, 3}) {
        SCOPED_TRACE(holds);
        RecordingTheme theme;
        MemoryWindow window(&theme, "W");
        HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE leave = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread other([&] {
            window.Lock();
            SetEvent(held);
            WaitForSingleObject(leave, 10000);
            window.Unlock();
        });
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held, 10000));
        for (int i = 0; i < holds; ++i)
            window.Lock();
        {
            Window::Released released(window);
            EXPECT_EQ(1, window.LockCount());  // the other thread's hold
            SetEvent(leave);
            other.join();
            // The switch the scope is for gets in at once.
            ASSERT_EQ(0, window.LockCount());
            window.LockExclusive();
            window.UnlockExclusive();
            // What it does meanwhile under the shared lock is its own.
            window.Lock();
            window.Unlock();
        }
        EXPECT_EQ(holds, window.LockCount());
        for (int i = 0; i < holds; ++i)
            window.Unlock();
        EXPECT_EQ(0, window.LockCount());
        CloseHandle(held);
        CloseHandle(leave);
    }
}

}  // namespace
