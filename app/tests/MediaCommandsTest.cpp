// The main frame's media and tool commands on the real frame, its file list
// and the real engine: the main player with a recording "MainScreen" unit,
// the converter, and fakes for the tools' dialogs and pages. sox, lame and
// ffprobe make the fixtures and read the results.
#include "ShellFixture.h"
#include "SmallVolume.h"

#include "CmdUIProbe.h"
#include "FakeProgressPage.h"
#include "ModalScript.h"
#include "NotifyTarget.h"
#include "Player.h"
#include "PlayerEngine.h"
#include "PlayerTestKit.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "Pump.h"
#include "res/Resource.h"
#include "shelllist/ShellFileListCtrl.h"
#include "startup/SingleInstance.h"
#include "tools/ToolEntries.h"
#include "views/PlayListView.h"
#include "wizard/WizardDlg.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using audreltest::Shell;
using audreltest::SoxInfo;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;

// What the fake tools saw.
struct ToolCalls {
    std::vector<UINT> pages;
    std::string wizardTitle;
    int wizardBitmap = 0;
    int rips = 0;
    int records = 0;
    std::vector<std::pair<int, std::string>> compress;
    std::vector<std::string> jobs;
} g_calls;

std::vector<std::string> JobSources()
{
    std::vector<std::string> out;
    for (int i = 0; i < KovaJobs().Count(); ++i)
        out.push_back(KovaJobs().At(i)->source ? KovaJobs().At(i)->source : "");
    return out;
}

// A tool page that cancels its wizard as soon as it shows.
class CancellingPage : public CDialog {
protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        GetParent()->PostMessage(WM_COMMAND, IDCANCEL);
        return TRUE;
    }
};

CDialog* NewFakeToolPage(UINT templateId, CWizardDlg* wizard)
{
    g_calls.pages.push_back(templateId);
    g_calls.wizardTitle = static_cast<LPCSTR>(wizard->m_strTitle);
    g_calls.wizardBitmap = wizard->m_nBitmap;
    return new CancellingPage;
}

void InstallFakeTools()
{
    KovaToolEntries& tools = KovaTools();
    tools.NewConvertProgressPage = NewFakeProgressPage;
    tools.IsConvertPageDone = IsFakePageDone;
    tools.NewWizardPage = NewFakeToolPage;
    // The track files of the fixture folder are on a CD, as far as the
    // application can tell.
    tools.IsCdDrive = [](const char* path, char* root, size_t rootSize) {
        bool track = path && strstr(path, "Track01.cda") != nullptr;
        if (root && rootSize > 2)
            strcpy(root, track ? "R:" : "");
        return track;
    };
    tools.RunRipDialog = [](CWnd*) -> INT_PTR {
        ++g_calls.rips;
        g_calls.jobs = JobSources();
        return IDCANCEL;
    };
    tools.RunRecorderDialog = [](CWnd*) -> INT_PTR {
        ++g_calls.records;
        return IDCANCEL;
    };
    tools.RunCompressDialog = [](CWnd*, int uncompress, const char* caption) -> INT_PTR {
        g_calls.compress.emplace_back(uncompress, caption);
        g_calls.jobs = JobSources();
        return IDCANCEL;
    };
}

struct SaveAsSource;

