// The Options sheet driven through its controls inside its own modal loop:
// what each page writes to the registry, and when; the skin preview; the
// associations; the language wizard ending the sheet; the frame's guard
// against a second request.
#include <gtest/gtest.h>
#include <windows.h>

#include <shlwapi.h>

#include <string>
#include <vector>

#include "ModalScript.h"
#include "ShellFixture.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "audrel.h"
#include "options/OptionSheet.h"

#include "TarArchive.h"
#include "theme/tests/ArchiveFixture.h"

namespace {

const char kSettings[] = "Settings";
// A default that none of these cases stores, so a setting that was never written can be told from
// one stored as 0 or 1.
const int kAbsent = -12345;

// Control ids repeat from page to page: 1020 is the large toolbar box on page 0, the wave file box
// on page 1 and the claim box on page 2. Lookups therefore start from the page shown, not from the
// sheet.
HWND CurrentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Sent rather than posted, so the sheet has handled the button when this returns. The scripts make
// it their last step, since the page's controls may not outlive it.
void PressOK(HWND sheet)
{
    ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

int Setting(const char* name)
{
    // GetProfileInt returns an unsigned number; the cast brings a missing value back to -12345, so
    // that comparisons with kAbsent hold.
    return static_cast<int>(theApp.GetProfileInt(kSettings, name, kAbsent));
}

std::string Text(const char* name)
{
    // The cast lets std::string copy the characters while the temporary CString still lives.
    return static_cast<LPCSTR>(theApp.GetProfileString(kSettings, name, "<none>"));
}

// The text of the list box's selected entry.
std::string SelectedText(HWND page, int id)
{
    // LB_GETTEXT is given no buffer size, so an entry read here has to fit in 63 characters and
    // the terminator.
    char chosen[64] = "";
    LRESULT item = ::SendDlgItemMessageA(page, id, LB_GETCURSEL, 0, 0);
    ::SendDlgItemMessageA(page, id, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(chosen));
    return chosen;
}


// Gives each case an empty profile and a program folder under the scratch path. A case usually
// prepares settings or files, drives the sheet through RunSheet and reads the registry once that
// has returned. Deleting the key does not undo what a case sets in theApp itself, such as the skin
// name or m_pLang; a case that depends on those sets them itself.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
        folder_ = ScratchPath("options-app");
        ::CreateDirectoryA(folder_.c_str(), nullptr);
        theApp.Services().files.SetAppFolder(folder_.c_str());
        kova::testing::ClearMessageBoxes();
    }

    // Runs the sheet at the page; the script gets the sheet's window.
    INT_PTR RunSheet(int page, std::function<void(HWND)> script)
    {
        COptionPropertySheet sheet(nullptr, static_cast<UINT>(page));
        // Takes the Apply button away, so a script ends the sheet by OK or by an action of a page
        // that closes it. The flag has to be set before DoModal builds the sheet from m_psh.
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        // Armed before DoModal because that call blocks until the sheet closes. The window is
        // asked for inside the lambda, when the script runs; at this point the sheet has none yet.
        // Capturing by reference is fine as both locals outlive DoModal.
        WhenModal([&] { script(sheet.GetSafeHwnd()); });
        return sheet.DoModal();
    }

    std::string folder_;
};

