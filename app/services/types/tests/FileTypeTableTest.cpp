// The file-type table on its own: every type test on one table of paths, the
// filters, the media pattern and the type list in a real list view.
#include <gtest/gtest.h>

#include "HostWindow.h"
#include "TestEnv.h"
#include "WindowPixels.h"
#include "tools/ToolEntries.h"
#include "types/FileTypeTable.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

// Drive E: is the CD-ROM drive; every other drive a fixed disk.
UINT FakeDriveType(const char* root)
{
    // Reached through KovaIsCdDrive, and then only while KovaTools().IsCdDrive is empty: an
    // installed entry would answer before the drive type is asked.
    return root && (root[0] == 'E' || root[0] == 'e') ? DRIVE_CDROM : DRIVE_FIXED;
}

// Gives each test a freshly built table and a machine whose E: is a CD-ROM drive, whatever drives
// the real one has.
class TypesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler is one global for the process, so the old one is kept here and put back in
        // TearDown; otherwise later tests would see the fake drives.
        previous_ = KovaSetDriveTypeHandler(FakeDriveType);
        table.Build();
    }
    void TearDown() override { KovaSetDriveTypeHandler(previous_); }

    KovaDriveTypeHandler previous_ = nullptr;
    // gtest makes a new fixture object per test, so a row marked claimed or a table built again
    // does not reach the next test.
    KovaFileTypeTable table;
};

}  // namespace

TEST_F(TypesTest, EveryTestOnOneTableOfPaths)
{
    struct Case {
        const char* path;
        bool mp3Name, playable, playList, archive, burnable, cdTrack;
        // The title's last two digits, so "Track07" gives 0 * 10 + 7 = 7. It is -1 for a file that
        // is no CD track and also for a track such as "Intro", whose title ends in letters.
        int track;
        // The matching row's icon, or -1 when no row has the extension. A path without a row can
        // still be playable: "x.mp4" passes on its name alone, being "mp" and a digit.
        int icon;
    } cases[] = {
        {"C:\\Music\\SONG.MP3", true, true, false, false, true, false, -1, 510},
        {"C:\\Music\\a.Mp2", true, true, false, false, true, false, -1, 502},
        {"C:\\Music\\x.mp4", true, true, false, false, false, false, -1, -1},
        {"C:\\Music\\x.mpg", false, false, false, false, false, false, -1, -1},
        {"C:\\Music\\x.WAV", false, true, false, false, true, false, -1, 501},
        {"C:\\Lists\\a.m3u", false, false, true, false, false, false, -1, 511},
        // Another player's M3U in UTF-8 is a play list as well.
        {"C:\\Lists\\b.M3U8", false, false, true, false, false, false, -1, 511},
        {"C:\\Packs\\a.tgz", false, false, false, true, false, false, -1, 500},
        {"C:\\Packs\\music.tar.gz", false, false, false, true, false, false, -1, 500},
        {"C:\\Packs\\MUSIC.TAR.GZ", false, false, false, true, false, false, -1, 500},
        {"C:\\Packs\\notes.gz", false, false, false, false, false, false, -1, -1},
        // A cda file on a hard disk is no track.
        {"C:\\a.cda", false, true, false, false, false, false, -1, 514},
        {"E:\\Track07.cda", false, true, false, false, false, true, 7, 514},
        {"E:\\Intro.cda", false, true, false, false, false, true, -1, 514},
        // A DVD's stream on the CD-ROM drive is a file, not a track.
        {"E:\\VIDEO_TS\\VTS_01_1.VOB", false, true, false, false, true, false, -1, 505},
        {"C:\\Music\\noext", false, false, false, false, false, false, -1, -1},
        {"", false, false, false, false, false, false, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mp3Name, IsMp3Name(c.path)) << c.path;
        EXPECT_EQ(c.playable, table.IsPlayableFile(c.path) != FALSE) << c.path;
        EXPECT_EQ(c.playList, table.IsPlayListFile(c.path) != FALSE) << c.path;
        EXPECT_EQ(c.archive, table.IsArchiveFile(c.path) != FALSE) << c.path;
        EXPECT_EQ(c.burnable, table.IsBurnableFile(c.path) != FALSE) << c.path;
        EXPECT_EQ(c.cdTrack, table.IsCdTrackFile(c.path) != FALSE) << c.path;
        EXPECT_EQ(c.track, table.GetCdTrackNumber(c.path)) << c.path;
        EXPECT_EQ(c.icon, table.GetTypeIcon(c.path)) << c.path;
    }
}

