// The workspace lists on the real main frame and engine: rows from WAV
// fixtures, the engine playlist behind them, the list files, the totals.
#include "ShellFixture.h"
#include "CodePages.h"
#include "DropFiles.h"
#include "MessageBoxSeam.h"
#include "SmallVolume.h"
#include "TempNames.h"

#include "Player.h"
#include "PlayerEngine.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "shell/ShellItemGuard.h"
#include "TilePicture.h"
#include "bars/UIStatusBar.h"
#include "res/Resource.h"
#include "views/PlayListView.h"
#include "InputScript.h"
#include "NotifyTarget.h"
#include "PlayerEvent.h"
#include "PlayerTestKit.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "UnitRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using kova::testing::MessageBoxes;

std::string U32(unsigned v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
std::string U16(unsigned short v)
{
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

// A silent 8-bit mono WAV of the given length at 2000 Hz; padding adds an
// unknown chunk after the samples (the file grows, the length stays).
std::string SilentWav(int seconds, unsigned padding = 0)
{
    const unsigned rate = 2000;
    std::string pcm(static_cast<size_t>(seconds) * rate, '\x80');
    std::string extra = padding ? "junk" + U32(padding) + std::string(padding, '\0') : std::string();
    return "RIFF" + U32(36 + static_cast<unsigned>(pcm.size() + extra.size())) + "WAVEfmt " + U32(16) + U16(1) +
           U16(1) + U32(rate) + U32(rate) + U16(1) + U16(8) + "data" + U32(static_cast<unsigned>(pcm.size())) + pcm +
           extra;
}

// A 16-bit stereo WAV at 44.1 kHz whose samples all differ from their
// neighbours, so that a lost, doubled or shifted block shows.
std::string ToneWav(int frames)
{
    std::string pcm;
    for (int i = 0; i < frames; ++i) {
        short left = static_cast<short>((i * 37) % 20000 - 10000), right = static_cast<short>(-left / 2);
        pcm += U16(static_cast<unsigned short>(left)) + U16(static_cast<unsigned short>(right));
    }
    return "RIFF" + U32(36 + static_cast<unsigned>(pcm.size())) + "WAVEfmt " + U32(16) + U16(1) + U16(2) +
           U32(44100) + U32(44100 * 4) + U16(4) + U16(16) + "data" + U32(static_cast<unsigned>(pcm.size())) + pcm;
}

// The sample bytes of a WAV: what follows its "data" chunk's header.
std::string PcmOf(const std::string& wav)
{
    size_t at = wav.find("data");
    return at == std::string::npos || at + 8 > wav.size() ? std::string() : wav.substr(at + 8);
}

// Every event waiting in a player that never runs its loop, oldest first.
std::vector<int> TakeEvents(Player* player)
{
    std::vector<int> codes;
    PlayerEvent* event = nullptr;
    while (player->TakeEvent(&event, 0)) {
        codes.push_back(event->code);
        delete event;
    }
    return codes;
}

std::vector<std::string> EnginePaths(Player* player)
{
    std::vector<std::string> paths;
    char item[PlayerEngine::kPathBuffer];
    for (int i = 0; i < theApp.Services().players.Engine()->GetItemCount(player); ++i)
        paths.push_back(theApp.Services().players.Engine()->GetItemPath(player, i, item) == 0 ? item : "?");
    return paths;
}

std::vector<std::string> RowPaths(CPlayListView* view)
{
    std::vector<std::string> paths;
    for (int i = 0; i < view->List().GetItemCount(); ++i) {
        CString path;
        view->GetItemPath(i, path);
        paths.push_back(static_cast<LPCSTR>(path));
    }
    return paths;
}

// Rows, engine items and "No." agree.
void ExpectInStep(CPlayListView* view)
{
    EXPECT_EQ(RowPaths(view), EnginePaths(view->GetPlayer()));
    for (int i = 0; i < view->List().GetItemCount(); ++i) {
        char number[16];
        wsprintfA(number, "%03d", i + 1);
        EXPECT_STREQ(view->List().GetItemText(i, CPlayListView::kColNumber), number);
    }
}

// The frame with its three lists, each bound to a list-holding player of a
// fresh engine; the program folder is a folder of the case's own.
class PlayListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.BuildFileTypeTable();
        // The case's own program folder, for its list files and its media:
        // the Favorites and the Burning list another case saved never load here.
        folder_ = CaseFolder("app");
        theApp.Services().files.SetAppFolder(folder_.c_str());
        engine_ = new PlayerEngine;
        theApp.Services().players.SetEngine(engine_);
        kova::testing::ClearMessageBoxes();
        StartFrame();
    }
    void TearDown() override
    {
        StopFrame();
        // The lists this case saved are no lists of the next one. A file
        // dialog made the folder the current one, which cannot be removed.
        ::SetCurrentDirectoryA(kova::testing::ScratchDir().c_str());
        KovaFiles().DeleteFolderTree(folder_.c_str());
        theApp.Services().players.SetEngine(nullptr);
        delete engine_;
        theApp.SetTransferList(0, nullptr);
        kova::testing::SetMessageBoxAnswer(IDOK);
    }
    // A file of the case's folder.
    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }
    std::string Fixture(const std::string& name, int seconds, unsigned padding = 0)
    {
        std::string path = Path(name);
        EXPECT_TRUE(kova::testing::WriteFile(path, SilentWav(seconds, padding)));
        return path;
    }
    // Deletes a file a list took, as a user does once it is let go: the
    // player's metadata thread reads each added file's tag, and while it
    // holds the file open the delete is refused.
    bool DeleteAdded(const std::string& path)
    {
        return uitest::PumpUntil(
            host_->frame()->GetSafeHwnd(),
            [&] { return ::DeleteFileA(path.c_str()) || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
            10000);
    }
    void StartFrame()
    {
        host_.reset(new MainFrameHost);
        ASSERT_NE(host_->frame(), nullptr);
        // What the document template does once the frame stands: the views' columns.
        host_->frame()->InitialUpdateFrame(nullptr, FALSE);
        host_->frame()->BindWorkspaceLists();
        playerOfPlaylist_ = engine_->CreateDumbPlayer();
        view(0)->Bind(CPlayListView::kPlaylist, playerOfPlaylist_, "");
    }
    void StopFrame()
    {
        if (!host_)
            return;
        host_->frame()->SaveAndReleaseWorkspaceLists();
        view(0)->Bind(0, nullptr, "");
        // A case that stood the Playlist's player in for the main player and
        // stopped early: the next case must not find it there, deleted.
        if (theApp.Services().players.MainPlayer() == playerOfPlaylist_)
            theApp.Services().players.SetMainPlayer(nullptr);
        theApp.Services().players.SetPlayState(0);
        delete playerOfPlaylist_;
        playerOfPlaylist_ = nullptr;
        host_.reset();
    }
    CPlayListView* view(int n) { return host_->frame()->GetPlayList(n); }

    std::string folder_;
    PlayerEngine* engine_ = nullptr;
    Player* playerOfPlaylist_ = nullptr;
    std::unique_ptr<MainFrameHost> host_;
};

