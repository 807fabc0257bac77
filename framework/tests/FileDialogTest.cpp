// The file dialog: the name forms it returns, and the real dialog driven by a
// hook that selects files in its list and presses OK.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include "ModalScript.h"
#include "SystemLibrary.h"
#include "TestEnv.h"
#include "res/CommonDlgIds.h"

#include <dlgs.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const UINT_PTR kPollTimer = 77;

// Runs the script once the dialog is up, polling until its file list has
// been filled; gives up (cancelling) after a few seconds.
class CScriptedFileDialog : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    std::function<void(CScriptedFileDialog&)> script;
    int expectedItems = 0;
    int typeChanges = 0;
    std::string optionText;

    HWND Dialog() const { return ::GetParent(m_hWnd); }
    HWND FileList() const
    {
        HWND view = ::FindWindowExA(Dialog(), nullptr, "SHELLDLL_DefView", nullptr);
        return view ? ::FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
    }
    void PressOK() { ::PostMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(Dialog(), IDOK))); }
    void PressCancel() { ::PostMessageA(Dialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(Dialog(), IDCANCEL))); }

protected:
    BOOL OnInitDialog() override
    {
        CWnd* option = GetDlgItem(IDC_FORMAT_OPTION);
        if (option) {
            option->SetWindowText("&Option");
            char text[32] = {};
            option->GetWindowText(text, sizeof text);
            optionText = text;
        }
        return CFileDialog::OnInitDialog();
    }
    void OnInitDone() override
    {
        polls_ = 0;
        SetTimer(kPollTimer, 50);
    }
    void OnTypeChange() override { ++typeChanges; }

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnTimer(UINT_PTR id)
    {
        HWND list = FileList();
        int items = list ? static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
        if (items < expectedItems && ++polls_ < 100)
            return;
        KillTimer(kPollTimer);
        EXPECT_GE(items, expectedItems) << "the file list never filled";
        if (items < expectedItems || !script)
            PressCancel();
        else
            script(*this);
    }

private:
    int polls_ = 0;
};
BEGIN_MESSAGE_MAP(CScriptedFileDialog, CFileDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// Makes a fresh folder of files named from a number and a padding length;
// returns the folder with a trailing backslash and the names in order.
std::string MakeFolder(const std::string& leaf, int count, int padding, std::vector<std::string>& names)
{
    std::string folder = kova::testing::ScratchDir() + leaf;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\";
    names.clear();
    for (int i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", i);
        std::string name = "track" + std::string(number) + "_" + std::string(static_cast<size_t>(padding), 'x') + ".mp3";
        EXPECT_TRUE(kova::testing::WriteFile(folder + name, "ID3"));
        names.push_back(name);
    }
    return folder;
}

std::vector<std::string> AllPaths(const CFileDialog& dlg)
{
    std::vector<std::string> paths;
    POSITION pos = dlg.GetStartPosition();
    while (pos && paths.size() < 10000)
        paths.push_back(static_cast<LPCSTR>(dlg.GetNextPathName(pos)));
    return paths;
}

}  // namespace

// The dialogs' library is found at its first use, in the system folder only:
// by a bare name, never by a path that would lead elsewhere.
TEST(SystemLibrary, FindsSystemEntriesByBareNameOnly)
{
    char folder[MAX_PATH];
    ASSERT_NE(::GetSystemDirectoryA(folder, MAX_PATH), 0u);
    HMODULE system = ::LoadLibraryA((std::string(folder) + "\\comdlg32.dll").c_str());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(KovaSystemProcAddress("comdlg32.dll", "GetOpenFileNameA"), ::GetProcAddress(system, "GetOpenFileNameA"));
    struct Case {
        const char* library;
        const char* name;
    } missing[] = {
        {"comdlg32.dll", "NoSuchEntry"},
        {"kova-no-such-library.dll", "GetOpenFileNameA"},
        {"", "GetOpenFileNameA"},
        {nullptr, "GetOpenFileNameA"},
        {"comdlg32.dll", nullptr},
        {"..\\system32\\comdlg32.dll", "GetOpenFileNameA"},
        {"C:comdlg32.dll", "GetOpenFileNameA"},
        {"/comdlg32.dll", "GetOpenFileNameA"},
    };
    for (const Case& c : missing)
        EXPECT_EQ(KovaSystemProcAddress(c.library, c.name), nullptr) << (c.library ? c.library : "(null)");
    ::FreeLibrary(system);
}

