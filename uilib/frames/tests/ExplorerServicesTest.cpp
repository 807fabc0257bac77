// What the application and the tools use of the library, walked on one
// explorer frame made as the application makes its main window: a document
// template, the shell tree and list on a scratch folder, the web-browser cool
// bar, the workspace tabs of owner-drawn list views and the status bar.
#include <gtest/gtest.h>

#include "ExplorerTestFrame.h"
#include "InputScript.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "UiTestIds.h"
#include "audrel.h"
#include "bars/CoolBar.h"
#include "frames/ExplorerFrameWnd.h"
#include "shell/PidlManager.h"
#include "shell/ShellTreeView.h"
#include "shelllist/IEShellListView.h"
#include "views/ListViewEx.h"

#include <direct.h>

#include <string>

namespace {

// Counts the draw requests and then lets the base paint, so a test can tell that rows went through
// DrawItem. The frame is given only the runtime class and makes the views itself, which is why the
// class must be dynamically creatable.
class CServicesPlaylistView : public CListViewEx {
    DECLARE_DYNCREATE(CServicesPlaylistView)
public:
    int drawn = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++drawn;
        CListViewEx::DrawItem(dis);
    }
};
IMPLEMENT_DYNCREATE(CServicesPlaylistView, CListViewEx)

class CServicesFrame : public CUIExplorerFrameWnd {
public:
    CServicesFrame()
    {
        // These members must be set before Open creates the window, since the bars and panes are
        // built from them during creation.
        m_nToolbarID = IDR_TEST_TOOLBAR;
        m_pListViewClass = RUNTIME_CLASS(CIEShellListView);
        m_pWorkspaceViewClass = RUNTIME_CLASS(CServicesPlaylistView);
    }
    // Reached through the virtual during the frame's creation. The casts to CWebBrowserCoolBar in
    // the tests hold only because this type is made here.
    void OnCreateCoolBar() override { m_pCoolBar = new CWebBrowserCoolBar; }
};

// Gives each test its own frame on the same scratch folders. theUIApp outlives the tests, so
// whatever SetUp or a test puts into it has to be taken out again in TearDown.
class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.SetRegistryKey("KOVA");
        // A null entry name deletes the whole section, so no window placement from an earlier run
        // is left. The check after WM_CLOSE relies on this.
        theUIApp.WriteProfileString("Settings", nullptr, nullptr);
        root_ = kova::testing::ScratchDir() + "Music";
        // The empty name makes the root itself and must come first, since _mkdir creates one level
        // at a time. A folder that already exists only makes the call fail, and the result is
        // ignored.
        for (const char* sub : {"", "\\Jazz", "\\Rock"})
            _mkdir((root_ + sub).c_str());
        ASSERT_TRUE(kova::testing::WriteFile(root_ + "\\Jazz\\So What.mp3", "ID3"));
        frame_ = new CServicesFrame;
        explorer_.Open(frame_);
        // A fatal assertion inside Open returns from Open alone, so the handle is tested here
        // before SetUp goes on to use the frame.
        ASSERT_TRUE(explorer_.Hwnd());
        hwnd_ = explorer_.Hwnd();
        theUIApp.m_pMainWnd = frame_;
        treeView_ = static_cast<CIEShellTreeView*>(frame_->GetTreePane());
        listView_ = static_cast<CIEShellListView*>(frame_->GetListPane());
        ASSERT_TRUE(treeView_ && listView_);
        tree_ = treeView_->GetFolderTree();
        list_ = listView_->GetShellListCtrl();
        ASSERT_TRUE(tree_ && list_);
        // Set before PopulateTree so that the filling already keeps to folders; the list below
        // takes files as well.
        tree_->SetEnumFlags(SHCONTF_FOLDERS);
        ASSERT_TRUE(treeView_->PopulateTree(root_.c_str()));
        list_->SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    }
    void TearDown() override
    {
        // The main window is cleared first, so the empty folder goes to the application's own copy
        // and not to the frame. The language table is a local of the test body and is already gone
        // by now, so its pointer must not stay. The window is destroyed last.
        theUIApp.m_pMainWnd = nullptr;
        theUIApp.m_pLang = nullptr;
        theUIApp.SetCurrentFolder("");
        explorer_.Close();
    }
    bool Pump(const std::function<bool()>& done) { return uitest::PumpUntil(hwnd_, done); }
    // Walks the direct children only and compares their shown text; without a match, or with no
    // children inserted yet, the answer is nullptr.
    HTREEITEM Child(HTREEITEM parent, const char* name)
    {
        for (HTREEITEM item = tree_->GetChildItem(parent); item; item = tree_->GetNextSiblingItem(item))
            if (tree_->GetItemText(item) == name)
                return item;
        return nullptr;
    }

    std::string root_;
    ExplorerTestFrame explorer_;
    CServicesFrame* frame_ = nullptr;
    HWND hwnd_ = nullptr;
    CIEShellTreeView* treeView_ = nullptr;
    CIEShellListView* listView_ = nullptr;
    CShellFolderTreeCtrl* tree_ = nullptr;
    CShellFileListCtrl* list_ = nullptr;
};

