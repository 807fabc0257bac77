// Test doubles of the skin window model: a recording theme, a window whose
// platform operations work in memory, and a control that records its events.
#pragma once

#include "controls/Control.h"
#include "window/ThemeOps.h"
#include "window/Win32WindowSurface.h"
#include "window/Window.h"
#include "gfx/tests/BmpFile.h"

#include <string>
#include <utility>
#include <vector>

// What the control tests paint: the window's ground, and a control's four
// images (Normal, MouseOver, Pressed, Disabled) each in a colour of its own.
const SkinColor kGround = Rgb(0, 100, 0);
const SkinColor kFrames[4] = {Rgb(200, 0, 0), Rgb(0, 0, 200), Rgb(200, 200, 200), Rgb(90, 90, 90)};

class RecordingTheme : public ThemeOps {
public:
    int HandleControlMessage(const std::string& name, int code) override;
    void OnKeyChar(int code) override { keys.push_back(code); }
    bool OnSystemCommand(int id) override
    {
        commands.push_back(id);
        return id == 6900;
    }
    void ChangeVolume(int steps) override { wheel.push_back(steps); }
    void ToggleMute() override { ++mutes; }
    void QueryVolume() override { ++volumeQueries; }
    void InitControls() override { ++initControls; }
    void ApplyWindowSettings() override {}
    void OnWindowCreated() override { ++created; }
    void DropFiles(const std::vector<std::string>& files) override { drops.push_back(files); }

    std::vector<std::pair<std::string, int>> Messages();
    // The codes of the messages, in order.
    std::vector<int> Codes();
    void Clear();

    std::vector<int> keys, commands, wheel;
    int mutes = 0, volumeQueries = 0, initControls = 0, created = 0;
    std::vector<std::vector<std::string>> drops;

private:
    CriticalSection mutex_;
    std::vector<std::pair<std::string, int>> messages_;
};

// A window on no screen: its rectangle, work area and button are variables.
class MemoryWindow : public Window {
public:
    MemoryWindow(ThemeOps* theme, const std::string& name);

    int Run(SkinPoint&) override { return 30; }
    int Close() override { return 30; }
    int Show() override { return 0; }
    int Hide() override { return 0; }
    int Disable() override { return 0; }
    int Enable() override { return 0; }
    int SetTitle(const std::string&) override { return 0; }
    int SetMouseCapture(bool on) override
    {
        captured = on;
        return 0;
    }
    int ShowPointer(bool hide) override
    {
        ++(hide ? pointerHides : pointerShows);
        return 0;
    }
    int Minimize() override { return 0; }
    int Restore() override { return 0; }
    bool IsLeftButtonDown() override { return leftDown; }
    int GetWorkArea(int32_t& right, int32_t& bottom) override;
    int BringToFront() override { return 0; }
    int SetPointerPos(const SkinPoint& p) override
    {
        pointer = p;
        return 0;
    }
    int GetPointerPos(SkinPoint& p) override
    {
        p = pointer;
        return 0;
    }
    int MoveTo(const SkinRect& r) override
    {
        rect = r;
        return 0;
    }
    int GetRect(SkinRect& r) override
    {
        r = rect;
        return 0;
    }

    Win32WindowSurface* Surface() { return static_cast<Win32WindowSurface*>(surface); }
    // A pixel of the back buffer, in window coordinates.
    SkinColor Pixel(int x, int y);
    int LockCount() const { return lockCount; }

    SkinRect rect{100, 100, 300, 200};
    int32_t workRight = 1024, workBottom = 740;
    bool workAreaKnown = true;
    bool leftDown = true;
    bool captured = false;
    int pointerHides = 0, pointerShows = 0;
    SkinPoint pointer{0, 0};
};

// Records every event that its table lets through; a table like a button's.
class RecordingControl : public Control {
public:
    RecordingControl(Window* window, const std::string& name, const SkinRect& rect);

    void Init() override { events.push_back(ControlEvent::Initialised); }
    void HandleEvent(ControlEvent event, const SkinPoint&) override { events.push_back(event); }
    bool IsDragArea() override { return dragArea; }
    bool GetTextColor(SkinColor& out) override
    {
        if (!textControl)
            return false;
        out = color;
        return true;
    }
    // Drawing helpers open to the tests.
    using Control::DrawFrame;
    using Control::DrawState;

    std::vector<ControlEvent> events;
    bool dragArea = false;
    bool textControl = false;
};

extern const ControlTransition kButtonLikeTable[];
