// The recorder dialog, modal, on Wine's wave input (ALSA's null device
// records silence): the file's header and size against the bytes the capture
// thread counted, in three formats; pauses, Finish while paused and Save at
// once; a fixed length that ends by itself; Exit and Escape, after which no
// thread of the recorder and no temporary file is left.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <deque>
#include <string>
#include <vector>

#include "ConvertWizards.h"
#include "InstalledConverter.h"
#include "KovaAppFixture.h"
#include "ModalScript.h"
#include "PlaySound.h"
#include "RecordSound.h"
#include "RecorderDlg.h"
#include "SmallVolume.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "ToolsResource.h"
#include "WavCheck.h"
#include "WriteSoundFile.h"
#include "base/MessageBoxSeam.h"
#include "tools/ToolEntries.h"

#include <dlgs.h>

using audreltest::Shell;
using audreltest::SoxInfo;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using testing::HasSubstr;

namespace {

struct UseRegistry {
    UseRegistry() { kova::appfixture::UseRegistry("KOVA"); }
} useRegistry;

bool Exists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ThreadEnded(DWORD id)
{
    HANDLE thread = ::OpenThread(SYNCHRONIZE, FALSE, id);
    if (!thread)
        return true;
    bool ended = ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    ::CloseHandle(thread);
    return ended;
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : kova::testing::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// The format the fake output-format dialog gives the record.
struct Chosen {
    int rate, channels, bits;
} g_chosen = {44100, 2, 16};

INT_PTR ChooseFormat(CWnd*, MediaFileInfo* format)
{
    format->rate = g_chosen.rate;
    format->channels = g_chosen.channels;
    format->bits = g_chosen.bits;
    return IDOK;
}

// The save dialog, answered from a timer: the path typed, OK pressed.
std::string g_savePath;

// An empty path presses Cancel.
void CALLBACK AnswerSaveDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindThreadWindow("Please select a file");
    if (!dialog)
        return;
    ::KillTimer(nullptr, timer);
    if (g_savePath.empty()) {
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
        return;
    }
    HWND edit = ::GetDlgItem(dialog, cmb13);
    if (!edit)
        edit = ::GetDlgItem(dialog, edt1);
    ::SetWindowTextA(edit, g_savePath.c_str());
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
}

// The conversion wizard that an MP3 save runs: "&End" once the batch ended.
int g_wizardPolls = 0;

void CALLBACK EndSavingWizard(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND wizard = FindThreadWindow("Saving file...");
    if (++g_wizardPolls > 1200) {
        ::KillTimer(nullptr, timer);
        ADD_FAILURE() << "the conversion did not end";
        if (wizard)
            ::PostMessageA(wizard, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    HWND end = wizard ? ::GetDlgItem(wizard, IDOK) : nullptr;
    if (!end || !::IsWindowEnabled(end))
        return;
    ::KillTimer(nullptr, timer);
    ::PostMessageA(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(end));
}

// Message boxes answered in turn; a Yes to the save question readies the
// answer of the save dialog it opens.
std::deque<int> g_boxAnswers;
std::deque<std::string> g_saveAnswers;
KovaMessageBoxHandler g_recordBoxes = nullptr;

int AnswerInTurn(HWND owner, const char* text, const char* caption, UINT type, const wchar_t* wide)
{
    int answer = IDOK;
    if (!g_boxAnswers.empty()) {
        answer = g_boxAnswers.front();
        g_boxAnswers.pop_front();
    }
    if (answer == IDYES && !g_saveAnswers.empty()) {
        g_savePath = g_saveAnswers.front();
        g_saveAnswers.pop_front();
        ::SetTimer(nullptr, 0, 50, AnswerSaveDialog);
    }
    kova::testing::SetMessageBoxAnswer(answer);
    return g_recordBoxes(owner, text, caption, type, wide);
}

class Recorder : public testing::Test {
protected:
    void SetUp() override
    {
        kova::appfixture::BuildFileTypes();
        KovaTools().RunOutputFormatDialog = ChooseFormat;
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(IDNO);
    }
    void TearDown() override { KovaTools() = KovaToolEntries{}; }

    HWND Item(int id) { return ::GetDlgItem(dialog.GetSafeHwnd(), id); }
    std::string Text(int id)
    {
        char text[256] = "";
        ::GetWindowTextA(Item(id), text, sizeof text);
        return text;
    }
    bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
    void Press(int id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    DWORD Recorded() { return dialog.m_pRecord ? dialog.m_pRecord->RecordedBytes() : 0; }
    // Records until the capture thread has counted more bytes than now.
    void RecordSome(const char* name, DWORD more)
    {
        script.Do(name, [this, more] { mark = Recorded() + more; });
        script.Wait(name, [this] { return Recorded() >= mark; });
    }
    // The threads' ids, once they run; after the dialog none may be left.
    void NoteThreads()
    {
        script.Do("threads", [this] {
            if (dialog.m_pRecord)
                threads.push_back(dialog.m_pRecord->m_nThreadID);
            if (dialog.m_pWriter)
                threads.push_back(dialog.m_pWriter->m_nThreadID);
            if (dialog.m_pMonitor)
                threads.push_back(dialog.m_pMonitor->m_nThreadID);
        });
    }
    void ExpectNothingLeft()
    {
        for (DWORD id : threads)
            EXPECT_TRUE(ThreadEnded(id)) << "thread " << id;
        EXPECT_FALSE(Exists(temp)) << temp;
    }
    // The temporary file after Finish: its layout and the bytes counted.
    void CheckFinishedFile(int rate, int channels, int bits)
    {
        RecordedWav wav = ReadRecordedWav(ReadFile(temp));
        EXPECT_TRUE(wav.ok) << wav.problem;
        EXPECT_EQ(channels, wav.channels);
        EXPECT_EQ(static_cast<uint32_t>(rate), wav.rate);
        EXPECT_EQ(channels * bits / 8, wav.blockAlign);
        EXPECT_EQ(static_cast<uint32_t>(rate * channels * bits / 8), wav.average);
        EXPECT_EQ(bits, wav.bits);
        EXPECT_GT(wav.dataSize, 0u);
        EXPECT_EQ(Recorded(), wav.dataSize);
    }

    CRecorderDlg dialog;
    ModalScript script;
    std::string temp;
    std::vector<DWORD> threads;
    DWORD mark = 0;
};

TEST_F(Recorder, TheFileAgreesWithWhatTheInputDeliveredInEachFormat)
{
    const Chosen formats[] = {{44100, 2, 16}, {22050, 1, 8}, {8000, 1, 16}};
    for (const Chosen& f : formats) {
        SCOPED_TRACE(testing::Message() << f.rate << " Hz, " << f.channels << " channels, " << f.bits << " bits");
        g_chosen = f;
        CRecorderDlg local;
        ModalScript run;
        CRecorderDlg* d = &local;
        std::string path;
        auto press = [&](int id) {
            d->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(d->GetSafeHwnd(), id)));
        };
        run.Do("begin", [&] {
            path = static_cast<LPCSTR>(d->m_strTemp);
            press(IDC_REC_FORMAT);
            press(IDOK);
        });
        run.Wait("recording", [&] { return d->m_pRecord && d->m_pRecord->RecordedBytes() >= 3u * f.rate / 2; });
        run.Do("finish", [&] {
            press(IDC_REC_FINISH);
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d->GetSafeHwnd(), IDC_REC_SAVE)));
            RecordedWav wav = ReadRecordedWav(ReadFile(path));
            EXPECT_TRUE(wav.ok) << wav.problem;
            EXPECT_EQ(f.channels, wav.channels);
            EXPECT_EQ(static_cast<uint32_t>(f.rate), wav.rate);
            EXPECT_EQ(f.channels * f.bits / 8, wav.blockAlign);
            EXPECT_EQ(static_cast<uint32_t>(f.rate * f.channels * f.bits / 8), wav.average);
            EXPECT_EQ(f.bits, wav.bits);
            EXPECT_EQ(d->m_pRecord->RecordedBytes(), wav.dataSize);
            char kb[32];
            snprintf(kb, sizeof kb, "%.2f", wav.dataSize / 1024.0);
            char shown[32] = "";
            ::GetDlgItemTextA(d->GetSafeHwnd(), IDC_REC_KILOBYTES, shown, sizeof shown);
            EXPECT_STREQ(kb, shown);
            press(IDCANCEL);
        });
        run.Run(d);
        EXPECT_FALSE(Exists(path));
    }
    // Each Exit asked about the unsaved recording.
    EXPECT_EQ(3u, BoxTexts().size());
}

