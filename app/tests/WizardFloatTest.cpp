// The floating wizard window: where it starts, what its keys, clicks and close
// do to the main window, and what its drop target answers and shows.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "TestEnv.h"
#include "TestKovaApp.h"
#include "ole/DataObject.h"
#include "ole/DataSource.h"
#include "wizard/WizardFloat.h"

namespace {

TEST(WizardFloat, AStoredPlaceOffTheScreenGivesTheDefaultCorner)
{
    // left and top are the stored place, x and y the expected one. On 1024 by 768 the default
    // corner is 924, 688, which is 100 and 80 short of the edges. Both coordinates must be above 0
    // and below that corner: 923, 687 is kept, while 0, 150 loses its good top as well and gives
    // the corner.
    struct Case {
        int left, top, x, y;
    } cases[] = {
        {200, 150, 200, 150}, {0, 150, 924, 688},  {200, 0, 924, 688},   {-30, -40, 924, 688},
        {924, 150, 924, 688}, {200, 688, 924, 688}, {923, 687, 923, 687}, {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        CPoint place = CWizardFloatDlg::StartPosition(c.left, c.top, 1024, 768);
        EXPECT_EQ(c.x, place.x) << c.left << "," << c.top;
        EXPECT_EQ(c.y, place.y) << c.left << "," << c.top;
    }
}

// A main window that records the commands and closes it is sent or posted.
struct Recorder {
    // Static because a window procedure has no object to record into; it outlasts a case, so SetUp
    // empties it.
    static std::vector<std::pair<UINT, WPARAM>> seen;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_COMMAND || message == WM_CLOSE) {
            // Returning 0 here keeps WM_CLOSE from DefWindowProc, which would destroy the window
            // the fixture still uses.
            seen.push_back({message, wParam});
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};
std::vector<std::pair<UINT, WPARAM>> Recorder::seen;

// Delivers messages that were posted rather than sent, and returns as soon as the queue is empty
// instead of waiting.
void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

class WizardFloatWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Recorder::Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KovaRecordingMain";
        // For a second case the name is already registered; this call then fails and the window is
        // made from the existing class.
        RegisterClassA(&windowClass);
        main = CreateWindowExA(0, "KovaRecordingMain", "main", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        mainWnd.Attach(main);
        // Cleared after the main window is made, so the cases count only what the wizard window
        // causes.
        Recorder::seen.clear();
        window = new CWizardFloatDlg(&mainWnd);
        ASSERT_TRUE(window->Create());
    }
    void TearDown() override
    {
        if (window && window->GetSafeHwnd())
            window->DestroyWindow();
        delete window;
        // Lets go of the handle first, so that mainWnd's destructor does not destroy a window
        // already gone.
        mainWnd.Detach();
        DestroyWindow(main);
    }
    HWND main = nullptr;
    CWnd mainWnd;
    // Owned by the fixture. It starts as null so that TearDown also works when SetUp stops early.
    CWizardFloatDlg* window = nullptr;
};

TEST_F(WizardFloatWindow, KeysLeaveItOpenAndItsClicksAndCloseReachTheMainWindow)
{
    HWND handle = window->GetSafeHwnd();
    // A dialog closes on these two by default. Here they neither close the window nor reach the
    // main window, as the single record counted below shows.
    window->SendMessage(WM_COMMAND, IDOK);
    window->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(IsWindow(handle));
    // As client area, the window gets its clicks as ordinary mouse messages, such as the double
    // click that follows.
    EXPECT_EQ(HTCLIENT, window->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(5, 5)));
    window->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(1u, Recorder::seen.size());
    EXPECT_EQ(std::make_pair(UINT(WM_COMMAND), WPARAM(32924)), Recorder::seen[0]);
    window->SendMessage(WM_CLOSE);
    // The close may be posted to the main window, so the queue is emptied before the record is
    // read.
    Pump();
    ASSERT_EQ(2u, Recorder::seen.size());
    EXPECT_EQ(UINT(WM_CLOSE), Recorder::seen[1].first);
}

// A data object holding one block in the format.
void Offer(COleDataSource* source, CLIPFORMAT format, const void* bytes, size_t size)
{
    // CacheGlobalData takes a global memory handle and hands its ownership to the source, so the
    // block is not freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    source->CacheGlobalData(format, block);
}

TEST_F(WizardFloatWindow, DroppedTextIsCopiedAndShownWithinItsBlock)
{
    kova::testing::ClearMessageBoxes();
    // Text without its zero: only the block's bytes are shown.
    COleDataSource text;
    // The size 7 leaves out the literal's closing zero, so a reader that looked for one would run
    // past the text.
    Offer(&text, CF_TEXT, "dropped", 7);
    COleDataObject data;
    // The two FALSE arguments add no reference and release none, so the source must outlive data.
    data.Attach(text.GetIDataObject(FALSE), FALSE);
    CDropTextTarget target(window);
    EXPECT_EQ(DROPEFFECT_COPY, target.OnDragEnter(window, &data, 0, CPoint(1, 1)));
    // Holding Ctrl makes no difference: the answer is a copy either way.
    EXPECT_EQ(DROPEFFECT_COPY, target.OnDragEnter(window, &data, MK_CONTROL, CPoint(1, 1)));
    EXPECT_EQ(DROPEFFECT_COPY, target.OnDragOver(window, &data, 0, CPoint(1, 1)));
    EXPECT_TRUE(target.OnDrop(window, &data, DROPEFFECT_COPY, CPoint(1, 1)));
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("dropped", boxes[0].text);
    EXPECT_EQ("\xC1\xB4\xBD\xD3", boxes[0].caption);
    data.Release();

    // Files only: nothing to take.
    kova::testing::ClearMessageBoxes();
    // A zeroed header that names no file is enough here, since the source offers CF_HDROP and no
    // text.
    DROPFILES files = {};
    COleDataSource drop;
    Offer(&drop, CF_HDROP, &files, sizeof files);
    COleDataObject fileData;
    fileData.Attach(drop.GetIDataObject(FALSE), FALSE);
    EXPECT_EQ(DROPEFFECT_NONE, target.OnDragEnter(window, &fileData, 0, CPoint(1, 1)));
    EXPECT_EQ(DROPEFFECT_NONE, target.OnDragOver(window, &fileData, 0, CPoint(1, 1)));
    EXPECT_FALSE(target.OnDrop(window, &fileData, DROPEFFECT_COPY, CPoint(1, 1)));
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
    fileData.Release();
}

}  // namespace
