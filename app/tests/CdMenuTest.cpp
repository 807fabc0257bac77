// The main frame's CD/DVD menu: its items for one and for two CD-ROM drives,
// the play items that need an audio CD, the eject items that toggle the tray
// and the dialog commands, through the frame's real menu and command routing.
// The test drives R: and S: of the test prefix are folders this test puts
// track files in.
#include "ModalScript.h"
#include "ShellFixture.h"

#include "TestEnv.h"
#include "TestKovaApp.h"
#include "res/Resource.h"
#include "BurnTools.h"
#include "CdDevices.h"
#include "CdEngineClient.h"
#include "DiscTools.h"
#include "tools/ToolEntries.h"
#include "views/PlayListView.h"
#include "Player.h"
#include "PlayerEngine.h"

#include <gtest/gtest.h>

#include <dbt.h>
#include <dlgs.h>
#include <shlobj.h>

#include "shell/ShellFolderTreeCtrl.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The letters the drive-type seam calls CD-ROM drives.
std::string g_cdLetters;

// Answers by the root's first letter alone. The letters in g_cdLetters must be upper case, since
// only the root's letter is folded. A CD letter is tested before C:, and a null or empty root
// counts as no drive.
UINT FakeDriveType(const char* root)
{
    if (root && root[0] && g_cdLetters.find(static_cast<char>(toupper(root[0]))) != std::string::npos)
        return DRIVE_CDROM;
    return root && (root[0] == 'C' || root[0] == 'c') ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}

// The fake tools are lambdas without captures, so what they record and what they answer has to
// live at namespace scope. SetUp resets these values for each test.
std::vector<std::pair<std::string, int>> g_trayCalls;
int g_trayOpen = 0;
int g_dialogRuns = 0;
int g_hasWriter = 0;

// Swaps in the fake drive types and keeps a copy of the whole tool table, so a test may overwrite
// any entry of it and TearDown puts all of them back.
class CdMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDriveType_ = KovaSetDriveTypeHandler(FakeDriveType);
        savedTools_ = KovaTools();
        g_trayCalls.clear();
        g_trayOpen = 0;
        g_dialogRuns = 0;
        g_hasWriter = 0;
        kova::testing::ClearMessageBoxes();
        // Clears tracks that an earlier run may have left when it ended before its TearDown; they
        // would enable play items too soon.
        RemoveTracks();
    }
    void TearDown() override
    {
        RemoveTracks();
        KovaTools() = savedTools_;
        KovaSetDriveTypeHandler(previousDriveType_);
    }
    // Deletes Track01 to Track03 on both drives. A test that puts more than three tracks has to
    // raise this limit, or its files stay behind for the next one.
    static void RemoveTracks()
    {
        for (const char* drive : {"R:", "S:"})
            for (int n = 1; n <= 3; ++n)
                ::DeleteFileA((std::string(drive) + "\\Track0" + std::to_string(n) + ".cda").c_str());
    }
    // Track files as the system shows them for an audio CD: 3:10, 3:11, ...
    static void PutTracks(const char* drive, int count)
    {
        // The single "0" in the file name holds only for counts up to 9. Both replace calls put in
        // as many bytes as they take out, so the block stays 44 bytes long. Byte 22 is the track
        // number, byte 42 the minutes and byte 41 the seconds of its length: track 1 gets 3 and
        // 11, track 3 gets 3 and 13.
        for (int n = 1; n <= count; ++n) {
            std::string bytes(44, '\0');
            bytes.replace(0, 4, "RIFF");
            bytes.replace(8, 8, "CDDAfmt ");
            bytes[22] = static_cast<char>(n);
            bytes[37] = 2;
            bytes[41] = static_cast<char>(10 + n);
            bytes[42] = 3;
            ASSERT_TRUE(kova::testing::WriteFile(std::string(drive) + "\\Track0" + std::to_string(n) + ".cda", bytes));
        }
    }

    // The popup that holds the item itself, at any depth under the menu
    // bar's menu, and the item's position in its parent.
    static HMENU PopupWith(CMainFrame* frame, UINT id, int* position = nullptr)
    {
        return PopupIn(frame->GetBarMenu(), id, position);
    }
    // Searches depth first and looks through a popup's own items before it goes into the popups
    // below. The position it reports is the popup's place in its parent menu, not the item's place
    // in the popup, because WM_INITMENUPOPUP wants that index. A null menu ends the loop at once
    // and gives null.
    static HMENU PopupIn(HMENU menu, UINT id, int* position)
    {
        for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
            HMENU popup = ::GetSubMenu(menu, i);
            if (!popup)
                continue;
            for (int j = 0; j < ::GetMenuItemCount(popup); ++j) {
                // For an item that opens a submenu GetMenuItemID returns -1, so such items do not
                // match here and are left to the recursion below.
                if (::GetMenuItemID(popup, j) == id) {
                    if (position)
                        *position = i;
                    return popup;
                }
            }
            if (HMENU inner = PopupIn(popup, id, position))
                return inner;
        }
        return nullptr;
    }
    static std::string ItemText(HMENU popup, UINT id)
    {
        // Starts out empty, so an item that is not in the popup reads as an empty string.
        char text[64] = "";
        ::GetMenuStringA(popup, id, text, sizeof text, MF_BYCOMMAND);
        return text;
    }
    // Whether the item shows enabled once the popup opens (the frame's
    // command update runs then).
    static bool Enabled(CMainFrame* frame, UINT id)
    {
        // Finds the popup, lets the frame update it as if the user had opened it, and then reads
        // the item's state. The state is worked out anew on each call, so a test can change files
        // or tools between two calls and see the effect.
        int position = -1;
        HMENU popup = PopupWith(frame, id, &position);
        // A missing item also counts as not enabled, so an EXPECT_FALSE on this does not prove
        // that the item exists.
        if (!popup)
            return false;
        // The position fills the low word of lParam. The high word stays 0, which marks the popup
        // as no system menu; MFC skips the command update for a system menu.
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), position);
        return !(::GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    }

    KovaDriveTypeHandler previousDriveType_ = nullptr;
    KovaToolEntries savedTools_{};
};

