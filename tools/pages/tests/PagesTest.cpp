// The page host and the burn-options panel in a real host dialog: pages come
// and go in order, the panel shows a device's options and writes the user's
// choices back, Enter and Escape in the panel close nothing, and the host
// folds the panel away and back.
#include <gtest/gtest.h>

#include "BurnOptionsPage.h"
#include "InputScript.h"
#include "TestEnv.h"
#include "ToolsResource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const UINT kTestHost = 9100;
// The page template comes from the low 16 bits alone, so setting bit 16 gives a second key for the
// same template that ShowPage can still tell from the first.
const int kSecondKey = 0x10000 | IDD_BURN_OPTIONS;  // the same template, another page

// Shared by the pages and the host, so one sequence shows how their callbacks interleave. It lives
// outside the fixture's objects because a page logs its own deletion, which is read after the page
// is gone.
std::vector<std::string> g_log;

// A panel that says what happens to it.
class RecordingPage : public CBurnOptionsPage {
public:
    explicit RecordingPage(int key) : name_(std::to_string(key)) {}
    ~RecordingPage() override { g_log.push_back("deleted " + name_); }
    void OnPageEnter() override { g_log.push_back("enter " + name_); }
    void OnPageLeave() override { g_log.push_back("leave " + name_); }
    void OnPageCreated() override { g_log.push_back("created " + name_); }
    void OnPageDestroy() override { g_log.push_back("destroy " + name_); }
    // Counts the key, then runs the panel's own handler, so the test still exercises what the
    // panel really does with Enter.
    void OnOK() override
    {
        ++oks;
        CBurnOptionsPage::OnOK();
    }
    void OnCancel() override
    {
        ++cancels;
        CBurnOptionsPage::OnCancel();
    }
    int oks = 0, cancels = 0;

private:
    std::string name_;
};

// A host whose OnOK and OnCancel only count. An Enter or Escape that got past the panel shows up
// as a number instead of closing the window under the running test.
class TestHost : public CPageHostDlg {
public:
    explicit TestHost(CWnd* parent = nullptr) : CPageHostDlg(IDC_HOST_PAGE, kTestHost, parent) {}
    CChildPageDlg* CreatePage(int key) override
    {
        // Key 7 has no page; 0x2345 names a template that does not exist.
        return key == 7 ? nullptr : new RecordingPage(key);
    }
    void OnPageShown(int key, int shown) override { g_log.push_back("shown " + std::to_string(key) + " " + std::to_string(shown)); }
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
    int oks = 0, cancels = 0;
};