class MediaCommands : public playertest::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        theApp.BuildFileTypeTable();
        appFolder_ = ScratchPath("app");
        ::CreateDirectoryA(appFolder_.c_str(), nullptr);
        theApp.Services().files.SetAppFolder(appFolder_.c_str());
        folder_ = ScratchPath("media");
        ::CreateDirectoryA(folder_.c_str(), nullptr);
        for (const char* name : {"song.mp3", "other.mp3", "pack.zip", "Track01.cda", "notes.txt", "zz.txt"})
            ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\" + name, "data"));
        ::SetFileAttributesA((folder_ + "\\notes.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        // The tone is made once for the program and copied: a shell started
        // from Wine costs more than the copy, and a case may change its copy.
        static const bool toneMade = Shell("sox -n -r 22050 -c 1 -b 16 tone3s.wav synth 3 sine 440 vol 0.5");
        ASSERT_TRUE(toneMade);
        ASSERT_TRUE(::CopyFileA(ScratchPath("tone3s.wav").c_str(), (folder_ + "\\tone.wav").c_str(), FALSE));

        engine_.reset(new PlayerEngine);
        ASSERT_TRUE(engine_->CreatePlayer());
        RecordUi(engine_->MainPlayer());
        ASSERT_TRUE(engine_->StartPlayer());
        ASSERT_TRUE(engine_->CreateConverter());
        ASSERT_TRUE(engine_->StartConverter());
        KovaPlayerHolder& players = theApp.Services().players;
        saved_ = {players.Engine(), players.MainPlayer(), players.Converter()};
        players.SetEngine(engine_.get());
        players.SetMainPlayer(engine_->MainPlayer());
        players.SetConverter(engine_->Converter());

        savedTools_ = KovaTools();
        g_calls = ToolCalls();
        InstallFakeTools();
        kova::testing::ClearMessageBoxes();
        FakeProgressPage::cancel = false;
        FakeProgressPage::meanwhile = nullptr;
        // No page made yet in this case, whatever the one before made.
        for (int& flag : FakeProgressPage::flags)
            flag = -1;

        ASSERT_NO_FATAL_FAILURE(Open(folder_, 7));
    }

    // The frame showing the folder, its list filled with that many items.
    void Open(const std::string& folder, int items)
    {
        Close();
        theApp.WriteProfileInt("Settings", "FromFixLocation", 1);
        theApp.WriteProfileString("Settings", "FixedLocation", folder.c_str());
        host_.reset(new DocumentFrameHost);
        ASSERT_NE(frame(), nullptr);
        frame()->BindWorkspaceLists();
        // What start-up's finishing step brings.
        frame()->ShowTrayIconAsSet();
        theApp.OpenStartFolder();
        ASSERT_TRUE(PumpUntil([&] { return list()->GetItemCount() == items; }, 10000)) << list()->GetItemCount();
    }
    void Close()
    {
        if (host_) {
            frame()->SaveAndReleaseWorkspaceLists();
            if (CPlayListView* playlist = frame()->GetPlayList(0))
                playlist->Bind(0, nullptr, "");
            host_.reset();
        }
    }

    void TearDown() override
    {
        Close();
        KovaJobs().ClearJobList();
        KovaTools() = savedTools_;
        KovaPlayerHolder& players = theApp.Services().players;
        players.SetEngine(saved_.engine);
        players.SetMainPlayer(saved_.main);
        players.SetConverter(saved_.converter);
        engine_.reset();
        FakeProgressPage::meanwhile = nullptr;
        ::SetFileAttributesA((folder_ + "\\notes.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        // What a case made there (a longer tone, a converted copy, the saved
        // workspace lists) would be rows too many for the next.
        RemoveScratchTree(folder_);
        RemoveScratchTree(appFolder_);
        kova::testing::SetMessageBoxAnswer(IDOK);
        PlayerFixture::TearDown();
    }

    // Save As from each source to every type it offers (the table below).
    void SaveAsEveryOfferedType(const std::vector<SaveAsSource>& sources);

    CMainFrame* frame() { return host_->frame(); }
    CShellFileListCtrl* list() { return static_cast<CShellFileListCtrl*>(frame()->GetFileList()); }
    std::string Path(const std::string& name) { return folder_ + "\\" + name; }

    // Selects these files in the file list and gives it the focus, as its own
    // focus handler does.
    void SelectFiles(const std::vector<std::string>& names)
    {
        for (int i = 0; i < list()->GetItemCount(); ++i) {
            CString path = list()->GetItemPath(i);
            bool wanted = false;
            for (const std::string& name : names)
                wanted = wanted || _stricmp(path, Path(name).c_str()) == 0;
            LVITEMA item = {};
            item.stateMask = LVIS_SELECTED;
            item.state = wanted ? LVIS_SELECTED : 0;
            list()->SendMessage(LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
        }
        theApp.SetFocusedPane(list());
    }
    void Command(UINT id) { frame()->SendMessage(WM_COMMAND, id); }

    struct Saved {
        PlayerEngine* engine;
        Player* main;
        Player* converter;
    } saved_{};
    std::string appFolder_, folder_;
    std::unique_ptr<PlayerEngine> engine_;
    std::unique_ptr<DocumentFrameHost> host_;
    KovaToolEntries savedTools_{};
};

TEST_F(MediaCommands, TheUpdateEnablesAndRelabelsEveryCommandByState)
{
    struct Expect {
        UINT id;
        int enabled;      // -1: not told
        int checked;      // -1: not told
        const char* text; // null: not told
    };
    struct State {
        const char* name;
        std::function<void()> setup;
        std::vector<Expect> expect;
    };
    CMainFrame* f = frame();
    Player* main = engine_->MainPlayer();
    auto noFocus = [f] { f->m_pFocusPane = nullptr; };
    const State states[] = {
        {"nothing selected",
         noFocus,
         {{ID_PLAY, 0, -1, nullptr},
          {ID_PAUSE, 0, -1, nullptr},
          {ID_STOP, 0, -1, nullptr},
          {ID_BACKWARD, 0, -1, nullptr},
          {ID_SAVE_AS, 0, -1, nullptr},
          {ID_COMPRESS, 0, -1, "Compre&ss ..."},
          {ID_COPY, 0, -1, nullptr},
          {ID_DELETE, 0, -1, nullptr},
          {ID_ADD_TO_FAVORITE, 0, -1, nullptr},
          {ID_FORMAT_CONVERT, 0, -1, nullptr},
          {ID_MERGE, 0, -1, nullptr},
          {ID_CD_RIP, 0, -1, nullptr},
          {ID_EDIT_CD_TEXT, 0, -1, nullptr},
          {ID_SELECT_ALL, 0, -1, nullptr},
          {ID_SHUFFLE, 1, 0, nullptr},
          {ID_REPEAT, 1, 0, nullptr},
          {ID_INFO, 1, -1, nullptr},
          {ID_RECORD, 1, -1, nullptr},
          {ID_SHOW_PLAYER, 1, -1, "Show &Player"},
          {ID_BRING_OUT_PLAYER, 1, -1, nullptr},
          {ID_SHOW_EXPLORER, 1, -1, "Hide &Explorer"},
          {ID_SHOW_TRAY, 1, -1, "Hide &Tray"},
          {ID_SHOW_WIZARD, 1, -1, "Show &Wizard"},
          {ID_SHOW_TOOLBAR, -1, -1, "Hide Too&lbar"},
          {ID_LARGE_TOOLBAR, 1, -1, "L&arge image toolbar"},
          {ID_TOOLBAR_TEXT, 0, 0, nullptr}}},
        {"an MP3 in the file list",
         [this] { SelectFiles({"song.mp3"}); },
         {{ID_PLAY, 1, -1, nullptr},
          {ID_ADD_TO_FAVORITE, 1, -1, nullptr},
          {ID_SAVE_AS, 1, -1, nullptr},
          {ID_FORMAT_CONVERT, 1, -1, nullptr},
          {ID_EXTRACT, 1, -1, nullptr},
          {ID_MERGE, 0, -1, nullptr},
          {ID_COMPRESS, 1, -1, "Compre&ss ..."},
          {ID_CD_RIP, 0, -1, nullptr},
          {ID_COPY, 1, -1, nullptr},
          {ID_DELETE, 1, -1, nullptr},
          {ID_SELECT_ALL, 1, -1, nullptr}}},
        {"two MP3s", [this] { SelectFiles({"song.mp3", "other.mp3"}); }, {{ID_MERGE, 1, -1, nullptr}}},
        {"an archive",
         [this] { SelectFiles({"pack.zip"}); },
         {{ID_COMPRESS, 1, -1, "Uncompre&ss ..."},
          {ID_PLAY, 0, -1, nullptr},
          {ID_SAVE_AS, 0, -1, nullptr},
          {ID_FORMAT_CONVERT, 0, -1, nullptr}}},
        {"a CD track", [this] { SelectFiles({"Track01.cda"}); }, {{ID_CD_RIP, 1, -1, nullptr}, {ID_SAVE_AS, 1, -1, nullptr}}},
        {"a read-only file",
         [this] { SelectFiles({"notes.txt"}); },
         {{ID_COPY, 1, -1, nullptr}, {ID_DELETE, 0, -1, nullptr}, {ID_CUT, 0, -1, nullptr}, {ID_PLAY, 0, -1, nullptr}}},
        {"the folder tree", [f] { theApp.SetFocusedPane(f->GetFolderTree()); }, {{ID_SELECT_ALL, 0, -1, nullptr}}},
        {"the Burning list", [f] { f->m_pFocusPane = f->GetPlayList(2); }, {{ID_EDIT_CD_TEXT, 1, -1, nullptr}}},
        // Backward and Forward act on the main player whatever list has the focus.
        {"three items in the main player, the empty Favorites focused",
         [f, main] {
             for (const char* name : {"tone.wav", "song.mp3", "other.mp3"})
                 theApp.Services().players.Engine()->AddUrl(main, (ScratchPath("media\\") + name).c_str());
             f->m_pFocusPane = f->GetPlayList(1);
         },
         {{ID_BACKWARD, 1, -1, nullptr}, {ID_FORWARD, 1, -1, nullptr}, {ID_EDIT_CD_TEXT, 0, -1, nullptr}}},
        {"shuffle and repeat on",
         [main] {
             theApp.Services().players.Engine()->SetShuffle(main, true);
             theApp.Services().players.Engine()->SetRepeatMode(main, 2);
         },
         {{ID_SHUFFLE, 1, 1, nullptr}, {ID_REPEAT, 1, 1, nullptr}}},
        {"tray hidden", [f] { f->GetTray().HideIcon(); }, {{ID_SHOW_TRAY, 1, -1, "Show &Tray"}}},
        {"explorer hidden",
         [f] { f->SetExplorerHidden(true); },
         {{ID_SHOW_TRAY, 0, -1, nullptr}, {ID_SHOW_EXPLORER, 1, -1, "Show &Explorer"}}},
        {"toolbar off",
         [f] {
             f->SetExplorerHidden(false);
             theApp.WriteProfileInt("Settings", "ShowToolBar", 0);
             theApp.WriteProfileInt("Settings", "UseLargeImageBar", 1);
         },
         {{ID_SHOW_TOOLBAR, -1, -1, "Show Too&lbar"}, {ID_LARGE_TOOLBAR, 0, -1, nullptr}, {ID_TOOLBAR_TEXT, 0, -1, nullptr}}},
        {"large toolbar",
         [] { theApp.WriteProfileInt("Settings", "ShowToolBar", 1); },
         {{ID_LARGE_TOOLBAR, 1, -1, "S&mall image toolbar"}, {ID_TOOLBAR_TEXT, 1, -1, nullptr}}},
        // Commands whose tools are not installed are not offered.
        {"tools missing",
         [this] {
             SelectFiles({"Track01.cda"});
             KovaToolEntries& tools = KovaTools();
             tools.NewWizardPage = nullptr;
             tools.RunRipDialog = nullptr;
             tools.RunRecorderDialog = nullptr;
             tools.RunCompressDialog = nullptr;
         },
         {{ID_CD_RIP, 0, -1, nullptr}, {ID_RECORD, 0, -1, nullptr}, {ID_COMPRESS, 0, -1, nullptr}}},
        {"tools missing, an MP3", [this] { SelectFiles({"song.mp3"}); }, {{ID_FORMAT_CONVERT, 0, -1, nullptr}, {ID_EXTRACT, 0, -1, nullptr}}},
        // Last: a quitting player does not come back.
        {"player quitting",
         [this, main] {
             InstallFakeTools();
             SelectFiles({"song.mp3"});
             engine_->PostEvent(main, kEventQuitPlayer);
             ASSERT_TRUE(PumpUntil([&] { return !engine_->IsPlayerAlive(main); }, 10000));
         },
         {{ID_PLAY, 0, -1, nullptr}, {ID_SHOW_PLAYER, 0, -1, nullptr}, {ID_BRING_OUT_PLAYER, 0, -1, nullptr}}},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        state.setup();
        for (const Expect& e : state.expect) {
            SCOPED_TRACE(e.id);
            RecordingCmdUI ui = UpdateCommand(f, e.id);
            EXPECT_EQ(ui.enabled, e.enabled);
            if (e.checked != -1) {
                EXPECT_EQ(ui.checked, e.checked);
            }
            if (e.text) {
                EXPECT_EQ(ui.label, e.text);
            }
        }
    }
}

// Only the main frame's own panes become the pane its commands concern.
TEST_F(MediaCommands, OnlyTheFramesPanesTakeTheFocusedPlace)
{
    frame()->m_pFocusPane = nullptr;
    TestHostWindow other;
    theApp.SetFocusedPane(other.wnd());
    EXPECT_EQ(frame()->m_pFocusPane, nullptr);
    theApp.SetFocusedPane(list());
    EXPECT_TRUE(frame()->IsFileListFocused());
    theApp.SetFocusedPane(frame()->GetFolderTree());
    EXPECT_TRUE(frame()->IsFolderTreeFocused());
    ASSERT_EQ(frame()->CollectSelection(), 1);
    EXPECT_STRCASEEQ(frame()->m_selection[0], folder_.c_str());

    SelectFiles({"song.mp3", "pack.zip"});
    ASSERT_EQ(frame()->CollectSelection(), 2);

    // A workspace list with the focus: its selected rows, in row order.
    CPlayListView* favorites = frame()->GetPlayList(1);
    ASSERT_EQ(favorites->AddFile(Path("tone.wav").c_str(), 1), 0);
    favorites->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    frame()->m_pFocusPane = favorites;
    ASSERT_EQ(frame()->CollectSelection(), 1);
    EXPECT_STRCASEEQ(frame()->m_selection[0], Path("tone.wav").c_str());

    // The Playlist was the active view: the file list that takes the focus
    // gets the commands, so Play plays the selected file, not the list's rows.
    frame()->SetActiveView(frame()->GetPlayList(0), FALSE);
    SelectFiles({"tone.wav"});
    EXPECT_EQ(frame()->GetActiveView(), frame()->GetListPane());
    Command(ID_PLAY);
    EXPECT_EQ(frame()->GetPlayList(0)->List().GetItemCount(), 1);
}

TEST_F(MediaCommands, PlayerCommandsActOnTheMainPlayer)
{
    Player* main = engine_->MainPlayer();
    // Repeat toggles between off and the whole list; Shuffle flips.
    const int repeats[] = {2, 0};
    for (int mode : repeats) {
        Command(ID_REPEAT);
        EXPECT_EQ(engine_->GetRepeatMode(main), mode);
        EXPECT_EQ(theApp.GetProfileInt("Settings", "RepeatMode", -1), static_cast<UINT>(mode));
    }
    const int shuffles[] = {1, 0};
    for (int flag : shuffles) {
        Command(ID_SHUFFLE);
        EXPECT_EQ(engine_->GetShuffle(main) ? 1 : 0, flag);
        EXPECT_EQ(theApp.GetProfileInt("Settings", "ShuffleMode", -1), static_cast<UINT>(flag));
    }

    // Play on a selected file: it joins the Playlist and plays. The null sound
    // device plays faster than real time: a minute of sound is still playing
    // when the Pause comes, however slowly this thread is served.
    ASSERT_TRUE(Shell("sox -n -r 22050 -c 1 -b 16 media/long.wav synth 60 sine 440 vol 0.5"));
    list()->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return list()->GetItemCount() == 8; }, 10000)) << list()->GetItemCount();
    SelectFiles({"long.wav"});
    Command(ID_PLAY);
    CPlayListView* playlist = frame()->GetPlayList(0);
    ASSERT_EQ(playlist->List().GetItemCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlaying) > 0; }, 20000));
    Command(ID_PAUSE);
    EXPECT_EQ(theApp.Services().players.PlayState(), 2);
    EXPECT_TRUE(WaitFor([&] { return CountUi(kEventPaused) > 0; }, 10000));
    EXPECT_EQ(UpdateCommand(frame(), ID_PAUSE).enabled, 0);
    EXPECT_EQ(UpdateCommand(frame(), ID_STOP).enabled, 1);
    Command(ID_STOP);
    EXPECT_EQ(theApp.Services().players.PlayState(), 0);
    EXPECT_TRUE(WaitFor([&] { return CountUi(kEventStopped) > 0; }, 10000));
    Settle(main);
    EXPECT_EQ(engine_->GetPlayState(main), kStateStopped);

    // Forward and Backward move through the main player's list.
    for (const char* name : {"song.mp3", "other.mp3"})
        engine_->AddUrl(main, Path(name).c_str());
    char before[PlayerEngine::kPathBuffer] = "", after[PlayerEngine::kPathBuffer] = "";
    engine_->GetCurrentItemPath(main, before);
    Command(ID_FORWARD);
    Settle(main);
    engine_->GetCurrentItemPath(main, after);
    EXPECT_STRCASEEQ(after, Path("song.mp3").c_str());
    Command(ID_BACKWARD);
    Settle(main);
    engine_->GetCurrentItemPath(main, after);
    EXPECT_STRCASEEQ(after, before);
}

