// The guide: its check box stored by either button, a click on a task's text
// choosing the task, and each task reaching what it starts on the real frame
// (commands and messages recorded, and held back, by a subclass).
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>
#include <shlwapi.h>

#include <map>
#include <string>
#include <vector>

#include "ModalScript.h"
#include "PlayerEngine.h"
#include "TestEnv.h"
#include "ShellFixture.h"
#include "TestKovaApp.h"
#include "guide/GuideDlg.h"
#include "res/Resource.h"
#include "tools/ToolEntries.h"
#include "views/PlayListView.h"

namespace {

// Deleting the settings key first makes each case begin with nothing stored, which is when boxes
// 1170 and 1163 are expected to come up checked. Cancelling is expected to store the check box and
// keep the chosen task just as OK does.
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
        // With IDOK as 1 and IDCANCEL as 2, a failure shows 20, 11 or 10, which tells the three
        // cases apart.
        SCOPED_TRACE(c.button * 10 + c.keepShowing);
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
        CGuideDlg guide;
        // The script has to be in place before DoModal, which does not return until the dialog
        // ends. The button command that closes the script is what ends it.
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
        // The default of -1 matches neither expected value, so a setting that was never written
        // fails the case instead of passing for 0.
        EXPECT_EQ(c.showGuide, static_cast<int>(theApp.GetProfileInt("Settings", "ShowGuide", -1)));
        EXPECT_EQ(CGuideDlg::kPlay, guide.ChosenTask());
    }
}

// What reached the subclassed windows: (window, message, command or wParam).
struct Seen {
    HWND window;
    UINT message;
    UINT_PTR what;
    // EXPECT_EQ on two vectors of Seen needs this, and the comparison covers the order of arrival
    // as well as the contents.
    bool operator==(const Seen& o) const { return window == o.window && message == o.message && what == o.what; }
};
std::vector<Seen> g_seen;
// The procedure each subclassed window had before Record; Recorder forwards to it and
// StopRecording puts it back.
std::map<HWND, WNDPROC> g_previous;

// Message 0x4D0 is held back whatever its wParam, a WM_COMMAND just for the four listed ids. Other
// traffic has to go through, because these are real windows that must go on working during the
// task.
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
        // Just the low word of a WM_COMMAND is kept, so a notification code in the high word
        // cannot upset the comparison. For 0x4D0 the whole wParam is kept, since the kPlay case
        // expects the frame's handle there.
        g_seen.push_back({hwnd, message, message == WM_COMMAND ? LOWORD(wParam) : wParam});
        // Returning without calling the previous procedure keeps the real action, such as opening
        // the converter, from starting.
        return 0;
    }
    // CallWindowProcA is required because the value SetWindowLongPtrA gave back may be a handle
    // that stands for a procedure, not an address that can be called.
    return ::CallWindowProcA(g_previous[hwnd], hwnd, message, wParam, lParam);
}

// Call this once per window before StopRecording. A second call would save Recorder as its own
// previous procedure, and forwarding would then never end.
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
// Takes the place of the modal CD dialog, so the rip task returns at once and leaves a count to
// check.
INT_PTR FakeInfoDialog(CWnd*)
{
    ++g_infoDialogs;
    return IDOK;
}

