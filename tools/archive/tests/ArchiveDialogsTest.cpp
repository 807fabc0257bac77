// The compress and uncompress dialogs, modal, driven from their own loop:
// archives checked by the peers (unzip -t, zipinfo, GNU tar), "&Finish" and a
// failing disk in the middle of a ZIP archive, read-only and damaged
// archives, and a row of neither kind.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CompressDlg.h"
#include "KovaAppFixture.h"
#include "MessageBoxSeam.h"
#include "HostTool.h"
#include "ModalScript.h"
#include "SmallVolume.h"
#include "PlayerEngine.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "ToolsResource.h"
#include "UncompressDlg.h"
#include "ZipStorage.h"

#include <zlib.h>

#include <dlgs.h>
#include <shlobj.h>

using audreltest::UnixPath;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::ScratchPath;
using kova::testing::WriteFile;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

struct UseRegistry {
    UseRegistry() { kova::appfixture::UseRegistry("KOVA"); }
} useRegistry;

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

// Every file below the folder by its relative path ("/" between levels) with
// its bytes, and every folder as "name/".
void ListTree(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>* entries)
{
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*entries)[prefix + name + "/"] = "";
            ListTree(folder + "\\" + name, prefix + name + "/", entries);
        } else {
            (*entries)[prefix + name] = ReadFile(folder + "\\" + name);
        }
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
}

std::map<std::string, std::string> TreeOf(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    ListTree(folder, "", &entries);
    return entries;
}

// The archive's I/O seam: "&Finish" clicked, or a disk that fills, at the
// n-th read of a source or write of the archive.
HWND g_dialog = nullptr;
int g_countdown = -1;
int g_faultKind = zipSourceRead;
bool g_throw = false;
// The application's notes of working files at the moment the fault came.
std::vector<std::string> g_notedAtFault;

void Fault(int kind, ULONGLONG, UINT)
{
    if (kind != g_faultKind || g_countdown < 0 || g_countdown-- != 0)
        return;
    g_notedAtFault = kova::appfixture::NotedWorkingFiles();
    if (g_throw)
        throw new CFileException(CFileException::diskFull, ERROR_DISK_FULL, "archive");
    ::PostMessageA(g_dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// A ZIP archive written by hand: stored entries whose directory may declare
// other sizes than their data has (what a crafted archive does).
struct CraftedEntry {
    std::string name;
    std::string data;
    uint32_t declared;  // the uncompressed size the directory gives
};

std::string CraftZip(const std::vector<CraftedEntry>& entries)
{
    auto u16 = [](unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; };
    auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
    std::string local, central;
    for (const CraftedEntry& e : entries) {
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        uint32_t offset = static_cast<uint32_t>(local.size());
        std::string common = u16(20) + u16(0) + u16(0) + u16(0) + u16(0x21) + u32(crc) +
                             u32(static_cast<uint32_t>(e.data.size())) + u32(e.declared) +
                             u16(static_cast<unsigned>(e.name.size())) + u16(0);
        local += "PK\3\4" + common + e.name + e.data;
        central += "PK\1\2" + u16(20) + common + u16(0) + u16(0) + u16(0) + u32(0) + u32(offset) + e.name;
    }
    return local + central + "PK\5\6" + u16(0) + u16(0) + u16(static_cast<unsigned>(entries.size())) +
           u16(static_cast<unsigned>(entries.size())) + u32(static_cast<uint32_t>(central.size())) +
           u32(static_cast<uint32_t>(local.size())) + u16(0);
}

// A tar.gz archive written by hand: members whose headers declare the sizes
// given (in GNU's base-256 form, which holds any size), each followed by at
// most one block of data.
std::string CraftTgz(const std::vector<std::pair<std::string, uint64_t>>& members)
{
    std::string tar;
    for (const auto& member : members) {
        unsigned char block[kTarBlock];
        if (!MakeTarHeader(block, member.first, 0, 0))
            return std::string();
        block[124] = 0x80;
        for (int i = 0; i < 11; ++i)
            block[135 - i] = static_cast<unsigned char>(i < 8 ? member.second >> (8 * i) : 0);
        std::memset(block + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char b : block)
            sum += b;
        std::snprintf(reinterpret_cast<char*>(block) + 148, 8, "%06o", sum);
        block[155] = ' ';
        tar += std::string(reinterpret_cast<char*>(block), kTarBlock);
        tar += std::string(kTarBlock, 'd');
    }
    tar += std::string(2 * kTarBlock, '\0');
    uLongf size = compressBound(static_cast<uLong>(tar.size())) + 64;
    std::string gz(size, '\0');
    z_stream z = {};
    // windowBits 31: the gzip wrapper.
    if (deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    z.next_in = reinterpret_cast<Bytef*>(&tar[0]);
    z.avail_in = static_cast<uInt>(tar.size());
    z.next_out = reinterpret_cast<Bytef*>(&gz[0]);
    z.avail_out = static_cast<uInt>(gz.size());
    int done = deflate(&z, Z_FINISH);
    gz.resize(z.total_out);
    deflateEnd(&z);
    return done == Z_STREAM_END ? gz : std::string();
}

class ArchiveDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        kova::appfixture::BuildFileTypes();
        engine.reset(new PlayerEngine);
        kova::appfixture::SetEngine(engine.get());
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
        KovaJobs().ClearJobList();
        kova::appfixture::SetEngine(nullptr);
    }

    void Jobs(const std::vector<std::string>& sources)
    {
        KovaJobs().ClearJobList();
        for (const std::string& source : sources)
            KovaJobs().Add(std::make_unique<ConvertJob>(source.c_str()));
    }
    // A folder "tree" with files at two depths and an empty folder.
    std::string MakeTree(const std::string& name, int filesPerFolder, size_t size)
    {
        std::string root = ScratchPath(name);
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

// Every row goes in, a folder with its tree and an entry of its own, stored
// below the rows' common parent; ".tgz" and ".tar.gz" in any case make
// tar.gz, with a name past the tar header's 100 characters in GNU's long-name
// form. The peers list the same names and unpack the same files.
TEST_F(ArchiveDialogs, EveryRowGoesInUnderItsNameBelowTheRowsParent)
{
    ::CreateDirectoryA(ScratchPath("rows").c_str(), nullptr);
    const std::string tree = MakeTree("rows\\tree", 2, 3000);
    const std::string longName = std::string(120, 'l') + ".txt";
    WriteFile(tree + "\\inner\\" + longName, "long");
    const std::string single = ScratchPath("rows\\single.txt");
    WriteFile(single, Content("single", 5000));
    ::CreateDirectoryA(ScratchPath("out").c_str(), nullptr);
    const std::vector<std::string> names = {
        "single.txt", "tree/", "tree/f0.dat", "tree/f1.dat", "tree/empty/", "tree/inner/", "tree/inner/f0.dat",
        "tree/inner/f1.dat", "tree/inner/" + longName, "tree/inner/deep/", "tree/inner/deep/f0.dat",
        "tree/inner/deep/f1.dat"};
    struct Case {
        const char* archive;
        bool zip;
    };
    const Case cases[] = {
        {"out\\pack.zip", true}, {"out\\pack.tgz", false}, {"out\\PACK2.TGZ", false}, {"out\\music.tar.gz", false}};
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        Jobs({single, tree});
        const std::string archive = ScratchPath(c.archive);
        CCompressDlg dialog("Compress file");
        RunOnce(dialog, archive, "Compressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        EXPECT_EQ(IDCANCEL, script.Run(&dialog));
        EXPECT_TRUE(BoxTexts().empty());
        std::string listing;
        const std::string unpacked = ScratchPath(std::string(c.archive) + ".peer");
        ::CreateDirectoryA(unpacked.c_str(), nullptr);
        if (c.zip) {
            EXPECT_EQ("PK", ReadFile(archive).substr(0, 2));
            ASSERT_TRUE(audreltest::Shell("zipinfo -1 '" + UnixPath(archive) + "'", &listing)) << listing;
            ASSERT_TRUE(audreltest::Shell("unzip -q '" + UnixPath(archive) + "' -d '" + UnixPath(unpacked) + "'"));
        } else {
            EXPECT_EQ("\x1f\x8b", ReadFile(archive).substr(0, 2));
            ASSERT_TRUE(audreltest::Shell("tar -tzf '" + UnixPath(archive) + "'", &listing)) << listing;
            ASSERT_TRUE(audreltest::Shell("tar -xzf '" + UnixPath(archive) + "' -C '" + UnixPath(unpacked) + "'"));
        }
        EXPECT_THAT(Lines(listing), testing::UnorderedElementsAreArray(names));
        EXPECT_EQ(TreeOf(ScratchPath("rows")), TreeOf(unpacked));
    }
}

// A folder packed into an archive inside itself: the archive, an older one of
// its name and the file it is written to meanwhile stay out of the walk.
TEST_F(ArchiveDialogs, AnArchiveInsideTheFolderItPacksLeavesItselfOut)
{
    for (const char* name : {"self.zip", "self.tgz"}) {
        script = ModalScript();
        SCOPED_TRACE(name);
        const std::string tree = MakeTree(std::string("inside-") + name, 1, 2000);
        const std::string archive = tree + "\\" + name;
        ASSERT_TRUE(WriteFile(archive, "an older archive"));
        std::map<std::string, std::string> before = TreeOf(tree);
        before.erase(name);
        Jobs({tree});
        CCompressDlg dialog("Compress file");
        RunOnce(dialog, archive, "Compressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        EXPECT_TRUE(BoxTexts().empty());
        // Nothing beside the folder's own files and the new archive is left there.
        std::map<std::string, std::string> after = TreeOf(tree);
        ASSERT_EQ(1u, after.count(name));
        after.erase(name);
        EXPECT_EQ(before, after);
        const std::string unpacked = tree + ".peer";
        ::CreateDirectoryA(unpacked.c_str(), nullptr);
        ASSERT_TRUE(audreltest::Shell(std::string(name[5] == 'z' ? "unzip -q '" : "tar -xzf '") + UnixPath(archive) +
                          (name[5] == 'z' ? "' -d '" : "' -C '") + UnixPath(unpacked) + "'"));
        std::map<std::string, std::string> packed;
        for (const auto& entry : before)
            packed[std::string("inside-") + name + "/" + entry.first] = entry.second;
        packed[std::string("inside-") + name + "/"] = "";
        EXPECT_EQ(packed, TreeOf(unpacked));
    }
}

// A file of the user's named as the archive's working file ("keep.tgz.part")
// is neither written over nor taken for the working file: it goes into the
// archive as any other file, and stays as it was.
TEST_F(ArchiveDialogs, AUsersFileNamedLikeTheWorkingFileSurvives)
{
    const std::string tree = ScratchPath("keep");
    ::CreateDirectoryA(tree.c_str(), nullptr);
    WriteFile(tree + "\\a.txt", Content("a", 3000));
    for (const char* name : {"keep.tgz.part", "keep.tgz.2.part"})
        WriteFile(tree + "\\" + name, std::string("the user's own ") + name);
    std::map<std::string, std::string> before = TreeOf(tree);
    Jobs({tree});
    const std::string archive = tree + "\\keep.tgz";
    CCompressDlg dialog("Compress file");
    RunOnce(dialog, archive, "Compressed Ok.");
    script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
    std::map<std::string, std::string> after = TreeOf(tree);
    ASSERT_EQ(1u, after.count("keep.tgz"));
    after.erase("keep.tgz");
    EXPECT_EQ(before, after);
    const std::string unpacked = ScratchPath("keep.peer");
    ::CreateDirectoryA(unpacked.c_str(), nullptr);
    ASSERT_TRUE(audreltest::Shell("tar -xzf '" + UnixPath(archive) + "' -C '" + UnixPath(unpacked) + "'"));
    std::map<std::string, std::string> packed = {{"keep/", ""}};
    for (const auto& entry : before)
        packed["keep/" + entry.first] = entry.second;
    EXPECT_EQ(packed, TreeOf(unpacked));
}

// A row that cannot go in is named with the reason before anything is said
// done: the archive itself as a row, a file another program holds locked.
TEST_F(ArchiveDialogs, ARowThatCannotGoInIsNamedWithItsReason)
{
    ::CreateDirectoryA(ScratchPath("refused").c_str(), nullptr);
    ::CreateDirectoryA(ScratchPath("refused\\held").c_str(), nullptr);
    const std::string kept = ScratchPath("refused\\kept.txt");
    const std::string locked = ScratchPath("refused\\held\\locked.txt");
    WriteFile(kept, "kept");
    WriteFile(locked, "locked");
    const std::string archive = ScratchPath("refused\\pack.tgz");
    ASSERT_TRUE(WriteFile(archive, "an older archive"));
    struct Case {
        std::vector<std::string> rows;
        std::string box;
    } cases[] = {
        {{kept, archive}, archive + ":This is the archive being written!"},
        // Found by the walk of a folder row, after the rows were checked.
        {{kept, ScratchPath("refused\\held")}, locked + ":The file cannot be read!"},
        {{kept, locked}, locked + ":Error in getting file information!"},
    };
    HANDLE hold = ::CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.box);
        kova::testing::ClearMessageBoxes();
        Jobs(c.rows);
        CCompressDlg dialog("Compress file");
        script.Do("compress", [&] {
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), archive.c_str());
            Press(&dialog, IDOK);
        });
        script.Wait("ended", [&] { return Enabled(&dialog, IDOK); });
        script.Do("finish", [&] {
            EXPECT_EQ("", Text(&dialog, IDC_ARCHIVE_STATUS));
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ(std::vector<std::string>{c.box}, BoxTexts());
        EXPECT_EQ("an older archive", ReadFile(archive));
    }
    ::CloseHandle(hold);
}

// A subfolder whose contents cannot be listed (a path of 259 characters: a
// folder, but its listing's "\\*" passes the limit of the system's calls) is
// named to the user, in place of "Compressed Ok.", in both kinds of archive;
// what could be read is in the archive.
TEST_F(ArchiveDialogs, ASubfolderThatCannotBeListedIsNamed)
{
    const std::string root = ScratchPath("walk");
    ::CreateDirectoryA(root.c_str(), nullptr);
    ASSERT_TRUE(WriteFile(root + "\\top.txt", "top"));
    const std::string leaf = std::string(259 - root.size() - 1, 'd');
    const std::string sub = root + "\\" + leaf;
    ASSERT_TRUE(audreltest::Shell("mkdir -p '" + UnixPath(sub) + "' && printf inner > '" + UnixPath(sub) + "/inner.txt'"));
    struct Case {
        const char* archive;
        const char* list;  // the peer's listing of its names, one a line
    } cases[] = {{"walk.zip", "unzip -Z1 walk.zip"}, {"walk.tgz", "tar -tzf walk.tgz"}};
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        kova::testing::ClearMessageBoxes();
        Jobs({root});
        CCompressDlg dialog("Compress file");
        script.Do("compress", [&] {
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), ScratchPath(c.archive).c_str());
            Press(&dialog, IDOK);
        });
        script.Wait("ended", [&] { return Enabled(&dialog, IDOK); });
        script.Do("finish", [&] {
            EXPECT_EQ("", Text(&dialog, IDC_ARCHIVE_STATUS));
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ(std::vector<std::string>{ScratchPath(c.archive) + ":These folders could not be read and were left out:\n" + sub},
                  BoxTexts());
        std::string listing;
        ASSERT_TRUE(audreltest::Shell(c.list, &listing));
        std::vector<std::string> names = Lines(listing);
        std::sort(names.begin(), names.end());
        EXPECT_EQ((std::vector<std::string>{"walk/", "walk/" + leaf + "/", "walk/top.txt"}), names);
    }
}

// "&Finish" while a file is being added stops the work before the next file
// and leaves no archive: neither under its name nor beside it.
TEST_F(ArchiveDialogs, FinishMidCompressionLeavesNoArchive)
{
    const std::string tree = MakeTree("big", 12, 300000);
    ::CreateDirectoryA(ScratchPath("packs").c_str(), nullptr);
    const std::string archive = ScratchPath("packs\\big.zip");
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
    HANDLE find = ::FindFirstFileA(ScratchPath("packs\\*").c_str(), &found);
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
    const std::string archive = ScratchPath("full.zip");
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
    script.Wait("ended", [&] { return Enabled(&dialog, IDOK); });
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
    EXPECT_TRUE(audreltest::Shell("unzip -t '" + UnixPath(archive) + "'", &out)) << out;
    EXPECT_EQ(1u, BoxTexts().size());
}

// A real disk too small for the archive, where the user's backup of that name
// already lies: the failure is shown and the old backup stays byte for byte,
// with nothing of the attempt left beside it.
TEST_F(ArchiveDialogs, ADiskTooSmallKeepsTheBackupThatWasThere)
{
    SmallVolume volume(512);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    // 900 KB that no compression makes smaller.
    const std::string tree = ScratchPath("big");
    ::CreateDirectoryA(tree.c_str(), nullptr);
    unsigned x = 12345;
    for (int i = 0; i < 3; ++i) {
        std::string bytes(300000, '\0');
        for (char& c : bytes)
            c = static_cast<char>((x = x * 1103515245u + 12345u) >> 23);
        ASSERT_TRUE(WriteFile(tree + "\\part" + std::to_string(i) + ".bin", bytes));
    }
    const std::string old = "the user's backup of last week";
    for (const char* name : {"backup.zip", "backup.tgz"}) {
        SCOPED_TRACE(name);
        script = ModalScript();
        kova::testing::ClearMessageBoxes();
        const std::string archive = volume.Root() + name;
        ASSERT_TRUE(WriteFile(archive, old));
        Jobs({tree});
        CCompressDlg dialog("Compress file");
        script.Do("compress", [&] {
            g_dialog = dialog.GetSafeHwnd();
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), archive.c_str());
            Press(&dialog, IDOK);
        });
        script.Wait("told", [&] { return !BoxTexts().empty(); });
        script.Do("finish", [&] {
            EXPECT_EQ(std::string::npos, Text(&dialog, IDC_ARCHIVE_STATUS).find("Ok"));
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ(1u, BoxTexts().size());
        EXPECT_EQ(old, ReadFile(archive));
        std::map<std::string, std::string> left;
        ListTree(volume.Root().substr(0, 2), "", &left);
        EXPECT_EQ((std::map<std::string, std::string>{{name, old}}), left);
        ::DeleteFileA(archive.c_str());
    }
}

// The names an archive is written under until it is whole are noted for the
// next start while they are there; a stop or a failure leaves the user's
// earlier archive byte for byte, and neither a working file nor its note.
TEST_F(ArchiveDialogs, AStoppedArchiveKeepsTheEarlierOneAndLeavesNoWorkingName)
{
    const std::string tree = MakeTree("big", 6, 200000);
    const std::string old = "the user's archive of last week";
    const std::vector<std::string> notedBefore = kova::appfixture::NotedWorkingFiles();
    struct Case {
        const char* name;
        bool finish;  // "&Finish" mid-way (ZIP), else a source held by another program
    };
    for (const Case& c : {Case{"packs.zip", true}, Case{"packs.tgz", false}, Case{"held.zip", false}}) {
        SCOPED_TRACE(c.name);
        script = ModalScript();
        kova::testing::ClearMessageBoxes();
        g_notedAtFault.clear();
        const std::string folder = ScratchPath(std::string("out_") + c.name);
        ::CreateDirectoryA(folder.c_str(), nullptr);
        const std::string archive = folder + "\\" + c.name;
        ASSERT_TRUE(WriteFile(archive, old));
        Jobs({tree});
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.finish) {
            g_faultKind = zipSourceRead;
            g_countdown = 4;
        } else {
            held = ::CreateFileA((tree + "\\inner\\f2.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, held);
        }
        CCompressDlg dialog("Compress file");
        script.Do("compress", [&] {
            g_dialog = dialog.GetSafeHwnd();
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), archive.c_str());
            Press(&dialog, IDOK);
        });
        if (!c.finish) {
            script.Wait("told", [&] { return !BoxTexts().empty(); });
            script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        }
        script.Run(&dialog);
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        g_countdown = -1;
        if (c.finish) {
            // Mid-write the working file is there, beside the archive, and noted.
            ASSERT_EQ(notedBefore.size() + 1, g_notedAtFault.size());
            std::string working;
            for (const std::string& noted : g_notedAtFault)
                if (std::find(notedBefore.begin(), notedBefore.end(), noted) == notedBefore.end())
                    working = noted;
            EXPECT_THAT(working, StartsWith(folder + "\\~~rrrp~"));
        } else {
            EXPECT_THAT(BoxTexts(), testing::ElementsAre(HasSubstr("f2.dat:")));
        }
        EXPECT_EQ(old, ReadFile(archive));
        EXPECT_EQ((std::map<std::string, std::string>{{c.name, old}}), TreeOf(folder));
        EXPECT_EQ(notedBefore, kova::appfixture::NotedWorkingFiles());
    }
}

