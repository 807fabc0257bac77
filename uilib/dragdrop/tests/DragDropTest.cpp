// Drag and drop of the library's controls: the drag image that drop targets
// draw inverted and take away exactly, the list's drop target, and the
// drag-and-drop tree with its own drags (menu, release, Escape), the items a
// drop may not land on, the scroll zones, Ctrl expanding, files from the
// shell and a real OLE drag from one tree to another.
#include <gtest/gtest.h>

#include "CodePages.h"
#include "DropFiles.h"
#include "InputScript.h"
#include "OleEnvironment.h"
#include "Pump.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "dragdrop/ClipboardFormats.h"
#include "dragdrop/DragDropImage.h"
#include "list/ListCtrlDropTarget.h"
#include "list/UIODListCtrl.h"
#include "shell/ShellDropHelper.h"
#include "tree/UITreeCtrl.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

void Pump()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// The image block as a list writes it: mode, count, entries of label and
// icon rectangles and the drag point, 16 trailing bytes.
std::string ImageBlock(LONG mode, LONG count, const std::vector<std::vector<LONG>>& entries, bool trailer = true)
{
    std::string bytes;
    auto put = [&](LONG v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    put(mode);
    put(count);
    for (const auto& e : entries)
        for (LONG v : e)
            put(v);
    if (trailer)
        bytes.append(16, '\0');
    return bytes;
}

HGLOBAL Global(const std::string& bytes)
{
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(::GlobalLock(h), bytes.data(), bytes.size());
    ::GlobalUnlock(h);
    return h;
}

CLIPFORMAT ImageFormat()
{
    return static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(APP_CF_DD_LISTCTRL_IMAGE));
}

// Every pixel of a window's client area.
std::vector<DWORD> Snapshot(HWND hwnd)
{
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = rc.right;
    bi.bmiHeader.biHeight = -rc.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = ::GetDC(hwnd);
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
    ::GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + rc.right * rc.bottom);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(hwnd, dc);
    return pixels;
}

// ---------------------------------------------------------------------------
// The drag image

struct BlockCase {
    const char* what;
    std::string block;
    int outlines;  // -1: no image
    bool badMode;
};

TEST(DragImage, BlocksAreReadOnlyAsFarAsTheyReach)
{
    const std::vector<LONG> first = {10, 0, 60, 16, 0, 0, 16, 16, 5, 6};
    const std::vector<LONG> second = {10, 20, 60, 36, 0, 20, 16, 36, 5, 6};
    std::string half = ImageBlock(1, 2, {first}, false) + std::string(20, '\0');
    const BlockCase cases[] = {
        {"two entries", ImageBlock(1, 2, {first, second}), 2, false},
        {"report mode 3", ImageBlock(3, 1, {first}), 1, false},
        {"mode 4", ImageBlock(4, 1, {first}), -1, true},
        {"mode -1", ImageBlock(-1, 1, {first}), -1, true},
        {"a count past the data", ImageBlock(1, 1000, {first}, false), 1, false},
        {"half an entry past the first", half, 1, false},
        {"negative count", ImageBlock(1, -5, {first}), -1, false},
        {"no entry", ImageBlock(1, 0, {}), -1, false},
        {"shorter than its head", std::string(6, '\1'), -1, false},
    };
    for (const BlockCase& c : cases) {
        HGLOBAL h = Global(c.block);
        COleDataBlock block;
        ASSERT_TRUE(block.CopyFrom(h)) << c.what;
        ::GlobalFree(h);
        CPoint origin(-1, -1);
        BOOL bad = FALSE;
        CDragDropImage* image = CDragDropImage::FromBlock(block, &origin, &bad);
        EXPECT_EQ(bad, c.badMode ? TRUE : FALSE) << c.what;
        if (c.outlines < 0) {
            EXPECT_EQ(image, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(image->GetOutlineCount(), c.outlines) << c.what;
        EXPECT_EQ(image->GetItemCount(), c.outlines) << c.what;
        EXPECT_EQ(origin, CPoint(5, 6)) << c.what;
        delete image;
    }
}

class DragImageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wnd_.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_WINDOW)), "t",
                                  WS_POPUP | WS_VISIBLE, 60, 60, 240, 160, nullptr, nullptr));
        wnd_.UpdateWindow();
        Pump();
    }
    void TearDown() override { wnd_.DestroyWindow(); }
    void Offer(COleDataSource& source, LONG mode)
    {
        source.CacheGlobalData(ImageFormat(), Global(ImageBlock(mode, 2,
                                                                {{20, 0, 80, 16, 2, 0, 18, 16, 10, 8},
                                                                 {20, 20, 80, 36, 2, 20, 18, 36, 10, 8}})));
    }
    CWnd wnd_;
};

