// The disc image dialog against the simulated engine: a read into an image
// that always ends in ".rawcd", burns through the TOC the dialog writes (the
// track mode follows the image's extension), a test with two copies, and a
// second burn that writes its own TOC.
#include "DialogFixture.h"
#include "DiscImageDlg.h"
#include "SoxTool.h"
#include "TempNames.h"
#include "TestEnv.h"
#include "ToolsResource.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

std::string g_chosen;

std::string ChooseScripted(CWnd*, BOOL, const char*)
{
    return g_chosen;
}

// The image item of the engine's read command in its log ("text 5~'!<drive>~'!<image>~'!...").
std::string ReadImageItem(const std::string& log)
{
    const std::string head = "text 5~'!1:0:0~'!";
    const size_t at = log.find(head);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + head.size();
    return log.substr(start, log.find("~'!", start) - start);
}

std::string Slashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

class Image : public DiscDialogTest {
protected:
    void Select(CDiscImageDlg& dialog, int item)
    {
        ::SendMessageA(Item(&dialog, IDC_DISC_DEVICE), CB_SETCURSEL, item, 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DISC_DEVICE, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(Item(&dialog, IDC_DISC_DEVICE)));
    }
    std::string Kept(int write) const
    {
        return kova::testing::ReadFile(engine.Folder() + "\\written" + std::to_string(write) + ".toc");
    }
    static std::string Toc(const char* mode, const std::string& image)
    {
        // No catalog number: the TOC names none.
        return std::string("CD_ROM_XA\r\n\r\nTRACK ") + mode + "\r\nNO COPY\r\nDATAFILE \"" +
               Slashes(image) + "\"";
    }
};

}  // namespace

