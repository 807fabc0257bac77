// A real OLE drag out of the list, with the mouse: the selection's drag image,
// the last selected item's text and the button that dragged reach the
// target; the list learns the effect the target took. A drag that neither
// the list nor its parent allows never starts.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "OleEnvironment.h"
#include "TestUIApp.h"
#include "list/UIODListCtrl.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Registering the same name gives the same id throughout the session, so the test finds the list's
// formats by name alone.
const CLIPFORMAT kImageFormat = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(APP_CF_DD_LISTCTRL_IMAGE));
const CLIPFORMAT kRightMenuFormat = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("CF_WD_RIGHTMENU"));

// Carries a one-time notice between the thread that moves the mouse and the thread that runs the
// windows. The event is manual-reset and starts unset: once set it stays set, so a Wait that comes
// after Set returns at once and can be repeated.
class Signal {
public:
    Signal() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Signal() { ::CloseHandle(event_); }
    void Set() { ::SetEvent(event_); }
    // The time limit turns a drag that never arrives into a failed check instead of a test that
    // hangs.
    bool Wait(DWORD ms = 5000) const { return ::WaitForSingleObject(event_, ms) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
};

// Copies one format out of the dragged data, or returns an empty string if the format is absent.
// The caller of GetGlobalData owns the memory, so it is freed here, after the copy.
std::string Block(COleDataObject* data, CLIPFORMAT format)
{
    HGLOBAL h = data->GetGlobalData(format);
    if (!h)
        return std::string();
    // The size is passed explicitly because the blocks contain zero bytes, at which a plain C
    // string would end.
    std::string bytes(static_cast<const char*>(::GlobalLock(h)), ::GlobalSize(h));
    ::GlobalUnlock(h);
    ::GlobalFree(h);
    return bytes;
}

// Reads four bytes by copying, as the offset in a string's buffer need not be aligned. A block
// that is too short gives 0, so a check against a nonzero value fails instead of reading past the
// end.
LONG At(const std::string& block, size_t offset)
{
    LONG v = 0;
    if (offset + 4 <= block.size())
        std::memcpy(&v, block.data() + offset, 4);
    return v;
}

// Accepts any drag as a copy. It reads the data inside the callbacks, because the data object
// belongs to the drag and is gone when the test checks the results. The two signals let the mouse
// thread wait until the target has really answered before it goes on.
class CRecordingTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override
    {
        // Cleared first, so that a pointer which leaves and enters again does not list the formats
        // twice.
        formats.clear();
        data->BeginEnumFormats();
        FORMATETC fe;
        while (data->GetNextFormat(&fe))
            formats.push_back(fe.cfFormat);
        entered.Set();
        return DROPEFFECT_COPY;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override
    {
        over.Set();
        // This answer decides what a release does: with DROPEFFECT_NONE, OLE would end the drag
        // without calling OnDrop.
        return DROPEFFECT_COPY;
    }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint) override
    {
        text = Block(data, CF_TEXT);
        rightMenu = Block(data, kRightMenuFormat);
        image = Block(data, kImageFormat);
        drops++;
        return TRUE;
    }
    std::vector<CLIPFORMAT> formats;
    std::string text, rightMenu, image;
    int drops = 0;
    Signal entered, over;
};

// The parent allows what the list leaves to it.
class DragParent : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP_OLE_DD_BEGINDRAG) {
            // Counted so that a test can tell whether the question got this far; a list that
            // answers it itself leaves the count at 0.
            asked++;
            return allowed;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    int asked = 0;
};