// Play with three songs selected: all three join the Playlist and the one
// added last plays.
TEST_F(MediaCommands, PlayWithThreeSongsAddsThemAllAndPlaysTheLast)
{
    for (const char* name : {"one", "two", "three"})
        ASSERT_TRUE(Shell(std::string("lame --silent -b 32 media/tone.wav media/") + name + ".mp3"));
    list()->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return list()->GetItemCount() == 10; }, 10000)) << list()->GetItemCount();
    SelectFiles({"one.mp3", "two.mp3", "three.mp3"});
    Command(ID_PLAY);
    CPlayListView* playlist = frame()->GetPlayList(0);
    ASSERT_EQ(playlist->List().GetItemCount(), 3);
    // In list order: one, three, two. The null sound device plays faster than
    // real time, so the song may be over (and the list back on its first item)
    // before the test looks: what the player reported while playing tells
    // which item played, and that it played alone.
    Player* main = engine_->MainPlayer();
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlayListEnd) > 0; }, 20000));
    Settle(main);
    MutexLock hold(record.lock);
    EXPECT_EQ(record.seen, std::vector<std::string>{"item 3/3"});
}

// A file whose bytes are no media (here "data" named .mp3) gets no row, and
// the user is told why instead of nothing happening; with several, one box
// names them all.
TEST_F(MediaCommands, PlayOnFilesTheEngineCannotReadSaysWhy)
{
    ASSERT_TRUE(Shell("lame --silent -b 32 media/tone.wav media/good.mp3"));
    list()->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return list()->GetItemCount() == 8; }, 10000)) << list()->GetItemCount();
    struct Case {
        std::vector<std::string> selected;
        std::string message;
        int rows;  // the Playlist's afterwards
    } cases[] = {
        {{"song.mp3"}, Path("song.mp3") + ":Unsupported file format!", 0},
        {{"good.mp3", "other.mp3", "song.mp3"},
         "These files cannot be read and are left out:\n" + Path("other.mp3") + "\n" + Path("song.mp3"), 1},
    };
    CPlayListView* playlist = frame()->GetPlayList(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        kova::testing::ClearMessageBoxes();
        SelectFiles(c.selected);
        Command(ID_PLAY);
        EXPECT_EQ(c.rows, playlist->List().GetItemCount());
        auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_STRCASEEQ(c.message.c_str(), boxes[0].text.c_str());
    }
    // A file handed over on the command line (a double click in the shell).
    kova::testing::ClearMessageBoxes();
    theApp.WriteProfileString("Settings", "Pfile", Path("song.mp3").c_str());
    frame()->SendMessage(kMsgPlayHandOver);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_STRCASEEQ((Path("song.mp3") + ":Unsupported file format!").c_str(), boxes[0].text.c_str());
    Command(ID_STOP);
    Settle(engine_->MainPlayer());
    frame()->GetPlayList(0)->ClearList();
    ::DeleteFileA(Path("good.mp3").c_str());
}

// The format the fakes choose for the next Info.
struct InfoChoice {
    int rate = 0;               // the format dialog: a new rate
    int channels = 0;           // and, when not 0, new channels
    const char* title = nullptr; // the MP3 sheet: a new title
} g_choice;

void InstallFormatFakes()
{
    KovaTools().RunOutputFormatDialog = [](CWnd*, MediaFileInfo* format) -> INT_PTR {
        format->rate = g_choice.rate;
        if (g_choice.channels)
            format->channels = g_choice.channels;
        format->changeMode = 3;
        return IDOK;
    };
    KovaTools().RunMp3FormatSheet = [](CWnd*, MediaFileInfo* format) -> INT_PTR {
        format->id3v1->SetTitle(g_choice.title);
        return IDOK;
    };
}

