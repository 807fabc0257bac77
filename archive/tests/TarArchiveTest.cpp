#include "TarArchive.h"

#include "HostTool.h"
#include "TarFormat.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

std::string Bytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

std::string MakeFolder(const std::string& name)
{
    std::string path = ScratchDir() + name;
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// Every file below the folder, relative path -> content.
void ListTree(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>* files)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListTree(folder + "\\" + name, prefix + name + "/", files);
        else
            (*files)[prefix + name] = ReadFile(folder + "\\" + name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

std::map<std::string, std::string> Tree(const std::string& folder)
{
    std::map<std::string, std::string> files;
    ListTree(folder, "", &files);
    return files;
}

// Runs a shell line on the host; the output ends with "rc=<exit code>".
std::string Host(const std::string& line)
{
    HostToolRun run = RunHostTool("sh", {"-c", line + "; echo rc=$?"});
    EXPECT_TRUE(run.started) << line;
    return run.output;
}

bool HostPeers()
{
    return HaveHostTool("sh") && HaveHostTool("tar") && HaveHostTool("zip");
}

// Tar blocks put together by hand into a gzip file: the fixtures of the
// hostile and old-style archives.
class TgzBuilder {
public:
    TgzBuilder& Member(const std::string& name, const std::string& data, char type = '0')
    {
        unsigned char header[kTarBlock];
        if (name.size() > 100) {
            // GNU's long-name member first; the header keeps the first 100 bytes.
            MakeTarHeader(header, "././@LongLink", name.size() + 1, 0);
            header[156] = 'L';
            Resum(header);
            raw_.append(reinterpret_cast<char*>(header), kTarBlock);
            raw_ += name;
            raw_.append(1 + TarPadding(name.size() + 1), '\0');
        }
        MakeTarHeader(header, name.size() <= kTarNameMax ? name : "x", data.size(), 0);
        if (name.size() > kTarNameMax)
            std::memcpy(header, name.data(), 100);
        header[156] = static_cast<unsigned char>(type);
        Resum(header);
        raw_.append(reinterpret_cast<char*>(header), kTarBlock);
        raw_ += data;
        raw_.append(TarPadding(data.size()), '\0');
        return *this;
    }
    TgzBuilder& Header(unsigned char* header)
    {
        raw_.append(reinterpret_cast<char*>(header), kTarBlock);
        return *this;
    }
    TgzBuilder& Raw(const std::string& bytes)
    {
        raw_ += bytes;
        return *this;
    }
    TgzBuilder& End()
    {
        raw_.append(2 * kTarBlock, '\0');
        return *this;
    }
    std::string Save(const std::string& name) const
    {
        std::string path = ScratchDir() + name;
        gzFile file = gzopen(path.c_str(), "wb");
        gzwrite(file, raw_.data(), static_cast<unsigned>(raw_.size()));
        gzclose(file);
        return path;
    }

    static void Resum(unsigned char* header)
    {
        std::memset(header + 148, ' ', 8);
        char field[8];
        std::snprintf(field, sizeof field, "%6o", static_cast<unsigned>(TarSignedSum(header)));
        std::memcpy(header + 148, field, 6);
        header[154] = 0;
    }

private:
    std::string raw_;
};

class TarArchiveTest : public ::testing::Test {
protected:
    TarArchive archive;
};

TEST_F(TarArchiveTest, OurArchiveIsListedAndUnpackedByGnuTar)
{
    if (!HostPeers())
        GTEST_SKIP() << "GNU tar not on the host";
    std::string in = MakeFolder("in");
    MakeFolder("in\\sub");
    std::map<std::string, std::string> files = {
        {"empty.txt", ""}, {"block.bin", Bytes(512, 1)}, {"odd.bin", Bytes(1000, 2)},
        {"chunks.bin", Bytes(3 * 8192 + 7, 3)}, {std::string(99, 'n'), "long name"},
        {std::string(150, 'm'), "longer than the name field"},
    };
    std::vector<std::string> sources;
    for (const auto& file : files) {
        ASSERT_TRUE(WriteFile(in + "\\" + file.first, file.second));
        sources.push_back(in + "\\" + file.first);
    }
    // The same base name twice: the later member wins on unpacking.
    ASSERT_TRUE(WriteFile(in + "\\sub\\block.bin", "second"));
    sources.push_back(in + "/sub/block.bin");
    std::string tgz = ScratchDir() + "ours.tgz";
    ASSERT_EQ(kTarOk, archive.WriteTgz(tgz, sources));

    std::string listing = Host("tar -tzf " + HostPath(tgz));
    EXPECT_NE(std::string::npos, listing.find("rc=0")) << listing;
    for (const auto& file : files)
        EXPECT_NE(std::string::npos, listing.find(file.first + "\n")) << listing;

    std::string out = MakeFolder("gnu-out");
    std::string unpacked = Host("tar -xzf " + HostPath(tgz) + " -C " + HostPath(out));
    EXPECT_NE(std::string::npos, unpacked.find("rc=0")) << unpacked;
    files["block.bin"] = "second";
    EXPECT_EQ(files, Tree(out));

    // And our own reader gives back the same.
    std::string ours = MakeFolder("our-out");
    ASSERT_EQ(kTarOk, archive.ExtractArchive(tgz, ours));
    EXPECT_EQ(files, Tree(ours));
    EXPECT_EQ(files.size(), archive.Extracted().size());
}

TEST_F(TarArchiveTest, WriteFailuresLeaveNoArchiveAndKeepTheOldOne)
{
    std::string tgz = ScratchDir() + "kept.tgz";
    ASSERT_TRUE(WriteFile(tgz, "previous archive"));
    ASSERT_TRUE(WriteFile(ScratchDir() + "a.txt", "a"));
    EXPECT_EQ(kTarCannotOpen, archive.WriteTgz(tgz, {ScratchDir() + "a.txt", ScratchDir() + "missing.txt"}));
    size_t failedAt = 0;
    const std::string a = ScratchDir() + "a.txt";
    std::vector<TarSource> named = {{std::wstring(a.begin(), a.end()), L"a.txt"},
                                    {std::wstring(a.begin(), a.end()), std::wstring(kTarLongNameMax + 1, L'l')}};
    EXPECT_EQ(kTarBadFormat, archive.WriteTgz(tgz, named, &failedAt));
    EXPECT_EQ(1u, failedAt);
    EXPECT_EQ(kTarCannotCreate, archive.WriteTgz(ScratchDir() + "no\\such\\x.tgz", {ScratchDir() + "a.txt"}));
    EXPECT_EQ("previous archive", ReadFile(tgz));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tgz + ".part").c_str()));

    // A file of the user's under the working name stays as it was, through a
    // failure and a success: the archive is written under another name.
    ASSERT_TRUE(WriteFile(tgz + ".part", "the user's own"));
    EXPECT_EQ(kTarCannotOpen, archive.WriteTgz(tgz, {ScratchDir() + "missing.txt"}));
    EXPECT_EQ("previous archive", ReadFile(tgz));
    EXPECT_EQ(kTarOk, archive.WriteTgz(tgz, {ScratchDir() + "a.txt"}));
    EXPECT_EQ("\x1f\x8b", ReadFile(tgz).substr(0, 2));
    EXPECT_EQ("the user's own", ReadFile(tgz + ".part"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tgz + ".2.part").c_str()));
    DeleteFileA((tgz + ".part").c_str());
}