// CUIApp and the frame bases: the language table, the main frame from any
// window, the current folder, the bars, and the placement saved on close.
TEST_F(ServicesFixture, ApplicationAndFrameBases)
{
    CLang lang;
    ASSERT_TRUE(UseGermanTexts(lang, "Playlist=Wiedergabeliste\r\nFavorites=Favoriten\r\nBurning list=Brennliste\r\n"));
    EXPECT_STREQ(UITranslate("Favorites"), "Favoriten");
    EXPECT_EQ(theUIApp.GetMainFrame(), frame_);
    EXPECT_EQ(theUIApp.GetMainFrame(list_), frame_) << "the frame of a window deep inside";
    // With a main window set, the folder is kept in that frame, so the application's getter and
    // the frame's member must agree.
    theUIApp.SetCurrentFolder(root_.c_str());
    EXPECT_EQ(theUIApp.GetCurrentFolder(), root_.c_str());
    EXPECT_EQ(frame_->m_strCurrentFolder, root_.c_str());

    EXPECT_TRUE(frame_->GetStatusBar()->GetSafeHwnd());
    ASSERT_NE(frame_->GetCoolBar(), nullptr);
    EXPECT_TRUE(frame_->GetCoolBar()->IsKindOf(RUNTIME_CLASS(CWebBrowserCoolBar))) << "made by the virtual";
    EXPECT_EQ(frame_->GetCoolMenuManager()->m_pFrame, frame_);

    // The tabs were made in SetUp, before the German table was loaded, so their titles have to be
    // written again. Index 2 below is the third tab, whose "Burning list" becomes "Brennliste".
    EXPECT_EQ(frame_->UpdateWorkspaceTabTitles(), 0);
    char text[64] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    frame_->GetWorkspaceBar()->GetTabCtrl().SendMessage(TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "Brennliste");

    // Closing comes last because the frame deletes itself with its window and frame_ is not valid
    // afterwards. TearDown copes with that, as Close tests the handle with IsWindow first.
    frame_->SendMessage(WM_CLOSE);
    EXPECT_NE(static_cast<int>(theUIApp.GetProfileInt("Settings", "WindowCmd", -1)), -1) << "placement saved";
}

// The panes, the workspace tabs and their owner-drawn list views.
TEST_F(ServicesFixture, PanesAndWorkspace)
{
    EXPECT_TRUE(frame_->GetTreePane()->IsKindOf(RUNTIME_CLASS(CIEShellTreeView)));
    EXPECT_TRUE(frame_->GetListPane()->IsKindOf(RUNTIME_CLASS(CIEShellListView)));
    CCJViewTabBar* bar = frame_->GetWorkspaceBar();
    EXPECT_EQ(bar->m_menuID, static_cast<UINT>(kWorkspaceBarMenu));
    for (int i = 0; i < 3; ++i) {
        auto* view = static_cast<CServicesPlaylistView*>(frame_->GetWorkspaceView(i));
        ASSERT_NE(view, nullptr);
        // The view type is a field of two bits, not a set of flags: LVS_REPORT is 1 and LVS_LIST
        // is 3, so testing the one bit would accept both. The mask compares the whole field along
        // with the owner-draw bit.
        EXPECT_EQ(view->GetStyle() & (LVS_TYPEMASK | LVS_OWNERDRAWFIXED),
                  static_cast<DWORD>(LVS_REPORT | LVS_OWNERDRAWFIXED));
    }
    EXPECT_EQ(frame_->GetWorkspaceView(3), nullptr);
    EXPECT_EQ(frame_->SetActiveWorkspaceView(1), 0);
    auto* view = static_cast<CServicesPlaylistView*>(frame_->GetActiveWorkspaceView());
    ASSERT_EQ(view, frame_->GetWorkspaceView(1));

    // Its rows come to DrawItem; whole rows can be switched off and on.
    frame_->ShowWindow(SW_SHOWNORMAL);
    CListCtrl& rows = view->GetListCtrl();
    rows.InsertColumn(0, "Title", LVCFMT_LEFT, 120, 0);
    rows.InsertItem(0, "So What");
    // RDW_UPDATENOW has the painting done before the call returns, so the counter can be read
    // without pumping messages.
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    EXPECT_GT(view->drawn, 0);
    EXPECT_TRUE(view->SetFullRowSel(FALSE));
    EXPECT_FALSE(view->GetFullRowSel());
    EXPECT_TRUE(view->SetFullRowSel(TRUE));
    EXPECT_TRUE(view->GetFullRowSel());
}

