// The removal of folder trees: names beyond the ANSI code page and read-only
// entries go; one entry that must stay keeps nothing else.
#include <gtest/gtest.h>

#include "CodePages.h"
#include "FileTree.h"
#include "TestEnv.h"

#include <windows.h>

#include <string>

namespace {

using kova::testing::WriteFile;

bool There(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A tree as other programs leave one: Cyrillic and Japanese names, a
// read-only file and a read-only folder, three levels.
std::wstring MakeTree(const char* name)
{
    const std::wstring top = WideFromAnsi(kova::testing::ScratchPath(name).c_str());
    const std::wstring cyrillic = top + L"\\\u041f\u0430\u043f\u043a\u0430";
    const std::wstring readOnly = cyrillic + L"\\ro";
    for (const std::wstring& folder : {top, cyrillic, readOnly})
        EXPECT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_TRUE(WriteFile(top + L"\\plain.txt", "p"));
    EXPECT_TRUE(WriteFile(cyrillic + L"\\\u65e5\u672c.txt", "j"));
    EXPECT_TRUE(WriteFile(readOnly + L"\\locked.txt", "r"));
    ::SetFileAttributesW((readOnly + L"\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    return top;
}

TEST(FileTree, RemovesEveryNameAndReadOnlyEntries)
{
    const std::wstring top = MakeTree("whole");
    EXPECT_TRUE(KovaRemoveFolder(top));
    EXPECT_FALSE(There(top));
    // Gone already, or never a folder: nothing was removed.
    EXPECT_FALSE(KovaRemoveFolder(top));
    ASSERT_TRUE(WriteFile(top + L".txt", "a file"));
    EXPECT_FALSE(KovaRemoveFolder(top + L".txt"));
    EXPECT_TRUE(There(top + L".txt"));
    // A folder that is not there holds nothing.
    EXPECT_TRUE(KovaEmptyFolder(top));

    const std::wstring emptied = MakeTree("emptied");
    EXPECT_TRUE(KovaEmptyFolder(emptied));
    EXPECT_TRUE(There(emptied));
    EXPECT_FALSE(There(emptied + L"\\plain.txt"));
    EXPECT_TRUE(::RemoveDirectoryW(emptied.c_str()));
}

// Held open, a file at the top or one inside a folder stays, and the rest
// goes, whichever of the two the walk meets first.
TEST(FileTree, AFileHeldOpenStaysAndTheRestGoes)
{
    const std::wstring folder = L"\\\u041f\u0430\u043f\u043a\u0430";
    const std::wstring plain = L"\\plain.txt";
    const std::wstring inFolder = folder + L"\\\u65e5\u672c.txt";
    const struct {
        std::wstring held;
        std::wstring gone;
    } cases[] = {{plain, folder}, {inFolder, plain}};
    int round = 0;
    for (const auto& c : cases) {
        const std::wstring top = WideFromAnsi(kova::testing::ScratchPath("held" + std::to_string(++round)).c_str());
        ASSERT_TRUE(::CreateDirectoryW(top.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW((top + folder).c_str(), nullptr));
        ASSERT_TRUE(WriteFile(top + plain, "p"));
        ASSERT_TRUE(WriteFile(top + inFolder, "j"));
        HANDLE file =
            ::CreateFileW((top + c.held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(KovaEmptyFolder(top)) << round;
        EXPECT_TRUE(There(top + c.held)) << round;
        EXPECT_FALSE(There(top + c.gone)) << round;
        ::CloseHandle(file);
        EXPECT_TRUE(KovaRemoveFolder(top)) << round;
        EXPECT_FALSE(There(top)) << round;
    }
}

}  // namespace
