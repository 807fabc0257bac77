// Modal dialogs with data exchange, driven from inside their own modal loop by
// a message the dialog posts to itself once it is up.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include "TestEnv.h"
#include "res/DocViewIds.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Posted rather than sent, so it waits in the queue until the dialog's modal loop fetches it.
const UINT WM_TEST_SCRIPT = WM_APP + 1;

// The members start with values that the exchange writes into the controls and, on OK, reads back.
// A test sets script before DoModal; it then runs inside the modal loop with the dialog fully set
// up, and has to end the dialog itself or DoModal will not return.
class CSettingsDlg : public CDialog {
public:
    CSettingsDlg() : CDialog(IDD_SETTINGS) {}
    CString name = "Kova";
    int count = 7;
    UINT limit = 300;
    int loud = 1;
    // Zero-based position in the radio group that starts at IDC_MODE_A, so 2 means IDC_MODE_C.
    int mode = 2;
    CString skin = "Blue";
    CComboBox skinBox;
    std::function<void(CSettingsDlg&)> script;

    // One function serves both directions, and pDX knows which. Each DDV call has to come right
    // after the DDX call of its control, because a failed check puts the focus on the control
    // exchanged last.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_SKIN, skinBox);
        DDX_Text(pDX, IDC_NAME, name);
        DDV_MaxChars(pDX, name, 10);
        DDX_Text(pDX, IDC_COUNT, count);
        DDV_MinMaxInt(pDX, count, -5, 50);
        DDX_Text(pDX, IDC_LIMIT, limit);
        DDX_Check(pDX, IDC_LOUD, loud);
        DDX_Radio(pDX, IDC_MODE_A, mode);
        DDX_CBString(pDX, IDC_SKIN, skin);
    }
    BOOL OnInitDialog() override
    {
        // The list is filled before the exchange puts the selection in.
        HWND box = ::GetDlgItem(m_hWnd, IDC_SKIN);
        // The tests count on this order: Black is 0, Blue 1 and Green 2.
        for (const char* s : {"Black", "Blue", "Green"})
            ::SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // The base class runs the exchange that fills the controls, so the members' values are on
        // show before the script message is posted.
        CDialog::OnInitDialog();
        PostMessage(WM_TEST_SCRIPT);
        return TRUE;
    }

    int idleUpdates = 0;
    std::function<void(CSettingsDlg&)> onIdle;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnScript(WPARAM, LPARAM)
    {
        // A dialog without a script is allowed, and calling an empty std::function would throw.
        if (script)
            script(*this);
        return 0;
    }
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM)
    {
        ++idleUpdates;
        if (onIdle)
            onIdle(*this);
        return 0;
    }
};
BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
    ON_MESSAGE(WM_TEST_SCRIPT, OnScript)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

std::string ItemText(HWND dlg, int id)
{
    // Text beyond 127 characters is cut off. The zeroed buffer gives an empty string if the
    // control cannot be read.
    char buf[128] = {};
    ::GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

// Acts like a click on the button. The message is sent, not posted, so the effects of OK or Cancel
// can be checked as soon as this returns.
void Press(HWND dlg, int id)
{
    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
}

}  // namespace

TEST(Dialog, ExchangeFillsControlsAndCopiesBackOnOK)
{
    kova::testing::ClearMessageBoxes();
    CSettingsDlg dlg;
    bool ran = false;
    // Runs inside DoModal: first it checks what the members put into the controls, then it changes
    // each control and presses OK.
    dlg.script = [&](CSettingsDlg& d) {
        ran = true;
        HWND h = d.m_hWnd;
        EXPECT_EQ("Kova", ItemText(h, IDC_NAME));
        EXPECT_EQ("7", ItemText(h, IDC_COUNT));
        EXPECT_EQ("300", ItemText(h, IDC_LIMIT));
        EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(h, IDC_LOUD));
        EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(h, IDC_MODE_C));
        EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(h, IDC_MODE_A));
        // "Blue" was the second string added, hence index 1.
        EXPECT_EQ(1, d.skinBox.GetCurSel());
        EXPECT_EQ(d.skinBox.m_hWnd, ::GetDlgItem(h, IDC_SKIN));

        ::SetDlgItemTextA(h, IDC_NAME, "Player");
        ::SetDlgItemTextA(h, IDC_COUNT, " -3 ");
        ::SetDlgItemTextA(h, IDC_LIMIT, "4000000000");
        ::CheckDlgButton(h, IDC_LOUD, BST_UNCHECKED);
        ::CheckRadioButton(h, IDC_MODE_A, IDC_MODE_C, IDC_MODE_A);
        d.skinBox.SetCurSel(2);
        Press(h, IDOK);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(ran);
    // The window is gone after DoModal, but the members keep what OK copied into them.
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_STREQ("Player", dlg.name);
    // Typed as " -3 ": blanks around a number are accepted.
    EXPECT_EQ(-3, dlg.count);
    // Above the largest int, 2147483647, but within UINT, so the field must be read as unsigned.
    EXPECT_EQ(4000000000u, dlg.limit);
    EXPECT_EQ(0, dlg.loud);
    EXPECT_EQ(0, dlg.mode);
    EXPECT_STREQ("Green", dlg.skin);
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

