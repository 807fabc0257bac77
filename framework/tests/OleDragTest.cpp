// A drag from one window of the test to another with real mouse input: the
// pointer presses on the source, leaves its start rectangle, crosses to the
// target and releases there (or Escape is pressed on the way). The target
// sees the formats the source cached and reads them; the source learns the
// effect the target really took; every reference the drag took is given back.
#include "OleTestSupport.h"
#include "PointerInput.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using oletest::MakeGlobal;
using oletest::RefCount;

namespace {

::testing::Environment* const g_oleForDragTests = ::testing::AddGlobalTestEnvironment(new oletest::OleEnvironment);

using oletest::kUrlFormat;

// Real input at screen coordinates, as a user's mouse gives it.
void MouseAt(int x, int y, DWORD buttons = 0)
{
    pointer::Send({pointer::MoveTo(POINT{x, y}, buttons)});
}

void Key(WORD vk, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

// A manual-reset event that one thread sets and another waits on, with a bound.
class Signal {
public:
    Signal() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Signal() { ::CloseHandle(event_); }
    void Set() { ::SetEvent(event_); }
    bool IsSet() const { return Wait(0); }
    bool Wait(DWORD ms = 2000) const { return ::WaitForSingleObject(event_, ms) == WAIT_OBJECT_0; }
    HANDLE Handle() const { return event_; }

private:
    HANDLE event_;
};

class CDragTarget : public COleDropTarget {
public:
    DROPEFFECT answer = DROPEFFECT_MOVE;
    BOOL take = TRUE;
    // What the target says it did at the drop; -1 leaves it to OnDrop.
    DROPEFFECT done = static_cast<DROPEFFECT>(-1);
    // The formats seen at each enter: Wine's drag loop may leave and enter
    // again over the same window while the pointer moves.
    std::vector<std::vector<CLIPFORMAT>> formatsAtEnter;
    CString text, url;
    CStringArray names;
    CPoint dropPoint;
    DROPEFFECT dropEffect = DROPEFFECT_NONE;
    Signal entered, over;
    int leaves = 0, drops = 0;
    ULONG dataRefsInDrop = 0;

    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override
    {
        formatsAtEnter.emplace_back();
        data->BeginEnumFormats();
        FORMATETC fe;
        while (data->GetNextFormat(&fe))
            formatsAtEnter.back().push_back(fe.cfFormat);
        entered.Set();
        return answer;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override
    {
        over.Set();
        return answer;
    }
    void OnDragLeave(CWnd*) override { ++leaves; }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        ++drops;
        dropEffect = effect;
        dropPoint = point;
        data->GetText(text);
        data->GetText(url, kUrlFormat);
        data->GetFileNames(names);
        return take;
    }
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, DROPEFFECT, CPoint point) override
    {
        if (done != static_cast<DROPEFFECT>(-1))
            OnDrop(wnd, data, effect, point);
        return done;
    }
};

// Starts a drag of its data when pressed.
class CDragSource : public CWnd {
public:
    COleDataSource source;
    COleDropSource dropSource;
    DROPEFFECT result = static_cast<DROPEFFECT>(-1);
    Signal done;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnLButtonDown(UINT, CPoint point) { Drag(point); }
    // A drag with the right button (as a tree's right-button drag) drops on its release.
    afx_msg void OnRButtonDown(UINT, CPoint point) { Drag(point); }

    void Drag(CPoint point)
    {
        std::string drop(20, '\0');
        drop[0] = 20;
        drop += std::string("C:\\music\\one.mp3\0\0", 18);
        source.CacheGlobalData(CF_TEXT, MakeGlobal(std::string("dragged text", 13)));
        source.CacheGlobalData(kUrlFormat, MakeGlobal(std::string("http://127.0.0.1/x", 19)));
        source.CacheGlobalData(CF_HDROP, MakeGlobal(drop));
        ClientToScreen(&point);
        CRect start(point.x - 4, point.y - 4, point.x + 4, point.y + 4);
        result = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, &start, &dropSource);
        source.Empty();
        done.Set();
    }
};
BEGIN_MESSAGE_MAP(CDragSource, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

enum class Ending { Release, Escape, OtherButton };

struct DragCase {
    const char* name;
    const char* what;
    DROPEFFECT answer;
    BOOL take;
    Ending ending;
    bool right;    // the drag is made with the right button
    bool dropped;  // the target's OnDrop runs (else its OnDragLeave)
    DROPEFFECT expected;
    DROPEFFECT done = static_cast<DROPEFFECT>(-1);  // what the target says it did
};

class OleDrag : public ::testing::TestWithParam<DragCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(from.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "source",
                                  WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 200, 150, nullptr, nullptr));
        ASSERT_TRUE(to.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "target", WS_POPUP | WS_VISIBLE | WS_BORDER, 420, 100, 200,
                                150, nullptr, nullptr));
        ASSERT_TRUE(target.Register(&to));
        from.SetForegroundWindow();
        Pump();
    }
    void TearDown() override
    {
        to.DestroyWindow();
        from.DestroyWindow();
    }
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
    }

    CDragSource from;
    CWnd to;
    CDragTarget target;
};

