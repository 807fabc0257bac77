// The disc copy dialog against the simulated engine: two drives with a test
// and two copies, one drive with the blank-disc prompt, the engine's request
// for a blank disc, Escape while reading, the disc speed of a write, and the
// progress texts the copy and image dialogs share.
#include "CopyDiscDlg.h"
#include "DialogFixture.h"
#include "DiscOperation.h"
#include "TestEnv.h"
#include "ToolsResource.h"

#include <gmock/gmock.h>

#include <cstring>
#include <string>

using testing::HasSubstr;

namespace {

class Copy : public DiscDialogTest {
protected:
    // R: holds a data CD; S: a blank CD-R whose disc speed is given.
    std::string TwoDiscs(int targetSpeed)
    {
        return DiscReply("1:0:0", 0, "CD-ROM", 0, 0) + DiscReply("1:1:0", 0, "CD-R", targetSpeed, 1);
    }
    std::string ReadText(const CCopyDiscDlg& dialog) const
    {
        return "text 5~'!1:0:0~'!" + dialog.m_imagePath + "~'!" + dialog.m_tocPath + "~'!go::1~'!raw::1~'!\n";
    }
    std::string WriteText(const char* address, const CCopyDiscDlg& dialog, const char* speed, int sim) const
    {
        return std::string("text ") + (speed[0] ? "5" : "4") + "~'!" + address + "~'!" + dialog.m_tocPath + "~'!" +
               speed + "fly::0~'!sim::" + std::to_string(sim) + "~'!\n";
    }
    void SelectTarget(CCopyDiscDlg& dialog, int item)
    {
        ::SendMessageA(Item(&dialog, IDC_COPY_TARGET), CB_SETCURSEL, item, 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COPY_TARGET, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(Item(&dialog, IDC_COPY_TARGET)));
    }
};

}  // namespace

TEST_F(Copy, TwoDrivesTestThenWriteTwoCopies)
{
    Scenario(TwoDiscs(16));
    CdDeviceInfo* target = devices->At(1);
    target->testAndBurn = 1;
    target->burn = 0;
    target->copies = 2;
    CCopyDiscDlg dialog(devices.get());
    std::vector<int> counters;
    OnBox([&](const std::string&) { counters.push_back(dialog.m_nCopyCounter); });
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("copy", [&] {
        SelectTarget(dialog, 1);
        Press(&dialog, IDOK);
        EXPECT_EQ("&Stop", Text(&dialog, IDOK));
        EXPECT_FALSE(Enabled(&dialog, IDCANCEL));
        EXPECT_TRUE(Visible(&dialog, IDC_COPY_SECOND_BAR));
    });
    // Each of the engine's operations ends in its own time: a step for each
    // end, so that no bound has to hold the whole copy.
    script.Wait("the read", [&] { return engine.CountLogLines("end 42C") == 1; });
    script.Wait("the test", [&] { return engine.CountLogLines("end 42D") >= 1; });
    script.Wait("the first copy", [&] { return engine.CountLogLines("end 42D") >= 2; });
    script.Wait("the second copy", [&] { return engine.CountLogLines("end 42D") == 3 && dialog.m_nBusy == 0; });
    script.Do("read back", [&] {
        EXPECT_EQ("Copying finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        EXPECT_EQ("Progress (2/2)", Text(&dialog, IDC_HOST_PROGRESS));
        EXPECT_EQ(3, dialog.m_nCopyCounter);
        EXPECT_EQ("&Copy", Text(&dialog, IDOK));
        EXPECT_TRUE(Enabled(&dialog, IDCANCEL));
        Press(&dialog, IDCANCEL);
    });
    std::string image, toc;
    script.Run(&dialog);
    std::string log = LogFrom("text 5~'!1:0:0~'!");
    // A test, then two writes at the disc's speed; each names the TOC.
    const std::string test = WriteText("1:1:0", dialog, "speed::16~'!", 1);
    const std::string write = WriteText("1:1:0", dialog, "speed::16~'!", 0);
    size_t at = log.find(ReadText(dialog));
    EXPECT_EQ(0u, at);
    size_t first = log.find(test);
    size_t second = log.find(write, first);
    size_t third = log.find(write, second + 1);
    EXPECT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, second);
    EXPECT_NE(std::string::npos, third);
    EXPECT_EQ(std::string::npos, log.find(write, third + 1));
    EXPECT_EQ(std::vector<std::string>{"Please insert next blank CD!"}, BoxTexts());
    EXPECT_EQ(std::vector<int>{2}, counters);
    // The choice stays the user's: only that write went slower.
    EXPECT_EQ(24, target->writeSpeed);
    // Leaving takes the temporary image and TOC away.
    EXPECT_FALSE(PathExists(dialog.m_imagePath));
    EXPECT_FALSE(PathExists(dialog.m_tocPath));
}

