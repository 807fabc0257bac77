// A push button: activates a command, switches the skin window, or toggles a
// panel. Pressing one named "WindowStatus" drags the window instead.
#pragma once

#include "controls/Control.h"

class ButtonControl : public Control {
public:
    ButtonControl(Window* window, const std::string& name);
    // The theme allows a URL for the button named "Logo": kept as its text value.
    ButtonControl(Window* window, const std::string& name, const std::string& url);

    virtual void SetTargetWindow(const std::string& name);
    virtual void SetTogglePanel(Panel* panel);

    void Init() override;
    void HandleEvent(ControlEvent event, const SkinPoint& argument) override;
    bool HitTest(const SkinPoint& point) override;
    bool IsDragArea() override;

private:
    void Redraw();

    std::string targetWindow;
    Panel* togglePanel = nullptr;
};
