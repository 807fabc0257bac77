// Find on the real frame over a generated folder tree (MP3s tagged by lame, a
// WAV by sox, files of 1500, 1024 and 3000 bytes, one with an old date): the
// criteria and the paths listed in a table, the address box's count, a click
// in the dialog and "&Exit" stopping a running search, a search that ends
// with no animation to wake it, and what the dialog remembers.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Pump.h"
#include "DialogScript.h"
#include "PlayerEngine.h"
#include "ShellFixture.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "res/Resource.h"
#include "dragdrop/DropTargetInfo.h"
#include "ole/DataSource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"

namespace {

using namespace dialog_script;
using kova::testing::WriteFile;
using Paths = std::set<std::string>;

bool SetWriteDay(const std::string& path, WORD year, WORD month, WORD day)
{
    SYSTEMTIME t = {year, month, 0, day, 12, 0, 0, 0};
    FILETIME local = {}, utc = {};
    ::SystemTimeToFileTime(&t, &local);
    ::LocalFileTimeToFileTime(&local, &utc);
    HANDLE h = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL done = ::SetFileTime(h, nullptr, nullptr, &utc);
    ::CloseHandle(h);
    return done != FALSE;
}

void SetDay(HWND dialog, int id, WORD year, WORD month, WORD day)
{
    if (!year) {
        ::SendDlgItemMessageA(dialog, id, DTM_SETSYSTEMTIME, GDT_NONE, 0);
        return;
    }
    SYSTEMTIME t = {year, month, 0, day, 0, 0, 0, 0};
    ::SendDlgItemMessageA(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
}

void Choose(HWND dialog, int id, const std::string& text)
{
    ::SendDlgItemMessageA(dialog, id, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (text.empty())
        ::SendDlgItemMessageA(dialog, id, CB_SETCURSEL, 0, 0);
}

class FindFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        kova::testing::ClearMessageBoxes();
        theApp.BuildFileTypeTable();
        previousEngine = theApp.Services().players.Engine();
        theApp.Services().players.SetEngine(new PlayerEngine);
        // The case's own tree: what another case added to its tree (more
        // files, folders of many) is never searched here.
        root = CaseFolder("find");
        ::CreateDirectoryA((root + "\\deep").c_str(), nullptr);
        // The media are encoded once for the program and copied into each
        // case's tree: sox and lame started from Wine cost more than the copies.
        static const bool mediaMade = audreltest::Shell(
            "mkdir -p find-media && cd find-media && "
            "sox -n -r 22050 -c 1 -b 16 tone.wav synth 1 sine 440 && "
            "lame --quiet --id3v1-only --tt 'Morning Song' --ta 'Ann Lee' --ty 2001 --tg Rock --tc 'live take' "
            "tone.wav 'abc song.mp3' && "
            "lame --quiet --id3v1-only --tt Evening --ta Bob --ty 1999 --tg Jazz --tc studio tone.wav other.mp3");
        ASSERT_TRUE(mediaMade);
        const std::string media = kova::testing::ScratchDir() + "find-media\\";
        ASSERT_TRUE(::CopyFileA((media + "abc song.mp3").c_str(), (root + "\\abc song.mp3").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileA((media + "other.mp3").c_str(), (root + "\\deep\\other.mp3").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileA((media + "tone.wav").c_str(), (root + "\\abcdef.wav").c_str(), FALSE));
        ASSERT_TRUE(WriteFile(root + "\\deep\\abc.txt", "small"));
        ASSERT_TRUE(WriteFile(root + "\\size1500.bin", std::string(1500, 'x')));
        ASSERT_TRUE(WriteFile(root + "\\size1024.bin", std::string(1024, 'x')));
        ASSERT_TRUE(WriteFile(root + "\\big.bin", std::string(3000, 'x')));
        ASSERT_TRUE(WriteFile(root + "\\old.txt", "old"));
        ASSERT_TRUE(SetWriteDay(root + "\\old.txt", 2001, 2, 3));
        theApp.WriteProfileString("Settings", "FixedLocation", root.c_str());
        theApp.WriteProfileInt("Settings", "FromFixLocation", 1);
        host.reset(new DocumentFrameHost);
        ASSERT_NE(host->frame(), nullptr);
        frame = host->frame();
        list = static_cast<CShellFileListCtrl*>(frame->GetFileList());
        theApp.OpenStartFolder();
        ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 7; }, 10000)) << list->GetItemCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(Forget(), 0) << "a dialog the script waited for never came";
        host.reset();
        delete theApp.Services().players.Engine();
        theApp.Services().players.SetEngine(previousEngine);
        RemoveScratchTree(root);
    }
    // The listed paths, relative to the searched folder.
    Paths Listed()
    {
        Paths paths;
        for (int i = 0; i < list->GetItemCount(); ++i) {
            std::string path = static_cast<LPCSTR>(list->GetItemText(i, 0));
            paths.insert(path.rfind(root + "\\", 0) == 0 ? path.substr(root.size() + 1) : path);
        }
        return paths;
    }
    std::string Address() { return static_cast<LPCSTR>(frame->GetBrowserCoolBar()->m_wndAddress.GetEditText()); }
    // What the list shows when it shows no results.
    std::string ShownInstead()
    {
        const int rows = list->GetItemCount();
        return "the list shows " + std::to_string(rows) + " rows (the first " +
               (rows ? static_cast<LPCSTR>(list->GetItemPath(0)) : "none") + "), the address " + Address() +
               ", the current folder " + static_cast<LPCSTR>(frame->m_strCurrentFolder);
    }

    std::string root;
    PlayerEngine* previousEngine = nullptr;
    std::unique_ptr<DocumentFrameHost> host;
    CMainFrame* frame = nullptr;
    CShellFileListCtrl* list = nullptr;
};

