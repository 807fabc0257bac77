// The MP3 format sheet on a record: the "Basic format" page's channels,
// rate, header flags and quality; the "ID3 info" page's fields with their
// blanks, underscores, track, year and genre; and what stays untouched when
// a page was never opened or the sheet was cancelled.
#include "FormatFixture.h"

#include <prsht.h>

#include "MP3FormatSheet.h"
#include "ToolsResource.h"
#include "records/Id3Genre.h"
#include "tools/ToolEntries.h"

namespace {

// The order in which the sheet's constructor adds its pages.
const int kPageBasic = 0;
const int kPageId3 = 1;

// Opens the real sheet through the application's file dialogs. KovaTools() gives a reference to
// one shared table of entries, so SetUp copies it before putting the sheet's entry in and TearDown
// puts the copy back. Each test prepares record, queues steps in script and calls Open, which
// returns once the sheet has closed; the checks on record after that see what OK or Cancel left.
class Mp3Sheet : public testing::Test {
protected:
    void SetUp() override
    {
        KovaToolEntries& tools = KovaTools();
        saved = tools;
        tools.RunOutputFormatDialog = nullptr;
        tools.RunMp3FormatSheet = RunMp3FormatSheet;
        record.SetPath("mp3 Output format");
    }
    void TearDown() override { KovaTools() = saved; }

    // ChooseOutputFormat for "mp3" with the steps in the sheet's loop.
    int Open()
    {
        int result = 0;
        script.Run([&] {
            result = KovaFileDialogs().ChooseOutputFormat(&record, "MP3");
            return static_cast<INT_PTR>(result);
        });
        return result;
    }
    // On the ID3 page: act, then OK.
    int ConfirmId3(std::function<void(HWND page)> act)
    {
        // Two steps, so the page is switched in one timer tick and acted on in a later one. OK is
        // pressed even when an ASSERT in act fails, as that returns from act alone.
        script.Do("open the ID3 page", [](HWND sheet) { ShowPage(sheet, kPageId3); });
        script.Do("act", [act](HWND sheet) {
            act(CurrentPage(sheet));
            PressSheetButton(sheet, IDOK);
        });
        return Open();
    }

    KovaToolEntries saved;
    FormatScript script;
    MediaFileInfo record;
};

TEST_F(Mp3Sheet, OpensOnTheBasicPageWithoutApply)
{
    // 3145828 bytes are 3072 whole KB with 100 bytes dropped, and 200 seconds read as 00:03:20.
    record.fileSize = 3 * 1024 * 1024 + 100;
    record.duration = 200;
    script.Do("read", [](HWND sheet) {
        EXPECT_EQ("MP3 Format", Text(sheet));
        // Cancel and OK, and no Apply.
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet, 0x3021)));
        HWND page = CurrentPage(sheet);
        EXPECT_EQ(kPageBasic, static_cast<int>(::SendMessageA(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0)));
        EXPECT_EQ("Basic format", Text(page));
        EXPECT_EQ("mp3 Output format", Text(page, IDC_FORMAT_HEADLINE));
        EXPECT_EQ("Size:3072KB(00:03:20)", Text(page, IDC_FORMAT_SIZE));
        EXPECT_TRUE(::SendMessageA(sheet, WM_GETICON, ICON_BIG, 0) != 0);
        PressSheetButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(-1, Open());
    EXPECT_EQ(0, record.changeMode);
}

