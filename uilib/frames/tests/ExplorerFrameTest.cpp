// The explorer frame: the tree and list in the splitter "DirList" with their
// sizes in the scratch registry, the "Workspace" tab bar with its three
// views, and a real drag of the split bar.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "ExplorerTestFrame.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "UiTestIds.h"
#include "audrel.h"
#include "bars/CoolBar.h"
#include "frames/ExplorerFrameWnd.h"
#include "hooks/SubclassWnd.h"
#include "shell/ShellTreeView.h"
#include "shelllist/IEShellListView.h"
#include "tree/UITreeView.h"

#include <shlobj.h>

#include <string>
#include <vector>

namespace {

// Needs run-time creation because the frame gets only the class, through the creation context, and
// makes the view itself.
class CFolderTestView : public CUITreeView {
    DECLARE_DYNCREATE(CFolderTestView)
};
IMPLEMENT_DYNCREATE(CFolderTestView, CUITreeView)

class CFileTestView : public CView {
    DECLARE_DYNCREATE(CFileTestView)
public:
    // CView declares OnDraw pure virtual; the empty body is what lets the class be instantiated.
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CFileTestView, CView)

class CWorkspaceTestView : public CView {
    DECLARE_DYNCREATE(CWorkspaceTestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CWorkspaceTestView, CView)

class CTestExplorerFrame : public CUIExplorerFrameWnd {
public:
    CTestExplorerFrame()
    {
        // These members have to be set in the constructor: the panes, tabs and bars are built
        // while the window is created, so a later assignment would come too late.
        m_nToolbarID = IDR_TEST_TOOLBAR;
        m_pListViewClass = RUNTIME_CLASS(CFileTestView);
        m_pWorkspaceViewClass = RUNTIME_CLASS(CWorkspaceTestView);
    }
};

// Each test starts from an empty profile and makes its frame with Make. The fixture keeps the
// window handle and not the object, because an MFC frame deletes itself when its window is
// destroyed.
class ExplorerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.SetRegistryKey("KOVA");
        // A null entry name deletes the whole section, so sizes or placements stored by an earlier
        // test cannot steer this one.
        theUIApp.WriteProfileString("Settings", nullptr, nullptr);
        theUIApp.WriteProfileString("Settings\\DirList", nullptr, nullptr);
        context_.m_pNewViewClass = RUNTIME_CLASS(CFolderTestView);
    }
    void TearDown() override
    {
        // A test may have destroyed its frame already; the handle is then no longer a window and
        // there is nothing left to do.
        if (::IsWindow(hwnd_))
            ::DestroyWindow(hwnd_);
        // The language is application-wide state; clearing it lets the next test start with the
        // English texts.
        theUIApp.m_pLang = nullptr;
    }
    // A frame whose client area is clientHeight high when it is created.
    template <class Frame = CTestExplorerFrame>
    Frame* Make(int clientHeight = 600)
    {
        // Starts as the wanted client area, 800 wide, and is grown by borders and caption. No menu
        // height is added, as the frame shows its menu in the cool bar. The shift then puts the
        // top edge at 0, leaving the most room for a tall window.
        RECT rc = {30, 0, 830, clientHeight};
        ::AdjustWindowRectEx(&rc, WS_OVERLAPPEDWINDOW, FALSE, 0);
        ::OffsetRect(&rc, 0, -rc.top);
        auto* frame = new Frame;
        if (!frame->Create(nullptr, "Kova", WS_OVERLAPPEDWINDOW, rc, nullptr, nullptr, 0, &context_))
            return nullptr;
        hwnd_ = frame->m_hWnd;
        return frame;
    }
    static int Width(CWnd* wnd)
    {
        CRect rc;
        wnd->GetWindowRect(&rc);
        return rc.Width();
    }
    static int Stored(const char* name)
    {
        // -7 stands for a missing entry. No test stores it, so it can be told apart from a stored
        // 0.
        return static_cast<int>(theUIApp.GetProfileInt("Settings\\DirList", name, -7));
    }

    CCreateContext context_;
    HWND hwnd_ = nullptr;
};