TEST_F(FindFiles, CriteriaAndTheFilesListed)
{
    struct Case {
        const char* what;
        std::string name;
        bool subdirs, media;
        std::string sizeOp, size, title, artist, genre, year, comment;
        WORD from[3], to[3];
        Paths listed;
        std::string folder = "*";  // "*": the tree of the test
    } cases[] = {
        {"name abc searches abc*", "abc", true, false, "", "", "", "", "", "", "", {}, {},
         {"abc song.mp3", "abcdef.wav", "deep\\abc.txt"}},
        {"without subfolders", "abc", false, false, "", "", "", "", "", "", "", {}, {}, {"abc song.mp3", "abcdef.wav"}},
        {"patterns split at ; and ,", "*.bin;old*,x", false, false, "", "", "", "", "", "", "", {}, {},
         {"big.bin", "size1024.bin", "size1500.bin", "old.txt"}},
        {"media only", "", true, true, "", "", "", "", "", "", "", {}, {},
         {"abc song.mp3", "abcdef.wav", "deep\\other.mp3"}},
        {"<= 1 KB takes 1500 and 1024 bytes", "", false, false, "<=", "1", "", "", "", "", "", {}, {},
         {"size1500.bin", "size1024.bin", "old.txt"}},
        {"= 2 KB", "", true, false, "=", "2", "", "", "", "", "", {}, {}, {"big.bin"}},
        {"a title on a WAV never matches", "", true, false, "", "", "ing", "", "", "", "", {}, {},
         {"abc song.mp3", "deep\\other.mp3"}},
        {"artist, case kept", "", true, false, "", "", "", "Bob", "", "", "", {}, {}, {"deep\\other.mp3"}},
        {"artist in other case", "", true, false, "", "", "", "bob", "", "", "", {}, {}, {}},
        {"genre", "", true, false, "", "", "", "", "Rock", "", "", {}, {}, {"abc song.mp3"}},
        {"year", "", true, false, "", "", "", "", "", "1999", "", {}, {}, {"deep\\other.mp3"}},
        {"comment", "", true, false, "", "", "", "", "", "", "live", {}, {}, {"abc song.mp3"}},
        {"comment of the other", "", true, false, "", "", "", "", "", "", "stud", {}, {}, {"deep\\other.mp3"}},
        {"no match", "nothing", true, false, "", "", "", "", "", "", "", {}, {}, {}},
        {"no folder", "", true, false, "", "", "", "", "", "", "", {}, {}, {}, ""},
        {"a folder that is not there", "", true, false, "", "", "", "", "", "", "", {}, {}, {}, "\\no\\such"},
        {"dates: from a later day", "*.txt", true, false, "", "", "", "", "", "", "", {2001, 2, 4}, {},
         {"deep\\abc.txt"}},
        {"dates: the whole of both days", "", true, false, "", "", "", "", "", "", "", {2001, 2, 3}, {2001, 2, 3},
         {"old.txt"}},
    };
    std::vector<Paths> found;
    std::vector<std::string> addresses, refused;
    std::string title, button;
    Then([&](HWND dialog) {
        title.resize(64);
        title.resize(::GetWindowTextA(dialog, &title[0], 64));
        EXPECT_EQ(Text(dialog, IDC_FIND_FOLDER), root) << "the folder the explorer shows";
        for (const Case& c : cases) {
            SetText(dialog, IDC_FIND_FOLDER, c.folder == "*" ? root : c.folder);
            SetText(dialog, IDC_FIND_NAME, c.name);
            ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, c.subdirs ? BST_CHECKED : BST_UNCHECKED);
            ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, c.media ? BST_CHECKED : BST_UNCHECKED);
            Choose(dialog, IDC_FIND_SIZE_OP, c.sizeOp);
            SetText(dialog, IDC_FIND_SIZE, c.size);
            SetText(dialog, IDC_FIND_TITLE, c.title);
            SetText(dialog, IDC_FIND_ARTIST, c.artist);
            Choose(dialog, IDC_FIND_GENRE, c.genre);
            Choose(dialog, IDC_FIND_YEAR, c.year);
            SetText(dialog, IDC_FIND_COMMENT, c.comment);
            SetDay(dialog, IDC_FIND_FROM_DATE, c.from[0], c.from[1], c.from[2]);
            SetDay(dialog, IDC_FIND_TO_DATE, c.to[0], c.to[1], c.to[2]);
            Click(dialog, IDOK);  // the whole search runs inside
            found.push_back(Listed());
            addresses.push_back(Address());
        }
        button = Text(dialog, IDOK);
        // A size that is no number, or a negative one, is refused before
        // anything is searched.
        kova::testing::ClearMessageBoxes();
        SetText(dialog, IDC_FIND_NAME, "");
        for (const char* op : {">=", "<="}) {
            for (const char* size : {"lots", "-5"}) {
                Choose(dialog, IDC_FIND_SIZE_OP, op);
                SetText(dialog, IDC_FIND_SIZE, size);
                Click(dialog, IDOK);
                refused.push_back(std::string(op) + " " + size + ": " + Address());
            }
        }
        Click(dialog, IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, ID_FIND);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), refused.size());
    for (const auto& box : boxes)
        EXPECT_EQ(box.text, "Please enter a positive integer.");
    // The last search's count stays: nothing else was searched.
    EXPECT_EQ(refused, std::vector<std::string>({">= lots: Search result(1)", ">= -5: Search result(1)",
                                                 "<= lots: Search result(1)", "<= -5: Search result(1)"}));
    EXPECT_EQ(Address(), "Search result(1)");
    kova::testing::ClearMessageBoxes();
    EXPECT_EQ(title, "Find");
    EXPECT_EQ(button, "&Search");
    ASSERT_EQ(found.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i], cases[i].listed) << cases[i].what;
        EXPECT_EQ(addresses[i], "Search result(" + std::to_string(cases[i].listed.size()) + ")") << cases[i].what;
    }
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

