/*
 * Packs, plans, unpacks and removes files through TarArchive, then compares the folders on disk
 * with maps from relative path to content. The archives come from three sources: GNU tar and zip
 * run on the host, tar blocks joined by TgzBuilder, and ZIP records spelled out byte by byte.
 * Tests that need the host's tar or zip skip themselves where it is absent. Tests of refused
 * archives first put a known file into the target folder and take the listing from its parent, so
 * that both a changed file and one that landed beside the folder show up.
 */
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
#include <string>
#include <vector>

namespace {

using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

// Repeatable noise: the same size and seed give the same bytes, so a test can call this again for
// the expected content instead of keeping a copy. Blocks that were lost or swapped on the way show
// up in it, as they would not in a run of one letter.
std::string Bytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few
        // steps.
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Returns the path without a trailing backslash. The result of the creation is not looked at, so
// an existing folder is taken with what it holds. The parent must exist: "in" has to be made
// before "in\sub".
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
    // A missing folder adds nothing, so its tree compares equal to that of an empty one.
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        // Without this the recursion would walk into the folder itself and never end.
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListTree(folder + "\\" + name, prefix + name + "/", files);
        else
            (*files)[prefix + name] = ReadFile(folder + "\\" + name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

// Keys use forward slashes and hold files only: a folder without files does not show. Two trees
// can be compared with one EXPECT_EQ.
std::map<std::string, std::string> Tree(const std::string& folder)
{
    std::map<std::string, std::string> files;
    ListTree(folder, "", &files);
    return files;
}

// Runs a shell line on the host; the output ends with "rc=<exit code>".
std::string Host(const std::string& line)
{
    // The exit code is that of the last command in the line. A line that prints nothing itself
    // gives exactly "rc=0" and a line feed on success, which lets some tests compare the whole
    // output.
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
    // Appends a header, the data and the zeros that fill the last block. A name over 100 bytes
    // gets a long-name member in front. The type is written as given, so a link or device can be
    // made without the library agreeing to it.
    TgzBuilder& Member(const std::string& name, const std::string& data, char type = '0')
    {
        unsigned char header[kTarBlock];
        if (name.size() > 100) {
            // GNU's long-name member first; the header keeps the first 100 bytes.
            MakeTarHeader(header, "././@LongLink", name.size() + 1, 0);
            // Changing the type makes the checksum stale, hence the Resum after each such change.
            header[156] = 'L';
            Resum(header);
            raw_.append(reinterpret_cast<char*>(header), kTarBlock);
            raw_ += name;
            // One zero ends the name, and the rest fills the block: a name of 120 bytes takes 121
            // with its zero, then 391 of padding, 512 in all.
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
    // Adds the bytes as they are; the caller must pad them to whole blocks where the format asks
    // for it.
    TgzBuilder& Raw(const std::string& bytes)
    {
        raw_ += bytes;
        return *this;
    }
    // Two zero blocks end a tar archive. Leaving this call out is how a test makes an archive
    // without its end.
    TgzBuilder& End()
    {
        raw_.append(2 * kTarBlock, '\0');
        return *this;
    }
    // Compresses what was gathered into one gzip file in the scratch folder and returns its full
    // path. The builder is left unchanged.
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
        // The tar checksum is taken with its own eight bytes counted as blanks, so they are
        // blanked before the sum is made.
        std::memset(header + 148, ' ', 8);
        char field[8];
        std::snprintf(field, sizeof field, "%6o", static_cast<unsigned>(TarSignedSum(header)));
        // Six octal digits go to bytes 148 to 153, a zero to 154, and byte 155 keeps its blank.
        std::memcpy(header + 148, field, 6);
        header[154] = 0;
    }

private:
    // The tar so far, not yet compressed.
    std::string raw_;
};

class TarArchiveTest : public ::testing::Test {
protected:
    // One object serves a whole test, often for several archives in turn, so the results of one
    // call must not leak into the next.
    TarArchive archive;
};

TEST_F(TarArchiveTest, OurArchiveIsListedAndUnpackedByGnuTar)
{
    if (!HostPeers())
        GTEST_SKIP() << "GNU tar not on the host";
    std::string in = MakeFolder("in");
    MakeFolder("in\\sub");
    // The sizes lie around the block edges: nothing at all, exactly one block, 1000 bytes that
    // need 24 of padding, and 3 * 8192 + 7 = 24583 bytes. The names lie on either side of the
    // header's 100-byte name field.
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
    // Given with forward slashes, to show that the member name is cut from such a path too.
    sources.push_back(in + "/sub/block.bin");
    std::string tgz = ScratchDir() + "ours.tgz";
    ASSERT_EQ(kTarOk, archive.WriteTgz(tgz, sources));

    std::string listing = Host("tar -tzf " + HostPath(tgz));
    EXPECT_NE(std::string::npos, listing.find("rc=0")) << listing;
    // The line feed after the name makes sure that the whole name is listed and not just its
    // beginning.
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
    // Seven members were written but two share the name block.bin, so six files are reported.
    EXPECT_EQ(files.size(), archive.Extracted().size());
}

TEST_F(TarArchiveTest, WriteFailuresLeaveNoArchiveAndKeepTheOldOne)
{
    std::string tgz = ScratchDir() + "kept.tgz";
    ASSERT_TRUE(WriteFile(tgz, "previous archive"));
    ASSERT_TRUE(WriteFile(ScratchDir() + "a.txt", "a"));
    // The first source is readable and the second is missing, so the failure comes after a valid
    // source.
    EXPECT_EQ(kTarCannotOpen, archive.WriteTgz(tgz, {ScratchDir() + "a.txt", ScratchDir() + "missing.txt"}));
    size_t failedAt = 0;
    // The second name is one longer than kTarLongNameMax allows, and failedAt must point at it,
    // counted from 0.
    std::vector<TarSource> named = {{ScratchDir() + "a.txt", "a.txt"},
                                    {ScratchDir() + "a.txt", std::string(kTarLongNameMax + 1, 'l')}};
    EXPECT_EQ(kTarBadFormat, archive.WriteTgz(tgz, named, &failedAt));
    EXPECT_EQ(1u, failedAt);
    // The folder for the new archive does not exist, which has a code of its own.
    EXPECT_EQ(kTarCannotCreate, archive.WriteTgz(ScratchDir() + "no\\such\\x.tgz", {ScratchDir() + "a.txt"}));
    EXPECT_EQ("previous archive", ReadFile(tgz));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tgz + ".part").c_str()));

