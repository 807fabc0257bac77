// The main frame's Edit and View commands on the real frame over scratch
// folders: which of them are offered with the file list, the folder tree, a
// workspace list or nothing focused, over a file, a read-only file, a
// folder, a drive's root and a folder of no path (the computer), and what
// each does on disk and in the panes. The shell operations run through the
// application's seam, which touches nothing outside the scratch folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CodePages.h"
#include "Pump.h"
#include "CmdUIProbe.h"
#include "InputScript.h"
#include "ModalScript.h"
#include "ShellFixture.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "bars/UIStatusBar.h"
#include "res/Resource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"
#include "tools/ToolEntries.h"
#include "views/PlayListView.h"

namespace {

using kova::testing::ReadFile;
using kova::testing::WriteFile;

bool There(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether every name of a list of NUL-terminated names lies in the folder.
bool AllUnder(LPCSTR names, const std::string& folder)
{
    if (!names || !*names)
        return true;
    for (LPCSTR p = names; *p; p += strlen(p) + 1)
        if (_strnicmp(p, (folder + "\\").c_str(), folder.size() + 1) != 0)
            return false;
    return true;
}

// Counts the properties requests a window gets and keeps them from the
// shell's dialog.
class PropertiesCatcher {
public:
    explicit PropertiesCatcher(HWND wnd) : wnd_(wnd)
    {
        s_self = this;
        previous_ = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PropertiesCatcher::Proc)));
    }
    ~PropertiesCatcher()
    {
        ::SetWindowLongPtrA(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        s_self = nullptr;
    }
    int asked = 0;

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == 0x8451) {
            ++s_self->asked;
            return 1;
        }
        return ::CallWindowProcA(s_self->previous_, wnd, msg, wp, lp);
    }
    static PropertiesCatcher* s_self;
    HWND wnd_;
    WNDPROC previous_ = nullptr;
};
PropertiesCatcher* PropertiesCatcher::s_self = nullptr;

// The explorer opened on a scratch folder of three files and a folder.
class EditCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(IDOK);
        for (const std::string& folder : {root, music, other, music + "\\sub"})
            ::CreateDirectoryA(folder.c_str(), nullptr);
        // Three sizes, so that the order by size is none by name.
        ASSERT_TRUE(WriteFile(music + "\\a.txt", "alpha"));
        ASSERT_TRUE(WriteFile(music + "\\b.mp3", "beta"));
        ASSERT_TRUE(WriteFile(music + "\\ro.txt", "read only"));
        ::SetFileAttributesA((music + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        theApp.shellOperation = [this](SHFILEOPSTRUCTA& op) {
            shellOps.push_back(op.wFunc);
            shellFlags.push_back(op.fFlags);
            shellFrom.push_back(op.pFrom ? op.pFrom : "");
            if (!AllUnder(op.pFrom, root) || (op.wFunc != FO_DELETE && !AllUnder(op.pTo, root)))
                return static_cast<int>(ERROR_ACCESS_DENIED);
            SHFILEOPSTRUCTA quiet = op;
            quiet.fFlags = static_cast<FILEOP_FLAGS>((op.fFlags & ~FOF_ALLOWUNDO) | FOF_NOCONFIRMATION | FOF_SILENT |
                                                     FOF_NOERRORUI | FOF_NOCONFIRMMKDIR);
            const int result = ::SHFileOperationA(&quiet);
            op.fAnyOperationsAborted = quiet.fAnyOperationsAborted;
            return result;
        };
        theApp.WriteProfileInt("Settings", "FromFixLocation", 1);
        theApp.WriteProfileString("Settings", "FixedLocation", music.c_str());
        host.reset(new DocumentFrameHost);
        ASSERT_NE(host->frame(), nullptr);
        frame = host->frame();
        list = static_cast<CShellFileListCtrl*>(frame->GetFileList());
        tree = static_cast<CShellFolderTreeCtrl*>(frame->GetFolderTree());
        ASSERT_TRUE(list && tree);
        theApp.OpenStartFolder();
        ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 4; }, 10000)) << list->GetItemCount();
    }
    void TearDown() override
    {
        host.reset();
        theApp.shellOperation = nullptr;
        theApp.SetTransferList(0, nullptr);
        ::SetFileAttributesA((music + "\\ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        // The next case starts on fresh folders and settings.
        RemoveScratchTree(root);
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
    }

    // The list focused with these rows selected (by name).
    void SelectInList(const std::vector<std::string>& names)
    {
        list->SetItemState(-1, 0, LVIS_SELECTED);
        for (int i = 0; i < list->GetItemCount(); ++i) {
            const std::string path = static_cast<LPCSTR>(list->GetItemPath(i));
            const std::string name = path.substr(path.rfind('\\') + 1);
            for (const std::string& wanted : names)
                if (_stricmp(name.c_str(), wanted.c_str()) == 0 || _stricmp(path.c_str(), wanted.c_str()) == 0)
                    list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        }
        theApp.SetFocusedPane(list);
    }
    // The tree focused on a folder the path or the list names, the file list
    // showing it.
    void SelectInTree(const std::string& path)
    {
        tree->SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>(path.c_str()));
        ASSERT_TRUE(PumpUntil([&] { return _stricmp(tree->GetSelectedPath(), path.c_str()) == 0; }, 10000))
            << static_cast<LPCSTR>(tree->GetSelectedPath());
        theApp.SetFocusedPane(tree);
    }
    void SelectSpecialInTree(int csidl)
    {
        LPITEMIDLIST pidl = nullptr;
        ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, csidl, &pidl)));
        tree->SendMessage(WM_SHELLTREE_SELECTPIDL, reinterpret_cast<WPARAM>(pidl));  // the tree frees it
        PumpUntil([] { return false; }, 300);
        theApp.SetFocusedPane(tree);
    }
    // The list shows the folder, once filled with that many rows.
    void Show(const std::string& folder, int rows)
    {
        SelectInTree(folder);
        ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == rows; }, 10000)) << list->GetItemCount();
        theApp.SetFocusedPane(list);
    }
    int RowOf(const std::string& path)
    {
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (_stricmp(list->GetItemPath(i), path.c_str()) == 0)
                return i;
        return -1;
    }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id); }
    int Enabled(UINT id) { return UpdateCommand(frame, id).enabled; }

    const std::string root = ScratchPath("edit");
    const std::string music = root + "\\music";
    const std::string other = root + "\\other";
    std::unique_ptr<DocumentFrameHost> host;
    CMainFrame* frame = nullptr;
    CShellFileListCtrl* list = nullptr;
    CShellFolderTreeCtrl* tree = nullptr;
    std::vector<UINT> shellOps;
    std::vector<FILEOP_FLAGS> shellFlags;  // as the command asked the shell
    std::vector<std::string> shellFrom;    // the first source of each
};

