/*
 * Holds the platform-independent behaviour of a skin window: it passes mouse input, timer ticks
 * and requests by control name on to its panels, and reports to the theme. Mouse handlers turn a
 * screen point into window coordinates, look up the control there and send it transitions, with
 * hover, pressedControl, capture and dragging as the state carried between calls. Most operations
 * run under a shared lock, while CopyFrom takes it exclusively to replace the panels and surface.
 * The surface has to be composed before its back buffer is made, and both come before the controls
 * are set up.
 */
#include "window/Window.h"

#include "controls/Control.h"
#include "window/ThemeOps.h"
#include "window/WindowSurface.h"

#include <algorithm>
#include <cstdlib>

Window::Window(ThemeOps* owner, const std::string& windowName) : name(windowName), theme(owner)
{
    // Room for the threads that take the lock (the window's, the player's and
    // a few more), so that a hold allocates nothing while lockMutex is held.
    holders.reserve(8);
}

// A borrowed window leaves its surface and panels alone, as they belong to another window.
// Otherwise both are deleted here, each panel's controls before the panel itself.
Window::~Window()
{
    if (borrowed)
        return;
    delete surface;
    for (Panel* panel : panels) {
        panel->DeleteControls();
        delete panel;
    }
}

// Only records the position; nothing is moved here.
void Window::SetPosition(const SkinPoint& point)
{
    position = point;
    hasPosition = true;
}

SkinPoint Window::ToWindow(const SkinPoint& screen)
{
    // Starting from zeros leaves the point unchanged if GetRect writes nothing. With the window at
    // 200, 100 the screen point 230, 110 becomes 30, 10.
    SkinRect r{0, 0, 0, 0};
    GetRect(r);
    return SkinPoint{screen.x - r.left, screen.y - r.top};
}

// Without a surface both sizes are 0.
void Window::SurfaceSize(int& width, int& height)
{
    SkinRect r{0, 0, 0, 0};
    if (surface)
        surface->GetRect(r);
    width = r.right - r.left;
    height = r.bottom - r.top;
}

// --- the shared/exclusive lock ---------------------------------------------

void Window::Lock()
{
    // lockCount is the number of shared holds, 0 when free and -1 under an exclusive hold.
    // lockMutex guards it and holders only briefly and is never kept while waiting. A thread may
    // take the shared lock again while it has it, since only a negative count makes it wait.
    lockMutex.Acquire();
    bool waited = false;
    while (lockCount < 0) {
        lockMutex.Release();
        lockSemaphore.Wait();
        waited = true;
        lockMutex.Acquire();
    }
    ++lockCount;
    // Holds are also counted per thread, so that Released can tell how many belong to the current
    // one.
    auto mine = HoldsOfThisThread();
    if (mine == holders.end())
        holders.emplace_back(std::this_thread::get_id(), 1);
    else
        ++mine->second;
    lockMutex.Release();
    // One signal ends an exclusive hold however many shared lockers wait:
    // pass the wake-up on to the next one.
    if (waited)
        lockSemaphore.Signal();
}

void Window::Unlock()
{
    lockMutex.Acquire();
    --lockCount;
    auto mine = HoldsOfThisThread();
    // The entry goes with the thread's last hold: the last element is moved into its place, as the
    // order of holders does not matter.
    if (mine != holders.end() && --mine->second == 0) {
        *mine = holders.back();
        holders.pop_back();
    }
    // Signals on every release, even with other holds left; a waiter tests lockCount again after
    // waking.
    lockSemaphore.Signal();
    lockMutex.Release();
}

// Call with lockMutex held, and use the iterator only as long as it is: another thread's Lock or
// Unlock can add or remove entries.
std::vector<std::pair<std::thread::id, int32_t>>::iterator Window::HoldsOfThisThread()
{
    std::thread::id me = std::this_thread::get_id();
    return std::find_if(holders.begin(), holders.end(), [me](const auto& h) { return h.first == me; });
}