// A match's row: the full path, the size as the folder's rows give it (KB
// rounded up, 1 KB at least), the type and the time written.
TEST_F(FindFiles, TheRowsOfTheMatches)
{
    ASSERT_TRUE(WriteFile(root + "\\tiny.bin", "12345"));
    ASSERT_TRUE(WriteFile(root + "\\huge.bin", std::string(1500 * 1024, 'x')));
    ASSERT_TRUE(SetWriteDay(root + "\\huge.bin", 2004, 5, 6));
    // A match deep in folders of long names: its path is wider than the pane.
    const std::string outer = root + "\\a folder of a rather long name, as many music folders have";
    const std::string deep = outer + "\\and another one below it, named for the album it holds";
    ASSERT_TRUE(::CreateDirectoryA(outer.c_str(), nullptr) && ::CreateDirectoryA(deep.c_str(), nullptr));
    ASSERT_TRUE(WriteFile(deep + "\\deep.bin", "x"));
    // What the folder's row says of a file's size, Find's says too.
    ASSERT_TRUE(WriteFile(root + "\\sized.bin", std::string(129418, 'x')));
    list->Refresh();
    std::string folderSize;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        const std::string name = static_cast<LPCSTR>(list->GetItemText(i, 0));
        if (name.find("sized") == 0)
            folderSize = static_cast<LPCSTR>(list->GetItemText(i, 1));
    }
    EXPECT_EQ(folderSize, "127 KB");
    // A frame 800 pixels wide: the pane holds the size, type and time
    // columns whole, and some room for the paths.
    frame->SetWindowPos(nullptr, 40, 30, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    Then([&](HWND dialog) {
        SetText(dialog, IDC_FIND_NAME, "*.bin");
        ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_UNCHECKED);
        Click(dialog, IDOK);
        Click(dialog, IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, ID_FIND);
    std::map<std::string, std::vector<std::string>> rows;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        std::vector<std::string> row;
        for (int col = 0; col < 4; ++col)
            row.push_back(static_cast<LPCSTR>(list->GetItemText(i, col)));
        rows[row[0]] = row;
    }
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[root + "\\tiny.bin"][1], "1 KB");
    EXPECT_EQ(rows[root + "\\big.bin"][1], "3 KB");
    EXPECT_EQ(rows[root + "\\huge.bin"][1], "1,500 KB");
    EXPECT_EQ(rows[root + "\\sized.bin"][1], folderSize);
    // A time as the list dates a file itself.
    CString listSize, listDate;
    const std::string huge = root + "\\huge.bin";  // the scratch folder's path is ASCII
    list->SizeAndDateOfPath(std::wstring(huge.begin(), huge.end()), listSize, listDate);
    EXPECT_EQ(rows[root + "\\huge.bin"][3], static_cast<LPCSTR>(listDate));
    EXPECT_FALSE(rows[root + "\\big.bin"][2].empty()) << "a type the system names, registered or not";
    // The status bar speaks of the matches, not of the folder shown before.
    auto* bar = static_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
    ASSERT_NE(bar, nullptr);
    const std::string status = static_cast<LPCSTR>(bar->GetPaneText(0));
    EXPECT_EQ(status.find("folder(s)"), std::string::npos) << status;
    EXPECT_NE(status.find(" 7 file(s)"), std::string::npos) << status;
    // The path and the time are read whole: their columns are as wide as
    // their longest text, the paths' no wider than the pane leaves beside
    // the size, type and time columns, which stay in view.
    CRect pane;
    list->GetClientRect(&pane);
    for (int col : {0, 3}) {
        int widest = 0;
        for (const auto& row : rows)
            widest = std::max(widest, static_cast<int>(list->SendMessage(
                                          LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(row.second[col].c_str()))));
        const int width = static_cast<int>(list->SendMessage(LVM_GETCOLUMNWIDTH, col));
        if (col == 0) {
            ASSERT_GT(widest, pane.Width()) << "the deep path is wider than the pane";
            int others = 0;
            for (int other = 1; other < 4; ++other)
                others += static_cast<int>(list->SendMessage(LVM_GETCOLUMNWIDTH, other));
            EXPECT_EQ(width, pane.Width() - others) << "the paths take the room the others leave";
        } else {
            EXPECT_GE(width, widest);
        }
    }
}

