// The CD Player cache file through the library's functions: hits without any
// request, misses, records fetched online and written back, the ring of recent
// matches and colliding disc ids. The file lives in the scratch folder.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "CddbTestSetup.h"

namespace {

class CddbCacheFile : public CddbServerTest {
protected:
    void SetUp() override
    {
        CddbServerTest::SetUp();
        CDDBSet(CDDB_SET_USE_CACHE, nullptr, 1);
    }
    std::string Value(const char* section, const char* key)
    {
        char value[256];
        GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, cacheFile.c_str());
        return value;
    }
    void Put(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileStringA(section, key, value, cacheFile.c_str());
    }
    int Get(int key, CddbMatch* matches, int capacity, int localOnly, int* count)
    {
        CddbMatchList list = {capacity, matches};
        int result = CDDBGet(0, ExampleToc(), &key, &list, localOnly);
        *count = list.count;
        return result;
    }
    // One online query for the disc with the cache key, answered with one match.
    void QueryOnline(int key, const char* discId, const char* category = "rock")
    {
        server.Script(HttpOk(std::string("200 ") + category + " " + discId + " Artist " + discId + " / Title\r\n"));
        CddbMatch m[1] = {};
        int count;
        ASSERT_EQ(1, Get(key, m, 1, 0, &count));
        ASSERT_EQ(1, count);
        lastMatch = m[0];
    }
    int Fetch(CddbMatch* match, const std::string& record)
    {
        server.Script(HttpOk("210 " + std::string(match->category) + " " + match->discId + "\r\n" + record + ".\r\n"));
        char buffer[4096];
        return CDDBGetDisk(match, buffer, sizeof buffer);
    }
    CddbMatch lastMatch = {};
};

TEST_F(CddbCacheFile, HitsAnswerWithoutTheNetwork)
{
    Put("ABCD1234", "NUMTRACKS", "2");
    Put("ABCD1234", "ARTIST", "Cached Artist");
    Put("ABCD1234", "TITLE", "Cached Title");
    Put("ABCD1234", "1", "Cached Song");
    CddbMatch m[4] = {};
    int count;
    ASSERT_EQ(1, Get(static_cast<int>(0xABCD1234u), m, 4, 0, &count));
    ASSERT_EQ(1, count);
    EXPECT_STREQ("cdplayerini", m[0].category);
    EXPECT_STREQ("ABCD1234", m[0].discId);
    EXPECT_EQ(1, m[0].exact);
    EXPECT_STREQ("", m[0].artist);

    char buffer[1024];
    ASSERT_EQ(1, CDDBGetDisk(&m[0], buffer, sizeof buffer));
    EXPECT_STREQ("rock", m[0].category);
    EXPECT_STREQ("Cached Artist", m[0].artist);
    EXPECT_NE(nullptr, std::strstr(buffer, "DTITLE=Cached Artist / Cached Title\r\nTTITLE0=Track 1\r\n"
                                           "TTITLE1=Cached Song\r\n"));
    EXPECT_EQ(0u, server.RequestCount());
}

TEST_F(CddbCacheFile, MissesLocallyAndOnline)
{
    Put("77", "NUMTRACKS", "0");
    CddbMatch m[4] = {};
    int count;
    ASSERT_EQ(1, Get(0x77, m, 4, 1, &count));
    EXPECT_EQ(0, count);
    EXPECT_STREQ("cdplayerini", m[0].category);
    EXPECT_EQ(0u, server.RequestCount());

    // A track count no disc has is a miss, not a record of 250 tracks.
    Put("78", "NUMTRACKS", "250");
    ASSERT_EQ(1, Get(0x78, m, 4, 1, &count));
    EXPECT_EQ(0, count);

    server.Script(HttpOk("202 No match.\r\n"));
    ASSERT_EQ(1, Get(0x77, m, 4, 0, &count));
    EXPECT_EQ(0, count);

    // The server is down and the cache does not know the disc either.
    RefusedPort refused;
    CDDBSet(CDDB_SET_SERVER_PORT, nullptr, refused.port());
    EXPECT_EQ(4, Get(0x77, m, 4, 0, &count));
    EXPECT_EQ(0, count);

    CddbMatch missing = {};
    std::strcpy(missing.category, "cdplayerini");
    std::strcpy(missing.discId, "77");
    char buffer[64] = "untouched";
    EXPECT_EQ(4, CDDBGetDisk(&missing, buffer, sizeof buffer));
    EXPECT_STREQ("untouched", buffer);
}

TEST_F(CddbCacheFile, FetchedRecordsAreCachedUnderTheDiscsKey)
{
    QueryOnline(0x5150, "0800f302", "jazz");
    ASSERT_EQ(1, Fetch(&lastMatch, "# xmcd\r\nDTITLE=Artist / Title\r\nTTITLE0=Intro\r\nTTITLE1=A long \r\n"
                                   "TTITLE1=title\r\nTTITLENUMTRACKS=250\r\n"));
    EXPECT_EQ("1", Value("5150", "EntryType"));
    EXPECT_EQ("jazz", Value("5150", "genre"));
    EXPECT_EQ("2", Value("5150", "numtracks"));
    EXPECT_EQ("Intro", Value("5150", "0"));
    EXPECT_EQ("A long title", Value("5150", "1"));
    EXPECT_EQ("<none>", Value("5150", "NUMTRACKSX"));

    // The next look-up of the disc is local and keeps its genre.
    const size_t requests = server.RequestCount();
    CddbMatch m[2] = {};
    int count;
    ASSERT_EQ(1, Get(0x5150, m, 2, 0, &count));
    ASSERT_EQ(1, count);
    char buffer[2048];
    ASSERT_EQ(1, CDDBGetDisk(&m[0], buffer, sizeof buffer));
    EXPECT_STREQ("jazz", m[0].category);
    EXPECT_NE(nullptr, std::strstr(buffer, "TTITLE1=A long title\r\n"));
    EXPECT_EQ(requests, server.RequestCount());
}

