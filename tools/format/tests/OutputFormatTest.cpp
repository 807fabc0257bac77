// The output-format dialog on the records the tools hand it: what it opens
// with, what the user's choice leaves in the record, and when the record
// counts as changed; reached through the file-dialog service's
// ChooseOutputFormat as the tools reach it.
#include "FormatFixture.h"

#include "OutputFormatDlg.h"
#include "ToolsResource.h"
#include "tools/ToolEntries.h"

namespace {

// Position of 44100 Hz in the dialog's rate list, counted from 0. The rates array further down
// keeps the same order, so index 6 there is 44100 as well.
const int kRateIndex44100 = 6;

// Fixture that registers the dialog in the shared table of tool entries for one test and restores
// the table afterwards. A test queues its steps with script.Do, then calls Open, which goes
// through the file-dialog service, or Run with an opener of its own.
class OutputFormat : public testing::Test {
protected:
    void SetUp() override
    {
        // A reference to the shared table, not a copy: the two assignments below change what the
        // file-dialog service finds. The copy in saved has to be taken before them, or TearDown
        // would put back the test's own entries.
        KovaToolEntries& tools = KovaTools();
        saved = tools;
        tools.RunOutputFormatDialog = RunOutputFormatDialog;
        // With the MP3 sheet's entry emptied, the table offers these tests no format sheet besides
        // the output-format dialog.
        tools.RunMp3FormatSheet = nullptr;
    }
    void TearDown() override { KovaTools() = saved; }

    // ChooseOutputFormat on the record for the extension, with the steps in
    // the dialog's loop.
    int Open(MediaFileInfo* record, const char* ext)
    {
        return Run([&] { return KovaFileDialogs().ChooseOutputFormat(record, ext); });
    }
    // Runs the opener inside the script and returns the opener's own int. The value is caught in
    // result because the callback has to hand the script an INT_PTR, and what script.Run itself
    // returns is not used.
    int Run(const std::function<int()>& open)
    {
        int result = 0;
        script.Run([&] {
            result = open();
            return static_cast<INT_PTR>(result);
        });
        return result;
    }

    KovaToolEntries saved;
    FormatScript script;
};

// One row of the opening test: the extension and format handed in, then the state the controls
// should show. The bools for channels and bits name the lower choice, so mono = false expects
// Stereo checked.
struct Opening {
    const char* ext;
    int channels, bits, rate;  // the record's own format
    // What the dialog shows.
    bool mono, eightBits;
    // Index in the rate list, not a rate in Hz: 8000 is 0, 22050 is 3, 48000 is 7.
    int rateIndex;
    bool stereoEnabled, sixteenEnabled;
};

TEST_F(OutputFormat, OpensWithTheRecordsFormatOrWhatTheTypeAllows)
{
    const Opening cases[] = {
        {"wav", 2, 16, 44100, false, false, 6, true, true},
        {"au", 1, 8, 8000, true, true, 0, true, true},
        {"aiff", 2, 16, 48000, false, false, 7, true, true},
        // A rate the table lacks opens as 44100 Hz.
        {"wav", 2, 16, 12345, false, false, kRateIndex44100, true, true},
        // HCOM and SB carry mono 8-bit 22050 Hz only.
        {"hcom", 2, 16, 44100, true, true, 3, false, false},
        {"SB", 2, 16, 48000, true, true, 3, false, false},
        // WVE holds mono 8-bit A-law at 8000 Hz, whatever the source.
        {"wve", 2, 16, 44100, true, true, 0, false, false},
    };
    for (const Opening& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.rate));
        MediaFileInfo record;
        record.channels = c.channels;
        record.bits = c.bits;
        record.rate = c.rate;
        // The step is queued before Open because the dialog holds the thread until it closes.
        // Capturing c and record by reference works since Open runs the step within the same pass
        // of the loop.
        script.Do("read", [&](HWND dialog) {
            EXPECT_EQ("Output format", Text(dialog));
            EXPECT_EQ(c.mono, Checked(dialog, IDC_FORMAT_MONO));
            // Both buttons of a pair are checked, so a dialog that opens with neither or both
            // selected fails too.
            EXPECT_EQ(!c.mono, Checked(dialog, IDC_FORMAT_STEREO));
            EXPECT_EQ(c.eightBits, Checked(dialog, IDC_FORMAT_8_BITS));
            EXPECT_EQ(!c.eightBits, Checked(dialog, IDC_FORMAT_16_BITS));
            EXPECT_EQ(c.rateIndex, Chosen(dialog, IDC_FORMAT_RATE));
            EXPECT_EQ(c.stereoEnabled, Enabled(dialog, IDC_FORMAT_STEREO));
            EXPECT_EQ(c.sixteenEnabled, Enabled(dialog, IDC_FORMAT_16_BITS));
            EXPECT_TRUE(Enabled(dialog, IDC_FORMAT_MONO));
            // The test sets no comment, so this is the text a fresh record opens with.
            EXPECT_EQ("KOVA", Text(dialog, IDC_FORMAT_COMMENT));
            Click(dialog, IDCANCEL);
        });
        // The service reports a cancelled dialog as -1. RunOutputFormatDialog called directly
        // gives IDCANCEL instead, as the last test in this group shows.
        EXPECT_EQ(-1, Open(&record, c.ext));
        // Cancel leaves the record as it was, also for the types the dialog
        // narrows.
        EXPECT_EQ(c.channels, record.channels);
        // The hcom row shows why this matters: the dialog displayed 8 bits for a 16-bit record,
        // and after Cancel the record must still say 16.
        EXPECT_EQ(c.bits, record.bits);
        EXPECT_EQ(c.rate, record.rate);
        EXPECT_EQ(0, record.changeMode);
    }
}