// The engine the Playlist reads its rows' media information through.
struct EngineForTheList {
    // Declare this before the MainFrameHost: locals are destroyed in reverse order, so the frame
    // and its lists are gone before the engine is deleted.
    EngineForTheList()
    {
        theApp.BuildFileTypeTable();
        previous = theApp.Services().players.Engine();
        theApp.Services().players.SetEngine(new PlayerEngine);
    }
    ~EngineForTheList()
    {
        // Deletes whichever engine is installed at that moment, so a test that uses this must
        // leave the engine in place.
        delete theApp.Services().players.Engine();
        theApp.Services().players.SetEngine(previous);
    }
    PlayerEngine* previous;
};

// SetCdTray stores the state that IsCdTrayOpen then reports, so two eject commands in a row ask
// for 1 and then for 0. One state serves all drives, which is enough while a test works one drive
// at a time.
void InstallFakeTray()
{
    KovaTools().IsCdTrayOpen = [](const char*) { return g_trayOpen; };
    KovaTools().SetCdTray = [](const char* drive, int open) {
        g_trayCalls.emplace_back(drive, open);
        g_trayOpen = open;
        return 0;
    };
}

TEST_F(CdMenu, ItemsForOneAndForTwoDrives)
{
    // The per-drive commands count from C: as 0, so E: is +2, R: is +15, S: is +16 and Z: is +23.
    // In the "RS" case +14 and +17 are the neighbours Q: and T:, which must not get items.
    struct Case {
        const char* letters;
        std::vector<UINT> present;
        std::vector<UINT> absent;
    } cases[] = {
        {"", {ID_CD_PLAY, ID_CD_EJECT}, {ID_CD_PLAY_DRIVE + 15, ID_CD_EJECT_DRIVE + 15}},
        {"R", {ID_CD_PLAY, ID_CD_EJECT}, {ID_CD_PLAY_DRIVE + 15, ID_CD_EJECT_DRIVE + 15}},
        {"RS",
         {ID_CD_PLAY_DRIVE + 15, ID_CD_PLAY_DRIVE + 16, ID_CD_EJECT_DRIVE + 15, ID_CD_EJECT_DRIVE + 16},
         {ID_CD_PLAY, ID_CD_EJECT, ID_CD_PLAY_DRIVE + 14, ID_CD_EJECT_DRIVE + 17}},
        // The last letter has its items too.
        {"EZ", {ID_CD_PLAY_DRIVE + 2, ID_CD_PLAY_DRIVE + 23, ID_CD_EJECT_DRIVE + 2, ID_CD_EJECT_DRIVE + 23}, {}},
    };
    // Made at once, or as start-up makes it, whose finishing step asks for
    // the drives: the same items once the window can show.
    for (const Case& c : cases) {
        for (bool asStartUp : {false, true}) {
            SCOPED_TRACE(std::string(c.letters) + (asStartUp ? ", as start-up makes it" : ", made at once"));
            g_cdLetters = c.letters;
            RecordingShell shell;
            // The hold covers only the making of this frame and is lifted right after, so that it
            // does not reach the frame of the next round.
            CMainFrame::HoldLateWork(asStartUp);
            MainFrameHost host;
            CMainFrame::HoldLateWork(false);
            ASSERT_NE(host.frame(), nullptr);
            if (asStartUp) {
                // With two drives the plain Play item gives way to the per-drive ones, so finding
                // it still here shows that the drives have not been asked for. With no drive or
                // one drive it is there in either case.
                EXPECT_NE(PopupWith(host.frame(), ID_CD_PLAY), nullptr) << "asked for the drives before the step";
                host.frame()->SendMessage(kMsgFinishStartup, 0);
            }
            HMENU menu = host.frame()->GetBarMenu();
            ASSERT_NE(menu, nullptr);
            char title[32] = "";
            ::GetMenuStringA(menu, 3, title, sizeof title, MF_BYPOSITION);
            EXPECT_STREQ(title, "&CD/DVD");
            HMENU cd = ::GetSubMenu(menu, 3);
            for (UINT id : c.present)
                EXPECT_NE(::GetMenuState(cd, id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
            // Looked for under the whole menu bar, not just in the CD/DVD popup, so an item put
            // into a wrong menu fails too.
            for (UINT id : c.absent)
                EXPECT_EQ(PopupWith(host.frame(), id), nullptr) << id;
            if (std::string(c.letters) == "RS") {
                EXPECT_EQ(ItemText(cd, ID_CD_PLAY_DRIVE + 15), "Play R:");
                EXPECT_EQ(ItemText(cd, ID_CD_EJECT_DRIVE + 16), "Eject/close S:");
                // Each play item sits where "Play" was, before the eject items.
                EXPECT_EQ(::GetMenuItemID(cd, 2), ID_CD_PLAY_DRIVE + 15u);
                EXPECT_EQ(::GetMenuItemID(cd, 3), ID_CD_PLAY_DRIVE + 16u);
                EXPECT_EQ(::GetMenuItemID(cd, 4), ID_CD_EJECT_DRIVE + 15u);
                // Building again changes nothing.
                int count = ::GetMenuItemCount(cd);
                // A second build must find the items already replaced and add no further pair for
                // R: and S:.
                host.frame()->BuildCdMenu();
                EXPECT_EQ(::GetMenuItemCount(cd), count);
            }
        }
    }
}

TEST_F(CdMenu, PlayNeedsTheFirstTrackAndAddsTheDiscToThePlaylist)
{
    g_cdLetters = "RS";
    EngineForTheList engine;
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    CPlayListView* playlist = host.frame()->GetPlayList(0);
    ASSERT_NE(playlist, nullptr);
    EXPECT_FALSE(Enabled(host.frame(), ID_CD_PLAY_DRIVE + 15));
    PutTracks("S:", 3);
    // R: stays without tracks to the end, so a check that looked at any drive instead of the
    // item's own would enable this item now.
    EXPECT_FALSE(Enabled(host.frame(), ID_CD_PLAY_DRIVE + 15));
    EXPECT_TRUE(Enabled(host.frame(), ID_CD_PLAY_DRIVE + 16));

    // With two drives the toolbar's plain Play has no drive.
    int before = playlist->List().GetItemCount();
    // MFC runs a command's update handler before it routes a WM_COMMAND from a menu and drops the
    // command when that disables it. Both commands here must therefore leave the list as it was,
    // whether they are stopped there or in their handler.
    host.frame()->SendMessage(WM_COMMAND, ID_CD_PLAY);
    host.frame()->SendMessage(WM_COMMAND, ID_CD_PLAY_DRIVE + 15);
    EXPECT_EQ(playlist->List().GetItemCount(), before);
    host.frame()->SendMessage(WM_COMMAND, ID_CD_PLAY_DRIVE + 16);
    ASSERT_EQ(playlist->List().GetItemCount(), before + 3);
    // A drive given with its backslash: the same three tracks again.
    EXPECT_EQ(host.frame()->PlayCdTracks("S:\\"), before + 3);
    // The call above returned the row count from before it added anything, which is the index of
    // the first new row: before + 3, with rows up to before + 5. For a drive without tracks the
    // result is -1.
    EXPECT_EQ(playlist->List().GetItemCount(), before + 6);
    EXPECT_EQ(host.frame()->PlayCdTracks("R:"), -1);
}

TEST_F(CdMenu, OneDrivePlaysThroughThePlainItem)
{
    g_cdLetters = "R";
    EngineForTheList engine;
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    CPlayListView* playlist = host.frame()->GetPlayList(0);
    ASSERT_NE(playlist, nullptr);
    EXPECT_FALSE(Enabled(host.frame(), ID_CD_PLAY));
    // One track is enough, since the item depends on the first track file only.
    PutTracks("R:", 1);
    EXPECT_TRUE(Enabled(host.frame(), ID_CD_PLAY));
    int before = playlist->List().GetItemCount();
    host.frame()->SendMessage(WM_COMMAND, ID_CD_PLAY);
    EXPECT_EQ(playlist->List().GetItemCount(), before + 1);
}

TEST_F(CdMenu, EjectTogglesTheTrayOfItsDrive)
{
    // Each command is sent twice, so a case with a drive expects an opening call and then a
    // closing one. The drive must arrive as a letter and colon without a backslash, because the
    // pairs are compared as they stand.
    struct Case {
        const char* letters;
        UINT id;
        std::vector<std::pair<std::string, int>> calls;
    } cases[] = {
        {"R", ID_CD_EJECT, {{"R:", 1}, {"R:", 0}}},
        {"RS", ID_CD_EJECT_DRIVE + 16, {{"S:", 1}, {"S:", 0}}},
        {"RS", ID_CD_EJECT, {}},  // the plain item has no drive among two
        {"", ID_CD_EJECT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " " + std::to_string(c.id));
        g_cdLetters = c.letters;
        g_trayCalls.clear();
        g_trayOpen = 0;
        // The round before left the fake tray installed; it has to go before the frame's item is
        // checked without one.
        KovaTools().SetCdTray = nullptr;
        MainFrameHost host;
        ASSERT_NE(host.frame(), nullptr);
        // Without the engine's tray the item stays disabled.
        if (PopupWith(host.frame(), c.id)) {
            EXPECT_FALSE(Enabled(host.frame(), c.id));
        }
        InstallFakeTray();
        // The plain item is not in the menu when there are two drives, and Enabled would report
        // false for it. With no drive at all it is there and enabled, yet its command must reach
        // no tray.
        if (PopupWith(host.frame(), c.id)) {
            EXPECT_TRUE(Enabled(host.frame(), c.id));
        }
        host.frame()->SendMessage(WM_COMMAND, c.id);
        host.frame()->SendMessage(WM_COMMAND, c.id);
        EXPECT_EQ(g_trayCalls, c.calls);
    }
}

TEST_F(CdMenu, DialogCommandsWaitForTheirDialogsAndCopyNeedsAWriter)
{
    g_cdLetters = "R";
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    // TearDown restores the table, so these entries can be cleared here without putting them back.
    KovaTools().RunCdInfoDialog = nullptr;
    KovaTools().RunCopyDiscDialog = nullptr;
    KovaTools().RunBlankDialog = nullptr;
    KovaTools().RunDiscImageDialog = nullptr;
    for (UINT id : {ID_CD_INFO, ID_CD_COPY, ID_CD_IMAGE, ID_CD_BLANK, ID_CD_RIP, ID_BURN_MUSIC, ID_BURN_DATA})
        EXPECT_FALSE(Enabled(host.frame(), id)) << id;

    // Uses EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not
    // compile in a function that has a result.
    auto run = [](CWnd* parent) -> INT_PTR {
        EXPECT_EQ(parent, AfxGetMainWnd());
        ++g_dialogRuns;
        return IDOK;
    };
    KovaTools().RunCdInfoDialog = run;
    KovaTools().RunCopyDiscDialog = run;
    KovaTools().RunBlankDialog = run;
    KovaTools().RunDiscImageDialog = run;
    // Reads the global on each call, so the test can let a writer appear later without touching
    // the table again.
    KovaTools().HasCdWriter = [] { return g_hasWriter; };
    // There is no writer yet and all four items are enabled all the same: the update asks only for
    // the dialog, and the writer is asked for when the command runs.
    for (UINT id : {ID_CD_INFO, ID_CD_COPY, ID_CD_IMAGE, ID_CD_BLANK})
        EXPECT_TRUE(Enabled(host.frame(), id)) << id;

    // Info and Image open without a writer; Copy and Blank refuse.
    for (UINT id : {ID_CD_INFO, ID_CD_IMAGE, ID_CD_COPY, ID_CD_BLANK})
        host.frame()->SendMessage(WM_COMMAND, id);
    // Of the four commands two ran their dialog, and the other two each left one message box.
    EXPECT_EQ(g_dialogRuns, 2);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "No support drives found!");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONSTOP));
    g_hasWriter = 1;
    host.frame()->SendMessage(WM_COMMAND, ID_CD_COPY);
    host.frame()->SendMessage(WM_COMMAND, ID_CD_BLANK);
    EXPECT_EQ(g_dialogRuns, 4);
}

