// The convert wizard with the real converter: its type and folder page, its
// list page and the batch, driven from the wizard's own modal loop; the
// outputs checked by ffprobe and decoded by sox. The list page's question
// before the batch (0x4C8) is walked through a table of job lists.
#include "ConvertFixture.h"

#include <commctrl.h>
#include <prsht.h>

#include <functional>
#include <memory>

#include "ConvertListPage.h"
#include "ConvertPage.h"
#include "ConvertProgressPage.h"
#include "ConvertResource.h"
#include "ConvertWizards.h"
#include "MP3FormatSheet.h"
#include "OutputFormatDlg.h"
#include "ToolsResource.h"
#include "PlayerEngine.h"
#include "SoxTool.h"
#include "TempNames.h"
#include "TestEnv.h"
#include "tools/ToolEntries.h"
#include "wizard/WizardDlg.h"

namespace {

using audreltest::SoxDecode;

// Looked up afresh at each use and not kept, because the steps are queued before RunConvertWizard
// has made its window.
HWND ConvertWizard()
{
    return FindOwnWindow("Convert file");
}

// The wizard's page that holds the control.
CWnd* PageWith(int id)
{
    // Walks the dialogs that are children of the wizard; handing the last one back as the "after"
    // argument moves the search on to the next.
    for (HWND page = ::FindWindowExA(ConvertWizard(), nullptr, "#32770", nullptr); page;
         page = ::FindWindowExA(ConvertWizard(), page, "#32770", nullptr)) {
        // A page is known by a control that it holds. GetDlgItem looks at direct children, so a
        // control of another page does not match.
        if (::GetDlgItem(page, id))
            return CWnd::FromHandle(page);
    }
    // Null is an ordinary answer while the page is not created yet; PageShown turns it into false,
    // so a Wait goes on polling.
    return nullptr;
}

// Being created is not enough: a page may exist while it is hidden, so the steps wait for it to be
// visible before they touch its controls.
bool PageShown(int id)
{
    CWnd* page = PageWith(id);
    return page && page->IsWindowVisible();
}

// Selects the type list's row of the extension, as a click would.
void SelectType(CWnd* page, const char* ext)
{
    // The rows begin with the extension in brackets, so for "mp3" the text searched is "(.mp3)"
    // and LVFI_PARTIAL accepts whatever follows it. The closing bracket keeps a longer extension
    // with the same start from matching.
    HWND list = ::GetDlgItem(page->GetSafeHwnd(), IDC_CONV_TYPES);
    std::string prefix = std::string("(.") + ext + ")";
    LVFINDINFOA find = {};
    find.flags = LVFI_STRING | LVFI_PARTIAL;
    find.psz = prefix.c_str();
    // Starting after row -1 makes the search begin with the first row.
    int row = static_cast<int>(::SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(&find)));
    // A search that fails gives -1, which the state calls below would take as all rows. The
    // assertion leaves this function alone; the step that called it runs on, with the case marked
    // as failed.
    ASSERT_GE(row, 0) << ext;
    // Index -1 addresses all rows: the old selection is cleared first so that exactly the wanted
    // row ends up selected.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The list box's rows as the user reads them, top to bottom, such as "a.wav --> a.mp3".
std::vector<std::string> ListRows(CWnd* page)
{
    HWND list = ::GetDlgItem(page->GetSafeHwnd(), IDC_CONV_LIST);
    std::vector<std::string> rows;
    int count = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[512] = "";
        ::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        rows.push_back(text);
    }
    return rows;
}

// Adds to the fixture an "out" folder for the outputs and a copy of the tool entries, so that a
// case may put its own dialogs into KovaTools() without changing them for the next one.
class ConvertWizardTest : public ConvertTest {
protected:
    void SetUp() override
    {
        ConvertTest::SetUp();
        // Taken after the base SetUp, so the copy holds whatever entries that leaves in place.
        saved = KovaTools();
        ::CreateDirectoryA(Path("out").c_str(), nullptr);
    }
    void TearDown() override
    {
        // Put back before the base class tears down, on the failing cases as well, since TearDown
        // also runs after a fatal assertion in the body.
        KovaTools() = saved;
        ConvertTest::TearDown();
    }