// What a row of the list shows in a column, as the control gives it to the
// screen (wide: the list draws names beyond the ANSI code page whole).
std::wstring Shown(CListCtrl* list, int row, int col)
{
    WCHAR text[2 * MAX_PATH] = L"";
    LVITEMW item = {};
    item.iSubItem = col;
    item.pszText = text;
    item.cchTextMax = 2 * MAX_PATH;
    ::SendMessageW(list->GetSafeHwnd(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

int RowShowing(CListCtrl* list, const std::wstring& path)
{
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (Shown(list, row, 0) == path)
            return row;
    return -1;
}

// Files and folders of names beyond the ANSI code page, removed (in order)
// when the case ends: the scratch tree is removed by ANSI names.
struct RemovedFirst {
    std::vector<std::wstring> paths;
    ~RemovedFirst()
    {
        for (const std::wstring& path : paths)
            if (!::DeleteFileW(path.c_str()))
                ::RemoveDirectoryW(path.c_str());
    }
};

// The dialog's search for every file below the folder it shows, then its close.
void SearchEveryFile(HWND dialog)
{
    SetText(dialog, IDC_FIND_NAME, "");
    ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, BST_CHECKED);
    Click(dialog, IDOK);
    Click(dialog, IDCANCEL);
}

// The paths the result rows show, wide.
std::set<std::wstring> ShownPaths(CListCtrl* list)
{
    std::set<std::wstring> shown;
    for (int row = 0; row < list->GetItemCount(); ++row)
        shown.insert(Shown(list, row, 0));
    return shown;
}

// Names the ANSI code page cannot hold, in the file and in a folder on the
// way: the search walks them as they are, each row shows its real path, and
// a rename or a delete of the row reaches that file alone; the sibling that
// the name's "?" form would match as a wildcard stays as it was.
TEST_F(FindFiles, NamesBeyondTheCodePageAreListedAndActedOnAsThemselves)
{
    const std::wstring names = std::wstring(root.begin(), root.end()) + L"\\names";
    const std::wstring mine = names + L"\\caf\u00e9 \u65e5\u672c.txt";  // ANSI form "café ??.txt"
    const std::wstring sibling = names + L"\\caf\u00e9 ab.txt";        // what "café ??.txt" matches
    const std::wstring folder = names + L"\\\u65e5\u672c";             // ANSI form "??"
    const std::wstring inner = folder + L"\\inner.txt";
    const std::wstring other = names + L"\\\u65e5\u672c 2.txt";           // renamed below
    const std::wstring renamed = names + L"\\renamed.txt";
    ASSERT_TRUE(::CreateDirectoryW(names.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteFile(mine, "mine"));
    ASSERT_TRUE(WriteFile(sibling, "sibling"));
    ASSERT_TRUE(WriteFile(inner, "inner"));
    ASSERT_TRUE(WriteFile(other, "other"));
    // The scratch tree is removed by ANSI names: these go first.
    const RemovedFirst remove{{mine, sibling, inner, other, renamed, folder, names}};
    // The shell's operations run without its questions, and the paths they
    // were given are kept.
    std::vector<std::wstring> handed;
    theApp.shellOperationW = [&](SHFILEOPSTRUCTW& op) {
        handed.push_back(op.pFrom ? op.pFrom : L"");
        SHFILEOPSTRUCTW quiet = op;
        quiet.fFlags = static_cast<FILEOP_FLAGS>((op.fFlags & ~FOF_ALLOWUNDO) | FOF_NOCONFIRMATION | FOF_SILENT |
                                                 FOF_NOERRORUI);
        return ::SHFileOperationW(&quiet);
    };
    struct Restore {
        ~Restore() { theApp.shellOperationW = nullptr; }
    } restore;
    Then([&](HWND dialog) {
        SetText(dialog, IDC_FIND_FOLDER, root + "\\names");
        SearchEveryFile(dialog);
    });
    frame->SendMessage(WM_COMMAND, ID_FIND);
    const std::set<std::wstring> shown = ShownPaths(list);
    EXPECT_EQ(shown, std::set<std::wstring>({mine, sibling, inner, other}));
    EXPECT_EQ(Address(), "Search result(4)");
    int row = RowShowing(list, mine);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Shown(list, row, 1), L"1 KB");

    // Renamed through its row (the label holds the whole path).
    row = RowShowing(list, other);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(list->OnRename(row, 0, (root + "\\names\\renamed ?.txt").c_str()))
        << "a label with a wildcard renames nothing";
    EXPECT_FALSE(list->OnRename(row, 0, (root + "\\names\\renamed.txt").c_str()));
    EXPECT_EQ(ReadOrNone(renamed), "other");
    EXPECT_EQ(ReadOrNone(other), "(none)");
    EXPECT_EQ(ReadOrNone(mine), "mine");
    EXPECT_EQ(Shown(list, row, 0), renamed);

    // Deleted through its row: that file goes, with its row; the sibling stays.
    row = RowShowing(list, mine);
    ASSERT_GE(row, 0);
    list->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->SendMessage(WM_UILIST_DELETE);
    EXPECT_EQ(ReadOrNone(mine), "(none)");
    EXPECT_EQ(ReadOrNone(sibling), "sibling");
    EXPECT_EQ(ReadOrNone(inner), "inner");
    EXPECT_EQ(RowShowing(list, mine), -1);
    EXPECT_GE(RowShowing(list, sibling), 0);
    EXPECT_EQ(handed, std::vector<std::wstring>({other, mine})) << "the real paths, the rename's and the delete's";
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

// Find from the folder the explorer shows, whatever its name: the dialog's
// folder box shows the folder by its name, and the search walks that folder
// (its rows name the files by their real paths), not the sibling that the
// "?" of its ANSI form would match.
TEST_F(FindFiles, FindSearchesTheShownFolderOfAnyName)
{
    const std::wstring names = std::wstring(root.begin(), root.end()) + L"\\names";
    ASSERT_TRUE(::CreateDirectoryW(names.c_str(), nullptr));
    std::vector<std::wstring> made;
    for (const auto& c : kFolderNamesAndSiblings)
        for (const wchar_t* folder : {c.name, c.sibling}) {
            ASSERT_TRUE(::CreateDirectoryW((names + L"\\" + folder).c_str(), nullptr));
            ASSERT_TRUE(WriteFile(names + L"\\" + folder + L"\\inside.txt", "inside"));
            made.push_back(names + L"\\" + folder + L"\\inside.txt");
            made.push_back(names + L"\\" + folder);
        }
    made.push_back(names);
    // The scratch tree is removed by ANSI names: these go first.
    const RemovedFirst remove{made};
    auto* tree = static_cast<CShellFolderTreeCtrl*>(frame->GetFolderTree());
    ASSERT_NE(tree, nullptr);
    const std::string namesAnsi = root + "\\names";
    for (const auto& c : kFolderNamesAndSiblings) {
        const std::wstring folder = names + L"\\" + c.name;
        SCOPED_TRACE(static_cast<LPCSTR>(CString(c.name)));
        // The folder chosen in the tree, as a click chooses it.
        tree->SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>(namesAnsi.c_str()));
        ASSERT_TRUE(PumpUntil([&] { return _stricmp(tree->GetSelectedPath(), namesAnsi.c_str()) == 0; }, 5000));
        HTREEITEM item = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                tree->Expand(tree->GetSelectedItem(), TVE_EXPAND);
                for (HTREEITEM child = tree->GetChildItem(tree->GetSelectedItem()); child && !item;
                     child = tree->GetNextSiblingItem(child))
                    if (tree->GetItemWidePath(child) == folder)
                        item = child;
                return item != nullptr;
            },
            10000));
        tree->SelectItem(item);
        ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1 && !list->IsShowingResults(); }, 10000));
        std::wstring searched;
        Then([&](HWND dialog) {
            searched = WideText(dialog, IDC_FIND_FOLDER);
            SearchEveryFile(dialog);
        });
        frame->SendMessage(WM_COMMAND, ID_FIND);
        EXPECT_EQ(searched, folder) << "the folder box";
        EXPECT_EQ(ShownPaths(list), std::set<std::wstring>({folder + L"\\inside.txt"}));
        EXPECT_EQ(Address(), "Search result(1)");
    }
}