// Another thread that asks the dialog (WM_NULL) again and again, as the
// system asks a window whether it hangs, and keeps the longest wait for an
// answer.
struct Asker {
    HWND dialog = nullptr;
    HANDLE quit = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    std::atomic<DWORD> longest{0};
    std::atomic<int> asks{0};
    // Off once the test's own step ends the dialog: its closing is not timed.
    std::atomic<bool> timing{true};

    static DWORD WINAPI Run(void* self)
    {
        auto* a = static_cast<Asker*>(self);
        // A question every 10 ms, until told to quit.
        do {
            const DWORD before = ::GetTickCount();
            DWORD_PTR answer = 0;
            ::SendMessageTimeoutA(a->dialog, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
            const DWORD took = ::GetTickCount() - before;
            if (!a->timing)
                continue;
            if (took > a->longest)
                a->longest = took;
            ++a->asks;
        } while (::WaitForSingleObject(a->quit, 10) == WAIT_TIMEOUT);
        return 0;
    }
    void Start(HWND window)
    {
        dialog = window;
        thread = ::CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    // After the dialog has gone: a question to it then comes back at once.
    void Stop()
    {
        ::SetEvent(quit);
        if (thread) {
            ::WaitForSingleObject(thread, 10000);
            ::CloseHandle(thread);
            thread = nullptr;
        }
    }
    ~Asker()
    {
        Stop();
        ::CloseHandle(quit);
    }
};

// While a big archive of either kind packs, the dialog answers at once and
// its progress bar moves; "&Finish" half-way stops the packing, and the
// user's earlier archive stays byte for byte, with no working file beside it
// and no note of one. The packing once ran on the dialog's own thread: a
// tar.gz held the dialog deaf until it was written, over the earlier archive.
TEST_F(ArchiveDialogs, TheDialogAnswersWhileABigArchivePacksAndStopsHalfWay)
{
    const std::string tree = MakeTree("answering", 6, 1500000);
    const std::string old = "the user's archive of last week";
    const std::vector<std::string> notedBefore = kova::appfixture::NotedWorkingFiles();
    struct Case {
        const char* name;
        bool stop;  // "&Finish" half-way, else packed whole
    } cases[] = {{"whole.zip", false}, {"whole.tgz", false}, {"stopped.zip", true}, {"stopped.tgz", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = ModalScript();
        kova::testing::ClearMessageBoxes();
        const std::string folder = ScratchPath(std::string("answer_") + c.name);
        ::CreateDirectoryA(folder.c_str(), nullptr);
        const std::string archive = folder + "\\" + c.name;
        ASSERT_TRUE(WriteFile(archive, old));
        Jobs({tree});
        Asker asker;
        CCompressDlg dialog("Compress file");
        script.Do("compress", [&] {
            asker.Start(dialog.GetSafeHwnd());
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), archive.c_str());
            Press(&dialog, IDOK);
        });
        // The bar has moved while the packing still runs.
        script.Wait("under way", [&] {
            return !Enabled(&dialog, IDOK) &&
                   ::SendMessageA(Item(&dialog, IDC_ARCHIVE_PROGRESS), PBM_GETPOS, 0, 0) >= 2;
        });
        if (c.stop) {
            script.Do("finish half-way", [&] {
                asker.timing = false;
                Press(&dialog, IDCANCEL);
            });
        } else {
            script.Wait("done", [&] { return Text(&dialog, IDC_ARCHIVE_STATUS).find("Compressed Ok.") != std::string::npos; });
            script.Do("finish", [&] {
                asker.timing = false;
                Press(&dialog, IDCANCEL);
            });
        }
        EXPECT_EQ(IDCANCEL, script.Run(&dialog, 60000));
        asker.Stop();
        EXPECT_GT(asker.asks, 1);
        // The dialog's own work between two questions is a few milliseconds;
        // the bound leaves room for a machine loaded past its cores, and is
        // far below the seconds the packing takes.
        EXPECT_LT(asker.longest, 500u);
        EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
        EXPECT_EQ(notedBefore, kova::appfixture::NotedWorkingFiles());
        // Names only: a failure prints no archive of megabytes.
        std::map<std::string, std::string> left = TreeOf(folder);
        std::vector<std::string> names;
        for (const auto& entry : left)
            names.push_back(entry.first);
        EXPECT_EQ(std::vector<std::string>{c.name}, names);
        if (c.stop) {
            EXPECT_TRUE(left[c.name] == old) << "the earlier archive was replaced";
        } else {
            EXPECT_TRUE(left[c.name] != old) << "the earlier archive stayed";
            std::string listing;
            EXPECT_TRUE(audreltest::Shell(std::string(c.name[6] == 'z' ? "unzip -tq '" : "tar -tzf '") +
                                              UnixPath(archive) + "'",
                                          &listing))
                << listing;
        }
    }
}

TEST_F(ArchiveDialogs, AMissingRowStopsBeforeAnythingIsWritten)
{
    const std::string missing = ScratchPath("gone.txt");
    const std::string archive = ScratchPath("never.zip");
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
        ASSERT_TRUE(audreltest::Shell("zip -q -r good.zip src && tar -czf good.tgz src/f0.dat src/inner/f1.dat"));
    }
    void ExpectUnpacked(const std::string& folder, const std::vector<std::string>& files)
    {
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            EXPECT_TRUE(ReadFile(folder + "\\" + file) == ReadFile(ScratchPath(file)));
        }
    }
};