TEST(FileDialog, NamesAreWalkedInBothFormsWithinTheBuffer)
{
    struct Case {
        const char* label;
        std::string buffer;
        WORD fileOffset;
        std::vector<std::string> paths;
        const char* name;
        const char* ext;
        const char* title;
    } cases[] = {
        {"single", std::string("C:\\music\\song.mp3\0\0", 19), 9, {"C:\\music\\song.mp3"}, "song.mp3", "mp3", "song"},
        // What an initial name longer than the result leaves behind is not a second file.
        {"single over an old name", std::string("C:\\a.mp3\0nitial.wav\0\0", 21), 3, {"C:\\a.mp3"}, "a.mp3", "mp3", "a"},
        {"several", std::string("C:\\music\0one.mp3\0two.wav\0\0", 26), 9,
         {"C:\\music\\one.mp3", "C:\\music\\two.wav"}, "one.mp3", "mp3", "one"},
        {"several in a root", std::string("C:\\\0one.mp3\0two\0\0", 17), 4, {"C:\\one.mp3", "C:\\two"}, "one.mp3", "mp3", "one"},
        {"no extension", std::string("C:\\music.d\\readme\0\0", 19), 11, {"C:\\music.d\\readme"}, "readme", "", "readme"},
        // A list the dialog did not end: nothing is read past the buffer.
        {"unended", std::string("C:\\m\0one\0tw", 11), 5, {"C:\\m\\one", "C:\\m\\tw"}, "one", "", "one"},
        {"empty", std::string("\0\0", 2), 0, {}, "", "", ""},
    };
    for (Case& c : cases) {
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
        std::vector<char> buffer(c.buffer.begin(), c.buffer.end());
        dlg.m_ofn.lpstrFile = buffer.data();
        dlg.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        dlg.m_ofn.nFileOffset = c.fileOffset;
        EXPECT_EQ(c.paths, AllPaths(dlg)) << c.label;
        EXPECT_STREQ(c.paths.empty() ? "" : c.paths[0].c_str(), dlg.GetPathName()) << c.label;
        EXPECT_STREQ(c.name, dlg.GetFileName()) << c.label;
        EXPECT_STREQ(c.ext, dlg.GetFileExt()) << c.label;
        EXPECT_STREQ(c.title, dlg.GetFileTitle()) << c.label;
    }
}

TEST(FileDialog, OpenReturnsEverySelectedFile)
{
    struct Case {
        const char* leaf;
        int count;
        int padding;
        bool callerBuffer;  // the caller's own classic 260-character buffer
    } cases[] = {
        {"one", 1, 4, true},
        {"few", 3, 4, false},
        // 40 names of 68 characters: past the classic 260 and 1024 buffers.
        {"many", 40, 56, true},
        // 100 names of 183 characters, past the dialog's first buffer: it has
        // to grow with the selection (the system dialog would cut it short).
        {"lots", 100, 170, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        std::string folder = MakeFolder(c.leaf, c.count, c.padding, names);
        char classic[260] = "initial.mp3";
        CScriptedFileDialog dlg(TRUE, "mp3", nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                "Sound files (*.mp3)|*.mp3|All files (*.*)|*.*||");
        if (c.callerBuffer) {
            dlg.m_ofn.lpstrFile = classic;
            dlg.m_ofn.nMaxFile = sizeof classic;
        }
        dlg.m_ofn.lpstrInitialDir = folder.c_str();
        dlg.expectedItems = c.count;
        dlg.script = [](CScriptedFileDialog& d) {
            SelectAllFiles(d.FileList());
            d.PressOK();
        };
        ASSERT_EQ(IDOK, dlg.DoModal()) << c.leaf;
        std::vector<std::string> paths = AllPaths(dlg);
        std::sort(paths.begin(), paths.end());
        ASSERT_EQ(names.size(), paths.size()) << c.leaf;
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_STRCASEEQ((folder + names[i]).c_str(), paths[i].c_str()) << c.leaf;
        EXPECT_STRCASEEQ((folder + names[0]).c_str(), dlg.GetPathName()) << c.leaf;
        if (c.callerBuffer) {
            // The caller's buffer holds the whole result or is left alone.
            if (c.count == 1)
                EXPECT_STRCASEEQ((folder + names[0]).c_str(), classic) << c.leaf;
            else
                EXPECT_STREQ("initial.mp3", classic) << c.leaf;
        }
    }
}

TEST(FileDialog, SaveWithChildTemplateAndFilterChange)
{
    std::vector<std::string> names;
    std::string folder = MakeFolder("save", 0, 0, names);
    CScriptedFileDialog dlg(FALSE, "wav", "take", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            "Wave files (*.wav)|*.wav|MPEG audio (*.mp3)|*.mp3|All files (*.*)|*.*||");
    dlg.m_ofn.Flags |= OFN_ENABLETEMPLATE;
    dlg.m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_SAVE_EXTRA);
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    dlg.m_ofn.nFilterIndex = 1;
    DWORD indexAfterChange = 0;
    dlg.script = [&](CScriptedFileDialog& d) {
        HWND types = ::GetDlgItem(d.Dialog(), cmb1);
        ::SendMessageA(types, CB_SETCURSEL, 1, 0);
        // What a choice in the drop-down list sends.
        for (WORD code : {CBN_SELCHANGE, CBN_SELENDOK})
            ::SendMessageA(d.Dialog(), WM_COMMAND, MAKEWPARAM(cmb1, code), reinterpret_cast<LPARAM>(types));
        indexAfterChange = d.m_ofn.nFilterIndex;
        d.PressOK();
    };
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("&Option", dlg.optionText);
    EXPECT_EQ(1, dlg.typeChanges);
    EXPECT_EQ(2u, indexAfterChange);
    EXPECT_STRCASEEQ((folder + "take.mp3").c_str(), dlg.GetPathName());
    EXPECT_STREQ("take.mp3", dlg.GetFileName());
    EXPECT_STREQ("mp3", dlg.GetFileExt());
    EXPECT_STREQ("take", dlg.GetFileTitle());
}

