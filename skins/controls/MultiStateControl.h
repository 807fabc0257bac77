// A button that shows one of several state sets (a repeat or shuffle mode),
// chosen by its value; its tip and description follow the set shown.
#pragma once

#include "controls/Control.h"

#include <vector>

class MultiStateControl : public Control {
public:
    MultiStateControl(Window* window, const std::string& name, int numStates);

    void Init() override;
    void HandleEvent(ControlEvent event, const SkinPoint& argument) override;
    bool HitTest(const SkinPoint& point) override;
    void GetDesc(std::string& out) override;
    void GetTip(std::string& out) override;

    int Index();

private:
    static void Split(const std::string& text, std::vector<std::string>& out);
    static void Entry(const std::vector<std::string>& entries, int index, std::string& out);

    int32_t index = 0;
    int32_t numStates;
    std::vector<std::string> tips;
    std::vector<std::string> descs;
};
