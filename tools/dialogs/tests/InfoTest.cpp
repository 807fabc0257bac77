// The information dialog: the drive's and the disc's texts, the track rows
// with CDDB titles, the rows a rip takes, a device without support, a data
// CD, and a rescan that finds nothing.
#include "CdInfoDlg.h"
#include "DialogFixture.h"
#include "KovaAppFixture.h"
#include "ToolsResource.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>

namespace {

// Job sources seen at the latest rip, and the number of rips since SetUp.
std::vector<std::string> g_ripped;
int g_rips = 0;

// Takes the place of the rip dialog through m_pRunRip. The sources are copied at the moment of the
// call, so g_ripped shows what the Rip button had put in the job list by then. Nothing is ripped,
// and IDOK is returned as if the user had confirmed.
INT_PTR RecordRip(CdDevices*, CWnd*)
{
    ++g_rips;
    g_ripped.clear();
    KovaJobService& jobs = KovaJobs();
    for (int i = 0; i < jobs.Count(); ++i)
        g_ripped.push_back(jobs.At(i)->source);
    return IDOK;
}

// CDDB "finds" a disc with a percent sign in its titles and no title for track 2.
void FoundTitles(CdDevices*, CdDeviceInfo* device)
{
    // Titles are indexed from zero, so track 1 is at 0 and track 3 at 2. Leaving index 1 alone
    // makes the dialog fall back to its own name, "Track02". The percent signs would come out
    // changed if a title were ever used as a printf format.
    device->cddbDone = 1;
    std::strcpy(device->cddbTitle, "Best % Of");
    std::strcpy(device->cddbArtist, "The %s Band");
    std::strcpy(device->cddbExtra, "1999");
    device->trackTitles[0] = MallocText("100% %d");
    device->trackTitles[2] = MallocText("Third");
}

class Info : public DiscDialogTest {
protected:
    void SetUp() override
    {
        // The base sets up first. The two globals outlive a test, so they are reset here, or one
        // test's rips would count in the next.
        DiscDialogTest::SetUp();
        g_ripped.clear();
        g_rips = 0;
    }
    // Reads the four cells of one row, counted from zero, as the list control itself holds them.
    std::vector<std::string> Row(CCdInfoDlg& dialog, int row)
    {
        std::vector<std::string> cells;
        char text[256];
        for (int column = 0; column < 4; ++column) {
            LVITEMA item = {};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            // Cleared for each column, so a cell that cannot be read comes back empty instead of
            // repeating the one before it.
            text[0] = '\0';
            ::SendMessageA(Item(&dialog, IDC_INFO_TRACKS), LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
            cells.push_back(text);
        }
        return cells;
    }
    int Rows(CCdInfoDlg& dialog) { return static_cast<int>(::SendMessageA(Item(&dialog, IDC_INFO_TRACKS), LVM_GETITEMCOUNT, 0, 0)); }
    // With check boxes, a list view keeps the tick as a state image: 1 is unticked, 2 is ticked.
    // The mask limits the change to that image, so the selection stays as it was.
    void Tick(CCdInfoDlg& dialog, int row)
    {
        LVITEMA item = {};
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(2);
        ::SendMessageA(Item(&dialog, IDC_INFO_TRACKS), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
    // Sets selection and focus only; the row's tick is not touched.
    void Select(CCdInfoDlg& dialog, int row)
    {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageA(Item(&dialog, IDC_INFO_TRACKS), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
};

}  // namespace

TEST_F(Info, AnAudioCdShowsItsDriveDiscAndTitledTracks)
{
    Scenario(DiscReply("1:0:0", 1, "CD-DA", 10, 0));
    PutTracks({1, 2, 3});
    // Track lengths in seconds. 191 s shows as 03:11.00, and at 176400 bytes of CD audio a second
    // makes 33692400 bytes, which is 32.13MB.
    mci->Disc({191, 192, 193});
    devices->SetLookUp(FoundTitles);
    CCdInfoDlg dialog(devices.get());
    dialog.m_pRunRip = RecordRip;
    // The steps are queued here and carried out inside script.Run, which shows the dialog; until
    // then it has no window.
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("read back", [&] {
        EXPECT_EQ("Address:1:0:0\nRevision:1.0\nWritable:Yes\nMax read speed:52\nMax write speed:24\n",
                  Text(&dialog, IDC_INFO_DEVICE_TEXT));
        EXPECT_EQ("Disc:CD-DA\nCD-RW,Speed:10\nContent: (CD-RW)\nTitle:Best % Of(1999)\nArtist:The %s Band\n",
                  Text(&dialog, IDC_INFO_DISC_TEXT));
        ASSERT_EQ(3, Rows(dialog));
        EXPECT_EQ((std::vector<std::string>{"01", "100% %d", "03:11.00", "32.13MB"}), Row(dialog, 0));
        EXPECT_EQ((std::vector<std::string>{"02", "Track02", "03:12.00", "32.30MB"}), Row(dialog, 1));
        EXPECT_EQ((std::vector<std::string>{"03", "Third", "03:13.00", "32.47MB"}), Row(dialog, 2));
        EXPECT_TRUE(Enabled(&dialog, IDC_INFO_BLANK));
        EXPECT_TRUE(Enabled(&dialog, IDC_INFO_RIP));
        Press(&dialog, IDC_INFO_EXIT);
    });
    EXPECT_EQ(IDOK, script.Run(&dialog));
}

TEST_F(Info, RowsRipTheirOwnTracksWhenATrackHasNoRow)
{
    // Track 2 is on no list: its file is missing and MCI does not know it.
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0));
    PutTracks({1, 3});
    mci->Disc({191, 192, 193});
    mci->Set([&] { mci->refused = {"status position track 2", "status length track 2"}; });
    CCdInfoDlg dialog(devices.get());
    dialog.m_pRunRip = RecordRip;
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("rip the ticked rows", [&] {
        ASSERT_EQ(2, Rows(dialog));
        EXPECT_FALSE(Enabled(&dialog, IDC_INFO_BLANK));
        Tick(dialog, 0);
        Tick(dialog, 1);
        Press(&dialog, IDC_INFO_RIP);
        // The second row is track 3, so a row's track cannot be worked out as row + 1.
        EXPECT_EQ((std::vector<std::string>{"R:\\Track01.cda", "R:\\Track03.cda"}), g_ripped);
    });
    // The ticks of the step before are still set and would win over the selection, so both rows
    // are unticked first.
    script.Do("none ticked: the selected row", [&] {
        for (int row = 0; row < 2; ++row) {
            LVITEMA item = {};
            item.stateMask = LVIS_STATEIMAGEMASK;
            item.state = INDEXTOSTATEIMAGEMASK(1);
            ::SendMessageA(Item(&dialog, IDC_INFO_TRACKS), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
        }
        Select(dialog, 1);
        Press(&dialog, IDC_INFO_RIP);
        // One source only: the two jobs of the first rip are no longer in the list.
        EXPECT_EQ(std::vector<std::string>{"R:\\Track03.cda"}, g_ripped);
        EXPECT_EQ(2, g_rips);
    });
    script.Do("escape closes, it does not rip", [&] {
        // The key is handed straight to PreTranslateMessage, where TRUE means the dialog consumed
        // it. The rip count after Run must still be 2.
        MSG msg = {dialog.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        EXPECT_TRUE(dialog.PreTranslateMessage(&msg));
    });
    script.Run(&dialog);
    EXPECT_EQ(2, g_rips);
}

TEST_F(Info, ADeviceWithoutSupportAndADataCdOfferNoRip)
{
    // S:'s device no longer answers the device test.
    Scenario(DiscReply("1:0:0", 0, "CD-ROM", 0, 0) + "result 42B@1:1:0 0\n");
    // The record is marked by hand as well, since this test does no rescan that could update it.
    devices->At(1)->usable = 0;
    CCdInfoDlg dialog(devices.get());
    dialog.m_pRunRip = RecordRip;
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("a data CD", [&] {
        EXPECT_EQ(0, Rows(dialog));
        EXPECT_THAT(Text(&dialog, IDC_INFO_DISC_TEXT), testing::HasSubstr("Content:"));
        EXPECT_FALSE(Enabled(&dialog, IDC_INFO_RIP));
        EXPECT_FALSE(Enabled(&dialog, IDC_INFO_BLANK));
    });
    script.Do("no support", [&] {
        ::SendMessageA(Item(&dialog, IDC_DISC_DEVICE), CB_SETCURSEL, 1, 0);
        // CB_SETCURSEL does not send CBN_SELCHANGE to the parent, so the notification is sent by
        // hand; without it the dialog would go on showing R:.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DISC_DEVICE, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(Item(&dialog, IDC_DISC_DEVICE)));
        EXPECT_EQ("No support\n", Text(&dialog, IDC_INFO_DEVICE_TEXT));
        // The data CD's text must not stay behind under the other device.
        EXPECT_EQ("", Text(&dialog, IDC_INFO_DISC_TEXT));
        EXPECT_FALSE(Enabled(&dialog, IDC_INFO_RIP));
        EXPECT_FALSE(Enabled(&dialog, IDC_INFO_BLANK));
        Press(&dialog, IDC_INFO_EXIT);
    });
    script.Run(&dialog);
    EXPECT_EQ(0, g_rips);
}

TEST_F(Info, ARescanThatFindsNothingLeavesNoDeviceBehind)
{
    Scenario(DiscReply("1:0:0", 0, "CD-DA", 0, 0));
    PutTracks({1});
    mci->Disc({191});
    CCdInfoDlg dialog(devices.get());
    dialog.m_pRunRip = RecordRip;
    script.Wait("open", [&] { return dialog.GetSafeHwnd() != nullptr; });
    script.Do("scan", [&] {
        EXPECT_EQ(1, Rows(dialog));
        // Written only once the dialog is open, so that it first shows a disc with one track and
        // then loses it in the rescan.
        engine.WriteScenario("greet 0\nreply 41F a~'!b~'!0~'!\n");
        Press(&dialog, IDC_INFO_SCAN);
        EXPECT_EQ(0u, devices->Count());
        // The rescan frees the old records, so a pointer kept from before would dangle.
        EXPECT_EQ(nullptr, dialog.m_pDevice);
        EXPECT_EQ(0, static_cast<int>(::SendMessageA(Item(&dialog, IDC_DISC_DEVICE), CB_GETCOUNT, 0, 0)));
        EXPECT_EQ(0, Rows(dialog));
        // Nothing to rip, and nothing reaches the freed records.
        Press(&dialog, IDC_INFO_RIP);
        Press(&dialog, IDC_INFO_EXIT);
    });
    script.Run(&dialog);
    // The scan's message is the only one: pressing Rip without a device says nothing and, by the
    // count below, runs nothing.
    EXPECT_EQ(std::vector<std::string>{"0 drive(s) found!"}, BoxTexts());
    EXPECT_EQ(0, g_rips);
}