    // A file of the user's under the working name stays as it was, through a
    // failure and a success: the archive is written under another name.
    ASSERT_TRUE(WriteFile(tgz + ".part", "the user's own"));
    EXPECT_EQ(kTarCannotOpen, archive.WriteTgz(tgz, {ScratchDir() + "missing.txt"}));
    EXPECT_EQ("previous archive", ReadFile(tgz));
    EXPECT_EQ(kTarOk, archive.WriteTgz(tgz, {ScratchDir() + "a.txt"}));
    // The two bytes that begin a gzip file show that the old text has been replaced by an archive.
    EXPECT_EQ("\x1f\x8b", ReadFile(tgz).substr(0, 2));
    EXPECT_EQ("the user's own", ReadFile(tgz + ".part"));
    // The other working name must be gone as well after the success.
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
    // The archive keeps its files under "theme/", yet they are expected directly in the target
    // folder.
    ASSERT_EQ(kTarOk, archive.ExtractTgz(ScratchDir() + "gnu.tgz", out));
    // The carriage return in title.txt is expected back: contents are bytes, with no change of
    // line ends.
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
    // Walks from header to header: one block, the data and its padding. A member with 5 bytes of
    // data takes 512 + 5 + 507 = 1024.
    for (size_t at = 0; at + kTarBlock <= tar.size();) {
        unsigned char* header = reinterpret_cast<unsigned char*>(&tar[at]);
        // The first zero block is the end of the archive and has no fields to change.
        if (TarBlockIsZero(header))
            break;
        // Only the two version bytes change, so after the new checksum the header differs from GNU
        // tar's in nothing else.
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
    // The last chunk of "many" begins at 29 * 65536 + 100 = 1900644, inside the 2,000,000 bytes,
    // so the file keeps its length and ends with a hole.
    ASSERT_EQ("rc=0\n", made);
    // With raw detection GNU tar looks for holes by reading the file for zeros, so the sparse
    // forms do not depend on the file system reporting them.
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
            // The changed tar goes back to disk too, so that GNU tar below unpacks the same bytes
            // as TarArchive.
            ASSERT_TRUE(WriteFile(ScratchDir() + name + ".tar", tar));
        }
        std::string gnu = MakeFolder(name + "-gnu");
        ASSERT_EQ("rc=0\n", Host("tar -xf " + hostRoot + name + ".tar -C " + HostPath(gnu)));
        // What GNU tar makes of the archive is the measure here, not a list written by hand.
        std::map<std::string, std::string> expected = Tree(gnu);
        // Guards against a pass in which both sides unpacked nothing.
        ASSERT_GE(expected.size(), 2u);
        // No End() here, since the tar from the host already has its own end blocks.
        std::string tgz = TgzBuilder().Raw(tar).Save(name + ".tgz");

