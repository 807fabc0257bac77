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

}  // namespace
