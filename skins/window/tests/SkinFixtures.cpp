/*
 * Out-of-line parts of the doubles that the skin tests share. Messages reported by controls are
 * stored under a lock and handed out as copies, so a test can read them while another thread
 * reports. The in-memory window brings its own surface, and pixels are read from that surface's
 * back buffer, which must exist by then. The control gets its states from a fixed transition
 * table.
 */
#include "SkinFixtures.h"

#include "gfx/Win32Bitmap.h"

int RecordingTheme::HandleControlMessage(const std::string& name, int code)
{
    mutex_.Enter();
    messages_.emplace_back(name, code);
    mutex_.Leave();
    return 0;
}

std::vector<std::pair<std::string, int>> RecordingTheme::Messages()
{
    mutex_.Enter();
    auto copy = messages_;
    mutex_.Leave();
    return copy;
}

std::vector<int> RecordingTheme::Codes()
{
    std::vector<int> codes;
    for (const auto& m : Messages())
        codes.push_back(m.second);
    return codes;
}

void RecordingTheme::Clear()
{
    mutex_.Enter();
    messages_.clear();
    mutex_.Leave();
}

MemoryWindow::MemoryWindow(ThemeOps* theme, const std::string& name) : Window(theme, name)
{
    // Surface() casts the base class pointer statically to this type, so any other surface here
    // would break it.
    surface = new Win32WindowSurface();
}

SkinColor MemoryWindow::Pixel(int x, int y)
{
    SkinColor c;
    Surface()->GetBackBuffer()->GetPixel(SkinPoint{x, y}, c);
    return c;
}

int MemoryWindow::GetWorkArea(int32_t& right, int32_t& bottom)
{
    // These are MemoryWindow's own workRight and workBottom, which hide the base class members of
    // the same names.
    right = workAreaKnown ? workRight : 0;
    bottom = workAreaKnown ? workBottom : 0;
    return workAreaKnown ? 0 : 2;
}

namespace {
using S = ControlState;
using E = ControlEvent;
constexpr int32_t I(S s) { return int32_t(s); }
constexpr int32_t I(E e) { return int32_t(e); }
}  // namespace

// Normal has no ButtonDown row, so a press takes two events: MouseEnter to reach MouseOver, then
// ButtonDown to reach Pressed.
const ControlTransition kButtonLikeTable[] = {
    {I(S::Normal), I(E::MouseEnter), I(S::MouseOver)},   {I(S::Normal), I(E::Disable), I(S::Disabled)},
    {I(S::Normal), I(E::Hide), I(S::Hidden)},            {I(S::Normal), I(E::Show), I(S::Normal)},
    {I(S::MouseOver), I(E::MouseLeave), I(S::Normal)},   {I(S::MouseOver), I(E::ButtonDown), I(S::Pressed)},
    {I(S::MouseOver), I(E::Show), I(S::MouseOver)},      {I(S::Pressed), I(E::ButtonUp), I(S::MouseOver)},
    {I(S::Pressed), I(E::MouseLeave), I(S::Normal)},     {I(S::Disabled), I(E::Enable), I(S::Normal)},
    {I(S::Hidden), I(E::Show), I(S::Normal)},            {kAnyState, I(E::MouseMove), kKeepState},
    {kAnyState, I(E::ValueChanged), kKeepState},         {kAnyState, I(E::Tick), kKeepState},
    {kEndOfTable, 0, 0},
};

RecordingControl::RecordingControl(Window* window, const std::string& name, const SkinRect& r)
    : Control(window, name, kButtonLikeTable)
{
    SetRect(r);
}
