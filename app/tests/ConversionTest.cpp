// Conversions through the application object and the real converter player:
// batches started from the job list end in whole files (sox is the oracle),
// and a job list refilled while a batch runs never frees a record the
// converter still reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "PlayerTestKit.h"
#include "FakeProgressPage.h"
#include "InstalledConverter.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "tools/ToolEntries.h"

namespace {

using audreltest::Shell;
using audreltest::SoxDecode;
using audreltest::SoxInfo;
using kova::testing::ScratchDir;
using namespace playertest;

std::string Path(const std::string& name)
{
    return ScratchDir() + name;
}

bool Exists(const std::string& name)
{
    return GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeTone(const std::string& name, double seconds)
{
    ASSERT_TRUE(Shell("sox -n -r 22050 -c 2 -b 16 " + name + " synth " + std::to_string(seconds) +
                      " sine 440 sine 660 vol 0.5"))
        << name;
}

double Seconds(const std::string& name)
{
    return std::stod(SoxInfo("D", name));
}

void DrainMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

struct JobSpec {
    std::string source, target;
    int mergeLink = -1;
};

class Conversion : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ASSERT_TRUE(converter.Install());
        engine = converter.Engine();
    }

    void TearDown() override
    {
        converter.Remove();
        PlayerFixture::TearDown();
    }

    // Fills the job list the way the tools do: a format record per job, the
    // first job carrying a target whose owner is `owner`.
    void Fill(const std::vector<JobSpec>& specs, int mode, HWND owner)
    {
        KovaJobs().ClearJobList();
        for (const JobSpec& spec : specs) {
            ConvertJob* job = new ConvertJob(Path(spec.source).c_str());
            job->SetOutput(Path(spec.target).c_str());
            job->mode = mode;
            job->format = new MediaFileInfo;
            job->format->SetFormatName("wav");
            job->format->rate = 22050;
            job->format->mergeLink = spec.mergeLink;
            KovaJobs().Add(std::unique_ptr<ConvertJob>(job));
        }
        NotifyTarget* target = new NotifyTarget;
        target->owner = owner;
        KovaJobs().At(0)->SetNotifyTarget(target);
    }

    bool WaitForBatchEnd()
    {
        return WaitFor([&] { return CountMessages(kNotifyBatchDone) == 1; }, 60000);
    }

    InstalledConverter converter;
    PlayerEngine* engine = nullptr;
};

TEST_F(Conversion, TwoJobsEndInTheirFilesAndTheFirstJobForgetsItsTarget)
{
    MakeTone("a.wav", 1.0);
    MakeTone("b.wav", 0.5);
    Fill({{"a.wav", "a.out.wav"}, {"b.wav", "b.out.wav"}}, 0, window);
    ConvertJob* first = KovaJobs().At(0);
    EXPECT_EQ(0, KovaJobs().StartConversion(first));
    // The converter deletes the target at the end of the batch.
    EXPECT_EQ(nullptr, first->target);
    EXPECT_EQ(1, KovaJobs().ConvertState());
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_NEAR(1.0, Seconds("a.out.wav"), 0.001);
    EXPECT_NEAR(0.5, Seconds("b.out.wav"), 0.001);
    EXPECT_EQ(SoxDecode("a.wav"), SoxDecode("a.out.wav"));
    // The jobs stay in the list after the batch.
    EXPECT_EQ(2, KovaJobs().Count());
}

TEST_F(Conversion, AMergeGivesOneFileOfTheSummedLength)
{
    MakeTone("m1.wav", 1.0);
    MakeTone("m2.wav", 0.75);
    Fill({{"m1.wav", "merged.wav", 0}, {"m2.wav", "merged.wav", -1}}, 1, window);
    KovaJobs().StartConversion(KovaJobs().At(0));
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_NEAR(1.75, Seconds("merged.wav"), 0.001);
}

// Stop, then at once a new batch over a refilled list: the records of the
// stopped batch are freed only once the converter has let go of them, and
// the batch that is finally left to run writes whole files.
TEST_F(Conversion, StopAndANewBatchAtOnceLeavesTheLastOutputsWhole)
{
    MakeTone("s1.wav", 2.0);
    MakeTone("s2.wav", 1.0);
    HWND idle = NewRecordingWindow();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        Fill({{"s1.wav", "r1.wav"}, {"s2.wav", "r2.wav"}}, round % 2, idle);
        KovaJobs().StartConversion(KovaJobs().At(0));
        KovaJobs().StopConversion();
        EXPECT_EQ(0, KovaJobs().ConvertState());
    }
    Fill({{"s1.wav", "last1.wav"}, {"s2.wav", "last2.wav"}}, 0, window);
    // The refill waited for the converter: what the stopped batches posted
    // is in our queue by now.
    DrainMessages();
    {
        MutexLock hold(record.lock);
        record.messages.clear();
    }
    KovaJobs().StartConversion(KovaJobs().At(0));
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(SoxDecode("s1.wav"), SoxDecode("last1.wav"));
    EXPECT_EQ(SoxDecode("s2.wav"), SoxDecode("last2.wav"));
    DestroyWindow(idle);
}