    INT_PTR RunWizard()
    {
        // RunConvertWizard builds its wizard itself, so there is no object to give to script.Run
        // as the list page's cases do. The script gets the call instead, and a way to cancel the
        // window found by its title.
        return script.RunCall([] { return RunConvertWizard(nullptr); },
                              [] { ::PostMessageA(ConvertWizard(), WM_COMMAND, IDCANCEL, 0); }, 60000);
    }

    // Steps: the type and folder, Next, the list, Next, the batch to its end, End.
    void ConvertAll(const char* ext, bool chooseFormat, std::vector<std::string> expectedRows)
    {
        // Wait and Do here just queue steps; they run inside the wizard's modal loop once
        // RunWizard is called at the end. The lambdas therefore look up their windows when they
        // run, not now.
        script.Wait("the first page", [] { return PageShown(IDC_CONV_TYPES); });
        script.Do("type and folder", [=] {
            CWnd* page = PageWith(IDC_CONV_TYPES);
            SelectType(page, ext);
            SetText(page, IDC_CONV_OUTPUT, Path("out"));
            if (chooseFormat) {
                EXPECT_TRUE(ChooseMono22050(page, ext));
            }
            // FromHandle gives back the wizard's own C++ object, because the window belongs to
            // this thread and is in MFC's handle map. The downcast depends on that; a temporary
            // CWnd would not be a CWizardDlg.
            EXPECT_TRUE(PressNext(*static_cast<CWizardDlg*>(CWnd::FromHandle(ConvertWizard()))));
        });
        script.Wait("the list page", [] { return PageShown(IDC_CONV_LIST); });
        script.Do("the rows, then Next", [=] {
            EXPECT_EQ(expectedRows, ListRows(PageWith(IDC_CONV_LIST)));
            Click(CWnd::FromHandle(ConvertWizard()), IDOK);
        });
        // Both buttons are needed to tell the end: End is open while a batch is merely paused too,
        // as ARunningBatchKeepsBackShut checks, so Pause must be shut as well.
        script.Wait("the batch ends", [] {
            CWnd* page = PageWith(IDC_PROG_PAUSE);
            return page && page->IsWindowVisible() && !Enabled(page, IDC_PROG_PAUSE) &&
                   Enabled(CWnd::FromHandle(ConvertWizard()), IDOK);
        });
        // An empty status stands for a batch without failure; a failed one leaves "Convert error!"
        // there.
        script.Do("the names show; End", [] {
            CWnd* page = PageWith(IDC_PROG_PAUSE);
            EXPECT_TRUE(Shown(page, IDC_PROG_FROM));
            EXPECT_TRUE(Shown(page, IDC_PROG_TARGET));
            EXPECT_EQ("", Text(page, IDC_PROG_STATUS));
            Click(CWnd::FromHandle(ConvertWizard()), IDOK);
        });
        // Runs the queued steps. IDOK shows that the wizard was closed by End and not by the
        // cancel that RunWizard hands to the script.
        EXPECT_EQ(IDOK, RunWizard());
    }

    // The entries as they were before the case, copied by value.
    KovaToolEntries saved;
};

// The main frame's commands ask the tool entries for the pages by template;
// the progress page has an entry of its own.
TEST_F(ConvertWizardTest, ToolEntriesGiveThePagesByTemplate)
{
    // The test owns each page it is given, hence the unique_ptr. The failing id is printed with
    // the expectation.
    for (UINT id : {148u, 154u, 151u, 150u}) {
        std::unique_ptr<CDialog> page(KovaTools().NewWizardPage(id, nullptr));
        EXPECT_NE(nullptr, page) << id;
    }
    EXPECT_EQ(nullptr, KovaTools().NewWizardPage(147, nullptr));
}

// One target type and what ffprobe should report for the three outputs. Rates and channel counts
// are strings because Probe returns text.
struct OutputCase {
    const char* name;
    const char* ext;
    bool chooseFormat;
    // rate and channels of a, b, c
    const char* rates[3];
    const char* channels[3];
};

// Without a chosen format the columns repeat the sources: a at 44100 Hz stereo, b at 32000 Hz
// mono, c at 22050 Hz stereo. With one chosen, all three become 22050 Hz mono.
const OutputCase kOutputCases[] = {
    {"Mp3", "mp3", false, {"44100", "32000", "22050"}, {"2", "1", "2"}},
    {"Wav", "wav", false, {"44100", "32000", "22050"}, {"2", "1", "2"}},
    {"WavWithFormat", "wav", true, {"22050", "22050", "22050"}, {"1", "1", "1"}},
    {"Mp3WithFormat", "mp3", true, {"22050", "22050", "22050"}, {"1", "1", "1"}},
};

