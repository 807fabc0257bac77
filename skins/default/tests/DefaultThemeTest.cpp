// Kova's own default theme as the build puts it beside the program: it loads,
// names every control the player window drives, and uses every control kind.
#include "theme/tests/ThemeFixture.h"

#include "controls/ButtonControl.h"
#include "controls/DialControl.h"
#include "controls/MultiStateControl.h"
#include "controls/PixSliderControl.h"
#include "controls/PixmapFontControl.h"
#include "controls/PixmapTimeControl.h"
#include "controls/SliderControl.h"
#include "controls/TextControl.h"
#include "window/Win32Window.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <typeinfo>

namespace {

// Cuts the test program's own path after its last backslash, so the result does not depend on the
// current directory. If the path could not be read it stays empty, find_last_of gives npos, npos +
// 1 wraps to 0 and a relative path remains.
std::string DefaultTheme()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1) + "layout\\Kova.dat";
}

std::string KindOf(Control* c)
{
    // Most derived first: the vertical slider is a slider.
    if (dynamic_cast<VSliderControl*>(c))
        return "VSliderControl";
    if (dynamic_cast<SliderControl*>(c))
        return "SliderControl";
    // Looks for the class name inside the name the compiler gives the object's real type, which
    // may carry extra text around it. The two sliders are settled by the casts above, because
    // "SliderControl" is also part of the other slider names.
    for (const char* kind : {"ButtonControl", "TextControl", "DialControl", "MultiStateControl", "PixmapFontControl",
                             "PixmapTimeControl", "PixSliderControl"}) {
        if (std::string(typeid(*c).name()).find(kind) != std::string::npos)
            return kind;
    }
    // An unknown kind is not in the expected set, so it makes the final comparison fail.
    return "?";
}

TEST(DefaultThemeTest, LoadsWithEveryControlThePlayerDrives)
{
    // Declared before the theme, which holds a plain pointer to it, so that it is destroyed after
    // the theme.
    auto context = MakeContext(kova::testing::ScratchDir() + "home");
    TestTheme theme(context.get());
    ASSERT_EQ(0, theme.LoadTheme(DefaultTheme(), "MainWindow")) << theme.ErrorText();
    EXPECT_EQ("Kova", theme.Info().name);
    Win32Window* host = theme.HostWindow();
    for (const char* name :
         {"Album", "Artist", "Balance", "BitRate", "BufferInfo", "Comment", "Cvolumes", "EqEnable", "Explorer",
          "Files", "Genre", "Hide", "Info", "MonoIndicator", "Mute", "Next", "Open", "Options", "Pause",
          "PauseIndicator", "Play", "PlayIndicator", "Preamp", "Prev", "ReloadTheme", "Repeat", "SampleRate", "Seek",
          "Shuffle", "SigIndicator", "StereoIndicator", "Stop", "StopIndicator", "StreamInfo", "Time",
          "TimeRemaining", "Title", "TrackLookup", "TrackName", "TrackNo", "Volume", "VolumeText", "WindowStatus",
          "Year", "Eq0", "Eq1", "Eq2", "Eq3", "Eq4", "Eq5", "Eq6", "Eq7", "Eq8", "Eq9"})
        EXPECT_TRUE(host->HasControl(name)) << name;
    // The visualiser takes its colours from a text control.
    SkinColor back;
    host->ControlTextColor("Cvolumes", back);
    EXPECT_FALSE(back.IsBlack());

    // The host pointer fetched earlier is used again after the switch, and now has to answer for
    // the compact window's controls.
    ASSERT_EQ(0, theme.SelectWindow("Compact"));
    for (const char* name : {"PlayPause", "PlayStop", "MPause", "Volume", "Seek", "WindowStatus"})
        EXPECT_TRUE(host->HasControl(name)) << name;

    // Walks the panels of both windows, not just the selected one, since the dial and the pixel
    // slider appear in the compact window alone.
    std::set<std::string> kinds;
    for (const auto& w : theme.Windows())
        for (Panel* p : w.window->Panels())
            for (Control* c : p->Controls())
                kinds.insert(KindOf(c));
    std::set<std::string> all{"ButtonControl",     "TextControl",       "SliderControl",
                              "VSliderControl",    "DialControl",       "MultiStateControl",
                              "PixmapFontControl", "PixmapTimeControl", "PixSliderControl"};
    // Compares whole sets, so a missing kind fails as well as an unexpected one.
    EXPECT_EQ(all, kinds);
}

}  // namespace
