/*
 * Turns pointer events into clicks. Control::Transition looks an event up in kButtonTable, sets
 * the new state and calls HandleEvent, which reports the pointer entering or leaving, acts on a
 * completed click and repaints. A click opens the target window, toggles a panel or sends
 * Activated, tried in that order. Fields are read and written under the control's lock, while
 * messages and drawing run after it is released. Init has to follow the bitmap and position
 * setters, as it derives the images and size from them.
 */
#include "controls/ButtonControl.h"

#include "window/Panel.h"
#include "window/Window.h"
#include "window/WindowSurface.h"

namespace {

using S = ControlState;
using E = ControlEvent;
constexpr int32_t I(S s) { return int32_t(s); }
constexpr int32_t I(E e) { return int32_t(e); }

// Transition drops a pair that has no row here. ButtonUp is listed from Pressed alone, so when the
// pointer leaves a pressed button the state becomes Normal and the later release is no click.
const ControlTransition kButtonTable[] = {
    {I(S::Normal), I(E::MouseEnter), I(S::MouseOver)},
    {I(S::Normal), I(E::Disable), I(S::Disabled)},
    {I(S::Normal), I(E::Hide), I(S::Hidden)},
    {I(S::Normal), I(E::Show), I(S::Normal)},
    {I(S::MouseOver), I(E::MouseLeave), I(S::Normal)},
    {I(S::MouseOver), I(E::ButtonDown), I(S::Pressed)},
    {I(S::MouseOver), I(E::Disable), I(S::Disabled)},
    {I(S::MouseOver), I(E::Hide), I(S::Hidden)},
    {I(S::MouseOver), I(E::Show), I(S::MouseOver)},
    {I(S::Pressed), I(E::ButtonUp), I(S::MouseOver)},
    {I(S::Pressed), I(E::Disable), I(S::Disabled)},
    {I(S::Pressed), I(E::MouseLeave), I(S::Normal)},
    {I(S::Pressed), I(E::Show), I(S::Pressed)},
    {I(S::Disabled), I(E::Enable), I(S::Normal)},
    {I(S::Disabled), I(E::MouseEnter), I(S::DisabledMouseOver)},
    {I(S::DisabledMouseOver), I(E::MouseLeave), I(S::Disabled)},
    {I(S::Hidden), I(E::Show), I(S::Normal)},
    {kEndOfTable, 0, 0},
};

}  // namespace

ButtonControl::ButtonControl(Window* owner, const std::string& controlName) : Control(owner, controlName, kButtonTable)
{
}

ButtonControl::ButtonControl(Window* owner, const std::string& controlName, const std::string& url)
    : Control(owner, controlName, kButtonTable)
{
    stringValue = url;
}

void ButtonControl::SetTargetWindow(const std::string& target)
{
    CriticalSectionLock hold(lock);
    targetWindow = target;
}

// The pointer is stored, not owned, so the panel must still exist when a click toggles it.
void ButtonControl::SetTogglePanel(Panel* target)
{
    CriticalSectionLock hold(lock);
    togglePanel = target;
}

void ButtonControl::Init()
{
    {
        CriticalSectionLock hold(lock);
        state = S::Normal;
        if (!hasStateBitmaps) {
            // Four equal parts: Normal, MouseOver, Pressed, Disabled.
            UseStateImages({CutButtonImages(bitmapRect, horizontalFrames)});
        }
        SizeFromNormalImage();
    }
    // The table has no row for Initialised, so Transition would drop it. The direct call makes the
    // first paint.
    HandleEvent(E::Initialised, SkinPoint());
}

void ButtonControl::Redraw()
{
    EraseBackground();
    SkinRect r;
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        r = rect;
        owner = window;
    }
    if (owner && owner->GetSurface())
        owner->GetSurface()->Invalidate(SkinRect{r.left, r.top, r.right + 1, r.bottom + 1});
    DrawState(GetState(), 0, nullptr, true);
}

void ButtonControl::HandleEvent(ControlEvent event, const SkinPoint&)
{
    if (PanelHidden())
        return;
    if (event == E::MouseEnter)
        Send(ControlMessageCode::PointerEntered);
    else if (event == E::MouseLeave)
        Send(ControlMessageCode::PointerLeft);
    // Transition has already moved Pressed to MouseOver by now, so this pair means a completed
    // click.
    if (event == E::ButtonUp && GetState() == S::MouseOver) {
        std::string target;
        Panel* toggle;
        bool reload;
        {
            CriticalSectionLock hold(lock);
            target = targetWindow;
            toggle = togglePanel;
            // Decided before the message: a reload deletes this button while
            // the theme handles it, so nothing of it may be touched after.
            reload = name == "ReloadTheme";
        }
        if (!target.empty()) {
            {
                // The message carries just the control and a code, so the window's name travels in
                // stringValue, replacing any URL held there.
                CriticalSectionLock hold(lock);
                stringValue = target;
            }
            Send(ControlMessageCode::ChangeWindow);
            return;
        }
        if (toggle) {
            toggle->Toggle();
            Send(ControlMessageCode::PanelToggled);
            {
                // The toggle and its message ran unlocked, so the state is set again before
                // drawing.
                CriticalSectionLock hold(lock);
                state = S::MouseOver;
            }
            DrawState(S::MouseOver, 0, nullptr, true);
            return;
        }
        if (reload) {
            Send(ControlMessageCode::Activated);
            return;
        }
        Send(ControlMessageCode::Activated);
    }
    Redraw();
}

// Transparent pixels inside the rectangle do not count as the button.
bool ButtonControl::HitTest(const SkinPoint& point) { return Control::HitTest(point) && ImageOpaqueAt(point, 0); }

bool ButtonControl::IsDragArea()
{
    CriticalSectionLock hold(lock);
    return name == "WindowStatus";
}
