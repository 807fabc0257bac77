// The burn dialog against the simulated engine and image maker, with the
// real converter: the engine's copies of each TOC it wrote and of the files
// the TOC names are the "disc"; cdrdao reads the TOC, sox the tracks.
#include "BurnDlg.h"
#include "DialogFixture.h"
#include "ImageMakerFixture.h"
#include "InstalledConverter.h"
#include "KovaAppFixture.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "ToolsResource.h"

#include <gmock/gmock.h>

#include <cstdio>

using testing::HasSubstr;

namespace {

// Takes the place of the dialog's free-space query through m_pFreeSpace, which Open sets. It
// reports 100 GB whatever the folder, so a nearly full test machine cannot bring up the hard-disk
// question. The ULL matters: 100 << 30 does not fit a 32-bit int.
bool PlentyOfSpace(const char*, unsigned long long* bytes)
{
    *bytes = 100ULL << 30;
    return true;
}
// A query that fails: it returns false and leaves *bytes unset. The limit cases use it to show
// that the 700 MB check does not hang on the answer: 716800 KB still passes and 716801 KB is still
// refused.
bool SpaceUnknown(const char*, unsigned long long*)
{
    return false;
}
// 1 << 30 bytes is 1024 MB, the figure the hard-disk question is expected to show in the "little
// room on the disk" case.
bool OneGigabyte(const char*, unsigned long long* bytes)
{
    *bytes = 1ULL << 30;
    return true;
}

// A file of the size that takes no room (sparse).
void SparseFile(const std::string& path, long long bytes)
{
    // CREATE_ALWAYS empties a file an earlier case left under the same name, as happens with
    // disc.bin. The length then comes only from moving the file pointer and setting the end there;
    // no data is written.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A fatal assertion leaves only this helper, not the test that called it: the case goes on,
    // already marked as failed.
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LARGE_INTEGER size;
    // The size has to stay 64 bits wide. The largest case asks for 4195328 * 1024 = 4296015872
    // bytes, which is past what 32 bits hold.
    size.QuadPart = bytes;
    ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    ::CloseHandle(file);
}

// The fixture for the burn dialog cases. A case fills in the dialog, queues the message box
// answers and the script's steps, and then hands the dialog to script.Run; the steps act on the
// open window. What is to be checked afterwards is read from the box texts, the logs of the engine
// and the image maker, and the engine's kept copies.
class Burn : public DiscDialogTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the Scenario call below already needs the engine it
        // provides. If the converter cannot be installed, the fatal failure keeps the test body
        // from running, but TearDown still runs.
        DiscDialogTest::SetUp();
        ASSERT_TRUE(converter.Install());
        // R: holds a blank CD-R.
        Scenario(DiscReply("1:0:0", 0, "CD-R", 0, 1));
        music = kova::testing::ScratchDir() + "music";
        ::CreateDirectoryA(music.c_str(), nullptr);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the base last. This also runs after a SetUp
        // that failed, so Remove can be called when Install did not succeed.
        converter.Remove();
        kova::testing::SetMessageBoxAnswer(IDOK);
        // The CD-TEXT the dialog kept is not the next case's.
        for (const char* entry : {"CdtextTitle", "CdtextArtist", "CdtextUpc", "CdtextId"})
            AfxGetApp()->WriteProfileString("Settings", entry, nullptr);
        DiscDialogTest::TearDown();
    }
    // Opens no window: it only points the dialog at the simulated image maker's folder and at a
    // roomy disk. A case that wants another free-space answer has to set m_pFreeSpace after this
    // call, or it is overwritten here.
    void Open(CBurnDlg& dialog)
    {
        dialog.m_strProgramFolder = maker.Folder().c_str();
        dialog.m_pFreeSpace = PlentyOfSpace;
    }
    // A file made by sox in the music folder.
    std::string Tone(const std::string& name, const std::string& format, double seconds)
    {
        // Two sine generators give the two channels different tones, 440 and 660 Hz, so swapped or
        // mixed channels show up when samples are compared. Half volume keeps clear of clipping. A
        // sox failure is recorded under the file's name, and the path is returned all the same.
        std::string path = music + "\\" + name;
        EXPECT_TRUE(audreltest::Sox("-n " + format + " '" + audreltest::UnixPath(path) + "' synth " +
                                    std::to_string(seconds) + " sine 440 sine 660 vol 0.5"))
            << name;
        return path;
    }
    std::string Mp3(const std::string& name, double seconds)
    {
        // lame needs a WAV to encode, so a tone is made under a name of its own beside the target
        // and deleted afterwards; only the MP3 stays in the music folder.
        std::string wav = Tone(name + ".src.wav", "-r 44100 -c 2 -b 16", seconds);
        std::string path = music + "\\" + name;
        EXPECT_TRUE(audreltest::Shell("lame --quiet '" + audreltest::UnixPath(wav) + "' '" +
                                      audreltest::UnixPath(path) + "'"));
        ::DeleteFileA(wav.c_str());
        return path;
    }
    // The time is the length the dialog adds up for its limit, independent of how long the file
    // really plays: a 0.1 second tone with "01:10:01" is refused as too long. The default of one
    // second keeps ordinary cases far below the limit.
    BurnEntry Entry(const std::string& path, const char* title = "", const char* artist = "",
                    const char* time = "00:00:01")
    {
        return {path, title, artist, time};
    }
    // Posted: "&Burn" waits for the preparation, the script goes on meanwhile.
    void Begin(CWnd* dialog) { dialog->PostMessage(WM_COMMAND, IDOK, 0); }
    // Posted like Begin, because the confirmation box comes up inside the handler; the script's
    // step returns before the question is asked.
    void PressCancel(CWnd* dialog) { dialog->PostMessage(WM_COMMAND, IDC_BURN_CANCEL, 0); }
    // Reads what the engine kept of one write. Writes count from 1, so Kept(1) is the TOC of the
    // first write, "written1.toc" in the engine's folder.
    std::string Kept(int write, const char* suffix = ".toc") const
    {
        return kova::testing::ReadFile(engine.Folder() + "\\written" + std::to_string(write) + suffix);
    }
    // The engine keeps a file under its own extension (".wav"), if it has one.
    static std::string Extension(const std::string& path)
    {
        // The search stops at the last dot or backslash, whichever comes later, so a dot in a
        // folder name is not taken for an extension: "C:\a.b\image" gives an empty string,
        // "C:\a.b\image.wav" gives ".wav".
        const size_t dot = path.find_last_of(".\\");
        return dot != std::string::npos && path[dot] == '.' ? path.substr(dot) : std::string();
    }
    std::string KeptPath(int write, int file, const std::string& ext) const
    {
        // The files a TOC names count from 1 in the TOC's order: the second file of the first
        // write is "written1-2" plus the extension.
        return engine.Folder() + "\\written" + std::to_string(write) + "-" + std::to_string(file) + ext;
    }
    // Opens the dialog, begins, waits for the writes and leaves.
    void RunBurn(CBurnDlg& dialog, int writes, std::function<void()> before = nullptr)
    {
        // Steps only queue up here; nothing happens until script.Run at the end. The callback runs
        // inside the begin step, when the window and its controls exist, and before "&Burn" is
        // pressed, so it is the place to type texts and read window handles.
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&, before] {
            if (before)
                before();
            Begin(&dialog);
        });
        // The engine logs its end before the dialog has dealt with it, so the log count alone
        // would be too early. The dialog must also be idle again, with its exit button enabled, or
        // the exit step would meet a dialog still at work. The count is an exact match, so a log
        // left from an earlier case has to be deleted first.
        script.Wait("the writes", [&, writes] {
            return engine.CountLogLines("end 42D") == writes && dialog.m_nBusy == 0 && Enabled(&dialog, IDCANCEL);
        });
        // The status text can be read only while the window exists, and the list of temporary
        // files is copied so that a case can check, once the dialog has closed, that each is gone
        // from the disk.
        script.Do("exit", [&] {
            status = Text(&dialog, IDC_DISC_STATUS_TEXT);
            tempFiles = dialog.m_tempFiles;
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog, 60000);
    }

    InstalledConverter converter;
    ImageMakerFolder maker;
    std::string music;
    // Filled by RunBurn's exit step, as is tempFiles. Some cases with their own script fill them
    // too; they hold nothing useful before the script has run.
    std::string status;
    std::vector<std::string> tempFiles;
};

}  // namespace