// A combo box's value goes in and comes back out unchanged. An editable
// combo shows the value as typed and selects only the item equal to it; an
// empty value selects nothing in either kind, since every item starts with it.
TEST(Dialog, ComboExchangeGivesBackTheValueItWasGiven)
{
    // shown and selected are checked after the value goes in, readBack after it comes out. A
    // drop-down list can only show its own items, so "Gr" turns into "Green" and "Purple" shows
    // nothing, while the editable box keeps "Bl" as typed and selects nothing.
    struct Case {
        DWORD style;
        const char* value;
        const char* shown;
        int selected;
        const char* readBack;
    } cases[] = {
        {CBS_DROPDOWN, "", "", CB_ERR, ""},
        {CBS_DROPDOWN, "Blue", "Blue", 1, "Blue"},
        {CBS_DROPDOWN, "Bl", "Bl", CB_ERR, "Bl"},
        {CBS_DROPDOWN, "C:\\Music", "C:\\Music", CB_ERR, "C:\\Music"},
        {CBS_DROPDOWNLIST, "", "", CB_ERR, ""},
        {CBS_DROPDOWNLIST, "Green", "Green", 2, "Green"},
        {CBS_DROPDOWNLIST, "Gr", "Green", 2, "Green"},
        {CBS_DROPDOWNLIST, "Purple", "", CB_ERR, ""},
    };
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "combos", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    for (const Case& c : cases) {
        // For a child window the menu argument carries the control ID, by which the exchange finds
        // the box in parent.
        HWND box = ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VSCROLL | c.style, 0, 0, 150, 100,
                                     parent.GetSafeHwnd(), reinterpret_cast<HMENU>(IDC_SKIN), nullptr, nullptr);
        ASSERT_NE(box, nullptr);
        for (const char* s : {"Black", "Blue", "Green"})
            ::SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // A selection left over from an earlier value must not survive.
        ::SendMessageA(box, CB_SETCURSEL, 0, 0);
        const std::string label = std::string(c.style == CBS_DROPDOWN ? "edit " : "list ") + "\"" + c.value + "\"";

        CString value = c.value;
        // FALSE copies from the variable to the control; the second exchange below uses TRUE for
        // the way back.
        CDataExchange out(&parent, FALSE);
        DDX_CBString(&out, IDC_SKIN, value);
        EXPECT_EQ(c.shown, ItemText(parent.GetSafeHwnd(), IDC_SKIN)) << label;
        EXPECT_EQ(c.selected, ::SendMessageA(box, CB_GETCURSEL, 0, 0)) << label;

        // A value found in no row, so an exchange that leaves the variable untouched is noticed.
        CString back = "stale";
        CDataExchange in(&parent, TRUE);
        DDX_CBString(&in, IDC_SKIN, back);
        EXPECT_STREQ(c.readBack, back) << label;
        ::DestroyWindow(box);
    }
    parent.DestroyWindow();
}