std::vector<std::string> TempLeftOvers()
{
    char folder[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, folder);
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((std::string(folder) + "~~rrrp~*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do
            found.push_back(data.cFileName);
        while (::FindNextFileA(find, &data));
        ::FindClose(find);
    }
    return found;
}

std::string ProbeTag(const std::string& file, const std::string& tag)
{
    std::string out;
    Shell("ffprobe -v error -show_entries format_tags=" + tag + " -of default=nw=1:nk=1 " + file, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TEST_F(MediaCommands, InfoRewritesTheTagOrConvertsInPlaceAndKeepsTheFileOnFailure)
{
    InstallFormatFakes();
    kova::testing::SetMessageBoxAnswer(IDYES);
    ASSERT_TRUE(Shell("lame --silent -b 64 --id3v1-only --tt Old media/tone.wav media/tagged.mp3"));
    std::vector<std::string> leftOversBefore = TempLeftOvers();

    // A tag-only change in the MP3 sheet: the tag is rewritten, the audio stays.
    std::string mp3 = ReadFile(Path("tagged.mp3"));
    g_choice.title = "New title";
    EXPECT_EQ(frame()->ChangeFileFormat(Path("tagged.mp3").c_str()), 0);
    std::string rewritten = ReadFile(Path("tagged.mp3"));
    ASSERT_EQ(rewritten.size(), mp3.size());
    EXPECT_EQ(rewritten.substr(0, mp3.size() - 128), mp3.substr(0, mp3.size() - 128));
    EXPECT_EQ(ProbeTag("media/tagged.mp3", "title"), "New title");
    ASSERT_FALSE(kova::testing::MessageBoxes().empty());
    EXPECT_EQ(kova::testing::MessageBoxes()[0].text, "Continue to transform file format?");

    // A rate change converts the file in place, through the Info command.
    g_choice.rate = 11025;
    SelectFiles({"tone.wav"});
    ASSERT_EQ(list()->GetSelectedCount(), 1u) << list()->GetItemCount() << " rows";
    kova::testing::ClearMessageBoxes();
    Command(ID_INFO);
    std::vector<std::string> asked;
    for (const auto& box : kova::testing::MessageBoxes())
        asked.push_back(box.text);
    EXPECT_EQ(asked, std::vector<std::string>{"Continue to transform file format?"});
    EXPECT_EQ(SoxInfo("r", "media/tone.wav"), "11025");
    EXPECT_NEAR(std::stod(SoxInfo("D", "media/tone.wav")), 3.0, 0.01);

    // A converted file that cannot take the original's place is no silent success.
    struct Failure {
        const char* name;
        bool cancel;
        bool holdOpen;
        std::vector<std::string> boxes;
    } failures[] = {
        {"a conversion that fails", true, false, {"Continue to transform file format?"}},
        {"an original held open", false, true, {"Continue to transform file format?", "Error!"}},
    };
    for (const Failure& c : failures) {
        SCOPED_TRACE(c.name);
        g_choice.rate = 8000;
        FakeProgressPage::cancel = c.cancel;
        kova::testing::ClearMessageBoxes();
        std::string original = ReadFile(Path("tone.wav"));
        HANDLE held = c.holdOpen ? ::CreateFileA(Path("tone.wav").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                 OPEN_EXISTING, 0, nullptr)
                                 : INVALID_HANDLE_VALUE;
        EXPECT_EQ(frame()->ChangeFileFormat(Path("tone.wav").c_str()), -1);
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        EXPECT_TRUE(ReadFile(Path("tone.wav")) == original);
        EXPECT_EQ(TempLeftOvers(), leftOversBefore);
        std::vector<std::string> boxes;
        for (const auto& box : kova::testing::MessageBoxes())
            boxes.push_back(box.text);
        EXPECT_EQ(c.boxes, boxes);
        FakeProgressPage::cancel = false;
    }

    // A file whose information cannot be read: "Error", nothing else.
    kova::testing::ClearMessageBoxes();
    ASSERT_TRUE(kova::testing::WriteFile(Path("broken.wav"), "RIFF"));
    EXPECT_EQ(frame()->ChangeFileFormat(Path("broken.wav").c_str()), -1);
    ASSERT_EQ(kova::testing::MessageBoxes().size(), 1u);
    EXPECT_EQ(kova::testing::MessageBoxes()[0].text, "Error");
}

// Info on a file of a small full volume: the changed file cannot be made
// whole there, so the file stays byte for byte as it was and nothing is left
// beside it; the user is told. (Made elsewhere and copied over it, the file
// was cut short and the only whole copy deleted.) Save As over a file there
// leaves that file as it was too.
TEST_F(MediaCommands, ChangesOnAFullVolumeLeaveTheFilesAsTheyWere)
{
    SmallVolume volume(640);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    const std::string file = volume.Root() + "tone.wav";
    ASSERT_TRUE(::CopyFileA(Path("tone.wav").c_str(), file.c_str(), FALSE));
    const std::string original = ReadFile(file);
    const std::string replaced = volume.Root() + "old.wav";
    ASSERT_TRUE(kova::testing::WriteFile(replaced, "the file Save As is told to replace"));
    ASSERT_TRUE(volume.Fill(16 * 1024)) << volume.FreeBytes();

    InstallFormatFakes();
    kova::testing::SetMessageBoxAnswer(IDYES);
    // Twice the size: stereo from mono.
    g_choice.rate = 22050;
    g_choice.channels = 2;
    // The file, the one to be replaced and what fills the volume.
    ASSERT_NO_FATAL_FAILURE(Open(volume.Root(), 3));
    for (int i = 0; i < list()->GetItemCount(); ++i)
        list()->SetItemState(i, _stricmp(list()->GetItemPath(i), file.c_str()) == 0 ? LVIS_SELECTED : 0,
                             LVIS_SELECTED);
    theApp.SetFocusedPane(list());
    Command(ID_INFO);
    // The question, then the failure: the converter's report of a full disk
    // shows its box from a thread of its own, which may come after the
    // command has returned.
    kova::testing::WaitForMessageBoxes(2, 10000);

    EXPECT_TRUE(ReadFile(file) == original) << ReadFile(file).size() << " bytes of " << original.size();
    std::vector<std::string> boxes;
    for (const auto& box : kova::testing::MessageBoxes())
        boxes.push_back(box.text);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Continue to transform file format?");
    EXPECT_GT(boxes.size(), 1u) << "a failure is told";
    WIN32_FIND_DATAA found;
    HANDLE left = ::FindFirstFileA((volume.Root() + "~~rrrp~*").c_str(), &found);
    EXPECT_EQ(left, INVALID_HANDLE_VALUE) << found.cFileName;
    if (left != INVALID_HANDLE_VALUE)
        ::FindClose(left);
    g_choice.channels = 0;

    // Save As over a file of the volume, copied and converted: the file the
    // user chose to replace stays whole when the new one does not fit.
    MediaFileInfo format;
    ASSERT_EQ(engine_->GetMediaFileInfo(Path("tone.wav").c_str(), &format), 0);
    const std::string kept = "the file Save As is told to replace";
    EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), replaced.c_str(), &format), -1);
    EXPECT_TRUE(ReadFile(replaced) == kept) << ReadFile(replaced).size() << " bytes";
    g_choice.rate = 11025;
    ASSERT_EQ(KovaFileDialogs().ChooseOutputFormat(&format, "wav"), 0);
    EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), replaced.c_str(), &format), -1);
    EXPECT_TRUE(ReadFile(replaced) == kept) << ReadFile(replaced).size() << " bytes";
    left = ::FindFirstFileA((volume.Root() + "~~rrrp~*").c_str(), &found);
    EXPECT_EQ(left, INVALID_HANDLE_VALUE) << found.cFileName;
    if (left != INVALID_HANDLE_VALUE)
        ::FindClose(left);
}