// One time, one text: a file and a folder written at the same moment show
// the same date in the folder's list, and the file's row in Find's results
// shows it too (the seconds are no more lost in one place than the other).
TEST_F(FindFiles, AFileAndAFolderShowTheSameDateInTheListAndInFind)
{
    const std::string file = root + "\\dated.bin", folder = root + "\\dated folder";
    ASSERT_TRUE(WriteFile(file, "dated"));
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    SYSTEMTIME t = {2003, 4, 0, 5, 6, 7, 9, 0};  // an odd second, which a 2-second clock cannot hold
    FILETIME local = {}, utc = {};
    ::SystemTimeToFileTime(&t, &local);
    ::LocalFileTimeToFileTime(&local, &utc);
    for (const std::string& path : {file, folder}) {
        HANDLE h = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        EXPECT_TRUE(::SetFileTime(h, nullptr, nullptr, &utc));
        ::CloseHandle(h);
    }
    list->Refresh();
    std::wstring fileInList, folderInList;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const std::wstring name = Shown(list, row, 0);
        if (name == L"dated.bin" || name == L"dated")  // the extension may be hidden
            fileInList = Shown(list, row, 3);
        if (name == L"dated folder")
            folderInList = Shown(list, row, 3);
    }
    Then([&](HWND dialog) {
        SetText(dialog, IDC_FIND_NAME, "dated");
        ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_UNCHECKED);
        ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, BST_UNCHECKED);
        Click(dialog, IDOK);
        Click(dialog, IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, ID_FIND);
    ASSERT_EQ(list->GetItemCount(), 1);
    const std::wstring inFind = Shown(list, 0, 3);
    EXPECT_NE(inFind.find(L"2003"), std::wstring::npos) << "the date written";
    EXPECT_NE(inFind.find(L"09"), std::wstring::npos) << "with its seconds";
    EXPECT_EQ(fileInList, inFind);
    EXPECT_EQ(folderInList, inFind);
}

