// The application helpers: times, numbers, paths, folders, dialog texts, the
// name list, the shell file operation, folder trees and the temporary clean-up.
#include <gtest/gtest.h>

#include "CodePages.h"
#include "EngineContext.h"
#include "MediaUrl.h"
#include "Player.h"
#include "PlayerEvent.h"
#include "RegistrySettings.h"
#include "TempNames.h"
#include "TestEnv.h"
#include "TestKovaApp.h"
#include "ThemeLimits.h"
#include "helpers/PathHelpers.h"
#include "helpers/TimeHelpers.h"
#include "ThemeArchiveLimits.h"
#include "tools/ToolEntries.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using kova::testing::ReadFile;
using kova::testing::WriteFile;

namespace {

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string MakeFolder(const std::string& name)
{
    std::string path = ScratchPath(name);
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

}  // namespace

TEST(Times, ParseAndFormat)
{
    struct Parse {
        const char* text;
        int seconds;
    } parses[] = {
        {"01:02:03", 3723}, {"00:03:07", 187}, {"99:59:59", 359999}, {"100:00:00", 360000},
        // Malformed texts are -1, whatever part is wrong, and nothing is read
        // past their end.
        {"", -1}, {"5", -1}, {"05:xx:00", -1}, {"01:02", -1}, {"1:02:03", -1}, {"01:02:03x", -1},
        {"01-02-03", -1}, {"-1:00:00", -1}, {nullptr, -1},
        {"596522:00:00", 596522 * 3600}, {"999999:00:00", -1}, {"99999999999:00:00", -1},
    };
    for (const Parse& p : parses)
        EXPECT_EQ(p.seconds, ParseHms(p.text)) << (p.text ? p.text : "null");
    struct Format {
        int seconds;
        const char* text;
    } formats[] = {{3723, "01:02:03"}, {187, "00:03:07"}, {359999, "99:59:59"}, {0, "00:00:00"}};
    for (const Format& f : formats) {
        char buffer[16];
        EXPECT_EQ(0, FormatHms(f.seconds, buffer));
        EXPECT_STREQ(f.text, buffer);
        EXPECT_EQ(f.seconds, ParseHms(buffer));
    }
    struct Rate {
        int rate, index;
    } rates[] = {{8000, 0}, {22050, 3}, {44100, 6}, {48000, 7}, {12345, 6}, {0, 6}};
    for (const Rate& r : rates)
        EXPECT_EQ(r.index, GetSampleRateIndex(r.rate)) << r.rate;
    // The table both ways; an index off it is 44100, never a read past it.
    for (int i = 0; i < kSampleRateCount; ++i)
        EXPECT_EQ(i, GetSampleRateIndex(GetSampleRateAt(i))) << i;
    for (int index : {-1, kSampleRateCount, 1000})
        EXPECT_EQ(44100, GetSampleRateAt(index)) << index;
}

TEST(Numbers, ThousandsSeparators)
{
    struct Case {
        int number;
        const char* text;
    } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1234567, "-1,234,567"},
        {INT_MAX, "2,147,483,647"}, {INT_MIN, "-2,147,483,648"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        EXPECT_STREQ(c.text, CKovaApp::FormatThousands(c.number, buffer));
    }
}

