// The platform-neutral skin window: its panels and surface, controls found by
// name, mouse input turned into control events and window drags with edge
// snapping, and the switch to another window's panels. The platform class
// (Win32Window) supplies creation, the message loop and the system calls.
#pragma once

#include "window/Panel.h"

#include "Mutex.h"
#include "Semaphore.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class Control;
class ThemeOps;
class WindowSurface;

class Window {
public:
    Window(ThemeOps* theme, const std::string& name);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual void SetOnTop(bool on) { onTop = on; }
    virtual void SetToolWindow(bool on) { toolWindow = on; }
    virtual void SetPosition(const SkinPoint& point);
    virtual void MouseMove(const SkinPoint& point);
    virtual void ButtonDown(const SkinPoint& point);
    virtual void ButtonUp(const SkinPoint& point);
    virtual void DoubleClick(const SkinPoint& point);
    virtual void MouseWheel(int steps);
    virtual void PointerEntered();
    virtual void PointerLeft();
    virtual void MiddleButtonDown(const SkinPoint& point);
    virtual void MiddleButtonUp(const SkinPoint& point);
    virtual void SetCapture(Control* control);
    virtual void ReleaseCapture();
    virtual void Init();
    virtual void Timer();
    virtual void CopyFrom(Window& other);

    // Platform operations: 0 done, 2 the system call failed, 30 no window.
    virtual int Run(SkinPoint& position) = 0;
    virtual int Close() = 0;
    virtual int Show() = 0;
    virtual int Hide() = 0;
    virtual int Disable() = 0;
    virtual int Enable() = 0;
    virtual int SetTitle(const std::string& text) = 0;
    virtual int SetMouseCapture(bool on) = 0;
    virtual int ShowPointer(bool hide) = 0;
    virtual int Minimize() = 0;
    virtual int Restore() = 0;
    virtual bool IsLeftButtonDown() = 0;
    virtual int GetWorkArea(int32_t& right, int32_t& bottom) = 0;
    virtual int BringToFront() = 0;

    virtual void Relayout();

    virtual int SetPointerPos(const SkinPoint& point) = 0;
    virtual int GetPointerPos(SkinPoint& point) = 0;
    virtual int MoveTo(const SkinRect& rect) = 0;
    virtual int GetRect(SkinRect& rect) = 0;

    virtual void ServeMessages() {}
    // The shared lock: any number of holders, re-entrant by counting; it
    // counts each thread's holds as well, for Released.
    virtual void Lock();
    virtual void Unlock();
    virtual bool IsChanging() { return changing; }
    // Waits, at most `ms`, for a window switch running on another thread to
    // end; true once none runs.
    virtual bool WaitForChange(unsigned long ms) { return !changing; }
    // The exclusive lock, taken only to switch windows; it keeps the window's
    // messages flowing while it waits for the shared holders.
    virtual void LockExclusive();
    virtual void UnlockExclusive();

    void AddPanel(Panel* panel);
    int ControlEnable(const std::string& name, bool set, bool& value);
    int ControlIntValue(const std::string& name, bool set, int32_t& value);
    int ControlStringValue(const std::string& name, bool set, std::string& value);
    int ControlColor(const std::string& name, const SkinColor& color);
    int ControlDesc(const std::string& name, std::string& out);
    int ControlRect(const std::string& name, SkinRect& out);
    int ControlTextColor(const std::string& name, SkinColor& out);
    bool HasControl(const std::string& name);
    Control* ControlAt(const SkinPoint& point);
    void CollectTips(std::vector<ControlTip>& out);
    int ControlMessage(Control* control, int code);
    void SetBorrowed(bool on);
    void SetTimerEnabled(bool on) { timerEnabled = on; }
    bool IsTimerEnabled() const { return timerEnabled; }
    WindowSurface* GetSurface() { return surface; }
    void GetName(std::string& out) { out = name; }
    void KeyChar(int code);
    bool SystemCommand(int id);
    void QueryVolume();
    // Places a window of a new size where oldRect stood, inside the work area,
    // keeping it on the edges the old one touched.
    void FitRect(const SkinRect& oldRect, int width, int height, SkinRect& out);

    // For one scope the calling thread holds none of the shared lock: a window
    // switch or a theme reload waits for every holder, and a control's message
    // reaches the theme with as many holds as the calls it came through took.
    // The scope's end takes back as many as it gave up.
    class Released {
    public:
        explicit Released(Window& window);
        ~Released();
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        Window& window_;
        int32_t holds_;
    };

    const std::vector<Panel*>& Panels() const { return panels; }
    ThemeOps* GetTheme() const { return theme; }
    bool IsOnTop() const { return onTop; }
    bool IsToolWindow() const { return toolWindow; }
    Control* Hovered() const { return hover; }
    Control* PressedControl() const { return pressedControl; }
    bool IsDragging() const { return dragging; }

protected:
    // The shared lock for one scope.
    class SharedLock {
    public:
        explicit SharedLock(Window& window) : window_(window) { window_.Lock(); }
        ~SharedLock() { window_.Unlock(); }
        SharedLock(const SharedLock&) = delete;
        SharedLock& operator=(const SharedLock&) = delete;

    private:
        Window& window_;
    };

    SkinPoint ToWindow(const SkinPoint& screen);
    void SurfaceSize(int& width, int& height);
    // With lockMutex held: the calling thread's row of holders, or its end.
    std::vector<std::pair<std::thread::id, int32_t>>::iterator HoldsOfThisThread();

    std::string name;
    std::vector<Panel*> panels;
    WindowSurface* surface = nullptr;
    bool dragging = false;
    bool pressed = false;
    ThemeOps* theme;
    Control* hover = nullptr;
    Control* pressedControl = nullptr;
    Control* capture = nullptr;
    SkinPoint lastPoint;
    bool onTop = false;
    bool toolWindow = false;
    bool borrowed = false;
    std::atomic<bool> changing{false};  // read by the threads that show events
    SkinRect dragRect;
    int32_t workRight = 0;
    int32_t workBottom = 0;
    bool timerEnabled = false;
    Mutex lockMutex;
    Semaphore lockSemaphore;
    int32_t lockCount = 0;
    // The shared holds of each thread that has any, under lockMutex.
    std::vector<std::pair<std::thread::id, int32_t>> holders;
    bool hasPosition = false;
    SkinPoint position;
};
