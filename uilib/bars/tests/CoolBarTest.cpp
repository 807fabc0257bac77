// Cool bars in a real frame: the bands read back with RB_GETBANDINFO, the
// large toolbar's buttons and texts, and the frame's layout after the rebar
// changes its height.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "UiTestIds.h"
#include "audrel.h"
#include "bars/CoolBar.h"

#include <string>
#include <vector>

namespace {

struct Band {
    UINT id;
    UINT style;
    HWND child;
    std::string text;
};

// Reads one band back from the control. The buffer and the structure start zeroed, so a band
// without text gives an empty string.
Band BandInfo(CWnd& bar, int index)
{
    char text[64] = {};
    REBARBANDINFOA rbbi = {};
    rbbi.cbSize = sizeof(rbbi);
    rbbi.fMask = RBBIM_ID | RBBIM_STYLE | RBBIM_CHILD | RBBIM_TEXT;
    rbbi.lpText = text;
    rbbi.cch = sizeof text;
    bar.SendMessage(RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(&rbbi));
    return {rbbi.wID, rbbi.fStyle, rbbi.hwndChild, text};
}

// A frame whose client area below the bars is one child window.
class CCoolFrame : public CFrameWnd {
public:
    CWnd pane;
    // Steps to run while a menu is open, when the test itself is blocked in the call that opened
    // it.
    uitest::IdleScript script;
    std::vector<std::string> popupTexts;  // of the last popup that opened
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // Records the items as the popup opens, before the base class handles the message. A
        // further popup replaces the list, and a separator adds an empty string.
        if (msg == WM_INITMENUPOPUP) {
            popupTexts.clear();
            auto menu = reinterpret_cast<HMENU>(wp);
            for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
                char text[64] = {};
                ::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
                popupTexts.push_back(text);
            }
        }
        // A menu's modal loop sends this to the menu's owner when its queue runs empty, so a
        // script step runs with the menu on screen.
        if (msg == WM_ENTERIDLE && wp == MSGF_MENU)
            script.OnIdle();
        return CFrameWnd::WindowProc(msg, wp, lp);
    }
    // The base version deletes the object, but this frame is a member of the fixture and not on
    // the heap.
    void PostNcDestroy() override {}
};

// Builds a visible frame with one child pane and the cool bar under test. The pane has the id
// AFX_IDW_PANE_FIRST, so RecalcLayout gives it the area the bars leave.
template <class Bar>
class CoolBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame_.Create(nullptr, "Cool bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 760, 460)));
        ASSERT_TRUE(frame_.pane.Create("STATIC", "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), &frame_,
                                       AFX_IDW_PANE_FIRST));
        // Set ahead of Create: the first test finds the small toolbar filled with no further call.
        bar_.m_nToolbarID = IDR_TEST_TOOLBAR;
        ASSERT_TRUE(bar_.Create(&frame_, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_BANDBORDERS |
                                             RBS_VARHEIGHT,
                                CBRS_ALIGN_TOP));
        frame_.RecalcLayout();
    }
    void TearDown() override
    {
        frame_.DestroyWindow();
        // The application object outlives lang_, so no pointer to a language may stay in it after
        // the test.
        theUIApp.m_pLang = nullptr;
    }
    int BandCount() { return static_cast<int>(bar_.SendMessage(RB_GETBANDCOUNT)); }
    // Both rectangles are in screen coordinates, and a rectangle's bottom is exclusive, so
    // touching windows have equal values here.
    bool PaneBelowBar()
    {
        CRect bar, pane;
        bar_.GetWindowRect(&bar);
        frame_.pane.GetWindowRect(&pane);
        return pane.top == bar.bottom;
    }

    CCoolFrame frame_;
    Bar bar_;
    CLang lang_;
};

using ReallyCoolBar = CoolBarFixture<CReallyCoolBar>;
using WebBrowserCoolBar = CoolBarFixture<CWebBrowserCoolBar>;