TEST_F(PlayListViewTest, AddingFollowsEachListsRules)
{
    std::string a = Fixture("a.wav", 3), b = Fixture("b.wav", 2);
    std::string avi = Path("film.avi");
    kova::testing::WriteFile(avi, "RIFF0000AVI ");
    std::string missing = Path("gone.wav");
    std::string m3u = Path("mixed.m3u");
    kova::testing::WriteFile(m3u, b + "\r\n" + missing + "\r\n" + a + "\r\n");

    struct Case {
        const char* what;
        int tab;
        const char* path;
        int answer;  // to "already in the list"; 0: no question
        int result;
        int rows;
    };
    const Case cases[] = {
        {"playlist: first", 0, a.c_str(), 0, 0, 1},
        {"playlist: again, other case: index reused", 0, nullptr, 0, 0, 1},
        {"favorites: first", 1, a.c_str(), 0, 0, 1},
        {"favorites: again, No", 1, a.c_str(), IDNO, 0, 1},
        {"favorites: again, Yes", 1, a.c_str(), IDYES, 1, 2},
        {"burning list: a film", 2, avi.c_str(), 0, -1, 0},
        {"burning list: audio, never played", 2, b.c_str(), 0, -1, 1},
    };
    CString upper = a.c_str();
    upper.MakeUpper();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(c.answer ? c.answer : IDOK);
        EXPECT_EQ(view(c.tab)->AddFile(c.path ? c.path : static_cast<LPCSTR>(upper), 1), c.result);
        EXPECT_EQ(view(c.tab)->List().GetItemCount(), c.rows);
        EXPECT_EQ(MessageBoxes().size(), c.answer ? 1u : 0u);
        ExpectInStep(view(c.tab));
    }

    // Pasting a film into the burning list obeys the same rule.
    ASSERT_TRUE(theApp.SetTransferList(UI_TRANSFER_COPY, std::vector<std::wstring>{WideFromAnsi(b.c_str()),
                                                                                    WideFromAnsi(avi.c_str())}));
    kova::testing::SetMessageBoxAnswer(IDYES);
    view(2)->SendMessage(WM_COMMAND, ID_PASTE);
    EXPECT_EQ(RowPaths(view(2)), (std::vector<std::string>{b, b}));

    // A play list with an entry that cannot be read: one row per engine item.
    view(0)->ClearList();
    EXPECT_EQ(view(0)->AddFile(m3u.c_str(), 1), 0);
    ASSERT_EQ(view(0)->List().GetItemCount(), 3);
    ExpectInStep(view(0));
    EXPECT_STREQ(view(0)->List().GetItemText(1, CPlayListView::kColTime), "");
    view(0)->SendMessage(WM_COMMAND, ID_REFRESH);
    ExpectInStep(view(0));
}

TEST_F(PlayListViewTest, ListsOtherPlayersWroteGiveTheFilesTheyMeanOrSaySo)
{
    // Each list is read into the Playlist tab; a row names the file on disk
    // (its name in the ANSI code page, "\xE9" for é), and what gives no row is
    // told.
    const std::string s1 = Fixture("s1.wav", 1), cafe = Fixture("caf\xE9.wav", 1);
    ::CreateDirectoryA(Path("sub").c_str(), nullptr);
    const std::string noRow = ":The play list holds no entry that can be played!";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows;
        std::string box;  // after the list's path; empty: none
    } cases[] = {
        {"mark.m3u", "\xEF\xBB\xBFs1.wav\r\n", {s1}, ""},
        {"utf8.m3u", "#EXTM3U\r\ncaf\xC3\xA9.wav\r\n", {cafe}, ""},
        {"blanks.m3u", "  s1.wav \r\n", {s1}, ""},
        {"lower.pls", "[playlist]\r\nfile1=caf\xC3\xA9.wav\r\nnumberofentries=1\r\n", {cafe}, ""},
        {"dots.m3u", "sub\\..\\s1.wav\r\n", {s1}, ""},
        {"folder.m3u", "sub\r\n", {}, noRow},
        {"none.pls", "[playlist]\r\nNumberOfEntries=0\r\n", {}, noRow},
        {"wide.m3u", "\xE6\x97\xA5\xE6\x9C\xAC.wav\r\ncaf\xC3\xA9.wav\r\n", {cafe},
         ":These entries were left out:\n??.wav (a name that cannot be a file here)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view(0)->ClearList();
        kova::testing::ClearMessageBoxes();
        const std::string list = Path(c.name);
        ASSERT_TRUE(kova::testing::WriteFile(list, c.bytes));
        view(0)->AddFile(list.c_str(), 1);
        EXPECT_EQ(RowPaths(view(0)), c.rows);
        ExpectInStep(view(0));
        std::vector<std::string> boxes;
        for (const auto& box : MessageBoxes())
            boxes.push_back(box.text);
        EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{list + c.box});
    }
    // The row of "sub\..\s1.wav" is s1.wav's: adding s1.wav again finds it.
    view(0)->ClearList();
    kova::testing::WriteFile(Path("again.m3u"), "sub\\..\\s1.wav\r\n");
    view(0)->AddFile(Path("again.m3u").c_str(), 1);
    EXPECT_EQ(view(0)->AddFile(s1.c_str(), 1), 0);
    EXPECT_EQ(RowPaths(view(0)), std::vector<std::string>{s1});
}

// Lists other players write in UTF-8 (an ".m3u8", or an ".m3u" of UTF-8
// names) name files the ANSI code page cannot hold: each row is the file the
// list means, reached by a path the player opens (no "?" in it, never the
// sibling that "?" as a wildcard would match), shown by its own name, and
// the song that plays is named so in the status bar.
TEST_F(PlayListViewTest, NamesBeyondTheCodePageInListsShowAndReachTheirFiles)
{
    CUIStatusBar* bar = host_->frame()->GetStatusBar();
    const std::wstring folder = WideFromAnsi(folder_.c_str()) + L"\\";
    const std::string song = SilentWav(1);
    for (const NameAndSibling& name : kFolderNamesAndSiblings) {
        const std::wstring file = folder + name.name + L".wav";
        ASSERT_TRUE(kova::testing::WriteFile(file, song));
        ASSERT_TRUE(kova::testing::WriteFile(folder + name.sibling + L".wav", "sibling"));
        for (const char* listName : {"names.m3u8", "names.m3u"}) {
            SCOPED_TRACE(CodePageFromWide(file, CP_UTF8) + " in " + listName);
            view(0)->ClearList();
            kova::testing::ClearMessageBoxes();
            const std::string list = Path(listName);
            ASSERT_TRUE(kova::testing::WriteFile(
                list, "#EXTM3U\r\n" + CodePageFromWide(std::wstring(name.name) + L".wav", CP_UTF8) + "\r\n"));
            view(0)->AddFile(list.c_str(), 1);
            ASSERT_EQ(view(0)->List().GetItemCount(), 1);
            EXPECT_TRUE(MessageBoxes().empty());
            ExpectInStep(view(0));
            CString path;
            view(0)->GetItemPath(0, path);
            const std::string opened = static_cast<LPCSTR>(path);
            EXPECT_EQ(opened.find('?'), std::string::npos) << opened;
            EXPECT_TRUE(kova::testing::ReadFile(opened) == song) << opened;
            EXPECT_EQ(view(0)->ShownPath(0), file);

            CUIStatusBar::s_nScrollPos = 0;
            view(0)->SendMessage(kNotifyItemStarted, 0);
            bar->SendMessage(WM_TIMER, 1);
            EXPECT_EQ(bar->GetPaneTextWide(bar->m_nScrollPane).substr(0, file.size()), file);
            view(0)->SendMessage(kNotifyStopped);
        }
    }
}

