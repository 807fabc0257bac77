// What a skin window asks of its theme: the operations every message that
// leaves the skin code goes through. The theme loader's Theme derives from
// this; the windows know their theme only as ThemeOps.
#pragma once

#include <string>
#include <vector>

class ThemeOps {
public:
    virtual ~ThemeOps() = default;

    // A control of the name reports a ControlMessageCode.
    virtual int HandleControlMessage(const std::string& name, int code) = 0;
    // A typed character; the F1 key comes as 'h'.
    virtual void OnKeyChar(int code) = 0;
    // A system-menu command; true when the theme took it.
    virtual bool OnSystemCommand(int id) = 0;
    virtual void ChangeVolume(int steps) = 0;
    virtual void ToggleMute() = 0;
    virtual void QueryVolume() = 0;
    // The panels are ready to draw: set the controls' first values.
    virtual void InitControls() = 0;
    virtual void ApplyWindowSettings() = 0;
    // The system window exists and is shown.
    virtual void OnWindowCreated() {}
    virtual void DropFiles(const std::vector<std::string>& files) = 0;
};