// Save As onto a full volume says that the file was not saved, and why, by
// the name the user chose, copied (it said nothing) or converted (the
// converter named its working file "~~rrrp~...", in its progress and in its
// error); nothing is left there.
TEST_F(MediaCommands, SaveAsOnAFullVolumeSaysWhyByTheChosenName)
{
    SmallVolume volume(640);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    const std::string chosen = volume.Root() + "saved.wav";
    ASSERT_TRUE(volume.Fill(16 * 1024)) << volume.FreeBytes();
    MediaFileInfo same;
    ASSERT_EQ(engine_->GetMediaFileInfo(Path("tone.wav").c_str(), &same), 0);
    InstallFormatFakes();
    g_choice.rate = 11025;
    g_choice.channels = 2;
    MediaFileInfo converted;
    ASSERT_EQ(engine_->GetMediaFileInfo(Path("tone.wav").c_str(), &converted), 0);
    ASSERT_EQ(KovaFileDialogs().ChooseOutputFormat(&converted, "wav"), 0);
    g_choice.channels = 0;
    struct Case {
        const char* what;
        const MediaFileInfo* format;
    } cases[] = {{"copied", &same}, {"converted", &converted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kova::testing::ClearMessageBoxes();
        FakeProgressPage::shownTarget.clear();
        EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), chosen.c_str(), c.format), -1);
        // The converter's box comes from a thread of its own.
        EXPECT_TRUE(WaitFor([] { return !kova::testing::MessageBoxes().empty(); }, 10000));
        std::vector<std::string> said;
        for (const auto& box : kova::testing::MessageBoxes())
            said.push_back(box.text);
        ASSERT_FALSE(said.empty());
        for (const std::string& text : said)
            EXPECT_EQ(text.find("~~rrrp~"), std::string::npos) << text;
        EXPECT_EQ(said[0].substr(0, chosen.size() + 1), chosen + ":") << said[0];
        EXPECT_NE(said[0].find("Write disk Error!"), std::string::npos) << said[0];
        if (c.format == &converted) {
            EXPECT_EQ(FakeProgressPage::shownTarget, chosen);
        }
        EXPECT_EQ(::GetFileAttributesA(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
        WIN32_FIND_DATAA found;
        HANDLE left = ::FindFirstFileA((volume.Root() + "~~rrrp~*").c_str(), &found);
        EXPECT_EQ(left, INVALID_HANDLE_VALUE) << found.cFileName;
        if (left != INVALID_HANDLE_VALUE)
            ::FindClose(left);
    }
}

// The MP3 sheet offered for MPEG audio of any layer writes the tag it shows:
// on an .mp2 file the new title is there afterwards, the sound unchanged.
TEST_F(MediaCommands, InfoWritesTheTagOfAnMp2File)
{
    InstallFormatFakes();
    kova::testing::SetMessageBoxAnswer(IDYES);
    ASSERT_TRUE(Shell("twolame --quiet -b 64 media/tone.wav media/layer2.mp2"));
    const std::string sound = ReadFile(Path("layer2.mp2"));
    g_choice.title = "Layer two";
    EXPECT_EQ(frame()->ChangeFileFormat(Path("layer2.mp2").c_str()), 0);
    const std::string tagged = ReadFile(Path("layer2.mp2"));
    ASSERT_EQ(tagged.size(), sound.size() + 128);
    EXPECT_TRUE(tagged.compare(0, sound.size(), sound) == 0);
    EXPECT_EQ(tagged.substr(sound.size(), 3), "TAG");
    EXPECT_EQ(ProbeTag("media/layer2.mp2", "title"), "Layer two");
}

// The names Kova's own temporary files have in a folder.
std::vector<std::string> TempNamesIn(const std::string& folder)
{
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder + "\\~~rrrp~*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do
            found.push_back(data.cFileName);
        while (::FindNextFileA(find, &data));
        ::FindClose(find);
    }
    return found;
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : kova::testing::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// Info leaves a file it may not change as it is, and says so: one the user
// made read-only (Wine run by root let the rename over it through), one that
// another program saved or took away while it was being converted (the
// conversion of what was there before took its place).
TEST_F(MediaCommands, InfoLeavesAFileItMayNotChangeAsItIs)
{
    InstallFormatFakes();
    kova::testing::SetMessageBoxAnswer(IDYES);
    ASSERT_TRUE(Shell("lame --silent -b 64 --id3v1-only --tt Old media/tone.wav media/tagged.mp3"));
    const std::string theirs = "saved by another program";
    struct Case {
        const char* name;
        const char* file;
        bool readOnly;
        std::function<void(const std::string&)> meanwhile;
        bool gone;  // the file is not there afterwards
        const char* said;
    } cases[] = {
        {"a read-only file to convert", "tone.wav", true, nullptr, false, " cannot be changed."},
        {"a read-only file to tag", "tagged.mp3", true, nullptr, false, " cannot be changed."},
        {"a file saved meanwhile", "tone.wav", false,
         [&](const std::string& path) { kova::testing::WriteFile(path, theirs); }, false,
         " was changed meanwhile and is left as it is."},
        {"a file deleted meanwhile", "tone.wav", false,
         [](const std::string& path) { ::DeleteFileA(path.c_str()); }, true,
         " was changed meanwhile and is left as it is."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.file);
        const std::string kept = ReadFile(path);
        ASSERT_FALSE(kept.empty());
        g_choice.rate = 11025;
        g_choice.title = "New title";
        if (c.readOnly)
            ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        std::string expected = kept;
        if (c.meanwhile)
            FakeProgressPage::meanwhile = [&] {
                c.meanwhile(path);
                expected = ReadFile(path);
            };
        kova::testing::ClearMessageBoxes();
        EXPECT_EQ(frame()->ChangeFileFormat(path.c_str()), -1);
        FakeProgressPage::meanwhile = nullptr;
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES, c.gone);
        EXPECT_TRUE(ReadFile(path) == expected) << ReadFile(path).size() << " bytes";
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Continue to transform file format?", path + c.said}));
        EXPECT_EQ(TempNamesIn(folder_), std::vector<std::string>{});
        if (!c.gone) {
            ASSERT_TRUE(kova::testing::WriteFile(path, kept));
        }
    }
}

// Save As writes nothing but the file it was asked for and never over what it
// did not agree to replace: a device name (the copy or conversion went to
// NUL and was reported done, or to a port), a read-only file, a file another
// program put at the name while the conversion ran (written over), or saved
// over the one the user agreed to replace.
TEST_F(MediaCommands, SaveAsWritesOnlyTheChosenFileAndOnlyOverWhatTheUserAgreedTo)
{
    MediaFileInfo format;
    ASSERT_EQ(engine_->GetMediaFileInfo(Path("tone.wav").c_str(), &format), 0);
    const std::string tone = ReadFile(Path("tone.wav"));
    const std::string theirs = "put there by another program";
    struct Case {
        const char* name;
        const char* target;
        const char* before;  // what the target holds when the user chooses it; null: nothing
        bool readOnly;
        const char* said;    // after the target's path
    } cases[] = {
        {"NUL with a copy's extension", "nul.wav", nullptr, false, ":a name that cannot be a file here"},
        {"NUL with a conversion's", "NUL.mp3", nullptr, false, ":a name that cannot be a file here"},
        {"a serial port", "com1.wav", nullptr, false, ":a name that cannot be a file here"},
        {"a printer", "Lpt1.mp3", nullptr, false, ":a name that cannot be a file here"},
        {"a read-only file", "kept.wav", "the user's read-only file", true, " cannot be changed."},
        {"a read-only file to convert into", "kept.mp3", "the user's read-only file", true, " cannot be changed."},
        {"a file that came meanwhile", "new.mp3", nullptr, false, " was changed meanwhile and is left as it is."},
        {"the replaced file saved meanwhile", "old.mp3", "agreed to be replaced", false,
         " was changed meanwhile and is left as it is."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = Path(c.target);
        if (c.before) {
            ASSERT_TRUE(kova::testing::WriteFile(target, c.before));
        }
        if (c.readOnly)
            ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
        const bool meanwhile = strstr(c.said, "meanwhile") != nullptr;
        if (meanwhile)
            FakeProgressPage::meanwhile = [&] { kova::testing::WriteFile(target, theirs); };
        kova::testing::ClearMessageBoxes();
        EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), target.c_str(), &format), -1);
        FakeProgressPage::meanwhile = nullptr;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{target + c.said});
        if (meanwhile) {
            EXPECT_TRUE(ReadFile(target) == theirs) << ReadFile(target).size() << " bytes";
        } else if (c.before) {
            EXPECT_EQ(ReadFile(target), c.before);
        }
        ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (c.before || meanwhile)
            ::DeleteFileA(target.c_str());
        EXPECT_TRUE(ReadFile(Path("tone.wav")) == tone);
        EXPECT_EQ(TempNamesIn(folder_), std::vector<std::string>{});
    }
    // Nothing else came into the folder: the fixture's files and the tone.
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder_ + "\\*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do
        if (data.cFileName[0] != '.')
            names.push_back(data.cFileName);
    while (::FindNextFileA(find, &data));
    ::FindClose(find);
    EXPECT_EQ(names.size(), 7u) << ::testing::PrintToString(names);
}