std::string Text(HWND window)
{
    // Starts empty, so a window without text gives an empty string; longer text is cut to 255
    // characters.
    char text[256] = "";
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

std::vector<std::string> ComboItems(HWND combo)
{
    std::vector<std::string> items;
    // A failed count is CB_ERR, which is -1: the loop then does not run and the list comes back
    // empty.
    int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT takes no buffer size, so an item has to fit in 63 characters and the
        // terminator.
        char text[64] = "";
        ::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

std::string Selected(HWND combo)
{
    int item = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; the tables below write that as an
    // empty string.
    if (item < 0)
        return "";
    char text[64] = "";
    ::SendMessageA(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
    return text;
}

// The middle of the window in screen coordinates, as GetWindowRect reports them.
POINT Centre(HWND window)
{
    RECT r;
    ::GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Gives each test a live host with one panel already shown. The entry and the page belong to the
// host: both pointers dangle once its window is destroyed, so a test that destroys it must not use
// them afterwards.
class Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        kova::testing::ClearMessageBoxes();
        // Create makes the dialog modeless, so the test body keeps control and pumps messages
        // itself. A fatal failure here or below skips the test body, while TearDown still runs.
        ASSERT_TRUE(host.Create(kTestHost, nullptr));
        // IsWindowVisible is false for a control with a hidden ancestor, so Visible() means
        // something only once the host is shown.
        host.ShowWindow(SW_SHOW);
        entry = host.AddPage(IDD_BURN_OPTIONS);
        ASSERT_NE(nullptr, entry);
        host.ShowPage(IDD_BURN_OPTIONS);
        page = static_cast<RecordingPage*>(entry->page);
        ::SetForegroundWindow(host.GetSafeHwnd());
    }
    void TearDown() override
    {
        // The handle is null when Create failed or when the test has already destroyed the host
        // itself.
        if (host.GetSafeHwnd())
            host.DestroyWindow();
    }
    HWND Item(int id) const { return ::GetDlgItem(page->GetSafeHwnd(), id); }
    bool Visible(int id) const { return ::IsWindowVisible(Item(id)) != FALSE; }
    // Points the page at the fixture's device, so a later Apply writes into the object the test
    // reads. The device must be set before the load. A failed assertion here leaves only this
    // helper, not the calling test.
    void Load()
    {
        page->m_pDevice = &device;
        ASSERT_TRUE(page->LoadFromDevice());
    }
    // Clicks and keys take effect as messages are handled, so a test waits here for a visible
    // result instead of reading a control straight after sending them.
    bool WaitFor(const std::function<bool()>& done) { return uitest::PumpUntil(host.GetSafeHwnd(), done, 5000); }
    bool Checked(int id) const { return ::SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    TestHost host;
    PageEntry* entry = nullptr;
    RecordingPage* page = nullptr;
    CdDeviceInfo device;
};

TEST_F(Pages, SpeedsGoUpToTheDevicesMaximum)
{
    // The steps are 1, 2, 4, 6 and 8, each worth 150 KB/s per unit of speed. With a maximum of 7
    // the list stops at 6x, 6 * 150 = 900 KB/s, because 8x would exceed it.
    const std::vector<std::string> upTo7 = {"1x 150 KB/s", "2x 300 KB/s", "4x 600 KB/s", "6x 900 KB/s"};
    struct Case {
        int max, chosen;
        std::vector<std::string> items;
        std::string selected;
        int applied;  // the write speed Apply leaves
    } cases[] = {
        {7, 6, upTo7, "6x 900 KB/s", 6},
        {7, 4, upTo7, "4x 600 KB/s", 4},
        // A speed the list does not hold: no selection, and the command leaves it out.
        {7, 5, upTo7, "", CB_ERR},
        {1, 1, {"1x 150 KB/s"}, "1x 150 KB/s", 1},
        {8, 8, {"1x 150 KB/s", "2x 300 KB/s", "4x 600 KB/s", "6x 900 KB/s", "8x 1200 KB/s"}, "8x 1200 KB/s", 8},
        // No write speed: the combo and its label go, the choice stays as it was.
        {0, 3, {}, "", 3},
        {-1, 3, {}, "", 3},
    };
    // All cases reuse one page, so each load must also drop the previous list: the five items of
    // the 8x case have to be gone when the maximum becomes 0.
    for (const Case& c : cases) {
        device.maxWriteSpeed = c.max;
        device.writeSpeed = c.chosen;
        Load();
        bool listed = c.max > 0;
        EXPECT_EQ(listed, Visible(IDC_SPEED)) << c.max;
        EXPECT_EQ(listed, Visible(IDC_SPEED_LABEL)) << c.max;
        EXPECT_EQ(c.items, ComboItems(Item(IDC_SPEED))) << c.max;
        EXPECT_EQ(c.selected, Selected(Item(IDC_SPEED))) << c.max << " " << c.chosen;
        ASSERT_TRUE(page->Apply());
        EXPECT_EQ(c.applied, device.writeSpeed) << c.max << " " << c.chosen;
    }
}

TEST_F(Pages, TheTypeAndCdTextFollowTheBurnType)
{
    // The burn type is not the list index. The list reads music, MP3, data, while the types are 0,
    // 2 and 1: type 2 selects the second item and type 1 the third.
    struct Case {
        int type;
        bool typeShown, cdTextShown;
        std::string selected;
    } cases[] = {{0, true, true, "Music CD"}, {2, true, false, "MP3 CD"}, {1, true, false, "Data CD"},
                 {-1, false, false, ""}};
    for (const Case& c : cases) {
        device.burnType = c.type;
        Load();
        EXPECT_EQ((std::vector<std::string>{"Music CD", "MP3 CD", "Data CD"}), ComboItems(Item(IDC_TYPE)));
        EXPECT_EQ(c.typeShown, Visible(IDC_TYPE)) << c.type;
        EXPECT_EQ(c.typeShown, Visible(IDC_TYPE_LABEL)) << c.type;
        EXPECT_EQ(c.cdTextShown, Visible(IDC_CD_TEXT)) << c.type;
        EXPECT_EQ(c.selected, Selected(Item(IDC_TYPE))) << c.type;
        // The user sees the type but does not change it here.
        EXPECT_FALSE(::IsWindowEnabled(Item(IDC_TYPE)));
        // Apply must not derive the type from the combo: with type -1 nothing is selected, and the
        // device still has to keep its -1.
        ASSERT_TRUE(page->Apply());
        EXPECT_EQ(c.type, device.burnType);
    }
}

TEST_F(Pages, TheUsersChoicesGoBackToTheDevice)
{
    device.maxWriteSpeed = 8;
    device.writeSpeed = 2;
    device.testOnly = 1;
    device.burn = 0;
    device.copies = 3;
    device.ejectWhenDone = 0;
    Load();
    EXPECT_EQ(BST_CHECKED, ::SendMessageA(Item(IDC_TEST_ONLY), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, ::SendMessageA(Item(IDC_BURN), BM_GETCHECK, 0, 0));
    EXPECT_EQ("3", Text(Item(IDC_COPIES)));

    // Real clicks and keys: the Burn radio, Eject on, CD-TEXT off, one more copy.
    uitest::Click(Centre(Item(IDC_BURN)));
    uitest::Click(Centre(Item(IDC_EJECT)));
    // One click turns CD-TEXT off only if it starts visible and checked. The test sets neither
    // burnType nor cdText, so this rests on the defaults of CdDeviceInfo.
    uitest::Click(Centre(Item(IDC_CD_TEXT)));
    uitest::Click(Centre(Item(IDC_COPIES)));
    // A key goes to the window with the focus, so the arrow may be sent only once the edit has it.
    ASSERT_TRUE(WaitFor([&] { return ::GetFocus() == Item(IDC_COPIES); }));
    uitest::Press(VK_UP);
    // Input is handled in the order it was sent: when the copies read 4, the earlier clicks have
    // been handled too and the buttons can be read.
    ASSERT_TRUE(WaitFor([&] { return Text(Item(IDC_COPIES)) == "4"; }));
    EXPECT_TRUE(Checked(IDC_BURN) && Checked(IDC_EJECT) && !Checked(IDC_CD_TEXT));
    ::SendMessageA(Item(IDC_SPEED), CB_SETCURSEL, 3, 0);
    ASSERT_TRUE(page->Apply());
    EXPECT_EQ(0, device.testOnly);
    EXPECT_EQ(0, device.testAndBurn);
    EXPECT_EQ(1, device.burn);
    EXPECT_EQ(1, device.ejectWhenDone);
    EXPECT_EQ(0, device.cdText);
    EXPECT_EQ(4, device.copies);
    // Index 3 of 1x, 2x, 4x, 6x, 8x is 6x: the device gets the speed, not the index.
    EXPECT_EQ(6, device.writeSpeed);
}

TEST_F(Pages, CopiesStayBetweenOneAnd128)
{
    Load();
    int low = 0, high = 0;
    ::SendMessageA(Item(IDC_COPIES_SPIN), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(1, low);
    EXPECT_EQ(128, high);
    // At either end the arrow stops; the opposite one then moves by one.
    uitest::Click(Centre(Item(IDC_COPIES)));
    ASSERT_TRUE(WaitFor([&] { return ::GetFocus() == Item(IDC_COPIES); }));
    // An arrow that stops changes no text and leaves nothing to wait for, so each step adds the
    // opposite arrow. From 128, Up has to stay at 128 and Down then shows 127; had Up reached 129,
    // Down would show 128.
    struct Step {
        const char* typed;
        WORD stop, back;
        const char* shown;
    } steps[] = {{"128", VK_UP, VK_DOWN, "127"}, {"1", VK_DOWN, VK_UP, "2"}};
    for (const Step& s : steps) {
        ::SetWindowTextA(Item(IDC_COPIES), s.typed);
        uitest::Press(s.stop);
        uitest::Press(s.back);
        EXPECT_TRUE(WaitFor([&] { return Text(Item(IDC_COPIES)) == s.shown; })) << s.typed << " " << Text(Item(IDC_COPIES));
    }
    // Typed past the spin's range: refused, the user told, the device untouched.
    for (const char* typed : {"0", "129", "99999"}) {
        device.copies = 5;
        // Cleared for each value, so the single message counted below belongs to this refusal and
        // not to an earlier one.
        kova::testing::ClearMessageBoxes();
        ::SetWindowTextA(Item(IDC_COPIES), typed);
        EXPECT_FALSE(page->Apply()) << typed;
        EXPECT_EQ(5, device.copies) << typed;
        EXPECT_EQ(1u, kova::testing::MessageBoxes().size()) << typed;
    }
}

TEST_F(Pages, EnterAndEscapeInThePanelCloseNothing)
{
    Load();
    for (int id : {IDC_COPIES, IDC_EJECT}) {
        // A click gives the host the keyboard, and the control the focus.
        uitest::Click(Centre(Item(id)));
        ASSERT_TRUE(uitest::PumpUntil(host.GetSafeHwnd(), [&] { return ::GetFocus() == Item(id); }, 5000)) << id;
        uitest::Press(VK_RETURN);
        uitest::Press(VK_ESCAPE);
        // Escape is sent last, so once the page has counted it, Enter has been handled as well and
        // the host's counters can be judged.
        ASSERT_TRUE(uitest::PumpUntil(host.GetSafeHwnd(), [&] { return page->cancels > 0; }, 5000)) << id;
        // Without the reset, the wait for the next control would end at once on the Escape counted
        // here.
        page->oks = page->cancels = 0;
    }
    EXPECT_EQ(0, host.oks);
    EXPECT_EQ(0, host.cancels);
    EXPECT_TRUE(::IsWindowVisible(host.GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowVisible(page->GetSafeHwnd()));
    // Tab walks on from the host's buttons into the panel.
    HWND option = host.GetDlgItem(IDC_HOST_OPTION)->GetSafeHwnd();
    ::SetFocus(option);
    bool inPanel = false;
    // Four presses bound the walk, so a tab order that never enters the panel fails instead of
    // looping.
    for (int i = 0; i < 4 && !inPanel; ++i) {
        HWND before = ::GetFocus();
        uitest::Press(VK_TAB);
        ASSERT_TRUE(WaitFor([&] { return ::GetFocus() != before; }));
        // The panel's controls are children of the page window and the host's buttons are children
        // of the host, so the parent of the focused control tells which side has it.
        inPanel = ::GetParent(::GetFocus()) == page->GetSafeHwnd();
    }
    EXPECT_TRUE(inPanel);
}

TEST_F(Pages, DisablingLeavesTheTypeAlone)
{
    device.maxWriteSpeed = 4;
    Load();
    ::EnableWindow(Item(IDC_TYPE), TRUE);
    // The type combo is normally disabled, so it was enabled by hand first; otherwise a call that
    // disabled it would look the same as one that left it alone.
    page->EnableControls(FALSE);
    for (int id : {IDC_SPEED, IDC_TEST_ONLY, IDC_TEST_AND_BURN, IDC_BURN, IDC_CD_TEXT, IDC_EJECT, IDC_COPIES,
                   IDC_COPIES_SPIN})
        EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_TYPE)));
    page->EnableControls(TRUE);
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_COPIES)));
}

