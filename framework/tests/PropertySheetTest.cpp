// Property sheets driven from inside their own modal loop: the sheet posts
// itself a script message once it is up, and each step may post the next.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include "TestEnv.h"
#include "res/CommonDlgIds.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs property sheets through DoModal and checks what their pages store, log and show. CTestSheet
// holds a general page at index 0 and a player page at index 1, and hands each step message to the
// script the test has set. The pages append to the shared g_log and keep their applied values in
// members, which the tests read after DoModal has returned. A script must close its sheet in some
// step, or DoModal does not come back.
const UINT WM_TEST_STEP = WM_APP + 7;
const int ID_APPLY_BUTTON = 0x3021;  // the sheet's Apply button

// Outlives the sheets, so a test that looks into it clears it before each sheet; otherwise
// "general:ok" from an earlier case would satisfy the next one. Only the presence of an entry is
// checked, not its order.
std::vector<std::string> g_log;

bool Logged(const std::string& what)
{
    return std::find(g_log.begin(), g_log.end(), what) != g_log.end();
}

class CGeneralPage : public CPropertyPage {
public:
    CGeneralPage() : CPropertyPage(IDD_PAGE_GENERAL, IDS_PAGE_GENERAL) {}
    int volume = 40;
    int repeat = 0;
    // The starting -1 lies outside the accepted range of 0 to 100, so it can only mean that OnOK
    // has not run.
    int storedVolume = -1;  // what OnOK wrote

    // The range check has to come after the transfer of the same field, since it tests the value
    // just read. Text such as "loud" already fails in DDX_Text, while "150" gets through it and
    // fails in DDV_MinMaxInt.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_VOLUME, volume);
        DDV_MinMaxInt(pDX, volume, 0, 100);
        DDX_Check(pDX, IDC_REPEAT, repeat);
    }
    BOOL OnInitDialog() override
    {
        g_log.push_back("general:init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        g_log.push_back("general:set");
        return CPropertyPage::OnSetActive();
    }
    void OnOK() override
    {
        g_log.push_back("general:ok");
        // Copies the member, not the control's text, so it relies on the data exchange having run
        // before the page is applied.
        storedVolume = volume;
    }
    void OnCancel() override { g_log.push_back("general:cancel"); }
};

class CPlayerPage : public CPropertyPage {
public:
    CPlayerPage() : CPropertyPage(IDD_PAGE_PLAYER)
    {
        // The title the application gives at run time, as its translated pages do.
        m_psp.dwFlags |= PSP_USETITLE;
        // The structure keeps the bare pointer, so the text must live as long as the page; a
        // literal does.
        m_psp.pszTitle = "Player settings";
    }
    CString title = "Kova";
    CString storedTitle;

    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_TITLE, title); }
    BOOL OnInitDialog() override
    {
        g_log.push_back("player:init");
        return CPropertyPage::OnInitDialog();
    }
    void OnOK() override
    {
        g_log.push_back("player:ok");
        storedTitle = title;
    }
    void OnCancel() override { g_log.push_back("player:cancel"); }
    // Refuses as many times as refuseApply says, then lets the base class proceed to OnOK. With
    // refuseApply at 1, the first OK logs "player:refused" and keeps the sheet open, and the
    // second is accepted.
    BOOL OnApply() override
    {
        if (refuseApply > 0) {
            --refuseApply;
            g_log.push_back("player:refused");
            return FALSE;
        }
        return CPropertyPage::OnApply();
    }
    int refuseApply = 0;
};

class CTestSheet : public CPropertySheet {
public:
    explicit CTestSheet(UINT startPage) : CPropertySheet("Options", nullptr, startPage)
    {
        // The pages are members of the sheet, already constructed when this body runs, and their
        // order here fixes their indices. They stay readable after the sheet's window is gone. No
        // parent is passed; a test that wants an owner sets m_pParentWnd before DoModal.
        AddPage(&general);
        AddPage(&player);
    }
    CGeneralPage general;
    CPlayerPage player;
    // Returns whether another step follows.
    std::function<bool(CTestSheet&, int)> script;
    // Remains -1 if the dialog was never initialised or had no tab control.
    int tabsAtInit = -1;

    BOOL OnInitDialog() override
    {
        // The base class goes first because the lines below use the finished sheet. The first step
        // is posted, not sent, so that it runs from the modal loop once this initialisation has
        // returned.
        BOOL result = CPropertySheet::OnInitDialog();
        HWND tabs = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
        tabsAtInit = tabs ? static_cast<int>(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0)) : -1;
        SetWindowText("Options of the test");
        PostMessage(WM_TEST_STEP, 0);
        return result;
    }

    DECLARE_MESSAGE_MAP()