TEST(Paths, PartsOfAPath)
{
    const std::string longPath = "C:\\" + std::string(300, 'x') + ".mp3";
    struct Case {
        std::string path;
        const char *title, *ext, *dir, *drive, *fileName, *parent;
    } cases[] = {
        {"C:\\Music\\a.mp3", "a", "mp3", "\\Music\\", "C:", "a.mp3", "C:\\Music"},
        {"D:\\Music\\", "", "", "\\Music\\", "D:", "", "D:\\Music"},
        {"C:\\", "", "", "\\", "C:", "", "C:"},
        {"\\\\server\\share\\dir\\b.tar.gz", "b.tar", "gz", "\\\\server\\share\\dir\\", "", "b.tar.gz",
         "\\\\server\\share\\dir"},
        {"noext", "noext", "", "", "", "noext", ""},
        {"rel\\x.WAV", "x", "WAV", "rel\\", "", "x.WAV", "rel"},
        // Too long for a Windows path: refused, not cut or copied past a field.
        {longPath, "", "", "", "", "", ""},
        {"C:\\" + std::string(255, 'd') + "\\" + std::string(20, 'n'), "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const char* p = c.path.c_str();
        EXPECT_STREQ(c.title, GetPathTitle(p)) << p;
        EXPECT_STREQ(c.ext, GetPathExt(p)) << p;
        EXPECT_STREQ(c.dir, GetPathDir(p)) << p;
        EXPECT_STREQ(c.drive, GetPathDrive(p)) << p;
        EXPECT_STREQ(c.fileName, GetPathFileName(p)) << p;
        EXPECT_STREQ(c.parent, GetParentFolder(p)) << p;
    }
    CSplitPath split(longPath.c_str());
    EXPECT_FALSE(split.IsValid());
    CSplitPath fits(("C:\\" + std::string(250, 'y') + ".wav").c_str());
    EXPECT_TRUE(fits.IsValid());
    EXPECT_EQ(std::string(250, 'y'), static_cast<LPCSTR>(fits.GetFName()));
    EXPECT_STREQ(".wav", fits.GetExt());

    char text[] = "a b_c d";
    EXPECT_EQ(0, ReplaceSpaces(text, true));
    EXPECT_STREQ("a_b_c_d", text);
    EXPECT_EQ(0, ReplaceSpaces(text, false));
    EXPECT_STREQ("a b c d", text);
    char empty[] = "";
    EXPECT_EQ(-1, ReplaceSpaces(empty, true));
    char slashes[] = "C:\\a\\b";
    ToForwardSlashes(slashes);
    EXPECT_STREQ("C:/a/b", slashes);
    CString trimmed("\\\\a\\b\\\\");
    CKovaApp::TrimSlashes(trimmed);
    EXPECT_STREQ("a\\b", trimmed);
}

namespace {

UINT FakeDriveType(const char* root)
{
    return root && (root[0] == 'E' || root[0] == 'e') ? DRIVE_CDROM : DRIVE_FIXED;
}

}  // namespace

TEST(Paths, ExistenceAndWritability)
{
    KovaDriveTypeHandler previous = KovaSetDriveTypeHandler(FakeDriveType);
    std::string folder = MakeFolder("exist");
    std::string file = folder + "\\a.txt";
    std::string locked = folder + "\\locked.txt";
    ASSERT_TRUE(WriteFile(file, "12345"));
    ASSERT_TRUE(WriteFile(locked, "x"));
    ::SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    // Past 4 GB, sparse: it takes no room.
    std::string huge = folder + "\\huge.bin";
    HANDLE grown = ::CreateFileA(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, grown);
    LARGE_INTEGER end;
    end.QuadPart = (4LL << 30) + 5;
    ASSERT_TRUE(::SetFilePointerEx(grown, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(grown));
    ::CloseHandle(grown);
    struct Case {
        std::string path;
        bool file, folder, writable;
        unsigned long long size;
    } cases[] = {
        {file, true, false, true, 5},
        {huge, true, false, true, (4ULL << 30) + 5},
        {locked, true, false, false, 1},
        {folder, false, true, true, 0},
        {folder + "\\", false, true, true, 0},
        {folder + "\\missing.txt", false, false, false, 0},
        {"C:", false, true, true, 0},
        {"C:\\", false, true, true, 0},
        // The CD-ROM drive's root, found or not, is never written to.
        {"E:\\", false, true, false, 0},
        {"", false, false, false, 0},
        {"C:\\" + std::string(300, 'x'), false, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.file, FileExists(c.path.c_str())) << c.path;
        EXPECT_EQ(c.folder, FolderExists(c.path.c_str())) << c.path;
        EXPECT_EQ(c.writable, IsPathWritable(c.path.c_str())) << c.path;
        EXPECT_EQ(c.size, GetFileSize(c.path.c_str())) << c.path;
    }
    ::DeleteFileA(huge.c_str());
    ::SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    KovaSetDriveTypeHandler(previous);

    PathInfo info;
    ASSERT_EQ(0, theApp.GetPathInfo(folder.c_str(), &info));
    EXPECT_EQ(1, info.isFolder);
    EXPECT_EQ(2, info.files);
    EXPECT_EQ(0, info.folders);
    EXPECT_EQ(6u, info.size);
    ASSERT_EQ(0, theApp.GetPathInfo(file.c_str(), &info));
    EXPECT_EQ(0, info.isFolder);
    EXPECT_EQ(5u, info.size);
    EXPECT_GT(info.lastWrite, 1000000000);
    EXPECT_EQ(-1, theApp.GetPathInfo((folder + "\\missing").c_str(), &info));
    EXPECT_EQ(-1, theApp.GetPathInfo("", &info));

    std::string deep = ScratchPath("made\\one\\two");
    EXPECT_EQ(0, MakePath(deep.c_str()));
    EXPECT_TRUE(FolderExists(deep.c_str()));
    EXPECT_EQ(0, MakePath(deep.c_str()));
    // A level that is a file cannot be made.
    EXPECT_EQ(-1, MakePath((file + "\\below").c_str()));
}

TEST(Folders, CheckOutputFolder)
{
    std::string scratch = ScratchPath("music");
    ::CreateDirectoryA(scratch.c_str(), nullptr);
    std::string source = scratch + "\\a.wav";
    struct Case {
        const char* label;
        std::string folder;
        std::string source;
        int isFolder;
        int answer;
        int result;
        std::string out;       // "" when not checked
        std::string question;  // the box's text, "" when none
        bool made;
    } cases[] = {
        {"relative beside the source, declined", "out", "D:\\Music\\a.wav", 1, IDNO, -1, "D:\\Music\\out",
         "D:\\Music\\out:directory does not exist,create it?", false},
        {"relative, made", "made\\deeper", source, 1, IDYES, 0, scratch + "\\made\\deeper",
         scratch + "\\made\\deeper:directory does not exist,create it?", true},
        {"empty file name", "", source, 0, IDYES, -1, "", "", false},
        {"empty folder is the source's", "", source, 1, IDYES, 0, scratch, "", false},
        {"a file's folder", "named\\take.wav", source, 0, IDYES, 0, scratch + "\\named\\take.wav",
         scratch + "\\named:directory does not exist,create it?", true},
        {"network path", "\\\\nowhere\\share\\x", source, 1, IDNO, -1, "\\\\nowhere\\share\\x",
         "\\\\nowhere\\share\\x:directory does not exist,create it?", false},
    };
    for (const Case& c : cases) {
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(c.answer);
        CString out;
        EXPECT_EQ(c.result, KovaFiles().CheckOutputFolder(c.folder.c_str(), c.source.c_str(), out, c.isFolder))
            << c.label;
        if (!c.out.empty()) {
            EXPECT_STRCASEEQ(c.out.c_str(), out) << c.label;
        }
        auto boxes = kova::testing::MessageBoxes();
        if (c.question.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.label;
        } else {
            ASSERT_EQ(1u, boxes.size()) << c.label;
            EXPECT_STRCASEEQ(c.question.c_str(), boxes[0].text.c_str()) << c.label;
            EXPECT_EQ(static_cast<unsigned>(MB_YESNO), boxes[0].type & MB_TYPEMASK) << c.label;
        }
        if (c.made) {
            EXPECT_TRUE(FolderExists(c.isFolder ? CString(c.out.c_str()) : GetParentFolder(c.out.c_str()))) << c.label;
        }
    }
    // A name that cannot be a file or folder here is refused with a message,
    // and nothing is made on the way to it.
    struct Refused {
        std::string folder;
        int isFolder;
        std::string bad;
    } refused[] = {
        {scratch + "\\scratZ:\\music\\out.zip", 0, "scratZ:"},
        {"named\\aux\\take.wav", 0, "aux"},
        {"take.wav:stream", 0, "take.wav:stream"},
        {"into\\dots.", 1, "dots."},
    };
    auto namesIn = [](const std::string& folder) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do
                names.push_back(found.cFileName);
            while (::FindNextFileA(find, &found));
            ::FindClose(find);
        }
        return names;
    };
    const std::vector<std::string> before = namesIn(scratch);
    for (const Refused& r : refused) {
        kova::testing::ClearMessageBoxes();
        CString out;
        EXPECT_EQ(-1, KovaFiles().CheckOutputFolder(r.folder.c_str(), source.c_str(), out, r.isFolder)) << r.folder;
        auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(1u, boxes.size()) << r.folder;
        EXPECT_NE(std::string::npos, boxes[0].text.find(":This name cannot be a file or folder here: " + r.bad))
            << boxes[0].text;
        EXPECT_EQ(static_cast<unsigned>(MB_OK), boxes[0].type & MB_TYPEMASK) << r.folder;
    }
    EXPECT_EQ(before, namesIn(scratch));
    // A folder longer than a path can be is refused with a message, not made.
    kova::testing::ClearMessageBoxes();
    CString out;
    EXPECT_EQ(-1, KovaFiles().CheckOutputFolder(std::string(300, 'l').c_str(), source.c_str(), out, 1));
    auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].text.find("Create dir failed."));
    kova::testing::SetMessageBoxAnswer(IDOK);
}