// Which command each pane's state offers. A change needs the shell's
// permission for every selected item and a file that can be written; a
// drive's root, the computer and other folders of no path are never cut,
// deleted or renamed, and nothing is pasted nor a folder made where no
// folder of the file system is shown.
TEST_F(EditCommands, EachPaneOffersWhatItsSelectionAllows)
{
    const UINT ids[] = {ID_PROPERTIES, ID_COPY,    ID_CUT,         ID_PASTE,     ID_DELETE,     ID_SELECT_ALL,
                        ID_RENAME,     ID_REFRESH, ID_VIEW_DETAILS, ID_SHOW_GRID, ID_WHOLE_ROW, ID_SORT_SIZE, ID_NEW_FOLDER};
    struct State {
        const char* name;
        std::function<void()> setup;
        const char* offered;  // one digit for each of ids
    };
    const State states[] = {
        {"no pane", [&] { frame->m_pFocusPane = nullptr; }, "0000000000001"},
        {"the list, nothing selected", [&] { SelectInList({}); }, "0000010111111"},
        {"the list, a file", [&] { SelectInList({"a.txt"}); }, "1110111111111"},
        {"the list, a read-only file", [&] { SelectInList({"ro.txt"}); }, "1100010111111"},
        {"the list, two files", [&] { SelectInList({"a.txt", "b.mp3"}); }, "1110111111111"},
        {"after a copy", [&] { Command(ID_COPY); }, "1111111111111"},
        {"the tree, a folder", [&] { SelectInTree(music + "\\sub"); }, "1111101100001"},
        {"the tree, a drive's root", [&] { SelectInTree("C:\\"); }, "1001000100001"},
        {"the tree, the computer", [&] { SelectSpecialInTree(CSIDL_DRIVES); }, "1000000100000"},
        {"the list showing the computer, a drive",
         [&] {
             ASSERT_TRUE(PumpUntil([&] { return RowOf("C:\\") >= 0; }, 10000));
             SelectInList({"C:\\"});
         },
         "1000010111110"},
        {"the tree, the desktop", [&] { SelectSpecialInTree(CSIDL_DESKTOP); }, "1000000100000"},
        // Its own Paste adds the copied files as rows.
        {"a workspace list", [&] { frame->m_pFocusPane = frame->GetPlayList(1); }, "0001000101100"},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_NO_FATAL_FAILURE(state.setup());
        for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i)
            EXPECT_EQ(Enabled(ids[i]), state.offered[i] - '0') << "command " << ids[i];
    }
}

// Copy to, Move to and Change Time refuse a drive's root: they are not
// offered on one, in the tree or among the computer's drives in the list.
TEST_F(EditCommands, FileCommandsAreNotOfferedOnADrivesRoot)
{
    const UINT ids[] = {ID_COPY_TO, ID_MOVE_TO, ID_CHANGE_TIME};
    struct State {
        const char* name;
        std::function<void()> setup;
        const char* offered;  // one digit for each of ids
    };
    const State states[] = {
        {"the tree, a folder", [&] { SelectInTree(music + "\\sub"); }, "111"},
        {"the tree, a drive's root", [&] { SelectInTree("C:\\"); }, "000"},
        {"the list, a file", [&] { Show(music, 4); SelectInList({"a.txt"}); }, "111"},
        {"the list showing the computer, a drive",
         [&] {
             SelectSpecialInTree(CSIDL_DRIVES);
             ASSERT_TRUE(PumpUntil([&] { return RowOf("C:\\") >= 0; }, 10000));
             SelectInList({"C:\\"});
         },
         "000"},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_NO_FATAL_FAILURE(state.setup());
        for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i)
            EXPECT_EQ(Enabled(ids[i]), state.offered[i] - '0') << "command " << ids[i];
    }
}

// What a command does when it is offered, and what it leaves alone when it
// is not: the disk and the rows afterwards.
TEST_F(EditCommands, CopyCutAndPasteMoveTheFilesTheyName)
{
    // Copy a file in the list, paste it into another folder: both there.
    SelectInList({"a.txt"});
    Command(ID_COPY);
    ASSERT_NO_FATAL_FAILURE(Show(other, 0));
    ASSERT_EQ(Enabled(ID_PASTE), 1);
    Command(ID_PASTE);
    EXPECT_EQ(ReadFile(other + "\\a.txt"), "alpha");
    EXPECT_EQ(ReadFile(music + "\\a.txt"), "alpha");
    EXPECT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1; }, 10000)) << "the pasted file shows";

    // Cut a folder in the tree, paste it beside the file: it moves.
    ASSERT_NO_FATAL_FAILURE(SelectInTree(music + "\\sub"));
    ASSERT_EQ(Enabled(ID_CUT), 1);
    Command(ID_CUT);
    ASSERT_NO_FATAL_FAILURE(Show(other, 1));
    Command(ID_PASTE);
    EXPECT_TRUE(There(other + "\\sub"));
    EXPECT_FALSE(There(music + "\\sub"));

    // The toolbar's Copy and Paste buttons are these commands: clicked, they
    // copy the selected file into the folder shown next. Both toolbars offer
    // them as the menu does.
    CWebBrowserCoolBar* bar = frame->GetBrowserCoolBar();
    ASSERT_NE(bar, nullptr);
    auto click = [&](UINT id) {
        frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        EXPECT_TRUE(bar->m_wndLargeToolBar.SendMessage(TB_ISBUTTONENABLED, id)) << id;
        RECT r = {};
        ASSERT_TRUE(bar->m_wndToolBar.SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&r)));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        bar->m_wndToolBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        bar->m_wndToolBar.SendMessage(WM_LBUTTONUP, 0, at);
    };
    ASSERT_NO_FATAL_FAILURE(Show(music, 3));
    SelectInList({"b.mp3"});
    ASSERT_NO_FATAL_FAILURE(click(ID_COPY));
    ASSERT_NO_FATAL_FAILURE(Show(other + "\\sub", 0));
    ASSERT_NO_FATAL_FAILURE(click(ID_PASTE));
    EXPECT_EQ(ReadFile(other + "\\sub\\b.mp3"), "beta");

    // Nothing is pasted into the computer, nor a folder made: it has no place
    // for files, and the folder shown before is not the one the user sees.
    const size_t before = shellOps.size();
    ASSERT_NO_FATAL_FAILURE(SelectSpecialInTree(CSIDL_DRIVES));
    Command(ID_PASTE);
    Command(ID_NEW_FOLDER);
    EXPECT_EQ(shellOps.size(), before);
    EXPECT_FALSE(There(other + "\\sub\\New folder"));
}

