// Sliders: a thumb moved along a track gives a 0 to 100 value. The vertical
// kind runs the same machine along y, with 100 at the top.
#pragma once

#include "controls/Control.h"

class SliderControl : public Control {
public:
    SliderControl(Window* window, const std::string& name, int thumbStates, int frames, int notch, int notchWidth);

    void SetTroughBitmap(Bitmap* bitmap, const SkinRect& rect, int numFrames, bool horizontal, int gap,
                         bool maxInCenter);
    void Init() override;
    void HandleEvent(ControlEvent event, const SkinPoint& argument) override;

    int ThumbPos();
    int Range();
    int TroughFrame();

protected:
    SliderControl(Window* window, const std::string& name, int thumbStates, int frames, int notch, int notchWidth,
                  bool vertical);

private:
    // Along the slider's axis: x for the horizontal kind, y for the vertical.
    int32_t Along(const SkinPoint& p) const { return vertical ? p.y : p.x; }
    int32_t Start() const { return vertical ? rect.top : rect.left; }
    int32_t End() const { return vertical ? rect.bottom : rect.right; }
    // The value of a thumb position, and the position of a value (lock held).
    int32_t ValueAt(int32_t position) const;
    int32_t PositionOf(int32_t value) const;
    // The thumb image row for a position (lock held); -1 without rows.
    int32_t ThumbRow(int32_t position) const;
    SkinRect ThumbRect(int32_t position) const;
    void DrawThumb(int32_t position);
    void DrawThumbImage(ControlState image, int32_t position, bool flush);
    void DrawTrough(int32_t position);
    void JumpThumb(const SkinPoint& point);
    void DragThumb(const SkinPoint& point);
    void EndDrag();

    const bool vertical;
    SkinPoint dragAnchor{-1, -1};
    int32_t range = -1;
    int32_t notch;
    int32_t notchTolerance;
    int32_t thumbPos = 0;
    // The thumb's position when the anchor was taken: a drag moves it by the
    // pointer's way from the anchor.
    int32_t dragStart = 0;
    int32_t thumbSize = 0;
    bool grabbed = false;
    bool drawing = false;
    int32_t thumbStates;
    int32_t frames;
    bool hasTrough = false;
    bool troughHorizontal = true;
    bool maxInCenter = false;
    int32_t troughFrames = 0;
    int32_t troughFrame = -1;
    int32_t troughGap = 0;
    SkinRect troughRect;
    Bitmap* troughBitmap = nullptr;
};

class VSliderControl : public SliderControl {
public:
    VSliderControl(Window* window, const std::string& name, int thumbStates, int frames, int notch, int notchWidth)
        : SliderControl(window, name, thumbStates, frames, notch, notchWidth, true)
    {
    }
};