// The tree's width is two fifths of the client height, unless the profile
// holds one.
TEST_F(ExplorerFixture, TreeWidthComesFromTheHeightOrTheProfile)
{
    // With nothing stored, a client height of 1000 gives 1000 * 2 / 5 = 400; a stored 250 wins
    // over the height.
    struct Case {
        const char* name;
        int stored;  // W; 0 none
        int width;
    } cases[] = {{"nothing stored", 0, 400}, {"stored", 250, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theUIApp.WriteProfileString("Settings\\DirList", nullptr, nullptr);
        if (c.stored)
            theUIApp.WriteProfileInt("Settings\\DirList", "W", c.stored);
        CTestExplorerFrame* frame = Make(1000);
        ASSERT_NE(frame, nullptr);
        CRect client;
        frame->GetClientRect(&client);
        // Windows limits a new window to about the size of the screen. On a low screen the client
        // area would shrink and the expected 400 would no longer follow, so the test stops here
        // with the reason.
        ASSERT_EQ(client.Height(), 1000) << "the system made the window smaller";
        EXPECT_EQ(frame->m_wndSplitter.GetSection(), "Settings\\DirList");
        // This is the identifier under which an MFC frame looks for the window that fills the area
        // its bars leave free.
        EXPECT_EQ(frame->m_wndSplitter.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
        ASSERT_NE(frame->GetTreePane(), nullptr);
        ASSERT_NE(frame->GetListPane(), nullptr);
        EXPECT_TRUE(frame->GetTreePane()->IsKindOf(RUNTIME_CLASS(CFolderTestView)));
        EXPECT_TRUE(frame->GetListPane()->IsKindOf(RUNTIME_CLASS(CFileTestView)));
        EXPECT_EQ(Width(frame->GetTreePane()), c.width);
        // Ends this case's frame before the next is made. The object goes with its window, so the
        // pointer must not be used afterwards.
        frame->DestroyWindow();
    }
}

TEST_F(ExplorerFixture, TreeViewGetsTheFolderMenuAndTheFrameAsOwner)
{
    CTestExplorerFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    CUITreeCtrl* tree = static_cast<CUITreeView*>(frame->GetTreePane())->GetTreeCtrl();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetPopupMenuId(), static_cast<UINT>(IDR_TEST_TREE_MENU));
    EXPECT_EQ(tree->GetMenuOwner(), frame);
}

// Three tabs in the current language, the first view active and the only
// one shown; another tab shows its view alone.
TEST_F(ExplorerFixture, WorkspaceHoldsThreeViewsOneShown)
{
    CLang lang;
    // Has to come before Make, since the tab titles are expected in German straight after
    // creation.
    ASSERT_TRUE(UseGermanTexts(lang, "Playlist=Wiedergabeliste\r\nFavorites=Favoriten\r\nBurning list=Brennliste\r\n"));
    CTestExplorerFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    CCJViewTabBar* bar = frame->GetWorkspaceBar();
    ASSERT_NE(bar->GetSafeHwnd(), nullptr);
    EXPECT_EQ(bar->GetDlgCtrlID(), static_cast<int>(kWorkspaceBarId));
    EXPECT_EQ(bar->GetParent()->GetDlgCtrlID(), AFX_IDW_DOCKBAR_BOTTOM) << "docked at the bottom";
    CString title;
    bar->GetWindowText(title);
    EXPECT_EQ(title, "Workspace");

    const char* titles[] = {"Wiedergabeliste", "Favoriten", "Brennliste"};
    CTabCtrl& tabs = bar->GetTabCtrl();
    ASSERT_EQ(tabs.GetItemCount(), 3);
    // Without an image list the tab control would have no pictures for the image indexes checked
    // below.
    EXPECT_NE(tabs.SendMessage(TCM_GETIMAGELIST), 0);
    for (int i = 0; i < 3; ++i) {
        char text[64] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        // The control copies the title into the caller's buffer, so both the pointer and the
        // capacity must be filled in before each request.
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ASSERT_TRUE(tabs.SendMessage(TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item)));
        EXPECT_STREQ(text, titles[i]);
        EXPECT_EQ(item.iImage, i);
        ASSERT_NE(frame->GetWorkspaceView(i), nullptr);
        EXPECT_TRUE(frame->GetWorkspaceView(i)->IsKindOf(RUNTIME_CLASS(CWorkspaceTestView)));
    }
    // Indexes on either side of 0 to 2 give null, not a neighbouring view.
    EXPECT_EQ(frame->GetWorkspaceView(3), nullptr);
    EXPECT_EQ(frame->GetWorkspaceView(-1), nullptr);

    // Builds one digit per view, "100" meaning that only the first is shown. It reads the style
    // bit because the frame itself is not shown in this test: IsWindowVisible also looks at the
    // parents and would report every view as hidden.
    auto shown = [&] {
        std::string which;
        for (int i = 0; i < 3; ++i)
            which += (frame->GetWorkspaceView(i)->GetStyle() & WS_VISIBLE) ? '1' : '0';
        return which;
    };
    EXPECT_EQ(static_cast<CWnd*>(frame->GetActiveView()), frame->GetWorkspaceView(0));
    EXPECT_EQ(frame->GetActiveWorkspaceView(), frame->GetWorkspaceView(0));
    EXPECT_EQ(shown(), "100");
    EXPECT_EQ(frame->SetActiveWorkspaceView(2), 0);
    EXPECT_EQ(shown(), "001");
    EXPECT_EQ(frame->GetActiveWorkspaceView(), frame->GetWorkspaceView(2));

    // Back to English after a change of language.
    theUIApp.m_pLang = nullptr;
    // The existing tabs are given their titles again by this call; the second one goes from
    // "Favoriten" to "Favorites".
    EXPECT_EQ(frame->UpdateWorkspaceTabTitles(), 0);
    char text[64] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    tabs.SendMessage(TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "Favorites");
}

