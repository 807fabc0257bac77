/*
 * Keeps a panel's controls in two indexes over the same pointers, a vector in the order of adding
 * and a multimap by name, and passes the window's requests on to them. Timer, hit test and tips
 * walk the vector; the by-name helpers and ResetControls use the map. SetWindow and InitControls
 * reach just the controls added before them, so adding comes first.
 */
#include "window/Panel.h"

#include "controls/Control.h"

#include <utility>

// Frees no control: the pointers are raw, and DeleteControls is what deletes them.
Panel::~Panel() = default;

void Panel::AddControl(Control* control)
{
    std::string controlName;
    control->GetName(controlName);
    controls.push_back(control);
    // The name is taken once, here, as the key. Controls may share a name, and a multimap keeps
    // them all.
    byName.emplace(controlName, control);
}

void Panel::SetWindow(Window* owner)
{
    window = owner;
    for (Control* control : controls)
        control->SetWindow(owner);
}

void Panel::InitControls()
{
    for (Control* control : controls) {
        // Panel and window are set before Init, so a control can reach both from there.
        control->SetPanel(this);
        control->SetWindow(window);
        control->Init();
        if (!hidden)
            control->Transition(ControlEvent::Show);
    }
}

void Panel::ResetControls()
{
    for (auto& named : byName) {
        named.second->Init();
        named.second->Transition(hidden ? ControlEvent::Hide : ControlEvent::Show);
    }
}

void Panel::OffsetControls(const SkinPoint& origin)
{
    for (Control* control : controls)
        control->Offset(origin);
}

void Panel::Toggle()
{
    // Both targets are picked by the state before the flip: a closed panel uses its onOpen pair.
    // Hiding comes second, so a panel named as both ends hidden.
    Panel* show = open ? onCloseShow : onOpenShow;
    Panel* hide = open ? onCloseHide : onOpenHide;
    if (show)
        show->hidden = false;
    if (hide)
        hide->hidden = true;
    open = !open;
    // A panel without a toggle position stays where it is (swapping would
    // move it to -1, -1).
    if (togglePos.x != -1 || togglePos.y != -1)
        std::swap(pos, togglePos);
}

void Panel::Timer()
{
    for (Control* control : controls) {
        if (control->WantsTimer())
            control->Transition(ControlEvent::Tick);
    }
}

Control* Panel::ControlAt(const SkinPoint& point)
{
    if (hidden)
        return nullptr;
    for (Control* control : controls) {
        bool shown = false;
        // A control that leaves shown untouched counts as not shown. Where controls overlap, the
        // one added first wins.
        control->Show(false, shown);
        if (shown && control->HitTest(point))
            return control;
    }
    return nullptr;
}

void Panel::CollectTips(std::vector<ControlTip>& out)
{
    for (Control* control : controls) {
        ControlTip tip;
        control->GetRect(tip.rect);
        control->GetTip(tip.tip);
        // Controls with an empty tip are listed too: the window uses the index here as the tooltip
        // id.
        out.push_back(tip);
    }
}

void Panel::DeleteControls()
{
    for (Control* control : controls)
        delete control;
    controls.clear();
    byName.clear();
}

void Panel::SetOnCloseHide(Panel* p)
{
    onCloseHide = p;
    // Linking also sets the starting state: the target of a close is hidden at once, before any
    // Toggle.
    if (p)
        p->hidden = true;
}

void Panel::SetOnCloseShow(Panel* p)
{
    onCloseShow = p;
    if (p)
        p->hidden = false;
}

template <typename Op>
bool Panel::EachNamed(const std::string& controlName, Op op)
{
    auto range = byName.equal_range(controlName);
    // Each match gets the same reference from the caller, so among duplicates a later control may
    // overwrite an earlier one's answer.
    for (auto it = range.first; it != range.second; ++it)
        op(it->second);
    return range.first != range.second;
}

bool Panel::ControlEnable(const std::string& n, bool set, bool& value)
{
    return EachNamed(n, [&](Control* c) { c->Enable(set, value); });
}

bool Panel::ControlIntValue(const std::string& n, bool set, int32_t& value)
{
    return EachNamed(n, [&](Control* c) { c->IntValue(set, value); });
}

bool Panel::ControlStringValue(const std::string& n, bool set, std::string& value)
{
    return EachNamed(n, [&](Control* c) { c->StringValue(set, value); });
}

bool Panel::ControlColor(const std::string& n, const SkinColor& color)
{
    return EachNamed(n, [&](Control* c) { c->SetColor(color); });
}

bool Panel::ControlDesc(const std::string& n, std::string& out)
{
    // One control answers here, even when several share the name.
    auto found = byName.find(n);
    if (found == byName.end())
        return false;
    found->second->GetDesc(out);
    return true;
}

bool Panel::ControlRect(const std::string& n, SkinRect& out)
{
    auto found = byName.find(n);
    if (found == byName.end())
        return false;
    found->second->GetRect(out);
    return true;
}

bool Panel::ControlTextColor(const std::string& n, SkinColor& out)
{
    // Only a text control has a text colour: the first of the name that is one.
    auto range = byName.equal_range(n);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->GetTextColor(out))
            return true;
    }
    return false;
}