TEST_F(Pages, TheHostFoldsThePanelAwayAndBack)
{
    RECT progress, place;
    ::GetWindowRect(host.GetDlgItem(IDC_HOST_PROGRESS)->GetSafeHwnd(), &progress);
    ::GetWindowRect(host.GetDlgItem(IDC_HOST_PAGE)->GetSafeHwnd(), &place);
    host.ScreenToClient(&progress);
    host.ScreenToClient(&place);
    // Fold, open, fold again: both directions are covered, and the second fold must arrive at the
    // same height as the first.
    for (int expanded : {0, 1, 0}) {
        CBurnOptionsPage::s_nExpanded = expanded;
        EXPECT_EQ(0, page->LayoutHost(&host));
        RECT window;
        ::GetWindowRect(host.GetSafeHwnd(), &window);
        // The whole window height, frame included, follows from a control's bottom edge in client
        // coordinates. With the placeholder ending at 200, the open window is 230 high.
        EXPECT_EQ(expanded ? place.bottom + 30 : progress.bottom + 35, window.bottom - window.top) << expanded;
        EXPECT_EQ(expanded ? "&Option <<" : "&Option >>", Text(host.GetDlgItem(IDC_HOST_OPTION)->GetSafeHwnd()));
        // Centred on the screen's work area: the host has no parent.
        RECT area;
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        // One pixel of slack, because halving an odd sum rounds.
        EXPECT_NEAR((area.top + area.bottom) / 2, (window.top + window.bottom) / 2, 1);
    }
    // This static outlives the fixture and the last pass left it at 0; a later test would
    // otherwise inherit the folded state.
    CBurnOptionsPage::s_nExpanded = 1;
    // The panel sits on the placeholder's corner.
    RECT panel;
    ::GetWindowRect(page->GetSafeHwnd(), &panel);
    host.ScreenToClient(&panel);
    EXPECT_EQ(place.left, panel.left);
    EXPECT_EQ(place.top, panel.top);
}

