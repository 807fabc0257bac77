// The dialogs under real input: clicks on the blanking dialog's check box and
// buttons, and the Escape key in the rip dialog while it rips. These cases
// need the keyboard focus and run alone.
#include "BlankDlg.h"
#include "DialogFixture.h"
#include "InputScript.h"
#include "KovaAppFixture.h"
#include "LocalEngine.h"
#include "RipDlg.h"
#include "TestEnv.h"
#include "ToolsResource.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

// GetWindowRect gives screen coordinates, so the result suits real mouse input but holds only
// while the window stays put. The tests call this inside each step, once the dialog is visible:
// edges 100 and 180 give 140.
POINT Centre(HWND window)
{
    RECT r;
    ::GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class Clicks : public DiscDialogTest {};

}  // namespace

// The scenario's "end 429 never" keeps the blanking from finishing by itself, so only the second
// click on IDOK can bring its end. Each Wait holds back the next input until the dialog or the
// engine log shows the previous one took effect.
TEST_F(Clicks, BlankingAFullDiscByClicks)
{
    Scenario(DiscReply("1:0:0", 1, "CD-RW", 10, 0) + "end 429 never\nstopdelay 200\n");
    CBlankDlg dialog(devices.get());
    // With an empty queue the fallback answers, so any number of boxes get IDYES.
    QueueAnswers({}, IDYES);
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr && ::IsWindowVisible(dialog.GetSafeHwnd()); });
    script.Do("untick quick blank", [&] {
        ::SetForegroundWindow(dialog.GetSafeHwnd());
        uitest::Click(Centre(Item(&dialog, IDC_BLANK_QUICK)));
    });
    script.Wait("unticked", [&] { return !::IsDlgButtonChecked(dialog.GetSafeHwnd(), IDC_BLANK_QUICK); });
    script.Do("begin", [&] { uitest::Click(Centre(Item(&dialog, IDOK))); });
    script.Wait("blanking", [&] { return engine.CountLogLines("msg 429") == 1; });
    script.Do("cancel", [&] { uitest::Click(Centre(Item(&dialog, IDOK))); });
    script.Wait("the engine's end", [&] { return dialog.m_nBusy == 0; });
    script.Do("exit", [&] { uitest::Click(Centre(Item(&dialog, IDCANCEL))); });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog));
    // Unticking quick blank is what puts full::1 in the request.
    EXPECT_THAT(engine.EngineLog(), HasSubstr("text 3~'!1:0:0~'!full::1~'!go::1~'!\n"));
    EXPECT_THAT(LogFrom("msg 424"), HasSubstr("end 429 0\n"));
}

TEST_F(Clicks, TheEscapeKeyWhileRippingStopsBeforeClosing)
{
    // Twenty seconds of 16-bit stereo: 44100 * 2 * 20 = 1,764,000 samples. WavHeader gets half of
    // that, 882,000 frames, while the append below needs bytes, 3,528,000.
    std::vector<int16_t> silence(44100 * 2 * 20, 0);
    std::string source = kova::testing::ScratchDir() + "long.wav";
    std::string wav = WavHeader(static_cast<unsigned>(silence.size() / 2));
    wav.append(reinterpret_cast<const char*>(silence.data()), silence.size() * 2);
    kova::testing::WriteFile(source, wav);
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0) + "block 4096\nstopdelay 200\npcm 0 " + source + "\n");
    KovaJobs().ClearJobList();
    KovaJobs().Add(std::make_unique<ConvertJob>("R:\\Track01.cda"));
    std::string folder = kova::testing::ScratchDir() + "keys";
    CRipDlg dialog(devices.get());
    QueueAnswers({IDYES});
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr && ::IsWindowVisible(dialog.GetSafeHwnd()); });
    script.Do("begin", [&] {
        ::SetWindowTextA(Item(&dialog, IDC_RIP_FOLDER), folder.c_str());
        ::SetForegroundWindow(dialog.GetSafeHwnd());
        uitest::Click(Centre(Item(&dialog, IDOK)));
    });
    // The log line shows that the engine got the request, m_nRipping that the dialog is in its
    // ripping state; Escape must meet both.
    script.Wait("ripping", [&] { return engine.CountLogLines("msg 420") == 1 && dialog.m_nRipping; });
    script.Do("escape", [&] { uitest::Press(VK_ESCAPE); });
    script.Run(&dialog);
    EXPECT_EQ(std::vector<std::string>{"Are you sure?"}, BoxTexts());
    EXPECT_THAT(LogFrom("msg 424"), HasSubstr("end 420 0\n"));
    // The stopped rip must leave no track file behind in the chosen folder.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((folder + "\\track01.aif").c_str()));
}
