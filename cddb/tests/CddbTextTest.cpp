// Request texts and reply parsers of the CDDB protocol over HTTP.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CddbCore.h"

namespace {

class CddbSettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset has to come first: it writes the default client and would undo the values
        // applied below.
        CddbResetSettings(s);
        CddbApplySetting(s, CDDB_SET_USER, "me@example.org", 0);
        CddbApplySetting(s, CDDB_SET_CLIENT, "Kova tool", 0);
    }
    CddbSettings s;
};

using CddbRequestText = CddbSettingsFixture;

TEST_F(CddbRequestText, SettingsCutEscapeAndIgnoreUnknownSelectors)
{
    // Works on a separate object, because the fixture's s no longer holds the default client.
    CddbSettings d;
    CddbResetSettings(d);
    EXPECT_STREQ("cddb.dll 1.10", d.client);
    EXPECT_EQ(80, d.serverPort);
    EXPECT_EQ(1, d.useCache);
    EXPECT_EQ(1, d.usePost);
    EXPECT_STREQ("/~cddb/cddb.cgi", d.queryPath);
    EXPECT_STREQ("/~cddb/submit.cgi", d.submitPath);

    // Blanks and "@" are turned into "+" when the value is stored. The first character is exempt,
    // so " lead@x y" keeps its leading blank and only the later two are replaced.
    CddbApplySetting(d, CDDB_SET_CLIENT, "a b c", 0);
    EXPECT_STREQ("a+b+c", d.client);
    CddbApplySetting(d, CDDB_SET_CLIENT, " lead@x y", 0);
    EXPECT_STREQ(" lead+x+y", d.client);
    // An overlong value is cut, not refused: 100 characters leave 63 in the user field and 300
    // leave 254 in the server field.
    CddbApplySetting(d, CDDB_SET_USER, std::string(100, 'u').c_str(), 0);
    EXPECT_EQ(63u, std::strlen(d.user));
    CddbApplySetting(d, CDDB_SET_SERVER, std::string(300, 'h').c_str(), 0);
    EXPECT_EQ(254u, std::strlen(d.server));
    // A null text must not empty the path; the default is still there afterwards.
    CddbApplySetting(d, CDDB_SET_QUERY_PATH, nullptr, 0);
    EXPECT_STREQ("/~cddb/cddb.cgi", d.queryPath);
    // Only the low 16 bits of the number are kept as the port: 0x12345 becomes 0x2345.
    CddbApplySetting(d, CDDB_SET_SERVER_PORT, nullptr, 0x12345);
    EXPECT_EQ(0x2345, d.serverPort);

    // Comparing the raw bytes with a copy catches a stray write to any field, including ones this
    // test does not name.
    CddbSettings before = d;
    CddbApplySetting(d, 11, "x", 5);
    CddbApplySetting(d, -1, "x", 5);
    EXPECT_EQ(0, std::memcmp(&before, &d, sizeof d));
}

TEST_F(CddbRequestText, BodiesCarryTheEscapedHello)
{
    // The layout is disc id, track count, one start per track, then the total seconds. The id goes
    // out as eight hex digits, the other numbers in decimal.
    const int toc[] = {0x0800f302, 2, 150, 18042, 245};
    EXPECT_EQ("cmd=cddb+query+0800f302+2+150+18042+245&hello=me+example.org+Kova+tool&proto=3",
              CddbQueryBody(s, toc));
    EXPECT_EQ("cmd=cddb+read+rock+0800f302&hello=me+example.org+Kova+tool&proto=3",
              CddbReadBody(s, "rock", "0800f302"));
    EXPECT_EQ("cmd=sites&hello=me+example.org+Kova+tool&proto=3", CddbSitesBody(s));

    // The default client was never escaped when stored; it goes out escaped.
    CddbSettings d;
    CddbResetSettings(d);
    EXPECT_NE(std::string::npos, CddbSitesBody(d).find("+cddb.dll+1.10&proto=3"));

    // An id with the top bit set must be printed as unsigned hex, without a minus sign. The "&" at
    // the end of the searched text shows that nothing follows the total of 60.
    const int negativeId[] = {-1, 1, 150, 60};
    EXPECT_EQ(0u, CddbQueryBody(s, negativeId).find("cmd=cddb+query+ffffffff+1+150+60&"));
}

