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
        ::PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(chooser, IDOK)));
    }
};
HWND ChooserReader::owner;
std::string ChooserReader::folder, ChooserReader::text, ChooserReader::selected;
bool ChooserReader::there, ChooserReader::seen;
DWORD ChooserReader::start;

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
        KovaJobs().ClearJobList();
        CUncompressDlg dialog("Uncompress file");
        ChooserReader::folder = c.folder;
        ChooserReader::there = c.there;
        ChooserReader::seen = false;
        ChooserReader::text.clear();
        ChooserReader::selected.clear();
        std::string after;
        ModalScript script;
        script.Do("browse", [&] {
            HWND owner = dialog.GetSafeHwnd();
            ChooserReader::owner = owner;
            ::SetDlgItemTextA(owner, IDC_ARCHIVE_TARGET, c.folder.c_str());
            ChooserReader::start = ::GetTickCount();
            ::SetTimer(nullptr, 0, 20, &ChooserReader::Poll);
            Press(owner, IDC_ARCHIVE_BROWSE);
            after = Text(owner, IDC_ARCHIVE_TARGET);
            Press(owner, IDCANCEL);
        });
        script.Run(&dialog);
        ASSERT_TRUE(ChooserReader::seen);
        EXPECT_EQ(c.folder, ChooserReader::text) << "the chooser's folder text";
        if (c.there) {
            EXPECT_STRCASEEQ(c.folder.c_str(), ChooserReader::selected.c_str()) << "the tree's selection";
        }
        EXPECT_EQ(c.folder, after) << "the folder chosen comes back";
    }
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

}  // namespace
