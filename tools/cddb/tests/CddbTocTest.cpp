// The table of contents read from a scripted MCI drive, and the disc id the
// CDDB library is given.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "CddbToc.h"
#include "ScriptedDisc.h"

// The expected id follows the CDDB formula: the tracks start at 2 and 240 seconds, whose digits
// add up to 2 + 6 = 8; 245 - 2 = 243 seconds is f3; two tracks give 02.
TEST(CddbToc, TablesOfContentsFromTheDrive)
{
    DiscInG drive;
    const std::vector<ScriptedCdDrive::Track> disc = drive.tracks;
    // A case with an empty toc checks the result alone. In "an absurd position" MCI does answer,
    // but 99 seconds is outside the range ParseMsf takes.
    struct Case {
        const char* name;
        std::function<void(ScriptedCdDrive&)> script;
        int result;
        std::vector<int> toc;
    } cases[] = {
        // Starts at 150 and 18042 frames, the lead-out at 4:05.
        {"two audio tracks", [](ScriptedCdDrive&) {}, 1, {0x0800f302, 2, 150, 18042, 245}},
        {"a data track first", [](ScriptedCdDrive& d) { d.tracks[0].audio = false; }, 1,
         {0x0800f302, 2, 150, 18042, 245}},
        {"no audio track", [](ScriptedCdDrive& d) { d.tracks[0].audio = d.tracks[1].audio = false; }, 0, {}},
        {"no tracks", [](ScriptedCdDrive& d) { d.tracks.clear(); }, 0, {}},
        {"a position MCI cannot give", [](ScriptedCdDrive& d) { d.refused.insert("status position track 2"); }, 0,
         {}},
        {"an absurd position", [](ScriptedCdDrive& d) { d.answers["status position track 2"] = "04:99:42"; }, 0, {}},
        {"no device", [](ScriptedCdDrive& d) { d.opensLeft = 0; }, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one drive, so the disc and all scripted answers are put back before the
        // case makes its own change.
        drive.Set([&] {
            drive.tracks = disc;
            drive.answers.clear();
            drive.refused.clear();
            drive.opensLeft = -1;
            c.script(drive);
        });
        int toc[CDDB_TOC_INTS] = {};
        EXPECT_EQ(GetCddbToc(toc, "E:"), c.result);
        EXPECT_EQ(drive.Aliases("open"), std::vector<std::string>{});  // closed on every return
        for (size_t i = 0; i < c.toc.size(); ++i)
            EXPECT_EQ(toc[i], c.toc[i]) << i;
    }
}

// The fallback is 17 as well, so "rock" alone would not show that a row matched; the categories
// with other numbers do, and the last three cases show the fallback.
TEST(CddbToc, CategoriesGiveGenresWithoutCase)
{
    struct Case {
        const char* category;
        int genre;
    } cases[] = {{"blues", 0}, {"Classical", 32}, {"JAZZ", 8}, {"rock", 17}, {"soundtrack", 24},
                 {"newage", 10}, {"cdplayerini", 17}, {"", 17}, {nullptr, 17}};
    for (const Case& c : cases)
        EXPECT_EQ(CddbCategoryToGenre(c.category), c.genre) << (c.category ? c.category : "null");
}
