// The compress and uncompress dialogs, modal, driven from their own loop:
// archives checked by the peers (unzip -t, zipinfo, GNU tar), "&Finish" and a
// failing disk in the middle of a ZIP archive, read-only and damaged
// archives, and a row of neither kind.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CompressDlg.h"
#include "KovaApp.h"
#include "ModalScript.h"
#include "PlayerEngine.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "ToolsResource.h"
#include "UncompressDlg.h"
#include "ZipStorage.h"

using audreltest::Shell;
using audreltest::UnixPath;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;
using testing::Contains;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

CKovaApp theApp;

namespace {

struct UseRegistry {
    UseRegistry() { theApp.SetRegistryKey("KOVA"); }
} useRegistry;

std::string Path(const std::string& name)
{
    return ScratchDir() + name;
}

bool Exists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Bytes that differ from file to file and do not compress to nothing.
std::string Content(const std::string& seed, size_t size)
{
    std::string bytes(size, '\0');
    unsigned x = 2166136261u;
    for (char c : seed)
        x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>((i % 7 == 0) ? (x >> 16) : 'a' + (i % 23));
    }
    return bytes;
}

// The name an archive of ours stores for a path: the path without its drive,
// with forward slashes.
std::string StoredName(const std::string& path)
{
    std::string name = path.substr(path.find(':') + 2);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : kova::testing::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// The archive's I/O seam: "&Finish" clicked, or a disk that fills, at the
// n-th read of a source or write of the archive.
HWND g_dialog = nullptr;
int g_countdown = -1;
int g_faultKind = zipSourceRead;
bool g_throw = false;

void Fault(int kind, ULONGLONG, UINT)
{
    if (kind != g_faultKind || g_countdown < 0 || g_countdown-- != 0)
        return;
    if (g_throw)
        throw new CFileException(CFileException::diskFull, ERROR_DISK_FULL, "archive");
    ::PostMessageA(g_dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

class ArchiveDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        if (theApp.m_fileTypes.GetSize() == 0)
            theApp.BuildFileTypeTable();
        engine.reset(new PlayerEngine);
        theApp.m_pEngine = engine.get();
        // The target folders are made when the dialog asks.
        kova::testing::SetMessageBoxAnswer(IDYES);
        kova::testing::ClearMessageBoxes();
        ZipSetIoFault(Fault);
        g_countdown = -1;
        g_throw = false;
    }
    void TearDown() override
    {
        ZipSetIoFault(nullptr);
        theApp.ClearJobList();
        theApp.m_pEngine = nullptr;
    }

    void Jobs(const std::vector<std::string>& sources)
    {
        theApp.ClearJobList();
        for (const std::string& source : sources)
            theApp.m_jobs.Add(new ConvertJob(source.c_str()));
    }
    // A folder "tree" with files at two depths and an empty folder.
    std::string MakeTree(const std::string& name, int filesPerFolder, size_t size)
    {
        std::string root = Path(name);
        for (const char* sub : {"", "\\inner", "\\inner\\deep", "\\empty"})
            ::CreateDirectoryA((root + sub).c_str(), nullptr);
        for (const char* sub : {"", "\\inner", "\\inner\\deep"})
            for (int i = 0; i < filesPerFolder; ++i) {
                std::string file = root + sub + "\\f" + std::to_string(i) + ".dat";
                WriteFile(file, Content(file, size));
            }
        return root;
    }

    HWND Item(CWnd* dialog, int id) { return ::GetDlgItem(dialog->GetSafeHwnd(), id); }
    std::string Text(CWnd* dialog, int id)
    {
        char text[1024] = "";
        ::GetWindowTextA(Item(dialog, id), text, sizeof text);
        return text;
    }
    void Press(CWnd* dialog, int id)
    {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(dialog, id)));
    }
    bool Enabled(CWnd* dialog, int id) { return ::IsWindowEnabled(Item(dialog, id)) != FALSE; }

    // Sets the target, presses button 1 and waits for its status text.
    void RunOnce(CArchiveDlg& dialog, const std::string& target, const char* doneText)
    {
        script.Do("target", [&, target] {
            g_dialog = dialog.GetSafeHwnd();
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), target.c_str());
            Press(&dialog, IDOK);
        });
        script.Wait("done", [&, doneText] { return Text(&dialog, IDC_ARCHIVE_STATUS).find(doneText) != std::string::npos; });
    }

    std::unique_ptr<PlayerEngine> engine;
    ModalScript script;
};