TEST_F(ReallyCoolBar, MenuAnimationAndTheSmallToolBarHaveBands)
{
    ASSERT_EQ(BandCount(), 3);
    const DWORD rebarStyles = RBS_BANDBORDERS | RBS_VARHEIGHT;
    EXPECT_EQ(bar_.GetStyle() & rebarStyles, rebarStyles) << "the rebar keeps the styles it was created with";
    Band menu = BandInfo(bar_, 0), animation = BandInfo(bar_, 1), toolbar = BandInfo(bar_, 2);
    EXPECT_EQ(menu.child, bar_.m_wndMenuBar.m_hWnd);
    EXPECT_EQ(menu.id, 0u);
    EXPECT_FALSE(menu.style & RBBS_BREAK);
    EXPECT_EQ(animation.child, bar_.m_wndAnimate.m_hWnd);
    EXPECT_EQ(animation.id, 0u);
    // The mask includes RBBS_BREAK while the expected value does not, so one comparison checks two
    // styles set and the third clear.
    EXPECT_EQ(animation.style & (RBBS_FIXEDSIZE | RBBS_FIXEDBMP | RBBS_BREAK),
              static_cast<UINT>(RBBS_FIXEDSIZE | RBBS_FIXEDBMP));
    EXPECT_EQ(animation.text, "");
    // The small toolbar was loaded and never shown; it has a band now.
    EXPECT_EQ(toolbar.child, bar_.m_wndToolBar.m_hWnd);
    EXPECT_EQ(toolbar.id, static_cast<UINT>(kSmallToolBarBand));
    EXPECT_TRUE(toolbar.style & RBBS_BREAK);
    EXPECT_TRUE(bar_.m_wndToolBar.IsWindowVisible());
    EXPECT_EQ(bar_.m_wndToolBar.GetCount(), 8);

    EXPECT_EQ(bar_.m_wndMenuBar.GetCount(), 4);
    EXPECT_TRUE(bar_.m_wndMenuBar.m_bInReBar);
    EXPECT_EQ(bar_.m_wndMenuBar.GetOwner(), &frame_) << "a band's toolbar reports to the frame";
    EXPECT_TRUE(PaneBelowBar());
}

TEST_F(WebBrowserCoolBar, BandsLargeButtonsAndTheirTexts)
{
    ASSERT_TRUE(UseGermanTexts(lang_, "Path=Pfad\r\nCopy=Kopieren\r\n"));
    // The address band came before the translation: make it again.
    bar_.SendMessage(RB_DELETEBAND, 2);
    // With the old address band deleted two bands remain, and -1 appends, so the new one is at
    // index 2 again; the toolbars follow at 3 and 4.
    bar_.InsertAddressBand(-1);

    bar_.InsertSmallToolBarBand(-1);
    bar_.InsertLargeToolBarBand(-1);
    ASSERT_EQ(BandCount(), 5);
    struct Expected {
        UINT id;
        HWND child;
        bool lineBreak;
        const char* text;
    };
    const Expected expected[] = {
        {0, bar_.m_wndMenuBar.m_hWnd, false, ""},
        {0, bar_.m_wndAnimate.m_hWnd, false, ""},
        {kAddressBand, bar_.m_wndAddress.m_hWnd, true, "Pfad"},
        {kSmallToolBarBand, bar_.m_wndToolBar.m_hWnd, true, ""},
        {kLargeToolBarBand, bar_.m_wndLargeToolBar.m_hWnd, true, ""},
    };
    for (int i = 0; i < 5; ++i) {
        Band band = BandInfo(bar_, i);
        EXPECT_EQ(band.id, expected[i].id) << i;
        EXPECT_EQ(band.child, expected[i].child) << i;
        EXPECT_EQ((band.style & RBBS_BREAK) != 0, expected[i].lineBreak) << i;
        EXPECT_EQ(band.text, expected[i].text) << i;
    }
    EXPECT_TRUE(BandInfo(bar_, 1).style & RBBS_FIXEDSIZE);

    CToolBarCtrl& large = bar_.m_wndLargeToolBar.GetToolBarCtrl();
    ASSERT_EQ(large.SendMessage(TB_BUTTONCOUNT), 12);
    // TB_GETBUTTONTEXTA takes a command id and not an index. For a button without text the zeroed
    // buffer stays empty.
    auto text = [&](UINT command) {
        char buffer[64] = {};
        large.SendMessage(TB_GETBUTTONTEXTA, command, reinterpret_cast<LPARAM>(buffer));
        return std::string(buffer);
    };
    bar_.SetupLargeToolBar(true, true);
    // The low word is the button's width and the high word its height.
    EXPECT_EQ(LOWORD(large.SendMessage(TB_GETBUTTONSIZE)), 55);
    EXPECT_EQ(HIWORD(large.SendMessage(TB_GETBUTTONSIZE)), 45);
    EXPECT_EQ(text(32855), "Kopieren");
    // The texts loaded above have no entry for this one, so it stays English.
    EXPECT_EQ(text(42907), "Language");
    EXPECT_EQ(text(57666), "") << "a command without a string";
    EXPECT_TRUE(large.GetStyle() & TBSTYLE_FLAT);

    // The second call has to undo the first: smaller buttons, no texts and no flat style.
    bar_.SetupLargeToolBar(false, false);
    EXPECT_EQ(LOWORD(large.SendMessage(TB_GETBUTTONSIZE)), 30);
    EXPECT_EQ(HIWORD(large.SendMessage(TB_GETBUTTONSIZE)), 30);
    EXPECT_EQ(text(32855), "");
    EXPECT_FALSE(large.GetStyle() & TBSTYLE_FLAT);
}