// Picks a rate by index and checks it twice: in the list right after the choice, and in the record
// after OK. For hcom, index 7 (48000) falls back to index 3, and rates[3] makes the expected
// record.rate 22050.
TEST_F(OutputFormat, RatesAboveWhatTheTypeDeliversSnapBack)
{
    struct Case {
        const char* ext;
        int chosen;    // index of the rate picked
        int expected;  // index it stays at
    } cases[] = {
        {"hcom", 7, 3},  // 48000 -> 22050
        {"sb", 4, 3},    // 24000 -> 22050
        {"sb", 0, 0},    // 8000 stays
        {"hcom", 3, 3},
        {"wav", 7, 7},  // the pipeline delivers 48000 Hz
        {"wve", 6, 0},  // 44100 -> 8000
    };
    // Translates a list index into Hz for the check on the record. It must keep the order of the
    // dialog's list, or the expected rates shift.
    const int rates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.chosen));
        MediaFileInfo record;
        script.Do("choose", [&](HWND dialog) {
            Choose(dialog, IDC_FORMAT_RATE, c.chosen);
            // Read before OK is clicked: the correction has to happen on the choice itself, so the
            // user sees the rate he will get.
            EXPECT_EQ(c.expected, Chosen(dialog, IDC_FORMAT_RATE));
            Click(dialog, IDOK);
        });
        EXPECT_EQ(0, Open(&record, c.ext));
        EXPECT_EQ(rates[c.expected], record.rate);
    }
}