// The window around a list that takes drops: it answers every drag message
// the list leaves to it, allowing a copy, and notes what it heard.
class DropParent : public CWnd {
public:
    struct Heard {
        UINT message;
        int item;
        DWORD effect;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The parent answers in place: wParam points to the list's own structure, the effect is
        // written into it, and the result 1 marks the message as handled. The range test relies on
        // the drop message having an id between those of enter and over.
        if (message >= WM_APP_OLE_DD_ENTER && message <= WM_APP_OLE_DD_OVER) {
            auto* info = reinterpret_cast<CDD_OleDropTargetInfo*>(wParam);
            // Noted before the effect is overwritten. A drop is left unchanged, so its entry holds
            // the effect that came with the message.
            heard.push_back({message, info->m_nListItem, info->m_dropEffect});
            if (message != WM_APP_OLE_DD_DROP)
                info->m_dropEffect = DROPEFFECT_COPY;
            // Set only for item 1, where the mouse thread wants to let go; a signal from any other
            // item would release the button too early.
            if (message == WM_APP_OLE_DD_OVER && info->m_nListItem == 1)
                overItem.Set();
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Heard> heard;
    Signal overItem;
};

// Tells when the list starts a drag; allows a copy, as the list's default does.
class SignallingList : public CUIODListCtrl {
public:
    DROPEFFECT OnBeginDrag(const int*, COleDataSource*) override
    {
        // Stops the small moves in StartDrag; from here on the pointer may leave the list.
        began.Set();
        return DROPEFFECT_COPY;
    }
    Signal began;
};

class ListDragInput : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
        // The windows are topmost and stand apart at fixed places, so that the simulated mouse,
        // which works in screen coordinates, meets them and not some other window.
        ASSERT_TRUE(parent_.CreateEx(WS_EX_TOPMOST, cls, "Source", WS_POPUP | WS_VISIBLE | WS_BORDER, 60, 60, 320, 240,
                                     nullptr, nullptr));
        ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 310, 230), &parent_, 100));
        ASSERT_TRUE(to_.CreateEx(WS_EX_TOPMOST, cls, "Target", WS_POPUP | WS_VISIBLE | WS_BORDER, 440, 60, 200, 150,
                                 nullptr, nullptr));
        ASSERT_TRUE(target_.Register(&to_));
        ASSERT_TRUE(dropParent_.CreateEx(WS_EX_TOPMOST, cls, "Target list", WS_POPUP | WS_VISIBLE | WS_BORDER, 440, 260,
                                         220, 150, nullptr, nullptr));
        ASSERT_TRUE(listTo_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 210, 140), &dropParent_, 100));
        listTo_.InitListCtrl("Name");
        for (const char* name : {"one", "two", "three"})
            listTo_.SetItemText(listTo_.AddItem(), 0, name);
        list_.InitListCtrl("Name Size");
        for (const char* name : {"alpha", "beta", "gamma", "delta"})
            list_.SetItemText(list_.AddItem(), 0, name);
        // Items 0 and 2 are selected and 1 is not, so the image must hold two entries and the text
        // must come from "gamma", not "alpha".
        list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        list_.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        parent_.SetForegroundWindow();
        list_.SetFocus();
        // The condition is never true, so this pumps messages for the whole interval and lets the
        // windows appear before the first input.
        uitest::PumpUntil(parent_.GetSafeHwnd(), [] { return false; }, 50);
    }
    void TearDown() override
    {
        // The target is revoked while its window still exists. The lists need no call of their
        // own, since destroying a parent window destroys its children.
        target_.Revoke();
        dropParent_.DestroyWindow();
        to_.DestroyWindow();
        parent_.DestroyWindow();
    }
    static CPoint ItemPoint(CUIODListCtrl& list, int item)
    {
        // Takes a point 8 pixels inside the label at half its height and turns it into screen
        // coordinates, which the mouse calls need.
        CRect rc;
        list.GetItemRect(item, &rc, LVIR_LABEL);
        CPoint pt(rc.left + 8, rc.CenterPoint().y);
        list.ClientToScreen(&pt);
        return pt;
    }
    // Presses on the source's item 2 and moves until the list starts its drag.
    void StartDrag(DWORD down)
    {
        // Called on the mouse thread while the main thread pumps. The loop makes at most six
        // moves, 4 to 24 pixels from the start, with up to 200 ms of waiting before each, and ends
        // as soon as the list reports its drag.
        const CPoint from = ItemPoint(list_, 2);
        uitest::MouseAt(from.x, from.y);
        uitest::MouseAt(from.x, from.y, down);
        // The list sees the pointer leave the drag rectangle; only then does
        // the pointer cross (a queue that merges the moves could hand the
        // list none of them).
        for (int dx = 4; dx <= 24 && !list_.began.Wait(200); dx += 4)
            uitest::MouseAt(from.x + dx, from.y);
    }

    DragParent parent_;
    SignallingList list_;
    CWnd to_;
    CRecordingTarget target_;
    DropParent dropParent_;
    CUIODListCtrl listTo_;
};

