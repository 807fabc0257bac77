// The recorder's threads on a scripted wave input that delivers a counting
// pattern: the file holds exactly what the input recorded, through pauses and
// a part-filled last buffer, with a header that agrees with it; a file that
// cannot be made, or an input that will not open or start, ends the run with
// a report for the dialog.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "PlaySound.h"
#include "RecordMessages.h"
#include "RecordSound.h"
#include "ScriptedWaveIn.h"
#include "TestEnv.h"
#include "WavCheck.h"
#include "WriteSoundFile.h"

#include <memory>

using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using testing::StartsWith;

namespace {

// Generous: the first wave output a process opens starts Wine's audio
// devices, and the monitor's quit waits behind that open. The case that
// plays took 5 to 9 s on a loaded machine, and its monitor missed a 10 s
// bound beside a full parallel run.
const DWORD kBound = 30000;

bool Wait(HANDLE handle)
{
    return ::WaitForSingleObject(handle, kBound) == WAIT_OBJECT_0;
}

class RecorderThreads : public testing::Test {
protected:
    void SetUp() override
    {
        // The dialog's stand-in: a window that only keeps what is posted to it.
        dialog = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        input.reset(new ScriptedWaveIn);
    }
    void TearDown() override
    {
        if (record) {
            record->PostThreadMessage(kRecQuit, 0, 0);
            EXPECT_TRUE(Wait(record->m_hThread));
            delete record;
        }
        if (writer) {
            writer->PostThreadMessage(kWriteQuit, 0, 0);
            EXPECT_TRUE(Wait(writer->m_hThread));
            delete writer;
        }
        record = nullptr;
        writer = nullptr;
        input.reset();
        ::DestroyWindow(dialog);
    }
    // The next case of a table starts afresh.
    void Again()
    {
        TearDown();
        SetUp();
    }

    void Start(int rate, int channels, int bits, const std::string& path)
    {
        record = new CRecordSound(rate, channels, bits, path.c_str());
        record->SetDialog(dialog, nullptr);
        record->m_bAutoDelete = FALSE;
        ASSERT_TRUE(record->CreateThread());
        writer = new CWriteSoundFile;
        writer->m_bAutoDelete = FALSE;
        ASSERT_TRUE(writer->CreateThread());
        record->PostThreadMessage(kRecLinkWriter, 0, reinterpret_cast<LPARAM>(writer));
        ::ResetEvent(writer->ClosedEvent());
        record->PostThreadMessage(kRecStart, 0, 0);
    }

    // The end of the recording as the dialog gets it: wParam, or -1 when it
    // did not come within the bound.
    int WaitForEnd()
    {
        const DWORD start = ::GetTickCount();
        for (;;) {
            MSG msg;
            if (::PeekMessageA(&msg, dialog, kRecordEnded, kRecordEnded, PM_REMOVE))
                return static_cast<int>(msg.wParam);
            DWORD spent = ::GetTickCount() - start;
            if (spent >= kBound)
                return -1;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kBound - spent, QS_POSTMESSAGE);
        }
    }

    // The kilobytes reports waiting in the dialog's queue, taken from it.
    int TakeReports()
    {
        int reports = 0;
        MSG msg;
        while (::PeekMessageA(&msg, dialog, kRecordedBytes, kRecordedBytes, PM_REMOVE))
            ++reports;
        return reports;
    }

    std::unique_ptr<ScriptedWaveIn> input;
    HWND dialog = nullptr;
    CRecordSound* record = nullptr;
    CWriteSoundFile* writer = nullptr;
};

struct Format {
    int rate, channels, bits;
};

// Two stretches of recording around a pause, each ending inside a buffer:
// every byte the input recorded is in the file once, nothing else is.
TEST_F(RecorderThreads, TheFileHoldsExactlyWhatTheInputRecorded)
{
    const Format formats[] = {{44100, 2, 16}, {22050, 1, 8}, {8000, 1, 16}};
    int run = 0;
    for (const Format& f : formats) {
        SCOPED_TRACE(testing::Message() << f.rate << " Hz, " << f.channels << " channels, " << f.bits << " bits");
        const std::string path = ScratchDir() + "run" + std::to_string(run++) + ".wav";
        const size_t block = static_cast<size_t>(f.channels * f.bits / 8);
        const size_t buffer = block * CRecordSound::kFramesPerBuffer;
        const size_t first = buffer * 3 + block * 37;
        const size_t all = first + buffer * 9 + block * 5;
        input->Allow(first);
        Start(f.rate, f.channels, f.bits, path);
        ASSERT_TRUE(Wait(input->DeliveredEvent()));
        record->PostThreadMessage(kRecPause, 0, 0);
        ASSERT_TRUE(Wait(input->StoppedEvent()));
        input->Allow(all);
        record->PostThreadMessage(kRecContinue, 0, 0);
        ASSERT_TRUE(Wait(input->DeliveredEvent()));
        record->PostThreadMessage(kRecStop, 0, 0);
        ASSERT_TRUE(Wait(writer->ClosedEvent()));

        RecordedWav wav = ReadRecordedWav(ReadFile(path));
        EXPECT_TRUE(wav.ok) << wav.problem;
        EXPECT_EQ(1, wav.tag);
        EXPECT_EQ(f.channels, wav.channels);
        EXPECT_EQ(static_cast<uint32_t>(f.rate), wav.rate);
        EXPECT_EQ(block, wav.blockAlign);
        EXPECT_EQ(f.rate * block, wav.average);
        EXPECT_EQ(f.bits, wav.bits);
        EXPECT_EQ(0, wav.extra);
        EXPECT_EQ(all, wav.dataSize);
        EXPECT_TRUE(wav.data == input->Pattern(all)) << "the recorded bytes differ";
        EXPECT_EQ(all, record->RecordedBytes());
        EXPECT_EQ(0, record->m_nRecording);
        // The input was closed, with no buffer left in it.
        EXPECT_EQ(input->opens, input->closes);
        Again();
    }
}