TEST_F(MediaCommands, SaveAsCopiesConvertsOrLeavesTheSourceAlone)
{
    MediaFileInfo format;
    ASSERT_EQ(engine_->GetMediaFileInfo(Path("tone.wav").c_str(), &format), 0);
    std::string tone = ReadFile(Path("tone.wav"));

    // The same file in other letters: nothing happens to it.
    EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), Path("TONE.WAV").c_str(), &format), 0);
    EXPECT_TRUE(ReadFile(Path("tone.wav")) == tone);
    EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), (folder_ + "\\.\\Tone.wav").c_str(), &format), 0);
    // Names too long for a path are refused, never taken for one file.
    const std::string tooLong = folder_ + "\\" + std::string(MAX_PATH, 'x');
    EXPECT_EQ(frame()->SaveFileAs((tooLong + "a.wav").c_str(), (tooLong + "b.wav").c_str(), &format), -1);
    EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), (tooLong + ".wav").c_str(), &format), -1);

    // The same type, in any letters: a copy, no conversion.
    EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), Path("copy.WAV").c_str(), &format), 1);
    EXPECT_TRUE(ReadFile(Path("copy.WAV")) == tone);
    EXPECT_EQ(FakeProgressPage::flags[0], -1);

    // The same type with a rate chosen with "&Option": a conversion at that rate.
    InstallFormatFakes();
    g_choice.rate = 11025;
    MediaFileInfo chosen;
    ASSERT_EQ(engine_->GetMediaFileInfo(Path("tone.wav").c_str(), &chosen), 0);
    ASSERT_EQ(KovaFileDialogs().ChooseOutputFormat(&chosen, "wav"), 0);
    EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), Path("slow.wav").c_str(), &chosen), 2);
    EXPECT_EQ(SoxInfo("r", "media/slow.wav"), "11025");
    EXPECT_NEAR(std::stod(SoxInfo("D", "media/slow.wav")), 3.0, 0.01);
    EXPECT_TRUE(ReadFile(Path("tone.wav")) == tone);

    // Another type: one conversion job, its page showing both names, the
    // target by the name chosen.
    EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), Path("tone.mp3").c_str(), &format), 2);
    EXPECT_EQ(FakeProgressPage::shownTarget, Path("tone.mp3"));
    ASSERT_EQ(KovaJobs().Count(), 1);
    EXPECT_EQ(FakeProgressPage::flags[0], 1);
    EXPECT_EQ(FakeProgressPage::flags[1], 1);
    EXPECT_EQ(FakeProgressPage::flags[2], 1);
    // As long as the same sound encoded by lame, within one frame (576
    // samples at 22050 Hz): both carry the encoder's delay and padding.
    ASSERT_TRUE(Shell("lame --silent -t media/tone.wav media/reference.mp3"));
    auto duration = [](const std::string& file) {
        std::string out;
        EXPECT_TRUE(Shell("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 " + file, &out));
        return std::stod(out);
    };
    EXPECT_NEAR(duration("media/tone.mp3"), duration("media/reference.mp3"), 576.0 / 22050);

    // A batch that does not end is no saved file.
    FakeProgressPage::cancel = true;
    EXPECT_EQ(frame()->SaveFileAs(Path("tone.wav").c_str(), Path("cancelled.mp3").c_str(), &format), -1);
    FakeProgressPage::cancel = false;
}

// The extension of a file dialog's type row, "Windows WAV file(.wav)"; empty
// for "All files(*.*)".
std::string TypeOfRow(const std::string& row)
{
    size_t open = row.rfind("(.");
    size_t close = row.find(')', open == std::string::npos ? 0 : open);
    return open == std::string::npos || close == std::string::npos ? std::string()
                                                                    : row.substr(open + 2, close - open - 2);
}