TEST_F(Copy, OneDriveAsksForABlankDiscBetweenReadAndWrite)
{
    Scenario(DiscReply("1:0:0", 0, "CD-ROM", 0, 0));
    CCopyDiscDlg dialog(devices.get());
    OnBox([&](const std::string& text) {
        if (text == "Please insert a blank CD!")
            Scenario(DiscReply("1:0:0", 0, "CD-R", 0, 1));
    });
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("copy", [&] {
        SelectTarget(dialog, 0);
        Press(&dialog, IDOK);
    });
    script.Wait("the write", [&] { return engine.CountLogLines("end 42D") == 1 && dialog.m_nBusy == 0; });
    script.Do("exit", [&] {
        EXPECT_EQ("Copying finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ(std::vector<std::string>{"Please insert a blank CD!"}, BoxTexts());
    std::string log = LogFrom("end 42C 55AA");
    // After the read the tray opens for the blank disc; a disc speed of 0 says nothing.
    EXPECT_THAT(log, HasSubstr("text 3~'!1:0:0~'!eject::1~'!sim::0~'!\n"));
    EXPECT_THAT(log, HasSubstr(WriteText("1:0:0", dialog, "speed::24~'!", 0)));
}

TEST_F(Copy, TheEnginesRequestForABlankDisc)
{
    struct Case {
        int answer;
        const char* logged;
        const char* status;
    } cases[] = {{IDOK, "msg 427 0\n", "Copying finished."}, {IDCANCEL, "msg 424 0\n", "Copying failed."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Scenario(TwoDiscs(-1) + "blankask 42D 1\n");
        ClearBoxes();
        QueueAnswers({c.answer});
        CCopyDiscDlg dialog(devices.get());
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("copy", [&] {
            SelectTarget(dialog, 1);
            Press(&dialog, IDOK);
        });
        script.Wait("the end", [&] { return engine.CountLogLines("end 42D") == 1 && dialog.m_nBusy == 0; });
        script.Do("exit", [&] {
            EXPECT_EQ(c.status, Text(&dialog, IDC_DISC_STATUS_TEXT));
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ(std::vector<std::string>{"Please insert a blank CD!"}, BoxTexts());
        std::string log = LogFrom("ask 426");
        EXPECT_THAT(log, HasSubstr(c.logged));
        // No disc speed (-1): the chosen speed goes as it is.
        EXPECT_THAT(engine.EngineLog(), HasSubstr(WriteText("1:1:0", dialog, "speed::24~'!", 0)));
        engine.WriteScenario("greet 0\n");
        ::DeleteFileA((engine.Folder() + "\\tarvex.log").c_str());
    }
}

TEST_F(Copy, EscapeWhileReadingKeepsTheFilesUntilTheEngineEnds)
{
    Scenario(TwoDiscs(0) + "end 42C never\nstopdelay 300\n");
    CCopyDiscDlg dialog(devices.get());
    QueueAnswers({IDYES});
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("copy", [&] {
        SelectTarget(dialog, 1);
        Press(&dialog, IDOK);
    });
    script.Wait("the image is being read", [&] { return PathExists(dialog.m_imagePath) && PathExists(dialog.m_tocPath); });
    script.Do("escape", [&] {
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog);
    // The engine still found its files when it ended; they went after.
    EXPECT_THAT(LogFrom("msg 424 0"), HasSubstr("files there\nend 42C 0\n"));
    EXPECT_FALSE(PathExists(dialog.m_imagePath));
    EXPECT_FALSE(PathExists(dialog.m_tocPath));
    EXPECT_EQ(std::vector<std::string>{"Are you sure?"}, BoxTexts());
}

// Stop, then Copy again while the engine still owes the stopped read's end:
// nothing starts before it has come, so it cannot end the new copy. This
// engine keeps it back: past the bound the user is told and the engine is
// ended, and the next copy runs whole on a fresh one.
TEST_F(Copy, AStoppedReadsEndNeverEndsTheNextCopy)
{
    ShortBounds();
    Scenario(TwoDiscs(0) + "end 42C never\nstoplate\n");
    CCopyDiscDlg dialog(devices.get());
    QueueAnswers({IDYES});
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("copy", [&] {
        SelectTarget(dialog, 1);
        Press(&dialog, IDOK);
    });
    script.Wait("reading", [&] { return engine.CountLogLines("msg 42C") == 1; });
    script.Do("stop, and Copy at once", [&] {
        Press(&dialog, IDOK);
        EXPECT_EQ("&Copy", Text(&dialog, IDOK));
        EXPECT_FALSE(Enabled(&dialog, IDOK));
        Scenario(TwoDiscs(0) + "stoplate\n");
        Press(&dialog, IDOK);
        EXPECT_EQ(0, dialog.m_nBusy);
    });
    script.Wait("Copy again", [&] { return Enabled(&dialog, IDOK); });
    script.Do("copy", [&] { Press(&dialog, IDOK); });
    script.Wait("the write", [&] { return engine.CountLogLines("end 42D 55AA") == 1 && dialog.m_nBusy == 0; });
    script.Do("exit", [&] {
        EXPECT_EQ("Copying finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ((std::vector<std::string>{"Are you sure?",
                                        "The CD/DVD engine has not ended the stopped operation. It will be started again."}),
              BoxTexts());
    EXPECT_EQ(2, engine.CountLogLines("msg 42C"));
}

TEST(DiscOperationTexts, ProgressElapsedAndGroup)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        BOOL testing;
        const char* text;
    } cases[] = {
        {kEngineReading, 0, TRUE, "Reading ..."},
        {kEngineWritingTrack, 7, FALSE, "Writing track 7 ..."},
        {kEngineWritingTrack, 7, TRUE, "Writing track 7 ...(Testing)"},
        {kEngineWritingTrack, 0, FALSE, "Writing track 1 ..."},
        {kEngineWritingTrack, 101, FALSE, "Writing track 1 ..."},
        {kEngineWritingTrack, 100, FALSE, "Writing track 100 ..."},
        {kEnginePreparing, 0, TRUE, "Preparing writing ...(Testing)"},
        {kEngineWritingData, 0, TRUE, "Writing data ..."},
        {kEngineEnding, 0, TRUE, "Ending writing ...(Testing)"},
        {kEngineEnding, 0, FALSE, "Ending writing ..."},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, ProgressText(c.message, c.wParam, c.testing)) << std::hex << c.message << " " << c.wParam;
    EXPECT_STREQ("00:00:00", ElapsedText(0));
    EXPECT_STREQ("01:01:01", ElapsedText(3661));
    EXPECT_STREQ("27:46:39", ElapsedText(99999));
    EXPECT_STREQ("Progress (2/3)", ProgressGroupText(2, 3));
}
