// The ring of recent matches and the CD Player cache logic, over an in-memory
// profile store that compares sections and keys without case, as the
// private-profile functions do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "CddbCore.h"

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for a negative value, which
// a plain char above 0x7F can become.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Holds every entry in one flat map whose key joins section and key in lower case, so Set("1A2B",
// "NUMTRACKS", ...) is found again as "1a2b|numtracks". Only WriteString raises the write counter;
// entries seeded through Set leave it alone, so a test can count exactly what the code under test
// stored.
class MemoryProfile : public CddbProfile {
public:
    int GetInt(const char* section, const char* key, int fallback) override
    {
        auto it = values.find(Name(section, key));
        // The fallback stands in only for an absent entry. Stored text goes through atoi, so "-3"
        // arrives as a negative number and text without leading digits as 0.
        return it == values.end() ? fallback : std::atoi(it->second.c_str());
    }
    std::string GetString(const char* section, const char* key, const char* fallback) override
    {
        auto it = values.find(Name(section, key));
        // Cuts the value, or the fallback, to what a buffer of kProfileValueSize characters holds
        // beside its terminator, so readers meet the same limit as with a fixed buffer.
        return (it == values.end() ? std::string(fallback) : it->second).substr(0, kProfileValueSize - 1);
    }
    void WriteString(const char* section, const char* key, const char* value) override
    {
        values[Name(section, key)] = value;
        // Counts calls, not distinct entries: writing the same key twice adds two.
        ++writes;
    }
    void Set(const std::string& section, const std::string& key, const std::string& value)
    {
        values[Name(section.c_str(), key.c_str())] = value;
    }
    std::string Value(const std::string& section, const std::string& key)
    {
        return GetString(section.c_str(), key.c_str(), "<none>");
    }
    static std::string Name(const char* section, const char* key) { return Lower(section) + "|" + Lower(key); }

    std::map<std::string, std::string> values;
    int writes = 0;
};

// The texts are copied without a length check, so callers must pass strings that fit the fields of
// CddbMatch. Zeroing first leaves exact at 0 and each field terminated.
CddbMatch OnlineMatch(const char* category, const char* discId, const char* artist, const char* title)
{
    CddbMatch m = {};
    std::strcpy(m.category, category);
    std::strcpy(m.discId, discId);
    std::strcpy(m.artist, artist);
    std::strcpy(m.title, title);
    return m;
}

// Builds the kind of match a local hit yields: the category is the "cdplayerini" marker and discId
// holds the section name of the cache, not a CDDB disc id.
CddbMatch CacheMatch(const char* key)
{
    CddbMatch m = {};
    std::strcpy(m.category, "cdplayerini");
    std::strcpy(m.discId, key);
    m.exact = 1;
    return m;
}

// The ring is state shared by the whole process, so it is emptied before each test; otherwise ids
// remembered by one test could be found by the next.
class CddbRing : public ::testing::Test {
protected:
    void SetUp() override { CddbResetRing(); }
};

TEST_F(CddbRing, NewestSlotWinsAndTheOldestFallsOut)
{
    int key = 0;
    int tracks = 0;
    // Looking up id 0 in an empty ring must fail, so an unused slot may not pass for a remembered
    // disc with id 0.
    EXPECT_FALSE(cddb_find_memo(0, &key, &tracks));

    // The arguments are the cache key, the CDDB disc id and the track count; the look-up goes by
    // the disc id and hands back the other two.
    cddb_remember_query(0x100, 0xAA, 5);
    cddb_remember_query(0x200, 0xAA, 7);  // another disc with the same CDDB id
    ASSERT_TRUE(cddb_find_memo(0xAA, &key, &tracks));
    EXPECT_EQ(0x200, key);
    EXPECT_EQ(7, tracks);

    CddbResetRing();
    // Twenty-one queries go in, with ids 0x1001 to 0x1015. The last one pushes out the first, so
    // 0x1001 is gone while the other twenty still give their own keys.
    for (int i = 1; i <= 21; ++i)
        cddb_remember_query(i, 0x1000 + i, i);
    EXPECT_FALSE(cddb_find_memo(0x1001, &key, &tracks));
    for (int i = 2; i <= 21; ++i) {
        ASSERT_TRUE(cddb_find_memo(0x1000 + i, &key, &tracks)) << i;
        EXPECT_EQ(i, key);
    }
}