// Edit > Paste takes the copy options as Copy to and Move to do: "skip"
// leaves a file the folder holds already as it was, "replace" puts the
// pasted one in its place, "ask" lets the shell ask before it replaces.
TEST_F(EditCommands, PasteFollowsTheCopyOptions)
{
    const struct {
        const char* option;
        const char* after;  // what the file in the target holds afterwards
        bool asked;
    } cases[] = {
        {"CopySkip", "old", false},
        {"CopyReplace", "alpha", false},
        {"CopyAsk", "alpha", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_TRUE(WriteFile(other + "\\a.txt", "old"));
        for (const char* option : {"CopyReplace", "CopySkip", "CopyAsk"})
            theApp.WriteProfileInt("Settings", option, _stricmp(option, c.option) == 0 ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(Show(music, 4));
        SelectInList({"a.txt"});
        Command(ID_COPY);
        ASSERT_NO_FATAL_FAILURE(Show(other, 1));
        shellFlags.clear();
        Command(ID_PASTE);
        EXPECT_EQ(ReadFile(other + "\\a.txt"), c.after);
        EXPECT_EQ(ReadFile(music + "\\a.txt"), "alpha");
        if (!shellFlags.empty())
            EXPECT_EQ((shellFlags.back() & FOF_NOCONFIRMATION) == 0, c.asked);
        else
            EXPECT_FALSE(c.asked) << "the shell was never asked";
    }
}

TEST_F(EditCommands, DeleteAndRenameChangeTheDiskAndTheRowsFollow)
{
    SelectInList({"a.txt"});
    Command(ID_DELETE);
    EXPECT_FALSE(There(music + "\\a.txt"));
    EXPECT_TRUE(PumpUntil([&] { return list->GetItemCount() == 3; }, 10000));

    // Rename opens the label of the selected file; the new name is on disk.
    SelectInList({"b.mp3"});
    Command(ID_RENAME);
    HWND edit = reinterpret_cast<HWND>(list->SendMessage(LVM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr) << "the label is open for renaming";
    ::SetWindowTextA(edit, "c.mp3");
    ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(PumpUntil([&] { return There(music + "\\c.mp3"); }, 10000));
    EXPECT_FALSE(There(music + "\\b.mp3"));

    // A folder deleted from the tree is gone from the disk and the tree.
    ASSERT_NO_FATAL_FAILURE(SelectInTree(music + "\\sub"));
    Command(ID_DELETE);
    EXPECT_TRUE(PumpUntil([&] { return !There(music + "\\sub"); }, 10000));
    EXPECT_STRCASENE(tree->GetSelectedPath(), (music + "\\sub").c_str());

    // A drive's root is not deleted, whatever asks.
    ASSERT_NO_FATAL_FAILURE(SelectInTree("C:\\"));
    const size_t before = shellOps.size();
    Command(ID_DELETE);
    for (size_t i = before; i < shellOps.size(); ++i)
        EXPECT_NE(shellOps[i], static_cast<UINT>(FO_DELETE));
}

// The user clicked the tree's folder after selecting a file in the list;
// another program then writes into the folder and the list refreshes,
// selecting its file again. The commands still act on the tree: Select All
// is not offered, and Delete names the tree's folder, not the list's file.
TEST_F(EditCommands, ARefreshLeavesTheFocusedPaneAsTheUserSetIt)
{
    SelectInList({"a.txt"});
    ASSERT_NO_FATAL_FAILURE(SelectInTree(music));
    ASSERT_EQ(list->GetItemCount(), 4);
    ASSERT_TRUE(PumpUntil([&] { return list->IsWatcherArmed() != FALSE; }, 10000));
    ASSERT_TRUE(WriteFile(music + "\\new.txt", "n"));
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 5; }, 10000)) << "the watcher's refresh";
    ASSERT_EQ(list->GetSelectedCount(), 1u) << "the refresh kept the list's selection";
    EXPECT_TRUE(frame->IsFolderTreeFocused());
    EXPECT_EQ(Enabled(ID_SELECT_ALL), 0);
    // A refresh the user asks for does not move the pane either.
    Command(ID_REFRESH);
    list->Refresh();
    EXPECT_TRUE(frame->IsFolderTreeFocused());
    shellFrom.clear();
    Command(ID_DELETE);
    ASSERT_FALSE(shellFrom.empty()) << "Delete ran";
    EXPECT_STRCASEEQ(shellFrom.front().c_str(), music.c_str());
    EXPECT_FALSE(There(music));
}

