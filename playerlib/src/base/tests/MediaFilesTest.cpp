// Base: folder expansion and shortcuts of media URLs on Windows.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "CodePages.h"
#include "EngineResult.h"
#include "MediaFiles.h"
#include "MediaUrl.h"
#include "Pump.h"
#include "TestEnv.h"

namespace {

// The result has no trailing backslash unless the folder is a drive's root, so callers append
// names that start with one.
std::string Cwd()
{
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof folder, folder);
    return folder;
}

// Expected URLs are spelled by the same converter the library offers, so a test compares which
// files were found and not how a URL is written. The length goes in as the buffer's capacity.
std::string UrlOf(const std::string& path)
{
    char url[1024];
    uint32_t length = sizeof url;
    EXPECT_EQ(UrlFromPath(path.c_str(), url, &length), kResultOk);
    return url;
}

// Takes its list by value, so the caller's own order survives. Directory listings come in whatever
// order the file system gives, hence most comparisons go through here.
std::vector<std::string> Sorted(std::vector<std::string> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

TEST(MediaUrlOnWindows, DriveRelativePathsTakeTheProcessDrive)
{
    std::string cwd = Cwd();
    ASSERT_GE(cwd.size(), 2u);
    ASSERT_EQ(cwd[1], ':');
    // The current folder may be reported with a lower-case drive letter while the URL is expected
    // with a capital. The cast keeps a negative char away from toupper, where it would be
    // undefined.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(cwd[0])));
    EXPECT_EQ(UrlOf("\\music\\a.mp3"), std::string("file://") + letter + "|/music/a.mp3");
}

// root\a.mp3, b.MP3, c.wav, notes.txt
// root\sub1\d.mp3, e.txt; root\sub1\deep\g.mp3
// root\sub2.mp3\f.mp3   (a folder whose name matches the pattern)
class FindFileUrlsTest : public ::testing::Test {
protected:
    // Runs before each test on the same folder, so CreateDirectoryA fails harmlessly once the tree
    // exists and its result is not checked. Parents are listed before their children, because
    // CreateDirectoryA makes one level at a time.
    void SetUp() override
    {
        root_ = Cwd() + "\\tree";
        for (const char* folder : {"", "\\sub1", "\\sub1\\deep", "\\sub2.mp3"})
            CreateDirectoryA((root_ + folder).c_str(), nullptr);
        for (const char* file : {"\\a.mp3", "\\b.MP3", "\\c.wav", "\\notes.txt", "\\sub1\\d.mp3", "\\sub1\\e.txt",
                                 "\\sub1\\deep\\g.mp3", "\\sub2.mp3\\f.mp3"})
            ASSERT_TRUE(kova::testing::WriteFile(root_ + file, "x"));
    }

    // Turns names relative to the top folder, each starting with a backslash, into sorted URLs.
    // The actual list has to pass through Sorted before it is compared.
    std::vector<std::string> Urls(const std::vector<std::string>& names)
    {
        std::vector<std::string> urls;
        for (const std::string& name : names)
            urls.push_back(UrlOf(root_ + name));
        return Sorted(urls);
    }

    // Absolute path of the top folder, without a trailing backslash.
    std::string root_;
};

TEST_F(FindFileUrlsTest, ReturnsMatchingFilesOfTheWholeTreeButNoFolders)
{
    // "*.mp3" has to match b.MP3 too, whatever the case of the letters, and must go into sub2.mp3
    // without listing that folder itself. A pattern that matches nothing and an empty pattern list
    // both give kResultOk with no URLs.
    const struct {
        std::vector<std::string> patterns;
        std::vector<std::string> files;
    } cases[] = {
        {{"*.mp3"}, {"\\a.mp3", "\\b.MP3", "\\sub1\\d.mp3", "\\sub1\\deep\\g.mp3", "\\sub2.mp3\\f.mp3"}},
        {{"*.wav", "*.txt"}, {"\\c.wav", "\\notes.txt", "\\sub1\\e.txt"}},
        {{"a.*"}, {"\\a.mp3"}},
        {{"*.ogg"}, {}},
        {{}, {}},
    };
    for (const auto& row : cases) {
        std::vector<std::string> urls;
        EXPECT_EQ(FindFileUrls(root_.c_str(), &urls, &row.patterns), kResultOk);
        // The empty pattern list is a case of its own, and patterns[0] would be out of bounds for
        // it.
        EXPECT_EQ(Sorted(urls), Urls(row.files)) << (row.patterns.empty() ? "" : row.patterns[0]);
    }
}

TEST_F(FindFileUrlsTest, ListsAFoldersOwnFilesBeforeItsSubfoldersAndAppends)
{
    // An entry already in the list shows that the search appends and does not clear what the
    // caller had.
    std::vector<std::string> urls{"file://C|/already.mp3"};
    std::vector<std::string> patterns{"*.mp3"};
    // The folder is passed with a trailing backslash here; the URLs must still equal those built
    // from root_ without one, so no doubled separator may appear.
    EXPECT_EQ(FindFileUrls((root_ + "\\").c_str(), &urls, &patterns), kResultOk);
    // The entry that was there plus the five .mp3 files of the tree. Asserted, because the indexes
    // below rely on it.
    ASSERT_EQ(urls.size(), 6u);
    EXPECT_EQ(urls[0], "file://C|/already.mp3");
    // The two files of the top folder must come first, but their order between themselves is left
    // open.
    EXPECT_EQ(Sorted({urls[1], urls[2]}), Urls({"\\a.mp3", "\\b.MP3"}));
    // Within sub1, its own file comes before the one in sub1\deep.
    auto d = std::find(urls.begin(), urls.end(), UrlOf(root_ + "\\sub1\\d.mp3"));
    auto g = std::find(urls.begin(), urls.end(), UrlOf(root_ + "\\sub1\\deep\\g.mp3"));
    // Both must be found before their positions mean anything: a missing g would be end() and pass
    // the comparison below.
    ASSERT_TRUE(d != urls.end() && g != urls.end());
    EXPECT_LT(d, g);
}

// A song and a folder named beyond the ANSI code page, as other programs name
// them: each song comes back once, by a URL whose path reaches it.
TEST(FindFileUrlsNames, BeyondTheCodePageEachSongIsReached)
{
    const std::string top = kova::testing::ScratchPath("named");
    // The search takes a narrow path, while the files are made through wide calls, so the same top
    // folder is needed in both forms.
    const std::wstring root = WideFromAnsi(top.c_str());
    const std::wstring folder = root + L"\\\u041f\u0430\u043f\u043a\u0430";
    // Unlike in SetUp, creation itself is asserted, so a folder that already exists fails the
    // test: ScratchPath has to name one that does not.
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring songs[] = {root + L"\\plain.mp3", root + L"\\\u65e5\u672c.mp3", folder + L"\\\u65e5\u672c.mp3"};
    for (const std::wstring& song : songs)
        ASSERT_TRUE(kova::testing::WriteFile(song, "x"));
    ASSERT_TRUE(kova::testing::WriteFile(folder + L"\\notes.txt", "x"));
    std::vector<std::string> urls;
    std::vector<std::string> patterns{"*.mp3"};
    ASSERT_EQ(FindFileUrls(top.c_str(), &urls, &patterns), kResultOk);
    // The three songs; notes.txt does not match. Together with the last loop, which finds three
    // different songs among the results, this proves that each was listed exactly once.
    EXPECT_EQ(urls.size(), 3u);
    std::vector<std::wstring> reached;
    for (const std::string& url : urls) {
        char path[MAX_PATH] = "";
        uint32_t length = sizeof path;
        ASSERT_EQ(PathFromUrl(url.c_str(), path, &length), kResultOk) << url;
        // A name the code page cannot spell may come back in its short form, so the path is
        // expanded to the long one before it is compared. The call returns 0 when the path leads
        // to no file, and that song is then missing from the list.
        WCHAR longer[MAX_PATH] = L"";
        if (GetLongPathNameW(WideFromAnsi(path).c_str(), longer, MAX_PATH))
            reached.push_back(longer);
    }
    for (const std::wstring& song : songs)
        EXPECT_NE(std::find(reached.begin(), reached.end(), song), reached.end()) << CodePageFromWide(song, CP_UTF8);
}

TEST_F(FindFileUrlsTest, MissingFoldersAndArguments)
{
    std::vector<std::string> urls;
    std::vector<std::string> patterns{"*.mp3"};
    // A folder that does not exist counts as one without matches: kResultOk and an untouched list.
    // Only null pointers are answered with kResultBadArgument.
    EXPECT_EQ(FindFileUrls((root_ + "\\nothing").c_str(), &urls, &patterns), kResultOk);
    EXPECT_TRUE(urls.empty());
    EXPECT_EQ(FindFileUrls(nullptr, &urls, &patterns), kResultBadArgument);
    EXPECT_EQ(FindFileUrls(root_.c_str(), nullptr, &patterns), kResultBadArgument);
    EXPECT_EQ(FindFileUrls(root_.c_str(), &urls, nullptr), kResultBadArgument);
}

// Under Wine a Unix symbolic link is what a directory link or junction is on
// Windows: made here with the system's ln, through Wine's "start /unix".
bool MakeDirectoryLink(const std::string& target, const std::string& link)
{
    typedef char*(CDECL * UnixName)(LPCWSTR);
    // This function is exported by Wine's kernel32 only. On Windows the lookup gives null, the
    // helper returns false and the test that needs the link is skipped.
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return false;
    WCHAR wideTarget[MAX_PATH], wideLinkFolder[MAX_PATH];
    // The link does not exist yet, so its folder is converted to a Unix name and the link's own
    // name is added after a '/'.
    std::string linkFolder = link.substr(0, link.rfind('\\'));
    MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, wideTarget, MAX_PATH);
    MultiByteToWideChar(CP_ACP, 0, linkFolder.c_str(), -1, wideLinkFolder, MAX_PATH);
    char* unixTarget = unixName(wideTarget);
    char* unixFolder = unixName(wideLinkFolder);
    std::string command;
    // The command stays empty unless both names were converted, which the check after the cleanup
    // relies on. Both paths are quoted so that a space does not split them into two arguments.
    if (unixTarget && unixFolder)
        command = std::string("start.exe /wait /unix /bin/ln -s \"") + unixTarget + "\" \"" + unixFolder + "/" +
                  link.substr(link.rfind('\\') + 1) + "\"";
    // Wine hands these strings out from the process heap. They are freed only now because the
    // command was built from them, and before the early return so that both ways out release them.
    HeapFree(GetProcessHeap(), 0, unixTarget);
    HeapFree(GetProcessHeap(), 0, unixFolder);
    if (command.empty())
        return false;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // The wait is bounded and the exit code is not looked at: success is judged below by whether
    // a.mp3 can be reached through the link.
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // start /wait may return before ln has finished: the link is waited for.
    return PumpUntil([&] { return GetFileAttributesA((link + "\\a.mp3").c_str()) != INVALID_FILE_ATTRIBUTES; },
                     10000);
}