TEST_F(ExplorerFixture, WithoutAListViewClassTheFrameHasOneView)
{
    // Leaves both the list view class and the workspace view class unset, so neither the splitter
    // nor the tab bar is expected to get a window.
    struct CPlainExplorer : CUIExplorerFrameWnd {
        CPlainExplorer() { m_nToolbarID = IDR_TEST_TOOLBAR; }
    };
    CPlainExplorer* frame = Make<CPlainExplorer>();
    ASSERT_NE(frame, nullptr);
    // TRUE restricts the search to windows with a permanent MFC object, so the IsKindOf check
    // below sees the real view class and not a temporary wrapper.
    CWnd* view = frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CFolderTestView)));
    EXPECT_EQ(frame->m_wndSplitter.GetSafeHwnd(), nullptr);
    EXPECT_EQ(frame->GetWorkspaceBar()->GetSafeHwnd(), nullptr);
    EXPECT_EQ(frame->GetTreePane(), nullptr);
    EXPECT_EQ(frame->GetWorkspaceView(0), nullptr);
}

// What the splitter writes, and when: the first column's width and minimum
// when they are not 0, on a finished drag and on WM_CLOSE (which then
// closes the splitter as any window); nothing for a drag that was cancelled.
TEST_F(ExplorerFixture, SplitterWritesItsSizes)
{
    CTestExplorerFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    CTabSplitterWnd& splitter = frame->m_wndSplitter;
    // StopTracking is called directly, without a mouse; its argument says whether the drag is
    // accepted. An expected -7 means the entry must be missing: 280 with a minimum of 40 stores
    // both values, 300 with a minimum of 0 stores only the width. The WM_CLOSE case has to stay
    // last, because it closes the splitter the other cases use.
    struct Case {
        const char* name;
        int width, minimum;
        std::function<void()> act;
        int storedW, storedWA;
    } cases[] = {
        {"cancelled drag", 300, 0, [&] { splitter.StopTracking(FALSE); }, -7, -7},
        {"finished drag", 300, 0, [&] { splitter.StopTracking(TRUE); }, 300, -7},
        {"with a minimum", 280, 40, [&] { splitter.StopTracking(TRUE); }, 280, 40},
        {"closed", 260, 0, [&] { splitter.SendMessage(WM_CLOSE); }, 260, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, otherwise the 40 stored as "WA" by the third case would still be
        // there when the fourth expects nothing.
        theUIApp.WriteProfileString("Settings\\DirList", nullptr, nullptr);
        splitter.SetColumnInfo(0, c.width, c.minimum);
        splitter.RecalcLayout();
        c.act();
        EXPECT_EQ(Stored("W"), c.storedW);
        EXPECT_EQ(Stored("WA"), c.storedWA);
    }
}

TEST_F(ExplorerFixture, SplitterSizesSerializeAsFourIntegers)
{
    CTabSplitterWnd out;
    out.m_nColWidth = 250;
    out.m_nColMin = 20;
    out.m_nRowHeight = 180;
    out.m_nRowMin = 10;
    CMemFile file;
    {
        // The inner block matters: the archive buffers its output and writes it to the file when
        // it is destroyed, so the length is right only after the brace. Four integers of 4 bytes
        // make 16.
        CArchive ar(&file, CArchive::store);
        out.Serialize(ar);
    }
    EXPECT_EQ(file.GetLength(), 16u);
    // Storing left the file position at the end; loading from there would find no data.
    file.SeekToBegin();
    CTabSplitterWnd in;
    {
        CArchive ar(&file, CArchive::load);
        in.Serialize(ar);
    }
    EXPECT_EQ(in.m_nColWidth, 250);
    EXPECT_EQ(in.m_nColMin, 20);
    EXPECT_EQ(in.m_nRowHeight, 180);
    EXPECT_EQ(in.m_nRowMin, 10);
}

// The pane that had the focus when the splitter lost it gets it back.
TEST_F(ExplorerFixture, SplitterGivesTheFocusBackToItsPane)
{
    CTestExplorerFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOWNORMAL);
    CTabSplitterWnd& splitter = frame->m_wndSplitter;
    // Row 0, column 1 is the list. The loss of focus sent next must record exactly this pair.
    splitter.SetActivePane(0, 1);
    splitter.SendMessage(WM_KILLFOCUS);
    EXPECT_EQ(splitter.m_nFocusRow, 0);
    EXPECT_EQ(splitter.m_nFocusCol, 1);
    // Moves the active view out of the splitter first; otherwise the list would still be active
    // and the check after WM_SETFOCUS would prove nothing.
    frame->SetActiveView(static_cast<CView*>(frame->GetWorkspaceView(0)));
    splitter.SendMessage(WM_SETFOCUS);
    EXPECT_EQ(static_cast<CWnd*>(frame->GetActiveView()), frame->GetListPane());
    EXPECT_EQ(splitter.GetActivePaneOnly(), frame->GetListPane());
    // Destroying the splitter resets the remembered pane to -1, -1, so no stale position is left
    // to give the focus to.
    splitter.DestroyWindow();
    EXPECT_EQ(splitter.m_nFocusRow, -1);
    EXPECT_EQ(splitter.m_nFocusCol, -1);
}

