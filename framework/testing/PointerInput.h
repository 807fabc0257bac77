// The pointer for tests that click through SendInput, with no framework
// behind them: the point travels in the input itself (an absolute move before
// the button), so no pointer position Wine reads from the display meanwhile
// moves the click; and a click that never arrived says what it met.
#pragma once

#include <windows.h>

#include <sstream>
#include <string>

namespace pointer {

// A move of the pointer to a screen point, with the buttons given.
inline INPUT MoveTo(POINT screen, DWORD buttons = 0)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG((screen.x * 65536 + 32768) / ::GetSystemMetrics(SM_CXSCREEN));
    in.mi.dy = LONG((screen.y * 65536 + 32768) / ::GetSystemMetrics(SM_CYSCREEN));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    return in;
}

inline INPUT Button(DWORD flags, DWORD data = 0)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    in.mi.mouseData = data;
    return in;
}

inline void LeftClick(POINT screen)
{
    INPUT in[3] = {MoveTo(screen), Button(MOUSEEVENTF_LEFTDOWN), Button(MOUSEEVENTF_LEFTUP)};
    ::SendInput(3, in, sizeof(INPUT));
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
