// The pointer for tests that click and drag through SendInput: every input
// carries its point (an absolute move with the button), so no pointer position
// Wine reads from the display meanwhile (the crossing a window's first mapping
// reports, with where the pointer was before) moves a press or a release off
// its target; and a click that never arrived says what it met.
#pragma once

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace pointer {

// The pointer at a screen point, with the buttons (or the wheel: data) given.
// A move to where the pointer already is makes no mouse-move message.
inline INPUT MoveTo(POINT screen, DWORD buttons = 0, DWORD data = 0)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG((screen.x * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN));
    in.mi.dy = LONG((screen.y * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    in.mi.mouseData = data;
    return in;
}

// A press and a release at a point, `times` over (2: a double click).
inline std::vector<INPUT> Clicks(POINT screen, int times = 1, DWORD down = MOUSEEVENTF_LEFTDOWN,
                                 DWORD up = MOUSEEVENTF_LEFTUP)
{
    std::vector<INPUT> in{MoveTo(screen)};
    for (int i = 0; i < times; ++i) {
        in.push_back(MoveTo(screen, down));
        in.push_back(MoveTo(screen, up));
    }
    return in;
}

// The inputs in one call, in order: {MoveTo(...), ...} or Clicks(...).
inline void Send(const std::vector<INPUT>& inputs)
{
    ::SendInput(UINT(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
}

inline void LeftClick(POINT screen, int times = 1)
{
    Send(Clicks(screen, times));
}

inline void RightClick(POINT screen)
{
    Send(Clicks(screen, 1, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP));
}

// What a click aimed at a point of the target met: the pointer, the window
// under the point, the target's state, its thread's capture and active
// window, and the foreground window.
inline std::string WhatTheClickMet(HWND target, POINT at)
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    HWND under = ::WindowFromPoint(at);
    char underClass[64] = "";
    ::GetClassNameA(under, underClass, sizeof underClass);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(target, nullptr), &gui);
    std::ostringstream text;
    text << "aimed at " << at.x << "," << at.y << ", the pointer at " << cursor.x << "," << cursor.y
         << "; the window there " << under << " (" << underClass << "), the target " << target << " (visible "
         << ::IsWindowVisible(target) << ", enabled " << ::IsWindowEnabled(target) << "); its thread's capture "
         << gui.hwndCapture << ", active " << gui.hwndActive << "; the foreground " << ::GetForegroundWindow();
    return text.str();
}

}  // namespace pointer
