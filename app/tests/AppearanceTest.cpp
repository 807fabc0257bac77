/*
 * Writes skin, hidden-file and grid settings to the profile, has a live main frame apply them, and
 * then reads the outcome from the windows themselves. A first pass sets the blue skin with hidden
 * files and grid lines off, and a second pass turns all three round, so the windows must also give
 * up what they took before. Between the passes the background bitmaps are compared, because the
 * workspace lists must not share one handle.
 */
#include "ShellFixture.h"

#include "TestEnv.h"
#include "TestKovaApp.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"
#include "views/PlayListView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {


TEST(Appearance, SettingsReachTheTreeTheListAndTheWorkspaceListsEachWithItsOwnSkinBitmap)
{
    RecordingShell shell;
    // A fatal assertion inside a helper leaves only the helper, so this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(UseBlueSkinFolder(ScratchPath("app")));
    ASSERT_EQ(theApp.SkinLists().FindSkin("BLUE"), 1);

    MainFrameHost host;
    ASSERT_NE(host.frame(), nullptr);
    auto* tree = static_cast<CShellFolderTreeCtrl*>(host.frame()->GetFolderTree());
    auto* list = static_cast<CShellFileListCtrl*>(host.frame()->GetFileList());
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(list, nullptr);
    // What the document template does once the frame stands: the workspace
    // lists' columns and image lists.
    host.frame()->InitialUpdateFrame(nullptr, FALSE);
    auto views = [&] {
        std::vector<CPlayListView*> found;
        for (int tab = CPlayListView::kPlaylist; tab <= CPlayListView::kBurningList; ++tab)
            found.push_back(host.frame()->GetPlayList(tab));
        return found;
    };
    for (CPlayListView* view : views())
        ASSERT_NE(view, nullptr);
    auto grid = [](CWnd* window) { return (window->SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE) & LVS_EX_GRIDLINES) != 0; };

    // The lookup above found the skin as "BLUE" and the profile names it "blue", so both spellings
    // have to lead to it.
    theApp.WriteProfileString("Settings", "Skinno", "blue");
    theApp.WriteProfileInt("Settings", "ShowHidden", 0);
    theApp.WriteProfileInt("Settings", "ShowGrid", 0);
    host.frame()->ApplySettings();
    // Again: each window gives up its own copy, none the other's.
    host.frame()->ApplySettings();
    EXPECT_TRUE(tree->HasBackgroundBitmap());
    EXPECT_STREQ(theApp.SkinLists().SkinName(), "blue");
    EXPECT_EQ(tree->GetEnumFlags() & SHCONTF_INCLUDEHIDDEN, 0u);
    EXPECT_EQ(list->GetEnumFlags() & SHCONTF_INCLUDEHIDDEN, 0u);
    EXPECT_EQ(list->SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE) & LVS_EX_GRIDLINES, 0);
    for (CPlayListView* view : views()) {
        SCOPED_TRACE(view->GetKind());
        EXPECT_TRUE(view->HasBackgroundBitmap());
        EXPECT_FALSE(grid(&view->List()));
    }
    // Every window draws from a live picture of its own.
    host.frame()->UpdateWindow();
    std::vector<HBITMAP> handles;
    for (CPlayListView* view : views()) {
        BITMAP picture = {};
        // GetObject returns the structure's size for a live bitmap and 0 for a deleted one, so a
        // handle freed by the second ApplySettings would show here.
        EXPECT_EQ(::GetObjectA(view->GetBackgroundBitmap(), sizeof picture, &picture), static_cast<int>(sizeof picture));
        EXPECT_EQ(picture.bmWidth, 8);
        for (HBITMAP other : handles)
            EXPECT_NE(view->GetBackgroundBitmap(), other);
        // Each handle is compared with those gathered before it, which covers every pair once.
        handles.push_back(view->GetBackgroundBitmap());
    }

    theApp.WriteProfileString("Settings", "Skinno", "None");
    theApp.WriteProfileInt("Settings", "ShowHidden", 1);
    theApp.WriteProfileInt("Settings", "ShowGrid", 1);
    host.frame()->ApplySettings();
    EXPECT_FALSE(tree->HasBackgroundBitmap());
    EXPECT_NE(tree->GetEnumFlags() & SHCONTF_INCLUDEHIDDEN, 0u);
    EXPECT_NE(list->GetEnumFlags() & SHCONTF_INCLUDEHIDDEN, 0u);
    EXPECT_NE(list->SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE) & LVS_EX_GRIDLINES, 0);
    for (CPlayListView* view : views()) {
        SCOPED_TRACE(view->GetKind());
        EXPECT_FALSE(view->HasBackgroundBitmap());
        EXPECT_TRUE(grid(&view->List()));
    }
}

}  // namespace
