// The explorer frame that scripts/screenshot.sh photographs: the web-browser
// cool bar with the address box, the shell folder tree and file list on a
// sample folder the program makes, the "Workspace" tab bar with an
// owner-drawn list in each tab, and the status bar; "explorer-menu" opens the
// Edit menu, "explorer-float" floats the tab bar, "explorer-address" drops
// the address box's list. Not a test.
//
//   uilib_explorer_showcase.exe [explorer|explorer-menu|explorer-float|explorer-address] [marker file]
#include "KovaFx.h"
#include "UiTestIds.h"
#include "app/UIApp.h"
#include "bars/CoolBar.h"
#include "frames/ExplorerFrameWnd.h"
#include "shell/ShellTreeView.h"
#include "shelllist/IEShellListView.h"
#include "views/ListViewEx.h"

#include <direct.h>

#include <string>

namespace {

// OnTimer hands every other id to the base class, so this one must stay distinct from the timers
// the base uses.
const UINT_PTR kWatchTimer = 7;
// Both messages are posted, so their work runs from the message loop and not inside the code that
// asks for it.
const UINT WM_SHOW_STATE = WM_APP + 1;
const UINT WM_SHOW_OPEN = WM_APP + 2;

std::string SampleRoot()
{
    // GetTempPathA returns a path that ends in a backslash, so the folder name is appended
    // directly.
    char temp[MAX_PATH] = "";
    ::GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "Kova explorer sample";
}

// Folders of a music collection and a few files of the kinds it holds.
void MakeSample()
{
    const std::string root = SampleRoot();
    // Parents stand before their children because _mkdir creates one level at a time. On a later
    // run the folders exist already and the failed calls are ignored.
    for (const char* folder : {"", "\\Music", "\\Music\\Classical", "\\Music\\Jazz", "\\Music\\Rock", "\\Podcasts",
                               "\\Recordings", "\\Recordings\\2004"})
        _mkdir((root + folder).c_str());
    const struct {
        const char* name;
        DWORD bytes;
    } files[] = {{"Blue in Green.mp3", 5312345}, {"So What.mp3", 8820400}, {"Freddie Freeloader.mp3", 9123456},
                 {"Session.wav", 31234567},      {"Kind of Blue.m3u", 420},  {"Liner notes.txt", 2025}};
    // No content is written: the file pointer is moved to the wanted size and the end of file set
    // there, so "Blue in Green.mp3" becomes 5312345 bytes long. The distance is passed as a LONG,
    // so a size must stay below 2 GB. CREATE_ALWAYS empties a file from an earlier run, and one
    // that cannot be opened is skipped.
    for (const auto& f : files) {
        std::string path = root + "\\Music\\Jazz\\" + f.name;
        HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        ::SetFilePointer(h, static_cast<LONG>(f.bytes), nullptr, FILE_BEGIN);
        ::SetEndOfFile(h);
        ::CloseHandle(h);
    }
}

// Adds nothing to CDocument; the document template needs a runtime class it can create.
class CShowDoc : public CDocument {
    DECLARE_DYNCREATE(CShowDoc)
};
IMPLEMENT_DYNCREATE(CShowDoc, CDocument)

// The tree starts at the sample folder, never at the desktop with its drives.
class CShowTreeView : public CIEShellTreeView {
    DECLARE_DYNCREATE(CShowTreeView)
public:
    void OnInitialUpdate() override
    {
        // The tree is filled before the base call, so the base finds it filled already; a tree
        // that has content is not populated again.
        if (!IsFilled() && GetFolderTree()) {
            GetFolderTree()->SetEnumFlags(SHCONTF_FOLDERS);
            PopulateTree(SampleRoot().c_str());
        }
        CIEShellTreeView::OnInitialUpdate();
        if (GetFolderTree())
            GetFolderTree()->SetFrameWnd(GetParentFrame()->GetSafeHwnd());
    }
};
IMPLEMENT_DYNCREATE(CShowTreeView, CIEShellTreeView)

class CShowListView : public CIEShellListView {
    DECLARE_DYNCREATE(CShowListView)
public:
    void OnInitialUpdate() override
    {
        CIEShellListView::OnInitialUpdate();
        GetShellListCtrl()->SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    }
};
IMPLEMENT_DYNCREATE(CShowListView, CIEShellListView)

// The owner-drawn rows of each workspace tab.
class CShowPlaylistView : public CListViewEx {
    DECLARE_DYNCREATE(CShowPlaylistView)
public:
    void OnInitialUpdate() override
    {
        CListViewEx::OnInitialUpdate();
        // The views are made from a runtime class and are not told which tab they belong to, so
        // the order of these calls picks the rows: 0, 1, 2, then 0 again.
        static int made = 0;
        const int tab = made++ % 3;
        CListCtrl& list = GetListCtrl();
        // Columns in the header mean the list was set up before; going on would double its columns
        // and rows.
        if (list.GetHeaderCtrl() && list.GetHeaderCtrl()->GetItemCount() > 0)
            return;
        SetFullRowSel(TRUE);
        list.InsertColumn(0, "Title", LVCFMT_LEFT, 220, 0);
        list.InsertColumn(1, "Artist", LVCFMT_LEFT, 150, 1);
        list.InsertColumn(2, "Length", LVCFMT_RIGHT, 70, 2);
        const char* const rows[3][4][3] = {
            {{"So What", "Miles Davis", "9:22"},
             {"Freddie Freeloader", "Miles Davis", "9:46"},
             {"Blue in Green", "Miles Davis", "5:37"},
             {"All Blues", "Miles Davis", "11:33"}},
            {{"Take Five", "Dave Brubeck", "5:24"}, {"Naima", "John Coltrane", "4:21"}, {}, {}},
            {{"Session", "Recordings 2004", "24:10"}, {}, {}, {}},
        };
        // Unused rows have a null title, which ends the loop early: tab 1 stops at i = 2 after
        // "Naima", while tab 0 runs to the limit of 4. Each row is inserted before its other
        // columns, which need an existing item.
        for (int i = 0; i < 4 && rows[tab][i][0]; ++i) {
            list.InsertItem(i, rows[tab][i][0]);
            list.SetItemText(i, 1, rows[tab][i][1]);
            list.SetItemText(i, 2, rows[tab][i][2]);
        }
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    }
};
IMPLEMENT_DYNCREATE(CShowPlaylistView, CListViewEx)

class CShowFrame : public CUIExplorerFrameWnd {
    DECLARE_DYNCREATE(CShowFrame)
public:
    CShowFrame()
    {
        m_nToolbarID = IDR_TEST_TOOLBAR;
        m_pListViewClass = RUNTIME_CLASS(CShowListView);
        m_pWorkspaceViewClass = RUNTIME_CLASS(CShowPlaylistView);
    }
    void OnCreateCoolBar() override
    {
        if (!m_pCoolBar)
            m_pCoolBar = new CWebBrowserCoolBar;
    }
    CWebBrowserCoolBar* Bar() { return static_cast<CWebBrowserCoolBar*>(m_pCoolBar); }

