// The skin code's message boxes: owned by the player window when it exists
// (the engine property "MainWindow"); when it does not, brought to the front
// and kept above every window, since nothing owns them to keep them in sight.
#pragma once

#include <string>

struct EngineContext;

class ThemeMessageBox {
public:
    // Answers of Show.
    enum { Ok = 0, Cancel = 1, Yes = 2, No = 3, Retry = 4, Other = 5 };
    // Kinds: 0 OK, 1 Yes and No, 2 OK and Cancel, 3 Retry and Cancel; any
    // other kind takes the message-box style in flags.
    explicit ThemeMessageBox(EngineContext* context) : context(context) {}
    virtual ~ThemeMessageBox() = default;

    int Show(const std::string& text, const std::string& caption, int kind, unsigned flags = 0);

private:
    EngineContext* context;
};