TEST(Dialog, ValidationFailureKeepsTheDialogOpenOnTheControl)
{
    // "99999999999" does not fit an int, so it counts as no integer rather than as out of range.
    // "Far too long a name" has 19 characters against a limit of 10.
    struct Case {
        int id;
        const char* text;
        const char* message;
    } cases[] = {
        {IDC_COUNT, "12abc", "Please enter an integer."},
        {IDC_COUNT, "51", "Please enter an integer between -5 and 50."},
        {IDC_COUNT, "99999999999", "Please enter an integer."},
        {IDC_LIMIT, "-1", "Please enter a positive integer."},
        {IDC_LIMIT, "", "Please enter a positive integer."},
        {IDC_NAME, "Far too long a name", "Enter no more than 10 characters."},
    };
    for (const Case& c : cases) {
        kova::testing::ClearMessageBoxes();
        CSettingsDlg dlg;
        int before = dlg.count;
        dlg.script = [&](CSettingsDlg& d) {
            HWND h = d.m_hWnd;
            ::SetDlgItemTextA(h, c.id, c.text);
            // OK has to be refused: the window stays, one message box explains why, and the focus
            // goes to the faulty control.
            Press(h, IDOK);
            EXPECT_TRUE(::IsWindow(h)) << c.text;
            ASSERT_EQ(1u, kova::testing::MessageBoxes().size()) << c.text;
            EXPECT_EQ(c.message, kova::testing::MessageBoxes()[0].text);
            EXPECT_EQ(::GetDlgItem(h, c.id), ::GetFocus()) << c.text;
            // Only Cancel gets out now, as it closes the dialog without validating.
            Press(h, IDCANCEL);
        };
        EXPECT_EQ(IDCANCEL, dlg.DoModal()) << c.text;
        // Text that is no number never reaches the member.
        if (c.id == IDC_COUNT && std::string(c.message) == "Please enter an integer.") {
            // "51" is not checked here, since its range check comes after DDX_Text and the member
            // may already hold the number.
            EXPECT_EQ(before, dlg.count);
        }
    }
}

TEST(Dialog, ModalDisablesItsOwnerAndMissingTemplateFails)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    CSettingsDlg dlg;
    dlg.m_pParentWnd = &owner;
    BOOL enabledDuring = TRUE;
    HWND ownerSeen = nullptr;
    dlg.script = [&](CSettingsDlg& d) {
        // Noted while the dialog is up, because the owner is enabled again by the time DoModal
        // returns.
        enabledDuring = owner.IsWindowEnabled();
        ownerSeen = ::GetWindow(d.m_hWnd, GW_OWNER);
        // The value given to EndDialog becomes DoModal's result.
        d.EndDialog(42);
    };
    EXPECT_EQ(42, dlg.DoModal());
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(owner.m_hWnd, ownerSeen);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();

    // There is no dialog template with this ID, so DoModal reports -1 instead of running a loop.
    CDialog missing(4711);
    EXPECT_EQ(-1, missing.DoModal());
}

// A dialog box opens over the middle of its owner, stays whole on the screen
// when the owner sits at an edge, takes the screen's middle when the owner is
// hidden, and keeps a place it gave itself.
TEST(Dialog, OpensOverItsOwnerAndStaysOnTheScreen)
{
    // The desktop without the taskbar. A dialog has to fit inside this area, not just on the
    // screen.
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The first owner spans 300 to 700 and 200 to 500, so the centre must be 500, 350. The corner
    // owners are so small that a dialog centred over them would stick out and has to be pushed
    // back in.
    struct Case {
        const char* what;
        RECT owner;
        bool visible;
        bool placesItself;
        int centreX, centreY;  // expected; -1: only kept on the screen
    } cases[] = {
        {"in the middle of the owner", {300, 200, 700, 500}, true, false, 500, 350},
        {"the owner at the bottom-right corner", {work.right - 120, work.bottom - 80, work.right - 20, work.bottom - 20},
         true, false, -1, -1},
        {"the owner at the top-left corner", {work.left, work.top, work.left + 60, work.top + 40}, true, false, -1, -1},
        {"a hidden owner", {10, 10, 110, 60}, false, false, (work.left + work.right) / 2, (work.top + work.bottom) / 2},
        {"placed by itself", {300, 200, 700, 500}, true, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | (c.visible ? WS_VISIBLE : 0),
                                   c.owner.left, c.owner.top, c.owner.right - c.owner.left,
                                   c.owner.bottom - c.owner.top, nullptr, nullptr));
        // Moves itself only after the base OnInitDialog, as a real dialog would, and the
        // framework's centring must not undo that.
        struct Placed : CSettingsDlg {
            bool placesItself = false;
            BOOL OnInitDialog() override
            {
                BOOL result = CSettingsDlg::OnInitDialog();
                if (placesItself)
                    SetWindowPos(nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                return result;
            }
        } dlg;
        dlg.placesItself = c.placesItself;
        dlg.m_pParentWnd = &owner;
        RECT seen = {};
        // The rectangle is read from the script, when placing is over and the window still exists.
        dlg.script = [&](CSettingsDlg& d) {
            ::GetWindowRect(d.m_hWnd, &seen);
            d.EndDialog(IDOK);
        };
        EXPECT_EQ(IDOK, dlg.DoModal());
        if (c.placesItself) {
            EXPECT_EQ(33, seen.left);
            EXPECT_EQ(44, seen.top);
        } else {
            EXPECT_GE(seen.left, work.left);
            EXPECT_GE(seen.top, work.top);
            EXPECT_LE(seen.right, work.right);
            EXPECT_LE(seen.bottom, work.bottom);
        }
        if (c.centreX >= 0) {
            // One pixel of slack, because halving an odd size rounds.
            EXPECT_NEAR(c.centreX, (seen.left + seen.right) / 2, 1);
            EXPECT_NEAR(c.centreY, (seen.top + seen.bottom) / 2, 1);
        }
        owner.DestroyWindow();
    }
}

