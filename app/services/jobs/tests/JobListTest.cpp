// The job list on its own, with a converter of the test's: who frees the jobs'
// records and when, the conversion state the pages read, and the program's end
// when a service is asked for before any is installed.
#include <gtest/gtest.h>

#include "base/MessageBoxSeam.h"
#include "hub/AppServices.h"
#include "jobs/JobList.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// The records the list frees are seen here: every delete of the program comes
// through, and a watched address is marked once it is freed.
namespace {

const int kWatchSlots = 32;
void* volatile g_watched[kWatchSlots];
volatile bool g_freed[kWatchSlots];

void NoteFreed(void* memory)
{
    for (int i = 0; i < kWatchSlots; ++i)
        if (memory && g_watched[i] == memory)
            g_freed[i] = true;
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
    NoteFreed(memory);
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    NoteFreed(memory);
    std::free(memory);
}

namespace {

// A converter that lets go of the records or not, as the case says, and
// counts what it was asked.
class FakeConverter final : public KovaJobConverter {
public:
    int Start(ConvertJob* first) override
    {
        started = first;
        return startResult;
    }
    int Stop() override { return stopResult; }
    bool Release() override
    {
        ++releases;
        return letsGo;
    }
    int ShowProgress(LPCSTR title) override
    {
        shownTitle = title ? title : "";
        return progressResult;
    }

    bool letsGo = true;
    int startResult = 0;
    int stopResult = 0;
    int progressResult = 0;
    int releases = 0;
    ConvertJob* started = nullptr;
    std::string shownTitle;
};

class JobListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kWatchSlots; ++i) {
            g_watched[i] = nullptr;
            g_freed[i] = false;
        }
        watched_ = 0;
    }
    void TearDown() override
    {
        for (int i = 0; i < kWatchSlots; ++i)
            g_watched[i] = nullptr;
    }
    // A job of the source, in the list, its record watched.
    ConvertJob* AddJob(KovaJobList& jobs, const char* source)
    {
        ConvertJob* job = jobs.Add(std::make_unique<ConvertJob>(source));
        g_freed[watched_] = false;
        g_watched[watched_++] = job;
        return job;
    }
    // Which of the watched records are freed, in the order they were added.
    std::vector<bool> Freed() const
    {
        std::vector<bool> out;
        for (int i = 0; i < watched_; ++i)
            out.push_back(g_freed[i]);
        return out;
    }
    static std::vector<std::string> Sources(KovaJobList& jobs)
    {
        std::vector<std::string> out;
        for (int i = 0; i < jobs.Count(); ++i)
            out.push_back(jobs.At(i)->source ? jobs.At(i)->source : "");
        return out;
    }

    FakeConverter converter_;
    int watched_ = 0;
};

}  // namespace

TEST_F(JobListTest, KeepsTheJobsInOrderAndAnswersNoneOutsideThem)
{
    KovaJobList jobs(converter_);
    ConvertJob* a = AddJob(jobs, "a.wav");
    ConvertJob* b = AddJob(jobs, "b.wav");
    EXPECT_EQ(2, jobs.Count());
    EXPECT_EQ(a, jobs.At(0));
    EXPECT_EQ(b, jobs.At(1));
    EXPECT_EQ(nullptr, jobs.At(2));
    EXPECT_EQ(nullptr, jobs.At(-1));
    EXPECT_EQ(nullptr, jobs.Add(nullptr));
    EXPECT_EQ(2, jobs.Count());
}