public:
    // The step number travels in wParam. The next step is posted instead of called, so messages
    // queued by this one, such as a button press, can be handled in between. Scripts return false
    // from the step meant to close the sheet, so nothing more is posted to it.
    afx_msg LRESULT OnStep(WPARAM step, LPARAM)
    {
        if (script && script(*this, static_cast<int>(step)))
            PostMessage(WM_TEST_STEP, step + 1);
        return 0;
    }
};
BEGIN_MESSAGE_MAP(CTestSheet, CPropertySheet)
    ON_MESSAGE(WM_TEST_STEP, OnStep)
END_MESSAGE_MAP()

std::string TabText(HWND sheet, int index)
{
    HWND tabs = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    // Zeroed, so that a failed query gives an empty string and the comparison in the test fails
    // plainly.
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(tabs, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return text;
}

// BM_CLICK is sent, so the button's command has been handled by the time this returns. Callers can
// therefore click twice in a row and rely on the order.
void Click(HWND dialog, int id)
{
    ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

}  // namespace

TEST(PropertySheets, OKAppliesEveryCreatedPageFromTheStartPageOn)
{
    // With start page 0 and visitOther set, both pages get created and OK applies both. Without
    // the visit only the general page exists, and the player page must stay out of the log.
    struct Case {
        UINT startPage;
        bool visitOther;
        bool generalApplied, playerApplied;
    } cases[] = {
        {1, false, false, true},  // a page never shown is never created, so never applied
        {0, true, true, true},
        {0, false, true, false},
    };
    for (const Case& c : cases) {
        g_log.clear();
        kova::testing::ClearMessageBoxes();
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                   nullptr));
        CTestSheet sheet(c.startPage);
        sheet.m_pParentWnd = &owner;
        // Must be set before DoModal, which builds the sheet from m_psh.
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        std::string caption, tab0, tab1;
        // Starts as the opposite of what is expected later, so a script that never ran fails the
        // check. The same goes for activeAtStart, since -1 is no page index.
        BOOL ownerEnabled = TRUE;
        int activeAtStart = -1;
        sheet.script = [&](CTestSheet& s, int step) {
            HWND h = s.m_hWnd;
            if (step == 0) {
                char text[64] = {};
                ::GetWindowTextA(h, text, sizeof text);
                caption = text;
                tab0 = TabText(h, 0);
                tab1 = TabText(h, 1);
                // Has to be sampled while the sheet is running, because the owner is enabled again
                // once DoModal returns.
                ownerEnabled = owner.IsWindowEnabled();
                activeAtStart = s.GetActiveIndex();
                EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, ID_APPLY_BUTTON))) << "PSH_NOAPPLYNOW";
                CPropertyPage* first = s.GetActivePage();
                if (first == &s.general)
                    ::SetDlgItemTextA(first->m_hWnd, IDC_VOLUME, "75");
                else
                    ::SetDlgItemTextA(first->m_hWnd, IDC_TITLE, "Changed");
                if (c.visitOther) {
                    // 1 minus the index swaps the two pages: from 0 it goes to 1. Being shown is
                    // what creates the second page's window, so its field can be filled only after
                    // this.
                    s.SetActivePage(1 - static_cast<int>(c.startPage));
                    CPropertyPage* second = s.GetActivePage();
                    EXPECT_NE(first, second);
                    if (second == &s.player)
                        ::SetDlgItemTextA(second->m_hWnd, IDC_TITLE, "Changed");
                }
                Click(h, IDOK);
            }
            return false;
        };
        EXPECT_EQ(IDOK, sheet.DoModal()) << c.startPage;
        EXPECT_EQ(nullptr, sheet.m_hWnd);
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_FALSE(ownerEnabled);
        EXPECT_EQ(2, sheet.tabsAtInit);
        EXPECT_EQ("Options of the test", caption);
        EXPECT_EQ("General", tab0);
        EXPECT_EQ("Player settings", tab1);
        EXPECT_EQ(static_cast<int>(c.startPage), activeAtStart);

        EXPECT_EQ(c.generalApplied, Logged("general:ok")) << c.startPage << c.visitOther;
        EXPECT_EQ(c.playerApplied, Logged("player:ok")) << c.startPage << c.visitOther;
        if (c.generalApplied) {
            EXPECT_EQ(75, sheet.general.storedVolume);
        }
        if (c.playerApplied) {
            EXPECT_STREQ("Changed", sheet.player.storedTitle);
        }
        // A page's initialisation is logged only if its window was created, so with start page 1
        // the general page must have logged none.
        EXPECT_EQ(c.generalApplied, Logged("general:init"));
        EXPECT_TRUE(kova::testing::MessageBoxes().empty());
        owner.DestroyWindow();
    }
}

