/*
 * Moves a thumb along a track, by the pointer or by values from outside, and paints it over a
 * trough whose frame follows the position. thumbPos counts pixels from the start of the track, 0
 * to range, while intValue is a percentage; Init must measure the thumb and the range before the
 * two can be converted. A press either grabs the thumb or makes it jump to the pointer, moves then
 * go to DragThumb, and EndDrag settles the value at the release. Fields are read and changed under
 * the lock, and painting and messages follow outside it.
 */
#include "controls/SliderControl.h"

#include "window/Window.h"
#include "window/WindowSurface.h"

#include <algorithm>

namespace {

using S = ControlState;
using E = ControlEvent;
constexpr int32_t I(S s) { return int32_t(s); }
constexpr int32_t I(E e) { return int32_t(e); }

// MouseMove has a row for Dragging alone, and Dragging has none for MouseLeave, Hide or Disable,
// so a drag lasts until ButtonUp.
const ControlTransition kSliderTable[] = {
    {I(S::Normal), I(E::MouseEnter), I(S::MouseOver)},
    {I(S::Normal), I(E::Disable), I(S::Disabled)},
    {I(S::Normal), I(E::Hide), I(S::Hidden)},
    {I(S::Normal), I(E::Show), I(S::Normal)},
    {I(S::MouseOver), I(E::MouseLeave), I(S::Normal)},
    {I(S::MouseOver), I(E::ButtonDown), I(S::Dragging)},
    {I(S::MouseOver), I(E::Disable), I(S::Disabled)},
    {I(S::Disabled), I(E::Show), I(S::Disabled)},
    {I(S::Disabled), I(E::Enable), I(S::Normal)},
    {I(S::Disabled), I(E::MouseEnter), I(S::DisabledMouseOver)},
    {I(S::DisabledMouseOver), I(E::MouseLeave), I(S::Disabled)},
    {I(S::DisabledMouseOver), I(E::Enable), I(S::MouseOver)},
    {I(S::Dragging), I(E::MouseMove), I(S::Dragging)},
    {I(S::Dragging), I(E::ButtonUp), I(S::MouseOver)},
    {I(S::Hidden), I(E::Show), I(S::Normal)},
    {kAnyState, I(E::ValueChanged), kKeepState},
    {kEndOfTable, 0, 0},
};

// Control rectangles include their right and bottom edge, surface rectangles end one past it: 0 to
// 99 becomes 0 to 100.
SkinRect Exclusive(const SkinRect& r) { return SkinRect{r.left, r.top, r.right + 1, r.bottom + 1}; }

}  // namespace

SliderControl::SliderControl(Window* owner, const std::string& controlName, int states, int frameCount,
                             int notchAt, int notchWidth)
    : SliderControl(owner, controlName, states, frameCount, notchAt, notchWidth, false)
{
}

// The notch width is split to both sides: 10 catches positions up to 5 pixels away, and a negative
// width counts as 0.
SliderControl::SliderControl(Window* owner, const std::string& controlName, int states, int frameCount,
                             int notchAt, int notchWidth, bool isVertical)
    : Control(owner, controlName, kSliderTable),
      vertical(isVertical),
      notch(notchAt),
      notchTolerance(notchWidth < 0 ? 0 : notchWidth / 2),
      thumbStates(states),
      frames(frameCount)
{
    // No value until the player sets one.
    intValue = -1;
}

// The bitmap is kept by pointer and read at later paints, so it must outlive its use here. With
// mirrored set, the frames serve both halves of the track.
void SliderControl::SetTroughBitmap(Bitmap* b, const SkinRect& r, int numFrames, bool horizontal, int gap,
                                    bool mirrored)
{
    CriticalSectionLock hold(lock);
    troughBitmap = b;
    troughRect = r;
    troughFrames = numFrames;
    troughHorizontal = horizontal;
    troughGap = gap;
    maxInCenter = mirrored;
    hasTrough = true;
}

int SliderControl::ThumbPos()
{
    CriticalSectionLock hold(lock);
    return thumbPos;
}

int SliderControl::Range()
{
    CriticalSectionLock hold(lock);
    return range;
}

int SliderControl::TroughFrame()
{
    CriticalSectionLock hold(lock);
    return troughFrame;
}

