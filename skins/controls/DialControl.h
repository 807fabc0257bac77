// A knob turned by dragging up and down: a 0 to 100 value in steps of one
// frame of its picture. The pointer hides while it turns and comes back where
// the drag began.
#pragma once

#include "controls/Control.h"

class DialControl : public Control {
public:
    DialControl(Window* window, const std::string& name, int numFrames, int pixelsPerFrame);

    void Init() override;
    void HandleEvent(ControlEvent event, const SkinPoint& argument) override;

    int Frame();

private:

    int32_t frame = 0;
    int32_t numFrames;
    int32_t pixelsPerFrame;
    int32_t lastY = 0;
    SkinPoint savedPointer;
    // The drag's own flag: the state pair cannot tell its start and end, as a
    // value change between the press and the first move repeats the pair.
    bool dragActive = false;
};