TEST_F(CddbRequestText, TocValidity)
{
    // The track count in the second element must lie in 1 to 99. The second array stops right
    // after its count of 100, so the check has to refuse it before looking at any start.
    const int none[] = {1, 0, 0};
    const int hundred[] = {1, 100};
    const int one[] = {1, 1, 150, 10};
    EXPECT_FALSE(CddbTocValid(nullptr));
    EXPECT_FALSE(CddbTocValid(none));
    EXPECT_FALSE(CddbTocValid(hundred));
    EXPECT_TRUE(CddbTocValid(one));
}

TEST_F(CddbRequestText, RequestFormsByteForByte)
{
    // The body has 27 characters, and the POST form sends a CR LF after it that Content-Length
    // includes, hence 29.
    const std::string body = "cmd=sites&hello=a+b&proto=3";
    EXPECT_EQ("POST /cgi HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\nUser-Agent: Kova110\r\n"
              "Content-Length: 29\r\n\r\ncmd=sites&hello=a+b&proto=3\r\n",
              CddbHttpRequest(s, CddbForm::Post, "/cgi", body, ""));
    // The GET form is a single line without HTTP version or headers; the body becomes the query
    // string after the "?".
    EXPECT_EQ("GET /q.cgi?cmd=sites&hello=a+b&proto=3\r\n", CddbHttpRequest(s, CddbForm::Get, "/q.cgi", body, ""));
    // The proxy form needs the server name, since it puts a full URL in the request line. The two
    // forms above print only the path.
    CddbApplySetting(s, CDDB_SET_SERVER, "cddb.test", 0);
    // The extra headers go between User-Agent and Content-Length. The length is 5: three
    // characters of "x" with its own line end, plus the added CR LF.
    EXPECT_EQ("POST http://cddb.test/sub HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
              "User-Agent: Kova110\r\nCategory: rock\r\nDiscid: 0000abcd\r\nUser-Email: a@b\r\n"
              "Submit-Mode: test\r\nContent-Length: 5\r\n\r\nx\r\n\r\n",
              CddbHttpRequest(s, CddbForm::Proxy, "/sub", "x\r\n", CddbSubmitHeaders(0xabcd, "rock", "a@b", true)));
    // The disc id is padded to eight hex digits (0xabcd gives 0000abcd above), and the last
    // argument chooses between "test" and "submit".
    EXPECT_EQ("Category: jazz\r\nDiscid: 12345678\r\nUser-Email: e\r\nSubmit-Mode: submit\r\n",
              CddbSubmitHeaders(0x12345678, "jazz", "e", false));
}

TEST(CddbReplyLines, CursorAndLines)
{
    char line[kReplyLineChars + 1];
    const char* reply = "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n210 ok\r\nsecond\r\nlast-without-end";
    // The header ends at the first empty line; the cursor then stands on the status line of the
    // CDDB reply itself.
    const char* cursor = cddb_skip_http_header(reply);
    EXPECT_STREQ("210 ok\r\nsecond\r\nlast-without-end", cursor);
    cursor = cddb_next_reply_line(cursor, line, sizeof line);
    EXPECT_STREQ("210 ok", line);
    EXPECT_EQ(210, CddbReplyStatus(line));
    cursor = cddb_next_reply_line(cursor, line, sizeof line);
    EXPECT_STREQ("second", line);
    // A last line without a line end is dropped as incomplete: the buffer comes back empty and the
    // cursor stands on the final null, so a loop over the lines can stop there.
    cursor = cddb_next_reply_line(cursor, line, sizeof line);
    EXPECT_STREQ("", line);
    EXPECT_EQ('\0', *cursor);

    // A header without its blank line: parsed from the start. A reply without
    // any header (the GET form) too.
    EXPECT_STREQ("HTTP/1.0 200 OK\r\n", cddb_skip_http_header("HTTP/1.0 200 OK\r\n"));
    EXPECT_STREQ("200 rock", cddb_skip_http_header("200 rock"));

    const std::string longLine = std::string(200, 'x') + "\r\nnext\r\n";
    // A line that is too long is cut to 79 characters, but the cursor moves past all 200 and their
    // CR LF. Otherwise the rest of the x's would be taken for the next line.
    cursor = cddb_next_reply_line(longLine.c_str(), line, sizeof line);
    EXPECT_EQ(std::string(79, 'x'), line);
    cddb_next_reply_line(cursor, line, sizeof line);
    EXPECT_STREQ("next", line);

    // A status needs three leading digits; anything shorter or mixed counts as 0, not as a partial
    // number.
    EXPECT_EQ(0, CddbReplyStatus(""));
    EXPECT_EQ(0, CddbReplyStatus("20"));
    EXPECT_EQ(0, CddbReplyStatus("2x0 ok"));
}

