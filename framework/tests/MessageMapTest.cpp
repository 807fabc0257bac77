// Message maps on frame-less windows driven by sent messages: every handler
// signature gets its arguments unpacked right, unmapped messages reach the
// window's own procedure, and a control's notification is offered to the
// control before its parent.
#include <gtest/gtest.h>

#include "KovaFx.h"

#include <string>
#include <vector>

namespace {

// The system hands this number out at run time, in the range 0xC000 to 0xFFFF, so it can't be a
// compile-time constant like WM_APP + 1. That is why the map below lists it with
// ON_REGISTERED_MESSAGE.
const UINT kRegisteredPing = ::RegisterWindowMessageA("KovaFxTestPing");

// Each handler stores what it was given in public fields, and a test sends one message and then
// reads them. Several handlers share a field: point and buttonFlags serve both mouse messages, and
// otherWnd serves focus, context menu and copied data. Check a field before sending the next
// message that writes it.
class CProbeWnd : public CWnd {
public:
    // Filled by the two creation handlers alone, in the order they run.
    std::vector<std::string> calls;
    CString createName;
    UINT sizeType = 0;
    int cx = 0, cy = 0;
    UINT buttonFlags = 0;
    CPoint point;
    short wheelDelta = 0;
    UINT keyChar = 0, keyRepeat = 0, keyFlags = 0;
    UINT_PTR timerId = 0;
    CWnd* otherWnd = nullptr;
    UINT_PTR deviceEvent = 0;
    DWORD_PTR deviceData = 0;
    CString copied;
    CMenu* popup = nullptr;
    UINT popupIndex = 0;
    BOOL popupIsSystem = FALSE;
    // Set this before CreateEx: WM_NCCREATE arrives while the window is being created, so a later
    // change has no effect.
    bool skipBaseNcCreate = false;

    DECLARE_MESSAGE_MAP()
public:
    // Either path has to return nonzero for creation to go on, because a FALSE answer to
    // WM_NCCREATE makes the system give up the window. Skipping the base call therefore loses the
    // title but still yields a valid window.
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT cs)
    {
        calls.push_back("nccreate");
        return skipBaseNcCreate ? TRUE : CWnd::OnNcCreate(cs);
    }
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        calls.push_back("create");
        createName = cs->lpszName;
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT nType, int x, int y)
    {
        sizeType = nType;
        cx = x;
        cy = y;
    }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint p)
    {
        buttonFlags = nFlags;
        point = p;
    }
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint p)
    {
        buttonFlags = nFlags;
        wheelDelta = zDelta;
        point = p;
        return TRUE;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        keyChar = nChar;
        keyRepeat = nRepCnt;
        keyFlags = nFlags;
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { timerId = nIDEvent; }
    afx_msg void OnSetFocus(CWnd* pOldWnd) { otherWnd = pOldWnd; }
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint p)
    {
        otherWnd = pWnd;
        point = p;
    }
    // The length comes from cbData, not from a terminator, because the sender need not include one
    // in the block.
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* cds)
    {
        otherWnd = pWnd;
        copied = CString(static_cast<const char*>(cds->lpData), static_cast<int>(cds->cbData));
        return TRUE;
    }
    // The odd result is deliberate. A dispatcher that reduced a BOOL to 0 or 1 would return 1
    // here, and the test would notice.
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData)
    {
        deviceEvent = nEventType;
        deviceData = dwData;
        return 0x1234;
    }
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
    {
        popup = pPopupMenu;
        popupIndex = nIndex;
        popupIsSystem = bSysMenu;
    }
    afx_msg UINT OnGetDlgCode() { return DLGC_WANTALLKEYS | DLGC_WANTARROWS; }
    // The sum needs both parameters: 40 and 2 give 42, so losing or swapping in a zero for either
    // one shows in the result.
    afx_msg LRESULT OnApp(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam + lParam); }
    afx_msg LRESULT OnPing(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam * 2); }
};

// WM_SETTEXT and WM_APP + 2 must stay out of this map, because the test for unmapped messages
// relies on their having no entry here.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_WM_NCCREATE()
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_CONTEXTMENU()
    ON_WM_COPYDATA()
    ON_WM_DEVICECHANGE()
    ON_WM_INITMENUPOPUP()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(WM_APP + 1, OnApp)
    ON_REGISTERED_MESSAGE(kRegisteredPing, OnPing)