// A record the converter may still read is freed only once it let go of it:
// at a later release, or when the list goes.
TEST_F(JobListTest, FreesARecordOnlyOnceTheConverterLetGo)
{
    {
        KovaJobList jobs(converter_);
        AddJob(jobs, "a.wav");
        AddJob(jobs, "b.wav");
        converter_.letsGo = true;
        EXPECT_EQ(0, jobs.ClearJobList());
        EXPECT_EQ(0, jobs.Count());
        EXPECT_EQ((std::vector<bool>{true, true}), Freed());

        AddJob(jobs, "c.wav");
        converter_.letsGo = false;
        jobs.ClearJobList();
        EXPECT_EQ(0, jobs.Count());
        EXPECT_EQ((std::vector<bool>{true, true, false}), Freed()) << "the converter still holds c.wav";

        AddJob(jobs, "d.wav");
        EXPECT_FALSE(jobs.ReleaseConverterJobs());
        EXPECT_EQ((std::vector<bool>{true, true, false, false}), Freed());
        converter_.letsGo = true;
        EXPECT_TRUE(jobs.ReleaseConverterJobs());
        EXPECT_EQ((std::vector<bool>{true, true, true, false}), Freed()) << "d.wav is still in the list";
        EXPECT_EQ((std::vector<std::string>{"d.wav"}), Sources(jobs));

        AddJob(jobs, "e.wav");
        converter_.letsGo = false;
        jobs.ClearJobList();
        EXPECT_EQ((std::vector<bool>{true, true, true, false, false}), Freed());
    }
    EXPECT_EQ((std::vector<bool>{true, true, true, true, true}), Freed()) << "the list went";
}

TEST_F(JobListTest, AnEmptyListAsksTheConverterNothing)
{
    KovaJobList jobs(converter_);
    EXPECT_EQ(0, jobs.ClearJobList());
    EXPECT_EQ(0, converter_.releases);
}

