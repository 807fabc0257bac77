// A control showing its value as a line of text that scrolls sideways, 5
// pixels every timer tick, when it is wider than the control. The kinds draw
// the text their own way (a system font, a bitmap font); the events, the
// redraw after a press and the wrap-around are the same for both.
#pragma once

#include "controls/Control.h"

// The state table of every control that shows text: the system-font and
// bitmap-font texts and the pixmap time.
const ControlTransition* TextTable();

class ScrollingTextControl : public Control {
public:
    ScrollingTextControl(Window* window, const std::string& name);

    void HandleEvent(ControlEvent event, const SkinPoint& argument) override;
    int ScrollOffset();

protected:
    // Draws the value from its start, resets the offset, remembers the text
    // drawn in drawnText and asks for the timer when the text overflows.
    virtual void Draw() = 0;
    // Draws the text scrolled by offset over the erased control: the overflow
    // in pixels, or minus the excess once the offset has passed the text and
    // its gap.
    virtual int DrawScrolled(int offset) = 0;

    int32_t scrollOffset = 0;
    // The text last drawn: a value that arrived while the button was held is
    // drawn when it is released.
    std::string drawnText;

private:
    void ScrollStep();
};
