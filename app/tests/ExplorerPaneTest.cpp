#include "ShellFixture.h"

#include "TestEnv.h"
#include "TestKovaApp.h"
#include "Pump.h"
#include "frame/ExplorerViews.h"
#include "res/Resource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

int ItemCount(CWnd* list)
{
    return static_cast<int>(list->SendMessage(LVM_GETITEMCOUNT));
}

class ExplorerPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::CreateDirectoryA(start.c_str(), nullptr);
        ::CreateDirectoryA(sub.c_str(), nullptr);
        ASSERT_TRUE(kova::testing::WriteFile(start + "\\one.mp3", "ID3"));
        ASSERT_TRUE(kova::testing::WriteFile(start + "\\notes.txt", "text"));
        ASSERT_TRUE(kova::testing::WriteFile(sub + "\\two.wav", "RIFF"));
        theApp.WriteProfileInt("Settings", "FromFixLocation", 1);
    }
    // The frame with the fixed start folder given, opened as start-up opens it.
    void OpenAt(const std::string& folder)
    {
        theApp.WriteProfileString("Settings", "FixedLocation", folder.c_str());
        host.reset(new DocumentFrameHost);
        ASSERT_NE(host->frame(), nullptr);
        tree = static_cast<CShellFolderTreeCtrl*>(host->frame()->GetFolderTree());
        list = host->frame()->GetFileList();
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(list, nullptr);
        theApp.OpenStartFolder();
    }
    const std::string start = ScratchPath("start");
    const std::string sub = start + "\\Albums";
    RecordingShell shell;
    std::unique_ptr<DocumentFrameHost> host;
    CShellFolderTreeCtrl* tree = nullptr;
    CWnd* list = nullptr;
};

TEST_F(ExplorerPanes, TheListShowsTheStartFolderAndEachFolderTheTreeOpens)
{
    ASSERT_NO_FATAL_FAILURE(OpenAt(start));
    EXPECT_TRUE(PumpUntil([&] { return ItemCount(list) == 3; }, 10000)) << ItemCount(list);
    EXPECT_STRCASEEQ(tree->GetSelectedPath(), start.c_str());

    // Another folder opened in the tree: the list follows.
    ASSERT_EQ(tree->SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>(sub.c_str())), 1);
    EXPECT_TRUE(PumpUntil([&] { return ItemCount(list) == 1; }, 10000)) << ItemCount(list);
    EXPECT_STRCASEEQ(tree->GetSelectedPath(), sub.c_str());
}

TEST_F(ExplorerPanes, WithoutAStartFolderTheListShowsTheTreesTopFolder)
{
    ASSERT_NO_FATAL_FAILURE(OpenAt(""));
    EXPECT_EQ(tree->GetSelectedItem(), tree->GetRootItem());
    EXPECT_TRUE(PumpUntil([&] { return ItemCount(list) > 0; }, 10000));
}

// A start folder far down the tree (below a hundred sibling folders) is in
// sight once the frame is shown, also at a smaller size than the one it was
// opened with (a stored placement): its row lies inside the tree's client
// area, not below it.
TEST_F(ExplorerPanes, TheStartFolderIsInSightOnceTheFrameIsShown)
{
    for (int i = 0; i < 100; ++i) {
        char name[16];
        snprintf(name, sizeof name, "\\a%03d", i);
        ASSERT_TRUE(::CreateDirectoryA((start + name).c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    }
    const std::string deep = start + "\\zz\\last";
    ::CreateDirectoryA((start + "\\zz").c_str(), nullptr);
    ::CreateDirectoryA(deep.c_str(), nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenAt(deep));
    ASSERT_STRCASEEQ(tree->GetSelectedPath(), deep.c_str());
    host->frame()->SetWindowPos(nullptr, 40, 30, 640, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    host->frame()->ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return host->frame()->IsWindowVisible() && tree->IsWindowVisible(); }, 5000));
    PumpUntil([] { return true; }, 0);  // the layout and what it posts
    CRect client, row;
    tree->GetClientRect(&client);
    const auto rows = tree->SendMessage(TVM_GETVISIBLECOUNT);
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 100) << "the tree must be shorter than the folders above the start folder";
    ASSERT_TRUE(tree->GetItemRect(tree->GetSelectedItem(), &row, TRUE));
    EXPECT_GE(row.top, client.top);
    EXPECT_LE(row.bottom, client.bottom) << "row " << row.top << "-" << row.bottom << " below " << client.bottom;
    host->frame()->ShowWindow(SW_HIDE);
}

}  // namespace