TEST_F(TarArchiveTest, GnuTarArchivesAreReadFlatForThemes)
{
    if (!HostPeers())
        GTEST_SKIP() << "GNU tar not on the host";
    std::string src = MakeFolder("theme");
    ASSERT_TRUE(WriteFile(src + "\\main.bmp", Bytes(2048, 4)));
    ASSERT_TRUE(WriteFile(src + "\\empty", ""));
    ASSERT_TRUE(WriteFile(src + "\\title.txt", "Blue Night\r\nsecond line\n"));
    std::string hostRoot = HostPath(ScratchDir());
    std::string result = Host("cd " + hostRoot + " && tar --format=gnu -czf gnu.tgz theme");
    ASSERT_NE(std::string::npos, result.find("rc=0")) << result;

    std::string out = MakeFolder("out");
    ASSERT_EQ(kTarOk, archive.ExtractTgz(ScratchDir() + "gnu.tgz", out));
    std::map<std::string, std::string> expected = {
        {"main.bmp", Bytes(2048, 4)}, {"empty", ""}, {"title.txt", "Blue Night\r\nsecond line\n"}};
    EXPECT_EQ(expected, Tree(out));

    // A name past 100 characters (GNU's long-name member) and the POSIX format
    // are read too.
    ASSERT_TRUE(WriteFile(ScratchDir() + std::string(120, 'q'), "q"));
    result = Host("cd " + hostRoot + " && tar --format=gnu -czf long.tgz " + std::string(120, 'q') +
                  " && tar --format=posix -czf posix.tgz theme/main.bmp");
    ASSERT_NE(std::string::npos, result.find("rc=0")) << result;
    std::map<std::string, std::string> longOne = {{std::string(120, 'q'), "q"}};
    std::map<std::string, std::string> posixOne = {{"main.bmp", Bytes(2048, 4)}};
    EXPECT_EQ(kTarOk, archive.ExtractTgz(ScratchDir() + "long.tgz", MakeFolder("long-out")));
    EXPECT_EQ(longOne, Tree(ScratchDir() + "long-out"));
    EXPECT_EQ(kTarOk, archive.ExtractTgz(ScratchDir() + "posix.tgz", MakeFolder("posix-out")));
    EXPECT_EQ(posixOne, Tree(ScratchDir() + "posix-out"));
}

// Clears the version of every POSIX header of an uncompressed tar ("00" to two
// NULs, as some writers leave it) and makes each checksum again.
std::string WithoutPosixVersion(std::string tar)
{
    for (size_t at = 0; at + kTarBlock <= tar.size();) {
        unsigned char* header = reinterpret_cast<unsigned char*>(&tar[at]);
        if (TarBlockIsZero(header))
            break;
        header[263] = header[264] = 0;
        TgzBuilder::Resum(header);
        uint64_t size = static_cast<uint64_t>(TarHeaderSize(header));
        at += kTarBlock + size + TarPadding(size);
    }
    return tar;
}

