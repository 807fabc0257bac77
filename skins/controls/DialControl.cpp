/*
 * Turns vertical pointer movement into a picture frame and a value between 0 and 100. The
 * transition table keeps the control in Dragging from the press until ButtonUp, and HandleEvent
 * compares that state with dragActive to find where a drag begins and ends. The start captures the
 * pointer and saves its position, moves turn the frame and send ValueChanging, and the end
 * restores the position and sends ValueSet. HandleEvent lets go of the lock before it calls the
 * window, Send or DrawFrame.
 */
#include "controls/DialControl.h"

#include "window/Window.h"

namespace {

using S = ControlState;
using E = ControlEvent;
constexpr int32_t I(S s) { return int32_t(s); }
constexpr int32_t I(E e) { return int32_t(e); }

const ControlTransition kDialTable[] = {
    {I(S::Normal), I(E::Show), I(S::Normal)},
    {I(S::Normal), I(E::MouseEnter), I(S::MouseOver)},
    {I(S::Normal), I(E::Disable), I(S::Disabled)},
    {I(S::Normal), I(E::Hide), I(S::Hidden)},
    {I(S::MouseOver), I(E::MouseLeave), I(S::Normal)},
    {I(S::MouseOver), I(E::ButtonDown), I(S::Dragging)},
    {I(S::MouseOver), I(E::Disable), I(S::Disabled)},
    {I(S::Disabled), I(E::Enable), I(S::Normal)},
    {I(S::Disabled), I(E::MouseEnter), I(S::DisabledMouseOver)},
    {I(S::DisabledMouseOver), I(E::MouseLeave), I(S::Disabled)},
    {I(S::Dragging), I(E::MouseMove), I(S::Dragging)},
    {I(S::Dragging), I(E::ButtonUp), I(S::MouseOver)},
    {I(S::Hidden), I(E::Show), I(S::Normal)},
    {kAnyState, I(E::ValueChanged), kKeepState},
    {kEndOfTable, 0, 0},
};

}  // namespace

DialControl::DialControl(Window* owner, const std::string& controlName, int frames, int pixels)
    : Control(owner, controlName, kDialTable), numFrames(frames), pixelsPerFrame(pixels)
{
}

int DialControl::Frame()
{
    CriticalSectionLock hold(lock);
    return frame;
}

// Counts of 0 or less have no frame to show.
void DialControl::Init()
{
    int shown, count;
    {
        CriticalSectionLock hold(lock);
        shown = frame;
        count = numFrames;
    }
    if (count > 0)
        DrawFrame(shown, count, nullptr, true);
}

void DialControl::HandleEvent(ControlEvent event, const SkinPoint& argument)
{
    if (PanelHidden())
        return;
    if (event == E::Show)
        Init();
    else if (event == E::MouseEnter)
        Send(ControlMessageCode::PointerEntered);
    else if (event == E::MouseLeave)
        Send(ControlMessageCode::PointerLeft);
    if (event == E::ButtonDown) {
        CriticalSectionLock hold(lock);
        lastY = argument.y;
    }

    Window* owner;
    bool dragging, active;
    {
        CriticalSectionLock hold(lock);
        owner = window;
        dragging = state == S::Dragging;
        active = dragActive;
    }
    if (!owner)
        return;
    // The three branches exclude each other, so the event that starts or ends a drag does not also
    // turn the dial.
    if (dragging && !active) {
        SkinPoint pointer;
        owner->GetPointerPos(pointer);
        {
            CriticalSectionLock hold(lock);
            dragActive = true;
            savedPointer = pointer;
        }
        owner->SetCapture(this);
        owner->ShowPointer(true);
    } else if (!dragging && active) {
        SkinPoint pointer;
        {
            CriticalSectionLock hold(lock);
            dragActive = false;
            pointer = savedPointer;
        }
        owner->ReleaseCapture();
        owner->SetPointerPos(pointer);
        owner->ShowPointer(false);
        Send(ControlMessageCode::ValueSet);
    } else if (event == E::MouseMove && dragging) {
        int shown = 0, count = 0;
        bool changed = false, turned = false;
        {
            CriticalSectionLock hold(lock);
            if (pixelsPerFrame <= 0)
                return;
            // A move shorter than one frame returns with lastY unchanged, so slow movement adds
            // up: at 4 pixels a frame, moves of 3 and then 2 give 0 and then 5 / 4 = 1 step.
            int steps = (argument.y - lastY) / pixelsPerFrame;
            if (steps == 0)
                return;
            if (numFrames > 0) {
                // A remainder of a negative number is negative or zero in C++, hence the added
                // numFrames: from frame 0 of 10, one step gives -1 and then 9.
                frame = ((frame - steps) % numFrames + numFrames) % numFrames;
                turned = true;
            }
            shown = frame;
            count = numFrames;
            int32_t v = intValue - steps;
            // The frame wraps round but the value does not: a result outside 0 to 100 is dropped,
            // and no ValueChanging goes out for it.
            if (v >= 0 && v <= 100) {
                intValue = v;
                changed = true;
            }
            lastY = argument.y;
        }
        if (turned)
            DrawFrame(shown, count, nullptr, true);
        if (changed)
            Send(ControlMessageCode::ValueChanging);
    }
}