std::vector<std::pair<std::string, int>> g_discEvents;

TEST_F(CdMenu, DiscEventsReachTheToolsWithTheirDrive)
{
    g_cdLetters = "RS";
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    KovaTools().DiscChanged = [](const char* drive, int arrived) { g_discEvents.emplace_back(drive, arrived); };
    // Bit 0 of the unit mask stands for A:, so bit 17 is R: and bit 18 is S:. The mask 0xFC000000
    // sets only bits 26 to 31, beyond Z:, and must give no drive letter. The events that reach no
    // tool are still answered with TRUE.
    struct Case {
        const char* name;
        UINT event;
        DWORD deviceType;
        WORD flags;
        DWORD units;
        LRESULT answer;
        std::vector<std::pair<std::string, int>> calls;
    } cases[] = {
        {"arrival on R:", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, DBTF_MEDIA, 1u << 17, TRUE, {{"R:", 1}}},
        {"removal from S:", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, DBTF_MEDIA, 1u << 18, TRUE, {{"S:", 0}}},
        {"two drives: the lower", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, DBTF_MEDIA, (1u << 18) | (1u << 17), TRUE,
         {{"R:", 1}}},
        {"a volume, not a disc", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 0, 1u << 17, TRUE, {}},
        {"a port", DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, DBTF_MEDIA, 1u << 17, TRUE, {}},
        {"no unit", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, DBTF_MEDIA, 0, TRUE, {}},
        {"units past Z:", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, DBTF_MEDIA, 0xFC000000u, TRUE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_discEvents.clear();
        DEV_BROADCAST_VOLUME volume = {};
        // The volume block starts with the same size, type and reserved fields as the general
        // device header, so it can also pose as the port of the fifth case.
        volume.dbcv_size = sizeof volume;
        volume.dbcv_devicetype = c.deviceType;
        volume.dbcv_unitmask = c.units;
        volume.dbcv_flags = c.flags;
        EXPECT_EQ(host.frame()->SendMessage(WM_DEVICECHANGE, c.event, reinterpret_cast<LPARAM>(&volume)), c.answer);
        EXPECT_EQ(g_discEvents, c.calls);
    }
    // Other events are not the frame's; a null block is no crash.
    g_discEvents.clear();
    host.frame()->SendMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    // Here lParam is null, so the handler has to check the pointer before it reads the device
    // type.
    EXPECT_EQ(host.frame()->SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0), TRUE);
    EXPECT_TRUE(g_discEvents.empty());
}