// The tar forms GNU tar writes besides ours come out of Kova as they come out
// of GNU tar: byte for byte, under the same names, as a tree (the uncompress
// dialog's and the player engine's way, its plan first) and flat (a theme's).
// Sparse members once came out as their stored bytes alone, or as
// "GNUSparseFile.NNN/sparse", with success reported; the other forms failed
// the whole archive.
TEST_F(TarArchiveTest, GnuTarFormsComeOutAsGnuTarUnpacksThem)
{
    if (!HostPeers())
        GTEST_SKIP() << "GNU tar not on the host";
    std::string hostRoot = HostPath(ScratchDir());
    // A file of 3,145,728 bytes with two stretches of data, and one of thirty
    // stretches (more than an old GNU header holds), made on the host so that
    // they have holes.
    std::string made = Host("cd " + hostRoot + " && rm -rf forms && mkdir -p forms/sub && cd forms && "
                            "printf hello > a.txt && printf deep > sub/b.txt && "
                            "truncate -s 3145728 sparse && "
                            "printf DATA | dd of=sparse bs=1 seek=1048576 conv=notrunc 2>/dev/null && "
                            "printf END | dd of=sparse bs=1 seek=3145000 conv=notrunc 2>/dev/null && "
                            "truncate -s 2000000 many && for i in $(seq 0 29); do "
                            "printf chunk$i | dd of=many bs=1 seek=$((i*65536+100)) conv=notrunc 2>/dev/null; done");
    ASSERT_EQ("rc=0\n", made);
    const std::string sparse = " --sparse --hole-detection=raw";
    struct Case {
        const char* label;
        std::string options;  // of GNU tar
        std::string members;
    } cases[] = {
        {"v7", "--format=v7", "a.txt sub"},
        {"old GNU sparse", "--format=oldgnu" + sparse, "a.txt sparse many"},
        {"POSIX sparse 0.0", "--format=pax --sparse-version=0.0" + sparse, "sparse many a.txt"},
        {"POSIX sparse 0.1", "--format=pax --sparse-version=0.1" + sparse, "sparse many a.txt"},
        {"POSIX sparse 1.0", "--format=pax --sparse-version=1.0" + sparse, "sparse many a.txt"},
        {"volume label", "-V Backup", "a.txt sub"},
        {"POSIX version NULs", "--format=ustar", "a.txt sub"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string name = "form" + std::to_string(n++);
        std::string result = Host("cd " + hostRoot + "forms && tar " + c.options + " -cf ../" + name + ".tar " +
                                  c.members);
        ASSERT_EQ("rc=0\n", result);
        std::string tar = ReadFile(ScratchDir() + name + ".tar");
        if (std::string(c.label) == "POSIX version NULs") {
            tar = WithoutPosixVersion(tar);
            ASSERT_TRUE(WriteFile(ScratchDir() + name + ".tar", tar));
        }
        std::string gnu = MakeFolder(name + "-gnu");
        ASSERT_EQ("rc=0\n", Host("tar -xf " + hostRoot + name + ".tar -C " + HostPath(gnu)));
        std::map<std::string, std::string> expected = Tree(gnu);
        ASSERT_GE(expected.size(), 2u);
        std::string tgz = TgzBuilder().Raw(tar).Save(name + ".tgz");

        std::string folder = MakeFolder(name + "-tree");
        std::vector<TarArchive::PlannedEntry> plan;
        ASSERT_EQ(kTarOk, archive.PlanTree(tgz, folder, UINT64_MAX, &plan));
        for (const TarArchive::PlannedEntry& entry : plan) {
            std::string path = entry.path;
            std::replace(path.begin(), path.end(), '\\', '/');
            ASSERT_EQ(entry.folder ? 0u : 1u, expected.count(path)) << path;
            if (!entry.folder) {
                EXPECT_EQ(expected[path].size(), entry.size) << path;
            }
        }
        EXPECT_EQ(0u, archive.RefusedMembers().total);
        ASSERT_EQ(kTarOk, archive.ExtractArchive(tgz, folder, kTarTree));
        EXPECT_EQ(expected, Tree(folder));
        EXPECT_EQ(0u, archive.RefusedMembers().total);

        std::map<std::string, std::string> flat;
        for (const auto& file : expected)
            flat[file.first.substr(file.first.find_last_of('/') + 1)] = file.second;
        std::string theme = MakeFolder(name + "-flat");
        ASSERT_EQ(kTarOk, archive.ExtractArchive(tgz, theme, kTarFlat));
        EXPECT_EQ(flat, Tree(theme));
    }
}

// Unpacked as a tree (the uncompress dialog's way), an archive's folders stay,
// and no member lands outside the folder: the hostile ones are left out by
// name, the rest comes out.
TEST_F(TarArchiveTest, TreeLayoutKeepsFoldersAndStaysInsideTheFolder)
{
    struct Case {
        const char* label;
        std::string member;
        char type;
        TarRefusal why;
    } cases[] = {
        {"dot dot", "../evil.txt", '0', kTarRefusedOutside},
        {"deep dot dot", "sub/../../evil.txt", '0', kTarRefusedOutside},
        {"backslashes", "sub\\..\\..\\evil.txt", '0', kTarRefusedOutside},
        {"absolute", "/evil.txt", '0', kTarRefusedOutside},
        {"drive", "C:evil.txt", '0', kTarRefusedOutside},
        {"device", "sub/NUL.txt", '0', kTarRefusedName},
        {"stream", "sub/a.txt:evil", '0', kTarRefusedName},
        {"symlink", "sub/link", '2', kTarRefusedLink},
        {"hard link", "sub/hard", '1', kTarRefusedLink},
        {"fifo", "sub/fifo", '6', kTarRefusedDevice},
        {"too long", "sub/" + std::string(240, 'x'), '0', kTarRefusedTooLong},
    };
    for (const Case& c : cases) {
        std::string parent = MakeFolder(std::string("tree-") + c.label);
        std::string folder = parent + "\\target";
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteFile(folder + "\\keep.txt", "precious"));
        std::string tgz = TgzBuilder()
                              .Member("sub/", "", '5')
                              .Member("sub/deeper/", "", '5')
                              .Member("sub/deeper/a.txt", "a")
                              // Links and devices carry no data, as every writer makes them.
                              .Member(c.member, c.type == '0' ? "evil" : "", c.type)
                              .Member("sub/b.txt", "b")
                              .End()
                              .Save(std::string("tree-") + c.label + ".tgz");
        EXPECT_EQ(kTarOk, archive.ExtractArchive(tgz, folder, kTarTree)) << c.label;
        std::map<std::string, std::string> expected = {
            {"target/keep.txt", "precious"}, {"target/sub/deeper/a.txt", "a"}, {"target/sub/b.txt", "b"}};
        EXPECT_EQ(expected, Tree(parent)) << c.label;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((ScratchDir() + "evil.txt").c_str())) << c.label;
        ASSERT_EQ(1u, archive.RefusedMembers().listed.size()) << c.label;
        EXPECT_EQ(c.member, archive.RefusedMembers().listed[0].name) << c.label;
        EXPECT_EQ(c.why, archive.RefusedMembers().listed[0].why) << c.label;
    }
}

TEST_F(TarArchiveTest, OldPaddingAndNewPaddingAreBothRead)
{
    // The old writer followed every block-aligned member, the empty one too,
    // with a whole zero block.
    std::string block = Bytes(512, 5);
    unsigned char header[kTarBlock];
    TgzBuilder old;
    MakeTarHeader(header, "empty", 0, 0);
    old.Header(header).Raw(std::string(512, '\0'));
    MakeTarHeader(header, "block", 512, 0);
    old.Header(header).Raw(block).Raw(std::string(512, '\0'));
    old.Member("last", "tail").Raw(std::string(5120, '\0'));
    std::string out = MakeFolder("old");
    ASSERT_EQ(kTarOk, archive.ExtractTgz(old.Save("old.tgz"), out));
    std::map<std::string, std::string> expected = {{"empty", ""}, {"block", block}, {"last", "tail"}};
    EXPECT_EQ(expected, Tree(out));

    std::string fresh = MakeFolder("new");
    ASSERT_EQ(kTarOk, archive.ExtractTgz(TgzBuilder().Member("empty", "").Member("block", block)
                                             .Member("last", "tail").End().Save("new.tgz"), fresh));
    EXPECT_EQ(expected, Tree(fresh));
}

