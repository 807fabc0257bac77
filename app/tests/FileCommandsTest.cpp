// The main frame's file commands on the real frame over scratch folders, their
// dialogs driven from inside their modal loops: Copy to and Move to (the
// options, the folder history, folders made in the dialog, the shell's
// flags through the application's seam), N&ew folder named in place, and
// Change Time on files and on folders with links in them.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "CodePages.h"
#include "Pump.h"
#include "DialogScript.h"
#include "ModalScript.h"
#include "ScratchDrive.h"
#include "CmdUIProbe.h"
#include "ShellFixture.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "audrel.h"
#include "helpers/PathHelpers.h"
#include "res/Resource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shell/ShellItemGuard.h"
#include "shelllist/ShellFileListCtrl.h"

namespace {

using namespace dialog_script;
using kova::testing::ReadFile;
using kova::testing::WriteFile;

bool PathThere(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One of the times of a file or folder as local "YYYY-MM-DD hh:mm:ss".
std::string TimeText(const std::string& path, FILETIME WIN32_FILE_ATTRIBUTE_DATA::*which)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return "missing";
    FILETIME local = {};
    SYSTEMTIME t = {};
    ::FileTimeToLocalFileTime(&(data.*which), &local);
    ::FileTimeToSystemTime(&local, &t);
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond);
    return text;
}

std::string WriteTime(const std::string& path) { return TimeText(path, &WIN32_FILE_ATTRIBUTE_DATA::ftLastWriteTime); }
std::string AccessTime(const std::string& path) { return TimeText(path, &WIN32_FILE_ATTRIBUTE_DATA::ftLastAccessTime); }

// Sets a file's or folder's last write time (local time).
bool SetWriteTime(const std::string& path, WORD year, WORD month, WORD day)
{
    SYSTEMTIME t = {year, month, 0, day, 12, 0, 0, 0};
    FILETIME local = {}, utc = {};
    ::SystemTimeToFileTime(&t, &local);
    ::LocalFileTimeToFileTime(&local, &utc);
    HANDLE h = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL done = ::SetFileTime(h, nullptr, nullptr, &utc);
    ::CloseHandle(h);
    return done != FALSE;
}

// Sets a file's last access and last write times to noon of two days (local).
bool SetAccessAndWrite(const std::string& path, WORD accessDay, WORD writeDay)
{
    FILETIME times[2] = {};
    WORD days[2] = {accessDay, writeDay};
    for (int i = 0; i < 2; ++i) {
        SYSTEMTIME t = {2003, 4, 0, days[i], 12, 0, 0, 0};
        FILETIME local = {};
        ::SystemTimeToFileTime(&t, &local);
        ::LocalFileTimeToFileTime(&local, &times[i]);
    }
    HANDLE h = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BOOL done = ::SetFileTime(h, nullptr, &times[0], &times[1]);
    ::CloseHandle(h);
    return done != FALSE;
}

void SetPicker(HWND dialog, int id, WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME t = {year, month, 0, day, hour, minute, second, 0};
    ::SendDlgItemMessageA(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
}

// The explorer opened at a scratch folder, its file list focused.
class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(IDOK);
        theApp.shellOperation = nullptr;
        ::CreateDirectoryA(root.c_str(), nullptr);
        ::CreateDirectoryA(source.c_str(), nullptr);
        ::CreateDirectoryA(target.c_str(), nullptr);
        ASSERT_TRUE(WriteFile(source + "\\a.txt", "alpha"));
        ASSERT_TRUE(WriteFile(source + "\\b.txt", "beta"));
        ASSERT_TRUE(WriteFile(target + "\\b.txt", "old"));
        theApp.WriteProfileInt("Settings", "FromFixLocation", 1);
        for (const char* key : {"CopyReplace", "CopySkip", "CopyAsk"})
            theApp.WriteProfileInt("Settings", key, key[4] == 'R' ? 1 : 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(Forget(), 0) << "a dialog the script waited for never came";
        theApp.shellOperation = nullptr;
        host.reset();
        // The next case of the program starts from the same folders afresh.
        KovaFiles().DeleteFolderTree(root.c_str());
    }
    // The frame showing the folder, its list focused and filled.
    void Open(const std::string& folder, int items)
    {
        theApp.WriteProfileString("Settings", "FixedLocation", folder.c_str());
        host.reset(new DocumentFrameHost);
        ASSERT_NE(host->frame(), nullptr);
        frame = host->frame();
        list = static_cast<CShellFileListCtrl*>(frame->GetFileList());
        ASSERT_NE(list, nullptr);
        theApp.OpenStartFolder();
        ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == items; }, 10000)) << list->GetItemCount();
        theApp.SetFocusedPane(list);
    }
    void Select(const std::vector<std::string>& names)
    {
        list->SetItemState(-1, 0, LVIS_SELECTED);
        for (int i = 0; i < list->GetItemCount(); ++i) {
            std::string path = static_cast<LPCSTR>(list->GetItemPath(i));
            std::string name = path.substr(path.rfind('\\') + 1);
            for (const std::string& wanted : names)
                if (_stricmp(name.c_str(), wanted.c_str()) == 0)
                    list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        }
        ASSERT_EQ(list->GetSelectedCount(), names.size());
    }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id); }

    const std::string root = ScratchPath("cmds");
    const std::string source = root + "\\source";
    const std::string target = root + "\\out";
    std::unique_ptr<DocumentFrameHost> host;
    CMainFrame* frame = nullptr;
    CShellFileListCtrl* list = nullptr;
};