// One line and what the parser must make of it. The four texts are compared only when ok is true,
// so refused lines leave them empty.
struct MatchCase {
    const char* line;
    bool ok;
    const char* category;
    const char* discId;
    const char* artist;
    const char* title;
};

TEST(CddbReplyParsers, MatchLines)
{
    // The artist has room for 80 characters. One more refuses the whole line, so a shortened name
    // is never passed on as a match.
    const std::string artist80(80, 'a');
    const std::string artist81(81, 'a');
    const std::string l80 = "rock 1 " + artist80 + "/t";
    const std::string l81 = "rock 1 " + artist81 + "/t";
    // The usual separator after a full artist (found by the reply fuzzer: the
    // blank counted against the artist's room).
    const std::string l80Spaced = "rock 1 " + artist80 + " / t";
    const std::string l81Spaced = "rock 1 " + artist81 + " / t";
    // Limits seen here: a category of 11 characters passes and 12 fails, and a disc id may have up
    // to 8 hex digits. One blank before the slash is dropped and all blanks after it, so "Artist
    // /   Title" gives "Artist " and "Title". One CR or LF at the very end is forgiven, two LFs
    // are not.
    const MatchCase cases[] = {
        {"rock 0800f302 Some Artist / Some Title", true, "rock", "0800f302", "Some Artist", "Some Title"},
        {"misc   abc   Artist  /   Title\r", true, "misc", "abc", "Artist ", "Title"},
        {"soundtrack 1 /", true, "soundtrack", "1", "", ""},
        {"classical12 1 a / b", true, "classical12", "1", "a", "b"},
        {"classical123 1 a / b", false, "", "", "", ""},
        {"rock 123456789 a / b", false, "", "", "", ""},
        {"rock xyz a / b", false, "", "", "", ""},
        {"rock 1a2b no slash", false, "", "", "", ""},
        {"rock", false, "", "", "", ""},
        {"", false, "", "", "", ""},
        {" rock 1 a / b", false, "", "", "", ""},
        {l80.c_str(), true, "rock", "1", artist80.c_str(), "t"},
        {l81.c_str(), false, "", "", "", ""},
        {l80Spaced.c_str(), true, "rock", "1", artist80.c_str(), "t"},
        {l81Spaced.c_str(), false, "", "", "", ""},
        // Lines split only at CR LF: what else breaks a line stays inside and is refused.
        {"rock 1 A\n[ABCD]\nNUMTRACKS=5 / T", false, "", "", "", ""},
        {"rock 1 A / T\r[ABCD]", false, "", "", "", ""},
        {"ro\x01ck 1 A / T", false, "", "", "", ""},
        {"rock 1 A\x7f / T", false, "", "", "", ""},
        {"rock 1 A / T\n", true, "rock", "1", "A", "T"},
        {"rock 1 A / T\n\n", false, "", "", "", ""},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.line);
        CddbMatch m;
        // Filling the struct with a non-zero pattern makes a field that the parser forgets to
        // write or to terminate show up, instead of passing as an empty text.
        std::memset(&m, 0x55, sizeof m);
        // A wrong result ends the test here, since the fields would not be worth comparing.
        ASSERT_EQ(c.ok, cddb_parse_match_line(&m, c.line));
        if (!c.ok)
            continue;
        EXPECT_STREQ(c.category, m.category);
        EXPECT_STREQ(c.discId, m.discId);
        EXPECT_STREQ(c.artist, m.artist);
        EXPECT_STREQ(c.title, m.title);
    }
}

// Parses a query reply into a list of the given capacity. The returned vector keeps its full size,
// so only the first *count elements hold matches.
std::vector<CddbMatch> ParseQuery(const std::string& reply, int capacity, int* count)
{
    // At least one element is allocated, so that data() points to real storage even when the
    // capacity under test is 0.
    std::vector<CddbMatch> matches(capacity > 0 ? capacity : 1);
    // The count field works both ways: on entry it holds the number of slots, on return the number
    // of matches stored.
    CddbMatchList list = {capacity, matches.data()};
    cddb_parse_query_reply(reply.c_str(), &list);
    *count = list.count;
    return matches;
}