END_MESSAGE_MAP()

TEST(MessageMap, HandlersReceiveTheirArguments)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    // Comparing the whole vector checks the order and also that neither handler ran twice.
    EXPECT_EQ(wnd.calls, (std::vector<std::string>{"nccreate", "create"}));
    EXPECT_STREQ(wnd.createName, "Probe");

    // The width travels in the low word and the height in the high word. The two differ so that a
    // swap would be seen.
    wnd.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200));
    EXPECT_EQ(wnd.sizeType, static_cast<UINT>(SIZE_MAXIMIZED));
    EXPECT_EQ(wnd.cx, 300);
    EXPECT_EQ(wnd.cy, 200);

    // Coordinates are signed 16-bit: a point left of a second monitor is negative.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-5, 7));
    EXPECT_EQ(wnd.buttonFlags, static_cast<UINT>(MK_LBUTTON | MK_SHIFT));
    // In the low word -5 is 0xFFFB; read as unsigned it would come out as 65531.
    EXPECT_EQ(wnd.point, CPoint(-5, 7));

    // The wheel movement is the signed high word of wParam, where -120 is 0xFF88, and the key
    // flags are the low word. The TRUE result is the handler's own return value.
    EXPECT_EQ(wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), MAKELPARAM(40, 50)), TRUE);
    EXPECT_EQ(wnd.wheelDelta, -WHEEL_DELTA);
    EXPECT_EQ(wnd.buttonFlags, static_cast<UINT>(MK_CONTROL));
    EXPECT_EQ(wnd.point, CPoint(40, 50));

    // The low word of lParam is the repeat count, 3. The high word holds the flags, 0x4000 | 0x3F
    // = 0x403F, and reaches the handler as one value.
    wnd.SendMessage(WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x4000 | 0x3F));
    EXPECT_EQ(wnd.keyChar, static_cast<UINT>(VK_F5));
    EXPECT_EQ(wnd.keyRepeat, 3u);
    EXPECT_EQ(wnd.keyFlags, 0x403Fu);

    // Wider than 16 bits on purpose: an id unpacked through a WORD would shrink to 0xFFF0.
    const UINT_PTR bigTimer = static_cast<UINT_PTR>(0x7FFFFFF0);
    wnd.SendMessage(WM_TIMER, bigTimer, 0);
    EXPECT_EQ(wnd.timerId, bigTimer);

    // This second window has to stay alive through the WM_COPYDATA check, since its handle is sent
    // twice and must lead back to this object both times.
    CProbeWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "Other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The message is sent by hand, so the focus itself does not move. wParam names the window that
    // would have lost it.
    wnd.SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(other.m_hWnd), 0);
    EXPECT_EQ(wnd.otherWnd, &other);  // the permanent object, not a temporary
    wnd.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd.m_hWnd), MAKELPARAM(-1, -1));
    EXPECT_EQ(wnd.otherWnd, &wnd);
    EXPECT_EQ(wnd.point, CPoint(-1, -1));  // the keyboard's "no point" form

    char text[] = "hello";
    // The array has six bytes with its terminator, but cbData says five, so the handler has to
    // build the string from the length.
    COPYDATASTRUCT cds = {1, 5, text};
    EXPECT_EQ(wnd.SendMessage(WM_COPYDATA, reinterpret_cast<WPARAM>(other.m_hWnd), reinterpret_cast<LPARAM>(&cds)), TRUE);
    EXPECT_STREQ(wnd.copied, "hello");
    EXPECT_EQ(wnd.otherWnd, &other);

    EXPECT_EQ(wnd.SendMessage(WM_DEVICECHANGE, 0x8000, 0xABCD), 0x1234);
    EXPECT_EQ(wnd.deviceEvent, 0x8000u);
    EXPECT_EQ(wnd.deviceData, 0xABCDu);

    // The test owns this menu and destroys it only after the checks that use the handler's CMenu
    // pointer.
    HMENU popup = ::CreatePopupMenu();
    // The low word is the position, 2, and the high word says whether it is the window menu.
    wnd.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(2, TRUE));
    ASSERT_NE(wnd.popup, nullptr);
    EXPECT_EQ(wnd.popup->m_hMenu, popup);
    EXPECT_EQ(wnd.popupIndex, 2u);
    EXPECT_TRUE(wnd.popupIsSystem);
    ::DestroyMenu(popup);

    EXPECT_EQ(wnd.SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTARROWS));
    EXPECT_EQ(wnd.SendMessage(WM_APP + 1, 40, 2), 42);
    EXPECT_EQ(wnd.SendMessage(kRegisteredPing, 21, 0), 42);
}

