// Each box of the Options sheet against what a user sees of it on the real
// frame: on a fresh profile the box shows what the frame does, and ticked or
// unticked through the sheet the frame follows at once, without a restart.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <functional>
#include <string>

#include "CmdUIProbe.h"
#include "CodePages.h"
#include "DiscTools.h"
#include "ModalScript.h"
#include "ShellFixture.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "frame/MainFrame.h"
#include "options/OptionSheet.h"
#include "res/Resource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"

namespace {

const int kLargeBarBox = 1020;

HWND ShownPage(HWND sheet)
{
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Options run as the menu runs it, at the page; the script acts on the page,
// then OK.
void ThroughOptions(CMainFrame* frame, int page, std::function<void(HWND page)> script)
{
    WhenModal([&] {
        HWND sheet = FindThreadWindow("Options");
        if (!sheet) {
            ADD_FAILURE() << "no Options sheet";
            return;
        }
        script(ShownPage(sheet));
        ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    frame->OnOptions(page, frame);
}

// A click on the box, as a user's.
void Flip(HWND page, int box)
{
    SetCheck(page, box, !IsChecked(page, box));
    Command(page, box);
}

int ShownToolbarBand(CMainFrame* frame)
{
    int id = 0;
    return frame->ToolbarBandCount(&id) == 1 ? id : 0;
}

CWnd& ShownToolbar(CMainFrame* frame)
{
    CWebBrowserCoolBar* bar = frame->GetBrowserCoolBar();
    return ShownToolbarBand(frame) == kLargeToolBarBand ? bar->m_wndLargeToolBar : bar->m_wndToolBar;
}

// The large toolbar's first button shows a text under its image.
bool ButtonTextShown(CMainFrame* frame)
{
    if (ShownToolbarBand(frame) != kLargeToolBarBand)
        return false;
    CWnd& bar = frame->GetBrowserCoolBar()->m_wndLargeToolBar;
    TBBUTTON button = {};
    if (!bar.SendMessage(TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)))
        return false;
    char text[128] = "";
    bar.SendMessage(TB_GETBUTTONTEXTA, static_cast<WPARAM>(button.idCommand), reinterpret_cast<LPARAM>(text));
    return text[0] != '\0';
}

CShellFileListCtrl* FileList(CMainFrame* frame)
{
    return static_cast<CShellFileListCtrl*>(frame->GetFileList());
}

struct Box {
    const char* name;
    int page;
    int box;
    bool needsLargeBar;  // the box is enabled only with the large toolbar
    std::function<bool(CMainFrame*)> shown;  // what the user sees of it: on or off
};

const Box kBoxes[] = {
    {"ShowMedia", 0, 1016, false, [](CMainFrame* f) { return !FileList(f)->m_strPattern.IsEmpty(); }},
    {"ShowHidden", 0, 1017, false,
     [](CMainFrame* f) { return (FileList(f)->GetEnumFlags() & SHCONTF_INCLUDEHIDDEN) != 0; }},
    {"UseLargeImageBar", 0, kLargeBarBox, false,
     [](CMainFrame* f) { return ShownToolbarBand(f) == kLargeToolBarBand; }},
    {"UseFlatButton", 0, 1021, false, [](CMainFrame* f) { return (ShownToolbar(f).GetStyle() & TBSTYLE_FLAT) != 0; }},
    {"ShowButtonText", 0, 1019, true, ButtonTextShown},
    {"OnTop", 1, 1017, false, [](CMainFrame* f) { return UpdateCommand(f, ID_ALWAYS_ON_TOP).checked == 1; }},
    {"OnTaskbar", 1, 1018, false, [](CMainFrame* f) { return f->GetTray().IsIconShown() != FALSE; }},
    {"Cddb", 1, 1022, false, [](CMainFrame*) { return CddbSwitchedOn(); }},
};

class OptionsReach : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
        // The media files' pattern comes from the table of types.
        if (KovaFileTypes().Types().GetSize() == 0)
            theApp.BuildFileTypeTable();
        frame_ = host_.frame();
        ASSERT_NE(frame_, nullptr);
        ASSERT_NE(FileList(frame_), nullptr);
        // As start-up ends: the settings applied, the tray icon as set.
        frame_->ApplySettings();
        frame_->ShowTrayIconAsSet();
    }

    void TearDown() override { ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA"); }

    RecordingShell shell_;
    MainFrameHost host_;
    CMainFrame* frame_ = nullptr;
};

}  // namespace

// On a fresh profile each box shows what the frame does without it.
TEST_F(OptionsReach, AFreshProfileShowsInEachBoxWhatTheFrameDoes)
{
    for (int page = 0; page <= 1; ++page) {
        ThroughOptions(frame_, page, [&](HWND sheetPage) {
            for (const Box& row : kBoxes) {
                if (row.page == page) {
                    EXPECT_EQ(IsChecked(sheetPage, row.box), row.shown(frame_)) << row.name;
                }
            }
        });
    }
}

// Each box ticked and unticked through Options: the frame follows at once.
TEST_F(OptionsReach, EachBoxReachesTheFrameWithoutARestart)
{
    for (const Box& row : kBoxes) {
        SCOPED_TRACE(row.name);
        for (int round = 0; round < 2; ++round) {
            bool ticked = false;
            ThroughOptions(frame_, row.page, [&](HWND page) {
                if (row.needsLargeBar && !IsChecked(page, kLargeBarBox))
                    Flip(page, kLargeBarBox);
                Flip(page, row.box);
                ticked = IsChecked(page, row.box);
            });
            EXPECT_EQ(row.shown(frame_), ticked) << "round " << round;
        }
    }
}

// The skin a fresh profile shows is the one Options chooses: OK with nothing
// changed stores no skin and asks for no refresh of the panes.
TEST_F(OptionsReach, AFreshProfileKeepsItsSkinThroughOptions)
{
    const std::string folder = ScratchPath("reach-app");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::CreateDirectoryA((folder + "\\skins").c_str(), nullptr);
    ASSERT_TRUE(kova::testing::WriteFile(folder + "\\skins\\Kova.bmp", BitmapFileBytes()));
    theApp.Services().files.SetAppFolder(folder.c_str());
    ASSERT_EQ(theApp.SkinLists().LoadSkins(), 0);
    frame_->ApplySettings();
    ASSERT_TRUE(static_cast<CShellFileListCtrl*>(frame_->GetFileList()) != nullptr);

    COptionPropertySheet sheet(nullptr, 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    WhenModal([&] {
        HWND page = ShownPage(sheet.GetSafeHwnd());
        char chosen[64] = "";
        LRESULT item = ::SendDlgItemMessageA(page, 1114, LB_GETCURSEL, 0, 0);
        ::SendDlgItemMessageA(page, 1114, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(chosen));
        EXPECT_STREQ(chosen, "Kova(Kova.bmp)");
        ::SendMessageA(sheet.GetSafeHwnd(), PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    sheet.DoModal();
    EXPECT_EQ(theApp.GetProfileInt("Settings", "NeedRefresh", -1), -1u);
    EXPECT_STREQ(theApp.GetProfileString("Settings", "Skinno", "<none>"), "<none>");
}

namespace {

// The list's rows as the user reads them (the wide text, names whole).
int FindRow(HWND page, int listId, const std::wstring& text)
{
    HWND list = ::GetDlgItem(page, listId);
    const int rows = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        std::wstring shown(static_cast<size_t>(::SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
        ::SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(&shown[0]));
        if (shown.c_str() == text)
            return row;
    }
    return -1;
}

// The row chosen as a click chooses it: the selection, then the list's word.
void ChooseRow(HWND page, int listId, int row)
{
    HWND list = ::GetDlgItem(page, listId);
    ::SendMessageW(list, LB_SETCURSEL, row, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

}  // namespace

// A skin and a layout another program put beside Kova under a name the ANSI
// code page cannot hold: Options lists each by its name, shows the skin's
// preview, and what it stores reaches the file: the panes wear the skin and
// the player's theme setting names the layout.
TEST_F(OptionsReach, SkinsAndLayoutsNamedBeyondTheCodePageAreListedAndReached)
{
    const std::string folder = ScratchPath("reach-names");
    const std::wstring wide = WideFromAnsi(folder.c_str());
    const std::wstring night = L"\u041d\u043e\u0447\u044c";  // Cyrillic
    for (const wchar_t* sub : {L"", L"\\skins", L"\\layout"})
        ::CreateDirectoryW((wide + sub).c_str(), nullptr);
    // No skin of the default name: the panes wear one only once it is chosen.
    ASSERT_TRUE(kova::testing::WriteFile(wide + L"\\skins\\Blue.bmp", BitmapFileBytes()));
    ASSERT_TRUE(kova::testing::WriteFile(wide + L"\\skins\\" + night + L".bmp", BitmapFileBytes()));
    // A whole theme: the player window loads the one chosen when Options closes.
    WCHAR program[MAX_PATH] = L"";
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring shipped = program;
    shipped = shipped.substr(0, shipped.find_last_of(L'\\')) + L"\\layout\\Kova.dat";
    ASSERT_TRUE(::CopyFileW(shipped.c_str(), (wide + L"\\layout\\" + night + L".dat").c_str(), FALSE));
    theApp.Services().files.SetAppFolder(folder.c_str());

    bool previewShown = false;
    ThroughOptions(frame_, 0, [&](HWND page) {
        const int row = FindRow(page, 1114, night + L"(" + night + L".bmp)");
        ASSERT_GE(row, 0);
        ChooseRow(page, 1114, row);
        previewShown = ::IsWindowVisible(::GetDlgItem(page, 1116)) != FALSE;
    });
    EXPECT_TRUE(previewShown);
    auto* tree = static_cast<CShellFolderTreeCtrl*>(frame_->GetFolderTree());
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->HasBackgroundBitmap());
    // Options shows it chosen the next time.
    ThroughOptions(frame_, 0, [&](HWND page) {
        EXPECT_EQ(::SendDlgItemMessageW(page, 1114, LB_GETCURSEL, 0, 0), FindRow(page, 1114, night + L"(" + night + L".bmp)"));
    });

    ThroughOptions(frame_, 1, [&](HWND page) {
        const int row = FindRow(page, 5000, night + L"(" + night + L".dat)");
        ASSERT_GE(row, 0);
        ChooseRow(page, 5000, row);
    });
    const std::string theme = static_cast<LPCSTR>(theApp.GetProfileString("Settings", "Datdir", ""));
    ASSERT_FALSE(theme.empty());
    WCHAR reached[MAX_PATH] = L"";
    ASSERT_NE(::GetLongPathNameW(WideFromAnsi((folder + "\\layout\\" + theme).c_str()).c_str(), reached, MAX_PATH), 0u)
        << theme;
    EXPECT_EQ(std::wstring(reached), wide + L"\\layout\\" + night + L".dat");
}