// A disc arriving in R: renames R:'s item under My Computer (found by its
// item ID) to the volume label and the drive; its leaving empties the item
// and leaves only the drive.
TEST_F(CdMenu, DiscEventsRenameTheDrivesItemUnderMyComputer)
{
    g_cdLetters = "RS";
    // Gives R: something to show below its item, so that the emptying on removal can be seen. A
    // folder left by an earlier run will do as well.
    ASSERT_TRUE(::CreateDirectoryA("R:\\inside", nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    DocumentFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    CShellFolderTreeCtrl* tree = static_cast<CShellFolderTreeCtrl*>(host.frame()->GetFolderTree());
    ASSERT_NE(tree, nullptr);
    LPITEMIDLIST drives = nullptr;
    ASSERT_EQ(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives), S_OK);
    // My Computer may be the tree's root itself or a child of the root, so the root is compared
    // first and its children are searched only when it differs.
    HTREEITEM computer = tree->GetItemPidl(tree->GetRootItem()) &&
                                 tree->GetPidlManager().IsEqualPidl(nullptr, tree->GetItemPidl(tree->GetRootItem()), drives)
                             ? tree->GetRootItem()
                             : tree->FindChildByPidl(tree->GetRootItem(), drives);
    ::CoTaskMemFree(drives);
    ASSERT_NE(computer, nullptr);
    tree->Expand(computer, TVE_EXPAND);
    HTREEITEM item = nullptr;
    for (HTREEITEM child = tree->GetChildItem(computer); child && !item; child = tree->GetNextSiblingItem(child))
        if (strstr(tree->GetItemText(child), "R:"))
            item = child;
    ASSERT_NE(item, nullptr);
    tree->Expand(item, TVE_EXPAND);
    // Without this the last check for no children would also pass on an item that had never been
    // filled.
    EXPECT_NE(tree->GetChildItem(item), nullptr);

    CString label, fileSystem;
    DWORD serial = 0;
    // The expected label comes from the application's own query, so the test holds whatever the
    // volume is called. An empty label gives " (R:)", the same text as after removal.
    theApp.GetVolumeInfo("R:\\", label, &serial, fileSystem);
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1u << 17;
    volume.dbcv_flags = DBTF_MEDIA;
    host.frame()->SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));
    EXPECT_EQ(std::string(tree->GetItemText(item)), std::string(label) + " (R:)");
    host.frame()->SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume));
    EXPECT_EQ(std::string(tree->GetItemText(item)), " (R:)");
    EXPECT_EQ(tree->GetChildItem(item), nullptr);
    ::RemoveDirectoryA("R:\\inside");
}