TEST_F(Mp3Sheet, QualityLabelsFollowTheSlider)
{
    // Both ends of each label's range: High is 1 to 3, Medium 4 to 6 and Low 7 to 9.
    struct Case {
        int position;
        const char* label;
    } cases[] = {{1, "High"}, {3, "High"}, {4, "Medium"}, {6, "Medium"}, {7, "Low"}, {9, "Low"}};
    // Never chosen: quality 3.
    ASSERT_EQ(-1, record.quality);
    script.Do("slide", [&](HWND sheet) {
        HWND page = CurrentPage(sheet);
        EXPECT_EQ(3, ::SendMessageA(::GetDlgItem(page, IDC_MP3_QUALITY), TBM_GETPOS, 0, 0));
        EXPECT_EQ("High", Text(page, IDC_MP3_QUALITY_TEXT));
        for (const Case& c : cases) {
            Slide(page, IDC_MP3_QUALITY, c.position);
            EXPECT_EQ(c.label, Text(page, IDC_MP3_QUALITY_TEXT)) << c.position;
        }
        // 5 differs from the opening 3 and from the 9 slid to last, so finding it in the record
        // shows that OK took the final position.
        Slide(page, IDC_MP3_QUALITY, 5);
        PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(0, Open());
    EXPECT_EQ(5, record.quality);
    EXPECT_EQ(2, record.changeMode);
}

TEST_F(Mp3Sheet, BasicPageStoresChannelsRateFlagsAndQualityButNotBits)
{
    record.channels = 2;
    record.bits = 24;
    record.rate = 12345;  // off the table: opens at 44100
    record.quality = 8;
    record.id3v1->crc = 7;  // any nonzero value is set
    record.id3v1->original = 1;
    script.Do("read and change", [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        EXPECT_TRUE(Checked(page, IDC_FORMAT_STEREO));
        EXPECT_FALSE(Checked(page, IDC_FORMAT_MONO));
        EXPECT_EQ(6, Chosen(page, IDC_FORMAT_RATE));
        EXPECT_EQ("Low", Text(page, IDC_MP3_QUALITY_TEXT));
        EXPECT_TRUE(Checked(page, IDC_MP3_CRC));
        EXPECT_FALSE(Checked(page, IDC_MP3_COPYRIGHT));
        EXPECT_TRUE(Checked(page, IDC_MP3_ORIGINAL));
        EXPECT_FALSE(Checked(page, IDC_MP3_EMPHASIS));
        Click(page, IDC_FORMAT_MONO);
        Choose(page, IDC_FORMAT_RATE, 2);
        Click(page, IDC_MP3_CRC);
        Click(page, IDC_MP3_COPYRIGHT);
        Click(page, IDC_MP3_EMPHASIS);
        PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(0, Open());
    EXPECT_EQ(1, record.channels);
    EXPECT_EQ(16000, record.rate);
    EXPECT_EQ(24, record.bits);
    EXPECT_EQ(8, record.quality);
    EXPECT_EQ(0, record.id3v1->crc);
    EXPECT_EQ(1, record.id3v1->copyrightBit);
    EXPECT_EQ(1, record.id3v1->original);
    EXPECT_EQ(1, record.id3v1->emphasis);
}

TEST_F(Mp3Sheet, BlanksAreStoredAsUnderscoresAndShownAsBlanks)
{
    // The page trims the outer blanks and turns the underscore into a blank, giving Night Train;
    // OK stores Night_Train, so the padding is lost though nobody typed in the field.
    record.id3v1->SetTitle("  Night_Train  ");
    record.id3v1->SetArtist("The_Quayside_Band");
    record.id3v1->SetAlbum(nullptr);
    record.id3v1->SetComment("KOVA");
    EXPECT_EQ(0, ConfirmId3([](HWND page) {
        EXPECT_EQ("ID3 info", Text(page));
        EXPECT_EQ("Night Train", Text(page, IDC_ID3_TITLE));
        EXPECT_EQ("The Quayside Band", Text(page, IDC_ID3_ARTIST));
        EXPECT_EQ("", Text(page, IDC_ID3_ALBUM));
        EXPECT_EQ("KOVA", Text(page, IDC_ID3_COMMENT));
        Type(page, IDC_ID3_ALBUM, "Harbour Lights");
        // An underscore the user types is a blank the next time.
        Type(page, IDC_ID3_COMMENT, "side_a take 2");
    }));
    EXPECT_STREQ("Night_Train", record.id3v1->title);
    EXPECT_STREQ("The_Quayside_Band", record.id3v1->artist);
    EXPECT_STREQ("Harbour_Lights", record.id3v1->album);
    EXPECT_STREQ("side_a_take_2", record.id3v1->comment);

    EXPECT_EQ(0, ConfirmId3([](HWND page) {
        EXPECT_EQ("Harbour Lights", Text(page, IDC_ID3_ALBUM));
        EXPECT_EQ("side a take 2", Text(page, IDC_ID3_COMMENT));
        // The tag's fields hold 30 characters.
        Type(page, IDC_ID3_TITLE, std::string(40, 't'));
        // Holds because Type sends WM_CHAR: an edit's limit applies to typed input, not to text
        // set by WM_SETTEXT.
        EXPECT_EQ(std::string(30, 't'), Text(page, IDC_ID3_TITLE));
    }));
    EXPECT_EQ(std::string(30, 't'), record.id3v1->title);
}

TEST_F(Mp3Sheet, TrackAndYearStoreOnlyWhatFitsTheirFields)
{
    // DigitsValue decides by length first and then by digits. 123 fits the edit but exceeds two
    // digits and gives 0; 1234 is cut to 123 by the edit and ends the same way. A year of 99 is
    // too short, 19999 too long, and 19a0 has the right length but stops at the letter.
    struct Case {
        const char* track;  // typed
        const char* year;   // typed
        int storedTrack, storedYear;
        const char* shownTrack;  // when the page opens again
        const char* shownYear;
    } cases[] = {
        {"7", "1999", 7, 1999, "7", "1999"},
        {"12", "2025", 12, 2025, "12", "2025"},
        // The edit takes three characters, the track field two digits.
        {"123", "99", 0, 0, "", ""},
        {"1234", "19999", 0, 0, "", ""},
        {"", "", 0, 0, "", ""},
        {"-1", "19a0", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.track) + " / " + c.year);
        // Nonzero before each case, so a stored 0 comes from OK and not from an earlier case.
        record.id3v1->track = 3;
        record.id3v1->year = 1980;
        EXPECT_EQ(0, ConfirmId3([&](HWND page) {
            Type(page, IDC_ID3_TRACK, c.track);
            Type(page, IDC_ID3_YEAR, c.year);
        }));
        EXPECT_EQ(c.storedTrack, record.id3v1->track);
        EXPECT_EQ(c.storedYear, record.id3v1->year);
        // Opened again to show that 0 appears as an empty field, since the page formats only a
        // track above 0 and a year above 1900.
        EXPECT_EQ(0, ConfirmId3([&](HWND page) {
            EXPECT_EQ(c.shownTrack, Text(page, IDC_ID3_TRACK));
            EXPECT_EQ(c.shownYear, Text(page, IDC_ID3_YEAR));
        }));
    }
}

TEST_F(Mp3Sheet, AGenreConfirmedUnchangedKeepsItsNumber)
{
    // Blues is number 0, the same item data as the empty entry, so the rows for 0 and -1 prove
    // that SelectGenre tells them apart.
    struct Case {
        int stored;  // -1: none
        const char* shown;
    } cases[] = {{0, "Blues"}, {17, "Rock"}, {147, "Synthpop"}, {80, "Folk"}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SetGenreNumber(record.id3v1, c.stored);
        EXPECT_EQ(0, ConfirmId3([&](HWND page) { EXPECT_EQ(c.shown, Text(page, IDC_ID3_GENRE)); }));
        EXPECT_EQ(c.stored, GetGenreNumber(record.id3v1));
    }
    // A number the list does not hold shows nothing and is kept.
    SetGenreNumber(record.id3v1, 200);
    // SelectGenre ends with selection -1, and StoreGenre returns on CB_ERR before touching the
    // tag, so 200 survives OK.
    EXPECT_EQ(0, ConfirmId3([](HWND page) { EXPECT_EQ(-1, Chosen(page, IDC_ID3_GENRE)); }));
    EXPECT_EQ(200, GetGenreNumber(record.id3v1));
    // So does a name as the engine's tag reader stores it.
    record.id3v1->SetGenre("rock");
    EXPECT_EQ(0, ConfirmId3([](HWND page) { EXPECT_EQ("Rock", Text(page, IDC_ID3_GENRE)); }));
    EXPECT_EQ(17, GetGenreNumber(record.id3v1));
}

TEST_F(Mp3Sheet, AChosenGenreIsStoredAsItsNumber)
{
    struct Case {
        const char* chosen;
        int stored;
    } cases[] = {{"Blues", 0}, {"Synthpop", 147}, {"Rock", 17}, {"", -1}};
    SetGenreNumber(record.id3v1, 80);
    // The number is not reset between cases: each starts from what the previous one stored, 80 for
    // the first, so each OK has to change it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(0, ConfirmId3([&](HWND page) {
            int index = EntryIndex(page, IDC_ID3_GENRE, c.chosen);
            ASSERT_NE(CB_ERR, index);
            Choose(page, IDC_ID3_GENRE, index);
        }));
        EXPECT_EQ(c.stored, GetGenreNumber(record.id3v1));
    }
}