// Both kinds into one new folder; the ZIP archive is read-only, as on a CD.
TEST_F(Uncompress, BothKindsIntoANewFolderAReadOnlyArchiveIncluded)
{
    ASSERT_TRUE(::SetFileAttributesA(ScratchPath("good.zip").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string folder = ScratchPath("unpacked\\here");
    Jobs({ScratchPath("good.zip"), ScratchPath("good.tgz"), ScratchPath("src\\f0.dat")});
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
    ::SetFileAttributesA(ScratchPath("good.zip").c_str(), FILE_ATTRIBUTE_NORMAL);
    ExpectUnpacked(folder, {"src\\f0.dat", "src\\f1.dat", "src\\inner\\deep\\f1.dat", "src\\inner\\f1.dat"});
    // The folder question of the missing target, and the question before the
    // tarball replaces the two files the ZIP archive put there (Yes).
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(2u, boxes.size()) << testing::PrintToString(boxes);
    EXPECT_EQ(ScratchPath("good.tgz") + ":These files are in the folder already:\nsrc\\f0.dat\nsrc\\inner\\f1.dat\n"
                                 "Replace them? (No keeps them and unpacks the rest.)",
              boxes[1]);
}

// A damaged archive and a row of neither kind are reported; the archive after
// them still unpacks and the button comes back.
TEST_F(Uncompress, DamagedAndUnknownRowsAreReportedAndTheOthersGoOn)
{
    std::string damaged = ReadFile(ScratchPath("good.zip"));
    damaged.resize(damaged.size() - 30);  // the end of the directory is cut
    ASSERT_TRUE(WriteFile(ScratchPath("damaged.zip"), damaged));
    std::string garbled = ReadFile(ScratchPath("good.zip"));
    for (size_t i = 200; i < 260 && i < garbled.size(); ++i)
        garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    ASSERT_TRUE(WriteFile(ScratchPath("garbled.zip"), garbled));
    ASSERT_TRUE(WriteFile(ScratchPath("other.rar"), "Rar!"));
    const std::string folder = ScratchPath("out");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    Jobs({ScratchPath("damaged.zip"), ScratchPath("garbled.zip")});
    CUncompressDlg dialog("Uncompress file");
    script.Do("a row added by hand", [&] {
        ::SendMessageA(Item(&dialog, IDC_ARCHIVE_LIST), LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(ScratchPath("other.rar").c_str()));
        ::SendMessageA(Item(&dialog, IDC_ARCHIVE_LIST), LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(ScratchPath("good.zip").c_str()));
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
    EXPECT_EQ(ScratchPath("damaged.zip") + ":The archive is damaged or not a ZIP archive", boxes[0]);
    EXPECT_THAT(boxes[1], StartsWith(ScratchPath("garbled.zip") + ":"));
    EXPECT_EQ(ScratchPath("other.rar") + ":Not a zip or tgz archive!", boxes[2]);
    ExpectUnpacked(folder, {"src\\f0.dat", "src\\inner\\deep\\f1.dat"});
}

// Archives of GNU tar in its three formats, and one of our own, come out with
// their folders: a folder of one level, sub-folders, names past 100
// characters (GNU's long names, POSIX's extended headers, ustar's prefix).
TEST_F(Uncompress, TarballsComeOutWithTheirFolders)
{
    ::CreateDirectoryA(ScratchPath("tb").c_str(), nullptr);
    MakeTree("tb\\music", 1, 3000);
    const std::string deep = std::string(70, 'd');
    ::CreateDirectoryA(ScratchPath("tb\\music\\" + deep).c_str(), nullptr);
    WriteFile(ScratchPath("tb\\music\\" + deep + "\\" + std::string(60, 'f') + ".txt"), "deep");
    ::CreateDirectoryA(ScratchPath("tb\\flat").c_str(), nullptr);
    WriteFile(ScratchPath("tb\\flat\\only.txt"), "only");
    ASSERT_TRUE(audreltest::Shell("(cd tb && tar --format=gnu -czf ../gnu.tgz music flat && "
                      "tar --format=posix -czf ../posix.tar.gz music flat && "
                      "tar --format=ustar -czf ../ustar.TGZ music flat && tar -czf ../one.tgz flat)"));
    // Ours: the same two folders through the compress dialog.
    Jobs({ScratchPath("tb\\music"), ScratchPath("tb\\flat")});
    {
        CCompressDlg dialog("Compress file");
        RunOnce(dialog, ScratchPath("ours.tgz"), "Compressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
    }
    std::map<std::string, std::string> both = TreeOf(ScratchPath("tb"));
    std::map<std::string, std::string> flat;
    for (const auto& entry : both)
        if (entry.first.compare(0, 5, "flat/") == 0)
            flat[entry.first] = entry.second;
    struct Case {
        const char* archive;
        const std::map<std::string, std::string>& tree;
    } cases[] = {{"gnu.tgz", both}, {"posix.tar.gz", both}, {"ustar.TGZ", both}, {"ours.tgz", both}, {"one.tgz", flat}};
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        const std::string folder = ScratchPath(std::string("tb-out-") + c.archive);
        Jobs({ScratchPath(c.archive)});
        CUncompressDlg dialog("Uncompress file");
        script.Do("rows", [&] {
            // Chosen in the explorer, every ending is listed.
            EXPECT_EQ(1, static_cast<int>(::SendMessageA(Item(&dialog, IDC_ARCHIVE_LIST), LB_GETCOUNT, 0, 0)));
        });
        RunOnce(dialog, folder, "Uncompressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        EXPECT_EQ(c.tree, TreeOf(folder));
        // The folder question of the missing target, and nothing else.
        EXPECT_EQ(1u, BoxTexts().size()) << testing::PrintToString(BoxTexts());
        kova::testing::ClearMessageBoxes();
    }
}

// "&Finish" while one big entry comes out stops it part-way, of either kind:
// the dialog is gone within about a second, nothing of the entry is left in
// the folder, and the user's earlier file of its name, which the user agreed
// to replace, is as it was. A stop once waited for the entry's end, and the
// entry then took the user's file all the same.
TEST_F(Uncompress, AStopDuringABigEntryEndsSoonAndLeavesTheUsersFile)
{
    // A quarter of a gigabyte of one random kilobyte over and over: packed
    // small (though not past the ratio a ZIP entry may have), but seconds of
    // writing to unpack. A plain ZIP entry: no Zip64 record, which Kova
    // leaves out.
    ASSERT_TRUE(audreltest::Shell("python3 -c 'import os, sys; sys.stdout.buffer.write(os.urandom(1024) * 262144)' "
                                  "> big.dat && zip -q -1 -fz- big.zip big.dat && "
                                  "tar -cf - big.dat | gzip -1 > big.tgz && rm big.dat"));
    const std::string old = "the user's big.dat of last week";
    const std::vector<std::string> notedBefore = kova::appfixture::NotedWorkingFiles();
    for (const char* kind : {"big.zip", "big.tgz"}) {
        SCOPED_TRACE(kind);
        script = ModalScript();
        kova::testing::ClearMessageBoxes();
        const std::string folder = ScratchPath(std::string("stop-") + kind);
        ::CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteFile(folder + "\\big.dat", old));
        // Anything beside the user's file: the entry's working file, or the
        // tar.gz's staging folder.
        auto names = [&] {
            std::vector<std::string> found;
            WIN32_FIND_DATAA data;
            HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
            if (find == INVALID_HANDLE_VALUE)
                return found;
            do {
                if (std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0)
                    found.push_back(data.cFileName);
            } while (::FindNextFileA(find, &data));
            ::FindClose(find);
            return found;
        };
        Jobs({ScratchPath(kind)});
        CUncompressDlg dialog("Uncompress file");
        DWORD stopped = 0;
        script.Do("uncompress", [&] {
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), folder.c_str());
            Press(&dialog, IDOK);
        });
        script.Wait("under way", [&] { return names().size() > 1; });
        script.Do("finish part-way", [&] {
            stopped = ::GetTickCount();
            Press(&dialog, IDCANCEL);
        });
        EXPECT_EQ(IDCANCEL, script.Run(&dialog, 60000));
        EXPECT_LT(::GetTickCount() - stopped, 1500u);
        EXPECT_EQ(std::vector<std::string>{"big.dat"}, names());
        EXPECT_TRUE(ReadFile(folder + "\\big.dat") == old) << "the user's file was replaced";
        // The question before the user's file is replaced (Yes), and nothing after the stop.
        EXPECT_EQ(1u, BoxTexts().size()) << testing::PrintToString(BoxTexts());
        EXPECT_EQ(notedBefore, kova::appfixture::NotedWorkingFiles());
    }
}

// Links and special files are named and left out, as are names that would
// leave the target folder; everything else still comes out, and nothing is
// written beside the folder.
TEST_F(Uncompress, LinksDevicesAndOutsideNamesAreNamedAndLeftOut)
{
    const std::string src = ScratchPath("odd\\inner");
    ::CreateDirectoryA(ScratchPath("odd").c_str(), nullptr);
    ::CreateDirectoryA(src.c_str(), nullptr);
    WriteFile(src + "\\good.txt", "good");
    WriteFile(src + "\\abs.txt", "absolute");
    WriteFile(ScratchPath("odd\\escape.txt"), "escape");
    ASSERT_TRUE(audreltest::Shell("(cd odd/inner && ln -s good.txt soft && ln good.txt hard && mkfifo pipe && "
                      "tar -P --transform 's,.*/abs[.]txt$,/abs.txt,' -czf ../../odd.tgz "
                      "good.txt soft hard pipe ../escape.txt $(pwd)/abs.txt)"));
    const std::string parent = ScratchPath("odd-out");
    ::CreateDirectoryA(parent.c_str(), nullptr);
    const std::string folder = parent + "\\target";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    Jobs({ScratchPath("odd.tgz")});
    CUncompressDlg dialog("Uncompress file");
    RunOnce(dialog, folder, "Uncompressed Ok.");
    script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    std::map<std::string, std::string> expected = {{"target/", ""}, {"target/good.txt", "good"}};
    EXPECT_EQ(expected, TreeOf(parent));
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(1u, boxes.size());
    // The absolute name is stored short: a long one is shown cut, and the
    // test folder's length differs from machine to machine.
    EXPECT_EQ(ScratchPath("odd.tgz") + ":These entries were left out:\nsoft (a link)\nhard (a link)\npipe (a device)\n"
                                "../escape.txt (a name outside the folder)\n/abs.txt (a name outside the folder)",
              boxes[0]);
}

// A hard link whose header declares its file's size (as Python's tarfile
// and old writers leave it) carries no data, as GNU tar reads it: the member
// after it comes out and the link is named as left out. The size was once
// taken for data, and the whole archive failed with a bare "Error!".
TEST_F(Uncompress, AHardLinkThatDeclaresASizeIsNamedAndTheRestComesOut)
{
    WriteFile(ScratchPath("hard.py"), "import io, tarfile\n"
                                      "t = tarfile.open('hard.tgz', 'w:gz', format=tarfile.GNU_FORMAT)\n"
                                      "def add(name, data=b'', **fields):\n"
                                      "    info = tarfile.TarInfo(name)\n"
                                      "    info.size = len(data)\n"
                                      "    for key, value in fields.items():\n"
                                      "        setattr(info, key, value)\n"
                                      "    t.addfile(info, io.BytesIO(data) if data else None)\n"
                                      "add('a.txt', b'first')\n"
                                      "add('hard', type=tarfile.LNKTYPE, linkname='a.txt', size=5)\n"
                                      "add('b.txt', b'after the link')\n"
                                      "t.close()\n");
    ASSERT_TRUE(audreltest::Shell("python3 hard.py"));
    const std::string parent = ScratchPath("hard-out");
    ::CreateDirectoryA(parent.c_str(), nullptr);
    const std::string folder = parent + "\\target";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    Jobs({ScratchPath("hard.tgz")});
    CUncompressDlg dialog("Uncompress file");
    RunOnce(dialog, folder, "Uncompressed Ok.");
    script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    std::map<std::string, std::string> expected = {
        {"target/", ""}, {"target/a.txt", "first"}, {"target/b.txt", "after the link"}};
    EXPECT_EQ(expected, TreeOf(parent));
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(ScratchPath("hard.tgz") + ":These entries were left out:\nhard (a link)", boxes[0]);
}

// Archives that declare more than the folder's disk can take (less a
// reserve) write nothing and say so: a ZIP whose thousand entries each claim
// 4 GB, and a tar.gz whose second member's header claims a terabyte.
TEST_F(Uncompress, AnArchiveLargerThanTheFreeSpaceWritesNothing)
{
    std::vector<CraftedEntry> bomb;
    for (int i = 0; i < 1000; ++i)
        bomb.push_back({"bomb/part" + std::to_string(i) + ".bin", "tiny", 0xFFFFFFF0u});
    ASSERT_TRUE(WriteFile(ScratchPath("bomb.zip"), CraftZip(bomb)));
    ASSERT_TRUE(WriteFile(ScratchPath("bomb.tgz"), CraftTgz({{"small.txt", 4}, {"huge.bin", 1ull << 40}})));
    const std::string folder = ScratchPath("bombed");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* archive : {"bomb.zip", "bomb.tgz"}) {
        script = ModalScript();
        SCOPED_TRACE(archive);
        kova::testing::ClearMessageBoxes();
        Jobs({ScratchPath(archive)});
        CUncompressDlg dialog("Uncompress file");
        script.Do("uncompress", [&] {
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), folder.c_str());
            Press(&dialog, IDOK);
        });
        script.Wait("ended", [&] { return Enabled(&dialog, IDOK); });
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
        EXPECT_THAT(boxes[0], StartsWith(ScratchPath(archive) +
                                         ":There is not enough free space in the folder to unpack this archive!\nIt holds "));
        // The size in kilobytes as the file list shows sizes: 4 TB is not
        // cut to what an int holds.
        if (std::string(archive) == "bomb.zip") {
            EXPECT_THAT(boxes[0], HasSubstr("It holds 4,194,303,985 KB, "));
        }
        EXPECT_TRUE(TreeOf(folder).empty()) << testing::PrintToString(TreeOf(folder));
    }
}

