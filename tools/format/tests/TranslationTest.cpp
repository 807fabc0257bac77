// The output-format dialog and the MP3 format sheet speak the user's
// language: their captions, labels, buttons and the texts they compose
// come from the language table by their English keys.
#include "FormatFixture.h"

#include <commctrl.h>
#include <prsht.h>

#include "MP3FormatSheet.h"
#include "OutputFormatDlg.h"
#include "TestEnv.h"
#include "ToolsResource.h"
#include "app/UIApp.h"

namespace {

using kova::testing::ScratchDir;
using kova::testing::WriteFile;

// Fixture that writes a small German language table to the scratch directory, loads it and makes
// it the application's language for one test. The tests then compare what the windows show with
// the table's values.
class Translation : public testing::Test {
protected:
    void SetUp() override
    {
        std::string root = ScratchDir() + "lang";
        ::CreateDirectoryA(root.c_str(), nullptr);
        ::CreateDirectoryA((root + "\\nls").c_str(), nullptr);
        ASSERT_TRUE(WriteFile(root + "\\nls.ini", "en,English\r\nde,Deutsch\r\n"));
        // Values such as "Stereo!" and "Album!" carry a mark because the plain word would equal
        // the English key and prove no lookup. Umlauts are single bytes of the ANSI code page, as
        // the windows here are read through the A functions. The e after \xdf is written \x65
        // because a plain e would be taken as a further hex digit of the escape.
        ASSERT_TRUE(WriteFile(root + "\\nls\\de.txt",
                              "Output format=Ausgabeformat\r\nChannels=Kan\xe4le\r\nStereo=Stereo!\r\n"
                              "8 Bits=8 Bit\r\nComment:=Kommentar:\r\n&Ok=&OK\r\n&Exit=&Ende\r\n"
                              "&Modify=&\xc4ndern\r\nSize:=Gr\xf6\xdf\x65:\r\nArtist:=Interpret:\r\n"
                              "Title:=Titel:\r\nMP3 Format=MP3-Format\r\nBasic format=Grundformat\r\n"
                              "ID3 info=ID3-Angaben\r\nQuality=Qualit\xe4t\r\nHigh=Hoch\r\nLow=Niedrig\r\n"
                              "Original=Original!\r\nAlbum:=Album!\r\nGenre:=Stil:\r\n"));
        // Init has to come first, as it is given the directory in which SetLang's "de" is then
        // looked up.
        ASSERT_EQ(0, lang.Init(root.c_str()));
        ASSERT_EQ(0, lang.SetLang("de"));
        previous = UIGetApp()->m_pLang;
        UIGetApp()->m_pLang = &lang;
    }
    // lang is a member of the fixture and dies with it, so the application's pointer must be set
    // back before that.
    void TearDown() override { UIGetApp()->m_pLang = previous; }

    // Reads a tab's caption by its zero-based index. The tabs are not dialog items of the sheet
    // but items of its tab control, so the sheet is asked for that control first.
    static std::string TabText(HWND sheet, int index)
    {
        HWND tabs = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
        char text[64] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        // The size in bytes is also the size in characters, since the buffer holds chars.
        item.cchTextMax = sizeof text;
        ::SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return text;
    }

    CLang lang;
    CLang* previous = nullptr;
    FormatScript script;
};

TEST_F(Translation, TheDialogsTextsComeFromTheTable)
{
    // The two rows cover both captions of the OK button: size 0 makes the record a target, 4096
    // makes it a file.
    struct Case {
        int fileSize;
        const char* ok;
    } cases[] = {{0, "&OK"}, {4096, "&\xc4ndern"}};
    for (const Case& c : cases) {
        MediaFileInfo record;
        record.fileSize = c.fileSize;
        record.duration = 61;
        record.id3v1->SetTitle("Low Tide");
        script.Do("read", [&](HWND dialog) {
            EXPECT_EQ("Ausgabeformat", Text(dialog));
            EXPECT_EQ(c.ok, Text(dialog, IDOK));
            EXPECT_EQ("&Ende", Text(dialog, IDCANCEL));
            EXPECT_EQ("Kan\xe4le", Text(dialog, IDC_FORMAT_CHANNELS));
            EXPECT_EQ("Stereo!", Text(dialog, IDC_FORMAT_STEREO));
            EXPECT_EQ("8 Bit", Text(dialog, IDC_FORMAT_8_BITS));
            EXPECT_EQ("Kommentar:", Text(dialog, IDC_FORMAT_COMMENT_LABEL));
            // A text the table lacks stays as it is.
            EXPECT_EQ("Rate", Text(dialog, IDC_FORMAT_RATE_GROUP));
            // Size, artist and title are filled for a file only. Each is a translated label
            // followed by a value: 4096 / 1024 gives 4 KB and 61 seconds give 00:01:01. N/A stays
            // English because the table has no entry for it.
            if (c.fileSize) {
                EXPECT_EQ("Gr\xf6\xdf\x65:4 KB(00:01:01)", Text(dialog, IDC_FORMAT_SIZE));
                EXPECT_EQ("Titel:Low Tide", Text(dialog, IDC_FORMAT_TITLE));
                EXPECT_EQ("Interpret:N/A", Text(dialog, IDC_FORMAT_ARTIST));
            }
            Click(dialog, IDCANCEL);
        });
        script.Run([&] { return RunOutputFormatDialog(nullptr, &record); });
    }
}

TEST_F(Translation, TheSheetsTextsComeFromTheTable)
{
    MediaFileInfo record;
    // Quality runs downwards: 8 reads as Low and 2 as High, so the slider step below has to turn
    // "Niedrig" into "Hoch".
    record.quality = 8;
    record.fileSize = 2048;
    script.Do("basic page", [](HWND sheet) {
        EXPECT_EQ("MP3-Format", Text(sheet));
        EXPECT_EQ("Grundformat", TabText(sheet, 0));
        EXPECT_EQ("ID3-Angaben", TabText(sheet, 1));
        HWND page = CurrentPage(sheet);
        EXPECT_EQ("Qualit\xe4t", Text(page, IDC_MP3_QUALITY_GROUP));
        EXPECT_EQ("Niedrig", Text(page, IDC_MP3_QUALITY_TEXT));
        EXPECT_EQ("Original!", Text(page, IDC_MP3_ORIGINAL));
        // The sheet writes the size without a space before KB, unlike the output-format dialog.
        // The duration was never set and shows as zero.
        EXPECT_EQ("Gr\xf6\xdf\x65:2KB(00:00:00)", Text(page, IDC_FORMAT_SIZE));
        // The quality text must be looked up again when the slider moves, not just when the page
        // opens.
        Slide(page, IDC_MP3_QUALITY, 2);
        EXPECT_EQ("Hoch", Text(page, IDC_MP3_QUALITY_TEXT));
        // Turns to the second page, which the next step relies on when it asks for the current
        // page.
        ShowPage(sheet, 1);
    });
    script.Do("ID3 page", [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        // The key "ID3 info" serves twice, for the tab's caption and for the group box on its
        // page.
        EXPECT_EQ("ID3-Angaben", Text(page, IDC_ID3_GROUP));
        EXPECT_EQ("Album!", Text(page, IDC_ID3_ALBUM_LABEL));
        EXPECT_EQ("Stil:", Text(page, IDC_ID3_GENRE_LABEL));
        // The last step has to close the sheet so that RunMp3FormatSheet returns and the script
        // can end.
        PressSheetButton(sheet, IDCANCEL);
    });
    script.Run([&] { return RunMp3FormatSheet(nullptr, &record); });
}

}  // namespace
