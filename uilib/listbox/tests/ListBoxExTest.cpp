// The editable list box and its button bar, driven by real keys and clicks:
// the in-place edit opened, cancelled and finished, rows moved with Alt and the
// arrows, by the bar and by dragging, the item data moving with its row.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "TestUIApp.h"
#include "listbox/ListBoxEx.h"

#include <string>
#include <vector>

namespace {

// Stands in for the classes that derive from CListBoxEx: the hooks note what they were called
// with, so a test can check which row ended, in what order and whether it was cancelled.
class RecordingListBox : public CListBoxEx {
public:
    BOOL OnEndEdit(int nRow, BOOL bCancelled) override
    {
        ends.push_back({nRow, bCancelled});
        return accept;
    }
    // Plays a choice that succeeds. The text goes into the open edit, not into the row, so it
    // reaches the row when the edit ends without a cancel.
    void OnBrowseButton(int nRow) override
    {
        browsed = nRow;
        SetEditText("C:\\chosen");
    }
    std::vector<std::pair<int, BOOL>> ends;
    // Neither a row nor -1, which BeginEdit takes as the current row, so a test can tell that the
    // hook has not run yet.
    int browsed = -2;
    BOOL accept = TRUE;
};

class ListBoxExInput : public ::testing::Test {
protected:
    // The frame is a real visible window in the foreground with the focus on the list, because the
    // tests send keys and clicks as input and do not call the handlers. The item data is 100 plus
    // the row, so row 2 starts with 102 and a row that moves without its data shows up.
    void SetUp() override
    {
        ASSERT_TRUE(frame_.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "Rows",
                                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 430, 330), nullptr, 0));
        ASSERT_TRUE(list_.Create(CRect(10, 10, 300, 200), &frame_, 100));
        ASSERT_TRUE(bar_.Create("Files:", CRect(10, 210, 300, 240), &frame_, 101));
        // The bar's pointer starts as null, so its buttons have no list to act on until this call.
        bar_.SetListBox(&list_);
        for (int i = 0; i < 4; i++) {
            list_.AddString(("row " + std::to_string(i)).c_str());
            list_.SetItemData(i, 100 + i);
        }
        frame_.SetForegroundWindow();
        list_.SetFocus();
        Pump();
    }
    // Destroying the frame takes the child windows with it while the C++ objects of the list and
    // the bar still exist.
    void TearDown() override { frame_.DestroyWindow(); }

    // The condition is never true, so this runs for the whole limit of 50. The tests use it where
    // nothing should change and there is no event to wait for.
    void Pump()
    {
        uitest::PumpUntil(frame_.GetSafeHwnd(), [] { return false; }, 50);
    }
    bool PumpUntil(const std::function<bool()>& done) { return uitest::PumpUntil(frame_.GetSafeHwnd(), done, 5000); }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list_.GetCount(); i++) {
            CString s;
            list_.GetText(i, s);
            rows.emplace_back(static_cast<LPCSTR>(s));
        }
        return rows;
    }
    std::vector<DWORD_PTR> Data()
    {
        std::vector<DWORD_PTR> data;
        for (int i = 0; i < list_.GetCount(); i++)
            data.push_back(list_.GetItemData(i));
        return data;
    }
    // Selection and caret are separate in a list box with multiple selection: SetSel(-1, FALSE)
    // clears the old selection, and the caret has to be set as well because GetCurrentRow reads
    // the caret and not the selection.
    void SelectRow(int row)
    {
        list_.SetSel(-1, FALSE);
        list_.SetSel(row, TRUE);
        list_.SendMessage(LB_SETCARETINDEX, row);
    }
    // VkKeyScanA returns the key in the low byte and the shift state in the high byte, which is
    // dropped here. The text must therefore need no Shift: "N" would arrive as "n".
    void Type(const char* text)
    {
        for (const char* p = text; *p; p++)
            uitest::Press(static_cast<WORD>(::VkKeyScanA(*p) & 0xFF));
    }
    CPoint ScreenOf(CWnd& wnd, CPoint client)
    {
        wnd.ClientToScreen(&client);
        return client;
    }
    void ClickButton(int button) { uitest::Click(ScreenOf(bar_, bar_.GetButtonRect(button).CenterPoint())); }
    // Visibility is the sign of an open edit here, because the control exists before and after an
    // edit. m_pEdit must not be null, so the list has to be created first.
    bool EditShown() { return list_.m_pEdit->IsWindowVisible() != FALSE; }

    CWnd frame_;
    RecordingListBox list_;
    CListBoxExButtonBar bar_;
};