// Real mouse: dragging the split bar 60 pixels to the right stores the new
// width under "Settings\DirList".
TEST_F(ExplorerFixture, DraggingTheSplitBarStoresTheWidth)
{
    CTestExplorerFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->SetForegroundWindow();
    frame->UpdateWindow();
    CWnd* tree = frame->GetTreePane();
    int before = Width(tree);
    CRect rc;
    tree->GetWindowRect(&rc);
    // Three pixels right of the tree's edge lies on the split bar, between the two panes; half the
    // tree's height keeps the point well away from the corners.
    POINT from = {rc.right + 3, rc.CenterPoint().y};
    POINT to = {from.x + 60, from.y};
    // The press takes the capture; each move of 15 pixels widens the tree.
    int step = 0;
    bool followed = true;
    // The callback checks the width reached so far: its first call expects the starting width, the
    // next 15 more, up to 60 after four moves. PumpUntil stands left of && so that messages are
    // still pumped after an earlier step has failed, and one failure keeps the result false.
    uitest::Drag(from, to, 4, [&] {
        int expected = before + 15 * step++;
        followed = uitest::PumpUntil(hwnd_, [&] {
            return ::GetCapture() == frame->m_wndSplitter.m_hWnd && Width(tree) == expected;
        }, 5000) && followed;
    });
    EXPECT_TRUE(followed);
    // The release is handled as a message, so the test pumps until the entry appears before it
    // compares the widths.
    EXPECT_TRUE(uitest::PumpUntil(hwnd_, [&] { return Stored("W") != -7; }));
    EXPECT_EQ(Width(tree), before + 60);
    EXPECT_EQ(Stored("W"), before + 60);
    EXPECT_EQ(Stored("WA"), -7) << "no minimum, nothing written";
}

// ---- navigation between the address box, the tree and the list

// What a pane was sent: the message, whether wParam was set, the text.
struct Received {
    UINT msg;
    WPARAM wp;
    std::string text;
    bool operator==(const Received& o) const { return msg == o.msg && wp == o.wp && text == o.text; }
};
// Lets a failed comparison print the messages in readable form, the number in hexadecimal as the
// tests write it.
std::ostream& operator<<(std::ostream& os, const Received& r)
{
    return os << std::hex << r.msg << std::dec << "(" << r.wp << ", \"" << r.text << "\")";
}

Received Record(UINT msg, WPARAM wp, LPARAM lp)
{
    // The text is copied, as the sender's buffer need only last for the call. A null pointer
    // becomes "(null)", which keeps it apart from an empty string.
    return {msg, wp, lp ? reinterpret_cast<const char*>(lp) : "(null)"};
}