    // InitInstance fills both strings after the frame exists and before it starts the timer, whose
    // ticks lead to their use.
    CString state;
    CString marker;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // The bars exist only after the base has run, so the large toolbar is set up behind it.
        // Returning -1 makes the window's creation fail.
        if (CUIExplorerFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        Bar()->SetupLargeToolBar(true, true);
        Bar()->InsertLargeToolBarBand(1);
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (id != kWatchTimer) {
            CUIExplorerFrameWnd::OnTimer(id);
            return;
        }
        // A tick is 100 ms, so the menu opens after about 0.6 s, the marker appears after about
        // 1.5 s, and tick 601 ends the program after about a minute even if nobody removes the
        // marker.
        ++ticks_;
        // The menu or list opens once the window's activation has settled:
        // an activation that comes later raises the frame over them.
        if (ticks_ == 6)
            PostMessage(WM_SHOW_OPEN);
        // A moment for the folders to fill and everything to paint, then the
        // marker; its removal ends the program.
        if (ticks_ == 15) {
            // The empty file's existence is the whole signal. If it cannot be created, the next
            // tick finds it missing and ends the program.
            HANDLE h = ::CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle(h);
        } else if ((ticks_ > 15 && ::GetFileAttributesA(marker) == INVALID_FILE_ATTRIBUTES) || ticks_ > 600) {
            ::ExitProcess(0);
        }
    }
    afx_msg LRESULT OnShowState(WPARAM, LPARAM)
    {
        GetStatusBar()->SetPaneText(kFilePaneId, "6 files, 62.9 MB", true);
        GetStatusBar()->SetPaneText(kMediaPaneId, "MP3 44.1 kHz", true);
        CWnd* tree = GetTreePane();
        // The message carries a bare pointer to this string, so it is sent and not posted: the
        // string must live until the handler returns.
        const std::string jazz = SampleRoot() + "\\Music\\Jazz";
        if (tree && static_cast<CIEShellTreeView*>(tree)->GetTreeCtrl())
            static_cast<CIEShellTreeView*>(tree)->GetTreeCtrl()->SendMessage(0x83ED, 0,
                                                                             reinterpret_cast<LPARAM>(jazz.c_str()));
        return 0;
    }
    afx_msg LRESULT OnShowOpen(WPARAM, LPARAM)
    {
        // The plain "explorer" state, like an unknown one, matches no branch and opens nothing.
        if (state == "explorer-menu") {
            GetMenuBar()->TrackPopup(1);
        } else if (state == "explorer-float") {
            FloatControlBar(&m_wndWorkspace, CPoint(520, 330));
        } else if (state == "explorer-address") {
            Bar()->m_wndAddress.SetFocus();
            Bar()->m_wndAddress.ShowDropDown(TRUE);
        }
        return 0;
    }
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    // MFC greys a command that has no handler. The ranges in the message map lead here and to
    // OnUpdateEnabled, so the items look usable while choosing them does nothing.
    afx_msg void OnNothing(UINT) {}

private:
    int ticks_ = 0;
};
IMPLEMENT_DYNCREATE(CShowFrame, CUIExplorerFrameWnd)

BEGIN_MESSAGE_MAP(CShowFrame, CUIExplorerFrameWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SHOW_STATE, OnShowState)
    ON_MESSAGE(WM_SHOW_OPEN, OnShowOpen)
    ON_COMMAND_RANGE(32700, 32899, OnNothing)
    ON_UPDATE_COMMAND_UI_RANGE(32700, 32899, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI_RANGE(42900, 42910, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI_RANGE(57600, 57670, OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(kAddressBoxId, OnUpdateEnabled)
END_MESSAGE_MAP()

class CShowcaseApp : public CUIApp {
public:
    BOOL InitInstance() override
    {
        ::OleInitialize(nullptr);
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_USEREX_CLASSES};
        ::InitCommonControlsEx(&icc);
        // The sample must exist before OpenDocumentFile, whose initial update fills the tree from
        // it.
        MakeSample();
        auto* tmpl = new CSingleDocTemplate(IDR_TEST_MENU, RUNTIME_CLASS(CShowDoc), RUNTIME_CLASS(CShowFrame),
                                            RUNTIME_CLASS(CShowTreeView));
        AddDocTemplate(tmpl);
        // The framework shows a new frame with this command, so hiding keeps the window off the
        // screen until its titles, size and state are set.
        m_nCmdShow = SW_HIDE;
        CDocument* doc = tmpl->OpenDocumentFile(nullptr);
        auto* frame = static_cast<CShowFrame*>(m_pMainWnd);
        if (!doc || !frame)
            return FALSE;
        doc->SetTitle("Jazz");
        frame->SetTitle("Kova");
        frame->OnUpdateFrameTitle(TRUE);
        frame->state = __argc > 1 ? __argv[1] : "explorer";
        frame->marker = __argc > 2 ? __argv[2] : "uilib_explorer_showcase.ready";
        frame->MoveWindow(40, 30, 760, 520);
        // Shown active: a menu or a drop-down list of an inactive window closes at once.
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->SetForegroundWindow();
        frame->RecalcLayout();
        frame->UpdateWindow();
        // Started only now because the ticks read the state and the marker name set above.
        frame->SetTimer(kWatchTimer, 100);
        frame->PostMessage(WM_SHOW_STATE);
        return TRUE;
    }
};

// MFC needs one global application object, whose constructor registers it before the program's
// entry code calls InitInstance.
CShowcaseApp theApp;

}  // namespace
