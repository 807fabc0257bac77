// The owner-drawn list driven by real keys and clicks: the keys' commands
// recorded by a test subclass, label and sub-item edits ended by Enter, Esc or
// a click elsewhere, header clicks sorting, and the list view's own clicks
// and drags still reported.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "TestUIApp.h"
#include "list/UIODListCtrl.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each override notes its call as text with the item and column, such as "Menu 2 0", and the tests
// wait for exactly that text. Changing a format here means changing the expected strings too.
class RecordingList : public CUIODListCtrl {
public:
    void Refresh() override { calls.push_back("Refresh"); }
    void ShowProperties(int nItem) override { calls.push_back("Properties " + std::to_string(nItem)); }
    void ShowContextMenu(int nItem, int nCol, CPoint pt) override
    {
        calls.push_back("Menu " + std::to_string(nItem) + " " + std::to_string(nCol));
        menuPoint = pt;
    }
    BOOL OnRename(int nItem, int nCol, const CString& text) override
    {
        calls.push_back("Rename " + std::to_string(nItem) + " " + std::to_string(nCol) + " " + static_cast<LPCSTR>(text));
        return acceptRename;
    }
    // A row named "keep" refuses to be deleted; the others allow it.
    BOOL CanDeleteItem(int nItem) override { return GetItemText(nItem, 0) != "keep"; }
    // Nobody allows a drag here, so no OLE drag runs (ListDragTest.cpp runs one).
    DROPEFFECT OnBeginDrag(const int*, COleDataSource*) override { return 0; }
    std::vector<std::string> calls;
    CPoint menuPoint;
    BOOL acceptRename = TRUE;
};

// The parent records what the list view itself reports.
class NotifyParent : public CWnd {
public:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == NM_CLICK)
            clicks++;
        if (hdr->code == LVN_BEGINDRAG)
            drags++;
        // The message still takes its normal way after it was counted, so watching does not change
        // how the list behaves.
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // lParam carries the index of the column whose width changed.
        if (message == WM_UILIST_WIDTHCHANGED)
            widthColumn = static_cast<int>(lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int clicks = 0;
    int drags = 0;
    // Column 0 is a valid answer, so -1 stands for no message yet.
    int widthColumn = -1;
};

class ListInput : public ::testing::Test {
protected:
    // Builds four rows whose second column holds the length of the name: 5, 4, 5 and 5. "keep" is
    // the single shortest one, which the sorting test relies on.
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "List",
                                     WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 520, 380), nullptr, 0));
        ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
                                 CRect(0, 0, 480, 320), &parent_, 100));
        list_.InitListCtrl("Name Size Type");
        for (const char* name : {"alpha", "keep", "gamma", "delta"}) {
            int item = list_.AddItem();
            list_.SetItemText(item, 0, name);
            list_.SetItemText(item, 1, static_cast<int>(std::strlen(name)), CUIODListCtrl::e_Numeric);
            list_.SetItemText(item, 2, "file");
        }
        // The tests send real input, which goes to the window with the focus, so the list must
        // have it before the first key.
        parent_.SetForegroundWindow();
        list_.SetFocus();
        Pump();
    }
    // Destroying the parent window takes the child list's window with it while both C++ objects
    // are still alive.
    void TearDown() override { parent_.DestroyWindow(); }

    // The condition is never true, so this handles messages until the time limit; it suits waits
    // that have no visible result to ask for.
    void Pump() { uitest::PumpUntil(parent_.GetSafeHwnd(), [] { return false; }, 50); }
    bool PumpUntil(const std::function<bool()>& done) { return uitest::PumpUntil(parent_.GetSafeHwnd(), done, 5000); }
    void Select(std::initializer_list<int> items)
    {
        // Index -1 addresses all items, so the old selection and focus are cleared before the new
        // ones are set. As one item at a time has the focus, it ends on the last index given.
        list_.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int i : items)
            list_.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    bool Called(const std::string& call)
    {
        for (const auto& c : list_.calls)
            if (c == call)
                return true;
        return false;
    }
    // A point inside the cell, 10 pixels from its left edge and at half its height, in screen
    // coordinates as the mouse input needs.
    CPoint CellPoint(int item, int col)
    {
        CRect rc;
        list_.GetSubItemRect(item, col, LVIR_LABEL, rc);
        CPoint pt(rc.left + 10, rc.CenterPoint().y);
        list_.ClientToScreen(&pt);
        return pt;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < list_.GetItemCount(); i++)
            names.emplace_back(static_cast<LPCSTR>(list_.GetItemText(i, 0)));
        return names;
    }

    NotifyParent parent_;
    RecordingList list_;
};