// Each row performs one action and presses OK. The mode becomes 3 if the values at OK differ from
// those the dialog opened with; otherwise the 2 set beforehand survives. The last row makes four
// edits that cancel out and still expects 2, so counting clicks or keystrokes as changes would
// fail here.
TEST_F(OutputFormat, ChangeModeThreeOnlyAfterAChange)
{
    struct Case {
        const char* name;
        // What the user does before OK; the row's remaining fields are the whole state expected in
        // the record afterwards, including the values the action did not touch.
        std::function<void(HWND)> act;
        int changeMode;
        int channels, bits, rate;
        const char* comment;
    } cases[] = {
        {"nothing changed", [](HWND) {}, 2, 2, 16, 44100, "KOVA"},
        {"comment only", [](HWND d) { Type(d, IDC_FORMAT_COMMENT, "ripped at home"); }, 3, 2, 16, 44100,
         "ripped at home"},
        {"mono", [](HWND d) { Click(d, IDC_FORMAT_MONO); }, 3, 1, 16, 44100, "KOVA"},
        {"8 bits", [](HWND d) { Click(d, IDC_FORMAT_8_BITS); }, 3, 2, 8, 44100, "KOVA"},
        {"rate", [](HWND d) { Choose(d, IDC_FORMAT_RATE, 1); }, 3, 2, 16, 11025, "KOVA"},
        {"changed and changed back",
         [](HWND d) {
             Click(d, IDC_FORMAT_MONO);
             Click(d, IDC_FORMAT_STEREO);
             Type(d, IDC_FORMAT_COMMENT, "x");
             Type(d, IDC_FORMAT_COMMENT, "KOVA");
         },
         2, 2, 16, 44100, "KOVA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFileInfo record;
        // A mode from an earlier choice stays unless this one changes something.
        record.changeMode = 2;
        script.Do("act", [&](HWND dialog) {
            c.act(dialog);
            Click(dialog, IDOK);
        });
        // The extension goes in as upper case and the record's type is expected in lower case.
        EXPECT_EQ(0, Open(&record, "WAV"));
        EXPECT_STREQ("wav", record.type);
        EXPECT_EQ(c.changeMode, record.changeMode);
        EXPECT_EQ(c.channels, record.channels);
        EXPECT_EQ(c.bits, record.bits);
        EXPECT_EQ(c.rate, record.rate);
        EXPECT_STREQ(c.comment, record.comment);
    }
}

TEST_F(OutputFormat, AHcomTargetTakesItsOnlyFormatOnOk)
{
    // The record is left at its defaults and OK is pressed without touching a control, so whatever
    // format it ends with comes from the type alone.
    MediaFileInfo record;
    script.Do("confirm", [](HWND dialog) { Click(dialog, IDOK); });
    EXPECT_EQ(0, Open(&record, "hcom"));
    EXPECT_EQ(1, record.channels);
    EXPECT_EQ(8, record.bits);
    EXPECT_EQ(22050, record.rate);
    // The output fields have to follow the forced format too, not just channels and rate.
    EXPECT_EQ(1, record.outChannels);
    EXPECT_EQ(22050, record.outRate);
    // Nothing the user changed: what the type forces is no change of his.
    EXPECT_EQ(0, record.changeMode);
}

TEST_F(OutputFormat, TheCommentIsCutToWhatTheRecordHolds)
{
    MediaFileInfo record;
    // 300 characters are 40 more than the field takes. The cut shows in the edit control already,
    // before OK, so the user sees what will be stored.
    std::string typed(300, 'c');
    script.Do("type", [&](HWND dialog) {
        Type(dialog, IDC_FORMAT_COMMENT, typed);
        EXPECT_EQ(std::string(260, 'c'), Text(dialog, IDC_FORMAT_COMMENT));
        Click(dialog, IDOK);
    });
    EXPECT_EQ(0, Open(&record, "wav"));
    // The comparison reads record.comment up to its terminating zero, so the record needs room for
    // 260 characters plus that zero.
    EXPECT_EQ(std::string(260, 'c'), record.comment);
    EXPECT_EQ(3, record.changeMode);
}

TEST_F(OutputFormat, ATargetSaysOkAFileSaysModifyAndShowsWhatItIs)
{
    // fileSize separates the two uses: 0 is a target still to be written, with "&Ok" and blank
    // info lines; any other size here is an existing file, with "&Modify" and its details.
    struct Case {
        const char* name;
        // Bytes and seconds. 2000000 / 1024 is 1953.125, shown as 1,953 KB; 3725 s is 1 h, 2 min
        // and 5 s, shown as 01:02:05. 512 bytes round down to 0 KB, yet the row still counts as a
        // file because the size itself is not 0.
        int fileSize, duration;
        const char* artist;
        const char* title;
        const char* button;
        const char* size;
        const char* artistLine;
        const char* titleLine;
    } cases[] = {
        {"target", 0, 0, nullptr, nullptr, "&Ok", "", "", ""},
        {"file with a tag", 2000000, 3725, "The Quayside Band", "Low Tide", "&Modify", "Size:1,953 KB(01:02:05)",
         "Artist:The Quayside Band", "Title:Low Tide"},
        {"file without a tag", 512, 7, nullptr, nullptr, "&Modify", "Size:0 KB(00:00:07)", "Artist:N/A",
         "Title:N/A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFileInfo record;
        record.SetPath("C:\\music\\low tide.wav");
        record.fileSize = c.fileSize;
        record.duration = c.duration;
        // A null artist or title stands for a tag without that entry. It shows as N/A for a file
        // and as an empty line for a target.
        record.id3v1->SetArtist(c.artist);
        record.id3v1->SetTitle(c.title);
        script.Do("read", [&](HWND dialog) {
            EXPECT_EQ(c.button, Text(dialog, IDOK));
            EXPECT_EQ("&Exit", Text(dialog, IDCANCEL));
            EXPECT_EQ("C:\\music\\low tide.wav", Text(dialog, IDC_FORMAT_HEADLINE));
            EXPECT_EQ(c.size, Text(dialog, IDC_FORMAT_SIZE));
            EXPECT_EQ(c.artistLine, Text(dialog, IDC_FORMAT_ARTIST));
            EXPECT_EQ(c.titleLine, Text(dialog, IDC_FORMAT_TITLE));
            Click(dialog, IDCANCEL);
        });
        // Calls the dialog's entry function directly, without the service, so the result is the
        // raw button id and no extension narrows the format.
        EXPECT_EQ(IDCANCEL, Run([&] { return static_cast<int>(RunOutputFormatDialog(nullptr, &record)); }));
    }
}

}  // namespace
