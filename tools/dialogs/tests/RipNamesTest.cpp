// The file names of ripped tracks: the pattern filled with the disc's CDDB
// texts, made plain names, and cut to the room the folder leaves.
#include "RipNames.h"

#include <gtest/gtest.h>

#include <string>

TEST(RipNames, PatternsWithAndWithoutCddbTexts)
{
    struct Case {
        const char* pattern;
        const char* artist;
        const char* album;
        const char* title;
        int track;
        const char* name;
    } cases[] = {
        {"<artist>\\<album>\\<number>.<title>", nullptr, nullptr, nullptr, 3, "track03"},
        {"", "A", "B", "C", 4, "track04"},
        {"Track<number>", "A", "B", "C", 4, "Track04"},
        {"<artist>\\<album>\\<number>.<title>", "The Band", "Live", "Song", 1, "The Band\\Live\\01.Song"},
        {"<artist>\\<album>.<number>", "AC/DC", "Back: In * Black?", "x", 2, "AC_DC\\Back_ In _ Black_.02"},
        // A title CDDB does not have, and texts that would climb out of the folder.
        {"<number>.<title>", "A", "B", nullptr, 7, "07.Track07"},
        {"<artist>\\<title>", "..", "B", "..\\..\\evil", 1, "_.._evil"},
        {"<artist>\\<album>\\<title>", " . ", "...", "x", 5, "x"},
        {"..\\<title>", "A", "B", "t", 1, "t"},
        {"\\\\<artist>\\\\", "A", "B", "t", 1, "A"},
        {"<artist>", "<\"|>", "B", "t", 9, "____"},
        // Device names, with an extension or not, in any case, at any level.
        {"<title>", "A", "B", "nul", 1, "nul_"},
        {"<title>", "A", "B", "Com1.Live", 2, "Com1_.Live"},
        {"<artist>\\<album>.<number>", "AUX", "lpt9", "t", 3, "AUX_\\lpt9_.03"},
        {"<artist>.<title>", "CON", "B", "Song", 4, "CON_.Song"},
        {"<title>", "A", "B", "console", 5, "console"},
    };
    for (const Case& c : cases) {
        RipNameParts parts;
        parts.pattern = c.pattern;
        parts.artist = c.artist;
        parts.album = c.album;
        parts.title = c.title;
        parts.track = c.track;
        EXPECT_EQ(c.name, MakeRipName(parts)) << c.pattern << " " << (c.artist ? c.artist : "(none)");
    }
}

// Every cut makes the name shorter: a cut that reaches a device stem goes on
// below it rather than getting its "_" back, so the fitter ends within as
// many cuts as the name has characters.
TEST(RipNames, LongNamesAreCutLongestLevelFirstAndNeverIntoADevice)
{
    struct Case {
        std::string name;
        size_t room;
        bool fits;
        std::string fitted;
    } cases[] = {
        {"short", 10, true, "short"},
        {"a\\" + std::string(20, 'b'), 12, true, "a\\bbbbbbbbbb"},
        {std::string(8, 'a') + "\\" + std::string(8, 'b') + "\\c", 11, true, "aaaa\\bbbb\\c"},
        // A cut that ends on blanks and dots loses them too.
        {"ab. . cdef", 6, true, "ab"},
        {"a\\b\\c", 4, false, ""},
        // Cuts that reach a device stem: "Con", "Aux", "COM1", "CON", "Lpt9", "Prn".
        {"Connie\\Song", 8, true, "Co\\Song"},
        {"Auxiliary\\Live\\01", 9, true, "Au\\Liv\\01"},
        {"COM12\\Track01", 8, true, "COM\\Trac"},
        {"CONIN$\\x", 4, true, "CO\\x"},
        {"Lpt9x\\Prnt", 7, true, "Lpt\\Pr"},
        // The artist of a rip that kept its thread busy for ever.
        {"Conway Twitty\\Conway Twitty.01", 13, true, "Conway\\Conway"},
        // Levels of one character each can go no further.
        {"Con\\Nul\\Aux", 5, true, "C\\N\\A"},
        {"Con\\Nul\\Aux", 4, false, ""},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        size_t steps = 0;
        EXPECT_EQ(c.fits, FitRipName(&name, c.room, &steps)) << c.name;
        EXPECT_LE(steps, c.name.size()) << c.name;
        if (c.fits) {
            EXPECT_EQ(c.fitted, name) << c.name;
            EXPECT_LE(name.size(), c.room) << c.name;
        }
    }
}