// Esc takes back what the edit did: a row it appended goes, an existing row
// whose text was cleared keeps its text.
TEST_F(ListBoxExInput, EscRemovesOnlyARowTheEditCreated)
{
    // Four rows take the indices 0 to 3, so the row that New appends is row 4 and the count
    // becomes 5.
    ClickButton(CListBoxExButtonBar::kNew);
    ASSERT_TRUE(PumpUntil([&] { return EditShown(); }));
    EXPECT_EQ(list_.GetCount(), 5);
    EXPECT_EQ(list_.GetEditRow(), 4);
    uitest::Press(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !EditShown(); }));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3"}));

    SelectRow(1);
    uitest::Press(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return EditShown(); }));
    // One Delete empties the edit, which relies on the whole text being selected when the edit
    // opens.
    uitest::Press(VK_DELETE);
    Pump();
    uitest::Press(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !EditShown(); }));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3"}));
    EXPECT_EQ(list_.ends.back(), std::make_pair(1, TRUE));
}

TEST_F(ListBoxExInput, EnterKeepsTheTextAndAnEmptiedRowGoes)
{
    SelectRow(2);
    uitest::Press(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return EditShown(); }));
    // Typing replaces the selected text, so the row ends as "new" and not as "row 2new".
    Type("new");
    uitest::Press(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !EditShown(); }));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"row 0", "row 1", "new", "row 3"}));
    EXPECT_EQ(list_.GetItemData(2), 102u) << "the row keeps its data";

    SelectRow(0);
    uitest::Press(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return EditShown(); }));
    // Accepting an empty text deletes the row, where the Esc of the test above brings the old text
    // back.
    uitest::Press(VK_DELETE);
    uitest::Press(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !EditShown(); }));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"row 1", "new", "row 3"}));
}

// The browse button keeps the edit open and fills it; a click elsewhere ends
// the edit with the text.
TEST_F(ListBoxExInput, BrowseKeepsTheEditAndAClickElsewhereEndsIt)
{
    SelectRow(3);
    uitest::Press(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return EditShown(); }));
    ASSERT_TRUE(list_.m_pBrowse->IsWindowVisible());
    CRect button;
    list_.m_pBrowse->GetWindowRect(&button);
    // The click takes the focus from the edit to the button, a change of focus that must not count
    // as leaving the edit.
    uitest::Click(button.CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return list_.browsed == 3; }));
    // Gives a close that is still queued the time to happen before the edit is checked.
    Pump();
    EXPECT_TRUE(EditShown());
    CRect frameRect;
    frame_.GetWindowRect(&frameRect);
    CEdit other;
    // The list ends at x = 300, so a control starting at 310 lies beside it and can take the focus
    // with a click.
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(310, 10, 390, 40), &frame_, 102));
    uitest::Click(ScreenOf(other, CPoint(10, 10)));
    ASSERT_TRUE(PumpUntil([&] { return !EditShown(); }));
    EXPECT_EQ(Rows()[3], "C:\\chosen");
    EXPECT_EQ(list_.ends.back(), std::make_pair(3, FALSE));
}

// A browse the user cancels (a file dialog closed without a choice): the
// focus stays on the "..." button.
class CancelledBrowseListBox : public RecordingListBox {
public:
    void OnBrowseButton(int nRow) override { browsed = nRow; }
};

// A dialog that counts the Cancels it is asked for and stays open.
class CCountingDialog : public CDialog {
public:
    // The base class is not called, as it would close the dialog; this way the dialog survives a
    // stray Cancel and the test can report the count.
    void OnCancel() override { ++cancels; }
    int cancels = 0;
};

// In a dialog (the compress dialog, the convert list, the merge pages), Esc
// on the "..." button ends the edit as Esc in the edit does: the dialog is
// not cancelled and the rows stay.
TEST_F(ListBoxExInput, EscOnTheBrowseButtonInADialogEndsOnlyTheEdit)
{
    // In memory a DLGTEMPLATE is followed by the menu, the window class and the title. Three zero
    // words mean no menu, the standard dialog class and an empty title; the item count in the
    // template is 0 too, since the list is created by hand.
    struct {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } tmpl = {{WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 20, 20, 240, 160}, 0, 0, 0};
    CCountingDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(&tmpl.dialog, &frame_));
    CancelledBrowseListBox list;
    ASSERT_TRUE(list.Create(CRect(10, 10, 300, 200), &dialog, 100));
    for (const char* row : {"a.wav", "b.wav"})
        list.AddString(row);
    dialog.SetForegroundWindow();
    list.SetFocus();
    list.SetSel(1, TRUE);
    list.SendMessage(LB_SETCARETINDEX, 1);
    // The fixture's PumpUntil works on frame_, while the keys here belong to the dialog, so its
    // handle is passed instead.
    auto pump = [&](const std::function<bool()>& done) { return uitest::PumpUntil(dialog.GetSafeHwnd(), done, 5000); };
    uitest::Press(VK_F2);
    ASSERT_TRUE(pump([&] { return list.m_pEdit->IsWindowVisible() != FALSE; }));
    const int row = list.GetEditRow();
    ASSERT_GE(row, 0);
    CString before;
    list.GetText(row, before);
    // The text has to differ from the row's, or the comparison at the end would pass even if Esc
    // had kept it.
    list.m_pEdit->SetWindowText("typed.wav");
    CRect button;
    list.m_pBrowse->GetWindowRect(&button);
    uitest::Click(button.CenterPoint());
    // Waiting for the focus matters: an Esc sent earlier could still reach the edit and test the
    // other path.
    ASSERT_TRUE(pump([&] { return list.browsed == row && ::GetFocus() == list.m_pBrowse->GetSafeHwnd(); }));
    uitest::Press(VK_ESCAPE);
    EXPECT_TRUE(pump([&] { return !list.m_pEdit->IsWindowVisible(); })) << "the edit goes on";
    EXPECT_FALSE(list.m_pBrowse->IsWindowVisible());
    EXPECT_EQ(dialog.cancels, 0) << "Esc cancelled the dialog";
    // Hiding the controls moves the focus again, and that must not report a second end for the
    // same edit.
    ASSERT_EQ(list.ends.size(), 1u) << "the edit ends once";
    EXPECT_EQ(list.ends[0], std::make_pair(row, TRUE));
    EXPECT_EQ(list.GetCount(), 2);
    CString after;
    list.GetText(row, after);
    EXPECT_EQ(after, before) << "what was typed is taken back";
    dialog.DestroyWindow();
}