// Typing an existing folder replaces the stored path. The other cases, among them a folder that
// does not exist and a path to a plain file, keep C:\before. The sheet still closes with IDOK and
// stores the two buttons in each case.
TEST_F(OptionsTest, FixedLocationIsStoredOnlyWhenItNamesAFolder)
{
    std::string existing = ScratchPath("start-here");
    ::CreateDirectoryA(existing.c_str(), nullptr);
    struct Case {
        std::string typed;
        std::string stored;
    } cases[] = {
        {existing, existing},
        {ScratchPath("no-such-folder"), "C:\\before"},
        {ScratchPath("options-test-file.txt"), "C:\\before"},
        {"", "C:\\before"},
    };
    // The file has to exist before the loop, so that its case tests a path that is there but is
    // not a folder, and not just another missing path.
    ASSERT_TRUE(kova::testing::WriteFile(ScratchPath("options-test-file.txt"), "x"));
    for (const Case& c : cases) {
        // Put back for each case; otherwise the folder accepted in the first one would be the old
        // value seen by the rest.
        theApp.WriteProfileString(kSettings, "FixedLocation", "C:\\before");
        INT_PTR result = RunSheet(0, [&](HWND sheet) {
            HWND page = CurrentPage(sheet);
            EXPECT_EQ("C:\\before", ControlText(page, 1000));
            ::SetDlgItemTextA(page, 1000, c.typed.c_str());
            // Both buttons are set explicitly, so the pair expected below is 0 and 1 however the
            // page opened.
            SetCheck(page, 1009, false);
            SetCheck(page, 1010, true);
            PressOK(sheet);
        });
        EXPECT_EQ(IDOK, result) << c.typed;
        EXPECT_EQ(c.stored, Text("FixedLocation")) << c.typed;
        EXPECT_EQ(1, Setting("FromFixLocation"));
        EXPECT_EQ(0, Setting("FromLastLocation"));
    }
}

// The start location's two buttons show the one setting start-up reads
// (a fresh profile starts at the fixed location), exactly one of them, and a
// click on one clears the other.
TEST_F(OptionsTest, StartLocationButtonsShowWhatStartUpUses)
{
    struct Case {
        const char* what;
        int fromFix, fromLast;  // in the profile before; -1: none
        bool fixedShown;
        int click;  // the button clicked, 0: none
        // The FromFixLocation expected after OK; FromLastLocation must then be 1 minus it. With
        // both stored as 0 and no click, OK leaves 0 and 1, so a contradictory pair comes out
        // consistent.
        int fixAfter;
    } cases[] = {
        {"a fresh profile", -1, -1, true, 0, 1},
        {"both stored as set", 1, 1, true, 1009, 0},
        {"the last session", 0, 1, false, 1010, 1},
        {"both stored as clear", 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KOVA");
        // A value of -1 writes nothing, so the fresh profile is tested with the settings missing,
        // not with zeros.
        if (c.fromFix >= 0)
            theApp.WriteProfileInt(kSettings, "FromFixLocation", c.fromFix);
        if (c.fromLast >= 0)
            theApp.WriteProfileInt(kSettings, "FromLastLocation", c.fromLast);
        // Start-up's own answer is checked before the sheet opens. FromFixLocation decides in
        // these cases: stored as 1 and 1 it means the fixed location, as 0 and 0 the last session,
        // and when missing it counts as set.
        EXPECT_EQ(theApp.StartsFromFixedLocation(), c.fixedShown);
        RunSheet(0, [&](HWND sheet) {
            HWND page = CurrentPage(sheet);
            EXPECT_EQ(IsChecked(page, 1010), c.fixedShown);
            EXPECT_EQ(IsChecked(page, 1009), !c.fixedShown);
            if (c.click) {
                ::SendDlgItemMessageA(page, c.click, BM_CLICK, 0, 0);
                // BM_CLICK acts as a real click with its notification, which is what must clear
                // the other button; setting the check state alone would not exercise that.
                EXPECT_TRUE(IsChecked(page, c.click));
                EXPECT_FALSE(IsChecked(page, c.click == 1009 ? 1010 : 1009));
            }
            PressOK(sheet);
        });
        EXPECT_EQ(c.fixAfter, Setting("FromFixLocation"));
        EXPECT_EQ(1 - c.fixAfter, Setting("FromLastLocation"));
        EXPECT_EQ(theApp.StartsFromFixedLocation(), c.fixAfter == 1);
    }
}

TEST_F(OptionsTest, OnlyChangedListSettingsAreWrittenAndAskForARefresh)
{
    // The media pattern compared at the end is made from this table, so it has to be filled before
    // the sheet runs.
    theApp.BuildFileTypeTable();
    // Hidden toggled on and off again: nothing to write, nothing to refresh.
    INT_PTR result = RunSheet(0, [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        EXPECT_TRUE(IsChecked(page, 1017));
        ::SendDlgItemMessageA(page, 1017, BM_CLICK, 0, 0);
        EXPECT_FALSE(IsChecked(page, 1017));
        ::SendDlgItemMessageA(page, 1017, BM_CLICK, 0, 0);
        PressOK(sheet);
    });
    EXPECT_EQ(IDOK, result);
    // The three settings must be missing, not 0: an unchanged box writes nothing at all. FileTypes
    // and UseFlatButton below are stored by the same OK although nobody touched them.
    EXPECT_EQ(kAbsent, Setting("ShowHidden"));
    EXPECT_EQ(kAbsent, Setting("ShowMedia"));
    EXPECT_EQ(kAbsent, Setting("NeedRefresh"));
    EXPECT_EQ("*.*", Text("FileTypes"));
    EXPECT_EQ(1, Setting("UseFlatButton"));

    // Media files only, once: written, with the media pattern and a refresh.
    RunSheet(0, [](HWND sheet) {
        ::SendDlgItemMessageA(CurrentPage(sheet), 1016, BM_CLICK, 0, 0);
        PressOK(sheet);
    });
    EXPECT_EQ(1, Setting("ShowMedia"));
    EXPECT_EQ(1, Setting("NeedRefresh"));
    CString pattern;
    KovaFileTypes().GetMediaPattern(pattern);
    EXPECT_EQ(std::string(pattern), Text("FileTypes"));
    // Equality alone would also hold if both patterns were empty, so one known extension is looked
    // for as well.
    EXPECT_NE(std::string::npos, Text("FileTypes").find("*.mp3;"));
}

// Switching the large toolbar off unticks and disables the text box; switching it on again enables
// the box but does not tick it. Both settings start at 1, and after the two clicks the toolbar is
// stored as 1 and the text as 0.
TEST_F(OptionsTest, ButtonTextFollowsTheLargeToolbar)
{
    theApp.WriteProfileInt(kSettings, "UseLargeImageBar", 1);
    theApp.WriteProfileInt(kSettings, "ShowButtonText", 1);
    RunSheet(0, [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 1019)));
        ::SendDlgItemMessageA(page, 1020, BM_CLICK, 0, 0);
        EXPECT_FALSE(IsChecked(page, 1019));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 1019)));
        ::SendDlgItemMessageA(page, 1020, BM_CLICK, 0, 0);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 1019)));
        PressOK(sheet);
    });
    EXPECT_EQ(1, Setting("UseLargeImageBar"));
    EXPECT_EQ(0, Setting("ShowButtonText"));
}