// Burns six sources in one write and checks the result three ways: the TOC's file names, what
// cdrdao and toc2cddb make of the TOC, and the sound of each track. Only cd.wav already has the CD
// format of 44100 Hz, two channels and 16 bits, so only it may be named where it lies.
TEST_F(Burn, AMusicCdNamesCdAudioAsItStandsAndConvertsTheRest)
{
    struct Source {
        const char* name;
        const char* format;
        bool named;  // in the TOC as it stands
        // Whether the track must equal the source sample for sample. Widening 8 bits to 16 and
        // changing the AIFF container lose nothing; going from 24 bits to 16, resampling 48000 Hz
        // and the MP3 decoding give no exact match to demand.
        bool exact;
    } sources[] = {
        {"cd.wav", "-r 44100 -c 2 -b 16", true, true},
        {"byte.wav", "-r 44100 -c 2 -b 8", false, true},
        {"deep.wav", "-r 44100 -c 2 -b 24", false, false},
        {"fast.wav", "-r 48000 -c 2 -b 16", false, false},
        {"song.aif", "-r 44100 -c 2 -b 16", false, true},
        {"song.mp3", nullptr, false, false},
    };
    std::vector<BurnEntry> entries;
    int n = 0;
    // A source without a sox format is the MP3, made through lame. The titles and the artist carry
    // quotation marks on purpose: the TOC's strings are quoted themselves, so an unescaped mark
    // would break the file for cdrdao.
    for (const Source& s : sources) {
        std::string path = s.format ? Tone(s.name, s.format, 0.6) : Mp3(s.name, 0.6);
        std::string title = std::string("Track \"") + std::to_string(++n) + "\"";
        entries.push_back(Entry(path, title.c_str(), "Kova & \"Co\""));
    }
    CBurnDlg dialog(devices.get(), kBurnMusic);
    Open(dialog);
    dialog.m_entries = entries;
    // No answers of its own in the queue, then Yes to whatever is asked. The exact list of box
    // texts checked below keeps an unexpected question from slipping by.
    QueueAnswers({}, IDYES);
    RunBurn(dialog, 1, [&] {
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_BURN_TITLE, "The \"Best\" Of");
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_BURN_ARTIST, "Kova");
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_BURN_UPC, "0123456789012");
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_BURN_ID, "KV-01");
    });
    EXPECT_EQ("Writing finished.", status);
    EXPECT_EQ(std::vector<std::string>{"Are you ready?"}, BoxTexts());
    std::string toc = Kept(1);
    // The CD-audio source is named where it lies; the others by their converted copies.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(sources[k].named, toc.find("FILE \"" + ForwardSlashes(entries[k].path) + "\" 0") != std::string::npos)
            << sources[k].name;
    // cdrdao reads the TOC with the engine's copies of the files in place.
    std::string unixToc = toc;
    // Each pass swaps the next Windows path for the engine's copy. The search restarts at the top,
    // so a replaced entry is written as AUDIOFILE_, whose underscore keeps it from matching FILE
    // and a quotation mark again; with plain FILE every pass would find the first entry. The mark
    // itself is 6 characters long, so the search for the closing quote begins at at + 6.
    for (int k = 1; k <= 6; ++k) {
        size_t at = unixToc.find("FILE \"");
        ASSERT_NE(std::string::npos, at);
        size_t end = unixToc.find('"', at + 6);
        unixToc.replace(at, end + 1 - at, "AUDIOFILE_ \"" + audreltest::UnixPath(KeptPath(1, k, ".wav")) + "\"");
    }
    size_t at;
    // Now that the six paths are in place the marker goes back to the keyword cdrdao knows; 11 is
    // the length of "AUDIOFILE_ " with its space.
    while ((at = unixToc.find("AUDIOFILE_ ")) != std::string::npos)
        unixToc.replace(at, 11, "FILE ");
    kova::testing::WriteFile(kova::testing::ScratchDir() + "unix.toc", unixToc);
    std::string shown;
    // cdrdao parses the TOC on its own terms: the catalog number has to come through, and a sixth
    // audio track shows that the entries before it were understood as well.
    ASSERT_TRUE(audreltest::Shell("cdrdao show-toc unix.toc", &shown)) << shown << "\n" << toc;
    EXPECT_THAT(shown, HasSubstr("CATALOG NUMBER: 0123456789012"));
    EXPECT_THAT(shown, HasSubstr("TRACK  6  Mode AUDIO:"));
    // Its CD-TEXT as the user typed it, quotes and all.
    std::string cddb;
    // toc2cddb prints the CD-TEXT after unescaping it, so the comparison is with the texts as
    // typed: artist, slash, disc title, then the track titles numbered from 0.
    ASSERT_TRUE(audreltest::Shell("toc2cddb unix.toc", &cddb)) << cddb;
    EXPECT_THAT(cddb, HasSubstr("DTITLE=Kova / The \"Best\" Of\n"));
    for (int k = 0; k < 6; ++k)
        EXPECT_THAT(cddb, HasSubstr("TTITLE" + std::to_string(k) + "=" + entries[k].title + "\n"));
    // Every track as its source sounds, sample for sample where nothing had to change.
    for (int k = 0; k < 6; ++k) {
        // The engine's copies count from 1 and the sources from 0, hence k + 1. Format first: each
        // track on the disc has to be 44100 Hz, two channels, 16 bits, whatever its source was.
        const Source& s = sources[k];
        std::string kept = audreltest::UnixPath(KeptPath(1, k + 1, ".wav"));
        EXPECT_EQ("44100", audreltest::SoxInfo("r", kept)) << s.name;
        EXPECT_EQ("2", audreltest::SoxInfo("c", kept)) << s.name;
        EXPECT_EQ("16", audreltest::SoxInfo("b", kept)) << s.name;
        std::vector<int32_t> track = audreltest::SoxDecode(kept);
        std::vector<int32_t> source = audreltest::SoxDecode(audreltest::UnixPath(entries[k].path), "");
        if (s.exact) {
            EXPECT_TRUE(track == source) << s.name;
        } else {
            // Where samples cannot match, the length has to: 0.54 to 0.66 seconds. The margin is a
            // little over two MP3 frames of 1152 samples (about 26 ms each at 44100 Hz), as
            // encoding pads the sound.
            EXPECT_NEAR(0.6, std::stod(audreltest::SoxInfo("D", kept)), 0.06) << s.name;
        }
    }
    // Leaving took the converted copies and the TOC away.
    EXPECT_FALSE(Exists(dialog.m_tocPath));
    // Five of the six sources were converted, one copy each. cd.wav adds none, and the TOC is kept
    // apart in m_tocPath.
    EXPECT_EQ(5u, tempFiles.size());
    for (const std::string& file : tempFiles)
        EXPECT_FALSE(Exists(file)) << file;
}