        std::string folder = MakeFolder(name + "-tree");
        std::vector<TarArchive::PlannedEntry> plan;
        ASSERT_EQ(kTarOk, archive.PlanTree(tgz, folder, UINT64_MAX, &plan));
        for (const TarArchive::PlannedEntry& entry : plan) {
            std::string path = entry.path;
            std::replace(path.begin(), path.end(), '\\', '/');
            // The plan lists folders while Tree leaves them out, so a folder must be absent from
            // the map and a file present.
            ASSERT_EQ(entry.folder ? 0u : 1u, expected.count(path)) << path;
            if (!entry.folder) {
                // For a sparse file this is the full size with its holes, not the number of bytes
                // stored.
                EXPECT_EQ(expected[path].size(), entry.size) << path;
            }
        }
        EXPECT_EQ(0u, archive.RefusedMembers().total);
        ASSERT_EQ(kTarOk, archive.ExtractArchive(tgz, folder, kTarTree));
        EXPECT_EQ(expected, Tree(folder));
        EXPECT_EQ(0u, archive.RefusedMembers().total);

        std::map<std::string, std::string> flat;
        // Keeps what follows the last slash: "sub/b.txt" becomes "b.txt". Without a slash, npos +
        // 1 wraps to 0 and the whole name is kept.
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
        // Each case has a parent of its own, so a member that climbs one level out of "target"
        // shows up in the tree of the parent.
        std::string parent = MakeFolder(std::string("tree-") + c.label);
        std::string folder = parent + "\\target";
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(WriteFile(folder + "\\keep.txt", "precious"));
        // The refused member sits between good ones, so b.txt proves that the walk goes on after
        // it.
        std::string tgz = TgzBuilder()
                              .Member("sub/", "", '5')
                              .Member("sub/deeper/", "", '5')
                              .Member("sub/deeper/a.txt", "a")
                              .Member(c.member, "evil", c.type)
                              .Member("sub/b.txt", "b")
                              .End()
                              .Save(std::string("tree-") + c.label + ".tgz");
        // A refusal does not make the call fail. Callers learn of it from RefusedMembers, which
        // holds the name as the archive gave it and the reason.
        EXPECT_EQ(kTarOk, archive.ExtractArchive(tgz, folder, kTarTree)) << c.label;
        std::map<std::string, std::string> expected = {
            {"target/keep.txt", "precious"}, {"target/sub/deeper/a.txt", "a"}, {"target/sub/b.txt", "b"}};
        EXPECT_EQ(expected, Tree(parent)) << c.label;
        // Looks one level higher still, in the scratch folder, which the tree of the parent does
        // not cover.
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
    // A reader that took the first zero block for the end would stop after "empty" and lose the
    // other two files. The ten zero blocks after "last" are the real end.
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
    // The same members without the extra blocks must give the same tree, so the reader cannot
    // simply skip a block after each aligned member.
    EXPECT_EQ(expected, Tree(fresh));
}

