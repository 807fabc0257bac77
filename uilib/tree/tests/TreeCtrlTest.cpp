// The library's tree control in a real parent: callers see their own values
// through the tree's item messages while each item carries a record, every
// record is freed once, selections reach the parent view (a held key once,
// when it is let go), keys become the tree's own messages, and a background
// picture tiles under the items and scrolls with them.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "dragdrop/ClipboardFormats.h"
#include "tree/UITreeCtrl.h"
#include "tree/UITreeView.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class RecordingTree : public CUITreeCtrl {
public:
    void OnDeleteItemData(DWORD_PTR dwValue) override { deleted.push_back(dwValue); }
    BOOL CanRename(HTREEITEM hItem, LPCWSTR pszNewText) override
    {
        renames.push_back(static_cast<LPCSTR>(CString(pszNewText)));
        return acceptRename;
    }
    void OnOpenItem(HTREEITEM hItem) override { opened.push_back(hItem); }
    void ShowProperties(HTREEITEM hItem) override { calls.push_back("Properties"); }
    void RefreshTree() override { calls.push_back("Refresh"); }
    void ShowContextMenu(HTREEITEM hItem, int x, int y) override
    {
        calls.push_back("Menu");
        menuItem = hItem;
        menuPoint = CPoint(x, y);
    }
    std::vector<DWORD_PTR> deleted;
    std::vector<std::string> renames;
    std::vector<HTREEITEM> opened;
    std::vector<std::string> calls;
    HTREEITEM menuItem = nullptr;
    CPoint menuPoint;
    BOOL acceptRename = FALSE;
};

// The parent records the update hints the tree sends it.
class HintParent : public CWnd {
public:
    struct Hint {
        WPARAM hint;
        DWORD_PTR value;
        HTREEITEM item;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_UITREE_UPDATEHINT) {
            auto* refresh = reinterpret_cast<CRefresh*>(lParam);
            hints.push_back({wParam, refresh ? refresh->m_dwValue : 0, refresh ? refresh->m_hItem : nullptr});
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Hint> hints;
};

class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, "Trees", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 430, 400)));
        parent_ = new HintParent;
        ASSERT_TRUE(parent_->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300),
                                      frame_, 1));
        tree_ = new RecordingTree;
        ASSERT_TRUE(tree_->Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 300, 300), parent_, 2));
    }
    void TearDown() override
    {
        frame_->DestroyWindow();
        delete tree_;
        delete parent_;
    }
    void Pump()
    {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (CWnd::WalkPreTranslateTree(frame_->GetSafeHwnd(), &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    // Three roots, the first with two children.
    void Fill()
    {
        a_ = tree_->InsertItem(TVI_ROOT, "Alpha", 1);
        a1_ = tree_->InsertItem(a_, "Alpha one", 11);
        a2_ = tree_->InsertItem(a_, "Alpha two", 12);
        b_ = tree_->InsertItem(TVI_ROOT, "Beta", 2);
        c_ = tree_->InsertItem(TVI_ROOT, "Gamma", 3);
        tree_->Expand(a_, TVE_EXPAND);
    }
    POINT ScreenCentre(HTREEITEM item, BOOL textOnly = TRUE)
    {
        CRect rc;
        tree_->GetItemRect(item, &rc, textOnly);
        POINT pt = {rc.left + 4, rc.CenterPoint().y};
        tree_->ClientToScreen(&pt);
        return pt;
    }

    CFrameWnd* frame_ = nullptr;
    HintParent* parent_ = nullptr;
    RecordingTree* tree_ = nullptr;
    HTREEITEM a_ = nullptr, a1_ = nullptr, a2_ = nullptr, b_ = nullptr, c_ = nullptr;
};

// Callers read and write their own values; the item's data is its record.
TEST_F(TreeFixture, ItemDataIsTheCallersValue)
{
    Fill();
    EXPECT_EQ(tree_->GetItemData(a_), 1u);
    EXPECT_EQ(tree_->GetItemData(a2_), 12u);
    CUIListCtrlData* record = tree_->GetItemDataRecord(a2_);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->IsKindOf(RUNTIME_CLASS(CUIListCtrlData)));
    EXPECT_EQ(reinterpret_cast<DWORD_PTR>(record->GetExtData()), 12u);

    // An item inserted through the plain message gets a record too.
    TVINSERTSTRUCTA ins = {};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPSTR>("Delta");
    ins.item.lParam = 44;
    HTREEITEM d = tree_->CTreeCtrl::InsertItem(&ins);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(tree_->GetItemValue(d), 44u);
    EXPECT_NE(tree_->GetItemDataRecord(d), nullptr);

    TVITEMA item = {};
    item.mask = TVIF_HANDLE | TVIF_PARAM;
    item.hItem = d;
    ASSERT_TRUE(tree_->GetItem(&item));
    EXPECT_EQ(item.lParam, 44);
    EXPECT_EQ(item.mask, static_cast<UINT>(TVIF_HANDLE | TVIF_PARAM));

    CUIListCtrlData* recordD = tree_->GetItemDataRecord(d);
    ASSERT_TRUE(tree_->SetItemData(d, 45));
    EXPECT_EQ(tree_->GetItemValue(d), 45u);
    EXPECT_EQ(tree_->GetItemDataRecord(d), recordD);
    EXPECT_EQ(tree_->GetItemValue(nullptr), 0u);

    // Inserted without a default image the folder icon (resource 212) is used.
    int image = -1, selected = -1;
    ASSERT_TRUE(tree_->GetItemImage(b_, image, selected));
    EXPECT_EQ(image, tree_->GetDefaultImage());
    EXPECT_EQ(selected, image);
    EXPECT_GE(tree_->GetDefaultImage(), 0);
    EXPECT_EQ(tree_->GetStyle() & CUITreeCtrl::kExtraStyles, CUITreeCtrl::kExtraStyles);
}

// Each record is freed once, and the caller hears of each value once.
TEST_F(TreeFixture, DeletingTellsEachValueOnce)
{
    Fill();
    tree_->DeleteItem(a_);
    std::vector<DWORD_PTR> deleted = tree_->deleted;
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<DWORD_PTR>{1, 11, 12}));
    tree_->deleted.clear();
    HTREEITEM d = tree_->InsertItem(TVI_ROOT, "Delta", 5);
    tree_->DeleteItem(d);
    EXPECT_EQ(tree_->deleted, (std::vector<DWORD_PTR>{5}));
    tree_->deleted.clear();
    tree_->DeleteAllItems();
    deleted = tree_->deleted;
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<DWORD_PTR>{2, 3}));
}