// Walks each limit on both sides of its edge. 700 MB is 700 * 1024 = 716800 KB and still passes;
// 716801 KB does not. For music 01:10:00 passes and a second more does not. A case that passes
// gets as far as "Are you ready?", which is answered No, so nothing is prepared or written.
TEST_F(Burn, TheLimitsOfADiscHoldWhateverTheHardDiskSays)
{
    std::string big = kova::testing::ScratchDir() + "big";
    ::CreateDirectoryA(big.c_str(), nullptr);
    // One row of the table. In the row with little room, the hard-disk question comes first, and a
    // Yes to it does not lift the disc's own limit: the size refusal follows. In the last row
    // 4195328 KB is 4194304 + 1024, so its low 32 bits alone would be just 1 MB and would pass.
    struct Case {
        const char* what;
        int type;
        long long kilobytes;  // data: the folder's one file
        const char* time;     // music: the one entry's length; MP3: the one file's size is the kilobytes
        bool (*space)(const char*, unsigned long long*);
        std::initializer_list<int> answers;  // then No
        std::vector<std::string> boxes;
    } cases[] = {
        {"700 MB of data", kBurnData, 716800, nullptr, PlentyOfSpace, {}, {"Are you ready?"}},
        {"one kilobyte more", kBurnData, 716801, nullptr, PlentyOfSpace, {}, {"CD size excced limitation,the max size is 700 MB!"}},
        {"one kilobyte more, the disk unread", kBurnData, 716801, nullptr, SpaceUnknown, {},
         {"CD size excced limitation,the max size is 700 MB!"}},
        {"700 MB, the disk unread", kBurnData, 716800, nullptr, SpaceUnknown, {}, {"Are you ready?"}},
        {"little room on the disk", kBurnData, 716801, nullptr, OneGigabyte, {IDYES},
         {"No enough space on hard disk,only 1024MB availablecontinue?", "CD size excced limitation,the max size is 700 MB!"}},
        {"70 minutes of music", kBurnMusic, 0, "01:10:00", PlentyOfSpace, {}, {"Are you ready?"}},
        {"a second more", kBurnMusic, 0, "01:10:01", PlentyOfSpace, {},
         {"Time length excced limitation,the max length is 01:10:00!"}},
        // Its size past 4 GB counts whole, not as the megabyte left over.
        {"an MP3 file of 4 GB and a megabyte", kBurnMp3, 4195328, nullptr, PlentyOfSpace, {},
         {"CD size excced limitation,the max size is 700 MB!"}},
    };
    std::string tone = Tone("short.wav", "-r 44100 -c 2 -b 16", 0.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearBoxes();
        // Only a data case measures the folder, so only there is disc.bin made anew at the case's
        // size.
        if (c.type == kBurnData)
            SparseFile(big + "\\disc.bin", c.kilobytes * 1024);
        CBurnDlg dialog(devices.get(), c.type);
        Open(dialog);
        dialog.m_pFreeSpace = c.space;
        dialog.m_strFolder = big.c_str();
        if (c.type == kBurnMusic)
            dialog.m_entries = {Entry(tone, "", "", c.time)};
        // The MP3 type measures the listed file itself, not the folder, so the oversized file goes
        // in as the one entry.
        if (c.type == kBurnMp3) {
            SparseFile(music + "\\huge.mp3", c.kilobytes * 1024);
            dialog.m_entries = {Entry(music + "\\huge.mp3")};
        }
        // The queued answers are used first, then No. That ends a passing case at "Are you ready?"
        // before the image maker or the engine gets anything.
        QueueAnswers(c.answers, IDNO);
        // A fresh script for each case; the steps of the case before have been used up and refer
        // to a dialog that is gone.
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin and leave", [&] {
            // Sent rather than posted: with the burn refused or answered No there is no
            // preparation to wait for, so the boxes have come and gone when this returns and the
            // exit is posted.
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog);
        EXPECT_EQ(c.boxes, BoxTexts());
        EXPECT_EQ("", maker.Log());
    }
    // Counted over the whole table, as the engine's log is not cleared between cases: not one of
    // them may have sent a write.
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
}

// One entry can be read, one does not exist and one is text under a .wav name. Both bad ones are
// named in a single question, in list order, and the good one is not. No to that question ends it:
// "Are you ready?" is never asked.
TEST_F(Burn, EntriesThatCannotBeReadAreNamedBeforeAnythingIsWritten)
{
    std::string good = Tone("good.wav", "-r 44100 -c 2 -b 16", 0.2);
    std::string gone = music + "\\gone.wav";
    std::string junk = music + "\\junk.wav";
    kova::testing::WriteFile(junk, "not a sound file at all");
    CBurnDlg dialog(devices.get(), kBurnMusic);
    Open(dialog);
    dialog.m_entries = {Entry(good), Entry(gone), Entry(junk)};
    QueueAnswers({IDNO});
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin and leave", [&] {
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog);
    EXPECT_EQ(std::vector<std::string>{"These files cannot be read and are left out:\n" + gone + "\n" + junk +
                                       "\nContinue?"},
              BoxTexts());
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
}

