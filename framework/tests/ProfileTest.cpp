// Profile settings under HKEY_CURRENT_USER\Software\<key>\<app>\<section>
// (the test's own scratch key stands in for HKEY_CURRENT_USER).
#include <gtest/gtest.h>

#include "TestApp.h"
#include "TestEnv.h"

#include <cstring>

namespace {

// Checks the application object's profile calls by writing settings through them and reading them
// back, partly with the same calls and partly by looking at the registry directly through
// KeyExists and ValueType. The fixture sets the company key before each profile case, so the paths
// inspected all begin with Software\KovaCo\KovaFxTest. The last two tests leave the registry
// alone: one feeds parameter lists to a CCommandLineInfo, the other reads back the message boxes
// that kova::testing recorded.
bool KeyExists(const char* path)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// Asks for the type alone by passing null for the data and its size. A missing key and a missing
// value both give 0, which differs from the REG_DWORD and REG_SZ the callers expect, so either one
// fails their check.
DWORD ValueType(const char* path, const char* name)
{
    DWORD type = 0;
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    if (::RegQueryValueExA(key, name, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        type = 0;
    ::RegCloseKey(key);
    return type;
}

struct ProfileFixture : ::testing::Test {
    void SetUp() override { theTestApp.SetRegistryKey("KovaCo"); }
};

TEST_F(ProfileFixture, ValuesRoundTripUnderTheApplicationKey)
{
    CWinApp* app = AfxGetApp();
    ASSERT_EQ(app, &theTestApp);
    EXPECT_STREQ(app->m_pszProfileName, "KovaFxTest");
    EXPECT_TRUE(app->WriteProfileInt("Settings", "Warning", 712));
    EXPECT_TRUE(app->WriteProfileInt("Settings", "Negative", -3));
    EXPECT_TRUE(app->WriteProfileString("Settings", "Version", "1.2.0"));
    EXPECT_EQ(app->GetProfileInt("Settings", "Warning", 0), 712u);
    // GetProfileInt returns an unsigned value, so -3 comes back as 4294967293 and only the cast
    // makes it -3 again.
    EXPECT_EQ(static_cast<int>(app->GetProfileInt("Settings", "Negative", 0)), -3);
    EXPECT_STREQ(app->GetProfileString("Settings", "Version"), "1.2.0");
    EXPECT_EQ(ValueType("Software\\KovaCo\\KovaFxTest\\Settings", "Warning"), static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(ValueType("Software\\KovaCo\\KovaFxTest\\Settings", "Version"), static_cast<DWORD>(REG_SZ));

    // Long enough that a read through a small fixed buffer would cut it short; the whole text has
    // to come back.
    std::string longText(3000, 'p');
    EXPECT_TRUE(app->WriteProfileString("Settings", "Long", longText.c_str()));
    EXPECT_EQ(std::string(app->GetProfileString("Settings", "Long")), longText);
}

TEST_F(ProfileFixture, NestedSectionsAreSubKeys)
{
    CWinApp* app = AfxGetApp();
    EXPECT_TRUE(app->WriteProfileInt("Settings\\StatusBar", "Visible", 1));
    EXPECT_TRUE(app->WriteProfileString("Settings\\StatusBar\\Pane0", "Text", "Ready"));
    EXPECT_TRUE(KeyExists("Software\\KovaCo\\KovaFxTest\\Settings\\StatusBar\\Pane0"));
    EXPECT_EQ(app->GetProfileInt("Settings\\StatusBar", "Visible", 0), 1u);
    EXPECT_STREQ(app->GetProfileString("Settings\\StatusBar\\Pane0", "Text"), "Ready");
}

TEST_F(ProfileFixture, AValueOfTheWrongTypeReadsAsTheDefault)
{
    CWinApp* app = AfxGetApp();
    // The entry names are crossed on purpose: "Number" holds a string and "Text" an integer. The
    // string "712" must not be parsed into a number, so the read below gives its default, 9.
    app->WriteProfileString("Types", "Number", "712");
    app->WriteProfileInt("Types", "Text", 5);
    BYTE blob[3] = {1, 2, 3};
    app->WriteProfileBinary("Types", "Blob", blob, 3);
    EXPECT_EQ(app->GetProfileInt("Types", "Number", 9), 9u);
    EXPECT_STREQ(app->GetProfileString("Types", "Text", "dflt"), "dflt");
    EXPECT_EQ(app->GetProfileInt("Types", "Blob", 4), 4u);

    BYTE* data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(app->GetProfileBinary("Types", "Blob", &data, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, blob, 3), 0);
    // The caller owns the array that GetProfileBinary hands out and frees it with delete[]. The
    // pointer still holds the old address here, so the null check at the end proves that the
    // failing call cleared it.
    delete[] data;
    EXPECT_FALSE(app->GetProfileBinary("Types", "Number", &data, &size));
    EXPECT_EQ(data, nullptr);
}

TEST_F(ProfileFixture, ReadingAMissingSectionCreatesNothing)
{
    CWinApp* app = AfxGetApp();
    // Reads must open the section without creating it. The nested read would leave "Nowhere"
    // behind as the parent of "Deeper", so checking the parent key covers all three reads.
    EXPECT_EQ(app->GetProfileInt("Nowhere", "X", 31), 31u);
    EXPECT_STREQ(app->GetProfileString("Nowhere\\Deeper", "X", "d"), "d");
    EXPECT_STREQ(app->GetProfileString("Nowhere", "X"), "");
    EXPECT_FALSE(KeyExists("Software\\KovaCo\\KovaFxTest\\Nowhere"));
}

TEST_F(ProfileFixture, NullEntryOrValueDeletes)
{
    CWinApp* app = AfxGetApp();
    app->WriteProfileString("Tip", "Time", "Mon");
    app->WriteProfileInt("Tip", "FilePath", 10);
    app->WriteProfileInt("Tip\\Inner", "X", 1);
    // A null value removes only that entry; "FilePath" in the same section must survive.
    EXPECT_TRUE(app->WriteProfileString("Tip", "Time", nullptr));
    EXPECT_STREQ(app->GetProfileString("Tip", "Time", "gone"), "gone");
    EXPECT_EQ(app->GetProfileInt("Tip", "FilePath", 0), 10u);
    // A null entry removes the whole section. "Tip\Inner" was written above because Windows will
    // not delete a key that still has subkeys with a plain RegDeleteKey, so the removal has to go
    // down the tree.
    EXPECT_TRUE(app->WriteProfileString("Tip", nullptr, nullptr));
    EXPECT_FALSE(KeyExists("Software\\KovaCo\\KovaFxTest\\Tip"));
    EXPECT_TRUE(app->WriteProfileString("Tip", nullptr, nullptr));  // already gone: still fine
}

TEST_F(ProfileFixture, RecentFileListKeepsTheNewestFirst)
{
    CWinApp* app = AfxGetApp();
    app->LoadStdProfileSettings(3);
    app->AddToRecentFileList("c:\\music\\a.mp3");
    app->AddToRecentFileList("c:\\music\\b.mp3");
    // The same path as the first in other letter case. It counts as a duplicate: the entry moves
    // to the front with the new spelling, leaving two files, and File3 is never written.
    app->AddToRecentFileList("C:\\MUSIC\\A.MP3");
    app->SaveStdProfileSettings();
    EXPECT_STREQ(app->GetProfileString("Recent File List", "File1"), "C:\\MUSIC\\A.MP3");
    EXPECT_STREQ(app->GetProfileString("Recent File List", "File2"), "c:\\music\\b.mp3");
    EXPECT_STREQ(app->GetProfileString("Recent File List", "File3", "none"), "none");

    app->LoadStdProfileSettings(3);  // read back from the registry
    // The list counts from 0 while the registry names count from 1, so [1] is File2.
    EXPECT_STREQ((*app->m_pRecentFileList)[1], "c:\\music\\b.mp3");
}

TEST(CommandLine, ParametersFillTheShellCommand)
{
    struct Case {
        std::vector<std::pair<const char*, BOOL>> params;
        CCommandLineInfo::ShellCommand command;
        const char* file;
    };
    // With no parameters ParseParam is never called, so the first case tests the constructor's
    // defaults. In the print case the file name that follows must not turn the command back into
    // FileOpen, and with two file names the first one stays.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, ""},
        {{{"song.mp3", FALSE}}, CCommandLineInfo::FileOpen, "song.mp3"},
        {{{"p", TRUE}, {"list.m3u", FALSE}}, CCommandLineInfo::FilePrint, "list.m3u"},
        {{{"dde", TRUE}}, CCommandLineInfo::FileDDE, ""},
        {{{"a.wav", FALSE}, {"b.wav", FALSE}}, CCommandLineInfo::FileOpen, "a.wav"},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        for (size_t i = 0; i < c.params.size(); ++i)
            info.ParseParam(c.params[i].first, c.params[i].second, i + 1 == c.params.size());
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_STREQ(info.m_strFileName, c.file);
    }
}

TEST(MessageBoxSeam, AfxMessageBoxGoesThroughTheSeam)
{
    kova::testing::ClearMessageBoxes();
    kova::testing::SetMessageBoxAnswer(IDNO);
    EXPECT_EQ(AfxMessageBox("Overwrite?", MB_YESNO), IDNO);
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Overwrite?");
    EXPECT_EQ(boxes[0].caption, "KovaFxTest");
    EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_YESNO));
    // Puts the answer back to IDOK, so that IDNO does not carry over to the error box below or to
    // later boxes.
    kova::testing::SetMessageBoxAnswer(IDOK);

    CFileException error(CFileException::diskFull, ERROR_DISK_FULL, "out.wav");
    error.ReportError();
    boxes = kova::testing::MessageBoxes();
    // The record was not cleared in between, so the error's box is the second, at index 1. Only
    // the file name is looked for in its text.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("out.wav"), std::string::npos);
}

}  // namespace
