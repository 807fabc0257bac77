/*
 * Prepares what a theme test runs on: an engine context whose home is a scratch folder, and a
 * theme folder with generated bitmaps beside the given markup.
 */
#include "ThemeFixture.h"

#include "gfx/tests/BmpFile.h"

#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TestEnv.h"

#include <windows.h>

std::unique_ptr<EngineContext> MakeContext(const std::string& home)
{
    // CreateDirectoryA makes one level only, so home must exist before its subfolder.
    CreateDirectoryA(home.c_str(), nullptr);
    CreateDirectoryA((home + "\\layout").c_str(), nullptr);
    auto context = std::make_unique<EngineContext>(new RegistrySettings(), nullptr);
    context->settings->SetString(SettingName::kHome, home.c_str());
    return context;
}

std::string WriteThemeFolder(const std::string& folder, const std::string& markup)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    Picture bg(64, 32, Rgb(40, 80, 160));
    // This is #FF00FF, the TransColor that the loader tests' prelude gives bg.bmp.
    bg.Fill(0, 0, 4, 4, Rgb(255, 0, 255));
    bg.Fill(8, 8, 18, 18, Rgb(250, 250, 40));
    WriteBmp(folder + "\\bg.bmp", bg);
    Picture knob(30, 10, Rgb(200, 200, 200));
    knob.Fill(10, 0, 20, 10, Rgb(255, 255, 255));
    WriteBmp(folder + "\\knob.bmp", knob);
    kova::testing::WriteFile(folder + "\\stfile.txt", markup);
    return folder;
}
