// The extract and merge wizards with the real converter: the extract page's
// sliders, estimate and preview, the merge page's rows and totals, and the
// checks both make before a batch; outputs checked by ffprobe and sox.
#include "ConvertFixture.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "ConvertProgressPage.h"
#include "ConvertResource.h"
#include "ConvertWizards.h"
#include "ExtractPage.h"
#include "MergePage.h"
#include "OutputFormatDlg.h"
#include "PlayListManager.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "helpers/PathHelpers.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "tools/ToolEntries.h"
#include "wizard/WizardDlg.h"

namespace {

using audreltest::Sox;
using audreltest::SoxDecode;

// Moves a slider as a drag does: the position, then the scroll to its parent.
void Drag(CWnd* page, int slider, int position)
{
    HWND bar = ::GetDlgItem(page->GetSafeHwnd(), slider);
    ::SendMessageA(bar, TBM_SETPOS, TRUE, position);
    page->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(bar));
}

std::string Estimate(int seconds, long long fileSize, int duration)
{
    char text[64];
    float perSecond = static_cast<float>(fileSize / duration);
    std::snprintf(text, sizeof text, "%.2fKB", static_cast<double>(seconds * perSecond / 1024));
    return text;
}

// Kova's working files in the scratch folder.
std::vector<std::string> WorkingFiles()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((kova::testing::ScratchDir() + "~~rrrp~*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return names;
}

// How a batch over a file the user has ends.
enum class Ending { Finished, Failed, Stopped };

// The wizard of the page run to the output's name, then ended as told:
// stopped (Pause, End) once it is under way, else at the batch's
// end, where a failed batch's page says so.
template <class Page>
void RunOver(ModalScript* script, const char* title, const std::string& output, Ending ending)
{
    WizardOf<Page> w(title);
    script->Wait("the page", [&] { return w.page.IsWindowVisible(); });
    script->Do("Next", [&] {
        ConvertTest::SetText(&w.page, IDC_CONV_OUTPUT, output);
        EXPECT_TRUE(ConvertTest::PressNext(w.wizard));
    });
    if (ending == Ending::Stopped) {
        script->Wait("the batch is under way", [&] {
            return ::SendMessageA(ConvertTest::Item(&w.progress, IDC_PROG_BAR), PBM_GETPOS, 0, 0) > 0;
        });
        script->Do("Pause", [&] { ConvertTest::Click(&w.progress, IDC_PROG_PAUSE); });
    } else {
        script->Wait("the batch ends", [&] {
            return w.progress.IsDone() || ConvertTest::Text(&w.progress, IDC_PROG_STATUS) == "Convert error!";
        });
        if (ending == Ending::Failed)
            script->Do("the page says that it failed", [&] {
                EXPECT_EQ("Convert error!", ConvertTest::Text(&w.progress, IDC_PROG_STATUS));
            });
    }
    script->Do("End", [&] { ConvertTest::Click(&w.wizard, IDOK); });
    EXPECT_EQ(IDOK, script->Run(&w.wizard, 60000));
    EXPECT_EQ(ending == Ending::Finished, w.progress.IsDone());
}

class Extract : public ConvertTest {};

TEST_F(Extract, TheSlidersKeepTheRangeForwardAndTheEstimateFollows)
{
    MakeSource("ten.wav", 10.0);
    long long size = static_cast<long long>(GetFileSize(Path("ten.wav").c_str()));
    AddJob("ten.wav");
    struct Move {
        int slider, position;
        const char* begin;
        const char* end;
        int seconds;
    };
    const Move moves[] = {
        {0, 0, "00:00:00", "00:00:10", 10},             // as the page opens
        {IDC_EXT_BEGIN, 2, "00:00:02", "00:00:10", 8},  // the begin moves alone
        {IDC_EXT_END, 5, "00:00:02", "00:00:05", 3},
        {IDC_EXT_BEGIN, 6, "00:00:06", "00:00:06", 0},  // the end follows a begin dragged past it
        {IDC_EXT_END, 1, "00:00:06", "00:00:06", 0},    // an end dragged below the begin is raised to it
        {IDC_EXT_BEGIN, 0, "00:00:00", "00:00:06", 6},  // and the begin is never pushed back
    };
    WizardOf<CExtractPage> w("Extract from file");
    script.Wait("the page", [&] { return w.page.IsWindowVisible(); });
    script.Do("drag", [&] {
        for (const Move& move : moves) {
            SCOPED_TRACE(std::string(move.begin) + " " + move.end);
            if (move.slider)
                Drag(&w.page, move.slider, move.position);
            EXPECT_EQ(move.begin, Text(&w.page, IDC_EXT_BEGIN_TIME));
            EXPECT_EQ(move.end, Text(&w.page, IDC_EXT_END_TIME));
            EXPECT_EQ(Estimate(move.seconds, size, 10), Text(&w.page, IDC_CONV_ESTIMATE));
        }
        w.wizard.EndDialog(IDCANCEL);
    });
    script.Run(&w.wizard);
}

TEST_F(Extract, TheOutputLastsTheRangeAndMayNotBeTheSource)
{
    MakeSource("src.wav", 6.0);
    AddJob("src.wav");
    WizardOf<CExtractPage> w("Extract from file");
    script.Wait("the page", [&] { return w.page.IsWindowVisible(); });
    script.Do("the source as output is refused", [&] {
        SetText(&w.page, IDC_CONV_OUTPUT, Path("SRC.WAV"));
        TakeBoxes();
        EXPECT_EQ(0, AskToLeave(&w.page));
        std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(Path("src.wav") + "=" + Path("SRC.WAV") + "!", boxes[0]);
    });
    script.Do("a range of 1.5 s to a file of its own", [&] {
        Drag(&w.page, IDC_EXT_BEGIN, 2);
        Drag(&w.page, IDC_EXT_END, 4);
        SetText(&w.page, IDC_CONV_OUTPUT, Path("piece.wav"));
        EXPECT_TRUE(PressNext(w.wizard));
    });
    script.Wait("the batch ends", [&] { return w.progress.IsDone(); });
    script.Do("End", [&] { Click(&w.wizard, IDOK); });
    EXPECT_EQ(IDOK, script.Run(&w.wizard, 60000));
    ASSERT_EQ(1, KovaJobs().Count());
    EXPECT_EQ(2, KovaJobs().At(0)->startSecond);
    EXPECT_EQ(4, KovaJobs().At(0)->endSecond);
    EXPECT_EQ("pcm_s16le", Probe("piece.wav", "codec_name"));
    // Within one MPEG frame's worth of samples of the two seconds asked for.
    EXPECT_NEAR(2.0, Seconds("piece.wav"), 1152.0 / 44100);
    EXPECT_NEAR(6.0, Seconds("src.wav"), 0.001);
}

// "Format..." on the extract page: the piece takes the chosen format.
TEST_F(Extract, APieceTakesTheFormatChosenForIt)
{
    MakeSource("src.wav", 3.0);
    AddJob("src.wav");
    KovaToolEntries saved = KovaTools();
    KovaTools().RunOutputFormatDialog = RunOutputFormatDialog;
    WizardOf<CExtractPage> w("Extract from file");
    script.Wait("the page", [&] { return w.page.IsWindowVisible(); });
    script.Do("mono at 22050 Hz, then Next", [&] {
        SetText(&w.page, IDC_CONV_OUTPUT, Path("mono.wav"));
        EXPECT_TRUE(ChooseMono22050(&w.page));
        EXPECT_TRUE(PressNext(w.wizard));
    });
    script.Wait("the batch ends", [&] { return w.progress.IsDone(); });
    script.Do("End", [&] { Click(&w.wizard, IDOK); });
    EXPECT_EQ(IDOK, script.Run(&w.wizard, 60000));
    KovaTools() = saved;
    EXPECT_EQ("1", Probe("mono.wav", "channels"));
    EXPECT_EQ("22050", Probe("mono.wav", "sample_rate"));
    EXPECT_NEAR(3.0, Seconds("mono.wav"), 0.001);
}

// Back after a batch and Next again runs a new batch over the job as the page
// leaves it now.
TEST_F(Extract, BackAfterTheEndAndNextAgainRunsTheNewRange)
{
    MakeSource("src.wav", 5.0);
    AddJob("src.wav");
    WizardOf<CExtractPage> w("Extract from file");
    const int back = 1011;
    script.Wait("the page", [&] { return w.page.IsWindowVisible(); });
    script.Do("one second", [&] {
        Drag(&w.page, IDC_EXT_END, 1);
        SetText(&w.page, IDC_CONV_OUTPUT, Path("piece.wav"));
        EXPECT_TRUE(PressNext(w.wizard));
    });
    script.Wait("the first batch ends", [&] { return w.progress.IsDone() && Enabled(&w.wizard, back); });
    script.Do("Back", [&] {
        EXPECT_NEAR(1.0, Seconds("piece.wav"), 0.001);
        Click(&w.wizard, back);
        EXPECT_TRUE(w.page.IsWindowVisible());
        Drag(&w.page, IDC_EXT_BEGIN, 1);
        Drag(&w.page, IDC_EXT_END, 4);
        EXPECT_TRUE(PressNext(w.wizard));
    });
    script.Wait("the second batch ends", [&] { return w.progress.IsDone(); });
    script.Do("End", [&] { Click(&w.wizard, IDOK); });
    EXPECT_EQ(IDOK, script.Run(&w.wizard, 60000));
    EXPECT_NEAR(3.0, Seconds("piece.wav"), 0.001);
}

// The preview plays the range in the main player and takes back only its own
// item: the user's entries of the same file stay, also when the player went
// on to another item meanwhile.
TEST_F(Extract, PreviewAddsOneItemAndStopRemovesOnlyThatOne)
{
    MakeSource("song.wav", 4.0);
    MakeSource("other.wav", 1.0);
    AddJob("song.wav");
    std::unique_ptr<Player> player(engine->CreateDumbPlayer());
    Player* savedMain = KovaPlayers().MainPlayer();
    kova::appfixture::SetMainPlayer(player.get());
    for (const char* name : {"song.wav", "other.wav", "SONG.WAV"})
        ASSERT_TRUE(engine->AddPlayListItem(player.get(), Path(name).c_str(), "", -1, -1, nullptr));
    auto paths = [&] {
        std::vector<std::string> list;
        char path[PlayerEngine::kPathBuffer];
        for (int i = 0; i < engine->GetItemCount(player.get()); ++i) {
            engine->GetItemPath(player.get(), i, path);
            list.push_back(path);
        }
        return list;
    };
    std::vector<std::string> before = paths();
    WizardOf<CExtractPage> w("Extract from file");
    script.Wait("the page", [&] { return w.page.IsWindowVisible(); });
    script.Do("preview", [&] {
        Click(&w.page, IDC_EXT_PREVIEW);
        EXPECT_EQ("&Stop", Text(&w.page, IDC_EXT_PREVIEW));
        EXPECT_EQ(4, engine->GetItemCount(player.get()));
        char current[PlayerEngine::kPathBuffer] = "";
        engine->GetCurrentItemPath(player.get(), current);
        EXPECT_STRCASEEQ(Path("song.wav").c_str(), current);
        EXPECT_EQ(3, player->GetPlayList()->GetCurrentIndex());
        // Nothing leads away from the page while it previews.
        EXPECT_FALSE(Enabled(&w.wizard, IDOK));
        EXPECT_FALSE(Enabled(&w.wizard, IDCANCEL));
        EXPECT_FALSE(Enabled(&w.page, IDC_CONV_FORMAT));
        // The player goes on to another item.
        engine->SelectItemByPath(player.get(), Path("other.wav").c_str());
    });
    script.Do("stop", [&] {
        Click(&w.page, IDC_EXT_PREVIEW);
        EXPECT_EQ("&Preview", Text(&w.page, IDC_EXT_PREVIEW));
        EXPECT_EQ(before, paths());
        EXPECT_TRUE(Enabled(&w.wizard, IDOK));
        EXPECT_TRUE(Enabled(&w.wizard, IDCANCEL));
        EXPECT_TRUE(Enabled(&w.page, IDC_CONV_FORMAT));
        w.wizard.EndDialog(IDCANCEL);
    });
    script.Run(&w.wizard);
    kova::appfixture::SetMainPlayer(savedMain);
}

// An extract into the name of a file the user has replaces it only once the
// batch finished: a stopped one leaves it byte for byte, and no working file.
// The piece was written straight into the user's file.
TEST_F(Extract, OnlyAFinishedPieceReplacesTheUsersFile)
{
    MakeSource("long.wav", 120.0);
    const std::string earlier = "the user's own piece";
    for (Ending ending : {Ending::Stopped, Ending::Finished}) {
        SCOPED_TRACE(ending == Ending::Stopped ? "stopped" : "finished");
        ASSERT_TRUE(kova::testing::WriteFile(Path("piece.mp3"), earlier));
        script = ModalScript();
        KovaJobs().ClearJobList();
        AddJob("long.wav");
        RunOver<CExtractPage>(&script, "Extract from file", Path("piece.mp3"), ending);
        if (ending == Ending::Finished)
            EXPECT_EQ("mp3", Probe("piece.mp3", "codec_name"));
        else
            EXPECT_EQ(earlier, kova::testing::ReadFile(Path("piece.mp3")));
        EXPECT_EQ(std::vector<std::string>(), WorkingFiles());
        TakeBoxes();
    }
}

class Merge : public ConvertTest {};

// Three sources of three formats joined in list order: the output's samples
// are those of the three files converted one by one, then joined by sox.
TEST_F(Merge, ThreeFilesJoinInListOrder)
{
    MakeSource("m1.wav", 1.0, 44100, 2);
    MakeSource("m2.mp3", 0.7, 32000, 1);
    MakeSource("m3.aif", 0.5, 22050, 2);
    for (const char* name : {"m3.aif", "m1.wav", "m2.mp3"})
        AddJob(name);
    WizardOf<CMergePage> w("Merge to file");
    script.Wait("the page", [&] { return w.page.IsWindowVisible(); });
    script.Do("order m1, m2, m3; Next", [&] {
        CListBoxExButtonBar* bar = static_cast<CListBoxExButtonBar*>(w.page.GetDlgItem(IDC_CONV_LIST_BAR));
        CListBoxEx* list = bar->m_pListBox;
        list->SendMessage(LB_SETCARETINDEX, 0);
        bar->DoAction(CListBoxExButtonBar::kMoveDown);  // m1, m3, m2
        bar->DoAction(CListBoxExButtonBar::kMoveDown);  // m1, m2, m3
        SetText(&w.page, IDC_CONV_OUTPUT, Path("merged.wav"));
        EXPECT_TRUE(PressNext(w.wizard));
    });
    script.Wait("the batch ends", [&] { return w.progress.IsDone(); });
    script.Do("End", [&] { Click(&w.wizard, IDOK); });
    EXPECT_EQ(IDOK, script.Run(&w.wizard, 60000));
    ASSERT_EQ(3, KovaJobs().Count());
    EXPECT_EQ(-1, KovaJobs().At(2)->format->mergeLink);
    EXPECT_EQ("44100", Probe("merged.wav", "sample_rate"));
    EXPECT_EQ("2", Probe("merged.wav", "channels"));

    // The same conversions one by one, then sox joins them.
    KovaJobs().ClearJobList();
    for (const char* name : {"m1", "m2", "m3"}) {
        std::string source = std::string(name) + (name[1] == '1' ? ".wav" : name[1] == '2' ? ".mp3" : ".aif");
        AddJob(source, std::string(name) + ".one.wav");
        MediaFileInfo* format = KovaJobs().At(KovaJobs().Count() - 1)->format;
        format->channels = 2;
        format->bits = 16;
        format->rate = 44100;
    }
    ASSERT_TRUE(RunBatch());
    ASSERT_TRUE(Sox("m1.one.wav m2.one.wav m3.one.wav joined.wav"));
    std::vector<int32_t> joined = SoxDecode("joined.wav"), merged = SoxDecode("merged.wav");
    ASSERT_EQ(joined.size(), merged.size());
    // The rate converter's last block before a join rounds apart by at most
    // one step of 16 bits.
    size_t apart = 0;
    for (size_t i = 0; i < joined.size(); ++i) {
        EXPECT_LE(std::abs(static_cast<long long>(joined[i]) - merged[i]), 65536) << i;
        apart += joined[i] != merged[i];
    }
    EXPECT_LT(apart, joined.size() / 1000);
}

// Merged into every type the merge page writes, items of three rates and
// channel counts come out whole: the output lasts the sum of the items (MP3
// through mpg123, the others through sox), and no message box said anything
// went wrong.
TEST_F(Merge, EveryWritableTargetHoldsTheSumOfTheItems)
{
    MakeSource("s1.wav", 1.0, 44100, 2);
    MakeSource("s2.mp3", 0.7, 32000, 1);
    MakeSource("s3.aif", 0.5, 22050, 2);
    // The WAV merge, sample-checked by ThreeFilesJoinInListOrder, is the measure.
    // Headerless outputs are read by sox with the format they were written in.
    struct Target {
        const char* name;
        const char* soxOptions;
    };
    const Target targets[] = {
        {"merged.wav", ""}, {"merged.mp3", nullptr}, {"merged.aif", ""},  {"merged.au", ""},
        {"merged.voc", ""}, {"merged.avr", ""},      {"merged.cdr", ""},  {"merged.snd", ""},
        {"merged.hcom", ""}, {"merged.raw", "-t raw -r 44100 -c 2 -e signed -b 16 "},
        // Signed bytes, mono at 22050 Hz as the type takes them; Psion's A-law
        // at its one rate, 8000 Hz.
        {"merged.sb", "-t sb -r 22050 -c 1 "}, {"merged.wve", ""},
    };
    double sum = 0;
    for (const Target& t : targets) {
        const char* target = t.name;
        SCOPED_TRACE(target);
        script = ModalScript();
        KovaJobs().ClearJobList();
        for (const char* name : {"s1.wav", "s2.mp3", "s3.aif"})
            AddJob(name);
        TakeBoxes();
        WizardOf<CMergePage> w("Merge to file");
        script.Wait("the page", [&] { return w.page.IsWindowVisible(); });
        script.Do("Next", [&] {
            SetText(&w.page, IDC_CONV_OUTPUT, Path(target));
            EXPECT_TRUE(PressNext(w.wizard));
        });
        script.Wait("the batch ends", [&] { return w.progress.IsDone(); });
        script.Do("End", [&] { Click(&w.wizard, IDOK); });
        EXPECT_EQ(IDOK, script.Run(&w.wizard, 60000));
        {
            std::vector<std::string> boxes = TakeBoxes();
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
        }
        // Decoded by the peer into a WAV file, whose length sox tells.
        std::string decoded = std::string(target) + ".wav";
        bool read = false;
        if (!t.soxOptions) {
            read = audreltest::Shell("mpg123 -q -w '" + decoded + "' " + target);
            EXPECT_EQ("44100", Probe(target, "sample_rate"));
            EXPECT_EQ("2", Probe(target, "channels"));
        } else {
            read = audreltest::Sox(std::string(t.soxOptions) + target + " '" + decoded + "'");
        }
        // The next target still shows what it does.
        if (!read) {
            ADD_FAILURE() << "the peer cannot read " << target;
            continue;
        }
        double seconds = Seconds(decoded);
        if (sum == 0) {
            sum = seconds;
            EXPECT_NEAR(1.0 + 0.7 + 0.5, sum, 0.1);
        }
        // An MP3 carries the encoder's delay and padding, a frame or two; a
        // CD audio file fills its last sector of 588 frames.
        double slack = !t.soxOptions ? 0.08 : std::string(target) == "merged.cdr" ? 588.0 / 44100 : 0.002;
        EXPECT_NEAR(sum, seconds, slack);
    }
}

TEST_F(Merge, TotalsCountReadableRowsAndBadListsAreRefused)
{
    MakeSource("a.wav", 2.0);
    MakeSource("b.wav", 1.0);
    ASSERT_TRUE(kova::testing::WriteFile(Path("bad.wav"), "RIFF....not a sound file"));
    long long a = static_cast<long long>(GetFileSize(Path("a.wav").c_str()));
    long long b = static_cast<long long>(GetFileSize(Path("b.wav").c_str()));
    for (const char* name : {"a.wav", "bad.wav", "b.wav"})
        AddJob(name);
    WizardOf<CMergePage> w("Merge to file");
    script.Wait("the page", [&] { return w.page.IsWindowVisible(); });
    script.Do("totals, then the refusals", [&] {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2fKB(00:00:03)", static_cast<double>(a + b) / 1024);
        EXPECT_EQ(expected, Text(&w.page, IDC_CONV_ESTIMATE));

        // A row as the output, in other case.
        SetText(&w.page, IDC_CONV_OUTPUT, Path("B.WAV"));
        TakeBoxes();
        EXPECT_EQ(0, AskToLeave(&w.page));
        std::vector<std::string> boxes = TakeBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(Path("b.wav") + "=" + Path("B.WAV") + "!", boxes[0]);

        // A row deleted: the totals follow.
        CListBoxExButtonBar* bar = static_cast<CListBoxExButtonBar*>(w.page.GetDlgItem(IDC_CONV_LIST_BAR));
        bar->m_pListBox->SendMessage(LB_SETCARETINDEX, 0);
        bar->DoAction(CListBoxExButtonBar::kDelete);
    });
    script.Wait("a round of messages", [ticks = 0]() mutable { return ++ticks > 1; });
    script.Do("the rest deleted", [&] {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2fKB(00:00:01)", static_cast<double>(b) / 1024);
        EXPECT_EQ(expected, Text(&w.page, IDC_CONV_ESTIMATE));

        // Every row deleted: nothing to join, and the jobs are left as they were.
        SetText(&w.page, IDC_CONV_OUTPUT, Path("joined.wav"));
        CListBoxExButtonBar* bar = static_cast<CListBoxExButtonBar*>(w.page.GetDlgItem(IDC_CONV_LIST_BAR));
        for (int i = 0; i < 2; ++i) {
            bar->m_pListBox->SendMessage(LB_SETCARETINDEX, 0);
            bar->DoAction(CListBoxExButtonBar::kDelete);
        }
        EXPECT_EQ(0, bar->m_pListBox->GetCount());
        EXPECT_EQ(0, AskToLeave(&w.page));
        EXPECT_EQ(3, KovaJobs().Count());
        w.wizard.EndDialog(IDCANCEL);
    });
    script.Run(&w.wizard);
    EXPECT_FALSE(Exists("joined.wav"));
}

// A merge into the name of a file the user has replaces it only once the
// batch finished: one that an item missing ended, or one stopped, leaves it
// byte for byte and no working file beside it. The merge was written straight
// into the user's file, and a failed one left its part there.
TEST_F(Merge, OnlyAFinishedMergeReplacesTheUsersFile)
{
    MakeSource("short.wav", 1.0);
    MakeSource("long.wav", 120.0);
    const std::string earlier = "the user's own merge";
    struct Case {
        const char* why;
        const char* second;
        Ending ending;
    } cases[] = {
        {"an item missing", "gone.wav", Ending::Failed},
        {"stopped", "long.wav", Ending::Stopped},
        {"finished", "short.wav", Ending::Finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(kova::testing::WriteFile(Path("merged.mp3"), earlier));
        script = ModalScript();
        KovaJobs().ClearJobList();
        AddJob("short.wav");
        AddJob(c.second);
        RunOver<CMergePage>(&script, "Merge to file", Path("merged.mp3"), c.ending);
        if (c.ending == Ending::Finished)
            EXPECT_NEAR(2.0, Seconds("merged.mp3"), 0.1);
        else
            EXPECT_EQ(earlier, kova::testing::ReadFile(Path("merged.mp3")));
        EXPECT_EQ(std::vector<std::string>(), WorkingFiles());
        TakeBoxes();
    }
}

}  // namespace
