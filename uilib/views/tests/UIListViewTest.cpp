// The list view in a test frame: the list fills the view, keeps its layout
// under the view's class name and takes the view's focus.
#include <gtest/gtest.h>

#include "TestUIApp.h"
#include "UiTestIds.h"
#include "views/ListViewEx.h"
#include "views/UIListView.h"

#include <vector>

namespace {

class CPlaylistTestView : public CUIListView {
    DECLARE_DYNCREATE(CPlaylistTestView)
};
IMPLEMENT_DYNCREATE(CPlaylistTestView, CUIListView)

class UIListViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.SetRegistryKey("KOVA");
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, "Views", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 640, 400)));
    }
    void TearDown() override { frame_->DestroyWindow(); }
    template <class View>
    View* MakeView(const CRect& rc, UINT id)
    {
        auto* view = new View;
        EXPECT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, frame_, id, nullptr));
        return view;
    }
    CFrameWnd* frame_ = nullptr;
};

TEST_F(UIListViewFixture, ListFillsTheViewAndFollowsItsSize)
{
    auto* view = MakeView<CUIListView>(CRect(0, 0, 300, 200), AFX_IDW_PANE_FIRST);
    CUIODListCtrl* list = view->GetListCtrl();
    ASSERT_TRUE(list && list->GetSafeHwnd());
    EXPECT_EQ(list->GetParent(), view);
    EXPECT_TRUE(list->GetStyle() & LVS_SHOWSELALWAYS);
    view->MoveWindow(0, 0, 250, 120);
    CRect rc;
    list->GetWindowRect(&rc);
    view->ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 250, 120));
    view->MoveWindow(0, 0, 0, 0);
    list->GetWindowRect(&rc);
    EXPECT_TRUE(rc.IsRectEmpty());
    view->SetFocus();
    EXPECT_EQ(::GetFocus(), list->GetSafeHwnd());
}

// A view that takes no drops makes a list that takes none: no files from the
// shell either.
TEST_F(UIListViewFixture, TheViewsDropFlagReachesItsList)
{
    for (BOOL drops : {TRUE, FALSE}) {
        auto* view = new CUIListView;
        view->m_bDropTarget = drops;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), frame_, 0xE902, nullptr));
        CUIODListCtrl* list = view->GetListCtrl();
        EXPECT_EQ(list->GetDropTarget(), drops);
        EXPECT_EQ((list->GetExStyle() & WS_EX_ACCEPTFILES) != 0, drops != FALSE);
        view->DestroyWindow();
    }
}

// Each view class has its own section; the view type saved there is the one
// the next list of that class starts with.
TEST_F(UIListViewFixture, LayoutsAreKeptPerViewClass)
{
    theUIApp.WriteProfileString("Settings\\CUIListView", nullptr, nullptr);
    theUIApp.WriteProfileString("Settings\\CPlaylistTestView", nullptr, nullptr);
    auto* plain = MakeView<CUIListView>(CRect(0, 0, 200, 200), 0xE901);
    auto* playlist = MakeView<CPlaylistTestView>(CRect(200, 0, 400, 200), 0xE902);
    EXPECT_EQ(plain->GetListCtrl()->GetSection(), "Settings\\CUIListView");
    EXPECT_EQ(playlist->GetListCtrl()->GetSection(), "Settings\\CPlaylistTestView");
    plain->GetListCtrl()->InitListCtrl("Name Size");
    playlist->GetListCtrl()->InitListCtrl("Title Length");
    playlist->GetListCtrl()->SetViewType(LVS_LIST);
    playlist->DestroyWindow();
    plain->DestroyWindow();
    EXPECT_EQ(theUIApp.GetProfileString("Settings\\CPlaylistTestView", "Title"), "Title Length");
    EXPECT_EQ(theUIApp.GetProfileInt("Settings\\CPlaylistTestView", "Like", 9), static_cast<UINT>(LVS_LIST));
    EXPECT_EQ(theUIApp.GetProfileInt("Settings\\CUIListView", "Like", 9), static_cast<UINT>(LVS_REPORT));

    auto* again = MakeView<CPlaylistTestView>(CRect(0, 0, 200, 200), 0xE903);
    EXPECT_EQ(again->GetListCtrl()->GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_LIST));
}

// A selected row is highlighted over every column up to the window's right
// edge, also without the focus; switching full rows off gives the list its
// own drawing back.
TEST_F(UIListViewFixture, FullRowViewHighlightsWholeRows)
{
    auto* view = MakeView<CListViewEx>(CRect(0, 0, 500, 200), AFX_IDW_PANE_FIRST + 1);
    view->ModifyStyle(0, LVS_SHOWSELALWAYS);
    CListCtrl& list = view->GetListCtrl();
    EXPECT_TRUE(view->GetStyle() & LVS_OWNERDRAWFIXED);
    list.InsertColumn(0, "Title", LVCFMT_LEFT, 100, 0);
    list.InsertColumn(1, "Length", LVCFMT_RIGHT, 80, 1);
    list.InsertItem(0, "Allegro");
    list.SetItemText(0, 1, "3:05");
    list.InsertItem(1, "Andante");
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    frame_->SetFocus();
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CRect row, client;
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    view->GetClientRect(&client);
    HDC dc = ::GetDC(view->GetSafeHwnd());
    EXPECT_EQ(::GetPixel(dc, 170, row.top + 1), ::GetSysColor(COLOR_HIGHLIGHT)) << "the second column";
    EXPECT_EQ(::GetPixel(dc, client.right - 3, row.top + 1), ::GetSysColor(COLOR_HIGHLIGHT)) << "to the edge";
    ::ReleaseDC(view->GetSafeHwnd(), dc);
    EXPECT_TRUE(view->SetFullRowSel(FALSE));
    EXPECT_FALSE(view->GetStyle() & LVS_OWNERDRAWFIXED);
    EXPECT_FALSE(view->SetFullRowSel(FALSE));
    EXPECT_TRUE(view->SetFullRowSel(TRUE));
}

