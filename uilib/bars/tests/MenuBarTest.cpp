// The menu bar driven by real input: Alt and F10, the arrows, mnemonics, the
// move between popups and into a cascaded submenu, a click on the open button.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "UiTestIds.h"
#include "bars/MenuBar.h"

#include <string>
#include <vector>

namespace {

using uitest::IdleScript;
using uitest::Press;

class CMenuBarFrame : public CFrameWnd {
public:
    CMenuBar bar;
    IdleScript script;
    std::vector<HMENU> opened;  // popups as they open, the bar's and cascaded ones
    int keyMenuCommands = 0;    // SC_KEYMENU that reached the frame

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (bar.TranslateFrameMessage(pMsg))
            return TRUE;
        return CFrameWnd::PreTranslateMessage(pMsg);
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_ENTERIDLE && wp == MSGF_MENU)
            script.OnIdle();
        if (msg == WM_INITMENUPOPUP)
            opened.push_back(reinterpret_cast<HMENU>(wp));
        if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_KEYMENU)
            ++keyMenuCommands;
        return CFrameWnd::WindowProc(msg, wp, lp);
    }
    void PostNcDestroy() override {}  // the test owns the object
};

class MenuBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame_.Create(nullptr, "Menu bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(80, 80, 560, 360),
                                  nullptr, MAKEINTRESOURCEA(IDR_TEST_MENU)));
        ASSERT_NE(::GetMenu(frame_.m_hWnd), nullptr);
        ASSERT_TRUE(frame_.bar.Create(&frame_, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC,
                                      AFX_IDW_TOOLBAR + 9));
        EXPECT_EQ(frame_.bar.LoadMenu(IDR_TEST_MENU), nullptr) << "there was no menu before";
        menu_ = frame_.bar.GetMenu();
        ASSERT_NE(menu_, nullptr);
        frame_.RecalcLayout();
        frame_.SetForegroundWindow();
        frame_.SetFocus();
        Pump([&] { return ::GetMenu(frame_.m_hWnd) == nullptr; });
    }
    void TearDown() override
    {
        frame_.DestroyWindow();
        if (menu_)
            ::DestroyMenu(menu_);
    }
    bool Pump(const std::function<bool()>& done) { return uitest::PumpUntil(frame_.m_hWnd, done); }
    int Hot() { return static_cast<int>(frame_.bar.SendMessage(TB_GETHOTITEM)); }
    POINT ButtonCentre(int index)
    {
        CRect rc;
        frame_.bar.SendMessage(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rc));
        frame_.bar.ClientToScreen(&rc);
        return rc.CenterPoint();
    }
    HMENU Sub(int pos) const { return ::GetSubMenu(menu_, pos); }

    CMenuBarFrame frame_;
    HMENU menu_ = nullptr;
};

TEST_F(MenuBarFixture, TheMenuBecomesButtonsAndLeavesTheFrame)
{
    EXPECT_EQ(::GetMenu(frame_.m_hWnd), nullptr) << "the posted message took the frame's menu away";
    ASSERT_EQ(frame_.bar.GetCount(), 4);
    const char* texts[] = {"&File", "&Edit", "&Play", "&Help"};
    for (int i = 0; i < 4; ++i) {
        char text[32] = {};
        frame_.bar.SendMessage(TB_GETBUTTONTEXTA, i, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, texts[i]);
        EXPECT_EQ(frame_.bar.GetItemID(i), static_cast<UINT>(i));
    }
    // Two items with the same translated text share one toolbar string.
    HMENU twins = ::CreateMenu();
    ::AppendMenuA(twins, MF_POPUP, reinterpret_cast<UINT_PTR>(::CreatePopupMenu()), "&Same");
    ::AppendMenuA(twins, MF_POPUP, reinterpret_cast<UINT_PTR>(::CreatePopupMenu()), "&Same");
    ::AppendMenuA(twins, MF_POPUP, reinterpret_cast<UINT_PTR>(::CreatePopupMenu()), "&Other");
    EXPECT_EQ(frame_.bar.SetMenu(twins), menu_);
    TBBUTTON a = {}, b = {}, c = {};
    frame_.bar.SendMessage(TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&a));
    frame_.bar.SendMessage(TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&b));
    frame_.bar.SendMessage(TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&c));
    EXPECT_EQ(a.iString, b.iString);
    EXPECT_NE(a.iString, c.iString);
    EXPECT_EQ(frame_.bar.SetMenu(menu_), twins);
    ::DestroyMenu(twins);
}

TEST_F(MenuBarFixture, AltAndF10MakeTheFirstButtonHotAndTheArrowsMove)
{
    Press(VK_MENU);
    ASSERT_TRUE(Pump([&] { return frame_.bar.GetState() == CMenuBar::kHot; }));
    EXPECT_EQ(Hot(), 0);
    Press(VK_RIGHT);
    ASSERT_TRUE(Pump([&] { return Hot() == 1; }));
    Press(VK_LEFT);
    Press(VK_LEFT);
    ASSERT_TRUE(Pump([&] { return Hot() == 3; })) << "left of the first is the last";
    Press(VK_MENU);
    ASSERT_TRUE(Pump([&] { return frame_.bar.GetState() == CMenuBar::kIdle; }));
    EXPECT_EQ(Hot(), -1);
    EXPECT_EQ(frame_.keyMenuCommands, 0) << "the frame's own menu mode never starts";

    Press(VK_F10);
    ASSERT_TRUE(Pump([&] { return frame_.bar.GetState() == CMenuBar::kHot; }));
    EXPECT_EQ(Hot(), 0);
    Press(VK_ESCAPE);
    ASSERT_TRUE(Pump([&] { return frame_.bar.GetState() == CMenuBar::kIdle; }));
}