// Play with a drive holding an audio CD selected in the folder tree plays
// the disc's tracks; without its first track the command is not offered.
TEST_F(CdMenu, PlayOnADriveWithAnAudioCdPlaysTheDisc)
{
    g_cdLetters = "R";
    EngineForTheList engine;
    // Made before the frame and deleted after it. The block below ends the frame's life first, the
    // services then drop the pointer, and the engine goes last, with the fixture object declared
    // above.
    Player* main = theApp.Services().players.Engine()->CreateDumbPlayer();
    theApp.Services().players.SetMainPlayer(main);
    {
        DocumentFrameHost host;
        ASSERT_NE(host.frame(), nullptr);
        CShellFolderTreeCtrl* tree = static_cast<CShellFolderTreeCtrl*>(host.frame()->GetFolderTree());
        ASSERT_EQ(tree->SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>("R:\\")), 1);
        // CollectSelection takes its paths from the focused pane, so the tree has to be made that
        // pane first.
        theApp.SetFocusedPane(tree);
        ASSERT_EQ(host.frame()->CollectSelection(), 1);
        EXPECT_STRCASEEQ(host.frame()->m_selection[0], "R:\\");
        EXPECT_FALSE(Enabled(host.frame(), ID_PLAY));
        PutTracks("R:", 2);
        // The selection has not changed since the check above; the track files alone make the
        // difference.
        EXPECT_TRUE(Enabled(host.frame(), ID_PLAY));
        CPlayListView* playlist = host.frame()->GetPlayList(0);
        int before = playlist->List().GetItemCount();
        host.frame()->SendMessage(WM_COMMAND, ID_PLAY);
        EXPECT_EQ(playlist->List().GetItemCount(), before + 2);
    }
    theApp.Services().players.SetMainPlayer(nullptr);
    delete main;
}

}  // namespace