TEST_F(CddbRing, DiscIdTexts)
{
    uint32_t v = 0;
    EXPECT_TRUE(CddbDiscIdValue("0800f302", 12, &v));
    EXPECT_EQ(0x0800f302u, v);
    EXPECT_TRUE(CddbDiscIdValue("FFFFFFFF", 12, &v));
    EXPECT_EQ(0xFFFFFFFFu, v);
    EXPECT_FALSE(CddbDiscIdValue("", 12, &v));
    // Nine hex digits would not fit in 32 bits, so the text is refused instead of losing its top
    // digit.
    EXPECT_FALSE(CddbDiscIdValue("123456789", 12, &v));
    EXPECT_FALSE(CddbDiscIdValue("12g4", 12, &v));
    // All four characters are valid hex digits, so only the missing terminator within the given
    // size can cause the refusal.
    char unterminated[4] = {'1', '2', '3', '4'};
    EXPECT_FALSE(CddbDiscIdValue(unterminated, sizeof unterminated, &v));
    // A key with the top bit set is a negative int, yet its text is the unsigned value in
    // upper-case hex. The next check shows that short keys get no leading zeros.
    EXPECT_EQ("ABCD1234", CddbCacheKeyText(static_cast<int>(0xABCD1234u)));
    EXPECT_EQ("1F", CddbCacheKeyText(0x1F));
}

using CddbCacheRecords = CddbRing;

TEST_F(CddbCacheRecords, HasDiscOnlyForCountsADiscCanHave)
{
    MemoryProfile p;
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false}, {"0", false}, {"1", true}, {"99", true}, {"100", false}, {"250", false}, {"-3", false},
    };
    // The cases share one section, and nothing removes an entry, so the absent count has to come
    // first; each later case overwrites the one before.
    for (const auto& c : cases) {
        if (c.first)
            p.Set("ABC", "numtracks", c.first);
        EXPECT_EQ(c.second, cddb_cache_has_disc(p, "ABC")) << (c.first ? c.first : "absent");
    }
}

TEST_F(CddbCacheRecords, SynthesisedRecordFromASection)
{
    MemoryProfile p;
    p.Set("1A2B", "NUMTRACKS", "3");
    p.Set("1A2B", "ARTIST", "The Artist");
    p.Set("1A2B", "TITLE", "The Album");
    // Track keys count from 0 while the default names count from 1: key "1" is the second track,
    // and the absent keys "0" and "2" come out as "Track 1" and "Track 3".
    p.Set("1A2B", "1", "Second Song");
    CddbMatch m = CacheMatch("1A2B");
    char buffer[2048];
    ASSERT_EQ(CDDB_SUCCESS, cddb_cache_to_xmcd(p, &m, buffer, sizeof buffer));
    EXPECT_STREQ("rock", m.category);
    EXPECT_EQ(1, m.exact);
    EXPECT_STREQ("The Artist", m.artist);
    EXPECT_STREQ("The Album", m.title);
    EXPECT_STREQ("# xcmd CD database file\r\n# Kova CD Player cache record, 2001\r\n#\r\n# Track frame offsets:\r\n"
                 "#\t0\r\n#\t0\r\n#\t0\r\n#\r\n# Disc length: 2\r\n#\r\n# Revision: 1\r\n"
                 "# Processed by: Kova tool\r\n# Submitted by: Kova\r\n#\r\nDTITLE=The Artist / The Album\r\n"
                 "TTITLE0=Track 1\r\nTTITLE1=Second Song\r\nTTITLE2=Track 3\r\n",
                 buffer);

    // A stored genre comes back as the category; a broken one does not.
    p.Set("1A2B", "genre", "jazz");
    // The call before replaced the category, so each call gets a fresh match; a category left over
    // from an earlier result could otherwise satisfy the check.
    m = CacheMatch("1A2B");
    cddb_cache_to_xmcd(p, &m, buffer, sizeof buffer);
    EXPECT_STREQ("jazz", m.category);
    p.Set("1A2B", "genre", "a genre with blanks");
    m = CacheMatch("1A2B");
    cddb_cache_to_xmcd(p, &m, buffer, sizeof buffer);
    EXPECT_STREQ("rock", m.category);
}

