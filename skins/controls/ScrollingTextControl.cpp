#include "controls/ScrollingTextControl.h"

ScrollingTextControl::ScrollingTextControl(Window* owner, const std::string& controlName,
                                           const ControlTransition* table)
    : Control(owner, controlName, table)
{
}

int ScrollingTextControl::ScrollOffset()
{
    CriticalSectionLock hold(lock);
    return scrollOffset;
}

void ScrollingTextControl::HandleEvent(ControlEvent event, const SkinPoint&)
{
    switch (event) {
    case ControlEvent::ButtonUp:
        if (GetState() != ControlState::MouseOver)
            break;
        {
            bool stale;
            {
                CriticalSectionLock hold(lock);
                stale = drawnText != stringValue;
            }
            if (stale)
                Draw();
        }
        Send(ControlMessageCode::Activated);
        break;
    case ControlEvent::Show:
    case ControlEvent::ValueChanged: Draw(); break;
    case ControlEvent::MouseEnter: Send(ControlMessageCode::PointerEntered); break;
    case ControlEvent::MouseLeave: Send(ControlMessageCode::PointerLeft); break;
    case ControlEvent::DoubleClick: Send(ControlMessageCode::DoubleClicked); break;
    case ControlEvent::Tick: ScrollStep(); break;
    default: break;
    }
}

void ScrollingTextControl::ScrollStep()
{
    if (PanelHidden())
        return;
    int offset;
    {
        CriticalSectionLock hold(lock);
        if (!wantsTimer)
            return;
        scrollOffset += 5;
        offset = scrollOffset;
    }
    EraseBackground();
    int wrapped = DrawScrolled(offset);
    if (wrapped < 0) {
        // Past the text and its gap: start again by the excess, seamlessly.
        {
            CriticalSectionLock hold(lock);
            scrollOffset = -wrapped;
        }
        DrawScrolled(-wrapped);
    }
}
