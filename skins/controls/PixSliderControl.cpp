/*
 * Draws a slider whose position is read from the grey of an activation bitmap under the pointer,
 * so the track can have any shape. It works in two modes: with state sets, index picks one whole
 * picture, while in reveal mode a grey threshold decides for each pixel between the Normal and
 * Pressed images. Pointer events go through Grey to an index or level, and a release turns the
 * index into the value and sends ValueSet. Values set from elsewhere arrive as ValueChanged and
 * take the opposite way, from value to picture.
 */
#include "controls/PixSliderControl.h"

#include "window/Window.h"
#include "window/WindowSurface.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using S = ControlState;
using E = ControlEvent;
constexpr int32_t I(S s) { return int32_t(s); }
constexpr int32_t I(E e) { return int32_t(e); }

const ControlTransition kPixSliderTable[] = {
    {I(S::Normal), I(E::MouseEnter), I(S::MouseOver)},
    {I(S::Normal), I(E::Disable), I(S::Disabled)},
    {I(S::Normal), I(E::Hide), I(S::Hidden)},
    {I(S::Normal), I(E::Show), I(S::Normal)},
    {I(S::MouseOver), I(E::MouseLeave), I(S::Normal)},
    {I(S::MouseOver), I(E::ButtonDown), I(S::Pressed)},
    {I(S::MouseOver), I(E::Disable), I(S::Disabled)},
    {I(S::Pressed), I(E::Disable), I(S::Disabled)},
    {I(S::Pressed), I(E::MouseMove), I(S::Pressed)},
    {I(S::Pressed), I(E::ButtonUp), I(S::MouseOver)},
    {I(S::Pressed), I(E::MouseLeave), I(S::Normal)},
    {I(S::Disabled), I(E::Show), I(S::Disabled)},
    {I(S::Disabled), I(E::Enable), I(S::Normal)},
    {I(S::Disabled), I(E::MouseEnter), I(S::DisabledMouseOver)},
    {I(S::DisabledMouseOver), I(E::MouseLeave), I(S::Disabled)},
    {I(S::Hidden), I(E::Show), I(S::Normal)},
    {kAnyState, I(E::ValueChanged), kKeepState},
    {kEndOfTable, 0, 0},
};

// The events whose argument HandleEvent may use as a position; for the others it must not look up
// a grey.
bool CarriesPoint(ControlEvent e)
{
    return e == E::MouseMove || e == E::ButtonUp || e == E::ButtonDown || e == E::DoubleClick;
}

// The reveal level of a value: v x 2.55 in double precision, truncated, so
// 100 gives 254.
int LevelOf(int32_t value) { return int(double(value) * 2.55); }

}  // namespace

PixSliderControl::PixSliderControl(Window* owner, const std::string& controlName, int states, bool revealMode)
    : Control(owner, controlName, kPixSliderTable), numStates(states), reveal(revealMode)
{
}

// Keeps the pointer and not a copy, so the bitmap has to stay alive as long as the control may
// read it. A null bitmap switches the lookup off, and index then follows the value alone.
void PixSliderControl::SetActivationBitmap(Bitmap* b, const SkinRect& r)
{
    CriticalSectionLock hold(lock);
    activationBitmap = b;
    activationRect = r;
    hasActivation = b != nullptr;
}

int PixSliderControl::Index()
{
    CriticalSectionLock hold(lock);
    return index;
}

int PixSliderControl::RevealLevel()
{
    CriticalSectionLock hold(lock);
    return revealLevel;
}

void PixSliderControl::Init()
{
    bool drawn;
    {
        CriticalSectionLock hold(lock);
        if (!hasStateBitmaps && numStates > 0)
            UseStateImages(CutStateGrid(bitmapRect, numStates));
        SizeFromNormalImage();
        // In reveal mode nothing is drawn yet; the picture comes with a later event through
        // RevealDraw.
        drawn = !reveal;
    }
    if (drawn)
        DrawIndex();
}

void PixSliderControl::DrawIndex()
{
    if (numStates > 0)
        DrawState(S::Normal, Index(), nullptr, true);
}