class CNavListView : public CIEShellListView {
    DECLARE_DYNCREATE(CNavListView)
public:
    std::vector<Received> got;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // Caught ahead of the message map, so the real list view does not navigate. The answer 1
        // reports the request as taken; other messages go on to the base class.
        if (msg == 0x83ED || msg == 0x83EF) {
            got.push_back(Record(msg, wp, lp));
            return 1;
        }
        return CIEShellListView::WindowProc(msg, wp, lp);
    }
};
IMPLEMENT_DYNCREATE(CNavListView, CIEShellListView)

// Stands in for the folder tree's own handling: records, answers, and frees
// a chosen entry's list as the tree does.
class CTreeRecorder : public CCSubclassWnd {
public:
    std::vector<Received> got;
    LRESULT answer = 1;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == 0x83ED || msg == 0x83EF) {
            // The list's address differs from run to run, so it is recorded as 1, the value the
            // expected entries contain.
            got.push_back(Record(msg, wp ? 1 : 0, lp));
            // Only 0x83EF carries an item-ID list in wParam. For 0x83ED it is a plain flag, which
            // must not reach CoTaskMemFree.
            if (msg == 0x83EF && wp)
                ::CoTaskMemFree(reinterpret_cast<void*>(wp));
            return answer;
        }
        return CCSubclassWnd::WindowProc(msg, wp, lp);
    }
};

class CNavFrame : public CUIExplorerFrameWnd {
public:
    CNavFrame()
    {
        m_nToolbarID = IDR_TEST_TOOLBAR;
        m_pListViewClass = RUNTIME_CLASS(CNavListView);
        m_pWorkspaceViewClass = RUNTIME_CLASS(CWorkspaceTestView);
    }
    // Replaces the default cool bar by one with an address box, which Bar() relies on for its
    // cast. Only the object is made here; the frame creates the window and owns the object.
    void OnCreateCoolBar() override { m_pCoolBar = new CWebBrowserCoolBar; }
};

class NavigationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.SetRegistryKey("KOVA");
        theUIApp.WriteProfileString("Settings", nullptr, nullptr);
        frame_ = new CNavFrame;
        explorer_.Open(frame_);
        ASSERT_TRUE(explorer_.Hwnd());
        hwnd_ = explorer_.Hwnd();
        auto* treeView = static_cast<CIEShellTreeView*>(frame_->GetTreePane());
        ASSERT_TRUE(treeView && treeView->GetTreeCtrl());
        // The tree control is hooked once the frame is open, because its handle does not exist
        // earlier. The list needs no hook, being a class that records for itself.
        tree_.HookWindow(treeView->GetTreeCtrl()->GetSafeHwnd());
        list_ = static_cast<CNavListView*>(frame_->GetListPane());
        ASSERT_NE(list_, nullptr);
    }
    void TearDown() override
    {
        // Unhooked first, while the tree window still exists; closing the frame destroys it.
        tree_.HookWindow(nullptr);
        explorer_.Close();
    }
    CWebBrowserCoolBar* Bar() { return static_cast<CWebBrowserCoolBar*>(frame_->GetCoolBar()); }

    ExplorerTestFrame explorer_;
    CNavFrame* frame_ = nullptr;
    HWND hwnd_ = nullptr;
    CTreeRecorder tree_;
    CNavListView* list_ = nullptr;
};