// Entries whose path would leave the folder, by ".." or through a link that
// is already in the folder, are named and left out; the rest comes out, and
// nothing lands outside the folder.
TEST_F(Uncompress, EntriesThatWouldLeaveTheFolderAreNamedAndTheRestComesOut)
{
    ASSERT_TRUE(WriteFile(ScratchPath("escape.zip"),
                          CraftZip({{"good.txt", "good", 4},
                                    {"../evil.txt", "evil", 4},
                                    {"sub/../../evil2.txt", "evil", 4},
                                    {"link/through.txt", "through", 7},
                                    {"sub/inner.txt", "inner", 5},
                                    {"aux.txt", "device", 6},
                                    {"name./dot.txt", "dot", 3}})));
    ::CreateDirectoryA(ScratchPath("esc").c_str(), nullptr);
    ::CreateDirectoryA(ScratchPath("esc\\link").c_str(), nullptr);
    ::CreateDirectoryA(ScratchPath("esc\\sub").c_str(), nullptr);
    WriteFile(ScratchPath("esc\\good.txt"), "good");
    WriteFile(ScratchPath("esc\\link\\through.txt"), "through");
    WriteFile(ScratchPath("esc\\sub\\inner.txt"), "inner");
    ASSERT_TRUE(audreltest::Shell("(cd esc && tar -czf ../escape.tgz good.txt link sub)"));
    struct Case {
        const char* archive;
        std::string refused;
    } cases[] = {
        {"escape.zip", "\n../evil.txt (a name outside the folder)\nsub/../../evil2.txt (a name outside the folder)"
                       "\naux.txt (a name that cannot be a file here)\nname./dot.txt (a name that cannot be a file here)"
                       "\nlink/through.txt (a path through a link out of the folder)"},
        {"escape.tgz", "\nlink/ (a path through a link out of the folder)"},
    };
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        kova::testing::ClearMessageBoxes();
        const std::string parent = ScratchPath(std::string("leave-") + c.archive);
        ::CreateDirectoryA(parent.c_str(), nullptr);
        ::CreateDirectoryA((parent + "\\outside").c_str(), nullptr);
        ::CreateDirectoryA((parent + "\\target").c_str(), nullptr);
        // A link the folder already holds, to a folder beside it.
        ASSERT_TRUE(audreltest::Shell("ln -s ../outside '" + UnixPath(parent + "\\target") + "/link'"));
        ASSERT_NE(0u, ::GetFileAttributesA((parent + "\\target\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
        Jobs({ScratchPath(c.archive)});
        CUncompressDlg dialog("Uncompress file");
        RunOnce(dialog, parent + "\\target", "Uncompressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        EXPECT_EQ((std::vector<std::string>{ScratchPath(c.archive) + ":These entries were left out:" + c.refused}), BoxTexts());
        EXPECT_TRUE(TreeOf(parent + "\\outside").empty());
        EXPECT_FALSE(Exists(parent + "\\evil.txt"));
        EXPECT_FALSE(Exists(ScratchDir() + "evil2.txt"));
        EXPECT_EQ("good", ReadFile(parent + "\\target\\good.txt"));
        EXPECT_EQ("inner", ReadFile(parent + "\\target\\sub\\inner.txt"));
        ASSERT_TRUE(audreltest::Shell("rm '" + UnixPath(parent + "\\target") + "/link'"));
    }
}

// Both kinds of archive take an entry's name by one rule: the same names in a
// ZIP and in a tar.gz are refused with the same words (an absolute name or a
// drive too: ZIP used to strip them and write the entry into the folder),
// and only the one good entry comes out.
TEST_F(Uncompress, BothKindsRefuseTheSameNamesInTheSameWords)
{
    const char* const names[] = {"good.txt", "../evil.txt", "/abs.txt", "c:/drive.txt", "c:bare.txt", "aux.txt",
                                 "name./dot.txt"};
    std::vector<CraftedEntry> zipped;
    std::vector<std::pair<std::string, uint64_t>> tarred;
    for (const char* name : names) {
        zipped.push_back({name, "dddd", 4});
        tarred.push_back({name, 4});
    }
    ASSERT_TRUE(WriteFile(ScratchPath("names.zip"), CraftZip(zipped)));
    ASSERT_TRUE(WriteFile(ScratchPath("names.tgz"), CraftTgz(tarred)));
    const std::string refused = ":These entries were left out:\n../evil.txt (a name outside the folder)"
                                "\n/abs.txt (a name outside the folder)\nc:/drive.txt (a name outside the folder)"
                                "\nc:bare.txt (a name outside the folder)\naux.txt (a name that cannot be a file here)"
                                "\nname./dot.txt (a name that cannot be a file here)";
    for (const char* archive : {"names.zip", "names.tgz"}) {
        script = ModalScript();
        SCOPED_TRACE(archive);
        kova::testing::ClearMessageBoxes();
        const std::string parent = ScratchPath(std::string("names-") + archive);
        const std::string target = parent + "\\target";
        ::CreateDirectoryA(parent.c_str(), nullptr);
        ::CreateDirectoryA(target.c_str(), nullptr);
        Jobs({ScratchPath(archive)});
        CUncompressDlg dialog("Uncompress file");
        RunOnce(dialog, target, "Uncompressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        EXPECT_EQ((std::vector<std::string>{ScratchPath(archive) + refused}), BoxTexts());
        std::map<std::string, std::string> expected = {{"target/", ""}, {"target/good.txt", "dddd"}};
        EXPECT_EQ(expected, TreeOf(parent));
    }
}

// An entry whose path is longer than the system can make in the folder is
// named and left out; the entries after it still come out, and no folder is
// left behind for it.
TEST_F(Uncompress, AnEntryTooLongForTheFolderIsNamedAndTheRestComesOut)
{
    const std::string longDir = "deep/" + std::string(150, 'a');
    const std::string longName = longDir + "/" + std::string(150, 'b') + ".txt";
    ASSERT_TRUE(WriteFile(ScratchPath("long.zip"), CraftZip({{"first.txt", "first", 5},
                                                        {longName, "long", 4},
                                                        {"last.txt", "last", 4}})));
    ASSERT_TRUE(audreltest::Shell("mkdir -p long/" + longDir + " && printf long > long/" + longName +
                      " && printf first > long/first.txt && printf last > long/last.txt && "
                      "(cd long && tar -czf ../long.tgz first.txt " + longName + " last.txt)"));
    struct Case {
        const char* archive;
        std::string shown;  // the entry as the archive stores it, cut as a long name is
    } cases[] = {
        {"long.zip", longName.substr(0, 117) + "..."},
        {"long.tgz", longName.substr(0, 117) + "..."},
    };
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        kova::testing::ClearMessageBoxes();
        const std::string target = ScratchPath(std::string("long-") + c.archive);
        ::CreateDirectoryA(target.c_str(), nullptr);
        Jobs({ScratchPath(c.archive)});
        CUncompressDlg dialog("Uncompress file");
        RunOnce(dialog, target, "Uncompressed Ok.");
        script.Do("finish", [&] {
            EXPECT_EQ("1 file(s) Uncompressed Ok.", Text(&dialog, IDC_ARCHIVE_STATUS));
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
        EXPECT_THAT(boxes[0], StartsWith(ScratchPath(c.archive) + ":These entries were left out:\n"));
        EXPECT_THAT(boxes[0], HasSubstr(c.shown + " (a name too long for the folder)"));
        std::map<std::string, std::string> rest = {{"first.txt", "first"}, {"last.txt", "last"}};
        EXPECT_EQ(rest, TreeOf(target));
    }
}

// Two entries whose names differ only in case are one file here: the second
// is asked about as a file already in the folder, and stays out unless the
// user says Yes.
TEST_F(Uncompress, EntriesDifferingOnlyInCaseAreAskedAbout)
{
    ASSERT_TRUE(WriteFile(ScratchPath("case.zip"),
                          CraftZip({{"Song.txt", "upper", 5}, {"song.TXT", "lower", 5}, {"other.txt", "other", 5}})));
    ASSERT_TRUE(audreltest::Shell("mkdir -p case && printf upper > case/Song.txt && printf lower > case/song.TXT && "
                      "printf other > case/other.txt && (cd case && tar -czf ../case.tgz Song.txt song.TXT other.txt)"));
    struct Case {
        const char* archive;
        int answer;
        const char* kept;
    } cases[] = {
        {"case.zip", IDNO, "upper"}, {"case.zip", IDYES, "lower"},
        {"case.tgz", IDNO, "upper"}, {"case.tgz", IDYES, "lower"},
    };
    int n = 0;
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(std::string(c.archive) + " " + std::to_string(c.answer));
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(c.answer);
        const std::string target = ScratchPath("case-out" + std::to_string(n++));
        ::CreateDirectoryA(target.c_str(), nullptr);
        Jobs({ScratchPath(c.archive)});
        CUncompressDlg dialog("Uncompress file");
        RunOnce(dialog, target, "Uncompressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        EXPECT_EQ((std::vector<std::string>{ScratchPath(c.archive) + ":These files are in the folder already:\nsong.TXT\n"
                                                              "Replace them? (No keeps them and unpacks the rest.)"}),
                  BoxTexts());
        // One file of that name, whichever case it kept.
        std::map<std::string, std::string> tree = TreeOf(target);
        ASSERT_EQ(2u, tree.size()) << testing::PrintToString(tree);
        EXPECT_EQ("other", tree["other.txt"]);
        tree.erase("other.txt");
        EXPECT_EQ(0, _stricmp("song.txt", tree.begin()->first.c_str())) << tree.begin()->first;
        EXPECT_EQ(c.kept, tree.begin()->second);
    }
    kova::testing::SetMessageBoxAnswer(IDYES);
}

// Another program acts while the user is asked whether to replace files
// already in the folder: the action runs when that question comes, once.
struct AtTheQuestion {
    static std::function<bool()> action;
    static bool done;
    static KovaMessageBoxHandler recording;

    explicit AtTheQuestion(std::function<bool()> what)
    {
        action = std::move(what);
        done = false;
        recording = KovaSetMessageBoxHandler(Answer);
    }
    ~AtTheQuestion()
    {
        KovaSetMessageBoxHandler(recording);
        action = nullptr;
    }
    static int Answer(HWND owner, const char* text, const char* caption, UINT type, const wchar_t* wide)
    {
        if (action && !done && std::strstr(text, "These files are in the folder already:"))
            done = action();
        return recording(owner, text, caption, type, wide);
    }
};
std::function<bool()> AtTheQuestion::action;
bool AtTheQuestion::done = false;
KovaMessageBoxHandler AtTheQuestion::recording = nullptr;

// A folder of the target that became a link while the user was asked (after
// the entries were weighed) takes nothing out of the folder: what would go
// through it is named and left out, the rest comes out as answered.
TEST_F(Uncompress, AFolderSwappedForALinkDuringTheQuestionTakesNothingOut)
{
    ::CreateDirectoryA(ScratchPath("swap").c_str(), nullptr);
    ::CreateDirectoryA(ScratchPath("swap\\sub").c_str(), nullptr);
    ::CreateDirectoryA(ScratchPath("swap\\sub\\deeper").c_str(), nullptr);
    WriteFile(ScratchPath("swap\\good.txt"), "new");
    WriteFile(ScratchPath("swap\\sub\\inner.txt"), "inner");
    WriteFile(ScratchPath("swap\\sub\\deeper\\down.txt"), "down");
    ASSERT_TRUE(audreltest::Shell("(cd swap && tar -czf ../swap.tgz good.txt sub)"));
    ASSERT_TRUE(WriteFile(ScratchPath("swap.zip"), CraftZip({{"good.txt", "new", 3},
                                                        {"sub/inner.txt", "inner", 5},
                                                        {"sub/deeper/down.txt", "down", 4}})));
    struct Case {
        const char* archive;
        std::string refused;
    } cases[] = {
        {"swap.zip", "\nsub/inner.txt (a path through a link out of the folder)"
                     "\nsub/deeper/down.txt (a path through a link out of the folder)"},
        {"swap.tgz", "\nsub/ (a path through a link out of the folder)"},
    };
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        kova::testing::ClearMessageBoxes();
        const std::string parent = ScratchPath(std::string("swapped-") + c.archive);
        const std::string target = parent + "\\target";
        for (const std::string& folder : {parent, parent + "\\outside", target, target + "\\sub"})
            ::CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteFile(target + "\\good.txt", "the user's own"));
        ASSERT_TRUE(WriteFile(target + "\\sub\\mine.txt", "mine"));
        Jobs({ScratchPath(c.archive)});
        {
            // The folder's "sub" is moved aside and a link to a folder beside
            // the target takes its name.
            AtTheQuestion swap([&] {
                return ::MoveFileA((target + "\\sub").c_str(), (target + "\\sub-moved").c_str()) &&
                       audreltest::Shell("ln -s ../outside '" + UnixPath(target) + "/sub'");
            });
            CUncompressDlg dialog("Uncompress file");
            RunOnce(dialog, target, "Uncompressed Ok.");
            script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
            script.Run(&dialog);
            ASSERT_TRUE(AtTheQuestion::done);
        }
        std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(2u, boxes.size()) << testing::PrintToString(boxes);
        EXPECT_THAT(boxes[0], StartsWith(ScratchPath(c.archive) + ":These files are in the folder already:\ngood.txt\n"));
        EXPECT_EQ(ScratchPath(c.archive) + ":These entries were left out:" + c.refused, boxes[1]);
        EXPECT_TRUE(TreeOf(parent + "\\outside").empty()) << testing::PrintToString(TreeOf(parent + "\\outside"));
        EXPECT_EQ("new", ReadFile(target + "\\good.txt"));
        std::map<std::string, std::string> mine = {{"mine.txt", "mine"}};
        EXPECT_EQ(mine, TreeOf(target + "\\sub-moved"));
        ASSERT_TRUE(audreltest::Shell("rm '" + UnixPath(target) + "/sub'"));
    }
}