void PixSliderControl::HandleEvent(ControlEvent event, const SkinPoint& point)
{
    bool hidden = PanelHidden();
    // While the user holds the slider, a value from elsewhere is ignored, so it cannot pull the
    // picture away from the pointer.
    if (event == E::ValueChanged && GetState() == S::Pressed)
        return;
    if (event == E::Hide || event == E::MouseEnter || event == E::MouseLeave) {
        if (event == E::MouseEnter)
            Send(ControlMessageCode::PointerEntered);
        else if (event == E::MouseLeave)
            Send(ControlMessageCode::PointerLeft);
        else if (!hidden)
            EraseBackground();
        return;
    }
    if (event == E::ValueChanged) {
        int32_t v;
        {
            CriticalSectionLock hold(lock);
            v = intValue;
            // A value out of range leaves index and the picture as they were.
            if (v < 0 || v > 100)
                return;
            // The min catches the top end: with 10 states, 45 gives 450 / 100 = 4, while 100 gives
            // 10, which is cut to 9.
            index = numStates > 0 ? std::min(v * numStates / 100, numStates - 1) : 0;
        }
        if (hidden)
            return;
        if (reveal)
            RevealDraw(LevelOf(v));
        else
            DrawIndex();
        return;
    }
    if (hidden)
        return;
    bool withPoint = CarriesPoint(event);
    bool activation;
    {
        CriticalSectionLock hold(lock);
        activation = hasActivation;
    }
    // From here on index means two things: the number of a state set, or in reveal mode the grey
    // itself, with -1 for a transparent pixel.
    if (activation && withPoint) {
        // Fetched before the lock is taken, so that the bitmap is not read while it is held.
        int at = ActivationIndex(point);
        CriticalSectionLock hold(lock);
        index = at;
    }
    // Activated goes out before the new value is stored and ValueSet after it, so the value is in
    // place when ValueSet is sent.
    if (event == E::ButtonUp && GetState() == S::MouseOver) {
        Send(ControlMessageCode::Activated);
        {
            CriticalSectionLock hold(lock);
            // The max turns the -1 of a transparent pixel into 0. A grey of 200 gives 20000 / 255
            // = 78; without reveal, index 7 of 10 gives 70.
            if (reveal)
                intValue = std::max(index, 0) * 100 / 255;
            else if (numStates > 0)
                intValue = index * 100 / numStates;
        }
        Send(ControlMessageCode::ValueSet);
    }
    if (!reveal) {
        DrawIndex();
    } else if (withPoint) {
        RevealAt(point);
    } else {
        int level;
        {
            CriticalSectionLock hold(lock);
            // A panel shown again was composed afresh: its level must be
            // drawn again, although it did not change.
            if (event == E::Show)
                revealLevel = -1;
            level = LevelOf(std::max(intValue, 0));
        }
        RevealDraw(level);
    }
}

// Gives the truncated mean of the three channels, or -1 where the bitmap has no shape: red 10,
// green 20 and blue 40 make 70 / 3 = 23. Callers must test for -1 before using the result as a
// level.
int PixSliderControl::Grey(const SkinPoint& point)
{
    Bitmap* map;
    {
        CriticalSectionLock hold(lock);
        map = activationBitmap;
    }
    SkinColor c, trans;
    // Outside the bitmap reads as transparent, as the transparent colour does
    // (black when none was set).
    if (!map || !map->GetPixel(point, c))
        return -1;
    map->GetTransColor(trans);
    if (c == trans)
        return -1;
    return (c.red + c.green + c.blue) / 3;
}

// Maps the grey to a state set, or passes it on unchanged in reveal mode. With 4 states a grey of
// 128 gives 512 / 255 = 2, and 255 gives 4, cut to 3. A transparent pixel counts as set 0 without
// reveal.
int PixSliderControl::ActivationIndex(const SkinPoint& point)
{
    int grey = Grey(point);
    CriticalSectionLock hold(lock);
    if (grey < 0)
        return reveal ? -1 : 0;
    if (reveal)
        return grey;
    return numStates > 0 ? std::min(numStates * grey / 255, numStates - 1) : 0;
}

void PixSliderControl::RevealAt(const SkinPoint& point)
{
    int grey = Grey(point);
    // Off the shape the last level stays, so the picture does not jump when the pointer slips over
    // a transparent pixel.
    if (grey >= 0)
        RevealDraw(grey);
}