TEST_F(EditCommands, ViewCommandsSetTheListsLookOrderAndSettings)
{
    SelectInList({});
    // Select All, then Refresh shows a file made behind Kova's back.
    Command(ID_SELECT_ALL);
    EXPECT_EQ(list->GetSelectedCount(), 4u);
    ASSERT_TRUE(WriteFile(music + "\\new.txt", "n"));
    Command(ID_REFRESH);
    EXPECT_TRUE(PumpUntil([&] { return list->GetItemCount() == 5; }, 10000));

    // The styles, each with its radio mark.
    const struct {
        UINT id;
        DWORD style;
    } views[] = {{ID_VIEW_SMALL_ICONS, LVS_SMALLICON}, {ID_VIEW_LARGE_ICONS, LVS_ICON}, {ID_VIEW_LIST, LVS_LIST},
                 {ID_VIEW_DETAILS, LVS_REPORT}};
    for (const auto& v : views) {
        Command(v.id);
        EXPECT_EQ(list->GetStyle() & LVS_TYPEMASK, v.style) << v.id;
        EXPECT_EQ(UpdateCommand(frame, v.id).checked, 1) << v.id;
        EXPECT_EQ(Enabled(ID_VIEW_LINE_UP), v.style == LVS_ICON || v.style == LVS_SMALLICON ? 1 : 0) << v.id;
    }

    // Grid lines and whole rows: toggled, checked, and kept in the settings.
    for (int round = 0; round < 2; ++round) {
        const bool grid = (list->GetExtendedStyle() & LVS_EX_GRIDLINES) == 0;
        Command(ID_SHOW_GRID);
        EXPECT_EQ((list->GetExtendedStyle() & LVS_EX_GRIDLINES) != 0, grid);
        EXPECT_EQ(theApp.GetProfileInt("Settings", "ShowGrid", 9), grid ? 1u : 0u);
        EXPECT_EQ(UpdateCommand(frame, ID_SHOW_GRID).checked, grid ? 1 : 0);
        const bool whole = !list->GetFullRowSel();
        Command(ID_WHOLE_ROW);
        EXPECT_EQ(list->GetFullRowSel() != FALSE, whole);
        EXPECT_EQ(theApp.GetProfileInt("Settings", "WholeRow", 9), whole ? 1u : 0u);
        EXPECT_EQ(UpdateCommand(frame, ID_WHOLE_ROW).checked, whole ? 1 : 0);
        EXPECT_EQ((list->GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0, whole);
    }

    // By size, descending: the largest file first.
    Command(ID_SORT_SIZE);
    Command(ID_SORT_DESCEND);
    EXPECT_EQ(list->GetSortColumn(), 1);
    EXPECT_FALSE(list->GetSortAscending());
    EXPECT_EQ(UpdateCommand(frame, ID_SORT_SIZE).checked, 1);
    EXPECT_EQ(UpdateCommand(frame, ID_SORT_DESCEND).checked, 1);
    std::vector<std::string> files;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        const std::string path = static_cast<LPCSTR>(list->GetItemPath(i));
        if (!(::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(path.substr(path.rfind('\\') + 1));
    }
    EXPECT_EQ(files, (std::vector<std::string>{"ro.txt", "a.txt", "b.mp3", "new.txt"}));

    // Properties reach the pane with the focus.
    SelectInList({"a.txt"});
    {
        PropertiesCatcher catcher(list->GetSafeHwnd());
        Command(ID_PROPERTIES);
        EXPECT_EQ(catcher.asked, 1);
    }
    ASSERT_NO_FATAL_FAILURE(SelectInTree(music));
    {
        PropertiesCatcher catcher(tree->GetSafeHwnd());
        Command(ID_PROPERTIES);
        EXPECT_EQ(catcher.asked, 1);
    }
}

// The computer's listing names its own columns (type, total and free
// space), not a file's; a folder shown next has the file columns again.
TEST_F(EditCommands, TheComputerListingHasItsOwnColumnTitles)
{
    auto titles = [&] {
        std::vector<std::string> shown;
        CHeaderCtrl* header = list->GetHeaderCtrl();
        for (int col = 0; col < 4; ++col) {
            char text[64] = "";
            HDITEMA item = {};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            header->GetItem(col, &item);
            shown.push_back(text);
        }
        return shown;
    };
    using Titles = std::vector<std::string>;
    EXPECT_EQ(titles(), Titles({"Filename", "Filesize", "Filetype", "Filedate"}));
    ASSERT_NO_FATAL_FAILURE(SelectSpecialInTree(CSIDL_DRIVES));
    ASSERT_TRUE(PumpUntil([&] { return RowOf("C:\\") >= 0; }, 10000));
    // What the system calls the computer's columns.
    IShellFolder* desktop = nullptr;
    IShellFolder2* computer = nullptr;
    LPITEMIDLIST drives = nullptr;
    ASSERT_TRUE(SUCCEEDED(::SHGetDesktopFolder(&desktop)));
    ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)));
    ASSERT_TRUE(SUCCEEDED(desktop->BindToObject(drives, nullptr, IID_IShellFolder2, reinterpret_cast<void**>(&computer))));
    Titles expected;
    for (UINT col = 0; col < 4; ++col) {
        SHELLDETAILS sd = {};
        char text[MAX_PATH] = "";
        if (SUCCEEDED(computer->GetDetailsOf(nullptr, col, &sd))) {
            if (sd.str.uType == STRRET_WSTR && sd.str.pOleStr) {
                ::WideCharToMultiByte(CP_ACP, 0, sd.str.pOleStr, -1, text, sizeof text, nullptr, nullptr);
                ::CoTaskMemFree(sd.str.pOleStr);
            } else if (sd.str.uType == STRRET_CSTR) {
                lstrcpynA(text, sd.str.cStr, sizeof text);
            }
        }
        expected.push_back(text);
    }
    computer->Release();
    desktop->Release();
    ::CoTaskMemFree(drives);
    const Titles shown = titles();
    for (int col = 1; col < 4; ++col) {
        EXPECT_NE(shown[col], Titles({"Filename", "Filesize", "Filetype", "Filedate"})[col]) << col;
        if (!expected[col].empty()) {
            EXPECT_EQ(shown[col], expected[col]) << col;
        }
    }
    ASSERT_NO_FATAL_FAILURE(Show(music, 4));
    EXPECT_EQ(titles(), Titles({"Filename", "Filesize", "Filetype", "Filedate"}));
}

