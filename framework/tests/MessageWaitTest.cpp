// The one wait of a thread that owns windows (KovaWaitMessages): what ends
// it (a condition a posted message makes true, a handle another thread
// signals, the bound), what it serves meanwhile (every message, or only the
// ones other threads send) and how: a dialog's keys are the dialog's, as in
// the main loop.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include "MessageWait.h"

#include <thread>
#include <vector>

namespace {

const UINT WM_TEST_SET = WM_APP + 20;
const UINT WM_TEST_POSTED = WM_APP + 21;

std::vector<UINT> g_seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_APP)
        g_seen.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

class MessageWindow {
public:
    MessageWindow()
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KovaMessageWaitTest";
        RegisterClassA(&windowClass);
        hwnd = CreateWindowA("KovaMessageWaitTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        g_seen.clear();
    }
    ~MessageWindow() { DestroyWindow(hwnd); }
    HWND hwnd;
};

bool Seen(UINT message)
{
    for (UINT m : g_seen)
        if (m == message)
            return true;
    return false;
}

}  // namespace

TEST(MessageWait, ConditionMetByAPostedMessage)
{
    MessageWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    PostMessageA(window.hwnd, WM_TEST_SET, 0, 0);
    KovaWait wait;
    wait.until = [] { return Seen(WM_TEST_SET); };
    // No bound: only the served message can end the wait (a wait that never
    // looked again is reported by the case's own bound).
    EXPECT_EQ(KovaWaitMessages(wait), KovaWaitEnd::Met);
}