TEST(PropertySheets, PressButtonActsAsTheButton)
{
    struct Case {
        int button;
        INT_PTR result;
        bool applied;
        // Entry that must also be in the log, or null for no such check; only the cancel case has
        // one.
        const char* resetLog;
    } cases[] = {
        {PSBTN_OK, IDOK, true, nullptr},
        {PSBTN_CANCEL, IDCANCEL, false, "general:cancel"},
    };
    for (const Case& c : cases) {
        g_log.clear();
        CTestSheet sheet(0);
        sheet.script = [&](CTestSheet& s, int step) {
            if (step == 0) {
                ::SetDlgItemTextA(s.general.m_hWnd, IDC_VOLUME, "12");
                // From inside a page, as a double click in a page's list does.
                s.general.GetSheet()->PressButton(c.button);
            }
            return false;
        };
        EXPECT_EQ(c.result, sheet.DoModal()) << c.button;
        EXPECT_EQ(c.applied, Logged("general:ok")) << c.button;
        // After OK the typed 12 is stored. After Cancel the value stays at -1, which shows that
        // the text in the field was dropped.
        EXPECT_EQ(c.applied ? 12 : -1, sheet.general.storedVolume) << c.button;
        if (c.resetLog) {
            EXPECT_TRUE(Logged(c.resetLog)) << c.button;
        }
    }
}

TEST(PropertySheets, ApplyNowAppliesAndKeepsTheSheetOpen)
{
    g_log.clear();
    CTestSheet sheet(0);
    // Each flag starts opposite to its expected value, so the checks after DoModal also prove that
    // the script reached both steps.
    BOOL applyEnabledBefore = TRUE, applyEnabledAfterChange = FALSE, openAfterApply = FALSE;
    sheet.script = [&](CTestSheet& s, int step) {
        HWND h = s.m_hWnd;
        switch (step) {
        case 0:
            applyEnabledBefore = ::IsWindowEnabled(::GetDlgItem(h, ID_APPLY_BUTTON));
            ::SetDlgItemTextA(s.general.m_hWnd, IDC_VOLUME, "33");
            // Marking the page as modified is what turns on the Apply button; it is disabled until
            // then.
            s.general.SetModified(TRUE);
            applyEnabledAfterChange = ::IsWindowEnabled(::GetDlgItem(h, ID_APPLY_BUTTON));
            s.PressButton(PSBTN_APPLYNOW);
            // The result is examined in a step of its own, so the press has been dealt with even
            // if it was only queued.
            return true;
        case 1:
            openAfterApply = ::IsWindow(h) && ::IsWindowVisible(h);
            EXPECT_TRUE(Logged("general:ok"));
            EXPECT_EQ(33, s.general.storedVolume);
            s.PressButton(PSBTN_CANCEL);
            return false;
        }
        return false;
    };
    // Applied, then cancelled: the sheet reports the cancel.
    EXPECT_EQ(IDCANCEL, sheet.DoModal());
    EXPECT_FALSE(applyEnabledBefore);
    EXPECT_TRUE(applyEnabledAfterChange);
    EXPECT_TRUE(openAfterApply);
}

TEST(PropertySheets, InvalidValueKeepsTheSheetOpenOnItsPage)
{
    // "150" is a number out of range, "loud" is no number at all, and each has its own message.
    // The "-1" case shows that leaving the page by its tab runs the same check as OK.
    struct Case {
        const char* text;
        const char* message;
        bool byTab;  // leaving the page by its tab instead of OK
    } cases[] = {
        {"150", "Please enter an integer between 0 and 100.", false},
        {"loud", "Please enter an integer.", false},
        {"-1", "Please enter an integer between 0 and 100.", true},
    };
    for (const Case& c : cases) {
        g_log.clear();
        kova::testing::ClearMessageBoxes();
        CTestSheet sheet(0);
        sheet.script = [&](CTestSheet& s, int step) {
            HWND h = s.m_hWnd;
            switch (step) {
            case 0:
                ::SetDlgItemTextA(s.general.m_hWnd, IDC_VOLUME, c.text);
                if (c.byTab)
                    s.SetActivePage(1);
                else
                    Click(h, IDOK);
                return true;
            case 1:
                EXPECT_TRUE(::IsWindowVisible(h)) << c.text;
                // For the tab case this proves that the switch to page 1 was refused. The focus
                // must be back in the field that holds the bad value.
                EXPECT_EQ(&s.general, s.GetActivePage()) << c.text;
                EXPECT_EQ(::GetDlgItem(s.general.m_hWnd, IDC_VOLUME), ::GetFocus()) << c.text;
                EXPECT_FALSE(Logged("general:ok")) << c.text;
                // Mended, the same OK goes through.
                ::SetDlgItemTextA(s.general.m_hWnd, IDC_VOLUME, "100");
                // 100 is the upper limit itself and must be accepted, so no second message box
                // appears and the count after DoModal stays at one.
                Click(h, IDOK);
                return false;
            }
            return false;
        };
        EXPECT_EQ(IDOK, sheet.DoModal()) << c.text;
        ASSERT_EQ(1u, kova::testing::MessageBoxes().size()) << c.text;
        EXPECT_EQ(c.message, kova::testing::MessageBoxes()[0].text);
        EXPECT_EQ(100, sheet.general.storedVolume) << c.text;
    }
}