// The details view's rows over the shipped skin are one line high, the
// small icon beside the name and the rename box over the name; the skin
// "None" takes effect at once, rows still one line high.
TEST_F(EditCommands, RowsAreOneLineHighWithOrWithoutASkin)
{
    const CString previousFolder = KovaFiles().AppFolder();
    ASSERT_NO_FATAL_FAILURE(UseBlueSkinFolder(root + "\\app"));
    SelectInList({"b.mp3"});
    Command(ID_VIEW_DETAILS);
    int textHeight = 0;
    {
        HDC dc = ::GetDC(list->GetSafeHwnd());
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(list->SendMessage(WM_GETFONT)));
        TEXTMETRICA tm = {};
        ::GetTextMetricsA(dc, &tm);
        ::SelectObject(dc, old);
        ::ReleaseDC(list->GetSafeHwnd(), dc);
        textHeight = tm.tmHeight;
    }
    const int line = std::max(textHeight, ::GetSystemMetrics(SM_CYSMICON));
    for (const char* skin : {"Blue", "None"}) {
        SCOPED_TRACE(skin);
        theApp.WriteProfileString("Settings", "Skinno", skin);
        frame->ApplySettings();
        // As the window comes up: sized, shown.
        ::SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, 900, 600, SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ((list->GetStyle() & LVS_OWNERDRAWFIXED) != 0, std::string(skin) == "Blue");
        const int row = RowOf(music + "\\b.mp3");
        ASSERT_GE(row, 0);
        CRect bounds, icon, label;
        list->GetItemRect(row, &bounds, LVIR_BOUNDS);
        list->GetItemRect(row, &icon, LVIR_ICON);
        list->GetItemRect(row, &label, LVIR_LABEL);
        EXPECT_GE(bounds.Height(), line);
        EXPECT_LE(bounds.Height(), line + 4) << "one line";
        EXPECT_LE(icon.right, label.left + 1) << "the icon beside the name";
        EXPECT_GE(icon.top, bounds.top);
        EXPECT_LE(icon.bottom, bounds.bottom);
        // The rename box lies over the name.
        Command(ID_RENAME);
        HWND edit = reinterpret_cast<HWND>(list->SendMessage(LVM_GETEDITCONTROL));
        ASSERT_NE(edit, nullptr);
        CRect box;
        ::GetWindowRect(edit, &box);
        list->ScreenToClient(&box);
        const int middle = (label.top + label.bottom) / 2;
        EXPECT_LE(box.top, middle);
        EXPECT_GE(box.bottom, middle);
        EXPECT_GE(box.left, icon.right - 2);
        ::SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        PumpUntil([&] { return list->SendMessage(LVM_GETEDITCONTROL) == 0; }, 3000);
    }
    theApp.Services().files.SetAppFolder(previousFolder);
    theApp.SkinLists().LoadSkins();
}

// The status bar counts what the list shows: on the Desktop, the
// namespace's own folders (the computer, the documents) too.
TEST_F(EditCommands, TheStatusBarCountsTheDesktopsRows)
{
    tree->SelectItem(tree->GetRootItem());
    theApp.SetFocusedPane(tree);
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() > 0 && RowOf(music + "\\a.txt") < 0; }, 10000));
    int folders = 0, files = 0;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        const ShellListItem* rec = list->GetShellItem(i);
        ASSERT_NE(rec, nullptr);
        (rec->ulAttribs & SFGAO_FOLDER ? folders : files)++;
    }
    auto* bar = static_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
    ASSERT_NE(bar, nullptr);
    const std::string status = static_cast<LPCSTR>(bar->GetPaneText(0));
    EXPECT_EQ(status.find(" " + std::to_string(folders) + " folder(s)") == 0, true)
        << status << " for " << folders << " folders and " << files << " files listed";
    if (files) {
        EXPECT_NE(status.find(" " + std::to_string(files) + " file(s)"), std::string::npos) << status;
    }
}

// Folders whose names the ANSI code page may not hold, each beside a sibling
// that the "?" of its ANSI form would match: the tree shows each by its name
// on disk, selecting it lists its file and counts it in the status bar, the
// file's pane names the file chosen there, and a paste and a new folder land
// in that folder alone.
TEST_F(EditCommands, AFolderOfAnyNameIsShownListedAndPastedIntoAsItself)
{
    const auto& cases = kFolderNamesAndSiblings;
    const std::wstring base = WideFromAnsi(other.c_str());
    const auto write = [](const std::wstring& path, const std::string& bytes) {
        return kova::testing::WriteFile(path, bytes);
    };
    const auto read = ReadOrNone;
    for (const auto& c : cases) {
        ASSERT_TRUE(::CreateDirectoryW((base + L"\\" + c.name).c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW((base + L"\\" + c.sibling).c_str(), nullptr));
        ASSERT_TRUE(write(base + L"\\" + c.name + L"\\" + c.name + L".txt", "inside"));
    }
    ASSERT_TRUE(WriteFile(root + "\\p.txt", "pasted"));
    // Wide operations run quietly, inside the scratch folders only.
    const std::wstring scratch = WideFromAnsi(root.c_str()) + L"\\";
    theApp.shellOperationW = [&](SHFILEOPSTRUCTW& op) {
        for (LPCWSTR names : {op.pFrom, op.pTo})
            for (LPCWSTR name = names; name && *name; name += wcslen(name) + 1)
                if (_wcsnicmp(name, scratch.c_str(), scratch.size()) != 0)
                    return static_cast<int>(ERROR_ACCESS_DENIED);
        SHFILEOPSTRUCTW quiet = op;
        quiet.fFlags = static_cast<FILEOP_FLAGS>((op.fFlags & ~FOF_ALLOWUNDO) | FOF_NOCONFIRMATION | FOF_SILENT |
                                                 FOF_NOERRORUI | FOF_NOCONFIRMMKDIR);
        const int result = ::SHFileOperationW(&quiet);
        op.fAnyOperationsAborted = quiet.fAnyOperationsAborted;
        return result;
    };
    struct Reset {
        ~Reset() { theApp.shellOperationW = nullptr; }
    } reset;
    ASSERT_NO_FATAL_FAILURE(SelectInTree(other));
    auto* bar = static_cast<CUIStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
    ASSERT_NE(bar, nullptr);
    const auto textOf = [&](HTREEITEM item) { return TreeItemText(tree->GetSafeHwnd(), item); };
    for (const auto& c : cases) {
        const std::wstring folder = base + L"\\" + c.name, file = std::wstring(c.name) + L".txt";
        SCOPED_TRACE(static_cast<LPCSTR>(CString(c.name)));
        HTREEITEM item = nullptr;
        std::string shown;
        // The folders were made behind the tree's back: it shows them once
        // its watcher has told it, and may fill the item again meanwhile.
        PumpUntil(
            [&] {
                shown.clear();
                tree->Expand(tree->GetSelectedItem(), TVE_EXPAND);
                for (HTREEITEM child = tree->GetChildItem(tree->GetSelectedItem()); child;
                     child = tree->GetNextSiblingItem(child)) {
                    shown += static_cast<LPCSTR>(CString(textOf(child).c_str())) + std::string("|");
                    if (textOf(child) == c.name)
                        item = child;
                }
                return item != nullptr;
            },
            10000);
        ASSERT_NE(item, nullptr) << "the tree shows " << shown;

        // Chosen in the tree, as a click chooses it: its one file is listed.
        tree->SelectItem(item);
        theApp.SetFocusedPane(tree);
        EXPECT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1 && list->GetItemTextWide(0, 0) == file; }, 10000))
            << list->GetItemCount();
        const std::string counts = static_cast<LPCSTR>(bar->GetPaneText(0));
        EXPECT_EQ(counts.find(" 1 file(s)"), 0u) << counts;
        list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        const std::wstring pane = bar->GetPaneTextWide(ID_INDICATOR_FILE);
        EXPECT_EQ(pane.substr(0, file.size() + 1), file + L" ") << static_cast<LPCSTR>(CString(pane.c_str()));

        // Pasted there: in it, not beside it nor in the sibling.
        ASSERT_TRUE(theApp.SetTransferList(UI_TRANSFER_COPY, {WideFromAnsi((root + "\\p.txt").c_str())}));
        theApp.SetFocusedPane(list);
        EXPECT_EQ(Enabled(ID_PASTE), 1);
        Command(ID_PASTE);
        EXPECT_EQ(read(folder + L"\\p.txt"), "pasted");
        EXPECT_EQ(read(base + L"\\" + c.sibling + L"\\p.txt"), "(none)");
        EXPECT_EQ(read(base + L"\\p.txt"), "(none)");
        EXPECT_EQ(read(folder + L"\\" + file), "inside");

        // A new folder goes in it too, whether or not the volume gives the
        // folder a short name that ANSI code could reach it by.
        const auto isFolder = [](const std::wstring& path) {
            const DWORD attributes = ::GetFileAttributesW(path.c_str());
            return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        };
        Command(ID_NEW_FOLDER);
        EXPECT_TRUE(isFolder(folder + L"\\New folder"));
        EXPECT_FALSE(isFolder(base + L"\\" + c.sibling + L"\\New folder"));
        EXPECT_FALSE(isFolder(base + L"\\New folder"));
        list->SendMessage(LVM_CANCELEDITLABEL);
        ASSERT_NO_FATAL_FAILURE(SelectInTree(other));
    }
}

