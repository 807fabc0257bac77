// The application's file dialogs, driven by a timer on the test's thread that
// finds the dialog, works its controls as a user would and presses OK.
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "tools/ToolEntries.h"

#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using kova::testing::WriteFile;

namespace {

const char kCaption[] = "Kova dialog under test";

// The script runs once the dialog with the caption shows, with its file list
// filled with at least `items` entries; it gives up after a few seconds by
// cancelling whatever dialog is up.
struct Driver {
    std::function<void(HWND)> script;
    int items = 0;
    int polls = 0;
    bool ran = false;
};
Driver* g_driver = nullptr;

// Enumeration callbacks are plain functions: on i686 a lambda does not
// convert to a stdcall function pointer.
BOOL CALLBACK FindCaptionedDialog(HWND hwnd, LPARAM param)
{
    char text[128] = "";
    ::GetWindowTextA(hwnd, text, sizeof text);
    if (::IsWindowVisible(hwnd) && strcmp(text, kCaption) == 0) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindDialog()
{
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindCaptionedDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND FileList(HWND dialog)
{
    HWND view = ::FindWindowExA(dialog, nullptr, "SHELLDLL_DefView", nullptr);
    return view ? ::FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
}

struct ButtonSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindButtonById(HWND hwnd, LPARAM param)
{
    ButtonSearch* s = reinterpret_cast<ButtonSearch*>(param);
    char cls[32] = "";
    ::GetClassNameA(hwnd, cls, sizeof cls);
    if (::GetDlgCtrlID(hwnd) == s->id && _stricmp(cls, "Button") == 0) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A control anywhere below the dialog, the child template's included.
HWND FindControl(HWND dialog, int id)
{
    ButtonSearch search = {id, nullptr};
    ::EnumChildWindows(dialog, FindButtonById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void Press(HWND dialog, int id)
{
    HWND button = ::GetDlgItem(dialog, id);
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void CALLBACK Poll(HWND, UINT, UINT_PTR timer, DWORD)
{
    Driver* d = g_driver;
    HWND dialog = FindDialog();
    HWND list = dialog ? FileList(dialog) : nullptr;
    int items = list ? static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
    if (!d || d->ran) {
        ::KillTimer(nullptr, timer);
        return;
    }
    if ((!dialog || items < d->items) && ++d->polls < 200)
        return;
    ::KillTimer(nullptr, timer);
    d->ran = true;
    if (!dialog) {
        ADD_FAILURE() << "the dialog never showed";
        return;
    }
    if (items < d->items) {
        ADD_FAILURE() << "the file list never filled";
        Press(dialog, IDCANCEL);
        return;
    }
    std::function<void(HWND)> script = d->script;
    script(dialog);
    if (!d->ran)  // the script asked for another step
        ::SetTimer(nullptr, 0, 50, Poll);
}

// From a script: run `script` next, once the list holds `items` entries.
void Then(int items, std::function<void(HWND)> script)
{
    g_driver->items = items;
    g_driver->script = std::move(script);
    g_driver->polls = 0;
    g_driver->ran = false;
}

// Runs the call with the script driving the dialog it opens.
template <class Call>
auto Drive(int items, std::function<void(HWND)> script, Call call)
{
    Driver driver;
    driver.items = items;
    driver.script = std::move(script);
    g_driver = &driver;
    ::SetTimer(nullptr, 0, 50, Poll);
    auto result = call();
    g_driver = nullptr;
    EXPECT_TRUE(driver.ran);
    return result;
}

void SelectAllAndOpen(HWND dialog)
{
    SelectAllFiles(FileList(dialog));
    Press(dialog, IDOK);
}

// A folder of files with long names; returns the folder and the full paths.
std::string MakeFiles(const std::string& leaf, int count, std::vector<std::string>& paths)
{
    std::string folder = ScratchPath(leaf);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    paths.clear();
    for (int i = 0; i < count; ++i) {
        char name[16];
        snprintf(name, sizeof name, "%03d", i);
        std::string path = folder + "\\track" + name + "_" + std::string(60, 'n') + ".mp3";
        EXPECT_TRUE(WriteFile(path, "ID3"));
        paths.push_back(path);
    }
    return folder;
}

std::vector<std::string> Results()
{
    std::vector<std::string> out;
    for (int i = 0; i < KovaFileDialogs().Results().GetSize(); ++i)
        out.push_back(static_cast<LPCSTR>(KovaFileDialogs().Results()[i]));
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return _stricmp(a.c_str(), b.c_str()) < 0;
    });
    return out;
}

class FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { theApp.BuildFileTypeTable(); }
    void TearDown() override { KovaTools() = KovaToolEntries{}; }
    TestHostWindow host_;
};

// What the fake format dialogs saw.
struct FormatCall {
    std::string path;
    std::string type;
    int fileSize;
    int calls = 0;
} g_formatCall, g_mp3Call;

INT_PTR FakeFormatDialog(FormatCall& call, MediaFileInfo* format)
{
    ++call.calls;
    call.path = format->path ? format->path : "";
    call.type = format->type;
    call.fileSize = format->fileSize;
    return IDOK;
}

}  // namespace

TEST_F(FileDialogsTest, EveryOneOf40LongNamesReturns)
{
    std::vector<std::string> paths;
    std::string folder = MakeFiles("forty", 40, paths);
    for (int mode : {0, 1}) {
        theApp.WriteProfileString("Settings", "DefaultDir", folder.c_str());
        if (mode == 0) {
            // The explorer's open command: a classic 260-character buffer.
            char buffer[260];
            strcpy(buffer, kCaption);
            INT_PTR result = Drive(40, SelectAllAndOpen, [&] {
                return theApp.Services().fileDialogs.DoOpenFilesDialog(host_.wnd(), kTypeAudio, 0, 0, buffer,
                                                                       sizeof buffer, nullptr, "mp3");
            });
            ASSERT_EQ(IDOK, result);
            EXPECT_STRCASEEQ(paths[0].c_str(), buffer);
        } else {
            BOOL ok = Drive(40, SelectAllAndOpen, [&] {
                return KovaFileDialogs().DoFileDialog(host_.wnd(), kTypeAudio, FALSE, kCaption, nullptr, "mp3",
                                                      nullptr);
            });
            ASSERT_TRUE(ok);
        }
        std::vector<std::string> results = Results();
        ASSERT_EQ(40u, results.size()) << mode;
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_STRCASEEQ(paths[i].c_str(), results[i].c_str()) << mode;
    }
}

TEST_F(FileDialogsTest, DefaultDirFollowsTheChoice)
{
    std::vector<std::string> paths;
    std::string first = MakeFiles("first", 1, paths);
    std::string second = MakeFiles("second", 2, paths);
    theApp.WriteProfileString("Settings", "DefaultDir", first.c_str());
    // The dialog opens in DefaultDir; the script moves to another folder by
    // typing it, then opens the two files there.
    auto script = [&](HWND dialog) {
        HWND list = FileList(dialog);
        EXPECT_EQ(1, static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)));
        HWND edit = ::GetDlgItem(dialog, cmb13);
        if (!edit)
            edit = ::GetDlgItem(dialog, edt1);
        ::SetWindowTextA(edit, second.c_str());
        Press(dialog, IDOK);
        Then(2, SelectAllAndOpen);
    };
    BOOL ok = Drive(1, script, [&] {
        return KovaFileDialogs().DoFileDialog(host_.wnd(), kTypeAudio, FALSE, kCaption, nullptr, "mp3", nullptr);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(2, KovaFileDialogs().Results().GetSize());
    EXPECT_STRCASEEQ(second.c_str(), theApp.GetProfileString("Settings", "DefaultDir", ""));

    // A cancelled dialog leaves no results and the folder as it was.
    ok = Drive(2, [](HWND dialog) { Press(dialog, IDCANCEL); }, [&] {
        return KovaFileDialogs().DoFileDialog(host_.wnd(), kTypeAudio, FALSE, kCaption, nullptr, "mp3", nullptr);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(0, KovaFileDialogs().Results().GetSize());
    EXPECT_STRCASEEQ(second.c_str(), theApp.GetProfileString("Settings", "DefaultDir", ""));
}

TEST_F(FileDialogsTest, OptionRunsTheFormatDialogOfTheSelectedType)
{
    std::string folder = ScratchPath("save");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    theApp.WriteProfileString("Settings", "DefaultDir", folder.c_str());
    g_formatCall = FormatCall{};
    g_mp3Call = FormatCall{};
    KovaTools().RunOutputFormatDialog = [](CWnd*, MediaFileInfo* f) { return FakeFormatDialog(g_formatCall, f); };
    KovaTools().RunMp3FormatSheet = [](CWnd*, MediaFileInfo* f) { return FakeFormatDialog(g_mp3Call, f); };
    MediaFileInfo format;
    format.fileSize = 1234;
    std::string optionText;
    bool optionVisible = false;
    auto script = [&](HWND dialog) {
        HWND option = FindControl(dialog, 3);
        ASSERT_TRUE(option);
        char text[32] = "";
        ::GetWindowTextA(option, text, sizeof text);
        optionText = text;
        optionVisible = ::IsWindowVisible(option) != FALSE;
        // It stands under the dialog's own buttons, as wide as they are.
        RECT optionRect, okRect;
        ::GetWindowRect(option, &optionRect);
        ::GetWindowRect(::GetDlgItem(dialog, IDOK), &okRect);
        EXPECT_EQ(okRect.left, optionRect.left);
        EXPECT_EQ(okRect.right, optionRect.right);
        EXPECT_GT(optionRect.top, okRect.bottom);
        ::SendMessageA(option, BM_CLICK, 0, 0);
        // The MP3 pair, chosen as a user does, then the option again.
        HWND types = ::GetDlgItem(dialog, cmb1);
        ::SendMessageA(types, CB_SETCURSEL, 7, 0);
        for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
            ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb1, code), reinterpret_cast<LPARAM>(types));
        ::SendMessageA(option, BM_CLICK, 0, 0);
        HWND edit = ::GetDlgItem(dialog, cmb13);
        if (!edit)
            edit = ::GetDlgItem(dialog, edt1);
        ::SetWindowTextA(edit, "take");
        Press(dialog, IDOK);
    };
    BOOL ok = Drive(0, script, [&] {
        return KovaFileDialogs().DoFileDialog(host_.wnd(), kTypeAudio, TRUE, kCaption, "C:\\in\\song.wav", "wav",
                                              &format);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ("&Option", optionText);
    EXPECT_TRUE(optionVisible);
    EXPECT_EQ(1, g_formatCall.calls);
    EXPECT_EQ("wav Output format", g_formatCall.path);
    EXPECT_EQ("wav", g_formatCall.type);
    EXPECT_EQ(0, g_formatCall.fileSize);
    EXPECT_EQ(1, g_mp3Call.calls);
    EXPECT_EQ("mp3 Output format", g_mp3Call.path);
    EXPECT_EQ(2, format.changeMode);
    ASSERT_EQ(1, KovaFileDialogs().Results().GetSize());
    EXPECT_STRCASEEQ((folder + "\\take.mp3").c_str(), KovaFileDialogs().Results()[0]);

    // Without a record there is no option to offer.
    ok = Drive(0, [&](HWND dialog) {
        HWND option = FindControl(dialog, 3);
        optionVisible = option && ::IsWindowVisible(option);
        Press(dialog, IDCANCEL);
    }, [&] {
        return KovaFileDialogs().DoFileDialog(host_.wnd(), kTypeAudio, TRUE, kCaption, nullptr, "wav", nullptr);
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(optionVisible);
}

TEST_F(FileDialogsTest, ChooseOutputFormatWithoutTheTools)
{
    // Before the disc tools fill their entries nothing can be chosen.
    MediaFileInfo format;
    EXPECT_EQ(-1, KovaFileDialogs().ChooseOutputFormat(&format, "WAV"));
    EXPECT_STREQ("wav", format.type);
    EXPECT_EQ(-1, KovaFileDialogs().ChooseOutputFormat(&format, "mp3"));
    EXPECT_EQ(0, format.changeMode);
    KovaTools().RunMp3FormatSheet = [](CWnd*, MediaFileInfo*) -> INT_PTR { return IDCANCEL; };
    EXPECT_EQ(-1, KovaFileDialogs().ChooseOutputFormat(&format, "mp2"));
    EXPECT_EQ(0, format.changeMode);
}