// The outlines follow the pointer, stay where it stops, and leave the
// window exactly as it was, on a leave and on a drop.
TEST_F(DragImageFixture, DrawingTwiceRestoresThePixels)
{
    const std::vector<DWORD> before = Snapshot(wnd_.GetSafeHwnd());
    for (bool drop : {false, true}) {
        COleDataSource source;
        Offer(source, 1);
        COleDataObject data;
        data.Attach(source.GetIDataObject(TRUE), TRUE);
        CDD_OleDropTarget target;
        target.OnDragEnter(&wnd_, &data, MK_LBUTTON, CPoint(30, 30));
        ASSERT_NE(target.GetImage(), nullptr);
        EXPECT_EQ(Snapshot(wnd_.GetSafeHwnd()), before);  // nothing is drawn at the enter
        target.OnDragOver(&wnd_, &data, MK_LBUTTON, CPoint(60, 50));
        std::vector<DWORD> drawn = Snapshot(wnd_.GetSafeHwnd());
        EXPECT_NE(drawn, before);
        EXPECT_EQ(target.GetDrawnPoint(), CPoint(60, 50));
        target.OnDragOver(&wnd_, &data, MK_LBUTTON, CPoint(60, 50));
        EXPECT_EQ(Snapshot(wnd_.GetSafeHwnd()), drawn);  // a pointer that stops keeps its image
        target.OnDragOver(&wnd_, &data, MK_LBUTTON, CPoint(90, 70));
        EXPECT_NE(Snapshot(wnd_.GetSafeHwnd()), drawn);
        if (drop)
            target.OnDrop(&wnd_, &data, DROPEFFECT_COPY, CPoint(90, 70));
        else
            target.OnDragLeave(&wnd_);
        EXPECT_EQ(target.GetImage(), nullptr);
        EXPECT_EQ(Snapshot(wnd_.GetSafeHwnd()), before) << (drop ? "drop" : "leave");
    }
}

// A block with an unknown view mode and data without the format draw nothing.
TEST_F(DragImageFixture, NoImageWithoutAUsableBlock)
{
    const std::vector<DWORD> before = Snapshot(wnd_.GetSafeHwnd());
    for (LONG mode : {4, -1}) {
        COleDataSource source;
        Offer(source, mode);
        COleDataObject data;
        data.Attach(source.GetIDataObject(TRUE), TRUE);
        CDD_OleDropTarget target;
        EXPECT_EQ(target.OnDragEnter(&wnd_, &data, 0, CPoint(30, 30)), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
        EXPECT_EQ(target.GetImage(), nullptr);
        target.OnDragOver(&wnd_, &data, 0, CPoint(60, 60));
        target.OnDragLeave(&wnd_);
    }
    COleDataSource plain;
    CCF_String text("x");
    CClipboardFormats::Instance().CacheObject(&plain, &text, CClipboardFormats::kText);
    COleDataObject data;
    data.Attach(plain.GetIDataObject(TRUE), TRUE);
    CDD_OleDropTarget target;
    target.OnDragEnter(&wnd_, &data, 0, CPoint(30, 30));
    target.OnDragOver(&wnd_, &data, 0, CPoint(60, 60));
    EXPECT_EQ(target.GetImage(), nullptr);
    EXPECT_EQ(Snapshot(wnd_.GetSafeHwnd()), before);
}

// ---------------------------------------------------------------------------
// The list's drop target

// The parent records the list's drag messages and answers as told.
class DragParent : public CWnd {
public:
    struct Seen {
        UINT message;
        DWORD effect;
        DWORD keys;
        int listItem;
        HTREEITEM treeItem;
        bool data;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP_OLE_DD_ENTER && message <= WM_APP_OLE_DD_BEGINDRAG) {
            if (message == WM_APP_OLE_DD_BEGINDRAG) {
                begins++;
                return beginAnswer;
            }
            auto* info = reinterpret_cast<CDD_OleDropTargetInfo*>(wParam);
            if (message == WM_APP_OLE_DD_OVER || message == WM_APP_OLE_DD_ENTER)
                info->m_dropEffect = effect;
            seen.push_back({message, info->m_dropEffect, info->m_dwKeyState, info->m_nListItem, info->m_hTreeItem,
                            info->m_pDataObject != nullptr});
            if (message == WM_APP_OLE_DD_OVER && onOver)
                onOver();
            return answer;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // The begin-drag notifications that the tree did not take itself.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (ReflectLastMsg(hdr->hwndFrom, pResult))
            return TRUE;
        const UINT code = hdr->code;
        if (code == TVN_BEGINDRAGA || code == TVN_BEGINDRAGW || code == TVN_BEGINRDRAGA || code == TVN_BEGINRDRAGW)
            notifies.push_back(code);
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    std::vector<Seen> seen;
    std::vector<UINT> notifies;
    std::function<void()> onOver;
    LRESULT answer = 1;
    LRESULT beginAnswer = 0;
    DWORD effect = DROPEFFECT_COPY;
    int begins = 0;
    int Count(UINT message) const
    {
        int n = 0;
        for (const Seen& s : seen)
            n += s.message == message;
        return n;
    }
};

// What a drag over the list offers: a text in the library's format.
struct TextDrag {
    TextDrag()
    {
        CClipboardFormats::Instance().CacheObject(&source, &text, CClipboardFormats::kText);
        data.Attach(source.GetIDataObject(TRUE), TRUE);
    }
    CCF_String text{"x"};
    COleDataSource source;
    COleDataObject data;
};

class ListDropFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 60, 60, 300, 200, nullptr,
                                     nullptr));
        ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent_, 3));
        list_.InitListCtrl("Name");
        for (const char* name : {"one", "two", "three"})
            list_.SetItemText(list_.AddItem(), 0, name);
    }
    void TearDown() override { parent_.DestroyWindow(); }
    CPoint RowPoint(int item)
    {
        CRect rc;
        list_.GetItemRect(item, &rc, LVIR_LABEL);
        return rc.CenterPoint();
    }
    DragParent parent_;
    CUIODListCtrl list_;
};