TEST(CddbReplyParsers, QueryReplies)
{
    int count;
    // With status 200 the single match stands on the status line itself and is marked exact; with
    // 211 the matches follow on lines of their own and are not.
    auto m = ParseQuery("HTTP/1.0 200 OK\r\n\r\n200 rock 0800f302 Some Artist / Some Title\r\n", 4, &count);
    ASSERT_EQ(1, count);
    EXPECT_EQ(1, m[0].exact);
    EXPECT_STREQ("Some Title", m[0].title);

    // Replies without a usable match have to set the count to 0; left alone, it would still hold
    // the capacity of 4.
    ParseQuery("200 rock garbage\r\n", 4, &count);
    EXPECT_EQ(0, count);
    ParseQuery("200\r\n", 4, &count);
    EXPECT_EQ(0, count);
    ParseQuery("202 No match for disc ID 0800f302.\r\n", 4, &count);
    EXPECT_EQ(0, count);
    ParseQuery("", 4, &count);
    EXPECT_EQ(0, count);

    // Offers 40 matches for 32 slots. The surplus is dropped, so the last slot holds the line of i
    // = 31 with the id 1000 + 31.
    std::string many = "211 close matches\r\n";
    for (int i = 0; i < 40; ++i)
        many += "rock " + std::to_string(1000 + i) + " A / T" + std::to_string(i) + "\r\n";
    many += ".\r\n";
    m = ParseQuery(many, 32, &count);
    ASSERT_EQ(32, count);
    EXPECT_EQ(0, m[31].exact);
    EXPECT_STREQ("1031", m[31].discId);

    // Unparsable lines use no slot; "." ends the list; a missing "." ends at the
    // end of the text, where a cut last line does not parse.
    m = ParseQuery("211 x\r\nbad line\r\nrock 1 a / b\r\n.\r\nrock 2 c / d\r\n", 8, &count);
    ASSERT_EQ(1, count);
    EXPECT_STREQ("1", m[0].discId);
    ParseQuery("211 x\r\nrock 1 a / b\r\nrock 2 c / d", 8, &count);
    EXPECT_EQ(1, count);
    ParseQuery("211 x\r\nrock 1 a / b\r\n", 0, &count);
    EXPECT_EQ(0, count);
}

TEST(CddbReplyParsers, SiteLines)
{
    CddbSite site;
    // Port 0 on an http site stands for the HTTP default and is stored as 80.
    ASSERT_TRUE(cddb_parse_site_line(&site, "cddb.test.org http 0 /~cddb/cddb.cgi N037.21 W122.02 Some place, CA"));
    EXPECT_STREQ("cddb.test.org", site.host);
    EXPECT_EQ(1, site.http);
    EXPECT_EQ(80, site.port);
    EXPECT_STREQ("/~cddb/cddb.cgi", site.path);
    EXPECT_STREQ("N037.21", site.latitude);
    EXPECT_STREQ("W122.02", site.longitude);
    EXPECT_STREQ("Some place, CA", site.description);

    ASSERT_TRUE(cddb_parse_site_line(&site, "h cddbp 8880 /p N0 E0 d"));
    EXPECT_EQ(0, site.http);
    EXPECT_EQ(8880, site.port);
    // The protocol name is matched without regard to case. The blank after the longitude has to be
    // there, but the description behind it may be empty.
    ASSERT_TRUE(cddb_parse_site_line(&site, "h HTTP 8080 /p N0 E0 "));
    EXPECT_EQ(1, site.http);
    EXPECT_EQ(8080, site.port);
    EXPECT_STREQ("", site.description);

    // Each line breaks one rule: a hyphen in the host, "-" as the path, missing fields, an unknown
    // protocol, a six-digit port, an overlong latitude, a line feed inside, and no text at all.
    const char* bad[] = {
        "my-host http 80 /p N0 E0 d",
        "h cddbp 8880 - N0 E0 d",
        "h http 80 /p N0",
        "h httpxx 80 /p N0 E0 d",
        "h http 123456 /p N0 E0 d",
        "h http 80 /p N0123456789012345 E0 d",
        "h http 80 /p N0 E0 d\nNUMTRACKS=5",
        "",
    };
    for (const char* line : bad)
        EXPECT_FALSE(cddb_parse_site_line(&site, line)) << line;
    const std::string longHost = std::string(81, 'h') + " http 80 /p N0 E0 d";
    EXPECT_FALSE(cddb_parse_site_line(&site, longHost.c_str()));
}