TEST_F(TarArchiveTest, HostileTgzArchivesChangeNothing)
{
    unsigned char otherMagic[kTarBlock];
    MakeTarHeader(otherMagic, "a.txt", 1, 0);
    std::memcpy(otherMagic + 257, "GNUtar \0", 8);
    TgzBuilder::Resum(otherMagic);
    unsigned char badSum[kTarBlock];
    MakeTarHeader(badSum, "a.txt", 1, 0);
    badSum[0] = 'b';
    unsigned char huge[kTarBlock];
    MakeTarHeader(huge, "keep.txt", kTarSizeMax, 0);
    unsigned char badSize[kTarBlock];
    MakeTarHeader(badSize, "keep.txt", 1, 0);
    std::memcpy(badSize + 124, "12x45678901 ", 12);
    TgzBuilder::Resum(badSize);
    std::string good = TgzBuilder().Member("keep.txt", "replaced").Member("other", "x").End().Save("good.tgz");
    std::string goodRaw = ReadFile(good);

    struct Case {
        const char* label;
        std::string path;
        int result;
    } cases[] = {
        {"dot dot", TgzBuilder().Member("keep.txt", "new").Member("..", "x").End().Save("h1.tgz"), kTarBadFormat},
        {"backslashes", TgzBuilder().Member("keep.txt", "new").Member("a\\..\\..\\evil", "x").End().Save("h2.tgz"),
         kTarBadFormat},
        {"drive", TgzBuilder().Member("C:evil", "x").End().Save("h3.tgz"), kTarBadFormat},
        {"device", TgzBuilder().Member("dir/CON.txt", "x").End().Save("h4.tgz"), kTarBadFormat},
        {"trailing dot", TgzBuilder().Member("keep.txt.", "x").End().Save("h5.tgz"), kTarBadFormat},
        {"unterminated name", TgzBuilder().Member(std::string(100, 'k'), "x").End().Save("h6.tgz"), kTarOk},
        {"symlink", TgzBuilder().Member("link", "", '2').End().Save("h7.tgz"), kTarBadFormat},
        {"two folders", TgzBuilder().Member("a/", "", '5').Member("b/", "", '5').End().Save("h8.tgz"),
         kTarBadFormat},
        {"other magic", TgzBuilder().Header(otherMagic).Raw(std::string(512, 'a')).End().Save("h9.tgz"),
         kTarBadFormat},
        {"bad checksum", TgzBuilder().Header(badSum).Raw(std::string(512, 'a')).End().Save("h10.tgz"),
         kTarBadFormat},
        {"bad size field", TgzBuilder().Header(badSize).Raw(std::string(512, 'a')).End().Save("h11.tgz"),
         kTarBadFormat},
        {"size past the end", TgzBuilder().Header(huge).Raw(std::string(100, 'a')).Save("h12.tgz"),
         kTarReadFailed},
        {"no end block", TgzBuilder().Member("keep.txt", "new").Save("h13.tgz"), kTarReadFailed},
        {"truncated gzip", ScratchDir() + "h14.tgz", kTarReadFailed},
        {"not an archive", ScratchDir() + "h15.tgz", kTarBadFormat},
        {"missing", ScratchDir() + "none.tgz", kTarCannotOpen},
    };
    ASSERT_TRUE(WriteFile(cases[13].path, goodRaw.substr(0, goodRaw.size() / 2)));
    ASSERT_TRUE(WriteFile(cases[14].path, Bytes(3000, 9)));

    for (const Case& c : cases) {
        std::string parent = MakeFolder(std::string("case-") + c.label);
        std::string folder = parent + "\\target";
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteFile(folder + "\\keep.txt", "precious"));
        EXPECT_EQ(c.result, archive.ExtractArchive(c.path, folder)) << c.label;
        std::map<std::string, std::string> expected = {{"target/keep.txt", "precious"}};
        if (c.result == kTarOk)
            expected["target/" + std::string(100, 'k')] = "x";
        EXPECT_EQ(expected, Tree(parent)) << c.label;
    }
}

TEST_F(TarArchiveTest, ThemeTitles)
{
    std::string title;
    ASSERT_TRUE(WriteFile(ScratchDir() + "title.txt", "Blue Night\r\nsecond\n"));
    ASSERT_TRUE(WriteFile(ScratchDir() + "main.bmp", Bytes(512, 3)));
    ASSERT_TRUE(WriteFile(ScratchDir() + "zero", ""));
    std::string tgz = ScratchDir() + "title.tgz";
    ASSERT_EQ(kTarOk, archive.WriteTgz(tgz, {ScratchDir() + "zero", ScratchDir() + "main.bmp", ScratchDir() + "title.txt"}));
    EXPECT_EQ(kTarOk, archive.ReadThemeTitle(tgz, &title));
    EXPECT_EQ("Blue Night", title);

    EXPECT_EQ(kTarOk, archive.ReadThemeTitle(
                          TgzBuilder().Member("Cool.dat/", "", '5').Member("title.txt", "later").End().Save("d.tgz"),
                          &title));
    EXPECT_EQ("Cool", title);
    EXPECT_EQ(kTarOk, archive.ReadThemeTitle(TgzBuilder().Member("a", "b").End().Save("none.tgz"), &title));
    EXPECT_EQ("", title);
    EXPECT_EQ(kTarCannotOpen, archive.ReadThemeTitle("", &title));
    EXPECT_EQ(kTarReadFailed, archive.ReadThemeTitle(TgzBuilder().Member("a", "b").Save("cut.tgz"), &title));
}

// A tar.gz of the header block and then a theme's members, without the data
// the header declares: a walk that read on past the header, to skip that
// data or to weigh it, meets the archive's end (kTarReadFailed) instead of
// refusing it (kTarNoRoom).
std::string DeclaredOnly(const std::string& name, unsigned char* header)
{
    return TgzBuilder().Header(header).Member("stfile.txt", "<Window>").Member("title.txt", "Huge").End().Save(name);
}

