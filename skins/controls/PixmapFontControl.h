// A text drawn glyph by glyph from a bitmap font laid out in a grid: each map
// line lists the characters of one row of glyphs. A text wider than the
// control scrolls.
#pragma once

#include "controls/ScrollingTextControl.h"

// windows.h (through Control.h) defines DrawText as a macro.
#undef DrawText

#include <vector>

class PixmapFontControl : public ScrollingTextControl {
public:
    PixmapFontControl(Window* window, const std::string& name);

    void AddMapLine(const std::string& text);
    void SetIgnoreCase(bool on);
    bool IsDragArea() override;
    void Init() override;

    // The glyph cell of a character: row and column, or false when unmapped.
    bool GlyphOf(unsigned char c, int& row, int& column);

private:
    struct Glyph {
        int32_t row = 300;
        int32_t column = 300;
        bool Mapped() const { return row != 300; }
    };
    void BuildGlyphMap();
    void Draw() override;
    int DrawScrolled(int offset) override;
    // Draws text scrolled by offset; the overflow in pixels, or a negative
    // number when the offset has passed the text and its gap.
    int DrawText(const std::string& text, int offset);
    void DrawGlyph(unsigned char c, int cellLeft);

    std::vector<std::string> mapLines;
    int32_t lineCount = 0;
    int32_t glyphWidth = 0;
    int32_t glyphHeight = 0;
    bool ignoreCase = false;
    unsigned char defaultChar = ' ';
    Glyph glyphs[256];
};