// A selection made in code or by the mouse reaches the parent at once, with
// the item and its value; ReselectCaret tells it again.
TEST_F(TreeFixture, SelectionReachesTheParent)
{
    Fill();
    EXPECT_FALSE(tree_->ReselectCaret());
    EXPECT_TRUE(parent_->hints.empty());
    tree_->SelectItem(a2_);
    ASSERT_EQ(parent_->hints.size(), 1u);
    EXPECT_EQ(parent_->hints[0].hint, 1001u);
    EXPECT_EQ(parent_->hints[0].value, 12u);
    EXPECT_EQ(parent_->hints[0].item, a2_);
    EXPECT_TRUE(tree_->ReselectCaret());
    ASSERT_EQ(parent_->hints.size(), 2u);
    EXPECT_EQ(parent_->hints[1].item, a2_);
    EXPECT_EQ(parent_->hints[1].value, 12u);
}

// The tree begins a drag by offering its label as text, any effect allowed.
TEST_F(TreeFixture, BeginDragOffersTheLabel)
{
    Fill();
    NMTREEVIEWA nm = {};
    nm.itemNew.hItem = b_;
    COleDataSource source;
    EXPECT_EQ(tree_->SendMessage(WM_APP_OLE_DD_BEGINDRAG, reinterpret_cast<WPARAM>(&nm),
                                 reinterpret_cast<LPARAM>(&source)),
              static_cast<LRESULT>(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
    COleDataObject data;
    data.Attach(source.GetIDataObject(TRUE), TRUE);
    CString text;
    ASSERT_TRUE(data.GetText(text));
    EXPECT_EQ(text, "Beta");
}

// Drops without data are the tree's own: a move carries the branch over,
// a copy is refused with a message.
TEST_F(TreeFixture, OwnDropsMoveBranches)
{
    Fill();
    kova::testing::ClearMessageBoxes();
    // The drag item is what the tree's own drag set; a begin-drag answered
    // by the owner sets it the same way, so drive it through the record.
    struct DragTree : RecordingTree {
        void SetDrag(HTREEITEM h) { m_hDragItem = h; }
    };
    static_cast<DragTree*>(tree_)->SetDrag(a_);
    CDD_OleDropTargetInfo copy(tree_->GetSafeHwnd(), nullptr, nullptr, DROPEFFECT_COPY, 0, c_);
    EXPECT_EQ(tree_->SendMessage(WM_APP_OLE_DD_DROP, reinterpret_cast<WPARAM>(&copy)), 1);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Copy not supported!");
    EXPECT_EQ(tree_->GetParentItem(a1_), a_);

    CDD_OleDropTargetInfo move(tree_->GetSafeHwnd(), nullptr, nullptr, DROPEFFECT_MOVE, 0, c_);
    EXPECT_EQ(tree_->SendMessage(WM_APP_OLE_DD_DROP, reinterpret_cast<WPARAM>(&move)), 1);
    HTREEITEM moved = tree_->GetChildItem(c_);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(tree_->GetItemText(moved), "Alpha");
    EXPECT_EQ(tree_->GetItemValue(moved), 1u);
    HTREEITEM child = tree_->GetChildItem(moved);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(tree_->GetItemText(child), "Alpha one");
    EXPECT_EQ(tree_->GetItemText(tree_->GetNextSiblingItem(child)), "Alpha two");
    EXPECT_EQ(tree_->GetRootItem(), b_);  // the source branch is gone
}

// Dragged data: the tree accepts the library's formats, copy by default and
// move with Shift; other data goes on to the parent.
TEST_F(TreeFixture, DragOverChoosesTheEffect)
{
    Fill();
    COleDataSource source;
    CCF_String text("x");
    ASSERT_TRUE(CClipboardFormats::Instance().CacheObject(&source, &text, CClipboardFormats::kText));
    COleDataObject data;
    data.Attach(source.GetIDataObject(TRUE), TRUE);
    struct Case {
        DWORD keys;
        DWORD effect;
    } cases[] = {{MK_LBUTTON, DROPEFFECT_COPY}, {MK_LBUTTON | MK_SHIFT, DROPEFFECT_MOVE}, {MK_CONTROL, DROPEFFECT_COPY}};
    for (const Case& c : cases) {
        POINT pt = {5, 5};
        CDD_OleDropTargetInfo info(tree_->GetSafeHwnd(), &pt, &data, 0, c.keys, b_);
        EXPECT_EQ(tree_->SendMessage(WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(&info)), 1);
        EXPECT_EQ(info.m_dropEffect, c.effect) << c.keys;
    }
    COleDataSource other;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, 4);
    other.CacheGlobalData(static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("Kova test other")), block);
    COleDataObject otherData;
    otherData.Attach(other.GetIDataObject(TRUE), TRUE);
    CDD_OleDropTargetInfo info(tree_->GetSafeHwnd(), nullptr, &otherData, 0, 0, b_);
    EXPECT_EQ(tree_->SendMessage(WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(&info)), 0);
}