// A theme archive past the limits is refused at the header that passes
// them, by the loader's unpacking and by the store's title reader alike,
// with nothing written: a folder member's declared data and long-name and
// extended headers once went uncounted (a 4.2 MB theme declaring a 4 GiB
// folder took 20 s to load), and the title reader, which runs for the saved
// theme at every start, had no bound at all.
TEST_F(TarArchiveTest, ThemeArchivesPastTheLimitsAreRefusedAtOnce)
{
    const uint64_t fourGigabytes = uint64_t(4) << 30;
    unsigned char folder[kTarBlock];
    ASSERT_TRUE(MakeTarHeader(folder, "big.dat/", fourGigabytes, 0));
    folder[156] = '5';
    TgzBuilder::Resum(folder);
    unsigned char file[kTarBlock];
    ASSERT_TRUE(MakeTarHeader(file, "pad.bin", fourGigabytes, 0));
    TgzBuilder pax;
    for (int i = 0; i < 5000; ++i)
        pax.Member("PaxHeaders/x", "30 mtime=1797259318.331801494\n", 'x');
    pax.Member("stfile.txt", "<Window>").Member("title.txt", "Huge").End();
    struct Case {
        const char* label;
        std::string archive;
    } cases[] = {
        {"file declaring 4 GiB before the title", DeclaredOnly("huge-file.dat", file)},
        {"5000 extended headers", pax.Save("pax-headers.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string out = MakeFolder(std::string("limits-") + c.label);
        EXPECT_EQ(kTarNoRoom, archive.ExtractThemeData(c.archive, out));
        EXPECT_TRUE(Tree(out).empty());
        std::string title = "before";
        EXPECT_EQ(kTarNoRoom, archive.ReadThemeTitle(c.archive, &title));
        EXPECT_EQ("", title);
    }
    // A folder carries no data, whatever its header declares (GNU tar reads
    // the next header right after it): nothing is skipped or weighed for it.
    // The unpack writes what the markup uses: the markup, read after the folder.
    std::string out = MakeFolder("limits-folder");
    EXPECT_EQ(kTarOk, archive.ExtractThemeData(DeclaredOnly("huge-folder.dat", folder), out));
    std::map<std::string, std::string> theme = {{"stfile.txt", "<Window>"}};
    EXPECT_EQ(theme, Tree(out));
}

// Makes a zip with GNU's peer from files below a scratch folder.
std::string HostZip(const std::string& name, const std::string& folder, const std::string& options)
{
    std::string result = Host("cd " + HostPath(ScratchDir() + folder) + " && zip -q -r " + options + " " +
                              HostPath(ScratchDir() + name) + " .");
    EXPECT_NE(std::string::npos, result.find("rc=0")) << result;
    return ScratchDir() + name;
}

TEST_F(TarArchiveTest, ZipArchivesFromThePeerAreUnpackedLowerCased)
{
    if (!HostPeers())
        GTEST_SKIP() << "zip not on the host";
    std::string src = MakeFolder("zsrc");
    MakeFolder("zsrc\\Skins");
    MakeFolder("zsrc\\Skins\\Deep");
    ASSERT_TRUE(WriteFile(src + "\\Skins\\Main.BMP", Bytes(100000, 6)));
    ASSERT_TRUE(WriteFile(src + "\\Skins\\Deep\\Text.txt", std::string(50000, 'z')));
    ASSERT_TRUE(WriteFile(src + "\\Empty.txt", ""));
    std::map<std::string, std::string> expected = {
        {"skins/main.bmp", Bytes(100000, 6)}, {"skins/deep/text.txt", std::string(50000, 'z')}, {"empty.txt", ""}};
    for (const char* options : {"-9", "-0"}) {
        std::string zip = HostZip(std::string("t") + options + ".zip", "zsrc", options);
        std::string out = MakeFolder(std::string("zout") + options);
        ASSERT_EQ(kTarOk, archive.ExtractArchive(zip, out)) << options;
        EXPECT_EQ(expected, Tree(out)) << options;
    }

    // A file comment of any length leaves the archive readable.
    std::string zip = ReadFile(ScratchDir() + "t-9.zip");
    zip[zip.size() - 2] = static_cast<char>(2000 & 0xFF);
    zip[zip.size() - 1] = static_cast<char>(2000 >> 8);
    ASSERT_TRUE(WriteFile(ScratchDir() + "comment.zip", zip + std::string(2000, 'c')));
    std::string out = MakeFolder("zcomment");
    EXPECT_EQ(kTarOk, archive.ExtractZip(ScratchDir() + "comment.zip", out));
    EXPECT_EQ(expected, Tree(out));
}

// A number as ZIP records keep it: `bytes` bytes, lowest first.
std::string Le(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string Replace(std::string bytes, const std::string& from, const std::string& to)
{
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
    return bytes;
}

TEST_F(TarArchiveTest, HostileZipArchivesChangeNothing)
{
    if (!HostPeers())
        GTEST_SKIP() << "zip not on the host";
    std::string src = MakeFolder("hsrc");
    MakeFolder("hsrc\\aa");
    ASSERT_TRUE(WriteFile(src + "\\aa\\evil.txt", std::string(3000, 'e')));
    ASSERT_TRUE(WriteFile(src + "\\keep.txt", "replaced"));
    std::string deflated = ReadFile(HostZip("h9.zip", "hsrc", "-9"));
    std::string stored = ReadFile(HostZip("h0.zip", "hsrc", "-0"));

    std::string badCrc = stored;
    badCrc[badCrc.find(std::string(100, 'e')) + 50] = 'f';
    // The central directory claims a compressed size far beyond the file.
    std::string huge = deflated;
    size_t central = huge.find("PK\1\2");
    huge.replace(central + 20, 4, std::string("\xff\xff\xff\x7f", 4));
    // Every byte of the member's deflate data set: an invalid block type.
    std::string damaged = deflated;
    size_t local = damaged.find("aa/evil.txt") - 30;
    auto field = [&damaged, local](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(damaged[local + at]) |
                                   static_cast<unsigned char>(damaged[local + at + 1]) << 8);
    };
    damaged.replace(local + 30 + field(26) + field(28), field(18), std::string(field(18), '\xff'));
    // Two directory records of the same size and CRC point at one member's
    // bytes: unpacked, one stream gives a copy per record.
    std::string shared;
    {
        const std::string data(4000, 's');
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        const std::string sizes = Le(crc, 4) + Le(4000, 4) + Le(4000, 4);
        std::string member = "PK\3\4" + Le(10, 2) + Le(0, 4) + Le(0, 4) + sizes + Le(5, 2) + Le(0, 2) + "a.txt" + data;
        std::string directory;
        for (const char* name : {"a.txt", "b.txt"})
            directory += "PK\1\2" + Le(20, 2) + Le(10, 2) + Le(0, 4) + Le(0, 4) + sizes + Le(5, 2) + Le(0, 8) +
                         Le(0, 4) + Le(0, 4) + name;
        shared = member + directory + "PK\5\6" + Le(0, 4) + Le(2, 2) + Le(2, 2) +
                 Le(static_cast<uint32_t>(directory.size()), 4) + Le(static_cast<uint32_t>(member.size()), 4) +
                 Le(0, 2);
    }
    struct Case {
        const char* label;
        std::string bytes;
        int result;
    } cases[] = {
        {"dot dot", Replace(deflated, "aa/evil.txt", "../evil.txt"), kTarBadFormat},
        {"backslash dot dot", Replace(deflated, "aa/evil.txt", "..\\evil.txt"), kTarBadFormat},
        {"absolute", Replace(deflated, "aa/evil.txt", "/a/evil.txt"), kTarBadFormat},
        {"drive", Replace(deflated, "aa/evil.txt", "C:/evil.txt"), kTarBadFormat},
        {"device", Replace(deflated, "aa/evil.txt", "con/evi.txt"), kTarBadFormat},
        {"bad crc", badCrc, kTarBadFormat},
        {"huge size", huge, kTarBadFormat},
        {"damaged deflate", damaged, kTarBadFormat},
        {"truncated", deflated.substr(0, deflated.size() / 2), kTarBadFormat},
        {"shared data", shared, kTarBadFormat},
    };
    for (const Case& c : cases) {
        std::string parent = MakeFolder(std::string("zcase-") + c.label);
        std::string folder = parent + "\\target";
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteFile(folder + "\\keep.txt", "precious"));
        std::string path = ScratchDir() + "hostile.zip";
        ASSERT_TRUE(WriteFile(path, c.bytes));
        // A truncated zip still starts like one but has no directory: not a tar.gz either.
        int result = archive.ExtractArchive(path, folder);
        if (std::string(c.label) == "truncated")
            EXPECT_NE(kTarOk, result) << c.label;
        else
            EXPECT_EQ(c.result, result) << c.label;
        std::map<std::string, std::string> expected = {{"target/keep.txt", "precious"}};
        EXPECT_EQ(expected, Tree(parent)) << c.label;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((ScratchDir() + "evil.txt").c_str())) << c.label;
    }
}