// Each event reaches the parent with the item under the pointer; a drop the
// parent took is reported to the source as taken.
TEST_F(ListDropFixture, EventsReachTheParentWithTheItem)
{
    TextDrag drag;
    COleDataObject& data = drag.data;
    CDD_ListCtrlDropTarget target(&list_);
    parent_.effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target.OnDragEnter(&list_, &data, MK_LBUTTON, RowPoint(0)), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    EXPECT_EQ(target.OnDragOver(&list_, &data, MK_LBUTTON | MK_SHIFT, RowPoint(1)),
              static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    EXPECT_TRUE(target.OnDrop(&list_, &data, DROPEFFECT_MOVE, RowPoint(2)));
    ASSERT_EQ(parent_.seen.size(), 3u);
    EXPECT_EQ(parent_.seen[0].message, static_cast<UINT>(WM_APP_OLE_DD_ENTER));
    EXPECT_EQ(parent_.seen[1].message, static_cast<UINT>(WM_APP_OLE_DD_OVER));
    EXPECT_EQ(parent_.seen[1].listItem, 1);
    EXPECT_EQ(parent_.seen[2].message, static_cast<UINT>(WM_APP_OLE_DD_DROP));
    EXPECT_EQ(parent_.seen[2].listItem, 2);
    EXPECT_EQ(parent_.seen[2].effect, static_cast<DWORD>(DROPEFFECT_MOVE));
    EXPECT_EQ(parent_.seen[2].keys, static_cast<DWORD>(MK_LBUTTON | MK_SHIFT));  // the last drag-over's

    // A parent that does not answer: no effect, and the drop is not taken.
    parent_.answer = 0;
    EXPECT_EQ(target.OnDragOver(&list_, &data, MK_LBUTTON, RowPoint(1)), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    EXPECT_FALSE(target.OnDrop(&list_, &data, DROPEFFECT_COPY, RowPoint(2)));
    // A leave sends its message with nothing but the window.
    target.OnDragLeave(&list_);
    EXPECT_EQ(parent_.seen.back().message, static_cast<UINT>(WM_APP_OLE_DD_LEAVE));
    EXPECT_FALSE(parent_.seen.back().data);
}

// A drop carries the keys of its own drag: a drag with Ctrl (a copy), ended
// by a drop or by leaving the list, then a drag without Ctrl that ends before
// any drag-over, reaches the file list's parent as a move, not as a copy.
TEST_F(ListDropFixture, EachDragDropsWithItsOwnKeys)
{
    struct Case {
        const char* how;
        bool dropped;  // the Ctrl drag ends by a drop, else by leaving
    };
    for (const Case& c : {Case{"dropped", true}, Case{"left", false}}) {
        SCOPED_TRACE(c.how);
        TextDrag drag;
        COleDataObject& data = drag.data;
        CDD_ListCtrlDropTarget target(&list_);
        parent_.seen.clear();
        target.OnDragEnter(&list_, &data, MK_LBUTTON | MK_CONTROL, RowPoint(0));
        target.OnDragOver(&list_, &data, MK_LBUTTON | MK_CONTROL, RowPoint(1));
        if (c.dropped) {
            ASSERT_TRUE(target.OnDrop(&list_, &data, DROPEFFECT_COPY, RowPoint(1)));
            EXPECT_EQ(CShellDropHelper::EffectForKeys(parent_.seen.back().keys),
                      static_cast<DWORD>(DROPEFFECT_COPY));
        } else {
            target.OnDragLeave(&list_);
        }

        target.OnDragEnter(&list_, &data, MK_LBUTTON, RowPoint(0));
        ASSERT_TRUE(target.OnDrop(&list_, &data, DROPEFFECT_MOVE, RowPoint(2)));
        const DragParent::Seen& drop = parent_.seen.back();
        ASSERT_EQ(drop.message, static_cast<UINT>(WM_APP_OLE_DD_DROP));
        EXPECT_EQ(drop.keys, static_cast<DWORD>(MK_LBUTTON));  // the button of the enter, no Ctrl
        EXPECT_TRUE(CShellDropHelper::EffectForKeys(drop.keys) & DROPEFFECT_MOVE);
    }
}

// ---------------------------------------------------------------------------
// The drag-and-drop tree

class DropTree : public CUITreeCtrl {
public:
    struct Drop {
        DWORD effect;
        HTREEITEM item;
    };
    LRESULT OnDropData(CDD_OleDropTargetInfo* pInfo) override
    {
        if (pInfo->m_pDataObject)
            return CUITreeCtrl::OnDropData(pInfo);
        drops.push_back({pInfo->m_dropEffect, pInfo->m_hTreeItem});
        return TRUE;
    }
    void OnDropFile(HTREEITEM hItem, LPCSTR pszPath, UINT nFlags) override
    {
        files.push_back(pszPath);
        fileItems.push_back(hItem);
    }
    void SetDragItems(HTREEITEM drag, HTREEITEM drop)
    {
        m_hDragItem = drag;
        m_hDropItem = drop;
    }
    DROPEFFECT OnBeginDragData(NMTREEVIEWA* pNM, COleDataSource* pSource) override
    {
        return ownDrags ? 0 : CUITreeCtrl::OnBeginDragData(pNM, pSource);
    }
    bool ownDrags = true;  // the tree's own drag, without OLE
    std::vector<Drop> drops;
    std::vector<std::string> files;
    std::vector<HTREEITEM> fileItems;
};

class DragTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 80, 80, 260,
                                     240, nullptr, nullptr));
        ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 260, 240), &parent_, 4));
        root_ = tree_.InsertItem(TVI_ROOT, "Root", 1);
        a_ = tree_.InsertItem(root_, "Alpha", 2);
        a1_ = tree_.InsertItem(a_, "Alpha one", 3);
        b_ = tree_.InsertItem(root_, "Beta", 4);
        b1_ = tree_.InsertItem(b_, "Beta one", 5);
        c_ = tree_.InsertItem(root_, "Gamma", 6);
        for (HTREEITEM item : {root_, a_, b_})
            tree_.Expand(item, TVE_EXPAND);
        parent_.SetForegroundWindow();
        Pump();
    }
    void TearDown() override { parent_.DestroyWindow(); }
    POINT Screen(HTREEITEM item)
    {
        CRect rc;
        tree_.GetItemRect(item, &rc, TRUE);
        POINT pt = {rc.left + 6, rc.CenterPoint().y};
        tree_.ClientToScreen(&pt);
        return pt;
    }
    // Runs the hand on another thread while this one pumps, at most ten seconds.
    void WithHand(const std::function<void()>& hand, const std::function<bool()>& done)
    {
        std::atomic<bool> finished{false};
        std::thread t([&] {
            hand();
            finished = true;
        });
        PumpUntil([&] { return finished && done(); }, 10000);
        t.join();
        Pump();
    }

    // The hand of a drag of the tree's own: press at from, move to to in
    // steps, and wait until the tree takes to as its drop item.
    void DragTo(POINT from, POINT to, DWORD down)
    {
        uitest::MouseAt(from.x, from.y);
        uitest::MouseAt(from.x, from.y, down);
        for (int step = 1; step <= 8; step++)
            uitest::MouseAt(from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8);
        // The control's own drag detection may eat the queued moves (the
        // system merges them): move again once the drag runs.
        uitest::WaitFor([&] { return tree_.IsOwnDrag(); });
        uitest::MouseAt(to.x, to.y + 1);
        uitest::MouseAt(to.x, to.y);
        HTREEITEM target = tree_.HitTest(CPoint(ClientOf(to)));
        uitest::WaitFor([&] { return tree_.GetDropItem() == target; });
    }
    POINT ClientOf(POINT screen)
    {
        tree_.ScreenToClient(&screen);
        return screen;
    }

    DragParent parent_;
    DropTree tree_;
    HTREEITEM root_ = nullptr, a_ = nullptr, a1_ = nullptr, b_ = nullptr, b1_ = nullptr, c_ = nullptr;
};