// Gives up all shared holds of this thread for the length of a scope, so that an exclusive locker
// can get through. A thread three holds deep unlocks three times here and locks three times at the
// end.
Window::Released::Released(Window& window) : window_(window)
{
    window_.lockMutex.Acquire();
    auto mine = window_.HoldsOfThisThread();
    holds_ = mine == window_.holders.end() ? 0 : mine->second;
    // Released before the loop, because Unlock acquires lockMutex itself.
    window_.lockMutex.Release();
    for (int32_t i = 0; i < holds_; ++i)
        window_.Unlock();
}

// Waits if an exclusive hold is in force. Panels and controls looked up before the scope may have
// been replaced by now and must be looked up again.
Window::Released::~Released()
{
    for (int32_t i = 0; i < holds_; ++i)
        window_.Lock();
}

void Window::LockExclusive()
{
    // The caller must have no shared hold of its own, as that would keep lockCount above 0 and the
    // loop would not end. Messages are served between tries, and the time limit on the wait brings
    // that round again even without a signal.
    lockMutex.Acquire();
    while (lockCount > 0) {
        lockMutex.Release();
        ServeMessages();
        lockSemaphore.Wait(50);
        lockMutex.Acquire();
    }
    lockCount = -1;
    lockMutex.Release();
}

void Window::UnlockExclusive()
{
    // One signal is enough for several waiting shared lockers, since each one that waited signals
    // again in Lock.
    lockMutex.Acquire();
    lockCount = 0;
    lockSemaphore.Signal();
    lockMutex.Release();
}

// --- mouse input --------------------------------------------------------------

namespace {

// A left or top edge strictly within 10 pixels of 0 moves onto it; a right or
// bottom edge within 10 pixels (inclusive) of the work area's edge likewise.
void Snap(SkinRect& r, int32_t workRight, int32_t workBottom)
{
    // Both edges of an axis move by the same shift, so the size stays. With a work area 1920 wide,
    // a right edge at 1913 shifts by 7. If both sides are in reach, the right or bottom one wins,
    // being tested last.
    int shift = 0;
    if (r.left > -10 && r.left < 10)
        shift = -r.left;
    if (std::abs(r.right - workRight) <= 10)
        shift = workRight - r.right;
    r.left += shift;
    r.right += shift;
    shift = 0;
    if (r.top > -10 && r.top < 10)
        shift = -r.top;
    if (std::abs(r.bottom - workBottom) <= 10)
        shift = workBottom - r.bottom;
    r.top += shift;
    r.bottom += shift;
}

}  // namespace

// Handles the cases in a fixed order: a window drag, then a captured control, then the change of
// hover. The first two return early, so hover stays as it was during them.
void Window::MouseMove(const SkinPoint& point)
{
    SharedLock hold(*this);
    if (dragging) {
        int dx = point.x - lastPoint.x, dy = point.y - lastPoint.y;
        dragRect.left += dx;
        dragRect.right += dx;
        dragRect.top += dy;
        dragRect.bottom += dy;
        // dragRect follows the pointer unsnapped and only the copy snaps. At left 6 the window
        // sits at 0, and 4 pixels further on it jumps to 10. If the snapped place were kept
        // instead, slow movement could never leave the edge.
        SkinRect moved = dragRect;
        // A zero work area means ButtonDown could not get one, and the window then moves without
        // snapping.
        if (workRight > 0 && workBottom > 0)
            Snap(moved, workRight, workBottom);
        lastPoint = point;
        MoveTo(moved);
        return;
    }
    if (pressed && !IsLeftButtonDown()) {
        // Released outside the window.
        pressed = false;
        pressedControl = nullptr;
    }
    SkinPoint at = ToWindow(point);
    // A control with the capture gets the move wherever the pointer is.
    if (capture) {
        capture->Transition(ControlEvent::MouseMove, at);
        return;
    }
    Control* under = ControlAt(at);
    if (!under) {
        // pressedControl is kept here, so coming back to it with the button still down presses it
        // again.
        if (hover)
            hover->Transition(ControlEvent::MouseLeave, at);
        hover = nullptr;
        return;
    }
    // While a control is pressed no other one becomes hover. Sliding off sends the pressed control
    // a leave, and sliding back sends enter and button down to restore its pressed state.
    if (pressedControl) {
        if (hover && under != pressedControl) {
            hover->Transition(ControlEvent::MouseLeave, at);
            hover = nullptr;
        } else if (!hover && under == pressedControl) {
            hover = under;
            hover->Transition(ControlEvent::MouseEnter, at);
            hover->Transition(ControlEvent::ButtonDown, at);
        }
    } else if (!pressed && under != hover) {
        // Reached only with no button press pending. If pressedControl was cleared while pressed
        // is still set, hover waits until the release is noticed.
        if (hover)
            hover->Transition(ControlEvent::MouseLeave, at);
        hover = under;
        hover->Transition(ControlEvent::MouseEnter, at);
    }
    // Goes to the control under the pointer even while a different one is pressed.
    under->Transition(ControlEvent::MouseMove, at);
}