TEST_F(TarArchiveTest, ThemeDataFilesOfEitherKindAreUnpackedByTheLoadersStep)
{
    std::string tgz = TgzBuilder().Member("stfile.txt", "<Window>").End().Save("theme.dat");
    std::string zipped = ScratchDir() + "theme-zip.dat";
    {
        // A stored ZIP member put together by hand: signature, sizes, name, data.
        std::string data = "<Zip>";
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        std::string name = "stfile.txt";
        std::string local = "PK\3\4" + Le(10, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(crc, 4) +
                            Le(static_cast<uint32_t>(data.size()), 4) + Le(static_cast<uint32_t>(data.size()), 4) +
                            Le(static_cast<uint32_t>(name.size()), 2) + Le(0, 2) + name + data;
        std::string central = "PK\1\2" + Le(20, 2) + Le(10, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(crc, 4) +
                              Le(static_cast<uint32_t>(data.size()), 4) + Le(static_cast<uint32_t>(data.size()), 4) +
                              Le(static_cast<uint32_t>(name.size()), 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) +
                              Le(0, 4) + Le(0, 4) + name;
        std::string end = "PK\5\6" + Le(0, 2) + Le(0, 2) + Le(1, 2) + Le(1, 2) +
                          Le(static_cast<uint32_t>(central.size()), 4) + Le(static_cast<uint32_t>(local.size()), 4) +
                          Le(0, 2);
        ASSERT_TRUE(WriteFile(zipped, local + central + end));
    }
    struct Case {
        std::string archive;
        int result;
        std::string stfile;
    } cases[] = {
        {tgz, kTarOk, "<Window>"},
        {zipped, kTarOk, "<Zip>"},
        {ScratchDir() + "missing.dat", kTarCannotOpen, ""},
        {"", kTarCannotOpen, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        std::string out = MakeFolder("theme" + std::to_string(n++));
        EXPECT_EQ(c.result, archive.ExtractThemeData(c.archive, out));
        EXPECT_EQ(c.stfile, ReadFile(out + "\\stfile.txt"));
    }
    // Neither kind: refused with a code of its own, not taken for a missing file.
    ASSERT_TRUE(WriteFile(ScratchDir() + "plain.dat", std::string(2000, 'p')));
    int result = archive.ExtractThemeData(ScratchDir() + "plain.dat", MakeFolder("theme-plain"));
    EXPECT_NE(kTarOk, result);
    EXPECT_NE(kTarCannotOpen, result);
}

TEST_F(TarArchiveTest, RemoveTreeAndUnlinkExtracted)
{
    std::string top = MakeFolder("tree");
    MakeFolder("tree\\a");
    MakeFolder("tree\\a\\b");
    ASSERT_TRUE(WriteFile(top + "\\a\\b\\f", "1"));
    ASSERT_TRUE(WriteFile(top + "\\a\\g", "2"));
    ASSERT_TRUE(WriteFile(top + "\\h", "3"));
    EXPECT_EQ(kTarOk, archive.RemoveTree(top));
    EXPECT_TRUE(Tree(top).empty());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(top.c_str()));

    std::string out = MakeFolder("unlink");
    ASSERT_EQ(kTarOk, archive.ExtractTgz(TgzBuilder().Member("x", "1").Member("y", "2").End().Save("u.tgz"), out));
    EXPECT_EQ(2u, archive.Extracted().size());
    EXPECT_EQ(kTarOk, archive.UnlinkExtracted());
    EXPECT_TRUE(Tree(out).empty());
    EXPECT_EQ(kTarCannotDelete, archive.UnlinkExtracted());
}

// A link or junction in a tree being removed (an unpacking's staging folder,
// a theme's unpacked folder) goes, or stays, as a link: what it leads to is
// nobody's to remove here.
TEST_F(TarArchiveTest, RemoveTreeLeavesWhatALinkLeadsTo)
{
    std::string kept = MakeFolder("kept");
    MakeFolder("kept\\inner");
    ASSERT_TRUE(WriteFile(kept + "\\file.txt", "the user's"));
    ASSERT_TRUE(WriteFile(kept + "\\inner\\deep.txt", "deeper"));
    std::string top = MakeFolder("linked");
    MakeFolder("linked\\a");
    ASSERT_TRUE(WriteFile(top + "\\a\\own.txt", "1"));
    ASSERT_EQ("rc=0\n", Host("ln -s '" + HostPath(kept) + "' '" + HostPath(top + "\\a") + "/link'"));
    ASSERT_NE(0u, GetFileAttributesA((top + "\\a\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    archive.RemoveTree(top);
    std::map<std::string, std::string> untouched = {{"file.txt", "the user's"}, {"inner/deep.txt", "deeper"}};
    EXPECT_EQ(untouched, Tree(kept));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((top + "\\a\\own.txt").c_str()));
    Host("rm -f '" + HostPath(top + "\\a") + "/link'");
}

// Runs a shell script on the host, written to a file first: names beyond
// ASCII reach the host's programs as the UTF-8 bytes they are, not through
// this process's code page.
std::string HostScript(const std::string& name, const std::string& body)
{
    std::string script = ScratchDir() + name;
    EXPECT_TRUE(WriteFile(script, body));
    return Host("sh " + HostPath(script));
}

std::string Utf8Of(const std::wstring& wide)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], bytes, nullptr, nullptr);
    return text;
}

std::wstring WideOf(const std::string& text, UINT codePage)
{
    int chars = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], chars);
    return wide;
}