// The folder tree and the file list: the tree's selection announced again
// reaches the list through the document, items found by their lists and
// removed, paths of list items, column titles, backgrounds.
TEST_F(ServicesFixture, FolderTreeAndFileList)
{
    HTREEITEM rootItem = tree_->GetRootItem();
    ASSERT_NE(rootItem, nullptr);
    tree_->Expand(rootItem, TVE_EXPAND);
    HTREEITEM jazz = Child(rootItem, "Jazz");
    ASSERT_NE(jazz, nullptr);

    CPidlManager pidls;
    LPITEMIDLIST pidl = nullptr;
    ASSERT_TRUE(SUCCEEDED(pidls.ParseDisplayName((root_ + "\\Jazz").c_str(), &pidl, nullptr)));
    // The parsed list is a new allocation, so the match has to come from its contents and not from
    // the pointer. The caller frees it once the search is done.
    EXPECT_EQ(tree_->FindChildByPidl(rootItem, pidl), jazz);
    pidls.FreePidl(pidl);

    tree_->SelectItem(jazz);
    ASSERT_TRUE(tree_->ReselectCaret());
    // One item is expected because SetUp puts a single file into Jazz.
    ASSERT_TRUE(Pump([&] { return list_->GetItemCount() == 1; })) << "the list follows the tree";
    EXPECT_EQ(list_->GetItemPath(0), (root_ + "\\Jazz\\So What.mp3").c_str());
    CString treePath;
    tree_->GetItemPath(treePath, jazz);
    EXPECT_EQ(treePath, (root_ + "\\Jazz").c_str());

    list_->UpdateColumnTitles();
    EXPECT_GT(list_->GetColumnCount(), 0);
    HBITMAP picture = ::CreateBitmap(8, 8, 1, 32, nullptr);
    EXPECT_TRUE(tree_->SetBackgroundBitmap(picture));
    list_->SetBackgroundBitmap(picture);
    ::DeleteObject(picture);

    // The two children are Jazz and Rock from SetUp.
    EXPECT_EQ(tree_->DeleteChildren(rootItem), 2);
    tree_->DeleteAllItems();
    EXPECT_FALSE(tree_->ReselectCaret()) << "no current item";
}

// The list control's item and style services, the status bar's panes and
// scrolling text, and the web-browser cool bar's bands.
TEST_F(ServicesFixture, ListStatusBarAndCoolBar)
{
    int item = list_->AddItem(-1);
    ASSERT_GE(item, 0);
    EXPECT_EQ(list_->SetIcon(item, 2), 2);
    // The image is read back from the control itself, so the check does not rest on SetIcon's
    // return value.
    LVITEMA read = {};
    read.mask = LVIF_IMAGE;
    read.iItem = item;
    ASSERT_TRUE(list_->SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.iImage, 2);
    list_->SetExtendedStyleBits(LVS_EX_GRIDLINES, TRUE);
    EXPECT_TRUE(list_->GetExtendedStyle() & LVS_EX_GRIDLINES);
    list_->SetFullRowSel(TRUE);
    EXPECT_TRUE(list_->GetExtendedStyle() & LVS_EX_FULLROWSELECT);

    CUIStatusBar* status = frame_->GetStatusBar();
    status->SetPaneText(kFilePaneId, "3 files", true);
    EXPECT_EQ(status->GetPaneText(status->CommandToIndex(kFilePaneId)), "3 files");
    status->SetScrollingText("Now playing");
    status->StartScrolling();
    // The timer message is sent by hand, so the test need not wait for a real tick.
    status->SendMessage(WM_TIMER, 1);
    EXPECT_NE(status->GetPaneText(status->CommandToIndex(kMediaPaneId)), "");
    status->StopScrolling();
    // Blanks left in the pane count as empty, hence the Trim.
    EXPECT_EQ(status->GetPaneText(status->CommandToIndex(kMediaPaneId)).Trim(), "");

    auto* cool = static_cast<CWebBrowserCoolBar*>(frame_->GetCoolBar());
    cool->m_wndAddress.SetWindowText("C:\\Music");
    EXPECT_NE(cool->GetDlgItem(kAnimationId), nullptr);
    cool->SetupLargeToolBar(true, true);
    // The size comes packed with the width in the low word and the height in the high word: 45 *
    // 65536 + 55 = 2949175.
    EXPECT_EQ(static_cast<DWORD>(cool->m_wndLargeToolBar.SendMessage(TB_GETBUTTONSIZE)), static_cast<DWORD>(MAKELONG(55, 45)));
    cool->SetFlatToolBar(false);
    EXPECT_FALSE(cool->m_wndToolBar.GetStyle() & TBSTYLE_FLAT);
    cool->InsertLargeToolBarBand(1);
    cool->InsertSmallToolBarBand(2);
    // The bands are looked up by id because an index shifts when another band is inserted before
    // it; RB_IDTOINDEX answers -1 for an id that is not there.
    EXPECT_GE(cool->SendMessage(RB_IDTOINDEX, kLargeToolBarBand), 0);
    EXPECT_GE(cool->SendMessage(RB_IDTOINDEX, kSmallToolBarBand), 0);
    cool->RedrawToolBars();
}

}  // namespace