// The entries have no titles, so the names come from the files: Song and song. They lie in
// different folders and have different extensions, and still clash, since on the disc both would
// be one name to Windows.
TEST_F(Burn, Mp3TitlesThatDifferOnlyInCaseAreOneName)
{
    std::string upper = Tone("Song.wav", "-r 44100 -c 2 -b 16", 0.1);
    ::CreateDirectoryA((music + "\\other").c_str(), nullptr);
    std::string lower = Tone("other\\song.aif", "-r 44100 -c 2 -b 16", 0.1);
    CBurnDlg dialog(devices.get(), kBurnMp3);
    Open(dialog);
    dialog.m_entries = {Entry(upper), Entry(lower)};
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin and leave", [&] {
        // The clash is already counted before "&Burn" is pressed. In the whole run the pair is
        // shown twice, and "Are you ready?" does not come up, so the clash stops the burn.
        EXPECT_EQ(1, dialog.m_nDuplicate);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog);
    std::string same = upper + "=" + lower;
    EXPECT_EQ((std::vector<std::string>{same, same}), BoxTexts());
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
}

// Follows the folder through the image maker to the disc: the command line the dialog built, the
// list file it handed over, the TOC, and the engine's copy of the image.
TEST_F(Burn, ADataCdIsTheImageMakersImageOfTheFolder)
{
    std::string folder = MakeTree("data cd", {{"a.txt", 3000}, {"sub\\b.txt", 10}, {"sub\\c.txt", 10}});
    CBurnDlg dialog(devices.get(), kBurnData);
    Open(dialog);
    dialog.m_strFolder = folder.c_str();
    QueueAnswers({}, IDYES);
    std::string bar, self;
    RunBurn(dialog, 1, [&] {
        // Both window handles go into the image maker's command line as hex text. They are read
        // now because the windows no longer exist when the command is compared.
        self = WindowHex(dialog.GetSafeHwnd());
        EXPECT_EQ("3 file(s),1 folder(s),0.00 MB", Text(&dialog, IDC_DISC_STATUS_TEXT));
        EXPECT_FALSE(Visible(&dialog, IDC_BURN_TITLE));
        EXPECT_TRUE(Visible(&dialog, IDC_BURN_LABEL));
        // The dialog manager still finds "&Burn" as the default button.
        LRESULT defaultId = dialog.SendMessage(DM_GETDEFID);
        EXPECT_EQ(DC_HASDEFID, HIWORD(defaultId));
        EXPECT_EQ(IDOK, LOWORD(defaultId));
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_BURN_LABEL, "");
        bar = WindowHex(::GetDlgItem(dialog.GetSafeHwnd(), IDC_BURN_SECOND_BAR));
    });
    EXPECT_EQ("Writing finished.", status);
    // Fatal, because the two entries are indexed next: the image first, then the list file.
    ASSERT_EQ(2u, tempFiles.size());
    const std::string& image = tempFiles[0];
    const std::string& list = tempFiles[1];
    // The fields in their order; an empty label goes as "KOVA", each file counts twice.
    EXPECT_EQ("\"" + maker.Folder() + "\\tarvex1.exe\" :!?dlg:" + self + ":!?dlg: :!?pro:" + bar +
                  ":!?pro: :!~img:" + image + ":!~img: :!~lbl:KOVA:!~lbl: :!?fileno:0006:!?fileno: :!~ctrl:" + list +
                  ":!~ctrl:",
              dialog.m_makerCommand);
    // The list holds just the folder, with forward slashes and one line end; the image maker walks
    // the tree itself.
    EXPECT_EQ(ForwardSlashes(folder) + "\n", maker.List());
    EXPECT_EQ("CD_ROM_XA\r\n\r\nTRACK MODE1\r\nNO COPY\r\nDATAFILE \"" + ForwardSlashes(image) + "\"", Kept(1));
    // The disc is the image: a label sector and the three files, whole sectors.
    std::string disc = kova::testing::ReadFile(KeptPath(1, 1, Extension(image)));
    // Whole sectors of 2048 bytes: one for the label, two for the 3000 bytes of a.txt, and one
    // each for the two files of 10 bytes, which makes 5.
    EXPECT_EQ(5u * 2048u, disc.size());
    EXPECT_EQ(0u, disc.find("KOVA IMAGE KOVA"));
}

// An image maker that sends its end and waits for the answer before it ends:
// the image it made is the disc.
TEST_F(Burn, ADataCdTakesTheImageOfAnImageMakerThatSendsItsEnd)
{
    // As the image maker waits for the answer to its end message, the dialog must reply before it
    // waits for the process to finish, or the two would wait for each other. The log line "end
    // sent answered" shows that the reply came.
    std::string folder = MakeTree("sent end", {{"a.txt", 3000}, {"b.txt", 10}});
    maker.Scenario("send\n");
    CBurnDlg dialog(devices.get(), kBurnData);
    Open(dialog);
    dialog.m_strFolder = folder.c_str();
    QueueAnswers({}, IDYES);
    RunBurn(dialog, 1);
    EXPECT_EQ("Writing finished.", status);
    EXPECT_TRUE(maker.Logged("end sent answered"));
    ASSERT_EQ(2u, tempFiles.size());
    const std::string& image = tempFiles[0];
    std::string disc = kova::testing::ReadFile(KeptPath(1, 1, Extension(image)));
    // The label sector, two for 3000 bytes and one for 10 bytes: 4 sectors.
    EXPECT_EQ(4u * 2048u, disc.size());
    EXPECT_EQ(0u, disc.find("KOVA IMAGE KOVA"));
}

