/*
 * Draws a text in the control's rectangle and learns from the surface's return value whether it
 * overflows. SetStyle stores the look, and both drawing paths work on a snapshot from GetLook, so
 * the lock they take is released before the surface is called. Draw paints from the start and sets
 * wantsTimer on overflow; DrawScrolled paints the same look at a given offset.
 */
#include "controls/TextControl.h"

#include "gfx/Font.h"
#include "window/Window.h"
#include "window/WindowSurface.h"

namespace {

// Ignores case, so "Right" and "RIGHT" both align right.
bool SameText(const std::string& a, const char* b) { return lstrcmpiA(a.c_str(), b) == 0; }

}  // namespace

struct TextControl::Look {
    std::string name, text, face;
    SkinRect rect;
    SkinColor textColor, backColor;
    int32_t align = 0;
    bool bold = false, italic = false, underline = false;
    WindowSurface* surface = nullptr;
};

TextControl::TextControl(Window* owner, const std::string& controlName) : ScrollingTextControl(owner, controlName) {}

void TextControl::HandleEvent(ControlEvent event, const SkinPoint& argument)
{
    if (event == ControlEvent::DoubleClick)
        Send(ControlMessageCode::DoubleClicked);
    else
        ScrollingTextControl::HandleEvent(event, argument);
}

void TextControl::SetStyle(Font* f, const std::string& alignText, const SkinColor& c, bool b, bool i, bool u)
{
    CriticalSectionLock hold(lock);
    font = f;
    // 2 is right, 1 is center; an empty or unknown word gives 0.
    align = SameText(alignText, "right") ? 2 : SameText(alignText, "center") ? 1 : 0;
    textColor = c;
    bold = b;
    italic = i;
    underline = u;
    hasStyle = true;
}

bool TextControl::HasStyle()
{
    CriticalSectionLock hold(lock);
    return hasStyle;
}

bool TextControl::IsDragArea()
{
    CriticalSectionLock hold(lock);
    return name != "Time" && name != "TimeRemaining" && name != "HeadlineInfo" && name != "HeadlineStreamInfo";
}

bool TextControl::GetTextColor(SkinColor& out)
{
    CriticalSectionLock hold(lock);
    out = textColor;
    return true;
}

void TextControl::Init() { Draw(); }

TextControl::Look TextControl::GetLook()
{
    Look look;
    CriticalSectionLock hold(lock);
    look.name = name;
    look.text = stringValue;
    // Without a font the face stays empty, and the text is still drawn.
    if (font)
        font->GetFace(look.face);
    look.rect = rect;
    look.textColor = textColor;
    look.backColor = color;
    look.align = align;
    look.bold = bold;
    look.italic = italic;
    look.underline = underline;
    look.surface = window ? window->GetSurface() : nullptr;
    return look;
}

void TextControl::Draw()
{
    if (PanelHidden())
        return;
    {
        // A full draw starts the scrolling over, so the offset goes back to 0 along with the text
        // it belongs to.
        CriticalSectionLock hold(lock);
        scrollOffset = 0;
        drawnText = stringValue;
    }
    Look look = GetLook();
    if (!look.surface)
        return;
    int height = look.rect.bottom - look.rect.top;
    look.surface->SetSuspendFlush(true);
    EraseBackground();
    int overflow = look.surface->DrawText(height, look.rect, look.text, look.align, look.face, look.textColor,
                                          look.backColor, look.bold, look.italic, look.underline);
    // TimeRemaining is redrawn with align 2 even if it fits, Time only when it overflows. Clearing
    // the overflow afterwards keeps either from asking for the scroll timer.
    if (look.name == "TimeRemaining" || (look.name == "Time" && overflow > 0)) {
        EraseBackground();
        look.surface->DrawText(height, look.rect, look.text, 2, look.face, look.textColor, look.backColor,
                               look.bold, look.italic, look.underline);
        overflow = 0;
    }
    look.surface->SetSuspendFlush(false);
    // The rectangle includes its last column and row, so a right edge of 90 is passed as 91.
    look.surface->Invalidate(SkinRect{look.rect.left, look.rect.top, look.rect.right + 1, look.rect.bottom + 1});
    look.surface->Update();
    CriticalSectionLock hold(lock);
    wantsTimer = overflow > 0;
}

// Returns the surface's result, or 0 without a surface. Alignment plays no part here.
int TextControl::DrawScrolled(int offset)
{
    Look look = GetLook();
    if (!look.surface)
        return 0;
    int height = look.rect.bottom - look.rect.top;
    return look.surface->DrawScrollingText(height, look.rect, look.text, offset, look.face, look.textColor,
                                           look.bold, look.italic, look.underline);
}
