// Hooks on a real window: the order in which a chain of hooks sees a message,
// what unhooking in any order leaves, destruction, and the current message.
#include <gtest/gtest.h>

#include "hooks/SubclassWnd.h"

#include <string>
#include <vector>

namespace {

const UINT WM_PROBE = WM_APP + 7;

// Who saw the probe, in order; the window's own procedure writes "W".
std::string g_seen;

struct OwnProcState {
    bool sawNcDestroy = false;
    bool procWasOwnAtNcDestroy = false;
    std::vector<const class CRecordingHook*> hookedAtNcDestroy;
};
OwnProcState g_own;
std::vector<class CRecordingHook*> g_allHooks;

class CRecordingHook : public CCSubclassWnd {
public:
    explicit CRecordingHook(char name) : name_(name) { g_allHooks.push_back(this); }
    ~CRecordingHook() override { g_allHooks.erase(std::find(g_allHooks.begin(), g_allHooks.end(), this)); }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_PROBE)
            g_seen += name_;
        if (msg == WM_NCDESTROY)
            g_seen += '!';  // no hook may see it
        return CCSubclassWnd::WindowProc(msg, wp, lp);
    }

private:
    char name_;
};

LRESULT CALLBACK OwnProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PROBE) {
        g_seen += 'W';
        return 42;
    }
    if (msg == WM_NCDESTROY) {
        g_own.sawNcDestroy = true;
        g_own.procWasOwnAtNcDestroy =
            reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == OwnProc;
        for (const CRecordingHook* h : g_allHooks)
            if (h->IsHooked())
                g_own.hookedAtNcDestroy.push_back(h);
    }
    return ::DefWindowProcA(hWnd, msg, wp, lp);
}

HWND MakeWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = OwnProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "KovaHookTarget";
        registered = ::RegisterClassA(&wc) != 0;
    }
    return ::CreateWindowExA(0, "KovaHookTarget", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
}

WNDPROC ProcOf(HWND h)
{
    return reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(h, GWLP_WNDPROC));
}

// One row: steps run in order ("+A" hooks A, "-A" unhooks A), then the probe.
struct OrderCase {
    const char* name;
    std::vector<std::string> steps;
    const char* seen;
};

TEST(SubclassHooks, ChainOrderAfterInstallAndRemove)
{
    const OrderCase cases[] = {
        {"one hook", {"+A"}, "AW"},
        {"newest first", {"+A", "+B", "+C"}, "CBAW"},
        {"remove the newest", {"+A", "+B", "-B"}, "AW"},
        {"remove the oldest first", {"+A", "+B", "-A"}, "BW"},
        {"remove the middle", {"+A", "+B", "+C", "-B"}, "CAW"},
        {"remove all", {"+A", "+B", "-A", "-B"}, "W"},
        {"hook again after removal", {"+A", "+B", "-A", "+A"}, "ABW"},
        // A hooked object hooked again moves to the front instead of being
        // linked twice, which made the chain run in a circle.
        {"hook an already hooked object", {"+A", "+B", "+A"}, "ABW"},
        {"hook the newest again", {"+A", "+B", "+B"}, "BAW"},
        {"unhook an object that is not hooked", {"+A", "-B"}, "AW"},
    };
    for (const OrderCase& c : cases) {
        HWND h = MakeWindow();
        ASSERT_NE(h, nullptr);
        WNDPROC own = ProcOf(h);
        {
            CRecordingHook hooks[3] = {CRecordingHook('A'), CRecordingHook('B'), CRecordingHook('C')};
            for (const std::string& step : c.steps) {
                CRecordingHook& hook = hooks[step[1] - 'A'];
                EXPECT_TRUE(hook.HookWindow(step[0] == '+' ? h : nullptr)) << c.name;
            }
            g_seen.clear();
            EXPECT_EQ(::SendMessageA(h, WM_PROBE, 0, 0), 42) << c.name;
            EXPECT_EQ(g_seen, c.seen) << c.name;
            bool anyHooked = false;
            for (const CRecordingHook& hook : hooks)
                anyHooked = anyHooked || hook.IsHooked();
            EXPECT_EQ(ProcOf(h) == own, !anyHooked) << c.name;
        }
        // The destructors unhooked whatever was left: the window is its own again.
        EXPECT_EQ(ProcOf(h), own) << c.name;
        ::DestroyWindow(h);
    }
}

