// A text drawn with a system font; a text wider than the control scrolls.
#pragma once

#include "controls/ScrollingTextControl.h"

class Font;

class TextControl : public ScrollingTextControl {
public:
    TextControl(Window* window, const std::string& name);

    virtual void SetStyle(Font* font, const std::string& alignText, const SkinColor& color, bool bold, bool italic,
                          bool underline);
    virtual bool HasStyle();
    bool IsDragArea() override;
    void Init() override;
    // Reports a double click (message 3) beside the events every text kind handles.
    void HandleEvent(ControlEvent event, const SkinPoint& argument) override;
    bool GetTextColor(SkinColor& out) override;

private:
    struct Look;
    Look GetLook();
    void Draw() override;
    int DrawScrolled(int offset) override;

    int32_t align = 0;
    SkinColor textColor;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Font* font = nullptr;
    bool hasStyle = false;
};