TEST_P(ListDragInput, TheTargetGetsTheImageTheTextAndTheButton)
{
    const bool right = GetParam();
    const CPoint from = ItemPoint(list_, 2);
    std::atomic<bool> reached{false};
    // The mouse needs a thread of its own: an OLE drag runs a modal loop on the thread that
    // started it, so that thread could not send the moves and the release as well.
    std::thread hand([&] {
        StartDrag(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
        // Moves along one row in steps of 30 up to x = 520; the target window begins at 440, so
        // the row runs into it.
        for (int x = from.x + 40; x <= 520; x += 30)
            uitest::MouseAt(x, from.y);
        reached = target_.entered.Wait();
        // One more move inside the target brings a drag-over, and the button is released only
        // after that has been answered.
        uitest::MouseAt(530, 130);
        target_.over.Wait();
        uitest::MouseAt(530, 130, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    });
    // The effect stays 0 until the drag has ended with a drop. The thread is joined only after the
    // pumping, because it waits for events that this thread's message handling sets.
    const bool done = uitest::PumpUntil(parent_.GetSafeHwnd(), [&] { return list_.m_lastDropEffect != 0; });
    hand.join();
    ASSERT_TRUE(reached) << "the drag never reached the target";
    ASSERT_TRUE(done);
    EXPECT_EQ(list_.m_lastDragEffects, static_cast<DROPEFFECT>(DROPEFFECT_COPY)) << "the list's answer";
    // The list allowed the copy itself, so the parent was never asked.
    EXPECT_EQ(parent_.asked, 0);
    EXPECT_EQ(list_.m_lastDropEffect, static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    ASSERT_EQ(target_.drops, 1);
    // Compares the order as well as the set: the image comes first, then the text, then the
    // button.
    EXPECT_EQ(target_.formats, (std::vector<CLIPFORMAT>{kImageFormat, CF_TEXT, kRightMenuFormat}));
    // The count of 9 covers five letters and four zero bytes; without it the literal would end at
    // the first zero.
    EXPECT_EQ(target_.text, std::string("gamma\0\0\0\0", 9)) << "the last selected item's first column";
    EXPECT_EQ(target_.rightMenu, std::string(right ? "\1\0\0\0" : "\0\0\0\0", 4));
    // Two entries of 40 bytes and 24 bytes besides make 104. The second entry starts at 48, so its
    // top is read at 52.
    ASSERT_EQ(target_.image.size(), 40u * 2 + 24);
    EXPECT_EQ(At(target_.image, 0), 1) << "report view";
    EXPECT_EQ(At(target_.image, 4), 2) << "both selected items are visible";
    CRect label;
    list_.GetItemRect(2, &label, LVIR_LABEL);
    EXPECT_EQ(At(target_.image, 48 + 4), label.top) << "the second entry is item 2";
    CPoint start(At(target_.image, 40), At(target_.image, 44));
    // The point is stored in the list's client coordinates and must be converted before it is
    // compared with the screen position of the press. One label height of tolerance is allowed.
    list_.ClientToScreen(&start);
    EXPECT_NEAR(start.y, from.y, label.Height()) << "the drag point: where the drag began";
}

// Onto another list: its drop target tells the list's parent of the drag,
// with the item under the pointer, and the drop there is taken.
TEST_P(ListDragInput, AnotherListTakesTheDropOnTheItemUnderThePointer)
{
    const bool right = GetParam();
    const CPoint from = ItemPoint(list_, 2), onto = ItemPoint(listTo_, 1);
    std::atomic<bool> reached{false};
    std::thread hand([&] {
        StartDrag(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
        // Goes to the other list in ten even steps. Multiplying before dividing keeps the rounding
        // small and makes step 10 land exactly on the goal: over a distance of 385, step 3 adds
        // 115 and step 10 adds 385.
        for (int step = 1; step <= 10; step++)
            uitest::MouseAt(from.x + (onto.x - from.x) * step / 10, from.y + (onto.y - from.y) * step / 10);
        reached = dropParent_.overItem.Wait();
        uitest::MouseAt(onto.x, onto.y, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
    });
    const bool done = uitest::PumpUntil(parent_.GetSafeHwnd(), [&] { return list_.m_lastDropEffect != 0; });
    hand.join();
    ASSERT_TRUE(reached) << "the drag never came over item 1 of the other list";
    ASSERT_TRUE(done);
    EXPECT_EQ(list_.m_lastDropEffect, static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    // At the least an enter, one drag-over and the drop; the number of drag-overs depends on
    // timing, so only the first and the last message are checked exactly.
    ASSERT_GE(dropParent_.heard.size(), 3u);
    EXPECT_EQ(dropParent_.heard.front().message, static_cast<UINT>(WM_APP_OLE_DD_ENTER));
    const DropParent::Heard& last = dropParent_.heard.back();
    EXPECT_EQ(last.message, static_cast<UINT>(WM_APP_OLE_DD_DROP));
    EXPECT_EQ(last.item, 1);
    EXPECT_EQ(last.effect, static_cast<DWORD>(DROPEFFECT_COPY));
}

// Runs each test once per button; the parameter true means the right one, and the names end in
// Left or Right instead of a number.
INSTANTIATE_TEST_SUITE_P(Buttons, ListDragInput, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Right" : "Left"; });

}  // namespace