// A WAV file of one second of 8-bit mono silence at 8000 Hz.
bool WriteSecondOfSilence(const std::string& path)
{
    // Copies the number in memory order, which is little-endian on Windows, as RIFF sizes and
    // fields have to be.
    auto u32 = [](unsigned v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 8 + 16 for the format chunk
    // and 8 for the data header make 36, plus 8000 samples. In the format bytes 0x1F40 is 8000,
    // for the sample rate and the byte rate alike. The explicit length 16 is needed because the
    // literal holds zero bytes, which would otherwise end the string. Silence in 8-bit samples is
    // 0x80, not 0.
    return kova::testing::WriteFile(path, "RIFF" + u32(36 + 8000) + "WAVEfmt " + u32(16) +
                                              std::string("\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 16) +
                                              "data" + u32(8000) + std::string(8000, '\x80'));
}

// These start at values that no check below expects, so a dialog that did not run cannot pass for
// one that did.
int g_burnType = -9;
std::string g_burnFolder;
int g_burnRows = -1;
std::string g_isoFolder;

TEST_F(CdMenu, BurnCommandsOpenTheBurnDialogOnTheBurningListOrTheTreesFolder)
{
    g_cdLetters = "R";
    EngineForTheList engine;
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    CMainFrame* frame = host.frame();
    frame->InitialUpdateFrame(nullptr, FALSE);
    frame->BindWorkspaceLists();
    KovaTools().RunBurnDialog = nullptr;
    EXPECT_FALSE(Enabled(frame, ID_BURN_MUSIC));
    KovaTools().RunBurnDialog = [](CWnd* parent, int type, const char* folder, CPlayListView* list,
                                    const CStringArray*) -> INT_PTR {
        EXPECT_EQ(parent, AfxGetMainWnd());
        g_burnType = type;
        g_burnFolder = folder;
        // A null list is recorded as -1, which tells it apart from an empty one.
        g_burnRows = list ? list->List().GetItemCount() : -1;
        ++g_dialogRuns;
        return IDOK;
    };
    KovaTools().HasCdWriter = [] { return g_hasWriter; };
    for (UINT id : {ID_BURN_MUSIC, ID_BURN_MP3})
        EXPECT_TRUE(Enabled(frame, id)) << id;

    // An empty Burning list makes no music or MP3 CD.
    frame->SendMessage(WM_COMMAND, ID_BURN_MUSIC);
    // Neither a row nor a writer is there yet, and the message is the one about the empty list, so
    // the list is checked before the drives.
    frame->SendMessage(WM_COMMAND, ID_BURN_MP3);
    std::string wav = kova::testing::ScratchDir() + "burn me.wav";
    ASSERT_TRUE(WriteSecondOfSilence(wav));
    CPlayListView* burning = frame->GetPlayList(CPlayListView::kBurningList);
    ASSERT_NE(burning, nullptr);
    burning->AddFile(wav.c_str(), 1);
    ASSERT_EQ(1, burning->List().GetItemCount());
    // Without a drive that writes, none.
    frame->SendMessage(WM_COMMAND, ID_BURN_MP3);
    EXPECT_EQ(0, g_dialogRuns);
    g_hasWriter = 1;
    frame->SendMessage(WM_COMMAND, ID_BURN_MP3);
    EXPECT_EQ(1, g_dialogRuns);
    // The type tells the dialog what to burn: 2 came from the MP3 command, while ID_CD_MENU below
    // gives 0 and the data CD gives 1.
    EXPECT_EQ(2, g_burnType);
    EXPECT_EQ(1, g_burnRows);
    EXPECT_EQ(CPlayListView::kBurningList, frame->GetActiveWorkspaceIndex());
    frame->SendMessage(WM_COMMAND, ID_CD_MENU);
    EXPECT_EQ(0, g_burnType);

    // A data CD is the folder tree's folder, and only while the tree has the
    // focus (the command itself: its update follows the selection).
    frame->m_strCurrentFolder = kova::testing::ScratchDir().c_str();
    // The scratch folder's path ends in a backslash. The dialog must get the folder exactly as it
    // is set here, as the comparison below checks.
    frame->m_strCurrentFolder.TrimRight('\\');
    frame->OnBurnData();
    EXPECT_EQ(2, g_dialogRuns);
    // Set directly, so the test does not depend on which window really holds the keyboard focus.
    frame->m_pFocusPane = frame->GetFolderTree();
    frame->OnBurnData();
    EXPECT_EQ(3, g_dialogRuns);
    EXPECT_EQ(1, g_burnType);
    EXPECT_EQ(std::string(frame->m_strCurrentFolder), g_burnFolder);
    // Not a folder on a CD.
    frame->m_strCurrentFolder = "R:\\";
    // R: is a CD-ROM drive to the fake drive types, so its root is refused although the tree is
    // still the focused pane.
    frame->OnBurnData();
    EXPECT_EQ(3, g_dialogRuns);

    std::vector<std::string> texts;
    for (const auto& box : kova::testing::MessageBoxes())
        texts.push_back(box.text);
    // In order: music and MP3 with an empty list, MP3 without a writer, the data CD without the
    // tree's focus, and the data CD from R:. The three runs that opened the dialog add no message.
    EXPECT_EQ((std::vector<std::string>{"No items on burning list!", "No items on burning list!",
                                        "No support drives found!", "Please select a directory!",
                                        "Please select a directory!"}),
              texts);
}

// Without the CD/DVD engine's program in the application folder, each disc
// command that needs a drive which writes says once that the engine is not
// installed, and where Kova looks for it: the drive scan that failed has said
// it, and the command adds nothing ("No support drives found!" would blame
// drives nobody could look at). Through the real disc and burn tools.
TEST_F(CdMenu, WithoutTheEngineEachDiscCommandSaysOnceThatItIsNotInstalled)
{
    g_cdLetters = "R";
    EngineForTheList engine;
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    CMainFrame* frame = host.frame();
    frame->InitialUpdateFrame(nullptr, FALSE);
    frame->BindWorkspaceLists();
    std::string bare = kova::testing::ScratchDir() + "no engine";
    ::CreateDirectoryA(bare.c_str(), nullptr);
    // The client and the device list both look in an empty folder, so the engine's program cannot
    // be found there even if the machine has one elsewhere.
    CdEngineClient client(frame->GetSafeHwnd(), bare.c_str());
    CdDevices devices(&client, bare.c_str());
    CdDevices* savedDevices = KovaDiscs().Devices();
    // Points the shared disc object at a local. It has to be set back before this test returns, or
    // it would keep the address of a destroyed object.
    KovaDiscs().Set(KovaDiscs().Client(), &devices);
    InstallDiscTools();
    InstallBurnTools();
    std::string wav = kova::testing::ScratchDir() + "burn me too.wav";
    ASSERT_TRUE(WriteSecondOfSilence(wav));
    CPlayListView* burning = frame->GetPlayList(CPlayListView::kBurningList);
    ASSERT_NE(burning, nullptr);
    // One row is needed, or the music and MP3 commands would stop at the message about the empty
    // list before they look for a drive.
    burning->AddFile(wav.c_str(), 1);
    frame->m_strCurrentFolder = kova::testing::ScratchDir().c_str();
    frame->m_strCurrentFolder.TrimRight('\\');
    frame->m_pFocusPane = frame->GetFolderTree();
    const std::vector<std::string> once = {"The CD/DVD engine is not installed. Kova looks for it here:\n" + bare +
                                           "\\tarvex.exe"};
    // A data CD through the command itself: its update follows the selection.
    for (UINT id : {ID_CD_COPY, ID_CD_BLANK, ID_BURN_MUSIC, ID_BURN_MP3, ID_BURN_DATA}) {
        SCOPED_TRACE(id);
        // Cleared for each command, so every one of them has to give the message itself and none
        // can lean on an earlier one.
        kova::testing::ClearMessageBoxes();
        if (id == ID_BURN_DATA)
            frame->OnBurnData();
        else
            frame->SendMessage(WM_COMMAND, id);
        std::vector<std::string> texts;
        for (const auto& box : kova::testing::MessageBoxes())
            texts.push_back(box.text);
        EXPECT_EQ(once, texts);
    }
    // No engine window may have turned up on the way, as the program was not there to be started.
    EXPECT_EQ(nullptr, client.EngineWindow());
    KovaDiscs().Set(KovaDiscs().Client(), savedDevices);
    // Takes the row out before the file it names is deleted.
    burning->List().DeleteAllItems();
    ::DeleteFileA(wav.c_str());
    ::RemoveDirectoryA(bare.c_str());
}

int g_filePolls = 0;

// Types the image's name into the save dialog once it shows, and saves.
void CALLBACK AnswerFileDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Polls every 50 ms while the dialog is not up yet and gives up at the 200th miss, after about
    // ten seconds. The timer is stopped before the dialog is answered, so the name is typed once.
    // The click on Save is posted, not sent, so this callback returns before the dialog closes.
    HWND dialog = FindThreadWindow("Please select a file");
    if (!dialog && ++g_filePolls < 200)
        return;
    ::KillTimer(nullptr, timer);
    if (!dialog)
        return;
    // The newer file dialogs keep the name in a combo box, the older ones in a plain edit field,
    // so the second is tried when the first is missing.
    HWND edit = ::GetDlgItem(dialog, cmb13);
    if (!edit)
        edit = ::GetDlgItem(dialog, edt1);
    ::SetWindowTextA(edit, (kova::testing::ScratchDir() + "disc.iso").c_str());
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(CdMenu, IsoImageMakesTheTreesFolderIntoTheChosenFile)
{
    g_cdLetters = "R";
    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    CMainFrame* frame = host.frame();
    KovaTools().RunMakeIsoDialog = [](CWnd* parent, const char* folder, const char* image) -> INT_PTR {
        EXPECT_EQ(parent, AfxGetMainWnd());
        // The bar cannot occur in a Windows path, so the joined text shows without doubt where the
        // folder ends and the image begins.
        g_isoFolder = std::string(folder) + "|" + image;
        ++g_dialogRuns;
        return IDOK;
    };
    frame->m_strCurrentFolder = kova::testing::ScratchDir().c_str();
    frame->m_strCurrentFolder.TrimRight('\\');
    // Only the folder tree's folder.
    frame->OnMakeIso();
    EXPECT_EQ(0, g_dialogRuns);
    frame->m_pFocusPane = frame->GetFolderTree();
    // The timer has to run before OnMakeIso is called, because that call does not return until the
    // save dialog closes; the dialog's own message loop delivers the ticks.
    g_filePolls = 0;
    ::SetTimer(nullptr, 0, 50, AnswerFileDialog);
    frame->OnMakeIso();
    EXPECT_EQ(1, g_dialogRuns);
    EXPECT_EQ(std::string(frame->m_strCurrentFolder) + "|" + kova::testing::ScratchDir() + "disc.iso", g_isoFolder);
    std::vector<std::string> texts;
    for (const auto& box : kova::testing::MessageBoxes())
        texts.push_back(box.text);
    // The only message is from the first call, made while the tree was not the focused pane.
    EXPECT_EQ(std::vector<std::string>{"Please select a directory!"}, texts);
}