// The decode of a file by sox as 16-bit words.
std::vector<int16_t> Words(const std::string& file)
{
    std::vector<int32_t> samples = audreltest::SoxDecode(file);
    std::vector<int16_t> words(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        words[i] = static_cast<int16_t>(samples[i] >> 16);
    return words;
}

// File > Save As on the file chosen in the list, through the system's save
// dialog as a user works it: the types it offers are read; with a target, its
// type is chosen, its full name typed and the dialog confirmed (and the
// question whether to replace the file there answered Yes).
std::vector<std::string> SaveAsByDialog(CMainFrame* frame, const std::string& target, bool replace)
{
    std::vector<std::string> offered;
    ModalScript script;
    script.Dialog("the save dialog", [&](HWND dialog) {
        HWND types = ::GetDlgItem(dialog, cmb1);
        int rows = static_cast<int>(::SendMessageA(types, CB_GETCOUNT, 0, 0));
        int wanted = -1;
        const std::string ext = target.substr(target.rfind('.') + 1);
        for (int i = 0; i < rows; ++i) {
            char text[256] = "";
            ::SendMessageA(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            std::string type = TypeOfRow(text);
            if (type.empty())
                continue;
            offered.push_back(type);
            if (type == ext)
                wanted = i;
        }
        if (target.empty() || wanted < 0) {
            ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        ::SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(wanted), 0);
        for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
            ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb1, code), reinterpret_cast<LPARAM>(types));
        HWND edit = ::GetDlgItem(dialog, cmb13);
        if (!edit)
            edit = ::GetDlgItem(dialog, edt1);
        ::SetWindowTextA(edit, target.c_str());
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    if (replace)
        script.Dialog("replace the file there", [](HWND box) { ::PostMessageA(box, WM_COMMAND, IDYES, 0); });
    script.RunCall(
        [&] {
            frame->SendMessage(WM_COMMAND, ID_SAVE_AS);
            return INT_PTR(0);
        },
        [] {}, 60000);
    return offered;
}

// Save As of a file of more channels than an MP3 file holds (4.0 and 5.1 in
// WAV, 4.0 in AIFF) over the user's victim.mp3 gives a stereo MP3 of sox's own
// mixdown ("-c 2"). The encoder refused the channels, its failed start left a
// file of one byte that was reported saved, and it replaced victim.mp3. A
// conversion that fails (a source cut short) leaves victim.mp3 as it was.
TEST_F(MediaCommands, SaveAsOfMoreChannelsThanAnMp3HoldsIsItsStereoMixdown)
{
    struct Case {
        const char* source;
        const char* make;  // sox's arguments before the name
        const char* tones;
        bool cut;          // the data ends before its header says: the conversion fails
    } cases[] = {
        {"quad.wav", "-r 8000 -c 4 -b 16", "sine 440 sine 660 sine 880 sine 1100", false},
        {"six.wav", "-r 22050 -c 6 -b 16", "sine 300 sine 500 sine 700 sine 900 sine 1100 sine 1300", false},
        {"quad.aif", "-r 44100 -c 4 -b 16", "sine 1000 sine 400 sine 600 sine 250", false},
        {"cut.wav", "-r 8000 -c 4 -b 16", "sine 440 sine 660 sine 880 sine 1100", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Shell(std::string("sox -n ") + c.make + " media/" + c.source + " synth 1 " + c.tones + " vol 0.5"));
        if (c.cut) {
            std::string whole = ReadFile(Path(c.source));
            ASSERT_TRUE(kova::testing::WriteFile(Path(c.source), whole.substr(0, whole.size() / 2)));
        }
    }
    ASSERT_TRUE(Shell("lame --silent -b 64 media/tone.wav media/victim.mp3"));
    const std::string victim = ReadFile(Path("victim.mp3"));
    ASSERT_NO_FATAL_FAILURE(Open(folder_, 12));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(kova::testing::WriteFile(Path("victim.mp3"), victim));
        kova::testing::ClearMessageBoxes();
        SelectFiles({c.source});
        SaveAsByDialog(frame(), Path("victim.mp3"), true);
        EXPECT_EQ(TempNamesIn(folder_), std::vector<std::string>{});
        if (c.cut) {
            EXPECT_TRUE(ReadFile(Path("victim.mp3")) == victim) << ReadFile(Path("victim.mp3")).size() << " bytes";
            // The converter says why, from a thread of its own.
            EXPECT_TRUE(WaitFor([] { return !kova::testing::MessageBoxes().empty(); }, 10000));
            continue;
        }
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        ASSERT_TRUE(Shell(std::string("sox media/") + c.source + " -c 2 media/mixdown.wav"));
        EXPECT_EQ(audreltest::ProbeStream("media/victim.mp3", "channel_layout"), "stereo");
        std::vector<int16_t> reference = Words("media/mixdown.wav"), decoded = Words("media/victim.mp3");
        ASSERT_FALSE(decoded.empty()) << ReadFile(Path("victim.mp3")).size() << " bytes";
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT(audreltest::BestSnr(reference, 2, decoded, 2, channel), 20.0) << channel;
    }
}

// A source of the Save As table: how it is made, and what it cannot be
// written as beyond the four types no source can.
struct SaveAsSource {
    const char* name;
    const char* make;  // the command that makes it in media/
    int channels;
    std::vector<std::string> notOffered;
};

void PrintTo(const SaveAsSource& source, std::ostream* out)
{
    *out << source.name;
}

// Save As offers, for each kind of source, the types it can write, and writes
// every one of them: sox reads each file with the source's length and the
// channels the type holds. It offered MPEG layers I and II (the encoder makes
// layer III alone), Vorbis and WMA (their plug-ins are not shipped), AVR and
// VOC for four channels (they hold two), and its HCOM, SB and WVE files failed
// from 16-bit sources, CDR from 8-bit ones.
void MediaCommands::SaveAsEveryOfferedType(const std::vector<SaveAsSource>& sources)
{
    const std::vector<std::string> audio = {"aif", "au",  "avr", "cdr", "hcom", "mp1", "mp2", "mp3",
                                            "ogg", "raw", "sb",  "snd", "voc",  "wav", "wma", "wve"};
    const std::vector<std::string> never = {"mp1", "mp2", "ogg", "wma"};
    for (const SaveAsSource& s : sources)
        ASSERT_TRUE(Shell(s.make)) << s.name;
    ASSERT_NO_FATAL_FAILURE(Open(folder_, 7 + static_cast<int>(sources.size())));
    auto listed = [](const std::vector<std::string>& list, const std::string& type) {
        return std::find(list.begin(), list.end(), type) != list.end();
    };
    for (const SaveAsSource& s : sources) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> expected;
        for (const std::string& type : audio)
            if (!listed(never, type) && !listed(s.notOffered, type))
                expected.push_back(type);
        SelectFiles({s.name});
        EXPECT_EQ(SaveAsByDialog(frame(), "", false), expected);
        const std::string title = std::string(s.name).substr(0, std::string(s.name).find('.'));
        std::vector<std::string> names;
        for (const std::string& type : expected) {
            SCOPED_TRACE(type);
            kova::testing::ClearMessageBoxes();
            names.push_back(title + "_" + std::string(s.name).substr(title.size() + 1) + "." + type);
            SelectFiles({s.name});
            SaveAsByDialog(frame(), Path(names.back()), false);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        }
        // What sox reads of the source and of each file, in one shell:
        // "channels seconds" a line, the seconds of what it decodes (an HCOM
        // or AVR header gives none).
        std::string query = "for f in media/" + std::string(s.name);
        for (const std::string& name : names)
            query += " media/" + name;
        std::string read;
        ASSERT_TRUE(Shell(query + "; do echo $(sox --i -c $f 2>/dev/null) "
                                  "$(sox $f -n stat 2>&1 | awk '/^Length/ {print $3}'); done",
                          &read));
        std::istringstream lines(read);
        std::string line;
        std::getline(lines, line);
        int sourceChannels = 0;
        double sourceSeconds = 0;
        std::istringstream(line) >> sourceChannels >> sourceSeconds;
        ASSERT_GT(sourceSeconds, 0.4) << line;
        MediaFileInfo from;
        ASSERT_EQ(engine_->GetMediaFileInfo(Path(s.name).c_str(), &from), 0);
        for (size_t i = 0; i < expected.size(); ++i) {
            const std::string& type = expected[i];
            SCOPED_TRACE(type);
            std::getline(lines, line);
            ASSERT_NE(::GetFileAttributesA(Path(names[i]).c_str()), INVALID_FILE_ATTRIBUTES);
            // The types of one format hold it; MP3 holds two channels at most.
            int channels = type == "hcom" || type == "sb" || type == "wve" ? 1
                           : type == "cdr"                                 ? 2
                           : type == "mp3"                                 ? std::min(s.channels, 2)
                                                                           : s.channels;
            double seconds = 0;
            if (type == "raw" || type == "sb") {
                // No header: the length is in the bytes, as the record gave them.
                int rate = type == "sb" ? 22050 : from.rate, bytes = type == "sb" ? 1 : from.bits / 8;
                seconds = static_cast<double>(ReadFile(Path(names[i])).size()) / (rate * channels * bytes);
            } else {
                int readChannels = 0;
                std::istringstream(line) >> readChannels >> seconds;
                EXPECT_EQ(readChannels, channels) << line;
            }
            // An MP3 adds the encoder's delay and padding: under three frames
            // (1152 samples each from 32000 Hz, 576 below).
            if (type == "mp3") {
                const double frame = (from.rate >= 32000 ? 1152.0 : 576.0) / from.rate;
                EXPECT_GE(seconds, sourceSeconds - 0.03) << line;
                EXPECT_LE(seconds, sourceSeconds + 3 * frame) << line;
            } else {
                EXPECT_NEAR(seconds, sourceSeconds, 0.03) << line;
            }
        }
        EXPECT_EQ(TempNamesIn(folder_), std::vector<std::string>{});
    }
}

// One case a source: the whole table in one or two cases overran the time
// bound of a case when the machine was loaded.
class SaveAsEachSource : public MediaCommands, public testing::WithParamInterface<SaveAsSource> {};

TEST_P(SaveAsEachSource, OffersAndWritesEveryTypeItCan)
{
    SaveAsEveryOfferedType({GetParam()});
}