TEST_F(OptionsTest, ASkinThatDoesNotLoadHidesThePreview)
{
    ::CreateDirectoryA((folder_ + "\\skins").c_str(), nullptr);
    ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\skins\\Good.bmp", BitmapFileBytes()));
    ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\skins\\Broken.bmp", "BM not a picture"));
    // The page takes the current skin from theApp's skin lists; Skinno is still missing from the
    // profile here. The name has to be set before the sheet opens.
    theApp.SkinLists().SetSkinName("Good");
    RunSheet(0, [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        HWND preview = ::GetDlgItem(page, 1116);
        // The current skin is chosen and shown at its 60 by 60.
        EXPECT_EQ("Good(Good.bmp)", SelectedText(page, 1114));
        EXPECT_TRUE(::IsWindowVisible(preview));
        RECT size;
        ::GetClientRect(preview, &size);
        // Only the width is measured, and 58 to 62 pixels pass.
        EXPECT_NEAR(60, size.right, 2);
        struct Case {
            const char* entry;
            bool shown;
        } cases[] = {{"Broken(Broken.bmp)", false}, {"Good(Good.bmp)", true}, {"None(None)", false}};
        // The order makes each step a change: the preview is visible at the start, Broken hides
        // it, Good brings it back and None hides it again.
        for (const Case& c : cases) {
            ASSERT_TRUE(SelectListText(page, 1114, c.entry)) << c.entry;
            EXPECT_EQ(c.shown, ::IsWindowVisible(preview) != FALSE) << c.entry;
        }
        // A double click takes the skin and ends the sheet as its OK.
        SelectListText(page, 1114, "Good(Good.bmp)", LBN_DBLCLK);
    });
    // The loop left None selected, so finding Good here shows that the double click's own row was
    // stored, without any press of OK.
    EXPECT_EQ("Good", Text("Skinno"));
    EXPECT_EQ(1, Setting("NeedRefresh"));
}