TEST(MessageWait, HandleSignalledFromAnotherThread)
{
    struct Case {
        const char* name;
        bool semaphore;
    };
    const Case cases[] = {{"event", false}, {"semaphore", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE handle = c.semaphore ? CreateSemaphoreA(nullptr, 0, 2, nullptr) : CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(handle, nullptr);
        std::thread other([&] {
            if (c.semaphore)
                ReleaseSemaphore(handle, 1, nullptr);
            else
                SetEvent(handle);
        });
        KovaWait wait;
        wait.handle = handle;
        wait.boundMs = 5000;
        EXPECT_EQ(KovaWaitMessages(wait), KovaWaitEnd::Signalled);
        other.join();
        // The one count released was taken by the wait, once.
        if (c.semaphore) {
            EXPECT_EQ(WaitForSingleObject(handle, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        }
        CloseHandle(handle);
    }
}

TEST(MessageWait, TimeBoundReached)
{
    MessageWindow window;
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // A message served meanwhile does not end the wait.
    PostMessageA(window.hwnd, WM_TEST_POSTED, 0, 0);
    KovaWait wait;
    wait.handle = never;
    wait.until = [] { return false; };
    wait.boundMs = 200;
    DWORD start = GetTickCount();
    EXPECT_EQ(KovaWaitMessages(wait), KovaWaitEnd::TimedOut);
    // Not before its bound; a wait that outlived it for ever is reported by
    // the case's own bound (a load can hold any wait up, so no upper figure).
    EXPECT_GE(GetTickCount() - start, 190u) << "the wait ended before its bound";
    EXPECT_TRUE(Seen(WM_TEST_POSTED));
    CloseHandle(never);
}

// The waiting thread answers what another thread sends before that thread
// can go on; what was posted stays queued for the thread's own loop, and so
// does the loop's WM_QUIT.
TEST(MessageWait, SentMessageServedWhilePostedOnesWait)
{
    MessageWindow window;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    PostMessageA(window.hwnd, WM_TEST_POSTED, 0, 0);
    PostQuitMessage(3);
    HWND target = window.hwnd;
    std::thread other([&] {
        SendMessageA(target, WM_TEST_SET, 0, 0);
        SetEvent(done);
    });
    KovaWait wait;
    wait.handle = done;
    wait.boundMs = 10000;
    wait.sentOnly = true;
    EXPECT_EQ(KovaWaitMessages(wait), KovaWaitEnd::Signalled);
    other.join();
    EXPECT_EQ(g_seen, std::vector<UINT>{WM_TEST_SET});
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, window.hwnd, WM_TEST_POSTED, WM_TEST_POSTED, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    CloseHandle(done);
}

// A WM_QUIT met on the way ends the wait and stays for the loop that waits
// for it; a loop that takes it ends with it.
TEST(MessageWait, QuitEndsTheWaitAndIsPassedOn)
{
    for (bool takes : {false, true}) {
        SCOPED_TRACE(takes ? "taken" : "passed on");
        PostQuitMessage(7);
        KovaWait wait;
        wait.takesQuit = takes;
        wait.boundMs = 5000;
        EXPECT_EQ(KovaWaitMessages(wait), KovaWaitEnd::Quit);
        MSG msg;
        EXPECT_EQ(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, !takes);
    }
}

namespace {

// A template of two buttons: "OK" (the default) and "Cancel".
std::vector<WORD> TwoButtonTemplate()
{
    std::vector<WORD> t;
    auto dword = [&t](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto text = [&t](const char* s) {
        for (; *s; ++s)
            t.push_back(static_cast<WORD>(*s));
        t.push_back(0);
    };
    dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    dword(0);
    t.push_back(2);  // items
    t.push_back(0);
    t.push_back(0);
    t.push_back(120);
    t.push_back(40);
    t.push_back(0);  // menu
    t.push_back(0);  // class
    text("Wait");
    struct Item {
        DWORD style;
        WORD id;
        short x;
        const char* caption;
    };
    const Item items[] = {{WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 5, "OK"},
                          {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 60, "Cancel"}};
    for (const Item& item : items) {
        if (t.size() % 2)
            t.push_back(0);  // each item starts on a DWORD
        dword(item.style);
        dword(0);
        t.push_back(static_cast<WORD>(item.x));
        t.push_back(10);
        t.push_back(50);
        t.push_back(14);
        t.push_back(item.id);
        t.push_back(0xFFFF);
        t.push_back(0x0080);  // button
        text(item.caption);
        t.push_back(0);  // no creation data
    }
    return t;
}

std::vector<int> g_commands;

class CWaitDialog : public CDialog {
public:
    void OnOK() override { g_commands.push_back(IDOK); }
    void OnCancel() override { g_commands.push_back(IDCANCEL); }
};

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        g_commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

}  // namespace

// Escape and Enter reach a modeless dialog as its Cancel and OK while a wait
// serves the thread: the dialog of the framework through its
// PreTranslateMessage, a plain one through IsDialogMessage. Dispatched past
// them, the keys went to the button and nothing happened.
TEST(MessageWait, ModelessDialogKeysAreTheDialogs)
{
    std::vector<WORD> layout = TwoButtonTemplate();
    auto dialogTemplate = reinterpret_cast<LPCDLGTEMPLATEA>(layout.data());
    struct Case {
        WPARAM key;
        int command;
    };
    const Case cases[] = {{VK_ESCAPE, IDCANCEL}, {VK_RETURN, IDOK}};
    for (bool framework : {true, false}) {
        SCOPED_TRACE(framework ? "framework dialog" : "plain dialog");
        CWaitDialog dialog;
        HWND hwnd = nullptr;
        if (framework) {
            ASSERT_TRUE(dialog.CreateIndirect(dialogTemplate));
            hwnd = dialog.m_hWnd;
        } else {
            hwnd = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate, nullptr, PlainDialogProc, 0);
        }
        ASSERT_NE(hwnd, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.key));
            g_commands.clear();
            HWND button = GetDlgItem(hwnd, IDCANCEL);
            PostMessageA(button, WM_KEYDOWN, c.key, 1);
            PostMessageA(button, WM_KEYUP, c.key, 0xC0000001);
            KovaWait wait;
            wait.until = [] { return !g_commands.empty(); };
            wait.boundMs = 5000;
            EXPECT_EQ(KovaWaitMessages(wait), KovaWaitEnd::Met);
            EXPECT_EQ(g_commands, std::vector<int>{c.command});
        }
        if (framework)
            dialog.DestroyWindow();
        else
            DestroyWindow(hwnd);
    }
}

// A wait taking one kind of message leaves the others queued, in order.
TEST(MessageWait, OneKindTakenOthersStayQueued)
{
    MessageWindow window;
    PostMessageA(window.hwnd, WM_TEST_POSTED, 0, 0);
    PostMessageA(window.hwnd, WM_TEST_SET, 0, 0);
    KovaWait wait;
    wait.first = wait.last = WM_TEST_SET;
    wait.until = [] { return Seen(WM_TEST_SET); };
    wait.boundMs = 5000;
    EXPECT_EQ(KovaWaitMessages(wait), KovaWaitEnd::Met);
    EXPECT_EQ(g_seen, std::vector<UINT>{WM_TEST_SET});
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, window.hwnd, WM_TEST_POSTED, WM_TEST_POSTED, PM_REMOVE));
}