// Songs dropped from the shell, which names them in UTF-16: each row is the
// song dropped, reached by a path the player opens and shown by its name.
TEST_F(PlayListViewTest, SongsDroppedWithNamesBeyondTheCodePageReachTheirFiles)
{
    const std::wstring folder = WideFromAnsi(folder_.c_str()) + L"\\";
    const std::string song = SilentWav(1);
    std::vector<std::wstring> files;
    for (const NameAndSibling& name : kFolderNamesAndSiblings) {
        files.push_back(folder + L"dropped " + name.name + L".wav");
        ASSERT_TRUE(kova::testing::WriteFile(files.back(), song));
        ASSERT_TRUE(kova::testing::WriteFile(folder + L"dropped " + name.sibling + L".wav", "sibling"));
    }
    kova::testing::ClearMessageBoxes();
    view(1)->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(kova::testing::DropFilesBlock(files)));
    EXPECT_TRUE(MessageBoxes().empty());
    ASSERT_EQ(view(1)->List().GetItemCount(), static_cast<int>(files.size()));
    for (int row = 0; row < static_cast<int>(files.size()); ++row) {
        SCOPED_TRACE(CodePageFromWide(files[row], CP_UTF8));
        CString path;
        view(1)->GetItemPath(row, path);
        const std::string opened = static_cast<LPCSTR>(path);
        EXPECT_EQ(opened.find('?'), std::string::npos) << opened;
        EXPECT_TRUE(kova::testing::ReadFile(opened) == song) << opened;
        EXPECT_EQ(view(1)->ShownPath(row), files[row]);
    }
}