TEST(MessageMap, UnmappedMessagesAndDefaultReachTheWindowProcedure)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Title", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    // OnNcCreate called the base handler: the system's WM_NCCREATE set the title.
    CString title;
    wnd.GetWindowText(title);
    EXPECT_STREQ(title, "Title");
    // WM_SETTEXT is not in the map at all.
    wnd.SetWindowText("Changed");
    wnd.GetWindowText(title);
    EXPECT_STREQ(title, "Changed");
    // With no handler for it, the message falls through to the default procedure, which answers 0
    // to messages it does not know.
    EXPECT_EQ(wnd.SendMessage(WM_APP + 2, 1, 1), 0);

    CProbeWnd skipped;
    skipped.skipBaseNcCreate = true;
    ASSERT_TRUE(skipped.CreateEx(0, nullptr, "Lost", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    // The string still holds "Changed" from the first window, so the empty result below also shows
    // that GetWindowText replaces the old content.
    skipped.GetWindowText(title);
    EXPECT_STREQ(title, "");  // without Default() the title never reached the window
}

// ---- reflection -------------------------------------------------------------
const UINT kChildId = 100;

class CReflectingChild : public CWnd {
public:
    // The click handler's return value: TRUE keeps the notification with the control, FALSE passes
    // it on to the parent.
    BOOL acceptClick = TRUE;
    // While this is null the control offers no brush, which leaves the colour to the parent.
    HBRUSH brush = nullptr;
    int clicks = 0, changes = 0, draws = 0;

    DECLARE_MESSAGE_MAP()
public:
    // The result is written even when the control declines. The parent's handler then overwrites
    // 77 with 5, so the value returned to the sender tells who answered last.
    afx_msg BOOL OnReflectClick(NMHDR* hdr, LRESULT* result)
    {
        ++clicks;
        *result = 77;
        return acceptClick;
    }
    afx_msg void OnReflectChange() { ++changes; }
    afx_msg HBRUSH CtlColor(CDC*, UINT nCtlColor) { return nCtlColor == CTLCOLOR_STATIC ? brush : nullptr; }
    afx_msg void DrawItem(LPDRAWITEMSTRUCT) { ++draws; }
};

BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
    ON_NOTIFY_REFLECT_EX(NM_CLICK, OnReflectClick)
    ON_CONTROL_REFLECT(EN_CHANGE, OnReflectChange)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

class CNotifiedParent : public CWnd {
public:
    int clicks = 0, changes = 0, draws = 0;
    std::vector<UINT> commands;
    std::vector<UINT> tips;
    // A stock object, so nobody has to delete it. It differs from the white brush a test gives the
    // child, which lets the returned handle show whose choice won.
    HBRUSH brush = reinterpret_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnChildClick(NMHDR*, LRESULT* result)
    {
        ++clicks;
        *result = 5;
    }
    afx_msg void OnChildChange() { ++changes; }
    afx_msg void OnToolRange(UINT id) { commands.push_back(id); }
    // The id is recorded before the decision, so a declined notification still leaves a trace in
    // tips.
    afx_msg BOOL OnToolTipText(UINT id, NMHDR* hdr, LRESULT* result)
    {
        tips.push_back(static_cast<UINT>(hdr->idFrom));
        *result = 9;
        return hdr->idFrom == 300;  // only tool 300 is ours
    }
    // The control's brush can arrive only through the base call, so that call comes first. It is
    // used for static controls when it is not null; otherwise the parent's own brush is returned.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        HBRUSH fromChild = CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
        return nCtlColor == CTLCOLOR_STATIC && fromChild ? fromChild : brush;
    }
};

// The tooltip entry spans ids 0 to 0xFFFF, so it is the handler, not the map, that turns ids away
// by returning FALSE.
BEGIN_MESSAGE_MAP(CNotifiedParent, CWnd)
    ON_NOTIFY(NM_CLICK, kChildId, OnChildClick)
    ON_CONTROL(EN_CHANGE, kChildId, OnChildChange)
    ON_COMMAND_RANGE(200, 209, OnToolRange)
    ON_NOTIFY_EX_RANGE(TTN_GETDISPINFOA, 0, 0xFFFF, OnToolTipText)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