// Copy to with each option: the target typed into the combo, the option
// chosen, "&Ok". Replace copies over the old file without a question; Skip
// leaves it (and still copies what is new); Ask hands the shell the flags
// that make it ask, and nothing here answers a real question.
TEST_F(FileCommands, CopyToWithEachOption)
{
    struct Case {
        int option;
        std::vector<std::string> selected;
        const char* b;   // what out\b.txt holds afterwards
        bool aCopied;
        int operations;  // shell operations run
        bool confirms;   // the shell was left to ask before replacing
    } cases[] = {
        {IDC_SELDIR_REPLACE, {"a.txt", "b.txt"}, "beta", true, 1, false},
        {IDC_SELDIR_SKIP, {"a.txt", "b.txt"}, "old", true, 1, false},
        // Nothing left to copy once the existing file is skipped: done, no failure shown.
        {IDC_SELDIR_SKIP, {"b.txt"}, "old", false, 0, false},
        {IDC_SELDIR_ASK, {"a.txt", "b.txt"}, "old", false, 1, true},
    };
    // One frame for every option: what a copy changes is out of its view.
    ASSERT_NO_FATAL_FAILURE(Open(source, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_TRUE(WriteFile(target + "\\b.txt", "old"));
        ::DeleteFileA((target + "\\a.txt").c_str());
        Select(c.selected);
        // The hidden frame gives the focus to its tree once a dialog ends.
        theApp.SetFocusedPane(list);
        std::vector<FILEOP_FLAGS> flags;
        std::string from;
        theApp.shellOperation = [&](SHFILEOPSTRUCTA& op) {
            flags.push_back(op.fFlags);
            for (const char* p = op.pFrom; *p; p += strlen(p) + 1)
                from += std::string(p) + "|";
            // The question would wait for a user: nothing runs then.
            return (op.fFlags & FOF_NOCONFIRMATION) ? ::SHFileOperationA(&op) : 0;
        };
        std::string title, file, from1;
        Then([&](HWND dialog) {
            title.resize(64);
            title.resize(::GetWindowTextA(dialog, &title[0], 64));
            file = Text(dialog, IDC_SELDIR_FILE);
            from1 = Text(dialog, IDC_SELDIR_SOURCE);
            SetText(dialog, IDC_SELDIR_TARGET, target);
            ::CheckRadioButton(dialog, IDC_SELDIR_REPLACE, IDC_SELDIR_ASK, c.option);
            Click(dialog, IDOK);
        });
        Command(ID_COPY_TO);
        EXPECT_EQ(title, "Copy to");
        EXPECT_EQ(file.rfind("File: " + source + "\\", 0), 0u) << file;
        EXPECT_EQ(file.find(" ...") != std::string::npos, c.selected.size() > 1) << file;
        EXPECT_EQ(from1, "From: " + source);
        ASSERT_EQ(flags.size(), static_cast<size_t>(c.operations));
        if (c.operations) {
            EXPECT_EQ((flags[0] & FOF_NOCONFIRMATION) == 0, c.confirms);
            EXPECT_TRUE(flags[0] & FOF_ALLOWUNDO);
            EXPECT_TRUE(flags[0] & FOF_MULTIDESTFILES);
        }
        EXPECT_EQ(from.find("b.txt") != std::string::npos, c.option != IDC_SELDIR_SKIP) << from;
        EXPECT_EQ(ReadFile(target + "\\b.txt"), c.b);
        EXPECT_EQ(ReadFile(target + "\\a.txt"), c.aCopied ? "alpha" : "");
        EXPECT_EQ(ReadFile(source + "\\b.txt"), "beta") << "a copy keeps its source";
        // The option and the folder are remembered.
        EXPECT_EQ(theApp.GetProfileInt("Settings", "CopyReplace", -1), c.option == IDC_SELDIR_REPLACE ? 1 : 0);
        EXPECT_EQ(theApp.GetProfileInt("Settings", "CopySkip", -1), c.option == IDC_SELDIR_SKIP ? 1 : 0);
        EXPECT_EQ(theApp.GetProfileInt("Settings", "CopyAsk", -1), c.option == IDC_SELDIR_ASK ? 1 : 0);
        EXPECT_EQ(std::string(theApp.GetProfileString("CopyDirs", "HistoryItem0", "")), target);
        EXPECT_EQ(std::string(theApp.GetProfileString("CopyDirs", "HistoryItem", "")), target);
        EXPECT_TRUE(kova::testing::MessageBoxes().empty());
        theApp.shellOperation = nullptr;
    }
}

// The dialog opens on what was stored: the last folder in the combo and
// selected in the tree (once the tree has settled, the text still names it),
// the stored option checked.
TEST_F(FileCommands, TheDialogOpensOnTheStoredFolderAndOption)
{
    theApp.WriteProfileString("CopyDirs", "HistoryItem0", target.c_str());
    theApp.WriteProfileString("CopyDirs", "HistoryItem1", source.c_str());
    theApp.WriteProfileString("CopyDirs", "HistoryItem", source.c_str());
    theApp.WriteProfileInt("Settings", "CopyReplace", 0);
    theApp.WriteProfileInt("Settings", "CopySkip", 1);
    ASSERT_NO_FATAL_FAILURE(Open(source, 2));
    Select({"a.txt"});
    std::string shown;
    int entries = 0;
    bool skip = false, replace = true;
    std::string picked, settled, selected;
    Then([&](HWND dialog) {
        shown = Text(dialog, IDC_SELDIR_TARGET);
        entries = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_SELDIR_TARGET, CB_GETCOUNT, 0, 0));
        skip = ::IsDlgButtonChecked(dialog, IDC_SELDIR_SKIP) == BST_CHECKED;
        replace = ::IsDlgButtonChecked(dialog, IDC_SELDIR_REPLACE) == BST_CHECKED;
        auto* tree =
            static_cast<CShellFolderTreeCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, IDC_SELDIR_TREE)));
        ASSERT_NE(tree, nullptr);
        PumpUntil([&] { return _stricmp(tree->GetSelectedPath(), source.c_str()) == 0; }, 5000);
        PumpUntil([] { return true; }, 0);  // what is queued still: the tree's own after-fill
        selected = static_cast<LPCSTR>(tree->GetSelectedPath());
        settled = Text(dialog, IDC_SELDIR_TARGET);
        // A folder picked in the dialog's tree becomes the target.
        ::SendDlgItemMessageA(dialog, IDC_SELDIR_TREE, WM_SHELLTREE_GOTOPATH, 0,
                              reinterpret_cast<LPARAM>(target.c_str()));
        PumpUntil([&] { return Text(dialog, IDC_SELDIR_TARGET) == target; }, 5000);
        picked = Text(dialog, IDC_SELDIR_TARGET);
        Click(dialog, IDCANCEL);
    });
    Command(ID_MOVE_TO);
    EXPECT_EQ(shown, source);
    EXPECT_STRCASEEQ(selected.c_str(), source.c_str());
    EXPECT_EQ(settled, source);
    EXPECT_EQ(entries, 2);
    EXPECT_TRUE(skip);
    EXPECT_FALSE(replace);
    EXPECT_STRCASEEQ(picked.c_str(), target.c_str());
    EXPECT_TRUE(PathThere(source + "\\a.txt")) << "cancel moves nothing";
}

