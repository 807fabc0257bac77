// The Language command on the real frame with a test language "xx": every
// text it shows switches at once; the language already in use writes
// nothing; "&Cancel" after a double click keeps the new language.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shlwapi.h>

#include <string>

#include "ModalScript.h"
#include "ShellFixture.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "audrel.h"
#include "bars/CoolBar.h"
#include "bars/MenuBar.h"
#include "res/Resource.h"
#include "shelllist/ShellFileListCtrl.h"
#include "views/PlayListView.h"

namespace {

const char kTestLanguage[] = "Test language";

// Fixture that gives each case a frame running in English and a second language to switch to. The
// helpers read texts back from the controls by window messages, so a case checks what the controls
// hold and not what the language object would return.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
        // The profile key is deleted first, so a language stored by an earlier case cannot show up
        // in the stored-value checks.
        std::string folder = ScratchPath("language-app");
        ::CreateDirectoryA(folder.c_str(), nullptr);
        ::CreateDirectoryA((folder + "\\nls").c_str(), nullptr);
        // Each row is a code and a display name. The name is what the cases pick in the wizard's
        // list, so "Test language" must stay equal to kTestLanguage; the code is what GetLang and
        // the stored setting give back.
        ASSERT_TRUE(kova::testing::WriteFile(folder + "\\nls.ini", "en,English\r\nxx,Test language\r\n"));
        // The file carries the language's code as its name. Each value is its key with "xx" before
        // it, so an expected text shows at once which key it came from.
        ASSERT_TRUE(kova::testing::WriteFile(folder + "\\nls\\xx.txt",
                                             "; the test language: each text marked\r\n"
                                             "&File=xx&File\r\n"
                                             "KOVA=xx KOVA\r\n"
                                             "Playlist=xx Playlist\r\n"
                                             "Favorites=xx Favorites\r\n"
                                             "Burning list=xx Burning list\r\n"
                                             "Filename=xx Filename\r\n"
                                             "No.=xx No.\r\n"
                                             "Path=xx Path\r\n"));
        ASSERT_EQ(0, lang_.Init(folder.c_str()));
        // English is set on the object directly, not through the command, so nothing is stored for
        // it yet. It must be in place before the frame is made, as the cases start from English
        // texts.
        ASSERT_EQ(0, lang_.SetLang("en"));
        theApp.m_pLang = &lang_;
        host_.reset(new MainFrameHost);
        ASSERT_NE(nullptr, host_->frame());
        // The views make their columns, the file list shows a folder.
        host_->frame()->InitialUpdateFrame(nullptr, FALSE);
        ASSERT_TRUE(static_cast<CShellFileListCtrl*>(host_->frame()->GetFileList())->SetFolderFromPath(folder.c_str(),
                                                                                                       FALSE));
    }
    void TearDown() override
    {
        // The frame goes first, while theApp still has its language; the pointer is then cleared
        // before lang_ is destroyed with the fixture.
        host_.reset();
        theApp.m_pLang = nullptr;
    }

    CMainFrame* Frame() { return host_->frame(); }

    // The language wizard from the Language command; the script gets the
    // wizard and its page.
    void RunLanguageCommand(std::function<void(HWND, HWND)> script)
    {
        // The script is handed over before the command is sent, because SendMessage returns only
        // when the command's handler is done. A failed ASSERT in here leaves just this lambda: the
        // script is then skipped and the case goes on to its own checks.
        WhenModal([script] {
            HWND wizard = FindThreadWindow("Setup Language");
            ASSERT_NE(nullptr, wizard);
            // "#32770" is the system's window class for dialogs; the page is found as the wizard's
            // first child of that class.
            HWND page = ::FindWindowExA(wizard, nullptr, "#32770", nullptr);
            ASSERT_NE(nullptr, page);
            script(wizard, page);
        });
        Frame()->SendMessage(WM_COMMAND, ID_LANGUAGE);
    }

    std::string MenuBarText(int position)
    {
        // TB_GETBUTTONTEXTA takes a button's command id and no buffer size. A position works here
        // only where the menu bar's button ids equal their positions, and the text must fit in 64
        // characters with its end.
        char text[64] = "";
        Frame()->GetMenuBar()->SendMessage(TB_GETBUTTONTEXTA, static_cast<WPARAM>(position),
                                           reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::string TabText(int tab)
    {
        char text[64] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        Frame()->GetWorkspaceBar()->GetTabCtrl().SendMessage(TCM_GETITEMA, static_cast<WPARAM>(tab),
                                                             reinterpret_cast<LPARAM>(&item));
        return text;
    }
    std::string FileListColumn()
    {
        char text[64] = "";
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = sizeof text;
        Frame()->GetFileList()->SendMessage(LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        return text;
    }
    std::string ViewColumn(int tab)
    {
        CPlayListView* view = Frame()->GetPlayList(tab);
        char text[64] = "";
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = sizeof text;
        view->GetListCtrl().SendMessage(LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        return text;
    }
    // Takes a band's position, not its id; AddressBandIndex turns the one into the other.
    std::string BandText(int index)
    {
        char text[64] = "";
        REBARBANDINFOA band = {};
        band.cbSize = sizeof band;
        band.fMask = RBBIM_TEXT;
        band.lpText = text;
        band.cch = sizeof text;
        Frame()->GetBrowserCoolBar()->SendMessage(RB_GETBANDINFOA, static_cast<WPARAM>(index),
                                                  reinterpret_cast<LPARAM>(&band));
        return text;
    }
    int AddressBandIndex()
    {
        // RB_IDTOINDEX gives -1 for an id that no band has.
        return static_cast<int>(Frame()->GetBrowserCoolBar()->SendMessage(RB_IDTOINDEX, kAddressBand));
    }
    std::string WindowTitle()
    {
        char text[64] = "";
        ::GetWindowTextA(Frame()->GetSafeHwnd(), text, sizeof text);
        return text;
    }

    CLang lang_;
    RecordingShell shell_;
    std::unique_ptr<MainFrameHost> host_;
};

TEST_F(LanguageTest, EveryVisibleTextSwitchesAtOnce)
{
    Frame()->SetWindowTitle();
    EXPECT_EQ("&File", MenuBarText(0));
    EXPECT_EQ("Filename", FileListColumn());
    EXPECT_EQ("KOVA", WindowTitle());
    // Without a toolbar band before it, the address box's band (id 3) is
    // not the band at position 3.
    theApp.WriteProfileInt("Settings", "ShowToolBar", 0);
    Frame()->ApplyToolbarSettings();
    int address = AddressBandIndex();
    ASSERT_GE(address, 0);
    // Were id and position equal, the band check at the end would pass even if the command mixed
    // them up.
    ASSERT_NE(3, address);

    RunLanguageCommand([](HWND wizard, HWND page) {
        EXPECT_EQ("Please select language", ControlText(page, 1008));
        EXPECT_EQ(0, ::SendDlgItemMessageA(page, 5000, LB_GETCURSEL, 0, 0));
        EXPECT_TRUE(SelectListText(page, 5000, kTestLanguage));
        Command(wizard, IDOK);
    });
    EXPECT_STREQ("xx", lang_.GetLang());
    EXPECT_EQ("xx", std::string(theApp.GetProfileString("Settings", "Working_language", "")));
    EXPECT_EQ("xx&File", MenuBarText(0));
    EXPECT_EQ("xx KOVA", WindowTitle());
    EXPECT_EQ("xx Playlist", TabText(0));
    EXPECT_EQ("xx Favorites", TabText(1));
    EXPECT_EQ("xx Burning list", TabText(2));
    EXPECT_EQ("xx Filename", FileListColumn());
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_EQ("xx No.", ViewColumn(tab)) << tab;
    // The position is asked for again, so the check does not rely on the bands keeping their
    // places through the switch.
    EXPECT_EQ("xx Path", BandText(AddressBandIndex()));
}

TEST_F(LanguageTest, TheLanguageInUseChangesAndWritesNothing)
{
    Frame()->SetWindowTitle();
    RunLanguageCommand([](HWND wizard, HWND page) {
        EXPECT_TRUE(SelectListText(page, 5000, "English"));
        Command(wizard, IDOK);
    });
    EXPECT_STREQ("en", lang_.GetLang());
    EXPECT_EQ("<none>", std::string(theApp.GetProfileString("Settings", "Working_language", "<none>")));
    EXPECT_EQ("KOVA", WindowTitle());
}

TEST_F(LanguageTest, ADoubleClickAppliesAtOnceAndCancelKeepsIt)
{
    Frame()->SetWindowTitle();
    std::string titleWhileOpen;
    // Capturing by reference works because the command has returned, and the script has run,
    // before titleWhileOpen goes out of scope.
    RunLanguageCommand([&](HWND wizard, HWND page) {
        EXPECT_TRUE(SelectListText(page, 5000, kTestLanguage, LBN_DBLCLK));
        // Read before Cancel is sent, so the new title can only come from the double click.
        titleWhileOpen = WindowTitle();
        EXPECT_TRUE(::IsWindowVisible(wizard));
        Command(wizard, IDCANCEL);
    });
    EXPECT_EQ("xx KOVA", titleWhileOpen);
    EXPECT_STREQ("xx", lang_.GetLang());
    EXPECT_EQ("xx", std::string(theApp.GetProfileString("Settings", "Working_language", "")));
    EXPECT_EQ("xx KOVA", WindowTitle());
}

}  // namespace