// Another program fills the folder's disk while the user is asked whether to
// replace a file: what comes out after is whole or not there, and the user's
// file is never replaced by less than the entry.

TEST_F(Uncompress, ADiskFilledDuringTheQuestionNeverLeavesAnEmptyFile)
{
    // Small files, each written at once: a full disk shows only as they close.
    std::vector<CraftedEntry> entries;
    ::CreateDirectoryA(ScratchPath("fill").c_str(), nullptr);
    std::string members;
    for (int i = 0; i < 8; ++i) {
        std::string name = "song" + std::to_string(i) + ".txt";
        std::string bytes = "the archive's words of " + name;
        entries.push_back({name, bytes, static_cast<uint32_t>(bytes.size())});
        ASSERT_TRUE(WriteFile(ScratchPath("fill\\" + name), bytes));
        members += " " + name;
    }
    ASSERT_TRUE(WriteFile(ScratchPath("fill.zip"), CraftZip(entries)));
    ASSERT_TRUE(audreltest::Shell("(cd fill && tar -czf ../fill.tgz" + members + ")"));
    for (const char* archive : {"fill.zip", "fill.tgz"}) {
        SCOPED_TRACE(archive);
        // Above what an unpacking keeps free, so that the archive is let in.
        SmallVolume volume(20 * 1024);
        if (!volume.ok())
            GTEST_SKIP() << volume.why();
        script = ModalScript();
        kova::testing::ClearMessageBoxes();
        const std::string target = volume.Root() + "out";
        ::CreateDirectoryA(target.c_str(), nullptr);
        ASSERT_TRUE(WriteFile(target + "\\song3.txt", "the user's own"));
        Jobs({ScratchPath(archive)});
        {
            AtTheQuestion fill([&] { return volume.Fill(0); });
            CUncompressDlg dialog("Uncompress file");
            script.Do("uncompress", [&] {
                g_dialog = dialog.GetSafeHwnd();
                ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), target.c_str());
                Press(&dialog, IDOK);
            });
            script.Wait("ended", [&] { return Enabled(&dialog, IDOK); });
            script.Do("finish", [&] {
                EXPECT_EQ(std::string::npos, Text(&dialog, IDC_ARCHIVE_STATUS).find("Uncompressed Ok."));
                Press(&dialog, IDCANCEL);
            });
            script.Run(&dialog);
            ASSERT_TRUE(AtTheQuestion::done);
        }
        // Nothing but the entries is left in the folder: no working file.
        std::map<std::string, std::string> out = TreeOf(target);
        EXPECT_THAT(out["song3.txt"], testing::AnyOf("the user's own", entries[3].data));
        for (const auto& file : out) {
            auto entry = std::find_if(entries.begin(), entries.end(),
                                      [&](const CraftedEntry& e) { return e.name == file.first; });
            ASSERT_NE(entries.end(), entry) << file.first;
            if (entry->name != "song3.txt") {
                EXPECT_EQ(entry->data, file.second) << file.first;
            }
        }
        std::vector<std::string> boxes = BoxTexts();
        EXPECT_LE(2u, boxes.size()) << testing::PrintToString(boxes);
    }
}

// A file already in the folder with an entry's name is replaced only after
// the user's Yes; No keeps it and unpacks the rest; Cancel leaves the
// archive alone.
namespace {

std::wstring WideOfUtf8(const std::string& text)
{
    int chars = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], chars);
    return wide;
}

// A file's bytes by its wide name; "(none)" when it is not there.
std::string ReadWide(const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return "(none)";
    std::string bytes;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

}  // namespace

// The text of each box as the user reads it, in UTF-8: names beyond the ANSI
// code page whole.
std::vector<std::string> ShownBoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : kova::testing::MessageBoxes()) {
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, box.wide.data(), static_cast<int>(box.wide.size()), nullptr,
                                                0, nullptr, nullptr);
        std::string text(static_cast<size_t>(bytes), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, box.wide.data(), static_cast<int>(box.wide.size()), &text[0], bytes, nullptr,
                              nullptr);
        texts.push_back(text);
    }
    return texts;
}