// A new run's format and file reach the capture thread before the monitor's
// link, so the link holds for the run: every buffer recorded is handed to the
// monitor, which plays it (or gives it back at its stop).
TEST_F(RecorderThreads, TheMonitorLinkHoldsForTheNewRun)
{
    const WAVEFORMATEX format = MakeWaveFormat(22050, 2, 16);
    const size_t buffer = format.nBlockAlign * CRecordSound::kFramesPerBuffer;
    input->Allow(buffer * 5 + format.nBlockAlign * 3);
    CPlaySound* monitor = new CPlaySound(format);
    monitor->m_bAutoDelete = FALSE;
    ASSERT_TRUE(monitor->CreateThread());
    record = new CRecordSound(44100, 1, 8, (ScratchDir() + "old.wav").c_str());
    record->SetDialog(dialog, nullptr);
    record->m_bAutoDelete = FALSE;
    ASSERT_TRUE(record->CreateThread());
    writer = new CWriteSoundFile;
    writer->m_bAutoDelete = FALSE;
    ASSERT_TRUE(writer->CreateThread());
    record->PostThreadMessage(kRecLinkWriter, 0, reinterpret_cast<LPARAM>(writer));
    record->PostThreadMessage(kRecPrepare, 0, reinterpret_cast<LPARAM>(new RecordRun{format, ScratchDir() + "new.wav"}));
    record->PostThreadMessage(kRecLinkMonitor, 0, reinterpret_cast<LPARAM>(monitor));
    ::ResetEvent(writer->ClosedEvent());
    record->PostThreadMessage(kRecStart, 0, 0);
    ASSERT_TRUE(Wait(input->DeliveredEvent()));
    record->PostThreadMessage(kRecStop, 0, 0);
    ASSERT_TRUE(Wait(writer->ClosedEvent()));
    monitor->PostThreadMessage(kPlayQuit, 0, 0);
    ASSERT_TRUE(Wait(monitor->m_hThread));
    EXPECT_EQ(6, monitor->BuffersPlayed());
    delete monitor;
    RecordedWav wav = ReadRecordedWav(ReadFile(ScratchDir() + "new.wav"));
    EXPECT_TRUE(wav.ok) << wav.problem;
    EXPECT_EQ(22050u, wav.rate);
    EXPECT_EQ(2, wav.channels);
    EXPECT_EQ(buffer * 5 + format.nBlockAlign * 3, wav.dataSize);
}

// An input that delivers faster than the dialog shows (Wine's null device
// records several times faster than real time): the dialog finds one report
// of the kilobytes waiting, not one per buffer, and it gives the whole count.
// A report per buffer filled the dialog's queue, and while posted messages
// wait, no timer or paint comes: its clock stopped, a fixed length never
// ended, and the dialog hung.
TEST_F(RecorderThreads, TheDialogFindsOneReportOfTheKilobytesHoweverManyBuffersCame)
{
    const size_t buffer = 4 * CRecordSound::kFramesPerBuffer;
    const size_t first = buffer * 40;
    const size_t all = first + buffer * 75 + 12;
    input->Allow(first);
    Start(44100, 2, 16, ScratchDir() + "burst.wav");
    ASSERT_TRUE(Wait(input->DeliveredEvent()));
    // The pause follows every buffer delivered (all full ones): once the
    // input has stopped, the capture thread has handled them all.
    record->PostThreadMessage(kRecPause, 0, 0);
    ASSERT_TRUE(Wait(input->StoppedEvent()));
    EXPECT_EQ(1, TakeReports());
    EXPECT_EQ(first, record->TakeRecordedBytes());

    // Taken, the report comes again with the next buffers.
    input->Allow(all);
    record->PostThreadMessage(kRecContinue, 0, 0);
    ASSERT_TRUE(Wait(input->DeliveredEvent()));
    record->PostThreadMessage(kRecStop, 0, 0);
    ASSERT_TRUE(Wait(writer->ClosedEvent()));
    EXPECT_EQ(1, TakeReports());
    EXPECT_EQ(all, record->TakeRecordedBytes());
    EXPECT_EQ(all, ReadRecordedWav(ReadFile(ScratchDir() + "burst.wav")).dataSize);
}

TEST_F(RecorderThreads, ARunThatCannotStartOrKeepItsFileEndsWithAReport)
{
    struct Case {
        const char* name;
        MMRESULT open, start;
        bool badPath;
        const char* text;
    };
    const Case cases[] = {
        {"input will not open", MMSYSERR_ALLOCATED, MMSYSERR_NOERROR, false, "Open recorder:4:"},
        {"input will not start", MMSYSERR_NOERROR, MMSYSERR_NOMEM, false, "Start recorder:7:"},
        {"file cannot be made", MMSYSERR_NOERROR, MMSYSERR_NOERROR, true, "Create recorder file:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->openResult = c.open;
        input->startResult = c.start;
        input->Allow(100000);
        const std::string path = c.badPath ? ScratchDir() + "no\\such\\folder\\x.wav" : ScratchDir() + "fail.wav";
        Start(44100, 2, 16, path);
        EXPECT_EQ(1, WaitForEnd());
        EXPECT_THAT(static_cast<LPCSTR>(record->TakeError()), StartsWith(c.text));
        EXPECT_TRUE(record->TakeError().IsEmpty());
        EXPECT_TRUE(Wait(writer->ClosedEvent()));
        EXPECT_EQ(0, record->m_nRecording);
        EXPECT_EQ(input->opens, input->closes);
        Again();
    }
}

}  // namespace