void Window::ButtonDown(const SkinPoint& point)
{
    SharedLock hold(*this);
    SkinPoint at = ToWindow(point);
    if (capture) {
        capture->Transition(ControlEvent::ButtonDown, at);
        return;
    }
    Control* under = ControlAt(at);
    // A press on empty ground or on a drag area falls through and starts dragging the window.
    if (under && !under->IsDragArea()) {
        pressed = true;
        // A press can arrive without a move before it, so the control is entered first and sees
        // enter before button down.
        if (under != hover) {
            if (hover)
                hover->Transition(ControlEvent::MouseLeave, at);
            hover = under;
            hover->Transition(ControlEvent::MouseEnter, at);
        }
        pressedControl = under;
        under->Transition(ControlEvent::ButtonDown, at);
        return;
    }
    dragging = true;
    // Without the mouse capture a fast drag would leave the window and the moves would stop
    // arriving.
    SetMouseCapture(true);
    SkinRect r{0, 0, 0, 0};
    GetRect(r);
    int width, height;
    SurfaceSize(width, height);
    // The size comes from the surface and only the place from the window.
    dragRect = SkinRect{r.left, r.top, r.left + width, r.top + height};
    lastPoint = point;
    // GetWorkArea returns 0 on success; zeroes after a failure turn snapping off for this drag.
    if (GetWorkArea(workRight, workBottom) != 0)
        workRight = workBottom = 0;
}

void Window::ButtonUp(const SkinPoint& point)
{
    SharedLock hold(*this);
    // The release that ends a window drag is not passed to any control.
    if (dragging) {
        dragging = false;
        SetMouseCapture(false);
        return;
    }
    pressed = false;
    pressedControl = nullptr;
    SkinPoint at = ToWindow(point);
    // Without a capture the release goes to the control now under the pointer, which need not be
    // the one that was pressed.
    Control* target = capture ? capture : ControlAt(at);
    if (target)
        target->Transition(ControlEvent::ButtonUp, at);
}

void Window::DoubleClick(const SkinPoint& point)
{
    SharedLock hold(*this);
    SkinPoint at = ToWindow(point);
    // The point only has to hit some control; the event itself goes to hover.
    if (ControlAt(at) && hover)
        hover->Transition(ControlEvent::DoubleClick, at);
}

void Window::MouseWheel(int steps)
{
    if (theme)
        theme->ChangeVolume(steps);
}

void Window::PointerEntered()
{
    SharedLock hold(*this);
    if (theme)
        theme->HandleControlMessage("WindowStatus", int(ControlMessageCode::WindowPointerEntered));
}

void Window::PointerLeft()
{
    SharedLock hold(*this);
    if (theme)
        theme->HandleControlMessage("WindowStatus", int(ControlMessageCode::WindowPointerLeft));
    // pressedControl survives, so a pointer that returns with the button down can press it again
    // in MouseMove.
    if (hover) {
        hover->Transition(ControlEvent::MouseLeave);
        hover = nullptr;
    }
}

void Window::MiddleButtonDown(const SkinPoint&) {}

void Window::MiddleButtonUp(const SkinPoint&)
{
    if (theme)
        theme->ToggleMute();
}