TEST_F(MenuBarFixture, MnemonicOpensItsPopupAndTheArrowsMoveOrCascade)
{
    // Alt+F opens File with "&Open" selected. Right on a plain item goes to
    // the next popup; down to "&Recent" and right opens the submenu instead;
    // Escape twice leaves the bar hot on Edit.
    HMENU file = Sub(0), edit = Sub(1), recent = ::GetSubMenu(Sub(0), 3);
    int trackedInEdit = -1;
    frame_.script.Add([] { Press(VK_RIGHT); });
    frame_.script.Add([&] {
        trackedInEdit = frame_.bar.GetTrackedButton();
        Press(VK_DOWN);
    });
    frame_.script.Add([] { Press(VK_LEFT); });   // back to File
    frame_.script.Add([] { Press(VK_DOWN); });   // Save
    frame_.script.Add([] { Press(VK_DOWN); });   // Recent, over the separator
    frame_.script.Add([] { Press(VK_RIGHT); });  // into the submenu
    frame_.script.Add([] { Press(VK_ESCAPE); });
    frame_.script.Add([] { Press(VK_ESCAPE); });
    frame_.SetFocus();
    uitest::AltPress('F');
    ASSERT_TRUE(Pump([&] { return frame_.script.Done() && frame_.bar.GetState() != CMenuBar::kOpen; }));
    std::vector<HMENU> expected = {file, edit, file, recent};
    EXPECT_EQ(frame_.opened, expected);
    EXPECT_EQ(trackedInEdit, 1);
    EXPECT_EQ(frame_.bar.GetState(), CMenuBar::kHot);
    EXPECT_EQ(Hot(), 0);
}

// Key codes are no characters: F1 has the code of 'p', the keypad's 5, 6
// and 8 those of 'e', 'f' and 'h'. With Alt none of them opens Play, Edit,
// File or Help, and Alt released after them leaves the bar alone, so that
// the next key reaches the edit (Alt with keypad digits types a character).
TEST_F(MenuBarFixture, OnlyCharacterKeysAreMnemonics)
{
    CEdit typed;
    ASSERT_TRUE(typed.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 120, 200, 150), &frame_, 200));
    typed.SetFocus();
    // Whatever opens by mistake is closed at its first idle moment.
    for (int i = 0; i < 8; ++i)
        frame_.script.Add([] { Press(VK_ESCAPE); });
    for (WORD key : {VK_F1, VK_F5, VK_F7, VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD8}) {
        uitest::AltPress(key);
        uitest::PumpUntil(frame_.m_hWnd, [] { return false; }, 200);
    }
    EXPECT_TRUE(frame_.opened.empty()) << frame_.opened.size() << " popups opened";
    EXPECT_EQ(frame_.bar.GetState(), CMenuBar::kIdle);
    Press('K');
    EXPECT_TRUE(Pump([&] { return typed.GetWindowTextLength() == 1; })) << "the key after them was swallowed";

    // A letter still opens its popup.
    frame_.script = IdleScript();
    frame_.script.Add([] { Press(VK_ESCAPE); });
    uitest::AltPress('F');
    ASSERT_TRUE(Pump([&] { return frame_.script.Done() && frame_.bar.GetState() != CMenuBar::kOpen; }));
    EXPECT_EQ(frame_.opened, std::vector<HMENU>{Sub(0)});
    Press(VK_ESCAPE);  // the bar, still hot
    typed.DestroyWindow();
}

TEST_F(MenuBarFixture, ClickingTheOpenButtonClosesItsPopup)
{
    frame_.script.Add([&] { uitest::Click(ButtonCentre(2)); });
    uitest::Click(ButtonCentre(2));
    ASSERT_TRUE(Pump([&] { return frame_.script.Done() && frame_.bar.GetState() == CMenuBar::kIdle; }));
    EXPECT_EQ(frame_.opened, std::vector<HMENU>{Sub(2)}) << "closed, and nothing else opened";
    EXPECT_EQ(frame_.bar.GetTrackedButton(), -1);
}

TEST_F(MenuBarFixture, PopupsOpenBesideTheBarOnTheSideAwayFromItsEdge)
{
    const RECT button = {100, 50, 140, 70};
    RECT desktop;
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    struct Case {
        DWORD align;
        POINT point;
        RECT exclude;
    };
    const Case cases[] = {
        {CBRS_ALIGN_TOP, {100, 70}, {desktop.left, desktop.top, desktop.right, 70}},
        {CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM, {100, 70}, {desktop.left, desktop.top, desktop.right, 70}},
        {CBRS_ALIGN_BOTTOM, {100, 50}, {desktop.left, 50, desktop.right, desktop.bottom}},
        {CBRS_ALIGN_LEFT, {140, 50}, {desktop.left, desktop.top, 140, desktop.bottom}},
        {CBRS_ALIGN_RIGHT, {100, 50}, {100, desktop.top, desktop.right, desktop.bottom}},
    };
    DWORD style = frame_.bar.GetBarStyle();
    for (const Case& c : cases) {
        frame_.bar.m_dwStyle = (style & ~CBRS_ALIGN_ANY) | c.align;
        TPMPARAMS tpm = {};
        POINT pt = frame_.bar.ComputeTrackPoint(button, tpm);
        EXPECT_EQ(pt.x, c.point.x) << c.align;
        EXPECT_EQ(pt.y, c.point.y) << c.align;
        EXPECT_TRUE(::EqualRect(&tpm.rcExclude, &c.exclude)) << c.align;
        EXPECT_EQ(tpm.cbSize, sizeof(TPMPARAMS));
    }
    frame_.bar.m_dwStyle = style;
}

}  // namespace