TEST(SubclassHooks, LastRemovalRestoresTheProcedureOfTheFirstHook)
{
    HWND h = MakeWindow();
    ASSERT_NE(h, nullptr);
    // A framework object subclassed the window before any hook came.
    CWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(h));
    ASSERT_EQ(ProcOf(h), AfxWndProc);
    CRecordingHook a('A'), b('B');
    a.HookWindow(h);
    b.HookWindow(h);
    EXPECT_NE(ProcOf(h), AfxWndProc);
    a.HookWindow(nullptr);
    b.HookWindow(nullptr);
    EXPECT_EQ(ProcOf(h), AfxWndProc);
    g_seen.clear();
    EXPECT_EQ(::SendMessageA(h, WM_PROBE, 0, 0), 42);
    EXPECT_EQ(g_seen, "W");
    wnd.DestroyWindow();
}

TEST(SubclassHooks, DestroyingTheWindowUnhooksEveryHookBeforeItsOwnNcDestroy)
{
    HWND h = MakeWindow();
    ASSERT_NE(h, nullptr);
    CRecordingHook a('A'), b('B'), c('C');
    a.HookWindow(h);
    b.HookWindow(h);
    c.HookWindow(h);
    g_own = OwnProcState();
    g_seen.clear();
    ASSERT_TRUE(::DestroyWindow(h));
    EXPECT_TRUE(g_own.sawNcDestroy);
    EXPECT_TRUE(g_own.procWasOwnAtNcDestroy);
    EXPECT_TRUE(g_own.hookedAtNcDestroy.empty());
    EXPECT_EQ(g_seen.find('!'), std::string::npos);
    EXPECT_FALSE(a.IsHooked());
    EXPECT_FALSE(c.IsHooked());

    // The handle may come back for another window: an old hook must not follow it.
    HWND next = MakeWindow();
    g_seen.clear();
    ::SendMessageA(next, WM_PROBE, 0, 0);
    EXPECT_EQ(g_seen, "W");
    ::DestroyWindow(next);
}

// A hook that leaves a message to the framework's default handling.
class CDefaultingHook : public CCSubclassWnd {
public:
    UINT currentInHook = 0;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_SETTEXT) {
            currentInHook = CWnd::GetCurrentMessage()->message;
            // The window object's Default() runs what the framework thinks
            // is being handled: it must be this WM_SETTEXT.
            return CWnd::FromHandle(m_hWnd)->Default();
        }
        if (msg == WM_PROBE)
            return Default() + 1;
        return CCSubclassWnd::WindowProc(msg, wp, lp);
    }
};

TEST(SubclassHooks, DefaultInsideAHookSeesTheHookedMessage)
{
    HWND h = MakeWindow();
    ASSERT_NE(h, nullptr);
    CDefaultingHook hook;
    hook.HookWindow(h);
    MSG before = *CWnd::GetCurrentMessage();

    ::SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("hooked text"));
    EXPECT_EQ(hook.currentInHook, static_cast<UINT>(WM_SETTEXT));
    char text[32] = {};
    ::GetWindowTextA(h, text, sizeof text);
    EXPECT_STREQ(text, "hooked text");

    g_seen.clear();
    EXPECT_EQ(::SendMessageA(h, WM_PROBE, 0, 0), 43);
    EXPECT_EQ(g_seen, "W");

    // Afterwards the framework's current message is what it was.
    EXPECT_EQ(CWnd::GetCurrentMessage()->message, before.message);
    EXPECT_EQ(CWnd::GetCurrentMessage()->hwnd, before.hwnd);
    ::DestroyWindow(h);
}

}  // namespace
