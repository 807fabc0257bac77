/*
 * Shows one of several picture sets, picked by the control's integer value, and reacts to the
 * pointer like a push button. Init splits the texts and cuts the bitmap, so it has to run before
 * the control can draw or answer with a text. From then on a ValueChanged event moves index, and
 * drawing, hit testing and the two text getters follow it. A click does not change the value here:
 * it is reported as Activated, and the picture moves on when a new value arrives.
 */
#include "controls/MultiStateControl.h"

#include "window/Window.h"
#include "window/WindowSurface.h"

#include <algorithm>

namespace {

using S = ControlState;
using E = ControlEvent;
constexpr int32_t I(S s) { return int32_t(s); }
constexpr int32_t I(E e) { return int32_t(e); }

const ControlTransition kMultiStateTable[] = {
    {I(S::Normal), I(E::Show), I(S::Normal)},
    {I(S::Normal), I(E::MouseEnter), I(S::MouseOver)},
    {I(S::Normal), I(E::Disable), I(S::Disabled)},
    {I(S::Normal), I(E::Hide), I(S::Hidden)},
    {I(S::MouseOver), I(E::MouseLeave), I(S::Normal)},
    {I(S::MouseOver), I(E::ButtonDown), I(S::Pressed)},
    {I(S::MouseOver), I(E::Disable), I(S::Disabled)},
    {I(S::MouseOver), I(E::Hide), I(S::Hidden)},
    {I(S::Pressed), I(E::ButtonUp), I(S::MouseOver)},
    {I(S::Pressed), I(E::Disable), I(S::Disabled)},
    {I(S::Pressed), I(E::MouseLeave), I(S::Normal)},
    {I(S::Disabled), I(E::Enable), I(S::Normal)},
    {I(S::Disabled), I(E::MouseEnter), I(S::DisabledMouseOver)},
    {I(S::DisabledMouseOver), I(E::MouseLeave), I(S::Disabled)},
    {I(S::Hidden), I(E::Show), I(S::Normal)},
    {kAnyState, I(E::ValueChanged), kKeepState},
    {kEndOfTable, 0, 0},
};

}  // namespace

MultiStateControl::MultiStateControl(Window* owner, const std::string& controlName, int states)
    : Control(owner, controlName, kMultiStateTable), numStates(states)
{
}

int MultiStateControl::Index()
{
    CriticalSectionLock hold(lock);
    return index;
}

// Entries are written A||B||C: each runs up to the next "|", and the next one
// starts two characters after its end.
void MultiStateControl::Split(const std::string& text, std::vector<std::string>& out)
{
    out.clear();
    size_t pos = 0;
    // For A||B the first entry ends at 1 and the next starts at 3; after B, pos is 6, past the
    // size of 4, and the loop ends. A pos equal to the size is still valid for substr and gives an
    // empty entry, which stops the loop. An empty entry in the middle stops it too, so A||||B
    // yields A alone.
    while (pos <= text.size()) {
        size_t bar = text.find('|', pos);
        std::string entry = text.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
        if (entry.empty())
            break;
        out.push_back(entry);
        pos += entry.size() + 2;
    }
}

void MultiStateControl::Entry(const std::vector<std::string>& entries, int at, std::string& out)
{
    // An index without an entry of its own falls back to the first, so a single text serves all
    // the sets.
    if (entries.empty())
        out.clear();
    else
        out = entries[at >= 0 && size_t(at) < entries.size() ? size_t(at) : 0];
}

void MultiStateControl::Init()
{
    int shown;
    {
        CriticalSectionLock hold(lock);
        // The lists are filled nowhere else, so desc and tip must hold their texts by now.
        Split(desc, descs);
        Split(tip, tips);
        // No state sets: nothing to cut the bitmap into (and nothing drawn).
        if (!hasStateBitmaps && numStates > 0)
            UseStateImages(CutStateGrid(bitmapRect, numStates));
        SizeFromNormalImage();
        shown = index;
    }
    if (numStates > 0)
        DrawState(S::Normal, shown, nullptr, true);
}

void MultiStateControl::HandleEvent(ControlEvent event, const SkinPoint&)
{
    bool hidden = PanelHidden();
    if (event == E::Hide && !hidden) {
        EraseBackground();
        SkinRect r;
        Window* owner;
        {
            CriticalSectionLock hold(lock);
            r = rect;
            owner = window;
        }
        // The control's rectangle is inclusive and the surface takes an exclusive one, hence the
        // added 1.
        if (owner && owner->GetSurface())
            owner->GetSurface()->Invalidate(SkinRect{r.left, r.top, r.right + 1, r.bottom + 1});
    }
    if (event == E::MouseEnter)
        Send(ControlMessageCode::PointerEntered);
    else if (event == E::MouseLeave)
        Send(ControlMessageCode::PointerLeft);
    if (event == E::ValueChanged) {
        // Also while hidden, so the right set shows when the panel opens.
        CriticalSectionLock hold(lock);
        // Clamped so that index always names a set that exists: with 3 states, a value of 7 gives
        // 2 and -1 gives 0.
        index = numStates > 0 ? std::min(std::max(intValue, 0), numStates - 1) : 0;
    }
    if (hidden)
        return;
    // The table takes a pressed button back to Normal when the pointer leaves, so a release after
    // that is no click.
    if (event == E::ButtonUp && GetState() == S::MouseOver)
        Send(ControlMessageCode::Activated);
    if (numStates > 0)
        DrawState(GetState(), Index(), nullptr, true);
}

bool MultiStateControl::HitTest(const SkinPoint& point)
{
    // The image is asked at the set now shown, as the sets may differ in outline.
    return Control::HitTest(point) && ImageOpaqueAt(point, Index());
}

void MultiStateControl::GetDesc(std::string& out)
{
    CriticalSectionLock hold(lock);
    Entry(descs, index, out);
}

void MultiStateControl::GetTip(std::string& out)
{
    CriticalSectionLock hold(lock);
    Entry(tips, index, out);
}