void SliderControl::Init()
{
    {
        CriticalSectionLock hold(lock);
        // Three image columns (Normal, MouseOver and Dragging, Disabled) by
        // one row per thumb state; turned round for vertical frames.
        if (!hasStateBitmaps && thumbStates > 0)
            UseStateImages(CutThumbGrid(bitmapRect, thumbStates, frames, horizontalFrames));
        // The thumb is measured on the Normal image of the first row; without one its size is 0
        // and the range is the whole track.
        thumbSize = 0;
        if (!stateRects.empty()) {
            auto normal = stateRects[0].find(S::Normal);
            if (normal != stateRects[0].end())
                thumbSize = vertical ? normal->second.bottom - normal->second.top
                                     : normal->second.right - normal->second.left;
        }
        // A track of 100 with a thumb of 10 leaves a range of 90. A thumb longer than the track
        // makes it negative, hence the max with 0 when the position is pulled back.
        range = (End() - Start()) - thumbSize;
        if (thumbPos > std::max(range, 0))
            thumbPos = std::max(range, 0);
    }
    // Runs the common path once for the first painting.
    HandleEvent(E::Initialised, SkinPoint());
}

// A track no longer than its thumb has no positions to turn into values.
int32_t SliderControl::ValueAt(int32_t position) const
{
    if (range <= 0)
        return intValue;
    // A vertical slider has 100 at the top, at position 0. Division rounds down, so a value need
    // not survive the way there and back: with range 90, value 33 becomes position 29, which reads
    // as 32.
    return vertical ? 100 - position * 100 / range : position * 100 / range;
}

// Like ValueAt, ThumbRow and ThumbRect, this takes no lock itself; the caller holds it.
int32_t SliderControl::PositionOf(int32_t value) const
{
    if (range <= 0)
        return 0;
    return vertical ? range * (100 - value) / 100 : range * value / 100;
}

int32_t SliderControl::ThumbRow(int32_t position) const
{
    if (thumbStates <= 0)
        return -1;
    if (range <= 0)
        return 0;
    // Rows count from the low end, which is the bottom of a vertical slider. With 10 states and
    // range 90, position 45 gives row 5, and position 90 would give 10, so it is capped at 9.
    int32_t along = vertical ? range - position : position;
    return std::min(thumbStates * along / range, thumbStates - 1);
}

SkinRect SliderControl::ThumbRect(int32_t position) const
{
    if (vertical)
        return SkinRect{rect.left, rect.top + position, rect.right, rect.top + position + thumbSize};
    return SkinRect{rect.left + position, rect.top, rect.left + position + thumbSize, rect.bottom};
}

