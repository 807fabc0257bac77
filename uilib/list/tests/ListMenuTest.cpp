// The list's menus: the list menu and the item menu shown for the frame with
// their texts translated, the header menu on a right click with its commands
// acting on the clicked column, the editing of a cell from a menu, and the
// enabling and check marks the list gives a menu it owns.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "TestUIApp.h"
#include "audrel.h"
#include "res/UiLibIds.h"
#include "list/UIODListCtrl.h"

#include <functional>
#include <string>
#include <vector>

namespace {

struct MenuItem {
    UINT id;
    std::string text;
    bool operator==(const MenuItem& o) const { return id == o.id && text == o.text; }
};

std::vector<MenuItem> Items(HMENU menu)
{
    std::vector<MenuItem> items;
    for (int i = 0; i < ::GetMenuItemCount(menu); i++) {
        char text[128] = "";
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        items.push_back({::GetMenuItemID(menu, i), text});
    }
    return items;
}

// Records the menus it owns and the commands they send; at the first idle of
// a menu loop it runs the step given.
template <class Base>
class MenuOwner : public Base {
public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_COMMAND && lp == 0)
            commands.push_back(LOWORD(wp));
        if (msg == WM_ENTERIDLE && wp == MSGF_MENU && onMenuIdle) {
            auto call = std::move(onMenuIdle);
            onMenuIdle = nullptr;
            HMENU menu = reinterpret_cast<HMENU>(::SendMessageA(reinterpret_cast<HWND>(lp), MN_GETHMENU, 0, 0));
            shown = Items(menu);
            call();
        }
        return Base::WindowProc(msg, wp, lp);
    }
    std::function<void()> onMenuIdle;
    std::vector<MenuItem> shown;
    std::vector<UINT> commands;
};

class RenamingList : public MenuOwner<CUIODListCtrl> {
public:
    BOOL OnRename(int nItem, int nCol, const CString& text) override
    {
        renames.push_back(std::to_string(nItem) + " " + std::to_string(nCol) + " " + static_cast<LPCSTR>(text));
        return TRUE;
    }
    std::vector<std::string> renames;
};

class ListMenuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "Menus",
                                     WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 530, 390), nullptr, 0));
        ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
                                 CRect(0, 0, 480, 320), &parent_, 100));
        list_.InitListCtrl("Name Size Type");
        for (const char* name : {"alpha", "beta", "gamma"}) {
            int item = list_.AddItem();
            list_.SetItemText(item, 0, name);
            list_.SetItemText(item, 1, "12");
            list_.SetItemText(item, 2, "file");
        }
        parent_.SetForegroundWindow();
        list_.SetFocus();
        Pump();
    }
    void TearDown() override
    {
        parent_.DestroyWindow();
        theUIApp.m_pLang = nullptr;
    }
    void Pump() { uitest::PumpUntil(parent_.GetSafeHwnd(), [] { return false; }, 50); }
    bool PumpUntil(const std::function<bool()>& done) { return uitest::PumpUntil(parent_.GetSafeHwnd(), done, 5000); }
    CPoint HeaderPoint(int col)
    {
        CRect rc;
        list_.GetHeaderCtrl()->GetItemRect(col, &rc);
        CPoint pt(rc.left + 12, rc.CenterPoint().y);
        list_.GetHeaderCtrl()->ClientToScreen(&pt);
        return pt;
    }
    std::string HeaderTitle(int col)
    {
        CString title;
        CUIODListCtrl::GetHeaderText(list_.GetHeaderCtrl(), col, title);
        return static_cast<LPCSTR>(title);
    }

    MenuOwner<CWnd> parent_;
    RenamingList list_;
};

using ListMenuInput = ListMenuFixture;