TEST_F(WebBrowserCoolBar, AHeightChangeLaysOutTheFrameAgain)
{
    // Waits for the first layout to settle, so that the last check sees the effect of the new band
    // alone.
    ASSERT_TRUE(uitest::PumpUntil(frame_.m_hWnd, [&] { return PaneBelowBar(); }));
    CRect before;
    bar_.GetWindowRect(&before);
    // A new row: the rebar grows and tells its parent.
    bar_.InsertLargeToolBarBand(-1);
    CRect after;
    bar_.GetWindowRect(&after);
    // If the bar had not grown, the pane would still touch it and the wait below would pass
    // without a new layout.
    ASSERT_GT(after.Height(), before.Height());
    EXPECT_TRUE(uitest::PumpUntil(frame_.m_hWnd, [&] { return PaneBelowBar(); }, 5000))
        << "the pane is still where the old bar ended";
}

// The idle update that enables the commands leaves the address box alone:
// nothing handles its id, and it is typed into, not clicked.
TEST_F(WebBrowserCoolBar, TheIdleUpdateLeavesThePathBoxOpenToTyping)
{
    frame_.SetForegroundWindow();
    // What the application does at every idle moment.
    frame_.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    // The TRUE in wParam asks for commands without a handler to be disabled, so a box treated as a
    // command would be disabled by now.
    ASSERT_TRUE(bar_.m_wndAddress.IsWindowEnabled());
    // The address box is an extended combo box; typing goes to the edit control inside it.
    HWND edit = reinterpret_cast<HWND>(bar_.m_wndAddress.SendMessage(CBEM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    // The low byte of VkKeyScanA is the virtual key. The shift state in the high byte is dropped,
    // which suits lower-case letters.
    for (const char* key = "kova"; *key; ++key)
        uitest::Press(static_cast<WORD>(::VkKeyScanA(*key) & 0xFF));
    auto text = [edit] {
        char typed[32] = {};
        ::GetWindowTextA(edit, typed, sizeof typed);
        return std::string(typed);
    };
    // The keys reach the edit control through the message queue, so messages are pumped until the
    // text is complete.
    EXPECT_TRUE(uitest::PumpUntil(frame_.m_hWnd, [&] { return text() == "kova"; }, 5000)) << text();
}

TEST_F(WebBrowserCoolBar, ContextMenuIsTranslatedAndOwnedByTheMainFrame)
{
    ASSERT_TRUE(UseGermanTexts(lang_, "Show Too&lbar=&Werkzeugleiste zeigen\r\n"));
    // The menu is expected to be owned by the main window; the frame records popups and idle
    // messages, so it has to be that window here.
    theUIApp.m_pMainWnd = &frame_;

    frame_.SetForegroundWindow();
    bool shown = false;
    // Closing the menu from inside its own loop lets the SendMessage below return; without it the
    // test would hang.
    frame_.script.Add([&] {
        shown = true;
        ::EndMenu();
    });
    CRect rc;
    bar_.GetWindowRect(&rc);
    bar_.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar_.m_hWnd), MAKELPARAM(rc.left + 20, rc.top + 10));
    // Reset before the checks, so that the application does not keep a pointer to a frame that
    // ends with the test.
    theUIApp.m_pMainWnd = nullptr;
    EXPECT_TRUE(shown) << "the menu went to the main frame, which saw it idle";
    // Only the first item has a German text; the other two show that an item without one keeps its
    // English wording.
    EXPECT_EQ(frame_.popupTexts,
              (std::vector<std::string>{"&Werkzeugleiste zeigen", "L&arge image toolbar", "Show t&oolbar text"}));
}

}  // namespace
