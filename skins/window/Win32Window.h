// The skin window on Win32: a borderless pop-up shaped by its background's
// mask, running its own message loop on the thread that calls Run. It turns
// messages into the window model's operations and implements the platform
// operations of the model.
#pragma once

#include "window/Window.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <string>
#include <vector>

class Win32Bitmap;
class Win32WindowSurface;

class Win32Window : public Window {
public:
    Win32Window(ThemeOps* theme, const std::string& name);
    ~Win32Window() override;

    void SetOnTop(bool on) override;
    void SetToolWindow(bool on) override;
    void Init() override;
    void Timer() override;
    void Relayout() override;
    bool WaitForChange(unsigned long ms) override;

    int Run(SkinPoint& position) override;
    // Ends the message loop; the only way it ends. Safe from any thread; a
    // close that arrives during a window switch runs after it.
    int Close() override;
    int Show() override;
    int Hide() override;
    int Disable() override;
    int Enable() override;
    int SetTitle(const std::string& text) override;
    int SetMouseCapture(bool on) override;
    int ShowPointer(bool hide) override;
    int Minimize() override;
    int Restore() override;
    bool IsLeftButtonDown() override;
    int GetWorkArea(int32_t& right, int32_t& bottom) override;
    int BringToFront() override;
    int SetPointerPos(const SkinPoint& point) override;
    int GetPointerPos(SkinPoint& point) override;
    int MoveTo(const SkinRect& rect) override;
    int GetRect(SkinRect& rect) override;
    void ServeMessages() override;

    // The theme's window switch: takes over other's panels; may be called
    // from another thread.
    int ChangeWindow(Window& other);
    // Builds one palette for the theme's bitmaps on a palette screen.
    void Quantise(const std::vector<Win32Bitmap*>& bitmaps);
    HWND GetHandle() const { return hwnd; }
    HPALETTE GetPalette() const { return palette; }

    // The volume refresh is the mixer's own notice: whoever opens the mixer
    // with this window as its callback (the outputs do, with the engine
    // property "MainWindow") makes it post MM_MIXM_CONTROL_CHANGE here when
    // a volume changes, in Kova or outside it.
    static constexpr UINT kQueryVolumeMessage = MM_MIXM_CONTROL_CHANGE;
    // Private messages: the close that ends the loop, and the release of a
    // capture and a hidden pointer that a replaced control left.
    static constexpr UINT kCloseMessage = WM_APP + 0x37;
    static constexpr UINT kReleasePointerMessage = WM_APP + 0x38;

    // Where the palette decision looks: a seam for tests on true-colour screens.
    static bool (*IsPaletteScreen)();

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void DropFiles(HDROP drop);
    void OnToolTipText(NMHDR* header);
    void UpdateTooltips();
    void CheckPointerInside();
    void AddSystemMenu();
    void ApplyRegion(bool redraw);
    Win32WindowSurface* Surface() const;
    bool Usable() const { return hwnd && !busy; }

private:
    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void UserClose();
    void EndLoop();
    // Gives back the mouse and shows the pointer again, as the drag that took
    // them would have at its end; on the window's thread, whose they are.
    void ReleasePointer();

    HWND hwnd = nullptr;
    HPALETTE palette = nullptr;
    int32_t x = 0, y = 0;
    Mutex messageLock;
    bool pointerInside = false;
    std::atomic<bool> busy{false};
    bool shown = false;
    std::atomic<bool> closeRequested{false};
    HMENU systemMenu = nullptr;  // stays loaded while its entry is in the system menu
    int toolCount = 0;
    // How often controls hid the pointer and have not shown it again.
    std::atomic<int> pointerHides{0};
};
