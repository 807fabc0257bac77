// The workspace lists on the real main frame and engine: rows from WAV
// fixtures, the engine playlist behind them, the list files, the totals.
#include "ShellFixture.h"

#include "Player.h"
#include "PlayerEngine.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "bars/UIStatusBar.h"
#include "res/Resource.h"
#include "views/PlayListView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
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

std::string Fixture(const std::string& name, int seconds, unsigned padding = 0)
{
    std::string path = ScratchPath(name);
    EXPECT_TRUE(kova::testing::WriteFile(path, SilentWav(seconds, padding)));
    return path;
}

std::vector<std::string> EnginePaths(Player* player)
{
    std::vector<std::string> paths;
    char item[PlayerEngine::kPathBuffer];
    for (int i = 0; i < theApp.m_pEngine->GetItemCount(player); ++i)
        paths.push_back(theApp.m_pEngine->GetItemPath(player, i, item) == 0 ? item : "?");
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
// fresh engine; the program folder is the test's scratch folder.
class PlayListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.BuildFileTypeTable();
        folder_ = ScratchPath("app");
        ::CreateDirectoryA(folder_.c_str(), nullptr);
        theApp.m_strAppFolder = folder_.c_str();
        engine_ = new PlayerEngine;
        theApp.m_pEngine = engine_;
        kova::testing::ClearMessageBoxes();
        StartFrame();
    }
    void TearDown() override
    {
        StopFrame();
        theApp.m_pEngine = nullptr;
        delete engine_;
        free(theApp.m_pTransferList);
        theApp.m_pTransferList = nullptr;
        kova::testing::SetMessageBoxAnswer(IDOK);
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
    std::string avi = ScratchPath("film.avi");
    kova::testing::WriteFile(avi, "RIFF0000AVI ");
    std::string missing = ScratchPath("gone.wav");
    std::string m3u = ScratchPath("mixed.m3u");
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
    std::string block = b + '\0' + avi + '\0' + '\0';
    theApp.m_pTransferList = static_cast<char*>(malloc(block.size()));
    memcpy(theApp.m_pTransferList, block.data(), block.size());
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

TEST_F(PlayListViewTest, ReorderingMovesRowsWholeAndTheEngineFollows)
{
    // A path of 250 characters, about the longest the engine's playlist holds.
    std::string deep = ScratchPath("");
    std::string dir = deep + std::string(180 - deep.size(), 'd');
    ::CreateDirectoryA(dir.c_str(), nullptr);
    std::string longName = dir + "\\" + std::string(249 - dir.size() - 4, 'n') + ".wav";
    ASSERT_EQ(longName.size(), 250u);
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
    std::string dropped = ScratchPath("dropped.m3u");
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

}

}  // namespace