// ---------------------------------------------------------------------------
// Real keys and clicks: these need the focus.

class TreeInput : public TreeFixture {
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        Fill();
        frame_->SetForegroundWindow();
        tree_->SetFocus();
        uitest::PumpUntil(frame_->GetSafeHwnd(), [&] { return ::GetFocus() == tree_->GetSafeHwnd(); }, 3000);
        tree_->SelectItem(a_);
        Pump();
        parent_->hints.clear();
    }
    bool Until(const std::function<bool()>& done, DWORD ms = 5000)
    {
        return uitest::PumpUntil(frame_->GetSafeHwnd(), done, ms);
    }
};

// A click reports its item at once.
TEST_F(TreeInput, ClickReportsAtOnce)
{
    uitest::Click(ScreenCentre(b_));
    ASSERT_TRUE(Until([&] { return !parent_->hints.empty(); }));
    Pump();
    ASSERT_EQ(parent_->hints.size(), 1u);
    EXPECT_EQ(parent_->hints[0].item, b_);
    EXPECT_EQ(parent_->hints[0].value, 2u);
}

// Holding Down moves the selection over the items; the parent hears of the
// last one alone, once the key is up.
TEST_F(TreeInput, HeldDownKeyReportsOnce)
{
    tree_->SelectItem(a_);
    parent_->hints.clear();
    uitest::Key(VK_DOWN, false);
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(Until([&] { return tree_->GetSelectionTimer() != 0; }));
        uitest::Key(VK_DOWN, false);  // the keyboard's repeat
    }
    ASSERT_TRUE(Until([&] { return tree_->GetSelectedItem() == c_; }));
    // The selection timer ticks while the key is held: nothing is reported.
    DWORD until = ::GetTickCount() + 350;
    Until([&] { return static_cast<LONG>(::GetTickCount() - until) >= 0; }, 1000);
    EXPECT_TRUE(parent_->hints.empty());
    uitest::Key(VK_DOWN, true);
    ASSERT_TRUE(Until([&] { return !parent_->hints.empty(); }));
    Until([&] { return tree_->GetSelectionTimer() == 0; }, 1000);
    Pump();
    ASSERT_EQ(parent_->hints.size(), 1u);
    EXPECT_EQ(parent_->hints[0].item, c_);
    EXPECT_EQ(parent_->hints[0].value, 3u);
}