TEST_F(ArchiveDialogs, FilesAndFoldersGoIntoZipOrTarGzByTheExtensionInAnyCase)
{
    const std::string tree = MakeTree("tree", 2, 3000);
    const std::string single = Path("single.txt");
    WriteFile(single, Content("single", 5000));
    ::CreateDirectoryA(Path("out").c_str(), nullptr);
    struct Case {
        const char* archive;
        bool zip;
    };
    const Case cases[] = {{"out\\pack.zip", true}, {"out\\pack.tgz", false}, {"out\\PACK.TGZ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        Jobs({single, tree});
        const std::string archive = Path(c.archive);
        CCompressDlg dialog("Compress file");
        RunOnce(dialog, archive, "Compressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        EXPECT_EQ(IDCANCEL, script.Run(&dialog));
        ASSERT_TRUE(Exists(archive));
        std::string listing;
        if (c.zip) {
            EXPECT_TRUE(Shell("unzip -t '" + UnixPath(archive) + "'", &listing)) << listing;
            ASSERT_TRUE(Shell("zipinfo -1 '" + UnixPath(archive) + "'", &listing));
            std::vector<std::string> names = Lines(listing);
            EXPECT_THAT(names, Contains(StoredName(single)));
            EXPECT_THAT(names, Contains(StoredName(tree + "\\f1.dat")));
            EXPECT_THAT(names, Contains(StoredName(tree + "\\inner\\deep\\f0.dat")));
            // Every subfolder has an entry of its own, named as a folder.
            for (const char* sub : {"\\inner", "\\inner\\deep", "\\empty"})
                EXPECT_THAT(names, Contains(StoredName(tree + sub) + "/"));
            EXPECT_EQ(10u, names.size()) << listing;
        } else {
            EXPECT_EQ("\x1f\x8b", ReadFile(archive).substr(0, 2));
            ASSERT_TRUE(Shell("tar -tzf '" + UnixPath(archive) + "'", &listing));
            // Folders are left out of a tar.gz archive.
            EXPECT_EQ(std::vector<std::string>{"single.txt"}, Lines(listing));
            ASSERT_TRUE(Shell("tar -xzOf '" + UnixPath(archive) + "' single.txt", &listing));
            EXPECT_TRUE(listing == Content("single", 5000));
        }
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// "&Finish" while a file is being added stops the work before the next file
// and leaves no archive: neither under its name nor beside it.
TEST_F(ArchiveDialogs, FinishMidCompressionLeavesNoArchive)
{
    const std::string tree = MakeTree("big", 12, 300000);
    ::CreateDirectoryA(Path("packs").c_str(), nullptr);
    const std::string archive = Path("packs\\big.zip");
    Jobs({tree});
    g_faultKind = zipSourceRead;
    g_countdown = 8;
    CCompressDlg dialog("Compress file");
    script.Do("compress", [&] {
        g_dialog = dialog.GetSafeHwnd();
        ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), archive.c_str());
        Press(&dialog, IDOK);
    });
    EXPECT_EQ(IDCANCEL, script.Run(&dialog));
    EXPECT_EQ(dialog.m_nCancel, 1);
    EXPECT_FALSE(Exists(archive));
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(Path("packs\\*").c_str(), &found);
    int left = 0;
    if (find != INVALID_HANDLE_VALUE) {
        do
            left += found.cFileName[0] != '.';
        while (::FindNextFileA(find, &found));
        ::FindClose(find);
    }
    EXPECT_EQ(0, left);
}

// A disk that fills half-way: the error is shown, the half-written archive is
// gone, "&Compress" works again and the next attempt gives a whole archive.
TEST_F(ArchiveDialogs, AZipErrorIsShownAndTheDialogComesBack)
{
    const std::string tree = MakeTree("tree", 4, 100000);
    const std::string archive = Path("full.zip");
    Jobs({tree});
    g_faultKind = zipArchiveWrite;
    g_countdown = 3;
    g_throw = true;
    CCompressDlg dialog("Compress file");
    script.Do("compress", [&] {
        g_dialog = dialog.GetSafeHwnd();
        ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), archive.c_str());
        Press(&dialog, IDOK);
    });
    script.Do("after the failure", [&] {
        EXPECT_EQ(1u, BoxTexts().size());
        EXPECT_TRUE(Enabled(&dialog, IDOK));
        EXPECT_FALSE(Exists(archive));
        EXPECT_EQ("", Text(&dialog, IDC_ARCHIVE_STATUS));
        EXPECT_FALSE(::IsWindowVisible(Item(&dialog, IDC_ARCHIVE_PROGRESS)));
        Press(&dialog, IDOK);
    });
    script.Wait("done", [&] { return Text(&dialog, IDC_ARCHIVE_STATUS).find("Compressed Ok.") != std::string::npos; });
    script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    std::string out;
    EXPECT_TRUE(Shell("unzip -t '" + UnixPath(archive) + "'", &out)) << out;
    EXPECT_EQ(1u, BoxTexts().size());
}