// Find's results are a list as a folder's rows are: ordered by name, size,
// type and date in both directions; a result renamed shows its new path; a
// drop on them is refused (none of their folders is the one dropped into);
// F5, or the folder chosen again in the tree, shows a folder again, and the
// tree's taking the focus does not.
TEST_F(FindFiles, TheResultsBehaveAsAList)
{
    ASSERT_TRUE(SetWriteDay(root + "\\size1024.bin", 2010, 1, 1));
    ASSERT_TRUE(SetWriteDay(root + "\\size1500.bin", 2005, 1, 1));
    ASSERT_TRUE(SetWriteDay(root + "\\big.bin", 2015, 1, 1));
    auto search = [&] {
        Then([&](HWND dialog) {
            SetText(dialog, IDC_FIND_FOLDER, root);
            SetText(dialog, IDC_FIND_NAME, "*.bin;old.txt");
            ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_UNCHECKED);
            ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, BST_UNCHECKED);
            Click(dialog, IDOK);
            Click(dialog, IDCANCEL);
        });
        frame->SendMessage(WM_COMMAND, ID_FIND);
    };
    auto names = [&] {
        std::vector<std::string> shown;
        for (int i = 0; i < list->GetItemCount(); ++i) {
            const std::string path = static_cast<LPCSTR>(list->GetItemText(i, 0));
            shown.push_back(path.substr(path.rfind('\\') + 1));
        }
        return shown;
    };
    auto command = [&](UINT id) { frame->SendMessage(WM_COMMAND, id); };
    search();
    ASSERT_EQ(list->GetItemCount(), 4);
    theApp.SetFocusedPane(list);
    using Names = std::vector<std::string>;
    const struct {
        UINT by, direction;
        Names order;
    } sorts[] = {
        {ID_SORT_NAME, ID_SORT_ASCEND, {"big.bin", "old.txt", "size1024.bin", "size1500.bin"}},
        {ID_SORT_NAME, ID_SORT_DESCEND, {"size1500.bin", "size1024.bin", "old.txt", "big.bin"}},
        {ID_SORT_SIZE, ID_SORT_ASCEND, {"old.txt", "size1024.bin", "size1500.bin", "big.bin"}},
        {ID_SORT_SIZE, ID_SORT_DESCEND, {"big.bin", "size1500.bin", "size1024.bin", "old.txt"}},
        {ID_SORT_TIME, ID_SORT_ASCEND, {"old.txt", "size1500.bin", "size1024.bin", "big.bin"}},
        {ID_SORT_TIME, ID_SORT_DESCEND, {"big.bin", "size1024.bin", "size1500.bin", "old.txt"}},
    };
    for (const auto& sort : sorts) {
        command(sort.by);
        command(sort.direction);
        EXPECT_EQ(names(), sort.order) << sort.by << " " << sort.direction;
    }
    // By type: the .bin rows together, the text file on its side, each
    // type's rows in the order of their paths.
    command(ID_SORT_TYPE);
    command(ID_SORT_ASCEND);
    Names byType = names();
    const std::string typeOfOld = static_cast<LPCSTR>(list->GetItemText(0, 2));
    const bool textFirst = byType.front() == "old.txt";
    EXPECT_TRUE(textFirst || byType.back() == "old.txt") << byType.front();
    Names bins(byType.begin() + (textFirst ? 1 : 0), byType.end() - (textFirst ? 0 : 1));
    EXPECT_EQ(bins, Names({"big.bin", "size1024.bin", "size1500.bin"}));

    // Renamed in place: the label holds the whole path; its last part is the
    // new name, on disk and in the row.
    command(ID_SORT_NAME);
    command(ID_SORT_ASCEND);
    list->SetItemState(-1, 0, LVIS_SELECTED);
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    command(ID_RENAME);
    HWND edit = reinterpret_cast<HWND>(list->SendMessage(LVM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextA(edit, (root + "\\bigger.bin").c_str());
    ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(PumpUntil([&] { return list->SendMessage(LVM_GETEDITCONTROL) == 0; }, 5000));
    EXPECT_EQ(::GetFileAttributesA((root + "\\big.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesA((root + "\\bigger.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(std::string(static_cast<LPCSTR>(list->GetItemText(0, 0))), root + "\\bigger.bin");
    EXPECT_EQ(std::string(static_cast<LPCSTR>(list->GetItemPath(0))), root + "\\bigger.bin");
    EXPECT_EQ(Address(), "Search result(4)") << "the results stay";

    // A drop: a file dragged from elsewhere lands nowhere.
    const std::string elsewhere = root + "\\deep";
    {
        CShellFileListCtrl source;
        ASSERT_TRUE(source.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 200), frame, 4321));
        source.SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
        ASSERT_TRUE(source.SetFolderFromPath(elsewhere.c_str(), TRUE));
        int row = -1;
        for (int i = 0; i < source.GetItemCount(); ++i)
            if (std::string(static_cast<LPCSTR>(source.GetItemPath(i))).find("abc.txt") != std::string::npos)
                row = i;
        ASSERT_GE(row, 0);
        const int dragged[] = {row, -1};
        COleDataSource data;
        ASSERT_NE(source.OnBeginDrag(dragged, &data), 0u);
        COleDataObject object;
        object.Attach(data.GetIDataObject(TRUE), TRUE);
        const POINT pt = {20, 20};
        CDD_OleDropTargetInfo info(list->GetSafeHwnd(), &pt, &object, DROPEFFECT_NONE, MK_CONTROL | MK_LBUTTON);
        list->OnDragEnter(&info);
        list->OnDragOver(&info);
        EXPECT_EQ(info.m_dropEffect, static_cast<DWORD>(DROPEFFECT_NONE)) << "no place to drop";
        info.m_dwKeyState = MK_CONTROL;
        list->OnDrop(&info);
        list->OnDragLeave(&info);
        source.DestroyWindow();
    }
    EXPECT_EQ(::GetFileAttributesA((root + "\\abc.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the folder shown before the search took the drop";

    // F5 on the results: the folder shown before is shown again.
    list->SendMessage(WM_UILIST_REFRESH);  // what F5 in the list posts
    EXPECT_TRUE(PumpUntil([&] { return !list->IsShowingResults() && list->GetItemCount() == 7; }, 10000))
        << list->GetItemCount();
    EXPECT_STRCASEEQ(static_cast<LPCSTR>(frame->m_strCurrentFolder), root.c_str());
    EXPECT_STRCASEEQ(Address().c_str(), root.c_str());

    // The tree: the folder it showed before chosen again (the address box's
    // Enter asks the tree for the typed folder the same way).
    search();
    ASSERT_TRUE(list->IsShowingResults()) << ShownInstead();
    auto* tree = static_cast<CShellFolderTreeCtrl*>(frame->GetFolderTree());
    // The tree taking the focus (Tab, a click beside its folders, the
    // window coming back from another) chooses no folder: the control's own
    // choice of its first one would replace the results.
    tree->SetFocus();
    EXPECT_TRUE(list->IsShowingResults()) << ShownInstead();
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
    EXPECT_EQ(Address(), "Search result(4)");
    tree->SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>(root.c_str()));
    EXPECT_TRUE(PumpUntil([&] { return !list->IsShowingResults() && list->GetItemCount() == 7; }, 10000))
        << list->GetItemCount();
    EXPECT_STRCASEEQ(static_cast<LPCSTR>(frame->m_strCurrentFolder), root.c_str());
}

// A click in the dialog once the search shows a folder stops it, and the
// address box tells what was found; "&Exit" during a search closes the
// dialog after the search unwinds.
TEST_F(FindFiles, AClickOrExitStopsARunningSearch)
{
    const int kFolders = 40;
    for (int i = 0; i < kFolders; ++i) {
        std::string folder = root + "\\many" + std::to_string(100 + i);
        ::CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteFile(folder + "\\hit.dat", "x"));
    }
    static HWND s_dialog;
    static WNDPROC s_previous;
    static int s_action;  // 0: a click in the dialog, 1: "&Exit"
    static bool s_sent;
    // Control 1092 tells which folder the search is in: the first time it
    // shows one, the user acts.
    struct Watch {
        static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == WM_SETTEXT && lParam && *reinterpret_cast<LPCSTR>(lParam) && !s_sent) {
                s_sent = true;
                if (s_action == 0)
                    ::PostMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
                else
                    Click(s_dialog, IDCANCEL);
            }
            return ::CallWindowProcA(s_previous, hwnd, message, wParam, lParam);
        }
    };
    std::vector<int> counts;
    std::vector<std::string> addresses, buttons, folders;
    for (int action : {0, 1}) {
        s_action = action;
        s_sent = false;
        Then([&](HWND dialog) {
            s_dialog = dialog;
            // The second time the explorer shows the first search's matches,
            // no folder: the dialog offers the folder searched last.
            folders.push_back(Text(dialog, IDC_FIND_FOLDER));
            HWND current = ::GetDlgItem(dialog, IDC_FIND_CURRENT);
            s_previous = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrA(current, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watch::Proc)));
            SetText(dialog, IDC_FIND_NAME, "hit");
            ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_UNCHECKED);
            ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, BST_CHECKED);
            Click(dialog, IDOK);
            counts.push_back(list->GetItemCount());
            addresses.push_back(Address());
            buttons.push_back(Text(dialog, IDOK));
            // "&Exit" has ended the dialog already: the command returns. A
            // search that never showed a folder pressed nothing: ended here,
            // so that the test fails instead of waiting.
            if (s_action == 0 || !s_sent)
                Click(dialog, IDCANCEL);
        });
        frame->SendMessage(WM_COMMAND, ID_FIND);
        EXPECT_TRUE(s_sent);
    }
    ASSERT_EQ(counts.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_LT(counts[i], kFolders) << "stopped early";
        EXPECT_EQ(addresses[i], "Search result(" + std::to_string(counts[i]) + ")");
    }
    EXPECT_EQ(buttons[0], "&Search");
    EXPECT_EQ(buttons[1], "&Search");
    EXPECT_EQ(folders, std::vector<std::string>({root, root}));
}