// A new value is dealt with first and returns early. For other events the state before and after
// tells whether a drag has just begun or ended, and then the picture for the new state is painted.
void SliderControl::HandleEvent(ControlEvent event, const SkinPoint& point)
{
    if (event == E::ValueChanged) {
        // The user's drag wins over the player's value.
        int32_t moved = -1;
        {
            CriticalSectionLock hold(lock);
            // The starting value of -1 is also turned away here, so the thumb stays put until a
            // real value arrives.
            if (state == S::Dragging || drawing || intValue < 0 || intValue > 100)
                return;
            int32_t position = PositionOf(intValue);
            // Neighbouring values can share a pixel: with range 90, both 50 and 51 give 45, and
            // nothing is repainted.
            if (position == thumbPos)
                return;
            thumbPos = moved = position;
        }
        // The position is stored even while the panel is hidden, so the next painting finds it
        // right.
        if (!PanelHidden())
            DrawThumb(moved);
        return;
    }
    if (event == E::MouseEnter)
        Send(ControlMessageCode::PointerEntered);
    else if (event == E::MouseLeave)
        Send(ControlMessageCode::PointerLeft);
    if (PanelHidden())
        return;

    S now;
    int32_t before, position;
    {
        CriticalSectionLock hold(lock);
        now = state;
        before = previousState;
    }
    if (now != S::Dragging && before == I(S::Dragging))
        EndDrag();
    if (now == S::Dragging && before != I(S::Dragging)) {
        Window* owner;
        {
            CriticalSectionLock hold(lock);
            SkinRect thumb = ThumbRect(thumbPos);
            // Decides how the press goes on: on the thumb it drags from there, elsewhere the thumb
            // first jumps to the pointer.
            grabbed = thumb.left <= point.x && point.x <= thumb.right && thumb.top <= point.y &&
                      point.y <= thumb.bottom;
            owner = window;
        }
        // The press owns the pointer until its release, also when the thumb
        // jumps to it first: a release outside the window must end the drag.
        if (owner)
            owner->SetCapture(this);
    }

    int32_t row;
    {
        CriticalSectionLock hold(lock);
        position = thumbPos;
        row = ThumbRow(position);
    }
    // A horizontal drag leaves the trough to DrawThumb, which paints it for the new position once
    // the thumb has moved.
    bool troughToo = vertical ? (now != S::MouseOver && now != S::DisabledMouseOver)
                              : (now != S::Dragging && now != S::DisabledMouseOver);
    if (troughToo)
        DrawTrough(position);
    switch (now) {
    case S::Normal:
    case S::MouseOver:
    case S::Disabled:
        if (row >= 0) {
            SkinRect thumb;
            {
                CriticalSectionLock hold(lock);
                thumb = ThumbRect(position);
            }
            DrawState(now, row, &thumb, true);
        }
        break;
    case S::Dragging: {
        bool onThumb;
        {
            CriticalSectionLock hold(lock);
            // The lock is released during the drag step, so this flag keeps out a second step, and
            // new values, until the first is done.
            if (drawing)
                return;
            drawing = true;
            onThumb = grabbed;
        }
        if (onThumb)
            DragThumb(point);
        else
            JumpThumb(point);
        CriticalSectionLock hold(lock);
        drawing = false;
        break;
    }
    default:
        break;
    }
}

// Copies the anchor before resetting it to -1, the mark that the next drag has yet to begin. An
// anchor still at -1 means no drag step ran, so the pointer is left where it is.
void SliderControl::EndDrag()
{
    Window* owner;
    SkinPoint anchor;
    int32_t centre;
    {
        CriticalSectionLock hold(lock);
        owner = window;
        anchor = dragAnchor;
        centre = Start() + thumbPos + thumbSize / 2;
        dragAnchor = SkinPoint{-1, -1};
        intValue = ValueAt(thumbPos);
    }
    if (owner) {
        if (Along(anchor) != -1) {
            // Back into sight on the thumb's centre, across the axis where the drag began.
            SkinRect origin{0, 0, 0, 0};
            owner->GetRect(origin);
            // Pointer positions include the window's origin: with the window at 200 and the
            // thumb's centre at 60, the pointer goes to 260.
            owner->SetPointerPos(vertical ? SkinPoint{origin.left + anchor.x, origin.top + centre}
                                          : SkinPoint{origin.left + centre, origin.top + anchor.y});
            owner->ReleaseCapture();
            owner->ShowPointer(false);
        } else {
            owner->ReleaseCapture();
        }
    }
    // Sent after the value is stored, so a receiver that asks for it gets the final one.
    Send(ControlMessageCode::ValueSet);
}

void SliderControl::JumpThumb(const SkinPoint& point)
{
    int32_t moved;
    {
        CriticalSectionLock hold(lock);
        // Centres the thumb on the pointer, within the track: pointer 60, thumb 10 and start 10
        // give position 45.
        int32_t position = std::min(std::max(Along(point) - thumbSize / 2 - Start(), 0), std::max(range, 0));
        if (position == thumbPos)
            return;
        thumbPos = moved = position;
        // From the next move on DragThumb takes over. A jump that changes nothing returned above,
        // so the next move tries to jump again.
        grabbed = true;
        intValue = ValueAt(position);
    }
    DrawThumb(moved);
}