struct ReflectionFixture : ::testing::Test {
    // The child is declared after the parent, so it is destroyed first. Keep this order, as the
    // child's window lives inside the parent's.
    CNotifiedParent parent;
    CReflectingChild child;

    // The parent must have its window before the child can be created in it. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(child.Create(nullptr, "Child", WS_VISIBLE, CRect(0, 0, 50, 20), &parent, kChildId));
    }
    // Sends what a control would send on a click. hwndFrom identifies the control to reflect to,
    // and the return value is whatever the last handler left in its result.
    LRESULT Click()
    {
        NMHDR hdr = {child.m_hWnd, kChildId, static_cast<UINT>(NM_CLICK)};
        return parent.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&hdr));
    }
};

TEST_F(ReflectionFixture, ANotificationGoesToTheControlFirst)
{
    EXPECT_EQ(Click(), 77);
    EXPECT_EQ(child.clicks, 1);
    EXPECT_EQ(parent.clicks, 0);

    // The control declines: the parent handles it after all.
    child.acceptClick = FALSE;
    // The counts carry over from the first click: the child was asked again, making 2, and the
    // parent got its first.
    EXPECT_EQ(Click(), 5);
    EXPECT_EQ(child.clicks, 2);
    EXPECT_EQ(parent.clicks, 1);

    // ON_CONTROL_REFLECT always takes the notification.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, EN_CHANGE), reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_EQ(child.changes, 1);
    EXPECT_EQ(parent.changes, 0);
}

TEST_F(ReflectionFixture, ColoursAndOwnerDrawingAreReflected)
{
    HDC dc = ::GetDC(parent.m_hWnd);
    child.brush = reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    // The parent's handler runs here too, but it passes on the child's white brush instead of its
    // own grey one.
    EXPECT_EQ(parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child.m_hWnd)),
              reinterpret_cast<LRESULT>(child.brush));
    // No brush from the control: the parent's own choice.
    EXPECT_EQ(parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child.m_hWnd)),
              reinterpret_cast<LRESULT>(parent.brush));
    ::ReleaseDC(parent.m_hWnd, dc);

    // The structure is zeroed and only the type, the id and the window are set, as the child's
    // handler merely counts calls and draws nothing.
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = kChildId;
    dis.hwndItem = child.m_hWnd;
    EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, kChildId, reinterpret_cast<LPARAM>(&dis)), TRUE);
    EXPECT_EQ(child.draws, 1);
}

TEST_F(ReflectionFixture, NotifyRangeHandlerMayDecline)
{
    // From a window without an object (a tooltip control): no reflection, straight to the map.
    HWND tip = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    NMHDR hdr = {tip, 300, static_cast<UINT>(TTN_GETDISPINFOA)};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 300, reinterpret_cast<LPARAM>(&hdr)), 9);
    hdr.idFrom = 301;
    // The handler declines 301, so nothing is claimed about the result; the check below shows that
    // it was asked all the same.
    parent.SendMessage(WM_NOTIFY, 301, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(parent.tips, (std::vector<UINT>{300, 301}));
    ::DestroyWindow(tip);
}

TEST_F(ReflectionFixture, CommandRangeCoversItsIdsOnly)
{
    // Both ends of the range, one id inside it, and the nearest id outside at each end. 200 and
    // 209 must be taken, 210 and 199 must not.
    for (UINT id : {200u, 205u, 209u, 210u, 199u})
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(parent.commands, (std::vector<UINT>{200, 205, 209}));
}

// ---- look-ups -------------------------------------------------------------------
// A base class and a derived one answering some of the same messages and
// commands differently: every look-up must give each class its own answer,
// the misses included, however the look-ups of the two interleave and
// however many other messages go through in between.
class CBaseAnswers : public CWnd {
public:
    std::vector<std::string> commands;
    // Two counters in the one base class, so that a count shows which class's range handler ran,
    // whichever object received the command.
    int baseRangeCalls = 0, derivedRangeCalls = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnShared(WPARAM, LPARAM) { return 'b'; }
    afx_msg LRESULT OnBaseOnly(WPARAM, LPARAM) { return 'B'; }
    afx_msg void OnRange(UINT id) { commands.push_back("base " + std::to_string(id)); }
    afx_msg void OnWideRange(UINT) { ++baseRangeCalls; }
};