TEST(PropertySheets, RefusedApplyKeepsTheSheetOpenUntilItsEnd)
{
    struct Case {
        int secondPress;  // after the refusal
        INT_PTR result;
    } cases[] = {{PSBTN_OK, IDOK}, {PSBTN_CANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        g_log.clear();
        // Starts on the player page, so that the page which refuses is the one being applied; the
        // general page is never shown.
        CTestSheet sheet(1);
        sheet.player.refuseApply = 1;
        sheet.script = [&](CTestSheet& s, int step) {
            switch (step) {
            case 0:
                s.PressButton(PSBTN_OK);
                return true;
            case 1:
                EXPECT_TRUE(::IsWindowVisible(s.m_hWnd));
                EXPECT_EQ(&s.player, s.GetActivePage());
                EXPECT_TRUE(Logged("player:refused"));
                s.PressButton(c.secondPress);
                return false;
            }
            return false;
        };
        EXPECT_EQ(c.result, sheet.DoModal()) << c.secondPress;
        // The refused attempt must not have reached OnOK. After the cancel nothing is stored, and
        // only a second OK logs "player:ok".
        EXPECT_EQ(c.result == IDOK, Logged("player:ok")) << c.secondPress;
    }
}

// A sheet opened from a running sheet belongs to it: the first one is
// disabled under the second, and the second's validation box is its own.
TEST(PropertySheets, ASheetOpenedFromARunningSheetIsOwnedByIt)
{
    kova::testing::ClearMessageBoxes();
    // Neither sheet is given a parent here, so the owner of the inner one has to be found while it
    // opens.
    CTestSheet outer(0), inner(0);
    HWND outerWnd = nullptr, innerWnd = nullptr, innerOwner = nullptr;
    BOOL outerEnabledUnderInner = TRUE, outerEnabledAfter = FALSE;
    inner.script = [&](CTestSheet& s, int step) {
        if (step == 0) {
            innerWnd = s.m_hWnd;
            innerOwner = ::GetWindow(s.m_hWnd, GW_OWNER);
            outerEnabledUnderInner = ::IsWindowEnabled(outerWnd);
            ::SetDlgItemTextA(s.general.m_hWnd, IDC_VOLUME, "101");
            // 101 is one above the limit. The click returns only after the refusal and its message
            // box are over, so the Cancel that follows meets a sheet that is still open.
            Click(s.m_hWnd, IDOK);  // refused by the page's range check
            Click(s.m_hWnd, IDCANCEL);
        }
        return false;
    };
    outer.script = [&](CTestSheet& s, int step) {
        if (step == 0) {
            outerWnd = s.m_hWnd;
            // Runs a second modal loop inside the outer sheet's step. The outer script goes on
            // only when the inner sheet has closed, which is why the outer window can be checked
            // for being enabled again right after.
            EXPECT_EQ(IDCANCEL, inner.DoModal());
            outerEnabledAfter = ::IsWindowEnabled(outerWnd);
            Click(s.m_hWnd, IDCANCEL);
        }
        return false;
    };
    EXPECT_EQ(IDCANCEL, outer.DoModal());
    EXPECT_EQ(outerWnd, innerOwner);
    EXPECT_FALSE(outerEnabledUnderInner);
    EXPECT_TRUE(outerEnabledAfter);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    // The inner window no longer exists at this point; its handle is only compared as a value with
    // the owner recorded for the box.
    EXPECT_EQ(static_cast<void*>(innerWnd), boxes[0].owner);
}

// A sheet opens over the middle of its owner, as a dialog box does.
TEST(PropertySheets, OpensOverItsOwner)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 240, 160, 500, 420, nullptr,
                               nullptr));
    CTestSheet sheet(0);
    sheet.m_pParentWnd = &owner;
    // Filled by the script, since there is no window left to measure after DoModal.
    RECT seen = {};
    sheet.script = [&](CTestSheet& s, int) {
        ::GetWindowRect(s.m_hWnd, &seen);
        s.PressButton(PSBTN_CANCEL);
        return false;
    };
    EXPECT_EQ(IDCANCEL, sheet.DoModal());
    // The owner starts at 240 and is 500 wide, so its middle is 490; from 160 with a height of 420
    // it is 370. The tolerance of 1 allows for halving odd sizes in whole pixels.
    EXPECT_NEAR(240 + 250, (seen.left + seen.right) / 2, 1);
    EXPECT_NEAR(160 + 210, (seen.top + seen.bottom) / 2, 1);
    owner.DestroyWindow();
}