// Pause and continue three times, Finish while paused, Save at once: a WAV
// that sox reads, as long as what was counted.
TEST_F(Recorder, PausesThenFinishWhilePausedThenSave)
{
    g_chosen = {22050, 2, 16};
    g_savePath = ScratchDir() + "take.wav";
    script.Do("begin", [&] {
        temp = static_cast<LPCSTR>(dialog.m_strTemp);
        Press(IDC_REC_FORMAT);
        Press(IDOK);
        EXPECT_EQ("&Pause", Text(IDOK));
        EXPECT_FALSE(Enabled(IDCANCEL));
        EXPECT_FALSE(Enabled(IDC_REC_SAVE));
    });
    NoteThreads();
    for (int i = 0; i < 3; ++i) {
        RecordSome("record", 20000);
        script.Do("pause", [&] {
            Press(IDOK);
            EXPECT_EQ("&Continue", Text(IDOK));
        });
        script.Do("continue", [&] { Press(IDOK); });
    }
    RecordSome("record", 20000);
    script.Do("pause and finish", [&] {
        Press(IDOK);
        Press(IDC_REC_FINISH);
        EXPECT_EQ("&Begin", Text(IDOK));
        EXPECT_TRUE(Enabled(IDC_REC_SAVE));
        EXPECT_TRUE(Enabled(IDCANCEL));
        CheckFinishedFile(22050, 2, 16);
        ::SetTimer(nullptr, 0, 50, AnswerSaveDialog);
        Press(IDC_REC_SAVE);
        EXPECT_TRUE(dialog.m_bSaved);
        Press(IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ("22050", SoxInfo("r", "take.wav"));
    EXPECT_EQ("2", SoxInfo("c", "take.wav"));
    RecordedWav wav = ReadRecordedWav(ReadFile(g_savePath));
    EXPECT_TRUE(wav.ok) << wav.problem;
    // Saved: Exit asks nothing.
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
    ExpectNothingLeft();
}

// A recording saved under a name that cannot be a file here (a colon inside
// the path) is refused with its reason; no folder of that name is made.
TEST_F(Recorder, ASaveUnderANameThatCannotBeAFileIsRefused)
{
    const std::string bad = ScratchDir() + "scratZ:\\take.wav";
    script.Do("save", [&] {
        EXPECT_FALSE(dialog.SaveTo(bad.c_str()));
        Press(IDCANCEL);
    });
    script.Run(&dialog);
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(bad + ":This name cannot be a file or folder here: scratZ:", boxes[0]);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((ScratchDir() + "scratZ").c_str()));
}

// Saved under an MP3 name, the recording goes through the converter: an MP3
// that mpg123 decodes, as long as the recording.
TEST_F(Recorder, SaveAsMp3GoesThroughTheConverter)
{
    InstallConvertPages();
    InstalledConverter converter;
    ASSERT_TRUE(converter.Install());
    g_chosen = {44100, 2, 16};
    const std::string mp3 = ScratchDir() + "take.mp3";
    double seconds = 0;
    script.Do("begin", [&] {
        Press(IDC_REC_FORMAT);
        Press(IDOK);
    });
    RecordSome("record", 44100 * 4);
    script.Do("finish and save", [&] {
        Press(IDC_REC_FINISH);
        seconds = static_cast<double>(Recorded()) / (44100 * 4);
        g_wizardPolls = 0;
        ::SetTimer(nullptr, 0, 50, EndSavingWizard);
        EXPECT_TRUE(dialog.SaveTo(mp3.c_str()));
        Press(IDCANCEL);
    });
    script.Run(&dialog, 60000);
    converter.Remove();
    std::string out;
    ASSERT_TRUE(Shell("mpg123 -q -w decoded.wav take.mp3", &out)) << out;
    EXPECT_EQ("2", SoxInfo("c", "decoded.wav"));
    // As long as the recording, within the encoder's padding.
    EXPECT_NEAR(seconds, std::stod("0" + SoxInfo("D", "decoded.wav")), 0.1);
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
}

// A save over a file the user chose, on a volume too full for the recording:
// the user's file stays byte for byte (the copy went over it and left it cut
// short) and nothing of the attempt is left beside it; the user is told, and
// Exit still asks about the recording.
TEST_F(Recorder, ASaveOntoAFullVolumeKeepsTheFileTheUserChose)
{
    SmallVolume volume(256);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    const std::string chosen = volume.Root() + "take.wav", mp3 = volume.Root() + "take.mp3";
    const std::string own = "the user's own take, kept";
    ASSERT_TRUE(kova::testing::WriteFile(chosen, own));
    ASSERT_TRUE(kova::testing::WriteFile(mp3, own));
    ASSERT_TRUE(volume.Fill(4096)) << volume.FreeBytes();
    g_chosen = {44100, 2, 16};
    script.Do("begin", [&] {
        temp = static_cast<LPCSTR>(dialog.m_strTemp);
        Press(IDC_REC_FORMAT);
        Press(IDOK);
    });
    RecordSome("record", 44100 * 4);
    script.Do("finish and save", [&] {
        Press(IDC_REC_FINISH);
        EXPECT_FALSE(dialog.SaveTo(chosen.c_str()));
        EXPECT_FALSE(dialog.SaveTo(mp3.c_str()));  // no converter here: it fails at once
        Press(IDCANCEL);
    });
    script.Run(&dialog, 60000);
    EXPECT_TRUE(ReadFile(chosen) == own) << ReadFile(chosen).size() << " bytes";
    EXPECT_TRUE(ReadFile(mp3) == own) << ReadFile(mp3).size() << " bytes";
    WIN32_FIND_DATAA found;
    HANDLE left = ::FindFirstFileA((volume.Root() + "~~rrrp~*").c_str(), &found);
    EXPECT_EQ(left, INVALID_HANDLE_VALUE) << found.cFileName;
    if (left != INVALID_HANDLE_VALUE)
        ::FindClose(left);
    EXPECT_EQ((std::vector<std::string>{"Error!", "Error!", "The result has not been saved,save it?"}), BoxTexts());
}

// Exit with a recording not saved: a save that was cancelled, or that
// failed (an MP3 name while no converter is there), asks again, and the
// recording stays until it is saved or the user lets it go.
TEST_F(Recorder, ExitAsksAgainUntilTheRecordingIsSaved)
{
    const std::string kept = ScratchDir() + "kept.wav";
    const std::string failed = ScratchDir() + "failed.mp3";
    g_boxAnswers = {IDYES, IDYES, IDOK, IDYES};
    g_saveAnswers = {"", failed, kept};
    g_recordBoxes = KovaSetMessageBoxHandler(AnswerInTurn);
    script.Do("begin", [&] {
        temp = static_cast<LPCSTR>(dialog.m_strTemp);
        Press(IDOK);
    });
    NoteThreads();
    RecordSome("record", 30000);
    DWORD recorded = 0;
    script.Do("finish and exit", [&] {
        Press(IDC_REC_FINISH);
        recorded = Recorded();
        Press(IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog));
    KovaSetMessageBoxHandler(g_recordBoxes);
    g_boxAnswers.clear();
    g_saveAnswers.clear();
    const std::string question = "The result has not been saved,save it?";
    EXPECT_EQ((std::vector<std::string>{question, question, "Error!", question}), BoxTexts());
    RecordedWav wav = ReadRecordedWav(ReadFile(kept));
    EXPECT_TRUE(wav.ok) << wav.problem;
    EXPECT_EQ(recorded, wav.dataSize);
    EXPECT_FALSE(Exists(failed));
    ExpectNothingLeft();
}

// A fixed length of 2 ends by itself after two counted seconds (the test
// sends the seconds, the dialog's own clock stopped: on a loaded machine it
// ticked while the recording started); the Exit that follows asks about the
// recording.
TEST_F(Recorder, AFixedLengthEndsByItself)
{
    script.Do("begin", [&] {
        temp = static_cast<LPCSTR>(dialog.m_strTemp);
        ASSERT_TRUE(::KillTimer(dialog.GetSafeHwnd(), 100));
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_REC_LENGTH, "2");
        Press(IDOK);
    });
    NoteThreads();
    script.Wait("recording", [&] { return dialog.m_pRecord && dialog.m_pRecord->m_nRecording; });
    RecordSome("record", 10000);
    script.Do("two seconds", [&] {
        dialog.SendMessage(WM_TIMER, 100);
        EXPECT_EQ("00:00:01", Text(IDC_REC_ELAPSED));
        EXPECT_EQ(1, dialog.m_nState);
        dialog.SendMessage(WM_TIMER, 100);
        EXPECT_EQ(0, dialog.m_nState);
        EXPECT_EQ("&Begin", Text(IDOK));
        EXPECT_TRUE(Enabled(IDC_REC_SAVE));
        EXPECT_FALSE(Enabled(IDC_REC_FINISH));
        CheckFinishedFile(44100, 1, 16);
        Press(IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog));
    EXPECT_EQ(std::vector<std::string>{"The result has not been saved,save it?"}, BoxTexts());
    ExpectNothingLeft();
}

// Escape while recording ends the recording before the dialog closes; before
// any recording, Exit asks nothing.
TEST_F(Recorder, EscapeWhileRecordingAndExitBeforeAnyRecording)
{
    script.Do("begin", [&] {
        temp = static_cast<LPCSTR>(dialog.m_strTemp);
        Press(IDOK);
    });
    NoteThreads();
    RecordSome("record", 30000);
    script.Do("escape", [&] { dialog.SendMessage(WM_COMMAND, IDCANCEL); });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog));
    EXPECT_EQ(std::vector<std::string>{"The result has not been saved,save it?"}, BoxTexts());
    ExpectNothingLeft();

    kova::testing::ClearMessageBoxes();
    CRecorderDlg unused;
    ModalScript exit;
    std::string unusedTemp;
    exit.Do("exit", [&] {
        unusedTemp = static_cast<LPCSTR>(unused.m_strTemp);
        unused.SendMessage(WM_COMMAND, IDCANCEL);
    });
    exit.Run(&unused);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FALSE(Exists(unusedTemp));
}

// A recording that a run ending abruptly left behind (it can be hundreds of
// MB) goes at the next start, with every temporary name of the program.
TEST_F(Recorder, ALeftOverRecordingGoesAtTheNextStart)
{
    script.Do("exit", [&] {
        temp = static_cast<LPCSTR>(dialog.m_strTemp);
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
    });
    script.Run(&dialog);
    ASSERT_TRUE(kova::testing::WriteFile(temp, "RIFF"));
    kova::appfixture::DeleteTempFiles();
    EXPECT_FALSE(Exists(temp)) << temp;
}

}  // namespace
