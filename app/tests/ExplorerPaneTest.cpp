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
#include <vector>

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

// In a frame 760 or 800 pixels wide (the screenshots' and a small screen's),
// the list's size, type and date columns stand whole beside the names, which
// take what they leave: the date column ends inside the list and each date
// shown fits it, in a folder of short names and in one where a single name is
// wider than the pane.
TEST_F(ExplorerPanes, SizeTypeAndDateStayWholeInView)
{
    const std::string shortNames = CaseFolder("short");
    const std::string longName = CaseFolder("long");
    std::string wide = "A live recording of the whole evening concert in the old town hall";
    while (wide.size() < 150)
        wide += " and more";
    const struct {
        std::string folder;
        std::vector<std::string> files;
        bool crowded;  // a name wider than the pane
    } folders[] = {
        {shortNames, {"Morning song.mp3", "Notes.txt", "Songs.m3u"}, false},
        {longName, {wide.substr(0, 150) + ".mp3", "Short.mp3", "Notes.txt"}, true},
    };
    for (const auto& f : folders)
        for (const std::string& file : f.files)
            ASSERT_TRUE(kova::testing::WriteFile(f.folder + "\\" + file, "RIFF"));
    ASSERT_NO_FATAL_FAILURE(OpenAt(start));
    host->frame()->ShowWindow(SW_SHOW);
    for (int frameWidth : {760, 800}) {
        host->frame()->SetWindowPos(nullptr, 40, 30, frameWidth, 560, SWP_NOZORDER | SWP_NOACTIVATE);
        for (const auto& f : folders) {
            SCOPED_TRACE(std::to_string(frameWidth) + " wide: " + f.folder);
            ASSERT_EQ(tree->SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>(f.folder.c_str())), 1);
            ASSERT_TRUE(PumpUntil([&] { return ItemCount(list) == static_cast<int>(f.files.size()); }, 10000));
            // The rows shown are painted and their names measured; a long
            // one widens its column after the paint.
            list->UpdateWindow();
            PumpUntil([] { return true; }, 0);
            CRect client;
            list->GetClientRect(&client);
            auto width = [&](int col) { return static_cast<int>(list->SendMessage(LVM_GETCOLUMNWIDTH, col)); };
            RECT date = {LVIR_BOUNDS, 3, 0, 0};
            ASSERT_TRUE(list->SendMessage(LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&date)));
            EXPECT_LE(date.right, client.right) << "the date column is cut at the list's edge; the name column is "
                                                << width(0) << " of " << client.Width() << " pixels";
            for (int row = 0; row < ItemCount(list); ++row) {
                char text[128] = "";
                LVITEMA item = {};
                item.iSubItem = 3;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                list->SendMessage(LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
                ASSERT_NE(text[0], 0) << "row " << row << " shows no date";
                // The list keeps a margin on either side of a cell's text.
                const int needs =
                    static_cast<int>(list->SendMessage(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text))) + 12;
                EXPECT_GE(width(3), needs) << text;
            }
            if (f.crowded) {
                EXPECT_EQ(width(0), client.Width() - width(1) - width(2) - width(3)) << "the names take what is left";
            }
        }
    }
    host->frame()->ShowWindow(SW_HIDE);
}

}  // namespace