TEST_F(TypesTest, TableRowsKeepTheirTextsAndOrder)
{
    // Row numbers are stored as item data and used as image indices, so a new row belongs at the
    // end; inserted earlier, it would shift the fixed indices used throughout these tests.
    ASSERT_EQ(27, table.Types().GetSize());
    const FileTypeInfo* voc = table.Types()[18];
    EXPECT_STREQ("voc", voc->ext);
    EXPECT_STREQ("Creative auido file", voc->description);
    EXPECT_STREQ("VocAudioFile", voc->progId);
    EXPECT_STREQ("audio/x-voc", voc->mime);
    EXPECT_STREQ("audio/xms-wma", table.Types()[20]->mime);
    EXPECT_STREQ("rawcd", table.Types()[25]->ext);
    EXPECT_EQ(kTypeImage, table.Types()[25]->kind);
    EXPECT_STREQ("m3u8", table.Types()[26]->ext);
    EXPECT_EQ(kTypePlayList, table.Types()[26]->kind);
    EXPECT_EQ(0, table.Types()[0]->claimed);
    // Building again replaces the rows instead of adding to them.
    table.Build();
    // The second Build deleted the old rows, so voc points at freed memory from here on; fetch
    // rows through Types() again after any Build.
    EXPECT_EQ(27, table.Types().GetSize());
}

TEST_F(TypesTest, FilterOfTheAudioRowsByteForByte)
{
    // The array's own closing null follows the one written after "*.*", which makes the double
    // null that ends a filter. That is why the comparison takes sizeof and not a string length.
    static const char kAudio[] =
        "Apple audio file(.aif)\0*.aif\0SUN audio file(.au)\0*.au\0AVR file(.avr)\0*.avr\0"
        "CD music file(.cdr)\0*.cdr\0HCOM audio file(.hcom)\0*.hcom\0MPEG1 audio file(.mp1)\0*.mp1\0"
        "MPEG2 audio file(.mp2)\0*.mp2\0MPEG3 audio file(.mp3)\0*.mp3\0Vorbis file(.ogg)\0*.ogg\0"
        "RAW audio file(.raw)\0*.raw\0SB file(.sb)\0*.sb\0NeXT sound file(.snd)\0*.snd\0"
        "Creative auido file(.voc)\0*.voc\0Windows WAV file(.wav)\0*.wav\0"
        "Windows Media Audio(.wma)\0*.wma\0WVE file(.wve)\0*.wve\0All files(*.*)\0*.*\0";
    DWORD index = 0;
    std::string filter = table.BuildFilter(kTypeAudio, "wav", &index);
    EXPECT_EQ(std::string(kAudio, sizeof kAudio), filter);
    // The index counts the pairs offered, from 1, not the table's rows: wav is row 19, but the
    // fourteenth row of the audio kind.
    EXPECT_EQ(14u, index);
    // The tgz row's pattern takes the ".tar.gz" archives Kova writes as well.
    static const char kArchives[] = "TGZ file(.tgz)\0*.tgz;*.tar.gz\0ZIP file(.zip)\0*.zip\0All files(*.*)\0*.*\0";
    // A mask of -1 means no type rows at all. As a bit mask it would match every kind, so
    // BuildFilter tests for it before it looks at the first row.
    static const char kNone[] = "All files(*.*)\0*.*\0";
    // The extension is matched without regard to case, so "WAV" finds pair 14. An unknown or null
    // one falls back to pair 1, the first in the filter.
    struct Case {
        int mask;
        const char* ext;
        DWORD index;
        std::string filter;
    } cases[] = {
        {kTypeAudio, "WAV", 14, ""},
        {kTypeAudio, "xyz", 1, ""},
        {kTypeAudio, nullptr, 1, ""},
        {kTypeArchive, "zip", 2, std::string(kArchives, sizeof kArchives)},
        {-1, "wav", 1, std::string(kNone, sizeof kNone)},
    };
    for (const Case& c : cases) {
        filter = table.BuildFilter(c.mask, c.ext, &index);
        EXPECT_EQ(c.index, index) << c.mask << " " << (c.ext ? c.ext : "null");
        if (!c.filter.empty()) {
            EXPECT_EQ(c.filter, filter) << c.mask;
        }
    }
}