// The list box drops and orders jobs; a dropped job waits for the converter as
// a cleared one does, and the kept ones stay whole whatever it answers.
TEST_F(JobListTest, FollowsAListBoxAndRetiresWhatItDropped)
{
    struct Case {
        const char* label;
        std::vector<int> items;
        bool letsGo;
        std::vector<std::string> sources;
        std::vector<bool> freed;
        int releases;
    } cases[] = {
        {"reordered, none dropped", {2, 0, 1}, false, {"c.wav", "a.wav", "b.wav"}, {false, false, false}, 0},
        {"one dropped, let go", {2, 0}, true, {"c.wav", "a.wav"}, {false, true, false}, 1},
        {"one dropped, still read", {2, 0}, false, {"c.wav", "a.wav"}, {false, false, false}, 1},
        {"one twice, one stray", {1, 7, 1}, true, {"b.wav"}, {true, false, true}, 1},
    };
    HWND window = ::CreateWindowExA(0, "LISTBOX", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                    ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(window);
    CListBox list;
    list.Attach(window);
    for (const Case& c : cases) {
        SetUp();
        FakeConverter converter;
        converter.letsGo = c.letsGo;
        std::vector<bool> freedAfterwards;
        {
            KovaJobList jobs(converter);
            for (const char* source : {"a.wav", "b.wav", "c.wav"}) {
                ConvertJob* job = AddJob(jobs, source);
                job->format = new MediaFileInfo;
                job->format->mergeLink = 5;
            }
            list.ResetContent();
            for (int index : c.items)
                list.SetItemData(list.AddString("job"), static_cast<DWORD_PTR>(index));
            EXPECT_EQ(0, jobs.SyncJobList(&list)) << c.label;
            EXPECT_EQ(c.sources, Sources(jobs)) << c.label;
            EXPECT_EQ(c.freed, Freed()) << c.label;
            EXPECT_EQ(c.releases, converter.releases) << c.label;
            // A merge's links name positions of the old order: none is kept.
            for (int i = 0; i < jobs.Count(); ++i)
                EXPECT_EQ(-1, jobs.At(i)->format->mergeLink) << c.label;
        }
        EXPECT_EQ((std::vector<bool>{true, true, true}), Freed()) << c.label << ": the list went";
    }
    list.Detach();
    ::DestroyWindow(window);
}

// What the progress and burn pages read of a batch: 1 once it started, 0 once
// stopped or released, untouched when the converter refused.
TEST_F(JobListTest, TheConvertStateFollowsWhatTheConverterDid)
{
    KovaJobList jobs(converter_);
    ConvertJob* first = AddJob(jobs, "a.wav");
    EXPECT_EQ(0, jobs.ConvertState());

    converter_.startResult = -1;
    EXPECT_EQ(-1, jobs.StartConversion(first));
    EXPECT_EQ(0, jobs.ConvertState());
    converter_.startResult = 0;
    EXPECT_EQ(0, jobs.StartConversion(first));
    EXPECT_EQ(first, converter_.started);
    EXPECT_EQ(1, jobs.ConvertState());

    // A stop that ran out of time still ends the batch for the pages.
    converter_.stopResult = -1;
    EXPECT_EQ(-1, jobs.StopConversion());
    EXPECT_EQ(0, jobs.ConvertState());

    jobs.SetConvertState(2);
    converter_.letsGo = false;
    EXPECT_FALSE(jobs.ReleaseConverterJobs());
    EXPECT_EQ(2, jobs.ConvertState());
    converter_.letsGo = true;
    EXPECT_TRUE(jobs.ReleaseConverterJobs());
    EXPECT_EQ(0, jobs.ConvertState());
}

TEST_F(JobListTest, ConvertFileRunsOneJobOfItsOwn)
{
    KovaJobList jobs(converter_);
    AddJob(jobs, "old.wav");
    MediaFileInfo format;
    format.rate = 22050;
    format.channels = 1;
    converter_.progressResult = -1;
    EXPECT_EQ(-1, jobs.ConvertFile("Saving:", "C:\\in.wav", "C:\\~work.mp3", &format, "C:\\out.mp3"));
    EXPECT_EQ("Saving:", converter_.shownTitle);
    EXPECT_EQ((std::vector<bool>{true}), Freed());
    ASSERT_EQ(1, jobs.Count());
    const ConvertJob* job = jobs.At(0);
    EXPECT_STREQ("C:\\in.wav", job->source);
    EXPECT_STREQ("C:\\~work.mp3", job->output);
    EXPECT_STREQ("C:\\out.mp3", job->shownOutput);
    EXPECT_EQ(0, job->mode);
    ASSERT_NE(nullptr, job->format);
    EXPECT_NE(&format, job->format);
    EXPECT_EQ(22050, job->format->rate);
    EXPECT_EQ(1, job->format->channels);
    converter_.progressResult = 0;
    EXPECT_EQ(0, jobs.ConvertFile("Saving:", "C:\\in.wav", "C:\\out.mp3", &format, nullptr));
    EXPECT_EQ(nullptr, jobs.At(0)->shownOutput);
}

namespace {

int PrintBox(HWND, const char* text, const char* caption, UINT type, const wchar_t*)
{
    std::fprintf(stderr, "box [%s] %s (stop %d)\n", caption, text, (type & MB_ICONSTOP) == MB_ICONSTOP ? 1 : 0);
    std::fflush(stderr);
    return IDOK;
}

// The test main ends a program that crashed with 3; a clean end is not 0.
bool EndedWithoutACrash(int code) { return code != 3 && code != 0; }

}  // namespace

// Nothing installs the services in this program: a tool that asks for one
// meets a stop box and the program's end, in this build as in any other,
// never a read through a null service.
TEST(MissingService, SaysSoAndEndsTheProgram)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Ask {
        const char* label;
        void (*ask)();
    } asks[] = {
        {"jobs", [] { std::printf("%d\n", KovaJobs().Count()); }},
        {"players", [] { std::printf("%p\n", static_cast<void*>(KovaPlayers().Engine())); }},
        {"files", [] { std::printf("%s\n", static_cast<LPCSTR>(KovaFiles().AppFolder())); }},
    };
    for (const Ask& a : asks) {
        EXPECT_EXIT(
            {
                KovaSetMessageBoxHandler(PrintBox);
                a.ask();
            },
            EndedWithoutACrash,
            "box \\[Kova\\] Kova met an internal fault and must close: a part of the program was used before it "
            "was ready\\. \\(stop 1\\)")
            << a.label;
    }
}
