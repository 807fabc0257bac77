/*
 * Keeps the position, images, values and state that the kinds of control share, and drives them by
 * a transition table. A setter stores its value under the lock and, for flags, numbers, colours
 * and text, raises an event; Transition finds the matching row, changes the state and hands the
 * event to the kind's HandleEvent. Drawing goes from DrawFrame or DrawState through Blit to the
 * window's surface. Calls into the window or its surface are made after the lock is released, on
 * copies of the fields. Rectangles of a control include their last pixel, and are widened by one
 * for the surface.
 */
#include "controls/Control.h"

#include "window/Panel.h"
#include "window/Window.h"
#include "window/WindowSurface.h"

#include "audrel.h"

#include <cstring>

Control::Control(Window* owner, const std::string& controlName, const ControlTransition* table)
    : name(controlName), window(owner)
{
    // The rows are copied up to the end marker, which a table must therefore have. A null table
    // leaves no rows, and Transition then ignores every event.
    for (const ControlTransition* row = table; row && row->from != kEndOfTable; ++row)
        transitions.push_back(*row);
}

void Control::SetWindow(Window* owner)
{
    CriticalSectionLock hold(lock);
    window = owner;
}

void Control::SetPanel(Panel* owner)
{
    CriticalSectionLock hold(lock);
    panel = owner;
}

Panel* Control::GetPanel()
{
    CriticalSectionLock hold(lock);
    return panel;
}

// placeRect keeps the position as given, and rect is where the control is now. Offset computes the
// second from the first.
void Control::SetRect(const SkinRect& r)
{
    CriticalSectionLock hold(lock);
    rect = placeRect = r;
}

void Control::GetRect(SkinRect& out)
{
    CriticalSectionLock hold(lock);
    out = rect;
}

void Control::SetPos(const SkinPoint& point)
{
    CriticalSectionLock hold(lock);
    // -1 marks a size not known yet; SizeFromNormalImage fills it in from the Normal image.
    rect = placeRect = SkinRect{point.x, point.y, -1, -1};
}

void Control::SetBitmap(Bitmap* b, const SkinRect& r, bool horizontal)
{
    CriticalSectionLock hold(lock);
    bitmap = b;
    bitmapRect = r;
    horizontalFrames = horizontal;
    hasStateBitmaps = false;
}

void Control::SetStateBitmap(Bitmap* b, const SkinRect& r, ControlState s, int stateNum)
{
    CriticalSectionLock hold(lock);
    if (stateNum < 0)
        stateNum = 0;
    bitmap = b;
    PlaceStateImage(stateRects, stateNum, s, r);
    // The two vectors run in parallel, one entry a set, so the index below is valid once
    // PlaceStateImage has made room for stateNum.
    if (stateBitmaps.size() < stateRects.size())
        stateBitmaps.resize(stateRects.size());
    stateBitmaps[size_t(stateNum)][s] = b;
    hasStateBitmaps = true;
}

Bitmap* Control::GetBitmap()
{
    CriticalSectionLock hold(lock);
    return bitmap;
}

void Control::GetName(std::string& out)
{
    CriticalSectionLock hold(lock);
    out = name;
}

void Control::SetDesc(const std::string& text)
{
    // Translated before the lock is taken, so the language lookup does not run under it.
    std::string translated;
    TranslateText(text, translated);
    CriticalSectionLock hold(lock);
    desc = translated;
}

void Control::SetTip(const std::string& text)
{
    std::string translated;
    TranslateText(text, translated);
    CriticalSectionLock hold(lock);
    tip = translated;
}

void Control::GetDesc(std::string& out)
{
    CriticalSectionLock hold(lock);
    out = desc;
}

void Control::GetTip(std::string& out)
{
    CriticalSectionLock hold(lock);
    out = tip;
}

// The flag is stored in any case, but the state changes only if the kind's table has a row for the
// event.
int Control::Show(bool set, bool& value) { return Flag(shown, set, value, ControlEvent::Show, ControlEvent::Hide); }

int Control::Enable(bool set, bool& value)
{
    return Flag(enabled, set, value, ControlEvent::Enable, ControlEvent::Disable);
}

// Stores or reads a flag; a stored one raises its event even when unchanged.
int Control::Flag(bool& field, bool set, bool& value, ControlEvent on, ControlEvent off)
{
    {
        CriticalSectionLock hold(lock);
        if (!set) {
            value = field;
            return 0;
        }
        field = value;
    }
    Transition(value ? on : off);
    return 0;
}

int Control::IntValue(bool set, int32_t& value)
{
    {
        CriticalSectionLock hold(lock);
        if (!set) {
            value = intValue;
            return 0;
        }
        // An unchanged number raises no event, unlike a flag or a colour, so setting it again
        // costs no repaint.
        if (intValue == value)
            return 0;
        intValue = value;
    }
    Transition(ControlEvent::ValueChanged);
    return 0;
}

int Control::SetColor(const SkinColor& c)
{
    {
        CriticalSectionLock hold(lock);
        color = c;
    }
    Transition(ControlEvent::ValueChanged);
    return 0;
}