TEST(Dialog, ModalDialogDestroyedWithoutEndDialogEndsItsRun)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    CSettingsDlg dlg;
    dlg.m_pParentWnd = &owner;
    // Destroys the window behind the loop's back. DoModal must still return, with IDCANCEL, and
    // enable the owner again.
    dlg.script = [](CSettingsDlg& d) { ::DestroyWindow(d.m_hWnd); };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

TEST(Dialog, ModelessLivesUntilDestroyed)
{
    CSettingsDlg dlg;
    // Create returns at once and no loop runs here, so the test reads the controls directly.
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS));
    EXPECT_FALSE(dlg.IsModal());
    EXPECT_EQ("Kova", ItemText(dlg.m_hWnd, IDC_NAME));
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_NAME, "Other");
    // Copies the controls into the members on demand, with no OK involved.
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_STREQ("Other", dlg.name);
    dlg.DestroyWindow();
    EXPECT_EQ(nullptr, dlg.m_hWnd);
}

// A dialog opened while another runs belongs to the running one: the first is
// disabled under the second, and message boxes (a failed validation among
// them) are owned by the innermost dialog, not by the main window that the
// first dialog has already disabled.
TEST(Dialog, NestedModalWindowsAreOwnedByTheInnermostRunningOne)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    // Neither dialog is given a parent, so the outer one has to find its owner through the
    // application's main window.
    AfxGetApp()->m_pMainWnd = &main;
    kova::testing::ClearMessageBoxes();

    CSettingsDlg outer, inner;
    HWND outerWnd = nullptr, innerWnd = nullptr, outerOwner = nullptr, innerOwner = nullptr;
    BOOL mainEnabled = TRUE, outerEnabledUnderInner = TRUE, outerEnabledAfter = FALSE;
    // Runs in the inner loop, nested in the outer dialog's script. 51 is over the limit of 50, so
    // OK raises a validation box that the inner dialog must own, and Cancel then ends the inner
    // run.
    inner.script = [&](CSettingsDlg& d) {
        innerWnd = d.m_hWnd;
        innerOwner = ::GetWindow(d.m_hWnd, GW_OWNER);
        outerEnabledUnderInner = outer.IsWindowEnabled();
        ::SetDlgItemTextA(d.m_hWnd, IDC_COUNT, "51");
        Press(d.m_hWnd, IDOK);  // refused: the box says why
        Press(d.m_hWnd, IDCANCEL);
    };
    outer.script = [&](CSettingsDlg& d) {
        outerWnd = d.m_hWnd;
        outerOwner = ::GetWindow(d.m_hWnd, GW_OWNER);
        mainEnabled = main.IsWindowEnabled();
        AfxMessageBox("from the outer dialog");
        // Blocks here until the inner dialog is done. The outer one must be enabled again right
        // afterwards, which the next line notes.
        EXPECT_EQ(IDCANCEL, inner.DoModal());
        outerEnabledAfter = d.IsWindowEnabled();
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, outer.DoModal());
    // main is a local variable, so the application must not keep a pointer to it.
    AfxGetApp()->m_pMainWnd = nullptr;

    EXPECT_EQ(main.m_hWnd, outerOwner);
    EXPECT_FALSE(mainEnabled);
    EXPECT_EQ(outerWnd, innerOwner);
    EXPECT_FALSE(outerEnabledUnderInner);
    EXPECT_TRUE(outerEnabledAfter);
    EXPECT_TRUE(main.IsWindowEnabled());
    auto boxes = kova::testing::MessageBoxes();
    // In order of appearance: the outer dialog's box was shown before the inner one opened, the
    // refused count came second.
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("from the outer dialog", boxes[0].text);
    EXPECT_EQ("Please enter an integer between -5 and 50.", boxes[1].text);
    EXPECT_EQ(static_cast<void*>(outerWnd), boxes[0].owner);
    EXPECT_EQ(static_cast<void*>(innerWnd), boxes[1].owner);
    main.DestroyWindow();
}