TEST_F(Pages, PagesAreEnteredLeftAndDestroyedInOrder)
{
    PageEntry* second = host.AddPage(kSecondKey, 1, 2, 3);
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(::IsWindowVisible(second->page->GetSafeHwnd()));
    EXPECT_EQ(2, host.GetPageCount());
    // No page for the key, or a template that does not exist: nothing is kept.
    EXPECT_EQ(nullptr, host.AddPage(7));
    // Unlike key 7, this key gets as far as a page object before the missing template makes the
    // creation fail.
    EXPECT_EQ(nullptr, host.AddPage(0x2345));
    EXPECT_EQ(2, host.GetPageCount());

    const std::string first = std::to_string(IDD_BURN_OPTIONS), other = std::to_string(kSecondKey);
    g_log.clear();
    host.ShowPage(kSecondKey);
    // The old page is finished before the new one enters, and each page's own hook runs before the
    // host is told.
    EXPECT_EQ((std::vector<std::string>{"leave " + first, "shown " + first + " 0", "enter " + other,
                                        "shown " + other + " 1"}),
              g_log);
    EXPECT_FALSE(::IsWindowVisible(entry->page->GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowVisible(second->page->GetSafeHwnd()));
    // A key no page has: the shown one goes, none comes.
    g_log.clear();
    host.ShowPage(99);
    EXPECT_EQ((std::vector<std::string>{"leave " + other, "shown " + other + " 0"}), g_log);
    EXPECT_FALSE(::IsWindowVisible(second->page->GetSafeHwnd()));

    g_log.clear();
    host.DestroyWindow();
    // No page is shown by now, yet each one still gets its leave before its destroy, and the host
    // gets no shown notice. The objects are deleted only after every page has had its hooks.
    EXPECT_EQ((std::vector<std::string>{"leave " + first, "destroy " + first, "leave " + other, "destroy " + other,
                                        "deleted " + first, "deleted " + other}),
              g_log);
    EXPECT_EQ(0, host.GetPageCount());
}

}  // namespace