TEST_F(TarArchiveTest, HostileTgzArchivesChangeNothing)
{
    unsigned char otherMagic[kTarBlock];
    MakeTarHeader(otherMagic, "a.txt", 1, 0);
    std::memcpy(otherMagic + 257, "GNUtar \0", 8);
    // The checksum is made valid again, so the magic alone is the reason for the refusal.
    TgzBuilder::Resum(otherMagic);
    unsigned char badSum[kTarBlock];
    MakeTarHeader(badSum, "a.txt", 1, 0);
    // Changed after the checksum was made and left so: here the wrong sum is the fault.
    badSum[0] = 'b';
    unsigned char huge[kTarBlock];
    MakeTarHeader(huge, "keep.txt", kTarSizeMax, 0);
    unsigned char badSize[kTarBlock];
    MakeTarHeader(badSize, "keep.txt", 1, 0);
    // Puts a letter among the octal digits of the size; the checksum is renewed so that this field
    // is what gets refused.
    std::memcpy(badSize + 124, "12x45678901 ", 12);
    TgzBuilder::Resum(badSize);
    std::string good = TgzBuilder().Member("keep.txt", "replaced").Member("other", "x").End().Save("good.tgz");
    std::string goodRaw = ReadFile(good);

    // Several rows hold a good keep.txt before the bad member. The file on disk must still be
    // "precious", so nothing may be put in place before the whole archive has been read. The
    // unterminated name is the one row that is expected to unpack.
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
    // These numbers are positions in the table: 13 is "truncated gzip" and 14 is "not an archive".
    // A row added or moved above them needs them changed.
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
    // The title comes last, behind an empty member and one of exactly one block, so the reader has
    // to step over both correctly to find it.
    ASSERT_EQ(kTarOk, archive.WriteTgz(tgz, {ScratchDir() + "zero", ScratchDir() + "main.bmp", ScratchDir() + "title.txt"}));
    EXPECT_EQ(kTarOk, archive.ReadThemeTitle(tgz, &title));
    // Only the first line counts, without its line end.
    EXPECT_EQ("Blue Night", title);

    EXPECT_EQ(kTarOk, archive.ReadThemeTitle(
                          TgzBuilder().Member("Cool.dat/", "", '5').Member("title.txt", "later").End().Save("d.tgz"),
                          &title));
    // A folder named with .dat gives the title by its own name and wins over the title.txt after
    // it.
    EXPECT_EQ("Cool", title);
    EXPECT_EQ(kTarOk, archive.ReadThemeTitle(TgzBuilder().Member("a", "b").End().Save("none.tgz"), &title));
    // An archive without a title is no failure, and the title of the call before is cleared.
    EXPECT_EQ("", title);
    EXPECT_EQ(kTarCannotOpen, archive.ReadThemeTitle("", &title));
    // The same single member, but without the end blocks: now the missing end is reported.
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
    // The cast matters: 4 shifted by 30 is 4294967296, one more than 32 bits can hold.
    const uint64_t fourGigabytes = uint64_t(4) << 30;
    unsigned char folder[kTarBlock];
    // The result is checked because so large a size must still fit the header's size field, or the
    // test would be about something else.
    ASSERT_TRUE(MakeTarHeader(folder, "big.dat/", fourGigabytes, 0));
    // Marks the entry as a folder, and a folder that declares data must count against the limits
    // as a file does.
    folder[156] = '5';
    TgzBuilder::Resum(folder);
    unsigned char file[kTarBlock];
    ASSERT_TRUE(MakeTarHeader(file, "pad.bin", fourGigabytes, 0));
    // Each extended header costs a block for itself and one for its 30 bytes, so 5000 of them make
    // 5,120,000 bytes of tar without a single file. The 30 at the start of the record counts the
    // whole record, its own digits and the line feed included.
    TgzBuilder pax;
    for (int i = 0; i < 5000; ++i)
        pax.Member("PaxHeaders/x", "30 mtime=1797259318.331801494\n", 'x');
    pax.Member("stfile.txt", "<Window>").Member("title.txt", "Huge").End();
    struct Case {
        const char* label;
        std::string archive;
    } cases[] = {
        {"folder declaring 4 GiB", DeclaredOnly("huge-folder.dat", folder)},
        {"file declaring 4 GiB before the title", DeclaredOnly("huge-file.dat", file)},
        {"5000 extended headers", pax.Save("pax-headers.dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string out = MakeFolder(std::string("limits-") + c.label);
        EXPECT_EQ(kTarNoRoom, archive.ExtractThemeData(c.archive, out));
        EXPECT_TRUE(Tree(out).empty());
        // Set beforehand so that the empty title below proves that a refusal clears it.
        std::string title = "before";
        EXPECT_EQ(kTarNoRoom, archive.ReadThemeTitle(c.archive, &title));
        EXPECT_EQ("", title);
    }
}

// Makes a zip with GNU's peer from files below a scratch folder.
std::string HostZip(const std::string& name, const std::string& folder, const std::string& options)
{
    // Zips from inside the folder, so the names in the archive are relative to it and do not carry
    // the scratch path.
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
    // The first option compresses the members and the second stores them as they are, so both ways
    // of reading a member are run.
    for (const char* options : {"-9", "-0"}) {
        std::string zip = HostZip(std::string("t") + options + ".zip", "zsrc", options);
        std::string out = MakeFolder(std::string("zout") + options);
        ASSERT_EQ(kTarOk, archive.ExtractArchive(zip, out)) << options;
        EXPECT_EQ(expected, Tree(out)) << options;
    }

    // A file comment of any length leaves the archive readable.
    std::string zip = ReadFile(ScratchDir() + "t-9.zip");
    // The last two bytes of a ZIP without a comment are the comment's length, low byte first: 2000
    // is 0x07D0, so D0 and then 07. The end record then no longer lies at the very end of the file
    // and has to be searched for.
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
    // The search goes on behind the text just put in, so a replacement that contains the searched
    // text cannot loop forever.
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
    // One letter of the stored data is changed while the recorded CRC stays. The search for 100
    // letters in a row finds the content of the file and not the "e" in its name.
    badCrc[badCrc.find(std::string(100, 'e')) + 50] = 'f';
    // The central directory claims a compressed size far beyond the file.
    std::string huge = deflated;
    size_t central = huge.find("PK\1\2");
    // The compressed size stands at byte 20 of a directory record, four bytes long.
    huge.replace(central + 20, 4, std::string("\xff\xff\xff\x7f", 4));
    // Every byte of the member's deflate data set: an invalid block type.
    std::string damaged = deflated;
    // The first place the name occurs is the local header, whose fixed part is the 30 bytes before
    // the name.
    size_t local = damaged.find("aa/evil.txt") - 30;
    // Reads a two-byte field, low byte first, at an offset within that local header.
    auto field = [&damaged, local](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(damaged[local + at]) |
                                   static_cast<unsigned char>(damaged[local + at + 1]) << 8);
    };
    // The data begins after the fixed 30 bytes, the name (length at 26) and the extra field
    // (length at 28). The compressed size at 18 is read as two bytes, which is enough for 3000
    // equal letters.
    damaged.replace(local + 30 + field(26) + field(28), field(18), std::string(field(18), '\xff'));
    // Two directory records of the same size and CRC point at one member's
    // bytes: unpacked, one stream gives a copy per record.
    std::string shared;
    {
        const std::string data(4000, 's');
        // The real CRC of the data, so that both records are right in themselves and the sharing
        // is the only thing to refuse.
        const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        const std::string sizes = Le(crc, 4) + Le(4000, 4) + Le(4000, 4);
        std::string member = "PK\3\4" + Le(10, 2) + Le(0, 4) + Le(0, 4) + sizes + Le(5, 2) + Le(0, 2) + "a.txt" + data;
        std::string directory;
        // Both records end with offset 0 and so lead to the one local header at the start of the
        // file.
        for (const char* name : {"a.txt", "b.txt"})
            directory += "PK\1\2" + Le(20, 2) + Le(10, 2) + Le(0, 4) + Le(0, 4) + sizes + Le(5, 2) + Le(0, 8) +
                         Le(0, 4) + Le(0, 4) + name;
        shared = member + directory + "PK\5\6" + Le(0, 4) + Le(2, 2) + Le(2, 2) +
                 Le(static_cast<uint32_t>(directory.size()), 4) + Le(static_cast<uint32_t>(member.size()), 4) +
                 Le(0, 2);
    }
    // The replaced names are all 11 characters long, like "aa/evil.txt", and are changed in the
    // local header and the directory alike. Lengths and offsets stay true, so the name itself is
    // what has to be refused.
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
        // For this row any failure will do; the code in the table is not compared.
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
    // Both archives are named .dat, so their kind has to be told from their content.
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
        // One entry, and the directory starts right behind the only member, so its offset is the
        // length of the local part.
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
        // For a missing archive no file is unpacked, and reading it gives the empty text of the
        // row.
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
    // The folder handed in stays; only what is in it is removed.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(top.c_str()));

    std::string out = MakeFolder("unlink");
    ASSERT_EQ(kTarOk, archive.ExtractTgz(TgzBuilder().Member("x", "1").Member("y", "2").End().Save("u.tgz"), out));
    EXPECT_EQ(2u, archive.Extracted().size());
    EXPECT_EQ(kTarOk, archive.UnlinkExtracted());
    EXPECT_TRUE(Tree(out).empty());
    // The files are gone by now, so a second call for the same unpacking is an error and not a
    // silent success.
    EXPECT_EQ(kTarCannotDelete, archive.UnlinkExtracted());
}

// A link or junction in a tree being removed (an unpacking's staging folder,
// a theme's unpacked folder) goes, or stays, as a link: what it leads to is
// nobody's to remove here.
TEST_F(TarArchiveTest, RemoveTreeLeavesWhatALinkLeadsTo)
{
    // Lies outside the tree that is removed, so any loss here means that the link was followed.
    std::string kept = MakeFolder("kept");
    MakeFolder("kept\\inner");
    ASSERT_TRUE(WriteFile(kept + "\\file.txt", "the user's"));
    ASSERT_TRUE(WriteFile(kept + "\\inner\\deep.txt", "deeper"));
    std::string top = MakeFolder("linked");
    MakeFolder("linked\\a");
    ASSERT_TRUE(WriteFile(top + "\\a\\own.txt", "1"));
    ASSERT_EQ("rc=0\n", Host("ln -s '" + HostPath(kept) + "' '" + HostPath(top + "\\a") + "/link'"));
    // Makes sure that Windows calls see the host's link as a reparse point; otherwise the test
    // would prove nothing about links.
    ASSERT_NE(0u, GetFileAttributesA((top + "\\a\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    // The result is not compared, because the link may be removed or left, and a link left behind
    // keeps its folders from going.
    archive.RemoveTree(top);
    std::map<std::string, std::string> untouched = {{"file.txt", "the user's"}, {"inner/deep.txt", "deeper"}};
    EXPECT_EQ(untouched, Tree(kept));
    // Shows that the removal did run and took the tree's own file with it.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((top + "\\a\\own.txt").c_str()));
    // With -f the command succeeds whether or not the link is still there.
    Host("rm -f '" + HostPath(top + "\\a") + "/link'");
}

}  // namespace