// The first root item never drags: its notification goes on to the parent.
// Another item that no owner claims starts the tree's own drag.
TEST_F(DragTreeFixture, RootItemStartsNoDrag)
{
    NMTREEVIEWA nm = {};
    nm.hdr.hwndFrom = tree_.GetSafeHwnd();
    nm.hdr.idFrom = 4;
    nm.hdr.code = TVN_BEGINDRAGA;
    nm.itemNew.hItem = root_;
    CRect rc;
    tree_.GetItemRect(root_, &rc, TRUE);
    nm.ptDrag = rc.CenterPoint();
    parent_.SendMessage(WM_NOTIFY, 4, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(parent_.notifies, (std::vector<UINT>{TVN_BEGINDRAGA}));
    EXPECT_EQ(parent_.begins, 0);
    EXPECT_FALSE(tree_.IsOwnDrag());

    parent_.notifies.clear();
    nm.itemNew.hItem = b_;
    tree_.GetItemRect(b_, &rc, TRUE);
    nm.ptDrag = rc.CenterPoint();
    parent_.SendMessage(WM_NOTIFY, 4, reinterpret_cast<LPARAM>(&nm));
    EXPECT_TRUE(parent_.notifies.empty());
    EXPECT_EQ(parent_.begins, 1);  // the tree answered 0, so its parent was asked
    EXPECT_TRUE(tree_.IsOwnDrag());
    EXPECT_EQ(tree_.GetDragItem(), b_);
    EXPECT_EQ(::GetCapture(), tree_.GetSafeHwnd());
    EXPECT_NE(tree_.GetScrollTimer(), 0u);
    tree_.CancelDrag();
    EXPECT_FALSE(tree_.IsOwnDrag());
    EXPECT_EQ(tree_.GetScrollTimer(), 0u);
    EXPECT_NE(::GetCapture(), tree_.GetSafeHwnd());
}

// An item never drops onto itself, below itself or onto its own parent.
TEST_F(DragTreeFixture, DropsThatChangeNothingAreNotSent)
{
    struct Case {
        const char* what;
        HTREEITEM drag, drop;
        bool sent;
    } cases[] = {
        {"onto itself", b_, b_, false},
        {"onto its child", b_, b1_, false},
        {"onto its parent", b1_, b_, false},
        {"without a drop item", b_, nullptr, false},
        {"onto a sibling's child", b_, a1_, true},
        {"onto a sibling", b1_, c_, true},
    };
    for (const Case& c : cases) {
        tree_.drops.clear();
        tree_.SetDragItems(c.drag, c.drop);
        tree_.EndDrag(FALSE);
        ASSERT_EQ(tree_.drops.size(), c.sent ? 1u : 0u) << c.what;
        if (c.sent) {
            EXPECT_EQ(tree_.drops[0].effect, static_cast<DWORD>(DROPEFFECT_COPY)) << c.what;
            EXPECT_EQ(tree_.drops[0].item, c.drop) << c.what;
        }
        EXPECT_EQ(tree_.GetDragItem(), nullptr) << c.what;
    }
}

bool MenuShown()
{
    HWND menu = ::FindWindowA("#32768", nullptr);
    return menu && ::IsWindowVisible(menu);
}

// Real input: a right-button drag of the tree's own onto a sibling's child
// ends in the Move/Copy menu; its choice is the drop's effect, Escape none.
TEST_F(DragTreeFixture, RightDragMenuChoosesTheEffect)
{
    struct Case {
        const char* what;
        WORD key;
        int drops;
        DWORD effect;
    } cases[] = {
        {"Copy Here", 'C', 1, DROPEFFECT_COPY},
        {"Move Here", 'M', 1, DROPEFFECT_MOVE},
        {"Escape", VK_ESCAPE, 0, 0},
    };
    int shift = 0;
    for (const Case& c : cases) {
        tree_.drops.clear();
        // Each press lies apart from the last: the same spot again would be
        // a double click.
        POINT from = Screen(c_);
        from.x += shift;
        shift += 10;
        const POINT to = Screen(a1_);
        std::atomic<bool> menuSeen{false};
        WithHand(
            [&] {
                DragTo(from, to, MOUSEEVENTF_RIGHTDOWN);
                uitest::MouseAt(to.x, to.y, MOUSEEVENTF_RIGHTUP);
                menuSeen = uitest::WaitFor(MenuShown);
                uitest::Press(c.key);
            },
            [&] { return !tree_.IsOwnDrag() && !MenuShown(); });
        EXPECT_TRUE(menuSeen) << c.what;
        ASSERT_EQ(static_cast<int>(tree_.drops.size()), c.drops) << c.what;
        if (c.drops) {
            EXPECT_EQ(tree_.drops[0].effect, c.effect) << c.what;
            EXPECT_EQ(tree_.drops[0].item, a1_) << c.what;
        }
        EXPECT_EQ(tree_.GetDropHighlight(), nullptr) << c.what;
    }
}

// A left-button drag of the tree's own ends where the button comes up, as a
// move; Escape on the way ends it with nothing dropped.
TEST_F(DragTreeFixture, LeftDragEndsOnReleaseOrEscape)
{
    for (bool escape : {false, true}) {
        tree_.drops.clear();
        POINT from = Screen(c_);
        from.x += escape ? 10 : 0;  // not a double click
        const POINT to = Screen(a1_);
        WithHand(
            [&] {
                DragTo(from, to, MOUSEEVENTF_LEFTDOWN);
                if (escape) {
                    uitest::Press(VK_ESCAPE);
                    uitest::WaitFor([&] { return !tree_.IsOwnDrag(); });
                }
                uitest::MouseAt(to.x, to.y, MOUSEEVENTF_LEFTUP);
            },
            [&] { return !tree_.IsOwnDrag(); });
        EXPECT_FALSE(tree_.IsOwnDrag());
        EXPECT_NE(::GetCapture(), tree_.GetSafeHwnd());
        if (escape) {
            EXPECT_TRUE(tree_.drops.empty());
        } else {
            ASSERT_EQ(tree_.drops.size(), 1u);
            EXPECT_EQ(tree_.drops[0].effect, static_cast<DWORD>(DROPEFFECT_MOVE));
            EXPECT_EQ(tree_.drops[0].item, a1_);
        }
    }
}

// A drag of the tree's own that passed over a folder and is let go over
// empty space drops nothing: the folder highlighted last is not where the
// user let go. Back over an item, that item is the drop item again.
TEST_F(DragTreeFixture, ReleasingOverEmptySpaceDropsNothing)
{
    CRect client;
    tree_.GetClientRect(&client);
    POINT empty = {client.CenterPoint().x, client.bottom - 10};
    tree_.ClientToScreen(&empty);
    ASSERT_EQ(tree_.HitTest(CPoint(ClientOf(empty))), nullptr) << "the point lies below the items";
    const POINT from = Screen(c_);
    const POINT over = Screen(a1_);
    WithHand(
        [&] {
            DragTo(from, over, MOUSEEVENTF_LEFTDOWN);
            for (int step = 1; step <= 6; step++)
                uitest::MouseAt(over.x + (empty.x - over.x) * step / 6, over.y + (empty.y - over.y) * step / 6);
            uitest::WaitFor([&] { return tree_.GetDropItem() == nullptr; }, 2000);
            uitest::MouseAt(empty.x, empty.y, MOUSEEVENTF_LEFTUP);
        },
        [&] { return !tree_.IsOwnDrag(); });
    EXPECT_FALSE(tree_.IsOwnDrag());
    EXPECT_TRUE(tree_.drops.empty()) << "a drop onto the folder the pointer had left";
    EXPECT_EQ(tree_.GetDropHighlight(), nullptr);
}

// The scroll timer's ticks, with the pointer held at a distance from the
// client area: slow zones scroll every third tick, fast ones every tick.
TEST_F(DragTreeFixture, ScrollZonesScrollTheirLines)
{
    for (int i = 0; i < 60; i++)
        tree_.InsertItem(c_, "Row", 100);
    tree_.Expand(c_, TVE_EXPAND);
    CRect client;
    tree_.GetClientRect(&client);
    tree_.ClientToScreen(&client);
    const int m = ::GetSystemMetrics(SM_CYHSCROLL);
    ASSERT_GT(m, 5);
    struct Case {
        const char* what;
        bool own;
        int y;      // screen ordinate
        int lines;  // after six ticks; negative: up
    } cases[] = {
        {"own, 5 below", true, client.bottom + 5, 2},
        {"own, 40 below", true, client.bottom + 40, 6},
        {"own, 5 above", true, client.top - 5, -2},
        {"own, 40 above", true, client.top - 40, -6},
        {"own, inside", true, client.top + 50, 0},
        {"OLE, top 10 pixels", false, client.top + 4, -6},
        {"OLE, bottom 30 pixels", false, client.bottom - 10, 6},
        {"OLE, middle", false, client.top + 50, 0},
    };
    NMTREEVIEWA nm = {};
    nm.itemNew.hItem = b1_;
    CRect rc;
    for (const Case& c : cases) {
        tree_.SendMessage(WM_VSCROLL, SB_TOP);
        for (int i = 0; i < 20; i++)
            tree_.SendMessage(WM_VSCROLL, SB_LINEDOWN);
        const int start = tree_.GetScrollPos(SB_VERT);
        if (c.own) {
            tree_.GetItemRect(b1_, &rc, TRUE);
            nm.ptDrag = rc.CenterPoint();
            ASSERT_TRUE(tree_.OnBeginDrag(&nm)) << c.what;
        } else {
            tree_.StartScrollTimer();
        }
        ::SetCursorPos(client.CenterPoint().x, c.y);
        for (int tick = 0; tick < 6; tick++)
            tree_.SendMessage(WM_TIMER, 1);
        EXPECT_EQ(tree_.GetScrollPos(SB_VERT) - start, c.lines) << c.what;
        tree_.CancelDrag();
        tree_.StopScrollTimer();
    }
}

// Dragging over a collapsed item with children while the left Ctrl key is
// held expands it.
TEST_F(DragTreeFixture, LeftCtrlExpandsTheItemUnderADrag)
{
    tree_.Expand(a_, TVE_COLLAPSE);
    CRect rc;
    tree_.GetItemRect(a_, &rc, TRUE);
    for (bool ctrl : {false, true}) {
        if (ctrl)
            uitest::Key(VK_LCONTROL, false);
        POINT pt = rc.CenterPoint();
        CDD_OleDropTargetInfo info(tree_.GetSafeHwnd(), &pt, nullptr);
        tree_.DragOverItem(&info);
        EXPECT_EQ(info.m_hTreeItem, a_);
        EXPECT_EQ(tree_.GetDropHighlight(), a_);
        EXPECT_EQ((tree_.GetItemState(a_, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, ctrl);
        if (ctrl)
            uitest::Key(VK_LCONTROL, true);
    }
}

// Files dropped from the shell: one call per file, each with the item under
// the drop point and the ANSI path that reaches the file. The shell writes
// the names in UTF-16, older programs in ANSI; a name beyond the ANSI code
// page was read as "?" and reached no file.
TEST_F(DragTreeFixture, DroppedFilesReachOnDropFile)
{
    CRect rc;
    tree_.GetItemRect(b1_, &rc, TRUE);
    const std::wstring folder = WideFromAnsi(kova::testing::ScratchDir().c_str());
    const std::vector<std::wstring> beyond = {folder + L"\u041a\u043e\u0432\u0430.mp3", folder + L"\u66f2.wav",
                                              L"C:\\three.wav"};
    ASSERT_TRUE(kova::testing::WriteFile(beyond[0], "mp3"));
    ASSERT_TRUE(kova::testing::WriteFile(beyond[1], "wav"));
    struct Case {
        HGLOBAL block;
        std::vector<std::wstring> reached;  // the files, by the names they have on disk
    } cases[] = {
        {kova::testing::DropFilesBlock<char>({"C:\\music\\one.mp3", "C:\\music\\two.mp3", "C:\\three.wav"},
                                             rc.CenterPoint()),
         {L"C:\\music\\one.mp3", L"C:\\music\\two.mp3", L"C:\\three.wav"}},
        {kova::testing::DropFilesBlock<wchar_t>(beyond, rc.CenterPoint()), beyond},
    };
    for (const Case& c : cases) {
        tree_.files.clear();
        tree_.fileItems.clear();
        tree_.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(c.block));
        ASSERT_EQ(tree_.files.size(), c.reached.size());
        for (size_t i = 0; i < c.reached.size(); ++i)
            EXPECT_EQ(ShownNameOf(tree_.files[i].c_str()), c.reached[i]) << tree_.files[i];
        EXPECT_EQ(tree_.fileItems, std::vector<HTREEITEM>(c.reached.size(), b1_));
    }
    EXPECT_TRUE(tree_.GetExStyle() & WS_EX_ACCEPTFILES);
}

// A real OLE drag from one tree to another: the source offers its label,
// the target tree highlights the item under the pointer and passes the drop
// with the data to its parent, which takes it; the source learns the effect.
TEST_F(DragTreeFixture, OleDragBetweenTwoTrees)
{
    DragParent otherParent;
    DropTree other;
    ASSERT_TRUE(otherParent.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), "q", WS_POPUP | WS_VISIBLE, 400, 80, 220,
                                     240, nullptr, nullptr));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 220, 240), &otherParent, 5));
    HTREEITEM music = other.InsertItem(TVI_ROOT, "Music", 7);
    HTREEITEM jazz = other.InsertItem(music, "Jazz", 8);
    other.Expand(music, TVE_EXPAND);
    otherParent.UpdateWindow();
    tree_.ownDrags = false;
    otherParent.effect = DROPEFFECT_COPY;
    CRect rc;
    other.GetItemRect(jazz, &rc, TRUE);
    POINT to = {rc.left + 6, rc.CenterPoint().y};
    other.ClientToScreen(&to);
    const POINT from = Screen(c_);
    WithHand(
        [&] {
            uitest::MouseAt(from.x, from.y);
            uitest::MouseAt(from.x, from.y, MOUSEEVENTF_LEFTDOWN);
            for (int step = 1; step <= 10; step++)
                uitest::MouseAt(from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10);
            uitest::WaitFor([&] { return other.GetDropHighlight() == jazz; });
            uitest::MouseAt(to.x, to.y + 1);
            uitest::MouseAt(to.x, to.y, MOUSEEVENTF_LEFTUP);
        },
        [&] { return otherParent.Count(WM_APP_OLE_DD_DROP) > 0; });
    ASSERT_EQ(otherParent.Count(WM_APP_OLE_DD_DROP), 1);
    const DragParent::Seen& drop = otherParent.seen.back();
    EXPECT_EQ(drop.message, static_cast<UINT>(WM_APP_OLE_DD_DROP));
    EXPECT_EQ(drop.treeItem, jazz);
    EXPECT_EQ(drop.effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_TRUE(drop.data);
    EXPECT_TRUE(drop.keys & MK_LBUTTON);  // the button of the enter
    EXPECT_GE(otherParent.Count(WM_APP_OLE_DD_ENTER), 1);
    EXPECT_EQ(other.GetDropHighlight(), nullptr);
    EXPECT_EQ(other.GetScrollTimer(), 0u);
    EXPECT_TRUE(tree_.drops.empty());
    otherParent.DestroyWindow();
}


