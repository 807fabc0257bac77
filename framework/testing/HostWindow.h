// A top-level window for controls under test; destroyed with the object.
#pragma once

#include "KovaFx.h"

// The window lives from constructor to destructor, both on one thread: DestroyWindow fails from
// any other.
class TestHostWindow {
public:
    TestHostWindow()
        : hwnd_(::CreateWindowExA(0, "STATIC", "Kova test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 480,
                                  360, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr))
    {
    }
    ~TestHostWindow()
    {
        // Null when CreateWindowExA failed, which only hwnd() shows.
        if (hwnd_)
            ::DestroyWindow(hwnd_);
    }
    // A copy would destroy the same window twice.
    TestHostWindow(const TestHostWindow&) = delete;
    TestHostWindow& operator=(const TestHostWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    CWnd* wnd() const { return CWnd::FromHandle(hwnd_); }

private:
    HWND hwnd_;
};