// The wave file box wins over DirectSound, and with neither ticked the device is the MCI one. The
// names are compared letter for letter with what DefaultDevice holds.
TEST_F(OptionsTest, DefaultDeviceFollowsTheTwoOutputBoxes)
{
    struct Case {
        bool directSound;
        bool waveFile;
        const char* device;
    } cases[] = {
        {false, false, "MCIOuputDevice"},
        {true, false, "DSoundOuputDevice"},
        {false, true, "WfileOutputDevice"},
        {true, true, "WfileOutputDevice"},
    };
    for (const Case& c : cases) {
        // The profile is not cleared between rounds, so each sheet opens with what the last one
        // stored; the script therefore sets both output boxes every time. OnTop, which it never
        // touches, has to stay 0 throughout.
        RunSheet(1, [&](HWND sheet) {
            HWND page = CurrentPage(sheet);
            // Read with the settings' defaults: always on top is off.
            EXPECT_FALSE(IsChecked(page, 1017));
            EXPECT_TRUE(IsChecked(page, 1022));
            SetCheck(page, 1019, c.directSound);
            SetCheck(page, 1020, c.waveFile);
            PressOK(sheet);
        });
        EXPECT_EQ(c.device, Text("DefaultDevice")) << c.directSound << c.waveFile;
        EXPECT_EQ(c.directSound ? 1 : 0, Setting("DirectSound"));
        EXPECT_EQ(c.waveFile ? 1 : 0, Setting("Wfile"));
        EXPECT_EQ(0, Setting("OnTop"));
    }
}

TEST_F(OptionsTest, AThemeChosenOnThePlayerPageIsStored)
{
    ::CreateDirectoryA((folder_ + "\\layout").c_str(), nullptr);
    ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\layout\\Kova.dat", "KOVA theme"));
    ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\layout\\Night.dat", "KOVA theme"));
    ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\layout\\Plain.dat", "not a theme"));
    theApp.WriteProfileString(kSettings, "Datdir", "Kova.dat");
    RunSheet(1, [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        // Three .dat files lie in the folder and two are listed: the content, not the extension,
        // keeps Plain.dat out.
        EXPECT_EQ(2, ::SendDlgItemMessageA(page, 5000, LB_GETCOUNT, 0, 0));
        EXPECT_EQ("Kova(Kova.dat)", SelectedText(page, 5000));
        SelectListText(page, 5000, "Night(Night.dat)");
        PressOK(sheet);
    });
    EXPECT_EQ("Night.dat", Text("Datdir"));
    EXPECT_EQ(1, Setting("NeedRefresh"));
}

// What the build ships beside the program (layout\Kova.dat, skins\Kova.bmp).
std::string BesideProgram(const char* name)
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