TEST_F(ListBoxExInput, AltArrowsMoveTheCurrentRowWithItsData)
{
    SelectRow(1);
    // The caret is on row 1, so rows 1 and 2 change places and the data 100, 101, 102, 103 becomes
    // 100, 102, 101, 103.
    uitest::AltPress(VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return Rows()[2] == "row 1"; }));
    EXPECT_EQ(Data(), (std::vector<DWORD_PTR>{100, 102, 101, 103}));
    EXPECT_EQ(list_.GetCurrentRow(), 2);
    // The caret follows the row to index 2, so two steps up bring it to index 0; the third press
    // below finds no row above it.
    uitest::AltPress(VK_UP);
    uitest::AltPress(VK_UP);
    ASSERT_TRUE(PumpUntil([&] { return Rows()[0] == "row 1"; }));
    uitest::AltPress(VK_UP);
    Pump();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"row 1", "row 0", "row 2", "row 3"})) << "the first row stays first";
    SelectRow(3);
    uitest::AltPress(VK_RIGHT);
    Pump();
    EXPECT_EQ(Rows()[3], "row 3") << "the last row stays last";
}

TEST_F(ListBoxExInput, BarButtonsActOnTheCurrentRow)
{
    SelectRow(0);
    ClickButton(CListBoxExButtonBar::kMoveDown);
    ASSERT_TRUE(PumpUntil([&] { return Rows()[1] == "row 0"; }));
    ClickButton(CListBoxExButtonBar::kMoveUp);
    ASSERT_TRUE(PumpUntil([&] { return Rows()[0] == "row 0"; }));
    // Row 3 is the last one, so no row moves up into its place and the caret goes to row 0.
    SelectRow(3);
    ClickButton(CListBoxExButtonBar::kDelete);
    ASSERT_TRUE(PumpUntil([&] { return list_.GetCount() == 3; }));
    EXPECT_EQ(list_.GetCurrentRow(), 0) << "after the last row the first is selected";
    EXPECT_EQ(Data(), (std::vector<DWORD_PTR>{100, 101, 102}));
}

TEST_F(ListBoxExInput, DraggingARowMovesItAndItsData)
{
    CRect first, last;
    list_.GetItemRect(0, &first);
    list_.GetItemRect(3, &last);
    CPoint from = ScreenOf(list_, first.CenterPoint());
    // One pixel below the top of row 3 means a drop before that row. Taking row 0 out moves the
    // others up by one, so it lands at index 2 and the data reads 101, 102, 100, 103.
    CPoint to = ScreenOf(list_, CPoint(last.CenterPoint().x, last.top + 1));
    uitest::Drag(from, to, 6, [&] { Pump(); });
    ASSERT_TRUE(PumpUntil([&] { return Rows()[2] == "row 0"; })) << Rows()[0];
    EXPECT_EQ(Data(), (std::vector<DWORD_PTR>{101, 102, 100, 103}));
}

TEST_F(ListBoxExInput, ToolTipsNameTheButtons)
{
    const char* const expected[] = {"New", "Delete", "Move Up", "Move Down"};
    // The tool ids start at 1 and the button constants at 0, so id 1 is kNew and its name is
    // expected[0].
    for (UINT id = 1; id <= 4; id++) {
        NMTTDISPINFOA info = {};
        info.hdr.hwndFrom = nullptr;
        info.hdr.idFrom = id;
        info.hdr.code = TTN_GETDISPINFOA;
        // Sent straight to the bar, so no hovering is needed. The text is read after the handler
        // has returned, so it must not lie in a local buffer of the handler.
        bar_.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_STREQ(info.lpszText, expected[id - 1]);
    }
    BITMAP bm{};
    ASSERT_TRUE(::GetObjectA(bar_.GetBitmap(), sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 88);
    EXPECT_EQ(bm.bmHeight, 20);
}

}  // namespace