TEST_F(ArchiveDialogs, AMissingRowStopsBeforeAnythingIsWritten)
{
    const std::string missing = Path("gone.txt");
    const std::string archive = Path("never.zip");
    Jobs({missing});
    CCompressDlg dialog("Compress file");
    script.Do("compress", [&] {
        ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), archive.c_str());
        Press(&dialog, IDOK);
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_EQ(std::vector<std::string>{missing + ":Error in getting file information!"}, BoxTexts());
    EXPECT_FALSE(Exists(archive));
}

class Uncompress : public ArchiveDialogs {
protected:
    void SetUp() override
    {
        ArchiveDialogs::SetUp();
        MakeTree("src", 2, 4000);
        ASSERT_TRUE(Shell("zip -q -r good.zip src && tar -czf good.tgz src/f0.dat src/inner/f1.dat"));
    }
    void ExpectUnpacked(const std::string& folder, const std::vector<std::string>& files)
    {
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            EXPECT_TRUE(ReadFile(folder + "\\" + file) == ReadFile(Path(file)));
        }
    }
};

// Both kinds into one new folder; the ZIP archive is read-only, as on a CD.
TEST_F(Uncompress, BothKindsIntoANewFolderAReadOnlyArchiveIncluded)
{
    ASSERT_TRUE(::SetFileAttributesA(Path("good.zip").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string folder = Path("unpacked\\here");
    Jobs({Path("good.zip"), Path("good.tgz"), Path("src\\f0.dat")});
    CUncompressDlg dialog("Uncompress file");
    script.Do("rows", [&] {
        // Only the archives of the selection are listed.
        EXPECT_EQ(2, static_cast<int>(::SendMessageA(Item(&dialog, IDC_ARCHIVE_LIST), LB_GETCOUNT, 0, 0)));
        EXPECT_EQ("&Uncompress", Text(&dialog, IDOK));
        EXPECT_EQ("To directory:", Text(&dialog, IDC_ARCHIVE_TO_GROUP));
    });
    RunOnce(dialog, folder, "Uncompressed Ok.");
    script.Do("finish", [&] {
        EXPECT_EQ("2 file(s) Uncompressed Ok.", Text(&dialog, IDC_ARCHIVE_STATUS));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    ::SetFileAttributesA(Path("good.zip").c_str(), FILE_ATTRIBUTE_NORMAL);
    ExpectUnpacked(folder, {"src\\f0.dat", "src\\f1.dat", "src\\inner\\deep\\f1.dat", "src\\inner\\f1.dat"});
    // The folder question of the missing target, and nothing else.
    EXPECT_EQ(1u, BoxTexts().size());
}

// A damaged archive and a row of neither kind are reported; the archive after
// them still unpacks and the button comes back.
TEST_F(Uncompress, DamagedAndUnknownRowsAreReportedAndTheOthersGoOn)
{
    std::string damaged = ReadFile(Path("good.zip"));
    damaged.resize(damaged.size() - 30);  // the end of the directory is cut
    ASSERT_TRUE(WriteFile(Path("damaged.zip"), damaged));
    std::string garbled = ReadFile(Path("good.zip"));
    for (size_t i = 200; i < 260 && i < garbled.size(); ++i)
        garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    ASSERT_TRUE(WriteFile(Path("garbled.zip"), garbled));
    ASSERT_TRUE(WriteFile(Path("other.rar"), "Rar!"));
    const std::string folder = Path("out");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    Jobs({Path("damaged.zip"), Path("garbled.zip")});
    CUncompressDlg dialog("Uncompress file");
    script.Do("a row added by hand", [&] {
        ::SendMessageA(Item(&dialog, IDC_ARCHIVE_LIST), LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(Path("other.rar").c_str()));
        ::SendMessageA(Item(&dialog, IDC_ARCHIVE_LIST), LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(Path("good.zip").c_str()));
    });
    RunOnce(dialog, folder, "Uncompressed Ok.");
    script.Do("finish", [&] {
        EXPECT_EQ("1 file(s) Uncompressed Ok.", Text(&dialog, IDC_ARCHIVE_STATUS));
        EXPECT_TRUE(Enabled(&dialog, IDOK));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(3u, boxes.size()) << testing::PrintToString(boxes);
    EXPECT_EQ(Path("damaged.zip") + ":The archive is damaged or not a ZIP archive", boxes[0]);
    EXPECT_THAT(boxes[1], StartsWith(Path("garbled.zip") + ":"));
    EXPECT_EQ(Path("other.rar") + ":Not a zip or tgz archive!", boxes[2]);
    ExpectUnpacked(folder, {"src\\f0.dat", "src\\inner\\deep\\f1.dat"});
}

}  // namespace