// Names beyond the ANSI code page (the CJK ones both read "??.txt" there,
// which a wildcard would take for "ab.txt") are weighed by their own names: a
// file of the user's under one of them is asked about by that name and kept
// on No, two of them are not one file, and the siblings stay. Their ANSI forms
// once made the user's file go unasked and unwritten with "Uncompressed Ok.",
// and two different names one; then the question named "??.txt".
TEST_F(Uncompress, NamesBeyondTheCodePageAreAskedAboutByTheirOwnNames)
{
    const std::string latin = "caf\xc3\xa9.txt", cyrillic = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt",
                      japan = "\xe6\x97\xa5\xe6\x9c\xac.txt", china = "\xe4\xb8\xad\xe6\x96\x87.txt";
    const std::pair<std::string, std::string> members[] = {
        {latin, "latin"}, {cyrillic, "cyrillic"}, {japan, "japan"}, {china, "china"}};
    std::string maker = "mkdir -p wide && cd wide";
    for (const auto& member : members)
        maker += " && printf " + member.second + " > '" + member.first + "'";
    WriteFile(ScratchPath("wide.sh"), maker + " && tar -czf ../wide.tgz *.txt\n");
    ASSERT_TRUE(audreltest::Shell("sh wide.sh"));
    // The siblings the "?" forms would match as wildcards.
    const char* const siblings[] = {"ab.txt", "abcdef.txt"};
    const char* const cases[] = {nullptr, latin.c_str(), cyrillic.c_str(), japan.c_str()};  // the user's file
    int n = 0;
    for (const char* usersName : cases) {
        script = ModalScript();
        SCOPED_TRACE(usersName ? usersName : "no file of the user's");
        const std::string folder = ScratchPath("wide-out" + std::to_string(n++));
        ::CreateDirectoryA(folder.c_str(), nullptr);
        const std::wstring wide = WideOfUtf8(folder + "\\");
        for (const char* sibling : siblings)
            ASSERT_TRUE(WriteFile(folder + "\\" + sibling, "sibling"));
        if (usersName) {
            FILE* file = _wfopen((wide + WideOfUtf8(usersName)).c_str(), L"wb");
            ASSERT_TRUE(file);
            std::fputs("the user's", file);
            std::fclose(file);
        }
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(IDNO);
        Jobs({ScratchPath("wide.tgz")});
        CUncompressDlg dialog("Uncompress file");
        RunOnce(dialog, folder, "Uncompressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        const std::vector<std::string> boxes = ShownBoxTexts();
        ASSERT_EQ(usersName ? 1u : 0u, boxes.size()) << testing::PrintToString(boxes);
        if (usersName) {
            EXPECT_EQ(ScratchPath("wide.tgz") + ":These files are in the folder already:\n" + usersName +
                          "\nReplace them? (No keeps them and unpacks the rest.)",
                      boxes[0]);
        }
        for (const auto& member : members) {
            const bool users = usersName && member.first == usersName;
            EXPECT_EQ(users ? "the user's" : member.second, ReadWide(wide + WideOfUtf8(member.first))) << member.first;
        }
        for (const char* sibling : siblings)
            EXPECT_EQ("sibling", ReadFile(folder + "\\" + sibling)) << sibling;
    }
    kova::testing::SetMessageBoxAnswer(IDYES);
}

TEST_F(Uncompress, FilesAlreadyThereAreReplacedOnlyWhenTheUserSaysSo)
{
    struct Case {
        const char* archive;
        int answer;
        bool replaced, rest;
    } cases[] = {
        {"good.zip", IDNO, false, true},  {"good.zip", IDCANCEL, false, false}, {"good.zip", IDYES, true, true},
        {"good.tgz", IDNO, false, true},  {"good.tgz", IDCANCEL, false, false}, {"good.tgz", IDYES, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(std::string(c.archive) + " " + std::to_string(c.answer));
        const std::string folder = ScratchPath("there" + std::to_string(n++));
        ::CreateDirectoryA(folder.c_str(), nullptr);
        ::CreateDirectoryA((folder + "\\src").c_str(), nullptr);
        ASSERT_TRUE(WriteFile(folder + "\\src\\f0.dat", "the user's own"));
        kova::testing::ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(c.answer);
        Jobs({ScratchPath(c.archive)});
        CUncompressDlg dialog("Uncompress file");
        script.Do("uncompress", [&] {
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), folder.c_str());
            Press(&dialog, IDOK);
        });
        script.Wait("ended", [&] { return Enabled(&dialog, IDOK); });
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
        EXPECT_EQ(ScratchPath(c.archive) + ":These files are in the folder already:\nsrc\\f0.dat\n"
                                    "Replace them? (No keeps them and unpacks the rest.)",
                  boxes[0]);
        EXPECT_EQ(c.replaced ? ReadFile(ScratchPath("src\\f0.dat")) : std::string("the user's own"),
                  ReadFile(folder + "\\src\\f0.dat"));
        EXPECT_EQ(c.rest, Exists(folder + "\\src\\inner\\f1.dat"));
    }
    kova::testing::SetMessageBoxAnswer(IDYES);
}

// An entry that fails its check half-way replaces nothing: the user's file
// of that name stays byte for byte, and neither the entry's working file nor
// its note is left.
TEST_F(Uncompress, ADamagedEntryLeavesTheUsersFileAndNoWorkingName)
{
    std::string zip = CraftZip({{"a.txt", "whole", 5}, {"keep.txt", Content("keep", 5000), 5000}});
    // A byte of keep.txt's data changed: its check fails once it is written.
    zip[30 + 5 + 5 + 30 + 8 + 100] ^= 0x55;
    const std::string archive = ScratchPath("damaged.zip");
    ASSERT_TRUE(WriteFile(archive, zip));
    const std::string folder = ScratchPath("damaged_out");
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const std::string mine = "the user's own keep.txt";
    ASSERT_TRUE(WriteFile(folder + "\\keep.txt", mine));
    const std::vector<std::string> notedBefore = kova::appfixture::NotedWorkingFiles();
    Jobs({archive});
    CUncompressDlg dialog("Uncompress file");
    script.Do("uncompress", [&] {
        ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), folder.c_str());
        Press(&dialog, IDOK);
    });
    script.Wait("ended", [&] { return Enabled(&dialog, IDOK); });
    script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
    script.Run(&dialog);
    EXPECT_THAT(BoxTexts(), testing::Contains(HasSubstr("damaged.zip:")));
    EXPECT_EQ((std::map<std::string, std::string>{{"a.txt", "whole"}, {"keep.txt", mine}}), TreeOf(folder));
    EXPECT_EQ(notedBefore, kova::appfixture::NotedWorkingFiles());
}

// Entries Kova cannot make as they were meant are named and left out, and
// the entries around them still come out: a link (Info-ZIP's and 7-Zip's
// archives of a library folder hold them) is never written as a file that
// holds its target's name, an encrypted entry (traditional or AES) does not
// stop the unpacking, and Zip64 and LZMA entries are named as not supported.
TEST_F(Uncompress, EntriesKovaCannotMakeAreNamedAndTheRestComesOut)
{
    if (!HaveHostTool("7z") || !HaveHostTool("python3"))
        GTEST_SKIP() << "7z or python3 missing on the host";
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        ASSERT_TRUE(WriteFile(ScratchPath(name), Content(name, 3000)));
    ASSERT_TRUE(WriteFile(ScratchPath("odd.py"),
                          "import zipfile\n"
                          "a, b, c = (open(n, 'rb').read() for n in ('a.txt', 'b.txt', 'c.txt'))\n"
                          "with zipfile.ZipFile('lzma.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.writestr('a.txt', a)\n"
                          "    z.writestr('b.txt', b, compress_type=zipfile.ZIP_LZMA)\n"
                          "    z.writestr('c.txt', c)\n"
                          "with zipfile.ZipFile('zip64.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.writestr('a.txt', a)\n"
                          "    with z.open('b.txt', 'w', force_zip64=True) as f:\n"
                          "        f.write(b)\n"
                          "    z.writestr('c.txt', c)\n"
                          // Some releases of zipfile put the sizes themselves
                          // beside the Zip64 field in the local header (an
                          // entry any reader takes whole), others the marks that
                          // send the reader to the field: the marks are set, so
                          // the archive is the same whichever python3 runs.
                          "o = zipfile.ZipFile('zip64.zip').getinfo('b.txt').header_offset\n"
                          "d = bytearray(open('zip64.zip', 'rb').read())\n"
                          "d[o + 18:o + 26] = b'\\xff' * 8\n"
                          "open('zip64.zip', 'wb').write(d)\n"));
    std::string made;
    ASSERT_TRUE(audreltest::Shell(
        "mkdir L && cp a.txt c.txt L/ && ln -s a.txt L/b.txt && "
        "(cd L && zip -q -y ../link.zip a.txt b.txt c.txt && 7z a -bd -tzip -snl ../link7.zip a.txt b.txt c.txt) && "
        "zip -q crypt.zip a.txt && zip -q -P secret crypt.zip b.txt && zip -q crypt.zip c.txt && "
        "7z a -bd -tzip aes.zip a.txt && 7z a -bd -tzip -psecret -mem=AES256 aes.zip b.txt && "
        "7z a -bd -tzip aes.zip c.txt && "
        "zip -q pipe.zip a.txt && cat b.txt | zip -q pipe.zip - && zip -q pipe.zip c.txt && python3 odd.py",
        &made))
        << made;
    struct Case {
        const char* archive;
        const char* refused;
    } cases[] = {
        {"link.zip", "b.txt (a link)"},
        {"link7.zip", "b.txt (a link)"},
        {"crypt.zip", "b.txt (encrypted)"},
        {"aes.zip", "b.txt (encrypted)"},
        {"lzma.zip", "b.txt (a compression method that is not supported)"},
        {"zip64.zip", "b.txt (a Zip64 entry, which is not supported)"},
        {"pipe.zip", "- (a Zip64 entry, which is not supported)"},
    };
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        kova::testing::ClearMessageBoxes();
        const std::string folder = ScratchPath(std::string("odd-") + c.archive);
        ::CreateDirectoryA(folder.c_str(), nullptr);
        Jobs({ScratchPath(c.archive)});
        CUncompressDlg dialog("Uncompress file");
        RunOnce(dialog, folder, "Uncompressed Ok.");
        script.Do("finish", [&] {
            EXPECT_EQ("1 file(s) Uncompressed Ok.", Text(&dialog, IDC_ARCHIVE_STATUS));
            Press(&dialog, IDCANCEL);
        });
        script.Run(&dialog);
        EXPECT_EQ((std::vector<std::string>{ScratchPath(c.archive) + ":These entries were left out:\n" + c.refused}),
                  BoxTexts());
        std::map<std::string, std::string> expected = {{"a.txt", ReadFile(ScratchPath("a.txt"))},
                                                       {"c.txt", ReadFile(ScratchPath("c.txt"))}};
        EXPECT_TRUE(expected == TreeOf(folder)) << testing::PrintToString(TreeOf(folder));
    }
}

// The names of the table, as other programs store them: UTF-8 with its flag
// (Python, 7-Zip), UTF-8 from Unix without it (Info-ZIP's zip in a UTF-8
// locale, which unzip reads as UTF-8), an OEM name with Info-ZIP's Unicode
// path field, and plain OEM names from a Windows host. Each file is made by
// the name the archive means (read back with the wide calls) with its bytes,
// and the user's file whose ANSI name would match "café ??.txt" stays.
const wchar_t* const kTableNames[] = {
    L"plain.txt",
    L"\u00DCn\u00EFc\u00F6d\u00E9/\u00E4.txt",          // Latin-1
    L"\u041F\u0440\u0438\u0432\u0435\u0442.txt",        // Cyrillic
    L"\u65E5\u672C\u8A9E.txt",                          // CJK
    L"caf\u00E9 \u65E5\u672C.txt",                      // "café ??.txt" in ANSI
    L"e\u0301te\u0301.txt",                             // combining marks
    L"\u2554\u2550\u2557 box.txt",                      // OEM's box drawing, no ANSI form
};