// The image of a data CD is made in the temporary folder: when that folder
// lies below the folder to burn, the image maker would read the growing
// image back into itself, so nothing is made and nothing written.
TEST_F(Burn, ADataCdOfTheFolderThatHoldsTheTemporaryFolderIsRefused)
{
    std::string folder = MakeTree("holds temp", {{"a.txt", 3000}, {"temp\\left.txt", 10}});
    char saved[MAX_PATH] = "";
    // TMP is the first variable GetTempPath looks at, so changing it moves the dialog's temporary
    // folder. A length of 0 means it was not set; passing nullptr at the end then removes it again
    // instead of leaving an empty value.
    DWORD savedLength = ::GetEnvironmentVariableA("TMP", saved, MAX_PATH);
    ASSERT_TRUE(::SetEnvironmentVariableA("TMP", (folder + "\\temp").c_str()));
    CBurnDlg dialog(devices.get(), kBurnData);
    Open(dialog);
    dialog.m_strFolder = folder.c_str();
    QueueAnswers({}, IDYES);
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(&dialog); });
    // Begin is posted, so the dialog is still idle when this wait starts. Asking for the second
    // box as well keeps the wait from passing before the burn has even begun.
    script.Wait("the end", [&] { return BoxTexts().size() == 2 && dialog.m_nBusy == 0; });
    script.Do("exit", [&] {
        EXPECT_EQ("Writing failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog, 20000);
    ::SetEnvironmentVariableA("TMP", savedLength ? saved : nullptr);
    EXPECT_EQ((std::vector<std::string>{"Are you ready?", "Error!"}), BoxTexts());
    EXPECT_EQ("", maker.Log());
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
    // Only the file that was there before: no image, list or TOC was left in the folder.
    EXPECT_EQ(std::vector<std::string>{"left.txt"}, FolderNames(folder + "\\temp"));
}

// Three sources take three ways. A proper MP3 stays where it is and is listed by its own path; the
// WAV is converted into the temporary folder; the 40 bytes named .mp3 end up in that folder too.
// The list therefore names the temporary folder and the one MP3.
TEST_F(Burn, AnMp3CdConvertsWhatIsNotMp3AndListsTheRest)
{
    std::string mp3 = Mp3("first.mp3", 0.5);
    std::string tiny = music + "\\tiny.mp3";
    kova::testing::WriteFile(tiny, std::string(40, 'x'));
    std::string wav = Tone("third.wav", "-r 44100 -c 2 -b 16", 0.5);
    CBurnDlg dialog(devices.get(), kBurnMp3);
    Open(dialog);
    dialog.m_entries = {Entry(mp3), Entry(tiny), Entry(wav)};
    QueueAnswers({}, IDYES);
    std::string converted;
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] {
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_BURN_LABEL, "MY MP3");
        Begin(&dialog);
    });
    // The temporary folder has to be looked at between the image maker's end and the dialog's,
    // because leaving deletes it. This step needs both files complete, which they are once the
    // image is made.
    script.Wait("the image maker", [&] { return maker.Logged("end 55AA"); });
    script.Do("the converted file", [&] {
        converted = dialog.m_tempFolder + "\\third.mp3";
        EXPECT_EQ("mp3", audreltest::ProbeStream(audreltest::UnixPath(converted), "codec_name"));
        EXPECT_TRUE(Exists(dialog.m_tempFolder + "\\tiny.mp3"));
    });
    script.Wait("the write", [&] { return engine.CountLogLines("end 42D") == 1 && dialog.m_nBusy == 0; });
    script.Do("exit", [&] { dialog.PostMessage(WM_COMMAND, IDCANCEL, 0); });
    script.Run(&dialog, 60000);
    EXPECT_EQ(std::vector<std::string>{"Are you ready?"}, BoxTexts());
    EXPECT_EQ(ForwardSlashes(dialog.m_tempFolder) + "\n" + ForwardSlashes(mp3) + "\n", maker.List());
    EXPECT_THAT(maker.Log(), HasSubstr(":!~lbl:MY MP3:!~lbl: :!?fileno:0000:!?fileno: :!~ctrl:"));
    // The temporary folder went with the dialog.
    EXPECT_FALSE(Exists(converted));
    EXPECT_FALSE(Exists(dialog.m_tempFolder));
}

// A test run adds one write to the copies: one copy makes 2 writes, two copies make 3. The image
// is made once for them, and the progress group counts the copies alone.
TEST_F(Burn, ATestRunAndCopiesWriteOneContentOverAndOver)
{
    struct Case {
        int copies;
        std::vector<std::string> boxes;
        const char* group;  // the progress group at the end
    } cases[] = {
        {1, {"Are you ready?"}, "Progress (1/1)"},
        {2, {"Are you ready?", "Please insert next blank CD!"}, "Progress (2/2)"},
    };
    std::string folder = MakeTree("copies", {{"a.txt", 100}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        ClearBoxes();
        ::DeleteFileA((maker.Folder() + "\\tarvex1.log").c_str());
        ::DeleteFileA((engine.Folder() + "\\tarvex.log").c_str());
        // The write options belong to the device list and not to the dialog, so they are set on
        // the drive before the dialog is built. The logs were deleted just above because the
        // counts and searches below start from an empty log.
        CdDeviceInfo* writer = devices->At(0);
        writer->testAndBurn = 1;
        writer->burn = 0;
        writer->copies = c.copies;
        CBurnDlg dialog(devices.get(), kBurnData);
        Open(dialog);
        dialog.m_strFolder = folder.c_str();
        // Yes to "Are you ready?", OK to the next disc.
        QueueAnswers({IDYES, IDOK});
        std::string group;
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(&dialog); });
        // The test run and each copy end with a line of their own, hence copies + 1. The dialog is
        // idle only after the last of them.
        script.Wait("the writes", [&] {
            return engine.CountLogLines("end 42D") == c.copies + 1 && dialog.m_nBusy == 0 && Enabled(&dialog, IDCANCEL);
        });
        script.Do("exit", [&] {
            EXPECT_EQ("Writing finished.", Text(&dialog, IDC_DISC_STATUS_TEXT));
            group = Text(&dialog, IDC_HOST_PROGRESS);
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog, 30000);
        EXPECT_EQ(c.boxes, BoxTexts());
        // The test run is not a copy.
        EXPECT_EQ(c.group, group);
        // Prepared once, written from one TOC each time: the test, then the copies.
        std::string made = maker.Log();
        EXPECT_NE(std::string::npos, made.find("start "));
        // The first and the last "start " are the same place, so the image maker was started
        // exactly once.
        EXPECT_EQ(made.find("start "), made.rfind("start "));
        // The part of the write command that the test and the burns share, up to the value of sim:
        // 1 for the test run, 0 for a real burn. The TOC's path is in it, so a match also proves
        // that each write used the same TOC.
        std::string sent = "~'!1:0:0~'!" + dialog.m_tocPath + "~'!speed::24~'!fly::0~'!sim::";
        std::string log = engine.EngineLog();
        size_t at = log.find(sent + "1~'!\n");
        EXPECT_NE(std::string::npos, at);
        // After the test the tray opens and closes for the next disc.
        size_t opened = log.find("eject::1", at);
        // Searched from the opening on, so the order is proved and not just the presence: test,
        // tray open, tray closed.
        size_t closed = log.find("eject::0", opened);
        EXPECT_NE(std::string::npos, closed);
        // Each search starts behind the last match, so the burns are found one after another, and
        // each must come after the tray has closed. The search after the loop shows that there is
        // no burn beyond the copies asked for.
        for (int copy = 0; copy < c.copies; ++copy) {
            at = log.find(sent + "0~'!\n", at + 1);
            EXPECT_NE(std::string::npos, at) << copy;
            EXPECT_LT(closed, at);
        }
        EXPECT_EQ(std::string::npos, log.find(sent + "0~'!\n", at + 1));
    }
}