TEST_F(Image, AReadGivesARawImageWhateverTheChosenExtension)
{
    Scenario(DiscReply("1:0:0", 0, "CD-ROM", 0, 0) + "image disc bytes\n");
    g_chosen = kova::testing::ScratchDir() + "disc.iso";
    CDiscImageDlg dialog(devices.get());
    dialog.m_pChooseFile = ChooseScripted;
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("create", [&] {
        EXPECT_FALSE(Enabled(&dialog, IDC_IMAGE_CANCEL));
        Press(&dialog, IDC_IMAGE_CREATE);
        EXPECT_EQ(1, dialog.m_nBusy);
        EXPECT_TRUE(Enabled(&dialog, IDC_IMAGE_CANCEL));
        EXPECT_FALSE(Enabled(&dialog, IDOK));
        EXPECT_EQ("Getting image from R: to " + g_chosen + ".rawcd ...", Text(&dialog, IDC_DISC_STATUS_TEXT));
    });
    script.Wait("the end", [&] { return dialog.m_nBusy == 0; });
    script.Do("exit", [&] {
        EXPECT_EQ("Image " + g_chosen + ".rawcd finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    // The engine reads into a working name beside the image, which then takes the image's name.
    const std::string item = ReadImageItem(engine.EngineLog());
    const std::string scratch = kova::testing::ScratchDir();
    EXPECT_EQ(scratch, item.substr(0, scratch.size())) << item;
    EXPECT_TRUE(KovaIsTempName(item.substr(scratch.size()).c_str())) << item;
    EXPECT_THAT(engine.EngineLog(), HasSubstr("~'!" + item + "~'!" + dialog.m_tocPath + "~'!go::1~'!raw::1~'!\n"));
    EXPECT_EQ("disc bytes", kova::testing::ReadFile(g_chosen + ".rawcd"));
    EXPECT_EQ(std::vector<std::string>{}, KovaTempNamesIn(scratch.c_str()));
    // The image is the user's; the dialog's TOC is gone.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(dialog.m_tocPath.c_str()));
}

// The file dialog asks about the name chosen ("disc.iso"); the image goes
// under that name with ".rawcd" after it, and an image already there by that
// name is replaced only after the user's Yes.
TEST_F(Image, AReadOverAnImageOfTheRawNameAsksFirst)
{
    struct Case {
        int answer;
        std::string kept;
    } cases[] = {{IDNO, "an earlier image"}, {IDYES, "disc bytes"}};
    g_chosen = kova::testing::ScratchDir() + "again.iso";
    const std::string raw = g_chosen + ".rawcd";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ClearBoxes();
        QueueAnswers({c.answer});
        ::DeleteFileA((engine.Folder() + "\\tarvex.log").c_str());
        ASSERT_TRUE(kova::testing::WriteFile(raw, "an earlier image"));
        Scenario(DiscReply("1:0:0", 0, "CD-ROM", 0, 0) + "image disc bytes\n");
        CDiscImageDlg dialog(devices.get());
        dialog.m_pChooseFile = ChooseScripted;
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("create", [&] { Press(&dialog, IDC_IMAGE_CREATE); });
        script.Wait("the end", [&] { return dialog.m_nBusy == 0; });
        script.Do("exit", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        EXPECT_EQ(std::vector<std::string>{raw + ":This file exists already. Replace it?"}, BoxTexts());
        EXPECT_EQ(c.kept, kova::testing::ReadFile(raw));
        EXPECT_EQ(c.answer == IDYES ? 1 : 0, engine.CountLogLines("text 5~"));
    }
}

// A read that fails, or that the user stops, leaves the earlier image of the
// name and its companions byte for byte, and no working file beside them;
// the status names the image that failed.
TEST_F(Image, AFailedOrStoppedReadLeavesTheEarlierImageAsItWas)
{
    const std::string scratch = kova::testing::ScratchDir();
    g_chosen = scratch + "failing.iso";
    const std::string raw = g_chosen + ".rawcd";
    const std::vector<std::pair<std::string, std::string>> earlier = {
        {g_chosen, "an earlier iso"}, {raw, "an earlier raw image"}, {g_chosen + ".toc", "an earlier toc"}};
    struct Case {
        const char* name;
        const char* scenario;
        bool stop;
        std::vector<std::string> boxes;
    } cases[] = {
        {"the engine fails", "end 42C 0\n", false, {raw + ":This file exists already. Replace it?"}},
        {"the user stops", "delay 42C 60000\n", true, {raw + ":This file exists already. Replace it?", "Are you sure?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& file : earlier)
            ASSERT_TRUE(kova::testing::WriteFile(file.first, file.second));
        ClearBoxes();
        QueueAnswers({IDYES, IDYES});
        Scenario(DiscReply("1:0:0", 0, "CD-ROM", 0, 0) + "image partial bytes\n" + c.scenario);
        CDiscImageDlg dialog(devices.get());
        dialog.m_pChooseFile = ChooseScripted;
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("create", [&] { Press(&dialog, IDC_IMAGE_CREATE); });
        if (c.stop) {
            script.Wait("the partial image", [&] { return !KovaTempNamesIn(scratch.c_str()).empty(); });
            script.Do("stop", [&] { Press(&dialog, IDC_IMAGE_CANCEL); });
        }
        script.Wait("the end", [&] { return dialog.m_nBusy == 0 && Enabled(&dialog, IDC_IMAGE_CREATE); });
        script.Do("exit", [&] {
            // The engine reports a step after the end, as a stopped one can.
            dialog.SendMessage(kEngineReading, 0, 0);
            EXPECT_EQ("Image " + raw + " failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ(c.boxes, BoxTexts());
        for (const auto& file : earlier)
            EXPECT_EQ(file.second, kova::testing::ReadFile(file.first)) << file.first;
        EXPECT_EQ(std::vector<std::string>{}, KovaTempNamesIn(scratch.c_str()));
    }
}

// A name that cannot be a file here (a colon inside the path) is refused
// before the engine is asked for anything.
TEST_F(Image, AReadToANameThatCannotBeAFileIsRefused)
{
    Scenario(DiscReply("1:0:0", 0, "CD-ROM", 0, 0) + "image disc bytes\n");
    g_chosen = kova::testing::ScratchDir() + "scratZ:\\disc.rawcd";
    ClearBoxes();
    CDiscImageDlg dialog(devices.get());
    dialog.m_pChooseFile = ChooseScripted;
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("create", [&] {
        Press(&dialog, IDC_IMAGE_CREATE);
        EXPECT_EQ(0, dialog.m_nBusy);
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ(std::vector<std::string>{g_chosen + ":This name cannot be a file or folder here: scratZ:"}, BoxTexts());
    EXPECT_EQ(0, engine.CountLogLines("text 5~"));
}

// Windows allows "~'!" in a name, the engine's field separator: it would read
// two items there and take the TOC for the image. The read is refused before
// anything is asked or sent, naming the file: the image chosen (its folder
// holds it, and so the working name beside it), or the TOC when the
// temporary folder's name holds it.
TEST_F(Image, ANameHoldingTheEnginesSeparatorIsRefusedBeforeAnythingIsSent)
{
    const std::string scratch = kova::testing::ScratchDir();
    const std::string oddTemp = scratch + "temp~'!files";
    ::CreateDirectoryA(oddTemp.c_str(), nullptr);
    const std::string oddFolder = scratch + "Tom~'!s discs\\";
    ::CreateDirectoryA(oddFolder.c_str(), nullptr);
    char saved[MAX_PATH] = "";
    const char* savedTemp = ::GetEnvironmentVariableA("TMP", saved, sizeof saved) ? saved : nullptr;
    struct Case {
        const char* name;
        std::string chosen;
        bool oddTemp;
    } cases[] = {
        {"the image's folder", oddFolder + "disc.iso", false},
        {"the TOC's folder", scratch + "plain.rawcd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBoxes();
        ::DeleteFileA((engine.Folder() + "\\tarvex.log").c_str());
        // An image of the raw name there: no question about it either.
        ASSERT_TRUE(kova::testing::WriteFile(oddFolder + "disc.iso.rawcd", "an earlier image"));
        ::SetEnvironmentVariableA("TMP", c.oddTemp ? oddTemp.c_str() : savedTemp);
        Scenario(DiscReply("1:0:0", 0, "CD-ROM", 0, 0) + "image disc bytes\n");
        g_chosen = c.chosen;
        CDiscImageDlg dialog(devices.get());
        dialog.m_pChooseFile = ChooseScripted;
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("create", [&] {
            Press(&dialog, IDC_IMAGE_CREATE);
            EXPECT_EQ(0, dialog.m_nBusy);
            EXPECT_TRUE(Enabled(&dialog, IDC_IMAGE_CREATE));
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        ::SetEnvironmentVariableA("TMP", savedTemp);
        std::string named = c.oddTemp ? dialog.m_tocPath : c.chosen + ".rawcd";
        EXPECT_THAT(named, HasSubstr("~'!"));
        EXPECT_EQ(std::vector<std::string>{named + ":The CD/DVD engine cannot take a name that holds \"~'!\"!"},
                  BoxTexts());
        EXPECT_EQ(0, engine.CountLogLines("text 5~"));
        EXPECT_EQ(0, engine.CountLogLines("msg 42C"));
        EXPECT_EQ("an earlier image", kova::testing::ReadFile(oddFolder + "disc.iso.rawcd"));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((scratch + "plain.rawcd").c_str()));
    }
}

TEST_F(Image, TheTrackModeFollowsTheImagesExtension)
{
    struct Case {
        const char* name;
        const char* mode;
    } cases[] = {{"UPPER.ISO", "MODE1"}, {"lower.iso", "MODE1"}, {"disc.rawcd", "MODE2_RAW"}, {"disc.bin", "MODE2_RAW"}};
    Scenario(DiscReply("1:1:0", 0, "CD-R", 0, 1));
    CDiscImageDlg dialog(devices.get());
    dialog.m_pChooseFile = ChooseScripted;
    QueueAnswers({}, IDYES);
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("the writer", [&] { Select(dialog, 1); });
    int write = 0;
    for (const Case& c : cases) {
        script.Do(c.name, [&, c] {
            g_chosen = kova::testing::ScratchDir() + c.name;
            kova::testing::WriteFile(g_chosen, c.name);
            Press(&dialog, IDOK);
        });
        ++write;
        script.Wait("its end", [&, write] { return engine.CountLogLines("end 42D") == write && dialog.m_nBusy == 0; });
        script.Do("check", [&, c, write] {
            std::string image = kova::testing::ScratchDir() + c.name;
            EXPECT_EQ("Writing " + image + " finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
            // A second burn in the same dialog writes the TOC of its own image.
            EXPECT_EQ(Toc(c.mode, image), Kept(write)) << c.name;
            EXPECT_EQ(c.name, kova::testing::ReadFile(engine.Folder() + "\\written" + std::to_string(write) + "-1" +
                                                      image.substr(image.find_last_of('.'))));
        });
    }
    script.Do("exit", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    EXPECT_EQ(4, engine.CountLogLines("end 42D 55AA"));

    // cdrdao reads the kept TOCs, with the image's Windows path given as Unix sees it.
    for (int write = 1; write <= 4; ++write) {
        std::string toc = Kept(write);
        std::string image = kova::testing::ScratchDir() + cases[write - 1].name;
        std::string windows = Slashes(image);
        toc.replace(toc.find(windows), windows.size(), audreltest::UnixPath(image));
        // A whole number of sectors for either mode.
        kova::testing::WriteFile(image, std::string(2352 * 2048, '\0'));
        kova::testing::WriteFile(kova::testing::ScratchDir() + "unix.toc", toc);
        std::string shown;
        EXPECT_TRUE(audreltest::Shell("cdrdao show-toc unix.toc", &shown)) << shown;
        EXPECT_THAT(shown, HasSubstr(std::string("TRACK  1  Mode ") + cases[write - 1].mode + ":")) << shown;
    }
}

TEST_F(Image, ATestAndTwoCopiesWriteOneTocThreeTimes)
{
    Scenario(DiscReply("1:1:0", 0, "CD-R", 0, 1));
    CdDeviceInfo* writer = devices->At(1);
    writer->testAndBurn = 1;
    writer->burn = 0;
    writer->copies = 2;
    g_chosen = kova::testing::ScratchDir() + "copy.rawcd";
    kova::testing::WriteFile(g_chosen, "raw");
    CDiscImageDlg dialog(devices.get());
    dialog.m_pChooseFile = ChooseScripted;
    QueueAnswers({IDYES, IDOK});
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("burn", [&] {
        Select(dialog, 1);
        Press(&dialog, IDOK);
        EXPECT_EQ("Progress (1/2)", Text(&dialog, IDC_HOST_PROGRESS));
    });
    script.Wait("three writes", [&] { return engine.CountLogLines("end 42D") == 3 && dialog.m_nBusy == 0; });
    script.Do("exit", [&] {
        EXPECT_EQ("Progress (2/2)", Text(&dialog, IDC_HOST_PROGRESS));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ((std::vector<std::string>{"Ready to write the image?", "Please insert next blank CD!"}), BoxTexts());
    std::string sent = "text 5~'!1:1:0~'!" + dialog.m_tocPath + "~'!speed::24~'!fly::0~'!sim::";
    std::string log = engine.EngineLog();
    size_t test = log.find(sent + "1~'!\n");
    size_t first = log.find(sent + "0~'!\n", test);
    size_t second = log.find(sent + "0~'!\n", first + 1);
    EXPECT_NE(std::string::npos, test);
    EXPECT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, second);
    // Every write used the one TOC of this burn.
    EXPECT_EQ(Kept(1), Kept(3));
    EXPECT_EQ(Toc("MODE2_RAW", g_chosen), Kept(2));
}

TEST_F(Image, DiscsThatCannotBeReadOrWrittenAreRefused)
{
    struct Case {
        const char* what;
        std::string disc;
        std::vector<int> tracks;
        int button;
        const char* message;
    } cases[] = {
        {"an audio CD", DiscReply("1:0:0", 0, "CD-DA", 0, 0), {1, 2}, IDC_IMAGE_CREATE, "Data CD only!"},
        {"a blank source", DiscReply("1:0:0", 0, "CD-R", 0, 1), {}, IDC_IMAGE_CREATE, "Source is a blank CD!"},
        {"a written target", DiscReply("1:0:0", 0, "CD-ROM", 0, 0), {}, IDOK, "Target is not a blank CD!"},
    };
    g_chosen = kova::testing::ScratchDir() + "never.rawcd";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario(c.disc);
        PutTracks(c.tracks);
        ClearBoxes();
        CDiscImageDlg dialog(devices.get());
        dialog.m_pChooseFile = ChooseScripted;
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("press", [&] {
            Press(&dialog, c.button);
            EXPECT_EQ(0, dialog.m_nBusy);
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ(std::vector<std::string>{c.message}, BoxTexts());
        EXPECT_EQ(0, engine.CountLogLines("msg 42C") + engine.CountLogLines("msg 42D"));
    }
}

// Stop a read, then Create again while the engine still owes the stopped
// read's end: neither "&Create ..." nor "&Burn ..." starts anything before it
// has come (here: never; past the bound the engine is ended), and the next
// read gives its image whole.
TEST_F(Image, AStoppedReadsEndNeverEndsTheNextImage)
{
    ShortBounds();
    const std::string disc = DiscReply("1:0:0", 0, "CD-ROM", 0, 0) + "image disc bytes\nstoplate\n";
    Scenario(disc + "end 42C never\n");
    g_chosen = kova::testing::ScratchDir() + "late.rawcd";
    CDiscImageDlg dialog(devices.get());
    dialog.m_pChooseFile = ChooseScripted;
    QueueAnswers({IDYES});
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("create", [&] { Press(&dialog, IDC_IMAGE_CREATE); });
    script.Wait("reading", [&] { return engine.CountLogLines("msg 42C") == 1; });
    script.Do("stop, and Create at once", [&] {
        Press(&dialog, IDC_IMAGE_CANCEL);
        EXPECT_EQ(0, dialog.m_nBusy);
        EXPECT_FALSE(Enabled(&dialog, IDC_IMAGE_CREATE));
        EXPECT_FALSE(Enabled(&dialog, IDOK));
        Scenario(disc);
        Press(&dialog, IDC_IMAGE_CREATE);
        EXPECT_EQ(0, dialog.m_nBusy);
    });
    script.Wait("Create again", [&] { return Enabled(&dialog, IDC_IMAGE_CREATE); });
    script.Do("create", [&] {
        EXPECT_TRUE(Enabled(&dialog, IDOK));
        Press(&dialog, IDC_IMAGE_CREATE);
    });
    script.Wait("the read", [&] { return engine.CountLogLines("end 42C 55AA") == 1 && dialog.m_nBusy == 0; });
    script.Do("exit", [&] {
        EXPECT_EQ("Image " + g_chosen + " finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ((std::vector<std::string>{"Are you sure?",
                                        "The CD/DVD engine has not ended the stopped operation. It will be started again."}),
              BoxTexts());
    EXPECT_EQ("disc bytes", kova::testing::ReadFile(g_chosen));
}

// An engine that answered the ping and stops answering when the write names
// its second bar (0x42E): the burn fails with a message, bounded, and nothing
// is written.
TEST_F(Image, AWriteTheEngineDoesNotTakeFailsWithAMessage)
{
    ShortBounds(1000);
    Scenario(DiscReply("1:1:0", 0, "CD-R", 0, 1) + "freeze 42E 8000\n");
    g_chosen = kova::testing::ScratchDir() + "frozen.iso";
    kova::testing::WriteFile(g_chosen, "image bytes");
    CDiscImageDlg dialog(devices.get());
    dialog.m_pChooseFile = ChooseScripted;
    QueueAnswers({}, IDYES);
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("burn", [&] {
        Select(dialog, 1);
        Press(&dialog, IDOK);
        // Bounded: had Kova waited until the engine answered again, the write
        // would have gone on (42D, below) instead of failing.
        EXPECT_GE(engine.CountLogLines("frozen"), 1);
        EXPECT_EQ(0, dialog.m_nBusy);
        EXPECT_EQ("Writing " + g_chosen + " failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        EXPECT_TRUE(Enabled(&dialog, IDOK));
        EXPECT_TRUE(Enabled(&dialog, IDCANCEL));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ((std::vector<std::string>{"Ready to write the image?", "The CD/DVD engine does not answer!"}), BoxTexts());
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
}