TEST(Folders, SizeCountsEveryLevel)
{
    std::string root = MakeFolder("sized");
    MakeFolder("sized\\sub");
    MakeFolder("sized\\sub\\deep");
    ASSERT_TRUE(WriteFile(root + "\\a", std::string(1500, 'a')));
    ASSERT_TRUE(WriteFile(root + "\\b", std::string(3000, 'b')));
    ASSERT_TRUE(WriteFile(root + "\\sub\\c", std::string(2048, 'c')));
    ASSERT_TRUE(WriteFile(root + "\\sub\\deep\\d", std::string(1024, 'd')));
    int folders = 10, files = 100;  // added to, not reset
    EXPECT_EQ(1 + 2 + 2 + 1, KovaFiles().GetFolderSize((root + "\\").c_str(), &folders, &files));
    EXPECT_EQ(12, folders);
    EXPECT_EQ(104, files);
    EXPECT_EQ(-1, KovaFiles().GetFolderSize("", &folders, &files));
}

// Names other programs write beyond the ANSI code page: a Cyrillic folder
// with a Japanese one inside, each holding a file. An ANSI walk saw them as
// "?" and counted nothing below them.
TEST(Folders, SizeCountsWhatFoldersNamedBeyondTheCodePageHold)
{
    const std::wstring root = WideFromAnsi(MakeFolder("sized-names").c_str());
    const std::wstring cyrillic = root + L"\\\u041f\u0430\u043f\u043a\u0430";
    const std::wstring japanese = cyrillic + L"\\\u66f2";
    ASSERT_TRUE(::CreateDirectoryW(cyrillic.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(japanese.c_str(), nullptr));
    ASSERT_TRUE(WriteFile(root + L"\\\u0444.mp3", std::string(1024, 'a')));
    ASSERT_TRUE(WriteFile(cyrillic + L"\\c.mp3", std::string(2048, 'c')));
    ASSERT_TRUE(WriteFile(japanese + L"\\\u66f2.mp3", std::string(3072, 'd')));
    int folders = 0, files = 0;
    EXPECT_EQ(1 + 2 + 3, KovaFiles().GetFolderSize(CodePageFromWide(root, CP_ACP).c_str(), &folders, &files));
    EXPECT_EQ(2, folders);
    EXPECT_EQ(3, files);
}

namespace {

// A file of this many bytes that takes no room on the disk.
bool MakeSparse(const std::string& path, unsigned long long bytes)
{
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(bytes);
    bool grown = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    ::CloseHandle(file);
    return grown;
}

}  // namespace

// The folder totals' size field holds 32 bits: what the tree's status shows
// in megabytes and the file list's in bytes must never wrap round to a small
// size past 4 GB.
TEST(Folders, PathInfoSizesPastFourGigabytesStopAtTheFieldsLargestValue)
{
    const unsigned long long kGb = 1ULL << 30;
    struct Case {
        const char* name;
        std::vector<unsigned long long> files;  // empty: the case is the one file
        unsigned long long file;
        unsigned int size;
    } cases[] = {
        {"three gigabytes fit", {3 * kGb, 5}, 0, static_cast<unsigned int>(3 * kGb + 5)},
        {"two halves past four", {3 * kGb, 2 * kGb}, 0, 0xFFFFFFFFU},
        {"exactly four", {4 * kGb}, 0, 0xFFFFFFFFU},
        {"one byte past four", {4 * kGb + 1}, 0, 0xFFFFFFFFU},
        {"exactly the largest", {4 * kGb - 1}, 0, 0xFFFFFFFFU},
        {"a file of five", {}, 5 * kGb, 0xFFFFFFFFU},
        {"a file of three", {}, 3 * kGb, static_cast<unsigned int>(3 * kGb)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = MakeFolder(std::string("totals ") + c.name);
        std::string path = folder;
        if (c.files.empty()) {
            path = folder + "\\one.bin";
            ASSERT_TRUE(MakeSparse(path, c.file));
        }
        for (size_t i = 0; i < c.files.size(); ++i)
            ASSERT_TRUE(MakeSparse(folder + "\\f" + std::to_string(i) + ".bin", c.files[i]));
        PathInfo info;
        ASSERT_EQ(0, theApp.GetPathInfo(path.c_str(), &info));
        EXPECT_EQ(c.files.empty() ? 0 : 1, info.isFolder);
        EXPECT_EQ(static_cast<int>(c.files.size()), info.files);
        EXPECT_EQ(c.size, info.size);
        // What the explorer's tree and file list read.
        UIPathInfo shown = {};
        ASSERT_EQ(0, static_cast<CUIApp&>(theApp).GetPathInfo(path.c_str(), shown));
        EXPECT_EQ(c.size, shown.nSize);
        for (size_t i = 0; i < c.files.size(); ++i)
            ::DeleteFileA((folder + "\\f" + std::to_string(i) + ".bin").c_str());
        ::DeleteFileA((folder + "\\one.bin").c_str());
    }
}

TEST(Texts, TranslateDialogThroughTheLanguageFile)
{
    std::string root = MakeFolder("lang");
    MakeFolder("lang\\nls");
    ASSERT_TRUE(WriteFile(root + "\\nls.ini", "en,English\r\nde,Deutsch\r\n"));
    ASSERT_TRUE(WriteFile(root + "\\nls\\de.txt", "To:=Nach:\r\n&Ok=&OK\r\n"));
    CLang lang;
    ASSERT_EQ(0, lang.Init(root.c_str()));
    ASSERT_EQ(0, lang.SetLang("de"));
    CLang* previous = theApp.m_pLang;
    theApp.m_pLang = &lang;
    TestHostWindow host;
    struct Control {
        int id;
        const char* text;
        const char* translated;
    } controls[] = {{1024, "To:", "Nach:"}, {1, "&Ok", "&OK"}, {2, "Untranslated", "Untranslated"},
                    {3, "Not listed", "Not listed"}};
    for (const Control& c : controls)
        ::CreateWindowExA(0, "STATIC", c.text, WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, host.hwnd(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), ::GetModuleHandleA(nullptr), nullptr);
    const UINT ids[] = {1024, 1, 2, 4711, 0};
    EXPECT_EQ(0, theApp.TranslateDialog(host.wnd(), ids));
    for (const Control& c : controls) {
        char text[64] = "";
        ::GetDlgItemTextA(host.hwnd(), c.id, text, sizeof text);
        EXPECT_STREQ(c.id == 3 ? c.text : c.translated, text) << c.id;
    }
    theApp.m_pLang = previous;
}

TEST(FileOperations, NameListGrowsWithDoubleNul)
{
    int size = 0;
    char* list = CKovaApp::AppendToNameList(nullptr, "a", &size);
    EXPECT_EQ(3, size);
    list = CKovaApp::AppendToNameList(list, "bc", &size);
    ASSERT_EQ(6, size);
    EXPECT_EQ(0, memcmp(list, "a\0bc\0\0", 6));
    free(list);
}

TEST(FileOperations, ShellCopyAndMove)
{
    std::string from = MakeFolder("from");
    std::string to = MakeFolder("to");
    ASSERT_TRUE(WriteFile(from + "\\x.txt", "x"));
    ASSERT_TRUE(WriteFile(from + "\\y.txt", "y"));
    ASSERT_TRUE(WriteFile(to + "\\y.txt", "old"));
    int fromSize = 0, toSize = 0;
    char* sources = nullptr;
    char* targets = nullptr;
    for (const char* name : {"\\x.txt", "\\y.txt"}) {
        sources = CKovaApp::AppendToNameList(sources, (from + name).c_str(), &fromSize);
        targets = CKovaApp::AppendToNameList(targets, (to + name).c_str(), &toSize);
    }
    // CopyAsk is 0: an existing target is replaced without a question.
    EXPECT_EQ(0, theApp.ShellFileOperation(sources, targets, 2, 1));
    EXPECT_EQ("x", ReadFile(to + "\\x.txt"));
    EXPECT_EQ("y", ReadFile(to + "\\y.txt"));
    EXPECT_TRUE(Exists(from + "\\x.txt"));

    std::string moved = MakeFolder("moved");
    free(targets);
    targets = nullptr;
    toSize = 0;
    for (const char* name : {"\\x.txt", "\\y.txt"})
        targets = CKovaApp::AppendToNameList(targets, (moved + name).c_str(), &toSize);
    EXPECT_EQ(0, theApp.ShellFileOperation(sources, targets, 1, 0));
    EXPECT_FALSE(Exists(from + "\\x.txt"));
    EXPECT_EQ("y", ReadFile(moved + "\\y.txt"));

    // Nothing to do, or an operation that is neither move nor copy, is no
    // success: callers would report files that were never copied.
    EXPECT_NE(0, theApp.ShellFileOperation("\0", targets, 2, 0));
    EXPECT_NE(0, theApp.ShellFileOperation(nullptr, targets, 2, 0));
    EXPECT_NE(0, theApp.ShellFileOperation(sources, "\0", 2, 0));
    EXPECT_NE(0, theApp.ShellFileOperation(sources, targets, 3, 0));
    free(sources);
    free(targets);

    EXPECT_TRUE(KovaFiles().CopyOneFile((moved + "\\x.txt").c_str(), (to + "\\single.txt").c_str()));
    EXPECT_EQ("x", ReadFile(to + "\\single.txt"));
}

TEST(FileOperations, SetFileTimesReachesEveryFileBelow)
{
    std::string root = MakeFolder("stamped");
    MakeFolder("stamped\\sub");
    ASSERT_TRUE(WriteFile(root + "\\a.txt", "a"));
    ASSERT_TRUE(WriteFile(root + "\\sub\\b.txt", "b"));
    CFileStatus before;
    ASSERT_TRUE(CFile::GetStatus(root.c_str(), before));
    CTime modified(2001, 2, 3, 4, 5, 6);
    CTime none(static_cast<time_t>(0));
    theApp.SetFileTimes(root.c_str(), none, modified, none);
    for (const char* name : {"\\a.txt", "\\sub\\b.txt"}) {
        CFileStatus status;
        ASSERT_TRUE(CFile::GetStatus((root + name).c_str(), status));
        EXPECT_EQ(modified.GetTime(), status.m_mtime.GetTime()) << name;
    }
    CFileStatus after;
    ASSERT_TRUE(CFile::GetStatus(root.c_str(), after));
    EXPECT_EQ(before.m_mtime.GetTime(), after.m_mtime.GetTime());
}

TEST(FileOperations, DeleteFolderTree)
{
    std::string tree = MakeFolder("tree");
    MakeFolder("tree\\sub");
    MakeFolder("tree\\sub\\ro");
    ASSERT_TRUE(WriteFile(tree + "\\sub\\a.txt", "a"));
    ASSERT_TRUE(WriteFile(tree + "\\ro.txt", "r"));
    ::SetFileAttributesA((tree + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesA((tree + "\\sub\\ro").c_str(), FILE_ATTRIBUTE_READONLY);
    // Names another program wrote beyond the ANSI code page, a folder and a file.
    const std::wstring cyrillic = WideFromAnsi(tree.c_str()) + L"\\\u041f\u0430\u043f\u043a\u0430";
    ASSERT_TRUE(::CreateDirectoryW(cyrillic.c_str(), nullptr));
    ASSERT_TRUE(WriteFile(cyrillic + L"\\\u65e5\u672c.txt", "j"));
    EXPECT_EQ(1, KovaFiles().DeleteFolderTree(tree.c_str()));
    EXPECT_FALSE(Exists(tree));
    EXPECT_EQ(0, KovaFiles().DeleteFolderTree(tree.c_str()));
    EXPECT_EQ(0, KovaFiles().DeleteFolderTree(""));
}

TEST(FileOperations, DeleteFolderTreeLeavesLinkTargetsAlone)
{
    std::string outside = MakeFolder("outside");
    MakeFolder("outside\\inner");
    ASSERT_TRUE(WriteFile(outside + "\\keep.txt", "keep"));
    ASSERT_TRUE(WriteFile(outside + "\\inner\\keep.txt", "keep"));
    std::string tree = MakeFolder("linked");
    MakeFolder("linked\\sub");
    ASSERT_TRUE(WriteFile(tree + "\\sub\\a.txt", "a"));
    std::string link = tree + "\\sub\\link";
    if (!MakeDirectoryLink(outside, link))
        GTEST_SKIP() << "this system cannot make directory links";
    ASSERT_NE(0u, ::GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    int removed = KovaFiles().DeleteFolderTree(tree.c_str());
    // What the link points to is someone else's and stays whole.
    EXPECT_EQ("keep", ReadFile(outside + "\\keep.txt"));
    EXPECT_EQ("keep", ReadFile(outside + "\\inner\\keep.txt"));
    EXPECT_FALSE(Exists(tree + "\\sub\\a.txt"));
    // Windows removes the link with the tree; Wine cannot remove a Unix link
    // to a folder through RemoveDirectory, so there the link alone is left.
    EXPECT_EQ(removed == 1, !Exists(tree));
    if (removed == 0) {
        EXPECT_TRUE(Exists(link));
    }
}

// The process's temporary folder for one test, the one before given back.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& folder)
    {
        for (const char* name : {"TMP", "TEMP"}) {
            const char* before = getenv(name);
            saved_.emplace_back(std::string(name) + "=" + (before ? before : ""));
            _putenv((std::string(name) + "=" + folder).c_str());
        }
    }
    ~TemporaryFolder()
    {
        for (const std::string& setting : saved_)
            _putenv(setting.c_str());
    }

private:
    std::vector<std::string> saved_;
};

// Every temporary name of the program, asked for one after the other before
// any of them is made (a burn's TOC, folder and image), is new: in the
// folder asked for, with the extension asked for, never a number another
// name of the folder already bears with or without an extension.
TEST(TempNames, NamesInARowAreAllNewAndNothingIsMade)
{
    const std::string temp = MakeFolder("names-temp");
    TemporaryFolder scoped(temp);
    const std::string own = MakeFolder("names-own");
    std::set<std::string> numbers;
    for (int i = 0; i < 300; ++i) {
        const char* ext = i % 3 == 0 ? nullptr : i % 3 == 1 ? "wav" : "m3u";
        const bool inTemp = i % 2 == 0;
        std::string name = KovaMakeTempName(inTemp ? nullptr : own.c_str(), ext);
        ASSERT_FALSE(name.empty());
        const std::string folder = (inTemp ? temp : own) + "\\";
        ASSERT_EQ(0, _strnicmp(name.c_str(), folder.c_str(), folder.size())) << name;
        std::string file = name.substr(folder.size());
        EXPECT_TRUE(KovaIsTempName(file.c_str())) << file;
        EXPECT_EQ(ext ? "." + std::string(ext) : "", file.find('.') == std::string::npos ? "" : file.substr(file.find('.')));
        EXPECT_FALSE(Exists(name)) << name;
        EXPECT_TRUE(numbers.insert(file.substr(0, file.find('.'))).second) << file;
    }
    // A number taken by a companion of any extension is not handed out.
    for (int i = 0; i < 50; ++i) {
        std::string name = KovaMakeTempName(own.c_str());
        ASSERT_TRUE(WriteFile(name + ".wav", "taken"));
    }
    for (int i = 0; i < 50; ++i) {
        std::string name = KovaMakeTempName(own.c_str(), "mp3");
        std::string stem = name.substr(0, name.size() - 4);
        EXPECT_FALSE(Exists(stem + ".wav")) << name;
    }
}

// Start-up removes what those names left in the temporary folder when a run
// ended abruptly (files, folders with what is in them, every extension) and
// nothing else: not a look-alike, not another program's temporary file, and
// nothing at all while another Kova runs, whose files they may be.
TEST(FileOperations, TemporaryCleanUpRemovesExactlyWhatKovaNames)
{
    // A temporary folder of the test's own, so that no other test process
    // cleans it at the same time.
    std::string temp = MakeFolder("temp");
    TemporaryFolder scoped(temp);
    std::vector<std::string> ours;
    for (const char* ext : {"", "wav", "WAV", "mp3", "m3u", ""}) {
        std::string name = KovaMakeTempName(nullptr, *ext ? ext : nullptr);
        ASSERT_TRUE(WriteFile(name, "left over")) << name;
        ours.push_back(name);
    }
    // A burn's folder of converted tracks.
    std::string folder = KovaMakeTempName();
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ::CreateDirectoryA((folder + "\\inner").c_str(), nullptr);
    ASSERT_TRUE(WriteFile(folder + "\\inner\\track.wav", "pcm"));
    ours.push_back(folder);
    // A theme being unpacked to be read.
    std::string unpacked = KovaMakeTempFolder();
    ASSERT_FALSE(unpacked.empty());
    ASSERT_TRUE(WriteFile(unpacked + "\\stfile.txt", "<Window/>"));
    ours.push_back(unpacked);
    // A dropped theme's copy, which the theme's window never took: the
    // program ended first.
    const std::string dropped = MakeFolder("dropped") + "\\Blue.zip";
    ASSERT_TRUE(WriteFile(dropped, "PK"));
    {
        EngineContext dropContext(new RegistrySettings(), nullptr);
        Player dropper(&dropContext);
        char url[MAX_PATH + 16];
        uint32_t length = sizeof url;
        ASSERT_EQ(0, UrlFromPath(dropped.c_str(), url, &length));
        ASSERT_EQ(0,
                  dropper.InstallTheme(url, theme_limits::kMaxArchiveFileBytes, theme_limits::kFreeSpaceReserve));
        PlayerEvent* taken = nullptr;
        ASSERT_TRUE(dropper.TakeEvent(&taken, 1000));
        std::unique_ptr<PlayerEvent> event(taken);
        ASSERT_EQ(int(kEventInstallTheme), event->code);
        const std::string copy = static_cast<InstallThemeEvent*>(event.get())->tempPath;
        ASSERT_TRUE(Exists(copy)) << copy;
        ours.push_back(copy.substr(0, copy.find_last_of('\\')));
    }
    const std::vector<std::string> others = {temp + "\\~~rrrp~1x.mp3", temp + "\\~~rrrp~", temp + "\\~~rrrp~12.a.b",
                                             temp + "\\~~r1234.tmp", temp + "\\song.wav"};
    for (const std::string& other : others)
        ASSERT_TRUE(WriteFile(other, "not ours"));

    HANDLE running = ::CreateMutexA(nullptr, TRUE, "KOVA is here.");
    ASSERT_NE(nullptr, running);
    EXPECT_EQ(0, theApp.DeleteTempFiles());
    for (const std::string& name : ours)
        EXPECT_TRUE(Exists(name)) << "another Kova runs: " << name;
    ::ReleaseMutex(running);
    ::CloseHandle(running);

    // As the one running Kova, which holds the instance mutex: a Kova that
    // another test program runs in this Wine session at the same time must
    // not make the case pass or fail.
    HANDLE own = ::CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(nullptr, own);
    theApp.SetInstanceMutex(own);
    EXPECT_EQ(static_cast<int>(ours.size()), theApp.DeleteTempFiles());
    theApp.SetInstanceMutex(nullptr);
    ::CloseHandle(own);
    for (const std::string& name : ours)
        EXPECT_FALSE(Exists(name)) << name;
    for (const std::string& other : others)
        EXPECT_TRUE(Exists(other)) << other;
}

// A save into a user's folder writes under a working name beside the file
// and renames it once whole. A Kova that ended before the rename left that
// working file there: the next start removes it, and only it: not the user's
// file, not a file of the user's that looks alike, even one of exactly that
// shape, which Kova did not make.
TEST(FileOperations, StartUpRemovesTheWorkingFileAnEndedSaveLeftAndNothingLikeIt)
{
    const std::string temp = MakeFolder("left-temp");
    TemporaryFolder scoped(temp);
    const std::string folder = MakeFolder("left-music");
    const std::string target = folder + "\\song.mp3";
    ASSERT_TRUE(WriteFile(target, "the user's song"));
    SaveBesideRun run;
    ASSERT_EQ(1, KovaFiles().BeginSaveBeside(target.c_str(), &run));
    ASSERT_NE(target, run.made);
    ASSERT_TRUE(WriteFile(run.made, "half a song"));
    // Kova ends here: no rename, no removal.
    const std::vector<std::string> others = {KovaMakeTempName(folder.c_str(), "mp3"), folder + "\\~~rrrp~1x.mp3",
                                             folder + "\\~~rrrp~88749 copy.mp3"};
    for (const std::string& other : others)
        ASSERT_TRUE(WriteFile(other, "the user's own"));

    HANDLE own = ::CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(nullptr, own);
    theApp.SetInstanceMutex(own);
    EXPECT_EQ(1, theApp.DeleteTempFiles());
    EXPECT_FALSE(Exists(run.made)) << run.made;
    // A second start finds nothing more to remove.
    EXPECT_EQ(0, theApp.DeleteTempFiles());
    theApp.SetInstanceMutex(nullptr);
    ::CloseHandle(own);
    EXPECT_EQ("the user's song", ReadFile(target));
    for (const std::string& other : others)
        EXPECT_EQ("the user's own", ReadFile(other)) << other;
}

// A paste that replaces a user's file in a folder whose name the ANSI code
// page cannot hold notes its working name there as it is: the next start
// removes that file, and not the user's look-alike beside it.
TEST(FileOperations, StartUpRemovesAWorkingFileNotedInAFolderBeyondTheCodePage)
{
    const std::string temp = MakeFolder("left-temp-wide");
    TemporaryFolder scoped(temp);
    const std::string base = MakeFolder("left-wide");
    const std::wstring folder = std::wstring(base.begin(), base.end()) + L"\\\u65e5\u672c";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring working = KovaMakeTempNameW(folder, "mp3");
    ASSERT_FALSE(working.empty());
    const std::wstring other = folder + L"\\~~rrrp~1x.mp3";
    for (const std::wstring& path : {working, other}) {
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        ::CloseHandle(file);
    }
    theApp.NoteWorkingFile(working.c_str());

    HANDLE own = ::CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(nullptr, own);
    theApp.SetInstanceMutex(own);
    EXPECT_EQ(1, theApp.DeleteTempFiles());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(working.c_str()));
    EXPECT_EQ(0, theApp.DeleteTempFiles());
    theApp.SetInstanceMutex(nullptr);
    ::CloseHandle(own);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(other.c_str()));
    EXPECT_TRUE(theApp.NotedWorkingFiles().empty());
}

namespace {

// The shell's question on this thread, answered by a timer: it records the
// question's title and cancels it.
std::string g_questionTitle;
int g_questionPolls = 0;

// A plain function: on i686 a lambda does not convert to a stdcall pointer.
BOOL CALLBACK FindShownDialog(HWND hwnd, LPARAM param)
{
    char cls[16] = "";
    ::GetClassNameA(hwnd, cls, sizeof cls);
    if (::IsWindowVisible(hwnd) && strcmp(cls, "#32770") == 0) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK CancelQuestion(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND question = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindShownDialog, reinterpret_cast<LPARAM>(&question));
    if (!question && ++g_questionPolls < 200)
        return;
    ::KillTimer(nullptr, timer);
    if (!question)
        return;
    char title[128] = "";
    ::GetWindowTextA(question, title, sizeof title);
    g_questionTitle = title;
    ::PostMessageA(question, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

}  // namespace

TEST(FileOperations, CopyAskAsksAndACancelledCopyIsNoSuccess)
{
    std::string from = MakeFolder("askfrom");
    std::string to = MakeFolder("askto");
    ASSERT_TRUE(WriteFile(from + "\\a.txt", "new"));
    ASSERT_TRUE(WriteFile(to + "\\a.txt", "old"));
    std::string source = from + "\\a.txt" + '\0';
    std::string target = to + "\\a.txt" + '\0';
    theApp.WriteProfileInt("Settings", "CopyAsk", 1);
    g_questionTitle.clear();
    g_questionPolls = 0;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, CancelQuestion);
    int result = theApp.ShellFileOperation(source.c_str(), target.c_str(), 2, 1);
    ::KillTimer(nullptr, timer);
    theApp.WriteProfileInt("Settings", "CopyAsk", 0);
    EXPECT_FALSE(g_questionTitle.empty()) << "the shell replaced the file without asking";
    // The user stopped the copy: the caller must not report it done.
    EXPECT_NE(0, result);
    EXPECT_EQ("old", ReadFile(to + "\\a.txt"));
}
