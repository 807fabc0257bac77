// Toolbar layout on a real toolbar control: button sizes at the versions of
// the common controls that measure wrapped buttons differently (the version
// is set through its seam, as Wine reports a newer one), wrapping, fitting,
// and the repaint of the place a moved toolbar left.
#include <gtest/gtest.h>

#include "TestUIApp.h"
#include "UiTestIds.h"
#include "InputScript.h"
#include "TestEnv.h"
#include "bars/MenuBar.h"

#include <vector>

namespace {

// Replaces the global version of the common controls for one scope and puts the old one back, also
// when a failed ASSERT leaves the test early. Under such a version the layout tests set flags in
// copies of the real control's button records and pass them to the sizing and wrapping methods.
// Expected sizes are built from the button and separator measures the fixture takes from the
// control. The later tests need real windows and messages instead: a bar that moves, a drop-down
// menu, and the warning about an old version.
class VersionScope {
public:
    explicit VersionScope(int version) : saved_(ComCtlVersion) { ComCtlVersion = version; }
    ~VersionScope() { ComCtlVersion = saved_; }

private:
    int saved_;
};

// The test toolbar: Open, Save, |, Copy, Paste, |, Play, Stop.
class ToolBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, "Toolbars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 640, 400)));
        ASSERT_TRUE(fix_.Create(frame_, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_TRUE(fix_.LoadToolBar(IDR_TEST_TOOLBAR));
        ASSERT_TRUE(flat_.Create(frame_, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR + 1));
        ASSERT_TRUE(flat_.LoadToolBar(IDR_TEST_TOOLBAR));
        // Kept as the untouched starting point. Tests copy these records and change the copies, so
        // neither the control nor another case sees the changes.
        buttons_ = Buttons(fix_);
        CRect rc;
        fix_.SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
        w_ = rc.Width();
        h_ = rc.Height();
        // Item 2 is the first separator.
        fix_.SendMessage(TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc));
        sep_ = rc.Width();
        // Failing here stops the test before its body runs, where the expected sizes take a button
        // to be wider than a separator.
        ASSERT_GT(w_, sep_);
        ASSERT_GT(sep_, 0);
    }
    void TearDown() override { frame_->DestroyWindow(); }
    static std::vector<TBBUTTON> Buttons(CToolBar& bar)
    {
        // The vector gets its full size first, because each message writes straight into its
        // element.
        std::vector<TBBUTTON> buttons(bar.SendMessage(TB_BUTTONCOUNT));
        for (size_t i = 0; i < buttons.size(); ++i)
            bar.SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&buttons[i]));
        return buttons;
    }
    static std::vector<int> Wraps(const std::vector<TBBUTTON>& buttons)
    {
        // The flag sits on the last item of a row, so {2, 5} means that rows end after both
        // separators.
        std::vector<int> wraps;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].fsState & TBSTATE_WRAP)
                wraps.push_back(static_cast<int>(i));
        return wraps;
    }

    CFrameWnd* frame_ = nullptr;
    CFixMFCToolBar fix_;
    CFlatToolBar flat_;
    std::vector<TBBUTTON> buttons_;
    int w_ = 0, h_ = 0, sep_ = 0;
};

TEST_F(ToolBarFixture, WrappedSeparatorsAndDropDownsMeasureByVersion)
{
    ASSERT_EQ(buttons_.size(), 8u);
    struct Case {
        int version;
        int index;        // wrapped
        BYTE style;       // added to the button's style
        bool flat;        // the flat toolbar keeps a wrapped drop-down's width
        CSize expected;
    };
    // A wrapped separator adds no width to its row, and its height becomes the gap below. With
    // buttons 22 high and separators 8 wide the gap is 19 at 470, 22 at 471 and 8 at 472.
    const Case cases[] = {
        {470, 2, 0, false, CSize(0, h_ - 3)},
        {471, 2, 0, false, CSize(0, h_)},
        {472, 2, 0, false, CSize(0, sep_)},
        {470, 6, TBSTYLE_DROPDOWN, false, CSize(0, h_)},
        {472, 6, TBSTYLE_DROPDOWN, false, CSize(0, h_)},
        {472, 6, TBSTYLE_DROPDOWN, true, CSize(w_, h_)},
        {472, 6, 0, false, CSize(w_, h_)},
    };
    for (const Case& c : cases) {
        VersionScope version(c.version);
        std::vector<TBBUTTON> buttons = buttons_;
        buttons[c.index].fsState |= TBSTATE_WRAP;
        buttons[c.index].fsStyle |= c.style;
        // Both bars are called through the base type, with the same records and version, so the
        // different widths of a wrapped drop-down come from the bar itself.
        CFixMFCToolBar& bar = c.flat ? static_cast<CFixMFCToolBar&>(flat_) : fix_;
        EXPECT_EQ(bar.GetButtonSize(buttons.data(), c.index), c.expected) << c.version << " button " << c.index;
        // An unwrapped button is what the control says.
        EXPECT_EQ(bar.GetButtonSize(buttons.data(), 0), CSize(w_, h_));
    }
}

