// The Make ISO dialog with the simulated image maker: its command line byte
// for byte from a program folder with a blank, the status texts, a stop in
// the middle, image makers that fail, die or cannot start, Escape while one
// runs, and images asked for inside the folder imaged.
#include "DialogFixture.h"
#include "KovaAppFixture.h"
#include "ImageMakerFixture.h"
#include "MakeIsoDlg.h"
#include "MessageWait.h"
#include "TestEnv.h"
#include "ToolsResource.h"

#include <gmock/gmock.h>

#include <cstdio>

using testing::HasSubstr;
using testing::Not;

namespace {

class MakeIso : public testing::Test {
protected:
    void SetUp() override { ClearBoxes(); }
    void TearDown() override { kova::testing::SetMessageBoxAnswer(IDOK); }
    void Answer(int answer) { kova::testing::SetMessageBoxAnswer(answer); }
    void Open(CMakeIsoDlg& dialog, const std::string& folder, const std::string& image)
    {
        dialog.m_strFolder = folder.c_str();
        dialog.m_strImage = image.c_str();
        dialog.m_strProgramFolder = maker.Folder().c_str();
    }
    std::string Text(CWnd* dialog, int id) const
    {
        char text[1024] = "";
        ::GetDlgItemTextA(dialog->GetSafeHwnd(), id, text, sizeof text);
        return text;
    }
    bool Enabled(CWnd* dialog, int id) const { return ::IsWindowEnabled(::GetDlgItem(dialog->GetSafeHwnd(), id)) != FALSE; }
    // Posted: "&Begin" waits for the image maker, the script goes on meanwhile.
    void Begin(CWnd* dialog) { dialog->PostMessage(WM_COMMAND, IDOK, 0); }

    ImageMakerFolder maker;
    ModalScript script;
};

}  // namespace