TEST_F(Mp3Sheet, AnUnopenedId3PageAndACancelLeaveTheTagAlone)
{
    // Values the ID3 page's OK would rewrite: Fog Horn to Fog_Horn, track 123 and year 12 to 0. If
    // they survive, that page's OnOK did not run.
    record.id3v1->SetTitle("Fog Horn");
    record.id3v1->SetArtist("A  B");
    record.id3v1->SetComment(nullptr);
    SetGenreNumber(record.id3v1, 0);
    record.id3v1->track = 123;
    record.id3v1->year = 12;
    // Kept as a pointer, not as text: the tag must still hold the same block, not an equal copy.
    const char* genreBlock = record.id3v1->genre;
    auto same = [&] {
        EXPECT_STREQ("Fog Horn", record.id3v1->title);
        EXPECT_STREQ("A  B", record.id3v1->artist);
        EXPECT_STREQ("KOVA", record.id3v1->comment);
        EXPECT_EQ(genreBlock, record.id3v1->genre);
        EXPECT_EQ(0, GetGenreNumber(record.id3v1));
        EXPECT_EQ(123, record.id3v1->track);
        EXPECT_EQ(12, record.id3v1->year);
    };
    script.Do("confirm on the basic page", [](HWND sheet) { PressSheetButton(sheet, IDOK); });
    EXPECT_EQ(0, Open());
    same();
    EXPECT_EQ(2, record.changeMode);

    record.changeMode = 0;
    record.quality = 9;
    script.Do("open the ID3 page", [](HWND sheet) { ShowPage(sheet, kPageId3); });
    script.Do("change and cancel", [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        Type(page, IDC_ID3_TITLE, "Other");
        Choose(page, IDC_ID3_GENRE, 0);
        // Leaving a page makes MFC read its controls into the page's members; the record is
        // written only in OnOK, so the edits still vanish with Cancel.
        ShowPage(sheet, kPageBasic);
        Slide(CurrentPage(sheet), IDC_MP3_QUALITY, 1);
        PressSheetButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(-1, Open());
    same();
    EXPECT_EQ(9, record.quality);
    EXPECT_EQ(0, record.changeMode);
}

}  // namespace