// A file as the system shows it: its bytes and its modification time in UTC,
// "YYYY-MM-DD HH:MM:SS" and the fraction to the system's 100 ns when it has one.
struct OnDisk {
    std::string bytes;
    std::string time;
    bool operator==(const OnDisk& other) const { return bytes == other.bytes && time == other.time; }
};

std::ostream& operator<<(std::ostream& out, const OnDisk& file)
{
    return out << "{" << file.bytes << ", " << file.time << "}";
}

std::string TimeOf(const FILETIME& time)
{
    SYSTEMTIME utc;
    FileTimeToSystemTime(&time, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.wYear, utc.wMonth, utc.wDay, utc.wHour,
                  utc.wMinute, utc.wSecond);
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) % 10000000u;
    std::string result = text;
    if (ticks != 0) {
        std::snprintf(text, sizeof text, ".%07u", static_cast<unsigned>(ticks));
        result += text;
    }
    return result;
}

// Every file below the folder through the wide calls: UTF-8 path ("/"
// between levels) -> bytes and time.
void ListWideTree(const std::wstring& folder, const std::string& prefix, std::map<std::string, OnDisk>* files)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListWideTree(path, prefix + Utf8Of(name) + "/", files);
            continue;
        }
        std::string bytes;
        FILE* file = _wfopen(path.c_str(), L"rb");
        if (file) {
            char buffer[4096];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                bytes.append(buffer, got);
            std::fclose(file);
        }
        (*files)[prefix + Utf8Of(name)] = {bytes, TimeOf(found.ftLastWriteTime)};
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

std::map<std::string, OnDisk> WideTree(const std::string& folder)
{
    std::map<std::string, OnDisk> files;
    ListWideTree(WideOf(folder, CP_ACP), "", &files);
    return files;
}

// The files of a listing by `tar --list --verbose --full-time` (UTC, names
// as the archive's bytes): path -> time, the fraction cut to what the system
// keeps (100 ns).
std::map<std::string, std::string> GnuListing(const std::string& listing)
{
    std::map<std::string, std::string> files;
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(at, end - at);
        at = end + 1;
        // Mode, owner, size, date, time; the name is the rest.
        size_t field = 0;
        std::vector<std::string> words;
        for (int i = 0; i < 5 && field != std::string::npos; ++i) {
            field = line.find_first_not_of(' ', field);
            size_t stop = field == std::string::npos ? field : line.find(' ', field);
            words.push_back(field == std::string::npos ? std::string() : line.substr(field, stop - field));
            field = stop;
        }
        if (words.size() < 5 || field == std::string::npos)
            continue;
        std::string name = line.substr(line.find_first_not_of(' ', field));
        if (name.compare(0, 2, "./") == 0)
            name = name.substr(2);
        if (name.empty() || name[name.size() - 1] == '/')
            continue;
        std::string time = words[4];
        size_t dot = time.find('.');
        if (dot != std::string::npos) {
            std::string fraction = (time.substr(dot + 1) + "000000").substr(0, 7);
            time = time.substr(0, dot);
            if (fraction.find_first_not_of('0') != std::string::npos)
                time += "." + fraction;
        }
        files[name] = words[3] + " " + time;
    }
    return files;
}

// Names beyond ASCII and the files' times come out of a tar.gz as GNU tar
// lists them, in each of its formats: names from pax "path" records and
// from plain headers (UTF-8, as GNU tar writes them) are made through the
// wide calls, so that a name beyond the ANSI code page survives and never
// becomes a wildcard that reaches another file; each file gets its header's
// time, a pax time with its fraction. Names once came out as their bytes in
// the ANSI code page, beyond it not at all, and every file had the time of
// the unpacking.
TEST_F(TarArchiveTest, NamesAndTimesComeOutAsGnuTarListsThem)
{
    if (!HostPeers())
        GTEST_SKIP() << "GNU tar not on the host";
    const std::string folderName = "\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0";
    struct Name {
        const char* label;
        std::string name;
        const char* time;  // for touch -d, UTC
    } names[] = {
        {"ASCII", "plain.txt", "2021-03-04 05:06:07.123456789"},
        {"Latin-1", "caf\xc3\xa9.txt", "1999-12-31 23:59:59"},
        {"Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt", "2003-07-01 12:00:00.5"},
        {"CJK", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "1985-01-01 00:00:01"},
        {"combining marks", "e\xcc\x81te\xcc\x81.txt", "2010-10-10 10:10:10.0000001"},
        {"beyond ANSI, a wildcard there", "\xe6\x97\xa5\xe6\x9c\xac.txt", "2020-02-29 23:00:00"},
        {"in a folder", folderName + "/\xe6\x96\x87.txt", "2001-09-09 01:46:40.25"},
    };
    std::string script = "set -e\ncd " + HostPath(ScratchDir()) + "\nrm -rf names && mkdir -p names/" + folderName + "\n";
    for (const Name& n : names)
        script += "printf '%s' '" + std::string(n.label) + "' > 'names/" + n.name + "'\nTZ=UTC touch -d '" + n.time +
                  "' 'names/" + n.name + "'\n";
    for (const char* format : {"pax", "gnu", "v7"})
        script += std::string("tar --format=") + format + " -czf " + format + ".tgz -C names .\nTZ=UTC tar " +
                  "--quoting-style=literal --list --verbose --full-time -zf " + format + ".tgz > " + format + ".list\n";
    ASSERT_EQ("rc=0\n", HostScript("names.sh", script));

    for (const char* format : {"pax", "gnu", "v7"}) {
        SCOPED_TRACE(format);
        std::map<std::string, std::string> listed = GnuListing(ReadFile(ScratchDir() + format + ".list"));
        std::map<std::string, OnDisk> expected;
        for (const Name& n : names) {
            ASSERT_EQ(1u, listed.count(n.name)) << n.label;
            expected[n.name] = {n.label, listed[n.name]};
        }
        ASSERT_EQ(expected.size(), listed.size());
        // "??.txt" would be this file to a wildcard.
        std::string folder = MakeFolder(std::string("names-") + format);
        ASSERT_TRUE(WriteFile(folder + "\\ab.txt", "precious"));
        ASSERT_EQ(kTarOk, archive.ExtractArchive(ScratchDir() + format + ".tgz", folder, kTarTree));
        EXPECT_EQ(0u, archive.RefusedMembers().total);
        std::map<std::string, OnDisk> got = WideTree(folder);
        ASSERT_EQ(1u, got.count("ab.txt"));
        EXPECT_EQ("precious", got["ab.txt"].bytes);
        got.erase("ab.txt");
        EXPECT_EQ(expected, got);
    }
}