// F2 edits the label; Delete inside the edit deletes text, not the item; the
// default CanRename keeps the old label, an accepting one takes the new.
TEST_F(TreeInput, RenameAndDeleteKeys)
{
    tree_->SelectItem(b_);
    uitest::Press(VK_F2);
    ASSERT_TRUE(Until([&] { return tree_->SendMessage(TVM_GETEDITCONTROL) != 0; }));
    HWND edit = reinterpret_cast<HWND>(tree_->SendMessage(TVM_GETEDITCONTROL));
    ::SendMessageA(edit, EM_SETSEL, 0, 0);
    uitest::Press(VK_DELETE);
    ASSERT_TRUE(Until([&] {
        char text[32] = {};
        ::GetWindowTextA(edit, text, sizeof text);
        return std::string(text) == "eta";
    }));
    EXPECT_EQ(tree_->GetItemText(b_), "Beta");
    uitest::Press(VK_RETURN);
    ASSERT_TRUE(Until([&] { return !tree_->renames.empty(); }));
    EXPECT_EQ(tree_->renames[0], "eta");
    EXPECT_EQ(tree_->GetItemText(b_), "Beta");

    tree_->acceptRename = TRUE;
    uitest::Press(VK_F2);
    ASSERT_TRUE(Until([&] { return tree_->SendMessage(TVM_GETEDITCONTROL) != 0; }));
    edit = reinterpret_cast<HWND>(tree_->SendMessage(TVM_GETEDITCONTROL));
    ::SetWindowTextA(edit, "Bravo");
    uitest::Press(VK_RETURN);
    ASSERT_TRUE(Until([&] { return tree_->GetItemText(b_) == "Bravo"; }));

    uitest::Press(VK_DELETE);
    ASSERT_TRUE(Until([&] { return !tree_->deleted.empty(); }));
    EXPECT_EQ(tree_->deleted, (std::vector<DWORD_PTR>{2}));
}