TEST_F(OptionsTest, TheShippedAndInstalledThemesAndTheShippedSkinCanBeChosen)
{
    // A program folder holding only what this case puts there.
    folder_ = ScratchPath("options-shipped");
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    // SetUp pointed the program at its own folder, so the new one has to be announced before the
    // sheet looks for themes and skins.
    theApp.Services().files.SetAppFolder(folder_.c_str());
    for (const char* sub : {"\\layout", "\\skins", "\\blue"})
        ::CreateDirectoryA((folder_ + sub).c_str(), nullptr);
    ASSERT_TRUE(::CopyFileA(BesideProgram("layout\\Kova.dat").c_str(), (folder_ + "\\layout\\Kova.dat").c_str(), FALSE));
    ASSERT_TRUE(::CopyFileA(BesideProgram("skins\\Kova.bmp").c_str(), (folder_ + "\\skins\\Kova.bmp").c_str(), FALSE));
    // An installed ZIP theme: the default theme's own files, zipped.
    TarArchive tar;
    // The shipped theme is a gzipped tar. It has to be unpacked before the next line can zip its
    // members into Blue.dat, which gives a complete theme in the other format.
    ASSERT_EQ(0, tar.ExtractTgz(folder_ + "\\layout\\Kova.dat", folder_ + "\\blue"));
    ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\layout\\Blue.dat", MakeZip(FolderMembers(folder_ + "\\blue"))));
    ASSERT_TRUE(kova::testing::WriteFile(folder_ + "\\layout\\Plain.dat", "not a theme"));
    theApp.WriteProfileString(kSettings, "Datdir", "Kova.dat");
    RunSheet(1, [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        EXPECT_EQ(2, ::SendDlgItemMessageA(page, 5000, LB_GETCOUNT, 0, 0));
        EXPECT_EQ("Kova(Kova.dat)", SelectedText(page, 5000));
        EXPECT_TRUE(SelectListText(page, 5000, "Blue(Blue.dat)"));
        PressOK(sheet);
    });
    EXPECT_EQ("Blue.dat", Text("Datdir"));
    // No skin, as the frame leaves it when the profile names none.
    theApp.WriteProfileString(kSettings, "Skinno", "None");
    theApp.SkinLists().SetSkinName("None");
    RunSheet(0, [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        // The entry for no skin and the one shipped picture.
        EXPECT_EQ(2, ::SendDlgItemMessageA(page, 1114, LB_GETCOUNT, 0, 0));
        EXPECT_TRUE(SelectListText(page, 1114, "Kova(Kova.bmp)"));
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, 1116)));
        PressOK(sheet);
    });
    EXPECT_EQ("Kova", Text("Skinno"));
}

// Sends HKEY_CLASSES_ROOT of this process to a scratch key under the current user, so that
// claiming types in these cases does not change the real associations of the machine.
class OptionsAssociationsTest : public OptionsTest {
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, "ScratchClasses", 0, nullptr, 0, KEY_ALL_ACCESS,
                                                   nullptr, &classes_, nullptr));
        // From here until TearDown, ClassValue, SetClassValue and the pages' own work on
        // HKEY_CLASSES_ROOT land in the scratch key. The key has to be open first, as its handle
        // is what the override takes.
        ASSERT_EQ(ERROR_SUCCESS, ::RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_));
        theApp.BuildFileTypeTable();
    }
    // The override is lifted before its handle is closed and the key deleted, so HKEY_CLASSES_ROOT
    // does not point at a key that is gone.
    void TearDown() override
    {
        ::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        ::RegCloseKey(classes_);
        ::SHDeleteKeyA(HKEY_CURRENT_USER, "ScratchClasses");
    }
    static std::string ClassValue(const char* key, const char* name = nullptr)
    {
        char text[256] = "";
        DWORD size = sizeof text;
        if (::SHGetValueA(HKEY_CLASSES_ROOT, key, name, nullptr, text, &size) != ERROR_SUCCESS)
            return "<none>";
        return text;
    }
    static void SetClassValue(const char* key, const char* name, const char* text)
    {
        ::SHSetValueA(HKEY_CLASSES_ROOT, key, name, REG_SZ, text, static_cast<DWORD>(strlen(text) + 1));
    }
    HKEY classes_ = nullptr;
};