// Members GNU tar unpacks, made by Python's tarfile where GNU tar makes none
// such: a hard link whose header declares its file's size, a V7 folder with a
// size, a plain name in an old code page. They come out as GNU tar unpacks
// them (a link and a folder carry no data), the link left out by name. The
// size was once taken for data: the link failed the whole archive, and the
// folder's hid the next header, so a file was lost.
TEST_F(TarArchiveTest, OldMembersComeOutAsGnuTarUnpacksThem)
{
    if (!HostPeers() || !HaveHostTool("python3"))
        GTEST_SKIP() << "GNU tar or Python not on the host";
    std::string script = "set -e\ncd " + HostPath(ScratchDir()) + "\n" + R"(python3 - <<'PY'
import gzip, io, tarfile
def member(t, name, data=b'', **fields):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    info.mtime = 1600000000
    for key, value in fields.items():
        setattr(info, key, value)
    t.addfile(info, io.BytesIO(data) if data else None)
with tarfile.open('hard.tgz', 'w:gz', format=tarfile.GNU_FORMAT) as t:
    member(t, 'a.txt', b'hello')
    member(t, 'hard', type=tarfile.LNKTYPE, linkname='a.txt', size=700)
    member(t, 'b.txt', b'after the link')
def v7(name, data=b'', size=None):
    info = tarfile.TarInfo(name)
    info.size = len(data) if size is None else size
    info.mtime = 1600000000
    block = bytearray(info.tobuf(format=tarfile.USTAR_FORMAT))
    block[156:157] = b'\0'
    block[257:345] = bytes(88)
    block[148:156] = b' ' * 8
    block[148:156] = b'%06o\0 ' % sum(block)
    return bytes(block) + data + bytes(-len(data) % 512)
with open('v7.tgz', 'wb') as f:
    f.write(gzip.compress(v7('a.txt', b'hello') + v7('dir/', size=1) + v7('dir/b.txt', b'inside') + bytes(1024)))
with tarfile.open('latin.tgz', 'w:gz', format=tarfile.GNU_FORMAT, encoding='latin-1') as t:
    member(t, 'caf\u00e9.txt', b'old code page')
PY
for a in hard v7; do rm -rf $a-gnu && mkdir $a-gnu && tar -xzf $a.tgz -C $a-gnu; done
)";
    ASSERT_EQ("rc=0\n", HostScript("old.sh", script));
    struct Case {
        const char* archive;
        std::vector<std::string> refused;
    } cases[] = {{"hard", {"hard"}}, {"v7", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        std::map<std::string, std::string> expected = Tree(ScratchDir() + c.archive + "-gnu");
        for (const std::string& name : c.refused)
            ASSERT_EQ(1u, expected.erase(name));
        ASSERT_GE(expected.size(), 2u);
        std::string folder = MakeFolder(std::string(c.archive) + "-ours");
        ASSERT_EQ(kTarOk, archive.ExtractArchive(ScratchDir() + c.archive + ".tgz", folder, kTarTree));
        EXPECT_EQ(expected, Tree(folder));
        ASSERT_EQ(c.refused.size(), archive.RefusedMembers().listed.size());
        for (size_t i = 0; i < c.refused.size(); ++i) {
            EXPECT_EQ(c.refused[i], archive.RefusedMembers().listed[i].name);
            EXPECT_EQ(kTarRefusedLink, archive.RefusedMembers().listed[i].why);
        }
    }
    // A name that is no UTF-8 is read in the ANSI code page.
    if (GetACP() == 1252) {
        std::string folder = MakeFolder("latin-ours");
        ASSERT_EQ(kTarOk, archive.ExtractArchive(ScratchDir() + "latin.tgz", folder, kTarTree));
        std::map<std::string, OnDisk> got = WideTree(folder);
        ASSERT_EQ(1u, got.count("caf\xc3\xa9.txt"));
        EXPECT_EQ("old code page", got["caf\xc3\xa9.txt"].bytes);
    }
}

// Names beyond ASCII go into the archive as GNU tar reads them (UTF-8 in a
// pax record): GNU tar lists and unpacks them under their own names. They
// once went in as their bytes in the ANSI code page.
TEST_F(TarArchiveTest, OurNamesBeyondAsciiAreGnuTarsNames)
{
    if (!HostPeers())
        GTEST_SKIP() << "GNU tar not on the host";
    if (GetACP() != 1252)
        GTEST_SKIP() << "the names are those of code page 1252";
    // Names the ANSI code page holds, as a compression is given them.
    const std::pair<std::string, std::string> names[] = {
        {"caf\xe9.txt", "caf\xc3\xa9.txt"},
        {"na\xefve/\xdc" "ber.txt", "na\xc3\xafve/\xc3\x9c" "ber.txt"},
        {std::string(120, 'l') + "\xe9.txt", std::string(120, 'l') + "\xc3\xa9.txt"},
    };
    std::string in = MakeFolder("ansi");
    MakeFolder("ansi\\na\xefve");
    std::vector<TarSource> sources = {{WideOf(in + "\\na\xefve", CP_ACP), L"na\u00efve/"}};
    for (const auto& name : names) {
        std::string path = in + "\\" + name.first;
        std::replace(path.begin(), path.end(), '/', '\\');
        ASSERT_TRUE(WriteFile(path, "bytes of " + name.second));
        sources.push_back({WideOf(path, CP_ACP), WideOf(name.first, CP_ACP)});
    }
    std::string tgz = ScratchDir() + "ansi.tgz";
    ASSERT_EQ(kTarOk, archive.WriteTgz(tgz, sources, nullptr));
    ASSERT_EQ("rc=0\n", HostScript("ansi.sh", "set -e\ncd " + HostPath(ScratchDir()) +
                                                  "\ntar --quoting-style=literal -tzf ansi.tgz > ansi.list\n"
                                                  "rm -rf ansi-gnu && mkdir ansi-gnu && tar -xzf ansi.tgz -C ansi-gnu\n"));
    std::string listing = "na\xc3\xafve/\n";
    std::map<std::string, OnDisk> got = WideTree(ScratchDir() + "ansi-gnu");
    for (const auto& name : names) {
        listing += name.second + "\n";
        ASSERT_EQ(1u, got.count(name.second)) << name.second;
        EXPECT_EQ("bytes of " + name.second, got[name.second].bytes);
    }
    EXPECT_EQ(listing, ReadFile(ScratchDir() + "ansi.list"));
    EXPECT_EQ(3u, got.size());
}

}  // namespace