// The Edit menu's keys, typed: on a pane they do what the menu item does on
// the pane the user is in; in a text being typed (the address box, a label
// being renamed) they edit the text and leave the panes alone. Real keys on
// the shown frame: these cases run alone on the display.
class EditKeys : public EditCommands {
protected:
    void SetUp() override
    {
        EditCommands::SetUp();
        if (HasFatalFailure())
            return;
        ::SetWindowPos(frame->GetSafeHwnd(), HWND_TOP, 0, 0, 900, 600, SWP_SHOWWINDOW);
        frame->SetForegroundWindow();
        frame->UpdateWindow();
    }
    // Ctrl (or another key) held with the key, then the frame's queue served
    // until done() holds.
    bool Chord(WORD key, const std::function<bool()>& done, WORD with = VK_CONTROL)
    {
        uitest::Key(with, false);
        uitest::Press(key);
        uitest::Key(with, true);
        return uitest::PumpUntil(frame->GetSafeHwnd(), done, 5000);
    }
    bool Focus(CWnd* wnd) { return Focus(wnd->GetSafeHwnd()); }
    bool Focus(HWND wnd)
    {
        ::SetFocus(wnd);
        return uitest::PumpUntil(frame->GetSafeHwnd(), [&] { return ::GetFocus() == wnd; }, 3000);
    }
    // The first path of the transfer list (all of them ANSI here).
    std::string Transfer()
    {
        return theApp.m_pTransferList ? static_cast<LPCSTR>(CString(theApp.m_pTransferList)) : "";
    }
    static std::string Clipboard()
    {
        std::string text;
        if (!::OpenClipboard(nullptr))
            return text;
        if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(::GlobalLock(data))) {
                text = p;
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
        return text;
    }
    static void SetClipboard(const std::string& text)
    {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        memcpy(::GlobalLock(block), text.c_str(), text.size() + 1);
        ::GlobalUnlock(block);
        ::SetClipboardData(CF_TEXT, block);
        ::CloseClipboard();
    }
    static std::string TextOf(HWND wnd)
    {
        char text[MAX_PATH] = "";
        ::GetWindowTextA(wnd, text, sizeof text);
        return text;
    }
    static bool AllSelected(HWND edit)
    {
        DWORD from = 0, to = 0;
        ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        return from == 0 && to == static_cast<DWORD>(::GetWindowTextLengthA(edit)) && to > 0;
    }
};

TEST_F(EditKeys, OnAPaneTheKeysDoWhatTheMenuDoes)
{
    // The list: Ctrl+C copies its selected file, Ctrl+A selects every row.
    SelectInList({"a.txt"});
    ASSERT_TRUE(Focus(list));
    ASSERT_TRUE(Chord('C', [&] { return !Transfer().empty(); })) << "Ctrl+C copied nothing";
    EXPECT_STRCASEEQ(Transfer().c_str(), (music + "\\a.txt").c_str());
    EXPECT_EQ(theApp.m_nTransferMode, UI_FILEOP_COPY);
    EXPECT_TRUE(Chord('A', [&] { return list->GetSelectedCount() == 4; })) << list->GetSelectedCount();

    // The tree: Ctrl+X cuts its folder, not the list's rows.
    ASSERT_NO_FATAL_FAILURE(SelectInTree(music + "\\sub"));
    ASSERT_TRUE(Focus(tree));
    ASSERT_TRUE(Chord('X', [&] { return theApp.m_nTransferMode == UI_FILEOP_CUT; }));
    EXPECT_STRCASEEQ(Transfer().c_str(), (music + "\\sub").c_str());

    // Ctrl+V pastes it into the folder the list shows.
    ASSERT_NO_FATAL_FAILURE(Show(other, 0));
    ASSERT_TRUE(Focus(list));
    EXPECT_TRUE(Chord('V', [&] { return There(other + "\\sub"); })) << "Ctrl+V pasted nothing";
    EXPECT_FALSE(There(music + "\\sub"));
}