TEST_F(MakeIso, ThreeHundredFilesGoWithTheirFieldsIntoAnImageOfWholeSectors)
{
    std::vector<std::pair<std::string, size_t>> files;
    for (int i = 0; i < 300; ++i)
        files.push_back({"f" + std::to_string(i) + ".dat", static_cast<size_t>(i % 7) * 290 + 1});
    std::string folder = MakeTree("three hundred", files);
    std::string image = kova::testing::ScratchDir() + "disc.iso";
    // An older file of that name gives way to the image once it is whole.
    kova::testing::WriteFile(image, "the older image");
    CMakeIsoDlg dialog;
    Open(dialog, folder, image);
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin with no label", [&] {
        EXPECT_EQ("KOVA", Text(&dialog, IDC_ISO_LABEL));
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_ISO_LABEL, "");
        Begin(&dialog);
    });
    script.Wait("busy", [&] { return dialog.m_nBusy == 1; });
    // The image maker writes beside the image, under a name of its own.
    std::string working;
    script.Do("running", [&] {
        working = dialog.m_save.made;
        EXPECT_EQ(kova::testing::ScratchDir(), working.substr(0, working.find_last_of('\\') + 1));
        EXPECT_NE(image, working);
        EXPECT_EQ("&Stop", Text(&dialog, IDOK));
        EXPECT_FALSE(Enabled(&dialog, IDCANCEL));
    });
    script.Wait("the end", [&] { return dialog.m_nFinished == 1 && Enabled(&dialog, IDCANCEL); });
    script.Do("exit", [&] {
        EXPECT_EQ("Writing finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        EXPECT_EQ("&Begin", Text(&dialog, IDOK));
        HWND bar = ::GetDlgItem(dialog.GetSafeHwnd(), IDC_DISC_PROGRESS_BAR);
        EXPECT_EQ(::SendMessageA(bar, PBM_GETRANGE, FALSE, 0), ::SendMessageA(bar, PBM_GETPOS, 0, 0));
        EXPECT_EQ("\"" + maker.Folder() + "\\tarvex1.exe\" :!?dlg:" + WindowHex(dialog.GetSafeHwnd()) + ":!?dlg: :!?pro:" +
                      WindowHex(::GetDlgItem(dialog.GetSafeHwnd(), IDC_DISC_PROGRESS_BAR)) + ":!?pro: :!~img:" + working +
                      ":!~img: :!~dir:" + folder + ":!~dir: :!~lbl:KOVA:!~lbl: :!?fileno:0258:!?fileno:",
                  dialog.m_commandLine);
        dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog);
    EXPECT_TRUE(maker.Logged("start " + dialog.m_commandLine));
    EXPECT_TRUE(maker.Logged("ask 300 400"));
    EXPECT_TRUE(maker.Logged("end 55AA"));
    std::string bytes = kova::testing::ReadFile(image);
    EXPECT_EQ(301u * 2048u, bytes.size());
    EXPECT_EQ(0u, bytes.find("KOVA IMAGE KOVA"));
    EXPECT_FALSE(Exists(working));
}

// An image maker may post its end, or send it and wait for the answer before
// it closes the image and ends: either way the whole image takes its name,
// the dialog says so whatever the image maker posted before, and it does not
// wait out its bound for an image maker that waits on the dialog.
TEST_F(MakeIso, TheImageMakersEndPostedOrSentGivesTheImage)
{
    std::string folder = MakeTree("posted or sent", {{"a.txt", 3000}, {"b.txt", 10}});
    for (const char* how : {"", "send\n"}) {
        SCOPED_TRACE(how[0] ? "sent" : "posted");
        maker.Scenario(how);
        std::string image = kova::testing::ScratchDir() + (how[0] ? "sent.iso" : "posted.iso");
        CMakeIsoDlg dialog;
        Open(dialog, folder, image);
        ModalScript run;
        std::string status;
        run.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        run.Do("begin", [&] { Begin(&dialog); });
        run.Wait("the end", [&] { return dialog.m_nFinished == 1 && Enabled(&dialog, IDCANCEL); });
        // The notice the image maker posted as it began comes after its end
        // when the end was sent: the system serves sent messages first.
        run.Do("a late notice", [&] { dialog.PostMessage(kMakerMakingImage, 0, 0); });
        run.Wait("served", [&] { return !KovaIsQueued(dialog.GetSafeHwnd(), kMakerMakingImage); });
        run.Do("exit", [&] {
            status = Text(&dialog, IDC_DISC_STATUS_TEXT);
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        run.Run(&dialog, 30000);
        EXPECT_EQ("Writing finished.", status);
        // A dialog that left a sent end unanswered ended the image maker after
        // its stop bound and threw the image away.
        std::string bytes = kova::testing::ReadFile(image);
        EXPECT_EQ(4u * 2048u, bytes.size());
        EXPECT_EQ(0u, bytes.find("KOVA IMAGE KOVA"));
    }
    EXPECT_TRUE(maker.Logged("end sent answered"));
}

TEST_F(MakeIso, TheStatusNamesFoldersOnlyWhenThereAreSome)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, size_t>> files;
        const char* status;
    } cases[] = {
        {"flat", {{"a.wav", 1048576}, {"b.wav", 524288}}, ",2 file(s),1.50 MB"},
        {"deep", {{"a.wav", 1024}, {"sub\\b.wav", 2048}, {"sub\\deeper\\c.wav", 1024}}, ",3 file(s),2 folder(s),0.00 MB"},
        {"empty", {}, ",0 file(s),0.00 MB"},
    };
    for (const Case& c : cases) {
        std::string folder = MakeTree(c.name, c.files);
        CMakeIsoDlg dialog;
        Open(dialog, folder, kova::testing::ScratchDir() + "never.iso");
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("read", [&] {
            EXPECT_EQ(folder + c.status, Text(&dialog, IDC_DISC_STATUS_TEXT)) << c.name;
            char title[64] = "";
            ::GetWindowTextA(dialog.GetSafeHwnd(), title, sizeof title);
            EXPECT_STREQ("Make a ISO image", title);
            // The dialog manager still finds "&Begin" as the default button.
            LRESULT defaultId = dialog.SendMessage(DM_GETDEFID);
            EXPECT_EQ(DC_HASDEFID, HIWORD(defaultId));
            EXPECT_EQ(IDOK, LOWORD(defaultId));
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog);
    }
}

TEST_F(MakeIso, AStopInTheMiddleFailsAtOnceAndTheNextQuestionIsAnsweredNo)
{
    std::string folder = MakeTree("stopped", {{"1", 10}, {"2", 10}, {"3", 10}, {"4", 10}, {"5", 10}});
    maker.Scenario("delay 150\n");
    Answer(IDYES);
    CMakeIsoDlg dialog;
    Open(dialog, folder, kova::testing::ScratchDir() + "stopped.iso");
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(&dialog); });
    script.Wait("the first file", [&] { return maker.Logged("ask 1 400"); });
    script.Do("stop", [&] {
        Begin(&dialog);
    });
    script.Wait("stopped", [&] { return dialog.m_nBusy == 0; });
    script.Do("at once", [&] {
        EXPECT_EQ("Writing failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        EXPECT_EQ("&Begin", Text(&dialog, IDOK));
    });
    script.Wait("the image maker's end", [&] { return maker.Logged("stopped") && Enabled(&dialog, IDOK); });
    script.Do("exit", [&] { dialog.PostMessage(WM_COMMAND, IDCANCEL, 0); });
    script.Run(&dialog);
    EXPECT_EQ(std::vector<std::string>{"Are you sure?"}, BoxTexts());
    EXPECT_THAT(maker.Log(), HasSubstr(" 0\nstopped\n"));
    EXPECT_FALSE(Exists(kova::testing::ScratchDir() + "stopped.iso"));
}

// While the image maker writes, its working image is noted for the next
// start, so that a Kova ended meanwhile leaves no file of its own for good;
// a stopped run removes the file and the note, and the user's older file
// stays as it was.
TEST_F(MakeIso, TheWorkingImageIsNotedWhileItIsWritten)
{
    std::string folder = MakeTree("noted", {{"1", 10}, {"2", 10}, {"3", 10}, {"4", 10}, {"5", 10}});
    std::string image = kova::testing::ScratchDir() + "noted.iso";
    kova::testing::WriteFile(image, "the older image");
    maker.Scenario("delay 150\n");
    Answer(IDYES);
    CMakeIsoDlg dialog;
    Open(dialog, folder, image);
    std::string working;
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(&dialog); });
    script.Wait("the first file", [&] { return maker.Logged("ask 1 400"); });
    script.Do("noted, then stop", [&] {
        working = dialog.m_save.made;
        EXPECT_TRUE(Exists(working)) << working;
        EXPECT_THAT(kova::appfixture::NotedWorkingFiles(), testing::Contains(working));
        Begin(&dialog);
    });
    script.Wait("the image maker's end", [&] { return maker.Logged("stopped") && Enabled(&dialog, IDOK); });
    script.Do("exit", [&] { dialog.PostMessage(WM_COMMAND, IDCANCEL, 0); });
    script.Run(&dialog);
    EXPECT_EQ("the older image", kova::testing::ReadFile(image));
    EXPECT_FALSE(Exists(working));
    EXPECT_THAT(kova::appfixture::NotedWorkingFiles(), Not(testing::Contains(working)));
}