// The drive can leave the list while the test run writes (a rescan after a
// device event): the test's end then has no tray to open and no burn to
// start, and the dialog ends the run instead of reaching for the drive.
TEST_F(Burn, ADriveGoneByTheEndOfTheTestRunEndsTheRun)
{
    std::string folder = MakeTree("gone", {{"a.txt", 100}});
    // The delay holds the test run long enough for the script to take the drive away while it is
    // still writing.
    Scenario(DiscReply("1:0:0", 0, "CD-R", 0, 1) + "delay 42D 400\n");
    CdDeviceInfo* writer = devices->At(0);
    writer->testAndBurn = 1;
    writer->burn = 0;
    writer->copies = 1;
    CBurnDlg dialog(devices.get(), kBurnData);
    Open(dialog);
    dialog.m_strFolder = folder.c_str();
    QueueAnswers({IDYES});
    std::string status;
    script = ModalScript();
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(&dialog); });
    // Waits for the write command, not its end: the drive has to disappear between the two.
    script.Wait("the test write", [&] { return engine.CountLogLines("msg 42D") == 1; });
    // Clearing the selection with CB_SETCURSEL sends the dialog no CBN_SELCHANGE, so it meets the
    // missing drive only when it next asks for the selected one, at the end of the test run.
    script.Do("the drive leaves the list",
              [&] { dialog.SendDlgItemMessage(IDC_DISC_DEVICE, CB_SETCURSEL, static_cast<WPARAM>(-1), 0); });
    script.Wait("the end", [&] {
        return engine.CountLogLines("end 42D") == 1 && dialog.m_nBusy == 0 && Enabled(&dialog, IDCANCEL);
    });
    script.Do("exit", [&] {
        status = Text(&dialog, IDC_DISC_STATUS_TEXT);
        dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog, 30000);
    // The status stays that of the test: no burn followed to replace it, and the run did not count
    // as failed either.
    EXPECT_EQ("Testing writing finished.", status);
    EXPECT_EQ(1, engine.CountLogLines("msg 42D")) << "no burn without a drive";
    EXPECT_EQ(std::string::npos, engine.EngineLog().find("eject::"));
}

