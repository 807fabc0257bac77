#include "NameEncoding.h"
#include "NameRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameRulesTest, TheKindOfArchiveANameGives)
{
    struct Case {
        const char* path;
        ArchiveKind kind;
    } cases[] = {
        {"C:\\Music\\pack.zip", kArchiveZip},
        {"C:\\Music\\PACK.Zip", kArchiveZip},
        {"C:\\Music\\music.tgz", kArchiveTarGz},
        {"C:\\Music\\music.tar.gz", kArchiveTarGz},
        {"C:\\Music\\music.TAR.GZ", kArchiveTarGz},
        {"music.Tar.Gz", kArchiveTarGz},
        // A plain gzip file is no tar archive.
        {"C:\\Music\\notes.gz", kArchiveNone},
        {"C:\\Music\\music.tar", kArchiveNone},
        {"C:\\Music\\music.zip.part", kArchiveNone},
        {"C:\\Music\\tgz", kArchiveNone},
        // An ending with no name before it.
        {"C:\\Music\\.zip", kArchiveNone},
        {"C:\\Music\\.tar.gz", kArchiveNone},
        {".tgz", kArchiveNone},
        {"", kArchiveNone},
        {nullptr, kArchiveNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, ArchiveKindOf(c.path)) << (c.path ? c.path : "(null)");
}

// One level of an archive entry's path, as every unpacker (ZIP, tar.gz,
// themes) judges it.
TEST(NameRulesTest, WhatALevelOfAnEntryDoes)
{
    struct Case {
        const char* level;
        EntryLevel verdict;
    } cases[] = {
        {"", kEntryLevelSkip},
        {".", kEntryLevelSkip},
        {"music", kEntryLevelName},
        {"..a", kEntryLevelName},
        {".hidden", kEntryLevelName},
        // Windows takes a level of dots, trailing blanks dropped, for "..".
        {"..", kEntryLevelOutside},
        {"...", kEntryLevelOutside},
        {".. ", kEntryLevelOutside},
        {". ", kEntryLevelUnusable},
        {"C:", kEntryLevelUnusable},
        {"name:stream", kEntryLevelUnusable},
        {"aux", kEntryLevelUnusable},
        {"Con.txt", kEntryLevelUnusable},
        {"com7 .log", kEntryLevelUnusable},
        {"trailing.", kEntryLevelUnusable},
        {"trailing ", kEntryLevelUnusable},
        {"a*b", kEntryLevelUnusable},
        {"bell\a", kEntryLevelUnusable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.verdict, EntryLevelOf(c.level)) << "[" << c.level << "]";
    EXPECT_EQ(kEntryLevelName, EntryLevelOf(std::string(255, 'n')));
    EXPECT_EQ(kEntryLevelUnusable, EntryLevelOf(std::string(256, 'n')));
}

// What the user types as an output path: each level after the drive or the
// network share must be able to be a file or folder here.
TEST(NameRulesTest, ThePathsThatCanBeMadeHere)
{
    struct Case {
        const char* path;
        const char* bad;  // nullptr when the path is usable
    } cases[] = {
        {"C:\\Music\\out.zip", nullptr},
        {"C:\\Music\\..\\Other\\.\\out.zip", nullptr},
        {"C:/Music/out.zip", nullptr},
        {"\\\\server\\share$\\out.zip", nullptr},
        {"\\\\server\\share", nullptr},
        // A colon inside the path makes a stream or a folder named so.
        {"C:\\scratch\\scratZ:\\music\\out.zip", "scratZ:"},
        {"C:\\Music\\out.zip:hidden", "out.zip:hidden"},
        {"C:\\Music\\NUL.wav", "NUL.wav"},
        {"C:\\com1\\take.wav", "com1"},
        {"C:\\Music\\take.wav.", "take.wav."},
        {"C:\\Music \\take.wav", "Music "},
        {"C:\\Music\\a?b.wav", "a?b.wav"},
        {"C:\\Music\\a|b.wav", "a|b.wav"},
        {"C:\\Music\\tab\there.wav", "tab\there.wav"},
    };
    for (const Case& c : cases) {
        std::string bad = "(unchanged)";
        EXPECT_EQ(c.bad == nullptr, IsUsablePath(c.path, &bad)) << c.path;
        EXPECT_EQ(c.bad ? c.bad : "", bad) << c.path;
    }
}

// A name from Unix is taken as UTF-8 only when it is well-formed UTF-8;
// anything else was written in a code page (Latin-1 "café") and is read so.
TEST(NameRules, OnlyWellFormedUtf8IsTakenForUtf8)
{
    struct Case {
        const char* text;
        bool utf8;
    } cases[] = {
        {"plain.txt", true},
        {"\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9/\xC3\xA4.txt", true},  // Ünïcödé/ä.txt
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", true},                // 日本語.txt
        {"\xF0\x9F\x8E\xB5.mp3", true},                                    // beyond the BMP
        {"caf\xE9.txt", false},                                            // Latin-1
        {"\x80" "abc", false},                                             // a continuation byte first
        {"abc\xE6\x97", false},                                            // cut short
        {"\xC0\xAF", false},                                               // an overlong "/"
        {"\xE0\x80\xAF", false},                                           // an overlong "/" again
        {"\xED\xA0\x80", false},                                           // a surrogate
        {"\xF4\x90\x80\x80", false},                                       // past U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.utf8, IsValidUtf8(c.text)) << c.text;
}

}  // namespace

// The one rule every unpacker (ZIP, tar.gz, themes) takes an entry's name by:
// a name that says it lies elsewhere (absolute, a drive, climbing out) is
// refused as outside, never anchored in the folder; one that cannot be a name
// here is refused as unusable; the rest lands at its path below the folder.
TEST(NameRules, AnEntryNameLandsBelowTheFolderOrIsRefusedByOneRule)
{
    struct Case {
        const char* name;
        EntryLevel verdict;
        const char* path;  // where it lands, when it does
        bool folder;
    } cases[] = {
        {"music/a.mp3", kEntryLevelName, "music\\a.mp3", false},
        {"music\\a.mp3", kEntryLevelName, "music\\a.mp3", false},
        {"./here//dot.txt", kEntryLevelName, "here\\dot.txt", false},
        {"sub/", kEntryLevelName, "sub", true},
        {"./", kEntryLevelName, "", true},
        {"/abs.txt", kEntryLevelOutside, "", false},
        {"\\abs.txt", kEntryLevelOutside, "", false},
        {"//server/share/x", kEntryLevelOutside, "", false},
        {"c:/drive.txt", kEntryLevelOutside, "", false},
        {"C:bare.txt", kEntryLevelOutside, "", false},
        {"d:../evil.txt", kEntryLevelOutside, "", false},
        {"../evil.txt", kEntryLevelOutside, "", false},
        {"a/../../evil.txt", kEntryLevelOutside, "", false},
        {"sub/.. /evil.txt", kEntryLevelOutside, "", false},
        {"sub/c:x", kEntryLevelUnusable, "", false},
        {"name:stream", kEntryLevelUnusable, "", false},
        {"sub/nul", kEntryLevelUnusable, "", false},
        {"name./dot.txt", kEntryLevelUnusable, "", false},
        {"", kEntryLevelUnusable, "", false},
    };
    for (const Case& c : cases) {
        std::string path;
        bool folder = false;
        EXPECT_EQ(c.verdict, EntryPathOf(c.name, &path, &folder)) << c.name;
        if (c.verdict == kEntryLevelName) {
            EXPECT_EQ(c.path, path) << c.name;
            EXPECT_EQ(c.folder, folder) << c.name;
        }
    }
}

// The one rule on path lengths every unpacker asks: a file within MAX_PATH,
// the folder it goes into within what CreateDirectory takes (12 less), and
// room there for the working name it is written under first.
TEST(NameRules, AnEntryFitsTheFolderByThePathLimits)
{
    const std::string folder100(100, 'f');
    struct Case {
        size_t folder;
        std::string below;
        bool isFolder;
        size_t beside;
        bool fits;
    } cases[] = {
        {100, "a.txt", false, 0, true},
        // A file: 259 characters with its folder, not 260.
        {100, std::string(158, 'n'), false, 0, true},
        {100, std::string(159, 'n'), false, 0, false},
        // A folder: 247, not 248.
        {100, std::string(146, 'd'), true, 0, true},
        {100, std::string(147, 'd'), true, 0, false},
        // The folder a file goes into is made: 247 at most, however short the file's name.
        {100, std::string(146, 'd') + "\\x", false, 0, true},
        {100, std::string(147, 'd') + "\\x", false, 0, false},
        // A working name beside the file needs room in its folder.
        {100, std::string(140, 'd') + "\\x", false, 13, true},
        {100, std::string(146, 'd') + "\\x", false, 13, false},
        // The folder itself is there: only the file's own length counts.
        {250, "x.txt", false, 0, true},
        {250, "x.txt", false, 13, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fits, EntryPathFits(c.folder, c.below, c.isFolder, c.beside)) << c.folder << " " << c.below;
}