// One case a target: each converts the three sources under its own bound.
class ConvertWizardOutput : public ConvertWizardTest, public ::testing::WithParamInterface<OutputCase> {};

// Sources of three formats and rates: each output keeps its own source's
// format unless "Format..." chose one for all.
TEST_P(ConvertWizardOutput, WavMp3AndAiffSourcesBecomeOneTypeOfFiles)
{
    const OutputCase& c = GetParam();
    // The three differ in container, rate, channels and length, so an output made from the wrong
    // source or with a neighbour's format shows up in at least one of the checks below.
    MakeSource("a.wav", 1.0, 44100, 2);
    MakeSource("b.mp3", 1.5, 32000, 1);
    MakeSource("c.aif", 0.5, 22050, 2);
    // The real dialogs, as Kova.exe installs them.
    KovaTools().RunOutputFormatDialog = RunOutputFormatDialog;
    KovaTools().RunMp3FormatSheet = RunMp3FormatSheet;
    const char* names[] = {"a", "b", "c"};
    const char* sources[] = {"a.wav", "b.mp3", "c.aif"};
    const double lengths[] = {1.0, 1.5, 0.5};
    // The jobs start without outputs; the first page has to fill them in from the type and the
    // folder it is given.
    KovaJobs().ClearJobList();
    for (const char* source : sources) {
        AddJob(source);
        ::DeleteFileA(Path(std::string("out\\") + source).c_str());
    }
    std::vector<std::string> rows;
    // The list shows bare file names without folders: for the WAV target the second row is "b.mp3
    // --> b.wav".
    for (int i = 0; i < 3; ++i)
        rows.push_back(std::string(sources[i]) + " --> " + names[i] + "." + c.ext);
    ConvertAll(c.ext, c.chooseFormat, rows);
    script = ModalScript();
    for (int i = 0; i < 3; ++i) {
        std::string out = std::string("out\\") + names[i] + "." + c.ext;
        SCOPED_TRACE(out);
        EXPECT_EQ(c.ext == std::string("mp3") ? "mp3" : "pcm_s16le", Probe(out, "codec_name"));
        EXPECT_EQ(c.rates[i], Probe(out, "sample_rate"));
        EXPECT_EQ(c.channels[i], Probe(out, "channels"));
        // MP3 adds the encoder's delay and padding.
        bool mp3 = c.ext == std::string("mp3") || i == 1;
        // The wide bound also holds for b when the target is WAV, since its source is already an
        // MP3 and brings the padding along. So b.wav may be 0.15 s off 1.5 s, while a.wav must be
        // within 0.001 s of 1.0 s.
        EXPECT_NEAR(lengths[i], Seconds(out), mp3 ? 0.15 : 0.001);
    }
    // A plain conversion to WAV keeps the samples.
    if (!c.chooseFormat && c.ext == std::string("wav")) {
        EXPECT_EQ(SoxDecode("a.wav"), SoxDecode("out/a.wav"));
    }
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters and
// digits, as googletest demands.
INSTANTIATE_TEST_SUITE_P(Targets, ConvertWizardOutput, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// The list page alone, before the progress page, over the job list a case
// makes: whether it lets the batch start, and what it says.
class ListPageQuestion : public ConvertWizardTest {
protected:
    // The working files of the scratch folder's subfolder that the next start
    // would remove.
    static std::vector<std::string> NotedIn(const std::string& folder)
    {
        // The trailing backslash keeps "out" from also matching a folder like "out2", and rfind
        // with position 0 accepts the path only at the very start.
        std::vector<std::string> noted;
        for (const std::string& path : kova::appfixture::NotedWorkingFiles())
            if (path.rfind(Path(folder + "\\"), 0) == 0)
                noted.push_back(path);
        return noted;
    }

    // What one run of the list page gave. An answer of -1 means that the question was never asked;
    // 0 keeps the user on the page and 1 lets the batch start.
    struct Outcome {
        int answer;
        std::vector<std::string> boxes;
        std::vector<std::string> jobs;  // source --> output, in order
    };

    // Opens the wizard on the list page, lets act change the page if given, sends the question and
    // closes the wizard. Next is never pressed, so the question is tested without a conversion.
    // Jobs come from KovaJobs() and stay there afterwards, so a second call continues with what
    // the first one left.
    Outcome Ask(std::function<void(CConvertListPage&)> act = nullptr)
    {
        Outcome outcome{-1, {}, {}};
        WizardOf<CConvertListPage> w("Convert file");
        CWizardDlg& wizard = w.wizard;
        CConvertListPage& list = w.page;
        // A case may call Ask several times; each run starts with a script that holds no steps of
        // the last.
        script = ModalScript();
        script.Wait("the list page", [&] { return list.GetSafeHwnd() && list.IsWindowVisible(); });
        script.Do("ask", [&] {
            TakeBoxes();
            if (act)
                act(list);
            // Boxes that came up before this point were dropped above, so the ones taken next
            // belong to the question alone.
            outcome.answer = AskToLeave(&list);
            outcome.boxes = TakeBoxes();
            wizard.EndDialog(IDCANCEL);
        });
        script.Run(&wizard);
        // The job list outlives the wizard, so it can be read after the dialog has closed; it
        // shows what the page made of the jobs.
        const CArray<ConvertJob*, ConvertJob*>& jobs = KovaJobs().Jobs();
        for (int i = 0; i < jobs.GetSize(); ++i)
            outcome.jobs.push_back(GetName(jobs[i]->source) + " --> " + GetName(jobs[i]->output));
        return outcome;
    }

    // The part after the last backslash. Without one, rfind gives npos and adding 1 wraps to 0, so
    // the whole text is kept; a null path, as of a job without an output, becomes "".
    static std::string GetName(const char* path)
    {
        std::string text = path ? path : "";
        return text.substr(text.rfind('\\') + 1);
    }
};

// Walks one table of job lists through Ask. The refusals compare files and not spellings: other
// case, a short name and a detour through ".." all lead back to the same file.
TEST_F(ListPageQuestion, OutputsThatWouldDestroyASourceOrEachOtherAreRefused)
{
    MakeSource("a.wav", 0.3);
    MakeSource("b.wav", 0.3);
    MakeSource("A Long Source Name.wav", 0.3);
    ::CreateDirectoryA(Path("x").c_str(), nullptr);
    ::CreateDirectoryA(Path("y").c_str(), nullptr);
    // Two sources with one name in different folders, as would happen when both are sent to the
    // same output folder.
    MakeSource("x\\t.wav", 0.3);
    MakeSource("y\\t.wav", 0.3);
    // Begins like a WAV file but holds no sound, so it gets past the name and fails when its
    // information is read.
    ASSERT_TRUE(kova::testing::WriteFile(Path("bad.wav"), "RIFF....not a sound file at all"));
    char shortName[MAX_PATH] = "";
    ::GetShortPathNameA(Path("A Long Source Name.wav").c_str(), shortName, MAX_PATH);
    // The buffer stays empty if the call fails, and on a volume without short names the long path
    // comes back. Either would leave the short-name case testing nothing new, so the test stops
    // here.
    ASSERT_STRNE("", shortName);
    ASSERT_STRCASENE(Path("A Long Source Name.wav").c_str(), shortName);

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> jobs;  // source, output (scratch names)
        int answer;
        std::string box;  // a text the first box holds; empty: no box
    };
    // In "another job's source" the first job would overwrite b.wav before the second has read it.
    // In "one output for two jobs" the outputs differ in case alone, and the box lists both jobs.
    const Case cases[] = {
        {"no jobs", {}, 0, ""},
        {"distinct outputs", {{"a.wav", "out\\a.mp3"}, {"b.wav", "out\\b.wav"}}, 1, ""},
        {"the source in other case", {{"a.wav", "A.WAV"}}, 0, "a.wav=" + Path("A.WAV") + "!"},
        {"the source by its short name", {{"A Long Source Name.wav", shortName + std::string()}}, 0, "!"},
        {"the source through ..", {{"a.wav", "x\\..\\a.wav"}}, 0, "a.wav=" + Path("x\\..\\a.wav") + "!"},
        {"another job's source", {{"a.wav", "b.wav"}, {"b.wav", "out\\b.mp3"}}, 0, "b.wav=" + Path("b.wav") + "!"},
        {"one output for two jobs",
         {{"x\\t.wav", "out\\t.mp3"}, {"y\\t.wav", "OUT\\T.mp3"}},
         0,
         Path("x\\t.wav") + " --> " + Path("out\\t.mp3") + "\n" + Path("y\\t.wav") + " --> " + Path("OUT\\T.mp3")},
        {"an unusable plug-in", {{"a.wav", "out\\a.wma"}}, 0, "kovapiwma"},
        {"an unreadable source", {{"bad.wav", "out\\bad.mp3"}}, 0, "bad.wav:Error in getting file information!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KovaJobs().ClearJobList();
        for (const auto& job : c.jobs)
            AddJob(job.first, job.second);
        Outcome outcome = Ask();
        EXPECT_EQ(c.answer, outcome.answer);
        if (c.box.empty()) {
            EXPECT_TRUE(outcome.boxes.empty());
        } else {
            // One box for a refusal, even where two jobs are involved.
            ASSERT_EQ(1u, outcome.boxes.size());
            EXPECT_NE(std::string::npos, outcome.boxes[0].find(c.box)) << outcome.boxes[0];
        }
    }
    // Nothing was converted onto anything.
    EXPECT_NEAR(0.3, Seconds("a.wav"), 0.01);
}

// Works in two halves over one job list: the b.wav job that the first Ask leaves is the one the
// second finds.
TEST_F(ListPageQuestion, DeletedRowsDropTheirJobsAndANewRowIsAJobOfItsOwn)
{
    MakeSource("a.wav", 0.3);
    MakeSource("b.wav", 0.3);
    MakeSource("c.wav", 0.3);
    AddJob("a.wav", "out\\a.mp3");
    AddJob("b.wav", "out\\b.mp3");
    Outcome deleted = Ask([](CConvertListPage& page) {
        CListBoxExButtonBar* bar = static_cast<CListBoxExButtonBar*>(page.GetDlgItem(IDC_CONV_LIST_BAR));
        CListBoxEx* list = bar->m_pListBox;
        // Clears the selection, then sets selection and caret to the first row, as a click on it
        // would leave them.
        list->SetSel(-1, FALSE);
        list->SetSel(0, TRUE);
        list->SendMessage(LB_SETCARETINDEX, 0);
        bar->DoAction(CListBoxExButtonBar::kDelete);
    });
    EXPECT_EQ(1, deleted.answer);
    // Deleting the row removed the a.wav job from the list itself, not just its line on the page.
    EXPECT_EQ(std::vector<std::string>{"b.wav --> b.mp3"}, deleted.jobs);

    // A new row is typed in the form the list shows, source and output around " --> ". The output
    // has two extensions and a capital one, to see that it is kept as typed.
    std::string typed = Path("c.wav") + " --> " + Path("out\\c.wav.MP3");
    Outcome added = Ask([&](CConvertListPage& page) {
        CListBoxExButtonBar* bar = static_cast<CListBoxExButtonBar*>(page.GetDlgItem(IDC_CONV_LIST_BAR));
        bar->DoAction(CListBoxExButtonBar::kNew);
        ASSERT_TRUE(bar->m_pListBox->IsEditing());
        bar->m_pListBox->SetEditText(typed.c_str());
        // Ends the edit with the text kept, as the added job below shows.
        bar->m_pListBox->EndEdit(FALSE);
    });
    EXPECT_EQ(1, added.answer);
    EXPECT_TRUE(added.boxes.empty());
    EXPECT_EQ((std::vector<std::string>{"b.wav --> b.mp3", "c.wav --> c.wav.MP3"}), added.jobs);
}

// While a batch runs, and while it waits paused, the way back to the pages
// that made its jobs stays shut; a paused batch can be ended.
TEST_F(ListPageQuestion, ARunningBatchKeepsBackShut)
{
    // Two minutes of sound, so that the batch is still at work when the steps reach it.
    MakeSource("long.wav", 120.0);
    AddJob("long.wav", "out\\long.mp3");
    WizardOf<CConvertListPage> w("Convert file");
    CWizardDlg& wizard = w.wizard;
    CConvertListPage& list = w.page;
    CConvertProgressPage& progress = w.progress;
    const int back = 1011;
    script.Wait("the list page", [&] { return list.GetSafeHwnd() && list.IsWindowVisible(); });
    script.Do("Next", [&] { EXPECT_TRUE(PressNext(wizard)); });
    // The page can be visible before the batch has begun, so the state is asked too: 1 while it
    // runs, 0 once it is over.
    script.Wait("the batch runs", [&] { return progress.IsWindowVisible() && KovaJobs().ConvertState() == 1; });
    // What the pages posted on the way is handled before the next tick.
    script.Wait("a round of messages", [ticks = 0]() mutable { return ++ticks > 1; });
    script.Do("Back, Cancel and End are shut", [&] {
        EXPECT_FALSE(Enabled(&wizard, back));
        EXPECT_FALSE(Enabled(&wizard, IDCANCEL));
        EXPECT_FALSE(Enabled(&wizard, IDOK));
        // Pausing is the last act of this step, so that its effect is looked at in a step of its
        // own.
        Click(&progress, IDC_PROG_PAUSE);
    });
    script.Do("paused: End only", [&] {
        EXPECT_FALSE(Enabled(&wizard, back));
        EXPECT_TRUE(Enabled(&wizard, IDOK));
        Click(&wizard, IDOK);
    });
    // End on a paused batch closes the wizard with IDOK like a finished one; IsDone is what tells
    // the two apart, and the state must be back to 0.
    EXPECT_EQ(IDOK, script.Run(&wizard, 30000));
    EXPECT_FALSE(progress.IsDone());
    EXPECT_EQ(0, KovaJobs().ConvertState());
}

// Each item of a batch writes under a working name beside the file the user
// named and takes that name once it ended whole: an item whose source breaks
// off, one whose output cannot start, and one the user stops leave the file
// the user had byte for byte and nothing of their own, while an item that
// finished before them replaced its file. Every item was written straight
// into the user's file, and a failed one removed it.
TEST_F(ListPageQuestion, OnlyAnItemThatEndedWholeReplacesTheUsersFile)
{
    MakeSource("good.wav", 0.5);
    MakeSource("whole.wav", 2.0);
    MakeSource("long.wav", 120.0);
    // Half of the bytes of a good file: the header at its start still announces two seconds, but
    // the data stops about halfway.
    const std::string whole = kova::testing::ReadFile(Path("whole.wav"));
    ASSERT_TRUE(kova::testing::WriteFile(Path("cut.wav"), whole.substr(0, whole.size() / 2)));
    // Each case puts a good job before the one that fails, so a single run shows both a file
    // replaced and a file kept.
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, std::string>> jobs;  // the last one's output fails
        bool stop;
        const char* box;  // a text the box of the failure holds
    } cases[] = {
        {"a source that breaks off", {{"good.wav", "out\\good.wav"}, {"cut.wav", "out\\cut.wav"}}, false, "cut.wav"},
        {"an output that cannot start",
         {{"good.wav", "out\\good.wav"}, {"good.wav", "out\\good.ul"}},
         false,
         "out\\good.ul:Init output Error!"},
        {"a stop", {{"good.wav", "out\\good.wav"}, {"long.wav", "out\\long.mp3"}}, true, nullptr},
    };
    // Plain text and not sound, so a byte compare tells at once whether anything was written into
    // the file.
    const std::string earlier = "the user's own file";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both outputs exist beforehand, the one to be replaced as well as the one to be kept.
        for (const auto& job : c.jobs)
            ASSERT_TRUE(kova::testing::WriteFile(Path(job.second), earlier));
        KovaJobs().ClearJobList();
        for (const auto& job : c.jobs)
            AddJob(job.first, job.second);
        TakeBoxes();
        WizardOf<CConvertListPage> w("Convert file");
        script = ModalScript();
        script.Wait("the list page", [&] { return w.page.GetSafeHwnd() && w.page.IsWindowVisible(); });
        script.Do("Next", [&] { EXPECT_TRUE(PressNext(w.wizard)); });
        if (c.stop) {
            // The target's name alone would show that the item was picked; a bar above 0 shows
            // that writing is under way, so there is a working file to find.
            script.Wait("the last item under way", [&] {
                return Text(&w.progress, IDC_PROG_TARGET) == Path(c.jobs.back().second) &&
                       ::SendMessageA(Item(&w.progress, IDC_PROG_BAR), PBM_GETPOS, 0, 0) > 0;
            });
            script.Do("the working file is noted; Pause", [&] {
                // Just one is expected: the first item has finished, and its working file already
                // bears the user's name.
                const std::vector<std::string> working = KovaTempNamesIn(Path("out").c_str());
                ASSERT_EQ(1u, working.size());
                // While it is being written the file is also noted for removal at the next start,
                // so it would not stay behind if the program died here.
                EXPECT_EQ(std::vector<std::string>{Path("out\\" + working[0])}, NotedIn("out"));
                Click(&w.progress, IDC_PROG_PAUSE);
            });
        } else {
            script.Wait("the batch ends and says why", [&] {
                // Looks at the recorded boxes without taking them, so that TakeBoxes still finds
                // them after the run.
                return Text(&w.progress, IDC_PROG_STATUS) == "Convert error!" && !kova::testing::MessageBoxes().empty();
            });
        }
        script.Do("End", [&] { Click(&w.wizard, IDOK); });
        EXPECT_EQ(IDOK, script.Run(&w.wizard, 60000));
        EXPECT_FALSE(w.progress.IsDone());
        // The item before the failure is the converted source.
        EXPECT_EQ(SoxDecode("good.wav"), SoxDecode("out/good.wav"));
        // The last job's output must hold the old text byte for byte, whichever way the item
        // failed.
        EXPECT_EQ(earlier, kova::testing::ReadFile(Path(c.jobs.back().second)));
        // Neither the working file nor its note may be left once the wizard has closed.
        EXPECT_EQ(std::vector<std::string>(), KovaTempNamesIn(Path("out").c_str()));
        EXPECT_EQ(std::vector<std::string>(), NotedIn("out"));
        const std::vector<std::string> boxes = TakeBoxes();
        // The user's own stop is no failure, so that case has no box text to look for.
        if (c.box) {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_NE(std::string::npos, boxes[0].find(c.box)) << boxes[0];
            EXPECT_EQ(std::string::npos, boxes[0].find("~~rrrp~")) << boxes[0];
        }
    }
}

