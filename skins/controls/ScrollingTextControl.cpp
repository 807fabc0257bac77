/*
 * Handles the events and the scrolling that text controls share, leaving the painting to Draw and
 * DrawScrolled of the derived class. Draw decides through wantsTimer whether ticks scroll the
 * text; ScrollStep then moves scrollOffset and has the text painted there. Both are called without
 * the lock held.
 */
#include "controls/ScrollingTextControl.h"

namespace {

using S = ControlState;
using E = ControlEvent;
// The table holds plain integers, so that kAnyState and kEndOfTable can stand beside the states.
constexpr int32_t I(S s) { return int32_t(s); }
constexpr int32_t I(E e) { return int32_t(e); }

// A pressed text ignores new values and ticks: it redraws at the release.
// A double click reaches every kind; only the system-font text reports it.
const ControlTransition kTextTable[] = {
    {I(S::Normal), I(E::ValueChanged), I(S::Normal)},
    {I(S::Normal), I(E::Show), I(S::Normal)},
    {I(S::Normal), I(E::Tick), I(S::Normal)},
    {I(S::Normal), I(E::MouseEnter), I(S::MouseOver)},
    {I(S::Normal), I(E::Hide), I(S::Hidden)},
    {I(S::MouseOver), I(E::ValueChanged), I(S::MouseOver)},
    {I(S::MouseOver), I(E::Tick), I(S::MouseOver)},
    {I(S::MouseOver), I(E::MouseLeave), I(S::Normal)},
    {I(S::MouseOver), I(E::ButtonDown), I(S::Pressed)},
    {I(S::Pressed), I(E::ButtonUp), I(S::MouseOver)},
    {I(S::Pressed), I(E::MouseLeave), I(S::Normal)},
    {I(S::Hidden), I(E::Show), I(S::Normal)},
    {kAnyState, I(E::DoubleClick), kKeepState},
    {kEndOfTable, 0, 0},
};

}  // namespace

// Lets other text-like controls use the same transitions; the table is static, so the pointer
// stays valid.
const ControlTransition* TextTable() { return kTextTable; }

ScrollingTextControl::ScrollingTextControl(Window* owner, const std::string& controlName)
    : Control(owner, controlName, kTextTable)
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
                // A value set during the press changed stringValue without a Draw, and this
                // comparison finds it.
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
        // The last Draw found that the text fits, so it stays still.
        if (!wantsTimer)
            return;
        scrollOffset += 5;
        offset = scrollOffset;
    }
    EraseBackground();
    int wrapped = DrawScrolled(offset);
    // With a text of 150 pixels and a gap of 20, offset 175 returns -5. The offset becomes 5,
    // where the second copy would have stood, so the eye sees no jump.
    if (wrapped < 0) {
        // Past the text and its gap: start again by the excess, seamlessly.
        {
            CriticalSectionLock hold(lock);
            scrollOffset = -wrapped;
        }
        DrawScrolled(-wrapped);
    }
}