// Move to: the file leaves the shown folder and the list follows.
TEST_F(FileCommands, MoveToTakesTheFileAwayAndRefreshesTheList)
{
    ASSERT_NO_FATAL_FAILURE(Open(source, 2));
    Select({"a.txt"});
    std::string title;
    Then([&](HWND dialog) {
        title.resize(64);
        title.resize(::GetWindowTextA(dialog, &title[0], 64));
        SetText(dialog, IDC_SELDIR_TARGET, target);
        Click(dialog, IDOK);
    });
    Command(ID_MOVE_TO);
    EXPECT_EQ(title, "Move to");
    EXPECT_EQ(ReadFile(target + "\\a.txt"), "alpha");
    EXPECT_FALSE(PathThere(source + "\\a.txt"));
    EXPECT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1; }, 5000)) << list->GetItemCount();
}

// An empty target keeps the dialog open and stores nothing; a refused
// operation says so with the stop icon.
TEST_F(FileCommands, EmptyTargetKeepsTheDialogAndAFailureIsShown)
{
    ASSERT_NO_FATAL_FAILURE(Open(source, 2));
    Select({"a.txt"});
    theApp.WriteProfileInt("Settings", "CopySkip", 7);  // marks "not written"
    bool stayed = false;
    Then([&](HWND dialog) {
        SetText(dialog, IDC_SELDIR_TARGET, "");
        Click(dialog, IDOK);
        stayed = Exists(dialog);
        Click(dialog, IDCANCEL);
    });
    Command(ID_COPY_TO);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "CopySkip", 0), 7);

    theApp.shellOperation = [](SHFILEOPSTRUCTA&) { return 1; };
    Then([&](HWND dialog) {
        SetText(dialog, IDC_SELDIR_TARGET, target);
        Click(dialog, IDOK);
    });
    Command(ID_COPY_TO);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Copy file failed.");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONSTOP));
}