TEST(CddbReplyParsers, SitesReplies)
{
    std::vector<CddbSite> sites(2);
    CddbSiteList list = {2, sites.data()};
    // The bad host b-x uses no slot, so c moves up into the second one, and d finds the list full.
    cddb_parse_sites_reply("210 ok\r\na http 0 /p N0 E0 one\r\nb-x http 0 /p N0 E0 bad\r\nc http 81 /p N0 E0 two\r\n"
                           "d http 0 /p N0 E0 three\r\n.\r\n",
                           &list);
    ASSERT_EQ(2, list.count);
    EXPECT_STREQ("a", sites[0].host);
    EXPECT_STREQ("c", sites[1].host);
    EXPECT_EQ(81, sites[1].port);

    // The parser has replaced the capacity with its result, so the count is set again before the
    // list is reused.
    list.count = 2;
    cddb_parse_sites_reply("401 No site information available.\r\n", &list);
    EXPECT_EQ(0, list.count);
}

struct RecordCase {
    const char* reply;
    bool ok;
    const char* record;
};

TEST(CddbReplyParsers, ReadRecords)
{
    // A record is what lies between the status line and a line holding only ".", with its line
    // ends kept as sent. A dot at the end of a longer line is text. Without the closing dot the
    // reply counts as cut off and is refused, as is one with a lone CR or a control character
    // other than tab.
    const RecordCase cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\n210 rock 1 CD database entry follows\r\n# xmcd\r\nDTITLE=a / b\r\n.\r\n", true,
         "# xmcd\r\nDTITLE=a / b\r\n"},
        {"210 rock 1\r\nTTITLE0=ends in dot.\r\nTTITLE1=x.\r\n.\r\n", true, "TTITLE0=ends in dot.\r\nTTITLE1=x.\r\n"},
        {"210 rock 1\r\nA=1\r\n.", true, "A=1\r\n"},
        {"210 rock 1\n.\n", true, ""},
        {"210 rock 1\r\n.\r\n", true, ""},
        {"210 rock 1\r\n#\t150\r\nA=1\n.\r\n", true, "#\t150\r\nA=1\n"},
        {"210 rock 1\r\nTTITLE0=x\r[ABCD]\r\n.\r\n", false, ""},
        {"210 rock 1\r\nTTITLE0=\x1b[2J\r\n.\r\n", false, ""},
        {"210 rock 1\r\nA=1\r\n", false, ""},
        {"210 rock 1\r\nA=1\r\nB=2.\r\n", false, ""},
        {"210 rock 1\r\nA=1\r\nB=2", false, ""},
        {"210 no line feed", false, ""},
        {"401 rock 1 No such CD entry in database.\r\n", false, ""},
        {"", false, ""},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.reply);
        std::string record;
        ASSERT_EQ(c.ok, CddbReadRecord(c.reply, &record));
        if (c.ok) {
            EXPECT_EQ(c.record, record);
        }
    }
    // Acceptance hangs on the status after the HTTP header: both replies say 200 in HTTP, but only
    // the first says it in the CDDB line.
    EXPECT_TRUE(CddbSubmitAccepted("HTTP/1.0 200 OK\r\n\r\n200 Submission has been accepted.\r\n"));
    EXPECT_FALSE(CddbSubmitAccepted("HTTP/1.0 200 OK\r\n\r\n501 Entry rejected\r\n"));
    EXPECT_FALSE(CddbSubmitAccepted(""));
}

TEST(CddbFieldTexts, TokensAndBoundedCopies)
{
    // The field is full and has no terminating null. The check must stop at the given size and
    // refuse it, not read on behind the array.
    char field[12];
    std::memset(field, 'a', sizeof field);
    EXPECT_FALSE(CddbIsToken(field, sizeof field));
    EXPECT_TRUE(CddbIsToken("rock", 12));
    EXPECT_FALSE(CddbIsToken("", 12));
    EXPECT_FALSE(CddbIsToken(nullptr, 12));
    EXPECT_FALSE(CddbIsToken("ro ck", 12));
    // A blank or "&" in a token would split the request body into further words or parameters.
    EXPECT_FALSE(CddbIsToken("rock&x=1", 12));
    EXPECT_TRUE(CddbIsHeaderValue("a@b.c"));
    // A line break inside a value would let it add a header line of its own to the request.
    EXPECT_FALSE(CddbIsHeaderValue("a\r\nSubmit-Mode: submit"));

    // Four bytes hold three characters and the null, so the copy is cut but still terminated.
    char small[4];
    CddbCopyText(small, sizeof small, "abcdef");
    EXPECT_STREQ("abc", small);
}

}  // namespace