void Window::SetCapture(Control* control)
{
    {
        // The shared hold ends with this block, so the platform call below runs without it and
        // this call does not keep an exclusive locker waiting meanwhile.
        SharedLock hold(*this);
        capture = control;
    }
    SetMouseCapture(true);
}

void Window::ReleaseCapture()
{
    // Only the capture ends; hover and the pressed state stay for the next mouse event to settle.
    capture = nullptr;
    SetMouseCapture(false);
}

// --- set-up, timer, switching -------------------------------------------------

void Window::Init()
{
    // The order matters: the back buffer is sized from the composed background, each panel knows
    // its window before its controls are initialised, and the theme comes last, when all panels
    // are ready. CopyFrom runs this again after a switch.
    SharedLock hold(*this);
    if (surface) {
        surface->Compose(panels);
        surface->CreateBackBuffer();
    }
    for (Panel* panel : panels) {
        panel->SetWindow(this);
        panel->InitControls();
    }
    if (theme)
        theme->InitControls();
}

void Window::Relayout()
{
    SharedLock hold(*this);
    if (surface) {
        surface->Compose(panels);
        surface->CreateBackBuffer();
    }
    // The new back buffer holds only the background, so the controls are reset after it is made.
    for (Panel* panel : panels)
        panel->ResetControls();
    SkinRect r{0, 0, 0, 0};
    GetRect(r);
    int width, height;
    SurfaceSize(width, height);
    // The top left corner stays and the window takes the size of the newly composed surface.
    MoveTo(SkinRect{r.left, r.top, r.left + width, r.top + height});
    if (surface) {
        SkinRect all;
        surface->GetRect(all);
        surface->Invalidate(all);
    }
}

void Window::Timer()
{
    // Tested before the lock, so a disabled timer does not wait for a window switch.
    if (!timerEnabled)
        return;
    SharedLock hold(*this);
    for (Panel* panel : panels)
        panel->Timer();
}

void Window::CopyFrom(Window& other)
{
    // Afterwards both windows point to the same panels and surface, and the borrowed flag decides
    // which one deletes them. This window's former panels and surface are not deleted here. The
    // calling thread must have no shared hold, as LockExclusive would wait for it.
    LockExclusive();
    changing = true;
    name = other.name;
    theme = other.theme;
    dragging = other.dragging;
    hasPosition = other.hasPosition;
    position = other.position;
    onTop = other.onTop;
    // These point to controls of the panels about to be replaced.
    hover = capture = pressedControl = nullptr;
    panels = other.panels;
    for (Panel* panel : panels)
        panel->SetWindow(this);
    surface = other.surface;
    // Has to come before Init, whose shared lock would otherwise wait for this very hold. changing
    // stays set until Init is done.
    UnlockExclusive();
    Init();
    changing = false;
}

// --- by-name operations -------------------------------------------------------

void Window::AddPanel(Panel* panel)
{
    SharedLock hold(*this);
    // The order of adding counts: where panels overlap, ControlAt answers from the one added
    // first.
    panel->SetWindow(this);
    panels.push_back(panel);
}

int Window::ControlEnable(const std::string& n, bool set, bool& value)
{
    SharedLock hold(*this);
    // Every panel is asked, without stopping at a match. The result is 0 whether or not a panel
    // has the name; HasControl answers that question.
    for (Panel* panel : panels)
        panel->ControlEnable(n, set, value);
    return 0;
}

int Window::ControlIntValue(const std::string& n, bool set, int32_t& value)
{
    SharedLock hold(*this);
    for (Panel* panel : panels)
        panel->ControlIntValue(n, set, value);
    return 0;
}

int Window::ControlStringValue(const std::string& n, bool set, std::string& value)
{
    SharedLock hold(*this);
    for (Panel* panel : panels)
        panel->ControlStringValue(n, set, value);
    return 0;
}

int Window::ControlColor(const std::string& n, const SkinColor& color)
{
    SharedLock hold(*this);
    for (Panel* panel : panels)
        panel->ControlColor(n, color);
    return 0;
}