TEST_F(ToolBarFixture, CalcSizeFollowsTheWrapFlags)
{
    struct Case {
        int version;
        std::vector<int> wraps;
        std::vector<int> hidden;
        int width, height;
    };
    // The width is that of the widest row. With w 23, h 22 and sep 8, breaks at 2 and 5 leave two
    // buttons in each row, 46 wide, and the height at 472 is 3 * 22 + 2 * 8 = 82. A break at 3
    // gives two rows of three buttons and a separator, 77 wide and 44 high.
    const Case cases[] = {
        {472, {}, {}, 6 * w_ + 2 * sep_, h_},
        {472, {}, {0, 2}, 5 * w_ + sep_, h_},
        // Wrapped at the separators: three rows and two gaps of the separator's height.
        {470, {2, 5}, {}, 2 * w_, 3 * h_ + 2 * (h_ - 3)},
        {471, {2, 5}, {}, 2 * w_, 5 * h_},
        {472, {2, 5}, {}, 2 * w_, 3 * h_ + 2 * sep_},
        // Wrapped at a button: no gap.
        {472, {3}, {}, 3 * w_ + sep_, 2 * h_},
    };
    for (const Case& c : cases) {
        VersionScope version(c.version);
        std::vector<TBBUTTON> buttons = buttons_;
        for (int i : c.wraps)
            buttons[i].fsState |= TBSTATE_WRAP;
        for (int i : c.hidden)
            buttons[i].fsState |= TBSTATE_HIDDEN;
        EXPECT_EQ(fix_.CalcSize(buttons.data(), static_cast<int>(buttons.size())), CSize(c.width, c.height))
            << c.version << " rows " << c.wraps.size();
    }
}

TEST_F(ToolBarFixture, WrapToolBarBreaksAtSeparatorsFirst)
{
    VersionScope version(472);
    struct Case {
        const char* name;
        int width;
        std::vector<int> wraps;
        int rows;
        int customControl;  // a separator with a command id, or -1
    };
    // At 3 * w + sep the row Open, Save, |, Copy is exactly full. Paste no longer fits, so the
    // break goes back to separator 2, and the second row breaks at 5 in the same way. At width w
    // no two buttons share a row, and the five breaks make six rows.
    const Case cases[] = {
        {"all in a row", 32767, {}, 1, -1},
        {"three buttons a row", 3 * w_ + sep_, {2, 5}, 3, -1},
        {"one button a row", w_, {0, 2, 3, 5, 6}, 6, -1},
        // A control on a separator is no place to break: the row breaks
        // before the button that does not fit instead.
        {"control in the separator", 3 * w_ + sep_, {3}, 2, 2},
    };
    for (const Case& c : cases) {
        std::vector<TBBUTTON> buttons = buttons_;
        for (TBBUTTON& b : buttons)
            b.fsState |= TBSTATE_WRAP;  // old flags do not count
        // The command id is what marks the separator as holding a control. The break then falls
        // after Copy at 3, and Paste, |, Play, Stop exactly fill the second row.
        if (c.customControl >= 0)
            buttons[c.customControl].idCommand = 999;
        EXPECT_EQ(fix_.WrapToolBar(buttons.data(), static_cast<int>(buttons.size()), c.width), c.rows) << c.name;
        EXPECT_EQ(Wraps(buttons), c.wraps) << c.name;
    }
}