TEST_P(OleDrag, TheTargetGetsTheDataAndTheSourceTheRealEffect)
{
    const DragCase& c = GetParam();
    target.answer = c.answer;
    target.take = c.take;
    target.done = c.done;
    ULONG targetRefs = RefCount(target.GetIDropTarget(FALSE));

    // The hand on the mouse: press on the source, cross to the target, end.
    std::atomic<bool> crossed{false};
    std::thread hand([&] {
        MouseAt(150, 150);
        const DWORD down = c.right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
        const DWORD up = c.right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
        const DWORD otherDown = c.right ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
        const DWORD otherUp = c.right ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
        MouseAt(150, 150, down);
        for (int x = 160; x <= 520; x += 40)
            MouseAt(x, 160);
        crossed = target.entered.Wait();
        MouseAt(515, 170);
        target.over.Wait();
        switch (c.ending) {
        case Ending::Escape:
            Key(VK_ESCAPE, false);
            Key(VK_ESCAPE, true);
            from.done.Wait();
            break;
        case Ending::OtherButton:
            MouseAt(515, 170, otherDown);
            MouseAt(515, 170, otherUp);
            from.done.Wait();
            break;
        case Ending::Release:
            break;
        }
        MouseAt(520, 175, up);
    });
    // This thread runs the drag inside the source's button handler: pump
    // until it ends, at most ten seconds.
    const DWORD start = ::GetTickCount();
    HANDLE done = from.done.Handle();
    while (!from.done.IsSet() && ::GetTickCount() - start < 10000) {
        Pump();
        ::MsgWaitForMultipleObjects(1, &done, FALSE, 100, QS_ALLINPUT);
    }
    hand.join();
    Pump();

    ASSERT_TRUE(crossed) << c.what << ": the drag never reached the target";
    ASSERT_TRUE(from.done.IsSet()) << c.what;
    EXPECT_EQ(from.result, c.expected) << c.what;
    ASSERT_FALSE(target.formatsAtEnter.empty()) << c.what;
    for (const auto& formats : target.formatsAtEnter)
        EXPECT_EQ(formats, (std::vector<CLIPFORMAT>{CF_TEXT, kUrlFormat, CF_HDROP})) << c.what;
    // Every enter ends in a leave, but the one that ends in a drop.
    const int enters = static_cast<int>(target.formatsAtEnter.size());
    EXPECT_EQ(target.leaves, c.dropped ? enters - 1 : enters) << c.what;
    if (c.dropped) {
        ASSERT_EQ(target.drops, 1) << c.what;
        EXPECT_EQ(target.dropEffect, c.answer) << c.what;
        EXPECT_STREQ(target.text, "dragged text");
        EXPECT_STREQ(target.url, "http://127.0.0.1/x");
        ASSERT_EQ(target.names.GetSize(), 1);
        EXPECT_STREQ(target.names[0], "C:\\music\\one.mp3");
        // Client coordinates of the target, where the button came up.
        EXPECT_NEAR(target.dropPoint.x, 100, 2);
        EXPECT_NEAR(target.dropPoint.y, 75, 2);
    } else {
        EXPECT_EQ(target.drops, 0) << c.what;
    }
    // Every reference the drag took is back: the owners hold theirs alone.
    EXPECT_EQ(RefCount(from.source.GetIDataObject(FALSE)), 1u) << c.what;
    EXPECT_EQ(RefCount(from.dropSource.GetIDropSource(FALSE)), 1u) << c.what;
    EXPECT_EQ(RefCount(target.GetIDropTarget(FALSE)), targetRefs) << c.what;
    target.Revoke();
    EXPECT_EQ(RefCount(target.GetIDropTarget(FALSE)), 1u) << c.what;
}

