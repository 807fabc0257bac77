// The blanking dialog against the simulated engine: quick and full blanking
// with the command logged byte for byte, the discs it refuses, a cancel that
// waits for the engine's end, Escape while blanking, a late end when idle.
#include "BlankDlg.h"
#include "DialogFixture.h"
#include "DiscOperation.h"
#include "ToolsResource.h"

#include <gmock/gmock.h>

#include <cstdio>

using testing::HasSubstr;
using testing::Not;

namespace {

// Upper-case digits with no prefix or leading zeros, so a handle 0x1A2B gives "1A2B" as the log
// has it. The cast to 32 bits loses nothing, since Windows keeps window handles within them.
std::string Hex(HWND window)
{
    char text[32];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window)));
    return text;
}

// What the dialog told the engine for one blanking, up to the engine's end.
std::string BlankCommand(const char* full, HWND dialog, HWND bar, const char* end)
{
    // One unbroken run of log lines: a line logged in between, or another order, makes the
    // HasSubstr checks fail. The dialog's own handle goes with 422, the bar's with 421, both
    // before the 429 that the end line answers.
    return std::string("text 3~'!1:0:0~'!") + full + "~'!go::1~'!\nmsg 422 " + Hex(dialog) + "\nmsg 421 " + Hex(bar) +
           "\nmsg 429 0\nend 429 " + end + "\n";
}

class Blank : public DiscDialogTest {};

}  // namespace

TEST_F(Blank, QuickAndFullBlankingReachTheEngine)
{
    // No end line is given here, so the first blanking ends with the simulated engine's own 55AA,
    // which the dialog takes as success.
    Scenario(DiscReply("1:0:0", 1, "CD-RW", 10, 0));
    CBlankDlg dialog(devices.get());
    QueueAnswers({}, IDYES);
    script.Wait("the writer's disc", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("check the start", [&] {
        CString title;
        dialog.GetWindowText(title);
        EXPECT_STREQ("CD/DVD blanking", title);
        EXPECT_TRUE(::IsDlgButtonChecked(dialog.GetSafeHwnd(), IDC_BLANK_QUICK));
        EXPECT_FALSE(Visible(&dialog, IDC_DISC_ELAPSED));
        // The checks below run in the same step as the press, before the script goes on to wait
        // for the end, so they see the dialog while it is busy.
        Press(&dialog, IDOK);
        EXPECT_EQ(1, dialog.m_nBusy);
        EXPECT_EQ("&Cancel", Text(&dialog, IDOK));
        EXPECT_EQ("Blanking R: ...", Text(&dialog, IDC_DISC_STATUS_TEXT));
        EXPECT_FALSE(Enabled(&dialog, IDCANCEL));
        EXPECT_FALSE(Enabled(&dialog, IDC_BLANK_QUICK));
        EXPECT_FALSE(Enabled(&dialog, IDC_DISC_DEVICE));
        EXPECT_TRUE(Visible(&dialog, IDC_DISC_ELAPSED));
    });
    script.Wait("the quick end", [&] { return dialog.m_nBusy == 0; });
    script.Do("a full blanking", [&] {
        EXPECT_EQ("Blanking finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        EXPECT_EQ("&Begin", Text(&dialog, IDOK));
        EXPECT_TRUE(Enabled(&dialog, IDCANCEL));
        ::CheckDlgButton(dialog.GetSafeHwnd(), IDC_BLANK_QUICK, BST_UNCHECKED);
        // The scenario is changed while the dialog stays open: the second blanking ends with 1
        // instead of 55AA and must be shown as failed.
        Scenario(DiscReply("1:0:0", 1, "CD-RW", 10, 0) + "end 429 1\n");
        Press(&dialog, IDOK);
    });
    script.Wait("the full end", [&] { return dialog.m_nBusy == 0; });
    script.Do("exit", [&] {
        EXPECT_EQ("Blanking failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        Press(&dialog, IDCANCEL);
    });
    // The steps above are only queued until here; the dialog gets its window, and the steps run,
    // within this call.
    EXPECT_EQ(IDCANCEL, script.Run(&dialog));
    std::string log = engine.EngineLog();
    HWND bar = nullptr;  // the window is gone; its handle is in the log
    size_t at = log.find("msg 421 ");
    ASSERT_NE(std::string::npos, at);
    // "msg 421 " has 8 characters, so the number starts at at + 8, and strtoul stops at the line's
    // end. The first match serves both blankings, as one dialog ran them.
    bar = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(log.c_str() + at + 8, nullptr, 16)));
    size_t at422 = log.find("msg 422 ");
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(log.c_str() + at422 + 8, nullptr, 16)));
    // The checked quick box gives full::0, the cleared one full::1.
    EXPECT_THAT(log, HasSubstr(BlankCommand("full::0", window, bar, "55AA")));
    EXPECT_THAT(log, HasSubstr(BlankCommand("full::1", window, bar, "1")));
    EXPECT_EQ((std::vector<std::string>{"Ready to blank the CD?", "Ready to blank the CD?"}), BoxTexts());
}