INSTANTIATE_TEST_SUITE_P(
    MediaCommands, SaveAsEachSource,
    testing::Values(
        SaveAsSource{"s16.wav", "sox -n -r 44100 -c 2 -b 16 media/s16.wav synth 0.5 sine 440 sine 660", 2, {}},
        SaveAsSource{"u8.wav", "sox -n -r 11025 -c 1 -b 8 media/u8.wav synth 0.5 sine 440", 1, {}},
        SaveAsSource{"m22.wav", "sox -n -r 22050 -c 1 -b 16 media/m22.wav synth 0.5 sine 440", 1, {}},
        SaveAsSource{"quad.wav",
                     "sox -n -r 8000 -c 4 -b 16 media/quad.wav synth 0.5 sine 440 sine 660 sine 880 sine 1100", 4,
                     {"avr", "voc"}},
        SaveAsSource{"s48.aif", "sox -n -r 48000 -c 2 -b 16 media/s48.aif synth 0.5 sine 440 sine 660", 2, {}},
        SaveAsSource{"u8.voc", "sox -n -r 8000 -c 1 -b 8 media/u8.voc synth 0.5 sine 440", 1, {}},
        SaveAsSource{"ulaw.au", "sox -n -r 8000 -c 1 -e u-law media/ulaw.au synth 0.5 sine 440", 1, {}},
        SaveAsSource{"t44.mp3",
                     "sox -n -r 44100 -c 2 -b 16 media/t44.wav synth 0.5 sine 440 sine 660 && "
                     "lame --silent -b 128 media/t44.wav media/t44.mp3 && rm media/t44.wav",
                     2, {}}),
    [](const testing::TestParamInfo<SaveAsSource>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST_F(MediaCommands, ToolCommandsOpenTheirToolsOnTheSelection)
{
    struct Case {
        const char* name;
        UINT id;
        std::vector<std::string> selection;
        std::vector<UINT> pages;
        const char* title;
        int bitmap;
        std::vector<std::string> jobs;
        int progressFlags[3];
    } cases[] = {
        {"convert", ID_FORMAT_CONVERT, {"song.mp3", "other.mp3"}, {148, 154}, "Convert file", 196,
         {"other.mp3", "song.mp3"}, {1, 1, 0}},
        {"extract", ID_EXTRACT, {"song.mp3", "other.mp3"}, {151}, "Extract from file", 193, {"other.mp3"}, {1, 1, 0}},
        {"merge", ID_MERGE, {"song.mp3", "other.mp3"}, {150}, "Merge to file", 194, {"other.mp3", "song.mp3"},
         {1, 1, 0}},
        {"extract from a file that does not play", ID_EXTRACT, {"pack.zip"}, {}, "", 0, {}, {-1, -1, -1}},
    };
    // The progress page records how it was made and stays idle.
    KovaTools().NewConvertProgressPage = [](int showSource, int showTarget, int oneFile, UINT* id) -> CDialog* {
        FakeProgressPage::flags[0] = showSource;
        FakeProgressPage::flags[1] = showTarget;
        FakeProgressPage::flags[2] = oneFile;
        *id = 9001;
        return new CancellingPage;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls = ToolCalls();
        FakeProgressPage::flags[0] = FakeProgressPage::flags[1] = FakeProgressPage::flags[2] = -1;
        KovaJobs().ClearJobList();
        SelectFiles(c.selection);
        Command(c.id);
        EXPECT_EQ(g_calls.pages, c.pages);
        EXPECT_EQ(g_calls.wizardTitle, c.title);
        EXPECT_EQ(g_calls.wizardBitmap, c.bitmap);
        std::vector<std::string> jobs;
        for (const std::string& name : c.jobs)
            jobs.push_back(Path(name));
        std::vector<std::string> sources = JobSources();
        ASSERT_EQ(sources.size(), jobs.size());
        for (size_t i = 0; i < jobs.size(); ++i)
            EXPECT_STRCASEEQ(sources[i].c_str(), jobs[i].c_str());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(FakeProgressPage::flags[i], c.progressFlags[i]);
    }

    // Rip only from CD tracks; compress or uncompress by the first file.
    SelectFiles({"song.mp3"});
    Command(ID_CD_RIP);
    EXPECT_EQ(g_calls.rips, 0);
    SelectFiles({"Track01.cda"});
    Command(ID_CD_RIP);
    EXPECT_EQ(g_calls.rips, 1);
    ASSERT_EQ(g_calls.jobs.size(), 1u);
    EXPECT_STRCASEEQ(g_calls.jobs[0].c_str(), Path("Track01.cda").c_str());
    // Save As of a CD track is a rip.
    Command(ID_SAVE_AS);
    EXPECT_EQ(g_calls.rips, 2);

    SelectFiles({"song.mp3"});
    Command(ID_COMPRESS);
    SelectFiles({"pack.zip"});
    Command(ID_COMPRESS);
    // A tar.gz by either of its endings unpacks as a zip does; a plain gzip
    // file is packed.
    const int rows = list()->GetItemCount();
    const char* const added[] = {"music.tar.gz", "Music.TGZ", "notes.gz"};
    for (const char* name : added)
        ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\" + name, "data"));
    list()->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return list()->GetItemCount() == rows + 3; }, 10000)) << list()->GetItemCount();
    for (const char* name : added) {
        SCOPED_TRACE(name);
        SelectFiles({name});
        bool archive = std::strcmp(name, "notes.gz") != 0;
        EXPECT_EQ(UpdateCommand(frame(), ID_COMPRESS).label, archive ? "Uncompre&ss ..." : "Compre&ss ...");
        Command(ID_COMPRESS);
    }
    for (const char* name : added)
        ::DeleteFileA((folder_ + "\\" + name).c_str());
    std::vector<std::pair<int, std::string>> compress = {{0, "Compress file"}, {1, "Uncompress file"},
                                                         {1, "Uncompress file"}, {1, "Uncompress file"},
                                                         {0, "Compress file"}};
    EXPECT_EQ(g_calls.compress, compress);
    Command(ID_RECORD);
    EXPECT_EQ(g_calls.records, 1);
}

// Add to Favorite and Add to burning list take the file list's playable
// files and play lists into their tab.
TEST_F(MediaCommands, AddToFavoriteTakesThePlayableFiles)
{
    const struct {
        UINT command;
        int tab;
    } cases[] = {{ID_ADD_TO_FAVORITE, 1}, {ID_ADD_TO_BURNING, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // In list order the text file after the sound is not taken.
        SelectFiles({"tone.wav", "zz.txt"});
        Command(c.command);
        CPlayListView* tab = frame()->GetPlayList(c.tab);
        ASSERT_EQ(tab->List().GetItemCount(), 1);
        CString path;
        tab->GetItemPath(0, path);
        EXPECT_STRCASEEQ(path, Path("tone.wav").c_str());
        SelectFiles({"notes.txt"});
        EXPECT_EQ(frame()->AddSelectionToTab(c.tab), -1);
        EXPECT_EQ(tab->List().GetItemCount(), 1);
    }
}

// The Play menu opened on the real frame reads the pane with the focus: the
// file list's selected song, or the selected rows of a focused workspace
// list, whatever the file list holds. Play in a focused workspace list is the
// list's own and plays its rows; Add to Favorite takes the file list's files.
TEST_F(MediaCommands, PlayMenuAndItsCommandsFollowTheFocusedPane)
{
    ASSERT_TRUE(Shell("lame --silent -b 32 media/tone.wav media/tune.mp3"));
    list()->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return list()->GetItemCount() == 8; }, 10000)) << list()->GetItemCount();
    CPlayListView* playlist = frame()->GetPlayList(0);
    CPlayListView* favorites = frame()->GetPlayList(1);
    ASSERT_EQ(favorites->AddFile(Path("tune.mp3").c_str(), 1), 0);
    auto selectRow = [](CPlayListView* view, int row) {
        for (int i = 0; i < view->List().GetItemCount(); ++i)
            view->List().SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    };

    HMENU menu = frame()->GetBarMenu();
    HMENU play = nullptr;
    int position = -1;
    for (int i = 0; menu && i < ::GetMenuItemCount(menu) && !play; ++i) {
        HMENU popup = ::GetSubMenu(menu, i);
        if (popup && ::GetMenuState(popup, ID_PLAY, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
            play = popup;
            position = i;
        }
    }
    ASSERT_NE(play, nullptr);
    auto shown = [play](UINT id) { return (::GetMenuState(play, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) ? 0 : 1; };

    const struct {
        const char* name;
        std::function<void()> focus;
        int play;
        int favorite;
    } cases[] = {
        {"a song selected in the focused file list", [this] { SelectFiles({"song.mp3"}); }, 1, 1},
        {"a text file in the focused file list", [this] { SelectFiles({"zz.txt"}); }, 0, 0},
        {"the Favorites focused without a selected row, a song in the file list",
         [&] {
             SelectFiles({"song.mp3"});
             selectRow(favorites, -1);
             frame()->m_pFocusPane = favorites;
         },
         0, 0},
        {"the Favorites focused on a song's row, a text file in the file list",
         [&] {
             SelectFiles({"zz.txt"});
             selectRow(favorites, 0);
             frame()->m_pFocusPane = favorites;
         },
         1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus();
        frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(play), position);
        EXPECT_EQ(shown(ID_PLAY), c.play);
        EXPECT_EQ(shown(ID_ADD_TO_FAVORITE), c.favorite);
        EXPECT_EQ(shown(ID_INFO), 1);
        EXPECT_EQ(shown(ID_PAUSE), 0);
    }

    // Play with the Favorites focused plays its row from the Playlist, not
    // the file list's selection.
    SelectFiles({"tone.wav"});
    selectRow(favorites, 0);
    frame()->m_pFocusPane = favorites;
    Command(ID_PLAY);
    ASSERT_EQ(playlist->List().GetItemCount(), 1);
    CString path;
    playlist->GetItemPath(0, path);
    EXPECT_STRCASEEQ(path, Path("tune.mp3").c_str());
    Player* main = engine_->MainPlayer();
    ASSERT_TRUE(WaitFor([&] { return CountUi(kEventPlaying) > 0; }, 20000));
    Command(ID_STOP);
    Settle(main);

    // Add to Favorite with the Playlist focused on its row takes the file
    // list's file.
    selectRow(playlist, 0);
    frame()->m_pFocusPane = playlist;
    Command(ID_ADD_TO_FAVORITE);
    ASSERT_EQ(favorites->List().GetItemCount(), 2);
    favorites->GetItemPath(1, path);
    EXPECT_STRCASEEQ(path, Path("tone.wav").c_str());
}

}  // namespace
