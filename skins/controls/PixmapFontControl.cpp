/*
 * Draws a line of text from glyphs cut out of a grid bitmap. Init turns the map lines and the
 * bitmap's rectangle into a table from character to cell, so lines and the case setting must be in
 * place before it runs. Draw and DrawScrolled, called for the base class's events, both go through
 * DrawText, which places the cells and hands the visible ones to DrawGlyph. Shared fields are
 * copied under the lock and the surface is painted after it is released.
 */
#include "controls/PixmapFontControl.h"

#include "window/Window.h"
#include "window/WindowSurface.h"

#include <algorithm>

namespace {

constexpr int kGap = 20;

}  // namespace

PixmapFontControl::PixmapFontControl(Window* owner, const std::string& controlName)
    : ScrollingTextControl(owner, controlName)
{
}

// The order of calls matters: the first line added becomes glyph row 0, the next row 1.
void PixmapFontControl::AddMapLine(const std::string& text)
{
    CriticalSectionLock hold(lock);
    mapLines.push_back(text);
    lineCount = int32_t(mapLines.size());
}

void PixmapFontControl::SetIgnoreCase(bool on)
{
    CriticalSectionLock hold(lock);
    ignoreCase = on;
}

bool PixmapFontControl::IsDragArea()
{
    CriticalSectionLock hold(lock);
    return name != "Time" && name != "TimeRemaining" && name != "HeadlineInfo";
}

bool PixmapFontControl::GlyphOf(unsigned char c, int& row, int& column)
{
    CriticalSectionLock hold(lock);
    row = glyphs[c].row;
    column = glyphs[c].column;
    return glyphs[c].Mapped();
}

void PixmapFontControl::Init()
{
    BuildGlyphMap();
    Draw();
}

// The first occurrence of a character wins. With ignoreCase an upper-case
// letter met unmapped takes its lower-case letter along, even one mapped
// before. A font without lines, or whose first line is empty, maps nothing.
void PixmapFontControl::BuildGlyphMap()
{
    CriticalSectionLock hold(lock);
    for (Glyph& g : glyphs)
        g = Glyph();
    // Zero sizes make DrawGlyph draw nothing when the font turns out to be empty.
    glyphWidth = glyphHeight = 0;
    if (lineCount <= 0 || mapLines[0].empty())
        return;
    // The rectangle includes its right and bottom edge, hence the + 1: columns 0 to 154 with 31
    // characters give 155 / 31 = 5 pixels a glyph. The first line sets the glyph width for all
    // rows.
    glyphHeight = (bitmapRect.bottom - bitmapRect.top + 1) / lineCount;
    glyphWidth = (bitmapRect.right - bitmapRect.left + 1) / int32_t(mapLines[0].size());
    for (int32_t i = 0; i < lineCount; ++i) {
        const std::string& line = mapLines[size_t(i)];
        for (size_t j = 0; j < line.size(); ++j) {
            unsigned char c = static_cast<unsigned char>(line[j]);
            if (glyphs[c].Mapped())
                continue;
            glyphs[c] = Glyph{i, int32_t(j)};
            if (ignoreCase && c >= 'A' && c <= 'Z')
                glyphs[c - 'A' + 'a'] = glyphs[c];
        }
    }
}

void PixmapFontControl::Draw()
{
    if (PanelHidden())
        return;
    std::string text;
    {
        CriticalSectionLock hold(lock);
        scrollOffset = 0;
        // Both copies come from one read, so drawnText matches what is painted even if a new value
        // arrives meanwhile.
        text = drawnText = stringValue;
    }
    EraseBackground();
    int overflow = DrawText(text, 0);
    CriticalSectionLock hold(lock);
    wantsTimer = overflow > 0;
}

int PixmapFontControl::DrawScrolled(int offset)
{
    std::string text;
    {
        CriticalSectionLock hold(lock);
        text = stringValue;
    }
    return DrawText(text, offset);
}

int PixmapFontControl::DrawText(const std::string& value, int offset)
{
    // The added blank is drawn but left out of the width below, so an empty value has width 0.
    std::string text = value + ' ';
    SkinRect r;
    int32_t gw;
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        r = rect;
        gw = glyphWidth;
        owner = window;
    }
    int n = int(text.size());
    int width = gw * (n - 1);
    // With 30 glyphs of 5 pixels the width is 150, or 170 with the gap. Offset 175 then returns -5
    // before anything is drawn, and ScrollStep goes on from 5.
    if (offset > 0) {
        width += kGap;
        if (width < offset)
            return width - offset;
    }
    auto drawRun = [&](int start) {
        for (int i = 0; i < n; ++i) {
            int cell = start + i * gw;
            if (cell + gw < r.left || cell > r.right)
                continue;
            DrawGlyph(static_cast<unsigned char>(text[size_t(i)]), cell);
        }
    };
    drawRun(r.left - offset);
    // The second copy follows one width behind the first. In a control from 0 to 99 with width
    // 170, offset 75 starts it at 95, while at offset 70 it would start at 100, still out of
    // sight.
    if (offset > 0 && r.left + width - r.right - offset + 1 < 0)
        drawRun(r.left - offset + width);
    WindowSurface* surface = owner ? owner->GetSurface() : nullptr;
    if (surface) {
        surface->Invalidate(SkinRect{r.left, r.top, r.right + 1, r.bottom + 1});
        surface->Update();
    }
    // Unscrolled, a width of 150 in a control from 0 to 99 overflows by 150 - 99 - 1 = 50.
    return std::max(0, width + r.left - r.right - offset - 1);
}

// A glyph is cut to the control: one partly outside it would leave a trail
// beside scrolling text.
void PixmapFontControl::DrawGlyph(unsigned char c, int cellLeft)
{
    SkinRect r, source;
    Bitmap* image;
    Window* owner;
    {
        CriticalSectionLock hold(lock);
        // An unmapped character is drawn as the default one; if that is unmapped too, its cell
        // stays empty.
        Glyph g = glyphs[c].Mapped() ? glyphs[c] : glyphs[defaultChar];
        if (!g.Mapped() || glyphWidth <= 0 || glyphHeight <= 0)
            return;
        r = rect;
        image = bitmap;
        owner = window;
        source = SkinRect{bitmapRect.left + g.column * glyphWidth, bitmapRect.top + g.row * glyphHeight,
                          bitmapRect.left + g.column * glyphWidth + glyphWidth,
                          bitmapRect.top + g.row * glyphHeight + glyphHeight};
    }
    WindowSurface* surface = owner ? owner->GetSurface() : nullptr;
    if (!surface || !image)
        return;
    SkinRect cell{cellLeft, r.top, cellLeft + (source.right - source.left), r.top + (source.bottom - source.top)};
    SkinRect clip{std::max(cell.left, r.left), std::max(cell.top, r.top), std::min(cell.right, r.right + 1),
                  std::min(cell.bottom, r.bottom + 1)};
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return;
    // The source start moves by what was cut off: a cell at -3 in a control starting at 0 is read
    // from its fourth pixel column.
    surface->BlitTransparent(*image, SkinPoint{source.left + clip.left - cell.left, source.top + clip.top - cell.top},
                             clip);
}