// Copy to, Move to and Change Time of a file whose name the ANSI code page
// cannot hold reach that file by its wide path (its ANSI form holds "?", a
// wildcard that names the sibling): its bytes arrive under its own name, its
// time changes, and the sibling stays as it was; a failure names it whole.
TEST_F(FileCommands, CopyMoveToAndChangeTimeReachANameBeyondTheCodePage)
{
    const struct {
        const wchar_t* name;
        const wchar_t* sibling;
    } cases[] = {
        {L"caf\u00e9 \u65e5\u672c.txt", L"caf\u00e9 ab.txt"},            // ANSI form "café ??.txt"
        {L"\u041f\u0440\u0438\u0432\u0435\u0442.txt", L"abcdef.txt"},     // Cyrillic
        {L"e\u0301te\u0301.txt", L"eatec.txt"},                           // combining marks
    };
    const std::wstring from = WideFromAnsi(source.c_str()), to = WideFromAnsi(target.c_str());
    const auto write = [](const std::wstring& path, const std::string& bytes) {
        return kova::testing::WriteFile(path, bytes);
    };
    const auto read = ReadOrNone;
    const auto writeTime = [](const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
        return static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32 |
               data.ftLastWriteTime.dwLowDateTime;
    };
    // The folders go by ANSI names at the end of each case: these first.
    std::vector<std::wstring> made;
    struct Remove {
        std::vector<std::wstring>& paths;
        ~Remove()
        {
            for (const std::wstring& path : paths)
                ::DeleteFileW(path.c_str());
        }
    } remove{made};
    for (const auto& c : cases)
        for (const std::wstring& name : {std::wstring(c.name), std::wstring(c.sibling)}) {
            ASSERT_TRUE(write(from + L"\\" + name, name == c.name ? "mine" : "sibling"));
            made.push_back(from + L"\\" + name);
            made.push_back(to + L"\\" + name);
        }
    ASSERT_NO_FATAL_FAILURE(Open(source, 2 + 2 * static_cast<int>(std::size(cases))));
    for (const auto& c : cases) {
        const std::wstring file = from + L"\\" + c.name, sibling = from + L"\\" + c.sibling;
        const std::wstring copied = to + L"\\" + c.name;
        SCOPED_TRACE(static_cast<LPCSTR>(CString(c.name)));
        const auto select = [&] {
            list->SetItemState(-1, 0, LVIS_SELECTED);
            for (int i = 0; i < list->GetItemCount(); ++i)
                if (list->GetItemWidePath(i) == file)
                    list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
            ASSERT_EQ(list->GetSelectedCount(), 1u);
            theApp.SetFocusedPane(list);
        };
        for (const UINT command : {ID_COPY_TO, ID_MOVE_TO}) {
            ASSERT_NO_FATAL_FAILURE(select());
            kova::testing::ClearMessageBoxes();
            Then([&](HWND dialog) {
                SetText(dialog, IDC_SELDIR_TARGET, target);
                Click(dialog, IDOK);
            });
            Command(command);
            EXPECT_TRUE(kova::testing::MessageBoxes().empty());
            EXPECT_EQ(read(copied), "mine");
            EXPECT_EQ(read(to + L"\\" + c.sibling), "(none)");
            EXPECT_EQ(read(sibling), "sibling");
            EXPECT_EQ(read(file), command == ID_COPY_TO ? "mine" : "(none)");
            if (command == ID_MOVE_TO)
                ASSERT_TRUE(::MoveFileW(copied.c_str(), file.c_str()));
            else
                ::DeleteFileW(copied.c_str());
            list->Refresh();
        }

        // Change Time: the file's write time, not the sibling's.
        const unsigned long long siblingTime = writeTime(sibling);
        ASSERT_NO_FATAL_FAILURE(select());
        Then([&](HWND dialog) {
            SetPicker(dialog, IDC_STAMP_MODIFY_DATE, 2005, 6, 7, 0, 0, 0);
            SetPicker(dialog, IDC_STAMP_MODIFY_TIME, 2005, 6, 7, 8, 9, 10);
            Click(dialog, IDOK);
        });
        Command(ID_CHANGE_TIME);
        FILETIME local = {};
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ASSERT_TRUE(::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
        ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
        SYSTEMTIME t = {};
        ::FileTimeToSystemTime(&local, &t);
        EXPECT_EQ(t.wYear * 10000 + t.wMonth * 100 + t.wDay, 20050607);
        EXPECT_EQ(t.wHour * 10000 + t.wMinute * 100 + t.wSecond, 80910);
        EXPECT_EQ(writeTime(sibling), siblingTime);
        EXPECT_EQ(read(file), "mine");
        EXPECT_TRUE(kova::testing::MessageBoxes().empty());

        // Taken away while the dialog is open: named afterwards as it is on
        // disk, not by its ANSI form.
        const std::wstring away = from + L"\\away.txt";
        ASSERT_NO_FATAL_FAILURE(select());
        Then([&](HWND dialog) {
            EXPECT_TRUE(::MoveFileW(file.c_str(), away.c_str()));
            SetPicker(dialog, IDC_STAMP_MODIFY_DATE, 2006, 6, 7, 0, 0, 0);
            Click(dialog, IDOK);
        });
        Command(ID_CHANGE_TIME);
        ASSERT_TRUE(::MoveFileW(away.c_str(), file.c_str()));
        const auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].wide, file + L" cannot be changed.");
        EXPECT_EQ(writeTime(sibling), siblingTime);
        list->Refresh();
    }
}

// Copy to and Move to a folder picked in the dialog's tree, whatever its
// name, beside a sibling that the "?" of its ANSI form would match: the tree
// shows the folder by its name, and the file lands in that folder alone.
TEST_F(FileCommands, CopyAndMoveToAFolderOfAnyNamePickedInTheTree)
{
    const auto& cases = kFolderNamesAndSiblings;
    const std::wstring to = WideFromAnsi(target.c_str()), from = WideFromAnsi(source.c_str());
    const auto read = ReadOrNone;
    for (const auto& c : cases) {
        ASSERT_TRUE(::CreateDirectoryW((to + L"\\" + c.name).c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW((to + L"\\" + c.sibling).c_str(), nullptr));
    }
    ASSERT_NO_FATAL_FAILURE(Open(source, 2));
    for (const auto& c : cases) {
        const std::wstring folder = to + L"\\" + c.name;
        SCOPED_TRACE(static_cast<LPCSTR>(CString(c.name)));
        for (const UINT command : {ID_COPY_TO, ID_MOVE_TO}) {
            ASSERT_NO_FATAL_FAILURE(Select({"a.txt"}));
            kova::testing::ClearMessageBoxes();
            std::string shown;
            std::wstring combo;
            bool found = false;
            Then([&](HWND dialog) {
                auto* tree =
                    static_cast<CShellFolderTreeCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, IDC_SELDIR_TREE)));
                ASSERT_NE(tree, nullptr);
                PumpUntil([] { return true; }, 0);  // the dialog's own opening
                ::SendDlgItemMessageA(dialog, IDC_SELDIR_TREE, WM_SHELLTREE_GOTOPATH, 0,
                                      reinterpret_cast<LPARAM>(target.c_str()));
                PumpUntil([&] { return _stricmp(tree->GetSelectedPath(), target.c_str()) == 0; }, 5000);
                HTREEITEM item = nullptr;
                for (HTREEITEM child = tree->GetChildItem(tree->GetSelectedItem()); child;
                     child = tree->GetNextSiblingItem(child)) {
                    const std::wstring text = TreeItemText(tree->GetSafeHwnd(), child);
                    shown += static_cast<LPCSTR>(CString(text.c_str())) + std::string("|");
                    if (text == c.name)
                        item = child;
                }
                found = item != nullptr;
                if (item) {
                    // The combo shows the folder picked by its name, as its edit draws it.
                    tree->SelectItem(item);
                    PumpUntil([&] { return (combo = WideText(dialog, IDC_SELDIR_TARGET)) == folder; }, 5000);
                }
                Click(dialog, item ? IDOK : IDCANCEL);
            });
            Command(command);
            ASSERT_TRUE(found) << "the dialog's tree shows " << shown;
            EXPECT_EQ(combo, folder) << "the folder the combo shows";
            EXPECT_TRUE(kova::testing::MessageBoxes().empty());
            EXPECT_EQ(read(folder + L"\\a.txt"), "alpha");
            EXPECT_EQ(read(to + L"\\" + c.sibling + L"\\a.txt"), "(none)");
            EXPECT_EQ(read(to + L"\\a.txt"), "(none)");
            EXPECT_EQ(read(from + L"\\a.txt"), command == ID_COPY_TO ? "alpha" : "(none)");
            if (command == ID_MOVE_TO)
                ASSERT_TRUE(::MoveFileW((folder + L"\\a.txt").c_str(), (from + L"\\a.txt").c_str()));
            else
                ::DeleteFileW((folder + L"\\a.txt").c_str());
            list->Refresh();
            ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 2; }, 10000));
        }
    }
}