// The type and folder page's question before the list (0x4C8): what makes it
// stay, and the jobs it makes when it lets go.
TEST_F(ListPageQuestion, TheTypeAndFolderPageMakesOneJobPerSource)
{
    MakeSource("a.wav", 0.3);
    MakeSource("b.wav", 0.3);
    ASSERT_TRUE(kova::testing::WriteFile(Path("bad.wav"), "RIFF....not a sound file at all"));
    // One filling-in of the page and what should come of it. The jobs are compared with the full
    // output path, since the folder is what the page works out.
    struct Case {
        const char* name;
        std::vector<std::string> sources;
        const char* type;    // null: no row selected
        std::string folder;  // as typed
        int boxAnswer;       // to "create it?"
        int answer;
        std::string box;
        std::vector<std::string> jobs;
    };
    // "rel" is resolved against the folder of a.wav, which gives the scratch folder's rel\a.wav.
    // With an unreadable source the jobs are expected up to and including bad.wav, and b.wav,
    // which comes after it, is not in the list.
    const Case cases[] = {
        {"no type row", {"a.wav"}, nullptr, Path("out"), IDYES, 0, "", {"a.wav --> "}},
        {"no usable source", {"x.wma"}, "mp3", Path("out"), IDYES, 0, "", {"x.wma --> "}},
        {"a missing folder not made", {"a.wav"}, "mp3", Path("new1"), IDNO, 0, "directory does not exist,create it?",
         {"a.wav --> "}},
        {"a missing folder made", {"a.wav", "b.wav"}, "mp3", Path("new2"), IDYES, 1, "directory does not exist",
         {"a.wav --> " + Path("new2\\a.mp3"), "b.wav --> " + Path("new2\\b.mp3")}},
        {"a folder relative to the first source", {"a.wav"}, "wav", "rel", IDYES, 1, "directory does not exist",
         {"a.wav --> " + Path("rel\\a.wav")}},
        {"an unreadable source", {"a.wav", "bad.wav", "b.wav"}, "mp3", Path("out"), IDYES, 0,
         "bad.wav:Error in getting file information!", {"a.wav --> " + Path("out\\a.mp3"),
         "bad.wav --> " + Path("out\\bad.mp3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KovaJobs().ClearJobList();
        for (const std::string& source : c.sources)
            AddJob(source);
        std::vector<std::string> boxes;
        int answer = -1;
        WizardOf<CConvertPage> w("Convert file");
        script = ModalScript();
        script.Wait("the page", [&] { return w.page.IsWindowVisible(); });
        script.Do("ask", [&] {
            HWND list = Item(&w.page, IDC_CONV_TYPES);
            // The page may open with a row selected; clearing it makes the case with a null type
            // really one without a choice.
            ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
            if (c.type)
                SelectType(&w.page, c.type);
            SetText(&w.page, IDC_CONV_OUTPUT, c.folder);
            // Set before the question, because the box is answered while AskToLeave is still
            // running. IDOK is put back right after, so that the answer does not reach into later
            // boxes.
            kova::testing::SetMessageBoxAnswer(c.boxAnswer);
            TakeBoxes();
            answer = AskToLeave(&w.page);
            boxes = TakeBoxes();
            kova::testing::SetMessageBoxAnswer(IDOK);
            w.wizard.EndDialog(IDCANCEL);
        });
        script.Run(&w.wizard);
        EXPECT_EQ(c.answer, answer);
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            // More than one box may come up on the way, so the last one is compared: it is the one
            // that goes with the answer.
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(std::string::npos, boxes.back().find(c.box)) << boxes.back();
        }
        std::vector<std::string> jobs;
        for (int i = 0; i < KovaJobs().Jobs().GetSize(); ++i) {
            const ConvertJob* job = KovaJobs().Jobs()[i];
            jobs.push_back(GetName(job->source) + " --> " + (job->output ? job->output : ""));
        }
        EXPECT_EQ(c.jobs, jobs);
    }
    // Saying no must not leave a folder behind, and saying yes must have made it.
    EXPECT_FALSE(Exists("new1"));
    EXPECT_TRUE(Exists("new2"));
}

// The selected job's type and format change alone; the others keep theirs.
TEST_F(ListPageQuestion, ASelectedJobsTypeAndFormatChangeOnItsOwn)
{
    MakeSource("a.wav", 0.3);
    MakeSource("b.wav", 0.3);
    AddJob("a.wav", "out\\a.mp3");
    AddJob("b.wav", "out\\b.mp3");
    // The real dialog is needed, since the step below answers it as the user would.
    KovaTools().RunOutputFormatDialog = RunOutputFormatDialog;
    WizardOf<CConvertListPage> w("Convert file");
    script.Wait("the list page", [&] { return w.page.IsWindowVisible(); });
    script.Do("the second job to WAV, mono at 22050 Hz", [&] {
        HWND list = Item(&w.page, IDC_CONV_LIST);
        ::SendMessageA(list, LB_SETSEL, FALSE, -1);
        ::SendMessageA(list, LB_SETSEL, TRUE, 1);
        ::SendMessageA(list, LB_SETCARETINDEX, 1, 0);
        // LB_SETSEL and LB_SETCARETINDEX do not notify the parent, so the selection change is sent
        // by hand; the output field checked next depends on it.
        w.page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(Path("out\\b.mp3"), Text(&w.page, IDC_CONV_LIST_OUTPUT));
        HWND type = Item(&w.page, IDC_CONV_LIST_TYPE);
        // CB_FINDSTRING matches the start of an entry, so the bracketed extension is enough.
        // CB_SETCURSEL is as silent as the list box's messages, hence the CBN_SELCHANGE that
        // follows.
        int wav = static_cast<int>(::SendMessageA(type, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>("(.wav)")));
        ::SendMessageA(type, CB_SETCURSEL, wav, 0);
        w.page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_LIST_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type));
        // The new type exchanged the extension in the second job's output, b.mp3 to b.wav, in the
        // row and in the field; the first row is untouched.
        EXPECT_EQ((std::vector<std::string>{"a.wav --> a.mp3", "b.wav --> b.wav"}), ListRows(&w.page));
        EXPECT_EQ(Path("out\\b.wav"), Text(&w.page, IDC_CONV_LIST_OUTPUT));
        EXPECT_TRUE(ChooseMono22050(&w.page));
        EXPECT_TRUE(PressNext(w.wizard));
    });
    script.Wait("the batch ends", [&] { return w.progress.IsDone(); });
    script.Do("End", [&] { Click(&w.wizard, IDOK); });
    EXPECT_EQ(IDOK, script.Run(&w.wizard, 60000));
    // a.mp3 keeps the two channels its source was made with, while b.wav has the chosen mono at
    // 22050 Hz: the format went to the selected job and not to the whole batch.
    EXPECT_EQ("mp3", Probe("out\\a.mp3", "codec_name"));
    EXPECT_EQ("2", Probe("out\\a.mp3", "channels"));
    EXPECT_EQ("pcm_s16le", Probe("out\\b.wav", "codec_name"));
    EXPECT_EQ("1", Probe("out\\b.wav", "channels"));
    EXPECT_EQ("22050", Probe("out\\b.wav", "sample_rate"));
}

}  // namespace