// A directory link back to the top must not make the walk endless or list a file twice.
TEST_F(FindFileUrlsTest, ALinkBackUpTheTreeEnds)
{
    // Followed blindly, this link would give sub1\loop\a.mp3, then sub1\loop\sub1\loop\a.mp3, and
    // so on.
    std::string link = root_ + "\\sub1\\loop";
    if (!MakeDirectoryLink(root_, link))
        GTEST_SKIP() << "this system cannot make directory links";
    std::vector<std::string> urls;
    std::vector<std::string> patterns{"*.mp3"};
    EXPECT_EQ(FindFileUrls(root_.c_str(), &urls, &patterns), kResultOk);
    // The same five files as in a tree without the link, each by its direct path.
    EXPECT_EQ(Sorted(urls),
              Urls({"\\a.mp3", "\\b.MP3", "\\sub1\\d.mp3", "\\sub1\\deep\\g.mp3", "\\sub2.mp3\\f.mp3"}));
    // The link may count as a file or as a folder, so both ways of removing it are tried. Left in
    // place it would stay in the tree that the other tests of this fixture search.
    DeleteFileA(link.c_str());
    RemoveDirectoryA(link.c_str());
}

// Makes a shell link with the shell's own link object.
bool MakeShortcut(const std::string& target, const std::string& linkPath)
{
    // The link object is a COM object, so this thread has to enter COM first, and each interface
    // has to be released before CoUninitialize below.
    CoInitialize(nullptr);
    bool made = false;
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        // IPersistFile::Save takes a wide path, while the helpers here work with ANSI ones.
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
        // The file interface is asked for only once the target is set. If either step fails,
        // nothing is saved and the answer stays false.
        if (SUCCEEDED(link->SetPath(target.c_str())) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            made = SUCCEEDED(file->Save(wide, TRUE));
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return made;
}

TEST(ResolveShortcut, AShellLinkResolvesToItsTarget)
{
    std::string target = Cwd() + "\\song.mp3";
    std::string linkPath = Cwd() + "\\song.lnk";
    ASSERT_TRUE(kova::testing::WriteFile(target, "x"));
    ASSERT_TRUE(MakeShortcut(target, linkPath));

    char path[MAX_PATH];
    // The path is both input and output: the link's path goes in and the target's replaces it in
    // the same buffer.
    std::strcpy(path, linkPath.c_str());
    EXPECT_TRUE(ResolveShortcut(path, sizeof path));
    EXPECT_STREQ(path, target.c_str());

    // The target must fit the caller's buffer; otherwise nothing changes.
    char small[MAX_PATH];
    std::strcpy(small, linkPath.c_str());
    // The array is large enough, but the size passed in is one less than the target needs: its
    // characters fit and its terminating zero does not.
    EXPECT_FALSE(ResolveShortcut(small, target.size()));
    EXPECT_STREQ(small, linkPath.c_str());
}

TEST(ResolveShortcut, AnythingElseLeavesThePathAlone)
{
    ASSERT_TRUE(kova::testing::WriteFile(Cwd() + "\\fake.lnk", "not a link at all"));
    // Three ways not to be a link: the right extension with other contents, a file that is not
    // there, and an empty path.
    for (std::string name : {Cwd() + "\\fake.lnk", Cwd() + "\\missing.lnk", std::string("")}) {
        char path[MAX_PATH];
        std::strcpy(path, name.c_str());
        EXPECT_FALSE(ResolveShortcut(path, sizeof path)) << name;
        EXPECT_EQ(std::string(path), name);
    }
    EXPECT_FALSE(ResolveShortcut(nullptr, MAX_PATH));
}

}  // namespace
