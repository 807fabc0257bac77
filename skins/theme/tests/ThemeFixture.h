// A theme under test: the operations the skin windows call are recorded, and
// the theme files are written into a scratch folder with generated bitmaps.
#pragma once

#include "theme/Theme.h"

#include "EngineContext.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TestTheme : public Theme {
public:
    explicit TestTheme(EngineContext* context) : Theme(context) {}

    int HandleControlMessage(const std::string& name, int code) override
    {
        messages.emplace_back(name, code);
        return 0;
    }
    void OnKeyChar(int) override {}
    bool OnSystemCommand(int) override { return false; }
    void ChangeVolume(int) override {}
    void ToggleMute() override {}
    void QueryVolume() override {}
    void InitControls() override { ++initControls; }
    void ApplyWindowSettings() override {}
    void DropFiles(const std::vector<std::string>&) override {}

    using ThemeReader::current;
    std::vector<std::pair<std::string, int>> messages;
    int initControls = 0;
};

// An engine context on the test's scratch registry, with Home set to a
// scratch folder holding "layout".
std::unique_ptr<EngineContext> MakeContext(const std::string& home);

// Writes the markup as stfile.txt into the folder (made when missing), with
// the test bitmaps bg.bmp (64x32, magenta corners) and knob.bmp (30x10).
std::string WriteThemeFolder(const std::string& folder, const std::string& markup);