TEST_F(ToolBarFixture, SizeToolBarFindsTheNarrowestFit)
{
    for (int ver : {470, 471, 472}) {
        VersionScope version(ver);
        // Horizontally: the fewest rows the length allows, as narrow as they go.
        std::vector<TBBUTTON> buttons = buttons_;
        int count = static_cast<int>(buttons.size());
        // The two spare pixels don't buy a fourth button, so three rows remain. They are then
        // narrowed from the length asked for to the two buttons each really needs.
        fix_.SizeToolBar(buttons.data(), count, 3 * w_ + sep_ + 2);
        EXPECT_EQ(Wraps(buttons), (std::vector<int>{2, 5})) << ver;
        EXPECT_EQ(fix_.CalcSize(buttons.data(), count).cx, 2 * w_) << ver;

        // The records still carry the breaks from the call before, so this also shows that old
        // wrapping is undone.
        fix_.SizeToolBar(buttons.data(), count, 32767);
        EXPECT_TRUE(Wraps(buttons).empty()) << ver;

        // Vertically: the narrowest wrapping not higher than the length.
        for (int length : {100, 3 * h_, 10 * h_}) {
            fix_.SizeToolBar(buttons.data(), count, length, TRUE);
            CSize fit = fix_.CalcSize(buttons.data(), count);
            EXPECT_LE(fit.cy, length) << ver << " length " << length;
            std::vector<TBBUTTON> narrower = buttons;
            // One pixel less than the fit is the nearest narrower try. It must turn out too high,
            // or no narrower after all because a row can't shrink below its widest item.
            fix_.WrapToolBar(narrower.data(), count, fit.cx - 1);
            CSize tighter = fix_.CalcSize(narrower.data(), count);
            EXPECT_TRUE(tighter.cy > length || tighter.cx >= fit.cx) << ver << " length " << length;
        }
    }
}

TEST_F(ToolBarFixture, DynamicLayoutCommitsTheWrapping)
{
    VersionScope version(472);
    // The two size styles exclude each other in meaning, so the fixed one is cleared before the
    // dynamic one is set.
    fix_.SetBarStyle((fix_.GetBarStyle() & ~CBRS_SIZE_FIXED) | CBRS_SIZE_DYNAMIC);
    // LM_COMMIT writes the wrapping into the control, which is why it can be read back from there
    // and not from a local copy.
    CSize size = fix_.CalcDynamicLayout(3 * w_ + sep_ + 2, LM_HORZ | LM_COMMIT);
    EXPECT_EQ(Wraps(Buttons(fix_)), (std::vector<int>{2, 5}));
    // Only a lower bound, as the gaps between the rows add to the height of the three rows.
    EXPECT_GE(size.cy, 3 * h_);
    // Docked horizontally, the bar goes back to a single row and the committed breaks disappear
    // from the control.
    fix_.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
    EXPECT_TRUE(Wraps(Buttons(fix_)).empty());
}

// ---- a toolbar outside a rebar repaints the place it left