BEGIN_MESSAGE_MAP(CBaseAnswers, CWnd)
    ON_MESSAGE(WM_APP + 10, OnShared)
    ON_MESSAGE(WM_APP + 11, OnBaseOnly)
    ON_COMMAND_RANGE(300, 309, OnRange)
    ON_COMMAND_RANGE(1000, 4999, OnWideRange)
END_MESSAGE_MAP()

class CDerivedAnswers : public CBaseAnswers {
    DECLARE_MESSAGE_MAP()
public:
    // This hides the base method instead of overriding it, as neither is virtual. Which one runs
    // depends on the map entry that was found.
    afx_msg LRESULT OnShared(WPARAM, LPARAM) { return 'd'; }
    afx_msg LRESULT OnDerivedOnly(WPARAM, LPARAM) { return 'D'; }
    afx_msg void OnOne() { commands.push_back("derived 305"); }
    afx_msg void OnWideRange(UINT) { ++derivedRangeCalls; }
};

// These entries come before the base map's. 305 is cut out of the base range 300 to 309, and 1000
// to 2999 out of 1000 to 4999; the remaining ids go on to the base class.
BEGIN_MESSAGE_MAP(CDerivedAnswers, CBaseAnswers)
    ON_MESSAGE(WM_APP + 10, OnShared)
    ON_MESSAGE(WM_APP + 12, OnDerivedOnly)
    ON_COMMAND(305, OnOne)
    ON_COMMAND_RANGE(1000, 2999, OnWideRange)
END_MESSAGE_MAP()