TEST_F(CddbCacheRecords, ABufferTooSmallFailsAndChangesNothing)
{
    // Like the online read: a record that does not fit is refused whole, never
    // handed on cut short as if the disc had fewer tracks.
    MemoryProfile p;
    p.Set("7", "NUMTRACKS", "2");
    p.Set("7", "ARTIST", "Artist");
    p.Set("7", "0", "A");
    p.Set("7", "1", "B");
    CddbMatch m = CacheMatch("7");
    char full[1024];
    ASSERT_EQ(CDDB_SUCCESS, cddb_cache_to_xmcd(p, &m, full, sizeof full));
    const size_t length = std::strlen(full);

    // The smallest buffer that may succeed holds the text plus its terminator. The 0x7F filler
    // does not occur in the record, so any byte written shows up.
    std::string exact(length + 1, '\x7f');
    m = CacheMatch("7");
    ASSERT_EQ(CDDB_SUCCESS, cddb_cache_to_xmcd(p, &m, &exact[0], static_cast<int>(exact.size())));
    EXPECT_STREQ(full, exact.c_str());

    // The first size lacks room for the terminator alone, the second cuts the record in the
    // middle, and the last could hold nothing but an empty string.
    const int sizes[] = {static_cast<int>(length), static_cast<int>(length / 2), 1};
    for (int size : sizes) {
        SCOPED_TRACE(size);
        std::string buffer(static_cast<size_t>(size), '\x7f');
        m = CacheMatch("7");
        EXPECT_EQ(CDDB_FAILURE, cddb_cache_to_xmcd(p, &m, &buffer[0], size));
        // Comparing the whole buffer proves that not even a terminator was written on failure.
        EXPECT_EQ(std::string(static_cast<size_t>(size), '\x7f'), buffer);
        EXPECT_STREQ("cdplayerini", m.category);
        EXPECT_STREQ("", m.artist);
    }
}

TEST_F(CddbCacheRecords, MissesAndBadKeysFail)
{
    MemoryProfile p;
    p.Set("5", "NUMTRACKS", "0");
    char buffer[256] = "untouched";
    CddbMatch m = CacheMatch("5");
    EXPECT_EQ(CDDB_FAILURE, cddb_cache_to_xmcd(p, &m, buffer, sizeof buffer));
    // Section "5" has a count of zero, while section "6" does not exist at all; both are misses.
    m = CacheMatch("6");
    EXPECT_EQ(CDDB_FAILURE, cddb_cache_to_xmcd(p, &m, buffer, sizeof buffer));
    // Fills the whole field, leaving no terminator, so the key must be rejected by its bounds
    // before it is used as a section name.
    std::memset(m.discId, 'A', sizeof m.discId);
    EXPECT_EQ(CDDB_FAILURE, cddb_cache_to_xmcd(p, &m, buffer, sizeof buffer));
    EXPECT_STREQ("untouched", buffer);
    EXPECT_STREQ("cdplayerini", m.category);
}