namespace {

const UINT WM_TEST_PING = WM_APP + 20;

// A user-interface thread whose whole life is one modal dialog: the thread
// messages posted to it meanwhile are handled; once they are, the dialog's
// idle update posts the last one, which ends the dialog.
class CDialogThread : public CWinThread {
    DECLARE_DYNCREATE(CDialogThread)
public:
    // Filled by the thread and read by the test only after the wait for the thread has ended, so
    // no lock is used.
    std::vector<LPARAM> pings;
    INT_PTR result = 0;
    // Kept so that the test can still close the dialog if the pings never arrive.
    HWND dialog = nullptr;

    BOOL InitInstance() override
    {
        CSettingsDlg dlg;
        // Thread messages carry no window, so the modal loop itself has to pass them to the
        // thread's message map. The pointer in wParam stays valid because dlg lives on this stack
        // until DoModal returns.
        dlg.script = [this](CSettingsDlg& d) {
            dialog = d.m_hWnd;
            for (LPARAM i = 1; i <= 2; ++i)
                PostThreadMessage(WM_TEST_PING, reinterpret_cast<WPARAM>(&d), i);
        };
        dlg.onIdle = [this](CSettingsDlg& d) {
            // Waits until both pings have been handled. After ping 3 the size is 3, so nothing
            // more is posted.
            if (pings.size() == 2)
                PostThreadMessage(WM_TEST_PING, reinterpret_cast<WPARAM>(&d), 3);
        };
        result = dlg.DoModal();
        // FALSE keeps the thread from entering its own message loop, so it ends as soon as the
        // dialog does.
        return FALSE;  // nothing more to run
    }

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnPing(WPARAM wParam, LPARAM lParam)
    {
        pings.push_back(lParam);
        // Ends the dialog from the message map of the thread, not of the dialog, which proves that
        // the running loop dispatches there.
        if (lParam == 3)
            reinterpret_cast<CDialog*>(wParam)->EndDialog(IDOK);
    }
};

IMPLEMENT_DYNCREATE(CDialogThread, CWinThread)

BEGIN_MESSAGE_MAP(CDialogThread, CWinThread)
    ON_THREAD_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

}  // namespace

TEST(Dialog, ThreadMessagesAndIdleUpdatesGoOnWhileADialogRuns)
{
    // Started suspended so that m_bAutoDelete can be cleared before the thread runs. Otherwise the
    // object could delete itself at the end, and result and pings would be gone before the test
    // reads them.
    auto* thread = static_cast<CDialogThread*>(
        AfxBeginThread(RUNTIME_CLASS(CDialogThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(nullptr, thread);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    DWORD waited = ::WaitForSingleObject(thread->m_hThread, 10000);
    if (waited != WAIT_OBJECT_0) {
        // The pings were lost: close the dialog so that the thread can end.
        ::PostMessageA(thread->dialog, WM_COMMAND, IDCANCEL, 0);
        ::WaitForSingleObject(thread->m_hThread, 10000);
    }
    // waited still holds the outcome of the first wait, so a thread that had to be closed by the
    // fallback fails the test even though it ended.
    EXPECT_EQ(WAIT_OBJECT_0, waited);
    EXPECT_EQ(IDOK, thread->result);
    EXPECT_EQ((std::vector<LPARAM>{1, 2, 3}), thread->pings);
    // With automatic deletion off, the test owns the thread object.
    delete thread;
}
