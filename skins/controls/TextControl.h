// A text drawn with a system font; a text wider than the control scrolls
// sideways, 5 pixels every timer tick.
#pragma once

#include "controls/Control.h"

class Font;

class TextControl : public Control {
public:
    TextControl(Window* window, const std::string& name);

    virtual void SetStyle(Font* font, const std::string& alignText, const SkinColor& color, bool bold, bool italic,
                          bool underline);
    virtual bool HasStyle();
    bool IsDragArea() override;
    void Init() override;
    void HandleEvent(ControlEvent event, const SkinPoint& argument) override;
    bool GetTextColor(SkinColor& out) override;

    int ScrollOffset();

private:
    struct Look;
    Look GetLook();
    void Draw();
    void ScrollStep();

    int32_t align = 0;
    SkinColor textColor;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Font* font = nullptr;
    int32_t scrollOffset = 0;
    bool hasStyle = false;
    // The text last drawn: a value that arrived while the button was held is
    // drawn when it is released.
    std::string drawnText;
};
