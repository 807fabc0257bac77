// A time display made of other controls: it splits a time text into digits
// and hands each to the control named for that place (usually a pixmap font
// control), and shows the minus sign through a control's disabled image.
#pragma once

#include "controls/Control.h"

class PixmapTimeControl : public Control {
public:
    PixmapTimeControl(Window* window, const std::string& name);

    // Keys: "MinuteColon", "SecondColon", "Minus", "HourHundred", "HourTen",
    // "HourOne", "MinuteTen", "MinuteOne", "SecondTen", "SecondOne"; any other
    // key is ignored.
    void SetPart(const std::string& partKey, const std::string& controlName);
    bool IsDragArea() override;
    void Init() override;
    void HandleEvent(ControlEvent event, const SkinPoint& argument) override;

private:
    enum Part { MinuteColon, SecondColon, Minus, HourHundred, HourTen, HourOne, MinuteTen, MinuteOne, SecondTen,
                SecondOne, PartCount };
    void Distribute();

    std::string parts[PartCount];
};
