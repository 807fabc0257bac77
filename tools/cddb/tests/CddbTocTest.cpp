// The table of contents read from a scripted MCI drive, and the disc id the
// CDDB library is given.
#include <gmock/gmock.h>

#include <map>
#include <string>

#include "CddbToc.h"
#include "ScopedMci.h"

namespace {

// The drive's answers by the command's text after the alias; a missing answer
// is an MCI error. "open" and "close" answer unless refused.
std::map<std::string, std::string> g_answers;
bool g_openFails = false;
int g_open = 0;

unsigned long ScriptedMci(const char* command, char* reply, unsigned size)
{
    std::string line = command;
    if (size)
        reply[0] = '\0';
    if (line.compare(0, 5, "open ") == 0) {
        if (g_openFails)
            return 1;
        ++g_open;
        return 0;
    }
    if (line.compare(0, 6, "close ") == 0) {
        --g_open;
        return 0;
    }
    // "<command> <alias> <argument> wait" -> "<command> <argument>"
    size_t aliasStart = line.find(' ');
    size_t aliasEnd = line.find(' ', aliasStart + 1);
    std::string key = line.substr(0, aliasStart) + line.substr(aliasEnd, line.size() - aliasEnd - 5);
    auto found = g_answers.find(key);
    if (found == g_answers.end())
        return 1;
    std::snprintf(reply, size, "%s", found->second.c_str());
    return 0;
}

std::map<std::string, std::string> TwoTrackDisc()
{
    return {
        {"set time format msf", ""},
        {"status number of tracks", "2"},
        {"status type track 1", "audio"},
        {"status type track 2", "audio"},
        {"status position track 1", "00:02:00"},
        {"status position track 2", "04:00:42"},
        {"status length track 2", "00:05:00"},
    };
}

}  // namespace

TEST(CddbToc, TablesOfContentsFromTheDrive)
{
    ScopedMci mci(ScriptedMci);
    struct Case {
        const char* name;
        std::map<std::string, std::string> answers;
        bool openFails;
        int result;
        std::vector<int> toc;
    } cases[] = {
        // Starts at 150 and 18042 frames, the lead-out at 4:05.
        {"two audio tracks", TwoTrackDisc(), false, 1, {0x0800f302, 2, 150, 18042, 245}},
        {"a data track first", {}, false, 1, {0x0800f302, 2, 150, 18042, 245}},
        {"no audio track", {}, false, 0, {}},
        {"no tracks", {{"set time format msf", ""}, {"status number of tracks", "0"}}, false, 0, {}},
        {"a position MCI cannot give", {}, false, 0, {}},
        {"an absurd position", {}, false, 0, {}},
        {"no device", TwoTrackDisc(), true, 0, {}},
    };
    cases[1].answers = TwoTrackDisc();
    cases[1].answers["status type track 1"] = "other";
    cases[2].answers = TwoTrackDisc();
    cases[2].answers["status type track 1"] = "other";
    cases[2].answers["status type track 2"] = "other";
    cases[4].answers = TwoTrackDisc();
    cases[4].answers.erase("status position track 2");
    cases[5].answers = TwoTrackDisc();
    cases[5].answers["status position track 2"] = "04:99:42";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_answers = c.answers;
        g_openFails = c.openFails;
        g_open = 0;
        int toc[CDDB_TOC_INTS] = {};
        EXPECT_EQ(GetCddbToc(toc, "E:"), c.result);
        EXPECT_EQ(g_open, 0);  // closed on every return
        for (size_t i = 0; i < c.toc.size(); ++i)
            EXPECT_EQ(toc[i], c.toc[i]) << i;
    }
}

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