// The list menu and the item menu are translated and send their commands to
// the window above the list; with two items selected and no menu of a
// derived list, nothing is shown.
TEST_F(ListMenuInput, ListAndItemMenusAreTranslatedAndGoToTheParent)
{
    CLang lang;
    ASSERT_TRUE(UseGermanTexts(lang, "N&ew folder=Neuer &Ordner\r\nProp&erties=&Eigenschaften\r\n"));
    list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    CPoint at(120, 140);
    parent_.onMenuIdle = [] { uitest::Press('G'); };  // "Show &Grid"
    list_.ShowContextMenu(0, 0, at);
    ASSERT_TRUE(PumpUntil([&] { return !parent_.commands.empty(); }));
    EXPECT_EQ(parent_.commands, std::vector<UINT>{32837});
    ASSERT_EQ(parent_.shown.size(), 13u);
    EXPECT_EQ(parent_.shown[0], (MenuItem{32842, "Neuer &Ordner"}));
    EXPECT_EQ(parent_.shown[2], (MenuItem{59408, "&Small Icons view"}));
    EXPECT_EQ(parent_.shown[12], (MenuItem{32857, "&Paste"}));
    EXPECT_EQ(list_.GetMenuPoint(), at);

    parent_.shown.clear();
    parent_.onMenuIdle = [] { ::EndMenu(); };
    list_.ShowItemMenu(0, 0, CPoint(100, 100));
    ASSERT_EQ(parent_.shown.size(), 20u);
    EXPECT_EQ(parent_.shown[0], (MenuItem{32779, "&Play"}));
    EXPECT_EQ(parent_.shown[18], (MenuItem{32801, "&Eigenschaften"}));
    EXPECT_EQ(list_.GetMenuPoint(), CPoint(100, 100));

    parent_.shown.clear();
    list_.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list_.ShowContextMenu(0, 0, at);
    EXPECT_TRUE(parent_.shown.empty()) << "two items and no multiple-selection menu: no menu";
    EXPECT_EQ(list_.GetMenuPoint(), CPoint(0, 0));
    parent_.onMenuIdle = nullptr;
}

// A right click on a column title opens the header menu, which the list
// owns: hide the column, show every column again, rename the title in place.
TEST_F(ListMenuInput, HeaderMenuHidesShowsAndRenamesTheClickedColumn)
{
    const int width = list_.GetColumnWidth(1);
    list_.onMenuIdle = [] { uitest::Press('H'); };
    uitest::RightClick(HeaderPoint(1));
    ASSERT_TRUE(PumpUntil([&] { return list_.GetColumnWidth(1) == 0; }));
    EXPECT_EQ(list_.shown[0].id, static_cast<UINT>(CUIODListCtrl::ID_UILIST_HIDECOLUMN));
    EXPECT_EQ(list_.GetHeaderMenuColumn(), -1) << "forgotten after the command";

    list_.onMenuIdle = [] { uitest::Press('S'); };
    uitest::RightClick(HeaderPoint(2));
    ASSERT_TRUE(PumpUntil([&] { return list_.GetColumnWidth(1) == width; }));

    list_.onMenuIdle = [] { uitest::Press('R'); };
    uitest::RightClick(HeaderPoint(0));
    CWnd* edit = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        edit = CWnd::GetFocus();
        return edit && edit->GetParent() == &list_;
    }));
    CRect rc, item;
    edit->GetWindowRect(&rc);
    list_.GetHeaderCtrl()->GetItemRect(0, &item);
    list_.GetHeaderCtrl()->ClientToScreen(&item);
    EXPECT_EQ(rc.left, item.left);
    EXPECT_EQ(rc.Width(), item.Width());
    EXPECT_EQ(rc.Height(), ::GetSystemMetrics(SM_CXHSCROLL));
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, "Name");
    for (char c : std::string("TITLE"))
        uitest::Press(static_cast<WORD>(c));
    uitest::Press(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !list_.renames.empty(); }));
    EXPECT_EQ(list_.renames, std::vector<std::string>{"-1 0 title"});
    EXPECT_EQ(HeaderTitle(0), "title");
    EXPECT_EQ(list_.GetHeadings(), "title Size Type");
}

// Editing a cell from a menu: only a sub-item of the focused item under the
// point where the menu opened.
TEST_F(ListMenuInput, EditCellCommandEditsASubItemOfTheFocusedItem)
{
    list_.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    auto pointOf = [&](int item, int col) {
        CRect rc;
        list_.GetSubItemRect(item, col, LVIR_LABEL, rc);
        CPoint pt(rc.left + 6, rc.CenterPoint().y);
        list_.ClientToScreen(&pt);
        return pt;
    };
    struct {
        int item, col;
        bool edits;
    } const cases[] = {{1, 2, true}, {1, 0, false}, {0, 2, false}};
    for (const auto& c : cases) {
        list_.SetMenuPoint(pointOf(c.item, c.col));
        list_.SendMessage(WM_COMMAND, CUIODListCtrl::ID_UILIST_EDITCELL);
        CWnd* edit = list_.GetWindow(GW_CHILD);
        while (edit && edit == list_.GetHeaderCtrl())
            edit = edit->GetWindow(GW_HWNDNEXT);
        EXPECT_EQ(edit != nullptr, c.edits) << c.item << " " << c.col;
        if (edit) {
            CString text;
            edit->GetWindowText(text);
            EXPECT_EQ(text, "file");
            list_.SetFocus();  // ends the edit
            Pump();
        }
    }
}

