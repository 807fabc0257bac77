// The tree pictures of scripts/screenshot.sh: the library's tree control in
// its tree view (folder icons, an item in its own colour and font, a drop
// highlight), a second tree with a tiled background picture that scrolls
// with the items, and the shell's folder tree opened on a sample folder
// that the program makes in its temporary folder. Not a test.
//
//   uilib_tree_showcase.exe [marker file]
#include "KovaFx.h"
#include "ShowcaseKit.h"
#include "app/UIApp.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "tree/UITreeView.h"

#include <direct.h>
#include <string>

#include <vector>

namespace {

// OnTimer compares against this id and passes any other timer to the base class.
const UINT_PTR kWatchTimer = 7;
const UINT WM_SHOW_STATE = WM_APP + 1;

// A soft diagonal pattern, drawn in code: 48 pixels square.
HBITMAP Pattern()
{
    // A negative height makes the bitmap top-down, so row y starts y strides after the first byte
    // and the loops can count downwards from the top of the picture.
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 48;
    bi.bmiHeader.biHeight = -48;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp)
        return nullptr;
    for (int y = 0; y < 48; y++) {
        // A 24-bit row takes 48 * 3 = 144 bytes. That is already a multiple of four, so the row
        // needs no padding; a width of 50 would give 150 bytes, padded to 152, and this offset
        // would be wrong.
        BYTE* row = static_cast<BYTE*>(bits) + y * 48 * 3;
        for (int x = 0; x < 48; x++) {
            // Bands are six pixels wide along x + y: sums 0 to 5 give the lighter colour, 6 to 11
            // the darker. The pattern repeats every 12 pixels, which divides 48, so neighbouring
            // tiles join without a seam.
            const bool stripe = ((x + y) / 6) % 2 == 0;
            row[x * 3 + 0] = stripe ? 250 : 238;  // blue
            row[x * 3 + 1] = stripe ? 246 : 238;  // green
            row[x * 3 + 2] = stripe ? 232 : 226;  // red
        }
    }
    return bmp;
}