TEST_F(ListInput, KeysPostTheirCommands)
{
    Select({2});
    uitest::Press(VK_F5);
    ASSERT_TRUE(PumpUntil([&] { return Called("Refresh"); }));
    uitest::AltPress(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Called("Properties 2"); }));
    // Shift is held down around F10, the keyboard's way to a context menu. No cell was clicked, so
    // the column reported is 0.
    uitest::Key(VK_SHIFT, false);
    uitest::Press(VK_F10);
    uitest::Key(VK_SHIFT, true);
    ASSERT_TRUE(PumpUntil([&] { return Called("Menu 2 0"); }));

    list_.calls.clear();
    // With nothing selected the menu is expected for item -1, at the client area's origin.
    Select({});
    uitest::Key(VK_SHIFT, false);
    uitest::Press(VK_F10);
    uitest::Key(VK_SHIFT, true);
    ASSERT_TRUE(PumpUntil([&] { return Called("Menu -1 0"); }));
    CPoint origin(0, 0);
    list_.ClientToScreen(&origin);
    EXPECT_EQ(list_.menuPoint, origin) << "nothing selected: the control's top-left";
}

// Del deletes what CanDeleteItem allows and deselects the rest; in an open
// label edit it deletes characters instead.
TEST_F(ListInput, DelDeletesTheAllowedItemsUnlessAnEditIsOpen)
{
    // alpha, keep and gamma are selected. "keep" refuses, so two of the four rows remain: keep and
    // the unselected delta.
    Select({0, 1, 2});
    uitest::Press(VK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return list_.GetItemCount() == 2; }));
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep", "delta"}));

    // Row 1 is delta now that the rows above it are gone.
    Select({1});
    uitest::Press(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return list_.GetEditControl() != nullptr; }));
    // The edit opens with its text selected. Home drops that selection and puts the caret in
    // front, so Del takes just the "d" and leaves "elta".
    uitest::Press(VK_HOME);
    uitest::Press(VK_DELETE);
    uitest::Press(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Called("Rename 1 0 elta"); }));
    // Still two rows: the Del key went to the edit and not to the list.
    EXPECT_EQ(list_.GetItemCount(), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep", "elta"}));
}

TEST_F(ListInput, F2WithARefusedRenameKeepsTheText)
{
    list_.acceptRename = FALSE;
    Select({0});
    uitest::Press(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return list_.GetEditControl() != nullptr; }));
    // The key replaces the selected name, and without Shift it types a small letter, hence the "x"
    // in the expected call.
    uitest::Press('X');
    uitest::Press(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Called("Rename 0 0 x"); }));
    EXPECT_EQ(list_.GetItemText(0, 0), "alpha");
}

// Sub-item edits end by Enter (the text is taken), Esc (nothing changes) or a
// click elsewhere (the text is taken).
TEST_F(ListInput, SubItemEditsEndByEnterEscOrAClickElsewhere)
{
    struct {
        WORD endKey;  // 0: a click on another row
        const char* expected;
    } const cases[] = {{VK_RETURN, "ab"}, {VK_ESCAPE, "file"}, {0, "ab"}};
    for (const auto& c : cases) {
        // Each case starts from "file" again; otherwise the "ab" of the case before would still be
        // there when Esc is tested.
        list_.SetItemText(3, 2, "file");
        CEdit* edit = list_.EditSubItem(3, 2);
        ASSERT_NE(edit, nullptr);
        // The window handle is kept because the test asks about the edit after it has ended, when
        // the CEdit object may no longer be usable.
        HWND hwnd = edit->GetSafeHwnd();
        // Keys typed before the edit has the focus would go to the list.
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == hwnd; }));
        uitest::Press('A');
        uitest::Press('B');
        Pump();
        if (c.endKey)
            uitest::Press(c.endKey);
        else
            uitest::Click(CellPoint(0, 0));
        ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(hwnd); }));
        EXPECT_EQ(list_.GetItemText(3, 2), c.expected) << c.endKey;
    }
    // With sub-item editing off no edit is made. It is switched on again so that the next refusal
    // comes from the column alone: the list has three and is asked for index 7.
    list_.m_bSubItemEdit = FALSE;
    EXPECT_EQ(list_.EditSubItem(3, 2), nullptr);
    list_.m_bSubItemEdit = TRUE;
    EXPECT_EQ(list_.EditSubItem(3, 7), nullptr) << "no such column";
}