// "&New dir" in the select dialog: a name with a drive is made as it is,
// whatever the base; any other name goes under the typed folder. The made
// folder tops the combo and becomes the target.
TEST_F(FileCommands, NewDirInTheSelectDialog)
{
    struct Case {
        std::string base, name, made;
    } cases[] = {
        {source, root + "\\Data\\Out", root + "\\Data\\Out"},
        {target, "\\fresh\\", target + "\\fresh"},
        {target + "\\", "deeper\\still", target + "\\deeper\\still"},
    };
    ASSERT_NO_FATAL_FAILURE(Open(source, 2));
    Select({"a.txt"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string shownBase, title, top, typed;
        Then([&](HWND dialog) {
            SetText(dialog, IDC_SELDIR_TARGET, c.base);
            Click(dialog, IDC_SELDIR_NEWDIR);  // runs the next step inside
            char first[MAX_PATH] = "";
            ::SendDlgItemMessageA(dialog, IDC_SELDIR_TARGET, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
            top = first;
            typed = Text(dialog, IDC_SELDIR_TARGET);
            Click(dialog, IDCANCEL);
        });
        Then([&](HWND newDir) {
            title.resize(64);
            title.resize(::GetWindowTextA(newDir, &title[0], 64));
            shownBase = Text(newDir, IDC_NEWDIR_PATH);
            // An empty name keeps the dialog.
            Click(newDir, IDOK);
            EXPECT_TRUE(Exists(newDir));
            SetText(newDir, IDC_NEWDIR_NAME, c.name);
            Click(newDir, IDOK);
        });
        Command(ID_COPY_TO);
        EXPECT_EQ(title, "&New dir");
        EXPECT_EQ(shownBase, c.base);
        EXPECT_TRUE(FolderExists(c.made.c_str())) << c.made;
        EXPECT_EQ(top, c.made);
        EXPECT_EQ(typed, c.made);
    }
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

// "N&ew folder" beside "New folder" and "New folder00" makes "New folder01"
// and opens its name for editing.
TEST_F(FileCommands, NewFolderTakesTheNextFreeNameAndOpensItsLabel)
{
    ::CreateDirectoryA((source + "\\New folder").c_str(), nullptr);
    ::CreateDirectoryA((source + "\\New folder00").c_str(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(source, 4));
    Command(ID_NEW_FOLDER);
    EXPECT_TRUE(FolderExists((source + "\\New folder01").c_str()));
    EXPECT_FALSE(PathThere(source + "\\New folder02"));
    HWND edit = reinterpret_cast<HWND>(list->SendMessage(LVM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr) << "the new item's label is open for renaming";
    char text[MAX_PATH] = "";
    ::GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "New folder01");
    list->SendMessage(LVM_CANCELEDITLABEL);
}

// Change Time on a drive's root, chosen in the folder tree, is not offered,
// and refused before anything is asked where it is reached all the same: a
// Yes to "Change all files under the directory?" would restamp the whole
// drive. The drive is a letter of the test's own over a scratch folder.
TEST_F(FileCommands, ChangeTimeRefusesADrivesRoot)
{
    const std::string disk = root + "\\disk";
    ASSERT_TRUE(::CreateDirectoryA(disk.c_str(), nullptr));
    const std::string file = disk + "\\song.txt";
    ASSERT_TRUE(WriteFile(file, "tune"));
    ASSERT_TRUE(SetWriteTime(file, 2001, 2, 3));
    const std::string before = WriteTime(file);
    uitest::ScratchDrive drive(disk);
    if (drive.Root().empty())
        GTEST_SKIP() << "no drive letter could be mapped here";
    ASSERT_NO_FATAL_FAILURE(Open(drive.Root(), 1));
    theApp.SetFocusedPane(frame->GetFolderTree());
    kova::testing::ClearMessageBoxes();
    kova::testing::SetMessageBoxAnswer(IDYES);
    EXPECT_EQ(UpdateCommand(frame, ID_CHANGE_TIME).enabled, 0);
    Command(ID_CHANGE_TIME);
    EXPECT_TRUE(kova::testing::MessageBoxes().empty()) << "a command not offered does nothing";
    frame->OnChangeTime();
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, drive.Root() + " cannot be changed.");
    EXPECT_EQ(WriteTime(file), before);
    host.reset();
}

// Change Time on a file: the dialog shows the old times and is titled with
// the path; the new modification time is read back from the file.
TEST_F(FileCommands, ChangeTimeOfAFile)
{
    const std::string file = source + "\\a.txt";
    ASSERT_TRUE(SetWriteTime(file, 2001, 2, 3));
    ASSERT_NO_FATAL_FAILURE(Open(source, 2));
    Select({"a.txt"});
    std::string title, oldTime;
    Then([&](HWND dialog) {
        title.resize(MAX_PATH);
        title.resize(::GetWindowTextA(dialog, &title[0], MAX_PATH));
        oldTime = Text(dialog, IDC_STAMP_MODIFY_OLD);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDC_STAMP_ACCESS_DATE))) << "the access time stays hidden";
        SetPicker(dialog, IDC_STAMP_MODIFY_DATE, 2005, 6, 7, 23, 59, 59);
        SetPicker(dialog, IDC_STAMP_MODIFY_TIME, 1999, 1, 1, 8, 9, 10);
        Click(dialog, IDOK);
    });
    Command(ID_CHANGE_TIME);
    EXPECT_STREQ(title.c_str(), file.c_str());
    EXPECT_EQ(oldTime, "02/03/2001 12:00:00");
    EXPECT_EQ(WriteTime(file), "2005-06-07 08:09:10") << "the day of the date picker, the time of the time picker";
    EXPECT_EQ(ReadFile(file), "alpha");
}