TEST_F(CddbCacheRecords, LongTitlesAreSplitIntoShortLines)
{
    MemoryProfile p;
    const std::string title(200, 't');
    p.Set("9", "NUMTRACKS", "1");
    p.Set("9", "0", title);
    CddbMatch m = CacheMatch("9");
    char buffer[4096];
    ASSERT_EQ(CDDB_SUCCESS, cddb_cache_to_xmcd(p, &m, buffer, sizeof buffer));
    std::string text = buffer;
    std::string joined;
    size_t pos = 0;
    // Puts the title together again from its repeated TTITLE0 lines. The length checked leaves out
    // the line end, and the 8 skipped characters are "TTITLE0=" itself.
    while ((pos = text.find("TTITLE0=", pos)) != std::string::npos) {
        size_t end = text.find("\r\n", pos);
        EXPECT_LE(end - pos, static_cast<size_t>(kXmcdLineChars));
        joined += text.substr(pos + 8, end - pos - 8);
        pos = end;
    }
    EXPECT_EQ(title, joined);
}

TEST_F(CddbCacheRecords, FetchedRecordGoesToTheRememberedSection)
{
    MemoryProfile p;
    cddb_remember_query(0x4242, 0x0800f302, 3);
    CddbMatch m = OnlineMatch("jazz", "0800f302", "Some Artist", "Some Title");
    // The record mixes good lines with ones to be ignored: a key that merely begins with TTITLE,
    // an index out of range, a negative, missing or blank-led index, and another field. The last
    // line has no line end and must still count.
    cddb_xmcd_to_cache(p, &m,
                       "# xmcd\r\nDTITLE=Some Artist / Some Title\r\nTTITLE0=First\r\nTTITLE1=Second part one, \r\n"
                       "TTITLE1=part two\r\nTTITLE2=\r\nTTITLENUMTRACKS=250\r\nTTITLE99=x\r\nTTITLE-1=x\r\n"
                       "TTITLE=x\r\nTTITLE 3=x\r\nEXTT0=extra\r\nTTITLE98=last");
    EXPECT_EQ("1", p.Value("4242", "EntryType"));
    EXPECT_EQ("Some Artist", p.Value("4242", "ARTIST"));
    EXPECT_EQ("Some Title", p.Value("4242", "TITLE"));
    EXPECT_EQ("jazz", p.Value("4242", "genre"));
    // The count comes from the remembered query, not from the record, which has a title numbered
    // 98 and a line claiming 250.
    EXPECT_EQ("3", p.Value("4242", "NUMTRACKS"));
    EXPECT_EQ("First", p.Value("4242", "0"));
    EXPECT_EQ("Second part one, part two", p.Value("4242", "1"));
    EXPECT_EQ("", p.Value("4242", "2"));
    EXPECT_EQ("last", p.Value("4242", "98"));
    // Index 98 is the highest accepted, being the 99th track; 99 is past the end.
    EXPECT_EQ("<none>", p.Value("4242", "99"));
    EXPECT_EQ("<none>", p.Value("4242", "-1"));
    EXPECT_EQ("<none>", p.Value("4242", "3"));
    // Five writes describe the disc (EntryType, ARTIST, TITLE, genre and NUMTRACKS) and four are
    // the titles 0, 1, 2 and 98. The two TTITLE1 lines are joined first and cost one write.
    EXPECT_EQ(5 + 4, p.writes);

    // Read back through the synthesiser: genre kept, the empty title defaulted.
    CddbMatch back = CacheMatch("4242");
    char buffer[2048];
    ASSERT_EQ(CDDB_SUCCESS, cddb_cache_to_xmcd(p, &back, buffer, sizeof buffer));
    EXPECT_STREQ("jazz", back.category);
    EXPECT_NE(nullptr, std::strstr(buffer, "TTITLE1=Second part one, part two\r\nTTITLE2=Track 3\r\n"));

    // A disc id that no query of this process produced is not cached.
    MemoryProfile q;
    CddbMatch stranger = OnlineMatch("rock", "12345678", "a", "b");
    cddb_xmcd_to_cache(q, &stranger, "TTITLE0=x\r\n");
    EXPECT_EQ(0, q.writes);
}