TEST(FlatToolBarMove, TheAreaItLeftIsRepainted)
{
    HBRUSH green = ::CreateSolidBrush(RGB(0, 128, 0));
    CWnd parent;
    // The green brush is the class background, so any part of the parent that is erased turns
    // green. WS_CLIPCHILDREN keeps that painting off the toolbar.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), green), "Move",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 60, 60, 400, 300, nullptr, nullptr));
    CFlatToolBar bar;
    ASSERT_TRUE(bar.Create(&parent, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TEST_TOOLBAR));
    EXPECT_FALSE(bar.m_bInReBar);
    // Covers x from 10 to 260 and y from 10 to 50, so the point (200, 20) lies under the bar.
    // After the move to y 150 it is free.
    bar.SetWindowPos(nullptr, 10, 10, 250, 40, SWP_NOZORDER);
    parent.UpdateWindow();
    bar.UpdateWindow();
    HDC dc = ::GetDC(parent.m_hWnd);
    COLORREF before = ::GetPixel(dc, 200, 20);
    ::ReleaseDC(parent.m_hWnd, dc);
    ASSERT_NE(before, RGB(0, 128, 0)) << "the bar covers the point";

    // Moved without the system's redraw, as a frame's layout moves its bars.
    bar.SetWindowPos(nullptr, 10, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    // Paints only what has been marked invalid. The move had SWP_NOREDRAW, so the system marked
    // nothing, and the point turns green only if the toolbar itself invalidated the place it left.
    parent.UpdateWindow();
    dc = ::GetDC(parent.m_hWnd);
    COLORREF after = ::GetPixel(dc, 200, 20);
    ::ReleaseDC(parent.m_hWnd, dc);
    EXPECT_EQ(after, RGB(0, 128, 0));
    parent.DestroyWindow();
}

// ---- drop-down buttons and the version warning

class CDropDownFrame : public CFrameWnd {
public:
    uitest::IdleScript script;
    HWND menuWindow = nullptr;  // of the menu that fell idle last
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // An open menu runs its own message loop and keeps the test's code waiting. This message,
        // sent to the owner when the menu has nothing to do, is where the script gets its turn.
        if (msg == WM_ENTERIDLE && wp == MSGF_MENU) {
            // Set before the script runs, because the step reads it to find the popup's rectangle.
            menuWindow = reinterpret_cast<HWND>(lp);
            script.OnIdle();
        }
        return CFrameWnd::WindowProc(msg, wp, lp);
    }
    // CFrameWnd deletes itself here, which must not happen to a frame that lives on the stack.
    void PostNcDestroy() override {}
};

TEST(FlatToolBarDropDown, TheButtonsMenuOpensBelowIt)
{
    CDropDownFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "Drop-down", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 500, 300)));
    CFlatToolBar bar;
    ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TEST_TOOLBAR));
    bar.SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    int index = bar.CommandToIndex(ID_TEST_PLAY);
    bar.SetButtonStyle(index, bar.GetButtonStyle(index) | TBSTYLE_DROPDOWN);
    bar.AddDropDownMenu(ID_TEST_PLAY, IDR_TEST_MENU);
    // The style change can alter the button's size, so the layout is redone before the rectangle
    // is measured.
    frame.RecalcLayout();
    frame.SetForegroundWindow();

    CRect button;
    // TB_GETRECT takes a command id, where TB_GETITEMRECT takes an index. The result is turned
    // into screen coordinates to match those of the popup.
    bar.SendMessage(TB_GETRECT, ID_TEST_PLAY, reinterpret_cast<LPARAM>(&button));
    bar.ClientToScreen(&button);
    CRect popup;
    // Has to be queued before the notification is sent, as that call returns only after the menu
    // has closed. EndMenu closes it; without that the test would hang in the menu's loop.
    frame.script.Add([&] {
        ::GetWindowRect(frame.menuWindow, &popup);
        ::EndMenu();
    });
    // What the control sends when its arrow is pressed.
    NMTOOLBARA nm = {};
    nm.hdr.hwndFrom = bar.m_hWnd;
    nm.hdr.idFrom = bar.GetDlgCtrlID();
    nm.hdr.code = TBN_DROPDOWN;
    nm.iItem = ID_TEST_PLAY;
    frame.SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    EXPECT_TRUE(frame.script.Done()) << "no menu opened";
    EXPECT_EQ(popup.TopLeft(), CPoint(button.left, button.bottom));
    frame.DestroyWindow();
}

TEST(MenuBarVersion, OldCommonControlsAreReportedOnce)
{
    // Drops boxes recorded by earlier tests, which would spoil the count.
    kova::testing::ClearMessageBoxes();
    {
        VersionScope version(470);
        CMenuBar bar;
    }
    {
        VersionScope version(471);
        CMenuBar bar;
    }
    auto boxes = kova::testing::MessageBoxes();
    // Neither bar is given a window, so creating the object is enough for the check. 470 is below
    // the required 4.71 and gives the one box; 471 meets it and adds none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Warning: This program requires comctl32.dll version 4.71 or greater.");
    // The low four bits hold the set of buttons; the mask leaves out the icon and other flags.
    EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
    kova::testing::ClearMessageBoxes();
}

}  // namespace