// Typing past the edit's right edge widens it to the text and 5 pixels more,
// up to the list's right edge; after that the text scrolls.
TEST_F(ListInput, SubItemEditWidensWithItsTextUpToTheListsEdge)
{
    CEdit* edit = list_.EditSubItem(0, 2);
    ASSERT_NE(edit, nullptr);
    HWND hwnd = edit->GetSafeHwnd();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == hwnd; }));
    auto rectOf = [&] {
        CRect rc;
        ::GetWindowRect(hwnd, &rc);
        // The rectangle is turned into the list's client coordinates, so it can be compared with
        // the client area below.
        list_.ScreenToClient(&rc);
        return rc;
    };
    const CRect first = rectOf();
    // Measures the edit's present text in the list's font, so the expected widths follow the
    // machine's font instead of fixed numbers.
    auto textWidth = [&] {
        char text[256] = "";
        ::GetWindowTextA(hwnd, text, sizeof text);
        HDC dc = ::GetDC(hwnd);
        HGDIOBJ old = ::SelectObject(dc, list_.GetFont()->GetSafeHandle());
        SIZE size{};
        ::GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(hwnd, dc);
        return static_cast<int>(size.cx);
    };
    // The first letter replaces the selected "file", so the text's length equals the number of
    // keys typed.
    int typed = 0;
    // Types until the text needs clearly more room than the edit had. With a first width of 100
    // the loop ends once the text is wider than 115 pixels, as 115 + 5 is still within 120.
    while (textWidth() + 5 <= first.Width() + 20) {
        uitest::Press('W');
        typed++;
        ASSERT_TRUE(PumpUntil([&] { return ::GetWindowTextLengthA(hwnd) == typed; }));
    }
    CRect wider = rectOf();
    // The edit grows to the right only; its left edge stays on the cell.
    EXPECT_EQ(wider.left, first.left);
    EXPECT_EQ(wider.Width(), textWidth() + 5);
    CRect client;
    list_.GetClientRect(&client);
    // A text as wide as the whole client area cannot fit from the third column on, so the edit
    // must have reached the list's right edge.
    while (textWidth() < client.Width()) {
        uitest::Press('W');
        typed++;
        ASSERT_TRUE(PumpUntil([&] { return ::GetWindowTextLengthA(hwnd) == typed; }));
    }
    EXPECT_EQ(rectOf().right, client.right) << "no further than the list";
    EXPECT_EQ(rectOf().top, first.top);
    // Esc also throws away the long text, so the cell shows "file" again.
    uitest::Press(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(hwnd); }));
    EXPECT_EQ(list_.GetItemText(0, 2), "file");
}

TEST_F(ListInput, HeaderClicksSortAndFlip)
{
    CRect header;
    // The header item's rectangle is in the header's own client coordinates, so that control
    // converts the point to the screen.
    list_.GetHeaderCtrl()->GetItemRect(1, &header);
    CPoint pt = header.CenterPoint();
    list_.GetHeaderCtrl()->ClientToScreen(&pt);
    uitest::Click(pt);
    // Another column than the last sorted one starts ascending: by length.
    ASSERT_TRUE(PumpUntil([&] { return Names()[0] == "keep"; }));
    EXPECT_TRUE(list_.GetSortAscending());
    // Away from the first click, so the two are not a double click.
    uitest::Click(CPoint(pt.x + 20, pt.y));
    // The second click turns the order round, and "keep" goes from first to last. The other names
    // have equal lengths, so their order among themselves is not checked.
    ASSERT_TRUE(PumpUntil([&] { return Names()[3] == "keep"; }));
    EXPECT_FALSE(list_.GetSortAscending());
    EXPECT_EQ(list_.m_HeaderCtrl.m_nSortCol, 1);
}

// The list passes the button's release on: Wine's list view reports its
// clicks there.
TEST_F(ListInput, ClicksAndDragsAreStillReported)
{
    uitest::Click(CellPoint(1, 0));
    ASSERT_TRUE(PumpUntil([&] { return parent_.clicks > 0; }));
    EXPECT_TRUE(list_.GetItemState(1, LVIS_SELECTED));

    CPoint from = CellPoint(2, 0);
    // 40 pixels each way is well past the distance at which the system takes a pressed button for
    // a drag.
    uitest::Drag(from, CPoint(from.x + 40, from.y + 40), 4, [&] { Pump(); });
    EXPECT_TRUE(PumpUntil([&] { return parent_.drags > 0; }));
}

// Dragging a column border stores the width in the profile and tells the
// parent; with resizable columns off the border does not move.
TEST_F(ListInput, ColumnBorderDragsAreKeptOrRefused)
{
    theUIApp.SetRegistryKey("KOVA");
    list_.SetProfileName("InputList");
    CRect item;
    list_.GetHeaderCtrl()->GetItemRect(0, &item);
    // One pixel inside the column's right edge is where the header lets its border be grabbed.
    CPoint border(item.right - 1, item.CenterPoint().y);
    list_.GetHeaderCtrl()->ClientToScreen(&border);
    uitest::Drag(border, CPoint(border.x + 40, border.y), 4, [&] { Pump(); });
    ASSERT_TRUE(PumpUntil([&] { return parent_.widthColumn == 0; }));
    const int width = list_.GetColumnWidth(0);
    // Columns start 100 wide and the drag adds about 40; the looser limit allows for where exactly
    // the border was grabbed.
    EXPECT_GT(width, 110);
    // The profile counts columns from 1, so "W1" holds the width of column 0.
    EXPECT_EQ(static_cast<int>(theUIApp.GetProfileInt("Settings\\InputList", "W1", 0)), width);

    // The command flips the setting, which starts switched on.
    list_.SendMessage(WM_COMMAND, CUIODListCtrl::ID_UILIST_RESIZABLE);
    ASSERT_FALSE(list_.GetColumnsResizable());
    // The border has moved with the first drag, so its place is read again; the old point would
    // miss it and the width would stay the same for the wrong reason.
    list_.GetHeaderCtrl()->GetItemRect(0, &item);
    border = CPoint(item.right - 1, item.CenterPoint().y);
    list_.GetHeaderCtrl()->ClientToScreen(&border);
    uitest::Drag(border, CPoint(border.x + 40, border.y), 4, [&] { Pump(); });
    Pump();
    EXPECT_EQ(list_.GetColumnWidth(0), width);
}

}  // namespace