// Watches the frame's menus: the popup that opens, steps run one per idle of
// its loop, and the commands its items send, which the frame does not get
// unless they are let through.
class MenuWatch {
public:
    explicit MenuWatch(HWND frame) : frame_(frame)
    {
        s_self = this;
        previous_ = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuWatch::Proc)));
    }
    ~MenuWatch()
    {
        ::SetWindowLongPtrA(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        s_self = nullptr;
    }
    HMENU popup = nullptr;
    uitest::IdleScript script;
    std::vector<UINT> commands;
    UINT letThrough = 0;

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        MenuWatch* self = s_self;
        if (msg == WM_INITMENUPOPUP) {
            const LRESULT result = ::CallWindowProcA(self->previous_, wnd, msg, wp, lp);
            self->popup = reinterpret_cast<HMENU>(wp);
            return result;
        }
        if (msg == WM_ENTERIDLE && wp == MSGF_MENU)
            self->script.OnIdle();
        if (msg == WM_COMMAND && HIWORD(wp) == 0 && lp == 0) {
            self->commands.push_back(LOWORD(wp));
            if (LOWORD(wp) != self->letThrough)
                return 0;
        }
        return ::CallWindowProcA(self->previous_, wnd, msg, wp, lp);
    }
    static MenuWatch* s_self;
    HWND frame_;
    WNDPROC previous_ = nullptr;
};
MenuWatch* MenuWatch::s_self = nullptr;

std::string MenuText(HMENU menu, UINT item, UINT by = MF_BYPOSITION)
{
    char text[128] = "";
    ::GetMenuStringA(menu, item, text, sizeof text, by);
    return text;
}