std::string TextOf(HWND window)
{
    char text[MAX_PATH] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The converter writes each item's counter and name into the caller's
// controls as it starts the item, with messages this thread must serve. A
// caller that stops and then shows its result ("Writing failed.") keeps it:
// a text the converter sent just before the stop does not land after it.
TEST_F(Conversion, TextsSentBeforeAStopDoNotOverwriteTheCallersResult)
{
    MakeTone("n1.wav", 1.0);
    MakeTone("n2.wav", 1.0);
    Fill({{"n1.wav", "n1.out.wav"}, {"n2.wav", "n2.out.wav"}}, 0, window);
    HWND name = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND counter = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    KovaJobs().At(0)->target->inputName = name;
    KovaJobs().At(0)->target->counter = counter;
    ASSERT_EQ(0, KovaJobs().StartConversion(KovaJobs().At(0)));
    // Nothing is served until the converter waits on a message it sent us.
    const DWORD start = GetTickCount();
    while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && GetTickCount() - start < 10000)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_SENDMESSAGE);
    ASSERT_TRUE(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) << "the converter sent nothing in 10 s";

    EXPECT_EQ(0, KovaJobs().StopConversion());
    SetWindowTextA(name, "Writing failed.");
    SetWindowTextA(counter, "");
    ASSERT_TRUE(theApp.WaitForConverter(10000));
    DrainMessages();
    EXPECT_EQ("Writing failed.", TextOf(name));
    EXPECT_EQ("", TextOf(counter));
    DestroyWindow(name);
    DestroyWindow(counter);
}

// Clearing the list while a batch runs stops the converter and empties its
// list before a record is freed.
TEST_F(Conversion, ClearingTheListReleasesTheConverterFirst)
{
    MakeTone("long.wav", 120.0);
    Fill({{"long.wav", "long.out.wav"}}, 0, window);
    KovaJobs().StartConversion(KovaJobs().At(0));
    Player* player = theApp.Services().players.Converter();
    ASSERT_TRUE(WaitFor([&] {
        return engine->GetPlayState(player) == kStatePlaying || CountMessages(kNotifyBatchDone) > 0;
    }));
    KovaJobs().ClearJobList();
    EXPECT_EQ(0, KovaJobs().Count());
    EXPECT_EQ(0, engine->GetItemCount(player));
    EXPECT_EQ(kStateStopped, engine->GetPlayState(player));
    EXPECT_EQ(0, KovaJobs().ConvertState());
}

TEST_F(Conversion, ConvertFileGivesZeroWhenTheBatchEndedElseMinusOne)
{
    MakeTone("one.wav", 1.0);
    MediaFileInfo format;
    format.SetFormatName("wav");
    format.rate = 22050;
    KovaToolEntries saved = KovaTools();
    // No progress page: nothing runs.
    KovaTools().NewConvertProgressPage = nullptr;
    EXPECT_EQ(-1, KovaJobs().ConvertFile("Transforming:", Path("one.wav").c_str(), Path("none.wav").c_str(), &format,
                                         nullptr));
    EXPECT_EQ(1, KovaJobs().Count());
    EXPECT_FALSE(Exists("none.wav"));

    KovaTools().NewConvertProgressPage = NewFakeProgressPage;
    KovaTools().IsConvertPageDone = IsFakePageDone;
    FakeProgressPage::cancel = false;
    EXPECT_EQ(0, KovaJobs().ConvertFile("Transforming:", Path("one.wav").c_str(), Path("two.wav").c_str(), &format,
                                         nullptr));
    // The page of a one-file conversion shows neither name.
    EXPECT_EQ(0, FakeProgressPage::flags[0]);
    EXPECT_EQ(0, FakeProgressPage::flags[1]);
    EXPECT_EQ(1, FakeProgressPage::flags[2]);
    EXPECT_EQ(SoxDecode("one.wav"), SoxDecode("two.wav"));
    ASSERT_EQ(1, KovaJobs().Count());
    EXPECT_STREQ(Path("two.wav").c_str(), KovaJobs().At(0)->output);
    EXPECT_EQ(0, KovaJobs().At(0)->mode);
    // A copy: the caller's record is not the job's.
    EXPECT_NE(&format, KovaJobs().At(0)->format);

    FakeProgressPage::cancel = true;
    EXPECT_EQ(-1, KovaJobs().ConvertFile("Transforming:", Path("one.wav").c_str(), Path("three.wav").c_str(), &format,
                                         nullptr));
    FakeProgressPage::cancel = false;
    KovaTools() = saved;
}

// A converter that never started has nothing to let go of: the wait does not
// block on a queue nobody serves.
TEST(ConversionWait, AConverterThatNeverStartedIsNotWaitedFor)
{
    InstalledConverter converter;
    ASSERT_TRUE(converter.Install(InstalledConverter::kNeverStarted));
    EXPECT_TRUE(theApp.WaitForConverter(5000)) << "the wait ran out on a queue nobody serves";
    // Emptying the list lets the jobs go at once: a release that ran out
    // would keep the conversion's state and the jobs for a later one.
    KovaJobs().SetConvertState(1);
    KovaJobs().Add(std::make_unique<ConvertJob>("C:\\x.wav"));
    KovaJobs().ClearJobList();
    EXPECT_EQ(0, KovaJobs().ConvertState()) << "the release of the jobs ran out";
    EXPECT_EQ(0, KovaJobs().Count());
}

}  // namespace
