// The uncompress dialog's "Browse..." and the folder chooser it opens: the
// chooser starts on the folder the dialog shows and gives back the one chosen.
#include <gtest/gtest.h>

#include <string>

#include "KovaAppFixture.h"
#include "ModalScript.h"
#include "TestEnv.h"
#include "ToolsResource.h"
#include "UncompressDlg.h"
#include "filecmds/SelectDirDlg.h"
#include "res/Resource.h"

namespace {

std::string Text(HWND window, int id)
{
    char text[MAX_PATH] = "";
    ::GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

void Press(HWND window, int id)
{
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
}

// The chooser runs inside the press of "Browse...": a thread timer finds it,
// waits (bounded) until its tree has settled on the folder, reads it and
// presses "&Ok".
struct ChooserReader {
    static HWND owner;
    static std::string folder, text, selected;
    static std::wstring typed;  // typed into the folder box before "&Ok" when not empty
    static bool there, seen;
    static DWORD start;

    static BOOL CALLBACK Find(HWND hwnd, LPARAM found)
    {
        char name[16] = "";
        ::GetClassNameA(hwnd, name, sizeof name);
        if (hwnd != owner && lstrcmpA(name, "#32770") == 0 && ::IsWindowVisible(hwnd)) {
            *reinterpret_cast<HWND*>(found) = hwnd;
            return FALSE;
        }
        return TRUE;
    }
    static void CALLBACK Poll(HWND, UINT, UINT_PTR timer, DWORD)
    {
        HWND chooser = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), Find, reinterpret_cast<LPARAM>(&chooser));
        if (!chooser)
            return;
        auto* dialog = static_cast<CSelectDirDlg*>(CWnd::FromHandlePermanent(chooser));
        std::string path = dialog ? static_cast<LPCSTR>(dialog->m_tree.GetSelectedPath()) : "";
        const bool settled = !there || _stricmp(path.c_str(), folder.c_str()) == 0;
        if (!settled && ::GetTickCount() - start < 5000)
            return;
        ::KillTimer(nullptr, timer);
        text = Text(chooser, IDC_SELDIR_TARGET);
        selected = path;
        seen = true;
        if (!typed.empty())
            ::SetWindowTextW(::GetDlgItem(chooser, IDC_SELDIR_TARGET), typed.c_str());
        ::PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(chooser, IDOK)));
    }
};
HWND ChooserReader::owner;
std::string ChooserReader::folder, ChooserReader::text, ChooserReader::selected;
std::wstring ChooserReader::typed;
bool ChooserReader::there, ChooserReader::seen;
DWORD ChooserReader::start;

// Opens the uncompress dialog showing the folder, presses "Browse..." with the
// reader answering the chooser, and gives back the folder the dialog shows then.
std::string BrowseFrom(const std::string& shown, bool there, const std::wstring& typed)
{
    KovaJobs().ClearJobList();
    CUncompressDlg dialog("Uncompress file");
    ChooserReader::folder = shown;
    ChooserReader::there = there;
    ChooserReader::seen = false;
    ChooserReader::text.clear();
    ChooserReader::selected.clear();
    ChooserReader::typed = typed;
    std::string after;
    ModalScript script;
    script.Do("browse", [&] {
        HWND owner = dialog.GetSafeHwnd();
        ChooserReader::owner = owner;
        ::SetDlgItemTextA(owner, IDC_ARCHIVE_TARGET, shown.c_str());
        ChooserReader::start = ::GetTickCount();
        ::SetTimer(nullptr, 0, 20, &ChooserReader::Poll);
        Press(owner, IDC_ARCHIVE_BROWSE);
        after = Text(owner, IDC_ARCHIVE_TARGET);
        Press(owner, IDCANCEL);
    });
    script.Run(&dialog);
    return after;
}

// The chooser's folder text is the folder the dialog shows and its tree
// selects it; a folder not made yet is kept as typed. "&Ok" brings the
// folder back to the dialog.
TEST(UncompressFolderChooser, OpensOnTheFolderShownAndGivesBackTheOneChosen)
{
    ::CreateDirectoryA(kova::testing::ScratchPath("chooser").c_str(), nullptr);
    ::CreateDirectoryA(kova::testing::ScratchPath("chooser\\inner").c_str(), nullptr);
    struct Case {
        const char* what;
        std::string folder;
        bool there;
    } cases[] = {
        {"a folder two levels down", kova::testing::ScratchPath("chooser\\inner"), true},
        {"a folder not made yet", kova::testing::ScratchPath("chooser\\later"), false},
    };
    kova::testing::ClearMessageBoxes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string after = BrowseFrom(c.folder, c.there, std::wstring());
        ASSERT_TRUE(ChooserReader::seen);
        EXPECT_EQ(c.folder, ChooserReader::text) << "the chooser's folder text";
        if (c.there) {
            EXPECT_STRCASEEQ(c.folder.c_str(), ChooserReader::selected.c_str()) << "the tree's selection";
        }
        EXPECT_EQ(c.folder, after) << "the folder chosen comes back";
    }
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

// A folder typed with letters the ANSI code page cannot hold (the folder box
// keeps "?" for them) cannot be handed to the unpacking: it is named as the
// box holds it, and the folder the dialog showed stays. The "?" form, a
// wildcard, once became the target.
TEST(UncompressFolderChooser, AFolderThatCannotBeGivenOnIsNamedAndTheTargetStays)
{
    const std::string shown = kova::testing::ScratchPath("chooser-wide");
    ::CreateDirectoryA(shown.c_str(), nullptr);
    const std::string leaf = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    const std::string utf8 = shown + "\\" + leaf;
    std::wstring typed(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &typed[0], static_cast<int>(typed.size()));
    typed.resize(typed.size() - 1);
    kova::testing::ClearMessageBoxes();
    const std::string after = BrowseFrom(shown, true, typed);
    ASSERT_TRUE(ChooserReader::seen);
    EXPECT_EQ(shown, after);
    const auto& boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(std::wstring(shown.begin(), shown.end()) + L"\\?????? cannot be opened: its name holds characters Kova cannot pass on.",
              boxes[0].wide);
}

}  // namespace
