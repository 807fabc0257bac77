// Real input for the UI tests: SendInput keys and clicks, a bounded pump that
// gives the frame's PreTranslateMessage its look first, and steps run one per
// idle of a modal menu loop (WM_ENTERIDLE), since the test itself waits
// inside that loop.
#pragma once

#include "KovaFx.h"
#include "PointerInput.h"

#include <deque>
#include <functional>

namespace uitest {

inline void Key(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(vk, 0));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &in, sizeof in);
}

inline void Press(WORD vk)
{
    Key(vk, false);
    Key(vk, true);
}

// A key with Alt held.
inline void AltPress(WORD vk)
{
    Key(VK_MENU, false);
    Press(vk);
    Key(VK_MENU, true);
}

inline void Click(POINT screen)
{
    pointer::LeftClick(screen);
}

// The pointer to a screen point with the buttons given, as a real mouse
// moves it (absolute input); safe from another thread than the windows'.
inline void MouseAt(int x, int y, DWORD buttons = 0)
{
    pointer::Send({pointer::MoveTo(POINT{x, y}, buttons)});
}

inline void RightClick(POINT screen)
{
    pointer::RightClick(screen);
}

// For a thread that drives input while the window's thread runs a modal
// loop: polls the window's state until done() holds or ms pass.
inline bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000)
{
    const DWORD end = ::GetTickCount() + ms;
    while (!done()) {
        if (static_cast<LONG>(end - ::GetTickCount()) <= 0)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Pumps until done() holds or ms pass; each message is first offered to
// pre(), which answers true when it took the message.
inline bool PumpWith(const std::function<bool(MSG*)>& pre, const std::function<bool()>& done, DWORD ms = 10000)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        DWORD spent = ::GetTickCount() - start;
        if (spent >= ms)
            return false;
        // A condition another thread changes wakes no message: look again
        // now and then.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent < 50 ? ms - spent : 50, QS_ALLINPUT);
        MSG msg;
        // The bound holds while messages stream in too (a watcher's refreshes).
        while (::GetTickCount() - start < ms && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (pre(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return true;
}

// Pumps until done() holds or ms pass; messages first go through the
// PreTranslateMessage of their window and its parents up to top.
inline bool PumpUntil(HWND top, const std::function<bool()>& done, DWORD ms = 10000)
{
    return PumpWith([top](MSG* msg) { return CWnd::WalkPreTranslateTree(top, msg) != FALSE; }, done, ms);
}

// Steps that run one at a time, each when a menu loop next falls idle.
class IdleScript {
public:
    void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    bool Done() const { return steps_.empty(); }
    void OnIdle()
    {
        if (steps_.empty())
            return;
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
    }

private:
    std::deque<std::function<void()>> steps_;
};

// A left-button drag from one screen point to another in steps; between the
// press, each move and the release, between() runs (a bounded pump), so the
// control's drag detection sees each step.
inline void Drag(POINT from, POINT to, int steps, const std::function<void()>& between)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    ::SetCursorPos(from.x, from.y);
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ::SendInput(1, &in, sizeof in);
    between();
    for (int step = 1; step <= steps; step++) {
        ::SetCursorPos(from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps);
        in.mi.dwFlags = MOUSEEVENTF_MOVE;
        ::SendInput(1, &in, sizeof in);
        between();
    }
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &in, sizeof in);
}

}  // namespace uitest