// The other shortcuts post the tree's own messages.
TEST_F(TreeInput, ShortcutsPostTheirMessages)
{
    tree_->SelectItem(c_);
    uitest::Press(VK_F5);
    ASSERT_TRUE(Until([&] { return tree_->calls.size() == 1; }));
    uitest::AltPress(VK_RETURN);
    ASSERT_TRUE(Until([&] { return tree_->calls.size() == 2; }));
    uitest::Key(VK_SHIFT, false);
    uitest::Press(VK_F10);
    uitest::Key(VK_SHIFT, true);
    ASSERT_TRUE(Until([&] { return tree_->calls.size() == 3; }));
    EXPECT_EQ(tree_->calls, (std::vector<std::string>{"Refresh", "Properties", "Menu"}));
    EXPECT_EQ(tree_->menuItem, c_);
    CRect row;
    tree_->GetItemRect(c_, &row, FALSE);
    tree_->ClientToScreen(&row);
    EXPECT_EQ(tree_->menuPoint, row.CenterPoint());
    uitest::Press(VK_RETURN);
    ASSERT_TRUE(Until([&] { return !tree_->opened.empty(); }));
    EXPECT_EQ(tree_->opened[0], c_);
}

// ---------------------------------------------------------------------------
// Pixels

COLORREF Pixel(CWnd* wnd, int x, int y)
{
    HDC dc = ::GetDC(wnd->GetSafeHwnd());
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(wnd->GetSafeHwnd(), dc);
    return c;
}

// A 24-bit picture whose every pixel tells where it lies.
HBITMAP Gradient(int size, int bits)
{
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = size;
    bi->bmiHeader.biHeight = -size;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = static_cast<WORD>(bits);
    bi->bmiHeader.biCompression = BI_RGB;
    if (bits == 8) {
        for (int i = 0; i < 256; i++)
            bi->bmiColors[i] = {static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i), 0};
    }
    void* pixels = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bmp)
        return nullptr;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            if (bits == 24) {
                int stride = (size * 3 + 3) & ~3;
                BYTE* p = static_cast<BYTE*>(pixels) + y * stride + x * 3;
                p[0] = 40;                                  // blue
                p[1] = static_cast<BYTE>(y * 255 / size);  // green
                p[2] = static_cast<BYTE>(x * 255 / size);  // red
            } else {
                int stride = (size + 3) & ~3;
                static_cast<BYTE*>(pixels)[y * stride + x] = static_cast<BYTE>((x + y) & 255);
            }
        }
    }
    return bmp;
}

class TreePixels : public TreeFixture {};

// The picture shows where the tree has no item, tiled from the first row's
// top; scrolled down a line, the tiles move with the items.
TEST_F(TreePixels, PictureTilesWithTheItems)
{
    for (int i = 0; i < 40; i++)
        tree_->InsertItem(TVI_ROOT, "Item", static_cast<DWORD_PTR>(i));
    const int size = 64;
    ASSERT_TRUE(tree_->SetBackgroundBitmap(Gradient(size, 24)));
    EXPECT_NE(tree_->GetPalette(), nullptr);  // the screen's, for a true-colour picture
    auto expect = [&](int x, int y, int top) {
        int tx = ((x % size) + size) % size, ty = (((y - top) % size) + size) % size;
        COLORREF c = Pixel(tree_, x, y);
        EXPECT_NEAR(GetRValue(c), tx * 255 / size, 8) << x << "," << y;
        EXPECT_NEAR(GetGValue(c), ty * 255 / size, 8) << x << "," << y;
        EXPECT_NEAR(GetBValue(c), 40, 8) << x << "," << y;
    };
    tree_->UpdateWindow();
    CRect client;
    tree_->GetClientRect(&client);
    // Right of every label: background only.
    expect(250, 20, 0);
    expect(280, 150, 0);
    tree_->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    tree_->UpdateWindow();
    CRect row;
    tree_->GetItemRect(tree_->GetRootItem(), &row, FALSE);
    ASSERT_LT(row.top, 0);
    ASSERT_NE(row.top % size, 0);
    expect(250, 20, row.top);
    expect(280, 150, row.top);

    ASSERT_TRUE(tree_->SetBackgroundBitmap(nullptr));
    EXPECT_EQ(tree_->GetPalette(), nullptr);
    tree_->Invalidate();
    tree_->UpdateWindow();
    EXPECT_EQ(Pixel(tree_, 250, 20), ::GetSysColor(COLOR_WINDOW));
}