int Control::StringValue(bool set, std::string& value)
{
    {
        CriticalSectionLock hold(lock);
        if (!set) {
            value = stringValue;
            return 0;
        }
        // Storing an empty text over an empty one still raises ValueChanged; only a repeated
        // non-empty text is skipped.
        if (!stringValue.empty() && stringValue == value)
            return 0;
        stringValue = value;
    }
    Transition(ControlEvent::ValueChanged);
    return 0;
}

bool Control::HitTest(const SkinPoint& p)
{
    CriticalSectionLock hold(lock);
    // All four edges belong to the control: 0,0,15,11 covers 16 by 12 pixels.
    return rect.left <= p.x && p.x <= rect.right && rect.top <= p.y && p.y <= rect.bottom;
}

bool Control::WantsTimer()
{
    CriticalSectionLock hold(lock);
    return wantsTimer;
}

bool Control::IsDragArea() { return false; }

// Starts from placeRect each time, so repeated calls do not add up: placed at 30 with origin 100,
// left is 130 however often this runs. A size still marked -1 is copied back into rect, so
// SizeFromNormalImage has to run after this.
void Control::Offset(const SkinPoint& origin)
{
    CriticalSectionLock hold(lock);
    rect.left = placeRect.left + origin.x;
    rect.top = placeRect.top + origin.y;
    if (placeRect.right != -1 && placeRect.bottom != -1) {
        rect.right = placeRect.right + origin.x;
        rect.bottom = placeRect.bottom + origin.y;
    } else {
        rect.right = placeRect.right;
        rect.bottom = placeRect.bottom;
    }
}

void Control::Transition(ControlEvent event, const SkinPoint& argument)
{
    {
        CriticalSectionLock hold(lock);
        const ControlTransition* match = nullptr;
        // The first matching row wins, so a kAnyState row placed before a specific one for the
        // same event hides it.
        for (const ControlTransition& row : transitions) {
            if ((row.from == int32_t(state) || row.from == kAnyState) && row.event == int32_t(event)) {
                match = &row;
                break;
            }
        }
        if (!match)
            return;
        // A kKeepState row leaves both states alone, yet HandleEvent is still called.
        if (match->to != kKeepState) {
            previousState = int32_t(state);
            state = ControlState(match->to);
        }
    }
    // Outside the lock: the kind draws and may call back into the window.
    HandleEvent(event, argument);
}

ControlState Control::GetState()
{
    CriticalSectionLock hold(lock);
    return state;
}

bool Control::GetTextColor(SkinColor&) { return false; }

// Answers true when there is no image to test, which leaves the decision to the rectangle. A state
// without its own image is tested against Normal.
bool Control::ImageOpaqueAt(const SkinPoint& point, int set)
{
    CriticalSectionLock hold(lock);
    if (!bitmap || set < 0 || size_t(set) >= stateRects.size())
        return true;
    auto image = stateRects[size_t(set)].find(state);
    if (image == stateRects[size_t(set)].end())
        image = stateRects[size_t(set)].find(ControlState::Normal);
    if (image == stateRects[size_t(set)].end())
        return true;
    // Looked up by the state that was found, so a fallback uses its own bitmap. With the control
    // at 30,10 and the image at 96,0, point 35,12 reads pixel 101,2.
    Bitmap* source = stateBitmaps[size_t(set)][image->first];
    if (!source)
        return true;
    // A point outside the bitmap reads as transparent.
    return source->IsOpaqueAt(
        SkinPoint{image->second.left + point.x - rect.left, image->second.top + point.y - rect.top});
}

// Takes no lock: the caller holds it. Every image is cut from the one bitmap, so SetBitmap comes
// first.
void Control::UseStateImages(std::vector<StateImages> images)
{
    stateRects = std::move(images);
    stateBitmaps.assign(stateRects.size(), {});
    for (size_t set = 0; set < stateRects.size(); ++set)
        for (const auto& image : stateRects[set])
            stateBitmaps[set][image.first] = bitmap;
}

void Control::SizeFromNormalImage()
{
    // A size given by the theme stays. Otherwise left 30 and a Normal image from 0 to 95 give
    // right 125.
    if ((rect.right != -1 && rect.bottom != -1) || stateRects.empty())
        return;
    auto normal = stateRects[0].find(ControlState::Normal);
    if (normal == stateRects[0].end())
        return;
    rect.right = rect.left + (normal->second.right - normal->second.left);
    rect.bottom = rect.top + (normal->second.bottom - normal->second.top);
}

void Control::Send(ControlMessageCode code)
{
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        owner = window;
    }
    // Nothing of the control is touched after this call, because the handler may delete it.
    if (owner)
        owner->ControlMessage(this, int(code));
}

bool Control::PanelHidden()
{
    Panel* owner = GetPanel();
    // A control without a panel counts as visible.
    return owner && owner->IsHidden();
}