// A folder path goes to the tree first and to the list only when the tree
// does not take it; a URL goes straight to the list; an entry chosen with
// its item-ID list goes to the tree, a typed one to the list.
TEST_F(NavigationFixture, RequestsGoToTheTreeOrTheList)
{
    const char* path = "C:\\Music";
    const char* url = "http://127.0.0.1/";
    // Each row gives the request, the tree's answer and what both panes must then have received.
    // For the refused path the tree answers 0, the same text goes on to the list, and the list's 1
    // becomes the result. Without a text neither pane is asked and the result is 0.
    struct Case {
        const char* name;
        UINT msg;
        bool url;      // wParam of 0x83ED
        bool withPidl;  // wParam of 0x83EF
        const char* text;
        LRESULT treeAnswer;
        std::vector<Received> tree, list;
        LRESULT result;
    } cases[] = {
        {"path the tree takes", 0x83ED, false, false, path, 1, {{0x83ED, 0, path}}, {}, 1},
        {"path the tree refuses", 0x83ED, false, false, path, 0, {{0x83ED, 0, path}}, {{0x83ED, 0, path}}, 1},
        {"URL", 0x83ED, true, false, url, 1, {}, {{0x83ED, 1, url}}, 1},
        {"no text", 0x83ED, false, false, nullptr, 1, {}, {}, 0},
        {"chosen entry", 0x83EF, false, true, path, 1, {{0x83EF, 1, path}}, {}, 1},
        {"typed address", 0x83EF, false, false, url, 1, {}, {{0x83EF, 0, url}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records and the tree's answer carry over between cases, so they are set afresh each
        // time.
        tree_.got.clear();
        list_->got.clear();
        tree_.answer = c.treeAnswer;
        WPARAM wp = c.url ? 1 : 0;
        if (c.withPidl) {
            // A single zero USHORT is the terminator alone, which makes the shortest valid item-ID
            // list. It is allocated anew for the case because the tree recorder frees it.
            auto* empty = static_cast<USHORT*>(::SHAlloc(sizeof(USHORT)));  // the receiver's to free
            *empty = 0;
            wp = reinterpret_cast<WPARAM>(empty);
        }
        // SendMessage returns after the frame has handled the request, so the records can be
        // compared at once, without pumping.
        LRESULT result = frame_->SendMessage(c.msg, wp, reinterpret_cast<LPARAM>(c.text));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(tree_.got, c.tree);
        EXPECT_EQ(list_->got, c.list);
    }
}

// The HTML side reports where it goes; the address box shows it.
TEST_F(NavigationFixture, LocationChangeFillsTheAddressEdit)
{
    // The address box is an extended combo box; this message gives its inner edit control, whose
    // text can then be read directly.
    HWND edit = reinterpret_cast<HWND>(Bar()->m_wndAddress.SendMessage(CBEM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(frame_->SendMessage(0x83F0, reinterpret_cast<WPARAM>("http://127.0.0.1/news.html"), 0), 1);
    char text[128] = "";
    ::GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "http://127.0.0.1/news.html");
    EXPECT_EQ(frame_->SendMessage(0x83F0, 0, 0), 1) << "no text, nothing changes";
    ::GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "http://127.0.0.1/news.html");
}

// The folder tree posts a copy of the selected folder's list: the address
// box shows the folder and the frame frees the copy.
TEST_F(NavigationFixture, PostedLocationReachesTheAddressBox)
{
    std::string folder = kova::testing::ScratchDir() + "Concerts";
    // The folder must exist for the shell to parse its path. One left by an earlier run will do.
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    LPITEMIDLIST pidl = nullptr;
    IShellFolder* desktop = nullptr;
    ASSERT_EQ(::SHGetDesktopFolder(&desktop), S_OK);
    WCHAR wide[MAX_PATH];
    ::MultiByteToWideChar(CP_ACP, 0, folder.c_str(), -1, wide, MAX_PATH);
    // Turns the path into an item-ID list starting at the desktop. The shell takes wide text only,
    // hence the conversion above.
    ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, wide, nullptr, &pidl, nullptr), S_OK);
    desktop->Release();
    // From a successful post on the list belongs to the frame, so the test does not free it. The
    // message waits in the queue until the pumping below delivers it.
    ASSERT_TRUE(frame_->PostMessage(0x83EE, reinterpret_cast<WPARAM>(pidl), 0));
    EXPECT_TRUE(uitest::PumpUntil(hwnd_, [&] { return Bar()->m_wndAddress.GetEditText() == folder.c_str(); }))
        << static_cast<LPCSTR>(Bar()->m_wndAddress.GetEditText());
}

TEST_F(NavigationFixture, AddressBoxSendsToTheFrame)
{
    tree_.answer = 1;
    Bar()->m_wndAddress.SetEditText("C:\\Video");
    HWND edit = reinterpret_cast<HWND>(Bar()->m_wndAddress.SendMessage(CBEM_GETEDITCONTROL));
    // Enter in the edit field sends the text to the frame, which hands it to the tree.
    ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    ::SendMessageA(edit, WM_CHAR, VK_RETURN, 0);
    // Pumps in case the text reaches the tree through the queue. The result can be ignored,
    // because the assertion that follows fails if nothing came and also guards the access to the
    // first record.
    uitest::PumpUntil(hwnd_, [&] { return !tree_.got.empty(); }, 2000);
    ASSERT_FALSE(tree_.got.empty());
    EXPECT_EQ(tree_.got[0].msg, 0x83EDu);
    EXPECT_EQ(tree_.got[0].text, "C:\\Video");
}

}  // namespace