// A file another program takes away while the dialog is open is named
// afterwards, and nothing of its name is made again; the other file chosen
// takes the new time. (Its failure went unsaid.)
TEST_F(FileCommands, ChangeTimeNamesAFileTakenAwayMeanwhile)
{
    const std::string a = source + "\\a.txt", b = source + "\\b.txt";
    ASSERT_TRUE(SetWriteTime(a, 2001, 2, 3));
    ASSERT_NO_FATAL_FAILURE(Open(source, 2));
    Select({"a.txt", "b.txt"});
    kova::testing::ClearMessageBoxes();
    Then([&](HWND dialog) {
        EXPECT_TRUE(::DeleteFileA(b.c_str()));
        SetPicker(dialog, IDC_STAMP_MODIFY_DATE, 2005, 6, 7, 0, 0, 0);
        SetPicker(dialog, IDC_STAMP_MODIFY_TIME, 2005, 6, 7, 8, 9, 10);
        Click(dialog, IDOK);
    });
    Command(ID_CHANGE_TIME);
    EXPECT_EQ(WriteTime(a), "2005-06-07 08:09:10");
    EXPECT_EQ(::GetFileAttributesA(b.c_str()), INVALID_FILE_ATTRIBUTES);
    std::vector<std::string> said;
    for (const auto& box : kova::testing::MessageBoxes())
        said.push_back(box.text);
    EXPECT_EQ(said, std::vector<std::string>{b + " cannot be changed."});
}

// Change Time on a folder asks first. No changes nothing; Yes changes every
// file below it, but no folder's own time and nothing a link inside leads to.
TEST_F(FileCommands, ChangeTimeOfAFolder)
{
    const std::string folder = source + "\\stamp", sub = folder + "\\sub", outside = root + "\\outside";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::CreateDirectoryA(sub.c_str(), nullptr);
    ::CreateDirectoryA(outside.c_str(), nullptr);
    for (const std::string& f : {folder + "\\f1.txt", sub + "\\f2.txt", outside + "\\f3.txt"})
        ASSERT_TRUE(WriteFile(f, "x"));
    // A file link is not told apart from a file on this system (Wine marks
    // only links to folders as reparse points): the folder link stands for both.
    const bool linked = MakeDirectoryLink(outside, folder + "\\elsewhere");
    const std::vector<std::string> inside = {folder + "\\f1.txt", sub + "\\f2.txt"};
    const std::vector<std::string> untouched = {folder, sub, outside + "\\f3.txt"};
    for (const std::string& path : {inside[0], inside[1], untouched[0], untouched[1], untouched[2]})
        ASSERT_TRUE(SetWriteTime(path, 2001, 2, 3)) << path;
    ASSERT_NO_FATAL_FAILURE(Open(source, 3));

    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // The hidden frame gives the focus to its tree once a dialog ends.
        Select({"stamp"});
        theApp.SetFocusedPane(list);
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(answer);
        Then([&](HWND dialog) {
            SetPicker(dialog, IDC_STAMP_MODIFY_DATE, 2010, 10, 10, 0, 0, 0);
            SetPicker(dialog, IDC_STAMP_MODIFY_TIME, 2010, 10, 10, 10, 10, 10);
            Click(dialog, IDOK);
        });
        Command(ID_CHANGE_TIME);
        auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, folder + " :Change all files under the directory?");
        for (const std::string& path : inside)
            EXPECT_EQ(WriteTime(path), answer == IDYES ? "2010-10-10 10:10:10" : "2001-02-03 12:00:00") << path;
        for (const std::string& path : untouched)
            EXPECT_EQ(WriteTime(path), "2001-02-03 12:00:00") << path;
    }
    if (!linked)
        GTEST_SKIP() << "no links on this system: only the folders were checked";
    RemoveDirectoryLink(folder + "\\elsewhere");
}

