// The shell folder tree on scratch folders of the real namespace (never a
// drive or "/"): folders only, in the shell's order, with leaf buttons that
// go once a folder is opened; refreshes that merge; go to path level by
// level, after a refresh for a folder made outside, and "No path:" for one
// the tree does not list; rename, delete and copy-to through the
// application's seam; watchers that refresh after outside changes, swallow
// the tree's own and stop at once; and the explorer's tree view.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "ModalScript.h"
#include "OleEnvironment.h"
#include "Churn.h"
#include "Pump.h"
#include "CodePages.h"
#include "ScratchDrive.h"
#include "dragdrop/ClipboardFormats.h"
#include "shell/tests/StuckDriveOpener.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "UiTestIds.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shell/ShellTreeView.h"
#include "shell/WatcherThread.h"

#include <direct.h>

#include <algorithm>
#include <map>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// One name as the application's seam records a name list.
std::string One(const std::string& name)
{
    return name + std::string(1, '\0');
}

std::string Scratch(const std::string& name)
{
    return kova::testing::ScratchDir() + name;
}

// A folder of scratch folders, made fresh for each test.
std::string MakeTree(const std::string& root, const std::vector<std::string>& folders)
{
    const std::string base = Scratch(root);
    _mkdir(base.c_str());
    for (const std::string& f : folders)
        _mkdir((base + "\\" + f).c_str());
    return base;
}

// Another program making and removing folders in `base` on and on.
std::function<void()> FolderChurnStep(const std::string& base)
{
    return [base, i = 0]() mutable {
        const std::string f = base + "\\f" + std::to_string(i++ % 5);
        _mkdir(f.c_str());
        _rmdir(f.c_str());
    };
}

// The folder tree of a test: watchers only on the folder it names.
class TestFolderTree : public CShellFolderTreeCtrl {
public:
    void StartWatchers() override
    {
        if (!watchPath.empty())
            StartWatcher(watchPath.c_str());
    }
    BOOL ShowCompColor() const override { return compColor; }
    std::string watchPath;
    BOOL compColor = FALSE;
};

class HintRecorder : public CWnd {
public:
    struct Hint {
        WPARAM hint;
        HTREEITEM item;
        std::string text;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_UITREE_UPDATEHINT) {
            Hint h = {wParam, nullptr, {}};
            if (wParam == 1001)
                h.item = reinterpret_cast<CRefresh*>(lParam)->m_hItem;
            else if (lParam)
                h.text = reinterpret_cast<LPCSTR>(lParam);
            hints.push_back(h);
            return 1;
        }
        if (message == WM_SHELLTREE_LOCATION) {
            locations.push_back(reinterpret_cast<LPITEMIDLIST>(wParam));
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Hint> hints;
    std::vector<LPITEMIDLIST> locations;
};

class ShellTreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.ResetServices();
        kova::testing::ClearMessageBoxes();
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 50, 50, 320, 400, nullptr,
                                     nullptr));
    }
    void TearDown() override
    {
        parent_.DestroyWindow();
        CPidlManager pidls;
        for (LPITEMIDLIST pidl : parent_.locations)
            pidls.FreePidl(pidl);
    }
    void Create(const std::string& watch = std::string())
    {
        tree_.watchPath = watch;
        ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 400), &parent_, 7));
        tree_.SetEnumFlags(SHCONTF_FOLDERS);
        tree_.SetFrameWnd(parent_.GetSafeHwnd());
    }
    // A tree over a fresh folder that watches it, its root expanded.
    std::string WatchedTree(const std::string& name, const std::vector<std::string>& folders)
    {
        const std::string base = MakeTree(name, folders);
        Create(base);
        EXPECT_TRUE(tree_.PopulateFromPath(base.c_str()));
        EXPECT_EQ(tree_.GetWatcherCount(), 1);
        tree_.Expand(tree_.GetRootItem(), TVE_EXPAND);
        return base;
    }
    void Pump()
    {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    std::vector<std::string> Children(HTREEITEM item)
    {
        std::vector<std::string> names;
        for (HTREEITEM c = tree_.GetChildItem(item); c; c = tree_.GetNextSiblingItem(c))
            names.push_back(static_cast<LPCSTR>(tree_.GetItemText(c)));
        return names;
    }
    HTREEITEM Child(HTREEITEM item, const char* text)
    {
        return tree_.FindSiblingByText(tree_.GetChildItem(item), text);
    }
    int ChildrenFlag(HTREEITEM item)
    {
        TVITEMA tv = {};
        tv.mask = TVIF_HANDLE | TVIF_CHILDREN;
        tv.hItem = item;
        tree_.GetItem(&tv);
        return tv.cChildren;
    }
    LRESULT GoTo(const std::string& path)
    {
        return tree_.SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>(path.c_str()));
    }
    std::string SelectedPath() { return static_cast<LPCSTR>(tree_.GetSelectedPath()); }

    HintRecorder parent_;
    TestFolderTree tree_;
};

// Folders only, in the shell's order, each with a record that names it; the
// root is the folder the tree was opened on.
TEST_F(ShellTreeFixture, FillsFoldersInTheShellsOrder)
{
    const std::string base = MakeTree("fill", {"Rock", "jazz", "Blues", "Rock\\Live"});
    kova::testing::WriteFile(base + "\\notes.txt", "x");
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM root = tree_.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree_.GetItemText(root), "fill");
    EXPECT_EQ(Children(root), (std::vector<std::string>{"Blues", "jazz", "Rock"}));
    CString path;
    tree_.GetItemPath(path, Child(root, "Rock"));
    EXPECT_STREQ(path, (base + "\\Rock").c_str());
    ShellTreeItem* record = tree_.GetShellItem(Child(root, "jazz"));
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->pParentFolder, nullptr);
    EXPECT_EQ(CPidlManager::CountItems(record->pidlRel), 1u);
    EXPECT_EQ(tree_.GetItemPidl(Child(root, "jazz")), record->pidlAbs);
    EXPECT_EQ(tree_.GetRootPath(), base.c_str());
}