// ---------------------------------------------------------------------------
// A real drag from one list onto another: the target draws the dragged rows'
// outlines under the pointer and, once the drop is done, its pixels are
// exactly what they were.

class StartingList : public CUIODListCtrl {
public:
    DROPEFFECT OnBeginDrag(const int* pItems, COleDataSource* pDataSource) override
    {
        began = true;
        return CUIODListCtrl::OnBeginDrag(pItems, pDataSource);
    }
    std::atomic<bool> began{false};
};

class ListImageDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
        ASSERT_TRUE(sourceParent_.CreateEx(WS_EX_TOPMOST, cls, "Source", WS_POPUP | WS_VISIBLE, 60, 60, 300, 200,
                                           nullptr, nullptr));
        ASSERT_TRUE(source_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 300, 200),
                                   &sourceParent_, 10));
        ASSERT_TRUE(targetParent_.CreateEx(WS_EX_TOPMOST, cls, "Target", WS_POPUP | WS_VISIBLE, 420, 60, 260, 220,
                                           nullptr, nullptr));
        ASSERT_TRUE(target_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 260, 220), &targetParent_, 11));
        source_.InitListCtrl("Name");
        target_.InitListCtrl("Name");
        for (const char* name : {"alpha", "beta", "gamma"})
            source_.SetItemText(source_.AddItem(), 0, name);
        target_.SetItemText(target_.AddItem(), 0, "one");
        source_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        source_.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        sourceParent_.SetForegroundWindow();
        source_.SetFocus();
        targetParent_.UpdateWindow();
        target_.UpdateWindow();
        Pump();
    }
    void TearDown() override
    {
        targetParent_.DestroyWindow();
        sourceParent_.DestroyWindow();
    }
    DragParent sourceParent_, targetParent_;
    StartingList source_;
    CUIODListCtrl target_;
};