// A name as a Python text literal.
std::string PythonText(const std::wstring& name)
{
    std::string text = "'";
    for (wchar_t c : name) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        text += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(escaped);
    }
    return text + "'";
}

std::string BytesOfName(const std::wstring& name)
{
    std::string bytes = "bytes of ";
    for (wchar_t c : name)
        bytes += std::to_string(static_cast<unsigned>(c)) + " ";
    return bytes;
}

// Every file below the folder by its name in UTF-16 ("/" between levels),
// found and read with the wide calls, with its bytes.
void ListTreeW(const std::wstring& folder, const std::wstring& prefix, std::map<std::wstring, std::string>* entries)
{
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListTreeW(path, prefix + name + L"/", entries);
            continue;
        }
        std::string bytes;
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            char buffer[4096];
            DWORD got = 0;
            while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
                bytes.append(buffer, got);
            ::CloseHandle(file);
        }
        (*entries)[prefix + name] = bytes;
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
}

TEST_F(Uncompress, NamesComeOutAsTheProgramThatWroteThemMeantThem)
{
    if (!HaveHostTool("7z") || !HaveHostTool("python3"))
        GTEST_SKIP() << "7z or python3 missing on the host";
    std::string names = "names = [";
    for (const wchar_t* name : kTableNames)
        names += PythonText(name) + ", ";
    names += "]\n";
    ASSERT_TRUE(WriteFile(ScratchPath("table.py"),
                          "import os, struct, subprocess, zipfile, zlib\n" + names +
                              "def data(n): return ('bytes of ' + ''.join(str(ord(c)) + ' ' for c in n)).encode()\n"
                              "os.makedirs('u', exist_ok=True)\n"
                              "for n in names:\n"
                              "    os.makedirs(os.path.join('u', os.path.dirname(n)), exist_ok=True)\n"
                              "    open(os.path.join('u', n), 'wb').write(data(n))\n"
                              "files = [n for n in names]\n"
                              "env = dict(os.environ, LC_ALL='C.UTF-8')\n"
                              "subprocess.run(['zip', '-q', '../infozip.zip'] + files, cwd='u', env=env, check=True)\n"
                              "subprocess.run(['7z', 'a', '-bd', '-tzip', '../seven.zip'] + files, cwd='u', env=env,\n"
                              "               check=True, stdout=subprocess.DEVNULL)\n"
                              "with zipfile.ZipFile('python.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                              "    for n in names: z.writestr(n, data(n))\n"
                              "class Legacy(zipfile.ZipInfo):\n"
                              "    def _encodeFilenameFlags(self): return self.raw, self.flag_bits\n"
                              "def legacy(path, stored, field):\n"
                              "    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                              "        for n in names:\n"
                              "            raw = stored(n)\n"
                              "            if raw is None: continue\n"
                              "            info = Legacy(n)\n"
                              "            info.create_system = 0\n"
                              "            info.raw = raw\n"
                              "            if field:\n"
                              "                utf8 = n.encode()\n"
                              "                body = b'\\x01' + struct.pack('<I', zlib.crc32(raw)) + utf8\n"
                              "                info.extra = struct.pack('<HH', 0x7075, len(body)) + body\n"
                              "            z.writestr(info, data(n))\n"
                              "def oem(n):\n"
                              "    try: return n.encode('cp437')\n"
                              "    except UnicodeEncodeError: return None\n"
                              "legacy('unicodefield.zip', lambda n: n.encode('cp437', 'replace'), True)\n"
                              "legacy('oem.zip', oem, False)\n"));
    std::string made;
    ASSERT_TRUE(audreltest::Shell("LC_ALL=C.UTF-8 python3 table.py", &made)) << made;

    std::map<std::wstring, std::string> all, oem;
    for (const wchar_t* name : kTableNames) {
        all[name] = BytesOfName(name);
        bool inOem = true;
        for (const wchar_t* c = name; *c; ++c)
            inOem = inOem && (*c < 0x80 || std::wstring(L"\u00DC\u00EF\u00F6\u00E9\u00E4\u2554\u2550\u2557").find(*c) !=
                                                std::wstring::npos);
        if (inOem)
            oem[name] = BytesOfName(name);
    }
    const std::wstring sibling = L"caf\u00E9 ab.txt";
    struct Case {
        const char* archive;
        const std::map<std::wstring, std::string>& names;
    } cases[] = {{"python.zip", all}, {"seven.zip", all}, {"infozip.zip", all}, {"unicodefield.zip", all},
                 {"oem.zip", oem}};
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        kova::testing::ClearMessageBoxes();
        const std::string folder = ScratchPath(std::string("names-of-") + c.archive);
        ::CreateDirectoryA(folder.c_str(), nullptr);
        std::wstring wideFolder(folder.begin(), folder.end());
        HANDLE user = ::CreateFileW((wideFolder + L"\\" + sibling).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                                    nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, user);
        DWORD wrote = 0;
        ::WriteFile(user, "the user's", 10, &wrote, nullptr);
        ::CloseHandle(user);
        Jobs({ScratchPath(c.archive)});
        CUncompressDlg dialog("Uncompress file");
        RunOnce(dialog, folder, "Uncompressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
        std::map<std::wstring, std::string> expected = c.names;
        expected[sibling] = "the user's";
        std::map<std::wstring, std::string> found;
        ListTreeW(wideFolder, L"", &found);
        EXPECT_TRUE(expected == found) << testing::PrintToString(found);
    }
}