TEST_F(TypesTest, MediaPatternAndFilterLookUp)
{
    CString pattern;
    // Archive and image rows are left out, and each pattern brings its own semicolon, so the text
    // ends in one.
    EXPECT_EQ(0, table.GetMediaPattern(pattern));
    EXPECT_STREQ("*.ac3;*.aif;*.au;*.avi;*.avr;*.cda;*.cdr;*.hcom;*.m3u;*.mp1;*.mp2;*.mp3;*.ogg;*.pls;*.raw;*.sb;"
                 "*.snd;*.vob;*.voc;*.wav;*.wma;*.wve;*.m3u8;",
                 pattern);
    // The look-up reads the extension between "(." and the next ")", wherever that stands in the
    // text. "All files(*.*)" has no "(.", and "broken(.wav" has no closing bracket, so both give
    // -1.
    struct Case {
        const char* text;
        int row;
    } cases[] = {
        {"Windows WAV file(.wav)", 19}, {"(.MP3)MPEG3 audio file", 11}, {"All files(*.*)", -1},
        {"(.nothing)", -1},             {"broken(.wav", -1},            {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.row, table.FindTypeByFilter(c.text)) << (c.text ? c.text : "null");
}

TEST_F(TypesTest, TypeListInARealListView)
{
    TestHostWindow host;
    for (BOOL withChecks : {FALSE, TRUE}) {
        // Marked in both passes: the list without check boxes has to ignore the mark, the one with
        // them has to show it.
        table.Types()[19]->claimed = 1;
        CListCtrl list;
        list.Attach(::CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200,
                                      host.hwnd(), nullptr, ::GetModuleHandleA(nullptr), nullptr));
        ASSERT_EQ(0, table.FillFileTypeList(&list, withChecks));
        // Without checks the list takes the 16 audio rows; with them also 3 play list and 4 media
        // rows, 23 in all. The 2 archive and 2 image rows are never listed.
        EXPECT_EQ(withChecks ? 23 : 16, list.GetItemCount());
        // The window has no border, so its client area is the full 300 wide, and the column leaves
        // 25 of it free.
        EXPECT_EQ(300 - 25, list.GetColumnWidth(0));
        EXPECT_NE(0u, list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
        EXPECT_EQ(withChecks != FALSE, (list.GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0);
        // The list view must hold the table's own image list, not a copy. FillFileTypeList sets
        // LVS_SHAREIMAGELISTS so that destroying the window below leaves that list alive for the
        // next pass.
        EXPECT_EQ(table.SmallIcons()->GetSafeHandle(),
                  reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL)));
        for (int item = 0; item < list.GetItemCount(); ++item) {
            // Item and row numbers differ because rows of other kinds are skipped: without checks,
            // item 0 is "aif", which is row 1.
            int row = static_cast<int>(list.GetItemData(item));
            const FileTypeInfo* type = table.Types()[row];
            CString expected;
            expected.Format("(.%s)%s", type->ext, type->description);
            EXPECT_STREQ(expected, list.GetItemText(item, 0));
            LVITEMA lvItem = {};
            lvItem.mask = LVIF_IMAGE;
            lvItem.iItem = item;
            list.GetItem(&lvItem);
            int image = -1;
            // Types that share an icon share the image of the first row that has it: "wma" (row
            // 20) has icon 501 like "wav", so its item shows image 19.
            ASSERT_TRUE(table.IconImage(type->icon, image)) << type->icon;
            EXPECT_EQ(image, lvItem.iImage) << type->ext;
            if (withChecks) {
                EXPECT_EQ(row == 19, ListView_GetCheckState(list.GetSafeHwnd(), item) != 0) << type->ext;
            }
        }
        ::DestroyWindow(list.Detach());
    }
    // Every row's image exists in both lists, also after the list views that
    // showed them are gone.
    EXPECT_EQ(27, table.SmallIcons()->GetImageCount());
    EXPECT_EQ(27, table.LargeIcons()->GetImageCount());
    table.Types()[19]->claimed = 0;
}

namespace {

// A small image of the list as drawn on white.
std::vector<COLORREF> SmallImagePixels(HIMAGELIST list, int image)
{
    // The same two metrics DrawIcons sizes the small list by, so the surface holds exactly one
    // whole image.
    const int cx = ::GetSystemMetrics(SM_CXSMICON), cy = ::GetSystemMetrics(SM_CYSMICON);
    return WindowPixels::Drawn(cx, cy, [&](HDC dc) { ImageList_Draw(list, image, dc, 0, 0, ILD_NORMAL); }).All();
}

}  // namespace