// Taking and losing the focus and moving the selection repaint whole rows:
// the control repaints only its columns, so a row that lost its highlight
// kept it past the last column, and a list without the focus showed its
// selection there alone.
TEST_F(UIListViewFixture, FullRowHighlightFollowsFocusAndSelection)
{
    auto* view = MakeView<CListViewEx>(CRect(0, 0, 500, 200), AFX_IDW_PANE_FIRST + 1);
    CListCtrl& list = view->GetListCtrl();
    list.InsertColumn(0, "Title", LVCFMT_LEFT, 100, 0);
    list.InsertColumn(1, "Length", LVCFMT_RIGHT, 80, 1);
    for (const char* title : {"Allegro", "Andante", "Presto"})
        list.SetItemText(list.InsertItem(list.GetItemCount(), title), 1, "3:05");
    frame_->SetForegroundWindow();
    view->SetFocus();
    ASSERT_EQ(::GetFocus(), view->GetSafeHwnd());
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

    CRect client;
    view->GetClientRect(&client);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    // Whether row's second column and its end past the columns are highlighted.
    auto shows = [&](int row, bool lit, const char* step) {
        view->UpdateWindow();
        CRect bounds;
        list.GetItemRect(row, &bounds, LVIR_BOUNDS);
        HDC dc = ::GetDC(view->GetSafeHwnd());
        const COLORREF column = ::GetPixel(dc, 110, bounds.top + 2), end = ::GetPixel(dc, client.right - 10, bounds.top + 2);
        ::ReleaseDC(view->GetSafeHwnd(), dc);
        EXPECT_EQ(column == highlight, lit) << step << ": row " << row << "'s second column";
        EXPECT_EQ(end == highlight, lit) << step << ": row " << row << " past its columns";
    };
    shows(0, true, "focused");

    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
    shows(0, false, "selection moved");
    shows(1, true, "selection moved");

    frame_->SetFocus();
    shows(1, false, "focus lost");
    view->SetFocus();
    shows(1, true, "focus back");
    list.SetItemState(-1, 0, LVIS_SELECTED);
    shows(1, false, "all cleared");

    view->ModifyStyle(0, LVS_SHOWSELALWAYS);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    frame_->SetFocus();
    shows(2, true, "kept without the focus");
}

// A row draws its state image at its left and its icon at the icon's place
// (the playlists' rows show where the player is).
TEST_F(UIListViewFixture, FullRowViewDrawsStateImagesAndIcons)
{
    auto* view = MakeView<CListViewEx>(CRect(0, 0, 500, 200), AFX_IDW_PANE_FIRST + 1);
    CListCtrl& list = view->GetListCtrl();
    list.InsertColumn(0, "Title", LVCFMT_LEFT, 150, 0);
    CImageList icons, states;
    ASSERT_TRUE(icons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
    ASSERT_TRUE(states.Create(16, 16, ILC_COLOR32, 1, 1));
    HICON square = static_cast<HICON>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_TEST_SQUARE), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(square, nullptr);
    icons.Add(square);
    ::DestroyIcon(square);
    // A red state image.
    std::vector<DWORD> pixels(16 * 16, 0xFFDC0000);
    HBITMAP red = ::CreateBitmap(16, 16, 1, 32, pixels.data());
    ASSERT_EQ(ImageList_Add(states.GetSafeHandle(), red, nullptr), 0);
    ::DeleteObject(red);
    list.SetImageList(&icons, LVSIL_SMALL);
    list.SetImageList(&states, LVSIL_STATE);
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    item.pszText = const_cast<char*>("Allegro");
    item.iImage = 0;
    item.state = INDEXTOSTATEIMAGEMASK(1);
    item.stateMask = LVIS_STATEIMAGEMASK;
    ASSERT_EQ(list.InsertItem(&item), 0);
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

    CRect bounds, icon;
    list.GetItemRect(0, &bounds, LVIR_BOUNDS);
    list.GetItemRect(0, &icon, LVIR_ICON);
    HDC dc = ::GetDC(view->GetSafeHwnd());
    const COLORREF state = ::GetPixel(dc, bounds.left + 8, bounds.top + 8);
    const COLORREF picture = ::GetPixel(dc, icon.left + 8, icon.top + 8);
    ::ReleaseDC(view->GetSafeHwnd(), dc);
    EXPECT_EQ(state, RGB(220, 0, 0)) << "the state image";
    EXPECT_EQ(picture, RGB(0, 160, 0)) << "the icon";
    EXPECT_GT(icon.left, bounds.left + 8) << "the icon sits right of the state image";
    // The list would destroy lists it does not share; these are the test's.
    list.SetImageList(nullptr, LVSIL_SMALL);
    list.SetImageList(nullptr, LVSIL_STATE);
}

}  // namespace