void Control::EraseBackground()
{
    SkinRect r;
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        r = rect;
        owner = window;
    }
    WindowSurface* surface = owner ? owner->GetSurface() : nullptr;
    if (surface)
        surface->EraseRect(SkinRect{r.left, r.top, r.right + 1, r.bottom + 1});
}

// Draws into r, or into the control's rectangle when r is null. Of source only the top left corner
// is used; the size comes from the destination.
void Control::Blit(Bitmap* image, const SkinRect& source, SkinRect* r, bool flush)
{
    SkinRect dst;
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        dst = r ? *r : rect;
        owner = window;
    }
    dst.right += 1;
    dst.bottom += 1;
    WindowSurface* surface = owner ? owner->GetSurface() : nullptr;
    if (!surface || !image)
        return;
    surface->BlitTransparent(*image, SkinPoint{source.left, source.top}, dst);
    // Without flush the caller must invalidate, so r returns the widened area: 0,0,15,11 becomes
    // 0,0,16,12. Passing the same r again would widen it once more.
    if (flush) {
        surface->Invalidate(dst);
        surface->Update();
    } else if (r) {
        *r = dst;
    }
}

void Control::DrawFrame(int index, int count, SkinRect* r, bool flush)
{
    if (PanelHidden())
        return;
    bool across;
    {
        CriticalSectionLock hold(lock);
        across = horizontalFrames;
    }
    if (across)
        DrawFrameAcross(index, count, r, flush);
    else
        DrawFrameDown(index, count, r, flush);
}

// A frame count of 0 or less has no frame to draw (the width would divide by zero).
void Control::DrawFrameAcross(int index, int count, SkinRect* r, bool flush)
{
    SkinRect source;
    {
        CriticalSectionLock hold(lock);
        if (count <= 0)
            return;
        // The division drops a remainder: 102 pixels in 4 frames give 25 each, and frame 2 starts
        // 50 from the left. The index is not checked, so callers keep it below count.
        int w = (bitmapRect.right - bitmapRect.left + 1) / count;
        source = SkinRect{bitmapRect.left + index * w, bitmapRect.top, bitmapRect.left + index * w + w,
                          bitmapRect.bottom + 1};
    }
    Blit(GetBitmap(), source, r, flush);
}

void Control::DrawFrameDown(int index, int count, SkinRect* r, bool flush)
{
    SkinRect source;
    {
        CriticalSectionLock hold(lock);
        if (count <= 0)
            return;
        // From top 10 to bottom 69 are 60 rows; 3 frames are 20 high and frame 1 starts at 30.
        int h = (bitmapRect.bottom - bitmapRect.top + 1) / count;
        source = SkinRect{bitmapRect.left, bitmapRect.top + index * h, bitmapRect.right + 1,
                          bitmapRect.top + index * h + h};
    }
    Blit(GetBitmap(), source, r, flush);
}

void Control::DrawState(ControlState s, int stateNum, SkinRect* r, bool flush)
{
    if (PanelHidden())
        return;
    SkinRect source;
    Bitmap* image;
    {
        CriticalSectionLock hold(lock);
        if (stateRects.empty())
            return;
        // An unknown set draws as set 0, while ImageOpaqueAt treats it as opaque.
        if (stateNum < 0 || size_t(stateNum) >= stateRects.size())
            stateNum = 0;
        auto& rects = stateRects[size_t(stateNum)];
        auto& bitmaps = stateBitmaps[size_t(stateNum)];
        auto found = rects.find(s);
        if (found == rects.end()) {
            ControlState fallback = ControlState::Normal;
            if (s == ControlState::DisabledMouseOver && rects.count(ControlState::Disabled))
                fallback = ControlState::Disabled;
            auto chosen = rects.find(fallback);
            if (chosen == rects.end())
                return;
            // Remembered under the missing state: the fallback is looked up once.
            rects[s] = chosen->second;
            bitmaps[s] = bitmaps[fallback];
            found = rects.find(s);
        }
        source = found->second;
        image = bitmaps[s];
    }
    Blit(image, source, r, flush);
}

// Translates the parts between "||" marks one by one and joins them again: "Play||Pause" looks up
// "Play", then "Pause". out is cleared first, so it must not be the same string as text.
void Control::TranslateText(const std::string& text, std::string& out)
{
    out.clear();
    CLang* lang = GetLangPointer();
    auto translate = [lang](const std::string& piece) {
        // Pieces pass through a 260-character buffer.
        char buffer[260];
        std::strncpy(buffer, piece.c_str(), sizeof(buffer) - 1);
        // strncpy writes no terminator when the piece fills the count, so longer pieces are cut to
        // 259 characters here, even without a language object.
        buffer[sizeof(buffer) - 1] = '\0';
        const char* text = lang ? lang->GetText(buffer) : nullptr;
        return std::string(text ? text : buffer);
    };
    size_t start = 0;
    for (;;) {
        size_t bar = text.find("||", start);
        if (bar == std::string::npos) {
            out += translate(text.substr(start));
            return;
        }
        out += translate(text.substr(start, bar - start));
        out += "||";
        start = bar + 2;
    }
}
