// The conversion progress page as a wizard's last page uses it, for tests of
// what runs conversions: it starts the batch when it opens, records its end
// (0x4C8 with lParam 0 from the converter) and then ends the wizard; told to,
// it cancels at once instead. Installed as the tools' progress page.
#pragma once

#include "KovaFx.h"

#include <functional>
#include <string>

class FakeProgressPage : public CDialog {
public:
    // The next page cancels instead of converting.
    static bool cancel;
    // The flags the last page was made with (show source, show target, one file).
    static int flags[3];
    // Run when the batch has ended, before the wizard is told: what another
    // program does while the file is being converted.
    static std::function<void()> meanwhile;
    // What the converter put in the page's target name when the batch ended.
    static std::string shownTarget;
    bool done = false;
    HWND targetName = nullptr;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The tool entries' maker and reader of the page (template 9001 of AppTest.rc).
CDialog* NewFakeProgressPage(int showSource, int showTarget, int oneFile, UINT* templateId);
bool IsFakePageDone(CDialog* page);