// A run that does not end whole leaves the file the user had under the
// image's name as it was, and nothing of its own beside it.
TEST_F(MakeIso, ImageMakersThatFailDieOrAreMissingEndInFailure)
{
    struct Case {
        const char* what;
        const char* scenario;
        bool remove;
    } cases[] = {
        {"a failure it reports", "end AAAA\n", false},
        {"an end with a word of its own", "end 1\n", false},
        {"dead without a word", "die 1\n", false},
        {"dead before the first file", "die 0\n", false},
        {"no program", "", true},
    };
    std::string folder = MakeTree("failing", {{"1", 10}, {"2", 10}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maker.Scenario(c.scenario);
        if (c.remove)
            ::DeleteFileA((maker.Folder() + "\\tarvex1.exe").c_str());
        std::string image = kova::testing::ScratchDir() + "failing image\\disc.iso";
        ::CreateDirectoryA((kova::testing::ScratchDir() + "failing image").c_str(), nullptr);
        kova::testing::WriteFile(image, "the older image");
        CMakeIsoDlg dialog;
        Open(dialog, folder, image);
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(&dialog); });
        script.Wait("the end", [&] { return dialog.m_nFinished == 1 && Enabled(&dialog, IDCANCEL); });
        script.Do("exit", [&] {
            EXPECT_EQ("Writing failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
            EXPECT_EQ("&Begin", Text(&dialog, IDOK));
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog);
        EXPECT_TRUE(kova::testing::ReadFile(image) == "the older image");
        EXPECT_EQ(std::vector<std::string>{"disc.iso"}, FolderNames(kova::testing::ScratchDir() + "failing image"));
    }
}

// An image maker that hangs (alive, but asking nothing more) is ended once
// its quiet time has passed, with no one pressing anything: the run fails and
// says why, and the user's file of the image's name stays as it was.
TEST_F(MakeIso, AHungImageMakerIsEndedAfterItsQuietTimeAndTheFailureSaid)
{
    std::string folder = MakeTree("hung", {{"1", 10}, {"2", 10}});
    std::string image = kova::testing::ScratchDir() + "hung image\\disc.iso";
    ::CreateDirectoryA((kova::testing::ScratchDir() + "hung image").c_str(), nullptr);
    kova::testing::WriteFile(image, "the older image");
    maker.Scenario("stall\n");
    CMakeIsoDlg dialog;
    Open(dialog, folder, image);
    dialog.m_nMakerQuietMs = 1500;
    DWORD asked = 0, ended = 0;
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(&dialog); });
    script.Wait("it asked once", [&] { return maker.Logged("ask 1 400"); });
    script.Do("then nothing", [&] { asked = ::GetTickCount(); });
    script.Wait("the end", [&] { return dialog.m_nFinished == 1 && Enabled(&dialog, IDCANCEL); });
    script.Do("exit", [&] {
        ended = ::GetTickCount();
        EXPECT_EQ("Writing failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog, 8000);
    EXPECT_LT(ended - asked, 6000u);
    EXPECT_EQ(std::vector<std::string>{"The image maker does not answer!"}, BoxTexts());
    // Ended by the dialog, not gone of itself once the dialog had closed.
    EXPECT_FALSE(maker.Logged("stalled"));
    EXPECT_EQ("the older image", kova::testing::ReadFile(image));
    EXPECT_EQ(std::vector<std::string>{"disc.iso"}, FolderNames(kova::testing::ScratchDir() + "hung image"));
}

TEST_F(MakeIso, EscapeWhileRunningAsksStopsAndClosesAfterTheImageMakersEnd)
{
    std::string folder = MakeTree("escaped", {{"1", 10}, {"2", 10}, {"3", 10}, {"4", 10}});
    maker.Scenario("delay 300\n");
    struct Case {
        int answer;
        bool closes;
    } cases[] = {{IDNO, false}, {IDYES, true}};
    for (const Case& c : cases) {
        ::DeleteFileA((maker.Folder() + "\\tarvex1.log").c_str());
        ClearBoxes();
        Answer(c.answer);
        CMakeIsoDlg dialog;
        Open(dialog, folder, kova::testing::ScratchDir() + "escaped.iso");
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(&dialog); });
        script.Wait("the first file", [&] { return maker.Logged("ask 1 400"); });
        script.Do("escape", [&] { dialog.PostMessage(WM_COMMAND, IDCANCEL, 0); });
        if (!c.closes) {
            script.Wait("it runs on to its end", [&] { return dialog.m_nFinished == 1 && Enabled(&dialog, IDCANCEL); });
            script.Do("exit", [&] {
                EXPECT_EQ("Writing finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
                dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
            });
        }
        script.Run(&dialog, 20000);
        EXPECT_EQ(std::vector<std::string>{"Are you sure?"}, BoxTexts());
        // Closed only once the image maker had heard the stop and ended.
        if (c.closes)
            EXPECT_THAT(maker.Log(), HasSubstr(" 0\nstopped\n"));
        else
            EXPECT_TRUE(maker.Logged("end 55AA"));
    }
}

// The image maker walks the folder while it writes the image: an image to be
// made anywhere below that folder is refused before anything starts, since
// it would be read back into itself as it grows. A folder beside it whose
// name only begins alike is no part of it.
TEST_F(MakeIso, AnImageInsideTheFolderImagedIsRefusedBeforeAnythingStarts)
{
    std::string folder = MakeTree("imaged", {{"1", 10}, {"sub\\2", 10}});
    ::CreateDirectoryA((kova::testing::ScratchDir() + "imaged beside").c_str(), nullptr);
    char shortName[MAX_PATH] = "";
    ::GetShortPathNameA(folder.c_str(), shortName, MAX_PATH);
    std::string upper = folder;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::string image;
        bool refused;
    } cases[] = {
        {"in the folder", folder + "\\disc.iso", true},
        {"in a subfolder", folder + "\\sub\\disc.iso", true},
        {"in a subfolder still to come", folder + "\\new\\disc.iso", true},
        {"named in other case", upper + "\\disc.iso", true},
        {"named by the folder's short name", std::string(shortName) + "\\disc.iso", true},
        {"with slashes and dots", ForwardSlashes(folder) + "/sub/../disc.iso", true},
        {"beside, with a name that begins alike", kova::testing::ScratchDir() + "imaged beside\\disc.iso", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileA((maker.Folder() + "\\tarvex1.log").c_str());
        ClearBoxes();
        std::vector<std::string> before = FolderNames(folder);
        CMakeIsoDlg dialog;
        Open(dialog, folder, c.image);
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(&dialog); });
        if (c.refused)
            script.Wait("the refusal", [&] { return !BoxTexts().empty(); });
        else
            script.Wait("the end", [&] { return dialog.m_nFinished == 1 && Enabled(&dialog, IDCANCEL); });
        script.Do("exit", [&] {
            EXPECT_EQ(0, dialog.m_nBusy);
            EXPECT_EQ("&Begin", Text(&dialog, IDOK));
            EXPECT_TRUE(Enabled(&dialog, IDCANCEL));
            if (!c.refused) {
                EXPECT_EQ("Writing finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
            }
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog);
        EXPECT_THAT(maker.Log(), Not(HasSubstr("own image")));
        if (c.refused) {
            EXPECT_EQ(std::vector<std::string>{"Please select a file"}, BoxTexts());
            EXPECT_EQ("", maker.Log());
            EXPECT_EQ(before, FolderNames(folder));
            EXPECT_EQ(std::vector<std::string>{"2"}, FolderNames(folder + "\\sub"));
        } else {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_TRUE(maker.Logged("end 55AA"));
            EXPECT_EQ(3u * 2048u, kova::testing::ReadFile(c.image).size());
        }
    }
}