// One script for both kinds of preparation. The conversion is stopped by the dialog itself; the
// image maker is told through the answer to its next question, so its log has to show the answer 0
// directly followed by "stopped".
TEST_F(Burn, ACancelWhilePreparingWritesNothing)
{
    struct Case {
        const char* what;
        int type;
        const char* scenario;
    } cases[] = {
        {"converting", kBurnMusic, ""},
        {"making the image", kBurnData, "delay 300\n"},
    };
    // Four minutes of sound at the wrong sample rate: it has to be converted, and that takes long
    // enough for Cancel to arrive in the middle.
    std::string slow = Tone("slow.wav", "-r 22050 -c 2 -b 16", 240.0);
    std::string folder = MakeTree("cancelled", {{"1", 10}, {"2", 10}, {"3", 10}, {"4", 10}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearBoxes();
        maker.Scenario(c.scenario);
        ::DeleteFileA((maker.Folder() + "\\tarvex1.log").c_str());
        CBurnDlg dialog(devices.get(), c.type);
        Open(dialog);
        dialog.m_strFolder = folder.c_str();
        dialog.m_entries = {Entry(slow)};
        QueueAnswers({}, IDYES);
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(&dialog); });
        // Either sign will do, as each case can only give one of them: a running conversion for
        // music, the first question logged for the image.
        script.Wait("preparing", [&] { return dialog.m_nConverting == 1 || maker.Logged("ask 1 400"); });
        script.Do("cancel", [&] { PressCancel(&dialog); });
        script.Wait("idle", [&] { return dialog.m_nBusy == 0 && Enabled(&dialog, IDCANCEL); });
        script.Do("exit", [&] {
            EXPECT_EQ("Writing failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog, 30000);
        EXPECT_EQ((std::vector<std::string>{"Are you ready?", "Are you sure?"}), BoxTexts());
        if (c.type == kBurnData) {
            EXPECT_THAT(maker.Log(), HasSubstr(" 0\nstopped\n"));
        }
    }
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
}

// A temporary folder whose name holds "~'!", the engine's field separator
// (Windows allows it): the engine would read the TOC's path as two items. The
// burn is refused before the preparation converts or images anything, naming
// the TOC, and nothing reaches the engine.
TEST_F(Burn, ATocNameHoldingTheEnginesSeparatorIsRefusedBeforeThePreparation)
{
    const std::string oddTemp = kova::testing::ScratchDir() + "temp~'!files";
    ::CreateDirectoryA(oddTemp.c_str(), nullptr);
    char saved[MAX_PATH] = "";
    // Either the buffer or nullptr, so a single call restores the variable or removes it if it was
    // not set before.
    const char* savedTemp = ::GetEnvironmentVariableA("TMP", saved, sizeof saved) ? saved : nullptr;
    std::string wav = Tone("plain.wav", "-r 22050 -c 2 -b 16", 1.0);
    std::string folder = MakeTree("odd temp", {{"1", 10}});
    for (int type : {kBurnMusic, kBurnData}) {
        SCOPED_TRACE(type);
        ClearBoxes();
        ::DeleteFileA((maker.Folder() + "\\tarvex1.log").c_str());
        ::SetEnvironmentVariableA("TMP", oddTemp.c_str());
        CBurnDlg dialog(devices.get(), type);
        Open(dialog);
        dialog.m_strFolder = folder.c_str();
        dialog.m_entries = {Entry(wav)};
        QueueAnswers({}, IDYES);
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(&dialog); });
        // The count of two boxes is needed: right after the posted Begin the dialog is still idle,
        // with Exit enabled, and the other two conditions would hold at once.
        script.Wait("idle", [&] { return BoxTexts().size() == 2 && dialog.m_nBusy == 0 && Enabled(&dialog, IDCANCEL); });
        script.Do("exit", [&] {
            EXPECT_EQ("Writing failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
            tempFiles = dialog.m_tempFiles;
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog, 30000);
        ::SetEnvironmentVariableA("TMP", savedTemp);
        // Makes sure the odd folder really was in use; without the separator in the path the
        // refusal below would prove nothing.
        EXPECT_THAT(dialog.m_tocPath, HasSubstr("~'!"));
        EXPECT_EQ((std::vector<std::string>{"Are you ready?", dialog.m_tocPath +
                                                                 ":The CD/DVD engine cannot take a name that holds \"~'!\"!"}),
                  BoxTexts());
        // Nothing converted and no image or list begun, so the refusal came before the
        // preparation.
        EXPECT_TRUE(tempFiles.empty());
        EXPECT_EQ("", maker.Log());
    }
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
    EXPECT_EQ(0, engine.CountLogLines("text 4~"));
}

// Whether the image maker reports its failure or simply disappears, before or at its end, the
// dialog must notice, come back to idle and show one "Error!". A dialog that waited for the end
// message alone would hang on the two that die.
TEST_F(Burn, ImageMakersThatFailOrDieLeaveNothingToWrite)
{
    struct Case {
        const char* what;
        const char* scenario;
    } cases[] = {
        {"a failure it reports", "end 0\n"},
        {"dead without a word", "die 1\n"},
        {"dead at the end", "die 2\n"},
    };
    std::string folder = MakeTree("failing", {{"1", 10}, {"2", 10}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearBoxes();
        maker.Scenario(c.scenario);
        CBurnDlg dialog(devices.get(), kBurnData);
        Open(dialog);
        dialog.m_strFolder = folder.c_str();
        QueueAnswers({}, IDYES);
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(&dialog); });
        // Both boxes must have come: the dialog is also idle before the posted Begin is handled.
        script.Wait("the end", [&] { return BoxTexts().size() == 2 && dialog.m_nBusy == 0; });
        script.Do("exit", [&] {
            EXPECT_EQ("Writing failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog, 20000);
        EXPECT_EQ((std::vector<std::string>{"Are you ready?", "Error!"}), BoxTexts());
    }
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
}

TEST_F(Burn, AStalledImageMakerIsCalledOffAndEnded)
{
    // The stalled maker is ended once the stop bound has passed: the short one.
    ShortBounds();
    std::string folder = MakeTree("stalled", {{"1", 10}, {"2", 10}});
    maker.Scenario("stall\n");
    CBurnDlg dialog(devices.get(), kBurnData);
    Open(dialog);
    dialog.m_strFolder = folder.c_str();
    QueueAnswers({}, IDYES);
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(&dialog); });
    // The image maker has to be running and stuck before Cancel is pressed. It asks nothing
    // further, so the answer 0 that would stop it has no question to go with, and ending the
    // process is what is left.
    script.Wait("it asked once", [&] { return maker.Logged("ask 1 400"); });
    script.Do("cancel", [&] { PressCancel(&dialog); });
    script.Wait("idle again", [&] { return dialog.m_nBusy == 0 && Enabled(&dialog, IDCANCEL); });
    script.Do("exit", [&] { dialog.PostMessage(WM_COMMAND, IDCANCEL, 0); });
    script.Run(&dialog, 30000);
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
    EXPECT_FALSE(maker.Logged("stalled"));
}

// Hung rather than stopped: with no one pressing Cancel, the image maker that
// asks nothing more is ended after its quiet time; the burn fails, says why
// once, writes nothing, and its files go with the dialog.
TEST_F(Burn, AHungImageMakerIsEndedAfterItsQuietTimeAndTheFailureSaid)
{
    std::string folder = MakeTree("hung", {{"1", 10}, {"2", 10}});
    maker.Scenario("stall\n");
    CBurnDlg dialog(devices.get(), kBurnData);
    Open(dialog);
    dialog.m_strFolder = folder.c_str();
    // Has to be set before the dialog runs the image maker. 1.5 seconds stands in the place of the
    // usual quiet time, so the case need not wait that out.
    dialog.m_nMakerQuietMs = 1500;
    QueueAnswers({}, IDYES);
    DWORD asked = 0, ended = 0;
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(&dialog); });
    script.Wait("it asked once", [&] { return maker.Logged("ask 1 400"); });
    // The clock starts when the first question has been seen. The difference of two tick counts is
    // unsigned, so it stays right even if the counter wraps in between.
    script.Do("then nothing", [&] { asked = ::GetTickCount(); });
    script.Wait("idle again", [&] { return dialog.m_nBusy == 0 && Enabled(&dialog, IDCANCEL); });
    script.Do("exit", [&] {
        ended = ::GetTickCount();
        status = Text(&dialog, IDC_DISC_STATUS_TEXT);
        tempFiles = dialog.m_tempFiles;
        dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog, 8000);
    // 1.5 seconds of silence plus the time to end the process; the bound of 6 seconds is wide
    // enough for a slow machine.
    EXPECT_LT(ended - asked, 6000u);
    EXPECT_EQ("Writing failed.", status);
    EXPECT_EQ((std::vector<std::string>{"Are you ready?", "The image maker does not answer!"}), BoxTexts());
    EXPECT_FALSE(maker.Logged("stalled"));
    // Its image went with the dialog: the ended maker held it no more.
    EXPECT_FALSE(tempFiles.empty());
    for (const std::string& file : tempFiles)
        EXPECT_FALSE(Exists(file)) << file;
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
}

// Closing the dialog must not pull the TOC and the tracks from under an engine that is still
// reading them. The engine logs whether its TOC is there when it ends, and that line has to come
// before the end of the write; only afterwards may the files be gone.
TEST_F(Burn, LeavingWhileTheEngineWritesKeepsTheFilesUntilItsEnd)
{
    struct Case {
        const char* what;
        bool cancelFirst;
    } cases[] = {{"Escape while writing", false}, {"Exit after Cancel, before the engine's end", true}};
    // The write never ends by itself, so only the stop can end it, and the engine takes 300 to do
    // so: time in which files deleted too early would be missed.
    Scenario(DiscReply("1:0:0", 0, "CD-R", 0, 1) + "end 42D never\nstopdelay 300\n");
    // 8 bits, so the track has to be converted and there is one temporary file whose deletion can
    // be checked.
    std::string converted = Tone("byte.wav", "-r 44100 -c 2 -b 8", 0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearBoxes();
        ::DeleteFileA((engine.Folder() + "\\tarvex.log").c_str());
        CBurnDlg dialog(devices.get(), kBurnMusic);
        Open(dialog);
        dialog.m_entries = {Entry(converted)};
        QueueAnswers({}, IDYES);
        script = ModalScript();
        script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
        script.Do("begin", [&] { Begin(&dialog); });
        // The engine has taken its copy, so the write is under way with the TOC and the track in
        // use.
        script.Wait("writing", [&] { return engine.CountLogLines("kept ") == 1; });
        script.Do("leave", [&] {
            tempFiles = dialog.m_tempFiles;
            // The two messages are posted in this order and handled in it, so Exit arrives after
            // Cancel was confirmed but before the engine's end. "Are you sure?" is still expected
            // only once.
            if (c.cancelFirst)
                PressCancel(&dialog);
            dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(&dialog, 20000);
        // The engine found its TOC at its end; it and the converted file went after.
        EXPECT_THAT(LogFrom("msg 424 0"), HasSubstr("toc there\nend 42D 0\n"));
        EXPECT_FALSE(Exists(dialog.m_tocPath));
        ASSERT_EQ(1u, tempFiles.size());
        EXPECT_FALSE(Exists(tempFiles[0]));
        EXPECT_EQ((std::vector<std::string>{"Are you ready?", "Are you sure?"}), BoxTexts());
    }
}

// Cancel a write, then Burn again while the engine still owes the stopped
// write's end: nothing starts (nor deletes the content the engine may still
// read) before it has come; this engine keeps it back, so past the bound it
// is ended, and the next burn is written whole.
TEST_F(Burn, AStoppedWritesEndNeverEndsTheNextBurn)
{
    ShortBounds();
    // Both scenarios keep back the end of a stopped write; only the first also keeps a write from
    // ending by itself.
    const std::string blank = DiscReply("1:0:0", 0, "CD-R", 0, 1) + "stoplate\n";
    Scenario(blank + "end 42D never\n");
    CBurnDlg dialog(devices.get(), kBurnMusic);
    Open(dialog);
    dialog.m_entries = {Entry(Tone("cd.wav", "-r 44100 -c 2 -b 16", 0.3))};
    QueueAnswers({}, IDYES);
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(&dialog); });
    script.Wait("writing", [&] { return engine.CountLogLines("msg 42D") == 1; });
    // Messages are sent here, so each handler has finished when the next line looks at the dialog.
    // After Cancel it is no longer busy, but "&Burn" is disabled until the engine's end is
    // accounted for.
    script.Do("cancel, and Burn at once", [&] {
        dialog.SendMessage(WM_COMMAND, IDC_BURN_CANCEL, 0);
        EXPECT_EQ(0, dialog.m_nBusy);
        EXPECT_FALSE(Enabled(&dialog, IDOK));
        // Changed before the engine is started again, so the next write can come to its end.
        Scenario(blank);
        // WM_COMMAND reaches the handler even though the button is disabled, so this shows that
        // the handler itself refuses to start. The TOC must still be there, as the stopped write
        // may be reading it.
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(0, dialog.m_nBusy);
        EXPECT_TRUE(Exists(dialog.m_tocPath));
    });
    script.Wait("Burn again", [&] { return Enabled(&dialog, IDOK); });
    script.Do("begin", [&] { Begin(&dialog); });
    script.Wait("the write", [&] {
        // Only a successful end carries 55AA, so the end of the stopped write cannot be counted as
        // that of the new one.
        return engine.CountLogLines("end 42D 55AA") == 1 && dialog.m_nBusy == 0 && Enabled(&dialog, IDCANCEL);
    });
    script.Do("exit", [&] {
        status = Text(&dialog, IDC_DISC_STATUS_TEXT);
        dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog, 30000);
    EXPECT_EQ("Writing finished.", status);
    // The order tells the story: the first burn, its Cancel, the engine's restart, the second
    // burn. The early press of "&Burn" added no question.
    EXPECT_EQ((std::vector<std::string>{"Are you ready?", "Are you sure?",
                                        "The CD/DVD engine has not ended the stopped operation. It will be started again.",
                                        "Are you ready?"}),
              BoxTexts());
}

TEST_F(Burn, AConversionThatFailsLeavesNothingToWrite)
{
    // Long enough that the conversion is still running when the error event is posted.
    std::string slow = Tone("long.wav", "-r 22050 -c 2 -b 16", 240.0);
    CBurnDlg dialog(devices.get(), kBurnMusic);
    Open(dialog);
    dialog.m_entries = {Entry(slow)};
    QueueAnswers({}, IDYES);
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("begin", [&] { Begin(&dialog); });
    script.Wait("converting", [&] { return dialog.m_nConverting == 1; });
    script.Do("the encoder fails", [&] {
        // What an output does when it cannot write: the batch ends early.
        KovaPlayers().Engine()->PostEvent(KovaPlayers().Converter(), kEventError);
    });
    // The box count keeps the wait from passing while the posted Begin has not been handled yet.
    script.Wait("the end", [&] { return BoxTexts().size() == 2 && dialog.m_nBusy == 0; });
    script.Do("exit", [&] {
        EXPECT_EQ("Writing failed.", Text(&dialog, IDC_DISC_STATUS_TEXT));
        dialog.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    script.Run(&dialog, 30000);
    EXPECT_EQ((std::vector<std::string>{"Are you ready?", "Error!"}), BoxTexts());
    EXPECT_EQ(0, engine.CountLogLines("msg 42D"));
}

namespace {

// The animation resources the dialog's animation control is told to open, in
// order. ACM_OPEN shares its number with an engine message, hence the class.
std::vector<int> g_animations;
// Set only while a case is recording; the hook procedure hands it on to the next hook.
HHOOK g_animationHook = nullptr;

// A WH_CALLWNDPROC hook sees a message sent to a window of this thread before the window does. The
// parameters are read only for HC_ACTION, and the message is passed on in any case, so the control
// works as usual.
LRESULT CALLBACK RecordAnimations(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // A longer class name is cut off and cannot match. The comparison ignores case, as Windows
    // does for class names, and the resource's number is the low word of lParam.
    char name[32] = "";
    if (code == HC_ACTION && sent->message == ACM_OPENA && ::GetClassNameA(sent->hwnd, name, sizeof name) &&
        _stricmp(name, ANIMATE_CLASSA) == 0)
        g_animations.push_back(static_cast<int>(LOWORD(sent->lParam)));
    return ::CallNextHookEx(g_animationHook, code, wParam, lParam);
}

}  // namespace

// The burn has a picture of its own from the opening through every write;
// the end shows the tick or the cross once.
TEST_F(Burn, TheBurnsOwnAnimationShowsUntilTheEnd)
{
    // The burn picture is expected twice, for the opening and for the one write, and then a single
    // closing picture. An end text that is empty leaves the engine to finish well.
    struct Case {
        const char* what;
        const char* end;
        std::vector<int> animations;
    } cases[] = {
        {"a write that ends well", "", {IDR_AVI_BURN, IDR_AVI_BURN, IDR_AVI_DONE}},
        {"a write that fails", "end 42D AAAA\n", {IDR_AVI_BURN, IDR_AVI_BURN, IDR_AVI_FAILED}},
    };
    std::string cd = Tone("animated.wav", "-r 44100 -c 2 -b 16", 0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileA((engine.Folder() + "\\tarvex.log").c_str());
        // The log was deleted just above because RunBurn waits for exactly one end: a line left by
        // the first case would let the second one exit too soon.
        Scenario(DiscReply("1:0:0", 0, "CD-R", 0, 1) + c.end);
        ClearBoxes();
        CBurnDlg dialog(devices.get(), kBurnMusic);
        Open(dialog);
        dialog.m_entries = {Entry(cd)};
        QueueAnswers({}, IDYES);
        g_animations.clear();
        // Installed before the window is created, or the picture of the opening would be missed,
        // and for this thread only, which runs the dialog.
        g_animationHook = ::SetWindowsHookExA(WH_CALLWNDPROC, RecordAnimations, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(nullptr, g_animationHook);
        script = ModalScript();
        // Returns once the dialog has closed, so the hook can be removed and the list is complete.
        // The failing case gets through as well, since RunBurn counts ends of either kind.
        RunBurn(dialog, 1);
        ::UnhookWindowsHookEx(g_animationHook);
        g_animationHook = nullptr;
        EXPECT_EQ(c.animations, g_animations);
    }
}