TEST_F(PlayListViewTest, ReorderingMovesRowsWholeAndTheEngineFollows)
{
    // A path of 259 characters, the longest a path buffer holds.
    std::string deep = Path("");
    std::string dir = deep + std::string(180 - deep.size(), 'd');
    ::CreateDirectoryA(dir.c_str(), nullptr);
    std::string longName = dir + "\\" + std::string(258 - dir.size() - 4, 'n') + ".wav";
    ASSERT_EQ(longName.size(), 259u);
    ASSERT_TRUE(kova::testing::WriteFile(longName, SilentWav(5)));
    std::string one = Fixture("one.wav", 1), three = Fixture("three.wav", 3);

    CPlayListView* list = view(0);
    for (const std::string& path : {three, longName, one})
        ASSERT_GE(list->AddFile(path.c_str(), 1), 0);

    auto select = [&](int row) {
        for (int i = 0; i < list->List().GetItemCount(); ++i)
            list->List().SetItemState(i, i == row ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    };
    auto click = [&](int column) {
        HWND header = list->List().GetHeaderCtrl()->GetSafeHwnd();
        RECT r;
        Header_GetItemRect(header, column, &r);
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ::SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageA(header, WM_LBUTTONUP, 0, at);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> order;
    };
    const Step steps[] = {
        {"Time, ascending", [&] { click(CPlayListView::kColTime); }, {one, three, longName}},
        {"Time, descending", [&] { click(CPlayListView::kColTime); }, {longName, three, one}},
        {"Up on the first row", [&] { select(0); list->SendMessage(WM_COMMAND, ID_MOVE_UP); }, {longName, three, one}},
        {"Down on the last row", [&] { select(2); list->SendMessage(WM_COMMAND, ID_MOVE_DOWN); },
         {longName, three, one}},
        {"Down on the long path", [&] { select(0); list->SendMessage(WM_COMMAND, ID_MOVE_DOWN); },
         {three, longName, one}},
        {"Up on the last row", [&] { select(2); list->SendMessage(WM_COMMAND, ID_MOVE_UP); }, {three, one, longName}},
        {"Delete", [&] { select(1); list->SendMessage(WM_COMMAND, ID_DELETE); }, {three, longName}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(RowPaths(list), step.order);
        ExpectInStep(list);
    }
    // The moved row kept its media columns and image.
    EXPECT_STREQ(list->List().GetItemText(1, CPlayListView::kColTime), "00:00:05");
}

TEST_F(PlayListViewTest, ListFiles)
{
    std::string song = Fixture("song.wav", 2);
    std::string favorites = folder_ + "\\kvfavorite.m3u";
    // Favorites come back after a restart.
    ASSERT_EQ(view(1)->AddFile(song.c_str(), 1), 0);
    StopFrame();
    ASSERT_NE(kova::testing::ReadFile(favorites), "");
    StartFrame();
    EXPECT_EQ(RowPaths(view(1)), std::vector<std::string>{song});

    // A dropped play list is read, never written nor deleted.
    std::string dropped = Path("dropped.m3u");
    std::string text = song + "\r\n";
    kova::testing::WriteFile(dropped, text);
    EXPECT_EQ(view(2)->AddFile(dropped.c_str(), 1), -1);
    EXPECT_EQ(view(2)->List().GetItemCount(), 1);
    EXPECT_STRNE(view(2)->GetListFile(), dropped.c_str());
    view(2)->ClearList();
    view(2)->SaveList();
    EXPECT_EQ(kova::testing::ReadFile(dropped), text);

    // Emptied Favorites delete their file.
    view(1)->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    view(1)->SendMessage(WM_COMMAND, ID_DELETE);
    StopFrame();
    EXPECT_EQ(::GetFileAttributesA(favorites.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesA(dropped.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// The Favorites and the Burning list are written whole beside their files
// and renamed over them: on a full volume the lists of the last run stay byte
// for byte and nothing is left beside them. A list file that was there but
// could not be read at start is never written over, nor deleted as empty.
TEST_F(PlayListViewTest, ListFilesSurviveAFullDiskAndAListThatCouldNotBeRead)
{
    const std::string song = Fixture("song.wav", 2);
    // Entries enough that the new lists need more room than the old ones
    // held: the files they name need not be there.
    std::string many;
    for (int i = 0; i < 80; ++i)
        many += Path("music\\an album of many tracks\\track number " + std::to_string(i) + ".wav") + "\r\n";
    const std::string more = Path("more.m3u");
    ASSERT_TRUE(kova::testing::WriteFile(more, many));
    const char* const names[] = {"kvfavorite.m3u", "kvworkingfile.m3u"};

    SmallVolume volume(256);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    StopFrame();
    theApp.Services().files.SetAppFolder(volume.Root().substr(0, 2).c_str());
    for (const char* name : names)
        ASSERT_TRUE(kova::testing::WriteFile(volume.Root() + name, song + "\r\n"));
    ASSERT_TRUE(volume.Fill(0)) << volume.FreeBytes();
    StartFrame();
    for (int tab : {1, 2}) {
        ASSERT_EQ(view(tab)->List().GetItemCount(), 1) << tab;
        view(tab)->AddFile(more.c_str(), 1);
    }
    StopFrame();
    for (const char* name : names)
        EXPECT_EQ(kova::testing::ReadFile(volume.Root() + name), song + "\r\n") << name;
    WIN32_FIND_DATAA found;
    HANDLE left = ::FindFirstFileA((volume.Root() + "~~rrrp~*").c_str(), &found);
    EXPECT_EQ(left, INVALID_HANDLE_VALUE) << found.cFileName;
    if (left != INVALID_HANDLE_VALUE)
        ::FindClose(left);

    // Held by another program at start: no rows, and the file stays.
    theApp.Services().files.SetAppFolder(folder_.c_str());
    const std::string favorites = folder_ + "\\kvfavorite.m3u";
    ASSERT_TRUE(kova::testing::WriteFile(favorites, song + "\r\n"));
    HANDLE held = ::CreateFileA(favorites.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    StartFrame();
    ::CloseHandle(held);
    EXPECT_EQ(view(1)->List().GetItemCount(), 0);
    StopFrame();
    EXPECT_EQ(kova::testing::ReadFile(favorites), song + "\r\n");
    StartFrame();
    EXPECT_EQ(RowPaths(view(1)), std::vector<std::string>{song});
}

TEST_F(PlayListViewTest, TotalsCountBytesAndTimeOnlyForTheFocusedList)
{
    // 1,263,616 bytes lasting 10:05 over three files.
    std::string a = Fixture("t1.wav", 200), b = Fixture("t2.wav", 200);
    std::string c = Fixture("t3.wav", 205, 1263616 - 3 * 44 - 605 * 2000 - 8);
    CPlayListView* burn = view(2);
    for (const std::string& path : {a, b, c})
        burn->AddFile(path.c_str(), 1);

    EXPECT_EQ(burn->GetTotalSeconds(), 605);
    EXPECT_STREQ(burn->GetTotalsText(), "3 track(s),1,234KB,00:10:05");
    // Adding in the background leaves the pane to the focused list.
    CUIStatusBar* bar = host_->frame()->GetStatusBar();
    view(0)->SetFocus();
    EXPECT_EQ(host_->frame()->m_pFocusPane, view(0));
    CString pane = bar->GetPaneText(bar->CommandToIndex(ID_INDICATOR_FILE));
    EXPECT_STREQ(pane, "0 file(s),0KB,00:00:00");
    burn->AddFile(Fixture("t4.wav", 1).c_str(), 1);
    EXPECT_STREQ(bar->GetPaneText(bar->CommandToIndex(ID_INDICATOR_FILE)), pane);

    // Past 4 GB: a one-second WAV grown sparse to 5 GB counts its bytes.
    std::string huge = Fixture("huge.wav", 1);
    HANDLE file = ::CreateFileA(huge.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored;
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 5LL << 30;
    EXPECT_TRUE(::SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(file));
    ::CloseHandle(file);
    burn->AddFile(huge.c_str(), 1);
    ::DeleteFileA(huge.c_str());
    EXPECT_EQ(burn->List().GetItemCount(), 5);
    // 1,263,616 + 2,044 + 5,368,709,120 bytes; 605 + 1 + 1 seconds.
    EXPECT_STREQ(burn->GetTotalsText(), "5 track(s),5,244,115KB,00:10:07");
}


TEST_F(PlayListViewTest, EngineMessagesMarkTheRowAndScrollItsText)
{
    std::string a = Fixture("ea.wav", 1), b = Fixture("eb.wav", 2);
    CPlayListView* list = view(0);
    list->AddFile(a.c_str(), 1);
    list->AddFile(b.c_str(), 1);
    CListCtrl& rows = list->List();
    rows.SetItemText(1, CPlayListView::kColArtist, "A");
    rows.SetItemText(1, CPlayListView::kColTitle, "T");
    rows.SetItemText(1, CPlayListView::kColYear, "1999");
    CUIStatusBar* bar = host_->frame()->GetStatusBar();

    struct Case {
        int item;
        const char* text;
    };
    const Case cases[] = {{1, "A - T(1999)"}, {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        list->SendMessage(kNotifyItemStarted, static_cast<WPARAM>(c.item));
        EXPECT_EQ(rows.GetItemState(c.item, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
        EXPECT_EQ(rows.GetItemState(c.item, LVIS_SELECTED | LVIS_FOCUSED), UINT(LVIS_SELECTED | LVIS_FOCUSED));
        std::string expected = c.text ? c.text : a;
        EXPECT_EQ(std::string(bar->m_strScrollText).substr(0, expected.size()), expected);
    }
    list->SendMessage(kNotifyStopped);
    for (int i = 0; i < rows.GetItemCount(); ++i)
        EXPECT_EQ(rows.GetItemState(i, static_cast<UINT>(-1)), 0u);
    EXPECT_TRUE(bar->m_strScrollText.IsEmpty());

    // Rows behind the engine: the report is answered at once, the rebuild
    // comes after and marks the item's row.
    engine_->AddPlayListItem(list->GetPlayer(), a.c_str(), "", -1, -1, nullptr);
    list->SendMessage(kNotifyItemStarted, 2);
    EXPECT_EQ(rows.GetItemCount(), 2);
    EXPECT_TRUE(uitest::PumpUntil(host_->frame()->GetSafeHwnd(), [&] { return rows.GetItemCount() == 3; }, 5000));
    EXPECT_EQ(rows.GetItemState(2, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    ExpectInStep(list);
}

BOOL CALLBACK FindDialogOf(HWND hwnd, LPARAM data)
{
    char cls[32];
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd) && ::GetClassNameA(hwnd, cls, sizeof cls) &&
        lstrcmpA(cls, "#32770") == 0) {
        *reinterpret_cast<HWND*>(data) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The first visible dialog box of this process, or null.
HWND FindDialog()
{
    HWND found = nullptr;
    ::EnumWindows(FindDialogOf, reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(PlayListViewTest, OpenFilesRequestIsAnsweredBeforeItsDialog)
{
    CPlayListView* list = view(0);
    EXPECT_EQ(host_->frame()->SendMessage(kMsgOpenFiles, reinterpret_cast<WPARAM>(host_->frame()->GetSafeHwnd())), 0);
    EXPECT_EQ(FindDialog(), nullptr);
    // The dialog opens from the queue; a helper cancels it.
    bool seen = false;
    std::thread closer([&] {
        HWND dialog = nullptr;
        seen = uitest::WaitFor([&] { return (dialog = FindDialog()) != nullptr; }, 10000);
        if (dialog)
            ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    uitest::PumpUntil(host_->frame()->GetSafeHwnd(), [&] { return seen; }, 10000);
    closer.join();
    EXPECT_TRUE(seen);
    EXPECT_EQ(list->List().GetItemCount(), 0);
}

TEST_F(PlayListViewTest, PlayItemRelaysOnlyWhatThePlayerNeeds)
{
    std::string first = Fixture("p1.wav", 1), second = Fixture("p2.wav", 2), gone = Fixture("p3.wav", 1);
    CPlayListView* list = view(0);
    for (const std::string& path : {first, second, gone})
        ASSERT_GE(list->AddFile(path.c_str(), 1), 0);
    ASSERT_TRUE(DeleteAdded(gone));
    // A row whose file is no media at all.
    list->List().InsertItem(3, "004");
    list->List().SetItemText(3, CPlayListView::kColPath, Path("notes.txt").c_str());
    // The Playlist's player stands in for the main player: it never runs its
    // loop, so what PlayItem posts stays queued for the test to read.
    theApp.Services().players.SetMainPlayer(playerOfPlaylist_);

    struct Case {
        const char* what;
        int state;
        int row;
        int result;
        std::vector<int> relayed;
        const char* message;  // after "<path>:"
        const char* current;  // the engine's current item afterwards
    };
    const Case cases[] = {
        {"stopped: Stop, then Play", kStateStopped, 1, 0, {kEventStop, kEventPlay}, nullptr, second.c_str()},
        {"the current row: no Stop", kStateStopped, 1, 0, {kEventPlay}, nullptr, second.c_str()},
        {"playing, another row", kStatePlaying, 0, 0, {kEventStop, kEventPlay}, nullptr, first.c_str()},
        {"paused: only Play", kStatePaused, 1, -1, {kEventPlay}, nullptr, first.c_str()},
        {"a vanished file: the message only", kStateStopped, 2, -1, {}, "Error in getting file information!",
         first.c_str()},
        {"not playable", kStateStopped, 3, -1, {}, nullptr, first.c_str()},
        {"no row", kStateStopped, -1, -1, {}, nullptr, first.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kova::testing::ClearMessageBoxes();
        playerOfPlaylist_->SetState(c.state);
        theApp.Services().players.SetPlayState(0);
        EXPECT_EQ(list->PlayItem(c.row), c.result);
        EXPECT_EQ(TakeEvents(playerOfPlaylist_), c.relayed);
        EXPECT_EQ(theApp.Services().players.PlayState(), c.result == 0 ? 1 : 0);
        if (c.message) {
            CString path;
            list->GetItemPath(c.row, path);
            ASSERT_EQ(MessageBoxes().size(), 1u);
            EXPECT_EQ(MessageBoxes()[0].text, std::string(path) + ":" + c.message);
        } else {
            EXPECT_TRUE(MessageBoxes().empty());
        }
        char current[PlayerEngine::kPathBuffer] = "";
        ASSERT_EQ(engine_->GetCurrentItemPath(playerOfPlaylist_, current), 0);
        EXPECT_STREQ(current, c.current);
    }
    playerOfPlaylist_->SetState(kStateStopped);
    theApp.Services().players.SetMainPlayer(nullptr);
}

// The control with this id anywhere below the window.
struct ControlSearch {
    int id;
    HWND found;
};
BOOL CALLBACK FindControlById(HWND hwnd, LPARAM data)
{
    auto* search = reinterpret_cast<ControlSearch*>(data);
    if (::GetDlgCtrlID(hwnd) == search->id) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Runs "Sa&ve list" on the view while a helper thread types the name into
// the save dialog and presses Save (an empty name: Cancel); false when the
// dialog or its name box was not found.
bool SaveListAs(CPlayListView* list, const std::string& name)
{
    bool typed = false;
    std::thread user([&] {
        HWND dialog = nullptr;
        if (!uitest::WaitFor([&] { return (dialog = FindDialog()) != nullptr; }, 10000))
            return;
        if (name.empty()) {
            typed = true;
            ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // The name box: a combo box in the explorer-style dialog, else an edit.
        ControlSearch search = {0x47c, nullptr};
        ::EnumChildWindows(dialog, FindControlById, reinterpret_cast<LPARAM>(&search));
        if (!search.found) {
            search.id = 0x480;
            ::EnumChildWindows(dialog, FindControlById, reinterpret_cast<LPARAM>(&search));
        }
        if (search.found) {
            ::SendMessageA(search.found, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
            typed = true;
            ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            // The dialog may ask before a replace (it takes a device's name
            // for a file that is there): the user says Yes.
            HWND asked = nullptr;
            uitest::WaitFor(
                [&] {
                    HWND box = ::FindWindowExA(nullptr, nullptr, "#32770", nullptr);
                    for (; box; box = ::FindWindowExA(nullptr, box, "#32770", nullptr))
                        if (::GetWindow(box, GW_OWNER) == dialog && ::IsWindowVisible(box))
                            asked = box;
                    return asked != nullptr || !::IsWindow(dialog);
                },
                10000);
            if (asked)
                ::PostMessageA(asked, WM_COMMAND, IDYES, 0);
        } else {
            ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    list->SendMessage(WM_COMMAND, ID_SAVE_LIST);
    user.join();
    return typed;
}

TEST_F(PlayListViewTest, SavingUnderAnotherListTypeIsRefused)
{
    CPlayListView* list = view(0);
    ASSERT_GE(list->AddFile(Fixture("s1.wav", 1).c_str(), 1), 0);
    // Both are play lists Kova reads; an ".m3u8" written in the ANSI code
    // page would be read back as UTF-8 by every player.
    for (const char* name : {"chosen.pls", "chosen.m3u8"}) {
        SCOPED_TRACE(name);
        const std::string chosen = Path(name);
        kova::testing::ClearMessageBoxes();
        ASSERT_TRUE(SaveListAs(list, chosen));
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, chosen + ":Unsupported file format!");
        EXPECT_EQ(::GetFileAttributesA(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
        // Nor did the refused name become the tab's list file.
        EXPECT_STRNE(list->GetListFile(), chosen.c_str());
    }
}

// A cancelled Save list writes nothing to a list file the user chose: the
// Playlist once saved as a file of the user's keeps that file as it was when
// a song is added and Save list is cancelled (it was rewritten with the new
// song). The Favorites still go to their own file.
TEST_F(PlayListViewTest, ACancelledSaveListWritesNothingTheUserChose)
{
    const std::string first = Fixture("s1.wav", 1), second = Fixture("s2.wav", 1);
    const std::string party = Path("party0.m3u");
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        CPlayListView* list = view(tab);
        ASSERT_GE(list->AddFile(first.c_str(), 1), 0);
        ASSERT_TRUE(SaveListAs(list, party));
        const std::string saved = kova::testing::ReadFile(party);
        ASSERT_EQ(saved, first + "\r\n");
        ASSERT_EQ(list->AddFile(second.c_str(), 1), 1);
        ASSERT_TRUE(SaveListAs(list, ""));
        EXPECT_EQ(kova::testing::ReadFile(party), saved);
        ::DeleteFileA(party.c_str());
    }
    EXPECT_EQ(kova::testing::ReadFile(Path("kvfavorite.m3u")), first + "\r\n" + second + "\r\n");
}

// A list saved under a name that cannot take it is no saved list: on a full
// volume and under a device's name the user is told, and nothing is left
// there. Before, the Playlist, the Favorites and the Burning list all said
// nothing. A list file the user made read-only is not written over when the
// frame closes (Wine run by root let the rename through).
TEST_F(PlayListViewTest, AListThatCannotBeSavedIsToldAndAReadOnlyListStays)
{
    SmallVolume volume(256);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    const std::string song = Fixture("s1.wav", 1);
    const std::string kept = song + "\r\n";
    ASSERT_TRUE(kova::testing::WriteFile(volume.Root() + "kvfavorite.m3u", kept));
    ASSERT_TRUE(volume.Fill(0)) << volume.FreeBytes();
    for (int tab : {0, 1, 2}) {
        ASSERT_EQ(view(tab)->AddFile(song.c_str(), 1), tab == 2 ? -1 : 0);
        ASSERT_EQ(view(tab)->List().GetItemCount(), 1);
        // A name of each tab's own: a file one left would make the dialog ask.
        const std::string full = volume.Root() + "full" + std::to_string(tab) + ".m3u";
        // A device's name is told as Save As tells it.
        for (const auto& told : {std::make_pair(full, ":Create file error!"),
                                 std::make_pair(Path("nul.m3u"), ":a name that cannot be a file here")}) {
            const std::string& name = told.first;
            SCOPED_TRACE(std::to_string(tab) + " " + name);
            kova::testing::ClearMessageBoxes();
            ASSERT_TRUE(SaveListAs(view(tab), name));
            std::vector<std::string> said;
            for (const auto& box : MessageBoxes())
                said.push_back(box.text);
            EXPECT_EQ(said, std::vector<std::string>{name + told.second});
        }
        EXPECT_EQ(::GetFileAttributesA(full.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    WIN32_FIND_DATAA found;
    for (const std::string& folder : {volume.Root(), folder_ + "\\"}) {
        HANDLE left = ::FindFirstFileA((folder + "~~rrrp~*").c_str(), &found);
        EXPECT_EQ(left, INVALID_HANDLE_VALUE) << found.cFileName;
        if (left != INVALID_HANDLE_VALUE)
            ::FindClose(left);
    }

    // Favorites of one song more than the full volume's file names when the
    // frame closes: the file keeps the one it held (a short list's write
    // failed only as it was closed, unseen, and the file was left empty).
    StopFrame();
    theApp.Services().files.SetAppFolder(volume.Root().substr(0, 2).c_str());
    StartFrame();
    ASSERT_EQ(RowPaths(view(1)), std::vector<std::string>{song});
    ASSERT_EQ(view(1)->AddFile(Fixture("s2.wav", 1).c_str(), 1), 1);
    StopFrame();
    EXPECT_EQ(kova::testing::ReadFile(volume.Root() + "kvfavorite.m3u"), kept);

    // The Favorites' file made read-only by the user keeps what it held.
    theApp.Services().files.SetAppFolder(folder_.c_str());
    const std::string favorites = Path("kvfavorite.m3u");
    ASSERT_EQ(kova::testing::ReadFile(favorites), kept);
    ::SetFileAttributesA(favorites.c_str(), FILE_ATTRIBUTE_READONLY);
    StartFrame();
    ASSERT_EQ(view(1)->AddFile(Path("s2.wav").c_str(), 1), 1);
    StopFrame();
    ::SetFileAttributesA(favorites.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(kova::testing::ReadFile(favorites), kept);
    StartFrame();
}

// What the message box seam saw of the working files when a box showed: the
// ones in a folder and the notes for the next start.
struct AtTheBox {
    std::string folder;
    std::vector<std::string> there;
    std::vector<std::string> noted;
};
AtTheBox* g_atTheBox = nullptr;
KovaMessageBoxHandler g_recordBox = nullptr;
int LookAtWorkingFiles(HWND owner, const char* text, const char* caption, UINT type, const wchar_t* wide)
{
    for (const std::string& name : KovaTempNamesIn(g_atTheBox->folder.c_str()))
        g_atTheBox->there.push_back(g_atTheBox->folder + name);
    for (const std::wstring& noted : theApp.NotedWorkingFiles())
        g_atTheBox->noted.push_back(CodePageFromWide(noted, CP_ACP));
    return g_recordBox(owner, text, caption, type, wide);
}

// A new save over a list the user saved before that fails part-way, on a full
// volume or at the rename (another program holds the list file open), leaves
// the earlier list byte for byte and no file of Kova's beside it. While the
// new list is there under its working name, that name is noted for the next
// start: a Kova ended while the user reads why (or in the middle of the
// write) would leave it for good.
TEST_F(PlayListViewTest, AFailedSaveKeepsTheEarlierListAndNotesItsWorkingName)
{
    SmallVolume volume(256);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    const std::string first = Fixture("s1.wav", 1), second = Fixture("s2.wav", 1);
    const std::string earlier = first + "\r\n";
    ASSERT_GE(view(0)->AddFile(first.c_str(), 1), 0);
    ASSERT_EQ(view(0)->AddFile(second.c_str(), 1), 1);
    const std::vector<std::wstring> notedBefore = theApp.NotedWorkingFiles();
    struct Case {
        const char* what;
        bool full;         // else the list file is held open
        const char* told;  // after the list's name, or alone
        bool named;
    } cases[] = {
        {"a full volume", true, ":Create file error!", true},
        {"a list file held open", false, "Error!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = c.full ? volume.Root() : folder_ + "\\";
        const std::string list = folder + "party.m3u";
        ASSERT_TRUE(kova::testing::WriteFile(list, earlier));
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.full) {
            ASSERT_TRUE(volume.Fill(0)) << volume.FreeBytes();
        } else {
            held = ::CreateFileA(list.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        AtTheBox seen;
        seen.folder = folder;
        g_atTheBox = &seen;
        g_recordBox = KovaSetMessageBoxHandler(LookAtWorkingFiles);
        kova::testing::ClearMessageBoxes();
        const bool typed = SaveListAs(view(0), list);
        KovaSetMessageBoxHandler(g_recordBox);
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        ASSERT_TRUE(typed);
        std::vector<std::string> said;
        for (const auto& box : MessageBoxes())
            said.push_back(box.text);
        EXPECT_EQ(said, std::vector<std::string>{(c.named ? list : std::string()) + c.told});
        EXPECT_EQ(kova::testing::ReadFile(list), earlier);
        EXPECT_EQ(KovaTempNamesIn(folder.c_str()), std::vector<std::string>());
        EXPECT_EQ(theApp.NotedWorkingFiles(), notedBefore);
        // Whatever was left there when the user was told is noted.
        for (const std::string& there : seen.there)
            EXPECT_NE(std::find(seen.noted.begin(), seen.noted.end(), there), seen.noted.end()) << there;
        if (!c.full) {
            EXPECT_EQ(seen.there.size(), 1u);
        }
    }
}

// The main player as Kova.exe starts it, playing to the WAV-file output with
// the recording unit as its "MainScreen".
class PlayListViewPlayback : public PlayListViewTest {
protected:
    void SetUp() override
    {
        g_record_ = playertest::g_record;
        playertest::g_record = &record_;
        previousUi_ = GetUnitFactory(UnitName::kMainScreen);
        SetUnitFactory(UnitName::kMainScreen, playertest::NewRecordingUi);
        PlayListViewTest::SetUp();
        engine_->GetContext()->settings->SetString(SettingName::kDefaultDevice, "WfileOutputDevice");
        theApp.Services().players.InitPlayers();
    }
    void TearDown() override
    {
        // The list-holding players go first, then the engine ends the main
        // player and the converter; no view may point at them afterwards.
        view(0)->Bind(0, nullptr, "");
        host_->frame()->SaveAndReleaseWorkspaceLists();
        delete playerOfPlaylist_;
        playerOfPlaylist_ = nullptr;
        KovaPlayerHolder& players = theApp.Services().players;
        players.SetMainPlayer(nullptr);
        players.SetConverter(nullptr);
        players.SetContext(nullptr);
        players.SetEngine(nullptr);
        delete engine_;
        engine_ = nullptr;
        PlayListViewTest::TearDown();
        SetUnitFactory(UnitName::kMainScreen, previousUi_);
        playertest::g_record = g_record_;
    }
    bool Relayed(int code)
    {
        MutexLock hold(record_.lock);
        for (int seen : record_.uiCodes)
            if (seen == code)
                return true;
        return false;
    }

    playertest::Record record_;
    playertest::Record* g_record_ = nullptr;
    UnitFactory previousUi_ = nullptr;
};

// The state image of each row the engine reported started, read the moment
// the view has answered the report. The engine sends the start and posts the
// stop: a short item played to a file ends within one pump of the test, which
// then finds the mark set and cleared again.
class StartWatch {
public:
    explicit StartWatch(CPlayListView* view) : view_(view)
    {
        active_ = this;
        hook_ = ::SetWindowsHookExA(WH_CALLWNDPROCRET, AfterCall, nullptr, ::GetCurrentThreadId());
    }
    ~StartWatch()
    {
        if (hook_)
            ::UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;
    bool Hooked() const { return hook_ != nullptr; }
    // Row and its state image, one pair per report.
    std::vector<std::pair<int, UINT>> seen;

private:
    static LRESULT CALLBACK AfterCall(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && active_ && call->message == kNotifyItemStarted &&
            call->hwnd == active_->view_->GetSafeHwnd()) {
            const int row = static_cast<int>(call->wParam);
            active_->seen.emplace_back(row, active_->view_->List().GetItemState(row, LVIS_STATEIMAGEMASK));
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static StartWatch* active_;
    CPlayListView* view_;
    HHOOK hook_ = nullptr;
};
StartWatch* StartWatch::active_ = nullptr;

TEST_F(PlayListViewPlayback, APlayedRowReachesTheWavOutputUnchanged)
{
    std::string source = Path("tone.wav");
    ASSERT_TRUE(kova::testing::WriteFile(source, ToneWav(44100 / 2)));
    CPlayListView* list = view(0);
    ASSERT_EQ(list->GetPlayer(), theApp.Services().players.MainPlayer());
    int row = list->AddFile(source.c_str(), 1);
    ASSERT_EQ(row, 0);
    StartWatch starts(list);
    ASSERT_TRUE(starts.Hooked());
    ASSERT_EQ(list->PlayItem(row), 0);
    HWND frame = host_->frame()->GetSafeHwnd();
    ASSERT_TRUE(uitest::PumpUntil(frame, [&] { return Relayed(kEventPlayListEnd); }, 30000));
    // The engine reported the item once, and the view marked its row then.
    EXPECT_EQ(starts.seen, (std::vector<std::pair<int, UINT>>{{row, INDEXTOSTATEIMAGEMASK(2)}}));
    // The stop that follows the end takes the mark away.
    EXPECT_TRUE(uitest::PumpUntil(frame, [&] {
        return list->List().GetItemState(row, LVIS_STATEIMAGEMASK) != INDEXTOSTATEIMAGEMASK(2);
    }, 10000));
    std::string written = kova::testing::ReadFile(source + ".out.wav");
    std::string pcm = PcmOf(ToneWav(44100 / 2));
    ASSERT_EQ(PcmOf(written).size(), pcm.size());
    EXPECT_TRUE(PcmOf(written) == pcm);
}

// A song a UTF-8 list names beyond the ANSI code page plays: the player
// opens it by the path its row holds and every sample reaches the output.
TEST_F(PlayListViewPlayback, ASongNamedBeyondTheCodePagePlaysFromItsList)
{
    const std::wstring source = WideFromAnsi(folder_.c_str()) + L"\\\u65e5\u672c \u0416.wav";
    ASSERT_TRUE(kova::testing::WriteFile(source, ToneWav(44100 / 4)));
    const std::string list = Path("songs.m3u8");
    ASSERT_TRUE(kova::testing::WriteFile(list, "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC \xD0\x96.wav\r\n"));
    CPlayListView* view0 = view(0);
    ASSERT_EQ(view0->AddFile(list.c_str(), 1), 0);
    ASSERT_EQ(view0->List().GetItemCount(), 1);
    ASSERT_EQ(view0->PlayItem(0), 0);
    HWND frame = host_->frame()->GetSafeHwnd();
    ASSERT_TRUE(uitest::PumpUntil(frame, [&] { return Relayed(kEventPlayListEnd); }, 30000));
    CString path;
    view0->GetItemPath(0, path);
    const std::string written = kova::testing::ReadFile(std::string(path) + ".out.wav");
    const std::string pcm = PcmOf(ToneWav(44100 / 4));
    ASSERT_EQ(PcmOf(written).size(), pcm.size());
    EXPECT_TRUE(PcmOf(written) == pcm);
}

// The frame on screen with the Burning list's tab in front.
class PlayListViewOnScreen : public PlayListViewTest {
protected:
    void SetUp() override
    {
        PlayListViewTest::SetUp();
        CMainFrame* frame = host_->frame();
        ::SetWindowPos(frame->GetSafeHwnd(), HWND_TOP, 0, 0, 900, 600, SWP_SHOWWINDOW);
        frame->SetForegroundWindow();
        frame->UpdateWindow();
    }
    void Show(int tab)
    {
        host_->frame()->SetActiveWorkspaceView(tab);
        view(tab)->SetFocus();
        view(tab)->UpdateWindow();
        uitest::PumpUntil(host_->frame()->GetSafeHwnd(), [&] { return view(tab)->IsWindowVisible() != FALSE; }, 3000);
    }
    // A point of a cell of a row, on the screen.
    POINT CellPoint(CPlayListView* list, int row, int column)
    {
        CRect cell;
        if (column == 0)
            list->List().GetItemRect(row, &cell, LVIR_LABEL);
        else
            list->List().GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        POINT at = {cell.left + 12, (cell.top + cell.bottom) / 2};
        list->ClientToScreen(&at);
        return at;
    }
    COLORREF PixelAt(CPlayListView* list, POINT client)
    {
        list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        HDC dc = ::GetDC(list->GetSafeHwnd());
        COLORREF colour = ::GetPixel(dc, client.x, client.y);
        ::ReleaseDC(list->GetSafeHwnd(), dc);
        return colour;
    }
};

TEST_F(PlayListViewOnScreen, BurningListCellsAreEditedInPlace)
{
    std::string a = Fixture("cd1.wav", 1);
    CPlayListView* burn = view(2);
    burn->AddFile(a.c_str(), 1);
    Show(2);
    CListCtrl& rows = burn->List();
    HWND top = host_->frame()->GetSafeHwnd();
    auto editor = [&] { return reinterpret_cast<HWND>(rows.SendMessage(LVM_GETEDITCONTROL)); };
    auto doubleClick = [&](int column) {
        POINT at = CellPoint(burn, 0, column);
        uitest::Click(at);
        uitest::Click(at);
        return uitest::PumpUntil(top, [&] { return editor() != nullptr; }, 5000);
    };
    struct Case {
        const char* what;
        int clicked;
        int edited;
        const char* typed;  // null: Escape
        const char* title;
        const char* artist;
    };
    const Case cases[] = {
        {"Artist cell", CPlayListView::kColArtist, CPlayListView::kColArtist, "Singer", "", "Singer"},
        {"No. cell edits the Title", CPlayListView::kColNumber, CPlayListView::kColTitle, "Song", "Song", "Singer"},
        {"empty text keeps the cell", CPlayListView::kColTitle, CPlayListView::kColTitle, "", "Song", "Singer"},
        {"Escape keeps the cell", CPlayListView::kColArtist, CPlayListView::kColArtist, nullptr, "Song", "Singer"},
        {"and the next edit works", CPlayListView::kColTitle, CPlayListView::kColTitle, "Again", "Again", "Singer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(doubleClick(c.clicked));
        EXPECT_EQ(burn->GetEditColumn(), c.edited);
        char shown[64] = "";
        ::GetWindowTextA(editor(), shown, sizeof shown);
        EXPECT_STREQ(shown, rows.GetItemText(0, c.edited));
        if (c.typed) {
            ::SetWindowTextA(editor(), c.typed);
            uitest::Press(VK_RETURN);
        } else {
            uitest::Press(VK_ESCAPE);
        }
        EXPECT_TRUE(uitest::PumpUntil(top, [&] { return editor() == nullptr; }, 5000));
        EXPECT_EQ(burn->GetEditColumn(), -1);
        EXPECT_STREQ(rows.GetItemText(0, CPlayListView::kColTitle), c.title);
        EXPECT_STREQ(rows.GetItemText(0, CPlayListView::kColArtist), c.artist);
        EXPECT_STREQ(rows.GetItemText(0, CPlayListView::kColNumber), "001");
    }
}

TEST_F(PlayListViewOnScreen, MouseDragMovesTheRowWhole)
{
    // A path of 259 characters, the longest a path buffer holds.
    std::string dir = Path("");
    dir += std::string(180 - dir.size(), 'g');
    ::CreateDirectoryA(dir.c_str(), nullptr);
    std::string longName = dir + "\\" + std::string(258 - dir.size() - 4, 'm') + ".wav";
    ASSERT_EQ(longName.size(), 259u);
    ASSERT_TRUE(kova::testing::WriteFile(longName, SilentWav(4)));
    std::string a = Fixture("da.wav", 1), b = Fixture("db.wav", 2), c = Fixture("dc.wav", 3);
    CPlayListView* list = view(0);
    for (const std::string& path : {longName, a, b, c})
        ASSERT_GE(list->AddFile(path.c_str(), 1), 0);
    Show(0);
    CListCtrl& rows = list->List();
    rows.SendMessage(kNotifyItemStarted, 0);
    POINT from = CellPoint(list, 0, CPlayListView::kColTitle);
    POINT to = CellPoint(list, 2, CPlayListView::kColTitle);
    HWND top = host_->frame()->GetSafeHwnd();
    // Between the steps, the list takes what the step queued.
    uitest::Drag(from, to, 6, [&] { uitest::PumpUntil(top, [] { return ::GetQueueStatus(QS_ALLINPUT) == 0; }, 2000); });
    const std::vector<std::string> moved = {a, b, longName, c};
    EXPECT_TRUE(uitest::PumpUntil(top, [&] { return RowPaths(list) == moved; }, 5000));
    ExpectInStep(list);
    // Whole: its media columns and its playing mark came along.
    EXPECT_STREQ(rows.GetItemText(2, CPlayListView::kColTime), "00:00:04");
    EXPECT_EQ(rows.GetItemState(2, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(rows.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(PlayListViewOnScreen, PlayRequestsReachTheMainPlayer)
{
    std::string song = Fixture("fav.wav", 2), gone = Fixture("gone.wav", 1);
    // The Playlist's player stands in for the main player; it is never started.
    theApp.Services().players.SetMainPlayer(playerOfPlaylist_);
    theApp.Services().players.SetPlayState(0);
    char current[PlayerEngine::kPathBuffer] = "";

    CPlayListView* playlist = view(0);
    playlist->AddFile(gone.c_str(), 1);
    ASSERT_TRUE(DeleteAdded(gone));
    kova::testing::ClearMessageBoxes();
    EXPECT_EQ(playlist->PlayItem(0), -1);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, gone + ":Error in getting file information!");
    EXPECT_EQ(playlist->PlayItem(-1), -1);
    EXPECT_EQ(theApp.Services().players.PlayState(), 0);

    // A double click in the Favorites plays the file from the Playlist.
    CPlayListView* favorites = view(1);
    favorites->AddFile(song.c_str(), 1);
    Show(1);
    POINT at = CellPoint(favorites, 0, CPlayListView::kColTitle);
    uitest::Click(at);
    uitest::Click(at);
    EXPECT_TRUE(uitest::PumpUntil(host_->frame()->GetSafeHwnd(),
                                  [&] { return playlist->List().GetItemCount() == 2; }, 5000));
    EXPECT_EQ(RowPaths(playlist), (std::vector<std::string>{gone, song}));
    EXPECT_EQ(theApp.Services().players.PlayState(), 1);
    ASSERT_EQ(engine_->GetCurrentItemPath(playerOfPlaylist_, current), 0);
    EXPECT_STREQ(current, song.c_str());
    // Again: the Playlist's row is reused.
    uitest::Click(at);
    uitest::Click(at);
    uitest::PumpUntil(host_->frame()->GetSafeHwnd(), [] { return ::GetQueueStatus(QS_ALLINPUT) == 0; }, 2000);
    EXPECT_EQ(playlist->List().GetItemCount(), 2);
    theApp.Services().players.SetMainPlayer(nullptr);
}

// A picture whose every line has its own colour.
HBITMAP StripedBitmap()
{
    return TilePicture([](int, int y) { return static_cast<DWORD>((y * 8) << 16 | 0x40 << 8 | 0x20); });
}

COLORREF StripeColour(int line)
{
    return RGB(line * 8, 0x40, 0x20);
}

TEST_F(PlayListViewOnScreen, RowsDrawOverTheTiledPicture)
{
    CPlayListView* list = view(0);
    for (int i = 0; i < 40; ++i)
        list->AddFile(Fixture("row" + std::to_string(i) + ".wav", 1).c_str(), 1);
    Show(0);
    CListCtrl& rows = list->List();
    // Far right of a row: no text there.
    CRect client;
    list->GetClientRect(&client);
    auto besideRow = [&](int row) {
        CRect bounds;
        rows.GetItemRect(row, &bounds, LVIR_BOUNDS);
        return POINT{client.right - 5, bounds.top + 2};
    };
    rows.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(PixelAt(list, besideRow(2)), ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(PixelAt(list, besideRow(1)), ::GetSysColor(COLOR_HIGHLIGHT));

    EXPECT_EQ(list->SetBackgroundBitmap(StripedBitmap()), 1);
    auto expected = [&](POINT at) {
        CRect first;
        rows.GetItemRect(0, &first, LVIR_BOUNDS);
        return StripeColour(((at.y - first.top) % 32 + 32) % 32);
    };
    for (int scroll : {0, 1, 3}) {
        SCOPED_TRACE(scroll);
        if (scroll)
            rows.Scroll(CSize(0, scroll * 16));
        POINT at = besideRow(rows.GetTopIndex() + 2);
        if (rows.GetItemState(rows.GetTopIndex() + 2, LVIS_SELECTED))
            at = besideRow(rows.GetTopIndex() + 3);
        EXPECT_EQ(PixelAt(list, at), expected(at));
    }
    // Highlight and mark still show over the picture.
    rows.EnsureVisible(1, FALSE);
    EXPECT_EQ(PixelAt(list, besideRow(1)), ::GetSysColor(COLOR_HIGHLIGHT));
    CRect bounds;
    rows.GetItemRect(4, &bounds, LVIR_BOUNDS);
    POINT markPoint = {bounds.left + 8, bounds.top + 8};
    COLORREF unmarked = PixelAt(list, markPoint);
    list->SendMessage(kNotifyItemStarted, 4);
    rows.SetItemState(4, 0, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_NE(PixelAt(list, markPoint), unmarked);
    EXPECT_EQ(list->SetBackgroundBitmap(nullptr), 0);
    EXPECT_EQ(PixelAt(list, besideRow(rows.GetTopIndex() + 6)), ::GetSysColor(COLOR_WINDOW));
}

}  // namespace