// Inside one folder of thousands of files the search still looks at its
// messages: a click in the dialog or "&Exit" made while it walks that folder
// ends it long before the folder's end, and the count found so far is shown.
TEST_F(FindFiles, AStopReachesASearchInsideOneBigFolder)
{
    const int kFiles = 1500;
    const int kActAt = 50;  // entries looked at before the user acts
    const std::string big = root + "\\big";
    // Made and removed on the Unix side in one shell each: file by file
    // through Wine, the folder took longer to make and to delete than the
    // searches take.
    const std::string unixBig = "'" + root.substr(kova::testing::ScratchDir().size()) + "/big'";
    ASSERT_TRUE(audreltest::Shell("mkdir " + unixBig + " && cd " + unixBig + " && for i in $(seq -w 0 " +
                                  std::to_string(kFiles - 1) + "); do printf x > hit$i.dat; done"));
    ASSERT_EQ(kova::testing::ReadFile(big + "\\hit0000.dat"), "x");
    ASSERT_EQ(kova::testing::ReadFile(big + "\\hit" + std::to_string(kFiles - 1) + ".dat"), "x");
    static HWND s_dialog;
    static WNDPROC s_previous;
    static int s_action;  // 0: a click in the dialog, 1: "&Exit"
    static int s_steps;
    // The progress bar steps once per entry: at the chosen one the user acts.
    // Both arrive as queued input would, behind other messages, so only a
    // search that looks at its whole queue sees them in time.
    struct Watch {
        static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == PBM_STEPIT && ++s_steps == kActAt) {
                // Other messages wait before it, as the folder watchers'
                // notices do while files are made.
                for (int i = 0; i < 4; ++i)
                    ::PostMessageA(s_dialog, WM_NULL, 0, 0);
                if (s_action == 0)
                    ::PostMessageA(s_dialog, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
                else
                    ::PostMessageA(s_dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(::GetDlgItem(s_dialog, IDCANCEL)));
            }
            return ::CallWindowProcA(s_previous, hwnd, message, wParam, lParam);
        }
    };
    struct Run {
        int count;
        std::string address, button;
    };
    std::vector<Run> runs;
    for (int action : {0, 1}) {
        s_action = action;
        s_steps = 0;
        Then([&](HWND dialog) {
            s_dialog = dialog;
            HWND progress = ::GetDlgItem(dialog, IDC_FIND_PROGRESS);
            s_previous = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrA(progress, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watch::Proc)));
            SetText(dialog, IDC_FIND_FOLDER, big);
            SetText(dialog, IDC_FIND_NAME, "hit");
            ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_UNCHECKED);
            ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, BST_UNCHECKED);
            Click(dialog, IDOK);
            runs.push_back({list->GetItemCount(), Address(), Text(dialog, IDOK)});
            // "&Exit" has ended the dialog already. A search that never got
            // that far pressed nothing: ended here, so the test fails
            // instead of waiting.
            if (s_action == 0 || s_steps < kActAt)
                Click(dialog, IDCANCEL);
        });
        frame->SendMessage(WM_COMMAND, ID_FIND);
    }
    ASSERT_EQ(runs.size(), 2u);
    for (int action : {0, 1}) {
        const Run& run = runs[action];
        SCOPED_TRACE(action == 0 ? "a click" : "Exit");
        EXPECT_GE(run.count, kActAt - 2) << "what was found before the stop stays listed";
        EXPECT_LT(run.count, kFiles / 4) << "stopped long before the folder's end";
        EXPECT_EQ(run.address, "Search result(" + std::to_string(run.count) + ")");
    }
    EXPECT_EQ(runs[0].button, "&Search");
    EXPECT_EQ(runs[1].button, "&Search");
    EXPECT_TRUE(audreltest::Shell("rm -rf " + unixBig));
}

// With no animation playing (its AVI did not open), nothing else sends the
// search a message between folders: it must still run to its end.
TEST_F(FindFiles, ASearchEndsWithoutTheAnimation)
{
    for (int i = 0; i < 5; ++i)
        ::CreateDirectoryA((root + "\\quiet" + std::to_string(i)).c_str(), nullptr);
    std::string address;
    Then([&](HWND dialog) {
        ::SendDlgItemMessageA(dialog, IDC_FIND_ANIMATION, ACM_OPENA, 0, 0);  // closes it
        SetText(dialog, IDC_FIND_NAME, "abc");
        ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, BST_CHECKED);
        ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_UNCHECKED);
        Click(dialog, IDOK);
        address = Address();
        Click(dialog, IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, ID_FIND);
    EXPECT_EQ(address, "Search result(3)");
}