// The dialog shows the first item's times; only the times the user sets go
// to every file, on their own or below a folder: the others stay each file's
// own (the access time, hidden, among them).
TEST_F(FileCommands, ChangeTimeAppliesOnlyTheTimesTheUserSet)
{
    const std::string folder = source + "\\stamp";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string a = source + "\\a.txt", b = source + "\\b.txt";
    const std::string f1 = folder + "\\f1.txt", f2 = folder + "\\f2.txt";
    ASSERT_TRUE(WriteFile(f1, "x"));
    ASSERT_TRUE(WriteFile(f2, "y"));
    struct Case {
        const char* name;
        std::vector<std::string> selected;
        bool modificationSet;
        std::vector<std::string> files;
        bool belowFolder;
    } cases[] = {
        {"two files, the creation time set", {"a.txt", "b.txt"}, false, {a, b}, false},
        {"two files, the modification time set", {"a.txt", "b.txt"}, true, {a, b}, false},
        {"a folder, the creation time set", {"stamp"}, false, {f1, f2}, true},
        {"a folder, the modification time set", {"stamp"}, true, {f1, f2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file its own times, the first item other times again.
        ASSERT_TRUE(SetAccessAndWrite(a, 5, 6));
        ASSERT_TRUE(SetAccessAndWrite(b, 7, 8));
        ASSERT_TRUE(SetAccessAndWrite(f1, 9, 10));
        ASSERT_TRUE(SetAccessAndWrite(f2, 11, 12));
        ASSERT_TRUE(SetWriteTime(folder, 2001, 2, 3));
        std::vector<std::pair<std::string, std::string>> before;
        for (const std::string& file : c.files)
            before.emplace_back(WriteTime(file), AccessTime(file));
        ASSERT_NE(before[0], before[1]);
        ASSERT_NO_FATAL_FAILURE(Open(source, 3));
        Select(c.selected);
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(IDYES);
        Then([&](HWND dialog) {
            const int date = c.modificationSet ? IDC_STAMP_MODIFY_DATE : IDC_STAMP_CREATE_DATE;
            const int time = c.modificationSet ? IDC_STAMP_MODIFY_TIME : IDC_STAMP_CREATE_TIME;
            SetPicker(dialog, date, 2010, 10, 10, 0, 0, 0);
            SetPicker(dialog, time, 2010, 10, 10, 10, 10, 10);
            Click(dialog, IDOK);
        });
        Command(ID_CHANGE_TIME);
        for (size_t i = 0; i < c.files.size(); ++i) {
            SCOPED_TRACE(c.files[i]);
            EXPECT_EQ(WriteTime(c.files[i]), c.modificationSet ? "2010-10-10 10:10:10" : before[i].first);
            // A file the list shows may be read by it meanwhile, which is
            // an access of its own; the files below a folder are not.
            if (c.belowFolder) {
                EXPECT_EQ(AccessTime(c.files[i]), before[i].second);
            }
        }
        host.reset();
    }
}

// Every text of the three dialogs and of Find goes through the language
// table by its English text, the misspelt ones as they stand.
TEST_F(FileCommands, TheDialogsSpeakTheChosenLanguage)
{
    const std::string nls = root + "\\nls";
    ::CreateDirectoryA(nls.c_str(), nullptr);
    ASSERT_TRUE(WriteFile(root + "\\nls.ini", "en,English\r\nxx,Test\r\n"));
    ASSERT_TRUE(WriteFile(nls + "\\xx.txt",
                          "Copy to=xx Copy to\r\nTo:=xx To:\r\nOption=xx Option\r\n&Replace existed files=xx Replace\r\n"
                          "&Skip existed files=xx Skip\r\n&Ask what to do=xx Ask\r\n&New dir=xx New dir\r\n"
                          "&Ok=xx Ok\r\n&Cancel=xx Cancel\r\nFile:=xx File:\r\nFrom:=xx From:\r\n"
                          "Current path:=xx Current path:\r\nNew dir name:=xx New dir name:\r\n&OK=xx OK\r\n"
                          "Create time=xx Create\r\nModify time=xx Modify\r\nAccess time=xx Access\r\n"
                          "Find=xx Find\r\nInlucde subdirectories=xx Subfolders\r\nMedia only=xx Media only\r\n"
                          "&Search=xx Search\r\n&Exit=xx Exit\r\nProgress=xx Progress\r\nComment:=xx Comment:\r\n"
                          "Search result=xx Result\r\n"));
    CLang lang;
    ASSERT_EQ(0, lang.Init(root.c_str()));
    ASSERT_EQ(0, lang.SetLang("xx"));
    CLang* previous = theApp.m_pLang;
    theApp.m_pLang = &lang;
    ASSERT_NO_FATAL_FAILURE(Open(source, 2));

    struct Shown {
        int id;  // 0: the caption
        std::string text;
    };
    auto caption = [](HWND dialog) {
        char text[128] = "";
        ::GetWindowTextA(dialog, text, sizeof text);
        return std::string(text);
    };
    auto read = [&](HWND dialog, const std::vector<int>& ids) {
        std::vector<Shown> shown;
        for (int id : ids)
            shown.push_back({id, id ? Text(dialog, id) : caption(dialog)});
        return shown;
    };
    std::vector<Shown> selectDir, newDir, stamp, find;
    Select({"a.txt"});
    Then([&](HWND dialog) {
        selectDir = read(dialog, {0, IDC_SELDIR_TO_LABEL, IDC_SELDIR_OPTION, IDC_SELDIR_REPLACE, IDC_SELDIR_SKIP,
                                  IDC_SELDIR_ASK, IDC_SELDIR_NEWDIR, IDOK, IDCANCEL, IDC_SELDIR_SOURCE});
        Click(dialog, IDC_SELDIR_NEWDIR);
        Click(dialog, IDCANCEL);
    });
    Then([&](HWND dialog) {
        newDir = read(dialog, {IDC_NEWDIR_PATH_LABEL, IDC_NEWDIR_NAME_LABEL, IDOK, IDCANCEL});
        Click(dialog, IDCANCEL);
    });
    Command(ID_COPY_TO);
    Select({"a.txt"});
    theApp.SetFocusedPane(list);
    Then([&](HWND dialog) {
        stamp = read(dialog, {IDC_STAMP_CREATE_GROUP, IDC_STAMP_MODIFY_GROUP, IDC_STAMP_ACCESS_GROUP,
                              IDC_STAMP_MODIFY_FROM, IDC_STAMP_MODIFY_TO, IDOK, IDCANCEL});
        Click(dialog, IDCANCEL);
    });
    Command(ID_CHANGE_TIME);
    std::string address;
    Then([&](HWND dialog) {
        SetText(dialog, IDC_FIND_NAME, "none such");
        Click(dialog, IDOK);
        address = static_cast<LPCSTR>(frame->GetBrowserCoolBar()->m_wndAddress.GetEditText());
        find = read(dialog, {0, IDC_FIND_SUBDIRS, IDC_FIND_MEDIA_ONLY, IDC_FIND_FOLDER_LABEL, IDC_FIND_COMMENT_LABEL,
                             IDC_FIND_PROGRESS_GROUP, IDOK, IDCANCEL});
        Click(dialog, IDCANCEL);
    });
    Command(ID_FIND);
    theApp.m_pLang = previous;

    auto expect = [](const std::vector<Shown>& shown, const std::vector<std::string>& texts) {
        ASSERT_EQ(shown.size(), texts.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].text, texts[i]) << "control " << shown[i].id;
    };
    expect(selectDir, {"xx Copy to", "xx To:", "xx Option", "xx Replace", "xx Skip", "xx Ask", "xx New dir", "xx Ok",
                       "xx Cancel", "xx From: " + source});
    expect(newDir, {"xx Current path:", "xx New dir name:", "xx OK", "xx Cancel"});
    expect(stamp, {"xx Create", "xx Modify", "xx Access", "xx From:", "xx To:", "xx Ok", "xx Cancel"});
    expect(find, {"xx Find", "xx Subfolders", "xx Media only", "xx From:", "xx Comment:", "xx Progress", "xx Search",
                  "xx Exit"});
    EXPECT_EQ(address, "xx Result(0)");
}

// A double click in the file list (where Find puts its matches) plays a
// media file or a play list and compresses an archive through the frame's
// commands: the list asks the application what a file is.
TEST_F(FileCommands, ADoubleClickPlaysWhatTheApplicationCallsPlayable)
{
    theApp.BuildFileTypeTable();
    for (const char* name : {"tune.mp3", "list.m3u", "other.m3u8", "pack.zip"})
        ASSERT_TRUE(WriteFile(source + "\\" + name, "x"));
    // A name the ANSI code page cannot hold: the player opens ANSI paths,
    // and reaches it by its short form.
    const std::wstring wide = WideFromAnsi(source.c_str()) + L"\\\u65e5\u672c.mp3";
    HANDLE made = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(made, "wide", 4, &written, nullptr);
    ::CloseHandle(made);
    struct Remove {
        const std::wstring& path;
        ~Remove() { ::DeleteFileW(path.c_str()); }
    } remove{wide};
    ASSERT_NO_FATAL_FAILURE(Open(source, 7));
    static std::vector<WPARAM> s_commands;
    static WNDPROC s_previous;
    struct Record {
        static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == WM_COMMAND && (LOWORD(wParam) == ID_PLAY || LOWORD(wParam) == ID_COMPRESS)) {
                s_commands.push_back(LOWORD(wParam));
                return 0;
            }
            return ::CallWindowProcA(s_previous, hwnd, message, wParam, lParam);
        }
    };
    s_previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(frame->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Record::Proc)));
    const struct {
        const char* name;
        std::vector<WPARAM> commands;
    } cases[] = {{"tune.mp3", {ID_PLAY}},
                 {"list.m3u", {ID_PLAY}},
                 {"other.m3u8", {ID_PLAY}},
                 {"pack.zip", {ID_COMPRESS}}};
    for (const auto& c : cases) {
        s_commands.clear();
        Select({c.name});
        NMHDR header = {list->GetSafeHwnd(), 0, NM_DBLCLK};
        list->OnDblClick(&header);
        EXPECT_EQ(s_commands, c.commands) << c.name;
    }
    s_commands.clear();
    list->SetItemState(-1, 0, LVIS_SELECTED);
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetItemWidePath(i) == wide)
            list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(list->GetSelectedCount(), 1u);
    NMHDR header = {list->GetSafeHwnd(), 0, NM_DBLCLK};
    kova::testing::ClearMessageBoxes();
    list->OnDblClick(&header);
    EXPECT_EQ(s_commands, std::vector<WPARAM>{ID_PLAY});
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
    // The path the play command takes opens that file, with no "?" in it.
    theApp.SetFocusedPane(list);
    ASSERT_EQ(frame->CollectSelection(), 1);
    const std::string played = static_cast<LPCSTR>(frame->m_selection[0]);
    EXPECT_EQ(played.find('?'), std::string::npos) << played;
    EXPECT_EQ(ReadFile(played), "wide") << played;
    ::SetWindowLongPtrA(frame->GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_previous));
}

}  // namespace