// The enabling and check marks of a menu the list owns, from its view and
// styles; nothing while no menu point is set.
TEST(ListMenuRules, InitMenuPopupTable)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Rules", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    const UINT ids[] = {42782, 42783, 42784, 42771, 42772, 42773, 42774, 42775, 42776, 42777, 42778, 42780, 42781, 42786};
    auto state = [](HMENU menu, UINT id) {
        UINT s = ::GetMenuState(menu, id, MF_BYCOMMAND);
        std::string out = (s & MF_GRAYED) ? "g" : "e";
        if (s & MF_CHECKED)
            out += "c";
        return out;
    };
    struct {
        const char* name;
        DWORD style;    // window styles beyond child and visible (owner draw added after creation)
        DWORD ext;      // extended list styles
        BOOL fullRow;
        BOOL subItemEdit;
        bool header;    // the header menu (first item 42782)
        int headerCol;
        bool point;     // a menu point is set
        // states of 42771-42778, 42780, 42781, 42786 (or 42783, 42784 for the header menu)
        std::vector<std::string> expected;
    } const cases[] = {
        {"report", LVS_REPORT | LVS_EDITLABELS, LVS_EX_GRIDLINES, TRUE, TRUE, false, -1, true,
         {"e", "e", "ec", "e", "ec", "ec", "e", "e", "e", "ec", "e"}},
        {"report without label edits", LVS_REPORT, LVS_EX_HEADERDRAGDROP | LVS_EX_CHECKBOXES, FALSE, TRUE, false, -1, true,
         {"e", "e", "ec", "e", "e", "e", "ec", "ec", "e", "ec", "g"}},
        {"list, owner-drawn style", LVS_LIST | LVS_EDITLABELS | LVS_OWNERDRAWFIXED, LVS_EX_TRACKSELECT, FALSE, TRUE, false, -1, true,
         {"e", "e", "e", "ec", "g", "g", "g", "g", "ec", "gc", "g"}},
        {"report, sub-item edits off", LVS_REPORT | LVS_EDITLABELS, 0, FALSE, FALSE, false, -1, true,
         {"e", "e", "ec", "e", "e", "e", "e", "e", "e", "ec", "g"}},
        {"no menu point", LVS_LIST, 0, FALSE, TRUE, false, -1, false,
         {"e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "e"}},
        {"header menu without a column", LVS_REPORT, 0, FALSE, TRUE, true, -1, true, {"e", "g", "g"}},
        {"header menu with a column", LVS_REPORT, 0, FALSE, TRUE, true, 1, true, {"e", "e", "e"}},
    };
    for (const auto& c : cases) {
        CUIODListCtrl list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | (c.style & ~LVS_OWNERDRAWFIXED), CRect(0, 0, 380, 280), &parent, 100));
        list.InitListCtrl("Name Size");
        list.SetExtendedStyle(c.ext);
        list.SetFullRowSel(c.fullRow);
        list.m_bSubItemEdit = c.subItemEdit;
        if (c.style & LVS_OWNERDRAWFIXED)
            list.ModifyStyle(0, LVS_OWNERDRAWFIXED);
        list.SetHeaderMenuColumn(c.headerCol);
        list.SetMenuPoint(c.point ? CPoint(10, 10) : CPoint(0, 0));
        HMENU menu = ::CreatePopupMenu();
        for (UINT id : ids)
            if (c.header ? (id >= 42782 && id <= 42784) : (id < 42782 || id == 42786))
                ::AppendMenuA(menu, MF_STRING, id, "item");
        list.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        std::vector<std::string> got;
        for (int i = 0; i < ::GetMenuItemCount(menu); i++)
            got.push_back(state(menu, ::GetMenuItemID(menu, i)));
        EXPECT_EQ(got, c.expected) << c.name;
        ::DestroyMenu(menu);
        list.DestroyWindow();
    }
    parent.DestroyWindow();
}

}  // namespace