// Start-up makes the rows (and the rows of the lists it loads take their
// images) before it draws the icon lists.
TEST_F(TypesTest, RowsMadeBeforeTheIconListsPointAtTheirIcons)
{
    // The hold is a global flag that Build reads, so it is lifted right after the call; left on,
    // the tables of later tests would have no icon lists.
    KovaHoldTypeIcons(true);
    table.Build();
    KovaHoldTypeIcons(false);
    // SetUp has already drawn the lists once, so a null handle shows that a held Build also drops
    // the old ones instead of leaving images of earlier rows.
    EXPECT_EQ(nullptr, table.SmallIcons()->GetSafeHandle());
    // The image numbers handed out while no list exists yet; list rows made at that time keep
    // them, so drawing must not change them.
    std::vector<int> early;
    for (int i = 0; i < table.Types().GetSize(); ++i) {
        int image = -1;
        EXPECT_TRUE(table.IconImage(table.Types()[i]->icon, image)) << i;
        early.push_back(image);
    }
    // DrawIcons empties the map and fills it again from the same rows. It also makes one image per
    // row up front, so an icon that fails to load leaves a blank and does not move the images
    // after it.
    table.DrawIcons();
    ASSERT_EQ(27, table.SmallIcons()->GetImageCount());
    ASSERT_EQ(27, table.LargeIcons()->GetImageCount());
    for (int i = 0; i < table.Types().GetSize(); ++i) {
        int image = -1;
        table.IconImage(table.Types()[i]->icon, image);
        EXPECT_EQ(early[i], image) << i;
        // The row's own image shows the same icon as the one the map names.
        EXPECT_TRUE(SmallImagePixels(*table.SmallIcons(), i) ==
                    SmallImagePixels(*table.SmallIcons(), image))
            << table.Types()[i]->ext;
    }
    // Rows of other icons show other pixels: "ac3" (503) and "avi" (517).
    EXPECT_FALSE(SmallImagePixels(*table.SmallIcons(), 0) == SmallImagePixels(*table.SmallIcons(), 3));
}

TEST_F(TypesTest, YearAndGenreCombos)
{
    TestHostWindow host;
    CComboBox combo;
    // Created without CBS_SORT, so AddString appends and the positions checked below follow the
    // order in which the entries were added.
    combo.Attach(::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 200, host.hwnd(),
                                   nullptr, ::GetModuleHandleA(nullptr), nullptr));
    table.FillYearCombo(&combo);
    // Both end years count: 2019 - 1980 + 1 = 40.
    ASSERT_EQ(40, combo.GetCount());
    CString text;
    combo.GetLBText(0, text);
    EXPECT_STREQ("1980", text);
    combo.GetLBText(39, text);
    EXPECT_STREQ("2019", text);
    combo.ResetContent();
    table.FillGenreCombo(&combo);
    // A lower bound and not an exact count, since the names come from the engine's own list, which
    // is read up to its null entry.
    ASSERT_GT(combo.GetCount(), 80);
    combo.GetLBText(0, text);
    EXPECT_STREQ("", text);
    combo.GetLBText(1, text);
    EXPECT_STREQ("Blues", text);
    EXPECT_EQ(0u, combo.GetItemData(1));
    // The blank entry comes first, so a genre's position is its number plus one: entry 18 carries
    // genre 17. Read the number from the item data, not from the position.
    EXPECT_EQ(17u, combo.GetItemData(18));
    ::DestroyWindow(combo.Detach());
}

TEST_F(TypesTest, PluginTypesNeedTheirLibrary)
{
    // Starts the count afresh, so that a message box from an earlier test is not taken for one
    // raised here.
    kova::testing::ClearMessageBoxes();
    // A type the sound library reads needs no plug-in.
    EXPECT_EQ(1, table.IsPluginTypeUsable("C:\\a.WAV"));
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
    // No Windows Media plug-in is installed: the user is told, the type is refused.
    EXPECT_EQ(0, table.IsPluginTypeUsable("C:\\a.wma"));
    // Exactly one message: the refusal has to reach the user, and a single question about a type
    // must not tell them twice.
    EXPECT_EQ(1u, kova::testing::MessageBoxes().size());
}