TEST(MessageMap, EachClassKeepsItsOwnAnswersThroughRepeatedLookups)
{
    CBaseAnswers base;
    CDerivedAnswers derived;
    ASSERT_TRUE(base.CreateEx(0, nullptr, "Base", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(derived.CreateEx(0, nullptr, "Derived", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    struct Case {
        UINT message;
        LRESULT base, derived;
    };
    const Case cases[] = {
        {WM_APP + 10, 'b', 'd'},  // both answer, each its own way
        {WM_APP + 11, 'B', 'B'},  // the derived class inherits it
        {WM_APP + 12, 0, 'D'},    // only the derived class answers
        {WM_APP + 13, 0, 0},      // nobody does
    };
    // Passes 0 and 2 ask the base class first, pass 1 the derived one. The repeats check that
    // answers stay the same once the messages have been looked up before.
    for (int pass = 0; pass < 3; pass++) {
        for (const Case& c : cases) {
            // The derived class first on odd passes: a miss for one class
            // must not answer for the other.
            CWnd* first = pass % 2 ? static_cast<CWnd*>(&derived) : &base;
            CWnd* second = pass % 2 ? static_cast<CWnd*>(&base) : &derived;
            const LRESULT firstWant = pass % 2 ? c.derived : c.base;
            const LRESULT secondWant = pass % 2 ? c.base : c.derived;
            const UINT app = c.message - WM_APP;
            EXPECT_EQ(first->SendMessage(c.message), firstWant) << "WM_APP+" << app << ", pass " << pass;
            EXPECT_EQ(second->SendMessage(c.message), secondWant) << "WM_APP+" << app << ", pass " << pass;
        }
        // Many other messages in between, each a look-up of its own.
        for (UINT m = WM_APP + 100; m < WM_APP + 4100; m++)
            base.SendMessage(m);
    }

    // 310 lies just past the base range and adds no entry for either window. The second pass must
    // give the same answers as the first.
    for (int pass = 0; pass < 2; pass++)
        for (UINT id : {304u, 305u, 306u, 310u})
            for (CBaseAnswers* wnd : {static_cast<CBaseAnswers*>(&base), static_cast<CBaseAnswers*>(&derived)})
                wnd->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    const std::vector<std::string> baseWant = {"base 304", "base 305", "base 306"};
    const std::vector<std::string> derivedWant = {"base 304", "derived 305", "base 306"};
    std::vector<std::string> twice = baseWant;
    twice.insert(twice.end(), baseWant.begin(), baseWant.end());
    EXPECT_EQ(base.commands, twice);
    twice = derivedWant;
    twice.insert(twice.end(), derivedWant.begin(), derivedWant.end());
    EXPECT_EQ(derived.commands, twice);

    // Thousands of ids, each a look-up of its own for either class, in turn:
    // the derived class's range takes the first half of them, the base
    // class's every other one.
    for (UINT id = 1000; id < 5000; id++) {
        derived.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        base.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    // Ids 1000 to 4999 make 4000 commands per window. The derived window's split into 1000 to 2999
    // for its own handler and 3000 to 4999 for the inherited one, 2000 each.
    EXPECT_EQ(base.baseRangeCalls, 4000);
    EXPECT_EQ(base.derivedRangeCalls, 0);
    EXPECT_EQ(derived.derivedRangeCalls, 2000);
    EXPECT_EQ(derived.baseRangeCalls, 2000);
}

// ---- pre-translation ----------------------------------------------------------
class CTranslatingWnd : public CWnd {
public:
    // Not owned, and it must be set before the window is asked to pre-translate anything, because
    // the override writes through it unchecked.
    std::vector<std::string>* log = nullptr;
    std::string name;
    BOOL eat = FALSE;
    BOOL PreTranslateMessage(MSG*) override
    {
        log->push_back(name);
        return eat;
    }
};

TEST(MessageMap, PreTranslateWalksFromTheFocusUpToTheStopWindow)
{
    std::vector<std::string> log;
    CTranslatingWnd top, middle, leaf;
    // One shared log, so that the order across the three windows can be checked, not just which of
    // them were asked.
    top.log = middle.log = leaf.log = &log;
    top.name = "top";
    middle.name = "middle";
    leaf.name = "leaf";
    ASSERT_TRUE(top.CreateEx(0, nullptr, "Top", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(middle.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
    ASSERT_TRUE(leaf.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &middle, 2));

    // Never posted or dispatched: the walk is called directly, and msg.hwnd decides where it
    // starts.
    MSG msg = {};
    msg.hwnd = leaf.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    // The stop window is itself asked, but nothing above it, so "top" is missing from the log.
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(middle.m_hWnd, &msg));
    EXPECT_EQ(log, (std::vector<std::string>{"leaf", "middle"}));

    log.clear();
    middle.eat = TRUE;
    // The stop window is now the top one, yet the log is the same: middle returns TRUE, which ends
    // the walk before top is reached and becomes its result.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
    EXPECT_EQ(log, (std::vector<std::string>{"leaf", "middle"}));
}

// A hook set ahead of a framework window (as a subclassing helper does) runs
// the window's default handling of a message of its own making: it makes
// that message the current one for Default(), then puts the old one back.
WNDPROC g_beforeHook = nullptr;

LRESULT CALLBACK RetextHook(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SETTEXT)
        return ::CallWindowProcA(g_beforeHook, hWnd, message, wParam, lParam);
    // Taken as a copy, because GetCurrentMessage returns a pointer and the current message is
    // about to be replaced.
    MSG saved = *CWnd::GetCurrentMessage();
    MSG changed = {hWnd, message, wParam, reinterpret_cast<LPARAM>("hooked"), 0, {}};
    CWnd::SetCurrentMessage(changed);
    // Default() takes no arguments and works from the current message, so it stores "hooked"
    // instead of the text in lParam. The handle must belong to a permanent CWnd, since the result
    // is used directly.
    LRESULT result = CWnd::FromHandlePermanent(hWnd)->Default();
    CWnd::SetCurrentMessage(saved);
    return result;
}

TEST(MessageMap, AHookSetsTheCurrentMessageForDefault)
{
    CWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr));
    g_beforeHook = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(edit.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RetextHook)));
    // Recognisable values to find again afterwards: if the hook failed to restore the message, its
    // own WM_SETTEXT would be left as the current one.
    MSG outer = {edit.m_hWnd, WM_APP, 1, 2, 0, {}};
    CWnd::SetCurrentMessage(outer);

    ::SetWindowTextA(edit.m_hWnd, "typed");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ("hooked", text);
    const MSG* now = CWnd::GetCurrentMessage();
    EXPECT_EQ(outer.message, now->message);
    EXPECT_EQ(outer.wParam, now->wParam);
    EXPECT_EQ(outer.lParam, now->lParam);

    ::SetWindowLongPtrA(edit.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_beforeHook));
    // Clears the marker message so that it does not stay current for whatever runs next on this
    // thread.
    CWnd::SetCurrentMessage(MSG{});
    edit.DestroyWindow();
}

}  // namespace