// What the dialog keeps: the six histories and, once it closes, the check
// boxes and the "none" states in Settings.
TEST_F(FindFiles, TheDialogRemembersItsTextsAndBoxes)
{
    Then([&](HWND dialog) {
        SetText(dialog, IDC_FIND_NAME, "abc");
        SetText(dialog, IDC_FIND_ARTIST, "Ann");
        ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, BST_UNCHECKED);
        ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_UNCHECKED);
        SetDay(dialog, IDC_FIND_FROM_DATE, 2001, 1, 1);
        Click(dialog, IDOK);
        Click(dialog, IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, ID_FIND);
    EXPECT_EQ(std::string(theApp.GetProfileString("SearchFile", "HistoryPath0", "")), "abc");
    EXPECT_EQ(std::string(theApp.GetProfileString("SearchArtist", "History0", "")), "Ann");
    EXPECT_EQ(std::string(theApp.GetProfileString("SearchDir", "HistoryPath0", "")), root);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Searchsubdir", -1), 0);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Searchmedia", -1), 0);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Searchnonebdate", -1), 0);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Searchnoneadate", -1), 1);

    // The next run opens with them.
    bool subdirs = true;
    std::string from;
    Then([&](HWND dialog) {
        subdirs = ::IsDlgButtonChecked(dialog, IDC_FIND_SUBDIRS) == BST_CHECKED;
        SYSTEMTIME t = {};
        if (::SendDlgItemMessageA(dialog, IDC_FIND_FROM_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)) ==
            GDT_VALID)
            from = std::to_string(t.wYear) + "-" + std::to_string(t.wMonth) + "-" + std::to_string(t.wDay);
        Click(dialog, IDCANCEL);
    });
    frame->SendMessage(WM_COMMAND, ID_FIND);
    EXPECT_FALSE(subdirs);
    EXPECT_EQ(from, "2001-1-1");
}

}  // namespace

namespace {

// The Find bench (scripts/bench/find.sh runs it; the suite does not): 10,000
// matching files in 20 folders, listed whole, while another thread asks the
// dialog every 20 ms to answer and keeps the longest wait; then the same
// search stopped by "&Stop" halfway, timed from the press to the search's
// end. Prints the figures.
class FindBench : public FindFiles {
protected:
    static const int kFolders = 20, kPerFolder = 500;
    void SetUp() override
    {
        // Made before the frame: the folder tree watches the drive and takes
        // in twenty new folders by a refresh of its own, which a search
        // started at once met as a hold of a tenth of a second, not Find's.
        many = kova::testing::ScratchPath("find-bench-many");
        RemoveScratchTree(many);
        ASSERT_TRUE(audreltest::Shell("mkdir find-bench-many && cd find-bench-many && for d in $(seq -w 1 " +
                                      std::to_string(kFolders) + "); do mkdir d$d; (cd d$d && for i in $(seq -w 1 " +
                                      std::to_string(kPerFolder) + "); do printf x > hit$i.mp3; done); done"));
        FindFiles::SetUp();
    }
    void TearDown() override
    {
        FindFiles::TearDown();
        RemoveScratchTree(many);
    }
    std::string many;
};

struct Asker {
    HWND dialog = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<DWORD> longest{0};
    std::atomic<int> asks{0};
    // When set: at that many rows "&Stop" is pressed, and the moment kept.
    // Counted once fewer rows have shown: the earlier search's rows go first.
    std::atomic<int> stopAtRows{0};
    bool armed = false;
    std::atomic<DWORD> stopPressed{0};
    CListCtrl* list = nullptr;
    static DWORD WINAPI Run(void* self)
    {
        auto* a = static_cast<Asker*>(self);
        while (!a->stop) {
            const DWORD before = ::GetTickCount();
            DWORD_PTR result = 0;
            ::SendMessageTimeoutA(a->dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            const DWORD took = ::GetTickCount() - before;
            if (took > a->longest)
                a->longest = took;
            ++a->asks;
            const int rows = a->stopAtRows ? a->list->GetItemCount() : 0;
            if (rows < a->stopAtRows)
                a->armed = true;
            else if (a->stopAtRows && a->armed && !a->stopPressed) {
                a->stopPressed = ::GetTickCount();
                ::PostMessageA(a->dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(a->dialog, IDOK)));
            }
            ::Sleep(20);  // the asking pace of this thread, not a wait for the product
        }
        return 0;
    }
};

TEST_F(FindBench, DISABLED_TenThousandMatches)
{
    struct Run {
        DWORD ms = 0;
        int rows = 0;
        DWORD longest = 0;
        int asks = 0;
        DWORD stopMs = 0;
    };
    Run runs[2];
    for (int stopRun : {0, 1}) {
        Asker asker;
        asker.list = list;
        Run& run = runs[stopRun];
        Then([&](HWND dialog) {
            asker.dialog = dialog;
            asker.stopAtRows = stopRun ? kFolders * kPerFolder / 2 : 0;
            SetText(dialog, IDC_FIND_FOLDER, many);
            SetText(dialog, IDC_FIND_NAME, "hit");
            ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_UNCHECKED);
            ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, BST_CHECKED);
            HANDLE thread = ::CreateThread(nullptr, 0, &Asker::Run, &asker, 0, nullptr);
            const DWORD start = ::GetTickCount();
            Click(dialog, IDOK);
            const DWORD end = ::GetTickCount();
            asker.stop = true;
            // Its last ask is answered while it ends: a wait that served no
            // message held that ask for its whole timeout, counted as the
            // dialog's.
            PumpUntil([&] { return ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 10000);
            ::CloseHandle(thread);
            run.ms = end - start;
            run.rows = list->GetItemCount();
            run.longest = asker.longest;
            run.asks = asker.asks;
            run.stopMs = asker.stopPressed ? end - asker.stopPressed : 0;
            Click(dialog, IDCANCEL);
        });
        frame->SendMessage(WM_COMMAND, ID_FIND);
    }
    printf("find bench: %d matches in %d folders\n", kFolders * kPerFolder, kFolders);
    printf("  listed          : %d rows in %lu ms (goal: 10,000 in under 10,000 ms)\n", runs[0].rows,
           static_cast<unsigned long>(runs[0].ms));
    printf("  window answered : within %lu ms at the longest, %d asks (goal: 100 ms); %lu ms in the second "
           "search, which first empties the first one's rows\n",
           static_cast<unsigned long>(std::max(runs[0].longest, runs[1].longest)), runs[0].asks + runs[1].asks,
           static_cast<unsigned long>(runs[1].longest));
    printf("  stop            : pressed at %d rows, the search ended %lu ms later, %d rows listed (goal: 100 ms)\n",
           kFolders * kPerFolder / 2, static_cast<unsigned long>(runs[1].stopMs), runs[1].rows);
    EXPECT_EQ(runs[0].rows, kFolders * kPerFolder);
}

}  // namespace