// Names Kova writes: a name the OEM code page cannot hold ("œuvre €.txt" is
// ANSI but not OEM; Cyrillic, CJK and combining marks are not even ANSI and
// are found and read by the wide calls) goes in as UTF-8 with its flag, and a
// name it holds as it always did; Python and unzip read back the names the
// files have, with their bytes.
TEST_F(ArchiveDialogs, ANameTheOemCodePageCannotHoldIsStoredAsUtf8)
{
    if (!HaveHostTool("python3"))
        GTEST_SKIP() << "python3 missing on the host";
    const std::string root = ScratchPath("named");
    ::CreateDirectoryA(root.c_str(), nullptr);
    ::CreateDirectoryA((root + "\\\xDCn\xEF" "c\xF6" "d\xE9").c_str(), nullptr);
    const std::string oemName = root + "\\\xDCn\xEF" "c\xF6" "d\xE9\\\xE4.txt";
    const std::string ansiName = root + "\\\x9Cuvre \x80.txt";
    ASSERT_TRUE(WriteFile(oemName, "in OEM"));
    ASSERT_TRUE(WriteFile(ansiName, "in UTF-8"));
    // Names beyond the ANSI code page, which only the wide calls list and open.
    const std::wstring wideRoot(root.begin(), root.end());
    for (const wchar_t* name : {L"\u041F\u0440\u0438\u0432\u0435\u0442.txt", L"\u65E5\u672C\u8A9E.txt",
                                L"e\u0301te\u0301.txt"}) {
        HANDLE file = ::CreateFileW((wideRoot + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD wrote = 0;
        ::WriteFile(file, "wide", 4, &wrote, nullptr);
        ::CloseHandle(file);
    }
    Jobs({root});
    {
        CCompressDlg dialog("Compress file");
        RunOnce(dialog, ScratchPath("named.zip"), "Compressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
    }
    ASSERT_TRUE(WriteFile(ScratchPath("read.py"),
                          "import zipfile\n"
                          "z = zipfile.ZipFile('named.zip')\n"
                          "for i in z.infolist():\n"
                          "    print(ascii(i.filename), i.flag_bits & 0x800, z.read(i).decode())\n"));
    std::string listed;
    ASSERT_TRUE(audreltest::Shell("python3 read.py | LC_ALL=C sort", &listed)) << listed;
    EXPECT_EQ("'named/' 0 \n"
              "'named/\\u0153uvre \\u20ac.txt' 2048 in UTF-8\n"
              "'named/\\u041f\\u0440\\u0438\\u0432\\u0435\\u0442.txt' 2048 wide\n"
              "'named/\\u65e5\\u672c\\u8a9e.txt' 2048 wide\n"
              "'named/\\xdcn\\xefc\\xf6d\\xe9/' 0 \n"
              "'named/\\xdcn\\xefc\\xf6d\\xe9/\\xe4.txt' 0 in OEM\n"
              "'named/e\\u0301te\\u0301.txt' 2048 wide\n",
              listed);
    // unzip takes a flagged name as UTF-8 (an unflagged one from a Windows
    // host it takes byte for byte, whatever the locale: no oracle for those).
    std::string unzipped;
    ASSERT_TRUE(audreltest::Shell("mkdir peer && cd peer && LC_ALL=C.UTF-8 unzip -q ../named.zip && "
                                  "cat named/*uvre*.txt && LC_ALL=C.UTF-8 unzip -Z -1 ../named.zip | grep uvre",
                                  &unzipped))
        << unzipped;
    EXPECT_EQ("in UTF-8named/\xC5\x93uvre \xE2\x82\xAC.txt\n", unzipped);
}

// A file's name, wide and as the peers spell it (UTF-8).
struct WideName {
    const wchar_t* wide;
    const char* utf8;
};

// A tar.gz of a folder whose names the ANSI code page cannot hold (a letter
// it has, Cyrillic, CJK, combining marks; a folder of them with a file in it)
// is written whole: GNU tar lists each by its UTF-8 name, byte for byte, and
// unpacks the files with their bytes. Handed on in ANSI, the names read "?",
// the first such file could not be opened and no archive was written.
TEST_F(ArchiveDialogs, ATarGzHoldsNamesBeyondTheCodePageAsTheFilesHaveThem)
{
    const WideName names[] = {
        {L"caf\u00E9.txt", "caf\xC3\xA9.txt"},
        {L"\u041F\u0440\u0438\u0432\u0435\u0442.txt", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"},
        {L"\u65E5\u672C\u8A9E.txt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"},
        {L"e\u0301te\u0301.txt", "e\xCC\x81te\xCC\x81.txt"},
        {L"\u30D5\u30A9\u30EB\u30C0/", "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80/"},
        {L"\u30D5\u30A9\u30EB\u30C0/\u0416.txt", "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80/\xD0\x96.txt"},
    };
    const std::string root = ScratchPath("wide-pack");
    ASSERT_TRUE(::CreateDirectoryA(root.c_str(), nullptr));
    const std::wstring wideRoot(root.begin(), root.end());
    std::vector<std::string> listed = {"wide-pack/"};
    std::map<std::wstring, std::string> files;
    for (const WideName& name : names) {
        listed.push_back(std::string("wide-pack/") + name.utf8);
        std::wstring path = wideRoot + L"\\" + name.wide;
        if (path.back() == L'/') {
            path.pop_back();
            ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr)) << name.utf8;
            continue;
        }
        std::replace(path.begin(), path.end(), L'/', L'\\');
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << name.utf8;
        const std::string bytes = Content(name.utf8, 3000);
        DWORD wrote = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
        ::CloseHandle(file);
        files[std::wstring(L"wide-pack/") + name.wide] = bytes;
    }
    const std::string archive = ScratchPath("wide-pack.tgz");
    Jobs({root});
    CCompressDlg dialog("Compress file");
    RunOnce(dialog, archive, "Compressed");
    script.Do("finish", [&] {
        EXPECT_EQ(archive + ":Compressed Ok.", Text(&dialog, IDC_ARCHIVE_STATUS));
        Press(&dialog, IDCANCEL);
    });
    script.Run(&dialog);
    EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(ShownBoxTexts());
    std::string listing;
    ASSERT_TRUE(audreltest::Shell("LC_ALL=C.UTF-8 tar -tzf '" + UnixPath(archive) + "'", &listing)) << listing;
    EXPECT_THAT(Lines(listing), testing::UnorderedElementsAreArray(listed));
    const std::string peer = ScratchPath("wide-pack.peer");
    ASSERT_TRUE(::CreateDirectoryA(peer.c_str(), nullptr));
    ASSERT_TRUE(audreltest::Shell("LC_ALL=C.UTF-8 tar -xzf '" + UnixPath(archive) + "' -C '" + UnixPath(peer) + "'"));
    std::map<std::wstring, std::string> unpacked;
    ListTreeW(std::wstring(peer.begin(), peer.end()), L"", &unpacked);
    EXPECT_TRUE(files == unpacked) << testing::PrintToString(unpacked);
}

// An entry left out of an unpacking is named as the archive names it, where
// the ANSI code page cannot hold that name: a tar.gz link (Python's tarfile
// stores the name in a pax record) and ZIP entries of an unsupported method
// (its zipfile flags them UTF-8). The list once read "??.txt (a link)".
TEST_F(Uncompress, EntriesLeftOutAreNamedByTheirOwnNames)
{
    if (!HaveHostTool("python3"))
        GTEST_SKIP() << "python3 missing on the host";
    ASSERT_TRUE(WriteFile(ScratchPath("a.txt"), Content("a.txt", 3000)));
    ASSERT_TRUE(WriteFile(ScratchPath("leftout.py"),
                          "import io, tarfile, zipfile\n"
                          "a = open('a.txt', 'rb').read()\n"
                          "with tarfile.open('leftout.tgz', 'w:gz', format=tarfile.PAX_FORMAT) as t:\n"
                          "    t.add('a.txt')\n"
                          "    for n in ('\\u041f\\u0440\\u0438\\u0432\\u0435\\u0442.txt', 'caf\\u00e9.txt'):\n"
                          "        link = tarfile.TarInfo(n)\n"
                          "        link.type = tarfile.SYMTYPE\n"
                          "        link.linkname = 'a.txt'\n"
                          "        t.addfile(link)\n"
                          "with zipfile.ZipFile('leftout.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    z.writestr('a.txt', a)\n"
                          "    for n in ('\\u65e5\\u672c\\u8a9e.txt', 'e\\u0301te\\u0301/\\u00e9.txt'):\n"
                          "        z.writestr(n, a, compress_type=zipfile.ZIP_LZMA)\n"));
    std::string made;
    ASSERT_TRUE(audreltest::Shell("python3 leftout.py", &made)) << made;
    struct Case {
        const char* archive;
        const char* refused;
    } cases[] = {
        {"leftout.tgz", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt (a link)\ncaf\xC3\xA9.txt (a link)"},
        {"leftout.zip", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt (a compression method that is not supported)\n"
                        "e\xCC\x81te\xCC\x81/\xC3\xA9.txt (a compression method that is not supported)"},
    };
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        kova::testing::ClearMessageBoxes();
        const std::string folder = ScratchPath(std::string("leftout-") + c.archive);
        ::CreateDirectoryA(folder.c_str(), nullptr);
        Jobs({ScratchPath(c.archive)});
        CUncompressDlg dialog("Uncompress file");
        RunOnce(dialog, folder, "Uncompressed Ok.");
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        EXPECT_EQ((std::vector<std::string>{ScratchPath(c.archive) + ":These entries were left out:\n" + c.refused}),
                  ShownBoxTexts());
        EXPECT_EQ((std::map<std::string, std::string>{{"a.txt", ReadFile(ScratchPath("a.txt"))}}), TreeOf(folder));
    }
}

// What cannot go in is named by its own name where the ANSI code page cannot
// hold it: a file another program holds locked, and a folder whose listing
// passes the system's limit, in both kinds of archive. The ZIP archive's
// messages once read "café ??.txt:Error!" and the folder list "??????ddd...".
TEST_F(ArchiveDialogs, WhatCannotGoInIsNamedByItsOwnName)
{
    const std::string held = ScratchPath("wide-held");
    ASSERT_TRUE(::CreateDirectoryA(held.c_str(), nullptr));
    ASSERT_TRUE(WriteFile(held + "\\plain.txt", "plain"));
    const std::string lockedName = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt";
    const std::wstring locked = WideOfUtf8(held + "\\" + lockedName);
    HANDLE hold = ::CreateFileW(locked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);
    // A subfolder whose listing's "\\*" passes 259 characters (counted in
    // UTF-16, as the system counts).
    const std::string walk = ScratchPath("wide-walk");
    const std::string cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    const std::string leaf = cyrillic + std::string(259 - walk.size() - 1 - 6, 'd');
    ASSERT_TRUE(WriteFile(ScratchPath("wide-walk.sh"), "mkdir -p 'wide-walk/" + leaf + "' && printf top > wide-walk/top.txt"
                                                       " && printf inner > 'wide-walk/" + leaf + "/inner.txt'\n"));
    ASSERT_TRUE(audreltest::Shell("sh wide-walk.sh"));
    struct Case {
        std::string row;
        const char* archive;
        std::string box;  // as the user reads it, in UTF-8
    } cases[] = {
        {held, "wide-held.zip", held + "\\" + lockedName + ":Error!"},
        {held, "wide-held.tgz", held + "\\" + lockedName + ":The file cannot be read!"},
        {walk, "wide-walk.zip", ScratchPath("wide-walk.zip") +
                                    ":These folders could not be read and were left out:\n" + walk + "\\" + leaf},
        {walk, "wide-walk.tgz", ScratchPath("wide-walk.tgz") +
                                    ":These folders could not be read and were left out:\n" + walk + "\\" + leaf},
    };
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(c.archive);
        kova::testing::ClearMessageBoxes();
        Jobs({c.row});
        CCompressDlg dialog("Compress file");
        script.Do("compress", [&] {
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), ScratchPath(c.archive).c_str());
            Press(&dialog, IDOK);
        });
        script.Wait("ended", [&] { return Enabled(&dialog, IDOK); });
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        EXPECT_EQ(std::vector<std::string>{c.box}, ShownBoxTexts());
    }
    ::CloseHandle(hold);
}

// The system's save dialog, driven as a user does from a thread timer: the
// folder typed goes there, then the archive's name is typed.
struct SaveDialogDriver {
    static std::wstring folder, name;
    static int step;
    static DWORD start;
    static bool done;

    static BOOL CALLBACK Find(HWND hwnd, LPARAM found)
    {
        char caption[64] = "";
        ::GetWindowTextA(hwnd, caption, sizeof caption);
        if (::IsWindowVisible(hwnd) && std::strcmp(caption, "Please input a file name") == 0) {
            *reinterpret_cast<HWND*>(found) = hwnd;
            return FALSE;
        }
        return TRUE;
    }
    // The folder the dialog shows, by its item-ID list.
    static std::wstring Shown(HWND dialog)
    {
        LRESULT size = ::SendMessageA(dialog, CDM_GETFOLDERIDLIST, 0, 0);
        if (size <= 0)
            return std::wstring();
        std::vector<BYTE> list(static_cast<size_t>(size), 0);
        WCHAR path[MAX_PATH] = L"";
        ::SendMessageA(dialog, CDM_GETFOLDERIDLIST, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(list.data()));
        ::SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(list.data()), path);
        return path;
    }
    static void CALLBACK Poll(HWND, UINT, UINT_PTR timer, DWORD)
    {
        HWND dialog = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), Find, reinterpret_cast<LPARAM>(&dialog));
        const bool late = ::GetTickCount() - start > 10000;
        if (!dialog || (step == 1 && _wcsicmp(Shown(dialog).c_str(), folder.c_str()) != 0)) {
            if (late) {
                ::KillTimer(nullptr, timer);
                if (dialog)
                    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
            return;
        }
        HWND box = ::GetDlgItem(dialog, cmb13) ? ::GetDlgItem(dialog, cmb13) : ::GetDlgItem(dialog, edt1);
        ::SetWindowTextW(box, step == 0 ? folder.c_str() : name.c_str());
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
        if (++step == 2) {
            done = true;
            ::KillTimer(nullptr, timer);
        }
    }
};
std::wstring SaveDialogDriver::folder, SaveDialogDriver::name;
int SaveDialogDriver::step;
DWORD SaveDialogDriver::start;
bool SaveDialogDriver::done;

// An archive named in the save dialog inside a folder beyond the ANSI code
// page is written there, by its name: the dialog's ANSI answer read
// "café ??\\wide.zip", which named no folder (or, as a wildcard, the
// sibling "café ab"). A name the tools cannot be given is refused by name.
TEST_F(ArchiveDialogs, AnArchiveChosenInAFolderBeyondTheCodePageIsWrittenThere)
{
    const std::string source = ScratchPath("chosen-source.txt");
    ASSERT_TRUE(WriteFile(source, "packed"));
    const std::wstring folder = WideOfUtf8(ScratchPath("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"));
    const std::wstring sibling = WideOfUtf8(ScratchPath("caf\xC3\xA9 ab"));
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(sibling.c_str(), nullptr));
    struct Case {
        const wchar_t* typed;
        const char* box;  // what the user is told, in UTF-8; empty for none
    } cases[] = {
        {L"wide", ""},
        {L"\u041F\u0440\u0438\u0432\u0435\u0442.zip", " cannot be opened: its name holds characters Kova cannot pass on."},
    };
    for (const Case& c : cases) {
        script = ModalScript();
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        kova::testing::ClearMessageBoxes();
        Jobs({source});
        CCompressDlg dialog("Compress file");
        SaveDialogDriver::folder = folder;
        SaveDialogDriver::name = c.typed;
        SaveDialogDriver::step = 0;
        SaveDialogDriver::done = false;
        std::string chosen;
        script.Do("browse", [&] {
            ::SetWindowTextA(Item(&dialog, IDC_ARCHIVE_TARGET), "");
            SaveDialogDriver::start = ::GetTickCount();
            ::SetTimer(nullptr, 0, 50, &SaveDialogDriver::Poll);
            Press(&dialog, IDC_ARCHIVE_BROWSE);
            chosen = Text(&dialog, IDC_ARCHIVE_TARGET);
            if (!chosen.empty())
                Press(&dialog, IDOK);
        });
        script.Wait("ended", [&] { return Enabled(&dialog, IDOK); });
        script.Do("finish", [&] { Press(&dialog, IDCANCEL); });
        script.Run(&dialog);
        ASSERT_TRUE(SaveDialogDriver::done);
        EXPECT_EQ(std::string::npos, chosen.find('?')) << chosen;
        const std::wstring written = folder + L"\\" + c.typed;
        if (*c.box) {
            const std::vector<std::string> boxes = ShownBoxTexts();
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(ScratchPath("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC") + "\\\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.zip" + c.box,
                      boxes[0]);
            EXPECT_EQ("", chosen);
            continue;
        }
        EXPECT_TRUE(ShownBoxTexts().empty()) << testing::PrintToString(ShownBoxTexts());
        EXPECT_NE("(none)", ReadWide(written + L".zip"));
        std::string listing;
        ASSERT_TRUE(WriteFile(ScratchPath("list-chosen.sh"), "unzip -Z1 'caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC/wide.zip'\n"));
        ASSERT_TRUE(audreltest::Shell("sh list-chosen.sh", &listing)) << listing;
        EXPECT_EQ("chosen-source.txt\n", listing);
        std::map<std::wstring, std::string> inSibling;
        ListTreeW(sibling, L"", &inSibling);
        EXPECT_TRUE(inSibling.empty());
    }
}

}  // namespace
