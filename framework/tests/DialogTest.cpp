// Modal dialogs with data exchange, driven from inside their own modal loop by
// a message the dialog posts to itself once it is up.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include "TestEnv.h"
#include "res/DocViewIds.h"

#include <functional>
#include <string>

namespace {

const UINT WM_TEST_SCRIPT = WM_APP + 1;

class CSettingsDlg : public CDialog {
public:
    CSettingsDlg() : CDialog(IDD_SETTINGS) {}
    CString name = "Kova";
    int count = 7;
    UINT limit = 300;
    int loud = 1;
    int mode = 2;
    CString skin = "Blue";
    CComboBox skinBox;
    std::function<void(CSettingsDlg&)> script;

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
        for (const char* s : {"Black", "Blue", "Green"})
            ::SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        CDialog::OnInitDialog();
        PostMessage(WM_TEST_SCRIPT);
        return TRUE;
    }

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnScript(WPARAM, LPARAM)
    {
        if (script)
            script(*this);
        return 0;
    }
};
BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
    ON_MESSAGE(WM_TEST_SCRIPT, OnScript)
END_MESSAGE_MAP()

std::string ItemText(HWND dlg, int id)
{
    char buf[128] = {};
    ::GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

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
    dlg.script = [&](CSettingsDlg& d) {
        ran = true;
        HWND h = d.m_hWnd;
        EXPECT_EQ("Kova", ItemText(h, IDC_NAME));
        EXPECT_EQ("7", ItemText(h, IDC_COUNT));
        EXPECT_EQ("300", ItemText(h, IDC_LIMIT));
        EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(h, IDC_LOUD));
        EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(h, IDC_MODE_C));
        EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(h, IDC_MODE_A));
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
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_STREQ("Player", dlg.name);
    EXPECT_EQ(-3, dlg.count);
    EXPECT_EQ(4000000000u, dlg.limit);
    EXPECT_EQ(0, dlg.loud);
    EXPECT_EQ(0, dlg.mode);
    EXPECT_STREQ("Green", dlg.skin);
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

TEST(Dialog, ValidationFailureKeepsTheDialogOpenOnTheControl)
{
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
            Press(h, IDOK);
            EXPECT_TRUE(::IsWindow(h)) << c.text;
            ASSERT_EQ(1u, kova::testing::MessageBoxes().size()) << c.text;
            EXPECT_EQ(c.message, kova::testing::MessageBoxes()[0].text);
            EXPECT_EQ(::GetDlgItem(h, c.id), ::GetFocus()) << c.text;
            Press(h, IDCANCEL);
        };
        EXPECT_EQ(IDCANCEL, dlg.DoModal()) << c.text;
        // Text that is no number never reaches the member.
        if (c.id == IDC_COUNT && std::string(c.message) == "Please enter an integer.") {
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
        enabledDuring = owner.IsWindowEnabled();
        ownerSeen = ::GetWindow(d.m_hWnd, GW_OWNER);
        d.EndDialog(42);
    };
    EXPECT_EQ(42, dlg.DoModal());
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(owner.m_hWnd, ownerSeen);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();

    CDialog missing(4711);
    EXPECT_EQ(-1, missing.DoModal());
}

TEST(Dialog, ModelessLivesUntilDestroyed)
{
    CSettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS));
    EXPECT_FALSE(dlg.IsModal());
    EXPECT_EQ("Kova", ItemText(dlg.m_hWnd, IDC_NAME));
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_NAME, "Other");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_STREQ("Other", dlg.name);
    dlg.DestroyWindow();
    EXPECT_EQ(nullptr, dlg.m_hWnd);
}