// Pixels whose activation grey is at most the level show the Pressed image,
// the others the Normal image; both images are aligned with the window, so a
// pixel is read at its own window position. The activation pixels are read
// from the bitmap's memory in one go under one lock, and only where the
// control and the bitmap overlap: the rest is transparent.
void PixSliderControl::RevealDraw(int level)
{
    Bitmap *normal = nullptr, *pressed = nullptr, *map = nullptr;
    SkinPoint normalAt, pressedAt;
    SkinRect r;
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        // Moves over pixels of the same grey end here without a redraw.
        if (level == revealLevel)
            return;
        revealLevel = level;
        r = rect;
        owner = window;
        map = activationBitmap;
        // Set 0 alone serves the reveal. stateBitmaps is read with the same index as stateRects,
        // so the two must grow together. Without a Pressed image the Normal one stands in for it.
        if (!stateRects.empty()) {
            auto& rects = stateRects[0];
            auto& bitmaps = stateBitmaps[0];
            auto n = rects.find(S::Normal);
            if (n != rects.end()) {
                normal = pressed = bitmaps[S::Normal];
                normalAt = pressedAt = SkinPoint{n->second.left, n->second.top};
            }
            auto p = rects.find(S::Pressed);
            if (p != rects.end()) {
                pressed = bitmaps[S::Pressed];
                pressedAt = SkinPoint{p->second.left, p->second.top};
            }
        }
    }
    WindowSurface* surface = owner ? owner->GetSurface() : nullptr;
    if (!surface)
        return;
    // Level 0 is the shape unrevealed: the background shows again, instead of
    // whatever level was drawn before.
    if (level == 0) {
        EraseBackground();
    } else if (map) {
        SkinPoint size;
        map->GetSize(size);
        SkinRect span;
        // The span lies inside the bitmap, so each row read below stays within it and row has room
        // for its full width.
        if (RevealSpan(r, size.x, size.y, span)) {
            SkinColor trans;
            map->GetTransColor(trans);  // black when none was set
            int width = span.right - span.left;
            std::vector<SkinColor> row(static_cast<size_t>(width));
            // Kind 0 is transparent and not drawn, 1 takes the Normal image and 2 the Pressed one.
            // A grey equal to the level counts as revealed.
            auto kindOf = [&](const SkinColor& c) {
                if (c == trans)
                    return 0;
                return (c.red + c.green + c.blue) / 3 > level ? 1 : 2;
            };
            for (int y = span.top; y < span.bottom; ++y) {
                // A failed read ends the drawing, but the rectangle is still invalidated below, so
                // the rows already drawn reach the window.
                if (!map->ReadPixels(SkinRect{span.left, y, span.right, y + 1}, row.data()))
                    break;
                for (int i = 0; i < width;) {
                    int kind = kindOf(row[size_t(i)]);
                    int start = i;
                    // Neighbours of one kind are drawn with a single blit. With span.left at 10
                    // and kinds 2 2 2 1 1, the Pressed image fills 10 to 13 and the Normal image
                    // 13 to 15, right edges exclusive.
                    while (i < width && kindOf(row[size_t(i)]) == kind)
                        ++i;
                    Bitmap* source = kind == 1 ? normal : pressed;
                    SkinPoint at = kind == 1 ? normalAt : pressedAt;
                    int x = span.left + start;
                    if (kind != 0 && source)
                        surface->BlitTransparent(*source, SkinPoint{at.x + x, at.y + y},
                                                 SkinRect{x, y, span.left + i, y + 1});
                }
            }
        }
    }
    // The rectangle as the window has it, cut to what can be on the window.
    SkinRect whole{r.left, r.top, int32_t(std::min<int64_t>(int64_t(r.right) + 1, INT32_MAX)),
                   int32_t(std::min<int64_t>(int64_t(r.bottom) + 1, INT32_MAX))};
    surface->Invalidate(whole);
    surface->Update();
}

bool PixSliderControl::HitTest(const SkinPoint& point)
{
    if (!Control::HitTest(point))
        return false;
    Bitmap* map;
    {
        CriticalSectionLock hold(lock);
        // With an activation bitmap, its opaque pixels narrow the rectangle to the shape; without
        // one the rectangle decides alone. The point is passed on unshifted, so the bitmap is read
        // at the same coordinates as in Grey.
        map = hasActivation ? activationBitmap : nullptr;
    }
    return !map || map->IsOpaqueAt(point);
}