TEST_F(Blank, DiscsThatCannotBeBlankedAreRefusedAndTheTrayOpens)
{
    // The first disc differs from the one blanked above only in its last value, 1 for 0.
    struct Case {
        std::string disc;
        const char* message;
    } cases[] = {
        {DiscReply("1:0:0", 1, "CD-RW", 10, 1), "Source is a blank CD!"},
        {DiscReply("1:0:0", 0, "CD-R", 0, 0), "Not a CD-RW disc!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Scenario(c.disc);
        ClearBoxes();
        CBlankDlg dialog(devices.get());
        // A fresh script for each case: the old steps hold references to the previous round's
        // dialog, which is gone.
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] {
            Press(&dialog, IDOK);
            // The refusal comes within the press itself, so there is no end to wait for and the
            // exit can be pressed at once.
            EXPECT_EQ(0, dialog.m_nBusy);
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ(std::vector<std::string>{c.message}, BoxTexts());
        EXPECT_THAT(engine.EngineLog(), HasSubstr("text 3~'!1:0:0~'!eject::1~'!sim::0~'!\nmsg 42B 0\n"));
        // 429 is what starts the erasing; the tray command before it must be all that a refused
        // disc causes.
        EXPECT_THAT(engine.EngineLog(), Not(HasSubstr("msg 429")));
    }
}

TEST_F(Blank, ACancelStopsTheEngineAndWaitsForItsEnd)
{
    // The blanking never ends by itself, so only the cancel can end it; the delay keeps the end
    // outstanding long enough to check the dialog in between.
    Scenario(DiscReply("1:0:0", 1, "CD-RW", 10, 0) + "end 429 never\nstopdelay 300\n");
    CBlankDlg dialog(devices.get());
    QueueAnswers({}, IDYES);
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Press(&dialog, IDOK); });
    // Waits for the engine's log and not for m_nBusy, so that the cancel meets a blanking the
    // engine has really begun.
    script.Wait("blanking", [&] { return engine.CountLogLines("msg 429") == 1; });
    script.Do("cancel", [&] {
        Press(&dialog, IDOK);
        // Still busy: the engine erases until it says it stopped, and the
        // dialog takes nothing else meanwhile.
        EXPECT_EQ(1, dialog.m_nBusy);
        EXPECT_FALSE(Enabled(&dialog, IDOK));
        // A second press while the stop is pending must not send another one; the single 424
        // counted at the end proves it.
        Press(&dialog, IDOK);
        EXPECT_NE("Blanking failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
    });
    script.Wait("the engine's end", [&] { return dialog.m_nBusy == 0; });
    script.Do("a late end changes nothing", [&] {
        EXPECT_EQ("Blanking failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_DISC_STATUS_TEXT, "idle");
        // 55AA would read as success if the dialog were busy; the "idle" text set before shows
        // that nothing was written.
        dialog.SendMessage(kEngineEnd, 0x55AA, 0);
        EXPECT_EQ("idle", Text(&dialog, IDC_DISC_STATUS_TEXT));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ(1, engine.CountLogLines("msg 424"));
    EXPECT_EQ(1, engine.CountLogLines("msg 429"));
    EXPECT_THAT(LogFrom("msg 424"), HasSubstr("end 429 0\n"));
}

TEST_F(Blank, EscapeWhileBlankingStopsAndWaitsBeforeClosing)
{
    Scenario(DiscReply("1:0:0", 1, "CD-RW", 10, 0) + "end 429 never\nstopdelay 300\n");
    CBlankDlg dialog(devices.get());
    // In order: yes to the blanking, no to the first Escape, yes to the second.
    QueueAnswers({IDYES, IDNO, IDYES});
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Press(&dialog, IDOK); });
    script.Wait("blanking", [&] { return engine.CountLogLines("msg 429") == 1; });
    script.Do("escape, not sure", [&] {
        // Sent as the command itself, because the exit button is disabled while blanking.
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(dialog.GetSafeHwnd() && ::IsWindowVisible(dialog.GetSafeHwnd()));
        EXPECT_EQ(0, engine.CountLogLines("msg 424"));
    });
    // No step presses exit after this one: the dialog has to close by itself once the engine has
    // ended, or Run would not come back.
    script.Do("escape, sure", [&] { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    script.Run(&dialog);
    // The dialog closed only after the engine had ended.
    EXPECT_THAT(LogFrom("msg 424"), HasSubstr("end 429 0\n"));
    EXPECT_EQ((std::vector<std::string>{"Ready to blank the CD?", "Are you sure?", "Are you sure?"}), BoxTexts());
}