// A folder without sub-folders keeps its button until it is opened; then it
// goes. One with sub-folders keeps it.
TEST_F(ShellTreeFixture, LeafButtonsGoWhenOpened)
{
    const std::string base = MakeTree("leaf", {"empty", "full", "full\\inner"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM empty = Child(tree_.GetRootItem(), "empty"), full = Child(tree_.GetRootItem(), "full");
    ASSERT_TRUE(empty && full);
    EXPECT_EQ(ChildrenFlag(empty), 1);
    tree_.Expand(empty, TVE_EXPAND);
    EXPECT_EQ(ChildrenFlag(empty), 0);
    tree_.Expand(full, TVE_EXPAND);
    EXPECT_EQ(Children(full), (std::vector<std::string>{"inner"}));
    // A refresh keeps the button of a folder that has sub-folders, opened or not.
    HTREEITEM inner = Child(full, "inner");
    _mkdir((base + "\\full\\inner\\deeper").c_str());
    tree_.RefreshChildren(tree_.GetRootItem());
    EXPECT_EQ(ChildrenFlag(inner), 1);
    EXPECT_EQ(ChildrenFlag(tree_.GetRootItem()), 1);
}

// A refresh merges: a folder renamed outside leaves and comes back at its
// sorted place under its new name, the others keep their items and their
// expansion.
TEST_F(ShellTreeFixture, RefreshMergesChanges)
{
    const std::string base = MakeTree("merge", {"a", "b", "c", "a\\a1"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM root = tree_.GetRootItem();
    HTREEITEM a = Child(root, "a");
    tree_.Expand(a, TVE_EXPAND);
    ASSERT_TRUE(::MoveFileA((base + "\\b").c_str(), (base + "\\d").c_str()));
    _mkdir((base + "\\bb").c_str());
    tree_.RefreshChildren(root);
    EXPECT_EQ(Children(root), (std::vector<std::string>{"a", "bb", "c", "d"}));
    EXPECT_EQ(Child(root, "a"), a);
    EXPECT_TRUE(tree_.GetItemState(a, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(Children(a), (std::vector<std::string>{"a1"}));
}

// Go to path opens every level below the root, selects the last and tells
// the parent and the frame; a folder made after the fill is found after one
// refresh; a path that does not parse does nothing; one the tree does not
// list (hidden, with hidden folders left out) ends in "No path:".
TEST_F(ShellTreeFixture, GoToPathOpensLevelByLevel)
{
    const std::string base = MakeTree("goto", {"one", "one\\two", "one\\two\\three", "other"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    Pump();
    parent_.hints.clear();
    EXPECT_EQ(GoTo(base + "\\one\\two\\three"), 1);
    EXPECT_EQ(SelectedPath(), base + "\\one\\two\\three");
    ASSERT_FALSE(parent_.hints.empty());
    EXPECT_EQ(parent_.hints.back().hint, 1001u);
    EXPECT_EQ(parent_.hints.back().item, tree_.GetSelectedItem());
    Pump();
    ASSERT_FALSE(parent_.locations.empty());
    CPidlManager pidls;
    EXPECT_NE(parent_.locations.back(), tree_.GetItemPidl(tree_.GetSelectedItem()));  // a copy
    EXPECT_TRUE(pidls.IsEqualPidl(nullptr, parent_.locations.back(), tree_.GetItemPidl(tree_.GetSelectedItem())));

    _mkdir((base + "\\other\\made later").c_str());
    EXPECT_EQ(GoTo(base + "\\other\\made later"), 1);
    EXPECT_EQ(SelectedPath(), base + "\\other\\made later");
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());

    EXPECT_EQ(GoTo(base + "\\no such folder"), 0);
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());

    const std::string hidden = base + "\\one\\secret";
    _mkdir(hidden.c_str());
    ::SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GoTo(hidden), 1);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No path:" + hidden);
    EXPECT_EQ(SelectedPath(), base + "\\other\\made later");  // the refresh opened the selection again
}

// Finding a folder's item follows the folder's own branch: the same names
// in a sibling branch opened before it, a folder whose branch is not open,
// a start that is not on the folder's path and the start itself find
// nothing wrong.
TEST_F(ShellTreeFixture, FindsAFolderOnItsOwnBranchOnly)
{
    const std::string base = MakeTree("find", {"a", "a\\x", "a\\x\\y", "b", "b\\x", "b\\x\\y", "c", "c\\z"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM root = tree_.GetRootItem();
    auto at = [&](std::initializer_list<const char*> names) {
        HTREEITEM item = root;
        for (const char* name : names)
            item = item ? Child(item, name) : nullptr;
        return item;
    };
    for (auto names : {std::initializer_list<const char*>{"a"}, {"a", "x"}, {"b"}, {"b", "x"}}) {
        HTREEITEM item = at(names);
        ASSERT_NE(item, nullptr);
        tree_.Expand(item, TVE_EXPAND);
    }
    HTREEITEM b = at({"b"}), bx = at({"b", "x"}), bxy = at({"b", "x", "y"});
    ASSERT_TRUE(b && bx && bxy && at({"a", "x", "y"}));
    struct Case {
        const char* what;
        HTREEITEM start;
        std::string path;
        HTREEITEM found;
    } cases[] = {
        {"below a sibling branch of the same names", root, base + "\\b\\x\\y", bxy},
        {"from an item on the way", b, base + "\\b\\x\\y", bxy},
        {"a folder whose branch is not open", root, base + "\\c\\z", nullptr},
        {"a start not on the folder's path", at({"a"}), base + "\\b\\x", nullptr},
        {"the start itself", bx, base + "\\b\\x", nullptr},
    };
    CPidlManager pidls;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LPITEMIDLIST pidl = nullptr;
        ASSERT_TRUE(SUCCEEDED(pidls.ParseDisplayName(c.path.c_str(), &pidl, nullptr)));
        EXPECT_EQ(tree_.FindChildByPidl(c.start, pidl), c.found);
        pidls.FreePidl(pidl);
    }
}

// Each folder shows the shell's own icons, closed and open, asked for when
// the item is first drawn rather than when the folder is filled.
TEST_F(ShellTreeFixture, FoldersShowTheShellsIcons)
{
    const std::string base = MakeTree("icons", {"plain", "plain\\inner", "other"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM root = tree_.GetRootItem();
    tree_.Expand(Child(root, "plain"), TVE_EXPAND);
    for (const char* name : {"plain", "plain\\inner", "other"}) {
        SCOPED_TRACE(name);
        const std::string path = base + "\\" + name;
        int expected[2] = {};
        for (int open = 0; open < 2; open++) {
            SHFILEINFOA info = {};
            ASSERT_NE(::SHGetFileInfoA(path.c_str(), 0, &info, sizeof info,
                                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0)),
                      0u);
            expected[open] = info.iIcon;
        }
        HTREEITEM item = std::string(name) == "plain\\inner" ? Child(Child(root, "plain"), "inner") : Child(root, name);
        ASSERT_NE(item, nullptr);
        TVITEMA tv = {};
        tv.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        tv.hItem = item;
        ASSERT_TRUE(tree_.GetItem(&tv));
        EXPECT_EQ(tv.iImage, expected[0]);
        EXPECT_EQ(tv.iSelectedImage, expected[1]);
    }
}

// Renames go beside the old folder (a parent of the same name stays), the
// label stays only when the shell renamed; delete asks for the trash
// without Shift and takes the item away.
TEST_F(ShellTreeFixture, RenameAndDeleteThroughTheShell)
{
    const std::string base = MakeTree("Music", {"Music", "Taken"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM inner = Child(tree_.GetRootItem(), "Music");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(tree_.CanRename(inner, "Rock"));
    ASSERT_EQ(theUIApp.shellOps.size(), 1u);
    EXPECT_EQ(theUIApp.shellOps[0].func, static_cast<UINT>(FO_RENAME));
    EXPECT_EQ(theUIApp.shellOps[0].from, One(base + "\\Music"));
    EXPECT_EQ(theUIApp.shellOps[0].to, One(base + "\\Rock"));
    EXPECT_NE(::GetFileAttributesA((base + "\\Rock").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(tree_.IsNotifyOnChange());  // the change the rename makes is the tree's own
    CString path;
    tree_.GetItemPath(path, inner);
    EXPECT_STREQ(path, (base + "\\Rock").c_str());

    // A name that is taken: the shell refuses and the label stays as it was.
    theUIApp.shellOps.clear();
    EXPECT_FALSE(tree_.CanRename(inner, "Taken"));

    tree_.SelectItem(inner);
    tree_.SendMessage(WM_UITREE_DELETE);
    ASSERT_FALSE(theUIApp.shellOps.empty());
    EXPECT_EQ(theUIApp.shellOps.back().func, static_cast<UINT>(FO_DELETE));
    EXPECT_TRUE(theUIApp.shellOps.back().flags & FOF_ALLOWUNDO);
    EXPECT_EQ(theUIApp.shellOps.back().from, One(base + "\\Rock"));
    EXPECT_EQ(::GetFileAttributesA((base + "\\Rock").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Children(tree_.GetRootItem()), (std::vector<std::string>{"Taken"}));
}

// A delete the user cancels in the shell's question (the shell answers 0
// with fAnyOperationsAborted) leaves the folder and its item.
TEST_F(ShellTreeFixture, ACancelledDeleteKeepsTheItem)
{
    const std::string base = MakeTree("cancelled", {"kept"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM kept = Child(tree_.GetRootItem(), "kept");
    ASSERT_NE(kept, nullptr);
    tree_.SelectItem(kept);
    theUIApp.cancelShellOps = true;
    tree_.SendMessage(WM_UITREE_DELETE);
    ASSERT_EQ(theUIApp.shellOps.size(), 1u);
    EXPECT_EQ(theUIApp.shellOps[0].func, static_cast<UINT>(FO_DELETE));
    EXPECT_NE(::GetFileAttributesA((base + "\\kept").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Children(tree_.GetRootItem()), (std::vector<std::string>{"kept"}));
}

// The tree's root and a drive's root are never deleted, renamed, cut or
// moved: the user is told, and the shell never sees them. A folder of the
// file system is. The drive is a letter of the test's own over a scratch
// folder.
TEST_F(ShellTreeFixture, RootsAreNeverDeletedRenamedOrMoved)
{
    const std::string base = MakeTree("roots", {"disk", "disk\\inner", "plain", "T"});
    kova::testing::WriteFile(base + "\\disk\\keep.txt", "kept");
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM root = tree_.GetRootItem();
    EXPECT_TRUE(tree_.ItemAllows(Child(root, "plain"), SFGAO_CANDELETE));
    EXPECT_TRUE(tree_.ItemAllows(Child(root, "plain"), SFGAO_CANRENAME));

    struct Target {
        const char* what;
        HTREEITEM item;
        std::string shown;  // the name the message gives
    };
    std::vector<Target> targets = {{"the tree's root", root, base}};
    uitest::ScratchDrive drive(base + "\\disk");
    std::unique_ptr<TestFolderTree> computer;
    HintRecorder computerParent;
    if (!drive.Root().empty()) {
        // A second tree over the computer's folder shows the drive.
        ASSERT_TRUE(computerParent.CreateEx(0, AfxRegisterWndClass(0), "c", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
        computer.reset(new TestFolderTree);
        ASSERT_TRUE(computer->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &computerParent, 8));
        computer->SetEnumFlags(SHCONTF_FOLDERS);
        ASSERT_TRUE(computer->Populate(nullptr, CSIDL_DRIVES));
        for (HTREEITEM c = computer->GetChildItem(computer->GetRootItem()); c; c = computer->GetNextSiblingItem(c)) {
            CString path;
            computer->GetItemPath(path, c);
            if (std::string(path) == drive.Root())
                targets.push_back({"a drive", c, drive.Root()});
        }
        ASSERT_EQ(targets.size(), 2u) << "the computer shows the drive";
    }
    for (const Target& t : targets) {
        CShellFolderTreeCtrl& owner = t.item == root ? static_cast<CShellFolderTreeCtrl&>(tree_) : *computer;
        kova::testing::ClearMessageBoxes();
        for (ULONG capability : std::vector<ULONG>{SFGAO_CANDELETE, SFGAO_CANRENAME, SFGAO_CANMOVE, SFGAO_CANCOPY})
            EXPECT_FALSE(owner.ItemAllows(t.item, capability)) << t.what;
        owner.SelectItem(t.item);
        owner.SendMessage(WM_UITREE_DELETE);
        owner.OnDeleteRequest(t.item);
        EXPECT_FALSE(owner.CanRename(t.item, "Renamed")) << t.what;
        EXPECT_EQ(owner.FileOperation(nullptr, UI_TRANSFER_CUT), -1) << t.what;
        EXPECT_EQ(owner.FileOperation((base + "\\T").c_str(), 8), -1) << t.what;
        auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(boxes.size(), 5u) << t.what;
        EXPECT_EQ(boxes[0].text, t.shown + " cannot be deleted.") << t.what;
        EXPECT_EQ(boxes[2].text, t.shown + " cannot be renamed.") << t.what;
        EXPECT_EQ(boxes[4].text, t.shown + " cannot be moved.") << t.what;
    }
    // A drag of the tree's own that moves a drive's root anywhere is refused too.
    if (computer) {
        EXPECT_FALSE(computer->MoveFolder(targets[1].item, computer->GetRootItem()));
    }
    EXPECT_TRUE(theUIApp.shellOps.empty());
    EXPECT_EQ(kova::testing::ReadFile(base + "\\disk\\keep.txt"), "kept");
    EXPECT_NE(::GetFileAttributesA((base + "\\disk\\inner").c_str()), INVALID_FILE_ATTRIBUTES);
    computer.reset();
    computerParent.DestroyWindow();
}

// A tree rename takes a plain name only (a separator or ".." moved the
// folder elsewhere); after renaming an opened folder, every item below it
// names the folder under its new name, and acts on it.
TEST_F(ShellTreeFixture, RenameTakesPlainNamesAndCarriesTheItemsBelow)
{
    const std::string base = MakeTree("renamed", {"Music", "Music\\Rock", "Music\\Rock\\Live", "Music\\Rock\\Gone"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM music = Child(tree_.GetRootItem(), "Music");
    ASSERT_NE(music, nullptr);
    for (const char* name : {"..\\Escaped", "..", ".", "a/b", "a\\b", "c:x", "a*", "a?", "a|b", "<a>", "\"a\"", " "}) {
        EXPECT_FALSE(tree_.CanRename(music, name)) << name;
        EXPECT_TRUE(theUIApp.shellOps.empty()) << name;
    }
    EXPECT_NE(::GetFileAttributesA((base + "\\Music").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesA(Scratch("Escaped").c_str()), INVALID_FILE_ATTRIBUTES);

    // A name a file beside it has: refused, and the user is told why.
    ASSERT_TRUE(kova::testing::WriteFile(base + "\\taken.txt", "x"));
    kova::testing::ClearMessageBoxes();
    EXPECT_FALSE(tree_.CanRename(music, "taken.txt"));
    EXPECT_TRUE(theUIApp.shellOps.empty());
    ASSERT_EQ(kova::testing::MessageBoxes().size(), 1u);
    EXPECT_EQ(kova::testing::MessageBoxes()[0].text,
              "taken.txt cannot be renamed: a file or folder of that name is there already.");

    tree_.Expand(music, TVE_EXPAND);
    HTREEITEM rock = Child(music, "Rock");
    ASSERT_NE(rock, nullptr);
    tree_.Expand(rock, TVE_EXPAND);
    // The user edits the label; its end asks the tree.
    tree_.SetFocus();
    CEdit* edit = tree_.EditLabel(music);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("Songs");
    tree_.SendMessage(TVM_ENDEDITLABELNOW, FALSE);
    EXPECT_EQ(tree_.GetItemText(music), "Songs");
    ASSERT_NE(::GetFileAttributesA((base + "\\Songs\\Rock\\Live").c_str()), INVALID_FILE_ATTRIBUTES);
    const struct {
        HTREEITEM item;
        std::string path;
    } below[] = {{music, base + "\\Songs"}, {rock, base + "\\Songs\\Rock"}, {Child(rock, "Live"), base + "\\Songs\\Rock\\Live"}};
    for (const auto& b : below) {
        CString path;
        tree_.GetItemPath(path, b.item);
        EXPECT_EQ(std::string(path), b.path);
    }
    // The folders the items hold lead to the renamed folder too: a delete
    // below it takes that folder, a refresh finds its children.
    tree_.SelectItem(Child(rock, "Gone"));
    tree_.SendMessage(WM_UITREE_DELETE);
    EXPECT_EQ(::GetFileAttributesA((base + "\\Songs\\Rock\\Gone").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Children(rock), std::vector<std::string>{"Live"});
    _mkdir((base + "\\Songs\\Rock\\New").c_str());
    tree_.RefreshChildren(rock);
    EXPECT_EQ(Children(rock), (std::vector<std::string>{"Live", "New"}));
}

// The label edited in place renames the folder to what the user typed,
// whatever the ANSI code page holds: the box shows the name the folder has,
// the folder on disk takes the typed name exactly, the label shows it, and
// the sibling that the "?" of its ANSI form would match stays as it was. A
// name taken already is refused with the message that names it.
TEST_F(ShellTreeFixture, ALabelRenamesTheFolderToTheNameTyped)
{
    const struct {
        const wchar_t* name;
        const wchar_t* sibling;
    } cases[] = {
        {L"\u00c5ngstr\u00f6m", L"Angstrom"},                  // Latin-1: the code page holds it
        {L"caf\u00e9 \u65e5\u672c", L"caf\u00e9 ab"},          // ANSI form "caf\u00e9 ??"
        {L"\u041f\u0440\u0438\u0432\u0435\u0442", L"abcdef"},  // Cyrillic
        {L"\u65e5\u672c\u8a9e", L"abc"},                       // CJK
        {L"e\u0301te\u0301", L"eatec"},                        // combining marks
    };
    const std::string base = MakeTree("labels", {"old", "other"});
    const std::wstring wideBase = WideFromAnsi(base.c_str());
    const auto there = [&](const std::wstring& name) {
        return ::GetFileAttributesW((wideBase + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    const auto label = [&](HTREEITEM item) { return TreeItemText(tree_.GetSafeHwnd(), item); };
    // The user edits the label: the box shows (returned) what it holds, the
    // text typed ends the edit.
    const auto edit = [&](HTREEITEM item, const std::wstring& typed) {
        tree_.SetFocus();
        CEdit* box = tree_.EditLabel(item);
        EXPECT_NE(box, nullptr);
        if (!box)
            return std::wstring();
        WCHAR shown[MAX_PATH] = L"";
        ::GetWindowTextW(box->GetSafeHwnd(), shown, MAX_PATH);
        ::SetWindowTextW(box->GetSafeHwnd(), typed.c_str());
        tree_.SendMessage(TVM_ENDEDITLABELNOW, FALSE);
        return std::wstring(shown);
    };
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<LPCSTR>(CString(c.name)));
        ASSERT_TRUE(::CreateDirectoryW((wideBase + L"\\" + c.sibling).c_str(), nullptr));
        tree_.RefreshChildren(tree_.GetRootItem());
        HTREEITEM item = Child(tree_.GetRootItem(), "old");
        HTREEITEM other = Child(tree_.GetRootItem(), "other");
        ASSERT_TRUE(item && other);

        EXPECT_EQ(edit(item, c.name), L"old");
        EXPECT_TRUE(there(c.name));
        EXPECT_FALSE(there(L"old"));
        EXPECT_TRUE(there(c.sibling));
        EXPECT_EQ(label(item), c.name);
        EXPECT_EQ(tree_.GetItemWidePath(item), wideBase + L"\\" + c.name);

        // Onto that name again: refused, the user told by the name as it is.
        kova::testing::ClearMessageBoxes();
        edit(other, c.name);
        EXPECT_TRUE(there(L"other"));
        EXPECT_EQ(label(other), L"other");
        ASSERT_EQ(kova::testing::MessageBoxes().size(), 1u) << "the refusal, said once";
        EXPECT_EQ(kova::testing::MessageBoxes()[0].wide,
                  std::wstring(c.name) + L" cannot be renamed: a file or folder of that name is there already.");

        // From that name: the box shows it whole, and it goes, its sibling stays.
        EXPECT_EQ(edit(item, L"old"), c.name);
        EXPECT_TRUE(there(L"old"));
        EXPECT_FALSE(there(c.name));
        EXPECT_TRUE(there(c.sibling));
        EXPECT_EQ(label(item), L"old");
        ASSERT_TRUE(::RemoveDirectoryW((wideBase + L"\\" + c.sibling).c_str()));
    }
}

// A rename or a move the shell did not do (the user cancelled its question,
// or the target went behind Kova's back) leaves the item as it was: its
// label, the folder it names, its place in the tree, and a watcher that
// reports the next outside change.
TEST_F(ShellTreeFixture, ARenameOrMoveNotDoneLeavesTheItem)
{
    const struct {
        const char* what;
        bool cancel;        // the shell answers "aborted"
        bool targetGone;    // another program removed the target first
        bool rename;        // else a move into "target"
    } cases[] = {
        {"a rename the user cancelled", true, false, true},
        {"a move the user cancelled", true, false, false},
        {"a move into a folder gone", false, true, false},
    };
    const std::string base = MakeTree("notdone", {"src", "src\\inner", "target"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        _mkdir((base + "\\target").c_str());
        tree_.RefreshChildren(tree_.GetRootItem());
        HTREEITEM src = Child(tree_.GetRootItem(), "src");
        HTREEITEM target = Child(tree_.GetRootItem(), "target");
        ASSERT_TRUE(src && target);
        if (c.targetGone) {
            ASSERT_TRUE(::RemoveDirectoryA((base + "\\target").c_str()));
        }
        theUIApp.cancelShellOps = c.cancel;
        if (c.rename) {
            tree_.SetFocus();
            CEdit* edit = tree_.EditLabel(src);
            ASSERT_NE(edit, nullptr);
            edit->SetWindowText("Renamed");
            tree_.SendMessage(TVM_ENDEDITLABELNOW, FALSE);
        } else {
            EXPECT_FALSE(tree_.MoveFolder(src, target));
        }
        theUIApp.cancelShellOps = false;
        EXPECT_EQ(Child(tree_.GetRootItem(), "src"), src);
        EXPECT_EQ(std::string(tree_.GetItemText(src)), "src");
        CString path;
        tree_.GetItemPath(path, src);
        EXPECT_EQ(std::string(path), base + "\\src");
        EXPECT_NE(::GetFileAttributesA((base + "\\src\\inner").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(tree_.IsNotifyOnChange()) << "the watcher stays deaf to the next outside change";
    }
    EXPECT_EQ(::GetFileAttributesA((base + "\\Renamed").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesA((base + "\\target\\src").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A delete the shell could do only in part (a file inside is held open by
// another program) leaves the folder's item: the folder is still there.
TEST_F(ShellTreeFixture, AFolderTheShellCouldNotDeleteKeepsItsItem)
{
    const std::string base = MakeTree("held", {"busy"});
    kova::testing::WriteFile(base + "\\busy\\open.txt", "x");
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HANDLE held = ::CreateFileA((base + "\\busy\\open.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    tree_.SelectItem(Child(tree_.GetRootItem(), "busy"));
    tree_.SendMessage(WM_UITREE_DELETE);
    ::CloseHandle(held);
    ASSERT_EQ(theUIApp.shellOps.size(), 1u);
    const bool there = ::GetFileAttributesA((base + "\\busy").c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(Child(tree_.GetRootItem(), "busy") != nullptr, there);
}

// A folder something still holds open (the file list watches the folder the
// tree selects) is only pending deletion once the shell deleted it: its item
// goes, and the folder leaves the disk when the handle closes.
TEST_F(ShellTreeFixture, AFolderDeletedWhileWatchedLosesItsItem)
{
    const std::string base = MakeTree("watched", {"shown"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HANDLE watch = ::FindFirstChangeNotificationA((base + "\\shown").c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(watch, INVALID_HANDLE_VALUE);
    tree_.SelectItem(Child(tree_.GetRootItem(), "shown"));
    tree_.SendMessage(WM_UITREE_DELETE);
    EXPECT_EQ(Child(tree_.GetRootItem(), "shown"), nullptr);
    ::FindCloseChangeNotification(watch);
    EXPECT_EQ(::GetFileAttributesA((base + "\\shown").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A watcher stuck opening its drive's notification (a drive that does not
// answer) never holds the tree up: the stop gives up after its bound and
// the thread ends on its own later.
TEST_F(ShellTreeFixture, AWatcherStuckOnADriveIsLeftBehind)
{
    const std::string base = MakeTree("stuck", {"a"});
    Create();
    const int live = CWatcherRun::LiveCount();
    {
        uitest::StuckDriveOpener stuck;
        tree_.SetWatcherStopWait(300);
        ASSERT_TRUE(tree_.StartWatcher(base.c_str()));
        ASSERT_TRUE(tree_.StartWatcher((base + "\\a").c_str()));
        ASSERT_TRUE(uitest::WaitFor([&] { return stuck.Blocked() == 2; }));
        EXPECT_EQ(tree_.StopWatchers(), 2);
        // The drive still has not answered: the stop gave up on the watchers
        // instead of waiting for them.
        EXPECT_EQ(stuck.Answered(), 0) << "the stop waited for the stuck watchers";
        tree_.DestroyWindow();
    }
    EXPECT_EQ(tree_.GetWatcherCount(), 0);
    EXPECT_TRUE(uitest::WaitFor([&] { return CWatcherRun::LiveCount() == live; })) << "the threads never ended";
}

// Name lists end in two NULs whatever their length.
TEST(ShellNameLists, EndInTwoNuls)
{
    for (size_t length : {0u, 1u, 258u, 259u, 300u}) {
        const std::string name(length, 'x');
        std::vector<char> list = ShellNameList(name.c_str());
        ASSERT_EQ(list.size(), length + 2) << length;
        EXPECT_EQ(list[length], '\0');
        EXPECT_EQ(list[length + 1], '\0');
        EXPECT_EQ(std::string(list.data()), name);
    }
}

// Copy to puts the folder inside the target under its own name; cut and
// copy hand the application its path.
TEST_F(ShellTreeFixture, CopyToLandsInsideTheTarget)
{
    const std::string base = MakeTree("copyto", {"A", "T", "T\\old"});
    kova::testing::WriteFile(base + "\\A\\song.mp3", "x");
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    tree_.SelectItem(Child(tree_.GetRootItem(), "A"));
    EXPECT_EQ(tree_.FileOperation((base + "\\T").c_str(), 7), 0);
    ASSERT_EQ(theUIApp.shellOps.size(), 1u);
    EXPECT_EQ(theUIApp.shellOps[0].from, One(base + "\\A"));
    EXPECT_EQ(theUIApp.shellOps[0].to, One(base + "\\T\\A"));
    EXPECT_NE(::GetFileAttributesA((base + "\\T\\A\\song.mp3").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesA((base + "\\T\\song.mp3").c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_EQ(tree_.FileOperation(nullptr, UI_TRANSFER_CUT), 0);
    EXPECT_EQ(theUIApp.m_nTransferMode, UI_TRANSFER_CUT);
    ASSERT_NE(theUIApp.m_pTransferList, nullptr);
    EXPECT_STREQ(CString(theUIApp.m_pTransferList), (base + "\\A").c_str());
    EXPECT_EQ(theUIApp.m_pTransferList[base.size() + 3], L'\0');
    tree_.SelectItem(nullptr);
    EXPECT_EQ(tree_.FileOperation((base + "\\T").c_str(), 7), -1);
}

// A folder made outside appears once the watcher has seen it; the change
// that follows the tree's own rename is swallowed.
TEST_F(ShellTreeFixture, WatchersRefreshAfterOutsideChanges)
{
    const std::string base = MakeTree("watch", {"a", "a\\first", "b"});
    Create(base);
    EXPECT_EQ(tree_.GetWatcherCount(), 0) << "watchers before the first fill";
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    ASSERT_EQ(tree_.GetWatcherCount(), 1);
    HTREEITEM root = tree_.GetRootItem();
    HTREEITEM a = Child(root, "a");
    tree_.Expand(a, TVE_EXPAND);
    _mkdir((base + "\\a\\made outside").c_str());
    EXPECT_TRUE(uitest::PumpUntil(parent_.GetSafeHwnd(), [&] { return Child(a, "made outside") != nullptr; }));
    ASSERT_FALSE(parent_.hints.empty());
    EXPECT_EQ(parent_.hints.back().hint, 1004u);
    EXPECT_EQ(parent_.hints.back().text, base);

    EXPECT_TRUE(tree_.CanRename(Child(root, "b"), "c"));
    EXPECT_TRUE(uitest::PumpUntil(parent_.GetSafeHwnd(), [&] { return tree_.IsNotifyOnChange(); }));
    const size_t hints = parent_.hints.size();
    Pump();
    EXPECT_EQ(parent_.hints.size(), hints);  // swallowed: no refresh reported
    EXPECT_EQ(tree_.StopWatchers(), 1);
    EXPECT_EQ(tree_.GetWatcherCount(), 0);
}

// A folder removed by another program while it is selected: the tree goes
// to the nearest folder above it that is there still, never to a sibling
// (whose files the list would show).
TEST_F(ShellTreeFixture, ASelectedFolderRemovedOutsideSelectsTheNearestFolderAbove)
{
    const struct {
        const char* removed;
        const char* selected;  // after; "" the root
    } cases[] = {{"a\\one", "a"}, {"a", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        const std::string base = MakeTree(std::string("removed") + (*c.selected ? "1" : "2"),
                                          {"a", "a\\one", "a\\two", "b"});
        Create(base);
        ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
        ASSERT_EQ(GoTo(base + "\\a\\one"), 1);
        ASSERT_EQ(SelectedPath(), base + "\\a\\one");
        ASSERT_TRUE(::RemoveDirectoryA((base + "\\a\\one").c_str()));
        if (!*c.selected) {
            ASSERT_TRUE(::RemoveDirectoryA((base + "\\a\\two").c_str()) && ::RemoveDirectoryA((base + "\\a").c_str()));
        }
        const std::string expected = *c.selected ? base + "\\" + c.selected : base;
        EXPECT_TRUE(uitest::PumpUntil(parent_.GetSafeHwnd(), [&] { return SelectedPath() == expected; }))
            << SelectedPath();
        tree_.DestroyWindow();
    }
}

// The watchers start with the first fill and are armed before it reads the
// folders: a folder made right after the fill is seen, though the drive was
// slow to open its notification. A drive that never answers holds the fill
// up no longer than the arming's bound.
TEST_F(ShellTreeFixture, WatchersAreArmedBeforeTheFirstFill)
{
    {
        uitest::SlowDriveOpener slow(300);
        const std::string base = MakeTree("armed", {"a", "a\\first"});
        Create(base);
        ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
        HTREEITEM a = Child(tree_.GetRootItem(), "a");
        tree_.Expand(a, TVE_EXPAND);
        _mkdir((base + "\\a\\made at once").c_str());
        EXPECT_TRUE(uitest::PumpUntil(parent_.GetSafeHwnd(), [&] { return Child(a, "made at once") != nullptr; }))
            << "a folder made before the watcher was armed";
        EXPECT_EQ(tree_.StopWatchers(), 1);
    }
    {
        uitest::StuckDriveOpener stuck;
        const std::string base = MakeTree("stuck fill", {"a"});
        TestFolderTree other;
        other.watchPath = base;
        ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent_, 8));
        other.SetEnumFlags(SHCONTF_FOLDERS);
        other.SetWatcherStopWait(300);
        ASSERT_TRUE(other.PopulateFromPath(base.c_str()));
        EXPECT_EQ(other.GetItemText(other.GetChildItem(other.GetRootItem())), "a");
        EXPECT_EQ(stuck.Blocked(), 1);
        EXPECT_EQ(stuck.Answered(), 0) << "the fill waited for the drive that does not answer";
        other.DestroyWindow();
    }
}

// A burst of folders made outside asks for one refresh while none has run;
// the refresh arms the watcher again. Each change used to post its own.
TEST_F(ShellTreeFixture, ABurstOfChangesQueuesOneRefresh)
{
    const std::string base = WatchedTree("burst", {"a"});
    ASSERT_FALSE(HasFailure());
    // Posted refreshes taken off the queue without running them: the first
    // is waited for (bounded), then any more until none has come for a while.
    // No second can come while the first has not run, so the quiet spell
    // only gives a watcher that posted one per change the time to show it;
    // a watcher slow to see the burst is no fault.
    auto takeRefreshes = [&] {
        int taken = 0;
        DWORD last = ::GetTickCount();
        for (;;) {
            MSG msg;
            if (::PeekMessageA(&msg, tree_.GetSafeHwnd(), WM_SHELLTREE_DRIVECHANGED, WM_SHELLTREE_DRIVECHANGED,
                               PM_REMOVE)) {
                ++taken;
                last = ::GetTickCount();
                continue;
            }
            if (::GetTickCount() - last > (taken ? 1500u : 30000u))
                return taken;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
        }
    };
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(_mkdir((base + "\\new" + std::to_string(i)).c_str()), 0);
    EXPECT_EQ(takeRefreshes(), 1);
    tree_.SendMessage(WM_SHELLTREE_DRIVECHANGED);
    EXPECT_EQ(Children(tree_.GetRootItem()).size(), 21u);
    ASSERT_EQ(_mkdir((base + "\\later").c_str()), 0);
    EXPECT_EQ(takeRefreshes(), 1);
    EXPECT_EQ(tree_.StopWatchers(), 1);
}

// A program that writes on and on in a watched folder keeps the tree
// current without keeping the window from its timers: a refresh was posted
// again during each one, always ahead of the timers in the queue, and a
// thread timer never fired while the churn lasted.
TEST_F(ShellTreeFixture, ChangesThatNeverStopLeaveTheWindowItsTimers)
{
    const std::string base = WatchedTree("endless", {"a"});
    ASSERT_FALSE(HasFailure());
    parent_.hints.clear();
    // A window kept from its timers gives none however long it is given; a
    // busy machine gives them slowly.
    const int ticks = TimerTicksWhileChurning(FolderChurnStep(base), 20, 10000);
    EXPECT_GE(ticks, 20) << "refreshes: " << parent_.hints.size();
    // The tree still followed the changes.
    EXPECT_TRUE(uitest::PumpUntil(parent_.GetSafeHwnd(), [&] {
        return std::any_of(parent_.hints.begin(), parent_.hints.end(),
                           [](const auto& h) { return h.hint == 1004u; });
    }));
    EXPECT_EQ(tree_.StopWatchers(), 1);
}

// Starting and stopping the watcher a hundred times while folders change
// neither hangs nor leaves a thread behind.
TEST_F(ShellTreeFixture, WatchersStopAtOnceWhileFoldersChange)
{
    const std::string base = MakeTree("churn", {});
    Create();
    {
        Churn churn(FolderChurnStep(base));
        for (int i = 0; i < 100; i++) {
            ASSERT_TRUE(tree_.StartWatcher(base.c_str()));
            EXPECT_EQ(tree_.StopWatchers(), 1);
        }
    }
    Pump();
}

// A drag from the tree offers the folder to the shell as its item-ID lists,
// a file name and text; dropped on another folder of the tree, that data
// goes to the folder's own drop target, which accepts it.
TEST_F(ShellTreeFixture, DragsOfferTheFolderToTheShell)
{
    const std::string base = MakeTree("drops", {"in", "src"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    NMTREEVIEWA nm = {};
    nm.itemNew.hItem = Child(tree_.GetRootItem(), "src");
    COleDataSource offered;
    EXPECT_NE(tree_.OnBeginDragData(&nm, &offered), static_cast<DROPEFFECT>(0));
    COleDataObject got;
    got.Attach(offered.GetIDataObject(TRUE), TRUE);
    CString text;
    ASSERT_TRUE(got.GetText(text));
    EXPECT_STREQ(text, (base + "\\src\r\n").c_str());
    CStringArray files;
    ASSERT_TRUE(got.GetFileNames(files));
    ASSERT_EQ(files.GetSize(), 1);
    EXPECT_STREQ(files[0], (base + "\\src").c_str());
    COleDataBlock lists;
    ASSERT_TRUE(got.GetIdListArray(CPidlManager::GetIdListFormat(), lists));

    POINT pt = {5, 5};
    CDD_OleDropTargetInfo over(tree_.GetSafeHwnd(), &pt, &got, 0, MK_LBUTTON | MK_CONTROL,
                               Child(tree_.GetRootItem(), "in"));
    EXPECT_EQ(tree_.SendMessage(WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(&over)), 1);
    EXPECT_NE(over.m_dropEffect, static_cast<DWORD>(DROPEFFECT_NONE));
    // Over the root's own record, without a tree item, nothing is asked.
    CDD_OleDropTargetInfo nowhere(tree_.GetSafeHwnd(), &pt, &got, 0, MK_LBUTTON, nullptr);
    EXPECT_EQ(tree_.SendMessage(WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(&nowhere)), 0);

    nm.itemNew.hItem = tree_.GetRootItem();
    EXPECT_EQ(tree_.OnBeginDragData(&nm, &offered), static_cast<DROPEFFECT>(0));  // the root never drags
}

// A folder that answers as the real one does, with attributes added or
// taken away by item name: what Wine never reports (compressed, shared,
// ghosted and linked folders, leaf folders without the sub-folder bit).
class FakeFolder : public IShellFolder {
public:
    FakeFolder(IShellFolder* real) : real_(real) { real_->AddRef(); }
    std::map<std::string, std::pair<SFGAOF, SFGAOF>> changes;  // name: bits added, bits taken away

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IShellFolder) {
            *ppv = static_cast<IShellFolder*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --refs_;
        if (!left) {
            real_->Release();
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND h, IBindCtx* b, LPWSTR n, ULONG* e, PIDLIST_RELATIVE* p,
                                               ULONG* a) override
    {
        return real_->ParseDisplayName(h, b, n, e, p, a);
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND h, SHCONTF f, IEnumIDList** e) override
    {
        return real_->EnumObjects(h, f, e);
    }
    HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE p, IBindCtx* b, REFIID r, void** v) override
    {
        return real_->BindToObject(p, b, r, v);
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE p, IBindCtx* b, REFIID r, void** v) override
    {
        return real_->BindToStorage(p, b, r, v);
    }
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM l, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b) override
    {
        return real_->CompareIDs(l, a, b);
    }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND h, REFIID r, void** v) override
    {
        return real_->CreateViewObject(h, r, v);
    }
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT n, PCUITEMID_CHILD_ARRAY items, SFGAOF* inOut) override
    {
        const SFGAOF asked = *inOut;
        HRESULT hr = real_->GetAttributesOf(n, items, inOut);
        if (FAILED(hr) || n != 1)
            return hr;
        CString name;
        pidls_.StrRetToCString(real_, items[0], SHGDN_INFOLDER, name);
        auto found = changes.find(static_cast<LPCSTR>(name));
        if (found != changes.end())
            *inOut = ((*inOut | found->second.first) & ~found->second.second) & (asked | found->second.first);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND h, UINT n, PCUITEMID_CHILD_ARRAY a, REFIID r, UINT* x,
                                            void** v) override
    {
        return real_->GetUIObjectOf(h, n, a, r, x, v);
    }
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD p, SHGDNF f, STRRET* s) override
    {
        return real_->GetDisplayNameOf(p, f, s);
    }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND h, PCUITEMID_CHILD p, LPCWSTR n, SHGDNF f, PITEMID_CHILD* o) override
    {
        return real_->SetNameOf(h, p, n, f, o);
    }

private:
    virtual ~FakeFolder() = default;
    IShellFolder* real_;
    ULONG refs_ = 1;
    CPidlManager pidls_;
};

COLORREF PixelOf(CWnd* wnd, int x, int y)
{
    HDC dc = ::GetDC(wnd->GetSafeHwnd());
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(wnd->GetSafeHwnd(), dc);
    return c;
}

class ShellTreePixels : public ShellTreeFixture {};

// Leaf folders are shown without a button; compressed folders are blue
// while the shell's compressed colour is on; ghosted ones are cut, shared
// and linked ones carry their overlays (shared wins).
TEST_F(ShellTreePixels, AttributesOfAFakeFolder)
{
    const std::string base = MakeTree("fake", {"leaf", "packed", "ghost", "shared", "link", "both"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    HTREEITEM root = tree_.GetRootItem();
    tree_.DeleteChildren(root);
    IShellFolder* real = tree_.GetItemFolder(root);
    ASSERT_NE(real, nullptr);
    auto* fake = new FakeFolder(real);
    real->Release();
    fake->changes["leaf"] = {0, SFGAO_HASSUBFOLDER};
    fake->changes["packed"] = {SFGAO_COMPRESSED, 0};
    fake->changes["ghost"] = {SFGAO_GHOSTED, 0};
    fake->changes["shared"] = {SFGAO_SHARE, 0};
    fake->changes["link"] = {SFGAO_LINK, 0};
    fake->changes["both"] = {SFGAO_SHARE | SFGAO_LINK, 0};

    // A settings change refreshes for the shell's own section alone.
    EXPECT_EQ(tree_.SendMessage(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Other")), 1);
    EXPECT_EQ(tree_.SendMessage(WM_SETTINGCHANGE, 0, 0), 0);
    EXPECT_EQ(tree_.SendMessage(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("ShellState")), 1);
    tree_.compColor = TRUE;
    root = tree_.GetRootItem();
    tree_.DeleteChildren(root);
    ASSERT_TRUE(tree_.PopulateChildren(root, fake));
    EXPECT_EQ(Children(root), (std::vector<std::string>{"both", "ghost", "leaf", "link", "packed", "shared"}));

    EXPECT_EQ(ChildrenFlag(Child(root, "leaf")), 0);
    EXPECT_EQ(ChildrenFlag(Child(root, "link")), 1);
    EXPECT_TRUE(tree_.GetItemState(Child(root, "ghost"), TVIS_CUT) & TVIS_CUT);
    EXPECT_FALSE(tree_.GetItemState(Child(root, "link"), TVIS_CUT) & TVIS_CUT);
    struct Overlay {
        const char* name;
        UINT overlay;
    } overlays[] = {{"shared", 1}, {"link", 2}, {"both", 1}, {"leaf", 0}};
    for (const Overlay& o : overlays)
        EXPECT_EQ(tree_.GetItemState(Child(root, o.name), TVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(o.overlay)) << o.name;

    auto blue = [&](const char* name) {
        tree_.UpdateWindow();
        CRect rc;
        tree_.GetItemRect(Child(root, name), &rc, TRUE);
        int n = 0;
        for (int y = rc.top; y < rc.bottom; y++)
            for (int x = rc.left; x < rc.right; x++)
                n += PixelOf(&tree_, x, y) == RGB(0, 0, 255);
        return n;
    };
    EXPECT_GT(blue("packed"), 5);
    EXPECT_EQ(blue("shared"), 0);

    tree_.compColor = FALSE;
    root = tree_.GetRootItem();
    tree_.DeleteChildren(root);
    ASSERT_TRUE(tree_.PopulateChildren(root, fake));
    EXPECT_EQ(blue("packed"), 0);
    fake->Release();
}

// With Shift held the delete is permanent (no undo flag): the shell asks
// its own question then.
TEST_F(ShellTreePixels, ShiftDeletesPermanently)
{
    const std::string base = MakeTree("shiftdel", {"gone"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    tree_.SelectItem(Child(tree_.GetRootItem(), "gone"));
    parent_.SetForegroundWindow();
    tree_.SetFocus();
    uitest::Key(VK_SHIFT, false);
    const bool held = uitest::PumpUntil(parent_.GetSafeHwnd(), [] { return ::GetKeyState(VK_SHIFT) < 0; }, 3000);
    tree_.SendMessage(WM_UITREE_DELETE);
    uitest::Key(VK_SHIFT, true);
    uitest::PumpUntil(parent_.GetSafeHwnd(), [] { return ::GetKeyState(VK_SHIFT) >= 0; }, 3000);
    ASSERT_TRUE(held);
    ASSERT_EQ(theUIApp.shellOps.size(), 1u);
    EXPECT_EQ(theUIApp.shellOps[0].func, static_cast<UINT>(FO_DELETE));
    EXPECT_EQ(theUIApp.shellOps[0].flags & FOF_ALLOWUNDO, 0);
    EXPECT_EQ(tree_.GetChildItem(tree_.GetRootItem()), nullptr);
}

// After a fill the tree announces its current item: the root when asked
// for it, else the selection; nothing without one.
TEST_F(ShellTreeFixture, AfterAFillTheCurrentItemIsAnnounced)
{
    const std::string base = MakeTree("afterfill", {"a"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    Pump();
    parent_.hints.clear();
    tree_.SendMessage(WM_SHELLTREE_AFTERFILL, 0);
    EXPECT_TRUE(parent_.hints.empty());
    tree_.SendMessage(WM_SHELLTREE_AFTERFILL, 1);
    ASSERT_EQ(parent_.hints.size(), 1u);
    EXPECT_EQ(parent_.hints[0].item, tree_.GetRootItem());
    tree_.SendMessage(WM_SHELLTREE_AFTERFILL, 0);
    ASSERT_EQ(parent_.hints.size(), 2u);  // the selection again
    EXPECT_EQ(parent_.hints[1].item, tree_.GetRootItem());
}

// A right click selects the folder under the pointer and shows the popup
// menu the application set there; its command goes to the menu's owner.
class CommandOwner : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> commands;
};

class ShellTreeInput : public ShellTreeFixture {};

TEST_F(ShellTreeInput, RightClickShowsThePopupMenu)
{
    const std::string base = MakeTree("popup", {"a", "b"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    CommandOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    tree_.SetPopupMenu(IDR_COOLBAR_CONTEXT);
    tree_.SetMenuOwner(&owner);
    parent_.SetForegroundWindow();
    tree_.SetFocus();
    Pump();
    CRect rc;
    tree_.GetItemRect(Child(tree_.GetRootItem(), "b"), &rc, TRUE);
    CPoint at(rc.left + 6, rc.CenterPoint().y);
    tree_.ClientToScreen(&at);
    std::atomic<bool> shown{false};
    std::thread hand([&] {
        uitest::MouseAt(at.x, at.y);
        uitest::MouseAt(at.x, at.y, MOUSEEVENTF_RIGHTDOWN);
        uitest::MouseAt(at.x, at.y, MOUSEEVENTF_RIGHTUP);
        shown = uitest::WaitFor([] {
            HWND menu = ::FindWindowA("#32768", nullptr);
            return menu && ::IsWindowVisible(menu);
        });
        uitest::Press('L');
    });
    const bool done = uitest::PumpUntil(parent_.GetSafeHwnd(), [&] { return !owner.commands.empty(); }, 8000);
    hand.join();
    Pump();
    EXPECT_TRUE(shown);
    ASSERT_TRUE(done);
    EXPECT_EQ(owner.commands[0], 32909u);
    EXPECT_EQ(SelectedPath(), base + "\\b");
    owner.DestroyWindow();
}

// The item under the pointer is the one whose icon or label box the pointer
// is on, the whole box as the control highlights it: past a one-letter name's
// text too. Beside the label or left of the icon there is none.
TEST_F(ShellTreeInput, ItemUnderThePointerCoversTheWholeLabelBox)
{
    const std::string base = MakeTree("under", {"b", "longer name"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    tree_.UpdateWindow();
    for (const char* name : {"b", "longer name"}) {
        HTREEITEM item = Child(tree_.GetRootItem(), name);
        CRect label;
        ASSERT_TRUE(tree_.GetItemRect(item, &label, TRUE));
        struct Case {
            CPoint at;
            bool onItem;
        } cases[] = {
            {CPoint(label.left + 1, label.CenterPoint().y), true},
            {CPoint(label.right - 2, label.top + 1), true},
            {CPoint(label.right - 1, label.bottom - 1), true},
            {CPoint(label.right + 20, label.CenterPoint().y), false},
            {CPoint(1, label.CenterPoint().y), false},
        };
        for (const Case& c : cases) {
            CPoint screen(c.at);
            tree_.ClientToScreen(&screen);
            ASSERT_TRUE(::SetCursorPos(screen.x, screen.y));
            CPoint client;
            HTREEITEM under = tree_.GetItemUnderCursor(&client);
            EXPECT_EQ(under, c.onItem ? item : nullptr) << name << " at " << c.at.x << "," << c.at.y;
            if (c.onItem) {
                EXPECT_EQ(client, c.at) << name;
            }
        }
    }
}

// The status bar shows the folder just selected, with its totals.
TEST_F(ShellTreeFixture, StatusShowsTheSelectedFolder)
{
    const std::string base = MakeTree("status", {"a", "b"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    theUIApp.statusText = "old";
    tree_.SelectItem(Child(tree_.GetRootItem(), "b"));
    EXPECT_EQ(theUIApp.statusText, "");  // the test application counts nothing in a folder
    EXPECT_TRUE(tree_.ShowFolderStatus(Child(tree_.GetRootItem(), "a")));
}

// 0x83EF selects the folder of a list, which the tree frees.
TEST_F(ShellTreeFixture, SelectsAGivenList)
{
    const std::string base = MakeTree("select", {"x", "x\\y"});
    Create();
    ASSERT_TRUE(tree_.PopulateFromPath(base.c_str()));
    tree_.Expand(Child(tree_.GetRootItem(), "x"), TVE_EXPAND);
    CPidlManager pidls;
    LPITEMIDLIST pidl = nullptr;
    ASSERT_TRUE(SUCCEEDED(pidls.ParseDisplayName((base + "\\x\\y").c_str(), &pidl, nullptr)));
    EXPECT_EQ(tree_.SendMessage(WM_SHELLTREE_SELECTPIDL, reinterpret_cast<WPARAM>(pidl)), 1);
    EXPECT_EQ(SelectedPath(), base + "\\x\\y");
}

// ---------------------------------------------------------------------------
// The explorer's tree view

TEST(ShellTreeView, FillsOnceFromTheDesktop)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Explorer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 420, 420)));
    auto* doc = new CDocument;
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    auto* view = static_cast<CIEShellTreeView*>(RUNTIME_CLASS(CIEShellTreeView)->CreateObject());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), frame, AFX_IDW_PANE_FIRST,
                             &context));
    CShellFolderTreeCtrl* tree = view->GetFolderTree();
    ASSERT_TRUE(tree && tree->GetSafeHwnd());
    EXPECT_EQ(tree->GetDlgCtrlID(), 228);
    EXPECT_TRUE(tree->GetStyle() & TVS_EDITLABELS);
    tree->EnableWatchers(FALSE);
    view->OnInitialUpdate();
    ASSERT_TRUE(view->IsFilled());
    HTREEITEM root = tree->GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(CPidlManager::CountItems(tree->GetItemPidl(root)), 0u);  // the desktop
    EXPECT_EQ(tree->GetFrameWnd(), frame->GetSafeHwnd());
    EXPECT_NE(tree->GetChildItem(root), nullptr);
    view->OnInitialUpdate();
    EXPECT_EQ(tree->GetRootItem(), root);
    frame->DestroyWindow();
}

}  // namespace