const DragCase kDrags[] = {
    {"MoveTaken", "move taken", DROPEFFECT_MOVE, TRUE, Ending::Release, false, true, DROPEFFECT_MOVE},
    {"CopyTaken", "copy taken", DROPEFFECT_COPY, TRUE, Ending::Release, false, true, DROPEFFECT_COPY},
    {"MoveRefused", "move refused by the target", DROPEFFECT_MOVE, FALSE, Ending::Release, false, true,
     DROPEFFECT_NONE},
    {"LinkNotAllowed", "link, which the source does not allow", DROPEFFECT_LINK, TRUE, Ending::Release, false,
     false, DROPEFFECT_NONE},
    {"Escape", "escape", DROPEFFECT_MOVE, TRUE, Ending::Escape, false, false, DROPEFFECT_NONE},
    {"OtherButton", "the other button", DROPEFFECT_MOVE, TRUE, Ending::OtherButton, false, false, DROPEFFECT_NONE},
    {"RightButtonCopy", "copy with the right button", DROPEFFECT_COPY, TRUE, Ending::Release, true, true,
     DROPEFFECT_COPY},
    {"RightButtonThenLeft", "right-button drag, left pressed", DROPEFFECT_MOVE, TRUE, Ending::OtherButton, true,
     false, DROPEFFECT_NONE},
    // A target that knows what it did reports that, not the drag's effect: a
    // source that deletes after a move must not hear "move" for a copy or
    // for nothing at all.
    {"MoveDoneAsCopy", "a move the target did as a copy", DROPEFFECT_MOVE, TRUE, Ending::Release, false, true,
     DROPEFFECT_COPY, DROPEFFECT_COPY},
    {"MoveDoneAsNothing", "a move the target did not do", DROPEFFECT_MOVE, TRUE, Ending::Release, false, true,
     DROPEFFECT_NONE, DROPEFFECT_NONE},
    {"DoneBeyondTheAllowed", "a target claiming a link the source did not allow", DROPEFFECT_COPY, TRUE,
     Ending::Release, false, true, DROPEFFECT_NONE, DROPEFFECT_LINK},
};
INSTANTIATE_TEST_SUITE_P(Drags, OleDrag, ::testing::ValuesIn(kDrags),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// A press on a window of the test, waited for until this thread has seen it,
// as a button handler that starts a drag would have it.
class OleDragStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.CacheGlobalData(CF_TEXT, MakeGlobal("x"));
        ASSERT_TRUE(window.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "press",
                                    WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, nullptr, nullptr));
        window.SetForegroundWindow();
        MouseAt(150, 150);
        MouseAt(150, 150, MOUSEEVENTF_LEFTDOWN);
        for (int i = 0; i < 200 && ::GetKeyState(VK_LBUTTON) >= 0; ++i) {
            MSG msg;
            if (::PeekMessageA(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE))
                break;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    // Each test releases the button itself: a release more would reach the
    // next test's window late, as if its own press had ended.
    void TearDown() override { window.DestroyWindow(); }

    COleDataSource source;
    CWnd window;
    const CRect start{140, 140, 160, 160};
};

// A press released inside the start rectangle is a click: no drag at all.
TEST_F(OleDragStart, AReleaseBeforeLeavingTheStartRectangleIsNoDrag)
{
    MouseAt(151, 151, MOUSEEVENTF_LEFTUP);
    COleDropSource dropSource;
    // The release must decide, not the time: a loop that waited the delay out
    // would have started the drag.
    dropSource.m_nDragDelay = 5000;
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY, &start, &dropSource), DROPEFFECT_NONE);
    EXPECT_FALSE(dropSource.m_bDragStarted) << "the drag delay decided, not the release";
}

// Tells when the system's drag loop first asks it.
class CWatchedSource : public COleDropSource {
public:
    Signal asked;
    SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState) override
    {
        asked.Set();
        return COleDropSource::QueryContinueDrag(bEscapePressed, dwKeyState);
    }
};

// A press held still past the drag delay starts the drag where it is.
TEST_F(OleDragStart, APressHeldPastTheDelayStartsTheDrag)
{
    CWatchedSource dropSource;
    dropSource.m_nDragDelay = 50;
    std::thread hand([&] {
        dropSource.asked.Wait();
        MouseAt(150, 150, MOUSEEVENTF_LEFTUP);
    });
    // Nothing takes a drop here: the drag starts and ends without an effect.
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY, &start, &dropSource), DROPEFFECT_NONE);
    hand.join();
    EXPECT_TRUE(dropSource.asked.IsSet());
    EXPECT_TRUE(dropSource.m_bDragStarted);
}

}  // namespace