// A right click on a folder of the tree opens the tree's menu, with the list
// focused before; each item, clicked, reaches its command with the tree as
// the pane the commands act on. Make ISO makes the tree's folder into the
// file the user names. On a machine without a CD drive too: an image is a
// file, and Make ISO was greyed there; Burn CD asks for the tree's folder
// alone, and the burn itself for a writer.
TEST_F(EditKeys, TheTreesMenuReachesEachOfItsCommands)
{
    struct NoCdDrive {
        static UINT Type(const char* root)
        {
            const UINT type = ::GetDriveTypeA(root);
            return type == DRIVE_CDROM ? DRIVE_NO_ROOT_DIR : type;
        }
        NoCdDrive() : previous(KovaSetDriveTypeHandler(Type)) {}
        ~NoCdDrive() { KovaSetDriveTypeHandler(previous); }
        KovaDriveTypeHandler previous;
    } noCdDrive;
    ASSERT_EQ(0, KovaCountCdDrives());

    // Something to paste.
    SelectInList({"a.txt"});
    ASSERT_EQ(list->FileOperation(nullptr, UI_FILEOP_COPY), 0);
    ASSERT_FALSE(Transfer().empty());
    ASSERT_NO_FATAL_FAILURE(SelectInTree(music + "\\sub"));
    ASSERT_TRUE(Focus(list));

    const struct {
        const char* text;
        UINT id;
    } items[] = {
        {"&Find ...", ID_FIND},           {"&Burn CD", ID_BURN_DATA},        {"&Make ISO CD image ...", ID_MAKE_ISO},
        {"Compre&ss ...", ID_COMPRESS},   {"&Copy to ...", ID_COPY_TO},      {"&Move to ...", ID_MOVE_TO},
        {"&Change Time ...", ID_CHANGE_TIME}, {"N&ew folder", ID_NEW_FOLDER}, {"C&ut", ID_CUT},
        {"C&opy", ID_COPY},               {"&Paste", ID_PASTE},              {"&Delete", ID_DELETE},
        {"&Rename ...", ID_RENAME},       {"&Refresh", ID_REFRESH},          {"Prop&erties", ID_PROPERTIES},
    };
    // The tools that Kova.exe links: this program has none, and offers
    // nothing it cannot run.
    KovaToolEntries saved = KovaTools();
    static std::string s_made;
    s_made.clear();
    KovaTools().RunMakeIsoDialog = [](CWnd*, const char* source, const char* image) -> INT_PTR {
        s_made = std::string(source) + "|" + image;
        return IDOK;
    };
    KovaTools().RunBurnDialog = [](CWnd*, int, const char*, CPlayListView*, const CStringArray*) -> INT_PTR {
        return IDCANCEL;
    };
    KovaTools().RunCompressDialog = [](CWnd*, int, const char*) -> INT_PTR { return IDCANCEL; };
    MenuWatch watch(frame->GetSafeHwnd());
    HTREEITEM folder = tree->GetSelectedItem();
    ASSERT_NE(folder, nullptr);
    // Opens the menu over the folder and runs what the steps do in it; false
    // when no menu opened.
    auto inMenu = [&](std::function<void()> step) {
        tree->EnsureVisible(folder);
        CRect label;
        tree->GetItemRect(folder, &label, TRUE);
        tree->ClientToScreen(&label);
        watch.popup = nullptr;
        watch.script = uitest::IdleScript();
        bool stepped = false;
        watch.script.Add([&] {
            step();
            stepped = true;
        });
        // A menu the step left open (a click that missed) is closed at its
        // next idle, so the test goes on and fails instead of waiting.
        watch.script.Add([] { uitest::Press(VK_ESCAPE); });
        uitest::RightClick(label.CenterPoint());
        const bool opened = uitest::PumpUntil(frame->GetSafeHwnd(), [&] { return watch.popup && stepped; }, 5000);
        watch.script = uitest::IdleScript();
        return opened;
    };
    std::vector<std::string> shown;
    for (const auto& item : items) {
        SCOPED_TRACE(item.text);
        const size_t before = watch.commands.size();
        bool greyed = false;
        ASSERT_TRUE(inMenu([&] {
            // The frame's menus draw their items themselves: they are found
            // by their commands.
            const int count = ::GetMenuItemCount(watch.popup);
            int position = -1;
            for (int i = 0; i < count; ++i) {
                if (shown.size() < static_cast<size_t>(count))
                    shown.push_back(std::to_string(::GetMenuItemID(watch.popup, i)));
                if (::GetMenuItemID(watch.popup, i) == item.id)
                    position = i;
            }
            CRect box;
            greyed = position < 0 || (::GetMenuState(watch.popup, position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
            if (greyed || !::GetMenuItemRect(nullptr, watch.popup, position, &box)) {
                greyed = true;
                uitest::Press(VK_ESCAPE);
                return;
            }
            uitest::Click(box.CenterPoint());
        })) << "no menu opened";
        EXPECT_FALSE(greyed) << "not offered on a folder of the tree";
        EXPECT_TRUE(uitest::PumpUntil(frame->GetSafeHwnd(), [&] { return watch.commands.size() > before; }, 5000));
        if (watch.commands.size() > before) {
            EXPECT_EQ(watch.commands[before], item.id);
        }
        EXPECT_TRUE(frame->IsFolderTreeFocused()) << "the commands act on the tree";
        ASSERT_TRUE(Focus(list));
    }
    EXPECT_EQ(shown.size(), std::size(items) + 4) << "the items and four lines between groups";
    // Their texts, as the menu's resource gives them.
    CMenu resource;
    ASSERT_TRUE(resource.LoadMenu(IDR_FOLDER_TREE_MENU));
    for (const auto& item : items)
        EXPECT_EQ(MenuText(resource.GetSubMenu(0)->GetSafeHmenu(), item.id, MF_BYCOMMAND), item.text);

    // Make ISO, let through: the image of the tree's folder, to the file named.
    const std::string image = root + "\\disc.iso";
    ModalScript save;
    save.Dialog("the file dialog", [&](HWND dialog) {
        HWND name = ::GetDlgItem(dialog, cmb13) ? ::GetDlgItem(dialog, cmb13) : ::GetDlgItem(dialog, edt1);
        ::SetWindowTextA(name, image.c_str());
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    save.Arm(10000);
    watch.letThrough = ID_MAKE_ISO;
    ASSERT_TRUE(inMenu([&] {
        for (int i = 0; i < ::GetMenuItemCount(watch.popup); ++i) {
            CRect box;
            if (::GetMenuItemID(watch.popup, i) == ID_MAKE_ISO &&
                ::GetMenuItemRect(nullptr, watch.popup, i, &box))
                uitest::Click(box.CenterPoint());
        }
    }));
    EXPECT_TRUE(uitest::PumpUntil(frame->GetSafeHwnd(), [&] { return !s_made.empty(); }, 10000));
    EXPECT_EQ(save.Disarm(), 0);
    KovaTools() = saved;
    EXPECT_STRCASEEQ(s_made.c_str(), (music + "\\sub|" + image).c_str());
}

// Shift+Del is Cut, as the Edit menu's table of keys gives it: in the list
// and in the tree it cuts the selection and deletes nothing.
TEST_F(EditKeys, ShiftDelCutsAndDeletesNothing)
{
    SelectInList({"b.mp3"});
    ASSERT_TRUE(Focus(list));
    EXPECT_TRUE(Chord(VK_DELETE, [&] { return theApp.m_nTransferMode == UI_FILEOP_CUT; }, VK_SHIFT))
        << "Shift+Del did not cut";
    EXPECT_STRCASEEQ(Transfer().c_str(), (music + "\\b.mp3").c_str());

    theApp.SetTransferList(0, nullptr);
    ASSERT_NO_FATAL_FAILURE(SelectInTree(music + "\\sub"));
    ASSERT_TRUE(Focus(tree));
    EXPECT_TRUE(Chord(VK_DELETE, [&] { return theApp.m_nTransferMode == UI_FILEOP_CUT; }, VK_SHIFT))
        << "Shift+Del did not cut";
    EXPECT_STRCASEEQ(Transfer().c_str(), (music + "\\sub").c_str());

    EXPECT_EQ(std::count(shellOps.begin(), shellOps.end(), static_cast<UINT>(FO_DELETE)), 0);
    EXPECT_TRUE(There(music + "\\b.mp3"));
    EXPECT_TRUE(There(music + "\\sub"));
}

TEST_F(EditKeys, InATextTheKeysEditTheText)
{
    SelectInList({"a.txt"});
    theApp.SetTransferList(0, nullptr);

    // The address box.
    CWebBrowserCoolBar* bar = frame->GetBrowserCoolBar();
    ASSERT_NE(bar, nullptr);
    HWND address = reinterpret_cast<HWND>(bar->m_wndAddress.SendMessage(CBEM_GETEDITCONTROL));
    ASSERT_NE(address, nullptr);
    bar->m_wndAddress.SetEditText("C:\\typed");
    ASSERT_TRUE(Focus(address));
    EXPECT_TRUE(Chord('A', [&] { return AllSelected(address); })) << "Ctrl+A selects the text";
    EXPECT_EQ(list->GetSelectedCount(), 1u) << "and no rows";
    EXPECT_TRUE(Chord('C', [&] { return Clipboard() == "C:\\typed"; })) << Clipboard();
    ASSERT_NO_FATAL_FAILURE(SetClipboard("D:\\pasted"));
    ASSERT_TRUE(Chord('A', [&] { return AllSelected(address); }));
    EXPECT_TRUE(Chord('V', [&] { return TextOf(address) == "D:\\pasted"; })) << TextOf(address);
    ASSERT_TRUE(Chord('A', [&] { return AllSelected(address); }));
    EXPECT_TRUE(Chord('X', [&] { return TextOf(address).empty(); })) << TextOf(address);
    EXPECT_EQ(Clipboard(), "D:\\pasted");
    EXPECT_EQ(Transfer(), "") << "no file was copied or cut";
    EXPECT_EQ(list->GetSelectedCount(), 1u);

    // A label being renamed.
    SelectInList({"b.mp3"});
    Command(ID_RENAME);
    HWND label = reinterpret_cast<HWND>(list->SendMessage(LVM_GETEDITCONTROL));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(uitest::PumpUntil(frame->GetSafeHwnd(), [&] { return ::GetFocus() == label; }, 3000));
    const std::string name = TextOf(label);
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(Chord('A', [&] { return AllSelected(label); }));
    EXPECT_TRUE(Chord('C', [&] { return Clipboard() == name; })) << Clipboard();
    EXPECT_EQ(Transfer(), "");
    EXPECT_EQ(list->GetSelectedCount(), 1u);
    uitest::Press(VK_ESCAPE);
    EXPECT_TRUE(uitest::PumpUntil(frame->GetSafeHwnd(),
                                  [&] { return list->SendMessage(LVM_GETEDITCONTROL) == 0; }, 3000));
    EXPECT_TRUE(There(music + "\\b.mp3"));
}

}  // namespace
