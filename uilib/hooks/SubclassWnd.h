// CCSubclassWnd: lets an object that is not a window watch the messages of a
// window that other code owns, by replacing the window's procedure. Several
// hooks may sit on one window: a message reaches the newest first, each passes
// it on (WindowProc's default) to the one installed before it, and the oldest
// hands it to the window's own procedure.
#pragma once

#include "KovaFx.h"

class CCSubclassWnd : public CObject {
    DECLARE_DYNAMIC(CCSubclassWnd)
public:
    CCSubclassWnd() = default;
    ~CCSubclassWnd() override;
    CCSubclassWnd(const CCSubclassWnd&) = delete;
    CCSubclassWnd& operator=(const CCSubclassWnd&) = delete;

    // A window hooks (an object already hooked is unhooked first), null unhooks.
    BOOL HookWindow(HWND hWnd);
    BOOL IsHooked() const { return m_hWnd != nullptr; }
    HWND GetHwnd() const { return m_hWnd; }

    // The number of windows hooked now.
    static int HookCount();

    // Derived hooks handle what they want and call this for the rest.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // Passes the message being handled on, unchanged.
    LRESULT Default();

protected:
    HWND m_hWnd = nullptr;
    WNDPROC m_pOldWndProc = nullptr;   // the window's own procedure, shared by all its hooks
    CCSubclassWnd* m_pNext = nullptr;  // the hook installed before this one

private:
    void Unhook();
    friend LRESULT CALLBACK HookWndProc(HWND, UINT, WPARAM, LPARAM);
};

// The procedure every hooked window gets.
LRESULT CALLBACK HookWndProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp);