TEST_F(CddbCacheFile, TitlesComeBackFromTheCacheByteForByte)
{
    // Quotes and blanks at either end are part of a title; the file's reader
    // would take them off a value written as it stands. One disc a title,
    // looked up online once, then offline.
    const char* titles[] = {
        "\"Heroes\"", "  Intro", "Outro  ", "'Single'", "\"", "a \"quoted\" word", "' x \"", "plain",
    };
    int key = 0x5200;
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        ++key;
        char discId[16];
        std::snprintf(discId, sizeof discId, "0a00%04x", key);
        QueryOnline(key, discId);
        ASSERT_EQ(1, Fetch(&lastMatch, std::string("# xmcd\r\nDTITLE=Artist / Title\r\nTTITLE0=") + title +
                                           "\r\nTTITLE1=" + title + "\r\n"));
        CddbMatch m[2] = {};
        int count;
        ASSERT_EQ(1, Get(key, m, 2, 1, &count));
        ASSERT_EQ(1, count);
        char buffer[4096];
        ASSERT_EQ(1, CDDBGetDisk(&m[0], buffer, sizeof buffer));
        const std::string lines = std::string("\r\nTTITLE0=") + title + "\r\nTTITLE1=" + title + "\r\n";
        EXPECT_NE(nullptr, std::strstr(buffer, lines.c_str())) << buffer;
    }
}

TEST_F(CddbCacheFile, CutRecordsAreNeverCached)
{
    QueryOnline(0x600, "00000600");
    server.Script(HttpOk("210 rock 00000600\r\n# xmcd\r\nTTITLE0=cut"));
    char buffer[4096];
    EXPECT_EQ(4, CDDBGetDisk(&lastMatch, buffer, sizeof buffer));
    EXPECT_EQ("<none>", Value("600", "numtracks"));
}

TEST_F(CddbCacheFile, RepliesCannotPlantEntriesForOtherDiscs)
{
    Put("1", "NUMTRACKS", "1");
    auto fileText = [this] {
        std::ifstream in(cacheFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string before = fileText();
    const std::string planted = "Evil\n[ABCD]\nNUMTRACKS=5\nARTIST=Planted";

    // A match line whose artist hides line feeds is no match at all.
    server.Script(HttpOk("211 close matches\r\nrock 0800f302 " + planted + " / T\r\n.\r\n"));
    CddbMatch m[2] = {};
    int count = -1;
    ASSERT_EQ(1, Get(0x5150, m, 2, 0, &count));
    EXPECT_EQ(0, count);
    server.Script(HttpOk("200 rock 0800f302 A / T\r[ABCD]\r\n"));
    ASSERT_EQ(1, Get(0x5150, m, 2, 0, &count));
    EXPECT_EQ(0, count);

    // A record with a bare CR in a track title is refused whole, uncached.
    QueryOnline(0x5150, "0800f302");
    EXPECT_EQ(4, Fetch(&lastMatch, "TTITLE0=x\r[ABCD]\rNUMTRACKS=5\r\n"));
    // Nor does a caller's match carry a line break into the file.
    std::strcpy(lastMatch.artist, "A\n[ABCD]\nNUMTRACKS=5");
    EXPECT_EQ(1, Fetch(&lastMatch, "TTITLE0=x\r\n"));

    EXPECT_EQ(before, fileText());
    EXPECT_EQ(0, GetPrivateProfileIntA("ABCD", "NUMTRACKS", 0, cacheFile.c_str()));
}

TEST_F(CddbCacheFile, TheRingForgetsAfterTwentyLaterMatches)
{
    CddbMatch first;
    for (int i = 1; i <= 21; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "%08x", 0x100 + i);
        QueryOnline(0x1000 + i, id);
        if (i == 1)
            first = lastMatch;
    }
    // Still fetched for the caller, but no longer known to belong to a section.
    ASSERT_EQ(1, Fetch(&first, "TTITLE0=x\r\n"));
    EXPECT_EQ("<none>", Value("1001", "numtracks"));
    ASSERT_EQ(1, Fetch(&lastMatch, "TTITLE0=x\r\n"));
    EXPECT_EQ("2", Value("1015", "numtracks"));
}

TEST_F(CddbCacheFile, CollidingDiscIdsGoToTheDiscJustQueried)
{
    QueryOnline(0xAAA, "0800f302");
    QueryOnline(0xBBB, "0800f302");
    ASSERT_EQ(1, Fetch(&lastMatch, "TTITLE0=Second disc\r\n"));
    EXPECT_EQ("Second disc", Value("BBB", "0"));
    EXPECT_EQ("<none>", Value("AAA", "0"));
}

}  // namespace