TEST_F(OptionsAssociationsTest, UncheckedRowsLeaveAForeignKeyAndSelectAllClaimsEveryRow)
{
    // The size counts the terminator: 12 characters and a null make 13.
    ASSERT_EQ(ERROR_SUCCESS, ::SHSetValueA(HKEY_CLASSES_ROOT, ".wav", nullptr, REG_SZ, "Other.Player", 13));
    RunSheet(2, [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        HWND list = ::GetDlgItem(page, 1096);
        int rows = ListView_GetItemCount(list);
        // Keeps the loop below from passing on an empty list.
        EXPECT_GT(rows, 10);
        for (int i = 0; i < rows; ++i)
            EXPECT_FALSE(ListView_GetCheckState(list, i)) << i;
        // Ticks the claim box while no row is checked: the box is stored as ClaimType, but .wav
        // must still belong to the other program.
        SetCheck(page, 1020, true);
        PressOK(sheet);
    });
    EXPECT_EQ("Other.Player", ClassValue(".wav"));
    EXPECT_EQ(1, Setting("ClaimType"));

    RunSheet(2, [](HWND sheet) {
        HWND page = CurrentPage(sheet);
        EXPECT_TRUE(IsChecked(page, 1020));
        Command(page, 1098);
        HWND list = ::GetDlgItem(page, 1096);
        for (int i = 0; i < ListView_GetItemCount(list); ++i)
            EXPECT_TRUE(ListView_GetCheckState(list, i)) << i;
        PressOK(sheet);
    });
    // FindType takes a file name and returns an index into Types(), negative when nothing matches;
    // the assertion guards the indexing that follows.
    int wav = KovaFileTypes().FindType("a.wav");
    ASSERT_GE(wav, 0);
    EXPECT_EQ(KovaFileTypes().Types()[wav]->progId, ClassValue(".wav"));
    int mp3 = KovaFileTypes().FindType("a.mp3");
    ASSERT_GE(mp3, 0);
    EXPECT_EQ(KovaFileTypes().Types()[mp3]->progId, ClassValue(".mp3"));
}

// Claimed on the type page and unchecked there again, an extension another
// program had is that program's again, with everything the system keeps
// beside its type; nothing of Kova's stays behind.
TEST_F(OptionsAssociationsTest, AnUncheckedTypeGoesBackToTheProgramThatHadIt)
{
    SetClassValue(".wav", nullptr, "Other.Player");
    SetClassValue(".wav", "Content Type", "audio/wav");
    SetClassValue(".wav", "PerceivedType", "audio");
    SetClassValue(".wav\\ShellNew", "NullFile", "");
    SetClassValue(".wav\\OpenWithProgids", "Other.Player", "");
    // Makes the script for one run: it expects all rows in the opposite state, then sets them and
    // presses OK. The flag is captured by value, as the outer call has returned by the time the
    // sheet runs the script.
    auto checkAll = [](bool on) {
        return [on](HWND sheet) {
            HWND list = ::GetDlgItem(CurrentPage(sheet), 1096);
            for (int i = 0; i < ListView_GetItemCount(list); ++i) {
                // Shown again after the claim, every type reads as Kova's.
                EXPECT_EQ(!on, ListView_GetCheckState(list, i) != 0) << i;
                ListView_SetCheckState(list, i, on);
            }
            PressOK(sheet);
        };
    };
    RunSheet(2, checkAll(true));
    EXPECT_EQ("WAVAudioFile", ClassValue(".wav"));
    RunSheet(2, checkAll(false));
    EXPECT_EQ("Other.Player", ClassValue(".wav"));
    EXPECT_EQ("audio/wav", ClassValue(".wav", "Content Type"));
    EXPECT_EQ("audio", ClassValue(".wav", "PerceivedType"));
    EXPECT_EQ("", ClassValue(".wav\\ShellNew", "NullFile"));
    EXPECT_EQ("", ClassValue(".wav\\OpenWithProgids", "Other.Player"));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CLASSES_ROOT, ".wav", 0, KEY_READ, &key));
    DWORD values = 0;
    ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                       nullptr);
    ::RegCloseKey(key);
    // The default value, Content Type and PerceivedType. Subkeys are not counted here; a value
    // left over from the claim would make it four.
    EXPECT_EQ(3u, values);
    // A type nobody had before goes altogether.
    EXPECT_EQ("<none>", ClassValue(".mp3"));
    EXPECT_EQ("<none>", ClassValue("MPEG3AudioFile"));
}