TEST(FileDialog, CancelReturnsNoName)
{
    std::vector<std::string> names;
    std::string folder = MakeFolder("cancel", 2, 1, names);
    CScriptedFileDialog dlg(TRUE, nullptr, "old.mp3", OFN_ALLOWMULTISELECT);
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    dlg.expectedItems = 2;
    dlg.script = [](CScriptedFileDialog& d) {
        SelectAllFiles(d.FileList());
        d.PressCancel();
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.GetStartPosition());
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

TEST(FileDialog, MissingChildTemplateIsToldAndCancels)
{
    kova::testing::ClearMessageBoxes();
    CScriptedFileDialog dlg(TRUE, nullptr, "old.mp3", OFN_ALLOWMULTISELECT);
    // A child template that is not in the program: the dialog would come up
    // without the caller's additions (or not at all), so it is refused.
    dlg.m_ofn.Flags |= OFN_ENABLETEMPLATE;
    dlg.m_ofn.lpTemplateName = MAKEINTRESOURCEA(4711);
    dlg.script = [](CScriptedFileDialog& d) { d.PressCancel(); };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.GetStartPosition());
    ASSERT_EQ(1u, kova::testing::MessageBoxes().size());
    EXPECT_EQ(0u, kova::testing::MessageBoxes()[0].text.find("The file dialog could not be shown (error 0x"))
        << kova::testing::MessageBoxes()[0].text;
}

// The save dialog of a small window at the screen's bottom-right corner (the
// recorder's place) opens over it but whole on the screen.
TEST(FileDialog, OpensOverItsOwnerAndWholeOnTheScreen)
{
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* what;
        RECT owner;
        bool centred;  // the dialog's middle on the owner's
    } cases[] = {
        {"a large owner", {work.left + 20, work.top + 20, work.right - 20, work.bottom - 20}, true},
        {"a small owner at the corner", {work.right - 160, work.bottom - 90, work.right - 10, work.bottom - 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, c.owner.left, c.owner.top,
                                   c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr, nullptr));
        CScriptedFileDialog dlg(FALSE, "wav", "take.wav", OFN_HIDEREADONLY, nullptr, &owner);
        RECT seen = {};
        dlg.script = [&](CScriptedFileDialog& d) {
            ::GetWindowRect(d.Dialog(), &seen);
            d.PressCancel();
        };
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        EXPECT_GE(seen.left, work.left);
        EXPECT_GE(seen.top, work.top);
        EXPECT_LE(seen.right, work.right);
        EXPECT_LE(seen.bottom, work.bottom);
        if (c.centred) {
            EXPECT_NEAR((c.owner.left + c.owner.right) / 2, (seen.left + seen.right) / 2, 1);
            EXPECT_NEAR((c.owner.top + c.owner.bottom) / 2, (seen.top + seen.bottom) / 2, 1);
        }
        owner.DestroyWindow();
    }
}
