// The guide: its check box stored by either button, a click on a task's text
// choosing the task, and each task reaching what it starts on the real frame
// (commands and messages recorded, and held back, by a subclass).
#include <gtest/gtest.h>
#include <windows.h>

#include <shlwapi.h>

#include <map>
#include <string>
#include <vector>

#include "ModalScript.h"
#include "ShellFixture.h"
#include "TestKovaApp.h"
#include "guide/GuideDlg.h"
#include "res/Resource.h"
#include "tools/ToolEntries.h"
#include "views/PlayListView.h"

namespace {

TEST(Guide, EitherButtonStoresTheCheckBoxAndATextClickChoosesItsTask)
{
    struct Case {
        int button;
        bool keepShowing;
        INT_PTR result;
        int showGuide;
    } cases[] = {
        {IDCANCEL, false, IDCANCEL, 0},
        {IDOK, true, IDOK, 1},
        {IDOK, false, IDOK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button * 10 + c.keepShowing);
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
        CGuideDlg guide;
        WhenModal([&] {
            HWND dialog = guide.GetSafeHwnd();
            EXPECT_EQ(dialog, FindThreadWindow("What are you going to do?"));
            EXPECT_TRUE(IsChecked(dialog, 1170));
            EXPECT_TRUE(IsChecked(dialog, 1163));
            // The text of "Play music" chooses it, and only it.
            Command(dialog, 1050, STN_CLICKED);
            EXPECT_TRUE(IsChecked(dialog, 1167));
            EXPECT_FALSE(IsChecked(dialog, 1163));
            EXPECT_EQ("Play your favoriate music files", ControlText(dialog, 1050));
            SetCheck(dialog, 1170, c.keepShowing);
            Command(dialog, c.button);
        });
        EXPECT_EQ(c.result, guide.DoModal());
        EXPECT_EQ(c.showGuide, static_cast<int>(theApp.GetProfileInt("Settings", "ShowGuide", -1)));
        EXPECT_EQ(CGuideDlg::kPlay, guide.ChosenTask());
    }
}

// What reached the subclassed windows: (window, message, command or wParam).
struct Seen {
    HWND window;
    UINT message;
    UINT_PTR what;
    bool operator==(const Seen& o) const { return window == o.window && message == o.message && what == o.what; }
};
std::vector<Seen> g_seen;
std::map<HWND, WNDPROC> g_previous;

bool IsHeldBack(UINT message, WPARAM wParam)
{
    if (message == 0x4D0)
        return true;
    if (message != WM_COMMAND)
        return false;
    UINT id = LOWORD(wParam);
    return id == ID_FORMAT_CONVERT || id == ID_BURN_MUSIC || id == ID_BURN_MP3 || id == ID_RECORD;
}

LRESULT CALLBACK Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsHeldBack(message, wParam)) {
        g_seen.push_back({hwnd, message, message == WM_COMMAND ? LOWORD(wParam) : wParam});
        return 0;
    }
    return ::CallWindowProcA(g_previous[hwnd], hwnd, message, wParam, lParam);
}

void Record(HWND hwnd)
{
    g_previous[hwnd] = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder)));
}

void StopRecording()
{
    for (auto& entry : g_previous)
        ::SetWindowLongPtrA(entry.first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.second));
    g_previous.clear();
}

int g_infoDialogs = 0;
INT_PTR FakeInfoDialog(CWnd*)
{
    ++g_infoDialogs;
    return IDOK;
}

TEST(Guide, EachTaskReachesItsAction)
{
    RecordingShell shell;
    MainFrameHost host;
    CMainFrame* frame = host.frame();
    ASSERT_NE(nullptr, frame);
    HWND self = frame->GetSafeHwnd();
    HWND playlist = frame->GetPlayList(0)->GetSafeHwnd();
    HWND burning = frame->GetPlayList(2)->GetSafeHwnd();
    WPARAM selfParam = reinterpret_cast<WPARAM>(self);
    struct Case {
        int task;
        std::vector<Seen> seen;
        int activeTab;  // -1: not checked
        int infoDialogs;
    } cases[] = {
        {CGuideDlg::kConvert, {{self, WM_COMMAND, ID_FORMAT_CONVERT}}, 0, 0},
        {CGuideDlg::kBurnMusic, {{burning, 0x4D0, selfParam}, {self, WM_COMMAND, ID_BURN_MUSIC}}, 2, 0},
        {CGuideDlg::kBurnMp3, {{burning, 0x4D0, selfParam}, {self, WM_COMMAND, ID_BURN_MP3}}, 2, 0},
        {CGuideDlg::kRip, {}, -1, 1},
        {CGuideDlg::kRecord, {{self, WM_COMMAND, ID_RECORD}}, -1, 0},
        {CGuideDlg::kPlay, {{playlist, 0x4D0, selfParam}}, 0, 0},
    };
    INT_PTR (*previousInfo)(CWnd*) = KovaTools().RunCdInfoDialog;
    KovaTools().RunCdInfoDialog = FakeInfoDialog;
    for (const Case& c : cases) {
        g_seen.clear();
        g_infoDialogs = 0;
        frame->SetActiveWorkspaceView(1);
        Record(self);
        Record(playlist);
        Record(burning);
        frame->RunGuideTask(c.task);
        StopRecording();
        EXPECT_EQ(c.seen, g_seen) << "task " << c.task;
        EXPECT_EQ(c.infoDialogs, g_infoDialogs) << "task " << c.task;
        if (c.activeTab >= 0) {
            EXPECT_EQ(c.activeTab, frame->GetActiveWorkspaceIndex()) << "task " << c.task;
        }
    }
    KovaTools().RunCdInfoDialog = previousInfo;
}

}  // namespace