// An 8-bit picture brings a palette of its own colours.
TEST_F(TreePixels, EightBitPictureHasItsOwnPalette)
{
    ASSERT_TRUE(tree_->SetBackgroundBitmap(Gradient(32, 8)));
    HPALETTE palette = tree_->GetPalette();
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(::GetPaletteEntries(palette, 0, 256, entries), 256u);
    EXPECT_EQ(entries[10].peRed, 245);
    EXPECT_EQ(entries[10].peBlue, 10);
    EXPECT_EQ(entries[10].peGreen, 0);
    EXPECT_EQ(entries[200].peRed, 55);
}

// An item's text colour comes from its record; the selected item keeps the
// system's colours.
TEST_F(TreePixels, RecordColoursDrawTheText)
{
    Fill();
    tree_->SetItemTextColor(b_, RGB(255, 0, 0));
    tree_->UpdateWindow();
    CRect rc;
    tree_->GetItemRect(b_, &rc, TRUE);
    int red = 0;
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
            if (Pixel(tree_, x, y) == RGB(255, 0, 0))
                red++;
    EXPECT_GT(red, 5);
    tree_->ResetItemTextColor(b_);
    tree_->UpdateWindow();
    red = 0;
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
            if (Pixel(tree_, x, y) == RGB(255, 0, 0))
                red++;
    EXPECT_EQ(red, 0);
}

// ---------------------------------------------------------------------------
// The tree view

class RecordingTreeView : public CUITreeView {
public:
    void OnRefresh(CObject* pObject) override
    {
        auto* refresh = pObject && pObject->IsKindOf(RUNTIME_CLASS(CRefresh)) ? static_cast<CRefresh*>(pObject) : nullptr;
        refreshed.push_back(refresh ? refresh->m_dwValue : 0);
    }
    std::vector<DWORD_PTR> refreshed;
};

class TreeViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, "Tree views", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 640, 400)));
        doc_ = new CDocument;
    }
    void TearDown() override { frame_->DestroyWindow(); }
    RecordingTreeView* MakeView(const CRect& rc, UINT id)
    {
        auto* view = new RecordingTreeView;
        CCreateContext context;
        context.m_pCurrentDoc = doc_;
        EXPECT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, frame_, id, &context));
        return view;
    }
    CFrameWnd* frame_ = nullptr;
    CDocument* doc_ = nullptr;
};

// The tree fills the view, follows its size and takes its focus.
TEST_F(TreeViewFixture, TreeFillsTheView)
{
    RecordingTreeView* view = MakeView(CRect(0, 0, 300, 200), AFX_IDW_PANE_FIRST);
    CUITreeCtrl* tree = view->GetTreeCtrl();
    ASSERT_TRUE(tree && tree->GetSafeHwnd());
    EXPECT_EQ(tree->GetParent(), view);
    EXPECT_TRUE(view->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(tree->GetStyle() & 0xFFFF0001, static_cast<DWORD>(0x50000001));
    view->MoveWindow(0, 0, 250, 120);
    CRect rc, client;
    tree->GetWindowRect(&rc);
    view->ScreenToClient(&rc);
    view->GetClientRect(&client);
    EXPECT_EQ(rc, client);
    view->MoveWindow(0, 0, 0, 0);
    tree->GetWindowRect(&rc);
    EXPECT_TRUE(rc.IsRectEmpty());
    view->SetFocus();
    EXPECT_EQ(::GetFocus(), tree->GetSafeHwnd());
}

// A selection in one tree view reaches OnRefresh of every tree view of the
// document.
TEST_F(TreeViewFixture, SelectionRefreshesEveryTreeView)
{
    RecordingTreeView* left = MakeView(CRect(0, 0, 200, 200), AFX_IDW_PANE_FIRST);
    RecordingTreeView* right = MakeView(CRect(200, 0, 400, 200), AFX_IDW_PANE_FIRST + 1);
    CUITreeCtrl* tree = left->GetTreeCtrl();
    HTREEITEM item = tree->InsertItem(TVI_ROOT, "Music", 77);
    tree->SelectItem(item);
    EXPECT_EQ(left->refreshed, (std::vector<DWORD_PTR>{77}));
    EXPECT_EQ(right->refreshed, (std::vector<DWORD_PTR>{77}));
}

}  // namespace