// A language folder of the scratch folder: "en" and a test language "xx".
void MakeLanguages(const std::string& folder)
{
    ::CreateDirectoryA((folder + "\\nls").c_str(), nullptr);
    ASSERT_TRUE(kova::testing::WriteFile(folder + "\\nls.ini", "en,English\r\nxx,Test language\r\n"));
    // Only xx gets a text file; the test below still expects SetLang("en") to succeed without one.
    ASSERT_TRUE(kova::testing::WriteFile(folder + "\\nls\\xx.txt", "Options=xx Options\r\nPath=xx Path\r\n"));
}

TEST_F(OptionsTest, ALanguageChosenThroughTheMiscPageEndsTheSheetWithOne)
{
    MakeLanguages(folder_);
    CLang lang;
    ASSERT_EQ(0, lang.Init(folder_.c_str()));
    ASSERT_EQ(0, lang.SetLang("en"));
    // theApp borrows a local object here, so the pointer is cleared once the sheet is done, before
    // lang goes out of scope.
    theApp.m_pLang = &lang;
    INT_PTR result = RunSheet(2, [](HWND sheet) {
        // Armed before the command that opens the wizard, because the wizard runs its own modal
        // loop inside that command.
        WhenModal([] {
            HWND wizard = FindThreadWindow("Setup Language");
            ASSERT_NE(nullptr, wizard);
            // #32770 is the system's dialog class. The language list sits on this child dialog,
            // while OK belongs to the wizard window around it.
            HWND page = ::FindWindowExA(wizard, nullptr, "#32770", nullptr);
            ASSERT_NE(nullptr, page);
            EXPECT_TRUE(SelectListText(page, 5000, "Test language"));
            Command(wizard, IDOK);
        });
        Command(CurrentPage(sheet), 1099);
    });
    theApp.m_pLang = nullptr;
    // IDOK has the value 1 as well, so it is the language checks below that show the choice went
    // through. The script never presses the sheet's OK; the wizard's end closes it.
    EXPECT_EQ(1, result);
    EXPECT_STREQ("xx", lang.GetLang());
    EXPECT_EQ("xx", Text("Working_language"));
    // The pages shown stored what they showed.
    EXPECT_EQ(0, Setting("ClaimType"));
}

TEST_F(OptionsTest, TheFrameIgnoresASecondRequestWhileTheSheetIsOpen)
{
    RecordingShell shell;
    MainFrameHost host;
    ASSERT_NE(nullptr, host.frame());
    int sheets = 0;
    // Stays -1 if the script never gets to read the tab, which then fails the check for page 1.
    int startTab = -1;
    WhenModal([&] {
        HWND sheet = FindThreadWindow("Options");
        ASSERT_NE(nullptr, sheet);
        startTab = TabCtrl_GetCurSel(reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)));
        // Were the second request not ignored, its sheet would be counted
        // here; either way every sheet is closed.
        WhenModal([&] {
            std::vector<HWND> open = ThreadWindows("Options");
            sheets = static_cast<int>(open.size());
            for (HWND each : open)
                ::SendMessageA(each, PSM_PRESSBUTTON, PSBTN_OK, 0);
        });
        // Asks for page 0 while the sheet is open at page 1. When the request is ignored, the call
        // returns and the script just armed runs in the first sheet's loop, counts one window and
        // closes it.
        host.frame()->SendMessage(kMsgShowOptions, 0, 0);
    });
    // Set beforehand so that the 0 read at the end can only come from the frame clearing it.
    theApp.SetNeedRefresh(1);
    // The first parameter is the page to open. The call returns once the sheet has closed, so the
    // checks below see the final state.
    host.frame()->SendMessage(kMsgShowOptions, 1, 0);
    EXPECT_EQ(1, startTab);
    EXPECT_EQ(1, sheets);
    // The frame applied the sheet and cleared the refresh request.
    EXPECT_EQ(0, Setting("NeedRefresh"));
}

}  // namespace