// Ripping is seen through the replaced tool entry, the other three tasks through the messages held
// back on the frame or its first play list.
TEST(Guide, EachTaskReachesItsAction)
{
    RecordingShell shell;
    MainFrameHost host;
    CMainFrame* frame = host.frame();
    ASSERT_NE(nullptr, frame);
    HWND self = frame->GetSafeHwnd();
    HWND playlist = frame->GetPlayList(0)->GetSafeHwnd();
    WPARAM selfParam = reinterpret_cast<WPARAM>(self);
    struct Case {
        int task;
        std::vector<Seen> seen;
        int activeTab;  // -1: not checked
        int infoDialogs;
    } cases[] = {
        {CGuideDlg::kConvert, {{self, WM_COMMAND, ID_FORMAT_CONVERT}}, 0, 0},
        {CGuideDlg::kRip, {}, -1, 1},
        {CGuideDlg::kRecord, {{self, WM_COMMAND, ID_RECORD}}, -1, 0},
        {CGuideDlg::kPlay, {{playlist, 0x4D0, selfParam}}, 0, 0},
    };
    // The tool table outlives this test, so the entry is saved here and put back after the loop.
    // The checks in between are EXPECTs, which do not leave the function early.
    INT_PTR (*previousInfo)(CWnd*) = KovaTools().RunCdInfoDialog;
    KovaTools().RunCdInfoDialog = FakeInfoDialog;
    for (const Case& c : cases) {
        g_seen.clear();
        g_infoDialogs = 0;
        // Starting on view 1 means that an expected index of 0 can come only from the task
        // switching the view.
        frame->SetActiveWorkspaceView(1);
        // Recording covers RunGuideTask alone. Nothing pumps messages between that call and
        // StopRecording, so a message the task merely posts is not seen unless the task itself
        // runs a message loop.
        Record(self);
        Record(playlist);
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

// A WAV file of a quarter second of silence: something the Burning list takes.
void WriteSilence(const std::string& path)
{
    // Copies the number's bytes as they lie in memory, which on Windows is the little-endian order
    // RIFF sizes use.
    auto u32 = [](unsigned v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    std::string pcm(2000, '\x80');
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus 2000 samples. The format bytes need their explicit length
    // of 16 because they contain NULs. A failed ASSERT here leaves this function, not the calling
    // test.
    ASSERT_TRUE(kova::testing::WriteFile(
        path, "RIFF" + u32(36 + 2000) + "WAVEfmt " + u32(16) +
                  std::string("\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 16) + "data" + u32(2000) + pcm));
}

// Polls for the visible window with the title on this thread's timer, then
// runs the action on it once; an absent window fails after ten seconds.
struct WindowScript {
    std::string title;
    std::function<void(HWND)> action;
    int polls = 0;
    bool ran = false;
};
// A timer procedure gets no pointer of the caller's, so the script is passed here. It points to a
// local of the test and must be null again before that local goes.
WindowScript* g_windowScript = nullptr;

void CALLBACK PollWindowScript(HWND, UINT, UINT_PTR timer, DWORD)
{
    WindowScript* script = g_windowScript;
    HWND found = script ? FindThreadWindow(script->title) : nullptr;
    // At 50 ms a tick, 200 polls make the ten seconds. The 200th miss falls through, stops the
    // timer and sets ran without an action, so the caller learns of the missing window from what
    // the action did not do.
    if (!script || script->ran || (!found && ++script->polls < 200))
        return;
    ::KillTimer(nullptr, timer);
    // Set before the action, so a tick arriving while the action pumps messages does not start it
    // again.
    script->ran = true;
    if (found)
        script->action(found);
}

// What the burn dialog was given.
struct BurnCall {
    // Stays -1 when no burn is started, which is what the cancelled case expects.
    int type = -1;
    std::vector<std::string> only;
    int calls = 0;
} g_burn;

INT_PTR FakeBurnDialog(CWnd*, int type, const char*, CPlayListView*, const CStringArray* only)
{
    ++g_burn.calls;
    g_burn.type = type;
    g_burn.only.clear();
    // A null list leaves g_burn.only empty, and the test's check for exactly one name then fails.
    for (int i = 0; only && i < only->GetSize(); ++i)
        g_burn.only.push_back(static_cast<LPCSTR>((*only)[i]));
    return IDOK;
}

// The scratch folder serves as the application folder, so the Burning list is loaded from and
// saved to a file the test controls. The picked file must be the one thing burned, yet join the
// file already listed.
TEST(Guide, BurnTasksBurnOnlyWhatThePickerChoseAndKeepTheBurningList)
{
    std::string folder = kova::testing::ScratchDir() + "guideburn";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    std::string kept = folder + "\\kept.wav", chosen = folder + "\\chosen.wav";
    std::string listFile = folder + "\\kvworkingfile.m3u";
    WriteSilence(kept);
    WriteSilence(chosen);
    CString previousFolder = KovaFiles().AppFolder();
    PlayerEngine* previousEngine = theApp.Services().players.Engine();
    theApp.Services().files.SetAppFolder(folder.c_str());
    theApp.BuildFileTypeTable();
    theApp.Services().players.SetEngine(new PlayerEngine);
    // The whole table is copied because two entries are replaced; one assignment at the end
    // restores both.
    KovaToolEntries previousTools = KovaTools();
    KovaTools().RunBurnDialog = FakeBurnDialog;
    KovaTools().HasCdWriter = [] { return 1; };

    struct Case {
        int task;
        bool pick;  // false: the picker is cancelled
        int burnType;
        std::vector<std::string> listed;  // the list file afterwards
    } cases[] = {
        {CGuideDlg::kBurnMusic, true, 0, {kept, chosen}},
        {CGuideDlg::kBurnMp3, true, 2, {kept, chosen}},
        {CGuideDlg::kBurnMusic, false, -1, {kept}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task * 10 + c.pick);
        // Written anew for each case, since the case before saved the chosen file into it and the
        // cancelled case must find it absent.
        ASSERT_TRUE(kova::testing::WriteFile(listFile, kept + "\r\n"));
        kova::testing::ClearMessageBoxes();
        g_burn = BurnCall();
        {
            // The inner block destroys the frame before the list file is read and before the
            // engine is deleted.
            MainFrameHost host;
            CMainFrame* frame = host.frame();
            ASSERT_NE(nullptr, frame);
            frame->InitialUpdateFrame(nullptr, FALSE);
            frame->BindWorkspaceLists();
            // Proves that the list file was loaded: its one line, the kept file, is in list 2.
            ASSERT_EQ(1, frame->GetPlayList(2)->List().GetItemCount());
            HWND owner = nullptr;
            WindowScript script = {"Please input the file name(s)", [&](HWND dialog) {
                                       owner = ::GetWindow(dialog, GW_OWNER);
                                       if (c.pick) {
                                           // The file name box is cmb13 in newer common dialogs
                                           // and edt1 in older ones, so whichever exists gets the
                                           // path.
                                           HWND edit = ::GetDlgItem(dialog, cmb13);
                                           ::SetWindowTextA(edit ? edit : ::GetDlgItem(dialog, edt1), chosen.c_str());
                                       }
                                       ::PostMessageA(dialog, WM_COMMAND, c.pick ? IDOK : IDCANCEL, 0);
                                   }};
            // Set before the task runs, because the picker is modal and its own message loop
            // delivers the timer ticks.
            g_windowScript = &script;
            ::SetTimer(nullptr, 0, 50, PollWindowScript);
            frame->RunGuideTask(c.task);
            g_windowScript = nullptr;
            EXPECT_TRUE(script.ran);
            // If the picker never showed, owner is still null and this fails.
            EXPECT_EQ(frame->GetSafeHwnd(), owner);
            EXPECT_EQ(2, frame->GetActiveWorkspaceIndex());
            // The program's exit saves the list.
            frame->SaveAndReleaseWorkspaceLists();
        }
        EXPECT_EQ(c.pick ? 1 : 0, g_burn.calls);
        EXPECT_EQ(c.burnType, g_burn.type);
        if (c.pick) {
            ASSERT_EQ(1u, g_burn.only.size());
            EXPECT_STRCASEEQ(chosen.c_str(), g_burn.only[0].c_str());
        }
        for (const auto& box : kova::testing::MessageBoxes())
            ADD_FAILURE() << box.text;
        std::string saved = kova::testing::ReadFile(listFile);
        for (const std::string& path : c.listed)
            EXPECT_NE(std::string::npos, saved.find(path)) << saved;
        // The chosen file may be missing from the saved list only in the case that lists one file,
        // the cancelled one.
        EXPECT_EQ(c.listed.size() == 1, saved.find(chosen) == std::string::npos) << saved;
    }
    KovaTools() = previousTools;
    // Engine() still returns the test's engine here. Restoring the previous one first would delete
    // that instead.
    delete theApp.Services().players.Engine();
    theApp.Services().players.SetEngine(previousEngine);
    theApp.Services().files.SetAppFolder(previousFolder);
    for (const std::string& path : {kept, chosen, listFile})
        ::DeleteFileA(path.c_str());
    ::RemoveDirectoryA(folder.c_str());
}

}  // namespace