TEST_F(CddbCacheRecords, ValuesWithControlCharactersNeverReachTheCache)
{
    // Each value is a line of "cdplayer.ini": a line break inside it would read
    // back as a section or a key of its own.
    struct Case {
        const char* name;
        CddbMatch match;
        const char* record;
        int writes;
    };
    // A control character in the artist, title or genre stops the whole record, giving 0 writes.
    // In a track title it drops just that track: the five disc entries remain, plus one for the
    // good TTITLE1 in the fourth case.
    const Case cases[] = {
        {"LF in the artist", OnlineMatch("rock", "0800f302", "A\n[ABCD]\nNUMTRACKS=5", "T"), "TTITLE0=x\r\n", 0},
        {"CR in the title", OnlineMatch("rock", "0800f302", "A", "T\r[ABCD]"), "TTITLE0=x\r\n", 0},
        {"tab in the genre", OnlineMatch("ro\tck", "0800f302", "A", "T"), "TTITLE0=x\r\n", 0},
        {"bare CR in a track title", OnlineMatch("rock", "0800f302", "A", "T"),
         "TTITLE0=x\r[ABCD]\r\nTTITLE1=kept\r\n", 5 + 1},
        {"escape in a track title", OnlineMatch("rock", "0800f302", "A", "T"), "TTITLE0=\x1b[2J\r\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the ring with just this case's query, so the disc is known each time and a count
        // of 0 can only come from the refused text.
        CddbResetRing();
        cddb_remember_query(0x4242, 0x0800f302, 2);
        MemoryProfile p;
        cddb_xmcd_to_cache(p, &c.match, c.record);
        EXPECT_EQ(c.writes, p.writes);
        EXPECT_EQ("<none>", p.Value("4242", "0"));
        EXPECT_EQ("<none>", p.Value("ABCD", "NUMTRACKS"));
    }
}

TEST(CddbPassThrough, AdapterCountIsTheHighestPortPlusOne)
{
    // Two adapters on the same port 0 give 1, since the highest port decides and not the length of
    // the list. Likewise port 2 alone gives 3, and the order of 1, 3, 0 does not matter.
    const unsigned char two[] = {0, 0};
    const unsigned char portTwo[] = {2};
    const unsigned char mixed[] = {1, 3, 0};
    // The count travels in a byte: port 255 must not wrap it to "no adapters".
    const unsigned char lastPort[] = {0, 255};
    EXPECT_EQ(0, CddbPtAdapterCount(nullptr, 0));
    EXPECT_EQ(1, CddbPtAdapterCount(two, 2));
    EXPECT_EQ(3, CddbPtAdapterCount(portTwo, 1));
    EXPECT_EQ(4, CddbPtAdapterCount(mixed, 3));
    // Port 255 would make 256, which is 0 in a byte, so the result stays at 255.
    EXPECT_EQ(255, CddbPtAdapterCount(lastPort, 2));
}

TEST(CddbPassThrough, InquiryTexts)
{
    unsigned char data[36];
    // Eight header bytes come before the texts of 8, 16 and 4 characters, 36 in all. The header
    // contains zero bytes, so the data is copied by length and not as a string.
    std::memcpy(data, "\x05\x80\x00\x32\x1f\x00\x00\x00VENDOR  PRODUCT NAME  16REV1", 36);
    // Each array has one place more than its field for the terminator, which the raw data lacks.
    // Padding blanks are kept, as in "VENDOR  ".
    char vendor[9], product[17], revision[5];
    CddbInquiryTexts(data, vendor, product, revision);
    EXPECT_STREQ("VENDOR  ", vendor);
    EXPECT_STREQ("PRODUCT NAME  16", product);
    EXPECT_STREQ("REV1", revision);
}

}  // namespace