int Window::ControlDesc(const std::string& n, std::string& out)
{
    SharedLock hold(*this);
    for (Panel* panel : panels)
        panel->ControlDesc(n, out);
    // The result is the same whatever the panels answer, so the description has to be read from
    // out.
    return 2;
}

int Window::ControlRect(const std::string& n, SkinRect& out)
{
    SharedLock hold(*this);
    for (Panel* panel : panels)
        panel->ControlRect(n, out);
    return 2;
}

int Window::ControlTextColor(const std::string& n, SkinColor& out)
{
    SharedLock hold(*this);
    for (Panel* panel : panels)
        panel->ControlTextColor(n, out);
    return 2;
}

bool Window::HasControl(const std::string& n)
{
    SharedLock hold(*this);
    for (Panel* panel : panels)
        if (panel->HasControl(n))
            return true;
    return false;
}

// Expects window coordinates and takes no lock. The mouse handlers call it under their shared
// hold, which keeps CopyFrom from replacing the panels while the control is in use.
Control* Window::ControlAt(const SkinPoint& point)
{
    for (Panel* panel : panels)
        if (Control* control = panel->ControlAt(point))
            return control;
    return nullptr;
}

void Window::CollectTips(std::vector<ControlTip>& out)
{
    SharedLock hold(*this);
    // Old entries are dropped first, so out ends up with the tips of the visible panels only.
    out.clear();
    for (Panel* panel : panels)
        if (!panel->IsHidden())
            panel->CollectTips(out);
}

int Window::ControlMessage(Control* control, int code)
{
    SharedLock hold(*this);
    // The theme knows controls by name, so the pointer is turned into one here. Without a theme
    // the answer is 0.
    std::string controlName;
    control->GetName(controlName);
    return theme ? theme->HandleControlMessage(controlName, code) : 0;
}

void Window::SetBorrowed(bool on)
{
    // Deletes the surface the window has at this moment, so it belongs before CopyFrom; afterwards
    // it would delete the other window's surface. Repeating it with the flag already set deletes
    // nothing.
    if (on && !borrowed) {
        delete surface;
        surface = nullptr;
    }
    borrowed = on;
}

void Window::KeyChar(int code)
{
    if (theme)
        theme->OnKeyChar(code);
}

bool Window::SystemCommand(int id)
{
    SharedLock hold(*this);
    // False means that there is no theme or that it did not take the command.
    return theme && theme->OnSystemCommand(id);
}

void Window::QueryVolume()
{
    SharedLock hold(*this);
    if (theme)
        theme->QueryVolume();
}

void Window::FitRect(const SkinRect& oldRect, int width, int height, SkinRect& out)
{
    // Places the new size at the old top left corner and then shifts it into the work area. With a
    // right limit of 1920, an old rectangle from 1620 to 1920 and a new width of 400, it becomes
    // 1620 to 2020 and then 1520 to 1920.
    out = SkinRect{oldRect.left, oldRect.top, oldRect.left + width, oldRect.top + height};
    int32_t right = 0, bottom = 0;
    GetWorkArea(right, bottom);
    auto shiftX = [&out](int d) { out.left += d, out.right += d; };
    auto shiftY = [&out](int d) { out.top += d, out.bottom += d; };
    if (out.right > right)
        shiftX(right - out.right);
    if (out.bottom > bottom)
        shiftY(bottom - out.bottom);
    // Tested after the right edge, so a window wider than the work area has its left edge brought
    // back to 0.
    if (out.left < 0)
        shiftX(-out.left);
    if (out.top < 0)
        shiftY(-out.top);
    // A window that touched an edge keeps touching it. In the same example a new width of 200
    // gives 1620 to 1820, which shifts to 1720 to 1920. If it touched both sides, left and top
    // win, being applied last on their axes.
    if (oldRect.right == right)
        shiftX(right - out.right);
    if (oldRect.bottom == bottom)
        shiftY(bottom - out.bottom);
    if (oldRect.left == 0)
        shiftX(-out.left);
    if (oldRect.top == 0)
        shiftY(-out.top);
}
