// A slider whose positions come from a colour-keyed activation bitmap rather
// than a track: the grey of the activation pixel under the pointer is the
// position. In reveal mode the shape is painted pressed up to a grey level.
#pragma once

#include "controls/Control.h"

class PixSliderControl : public Control {
public:
    PixSliderControl(Window* window, const std::string& name, int numStates, bool reveal);

    void SetActivationBitmap(Bitmap* bitmap, const SkinRect& rect);
    void Init() override;
    void HandleEvent(ControlEvent event, const SkinPoint& argument) override;
    bool HitTest(const SkinPoint& point) override;

    int Index();
    int RevealLevel();

private:
    // The grey of the activation pixel at a window point; -1 where it is
    // transparent or outside the bitmap.
    int Grey(const SkinPoint& point);
    int ActivationIndex(const SkinPoint& point);
    void RevealAt(const SkinPoint& point);
    void RevealDraw(int level);
    void DrawIndex();

    int32_t index = 0;
    int32_t numStates;
    Bitmap* activationBitmap = nullptr;
    bool hasActivation = false;
    SkinRect activationRect;
    bool reveal;
    int32_t revealLevel = 0;
};