TEST_F(ListImageDrag, OutlinesFollowThePointerAndLeaveNoTrace)
{
    const std::vector<DWORD> before = Snapshot(target_.GetSafeHwnd());
    int drawnOvers = 0;
    targetParent_.effect = DROPEFFECT_COPY;
    targetParent_.onOver = [&] {
        if (Snapshot(target_.GetSafeHwnd()) != before)
            drawnOvers++;
    };
    CRect label;
    source_.GetItemRect(1, &label, LVIR_LABEL);
    CPoint from(label.left + 8, label.CenterPoint().y);
    source_.ClientToScreen(&from);
    CRect client;
    target_.GetClientRect(&client);
    target_.ClientToScreen(&client);
    std::atomic<bool> reached{false};
    std::thread hand([&] {
        uitest::MouseAt(from.x, from.y);
        uitest::MouseAt(from.x, from.y, MOUSEEVENTF_LEFTDOWN);
        // Small steps until the list starts its drag (merged moves could
        // hand it none), then across to the target.
        for (int dx = 4; dx <= 40 && !uitest::WaitFor([&] { return source_.began.load(); }, 200); dx += 4)
            uitest::MouseAt(from.x + dx, from.y);
        for (int x = from.x + 60; x <= client.left + 60; x += 30)
            uitest::MouseAt(x, client.top + 80);
        reached = uitest::WaitFor([&] { return targetParent_.Count(WM_APP_OLE_DD_ENTER) > 0; });
        for (int step = 1; step <= 4; step++) {
            const size_t seen = targetParent_.seen.size();
            uitest::MouseAt(client.left + 60 + 20 * step, client.top + 80 + 10 * step);
            uitest::WaitFor([&] { return targetParent_.seen.size() > seen; });
        }
        uitest::MouseAt(client.left + 140, client.top + 120, MOUSEEVENTF_LEFTUP);
    });
    const bool dropped = uitest::PumpUntil(sourceParent_.GetSafeHwnd(),
                                           [&] { return targetParent_.Count(WM_APP_OLE_DD_DROP) > 0; });
    hand.join();
    Pump();
    ASSERT_TRUE(reached) << "the drag never reached the target";
    ASSERT_TRUE(dropped);
    EXPECT_GT(drawnOvers, 0) << "the outlines were drawn";
    EXPECT_EQ(Snapshot(target_.GetSafeHwnd()), before);
    const DragParent::Seen& drop = targetParent_.seen.back();
    EXPECT_EQ(drop.message, static_cast<UINT>(WM_APP_OLE_DD_DROP));
    EXPECT_EQ(drop.effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_TRUE(drop.data);
}

}  // namespace