// The first step of a drag records where pointer and thumb stand and moves nothing; later steps
// move the thumb and report the value as changing.
void SliderControl::DragThumb(const SkinPoint& point)
{
    Window* owner;
    int32_t moved;
    {
        CriticalSectionLock hold(lock);
        owner = window;
        if (Along(dragAnchor) == -1) {
            dragAnchor = point;
            dragStart = thumbPos;
            // Real positions are 0 or more, so -1 can mark the first step.
            moved = -1;
        } else {
            // A coordinate below 0 is ignored, so the thumb keeps its last place.
            if (Along(point) < 0)
                return;
            // Moved by the pointer's way since the press, so the thumb does not
            // leap to put its far edge under the pointer wherever it was grabbed.
            int32_t position = std::min(std::max(dragStart + Along(point) - Along(dragAnchor), 0), std::max(range, 0));
            // With range 90 and a notch at 50, positions 40 to 50 snap to 45 for a tolerance of 5.
            // The position is worked out from dragStart rather than the snapped thumb, so small
            // moves still add up and leave the notch.
            if (notch > 0) {
                int32_t at = range * notch / 100;
                if (position >= at - notchTolerance && position <= at + notchTolerance)
                    position = at;
            }
            if (position == thumbPos)
                return;
            thumbPos = moved = position;
            intValue = ValueAt(position);
        }
    }
    if (moved == -1) {
        if (owner) {
            // Undone by ShowPointer(false) in EndDrag, which relies on the anchor set above to
            // know that this ran.
            owner->ShowPointer(true);
            owner->SetCapture(this);
        }
        return;
    }
    DrawThumb(moved);
    Send(ControlMessageCode::ValueChanging);
}

// The order is background, trough, thumb, since the trough covers the whole control and would
// paint over the thumb.
void SliderControl::DrawThumb(int32_t position)
{
    EraseBackground();
    S now = GetState();
    if (vertical || now == S::Normal || now == S::MouseOver || now == S::Disabled || now == S::Dragging)
        DrawTrough(position);
    S image;
    // Hidden stands for no thumb image. A disabled slider looks the same with the pointer over it,
    // and a vertical one is dragged with its MouseOver image.
    switch (now) {
    case S::Normal:
    case S::MouseOver:
    case S::Disabled: image = now; break;
    case S::DisabledMouseOver: image = S::Disabled; break;
    case S::Dragging: image = vertical ? S::MouseOver : S::Dragging; break;
    default: image = S::Hidden; break;
    }
    int32_t row;
    SkinRect thumb, whole;
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        row = ThumbRow(position);
        thumb = ThumbRect(position);
        whole = Exclusive(rect);
        owner = window;
    }
    if (image != S::Hidden && row >= 0)
        DrawState(image, row, &thumb, false);
    // Painted at the window's next paint.
    if (owner && owner->GetSurface())
        owner->GetSurface()->Invalidate(whole);
}

void SliderControl::DrawTrough(int32_t position)
{
    Bitmap* source;
    SkinPoint from;
    SkinRect to;
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        if (!hasTrough || !troughBitmap || troughFrames <= 0)
            return;
        // With 5 mirrored frames and range 90, position 0 gives step 0 and frame 4, position 45
        // step 5 and frame 0, and position 90 the capped step 9 and frame 4. Frame 0 thus lies at
        // the centre and the last frame at both ends.
        int32_t total = maxInCenter ? troughFrames * 2 : troughFrames;
        int32_t g = 0;
        if (range > 0)
            g = std::min(total * (vertical ? range - position : position) / range, total - 1);
        if (maxInCenter)
            g = g < troughFrames ? troughFrames - 1 - g : g - troughFrames;
        troughFrame = g;
        if (troughHorizontal) {
            // The gaps are taken out before dividing: 5 frames with gaps of 1 in columns 0 to 108
            // are (108 - 4 + 1) / 5 = 21 wide, and frame 2 starts at 2 * 22 = 44.
            int32_t fw = (troughRect.right - (troughFrames - 1) * troughGap - troughRect.left + 1) / troughFrames;
            from = SkinPoint{troughRect.left + g * (fw + troughGap), troughRect.top};
        } else {
            int32_t fh = (troughRect.bottom - (troughFrames - 1) * troughGap - troughRect.top + 1) / troughFrames;
            from = SkinPoint{troughRect.left, troughRect.top + g * (fh + troughGap)};
        }
        source = troughBitmap;
        to = Exclusive(rect);
        owner = window;
    }
    WindowSurface* surface = owner ? owner->GetSurface() : nullptr;
    if (!surface)
        return;
    surface->BlitTransparent(*source, from, to);
    surface->Invalidate(to);
    surface->Update();
}