class CShowFrame : public CFrameWnd {
public:
    CUITreeView* left = nullptr;
    CUITreeView* right = nullptr;
    CShellFolderTreeCtrl shell;
    CShowcaseMarker marker;
    CFont bold;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        left = new CUITreeView(1);
        right = new CUITreeView(2);
        // Three columns, each 240 pixels wide with 6 pixels between them. The first failure
        // returns -1, which makes the frame's own Create fail in InitInstance.
        if (!left->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(8, 8, 248, 470), this, 300, nullptr) ||
            !right->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(254, 8, 494, 470), this, 301, nullptr) ||
            !shell.CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEWA, nullptr, WS_CHILD | WS_VISIBLE, CRect(500, 8, 740, 470),
                            this, 302))
            return -1;
        // Drive watchers are of no use to a picture.
        shell.EnableWatchers(FALSE);
        return 0;
    }
    // Gives either tree the same items and hands back the Recordings item. OnShowState finds Jazz
    // by its position, so the order of insertion here matters to it.
    void FillTree(CUITreeCtrl* tree, HTREEITEM* pRecordings)
    {
        HTREEITEM music = tree->InsertItem(TVI_ROOT, "Music", 1);
        HTREEITEM classical = tree->InsertItem(music, "Classical", 2);
        for (const char* name : {"Bach", "Beethoven", "Mozart"})
            tree->InsertItem(classical, name, 3);
        HTREEITEM jazz = tree->InsertItem(music, "Jazz", 4);
        tree->InsertItem(jazz, "Live at the Club", 5);
        HTREEITEM rec = tree->InsertItem(TVI_ROOT, "Recordings", 6);
        for (const char* name : {"2003", "2004", "2005"})
            tree->InsertItem(rec, name, 7);
        tree->InsertItem(TVI_ROOT, "Radio", 8);
        // Expanding comes after the inserts because a tree item without children cannot be
        // expanded. Jazz is left closed.
        tree->Expand(music, TVE_EXPAND);
        tree->Expand(classical, TVE_EXPAND);
        tree->Expand(rec, TVE_EXPAND);
        *pRecordings = rec;
    }
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        CRect rc;
        GetClientRect(&rc);
        ::FillRect(pDC->GetSafeHdc(), &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        // TRUE tells Windows that the background is done, so the class brush is not used.
        return TRUE;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (id != kWatchTimer) {
            CFrameWnd::OnTimer(id);
            return;
        }
        marker.Tick();
    }
    // Puts all three trees into the state to be pictured. It needs the child windows that OnCreate
    // makes.
    afx_msg LRESULT OnShowState(WPARAM, LPARAM)
    {
        HTREEITEM rec = nullptr;
        CUITreeCtrl* tree = left->GetTreeCtrl();
        FillTree(tree, &rec);
        // First root item, its first child, then the next sibling. A new item ahead of Music or
        // Jazz would move the colour and the drop highlight elsewhere.
        HTREEITEM jazz = tree->GetNextSiblingItem(tree->GetChildItem(tree->GetRootItem()));
        tree->SetItemTextColor(jazz, RGB(0, 0, 200));
        LOGFONTA lf = {};
        ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        // Starting from the GUI font changes only the weight and keeps face and size. The font is
        // a member of the frame, so the pointer given to the record stays valid after this handler
        // returns.
        lf.lfWeight = FW_BOLD;
        bold.CreateFontIndirect(&lf);
        if (CUIListCtrlData* record = tree->GetItemDataRecord(rec))
            record->SetFont(&bold, -1);
        tree->SelectItem(tree->GetChildItem(rec));
        // The drop highlight is separate from the selection, so Jazz is marked while the first
        // recording stays selected.
        tree->SelectDropTarget(jazz);

        CUITreeCtrl* pictured = right->GetTreeCtrl();
        HTREEITEM rec2 = nullptr;
        FillTree(pictured, &rec2);
        pictured->SetBackgroundBitmap(Pattern());
        pictured->SelectItem(rec2);

        char temp[MAX_PATH] = {};
        ::GetTempPathA(sizeof temp, temp);
        const std::string sample = std::string(temp) + "Kova sample";
        // _mkdir makes one level per call, so parents are listed before their children. Its result
        // is ignored, because it also fails for folders left by an earlier run.
        for (const char* f : {"", "\\Music", "\\Music\\Classical", "\\Music\\Classical\\Baroque", "\\Music\\Jazz",
                              "\\Music\\Rock", "\\Podcasts", "\\Recordings", "\\Recordings\\2004"})
            _mkdir((sample + f).c_str());
        shell.SetEnumFlags(SHCONTF_FOLDERS);
        shell.PopulateFromPath(sample.c_str());
        const std::string open = sample + "\\Music\\Classical\\Baroque";
        // Sent, not posted: the parameter points into a local string that is gone once this
        // handler returns.
        shell.SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>(open.c_str()));
        return 0;
    }
};

BEGIN_MESSAGE_MAP(CShowFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_SHOW_STATE, OnShowState)
END_MESSAGE_MAP()

class CShowcaseApp : public CUIApp {
public:
    BOOL InitInstance() override
    {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        // OLE must be ready before the frame exists, since Create runs OnCreate, which makes the
        // shell's folder tree.
        AfxOleInit();
        auto* frame = new CShowFrame;
        frame->marker.SetPath(__argc > 1 ? __argv[__argc - 1] : "uilib_tree_showcase.ready");
        // When Create fails, MFC has already deleted the frame through PostNcDestroy, so it must
        // not be used or deleted here.
        if (!frame->Create(nullptr, "Kova trees", WS_OVERLAPPEDWINDOW, CRect(40, 30, 800, 550)))
            return FALSE;
        m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->UpdateWindow();
        frame->SetTimer(kWatchTimer, 100);
        // Posted, so it is handled once the message loop runs. Windows delivers timer messages
        // only when no posted ones wait, so the trees start filling before the first tick.
        frame->PostMessage(WM_SHOW_STATE);
        return TRUE;
    }
} theApp;

}  // namespace
